/*
 * Tests the 32-bit row kernels directly on arrays, without a surface. A row is packed from known
 * colours in one of several channel layouts, with random bits in the byte that is no channel, then
 * run through a kernel and compared with the formula or with a permitted range. Flat32Rows does
 * this for the portable and the SSE2 set, and tests that need SSE2 are skipped when Sse2Flat32
 * returns null. Others run through all 24-bit colours, compare the noise of both sets and count
 * how often each noise step is drawn.
 */
#include "fx/FxReference.h"

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

using namespace fx_test;
using namespace kelvaron_fx;

namespace
{

// Each shift is the position of a channel's lowest bit. The alpha mask covers the remaining byte,
// or is 0 when the format has no alpha.
struct Layout
{
    const char* name;
    int shift[3];   // red, green, blue
    Uint32 alpha;
};

// The channels and the fourth byte at each position a 32-bit format can use.
const Layout kLayouts[] = {
    {"xrgb", {16, 8, 0}, 0},
    {"abgr", {0, 8, 16}, 0xFF000000},
    {"rgbx", {24, 16, 8}, 0},
    {"bgra", {8, 16, 24}, 0x000000FF},
};

Flat32 FlatOf(const Layout& l)
{
    // The second value is the mask of the three channels, 0xFFFFFF00 for rgbx, so its complement
    // is exactly the fourth byte. The unsigned 0xFF matters for a shift by 24, which would not fit
    // a signed int.
    return {{l.shift[0], l.shift[1], l.shift[2]},
            (0xFFu << l.shift[0]) | (0xFFu << l.shift[1]) | (0xFFu << l.shift[2]), l.alpha};
}

// Channels must be within 0..255: nothing is masked, so a larger value would spill into another
// byte.
Uint32 Pack(const Layout& l, RGB c, Uint32 fourth)
{
    return (Uint32(c.r) << l.shift[0]) | (Uint32(c.g) << l.shift[1]) | (Uint32(c.b) << l.shift[2]) | fourth;
}

RGB Unpack(const Layout& l, Uint32 p)
{
    return {int((p >> l.shift[0]) & 0xFF), int((p >> l.shift[1]) & 0xFF), int((p >> l.shift[2]) & 0xFF)};
}

// Random bits for the byte that is no channel: it must come out as the alpha
// mask (opaque) or 0, whatever it held.
Uint32 Fourth(const Layout& l, std::mt19937& gen) { return Uint32(gen()) & ~FlatOf(l).rgb; }

// The kernels take byte pointers; this one is valid until the vector reallocates.
Uint8* Bytes(std::vector<Uint32>& v) { return reinterpret_cast<Uint8*>(v.data()); }

using Param = std::tuple<Layout, bool>;   // layout, portable kernels

class Flat32Rows : public ::testing::TestWithParam<Param>
{
protected:
    void SetUp() override
    {
        layout = std::get<0>(GetParam());
        f = FlatOf(layout);
        kernels = std::get<1>(GetParam()) ? &PortableFlat32() : Sse2Flat32();
        // Skipping in SetUp also keeps the test body from running, so no test uses the null
        // pointer.
        if (kernels == nullptr)
            GTEST_SKIP() << "SSE2 kernels are not built in";
    }
    Layout layout{};
    Flat32 f{};
    const Flat32Kernels* kernels = nullptr;
};

std::string ParamName(const ::testing::TestParamInfo<Param>& i)
{
    return std::string(std::get<0>(i.param).name) + (std::get<1>(i.param) ? "_portable" : "_sse2");
}

// Every channel takes every value (other channels varied), rows of several
// lengths and stripe phases, into another row and in place.
TEST_P(Flat32Rows, PixelEffectsMatchTheirFormulas)
{
    std::mt19937 gen(11);
    // Several lengths leave one or three pixels after the last group of four, down to a row of a
    // single pixel. The position in the list also sets the stripe phase: 1027 runs with phase 0,
    // 1029 with 1 and 17 with 2.
    const int lengths[] = {1, 3, 4, 7, 12, 256, 1027, 1029, 17};
    for (int effect : {1, 4, 6, 7, 8, 9})
        for (int t = 0; t < 9; ++t) {
            const int n = lengths[t], phase = t % 3;
            // The fill shows up pixels that a kernel fails to write: their fourth byte would stay
            // 0xA5, while the wanted one is 0 or 0xFF.
            std::vector<Uint32> src(n), dst(n, 0xA5A5A5A5u), want(n);
            for (int i = 0; i < n; ++i) {
                RGB c{i & 255, (i * 7 + int(gen() % 256)) & 255, (i * 13 + int(gen() % 256)) & 255};
                src[i] = Pack(layout, c, Fourth(layout, gen));
                // The phase stands in for the x of the row's first pixel. With phase 2 the first
                // pixel keeps blue and halves the others, and the next one keeps red.
                want[i] = Pack(layout, RefPixelEffect(effect, c, phase + i, 0), layout.alpha);
            }
            switch (effect) {
            case 1: kernels->posterize(f, Bytes(src), Bytes(dst), n); break;
            case 4: kernels->stripes(f, Bytes(src), Bytes(dst), n, phase); break;
            case 6: kernels->negative(f, Bytes(src), Bytes(dst), n); break;
            case 7: kernels->grey(f, Bytes(src), Bytes(dst), n); break;
            case 8: kernels->darkGrey(f, Bytes(src), Bytes(dst), n); break;
            default: kernels->blackWhite(f, Bytes(src), Bytes(dst), n); break;
            }
            ASSERT_EQ(want, dst) << "effect " << effect << " n " << n;
            // The calls above wrote to dst, so src still holds the input and can now serve as
            // source and target at once.
            if (effect == 4)
                kernels->stripes(f, Bytes(src), Bytes(src), n, phase);
            else if (effect == 6)
                kernels->negative(f, Bytes(src), Bytes(src), n);
            else
                continue;   // one in-place check per kind of kernel is enough
            ASSERT_EQ(want, src) << "effect " << effect << " n " << n << " in place";
        }
}

TEST_P(Flat32Rows, GammaMatchesTheFormulaForEveryValueAndPercentage)
{
    std::mt19937 gen(5);
    const int n = 259;   // every value once, and a few pixels past a multiple of four
    for (int pct = 0; pct < 256; ++pct) {
        // Multiplying by 7 modulo 256 hits each value once, because 7 is odd. For pct 40 the three
        // percentages are 40, 215 and 24.
        const int p[3] = {pct, 255 - pct, (pct * 7) & 255};   // each channel meets every percentage
        const GammaTable table = MakeGamma(p[0], p[1], p[2]);
        std::vector<Uint32> row(n), want(n);
        for (int i = 0; i < n; ++i) {
            const int v = i & 255;
            row[i] = Pack(layout, {v, v, v}, Fourth(layout, gen));
            int out[3];
            // At 215 percent, 100 becomes 215 and 150 becomes 322, cut to 255; 70 and 180 are left
            // alone.
            for (int c = 0; c < 3; ++c)
                out[c] = v >= 71 && v <= 179 ? std::min(255, v * p[c] / 100) : v;
            want[i] = Pack(layout, {out[0], out[1], out[2]}, layout.alpha);
        }
        kernels->gamma(f, table, Bytes(row), n);
        ASSERT_EQ(want, row) << "percentages " << p[0] << "," << p[1] << "," << p[2];
    }
}

// Rows of many lengths in a row, one generator state carried through.
TEST_P(Flat32Rows, NoiseStaysInItsRangeAndLeavesOuterChannels)
{
    std::mt19937 gen(3);
    for (int amount : {1, 2, 37, 100}) {
        NoiseState st = SeedNoise(std::uint32_t(amount));
        // The steps run from -half to amount - 1 - half: -18 to +18 for 37, and -1 to 0 for 2. For
        // 1 the range is just 0, so no channel may change.
        const int half = amount / 2;
        for (int n : {1, 3, 4, 5, 643}) {
            std::vector<Uint32> row(n), before(n);
            for (int i = 0; i < n; ++i)
                before[i] = row[i] = Pack(layout, {int(gen() % 256), int(gen() % 256), int(gen() % 256)},
                                          Fourth(layout, gen));
            kernels->noise(f, &st, amount, Bytes(row), n);
            for (int i = 0; i < n; ++i) {
                // The random fourth byte must be replaced even where noise leaves the channels
                // alone.
                ASSERT_EQ(layout.alpha, row[i] & ~f.rgb);
                RGB a = Unpack(layout, before[i]), b = Unpack(layout, row[i]);
                const int was[3] = {a.r, a.g, a.b}, now[3] = {b.r, b.g, b.b};
                for (int c = 0; c < 3; ++c) {
                    if (was[c] < 31 || was[c] > 219) {
                        ASSERT_EQ(was[c], now[c]);
                        continue;
                    }
                    ASSERT_GE(now[c], std::max(0, was[c] - half)) << "amount " << amount;
                    ASSERT_LE(now[c], std::min(255, was[c] + amount - 1 - half)) << "amount " << amount;
                }
            }
        }
    }
}

// Four layouts times two kernel sets; false selects SSE2, which gives names such as xrgb_sse2.
INSTANTIATE_TEST_SUITE_P(Layouts, Flat32Rows, ::testing::Combine(::testing::ValuesIn(kLayouts), ::testing::Bool()),
                         ParamName);

// The SSE2 grey levels and black-and-white threshold rest on divisions done
// as multiplications: checked on every colour.
struct ColourCase
{
    const char* name;
    int effect;
};
// The numbers are those RefPixelEffect switches on; 9 falls to its default branch.
const ColourCase kColourCases[] = {{"grey", 7}, {"dark_grey", 8}, {"black_and_white", 9}};

class Flat32Colours : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(Flat32Colours, MatchTheFormulaOnEveryColour)
{
    const Flat32Kernels* k = Sse2Flat32();
    if (k == nullptr)
        GTEST_SKIP() << "SSE2 kernels are not built in";
    const int effect = GetParam().effect;
    auto row = effect == 7 ? k->grey : (effect == 8 ? k->darkGrey : k->blackWhite);
    const Layout& l = kLayouts[0];
    const Flat32 f = FlatOf(l);
    const int n = 4096;
    std::vector<Uint32> src(n), dst(n), want(n);
    // 4096 divides the 2^24 colours evenly, so the last row ends exactly on the last colour.
    for (int base = 0; base < (1 << 24); base += n) {
        for (int i = 0; i < n; ++i) {
            // In the xrgb layout the counter is itself the pixel value, and as it stays below 2^24
            // red needs no mask.
            const int c = base + i;
            src[i] = Uint32(c);
            want[i] = Pack(l, RefPixelEffect(effect, {c >> 16, (c >> 8) & 255, c & 255}, 0, 0), 0);
        }
        row(f, Bytes(src), Bytes(dst), n);
        ASSERT_EQ(want, dst) << "colours from " << base;
    }
}

INSTANTIATE_TEST_SUITE_P(Effects, Flat32Colours, ::testing::ValuesIn(kColourCases),
                         [](const ::testing::TestParamInfo<ColourCase>& i) { return std::string(i.param.name); });

TEST(Flat32Noise, BothKernelSetsDrawTheSameNoise)
{
    const Flat32Kernels* simd = Sse2Flat32();
    if (simd == nullptr)
        GTEST_SKIP() << "SSE2 kernels are not built in";
    std::mt19937 gen(9);
    for (const Layout& l : kLayouts) {
        const Flat32 f = FlatOf(l);
        // Each kernel set has its own state, started from the same seed and carried through all
        // the rows. If one set used up its numbers differently on a short row, later rows would
        // differ as well.
        NoiseState a = SeedNoise(77), b = SeedNoise(77);
        for (int n : {643, 5, 640, 4, 9, 1, 3, 16}) {   // rows ending and starting on either bank
            std::vector<Uint32> x(n);
            for (Uint32& p : x)
                p = Uint32(gen());
            // Copied before the first call, because both kernels work in place.
            std::vector<Uint32> y = x;
            simd->noise(f, &a, 61, Bytes(x), n);
            PortableFlat32().noise(f, &b, 61, Bytes(y), n);
            ASSERT_EQ(y, x) << l.name << " n " << n;
        }
    }
}

// Every step from -half to amount - 1 - half about equally often.
TEST(Flat32Noise, DrawsAreUniformOverTheRange)
{
    const Layout& l = kLayouts[0];
    const Flat32 f = FlatOf(l);
    for (int amount : {60, 100, 7}) {
        const int n = 64 * 1024, half = amount / 2;
        // From 128 the largest steps, -50 and +49, reach only 78 and 177, so saturation cannot
        // distort the counts.
        std::vector<Uint32> row(n, Pack(l, {128, 128, 128}, 0));
        NoiseState st = SeedNoise(1234);
        ActiveFlat32().noise(f, &st, amount, Bytes(row), n);
        std::vector<int> count(amount, 0);
        for (Uint32 p : row) {
            RGB c = Unpack(l, p);
            for (int v : {c.r, c.g, c.b}) {
                // Moves the lowest step to 0 for use as an index: with amount 60, 98 gives 0 and
                // 157 gives 59. The two checks below must come before the count, as they keep the
                // index inside the vector.
                const int step = v - 128 + half;
                ASSERT_GE(step, 0);
                ASSERT_LT(step, amount);
                count[step]++;
            }
        }
        // Three channels of 65536 pixels are 196608 draws, about 3277 per step for amount 60, so
        // counts from 2950 to 3604 pass. The fixed seed makes the counts the same on each run.
        const double expected = 3.0 * n / amount;
        for (int s = 0; s < amount; ++s) {
            EXPECT_GT(count[s], expected * 0.9) << "amount " << amount << " step " << s - half;
            EXPECT_LT(count[s], expected * 1.1) << "amount " << amount << " step " << s - half;
        }
    }
}

} // namespace
