// Pixel effects on 640 x 480 x 32 side by side with SDL_gfx's image filters
// where one does comparable work on the same bytes:
//   RenderFX 6 (negative)          - SDL_imageFilterBitNegation
//   GammaCorrect (per-channel x%)  - SDL_imageFilterMultByByte
//   RenderFX 4 (halves channels)   - SDL_imageFilterShiftRight by 1
//   RenderFX 9 (black and white)   - SDL_imageFilterBinarizeUsingThreshold
//   Noise (per-channel add)        - SDL_imageFilterAddByte
// The filters treat the surface as a flat byte run with one operation per
// byte (no channel layout); ours work on whole rows of the surface's own
// 32-bit format (SSE2): channels found by their masks, the alpha or unused
// byte rewritten as SDL_MapRGB writes it, gamma and noise only on their
// middle tones, gamma per channel and divided by 100, noise drawn per
// channel. The other effects have no peer and are listed for their cost.
// Fades are timed against their requested duration on the dummy screen.
#include "Kelvaron.h"

#include <SDL_imageFilter.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <random>

namespace
{

const int kW = 640, kH = 480;

SDL_Surface* Picture()
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, kW, kH, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    std::mt19937 gen(7);
    for (int y = 0; y < kH; ++y) {
        Uint32* row = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch);
        for (int x = 0; x < kW; ++x)
            row[x] = ((x * 255 / kW) << 16) | ((y * 255 / kH) << 8) | (gen() & 255);
    }
    return s;
}

Kelvaron_IScreenFX& FX()
{
    static Kelvaron_IScreenFX fx;
    return fx;
}

// One picture per benchmark, changed in place on every iteration as a game
// would change its frame; both sides see the same bytes.
template <typename Work>
void Run(benchmark::State& state, Work work)
{
    SDL_Surface* s = Picture();
    for (auto _ : state) {
        work(s);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(kW) * kH * 4);
    SDL_FreeSurface(s);
}

unsigned char* Bytes(SDL_Surface* s) { return static_cast<unsigned char*>(s->pixels); }
const unsigned kLength = kW * kH * 4;

void Negative_Kelvaron(benchmark::State& st) { Run(st, [](SDL_Surface* s) { FX().RenderFX(s, s, 6); }); }
void Negative_SDLgfx(benchmark::State& st)
{
    Run(st, [](SDL_Surface* s) { SDL_imageFilterBitNegation(Bytes(s), Bytes(s), kLength); });
}
void Gamma_Kelvaron(benchmark::State& st) { Run(st, [](SDL_Surface* s) { FX().GammaCorrect(s, 200, 200, 200); }); }
void Gamma_SDLgfx(benchmark::State& st)
{
    Run(st, [](SDL_Surface* s) { SDL_imageFilterMultByByte(Bytes(s), Bytes(s), kLength, 2); });
}
void Stripes_Kelvaron(benchmark::State& st) { Run(st, [](SDL_Surface* s) { FX().RenderFX(s, s, 4); }); }
void Halve_SDLgfx(benchmark::State& st)
{
    Run(st, [](SDL_Surface* s) { SDL_imageFilterShiftRight(Bytes(s), Bytes(s), kLength, 1); });
}
void BlackWhite_Kelvaron(benchmark::State& st) { Run(st, [](SDL_Surface* s) { FX().RenderFX(s, s, 9); }); }
void Binarize_SDLgfx(benchmark::State& st)
{
    Run(st, [](SDL_Surface* s) { SDL_imageFilterBinarizeUsingThreshold(Bytes(s), Bytes(s), kLength, 128); });
}
void Noise_Kelvaron(benchmark::State& st) { Run(st, [](SDL_Surface* s) { FX().Noise(s, 20); }); }
void AddByte_SDLgfx(benchmark::State& st)
{
    Run(st, [](SDL_Surface* s) { SDL_imageFilterAddByte(Bytes(s), Bytes(s), kLength, 1); });
}

// Effects without a peer.
void Effect_Kelvaron(benchmark::State& st)
{
    const int effect = static_cast<int>(st.range(0));
    Run(st, [effect](SDL_Surface* s) { FX().RenderFX(s, s, effect); });
}
void Blur_Kelvaron(benchmark::State& st) { Run(st, [](SDL_Surface* s) { FX().Blur(s, 40); }); }

// A fade of the whole 640 x 480 screen: reports how far the time it took
// is from the time asked for (1.0 = exact).
void Fade_Duration(benchmark::State& st)
{
    const unsigned ms = static_cast<unsigned>(st.range(0));
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1) {
        st.SkipWithError("Kelvaron.Init failed");
        return;
    }
    Kelvaron.resolutionx = kW;
    Kelvaron.resolutiony = kH;
    Kelvaron.colordepth = 32;
    if (!Kelvaron.SetVideoMode()) {
        st.SkipWithError("SetVideoMode failed");
        Kelvaron.Quit();
        return;
    }
    double worst = 1.0, sum = 0;
    long runs = 0;
    for (auto _ : st) {
        auto start = std::chrono::steady_clock::now();
        IScreenFX->FadeToColor(static_cast<Uint8>(runs * 40), 0, 0, ms, nullptr);
        std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
        double ratio = took.count() / ms;
        sum += ratio;
        if (std::abs(ratio - 1.0) > std::abs(worst - 1.0))
            worst = ratio;
        runs++;
    }
    st.counters["took/asked"] = runs ? sum / runs : 0;
    st.counters["worst"] = worst;
    Kelvaron.Quit();
}

} // namespace

BENCHMARK(Negative_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(Negative_SDLgfx)->Unit(benchmark::kMicrosecond);
BENCHMARK(Gamma_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(Gamma_SDLgfx)->Unit(benchmark::kMicrosecond);
BENCHMARK(Stripes_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(Halve_SDLgfx)->Unit(benchmark::kMicrosecond);
BENCHMARK(BlackWhite_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(Binarize_SDLgfx)->Unit(benchmark::kMicrosecond);
BENCHMARK(Noise_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(AddByte_SDLgfx)->Unit(benchmark::kMicrosecond);
BENCHMARK(Effect_Kelvaron)->DenseRange(1, 12)->Unit(benchmark::kMicrosecond);
BENCHMARK(Blur_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(Fade_Duration)->Arg(510)->Arg(1000)->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
