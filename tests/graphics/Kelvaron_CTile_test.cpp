/*
 * Draws tiles onto a plain software surface and checks pixels, return values and log text to pin
 * down how Kelvaron_CTile creates, numbers, blends and describes tiles. The main fixture supplies
 * a 100 by 64 pattern image and a larger target filled with one background colour, so a pixel
 * still showing that colour was not drawn. A test gives the image to Create first, then may set a
 * tileset, position, alpha or key, and finally draws and compares. One separate fixture leaves the
 * library uninitialised to check that Create refuses.
 */
#include "GraphicsTestSupport.h"
#include "support/TestSupport.h"

#include "Kelvaron_CTile.h"

namespace
{

using kelvaron_test::GetPixel;
using kelvaron_test::PatternSurface;

const Uint32 kR = 0x00FF0000, kG = 0x0000FF00, kB = 0x000000FF;
// Not black, so an untouched pixel can be told from one that was cleared to zero.
const Uint32 kBackground = 0x00010203;

// Image and target use the same 32-bit masks without alpha, so Holds can compare raw pixel values
// without converting colours.
class Tile : public kelvaron_test::LibraryTest
{
protected:
    void SetUp() override
    {
        // The library must be up before a test calls Create, which refuses otherwise.
        LibraryTest::SetUp();
        image = PatternSurface(100, 64, 32, kR, kG, kB, 0);
        target = SDL_CreateRGBSurface(SDL_SWSURFACE, 120, 80, 32, kR, kG, kB, 0);
        SDL_FillRect(target, 0, kBackground);
    }
    void TearDown() override
    {
        // Tiles are local to the test bodies, so they are already destroyed when the surfaces are
        // freed and the library is shut down.
        SDL_FreeSurface(image);
        SDL_FreeSurface(target);
        LibraryTest::TearDown();
    }
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }
    // True when target's w × h block at (tx, ty) holds image's block at (sx, sy).
    bool Holds(int tx, int ty, int sx, int sy, int w, int h)
    {
        // There is no bounds check here, so callers must keep both blocks inside their surfaces.
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                if (GetPixel(target, tx + x, ty + y) != GetPixel(image, sx + x, sy + y))
                    return false;
        return true;
    }
    SDL_Surface* image = nullptr;
    SDL_Surface* target = nullptr;
};

// The column count is 100 / 30 = 3, and the drawn width is 100 / 3 = 33 rather than the 30 passed
// in. GetOffset still reports 30 by 32. Tile 4 has index 3, which is row 1, column 0, so its
// source starts at (0, 32).
TEST_F(Tile, TilesetRectangleIsImageWidthByColumns)
{
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(image, "set"));
    ASSERT_EQ(1, t.SetTileSet(1, 30, 32));
    int w = 0, h = 0;
    EXPECT_EQ(1, t.GetOffset(&w, &h));
    EXPECT_EQ(30, w);
    EXPECT_EQ(32, h);
    t.SetPosition(5, 6);
    ASSERT_EQ(1, t.Draw(target, 4));   // second row, first column
    EXPECT_TRUE(Holds(5, 6, 0, 32, 33, 32));
    // The pixels just right of and just below the block, (38, 6) and (5, 38), must be untouched,
    // which proves the drawn size is not larger than 33 by 32.
    EXPECT_EQ(kBackground, GetPixel(target, 5 + 33, 6));
    EXPECT_EQ(kBackground, GetPixel(target, 5, 6 + 32));
    // Columns start 30 pixels apart although 33 are drawn: index 5 is column 2, so x is 2 * 30 =
    // 60, not 66.
    ASSERT_EQ(1, t.Draw(target, 6));   // last tile: (60, 32)
    EXPECT_TRUE(Holds(5, 6, 60, 32, 33, 32));
}

// One tile number with the expected Draw result. The low 29 bits select the tile, counted from 1,
// and the top three bits select a transformation.
struct NumberCase
{
    const char* name;
    unsigned int number;
    int drawn;
    const char* logged;   // exact line, or null for none
};

