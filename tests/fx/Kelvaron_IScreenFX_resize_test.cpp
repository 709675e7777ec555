/*
 * Checks Resize in its two forms, one taking a target size in pixels and one taking scale factors.
 * Expected() recomputes an output pixel from the source, and the table-driven test compares whole
 * results with it for 8-bit and 32-bit surfaces, part rectangles, mirroring and smoothing. The
 * other tests pin down single values worked out by hand, the conversion of other depths, the
 * refused calls and the placing of a result on a destination.
 */
#include "fx/FxSurfaces.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

using namespace fx_test;

namespace
{

// Expected pixel of a resize written straight from the step rule: output
// column i reads source column floor(i * step / 65536) (smoothing: that column
// and the next, weighted by the low 16 bits).
Uint32 Expected(const SDL_Surface* src, const SDL_Rect& r, int W, int H, bool smooth, bool mirror, bool flip, int i,
                int j)
{
    // Smoothing applies to four-byte pixels only and ignores mirror and flip; other depths fall
    // through to the nearest-pixel rule.
    if (smooth && src->format->BytesPerPixel == 4) {
        // The step is cut to an integer before it is multiplied, so the rounding loss grows with i
        // just as it does when stepping. From 5 to 13 columns the step is 4 * 65536 / 13 = 20164;
        // column 12 is at 241968, which is source column 3 with weight 45360. The 64-bit type is
        // needed because a rectangle wider than 32768 would overflow 32 bits.
        std::int64_t px = i * ((static_cast<std::int64_t>(r.w) - 1) * 65536 / W);
        std::int64_t py = j * ((static_cast<std::int64_t>(r.h) - 1) * 65536 / H);
        int x0 = r.x + static_cast<int>(px >> 16), y0 = r.y + static_cast<int>(py >> 16);
        // Matters for a source one pixel wide or high: the step is 0 there and the neighbour would
        // lie outside the rectangle.
        int x1 = std::min(x0 + 1, r.x + r.w - 1), y1 = std::min(y0 + 1, r.y + r.h - 1);
        return ReferenceBilinear(Get(src, x0, y0), Get(src, x1, y0), Get(src, x0, y1), Get(src, x1, y1),
                                 static_cast<int>(px & 0xFFFF), static_cast<int>(py & 0xFFFF));
    }
    // Here the step uses the full width, not width - 1. From 6 to 7 columns it is 56173, so output
    // column 6 is at 5; mirrored, it reads column 6 - 1 - 5 = 0.
    int cx = static_cast<int>(i * (static_cast<std::int64_t>(r.w) * 65536 / W) >> 16);
    int cy = static_cast<int>(j * (static_cast<std::int64_t>(r.h) * 65536 / H) >> 16);
    return Get(src, r.x + (mirror ? r.w - 1 - cx : cx), r.y + (flip ? r.h - 1 - cy : cy));
}

// A negative width mirrors and a negative height flips; the absolute values give the result size,
// with 0 raised to 1.
struct ResizeCase
{
    const char* name;
    int bits, srcW, srcH;
    SDL_Rect rect;   // w == 0: whole surface
    int width, height, smooth;
};

const ResizeCase kResizeCases[] = {
    {"up32", 32, 5, 4, {0, 0, 0, 0}, 13, 9, 0},
    {"down32", 32, 13, 9, {0, 0, 0, 0}, 5, 4, 0},
    {"mirror32", 32, 6, 3, {0, 0, 0, 0}, -7, 3, 0},
    {"flipRect8", 8, 9, 9, {2, 3, 5, 4}, 6, -5, 0},
    {"mirrorFlip8", 8, 4, 4, {0, 0, 0, 0}, -9, -2, 0},
    {"smoothUp", 32, 5, 4, {0, 0, 0, 0}, 13, 9, 1},
    {"smoothDownRect", 32, 17, 16, {3, 2, 11, 9}, 7, 5, 1},
    {"smoothIgnoresMirror", 32, 6, 5, {0, 0, 0, 0}, -20, -8, 1},
    {"smoothOneColumn", 32, 1, 4, {0, 0, 0, 0}, 5, 8, 1},
    {"smoothOneRow", 32, 4, 1, {0, 0, 0, 0}, 9, 3, 1},
    {"smooth8IsNearest", 8, 5, 5, {0, 0, 0, 0}, 12, 3, 1},
    {"zeroBecomesOne", 32, 5, 5, {0, 0, 0, 0}, 0, 0, 0},
};

class ScreenFXResize : public ::testing::TestWithParam<ResizeCase>
{
protected:
    Kelvaron_IScreenFX fx;
};

TEST_P(ScreenFXResize, EveryPixelFollowsTheStepRule)
{
    const ResizeCase& c = GetParam();
    Surface src = MakeDepth(c.bits, c.srcW, c.srcH);
    Randomize(src.get(), 7);
    SDL_Rect rect = c.rect.w ? c.rect : SDL_Rect{0, 0, static_cast<Uint16>(c.srcW), static_cast<Uint16>(c.srcH)};
    Surface out(fx.Resize(src.get(), c.rect.w ? &rect : nullptr, c.smooth, c.width, c.height));
    ASSERT_NE(nullptr, out);
    const int W = std::max(1, std::abs(c.width)), H = std::max(1, std::abs(c.height));
    ASSERT_EQ(W, out->w);
    ASSERT_EQ(H, out->h);
    EXPECT_EQ(c.bits, out->format->BitsPerPixel);
    // A smoothing request on an 8-bit surface is expected to give nearest pixels, since palette
    // indices cannot be blended.
    const bool smooth = c.smooth && c.bits == 32;
    for (int j = 0; j < H; ++j)
        for (int i = 0; i < W; ++i)
            ASSERT_EQ(Expected(src.get(), rect, W, H, smooth, c.width < 0, c.height < 0, i, j), Get(out.get(), i, j))
                << i << "," << j;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenFXResize, ::testing::ValuesIn(kResizeCases),
                         [](const ::testing::TestParamInfo<ResizeCase>& i) { return std::string(i.param.name); });

class ScreenFXResizeForms : public ::testing::Test
{
protected:
    Kelvaron_IScreenFX fx;
};

TEST_F(ScreenFXResizeForms, HandComputedSmoothPixel)
{
    // 2 x 1 source scaled to 4 x 1: step trunc(1 * 65536 / 4) = 16384, so
    // column 1 mixes the two pixels with ex = 16384 and column 3 with 49152.
    Surface src = Make32(2, 1);
    Set(src.get(), 0, 0, 0x00000000);
    Set(src.get(), 1, 0, 0x00FF8040);
    Surface out(fx.Resize(src.get(), nullptr, 1, 4, 1));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(0x00000000u, Get(out.get(), 0, 0));
    EXPECT_EQ(0x003F2010u, Get(out.get(), 1, 0));   // 255/4 = 63.75 -> 63, 128/4 = 32 -> 0x20, 64/4 = 16
    // Column 2 is at 32768, exactly halfway: 127.5 is cut to 0x7F. Column 3 takes three quarters:
    // 191.25 is cut to 0xBF.
    EXPECT_EQ(0x007F4020u, Get(out.get(), 2, 0));
    EXPECT_EQ(0x00BF6030u, Get(out.get(), 3, 0));
}

TEST_F(ScreenFXResizeForms, FactorsScaleTheClippedSize)
{
    Surface src = Make32(10, 6);
    Randomize(src.get(), 9);
    SDL_Rect rect = {4, 0, 20, 6};   // clipped to 6 x 6
    // Floating-point arguments select the factor form, integers the pixel form. 6 * 1.5 = 9 and 6
    // * 0.5 = 3, so the factors apply to the clipped rectangle, not to the requested 20 columns.
    Surface a(fx.Resize(src.get(), &rect, 0, 1.5, 0.5));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(9, a->w);
    EXPECT_EQ(3, a->h);
    Surface tiny(fx.Resize(src.get(), nullptr, 0, 0.01, 0.01));
    ASSERT_NE(nullptr, tiny);
    EXPECT_EQ(1, tiny->w);
    EXPECT_EQ(1, tiny->h);
    Surface mirrored(fx.Resize(src.get(), nullptr, 0, -1.0, 1.0));
    ASSERT_NE(nullptr, mirrored);
    EXPECT_EQ(Get(src.get(), 9, 2), Get(mirrored.get(), 0, 2));
    // Starts past the last column, 9, so clipping leaves nothing to scale.
    SDL_Rect outside = {11, 0, 5, 5};
    EXPECT_EQ(nullptr, fx.Resize(src.get(), &outside, 0, 2.0, 2.0));
}

TEST_F(ScreenFXResizeForms, OtherDepthsWorkOnARGBACopy)
{
    Surface src = MakeDepth(16, 3, 3);
    SDL_FillRect(src.get(), nullptr, SDL_MapRGB(src->format, 255, 0, 255));
    SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, SDL_MapRGB(src->format, 255, 0, 255));
    Surface out(fx.Resize(src.get(), nullptr, 1, 6, 6));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(32, out->format->BitsPerPixel);
    EXPECT_EQ(0x000000FFu, out->format->Rmask);
    EXPECT_EQ(0xFF000000u, out->format->Amask);
    Uint8 r, g, b;
    // The key is decoded from the 16-bit format first, so the test compares with the colour that
    // depth really holds. Key-coloured pixels still get alpha 255; the colour key alone makes them
    // transparent.
    SDL_GetRGB(src->format->colorkey, src->format, &r, &g, &b);
    EXPECT_EQ(SDL_MapRGBA(out->format, r, g, b, 255), Get(out.get(), 2, 2));
    EXPECT_TRUE(out->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(SDL_MapRGB(out->format, r, g, b), out->format->colorkey);   // the same colour in the new format
}

TEST_F(ScreenFXResizeForms, RefusesNullAndSelfDestination)
{
    Surface src = Make32(4, 4);
    EXPECT_EQ(nullptr, fx.Resize(nullptr, nullptr, 0, 2, 2));
    EXPECT_EQ(nullptr, fx.Resize(src.get(), nullptr, 0, 2, 2, src.get()));
    EXPECT_EQ(nullptr, fx.Resize(src.get(), nullptr, 0, 100000, 2));   // wider than a surface can be
}

// Goes through the library's IScreenFX pointer, because these calls also draw onto a destination.
class ScreenFXResizePlace : public kelvaron_test::LibraryTest
{
};

TEST_F(ScreenFXResizePlace, CentresTheResultOnTheClippedSource)
{
    Surface src = Make32(100, 100);
    Randomize(src.get(), 13);
    Surface dst = Make32(64, 64);
    SDL_Rect at = {10, 10, 0, 0};
    // With a destination the call returns that same surface, so the result must not be wrapped in
    // a second Surface. The offset is 10 + (100 - 200) / 2 = -40.
    EXPECT_EQ(dst.get(), IScreenFX->Resize(src.get(), nullptr, 0, 200, 200, dst.get(), &at));
    // The 200 x 200 result lands at (-40, -40): destination (0, 0) shows result
    // pixel (40, 40), which is source pixel (20, 20).
    EXPECT_EQ(Get(src.get(), 20, 20) & 0xFFFFFF, Get(dst.get(), 0, 0) & 0xFFFFFF);
    // Result pixel 103 at a step of 32768 is source position 51.5, cut to 51.
    EXPECT_EQ(Get(src.get(), 51, 51) & 0xFFFFFF, Get(dst.get(), 63, 63) & 0xFFFFFF);
}

} // namespace
