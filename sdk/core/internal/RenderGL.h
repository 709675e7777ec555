#ifndef KELVARON_INTERNAL_RENDER_GL_H
#define KELVARON_INTERNAL_RENDER_GL_H

// The OpenGL renderer's hooks for the video mode code, and its counters for
// tests and benchmarks.
#include <SDL.h>

namespace kelvaron
{

// Called by SetVideoMode after SDL gave an OpenGL screen: resets the blit
// state and the state cache, sets up the projection, makes the drawable take
// the new size and installs the renderer as the screen's drawing backend.
void GLStart(SDL_Surface* screen);
// Called by SetVideoMode for any other screen, and by Quit: the context is
// gone, the software path draws again.
void GLStop();
bool GLActive();
bool GLIsTexture(SDL_Surface* s);   // the screen in OpenGL mode, or a surface with a texture
void GLForget(SDL_Surface* s);      // releases the surface's texture, if it has one

// OpenGL calls made by the renderer so far.
unsigned long GLCallCount();
// Reads of the screen's pixels back from OpenGL so far.
unsigned long GLReadCount();
// Largest texture side the renderer uses (0: what OpenGL allows), so tests
// can split small surfaces into several textures.
void GLSetTileLimit(int side);

} // namespace kelvaron

#endif
