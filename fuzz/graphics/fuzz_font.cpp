// Font block payloads from untrusted bytes: byte 0 picks "FONT2" (bit 0 set)
// or "FONT"; a decoded strip is then made into a font and drawn, so random
// marks and ink reach the strip scan and the glyph tables.
#include "Kelvaron.h"
#include "sdk/graphics/Kelvaron_CFont_codec.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

SDL_Surface* Setup()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ILogSystem.Init(0, 0, 0, 0);
    if (Kelvaron.Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 1)
        std::abort();
    return SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 32, 32, 0xFF0000, 0xFF00, 0xFF, 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static SDL_Surface* target = Setup();
    if (size < 1)
        return 0;
    kelvaron::FontFields fields;
    SDL_Surface* strip = kelvaron::DecodeFont(data + 1, size - 1, (data[0] & 1) != 0, &fields);
    if (!strip)
        return 0;
    Kelvaron_CFont font;
    if (font.Create(strip) == Kelvaron_CFont::kCreated)
    {
        SDL_Rect clip = {2, 2, 50, 20};
        font.PutString(target, -3, 1, "Kelvaron ~!{|}", &clip);
        font.PutStringWithCursor(target, 0, 0, "ab c", 2, 0, 1);
        font.SetCursorAt("width", 17);
        font.StringWidth("\x7f\x80 x");
    }
    SDL_FreeSurface(strip);
    return 0;
}
