// Tile engine benchmarks, each beside its reference:
//  - Render(-1) of two full layers of 32 x 32 tiles over a 640 x 400 viewport
//    against the same tiles blitted straight with SDL_BlitSurface;
//  - the import's exact-match classification (hashing) against the plain
//    quadratic comparison on a 2048 x 2048 picture of 16 x 16 cells, all distinct.
#include "Kelvaron.h"
#include "Tools/TileEngine/ZOVA.h"
#include "Tools/TileEngine/ZOVA_classify.h"

#include "Kelvaron_CTile.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>
#include <vector>

namespace
{

// The map is 40 x 32 = 1280 pixels wide and 25 x 32 = 800 high, twice the viewport each way, so
// the view can sit at an offset and still be filled by tiles.
const int kColumns = 40, kRows = 25, kTiles = 16;

// Input shared by the render benchmarks. The tile numbers go both into the engine's maps and into
// cells, so the reference loops draw what the engine draws without asking it.
struct RenderScene
{
    SDL_Surface* target = nullptr;
    SDL_Surface* sheet = nullptr;   // the tileset image, in the target's format
    Kelvaron_CTile* tiles = nullptr;
    cZOVA engine;
    std::vector<Uint32> cells[2];

    RenderScene()
    {
        target = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 400, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, kTiles * 32, 32, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        for (int k = 0; k < kTiles; ++k)
        {
            // The sheet is one row of tiles. Each gets its own flat colour: 0x102030 for the
            // first, 0x204060 for the second. The carry of the sixteenth into the top byte hits no
            // channel mask.
            SDL_Rect r = {Sint16(k * 32), 0, 32, 32};
            SDL_FillRect(sheet, &r, 0x00102030u * Uint32(k + 1));
        }
        tiles = new Kelvaron_CTile();
        tiles->Create(sheet, "bench");
        tiles->SetTileSet(1, 32, 32);
        engine.SetLogMode(0);
        engine.Init(2, "bench");
        engine.SetRenderTarget(target);
        engine.AddTileset(tiles, 1);
        for (int layer = 0; layer < 2; ++layer)
        {
            cZOVA_MapBase* map = new cZOVA_MapBase(kRows, kColumns);
            map->SetCellWidth(32);
            map->SetCellHeight(32);
            for (int i = 0; i < kRows * kColumns; ++i)
            {
                // Tile numbers run from 1 to 16, so 0 does not occur. As 7 and 16 share no factor,
                // 16 cells in a row use every tile, and the second layer is one tile ahead: cell 3
                // gets 21 % 16 + 1 = 6 below and 7 above.
                Uint32 v = Uint32((i * 7 + layer) % kTiles + 1);
                map->SetCell(i % kColumns, i / kColumns, v);
                // Row by row, so the cell at column c and row r is found at r * kColumns + c.
                cells[layer].push_back(v);
            }
            engine.SetLayerMapData(layer, map);
            engine.SetLayerResourceControl(layer, 1);
            engine.SetLayerFlags(layer, 0x29, 1);
        }
        // Neither offset is a multiple of 32, which leaves cut tiles at the viewport's edges. The
        // reference loops repeat 40 and 24 as x0 and y0; change them together.
        engine.SetLayerPosition(0, 40, 24);
        engine.SetLayerPosition(1, 40, 24);
        // Done once here, outside the timed loop, which then measures Render alone.
        engine.Update(-1);
    }
    ~RenderScene()
    {
        // The engine holds the pointer passed to AddTileset, so it is closed before the tiles are
        // deleted.
        engine.Close();
        delete tiles;
        SDL_FreeSurface(sheet);
        SDL_FreeSurface(target);
    }
};

// Builds the scene on first use and hands the same one to every later caller. It is not deleted,
// so its destructor does not run at exit.
RenderScene* Scene()
{
    static RenderScene* scene = [] {
        // Must come before the video start, which reads the variable. The final 0 keeps a driver
        // already set in the environment.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ILogSystem.Init(0, 0, 0, 0);
        Kelvaron.Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
        return new RenderScene();
    }();
    return scene;
}

void BM_EngineRender(benchmark::State& state)
{
    RenderScene* s = Scene();
    for (auto _ : state)
        s->engine.Render(-1);
    // One item is one whole frame of both layers, here and in the two reference loops, so the
    // items per second compare directly.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EngineRender);

// The same visible cells of both layers, clipped to the viewport, blitted
// straight from the tile object's surface.
void BM_PlainBlits(benchmark::State& state)
{
    RenderScene* s = Scene();
    SDL_Rect view = {0, 0, 640, 400};
    const int x0 = 40, y0 = 24;
    for (auto _ : state)
    {
        SDL_SetClipRect(s->target, &view);
        // Both loops start at the tile edge at or before the view: x at 40 - 8 = 32, drawn at -8,
        // and y at 0, drawn at -24. That gives 21 columns by 14 rows, 294 blits per layer.
        for (int layer = 0; layer < 2; ++layer)
            for (int y = y0 - y0 % 32, sy = -(y0 % 32); y < y0 + 400; y += 32, sy += 32)
                for (int x = x0 - x0 % 32, sx = -(x0 % 32); x < x0 + 640; x += 32, sx += 32)
                {
                    Uint32 v = s->cells[layer][std::size_t((y / 32) * kColumns + x / 32)];
                    // Cell values count from 1 and sheet columns from 0: value 6 is taken from x =
                    // 160.
                    SDL_Rect src = {Sint16((v - 1) * 32), 0, 32, 32};
                    // Built anew for each blit because SDL_BlitSurface writes the clipped
                    // rectangle back into it.
                    SDL_Rect dst = {Sint16(sx), Sint16(sy), 0, 0};
                    SDL_BlitSurface(s->tiles->GetSurface(), &src, s->target, &dst);
                }
        SDL_SetClipRect(s->target, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainBlits);

// The same cells through the tile object's Draw, without the engine: splits
// the engine's cost from the tile object's.
void BM_TileDraws(benchmark::State& state)
{
    RenderScene* s = Scene();
    SDL_Rect view = {0, 0, 640, 400};
    const int x0 = 40, y0 = 24;
    for (auto _ : state)
    {
        SDL_SetClipRect(s->target, &view);
        for (int layer = 0; layer < 2; ++layer)
            for (int y = y0 - y0 % 32, sy = -(y0 % 32); y < y0 + 400; y += 32, sy += 32)
                for (int x = x0 - x0 % 32, sx = -(x0 % 32); x < x0 + 640; x += 32, sx += 32)
                {
                    // The position is state of the tile object, so it is set before each Draw.
                    // Draw gets the cell value as stored, without the subtraction the plain blits
                    // need.
                    s->tiles->SetPosition(sx, sy);
                    s->tiles->Draw(s->target, s->cells[layer][std::size_t((y / 32) * kColumns + x / 32)]);
                }
        SDL_SetClipRect(s->target, nullptr);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TileDraws);

// 2048 x 2048, 16 x 16 cells of random pixels: every cell distinct.
struct ImportPicture
{
    SDL_Surface* picture;
    zova::CellGrid grid;
    ImportPicture()
    {
        picture = SDL_CreateRGBSurface(SDL_SWSURFACE, 2048, 2048, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        // The fixed seed gives the same picture on every run.
        std::mt19937 rng(7);
        // A row of 2048 four-byte pixels needs no padding, so the picture can be filled as one
        // flat array.
        Uint32* p = static_cast<Uint32*>(picture->pixels);
        for (int i = 0; i < 2048 * 2048; ++i)
            p[i] = rng() & 0x00FFFFFF;
        // 2048 / 16 = 128 cells each way, 16,384 in all.
        grid = {picture, 16, 16, 128, 128, 0xFFFFFFFFu, false, 0};
    }
};

ImportPicture& Picture()
{
    static ImportPicture picture;
    return picture;
}

void BM_ClassifyExact(benchmark::State& state)
{
    std::vector<int> ids;
    for (auto _ : state)
        benchmark::DoNotOptimize(zova::ClassifyExact(Picture().grid, &ids));
    // Worked out after the loop, so it is not timed. The vectors must match element by element:
    // the same grouping under another numbering also counts as an error.
    std::vector<int> reference;
    zova::ClassifyQuadratic(Picture().grid, &reference);
    if (reference != ids)
        state.SkipWithError("the fast path numbered the tiles differently");
}
BENCHMARK(BM_ClassifyExact)->Unit(benchmark::kMillisecond);

// With every cell distinct no early match shortens the search: 16,384 cells form about 134 million
// pairs.
void BM_ClassifyQuadratic(benchmark::State& state)
{
    std::vector<int> ids;
    for (auto _ : state)
        benchmark::DoNotOptimize(zova::ClassifyQuadratic(Picture().grid, &ids));
}
BENCHMARK(BM_ClassifyQuadratic)->Unit(benchmark::kMillisecond);

// The whole import at accuracy 100 (fast path, tileset image and map included).
void BM_ImportSurface(benchmark::State& state)
{
    // Fetched for its side effect too: building the scene initialises the library before the
    // engines below are used.
    RenderScene* s = Scene();
    for (auto _ : state)
    {
        state.PauseTiming();
        // A fresh engine per iteration, so no import meets the layers or tilesets of the one
        // before. Its setup runs with the clock stopped.
        cZOVA engine;
        engine.SetLogMode(0);
        engine.Init(1, "import");
        engine.SetRenderTarget(s->target);
        state.ResumeTiming();
        if (engine.ImportSurface(0, Picture().picture, 16, 16, 100, -1) != 1)
            state.SkipWithError("import failed");
        state.PauseTiming();
        engine.Close();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ImportSurface)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
