// 64 characters of text on a 640 x 480 32-bit screen: Kelvaron_CFont's
// PutString beside SDL_gfx's stringColor (its built-in 8 x 8 font) and beside
// the same glyph cells blitted with plain SDL_BlitSurface.
#include "Kelvaron.h"
#include "sdk/graphics/Kelvaron_CFont_codec.h"

#include <SDL_gfxPrimitives.h>
#include <benchmark/benchmark.h>

#include <vector>

namespace
{

const char kText[] = "The quick brown fox jumps over the lazy dog; 0123456789 (64 ch).";
static_assert(sizeof(kText) == 65, "64 characters");

struct Setup
{
    Setup()
    {
        ILogSystem.Init(0, 0, 0, 0);
        Kelvaron.Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
        Kelvaron.screen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
        font = new Kelvaron_CFont();
        font->Create(KELVARON_FONT_DATA "/kelvaron_9x15.png");
        strip = IImage->LoadPNG(KELVARON_FONT_DATA "/kelvaron_9x15.png");
        kelvaron::MarkBlankColumns(strip);   // the strip ships unmarked: mark it as Create does
        kelvaron::FindMarkRuns(strip, &runs);
    }
    Kelvaron_CFont* font;   // lives as long as the program
    SDL_Surface* strip;     // the marked strip, for the cell positions
    kelvaron::MarkRuns runs;
};

Setup& S()
{
    static Setup s;
    return s;
}

// Cell of glyph k as the font lays it out: centred on its mark run, as wide
// as the distance to the next run's centre; advance = ink width + 1.
struct Cell
{
    SDL_Rect src;
    int offset;    // pen position minus cell left edge
    int advance;
};

std::vector<Cell> Cells()
{
    const kelvaron::MarkRuns& r = S().runs;
    int h = S().strip->h - 1;
    std::vector<Cell> cells(95);
    for (int k = 0; k < 95; k++)
    {
        int pos = (r.start[k] + r.end[k]) / 2;
        int next = k + 1 < 95 ? (r.start[k + 1] + r.end[k + 1]) / 2 : S().strip->w;
        int width = k + 1 < 95 ? r.start[k + 1] - r.end[k] + 1 : r.end[k] - r.start[k];
        cells[k].src = SDL_Rect{Sint16(pos), 1, Uint16(next - pos), Uint16(h)};
        cells[k].offset = (next - pos - width) / 2;
        cells[k].advance = width;
    }
    return cells;
}

void PutString_Kelvaron(benchmark::State& state)
{
    Kelvaron_CFont* font = S().font;
    for (auto _ : state)
        font->PutString(Kelvaron.screen, 4, 200, kText, 0);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(PutString_Kelvaron);

void StringColor_SDLgfx(benchmark::State& state)
{
    S();
    for (auto _ : state)
        stringColor(Kelvaron.screen, 4, 200, kText, 0xFFFFFFFF);
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(StringColor_SDLgfx);

void GlyphBlits_SDL(benchmark::State& state)
{
    SDL_Surface* glyphs = S().font->GetSurface();
    if (S().runs.count != 95)
    {
        state.SkipWithError("the strip does not hold 95 mark runs");
        return;
    }
    std::vector<Cell> cells = Cells();
    int space = cells[0].advance;
    for (auto _ : state)
    {
        int x = 4;
        for (const char* p = kText; *p; p++)
        {
            if (*p == ' ')
            {
                x += space;
                continue;
            }
            const Cell& c = cells[*p - 33];
            SDL_Rect src = c.src;
            SDL_Rect dst = {Sint16(x - c.offset), 200, 0, 0};
            SDL_BlitSurface(glyphs, &src, Kelvaron.screen, &dst);
            x += c.advance;
        }
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(GlyphBlits_SDL);

} // namespace

BENCHMARK_MAIN();
