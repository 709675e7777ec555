// Sprites side by side with their peers on a 640 x 480 32-bit screen:
// drawing 1,000 sprites of 32 x 32 against the same SDL_BlitSurface calls,
// a rotated and zoomed sprite (its transformed frame cached) against
// SDL_gfx's rotozoomSurface every frame, pixel collision of two 64 x 64
// sprites against a plain per-pixel loop over the same overlap, and the
// screen blits the software cursor costs per frame.
#include "Kelvaron.h"
#include "sdk/core/internal/Render.h"

#include <SDL_rotozoom.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace
{

// Every benchmark builds its images and sprites before the timed loop, so only the drawing,
// collision or cursor work is measured. Disc supplies the keyed images, and Places the positions
// shared by the two drawing benchmarks, so that both sides of a comparison get the same input. All
// but Collision_NaiveLoop call Screen() first, because it brings up the library and the video
// mode. The collision benchmarks report their result as the counter "hit", which lets the three be
// checked against each other.
const int kCount = 1000;

struct World
{
    World()
    {
        ILogSystem.Init("bench_sprites.log", 0x02, 0, "bench");
        Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
        Kelvaron.screen = SDL_SetVideoMode(640, 480, 32, SDL_SWSURFACE);
    }
};

SDL_Surface* Screen()
{
    // The function-local static runs World's constructor on the first call only, so the benchmarks
    // share one screen and can be run in any selection.
    static World world;
    return Kelvaron.screen;
}

// A keyed 32 x 32 disc on black, in the screen's format.
SDL_Surface* Disc(int size, int hole)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, size, size, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    int c = size / 2;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
        {
            // Squared distances avoid a root: size 32 and hole 6 give c = 16 and colour the pixels
            // with 36 <= d2 < 256, while hole 0 gives a full disc. Adding x varies the blue byte
            // without a carry, at most 0x40 + 63 = 0x7F for size 64, and never yields the key
            // value 0.
            int d2 = (x - c) * (x - c) + (y - c) * (y - c);
            Uint32 v = d2 < c * c && d2 >= hole * hole ? 0xC08040u + Uint32(x) : 0u;
            *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4) = v;
        }
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
    // The caller owns the surface and must free it.
    return s;
}

std::vector<SDL_Rect> Places()
{
    // The fixed seed gives the same places on every run and to both drawing benchmarks.
    std::mt19937 gen(7);
    std::vector<SDL_Rect> v;
    // 608 is 640 - 32 and 448 is 480 - 32, so each sprite lies wholly on the screen and no blit is
    // clipped.
    for (int i = 0; i < kCount; i++)
        v.push_back(SDL_Rect{Sint16(gen() % 608), Sint16(gen() % 448), 32, 32});
    return v;
}

void Draw_Kelvaron(benchmark::State& state)
{
    Screen();
    SDL_Surface* image = Disc(32, 0);
    Kelvaron_CSprite master;
    master.Create(image, "disc", 32, 32);
    SDL_FreeSurface(image);
    // Declared after master, so the clones are destroyed before the sprite they were cloned from.
    std::vector<std::unique_ptr<Kelvaron_CSprite>> sprites;
    std::vector<SDL_Rect> at = Places();
    for (int i = 0; i < kCount; i++)
    {
        sprites.emplace_back(new Kelvaron_CSprite());
        sprites.back()->Clone(&master);
        sprites.back()->AutoRestore(0);
        sprites.back()->SetPosition(at[std::size_t(i)].x, at[std::size_t(i)].y);
    }
    // One iteration draws all 1,000 sprites, so the reported time is for the whole set; the items
    // processed turn it into a rate per sprite.
    for (auto _ : state)
        for (auto& s : sprites)
            benchmark::DoNotOptimize(s->Draw());
    state.SetItemsProcessed(state.iterations() * kCount);
}

