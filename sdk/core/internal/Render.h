#ifndef KELVARON_INTERNAL_RENDER_H
#define KELVARON_INTERNAL_RENDER_H

// The one road onto the display surface. Every subsystem that draws onto
// Kelvaron.screen blits, fills and flips through these calls, never through SDL
// directly, so a renderer that keeps the screen somewhere other than in
// SDL's pixels (the OpenGL renderer) can take those draws over in one place.
//
// The Render* calls are the raw routes: a screen destination goes to the
// installed backend (software when none is), anything else straight to SDL.
// The Draw* calls add the software cursor's hooks around a screen draw (the
// background under the cursor is put back before and saved again after).
#include <SDL.h>

namespace kelvaron
{

// A renderer that owns the screen. Each drawing entry is called only for draws
// whose destination is the display surface; a null entry leaves that draw to
// SDL. A blit from the screen reads it back first (the display surface has no
// pixels of its own then).
struct RenderBackend
{
    int (*blit)(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect);   // SDL_BlitSurface's results
    int (*fill)(SDL_Rect* rect, Uint32 color);                             // SDL_FillRect's results
    void (*flip)();
    // A new surface holding the screen's pixels (the caller frees it), or null.
    SDL_Surface* (*readScreen)();
    // Told after a blit or fill changed another surface (a renderer keeping a
    // copy of that surface's pixels uploads it again).
    void (*changed)(SDL_Surface* dst);
};

// Installs a backend (borrowed; it must outlive its use) or, with null, the
// software path again.
void SetRenderBackend(const RenderBackend* backend);
const RenderBackend* GetRenderBackend();

int RenderBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
int RenderFill(SDL_Surface* dst, SDL_Rect* rect, Uint32 color);
void RenderFlip(SDL_Surface* screen);

// True while a backend keeps the screen's pixels: the display surface then has
// none of its own, and pixel work on the screen goes through RenderReadScreen
// and a blit back.
bool RenderOwnsScreen();
// A new surface with the screen's pixels, upright, from the backend; null in
// software mode (the display surface holds them) or when it cannot be made.
SDL_Surface* RenderReadScreen();

// The screen area a blit can touch: the destination position with the size
// of the source rectangle (the whole source when null). SDL's destination
// rectangle carries no size on the way in.
SDL_Rect BlitArea(SDL_Surface* src, const SDL_Rect* srcRect, const SDL_Rect* dstRect);

int DrawBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
int DrawFill(SDL_Surface* dst, SDL_Rect* rect, Uint32 color);   // null rect: the whole surface

// Cursor hooks around a hand-made screen draw of `area`. Construct before the
// draw, destroy after; both are no-ops when dst is not the screen.
class CursorGuard
{
public:
    CursorGuard(SDL_Surface* dst, const SDL_Rect& area);
    ~CursorGuard();
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    int restored_;
};

} // namespace kelvaron

#endif
