/*
 * Compares the library's bilinear mixes with ReferenceBilinear: Bilinear and BilinearScalar on
 * extreme colours and fractions, then Bilinear alone on random pixels from a fixed seed.
 */
#include "fx/FxSurfaces.h"
#include "sdk/fx/Kelvaron_IScreenFX_bilinear.h"

#include <gtest/gtest.h>

#include <random>

namespace
{

// The vectorised mix must equal the byte formula bit for bit, including the
// flooring of negative differences and the extreme fractions.
TEST(ScreenFXBilinear, FastPathEqualsTheByteFormula)
{
    std::mt19937 gen(17);
    const int fractions[] = {0, 1, 32767, 32768, 65534, 65535};
    const Uint32 extremes[] = {0x00000000u, 0xFFFFFFFFu, 0x00FF00FFu, 0xFF00FF00u, 0x01FE7F80u};
    for (Uint32 a : extremes)
        for (Uint32 b : extremes)
            for (int ex : fractions)
                for (int ey : fractions) {
                    // Equal colours sit on opposite corners, so the horizontal difference is a to
                    // b in one row and b to a in the other, and both signs meet in one call.
                    ASSERT_EQ(fx_test::ReferenceBilinear(a, b, b, a, ex, ey), kelvaron_fx::Bilinear(a, b, b, a, ex, ey));
                    ASSERT_EQ(fx_test::ReferenceBilinear(a, b, b, a, ex, ey),
                              kelvaron_fx::BilinearScalar(a, b, b, a, ex, ey));
                }
    for (int i = 0; i < 200000; ++i) {
        Uint32 c00 = gen(), c01 = gen(), c10 = gen(), c11 = gen();
        // Sixteen bits keep the fractions in 0..65535, just below a whole pixel.
        int ex = gen() & 0xFFFF, ey = gen() & 0xFFFF;
        ASSERT_EQ(fx_test::ReferenceBilinear(c00, c01, c10, c11, ex, ey), kelvaron_fx::Bilinear(c00, c01, c10, c11, ex, ey))
            << std::hex << c00 << " " << c01 << " " << c10 << " " << c11 << " " << ex << " " << ey;
    }
}

} // namespace
