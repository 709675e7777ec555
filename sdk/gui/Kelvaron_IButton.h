#ifndef KELVARON_IBUTTON_H
#define KELVARON_IBUTTON_H

#include <SDL.h>

class Kelvaron_CFont;

// Widget types: one bit each, as stored in IButtonNew and "BUT" blocks.
enum
{
    KELVARON_BUTTON_NORMAL = 1,
    KELVARON_BUTTON_ICON = 2,       // deprecated; behaves as a normal button
    KELVARON_BUTTON_COMPLEX = 4,    // with its own hover tile
    KELVARON_BUTTON_SLIDER = 8,
    KELVARON_BUTTON_PROGRESS = 16,
    KELVARON_BUTTON_CHECK = 32,
    KELVARON_BUTTON_INPUT = 64
};

// Widget states (one at a time).
enum
{
    KELVARON_BUTTON_STATE_NORMAL = 1,
    KELVARON_BUTTON_STATE_SELECTED = 2,
    KELVARON_BUTTON_STATE_PRESSED = 4,
    KELVARON_BUTTON_STATE_ACTION = 8,
    KELVARON_BUTTON_STATE_DISABLED = 16
};

// Tile roles of a widget; 0 means all four where setting.
enum
{
    KELVARON_TILE_NORMAL = 1,
    KELVARON_TILE_SELECT = 2,
    KELVARON_TILE_PRESS = 4,
    KELVARON_TILE_OFF = 16
};

// Creation record of a widget. In a "BUT" block it is 24 bytes, little-endian:
// function (4, stored as 0), key, type, one unused byte, colorSelect, posX,
// posY, range, two unused bytes, value.
struct IButtonNew
{
    void (*function)(void*, void*); // action callback; never read from a file
    Uint16 key;                     // SDL key symbol, 0 none; at most 321 when saved
    Uint8 type;                     // one of the widget types
    Uint8 unused1;
    Uint32 colorSelect;             // 0x00RRGGBB selection rectangle, 0 none; 0xFFFFFFFF invalid
    Sint16 posX, posY;
    Sint16 range;                   // slider/progress bar 0..255; input box: vertical text margin
    Sint16 unused2;
    Sint32 value;                   // slider/progress bar 0..range; input box: horizontal text margin
};

namespace kelvaron
{
void UpdateWidgets();   // the main loop's logic step
}

// GUI widgets in 8 layers of 32 working buttons, plus 100 master buttons that
// are loaded once and cloned into layers (clones share the master's tiles).
// Working IDs are layer × 100 + slot + 1; master IDs 1000 + slot. An ID that
// does not resolve to a widget in use is ignored by setters and yields the
// getter's failure value. One instance, created by Kelvaron.Init and destroyed
// by Kelvaron.Quit, which frees every widget still alive.
class Kelvaron_IButton
{
public:
    Kelvaron_IButton();
    ~Kelvaron_IButton();
    Kelvaron_IButton(const Kelvaron_IButton&) = delete;
    Kelvaron_IButton& operator=(const Kelvaron_IButton&) = delete;

    // The widget's tiles are the "TILB2" blocks name + "_n", "_p", "_o" (and
    // "_s" for complex buttons). ID, or -1 on failure.
    int Create(IButtonNew* button, const char* name, unsigned char master, int dpf);
    int Create(IButtonNew* button, const char* name, unsigned char master, const char* dpfName);
    // Creates from the "BUT" block name: ID, -1 on failure (0 when the file does not open).
    int Load(int dpf, const char* name, unsigned char master);
    int Load(const char* dpfName, const char* name, unsigned char master);
    // 1 when the "BUT" block was read into button (its function null), else 0.
    int LoadHeader(int dpf, const char* name, IButtonNew* button);
    int LoadHeader(const char* dpfName, const char* name, IButtonNew* button);
    // The package's add result; 0 bad arguments, -2/-3/-4/-5 tile "_n"/"_p"/"_o"/"_s"
    // missing, -6 key above 321, -7 range or value out of bounds.
    int Save(int dpf, const char* name, IButtonNew* button);
    int Save(const char* dpfName, const char* name, IButtonNew* button);   // creates the package if needed
    // 1 when the widget's blocks were deleted, else 0.
    int Delete(int dpf, const char* name);
    int Delete(const char* dpfName, const char* name);

    int Clone(int masterID);           // new working ID in the current layer, -1 on failure
    void Remove(int id);               // working buttons only
    void RemoveAll();                  // every working button of the current layer
    void RemoveMaster(int id);         // 1000..1099, or every master for a negative ID

    int Draw();                        // ID of a widget that fired in this draw, else -1
    int Check();                       // first widget in the Action state, else -1
    int WhoIsSelected();               // first Selected, Pressed, or Disabled under the mouse; else -1

    void SetLayer(int layer);          // current layer, shown; the seven others hidden
    int GetLayer();
    void SetLayerVisibility(int layer, int flag);   // flag >= 1 shows, else hides
    int GetLayerVisibility(int layer);              // 1, 0, or -1 for a layer outside 0..7

    void SetState(int id, int state);
    int GetState(int id);              // a check button's check state (1, 4, 16); -1 unresolved
    void SetPosition(int id, int x, int y);
    void SetVisible(int id, int flag);
    void SetValue(int id, int value);  // sliders and progress bars; clamped to 0..range
    int GetValue(int id);              // -1 for other types
    int GetRange(int id);
    void SetKey(int id, int key);
    int GetKey(int id);                // 0 unresolved
    void SetMouseButtons(int id, int mask);   // 1..7: 1 left, 2 middle, 4 right
    int GetMouseButtons(int id);       // -1 unresolved
    void SetColorSelect(int id, int r, int g, int b);   // mapped with the Normal tile's format
    void SetColorSelect(int id, Uint32 color);          // already mapped
    Uint32 GetColorSelect(int id);     // 0 unresolved
    void SetAlpha(int id, int role, int alpha);
    int GetAlpha(int id, int role);    // -1 for role 0, a missing tile or unresolved
    void SetColorKey(int id, int role, int r, int g, int b);   // any -1 removes the key
    void SetColorKey(int id, int role, int key);
    int GetColorKey(int id, int role);
    SDL_Surface* GetSurface(int id, int role);   // borrowed; null for role 0 or a missing tile
    void SetFunction(int id, void (*function)(void*, void*), void* first, void* second);
    void SetText(int id, const char* text);       // input boxes with a font
    const char* GetText(int id);                  // null unless an input box with a font
    void SetTextFont(int id, Kelvaron_CFont* font);   // borrowed
    void SetTextRect(int id, SDL_Rect* rect);     // offsets from the widget, width, height
    void SetName(int id, const char* name);       // refused at 25 characters or more
    const char* GetName(int id);
    int GetNum();                      // working buttons
    void ForceDraw();                  // no effect
    // Masters + clones + working buttons; id -1 logs everything, -2 counts silently.
    int Info(int id);

private:
    friend void kelvaron::UpdateWidgets();
    void Update();                     // once per logic frame, from the main loop

    struct ButtonState* st_;   // owned
};

extern Kelvaron_IButton* IButton;

#endif
