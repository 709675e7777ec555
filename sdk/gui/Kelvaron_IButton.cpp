// Lifecycle of the widget interface, ID resolution, layers, clones and removal.
#include "Kelvaron_IButton.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_IButton_state.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <cstring>

namespace kelvaron
{

// Keeps widget records in fixed slots: a numeric ID resolves to a slot, and a record is either
// free or in use, never allocated or destroyed by itself. The tile sets hang off the records and
// are counted, because a clone is a copy of its master's record that points at the same set. The
// two sides are tied by masterLink, which holds the number of clones in a master but the master's
// ID in a clone. Freeing a slot therefore settles the link, then gives up the tiles, then resets
// the record, in that order.
void ResetButton(ButtonRecord* b, Uint8 visible)
{
    // Drops the tiles pointer without releasing it, so a record in use must go through
    // ReleaseTiles first.
    std::memset(b, 0, sizeof(*b));
    b->state = b->lastState = KELVARON_BUTTON_STATE_NORMAL;
    b->free = 1;
    b->mouseMask = 1;
    b->visible = visible;
}

// Pure arithmetic on the ID, without looking at whether the slot is in use. 305 gives layer 3,
// slot 4; 133 gives layer 1, slot 32, which is past the last slot and yields null.
ButtonRecord* ButtonSlot(ButtonState* s, int id)
{
    if (id >= kButtonMasterBase && id < kButtonMasterBase + kButtonMasters)
        return &s->masters[id - kButtonMasterBase];
    int layer = 0, slot = -1;
    if (id >= 1 && id <= 100)
        slot = id - 1;
    else if (id >= 101 && id <= 999)
    {
        layer = id / 100;
        slot = id % 100 - 1;   // 200, 300, ... name slot -1: nothing
    }
    if (layer >= kButtonLayers || slot < 0 || slot >= kButtonSlots)
        return 0;
    return &s->buttons[layer][slot];
}

// An ID is a position, not a serial number: once a slot is reused, the old ID resolves to the new
// widget.
ButtonRecord* ButtonInUse(ButtonState* s, int id)
{
    ButtonRecord* b = ButtonSlot(s, id);
    return b && !b->free ? b : 0;
}

// Turns the public one-bit role into an index for ButtonTiles::tile. Role 0 and combined bits give
// -1, which must not be used as an index.
int ButtonRoleIndex(int role)
{
    switch (role)
    {
    case KELVARON_TILE_NORMAL: return kRoleNormal;
    case KELVARON_TILE_SELECT: return kRoleSelect;
    case KELVARON_TILE_PRESS: return kRolePress;
    case KELVARON_TILE_OFF: return kRoleOff;
    default: return -1;
    }
}

// Accepts exactly one type bit; 0 and combinations such as 3 are refused.
bool ValidButtonType(int type)
{
    return type == 1 || type == 2 || type == 4 || type == 8 || type == 16 || type == 32 || type == 64;
}

// Derives the hit box from position, type and Normal tile size, so it is stale after a change to
// one of these until this runs again.
void ButtonPlace(ButtonRecord* b)
{
    Kelvaron_CTile* normal = b->tiles ? b->tiles->tile[kRoleNormal] : 0;
    int w = normal ? normal->GetSizeX() : 0, h = normal ? normal->GetSizeY() : 0;
    int x = b->x, y = b->y;
    for (int r = 0; r < kRoleCount; r++)
        if (b->tiles && b->tiles->tile[r] && (r != kRoleSelect || b->type == KELVARON_BUTTON_COMPLEX))
            b->tiles->tile[r]->SetPosition(x, y);
    // MouseInside excludes the edges: a check button 100 wide at x 10 gets 10 and 110, and is hit
    // from 11 to 109.
    int x1 = x, y1 = y, x2 = x + w, y2 = y + h;
    switch (b->type)
    {
    case KELVARON_BUTTON_NORMAL:
    case KELVARON_BUTTON_ICON:
        x2--;
        y2--;
        break;
    // The track ends do not react: 200 wide at x 10 gives a box from 35 to 185. The 25 has to
    // agree with kSliderMargin in the drawing code.
    case KELVARON_BUTTON_SLIDER:
        x1 = x + 25;
        x2 = x + w - 25;
        break;
    case KELVARON_BUTTON_PROGRESS: x1 = y1 = x2 = y2 = 0; break;   // never hit
    default: break;
    }
    b->x1 = Sint16(x1);
    b->y1 = Sint16(y1);
    b->x2 = Sint16(x2);
    b->y2 = Sint16(y2);
}

// Gives up one use of the set; the last user deletes it. With three users the count drops to 2 and
// the tiles stay.
void ReleaseTiles(ButtonRecord* b)
{
    ButtonTiles* t = b->tiles;
    // Cleared first, so a second call on the same record does nothing.
    b->tiles = 0;
    if (!t || --t->users > 0)
        return;
    for (Kelvaron_CTile* tile : t->tile)
        delete tile;
    delete t;
}

bool MouseInside(const ButtonRecord* b)
{
    int px = Kelvaron.mouseX, py = Kelvaron.mouseY;
    return b->x1 < px && px < b->x2 && b->y1 < py && py < b->y2;
}

} // namespace kelvaron