void Draw_SDLBlit(benchmark::State& state)
{
    SDL_Surface* screen = Screen();
    SDL_Surface* image = Disc(32, 0);
    std::vector<SDL_Rect> at = Places();
    for (auto _ : state)
        for (const SDL_Rect& r : at)
        {
            // SDL_BlitSurface writes the clipped rectangle back into dst, so each blit gets a
            // fresh copy and the list of places stays unchanged.
            SDL_Rect src = {0, 0, 32, 32}, dst = r;
            benchmark::DoNotOptimize(SDL_BlitSurface(image, &src, screen, &dst));
        }
    state.SetItemsProcessed(state.iterations() * kCount);
    SDL_FreeSurface(image);
}

void RotateZoom_KelvaronCached(benchmark::State& state)
{
    Screen();
    SDL_Surface* image = Disc(32, 6);
    Kelvaron_CSprite s;
    s.Create(image, "disc", 32, 32);
    SDL_FreeSurface(image);
    s.AutoRestore(0);
    s.SetPosition(300, 200);
    // Angle and zoom are set once and stay the same, so the loop measures drawing with an
    // unchanged effect.
    s.SetEffect(KELVARON_SPRITE_ROTATERESIZE, 0, 30.0, 1.5);
    for (auto _ : state)
        benchmark::DoNotOptimize(s.Draw());
}

void RotateZoom_SDLgfx(benchmark::State& state)
{
    SDL_Surface* screen = Screen();
    SDL_Surface* image = Disc(32, 6);
    for (auto _ : state)
    {
        // A new surface comes back each time, so allocating and freeing it belong to the measured
        // cost.
        SDL_Surface* r = rotozoomSurface(image, -30.0, 1.5, 0);
        SDL_Rect dst = {300, 200, 0, 0};
        SDL_BlitSurface(r, nullptr, screen, &dst);
        SDL_FreeSurface(r);
    }
    SDL_FreeSurface(image);
}

// Two 64 x 64 images overlapping by 56 x 56. Range 0: stripes on the even
// and on the odd columns, which never touch, so every pixel of the overlap
// is read; range 1: two rings that touch.
const int kOffset = 8;

SDL_Surface* CollisionImage(int range, int which)
{
    // Both rings are the same image, so which plays no part here.
    if (range == 1)
        return Disc(64, 24);
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 64, 64, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    // Image 0 is lit on odd columns and image 1 on even ones. The shift of 8 keeps parity: column
    // 9 of the first is lit and meets column 1 of the second, where (1 + 8 + 1) % 2 is 0.
    for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++)
            *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4) =
                (x + which * kOffset + which) % 2 ? 0x808080u : 0u;
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
    return s;
}

void Collision_Kelvaron(benchmark::State& state)
{
    Screen();
    IPrimitives->SetCollisionMethod(1);
    SDL_Surface* one = CollisionImage(int(state.range(0)), 0);
    SDL_Surface* two = CollisionImage(int(state.range(0)), 1);
    Kelvaron_CSprite a, b;
    a.Create(one, "a", 64, 64);
    b.Create(two, "b", 64, 64);
    SDL_FreeSurface(one);
    SDL_FreeSurface(two);
    const int off = kOffset;
    int hit = 0;
    // The positions differ by 8 both ways, leaving 64 - 8 = 56 columns and rows in common.
    for (auto _ : state)
        benchmark::DoNotOptimize(hit = a.Collision(&b, Sint16(off + 100), Sint16(off + 100), 100, 100));
    state.counters["hit"] = hit;
}

// The primitives' pixel loop, as sprites use it for any other method.
void Collision_PixelCollision(benchmark::State& state)
{
    Screen();
    IPrimitives->SetCollisionMethod(1);
    SDL_Surface* one = CollisionImage(int(state.range(0)), 0);
    SDL_Surface* two = CollisionImage(int(state.range(0)), 1);
    const int off = kOffset;
    SDL_Rect ra = {100, 100, 64, 64}, rb = {Sint16(100 + off), Sint16(100 + off), 64, 64};
    int hit = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(hit = IPrimitives->PixelCollision(one, &ra, two, &rb));
    state.counters["hit"] = hit;
    SDL_FreeSurface(one);
    SDL_FreeSurface(two);
}

