#include "DpfTestSupport.h"

#include "sdk/dpf/Kelvaron_IStuffDPF_direct.h"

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

TEST_F(DirectRead, StoredAndScrambledBlocksReadAnyPartAsLoadBlockGivesIt)
{
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    for (const char* name : {"s", "r"})
    {
        DPFPlainBlock b;
        ASSERT_TRUE(DPFDirect::Locate(IStuffDPF, h, "SND", name, &b)) << name;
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
