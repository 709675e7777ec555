// Surface transforms side by side with SDL_gfx's rotozoomSurface and zoomSurface.
#include "Kelvaron.h"

#include <SDL_rotozoom.h>
#include <benchmark/benchmark.h>

#include <random>

namespace
{

// 512 x 512 32-bit source with RGBA masks (the layout SDL_gfx works in
// natively, so neither side converts) and noisy gradients.
SDL_Surface* Source()
{
    // Built on the first call and shared by all benchmarks, so callers must neither free nor
    // change it.
    static SDL_Surface* s = nullptr;
    if (s != nullptr)
        return s;
    s = SDL_CreateRGBSurface(SDL_SWSURFACE, 512, 512, 32, 0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000);
    std::mt19937 gen(5);
    for (int y = 0; y < 512; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        // x / 2 and y / 2 stay within 0 to 255. The third channel can reach 255 + 15 = 270; the
        // carry then falls into the alpha byte, which is set to 0xFF anyway, and the channel
        // itself wraps to 14.
        for (int x = 0; x < 512; ++x)
            row[x] = (x / 2) | ((y / 2) << 8) | (((x + y) / 4 + (gen() & 15)) << 16) | 0xFF000000u;
    }
    return s;
}

Kelvaron_IScreenFX& FX()
{
    static Kelvaron_IScreenFX fx;
    return fx;
}

// make must return a new surface that the caller owns, as it is freed here on each pass.
// Allocation and release are therefore part of the time on both sides.
template <typename Make>
void Run(benchmark::State& state, Make make)
{
    for (auto _ : state) {
        SDL_Surface* out = make();
        benchmark::DoNotOptimize(out);
        SDL_FreeSurface(out);
    }
    state.SetItemsProcessed(state.iterations());
}

void Rotate_Kelvaron(benchmark::State& st)
{
    const int smooth = static_cast<int>(st.range(0));
    // The source call inside the lambda costs a pointer test after the first time.
    Run(st, [&] { return FX().Rotate(Source(), nullptr, smooth, 30.0); });
}

void Rotate_SDLgfx(benchmark::State& st)
{
    const int smooth = static_cast<int>(st.range(0));
    Run(st, [&] { return rotozoomSurface(Source(), 30.0, 1.0, smooth); });
}

void RotateResize_Kelvaron(benchmark::State& st)
{
    const int smooth = static_cast<int>(st.range(0));
    // The same angle and factor as the SDL_gfx counterpart below; change both together.
    Run(st, [&] { return FX().RotateResize(Source(), nullptr, smooth, 30.0, 1.5); });
}

void RotateResize_SDLgfx(benchmark::State& st)
{
    const int smooth = static_cast<int>(st.range(0));
    Run(st, [&] { return rotozoomSurface(Source(), 30.0, 1.5, smooth); });
}

void Resize_Kelvaron(benchmark::State& st)
{
    const int smooth = static_cast<int>(st.range(0));
    // This side takes the target size, SDL_gfx takes factors: 512 x 2.0 = 1024 and 512 x 1.5 =
    // 768.
    Run(st, [&] { return FX().Resize(Source(), nullptr, smooth, 1024, 768); });
}

void Resize_SDLgfx(benchmark::State& st)
{
    const int smooth = static_cast<int>(st.range(0));
    Run(st, [&] { return zoomSurface(Source(), 2.0, 1.5, smooth); });
}

} // namespace

// Argument: smoothing off (0) or on (1).
BENCHMARK(Rotate_Kelvaron)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Rotate_SDLgfx)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RotateResize_Kelvaron)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(RotateResize_SDLgfx)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Resize_Kelvaron)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(Resize_SDLgfx)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