// The tileset has 3 * 2 = 6 tiles, so 7 is the first number out of range. Index 0 draws nothing
// and logs nothing, even with transformation bits set. The top-bit patterns 0x20000000 and
// 0xE0000000 draw the tile unchanged.
const NumberCase kNumbers[] = {
    {"zero_is_no_tile", 0, 0, nullptr},
    {"one_beyond_the_count", 7, 0, " . [CTileEngine::Draw(7)] Warning: the given tile id does not exist in current tileset.\n"},
    {"index_bits_only", 0x1FFFFFFF, 0, " . [CTileEngine::Draw(536870911)] Warning: the given tile id does not exist in current tileset.\n"},
    {"plain_with_0x20000000", 0x20000001, 1, nullptr},
    {"plain_with_0xE0000000", 0xE0000001, 1, nullptr},
    {"transformation_bits_without_index", 0x40000000, 0, nullptr},
};

class TileNumber : public Tile, public ::testing::WithParamInterface<NumberCase>
{
};

TEST_P(TileNumber, DrawsOrRefuses)
{
    const NumberCase& c = GetParam();
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(image, "set"));
    t.SetTileSet(1, 30, 32);
    // Only text logged after this point counts, so messages from Create and SetTileSet cannot
    // affect the comparison.
    std::size_t before = Log().size();
    EXPECT_EQ(c.drawn, t.Draw(target, c.number));
    EXPECT_EQ(c.logged ? c.logged : "", Log().substr(before));
    // A refused draw must also leave the target without the tile's pixels, not just return 0.
    EXPECT_EQ(c.drawn == 1, Holds(0, 0, 0, 0, 33, 32));
}

INSTANTIATE_TEST_SUITE_P(Cases, TileNumber, ::testing::ValuesIn(kNumbers),
                         [](const ::testing::TestParamInfo<NumberCase>& i) { return std::string(i.param.name); });

// With the tileset off, GetOffset returns 0 but still fills in the full image size, and Draw does
// not check the number against a tile count.
TEST_F(Tile, WithoutTilesetDrawsWholeImageWhateverTheNumber)
{
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(image, "whole"));
    EXPECT_EQ(0, t.SetTileSet(0, 30, 32));
    int w = 0, h = 0;
    EXPECT_EQ(0, t.GetOffset(&w, &h));
    EXPECT_EQ(100, w);
    EXPECT_EQ(64, h);
    ASSERT_EQ(1, t.Draw(target, 12345));
    EXPECT_TRUE(Holds(0, 0, 0, 0, 100, 64));
}

// Sizes of 0 act as 1, giving 100 columns and 64 rows. Number 6400 has index 6399, which is column
// 99, row 63, and 6401 is the first one refused.
TEST_F(Tile, ZeroTileSizeMeansOnePixelTiles)
{
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(image, "px"));
    ASSERT_EQ(1, t.SetTileSet(1, 0, 0));
    ASSERT_EQ(1, t.Draw(target, 100 * 64));   // the last pixel
    EXPECT_EQ(GetPixel(image, 99, 63), GetPixel(target, 0, 0));
    EXPECT_EQ(kBackground, GetPixel(target, 1, 0));
    EXPECT_EQ(0, t.Draw(target, 100 * 64 + 1));
}

TEST_F(Tile, DrawNeedsATarget)
{
    Kelvaron_CTile t;
    EXPECT_EQ(0, t.Draw(target, 1));   // empty tile: silent
    ASSERT_EQ(1, t.Create(image, "x"));
    // A null target falls back to Kelvaron.screen, so Draw can fail for lack of a target only when
    // both are null.
    Kelvaron.screen = nullptr;
    EXPECT_EQ(0, t.Draw(nullptr, 1));
    EXPECT_TRUE(Logged(" . [CTile::Draw()] Error: the given surface or Kelvaron.screen are null.\n"));
    Kelvaron.screen = SDL_SetVideoMode(100, 64, 32, SDL_SWSURFACE);
    EXPECT_EQ(1, t.Draw(nullptr, 1));
}

class TileWithoutLibrary : public kelvaron_test::ScratchDir
{
};

