#include "GLTestSupport.h"

#include <cstdlib>

using namespace kelvaron_test;

namespace
{

// A 4 x 2 picture of eight distinct colours, in any depth.
const Rgb kPicture[2][4] = {
    {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}},
    {{0, 255, 255}, {255, 0, 255}, {255, 255, 255}, {128, 64, 32}},
};

struct DepthCase
{
    const char* name;
    int bpp;
    Uint32 rmask, gmask, bmask, amask;
    bool perPixelAlpha;   // SDL_SRCALPHA with an alpha channel
};

const DepthCase kDepths[] = {
    {"palette_8", 8, 0, 0, 0, 0, false},
    {"rgb_555", 15, 0x7C00, 0x03E0, 0x001F, 0, false},
    {"rgb_565", 16, 0xF800, 0x07E0, 0x001F, 0, false},
    {"rgb_24", 24, 0xFF0000, 0xFF00, 0xFF, 0, false},
    {"xrgb_32", 32, 0xFF0000, 0xFF00, 0xFF, 0, false},
    {"xbgr_32", 32, 0xFF, 0xFF00, 0xFF0000, 0, false},
    {"rgba_32_per_pixel", 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000, true},
};

SDL_Surface* Picture(const DepthCase& c)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 2, c.bpp, c.rmask, c.gmask, c.bmask, c.amask);
    if (c.bpp == 8)
    {
        SDL_Color colours[8];
        for (int i = 0; i < 8; ++i)
        {
            const Rgb& p = kPicture[i / 4][i % 4];
            colours[i] = SDL_Color{Uint8(p.r), Uint8(p.g), Uint8(p.b), 0};
        }
        SDL_SetColors(s, colours, 0, 8);
    }
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
            Put(s, x, y, Uint8(kPicture[y][x].r), Uint8(kPicture[y][x].g), Uint8(kPicture[y][x].b));
    if (!c.perPixelAlpha)
        SDL_SetAlpha(s, 0, 255);
    return s;
}

class GLBlitDepth : public GLTest, public ::testing::WithParamInterface<DepthCase>
{
};

// Every depth lands on the screen as SDL's blit puts it onto a 32-bit
// software screen, uploaded once as a texture or for the one draw.
TEST_P(GLBlitDepth, DrawsWhatTheSoftwareBlitDraws)
{
    SDL_Surface* pic = Picture(GetParam());
    SDL_Surface* reference = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 2, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_BlitSurface(pic, nullptr, reference, nullptr);
    Clear(0, 0, 0);
    SDL_Rect at{10, 5, 0, 0};
    ASSERT_EQ(0, Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at));
    EXPECT_EQ(4, at.w);
    ASSERT_EQ(1, Kelvaron.Surface2Texture(pic));
    EXPECT_EQ(1, Kelvaron.IsTexture(pic));
    SDL_Rect at2{20, 5, 0, 0};
    ASSERT_EQ(0, Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at2));
    auto shot = Shot();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x)
        {
            Rgb expected = ColourAt(reference, x, y);
            EXPECT_EQ(expected, ColourAt(shot.get(), 10 + x, 5 + y)) << "temporary upload at " << x << "," << y;
            EXPECT_EQ(expected, ColourAt(shot.get(), 20 + x, 5 + y)) << "texture at " << x << "," << y;
        }
    EXPECT_EQ((Rgb{0, 0, 0}), ColourAt(shot.get(), 14, 5));
    SDL_FreeSurface(reference);
    Kelvaron.FreeSurface(pic);
}

INSTANTIATE_TEST_SUITE_P(Cases, GLBlitDepth, ::testing::ValuesIn(kDepths),
                         [](const ::testing::TestParamInfo<DepthCase>& i) { return std::string(i.param.name); });

using GLBlit = GLTest;

