#include "DpfTestSupport.h"

#include "sdk/dpf/Kelvaron_IStuffDPF_direct.h"
#include "sdk/dpf/dpf_io.h"

#include <fcntl.h>
#include <unistd.h>

using namespace kelvaron_test;

namespace
{

// Every length around the 16-byte steps of the pass, against the byte rule.
TEST(DpfScramble, EachByteIsExclusiveOrTheConstantAndTwiceRestoresIt)
{
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 33u, 1001u})
    {
        Bytes original = TextData(n, 3);
        Bytes b = original;
        kelvaron::dpf::Scramble(b.data(), b.size(), 0xA5);
        for (std::size_t i = 0; i < n; i++)
            ASSERT_EQ(original[i] ^ 0xA5, b[i]) << "byte " << i << " of " << n;
        kelvaron::dpf::Scramble(b.data(), b.size(), 0xA5);
        EXPECT_EQ(original, b) << n;
    }
}

class DirectRead : public DpfTest
{
protected:
    void SetUp() override
    {
        DpfTest::SetUp();
        data_ = TextData(3001, 9);
        MakePackage("pack.dpf", {{Record("s", "SND", DPF_SCRAMBLED, nullptr), data_},
                                 {Record("r", "SND", DPF_STORED, nullptr), data_},
                                 {Record("c", "SND", DPF_COMPRESSED, nullptr), data_}});
    }
    Bytes data_;
};

// From the copy held since Open, and from the file once the copy is gone.
TEST_F(DirectRead, StoredAndScrambledBlocksReadAnyPartAsLoadBlockGivesIt)
{
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    for (bool held : {true, false})
    for (const char* name : {"s", "r"})
    {
        SCOPED_TRACE(held ? "held" : "from the file");
        DPFPlainBlock b;
        ASSERT_TRUE(DPFDirect::Locate(IStuffDPF, h, "SND", name, &b)) << name;
        if (!held)
            kelvaron::dpf::HoldFile(b.fd, 0);   // too long for that limit: the copy is dropped
        ASSERT_EQ(held, kelvaron::dpf::HeldFile(b.fd) != nullptr);
        EXPECT_EQ(data_.size(), b.size);
        Bytes part(1000);
        ASSERT_TRUE(DPFDirect::Read(b, 1001, part.size(), part.data())) << name;
        EXPECT_EQ(Bytes(data_.begin() + 1001, data_.begin() + 2001), part) << name;
        Bytes all(b.size);
        ASSERT_TRUE(DPFDirect::Read(b, 0, all.size(), all.data())) << name;
        EXPECT_EQ(data_, all) << name;
        // Past the data, even inside the padding or the next block: refused.
        EXPECT_FALSE(DPFDirect::Read(b, 1, b.size, all.data())) << name;
        EXPECT_FALSE(DPFDirect::Read(b, b.size + 1, 0, all.data())) << name;
        EXPECT_TRUE(DPFDirect::Read(b, b.size, 0, all.data())) << name;
    }
    IStuffDPF->Close(h);
}

TEST_F(DirectRead, OtherBlocksAreLeftToLoadBlockWithoutALogLine)
{
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    DPFPlainBlock b;
    EXPECT_FALSE(DPFDirect::Locate(IStuffDPF, h, "SND", "c", &b));         // compressed
    EXPECT_FALSE(DPFDirect::Locate(IStuffDPF, h, "SND", "missing", &b));
    EXPECT_FALSE(DPFDirect::Locate(IStuffDPF, h, "MUS", "s", &b));
    EXPECT_FALSE(DPFDirect::Locate(IStuffDPF, h + 1, "SND", "s", &b));     // not open
    EXPECT_FALSE(DPFDirect::Locate(IStuffDPF, h, "SND", 0, &b));
    EXPECT_FALSE(DPFDirect::Locate(IStuffDPF, h, "SND", "a-name-of-thirty-two-characters!", &b));
    IStuffDPF->Close(h);
    EXPECT_EQ(std::string::npos, NewLog().find("Error")) << NewLog();
    EXPECT_EQ(std::string::npos, NewLog().find("Warning")) << NewLog();

    // Enciphered data is deciphered in whole units from the block's start.
    ASSERT_EQ(1, IStuffDPF->Protect("pack.dpf", "secret-pw", 9));
    IStuffDPF->SetPassword("secret-pw", 9);
    h = IStuffDPF->Open("pack_secure.dpf");
    ASSERT_GT(h, 0);
    ASSERT_EQ(1, IStuffDPF->IsProtected());
    EXPECT_FALSE(DPFDirect::Locate(IStuffDPF, h, "SND", "s", &b));
    EXPECT_EQ(data_, LoadPrefix(h, "SND", "s", data_.size()));
    IStuffDPF->Close(h);
}

