/*
 * Prepares the surfaces a transform reads and writes, and delivers its result. A caller clips the
 * source, takes a working surface or uses the source itself, creates a result of the same format,
 * and fills it while the pixels are locked. It then carries over key and alpha and hands the
 * result to PlaceOrReturn, which takes ownership when there is a destination. A working surface is
 * released through FreeWorking, which knows whether it was a copy or the caller's own source.
 */
#include "sdk/fx/Kelvaron_IScreenFX_surface.h"

#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_Main.h"
#include "sdk/graphics/Kelvaron_IPrimitives_pixel.h"

#include <algorithm>
#include <cstring>

namespace kelvaron_fx {

namespace {

// Palettes are not compared: two 8-bit surfaces with equal masks match, and a colour key then
// stays the same index.
bool SameFormat(const SDL_PixelFormat* a, const SDL_PixelFormat* b)
{
    return a->BitsPerPixel == b->BitsPerPixel && a->Rmask == b->Rmask && a->Gmask == b->Gmask &&
           a->Bmask == b->Bmask && a->Amask == b->Amask;
}

// Copies the clipped rectangle pixel by pixel through RGBA, so the source's
// colour key and alpha settings do not take part (as a raw copy, not a blit).
void CopyConverted(SDL_Surface* src, const SDL_Rect& clip, SDL_Surface* to)
{
    LockPixels(src);
    for (int y = 0; y < clip.h; ++y) {
        const Uint8* in = kelvaron_pixel::Address(src, clip.x, clip.y + y);
        Uint32* out = reinterpret_cast<Uint32*>(kelvaron_pixel::Address(to, 0, y));
        for (int x = 0; x < clip.w; ++x, in += src->format->BytesPerPixel) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(kelvaron_pixel::Load(src->format, in), src->format, &r, &g, &b, &a);
            // A target without an alpha mask, as used for rotating, drops a here. A source without
            // alpha reads as 255, so a target with alpha becomes opaque.
            out[x] = SDL_MapRGBA(to->format, r, g, b, a);
        }
    }
    UnlockPixels(src);
}

}  // namespace

bool ClipSource(const SDL_Surface* src, const SDL_Rect* srcRect, SDL_Rect* out)
{
    int x = 0, y = 0, w = src->w, h = src->h;
    if (srcRect != nullptr) {
        // The origin is clamped first, so the size left over cannot be negative. In a surface 100
        // wide, x 90 with w 50 leaves 10, and x 100 leaves 0, which is reported as empty. A
        // negative origin moves to 0 without shortening the size.
        x = std::min(std::max(static_cast<int>(srcRect->x), 0), src->w);
        y = std::min(std::max(static_cast<int>(srcRect->y), 0), src->h);
        w = std::min(static_cast<int>(srcRect->w), src->w - x);
        h = std::min(static_cast<int>(srcRect->h), src->h - y);
    }
    if (w <= 0 || h <= 0)
        return false;
    out->x = static_cast<Sint16>(x);
    out->y = static_cast<Sint16>(y);
    out->w = static_cast<Uint16>(w);
    out->h = static_cast<Uint16>(h);
    return true;
}

bool MakeWorking(SDL_Surface* src, const SDL_Rect& clip, Purpose purpose, Working* work)
{
    int bpp = src->format->BitsPerPixel;
    if (bpp == 32 || bpp == 8) {
        // The source is borrowed, so rect keeps the clip's offset, and code reading the pixels has
        // to add rect.x and rect.y.
        work->surface = src;
        work->rect = clip;
        work->owned = false;
        return true;
    }
    SDL_Surface* copy =
        purpose == Purpose::Resize
            ? SDL_CreateRGBSurface(SDL_SWSURFACE, clip.w, clip.h, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000)
            : SDL_CreateRGBSurface(SDL_SWSURFACE, clip.w, clip.h, 32, 0, 0, 0, 0);
    if (copy == nullptr)
        return false;
    CopyConverted(src, clip, copy);
    // The pixel copy carries no key. Converting it through RGB as the pixels were makes it equal
    // the copied key pixels, and the rotation can use it as its background.
    if (purpose == Purpose::Rotate && (src->flags & SDL_SRCCOLORKEY)) {
        Uint8 r, g, b;
        SDL_GetRGB(src->format->colorkey, src->format, &r, &g, &b);
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY, SDL_MapRGB(copy->format, r, g, b));
    }
    work->surface = copy;
    // The copy holds just the clipped pixels, so its rectangle starts at 0, 0.
    work->rect = {0, 0, clip.w, clip.h};
    work->owned = true;
    return true;
}

