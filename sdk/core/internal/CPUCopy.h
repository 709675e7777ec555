#ifndef KELVARON_INTERNAL_CPUCOPY_H
#define KELVARON_INTERNAL_CPUCOPY_H

// The block-copy routines behind Kelvaron_memcpy. Each copies whole blocks with
// its own technique and the remainder with memcpy; a count of 0 or less copies
// nothing. The result is the destination and carries no meaning.
namespace kelvaron
{

void* CopyStandard(void* dst, const void* src, int count);
void* CopyMMX1(void* dst, const void* src, int count);     // 32-byte MMX blocks
void* CopyMMX2(void* dst, const void* src, int count);     // 64-byte MMX blocks
void* CopyMMX5(void* dst, const void* src, int count);     // MMX-II with NTA prefetch
void* CopySSE2(void* dst, const void* src, int count);     // 128-byte unaligned SSE blocks
void* CopyK7(void* dst, const void* src, int count);       // block prefetch, streaming stores
void* CopyAthlon(void* dst, const void* src, int count);   // MMX-II up to 1 KB, else K7
void* CopyBanias(void* dst, const void* src, int count);   // interleaved MMX below 1 MB, else K7
void* CopyDothan(void* dst, const void* src, int count);   // interleaved MMX below 2 MB, else K7
void* CopyP4_512(void* dst, const void* src, int count);   // K7 above 512 bytes, else MMX-II
void* CopyP4_256(void* dst, const void* src, int count);   // K7 above 256 bytes, else MMX-II

} // namespace kelvaron

#endif
