#include "support/TestSupport.h"

#include <cstring>
#include <vector>

namespace
{

struct RoutineCase
{
    const char* name;
    int codePath;   // SelectCPUCore number that selects the routine
};

// One code path per distinct routine.
const RoutineCase kRoutines[] = {
    {"standard", 0}, {"mmx1", 1},    {"mmx2", 2},    {"mmx5", 3},     {"sse2", 4},     {"k7", 5},
    {"athlon", 10},  {"banias", 12}, {"dothan", 13}, {"p4_512", 15}, {"p4_256", 17},
};

// Lengths around every block size and every threshold at which a routine
// changes technique, plus one or two bytes either side.
std::vector<int> Lengths()
{
    std::vector<int> n;
    for (int i = 0; i <= 300; i++)
        n.push_back(i);
    const int edges[] = {511, 512, 513, 1023, 1024, 1025, 4096 + 77, 32767, 32768, 32769, 65535, 65536, 65537,
                         8192 * 9 + 123, 1048575, 1048576, 1048577, 2097151, 2097152, 2097153};
    for (int e : edges)
        n.push_back(e);
    return n;
}

class CopyRoutine : public ::testing::TestWithParam<RoutineCase>
{
protected:
    void SetUp() override
    {
        saved_ = Kelvaron_memcpy;
        ASSERT_EQ(1, SelectCPUCore(GetParam().codePath));
    }
    void TearDown() override { Kelvaron_memcpy = saved_; }
    void* (*saved_)(void*, const void*, int) = nullptr;
};

const int kGuard = 64;   // bytes around the destination that must stay untouched

TEST_P(CopyRoutine, CopiesEveryLengthAndAlignmentExactly)
{
    const int maxLen = 2097153;
    std::vector<unsigned char> src(maxLen + 32), dst(maxLen + 32 + 2 * kGuard), ref;
    for (size_t i = 0; i < src.size(); i++)
        src[i] = static_cast<unsigned char>(i * 131 + (i >> 8) * 7 + 1);
    const int offsets[][2] = {{0, 0}, {1, 3}, {7, 5}, {15, 1}, {8, 0}};
    for (int len : Lengths())
        for (const auto& o : offsets)
        {
            if (len > 70000 && (o[0] != 1 || o[1] != 3))
                continue;   // large copies: one misaligned pair is enough
            memset(dst.data(), 0xEE, len + 32 + 2 * kGuard);
            unsigned char* d = dst.data() + kGuard + o[1];
            Kelvaron_memcpy(d, src.data() + o[0], len);
            ASSERT_EQ(0, memcmp(d, src.data() + o[0], len)) << "len " << len << " src+" << o[0] << " dst+" << o[1];
            for (int g = 0; g < kGuard; g++)
            {
                ASSERT_EQ(0xEE, d[-1 - g]) << "wrote before, len " << len;
                ASSERT_EQ(0xEE, d[len + g]) << "wrote past, len " << len;
            }
        }
}

TEST_P(CopyRoutine, CopiesNothingForCountsBelowOne)
{
    unsigned char src[64], dst[64];
    memset(src, 1, sizeof(src));
    memset(dst, 2, sizeof(dst));
    Kelvaron_memcpy(dst, src, 0);
    Kelvaron_memcpy(dst, src, -1);
    Kelvaron_memcpy(dst, src, -64);
    for (unsigned char b : dst)
        ASSERT_EQ(2, b);
}

TEST_P(CopyRoutine, LeavesFloatingPointUsable)
{
    // MMX registers alias the x87 stack: a routine that forgot EMMS makes the
    // next long-double operation produce garbage.
    std::vector<unsigned char> a(4096, 7), b(4096);
    Kelvaron_memcpy(b.data(), a.data(), 4096);
    volatile long double x = 1.5L;
    volatile long double y = x * 2.0L + 0.25L;
    EXPECT_EQ(3.25L, y);
}

INSTANTIATE_TEST_SUITE_P(Routines, CopyRoutine, ::testing::ValuesIn(kRoutines),
                         [](const ::testing::TestParamInfo<RoutineCase>& i) { return std::string(i.param.name); });

} // namespace
