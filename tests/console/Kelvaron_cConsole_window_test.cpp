// The window behaviour both windows share, seen on the console: construction,
// enabling, fades, alpha, background, font, size, scroll-back, the log's echo.
#include "ConsoleTestSupport.h"

#include <atomic>
#include <cstring>
#include <thread>

using kelvaron_test::RunFor;
using kelvaron_test::WindowTest;

namespace
{

TEST_F(WindowTest, BuiltBySetVideoModeDisabledAndHidden)
{
    EXPECT_EQ(0, Kelvaron.ConisEnabled());
    EXPECT_EQ(cSimpleWin::kHidden, Kelvaron.ConisVisible());
    SDL_Rect* r = Kelvaron.ConGetRect();
    EXPECT_EQ(0, r->x);
    EXPECT_EQ(640, r->w);
    EXPECT_EQ(160, r->h);
    EXPECT_EQ(SDL_MapRGB(Kelvaron.screen->format, 0, 0, 192), Kelvaron.ConGetBgColor());
    EXPECT_EQ(128, Kelvaron.ConGetAlpha());
    Kelvaron_CFont* font = Kelvaron.ConGetFont();
    ASSERT_NE(nullptr, font);
    EXPECT_EQ(13, font->StringHeight());
    EXPECT_EQ('_', font->GetCursorChar());
    // The debug window's place fits the 640 x 480 screen: 640 / 3 is 213 in whole numbers and 480
    // / 2 is 240.
    SDL_Rect* d = Kelvaron.DwGetRect();
    EXPECT_EQ(213, d->x);
    EXPECT_EQ(240, d->y);
    EXPECT_EQ(SDL_MapRGB(Kelvaron.screen->format, 0, 192, 0), Kelvaron.DwGetBgColor());
    EXPECT_STREQ("Kelvaron Debug Window", dw->GetTitle());
}

TEST_F(WindowTest, WindowsGoneWithoutAScreen)
{
    // Quitting takes the windows away, so the pointers kept in con and dw must not be used from
    // here on. The calls on Kelvaron still work and answer with fallbacks: alpha 255, a null
    // rectangle, features 0.
    Kelvaron.Quit();
    EXPECT_EQ(nullptr, kelvaron::WindowsConsole(Kelvaron));
    EXPECT_EQ(255, Kelvaron.ConGetAlpha());
    EXPECT_EQ(255, Kelvaron.DwGetAlpha());
    EXPECT_EQ(nullptr, Kelvaron.ConGetRect());
    Kelvaron.ConPrint("nowhere %d", 1);
    EXPECT_EQ(0, Kelvaron.ConFeatures(-1));
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));   // TearDown quits again
}

TEST_F(WindowTest, SecondVideoModeReplacesTheConsole)
{
    Kelvaron.ConEnable();
    Kelvaron.ConPrint("gone");
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    EXPECT_EQ(0, Kelvaron.ConisEnabled());
    // The console is looked up again because con still holds the pointer from SetUp, and the
    // second video mode has replaced that window.
    EXPECT_EQ(0, kelvaron::WindowsConsole(Kelvaron)->LineCount());
}

TEST_F(WindowTest, BuiltInFontOnAnEightBitScreen)
{
    Kelvaron.colordepth = 8;
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    // Without this check the test could pass on a screen of another depth and prove nothing about
    // 8 bits.
    ASSERT_EQ(8, Kelvaron.screen->format->BitsPerPixel);
    ASSERT_NE(nullptr, Kelvaron.ConGetFont());
    EXPECT_EQ(13, Kelvaron.ConGetFont()->StringHeight());
    EXPECT_EQ(std::string::npos, LogBody().find("CFont"));
}

