// The in-game console and the debug watch window: a small scene with two
// commands of its own ("greet" and "speed") and three watched variables.
// Press the back-quote key to open the console, type "help", "greet Ann",
// "speed 3" or "debug show". Runs until Escape, the window is closed, or the
// seconds given with --seconds are over (the last frame goes to the PNG file
// given with --screenshot).
#include "Kelvaron.h"

#include <cstdlib>
#include <cstring>

namespace
{

const int kWidth = 640;
const int kHeight = 400;

int gFrame = 0;         // logic frames so far
double gX = 20.0;       // pixels, the box's position
double gSpeed = 2.0;    // pixels per logic frame
int gBounces = 0;

int Greet(ConWords* words)
{
    // The name is data: printed through "%s", never as a format.
    Kelvaron.ConPrint(" Hello, %s!", words->size() > 1 ? (*words)[1].c_str() : "stranger");
    return 1;
}

int Speed(ConWords* words)
{
    if (words->size() < 2)
        return 0;
    gSpeed = atof((*words)[1].c_str());
    Kelvaron.ConPrint(" Speed set to %.2f pixels per frame", gSpeed);
    return 1;
}

void Step()
{
    gFrame++;
    gX += gSpeed;
    if (gX < 0 || gX > kWidth - 40)
    {
        gSpeed = -gSpeed;
        gBounces++;
    }
}

void Draw(int)
{
    SDL_Surface* s = Kelvaron.screen;
    // Through the primitives, so the same drawing works on an OpenGL screen.
    IPrimitives->BoxColor(s, 0, 0, Sint16(s->w), Sint16(s->h), SDL_MapRGB(s->format, 24, 28, 40));
    IPrimitives->BoxColor(s, Sint16(gX), 300, Sint16(gX + 40), 340, SDL_MapRGB(s->format, 240, 180, 40));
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
    int seconds = secondsText ? atoi(secondsText) : 0;
    const char* screenshot = Argument(argc, argv, "--screenshot");
    // The log echoes into the console too (0x10).
    ILogSystem.Init("console.log", 0x12, 5, "Kelvaron console example");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
        return 1;
    Kelvaron.caption = "Kelvaron console";
    Kelvaron.resolutionx = kWidth;
    Kelvaron.resolutiony = kHeight;
    Kelvaron.mtfriendly = 1;
    if (!Kelvaron.SetVideoMode())
    {
        Kelvaron.Quit();
        return 1;
    }
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(60, 100);
    Kelvaron.SetRenderCallback(Draw);
    // The scene is drawn anew every frame: the windows are drawn over it every frame too.
    Kelvaron.RenderNeeded(2);

    Kelvaron.ConEnable();
    Kelvaron.ConAddCmdHandler("greet", "Say hello: greet <name>", Greet);
    Kelvaron.ConAddCmdHandler("speed", "Set the box's speed: speed <pixels>", Speed);
    Kelvaron.DwEnable();
    Kelvaron.DwResize(300, 110);
    Kelvaron.DwMove(330, 170);
    Kelvaron.DwAddWatch("frame", &gFrame, nullptr);
    Kelvaron.DwAddWatch("x", nullptr, &gX);
    Kelvaron.DwAddWatch("bounces", &gBounces, &gSpeed);
    ILogSystem.Msg(5, " . [console example] Info: press the back-quote key to open the console.\n");

    bool running = true;
    while (running)
    {
        Step();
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
    Kelvaron.DwRemoveWatch("frame");
    Kelvaron.DwRemoveWatch("x");
    Kelvaron.DwRemoveWatch("bounces");
    Kelvaron.Quit();
    return 0;
}
