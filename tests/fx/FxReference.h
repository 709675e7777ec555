#ifndef KELVARON_TESTS_FX_REFERENCE_H
#define KELVARON_TESTS_FX_REFERENCE_H

// Surfaces of every depth and per-pixel reference access for the effect tests:
// colours go through SDL_GetRGB and SDL_MapRGB one pixel at a time, the way
// the effects are defined, independently of the effects' row code.
#include "fx/FxSurfaces.h"
#include "sdk/fx/Kelvaron_IScreenFX_flat32.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace fx_test
{

struct Depth
{
    const char* name;
    int bits;
    Uint32 r, g, b, a;
    bool portable;   // plain 32-bit rows through the portable kernels, not SSE2
};

// 8-bit palette, 15/16-bit, 24-bit and 32-bit in both channel orders; the
// 32-bit ones once more on the portable kernels.
const Depth kDepths[] = {
    {"pal8", 8, 0, 0, 0, 0, false},
    {"rgb555", 15, 0x7C00, 0x03E0, 0x001F, 0, false},
    {"rgb565", 16, 0xF800, 0x07E0, 0x001F, 0, false},
    {"rgb24", 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, false},
    {"bgr24", 24, 0x0000FF, 0x00FF00, 0xFF0000, 0, false},
    {"xrgb32", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, false},
    {"abgr32", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, false},
    {"rgb32_off_bytes", 32, 0x3FC00000, 0x000FF000, 0x000003FC, 0, false},   // 8-bit fields off byte bounds
    {"xrgb32_portable", 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, true},
    {"abgr32_portable", 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000, true},
};

// Sends plain 32-bit rows through the portable kernels while alive.
class PortableRows
{
public:
    explicit PortableRows(bool on) { kelvaron_fx::ForcePortableFlat32(on); }
    ~PortableRows() { kelvaron_fx::ForcePortableFlat32(false); }
    PortableRows(const PortableRows&) = delete;
    PortableRows& operator=(const PortableRows&) = delete;
};

inline Surface MakeSurface(const Depth& d, int w, int h)
{
    if (d.bits == 8)
        return Make8(w, h);
    return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, d.bits, d.r, d.g, d.b, d.a));
}

// Rows 3 bytes longer than the pixels and starting one byte into store, so no
// row is aligned; store must outlive the surface.
inline Surface MakeOddPitch(const Depth& d, int w, int h, std::vector<Uint8>& store)
{
    const int pitch = w * ((d.bits + 7) / 8) + 3;
    store.assign(size_t(pitch) * h + 1, 0);
    Surface s(SDL_CreateRGBSurfaceFrom(store.data() + 1, w, h, d.bits, pitch, d.r, d.g, d.b, d.a));
    if (d.bits == 8)
        SDL_SetColors(s.get(), Make8(1, 1)->format->palette->colors, 0, 256);
    return s;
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

// The per-pixel effects, written from their definitions.
inline RGB RefPixelEffect(int effect, RGB c, int x, int y)
{
    switch (effect) {
    case 1: return {c.r / 85 * 85, c.g / 85 * 85, c.b / 85 * 85};
    case 4:
        switch ((x + y) % 3) {
        case 0: return {c.r, c.g >> 1, c.b >> 1};
        case 1: return {c.r >> 1, c.g, c.b >> 1};
        default: return {c.r >> 1, c.g >> 1, c.b};
        }
    case 6: return {255 - c.r, 255 - c.g, 255 - c.b};
    case 7: {
        int v = (c.r + c.g + c.b) / 3;
        return {v, v, v};
    }
    case 8: {
        int v = (77 * c.r + 153 * c.g + 6 * c.b) / 765;
        return {v, v, v};
    }
    default: {
        int v = (c.r + c.g + c.b) / 3 >= 128 ? 255 : 0;
        return {v, v, v};
    }
    }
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
