#ifndef KELVARON_IPRIMITIVES_PIXEL_H
#define KELVARON_IPRIMITIVES_PIXEL_H

// Pixel access by bytes per pixel, shared by the primitives' sources. Private:
// included by path, never from a public header.

#include <SDL.h>

#include <cstdint>
#include <cstring>

namespace kelvaron_pixel {

inline Uint8* Address(SDL_Surface* s, int x, int y)
{
    return static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
           static_cast<std::ptrdiff_t>(x) * s->format->BytesPerPixel;
}

// 3-byte pixels are laid out by the format's shifts: the byte at offset
// shift / 8 holds the channel, whatever the machine's byte order.
inline void Store3(const SDL_PixelFormat* f, Uint8* p, Uint32 pixel)
{
    p[f->Rshift / 8] = static_cast<Uint8>(pixel >> f->Rshift);
    p[f->Gshift / 8] = static_cast<Uint8>(pixel >> f->Gshift);
    p[f->Bshift / 8] = static_cast<Uint8>(pixel >> f->Bshift);
    p[f->Ashift / 8] = static_cast<Uint8>(pixel >> f->Ashift);
}

inline Uint32 Load3(const SDL_PixelFormat* f, const Uint8* p)
{
    return (static_cast<Uint32>(p[f->Rshift / 8]) << f->Rshift) |
           (static_cast<Uint32>(p[f->Gshift / 8]) << f->Gshift) |
           (static_cast<Uint32>(p[f->Bshift / 8]) << f->Bshift) |
           (static_cast<Uint32>(p[f->Ashift / 8]) << f->Ashift);
}

inline void Store(const SDL_PixelFormat* f, Uint8* p, Uint32 pixel)
{
    switch (f->BytesPerPixel) {
    case 1: *p = static_cast<Uint8>(pixel); break;
    case 2: { Uint16 v = static_cast<Uint16>(pixel); std::memcpy(p, &v, 2); } break;
    case 3: Store3(f, p, pixel); break;
    case 4: std::memcpy(p, &pixel, 4); break;
    default: break;
    }
}

inline Uint32 Load(const SDL_PixelFormat* f, const Uint8* p)
{
    switch (f->BytesPerPixel) {
    case 1: return *p;
    case 2: { Uint16 v; std::memcpy(&v, p, 2); return v; }
    case 3: return Load3(f, p);
    case 4: { Uint32 v; std::memcpy(&v, p, 4); return v; }
    default: return 0;
    }
}

// Inside the surface and inside its clip rectangle.
inline bool Writable(const SDL_Surface* s, int x, int y)
{
    const SDL_Rect& c = s->clip_rect;
    return x >= 0 && y >= 0 && x < s->w && y < s->h && x >= c.x && y >= c.y && x < c.x + c.w &&
           y < c.y + c.h;
}

}  // namespace kelvaron_pixel

#endif
