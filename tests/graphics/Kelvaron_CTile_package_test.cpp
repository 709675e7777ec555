/*
 * Saves tiles into DPF packages and loads them back, checking pixels, palette, colour key, alpha,
 * tile size and position. The fixture keeps one open package that is shared through its handle,
 * and Count and Has look at the log and the stored blocks for side effects. Tiles come from
 * patterned surfaces, so a shifted or cut row shows. An old block is made by shortening an encoded
 * one, and the remaining tests cover refused loads and saves and the path forms.
 */
#include "GraphicsTestSupport.h"
#include "sdk/graphics/Kelvaron_CTile_codec.h"
#include "support/TestSupport.h"

#include "Kelvaron_CTile.h"

namespace
{

using kelvaron_test::GetPixel;
using kelvaron_test::PatternSurface;

class TilePackage : public kelvaron_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        handle = IStuffDPF->Create("tiles.dpf");
        ASSERT_GT(handle, 0);
    }
    void TearDown() override
    {
        IStuffDPF->Close(handle);
        LibraryTest::TearDown();
    }
    std::size_t Count(const std::string& text) const
    {
        // The log is copied once, so the positions found stay valid for the same string. Counting,
        // not just finding, lets the tests show that a line was written once only.
        std::string log = Log();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            n++;
        return n;
    }
    bool Has(const char* name, const char* type)
    {
        DPF_BlockData b = {};
        std::strcpy(b.name, name);
        std::strcpy(b.type, type);
        return IStuffDPF->Search(handle, &b) == 1;
    }
    int handle = 0;
};

TEST_F(TilePackage, EightBitTilesetRoundTrip)
{
    SDL_Surface* src = PatternSurface(10, 10, 8, 0, 0, 0, 0);
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(src, "pal"));
    t.SetTileSet(1, 5, 5);
    t.SetPosition(3, -4);
    t.SetColorKey(7);
    EXPECT_GT(t.Save(handle, "TILE2"), 0);
    DPF_BlockData raw = {};
    // A 10-pixel row is padded to 12 bytes, so the pixels take 12 * 10 = 120; the palette takes
    // 256 * 4 = 1024. The remaining 128 bytes are fixed, and 64 of them are what the upgrade test
    // cuts off. In all that makes 1272.
    EXPECT_EQ(12 * 10 + 1024 + 128, IStuffDPF->LoadBlock(handle, "TILE2", "pal", &raw));
    IStuffDPF->FreeBlock(&raw);

    Kelvaron_CTile back;
    // The block was saved as TILE2, yet asking for the older type name must find it.
    ASSERT_EQ(1, back.Load(handle, "pal", "TILE"));
    int w = 0, h = 0;
    EXPECT_EQ(1, back.GetOffset(&w, &h));
    EXPECT_EQ(5, w);
    EXPECT_EQ(5, h);
    EXPECT_EQ(3, back.GetPosX());
    EXPECT_EQ(-4, back.GetPosY());
    EXPECT_EQ(7, back.GetColorKey());
    EXPECT_STREQ("pal", back.GetName());
    SDL_Surface* s = back.GetSurface();
    EXPECT_TRUE(s->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ("", kelvaron_test::ComparePixels(src, s));
    // ComparePixels sees only palette indexes in an 8-bit surface, so the colours need their own
    // check. It covers the fourth byte of each entry too, which the pattern sets to 0.
    EXPECT_EQ(0, std::memcmp(src->format->palette->colors, s->format->palette->colors, 256 * sizeof(SDL_Color)));
    SDL_FreeSurface(src);
}