void FreeWorking(Working* work)
{
    if (work->owned)
        SDL_FreeSurface(work->surface);
    // Clearing both fields makes a second call harmless.
    work->surface = nullptr;
    work->owned = false;
}

SDL_Surface* CreateLike(const SDL_Surface* work, int w, int h)
{
    const SDL_PixelFormat* f = work->format;
    // SDL keeps the pitch in 16 bits: wider rows would wrap it and the
    // buffer would be smaller than its rows.
    if (w < 1 || h < 1 || w > 16383 || h > 16383 || w * f->BytesPerPixel > 65532)
        return nullptr;
    SDL_Surface* s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
    if (s == nullptr)
        return nullptr;
    // The pixels are palette indices, so the result needs the same colours in the same places. The
    // count is held to the 256 entries an 8-bit palette has.
    if (f->BitsPerPixel == 8 && f->palette != nullptr && s->format->palette != nullptr) {
        int n = std::min(std::max(f->palette->ncolors, 0), 256);
        std::memcpy(s->format->palette->colors, f->palette->colors, n * sizeof(SDL_Color));
        s->format->palette->ncolors = n;
    }
    return s;
}

void KeepKeyAndAlpha(const SDL_Surface* src, SDL_Surface* result)
{
    if (src->flags & SDL_SRCCOLORKEY) {
        Uint32 key = src->format->colorkey;
        // A key is a raw pixel value and means another colour in another format, so it goes
        // through RGB unless the formats match.
        if (!SameFormat(src->format, result->format)) {
            Uint8 r, g, b;
            SDL_GetRGB(key, src->format, &r, &g, &b);
            key = SDL_MapRGB(result->format, r, g, b);
        }
        SDL_SetColorKey(result, SDL_SRCCOLORKEY, key);
    }
    if ((src->flags & SDL_SRCALPHA) && src->format->alpha != 255)
        SDL_SetAlpha(result, SDL_SRCALPHA, src->format->alpha);
}

void LockPixels(SDL_Surface* s)
{
    // UnlockPixels repeats this test, so IPrimitives must not change between the two calls or the
    // lock and unlock would go different ways.
    if (IPrimitives != nullptr)
        IPrimitives->Lock(s);
    else if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
}

void UnlockPixels(SDL_Surface* s)
{
    if (IPrimitives != nullptr)
        IPrimitives->UnLock(s);
    else if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
}

SDL_Surface* PlaceOrReturn(SDL_Surface* result, SDL_Surface* dst, const SDL_Rect* dstRect, int shiftX, int shiftY)
{
    if (dst == nullptr)
        return result;
    SDL_Rect at;
    // Rotation passes half the size difference to stay centred: a 100 wide source with a 140 wide
    // result shifts by -20. A null dstRect means position 0, 0.
    at.x = static_cast<Sint16>((dstRect ? dstRect->x : 0) + shiftX);
    at.y = static_cast<Sint16>((dstRect ? dstRect->y : 0) + shiftY);
    at.w = static_cast<Uint16>(result->w);
    at.h = static_cast<Uint16>(result->h);
    Uint32 alphaFlag = result->flags & SDL_SRCALPHA;
    Uint8 alpha = result->format->alpha;
    SDL_SetAlpha(result, 0, alpha);
    Kelvaron.Blit(result, nullptr, dst, &at);
    SDL_SetAlpha(result, alphaFlag, alpha);
    SDL_FreeSurface(result);
    return dst;
}

}  // namespace kelvaron_fx