namespace
{

using namespace kelvaron;

// Frees a working slot. An orphan clone (master gone) touches no master.
void FreeWorking(ButtonState* s, ButtonRecord* b)
{
    if (b->clone && b->masterLink)
    {
        ButtonRecord* m = ButtonInUse(s, b->masterLink);
        if (m && m->masterLink > 0)
            m->masterLink--;
    }
    // Must precede the reset, which would lose the pointer and leave the user count too high.
    ReleaseTiles(b);
    ResetButton(b, 0);
    // Counts working slots only; FreeMaster leaves it alone.
    s->count--;
}

int RemoveLayer(ButtonState* s, int layer)
{
    int removed = 0;
    for (ButtonRecord& b : s->buttons[layer])
        if (!b.free)
        {
            FreeWorking(s, &b);
            removed++;
        }
    return removed;
}

// The master's clones keep the shared tiles but lose their link: removing them
// later must not change whichever master takes the slot next.
void FreeMaster(ButtonState* s, ButtonRecord* m)
{
    // Has to run before the reset below, which zeroes the m->id compared here.
    for (auto& layer : s->buttons)
        for (ButtonRecord& b : layer)
            if (!b.free && b.clone && b.masterLink == m->id)
                b.masterLink = 0;
    // Ends only the master's own use; the tiles live on while a clone holds them.
    ReleaseTiles(m);
    ResetButton(m, 1);
}

} // namespace

Kelvaron_IButton::Kelvaron_IButton() : st_(new ButtonState())
{
    // An empty slot is one with free set to 1, so zeroed memory alone would read as in use.
    for (auto& layer : st_->buttons)
        for (ButtonRecord& b : layer)
            ResetButton(&b, 1);
    for (ButtonRecord& m : st_->masters)
        ResetButton(&m, 1);
    st_->layerVisible[0] = 1;
    // No render request yet: with no widget there is nothing to draw, and each
    // Create or Clone asks for its own.
    ILogSystem.Msg(5, " . [IButton] Interfaz created.\n");
}

Kelvaron_IButton::~Kelvaron_IButton()
{
    // -2 counts without logging; the full report follows only if something is left, and before the
    // records are wiped.
    int left = ButtonInfo(st_, -2);
    if (left > 0)
    {
        ILogSystem.Msg(2, " . [IButton] Warning! your application has left %d buttons without deleting.\n", left);
        ButtonInfo(st_, -1);
    }
    // Silent: the warning above already names what was left.
    for (int layer = 0; layer < kButtonLayers; layer++)
        RemoveLayer(st_, layer);
    // Masters come after the layers, so no clone is left to unlink.
    for (ButtonRecord& m : st_->masters)
        if (!m.free)
            FreeMaster(st_, &m);
    delete st_;
    ILogSystem.Msg(5, " . [IButton] Interfaz deleted.\n");
}

