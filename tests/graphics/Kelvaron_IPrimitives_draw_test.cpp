/*
 * Draws lines, outlines, boxes and spans on small surfaces and compares the exact set of pixels
 * changed. Canvases start at 0 and drawing uses non-zero colours, so any non-zero pixel counts as
 * drawn. Line ends are first moved to the clip edges, which can change the slope, and the line is
 * then stepped with an integer error term. A plain version of that rule serves as the reference
 * for thousands of random lines. The other tests fix which shapes include their far edge.
 */
#include "support/TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{

struct SurfaceFree
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;
using Points = std::set<std::pair<int, int>>;

// 8-bit canvas: drawn pixels are those not 0.
Points Drawn(const SDL_Surface* s)
{
    Points p;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (static_cast<const Uint8*>(s->pixels)[y * s->pitch + x] != 0)
                p.insert({x, y});
    return p;
}

Points Span(int x1, int x2, int y1, int y2)   // inclusive block
{
    Points p;
    for (int y = y1; y <= y2; ++y)
        for (int x = x1; x <= x2; ++x)
            p.insert({x, y});
    return p;
}

struct LineCase
{
    const char* name;
    // End points may lie off the canvas, on either side; the expected set holds what remains
    // visible.
    Sint16 x1, y1, x2, y2;
    Points expected;   // on a 32 x 16 canvas
};

// (-4 + k) / 8 pixels down at column k: dx 32, dy 4, numerator starting at 16.
Points Shallow()
{
    Points p;
    // The numerator starts at 16 and gains 4 a column, so it reaches 32 after 4 columns: row 1
    // starts at k = 4, where (4 + 4) / 8 = 1, and a new row follows every 8 columns. The end point
    // at column 32 is off the canvas, so k stops at 31.
    for (int k = 0; k < 32; ++k)
        p.insert({k, (4 + k) / 8});
    return p;
}

// Ends are moved to the canvas size, one past the last pixel. (40, 4) becomes (32, 4), and y = 20
// becomes 16, a row that is then not drawn. For the steep case dy is 7 and the numerator starts at
// 3 and gains 2, so x steps after the 2nd and the 6th pixel.
const LineCase kLineCases[] = {
    {"leftEndMovedIn", -10, 5, 20, 5, Span(0, 20, 5, 5)},
    {"onePixel", 5, 5, 5, 5, {{5, 5}}},
    {"steep", 1, 1, 3, 8, {{1, 1}, {1, 2}, {2, 3}, {2, 4}, {2, 5}, {2, 6}, {3, 7}, {3, 8}}},
    {"backwards", 7, 2, 0, 0, {{7, 2}, {6, 2}, {5, 1}, {4, 1}, {3, 1}, {2, 1}, {1, 0}, {0, 0}}},
    {"bottomEndAtHeightDropped", 5, -4, 5, 20, Span(5, 5, 0, 15)},
    {"endMovedChangesSlope", 0, 0, 40, 4, Shallow()},
};

class PrimitivesLine : public ::testing::TestWithParam<LineCase>
{
protected:
    Kelvaron_IPrimitives prims;
};

TEST_P(PrimitivesLine, DrawsExactlyTheSteppedPixels)
{
    const LineCase& c = GetParam();
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 16, 8, 0, 0, 0, 0));
    prims.LineColor(s.get(), c.x1, c.y1, c.x2, c.y2, 9);
    EXPECT_EQ(c.expected, Drawn(s.get()));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrimitivesLine, ::testing::ValuesIn(kLineCases),
                         [](const ::testing::TestParamInfo<LineCase>& i) { return std::string(i.param.name); });

class PrimitivesDraw : public ::testing::Test
{
protected:
    Kelvaron_IPrimitives prims;
    Surface s{SDL_CreateRGBSurface(SDL_SWSURFACE, 32, 16, 8, 0, 0, 0, 0)};
};

TEST_F(PrimitivesDraw, LineEndsMoveIntoTheClipRectangle)
{
    SDL_Rect clip = {4, 4, 10, 6};
    SDL_SetClipRect(s.get(), &clip);
    prims.LineColor(s.get(), 0, 0, 31, 15, 1);   // becomes (4, 4) - (14, 10); its last pixel is dropped
    Points p = Drawn(s.get());
    // One pixel for each column from 4 to 13, since the line is wider than it is high.
    EXPECT_EQ(10u, p.size());
    EXPECT_EQ(1u, p.count({4, 4}));
    EXPECT_EQ(1u, p.count({13, 9}));
    for (const auto& xy : p) {
        EXPECT_GE(xy.first, 4);
        EXPECT_LT(xy.first, 14);
        EXPECT_LT(xy.second, 10);
    }
}

