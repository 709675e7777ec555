// The numbered effects of RenderFX and their process-wide counter.
#include "Kelvaron_IScreenFX.h"

#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_Main.h"
#include "sdk/core/internal/Render.h"
#include "sdk/fx/Kelvaron_IScreenFX_canvas.h"
#include "sdk/fx/Kelvaron_IScreenFX_flat32.h"
#include "sdk/fx/Kelvaron_IScreenFX_gl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace kelvaron_fx;

namespace {

// Counts RenderFX calls; effects 2 and 3 animate with it. Kept unsigned so
// that it wraps instead of overflowing; read as a 32-bit signed value.
std::uint32_t gCounter = 0;

int Counter() { return int(std::int32_t(gCounter)); }

enum Effect {
    kPosterize = 1, kWave, kMosaic, kStripes, kSmear, kNegative, kGrey, kDarkGrey, kBlackWhite,
    kWarm, kGreen, kBlue
};

// Effects that only exist as pixel work: none of them for a texture source.
bool PixelOnly(int effect) { return effect == kPosterize || (effect >= kStripes && effect <= kBlackWhite); }

// Source and destination pixels; one canvas when they are the same surface.
struct Pair
{
    Canvas* src;
    Canvas* dst;
    SDL_Surface* s() const { return src->get(); }
    SDL_Surface* d() const { return dst->get(); }
};

// Both surfaces of one plain 32-bit format: pixels are shifts and masks, so
// rows change without being decoded into a buffer.
bool SameFlatFormat(const SDL_PixelFormat* fs, const SDL_PixelFormat* fd, Flat32* f)
{
    return Flat32Of(fs, f) && fd->BytesPerPixel == 4 && fs->Rmask == fd->Rmask && fs->Gmask == fd->Gmask &&
           fs->Bmask == fd->Bmask && fs->Amask == fd->Amask;
}

// Applies op (Rgb, x, y) -> Rgb to every writable pixel, in the destination's
// format; the alpha bits are set as SDL_MapRGB sets them.
template <class Op>
void MapPixels(const Pair& p, Op op)
{
    SDL_Rect a;
    if (!WritableArea(p.s(), p.d(), &a))
        return;
    Flat32 f;
    if (SameFlatFormat(p.s()->format, p.d()->format, &f)) {
        const int rs = f.shift[0], gs = f.shift[1], bs = f.shift[2];
        const Uint32 alpha = f.alpha;
        for (int y = a.y; y < a.y + a.h; ++y) {
            const Uint8* src = p.src->At(a.x, y);
            Uint8* dst = p.dst->At(a.x, y);
            for (int i = 0; i < a.w; ++i) {
                Uint32 v;
                std::memcpy(&v, src + 4 * i, 4);
                Rgb c = op(Rgb{Uint8(v >> rs), Uint8(v >> gs), Uint8(v >> bs)}, a.x + i, y);
                v = (Uint32(c.r) << rs) | (Uint32(c.g) << gs) | (Uint32(c.b) << bs) | alpha;
                std::memcpy(dst + 4 * i, &v, 4);
            }
        }
        return;
    }
    RowCodec in(p.s()->format), out(p.d()->format);
    std::vector<Rgb> row(a.w);
    for (int y = a.y; y < a.y + a.h; ++y) {
        in.Decode(p.src->At(a.x, y), a.w, row.data());
        for (int i = 0; i < a.w; ++i)
            row[i] = op(row[i], a.x + i, y);
        out.Encode(row.data(), a.w, p.dst->At(a.x, y));
    }
}

// The per-pixel effects on two surfaces of one plain 32-bit format, whole
// rows at a time. False when the formats need the general path.
bool FlatPixels(const Pair& p, int effect)
{
    Flat32 f;
    if (!SameFlatFormat(p.s()->format, p.d()->format, &f))
        return false;
    SDL_Rect a;
    if (!WritableArea(p.s(), p.d(), &a))
        return true;
    const Flat32Kernels& k = ActiveFlat32();
    void (*row)(const Flat32&, const Uint8*, Uint8*, int) = nullptr;
    switch (effect) {
    case kPosterize: row = k.posterize; break;
    case kNegative: row = k.negative; break;
    case kGrey: row = k.grey; break;
    case kDarkGrey: row = k.darkGrey; break;
    case kBlackWhite: row = k.blackWhite; break;
    case kStripes: break;   // row stays null: the kernel takes the phase too
    default: return false;
    }
    for (int y = a.y; y < a.y + a.h; ++y) {
        if (row != nullptr)
            row(f, p.src->At(a.x, y), p.dst->At(a.x, y), a.w);
        else
            k.stripes(f, p.src->At(a.x, y), p.dst->At(a.x, y), a.w, (a.x + y) % 3);
    }
    return true;
}

Rgb Grey(Uint8 v) { return Rgb{v, v, v}; }

void PerPixel(const Pair& p, int effect)
{
    if (FlatPixels(p, effect))
        return;
    switch (effect) {
    case kPosterize:
        MapPixels(p, [](Rgb c, int, int) {
            return Rgb{Uint8(c.r / 85 * 85), Uint8(c.g / 85 * 85), Uint8(c.b / 85 * 85)};
        });
        break;
    case kStripes:
        MapPixels(p, [](Rgb c, int x, int y) {
            switch ((x + y) % 3) {
            case 0: return Rgb{c.r, Uint8(c.g >> 1), Uint8(c.b >> 1)};
            case 1: return Rgb{Uint8(c.r >> 1), c.g, Uint8(c.b >> 1)};
            default: return Rgb{Uint8(c.r >> 1), Uint8(c.g >> 1), c.b};
            }
        });
        break;
    case kNegative:
        MapPixels(p, [](Rgb c, int, int) { return Rgb{Uint8(255 - c.r), Uint8(255 - c.g), Uint8(255 - c.b)}; });
        break;
    case kGrey:
        MapPixels(p, [](Rgb c, int, int) { return Grey(Uint8((c.r + c.g + c.b) / 3)); });
        break;
    case kDarkGrey:
        MapPixels(p, [](Rgb c, int, int) { return Grey(Uint8((77 * c.r + 153 * c.g + 6 * c.b) / 765)); });
        break;
    case kBlackWhite:
        MapPixels(p, [](Rgb c, int, int) { return Grey((c.r + c.g + c.b) / 3 >= 128 ? 255 : 0); });
        break;
    default: break;
    }
}

// Each source row, whole, at x = trunc(cos((8n + 2y) degrees) x 20) of the
// destination. Blits, so texture sources work too.
void Wave(SDL_Surface* src, SDL_Surface* dst, int n)
{
    // A surface blitted onto itself row by row would read rows it has already
    // moved: copy it first.
    SDL_Surface* from = src;
    if (src == dst) {
        from = kelvaron::RenderOwnsScreen() && src == Kelvaron.screen
                   ? kelvaron::RenderReadScreen()
                   : SDL_ConvertSurface(src, src->format, SDL_SWSURFACE);
        if (from == nullptr)
            return;
        SDL_SetAlpha(from, 0, 255);
        SDL_SetColorKey(from, 0, 0);
    }
    kelvaron::CursorGuard guard(dst, {0, 0, Uint16(dst->w), Uint16(dst->h)});
    for (int y = 0; y < from->h; ++y) {
        int x = int(std::cos((8.0 * n + 2.0 * y) * 3.1416 / 180.0) * 20.0);
        SDL_Rect row{0, Sint16(y), Uint16(from->w), 1};
        SDL_Rect at{Sint16(x), Sint16(y), 0, 0};
        kelvaron::RenderBlit(from, &row, dst, &at);
    }
    if (from != src)
        SDL_FreeSurface(from);
}

// Copies the source's pixels into the destination's format (nothing to do
// for one surface).
void Copy(const Pair& p)
{
    if (p.src == p.dst)
        return;
    MapPixels(p, [](Rgb c, int, int) { return c; });
}

int MosaicSize(int n)
{
    int t = n / 4;
    return t % 20 < 10 ? t % 10 + 1 : 11 - t % 10;
}

// Squares of Z x Z in the colour of their top-left source pixel.
void Mosaic(const Pair& p, int n)
{
    const int z = MosaicSize(n);
    if (z <= 1) {
        Copy(p);
        return;
    }
    SDL_Rect a;
    if (!WritableArea(p.d(), p.d(), &a))
        return;
    RowCodec in(p.s()->format), out(p.d()->format);
    const int x1 = a.x + a.w, y1 = a.y + a.h;
    for (int y = 0; y < p.s()->h && y < y1; y += z)
        for (int x = 0; x < p.s()->w && x < x1; x += z) {
            int bx = std::max(x, int(a.x)), by = std::max(y, int(a.y));
            int ex = std::min(x + z, x1), ey = std::min(y + z, y1);
            if (bx >= ex || by >= ey)
                continue;
            Rgb c;
            in.Decode(p.src->At(x, y), 1, &c);
            Uint32 pixel = out.Map(c);
            for (int yy = by; yy < ey; ++yy)
                StoreRun(p.d(), bx, yy, ex - bx, pixel);
        }
}

// Four-pixel averages, shifted right by a jitter of 0..3 drawn per row.
void Smear(const Pair& p)
{
    SDL_Surface *s = p.s(), *d = p.d();
    SDL_Rect a;
    bool any = WritableArea(d, d, &a);
    RowCodec in(s->format), out(d->format);
    std::vector<Rgb> row(s->w);
    for (int y = 0; y < s->h; ++y) {
        int j = std::rand() % 4;
        if (!any || y < a.y || y >= a.y + a.h)
            continue;
        in.Decode(p.src->At(0, y), s->w, row.data());
        for (int x = 3; x < s->w; ++x) {
            int tx = x + j;
            if (tx < a.x || tx >= a.x + a.w)
                continue;
            Rgb c = {Uint8((row[x - 3].r + row[x - 2].r + row[x - 1].r + row[x].r) >> 2),
                     Uint8((row[x - 3].g + row[x - 2].g + row[x - 1].g + row[x].g) >> 2),
                     Uint8((row[x - 3].b + row[x - 2].b + row[x - 1].b + row[x].b) >> 2)};
            out.Encode(&c, 1, p.dst->At(tx, y));
            // On one surface later averages read this pixel as written.
            if (p.src == p.dst && tx < s->w)
                row[tx] = out.Quantize(c);
        }
    }
}

float TintHue(int effect) { return effect == kWarm ? 40.0f : (effect == kGreen ? 110.0f : 240.0f); }

// One source pixel in four, recoloured with a fixed hue, into 2 x 2 blocks.
void Tint(const Pair& p, int effect)
{
    SDL_Surface *s = p.s(), *d = p.d();
    SDL_Rect a;
    if (!WritableArea(d, d, &a))
        return;
    RowCodec in(s->format), out(d->format);
    const float hue = TintHue(effect);
    const int x1 = a.x + a.w, y1 = a.y + a.h;
    for (int y = 0; y < s->h - 1 && y < y1; y += 2)
        for (int x = 0; x < s->w - 1 && x < x1; x += 2) {
            Rgb c;
            in.Decode(p.src->At(x, y), 1, &c);
            float h, sat, val;
            IPrimitives->RGBtoHSV(c.r, c.g, c.b, h, sat, val);
            Rgb t;
            IPrimitives->HSVtoRGB(hue, sat / 2 + 0.5f, val / 2 + 0.25f, t.r, t.g, t.b);
            Uint32 pixel = out.Map(t);
            int bx = std::max(x, int(a.x)), ex = std::min(x + 2, x1);
            for (int yy = std::max(y, int(a.y)); yy < std::min(y + 2, y1); ++yy)
                if (bx < ex)
                    StoreRun(d, bx, yy, ex - bx, pixel);
        }
}

void PixelEffect(SDL_Surface* src, SDL_Surface* dst, int effect, int n)
{
    kelvaron::CursorGuard guard(dst, {0, 0, Uint16(dst->w), Uint16(dst->h)});
    Canvas srcCanvas(src);
    Canvas dstOwn(src == dst ? nullptr : dst);
    Pair p{&srcCanvas, src == dst ? &srcCanvas : &dstOwn};
    if (p.s() == nullptr || p.d() == nullptr)
        return;
    if (effect == kMosaic)
        Mosaic(p, n);
    else if (effect == kSmear)
        Smear(p);
    else if (effect >= kWarm)
        Tint(p, effect);
    else
        PerPixel(p, effect);
    p.dst->Commit();
}

}  // namespace

namespace kelvaron_fx {

int EffectCounter() { return Counter(); }

}  // namespace kelvaron_fx

void Kelvaron_IScreenFX::RenderFX(SDL_Surface* src, SDL_Surface* dst, int effect)
{
    if (src == nullptr || dst == nullptr)
        return;
    const bool texture = HeldAsTexture(src);
    if (texture && PixelOnly(effect))
        return;
    const int n = Counter();
    gCounter++;
    if (effect < kPosterize || effect > kBlue)
        return;
    if (texture && effect >= kWarm && Kelvaron.IsGL())
        DrawTinted(src, Kelvaron.screen, effect);
    else if (effect == kWave)
        Wave(src, dst, n);
    else
        PixelEffect(src, dst, effect, n);
}
