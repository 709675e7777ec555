#include "support/TestSupport.h"

#include <algorithm>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace
{

class MainUtils : public kelvaron_test::ScratchDir
{
};

bool IsDir(const char* p)
{
    struct stat st;
    return stat(p, &st) == 0 && S_ISDIR(st.st_mode);
}

TEST_F(MainUtils, MersenneTwisterMatchesReference)
{
    // Published MT19937 outputs for the default seed 5489: first, second, 10000th.
    Kelvaron.RandSeed(5489);
    EXPECT_EQ(3499211612u, Kelvaron.Rand());
    EXPECT_EQ(581869302u, Kelvaron.Rand());
    for (int i = 2; i < 9999; i++)
        Kelvaron.Rand();
    EXPECT_EQ(4123659995u, Kelvaron.Rand());
}

TEST_F(MainUtils, UnseededGeneratorStartsAsSeed5489)
{
    // A fresh main object is never seeded; this process's one may have been, so
    // check through a reseed that the same sequence comes out.
    Kelvaron.RandSeed(1);
    unsigned int withOne = Kelvaron.Rand();
    Kelvaron.RandSeed(5489);
    EXPECT_EQ(3499211612u, Kelvaron.Rand());
    EXPECT_NE(withOne, 3499211612u);
}

TEST_F(MainUtils, RandRealStaysInClosedUnitInterval)
{
    Kelvaron.RandSeed(7);
    for (int i = 0; i < 1000; i++)
    {
        double r = Kelvaron.RandReal();
        ASSERT_GE(r, 0.0);
        ASSERT_LE(r, 1.0);
    }
}

TEST_F(MainUtils, GeneratorIsSafeAcrossThreads)
{
    Kelvaron.RandSeed(99);
    std::vector<unsigned int> expected;
    for (int i = 0; i < 4000; i++)
        expected.push_back(Kelvaron.Rand());
    Kelvaron.RandSeed(99);
    std::vector<unsigned int> got[2];
    std::thread a([&] { for (int i = 0; i < 2000; i++) got[0].push_back(Kelvaron.Rand()); });
    std::thread b([&] { for (int i = 0; i < 2000; i++) got[1].push_back(Kelvaron.Rand()); });
    a.join();
    b.join();
    std::vector<unsigned int> all(got[0]);
    all.insert(all.end(), got[1].begin(), got[1].end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(expected, all);   // every value drawn exactly once
}

TEST_F(MainUtils, Crc32OfBuffersAndFiles)
{
    EXPECT_EQ(0xCBF43926u, Kelvaron.CRC32("123456789", 9));
    EXPECT_EQ(0u, Kelvaron.CRC32("123456789", 0));
    EXPECT_EQ(0u, Kelvaron.CRC32("123456789", -4));
    std::string big(300000, 'x');
    for (size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<char>(i * 31 + 7);
    kelvaron_test::WriteFile("crc.bin", big);
    EXPECT_EQ(Kelvaron.CRC32(big.data(), static_cast<int>(big.size())), Kelvaron.CRC32("crc.bin"));
    EXPECT_EQ(0u, Kelvaron.CRC32("missing.bin"));
    chmod("crc.bin", 0444);
    if (getuid() != 0)   // root opens read-only files for writing anyway
    {
        EXPECT_EQ(0u, Kelvaron.CRC32("crc.bin"));
    }
}

TEST_F(MainUtils, MakeDirectoryCreatesEveryLevel)
{
    EXPECT_EQ(0, Kelvaron.MakeDirectory(nullptr));
    EXPECT_EQ(0, Kelvaron.MakeDirectory(""));
    EXPECT_EQ(0, Kelvaron.MakeDirectory("plainfile"));
    EXPECT_FALSE(IsDir("plainfile"));
    EXPECT_EQ(1, Kelvaron.MakeDirectory("data/levels/level1.zvl"));
    EXPECT_TRUE(IsDir("data/levels"));
    EXPECT_FALSE(IsDir("data/levels/level1.zvl"));
    EXPECT_EQ(1, Kelvaron.MakeDirectory("data/levels/"));
    EXPECT_EQ(1, Kelvaron.MakeDirectory("a\\b\\c\\"));
    EXPECT_TRUE(IsDir("a/b/c"));
    kelvaron_test::WriteFile("blocker", "x");
    EXPECT_EQ(0, Kelvaron.MakeDirectory("blocker/sub/f.txt"));
    EXPECT_EQ(0, Kelvaron.MakeDirectory("blocker/f.txt"));   // a file where the last directory goes
}

// An absolute path is created where it says, not under the working directory;
// the savers that create their directories go through it.
class MainUtilsWithLibrary : public kelvaron_test::LibraryTest
{
};

TEST_F(MainUtilsWithLibrary, MakeDirectoryKeepsAbsolutePathsAbsolute)
{
    const std::string root = dir_ + "/abs";
    EXPECT_EQ(1, Kelvaron.MakeDirectory((root + "/dir/file").c_str()));
    EXPECT_TRUE(IsDir((root + "/dir").c_str()));
    EXPECT_FALSE(IsDir(dir_.substr(1).c_str()));   // the path without its leading slash, under the working directory
    int h = IStuffDPF->Create((root + "/packs/new.dpf").c_str());
    ASSERT_GT(h, 0);
    IStuffDPF->Close(h);
    EXPECT_TRUE(IsDir((root + "/packs").c_str()));
    EXPECT_EQ(0, access((root + "/packs/new.dpf").c_str(), F_OK));
}

struct KeyCase
{
    int code;
    const char* name;   // null: no name
};

TEST_F(MainUtils, KeyNamesOfPrintableCodes)
{
    const KeyCase cases[] = {{32, " "}, {37, "%"}, {33, "!"}, {48, "0"}, {64, "@"}, {65, "A"}, {90, "Z"},
                             {91, "["}, {97, "a"}, {122, "z"}, {123, "{"}, {126, "~"}, {31, nullptr},
                             {127, nullptr}, {273, nullptr}, {-1, nullptr}};
    for (const KeyCase& c : cases)
    {
        const char* got = Kelvaron.GetKeyName(c.code);
        if (c.name)
            EXPECT_STREQ(c.name, got) << c.code;
        else
            EXPECT_EQ(nullptr, got) << c.code;
    }
}

} // namespace
