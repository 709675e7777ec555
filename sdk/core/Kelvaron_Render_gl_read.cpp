// Read-back of the OpenGL screen and of texture surfaces.
#include "Kelvaron_GL.h"
#include "Kelvaron_GL_state.h"

#include <cstring>
#include <vector>

using namespace kelvaron_gl;

namespace
{

// OpenGL counts rows from the bottom: the screen's row y is row h - 1 - y.
bool ReadScreenPixel(Renderer& r, int x, int y, Uint8 rgba[4])
{
    if (x < 0 || y < 0 || x >= r.width || y >= r.height)
        return false;
    r.reads++;
    KGL(glReadPixels(x, r.height - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba));
    return true;
}

// The texel at (x, y) of a texture surface, fetched from the texture that
// holds it (refreshed first when the surface's pixels changed).
bool ReadTexel(SDL_Surface* s, int x, int y, Uint8 rgba[4])
{
    if (x < 0 || y < 0 || x >= s->w || y >= s->h || !FindRecord(s))
        return false;
    TextureRecord* rec = TextureFor(s);
    if (!rec)
        return false;
    for (TextureTile& t : rec->tiles)
    {
        if (x < t.x || y < t.y || x >= t.x + t.w || y >= t.y + t.h)
            continue;
        std::vector<Uint8> texels(size_t(t.w) * size_t(t.h) * 4);
        BindTexture(t.name);
        KGL(glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data()));
        std::memcpy(rgba, &texels[(size_t(y - t.y) * size_t(t.w) + size_t(x - t.x)) * 4], 4);
        return true;
    }
    return false;
}

} // namespace

namespace Kelvaron_GL
{

SDL_Surface* ReadScreen()
{
    Renderer& r = R();
    if (!r.active)
        return nullptr;
    SDL_Surface* s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, r.width, r.height, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    if (!s)
        return nullptr;
    SDL_SetAlpha(s, 0, 255);
    // Straight into the new surface, bytes R, G, B, A (alpha reads as 255 from
    // a drawable without one); OpenGL gives the bottom row first, so the rows
    // are then swapped end for end.
    KGL(glPixelStorei(GL_PACK_ROW_LENGTH, s->pitch / 4));
    r.reads++;
    KGL(glReadPixels(0, 0, r.width, r.height, GL_RGBA, GL_UNSIGNED_BYTE, s->pixels));
    KGL(glPixelStorei(GL_PACK_ROW_LENGTH, 0));
    const size_t rowBytes = size_t(r.width) * 4;
    std::vector<Uint8> row(rowBytes);
    Uint8* pixels = static_cast<Uint8*>(s->pixels);
    for (int top = 0, bottom = r.height - 1; top < bottom; ++top, --bottom)
    {
        Uint8* a = pixels + size_t(top) * s->pitch;
        Uint8* b = pixels + size_t(bottom) * s->pitch;
        std::memcpy(row.data(), a, rowBytes);
        std::memcpy(a, b, rowBytes);
        std::memcpy(b, row.data(), rowBytes);
    }
    return s;
}

// The value is given in the surface's own format, so that it can be written
// back with the same surface's pixel calls. A fully transparent texel of a
// surface without an alpha channel reads as 0: the value of an empty pixel
// in the pixel collision's alpha test.
void ReadPixel(SDL_Surface* surface, int x, int y, Uint32* result)
{
    Renderer& r = R();
    if (!r.active || !surface || !result)
        return;
    Uint8 rgba[4];
    if (surface == r.screen)
    {
        if (ReadScreenPixel(r, x, y, rgba))
            *result = SDL_MapRGB(surface->format, rgba[0], rgba[1], rgba[2]);
        return;
    }
    if (!ReadTexel(surface, x, y, rgba))
        return;
    if (rgba[3] == 0 && surface->format->Amask == 0)
        *result = 0;
    else
        *result = SDL_MapRGBA(surface->format, rgba[0], rgba[1], rgba[2], rgba[3]);
}

} // namespace Kelvaron_GL
