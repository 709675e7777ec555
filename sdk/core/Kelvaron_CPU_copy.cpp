// The block-copy routines. Source and destination may have any alignment: the
// MMX routines move 8-byte values through an alignment-1 vector type, the SSE
// routine uses the unaligned 16-byte loads and stores. MMX block loops end with
// EMMS so that the floating-point unit is usable again after them.
#include "sdk/core/internal/CPUCopy.h"

#include <cstdint>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#define KELVARON_X86 1
#include <emmintrin.h>
#include <mmintrin.h>
#include <xmmintrin.h>
#endif

namespace kelvaron
{

namespace
{

void CopyTail(unsigned char* d, const unsigned char* s, int count, int block)
{
    int tail = count % block;
    if (tail > 0)
        memcpy(d + (count - tail), s + (count - tail), static_cast<size_t>(tail));
}

#if KELVARON_X86

// An 8-byte MMX value at any address.
typedef __m64 m64u __attribute__((aligned(1), may_alias));

const int kBanias = 1048576;    // bytes: below this the interleaved loop
const int kDothan = 2097152;
const int kK7Small = 64;        // bytes: below this K7 copies plainly
const int kK7Stream = 32768;    // from here K7 bypasses the cache on stores
const int kK7Blocked = 65536;   // from here K7 reads the source in blocks first
const int kK7Chunk = 8192;      // bytes of source read ahead per block
const int kK7Ahead = 568;       // prefetch distance of the K7 loops
const int kMMXAhead = 512;      // prefetch distance of MMX-V and Banias

inline const char* Ahead(const unsigned char* p, int bytes)
{
    // Prefetches never fault: the address may lie past the source's end.
    return reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + static_cast<uintptr_t>(bytes));
}

inline __m64 Load(const unsigned char* p, int i) { return *reinterpret_cast<const m64u*>(p + 8 * i); }

inline void Store(unsigned char* p, int i, __m64 v) { *reinterpret_cast<m64u*>(p + 8 * i) = v; }

inline void Stream(unsigned char* p, int i, __m64 v) { _mm_stream_pi(reinterpret_cast<__m64*>(p + 8 * i), v); }

// Eight loads, then eight stores: one 64-byte block.
inline void Block64(unsigned char* d, const unsigned char* s)
{
    __m64 r0 = Load(s, 0), r1 = Load(s, 1), r2 = Load(s, 2), r3 = Load(s, 3);
    __m64 r4 = Load(s, 4), r5 = Load(s, 5), r6 = Load(s, 6), r7 = Load(s, 7);
    Store(d, 0, r0); Store(d, 1, r1); Store(d, 2, r2); Store(d, 3, r3);
    Store(d, 4, r4); Store(d, 5, r5); Store(d, 6, r6); Store(d, 7, r7);
}

inline void Block64Stream(unsigned char* d, const unsigned char* s)
{
    __m64 r0 = Load(s, 0), r1 = Load(s, 1), r2 = Load(s, 2), r3 = Load(s, 3);
    __m64 r4 = Load(s, 4), r5 = Load(s, 5), r6 = Load(s, 6), r7 = Load(s, 7);
    Stream(d, 0, r0); Stream(d, 1, r1); Stream(d, 2, r2); Stream(d, 3, r3);
    Stream(d, 4, r4); Stream(d, 5, r5); Stream(d, 6, r6); Stream(d, 7, r7);
}

void MMX64(unsigned char* d, const unsigned char* s, int blocks, bool prefetch)
{
    for (int i = 0; i < blocks; i++, d += 64, s += 64)
    {
        if (prefetch)
            _mm_prefetch(Ahead(s, kMMXAhead), _MM_HINT_NTA);
        Block64(d, s);
    }
    _mm_empty();
}

void* Interleaved(void* dst, const void* src, int count)
{
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    int blocks = count / 64;
    for (int i = 0; i < blocks; i++, d += 64, s += 64)
    {
        _mm_prefetch(Ahead(s, kMMXAhead), _MM_HINT_NTA);
        for (int k = 0; k < 8; k += 2)
        {
            __m64 a = Load(s, k), b = Load(s, k + 1);
            Store(d, k, a);
            Store(d, k + 1, b);
        }
    }
    _mm_empty();
    CopyTail(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), count, 64);
    return dst;
}

// Reads one value per cache line of the chunk so that the copy after it finds
// the whole chunk in the cache.
void TouchChunk(const unsigned char* s, int bytes)
{
    int sink = 0;
    for (int off = 0; off < bytes; off += 64)
        sink += *reinterpret_cast<const volatile unsigned char*>(s + off);
    (void)sink;
}

#endif // KELVARON_X86

} // namespace

void* CopyStandard(void* dst, const void* src, int count)
{
    if (count > 0)
        memcpy(dst, src, static_cast<size_t>(count));
    return dst;
}

#if KELVARON_X86

