// The frame pump: event delivery, logic and render pacing, the input snapshot
// of each logic step, and the keyboard readers built on it.
#include "Kelvaron_Main.h"
#include "Kelvaron_Main_input.h"
#include "Kelvaron_Main_state.h"
#include "Kelvaron_Windows.h"

#include "Kelvaron_IButton.h"
#include "Kelvaron_ICursor.h"
#include "Kelvaron_ITimeSystem.h"

#include "sdk/core/internal/KeyTranslate.h"
#include "sdk/core/internal/Render.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

struct LoopState
{
    void (*render)(int);       // application's render callback; borrowed
    unsigned char renderNeeded;   // 0 nothing, 1 overlays once, 2 always
    int logicState;            // 0 idle, 1 catching up logic frames, 2 rendered after a catch-up
    int logicNow, logicPrev;   // ms, time-system clock at this and the previous pass
    int pending;               // logic frames still to run in this catch-up
    float due;                 // logic frames due since the previous pass
    float logicAcc;            // logic frames due so far, with fraction
    int renderNow, renderPrev; // ms, time-system clock now and at the last render
    float renderAcc;           // render frames due so far, with fraction
    Uint8* keys;               // SDL's key state array; borrowed, null before the first logic step
    int keyRepeat[300];        // SDL ticks when GetKeyPressed last reported each key
};

// The main loop's way to the time system's private clock and counters.
struct MainLoopAccess
{
    static void IncLF()
    {
        if (ITimeSystem)
            ITimeSystem->IncLF();
    }
    static void IncRF()
    {
        if (ITimeSystem)
            ITimeSystem->IncRF();
    }
    static void Update()
    {
        if (ITimeSystem)
            ITimeSystem->Update();
    }
};

namespace kelvaron
{
// A frame pass of the time system for code that blocks the main loop while it
// runs frames of its own (video playback).
void TimeSystemPass() { MainLoopAccess::Update(); }
} // namespace kelvaron

LoopState* LoopStateCreate() { return new LoopState(); }

void LoopStateDestroy(LoopState* loop) { delete loop; }

namespace
{

const Uint8 kFrameEvent = 30;   // in SDL's user event range
const int kKeyCount = 323;      // SDL key codes 0..322
const int kFirstRepeatKey = 8;
const int kLastRepeatKey = 295;

// Whole frames that `due` more frames add to the accumulator `acc`. A clock
// that went back (time system re-initialised without CleanUp) yields none.
int WholeFrames(float acc, float due)
{
    int n = static_cast<int>(std::floor(acc + due) - std::floor(acc));
    return n > 0 ? n : 0;
}

} // namespace

namespace kelvaron
{

int TranslateKey(int key, int modifiers)
{
    static const int kShiftDigits[10] = {41, 33, 64, 35, 36, 37, 94, 38, 42, 40};   // ) ! @ # $ % ^ & * (
    static const struct
    {
        int key, shifted;
    } kShiftPunct[] = {{39, 34}, {44, 60}, {45, 95}, {46, 62}, {47, 63}, {59, 58},
                       {61, 43}, {91, 123}, {92, 124}, {93, 125}, {96, 126}};
    static const int kKeypadOps[5] = {47, 42, 45, 43, 13};   // 267..271: / * - + return
    static const int kKeypadNav[11] = {277, 279, 274, 281, 276, 261, 275, 278, 273, 280, 127};   // 256..266

    if (modifiers & KMOD_SHIFT)
    {
        if (key >= 'a' && key <= 'z')
            return key - 32;
        if (key >= '0' && key <= '9')
            return kShiftDigits[key - '0'];
        for (const auto& p : kShiftPunct)
            if (p.key == key)
                return p.shifted;
    }
    if (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_ENTER)
        return kKeypadOps[key - SDLK_KP_DIVIDE];
    if (key >= SDLK_KP0 && key <= SDLK_KP_PERIOD)
    {
        if (modifiers & KMOD_NUM)
            return key == SDLK_KP_PERIOD ? '.' : '0' + (key - SDLK_KP0);
        return kKeypadNav[key - SDLK_KP0];
    }
    return key;
}

} // namespace kelvaron

