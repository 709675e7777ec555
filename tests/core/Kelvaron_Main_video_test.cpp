/*
 * Sets screen modes on SDL's dummy video driver and checks the return value, the resulting screen
 * surface and the log. A test fills in fields of the global Kelvaron object such as renderer,
 * accel and colordepth, calls SetVideoMode, and compares the log text added since an earlier
 * LogBody. Tables drive the mode warnings and the missing backends; single tests cover the cursor,
 * Quit, surface freeing, blits, texture calls without OpenGL and the info reports. Fixtures based
 * on LibraryTest find the library already initialised, while VideoModeNoVideo calls Init itself.
 */
#include "support/TestSupport.h"

#include "Kelvaron_Main_state.h"

#include <cstdint>
#include <cstdlib>

namespace
{

// Has to stay above the message constants below, which are built from it when the program starts,
// in the order they are declared.
const std::string kTag = " . [Kelvaron.SetVideoMode()] ";
const std::string kDepth24 =
    kTag + "Warning: failed attempt to set a 24bpp video mode.\n   It was changed to 32bpp.\n";
const std::string kOtherDepth = kTag +
                                "Warning: running on window mode using different color depth of your desktop will "
                                "slow down the application.\n";
const std::string kSoftware = kTag + "Warning: running on software mode instead of your requested hardware mode.\n";
const std::string kSingle = kTag + "Warning: using a single-buffer instead of your requested double-buffer.\n";

class VideoMode : public kelvaron_test::LibraryTest
{
protected:
    // Call this before SetVideoMode: SDL reports the desktop's format only until a mode is set,
    // and the current mode's format after that.
    int DesktopDepth() { return SDL_GetVideoInfo()->vfmt->BitsPerPixel; }
};

struct ModeCase
{
    const char* name;
    unsigned char window, accel, colordepth;
    int screenDepth;         // 0: the desktop's
    bool depth24Warning;
    bool hardwareWarnings;   // software and single-buffer instead of hardware double-buffer
};

// Depth 0 means the desktop's depth in a window but 32 in fullscreen. Accel 2 asks for hardware
// and draws both fallback warnings on the dummy driver; the unknown value 9 draws none, which
// shows that it counts as a software request.
const ModeCase kModeCases[] = {
    {"window_desktop_depth", 1, 1, 0, 0, false, false},
    {"window_depth_24_asks_32", 1, 1, 24, 32, true, false},
    {"fullscreen_depth_0_asks_32", 0, 1, 0, 32, false, false},
    {"frameless_window_16", 2, 1, 16, 16, false, false},
    {"hardware_smooth_degrades", 1, 2, 0, 0, false, true},
    {"unknown_accel_is_software", 1, 9, 0, 0, false, false},
};

class VideoModeCases : public VideoMode, public ::testing::WithParamInterface<ModeCase>
{
};

TEST_P(VideoModeCases, SetsModeAndWarnsForEachDifference)
{
    const ModeCase& c = GetParam();
    Kelvaron.window = c.window;
    Kelvaron.accel = c.accel;
    Kelvaron.colordepth = c.colordepth;
    Kelvaron.resolutionx = 320;
    Kelvaron.resolutiony = 200;
    int desktop = DesktopDepth();
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    ASSERT_NE(nullptr, Kelvaron.screen);
    EXPECT_EQ(320, Kelvaron.screen->w);
    EXPECT_EQ(200, Kelvaron.screen->h);
    int depth = c.screenDepth ? c.screenDepth : desktop;
    EXPECT_EQ(depth, Kelvaron.screen->format->BitsPerPixel);

    std::string expected;
    if (c.depth24Warning)
        expected += kDepth24;
    // Expected only for a window with an explicit depth that ends up different from the desktop's.
    // On a 32-bit desktop the 16-bit frameless row gets this warning, while the 24-bit row ends at
    // 32 and does not. The messages are appended in the order they must appear in the log, as the
    // texts are compared whole.
    if (c.window != 0 && c.colordepth != 0 && depth != desktop)
        expected += kOtherDepth;
    if (c.hardwareWarnings)
        expected += kSoftware + kSingle;
    std::string body = LogBody();
    // The searched text is 24 characters long including its newline, so this skips Init's own
    // lines and keeps what SetVideoMode wrote.
    std::string afterInit = body.substr(body.find("successfully initiated.\n") + 24);
    EXPECT_EQ(expected, afterInit);
    EXPECT_EQ(1, Kelvaron.renderer);   // the dummy backend is not a named one
    EXPECT_EQ(0, Kelvaron.IsGL());
    EXPECT_EQ(0, Kelvaron.surfaceLossCheck);
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoModeCases, ::testing::ValuesIn(kModeCases),
                         [](const ::testing::TestParamInfo<ModeCase>& i) { return std::string(i.param.name); });

struct BackendCase
{
    const char* name;
    unsigned char renderer;
    const char* driver;
};

// Both are SDL's Windows drivers, so an SDL built without them refuses to start video when asked
// for them by name.
const BackendCase kMissingBackends[] = {
    {"windib", 2, "windib"},
    {"directx", 4, "directx"},
};

class VideoModeMissingBackend : public VideoMode, public ::testing::WithParamInterface<BackendCase>
{
};

TEST_P(VideoModeMissingBackend, FailsToStartVideo)
{
    const BackendCase& c = GetParam();
    Kelvaron.renderer = c.renderer;
    std::string before = LogBody();
    EXPECT_EQ(0, Kelvaron.SetVideoMode());
    std::string lines = LogBody().substr(before.size());
    std::string info = kTag + "Info: setting '" + c.driver + "' backend for Win32\n";
    // The unsigned char is promoted to int, so the code appears as a number such as 2 and not as a
    // raw character.
    std::string error = kTag + "Error: could not initialize SDL video system (" + std::to_string(c.renderer) + ") (";
    EXPECT_EQ(0u, lines.find(info)) << lines;
    // The error has to follow the info line directly. SDL's own reason after it is left unchecked,
    // apart from the closing full stop and newline.
    EXPECT_EQ(info.size(), lines.find(error)) << lines;
    EXPECT_EQ(".\n", lines.substr(lines.size() - 2));
    EXPECT_EQ(nullptr, Kelvaron.screen);
    EXPECT_STREQ(c.driver, getenv("SDL_VIDEODRIVER"));
}

INSTANTIATE_TEST_SUITE_P(Cases, VideoModeMissingBackend, ::testing::ValuesIn(kMissingBackends),
                         [](const ::testing::TestParamInfo<BackendCase>& i) { return std::string(i.param.name); });

// Code 64 is the library's own OpenGL renderer on the backend SDL picks; the
// dummy backend has no OpenGL, so the mode fails with SDL's reason.
TEST_F(VideoMode, OpenGLRendererFailsWhereTheBackendHasNoOpenGL)
{
    Kelvaron.renderer = 64;
    Kelvaron.accel = 1;
    Kelvaron.colordepth = 16;   // asks for the desktop's depth instead
    Kelvaron.resolutionx = 320;
    Kelvaron.resolutiony = 200;
    const char* driver = getenv("SDL_VIDEODRIVER");
    // Copied before the call, because a change to the environment may invalidate the pointer
    // getenv returned. An unset variable is treated as an empty one here and in the comparison at
    // the end.
    std::string driverBefore = driver ? driver : "";
    std::string before = LogBody();
    EXPECT_EQ(0, Kelvaron.SetVideoMode());
    std::string lines = LogBody().substr(before.size());
    EXPECT_EQ(kTag + "Info: setting the OpenGL renderer on the default backend\n" + kTag +
                  "Warning: using OpenGL on software mode is quite slow.\n" + kTag +
                  "Error: Couldn't set video mode 320x200 with 0bpp: OpenGL not available\n",
              lines);
    EXPECT_EQ(0, Kelvaron.IsGL());
    driver = getenv("SDL_VIDEODRIVER");
    EXPECT_EQ(driverBefore, driver ? driver : "");   // no backend of its own is forced
}

TEST_F(VideoMode, RestartsOnNamedBackendAndKeepsItsCode)
{
    // Code 8 restarts video without forcing a driver: SDL picks the dummy one again.
    Kelvaron.renderer = 8;
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    EXPECT_EQ(8, Kelvaron.renderer);
    EXPECT_NE(nullptr, Kelvaron.screen);
}

TEST_F(VideoMode, SecondCallReplacesTheScreen)
{
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    Kelvaron.resolutionx = 100;
    Kelvaron.resolutiony = 50;
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    // The size is read through Kelvaron.screen again, since SDL owns the screen surface and a
    // pointer kept from the first call may be stale.
    EXPECT_EQ(100, Kelvaron.screen->w);
    EXPECT_EQ(50, Kelvaron.screen->h);
}

TEST_F(VideoMode, RestoresCursorVisibility)
{
    SDL_ShowCursor(SDL_DISABLE);
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    // SDL_QUERY reads the state without changing it, so this sees what SetVideoMode left behind.
    EXPECT_EQ(SDL_DISABLE, SDL_ShowCursor(SDL_QUERY));
}

TEST_F(VideoMode, QuitForgetsTheScreen)
{
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    Kelvaron.Quit();
    EXPECT_EQ(nullptr, Kelvaron.screen);
    // The frame pump after Quit must not flip a surface SDL has freed.
    EXPECT_EQ(0, Kelvaron.Update(nullptr));
}

// Based on ScratchDir so that the test can call Init itself and leave out SDL_INIT_VIDEO.
class VideoModeNoVideo : public kelvaron_test::ScratchDir
{
};

TEST_F(VideoModeNoVideo, ReportsVideoNotStarted)
{
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER));
    EXPECT_EQ(0, Kelvaron.SetVideoMode());
    Kelvaron.Quit();
    // The search text runs on into Quit's first line, the deletion of ISoundFX, which proves that
    // nothing else was logged between the error and Quit.
    EXPECT_NE(std::string::npos,
              LogBody().find(kTag + "Error: SDL_INIT_VIDEO was not initialized.\n . [ISoundFX]"))
        << LogBody();
}

