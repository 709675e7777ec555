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
    if (!path.empty())
        return path;
    path = "/tmp/kelvaron-bench-1024.png";
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 1024, 1024, 32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000);
    Kelvaron.RandSeed(7);
    for (int y = 0; y < 1024; y++)
    {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < 1024; x++)
            row[x] = (x / 4) | ((y / 4) << 8) | (((x + y) / 8 + (Kelvaron.Rand() & 7)) << 16) | (Uint32((x ^ y) & 0xFF) << 24);
    }
    IImage->SavePNG(path.c_str(), s, -1);
    SDL_FreeSurface(s);
    return path;
}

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

} // namespace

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
