// Tile blocks in packages: save, load, and the upgrade of version 1.0 blocks.
#include "Kelvaron_CTile.h"

#include "Kelvaron_CTile_codec.h"
#include "Kelvaron_CTile_state.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"

#include <cstring>
#include <sys/stat.h>

using kelvaron::TileFields;

namespace
{

// Gives an empty string in place of null, so the result can go straight into a log message.
const char* PathOf(int handle)
{
    const char* path = IStuffDPF ? IStuffDPF->GetFilename(handle) : 0;
    return path ? path : "";
}

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

// Compares the first four characters only, so both "TILE" and "TILE2" pass.
bool SupportedType(const char* type)
{
    return std::strncmp(type, "TILE", 4) == 0 || std::strncmp(type, "TILB", 4) == 0;
}

// The version-2 type: the given type with "2" appended unless it ends in "2".
void CurrentType(const char* type, char* out, std::size_t size)
{
    // At most size - 2 characters are kept, which leaves room for the "2" and the terminator: 14
    // characters for the 16-byte buffers used here. "TILE" becomes "TILE2", and "TILE2" stays as
    // it is.
    std::size_t n = std::strlen(type);
    if (n + 2 > size)
        n = size - 2;
    std::memcpy(out, type, n);
    out[n] = 0;
    if (n == 0 || out[n - 1] != '2')
    {
        out[n] = '2';
        out[n + 1] = 0;
    }
}

// Outcome of the search for a block. Current and Upgraded come with a version-2 payload; the
// others make Load log an error and return 0.
enum class Found
{
    Current,
    Upgraded,
    Missing,
    Damaged,
    NotUpgraded
};

// Replaces a version-1.0 block by its version-2 form in the package; on
// success the new payload is in payload.
Found UpgradeBlock(int handle, DPF_BlockData* old, const char* newType, std::vector<std::uint8_t>* payload)
{
    // The new payload is built while the old block's data is still held, since it is copied from
    // there.
    bool grown = kelvaron::UpgradeTileV1(old->data, old->size, payload);
    char oldType[DPF_TYPE_SIZE];
    std::memcpy(oldType, old->type, sizeof(oldType));
    IStuffDPF->FreeBlock(old);
    if (!grown)
        return Found::Damaged;
    DPF_BlockData fresh = *old;
    std::strcpy(fresh.type, newType);
    fresh.size = static_cast<unsigned int>(payload->size());
    fresh.data = payload->data();
    // The new block is added before the old one is deleted, so a failed add leaves the version-1.0
    // block in the package.
    if (IStuffDPF->AddData(handle, &fresh) < 1)
        return Found::NotUpgraded;
    DPF_BlockData gone = {};
    std::memcpy(gone.name, old->name, sizeof(gone.name));
    std::memcpy(gone.type, oldType, sizeof(gone.type));
    // The result is not needed: if the old block remained, later loads would still find the
    // version-2 block first.
    IStuffDPF->Delete(handle, &gone);
    return Found::Upgraded;
}

// Looks for the version-2 type first and falls back to the old one, so an upgraded tile takes the
// short path from then on.
Found FetchPayload(int handle, const char* name, const char* type, std::vector<std::uint8_t>* payload)
{
    char current[16];
    CurrentType(type, current, sizeof(current));
    DPF_BlockData block = {};
    if (IStuffDPF->LoadBlock(handle, current, name, &block) != 0)
    {
        // The bytes are copied out so that the block can be freed here and the payload outlives
        // it.
        payload->assign(block.data, block.data + block.size);
        IStuffDPF->FreeBlock(&block);
        return Found::Current;
    }
    char v1[16];
    std::strcpy(v1, current);
    // Removes the final "2", so a request for "TILE2" also finds an old "TILE" block.
    v1[std::strlen(v1) - 1] = 0;
    if (IStuffDPF->LoadBlock(handle, v1, name, &block) == 0)
        return Found::Missing;
    return UpgradeBlock(handle, &block, current, payload);
}

// A decoded tile made ready to draw: alpha, key, display format.
struct Decoded
{
    SDL_Surface* surface;      // owned until committed
    TileFields fields;
    bool perPixelAlpha;
    // Pixel value in the format of the surface as finally converted; -1 for none.
    int colorKey;
    // Tells Load whether to log the note about per-pixel alpha.
    bool converted;
};

// Runs decoding, alpha and key preparation, display conversion, key mapping and upload in that
// order. On false there is no surface to free.
bool DecodeForDisplay(const std::vector<std::uint8_t>& payload, Decoded* d)
{
    d->surface = kelvaron::DecodeTile(payload.data(), payload.size(), &d->fields);
    if (!d->surface)
        return false;
    kelvaron::TileKey key;
    // May free the decoded surface and return another, so the result has to replace the old
    // pointer.
    d->surface = kelvaron::PrepareTileSurface(d->surface, d->fields, &key);
    d->perPixelAlpha = key.perPixelAlpha;
    d->colorKey = static_cast<int>(d->fields.format.colorKey);
    // A temporary record that lends the surface to TileConvertForDisplay, which works on a
    // TileState. It frees nothing when it goes out of scope, and the surface, replaced or not, is
    // taken back after the call.
    TileState probe = {};
    probe.surface = d->surface;
    probe.perPixelAlpha = d->perPixelAlpha;
    d->converted = TileConvertForDisplay(&probe);
    d->surface = probe.surface;
    if (!key.hasKey || d->perPixelAlpha)   // per-pixel tiles take no key
    {
        d->surface->format->colorkey = kelvaron::kNoColorKey;
        d->colorKey = -1;
    }
    else
    {
        // Conversion can change pixel values, so the key travels as a colour and is mapped again
        // here. A magenta key stored as 0xFF00FF in 24 bits becomes 0xF81F on a 16-bit 5-6-5
        // display.
        Uint32 mapped = SDL_MapRGB(d->surface->format, key.rgb.r, key.rgb.g, key.rgb.b);
        SDL_SetColorKey(d->surface, SDL_SRCCOLORKEY, mapped);
        d->colorKey = static_cast<int>(mapped);
    }
    kelvaron::UploadLoaded(d->surface);
    return true;
}

} // namespace

