#include "Kelvaron_IPrimitives.h"

#include "Kelvaron_GL.h"
#include "Kelvaron_ICursor.h"
#include "Kelvaron_Main.h"
#include "sdk/core/internal/Render.h"
#include "sdk/graphics/Kelvaron_IPrimitives_pixel.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Fills x..x+w-1, y..y+h-1 clipped to the clip rectangle. Clipping here, in
// int, keeps spans wider than SDL_Rect's 16-bit width exact.
void FillClipped(SDL_Surface* s, int x, int y, int w, int h, Uint32 color)
{
    const SDL_Rect& c = s->clip_rect;
    int x0 = std::max(x, static_cast<int>(c.x));
    int y0 = std::max(y, static_cast<int>(c.y));
    int x1 = std::min(x + w, c.x + static_cast<int>(c.w));
    int y1 = std::min(y + h, c.y + static_cast<int>(c.h));
    if (x1 <= x0 || y1 <= y0)
        return;
    SDL_Rect r;
    r.x = static_cast<Sint16>(x0);
    r.y = static_cast<Sint16>(y0);
    r.w = static_cast<Uint16>(x1 - x0);
    r.h = static_cast<Uint16>(y1 - y0);
    kelvaron::RenderFill(s, &r, color);
}

// Moves one endpoint coordinate into 0..size, then into the clip span
// lo..lo+len (the end value itself included: such pixels are dropped later).
int ClampCoordinate(int v, int size, int lo, int len)
{
    if (v < 0)
        v = 0;
    if (v > size)
        v = size;
    if (v < lo)
        v = lo;
    if (v > lo + len)
        v = lo + len;
    return v;
}

struct LineWalk
{
    int x, y;                 // current pixel
    int majorX, majorY;       // step of the major axis
    int minorX, minorY;       // step of the minor axis on overflow
    int numerator, denominator, addend, count;
};

LineWalk StartLine(int x1, int y1, int x2, int y2)
{
    LineWalk w{};
    int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
    int stepX = x2 >= x1 ? 1 : -1, stepY = y2 >= y1 ? 1 : -1;
    w.x = x1;
    w.y = y1;
    if (dx >= dy) {
        w.majorX = stepX;
        w.minorY = stepY;
        w.denominator = dx;
        w.addend = dy;
    } else {
        w.majorY = stepY;
        w.minorX = stepX;
        w.denominator = dy;
        w.addend = dx;
    }
    w.numerator = w.denominator / 2;
    w.count = w.denominator;
    return w;
}

// Walks count + 1 pixels. Every endpoint lies at or above the clip origin, so
// only the far clip edges (xEnd, yEnd) can drop a pixel, and they can only
// when an endpoint lies on them; otherwise the walk needs no checks at all.
template <int Bpp, bool Checked>
void WalkLine(SDL_Surface* s, LineWalk w, int xEnd, int yEnd, Uint32 color)
{
    const int pitch = s->pitch;
    Uint8* p = kelvaron_pixel::Address(s, w.x, w.y);
    const std::ptrdiff_t majorStep = w.majorX * Bpp + w.majorY * pitch;
    const std::ptrdiff_t minorStep = w.minorX * Bpp + w.minorY * pitch;
    const int add = w.addend, den = w.denominator;
    int num = w.numerator;
    for (int i = 0; i <= w.count; ++i) {
        if (!Checked || (w.x < xEnd && w.y < yEnd)) {
            if (Bpp == 4)
                *reinterpret_cast<Uint32*>(p) = color;
            else
                kelvaron_pixel::Store(s->format, p, color);
        }
        num += add;
        if (num >= den) {
            num -= den;
            if (Checked) {
                w.x += w.minorX;
                w.y += w.minorY;
            }
            p += minorStep;
        }
        if (Checked) {
            w.x += w.majorX;
            w.y += w.majorY;
        }
        p += majorStep;
    }
}

