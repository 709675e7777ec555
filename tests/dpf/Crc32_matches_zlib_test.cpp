#include "sdk/dpf/dpf_crc.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{

// Every length around the folding steps (16-byte lanes, 64-byte blocks), at
// every alignment, continued from a CRC of earlier bytes: the package CRC
// must be zlib's value, whichever code path computes it.
TEST(PackageCrc32, EqualsZlibForEveryLengthAndAlignment)
{
    std::vector<unsigned char> data(4096 + 64);
    unsigned x = 7;
    for (unsigned char& b : data)
    {
        x = x * 1103515245u + 12345u;
        b = static_cast<unsigned char>(x >> 23);
    }
    for (std::size_t offset = 0; offset < 16; offset++)
        for (std::size_t length = 0; length <= 300; length++)
            for (std::uint32_t seed : {0u, 0xCBF43926u})
            {
                std::uint32_t want = static_cast<std::uint32_t>(crc32(seed, data.data() + offset, static_cast<uInt>(length)));
                ASSERT_EQ(want, kelvaron::dpf::Crc32(seed, data.data() + offset, length))
                    << "offset " << offset << " length " << length;
            }
    EXPECT_EQ(static_cast<std::uint32_t>(crc32(0, data.data(), 4096)), kelvaron::dpf::Crc32(0, data.data(), 4096));
    const std::string check = "123456789";
    EXPECT_EQ(0xCBF43926u, kelvaron::dpf::Crc32(0, reinterpret_cast<const unsigned char*>(check.data()), check.size()));
}

} // namespace
