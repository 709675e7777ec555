/*
 * Checks gamma, blur and noise on each depth in kDepths, and their limits and refusals on 32-bit
 * surfaces. Gamma and blur have an exact answer, worked out on a copy by slow reference loops that
 * go through RefGet and RefPut and so round to the surface's format. Noise is random, so its tests
 * bound how far a channel may move. Copies must be taken before the effect runs, since the effects
 * change the surface in place.
 */
#include "fx/FxReference.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <functional>

using namespace fx_test;

namespace
{

class ScreenFXFilters : public ::testing::TestWithParam<Depth>
{
protected:
    // Declared before fx, so the kernel choice is made before fx is constructed and is undone only
    // after fx is destroyed.
    PortableRows kernels{GetParam().portable};
    Kelvaron_IScreenFX fx;
};

int Sat(int v) { return std::min(255, std::max(0, v)); }

// Reference gamma: middle tones 71..179 scaled and saturated.
void RefGamma(SDL_Surface* s, int pr, int pg, int pb)
{
    // Integer percentages: 100 at 255 gives 255, 179 at 50 gives 89, and 70 stays 70 whatever the
    // percentage.
    auto ch = [](int v, int p) { return v >= 71 && v <= 179 ? Sat(v * p / 100) : v; };
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            RGB c = RefGet(s, x, y);
            RefPut(s, x, y, {ch(c.r, pr), ch(c.g, pg), ch(c.b, pb)});
        }
}

// Reference blur, pixel by pixel in place through the surface itself.
void RefBlur(SDL_Surface* s, int amount)
{
    // Each of the eight neighbours weighs k percent, rounded down. Amount 50 gives 6 each, so with
    // the centre's 50 the weights add up to 98 and the picture darkens slightly. Amount 7 gives 0:
    // the neighbours drop out and the centre is merely scaled to 93 percent.
    int k = amount / 8;
    // The scan order is part of the result: the row above and the pixel to the left are already
    // blurred when they are read, the others are not.
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            RGB c = RefGet(s, x, y);
            int sum[3] = {c.r * (100 - amount) / 100, c.g * (100 - amount) / 100, c.b * (100 - amount) / 100};
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    if (dx == 0 && dy == 0)
                        continue;
                    // Neighbours past an edge are replaced by the nearest pixel inside, so at a
                    // corner the pixel itself is counted three more times, still with its old
                    // value.
                    int nx = std::min(std::max(x + dx, 0), s->w - 1), ny = std::min(std::max(y + dy, 0), s->h - 1);
                    RGB n = RefGet(s, nx, ny);
                    // Each term is divided on its own, so small values vanish: with k 6, eight
                    // neighbours of 16 add 0, while dividing their sum would add 7.
                    sum[0] += k * n.r / 100;
                    sum[1] += k * n.g / 100;
                    sum[2] += k * n.b / 100;
                }
            RefPut(s, x, y, {sum[0], sum[1], sum[2]});
        }
}

TEST_P(ScreenFXFilters, GammaScalesMiddleTonesAndSaturates)
{
    Surface s = MakeSurface(GetParam(), 23, 9);
    Randomize(s.get(), 3);
    Surface want = Copy(s.get());
    RefGamma(want.get(), 255, 50, 130);
    ASSERT_EQ(1, fx.GammaCorrect(s.get(), 255, 50, 130));
    EXPECT_EQ("", FirstDifference(want.get(), s.get()));
}

TEST_P(ScreenFXFilters, GammaOnUnalignedRowsInsideTheClip)
{
    // Declared before the surface that points into it, so it is destroyed after it.
    std::vector<Uint8> store;
    Surface s = MakeOddPitch(GetParam(), 13, 6, store);
    Randomize(s.get(), 8);
    Surface want = Copy(s.get());
    Surface all = Copy(s.get());
    RefGamma(all.get(), 40, 180, 255);
    const SDL_Rect clip{3, 1, 7, 4};
    // Only the clip area takes the gamma result; the rest of the wanted picture keeps the original
    // values.
    for (int y = clip.y; y < clip.y + clip.h; ++y)
        for (int x = clip.x; x < clip.x + clip.w; ++x)
            Set(want.get(), x, y, Get(all.get(), x, y));
    SDL_SetClipRect(s.get(), &clip);
    ASSERT_EQ(1, fx.GammaCorrect(s.get(), 40, 180, 255));
    EXPECT_EQ("", FirstDifference(want.get(), s.get()));
}

TEST_P(ScreenFXFilters, BlurMatchesInPlaceNeighbourSums)
{
    // 7 leaves the neighbours no weight, 50 mixes both, and 100 leaves the centre no weight of its
    // own.
    for (int amount : {7, 50, 100}) {
        Surface s = MakeSurface(GetParam(), 17, 6);
        Randomize(s.get(), 5 + amount);
        Surface want = Copy(s.get());
        RefBlur(want.get(), amount);
        ASSERT_EQ(1, fx.Blur(s.get(), amount));
        EXPECT_EQ("", FirstDifference(want.get(), s.get())) << "amount " << amount;
    }
}

