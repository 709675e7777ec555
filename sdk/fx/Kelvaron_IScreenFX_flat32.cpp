#include "sdk/fx/Kelvaron_IScreenFX_flat32.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvaron_fx {

namespace {

inline Uint32 Load(const Uint8* p)
{
    Uint32 v;
    std::memcpy(&v, p, 4);
    return v;
}

inline void Store(Uint8* p, Uint32 v) { std::memcpy(p, &v, 4); }

inline Uint8 Saturate(int v) { return Uint8(v < 0 ? 0 : (v > 255 ? 255 : v)); }

// One 8-bit grey level in all three channels.
inline Uint32 Spread(const Flat32& f, Uint32 v) { return ((v * 0x01010101u) & f.rgb) | f.alpha; }

inline Uint32 ChannelSum(const Flat32& f, Uint32 p)
{
    Uint32 q = p & f.rgb;
    return (q & 0xFF) + ((q >> 8) & 0xFF) + ((q >> 16) & 0xFF) + (q >> 24);
}

inline Uint32 Channel(const Flat32& f, Uint32 p, int c) { return (p >> f.shift[c]) & 0xFF; }

template <class Op>
inline void EachPixel(const Uint8* src, Uint8* dst, int n, Op op)
{
    for (int i = 0; i < n; ++i)
        Store(dst + 4 * i, op(Load(src + 4 * i)));
}

// Pixel phase m = (x + y) mod 3 keeps channel m (red, green, blue) and halves
// the other two: keep[m] and the 7 low bits of the others' fields after a
// right shift of the whole pixel.
struct StripeMasks
{
    Uint32 keep[3], halve[3];
};

StripeMasks MakeStripeMasks(const Flat32& f)
{
    StripeMasks m;
    for (int k = 0; k < 3; ++k) {
        m.keep[k] = 0xFFu << f.shift[k];
        m.halve[k] = 0;
        for (int c = 0; c < 3; ++c)
            if (c != k)
                m.halve[k] |= 0x7Fu << f.shift[c];
    }
    return m;
}

// Four pixels: byte k (bits 8k..8k+7 of the value) of pixel i takes draw
// 4i + k of the bank's step.
void NoiseGroup(const Flat32& f, NoiseState* st, int amount, Uint32 px[4])
{
    Uint16 draw[16];
    std::uint32_t* bank = st->lane + 8 * st->bank;
    for (int l = 0; l < 8; ++l) {
        std::uint32_t x = bank[l] = XorShift(bank[l]);
        draw[2 * l] = Uint16(x);
        draw[2 * l + 1] = Uint16(x >> 16);
    }
    st->bank ^= 1;
    const int half = amount / 2;
    for (int i = 0; i < 4; ++i) {
        Uint32 out = 0;
        for (int k = 0; k < 4; ++k) {
            int c = int((px[i] >> (8 * k)) & 0xFF);
            if (c >= 31 && c <= 219)
                c = Saturate(c + int((std::uint32_t(draw[4 * i + k]) * std::uint32_t(amount)) >> 16) - half);
            out |= Uint32(c) << (8 * k);
        }
        px[i] = (out & f.rgb) | f.alpha;
    }
}

// The last n < 4 pixels of a row, as one group padded with zeros.
void NoiseTail(const Flat32& f, NoiseState* st, int amount, Uint8* row, int n)
{
    if (n <= 0)
        return;
    Uint32 px[4] = {0, 0, 0, 0};
    std::memcpy(px, row, size_t(n) * 4);
    NoiseGroup(f, st, amount, px);
    std::memcpy(row, px, size_t(n) * 4);
}

void NegativeScalar(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    EachPixel(src, dst, n, [&](Uint32 p) { return (~p & f.rgb) | f.alpha; });
}

void PosterizeScalar(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    EachPixel(src, dst, n, [&](Uint32 p) {
        Uint32 out = f.alpha;
        for (int c = 0; c < 3; ++c)
            out |= (Channel(f, p, c) / 85 * 85) << f.shift[c];
        return out;
    });
}

void GreyScalar(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    EachPixel(src, dst, n, [&](Uint32 p) { return Spread(f, ChannelSum(f, p) / 3); });
}

void DarkGreyScalar(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    EachPixel(src, dst, n, [&](Uint32 p) {
        return Spread(f, (77 * Channel(f, p, 0) + 153 * Channel(f, p, 1) + 6 * Channel(f, p, 2)) / 765);
    });
}

void BlackWhiteScalar(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    // (r + g + b) / 3 >= 128 exactly when r + g + b >= 384.
    EachPixel(src, dst, n, [&](Uint32 p) { return ChannelSum(f, p) >= 384 ? f.rgb | f.alpha : f.alpha; });
}

void StripesScalar(const Flat32& f, const Uint8* src, Uint8* dst, int n, int phase)
{
    const StripeMasks m = MakeStripeMasks(f);
    for (int i = 0; i < n; ++i) {
        Uint32 p = Load(src + 4 * i);
        Store(dst + 4 * i, (p & m.keep[phase]) | ((p >> 1) & m.halve[phase]) | f.alpha);
        phase = phase == 2 ? 0 : phase + 1;
    }
}

void GammaScalar(const Flat32& f, const GammaTable& t, Uint8* row, int n)
{
    EachPixel(row, row, n, [&](Uint32 p) {
        return (Uint32(t.value[0][Channel(f, p, 0)]) << f.shift[0]) |
               (Uint32(t.value[1][Channel(f, p, 1)]) << f.shift[1]) |
               (Uint32(t.value[2][Channel(f, p, 2)]) << f.shift[2]) | f.alpha;
    });
}

void NoiseScalar(const Flat32& f, NoiseState* st, int amount, Uint8* row, int n)
{
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        Uint32 px[4];
        std::memcpy(px, row + 4 * i, 16);
        NoiseGroup(f, st, amount, px);
        std::memcpy(row + 4 * i, px, 16);
    }
    NoiseTail(f, st, amount, row + 4 * i, n - i);
}

