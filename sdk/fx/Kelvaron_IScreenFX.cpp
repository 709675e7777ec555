/*
 * Ties the shared primitives interface to the effects object: the constructor creates it when
 * absent, and the destructor deletes it only in that case.
 */
#include "Kelvaron_IScreenFX.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IPrimitives.h"

struct ScreenFXState
{
    bool ownsPrimitives = false;   // true when this object created IPrimitives
};

Kelvaron_IScreenFX::Kelvaron_IScreenFX() : st_(new ScreenFXState)
{
    if (IPrimitives == nullptr) {
        IPrimitives = new Kelvaron_IPrimitives;
        st_->ownsPrimitives = true;
    }
    ILogSystem.Msg(5, " . [IScreenFX] Interfaz created.\n");
}

Kelvaron_IScreenFX::~Kelvaron_IScreenFX()
{
    if (st_->ownsPrimitives) {
        delete IPrimitives;
        // A later constructor tests this pointer for null.
        IPrimitives = nullptr;
    }
    delete st_;
    ILogSystem.Msg(5, " . [IScreenFX] Interfaz deleted.\n");
}
