#include "GLTestSupport.h"

#include <set>
#include <utility>

using namespace kelvaron_test;

namespace
{

using GLScreen = GLTest;

TEST_F(GLScreen, CodeSixtyFourOpensAnOpenGLWindow)
{
    EXPECT_EQ(1, Kelvaron.IsGL());
    EXPECT_EQ(64, Kelvaron.renderer);
    EXPECT_EQ(kWidth, Kelvaron.screen->w);
    EXPECT_EQ(0, Kelvaron.screen->clip_rect.x);
    EXPECT_EQ(kWidth, Kelvaron.screen->clip_rect.w);
    EXPECT_EQ(kHeight, Kelvaron.screen->clip_rect.h);
    EXPECT_EQ(std::string::npos, LogBody().find("Error")) << LogBody();
    EXPECT_EQ(std::string::npos, LogBody().find("single-buffer")) << LogBody();
}

// ReadScreen gives the screen top row first; after a smaller mode the
// drawable has the new size at once.
TEST_F(GLScreen, ReadScreenIsUprightAtEveryModeSize)
{
    for (int pass = 0; pass < 2; ++pass)
    {
        int w = pass ? 40 : kWidth, h = pass ? 30 : kHeight;
        if (pass)
        {
            ASSERT_TRUE(OpenMode(w, h));
        }
        Clear(0, 0, 0);
        IPrimitives->BoxRGBA(Kelvaron.screen, 0, 0, Sint16(w), 1, 255, 0, 0, 255);
        IPrimitives->BoxRGBA(Kelvaron.screen, 0, Sint16(h - 1), Sint16(w), Sint16(h), 0, 0, 255, 255);
        auto shot = Shot();
        ASSERT_NE(nullptr, shot);
        EXPECT_EQ(w, shot->w);
        EXPECT_EQ(h, shot->h);
        EXPECT_EQ((Rgb{255, 0, 0}), ColourAt(shot.get(), w - 1, 0)) << pass;
        EXPECT_EQ((Rgb{0, 0, 255}), ColourAt(shot.get(), w - 1, h - 1)) << pass;
        EXPECT_EQ((Rgb{0, 0, 0}), ColourAt(shot.get(), w / 2, h / 2)) << pass;
    }
}

// A pixel read from the screen is a value in the screen's format, from its
// own row: written back elsewhere it gives the same colour.
TEST_F(GLScreen, PixelsRoundTripAtEveryRow)
{
    SDL_Surface* screen = Kelvaron.screen;
    Clear(0, 0, 0);
    const int rows[] = {0, kHeight / 2, kHeight - 1};
    for (int y : rows)
    {
        IPrimitives->PutPixelRGBA(screen, 5, Sint16(y), 200, Uint8(y), 40, 255, 1);
        Uint32 v = IPrimitives->GetPixel(screen, 5, Sint16(y), 1);
        EXPECT_EQ(SDL_MapRGB(screen->format, 200, Uint8(y), 40), v) << y;
        IPrimitives->PutPixelColor(screen, 9, Sint16(y), v, 1);
        EXPECT_EQ((Rgb{200, y, 40}), At(9, y));
        EXPECT_EQ((Rgb{0, 0, 0}), At(9, y == 0 ? 1 : y - 1)) << "only row " << y << " is lit";
    }
    // Outside the screen the result is left alone.
    Uint32 v = 7;
    Kelvaron_GL::ReadPixel(screen, kWidth, 0, &v);
    EXPECT_EQ(7u, v);
}

std::set<std::pair<int, int>> Lit(SDL_Surface* s, Rgb colour)
{
    std::set<std::pair<int, int>> lit;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (ColourAt(s, x, y) == colour)
                lit.insert({x, y});
    return lit;
}

// Lines include both ends, boxes stop before their second corner, outlines
// include it: the same pixels as on a software surface.
TEST_F(GLScreen, PrimitivesLightTheSoftwarePixels)
{
    SDL_Surface* soft = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    Clear(0, 0, 0);
    for (SDL_Surface* s : {Kelvaron.screen, soft})
    {
        IPrimitives->LineRGBA(s, 2, 3, 20, 3, 255, 255, 0, 255);
        IPrimitives->LineRGBA(s, 30, 2, 30, 12, 255, 255, 0, 255);
        IPrimitives->LineRGBA(s, 40, 5, 45, 10, 255, 255, 0, 255);
        IPrimitives->LineRGBA(s, 50, 5, 50, 5, 255, 255, 0, 255);
        IPrimitives->BoxRGBA(s, 2, 20, 11, 29, 0, 255, 0, 255);
        IPrimitives->RectangleRGBA(s, 20, 20, 29, 29, 0, 0, 255, 255);
    }
    auto shot = Shot();
    for (Rgb colour : {Rgb{255, 255, 0}, Rgb{0, 255, 0}, Rgb{0, 0, 255}})
        EXPECT_EQ(Lit(soft, colour), Lit(shot.get(), colour)) << colour;
    EXPECT_EQ(81u, Lit(shot.get(), Rgb{0, 255, 0}).size());
    SDL_FreeSurface(soft);
}

// Points and lines take the state's colour multipliers and alpha.
TEST_F(GLScreen, PointsObeyTheBlitState)
{
    Clear(0, 0, 0);
    Kelvaron_GL::SetBlitColor(255, 128, 0);
    IPrimitives->PutPixelRGBA(Kelvaron.screen, 3, 3, 200, 200, 200, 255, 1);
    EXPECT_EQ((Rgb{200, 100, 0}), At(3, 3));
    Kelvaron_GL::ResetBlitState();
    Kelvaron_GL::SetBlitAlpha(128);
    IPrimitives->PutPixelRGBA(Kelvaron.screen, 4, 3, 200, 200, 200, 255, 1);
    EXPECT_NEAR(100, At(4, 3).g, 1);
}

struct SaveCase
{
    const char* name;
    int (*save)(const char* path);
};

const SaveCase kSaves[] = {
    {"png", [](const char* path) { return IImage->SavePNG(path, Kelvaron.screen, 6) == 0 ? 1 : 0; }},
    {"bmp", [](const char* path) { return IImage->SaveBMP(path, Kelvaron.screen); }},
};

class GLScreenSave : public GLTest, public ::testing::WithParamInterface<SaveCase>
{
};

// Saving the screen saves what was drawn, read back.
TEST_P(GLScreenSave, WritesWhatWasDrawn)
{
    Clear(10, 20, 30);
    IPrimitives->BoxRGBA(Kelvaron.screen, 4, 4, 8, 6, 250, 0, 0, 255);
    ASSERT_EQ(1, GetParam().save("shot.img"));
    SDL_Surface* back = IImage->LoadIMG("shot.img");
    ASSERT_NE(nullptr, back);
    EXPECT_EQ(kWidth, back->w);
    EXPECT_EQ(kHeight, back->h);
    EXPECT_EQ((Rgb{250, 0, 0}), ColourAt(back, 4, 4));
    EXPECT_EQ((Rgb{10, 20, 30}), ColourAt(back, 8, 6));
    Kelvaron.FreeSurface(back);
}

INSTANTIATE_TEST_SUITE_P(Cases, GLScreenSave, ::testing::ValuesIn(kSaves),
                         [](const ::testing::TestParamInfo<SaveCase>& i) { return std::string(i.param.name); });

// Blits from the screen read it back: onto a surface, and onto the screen.
TEST_F(GLScreen, BlitsFromTheScreen)
{
    Clear(0, 0, 0);
    IPrimitives->BoxRGBA(Kelvaron.screen, 2, 2, 4, 4, 0, 200, 0, 255);
    SDL_Surface* copy = Solid(4, 4, 9, 9, 9);
    SDL_Rect from{1, 1, 4, 4};
    ASSERT_EQ(0, Kelvaron.Blit(Kelvaron.screen, &from, copy, nullptr));
    EXPECT_EQ((Rgb{0, 200, 0}), ColourAt(copy, 1, 1));
    EXPECT_EQ((Rgb{0, 0, 0}), ColourAt(copy, 0, 0));
    SDL_Rect at{20, 20, 0, 0};
    ASSERT_EQ(0, Kelvaron.Blit(Kelvaron.screen, &from, Kelvaron.screen, &at));
    EXPECT_EQ((Rgb{0, 200, 0}), At(21, 21));
    SDL_FreeSurface(copy);
}

} // namespace