// A tile made from a keyed surface draws with that key although it records
// none; it is saved with the key it draws with and reloads transparent.
TEST_F(TilePackage, TileFromKeyedSurfaceKeepsItsKey)
{
    for (int depth : {8, 16, 24, 32})
    {
        SDL_Surface* src = depth == 8 ? PatternSurface(6, 4, 8, 0, 0, 0, 0)
                                      : PatternSurface(6, 4, depth, depth == 16 ? 0xF800 : 0xFF0000,
                                                       depth == 16 ? 0x07E0 : 0xFF00, depth == 16 ? 0x1F : 0xFF, 0);
        // The key is taken from a pixel of the pattern, so at least that pixel is transparent.
        Uint32 key = GetPixel(src, 2, 1);
        SDL_SetColorKey(src, SDL_SRCCOLORKEY, key);
        Uint8 kr, kg, kb;
        SDL_GetRGB(key, src->format, &kr, &kg, &kb);
        Kelvaron_CTile t;
        std::string name = "keyed" + std::to_string(depth);
        ASSERT_EQ(1, t.Create(src, name.c_str()));
        // -1 means the tile records no key of its own; the surface flag alone makes it
        // transparent. After loading, the key is recorded.
        EXPECT_EQ(-1, t.GetColorKey());
        ASSERT_GT(t.Save(handle, "TILE2"), 0) << depth;
        Kelvaron_CTile back;
        ASSERT_EQ(1, back.Load(handle, name.c_str(), "TILE")) << depth;
        SDL_Surface* s = back.GetSurface();
        ASSERT_TRUE(s->flags & SDL_SRCCOLORKEY) << depth;
        EXPECT_EQ(int(s->format->colorkey), back.GetColorKey());
        Uint8 r, g, b;
        SDL_GetRGB(s->format->colorkey, s->format, &r, &g, &b);
        // Keys are compared as colours because a raw key depends on the pixel format, and a 32-bit
        // tile comes back with 24 bits.
        EXPECT_EQ(std::make_tuple(kr, kg, kb), std::make_tuple(r, g, b)) << depth;
        SDL_FreeSurface(src);
    }
}

TEST_F(TilePackage, ThirtyTwoBitTileComesBackAsTwentyFourWithItsKeyColour)
{
    SDL_Surface* src = PatternSurface(6, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(src, "rgb"));
    t.SetAlpha(100);
    t.SetColorKey(10, 20, 30);
    EXPECT_GT(t.Save(handle, "TILB2"), 0);
    Kelvaron_CTile back;
    ASSERT_EQ(1, back.Load(handle, "rgb", "TILB"));
    SDL_Surface* s = back.GetSurface();
    EXPECT_EQ(24, s->format->BitsPerPixel);
    EXPECT_EQ(100, back.GetAlpha());
    EXPECT_TRUE(s->flags & SDL_SRCALPHA);
    Uint8 r, g, b;
    SDL_GetRGB(s->format->colorkey, s->format, &r, &g, &b);
    EXPECT_EQ(std::make_tuple(10, 20, 30), std::make_tuple(int(r), int(g), int(b)));
    EXPECT_EQ(int(s->format->colorkey), back.GetColorKey());
    // ComparePixels would report a different shape for 4 against 3 bytes per pixel, so each pair
    // of pixels is turned into RGB first.
    for (int y = 0; y < 4; y++)
        for (int x = 0; x < 6; x++)
        {
            Uint8 c[2][3];
            SDL_GetRGB(GetPixel(src, x, y), src->format, &c[0][0], &c[0][1], &c[0][2]);
            SDL_GetRGB(GetPixel(s, x, y), s->format, &c[1][0], &c[1][1], &c[1][2]);
            ASSERT_EQ(0, std::memcmp(c[0], c[1], 3)) << x << "," << y;
        }
    SDL_FreeSurface(src);
}

TEST_F(TilePackage, UpgradesVersionOneBlockInPlace)
{
    SDL_Surface* src = PatternSurface(8, 6, 16, 0xF800, 0x07E0, 0x001F, 0);
    kelvaron::TileFields f = {};
    f.tileset = 1;
    f.tileWidth = 4;
    f.tileHeight = 99;   // not in version 1.0: cut off below
    f.format.colorKey = 0;   // version 1.0: no key
    f.format.alpha = 255;
    std::vector<std::uint8_t> v1 = kelvaron::EncodeTile(src, f);
    // Dropping the last 64 bytes leaves the version 1.0 layout. The height of 99 goes with them,
    // so a loader that still reported 99 would be reading past the block.
    v1.resize(v1.size() - 64);
    DPF_BlockData b = {};
    std::strcpy(b.name, "old");
    std::strcpy(b.type, "TILE");
    b.size = unsigned(v1.size());
    b.data = v1.data();
    ASSERT_GT(IStuffDPF->AddData(handle, &b), 0);

    const std::string upgraded = " . [CTile::Load('tiles.dpf','old','TILE')] Info: tile successfully updated from v1.0 to v2.0.\n";
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Load(handle, "old", "TILE"));
    EXPECT_EQ(1u, Count(upgraded));
    EXPECT_TRUE(Has("old", "TILE2"));
    EXPECT_FALSE(Has("old", "TILE"));
    // The old block counts as deleted but is still known to the package.
    EXPECT_EQ(1, IStuffDPF->GetNumDelBlocks(handle));
    int w = 0, h = 0;
    EXPECT_EQ(1, t.GetOffset(&w, &h));
    EXPECT_EQ(4, w);
    EXPECT_EQ(4, h);   // the tile width stands in for the missing height
    EXPECT_EQ(-1, t.GetColorKey());
    EXPECT_FALSE(t.GetSurface()->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ("", kelvaron_test::ComparePixels(src, t.GetSurface()));

    Kelvaron_CTile again;
    ASSERT_EQ(1, again.Load(handle, "old", "TILE"));
    // The second load finds the new block directly, so the count stays at 1 and nothing is
    // upgraded twice.
    EXPECT_EQ(1u, Count(upgraded));
    SDL_FreeSurface(src);
}