// The same walk for 32-bit lines, run by run: between two minor steps the
// pixels follow each other along the major axis (neighbours in one row for a
// shallow line, one row apart for a steep one). A run ends with the first
// pixel after which the numerator reaches the denominator, so it is the
// smallest m >= 1 with num + m * addend >= denominator. After the first run
// num < addend, and every later run is q - 1 or q pixels long with
// q = ceil(denominator / addend). A shallow run is filled left to right
// whatever the line's direction, as one contiguous span.
template <bool Shallow>
void Runs32(SDL_Surface* s, const LineWalk& w, Uint32 color)
{
    Uint32* p = reinterpret_cast<Uint32*>(kelvaron_pixel::Address(s, w.x, w.y));
    const std::ptrdiff_t row = s->pitch / 4;
    const std::ptrdiff_t major = w.majorX + w.majorY * row;
    const std::ptrdiff_t minor = w.minorX + w.minorY * row;
    const int add = w.addend, den = w.denominator;
    int num = w.numerator, left = w.count + 1;
    int run = add == 0 ? left : (den - num + add - 1) / add;
    const int q = add == 0 ? 0 : (den + add - 1) / add;
    for (;;) {
        const int n = std::min(run, left);
        if (Shallow) {
            Uint32* span = major > 0 ? p : p - (n - 1);
            for (int k = 0; k < n; ++k)
                span[k] = color;
        } else {
            Uint32* q2 = p;
            for (int k = 0; k < n; ++k, q2 += major)
                *q2 = color;
        }
        left -= n;
        if (left == 0)
            return;
        p += n * major + minor;
        num += run * add - den;
        run = num + (q - 1) * add >= den ? q - 1 : q;
    }
}

// A line near the diagonal seen as runs of diagonal steps broken by single
// straight ones: with m = denominator - 1 - numerator, a pixel steps
// diagonally unless m + (denominator - addend) reaches the denominator, which
// is the walk above with the diagonal as major step and the minor step
// taken back on overflow.
LineWalk DiagonalWalk(const LineWalk& w)
{
    LineWalk d = w;
    d.majorX = w.majorX + w.minorX;
    d.majorY = w.majorY + w.minorY;
    d.minorX = -w.minorX;
    d.minorY = -w.minorY;
    d.numerator = w.denominator - 1 - w.numerator;
    d.addend = w.denominator - w.addend;
    return d;
}

const int kRunMin = 4;   // shorter runs are cheaper walked pixel by pixel

template <int Bpp>
void DrawLine(SDL_Surface* s, int ax, int ay, int bx, int by, int xEnd, int yEnd, Uint32 color)
{
    LineWalk walk = StartLine(ax, ay, bx, by);
    if (ax == xEnd || bx == xEnd || ay == yEnd || by == yEnd)
        WalkLine<Bpp, true>(s, walk, xEnd, yEnd, color);
    else if (Bpp == 4 && walk.majorY == 0 && walk.denominator >= kRunMin * walk.addend)
        Runs32<true>(s, walk, color);    // rows of kRunMin pixels or more
    else if (Bpp == 4 && walk.majorX == 0 && walk.denominator >= kRunMin * walk.addend)
        Runs32<false>(s, walk, color);   // columns of kRunMin pixels or more
    else if (Bpp == 4 && walk.denominator >= kRunMin * (walk.denominator - walk.addend))
        Runs32<false>(s, DiagonalWalk(walk), color);   // diagonal runs of kRunMin pixels or more
    else
        WalkLine<Bpp, false>(s, walk, xEnd, yEnd, color);
}

// Rectangles and boxes put the screen background under the software cursor
// back when their area (x1, y1, x2 - x1, y2 - y1) overlaps it, whatever the
// target surface, and let the cursor save it again after drawing.
class CursorHooks
{
public:
    CursorHooks(int x1, int y1, int x2, int y2)
    {
        if (ICursor == nullptr)
            return;
        SDL_Rect area;
        area.x = static_cast<Sint16>(std::min(x1, x2));
        area.y = static_cast<Sint16>(std::min(y1, y2));
        area.w = static_cast<Uint16>(std::abs(x2 - x1));
        area.h = static_cast<Uint16>(std::abs(y2 - y1));
        restored_ = ICursor->RestoreBG(&area);
    }
    ~CursorHooks()
    {
        if (restored_ && ICursor != nullptr)
            ICursor->CopyBG();
    }
    CursorHooks(const CursorHooks&) = delete;
    CursorHooks& operator=(const CursorHooks&) = delete;

private:
    int restored_ = 0;
};

}  // namespace

void Kelvaron_IPrimitives::HLineColor(SDL_Surface* surface, Sint16 x1, Sint16 x2, Sint16 y, Uint32 color)
{
    if (surface == nullptr)
        return;
    int left = std::min(x1, x2), right = std::max(x1, x2);
    FillClipped(surface, left, y, right - left + 1, 1, color);
}

