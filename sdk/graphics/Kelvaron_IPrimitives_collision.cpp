/*
 * Decides whether two placed images touch, first by their bounding rectangles and then, if asked,
 * pixel by pixel. PixelCollision turns both rectangles into spans, scans their intersection with
 * the step kept in the shared state, and reports a hit at the first point where both images are
 * opaque. Each image carries its own mapping from the common coordinates to surface pixels, so
 * both can be tested at the same x, y.
 */
#include "Kelvaron_IPrimitives.h"

#include "Kelvaron_Main.h"
#include "sdk/graphics/Kelvaron_IPrimitives_pixel.h"
#include "sdk/graphics/Kelvaron_IPrimitives_state.h"

#include <algorithm>

namespace {

struct Span
{
    int left, top, right, bottom;   // inclusive edges
};

Span SpanOf(const SDL_Rect* r)
{
    // Subtracting 1 makes the far edges inclusive: x 10 with w 5 covers 10..14, so a neighbour
    // starting at 15 does not overlap.
    return {r->x, r->y, r->x + r->w - 1, r->y + r->h - 1};
}

bool Overlap(const Span& a, const Span& b)
{
    return !(b.right < a.left || a.right < b.left || b.bottom < a.top || a.bottom < b.top);
}

// One image inside its surface: where it stands, where it starts in the
// surface, and how an empty pixel is recognised.
struct Image
{
    SDL_Surface* surface;
    int standX, standY;     // rectangle position
    int startX, startY;     // offset inside the surface
    bool alphaTest;         // per-pixel alpha (or texture): alpha test, else colour key
    bool texture;
};

Image MakeImage(SDL_Surface* s, const SDL_Rect* r, const SDL_Rect* offset)
{
    Image im;
    im.surface = s;
    im.standX = r->x;
    im.standY = r->y;
    im.startX = offset ? offset->x : 0;
    im.startY = offset ? offset->y : 0;
    im.texture = Kelvaron.IsTexture(s) != 0;
    im.alphaTest = ((s->flags & SDL_SRCALPHA) && s->format->alpha == 255) || im.texture;
    return im;
}

// Pixels outside the surface count as empty: a rectangle larger than its
// image must not read past the pixel buffer.
bool Opaque(Kelvaron_IPrimitives* prims, const Image& im, int x, int y)
{
    // With standX 100 and startX 32, x 105 reads surface column 37.
    int px = x - im.standX + im.startX, py = y - im.standY + im.startY;
    SDL_Surface* s = im.surface;
    if (px < 0 || py < 0 || px >= s->w || py >= s->h)
        return false;
    Uint32 pixel = im.texture ? prims->GetPixel(s, static_cast<Sint16>(px), static_cast<Sint16>(py), 0)
                              : kelvaron_pixel::Load(s->format, kelvaron_pixel::Address(s, px, py));
    if (!im.alphaTest)
        return pixel != s->format->colorkey;
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
    // Black counts as empty here even at full alpha.
    return a != 0 && (r | g | b) != 0;
}

}  // namespace

int Kelvaron_IPrimitives::PixelCollision(SDL_Surface* s1, SDL_Rect* r1, SDL_Surface* s2, SDL_Rect* r2,
                                         Uint8 debug, SDL_Rect* o1, SDL_Rect* o2)
{
    if (r1 == nullptr || r2 == nullptr)
        return 0;
    Span a = SpanOf(r1), b = SpanOf(r2);
    if (debug) {
        RectangleRGBA(Kelvaron.screen, a.left, a.top, a.right, a.bottom, 0, 0, 255, 255);
        RectangleRGBA(Kelvaron.screen, b.left, b.top, b.right, b.bottom, 0, 0, 255, 255);
    }
    if (!Overlap(a, b))
        return 0;
    // A step of 2 tests every second column and row, about a quarter of the points, so a contact
    // one pixel wide can be missed.
    const int step = st_->collisionMethod;
    if (step == 0)
        return 1;
    Span o = {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
    if (debug)
        RectangleRGBA(Kelvaron.screen, o.left, o.top, o.right, o.bottom, 255, 0, 0, 255);
    // Checked only now because the bounding-box answer needs no surfaces.
    if (s1 == nullptr || s2 == nullptr)
        return 0;
    Image i1 = MakeImage(s1, r1, o1), i2 = MakeImage(s2, r2, o2);
    // Textures are read through GetPixel instead of by address, so they are not locked; the flags
    // make each UnLock match a Lock that returned true.
    bool locked1 = !i1.texture && Lock(s1);
    bool locked2 = !i2.texture && Lock(s2);
    int hit = 0;
    // The inner break leaves only the row, so the outer condition has to test hit too.
    for (int y = o.top; y <= o.bottom && !hit; y += step)
        for (int x = o.left; x <= o.right; x += step)
            if (Opaque(this, i1, x, y) && Opaque(this, i2, x, y)) {
                hit = 1;
                break;
            }
    if (locked1)
        UnLock(s1);
    if (locked2)
        UnLock(s2);
    return hit;
}
