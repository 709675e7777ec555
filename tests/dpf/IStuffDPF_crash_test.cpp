// Packages whose writer died: the header's CRC follows every completed
// AddData and Delete, a block cut off in the middle of its AddData is dropped
// at the next Open, and a rewrite never leaves half a package under its final
// name. Also the lookups that go through the block index.
#include "DpfTestSupport.h"

#include <csignal>
#include <sys/wait.h>

using namespace kelvaron_test;

namespace
{

// Runs body in a child process that is killed (SIGKILL, no Close, no exit
// handlers) when body returns; true when the child got that far.
template <class F> bool KilledAfter(F body)
{
    pid_t pid = fork();
    if (pid == 0)
    {
        body();
        kill(getpid(), SIGKILL);
        _exit(3);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

struct KillCase
{
    const char* name;
    bool protectedPackage;
};

class KilledWriter : public DpfTest, public ::testing::WithParamInterface<KillCase>
{
};

TEST_P(KilledWriter, PackageOpensWithEveryCompletedChange)
{
    const char* password = "a-password";
    Bytes x = TextData(4000, 1), a = TextData(9000, 2), b = TextData(300, 3);
    MakePackage("pack.dpf", {{Record("x", "FILE", DPF_COMPRESSED, nullptr), x}});
    if (GetParam().protectedPackage)
    {
        ASSERT_EQ(1, IStuffDPF->Protect("pack.dpf", password, 10));
        ASSERT_EQ(0, rename("pack_secure.dpf", "pack.dpf"));
        IStuffDPF->SetPassword(password, 10);
    }
    ASSERT_TRUE(KilledAfter([&] {
        int h = IStuffDPF->Open("pack.dpf");
        DPF_BlockData ra = Record("a", "FILE", DPF_COMPRESSED, &a);
        DPF_BlockData rb = Record("b", "IMG", DPF_SCRAMBLED, &b);
        DPF_BlockData rx = Record("x", "FILE", 0, nullptr);
        if (h <= 0 || IStuffDPF->AddData(h, &ra) <= 0 || IStuffDPF->Delete(h, &rx) != 1 ||
            IStuffDPF->AddData(h, &rb) <= 0)
            _exit(4);
    }));
    Bytes file = FileBytes("pack.dpf");
    EXPECT_EQ(BlockAreaCrc(file), PlainHeader(file).crc);
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0) << NewLog();
    EXPECT_EQ(a, Load(h, "FILE", "a"));
    EXPECT_EQ(b, Load(h, "IMG", "b"));
    EXPECT_EQ(Bytes({'!', 'N', 'O', 'N', 'E'}), Load(h, "FILE", "x"));
    EXPECT_EQ(3, IStuffDPF->GetNumBlocks(h));
    EXPECT_EQ(1, IStuffDPF->GetNumDelBlocks(h));
    IStuffDPF->Close(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, KilledWriter, ::testing::Values(KillCase{"plain", false}, KillCase{"protected", true}),
                         [](const ::testing::TestParamInfo<KillCase>& i) { return std::string(i.param.name); });

struct TailCase
{
    const char* name;
    long tail;          // bytes of the second block's image kept; -1 all of it
    long junk;          // bytes appended behind the kept tail
    bool flipInFirst;   // a byte of the first block changed as well
    bool opens;
};

const TailCase kTails[] = {
    {"marker_only", 10, 0, false, true},
    {"header_and_some_data", 150, 0, false, true},
    {"whole_block_header_not_updated", -1, 0, false, true},
    {"more_than_one_block", -1, 40, false, false},
    {"first_block_damaged", 150, 0, true, false},
};

class CutTail : public DpfTest, public ::testing::WithParamInterface<TailCase>
{
};

// The header was written before the second AddData: it holds the CRC of the
// package with the first block only, as after a crash between the block
// write and the header update (or during the block write).
TEST_P(CutTail, IsDroppedOnlyWhenItIsOneUnfinishedBlock)
{
    const TailCase& c = GetParam();
    Bytes a = TextData(3000, 1), b = TextData(2000, 2);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_COMPRESSED, nullptr), a}});
    Bytes first = FileBytes("pack.dpf");
    int h = IStuffDPF->Open("pack.dpf");
    DPF_BlockData rb = Record("b", "FILE", DPF_STORED, &b);
    ASSERT_GT(IStuffDPF->AddData(h, &rb), 0);
    IStuffDPF->Close(h);
    Bytes second = FileBytes("pack.dpf");

    Bytes crashed = first;
    std::size_t keep = c.tail < 0 ? second.size() - first.size() : static_cast<std::size_t>(c.tail);
    crashed.insert(crashed.end(), second.begin() + static_cast<long>(first.size()),
                   second.begin() + static_cast<long>(first.size() + keep));
    crashed.insert(crashed.end(), static_cast<std::size_t>(c.junk), 0x5A);
    if (c.flipInFirst)
        crashed[700] ^= 0x01;
    WriteBytes("pack.dpf", crashed);

    h = IStuffDPF->Open("pack.dpf");
    if (!c.opens)
    {
        EXPECT_EQ(-1, h);
        EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->Open('pack.dpf')] Error: the given DPF is corrupted.\n"));
        EXPECT_EQ(crashed, FileBytes("pack.dpf"));
        return;
    }
    ASSERT_GT(h, 0) << NewLog();
    EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->Open('pack.dpf')] Warning: dropped " +
                                                std::to_string(keep) + " bytes of a block that was not completely added.\n"));
    EXPECT_EQ(first, FileBytes("pack.dpf"));
    EXPECT_EQ(a, Load(h, "FILE", "a"));
    EXPECT_EQ(1, IStuffDPF->GetNumBlocks(h));
    ASSERT_GT(IStuffDPF->AddData(h, &rb), 0);
    IStuffDPF->Close(h);
    h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(b, LoadPrefix(h, "FILE", "b", b.size()));
    IStuffDPF->Close(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, CutTail, ::testing::ValuesIn(kTails),
                         [](const ::testing::TestParamInfo<TailCase>& i) { return std::string(i.param.name); });

