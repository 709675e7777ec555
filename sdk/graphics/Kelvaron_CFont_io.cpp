// Font blocks in packages: save, load, and the upgrade of "FONT" blocks.
#include "Kelvaron_CFont.h"

#include "Kelvaron_CFont_codec.h"
#include "Kelvaron_CFont_state.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"

#include <cstring>
#include <sys/stat.h>
#include <vector>

namespace
{

// Used for log messages, where the result is printed with %s and must not be null.
const char* PathOf(int handle)
{
    const char* path = IStuffDPF ? IStuffDPF->GetFilename(handle) : 0;
    return path ? path : "";
}

// Current and Upgraded both mean that the payload is in version-2 form, so Load decodes them
// alike; the others end the load with a message of their own.
enum class Found
{
    Current,
    Upgraded,
    Missing,
    Damaged,
    NotUpgraded
};

// Zeroing the block and copying at most one byte less than each field holds keeps both strings
// terminated; a longer name is cut. The data pointer and size are left for the caller to fill in.
DPF_BlockData NamedBlock(const char* name, const char* type)
{
    DPF_BlockData b = {};
    std::strncpy(b.name, name, sizeof(b.name) - 1);
    std::strncpy(b.type, type, sizeof(b.type) - 1);
    return b;
}

// A "FONT" block grown by the version-2 tail (kerning 0, reserved zeros) and
// stored as "FONT2" in its place. It is checked first, so that a damaged old
// block is reported, not copied.
Found Upgrade(int handle, const char* name, std::vector<std::uint8_t>* payload)
{
    kelvaron::FontFields fields;
    // Decoding serves only as the check here. The surface is thrown away, and Load decodes the
    // grown payload again.
    SDL_Surface* probe = kelvaron::DecodeFont(payload->data(), payload->size(), false, &fields);
    if (!probe)
        return Found::Damaged;
    SDL_FreeSurface(probe);
    // The insert may move the vector's memory, so the data pointer for the new block is taken
    // after it.
    payload->insert(payload->end(), kelvaron::kFontV2Tail, 0);
    DPF_BlockData fresh = NamedBlock(name, "FONT2");
    fresh.compression = DPF_COMPRESSED;
    fresh.size = static_cast<unsigned int>(payload->size());
    fresh.data = payload->data();
    // The new block is stored before the old one is deleted, so a failed AddData leaves the
    // package with its "FONT" block. Should the delete fail, later loads still find "FONT2" first.
    if (IStuffDPF->AddData(handle, &fresh) < 1)
        return Found::NotUpgraded;
    DPF_BlockData gone = NamedBlock(name, "FONT");
    IStuffDPF->Delete(handle, &gone);
    return Found::Upgraded;
}

// Looks for the newer type first, so an upgrade happens only when no "FONT2" block can be loaded.
// The bytes are copied into payload before FreeBlock gives up the block's memory.
Found FetchPayload(int handle, const char* name, std::vector<std::uint8_t>* payload)
{
    DPF_BlockData block = {};
    if (IStuffDPF->LoadBlock(handle, "FONT2", name, &block) != 0)
    {
        payload->assign(block.data, block.data + block.size);
        IStuffDPF->FreeBlock(&block);
        return Found::Current;
    }
    if (IStuffDPF->LoadBlock(handle, "FONT", name, &block) == 0)
        return Found::Missing;
    payload->assign(block.data, block.data + block.size);
    IStuffDPF->FreeBlock(&block);
    return Upgrade(handle, name, payload);
}

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

// Marks of every run back into row 0, so that the saved strip carries its own
// separators and loads back with the same tables even when they came by hand.
void WriteMarkRow(const FontState* f, SDL_Surface* s)
{
    const Uint32 mark = SDL_MapRGBA(s->format, 255, 0, 255, 255);
    SDL_LockSurface(s);
    Uint8* row = static_cast<Uint8*>(s->pixels);
    const int bpp = s->format->BytesPerPixel;
    // markEnd is the first column after a run, so a run from 10 to 14 marks columns 10 to 13. Row
    // 0 starts at the pixel pointer itself, so the pitch is not needed.
    for (int k = 0; k < kFontRuns; k++)
        for (int x = f->markStart[k]; x < f->markEnd[k] && x < s->w; x++)
        {
            Uint8* p = row + std::size_t(x) * bpp;
            if (bpp == 3)
            {
                p[0] = Uint8(mark);
                p[1] = Uint8(mark >> 8);
                p[2] = Uint8(mark >> 16);
            }
            else if (bpp == 2)
            {
                Uint16 v = Uint16(mark);
                std::memcpy(p, &v, 2);
            }
            else if (bpp == 4)
                std::memcpy(p, &mark, 4);
        }
    SDL_UnlockSurface(s);
}

} // namespace

