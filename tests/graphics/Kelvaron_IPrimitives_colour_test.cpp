/*
 * Pins the colour conversions of the primitives class to exact values, including where fractions
 * are cut off and where results are limited to a byte. The YUV and YCC conversions share one
 * signature and run from a single table through member pointers. HSV has a table for one direction
 * and direct checks for the other, and CMYK is checked both ways. Small helpers turn the reference
 * outputs into arrays that compare in one step.
 */
#include "support/TestSupport.h"

#include <array>
#include <string>

namespace
{

using Triple = std::array<int, 3>;

struct ConvCase
{
    const char* name;
    // A member pointer lets one test body run all four conversions: three bytes in, three bytes
    // out by reference.
    void (Kelvaron_IPrimitives::*convert)(Uint8, Uint8, Uint8, Uint8&, Uint8&, Uint8&);
    Triple in, out;
};

// The two families are close but not interchangeable. Pure red gives a third component of 240 in
// YUV and 239 in YCC, and white comes back from YCC with blue 254 instead of 255. Black and white
// map to 16 and 235, not 0 and 255.
const ConvCase kConvCases[] = {
    {"yuvBlack", &Kelvaron_IPrimitives::RGBtoYUV, {0, 0, 0}, {16, 128, 128}},
    {"yuvWhite", &Kelvaron_IPrimitives::RGBtoYUV, {255, 255, 255}, {235, 128, 128}},
    {"yuvRedLimitsV", &Kelvaron_IPrimitives::RGBtoYUV, {255, 0, 0}, {81, 90, 240}},
    {"rgbFromYuvBlack", &Kelvaron_IPrimitives::YUVtoRGB, {16, 128, 128}, {0, 0, 0}},
    {"rgbFromYuvWhite", &Kelvaron_IPrimitives::YUVtoRGB, {235, 128, 128}, {255, 255, 255}},
    {"rgbFromYuvLimits", &Kelvaron_IPrimitives::YUVtoRGB, {255, 0, 255}, {255, 225, 20}},
    {"yccBlack", &Kelvaron_IPrimitives::RGBtoYCC, {0, 0, 0}, {16, 128, 128}},
    {"yccWhite", &Kelvaron_IPrimitives::RGBtoYCC, {255, 255, 255}, {235, 128, 128}},
    {"yccRedTruncates", &Kelvaron_IPrimitives::RGBtoYCC, {255, 0, 0}, {81, 90, 239}},
    {"rgbFromYccBlack", &Kelvaron_IPrimitives::YCCtoRGB, {16, 128, 128}, {0, 0, 0}},
    {"rgbFromYccWhiteTruncates", &Kelvaron_IPrimitives::YCCtoRGB, {235, 128, 128}, {255, 255, 254}},
    {"rgbFromYccNegativeIsZero", &Kelvaron_IPrimitives::YCCtoRGB, {16, 16, 16}, {0, 134, 0}},
};

class PrimitivesConvert : public ::testing::TestWithParam<ConvCase>
{
protected:
    Kelvaron_IPrimitives prims;
};

TEST_P(PrimitivesConvert, GivesTheFixedPointResult)
{
    const ConvCase& c = GetParam();
    Uint8 a = 0, b = 0, d = 0;
    (prims.*c.convert)(c.in[0], c.in[1], c.in[2], a, b, d);
    // The extra parentheses stop the macro from splitting the braces at their commas. Widening to
    // int also makes a failure print numbers instead of characters.
    EXPECT_EQ(c.out, (Triple{a, b, d}));
}

INSTANTIATE_TEST_SUITE_P(Cases, PrimitivesConvert, ::testing::ValuesIn(kConvCases),
                         [](const ::testing::TestParamInfo<ConvCase>& i) { return std::string(i.param.name); });

struct HsvCase
{
    const char* name;
    Triple rgb;
    float h, s, v;
};

// Hue -1 marks a colour without hue. Grey 51 gives the value 51 / 255 = 0.2. For magenta, with red
// as the maximum, the hue is 60 * (0 - 255) / 255 = -60, which wraps to 300.
const HsvCase kHsvCases[] = {
    {"black", {0, 0, 0}, -1.0f, 0.0f, 0.0f},       {"red", {255, 0, 0}, 0.0f, 1.0f, 1.0f},
    {"green", {0, 255, 0}, 120.0f, 1.0f, 1.0f},    {"blue", {0, 0, 255}, 240.0f, 1.0f, 1.0f},
    {"magentaWraps", {255, 0, 255}, 300.0f, 1.0f, 1.0f},
    {"greyHasNoHue", {51, 51, 51}, -1.0f, 0.0f, 0.2f},
};

class PrimitivesHsv : public ::testing::TestWithParam<HsvCase>
{
protected:
    Kelvaron_IPrimitives prims;
};

TEST_P(PrimitivesHsv, SplitsIntoHueSaturationValue)
{
    const HsvCase& c = GetParam();
    float h, s, v;
    prims.RGBtoHSV(c.rgb[0], c.rgb[1], c.rgb[2], h, s, v);
    // Compares within a few units of the last float digit, since 0.2 has no exact binary form.
    EXPECT_FLOAT_EQ(c.h, h);
    EXPECT_FLOAT_EQ(c.s, s);
    EXPECT_FLOAT_EQ(c.v, v);
}

INSTANTIATE_TEST_SUITE_P(Cases, PrimitivesHsv, ::testing::ValuesIn(kHsvCases),
                         [](const ::testing::TestParamInfo<HsvCase>& i) { return std::string(i.param.name); });

class PrimitivesColour : public ::testing::Test
{
protected:
    Kelvaron_IPrimitives prims;
    // Returns the three output bytes as ints, so each expectation fits in one comparison.
    Triple Hsv(float h, float s, float v)
    {
        Uint8 r, g, b;
        prims.HSVtoRGB(h, s, v, r, g, b);
        return {r, g, b};
    }
    std::array<int, 4> Cmyk(Uint8 r, Uint8 g, Uint8 b)
    {
        Uint8 c, m, y, k;
        prims.RGBtoCMYK(r, g, b, c, m, y, k);
        return {c, m, y, k};
    }
    Triple FromCmyk(Uint8 c, Uint8 m, Uint8 y, Uint8 k)
    {
        Uint8 r, g, b;
        prims.CMYKtoRGB(c, m, y, k, r, g, b);
        return {r, g, b};
    }
};

TEST_F(PrimitivesColour, HsvToRgbSectorsAndTruncation)
{
    EXPECT_EQ((Triple{255, 0, 255}), Hsv(360.0f, 1.0f, 1.0f));   // sector 6 falls to (v, p, q), q = v
    EXPECT_EQ((Triple{0, 255, 0}), Hsv(120.0f, 1.0f, 1.0f));
    // 30 / 60 is half way through sector 0, which gives (v, t, p). Here t = 1 - 0.5 * (1 - 0.5) =
    // 0.75 and p = 1 - 0.5 = 0.5, each then scaled by 255.
    EXPECT_EQ((Triple{255, 191, 127}), Hsv(30.0f, 0.5f, 1.0f));   // 191.25 and 127.5 truncated
    // With saturation 0 the hue has no effect; each channel is 0.5 * 255 = 127.5, cut to 127.
    EXPECT_EQ((Triple{127, 127, 127}), Hsv(200.0f, 0.0f, 0.5f));
    EXPECT_EQ((Triple{0, 0, 255}), Hsv(240.0f, 1.0f, 1.0f));
}

TEST_F(PrimitivesColour, CmykPercentagesAndByteScaleInputs)
{
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 0}), Cmyk(255, 255, 255));
    EXPECT_EQ((std::array<int, 4>{0, 0, 0, 100}), Cmyk(0, 0, 0));
    EXPECT_EQ((std::array<int, 4>{0, 100, 100, 0}), Cmyk(255, 0, 0));
    // The largest channel is 128, so magenta is (128 - 64) / 128 = 50 and yellow (128 - 32) / 128
    // = 75 percent. Black is (255 - 128) / 255, about 49.8, expected as 50.
    EXPECT_EQ((std::array<int, 4>{0, 50, 75, 50}), Cmyk(128, 64, 32));
    EXPECT_EQ((Triple{255, 255, 255}), FromCmyk(0, 0, 0, 0));
    EXPECT_EQ((Triple{0, 0, 0}), FromCmyk(0, 0, 0, 255));
    EXPECT_EQ((Triple{0, 255, 255}), FromCmyk(255, 0, 0, 0));
    // Inputs run from 0 to 255 here. Black 128 leaves 127 for red and blue; magenta 128 cuts green
    // to 127 * 127 / 255 = 63.25, stored as 63.
    EXPECT_EQ((Triple{127, 63, 127}), FromCmyk(0, 128, 0, 128));
    // Percentages fed back as bytes: not an identity.
    EXPECT_NE((Triple{128, 64, 32}), FromCmyk(0, 50, 75, 50));
}

} // namespace
