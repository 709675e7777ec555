#include "GLTestSupport.h"

using namespace kelvaron_test;

namespace
{

SDL_Surface* Gradient4()
{
    SDL_Surface* s = Solid(4, 4, 0, 0, 0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            Put(s, x, y, Uint8(40 + x * 60), Uint8(30 + y * 70), Uint8(90));
    return s;
}

struct TransformCase
{
    const char* name;
    SDL_Surface* (*apply)(SDL_Surface* src, SDL_Surface* dst, SDL_Rect* at);
};

const TransformCase kTransforms[] = {
    {"mirror", [](SDL_Surface* s, SDL_Surface* d, SDL_Rect* at) { return IScreenFX->Mirror(s, nullptr, d, at); }},
    {"flip", [](SDL_Surface* s, SDL_Surface* d, SDL_Rect* at) { return IScreenFX->Flip(s, nullptr, d, at); }},
    {"rotate_90", [](SDL_Surface* s, SDL_Surface* d, SDL_Rect* at) { return IScreenFX->Rotate(s, nullptr, 0, 90.0, d, at); }},
    {"rotate_270",
     [](SDL_Surface* s, SDL_Surface* d, SDL_Rect* at) { return IScreenFX->Rotate(s, nullptr, 0, -90.0, d, at); }},
    {"resize_2x",
     [](SDL_Surface* s, SDL_Surface* d, SDL_Rect* at) { return IScreenFX->Resize(s, nullptr, 0, 8, 8, d, at); }},
};

class GLTransform : public GLTest, public ::testing::WithParamInterface<TransformCase>
{
};

// A texture transformed onto the screen by the renderer shows what the pixel
// path computes, and leaves the blit state as it found it.
TEST_P(GLTransform, RendererDrawsWhatThePixelPathComputes)
{
    SDL_Surface* plain = Gradient4();
    SDL_Surface* expected = GetParam().apply(plain, nullptr, nullptr);
    ASSERT_NE(nullptr, expected);
    SDL_Surface* texture = Gradient4();
    ASSERT_EQ(1, Kelvaron.Surface2Texture(texture));
    Clear(0, 0, 0);
    SDL_Rect at{10, 10, 0, 0};
    EXPECT_EQ(Kelvaron.screen, GetParam().apply(texture, Kelvaron.screen, &at));
    SDL_Rect after{30, 10, 0, 0};
    Kelvaron.Blit(texture, nullptr, Kelvaron.screen, &after);
    auto shot = Shot();
    for (int y = 0; y < expected->h; ++y)
        for (int x = 0; x < expected->w; ++x)
            EXPECT_EQ(ColourAt(expected, x, y), ColourAt(shot.get(), 10 + x, 10 + y)) << x << "," << y;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(ColourAt(texture, x, y), ColourAt(shot.get(), 30 + x, 10 + y)) << "state kept " << x;
    // Onto any other surface a texture takes the pixel path.
    SDL_Surface* other = Solid(12, 12, 0, 0, 0);
    SDL_Surface* reference = Solid(12, 12, 0, 0, 0);
    SDL_Rect origin{2, 2, 0, 0};
    EXPECT_EQ(other, GetParam().apply(texture, other, &origin));
    origin = SDL_Rect{2, 2, 0, 0};
    GetParam().apply(plain, reference, &origin);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x)
            ASSERT_EQ(ColourAt(reference, x, y), ColourAt(other, x, y)) << "pixel path at " << x << "," << y;
    SDL_FreeSurface(reference);
    SDL_FreeSurface(other);
    SDL_FreeSurface(expected);
    SDL_FreeSurface(plain);
    Kelvaron.FreeSurface(texture);
}

INSTANTIATE_TEST_SUITE_P(Cases, GLTransform, ::testing::ValuesIn(kTransforms),
                         [](const ::testing::TestParamInfo<TransformCase>& i) { return std::string(i.param.name); });

using GLEffects = GLTest;

// Tints of a texture are drawn by the renderer with its colour multipliers;
// pixel effects on the screen work on a read-back copy.
TEST_F(GLEffects, TintsAndPixelEffectsInOpenGLMode)
{
    SDL_Surface* texture = Solid(2, 2, 200, 200, 200);
    ASSERT_EQ(1, Kelvaron.Surface2Texture(texture));
    Clear(0, 0, 0);
    IScreenFX->RenderFX(texture, Kelvaron.screen, 11);
    EXPECT_EQ((Rgb{100, 200, 100}), At(1, 1));   // 200 × 128 × 258 >> 16 = 100
    IScreenFX->RenderFX(texture, Kelvaron.screen, 1);   // pixel work only: refused for a texture
    EXPECT_EQ((Rgb{100, 200, 100}), At(1, 1));
    IScreenFX->RenderFX(Kelvaron.screen, Kelvaron.screen, 1);   // posterize: c / 85 × 85
    EXPECT_EQ((Rgb{85, 170, 85}), At(1, 1));
    EXPECT_EQ(1, IScreenFX->GammaCorrect(Kelvaron.screen, 200, 100, 100));
    EXPECT_EQ((Rgb{170, 170, 85}), At(1, 1));   // only 71..179 scale: 85 × 2 = 170
    Kelvaron.FreeSurface(texture);
}

// A fade ends with the colour drawn over the area. (Mesa's software buffers
// keep the back buffer across the swap, where the last frame was drawn.)
TEST_F(GLEffects, FadeEndsOnTheColour)
{
    Clear(0, 40, 0);
    SDL_Rect area{8, 8, 10, 10};
    ASSERT_EQ(1, IScreenFX->FadeToColor(0, 0, 240, 60, &area));
    EXPECT_EQ((Rgb{0, 0, 240}), At(10, 10));
    EXPECT_EQ((Rgb{0, 40, 0}), At(2, 2));
}

} // namespace
