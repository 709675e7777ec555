// Video mode, the display surface's services and the video, audio and surface
// information dumps.
#include "Kelvaron_Main.h"

#include "Kelvaron_ICursor.h"
#include "sdk/core/internal/Render.h"
#include "sdk/core/internal/RenderGL.h"
#include "Kelvaron_GL.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_ISoundFX.h"
#include "Kelvaron_Main_state.h"
#include "Kelvaron_Windows.h"

#include <SDL.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Value 1 keeps the running SDL driver instead of restarting video. SetVideoMode then overwrites
// renderer with that driver's code if the table lists it, so with "x11" running 1 becomes 8, and
// the next call with that 8 does restart video.
const unsigned char kRendererKeep = 1;
const unsigned char kRendererDirectX = 4;
const unsigned char kRendererGL = 64;

struct Backend
{
    unsigned char code;
    const char* name;   // as SDL reports it
};

// Code 64 is the library's own OpenGL renderer on the backend SDL picks, not a
// backend of its own: no backend name maps to it.
const Backend kBackends[] = {
    {2, "windib"}, {4, "directx"}, {8, "x11"}, {16, "fbcon"}, {128, "quartz"},
};

// Returns null for a code without a table row, such as 1 or 64. RestartVideo asks only after
// ForcedByEnvironment has accepted the code, so it gets the name for 2 or 4 and never passes null
// to setenv or "%s".
const char* BackendName(unsigned char code)
{
    for (const Backend& b : kBackends)
        if (b.code == code)
            return b.name;
    return 0;
}

// The match is exact, including case. 0 means an unlisted driver, and SetVideoMode relies on that
// to leave renderer unchanged.
unsigned char BackendCode(const char* name)
{
    for (const Backend& b : kBackends)
        if (strcmp(b.name, name) == 0)
            return b.code;
    return 0;
}

// Only the Windows backends are chosen through the environment; a build of
// SDL without them fails to start its video subsystem.
bool ForcedByEnvironment(unsigned char code) { return code == 2 || code == 4; }

// SDL flags for an acceleration code. Codes outside 1..3 take software
// surfaces, the mode every display can give.
Uint32 AccelFlags(unsigned char accel)
{
    // Code 1 has no case of its own and shares the default: SDL_SWSURFACE is zero, so no flag has
    // to be set for it.
    switch (accel)
    {
    case 2:
        return SDL_HWSURFACE | SDL_DOUBLEBUF;
    case 3:
        return SDL_HWSURFACE;
    default:
        return 0;
    }
}

const char* YesNo(Uint32 bit) { return bit ? "yes" : "no"; }

std::string FlagList(SDL_Surface* s, bool texture)
{
    static const struct
    {
        Uint32 flag;
        const char* name;
    } kFlags[] = {
        {SDL_ASYNCBLIT, "SDL_ASYNCBLIT "}, {SDL_FULLSCREEN, "SDL_FULLSCREEN "}, {SDL_DOUBLEBUF, "SDL_DOUBLEBUF "},
        {SDL_HWACCEL, "SDL_HWACCEL "},     {SDL_SRCCOLORKEY, "SDL_SRCCOLORKEY "}, {SDL_RLEACCEL, "SDL_RLEACCEL "},
        {SDL_SRCALPHA, "SDL_SRCALPHA "},
    };
    // SDL_SWSURFACE has the value 0 and cannot be tested as a bit, so it serves as the starting
    // text. Every name carries its own trailing space, which lets the loop append without
    // separators.
    std::string list = texture ? "SDL_OPENGL " : "SDL_SWSURFACE ";
    for (const auto& f : kFlags)
        if (s->flags & f.flag)
            list += f.name;
    return list;
}

// Restarts SDL's video subsystem on the backend of `renderer`; false when it
// cannot start.
bool RestartVideo(unsigned char renderer)
{
    // SDL chooses its driver while the video subsystem starts, so the old one has to be shut down
    // before the variable is set and video is started again.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (ForcedByEnvironment(renderer))
    {
        // The last argument makes setenv replace a value the user's environment already holds.
        setenv("SDL_VIDEODRIVER", BackendName(renderer), 1);
        ILogSystem.Msg(5, " . [Kelvaron.SetVideoMode()] Info: setting '%s' backend for Win32\n", BackendName(renderer));
    }
    else if (renderer == kRendererGL)
        ILogSystem.Msg(5, " . [Kelvaron.SetVideoMode()] Info: setting the OpenGL renderer on the default backend\n");
    return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
}

