/*
 * Converts single colours between 8-bit RGB and HSV, YUV, YCC and CMYK, with one function for each
 * direction. HSV works in floats, YUV in fixed-point integers, YCC and CMYK in doubles. Inputs are
 * taken by value and results go out through references, so a caller may pass the same variables
 * for both. No state is kept between calls.
 */
#include "Kelvaron_IPrimitives.h"

#include <algorithm>
#include <cmath>

namespace {

Uint8 Limit(int v, int lo, int hi)
{
    return static_cast<Uint8>(std::min(std::max(v, lo), hi));
}

// Float component 0..1 to 0..255, truncated toward zero; out-of-range input
// (v above 1) is kept inside the byte rather than converted undefined.
Uint8 ToByte(float component)
{
    float v = component * 255.0f;
    // Negating the comparison also catches NaN, which would be undefined to convert to an integer.
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<Uint8>(v);
}

}  // namespace

void Kelvaron_IPrimitives::RGBtoHSV(Uint8 r, Uint8 g, Uint8 b, float& h, float& s, float& v)
{
    float R = r / 255.0f, G = g / 255.0f, B = b / 255.0f;
    float max = std::max(R, std::max(G, B)), min = std::min(R, std::min(G, B));
    float delta = max - min;
    v = max;
    // Greys have no hue, like black: the hue formula would divide 0 by 0.
    if (max == 0.0f || delta == 0.0f) {
        s = 0.0f;
        // A hue of -1 means no hue; HSVtoRGB never looks at it because s is 0.
        h = -1.0f;
        return;
    }
    s = delta / max;
    // Exact comparison works because max is a copy of one of the three components.
    if (R == max)
        h = (G - B) / delta;
    else if (G != max)
        h = 4.0f + (R - G) / delta;
    else
        h = 2.0f + (B - R) / delta;
    h *= 60.0f;
    // Reds leaning to blue come out negative: 255, 0, 128 gives about -30, which becomes 330.
    if (h < 0.0f)
        h += 360.0f;
}

void Kelvaron_IPrimitives::HSVtoRGB(float h, float s, float v, Uint8& r, Uint8& g, Uint8& b)
{
    float R, G, B;
    if (s == 0.0f) {
        R = G = B = v;
    } else {
        // Hue 90 gives hh 1.5, so sector 1 with f 0.5; at full s and v that is R 0.5, G 1, B 0, or
        // 127, 255, 0 in bytes.
        float hh = h / 60.0f;
        float i = std::floor(hh);
        float f = hh - i;
        float p = v * (1.0f - s), q = v * (1.0f - s * f), t = v * (1.0f - s * (1.0f - f));
        switch (static_cast<int>(i)) {
        case 0: R = v; G = t; B = p; break;
        case 1: R = q; G = v; B = p; break;
        case 2: R = p; G = v; B = t; break;
        case 3: R = p; G = q; B = v; break;
        case 4: R = t; G = p; B = v; break;
        default: R = v; G = p; B = q; break;
        }
    }
    r = ToByte(R);
    g = ToByte(G);
    b = ToByte(B);
}

void Kelvaron_IPrimitives::RGBtoYUV(Uint8 r, Uint8 g, Uint8 b, Uint8& y, Uint8& u, Uint8& v)
{
    // The factors are scaled by 65536, and adding 32768 makes the shift round to nearest. White
    // sums to 219 and, with the offset of 16, gives 235.
    int Y = ((16829 * r + 33039 * g + 6416 * b + 32768) >> 16) + 16;
    // The factors of U add up to -1 and those of V to 0, so every grey lands on 128. Coloured sums
    // can be negative, so the shift must keep the sign.
    int U = ((-9714 * r - 19071 * g + 28784 * b + 32768) >> 16) + 128;
    int V = ((28784 * r - 24103 * g - 4681 * b + 32768) >> 16) + 128;
    y = Limit(Y, 16, 235);
    u = Limit(U, 16, 240);
    v = Limit(V, 16, 240);
}

