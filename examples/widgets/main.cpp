// A settings panel made of every widget kind: an input box, a slider driving a
// progress bar, a check button, two push buttons cloned from one master, a
// complex button and an icon button. The widget tiles are drawn at start-up,
// stored in "widgets.dpf" with their "BUT" blocks and loaded back from there.
// Options: --seconds N (stop after N seconds), --screenshot file.png (last frame).
#include "Kelvaron.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

const int kWidth = 480;
const int kHeight = 300;
const int kLeft = 130;   // widgets column

Kelvaron_CFont* gFont;   // owned; made after Init, freed before Quit
// Widget ids handed out by IButton and filled in by LoadWidgets, which treats just positive values
// as usable. The callbacks, Render and the main loop reach the widgets through them.
int gName, gVolume, gLoaded, gFullscreen, gApply, gQuit, gReset, gHelp;
bool gRunning = true;
// Status line that Render prints at the bottom. The callbacks write it with snprintf and its size,
// so a long name in OnApply is cut to 95 characters and cannot overrun it.
char gStatus[96] = "Ready.";

// Returns a filled 32-bit surface without an alpha mask and with a one-pixel border in the second
// colour. The caller owns it; here each one is passed on to StoreTile, which frees it.
SDL_Surface* NewSurface(int w, int h, Uint8 r, Uint8 g, Uint8 b, Uint8 br, Uint8 bg, Uint8 bb)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    IPrimitives->BoxRGBA(s, 0, 0, Sint16(w), Sint16(h), r, g, b, 255);
    IPrimitives->RectangleRGBA(s, 0, 0, Sint16(w - 1), Sint16(h - 1), br, bg, bb, 255);
    return s;
}

// Takes ownership of s: it is freed here once saved. A null label leaves the tile bare; otherwise
// the text is centred, so one 45 pixels wide on a 90-pixel tile starts at x = 22.
void StoreTile(int dpf, const char* name, SDL_Surface* s, const char* label)
{
    if (label)
        gFont->PutString(s, (s->w - gFont->StringWidth(label)) / 2, (s->h - gFont->StringHeight()) / 2, label, 0);
    Kelvaron_CTile t;
    t.Create(s, name);
    t.Save(dpf, "TILB2");
    SDL_FreeSurface(s);
}

// Normal, Press, Off (and Select) tiles of one widget, w × h.
void StoreButtonTiles(int dpf, const char* name, int w, int h, const char* label, bool select)
{
    // Room for the name plus a two-character suffix and the terminator, so names may have up to 29
    // characters. A longer one would lose its suffix and the states would share one block name.
    char block[32];
    std::snprintf(block, sizeof(block), "%s_n", name);
    StoreTile(dpf, block, NewSurface(w, h, 60, 70, 100, 150, 160, 200), label);
    std::snprintf(block, sizeof(block), "%s_p", name);
    StoreTile(dpf, block, NewSurface(w, h, 30, 40, 70, 230, 200, 80), label);
    std::snprintf(block, sizeof(block), "%s_o", name);
    StoreTile(dpf, block, NewSurface(w, h, 70, 70, 70, 100, 100, 100), label);
    if (select)
    {
        std::snprintf(block, sizeof(block), "%s_s", name);
        StoreTile(dpf, block, NewSurface(w, h, 80, 110, 160, 230, 200, 80), label);
    }
}

void StoreWidget(int dpf, const char* name, int type, int x, int y, int range, int value)
{
    // Zeroed first, so fields not set below are stored as 0. Callers pass the same name as the
    // prefix of the widget's tiles: "volume" goes with "volume_n", "volume_p" and "volume_o".
    IButtonNew n = {};
    n.type = Uint8(type);
    n.posX = Sint16(x);
    n.posY = Sint16(y);
    n.range = Sint16(range);
    n.value = value;
    n.colorSelect = 0xE0C050;
    IButton->Save(dpf, name, &n);
}

