#include "Kelvaron_IImage.h"

#include "Kelvaron_ILogSystem.h"

Kelvaron_IImage::Kelvaron_IImage()
{
    ILogSystem.Msg(5, " . [IImage] Interfaz created.\n");
}

Kelvaron_IImage::~Kelvaron_IImage()
{
    ILogSystem.Msg(5, " . [IImage] Interfaz deleted.\n");
}