void* CopyMMX1(void* dst, const void* src, int count)
{
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    int blocks = count / 32;
    for (int i = 0; i < blocks; i++, d += 32, s += 32)
    {
        __m64 r0 = Load(s, 0), r1 = Load(s, 1), r2 = Load(s, 2), r3 = Load(s, 3);
        Store(d, 0, r0); Store(d, 1, r1); Store(d, 2, r2); Store(d, 3, r3);
    }
    _mm_empty();
    CopyTail(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), count, 32);
    return dst;
}

void* CopyMMX2(void* dst, const void* src, int count)
{
    MMX64(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), count / 64, false);
    CopyTail(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), count, 64);
    return dst;
}

void* CopyMMX5(void* dst, const void* src, int count)
{
    MMX64(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), count / 64, true);
    CopyTail(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), count, 64);
    return dst;
}

void* CopySSE2(void* dst, const void* src, int count)
{
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    int blocks = count / 128;
    for (int i = 0; i < blocks; i++, d += 128, s += 128)
    {
        const __m128i* in = reinterpret_cast<const __m128i*>(s);
        __m128i* out = reinterpret_cast<__m128i*>(d);
        __m128i r0 = _mm_loadu_si128(in + 0), r1 = _mm_loadu_si128(in + 1);
        __m128i r2 = _mm_loadu_si128(in + 2), r3 = _mm_loadu_si128(in + 3);
        __m128i r4 = _mm_loadu_si128(in + 4), r5 = _mm_loadu_si128(in + 5);
        __m128i r6 = _mm_loadu_si128(in + 6), r7 = _mm_loadu_si128(in + 7);
        _mm_storeu_si128(out + 0, r0); _mm_storeu_si128(out + 1, r1);
        _mm_storeu_si128(out + 2, r2); _mm_storeu_si128(out + 3, r3);
        _mm_storeu_si128(out + 4, r4); _mm_storeu_si128(out + 5, r5);
        _mm_storeu_si128(out + 6, r6); _mm_storeu_si128(out + 7, r7);
    }
    CopyTail(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), count, 128);
    return dst;
}

// The block-prefetch copy for Athlon-class processors: in-cache 64-byte MMX
// blocks for small counts, streaming stores once the data outgrows the cache,
// and for the largest counts each 8 KB of source read in before it is written.
void* CopyK7(void* dst, const void* src, int count)
{
    if (count < kK7Small)
        return CopyStandard(dst, src, count);
    unsigned char* d = static_cast<unsigned char*>(dst);
    const unsigned char* s = static_cast<const unsigned char*>(src);
    int blocks = count / 64;
    if (count >= kK7Blocked)
    {
        int chunks = count / kK7Chunk;
        for (int c = 0; c < chunks; c++)
        {
            TouchChunk(s, kK7Chunk);
            for (int i = 0; i < kK7Chunk / 64; i++, d += 64, s += 64)
                Block64Stream(d, s);
        }
        blocks -= chunks * (kK7Chunk / 64);
    }
    bool stream = count >= kK7Stream;
    for (int i = 0; i < blocks; i++, d += 64, s += 64)
    {
        _mm_prefetch(Ahead(s, kK7Ahead), _MM_HINT_NTA);
        if (stream)
            Block64Stream(d, s);
        else
            Block64(d, s);
    }
    _mm_empty();
    _mm_sfence();
    CopyTail(static_cast<unsigned char*>(dst), static_cast<const unsigned char*>(src), count, 64);
    return dst;
}

void* CopyAthlon(void* dst, const void* src, int count)
{
    return count <= 1024 ? CopyMMX2(dst, src, count) : CopyK7(dst, src, count);
}

void* CopyBanias(void* dst, const void* src, int count)
{
    return count < kBanias ? Interleaved(dst, src, count) : CopyK7(dst, src, count);
}

void* CopyDothan(void* dst, const void* src, int count)
{
    return count < kDothan ? Interleaved(dst, src, count) : CopyK7(dst, src, count);
}

#else // no x86 vector units: every routine is the standard copy

void* CopyMMX1(void* d, const void* s, int n) { return CopyStandard(d, s, n); }
void* CopyMMX2(void* d, const void* s, int n) { return CopyStandard(d, s, n); }
void* CopyMMX5(void* d, const void* s, int n) { return CopyStandard(d, s, n); }
void* CopySSE2(void* d, const void* s, int n) { return CopyStandard(d, s, n); }
void* CopyK7(void* d, const void* s, int n) { return CopyStandard(d, s, n); }
void* CopyAthlon(void* d, const void* s, int n) { return CopyStandard(d, s, n); }
void* CopyBanias(void* d, const void* s, int n) { return CopyStandard(d, s, n); }
void* CopyDothan(void* d, const void* s, int n) { return CopyStandard(d, s, n); }

#endif // KELVARON_X86

void* CopyP4_512(void* dst, const void* src, int count)
{
    return count > 512 ? CopyK7(dst, src, count) : CopyMMX2(dst, src, count);
}

void* CopyP4_256(void* dst, const void* src, int count)
{
    return count > 256 ? CopyK7(dst, src, count) : CopyMMX2(dst, src, count);
}

} // namespace kelvaron
