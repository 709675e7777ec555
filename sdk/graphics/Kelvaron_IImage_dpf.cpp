// "IMG" package blocks: the raw-surface payload of Kelvaron_IImage_codec.cpp
// stored and loaded through the package interface.
#include "Kelvaron_IImage.h"

#include "Kelvaron_IImage_codec.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"
#include "Kelvaron_SurfaceCodec.h"

#include <cstdint>
#include <cstring>
#include <sys/stat.h>

using kelvaron::kNoColorKey;

namespace
{

// Gives the log messages an empty string instead of null, also when the package interface does not
// exist, since their "%s" needs a real string.
const char* PathOf(int handle)
{
    const char* path = IStuffDPF ? IStuffDPF->GetFilename(handle) : 0;
    return path ? path : "";
}

// Tells Load which message to log after the conversion step; None and Plain log nothing.
enum class Converted
{
    None,
    Palette,     // 8-bit: never converted, may not match the screen
    PerPixel,    // converted keeping its alpha channel
    Plain
};

// Display conversion of a loaded block: per-pixel alpha keeps its channel,
// 8-bit images keep their palette and are left as they are.
Converted ConvertForDisplay(SDL_Surface** s, bool perPixel)
{
    if ((*s)->format->BitsPerPixel == 8)
        return Converted::Palette;
    if (!kelvaron::AutomaticConversionOn() || !kelvaron::NeedsDisplayConversion(*s))
        return Converted::None;
    // The decoded surface is freed only once its replacement exists. When SDL cannot convert, the
    // caller keeps the unconverted surface and None is reported.
    SDL_Surface* converted = perPixel ? SDL_DisplayFormatAlpha(*s) : SDL_DisplayFormat(*s);
    if (!converted)
        return Converted::None;
    SDL_FreeSurface(*s);
    *s = converted;
    if (perPixel)
        converted->format->alpha = 255;
    return perPixel ? Converted::PerPixel : Converted::Plain;
}

// The description comes from the stored payload, not from the surface, whose depth may have
// changed: a 24-bit image converted for a 16-bit screen still reports bpp 24.
void FillHeader(sHeaderIPF* h, const kelvaron::ImgStored& st, const char* name)
{
    h->width = st.width;
    h->height = st.height;
    h->bpp = st.bpp;
    h->alpha = st.alpha;
    h->colorKey = st.colorKey;
    std::strncpy(h->name, name, sizeof(h->name) - 1);
    // strncpy writes no terminator when the name fills the field, so the last byte is set by hand.
    h->name[sizeof(h->name) - 1] = 0;
}

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

} // namespace

SDL_Surface* Kelvaron_IImage::Load(int handle, const char* name, sHeaderIPF* header)
{
    if (handle <= 0 || !name || !IStuffDPF)
        return 0;
    DPF_BlockData block = {};
    if (IStuffDPF->LoadBlock(handle, "IMG", name, &block) == 0)
    {
        ILogSystem.Msg(0, " . [IImage->Load('%s','%s',0x%x)] Error: image not found.\n", PathOf(handle), name,
                       kelvaron::AddressOf(header));
        return 0;
    }
    // Filled only when decoding succeeds, so nothing may read it before the null check.
    kelvaron::ImgStored stored;
    SDL_Surface* s = kelvaron::DecodeImg(block.data, block.size, &stored);
    // The pixels now live in a surface of their own, so the block is released here, before the
    // null check, for both outcomes.
    IStuffDPF->FreeBlock(&block);
    if (!s)
    {
        ILogSystem.Msg(0, " . [IImage->Load('%s','%s',0x%x)] Error: image block is damaged.\n", PathOf(handle),
                       name, kelvaron::AddressOf(header));
        return 0;
    }
    // The same test as in ApplyStoredKeyAndAlpha: the channel counts only with a stored alpha of
    // 255. A surface with an alpha mask and a stored alpha of 128 goes through SDL_DisplayFormat
    // instead.
    Converted how = ConvertForDisplay(&s, s->format->Amask && stored.alpha == 255);
    if (how == Converted::Palette)
        ILogSystem.Msg(2, " . [IImage->Load('%s','%s',0x%x)] Warning: 8bits surface loaded, it could be a different screen format.\n",
                       PathOf(handle), name, kelvaron::AddressOf(header));
    else if (how == Converted::PerPixel)
        ILogSystem.Msg(5, " . [IImage->Load('%s','%s',0x%x)] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n",
                       PathOf(handle), name, kelvaron::AddressOf(header));
    kelvaron::UploadLoaded(s);
    // A converted surface has a format record of its own, so the marker is put in again after the
    // conversion.
    if (stored.colorKey == kNoColorKey)
        s->format->colorkey = kNoColorKey;
    if (header)
        FillHeader(header, stored, name);
    return s;
}

SDL_Surface* Kelvaron_IImage::Load(const char* package, const char* name, sHeaderIPF* header)
{
    if (!package || !IStuffDPF)
        return 0;
    int handle = IStuffDPF->Open(package);
    if (handle <= 0)
        return 0;
    // A null name is left to this call, which returns null; the handle is closed either way.
    SDL_Surface* s = Load(handle, name, header);
    IStuffDPF->Close(handle);
    return s;
}

// The block stores the surface's colour key only while the key is switched
// on; a surface without one stores 0xFFFFFFFF, whatever its format field holds.
int Kelvaron_IImage::Save(int handle, const char* name, SDL_Surface* surface)
{
    // Long names are refused here because the strcpy below checks no length.
    if (handle <= 0 || !name || !surface || !IStuffDPF || std::strlen(name) >= DPF_NAME_SIZE)
        return 0;
    if (surface->format->BitsPerPixel < 8)
        return 0;   // the payload carries no palette for 1- and 4-bit images
    SDL_Surface* readBack = kelvaron::ScreenReadBack(surface);
    SDL_Surface* from = readBack ? readBack : surface;
    // Converting to the same format without SDL_HWSURFACE gives a software copy for the encoder
    // and leaves the caller's surface as it is.
    SDL_Surface* copy = SDL_ConvertSurface(from, from->format, from->flags & ~SDL_HWSURFACE);
    SDL_FreeSurface(readBack);
    if (!copy)
        return 0;
    std::uint32_t key = (surface->flags & SDL_SRCCOLORKEY) ? surface->format->colorkey : kNoColorKey;
    std::vector<std::uint8_t> payload = kelvaron::EncodeImg(copy, key, surface->format->alpha);
    SDL_FreeSurface(copy);
    DPF_BlockData block = {};
    std::strcpy(block.name, name);
    std::strcpy(block.type, "IMG");
    block.compression = DPF_COMPRESSED;
    block.size = static_cast<unsigned int>(payload.size());
    // The block only borrows this memory; the vector frees it when Save returns.
    block.data = payload.data();
    return IStuffDPF->AddData(handle, &block);
}

int Kelvaron_IImage::Save(const char* package, const char* name, SDL_Surface* surface)
{
    if (!package || !IStuffDPF)
        return 0;
    int handle = FileExists(package) ? IStuffDPF->Open(package) : IStuffDPF->Create(package);
    if (handle <= 0)
        return 0;
    int result = Save(handle, name, surface);
    IStuffDPF->Close(handle);
    return result;
}
