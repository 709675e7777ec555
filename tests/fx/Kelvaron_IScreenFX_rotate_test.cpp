/*
 * Checks Rotate and RotateResize against the rotation formula evaluated anew for each result
 * pixel. PlanFor() turns angle, zoom and source size into a result size and fixed-point steps, and
 * ExpectedPixel() uses that plan to find the source position or the background. Unzoomed quarter
 * turns have their own table, because they must move pixels exactly. The remaining tests cover the
 * direction of the turn, the background colour, depth conversion, refused calls and placing on a
 * destination.
 */
#include "fx/FxSurfaces.h"
#include "support/TestSupport.h"

#include <algorithm>
#include <cmath>
#include <string>

using namespace fx_test;

namespace
{

// The rotation contract written out directly (no incremental stepping):
// result size, 16.16 steps and the source position of every result pixel.
struct Plan
{
    int w, h;
    std::int64_t isin, icos;
};

// Works out the box that holds the turned rectangle and the way back from result to source. A 10 x
// 10 square at 45 degrees spans 14.14 and is rounded up to 15.
Plan PlanFor(double angle, double zoom, int ws, int hs)
{
    // The lower bound keeps the division by z * z finite for a zoom of 0; the sizes are then
    // raised to at least 1.
    double z = std::max(zoom, 0.001);
    double t = -angle * 0.017453292522222223;
    double s = std::sin(t) * z, c = std::cos(t) * z;
    Plan p;
    p.w = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(c * ws - s * hs), std::fabs(c * ws + s * hs)))));
    p.h = std::max(1, static_cast<int>(std::ceil(std::max(std::fabs(s * ws - c * hs), std::fabs(s * ws + c * hs)))));
    // s already contains z, so this equals 65536 * sin / z. At zoom 2 and 90 degrees it is -32768:
    // one result pixel moves half a source pixel.
    p.isin = static_cast<std::int64_t>(65536.0 / (z * z) * s);
    p.icos = static_cast<std::int64_t>(65536.0 / (z * z) * c);
    return p;
}

Uint32 ExpectedPixel(const SDL_Surface* src, const SDL_Rect& r, const Plan& p, bool smooth, Uint32 background, int x,
                     int y)
{
    // Positions are taken about the centre of the result, and half the size difference, in 16.16,
    // moves them onto the centre of the source. For 10 x 10 at 45 degrees, pixel (7, 7) gives 7 *
    // 65536 - 5 * 32768 = 294912, position 4.5, so source pixel 4. For pixel (0, 0) sx is
    // negative, hence background.
    std::int64_t cx = p.w / 2, cy = p.h / 2;
    std::int64_t sx = 65536 * cx + (x - cx) * p.icos - (y - cy) * p.isin + (r.w - p.w) * 32768LL;
    std::int64_t sy = 65536 * cy + (x - cx) * p.isin + (y - cy) * p.icos + (r.h - p.h) * 32768LL;
    std::int64_t px = sx >> 16, py = sy >> 16;
    if (!smooth)
        return (sx >= 0 && sy >= 0 && px < r.w && py < r.h) ? Get(src, r.x + px, r.y + py) : background;
    // Smoothing accepts positions up to one pixel left of or above the source. There px is -1 and
    // both neighbours are clamped to column 0, so the edge pixel is repeated rather than mixed
    // with the background.
    if (sx < -65536 || sy < -65536 || px >= r.w || py >= r.h)
        return background;
    auto cl = [](std::int64_t v, int n) { return static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(v, 0), n - 1)); };
    int x0 = r.x + cl(px, r.w), x1 = r.x + cl(px + 1, r.w), y0 = r.y + cl(py, r.h), y1 = r.y + cl(py + 1, r.h);
    return ReferenceBilinear(Get(src, x0, y0), Get(src, x1, y0), Get(src, x0, y1), Get(src, x1, y1),
                             static_cast<int>(sx & 0xFFFF), static_cast<int>(sy & 0xFFFF));
}

struct RotateCase
{
    const char* name;
    int bits, srcW, srcH;
    SDL_Rect rect;   // w == 0: whole surface
    double angle, zoom;
    int smooth;
};

// Includes quarter turns with a zoom, which follow the same position rule as other angles, and a
// smoothing request on 8 bits, which is expected to have no effect.
const RotateCase kRotateCases[] = {
    {"thirty", 32, 12, 9, {0, 0, 0, 0}, 30.0, 1.0, 0},
    {"thirtySmooth", 32, 12, 9, {0, 0, 0, 0}, 30.0, 1.0, 1},
    {"negativeZoomed", 32, 10, 7, {0, 0, 0, 0}, -117.5, 1.7, 0},
    {"shrunkSmoothRect", 32, 20, 16, {3, 4, 13, 9}, 200.0, 0.6, 1},
    {"quarterZoomed", 32, 9, 5, {0, 0, 0, 0}, 90.0, 2.0, 1},
    {"eightBit", 8, 11, 8, {0, 0, 0, 0}, 45.0, 1.0, 1},
    {"eightBitQuarterZoom", 8, 6, 4, {1, 1, 4, 3}, -90.0, 1.5, 0},
    {"tinyZoom", 32, 5, 5, {0, 0, 0, 0}, 10.0, 0.0, 0},
};

