// Decodes untrusted image bytes: the first byte picks the decoder ("IMG"
// payload, tile payload of version 2.0 or 1.0, PNG file), the rest is its input.
#include "sdk/graphics/Kelvaron_CTile_codec.h"
#include "sdk/graphics/Kelvaron_IImage_codec.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{

// Blitting the result reads every pixel through its palette or masks.
void Exercise(SDL_Surface* s)
{
    if (!s)
        return;
    SDL_Surface* dst = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 16, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    if (dst)
        SDL_BlitSurface(s, 0, dst, 0);
    SDL_FreeSurface(dst);
    SDL_FreeSurface(s);
}

void Tile(const std::uint8_t* data, std::size_t size)
{
    kelvaron::TileFields f;
    SDL_Surface* s = kelvaron::DecodeTile(data, size, &f);
    if (!s)
        return;
    kelvaron::TileKey key;
    Exercise(kelvaron::PrepareTileSurface(s, f, &key));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t* body = data + 1;
    std::size_t n = size - 1;
    switch (data[0] % 4)
    {
    case 0:
        Exercise(kelvaron::DecodeImg(body, n, 0));
        break;
    case 1:
        Tile(body, n);
        break;
    case 2:
    {
        std::vector<std::uint8_t> upgraded;
        if (kelvaron::UpgradeTileV1(body, n, &upgraded))
            Tile(upgraded.data(), upgraded.size());
        break;
    }
    default:
    {
        SDL_RWops* rw = SDL_RWFromConstMem(body, static_cast<int>(n));
        Exercise(kelvaron::DecodePng(rw));
        SDL_RWclose(rw);
        break;
    }
    }
    return 0;
}
