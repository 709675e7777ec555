// The smallest complete program of the SDK: start the log and the library,
// open a 640 x 400 window, run the main loop at 60 rendered and 20 logic
// frames per second while a box bounces across the window, and shut down on
// Escape, on closing the window, or after the seconds given with --seconds
// (saving the last frame to the PNG file given with --screenshot).
#include "Kelvaron.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

const int kWidth = 640;
const int kHeight = 400;
const int kBox = 48;

struct Box
{
    float x, y;       // pixels, at the current logic frame
    float px, py;     // pixels, at the logic frame before
    float dx, dy;     // pixels per logic frame
};

Box gBox = {40, 60, 40, 60, 9, 6};

void Step(Box& b)
{
    b.px = b.x;
    b.py = b.y;
    b.x += b.dx;
    b.y += b.dy;
    if (b.x < 0 || b.x > kWidth - kBox)
        b.dx = -b.dx;
    if (b.y < 0 || b.y > kHeight - kBox)
        b.dy = -b.dy;
}

// Render callback: draws between the last two logic states.
void Draw(int)
{
    SDL_Surface* screen = Kelvaron.screen;
    float t = Kelvaron.GetLogicTime();
    t -= std::floor(t);
    // Through the primitives, so the same drawing works on an OpenGL screen.
    IPrimitives->BoxColor(screen, 0, 0, Sint16(screen->w), Sint16(screen->h), SDL_MapRGB(screen->format, 16, 24, 48));
    Sint16 x = static_cast<Sint16>(gBox.px + (gBox.x - gBox.px) * t);
    Sint16 y = static_cast<Sint16>(gBox.py + (gBox.y - gBox.py) * t);
    IPrimitives->BoxColor(screen, x, y, Sint16(x + kBox), Sint16(y + kBox), SDL_MapRGB(screen->format, 240, 180, 40));
}

const char* Argument(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const char* secondsText = Argument(argc, argv, "--seconds");
    int seconds = secondsText ? atoi(secondsText) : 0;   // 0: until Escape or the window is closed
    const char* screenshot = Argument(argc, argv, "--screenshot");
    ILogSystem.Init("hello.log", 0x02, 5, "Kelvaron hello example");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
        return 1;
    Kelvaron.caption = "Kelvaron hello";
    Kelvaron.resolutionx = kWidth;
    Kelvaron.resolutiony = kHeight;
    Kelvaron.mtfriendly = 1;
    if (!Kelvaron.SetVideoMode())
    {
        Kelvaron.Quit();
        return 1;
    }
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(60, 20);
    Kelvaron.SetRenderCallback(Draw);

    bool running = true;
    while (running)
    {
        Step(gBox);   // one logic frame
        SDL_Event event;
        while (Kelvaron.Update(&event))
        {
            if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                running = false;
        }
        if (seconds > 0 && ITimeSystem->GetSeconds() >= seconds)
            running = false;
    }
    if (screenshot)
        IImage->SavePNG(screenshot, Kelvaron.screen, 6);
    ITimeSystem->Info();
    Kelvaron.Quit();
    return 0;
}
