// Widgets from packages: creation from tile blocks, and "BUT" blocks.
#include "Kelvaron_IButton.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_IButton_codec.h"
#include "Kelvaron_IButton_state.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"
#include "Kelvaron_SurfaceCodec.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

using namespace kelvaron;

namespace
{

// Turns package blocks into live widget records, and writes or removes those blocks. Load decodes
// a "BUT" block into a creation record and hands it to Create, which picks a free slot, loads the
// tiles and fills the slot. Tiles are separate "TILB2" blocks named after the widget plus one of
// these suffixes. Save and Delete work on the package alone and leave existing widgets as they
// are. The overloads taking a file name wrap the handle forms in WithPackage, so the package is
// open only during the call.
const char* const kSuffix[kRoleCount] = {"_n", "_s", "_p", "_o"};   // by ButtonRole

// Gives log messages a printable path. Create calls it before checking its parameters, so a
// missing package interface or a bad handle has to yield an empty string here.
const char* PathOf(int dpf)
{
    const char* path = IStuffDPF && dpf > 0 ? IStuffDPF->GetFilename(dpf) : 0;
    return path ? path : "";
}

bool FileExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}

// A block counts as found only when Search returns 1.
bool BlockExists(int dpf, const char* name, const char* suffix, const char* type)
{
    DPF_BlockData block = {};
    // snprintf returns the length it wanted to write, so a result of at least the buffer size
    // means the name was cut. Searching for the cut name could match another block.
    if (std::snprintf(block.name, sizeof(block.name), "%s%s", name, suffix) >= int(sizeof(block.name)))
        return false;
    std::snprintf(block.type, sizeof(block.type), "%s", type);
    return IStuffDPF->Search(dpf, &block) == 1;
}

// Has no check for cut names of its own: callers first run BlockExists with the same arguments,
// which rejects a name that does not fit.
void DeleteBlock(int dpf, const char* name, const char* suffix, const char* type)
{
    DPF_BlockData block = {};
    std::snprintf(block.name, sizeof(block.name), "%s%s", name, suffix);
    std::snprintf(block.type, sizeof(block.type), "%s", type);
    IStuffDPF->Delete(dpf, &block);
}

// The file-name forms: open (or, with create, make) the package, call, close.
// `failed` when the package cannot be opened.
template <typename Call>
int WithPackage(const char* path, bool create, int failed, Call call)
{
    if (!path || !IStuffDPF)
        return failed;
    // Create runs only for a path that does not exist yet; an existing package is opened so that
    // its blocks are kept.
    int dpf = create && !FileExists(path) ? IStuffDPF->Create(path) : IStuffDPF->Open(path);
    if (dpf <= 0)
        return failed;
    int result = call(dpf);
    IStuffDPF->Close(dpf);
    return result;
}

const int kNotOpened = -1000;   // never a result of the handle forms

bool HasRange(int type)
{
    return type == KELVARON_BUTTON_SLIDER || type == KELVARON_BUTTON_PROGRESS;
}

// The tiles a type needs, loaded from name + suffix; null when one is missing.
ButtonTiles* LoadTiles(int dpf, const char* name, int type)
{
    // The parentheses zero the struct, so roles not loaded yet are null if loading stops halfway.
    ButtonTiles* t = new ButtonTiles();
    t->users = 1;
    for (int r = 0; r < kRoleCount; r++)
    {
        // Only the complex type has a Select tile; for the others the entry stays null, and users
        // of the table must test for that.
        if (r == kRoleSelect && type != KELVARON_BUTTON_COMPLEX)
            continue;
        // Create limits the name to 24 characters, so name, two-character suffix and terminator
        // take at most 27 bytes.
        char block[40];
        std::snprintf(block, sizeof(block), "%s%s", name, kSuffix[r]);
        t->tile[r] = new Kelvaron_CTile();
        if (!t->tile[r]->Load(dpf, block, "TILB2"))
        {
            // ReleaseTiles works on a record, so a temporary one carries the table. With users at
            // 1 this drop is the last, which frees the tiles loaded so far and the one that
            // failed, already stored in the table.
            ButtonRecord holder = {};
            holder.tiles = t;
            ReleaseTiles(&holder);
            return 0;
        }
    }
    return t;
}

