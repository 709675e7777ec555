#ifndef KELVARON_CTILE_CODEC_H
#define KELVARON_CTILE_CODEC_H

// Private to the graphics subsystem: the tile block payload, in memory only,
// so that tests and fuzz targets reach it without a package.
#include "Kelvaron_SurfaceCodec.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvaron
{

struct TileFields
{
    std::int32_t width, height;     // pixels
    std::int32_t posX, posY;
    std::int32_t tileset;           // 1 tileset, 0 single image
    std::int32_t tileWidth, tileHeight;
    FormatRecord format;            // colorKey: -1 none; alpha 0..255
};

// A version-2 payload as a new software surface holding the stored pixels
// (and palette); null when sizes and length do not fit.
SDL_Surface* DecodeTile(const void* data, std::size_t size, TileFields* out);

// The version-2 payload of a software surface with the given fields (the
// format record is taken from the surface, key and alpha from fields).
std::vector<std::uint8_t> EncodeTile(SDL_Surface* s, const TileFields& fields);

// A version-1.0 payload grown into version 2.0: tile height = tile width,
// reserved bytes zero, colour key 0 turned into -1. False when it is too
// short to hold the fields that are moved.
bool UpgradeTileV1(const void* data, std::size_t size, std::vector<std::uint8_t>* out);

// Alpha and colour key of a freshly decoded tile surface before display
// conversion: 32-bit images without an alpha channel become 24-bit, the
// stored alpha is applied, and the stored key is resolved to its colour.
// Returns the surface to keep (s, or its replacement; s is freed then).
struct TileKey
{
    bool perPixelAlpha;
    bool hasKey;
    SDL_Color rgb;                  // the stored key's colour
};
SDL_Surface* PrepareTileSurface(SDL_Surface* s, const TileFields& f, TileKey* key);

} // namespace kelvaron

#endif
