#ifndef KELVARON_TESTS_GL_SUPPORT_H
#define KELVARON_TESTS_GL_SUPPORT_H

// A library in OpenGL mode (renderer code 64) on a private Xvfb display, with
// Mesa's software rasteriser. Tests skip, saying why, only when no X server or
// no OpenGL context can be had.
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include "sdk/core/internal/RenderGL.h"

#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace kelvaron_test
{

struct Rgb
{
    int r, g, b;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << "," << c.g << "," << c.b << ")";
}

// The colour of a pixel of any software surface, by SDL's own decoding.
inline Rgb ColourAt(SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    switch (s->format->BytesPerPixel)
    {
    case 1: v = *p; break;
    case 2: v = *reinterpret_cast<const Uint16*>(p); break;
    case 3: v = Uint32(p[0]) | Uint32(p[1]) << 8 | Uint32(p[2]) << 16; break;
    default: v = *reinterpret_cast<const Uint32*>(p); break;
    }
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return Rgb{r, g, b};
}

// Compares a read-back with a software picture of the same scene: the number
// of pixels whose channels differ by more than `tolerance` (the first few are
// reported as failures); `ink` gets the number of pixels of the picture that
// are not `paper`, to show that it is not empty.
inline int CountDiffering(SDL_Surface* picture, SDL_Surface* shot, int tolerance, Rgb paper, int* ink)
{
    int differing = 0;
    *ink = 0;
    for (int y = 0; y < picture->h; ++y)
        for (int x = 0; x < picture->w; ++x)
        {
            Rgb want = ColourAt(picture, x, y), got = ColourAt(shot, x, y);
            if (!(want == paper))
                ++*ink;
            if (std::abs(want.r - got.r) > tolerance || std::abs(want.g - got.g) > tolerance ||
                std::abs(want.b - got.b) > tolerance)
            {
                if (differing++ < 3)
                    ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << got << ", software drew " << want;
            }
        }
    return differing;
}

class GLTest : public ScratchDir
{
protected:
    static void SetUpTestSuite()
    {
        // Mesa's driver stays loaded to the end: the leak checker can then
        // name it (scripts/lsan.supp) instead of reporting unknown modules.
        dlopen("/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", RTLD_NOW | RTLD_NODELETE);
        server_ = new XvfbServer;
        if (!server_->Start())
            return;
        setenv("DISPLAY", server_->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override
    {
        ScratchDir::SetUp();
        if (server_->display().empty())
            GTEST_SKIP() << "no X display: Xvfb could not be started (scripts/setup.sh installs it)";
        ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));
        if (!OpenMode(kWidth, kHeight))
            GTEST_SKIP() << "no OpenGL context on " << server_->display() << ": " << LogBody();
    }
    void TearDown() override
    {
        kelvaron::GLSetTileLimit(0);
        Kelvaron.Quit();
        ScratchDir::TearDown();
    }

    bool OpenMode(int w, int h)
    {
        Kelvaron.renderer = 64;
        Kelvaron.accel = 2;
        Kelvaron.window = 1;
        Kelvaron.colordepth = 0;
        Kelvaron.resolutionx = w;
        Kelvaron.resolutiony = h;
        return Kelvaron.SetVideoMode() == 1;
    }

    // The whole screen as drawn so far.
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> Shot()
    {
        return {Kelvaron_GL::ReadScreen(), SDL_FreeSurface};
    }
    Rgb At(int x, int y)
    {
        auto shot = Shot();
        return ColourAt(shot.get(), x, y);
    }
    void Clear(Uint8 r, Uint8 g, Uint8 b)
    {
        SDL_Surface* screen = Kelvaron.screen;
        IPrimitives->BoxRGBA(screen, 0, 0, Sint16(screen->w), Sint16(screen->h), r, g, b, 255);
    }

    static constexpr int kWidth = 64, kHeight = 48;
    static XvfbServer* server_;
};

inline XvfbServer* GLTest::server_ = nullptr;

// A 32-bit software surface (bytes R, G, B, A) filled with one colour.
inline SDL_Surface* Solid(int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF, 0xFF00, 0xFF0000, 0);
    SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, r, g, b));
    return s;
}

inline void Put(SDL_Surface* s, int x, int y, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Rect px{Sint16(x), Sint16(y), 1, 1};
    SDL_FillRect(s, &px, SDL_MapRGB(s->format, r, g, b));
}

} // namespace kelvaron_test

#endif
