/*
 * Starts the log and the library, sets a 640 x 400 mode and loops until SDL_QUIT, with Draw as
 * render callback.
 */
#include <Kelvaron.h>

void Draw(int) { /* draw onto Kelvaron.screen */ }

int main()
{
    ILogSystem.Init("game.log", 0x02, 2, "My game");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) != 1)
        return 1;
    Kelvaron.caption = "My game";
    Kelvaron.resolutionx = 640;
    Kelvaron.resolutiony = 400;
    Kelvaron.SetVideoMode();
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(60, 20);
    Kelvaron.SetRenderCallback(Draw);
    SDL_Event event;
    // The inner loop takes events until Update returns 0.
    for (bool running = true; running;)
    {
        /* one frame of game logic */
        while (Kelvaron.Update(&event))
            if (event.type == SDL_QUIT) running = false;
    }
    Kelvaron.Quit();
}
