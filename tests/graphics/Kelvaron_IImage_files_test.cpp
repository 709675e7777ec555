/*
 * Saves small pattern surfaces as PNG and BMP files, loads them back and checks that pixels,
 * colour keys and alpha survive. Without a screen the loaders keep the format found in the file;
 * once OpenScreen has set Kelvaron.screen, they convert to the display format unless automatic
 * conversion is off, so a test must open the screen before it loads. Other tests cover loading
 * from memory, telling formats apart by content, and the results and log lines for bad input.
 */
#include "GraphicsTestSupport.h"
#include "sdk/graphics/Kelvaron_SurfaceCodec.h"
#include "support/TestSupport.h"

#include <cstdlib>

namespace
{

using kelvaron_test::GetPixel;
using kelvaron_test::PatternSurface;
using kelvaron_test::ReadFile;
using kelvaron_test::WriteFile;

class ImageFiles : public kelvaron_test::LibraryTest
{
protected:
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }
    // A 32-bit software screen, as the loaders compare against it.
    void OpenScreen() { Kelvaron.screen = SDL_SetVideoMode(32, 32, 32, SDL_SWSURFACE); }
};

// Largest per-channel difference of two pixels' colours.
int ColourDistance(SDL_Surface* a, int ax, int ay, SDL_Surface* b, int bx, int by)
{
    Uint8 c[2][3];
    // Each pixel is decoded through its own surface's format, as raw values of different masks or
    // depths cannot be compared.
    SDL_GetRGB(GetPixel(a, ax, ay), a->format, &c[0][0], &c[0][1], &c[0][2]);
    SDL_GetRGB(GetPixel(b, bx, by), b->format, &c[1][0], &c[1][1], &c[1][2]);
    int d = 0;
    for (int i = 0; i < 3; i++)
        d = std::max(d, std::abs(c[0][i] - c[1][i]));
    return d;
}

// The masks describe the source surface. loadedBpp is the depth expected after loading, which
// differs from bpp when the save drops unused bits or widens channels.
struct PngRoundTripCase
{
    const char* name;
    int bpp;
    Uint32 r, g, b, a;
    int loadedBpp;
    int tolerance;   // 16-bit channels widen to 8 bits
};

// Without an alpha mask the file holds 24 bits, so a 32-bit source comes back as 24. A 5-bit
// channel lacks the low 3 bits, so two ways of widening it can differ by up to 7, as 0xF8 and 0xFF
// do.
const PngRoundTripCase kPngRoundTrips[] = {
    {"rgba_in_png_order", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, 32, 0},
    {"bgra_reordered", 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000, 32, 0},
    {"rgb_in_png_order", 24, 0xFF, 0xFF00, 0xFF0000, 0, 24, 0},
    {"xrgb_reordered", 32, 0xFF0000, 0xFF00, 0xFF, 0, 24, 0},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, 0, 24, 7},
};

class PngRoundTrip : public ImageFiles, public ::testing::WithParamInterface<PngRoundTripCase>
{
};

TEST_P(PngRoundTrip, KeepsEveryPixel)
{
    const PngRoundTripCase& c = GetParam();
    // Nine pixels of 3 bytes make 27-byte rows, which SDL pads to 28, so a saver that ignored the
    // pitch would shift the later rows.
    SDL_Surface* src = PatternSurface(9, 5, c.bpp, c.r, c.g, c.b, c.a);
    SDL_SetColorKey(src, SDL_SRCCOLORKEY, GetPixel(src, 2, 1));   // keyed pixels are saved, not dropped
    // With surface alpha and a key both active, a saver that simply blitted the source would blend
    // or skip pixels.
    SDL_SetAlpha(src, SDL_SRCALPHA, 90);
    ASSERT_EQ(0, IImage->SavePNG("out/rt.png", src, 6));
    SDL_Surface* back = IImage->LoadPNG("out/rt.png");
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(c.loadedBpp, back->format->BitsPerPixel);
    for (int y = 0; y < src->h; y++)
        for (int x = 0; x < src->w; x++)
        {
            ASSERT_LE(ColourDistance(src, x, y, back, x, y), c.tolerance) << x << "," << y;
            if (c.a)
            {
                Uint8 r, g, b, a0, a1;
                // Only the alpha values matter here; the colours were compared above, so r, g and
                // b are overwritten.
                SDL_GetRGBA(GetPixel(src, x, y), src->format, &r, &g, &b, &a0);
                SDL_GetRGBA(GetPixel(back, x, y), back->format, &r, &g, &b, &a1);
                ASSERT_EQ(a0, a1) << x << "," << y;
            }
        }
    EXPECT_EQ(90, src->format->alpha);   // the saved surface is left as it was
    EXPECT_TRUE(src->flags & SDL_SRCCOLORKEY);
    // 0xFFFFFFFF marks a loaded surface without a key, since 0 would be a valid key for black.
    EXPECT_EQ(0xFFFFFFFFu, back->format->colorkey);
    SDL_FreeSurface(back);
    SDL_FreeSurface(src);
}

