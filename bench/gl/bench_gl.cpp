// The OpenGL renderer beside the software path and SDL2's renderer, on one
// X display with Mesa's software rasteriser: 1,000 blended, tinted, turned
// 64 x 64 quads per iteration, and read-back of a 640 x 480 screen. Without a
// DISPLAY the program starts its own Xvfb.
#include "Kelvaron.h"
#include "bench/gl/bench_gl_sdl2.h"
#include "sdk/core/internal/RenderGL.h"
#include "tests/support/XvfbServer.h"

#include <GL/gl.h>
#include <GL/glx.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The SDL2 peer's DrawQuads has the side of 64 written out, so a change of kSide must be made
// there as well.
const int kWidth = 640, kHeight = 480, kQuads = 1000, kSide = 64;
const Uint8 kAlpha = 200, kTintR = 255, kTintG = 200, kTintB = 160;

// What glXMakeCurrent needs to bring the renderer's context back, noted once the video mode is
// set.
struct Context
{
    Display* display = nullptr;
    GLXDrawable drawable = 0;
    GLXContext context = nullptr;
} gOurs;

// When false, the SDL2 benchmarks are skipped with gPeerWhy as the reason and the others still
// run.
bool gPeer = false;
std::string gPeerWhy;
SDL_Surface* gSprite = nullptr;      // a texture of the renderer
SDL_Surface* gSoftware = nullptr;    // the software path's 640 x 480 screen
SDL_Surface* gSoftSprite = nullptr;  // the same sprite as a plain surface

// SDL2's renderer may have made its own context current.
void UseOurContext()
{
    if (glXGetCurrentContext() != gOurs.context)
        glXMakeCurrent(gOurs.display, gOurs.drawable, gOurs.context);
}

// A gradient with a bar across, bytes R, G, B, A, opaque.
std::vector<Uint8> SpritePixels()
{
    // Tightly packed, 64 x 4 = 256 bytes a row. The gradients below end at 63 * 4 = 252, so a
    // larger kSide would wrap them.
    std::vector<Uint8> px(kSide * kSide * 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
        {
            Uint8* p = &px[(y * kSide + x) * 4];
            p[0] = Uint8(x * 4);
            p[1] = Uint8(y * 4);
            p[2] = (y > 28 && y < 36) ? 255 : 90;
            p[3] = 255;
        }
    return px;
}

// On a little-endian machine the masks match the byte order R, G, B. There is no alpha mask, so
// the fourth byte is ignored and the blend comes from the surface alpha, 200 of 255.
SDL_Surface* SurfaceOf(std::vector<Uint8>& px)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, kSide, kSide, 32, 0xFF, 0xFF00, 0xFF0000, 0);
    // Copied row by row because the surface's pitch need not equal the packed row length.
    for (int y = 0; y < kSide; ++y)
        std::memcpy(static_cast<Uint8*>(s->pixels) + y * s->pitch, &px[y * kSide * 4], kSide * 4);
    SDL_SetAlpha(s, SDL_SRCALPHA, kAlpha);
    return s;
}

