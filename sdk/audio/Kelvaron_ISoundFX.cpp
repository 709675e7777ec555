#include "Kelvaron_ISoundFX.h"

#include "Kelvaron_ILogSystem.h"

Kelvaron_ISoundFX::Kelvaron_ISoundFX()
{
    ILogSystem.Msg(5, " . [ISoundFX] Interfaz created.\n");
}

Kelvaron_ISoundFX::~Kelvaron_ISoundFX()
{
    ILogSystem.Msg(5, " . [ISoundFX] Interfaz deleted.\n");
}
