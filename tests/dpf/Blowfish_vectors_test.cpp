#include "sdk/dpf/dpf_blowfish.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace kelvaron::dpf;

namespace
{

struct Vector
{
    const char* name;
    std::vector<std::uint8_t> key;
    std::uint64_t plain;
    std::uint64_t cipher;
};

// Published Blowfish test vectors whose keys have no byte of 0x80 or more,
// where the package key schedule equals the standard one; and a key with such
// bytes, whose expected value is standard Blowfish keyed with the sign-extended
// words (ffffff7f ffff9a55) that the package schedule assembles from it.
const Vector kVectors[] = {
    {"zero_key", {0, 0, 0, 0, 0, 0, 0, 0}, 0x0000000000000000ull, 0x4EF997456198DD78ull},
    {"key_30", {0x30, 0, 0, 0, 0, 0, 0, 0}, 0x1000000000000001ull, 0x7D856F9A613063F2ull},
    {"key_11", {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}, 0x0123456789ABCDEFull, 0x7D0CC630AFDA1EC7ull},
    {"sign_extended_key", {0x80, 0x01, 0xFF, 0x7F, 0xC3, 0x00, 0x9A, 0x55}, 0x0123456789ABCDEFull,
     0xC6EAC12B45C049D4ull},
};

class BlowfishVectors : public ::testing::TestWithParam<Vector>
{
};

TEST_P(BlowfishVectors, EnciphersAndDeciphers)
{
    const Vector& v = GetParam();
    Blowfish bf;
    BlowfishKey(&bf, v.key.data(), v.key.size());
    std::uint32_t l = static_cast<std::uint32_t>(v.plain >> 32), r = static_cast<std::uint32_t>(v.plain);
    BlowfishEncipher(bf, &l, &r);
    EXPECT_EQ(v.cipher, (static_cast<std::uint64_t>(l) << 32) | r);
    BlowfishDecipher(bf, &l, &r);
    EXPECT_EQ(v.plain, (static_cast<std::uint64_t>(l) << 32) | r);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlowfishVectors, ::testing::ValuesIn(kVectors),
                         [](const ::testing::TestParamInfo<Vector>& i) { return std::string(i.param.name); });

// Units are two little-endian words: bytes 0..3 left, 4..7 right.
TEST(BlowfishUnits, TakeLittleEndianWords)
{
    const std::uint8_t key[] = {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11};
    Blowfish bf;
    BlowfishKey(&bf, key, sizeof(key));
    std::uint8_t unit[12] = {0x67, 0x45, 0x23, 0x01, 0xEF, 0xCD, 0xAB, 0x89, 1, 2, 3, 4};
    EncipherUnits(bf, unit, sizeof(unit));
    const std::uint8_t expected[12] = {0x30, 0xC6, 0x0C, 0x7D, 0xC7, 0x1E, 0xDA, 0xAF, 1, 2, 3, 4};
    EXPECT_EQ(0, std::memcmp(expected, unit, sizeof(unit)));
    DecipherUnits(bf, unit, sizeof(unit));
    EXPECT_EQ(0x67, unit[0]);
    EXPECT_EQ(0x89, unit[7]);
}

} // namespace
