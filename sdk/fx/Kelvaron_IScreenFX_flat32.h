#ifndef KELVARON_ISCREENFX_FLAT32_H
#define KELVARON_ISCREENFX_FLAT32_H

// Whole rows of plain 32-bit pixels (8 bits per channel at any byte, an
// optional alpha or unused byte) changed with shift and mask arithmetic, for
// the filters and numbered effects. Private: included by path.
//
// Every kernel reads n pixels from src and writes n pixels to dst, which is
// either src itself or a row that does not overlap it; rows need no
// alignment. Written pixels carry the format's alpha mask and nothing in an
// unused byte, as SDL_MapRGB builds them. There are two sets of kernels with
// identical results: SSE2 (x86_64 baseline) and portable scalar code.
#include <SDL.h>

#include <cstdint>

namespace kelvaron_fx {

struct Flat32
{
    int shift[3];   // bit position of red, green and blue
    Uint32 rgb;     // the three channel masks
    Uint32 alpha;   // the alpha mask, or 0
};

// False unless the format is plain 32-bit with each channel a whole byte;
// asks nothing of SDL, so it costs nothing per call.
bool Flat32Of(const SDL_PixelFormat* format, Flat32* out);

// Per channel (red, green, blue): the value a middle tone 71..179 becomes,
// value x percentage / 100 saturated at 255; other values stay.
struct GammaTable
{
    Uint8 value[3][256];
    Uint16 pct[3];   // 0..255
};
GammaTable MakeGamma(int red, int green, int blue);

// Sixteen xorshift32 generators side by side, in two banks of eight used by
// turns for successive groups of four pixels, so that four independent steps
// can overlap. A group steps the eight generators of its bank once:
// generator l gives the draws for bytes 2l (its low 16 bits) and 2l + 1 (its
// high 16 bits) of the group's 16 bytes.
struct NoiseState
{
    std::uint32_t lane[16];   // never 0; bank b is lane[8b .. 8b + 7]
    int bank;                 // 0 or 1: the next group's bank
};
NoiseState SeedNoise(std::uint32_t seed);

// One xorshift32 step (13, 17, 5): the generators of every noise path.
inline std::uint32_t XorShift(std::uint32_t x)
{
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

struct Flat32Kernels
{
    void (*negative)(const Flat32& f, const Uint8* src, Uint8* dst, int n);
    void (*posterize)(const Flat32& f, const Uint8* src, Uint8* dst, int n);
    void (*grey)(const Flat32& f, const Uint8* src, Uint8* dst, int n);
    void (*darkGrey)(const Flat32& f, const Uint8* src, Uint8* dst, int n);
    void (*blackWhite)(const Flat32& f, const Uint8* src, Uint8* dst, int n);
    // phase = (x + y) mod 3 of the first pixel.
    void (*stripes)(const Flat32& f, const Uint8* src, Uint8* dst, int n, int phase);
    void (*gamma)(const Flat32& f, const GammaTable& t, Uint8* row, int n);
    // Channels in 31..219 get draw x amount / 65536 - amount / 2 added,
    // saturated; amount 1..100.
    void (*noise)(const Flat32& f, NoiseState* state, int amount, Uint8* row, int n);
};

const Flat32Kernels& PortableFlat32();
const Flat32Kernels* Sse2Flat32();   // null where SSE2 is not built in

// The kernels the effects use: SSE2 where built in, unless the portable ones
// are forced (so both can be checked on one machine).
const Flat32Kernels& ActiveFlat32();
void ForcePortableFlat32(bool on);

}  // namespace kelvaron_fx

#endif
