/*
 * Moves raw surfaces between byte streams and SDL: a format record is read and checked, a surface
 * is created from it, and rows and palette are copied in, with writers that mirror the readers.
 * Each call advances the stream, so callers must keep to the payload's order. Rows are copied
 * whole, padding included, which is why the stored pitch and SDL's must agree. The remaining
 * functions read or change the library's display and conversion state.
 */
#include "Kelvaron_SurfaceCodec.h"

#include "sdk/core/internal/Render.h"

#include "Kelvaron_Main.h"
#include "sdk/core/Kelvaron_Main_state.h"

#include <cstring>

namespace kelvaron
{

namespace
{

const std::int32_t kMaxSide = 32767;   // SDL 1.2 keeps clip rectangles in 16 bits

bool DepthCarried(int bpp)
{
    return bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
}

} // namespace

// Consumes 40 bytes in total, kFormatRecordSize. Nothing here checks the stream, so a caller must
// notice short input itself.
FormatRecord ReadFormatRecord(ByteReader& in)
{
    FormatRecord f = {};
    in.Skip(4);
    f.bitsPerPixel = in.U8();
    f.bytesPerPixel = in.U8();
    in.Skip(10);   // losses, shifts, padding: SDL derives them from the masks
    for (std::uint32_t& m : f.mask)
        m = in.U32LE();
    f.colorKey = in.U32LE();
    f.alpha = in.U8();
    in.Skip(3);
    return f;
}

// Colour key and alpha come from the arguments, not from f, so a caller can store kNoColorKey
// whatever the format holds.
void WriteFormatRecord(ByteWriter& out, const SDL_PixelFormat& f, std::uint32_t colorKey, std::uint8_t alpha)
{
    // Stands in the palette pointer's place, to keep the later offsets right.
    out.U32LE(0);
    out.U8(f.BitsPerPixel);
    out.U8(f.BytesPerPixel);
    const std::uint8_t bytes[8] = {f.Rloss, f.Gloss, f.Bloss, f.Aloss, f.Rshift, f.Gshift, f.Bshift, f.Ashift};
    out.Bytes(bytes, sizeof(bytes));
    out.U16LE(0);
    out.U32LE(f.Rmask);
    out.U32LE(f.Gmask);
    out.U32LE(f.Bmask);
    out.U32LE(f.Amask);
    out.U32LE(colorKey);
    out.U8(alpha);
    out.U8(0);
    out.U16LE(0);
}

std::size_t SurfacePitch(std::int32_t width, int bpp)
{
    if (width < 1 || width > kMaxSide || !DepthCarried(bpp))
        return 0;
    // Depth 15 rounds up to 2 bytes per pixel. At 24 bits, width 5 needs 15 bytes and is padded to
    // 16.
    std::size_t pitch = static_cast<std::size_t>(width) * ((bpp + 7) / 8);
    pitch = (pitch + 3) & ~static_cast<std::size_t>(3);
    // At 32 bits the widest row that fits is 16383 pixels, 65532 bytes.
    return pitch > 0xFFFF ? 0 : pitch;
}

SDL_Surface* CreateStoredSurface(std::int32_t width, std::int32_t height, const FormatRecord& f,
                                 std::size_t available)
{
    std::size_t pitch = SurfacePitch(width, f.bitsPerPixel);
    if (pitch == 0 || height < 1 || height > kMaxSide)
        return 0;
    // Tested before anything is allocated. With both factors limited above, the product stays
    // below 2^31 and cannot wrap.
    if (pitch * static_cast<std::size_t>(height) != available)
        return 0;
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, width, height, f.bitsPerPixel, f.mask[0], f.mask[1],
                                          f.mask[2], f.mask[3]);
    // ReadRows copies by the surface's own pitch, so a different one would shift the rows and take
    // the wrong number of bytes.
    if (s && static_cast<std::size_t>(s->pitch) != pitch)
    {
        SDL_FreeSurface(s);
        return 0;
    }
    return s;
}

void ReadRows(ByteReader& in, SDL_Surface* s)
{
    std::size_t n = static_cast<std::size_t>(s->pitch) * s->h;
    SDL_LockSurface(s);
    in.Bytes(s->pixels, n);
    SDL_UnlockSurface(s);
}

void WriteRows(ByteWriter& out, SDL_Surface* s)
{
    std::size_t n = static_cast<std::size_t>(s->pitch) * s->h;
    // The pixel pointer is fetched after locking because SDL may only make it valid then.
    SDL_LockSurface(s);
    out.Bytes(s->pixels, n);
    SDL_UnlockSurface(s);
}

void ReadPalette(ByteReader& in, SDL_Surface* s)
{
    SDL_Color colors[256];
    for (SDL_Color& c : colors)
    {
        c.r = in.U8();
        c.g = in.U8();
        c.b = in.U8();
        c.unused = in.U8();
    }
    // On short input the surface keeps the palette it had.
    if (in.ok())
        SDL_SetPalette(s, SDL_LOGPAL, colors, 0, 256);
}

// A palette of fewer than 256 colours is padded with black entries.
void WritePalette(ByteWriter& out, const SDL_Surface* s)
{
    const SDL_Palette* p = s->format->palette;
    // A surface without a palette still writes 256 black entries, so the block is 1024 bytes long.
    int n = p ? p->ncolors : 0;
    for (int i = 0; i < 256; i++)
    {
        SDL_Color c = {0, 0, 0, 0};
        if (i < n)
            c = p->colors[i];
        out.U8(c.r);
        out.U8(c.g);
        out.U8(c.b);
        out.U8(c.unused);
    }
}

bool NeedsDisplayConversion(const SDL_Surface* s)
{
    const SDL_Surface* screen = Kelvaron.screen;
    if (!screen || !s)
        return false;
    // Only this direction counts: a hardware surface with a software screen falls through to the
    // format comparison.
    if ((screen->flags & SDL_HWSURFACE) && !(s->flags & SDL_HWSURFACE))
        return true;
    const SDL_PixelFormat* a = screen->format;
    const SDL_PixelFormat* b = s->format;
    // Bit depth is not compared; 15 and 16 bits share a pixel size and are told apart by their
    // masks.
    return a->BytesPerPixel != b->BytesPerPixel || a->Rmask != b->Rmask || a->Gmask != b->Gmask ||
           a->Bmask != b->Bmask || a->Amask != b->Amask;
}

bool AutomaticConversionOn()
{
    return Kelvaron.state()->autoConvert != 0;
}

int SetAutomaticConversion(int on)
{
    int previous = Kelvaron.state()->autoConvert;
    // Zero and negative values both switch it off.
    Kelvaron.state()->autoConvert = on > 0 ? 1 : 0;
    return previous;
}

bool OpenGLActive()
{
    return Kelvaron.state()->opengl != 0;
}

SDL_Surface* ScreenReadBack(SDL_Surface* s)
{
    return s && s == Kelvaron.screen && RenderOwnsScreen() ? RenderReadScreen() : nullptr;
}

SDL_Surface* UploadLoaded(SDL_Surface* s)
{
    // Null passes straight through, so a loader's result can be handed in unchecked.
    if (s && AutomaticConversionOn())
        Kelvaron.Surface2Texture(s);
    return s;
}

unsigned int AddressOf(const void* p)
{
    // Keeps the low 32 bits on a 64-bit machine, so the result cannot be turned back into a
    // pointer.
    return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(p));
}

} // namespace kelvaron