// What an OpenGL screen gives: SDL marks it only with SDL_OPENGL. It counts as
// a hardware surface, and as double-buffered when the context is.
Uint32 OpenGLScreenFlags(Uint32 flags)
{
    // Stays 0 if the query writes nothing, so the screen then counts as single-buffered. The query
    // needs the context that SDL_SetVideoMode creates, hence the call after it.
    int doubleBuffer = 0;
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    return flags | SDL_HWSURFACE | (doubleBuffer ? SDL_DOUBLEBUF : 0);
}

// Warns for every way in which the mode SDL gave differs from the one asked for.
void ReportModeDifferences(Uint32 asked, Uint32 got)
{
    // The tests are independent, so one call can log several warnings: asking for hardware, double
    // buffer and full screen but getting only full screen logs the first two. Gaining hardware or
    // a double buffer is not reported, while full screen is compared both ways. In OpenGL mode the
    // first test cannot fire, because OpenGLScreenFlags always adds SDL_HWSURFACE.
    if ((asked & SDL_HWSURFACE) && !(got & SDL_HWSURFACE))
        ILogSystem.Msg(2, " . [Kelvaron.SetVideoMode()] Warning: running on software mode instead of your requested "
                          "hardware mode.\n");
    if ((asked & SDL_DOUBLEBUF) && !(got & SDL_DOUBLEBUF))
        ILogSystem.Msg(2, " . [Kelvaron.SetVideoMode()] Warning: using a single-buffer instead of your requested "
                          "double-buffer.\n");
    if ((got & SDL_FULLSCREEN) && !(asked & SDL_FULLSCREEN))
        ILogSystem.Msg(2, " . [Kelvaron.SetVideoMode()] Warning: running on a full screen instead of your requested "
                          "window mode.\n");
    if ((asked & SDL_FULLSCREEN) && !(got & SDL_FULLSCREEN))
        ILogSystem.Msg(2, " . [Kelvaron.SetVideoMode()] Warning: running on a window mode instead of your requested "
                          "full screen.\n");
}

} // namespace