struct LoadFailure
{
    const char* name;
    const char* type;
    const char* logged;
};

const LoadFailure kLoadFailures[] = {
    {"type_not_tile", "SPR2", " . [CTile::Load('tiles.dpf','t','SPR2')] Error: the typeblock is not supported.\n"},
    {"missing_in_both_versions", "TILB2", " . [CTile::Load('tiles.dpf','t','TILB2')] Error: tile not found.\n"},
};

class TilePackageFailure : public TilePackage, public ::testing::WithParamInterface<LoadFailure>
{
};

// The package is empty in these cases. An unsupported type is told apart from a missing tile only
// by the log line, as both return 0.
TEST_P(TilePackageFailure, LeavesTileEmptyAndLogs)
{
    Kelvaron_CTile t;
    EXPECT_EQ(0, t.Load(handle, "t", GetParam().type));
    EXPECT_EQ(nullptr, t.GetSurface());
    EXPECT_EQ(1u, Count(GetParam().logged));
}

INSTANTIATE_TEST_SUITE_P(Cases, TilePackageFailure, ::testing::ValuesIn(kLoadFailures),
                         [](const ::testing::TestParamInfo<LoadFailure>& i) { return std::string(i.param.name); });

TEST_F(TilePackage, SavingAnExistingBlockChangesNothing)
{
    SDL_Surface* src = PatternSurface(4, 4, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    Kelvaron_CTile t;
    // An empty tile and handle 0 both give 0, while a block that already exists gives -1 below.
    EXPECT_EQ(0, t.Save(handle, "TILE2"));   // not created
    ASSERT_EQ(1, t.Create(src, "dup"));
    EXPECT_EQ(0, t.Save(0, "TILE2"));
    EXPECT_GT(t.Save(handle, "TILE2"), 0);
    int blocks = IStuffDPF->GetNumBlocks(handle);
    EXPECT_EQ(-1, t.Save(handle, "TILE2"));
    // The refused save must not have added a second block.
    EXPECT_EQ(blocks, IStuffDPF->GetNumBlocks(handle));
    // The block exists and the type is right; the load is refused only because t already holds a
    // tile, and it must be cleaned or replaced by a new object first.
    EXPECT_EQ(0, t.Load(handle, "dup", "TILE2"));
    EXPECT_EQ(1u, Count(" . [CTile::Load('tiles.dpf','dup','TILE2')] Warning: tile already exists. It is not possible to create another one.\n"));
    SDL_FreeSurface(src);
}

TEST_F(TilePackage, PathFormsCreateAndReadThePackage)
{
    SDL_Surface* src = PatternSurface(4, 4, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    Kelvaron_CTile t;
    ASSERT_EQ(1, t.Create(src, "p"));
    // No step here creates the directory "sub" or the package, so Save has to make them itself.
    EXPECT_GT(t.Save("sub/other.dpf", "TILE2"), 0);
    Kelvaron_CTile back;
    EXPECT_EQ(1, back.Load("sub/other.dpf", "p", "TILE2"));
    EXPECT_EQ(0, Kelvaron_CTile().Load("absent.dpf", "p", "TILE2"));
    SDL_FreeSurface(src);
}

} // namespace