// Slot for a new widget: a master slot or one of the current layer; null when full.
ButtonRecord* FreeSlot(ButtonState* s, unsigned char master, int* slot)
{
    // Takes the lowest free slot. The slot is not marked as used here; that happens in Fill, after
    // the tiles have loaded.
    ButtonRecord* table = master ? s->masters : s->buttons[s->layer];
    int n = master ? kButtonMasters : kButtonSlots;
    for (*slot = 0; *slot < n; (*slot)++)
        if (table[*slot].free)
            return &table[*slot];
    return 0;
}

// Reads the colour as 0xRRGGBB and maps it to the screen's format: 0xFF8000 gives red 255, green
// 128, blue 0. Without a screen the number is kept unmapped.
Uint32 MapSelectColour(Uint32 c)
{
    if (!Kelvaron.screen)
        return c;
    return SDL_MapRGB(Kelvaron.screen->format, Uint8(c >> 16), Uint8(c >> 8), Uint8(c));
}

// Record fields from the creation record (step "fill" of Create). Ranges are
// kept in 0..255 and values in 0..range so no later division or cell loop
// runs on a value the widget cannot show.
void Fill(ButtonRecord* b, const IButtonNew* n, const char* name, ButtonTiles* tiles)
{
    // Fields not assigned in this function keep their free-slot defaults, such as state 1 and
    // mouse mask 1.
    b->function = n->function;
    b->key = n->key;
    b->type = n->type;
    b->colorSelect = MapSelectColour(n->colorSelect);
    b->x = n->posX;
    b->y = n->posY;
    b->free = 0;
    b->tiles = tiles;
    b->visible = 1;
    std::strcpy(b->name, name);
    // The Normal tile is present for each type, because LoadTiles fails without it.
    int w = tiles->tile[kRoleNormal]->GetSizeX(), h = tiles->tile[kRoleNormal]->GetSizeY();
    if (HasRange(n->type))
    {
        // The range is clamped first because the value is then limited by the clamped result:
        // range 300 with value 280 becomes 255 and 255.
        b->range = Sint16(n->range < 0 ? 0 : n->range > 255 ? 255 : n->range);
        b->value = n->value < 0 ? 0 : n->value > b->range ? b->range : n->value;
    }
    else if (n->type == KELVARON_BUTTON_CHECK)
        b->range = KELVARON_BUTTON_STATE_NORMAL;
    else if (n->type == KELVARON_BUTTON_INPUT)
    {
        // Input boxes reuse value and range as horizontal and vertical insets. A 100 by 20 tile
        // with insets 5 and 3 gives textX 5, textW 100 - 10 - 1 = 89, textY 3 and textH 14.
        Sint16 hm = Sint16(n->value & 0xFFFF), vm = n->range;
        b->textX = hm;
        b->textW = Sint16(w - 2 * hm - 1);
        b->textY = vm;
        b->textH = Sint16(h - 2 * vm);
    }
    // Must come after position and tiles are set, since the selection box is computed from both.
    ButtonPlace(b);
}

} // namespace

