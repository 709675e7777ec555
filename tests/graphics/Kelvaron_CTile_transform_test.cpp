/*
 * Draws one tile under each supported transformation and checks all of its pixels against a
 * formula for where each must come from. The transformation travels in the top bits of the tile
 * number passed to Draw, and the table pairs those bits with a function from target to source
 * position.
 */
#include "GraphicsTestSupport.h"
#include "support/TestSupport.h"

#include "Kelvaron_CTile.h"

namespace
{

using kelvaron_test::GetPixel;
using kelvaron_test::PatternSurface;

const int kSide = 32;   // square tiles: every quarter turn lands on the same rectangle

struct TransformCase
{
    const char* name;
    unsigned int bits;
    // Source pixel (inside the tile) that ends up at target (tx, ty).
    void (*source)(int tx, int ty, int* sx, int* sy);
};

// The formulas run backwards, from target to source. For rotate90, target (0, 0) reads source (0,
// 31), so the bottom left corner moves to the top left, a clockwise quarter turn. The rotate180
// bits are those of flip and mirror combined.
const TransformCase kTransforms[] = {
    {"plain", 0x00000000, [](int x, int y, int* sx, int* sy) { *sx = x; *sy = y; }},
    {"flip", 0x40000000, [](int x, int y, int* sx, int* sy) { *sx = x; *sy = kSide - 1 - y; }},
    {"mirror", 0x80000000, [](int x, int y, int* sx, int* sy) { *sx = kSide - 1 - x; *sy = y; }},
    {"rotate90", 0xA0000000, [](int x, int y, int* sx, int* sy) { *sx = y; *sy = kSide - 1 - x; }},
    {"rotate180", 0xC0000000, [](int x, int y, int* sx, int* sy) { *sx = kSide - 1 - x; *sy = kSide - 1 - y; }},
    {"rotate270", 0x60000000, [](int x, int y, int* sx, int* sy) { *sx = kSide - 1 - y; *sy = x; }},
};

class TileTransform : public kelvaron_test::LibraryTest, public ::testing::WithParamInterface<TransformCase>
{
};

TEST_P(TileTransform, DrawsTheNumberedTileTransformed)
{
    const TransformCase& c = GetParam();
    SDL_Surface* image = PatternSurface(2 * kSide, 2 * kSide, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface* target = SDL_CreateRGBSurface(SDL_SWSURFACE, 80, 80, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(image, "t"));
    t.SetTileSet(1, kSide, kSide);
    t.SetPosition(8, 4);
    // The bits are combined with the number, so rotate90 passes 0xA0000003.
    ASSERT_EQ(1, t.Draw(target, c.bits | 3));   // tile 3: second row, first column
    for (int y = 0; y < kSide; y++)
        for (int x = 0; x < kSide; x++)
        {
            int sx, sy;
            c.source(x, y, &sx, &sy);
            // Tile 3 starts at (0, 32) in the image, hence kSide is added to the source row only;
            // 8 and 4 undo the tile's position.
            ASSERT_EQ(GetPixel(image, sx, kSide + sy), GetPixel(target, 8 + x, 4 + y)) << x << "," << y;
        }
    SDL_FreeSurface(image);
    SDL_FreeSurface(target);
}

INSTANTIATE_TEST_SUITE_P(Cases, TileTransform, ::testing::ValuesIn(kTransforms),
                         [](const ::testing::TestParamInfo<TransformCase>& i) { return std::string(i.param.name); });

} // namespace