// Both Create overloads must refuse before init and leave the tile without a surface.
TEST_F(TileWithoutLibrary, CreateReportsMissingInitialisation)
{
    Kelvaron_CTile t;
    SDL_Surface* s = PatternSurface(4, 4, 32, kR, kG, kB, 0);
    EXPECT_EQ(0, t.Create(s, "x"));
    EXPECT_EQ(0, t.Create("a.png", "y"));
    EXPECT_EQ(nullptr, t.GetSurface());
    EXPECT_NE(std::string::npos, Log().find("')] Error: Kelvaron was not initialized. Aborting the tile creation.\n"));
    EXPECT_NE(std::string::npos,
              Log().find(" . [CTile::Create('a.png','y')] Error: Kelvaron was not initialized. Aborting the tile creation.\n"));
    SDL_FreeSurface(s);
}

TEST_F(Tile, CreateRefusalsAreLogged)
{
    Kelvaron_CTile t;
    EXPECT_EQ(0, t.Create(static_cast<SDL_Surface*>(nullptr), "x"));
    EXPECT_EQ(0, t.Create("missing.png", "x"));
    EXPECT_TRUE(Logged(" . [CTile::Create('missing.png','x')] Error: it was not possible to load the given image file.\n"));
    ASSERT_EQ(1, t.Create(image, "first"));
    // A tile that already has an image keeps it, and its name, until Clean is called.
    EXPECT_EQ(0, t.Create(image, "second"));
    EXPECT_NE(std::string::npos, Log().find("')] Warning: tile already exists. It is not possible to create another one.\n"));
    EXPECT_STREQ("first", t.GetName());
}

TEST_F(Tile, CreateFromFileLoadsPngAndBmp)
{
    // The two savers signal success differently: SavePNG returns 0 and SaveBMP returns 1.
    ASSERT_EQ(0, IImage->SavePNG("t.png", image, 6));
    ASSERT_EQ(1, IImage->SaveBMP("t.bmp", image));
    for (const char* file : {"t.png", "t.bmp"})
    {
        Kelvaron_CTile t;
        ASSERT_EQ(1, t.Create(file, file)) << file;
        EXPECT_EQ(100, t.GetSizeX());
        EXPECT_EQ(64, t.GetSizeY());
        SDL_FillRect(target, 0, kBackground);
        // Number 0 draws here because no tileset is set; with one it would draw nothing.
        ASSERT_EQ(1, t.Draw(target, 0));
        Uint8 r, g, b, r2, g2, b2;
        // Colours are compared by channel through each surface's own format, so the check does not
        // depend on how the masks are laid out.
        SDL_GetRGB(GetPixel(target, 99, 63), target->format, &r, &g, &b);
        SDL_GetRGB(GetPixel(image, 99, 63), image->format, &r2, &g2, &b2);
        EXPECT_EQ(std::make_tuple(r2, g2, b2), std::make_tuple(r, g, b)) << file;
    }
}

// A key already on the source surface takes effect when drawing, so pixel (3, 2) stays background,
// yet GetColorKey reports -1 until SetColorKey is called on the tile.
TEST_F(Tile, SourceKeyDrawsYetIsNotRecorded)
{
    Uint32 key = GetPixel(image, 3, 2);
    SDL_SetColorKey(image, SDL_SRCCOLORKEY, key);
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(image, "k"));
    EXPECT_EQ(-1, t.GetColorKey());
    ASSERT_EQ(1, t.Draw(target, 0));
    EXPECT_EQ(kBackground, GetPixel(target, 3, 2));
    t.SetColorKey(10, 20, 30);
    EXPECT_EQ(int(SDL_MapRGB(t.GetSurface()->format, 10, 20, 30)), t.GetColorKey());
    // A first argument of -1 removes the key and clears the surface flag.
    t.SetColorKey(-1, 0, 0);
    EXPECT_EQ(-1, t.GetColorKey());
    EXPECT_FALSE(t.GetSurface()->flags & SDL_SRCCOLORKEY);
}