// The copy is taken only up to its limit and goes with a write, a
// truncation or the close; until then reads come from it, whatever the file
// on disk holds by now.
TEST_F(DpfTest, HeldFileReadsComeFromTheCopyUntilAWriteTruncationOrCloseDropsIt)
{
    Bytes original = TextData(100, 4);
    WriteBytes("held.bin", original);
    enum Drop { kWrite, kTruncate, kClose };
    for (Drop drop : {kWrite, kTruncate, kClose})
    {
        SCOPED_TRACE(drop);
        WriteBytes("held.bin", original);
        int fd = kelvaron::dpf::OpenFile("held.bin", O_RDWR);
        ASSERT_GE(fd, 0);
        EXPECT_FALSE(kelvaron::dpf::HoldFile(fd, 99));
        EXPECT_EQ(nullptr, kelvaron::dpf::HeldFile(fd));
        ASSERT_TRUE(kelvaron::dpf::HoldFile(fd, 100));
        ASSERT_EQ(0, ftruncate(fd, 10));   // behind the library's back
        EXPECT_EQ(100, kelvaron::dpf::FileLength(fd));
        Bytes got(60);
        std::size_t n = 0;
        ASSERT_TRUE(kelvaron::dpf::ReadAt(fd, 50, got.data(), got.size(), &n));
        EXPECT_EQ(50u, n);   // up to the copy's end
        got.resize(n);
        EXPECT_EQ(Bytes(original.begin() + 50, original.end()), got);
        EXPECT_FALSE(kelvaron::dpf::ReadExact(fd, -1, got.data(), 1));

        if (drop == kClose)
        {
            kelvaron::dpf::CloseFile(fd);
            EXPECT_EQ(nullptr, kelvaron::dpf::HeldFile(fd));
            continue;
        }
        if (drop == kWrite)
            ASSERT_TRUE(kelvaron::dpf::WriteAt(fd, 10, "xy", 2));
        else
            ASSERT_TRUE(kelvaron::dpf::TruncateFile(fd, 12));
        EXPECT_EQ(nullptr, kelvaron::dpf::HeldFile(fd));
        EXPECT_EQ(12, kelvaron::dpf::FileLength(fd));
        EXPECT_FALSE(kelvaron::dpf::ReadExact(fd, 0, got.data(), 13));   // the file's own length now
        kelvaron::dpf::CloseFile(fd);
    }
}

// An open package is read as it was when it opened, even if another program
// empties the file meanwhile; it is its own writes that the package sees.
TEST_F(DirectRead, AnOpenPackageIsReadAsItOpenedUntilItWritesItself)
{
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    Bytes file = FileBytes("pack.dpf");
    int fd = open("pack.dpf", O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    close(fd);
    for (const char* name : {"s", "r", "c"})
        EXPECT_EQ(data_, LoadPrefix(h, "SND", name, data_.size())) << name;
    // Put back, then the package writes: later reads see the file with the new block.
    WriteBytes("pack.dpf", file);
    Bytes added = TextData(77, 5);
    DPF_BlockData more = Record("n", "SND", DPF_STORED, &added);
    ASSERT_NE(0, IStuffDPF->AddData(h, &more));
    EXPECT_EQ(added, LoadPrefix(h, "SND", "n", added.size()));
    EXPECT_EQ(data_, LoadPrefix(h, "SND", "s", data_.size()));
    IStuffDPF->Close(h);
    EXPECT_EQ(std::string::npos, NewLog().find("Error")) << NewLog();
}

// A header whose stored size reaches past the end of the file is not trusted.
TEST_F(DirectRead, ABlockCutShortIsRefused)
{
    Bytes file = FileBytes("pack.dpf");
    file.resize(520 + 80 + 2000);   // inside the first block's data
    FixCrc(&file);
    WriteBytes("cut.dpf", file);
    int h = IStuffDPF->Open("cut.dpf");
    ASSERT_GT(h, 0);
    DPFPlainBlock b;
    EXPECT_FALSE(DPFDirect::Locate(IStuffDPF, h, "SND", "s", &b));
    IStuffDPF->Close(h);
}

} // namespace
