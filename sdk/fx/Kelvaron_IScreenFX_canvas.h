#ifndef KELVARON_ISCREENFX_CANVAS_H
#define KELVARON_ISCREENFX_CANVAS_H

// Pixel access for the filters, numbered effects and fades. Private: included
// by path.
#include "sdk/fx/Kelvaron_IScreenFX_rows.h"

#include <SDL.h>

namespace kelvaron_fx {

// The pixels of one surface, locked for the life of the object (an RLE or
// hardware surface has none until it is locked). The display surface of a
// renderer that keeps the screen elsewhere (OpenGL) has no pixels at all: a
// copy read back from the renderer stands in for it, and Commit draws the
// copy back onto the screen.
class Canvas
{
public:
    explicit Canvas(SDL_Surface* surface);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    SDL_Surface* get() const { return work_; }   // null when no pixels can be had
    Uint8* At(int x, int y) const;
    void Commit();

private:
    SDL_Surface* surface_;   // borrowed
    SDL_Surface* work_;      // surface_ itself, or the owned stand-in
    bool standIn_;
};

// Writes n copies of a pixel value from (x, y) on.
void StoreRun(SDL_Surface* s, int x, int y, int n, Uint32 pixel);

// The part of the destination an effect may write: inside both surfaces and
// the destination's clip rectangle. False when empty.
bool WritableArea(const SDL_Surface* src, const SDL_Surface* dst, SDL_Rect* area);

// Effect counter of the numbered effects; the value the next RenderFX uses.
int EffectCounter();

}  // namespace kelvaron_fx

#endif
