// SDL's dummy audio and video drivers for every test of this program, also
// when it runs outside ctest's environment: the mixer then mixes in real time
// with no sound card, and the video writes to memory only. A driver chosen
// from outside is kept.
#include <cstdlib>

namespace
{

const int kDummyDrivers = (setenv("SDL_AUDIODRIVER", "dummy", 0), setenv("SDL_VIDEODRIVER", "dummy", 0), 0);

} // namespace
