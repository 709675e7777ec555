#ifndef KELVARON_CFONT_CODEC_H
#define KELVARON_CFONT_CODEC_H

// Private to the graphics subsystem: the font block payload and the strip
// scan, in memory only, so that tests and fuzz targets reach them without a
// package.
#include "Kelvaron_SurfaceCodec.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvaron
{

const std::size_t kFontV2Tail = 132;   // kerning and 128 reserved bytes

struct FontFields
{
    FormatRecord format;   // alpha: the font's per-surface alpha
    std::int32_t kerning;  // 0 for a version-1 block
};

// A "FONT2" (version2) or "FONT" payload as a new software surface holding
// the stored rows; null when sizes, depth or length do not fit. 8-bit rows
// are refused: fonts are never stored in that depth.
SDL_Surface* DecodeFont(const void* data, std::size_t size, bool version2, FontFields* out);

// The "FONT2" payload of a software surface.
std::vector<std::uint8_t> EncodeFont(SDL_Surface* s, std::uint32_t colorKey, std::uint8_t alpha,
                                     std::int32_t kerning);

// Strip scan results.
struct MarkRuns
{
    int count;            // every run found, even beyond the tables
    int start[95], end[95];   // the first 95: first column and first column after
};

// True when the pixel at (x, y) has the mark colour; the surface is locked
// by the caller. Coordinates outside give false.
bool IsMarkPixel(SDL_Surface* s, int x, int y);
// The pixel value at (x, y) of a locked surface of 2, 3 or 4 bytes per
// pixel; 0 outside. A 3-byte pixel is read in memory order (little-endian).
Uint32 FontPixel(const SDL_Surface* s, int x, int y);
// Every pixel of the mark colour becomes `with` (locked by the caller).
void ReplaceMarkPixels(SDL_Surface* s, Uint32 with);
// Puts a mark in row 0 of every blank column (no pixel with both a non-zero
// value and a non-zero alpha) and returns the changes between ink and blank
// from left to right, starting as if the column before the first had ink.
// -1 when the surface cannot be locked.
int MarkBlankColumns(SDL_Surface* s);
// The runs of mark pixels in row 0; false when the surface cannot be locked.
bool FindMarkRuns(SDL_Surface* s, MarkRuns* runs);

} // namespace kelvaron

#endif
