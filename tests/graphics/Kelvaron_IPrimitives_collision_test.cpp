/*
 * Checks PixelCollision on small images built with known solid pixels. Method 0 compares the
 * rectangles alone; higher methods look at pixels and act as the sampling step. Solidity comes
 * from the colour key for keyed images and from alpha and colour for images with an alpha mask.
 * Images are placed by their rectangles, and optional offsets select a part of a larger sheet.
 * Surfaces are owned by smart pointers and freed when a test ends.
 */
#include "support/TestSupport.h"

#include <memory>
#include <string>

namespace
{

struct SurfaceFree
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// A w x h image, all key colour (0x00FF00FF, key switched on) but for the
// listed opaque pixels.
Surface Keyed(int w, int h, std::initializer_list<std::pair<int, int>> opaque)
{
    // No alpha mask, so the key alone decides which pixels are solid.
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    SDL_FillRect(s.get(), nullptr, 0x00FF00FF);
    SDL_SetColorKey(s.get(), SDL_SRCCOLORKEY, 0x00FF00FF);
    for (auto p : opaque) {
        // The casts are needed because braces refuse to narrow int to the 16-bit rectangle fields.
        SDL_Rect r = {static_cast<Sint16>(p.first), static_cast<Sint16>(p.second), 1, 1};
        SDL_FillRect(s.get(), &r, 0x00000000);   // black is opaque under the key test
    }
    return s;
}

struct BoxCase
{
    const char* name;
    SDL_Rect r1, r2;
    int expected;
};

// A rectangle at 0 with width 5 covers columns 0 to 4. One starting at column 4 shares that column
// and collides, while one starting at 5 doesn't.
const BoxCase kBoxCases[] = {
    {"touchAtEdgeColumn", {0, 0, 5, 5}, {4, 2, 5, 5}, 1},
    {"touchAtEdgeRow", {0, 0, 5, 5}, {2, 4, 5, 5}, 1},
    {"onePixelApartRight", {0, 0, 5, 5}, {5, 0, 5, 5}, 0},
    {"onePixelApartBelow", {0, 0, 5, 5}, {0, 5, 5, 5}, 0},
    {"onePixelApartLeft", {10, 10, 5, 5}, {5, 10, 5, 5}, 0},
    {"inside", {0, 0, 9, 9}, {3, 3, 2, 2}, 1},
};

class PrimitivesBoxCollision : public ::testing::TestWithParam<BoxCase>
{
protected:
    Kelvaron_IPrimitives prims;
};

TEST_P(PrimitivesBoxCollision, MethodZeroComparesInclusiveRectangles)
{
    // A copy, so PixelCollision gets pointers to local rectangles and the shared table stays as it
    // is.
    BoxCase c = GetParam();
    // With every pixel in the key colour, a pixel test would find nothing, so a result of 1 must
    // come from the rectangles.
    Surface a = Keyed(9, 9, {}), b = Keyed(9, 9, {});   // no opaque pixel at all
    prims.SetCollisionMethod(0);
    EXPECT_EQ(c.expected, prims.PixelCollision(a.get(), &c.r1, b.get(), &c.r2));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrimitivesBoxCollision, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& i) { return std::string(i.param.name); });

// A new fixture is built for each test, so a method set on prims in one doesn't carry over to the
// next.
class PrimitivesCollision : public ::testing::Test
{
protected:
    Kelvaron_IPrimitives prims;
};

TEST_F(PrimitivesCollision, ColourKeyTestNeedsOpaquePixelsToMeet)
{
    Surface a = Keyed(4, 4, {{3, 3}}), b = Keyed(4, 4, {{0, 0}});
    SDL_Rect r1 = {10, 10, 4, 4};
    // The rectangles still overlap in columns and rows 12 to 13, so the expected 0 comes from the
    // pixels rather than from the boxes.
    SDL_Rect apart = {12, 12, 4, 4};   // a's pixel at (13, 13), b's at (12, 12)
    SDL_Rect meet = {13, 13, 4, 4};
    EXPECT_EQ(0, prims.PixelCollision(a.get(), &r1, b.get(), &apart));
    EXPECT_EQ(1, prims.PixelCollision(a.get(), &r1, b.get(), &meet));
}

