// One frame of 256 widgets (8 layers × 32, 100 masters loaded beside them):
// Update + Draw onto a 640 × 480 × 32 screen, beside a peer GUI library's
// logic + draw of 256 buttons on the same screen. The mouse walks across the
// grid so states change every frame. Heap calls made inside a measured frame
// are counted (allocs_per_frame).
#include "Kelvaron.h"

#include <benchmark/benchmark.h>

#if KELVARON_BENCH_GUICHAN
#include <guichan.hpp>
#include <guichan/sdl.hpp>
#endif

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" void* __libc_malloc(std::size_t);
extern "C" void* __libc_calloc(std::size_t, std::size_t);
extern "C" void* __libc_realloc(void*, std::size_t);
extern "C" void __libc_free(void*);

namespace
{

bool gCounting = false;
long gAllocs = 0;

const int kCellW = 40, kCellH = 30;   // a 16 × 16 grid of cells fills the screen
const int kButtonW = 36, kButtonH = 24;

// Grid cell of widget k (0..255) and the mouse position of frame f.
void Cell(int k, int* x, int* y)
{
    *x = (k % 16) * kCellW + 2;
    *y = (k / 16) * kCellH + 3;
}

void MouseAt(long f, int* x, int* y, int* buttons)
{
    *x = int((f * 7) % 640);
    *y = int((f * 13) % 480);
    *buttons = (f / 3) % 2;   // pressed and released every few frames: clicks fire
}

void StoreTile(int dpf, const char* name, Uint32 rgb, int w, int h)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, 0, rgb);
    Kelvaron_CTile t;
    t.Create(s, name);
    t.Save(dpf, "TILB2");
    SDL_FreeSurface(s);
}

struct Library
{
    Library()
    {
        ILogSystem.Init(0, 0, 0, 0);
        Kelvaron.Init(SDL_INIT_VIDEO | SDL_INIT_TIMER);
        Kelvaron.screen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
        std::remove("bench_gui.dpf");
        dpf = IStuffDPF->Create("bench_gui.dpf");
        StoreTile(dpf, "b_n", 0x405080, kButtonW, kButtonH);
        StoreTile(dpf, "b_s", 0x5070A0, kButtonW, kButtonH);
        StoreTile(dpf, "b_p", 0x203050, kButtonW, kButtonH);
        StoreTile(dpf, "b_o", 0x505050, kButtonW, kButtonH);
        IButtonNew n = {};
        n.type = KELVARON_BUTTON_COMPLEX;
        n.colorSelect = 0xFFFF00;
        for (int m = 0; m < 100; m++)
            IButton->Create(&n, "b", 1, dpf);
        // Half the widgets are clones of master 1000, half own their tiles.
        for (int layer = 0; layer < 8; layer++)
        {
            IButton->SetLayer(layer);
            for (int slot = 0; slot < 32; slot++)
            {
                int k = layer * 32 + slot, x, y;
                Cell(k, &x, &y);
                int id = slot % 2 ? IButton->Clone(1000) : IButton->Create(&n, "b", 0, dpf);
                IButton->SetPosition(id, x, y);
            }
        }
        for (int layer = 0; layer < 8; layer++)
            IButton->SetLayerVisibility(layer, 1);
    }
    int dpf;
};

Library& Lib()
{
    static Library lib;
    return lib;
}

void Frame_Kelvaron(benchmark::State& state)
{
    Lib();
    long f = 0;
    gAllocs = 0;
    for (auto _ : state)
    {
        int x, y, buttons;
        MouseAt(f++, &x, &y, &buttons);
        gCounting = true;
        Kelvaron.mousePrevButtons = Kelvaron.mouseButtons;
        Kelvaron.mouseX = x;
        Kelvaron.mouseY = y;
        Kelvaron.mouseButtons = Uint8(buttons);
        kelvaron::UpdateWidgets();
        Kelvaron.RenderNeeded(1);
        benchmark::DoNotOptimize(IButton->Draw());
        gCounting = false;
    }
    state.counters["widgets"] = IButton->GetNum();
    state.counters["allocs_per_frame"] = double(gAllocs) / double(state.iterations());
}
BENCHMARK(Frame_Kelvaron)->Unit(benchmark::kMicrosecond);

#if KELVARON_BENCH_GUICHAN
struct Peer
{
    Peer()
    {
        Lib();   // the same screen
        graphics.setTarget(Kelvaron.screen);
        top.setDimension(gcn::Rectangle(0, 0, 640, 480));
        gui.setGraphics(&graphics);
        gui.setInput(&input);
        gui.setTop(&top);
        for (int k = 0; k < 256; k++)
        {
            int x, y;
            Cell(k, &x, &y);
            buttons.emplace_back(new gcn::Button(""));
            buttons.back()->setDimension(gcn::Rectangle(x, y, kButtonW, kButtonH));
            top.add(buttons.back().get());
        }
    }
    gcn::SDLGraphics graphics;
    gcn::SDLInput input;
    gcn::Container top;
    gcn::Gui gui;
    std::vector<std::unique_ptr<gcn::Button>> buttons;
};

// The peer reads its input from SDL events: the same walk is given as motion
// and button events.
void PushMouse(gcn::SDLInput& input, int x, int y, int buttons, int before)
{
    SDL_Event e = {};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = Uint16(x);
    e.motion.y = Uint16(y);
    input.pushInput(e);
    if (buttons != before)
    {
        e = SDL_Event();
        e.type = buttons ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = Uint16(x);
        e.button.y = Uint16(y);
        input.pushInput(e);
    }
}

void Frame_Guichan(benchmark::State& state)
{
    static Peer peer;
    long f = 0;
    int before = 0;
    gAllocs = 0;
    for (auto _ : state)
    {
        int x, y, buttons;
        MouseAt(f++, &x, &y, &buttons);
        gCounting = true;
        PushMouse(peer.input, x, y, buttons, before);
        before = buttons;
        peer.gui.logic();
        peer.gui.draw();
        gCounting = false;
    }
    state.counters["widgets"] = 256;
    state.counters["allocs_per_frame"] = double(gAllocs) / double(state.iterations());
}
BENCHMARK(Frame_Guichan)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

// Counting heap entry points; the library and SDL reach them too.
extern "C" void* malloc(std::size_t n)
{
    gAllocs += gCounting;
    return __libc_malloc(n);
}
extern "C" void* calloc(std::size_t n, std::size_t size)
{
    gAllocs += gCounting;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, std::size_t n)
{
    gAllocs += gCounting;
    return __libc_realloc(p, n);
}
extern "C" void free(void* p) { __libc_free(p); }

BENCHMARK_MAIN();
