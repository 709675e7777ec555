// Routes of every screen draw: software (SDL) or the installed backend.
#include "sdk/core/internal/Render.h"

#include "Kelvaron_ICursor.h"
#include "Kelvaron_Main.h"

namespace kelvaron
{

namespace
{

const RenderBackend* gBackend = nullptr;   // borrowed; null: software

// The null test keeps a null surface from matching while there is no screen.
bool ToScreen(SDL_Surface* dst) { return dst && dst == Kelvaron.screen; }

} // namespace

// Only the pointer is kept, so the backend must stay valid until another one or null is set.
void SetRenderBackend(const RenderBackend* backend) { gBackend = backend; }

const RenderBackend* GetRenderBackend() { return gBackend; }

namespace
{

// Tells the backend that SDL has written to a surface, so that anything it derived from the old
// pixels can be refreshed.
void Changed(SDL_Surface* dst)
{
    if (gBackend && gBackend->changed && dst)
        gBackend->changed(dst);
}

// A blit whose source is a screen kept by the backend: from a copy read back.
int BlitFromScreen(SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect)
{
    SDL_Surface* copy = RenderReadScreen();
    if (!copy)
        return -1;
    // The copy is not the screen, so this call back into RenderBlit cannot come here again. The
    // copy is ours to free afterwards.
    int result = RenderBlit(copy, srcRect, dst, dstRect);
    SDL_FreeSurface(copy);
    return result;
}

} // namespace

int RenderBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect)
{
    // Tested before the destination, so a screen-to-screen blit also reads its source back first.
    if (gBackend && ToScreen(src))
        return BlitFromScreen(srcRect, dst, dstRect);
    if (gBackend && gBackend->blit && ToScreen(dst))
        return gBackend->blit(src, srcRect, dstRect);
    int result = SDL_UpperBlit(src, srcRect, dst, dstRect);   // -1 for a null surface
    Changed(dst);
    return result;
}

int RenderFill(SDL_Surface* dst, SDL_Rect* rect, Uint32 color)
{
    if (gBackend && gBackend->fill && ToScreen(dst))
        return gBackend->fill(rect, color);
    int result = SDL_FillRect(dst, rect, color);
    Changed(dst);
    return result;
}

void RenderFlip(SDL_Surface* screen)
{
    if (gBackend && gBackend->flip)
    {
        gBackend->flip();
        return;
    }
    SDL_Flip(screen);
}

bool RenderOwnsScreen() { return gBackend != nullptr; }

SDL_Surface* RenderReadScreen()
{
    if (gBackend && gBackend->readScreen)
        return gBackend->readScreen();
    return nullptr;
}

// Gives the unclipped target area. Position comes from dstRect, size from srcRect or else the
// whole source: a 32x16 surface drawn at (10, 20) gives {10, 20, 32, 16}. The size in dstRect is
// ignored, as SDL ignores it.
SDL_Rect BlitArea(SDL_Surface* src, const SDL_Rect* srcRect, const SDL_Rect* dstRect)
{
    SDL_Rect area{0, 0, 0, 0};
    if (dstRect)
    {
        area.x = dstRect->x;
        area.y = dstRect->y;
    }
    if (srcRect)
    {
        area.w = srcRect->w;
        area.h = srcRect->h;
    }
    else if (src)
    {
        area.w = Uint16(src->w);
        area.h = Uint16(src->h);
    }
    return area;
}

CursorGuard::CursorGuard(SDL_Surface* dst, const SDL_Rect& area) : restored_(0)
{
    if (ToScreen(dst) && ICursor)
    {
        // RestoreBG takes a modifiable rectangle, so it gets a copy.
        SDL_Rect a = area;
        restored_ = ICursor->RestoreBG(&a);
    }
}

CursorGuard::~CursorGuard()
{
    // Runs only if the constructor's RestoreBG returned nonzero, which keeps the two calls paired.
    if (restored_ && ICursor)
        ICursor->CopyBG();
}

int DrawBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect)
{
    // The area is worked out before the blit, which may write a clipped rectangle back into
    // dstRect. The guard lives until RenderBlit has returned.
    CursorGuard guard(dst, BlitArea(src, srcRect, dstRect));
    return RenderBlit(src, srcRect, dst, dstRect);
}

int DrawFill(SDL_Surface* dst, SDL_Rect* rect, Uint32 color)
{
    // A null rect means the whole surface; with no surface either, the area stays empty.
    SDL_Rect area{0, 0, 0, 0};
    if (rect)
        area = *rect;
    else if (dst)
        area = SDL_Rect{0, 0, Uint16(dst->w), Uint16(dst->h)};
    CursorGuard guard(dst, area);
    return RenderFill(dst, rect, color);
}

} // namespace kelvaron