void Kelvaron_IPrimitives::HLineRGBA(SDL_Surface* surface, Sint16 x1, Sint16 x2, Sint16 y, Uint8 r, Uint8 g,
                                     Uint8 b, Uint8 a)
{
    if (surface != nullptr)
        HLineColor(surface, x1, x2, y, SDL_MapRGBA(surface->format, r, g, b, a));
}

void Kelvaron_IPrimitives::VLineColor(SDL_Surface* surface, Sint16 x, Sint16 y1, Sint16 y2, Uint32 color)
{
    if (surface == nullptr)
        return;
    int top = std::min(y1, y2), bottom = std::max(y1, y2);
    FillClipped(surface, x, top, 1, bottom - top + 1, color);
}

void Kelvaron_IPrimitives::VLineRGBA(SDL_Surface* surface, Sint16 x, Sint16 y1, Sint16 y2, Uint8 r, Uint8 g,
                                     Uint8 b, Uint8 a)
{
    if (surface != nullptr)
        VLineColor(surface, x, y1, y2, SDL_MapRGBA(surface->format, r, g, b, a));
}

void Kelvaron_IPrimitives::LineColor(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2,
                                     Uint32 color)
{
    if (surface == nullptr)
        return;
    const SDL_Rect& c = surface->clip_rect;
    int ax = ClampCoordinate(x1, surface->w, c.x, c.w), ay = ClampCoordinate(y1, surface->h, c.y, c.h);
    int bx = ClampCoordinate(x2, surface->w, c.x, c.w), by = ClampCoordinate(y2, surface->h, c.y, c.h);
    // The OpenGL screen is drawn on by the renderer; other textures are left alone.
    if (Kelvaron.IsTexture(surface)) {
        if (surface == Kelvaron.screen)
            Kelvaron_GL::DrawLine(surface, ax, ay, bx, by, color);
        return;
    }
    int xEnd = std::min(surface->w, c.x + static_cast<int>(c.w));
    int yEnd = std::min(surface->h, c.y + static_cast<int>(c.h));
    if (xEnd <= c.x || yEnd <= c.y)
        return;
    bool locked = Lock(surface);
    switch (surface->format->BytesPerPixel) {
    case 1: DrawLine<1>(surface, ax, ay, bx, by, xEnd, yEnd, color); break;
    case 2: DrawLine<2>(surface, ax, ay, bx, by, xEnd, yEnd, color); break;
    case 3: DrawLine<3>(surface, ax, ay, bx, by, xEnd, yEnd, color); break;
    case 4: DrawLine<4>(surface, ax, ay, bx, by, xEnd, yEnd, color); break;
    default: break;
    }
    if (locked)
        UnLock(surface);
}

void Kelvaron_IPrimitives::LineRGBA(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2, Uint8 r,
                                    Uint8 g, Uint8 b, Uint8 a)
{
    if (surface != nullptr)
        LineColor(surface, x1, y1, x2, y2, SDL_MapRGBA(surface->format, r, g, b, a));
}

void Kelvaron_IPrimitives::RectangleColor(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2,
                                          Uint32 color)
{
    if (surface == nullptr)
        return;
    CursorHooks hooks(x1, y1, x2, y2);
    HLineColor(surface, x1, x2, y1, color);
    HLineColor(surface, x1, x2, y2, color);
    VLineColor(surface, x1, y1, y2, color);
    VLineColor(surface, x2, y1, y2, color);
}

void Kelvaron_IPrimitives::RectangleRGBA(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2,
                                         Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    if (surface != nullptr)
        RectangleColor(surface, x1, y1, x2, y2, SDL_MapRGBA(surface->format, r, g, b, a));
}

void Kelvaron_IPrimitives::BoxColor(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2,
                                    Uint32 color)
{
    if (surface == nullptr)
        return;
    CursorHooks hooks(x1, y1, x2, y2);
    // Corners in any order: the box covers the lower corner's row and column
    // up to, not including, the higher one's.
    int left = std::min(x1, x2), top = std::min(y1, y2);
    FillClipped(surface, left, top, std::abs(x2 - x1), std::abs(y2 - y1), color);
}

void Kelvaron_IPrimitives::BoxRGBA(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2, Uint8 r,
                                   Uint8 g, Uint8 b, Uint8 a)
{
    if (surface != nullptr)
        BoxColor(surface, x1, y1, x2, y2, SDL_MapRGBA(surface->format, r, g, b, a));
}
