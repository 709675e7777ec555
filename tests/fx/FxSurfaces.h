/*
 * Builds SDL surfaces that free themselves, fills them with repeatable random values and reads or
 * writes single raw pixels, so that tests can compare pictures value by value. Get and Set do the
 * addressing for pixels of 1 to 4 bytes, and neither checks its coordinates. ReferenceBilinear
 * needs no surface: it mixes four raw pixel values.
 */
#ifndef KELVARON_TESTS_FX_SURFACES_H
#define KELVARON_TESTS_FX_SURFACES_H

// Small in-memory surfaces for the transform tests.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>

namespace fx_test
{

struct SurfaceFree
{
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceFree>;

// 32-bit with SDL's usual masks, optionally with an alpha channel.
inline Surface Make32(int w, int h, bool alpha = false)
{
    return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0x00FF0000, 0x0000FF00, 0x000000FF,
                                        alpha ? 0xFF000000 : 0));
}

inline Surface Make8(int w, int h)
{
    Surface s(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 8, 0, 0, 0, 0));
    SDL_Color colors[256];
    // Red equals the index, so no two entries are the same colour; entry 200 is (200, 55, 100).
    for (int i = 0; i < 256; ++i)
        colors[i] = {static_cast<Uint8>(i), static_cast<Uint8>(255 - i), static_cast<Uint8>(i / 2), 0};
    SDL_SetColors(s.get(), colors, 0, 256);
    return s;
}

inline Surface MakeDepth(int bits, int w, int h)
{
    switch (bits) {
    case 8: return Make8(w, h);
    case 16: return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 16, 0xF800, 0x07E0, 0x001F, 0));
    case 24: return Surface(SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0));
    default: return Make32(w, h);
    }
}

inline Uint32 Get(const SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    // Starts at zero because the copy fills only the low bytes of shallower pixels.
    Uint32 v = 0;
    std::memcpy(&v, p, s->format->BytesPerPixel);   // little-endian machine
    return v;
}

inline void Set(SDL_Surface* s, int x, int y, Uint32 v)
{
    Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    std::memcpy(p, &v, s->format->BytesPerPixel);
}

// Fills every pixel with random bytes (whole raw value of the depth).
inline void Randomize(SDL_Surface* s, unsigned seed)
{
    std::mt19937 gen(seed);
    // Four-byte pixels are a case apart because shifting a 32-bit 1 by 32 is undefined; three
    // bytes give 0xFFFFFF.
    const Uint32 mask = s->format->BytesPerPixel == 4 ? 0xFFFFFFFFu : (1u << (8 * s->format->BytesPerPixel)) - 1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            Set(s, x, y, static_cast<Uint32>(gen()) & mask);
}

// Bilinear mix of four 32-bit pixels, byte by byte, as written in the
// transforms' contract (16.16 fractions, flooring shifts).
inline Uint32 ReferenceBilinear(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int ex, int ey)
{
    Uint32 out = 0;
    for (int b = 0; b < 4; ++b) {
        auto at = [b](Uint32 c) { return static_cast<std::int64_t>((c >> (8 * b)) & 0xFF); };
        // Division truncates toward zero, so negatives are rounded down by hand: from byte 1 to
        // byte 0 at ex 32768 the product is -32768, which becomes -1 and not 0.
        auto floorShift = [](std::int64_t v) { return v >= 0 ? v / 65536 : -((-v + 65535) / 65536); };
        std::int64_t t1 = (at(c00) + floorShift((at(c01) - at(c00)) * ex)) & 0xFF;
        std::int64_t t2 = (at(c10) + floorShift((at(c11) - at(c10)) * ex)) & 0xFF;
        std::int64_t r = t1 + floorShift((t2 - t1) * ey);
        out |= static_cast<Uint32>(r & 0xFF) << (8 * b);
    }
    return out;
}

} // namespace fx_test

#endif
