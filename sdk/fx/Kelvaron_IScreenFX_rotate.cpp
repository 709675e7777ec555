#include "Kelvaron_IScreenFX.h"

#include "sdk/fx/Kelvaron_IScreenFX_bilinear.h"
#include "sdk/fx/Kelvaron_IScreenFX_gl.h"
#include "sdk/fx/Kelvaron_IScreenFX_surface.h"
#include "sdk/graphics/Kelvaron_IPrimitives_pixel.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace kelvaron_fx;

namespace {

// Degrees to radians as the rotation has always converted them.
const double kRadiansPerDegree = 0.017453292522222223;
const double kMaxSide = 16383.0;

struct Geometry
{
    int width = 0, height = 0;      // result size, pixels
    std::int64_t isin = 0, icos = 0; // 16.16 source steps per result pixel
    bool general = false;           // false: whole quarter turns at zoom 1
    int quarters = 0;               // 0..3 clockwise quarter turns
};

void Steps(double angle, double zoom, Geometry* g)
{
    double theta = -angle * kRadiansPerDegree;
    double s = std::sin(theta) * zoom, c = std::cos(theta) * zoom;
    g->isin = static_cast<std::int64_t>(std::trunc(65536.0 / (zoom * zoom) * s));
    g->icos = static_cast<std::int64_t>(std::trunc(65536.0 / (zoom * zoom) * c));
}

// False when the result would be larger than a surface can be.
bool Measure(double angle, double zoom, int ws, int hs, bool eightBit, Geometry* g)
{
    double q = angle / 90.0;
    double whole = std::trunc(q);
    g->general = zoom != 1.0 || q - whole != 0.0;
    if (!g->general) {
        int n = static_cast<int>(std::fmod(whole, 4.0));
        g->quarters = n < 0 ? n + 4 : n;
        g->width = g->quarters % 2 ? hs : ws;
        g->height = g->quarters % 2 ? ws : hs;
        if (eightBit)
            Steps(angle, 1.0, g);
        return true;
    }
    if (zoom < 0.001)
        zoom = 0.001;
    double theta = -angle * kRadiansPerDegree;
    double s = std::sin(theta) * zoom, c = std::cos(theta) * zoom;
    double w = std::ceil(std::max(std::fabs(c * ws - s * hs), std::fabs(c * ws + s * hs)));
    double h = std::ceil(std::max(std::fabs(s * ws - c * hs), std::fabs(s * ws + c * hs)));
    if (!(w <= kMaxSide && h <= kMaxSide))
        return false;
    g->width = std::max(1, static_cast<int>(w));
    g->height = std::max(1, static_cast<int>(h));
    Steps(angle, zoom, g);
    return true;
}

// Source (x, y) goes to (W-1-y, x) for one clockwise quarter turn, to
// (W-1-x, H-1-y) for two and to (y, H-1-x) for three (W, H: result size).
void QuarterTurn(SDL_Surface* work, const SDL_Rect& r, int quarters, SDL_Surface* out)
{
    const int W = out->w, H = out->h;
    for (int y = 0; y < r.h; ++y) {
        const Uint32* in = reinterpret_cast<const Uint32*>(kelvaron_pixel::Address(work, r.x, r.y + y));
        if (quarters == 0) {
            std::memcpy(kelvaron_pixel::Address(out, 0, y), in, r.w * sizeof(Uint32));
            continue;
        }
        for (int x = 0; x < r.w; ++x) {
            int tx = quarters == 1 ? W - 1 - y : quarters == 2 ? W - 1 - x : y;
            int ty = quarters == 1 ? x : quarters == 2 ? H - 1 - y : H - 1 - x;
            *reinterpret_cast<Uint32*>(kelvaron_pixel::Address(out, tx, ty)) = in[x];
        }
    }
}

// Row start of every row of the working rectangle.
template <typename Pixel>
std::vector<const Pixel*> RowTable(SDL_Surface* work, const SDL_Rect& r)
{
    std::vector<const Pixel*> rows(r.h);
    for (int y = 0; y < r.h; ++y)
        rows[y] = reinterpret_cast<const Pixel*>(kelvaron_pixel::Address(work, r.x, r.y + y));
    return rows;
}

// Source position of result pixel (x, y), 16.16, with cx = W/2, cy = H/2:
//   sx = 65536 cx + (x - cx) icos - (y - cy) isin + (Ws - W) 32768
//   sy = 65536 cy + (x - cx) isin + (y - cy) icos + (Hs - H) 32768
// walked incrementally along rows and columns.
struct Walk
{
    std::int64_t sx, sy;
};

Walk RowStart(const Geometry& g, const SDL_Rect& r, int y)
{
    std::int64_t cx = g.width / 2, cy = g.height / 2;
    return {65536 * cx - cx * g.icos - (y - cy) * g.isin + (static_cast<std::int64_t>(r.w) - g.width) * 32768,
            65536 * cy - cx * g.isin + (y - cy) * g.icos + (static_cast<std::int64_t>(r.h) - g.height) * 32768};
}

template <typename Pixel>
void SampleNearest(SDL_Surface* work, const SDL_Rect& r, const Geometry& g, Pixel background, SDL_Surface* out)
{
    std::vector<const Pixel*> rows = RowTable<Pixel>(work, r);
    const std::int64_t ws = r.w, hs = r.h, icos = g.icos, isin = g.isin;
    Walk row = RowStart(g, r, 0);
    for (int y = 0; y < g.height; ++y, row.sx -= isin, row.sy += icos) {
        Pixel* to = reinterpret_cast<Pixel*>(kelvaron_pixel::Address(out, 0, y));
        std::int64_t sx = row.sx, sy = row.sy;
        for (int x = 0; x < g.width; ++x, sx += icos, sy += isin) {
            std::int64_t px = sx >> 16, py = sy >> 16;
            to[x] = (sx >= 0 && sy >= 0 && px < ws && py < hs) ? rows[py][px] : background;
        }
    }
}

// Samples up to one pixel outside the rectangle are interpolated too; their
// missing neighbours repeat the nearest pixel of the rectangle.
void SampleSmooth(SDL_Surface* work, const SDL_Rect& r, const Geometry& g, Uint32 background, SDL_Surface* out)
{
    std::vector<const Uint32*> rows = RowTable<Uint32>(work, r);
    const std::int64_t ws = r.w, hs = r.h, icos = g.icos, isin = g.isin;
    Walk row = RowStart(g, r, 0);
    for (int y = 0; y < g.height; ++y, row.sx -= isin, row.sy += icos) {
        Uint32* to = reinterpret_cast<Uint32*>(kelvaron_pixel::Address(out, 0, y));
        std::int64_t sx = row.sx, sy = row.sy;
        for (int x = 0; x < g.width; ++x, sx += icos, sy += isin) {
            std::int64_t px = sx >> 16, py = sy >> 16;
            if (sx < -65536 || sy < -65536 || px >= ws || py >= hs) {
                to[x] = background;
                continue;
            }
            std::int64_t x0 = std::max<std::int64_t>(px, 0), x1 = std::min(px + 1, ws - 1);
            std::int64_t y0 = std::max<std::int64_t>(py, 0), y1 = std::min(py + 1, hs - 1);
            to[x] = Bilinear(rows[y0][x0], rows[y0][x1], rows[y1][x0], rows[y1][x1], static_cast<int>(sx & 0xFFFF),
                             static_cast<int>(sy & 0xFFFF));
        }
    }
}

// Uncovered corners stay transparent: a colour key (the working surface's,
// else 255 for 8-bit, else 0xFF00FF) unless the result has an alpha channel,
// whose zero-filled pixels already are.
Uint32 PrepareBackground(SDL_Surface* work, SDL_Surface* result)
{
    if ((result->flags & SDL_SRCALPHA) && result->format->alpha == 255)
        return 0;
    Uint32 key = (work->flags & SDL_SRCCOLORKEY) ? work->format->colorkey
                 : work->format->BitsPerPixel == 8 ? 255u
                                                   : 0xFF00FFu;
    SDL_SetColorKey(result, SDL_SRCCOLORKEY, key);
    if (work->flags & SDL_SRCALPHA)
        SDL_SetAlpha(result, SDL_SRCALPHA, work->format->alpha);
    return key;
}

void Fill(SDL_Surface* work, const SDL_Rect& r, const Geometry& g, bool smooth, Uint32 background, SDL_Surface* out)
{
    if (work->format->BytesPerPixel == 1)
        SampleNearest<Uint8>(work, r, g, static_cast<Uint8>(background), out);
    else if (!g.general)
        QuarterTurn(work, r, g.quarters, out);
    else if (smooth)
        SampleSmooth(work, r, g, background, out);
    else
        SampleNearest<Uint32>(work, r, g, background, out);
}

}  // namespace

