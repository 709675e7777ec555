// PNG reading and writing through libpng on SDL streams. libpng reports
// errors by longjmp, so the functions between setjmp and the decode's end
// keep all their state in one plain record reached through a pointer.
#include "Kelvaron_IImage_codec.h"

#include "Kelvaron_SurfaceCodec.h"

#include <png.h>

#include <climits>
#include <csetjmp>
#include <cstdlib>

namespace kelvaron
{

namespace
{

// An image larger than this is refused before its surface is allocated: a
// few bytes of deflate data can claim any size.
const std::size_t kMaxPngBytes = std::size_t(1) << 28;
// CreateSurface tests only the height against this; the width goes through SurfacePitch, whose
// result 0 is refused.
const std::int32_t kMaxSide = 32767;

// Lives in DecodePng's frame, outside the function that calls setjmp. Its pointers therefore keep
// their values after a longjmp, and DecodePng can release whatever had been created by then.
struct PngDecode
{
    png_structp png;
    png_infop info;
    SDL_Surface* surface;   // owned until returned
    png_bytep* rows;        // owned
    int colorKey;           // -1 none; an index for 8-bit images, else RGB below
    SDL_Color keyRGB;
    const char* error;      // text for the SDL error
};

// A short read counts as an error. png_error does not return: it reaches OnError, which jumps back
// to the setjmp in DecodeInto. The INT_MAX test protects the casts to int.
void ReadFromStream(png_structp png, png_bytep out, png_size_t n)
{
    SDL_RWops* rw = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    if (n > INT_MAX || SDL_RWread(rw, out, 1, static_cast<int>(n)) != static_cast<int>(n))
        png_error(png, "Read error");
}

void WriteToStream(png_structp png, png_bytep data, png_size_t n)
{
    SDL_RWops* rw = static_cast<SDL_RWops*>(png_get_io_ptr(png));
    if (n > INT_MAX || SDL_RWwrite(rw, data, 1, static_cast<int>(n)) != static_cast<int>(n))
        png_error(png, "Write error");
}

// Has to exist although it does nothing: given a null flush function, libpng would use its default
// one, which treats the stream pointer as a FILE*.
void FlushStream(png_structp) {}

// An error handler must not return to libpng. The message is dropped here; the function holding
// the setjmp supplies a fixed text instead.
void OnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

// Keeps warnings silent; with a null handler libpng would print them itself.
void OnWarning(png_structp, png_const_charp) {}

// A value of a tRNS chunk at the given bit depth, as the 8-bit sample the
// transformations produce (16-bit samples are cut to their high byte, grey
// of 1, 2 or 4 bits is scaled up).
png_byte Sample8(png_uint_16 v, int depth)
{
    if (depth == 16)
        return static_cast<png_byte>(v >> 8);
    // Spreads the value over 0..255: at depth 2 the maximum is 3, so 2 becomes 2 * 255 / 3 = 170.
    // At depth 4, 5 becomes 85.
    if (depth < 8)
        return static_cast<png_byte>((v & ((1 << depth) - 1)) * 255 / ((1 << depth) - 1));
    return static_cast<png_byte>(v);
}

// Turns tRNS data into a colour key where one key can express it, and otherwise lets libpng
// produce an alpha channel. Must run after the header has been read and before
// png_read_update_info, as it may request a transformation.
void ChooseTransparency(PngDecode* d, int colorType, int depth)
{
    png_bytep trans = 0;
    int count = 0;
    png_color_16p values = 0;
    png_get_tRNS(d->png, d->info, &trans, &count, &values);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
    {
        int zero = -1;
        int i = 0;
        // Runs to the end only if at most one entry is 0 and the others are 255. For 255, 0, 255
        // the key is index 1; for 0, 0 the second zero fails both tests and the loop stops early.
        for (; i < count; i++)
        {
            if (trans[i] == 0 && zero < 0)
                zero = i;
            else if (trans[i] != 255)
                break;
        }
        // With every entry opaque, zero is still -1 and no key is set. Partial alpha or several
        // transparent entries need the expansion to RGBA.
        if (i == count)
            d->colorKey = zero;
        else
            png_set_expand(d->png);
        return;
    }
    if (!values)
        return;
    if (colorType == PNG_COLOR_TYPE_GRAY)
    {
        png_byte g = Sample8(values->gray, depth);
        d->keyRGB = SDL_Color{g, g, g, 0};
    }
    else
        d->keyRGB = SDL_Color{Sample8(values->red, depth), Sample8(values->green, depth),
                              Sample8(values->blue, depth), 0};
    d->colorKey = d->keyRGB.r;   // grey surfaces index their ramp; colour keys are mapped later
}

// Transformations are requested between png_read_info and png_read_update_info. After the update
// the getters describe the rows as they will be delivered, which is what CreateSurface relies on.
void SetUpTransformations(PngDecode* d)
{
    png_uint_32 w, h;
    int depth, colorType;
    png_read_info(d->png, d->info);
    png_get_IHDR(d->png, d->info, &w, &h, &depth, &colorType, 0, 0, 0);
    png_set_strip_16(d->png);
    // Gives each pixel of 1, 2 or 4 bits a byte of its own, so palette images fit an 8-bit
    // surface.
    png_set_packing(d->png);
    if (colorType == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(d->png);
    if (png_get_valid(d->png, d->info, PNG_INFO_tRNS))
        ChooseTransparency(d, colorType, depth);
    // Grey with alpha would be two channels, 16 bits per pixel; as RGBA it fits the 32-bit masks
    // in CreateSurface.
    if (colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(d->png);
    png_set_interlace_handling(d->png);
    png_read_update_info(d->png, d->info);
}

bool CreateSurface(PngDecode* d)
{
    png_uint_32 w = png_get_image_width(d->png, d->info);
    png_uint_32 h = png_get_image_height(d->png, d->info);
    // After the transformations this is 8 for palette and grey images, 24 for RGB and 32 for RGBA.
    int bpp = png_get_bit_depth(d->png, d->info) * png_get_channels(d->png, d->info);
    std::size_t pitch = SurfacePitch(static_cast<std::int32_t>(w > INT_MAX ? 0 : w), bpp);
    // At 32 bits, 10000 x 10000 pixels need 400,000,000 bytes and are refused, being over
    // 268,435,456; 8000 x 8000 need 256,000,000 and pass.
    if (pitch == 0 || h < 1 || h > static_cast<png_uint_32>(kMaxSide) || pitch * h > kMaxPngBytes)
        return false;
    bool palette = png_get_color_type(d->png, d->info) & PNG_COLOR_MASK_PALETTE;
    bool gray = bpp == 8 && !palette;
    Uint32 r = 0, g = 0, b = 0, a = 0;
    if (bpp > 8)
    {
        r = 0x000000FF;   // bytes in PNG order on a little-endian host
        g = 0x0000FF00;
        b = 0x00FF0000;
        a = bpp == 32 ? 0xFF000000 : 0;
    }
    d->surface = SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(w), static_cast<int>(h), bpp, r, g, b, a);
    if (!d->surface)
        return false;
    // Grey samples become indexes into a ramp where entry i is grey i. That is why a grey
    // transparent value can serve directly as the colour key.
    if (gray)
    {
        SDL_Color ramp[256];
        for (int i = 0; i < 256; i++)
            ramp[i] = SDL_Color{Uint8(i), Uint8(i), Uint8(i), 0};
        SDL_SetPalette(d->surface, SDL_LOGPAL, ramp, 0, 256);
    }
    return true;
}

// In 8-bit surfaces the key is already an index. For RGB it is mapped through the surface's masks:
// red 255, green 0, blue 128 gives 0x008000FF.
void ApplyColorKey(PngDecode* d)
{
    if (d->colorKey < 0)
        return;
    Uint32 key = static_cast<Uint32>(d->colorKey);
    if (d->surface->format->BitsPerPixel > 8)
        key = SDL_MapRGB(d->surface->format, d->keyRGB.r, d->keyRGB.g, d->keyRGB.b);
    SDL_SetColorKey(d->surface, SDL_SRCCOLORKEY, key);
}

// PLTE entries and their count. Indexes beyond the count (a damaged image)
// widen the palette to 256 black-padded entries, so that no blit maps a pixel
// through a colour that does not exist.
void CopyPalette(PngDecode* d)
{
    SDL_Palette* pal = d->surface->format->palette;
    png_colorp entries = 0;
    int count = 0;
    // Grey surfaces have a palette too, but it holds the ramp from CreateSurface and must not be
    // overwritten.
    if (!pal || !(png_get_color_type(d->png, d->info) & PNG_COLOR_MASK_PALETTE))
        return;
    png_get_PLTE(d->png, d->info, &entries, &count);
    for (int i = 0; i < 256; i++)
        pal->colors[i] = i < count ? SDL_Color{entries[i].red, entries[i].green, entries[i].blue, 0}
                                   : SDL_Color{0, 0, 0, 0};
    // Needs the decoded pixels, so this runs after png_read_image. With 10 entries, a highest
    // index of 9 keeps 10 colours, while 10 widens the palette to 256.
    int highest = 0;
    SDL_Surface* s = d->surface;
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            if (d->rows[y][x] > highest)
                highest = d->rows[y][x];
    pal->ncolors = highest < count ? count : 256;
}

// Returns null on success, else the error text. It releases nothing on any path; DecodePng does
// that from the record.
const char* DecodeInto(SDL_RWops* rw, PngDecode* d)
{
    d->png = png_create_read_struct(PNG_LIBPNG_VER_STRING, 0, OnError, OnWarning);
    if (!d->png)
        return "Couldn't allocate memory for PNG file or incompatible PNG dll";
    d->info = png_create_info_struct(d->png);
    if (!d->info)
        return "Couldn't create image information for PNG file";
    // Errors raised by the libpng calls below return here a second time, with a nonzero value. The
    // jump is valid only while this function is running, so those calls must stay inside it.
    if (setjmp(png_jmpbuf(d->png)))
        return "Error reading the PNG file.";
    png_set_read_fn(d->png, rw, ReadFromStream);
    SetUpTransformations(d);
    if (!CreateSurface(d))
        return "Out of memory";
    d->rows = static_cast<png_bytep*>(std::calloc(d->surface->h, sizeof(png_bytep)));
    if (!d->rows)
        return "Out of memory";
    // The rows point straight into the surface, so libpng decodes in place. Stepping by pitch
    // skips the padding SDL may add at the end of a row.
    for (int y = 0; y < d->surface->h; y++)
        d->rows[y] = static_cast<png_bytep>(d->surface->pixels) + y * d->surface->pitch;
    png_read_image(d->png, d->rows);
    CopyPalette(d);
    ApplyColorKey(d);
    return 0;
}

} // namespace

SDL_Surface* DecodePng(SDL_RWops* rw)
{
    if (!rw)
        return 0;
    // Remembered so that a failed decode can put the stream back.
    int start = SDL_RWtell(rw);
    PngDecode d = {};
    d.colorKey = -1;
    const char* error = DecodeInto(rw, &d);
    if (d.png)
        png_destroy_read_struct(&d.png, d.info ? &d.info : 0, 0);
    // Frees only the array of row pointers; the pixels belong to the surface.
    std::free(d.rows);
    if (!error)
        return d.surface;
    SDL_RWseek(rw, start, RW_SEEK_SET);
    // May be null or partly filled, depending on how far decoding came.
    SDL_FreeSurface(d.surface);
    SDL_SetError("%s", error);
    return 0;
}

namespace
{

// Plays the same part as PngDecode: kept in EncodePng's frame so that cleanup works after a
// longjmp.
struct PngEncode
{
    png_structp png;
    png_infop info;
    png_bytep* rows;          // owned
    SDL_Surface* temp;        // owned: the surface in PNG byte order, when needed
    png_colorp palette;       // owned
    png_bytep trans;          // owned
    SDL_Surface* locked;      // surface whose rows are written, while locked
};

int ClampLevel(int level)
{
    if (level >= 10)
        return 9;
    // -1 is zlib's Z_DEFAULT_COMPRESSION, so -5 becomes -1 as well.
    return level < 0 ? -1 : level;
}

// True when the bytes in memory already run R, G, B and, with four bytes, A. Four bytes without an
// alpha mask do not qualify, because RGB rows hold three bytes per pixel.
bool IsPngLayout(const SDL_PixelFormat* f)
{
    if (f->Rmask != 0x000000FF || f->Gmask != 0x0000FF00 || f->Bmask != 0x00FF0000)
        return false;
    return (f->BytesPerPixel == 3 && f->Amask == 0) || (f->BytesPerPixel == 4 && f->Amask == 0xFF000000);
}

// Copies the surface into PNG byte order. Per-surface alpha and the colour key
// are switched off for the copy, so that every pixel arrives as it is.
const char* CopyToPngLayout(SDL_Surface* s, PngEncode* e)
{
    bool alpha = s->format->Amask != 0;
    e->temp = SDL_CreateRGBSurface(SDL_SWSURFACE, s->w, s->h, alpha ? 32 : 24, 0x000000FF, 0x0000FF00,
                                   0x00FF0000, alpha ? 0xFF000000 : 0);
    if (!e->temp)
        return "Couldn't allocate temp surface";
    Uint32 flags = s->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY | SDL_RLEACCELOK);
    Uint8 surfaceAlpha = s->format->alpha;
    Uint32 key = s->format->colorkey;
    // With these on, the blit would blend pixels into the empty target and skip those matching the
    // key.
    SDL_SetAlpha(s, 0, 255);
    SDL_SetColorKey(s, 0, 0);
    int blit = SDL_BlitSurface(s, 0, e->temp, 0);
    SDL_SetAlpha(s, flags & (SDL_SRCALPHA | SDL_RLEACCELOK), surfaceAlpha);
    SDL_SetColorKey(s, flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK), key);
    // Switching the key or alpha off makes SDL reset the stored values, so both fields are written
    // back directly. This happens before the blit result is examined, so a failed copy also leaves
    // the surface restored.
    s->format->colorkey = key;
    s->format->alpha = surfaceAlpha;
    return blit == 0 ? 0 : "Couldn't blit surface to temp surface";
}

const char* DescribePalette(SDL_Surface* s, PngEncode* e)
{
    const SDL_Palette* pal = s->format->palette;
    int count = pal->ncolors > 256 ? 256 : pal->ncolors;
    png_set_IHDR(e->png, e->info, s->w, s->h, 8, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Asks for at least one entry, since malloc(0) may return null and would look like a failure.
    e->palette = static_cast<png_colorp>(std::malloc(sizeof(png_color) * (count > 0 ? count : 1)));
    if (!e->palette)
        return "Couldn't create memory for palette";
    for (int i = 0; i < count; i++)
        e->palette[i] = png_color{pal->colors[i].r, pal->colors[i].g, pal->colors[i].b};
    png_set_PLTE(e->png, e->info, e->palette, count);
    Uint32 key = s->format->colorkey;
    // A key above 255 cannot be a palette index, so no transparency is written.
    if (!(s->flags & SDL_SRCCOLORKEY) || key > 255)
        return 0;
    e->trans = static_cast<png_bytep>(std::malloc(key + 1));
    if (!e->trans)
        return "Couldn't create memory for palette transparency";
    // Entries after the key may be left out, as PNG takes them as opaque. Key 3 gives 255, 255,
    // 255, 0.
    for (Uint32 i = 0; i <= key; i++)
        e->trans[i] = i == key ? 0 : 255;
    png_set_tRNS(e->png, e->info, e->trans, static_cast<int>(key + 1), 0);
    return 0;
}

// Sets rowsFrom to the surface whose rows are to be written: the original when its layout fits,
// else the copy. The colour key is not stored in this form.
const char* DescribeColour(SDL_Surface* s, PngEncode* e, SDL_Surface** rowsFrom)
{
    bool alpha = s->format->Amask != 0;
    png_set_IHDR(e->png, e->info, s->w, s->h, 8, alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    *rowsFrom = s;
    if (IsPngLayout(s->format))
        return 0;
    const char* error = CopyToPngLayout(s, e);
    *rowsFrom = e->temp;
    return error;
}

const char* EncodeInto(SDL_RWops* rw, SDL_Surface* s, int level, PngEncode* e)
{
    e->rows = static_cast<png_bytep*>(std::calloc(s->h > 0 ? s->h : 1, sizeof(png_bytep)));
    if (!e->rows)
        return "Couldn't allocate memory for rowpointers";
    e->png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, OnError, OnWarning);
    if (!e->png)
        return "Couldn't allocate memory for PNG file";
    e->info = png_create_info_struct(e->png);
    if (!e->info)
        return "Couldn't allocate image information for PNG file";
    if (setjmp(png_jmpbuf(e->png)))
        return "Error writing the PNG file.";
    png_set_write_fn(e->png, rw, WriteToStream, FlushStream);
    png_set_compression_level(e->png, ClampLevel(level));
    // Filtering only prepares rows for better compression, which level 0 does not do.
    if (level == 0)
        png_set_filter(e->png, 0, PNG_FILTER_NONE);
    SDL_Surface* from = s;
    // Only 8-bit palette surfaces are written as indexes; a 4-bit one is copied to 24-bit RGB.
    const char* error = s->format->BitsPerPixel == 8 && s->format->palette ? DescribePalette(s, e)
                                                                           : DescribeColour(s, e, &from);
    if (error)
        return error;
    // Locking comes after the describe step because SDL refuses to blit a locked surface.
    SDL_LockSurface(from);   // also gives back the plain pixels of an RLE surface
    // Recorded at once so that EncodePng can unlock even when a write error jumps out.
    e->locked = from;
    for (int y = 0; y < from->h; y++)
        e->rows[y] = static_cast<png_bytep>(from->pixels) + y * from->pitch;
    png_write_info(e->png, e->info);
    png_write_image(e->png, e->rows);
    png_write_end(e->png, 0);
    return 0;
}

} // namespace

int EncodePng(SDL_RWops* rw, SDL_Surface* s, int level)
{
    if (!rw || !s)
        return -1;
    PngEncode e = {};
    const char* error = EncodeInto(rw, s, level, &e);
    // Unlocking comes before the frees below because the locked surface may be e.temp.
    if (e.locked)
        SDL_UnlockSurface(e.locked);
    if (e.png)
        png_destroy_write_struct(&e.png, e.info ? &e.info : 0);
    std::free(e.rows);
    std::free(e.palette);
    std::free(e.trans);
    SDL_FreeSurface(e.temp);
    if (!error)
        return 0;
    SDL_SetError("%s", error);
    return -1;
}

} // namespace kelvaron