// Applies the public settings in a fixed order: settle the backend, derive flags and depth, drop
// the old OpenGL context, set the mode, then start OpenGL and rebuild what depends on the screen.
// Returns 1 on success and 0 on failure. It may rewrite renderer and colordepth, so later calls
// see the adjusted values.
int Kelvaron_Main::SetVideoMode()
{
    if (!SDL_WasInit(SDL_INIT_VIDEO))
    {
        ILogSystem.Msg(0, " . [Kelvaron.SetVideoMode()] Error: SDL_INIT_VIDEO was not initialized.\n");
        return 0;
    }
    // Read before a restart can disturb it and put back at the end, so cursor visibility survives
    // the mode change.
    int cursorShown = SDL_ShowCursor(SDL_QUERY);
    if (renderer == kRendererKeep)
    {
        char name[21] = "";
        if (SDL_VideoDriverName(name, sizeof(name)) && BackendCode(name))
            renderer = BackendCode(name);
    }
    else if (!RestartVideo(renderer))
    {
        ILogSystem.Msg(0, " . [Kelvaron.SetVideoMode()] Error: could not initialize SDL video system (%d) (%s).\n",
                       renderer, SDL_GetError());
        return 0;
    }
    // Computed only once renderer is settled. A kept driver never turns into 64, since the table
    // has no such row, so OpenGL has to be requested explicitly.
    bool gl = renderer == kRendererGL;
    Uint32 flags = AccelFlags(accel);
    if (accel == 1 && gl)
        ILogSystem.Msg(2, " . [Kelvaron.SetVideoMode()] Warning: using OpenGL on software mode is quite slow.\n");
    // Depth 0 lets SDL use the current display depth. It is written to the field, not just the
    // local copy, and also keeps OpenGL out of the depth adjustments and the desktop depth warning
    // below.
    if (gl)
        colordepth = 0;
    // 0 is full screen, 2 a window without a frame, and any other value an ordinary framed window.
    if (window == 0)
        flags |= SDL_FULLSCREEN;
    else if (window == 2)
        flags |= SDL_NOFRAME;
    // SDL wants the icon set before the window is created, so this comes after the restart and
    // ahead of SDL_SetVideoMode.
    if (icon)
        SDL_WM_SetIcon(icon, 0);
    if (caption)
        SDL_WM_SetCaption(caption, 0);

    // A local copy, so that turning 24 into 32 leaves the caller's colordepth setting as it was.
    int depth = colordepth;
    if (depth == 24)
    {
        ILogSystem.Msg(2, " . [Kelvaron.SetVideoMode()] Warning: failed attempt to set a 24bpp video mode.\n   It was "
                          "changed to 32bpp.\n");
        depth = 32;
    }
    // Without OpenGL, a full screen with no chosen depth gets 32 bits. A window keeps 0 and so
    // follows the desktop.
    if (window == 0 && depth == 0 && !gl)
        depth = 32;
    // SDL reports the desktop's pixel format here only while no mode is set, so it is read ahead
    // of SDL_SetVideoMode.
    const SDL_VideoInfo* desktop = SDL_GetVideoInfo();
    if (window != 0 && depth != 0 && desktop && desktop->vfmt && depth != desktop->vfmt->BitsPerPixel)
        ILogSystem.Msg(2, " . [Kelvaron.SetVideoMode()] Warning: running on window mode using different color depth "
                          "of your desktop will slow down the application.\n");

    // The old context, if any, goes with the old mode.
    kelvaron::GLStop();
    if (gl)
    {
        // 2D drawing only: double-buffered, no depth buffer to keep.
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // OpenGL attributes take effect when the context is created, so both must be set before
        // SDL_SetVideoMode.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    }
    SDL_Surface* mode = SDL_SetVideoMode(resolutionx, resolutiony, depth, gl ? flags | SDL_OPENGL : flags);
    if (!mode)
    {
        ILogSystem.Msg(0, " . [Kelvaron.SetVideoMode()] Error: Couldn't set video mode %dx%d with %dbpp: %s\n",
                       resolutionx, resolutiony, depth, SDL_GetError());
        return 0;
    }
    // Assigned only after success. SDL owns this surface and releases it itself.
    screen = mode;
    if (screen->format->BitsPerPixel == 24)
        ILogSystem.Msg(2, " . [Kelvaron.SetVideoMode()] Warning: your desktop is using 24bpp.\n   This color depth "
                          "mode is very slow and could cause problems. Try to change it or to run at fullscreen.\n");
    // DirectX can lose surfaces held in video memory. With accel 1 they stay in system memory, and
    // the field is left as it was.
    if (renderer == kRendererDirectX && accel != 1)
        surfaceLossCheck = 1;
    st_->opengl = gl ? 1 : 0;
    Uint32 got = gl ? OpenGLScreenFlags(screen->flags) : screen->flags;
    if (gl)
        kelvaron::GLStart(screen);
    ReportModeDifferences(flags, got);
    // Tests what SDL granted, not what was asked for, so a refused double buffer does not count.
    if (got & SDL_DOUBLEBUF)
        RenderNeeded(2);
    kelvaron::WindowsRebuild(*this);
    SDL_ShowCursor(cursorShown);
    return 1;
}

// Takes the pointer by reference to null the caller's variable, which makes a second call on it a
// logged no-op. Other copies of the pointer are not cleared.
void Kelvaron_Main::FreeSurface(SDL_Surface*& surface)
{
    if (!surface)
    {
        ILogSystem.Msg(5, " . [Kelvaron.FreeSurface()] Warning: an attempt to free a null surface was detected and "
                          "avoided.\n");
        return;
    }
    // The OpenGL side must drop its record while the surface still exists, hence before
    // SDL_FreeSurface.
    kelvaron::GLForget(surface);
    SDL_FreeSurface(surface);
    surface = 0;
}

int Kelvaron_Main::Blit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect)
{
    return kelvaron::DrawBlit(src, srcRect, dst, dstRect);
}

// Reflects the last mode set successfully, not the renderer field, which may already hold the
// choice for the next SetVideoMode.
int Kelvaron_Main::IsGL() { return st_->opengl; }

// In OpenGL mode the screen and every surface uploaded as a texture.
int Kelvaron_Main::IsTexture(SDL_Surface* surface) { return kelvaron::GLIsTexture(surface) ? 1 : 0; }

