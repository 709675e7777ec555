/*
 * Exercises the operations that rewrite whole packages: compacting, protecting, unprotecting and
 * upgrading from version 3.0. A fixture builds a package with one compressed, one stored and one
 * scrambled block and can delete a block from it. The tests then run an operation and compare raw
 * bytes, reloaded blocks, leftover working files and log text. Compact, Protect and UnProtect take
 * a path and refuse a package that is open, so handles are closed first except where the refusal
 * is the subject. Old packages are built byte by byte by the helpers here and converted by Open.
 */
#include "DpfTestSupport.h"

#include <ucl/ucl.h>

using namespace kelvaron_test;

namespace
{

class Maintenance : public DpfTest
{
protected:
    // The contents differ in seed and in length, so a block returned in place of another is
    // noticed.
    Bytes a_ = TextData(3000, 1), b_ = TextData(5000, 2), c_ = TextData(700, 3);

    void ThreeBlocks(const std::string& path)
    {
        MakePackage(path, {{Record("a", "FILE", DPF_COMPRESSED, nullptr), a_},
                           {Record("b", "IMG", DPF_STORED, nullptr), b_},
                           {Record("c", "SND", DPF_SCRAMBLED, nullptr), c_}});
    }
    // Name and type pick the block, and the record carries no data. A failed ASSERT leaves only
    // this helper: the failure is recorded, but the calling test goes on.
    void DeleteBlock(const std::string& path, const char* name, const char* type)
    {
        int h = IStuffDPF->Open(path.c_str());
        ASSERT_GT(h, 0);
        DPF_BlockData rec = Record(name, type, 0, nullptr);
        ASSERT_EQ(1, IStuffDPF->Delete(h, &rec));
        IStuffDPF->Close(h);
    }
    // Loads through a fresh handle, so that the file on disk is checked and not the state of an
    // earlier one. Pass withB as false once b has been removed.
    void ExpectBlocks(const std::string& path, bool withB)
    {
        int h = IStuffDPF->Open(path.c_str());
        ASSERT_GT(h, 0) << path;
        EXPECT_EQ(a_, Load(h, "FILE", "a"));
        if (withB)
        {
            EXPECT_EQ(b_, LoadPrefix(h, "IMG", "b", b_.size()));
        }
        EXPECT_EQ(c_, Load(h, "SND", "c"));
        IStuffDPF->Close(h);
    }
};

TEST_F(Maintenance, CompactWithoutDeletedBlocksDoesNothing)
{
    ThreeBlocks("pack.dpf");
    Bytes before = FileBytes("pack.dpf");
    // Compact returns 0 both here and when it refuses an open package, so the unchanged bytes and
    // the log line are needed to tell the two apart.
    EXPECT_EQ(0, IStuffDPF->Compact("pack.dpf"));
    EXPECT_EQ(before, FileBytes("pack.dpf"));
    EXPECT_NE(std::string::npos,
              NewLog().find(" . [IStuffDPF->Compact('pack.dpf')] Info: the given DPF does not need a compact process.\n"));
}

TEST_F(Maintenance, CompactDropsDeletedBlocks)
{
    ThreeBlocks("pack.dpf");
    DeleteBlock("pack.dpf", "b", "IMG");
    std::size_t before = FileBytes("pack.dpf").size();
    ASSERT_EQ(1, IStuffDPF->Compact("pack.dpf"));
    EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->Compact('pack.dpf')] Info: process completed.\n"));
    Bytes file = FileBytes("pack.dpf");
    // The deleted block took 16 bytes of marker, 64 of header and 5000 of data. As 5000 is a
    // multiple of 8 there was no padding, so the file shrinks by 5080 bytes.
    EXPECT_EQ(before - 80 - 5000, file.size());
    // Removing a block changes the summed area; with the old checksum left in the header, Open
    // would refuse the package as corrupted.
    EXPECT_EQ(BlockAreaCrc(file), PlainHeader(file).crc);
    EXPECT_FALSE(Exists("dpf.tmp"));
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(2, IStuffDPF->GetNumBlocks(h));
    EXPECT_EQ(0, IStuffDPF->GetNumDelBlocks(h));
    EXPECT_EQ(100, IStuffDPF->GetFragment(h));
    IStuffDPF->Close(h);
    ExpectBlocks("pack.dpf", false);
}

