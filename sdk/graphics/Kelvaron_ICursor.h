#ifndef KELVARON_ICURSOR_H
#define KELVARON_ICURSOR_H

#include <SDL.h>

// Placement rules: where the image stands for the mouse position (x, y).
enum
{
    KELVARON_CURSOR_NORMAL = 0,    // top-left corner at (x, y)
    KELVARON_CURSOR_HOTX = 1,      // (x - width, y)
    KELVARON_CURSOR_HOTY = 2,      // (x, y - height)
    KELVARON_CURSOR_HOTXY = 3,     // (x - width, y - height)
    KELVARON_CURSOR_CENTER = 4     // centred on (x, y)
};

// Software cursors drawn over every frame: up to 32 images, one selected.
// With auto-restore the screen under the cursor is kept, so that a still
// cursor costs nothing and a moved one three small blits.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit;
// call Init once the screen exists.
class Kelvaron_ICursor
{
public:
    Kelvaron_ICursor();
    ~Kelvaron_ICursor();
    Kelvaron_ICursor(const Kelvaron_ICursor&) = delete;
    Kelvaron_ICursor& operator=(const Kelvaron_ICursor&) = delete;

    void Init();    // hides the system pointer; needs the screen
    void Close();   // deletes every cursor, shows the system pointer again

    // The new cursor's index 0..31, or 255. Types outside 0..4 are limited.
    // An image without alpha and without colour key is transparent where it
    // equals its top-left pixel.
    unsigned char Create(SDL_Surface* surface, signed char type);
    unsigned char Create(const char* file, signed char type);   // BMP or PNG
    unsigned char Load(int handle, const char* name, signed char type);   // an "IMG" block
    unsigned char Load(const char* package, const char* name, signed char type);
    void Delete(unsigned char index);
    void Select(unsigned char index);   // also shows the cursor
    void ChangeType(unsigned char index, signed char type);
    void Show();
    void Hide();
    void SetPosition(int x, int y);     // moves the mouse
    // The mouse is kept within a <= x <= c and b <= y <= d.
    void ClipRegion(int a, int b, int c, int d);
    void AutoRestore(unsigned char on);
    void SetSmooth(unsigned char on);   // interpolate between logic frames
    // Saves the screen under the cursor again (after the application drew
    // over it without the SDK) and draws the cursor at the next render.
    void Invalidate();
    void Info();   // description into the log

    // Hooks of the SDK's screen drawing and main loop, not for applications.
    // RestoreBG puts the background under the cursor back when the cursor lies
    // in `area` (null: any area); 1 when it did, 0 otherwise. CopyBG saves the
    // background under the cursor again; call it after drawing when RestoreBG
    // returned 1. Update draws the cursor before the flip; SaveCoordinates
    // takes the mouse position of the previous logic step.
    int RestoreBG(SDL_Rect* area);
    void CopyBG();
    void Update();
    void SaveCoordinates(int x, int y);

private:
    struct CursorState* st_;   // owned
};

extern Kelvaron_ICursor* ICursor;

#endif
