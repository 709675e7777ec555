// Recorded input, replayed: a box steered by the arrow keys leaves a trail of
// sparks scattered by the random generator, and a marker follows the mouse
// (its button changes the colour). Escape or closing the window ends it.
//   --record FILE      record the session's input into FILE
//   --replay FILE      replay a recorded session (real input is ignored)
//   --unpaced          replay as fast as the program runs
//   --screenshot FILE  save the last frame as PNG on the way out
// A replay repeats the recorded session frame for frame on any machine, so
// its last frame is the same picture everywhere.
#include "Kelvaron.h"

#include <cstring>

namespace
{

const int kWidth = 320;
const int kHeight = 200;
const int kBox = 16;
const int kSparks = 64;

struct Spark
{
    int x, y;       // pixels
    int life;       // logic frames left; 0 unused
};

struct World
{
    int x = kWidth / 2, y = kHeight / 2;   // box, pixels
    Spark sparks[kSparks] = {};
    int next = 0;
};

World gWorld;

int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

// One logic frame: the keys move the box by a random stride, every move
// throws a spark near it, and sparks fade.
void Step(World& w)
{
    int dx = Kelvaron.GetKeystate(SDLK_RIGHT) - Kelvaron.GetKeystate(SDLK_LEFT);
    int dy = Kelvaron.GetKeystate(SDLK_DOWN) - Kelvaron.GetKeystate(SDLK_UP);
    for (Spark& s : w.sparks)
        if (s.life > 0)
            s.life--;
    if (!dx && !dy)
        return;
    int stride = 2 + static_cast<int>(Kelvaron.Rand() % 4);
    w.x = Clamp(w.x + dx * stride, 0, kWidth - kBox);
    w.y = Clamp(w.y + dy * stride, 0, kHeight - kBox);
    Spark& s = w.sparks[w.next];
    w.next = (w.next + 1) % kSparks;
    s.x = w.x + static_cast<int>(Kelvaron.Rand() % (3 * kBox)) - kBox;
    s.y = w.y + static_cast<int>(Kelvaron.Rand() % (3 * kBox)) - kBox;
    s.life = 40;
}

void Fill(int x, int y, int w, int h, Uint8 r, Uint8 g, Uint8 b)
{
    SDL_Surface* screen = Kelvaron.screen;
    // Through the primitives, so the same drawing works on an OpenGL screen.
    IPrimitives->BoxColor(screen, Sint16(x), Sint16(y), Sint16(x + w), Sint16(y + h), SDL_MapRGB(screen->format, r, g, b));
}

void Draw(int)
{
    Fill(0, 0, kWidth, kHeight, 12, 16, 32);
    for (const Spark& s : gWorld.sparks)
        if (s.life > 0)
            Fill(s.x, s.y, 3, 3, static_cast<Uint8>(120 + 3 * s.life), static_cast<Uint8>(3 * s.life), 40);
    Fill(gWorld.x, gWorld.y, kBox, kBox, 240, 200, 60);
    bool pressed = Kelvaron.mouseButtons & SDL_BUTTON(1);
    Fill(Kelvaron.mouseX - 2, Kelvaron.mouseY - 2, 5, 5, pressed ? 80 : 255, 255, pressed ? 80 : 255);
}

const char* Option(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

bool HasFlag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    ILogSystem.Init("replay.log", 0x02, 5, "Kelvaron replay example");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
        return 1;
    Kelvaron.caption = "Kelvaron replay";
    Kelvaron.resolutionx = kWidth;
    Kelvaron.resolutiony = kHeight;
    Kelvaron.mtfriendly = 1;
    if (!Kelvaron.SetVideoMode())
    {
        Kelvaron.Quit();
        return 1;
    }
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(60, 30);
    Kelvaron.SetRenderCallback(Draw);

    int started = 1;
    if (const char* path = Option(argc, argv, "--record"))
        started = Kelvaron.InputRecord(path);
    else if (const char* path = Option(argc, argv, "--replay"))
        started = Kelvaron.InputReplay(path, HasFlag(argc, argv, "--unpaced") ? 0 : 1);

    bool running = started == 1;
    SDL_Event event;
    while (running)
    {
        while (Kelvaron.Update(&event))
            if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                running = false;
        if (running)
            Step(gWorld);
    }
    if (Kelvaron.InputState() != 0)
        Kelvaron.InputStop();
    if (const char* screenshot = Option(argc, argv, "--screenshot"))
        IImage->SavePNG(screenshot, Kelvaron.screen, 6);
    ITimeSystem->Info();
    Kelvaron.Quit();
    return started == 1 ? 0 : 1;
}
