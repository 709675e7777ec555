#ifndef KELVARON_TEST_VIRTUAL_TICKS_H
#define KELVARON_TEST_VIRTUAL_TICKS_H

// A clock of the program's own: while gVirtualClock is set, every
// SDL_GetTicks of the process (the time system's clock included) reads
// gVirtualMs instead of the real clock; the executable's definition is found
// before libSDL's. Include this in one source file of an executable.
#include <SDL.h>

#include <dlfcn.h>

namespace kelvaron_test
{

inline bool gVirtualClock = false;
inline Uint32 gVirtualMs = 0;   // ms

} // namespace kelvaron_test

extern "C" Uint32 SDL_GetTicks(void)
{
    if (kelvaron_test::gVirtualClock)
        return kelvaron_test::gVirtualMs;
    static Uint32 (*real)(void) = reinterpret_cast<Uint32 (*)(void)>(dlsym(RTLD_NEXT, "SDL_GetTicks"));
    return real ? real() : 0;
}

#endif
