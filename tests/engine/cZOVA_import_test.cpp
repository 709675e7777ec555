// Image import: refusals, accuracy, unique tiles, packed tileset images,
// empty cells by colour key and by alpha, naming; ImportImage from files.
#include "EngineTestSupport.h"

#include <string>

namespace
{

using kelvaron_test::FillCell;
using kelvaron_test::PixelOf;

// w x h picture of tw x th cells; cell i gets colour colourOf(i).
template <typename F> SDL_Surface* Picture(int w, int h, int tw, int th, F colourOf, bool alpha = false)
{
    // The two layouts order their channels differently: with alpha a colour reads 0xAABBGGRR,
    // without it 0x00RRGGBB. Colour functions passed to Picture must follow the layout they ask
    // for.
    SDL_Surface* s = alpha ? SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000)
                           : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    int columns = w / tw;
    // Numbers the cells row by row from the top left; a remainder of w / tw or h / th is left
    // unpainted.
    for (int i = 0; i < (w / tw) * (h / th); ++i)
        FillCell(s, (i % columns) * tw, (i / columns) * th, tw, th, colourOf(i));
    return s;
}

class Import : public kelvaron_test::EngineTest
{
protected:
    // `before` must be an earlier LogBody() from the same test, because only its length is used,
    // as the start of the new text.
    std::string Since(const std::string& before) { return LogBody().substr(before.size()); }
    SDL_Surface* TilesetSurface(int layer)
    {
        // Finds the tileset through the tile id in the layer's first cell, so that cell must not
        // be an empty one. The surface belongs to the tileset and is not for the caller to free.
        cZOVA_MapBase* map = dynamic_cast<cZOVA_MapBase*>(engine_.GetLayerMapData(layer));
        return map ? engine_.GetTileset(int(map->GetCell(0, 0)))->GetSurface() : nullptr;
    }
};

TEST_F(Import, RefusalsComeBeforeAnythingIsCreated)
{
    SDL_Surface* pic = Picture(640, 480, 32, 32, [](int) { return 0x123456u; });
    SDL_Surface* deep = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    // Each call breaks one rule and has its own code. 480 is no multiple of 64, giving -4; 640 is
    // no multiple of 48, giving -3; a null or 24-bit surface gives -2; a zero tile size, a layer
    // beyond the two slots or a null file name gives -1.
    EXPECT_EQ(-4, engine_.ImportSurface(0, pic, 64, 64, 100, -1));
    EXPECT_EQ(-3, engine_.ImportSurface(0, pic, 48, 32, 100, -1));
    EXPECT_EQ(-2, engine_.ImportSurface(0, nullptr, 32, 32, 100, -1));
    // 64x64 divides evenly by 32, so the colour depth is the only reason left for this refusal.
    EXPECT_EQ(-2, engine_.ImportSurface(0, deep, 32, 32, 100, -1));
    EXPECT_EQ(-1, engine_.ImportSurface(0, pic, 0, 32, 100, -1));
    EXPECT_EQ(-1, engine_.ImportSurface(2, pic, 32, 32, 100, -1));
    EXPECT_EQ(-1, engine_.ImportImage(0, nullptr, 32, 32, 100, -1));
    // Tileset ids start at 1; none of the refusals above may leave a tileset behind.
    EXPECT_EQ(nullptr, engine_.GetTileset(1));
    std::string before = LogBody();
    // A well-formed request whose file cannot be loaded has its own code, -6, and is logged with
    // the name and the layer.
    EXPECT_EQ(-6, engine_.ImportImage(1, "missing.png", 32, 32, 100, -1));
    EXPECT_NE(std::string::npos, Since(before).find("\n [ZOVA] Error: can not load 'missing.png' file image in to layer ID '1'\n"));
    SDL_FreeSurface(pic);
    SDL_FreeSurface(deep);
}