// The tile's own record is written only after the payload has been fetched and decoded, so each
// failure leaves it empty and ready for another attempt.
unsigned char Kelvaron_CTile::Load(int handle, const char* name, const char* type)
{
    if (handle < 1 || !name || !type || !IStuffDPF)
        return 0;
    const char* path = PathOf(handle);
    if (Kelvaron.startTicks == -1)
        return ILogSystem.Msg(0, " . [CTile::Load('%s','%s','%s')] Error: Kelvaron was not initialized. Aborting the tile creation.\n",
                              path, name, type), 0;
    if (st_->created)
        return ILogSystem.Msg(2, " . [CTile::Load('%s','%s','%s')] Warning: tile already exists. It is not possible to create another one.\n",
                              path, name, type), 0;
    if (!SupportedType(type))
        return ILogSystem.Msg(0, " . [CTile::Load('%s','%s','%s')] Error: the typeblock is not supported.\n", path, name,
                              type), 0;
    std::vector<std::uint8_t> payload;
    switch (FetchPayload(handle, name, type, &payload))
    {
    case Found::Missing:
        return ILogSystem.Msg(0, " . [CTile::Load('%s','%s','%s')] Error: tile not found.\n", path, name, type), 0;
    case Found::NotUpgraded:
        return ILogSystem.Msg(0, " . [CTile::Load('%s','%s','%s')] Error: update to v2.0 was not possible.\n", path, name,
                              type), 0;
    case Found::Damaged:
        return ILogSystem.Msg(0, " . [CTile::Load('%s','%s','%s')] Error: tile block is damaged.\n", path, name, type), 0;
    case Found::Upgraded:
        ILogSystem.Msg(2, " . [CTile::Load('%s','%s','%s')] Info: tile successfully updated from v1.0 to v2.0.\n", path,
                       name, type);
        break;
    case Found::Current: break;
    }
    Decoded d = {};
    if (!DecodeForDisplay(payload, &d))
        return ILogSystem.Msg(0, " . [CTile::Load('%s','%s','%s')] Error: tile block is damaged.\n", path, name, type), 0;
    if (d.converted && d.perPixelAlpha)
        ILogSystem.Msg(5, " . [CTile::Load('%s','%s')] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n",
                       path, name);
    // From here the tile owns the decoded surface.
    st_->surface = d.surface;
    st_->perPixelAlpha = d.perPixelAlpha;
    st_->alpha = d.fields.format.alpha;
    st_->colorKey = d.colorKey;
    st_->posX = d.fields.posX;
    st_->posY = d.fields.posY;
    // Sizes come from the surface that will be drawn.
    st_->width = d.surface->w;
    st_->height = d.surface->h;
    TileFillBackup(st_);
    // Must precede SetTileSet, which returns at once on a tile that is not created.
    st_->created = 1;
    std::strncpy(st_->name, name, sizeof(st_->name) - 1);
    st_->name[sizeof(st_->name) - 1] = 0;
    // A set flag with both sizes 0 counts as a single image. If just one is 0, SetTileSet raises
    // it to 1.
    if (d.fields.tileset && (d.fields.tileWidth || d.fields.tileHeight))
        SetTileSet(1, d.fields.tileWidth, d.fields.tileHeight);
    else
        SetTileSet(0, 0, 0);
    return 1;
}

