#include "Kelvaron_IButton.h"

#include "Kelvaron_ILogSystem.h"

Kelvaron_IButton::Kelvaron_IButton()
{
    ILogSystem.Msg(5, " . [IButton] Interfaz created.\n");
}

Kelvaron_IButton::~Kelvaron_IButton()
{
    ILogSystem.Msg(5, " . [IButton] Interfaz deleted.\n");
}