// The result tells only whether OpenGL mode is on. A successful upload shows in the counter that
// VideoInfo prints.
int Kelvaron_Main::Surface2Texture(SDL_Surface* surface)
{
    if (!st_->opengl)
        return 0;
    if (Kelvaron_GL::UploadTexture(surface))
        st_->texturesAtLoad++;
    return 1;
}

int Kelvaron_Main::SurfaceAutomaticConversion(int on)
{
    // Negative values count as off, like 0.
    st_->autoConvert = on > 0 ? 1 : 0;
    return 1;
}

namespace
{

void ScreenInfo(SDL_Surface* screen)
{
    ILogSystem.Msg(0, "\n   . Main screen surface info:\n");
    ILogSystem.Msg(0, "     -> Resolution: %d x %d with %d bits.\n", screen->w, screen->h,
                   screen->format->BitsPerPixel);
    const char* where = (screen->flags & SDL_FULLSCREEN) ? "full screen" : "window screen";
    if (screen->flags & SDL_HWSURFACE)
        ILogSystem.Msg(0, "     -> Surface is stored on video memory(VRAM) with double-buffer %s and %s.\n",
                       (screen->flags & SDL_DOUBLEBUF) ? "enabled" : "disabled", where);
    else
        ILogSystem.Msg(0, "     -> Surface is stored on system memory(RAM) and %s\n", where);
}

} // namespace

void Kelvaron_Main::VideoInfo()
{
    char name[21] = "";
    if (!SDL_VideoDriverName(name, sizeof(name)))
        snprintf(name, sizeof(name), "none");   // video subsystem not running
    SDL_VideoInfo none;
    memset(&none, 0, sizeof(none));
    const SDL_VideoInfo* vi = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetVideoInfo() : 0;
    if (!vi)
        vi = &none;
    ILogSystem.Msg(0, "\n . Video subsystem info:\n");
    ILogSystem.Msg(0, "   . Renderer: %s\n", name);
    // SDL gives video memory in kilobytes, so 8192 prints as 8 Mb; the integer division rounds
    // down.
    ILogSystem.Msg(0, "     -> Video memory: %d Mb\n", static_cast<int>(vi->video_mem / 1024));
    ILogSystem.Msg(0, "     -> Hardware surfaces: %s\n", YesNo(vi->hw_available));
    ILogSystem.Msg(0, "     -> Hardware color fill: %s\n", YesNo(vi->blit_fill));
    ILogSystem.Msg(0, "     -> Hardware normal blits: %s\n", YesNo(vi->blit_hw));
    ILogSystem.Msg(0, "     -> Hardware colorkey blits: %s\n", YesNo(vi->blit_hw_CC));
    ILogSystem.Msg(0, "     -> Hardware alpha blending blits: %s\n", YesNo(vi->blit_hw_A));
    if (screen)
        ScreenInfo(screen);
    ILogSystem.Msg(0, "\n   . Stats:\n");
    ILogSystem.Msg(0, "     -> Surface to Texture conversions: at loading time %d and at running time %d\n",
                   st_->texturesAtLoad, st_->texturesAtRun);
    ILogSystem.Msg(0, "\n");
}

void Kelvaron_Main::AudioInfo()
{
    // No newline here: each early return below finishes this line with its reason, and the full
    // report starts with its own line break.
    ILogSystem.Msg(0, "\n . Audio subsystem info: ");
    if (!st_->initialised)
    {
        ILogSystem.Msg(0, "Kelvaron was not initiated.\n");
        return;
    }
    if (!ISoundFX || !ISoundFX->Initialized())
    {
        ILogSystem.Msg(0, "Audio subsystem was not initiated.\n");
        return;
    }
    char name[21] = "";
    if (!SDL_AudioDriverName(name, sizeof(name)))
        snprintf(name, sizeof(name), "none");
    // Zeros make the report print "Null" as the mode if QuerySpec fills nothing in.
    int frequency = 0, channels = 0;
    unsigned short format = 0;
    ISoundFX->QuerySpec(&frequency, &format, &channels);
    const char* mode = channels <= 0 ? "Null" : channels == 1 ? "Mono" : channels == 2 ? "Stereo" : "Multichannel";
    ILogSystem.Msg(0, "\n   -> Driver: %s\n", name);
    // The low byte of an SDL audio format is the sample size in bits: 0x8010, signed 16-bit, gives
    // 16.
    ILogSystem.Msg(0, "   -> Frequency: %dHz - Format: %dbit - Mode: %s\n", frequency, format & 0xFF, mode);
}