// The working file goes beside the package; a file of the same name in the
// working directory is not touched.
TEST_F(Maintenance, CompactWorksInThePackageDirectory)
{
    ASSERT_EQ(0, mkdir("data", 0755));
    // A Compact that ignored the directory part of the path would overwrite this file.
    WriteFile("dpf.tmp", "unrelated");
    ThreeBlocks("data/pack.dpf");
    DeleteBlock("data/pack.dpf", "a", "FILE");
    ASSERT_EQ(1, IStuffDPF->Compact("data/pack.dpf"));
    EXPECT_EQ("unrelated", ReadFile("dpf.tmp"));
    EXPECT_FALSE(Exists("data/dpf.tmp"));
    int h = IStuffDPF->Open("data/pack.dpf");
    // Block b came after the deleted one, so its data now lies nearer the front and must be found
    // at the new place.
    EXPECT_EQ(b_, Load(h, "IMG", "b"));
    IStuffDPF->Close(h);
}

struct OpenedCase
{
    const char* name;
    int op;   // 0 Compact, 1 Protect, 2 UnProtect
    const char* log;
};

const OpenedCase kOpened[] = {
    {"compact", 0, " . [IStuffDPF->Compact('pack.dpf')] Error: the given DPF is already opened. We can not compact it.\n"},
    {"protect", 1, " . [IStuffDPF->Protect('pack.dpf')] Error: the given DPF is already opened. We can not protect it.\n"},
    {"unprotect", 2,
     " . [IStuffDPF->UnProtect('pack.dpf')] Error: the given DPF is already opened. We can not unprotect it.\n"},
};

class MaintenanceOfOpenPackage : public Maintenance, public ::testing::WithParamInterface<OpenedCase>
{
};

TEST_P(MaintenanceOfOpenPackage, IsRefused)
{
    ThreeBlocks("pack.dpf");
    // Gives Compact real work to do; without a deleted block it would return 0 anyway and the
    // refusal would not be put to the test.
    DeleteBlock("pack.dpf", "b", "IMG");
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    Bytes before = FileBytes("pack.dpf");
    // NewLog gives the whole log of the test so far, so the earlier lines are kept here and the
    // operation may add exactly one of its own.
    std::string log0 = NewLog();
    int op = GetParam().op;
    int r = op == 0 ? IStuffDPF->Compact("pack.dpf")
                    : (op == 1 ? IStuffDPF->Protect("pack.dpf", "password", 8) : IStuffDPF->UnProtect("pack.dpf", "password", 8));
    EXPECT_EQ(0, r);
    EXPECT_EQ(log0 + GetParam().log, NewLog());
    EXPECT_EQ(before, FileBytes("pack.dpf"));
    IStuffDPF->Close(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaintenanceOfOpenPackage, ::testing::ValuesIn(kOpened),
                         [](const ::testing::TestParamInfo<OpenedCase>& i) { return std::string(i.param.name); });

TEST_F(Maintenance, ProtectAndUnProtectRoundTrip)
{
    ThreeBlocks("pack.dpf");
    DeleteBlock("pack.dpf", "b", "IMG");
    IStuffDPF->SetPassword("earlier-password", 16);
    ASSERT_EQ(1, IStuffDPF->Protect("pack.dpf", "open sesame", 11));
    EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->Protect('pack.dpf')] Info: process completed. New 'pack_secure.dpf' file created.\n"));
    Bytes secure = FileBytes("pack_secure.dpf");
    EXPECT_EQ(1, PlainHeader(secure).protectedFlag);
    EXPECT_EQ(BlockAreaCrc(secure), PlainHeader(secure).crc);
    // Searches the raw bytes: the package still contains a deleted block, but that mark must not
    // be readable in the protected file.
    EXPECT_EQ(std::string::npos, ReadFile("pack_secure.dpf").find("DELETED"));

    // The password set before is in force again: the new package's blocks
    // do not open with it.
    int h = IStuffDPF->Open("pack_secure.dpf");
    ASSERT_GT(h, 0);
    DPF_BlockData rec;
    EXPECT_EQ(0, IStuffDPF->LoadBlock(h, "FILE", "a", &rec));
    // The password is changed while the package is already open and the next load succeeds, so it
    // takes effect when a block is loaded and is not fixed by Open.
    IStuffDPF->SetPassword("open sesame", 11);
    EXPECT_EQ(a_, Load(h, "FILE", "a"));
    // Protect carries the deleted block along, and it is counted among the 3; only Compact drops
    // it.
    EXPECT_EQ(3, IStuffDPF->GetNumBlocks(h));
    EXPECT_EQ(1, IStuffDPF->GetNumDelBlocks(h));
    IStuffDPF->Close(h);

    ASSERT_EQ(1, IStuffDPF->UnProtect("pack_secure.dpf", "open sesame", 11));
    // The suffix goes in front of the extension, so pack_secure.dpf gives
    // pack_secure_unsecure.dpf.
    Bytes plain = FileBytes("pack_secure_unsecure.dpf");
    Bytes original = FileBytes("pack.dpf");
    EXPECT_EQ(0, PlainHeader(plain).protectedFlag);
    // The block area must match byte for byte, deleted block included. The first 520 bytes are
    // left out of the comparison.
    EXPECT_EQ(Bytes(original.begin() + 520, original.end()), Bytes(plain.begin() + 520, plain.end()));
}

