/*
 * Starts and stops the SDK and answers version questions. The constructor only fills in defaults
 * and allocates the internal state; Init then starts SDL and creates the interface objects behind
 * the global pointers, and Quit takes them down in the opposite order. The initialised flag in
 * MainState ties the two together: a repeated Init or Quit changes nothing, and Init can run again
 * after Quit.
 */
#include "sdk/core/internal/QuitSignals.h"
#include "sdk/core/internal/RenderGL.h"
#include "Kelvaron_Main.h"

#include "Kelvaron_CPU.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main_input.h"
#include "Kelvaron_Main_state.h"
#include "Kelvaron_Windows.h"

#include "Kelvaron_IButton.h"
#include "Kelvaron_ICursor.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_INetwork.h"
#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_IScreenFX.h"
#include "Kelvaron_ISoundFX.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_ITimeSystem.h"
#include "Kelvaron_IVideo.h"

#include <ucl/ucl.h>

#include <cstdio>

namespace
{

// The version is held twice, as text for printing and as the numbers RequireVersion compares, so a
// new release must change both strings and both numbers together.
const char kVersion[] = "Kelvaron SDK Win32 v5.22 (build 3336)";
const char kVersionShort[] = "Kelvaron SDK Win32 v5.22";
const char kRights[] = "(c) 2026 The Kelvaron Team";   // 26 columns: closes the log frame
const int kMajor = 5;
const int kMinor = 22;

// Takes the pointer by reference so that the global itself becomes null; deleting a null pointer
// has no effect.
template <class T> void Destroy(T*& object)
{
    delete object;
    object = 0;
}

// __DATE__ is "Mmm dd yyyy" and __TIME__ "hh:mm:ss", the forms the version dump prints.
const char kBuildDate[] = __DATE__;
const char kBuildTime[] = __TIME__;

} // namespace

Kelvaron_Main::Kelvaron_Main() : sConfig(), st_(new MainState())
{
    snprintf(st_->version, sizeof(st_->version), "%s", kVersion);
    snprintf(st_->rights, sizeof(st_->rights), "%s", kRights);
    st_->major = kMajor;
    st_->minor = kMinor;
    st_->mtIndex = 625;
    st_->autoConvert = 1;
    st_->utilLock = SDL_CreateMutex();
    st_->loop = LoopStateCreate();
    st_->input = InputSessionCreate();

    // Defaults that hold until the application or LoadConfig replaces them: a 640 x 480 window
    // with audio disabled.
    caption = "Kelvaron SDK Application";
    icon = 0;
    mtfriendly = 0;
    renderer = 1;
    accel = 1;
    window = 1;
    colordepth = 0;
    resolutionx = 640;
    resolutiony = 480;
    enable = 0;
    format = 32776;
    frequency = 11025;
    mode = 1;
    buffer = 4096;
    musicvol = 128;
    soundvol = 128;
    screen = 0;
    mouseX = mouseY = 0;
    mouseButtons = mousePrevButtons = 0;
    startTicks = -1;
    surfaceLossCheck = 0;
    liveTiles = liveSprites = liveFonts = 0;
}

// Releases what the constructor made and any XML documents left open. The interface objects and
// SDL belong to Quit, which is not called from here. XmlCloseAll works on st_, so it has to come
// before the delete.
Kelvaron_Main::~Kelvaron_Main()
{
    XmlCloseAll(st_);
    InputSessionDestroy(st_->input);
    LoopStateDestroy(st_->loop);
    if (st_->utilLock)
        SDL_DestroyMutex(st_->utilLock);
    delete st_;
    st_ = 0;
}

