// Setters and getters of single widgets.
#include "Kelvaron_IButton.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_CTile.h"
#include "Kelvaron_IButton_state.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <cstring>

using namespace kelvaron;

namespace
{

// Reads and changes one widget at a time. Each public method resolves its ID with ButtonInUse;
// when no widget in use has that ID, setters do nothing and getters return -1, 0 or null. Tile
// settings go through RoleTile or ForRoleTiles to the ButtonTiles that a master shares with its
// clones, so a change to one shows on the others. Check buttons keep their check state in the
// range field, which is why value and range access is limited to sliders and progress bars.
bool HasRange(const ButtonRecord* b)
{
    return b->type == KELVARON_BUTTON_SLIDER || b->type == KELVARON_BUTTON_PROGRESS;
}

// Accepts exactly one state bit; 0 and combinations such as 3 are refused.
bool ValidState(int s)
{
    return s == 1 || s == 2 || s == 4 || s == 8 || s == 16;
}

// The tile of a role, or null for role 0, an unknown role or a missing tile.
Kelvaron_CTile* RoleTile(ButtonRecord* b, int role)
{
    // The index is -1 for role 0 or an unknown role, so it is tested before it is used on the
    // table.
    int r = ButtonRoleIndex(role);
    return b && b->tiles && r >= 0 ? b->tiles->tile[r] : 0;
}

// Calls op on the role's tile, or on every tile for role 0.
template <typename Op>
void ForRoleTiles(ButtonRecord* b, int role, Op op)
{
    if (!b || !b->tiles)
        return;
    if (role == 0)
    {
        // Types without a Select tile have a null entry, which is skipped.
        for (Kelvaron_CTile* t : b->tiles->tile)
            if (t)
                op(t);
        return;
    }
    if (Kelvaron_CTile* t = RoleTile(b, role))
        op(t);
}

// Drops characters from the end until the text fits the box with room for one more.
void FitText(ButtonRecord* b)
{
    // With a 89 pixel box and an "m" 9 pixels wide, text may take 80 pixels. The caller must have
    // checked that a font is set.
    int room = b->textW - b->font->StringWidth("m");
    std::size_t n = std::strlen(b->text);
    // The test on n ends the loop when even an empty text is too wide, for example when the room
    // is negative; the text is then empty.
    while (n > 0 && b->font->StringWidth(b->text) > room)
        b->text[--n] = 0;
}

} // namespace

// Check buttons need extra steps because disabling must not lose their check state. It is kept in
// range, moved to value while disabled and moved back afterwards. Other types just take the new
// state.
void Kelvaron_IButton::SetState(int id, int state)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    if (!b || !ValidState(state))
        return;
    if (state == KELVARON_BUTTON_STATE_DISABLED)
        b->pending = 0;   // a frozen widget fires nothing
    if (b->type == KELVARON_BUTTON_CHECK)
    {
        if (b->range == KELVARON_BUTTON_STATE_DISABLED && b->state == KELVARON_BUTTON_STATE_DISABLED)
        {
            if (state == KELVARON_BUTTON_STATE_DISABLED)
                return;   // disabled twice: the saved check state stays
            // The requested state only ends the disabling; its value is not used. A button
            // disabled with check state 4 returns to 4 whichever other state is passed.
            b->range = Sint16(b->value);
            b->state = Uint8(b->value);
        }
        else if (state == KELVARON_BUTTON_STATE_DISABLED)
        {
            // Saved before the next line overwrites range.
            b->value = b->range;
            b->range = b->state = KELVARON_BUTTON_STATE_DISABLED;
        }
        else
            b->range = b->state = Uint8(state);
    }
    else
        b->state = Uint8(state);
    Kelvaron.RenderNeeded(1);
}

int Kelvaron_IButton::GetState(int id)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    if (!b)
        return -1;
    // A check button reports its check state from range, because Update keeps rewriting state from
    // the mouse and keyboard.
    return b->type == KELVARON_BUTTON_CHECK ? b->range : b->state;
}

void Kelvaron_IButton::SetPosition(int id, int x, int y)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    if (!b)
        return;
    b->x = Sint16(x);
    b->y = Sint16(y);
    // The selection box is stored in screen positions, so it would stay at the old place without
    // this.
    ButtonPlace(b);
    Kelvaron.RenderNeeded(1);
}

void Kelvaron_IButton::SetVisible(int id, int flag)
{
    if (ButtonRecord* b = ButtonInUse(st_, id))
    {
        b->visible = flag != 0;
        Kelvaron.RenderNeeded(1);
    }
}

void Kelvaron_IButton::SetValue(int id, int value)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    if (!b || !HasRange(b))
        return;
    // With range 100, a value of 150 becomes 100 and -5 becomes 0.
    b->value = value < 0 ? 0 : value > b->range ? b->range : value;
    Kelvaron.RenderNeeded(1);
}

// -1 is unambiguous, as stored values lie in 0..range.
int Kelvaron_IButton::GetValue(int id)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    return b && HasRange(b) ? b->value : -1;
}

int Kelvaron_IButton::GetRange(int id)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    return b && HasRange(b) ? b->range : -1;
}

// Stored for any type, but Update reads the key only for the types its HasKey accepts.
void Kelvaron_IButton::SetKey(int id, int key)
{
    if (ButtonRecord* b = ButtonInUse(st_, id))
        b->key = Uint16(key);
}

int Kelvaron_IButton::GetKey(int id)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    return b ? b->key : 0;
}

// A mask of 0 would match no button, so it is refused. Any button in the mask will do: 5 accepts
// left or right.
void Kelvaron_IButton::SetMouseButtons(int id, int mask)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    if (b && mask >= 1 && mask <= 7)
        b->mouseMask = Uint32(mask);
}

