#ifndef KELVARON_SURFACECODEC_H
#define KELVARON_SURFACECODEC_H

// Private to the graphics subsystem: the raw-surface pieces shared by the
// "IMG" and tile payloads, and the display-format test of the loaders.
#include "sdk/core/internal/ByteReader.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace kelvaron
{

const std::uint32_t kNoColorKey = 0xFFFFFFFFu;
const std::size_t kFormatRecordSize = 40;
const std::size_t kPaletteBytes = 1024;   // 256 entries of r, g, b, unused

// SDL 1.2's SDL_PixelFormat as laid out on a 32-bit little-endian machine.
//   off 0   u32  palette pointer (meaningless, ignored)
//   off 4   u8   bits per pixel         off 5  u8  bytes per pixel
//   off 6   u8×4 r, g, b, a loss        off 10 u8×4 r, g, b, a shift
//   off 14  u8×2 unused
//   off 16  u32×4 r, g, b, a masks
//   off 32  u32  colour key (0xFFFFFFFF none)
//   off 36  u8   per-surface alpha      off 37 u8×3 unused
struct FormatRecord
{
    std::uint8_t bitsPerPixel;
    std::uint8_t bytesPerPixel;
    std::uint32_t mask[4];      // r, g, b, a
    std::uint32_t colorKey;
    std::uint8_t alpha;
};

FormatRecord ReadFormatRecord(ByteReader& in);
void WriteFormatRecord(ByteWriter& out, const SDL_PixelFormat& format, std::uint32_t colorKey,
                       std::uint8_t alpha);

// Row length SDL 1.2 gives a software surface of this width and depth (bytes,
// a multiple of 4); 0 for a depth the payloads do not carry (8, 15, 16, 24, 32)
// or a row SDL cannot describe (pitch is 16 bits there).
std::size_t SurfacePitch(std::int32_t width, int bitsPerPixel);

// A software surface for a stored record; null when width, height or depth
// are out of range or the pixel bytes available (available) do not match.
SDL_Surface* CreateStoredSurface(std::int32_t width, std::int32_t height, const FormatRecord& f,
                                 std::size_t available);

// Copies pitch × height bytes into / out of a surface (locked around it).
void ReadRows(ByteReader& in, SDL_Surface* s);
void WriteRows(ByteWriter& out, SDL_Surface* s);
void ReadPalette(ByteReader& in, SDL_Surface* s);
void WritePalette(ByteWriter& out, const SDL_Surface* s);

// True when a screen exists and the surface differs from it in memory kind
// (hardware screen, software surface), bytes per pixel or any colour mask.
bool NeedsDisplayConversion(const SDL_Surface* s);

// Library-wide automatic conversion switch; Set returns the previous value.
bool AutomaticConversionOn();
int SetAutomaticConversion(int on);
// True while the OpenGL renderer is in use.
bool OpenGLActive();
// The screen's pixels when a renderer keeps them (OpenGL): a new surface the
// caller frees; null for any other surface, or when they cannot be read.
SDL_Surface* ScreenReadBack(SDL_Surface* s);
// In OpenGL mode with automatic conversion on, a loaded surface also becomes
// a texture (counted among the load-time uploads). Returns s.
SDL_Surface* UploadLoaded(SDL_Surface* s);

// An address as the log lines print it (0x%x).
unsigned int AddressOf(const void* p);

} // namespace kelvaron

#endif
