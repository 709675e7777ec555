// Surfaces as OpenGL textures: upload from every depth, colour key as alpha 0,
// surfaces larger than the largest texture split into a grid of textures.
#include "Kelvaron_GL.h"
#include "Kelvaron_GL_state.h"
#include "Kelvaron_Main.h"
#include "Kelvaron_Main_state.h"
#include "sdk/core/internal/RenderGL.h"

#include <algorithm>
#include <cstring>

namespace kelvaron_gl
{

namespace
{

// Texels are staged as bytes B, G, R, A (GL_BGRA, GL_UNSIGNED_BYTE): the
// layout of a 32-bit display surface, so that SDL's blitter converts every
// depth exactly as it does for a blit onto such a screen.
#if SDL_BYTEORDER == SDL_LIL_ENDIAN
const Uint32 kR = 0x00FF0000, kG = 0x0000FF00, kB = 0x000000FF, kA = 0xFF000000;
#else
const Uint32 kR = 0x0000FF00, kG = 0x00FF0000, kB = 0xFF000000, kA = 0x000000FF;
#endif

Uint32 LoadPixel(const SDL_PixelFormat* f, const Uint8* p)
{
    switch (f->BytesPerPixel)
    {
    case 1:
        return *p;
    case 2:
    {
        Uint16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3:
        return Uint32(p[f->Rshift / 8]) << f->Rshift | Uint32(p[f->Gshift / 8]) << f->Gshift |
               Uint32(p[f->Bshift / 8]) << f->Bshift;
    default:
    {
        Uint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
    }
}

// The texels of one part of s: its colours copied by SDL's blitter with the
// surface's alpha and key switched off, then alpha 255 where s has no alpha
// channel and alpha 0 where s holds its colour key. Null when SDL fails.
SDL_Surface* Texels(SDL_Surface* s, const SDL_Rect& part)
{
    // Without an alpha channel the staging surface has none either (SDL picks
    // another blitter for that, the one a display surface gets); the alpha
    // bytes are set below.
    SDL_Surface* t = SDL_CreateRGBSurface(SDL_SWSURFACE, part.w, part.h, 32, kR, kG, kB, s->format->Amask ? kA : 0);
    if (!t)
        return nullptr;
    const Uint32 alphaFlags = s->flags & (SDL_SRCALPHA | SDL_RLEACCELOK);
    const Uint8 alpha = s->format->alpha;
    const Uint32 keyFlags = s->flags & (SDL_SRCCOLORKEY | SDL_RLEACCELOK);
    const Uint32 key = s->format->colorkey;
    SDL_SetAlpha(s, 0, 255);
    SDL_SetColorKey(s, 0, 0);
    SDL_Rect from = part;
    int blitted = SDL_BlitSurface(s, &from, t, nullptr);
    SDL_SetAlpha(s, alphaFlags, alpha);
    SDL_SetColorKey(s, keyFlags, key);
    if (blitted < 0)
    {
        SDL_FreeSurface(t);
        return nullptr;
    }
    const bool opaque = s->format->Amask == 0, keyed = (keyFlags & SDL_SRCCOLORKEY) != 0;
    if (!opaque && !keyed)
        return t;
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    const int bpp = s->format->BytesPerPixel;
    for (int y = 0; y < part.h; ++y)
    {
        Uint8* out = static_cast<Uint8*>(t->pixels) + y * t->pitch;
        const Uint8* in = static_cast<const Uint8*>(s->pixels) + (part.y + y) * s->pitch + part.x * bpp;
        for (int x = 0; x < part.w; ++x, out += 4, in += bpp)
        {
            Uint32* texel = reinterpret_cast<Uint32*>(out);
            if (opaque)
                *texel |= kA;
            if (keyed && LoadPixel(s->format, in) == key)
                *texel &= ~kA;
        }
    }
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    return t;
}

// A texture side OpenGL takes whose texel rows still fit the 16-bit pitch of
// the SDL surface they are staged in.
int TileSide()
{
    Renderer& r = R();
    int side = std::min(r.maxTexture, 0xFFFF / 4);
    return r.tileLimit > 0 ? std::min(r.tileLimit, side) : side;
}

// The grid of parts s is split into; kept when the size has not changed.
void LayOutTiles(SDL_Surface* s, TextureRecord* rec)
{
    const int side = TileSide();
    size_t count = size_t((s->w + side - 1) / side) * size_t((s->h + side - 1) / side);
    if (rec->tiles.size() == count && !rec->tiles.empty() && rec->tiles.back().x + rec->tiles.back().w == s->w &&
        rec->tiles.back().y + rec->tiles.back().h == s->h)
        return;
    for (TextureTile& t : rec->tiles)
        if (t.name)
            KGL(glDeleteTextures(1, &t.name));
    rec->tiles.clear();
    for (int y = 0; y < s->h; y += side)
        for (int x = 0; x < s->w; x += side)
            rec->tiles.push_back(TextureTile{0, x, y, std::min(side, s->w - x), std::min(side, s->h - y), 0});
}

bool UploadTile(SDL_Surface* s, TextureTile& tile)
{
    SDL_Rect part{Sint16(tile.x), Sint16(tile.y), Uint16(tile.w), Uint16(tile.h)};
    SDL_Surface* texels = Texels(s, part);
    if (!texels)
        return false;
    const bool fresh = tile.name == 0;
    if (fresh)
    {
        KGL(glGenTextures(1, &tile.name));
        tile.filter = 0xFF;
    }
    BindTexture(tile.name);
    if (fresh)
    {
        // Linear filtering must not blend in texels of the opposite edge.
        KGL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE));
        KGL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE));
    }
    KGL(glPixelStorei(GL_UNPACK_ROW_LENGTH, texels->pitch / 4));
    KGL(glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tile.w, tile.h, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels->pixels));
    KGL(glPixelStorei(GL_UNPACK_ROW_LENGTH, 0));
    SDL_FreeSurface(texels);
    GLenum error = KGL(glGetError());
    return error == GL_NO_ERROR;
}

