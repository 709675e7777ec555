// Image loading and tile drawing side by side with SDL_image and plain SDL blits.
#include "Kelvaron.h"

#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <string>

namespace
{

// A 1024 x 1024 RGBA picture with smooth gradients and some noise, written
// once as PNG at zlib's default level.
const std::string& PngFile()
{
    static std::string path;
    // A non-empty path marks the picture as already written, so both loaders decode the same file
    // and later calls return at once.
    if (!path.empty())
        return path;
    path = "/tmp/kelvaron-bench-1024.png";
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 1024, 1024, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    // The constant seed keeps the noise independent of when the benchmark runs.
    Kelvaron.RandSeed(7);
    for (int y = 0; y < 1024; y++)
    {
        // pitch counts bytes, so the row offset is added to a byte pointer before the cast to
        // 32-bit pixels.
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        // The masks put red in the low byte. At x = 100, y = 200 red is 25, green 50, blue 37 plus
        // noise of 0 to 7, and alpha 100 ^ 200 = 172.
        for (int x = 0; x < 1024; x++)
            row[x] = (x / 4) | ((y / 4) << 8) | (((x + y) / 8 + (Kelvaron.Rand() & 7)) << 16) | (Uint32((x ^ y) & 0xFF) << 24);
    }
    IImage->SavePNG(path.c_str(), s, -1);
    SDL_FreeSurface(s);
    return path;
}

// The file is made before the loop, so writing it is not timed; each iteration times one load and
// the release of its surface.
void LoadPNG_Kelvaron(benchmark::State& state)
{
    const std::string& path = PngFile();
    for (auto _ : state)
    {
        SDL_Surface* s = IImage->LoadPNG(path.c_str());
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}

void LoadPNG_SDLimage(benchmark::State& state)
{
    const std::string& path = PngFile();
    for (auto _ : state)
    {
        SDL_Surface* s = IMG_Load(path.c_str());
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
}

BENCHMARK(LoadPNG_Kelvaron)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadPNG_SDLimage)->Unit(benchmark::kMillisecond);

// 1,000 tiles of 32 x 32 from a 512 x 512 tileset (256 tiles) onto a
// 640 x 480 surface of the same 32-bit format, in rows of 20.
const int kTiles = 1000;

// Owns the tileset and the target. Both drawing benchmarks build their own scene and take
// positions and tile numbers from the same three functions, so they do equal work.
struct TileScene
{
    SDL_Surface* set;
    SDL_Surface* target;
    TileScene()
    {
        // Equal masks without alpha on both surfaces let a blit copy pixels without conversion or
        // blending.
        set = SDL_CreateRGBSurface(SDL_SWSURFACE, 512, 512, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        target = SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        for (int y = 0; y < 512; y++)
            for (int x = 0; x < 512; x++)
                static_cast<Uint32*>(set->pixels)[y * 128 + x] = (x * 3) ^ (y << 9) ^ (x << 17);
    }
    ~TileScene()
    {
        SDL_FreeSurface(set);
        SDL_FreeSurface(target);
    }
    // Twenty columns of 32 fill the 640 pixels and 15 rows fill the 480; then the rows start again
    // at the top. Tile 347 lands in column 7, row 17 % 15 = 2, at (224, 64).
    static Sint16 X(int i) { return Sint16(i % 20 * 32); }
    static Sint16 Y(int i) { return Sint16(i / 20 % 15 * 32); }
    // Numbers run from 1 to 256. As 7 and 256 share no factor, 256 consecutive tiles use every
    // number once; i = 37 gives 259 % 256 + 1 = 4.
    static unsigned int Number(int i) { return unsigned(i * 7 % 256 + 1); }
};

void TileDraw_Kelvaron(benchmark::State& state)
{
    TileScene scene;
    Kelvaron_CTile tile;
    tile.Create(scene.set, "bench");
    tile.SetTileSet(1, 32, 32);
    for (auto _ : state)
        for (int i = 0; i < kTiles; i++)
        {
            tile.SetPosition(TileScene::X(i), TileScene::Y(i));
            tile.Draw(scene.target, TileScene::Number(i));
        }
    state.SetItemsProcessed(state.iterations() * kTiles);
}

void TileDraw_SDLBlit(benchmark::State& state)
{
    TileScene scene;
    for (auto _ : state)
        for (int i = 0; i < kTiles; i++)
        {
            // Back to a zero-based index for 16 tiles per row: 35 is column 3, row 2, so its
            // source corner is (96, 64).
            unsigned int n = TileScene::Number(i) - 1;
            SDL_Rect src = {Sint16(n % 16 * 32), Sint16(n / 16 * 32), 32, 32};
            // SDL_BlitSurface writes the clipped rectangle back into dst, so it is set afresh for
            // each tile.
            SDL_Rect dst = {TileScene::X(i), TileScene::Y(i), 32, 32};
            SDL_BlitSurface(scene.set, &src, scene.target, &dst);
        }
    state.SetItemsProcessed(state.iterations() * kTiles);
}

BENCHMARK(TileDraw_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(TileDraw_SDLBlit)->Unit(benchmark::kMicrosecond);

} // namespace

// A main of its own, because the library has to be up before the benchmarks run and shut down
// after them. An Init result other than 1 ends the program with exit code 1.
int main(int argc, char** argv)
{
    ILogSystem.Init("bench_image.log", 0x02, 0, "bench");
    if (Kelvaron.Init(SDL_INIT_VIDEO) != 1)
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Kelvaron.Quit();
    return 0;
}
