#ifndef KELVARON_WINCOMMANDS_H
#define KELVARON_WINCOMMANDS_H

// Sub-commands that "con" and "debug" share: each reads words 2.. of the
// command line, acts on the target window and writes its line to out.
// Results as console handlers give them.
#include "Kelvaron_cConsole.h"

namespace kelvaron
{

int WinCmdAlpha(cConsole* out, cSimpleWin* target, const ConWords& words);
int WinCmdColor(cConsole* out, cSimpleWin* target, const ConWords& words);
// noun names the window in the reading form: "console", "debug".
int WinCmdMove(cConsole* out, cSimpleWin* target, const ConWords& words, const char* noun);
int WinCmdResize(cConsole* out, cSimpleWin* target, const ConWords& words, const char* noun);

} // namespace kelvaron

#endif
