#ifndef KELVARON_INTERNAL_MT19937_H
#define KELVARON_INTERNAL_MT19937_H

// MT19937, the 32-bit Mersenne Twister as its authors' reference
// implementation (standard seeding routine, tempering). The state is a plain
// array and an index so that records can hold it by value.
namespace kelvaron
{

const int kMtWords = 624;
const int kMtUnseeded = kMtWords + 1;   // index of a generator never seeded: seeds 5489

inline void MtSeed(unsigned int* mt, int* index, unsigned int seed)
{
    mt[0] = seed;
    for (int i = 1; i < kMtWords; i++)
        mt[i] = 1812433253u * (mt[i - 1] ^ (mt[i - 1] >> 30)) + static_cast<unsigned int>(i);
    *index = kMtWords;
}

inline unsigned int MtNext(unsigned int* mt, int* index)
{
    const int kM = 397;
    if (*index >= kMtWords)
    {
        if (*index == kMtUnseeded)
            MtSeed(mt, index, 5489u);
        for (int k = 0; k < kMtWords; k++)
        {
            unsigned int y = (mt[k] & 0x80000000u) | (mt[(k + 1) % kMtWords] & 0x7FFFFFFFu);
            mt[k] = mt[(k + kM) % kMtWords] ^ (y >> 1) ^ ((y & 1u) ? 0x9908B0DFu : 0u);
        }
        *index = 0;
    }
    unsigned int y = mt[(*index)++];
    y ^= y >> 11;
    y ^= (y << 7) & 0x9D2C5680u;
    y ^= (y << 15) & 0xEFC60000u;
    y ^= y >> 18;
    return y;
}

// One generator held by value.
struct Mt19937
{
    unsigned int mt[kMtWords];
    int index = kMtUnseeded;

    void Seed(unsigned int seed) { MtSeed(mt, &index, seed); }
    unsigned int Next() { return MtNext(mt, &index); }
};

} // namespace kelvaron

#endif
