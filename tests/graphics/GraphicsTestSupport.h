#ifndef KELVARON_TESTS_GRAPHICS_SUPPORT_H
#define KELVARON_TESTS_GRAPHICS_SUPPORT_H

// Surfaces for the graphics tests: patterned pixels and pixel comparison.
#include <SDL.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace kelvaron_test
{

inline Uint32 GetPixel(SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel)
    {
    case 1: return p[0];
    case 2: return p[0] | (p[1] << 8);
    case 3: return p[0] | (p[1] << 8) | (p[2] << 16);
    default: return p[0] | (p[1] << 8) | (p[2] << 16) | (Uint32(p[3]) << 24);
    }
}

inline void PutPixel(SDL_Surface* s, int x, int y, Uint32 v)
{
    Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    for (int i = 0; i < s->format->BytesPerPixel; i++)
        p[i] = static_cast<Uint8>(v >> (8 * i));
}

// A surface whose pixel (x, y) holds a value mixed from x and y, so that
// swapped, shifted or cut rows show up; every byte of the pixel varies.
inline SDL_Surface* PatternSurface(int w, int h, int bpp, Uint32 r, Uint32 g, Uint32 b, Uint32 a)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, bpp, r, g, b, a);
    if (!s)
        return 0;
    // Bits outside the masks stay 0, as SDL's own blits leave them.
    Uint32 used = bpp == 8 ? 0xFFu : r | g | b | a;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            PutPixel(s, x, y, static_cast<Uint32>((x * 37 + y * 91 + 11) * 0x01010101u ^ (x << 8) ^ (y << 17)) & used);
    if (s->format->palette)
        for (int i = 0; i < 256; i++)
            s->format->palette->colors[i] = SDL_Color{Uint8(i), Uint8(255 - i), Uint8(i * 7), 0};
    return s;
}

// First differing pixel as text, or empty when the pixels are equal.
inline std::string ComparePixels(SDL_Surface* a, SDL_Surface* b)
{
    if (a->w != b->w || a->h != b->h || a->format->BytesPerPixel != b->format->BytesPerPixel)
        return "shape differs";
    for (int y = 0; y < a->h; y++)
        for (int x = 0; x < a->w; x++)
            if (GetPixel(a, x, y) != GetPixel(b, x, y))
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
    return std::string();
}

} // namespace kelvaron_test

#endif
