#ifndef KELVARON_ISCREENFX_BILINEAR_H
#define KELVARON_ISCREENFX_BILINEAR_H

// Bilinear interpolation of 32-bit pixels, byte by byte, in 16.16 fixed point.
// Private: included by path.

#include <SDL.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kelvaron_fx {

// c00, c01: a pixel and its right neighbour; c10, c11: the two below. ex, ey:
// 0..65535 fractions. Per byte:
//   t1 = (c00 + ((c01 - c00) * ex >> 16)) & 0xFF
//   t2 = (c10 + ((c11 - c10) * ex >> 16)) & 0xFF
//   result = t1 + ((t2 - t1) * ey >> 16)
// with arithmetic (flooring) shifts.
inline Uint32 BilinearScalar(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int ex, int ey)
{
    Uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        int a = (c00 >> shift) & 0xFF, b = (c01 >> shift) & 0xFF;
        int c = (c10 >> shift) & 0xFF, d = (c11 >> shift) & 0xFF;
        int t1 = (a + (((b - a) * ex) >> 16)) & 0xFF;
        int t2 = (c + (((d - c) * ex) >> 16)) & 0xFF;
        int r = t1 + (((t2 - t1) * ey) >> 16);
        out |= static_cast<Uint32>(r & 0xFF) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// The same arithmetic on 16-bit lanes. For a difference d in -255..255 and a
// fraction f in 0..65535, floor(d * f / 65536) is the unsigned high product of
// (d mod 65536) and f, less f when d is negative: exact, no rounding.
inline __m128i FloorMulHigh(__m128i d, __m128i f)
{
    return _mm_sub_epi16(_mm_mulhi_epu16(d, f), _mm_and_si128(_mm_srai_epi16(d, 15), f));
}

inline Uint32 Bilinear(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int ex, int ey)
{
    const __m128i zero = _mm_setzero_si128();
    // Lanes 0..3: the upper pair's bytes, lanes 4..7: the lower pair's.
    __m128i left = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(c00)),
                                                        _mm_cvtsi32_si128(static_cast<int>(c10))), zero);
    __m128i right = _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(c01)),
                                                         _mm_cvtsi32_si128(static_cast<int>(c11))), zero);
    __m128i t = _mm_add_epi16(left, FloorMulHigh(_mm_sub_epi16(right, left), _mm_set1_epi16(static_cast<short>(ex))));
    __m128i t2 = _mm_srli_si128(t, 8);
    __m128i r = _mm_add_epi16(t, FloorMulHigh(_mm_sub_epi16(t2, t), _mm_set1_epi16(static_cast<short>(ey))));
    return static_cast<Uint32>(_mm_cvtsi128_si32(_mm_packus_epi16(r, r)));
}
#else
inline Uint32 Bilinear(Uint32 c00, Uint32 c01, Uint32 c10, Uint32 c11, int ex, int ey)
{
    return BilinearScalar(c00, c01, c10, c11, ex, ey);
}
#endif

}  // namespace kelvaron_fx

#endif
