/*
 * Turns transforms and tints into single renderer blits. Two tests tell callers how a surface is
 * held and whether the renderer can draw it; the draw routines set their blit state between a save
 * and a restore, so it does not outlast the call.
 */
#include "sdk/fx/Kelvaron_IScreenFX_gl.h"

#include "Kelvaron_GL.h"
#include "Kelvaron_Main.h"
#include "sdk/core/internal/Render.h"

namespace kelvaron_fx {

bool HeldAsTexture(SDL_Surface* s) { return s != Kelvaron.screen && Kelvaron.IsTexture(s); }

bool DrawnByRenderer(SDL_Surface* src, SDL_Surface* dst)
{
    // Without the null test, a null dst would match a null Kelvaron.screen.
    return Kelvaron.IsGL() && dst != nullptr && dst == Kelvaron.screen && Kelvaron.IsTexture(src);
}

SDL_Surface* DrawTransformed(SDL_Surface* src, const SDL_Rect& clip, SDL_Surface* screen, const SDL_Rect* dstRect,
                             const GLTransform& t)
{
    Kelvaron_GL::SaveBlitState();
    Kelvaron_GL::SetBlitScale(t.scaleX, t.scaleY);
    Kelvaron_GL::SetBlitRotation(t.rotation);
    Kelvaron_GL::SetBlitCentre(t.centreX, t.centreY);
    Kelvaron_GL::SetBlitFilter(t.filter);
    SDL_Rect from = clip;
    SDL_Rect at{Sint16((dstRect ? dstRect->x : 0) + t.shiftX), Sint16((dstRect ? dstRect->y : 0) + t.shiftY), 0, 0};
    kelvaron::DrawBlit(src, &from, screen, &at);
    Kelvaron_GL::RestoreBlitState();
    return screen;
}

void DrawTinted(SDL_Surface* src, SDL_Surface* screen, int effect)
{
    Kelvaron_GL::SaveBlitState();
    // Effect 10 gives (255, 128, 128): one channel stays full, the others drop to about half.
    Kelvaron_GL::SetBlitColor(effect == 10 ? 255 : 128, effect == 11 ? 255 : 128, effect == 12 ? 255 : 128);
    SDL_Rect at{0, 0, 0, 0};
    kelvaron::DrawBlit(src, nullptr, screen, &at);
    Kelvaron_GL::RestoreBlitState();
}

}  // namespace kelvaron_fx