// The stepping rule pixel by pixel, for comparing the drawing's fast paths.
Points ReferenceLine(int w, int h, int x1, int y1, int x2, int y2)
{
    // The upper limit is size, not size - 1. This keeps the slope the drawing code uses, at the
    // price of an end point that may fall outside.
    auto clamp = [](int v, int size) { return std::min(std::max(v, 0), size); };
    x1 = clamp(x1, w), x2 = clamp(x2, w), y1 = clamp(y1, h), y2 = clamp(y2, h);
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1), sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
    // A tie counts as x-major, so a diagonal steps along x.
    bool xMajor = dx >= dy;
    // Starting at half the denominator centres the steps along the line. A single point has den 0;
    // the loop then runs once and inserts that pixel.
    int den = xMajor ? dx : dy, add = xMajor ? dy : dx, num = den / 2;
    Points p;
    for (int i = 0, x = x1, y = y1; i <= den; ++i) {
        // Upper bounds are enough: both ends are clamped to 0 or more, and the visited points lie
        // between them.
        if (x < w && y < h)
            p.insert({x, y});
        num += add;
        // One subtraction is enough for a real line, because num starts below den and add is never
        // larger than den.
        if (num >= den) {
            num -= den;
            (xMajor ? y : x) += xMajor ? sy : sx;
        }
        (xMajor ? x : y) += xMajor ? sx : sy;
    }
    return p;
}

TEST_F(PrimitivesDraw, RandomLinesOnThirtyTwoBitsFollowTheSteppingRule)
{
    Surface t(SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 48, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0));
    // A fixed seed repeats the same lines on every run, so a failure can be reproduced.
    std::mt19937 gen(8);
    for (int i = 0; i < 3000; ++i) {
        // Gives x from -10 to 73 and y from -10 to 57 on a 64 x 48 surface, so ends fall beyond
        // each of the four edges.
        int x1 = static_cast<int>(gen() % 84) - 10, y1 = static_cast<int>(gen() % 68) - 10;
        int x2 = static_cast<int>(gen() % 84) - 10, y2 = static_cast<int>(gen() % 68) - 10;
        SDL_FillRect(t.get(), nullptr, 0);
        prims.LineColor(t.get(), x1, y1, x2, y2, 0x00ABCDEF);
        Points drawn;
        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 64; ++x)
                if (prims.GetPixel(t.get(), x, y, 0) != 0)
                    drawn.insert({x, y});
        ASSERT_EQ(ReferenceLine(64, 48, x1, y1, x2, y2), drawn) << x1 << "," << y1 << " - " << x2 << "," << y2;
    }
}

TEST_F(PrimitivesDraw, LinesOnEveryDepthWriteTheColour)
{
    const int depths[] = {16, 24, 32};
    for (int bits : depths) {
        // Zero masks let SDL choose its defaults for the depth. The expected value is mapped
        // through the same format, so the test doesn't depend on that choice.
        Surface t(SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, bits, 0, 0, 0, 0));
        prims.LineRGBA(t.get(), 0, 0, 7, 7, 0xFF, 0x80, 0x10, 0xFF);
        Uint32 want = SDL_MapRGBA(t->format, 0xFF, 0x80, 0x10, 0xFF);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(want, prims.GetPixel(t.get(), i, i, 1)) << bits << " bits, pixel " << i;
        // Beside the diagonal: a write wider than one pixel at (0, 0) would show up here in 16 and
        // 24 bits.
        EXPECT_EQ(0u, prims.GetPixel(t.get(), 1, 0, 1));
    }
}

TEST_F(PrimitivesDraw, RectangleOutlineIncludesTheFarCorner)
{
    prims.RectangleColor(s.get(), 0, 0, 9, 9, 3);
    Points expected = Span(0, 9, 0, 0);
    // The four sides share their corners, which the set keeps once: 4 * 10 - 4 = 36 pixels.
    for (const auto& part : {Span(0, 9, 9, 9), Span(0, 0, 0, 9), Span(9, 9, 0, 9)})
        expected.insert(part.begin(), part.end());
    EXPECT_EQ(expected, Drawn(s.get()));
    EXPECT_EQ(36u, expected.size());
}

TEST_F(PrimitivesDraw, BoxStopsBeforeTheFarCorner)
{
    prims.BoxColor(s.get(), 0, 0, 9, 9, 3);
    // The same corners give columns and rows 0 to 8, one fewer than RectangleColor covers. Callers
    // switching between the two must allow for it.
    EXPECT_EQ(Span(0, 8, 0, 8), Drawn(s.get()));
    SDL_FillRect(s.get(), nullptr, 0);
    // The larger coordinates are left out, whichever corner comes first: columns 3 to 11 and rows
    // 2 to 8.
    prims.BoxColor(s.get(), 12, 9, 3, 2, 1);   // corners in either order
    EXPECT_EQ(Span(3, 11, 2, 8), Drawn(s.get()));
}

TEST_F(PrimitivesDraw, HorizontalAndVerticalLinesIncludeBothEnds)
{
    // Arguments are the two columns, then the row; VLineColor takes the column, then the two rows.
    // The ends may come in either order.
    prims.HLineColor(s.get(), 7, 2, 3, 1);
    prims.VLineColor(s.get(), 30, 12, 40, 1);   // clipped by the surface
    Points expected = Span(2, 7, 3, 3);
    Points v = Span(30, 30, 12, 15);
    expected.insert(v.begin(), v.end());
    EXPECT_EQ(expected, Drawn(s.get()));
}

TEST_F(PrimitivesDraw, SpansWiderThanARectangleFieldStayExact)
{
    // The span is 65536 pixels wide, which would wrap to 0 in the 16-bit width of an SDL_Rect, so
    // it has to be clipped before a rectangle is filled.
    prims.HLineColor(s.get(), -32768, 32767, 4, 1);
    EXPECT_EQ(Span(0, 31, 4, 4), Drawn(s.get()));
}

} // namespace