class ScreenFXRotate : public ::testing::TestWithParam<RotateCase>
{
protected:
    Kelvaron_IScreenFX fx;
};

TEST_P(ScreenFXRotate, EveryPixelFollowsTheSourcePositionRule)
{
    const RotateCase& c = GetParam();
    Surface src = MakeDepth(c.bits, c.srcW, c.srcH);
    Randomize(src.get(), 21);
    SDL_Rect rect = c.rect.w ? c.rect : SDL_Rect{0, 0, static_cast<Uint16>(c.srcW), static_cast<Uint16>(c.srcH)};
    Surface out(fx.RotateResize(src.get(), c.rect.w ? &rect : nullptr, c.smooth, c.angle, c.zoom));
    ASSERT_NE(nullptr, out);
    Plan p = PlanFor(c.angle, c.zoom, rect.w, rect.h);
    ASSERT_EQ(p.w, out->w);
    ASSERT_EQ(p.h, out->h);
    // The sources have no colour key, so the result must bring its own, both as the fill of
    // uncovered pixels and as its key: index 255 for 8 bits, magenta for 32.
    const Uint32 background = c.bits == 8 ? 255 : 0xFF00FF;
    EXPECT_TRUE(out->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(background, out->format->colorkey);
    const bool smooth = c.smooth && c.bits == 32;
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            ASSERT_EQ(ExpectedPixel(src.get(), rect, p, smooth, background, x, y), Get(out.get(), x, y)) << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenFXRotate, ::testing::ValuesIn(kRotateCases),
                         [](const ::testing::TestParamInfo<RotateCase>& i) { return std::string(i.param.name); });

struct QuarterCase
{
    const char* name;
    double angle;
    int quarters;   // clockwise
    int smooth;     // quarter turns copy even when smoothing is asked
};

const QuarterCase kQuarterCases[] = {
    {"zero", 0.0005, 0, 0},       {"right", 90.0, 1, 1},           {"half", 180.0, 2, 1},
    {"left", 270.0, 3, 0},        {"minusRight", -90.0, 3, 1},     {"turnAndAQuarter", 450.0, 1, 1},
    {"minusHalf", -180.0, 2, 0},
};

class ScreenFXQuarterTurn : public ::testing::TestWithParam<QuarterCase>
{
protected:
    Kelvaron_IScreenFX fx;
};

TEST_P(ScreenFXQuarterTurn, CopiesPixelsToTheirTurnedPlace)
{
    const QuarterCase& c = GetParam();
    Surface src = Make32(3, 2);
    Randomize(src.get(), 4);
    Surface out(fx.Rotate(src.get(), nullptr, c.smooth, c.angle));
    ASSERT_NE(nullptr, out);
    // An odd number of quarters swaps width and height.
    const bool odd = c.quarters % 2;
    ASSERT_EQ(odd ? 2 : 3, out->w);
    ASSERT_EQ(odd ? 3 : 2, out->h);
    const int W = out->w, H = out->h;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) {
            // Maps a source pixel to its target. After one quarter W is 2, so (0, 0) goes to (1,
            // 0) and (2, 1) to (0, 2). The mapping is one to one, so the six source pixels account
            // for the whole result.
            int tx = c.quarters == 0 ? x : c.quarters == 1 ? W - 1 - y : c.quarters == 2 ? W - 1 - x : y;
            int ty = c.quarters == 0 ? y : c.quarters == 1 ? x : c.quarters == 2 ? H - 1 - y : H - 1 - x;
            EXPECT_EQ(Get(src.get(), x, y), Get(out.get(), tx, ty)) << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(Angles, ScreenFXQuarterTurn, ::testing::ValuesIn(kQuarterCases),
                         [](const ::testing::TestParamInfo<QuarterCase>& i) { return std::string(i.param.name); });

class ScreenFXRotateRules : public ::testing::Test
{
protected:
    Kelvaron_IScreenFX fx;
};

TEST_F(ScreenFXRotateRules, RightTurnPutsTopLeftAtTopRight)
{
    Surface src = Make32(3, 2);
    Set(src.get(), 0, 0, 0x00ABCDEF);
    Surface out(fx.Rotate(src.get(), nullptr, 0, 90.0));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(2, out->w);
    EXPECT_EQ(3, out->h);
    // A fixed position settles the direction of the turn without relying on the mapping formulas
    // above.
    EXPECT_EQ(0x00ABCDEFu, Get(out.get(), 1, 0));
}

TEST_F(ScreenFXRotateRules, FortyFiveDegreesOfTenByTenIsFifteenWide)
{
    Surface src = Make32(10, 10);
    Surface out(fx.RotateResize(src.get(), nullptr, 0, 45.0, 1.0));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(15, out->w);
    EXPECT_EQ(15, out->h);
    EXPECT_EQ(0x00FF00FFu, Get(out.get(), 0, 0));   // uncovered corner
}

TEST_F(ScreenFXRotateRules, BackgroundIsTheSourceKeyOrTransparentAlpha)
{
    Surface keyed = Make32(6, 6);
    SDL_FillRect(keyed.get(), nullptr, 0x00102030);
    // The key differs from the fill, so finding it in the corner shows that uncovered pixels take
    // the source's own key instead of magenta. The surface alpha has to carry over as well.
    SDL_SetColorKey(keyed.get(), SDL_SRCCOLORKEY, 0x00010203);
    SDL_SetAlpha(keyed.get(), SDL_SRCALPHA, 77);
    Surface a(fx.Rotate(keyed.get(), nullptr, 0, 30.0));
    ASSERT_NE(nullptr, a);
    EXPECT_EQ(0x00010203u, a->format->colorkey);
    EXPECT_EQ(0x00010203u, Get(a.get(), 0, 0));
    EXPECT_EQ(77, a->format->alpha);

    Surface alpha = Make32(6, 6, true);
    SDL_FillRect(alpha.get(), nullptr, 0xFF102030);
    Surface b(fx.Rotate(alpha.get(), nullptr, 0, 30.0));
    ASSERT_NE(nullptr, b);
    // With an alpha channel no key is needed: uncovered pixels are 0, fully transparent, and
    // covered ones keep their alpha.
    EXPECT_FALSE(b->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(0u, Get(b.get(), 0, 0));
    EXPECT_EQ(0xFF102030u, Get(b.get(), b->w / 2, b->h / 2));
}

TEST_F(ScreenFXRotateRules, OtherDepthsRotateAThirtyTwoBitCopyWithTheKeyConverted)
{
    Surface src = MakeDepth(24, 4, 4);
    SDL_FillRect(src.get(), nullptr, 0x112233);
    SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, 0x0000FF);
    Surface out(fx.Rotate(src.get(), nullptr, 0, 180.0));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(32, out->format->BitsPerPixel);
    // The 32-bit copy has red in the third byte and no alpha mask, unlike the RGBA copy that
    // Resize makes.
    EXPECT_EQ(0x00FF0000u, out->format->Rmask);
    EXPECT_EQ(0u, out->format->Amask);
    EXPECT_EQ(0x000000FFu, out->format->colorkey);
    EXPECT_EQ(0x00112233u, Get(out.get(), 1, 2));
}

TEST_F(ScreenFXRotateRules, RefusesWhatCannotBeRotated)
{
    Surface src = Make32(4, 4);
    // Column 4 is just past a surface four pixels wide, so the clipped rectangle is empty.
    SDL_Rect right = {4, 0, 2, 2};
    EXPECT_EQ(nullptr, fx.Rotate(nullptr, nullptr, 0, 30.0));
    EXPECT_EQ(nullptr, fx.Rotate(src.get(), nullptr, 0, 30.0, src.get()));
    EXPECT_EQ(nullptr, fx.Rotate(src.get(), &right, 0, 30.0));
    // This zoom asks for a result millions of pixels wide.
    EXPECT_EQ(nullptr, fx.RotateResize(src.get(), nullptr, 0, 30.0, 1e6));
    // Turning a NaN into an integer is undefined in C++, so such an angle must be refused before a
    // size is computed.
    EXPECT_EQ(nullptr, fx.RotateResize(src.get(), nullptr, 0, std::nan(""), 1.0));
}

class ScreenFXRotatePlace : public kelvaron_test::LibraryTest
{
};

TEST_F(ScreenFXRotatePlace, CentresOnTheSourceAndKeepsCornersTransparent)
{
    Surface src = Make32(10, 10);
    SDL_FillRect(src.get(), nullptr, 0x00445566);
    Surface dst = Make32(40, 40);
    // The fill differs from both the source colour and the magenta background, so a corner drawn
    // by mistake would show.
    SDL_FillRect(dst.get(), nullptr, 0x00000001);
    SDL_Rect at = {20, 20, 0, 0};
    EXPECT_EQ(dst.get(), IScreenFX->RotateResize(src.get(), nullptr, 0, 45.0, 1.0, dst.get(), &at));
    // The 15 x 15 result lands at 20 + (10 - 15) / 2 = 18: its corners keep the
    // destination, its centre shows the source.
    EXPECT_EQ(0x00000001u, Get(dst.get(), 18, 18) & 0xFFFFFF);
    // This is result pixel (7, 7), the centre, which reads source pixel (4, 4).
    EXPECT_EQ(0x00445566u, Get(dst.get(), 25, 25) & 0xFFFFFF);
    // One column left of the result, level with its middle row.
    EXPECT_EQ(0x00000001u, Get(dst.get(), 17, 25) & 0xFFFFFF);
}

} // namespace