TEST_F(Maintenance, UnProtectWithWrongPasswordFailsWithoutAFile)
{
    ThreeBlocks("pack.dpf");
    ASSERT_EQ(1, IStuffDPF->Protect("pack.dpf", "right password", 14));
    EXPECT_EQ(0, IStuffDPF->UnProtect("pack_secure.dpf", "wrong password", 14));
    EXPECT_NE(std::string::npos,
              NewLog().find(" . [IStuffDPF->UnProtect('pack_secure.dpf')] Error: process has failed. Is the password right?\n"));
    // A failed run must not leave a partly written package under the final name.
    EXPECT_FALSE(Exists("pack_secure_unsecure.dpf"));
}

TEST_F(Maintenance, ProtectStatesAreChecked)
{
    ThreeBlocks("pack.dpf");
    // Lengths of 7 and 57 fall outside the accepted range and must create no file; 8 is enough, as
    // the successful call below shows.
    EXPECT_EQ(0, IStuffDPF->Protect("pack.dpf", "1234567", 7));
    EXPECT_EQ(0, IStuffDPF->Protect("pack.dpf", "123456789012345678901234567890123456789012345678901234567", 57));
    EXPECT_FALSE(Exists("pack_secure.dpf"));
    EXPECT_EQ(0, IStuffDPF->UnProtect("pack.dpf", "12345678", 8));
    EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->UnProtect('pack.dpf')] Warning: the given DPF is already unprotected.\n"));
    ASSERT_EQ(1, IStuffDPF->Protect("pack.dpf", "12345678", 8));
    EXPECT_EQ(0, IStuffDPF->Protect("pack_secure.dpf", "12345678", 8));
    EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->Protect('pack_secure.dpf')] Warning: the given DPF is already protected.\n"));
    EXPECT_FALSE(Exists("pack_secure_secure.dpf"));
}

// Protect of a package in a directory without extension keeps the new file
// beside it.
TEST_F(Maintenance, ProtectedCopyLiesBesideThePackage)
{
    ASSERT_EQ(0, mkdir("my.data", 0755));
    ThreeBlocks("my.data/pack");
    ASSERT_EQ(1, IStuffDPF->Protect("my.data/pack", "12345678", 8));
    EXPECT_TRUE(Exists("my.data/pack_secure.dpf"));
    // This is the name that cutting the path at its last dot would give, as the only dot in it
    // belongs to the directory.
    EXPECT_FALSE(Exists("my_secure.dpf"));
}

