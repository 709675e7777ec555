/*
 * Continues a CRC-32 over a buffer, choosing the path by length and processor. When there are at
 * least 64 bytes and HaveClmul agrees, Crc32 hands the largest multiple of 16 bytes to FoldCrc and
 * leaves the rest to zlib; otherwise zlib takes the whole buffer. The value passes from one path
 * to the other, so the bytes must be taken in order.
 */
#include "sdk/dpf/dpf_crc.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KELVARON_DPF_CLMUL 1
#endif

namespace kelvaron
{
namespace dpf
{
namespace
{

#ifdef KELVARON_DPF_CLMUL

// Folding with PCLMULQDQ over the bit-reflected CRC-32 (Gopal et al., "Fast
// CRC Computation for Generic Polynomials Using PCLMULQDQ Instruction",
// Intel, 2009): four 128-bit lanes fold 64 bytes per step, then one lane,
// then a Barrett reduction to 32 bits. crc is the register value (not
// complemented); length is a multiple of 16 and at least 64.
__attribute__((target("sse4.1,pclmul"))) std::uint32_t FoldCrc(std::uint32_t crc, const unsigned char* buf,
                                                                std::size_t length)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596LL, 0x0154442bd4LL);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009eLL, 0x01751997d0LL);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124LL);
    const __m128i poly = _mm_set_epi64x(0x01f7011641LL, 0x01db710641LL);

    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 16));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 32));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 48));
    // The incoming register is xored into the first four message bytes, which is how earlier data
    // enters the fold; this must happen before x1 is first multiplied.
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    buf += 64;
    length -= 64;
    while (length >= 64)
    {
        // The low-half products go to x5..x8 first, because the high-half products below overwrite
        // x1..x4.
        __m128i x5 = _mm_clmulepi64_si128(x1, k1k2, 0x00);
        __m128i x6 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
        __m128i x7 = _mm_clmulepi64_si128(x3, k1k2, 0x00);
        __m128i x8 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k1k2, 0x11);
        x2 = _mm_clmulepi64_si128(x2, k1k2, 0x11);
        x3 = _mm_clmulepi64_si128(x3, k1k2, 0x11);
        x4 = _mm_clmulepi64_si128(x4, k1k2, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, x5), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, x6), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 16)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, x7), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 32)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, x8), _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + 48)));
        buf += 64;
        length -= 64;
    }
    // Each fold carries x1 forward 16 bytes onto the next lane, so the lanes must be taken in
    // message order.
    const __m128i lanes[3] = {x2, x3, x4};
    for (const __m128i& next : lanes)
    {
        __m128i x5 = _mm_clmulepi64_si128(x1, k3k4, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k3k4, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, next), x5);
    }
    // At most three 16-byte blocks are left here.
    while (length >= 16)
    {
        __m128i x5 = _mm_clmulepi64_si128(x1, k3k4, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k3k4, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf))), x5);
        buf += 16;
        length -= 16;
    }
    // 128 bits to 64, then Barrett reduction to 32.
    const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    __m128i x5 = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x5);
    x5 = _mm_srli_si128(x1, 4);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask), k5k0, 0x00);
    x1 = _mm_xor_si128(x1, x5);
    x5 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask), poly, 0x10);
    x5 = _mm_clmulepi64_si128(_mm_and_si128(x5, mask), poly, 0x00);
    x1 = _mm_xor_si128(x1, x5);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

bool HaveClmul()
{
    // FoldCrc is compiled for both extensions, so a processor lacking either could stop on an
    // illegal instruction. The static keeps the answer after the first call.
    static const bool have = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return have;
}

#endif

} // namespace

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t length)
{
#ifdef KELVARON_DPF_CLMUL
    if (length >= 64 && HaveClmul())
    {
        // Of 100 bytes, 96 are folded (64 loaded at the start, then two 16-byte steps) and 4 go to
        // zlib.
        std::size_t folded = length & ~static_cast<std::size_t>(15);
        // zlib's convention keeps the CRC complemented between calls while FoldCrc works on the
        // raw register, hence the inversion on the way in and out.
        crc = ~FoldCrc(~crc, data, folded);
        data += folded;
        length -= folded;
    }
#endif
    while (length > 0)
    {
        // zlib takes its length as uInt, which can be narrower than size_t, so long buffers go in
        // pieces of at most 0x40000000 bytes. With nothing left the loop is skipped and crc comes
        // back unchanged.
        uInt n = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        crc = static_cast<std::uint32_t>(crc32(crc, data, n));
        data += n;
        length -= n;
    }
    return crc;
}

} // namespace dpf
} // namespace kelvaron
