// ImportDemo: two pictures become two parallax tile layers that scroll under
// the arrow keys; "p" pauses, "s" smooths, "c" converts the mouse position,
// Escape saves the level as "mylevel.zvl" and quits.
// Options: --record FILE records the session's input; --replay FILE replays a
// recorded one (--unpaced: as fast as it runs); --screenshot FILE saves the
// last frame as PNG on the way out.
#include "Kelvaron.h"
#include "ZOVA.h"

#include <SDL.h>

#include <cstring>

namespace
{

cZOVA* gEngine = 0;   // reached by the render callback

void Draw(int) { gEngine->Render(-1); }

void Toggle(signed char* toggle, int flag)
{
    *toggle = static_cast<signed char>(-*toggle);
    gEngine->SetLayerFlags(0, flag, *toggle);
    gEngine->SetLayerFlags(1, flag, *toggle);
}

void ConvertMouse()
{
    int x = -1, y = -1;
    gEngine->Screen2LayerCell(1, Kelvaron.mouseX, Kelvaron.mouseY, &x, &y);
    ILogSystem.Msg(2, " [Screen2LayerCell(1) => (%d,%d)\n", x, y);
    gEngine->Screen2LayerAbsolute(1, Kelvaron.mouseX, Kelvaron.mouseY, &x, &y);
    ILogSystem.Msg(2, " [Screen2LayerAbsolute(1) => (%d,%d)\n", x, y);
}

void MoveWithArrows()
{
    if (Kelvaron.GetKeystate(SDLK_UP))
        gEngine->MoveLayer(1, 0, -4.0f);
    if (Kelvaron.GetKeystate(SDLK_DOWN))
        gEngine->MoveLayer(1, 0, 4.0f);
    if (Kelvaron.GetKeystate(SDLK_LEFT))
        gEngine->MoveLayer(1, -4.0f, 0);
    if (Kelvaron.GetKeystate(SDLK_RIGHT))
        gEngine->MoveLayer(1, 4.0f, 0);
}

void SetUpLevel()
{
    gEngine = new cZOVA();
    gEngine->Init(2, "MySecondLevel");
    gEngine->SetRenderTarget(Kelvaron.screen);
    gEngine->ImportImage(0, "import_bg.bmp", 64, 64, 100, -1);
    gEngine->SetLayerFlags(0, 0x29, 1);
    gEngine->SetLayerParallax(0, 0.5f);
    gEngine->ImportImage(1, "import_fg.png", 32, 32, 100, -1);
    gEngine->SetLayerFlags(1, 0x29, 1);
    gEngine->SetLayerParallax(1, 1.0f);
}

const char* Option(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return 0;
}

bool HasFlag(int argc, char** argv, const char* name)
{
    for (int i = 1; i < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return true;
    return false;
}

// Starts what the options ask for; false when a session cannot start.
bool StartInputSession(int argc, char** argv)
{
    if (const char* path = Option(argc, argv, "--record"))
        return Kelvaron.InputRecord(path) == 1;
    if (const char* path = Option(argc, argv, "--replay"))
        return Kelvaron.InputReplay(path, HasFlag(argc, argv, "--unpaced") ? 0 : 1) == 1;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    ILogSystem.Init("Example02_Import.log", 2, 2, "ZOVA - Example02: Import", 0, 0, 0);
    if (Kelvaron.Init(0x31) < 0)
    {
        ILogSystem.Msg(2, " [LOG] - Couldn't initialize Kelvaron: %s\n", SDL_GetError());
        return 1;
    }
    Kelvaron.caption = "ZOVA - Example02: Import";
    Kelvaron.resolutionx = 640;
    Kelvaron.resolutiony = 400;
    Kelvaron.mtfriendly = 1;
    if (!Kelvaron.SetVideoMode())
    {
        Kelvaron.Quit();
        return 1;
    }
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(60, 20);
    Kelvaron.SetRenderCallback(Draw);
    SetUpLevel();
    int status = StartInputSession(argc, argv) ? 0 : 1;

    bool done = status != 0;
    signed char pause = -1, smooth = -1;
    SDL_Event event;
    while (!done)
    {
        gEngine->Update(-1);
        while (Kelvaron.Update(&event))
        {
            if (event.type == SDL_QUIT)
                done = true;
            if (event.type != SDL_KEYDOWN)
                continue;
            switch (event.key.keysym.sym)
            {
            case SDLK_ESCAPE: done = true; break;
            case SDLK_c: ConvertMouse(); break;
            case SDLK_p: Toggle(&pause, 0x100); break;
            case SDLK_s: Toggle(&smooth, 0x40); break;
            default: break;
            }
        }
        MoveWithArrows();
    }

    if (Kelvaron.InputState() != 0)
        Kelvaron.InputStop();
    if (const char* screenshot = Option(argc, argv, "--screenshot"))
        IImage->SavePNG(screenshot, Kelvaron.screen, 6);
    gEngine->SaveLevel("mylevel.zvl", 0, 0);
    gEngine->InfoPrint(-1);
    gEngine->Close();
    delete gEngine;
    ITimeSystem->Info();
    Kelvaron.VideoInfo();
    Kelvaron.Quit();
    return status;
}
