// The console and the watch window: drawing with a short and a very long
// scroll-back, output lines, watch refresh, and a full console of text beside
// SDL_gfx's stringRGBA drawing the same characters on the same screen.
#include "Kelvaron.h"
#include "Kelvaron_Windows.h"

#include <SDL_gfxPrimitives.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

const int kRows = 19;
const int kColumns = 100;

// An 800 x 800 screen: its console (800 x 266) shows 19 rows of 100
// characters of the 7 x 13 built-in font.
void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ILogSystem.Init(0, 0, 0, 0);
    Kelvaron.Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
    Kelvaron.resolutionx = 800;
    Kelvaron.resolutiony = 800;
    Kelvaron.colordepth = 32;
    Kelvaron.SetVideoMode();
    Kelvaron.ConEnable();
    Kelvaron.ConFeatures(cSimpleWin::kNoFade | cSimpleWin::kNoCommandLine);
    Kelvaron.ConSetVisible(1);
}

cConsole* Console() { return kelvaron::WindowsConsole(Kelvaron); }

// Printable characters in a pattern that differs per row.
std::vector<std::string> Text()
{
    std::vector<std::string> rows;
    for (int r = 0; r < kRows; r++)
    {
        std::string row;
        for (int c = 0; c < kColumns; c++)
            row += static_cast<char>(33 + (r * 7 + c * 3) % 94);
        rows.push_back(row);
    }
    return rows;
}

void Fill(int lines)
{
    Kelvaron.ConScrollback(lines > 10000 ? lines : 10000);
    Console()->ClearLines();
    std::vector<std::string> rows = Text();
    for (int i = 0; i < lines; i++)
        Console()->AddLine(rows[static_cast<std::size_t>(i % kRows)]);
}

void ConsoleDraw_Scrollback(benchmark::State& state)
{
    Start();
    Fill(static_cast<int>(state.range(0)));
    for (auto _ : state)
        Console()->Draw();
    Kelvaron.ConScrollback(10000);
}
BENCHMARK(ConsoleDraw_Scrollback)->Arg(100)->Arg(100000)->Unit(benchmark::kMicrosecond);

void ConPrint_Line(benchmark::State& state)
{
    Start();
    Kelvaron.ConScrollback(10000);
    int i = 0;
    for (auto _ : state)
        Kelvaron.ConPrint("line %d of the output", i++);
}
BENCHMARK(ConPrint_Line);

void WatchRefresh_1000(benchmark::State& state)
{
    Start();
    static int ints[1000];
    static double reals[1000];
    static std::vector<std::string> names;
    cDebugWO* dw = kelvaron::WindowsDebug(Kelvaron);
    Kelvaron.DwEnable();
    for (int i = 0; i < 1000; i++)
    {
        names.push_back("watch" + std::to_string(i));
        ints[i] = i;
        reals[i] = i * 0.5;
    }
    for (int i = 0; i < 1000; i++)
        Kelvaron.DwAddWatch(names[static_cast<std::size_t>(i)].c_str(), &ints[i], &reals[i]);
    for (auto _ : state)
        dw->Refresh();
    for (int i = 0; i < 1000; i++)
        Kelvaron.DwRemoveWatch(names[static_cast<std::size_t>(i)].c_str());
    Kelvaron.DwDisable();
}
BENCHMARK(WatchRefresh_1000)->Unit(benchmark::kMicrosecond);

// The text of a full console: 19 rows of 100 characters, as Draw places them.
// Arg: the window's alpha (255 opaque, 128 the console's default).
void FullText_Kelvaron(benchmark::State& state)
{
    Start();
    std::vector<std::string> rows = Text();
    Kelvaron.ConSetAlpha(static_cast<unsigned char>(state.range(0)));
    Kelvaron_CFont* font = Kelvaron.ConGetFont();
    SDL_Rect clip = *Kelvaron.ConGetRect();
    for (auto _ : state)
        for (int r = 0; r < kRows; r++)
        {
            SDL_Rect c = clip;
            font->PutString(Kelvaron.screen, 5, 5 + r * 13, rows[static_cast<std::size_t>(r)].c_str(), &c);
        }
    Kelvaron.ConSetAlpha(128);
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(FullText_Kelvaron)->Arg(255)->Arg(128)->Unit(benchmark::kMicrosecond);

void FullText_SDLgfx(benchmark::State& state)
{
    Start();
    std::vector<std::string> rows = Text();
    Uint8 a = static_cast<Uint8>(state.range(0));
    for (auto _ : state)
        for (int r = 0; r < kRows; r++)
            stringRGBA(Kelvaron.screen, 5, static_cast<Sint16>(5 + r * 13), rows[static_cast<std::size_t>(r)].c_str(),
                       255, 255, 255, a);
    state.SetItemsProcessed(state.iterations() * kRows * kColumns);
}
BENCHMARK(FullText_SDLgfx)->Arg(255)->Arg(128)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
