// Widget states from the main loop's input snapshot, once per logic frame.
#include "Kelvaron_IButton.h"

#include "Kelvaron_IButton_state.h"
#include "Kelvaron_Main.h"
#include "sdk/core/Kelvaron_Main_input.h"

namespace
{

// Rebuilds the state of each visible, enabled working widget from the current mouse and keyboard
// input. Update reads the time once and walks the visible layers; UpdateButton applies the mouse
// first and the shortcut key second, so the key can override the mouse. A mouse release only marks
// the callback as pending, and Draw fires it. Masters are not updated.
const Uint32 kKeyRepeatMs = 120;   // a held key fires once per this time; a shorter tap never

// Sliders, progress bars and input boxes ignore their key.
bool HasKey(int type)
{
    return type == KELVARON_BUTTON_NORMAL || type == KELVARON_BUTTON_ICON || type == KELVARON_BUTTON_COMPLEX ||
           type == KELVARON_BUTTON_CHECK;
}

} // namespace

namespace kelvaron
{

void UpdateButton(ButtonState* s, ButtonRecord* b, Uint32 now)
{
    b->lastState = b->state;
    b->state = KELVARON_BUTTON_STATE_NORMAL;
    if (MouseInside(b))
    {
        b->state = KELVARON_BUTTON_STATE_SELECTED;
        bool down = (Kelvaron.mouseButtons & b->mouseMask) != 0;
        bool wasDown = (Kelvaron.mousePrevButtons & b->mouseMask) != 0;
        // Down in the previous snapshot and up in this one is a release. An input box gets no
        // further than SELECTED here.
        if (b->type != KELVARON_BUTTON_INPUT && !down && wasDown)
        {
            b->state = KELVARON_BUTTON_STATE_ACTION;
            b->pending = 1;
        }
        else if (b->type != KELVARON_BUTTON_INPUT && down)
        {
            b->state = KELVARON_BUTTON_STATE_PRESSED;
            // While the button is held the state stays PRESSED, so the comparison at the end would
            // not ask for a redraw.
            if (b->type == KELVARON_BUTTON_SLIDER)
                Kelvaron.RenderNeeded(1);
        }
    }
    if (HasKey(b->type))
    {
        // Shortcuts rest while an input box is being edited, so typing does not press widgets.
        if (b->key && Kelvaron.GetKeystate(b->key) && !s->textFocus)
        {
            if (b->keyHold == 0)
                b->keyHold = now ? now : 1;   // 0 means up
            // A key down since 1000 shows PRESSED up to 1120; the first update after that gives
            // ACTION and restarts the wait.
            if (now <= b->keyHold + kKeyRepeatMs)
                b->state = KELVARON_BUTTON_STATE_PRESSED;
            else
            {
                b->state = KELVARON_BUTTON_STATE_ACTION;
                b->keyHold = 0;
            }
        }
        else
            b->keyHold = 0;
    }
    if (b->state != b->lastState)
        Kelvaron.RenderNeeded(1);
}

} // namespace kelvaron

void Kelvaron_IButton::Update()
{
    // Logic time while a recorded session runs, so replays press keys alike.
    Uint32 now = Uint32(kelvaron::InputTicks(Kelvaron, int(SDL_GetTicks())));
    for (int layer = 0; layer < kButtonLayers; layer++)
    {
        if (!st_->layerVisible[layer])
            continue;
        // Disabled widgets must be skipped, because UpdateButton begins by setting the state to
        // NORMAL and would enable them.
        for (ButtonRecord& b : st_->buttons[layer])
            if (!b.free && b.visible && b.state != KELVARON_BUTTON_STATE_DISABLED)
                kelvaron::UpdateButton(st_, &b, now);
    }
}