TEST_P(ScreenFXFilters, NoiseMovesOnlyMiddleChannelsWithinAmount)
{
    Surface s = MakeSurface(GetParam(), 32, 8);
    Randomize(s.get(), 9);
    Surface before = Copy(s.get());
    ASSERT_EQ(1, fx.Noise(s.get(), 60));
    int moved = 0;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            RGB a = RefGet(before.get(), x, y), b = RefGet(s.get(), x, y);
            const int was[3] = {a.r, a.g, a.b}, now[3] = {b.r, b.g, b.b};
            for (int c = 0; c < 3; ++c) {
                if (was[c] < 31 || was[c] > 219) {
                    if (GetParam().bits != 8) {   // a palette pixel changes as a whole
                        ASSERT_EQ(was[c], now[c]) << x << "," << y;
                    }
                    continue;
                }
                // A random step may be 0, so no single pixel has to change; the count makes sure
                // that the call did something at all.
                moved += was[c] != now[c];
                // Palette surfaces get no bounds, because the nearest palette entry can lie far
                // from the colour asked for.
                if (GetParam().bits > 8) {
                    // Within -30..+29, then at the format's precision (5 bits: +-8).
                    const int slack = GetParam().bits >= 24 ? 0 : 8;
                    ASSERT_GE(now[c], Sat(was[c] - 30) - slack) << x << "," << y;
                    ASSERT_LE(now[c], Sat(was[c] + 29) + slack) << x << "," << y;
                }
            }
        }
    EXPECT_GT(moved, 0);
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenFXFilters, ::testing::ValuesIn(kDepths), DepthName);

class ScreenFXFilterRules : public ::testing::Test
{
protected:
    Kelvaron_IScreenFX fx;
};

TEST_F(ScreenFXFilterRules, RefusesNullAndOutOfRangeWithoutTouchingTheSurface)
{
    Surface s = Make32(8, 4);
    Randomize(s.get(), 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            Set(s.get(), x, y, Get(s.get(), x, y) & 0xFFFFFF);   // no bits in the unused byte
    Surface before = Copy(s.get());
    struct Call
    {
        const char* name;
        // The calls are stored here and run in the loops below, after the copy in before has been
        // taken.
        std::function<int()> run;
    };
    // The values lie just past each end of the accepted ranges: 0 to 100 for noise and blur, 0 to
    // 255 for gamma.
    const Call refused[] = {
        {"noise 101", [&] { return fx.Noise(s.get(), 101); }},
        {"noise -1", [&] { return fx.Noise(s.get(), -1); }},
        {"noise null", [&] { return fx.Noise(nullptr, 10); }},
        {"gamma 256", [&] { return fx.GammaCorrect(s.get(), 100, 256, 100); }},
        {"gamma -1", [&] { return fx.GammaCorrect(s.get(), -1, 100, 100); }},
        {"gamma null", [&] { return fx.GammaCorrect(nullptr, 100, 100, 100); }},
        {"blur 101", [&] { return fx.Blur(s.get(), 101); }},
        {"blur -1", [&] { return fx.Blur(s.get(), -1); }},
        {"blur null", [&] { return fx.Blur(nullptr, 5); }},
    };
    for (const Call& c : refused)
        EXPECT_EQ(0, c.run()) << c.name;
    EXPECT_EQ("", FirstDifference(before.get(), s.get()));
    // These settings are accepted and return 1, yet must leave each pixel as it was.
    const Call neutral[] = {
        {"noise 0", [&] { return fx.Noise(s.get(), 0); }},
        {"gamma 100", [&] { return fx.GammaCorrect(s.get(), 100, 100, 100); }},
        {"blur 0", [&] { return fx.Blur(s.get(), 0); }},
    };
    for (const Call& c : neutral)
        EXPECT_EQ(1, c.run()) << c.name;
    EXPECT_EQ("", FirstDifference(before.get(), s.get()));
}

// Brightening must never wrap a channel round to a dark value.
TEST_F(ScreenFXFilterRules, BrighteningSaturatesInsteadOfWrapping)
{
    Surface s = Make32(64, 64);
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 219, 179, 70));
    // Green becomes 179 * 255 / 100 = 456, which is cut to 255; keeping only its low byte would
    // give 200.
    ASSERT_EQ(1, fx.GammaCorrect(s.get(), 255, 255, 255));
    EXPECT_EQ(0x00DBFF46u, Get(s.get(), 0, 0));   // 219 and 70 outside 71..179 stay
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 219, 219, 219));
    ASSERT_EQ(1, fx.Noise(s.get(), 100));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            RGB c = RefGet(s.get(), x, y);
            // Amount 100 moves a channel by -50 to +49, so 169 is the lowest proper result. An
            // unsaturated 219 + 49 = 268 would wrap to 12 and fail here.
            ASSERT_GE(std::min({c.r, c.g, c.b}), 169) << x << "," << y;
        }
}

TEST_F(ScreenFXFilterRules, LeavesPixelsOutsideTheClipRectangle)
{
    Surface s = Make32(12, 6);
    Randomize(s.get(), 4);
    Surface want = Copy(s.get());
    SDL_Rect clip{3, 1, 5, 3};
    SDL_SetClipRect(s.get(), &clip);
    // Zero percent turns middle tones black, a change that is easy to tell from an untouched
    // pixel.
    ASSERT_EQ(1, fx.GammaCorrect(s.get(), 0, 0, 0));
    Surface all = Copy(want.get());
    RefGamma(all.get(), 0, 0, 0);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            bool in = x >= 3 && x < 8 && y >= 1 && y < 4;
            ASSERT_EQ(Get(in ? all.get() : want.get(), x, y), Get(s.get(), x, y)) << x << "," << y;
        }
}

} // namespace
