#include "Kelvaron_IPrimitives.h"

#include "Kelvaron_ILogSystem.h"

Kelvaron_IPrimitives::Kelvaron_IPrimitives()
{
    ILogSystem.Msg(5, " . [IPrimitives] Interfaz created.\n");
}

Kelvaron_IPrimitives::~Kelvaron_IPrimitives()
{
    ILogSystem.Msg(5, " . [IPrimitives] Interfaz deleted.\n");
}