TEST_F(PrimitivesCollision, AlphaTestCountsBlackAndTransparentAsEmpty)
{
    Surface a(SDL_CreateRGBSurface(SDL_SWSURFACE, 3, 1, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000));
    // The image has one row, so the pixels can be indexed without the pitch.
    Uint32* p = static_cast<Uint32*>(a->pixels);
    p[0] = 0xFF000000;   // opaque black: empty
    p[1] = 0x00FFFFFF;   // transparent white: empty
    p[2] = 0x01000001;   // nearly transparent blue: solid
    Surface b = Keyed(1, 1, {{0, 0}});
    SDL_Rect r1 = {0, 0, 3, 1};
    // Moves the single solid pixel of b over columns 0, 1 and 2 in turn. A pixel of a is solid
    // when both its alpha and its colour are non-zero; alpha 1 with blue 1 is enough.
    SDL_Rect at[] = {{0, 0, 1, 1}, {1, 0, 1, 1}, {2, 0, 1, 1}};
    EXPECT_EQ(0, prims.PixelCollision(a.get(), &r1, b.get(), &at[0]));
    EXPECT_EQ(0, prims.PixelCollision(a.get(), &r1, b.get(), &at[1]));
    EXPECT_EQ(1, prims.PixelCollision(a.get(), &r1, b.get(), &at[2]));
}

TEST_F(PrimitivesCollision, OffsetsPickTheImageInsideItsSurface)
{
    // Sheet of two 4 x 4 frames side by side; only the second has a pixel.
    Surface sheet = Keyed(8, 4, {{5, 1}}), b = Keyed(4, 4, {{1, 1}});
    SDL_Rect r = {0, 0, 4, 4};
    // Just x and y matter here: width and height are 0 and a collision is still found. With x = 4,
    // sheet pixel (5, 1) becomes (1, 1) and meets the pixel of b.
    SDL_Rect first = {0, 0, 0, 0}, second = {4, 0, 0, 0};
    EXPECT_EQ(0, prims.PixelCollision(sheet.get(), &r, b.get(), &r, 0, &first));
    EXPECT_EQ(1, prims.PixelCollision(sheet.get(), &r, b.get(), &r, 0, &second));
    // The same pair swapped: the last argument is the second image's offset, and a null offset
    // means its image starts at (0, 0).
    EXPECT_EQ(1, prims.PixelCollision(b.get(), &r, sheet.get(), &r, 0, nullptr, &second));
}

TEST_F(PrimitivesCollision, MethodIsTheSamplingStep)
{
    Surface a = Keyed(4, 4, {{1, 1}}), b = Keyed(4, 4, {{1, 1}});
    SDL_Rect r = {0, 0, 4, 4};
    prims.SetCollisionMethod(1);
    EXPECT_EQ(1, prims.PixelCollision(a.get(), &r, b.get(), &r));
    // The solid pixels at (1, 1) lie between the sampled ones, so a larger step can miss a real
    // contact.
    prims.SetCollisionMethod(2);   // looks at (0, 0), (2, 0), (0, 2), (2, 2)
    EXPECT_EQ(0, prims.PixelCollision(a.get(), &r, b.get(), &r));
}

TEST_F(PrimitivesCollision, RectanglesLargerThanTheImageReadNothingOutside)
{
    // Neither image has a solid pixel, so a 1 could arise just from positions beyond the 2 x 2
    // area that the 50 x 50 rectangles claim.
    Surface a = Keyed(2, 2, {}), b = Keyed(2, 2, {});
    SDL_Rect big = {0, 0, 50, 50};
    EXPECT_EQ(0, prims.PixelCollision(a.get(), &big, b.get(), &big));
}

} // namespace