TEST_F(WindowTest, EnableWarnsForEachMissingPart)
{
    con->SetTitle("t");
    SDL_Rect* r = con->GetRect();
    Uint16 h = r->h;
    // The height is changed straight in the window's rectangle, since ConResize would not accept a
    // size below the minimum. It is put back before the second Enable, which then succeeds.
    r->h = 90;
    con->Enable();
    r->h = h;
    EXPECT_EQ(0, con->IsEnabled());
    EXPECT_NE(std::string::npos, LogBody().find(" \xB7 [SimpleWin] Warning: the window size is too small (640x90)\n"));
    con->Enable();
    EXPECT_EQ(1, con->IsEnabled());
}

TEST_F(WindowTest, FadeStartsTransparentAndEndsAtTheStoredAlpha)
{
    Kelvaron.ConEnable();
    Kelvaron.ConSetAlpha(200);
    Kelvaron.ConSetVisible(1);
    EXPECT_EQ(cSimpleWin::kFadingIn, Kelvaron.ConisVisible());
    // Two values are at work: the window's stored alpha is the fade's goal and stays 200
    // throughout, while the font's alpha shows the current level and climbs from 0.
    EXPECT_EQ(200, Kelvaron.ConGetAlpha());
    EXPECT_EQ(0, Kelvaron.ConGetFont()->GetAlpha());
    Kelvaron.ConSetVisible(0);   // ignored while fading
    EXPECT_EQ(cSimpleWin::kFadingIn, Kelvaron.ConisVisible());
    // Long enough for a whole fade to finish. Until then ConSetVisible has no effect, so hiding
    // the window has to wait for it.
    RunFor(1100);
    EXPECT_EQ(cSimpleWin::kShown, Kelvaron.ConisVisible());
    EXPECT_EQ(200, Kelvaron.ConGetFont()->GetAlpha());
    Kelvaron.ConSetVisible(0);
    EXPECT_EQ(-33, Kelvaron.ConisVisible());   // 223 as a signed byte
    RunFor(1100);
    EXPECT_EQ(cSimpleWin::kHidden, Kelvaron.ConisVisible());
    EXPECT_EQ(200, Kelvaron.ConGetAlpha());
}

TEST_F(WindowTest, AlphaAndSizeLimits)
{
    Kelvaron.ConSetAlpha(20);   // disabled: ignored
    EXPECT_EQ(128, Kelvaron.ConGetAlpha());
    Kelvaron.ConEnable();
    Kelvaron.ConSetAlpha(20);
    EXPECT_EQ(64, Kelvaron.ConGetAlpha());
    // Both values are below the minimum, so the size stays as it was.
    Kelvaron.ConResize(100, 50);
    EXPECT_EQ(640, Kelvaron.ConGetRect()->w);
    EXPECT_EQ(160, Kelvaron.ConGetRect()->h);
    Kelvaron.ConMove(100, 400);   // capped: the window stays on the screen
    EXPECT_EQ(0, Kelvaron.ConGetRect()->x);
    EXPECT_EQ(320, Kelvaron.ConGetRect()->y);
    // With y at 320 only 480 - 320 = 160 rows are left, so the height is cut from 400 to 160. The
    // width of 400 fits from x 0 and is taken.
    Kelvaron.ConResize(400, 400);   // capped at the screen's bottom
    EXPECT_EQ(400, Kelvaron.ConGetRect()->w);
    EXPECT_EQ(160, Kelvaron.ConGetRect()->h);
}

TEST_F(WindowTest, FontIsReplacedOnlyByOneThatLoaded)
{
    Kelvaron.ConEnable();
    // The pointer is kept to show that a failed load leaves the very same font object in place,
    // not an equal one.
    Kelvaron_CFont* before = Kelvaron.ConGetFont();
    EXPECT_EQ(0, Kelvaron.ConSetFont("missing.dpf", "font"));
    EXPECT_EQ(before, Kelvaron.ConGetFont());
    EXPECT_EQ(13, before->StringHeight());

    // Builds a package with a taller font, so that a missing package, a missing entry and a good
    // entry can each be tried.
    Kelvaron_CFont big;
    ASSERT_EQ(Kelvaron_CFont::kCreated, big.Create(KELVARON_FONT_DATA "/kelvaron_9x15.png"));
    ASSERT_GT(big.Save("fonts.dpf", "big"), 0);
    EXPECT_EQ(0, Kelvaron.ConSetFont("fonts.dpf", "absent"));
    EXPECT_EQ(before, Kelvaron.ConGetFont());
    EXPECT_EQ(1, Kelvaron.ConSetFont("fonts.dpf", "big"));
    EXPECT_EQ(15, Kelvaron.ConGetFont()->StringHeight());
    EXPECT_EQ('_', Kelvaron.ConGetFont()->GetCursorChar());
    // Two M widths and 10 pixels are set aside before dividing. With an M 9 pixels wide that is
    // (640 - 18 - 10) / 9 = 68 characters.
    EXPECT_EQ((640 - 2 * big.StringWidth("M") - 10) / big.StringWidth("M"), con->GetMaxChars());
}

