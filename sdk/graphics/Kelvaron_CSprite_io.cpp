// Sprite blocks in packages: save, load, and the upgrade of version 1.0 blocks.
#include "Kelvaron_CSprite.h"

#include "Kelvaron_CSprite_state.h"
#include "Kelvaron_CTile_codec.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"

#include <cmath>
#include <cstring>
#include <sys/stat.h>

using kelvaron::SpriteFields;

namespace
{

// Falls back to an empty string, so the log calls in Load can pass the result straight to %s.
const char* PathOf(int handle)
{
    const char* path = IStuffDPF ? IStuffDPF->GetFilename(handle) : nullptr;
    return path ? path : "";
}

// Only Current and Upgraded let Load go on to decode the payload; the other three end it with a
// log line and 0.
enum class Found
{
    Current,
    Upgraded,
    Missing,
    Damaged,
    NotUpgraded
};

// Copies the block into the vector and frees it at once, so callers have no package memory to
// release. The caller must have checked IStuffDPF; payload is left alone when the block is not
// found.
bool LoadPayload(int handle, const char* type, const char* name, std::vector<std::uint8_t>* payload)
{
    DPF_BlockData block = {};
    if (IStuffDPF->LoadBlock(handle, type, name, &block) == 0)
        return false;
    payload->assign(block.data, block.data + block.size);
    IStuffDPF->FreeBlock(&block);
    return true;
}

// The "SPR2" payload of name; an "SPR" block is replaced by its version-2
// form first, but only when that form decodes: a damaged old block stays.
Found FetchPayload(int handle, const char* name, std::vector<std::uint8_t>* payload)
{
    if (LoadPayload(handle, "SPR2", name, payload))
        return Found::Current;
    std::vector<std::uint8_t> old;
    if (!LoadPayload(handle, "SPR", name, &old))
        return Found::Missing;
    SpriteFields probe;
    if (!kelvaron::UpgradeSpriteV1(old.data(), old.size(), payload))
        return Found::Damaged;
    // A trial decode only: the surface is freed straight away, and DecodeForDisplay decodes the
    // same bytes again for the sprite itself.
    SDL_Surface* check = kelvaron::DecodeSprite(payload->data(), payload->size(), &probe);
    if (!check)
        return Found::Damaged;
    SDL_FreeSurface(check);
    DPF_BlockData fresh = {};
    // The struct starts zeroed and one byte less than the field is copied, so a name that is too
    // long is cut but still terminated.
    std::strncpy(fresh.name, name, sizeof(fresh.name) - 1);
    std::strcpy(fresh.type, "SPR2");
    fresh.compression = DPF_COMPRESSED;
    fresh.size = static_cast<unsigned int>(payload->size());
    fresh.data = payload->data();
    // The new block goes in before the old one is deleted, so a failed add leaves the version-1
    // block in place for another try.
    if (IStuffDPF->AddData(handle, &fresh) < 1)
        return Found::NotUpgraded;
    DPF_BlockData gone = {};
    std::strncpy(gone.name, name, sizeof(gone.name) - 1);
    std::strcpy(gone.type, "SPR");
    IStuffDPF->Delete(handle, &gone);
    return Found::Upgraded;
}

// A decoded sheet made ready to draw: alpha, key, display format.
struct Decoded
{
    SDL_Surface* sheet;     // owned until committed
    SpriteFields fields;
    bool perPixelAlpha;
    // In the pixel format of the final sheet, or kNoColorKey.
    Uint32 colorKey;
    bool converted;
};

// On true the caller owns d->sheet; on false there is no surface to free.
bool DecodeForDisplay(const std::vector<std::uint8_t>& payload, Decoded* d)
{
    d->sheet = kelvaron::DecodeSprite(payload.data(), payload.size(), &d->fields);
    if (!d->sheet)
        return false;
    kelvaron::TileFields keyFields = {};
    keyFields.format = d->fields.format;
    kelvaron::TileKey key;
    d->sheet = kelvaron::PrepareTileSurface(d->sheet, keyFields, &key);
    d->perPixelAlpha = key.perPixelAlpha;
    d->converted = false;
    // A failed conversion is not an error: the sheet then stays in its own format and converted
    // stays false.
    if (kelvaron::AutomaticConversionOn() && kelvaron::NeedsDisplayConversion(d->sheet))
    {
        SDL_Surface* c = d->perPixelAlpha ? SDL_DisplayFormatAlpha(d->sheet) : SDL_DisplayFormat(d->sheet);
        if (c)
        {
            if (d->perPixelAlpha)
                c->format->alpha = 255;
            SDL_FreeSurface(d->sheet);
            d->sheet = c;
            d->converted = true;
        }
    }
    // The key is mapped only after the conversion, because its pixel value depends on the format:
    // pure red is 0xF800 in RGB565 but 0xFF0000 in 32-bit XRGB. A sheet with per-pixel alpha gets
    // no key.
    d->colorKey = kelvaron::kNoColorKey;
    if (key.hasKey && !d->perPixelAlpha)
        d->colorKey = SDL_MapRGB(d->sheet->format, key.rgb.r, key.rgb.g, key.rgb.b);
    return true;
}

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

} // namespace

