#include "DpfTestSupport.h"

using namespace kelvaron_test;

namespace
{

class HandleTable : public DpfTest
{
};

TEST_F(HandleTable, SamePackageGivesSameHandleUntilLastClose)
{
    MakePackage("pack.dpf", {});
    int a = IStuffDPF->Open("pack.dpf");
    int b = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(a, 0);
    EXPECT_EQ(a, b);
    IStuffDPF->Close(a);
    EXPECT_STREQ("pack.dpf", IStuffDPF->GetFilename(a));
    EXPECT_EQ(0, IStuffDPF->GetNumBlocks(a));
    IStuffDPF->Close(a);
    EXPECT_EQ(nullptr, IStuffDPF->GetFilename(a));
    EXPECT_EQ(-1, IStuffDPF->GetNumBlocks(a));
    EXPECT_EQ(-1, IStuffDPF->GetNumDelBlocks(a));
    // A package that is not open any more gets the next handle number.
    int c = IStuffDPF->Open("pack.dpf");
    EXPECT_EQ(a + 1, c);
    IStuffDPF->Close(c);
}

// A reopen while blocks were appended (the header CRC not yet rewritten)
// finds the package by path and length and does not check it again.
TEST_F(HandleTable, ReopenOfChangedOpenPackageKeepsItsHandle)
{
    int a = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(a, 0);
    Bytes data = TextData(700);
    DPF_BlockData rec = Record("a", "FILE", DPF_COMPRESSED, &data);
    ASSERT_GT(IStuffDPF->AddData(a, &rec), 0);
    EXPECT_EQ(a, IStuffDPF->Open("pack.dpf"));
    IStuffDPF->Close(a);
    IStuffDPF->Close(a);
    EXPECT_EQ(nullptr, IStuffDPF->GetFilename(a));
    int b = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(b, 0);
    EXPECT_EQ(data, Load(b, "FILE", "a"));
    IStuffDPF->Close(b);
}

TEST_F(HandleTable, ThirtyThirdPackageIsRefused)
{
    std::vector<int> handles;
    for (int i = 0; i < 32; i++)
    {
        int h = IStuffDPF->Create(("p" + std::to_string(i) + ".dpf").c_str());
        ASSERT_GT(h, 0) << i;
        handles.push_back(h);
    }
    EXPECT_EQ(0, IStuffDPF->Create("p32.dpf"));
    EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF] Warning: reached maximum limit of DPF files opened(32).\n"));
    // Closing one frees an entry for the next package.
    IStuffDPF->Close(handles[5]);
    int h = IStuffDPF->Open("p32.dpf");
    EXPECT_GT(h, 0);
    EXPECT_STREQ("p32.dpf", IStuffDPF->GetFilename(h));
    IStuffDPF->Close(h);
    for (int i = 0; i < 32; i++)
        if (i != 5)
            IStuffDPF->Close(handles[i]);
}

TEST_F(HandleTable, QuitClosesAndFlushesForgottenPackages)
{
    int h = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(h, 0);
    Bytes data = TextData(900);
    DPF_BlockData rec = Record("a", "FILE", DPF_COMPRESSED, &data);
    ASSERT_GT(IStuffDPF->AddData(h, &rec), 0);
    Kelvaron.Quit();
    EXPECT_NE(std::string::npos,
              NewLog().find(" . [IStuffDPF] Warning: 'pack.dpf' DPF file was not closed on your code. Doing it now!\n"));
    Bytes file = FileBytes("pack.dpf");
    EXPECT_EQ(BlockAreaCrc(file), PlainHeader(file).crc);
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));
}

TEST_F(HandleTable, FlushRewritesDateAndChecksum)
{
    int h = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(h, 0);
    Bytes data = TextData(900);
    DPF_BlockData rec = Record("a", "FILE", DPF_STORED, &data);
    ASSERT_GT(IStuffDPF->AddData(h, &rec), 0);
    // The CRC on disk follows every added block; Flush rewrites it and the date.
    Bytes added = FileBytes("pack.dpf");
    EXPECT_EQ(BlockAreaCrc(added), PlainHeader(added).crc);
    IStuffDPF->Flush(h);
    Bytes file = FileBytes("pack.dpf");
    EXPECT_EQ(BlockAreaCrc(file), PlainHeader(file).crc);
    EXPECT_NE(0u, PlainHeader(file).crc);
    EXPECT_STREQ(PlainHeader(file).modified, IStuffDPF->GetLastModified());
    EXPECT_EQ(1, IStuffDPF->GetSize(h));
    IStuffDPF->Close(h);
}

// A package that only opens for reading still reads; writes report failure
// and leave the file as it was.
TEST_F(HandleTable, ReadOnlyPackageRefusesWrites)
{
    Bytes data = TextData(600);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_COMPRESSED, nullptr), data}});
    ASSERT_EQ(0, chmod("pack.dpf", 0444));
    Unprivileged user(dir_);
    ASSERT_TRUE(user.ok());
    Bytes before = FileBytes("pack.dpf");
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->Open('pack.dpf')] Warning: file opened in read only mode.\n"));
    EXPECT_EQ(data, Load(h, "FILE", "a"));
    DPF_BlockData rec = Record("b", "FILE", DPF_STORED, &data);
    EXPECT_EQ(0, IStuffDPF->AddData(h, &rec));
    DPF_BlockData del = Record("a", "FILE", 0, nullptr);
    EXPECT_EQ(0, IStuffDPF->Delete(h, &del));
    IStuffDPF->Close(h);
    EXPECT_EQ(before, FileBytes("pack.dpf"));
}

} // namespace