bool Upload(SDL_Surface* s, TextureRecord* rec)
{
    if (s->w <= 0 || s->h <= 0)
        return false;
    LayOutTiles(s, rec);
    for (TextureTile& t : rec->tiles)
        if (!UploadTile(s, t))
            return false;
    rec->keyFlag = s->flags & SDL_SRCCOLORKEY;
    rec->key = s->format->colorkey;
    rec->stale = false;
    return true;
}

void Release(TextureRecord* rec)
{
    Renderer& r = R();
    if (r.active)
        for (TextureTile& t : rec->tiles)
            if (t.name)
            {
                if (r.cache.bound == t.name)
                    r.cache.bound = 0xFFFFFFFFu;
                KGL(glDeleteTextures(1, &t.name));
            }
    rec->tiles.clear();
}

bool KeyChanged(const TextureRecord* rec, const SDL_Surface* s)
{
    Uint32 flag = s->flags & SDL_SRCCOLORKEY;
    return flag != rec->keyFlag || (flag && s->format->colorkey != rec->key);
}

} // namespace

TextureRecord* FindRecord(SDL_Surface* s)
{
    Renderer& r = R();
    auto it = s ? r.records.find(s) : r.records.end();
    if (it == r.records.end())
        return nullptr;
    TextureRecord* rec = it->second;
    if (s->unused1 == rec->serial)
        return rec;
    // The surface this record was made for is gone; a new one took its address.
    Release(rec);
    r.records.erase(it);
    delete rec;
    return nullptr;
}

TextureRecord* TextureFor(SDL_Surface* s)
{
    TextureRecord* rec = FindRecord(s);
    if (rec)
    {
        if ((rec->stale || KeyChanged(rec, s)) && !Upload(s, rec))
            return nullptr;
        return rec;
    }
    // A surface without a texture of its own is uploaded for this one draw.
    Renderer& r = R();
    if (!Upload(s, &r.scratch))
        return nullptr;
    Kelvaron.state()->texturesAtRun++;
    return &r.scratch;
}

void ForgetTextures()
{
    Renderer& r = R();
    for (auto& entry : r.records)
    {
        for (TextureTile& t : entry.second->tiles)
            t.name = 0;
        entry.second->stale = true;
    }
    for (TextureTile& t : r.scratch.tiles)
        t.name = 0;
    r.scratch.tiles.clear();
}

void MarkChanged(SDL_Surface* s)
{
    if (TextureRecord* rec = FindRecord(s))
        rec->stale = true;
}

} // namespace kelvaron_gl

using namespace kelvaron_gl;

namespace kelvaron
{

void GLForget(SDL_Surface* s)
{
    TextureRecord* rec = FindRecord(s);
    if (!rec)
        return;
    Release(rec);
    R().records.erase(s);
    s->unused1 = 0;
    delete rec;
}

} // namespace kelvaron

namespace Kelvaron_GL
{

int UploadTexture(SDL_Surface* surface)
{
    Renderer& r = R();
    if (!r.active || !surface || surface == r.screen)
        return 0;
    if (TextureRecord* rec = FindRecord(surface))
        return Upload(surface, rec) ? 1 : 0;
    if (++r.nextSerial == 0)
        ++r.nextSerial;
    TextureRecord* rec = new TextureRecord{r.nextSerial, {}, 0, 0, true};
    if (!Upload(surface, rec))
    {
        Release(rec);
        delete rec;
        return 0;
    }
    r.records[surface] = rec;
    surface->unused1 = rec->serial;
    return 1;
}

} // namespace Kelvaron_GL
