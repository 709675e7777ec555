#ifndef KELVARON_ISCREENFX_GL_H
#define KELVARON_ISCREENFX_GL_H

// The OpenGL forms of the transforms and tints: drawn by the renderer under
// its blit state instead of computed in pixels. Private: included by path.
#include <SDL.h>

namespace kelvaron_fx {

// A texture other than the screen. The OpenGL screen is a texture too, but
// its pixels can be read back, so pixel work on it goes through a copy.
bool HeldAsTexture(SDL_Surface* s);

// True when the renderer draws a transform of src: OpenGL mode, a texture
// source and the screen as the destination.
bool DrawnByRenderer(SDL_Surface* src, SDL_Surface* dst);

// Blit state for one transformed draw.
struct GLTransform
{
    float scaleX = 1.0f, scaleY = 1.0f;
    float rotation = 0.0f;          // degrees, clockwise
    float centreX = 0.0f, centreY = 0.0f;
    int filter = 0;
    int shiftX = 0, shiftY = 0;     // added to the destination position
};

// Saves the blit state, sets the transform, blits the clipped source
// rectangle onto the screen at the destination rectangle's position (0, 0
// when null) moved by the shift, restores the state; returns the screen.
SDL_Surface* DrawTransformed(SDL_Surface* src, const SDL_Rect& clip, SDL_Surface* screen, const SDL_Rect* dstRect,
                             const GLTransform& t);

// The whole source blitted at (0, 0) of the screen with the colour
// multipliers of tint effect 10, 11 or 12.
void DrawTinted(SDL_Surface* src, SDL_Surface* screen, int effect);

}  // namespace kelvaron_fx

#endif