// Returns the new ID, or -1 after logging the reason. The record is written only once the tiles
// have loaded, so a failure at any step leaves the slot free.
int Kelvaron_IButton::Create(IButtonNew* n, const char* name, unsigned char master, int dpf)
{
    unsigned int at = kelvaron::AddressOf(n);
    const char* nm = name ? name : "";
    const char* path = PathOf(dpf);
    // The comma makes each of these returns log first and then yield -1, whatever Msg returns.
    if (!n || dpf <= 0 || !name || !IStuffDPF || n->colorSelect == 0xFFFFFFFFu || !ValidButtonType(n->type))
        return ILogSystem.Msg(0, " . [IButton->Create(0x%x,'%s',%d,'%s')] Error: wrong parameters.\n", at, nm, master,
                              path), -1;
    if (std::strlen(name) > std::size_t(kButtonNameMax))
        return ILogSystem.Msg(0, " . [IButton->Create(0x%x,'%s',%d,'%s')] Error: button name too long, limit on 25 characters.\n",
                              at, nm, master, path), -1;
    int slot = 0;
    ButtonRecord* b = FreeSlot(st_, master, &slot);
    if (!b && master)
        return ILogSystem.Msg(2, " . [IButton->Create(0x%x,'%s',%d,'%s')] Warning: we have reached the maximum master buttons limit(%d).\n",
                              at, nm, master, path, kButtonMasters), -1;
    if (!b)
        return ILogSystem.Msg(2, " . [IButton->Create(0x%x,'%s',%d,'%s')] Warning: we have reached maximum buttons number(%d) in this layer(%d).\n",
                              at, nm, master, path, kButtonSlots, st_->layer), -1;
    ButtonTiles* tiles = LoadTiles(dpf, name, n->type);
    if (!tiles)
        return ILogSystem.Msg(0, " . [IButton->Create(0x%x,'%s',%d,'%s')] Error: we could not find valid tiles for this kind of button.\n",
                              at, nm, master, path), -1;
    Fill(b, n, name, tiles);
    // IDs encode the place of the record. Master slot 3 gets 1003; layer 2, slot 5 gets 2 * 100 +
    // 5 + 1 = 206. The highest working ID is 732, so the two ranges do not meet.
    if (master)
        b->id = kButtonMasterBase + slot;
    else
    {
        b->id = st_->layer * 100 + slot + 1;
        // Counts working buttons only; masters are left out.
        st_->count++;
    }
    Kelvaron.RenderNeeded(1);
    ILogSystem.Msg(5, " . [IButton->Create(0x%x,'%s',%d,'%s')] Info: created new button(%d).\n", at, nm, master, path,
                   b->id);
    return b->id;
}

int Kelvaron_IButton::Create(IButtonNew* n, const char* name, unsigned char master, const char* dpfName)
{
    // The special result separates a package that did not open, logged below, from a -1 of the
    // handle form, which has logged its own reason.
    int id = WithPackage(dpfName, false, kNotOpened, [&](int dpf) { return Create(n, name, master, dpf); });
    if (id == kNotOpened)
        return ILogSystem.Msg(0, " . [IButton->Create(0x%x,'%s',%d,'%s')] Error: wrong parameters.\n",
                              kelvaron::AddressOf(n), name ? name : "", master, dpfName ? dpfName : ""), -1;
    return id;
}

// Reads a widget's description without creating the widget. Returns 1 when the block was found and
// decoded, else 0.
int Kelvaron_IButton::LoadHeader(int dpf, const char* name, IButtonNew* out)
{
    if (dpf <= 0 || !name || !out || !IStuffDPF)
        return 0;
    DPF_BlockData block = {};
    if (IStuffDPF->LoadBlock(dpf, "BUT", name, &block) == 0)
        return 0;
    // Decoding reads the block's data, so it has to finish before FreeBlock.
    bool ok = DecodeButtonNew(block.data, block.size, out);
    IStuffDPF->FreeBlock(&block);
    return ok ? 1 : 0;
}

int Kelvaron_IButton::LoadHeader(const char* dpfName, const char* name, IButtonNew* out)
{
    return WithPackage(dpfName, false, 0, [&](int dpf) { return LoadHeader(dpf, name, out); });
}