const Flat32Kernels kPortable = {NegativeScalar,   PosterizeScalar, GreyScalar,  DarkGreyScalar,
                                 BlackWhiteScalar, StripesScalar,   GammaScalar, NoiseScalar};

#if defined(__SSE2__)

// Four pixels at a time; the rest of a row goes through the scalar kernels,
// which give the same values.
inline __m128i LoadU(const Uint8* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void StoreU(Uint8* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Splat32(Uint32 v) { return _mm_set1_epi32(int(v)); }
inline __m128i Splat16(Uint16 v) { return _mm_set1_epi16(short(v)); }
inline __m128i Splat8(int v) { return _mm_set1_epi8(char(v)); }

inline __m128i Finish(__m128i v, __m128i rgb, __m128i alpha) { return _mm_or_si128(_mm_and_si128(v, rgb), alpha); }

// Per 32-bit lane: r + g + b, at most 765. Byte pairs are added in 16-bit
// lanes, then one multiply-add by 1 adds the two pairs of each pixel; no
// shuffles, which have fewer execution ports than arithmetic.
inline __m128i ChannelSum4(__m128i v, __m128i rgb)
{
    __m128i q = _mm_and_si128(v, rgb);
    __m128i pairs = _mm_add_epi16(_mm_and_si128(q, Splat16(0x00FF)), _mm_srli_epi16(q, 8));
    return _mm_madd_epi16(pairs, Splat16(1));
}

// A value 0..255 in each 32-bit lane copied to all four bytes.
inline __m128i Spread4(__m128i g)
{
    g = _mm_or_si128(g, _mm_slli_epi32(g, 8));
    return _mm_or_si128(g, _mm_slli_epi32(g, 16));
}

template <class Op, class Tail>
inline void EachQuad(const Uint8* src, Uint8* dst, int n, Op op, Tail tail)
{
    int i = 0;
    for (; i + 4 <= n; i += 4)
        StoreU(dst + 4 * i, op(LoadU(src + 4 * i)));
    tail(src + 4 * i, dst + 4 * i, n - i);
}

void NegativeSse2(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    const __m128i rgb = Splat32(f.rgb), alpha = Splat32(f.alpha);
    EachQuad(src, dst, n, [&](__m128i v) { return _mm_or_si128(_mm_andnot_si128(v, rgb), alpha); },
             [&](const Uint8* s, Uint8* d, int k) { NegativeScalar(f, s, d, k); });
}

void PosterizeSse2(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    const __m128i rgb = Splat32(f.rgb), alpha = Splat32(f.alpha);
    const __m128i k85 = _mm_set1_epi8(85), k170 = _mm_set1_epi8(char(170)), k255 = _mm_set1_epi8(char(255));
    // c / 85 * 85 is 85 for each of the thresholds 85, 170, 255 that c reaches.
    EachQuad(src, dst, n,
             [&](__m128i v) {
                 __m128i ge85 = _mm_cmpeq_epi8(_mm_max_epu8(v, k85), v);
                 __m128i ge170 = _mm_cmpeq_epi8(_mm_max_epu8(v, k170), v);
                 __m128i ge255 = _mm_cmpeq_epi8(v, k255);
                 __m128i out = _mm_add_epi8(_mm_and_si128(ge85, k85), _mm_and_si128(ge170, k85));
                 return Finish(_mm_add_epi8(out, _mm_and_si128(ge255, k85)), rgb, alpha);
             },
             [&](const Uint8* s, Uint8* d, int k) { PosterizeScalar(f, s, d, k); });
}

void GreySse2(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    const __m128i rgb = Splat32(f.rgb), alpha = Splat32(f.alpha), third = Splat16(21846);
    // s / 3 == s x 21846 >> 16 for every s up to 765.
    EachQuad(src, dst, n,
             [&](__m128i v) { return Finish(Spread4(_mm_mulhi_epu16(ChannelSum4(v, rgb), third)), rgb, alpha); },
             [&](const Uint8* s, Uint8* d, int k) { GreyScalar(f, s, d, k); });
}

void DarkGreySse2(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    const __m128i rgb = Splat32(f.rgb), alpha = Splat32(f.alpha), low = Splat16(0x00FF);
    // Weight of each byte of the pixel (0 for the fourth), even bytes and odd
    // bytes apart: one multiply-add each gives half of w per 32-bit lane.
    short weight[4] = {0, 0, 0, 0};
    const short channel[3] = {77, 153, 6};
    for (int c = 0; c < 3; ++c)
        weight[f.shift[c] / 8] = channel[c];
    const __m128i even = _mm_setr_epi16(weight[0], weight[2], weight[0], weight[2], weight[0], weight[2], weight[0],
                                        weight[2]);
    const __m128i odd = _mm_setr_epi16(weight[1], weight[3], weight[1], weight[3], weight[1], weight[3], weight[1],
                                       weight[3]);
    const __m128i fifth = Splat16(52429), by153 = Splat16(54828);
    // w = 77r + 153g + 6b <= 60180 fits 16 bits; w / 765 = (w / 5) / 153, each
    // an exact multiply-high for its range: w x 52429 >> 18, q x 54828 >> 23.
    EachQuad(src, dst, n,
             [&](__m128i v) {
                 __m128i w = _mm_add_epi32(_mm_madd_epi16(_mm_and_si128(v, low), even),
                                           _mm_madd_epi16(_mm_srli_epi16(v, 8), odd));
                 __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(w, fifth), 2);
                 q = _mm_srli_epi16(_mm_mulhi_epu16(q, by153), 7);
                 return Finish(Spread4(q), rgb, alpha);
             },
             [&](const Uint8* s, Uint8* d, int k) { DarkGreyScalar(f, s, d, k); });
}

void BlackWhiteSse2(const Flat32& f, const Uint8* src, Uint8* dst, int n)
{
    const __m128i rgb = Splat32(f.rgb), alpha = Splat32(f.alpha), limit = Splat32(383);
    EachQuad(src, dst, n,
             [&](__m128i v) {
                 __m128i white = _mm_cmpgt_epi32(ChannelSum4(v, rgb), limit);
                 return _mm_or_si128(_mm_and_si128(white, rgb), alpha);
             },
             [&](const Uint8* s, Uint8* d, int k) { BlackWhiteScalar(f, s, d, k); });
}

void StripesSse2(const Flat32& f, const Uint8* src, Uint8* dst, int n, int phase)
{
    const StripeMasks m = MakeStripeMasks(f);
    const __m128i alpha = Splat32(f.alpha);
    // Four pixels starting at phase q have phases q, q+1, q+2, q (mod 3); the
    // next four start one phase later, so twelve pixels use each set once.
    __m128i keep[3], halve[3];
    for (int k = 0; k < 3; ++k) {
        const int q = (phase + k) % 3;
        keep[k] = _mm_setr_epi32(int(m.keep[q]), int(m.keep[(q + 1) % 3]), int(m.keep[(q + 2) % 3]), int(m.keep[q]));
        halve[k] = _mm_setr_epi32(int(m.halve[q]), int(m.halve[(q + 1) % 3]), int(m.halve[(q + 2) % 3]),
                                  int(m.halve[q]));
    }
    auto quad = [&](int i, int k) {
        __m128i v = LoadU(src + 4 * i);
        __m128i out = _mm_or_si128(_mm_and_si128(v, keep[k]), _mm_and_si128(_mm_srli_epi32(v, 1), halve[k]));
        StoreU(dst + 4 * i, _mm_or_si128(out, alpha));
    };
    int i = 0;
    for (; i + 12 <= n; i += 12) {
        quad(i, 0);
        quad(i + 4, 1);
        quad(i + 8, 2);
    }
    int k = 0;
    for (; i + 4 <= n; i += 4, ++k)
        quad(i, k);
    StripesScalar(f, src + 4 * i, dst + 4 * i, n - i, (phase + k) % 3);
}

// 16-bit lanes holding 0..255: all ones where the value is in lo..hi. One
// signed compare after moving lo to the bottom of the signed range.
inline __m128i InRange16(__m128i c, int lo, int hi)
{
    return _mm_cmplt_epi16(_mm_add_epi16(c, Splat16(Uint16(0x8000 - lo))), Splat16(Uint16(0x8000 + hi - lo + 1)));
}

void GammaSse2(const Flat32& f, const GammaTable& t, Uint8* row, int n)
{
    const __m128i alpha = Splat32(f.alpha), zero = _mm_setzero_si128();
    // Per byte of the pixel: the channel's percentage, xor 100; and 100 (0
    // for the fourth byte, which so comes out 0 before the alpha mask goes
    // in). And-ing the first with the range mask and xor-ing the second gives
    // the percentage for a middle tone and 100 % (no change) for the others.
    Uint32 pctX = 0, hundred = 0;
    for (int c = 0; c < 3; ++c) {
        pctX |= Uint32(t.pct[c] ^ 100) << f.shift[c];
        hundred |= 100u << f.shift[c];
    }
    const __m128i pctXv = Splat32(pctX), hundredv = Splat32(hundred);
    const __m128i shiftLo = Splat8(0x80 - 71), below = Splat8(0x80 + 179 - 71 + 1), by100 = Splat16(41944);
    // Every product c x pct reached (c <= 179, pct <= 255; or c x 100)
    // divides by 100 exactly as x 41944 >> 22; packing saturates at 255.
    auto scale = [&](__m128i c, __m128i p) {
        return _mm_srli_epi16(_mm_mulhi_epu16(_mm_mullo_epi16(c, p), by100), 6);
    };
    EachQuad(row, row, n,
             [&](__m128i v) {
                 // Bytes 71..179 moved to the bottom of the signed range: one compare.
                 __m128i mid = _mm_cmplt_epi8(_mm_add_epi8(v, shiftLo), below);
                 __m128i p = _mm_xor_si128(_mm_and_si128(mid, pctXv), hundredv);
                 __m128i lo = scale(_mm_unpacklo_epi8(v, zero), _mm_unpacklo_epi8(p, zero));
                 __m128i hi = scale(_mm_unpackhi_epi8(v, zero), _mm_unpackhi_epi8(p, zero));
                 return _mm_or_si128(_mm_packus_epi16(lo, hi), alpha);
             },
             [&](const Uint8*, Uint8* d, int k) { GammaScalar(f, t, d, k); });
}

inline __m128i XorShift4(__m128i x)
{
    x = _mm_xor_si128(x, _mm_slli_epi32(x, 13));
    x = _mm_xor_si128(x, _mm_srli_epi32(x, 17));
    return _mm_xor_si128(x, _mm_slli_epi32(x, 5));
}

void NoiseSse2(const Flat32& f, NoiseState* st, int amount, Uint8* row, int n)
{
    const __m128i rgb = Splat32(f.rgb), alpha = Splat32(f.alpha), zero = _mm_setzero_si128();
    const __m128i amt = Splat16(Uint16(amount)), half = Splat16(Uint16(amount / 2));
    // Bank b's eight generators as two vectors: g[2b] for the low 8 bytes of
    // a group, g[2b + 1] for the high 8.
    __m128i g[4];
    for (int k = 0; k < 4; ++k)
        g[k] = LoadU(reinterpret_cast<const Uint8*>(st->lane + 4 * k));
    // The 16-bit lanes of a step line up with the channel bytes unpacked to
    // 16 bits: the same draws as NoiseGroup. Sums leave 0..255 by at most the
    // amount and are saturated by the packing.
    auto shake = [&](__m128i c, __m128i draws) {
        __m128i d = _mm_sub_epi16(_mm_mulhi_epu16(draws, amt), half);
        return _mm_add_epi16(c, _mm_and_si128(InRange16(c, 31, 219), d));
    };
    auto group = [&](Uint8* p, int b) {
        g[2 * b] = XorShift4(g[2 * b]);
        g[2 * b + 1] = XorShift4(g[2 * b + 1]);
        __m128i v = LoadU(p);
        __m128i lo = shake(_mm_unpacklo_epi8(v, zero), g[2 * b]);
        __m128i hi = shake(_mm_unpackhi_epi8(v, zero), g[2 * b + 1]);
        StoreU(p, Finish(_mm_packus_epi16(lo, hi), rgb, alpha));
    };
    int i = 0;
    if (st->bank == 1 && n >= 4) {
        group(row, 1);
        st->bank = 0;
        i = 4;
    }
    for (; i + 8 <= n; i += 8) {
        group(row + 4 * i, 0);
        group(row + 4 * i + 16, 1);
    }
    if (i + 4 <= n) {
        group(row + 4 * i, st->bank);
        st->bank ^= 1;
        i += 4;
    }
    for (int k = 0; k < 4; ++k)
        StoreU(reinterpret_cast<Uint8*>(st->lane + 4 * k), g[k]);
    NoiseTail(f, st, amount, row + 4 * i, n - i);
}

const Flat32Kernels kSse2 = {NegativeSse2,   PosterizeSse2, GreySse2,  DarkGreySse2,
                             BlackWhiteSse2, StripesSse2,   GammaSse2, NoiseSse2};

#endif

bool gForcePortable = false;   // set by tests to check the scalar kernels

}  // namespace

