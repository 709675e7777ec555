#include "Kelvaron_IScreenFX.h"

#include "Kelvaron_ILogSystem.h"

Kelvaron_IScreenFX::Kelvaron_IScreenFX()
{
    ILogSystem.Msg(5, " . [IScreenFX] Interfaz created.\n");
}

Kelvaron_IScreenFX::~Kelvaron_IScreenFX()
{
    ILogSystem.Msg(5, " . [IScreenFX] Interfaz deleted.\n");
}
