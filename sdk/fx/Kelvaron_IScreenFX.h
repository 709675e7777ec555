#ifndef KELVARON_ISCREENFX_H
#define KELVARON_ISCREENFX_H

#include <SDL.h>

// Screen effects and surface transforms.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit; it
// creates the primitives interface itself when none exists yet.
//
// Every transform reads the source rectangle (null: the whole source; clipped
// to the source) and either returns a new surface that belongs to the caller
// (destination null) or draws the result onto the destination at the
// destination rectangle's position and returns the destination. Null for a
// null source, a destination equal to the source, or an empty clipped
// rectangle. Smoothing nonzero asks for bilinear interpolation (32-bit only).
class Kelvaron_IScreenFX
{
public:
    Kelvaron_IScreenFX();
    ~Kelvaron_IScreenFX();
    Kelvaron_IScreenFX(const Kelvaron_IScreenFX&) = delete;
    Kelvaron_IScreenFX& operator=(const Kelvaron_IScreenFX&) = delete;

    // Left-right mirror image.
    SDL_Surface* Mirror(SDL_Surface* src, SDL_Rect* srcRect = nullptr, SDL_Surface* dst = nullptr,
                        SDL_Rect* dstRect = nullptr);
    // Upside-down image.
    SDL_Surface* Flip(SDL_Surface* src, SDL_Rect* srcRect = nullptr, SDL_Surface* dst = nullptr,
                      SDL_Rect* dstRect = nullptr);
    // Scales to width x height; a negative width mirrors, a negative height
    // flips (not when smoothing); 0 becomes 1.
    SDL_Surface* Resize(SDL_Surface* src, SDL_Rect* srcRect, int smooth, int width, int height,
                        SDL_Surface* dst = nullptr, SDL_Rect* dstRect = nullptr);
    // Scales by factors: size = trunc(clipped size x factor), 0 becoming 1.
    SDL_Surface* Resize(SDL_Surface* src, SDL_Rect* srcRect, int smooth, double xFactor, double yFactor,
                        SDL_Surface* dst = nullptr, SDL_Rect* dstRect = nullptr);
    // Rotates by angle degrees (positive turns clockwise on screen) and scales
    // by zoom; uncovered corners of the result carry its colour key.
    SDL_Surface* RotateResize(SDL_Surface* src, SDL_Rect* srcRect, int smooth, double angle, double zoom,
                              SDL_Surface* dst = nullptr, SDL_Rect* dstRect = nullptr);
    // RotateResize with zoom 1.
    SDL_Surface* Rotate(SDL_Surface* src, SDL_Rect* srcRect, int smooth, double angle,
                        SDL_Surface* dst = nullptr, SDL_Rect* dstRect = nullptr);

private:
    struct ScreenFXState* st_;   // owned
};

extern Kelvaron_IScreenFX* IScreenFX;

#endif
