#ifndef KELVARON_DPF_BLOWFISH_H
#define KELVARON_DPF_BLOWFISH_H

// Blowfish (16 rounds, pi-digit initial tables) as packages use it.
// The key schedule takes every key byte as a signed 8-bit value and
// sign-extends it before or-ing it into the 32-bit key word, so a byte of
// 0x80 or more sets all the higher bits of the word it is assembled into.
// Stored packages depend on this; for keys below 0x80 it is standard Blowfish.
#include <cstddef>
#include <cstdint>

namespace kelvaron
{
namespace dpf
{

struct Blowfish
{
    std::uint32_t p[18];
    std::uint32_t s[4][256];
};

// length 1..72 bytes; the caller keeps its own limits.
void BlowfishKey(Blowfish* bf, const std::uint8_t* key, std::size_t length);
void BlowfishEncipher(const Blowfish& bf, std::uint32_t* left, std::uint32_t* right);
void BlowfishDecipher(const Blowfish& bf, std::uint32_t* left, std::uint32_t* right);

// Electronic codebook over 8-byte units, each unit two little-endian words
// (left = bytes 0..3, right = bytes 4..7). A trailing partial unit is left as is.
void EncipherUnits(const Blowfish& bf, std::uint8_t* data, std::size_t length);
void DecipherUnits(const Blowfish& bf, std::uint8_t* data, std::size_t length);

} // namespace dpf
} // namespace kelvaron

#endif