TEST_F(VideoMode, FreeSurfaceFreesAndNullsOrWarns)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, 0, 0, 0, 0);
    ASSERT_NE(nullptr, s);
    std::string before = LogBody();
    Kelvaron.FreeSurface(s);
    EXPECT_EQ(nullptr, s);
    EXPECT_EQ(before, LogBody());
    // The first call set the caller's variable to null, so this second call has nothing to free
    // and only logs the warning.
    Kelvaron.FreeSurface(s);
    EXPECT_EQ(before + " . [Kelvaron.FreeSurface()] Warning: an attempt to free a null surface was detected and "
                       "avoided.\n",
              LogBody());
}

// Works for 32-bit surfaces only, as it steps 4 bytes per pixel, and x and y must lie inside the
// surface. Rows are found through pitch because they may be padded: with a pitch of 64, pixel
// (4,5) is at byte 5 * 64 + 4 * 4 = 336.
Uint32 PixelAt(SDL_Surface* s, int x, int y)
{
    SDL_LockSurface(s);
    Uint32 v = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
    SDL_UnlockSurface(s);
    return v;
}

TEST_F(VideoMode, BlitsToScreenAndOtherSurfaces)
{
    // PixelAt reads the screen further down, so its depth is fixed at 32 here.
    Kelvaron.colordepth = 32;
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    SDL_Surface* src = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(nullptr, src);
    ASSERT_NE(nullptr, dst);
    SDL_FillRect(src, nullptr, SDL_MapRGB(src->format, 10, 20, 30));
    // Only the position counts; SDL takes the size of the copy from the source and ignores the
    // zero width and height.
    SDL_Rect at = {4, 5, 0, 0};
    EXPECT_EQ(0, Kelvaron.Blit(src, nullptr, dst, &at));
    EXPECT_EQ(SDL_MapRGB(dst->format, 10, 20, 30), PixelAt(dst, 4, 5));
    // One pixel left of the copied area still holds the zero a new surface is filled with.
    EXPECT_EQ(0u, PixelAt(dst, 3, 5));
    SDL_Rect onScreen = {100, 50, 0, 0};
    EXPECT_EQ(0, Kelvaron.Blit(src, nullptr, Kelvaron.screen, &onScreen));
    // The last pixel of the 8 by 8 source lands at 100 + 7, 50 + 7, so the far corner is checked.
    // The colour is mapped with the screen's own format, which may order its channels differently
    // from the source.
    EXPECT_EQ(SDL_MapRGB(Kelvaron.screen->format, 10, 20, 30), PixelAt(Kelvaron.screen, 107, 57));
    EXPECT_EQ(-1, Kelvaron.Blit(nullptr, nullptr, dst, nullptr));
    EXPECT_EQ(-1, Kelvaron.Blit(src, nullptr, nullptr, nullptr));
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
}

