/*
 * Tests Mirror and Flip, which reverse the columns or the rows of a surface or of a rectangle
 * clipped to it. Without a destination they return a new surface that the caller has to free, so
 * the tests wrap it in Surface; with one they draw on it and return it. Source pixels are compared
 * by raw value at the reversed position.
 */
#include "fx/FxSurfaces.h"
#include "support/TestSupport.h"

#include <string>

using namespace fx_test;

namespace
{

struct ReorderCase
{
    const char* name;
    int bits;
    bool mirror;   // else Flip
};

const ReorderCase kReorderCases[] = {
    {"mirror8", 8, true},   {"mirror16", 16, true}, {"mirror24", 24, true}, {"mirror32", 32, true},
    {"flip8", 8, false},    {"flip16", 16, false},  {"flip24", 24, false},  {"flip32", 32, false},
};

class ScreenFXReorder : public ::testing::TestWithParam<ReorderCase>
{
protected:
    Kelvaron_IScreenFX fx;
};

TEST_P(ScreenFXReorder, ReversesColumnsOrRowsOfTheClippedRectangle)
{
    const ReorderCase& c = GetParam();
    Surface src = MakeDepth(c.bits, 7, 5);
    Randomize(src.get(), 11);
    // Leaves a border on all four sides of the 7x5 source, so pixels taken from outside the
    // rectangle can be noticed.
    SDL_Rect rect = {2, 1, 4, 3};
    Surface out(c.mirror ? fx.Mirror(src.get(), &rect) : fx.Flip(src.get(), &rect));
    ASSERT_NE(nullptr, out);
    ASSERT_EQ(4, out->w);
    ASSERT_EQ(3, out->h);
    EXPECT_EQ(c.bits, out->format->BitsPerPixel);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            // Mirrored, output column 0 comes from source column 5 and column 3 from 2; flipped,
            // output row 0 comes from source row 3 and row 2 from 1.
            int sx = c.mirror ? 2 + 3 - x : 2 + x, sy = c.mirror ? 1 + y : 1 + 2 - y;
            ASSERT_EQ(Get(src.get(), sx, sy), Get(out.get(), x, y)) << x << "," << y;
        }
    // Raw indices were compared above, and they mean the same colours only if the palettes are
    // equal.
    if (c.bits == 8) {
        EXPECT_EQ(256, out->format->palette->ncolors);
        EXPECT_EQ(0, std::memcmp(src->format->palette->colors, out->format->palette->colors, 256 * sizeof(SDL_Color)));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, ScreenFXReorder, ::testing::ValuesIn(kReorderCases),
                         [](const ::testing::TestParamInfo<ReorderCase>& i) { return std::string(i.param.name); });

class ScreenFXMirror : public ::testing::Test
{
protected:
    Kelvaron_IScreenFX fx;
};

TEST_F(ScreenFXMirror, RefusesWhatCannotBeTransformed)
{
    Surface src = Make32(4, 4);
    SDL_Rect right = {10, 0, 3, 3};
    // Row 4 is the first one below a surface 4 high, so nothing is left after clipping.
    SDL_Rect below = {0, 4, 3, 3};
    SDL_Rect empty = {1, 1, 0, 2};
    EXPECT_EQ(nullptr, fx.Mirror(nullptr));
    // The source may not be its own destination.
    EXPECT_EQ(nullptr, fx.Mirror(src.get(), nullptr, src.get()));
    EXPECT_EQ(nullptr, fx.Flip(src.get(), &right));
    EXPECT_EQ(nullptr, fx.Flip(src.get(), &below));
    EXPECT_EQ(nullptr, fx.Mirror(src.get(), &empty));
}

TEST_F(ScreenFXMirror, ClipsTheRectangleToTheSurface)
{
    Surface src = Make32(4, 3);
    Randomize(src.get(), 3);
    SDL_Rect rect = {-5, 1, 10, 9};   // x becomes 0, width 4; height cut to 2
    Surface out(fx.Mirror(src.get(), &rect));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(4, out->w);
    EXPECT_EQ(2, out->h);
    // The first output pixel comes from the last column of row 1, the last one from column 0 of
    // row 2.
    EXPECT_EQ(Get(src.get(), 3, 1), Get(out.get(), 0, 0));
    EXPECT_EQ(Get(src.get(), 0, 2), Get(out.get(), 3, 1));
}

TEST_F(ScreenFXMirror, NewSurfaceKeepsColourKeyAndSurfaceAlpha)
{
    Surface src = Make32(2, 2);
    SDL_SetColorKey(src.get(), SDL_SRCCOLORKEY, 0x00FF00FF);
    SDL_SetAlpha(src.get(), SDL_SRCALPHA, 100);
    Surface out(fx.Flip(src.get()));
    ASSERT_NE(nullptr, out);
    EXPECT_TRUE(out->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(0x00FF00FFu, out->format->colorkey);
    EXPECT_TRUE(out->flags & SDL_SRCALPHA);
    EXPECT_EQ(100, out->format->alpha);
}

class ScreenFXPlace : public kelvaron_test::LibraryTest
{
};

TEST_F(ScreenFXPlace, DrawsOntoTheDestinationAtItsRectangle)
{
    Surface src = Make32(3, 2);
    Randomize(src.get(), 5);
    Surface dst = Make32(8, 8);
    SDL_FillRect(dst.get(), nullptr, 0x00123456);
    SDL_SetAlpha(src.get(), SDL_SRCALPHA, 10);   // switched off for the copy
    // Only the position counts: the size is zero, yet the whole 3x2 picture is drawn.
    SDL_Rect at = {4, 5, 0, 0};
    // The result is dst itself, so it is compared and not wrapped in a second Surface, which would
    // free it twice.
    EXPECT_EQ(dst.get(), IScreenFX->Mirror(src.get(), nullptr, dst.get(), &at));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(Get(src.get(), 2 - x, y) & 0xFFFFFF, Get(dst.get(), 4 + x, 5 + y) & 0xFFFFFF) << x << "," << y;
    // The pixels just left of and just below the drawn area keep the background.
    EXPECT_EQ(0x00123456u, Get(dst.get(), 3, 5) & 0xFFFFFF);
    EXPECT_EQ(0x00123456u, Get(dst.get(), 4, 7) & 0xFFFFFF);
}

} // namespace
