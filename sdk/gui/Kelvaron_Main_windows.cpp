// The main object's console and debug window: their lifetime, the hooks the
// main loop calls, and the Con and Dw facades.
#include "Kelvaron_Main.h"
#include "Kelvaron_Main_state.h"
#include "Kelvaron_Windows.h"

#include "Kelvaron_cConsole.h"
#include "Kelvaron_cDebugWO.h"

#include <mutex>

namespace
{

// The log echoes into the console from any thread; this lock keeps the
// console from being replaced or destroyed under such an echo.
std::mutex gEchoLock;

// Creates, replaces and destroys the console and the debug window, and passes events, frames,
// drawing and the Con and Dw calls on to them. Both pointers live in MainState and change only in
// Replace, under gEchoLock. ConvPrint takes the same lock, so it may run on any thread; the other
// calls read the pointers without it and must not overlap a rebuild or destroy on another thread.
// Either pointer may be null, in which case setters do nothing and getters return a fixed default.
const int kBackQuote = 96;

// Swaps both pointers in one step and then deletes the old objects. Null arguments only tear down.
void Replace(MainState* s, cConsole* console, cDebugWO* debugWin)
{
    cConsole* oldConsole;
    cDebugWO* oldDebug;
    {
        // Waits for an echo in progress to finish; after the swap no new echo can reach the old
        // console. The deletes stay outside the lock, since a destructor that logs would otherwise
        // wait for a lock its own thread holds.
        std::lock_guard<std::mutex> hold(gEchoLock);
        oldConsole = s->console;
        oldDebug = s->debugWin;
        s->console = console;
        s->debugWin = debugWin;
    }
    // A drag refers to the old debug window's position, so it ends with that window.
    s->dragging = 0;
    delete oldDebug;   // before its console: it registered a command there
    delete oldConsole;
}

// Both edges count as inside: x 10 with width 20 accepts 10 to 30.
bool Inside(const SDL_Rect& r, int x, int y) { return x >= r.x && x <= r.x + r.w && y >= r.y && y <= r.y + r.h; }

} // namespace

namespace kelvaron
{

void WindowsRebuild(Kelvaron_Main& k)
{
    // The old pair is gone before the new one is built. Until the second Replace both pointers are
    // null, and echoes in that time are dropped.
    Replace(k.state(), 0, 0);
    cConsole* console = new cConsole();
    // Needs the console in its constructor, so the console is built first.
    cDebugWO* debugWin = new cDebugWO(console);
    Replace(k.state(), console, debugWin);
}

// May be called repeatedly, as deleting null does nothing.
void WindowsDestroy(Kelvaron_Main& k) { Replace(k.state(), 0, 0); }

// Toggles the console with the back quote key and drags the debug window with the mouse. Mouse
// positions come from k and not from the event, so the main loop must have updated them before
// this call.
void WindowsEvent(Kelvaron_Main& k, const SDL_Event& e)
{
    MainState* s = k.state();
    // Back quote with Shift is left alone, so that character can still be typed. The kNoToggle
    // feature switches the key off; -1 is passed to read the features.
    if (e.type == SDL_KEYDOWN && e.key.keysym.sym == kBackQuote && !(e.key.keysym.mod & KMOD_SHIFT) && s->console &&
        !(s->console->Features(-1) & cSimpleWin::kNoToggle))
        s->console->ToggleVisible();
    cDebugWO* dw = s->debugWin;
    // A window that is missing or disabled neither starts a drag nor follows one.
    bool live = dw && dw->IsEnabled();
    if (e.type == SDL_MOUSEMOTION && live && s->dragging)
    {
        SDL_Rect* r = dw->GetRect();
        // Moves by the distance since the last event: window x 100, dragX 50 and mouse 57 give
        // 107. The anchor is then set to the mouse, so the next event adds only the new distance.
        dw->Move(static_cast<short>(r->x + k.mouseX - s->dragX), static_cast<short>(r->y + k.mouseY - s->dragY));
        s->dragX = k.mouseX;
        s->dragY = k.mouseY;
    }
    else if (e.type == SDL_MOUSEBUTTONDOWN && live && !s->dragging && Inside(*dw->GetRect(), k.mouseX, k.mouseY))
    {
        // Any mouse button starts a drag, and releasing any button ends it.
        s->dragging = 1;
        s->dragX = k.mouseX;
        s->dragY = k.mouseY;
    }
    else if (e.type == SDL_MOUSEBUTTONUP)
        s->dragging = 0;
}

void WindowsFrame(Kelvaron_Main& k)
{
    MainState* s = k.state();
    if (s->console)
        s->console->Frame();
    if (s->debugWin)
        s->debugWin->Frame();
}

// The debug window is drawn second and so covers the console where they overlap.
void WindowsDraw(Kelvaron_Main& k)
{
    MainState* s = k.state();
    if (s->console)
        s->console->Draw();
    if (s->debugWin)
        s->debugWin->Draw();
}

// May be null, and the pointer is dead after the next WindowsRebuild or WindowsDestroy, so it
// should not be kept.
cConsole* WindowsConsole(Kelvaron_Main& k) { return k.state()->console; }

cDebugWO* WindowsDebug(Kelvaron_Main& k) { return k.state()->debugWin; }

} // namespace kelvaron

