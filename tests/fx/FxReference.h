#ifndef KELVARON_TESTS_FX_REFERENCE_H
#define KELVARON_TESTS_FX_REFERENCE_H

// Surfaces of every depth and per-pixel reference access for the effect tests:
// colours go through SDL_GetRGB and SDL_MapRGB one pixel at a time, the way
// the effects are defined, independently of the effects' row code.
#include "fx/FxSurfaces.h"

#include <gtest/gtest.h>

#include <string>

namespace fx_test
{

struct Depth
{
    const char* name;
    int bits;
    Uint32 r, g, b, a;
};

// 8-bit palette, 15/16-bit, 24-bit and 32-bit in both channel orders.
const Depth kDepths[] = {
    {"pal8", 8, 0, 0, 0, 0},
    {"rgb555", 15, 0x7C00, 0x03E0, 0x001F, 0},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, 0},
    {"rgb24", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0},
    {"bgr24", 24, 0x0000FF, 0x00FF00, 0xFF0000, 0},
    {"xrgb32", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0},
    {"abgr32", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
};

inline Surface MakeSurface(const Depth& d, int w, int h)
{
    if (d.bits == 8)
        return Make8(w, h);
    return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, d.bits, d.r, d.g, d.b, d.a));
}

inline Surface Copy(SDL_Surface* s)
{
    Surface c(SDL_ConvertSurface(s, s->format, SDL_SWSURFACE));
    return c;
}

struct RGB
{
    int r, g, b;
};

inline RGB RefGet(SDL_Surface* s, int x, int y)
{
    Uint8 r, g, b;
    SDL_GetRGB(Get(s, x, y), s->format, &r, &g, &b);
    return {r, g, b};
}

inline void RefPut(SDL_Surface* s, int x, int y, RGB c)
{
    Set(s, x, y, SDL_MapRGB(s->format, Uint8(c.r), Uint8(c.g), Uint8(c.b)));
}

inline std::string DepthName(const ::testing::TestParamInfo<Depth>& i) { return i.param.name; }

// First differing pixel as text, or "" when both surfaces hold the same values.
inline std::string FirstDifference(SDL_Surface* want, SDL_Surface* got)
{
    for (int y = 0; y < want->h; ++y)
        for (int x = 0; x < want->w; ++x)
            if (Get(want, x, y) != Get(got, x, y))
                return "at " + std::to_string(x) + "," + std::to_string(y) + ": want " +
                       std::to_string(Get(want, x, y)) + " got " + std::to_string(Get(got, x, y));
    return "";
}

} // namespace fx_test

#endif
