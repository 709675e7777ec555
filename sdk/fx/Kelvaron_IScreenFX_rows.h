#ifndef KELVARON_ISCREENFX_ROWS_H
#define KELVARON_ISCREENFX_ROWS_H

// Rows of pixels to and from 8-bit red, green and blue, in any surface format,
// for the pixel filters and numbered effects. Private: included by path.
//
// Decoding gives exactly what SDL_GetRGB gives for each pixel and encoding
// exactly what SDL_MapRGB gives, but the format is inspected once per surface
// instead of once per pixel: the loops below make no calls per pixel except
// for palette surfaces, whose nearest-colour search is cached.
#include <SDL.h>

#include <cstdint>

namespace kelvaron_fx {

struct Rgb
{
    Uint8 r, g, b;
};

class RowCodec
{
public:
    explicit RowCodec(const SDL_PixelFormat* format);

    // n pixels starting at row (a pixel address).
    void Decode(const Uint8* row, int n, Rgb* out) const;
    void Encode(const Rgb* in, int n, Uint8* row) const;

    Uint32 Map(Rgb c) const;        // SDL_MapRGB
    Rgb Unmap(Uint32 pixel) const;  // SDL_GetRGB
    // What reading back a pixel written as c gives (the format's precision).
    Rgb Quantize(Rgb c) const { return Unmap(Map(c)); }

    // 4 bytes per pixel, 8 bits per channel: pixels are plain shifts.
    bool direct() const { return direct_; }
    int bytes() const { return bytes_; }
    Uint32 channelMask() const { return rgbMask_; }
    Uint32 alphaMask() const { return amask_; }
    int shift(int channel) const { return shift_[channel]; }

private:
    Uint8 Nearest(Rgb c) const;

    const SDL_PixelFormat* f_;   // borrowed
    int bytes_;
    bool direct_;
    bool palette_;
    Uint32 mask_[3], rgbMask_, amask_;
    int shift_[3], loss_[3];
    Uint8 expand_[3][256];       // channel field value -> 8-bit value, as SDL_GetRGB
    struct CacheEntry
    {
        std::uint32_t key;       // 0x01RRGGBB when valid
        Uint8 index;
    };
    mutable CacheEntry cache_[4096];   // palette surfaces: colour -> nearest index
};

}  // namespace kelvaron_fx

#endif
