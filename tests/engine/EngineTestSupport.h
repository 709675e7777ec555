#ifndef KELVARON_TESTS_ENGINE_SUPPORT_H
#define KELVARON_TESTS_ENGINE_SUPPORT_H

// Fixtures of the tile-engine tests: an engine on a 640 x 400 target, tilesets
// of flat-coloured tiles and small maps built in memory.
#include "support/TestSupport.h"
#include "Tools/TileEngine/ZOVA.h"

#include "Kelvaron_CTile.h"

#include <SDL.h>

#include <vector>

namespace kelvaron_test
{

inline Uint32 PixelOf(SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    Uint32 v = 0;
    for (int i = 0; i < s->format->BytesPerPixel; ++i)
        v |= Uint32(p[i]) << (8 * i);
    return v;
}

inline void FillCell(SDL_Surface* s, int x, int y, int w, int h, Uint32 v)
{
    SDL_Rect r = {Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    SDL_FillRect(s, &r, v);
}

// Colour of tile k (1-based) of the tilesets made below: distinct, never 0.
inline Uint32 TileColour(int k) { return 0x00101010u * Uint32(k % 15 + 1) + Uint32(k) * 0x010203u; }

// A tileset of `count` tiles of tw x th in one row, tile k filled with TileColour(k).
inline Kelvaron_CTile* FlatTileset(int count, int tw, int th, const char* name = "flat")
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, count * tw, th, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    for (int k = 1; k <= count; ++k)
        FillCell(s, (k - 1) * tw, 0, tw, th, TileColour(k));
    Kelvaron_CTile* t = new Kelvaron_CTile();
    t->Create(s, name);
    t->SetTileSet(1, tw, th);
    SDL_FreeSurface(s);
    return t;
}

inline cZOVA_MapBase* MapOf(int rows, int columns, int cw, int ch, const std::vector<Uint32>& values = {})
{
    cZOVA_MapBase* m = new cZOVA_MapBase(rows, columns);
    m->SetCellWidth(cw);
    m->SetCellHeight(ch);
    for (std::size_t i = 0; i < values.size(); ++i)
        m->SetCell(int(i % columns), int(i / columns), values[i]);
    return m;
}

// Library up, an engine initialised with `slots` layers on a 640 x 400 target.
class EngineTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        target_ = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 400, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        ASSERT_NE(nullptr, target_);
        ASSERT_EQ(1, engine_.Init(2, "Test"));
        ASSERT_EQ(1, engine_.SetRenderTarget(target_));
    }
    void TearDown() override
    {
        engine_.Close();
        SDL_FreeSurface(target_);
        LibraryTest::TearDown();
    }
    // Attaches a map the engine owns, with a tileset covering its cells.
    void ReadyLayer(int id, cZOVA_MapBase* map)
    {
        ASSERT_EQ(1, engine_.SetLayerMapData(id, map));
        ASSERT_EQ(1, engine_.SetLayerResourceControl(id, 1));
    }
    cZOVA engine_;
    SDL_Surface* target_ = nullptr;
};

} // namespace kelvaron_test

#endif
