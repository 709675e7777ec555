// Lines and boxes side by side with SDL_gfx's lineColor and boxColor on a
// 640 x 480 32-bit surface.
#include "Kelvaron.h"

#include <SDL_gfxPrimitives.h>
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

// Two points: the ends of a line, or the opposite corners of a box.
struct Segment
{
    Sint16 x1, y1, x2, y2;
};

// One surface shared by the four benchmarks, created on the first call and kept until the program
// ends. It has no alpha mask.
SDL_Surface* Canvas()
{
    static SDL_Surface* s =
        SDL_CreateRGBSurface(SDL_SWSURFACE, 640, 480, 32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0);
    return s;
}

// The same 256 segments for both sides: all directions, all inside the surface.
const std::vector<Segment>& Lines()
{
    static std::vector<Segment> v;
    if (v.empty()) {
        // The standard fixes the output of mt19937 for a given seed, and a braced list is
        // evaluated from left to right, so every run gets the same segments.
        std::mt19937 gen(3);
        for (int i = 0; i < 256; ++i)
            v.push_back({static_cast<Sint16>(gen() % 640), static_cast<Sint16>(gen() % 480),
                         static_cast<Sint16>(gen() % 640), static_cast<Sint16>(gen() % 480)});
    }
    return v;
}

// 256 boxes of 8 x 8 up to 200 x 150.
const std::vector<Segment>& Boxes()
{
    static std::vector<Segment> v;
    if (v.empty()) {
        std::mt19937 gen(4);
        for (int i = 0; i < 256; ++i) {
            // The near corner is at most (439, 329). With the largest size added, the far corner
            // is at most 439 + 8 + 191 = 638 and 329 + 8 + 141 = 478, so no box is clipped.
            Sint16 x = static_cast<Sint16>(gen() % 440), y = static_cast<Sint16>(gen() % 330);
            v.push_back({x, y, static_cast<Sint16>(x + 8 + gen() % 192), static_cast<Sint16>(y + 8 + gen() % 142)});
        }
    }
    return v;
}

Kelvaron_IPrimitives& Prims()
{
    static Kelvaron_IPrimitives p;
    return p;
}

void LineColor_Kelvaron(benchmark::State& state)
{
    for (auto _ : state)
        for (const Segment& s : Lines())
            Prims().LineColor(Canvas(), s.x1, s.y1, s.x2, s.y2, 0x00FF8040);
    state.SetItemsProcessed(state.iterations() * Lines().size());
}

void LineColor_SDLgfx(benchmark::State& state)
{
    // SDL_gfx reads a colour as 0xRRGGBBAA: the digits FF8040 of the other side move up one byte
    // and the last FF makes the line opaque, which spares SDL_gfx the blending.
    for (auto _ : state)
        for (const Segment& s : Lines())
            lineColor(Canvas(), s.x1, s.y1, s.x2, s.y2, 0xFF8040FF);
    state.SetItemsProcessed(state.iterations() * Lines().size());
}

void BoxColor_Kelvaron(benchmark::State& state)
{
    for (auto _ : state)
        for (const Segment& s : Boxes())
            Prims().BoxColor(Canvas(), s.x1, s.y1, s.x2, s.y2, 0x00FF8040);
    // One iteration draws all 256 boxes, so the reported time is for the whole set, while the item
    // rate is per box.
    state.SetItemsProcessed(state.iterations() * Boxes().size());
}

void BoxColor_SDLgfx(benchmark::State& state)
{
    for (auto _ : state)
        for (const Segment& s : Boxes())
            boxColor(Canvas(), s.x1, s.y1, s.x2, s.y2, 0xFF8040FF);
    state.SetItemsProcessed(state.iterations() * Boxes().size());
}

} // namespace

// Each library pair is registered side by side in the same unit, so that neighbouring lines of the
// report compare directly.
BENCHMARK(LineColor_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(LineColor_SDLgfx)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoxColor_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(BoxColor_SDLgfx)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
