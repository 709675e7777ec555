#ifndef KELVARON_TESTS_SPRITE_SUPPORT_H
#define KELVARON_TESTS_SPRITE_SUPPORT_H

// Sheets and a screen for the sprite and cursor tests.
#include "graphics/GraphicsTestSupport.h"
#include "support/TestSupport.h"

#include "Kelvaron_CSprite.h"
#include "sdk/graphics/Kelvaron_CSprite_state.h"

#include <vector>

namespace sprite_test
{

using kelvaron_test::GetPixel;
using kelvaron_test::PutPixel;

const Uint32 kPaper = 0x102030;   // screen background

inline SDL_Surface* Make32(int w, int h, Uint32 fill = 0)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, fill);
    return s;
}

inline Uint32 FrameColour(int c, int r) { return 0x400000u + Uint32(c) * 0x20u + Uint32(r) * 0x2000u + 0x11u; }

// A sheet of w × h frames: frame (column c, row r) is filled with a colour
// of its own and carries a dot of another at (1, 1) so that it is never
// uniform; columns at or beyond `frames[r]` are left black (empty).
inline SDL_Surface* MakeSheet(int w, int h, const std::vector<int>& frames, int columns)
{
    SDL_Surface* s = Make32(w * columns, h * int(frames.size()));
    for (int r = 0; r < int(frames.size()); r++)
        for (int c = 0; c < frames[std::size_t(r)]; c++)
        {
            SDL_Rect cell = {Sint16(c * w), Sint16(r * h), Uint16(w), Uint16(h)};
            SDL_FillRect(s, &cell, FrameColour(c, r));
            PutPixel(s, c * w + 1, r * h + 1, 0xFFFFFF);
        }
    return s;
}

// The main loop's clock for frame timers, set by the test.
struct FakeClock
{
    static Uint32& Now()
    {
        static Uint32 now = 1000;
        return now;
    }
    static Uint32 Read() { return Now(); }
    FakeClock(Uint32 start = 1000)
    {
        Now() = start;
        SpriteSetClock(&FakeClock::Read);
    }
    ~FakeClock() { SpriteSetClock(nullptr); }
};

// The library with a 160 × 120 × 32 software screen filled with kPaper.
class ScreenTest : public kelvaron_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Kelvaron.screen = SDL_SetVideoMode(160, 120, 32, SDL_SWSURFACE);
        ASSERT_NE(nullptr, Kelvaron.screen);
        SDL_FillRect(Kelvaron.screen, nullptr, kPaper);
    }
    std::size_t Count(const std::string& text) const
    {
        std::string log = Log();
        std::size_t n = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            n++;
        return n;
    }
};

} // namespace sprite_test

#endif