void BM_OpenGLRenderer_Quads(benchmark::State& state)
{
    UseOurContext();
    int frame = 0;
    unsigned long calls = 0;
    for (auto _ : state)
    {
        // The difference covers the state changes and blits of this frame. It is taken before
        // glFinish, which is no part of the cost per blit.
        unsigned long before = kelvaron::GLCallCount();
        Kelvaron_GL::SaveBlitState();
        Kelvaron_GL::SetBlitColor(kTintR, kTintG, kTintB);
        Kelvaron_GL::SetBlitCentre(kSide / 2, kSide / 2);
        for (int i = 0; i < kQuads; ++i)
        {
            // Quad 100 in frame 3 is turned by 703 % 360 = 343 degrees. The angle and position
            // formulas are the same in all three quad benchmarks and must stay so for the results
            // to compare.
            Kelvaron_GL::SetBlitRotation(float((i * 7 + frame) % 360));
            // The remainders by 576 and 416 keep the unturned quad inside the screen: quad 20
            // lands at 740 % 576 = 164 and 1060 % 416 = 228.
            SDL_Rect at{Sint16((i * 37) % (kWidth - kSide)), Sint16((i * 53) % (kHeight - kSide)), 0, 0};
            Kelvaron.Blit(gSprite, nullptr, Kelvaron.screen, &at);
        }
        Kelvaron_GL::RestoreBlitState();
        calls += kelvaron::GLCallCount() - before;
        // OpenGL may only have queued the work; waiting here puts the drawing itself inside the
        // timed iteration.
        glFinish();
        ++frame;
    }
    state.counters["gl_calls_per_blit"] = double(calls) / double(kQuads) / double(state.iterations());
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_SoftwarePath_Quads(benchmark::State& state)
{
    int frame = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kQuads; ++i)
        {
            // The renderer tints in the same draw; the software path has to
            // rotate (the transform) and blend (the blit); the tint is left out.
            SDL_Surface* turned =
                IScreenFX->Rotate(gSoftSprite, nullptr, 0, double((i * 7 + frame) % 360), nullptr, nullptr);
            SDL_SetAlpha(turned, SDL_SRCALPHA, kAlpha);
            SDL_Rect at{Sint16((i * 37) % (kWidth - kSide)), Sint16((i * 53) % (kHeight - kSide)), 0, 0};
            Kelvaron.Blit(turned, nullptr, gSoftware, &at);
            // Rotate yields a new surface for each quad, so its allocation and release belong to
            // this path's cost.
            SDL_FreeSurface(turned);
        }
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_SDL2Renderer_Quads(benchmark::State& state)
{
    if (!gPeer)
    {
        state.SkipWithError(gPeerWhy.c_str());
        return;
    }
    int frame = 0;
    for (auto _ : state)
        sdl2peer::DrawQuads(kQuads, frame++);
    state.SetItemsProcessed(state.iterations() * kQuads);
}

void BM_OpenGLRenderer_ReadScreen(benchmark::State& state)
{
    UseOurContext();
    for (auto _ : state)
    {
        // Each read-back returns a new surface that is freed here, so the allocation is timed too.
        SDL_Surface* s = Kelvaron_GL::ReadScreen();
        benchmark::DoNotOptimize(s->pixels);
        SDL_FreeSurface(s);
    }
}

void BM_SDL2Renderer_ReadPixels(benchmark::State& state)
{
    if (!gPeer)
    {
        state.SkipWithError(gPeerWhy.c_str());
        return;
    }
    // Kept outside the loop, so only the first read-back has to allocate.
    std::vector<std::uint8_t> pixels;
    for (auto _ : state)
    {
        sdl2peer::ReadBack(&pixels);
        benchmark::DoNotOptimize(pixels.data());
    }
}

BENCHMARK(BM_OpenGLRenderer_Quads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SDL2Renderer_Quads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SoftwarePath_Quads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenGLRenderer_ReadScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SDL2Renderer_ReadPixels)->Unit(benchmark::kMillisecond);

// Sets up both renderers. Only a failure of our own returns false; a missing SDL2 merely leaves
// gPeer false.
bool OpenOurs()
{
    ILogSystem.Init("bench_gl.log", 0x02, 2, "OpenGL renderer benchmark");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
        return false;
    Kelvaron.renderer = 64;
    Kelvaron.accel = 2;
    Kelvaron.window = 1;
    Kelvaron.resolutionx = kWidth;
    Kelvaron.resolutiony = kHeight;
    if (Kelvaron.SetVideoMode() != 1)
        return false;
    // Must be read before the peer opens, since SDL2 may then make its own context current.
    gOurs = Context{glXGetCurrentDisplay(), glXGetCurrentDrawable(), glXGetCurrentContext()};
    std::vector<Uint8> px = SpritePixels();
    // Two separate surfaces from the same pixels: only the first is turned into a texture, the
    // second stays plain for the software path.
    gSprite = SurfaceOf(px);
    gSoftSprite = SurfaceOf(px);
    Kelvaron.Surface2Texture(gSprite);
    gSoftware = SDL_CreateRGBSurface(SDL_SWSURFACE, kWidth, kHeight, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // The sprite is tried only if the peer opened.
    gPeer = sdl2peer::Open(kWidth, kHeight, &gPeerWhy) &&
            sdl2peer::MakeSprite(px.data(), kSide, kSide, kAlpha, kTintR, kTintG, kTintB);
    // MakeSprite reports no reason of its own, so an empty text gets one here.
    if (!gPeer && gPeerWhy.empty())
        gPeerWhy = "SDL2 could not make the sprite";
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared outside the branch so that a server started below lives until main returns, after
    // the library has quit.
    kelvaron_test::XvfbServer server;
    const char* display = std::getenv("DISPLAY");
    // An empty DISPLAY counts as none.
    if (!display || !*display)
    {
        if (!server.Start())
        {
            std::fprintf(stderr, "bench_gl: no DISPLAY and Xvfb could not be started\n");
            return 1;
        }
        setenv("DISPLAY", server.display().c_str(), 1);
    }
    // Overwrites any driver already set, because the GLX calls need a window on an X display. Like
    // DISPLAY, it must be set before OpenOurs starts SDL.
    setenv("SDL_VIDEODRIVER", "x11", 1);
    if (!OpenOurs())
    {
        std::fprintf(stderr, "bench_gl: no OpenGL mode (see bench_gl.log)\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The peer goes first, and our context is made current again before the texture sprite is
    // freed. That one goes through Kelvaron.FreeSurface, the plain surfaces through SDL's own
    // call.
    sdl2peer::Close();
    UseOurContext();
    Kelvaron.FreeSurface(gSprite);
    SDL_FreeSurface(gSoftSprite);
    SDL_FreeSurface(gSoftware);
    Kelvaron.Quit();
    return 0;
}
