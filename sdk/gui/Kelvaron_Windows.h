#ifndef KELVARON_WINDOWS_H
#define KELVARON_WINDOWS_H

// The main object's console and debug window as the core drives them. Private
// to the SDK: each hook is one call at its place in the core's sources.
#include <SDL.h>

class Kelvaron_Main;
class cConsole;
class cDebugWO;

namespace kelvaron
{

void WindowsRebuild(Kelvaron_Main& k);   // SetVideoMode: new console, then a new debug window
void WindowsDestroy(Kelvaron_Main& k);   // Quit: the debug window, then the console
// Update's event branch: the back-quote toggle and the debug window's drag.
void WindowsEvent(Kelvaron_Main& k, const SDL_Event& event);
void WindowsFrame(Kelvaron_Main& k);     // logic step: console, then debug window
void WindowsDraw(Kelvaron_Main& k);      // render pass, when a redraw is needed

cConsole* WindowsConsole(Kelvaron_Main& k);   // null before SetVideoMode
cDebugWO* WindowsDebug(Kelvaron_Main& k);

} // namespace kelvaron

#endif
