/*
 * Runs the colour and image fades on a 40x30 software screen and checks the finished picture, not
 * the steps on the way. The fixture first fills the screen with (1, 2, 3), so a pixel that still
 * holds this colour counts as untouched. The last test covers calls that must return 0.
 */
#include "fx/FxReference.h"
#include "support/TestSupport.h"

using namespace fx_test;

namespace
{

class ScreenFXFade : public kelvaron_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Kelvaron.screen = SDL_SetVideoMode(40, 30, 32, SDL_SWSURFACE);
        ASSERT_NE(nullptr, Kelvaron.screen);
        SDL_FillRect(Kelvaron.screen, nullptr, SDL_MapRGB(Kelvaron.screen->format, 1, 2, 3));
    }
    Uint32 Screen(int x, int y) { return Get(Kelvaron.screen, x, y); }
    Uint32 Rgb(int r, int g, int b) { return SDL_MapRGB(Kelvaron.screen->format, r, g, b); }
};

TEST_F(ScreenFXFade, ColourFadeEndsWithTheAreaFilledAndTheRestUntouched)
{
    SDL_Rect area{5, 4, 10, 8};
    ASSERT_EQ(1, IScreenFX->FadeToColor(200, 100, 50, 0, &area));
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool in = x >= 5 && x < 15 && y >= 4 && y < 12;
            ASSERT_EQ(in ? Rgb(200, 100, 50) : Rgb(1, 2, 3), Screen(x, y)) << x << "," << y;
        }
    // With no area given the whole screen is faded, so the far corner, outside the first
    // rectangle, must change too.
    ASSERT_EQ(1, IScreenFX->FadeToColor(9, 9, 9, 30));
    EXPECT_EQ(Rgb(9, 9, 9), Screen(39, 29));
}

TEST_F(ScreenFXFade, ImageFadeShowsTheImageAreaAndKeepsTheImagesAlpha)
{
    Surface img = Make32(20, 20);
    // Each pixel gets its own colour, at most (190, 190, 7), so a picture shifted by one pixel
    // would show.
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x)
            Set(img.get(), x, y, SDL_MapRGB(img->format, Uint8(x * 10), Uint8(y * 10), 7));
    SDL_SetAlpha(img.get(), SDL_SRCALPHA, 77);
    // The 6x7 part is cut to 3x2: screen pixel (2,3) shows image pixel (4,5), and (4,4) shows
    // (6,6).
    SDL_Rect at{2, 3, 3, 2}, part{4, 5, 6, 7};
    // A given screen rectangle imposes its size on the image area.
    ASSERT_EQ(1, IScreenFX->FadeToImage(img.get(), 0, &at, &part));
    EXPECT_EQ(Uint32(SDL_SRCALPHA), img->flags & SDL_SRCALPHA);
    EXPECT_EQ(77, img->format->alpha);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x) {
            bool in = x >= 2 && x < 2 + 3 && y >= 3 && y < 3 + 2;
            Uint32 want = in ? Get(img.get(), x - 2 + 4, y - 3 + 5) : Rgb(1, 2, 3);
            ASSERT_EQ(want, Screen(x, y)) << x << "," << y;
        }
    // Without a screen rectangle the screen area takes the image's size.
    SDL_SetAlpha(img.get(), 0, 255);
    ASSERT_EQ(1, IScreenFX->FadeToImage(img.get(), 0));
    EXPECT_EQ(0u, img->flags & SDL_SRCALPHA);
    // The last pixel of the image, then the first one diagonally past it.
    EXPECT_EQ(Get(img.get(), 19, 19), Screen(19, 19));
    EXPECT_EQ(Rgb(1, 2, 3), Screen(20, 20));
}

TEST_F(ScreenFXFade, RefusesWhatItCannotFade)
{
    Surface rgba = Make32(4, 4, true);
    SDL_SetAlpha(rgba.get(), SDL_SRCALPHA, 255);
    EXPECT_EQ(0, IScreenFX->FadeToImage(rgba.get(), 0));
    EXPECT_EQ(0, IScreenFX->FadeToImage(nullptr, 0));
    EXPECT_EQ(Rgb(1, 2, 3), Screen(0, 0));
    SDL_Surface* screen = Kelvaron.screen;
    Kelvaron.screen = nullptr;
    // EXPECT_EQ carries on after a failure, so the screen pointer is put back either way.
    EXPECT_EQ(0, IScreenFX->FadeToColor(1, 1, 1, 0));
    Kelvaron.screen = screen;
}

} // namespace