// Version 3.0 package: 256-byte head, blocks of marker, name, type, mode,
// size, stored size and unpadded data.
Bytes V3Block(const char* marker, const char* name, const char* type, unsigned char mode, const Bytes& data,
              unsigned size)
{
    // Takes 11 characters without the terminator, so callers must pass a marker at least that
    // long.
    Bytes b(marker, marker + 11);
    // The name may have at most 32 bytes and the type 5, as the copies below set no limit of their
    // own. Marker, name, type, mode and the two sizes make a block head of 11 + 32 + 5 + 1 + 4 + 4
    // = 57 bytes.
    Bytes name32(32, 0), type5(5, 0);
    std::memcpy(name32.data(), name, std::strlen(name));
    std::memcpy(type5.data(), type, std::strlen(type));
    b.insert(b.end(), name32.begin(), name32.end());
    b.insert(b.end(), type5.begin(), type5.end());
    b.push_back(mode);
    // Writes the unpacked size, then the stored one, low byte first: 5000 is 0x1388 and becomes 88
    // 13 00 00.
    for (unsigned v : {size, static_cast<unsigned>(data.size())})
        for (int i = 0; i < 4; i++)
            b.push_back(static_cast<unsigned char>(v >> (8 * i)));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

Bytes V3Head()
{
    Bytes head(256, 0);
    std::memcpy(head.data(), "DPFv3.0", 7);
    std::memcpy(head.data() + 8, "(c) old copyright", 17);
    std::memcpy(head.data() + 37, "Mon Jan  1 10:00:00 2001", 24);
    return head;
}

Bytes Compress(const Bytes& data)
{
    // Leaves room for data that grows when packed: 3000 bytes get 3000 + 375 + 256 = 3631. The
    // call sets n to the length produced, and the buffer is cut to that.
    Bytes out(data.size() + data.size() / 8 + 256);
    ucl_uint n = static_cast<ucl_uint>(out.size());
    // A fatal ASSERT cannot be used in a function that returns a value.
    EXPECT_EQ(UCL_E_OK, ucl_nrv2b_99_compress(data.data(), static_cast<ucl_uint>(data.size()), out.data(), &n, nullptr, 6,
                                              nullptr, nullptr));
    out.resize(n);
    return out;
}

TEST_F(Maintenance, Version3PackageIsUpgradedOnOpen)
{
    Bytes file = V3Head();
    Bytes a = Compress(a_);
    // Both marker forms, with dots and with 0xB7, must be accepted. The literal is split after
    // 0xB7 because the B of BlockData is a hex digit and would be read as part of the escape.
    for (const Bytes& blk : {V3Block(".BlockData.", "a", "FILE", 0, a, static_cast<unsigned>(a_.size())),
                             V3Block("\xB7" "BlockData" "\xB7", "gone", "DELE", 1, ToBytes("old"), 3),
                             V3Block(".BlockData.", "b", "IMG", 1, b_, static_cast<unsigned>(b_.size()))})
        file.insert(file.end(), blk.begin(), blk.end());
    ASSERT_EQ(0, mkdir("data", 0755));
    WriteBytes("data/old.dpf", file);
    WriteFile("tmp.dpf", "unrelated");

    int h = IStuffDPF->Open("data/old.dpf");
    ASSERT_GT(h, 0);
    EXPECT_STREQ("DPFv4.0", IStuffDPF->GetName());
    EXPECT_STREQ("(c) old copyright", IStuffDPF->GetCopyright());
    EXPECT_STREQ("Mon Jan  1 10:00:00 2001", IStuffDPF->GetCreateDate());
    // The block of type DELE is not imported, so three blocks become two.
    EXPECT_EQ(2, IStuffDPF->GetNumBlocks(h));
    EXPECT_EQ(a_, Load(h, "FILE", "a"));
    EXPECT_EQ(b_, LoadPrefix(h, "IMG", "b", b_.size()));
    IStuffDPF->Close(h);
    // The original survives unchanged under the new name, while the old path now leads to the
    // converted package.
    EXPECT_EQ(file, FileBytes("data/old_v3.dpf"));
    EXPECT_EQ("unrelated", ReadFile("tmp.dpf"));
    EXPECT_FALSE(Exists("data/tmp.dpf"));
    std::string log = NewLog();
    EXPECT_NE(std::string::npos, log.find("\n . [IStuffDPF->Update3to4('data/old.dpf')] Info: creating new DPF v4.0...\n"));
    // Block b is third in the old file but second among those imported, since the skipped one gets
    // no number. Its 5000 bytes divided by 1024 give 4 whole Kb.
    EXPECT_NE(std::string::npos, log.find(" . [IStuffDPF->Update3to4('data/old.dpf')] Info: imported block 2 - Name 'b' - Type 'IMG' - Size 4 Kb\n"));
    EXPECT_NE(std::string::npos, log.find(" . [IStuffDPF->Update3to4('data/old.dpf')] Info: total blocks imported: 2\n"));
    EXPECT_NE(std::string::npos, log.find("   - Original DPF v3.0 was renamed to data/old_v3.dpf\n\n"));
    EXPECT_NE(std::string::npos, log.find(" . [IStuffDPF->Open('data/old.dpf')] Info: the given DPF was updated from v3.0 to v4.0.\n"));
}

struct BadV3
{
    const char* name;
    std::size_t cut;       // bytes of the second block kept (0: whole)
    bool badMarker;
    const char* log;
};

// A cut at 70 keeps the 57-byte block head and 13 of the 5000 data bytes, so marker and sizes are
// right and only the data runs short.
const BadV3 kBadV3[] = {
    {"bad_marker", 0, true, "Error: header block does not match.\n"},
    {"data_cut_short", 70, false, "Error: data block is corrupted.\n"},
};

class Version3Failure : public Maintenance, public ::testing::WithParamInterface<BadV3>
{
};

TEST_P(Version3Failure, LeavesTheOldFileInPlace)
{
    const BadV3& c = GetParam();
    Bytes file = V3Head();
    // The first block is good, so the failure comes with the conversion under way, and the working
    // file has to be removed again.
    Bytes first = V3Block(".BlockData.", "a", "FILE", 1, c_, static_cast<unsigned>(c_.size()));
    Bytes second = V3Block(c.badMarker ? ",BlockData," : ".BlockData.", "b", "FILE", 1, b_, static_cast<unsigned>(b_.size()));
    if (c.cut)
        second.resize(c.cut);
    file.insert(file.end(), first.begin(), first.end());
    file.insert(file.end(), second.begin(), second.end());
    WriteBytes("old.dpf", file);
    EXPECT_EQ(-1, IStuffDPF->Open("old.dpf"));
    EXPECT_EQ(file, FileBytes("old.dpf"));
    EXPECT_FALSE(Exists("tmp.dpf"));
    EXPECT_FALSE(Exists("old_v3.dpf"));
    std::string log = NewLog();
    EXPECT_NE(std::string::npos, log.find(std::string(" . [IStuffDPF->Update3to4('old.dpf')] ") + c.log));
    EXPECT_NE(std::string::npos,
              log.find(" . [IStuffDPF->Open('old.dpf')] Error: it was not possible to update the given DPF from v3.0 to v4.0.\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, Version3Failure, ::testing::ValuesIn(kBadV3),
                         [](const ::testing::TestParamInfo<BadV3>& i) { return std::string(i.param.name); });

TEST_F(Maintenance, Version3PackageOpenedReadOnlyIsRefused)
{
    Bytes file = V3Head();
    WriteBytes("old.dpf", file);
    ASSERT_EQ(0, chmod("old.dpf", 0444));
    // Root may write to a file of mode 0444, so the package has to be opened without those rights
    // for the mode to have an effect.
    Unprivileged user(dir_);
    ASSERT_TRUE(user.ok());
    EXPECT_EQ(-1, IStuffDPF->Open("old.dpf"));
    EXPECT_NE(std::string::npos,
              NewLog().find(" . [IStuffDPF->Open('old.dpf')] Error: it is not possible to update a DPF opened in read only mode.\n"));
    EXPECT_EQ(file, FileBytes("old.dpf"));
}

} // namespace
