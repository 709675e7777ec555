/*
 * Enciphers and deciphers buffers in place with Blowfish, one 8-byte unit at a time. BlowfishKey
 * must run first: it fills the p and s tables, which both directions afterwards only read, so one
 * keyed state serves both. The unit loops turn bytes into two words, pass them through the block
 * functions and store the results over the input.
 */
#include "sdk/dpf/dpf_blowfish.h"

namespace kelvaron
{
namespace dpf
{
namespace
{

#include "sdk/dpf/dpf_blowfish_tables.inc"

inline std::uint32_t F(const Blowfish& bf, std::uint32_t x)
{
    return ((bf.s[0][x >> 24] + bf.s[1][(x >> 16) & 0xFF]) ^ bf.s[2][(x >> 8) & 0xFF]) + bf.s[3][x & 0xFF];
}

inline std::uint32_t LoadLE(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void StoreLE(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
    p[2] = static_cast<std::uint8_t>(v >> 16);
    p[3] = static_cast<std::uint8_t>(v >> 24);
}

// Four key bytes, most significant first, each sign-extended before the or.
std::uint32_t KeyWord(const std::uint8_t* key, std::size_t length, std::size_t* j)
{
    std::uint32_t word = 0;
    for (int k = 0; k < 4; k++)
    {
        std::int32_t b = static_cast<std::int8_t>(key[*j]);
        // A byte of 0x80 or more wipes out what was gathered before it: key bytes 01 80 02 03 give
        // 0xFF800203, not 0x01800203.
        word = (word << 8) | static_cast<std::uint32_t>(b);
        *j = (*j + 1) % length;
    }
    return word;
}

} // namespace

void BlowfishEncipher(const Blowfish& bf, std::uint32_t* left, std::uint32_t* right)
{
    std::uint32_t l = *left, r = *right;
    // Each pass does two rounds with the roles of the halves exchanged instead of swapping them,
    // which is why the results leave crosswise after the loop.
    for (int i = 0; i < 16; i += 2)
    {
        l ^= bf.p[i];
        r ^= F(bf, l);
        r ^= bf.p[i + 1];
        l ^= F(bf, r);
    }
    l ^= bf.p[16];
    r ^= bf.p[17];
    *left = r;
    *right = l;
}

void BlowfishDecipher(const Blowfish& bf, std::uint32_t* left, std::uint32_t* right)
{
    std::uint32_t l = *left, r = *right;
    // Takes the subkeys in reverse order; F is only xored in, so it needs no inverse.
    for (int i = 17; i > 1; i -= 2)
    {
        l ^= bf.p[i];
        r ^= F(bf, l);
        r ^= bf.p[i - 1];
        l ^= F(bf, r);
    }
    l ^= bf.p[1];
    r ^= bf.p[0];
    *left = r;
    *right = l;
}

void BlowfishKey(Blowfish* bf, const std::uint8_t* key, std::size_t length)
{
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 256; k++)
            bf->s[i][k] = kPiS[i][k];
    std::size_t j = 0;
    // j runs on across the calls, so a short key repeats: with 16 bytes, p[4] starts at key byte 0
    // again. The length test keeps KeyWord from taking a remainder by zero.
    for (int i = 0; i < 18; i++)
        bf->p[i] = kPiP[i] ^ (length ? KeyWord(key, length, &j) : 0u);
    // l and r carry on through both table loops, and each encipherment uses the entries replaced
    // so far, so the order must stay.
    std::uint32_t l = 0, r = 0;
    for (int i = 0; i < 18; i += 2)
    {
        BlowfishEncipher(*bf, &l, &r);
        bf->p[i] = l;
        bf->p[i + 1] = r;
    }
    for (int i = 0; i < 4; i++)
        for (int k = 0; k < 256; k += 2)
        {
            BlowfishEncipher(*bf, &l, &r);
            bf->s[i][k] = l;
            bf->s[i][k + 1] = r;
        }
}

void EncipherUnits(const Blowfish& bf, std::uint8_t* data, std::size_t length)
{
    // A length of 20 handles the units at 0 and 8 and leaves bytes 16 to 19.
    for (std::size_t at = 0; at + 8 <= length; at += 8)
    {
        std::uint32_t l = LoadLE(data + at), r = LoadLE(data + at + 4);
        BlowfishEncipher(bf, &l, &r);
        StoreLE(data + at, l);
        StoreLE(data + at + 4, r);
    }
}

void DecipherUnits(const Blowfish& bf, std::uint8_t* data, std::size_t length)
{
    for (std::size_t at = 0; at + 8 <= length; at += 8)
    {
        std::uint32_t l = LoadLE(data + at), r = LoadLE(data + at + 4);
        BlowfishDecipher(bf, &l, &r);
        StoreLE(data + at, l);
        StoreLE(data + at + 4, r);
    }
}

} // namespace dpf
} // namespace kelvaron
