#ifndef KELVARON_CSPRITE_CODEC_H
#define KELVARON_CSPRITE_CODEC_H

// Private to the graphics subsystem: the sprite block payloads, in memory
// only, so that tests and fuzz targets reach them without a package.
#include "Kelvaron_SurfaceCodec.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvaron
{

// One animation: a row of the sheet.
struct SpriteAnim
{
    int type;                      // 2 Loop, 4 Ping-Pong, 8 One Shot
    int id;                        // state code × 256 + number
    int frames;                    // columns used, 0..65535
    int current;                   // 0-based
    int start, end;                // first frame played, one past the last
    int hotX, hotY;                // signed 16-bit
    std::vector<std::uint32_t> times;   // ms per frame; frames entries
};

struct SpriteFields
{
    std::int32_t frameW, frameH;   // pixels, 1 and more
    std::int32_t x, y;             // logic position, signed 16-bit values
    std::int32_t sheetWidth;       // pixels
    std::vector<SpriteAnim> anims; // one per row of the sheet
    FormatRecord format;           // colorKey: kNoColorKey none; alpha 0..255
};

// A version-2 ("SPR2") payload as a new software sheet with its fields; null
// when any count or size disagrees with the bytes present.
SDL_Surface* DecodeSprite(const void* data, std::size_t size, SpriteFields* out);

// The version-2 payload of a software sheet (the format record is taken from
// the sheet, key and alpha from fields).
std::vector<std::uint8_t> EncodeSprite(SDL_Surface* sheet, const SpriteFields& fields);

// A version-1 ("SPR") payload grown into version 2: 12-byte animation
// headers and 4-byte frame times widen to their full records (start 0, end =
// frames, hot spot 0), a colour key of 0 becomes kNoColorKey. False when the
// counts do not fit the bytes present.
bool UpgradeSpriteV1(const void* data, std::size_t size, std::vector<std::uint8_t>* out);

} // namespace kelvaron

#endif
