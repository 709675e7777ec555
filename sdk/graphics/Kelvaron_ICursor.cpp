#include "Kelvaron_ICursor.h"

#include "Kelvaron_ILogSystem.h"

Kelvaron_ICursor::Kelvaron_ICursor()
{
    ILogSystem.Msg(5, " . [ICursor] Interfaz created.\n");
}

Kelvaron_ICursor::~Kelvaron_ICursor()
{
    ILogSystem.Msg(5, " . [ICursor] Interfaz deleted.\n");
}

// No cursor can be loaded yet, so there is never a background under one to put
// back or to save.
int Kelvaron_ICursor::RestoreBG(SDL_Rect*) { return 0; }

void Kelvaron_ICursor::CopyBG() {}
