/*
 * Resizes a clipped source rectangle, to a size in pixels or by factors. A texture bound for the
 * screen becomes one scaled renderer draw; other sources go through a working surface, from which
 * step tables for columns and rows pick the samples of a new surface. That result then takes its
 * key and alpha from the source and is placed or returned. The factor form ends in the size form,
 * so both share one pixel path.
 */
#include "Kelvaron_IScreenFX.h"

#include "sdk/fx/Kelvaron_IScreenFX_bilinear.h"
#include "sdk/fx/Kelvaron_IScreenFX_gl.h"
#include "sdk/fx/Kelvaron_IScreenFX_surface.h"
#include "sdk/graphics/Kelvaron_IPrimitives_pixel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

using namespace kelvaron_fx;

namespace {

// Source positions of n output samples in 16.16 fixed point with `step` per
// sample: a running value adds the step to its own low 16 bits and its high
// 16 bits are the whole source columns (rows) to advance. Entry i is therefore
// the integer part and fraction of i * step.
struct Stepped
{
    std::vector<int> index;       // source column or row, rectangle offset included
    std::vector<int> fraction;    // low 16 bits
};

// Doubling a length of 2 (n 4, step 32768, origin 0) gives indexes 0, 0, 1, 1 and fractions 0,
// 32768, 0, 32768; reversed, the indexes are 1, 1, 0, 0 and the fractions stay as they were.
Stepped StepTable(int n, std::int64_t step, int origin, int length, bool reverse)
{
    Stepped t;
    t.index.resize(n);
    t.fraction.resize(n);
    std::int64_t running = 0, whole = 0;
    for (int i = 0; i < n; ++i) {
        t.index[i] = origin + static_cast<int>(reverse ? length - 1 - whole : whole);
        t.fraction[i] = static_cast<int>(running & 0xFFFF);
        // The mask drops whole steps already added to the index; keeping them would count them
        // twice.
        running = (running & 0xFFFF) + step;
        whole += running >> 16;
    }
    return t;
}

// Pixel must match the pixel size of both surfaces. Rows are addressed from column 0 because the
// tables already hold the rectangle's offset.
template <typename Pixel>
void Nearest(SDL_Surface* work, const Stepped& cols, const Stepped& rows, SDL_Surface* out)
{
    const int w = out->w;
    const int* col = cols.index.data();
    for (int y = 0; y < out->h; ++y) {
        const Pixel* in = reinterpret_cast<const Pixel*>(kelvaron_pixel::Address(work, 0, rows.index[y]));
        Pixel* to = reinterpret_cast<Pixel*>(kelvaron_pixel::Address(out, 0, y));
        for (int x = 0; x < w; ++x)
            to[x] = in[col[x]];
    }
}

// The right (lower) neighbour of every sample; a one-pixel wide (high)
// rectangle repeats its only column (row), whose weight is then 0 anyway.
std::vector<int> Neighbours(const Stepped& t, int origin, int length)
{
    std::vector<int> next(t.index.size());
    for (std::size_t i = 0; i < next.size(); ++i)
        next[i] = std::min(t.index[i] + 1, origin + length - 1);
    return next;
}

void Smooth(SDL_Surface* work, const SDL_Rect& r, const Stepped& cols, const Stepped& rows, SDL_Surface* out)
{
    std::vector<int> right = Neighbours(cols, r.x, r.w), below = Neighbours(rows, r.y, r.h);
    const int w = out->w;
    const int* x0 = cols.index.data();
    const int* x1 = right.data();
    const int* ex = cols.fraction.data();
    for (int y = 0; y < out->h; ++y) {
        const Uint32* top = reinterpret_cast<const Uint32*>(kelvaron_pixel::Address(work, 0, rows.index[y]));
        const Uint32* bottom = reinterpret_cast<const Uint32*>(kelvaron_pixel::Address(work, 0, below[y]));
        Uint32* to = reinterpret_cast<Uint32*>(kelvaron_pixel::Address(out, 0, y));
        const int ey = rows.fraction[y];
        for (int x = 0; x < w; ++x)
            to[x] = Bilinear(top[x0[x]], top[x1[x]], bottom[x0[x]], bottom[x1[x]], ex[x], ey);
    }
}

void Scale(SDL_Surface* work, const SDL_Rect& r, bool smooth, bool mirror, bool upsideDown, SDL_Surface* out)
{
    const int W = out->w, H = out->h;
    if (smooth && work->format->BytesPerPixel == 4) {
        // One less than the length keeps the right neighbour inside the rectangle: 3 columns to 4
        // gives step 32768, so the last sample blends columns 1 and 2 equally. Reversal applies
        // only to the nearest-pixel path below.
        std::int64_t sx = (static_cast<std::int64_t>(r.w) - 1) * 65536 / W;
        std::int64_t sy = (static_cast<std::int64_t>(r.h) - 1) * 65536 / H;
        Smooth(work, r, StepTable(W, sx, r.x, r.w, false), StepTable(H, sy, r.y, r.h, false), out);
        return;
    }
    // 64-bit arithmetic, since a width of 32768 or more times 65536 overflows an int. Division
    // rounds down, so the last index stays below the length.
    std::int64_t sx = static_cast<std::int64_t>(r.w) * 65536 / W;
    std::int64_t sy = static_cast<std::int64_t>(r.h) * 65536 / H;
    Stepped cols = StepTable(W, sx, r.x, r.w, mirror), rows = StepTable(H, sy, r.y, r.h, upsideDown);
    if (work->format->BytesPerPixel == 4)
        Nearest<Uint32>(work, cols, rows, out);
    else
        Nearest<Uint8>(work, cols, rows, out);
}

// Requested size to a working size: the sign asks for a reversal, 0 becomes 1.
int Magnitude(int v)
{
    // Widened before negating, because the lowest int has no positive counterpart.
    long long m = v < 0 ? -static_cast<long long>(v) : v;
    return m == 0 ? 1 : static_cast<int>(std::min(m, 1LL << 30));
}

// The sign survives, so a factor of -0.5 on 100 gives -50, a mirrored 50. Results that truncate to
// 0 become 1.
int FactorSize(int length, double factor)
{
    double v = std::trunc(length * factor);
    // Only NaN differs from itself.
    if (!(v == v))
        return 1;
    // Clamped before the cast: converting a double outside int's range is undefined.
    v = std::max(-1e9, std::min(1e9, v));
    return v == 0 ? 1 : static_cast<int>(v);
}

}  // namespace

