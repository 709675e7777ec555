#include "Kelvaron_IImage_codec.h"

#include "Kelvaron_SurfaceCodec.h"

namespace kelvaron
{

namespace
{

// "IMG" payload, little-endian:
//   off 0   i32  width   1..32767
//   off 4   i32  height  1..32767
//   off 8   40   pixel format record (see FormatRecord)
//   off 48  pitch × height  pixel rows, pitch as SDL gives the surface
//   then    1024 palette, only for 8 bits per pixel
const std::size_t kImgHeader = 48;

std::size_t PixelBytes(std::size_t size, int bpp)
{
    std::size_t tail = kImgHeader + (bpp == 8 ? kPaletteBytes : 0);
    return size < tail ? static_cast<std::size_t>(-1) : size - tail;
}

void ApplyStoredKeyAndAlpha(SDL_Surface* s, std::uint8_t alpha, std::uint32_t key)
{
    if (s->format->Amask && alpha == 255)
        return;   // per-pixel alpha: the channel decides, no key
    if (alpha == 255)
        SDL_SetAlpha(s, 0, 255);
    else
        SDL_SetAlpha(s, SDL_SRCALPHA, alpha);
    if (key == kNoColorKey)
    {
        SDL_SetColorKey(s, 0, 0);
        s->format->colorkey = kNoColorKey;
    }
    else
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, key);
}

} // namespace

SDL_Surface* DecodeImg(const void* data, std::size_t size, ImgStored* stored)
{
    ByteReader in(data, size);
    std::int32_t width = in.I32LE();
    std::int32_t height = in.I32LE();
    FormatRecord f = ReadFormatRecord(in);
    if (!in.ok())
        return 0;
    SDL_Surface* s = CreateStoredSurface(width, height, f, PixelBytes(size, f.bitsPerPixel));
    if (!s)
        return 0;
    ReadRows(in, s);
    if (f.bitsPerPixel == 8)
        ReadPalette(in, s);
    if (!in.ok())
    {
        SDL_FreeSurface(s);
        return 0;
    }
    ApplyStoredKeyAndAlpha(s, f.alpha, f.colorKey);
    if (stored)
        *stored = ImgStored{width, height, f.bitsPerPixel, f.alpha, f.colorKey};
    return s;
}

std::vector<std::uint8_t> EncodeImg(SDL_Surface* s, std::uint32_t colorKey, std::uint8_t alpha)
{
    ByteWriter out;
    out.I32LE(s->w);
    out.I32LE(s->h);
    WriteFormatRecord(out, *s->format, colorKey, alpha);
    WriteRows(out, s);
    if (s->format->BitsPerPixel == 8)
        WritePalette(out, s);
    return std::move(out.data());
}

} // namespace kelvaron
