// Writes the demo's two input pictures into the given directory:
//   import_bg.bmp  1280 x 448, 8-bit palette: banded dusk sky, sun, two
//                  mountain ranges; seamless horizontally (the layer loops).
//   import_fg.png  2560 x 448, 32-bit with alpha: ground, brick platforms,
//                  trees and crates on a transparent sky, drawn on a 32-pixel
//                  grid so that tiles repeat.
#include "Kelvaron.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const double kTau = 6.283185307179586;

// Palette of the background: 0..15 sky bands, 16..31 far range, 32..47 near
// range, 48 sun, 49 star.
void SetPalette(SDL_Surface* s)
{
    SDL_Color c[64];
    for (int i = 0; i < 16; ++i)
    {
        c[i] = {Uint8(20 + i * 14), Uint8(18 + i * 7), Uint8(70 + i * 4), 0};            // night blue to dusk
        c[16 + i] = {Uint8(70 + i * 3), Uint8(50 + i * 3), Uint8(110 + i * 2), 0};       // far, violet
        c[32 + i] = {Uint8(25 + i * 2), Uint8(55 + i * 3), Uint8(60 + i * 2), 0};        // near, teal
    }
    c[48] = {255, 214, 120, 0};
    c[49] = {255, 255, 255, 0};
    SDL_SetColors(s, c, 0, 64);
}

double Ridge(int x, double base, double a1, int k1, double a2, int k2, double phase)
{
    return base - a1 * std::sin(kTau * k1 * x / 1280.0) - a2 * std::sin(kTau * k2 * x / 1280.0 + phase);
}

Uint8 BackgroundIndex(int x, int y)
{
    double far = Ridge(x, 290, 45, 2, 25, 5, 1.0);
    double near = Ridge(x, 370, 28, 3, 14, 8, 2.0);
    if (y >= near)
        return Uint8(32 + std::min(15, int((y - near) / 6)));
    if (y >= far)
        return Uint8(16 + std::min(15, int((y - far) / 8)));
    int dx = x - 900, dy = y - 230;
    if (dx * dx + dy * dy < 48 * 48)
        return 48;
    if (y < 200 && ((x % 64 * 73 + y * 151) % 211) == 0)
        return 49;
    return Uint8(std::min(15, y / 20));
}

SDL_Surface* Background()
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 1280, 448, 8, 0, 0, 0, 0);
    SetPalette(s);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            static_cast<Uint8*>(s->pixels)[y * s->pitch + x] = BackgroundIndex(x, y);
    return s;
}

Uint32 Rgba(int r, int g, int b, int a = 255)
{
    return Uint32(r) | (Uint32(g) << 8) | (Uint32(b) << 16) | (Uint32(a) << 24);
}

void Put(SDL_Surface* s, int x, int y, Uint32 v)
{
    if (x >= 0 && y >= 0 && x < s->w && y < s->h)
        reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x] = v;
}

// Pixel of a 32 x 32 block kind at (u, v) inside the block.
Uint32 Block(int kind, int u, int v)
{
    switch (kind)
    {
    case 0:   // grass over dirt
        if (v < 6 + (u * 7 % 5 == 0 ? -3 : 0))
            return Rgba(70 + u % 4 * 10, 170, 60);
        return ((u * 5 + v * 3) % 23 == 0) ? Rgba(150, 140, 120) : Rgba(120 - v, 80 - v / 2, 40);
    case 1:   // dirt
        return ((u * 5 + v * 7) % 29 == 0) ? Rgba(150, 140, 120) : Rgba(100 - v / 2, 65, 35);
    case 2:   // brick
        if (v % 8 == 0 || (u + (v / 8 % 2) * 8) % 16 == 0)
            return Rgba(200, 190, 170);
        return Rgba(170 - v, 60, 45);
    default:   // crate
        if (u < 3 || v < 3 || u > 28 || v > 28 || u == v || u == 31 - v)
            return Rgba(90, 60, 25);
        return Rgba(190, 140, 70);
    }
}

void PutBlock(SDL_Surface* s, int bx, int by, int kind)
{
    for (int v = 0; v < 32; ++v)
        for (int u = 0; u < 32; ++u)
            Put(s, bx * 32 + u, by * 32 + v, Block(kind, u, v));
}

// A tree whose trunk stands on row `ground` at column bx; 3 x 4 blocks.
void PutTree(SDL_Surface* s, int bx, int ground)
{
    int cx = bx * 32 + 16, top = (ground - 4) * 32;
    for (int y = top; y < ground * 32; ++y)
        for (int x = cx - 48; x < cx + 48; ++x)
        {
            int dx = x - cx, dy = y - (top + 40);
            if (dx * dx + dy * dy < 40 * 40)
                Put(s, x, y, ((dx + dy) & 8) ? Rgba(40, 130, 50) : Rgba(30, 105, 40));
            else if (y > top + 60 && dx > -6 && dx < 6)
                Put(s, x, y, Rgba(100, 70, 40));
        }
}

SDL_Surface* Foreground()
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, 2560, 448, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    SDL_FillRect(s, 0, 0);
    for (int bx = 0; bx < 80; ++bx)
    {
        bool gap = bx % 20 >= 9 && bx % 20 <= 10;   // a pit every 640 pixels
        if (!gap)
        {
            PutBlock(s, bx, 12, 0);
            PutBlock(s, bx, 13, 1);
        }
    }
    for (int p = 0; p < 8; ++p)   // floating brick platforms
        for (int i = 0; i < 4 + p % 3; ++i)
            PutBlock(s, 4 + p * 10 + i, 7 + (p % 3) * 1 - (p % 2) * 2, 2);
    for (int t = 0; t < 6; ++t)
        PutTree(s, 2 + t * 13, 12);
    for (int c = 0; c < 10; ++c)
        PutBlock(s, 7 + c * 8, 11, 3);
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    std::string dir = argc > 1 ? std::string(argv[1]) + "/" : std::string();
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (Kelvaron.Init(SDL_INIT_VIDEO) < 0)
        return 1;
    SDL_Surface* bg = Background();
    SDL_Surface* fg = Foreground();
    int ok = SDL_SaveBMP(bg, (dir + "import_bg.bmp").c_str()) == 0 && IImage->SavePNG((dir + "import_fg.png").c_str(), fg, 9) == 0;
    SDL_FreeSurface(bg);
    SDL_FreeSurface(fg);
    Kelvaron.Quit();
    std::printf("MakePictures: %s%s and %s\n", ok ? "wrote " : "failed to write ", (dir + "import_bg.bmp").c_str(),
                (dir + "import_fg.png").c_str());
    return ok ? 0 : 1;
}
