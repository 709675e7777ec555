/*
 * Checks single-pixel and 16-pixel access against the raw memory of small surfaces. A table covers
 * the depths from 8 to 32 bits, comparing the stored bytes as well as the value read back. Other
 * tests cover the surface and clip limits, colour mapping, row spans and the stored collision
 * method. New surfaces start zeroed, which is why a 0 shows that a pixel wasn't touched.
 */
#include "support/TestSupport.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct SurfaceFree
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

struct DepthCase
{
    const char* name;
    int bits;
    Uint32 r, g, b, a;          // masks
    Uint32 pixel;               // value written
    std::vector<Uint8> bytes;   // how it lies in memory
};

// Bytes are listed lowest first. The two 24-bit cases swap the red and blue masks yet expect the
// same bytes, because a raw pixel value is stored without regard to the masks.
const DepthCase kDepthCases[] = {
    {"eight", 8, 0, 0, 0, 0, 0xA7, {0xA7}},
    {"sixteen", 16, 0xF800, 0x07E0, 0x001F, 0, 0xBEEF, {0xEF, 0xBE}},
    {"twentyFourRGB", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, 0x123456, {0x56, 0x34, 0x12}},
    {"twentyFourBGR", 24, 0x0000FF, 0x00FF00, 0xFF0000, 0, 0x123456, {0x56, 0x34, 0x12}},
    {"thirtyTwo", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 0x89ABCDEF, {0xEF, 0xCD, 0xAB, 0x89}},
};

class PrimitivesPixelDepth : public ::testing::TestWithParam<DepthCase>
{
protected:
    Kelvaron_IPrimitives prims;
};

TEST_P(PrimitivesPixelDepth, WritesAndReadsBackThePixelBytes)
{
    const DepthCase& c = GetParam();
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 4, c.bits, c.r, c.g, c.b, c.a));
    ASSERT_NE(nullptr, s);
    prims.PutPixelColor(s.get(), 3, 2, c.pixel, 1);
    // Rows are found by pitch, as they may be padded. In 24 bits a row of 5 pixels takes 15 bytes
    // and the pitch is 16, so (3, 2) starts at 2 * 16 + 3 * 3 = 41.
    const Uint8* at = static_cast<Uint8*>(s->pixels) + 2 * s->pitch + 3 * s->format->BytesPerPixel;
    EXPECT_EQ(c.bytes, std::vector<Uint8>(at, at + c.bytes.size()));
    // The last byte of pixel (2, 2) and, below, the first of (4, 2). Both belong to the row, and a
    // write that is misplaced or too wide would change one of them.
    EXPECT_EQ(0, at[-1]);                          // neighbours untouched
    EXPECT_EQ(0, at[c.bytes.size()]);
    EXPECT_EQ(c.pixel, prims.GetPixel(s.get(), 3, 2, 1));
    EXPECT_EQ(0u, prims.GetPixel(s.get(), 2, 2, 0));
}

INSTANTIATE_TEST_SUITE_P(Depths, PrimitivesPixelDepth, ::testing::ValuesIn(kDepthCases),
                         [](const ::testing::TestParamInfo<DepthCase>& i) { return std::string(i.param.name); });

class PrimitivesPixels : public ::testing::Test
{
protected:
    Kelvaron_IPrimitives prims;
    Surface s{SDL_CreateRGBSurface(SDL_SWSURFACE, 6, 5, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0)};
    // Reads memory directly, so the write tests don't depend on GetPixel. The pitch is in bytes,
    // hence the division by 4.
    Uint32 At(int x, int y) const { return static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x]; }
};

TEST_F(PrimitivesPixels, DropsPixelsOutsideSurfaceOrClip)
{
    // One past the last column. Rows are 24 bytes with no padding, so an unchecked write here
    // would land on (0, 1), where the loop below would see it.
    prims.PutPixelColor(s.get(), 6, 0, 1);
    prims.PutPixelColor(s.get(), 0, 5, 1);
    prims.PutPixelColor(s.get(), -1, 0, 1);
    // Allows columns 1 to 3 and rows 1 to 2. The next three writes each miss by one, and (3, 2) is
    // the last pixel inside.
    SDL_Rect clip = {1, 1, 3, 2};
    SDL_SetClipRect(s.get(), &clip);
    prims.PutPixelColor(s.get(), 0, 1, 1);
    prims.PutPixelColor(s.get(), 4, 1, 1);
    prims.PutPixelColor(s.get(), 1, 3, 1);
    prims.PutPixelColor(s.get(), 3, 2, 7);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(x == 3 && y == 2 ? 7u : 0u, At(x, y)) << x << "," << y;
}

TEST_F(PrimitivesPixels, RGBAFormMapsTheColour)
{
    prims.PutPixelRGBA(s.get(), 1, 1, 0x12, 0x34, 0x56, 0xFF);
    // The format has no alpha mask, so the alpha of 0xFF leaves no trace in the pixel.
    EXPECT_EQ(0x00123456u, At(1, 1));
}

TEST_F(PrimitivesPixels, SpansMoveSixteenPixelsOfThirtyTwoBitRows)
{
    Surface wide(SDL_CreateRGBSurface(SDL_SWSURFACE, 20, 2, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    Uint32 in[16], out[17];
    // Gives each pixel a different value, 0x01010101 up to 0x10101010, so a shifted or repeated
    // pixel fails the comparison.
    for (int i = 0; i < 16; ++i)
        in[i] = 0x01010101u * (i + 1);
    // A guard behind the 16 pixels, to show that Get16Pixel doesn't write a 17th.
    out[16] = 0xDEADBEEF;
    prims.Put16Pixel(wide.get(), 3, 1, in, 1);
    prims.Get16Pixel(wide.get(), 3, 1, out);
    EXPECT_EQ(0, std::memcmp(in, out, sizeof(in)));
    EXPECT_EQ(0xDEADBEEFu, out[16]);
    // The span fills columns 3 to 18, so columns 2 and 19 are its direct neighbours.
    EXPECT_EQ(0u, prims.GetPixel(wide.get(), 2, 1, 1));
    EXPECT_EQ(0u, prims.GetPixel(wide.get(), 19, 1, 1));

    Surface small(SDL_CreateRGBSurface(SDL_SWSURFACE, 20, 1, 16, 0xF800, 0x07E0, 0x001F, 0));
    prims.Put16Pixel(small.get(), 0, 0, in, 1);   // other depths: nothing happens
    EXPECT_EQ(0u, prims.GetPixel(small.get(), 0, 0, 1));
}

TEST_F(PrimitivesPixels, CollisionMethodStoresNegativeAsZero)
{
    // A new object samples every pixel. The negative value below ends up as 0, the method that
    // compares rectangles alone.
    EXPECT_EQ(1, prims.GetCollisionMethod());
    prims.SetCollisionMethod(4);
    EXPECT_EQ(4, prims.GetCollisionMethod());
    prims.SetCollisionMethod(-3);
    EXPECT_EQ(0, prims.GetCollisionMethod());
}

} // namespace