bool Flat32Of(const SDL_PixelFormat* format, Flat32* out)
{
    // Whole bytes per channel: the SIMD kernels work byte by byte.
    if (format->palette != nullptr || format->BytesPerPixel != 4 || format->Rloss != 0 || format->Gloss != 0 ||
        format->Bloss != 0 || format->Rshift % 8 != 0 || format->Gshift % 8 != 0 || format->Bshift % 8 != 0)
        return false;
    *out = {{format->Rshift, format->Gshift, format->Bshift}, format->Rmask | format->Gmask | format->Bmask,
            format->Amask};
    return true;
}

GammaTable MakeGamma(int red, int green, int blue)
{
    GammaTable t;
    const int pct[3] = {red, green, blue};
    for (int c = 0; c < 3; ++c) {
        t.pct[c] = Uint16(pct[c]);
        for (int v = 0; v < 256; ++v)
            t.value[c][v] = (v >= 71 && v <= 179) ? Saturate(v * pct[c] / 100) : Uint8(v);
    }
    return t;
}

NoiseState SeedNoise(std::uint32_t seed)
{
    // Well-mixed, distinct, nonzero starts from one seed.
    NoiseState st;
    st.bank = 0;
    for (int l = 0; l < 16; ++l) {
        std::uint32_t z = seed + 0x9E3779B9u * std::uint32_t(l + 1);
        z = (z ^ (z >> 16)) * 0x85EBCA6Bu;
        z = (z ^ (z >> 13)) * 0xC2B2AE35u;
        z ^= z >> 16;
        st.lane[l] = z != 0 ? z : 0x6D2B79F5u;
    }
    return st;
}

const Flat32Kernels& PortableFlat32() { return kPortable; }

const Flat32Kernels* Sse2Flat32()
{
#if defined(__SSE2__)
    return &kSse2;
#else
    return nullptr;
#endif
}

const Flat32Kernels& ActiveFlat32()
{
    const Flat32Kernels* simd = Sse2Flat32();
    return simd != nullptr && !gForcePortable ? *simd : kPortable;
}

void ForcePortableFlat32(bool on) { gForcePortable = on; }

}  // namespace kelvaron_fx
