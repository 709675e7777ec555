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