int Kelvaron_IButton::GetMouseButtons(int id)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    return b ? int(b->mouseMask) : -1;
}

// Maps the colour with the pixel format of the Normal tile's surface, so without that surface the
// old colour stays.
void Kelvaron_IButton::SetColorSelect(int id, int r, int g, int b)
{
    Kelvaron_CTile* normal = RoleTile(ButtonInUse(st_, id), KELVARON_TILE_NORMAL);
    if (normal && normal->GetSurface())
        SetColorSelect(id, SDL_MapRGB(normal->GetSurface()->format, Uint8(r), Uint8(g), Uint8(b)));
}

// Stores a pixel value as given, with no mapping.
void Kelvaron_IButton::SetColorSelect(int id, Uint32 color)
{
    if (ButtonRecord* b = ButtonInUse(st_, id))
        b->colorSelect = color;
}

// Returns 0 both for an unknown ID and for a widget without a select colour.
Uint32 Kelvaron_IButton::GetColorSelect(int id)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    return b ? b->colorSelect : 0;
}

void Kelvaron_IButton::SetAlpha(int id, int role, int alpha)
{
    ForRoleTiles(ButtonInUse(st_, id), role, [alpha](Kelvaron_CTile* t) { t->SetAlpha(alpha); });
}

int Kelvaron_IButton::GetAlpha(int id, int role)
{
    Kelvaron_CTile* t = RoleTile(ButtonInUse(st_, id), role);
    return t ? t->GetAlpha() : -1;
}

void Kelvaron_IButton::SetColorKey(int id, int role, int r, int g, int b)
{
    // A -1 in any one component is enough to pass -1 to the tile as the key, whatever the other
    // two hold.
    bool off = r == -1 || g == -1 || b == -1;
    ForRoleTiles(ButtonInUse(st_, id), role, [=](Kelvaron_CTile* t) {
        if (off)
            t->SetColorKey(-1);
        else
            t->SetColorKey(r, g, b);
    });
}

void Kelvaron_IButton::SetColorKey(int id, int role, int key)
{
    ForRoleTiles(ButtonInUse(st_, id), role, [key](Kelvaron_CTile* t) { t->SetColorKey(key); });
}

int Kelvaron_IButton::GetColorKey(int id, int role)
{
    Kelvaron_CTile* t = RoleTile(ButtonInUse(st_, id), role);
    return t ? t->GetColorKey() : -1;
}

SDL_Surface* Kelvaron_IButton::GetSurface(int id, int role)
{
    Kelvaron_CTile* t = RoleTile(ButtonInUse(st_, id), role);
    return t ? t->GetSurface() : 0;
}

// The arguments are kept as bare pointers, so they must stay valid until replaced or the widget is
// gone. A null function removes the callback.
void Kelvaron_IButton::SetFunction(int id, void (*function)(void*, void*), void* first, void* second)
{
    if (ButtonRecord* b = ButtonInUse(st_, id))
    {
        b->function = function;
        b->arg1 = first;
        b->arg2 = second;
    }
}

// Without a font the text cannot be measured, so the call is ignored until SetTextFont has been
// given one.
void Kelvaron_IButton::SetText(int id, const char* text)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    if (!b || !text || b->type != KELVARON_BUTTON_INPUT || !b->font)
        return;
    std::strncpy(b->text, text, kButtonTextMax);
    // strncpy adds no terminator when the source has 31 characters or more.
    b->text[kButtonTextMax] = 0;
    FitText(b);
    Kelvaron.RenderNeeded(1);
}

// Points into the record, so a later SetText changes what the caller sees.
const char* Kelvaron_IButton::GetText(int id)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    return b && b->type == KELVARON_BUTTON_INPUT && b->font ? b->text : 0;
}

void Kelvaron_IButton::SetTextFont(int id, Kelvaron_CFont* font)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    if (!b || b->type != KELVARON_BUTTON_INPUT)
        return;
    b->font = font;
    Kelvaron_CTile* normal = RoleTile(b, KELVARON_TILE_NORMAL);
    // A textY of 0 is taken as no vertical layout yet. For a tile 20 high and text 12 high, textY
    // becomes 8 / 2 + 1 = 5 and textH 20 - 10 + 1 = 11. An offset set earlier is kept when the
    // font changes.
    if (font && normal && b->textY == 0)
    {
        int h = normal->GetSizeY();
        b->textY = Sint16((h - font->StringHeight()) / 2 + 1);
        b->textH = Sint16(h - 2 * b->textY + 1);
    }
    Kelvaron.RenderNeeded(1);
}

// The rectangle is copied and is relative to the widget's position. Text already set is not fitted
// to it again until the next SetText.
void Kelvaron_IButton::SetTextRect(int id, SDL_Rect* rect)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    if (!b || !rect || b->type != KELVARON_BUTTON_INPUT)
        return;
    b->textX = rect->x;
    b->textY = rect->y;
    b->textW = Sint16(rect->w);
    b->textH = Sint16(rect->h);
}

void Kelvaron_IButton::SetName(int id, const char* name)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    if (!b || !name)
        return;
    // A longer name would overrun the record's field, so it is refused whole and the old name
    // stays.
    if (std::strlen(name) > std::size_t(kButtonNameMax))
    {
        ILogSystem.Msg(2, " . [IButton->SetName(%d,'%s')] Warning: button name too long, limit on 25 characters.\n", id,
                       name);
        return;
    }
    std::strcpy(b->name, name);
}

const char* Kelvaron_IButton::GetName(int id)
{
    ButtonRecord* b = ButtonInUse(st_, id);
    return b ? b->name : 0;
}