TEST_F(VideoMode, TextureFunctionsWithoutOpenGL)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 4, 4, 32, 0, 0, 0, 0);
    EXPECT_EQ(0, Kelvaron.IsGL());
    EXPECT_EQ(0, Kelvaron.IsTexture(s));
    EXPECT_EQ(0, Kelvaron.IsTexture(nullptr));
    EXPECT_EQ(0, Kelvaron.Surface2Texture(s));
    EXPECT_EQ(1, Kelvaron.SurfaceAutomaticConversion(0));
    EXPECT_EQ(0, Kelvaron.state()->autoConvert);
    // The return value reports success, not the earlier setting: it is 1 although the flag was 0.
    // The stored flag is limited to 0 or 1, so 5 becomes 1 and -3 becomes 0.
    EXPECT_EQ(1, Kelvaron.SurfaceAutomaticConversion(5));
    EXPECT_EQ(1, Kelvaron.state()->autoConvert);
    EXPECT_EQ(1, Kelvaron.SurfaceAutomaticConversion(-3));
    EXPECT_EQ(0, Kelvaron.state()->autoConvert);
    SDL_FreeSurface(s);
}

// Formats an address as 0x and lower-case hex digits, so 4096 gives 0x1000. The form of %p is left
// to the C library and could differ from the log's.
std::string Hex(const void* p)
{
    char text[32];
    snprintf(text, sizeof(text), "0x%lx", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)));
    return text;
}