// Returns the number of animations, or 0 on failure. The type must not be null but only appears in
// the log; FetchPayload looks for SPR2 and then SPR whatever it says.
int Kelvaron_CSprite::Load(int handle, const char* name, const char* type)
{
    const char* path = handle > 0 ? PathOf(handle) : "";
    if (Kelvaron.startTicks == -1)
        return ILogSystem.Msg(0, " . [CSprite::Load('%s','%s','%s')] Error: Kelvaron was not initialized. Aborting the sprite load.\n",
                              path, name ? name : "", type ? type : ""), 0;
    if (handle < 1 || !name || !type || !IStuffDPF)
        return 0;
    if (st_->status != 0)
        return ILogSystem.Msg(2, " . [CSprite::Load('%s','%s','%s')] Warning: sprite already exists. It is not possible to create another one.\n",
                              path, name, type), 0;
    std::vector<std::uint8_t> payload;
    switch (FetchPayload(handle, name, &payload))
    {
    case Found::Missing:
        return ILogSystem.Msg(0, " . [CSprite::Load('%s','%s','%s')] Error: sprite not found\n", path, name, type), 0;
    case Found::NotUpgraded:
        return ILogSystem.Msg(0, " . [CSprite::Load('%s','%s','%s')] Error: update to v2.0 was not possible.\n", path, name,
                              type), 0;
    case Found::Damaged:
        return ILogSystem.Msg(0, " . [CSprite::Load('%s','%s','%s')] Error: sprite block is damaged.\n", path, name, type), 0;
    case Found::Upgraded:
        ILogSystem.Msg(2, " . [CSprite::Load('%s','%s','%s')] Info: sprite successfully updated from v1.0 to v2.0.\n", path,
                       name, type);
        break;
    case Found::Current: break;
    }
    Decoded d = {};
    if (!DecodeForDisplay(payload, &d))
        return ILogSystem.Msg(0, " . [CSprite::Load('%s','%s','%s')] Error: sprite block is damaged.\n", path, name, type), 0;
    if (d.converted && d.perPixelAlpha)
        ILogSystem.Msg(5, " . [CSprite->Load('%s','%s')] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n",
                       path, name);
    // The sprite's state is first written here, after the last check that can fail, so a refused
    // load leaves it as it was.
    st_->frameW = d.fields.frameW;
    st_->frameH = d.fields.frameH;
    // The cast reads the low 16 bits as signed, so a stored 65535 becomes -1. The drawn position
    // starts equal to the logic one.
    st_->x = st_->drawnX = float(Sint16(d.fields.x));
    st_->y = st_->drawnY = float(Sint16(d.fields.y));
    std::strncpy(st_->name, name, sizeof(st_->name) - 1);
    st_->name[sizeof(st_->name) - 1] = 0;
    st_->perPixelAlpha = d.perPixelAlpha;
    st_->alpha = d.perPixelAlpha ? 255 : d.fields.format.alpha;
    st_->colorKey = d.colorKey;
    // Counted before the vector is moved into the sprite on the next line.
    int n = int(d.fields.anims.size());
    SpriteCommitMaster(st_, d.sheet, std::move(d.fields.anims), 24);
    st_->anims[0].current = st_->anims[0].start;
    return n;
}

int Kelvaron_CSprite::Load(const char* package, const char* name, const char* type)
{
    if (!package || !IStuffDPF)
        return 0;
    int handle = IStuffDPF->Open(package);
    if (handle <= 0)
        return 0;
    int result = Load(handle, name, type);
    IStuffDPF->Close(handle);
    return result;
}

int Kelvaron_CSprite::Save(int handle, const char* type)
{
    // The length test leaves room for the terminator when type is copied into block.type with
    // strcpy below.
    if (handle < 1 || !type || !IStuffDPF || std::strlen(type) >= DPF_TYPE_SIZE || !SpriteValidateClone(st_))
        return 0;
    SDL_Surface* sheet = st_->sheet->surface;
    // The encoder needs a software sheet, so it works on a copy without the video memory and
    // run-length flags; the live sheet keeps its own.
    SDL_Surface* copy = SDL_ConvertSurface(sheet, sheet->format, sheet->flags & ~(SDL_HWSURFACE | SDL_RLEACCEL));
    if (!copy)
        return 0;
    SpriteFields f;
    f.frameW = st_->frameW;
    f.frameH = st_->frameH;
    // Rounds down as drawing does: -1.5 is stored as -2, where a bare cast would give -1.
    f.x = Sint16(std::floor(st_->x));
    f.y = Sint16(std::floor(st_->y));
    f.anims = st_->anims;
    f.format = {};
    // Key and alpha come from this sprite's state, since a sheet shared with clones may hold
    // another sprite's settings.
    f.format.colorKey = st_->colorKey;
    f.format.alpha = Uint8(st_->perPixelAlpha ? 255 : st_->alpha);
    std::vector<std::uint8_t> payload = kelvaron::EncodeSprite(copy, f);
    SDL_FreeSurface(copy);
    DPF_BlockData block = {};
    std::strcpy(block.name, st_->name);
    std::strcpy(block.type, type);
    block.compression = DPF_COMPRESSED;
    block.size = static_cast<unsigned int>(payload.size());
    // Points into payload, which therefore has to live until AddData returns.
    block.data = payload.data();
    return IStuffDPF->AddData(handle, &block);
}

int Kelvaron_CSprite::Save(const char* package, const char* type)
{
    // An empty sprite is turned away before the package is touched, so no new file is created for
    // it.
    if (!package || !IStuffDPF || st_->status == 0)
        return 0;
    int handle = FileExists(package) ? IStuffDPF->Open(package) : IStuffDPF->Create(package);
    if (handle <= 0)
        return 0;
    int result = Save(handle, type);
    IStuffDPF->Close(handle);
    return result;
}