SDL_Surface* Kelvaron_IScreenFX::RotateResize(SDL_Surface* src, SDL_Rect* srcRect, int smooth, double angle,
                                              double zoom, SDL_Surface* dst, SDL_Rect* dstRect)
{
    if (src == nullptr || dst == src || !std::isfinite(angle) || !std::isfinite(zoom))
        return nullptr;
    if (std::fabs(angle) < 0.001)
        return Resize(src, srcRect, smooth, zoom, zoom, dst, dstRect);
    SDL_Rect clip;
    if (!ClipSource(src, srcRect, &clip))
        return nullptr;
    if (DrawnByRenderer(src, dst)) {
        // Turned about the rectangle's centre, clockwise like the pixel path.
        GLTransform t;
        t.scaleX = t.scaleY = float(zoom);
        t.rotation = float(angle);
        t.centreX = float(clip.w / 2);
        t.centreY = float(clip.h / 2);
        t.filter = smooth;
        return DrawTransformed(src, clip, dst, dstRect, t);
    }
    Working work;
    if (!MakeWorking(src, clip, Purpose::Rotate, &work))
        return nullptr;
    Geometry g;
    SDL_Surface* result = nullptr;
    if (Measure(angle, zoom, clip.w, clip.h, work.surface->format->BytesPerPixel == 1, &g))
        result = CreateLike(work.surface, g.width, g.height);
    if (result == nullptr) {
        FreeWorking(&work);
        return nullptr;
    }
    Uint32 background = PrepareBackground(work.surface, result);
    LockPixels(work.surface);
    Fill(work.surface, work.rect, g, smooth != 0, background, result);
    UnlockPixels(work.surface);
    if (work.owned)
        KeepKeyAndAlpha(src, result);
    FreeWorking(&work);
    return PlaceOrReturn(result, dst, dstRect, (clip.w - g.width) / 2, (clip.h - g.height) / 2);
}

SDL_Surface* Kelvaron_IScreenFX::Rotate(SDL_Surface* src, SDL_Rect* srcRect, int smooth, double angle,
                                        SDL_Surface* dst, SDL_Rect* dstRect)
{
    return RotateResize(src, srcRect, smooth, angle, 1.0, dst, dstRect);
}
