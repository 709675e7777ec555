/*
 * Gives filters and effects direct access to locked pixels, with helpers to fill runs and bound
 * the writable area. A Canvas works on the surface itself or, when the renderer keeps the screen,
 * on a copy read back from it. Changes to that copy reach the screen only through Commit, so it
 * must be called before the Canvas is destroyed.
 */
#include "sdk/fx/Kelvaron_IScreenFX_canvas.h"

#include "Kelvaron_Main.h"
#include "sdk/core/internal/Render.h"
#include "sdk/fx/Kelvaron_IScreenFX_surface.h"

#include <algorithm>
#include <cstring>

namespace kelvaron_fx {

Canvas::Canvas(SDL_Surface* surface) : surface_(surface), work_(surface), standIn_(false)
{
    if (surface != nullptr && surface == Kelvaron.screen && kelvaron::RenderOwnsScreen()) {
        work_ = kelvaron::RenderReadScreen();
        standIn_ = true;
    }
    if (work_ != nullptr)
        LockPixels(work_);
}

Canvas::~Canvas()
{
    if (work_ == nullptr)
        return;
    UnlockPixels(work_);
    if (standIn_)
        SDL_FreeSurface(work_);
}

// Needs a non-null get(); rows are stepped by pitch, which may include padding bytes.
Uint8* Canvas::At(int x, int y) const
{
    return static_cast<Uint8*>(work_->pixels) + static_cast<std::ptrdiff_t>(y) * work_->pitch +
           static_cast<std::ptrdiff_t>(x) * work_->format->BytesPerPixel;
}

void Canvas::Commit()
{
    if (!standIn_ || work_ == nullptr)
        return;
    // The copy is the whole screen: drawn back opaque, it replaces it.
    UnlockPixels(work_);
    SDL_SetAlpha(work_, 0, 255);
    SDL_SetColorKey(work_, 0, 0);
    SDL_Rect at{0, 0, 0, 0};
    kelvaron::RenderBlit(work_, nullptr, surface_, &at);
    // Locked again so that At stays usable and the destructor's unlock has its match.
    LockPixels(work_);
}

// Does no clipping: the caller keeps the run inside the row and the surface locked.
void StoreRun(SDL_Surface* s, int x, int y, int n, Uint32 pixel)
{
    Uint8* p = static_cast<Uint8*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch +
               static_cast<std::ptrdiff_t>(x) * s->format->BytesPerPixel;
    const SDL_PixelFormat* f = s->format;
    switch (f->BytesPerPixel) {
    case 1: std::memset(p, int(pixel & 0xFF), size_t(n)); break;
    case 2: {
        Uint16 v = Uint16(pixel);
        for (int i = 0; i < n; ++i)
            std::memcpy(p + 2 * i, &v, 2);
    } break;
    case 3:
        for (int i = 0; i < n; ++i, p += 3) {
            // A shift of 16 selects byte 2 of the pixel.
            p[f->Rshift / 8] = Uint8(pixel >> f->Rshift);
            p[f->Gshift / 8] = Uint8(pixel >> f->Gshift);
            p[f->Bshift / 8] = Uint8(pixel >> f->Bshift);
        }
        break;
    case 4:
        for (int i = 0; i < n; ++i)
            std::memcpy(p + 4 * i, &pixel, 4);
        break;
    default: break;
    }
}

bool WritableArea(const SDL_Surface* src, const SDL_Surface* dst, SDL_Rect* area)
{
    const SDL_Rect& c = dst->clip_rect;
    int x0 = std::max(0, int(c.x)), y0 = std::max(0, int(c.y));
    // Both surfaces share coordinates: with widths 100 and 80 and a clip from 10 spanning 200, x1
    // is 80 and the area is 70 wide.
    int x1 = std::min({src->w, dst->w, c.x + int(c.w)});
    int y1 = std::min({src->h, dst->h, c.y + int(c.h)});
    if (x1 <= x0 || y1 <= y0)
        return false;
    *area = {Sint16(x0), Sint16(y0), Uint16(x1 - x0), Uint16(y1 - y0)};
    return true;
}

}  // namespace kelvaron_fx
