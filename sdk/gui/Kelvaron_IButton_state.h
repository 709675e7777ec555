#ifndef KELVARON_IBUTTON_STATE_H
#define KELVARON_IBUTTON_STATE_H

// Private state of the widget interface, shared by its sources.
#include "Kelvaron_IButton.h"

#include <SDL.h>

class Kelvaron_CTile;

const int kButtonLayers = 8;
const int kButtonSlots = 32;
const int kButtonMasters = 100;
const int kButtonMasterBase = 1000;
const int kButtonNameMax = 24;   // characters, without the terminator
const int kButtonTextMax = 31;

// Index into ButtonTiles::tile of each role.
enum ButtonRole
{
    kRoleNormal,
    kRoleSelect,
    kRolePress,
    kRoleOff,
    kRoleCount
};

// A widget's tiles, shared by a master and its clones. The last user frees
// them, so a clone that outlives its master still draws.
struct ButtonTiles
{
    Kelvaron_CTile* tile[kRoleCount];   // owned; null where the type has no such tile
    int users;                          // records pointing here
};

struct ButtonRecord
{
    void (*function)(void*, void*);   // borrowed; null none
    Uint16 key;                       // SDL key symbol, 0 none
    Uint8 type;
    Uint32 colorSelect;               // pixel value in the screen's format, 0 none
    Sint16 x, y;                      // pixels, screen position
    Sint16 range;                     // sliders, progress bars 0..255; check buttons: check state
    Uint8 visible;
    Uint8 clone;                      // 1 for a clone
    Sint32 value;                     // sliders, progress bars 0..range; check buttons: state saved while disabled
    int id;
    Uint8 free;                       // 1 slot free
    Uint8 state, lastState;
    Sint16 x1, y1, x2, y2;            // selection box, exclusive on every side
    Uint32 keyHold;                   // ms when the key went down, 0 up
    ButtonTiles* tiles;               // shared (see ButtonTiles); null when free
    char text[kButtonTextMax + 1];
    Kelvaron_CFont* font;             // borrowed
    Sint16 textX, textY, textW, textH;   // pixels, offsets from x, y and size
    char name[kButtonNameMax + 1];
    int masterLink;                   // clone: master ID (0 once the master is gone); master: clone count
    void* arg1;                       // callback arguments; borrowed
    void* arg2;
    Uint32 mouseMask;                 // SDL button masks 1..7
    Uint32 pending;                   // 1 after a mouse release, until Draw fires it
};

struct ButtonState
{
    Uint8 layerVisible[kButtonLayers];
    ButtonRecord buttons[kButtonLayers][kButtonSlots];
    ButtonRecord masters[kButtonMasters];
    int layer;       // current layer 0..7
    int textFocus;   // 1 while an input box is being edited
    int count;       // working buttons in use
};

namespace kelvaron
{

// A free slot: everything zero except state and last state 1, free 1, mouse mask 1.
void ResetButton(ButtonRecord* b, Uint8 visible);
// The record an ID names, in use or not; null when it names nothing.
ButtonRecord* ButtonSlot(ButtonState* s, int id);
// The record an ID names when in use, else null.
ButtonRecord* ButtonInUse(ButtonState* s, int id);
// Index of a role value (1, 2, 4, 16), or -1.
int ButtonRoleIndex(int role);
bool ValidButtonType(int type);
// Recomputes the selection box (and an input box's text rectangle is not
// touched) from the position and the Normal tile's size.
void ButtonPlace(ButtonRecord* b);
// Drops one user of the tiles; the last frees them.
void ReleaseTiles(ButtonRecord* b);
bool MouseInside(const ButtonRecord* b);
void UpdateButton(ButtonState* s, ButtonRecord* b, Uint32 now);
int DrawButton(ButtonState* s, ButtonRecord* b);
// Count of masters + clones + working buttons, logged unless id is -2.
int ButtonInfo(ButtonState* s, int id);

} // namespace kelvaron

#endif
