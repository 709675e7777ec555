#include "Kelvaron_IStuffDPF.h"

#include "Kelvaron_ILogSystem.h"

Kelvaron_IStuffDPF::Kelvaron_IStuffDPF() : st_(0)
{
    ILogSystem.Msg(5, " . [IStuffDPF] Interfaz created.\n");
}

Kelvaron_IStuffDPF::~Kelvaron_IStuffDPF()
{
    ILogSystem.Msg(5, " . [IStuffDPF] Interfaz deleted.\n");
}