// The peer: every pixel of the overlap, both images read, key compared.
void Collision_NaiveLoop(benchmark::State& state)
{
    SDL_Surface* one = CollisionImage(int(state.range(0)), 0);
    SDL_Surface* two = CollisionImage(int(state.range(0)), 1);
    const int off = kOffset;
    int hit = 0;
    for (auto _ : state)
    {
        // Without this reset, a hit in one iteration would end the loops of the next before they
        // read a pixel.
        hit = 0;
        SDL_LockSurface(one);
        SDL_LockSurface(two);
        const Uint8* p = static_cast<const Uint8*>(one->pixels);
        const Uint8* q = static_cast<const Uint8*>(two->pixels);
        // Coordinates are those of the first image; subtracting off gives the second's, so 8..63
        // meets 0..55. Both loops stop at the first touching pixel, and without one all 3,136 are
        // read.
        for (int y = off; y < 64 && !hit; y++)
            for (int x = off; x < 64 && !hit; x++)
            {
                Uint32 p1 = *reinterpret_cast<const Uint32*>(p + y * one->pitch + x * 4);
                Uint32 p2 = *reinterpret_cast<const Uint32*>(q + (y - off) * two->pitch + (x - off) * 4);
                hit = p1 != one->format->colorkey && p2 != two->format->colorkey;
            }
        SDL_UnlockSurface(two);
        SDL_UnlockSurface(one);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit"] = hit;
    SDL_FreeSurface(one);
    SDL_FreeSurface(two);
}

int gBlits = 0;
// Counts the call and still does the blit, so the cursor is really drawn.
int CountingBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect)
{
    gBlits++;
    return SDL_UpperBlit(src, srcRect, Kelvaron.screen, dstRect);
}
const kelvaron::RenderBackend kCounting = {CountingBlit, nullptr, nullptr, nullptr};

// Screen blits per frame of a still (range 0) or moving (range 1) cursor.
void CursorUpdate(benchmark::State& state)
{
    Screen();
    ICursor->Init();
    ICursor->SetSmooth(0);
    SDL_Surface* image = Disc(16, 0);
    ICursor->Select(ICursor->Create(image, KELVARON_CURSOR_NORMAL));
    SDL_FreeSurface(image);
    // This first update runs before the counting backend is set, so its blits stay out of the
    // average.
    ICursor->Update();
    kelvaron::SetRenderBackend(&kCounting);
    gBlits = 0;
    long frames = 0;
    for (auto _ : state)
    {
        // The pointer moves one pixel per frame from 100 to 299, then jumps back to 100 at frame
        // 200.
        if (state.range(0))
            Kelvaron.mouseX = 100 + int(frames % 200);
        ICursor->Update();
        frames++;
    }
    // Must be undone here, or later drawing would go on through the counting backend.
    kelvaron::SetRenderBackend(nullptr);
    state.counters["blits_per_frame"] = double(gBlits) / double(frames);
    ICursor->Close();
}

} // namespace

BENCHMARK(Draw_Kelvaron)->Unit(benchmark::kMicrosecond);
BENCHMARK(Draw_SDLBlit)->Unit(benchmark::kMicrosecond);
BENCHMARK(RotateZoom_KelvaronCached);
BENCHMARK(RotateZoom_SDLgfx);
BENCHMARK(Collision_Kelvaron)->Arg(0)->Arg(1);
BENCHMARK(Collision_PixelCollision)->Arg(0)->Arg(1);
BENCHMARK(Collision_NaiveLoop)->Arg(0)->Arg(1);
BENCHMARK(CursorUpdate)->Arg(0)->Arg(1);

BENCHMARK_MAIN();