INSTANTIATE_TEST_SUITE_P(Cases, PngRoundTrip, ::testing::ValuesIn(kPngRoundTrips),
                         [](const ::testing::TestParamInfo<PngRoundTripCase>& i) { return std::string(i.param.name); });

// No screen is open, so the image stays 8-bit and its key stays palette index 3.
TEST_F(ImageFiles, PaletteKeySurvivesPngRoundTrip)
{
    SDL_Surface* src = PatternSurface(6, 4, 8, 0, 0, 0, 0);
    SDL_SetColorKey(src, SDL_SRCCOLORKEY, 3);
    ASSERT_EQ(0, IImage->SavePNG("key.png", src, 9));
    SDL_Surface* back = IImage->LoadPNG("key.png");
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(8, back->format->BitsPerPixel);
    EXPECT_TRUE(back->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(3u, back->format->colorkey);
    EXPECT_EQ("", kelvaron_test::ComparePixels(src, back));
    SDL_FreeSurface(back);
    SDL_FreeSurface(src);
}

// A 32-bit surface has no palette, so index 3 would be meaningless there; the key must become the
// colour that index 3 stood for, mapped to the new format.
TEST_F(ImageFiles, PaletteKeySurvivesDisplayConversion)
{
    OpenScreen();
    SDL_Surface* src = PatternSurface(6, 4, 8, 0, 0, 0, 0);
    SDL_SetColorKey(src, SDL_SRCCOLORKEY, 3);
    ASSERT_EQ(0, IImage->SavePNG("key.png", src, 9));
    SDL_Surface* back = IImage->LoadPNG("key.png");
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(32, back->format->BitsPerPixel);
    ASSERT_TRUE(back->flags & SDL_SRCCOLORKEY);
    const SDL_Color& k = src->format->palette->colors[3];
    EXPECT_EQ(SDL_MapRGB(back->format, k.r, k.g, k.b), back->format->colorkey);
    SDL_FreeSurface(back);
    SDL_FreeSurface(src);
}

// Level 15 must give the same bytes as 9, the highest. At level 0 the data is stored uncompressed,
// so each row can be found in the file as it stands.
TEST_F(ImageFiles, SavePngClampsLevelAndLevelZeroStoresRawRows)
{
    SDL_Surface* src = PatternSurface(16, 8, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    ASSERT_EQ(0, IImage->SavePNG("l15.png", src, 15));
    ASSERT_EQ(0, IImage->SavePNG("l9.png", src, 9));
    ASSERT_EQ(0, IImage->SavePNG("l0.png", src, 0));
    EXPECT_EQ(ReadFile("l9.png"), ReadFile("l15.png"));
    std::string raw = ReadFile("l0.png");
    for (int y = 0; y < src->h; y++)   // filter byte None, then the row as it is
    {
        std::string row(1, '\0');
        // The pitch steps between rows, but only 16 * 3 = 48 bytes are taken, leaving out any
        // padding at the end of a row.
        row.append(static_cast<const char*>(src->pixels) + y * src->pitch, 16 * 3);
        EXPECT_NE(std::string::npos, raw.find(row)) << "row " << y;
    }
    SDL_FreeSurface(src);
}

TEST_F(ImageFiles, PngFromMemoryMatchesFile)
{
    SDL_Surface* src = PatternSurface(7, 3, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    ASSERT_EQ(0, IImage->SavePNG("m.png", src, 6));
    std::string bytes = ReadFile("m.png");
    SDL_Surface* fromMemory = IImage->LoadPNG(bytes.data(), int(bytes.size()));
    ASSERT_NE(nullptr, fromMemory);
    EXPECT_EQ("", kelvaron_test::ComparePixels(src, fromMemory));
    EXPECT_EQ(nullptr, IImage->LoadPNG(bytes.data(), 0));
    // Half of the file is a stream that breaks off early; the loader must return null and set the
    // SDL error instead of handing back a partial image.
    EXPECT_EQ(nullptr, IImage->LoadPNG(bytes.data(), int(bytes.size()) / 2));
    EXPECT_STREQ("Error reading the PNG file.", SDL_GetError());
    SDL_FreeSurface(fromMemory);
    SDL_FreeSurface(src);
}

// One image with alpha and two without are loaded with the screen open, then one is loaded again
// with conversion off. The alpha channel must survive conversion, and the opaque images must grow
// from 3 to 4 bytes per pixel without gaining a key.
TEST_F(ImageFiles, DisplayConversionFollowsTheSwitch)
{
    OpenScreen();
    SDL_Surface* rgba = PatternSurface(5, 5, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    SDL_Surface* rgb = PatternSurface(5, 5, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    ASSERT_EQ(0, IImage->SavePNG("a.png", rgba, 6));
    ASSERT_EQ(0, IImage->SavePNG("b.png", rgb, 6));
    ASSERT_EQ(1, IImage->SaveBMP("c.bmp", rgb));

    SDL_Surface* a = IImage->LoadPNG("a.png");
    SDL_Surface* b = IImage->LoadPNG("b.png");
    SDL_Surface* c = IImage->LoadBMP("c.bmp");
    EXPECT_EQ(Kelvaron.screen->format->Rmask, a->format->Rmask);   // display format with alpha
    EXPECT_NE(0u, a->format->Amask);
    EXPECT_EQ(255, a->format->alpha);
    for (SDL_Surface* s : {b, c})
    {
        EXPECT_EQ(4, s->format->BytesPerPixel);
        EXPECT_FALSE(s->flags & SDL_SRCCOLORKEY);
        EXPECT_EQ(0xFFFFFFFFu, s->format->colorkey);
    }
    kelvaron::SetAutomaticConversion(0);
    SDL_Surface* d = IImage->LoadPNG("b.png");
    EXPECT_EQ(3, d->format->BytesPerPixel);
    // The no-key value is set even when the surface is not converted.
    EXPECT_EQ(0xFFFFFFFFu, d->format->colorkey);
    // The screen is missing from this list because SDL owns the surface from SDL_SetVideoMode.
    for (SDL_Surface* s : {a, b, c, d, rgba, rgb})
        SDL_FreeSurface(s);
}

TEST_F(ImageFiles, TellsFormatsApartByContent)
{
    SDL_Surface* src = PatternSurface(4, 4, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    ASSERT_EQ(0, IImage->SavePNG("p.png", src, 6));
    ASSERT_EQ(1, IImage->SaveBMP("sub/b.bmp", src));
    // P is not a hex digit, so the escape ends before it and the file holds just two bytes, a
    // cut-off PNG signature.
    WriteFile("short.png", "\x89P");
    EXPECT_EQ(1, IImage->isPNG("p.png"));
    EXPECT_EQ(0, IImage->isPNG("sub/b.bmp"));
    EXPECT_EQ(0, IImage->isPNG("short.png"));
    // A file that cannot be found gives -1, apart from 0 for a file that is not a PNG.
    EXPECT_EQ(-1, IImage->isPNG("missing.png"));
    EXPECT_EQ(1, IImage->isBMP("sub/b.bmp"));
    EXPECT_EQ(0, IImage->isBMP("p.png"));
    EXPECT_EQ(0, IImage->isBMP(nullptr));
    EXPECT_EQ(nullptr, IImage->LoadIMG("missing.png"));
    for (const char* path : {"p.png", "sub/b.bmp"})
    {
        SDL_Surface* s = IImage->LoadIMG(path);
        ASSERT_NE(nullptr, s) << path;
        // The index walks the 4 by 4 image row by row; 6, for example, is x 2, y 1.
        for (int i = 0; i < 16; i++)
            ASSERT_EQ(0, ColourDistance(src, i % 4, i / 4, s, i % 4, i / 4)) << path << " pixel " << i;
        SDL_FreeSurface(s);
    }
    SDL_FreeSurface(src);
}

TEST_F(ImageFiles, NullSurfacesAndMissingFilesAreLogged)
{
    // SavePNG returns 0 for a null surface as well as for a successful save, so the log line is
    // what tells the two apart. For SaveBMP 0 means failure only.
    EXPECT_EQ(0, IImage->SavePNG("x.png", nullptr, 6));
    EXPECT_EQ(0, IImage->SaveBMP("x.bmp", nullptr));
    EXPECT_EQ(nullptr, IImage->LoadBMP("none.bmp"));
    EXPECT_TRUE(Logged(" . [IImage->SavePNG(x.png,6)] Error: surface is null.\n"));
    EXPECT_TRUE(Logged(" . [IImage->SaveBMP(x.bmp,0)] Error: surface is null.\n"));
    EXPECT_TRUE(Logged(" . [IImage->LoadBMP(none.bmp)] Error: file not found.\n"));
    SDL_Surface* s = PatternSurface(1, 1, 24, 0, 0, 0, 0);
    // No directory can be created under /proc, so the file cannot be opened whatever the user's
    // rights, which gives the -1 result.
    EXPECT_EQ(-1, IImage->SavePNG("/proc/none/x.png", s, 6));
    SDL_FreeSurface(s);
}

} // namespace