// Create on the path of an open package would truncate it under its handle.
TEST_F(DpfTest, CreateOnAnOpenPackageIsRefused)
{
    Bytes a = TextData(1000, 1);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_COMPRESSED, nullptr), a}});
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    Bytes before = FileBytes("pack.dpf");
    for (const char* spelling : {"pack.dpf", "./pack.dpf"})
    {
        EXPECT_EQ(0, IStuffDPF->Create(spelling)) << spelling;
        EXPECT_NE(std::string::npos, NewLog().find(std::string(" . [IStuffDPF->Create('") + spelling +
                                                    "')] Error: the given DPF is already opened. We can not create it.\n"));
    }
    EXPECT_EQ(before, FileBytes("pack.dpf"));
    EXPECT_EQ(a, Load(h, "FILE", "a"));
    IStuffDPF->Close(h);
    h = IStuffDPF->Create("pack.dpf");   // closed: Create starts it afresh
    EXPECT_GT(h, 0);
    EXPECT_EQ(0, IStuffDPF->GetNumBlocks(h));
    IStuffDPF->Close(h);
}

// A Protect killed in the middle of writing (the file-size limit's signal)
// leaves nothing under the protected copy's name.
TEST_F(DpfTest, InterruptedProtectLeavesNoFileUnderTheFinalName)
{
    Bytes a = TextData(60000, 1);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_STORED, nullptr), a}});
    Bytes before = FileBytes("pack.dpf");
    pid_t pid = fork();
    if (pid == 0)
    {
        struct rlimit r;
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = 20000;
        setrlimit(RLIMIT_FSIZE, &r);
        std::signal(SIGXFSZ, SIG_DFL);
        IStuffDPF->Protect("pack.dpf", "password", 8);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << status;
    EXPECT_FALSE(Exists("pack_secure.dpf"));
    EXPECT_EQ(before, FileBytes("pack.dpf"));
    // The next run writes the copy whole.
    ASSERT_EQ(1, IStuffDPF->Protect("pack.dpf", "password", 8));
    EXPECT_FALSE(Exists("pack_secure.dpf.tmp"));
    IStuffDPF->SetPassword("password", 8);
    int h = IStuffDPF->Open("pack_secure.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(a, LoadPrefix(h, "FILE", "a", a.size()));
    IStuffDPF->Close(h);
}

class Lookup : public DpfTest
{
protected:
    Bytes a_ = TextData(500, 1), b_ = TextData(600, 2), c_ = TextData(700, 3);
    void ThreeBlocks()
    {
        MakePackage("pack.dpf", {{Record("a", "FILE", DPF_COMPRESSED, nullptr), a_},
                                 {Record("b", "FILE", DPF_COMPRESSED, nullptr), b_},
                                 {Record("c", "FILE", DPF_COMPRESSED, nullptr), c_}});
    }
};

// A lookup leaves the search cursor where a scan would: FindNext gives the
// block after the one found, and nothing after a miss.
TEST_F(Lookup, KeepsTheFileOrderOfTheCursor)
{
    ThreeBlocks();
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    DPF_BlockData rec = Record("b", "FILE", 0, nullptr);
    ASSERT_EQ(1, IStuffDPF->Search(h, &rec));
    ASSERT_EQ(1, IStuffDPF->FindNext(h, &rec));
    EXPECT_STREQ("c", rec.name);
    EXPECT_EQ(a_, Load(h, "FILE", "a"));
    ASSERT_EQ(1, IStuffDPF->FindNext(h, &rec));
    EXPECT_STREQ("b", rec.name);
    DPF_BlockData missing = Record("zz", "FILE", 0, nullptr);
    EXPECT_EQ(0, IStuffDPF->Search(h, &missing));
    EXPECT_EQ(0, IStuffDPF->FindNext(h, &rec));
    IStuffDPF->Close(h);
}

// Delete, a new block of the deleted name, and a second handle on the same
// file that adds behind the first one's back: every lookup sees the file.
TEST_F(Lookup, FollowsEveryChangeOfThePackage)
{
    ThreeBlocks();
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(b_, Load(h, "FILE", "b"));
    DPF_BlockData rec = Record("b", "FILE", 0, nullptr);
    ASSERT_EQ(1, IStuffDPF->Delete(h, &rec));
    EXPECT_EQ(Bytes({'!', 'N', 'O', 'N', 'E'}), Load(h, "FILE", "b"));
    DPF_BlockData gone = Record("?", "", 0, nullptr);
    std::memcpy(gone.type, "DELETED", 8);
    EXPECT_EQ(1, IStuffDPF->Search(h, &gone));
    Bytes b2 = TextData(800, 9);
    rec = Record("b", "FILE", DPF_COMPRESSED, &b2);
    ASSERT_GT(IStuffDPF->AddData(h, &rec), 0);
    EXPECT_EQ(-1, IStuffDPF->AddData(h, &rec));
    EXPECT_EQ(b2, Load(h, "FILE", "b"));

    int other = IStuffDPF->Open("./pack.dpf");   // another table entry, same file
    ASSERT_GT(other, 0);
    ASSERT_NE(h, other);
    Bytes d = TextData(90, 4);
    rec = Record("d", "FILE", DPF_COMPRESSED, &d);
    ASSERT_GT(IStuffDPF->AddData(other, &rec), 0);
    rec = Record("a", "FILE", 0, nullptr);
    ASSERT_EQ(1, IStuffDPF->Delete(other, &rec));
    EXPECT_EQ(d, Load(h, "FILE", "d"));
    EXPECT_EQ(Bytes({'!', 'N', 'O', 'N', 'E'}), Load(h, "FILE", "a"));
    IStuffDPF->Close(other);
    IStuffDPF->Close(h);
}

// Two blocks of one name and type (written by another tool): the first in
// file order is found, and once it is deleted, the second.
TEST_F(Lookup, FindsTheFirstOfTwinBlocks)
{
    Bytes one = TextData(300, 1), two = TextData(400, 2);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_STORED, nullptr), one}, {Record("z", "FILE", DPF_STORED, nullptr), two}});
    Bytes file = FileBytes("pack.dpf");
    std::size_t second = 520 + 80 + kelvaron::dpf::Padded(static_cast<std::int64_t>(one.size()));
    PatchBlock(&file, second + 16, [](kelvaron::dpf::BlockHeader* b) { b->name[0] = 'a'; });
    WriteBytes("pack.dpf", file);
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(one, LoadPrefix(h, "FILE", "a", one.size()));
    DPF_BlockData rec = Record("a", "FILE", 0, nullptr);
    ASSERT_EQ(1, IStuffDPF->Delete(h, &rec));
    EXPECT_EQ(two, LoadPrefix(h, "FILE", "a", two.size()));
    IStuffDPF->Close(h);
}

} // namespace