void BuildPackage(const char* path)
{
    // A package left by an earlier run is deleted first; if there is none, the failed remove does
    // no harm.
    std::remove(path);
    int dpf = IStuffDPF->Create(path);
    StoreButtonTiles(dpf, "name", 220, 26, 0, false);
    StoreWidget(dpf, "name", KELVARON_BUTTON_INPUT, kLeft, 50, 0, 6);
    StoreTile(dpf, "volume_n", NewSurface(260, 22, 40, 45, 60, 90, 100, 120), 0);
    StoreTile(dpf, "volume_p", NewSurface(12, 20, 230, 200, 80, 255, 255, 255), 0);
    StoreTile(dpf, "volume_o", NewSurface(260, 22, 70, 70, 70, 100, 100, 100), 0);
    // The 260-pixel track starts at x = 105 and ends at 365, just left of the number Render prints
    // at 370. The start value 40 is repeated in OnReset.
    StoreWidget(dpf, "volume", KELVARON_BUTTON_SLIDER, kLeft - 25, 92, 100, 40);
    StoreTile(dpf, "loaded_n", NewSurface(10, 14, 90, 200, 110, 40, 60, 40), 0);
    StoreTile(dpf, "loaded_p", NewSurface(10, 14, 40, 50, 45, 40, 60, 40), 0);
    StoreTile(dpf, "loaded_o", NewSurface(10, 14, 70, 70, 70, 40, 40, 40), 0);
    // 21 cells, 8 of them filled: what the main loop computes for the slider's start value, 40 *
    // 21 / 100 = 8.
    StoreWidget(dpf, "loaded", KELVARON_BUTTON_PROGRESS, kLeft, 134, 21, 8);
    StoreTile(dpf, "full_n", NewSurface(20, 20, 30, 35, 50, 150, 160, 200), 0);
    StoreTile(dpf, "full_p", NewSurface(20, 20, 230, 200, 80, 150, 160, 200), "x");
    StoreTile(dpf, "full_o", NewSurface(20, 20, 70, 70, 70, 100, 100, 100), 0);
    StoreWidget(dpf, "full", KELVARON_BUTTON_CHECK, kLeft, 168, 0, 0);
    StoreButtonTiles(dpf, "button", 90, 28, 0, false);
    // Stored at 0, 0 and without a label because it serves as the master: LoadWidgets places the
    // two clones and Render writes their captions.
    StoreWidget(dpf, "button", KELVARON_BUTTON_NORMAL, 0, 0, 0, 0);
    StoreButtonTiles(dpf, "reset", 90, 28, "Reset", true);
    StoreWidget(dpf, "reset", KELVARON_BUTTON_COMPLEX, kLeft + 200, 210, 0, 0);
    StoreButtonTiles(dpf, "help", 28, 28, "?", false);
    StoreWidget(dpf, "help", KELVARON_BUTTON_ICON, kLeft + 300, 210, 0, 0);
    IStuffDPF->Close(dpf);
}

void OnApply(void*, void*)
{
    std::snprintf(gStatus, sizeof(gStatus), "Applied: %s, volume %d, fullscreen %s.", IButton->GetText(gName),
                  IButton->GetValue(gVolume), IButton->GetState(gFullscreen) == 4 ? "on" : "off");
    ILogSystem.Msg(5, " . [widgets] %s\n", gStatus);
}

// Just clears the flag; main leaves its loop at the next test and does the cleaning up.
void OnQuit(void*, void*) { gRunning = false; }

void OnReset(void*, void*)
{
    // The progress bar is not touched here, as the main loop derives it from the volume. The check
    // button keeps its state.
    IButton->SetValue(gVolume, 40);
    IButton->SetText(gName, "");
    std::snprintf(gStatus, sizeof(gStatus), "Reset.");
}

void OnHelp(void*, void*) { std::snprintf(gStatus, sizeof(gStatus), "Hover the name box and type."); }

int LoadWidgets(const char* path)
{
    int dpf = IStuffDPF->Open(path);
    if (dpf <= 0)
        return 0;
    gName = IButton->Load(dpf, "name", 0);
    gVolume = IButton->Load(dpf, "volume", 0);
    gLoaded = IButton->Load(dpf, "loaded", 0);
    gFullscreen = IButton->Load(dpf, "full", 0);
    // Loaded with 1 where the others pass 0: this is the master, and Apply and Quit are cloned
    // from it below.
    int master = IButton->Load(dpf, "button", 1);
    gReset = IButton->Load(dpf, "reset", 0);
    gHelp = IButton->Load(dpf, "help", 0);
    IStuffDPF->Close(dpf);
    gApply = IButton->Clone(master);
    gQuit = IButton->Clone(master);
    IButton->SetPosition(gApply, kLeft, 210);
    IButton->SetPosition(gQuit, kLeft + 100, 210);
    IButton->SetFunction(gApply, OnApply, 0, 0);
    IButton->SetFunction(gQuit, OnQuit, 0, 0);
    IButton->SetFunction(gReset, OnReset, 0, 0);
    IButton->SetFunction(gHelp, OnHelp, 0, 0);
    IButton->SetKey(gApply, SDLK_RETURN);
    IButton->SetTextFont(gName, gFont);
    IButton->SetText(gName, "");
    // Nonzero when all eight widgets have positive ids; main gives up otherwise.
    return gName > 0 && gVolume > 0 && gLoaded > 0 && gFullscreen > 0 && gApply > 0 && gQuit > 0 && gReset > 0 &&
           gHelp > 0;
}