// Name and type are checked by the other Load. The package is closed whether that succeeds or not.
unsigned char Kelvaron_CTile::Load(const char* package, const char* name, const char* type)
{
    if (!package || !IStuffDPF)
        return 0;
    int handle = IStuffDPF->Open(package);
    if (handle <= 0)
        return 0;
    unsigned char result = Load(handle, name, type);
    IStuffDPF->Close(handle);
    return result;
}

int Kelvaron_CTile::Save(int handle, const char* type)
{
    // The type must be shorter than its field, because it is copied there with its terminator.
    if (!st_->created || handle < 1 || !type || !IStuffDPF || std::strlen(type) >= DPF_TYPE_SIZE)
        return 0;
    // EncodeTile expects a software surface, so it works on a copy without the hardware flag, and
    // the tile's own surface stays as it is.
    SDL_Surface* copy = SDL_ConvertSurface(st_->surface, st_->surface->format, st_->surface->flags & ~SDL_HWSURFACE);
    if (!copy)
        return 0;
    // Width, height and pixel layout are not filled in, since EncodeTile takes them from the
    // surface.
    TileFields f = {};
    f.posX = st_->posX;
    f.posY = st_->posY;
    f.tileset = st_->tilesetEnabled;
    f.tileWidth = st_->tileWidth;
    f.tileHeight = st_->tileHeight;
    // A tile made from a keyed surface records no key (-1) but draws with the
    // surface's key: that key is the one saved, so the tile reloads transparent.
    int key = st_->colorKey;
    if (key == -1 && !st_->perPixelAlpha && (st_->surface->flags & SDL_SRCCOLORKEY))
        key = static_cast<int>(st_->surface->format->colorkey);
    f.format.colorKey = static_cast<std::uint32_t>(key);
    f.format.alpha = static_cast<std::uint8_t>(st_->alpha);
    std::vector<std::uint8_t> payload = kelvaron::EncodeTile(copy, f);
    SDL_FreeSurface(copy);
    DPF_BlockData block = {};
    std::strcpy(block.name, st_->name);
    std::strcpy(block.type, type);
    block.compression = DPF_COMPRESSED;
    block.size = static_cast<unsigned int>(payload.size());
    // The block borrows the payload's memory, so the vector has to live until AddData returns.
    block.data = payload.data();
    return IStuffDPF->AddData(handle, &block);
}

int Kelvaron_CTile::Save(const char* package, const char* type)
{
    // Checking for an empty tile here keeps a useless call from creating a package file.
    if (!package || !IStuffDPF || !st_->created)
        return 0;
    // An existing package is opened, so that its other blocks are kept; Create is for a path that
    // stat cannot find.
    int handle = FileExists(package) ? IStuffDPF->Open(package) : IStuffDPF->Create(package);
    if (handle <= 0)
        return 0;
    int result = Save(handle, type);
    IStuffDPF->Close(handle);
    return result;
}