TEST_F(WindowTest, BackgroundImageFromAPackage)
{
    Kelvaron.ConEnable();
    SDL_Surface* image = SDL_CreateRGBSurface(SDL_SWSURFACE, 40, 20, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(image, nullptr, SDL_MapRGB(image->format, 200, 10, 10));
    ASSERT_GT(IImage->Save("bg.dpf", "red", image), 0);
    // The test owns this surface and can free it now, because the console loads its picture from
    // the package.
    SDL_FreeSurface(image);
    EXPECT_EQ(0, Kelvaron.ConSetBgImage("bg.dpf", "absent"));
    EXPECT_EQ(nullptr, Kelvaron.ConGetBgImage());
    ASSERT_EQ(1, Kelvaron.ConSetBgImage("bg.dpf", "red"));
    ASSERT_NE(nullptr, Kelvaron.ConGetBgImage());
    // The width is that of the saved picture, not of the 640 pixel window, so the getter returns
    // the unscaled image.
    EXPECT_EQ(40, Kelvaron.ConGetBgImage()->w);
    Kelvaron.ConResize(300, 120);   // the image is scaled again
    EXPECT_NE(nullptr, Kelvaron.ConGetBgImage());
    Kelvaron.ConSetBgColor(1, 2, 3);   // a colour drops the image
    EXPECT_EQ(nullptr, Kelvaron.ConGetBgImage());
}

TEST_F(WindowTest, ScrollbackKeepsTheNewestLines)
{
    Kelvaron.ConEnable();
    // Passing 0 reads the limit without changing it.
    EXPECT_EQ(10000, Kelvaron.ConScrollback(0));
    EXPECT_EQ(100, Kelvaron.ConScrollback(100));
    // Of 250 lines the oldest 150 are dropped, along with the greeting, so the first one left is
    // number 150.
    for (int i = 0; i < 250; i++)
        Kelvaron.ConPrint("line %d", i);
    ASSERT_EQ(100, con->LineCount());
    EXPECT_EQ("line 150", con->Line(0));
    EXPECT_EQ("line 249", con->Line(99));
}

TEST_F(WindowTest, LogEchoFromTwoThreads)
{
    ILogSystem.Init("echo.log", 0x12, 5, "echo");
    Kelvaron.ConEnable();
    const int kPerThread = 4000;   // both within the default scroll-back
    int before = con->LineCount();
    std::atomic<bool> done{false};
    auto writer = [](int id) {
        for (int i = 0; i < kPerThread; i++)
            ILogSystem.Msg(5, "thread %d line %d", id, i);
    };
    std::thread a(writer, 1), b(writer, 2);
    // The loop keeps drawing and reading the lines meanwhile.
    Kelvaron.ConSetVisible(1);
    // A third thread waits for the writers so that this one can go on calling Update. The flag is
    // atomic because one thread sets it while another reads it.
    std::thread joiner([&] {
        a.join();
        b.join();
        done = true;
    });
    while (!done)
        Kelvaron.Update(nullptr);
    // A std::thread destroyed while still joinable ends the program, so this join is needed even
    // though the flag is already set.
    joiner.join();
    // Only the number of lines is checked, as the order in which the two threads' messages arrive
    // is not fixed.
    EXPECT_EQ(before + 2 * kPerThread, con->LineCount());
    EXPECT_EQ(" Console for Kelvaron SDK initialized", con->Line(0));
}

TEST_F(WindowTest, DrawStaysInsideTheWindow)
{
    Kelvaron.ConEnable();
    // Without fades the window shows at full strength at once; a fade would start transparent and
    // leave the pixel count depending on time.
    Kelvaron.ConFeatures(cSimpleWin::kNoFade);
    Kelvaron.ConSetVisible(1);
    Kelvaron.ConResize(300, 120);
    Kelvaron.ConMove(100, 100);
    // Too much text in both directions: 200 wide letters do not fit in 300 pixels, and 50 lines of
    // a 13 pixel font need 650 rows.
    for (int i = 0; i < 50; i++)
        Kelvaron.ConPrint("%s", std::string(200, 'W').c_str());
    // With the screen all zero, a pixel that is not zero must have been drawn by the Draw call
    // that follows.
    SDL_FillRect(Kelvaron.screen, nullptr, 0);
    con->Draw();
    SDL_Rect r = *Kelvaron.ConGetRect();
    SDL_LockSurface(Kelvaron.screen);
    int outside = 0, inside = 0;
    for (int y = 0; y < Kelvaron.screen->h; y++)
        for (int x = 0; x < Kelvaron.screen->w; x++)
        {
            // The pitch is in bytes, so it is divided by the 4 bytes of a pixel. This holds only
            // for the 32-bit screen that SetUp asks for.
            Uint32 p = static_cast<Uint32*>(Kelvaron.screen->pixels)[y * Kelvaron.screen->pitch / 4 + x];
            bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            (in ? inside : outside) += p != 0;
        }
    SDL_UnlockSurface(Kelvaron.screen);
    EXPECT_EQ(0, outside);
    // The background is blue 192 at alpha 128, which over black still leaves about 96, so a
    // covered pixel does not count as empty.
    EXPECT_EQ(r.w * r.h, inside);   // the background covers it all
}

} // namespace