TEST_F(Import, RepeatedCellBecomesOneTile)
{
    // 640 / 32 by 480 / 32 makes 20 x 15 = 300 cells of a single colour, which must collapse into
    // one tile.
    SDL_Surface* pic = Picture(640, 480, 32, 32, [](int) { return 0x00336699u; });
    std::string before = LogBody();
    ASSERT_EQ(1, engine_.ImportSurface(1, pic, 32, 32, 100, -1));
    std::string log = Since(before);
    // Position 0 requires these lines to open the new log text, in this order; the success line
    // further down may come anywhere after them.
    EXPECT_EQ(0u, log.find("\n [ZOVA] Info: trying to import a 640x480 surface using 32x32 tiles in to layer ID '1'.\n"
                           " [ZOVA] Info: using an accuracy of %100 on tile matching (max pixels deviation 0).\n"
                           " [ZOVA] Info: found 1 unique tiles from a total of 300(%100 compression).\n"));
    EXPECT_NE(std::string::npos, log.find(" [ZOVA] Info: surface successfully imported.\n\n"));
    EXPECT_STREQ("ImportedImage-Layer1", engine_.GetLayerName(1));
    EXPECT_EQ(0, engine_.GetLayerFlags(1));
    // 2 is the "internal" mode an import gives its layer.
    EXPECT_EQ(2, engine_.GetLayerResourceControl(1));
    EXPECT_EQ(0, engine_.SetLayerResourceControl(1, 0));   // "internal" cannot be changed
    Kelvaron_CTile* tile = engine_.GetTileset(1);
    ASSERT_NE(nullptr, tile);
    // The tileset's name is the layer's name with "TS-" in front.
    EXPECT_STREQ("TS-ImportedImage-Layer1", tile->GetName());
    EXPECT_EQ(32, tile->GetSizeX());
    EXPECT_EQ(32, tile->GetSizeY());
    cZOVA_MapData* map = engine_.GetLayerMapData(1);
    EXPECT_EQ(20, map->GetWidth());
    EXPECT_EQ(15, map->GetHeight());
    // Same valid arguments as the first import, so the occupied layer alone causes the -1.
    EXPECT_EQ(-1, engine_.ImportSurface(1, pic, 32, 32, 100, -1));   // the layer has map data now
    SDL_FreeSurface(pic);
}

struct SheetCase
{
    const char* name;
    int tw, th, w, h;
};

// Forty tiles in sheets 1024 pixels wide: at 32 pixels each, 32 fit in a row and two rows give a
// height of 64; at 64 pixels, 16 fit and three rows of 32 give 96.
const SheetCase kSheets[] = {
    {"forty_32x32", 32, 32, 1024, 64},
    {"forty_64x32", 64, 32, 1024, 96},
};

class ImportSheet : public Import, public ::testing::WithParamInterface<SheetCase>
{
};

TEST_P(ImportSheet, PacksUniqueTilesInRowsOf1024Pixels)
{
    const SheetCase& c = GetParam();
    // Gives all 8 x 5 = 40 cells different colours so that no two merge. The largest channel is 3
    // * 40 = 120, so no channel carries into the next.
    SDL_Surface* pic = Picture(c.tw * 8, c.th * 5, c.tw, c.th, [](int i) { return 0x00010203u * Uint32(i + 1); });
    ASSERT_EQ(1, engine_.ImportSurface(0, pic, c.tw, c.th, 100, -1));
    SDL_Surface* sheet = TilesetSurface(0);
    ASSERT_NE(nullptr, sheet);
    EXPECT_EQ(c.w, sheet->w);
    EXPECT_EQ(c.h, sheet->h);
    int perRow = 1024 / c.tw;
    // Counting from 0, tile 39 is the last: column 7 in both cases, in row 1 for the 32-pixel
    // tiles and row 2 for the 64-pixel ones.
    int last = 39;   // tile 40 sits at column 39 % perRow, row 39 / perRow
    Uint8 r, g, b;
    // Samples one pixel inside the tile, so a placement error of a whole tile shows up as another
    // colour. Tile 40 was painted 40 * 0x010203, that is red 40, green 80, blue 120.
    SDL_GetRGB(PixelOf(sheet, (last % perRow) * c.tw + 1, (last / perRow) * c.th + 1), sheet->format, &r, &g, &b);
    EXPECT_EQ(40, r);
    EXPECT_EQ(80, g);
    EXPECT_EQ(120, b);
    SDL_FreeSurface(pic);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportSheet, ::testing::ValuesIn(kSheets),
                         [](const ::testing::TestParamInfo<SheetCase>& i) { return std::string(i.param.name); });

struct AccuracyCase
{
    const char* name;
    int accuracy, tile, shown, deviation;
};

// The deviation is the share of a tile's pixels that may differ, rounded down: 10% of 32 * 32 =
// 1024 is 102, and 99% of 64 * 64 = 4096 is 4055. Accuracy is held to 1..100 first, so 0 counts as
// 1 and 250 as 100.
const AccuracyCase kAccuracies[] = {
    {"hundred", 100, 32, 100, 0},
    {"ninety", 90, 32, 90, 102},
    {"zero_raised_to_one", 0, 64, 1, 4055},
    {"above_hundred", 250, 32, 100, 0},
};

class ImportAccuracy : public Import, public ::testing::WithParamInterface<AccuracyCase>
{
};

