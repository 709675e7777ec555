/*
 * Stores surfaces as "IMG" blocks in a DPF package and loads them back, checking the pixels, the
 * header, alpha, colour key and log text. Save and Load take either a package path or a handle
 * from IStuffDPF, and a handle stays open until the test closes it. With a screen open, loaded
 * images are converted to its format, except for 8-bit ones.
 */
#include "GraphicsTestSupport.h"
#include "support/TestSupport.h"

namespace
{

using kelvaron_test::ComparePixels;
using kelvaron_test::GetPixel;
using kelvaron_test::PatternSurface;

class ImagePackage : public kelvaron_test::LibraryTest
{
protected:
    bool Logged(const std::string& line) const { return Log().find(line) != std::string::npos; }
    void OpenScreen() { Kelvaron.screen = SDL_SetVideoMode(32, 32, 32, SDL_SWSURFACE); }
    // The colour-key field of a stored "IMG" block (offset 40).
    Uint32 StoredKey(const char* package, const char* name)
    {
        int h = IStuffDPF->Open(package);
        DPF_BlockData b = {};
        Uint32 key = 0;
        // The bytes are stored lowest first: 03 02 01 00 gives 0x00010203. The top byte is cast
        // first because shifting a value of 128 or more by 24 would overflow an int.
        if (IStuffDPF->LoadBlock(h, "IMG", name, &b) > 44)
            key = b.data[40] | (b.data[41] << 8) | (b.data[42] << 16) | (Uint32(b.data[43]) << 24);
        // The loaded block is released before its package is closed.
        IStuffDPF->FreeBlock(&b);
        IStuffDPF->Close(h);
        return key;
    }
};

TEST_F(ImagePackage, RoundTripKeepsFormatPixelsAlphaKeyAndHeader)
{
    // A width of 9 at 24 bits gives 27-byte rows with padding, so the round trip also covers rows
    // whose pitch exceeds their data.
    SDL_Surface* src = PatternSurface(9, 7, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_SetColorKey(src, SDL_SRCCOLORKEY, GetPixel(src, 1, 1));
    SDL_SetAlpha(src, SDL_SRCALPHA, 128);
    EXPECT_GT(IImage->Save("pack/p.dpf", "picture", src), 0);
    sHeaderIPF h = {};
    SDL_Surface* back = IImage->Load("pack/p.dpf", "picture", &h);
    ASSERT_NE(nullptr, back);
    EXPECT_EQ("", ComparePixels(src, back));
    EXPECT_EQ(src->format->Rmask, back->format->Rmask);
    EXPECT_TRUE(back->flags & SDL_SRCALPHA);
    EXPECT_EQ(128, back->format->alpha);
    EXPECT_TRUE(back->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(src->format->colorkey, back->format->colorkey);
    EXPECT_EQ(9, h.width);
    EXPECT_EQ(7, h.height);
    EXPECT_EQ(24, h.bpp);
    EXPECT_EQ(128, h.alpha);
    EXPECT_EQ(src->format->colorkey, h.colorKey);
    EXPECT_STREQ("picture", h.name);
    SDL_FreeSurface(back);
    SDL_FreeSurface(src);
}

// SDL leaves the colorkey field at 0 when no key is set. Storing that 0 as it is would turn black
// into the transparent colour on loading, so the key flag has to decide what is written.
TEST_F(ImagePackage, SurfaceWithoutKeyIsStoredWithNoKeyValue)
{
    SDL_Surface* src = PatternSurface(4, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    kelvaron_test::PutPixel(src, 0, 0, 0);   // black must stay opaque
    ASSERT_EQ(0u, src->format->colorkey);
    EXPECT_GT(IImage->Save("p.dpf", "plain", src), 0);
    EXPECT_EQ(0xFFFFFFFFu, StoredKey("p.dpf", "plain"));
    SDL_Surface* back = IImage->Load("p.dpf", "plain", nullptr);
    ASSERT_NE(nullptr, back);
    EXPECT_FALSE(back->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(0xFFFFFFFFu, back->format->colorkey);
    SDL_FreeSurface(back);
    SDL_FreeSurface(src);
}

TEST_F(ImagePackage, DisplayConversionOfLoadedBlocks)
{
    OpenScreen();
    SDL_Surface* rgba = PatternSurface(4, 4, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    SDL_Surface* rgb = PatternSurface(4, 4, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_SetAlpha(rgb, SDL_SRCALPHA, 128);
    SDL_Surface* pal = PatternSurface(4, 4, 8, 0, 0, 0, 0);
    // One handle serves all the saves and loads, so the blocks are read back before the package is
    // closed.
    int h = IStuffDPF->Create("p.dpf");
    EXPECT_GT(IImage->Save(h, "rgba", rgba), 0);
    EXPECT_GT(IImage->Save(h, "rgb", rgb), 0);
    EXPECT_GT(IImage->Save(h, "pal", pal), 0);

    SDL_Surface* a = IImage->Load(h, "rgba", nullptr);
    EXPECT_NE(0u, a->format->Amask);
    EXPECT_EQ(255, a->format->alpha);
    // The 0x0 in the message is the null header pointer passed to Load.
    EXPECT_TRUE(Logged("[IImage->Load('p.dpf','rgba',0x0)] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n"));
    SDL_Surface* b = IImage->Load(h, "rgb", nullptr);
    EXPECT_EQ(4, b->format->BytesPerPixel);
    // The surface alpha of 128 must be carried over to the converted surface.
    EXPECT_EQ(128, b->format->alpha);
    EXPECT_EQ(0xFFFFFFFFu, b->format->colorkey);
    SDL_Surface* c = IImage->Load(h, "pal", nullptr);
    // Palette images keep their 8 bits and full palette even with a 32-bit screen; Load only logs
    // a warning.
    EXPECT_EQ(8, c->format->BitsPerPixel);
    EXPECT_EQ(0, std::memcmp(pal->format->palette->colors, c->format->palette->colors, 256 * sizeof(SDL_Color)));
    EXPECT_TRUE(Logged("[IImage->Load('p.dpf','pal',0x0)] Warning: 8bits surface loaded, it could be a different screen format.\n"));
    IStuffDPF->Close(h);
    for (SDL_Surface* s : {a, b, c, rgba, rgb, pal})
        SDL_FreeSurface(s);
}

TEST_F(ImagePackage, SecondSaveOfANameIsRefused)
{
    SDL_Surface* first = PatternSurface(3, 3, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_Surface* second = PatternSurface(5, 5, 24, 0xFF, 0xFF00, 0xFF0000, 0);
    EXPECT_GT(IImage->Save("p.dpf", "same", first), 0);
    EXPECT_EQ(-1, IImage->Save("p.dpf", "same", second));
    SDL_Surface* back = IImage->Load("p.dpf", "same", nullptr);
    ASSERT_NE(nullptr, back);
    // Width 3 rather than 5 shows that the refused save left the first image in place.
    EXPECT_EQ(3, back->w);
    SDL_FreeSurface(back);
    SDL_FreeSurface(first);
    SDL_FreeSurface(second);
}

TEST_F(ImagePackage, MissingOrDamagedBlocksAreLogged)
{
    int h = IStuffDPF->Create("p.dpf");
    // Sixty bytes reach past the key field, so the block is not simply too short for it: two
    // little-endian 5s, then zeros.
    unsigned char junk[60] = {5, 0, 0, 0, 5, 0, 0, 0};
    DPF_BlockData b = {};
    std::strcpy(b.name, "junk");
    std::strcpy(b.type, "IMG");
    b.size = sizeof(junk);
    // Here data points at a stack array, so this block must not be passed to FreeBlock.
    b.data = junk;
    ASSERT_GT(IStuffDPF->AddData(h, &b), 0);
    EXPECT_EQ(nullptr, IImage->Load(h, "none", nullptr));
    EXPECT_EQ(nullptr, IImage->Load(h, "junk", nullptr));
    // Handle 0 and a package that does not exist both give null, as a missing name does.
    EXPECT_EQ(nullptr, IImage->Load(0, "none", nullptr));
    EXPECT_EQ(nullptr, IImage->Load("absent.dpf", "none", nullptr));
    // Save reports an invalid call with 0, while a name already taken gives -1; success is above
    // 0.
    EXPECT_EQ(0, IImage->Save(0, "x", nullptr));
    IStuffDPF->Close(h);
    EXPECT_TRUE(Logged(" . [IImage->Load('p.dpf','none',0x0)] Error: image not found.\n"));
    EXPECT_TRUE(Logged(" . [IImage->Load('p.dpf','junk',0x0)] Error: image block is damaged.\n"));
}

} // namespace