namespace
{

// Stores the bytes as a block without checking that they form a valid one. The name and type are
// copied with strcpy and must fit the block's fields. A failed assertion here leaves only this
// helper; the calling test goes on.
void AddRaw(int handle, const char* name, const char* type, std::vector<std::uint8_t> bytes)
{
    DPF_BlockData b = {};
    std::strcpy(b.name, name);
    std::strcpy(b.type, type);
    b.size = unsigned(bytes.size());
    b.data = bytes.data();
    ASSERT_GT(IStuffDPF->AddData(handle, &b), 0);
}

TEST_F(WindowTest, DamagedBlocksLeaveFontAndBackground)
{
    Kelvaron.ConEnable();
    int handle = IStuffDPF->Create("bad.dpf");
    ASSERT_GT(handle, 0);
    // A FONT2 header claiming a huge bitmap with a few bytes behind it, and an IMG block cut short.
    std::vector<std::uint8_t> font = {0xFF, 0xFF, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00};
    // Keeps the eight header bytes and fills the block up to 60 bytes with 0x20.
    font.resize(60, 0x20);
    AddRaw(handle, "font", "FONT2", font);
    AddRaw(handle, "img", "IMG", {1, 2, 3});
    Kelvaron_CFont* before = Kelvaron.ConGetFont();
    SDL_Surface* bg = Kelvaron.ConGetBgImage();
    // The package is still open, so these calls take its handle instead of a file name. It is
    // closed only after both loads were tried.
    EXPECT_EQ(0, Kelvaron.ConSetFont(handle, "font"));
    EXPECT_EQ(0, Kelvaron.ConSetBgImage(handle, "img"));
    EXPECT_EQ(before, Kelvaron.ConGetFont());
    EXPECT_EQ(13, Kelvaron.ConGetFont()->StringHeight());
    EXPECT_EQ(bg, Kelvaron.ConGetBgImage());
    IStuffDPF->Close(handle);
}

} // namespace
