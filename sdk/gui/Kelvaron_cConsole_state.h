#ifndef KELVARON_CCONSOLE_STATE_H
#define KELVARON_CCONSOLE_STATE_H

// Private state of the console, shared by its sources.
#include "Kelvaron_cConsole.h"

#include <string>
#include <vector>

struct ConsoleCommand
{
    const char* name;          // borrowed from the registering caller
    const char* description;   // borrowed
    ConHandler handler;
};

struct ConsoleState
{
    std::string cmdLine;       // the prompt ">" and what was typed
    int cursor;                // index into cmdLine, 1..cmdLine.size()
    int maxChars;              // characters the line may hold after the prompt
    int visibleLines;          // (h - 10) / font height
    int textX, textY;          // pixels: where the command line is drawn
    unsigned char blink;       // 1 during the first 501 ms of each second
    std::vector<std::string> history;   // oldest first, without the prompt
    int historyIndex;          // 0 not browsing, else places back from the newest
    std::vector<ConsoleCommand> commands;   // in registration order
};

// The built-in commands "help" and "con".
int ConsoleHelp(ConWords* words);
int ConsoleCon(ConWords* words);

#endif
