#ifndef KELVARON_ICURSOR_H
#define KELVARON_ICURSOR_H

#include <SDL.h>

// Software cursors drawn over every frame.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_ICursor
{
public:
    Kelvaron_ICursor();
    ~Kelvaron_ICursor();
    Kelvaron_ICursor(const Kelvaron_ICursor&) = delete;
    Kelvaron_ICursor& operator=(const Kelvaron_ICursor&) = delete;

    // Hooks of the SDK's screen drawing, not for applications. RestoreBG puts the
    // background under the cursor back when the cursor lies in `area` (null: any
    // area); 1 when it did, 0 otherwise. CopyBG saves the background under the
    // cursor again; call it after drawing when RestoreBG returned 1.
    int RestoreBG(SDL_Rect* area);
    void CopyBG();
};

extern Kelvaron_ICursor* ICursor;

#endif
