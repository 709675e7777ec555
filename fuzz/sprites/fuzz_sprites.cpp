// Decodes untrusted sprite block payloads: the first byte picks the version
// ("SPR2" as it is, or "SPR" grown into "SPR2" first), the rest is the payload.
// A decoded sheet is blitted frame by frame as the sprite would draw it.
#include "sdk/graphics/Kelvaron_CSprite_codec.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

void Exercise(SDL_Surface* sheet, const kelvaron::SpriteFields& f)
{
    SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (std::size_t row = 0; dst && row < f.anims.size(); row++)
    {
        const kelvaron::SpriteAnim& a = f.anims[row];
        for (int frame = a.start; frame < a.end; frame++)
        {
            SDL_Rect src = {Sint16(frame * f.frameW), Sint16(int(row) * f.frameH), Uint16(f.frameW), Uint16(f.frameH)};
            SDL_BlitSurface(sheet, &src, dst, nullptr);
        }
    }
    SDL_FreeSurface(dst);
    SDL_FreeSurface(sheet);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::vector<std::uint8_t> payload(data + 1, data + size);
    if (data[0] & 1)
    {
        std::vector<std::uint8_t> grown;
        if (!kelvaron::UpgradeSpriteV1(payload.data(), payload.size(), &grown))
            return 0;
        payload.swap(grown);
    }
    kelvaron::SpriteFields f;
    SDL_Surface* sheet = kelvaron::DecodeSprite(payload.data(), payload.size(), &f);
    if (sheet)
        Exercise(sheet, f);
    return 0;
}