int Kelvaron_IButton::Load(int dpf, const char* name, unsigned char master)
{
    const char* nm = name ? name : "";
    if (dpf <= 0 || !name || !IStuffDPF || !BlockExists(dpf, name, "", "BUT"))
        return ILogSystem.Msg(0, " . [IButton->Load('%s','%s',%d)] Error: button not found.\n", PathOf(dpf), nm, master),
               -1;
    DPF_BlockData block = {};
    IButtonNew n = {};
    // Remembers whether the block was loaded, so that it is freed after a failed decode too, but
    // not after a failed load.
    bool read = IStuffDPF->LoadBlock(dpf, "BUT", name, &block) != 0;
    bool ok = read && DecodeButtonNew(block.data, block.size, &n);
    if (read)
        IStuffDPF->FreeBlock(&block);
    if (!ok)
        return ILogSystem.Msg(0, " . [IButton->Load('%s','%s',%d)] Error: load 'BUT' block of DPF failed!.\n",
                              PathOf(dpf), nm, master), -1;
    int id = Create(&n, name, master, dpf);
    ILogSystem.Msg(5, " . [IButton->Load('%s','%s',%d)] Info: added new button(%d).\n", PathOf(dpf), nm, master, id);
    return id;
}

// Returns 0 when the package cannot be opened and -1 when the handle form fails; neither is a
// widget ID, as those start at 1.
int Kelvaron_IButton::Load(const char* dpfName, const char* name, unsigned char master)
{
    return WithPackage(dpfName, false, 0, [&](int dpf) { return Load(dpf, name, master); });
}

// Writes the "BUT" block only when the package already holds the tiles the type needs. Returns 0
// for bad parameters, a negative code for the first failed check, otherwise the result of AddData.
int Kelvaron_IButton::Save(int dpf, const char* name, IButtonNew* n)
{
    if (!name || !n || dpf <= 0 || !IStuffDPF || !ValidButtonType(n->type) || std::strlen(name) > std::size_t(kButtonNameMax))
        return 0;
    if (!BlockExists(dpf, name, "_p", "TILB2"))
        return -3;
    if (!BlockExists(dpf, name, "_n", "TILB2"))
        return -2;
    if (!BlockExists(dpf, name, "_o", "TILB2"))
        return -4;
    if (n->type == KELVARON_BUTTON_COMPLEX && !BlockExists(dpf, name, "_s", "TILB2"))
        return -5;
    if (n->key > 321)
        return -6;
    // Out-of-range numbers are refused here, while Create clamps them.
    if (HasRange(n->type) && (n->range < 0 || n->range > 255 || n->value < 0 || n->value > n->range))
        return -7;
    // The block only points into this vector, so it must stay alive and unchanged until AddData
    // returns.
    std::vector<std::uint8_t> payload = EncodeButtonNew(*n);
    DPF_BlockData block = {};
    std::snprintf(block.name, sizeof(block.name), "%s", name);
    std::snprintf(block.type, sizeof(block.type), "BUT");
    block.compression = DPF_COMPRESSED;
    block.size = static_cast<unsigned int>(payload.size());
    block.data = payload.data();
    return IStuffDPF->AddData(dpf, &block);
}

int Kelvaron_IButton::Save(const char* dpfName, const char* name, IButtonNew* n)
{
    return WithPackage(dpfName, true, 0, [&](int dpf) { return Save(dpf, name, n); });
}

int Kelvaron_IButton::Delete(int dpf, const char* name)
{
    if (dpf <= 0 || !name || !IStuffDPF || !BlockExists(dpf, name, "", "BUT"))
        return 0;
    DeleteBlock(dpf, name, "", "BUT");
    if (std::strlen(name) > std::size_t(kButtonNameMax))
        return 0;
    // Each tile is looked up first, since a widget need not have all four; "_s" is required for
    // the complex type alone.
    for (const char* suffix : {"_p", "_n", "_o", "_s"})
        if (BlockExists(dpf, name, suffix, "TILB2"))
            DeleteBlock(dpf, name, suffix, "TILB2");
    return 1;
}

int Kelvaron_IButton::Delete(const char* dpfName, const char* name)
{
    return WithPackage(dpfName, false, 0, [&](int dpf) { return Delete(dpf, name); });
}
