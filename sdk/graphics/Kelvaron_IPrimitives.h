#ifndef KELVARON_IPRIMITIVES_H
#define KELVARON_IPRIMITIVES_H

#include <SDL.h>

// Pixels, lines, rectangles, colour conversion and pixel collision.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
//
// `...Color` operations take a pixel value already in the surface's format;
// `...RGBA` operations map four 8-bit components with SDL_MapRGBA. A lock flag
// of 1 makes a pixel operation lock and unlock the surface itself; any other
// value leaves locking to the caller (Lock ... UnLock around a run of pixels).
class Kelvaron_IPrimitives
{
public:
    Kelvaron_IPrimitives();
    ~Kelvaron_IPrimitives();
    Kelvaron_IPrimitives(const Kelvaron_IPrimitives&) = delete;
    Kelvaron_IPrimitives& operator=(const Kelvaron_IPrimitives&) = delete;

    // 0: bounding boxes only; n >= 1: pixel test on every n-th pixel both ways.
    // A negative method is stored as 0.
    void SetCollisionMethod(int method);
    int GetCollisionMethod();

    // Locks a surface that needs it; 1 locked or no lock needed, 0 on failure
    // (logged). UnLock undoes Lock.
    int Lock(SDL_Surface* surface);
    void UnLock(SDL_Surface* surface);

    // Writes one pixel; pixels outside the surface or its clip rectangle are dropped.
    void PutPixelColor(SDL_Surface* surface, Sint16 x, Sint16 y, Uint32 pixel, Uint8 lock = 1);
    void PutPixelRGBA(SDL_Surface* surface, Sint16 x, Sint16 y, Uint8 r, Uint8 g, Uint8 b, Uint8 a,
                      Uint8 lock = 1);
    // Reads one pixel; 0 for a null surface. The caller keeps x, y inside the surface.
    Uint32 GetPixel(SDL_Surface* surface, Sint16 x, Sint16 y, Uint8 lock = 1);
    // 16 consecutive pixels of row y from column x, 32-bit surfaces only, no
    // bounds checks: the caller keeps x + 16 within the row.
    void Put16Pixel(SDL_Surface* surface, Sint16 x, Sint16 y, const Uint32* pixels, Uint8 lock = 1);
    void Get16Pixel(SDL_Surface* surface, Sint16 x, Sint16 y, Uint32* pixels, Uint8 unused = 0);

    // Lines include both ends.
    void HLineColor(SDL_Surface* surface, Sint16 x1, Sint16 x2, Sint16 y, Uint32 color);
    void HLineRGBA(SDL_Surface* surface, Sint16 x1, Sint16 x2, Sint16 y, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    void VLineColor(SDL_Surface* surface, Sint16 x, Sint16 y1, Sint16 y2, Uint32 color);
    void VLineRGBA(SDL_Surface* surface, Sint16 x, Sint16 y1, Sint16 y2, Uint8 r, Uint8 g, Uint8 b, Uint8 a);
    // Endpoints are moved into the surface and clip rectangle, not the line clipped.
    void LineColor(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2, Uint32 color);
    void LineRGBA(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2, Uint8 r, Uint8 g, Uint8 b,
                  Uint8 a);
    // Outline including column x2 and row y2.
    void RectangleColor(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2, Uint32 color);
    void RectangleRGBA(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2, Uint8 r, Uint8 g,
                       Uint8 b, Uint8 a);
    // Filled box that stops before column x2 and row y2.
    void BoxColor(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2, Uint32 color);
    void BoxRGBA(SDL_Surface* surface, Sint16 x1, Sint16 y1, Sint16 x2, Sint16 y2, Uint8 r, Uint8 g, Uint8 b,
                 Uint8 a);

    // h in degrees (-1 when undefined), s and v 0..1.
    void RGBtoHSV(Uint8 r, Uint8 g, Uint8 b, float& h, float& s, float& v);
    void HSVtoRGB(float h, float s, float v, Uint8& r, Uint8& g, Uint8& b);
    void RGBtoYUV(Uint8 r, Uint8 g, Uint8 b, Uint8& y, Uint8& u, Uint8& v);
    void YUVtoRGB(Uint8 y, Uint8 u, Uint8 v, Uint8& r, Uint8& g, Uint8& b);
    // ITU-R BT.601 YCbCr; outputs Y, Cb, Cr.
    void RGBtoYCC(Uint8 r, Uint8 g, Uint8 b, Uint8& y, Uint8& cb, Uint8& cr);
    void YCCtoRGB(Uint8 y, Uint8 cb, Uint8 cr, Uint8& r, Uint8& g, Uint8& b);
    // Results are percentages 0..100.
    void RGBtoCMYK(Uint8 r, Uint8 g, Uint8 b, Uint8& c, Uint8& m, Uint8& y, Uint8& k);
    // Inputs on the 0..255 scale.
    void CMYKtoRGB(Uint8 c, Uint8 m, Uint8 y, Uint8 k, Uint8& r, Uint8& g, Uint8& b);

    // 1 when the images standing at r1 and r2 overlap (and, with a pixel
    // method, have opaque pixels in common). o1 and o2 give where each image
    // starts inside its surface (x, y only; null: 0, 0). debug draws the
    // rectangles (blue) and the overlap (red) on the screen.
    int PixelCollision(SDL_Surface* s1, SDL_Rect* r1, SDL_Surface* s2, SDL_Rect* r2, Uint8 debug = 0,
                       SDL_Rect* o1 = nullptr, SDL_Rect* o2 = nullptr);

private:
    struct PrimitivesState* st_;   // owned
};

extern Kelvaron_IPrimitives* IPrimitives;

#endif