int Kelvaron_IButton::Clone(int masterID)
{
    ButtonRecord* m = masterID >= kButtonMasterBase ? ButtonInUse(st_, masterID) : 0;
    if (!m)
        return ILogSystem.Msg(0, " . [IButton->Clone(%d)] Error: master button not found.\n", masterID), -1;
    int slot = 0;
    while (slot < kButtonSlots && !st_->buttons[st_->layer][slot].free)
        slot++;
    if (slot == kButtonSlots)
        return ILogSystem.Msg(2, " . [IButton->Clone(%d)] Warning: we have reached maximum buttons number(%d) in this layer(%d).\n",
                              masterID, kButtonSlots, st_->layer), -1;
    ButtonRecord* b = &st_->buttons[st_->layer][slot];
    *b = *m;
    // The record copy duplicated the tiles pointer, so the set gains a user; otherwise the first
    // removal would delete tiles still in use.
    b->tiles->users++;
    // Layer 2, slot 4 becomes ID 205.
    b->id = st_->layer * 100 + slot + 1;
    b->clone = 1;
    // Overwrites the clone count copied from the master with the master's ID.
    b->masterLink = m->id;
    m->masterLink++;
    st_->count++;
    Kelvaron.RenderNeeded(1);
    ILogSystem.Msg(5, " . [IButton->Clone(%d)] Info: added new clone button(%d).\n", masterID, slot);
    return b->id;
}

void Kelvaron_IButton::Remove(int id)
{
    ButtonRecord* b = id < kButtonMasterBase ? ButtonInUse(st_, id) : 0;
    if (!b)
        return;
    FreeWorking(st_, b);
    Kelvaron.RenderNeeded(1);
    ILogSystem.Msg(5, " . [IButton->Remove(%d)] Info: button was deleted.\n", id);
}

void Kelvaron_IButton::RemoveAll()
{
    int removed = RemoveLayer(st_, st_->layer);
    Kelvaron.RenderNeeded(1);
    ILogSystem.Msg(5, " . [IButton->Remove()] Info: %d buttons of layer %d were deleted.\n", removed, st_->layer);
}

void Kelvaron_IButton::RemoveMaster(int id)
{
    if (id < 0)
    {
        for (ButtonRecord& m : st_->masters)
            if (!m.free)
                RemoveMaster(m.id);
        return;
    }
    ButtonRecord* m = id >= kButtonMasterBase ? ButtonInUse(st_, id) : 0;
    if (!m)
        return;
    // Only a warning: the removal goes ahead and the clones keep working as orphans.
    if (m->masterLink > 0)
        ILogSystem.Msg(2, " . [IButton->RemoveMaster(%d)] Warning: this master button still has %d cloned buttons!\n", id,
                       m->masterLink);
    FreeMaster(st_, m);
    // Logs the parameter, since the reset has zeroed m->id.
    ILogSystem.Msg(5, " . [IButton->RemoveMaster(%d)] Info: master button deleted.\n", id);
}

void Kelvaron_IButton::SetLayer(int layer)
{
    if (layer < 0 || layer >= kButtonLayers)
    {
        ILogSystem.Msg(2, " . [IButton->SetLayer(%d)] Warning: there are only layers 0 to 7.\n", layer);
        return;
    }
    st_->layer = layer;
    // Also undoes earlier SetLayerVisibility calls for the other layers.
    for (int l = 0; l < kButtonLayers; l++)
        st_->layerVisible[l] = l == layer;
    Kelvaron.RenderNeeded(1);
}

int Kelvaron_IButton::GetLayer() { return st_->layer; }

// Leaves the current layer unchanged, so Clone and RemoveAll still act on it even when it is
// hidden.
void Kelvaron_IButton::SetLayerVisibility(int layer, int flag)
{
    if (layer < 0 || layer >= kButtonLayers)
    {
        ILogSystem.Msg(2, " . [IButton->SetLayerVisibility(%d,%d)] Warning: there are only layers 0 to 7.\n", layer, flag);
        return;
    }
    st_->layerVisible[layer] = flag >= 1;
    Kelvaron.RenderNeeded(1);
}

int Kelvaron_IButton::GetLayerVisibility(int layer)
{
    if (layer < 0 || layer >= kButtonLayers)
        return -1;
    return st_->layerVisible[layer];
}

int Kelvaron_IButton::GetNum() { return st_->count; }

void Kelvaron_IButton::ForceDraw() {}

int Kelvaron_IButton::Info(int id) { return ButtonInfo(st_, id); }

namespace kelvaron
{

// Reaches the private Update as a friend; does nothing while IButton is null.
void UpdateWidgets()
{
    if (IButton)
        IButton->Update();
}

} // namespace kelvaron