TEST_F(Tile, AlphaSettersAndPerPixelTiles)
{
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(image, "a"));
    EXPECT_EQ(255, t.GetAlpha());
    // Values outside 0 to 255 are ignored, not clamped: after 256 and -1 the alpha is still 255.
    t.SetAlpha(256);
    t.SetAlpha(-1);
    EXPECT_EQ(255, t.GetAlpha());
    t.SetAlpha(128);
    EXPECT_EQ(128, t.GetAlpha());
    EXPECT_TRUE(t.GetSurface()->flags & SDL_SRCALPHA);
    // Full opacity switches blending off altogether instead of blending at 255.
    t.SetAlpha(255);
    EXPECT_FALSE(t.GetSurface()->flags & SDL_SRCALPHA);

    SDL_Surface* rgba = PatternSurface(8, 8, 32, kR, kG, kB, 0xFF000000);
    Kelvaron_CTile p;
    ASSERT_EQ(1, p.Create(rgba, "pp"));
    // For an image with an alpha mask both setters have no effect; GetAlpha reports 256 to mark
    // per-pixel alpha.
    p.SetAlpha(100);
    p.SetColorKey(5);
    EXPECT_EQ(256, p.GetAlpha());
    EXPECT_EQ(-1, p.GetColorKey());
    SDL_FreeSurface(rgba);
}

TEST_F(Tile, NamesHoldThirtyOneCharacters)
{
    Kelvaron_CTile t;
    EXPECT_EQ(nullptr, t.GetName());
    ASSERT_EQ(1, t.Create(image, "n"));
    // A name that is too long is refused whole and the old one stays; it is not cut to fit.
    t.SetName("0123456789012345678901234567890X");   // 32
    EXPECT_STREQ("n", t.GetName());
    t.SetName("0123456789012345678901234567890");    // 31
    EXPECT_STREQ("0123456789012345678901234567890", t.GetName());
}

TEST_F(Tile, CleanEmptiesAndLeavesKeyZeroForTheNextCreate)
{
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(image, "c"));
    t.SetPosition(3, 4);
    t.SetTileSet(1, 10, 10);
    t.Clean();
    EXPECT_EQ(nullptr, t.GetSurface());
    EXPECT_EQ(-1, t.GetColorKey());
    EXPECT_EQ(-1, t.GetAlpha());
    EXPECT_EQ(0, t.GetPosX());
    EXPECT_EQ(0, t.GetOffset(nullptr, nullptr));
    ASSERT_EQ(1, t.Create(image, "again"));
    // A fresh tile reports -1 after Create, but one reused after Clean reports 0, so callers
    // cannot take the two states as equal.
    EXPECT_EQ(0, t.GetColorKey());
    EXPECT_EQ(255, t.GetAlpha());
    EXPECT_EQ(0, t.GetPosX());
}

// The count is compared with its starting value, and leaving the inner block runs both
// destructors.
TEST_F(Tile, LiveTileCounterFollowsObjects)
{
    int before = Kelvaron.liveTiles;
    {
        Kelvaron_CTile a, b;
        EXPECT_EQ(before + 2, Kelvaron.liveTiles);
    }
    EXPECT_EQ(before, Kelvaron.liveTiles);
}

TEST_F(Tile, InfoDescribesTheTile)
{
    Kelvaron_CTile t;
    t.Info();
    ASSERT_EQ(1, t.Create(image, "info"));
    t.SetPosition(7, -2);
    t.SetAlpha(64);
    t.SetTileSet(1, 30, 32);
    std::size_t before = Log().size();
    t.Info();
    EXPECT_TRUE(Logged("\n . Tile information: current tile is empty.\n"));
    // The size line comes from 100 * 64 * 4 = 25600 bytes, or 25 Kb, and the 6 tiles from 3
    // columns by 2 rows.
    EXPECT_EQ("\n . Tile information of 'info':\n"
              "      -> Surface of 25 Kb located at system memory\n"
              "      -> Tile size: 100x64 - Color depth: 32bits - Position: (7,-2)\n"
              "      -> Alpha blending: per-surface (64) - Colorkey: disabled\n"
              "      -> Tileset: enabled - OffsetX: 30 - OffsetY: 32 - Number of tiles: 6\n"
              "\n",
              Log().substr(before));
}

} // namespace