void Label(int x, int y, const char* text) { gFont->PutString(Kelvaron.screen, x, y, text, 0); }

// Everything is drawn again whenever the widgets ask for a render.
void Render(int)
{
    // Without a request the screen keeps its last picture, so a new gStatus text appears with the
    // next render.
    if (!Kelvaron.IsRenderNeeded())
        return;
    IPrimitives->BoxRGBA(Kelvaron.screen, 0, 0, kWidth, kHeight, 20, 24, 36, 255);
    gFont->PutStringXCenter(Kelvaron.screen, 14, "Settings", 0);
    Label(20, 55, "Name");
    Label(20, 95, "Volume");
    Label(20, 133, "Loaded");
    Label(20, 171, "Fullscreen");
    IButton->Draw();
    // Captions come after IButton->Draw(), or the button tiles would cover them. Each starts 28
    // pixels inside its button, whose left edges are kLeft and kLeft + 100.
    Label(kLeft + 28, 214, "Apply");
    Label(kLeft + 128, 214, "Quit");
    char value[16];
    std::snprintf(value, sizeof(value), "%d", IButton->GetValue(gVolume));
    Label(kLeft + 240, 95, value);
    Label(20, 265, gStatus);
}

const char* Argument(int argc, char** argv, const char* name)
{
    // Stops one short of the end, so an option given last without a value counts as absent. The
    // first match wins.
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const char* secondsText = Argument(argc, argv, "--seconds");
    // 0, also the result for text that is not a number, sets no time limit.
    int seconds = secondsText ? std::atoi(secondsText) : 0;
    const char* screenshot = Argument(argc, argv, "--screenshot");
    ILogSystem.Init("widgets.log", 0x02, 5, "Kelvaron widgets example");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
        return 1;
    Kelvaron.caption = "Kelvaron widgets";
    Kelvaron.resolutionx = kWidth;
    Kelvaron.resolutiony = kHeight;
    Kelvaron.mtfriendly = 1;
    gFont = new Kelvaron_CFont();
    // The font is loaded once the video mode is set, and must be ready before BuildPackage, which
    // draws the tile labels with it.
    if (!Kelvaron.SetVideoMode() || gFont->Create(KELVARON_FONT_DIR "/kelvaron_9x15.png") != Kelvaron_CFont::kCreated)
    {
        delete gFont;
        Kelvaron.Quit();
        return 1;
    }
    BuildPackage("widgets.dpf");
    if (!LoadWidgets("widgets.dpf"))
    {
        delete gFont;
        Kelvaron.Quit();
        return 1;
    }
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(60, 50);
    Kelvaron.SetRenderCallback(Render);
    while (gRunning)
    {
        SDL_Event event;
        while (Kelvaron.Update(&event))
            if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                gRunning = false;
        // One logic frame: the bar shows the volume in cells.
        int cells = IButton->GetValue(gVolume) * IButton->GetRange(gLoaded) / 100;
        // The division rounds down: with 21 cells, volume 4 gives 0, 5 gives 1 and 100 gives 21.
        // The bar is set just when the cell count changes.
        if (cells != IButton->GetValue(gLoaded))
            IButton->SetValue(gLoaded, cells);
        if (seconds > 0 && ITimeSystem->GetSeconds() >= seconds)
            gRunning = false;
    }
    if (screenshot)
    {
        // Render returns at once unless a render is pending, so one is requested to get the final
        // state into the picture.
        Kelvaron.RenderNeeded(1);
        Render(0);
        IImage->SavePNG(screenshot, Kelvaron.screen, 6);
    }
    // Widgets and masters go while the font given to the name box still exists; the font follows,
    // and Quit comes last.
    IButton->RemoveAll();
    IButton->RemoveMaster(-1);
    delete gFont;
    Kelvaron.Quit();
    return 0;
}