// Fetches the payload, decodes it and hands the surface to Create, which rebuilds the tables from
// the marks stored in row 0. The font must be empty; a loaded one has to go through Clean first.
int Kelvaron_CFont::Load(int handle, const char* name)
{
    if (handle < 1 || !name)
        return 0;
    if (Kelvaron.startTicks == -1 || !IStuffDPF)
        return ILogSystem.Msg(0, " . [CFont::Load('%s','%s')] Error: Kelvaron was not initialized. Aborting the font load.\n",
                              "", name), 0;
    const char* path = PathOf(handle);
    if (st_->created)
        return ILogSystem.Msg(2, " . [CFont::Load('%s','%s')] Warning: font already exists. It is not possible to create another one.\n",
                              path, name), 0;
    std::vector<std::uint8_t> payload;
    switch (FetchPayload(handle, name, &payload))
    {
    case Found::Missing: return ILogSystem.Msg(0, " . [CFont::Load('%s','%s')] Error: font not found\n", path, name), 0;
    case Found::Damaged:
        return ILogSystem.Msg(0, " . [CFont::Load('%s','%s')] Error: font block is damaged.\n", path, name), 0;
    case Found::NotUpgraded:
        return ILogSystem.Msg(0, " . [CFont::Load('%s','%s')] Error: update to v2.0 was not possible.\n", path, name), 0;
    case Found::Upgraded:
        ILogSystem.Msg(2, " . [CFont::Load('%s','%s')] Info: font successfully updated from v1.0 to v2.0.\n", path, name);
        break;
    case Found::Current: break;
    }
    kelvaron::FontFields fields;
    SDL_Surface* s = kelvaron::DecodeFont(payload.data(), payload.size(), true, &fields);
    if (!s)
        return ILogSystem.Msg(0, " . [CFont::Load('%s','%s')] Error: font block is damaged.\n", path, name), 0;
    int previousAlpha = st_->alpha;
    // Create takes the alpha from the state, so the stored value must be in place before the call.
    // A failure puts the previous one back.
    st_->alpha = fields.format.alpha;
    int result = Create(s);
    SDL_FreeSurface(s);
    if (!st_->created)
    {
        st_->alpha = previousAlpha;
        return ILogSystem.Msg(0, " . [CFont::Load('%s','%s')] Error: internal failure (%d).\n", path, name, result), 0;
    }
    // Set only after Create has succeeded, so a failed load leaves kerning and name alone. On
    // success they replace whatever Clean had kept.
    st_->kerning = fields.kerning;
    // strncpy adds no terminator when the name fills the space, hence the explicit zero. Of a
    // 40-character name the first 31 remain.
    std::strncpy(st_->name, name, sizeof(st_->name) - 1);
    st_->name[sizeof(st_->name) - 1] = 0;
    return 1;
}

// Opens the package for this one load and closes the handle whatever the result. A null name is
// refused by the other Load.
int Kelvaron_CFont::Load(const char* package, const char* name)
{
    if (!package)
        return 0;
    if (Kelvaron.startTicks == -1 || !IStuffDPF)
        return ILogSystem.Msg(0, " . [CFont::Load('%s','%s')] Error: Kelvaron was not initialized. Aborting the font load.\n",
                              package, name ? name : ""), 0;
    int handle = IStuffDPF->Open(package);
    if (handle < 1)
        return 0;
    int result = Load(handle, name);
    IStuffDPF->Close(handle);
    return result;
}

// The marks are written into a copy, so the font's own bitmap keeps its cleaned row 0. The result
// is passed on from AddData and can be negative, so success has to be tested as greater than zero.
int Kelvaron_CFont::Save(int handle, const char* name)
{
    if (!st_->created || handle < 1 || !name)
        return 0;
    if (!IStuffDPF)
        return ILogSystem.Msg(0, " . [CFont::Save('%s')] Error: Kelvaron was not initialized.\n", name), 0;
    SDL_Surface* s = st_->surface;
    // Hardware and RLE flags are dropped because EncodeFont expects a plain software surface.
    SDL_Surface* copy = SDL_ConvertSurface(s, s->format, s->flags & ~(SDL_HWSURFACE | SDL_RLEACCEL | SDL_RLEACCELOK));
    if (!copy)
        return 0;
    WriteMarkRow(st_, copy);
    // The flag decides whether a key exists, because 0 is itself a valid key value; kNoColorKey
    // stands for none.
    std::uint32_t key = (s->flags & SDL_SRCCOLORKEY) ? copy->format->colorkey : kelvaron::kNoColorKey;
    std::vector<std::uint8_t> payload =
        kelvaron::EncodeFont(copy, key, std::uint8_t(st_->perPixelAlpha ? 255 : st_->alpha), st_->kerning);
    SDL_FreeSurface(copy);
    DPF_BlockData block = NamedBlock(name, "FONT2");
    block.compression = DPF_COMPRESSED;
    block.size = static_cast<unsigned int>(payload.size());
    // The block only points into payload, which therefore has to outlive the AddData call.
    block.data = payload.data();
    return IStuffDPF->AddData(handle, &block);
}

// The font and the arguments are checked before the package is touched, so trying to save an empty
// font does not leave a new package behind.
int Kelvaron_CFont::Save(const char* package, const char* name)
{
    if (!package || !st_->created || !name)
        return 0;
    if (Kelvaron.startTicks == -1 || !IStuffDPF)
        return ILogSystem.Msg(0, " . [CFont::Save('%s')] Error: Kelvaron was not initialized.\n", package), 0;
    // An existing package is opened so that the font joins its other blocks; Create is used only
    // when the path does not exist.
    int handle = FileExists(package) ? IStuffDPF->Open(package) : IStuffDPF->Create(package);
    if (handle < 1)
        return 0;
    int result = Save(handle, name);
    IStuffDPF->Close(handle);
    return result;
}