TEST_F(VideoMode, VideoInfoDescribesBackendAndScreen)
{
    Kelvaron.colordepth = 32;
    Kelvaron.resolutionx = 320;
    Kelvaron.resolutiony = 240;
    ASSERT_EQ(1, Kelvaron.SetVideoMode());
    std::string before = LogBody();
    Kelvaron.VideoInfo();
    // The whole report is compared, so the hardware answers hold for the dummy driver only, which
    // has no video memory and no acceleration.
    EXPECT_EQ("\n . Video subsystem info:\n"
              "   . Renderer: dummy\n"
              "     -> Video memory: 0 Mb\n"
              "     -> Hardware surfaces: no\n"
              "     -> Hardware color fill: no\n"
              "     -> Hardware normal blits: no\n"
              "     -> Hardware colorkey blits: no\n"
              "     -> Hardware alpha blending blits: no\n"
              "\n   . Main screen surface info:\n"
              "     -> Resolution: 320 x 240 with 32 bits.\n"
              "     -> Surface is stored on system memory(RAM) and window screen\n"
              "\n   . Stats:\n"
              "     -> Surface to Texture conversions: at loading time 0 and at running time 0\n"
              "\n",
              LogBody().substr(before.size()));
}

TEST_F(VideoMode, AudioInfoSaysAudioIsClosed)
{
    std::string before = LogBody();
    Kelvaron.AudioInfo();
    EXPECT_EQ("\n . Audio subsystem info: Audio subsystem was not initiated.\n", LogBody().substr(before.size()));
    Kelvaron.Quit();
    // Quit writes to the log as well, so the starting point is taken again before the second
    // report.
    before = LogBody();
    Kelvaron.AudioInfo();
    EXPECT_EQ("\n . Audio subsystem info: Kelvaron was not initiated.\n", LogBody().substr(before.size()));
}

TEST_F(VideoMode, SurfaceInfoDescribesFormatKeyAndAlpha)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(nullptr, s);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, SDL_MapRGB(s->format, 255, 0, 255));
    SDL_SetAlpha(s, SDL_SRCALPHA, 128);
    std::string before = LogBody();
    Kelvaron.SurfaceInfo(s);
    // The null call must add nothing, as the comparison below covers the output of both calls.
    Kelvaron.SurfaceInfo(nullptr);
    // Pitch is 5 pixels of 4 bytes, or 20. The masks appear in decimal, so 0xFF0000 reads
    // 16711680, and the missing alpha mask gives shift 0 and loss 8. Addresses and the format
    // version vary between runs or surfaces and are taken from the surface itself.
    EXPECT_EQ("\n . Surface(" + Hex(s) + ") info:\n"
              "   -> Flags: SDL_SWSURFACE SDL_SRCCOLORKEY SDL_SRCALPHA \n"
              "   -> Width: 5 - Height: 3 - Pitch: 20\n"
              "   -> Alpha blending: per-surface (128) - Colorkey: RGB(255,0,255)\n"
              "   -> Palette: 0 - Bits(per each pixel): 32\n"
              "   -> Mask[16711680,65280,255,0] - Shift[16,8,0,0]\n"
              "   -> Loss[0,0,0,8] - Refcount: 1\n"
              "   -> *pixels: " + Hex(s->pixels) + "\n"
              "   -> ClipRegion (0,0) - (5,3)\n"
              "   -> Lock: 0 - FormatV: " + std::to_string(s->format_version) + "\n",
              LogBody().substr(before.size()));
    SDL_FreeSurface(s);
}

TEST_F(VideoMode, SurfaceInfoNamesPaletteKeys)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 2, 2, 8, 0, 0, 0, 0);
    ASSERT_NE(nullptr, s);
    // On an 8-bit surface the key is a palette index, so the report names entry 7 where a 32-bit
    // surface shows RGB values.
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, 7);
    std::string before = LogBody();
    Kelvaron.SurfaceInfo(s);
    std::string text = LogBody().substr(before.size());
    EXPECT_NE(std::string::npos, text.find("   -> Alpha blending: disabled - Colorkey: palette color number 7\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find(" - Bits(per each pixel): 8\n")) << text;
    SDL_FreeSurface(s);
}

} // namespace
