// The console's command line: blink, editing keys and history browsing.
#include "Kelvaron_cConsole.h"
#include "Kelvaron_cConsole_state.h"
#include "Kelvaron_cSimpleWin_state.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_Main.h"

namespace
{

const int kRepeatMs = 120;
const int kLineCap = 250;
const int kTextMargin = 5;   // pixels between the window's edges and the text   // as in Relayout: StringWidth reads 255 characters

enum Key
{
    kBackspace = 8,
    kReturn = 13,
    kPercent = 37,
    kBackQuote = 96,
    kDelete = 127,
    kUp = 273,
    kDown = 274,
    kRight = 275,
    kLeft = 276,
    kHome = 278,
    kEnd = 279
};

int LineEnd(const ConsoleState* c) { return static_cast<int>(c->cmdLine.size()); }

// The history entry `back` places from the newest, as much as the line holds.
void RecallHistory(ConsoleState* c, int back)
{
    const std::string& entry = c->history[c->history.size() - static_cast<std::size_t>(back)];
    std::size_t room = c->maxChars > 0 ? static_cast<std::size_t>(c->maxChars) : 0;
    c->cmdLine += entry.substr(0, room);
    c->cursor = LineEnd(c);
}

// More room for the line when the window has space left for more "M"s.
// False when nothing fits.
bool GrowLine(ConsoleState* c, Kelvaron_CFont* font, int windowWidth)
{
    int m = font ? font->StringWidth("M") : 0;
    if (m <= 0)
        return false;
    int more = (windowWidth - font->StringWidth(c->cmdLine.c_str()) - 2 * m - 10) / m;
    if (c->maxChars + more > kLineCap)
        more = kLineCap - c->maxChars;
    if (more <= 0)
        return false;
    c->maxChars += more;
    return true;
}

} // namespace

int cConsole::Frame()
{
    if (!cSimpleWin::Frame())
        return 0;
    if (win()->features & kNoCommandLine)
        return 1;
    unsigned char blink = (static_cast<unsigned int>(WinTicks()) % 1000) <= 500 ? 1 : 0;
    if (blink != cs_->blink)
    {
        cs_->blink = blink;
        Kelvaron.RenderNeeded(1);
    }
    HandleKey(Kelvaron.GetKeyPressed(kRepeatMs));
    return 1;
}

void cConsole::HandleKey(int code)
{
    ConsoleState* c = cs_;
    int end = LineEnd(c);
    switch (code)
    {
    case 0:
    case kPercent:
    case kBackQuote:
        return;
    case kBackspace:
        if (c->cursor <= 1)
            return;
        c->cmdLine.erase(static_cast<std::size_t>(c->cursor - 1), 1);
        c->cursor--;
        c->maxChars--;
        break;
    case kReturn:
    {
        if (end <= 1)
            return;
        std::string line = c->cmdLine.substr(1);
        AddLine(line);
        c->history.push_back(line);
        c->historyIndex = 0;
        Execute(line);
        NewCmdLine();
        break;
    }
    case kDelete:
        if (c->cursor >= end)
            return;
        c->cmdLine.erase(static_cast<std::size_t>(c->cursor), 1);
        c->maxChars--;
        break;
    case kUp:
        if (c->historyIndex >= static_cast<int>(c->history.size()))
            return;
        NewCmdLine();
        c->historyIndex++;
        RecallHistory(c, c->historyIndex);
        break;
    case kDown:
        if (c->historyIndex < 1)
            return;
        NewCmdLine();
        c->historyIndex--;
        if (c->historyIndex > 0)
            RecallHistory(c, c->historyIndex);
        break;
    case kRight:
    case kLeft:
        c->cursor += code == kRight ? 1 : -1;
        c->cursor = c->cursor < 1 ? 1 : (c->cursor > end ? end : c->cursor);
        break;
    case kHome:
        c->cursor = 1;
        break;
    case kEnd:
        c->cursor = end;
        break;
    default:
    {
        // The line never passes the window: at its limit it grows only by the
        // "M"s that still fit, and the key is kept when it grew.
        if (end - 1 >= c->maxChars && !GrowLine(c, GetFont(), GetRect()->w))
            return;
        const char* name = Kelvaron.GetKeyName(code);
        if (!name || !name[0])
            return;
        std::string typed = c->cmdLine;
        typed.insert(static_cast<std::size_t>(c->cursor), 1, name[0]);
        // Glyphs wider than "M" could still push it out: measure the result.
        Kelvaron_CFont* font = GetFont();
        if (font && font->StringWidth(typed.c_str()) > GetRect()->w - 2 * kTextMargin)
            return;
        c->cmdLine.swap(typed);
        c->cursor++;
        break;
    }
    }
    Kelvaron.RenderNeeded(1);
}