// The title goes to the current console object only. Replace copies no settings, so titles, fonts,
// colours and the like must be set again after a rebuild.
void Kelvaron_Main::ConTitle(const char* title)
{
    if (st_->console)
        st_->console->SetTitle(title);
}

void Kelvaron_Main::ConEnable()
{
    if (st_->console)
        st_->console->Enable();
}

void Kelvaron_Main::ConDisable()
{
    if (st_->console)
        st_->console->Disable();
}

unsigned char Kelvaron_Main::ConisEnabled() { return st_->console ? st_->console->IsEnabled() : 0; }

void Kelvaron_Main::ConSetVisible(signed char show)
{
    if (st_->console)
        st_->console->SetVisible(show);
}

signed char Kelvaron_Main::ConisVisible() { return st_->console ? st_->console->GetVisible() : 0; }

// Returns 0 when there is no console, otherwise the console's own result.
int Kelvaron_Main::ConSetFont(const char* package, const char* name)
{
    return st_->console ? st_->console->SetFont(package, name) : 0;
}

int Kelvaron_Main::ConSetFont(int handle, const char* name)
{
    return st_->console ? st_->console->SetFont(handle, name) : 0;
}

Kelvaron_CFont* Kelvaron_Main::ConGetFont() { return st_->console ? st_->console->GetFont() : 0; }

void Kelvaron_Main::ConResize(short w, short h)
{
    if (st_->console)
        st_->console->Resize(w, h);
}

void Kelvaron_Main::ConMove(short x, short y)
{
    if (st_->console)
        st_->console->Move(x, y);
}

// Null without a console, so callers must test the result before reading it.
SDL_Rect* Kelvaron_Main::ConGetRect() { return st_->console ? st_->console->GetRect() : 0; }

void Kelvaron_Main::ConSetBgColor(unsigned char r, unsigned char g, unsigned char b)
{
    if (st_->console)
        st_->console->SetBgColor(r, g, b);
}

void Kelvaron_Main::ConSetBgColor(unsigned int pixel)
{
    if (st_->console)
        st_->console->SetBgColor(static_cast<Uint32>(pixel));
}

unsigned int Kelvaron_Main::ConGetBgColor() { return st_->console ? st_->console->GetBgColor() : 0; }

int Kelvaron_Main::ConSetBgImage(const char* package, const char* name)
{
    return st_->console ? st_->console->SetBgImage(package, name) : 0;
}

int Kelvaron_Main::ConSetBgImage(int handle, const char* name)
{
    return st_->console ? st_->console->SetBgImage(handle, name) : 0;
}

SDL_Surface* Kelvaron_Main::ConGetBgImage() { return st_->console ? st_->console->GetBgImage() : 0; }

void Kelvaron_Main::ConSetAlpha(unsigned char alpha)
{
    if (st_->console)
        st_->console->SetAlpha(alpha);
}

// The default without a console is 255 and not 0.
unsigned char Kelvaron_Main::ConGetAlpha() { return st_->console ? st_->console->GetAlpha() : 255; }

// Only packs the arguments; the lock is taken in ConvPrint, so taking it here as well would block
// the thread on itself.
void Kelvaron_Main::ConPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ConvPrint(format, args);
    va_end(args);
}

void Kelvaron_Main::ConvPrint(const char* format, va_list args)
{
    // Held for the whole print, so the console cannot be deleted while it formats. The mutex is
    // not recursive: nothing called from VPrint may print through here again.
    std::lock_guard<std::mutex> hold(gEchoLock);
    if (st_->console)
        st_->console->VPrint(format, args);
}

void Kelvaron_Main::ConNewCmdLine()
{
    if (st_->console)
        st_->console->NewCmdLine();
}