TEST_P(ImportAccuracy, LogsDeviation)
{
    const AccuracyCase& c = GetParam();
    SDL_Surface* pic = Picture(128, 128, c.tile, c.tile, [](int) { return 0x00808080u; });
    std::string before = LogBody();
    ASSERT_EQ(1, engine_.ImportSurface(0, pic, c.tile, c.tile, c.accuracy, -1));
    char line[160];
    // The three percent signs print a literal one followed by the number, as in "%90".
    std::snprintf(line, sizeof(line), " [ZOVA] Info: using an accuracy of %%%d on tile matching (max pixels deviation %d).\n", c.shown,
                  c.deviation);
    EXPECT_NE(std::string::npos, Since(before).find(line));
    SDL_FreeSurface(pic);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportAccuracy, ::testing::ValuesIn(kAccuracies),
                         [](const ::testing::TestParamInfo<AccuracyCase>& i) { return std::string(i.param.name); });

TEST_F(Import, TransparentPictureHasNoUniqueTile)
{
    // The cells alternate between 0 and 0x00FFFFFF. Their colours differ, but the alpha byte is 0
    // in both, so each one counts as empty.
    SDL_Surface* pic = Picture(64, 64, 32, 32, [](int i) { return 0x00FFFFFFu * Uint32(i % 2); }, true);
    std::string before = LogBody();
    EXPECT_EQ(-5, engine_.ImportSurface(0, pic, 32, 32, 100, -1));
    EXPECT_NE(std::string::npos, Since(before).find(" [ZOVA] Error: failed to convert the surface to a tileset(0).\n"));
    // The failure comes after the picture was examined, yet neither map data nor a tileset may
    // remain.
    EXPECT_EQ(nullptr, engine_.GetLayerMapData(0));
    EXPECT_EQ(nullptr, engine_.GetTileset(1));
    SDL_FreeSurface(pic);
}

TEST_F(Import, EmptyCellsByKeyAndAlphaGetZero)
{
    const Uint32 key = 0x00FF00FF;
    // The middle cell is filled with the key; its neighbours have different colours. Numbering
    // skips the empty cell, so the row reads 1, 0, 2.
    SDL_Surface* keyed = Picture(96, 32, 32, 32, [&](int i) { return i == 1 ? key : 0x00000010u * Uint32(i + 1); });
    ASSERT_EQ(1, engine_.ImportSurface(0, keyed, 32, 32, 100, int(key)));
    cZOVA_MapBase* map = dynamic_cast<cZOVA_MapBase*>(engine_.GetLayerMapData(0));
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(1u, map->GetCell(0, 0));
    EXPECT_EQ(0u, map->GetCell(1, 0));
    EXPECT_EQ(2u, map->GetCell(2, 0));
    EXPECT_EQ(int(key), engine_.GetTileset(1)->GetColorKey());
    // Only the first cell is fully transparent; the other two are the same opaque red and must
    // share one tile.
    SDL_Surface* clear = Picture(96, 32, 32, 32, [](int i) { return i == 0 ? 0x00000000u : 0xFF0000FFu; }, true);
    ASSERT_EQ(1, engine_.ImportSurface(1, clear, 32, 32, 100, int(key)));   // key ignored with per-pixel alpha
    map = dynamic_cast<cZOVA_MapBase*>(engine_.GetLayerMapData(1));
    EXPECT_EQ(0u, map->GetCell(0, 0));
    EXPECT_EQ(map->GetCell(1, 0), map->GetCell(2, 0));
    // Looks the tileset up through a cell because the first import has already used the lower ids.
    EXPECT_EQ(256, engine_.GetTileset(int(map->GetCell(1, 0)))->GetAlpha());
    SDL_FreeSurface(keyed);
    SDL_FreeSurface(clear);
}

TEST_F(Import, ImportImageReadsBmpFiles)
{
    // An 8-bit picture: the import refuses 24-bit ones, and SDL writes other depths as 24-bit BMP.
    SDL_Surface* pic = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 8, 0, 0, 0, 0);
    // Pixel values alternate by column, 1 then 2, the same in both rows. Cells above each other
    // therefore match and cells side by side do not, which is what the comparisons below check.
    for (int i = 0; i < 4; ++i)
        FillCell(pic, (i % 2) * 32, (i / 2) * 32, 32, 32, Uint32(i % 2 + 1));
    ASSERT_EQ(0, SDL_SaveBMP(pic, "pic.bmp"));
    EXPECT_EQ(1, engine_.ImportImage(0, "pic.bmp", 32, 32, 100, -1));
    cZOVA_MapBase* map = dynamic_cast<cZOVA_MapBase*>(engine_.GetLayerMapData(0));
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(map->GetCell(0, 0), map->GetCell(0, 1));
    EXPECT_NE(map->GetCell(0, 0), map->GetCell(1, 0));
    SDL_FreeSurface(pic);
}

} // namespace
