/*
 * Encodes generated surfaces into image payloads, decodes them again and compares size, depth,
 * pixels, palette, alpha and key, then checks that broken payloads give a null surface. One table
 * drives the round trips; a second holds functions that each damage a fresh valid payload before
 * it is decoded. A separate test decodes the undamaged payload, so a refusal can be blamed on the
 * damage.
 */
#include "GraphicsTestSupport.h"
#include "sdk/graphics/Kelvaron_IImage_codec.h"
#include "support/TestSupport.h"

#include <vector>

namespace
{

using kelvaron::DecodeImg;
using kelvaron::EncodeImg;
using kelvaron::ImgStored;
using kelvaron_test::ComparePixels;
using kelvaron_test::PatternSurface;

// Key value meaning "no colour key". It has to lie outside the real keys, because 0 is a usable
// key, as the xrgb32_key_zero case shows.
const Uint32 kNone = 0xFFFFFFFFu;

struct RoundTripCase
{
    const char* name;
    int w, h, bpp;
    Uint32 r, g, b, a;
    Uint8 alpha;
    Uint32 key;
};

const RoundTripCase kRoundTrips[] = {
    {"palette_keyed", 7, 5, 8, 0, 0, 0, 0, 255, 3},
    {"rgb565_odd_width_surface_alpha", 5, 3, 16, 0xF800, 0x07E0, 0x001F, 0, 128, kNone},
    {"rgb24_row_padding_keyed", 5, 4, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0, 255, 0x123456},
    {"rgba32_per_pixel", 4, 4, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, 255, kNone},
    {"xrgb32_key_zero", 3, 3, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0, 200, 0},
};

class ImgPayloadRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(ImgPayloadRoundTrip, KeepsFormatPixelsAlphaAndKey)
{
    const RoundTripCase& c = GetParam();
    SDL_Surface* src = PatternSurface(c.w, c.h, c.bpp, c.r, c.g, c.b, c.a);
    ASSERT_NE(nullptr, src);
    std::vector<std::uint8_t> payload = EncodeImg(src, c.key, c.alpha);
    // Rows are padded to a multiple of 4 bytes. Five 24-bit pixels take 15 bytes, so the pitch is
    // 16, and 4 rows plus the 48-byte header make 112 bytes. An 8-bit image adds 1024 bytes of
    // palette, 256 entries of 4 bytes.
    std::size_t pitch = (std::size_t(c.w) * ((c.bpp + 7) / 8) + 3) & ~std::size_t(3);
    EXPECT_EQ(48 + pitch * c.h + (c.bpp == 8 ? 1024 : 0), payload.size());

    ImgStored st;
    SDL_Surface* s = DecodeImg(payload.data(), payload.size(), &st);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(c.w, st.width);
    EXPECT_EQ(c.h, st.height);
    EXPECT_EQ(c.bpp, st.bpp);
    EXPECT_EQ(c.alpha, st.alpha);
    EXPECT_EQ(c.key, st.colorKey);
    EXPECT_EQ(c.bpp, s->format->BitsPerPixel);
    EXPECT_EQ(c.r, s->format->Rmask);
    EXPECT_EQ(c.a, s->format->Amask);
    EXPECT_EQ("", ComparePixels(src, s));
    if (c.bpp == 8)
    {
        EXPECT_EQ(0, std::memcmp(src->format->palette->colors, s->format->palette->colors, 256 * sizeof(SDL_Color)));
    }

    // Per-pixel alpha wins when the format has an alpha mask and the surface alpha is 255. The
    // decoded surface must then have blending on, surface alpha 255 and no key switched on.
    bool perPixel = c.a != 0 && c.alpha == 255;
    EXPECT_EQ(perPixel || c.alpha != 255, (s->flags & SDL_SRCALPHA) != 0);
    EXPECT_EQ(perPixel ? 255 : c.alpha, s->format->alpha);
    EXPECT_EQ(!perPixel && c.key != kNone, (s->flags & SDL_SRCCOLORKEY) != 0);
    if (!perPixel)
    {
        // Checked even when the key is kNone: the rgb565 case expects 0xFFFFFFFF in the format
        // while SDL_SRCCOLORKEY stays off.
        EXPECT_EQ(c.key, s->format->colorkey);
    }
    SDL_FreeSurface(s);
    SDL_FreeSurface(src);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImgPayloadRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTripCase>& i) { return std::string(i.param.name); });

// A valid 5 x 3 24-bit payload (pitch 16) that each case damages.
std::vector<std::uint8_t> ValidPayload()
{
    SDL_Surface* s = PatternSurface(5, 3, 24, 0xFF0000, 0xFF00, 0xFF, 0);
    std::vector<std::uint8_t> p = EncodeImg(s, kNone, 255);
    SDL_FreeSurface(s);
    return p;
}

void PutI32(std::vector<std::uint8_t>& p, std::size_t at, std::int32_t v)
{
    // Lowest byte first. The cast to unsigned keeps the shift well defined for negative values, so
    // -3 is stored as FD FF FF FF.
    for (int i = 0; i < 4; i++)
        p[at + i] = std::uint8_t(std::uint32_t(v) >> (8 * i));
}

// The lambdas in the table capture nothing, so they convert to this plain function pointer.
struct DamageCase
{
    const char* name;
    void (*damage)(std::vector<std::uint8_t>&);
};

// The valid payload is 48 + 16 * 3 = 96 bytes. Height 4 would need 112, and width 0x40000001 over
// 3 GB for one row. The palette_missing case also sets the width to 16, so the 8-bit rows still
// fill 48 bytes and the 1024 palette bytes are the sole shortfall.
const DamageCase kDamaged[] = {
    {"truncated_header", [](std::vector<std::uint8_t>& p) { p.resize(20); }},
    {"one_pixel_byte_short", [](std::vector<std::uint8_t>& p) { p.pop_back(); }},
    {"one_pixel_byte_extra", [](std::vector<std::uint8_t>& p) { p.push_back(0); }},
    {"zero_width", [](std::vector<std::uint8_t>& p) { PutI32(p, 0, 0); }},
    {"negative_height", [](std::vector<std::uint8_t>& p) { PutI32(p, 4, -3); }},
    {"height_claims_more_rows", [](std::vector<std::uint8_t>& p) { PutI32(p, 4, 4); }},
    {"huge_width", [](std::vector<std::uint8_t>& p) { PutI32(p, 0, 0x40000001); }},
    {"depth_12", [](std::vector<std::uint8_t>& p) { p[12] = 12; }},
    {"palette_missing", [](std::vector<std::uint8_t>& p) { p[12] = 8; PutI32(p, 0, 16); }},
};

class ImgPayloadDamaged : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(ImgPayloadDamaged, IsRefused)
{
    std::vector<std::uint8_t> p = ValidPayload();
    GetParam().damage(p);
    ImgStored st;
    EXPECT_EQ(nullptr, DecodeImg(p.data(), p.size(), &st));
}

INSTANTIATE_TEST_SUITE_P(Cases, ImgPayloadDamaged, ::testing::ValuesIn(kDamaged),
                         [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

// Guards the damage cases: if the fixture itself were refused, they would pass for the wrong
// reason. It also passes a null third argument, so decoding has to work without the stored header
// values being asked for.
TEST(ImgPayload, ValidFixtureDecodes)
{
    std::vector<std::uint8_t> p = ValidPayload();
    SDL_Surface* s = DecodeImg(p.data(), p.size(), 0);
    ASSERT_NE(nullptr, s);
    SDL_FreeSurface(s);
}

} // namespace
