/*
 * Checks the byte form of a button record: encoding gives a fixed 24-byte layout, and decoding
 * restores the fields but always clears the callback. Payloads that are null or too short are
 * refused.
 */
#include "sdk/gui/Kelvaron_IButton_codec.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// Just its address is used, as a non-null callback value; the tests never call it.
void Callback(void*, void*) {}

TEST(ButtonBlock, WritesTheTwentyFourByteLayoutFieldByField)
{
    IButtonNew n = {};
    n.function = Callback;   // never written: a pointer means nothing in a file
    n.key = 0x0141;
    n.type = 8;
    n.colorSelect = 0x00112233;
    n.posX = -2;
    n.posY = 0x1234;
    n.range = 200;
    n.value = 0x01020304;
    // Numbers are stored lowest byte first: key 0x0141 as 41 01, and posX -2 as FE FF. Byte 7 and
    // bytes 17 to 19 are written as 0.
    const std::vector<std::uint8_t> expected = {0, 0, 0, 0, 0x41, 0x01, 8, 0, 0x33, 0x22, 0x11, 0,
                                                0xFE, 0xFF, 0x34, 0x12, 200, 0, 0, 0, 4, 3, 2, 1};
    std::vector<std::uint8_t> bytes = kelvaron::EncodeButtonNew(n);
    EXPECT_EQ(expected, bytes);

    IButtonNew back = {};
    // Set beforehand, so the null found after decoding shows that the field was cleared and not
    // merely skipped.
    back.function = Callback;
    ASSERT_TRUE(kelvaron::DecodeButtonNew(bytes.data(), bytes.size(), &back));
    EXPECT_EQ(nullptr, back.function);
    EXPECT_EQ(n.key, back.key);
    EXPECT_EQ(n.type, back.type);
    EXPECT_EQ(n.colorSelect, back.colorSelect);
    EXPECT_EQ(n.posX, back.posX);
    EXPECT_EQ(n.posY, back.posY);
    EXPECT_EQ(n.range, back.range);
    EXPECT_EQ(n.value, back.value);
}

TEST(ButtonBlock, StoredCallbackIsDroppedAndShortPayloadRefused)
{
    std::vector<std::uint8_t> bytes(24, 0);
    // Makes the four callback bytes non-zero; decoding must ignore them.
    bytes[0] = 0x78;
    bytes[3] = 0x56;
    bytes[6] = 1;
    IButtonNew out = {};
    out.function = Callback;
    ASSERT_TRUE(kelvaron::DecodeButtonNew(bytes.data(), bytes.size(), &out));
    EXPECT_EQ(nullptr, out.function);

    IButtonNew untouched = {};
    untouched.key = 99;
    // One byte short. The key set above must survive, so a refused payload leaves the caller's
    // record alone.
    EXPECT_FALSE(kelvaron::DecodeButtonNew(bytes.data(), 23, &untouched));
    EXPECT_EQ(99, untouched.key);
    EXPECT_FALSE(kelvaron::DecodeButtonNew(nullptr, 24, &untouched));
}

} // namespace
