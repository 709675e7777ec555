// Pixel filters: noise, gamma and blur, in place on any surface depth.
#include "Kelvaron_IScreenFX.h"

#include "Kelvaron_Main.h"
#include "sdk/core/internal/Render.h"
#include "sdk/fx/Kelvaron_IScreenFX_canvas.h"
#include "sdk/fx/Kelvaron_IScreenFX_flat32.h"
#include "sdk/fx/Kelvaron_IScreenFX_gl.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace kelvaron_fx;

namespace {

inline Uint8 Saturate(int v) { return Uint8(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// Surfaces a filter may change: not null, and not a texture of the OpenGL
// renderer (whose screen is changed through a copy read back).
bool Filterable(SDL_Surface* s) { return s != nullptr && !kelvaron_fx::HeldAsTexture(s); }

SDL_Rect WholeArea(SDL_Surface* s) { return {0, 0, Uint16(s->w), Uint16(s->h)}; }

// Runs over every row segment of the surface's clip rectangle: flat (Flat32,
// pixel address, count) on a plain 32-bit surface, otherwise op on the row
// decoded to red, green and blue and written back in the surface's format.
template <class FlatOp, class Op>
int FilterRows(SDL_Surface* surface, FlatOp flat, Op op)
{
    kelvaron::CursorGuard guard(surface, WholeArea(surface));
    Canvas canvas(surface);
    SDL_Surface* s = canvas.get();
    SDL_Rect area;
    if (s == nullptr || !WritableArea(s, s, &area))
        return 1;
    Flat32 f;
    if (Flat32Of(s->format, &f)) {
        for (int y = area.y; y < area.y + area.h; ++y)
            flat(f, canvas.At(area.x, y), int(area.w));
        canvas.Commit();
        return 1;
    }
    RowCodec codec(s->format);
    std::vector<Rgb> row(area.w);
    for (int y = area.y; y < area.y + area.h; ++y) {
        codec.Decode(canvas.At(area.x, y), area.w, row.data());
        op(row.data(), int(area.w));
        codec.Encode(row.data(), area.w, canvas.At(area.x, y));
    }
    canvas.Commit();
    return 1;
}

// A small fast generator for the noise (one draw per channel would otherwise
// be a libc call per channel); seeded from rand() so srand() still repeats it.
struct NoiseRandom
{
    std::uint32_t state;
    std::uint32_t Next() { return state = XorShift(state); }
};

}  // namespace

int Kelvaron_IScreenFX::Noise(SDL_Surface* surface, int amount)
{
    if (!Filterable(surface) || amount < 0 || amount > 100)
        return 0;
    if (amount == 0)
        return 1;
    const std::uint32_t seed = std::uint32_t(std::rand());
    NoiseRandom rnd{seed * 2654435761u | 1u};
    const int half = amount / 2;
    const std::uint32_t range = std::uint32_t(amount);
    auto shake = [&](Uint8& c) {
        if (c >= 31 && c <= 219)
            c = Saturate(c + int(rnd.Next() % range) - half);
    };
    // Plain 32-bit rows draw from sixteen generators side by side instead.
    NoiseState lanes = SeedNoise(seed);
    const Flat32Kernels& k = ActiveFlat32();
    auto flat = [&](const Flat32& f, Uint8* row, int n) { k.noise(f, &lanes, amount, row, n); };
    return FilterRows(surface, flat, [&](Rgb* px, int n) {
        for (int i = 0; i < n; ++i) {
            shake(px[i].r);
            shake(px[i].g);
            shake(px[i].b);
        }
    });
}

int Kelvaron_IScreenFX::GammaCorrect(SDL_Surface* surface, int red, int green, int blue)
{
    if (!Filterable(surface) || red < 0 || red > 255 || green < 0 || green > 255 || blue < 0 || blue > 255)
        return 0;
    // Only the middle tones 71..179 move; a table per channel keeps the loop flat.
    const GammaTable table = MakeGamma(red, green, blue);
    const Flat32Kernels& k = ActiveFlat32();
    auto flat = [&](const Flat32& f, Uint8* row, int n) { k.gamma(f, table, row, n); };
    return FilterRows(surface, flat, [&](Rgb* px, int n) {
        for (int i = 0; i < n; ++i) {
            px[i].r = table.value[0][px[i].r];
            px[i].g = table.value[1][px[i].g];
            px[i].b = table.value[2][px[i].b];
        }
    });
}

namespace {

// One channel of the blur: the eight neighbours weighted k / 100 each and the
// centre (100 - amount) / 100, each product divided before summing.
inline Uint8 BlurChannel(const Uint8* n8, Uint8 centre, int k, int keep)
{
    int sum = centre * keep / 100;
    for (int i = 0; i < 8; ++i)
        sum += k * n8[i] / 100;
    return Saturate(sum);
}

// Blurs row `cur` in place, left to right. `up` is the row above as already
// blurred, `down` the row below as it was; both are `cur` itself at the top and
// bottom edges, where the neighbours outside repeat the edge pixels. Pixels
// outside [x0, x1) are read but not changed.
void BlurRow(const RowCodec& codec, const Rgb* up, Rgb* cur, const Rgb* down, int w, int x0, int x1, int amount)
{
    const int k = amount / 8, keep = 100 - amount;
    for (int x = x0; x < x1; ++x) {
        int l = std::max(x - 1, 0), r = std::min(x + 1, w - 1);
        const Rgb* n[8] = {&up[l], &up[x], &up[r], &cur[l], &cur[r], &down[l], &down[x], &down[r]};
        Uint8 rs[8], gs[8], bs[8];
        for (int i = 0; i < 8; ++i) {
            rs[i] = n[i]->r;
            gs[i] = n[i]->g;
            bs[i] = n[i]->b;
        }
        Rgb out = {BlurChannel(rs, cur[x].r, k, keep), BlurChannel(gs, cur[x].g, k, keep),
                   BlurChannel(bs, cur[x].b, k, keep)};
        // Later pixels read this one back from the surface: at its precision.
        cur[x] = codec.Quantize(out);
    }
}

}  // namespace

int Kelvaron_IScreenFX::Blur(SDL_Surface* surface, int amount)
{
    if (!Filterable(surface) || amount < 0 || amount > 100)
        return 0;
    kelvaron::CursorGuard guard(surface, WholeArea(surface));
    Canvas canvas(surface);
    SDL_Surface* s = canvas.get();
    SDL_Rect area;
    if (s == nullptr || !WritableArea(s, s, &area))
        return 1;
    const int w = s->w, h = s->h;
    RowCodec codec(s->format);
    std::vector<Rgb> above(w), cur(w), below(w);
    codec.Decode(canvas.At(0, 0), w, cur.data());
    for (int y = 0; y < h && y < area.y + area.h; ++y) {
        if (y + 1 < h)
            codec.Decode(canvas.At(0, y + 1), w, below.data());
        if (y >= area.y) {
            const Rgb* up = y == 0 ? cur.data() : above.data();
            const Rgb* down = y == h - 1 ? cur.data() : below.data();
            BlurRow(codec, up, cur.data(), down, w, area.x, area.x + area.w, amount);
            codec.Encode(cur.data() + area.x, area.w, canvas.At(area.x, y));
        }
        std::swap(above, cur);
        std::swap(cur, below);
    }
    canvas.Commit();
    return 1;
}
