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

    // Pixel filters, in place on any depth; 0 (surface untouched) for a null
    // surface, an OpenGL texture or a parameter out of range.
    // Noise: channels in 31..219 move by up to +-amount/2 (amount 0..100).
    int Noise(SDL_Surface* surface, int amount);
    // Channels in 71..179 scaled by their percentage (0..255 each), saturated.
    int GammaCorrect(SDL_Surface* surface, int red, int green, int blue);
    // Each pixel mixed with its eight neighbours (amount 0..100), in place
    // row by row, so later pixels see blurred neighbours.
    int Blur(SDL_Surface* surface, int amount);

    // Numbered effect 1..12 from src onto dst (they may be the same surface):
    // 1 posterize, 2 wave, 3 mosaic, 4 stripes, 5 smear, 6 negative, 7 grey,
    // 8 dark grey, 9 black and white, 10 warm, 11 green and 12 blue tint.
    // Each call advances the effect counter that animates 2 and 3, except
    // one refused because src is a texture and the effect is pixel work only.
    void RenderFX(SDL_Surface* src, SDL_Surface* dst, int effect);

    // Blocking transitions of the screen area (null: the whole screen) to a
    // colour or to an image area (null: the whole image), lasting about
    // `ms` milliseconds; they end with the target drawn. 1 done, 0 without a
    // screen (or, for an image, for null or per-pixel alpha images). The
    // image's own alpha setting is left as it was.
    int FadeToColor(Uint8 r, Uint8 g, Uint8 b, unsigned int ms, SDL_Rect* screenRect = nullptr);
    int FadeToImage(SDL_Surface* image, unsigned int ms, SDL_Rect* screenRect = nullptr,
                    SDL_Rect* imageRect = nullptr);

private:
    struct ScreenFXState* st_;   // owned
};

extern Kelvaron_IScreenFX* IScreenFX;

#endif
