#ifndef KELVARON_IIMAGE_CODEC_H
#define KELVARON_IIMAGE_CODEC_H

// Private to the graphics subsystem: the image payload and PNG codecs, working
// on memory and streams only, so that tests and fuzz targets reach them
// without a package or a screen.
#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvaron
{

struct ImgStored
{
    std::int32_t width;       // pixels
    std::int32_t height;      // pixels
    std::uint8_t bpp;
    std::uint8_t alpha;       // 0..255
    std::uint32_t colorKey;   // 0xFFFFFFFF none
};

// An "IMG" payload as a new software surface, with the stored per-surface
// alpha and colour key applied; null when the payload is damaged (sizes that
// do not fit its length, a depth other than 8, 15, 16, 24, 32).
SDL_Surface* DecodeImg(const void* data, std::size_t size, ImgStored* stored);

// The "IMG" payload of a software surface, storing colorKey and alpha.
std::vector<std::uint8_t> EncodeImg(SDL_Surface* s, std::uint32_t colorKey, std::uint8_t alpha);

// PNG from a stream at its current position: a new software surface, or null
// with the SDL error text set and the stream set back to where it was.
SDL_Surface* DecodePng(SDL_RWops* rw);

// PNG of the surface into the stream: 0 written, -1 with the SDL error set.
int EncodePng(SDL_RWops* rw, SDL_Surface* s, int level);

} // namespace kelvaron

#endif