SDL_Surface* Kelvaron_IScreenFX::Resize(SDL_Surface* src, SDL_Rect* srcRect, int smooth, int width, int height,
                                        SDL_Surface* dst, SDL_Rect* dstRect)
{
    SDL_Rect clip;
    if (src == nullptr || dst == src || !ClipSource(src, srcRect, &clip))
        return nullptr;
    if (DrawnByRenderer(src, dst)) {
        GLTransform t;
        // Takes the signed width, so -50 from a clip of 100 scales by -0.5.
        t.scaleX = float(width) / float(clip.w);
        t.scaleY = float(height) / float(clip.h);
        t.filter = smooth;
        return DrawTransformed(src, clip, dst, dstRect, t);
    }
    const int W = Magnitude(width), H = Magnitude(height);
    Working work;
    if (!MakeWorking(src, clip, Purpose::Resize, &work))
        return nullptr;
    SDL_Surface* result = CreateLike(work.surface, W, H);
    if (result == nullptr) {
        FreeWorking(&work);
        return nullptr;
    }
    LockPixels(work.surface);
    Scale(work.surface, work.rect, smooth != 0, width < 0, height < 0, result);
    UnlockPixels(work.surface);
    FreeWorking(&work);
    KeepKeyAndAlpha(src, result);
    // Half the size difference centres the result on the clipped area: 100 shrunk to 50 gives 25,
    // grown to 200 gives -50.
    return PlaceOrReturn(result, dst, dstRect, (clip.w - W) / 2, (clip.h - H) / 2);
}

SDL_Surface* Kelvaron_IScreenFX::Resize(SDL_Surface* src, SDL_Rect* srcRect, int smooth, double xFactor,
                                        double yFactor, SDL_Surface* dst, SDL_Rect* dstRect)
{
    SDL_Rect clip;
    if (src == nullptr || dst == src || !ClipSource(src, srcRect, &clip))
        return nullptr;
    // Handled here so that the renderer gets the exact factors. Through whole sizes, 3 pixels at
    // 0.5 would become 1, a scale of a third.
    if (DrawnByRenderer(src, dst)) {
        GLTransform t;
        t.scaleX = float(xFactor);
        t.scaleY = float(yFactor);
        t.filter = smooth;
        return DrawTransformed(src, clip, dst, dstRect, t);
    }
    return Resize(src, srcRect, smooth, FactorSize(clip.w, xFactor), FactorSize(clip.h, yFactor), dst, dstRect);
}
