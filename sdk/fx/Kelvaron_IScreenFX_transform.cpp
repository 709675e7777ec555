#include "Kelvaron_IScreenFX.h"

// TODO(issue 5): the transforms land in the next commits; until then they refuse.
SDL_Surface* Kelvaron_IScreenFX::Mirror(SDL_Surface*, SDL_Rect*, SDL_Surface*, SDL_Rect*) { return nullptr; }
SDL_Surface* Kelvaron_IScreenFX::Flip(SDL_Surface*, SDL_Rect*, SDL_Surface*, SDL_Rect*) { return nullptr; }
SDL_Surface* Kelvaron_IScreenFX::Resize(SDL_Surface*, SDL_Rect*, int, int, int, SDL_Surface*, SDL_Rect*)
{
    return nullptr;
}
SDL_Surface* Kelvaron_IScreenFX::Resize(SDL_Surface*, SDL_Rect*, int, double, double, SDL_Surface*, SDL_Rect*)
{
    return nullptr;
}
SDL_Surface* Kelvaron_IScreenFX::RotateResize(SDL_Surface*, SDL_Rect*, int, double, double, SDL_Surface*,
                                              SDL_Rect*)
{
    return nullptr;
}
SDL_Surface* Kelvaron_IScreenFX::Rotate(SDL_Surface*, SDL_Rect*, int, double, SDL_Surface*, SDL_Rect*)
{
    return nullptr;
}
