#ifndef KELVARON_ISCREENFX_SURFACE_H
#define KELVARON_ISCREENFX_SURFACE_H

// Surface helpers shared by the transform sources. Private: included by path.

#include <SDL.h>

namespace kelvaron_fx {

// What the working surface of a non 8/32-bit source is converted for: resizing
// keeps an alpha channel (bytes R, G, B, A), rotating uses SDL's default
// 32-bit masks and carries the colour key over.
enum class Purpose { Resize, Rotate };

// The pixels an operation reads: `surface` (owned when `owned`) and the
// rectangle inside it. Sources of 8 or 32 bits are used as they are.
struct Working
{
    SDL_Surface* surface = nullptr;
    SDL_Rect rect{};
    bool owned = false;
};

// Clips the source rectangle (null: the whole surface); false when empty.
bool ClipSource(const SDL_Surface* src, const SDL_Rect* srcRect, SDL_Rect* out);
// False when the working copy cannot be made.
bool MakeWorking(SDL_Surface* src, const SDL_Rect& clip, Purpose purpose, Working* work);
void FreeWorking(Working* work);

// A software surface of w x h in the working surface's format (8-bit: with its
// palette and colour count); null when SDL cannot make it.
SDL_Surface* CreateLike(const SDL_Surface* work, int w, int h);

// The source's colour key (converted to the result's format) and its
// per-surface alpha when set and not 255.
void KeepKeyAndAlpha(const SDL_Surface* src, SDL_Surface* result);

// Locks for direct pixel access through the primitives interface.
void LockPixels(SDL_Surface* s);
void UnlockPixels(SDL_Surface* s);

// Without a destination returns the result. With one, blits the result at the
// destination rectangle's position moved by (shiftX, shiftY) with its
// per-surface alpha off, frees the result and returns the destination.
SDL_Surface* PlaceOrReturn(SDL_Surface* result, SDL_Surface* dst, const SDL_Rect* dstRect, int shiftX, int shiftY);

}  // namespace kelvaron_fx

#endif