// The handler is added to the current console object; a rebuild starts a new console and nothing
// here carries handlers over.
int Kelvaron_Main::ConAddCmdHandler(const char* name, const char* description, ConHandler handler)
{
    return st_->console ? st_->console->AddCmdHandler(name, description, handler) : 0;
}

void Kelvaron_Main::ConCmd(const char* line)
{
    if (st_->console)
        st_->console->Cmd(line);
}

int Kelvaron_Main::ConFeatures(int value) { return st_->console ? st_->console->Features(value) : 0; }

// Values below 1 only ask for the current limit. The result is read back from the console, so it
// shows the limit in force after the call.
int Kelvaron_Main::ConScrollback(int n)
{
    if (!st_->console)
        return 0;
    if (n >= 1)
        st_->console->SetMaxLines(n);
    return st_->console->GetMaxLines();
}

void Kelvaron_Main::DwTitle(const char* title)
{
    if (st_->debugWin)
        st_->debugWin->SetTitle(title);
}

void Kelvaron_Main::DwEnable()
{
    if (st_->debugWin)
        st_->debugWin->Enable();
}

// Also stops dragging, because WindowsEvent tests IsEnabled before it moves the window.
void Kelvaron_Main::DwDisable()
{
    if (st_->debugWin)
        st_->debugWin->Disable();
}

unsigned char Kelvaron_Main::DwisEnabled() { return st_->debugWin ? st_->debugWin->IsEnabled() : 0; }

void Kelvaron_Main::DwSetVisible(signed char show)
{
    if (st_->debugWin)
        st_->debugWin->SetVisible(show);
}

signed char Kelvaron_Main::DwisVisible() { return st_->debugWin ? st_->debugWin->GetVisible() : 0; }

int Kelvaron_Main::DwSetFont(const char* package, const char* name)
{
    return st_->debugWin ? st_->debugWin->SetFont(package, name) : 0;
}

int Kelvaron_Main::DwSetFont(int handle, const char* name)
{
    return st_->debugWin ? st_->debugWin->SetFont(handle, name) : 0;
}

Kelvaron_CFont* Kelvaron_Main::DwGetFont() { return st_->debugWin ? st_->debugWin->GetFont() : 0; }

void Kelvaron_Main::DwResize(short w, short h)
{
    if (st_->debugWin)
        st_->debugWin->Resize(w, h);
}

// Sets an absolute position; a drag in progress goes on from there, since WindowsEvent adds mouse
// distances to the window's current rectangle.
void Kelvaron_Main::DwMove(short x, short y)
{
    if (st_->debugWin)
        st_->debugWin->Move(x, y);
}

SDL_Rect* Kelvaron_Main::DwGetRect() { return st_->debugWin ? st_->debugWin->GetRect() : 0; }

void Kelvaron_Main::DwSetBgColor(unsigned char r, unsigned char g, unsigned char b)
{
    if (st_->debugWin)
        st_->debugWin->SetBgColor(r, g, b);
}

void Kelvaron_Main::DwSetBgColor(unsigned int pixel)
{
    if (st_->debugWin)
        st_->debugWin->SetBgColor(static_cast<Uint32>(pixel));
}

unsigned int Kelvaron_Main::DwGetBgColor() { return st_->debugWin ? st_->debugWin->GetBgColor() : 0; }

int Kelvaron_Main::DwSetBgImage(const char* package, const char* name)
{
    return st_->debugWin ? st_->debugWin->SetBgImage(package, name) : 0;
}

int Kelvaron_Main::DwSetBgImage(int handle, const char* name)
{
    return st_->debugWin ? st_->debugWin->SetBgImage(handle, name) : 0;
}

SDL_Surface* Kelvaron_Main::DwGetBgImage() { return st_->debugWin ? st_->debugWin->GetBgImage() : 0; }

void Kelvaron_Main::DwSetAlpha(unsigned char alpha)
{
    if (st_->debugWin)
        st_->debugWin->SetAlpha(alpha);
}

// As with the console, 255 stands in when there is no window.
unsigned char Kelvaron_Main::DwGetAlpha() { return st_->debugWin ? st_->debugWin->GetAlpha() : 255; }

// Watches go to the current debug window and are not carried over by a rebuild. Returns 0 when
// there is no window.
int Kelvaron_Main::DwAddWatch(const char* name, int* intValue, double* realValue)
{
    return st_->debugWin ? st_->debugWin->AddWatch(name, intValue, realValue) : 0;
}

int Kelvaron_Main::DwRemoveWatch(const char* name) { return st_->debugWin ? st_->debugWin->RemoveWatch(name) : 0; }
