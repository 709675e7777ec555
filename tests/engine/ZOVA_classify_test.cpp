// Cell classification of the image import: the exact-match fast path must
// number tiles exactly as the quadratic comparison does.
#include "Tools/TileEngine/ZOVA_classify.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace
{

void FillCell(SDL_Surface* s, int x, int y, int w, int h, Uint32 v)
{
    SDL_Rect r = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(s, &r, v);
}

struct Picture
{
    SDL_Surface* s;
    zova::CellGrid grid;
};

// A picture of columns x rows cells of 8 x 8, cell i painted with pattern
// patterns[i] (0 = the empty pattern: key colour or fully transparent).
Picture Paint(int bpp, bool alpha, const std::vector<int>& patterns, int columns, Uint32 key)
{
    int rows = int(patterns.size()) / columns;
    SDL_Surface* s = alpha ? SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, columns * 8, rows * 8, 32, 0xFF, 0xFF00, 0xFF0000,
                                                  0xFF000000)
                           : SDL_CreateRGBSurface(SDL_SWSURFACE, columns * 8, rows * 8, bpp, 0, 0, 0, 0);
    Uint32 mask = bpp == 8 ? 0xFF : bpp == 16 ? 0xFFFF : 0xFFFFFFFF;
    for (std::size_t i = 0; i < patterns.size(); ++i)
    {
        int x = int(i % columns) * 8, y = int(i / columns) * 8, p = patterns[i];
        Uint32 empty = alpha ? 0x00112233u * Uint32(i % 3) & 0x00FFFFFF : key;   // transparent pixels may differ in colour
        FillCell(s, x, y, 8, 8, p == 0 ? empty : (alpha ? 0xFF000000u : 0) | ((0x9E3779B9u * Uint32(p)) & mask & 0x00FFFFFF));
        if (p > 0)   // a small mark makes patterns differ by a few pixels only
            FillCell(s, x + p % 8, y + p / 8 % 8, 1, 1, alpha ? 0xFF0000FFu : 1);
    }
    Picture pic{s, {s, 8, 8, columns, rows, alpha ? 0xFFFFFFFFu : key, alpha, 0}};
    return pic;
}

struct ClassifyCase
{
    const char* name;
    int bpp;
    bool alpha;
    Uint32 key;
    std::vector<int> patterns;
    int columns;
    std::vector<int> expected;
};

const ClassifyCase kCases[] = {
    {"repeats_32bit", 32, false, 0xFFFFFFFF, {3, 5, 3, 7, 5, 3}, 3, {1, 2, 1, 3, 2, 1}},
    {"empty_by_key_16bit", 16, false, 0, {0, 4, 0, 4, 9, 0}, 3, {0, 1, 0, 1, 2, 0}},
    {"empty_by_key_8bit", 8, false, 0, {2, 0, 2, 0, 0, 6}, 2, {1, 0, 1, 0, 0, 2}},
    {"empty_by_alpha", 32, true, 0xFFFFFFFF, {0, 1, 0, 2, 1, 0, 0, 2}, 4, {0, 1, 0, 2, 1, 0, 0, 2}},
    {"all_distinct", 32, false, 0xFFFFFFFF, {1, 2, 3, 4}, 2, {1, 2, 3, 4}},
    {"key_colour_not_empty_without_key", 32, false, 0xFFFFFFFF, {0, 0, 1}, 3, {1, 1, 2}},
};

class ZovaClassify : public ::testing::TestWithParam<ClassifyCase>
{
};

TEST_P(ZovaClassify, FastPathNumbersLikeQuadratic)
{
    const ClassifyCase& c = GetParam();
    Picture p = Paint(c.bpp, c.alpha, c.patterns, c.columns, c.key);
    std::vector<int> quadratic, exact;
    int uq = zova::ClassifyQuadratic(p.grid, &quadratic);
    int ue = zova::ClassifyExact(p.grid, &exact);
    EXPECT_EQ(c.expected, quadratic);
    EXPECT_EQ(quadratic, exact);
    EXPECT_EQ(uq, ue);
    SDL_FreeSurface(p.s);
}

INSTANTIATE_TEST_SUITE_P(Cases, ZovaClassify, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClassifyCase>& i) { return std::string(i.param.name); });

TEST(ZovaClassifyRandom, FastPathAgreesOnManyPictures)
{
    std::mt19937 rng(12345);
    for (int round = 0; round < 40; ++round)
    {
        int columns = 1 + int(rng() % 12), rows = 1 + int(rng() % 12);
        bool alpha = round % 3 == 0;
        int bpp = alpha ? 32 : (round % 3 == 1 ? 16 : 32);
        std::vector<int> patterns(std::size_t(columns * rows));
        for (int& v : patterns)
            v = int(rng() % 6);   // few patterns: many repeats and empty cells
        Picture p = Paint(bpp, alpha, patterns, columns, alpha ? 0xFFFFFFFF : 0);
        std::vector<int> quadratic, exact;
        EXPECT_EQ(zova::ClassifyQuadratic(p.grid, &quadratic), zova::ClassifyExact(p.grid, &exact)) << round;
        EXPECT_EQ(quadratic, exact) << round;
        SDL_FreeSurface(p.s);
    }
}

TEST(ZovaClassifyDeviation, MergesCellsWithinDeviation)
{
    Picture p = Paint(32, false, {1, 1, 1}, 3, 0xFFFFFFFF);
    FillCell(p.s, 8 + 3, 4, 1, 1, 0x00ABCDEF);   // cell 1 differs from the others in one pixel
    std::vector<int> ids;
    EXPECT_EQ(2, zova::Classify(p.grid, &ids));
    EXPECT_EQ((std::vector<int>{1, 2, 1}), ids);
    p.grid.deviation = 1;
    EXPECT_EQ(1, zova::Classify(p.grid, &ids));   // deviation above 0 takes the comparison path
    EXPECT_EQ((std::vector<int>{1, 1, 1}), ids);
    SDL_FreeSurface(p.s);
}

TEST(ZovaClassifyDeviation, CellCloseToEarlierEmptyCellBecomesEmpty)
{
    Picture p = Paint(32, false, {0, 0}, 2, 0);
    FillCell(p.s, 8, 0, 1, 1, 5);   // cell 1 differs from the empty cell 0 by one pixel
    std::vector<int> ids;
    p.grid.deviation = 1;
    EXPECT_EQ(0, zova::ClassifyQuadratic(p.grid, &ids));
    EXPECT_EQ((std::vector<int>{0, 0}), ids);
    SDL_FreeSurface(p.s);
}

} // namespace