int Kelvaron_Main::Init(unsigned int flags)
{
    // A second Init keeps the interfaces that exist: recreating them would
    // invalidate every handle the application holds.
    if (st_->initialised)
    {
        ILogSystem.Msg(2, " . [Kelvaron.Init()] Warning: Kelvaron is already initialized.\n");
        return 1;
    }
    // Checked before anything is created, so this failure has nothing to undo.
    if (!GetCPUFeatures(0))
        return -1;
    // Must stay ahead of SDL_Init, with QuitSignalsTake after it: SDL 1.2 can install its own
    // SIGINT and SIGTERM handlers while starting.
    kelvaron::QuitSignalsNote();
    if (SDL_Init(flags) < 0)
    {
        ILogSystem.Msg(0, " . [Kelvaron.Init()] Error: Couldn't initialize SDL 1.2: %s\n", SDL_GetError());
        return -1;
    }
    kelvaron::QuitSignalsTake();
    IStuffDPF = new Kelvaron_IStuffDPF();
    IImage = new Kelvaron_IImage();
    ICursor = new Kelvaron_ICursor();
    IPrimitives = new Kelvaron_IPrimitives();
    IButton = new Kelvaron_IButton();
    IScreenFX = new Kelvaron_IScreenFX();
    // Only allocates the clock; it stays inactive, with getters at -1, until ITimeSystem->Init(0)
    // is called.
    ITimeSystem = new Kelvaron_ITimeSystem();
    INetwork = new Kelvaron_INetwork();
    IVideo = new Kelvaron_IVideo();
    ISoundFX = new Kelvaron_ISoundFX();
    ISoundFX->NoInit();
    // A UCL failure is logged but does not stop the start: Init still returns 1.
    if (ucl_init() != UCL_E_OK)
        ILogSystem.Msg(0, " . [Kelvaron.Init()] Error: UCL failed to initiate\n");
    startTicks = static_cast<int>(SDL_GetTicks());
    st_->initialised = 1;
    ILogSystem.Msg(0, "\n . Kelvaron successfully initiated.\n");
    return 1;
}

void Kelvaron_Main::Quit()
{
    if (!st_->initialised)
        return;
    // Input and windows go first, while the interface objects still exist; those then go in exact
    // reverse of their creation in Init.
    kelvaron::InputShutdown(*this);
    kelvaron::WindowsDestroy(*this);
    Destroy(ISoundFX);
    Destroy(IVideo);
    Destroy(INetwork);
    Destroy(ITimeSystem);
    Destroy(IScreenFX);
    Destroy(IButton);
    Destroy(IPrimitives);
    Destroy(ICursor);
    Destroy(IImage);
    Destroy(IStuffDPF);
    // Quit frees the icon surface, so the application must not free it as well.
    if (icon)
    {
        SDL_FreeSurface(icon);
        icon = 0;
    }
    kelvaron::GLStop();
    kelvaron::QuitSignalsRelease();
    SDL_Quit();
    // SDL_Quit freed the display surface: keep no pointer to it.
    screen = 0;
    // The three counters are only reported; the leftover objects themselves are not deleted here.
    if (liveTiles)
        ILogSystem.Msg(2, "\n . [CTiles] Warning! your application have left %d tiles without deleting.",
                       liveTiles);
    if (liveSprites)
        ILogSystem.Msg(2, "\n . [CSprites] Warning! your application have left %d sprites without deleting.",
                       liveSprites);
    if (liveFonts)
        ILogSystem.Msg(2, "\n . [CFonts] Warning! your application have left %d fonts without deleting.",
                       liveFonts);
    ILogSystem.Msg(0, "\n . Kelvaron successfully closed.\n\n");
    st_->initialised = 0;
}

// Points into the internal state, so the text is valid as long as this object exists.
const char* Kelvaron_Main::GetVersion() { return st_->version; }

const char* Kelvaron_Main::GetCopyright() { return st_->rights; }

void Kelvaron_Main::PrintVersion()
{
    ILogSystem.Msg(0, "\n . %s\n%s\nCompiled on %s %s\n", st_->version, st_->rights, kBuildDate, kBuildTime);
}

int Kelvaron_Main::RequireVersion(int major, int minor)
{
    // Both versions become one number, here 522: asking for 4.99 (499) passes, 5.30 (530) fails. A
    // minor of 100 or more carries into the major. The long long keeps a very large major from
    // overflowing.
    if (static_cast<long long>(major) * 100 + minor <= kMajor * 100 + kMinor)
        return 1;
    ILogSystem.Msg(0, "\n . [Error] - Found %s and minimum v%d.%d is required.\n\n", kVersionShort, major, minor);
    return 0;
}