namespace
{

// Input snapshot of one logic frame. Inlined into its two callers: a call of
// its own costs the empty frame more than its body.
__attribute__((always_inline)) inline void LogicStep(Kelvaron_Main& k, LoopState* L)
{
    MainLoopAccess::IncLF();
    SDL_PumpEvents();
    k.mousePrevButtons = k.mouseButtons;
    int prevX = k.mouseX, prevY = k.mouseY;
    if (!kelvaron::InputLogicStep(k, &L->keys, L->keyRepeat))   // recording or replay: the recorded snapshot
    {
        k.mouseButtons = SDL_GetMouseState(&k.mouseX, &k.mouseY);
        L->keys = SDL_GetKeyState(0);
    }
    kelvaron::UpdateWidgets();                             // reads only the snapshot above
    if (ICursor)
        ICursor->SaveCoordinates(prevX, prevY);   // the smooth cursor moves from there
    kelvaron::WindowsFrame(k);
}

void RenderPass(Kelvaron_Main& k, LoopState* L, SDL_Event* event)
{
    if (L->render)
        L->render(L->logicState == 1 ? 1 : 0);
    L->logicState = 2;
    event->user.code = 1;
    if (L->renderNeeded != 0)
        kelvaron::WindowsDraw(k);   // the console and watch window lie under the cursor
    if (ICursor)
        ICursor->Update();
    kelvaron::RenderFlip(k.screen);
    MainLoopAccess::IncRF();
    if (L->renderNeeded == 1)
        L->renderNeeded = 0;
}

// Logic pacing: true when a logic frame is due now (the caller returns 0).
bool PaceLogic(Kelvaron_Main& k, LoopState* L, int lfr)
{
    if (lfr <= 0)
    {
        LogicStep(k, L);
        return false;
    }
    if (L->logicState == 0)
    {
        L->logicNow = ITimeSystem->GetTime();
        float elapsed = (L->logicNow - L->logicPrev) * 0.001f;
        L->due = lfr * elapsed;
        L->pending = WholeFrames(L->logicAcc, L->due);
    }
    kelvaron::InputPaceLogic(k, L->logicState, &L->logicAcc, &L->due, &L->pending);   // replay: one per frame
    if (L->pending != 0)
    {
        L->logicState = 1;
        L->pending--;
        LogicStep(k, L);
        return true;
    }
    L->logicAcc += L->due;
    return false;
}

void PaceRender(Kelvaron_Main& k, LoopState* L, SDL_Event* event)
{
    int rfr = ITimeSystem ? ITimeSystem->GetDesiredRFR() : -1;
    int replay = kelvaron::InputPaceRender(k, rfr);   // replay: renders follow logic time
    if (replay >= 0)
    {
        if (replay)
            RenderPass(k, L, event);
        return;
    }
    if (rfr <= 0)
    {
        RenderPass(k, L, event);
        return;
    }
    L->renderNow = ITimeSystem->GetTime();
    float due = rfr * ((L->renderNow - L->renderPrev) * 0.001f);
    if (WholeFrames(L->renderAcc, due) < 1)
        return;
    RenderPass(k, L, event);
    L->renderPrev = L->renderNow;
    L->renderAcc += due;
}

} // namespace

int Kelvaron_Main::Update(SDL_Event* event)
{
    LoopState* L = st_->loop;
    SDL_Event local;
    SDL_Event* ev = event ? event : &local;
    if (kelvaron::InputPoll(*this, ev))   // SDL's queue, recorded or replayed
    {
        kelvaron::WindowsEvent(*this, *ev);   // the back-quote toggle, the debug window's drag
        if (event)
            return 1;
    }
    else
    {
        memset(ev, 0, sizeof(*ev));
        ev->type = kFrameEvent;
        ev->user.code = 0;
    }
    int lfr = ITimeSystem ? ITimeSystem->GetDesiredLFR() : -1;
    if (PaceLogic(*this, L, lfr))
        return 0;
    if (screen)
        PaceRender(*this, L, ev);
    MainLoopAccess::Update();
    L->logicPrev = L->logicNow;
    L->logicState = 0;
    if (mtfriendly > 0)
        SDL_Delay(static_cast<Uint32>(mtfriendly));
    return lfr > 0 ? 1 : 0;
}

void Kelvaron_Main::SetRenderCallback(void (*callback)(int)) { st_->loop->render = callback; }

float Kelvaron_Main::GetLogicTime() { return st_->loop->logicAcc; }

int Kelvaron_Main::GetKeystate(int key)
{
    const Uint8* keys = st_->loop->keys;
    if (!keys || key < 0 || key >= kKeyCount)
        return 0;
    return keys[key];
}

int Kelvaron_Main::GetKeyPressed(int delay)
{
    LoopState* L = st_->loop;
    if (!L->keys)
        return 0;
    int ticks = kelvaron::InputTicks(*this, static_cast<int>(SDL_GetTicks()));   // logic time in sessions
    for (int k = kFirstRepeatKey; k <= kLastRepeatKey; k++)
    {
        // Summed in 64 bits: a large delay must not wrap into the past.
        if (L->keys[k] && static_cast<long long>(L->keyRepeat[k]) + delay < ticks)
        {
            L->keyRepeat[k] = ticks;
            return kelvaron::TranslateKey(k, kelvaron::InputModifiers(*this, SDL_GetModState()));
        }
    }
    return 0;
}

int Kelvaron_Main::IsRenderNeeded() { return st_->loop->renderNeeded != 0 ? 1 : 0; }

void Kelvaron_Main::RenderNeeded(int n)
{
    LoopState* L = st_->loop;
    if (n > 0)
    {
        L->renderNeeded = (n == 1 && L->renderNeeded != 2) ? 1 : 2;
        return;
    }
    if (screen && !(screen->flags & SDL_DOUBLEBUF))
        L->renderNeeded = 0;
}

void Kelvaron_Main::CleanUp()
{
    LoopState* L = st_->loop;
    // SDL 1.2 offers no public reset of its input state: drop the queued key
    // and mouse events and the modifiers, and start the snapshot afresh.
    SDL_Event dropped;
    SDL_PumpEvents();
    while (SDL_PeepEvents(&dropped, 1, SDL_GETEVENT, SDL_KEYEVENTMASK | SDL_MOUSEEVENTMASK) > 0)
    {
    }
    SDL_SetModState(KMOD_NONE);
    mouseButtons = mousePrevButtons = 0;
    if (ITimeSystem)
        ITimeSystem->Init(1);
    L->logicState = 0;
    L->logicNow = L->logicPrev = 0;
    L->pending = 0;
    L->due = 0;
    L->logicAcc = 0;
    L->renderNow = L->renderPrev = 0;
    L->renderAcc = 0;
}
