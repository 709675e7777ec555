#ifndef KELVARON_GL_H
#define KELVARON_GL_H

// The OpenGL renderer (renderer code 64): a process-wide blit state that every
// textured blit onto the screen obeys, with one save slot, and the renderer's
// own drawing and read-back routines for the screen. Outside OpenGL mode the
// state can still be set; nothing draws with it.
#include <SDL.h>

namespace Kelvaron_GL
{

// Blit state. Reset to the defaults (alpha and colour 255, nearest texels,
// centre 0,0, scale 1,1, rotation 0) by every SetVideoMode in OpenGL mode.
void ResetBlitState();
void SaveBlitState();        // one slot, not a stack
void RestoreBlitState();     // the saved state again, filter included
void SetBlitAlpha(Uint8 alpha);                  // multiplies every quad's alpha
void SetBlitColor(Uint8 red, Uint8 green, Uint8 blue);   // multiplies quad, line and point colours
void SetBlitCentre(float x, float y);            // from the destination's top-left corner
void SetBlitRotation(float degrees);             // positive turns clockwise on the screen
void SetBlitScale(float x, float y);             // a negative factor mirrors
void SetBlitFilter(int flag);                    // low byte non-zero: linear; ignored without a context

// 1 when the surface now holds a persistent texture, else 0 (no OpenGL mode,
// no surface, or the upload failed).
int UploadTexture(SDL_Surface* surface);
// A new 32-bit surface (bytes R, G, B, A; alpha 255) with the screen's pixels,
// top row first; the caller frees it. Null outside OpenGL mode or on failure.
SDL_Surface* ReadScreen();
// One point / one line (both ends included) on the screen in OpenGL mode;
// the colour is a pixel value in the screen's (line: the given surface's)
// format, multiplied by the blit state's colour and alpha.
void DrawPoint(int x, int y, Uint32 pixel);
void DrawLine(SDL_Surface* surface, int x1, int y1, int x2, int y2, Uint32 pixel);
// The colour at (x, y) of the screen or of a texture surface, as a pixel value
// in that surface's own format; the result is left alone for other surfaces
// and for points outside the surface.
void ReadPixel(SDL_Surface* surface, int x, int y, Uint32* result);

} // namespace Kelvaron_GL

#endif
