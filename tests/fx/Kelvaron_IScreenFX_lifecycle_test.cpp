/*
 * Checks that a Kelvaron_IScreenFX creates IPrimitives when it is null and deletes it again, but
 * leaves an existing one in place, with the order read from the log.
 */
#include "support/TestSupport.h"

namespace
{

class ScreenFXLifecycle : public kelvaron_test::ScratchDir
{
};

TEST_F(ScreenFXLifecycle, CreatesAndDeletesPrimitivesWhenNoneExist)
{
    ASSERT_EQ(nullptr, IPrimitives);
    {
        Kelvaron_IScreenFX fx;
        EXPECT_NE(nullptr, IPrimitives);
    }
    EXPECT_EQ(nullptr, IPrimitives);
    EXPECT_EQ(" . [IPrimitives] Interfaz created.\n"
              " . [IScreenFX] Interfaz created.\n"
              " . [IPrimitives] Interfaz deleted.\n"
              " . [IScreenFX] Interfaz deleted.\n",
              LogBody());
}

TEST_F(ScreenFXLifecycle, LeavesExistingPrimitivesAlone)
{
    Kelvaron_IPrimitives prims;
    IPrimitives = &prims;
    {
        Kelvaron_IScreenFX fx;
    }
    EXPECT_EQ(&prims, IPrimitives);
    // Cleared before the local object goes out of scope, which would leave the pointer dangling.
    IPrimitives = nullptr;
    EXPECT_EQ(" . [IPrimitives] Interfaz created.\n"
              " . [IScreenFX] Interfaz created.\n"
              " . [IScreenFX] Interfaz deleted.\n",
              LogBody());
}

} // namespace