TEST_F(GLBlit, ColourKeyIsTransparentAndFollowsChanges)
{
    SDL_Surface* pic = Solid(3, 1, 200, 10, 10);
    Put(pic, 1, 0, 255, 0, 255);
    SDL_SetColorKey(pic, SDL_SRCCOLORKEY, SDL_MapRGB(pic->format, 255, 0, 255));
    ASSERT_EQ(1, Kelvaron.Surface2Texture(pic));
    Clear(0, 0, 90);
    SDL_Rect at{0, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ((Rgb{0, 0, 90}), At(1, 0));
    EXPECT_EQ((Rgb{200, 10, 10}), At(0, 0));
    // A new key after the upload is honoured at the next draw.
    SDL_SetColorKey(pic, SDL_SRCCOLORKEY, SDL_MapRGB(pic->format, 200, 10, 10));
    Clear(0, 0, 90);
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ((Rgb{0, 0, 90}), At(0, 0));
    EXPECT_EQ((Rgb{255, 0, 255}), At(1, 0));
    Kelvaron.FreeSurface(pic);
}

// Per-surface alpha and the state alpha multiply: a × alpha × 258 >> 16.
TEST_F(GLBlit, SurfaceAndStateAlphaBlend)
{
    SDL_Surface* pic = Solid(2, 2, 255, 255, 255);
    Clear(0, 0, 0);
    Kelvaron_GL::SetBlitAlpha(128);   // an opaque surface without any alpha flag
    SDL_Rect at{0, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    Rgb half = At(0, 0);
    EXPECT_NEAR(128, half.r, 1);
    SDL_SetAlpha(pic, SDL_SRCALPHA, 128);
    at = SDL_Rect{4, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);   // 128 × 128 → 64
    EXPECT_NEAR(64, At(4, 0).r, 1);
    Kelvaron_GL::SetBlitAlpha(255);
    at = SDL_Rect{8, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_NEAR(128, At(8, 0).r, 1);
    Kelvaron.FreeSurface(pic);
}

TEST_F(GLBlit, SavedStateComesBackUntinted)
{
    SDL_Surface* pic = Solid(2, 2, 200, 100, 50);
    Kelvaron_GL::SaveBlitState();
    Kelvaron_GL::SetBlitColor(255, 0, 0);
    SDL_Rect at{0, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ((Rgb{200, 0, 0}), At(0, 0));
    Kelvaron_GL::RestoreBlitState();
    at = SDL_Rect{4, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ((Rgb{200, 100, 50}), At(4, 0));
    SDL_FreeSurface(pic);
}

// An identity blit is cut to the clip rectangle and reports what it drew; a
// mirrored one (scale -1, 1 about half the width) lands in place, unclipped.
TEST_F(GLBlit, OnlyIdentityBlitsAreClipped)
{
    SDL_Surface* pic = Solid(4, 1, 0, 0, 0);
    for (int x = 0; x < 4; ++x)
        Put(pic, x, 0, Uint8(kPicture[0][x].r), Uint8(kPicture[0][x].g), Uint8(kPicture[0][x].b));
    Clear(0, 0, 0);
    SDL_Rect clip{0, 0, 12, 10};
    SDL_SetClipRect(Kelvaron.screen, &clip);
    SDL_Rect at{10, 2, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ(2, at.w);
    EXPECT_EQ((Rgb{255, 0, 0}), At(10, 2));
    EXPECT_EQ((Rgb{0, 0, 0}), At(12, 2));
    Kelvaron_GL::SetBlitScale(-1, 1);
    Kelvaron_GL::SetBlitCentre(2, 0);
    at = SDL_Rect{10, 4, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(kPicture[0][3 - x], At(10 + x, 4)) << x;
    SDL_FreeSurface(pic);
}

// Rotation turns clockwise on the screen, as the pixel path's Rotate does.
TEST_F(GLBlit, RotationMatchesThePixelPath)
{
    SDL_Surface* pic = Solid(2, 2, 0, 0, 0);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            Put(pic, x, y, Uint8(kPicture[y][x].r), Uint8(kPicture[y][x].g), Uint8(kPicture[y][x].b));
    SDL_Surface* turned = IScreenFX->Rotate(pic, nullptr, 0, 90.0, nullptr, nullptr);
    ASSERT_NE(nullptr, turned);
    Clear(0, 0, 0);
    Kelvaron_GL::SetBlitCentre(1, 1);
    Kelvaron_GL::SetBlitRotation(90);
    SDL_Rect at{10, 10, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    auto shot = Shot();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_EQ(ColourAt(turned, x, y), ColourAt(shot.get(), 10 + x, 10 + y)) << x << "," << y;
    SDL_FreeSurface(turned);
    SDL_FreeSurface(pic);
}

// Scale 2 with nearest texels repeats each pixel; linear filtering blends the
// two colours in between.
TEST_F(GLBlit, ScaleAndFilter)
{
    SDL_Surface* pic = Solid(2, 1, 0, 0, 0);
    Put(pic, 1, 0, 255, 255, 255);
    Kelvaron_GL::SetBlitScale(4, 1);
    SDL_Rect at{0, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ((Rgb{0, 0, 0}), At(3, 0));
    EXPECT_EQ((Rgb{255, 255, 255}), At(4, 0));
    Kelvaron_GL::SetBlitFilter(1);
    at = SDL_Rect{0, 2, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    Rgb mid = At(3, 2);
    EXPECT_GT(mid.r, 40);
    EXPECT_LT(mid.r, 215);
    SDL_FreeSurface(pic);
}

// Settings made before the OpenGL mode is set have no lasting effect.
TEST_F(GLBlit, SetVideoModeResetsTheState)
{
    Kelvaron_GL::SetBlitAlpha(10);
    Kelvaron_GL::SetBlitScale(3, 3);
    Kelvaron_GL::SaveBlitState();
    ASSERT_TRUE(OpenMode(kWidth, kHeight));
    Kelvaron_GL::RestoreBlitState();   // the slot was reset too
    SDL_Surface* pic = Solid(2, 2, 250, 250, 250);
    Clear(0, 0, 0);
    SDL_Rect at{0, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ((Rgb{250, 250, 250}), At(1, 1));
    EXPECT_EQ((Rgb{0, 0, 0}), At(2, 2));
    SDL_FreeSurface(pic);
}

// With the state cache, a second blit of the same texture under the same
// state is one OpenGL call: the draw itself.
TEST_F(GLBlit, RepeatedBlitIsOneCall)
{
    SDL_Surface* pic = Solid(8, 8, 10, 20, 30);
    SDL_SetAlpha(pic, SDL_SRCALPHA, 200);
    ASSERT_EQ(1, Kelvaron.Surface2Texture(pic));
    SDL_Rect at{0, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    unsigned long before = kelvaron::GLCallCount();
    at = SDL_Rect{9, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ(1u, kelvaron::GLCallCount() - before);
    Kelvaron.FreeSurface(pic);
}

} // namespace
