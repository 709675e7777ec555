#include "Kelvaron_IVideo.h"

#include "Kelvaron_ILogSystem.h"

Kelvaron_IVideo::Kelvaron_IVideo()
{
    ILogSystem.Msg(5, " . [IVideo] Interfaz created.\n");
}

Kelvaron_IVideo::~Kelvaron_IVideo()
{
    ILogSystem.Msg(5, " . [IVideo] Interfaz deleted.\n");
}