void Kelvaron_IPrimitives::YUVtoRGB(Uint8 y, Uint8 u, Uint8 v, Uint8& r, Uint8& g, Uint8& b)
{
    int Y = y - 16, U = u - 128, V = v - 128;
    // Y 235 with neutral chroma gives 255 again. Inputs outside the nominal range, such as y below
    // 16, overshoot and are cut off by Limit.
    r = Limit((76309 * Y + 104597 * V + 32768) >> 16, 0, 255);
    g = Limit((76309 * Y - 25675 * U - 53279 * V + 32768) >> 16, 0, 255);
    b = Limit((76309 * Y + 132201 * U + 32768) >> 16, 0, 255);
}

void Kelvaron_IPrimitives::RGBtoYCC(Uint8 r, Uint8 g, Uint8 b, Uint8& y, Uint8& cb, Uint8& cr)
{
    double Y = (65.738 * r + 129.057 * g + 25.064 * b) / 256.0 + 16.0;
    double Cb = (-37.945 * r - 74.494 * g + 112.439 * b) / 256.0 + 128.0;
    double Cr = (112.439 * r - 94.154 * g - 18.285 * b) / 256.0 + 128.0;
    // The cast drops the fraction, unlike the rounding in RGBtoYUV.
    y = Limit(static_cast<int>(Y), 16, 235);
    cb = Limit(static_cast<int>(Cb), 16, 240);
    cr = Limit(static_cast<int>(Cr), 16, 240);
}

void Kelvaron_IPrimitives::YCCtoRGB(Uint8 y, Uint8 cb, Uint8 cr, Uint8& r, Uint8& g, Uint8& b)
{
    // The constant folds in the offsets of 16 and 128: 298.082 * 16 / 256 + 408.583 * 128 / 256 is
    // about 222.92.
    double R = (298.082 * y + 408.583 * cr) / 256.0 - 222.921;
    double G = (298.082 * y - 100.291 * cb - 208.120 * cr) / 256.0 + 135.576;
    double B = (298.082 * y + 516.412 * cb) / 256.0 - 276.836;
    r = Limit(static_cast<int>(R), 0, 255);
    g = Limit(static_cast<int>(G), 0, 255);
    b = Limit(static_cast<int>(B), 0, 255);
}

void Kelvaron_IPrimitives::RGBtoCMYK(Uint8 r, Uint8 g, Uint8 b, Uint8& c, Uint8& m, Uint8& y, Uint8& k)
{
    double cc = 1.0 - r / 255.0, mm = 1.0 - g / 255.0, yy = 1.0 - b / 255.0;
    // Black is the part that all three complements share, so after it is taken out at least one
    // chromatic part is 0.
    double kk = std::min(cc, std::min(mm, yy));
    k = static_cast<Uint8>(kk * 100.0 + 0.5);
    // Pure black: the chromatic parts are 0 (the formula would divide by 0).
    if (kk >= 1.0) {
        c = m = y = 0;
        return;
    }
    c = static_cast<Uint8>((cc - kk) / (1.0 - kk) * 100.0 + 0.5);
    m = static_cast<Uint8>((mm - kk) / (1.0 - kk) * 100.0 + 0.5);
    y = static_cast<Uint8>((yy - kk) / (1.0 - kk) * 100.0 + 0.5);
}

void Kelvaron_IPrimitives::CMYKtoRGB(Uint8 c, Uint8 m, Uint8 y, Uint8 k, Uint8& r, Uint8& g, Uint8& b)
{
    double C = c / 255.0, M = m / 255.0, Y = y / 255.0, K = k / 255.0;
    // This equals (1 - K) * (1 - C), which stays within 0..1 for byte inputs, so rounding cannot
    // pass 255 and no limit is needed.
    r = static_cast<Uint8>((1.0 - (K + (1.0 - K) * C)) * 255.0 + 0.5);
    g = static_cast<Uint8>((1.0 - (K + (1.0 - K) * M)) * 255.0 + 0.5);
    b = static_cast<Uint8>((1.0 - (K + (1.0 - K) * Y)) * 255.0 + 0.5);
}
