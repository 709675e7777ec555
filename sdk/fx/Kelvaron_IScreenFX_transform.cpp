/*
 * Mirrors or flips a rectangle of a surface by moving whole pixels, with no colour conversion.
 * Both public methods pass a row routine to Reorder, which checks and clips the input and then
 * either leaves the work to the renderer or fills a new surface of the source's format. Because
 * the formats match, the row routines can copy raw bytes at any pixel size.
 */
#include "Kelvaron_IScreenFX.h"

#include "Kelvaron_CPU.h"
#include "sdk/fx/Kelvaron_IScreenFX_gl.h"
#include "sdk/fx/Kelvaron_IScreenFX_surface.h"
#include "sdk/graphics/Kelvaron_IPrimitives_pixel.h"

#include <cstring>

using namespace kelvaron_fx;

namespace {

// Each row of the clipped rectangle with its pixels in reverse order.
void MirrorRows(SDL_Surface* src, const SDL_Rect& clip, SDL_Surface* out)
{
    const int bpp = src->format->BytesPerPixel;
    for (int y = 0; y < clip.h; ++y) {
        const Uint8* in = kelvaron_pixel::Address(src, clip.x, clip.y + y);
        // Writing starts at the last pixel and runs backwards: in a row of 5, pixel 0 lands at 4
        // and pixel 4 at 0.
        Uint8* to = kelvaron_pixel::Address(out, clip.w - 1, y);
        if (bpp == 4) {
            const Uint32* s = reinterpret_cast<const Uint32*>(in);
            Uint32* d = reinterpret_cast<Uint32*>(to);
            for (int x = 0; x < clip.w; ++x)
                *(d - x) = s[x];
        } else {
            // Each pixel moves as a unit, so the bytes inside it keep their order.
            for (int x = 0; x < clip.w; ++x, in += bpp, to -= bpp)
                std::memcpy(to, in, bpp);
        }
    }
}

// Rows in reverse order, each copied whole.
void FlipRows(SDL_Surface* src, const SDL_Rect& clip, SDL_Surface* out)
{
    // Pixel bytes only, without row padding, since the two surfaces may have different pitches.
    const int rowBytes = clip.w * src->format->BytesPerPixel;
    for (int y = 0; y < clip.h; ++y)
        Kelvaron_memcpy(kelvaron_pixel::Address(out, 0, clip.h - 1 - y),
                        kelvaron_pixel::Address(src, clip.x, clip.y + y), rowBytes);
}

// In OpenGL mode a mirror is a blit with the scale (-1, 1) moved right by the
// width, a flip one with (1, -1) moved down by the height.
SDL_Surface* Reorder(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect,
                     void (*reorder)(SDL_Surface*, const SDL_Rect&, SDL_Surface*))
{
    SDL_Rect clip;
    // The null test has to come before ClipSource, which reads the surface's size.
    if (src == nullptr || dst == src || !ClipSource(src, srcRect, &clip))
        return nullptr;
    if (DrawnByRenderer(src, dst)) {
        GLTransform t;
        // Any routine other than MirrorRows counts as a flip here, so a third one would need its
        // own case.
        const bool mirror = reorder == MirrorRows;
        t.scaleX = mirror ? -1.0f : 1.0f;
        t.scaleY = mirror ? 1.0f : -1.0f;
        // The negative scale puts the image left of its origin and the shift brings it back: at
        // width 100, x 30 goes to -30 and then to 70.
        t.shiftX = mirror ? clip.w : 0;
        t.shiftY = mirror ? 0 : clip.h;
        return DrawTransformed(src, clip, dst, dstRect, t);
    }
    SDL_Surface* result = CreateLike(src, clip.w, clip.h);
    if (result == nullptr)
        return nullptr;
    LockPixels(src);
    reorder(src, clip, result);
    UnlockPixels(src);
    // CreateLike copies format and palette but not the key or per-surface alpha, so they are set
    // before the result is placed or returned.
    KeepKeyAndAlpha(src, result);
    return PlaceOrReturn(result, dst, dstRect, 0, 0);
}

}  // namespace

SDL_Surface* Kelvaron_IScreenFX::Mirror(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect)
{
    return Reorder(src, srcRect, dst, dstRect, MirrorRows);
}

SDL_Surface* Kelvaron_IScreenFX::Flip(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect)
{
    return Reorder(src, srcRect, dst, dstRect, FlipRows);
}
