#include "Kelvaron_ITimeSystem.h"

#include "Kelvaron_ILogSystem.h"

Kelvaron_ITimeSystem::Kelvaron_ITimeSystem()
{
    ILogSystem.Msg(5, " . [ITimeSystem] Interfaz created.\n");
}

Kelvaron_ITimeSystem::~Kelvaron_ITimeSystem()
{
    ILogSystem.Msg(5, " . [ITimeSystem] Interfaz deleted.\n");
}
