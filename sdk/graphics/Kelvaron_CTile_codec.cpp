#include "Kelvaron_CTile_codec.h"

#include <cstring>

namespace kelvaron
{

namespace
{

// Tile payload, version 2.0, little-endian (P = pitch × height):
//   off 0   i32  width             off 4   i32  height
//   off 8   i32  posX              off 12  i32  posY
//   off 16  i32  tileset flag      off 20  i32  tile width
//   off 24  40   pixel format record (key at 56, -1 none; alpha at 60)
//   off 64  P    pixel rows
//   then    1024 palette, only for 8 bits per pixel
//   then    i32  tile height, 60 reserved zero bytes
// Version 1.0 ends after the palette (or the pixels).
const std::size_t kHead = 64;
const std::size_t kTail = 64;
const std::size_t kKeyOffset = 56;
const std::size_t kTileWidthOffset = 20;

std::size_t PixelBytes(std::size_t size, int bpp)
{
    std::size_t fixed = kHead + kTail + (bpp == 8 ? kPaletteBytes : 0);
    return size < fixed ? static_cast<std::size_t>(-1) : size - fixed;
}

void WriteI32At(std::vector<std::uint8_t>& p, std::size_t at, std::int32_t v)
{
    for (int i = 0; i < 4; i++)
        p[at + i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i));
}

SDL_Surface* To24Bit(SDL_Surface* s)
{
    SDL_Surface* c = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, 24, 0, 0, 0, 0);
    if (!c)
        return s;
    SDL_BlitSurface(s, 0, c, 0);
    SDL_FreeSurface(s);
    return c;
}

} // namespace

SDL_Surface* DecodeTile(const void* data, std::size_t size, TileFields* out)
{
    ByteReader in(data, size);
    TileFields f = {};
    f.width = in.I32LE();
    f.height = in.I32LE();
    f.posX = in.I32LE();
    f.posY = in.I32LE();
    f.tileset = in.I32LE();
    f.tileWidth = in.I32LE();
    f.format = ReadFormatRecord(in);
    if (!in.ok())
        return 0;
    SDL_Surface* s = CreateStoredSurface(f.width, f.height, f.format, PixelBytes(size, f.format.bitsPerPixel));
    if (!s)
        return 0;
    ReadRows(in, s);
    if (f.format.bitsPerPixel == 8)
        ReadPalette(in, s);
    f.tileHeight = in.I32LE();
    if (!in.ok())
    {
        SDL_FreeSurface(s);
        return 0;
    }
    *out = f;
    return s;
}

std::vector<std::uint8_t> EncodeTile(SDL_Surface* s, const TileFields& f)
{
    ByteWriter out;
    out.I32LE(s->w);
    out.I32LE(s->h);
    out.I32LE(f.posX);
    out.I32LE(f.posY);
    out.I32LE(f.tileset);
    out.I32LE(f.tileWidth);
    WriteFormatRecord(out, *s->format, f.format.colorKey, f.format.alpha);
    WriteRows(out, s);
    if (s->format->BitsPerPixel == 8)
        WritePalette(out, s);
    out.I32LE(f.tileHeight);
    out.data().insert(out.data().end(), 60, 0);
    return std::move(out.data());
}

bool UpgradeTileV1(const void* data, std::size_t size, std::vector<std::uint8_t>* out)
{
    if (size < kHead)
        return false;
    const std::uint8_t* old = static_cast<const std::uint8_t*>(data);
    std::vector<std::uint8_t> p(size + kTail, 0);
    std::memcpy(p.data(), old, size);
    std::memcpy(&p[size], &old[kTileWidthOffset], 4);
    ByteReader key(old + kKeyOffset, 4);
    if (key.U32LE() == 0)
        WriteI32At(p, kKeyOffset, -1);
    out->swap(p);
    return true;
}

SDL_Surface* PrepareTileSurface(SDL_Surface* s, const TileFields& f, TileKey* key)
{
    key->perPixelAlpha = (s->flags & SDL_SRCALPHA) && s->format->alpha == 255;
    key->hasKey = f.format.colorKey != kNoColorKey;
    key->rgb = SDL_Color{0, 0, 0, 0};
    if (key->perPixelAlpha)
        return s;
    if (key->hasKey)   // the key's colour in the stored format, before any change of depth
        SDL_GetRGB(f.format.colorKey, s->format, &key->rgb.r, &key->rgb.g, &key->rgb.b);
    if (s->format->BitsPerPixel == 32)
        s = To24Bit(s);
    if (f.format.alpha == 255)
        SDL_SetAlpha(s, 0, 255);
    else
        SDL_SetAlpha(s, SDL_SRCALPHA, f.format.alpha);
    if (!key->hasKey)
        SDL_SetColorKey(s, 0, 0);
    return s;
}

} // namespace kelvaron
