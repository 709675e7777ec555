// Every test program starts on SDL's dummy video and audio drivers unless its
// environment names others. ctest can hand a test only one variable through
// gtest_discover_tests' properties (the list separator splits the rest off),
// and a test that opens audio without this would try the real sound card.
#include <cstdlib>

namespace
{

struct DummyDrivers
{
    DummyDrivers()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
    }
};

const DummyDrivers kDummyDrivers;

} // namespace
