// Drawing widgets by state and type, through tiles, fonts and primitives.
#include "Kelvaron_IButton.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_CTile.h"
#include "Kelvaron_IButton_state.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_Main.h"

#include <cstring>

namespace
{

using namespace kelvaron;

// Renders the widgets of the shown layers and reports which one fired. Draw visits the slots; for
// each visible widget DrawButton first settles a waiting mouse release, then DrawByState picks
// tiles by state and type. Drawing also changes data: a pressed slider takes its value from the
// mouse, and an input box being edited reads the keyboard. The textFocus flag is cleared at the
// start of a pass and set by an edited box, which affects the idle boxes drawn after it. Check and
// WhoIsSelected only read the states left by the logic step.
const int kSliderMargin = 25;   // pixels at each end of a track outside the knob's travel

Kelvaron_CTile* Tile(ButtonRecord* b, int role)
{
    return b->tiles ? b->tiles->tile[role] : 0;
}

// Sets the position on every draw, because clones share tile objects and the last position may
// belong to another widget. A missing tile draws nothing.
void DrawTileAt(ButtonRecord* b, int role, int x, int y)
{
    if (Kelvaron_CTile* t = Tile(b, role))
    {
        t->SetPosition(x, y);
        t->Draw(Kelvaron.screen, 0);
    }
}

// A negative range ends at 0: value 3 with range -5 becomes 0, while value 300 with range 255
// becomes 255.
void ClampValue(ButtonRecord* b)
{
    if (b->value < 0)
        b->value = 0;
    if (b->value > b->range)
        b->value = b->range < 0 ? 0 : b->range;
}

// The knob follows the mouse; a track of no travel or a range of 0 holds it at 0.
void SliderFromMouse(ButtonRecord* b)
{
    int travel = Tile(b, kRoleNormal)->GetSizeX() - 2 * kSliderMargin;
    if (b->range <= 0 || travel <= 0)
    {
        b->value = 0;
        return;
    }
    // Half a step is added so the value rounds to the nearest stop. With travel 200 and range 10
    // the step is 20; a mouse 51 pixels past the margin gives t = 61, and 61 * 10 / 200 = 3.
    int step = int(float(travel) / float(b->range));
    int t = int(float(Kelvaron.mouseX - b->x - kSliderMargin) + float(step) * 0.5f);
    b->value = t * b->range / travel;
    // The mouse may be beyond either end of the track during a drag.
    ClampValue(b);
}

void DrawSlider(ButtonRecord* b)
{
    // Needed before the knob is placed: a value outside 0..range would put it off the track.
    ClampValue(b);
    DrawTileAt(b, kRoleNormal, b->x, b->y);
    Kelvaron_CTile* track = Tile(b, kRoleNormal);
    Kelvaron_CTile* knob = Tile(b, kRolePress);
    int w = track->GetSizeX(), h = track->GetSizeY();
    int kx = b->x + kSliderMargin;
    // The knob's width is taken off the travel so that it stops at the right margin. Track 250,
    // knob 20, range 10, value 5: (250 - 50 - 20) * 5 / 10 = 90 pixels past the left margin. The
    // test also avoids dividing by 0.
    if (b->range > 0)
        kx += (w - 2 * kSliderMargin - knob->GetSizeX()) * b->value / b->range;
    DrawTileAt(b, kRolePress, kx, b->y + h / 2 - knob->GetSizeY() / 2);
}

// range cells, one Normal-tile width apart; role -1 picks filled or empty by value.
void DrawCells(ButtonRecord* b, int role)
{
    int step = Tile(b, kRoleNormal)->GetSizeX();
    for (int k = 0; k < b->range; k++)
    {
        // Range 5 and value 3 draw cells 0 to 2 with the Normal tile and cells 3 and 4 with the
        // Press tile.
        int r = role >= 0 ? role : k < b->value ? kRoleNormal : kRolePress;
        DrawTileAt(b, r, b->x + k * step, b->y);
    }
    // The cells moved the tiles along the bar; this puts them back at the widget's origin.
    for (int r = 0; r < kRoleCount; r++)
        if (Tile(b, r))
            Tile(b, r)->SetPosition(b->x, b->y);
}

SDL_Rect TextClip(const ButtonRecord* b)
{
    // Negative sizes become 0 before the cast, since -1 as Uint16 would be a clip 65535 wide.
    SDL_Rect r = {Sint16(b->x + b->textX), Sint16(b->y + b->textY), Uint16(b->textW > 0 ? b->textW : 0),
                  Uint16(b->textH > 0 ? b->textH : 0)};
    return r;
}

void DrawInputIdle(ButtonState* s, ButtonRecord* b)
{
    // Skipped once an edited box has been drawn in this pass, so this call does not follow that
    // box's RenderNeeded(2).
    if (!s->textFocus)
        Kelvaron.RenderNeeded(0);
    DrawTileAt(b, kRoleNormal, b->x, b->y);
    if (!b->font)
        return;
    SDL_Rect clip = TextClip(b);
    b->font->PutString(Kelvaron.screen, clip.x, clip.y, b->text, &clip);
}

void Type(ButtonRecord* b)
{
    int key = Kelvaron.GetKeyPressed(150);
    std::size_t n = std::strlen(b->text);
    // Backspace (8) and Delete (127) both remove the last character; there is no movable cursor.
    if ((key == 127 || key == 8) && n > 0)
        b->text[--n] = 0;
    const char* s = Kelvaron.GetKeyName(key);
    if (n >= std::size_t(kButtonTextMax) || !s)
        return;
    // Width the text would have with the new key: 4 characters, kerning 2, text 40 and key 10 give
    // 8 + 40 + 10 = 58, which fits a textW of 60 but not 59.
    int width = int(n) * b->font->GetKerning() + b->font->StringWidth(b->text) + b->font->StringWidth(s);
    // A key name can be longer than one character, so its whole length is tested before strcat.
    if (width < b->textW - 1 && n + std::strlen(s) <= std::size_t(kButtonTextMax))
        std::strcat(b->text, s);
}

void DrawInputEditing(ButtonState* s, ButtonRecord* b)
{
    if (b->font)
        Type(b);
    DrawTileAt(b, kRolePress, b->x, b->y);
    if (b->font)
    {
        SDL_Rect clip = TextClip(b);
        // The cursor blinks once a second: shown for the first 500 ms, hidden for the rest. At
        // 1700 ms the remainder is 700, so it is hidden.
        int ms = int(SDL_GetTicks()) - Kelvaron.startTicks;
        unsigned char show = ms % 1000 <= 500;
        b->font->PutStringWithCursor(Kelvaron.screen, clip.x, clip.y, b->text, int(std::strlen(b->text)), &clip, show);
    }
    Kelvaron.RenderNeeded(2);
    s->textFocus = 1;
}

bool IsPush(int type)
{
    return type == KELVARON_BUTTON_NORMAL || type == KELVARON_BUTTON_ICON || type == KELVARON_BUTTON_COMPLEX;
}

// A check button keeps its check state in range, apart from its widget state; 1 shows the Normal
// tile, other values the Press tile.
void DrawCheck(ButtonRecord* b, int checkState)
{
    DrawTileAt(b, checkState == KELVARON_BUTTON_STATE_NORMAL ? kRoleNormal : kRolePress, b->x, b->y);
}

void DrawSelected(ButtonState* s, ButtonRecord* b)
{
    switch (b->type)
    {
    case KELVARON_BUTTON_NORMAL:
    case KELVARON_BUTTON_ICON:
        DrawTileAt(b, kRoleNormal, b->x, b->y);
        // A colour of 0 means no rectangle. The hit box is reused as the outline, which is why
        // ButtonPlace ends it on the tile's last pixel for these types.
        if (b->colorSelect && IPrimitives)
            IPrimitives->RectangleColor(Kelvaron.screen, b->x1, b->y1, b->x2, b->y2, b->colorSelect);
        break;
    case KELVARON_BUTTON_COMPLEX: DrawTileAt(b, kRoleSelect, b->x, b->y); break;
    case KELVARON_BUTTON_SLIDER: DrawSlider(b); break;
    case KELVARON_BUTTON_PROGRESS: DrawTileAt(b, kRoleNormal, b->x, b->y); break;
    case KELVARON_BUTTON_CHECK: DrawCheck(b, b->range); break;
    // For an input box Selected means being edited, so keys are consumed here.
    case KELVARON_BUTTON_INPUT: DrawInputEditing(s, b); break;
    default: break;
    }
}

void DrawByState(ButtonState* s, ButtonRecord* b, int checkBefore)
{
    switch (b->state)
    {
    case KELVARON_BUTTON_STATE_NORMAL:
        if (IsPush(b->type))
            DrawTileAt(b, kRoleNormal, b->x, b->y);
        else if (b->type == KELVARON_BUTTON_SLIDER)
            DrawSlider(b);
        else if (b->type == KELVARON_BUTTON_PROGRESS)
            DrawCells(b, -1);
        else if (b->type == KELVARON_BUTTON_CHECK)
            DrawCheck(b, b->range);
        else if (b->type == KELVARON_BUTTON_INPUT)
            DrawInputIdle(s, b);
        break;
    case KELVARON_BUTTON_STATE_SELECTED: DrawSelected(s, b); break;
    case KELVARON_BUTTON_STATE_PRESSED:
        if (IsPush(b->type))
            DrawTileAt(b, kRolePress, b->x, b->y);
        else if (b->type == KELVARON_BUTTON_SLIDER)
        {
            // Dragging changes the value only here, so only when a render takes place.
            SliderFromMouse(b);
            DrawSlider(b);
        }
        else if (b->type == KELVARON_BUTTON_CHECK)
            DrawCheck(b, b->range);
        break;
    // A check button shows its state from before the toggle in this draw; the new one appears with
    // the next.
    case KELVARON_BUTTON_STATE_ACTION:
        if (IsPush(b->type))
            DrawTileAt(b, kRoleNormal, b->x, b->y);
        else if (b->type == KELVARON_BUTTON_SLIDER)
            DrawSlider(b);
        else if (b->type == KELVARON_BUTTON_CHECK)
            DrawCheck(b, checkBefore);
        break;
    case KELVARON_BUTTON_STATE_DISABLED:
        if (b->type == KELVARON_BUTTON_PROGRESS)
            DrawCells(b, kRoleOff);
        else
            DrawTileAt(b, kRoleOff, b->x, b->y);
        break;
    default: break;
    }
}

} // namespace