namespace
{

void AlphaAndKeyInfo(SDL_Surface* s)
{
    SDL_PixelFormat* f = s->format;
    char alpha[32];
    // With blending on, a surface alpha of 255 is reported as per-pixel; any lower value, such as
    // 128, is printed as the per-surface alpha.
    if ((s->flags & SDL_SRCALPHA) && f->alpha == 255)
        snprintf(alpha, sizeof(alpha), "per-pixel");
    else if (s->flags & SDL_SRCALPHA)
        snprintf(alpha, sizeof(alpha), "per-surface (%d)", f->alpha);
    else
        snprintf(alpha, sizeof(alpha), "disabled");
    char key[48];
    // On an 8-bit surface the key is a palette index and is printed as it is. At other depths it
    // is a packed pixel, which SDL_GetRGB splits by the surface's masks: 0xFF00FF with the usual
    // 32-bit layout gives RGB(255,0,255).
    if ((s->flags & SDL_SRCCOLORKEY) && f->BitsPerPixel == 8)
        snprintf(key, sizeof(key), "palette color number %d\n", static_cast<int>(f->colorkey));
    else if (s->flags & SDL_SRCCOLORKEY)
    {
        Uint8 r, g, b;
        SDL_GetRGB(f->colorkey, f, &r, &g, &b);
        snprintf(key, sizeof(key), "RGB(%d,%d,%d)\n", r, g, b);
    }
    else
        snprintf(key, sizeof(key), "disabled\n");
    // Every form of the key text ends in its own newline, so this message adds none.
    ILogSystem.Msg(0, "   -> Alpha blending: %s - Colorkey: %s", alpha, key);
}

} // namespace

void Kelvaron_Main::SurfaceInfo(SDL_Surface* surface)
{
    if (!surface)
        return;
    SDL_PixelFormat* f = surface->format;
    // Addresses are printed whole: a 64-bit pointer does not fit "%x".
    ILogSystem.Msg(0, "\n . Surface(0x%lx) info:\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(surface)));
    // The temporary string lives until the end of the whole statement, so its c_str() stays valid
    // during the call.
    ILogSystem.Msg(0, "   -> Flags: %s\n", FlagList(surface, IsTexture(surface) != 0).c_str());
    ILogSystem.Msg(0, "   -> Width: %d - Height: %d - Pitch: %d\n", surface->w, surface->h, surface->pitch);
    AlphaAndKeyInfo(surface);
    // The palette address is printed in decimal; 0 means the surface has no palette.
    ILogSystem.Msg(0, "   -> Palette: %lu - Bits(per each pixel): %d\n",
                   static_cast<unsigned long>(reinterpret_cast<uintptr_t>(f->palette)), f->BitsPerPixel);
    // Masks are printed as signed numbers, so a top-byte mask of 0xFF000000 shows as -16777216.
    ILogSystem.Msg(0, "   -> Mask[%d,%d,%d,%d] - Shift[%d,%d,%d,%d]\n", static_cast<int>(f->Rmask),
                   static_cast<int>(f->Gmask), static_cast<int>(f->Bmask), static_cast<int>(f->Amask), f->Rshift,
                   f->Gshift, f->Bshift, f->Ashift);
    // Loss is the number of bits each channel lacks from 8: a 5-6-5 surface shows 3, 2, 3.
    ILogSystem.Msg(0, "   -> Loss[%d,%d,%d,%d] - Refcount: %d\n", f->Rloss, f->Gloss, f->Bloss, f->Aloss,
                   surface->refcount);
    ILogSystem.Msg(0, "   -> *pixels: 0x%lx\n", static_cast<unsigned long>(reinterpret_cast<uintptr_t>(surface->pixels)));
    // The second pair is the width and height of the clip area, not its far corner.
    ILogSystem.Msg(0, "   -> ClipRegion (%d,%d) - (%d,%d)\n", surface->clip_rect.x, surface->clip_rect.y,
                   surface->clip_rect.w, surface->clip_rect.h);
    ILogSystem.Msg(0, "   -> Lock: %d - FormatV: %d\n", surface->locked, surface->format_version);
}
