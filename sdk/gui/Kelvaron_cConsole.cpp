// The console's lifecycle, layout and drawing.
#include "Kelvaron_cConsole.h"
#include "Kelvaron_cConsole_state.h"
#include "Kelvaron_cSimpleWin_state.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <cstdio>

namespace
{

// Builds a console, lays out and draws its text, and writes its lines or history to disk. The
// constructor registers the built-in commands and, when a screen exists, sizes the window to the
// full width and a third of the height. Relayout turns rectangle and font into the text position
// and line capacity kept in cs_, which Draw and the key handling read later. Consoles share
// gCurrent: command handlers receive only words, so they find their console through Current().
cConsole* gCurrent = 0;   // the target of the built-in commands

const char kDefaultTitle[] = " Console for Kelvaron SDK initialized";
// StringWidth measures at most 255 characters: the line stays below that.
const int kMaxLineChars = 250;

bool WriteAll(const char* path, const std::vector<std::string>& lines)
{
    if (!path)
        return false;
    FILE* f = fopen(path, "w");
    if (!f)
        return false;
    bool ok = true;
    // The write comes before the test of ok, so a failed line does not stop the later ones, yet ok
    // stays false from then on.
    for (const std::string& l : lines)
        ok = fwrite(l.data(), 1, l.size(), f) == l.size() && fputc('\n', f) != EOF && ok;
    // fclose flushes buffered text, so a full disk may show only here; the file is closed even
    // when ok is already false.
    return fclose(f) == 0 && ok;
}

} // namespace

cConsole::cConsole(const char* title) : cSimpleWin(title ? title : kDefaultTitle), cs_(new ConsoleState())
{
    cs_->cursor = 1;
    cs_->cmdLine = ">";
    cs_->maxChars = 1;
    AddCmdHandler("help", "List all registered commands", ConsoleHelp);
    AddCmdHandler("con", "Console control commands", ConsoleCon);
    if (Kelvaron.screen)
    {
        SDL_Rect* r = GetRect();
        r->w = static_cast<Uint16>(Kelvaron.screen->w);
        r->h = static_cast<Uint16>(Kelvaron.screen->h / 3);
        ForceBgColor(0, 0, 192);
        Relayout();
    }
    gCurrent = this;
}

cConsole::~cConsole()
{
    // A console built later may already hold gCurrent, and clearing it then would leave the
    // commands without a target.
    if (gCurrent == this)
        gCurrent = 0;
    delete cs_;
    cs_ = 0;
}

cConsole* cConsole::Current() { return gCurrent; }

void cConsole::Enable()
{
    cSimpleWin::Enable();
    if (!IsEnabled())
        return;
    AddLine(GetTitle());
    AddLine(std::string());
}

void cConsole::Relayout()
{
    Kelvaron_CFont* font = GetFont();
    SDL_Rect* r = GetRect();
    int m = font ? font->StringWidth("M") : 0;
    if (m <= 0 || r->w == 0)
        return;
    int h = font->StringHeight();
    cs_->visibleLines = (r->h - 10) / h;
    cs_->textX = r->x + 5;
    cs_->textY = r->y + r->h - h - 5;
    // In a window 800 wide with an "M" of 8 pixels this is (800 - 16 - 10) / 8 = 96 characters.
    int chars = (r->w - 2 * m - 10) / m;
    cs_->maxChars = chars < 0 ? 0 : (chars > kMaxLineChars ? kMaxLineChars : chars);
    // Text typed so far is dropped, since it may not fit the new width.
    NewCmdLine();
}

void cConsole::Draw()
{
    int h = DrawBackground();
    if (h <= 0)
        return;
    SimpleWinState* w = win();
    SDL_Rect clip = w->rect;
    Kelvaron_CFont* font = w->font;
    // Only the lines that fit are visited: the cost does not grow with the scroll-back.
    std::vector<std::string> shown = w->lines.Newest(w->rect.h / h - 1);
    // shown[0] is the newest line and sits just above the command line: with textY 179 and height
    // 16, k = 1 gives 158 and k = 2 gives 142.
    for (std::size_t k = 1; k <= shown.size(); k++)
    {
        SDL_Rect c = clip;
        font->PutString(Kelvaron.screen, cs_->textX, cs_->textY - static_cast<int>(k) * h - 5, shown[k - 1].c_str(), &c);
    }
    if (w->features & kNoCommandLine)
        return;
    SDL_Rect c = clip;
    font->PutStringWithCursor(Kelvaron.screen, cs_->textX, cs_->textY, cs_->cmdLine.c_str(), cs_->cursor, &c,
                              cs_->blink);
}

void cConsole::NewCmdLine()
{
    cs_->cmdLine = ">";
    cs_->cursor = 1;
}

const char* cConsole::GetCmdLine() { return cs_->cmdLine.c_str(); }

int cConsole::GetCursor() { return cs_->cursor; }

int cConsole::GetMaxChars() { return cs_->maxChars; }

int cConsole::HistorySize() { return static_cast<int>(cs_->history.size()); }

std::string cConsole::History(int index)
{
    if (index < 0 || index >= HistorySize())
        return std::string();
    return cs_->history[static_cast<std::size_t>(index)];
}

void cConsole::ClearHistory()
{
    cs_->history.clear();
    // The index counts back from the newest entry, so a stale one would make the Down key reach
    // outside the emptied list.
    cs_->historyIndex = 0;
}

bool cConsole::SaveHistory(const char* path) { return WriteAll(path, cs_->history); }

bool cConsole::SaveLines(const char* path)
{
    std::vector<std::string> all;
    int n = LineCount();
    all.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; i++)
        all.push_back(Line(i));
    return WriteAll(path, all);
}