namespace kelvaron
{

// A mouse release fires at the first Draw after it, whatever state later
// logic frames left the widget in: a click is never lost to frames that ran
// without a render between them, nor fired twice.
int DrawButton(ButtonState* s, ButtonRecord* b)
{
    int fired = -1, checkBefore = b->range;
    if (b->pending)
    {
        // Cleared before the callback, so a draw started from inside it would not fire the same
        // release again.
        b->pending = 0;
        if (b->function)
            b->function(b->arg1, b->arg2);
        // Toggles 1 and 4 after the callback, which therefore runs with the old check state; 16
        // stays as it is.
        if (b->type == KELVARON_BUTTON_CHECK && (b->range == 1 || b->range == 4))
            b->range = Sint16(b->range == 1 ? 4 : 1);
        fired = b->id;
    }
    else if (b->state == KELVARON_BUTTON_STATE_ACTION && b->type != KELVARON_BUTTON_PROGRESS &&
             b->type != KELVARON_BUTTON_INPUT)
        fired = b->id;   // a key action: reported, no callback
    DrawByState(s, b, checkBefore);
    return fired;
}

} // namespace kelvaron

int Kelvaron_IButton::Draw()
{
    if (!Kelvaron.screen)
        return ILogSystem.Msg(0, " . [IButton->Draw()] Error: Kelvaron.screen was not initialized.\n"), -1;
    // A pending release is kept in its record and fires at the next draw that does render.
    if (!Kelvaron.IsRenderNeeded())
        return -1;
    st_->textFocus = 0;
    int result = -1;
    for (int layer = 0; layer < kButtonLayers; layer++)
    {
        if (!st_->layerVisible[layer])
            continue;
        for (ButtonRecord& b : st_->buttons[layer])
        {
            if (b.free || !b.visible)
                continue;
            int fired = DrawButton(st_, &b);
            // When several widgets fire in one pass, the last one drawn is returned, though each
            // callback has run.
            if (fired > 0)
                result = fired;
        }
    }
    return result;
}

// Looks at the state alone, so unlike Draw it misses a release whose Action state has already
// passed.
int Kelvaron_IButton::Check()
{
    for (int layer = 0; layer < kButtonLayers; layer++)
        if (st_->layerVisible[layer])
            for (ButtonRecord& b : st_->buttons[layer])
                if (!b.free && b.visible && b.state == KELVARON_BUTTON_STATE_ACTION)
                    return b.id;
    return -1;
}

// Searches from layer 0 up, so a lower layer wins over one drawn above it.
int Kelvaron_IButton::WhoIsSelected()
{
    for (int layer = 0; layer < kButtonLayers; layer++)
        if (st_->layerVisible[layer])
            for (ButtonRecord& b : st_->buttons[layer])
            {
                if (b.free || !b.visible)
                    continue;
                // Disabled says nothing about the mouse, so the position is tested separately.
                if (b.state == KELVARON_BUTTON_STATE_SELECTED || b.state == KELVARON_BUTTON_STATE_PRESSED ||
                    (b.state == KELVARON_BUTTON_STATE_DISABLED && kelvaron::MouseInside(&b)))
                    return b.id;
            }
    return -1;
}
