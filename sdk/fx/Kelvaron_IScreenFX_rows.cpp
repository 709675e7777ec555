/*
 * Converts rows of pixels between a surface's own format and 8-bit red, green and blue. The
 * constructor reads the format once and settles one of three routes: palette lookup, plain shifts
 * for 4-byte pixels with 8-bit channels, or masks and tables for the rest. Decode and Encode take
 * that route for a whole row, Unmap and Map for a single value. The format is borrowed, so it has
 * to outlive the codec. Const calls still write the colour cache of a palette codec, so threads
 * sharing one need their own locking.
 */
#include "sdk/fx/Kelvaron_IScreenFX_rows.h"

#include <cstring>

namespace kelvaron_fx {

namespace {

// Pixel values of 1 to 4 bytes. 3-byte pixels are stored by the format's
// shifts (the byte at shift / 8 holds the channel), as SDL lays them out.
template <int B>
inline Uint32 LoadPixel(const Uint8* p, const SDL_PixelFormat* f)
{
    if constexpr (B == 1)
        return *p;
    else if constexpr (B == 2) {
        // Copying through memcpy allows a pixel address of any alignment.
        Uint16 v;
        std::memcpy(&v, p, 2);
        return v;
    } else if constexpr (B == 3)
        return (Uint32(p[f->Rshift / 8]) << f->Rshift) | (Uint32(p[f->Gshift / 8]) << f->Gshift) |
               (Uint32(p[f->Bshift / 8]) << f->Bshift);
    else {
        Uint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
}

template <int B>
inline void StorePixel(Uint8* p, Uint32 v, const SDL_PixelFormat* f)
{
    if constexpr (B == 1)
        *p = Uint8(v);
    else if constexpr (B == 2) {
        Uint16 s = Uint16(v);
        std::memcpy(p, &s, 2);
    } else if constexpr (B == 3) {
        // The channel at shift 16 goes to byte 2. Alpha bits in v are not stored, because just the
        // three channel bytes are written.
        p[f->Rshift / 8] = Uint8(v >> f->Rshift);
        p[f->Gshift / 8] = Uint8(v >> f->Gshift);
        p[f->Bshift / 8] = Uint8(v >> f->Bshift);
    } else
        std::memcpy(p, &v, 4);
}

template <int B>
void DecodePacked(const Uint8* row, int n, Rgb* out, const SDL_PixelFormat* f, const Uint32* mask,
                  const int* shift, const Uint8 (*expand)[256])
{
    for (int i = 0; i < n; ++i, row += B) {
        Uint32 p = LoadPixel<B>(row, f);
        // The field value is the index into its table. With red mask 0xF800 and shift 11, pixel
        // 0xF800 gives field 31, which the table widens to 255.
        out[i].r = expand[0][(p & mask[0]) >> shift[0]];
        out[i].g = expand[1][(p & mask[1]) >> shift[1]];
        out[i].b = expand[2][(p & mask[2]) >> shift[2]];
    }
}

template <int B>
void EncodePacked(const Rgb* in, int n, Uint8* row, const SDL_PixelFormat* f, const int* shift, const int* loss,
                  Uint32 amask)
{
    for (int i = 0; i < n; ++i, row += B) {
        // The loss drops the low bits a short field cannot hold: red 200 with loss 3 becomes 25,
        // and at shift 11 that is 0xC800. Or-ing amask in makes the pixel opaque where the format
        // has alpha.
        Uint32 p = (Uint32(in[i].r >> loss[0]) << shift[0]) | (Uint32(in[i].g >> loss[1]) << shift[1]) |
                   (Uint32(in[i].b >> loss[2]) << shift[2]) | amask;
        StorePixel<B>(row, p, f);
    }
}

}  // namespace

RowCodec::RowCodec(const SDL_PixelFormat* format) : f_(format)
{
    bytes_ = format->BytesPerPixel;
    palette_ = format->palette != nullptr;
    mask_[0] = format->Rmask;
    mask_[1] = format->Gmask;
    mask_[2] = format->Bmask;
    shift_[0] = format->Rshift;
    shift_[1] = format->Gshift;
    shift_[2] = format->Bshift;
    loss_[0] = format->Rloss;
    loss_[1] = format->Gloss;
    loss_[2] = format->Bloss;
    rgbMask_ = mask_[0] | mask_[1] | mask_[2];
    amask_ = format->Amask;
    // A loss of 0 means a channel is a full 8 bits wide, so the direct loops need neither masks
    // nor tables.
    direct_ = !palette_ && bytes_ == 4 && loss_[0] == 0 && loss_[1] == 0 && loss_[2] == 0;
    std::memset(expand_, 0, sizeof(expand_));
    // A zero key marks an empty entry. Real keys have bit 24 set, so even black (0x01000000)
    // differs from it.
    std::memset(cache_, 0, sizeof(cache_));
    if (palette_)
        return;
    // SDL_GetRGB widens a short field by repeating its top bits; asking SDL
    // itself for every field value keeps the tables exactly its answers.
    for (int c = 0; c < 3; ++c) {
        // The largest value the field can hold, 31 for a 5-bit one. An absent channel has mask 0
        // and gets the single entry 0.
        Uint32 top = mask_[c] >> shift_[c];
        for (Uint32 v = 0; v <= top && v < 256; ++v) {
            Uint8 rgb[3];
            SDL_GetRGB(v << shift_[c], const_cast<SDL_PixelFormat*>(format), &rgb[0], &rgb[1], &rgb[2]);
            expand_[c][v] = rgb[c];
        }
    }
}

Uint8 RowCodec::Nearest(Rgb c) const
{
    // Entries are not refreshed when the palette's colours change, so a changed palette needs a
    // new codec.
    std::uint32_t key = 0x01000000u | (std::uint32_t(c.r) << 16) | (std::uint32_t(c.g) << 8) | c.b;
    // The product wraps at 32 bits and its top 12 bits pick one of the 4096 entries: black's key
    // 0x01000000 gives 0xB1000000, entry 2832. Two colours sharing an entry replace each other,
    // which costs another search but not a wrong answer, because the whole key is compared.
    CacheEntry& e = cache_[(key * 2654435761u) >> 20];
    if (e.key != key) {
        e.key = key;
        e.index = Uint8(SDL_MapRGB(const_cast<SDL_PixelFormat*>(f_), c.r, c.g, c.b));
    }
    return e.index;
}

Uint32 RowCodec::Map(Rgb c) const
{
    if (palette_)
        return Nearest(c);
    return (Uint32(c.r >> loss_[0]) << shift_[0]) | (Uint32(c.g >> loss_[1]) << shift_[1]) |
           (Uint32(c.b >> loss_[2]) << shift_[2]) | amask_;
}

Rgb RowCodec::Unmap(Uint32 p) const
{
    if (palette_) {
        // Masking keeps the index to 8 bits, whatever the upper bits of p hold.
        const SDL_Color& col = f_->palette->colors[p & 0xFF];
        return {col.r, col.g, col.b};
    }
    return {expand_[0][(p & mask_[0]) >> shift_[0]], expand_[1][(p & mask_[1]) >> shift_[1]],
            expand_[2][(p & mask_[2]) >> shift_[2]]};
}

void RowCodec::Decode(const Uint8* row, int n, Rgb* out) const
{
    if (palette_) {
        const SDL_Color* colors = f_->palette->colors;
        for (int i = 0; i < n; ++i)
            out[i] = {colors[row[i]].r, colors[row[i]].g, colors[row[i]].b};
        return;
    }
    if (direct_) {
        const int rs = shift_[0], gs = shift_[1], bs = shift_[2];
        for (int i = 0; i < n; ++i) {
            Uint32 p;
            std::memcpy(&p, row + 4 * i, 4);
            // The cast to Uint8 cuts off the channels above, so no mask is needed. Alpha is
            // dropped here, and Encode writes it back as opaque.
            out[i] = {Uint8(p >> rs), Uint8(p >> gs), Uint8(p >> bs)};
        }
        return;
    }
    // Choosing the pixel size once per row gives each loop a fixed step. Another size leaves the
    // output untouched.
    switch (bytes_) {
    case 1: DecodePacked<1>(row, n, out, f_, mask_, shift_, expand_); break;
    case 2: DecodePacked<2>(row, n, out, f_, mask_, shift_, expand_); break;
    case 3: DecodePacked<3>(row, n, out, f_, mask_, shift_, expand_); break;
    case 4: DecodePacked<4>(row, n, out, f_, mask_, shift_, expand_); break;
    default: break;
    }
}

void RowCodec::Encode(const Rgb* in, int n, Uint8* row) const
{
    if (palette_) {
        for (int i = 0; i < n; ++i)
            row[i] = Nearest(in[i]);
        return;
    }
    if (direct_) {
        const int rs = shift_[0], gs = shift_[1], bs = shift_[2];
        for (int i = 0; i < n; ++i) {
            Uint32 p = (Uint32(in[i].r) << rs) | (Uint32(in[i].g) << gs) | (Uint32(in[i].b) << bs) | amask_;
            std::memcpy(row + 4 * i, &p, 4);
        }
        return;
    }
    switch (bytes_) {
    case 1: EncodePacked<1>(in, n, row, f_, shift_, loss_, amask_); break;
    case 2: EncodePacked<2>(in, n, row, f_, shift_, loss_, amask_); break;
    case 3: EncodePacked<3>(in, n, row, f_, shift_, loss_, amask_); break;
    case 4: EncodePacked<4>(in, n, row, f_, shift_, loss_, amask_); break;
    default: break;
    }
}

}  // namespace kelvaron_fx
