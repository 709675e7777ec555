/*
 * Checks RenderFX pixel by pixel against plain reference loops. The usual path is to fill a
 * surface, work out the wanted picture while the source is still intact, run one effect and look
 * for the first difference. The parameterised tests cover the effects that depend on pixel values
 * and position; the rest use 32-bit surfaces for effects that depend on the call counter or on
 * rand(), and for calls that must draw nothing. Counter and random seed are reached through free
 * functions, not through the fixture, so they have to be set or read just before the render under
 * test.
 */
#include "fx/FxReference.h"
#include "sdk/fx/Kelvaron_IScreenFX_canvas.h"
#include "support/TestSupport.h"

#include <cmath>
#include <cstdlib>

using namespace fx_test;

namespace
{

// Hue, saturation and value as floats, then rebuilt with a fixed hue.
RGB RefTint(RGB c, float hue)
{
    float r = c.r / 255.0f, g = c.g / 255.0f, b = c.b / 255.0f;
    float mx = std::max({r, g, b}), mn = std::min({r, g, b});
    // Black has mx = 0, where the division would be 0 / 0, so its saturation counts as 0.
    float s = mx == 0 ? 0 : (mx - mn) / mx, v = mx;
    // Saturation is squeezed into 0.5 to 1 and value into 0.25 to 0.75, so even black and white
    // take on the hue. Black with hue 240 has s = 0.5, v = 0.25 and p = t = 0.125, which comes out
    // as (31, 31, 63).
    s = s / 2 + 0.5f;
    v = v / 2 + 0.25f;
    float h = hue / 60;
    // i picks the sixth of the colour circle and f the place inside it: hue 110 gives h = 1.83, so
    // i = 1 and f = 0.83.
    int i = int(std::floor(h));
    float f = h - i, p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    float o[3];
    switch (i) {
    case 0: o[0] = v, o[1] = t, o[2] = p; break;
    case 1: o[0] = q, o[1] = v, o[2] = p; break;
    case 2: o[0] = p, o[1] = v, o[2] = t; break;
    case 3: o[0] = p, o[1] = q, o[2] = v; break;
    case 4: o[0] = t, o[1] = p, o[2] = v; break;
    default: o[0] = v, o[1] = p, o[2] = q; break;
    }
    return {int(o[0] * 255), int(o[1] * 255), int(o[2] * 255)};
}

// Runs once per entry of kDepths. kernels is declared before fx, so it is constructed first and
// destroyed last.
class ScreenFXRender : public ::testing::TestWithParam<Depth>
{
protected:
    PortableRows kernels{GetParam().portable};
    Kelvaron_IScreenFX fx;
};

TEST_P(ScreenFXRender, PixelEffectsInPlaceAndIntoAnotherFormat)
{
    for (int effect : {1, 4, 6, 7, 8, 9}) {
        Surface s = MakeSurface(GetParam(), 19, 7);
        Randomize(s.get(), unsigned(effect));
        Surface want = Copy(s.get());
        Surface other = Make32(19, 7);
        Surface wantOther = Make32(19, 7);
        // Both wanted pictures are finished before the first render, because the in-place call
        // further down overwrites s.
        for (int y = 0; y < s->h; ++y)
            for (int x = 0; x < s->w; ++x) {
                RGB out = RefPixelEffect(effect, RefGet(s.get(), x, y), x, y);
                RefPut(want.get(), x, y, out);
                RefPut(wantOther.get(), x, y, out);
            }
        // The in-place call has to come second. It also shows that rendering into another surface
        // left s unchanged, since want was derived from the original pixels.
        fx.RenderFX(s.get(), other.get(), effect);
        EXPECT_EQ("", FirstDifference(wantOther.get(), other.get())) << "effect " << effect;
        fx.RenderFX(s.get(), s.get(), effect);
        EXPECT_EQ("", FirstDifference(want.get(), s.get())) << "effect " << effect << " in place";
    }
}

// Unaligned rows and a clip rectangle starting mid-row: only clipped pixels
// change, and the stripes keep their phase from the surface's own x and y.
TEST_P(ScreenFXRender, PixelEffectsOnUnalignedRowsInsideTheClip)
{
    const SDL_Rect clip{3, 1, 7, 4};
    for (int effect : {1, 4, 6, 7, 8, 9}) {
        // Declared before s, so the buffer handed to MakeOddPitch outlives the surface.
        std::vector<Uint8> store;
        Surface s = MakeOddPitch(GetParam(), 13, 6, store);
        Randomize(s.get(), unsigned(40 + effect));
        // Starting from a copy means pixels outside columns 3 to 9 and rows 1 to 4 are expected to
        // keep their old value.
        Surface want = Copy(s.get());
        for (int y = clip.y; y < clip.y + clip.h; ++y)
            for (int x = clip.x; x < clip.x + clip.w; ++x)
                RefPut(want.get(), x, y, RefPixelEffect(effect, RefGet(s.get(), x, y), x, y));
        SDL_SetClipRect(s.get(), &clip);
        fx.RenderFX(s.get(), s.get(), effect);
        EXPECT_EQ("", FirstDifference(want.get(), s.get())) << "effect " << effect;
    }
}

TEST_P(ScreenFXRender, TintsRecolourTwoByTwoBlocks)
{
    const struct
    {
        int effect;
        float hue;
    } tints[] = {{10, 40}, {11, 110}, {12, 240}};
    for (const auto& t : tints) {
        Surface s = MakeSurface(GetParam(), 9, 7);   // odd sizes: last column and row untouched
        Randomize(s.get(), 21);
        Surface d = MakeSurface(GetParam(), 9, 7);
        SDL_FillRect(d.get(), nullptr, 0);
        Surface want = Copy(d.get());
        // The upper left pixel of a block decides the colour of all four. On 9 x 7 the blocks
        // start at columns 0, 2, 4, 6 and rows 0, 2, 4, so column 8 and row 6 must keep the zero
        // fill.
        for (int y = 0; y + 1 < 7; y += 2)
            for (int x = 0; x + 1 < 9; x += 2) {
                RGB c = RefTint(RefGet(s.get(), x, y), t.hue);
                for (int k = 0; k < 4; ++k)
                    RefPut(want.get(), x + k % 2, y + k / 2, c);
            }
        fx.RenderFX(s.get(), d.get(), t.effect);
        EXPECT_EQ("", FirstDifference(want.get(), d.get())) << "effect " << t.effect;
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenFXRender, ::testing::ValuesIn(kDepths), DepthName);

class ScreenFXRenderRules : public ::testing::Test
{
protected:
    // Calls effect 0 (nothing drawn, counter advanced) until the counter is n modulo 80.
    void CounterTo(int n)
    {
        Surface dummy = Make32(1, 1);
        // n has to lie in 0 to 79, or the loop never ends. Going from 5 to 3 takes 78 calls.
        while (kelvaron_fx::EffectCounter() % 80 != n)
            fx.RenderFX(dummy.get(), dummy.get(), 0);
    }
    Kelvaron_IScreenFX fx;
};

TEST_F(ScreenFXRenderRules, UnknownEffectsDrawNothingButAdvanceTheCounter)
{
    Surface s = Make32(6, 4);
    Randomize(s.get(), 2);
    Surface d = Make32(6, 4);
    SDL_FillRect(d.get(), nullptr, 0x123456);
    Surface before = Copy(d.get());
    for (int effect : {0, 13, -1}) {
        int n = kelvaron_fx::EffectCounter();
        fx.RenderFX(s.get(), d.get(), effect);
        EXPECT_EQ(n + 1, kelvaron_fx::EffectCounter()) << effect;
    }
    EXPECT_EQ("", FirstDifference(before.get(), d.get()));
    int n = kelvaron_fx::EffectCounter();
    // A null source or destination is turned away before the counter moves, unlike an unknown
    // effect number.
    fx.RenderFX(nullptr, d.get(), 6);
    fx.RenderFX(s.get(), nullptr, 6);
    EXPECT_EQ(n, kelvaron_fx::EffectCounter());
}

TEST_F(ScreenFXRenderRules, MosaicBlockSizeFollowsTheCounter)
{
    const struct
    {
        // n is the counter before the call, z the expected block edge. The rows fit n / 4 + 1
        // below 40 and 21 - n / 4 from there on: 39 gives 10, 40 gives 11, 79 gives 2.
        int n, z;
    } steps[] = {{0, 1}, {3, 1}, {4, 2}, {7, 2}, {36, 10}, {39, 10}, {40, 11}, {43, 11}, {76, 2}, {79, 2}};
    for (const auto& st : steps) {
        Surface s = Make32(25, 23);
        Randomize(s.get(), 8);
        Surface d = Make32(25, 23);
        SDL_FillRect(d.get(), nullptr, 0);
        CounterTo(st.n);
        fx.RenderFX(s.get(), d.get(), 3);
        // A block shows its upper left source pixel: with z = 10, pixel (24, 22) shows (20, 20),
        // in a block cut off by the edge. The destination is compared unmasked, so its top byte
        // must be zero.
        for (int y = 0; y < 23; ++y)
            for (int x = 0; x < 25; ++x)
                ASSERT_EQ(Get(s.get(), x - x % st.z, y - y % st.z) & 0xFFFFFF, Get(d.get(), x, y))
                    << "n " << st.n << " at " << x << "," << y;
    }
}

TEST_F(ScreenFXRenderRules, WaveShiftsEachRowByTheCosine)
{
    CounterTo(13);
    // The full counter is needed, not its value modulo 80: 80 steps of 8 degrees make 640, which
    // is not a whole number of turns.
    const int n = kelvaron_fx::EffectCounter();
    Surface s = Make32(50, 40);
    Randomize(s.get(), 6);
    Surface d = Make32(50, 40);
    SDL_FillRect(d.get(), nullptr, 0x00ABCDEF);
    fx.RenderFX(s.get(), d.get(), 2);
    for (int y = 0; y < 40; ++y) {
        // The cast cuts towards zero. For n = 13 and y = 0 the angle is 104 degrees, the product
        // about -4.8 and the shift -4, so columns 46 to 49 have no source and keep the fill.
        int shift = int(std::cos((8.0 * n + 2.0 * y) * 3.1416 / 180.0) * 20.0);
        for (int x = 0; x < 50; ++x) {
            int from = x - shift;
            Uint32 want = from >= 0 && from < 50 ? Get(s.get(), from, y) & 0xFFFFFF : 0x00ABCDEF;
            ASSERT_EQ(want, Get(d.get(), x, y) & 0xFFFFFF) << x << "," << y << " shift " << shift;
        }
    }
}

TEST_F(ScreenFXRenderRules, SmearAveragesFourPixelsWithARowJitter)
{
    for (bool inPlace : {false, true}) {
        Surface s = Make32(20, 6);
        Randomize(s.get(), 12);
        Surface want = inPlace ? Copy(s.get()) : Make32(20, 6);
        Surface d = inPlace ? Surface() : Make32(20, 6);
        if (!inPlace) {
            SDL_FillRect(d.get(), nullptr, 0);
            SDL_FillRect(want.get(), nullptr, 0);
        }
        // In place, the reference reads the picture it is writing, so averages already stored feed
        // into later ones. With a jitter of 2, column 5 is written at x = 3 and read again from x
        // = 5 on.
        SDL_Surface* read = inPlace ? want.get() : s.get();
        std::srand(77);
        for (int y = 0; y < 6; ++y) {
            int j = std::rand() % 4;
            for (int x = 3; x < 20; ++x) {
                RGB sum{0, 0, 0};
                for (int k = x - 3; k <= x; ++k) {
                    RGB c = RefGet(read, k, y);
                    sum = {sum.r + c.r, sum.g + c.g, sum.b + c.b};
                }
                if (x + j < 20)
                    RefPut(want.get(), x + j, y, {sum.r >> 2, sum.g >> 2, sum.b >> 2});
            }
        }
        // The same seed replays the jitters, which match only if the effect draws one rand() per
        // row, from the top down.
        std::srand(77);
        fx.RenderFX(s.get(), inPlace ? s.get() : d.get(), 5);
        EXPECT_EQ("", FirstDifference(want.get(), inPlace ? s.get() : d.get())) << (inPlace ? "in place" : "");
    }
}

// An RLE-accelerated surface has no pixels until it is locked.
TEST_F(ScreenFXRenderRules, WritesIntoAnRleEncodedDestination)
{
    Surface s = Make32(8, 8);
    SDL_FillRect(s.get(), nullptr, SDL_MapRGB(s->format, 10, 20, 30));
    Surface d = Make32(8, 8);
    SDL_FillRect(d.get(), nullptr, 0);
    SDL_SetColorKey(d.get(), SDL_SRCCOLORKEY | SDL_RLEACCEL, 0);
    Surface sink = Make32(8, 8);
    SDL_BlitSurface(d.get(), nullptr, sink.get(), nullptr);   // encodes d
    ASSERT_EQ(nullptr, d->pixels);
    fx.RenderFX(s.get(), d.get(), 6);
    // Locking gives the encoded surface readable pixels again, which Get needs.
    ASSERT_EQ(0, SDL_LockSurface(d.get()));
    EXPECT_EQ(SDL_MapRGB(d->format, 245, 235, 225), Get(d.get(), 3, 3));
    SDL_UnlockSurface(d.get());
}

} // namespace
