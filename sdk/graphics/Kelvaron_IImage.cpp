/*
 * Loads and saves BMP and PNG images as SDL surfaces. A load decodes the file, converts the
 * surface to the display format if automatic conversion is on and the formats differ, passes it to
 * UploadLoaded and marks images without a colour key. Both PNG loaders share one stream routine,
 * and LoadIMG picks the loader by probing the file. Saving first asks for a read-back copy of the
 * surface and writes the surface itself when there is none.
 */
#include "Kelvaron_IImage.h"

#include "Kelvaron_IImage_codec.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"
#include "Kelvaron_SurfaceCodec.h"

#include <cstdio>
#include <cstring>

using kelvaron::kNoColorKey;

namespace
{

// Replaces s by its display-format copy; keeps s when SDL cannot convert.
SDL_Surface* Replace(SDL_Surface* s, SDL_Surface* converted)
{
    // Frees the old surface only once a replacement exists, so callers must go on with the
    // returned pointer.
    if (!converted)
        return s;
    SDL_FreeSurface(s);
    return converted;
}

SDL_Surface* ToDisplayAlpha(SDL_Surface* s)
{
    s = Replace(s, SDL_DisplayFormatAlpha(s));
    s->format->alpha = 255;
    return s;
}

// Needs both the global switch and a format difference; Kelvaron_ICursor turns the switch off
// around its loads to get unconverted pixels.
bool ConversionDue(const SDL_Surface* s)
{
    return kelvaron::AutomaticConversionOn() && kelvaron::NeedsDisplayConversion(s);
}

// The no-colour-key value goes only where no colour key is switched on: a
// keyed image (a PNG naming one transparent index) keeps its key.
SDL_Surface* MarkNoColorKey(SDL_Surface* s)
{
    if (!(s->flags & SDL_SRCCOLORKEY))
        s->format->colorkey = kNoColorKey;
    return s;
}

} // namespace

Kelvaron_IImage::Kelvaron_IImage()
{
    ILogSystem.Msg(5, " . [IImage] Interfaz created.\n");
}

Kelvaron_IImage::~Kelvaron_IImage()
{
    ILogSystem.Msg(5, " . [IImage] Interfaz deleted.\n");
}

SDL_Surface* Kelvaron_IImage::LoadBMP(const char* path)
{
    SDL_Surface* s = path ? SDL_LoadBMP(path) : 0;
    if (!s)
    {
        ILogSystem.Msg(0, " . [IImage->LoadBMP(%s)] Error: file not found.\n", path ? path : "");
        return 0;
    }
    if (ConversionDue(s))
    {
        // Alpha and key are cleared first, because SDL_DisplayFormat would carry them over to the
        // converted surface.
        SDL_SetAlpha(s, 0, 255);
        SDL_SetColorKey(s, 0, 0);
        s = Replace(s, SDL_DisplayFormat(s));
    }
    return MarkNoColorKey(kelvaron::UploadLoaded(s));
}

int Kelvaron_IImage::SaveBMP(const char* path, SDL_Surface* surface)
{
    if (!surface)
    {
        ILogSystem.Msg(0, " . [IImage->SaveBMP(%s,%d)] Error: surface is null.\n", path ? path : "", 0);
        return 0;
    }
    if (!path)
        return 0;
    Kelvaron.MakeDirectory(path);
    SDL_Surface* readBack = kelvaron::ScreenReadBack(surface);
    SDL_SaveBMP(readBack ? readBack : surface, path);
    // Frees just the temporary copy; SDL ignores a null pointer, and the caller's surface is left
    // alone.
    SDL_FreeSurface(readBack);
    return 1;
}

// Decodes the whole file and discards it, so 1 means that SDL could load it, at the cost of a full
// load.
int Kelvaron_IImage::isBMP(const char* path)
{
    SDL_Surface* s = path ? SDL_LoadBMP(path) : 0;
    if (!s)
        return 0;
    SDL_FreeSurface(s);
    return 1;
}

// Gives 1 for a match, 0 for other content and -1 when the file cannot be opened, so callers
// compare with 1 rather than test for non-zero. A file shorter than four bytes gives 0.
int Kelvaron_IImage::isPNG(const char* path)
{
    std::FILE* f = path ? std::fopen(path, "rb") : 0;
    if (!f)
        return -1;
    unsigned char sig[4] = {0, 0, 0, 0};
    std::size_t n = std::fread(sig, 1, sizeof(sig), f);
    std::fclose(f);
    static const unsigned char kPng[4] = {0x89, 0x50, 0x4E, 0x47};
    return n == sizeof(sig) && std::memcmp(sig, kPng, sizeof(sig)) == 0 ? 1 : 0;
}

namespace
{

// Display conversion of a decoded PNG. An alpha channel is kept; any other
// image loses its per-surface alpha but keeps its colour key, which SDL maps
// into the display format.
SDL_Surface* ConvertDecodedPng(SDL_Surface* s)
{
    // A failed decode arrives as null and is passed through.
    if (!s || !ConversionDue(s))
        return s;
    if (s->format->Amask)
        return ToDisplayAlpha(s);
    SDL_SetAlpha(s, 0, 255);
    return Replace(s, SDL_DisplayFormat(s));
}

// Takes over the stream and closes it whether or not decoding succeeds. A null stream, from a file
// that could not be opened, gives a null surface.
SDL_Surface* LoadPngStream(SDL_RWops* rw)
{
    if (!rw)
        return 0;
    SDL_Surface* s = kelvaron::DecodePng(rw);
    SDL_RWclose(rw);
    s = kelvaron::UploadLoaded(ConvertDecodedPng(s));
    return s ? MarkNoColorKey(s) : 0;
}

} // namespace

SDL_Surface* Kelvaron_IImage::LoadPNG(const char* path)
{
    return path ? LoadPngStream(SDL_RWFromFile(path, "rb")) : 0;
}

// The stream reads the caller's buffer in place, so the data must stay valid until the call
// returns.
SDL_Surface* Kelvaron_IImage::LoadPNG(const void* data, int length)
{
    return data && length > 0 ? LoadPngStream(SDL_RWFromConstMem(data, length)) : 0;
}

// Returns 0 for a null surface, -1 for a null path or a file that cannot be opened, and otherwise
// the encoder's result.
int Kelvaron_IImage::SavePNG(const char* path, SDL_Surface* surface, int level)
{
    if (!surface)
    {
        ILogSystem.Msg(0, " . [IImage->SavePNG(%s,%d)] Error: surface is null.\n", path ? path : "", level);
        return 0;
    }
    if (!path)
        return -1;
    Kelvaron.MakeDirectory(path);
    SDL_RWops* rw = SDL_RWFromFile(path, "wb");
    if (!rw)
        return -1;
    SDL_Surface* readBack = kelvaron::ScreenReadBack(surface);
    int result = kelvaron::EncodePng(rw, readBack ? readBack : surface, level);
    SDL_RWclose(rw);
    SDL_FreeSurface(readBack);
    return result;
}

SDL_Surface* Kelvaron_IImage::LoadIMG(const char* path)
{
    if (isBMP(path) == 1)
        return LoadBMP(path);
    // Also lets -1 through: LoadPNG then tries to open the file itself and returns null if that
    // fails.
    if (isPNG(path) != 0)
        return LoadPNG(path);
    return 0;
}
