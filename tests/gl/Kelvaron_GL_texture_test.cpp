#include "GLTestSupport.h"

#include <GL/gl.h>

#include <cstdio>
#include <utility>

using namespace kelvaron_test;

namespace
{

using GLTexture = GLTest;

SDL_Surface* Gradient(int w, int h)
{
    SDL_Surface* s = Solid(w, h, 0, 0, 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(s, x, y, Uint8(x * 20), Uint8(y * 30), Uint8(100 + x + y));
    return s;
}

// A surface split into several textures draws and reads back seamlessly.
TEST_F(GLTexture, SplitSurfaceDrawsAndReadsBackWhole)
{
    kelvaron::GLSetTileLimit(4);
    SDL_Surface* pic = Gradient(10, 7);
    ASSERT_EQ(1, Kelvaron.Surface2Texture(pic));
    Clear(0, 0, 0);
    SDL_Rect at{3, 2, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    auto shot = Shot();
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_EQ(ColourAt(pic, x, y), ColourAt(shot.get(), 3 + x, 2 + y)) << x << "," << y;
    // Texels of a texture surface read back in the surface's own format.
    EXPECT_EQ(SDL_MapRGB(pic->format, 180, 180, 115), IPrimitives->GetPixel(pic, 9, 6, 1));
    EXPECT_EQ(SDL_MapRGB(pic->format, 20, 0, 101), IPrimitives->GetPixel(pic, 1, 0, 1));
    Kelvaron.FreeSurface(pic);
}

// Taller than the largest texture OpenGL takes: split, not refused. (SDL
// makes no surface wider than 16383 pixels, but heights go to 65535.)
TEST_F(GLTexture, SurfaceBeyondTheLargestTexture)
{
    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    ASSERT_GT(largest, 0);
    if (largest + 5 > 65535 || largest - 1 > 32767)
        GTEST_SKIP() << "texture limit " << largest << " lies beyond what SDL surfaces and rectangles reach";
    SDL_Surface* pic = Solid(1, largest + 5, 0, 0, 255);
    ASSERT_NE(nullptr, pic);
    Put(pic, 0, largest + 2, 255, 0, 0);
    ASSERT_EQ(1, Kelvaron.Surface2Texture(pic));
    SDL_Rect from{0, Sint16(largest - 1), 1, 6};
    SDL_Rect at{0, 0, 0, 0};
    Kelvaron.Blit(pic, &from, Kelvaron.screen, &at);
    EXPECT_EQ((Rgb{0, 0, 255}), At(0, 0));
    EXPECT_EQ((Rgb{255, 0, 0}), At(0, 3));
    EXPECT_EQ((Rgb{0, 0, 255}), At(0, 5));
    Kelvaron.FreeSurface(pic);
}

// Pixels changed by a draw through the library reach the texture.
TEST_F(GLTexture, DrawsOntoATextureSurfaceAreUploadedAgain)
{
    SDL_Surface* pic = Solid(4, 4, 0, 80, 0);
    ASSERT_EQ(1, Kelvaron.Surface2Texture(pic));
    SDL_Rect at{0, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ((Rgb{0, 80, 0}), At(1, 1));
    IPrimitives->BoxRGBA(pic, 0, 0, 4, 4, 90, 0, 0, 255);
    at = SDL_Rect{0, 0, 0, 0};
    Kelvaron.Blit(pic, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ((Rgb{90, 0, 0}), At(1, 1));
    Kelvaron.FreeSurface(pic);
}

// A freed texture surface's address coming back for a new surface does not
// make that surface a texture.
TEST_F(GLTexture, FreedSurfaceLeavesNoTextureBehind)
{
    EXPECT_EQ(1, Kelvaron.IsTexture(Kelvaron.screen));
    SDL_Surface* a = Solid(5, 5, 1, 2, 3);
    EXPECT_EQ(0, Kelvaron.IsTexture(a));
    ASSERT_EQ(1, Kelvaron.Surface2Texture(a));
    EXPECT_EQ(1, Kelvaron.IsTexture(a));
    SDL_FreeSurface(a);
    SDL_Surface* b = Solid(5, 5, 1, 2, 3);
    EXPECT_EQ(0, Kelvaron.IsTexture(b));
    ASSERT_EQ(1, Kelvaron.Surface2Texture(b));
    Kelvaron.FreeSurface(b);
    SDL_Surface* c = Solid(5, 5, 1, 2, 3);
    EXPECT_EQ(0, Kelvaron.IsTexture(c));
    SDL_FreeSurface(c);
}

// The two upload counters, as the last video information dump gives them.
std::pair<int, int> Uploads(const std::string& log)
{
    const std::string key = "Surface to Texture conversions: at loading time ";
    std::size_t at = log.rfind(key);
    if (at == std::string::npos)
        return {-1, -1};
    int load = -1, run = -1;
    std::sscanf(log.c_str() + at + key.size(), "%d and at running time %d", &load, &run);
    return {load, run};
}

// Loaders turn images into textures while automatic conversion is on, and
// count them; the textures survive a mode change.
TEST_F(GLTexture, LoadedImagesBecomeTextures)
{
    SDL_Surface* pic = Gradient(6, 3);
    ASSERT_EQ(1, IImage->SaveBMP("pic.bmp", pic));
    Kelvaron.VideoInfo();
    std::pair<int, int> before = Uploads(Log());
    SDL_Surface* loaded = IImage->LoadBMP("pic.bmp");
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(1, Kelvaron.IsTexture(loaded));
    Kelvaron.SurfaceAutomaticConversion(0);
    SDL_Surface* plain = IImage->LoadBMP("pic.bmp");
    Kelvaron.SurfaceAutomaticConversion(1);
    EXPECT_EQ(0, Kelvaron.IsTexture(plain));
    SDL_Rect at{0, 0, 0, 0};
    Kelvaron.Blit(plain, nullptr, Kelvaron.screen, &at);   // uploaded for this draw only
    Kelvaron.VideoInfo();
    std::pair<int, int> after = Uploads(Log());
    EXPECT_EQ(before.first + 1, after.first);
    EXPECT_EQ(before.second + 1, after.second);

    ASSERT_TRUE(OpenMode(kWidth + 8, kHeight));
    EXPECT_EQ(1, Kelvaron.IsTexture(loaded));
    Kelvaron.Blit(loaded, nullptr, Kelvaron.screen, &at);
    EXPECT_EQ(ColourAt(pic, 5, 2), At(5, 2));
    Kelvaron.FreeSurface(loaded);
    Kelvaron.FreeSurface(plain);
    SDL_FreeSurface(pic);
}

} // namespace
