// The debug watch window: watches, refresh, drawing and the "debug" command.
#include "Kelvaron_cDebugWO.h"
#include "Kelvaron_WinCommands.h"
#include "Kelvaron_cSimpleWin_state.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <cstdio>
#include <cstring>
#include <vector>

// Shows application variables in a window by keeping pointers to them and reading them anew at
// each refresh. Frame paces the work: about every half second it calls Refresh, which formats each
// watch into a window line, and asks for a redraw, in which Draw flows those lines into rows. The
// constructor registers "debug" with the given console. Its handler finds the window through
// gCurrent and prints to the current console, so both must exist for the command to work. Because
// only pointers are held, a watched variable and its name must outlive the watch.
struct DebugWatch
{
    const char* name;   // borrowed from the application
    int* i;             // borrowed; may be null
    double* d;          // borrowed; may be null
};

struct DebugState
{
    std::vector<DebugWatch> watches;   // in the order added
    int textX, textY;                  // pixels
    int refreshStart;                  // ms on the loop clock; 0 none
    cConsole* console;                 // borrowed; may be null
};

namespace
{

cDebugWO* gCurrent = 0;   // the target of the "debug" command

const char kDefaultTitle[] = "Kelvaron Debug Window";
const int kRefreshMs = 500;
const int kMargin = 5;   // pixels inside the window's edges

const char* const kDebugUsage[] = {
    " usage: debug <parameter> [value]",
    "  <alpha> [64 to 255] - Adjust the alpha value of the console",
    "  <color> R G B - Set the debug window background color",
    "  <enable> [0]|[1] - Enable or disable the debug window",
    "  <hide> - Hide the debug window",
    "  <list> - List all watches and its values",
    "  <move> x y - Move the debug window to (x,y). Negative value to preserve current value",
    "  <remove> watch - Remove a watch",
    "  <resize> w h - Resize the debug window to (w,h). Negative value to preserve current value",
    "  <show> - Show the debug window",
};

// AddWatch refuses a watch with two null pointers, which is why the last branch may read d
// unchecked. An int of 3 and a double of 0.5 under the name "speed" give "speed 3 0.5000"; longer
// text is cut to the buffer.
std::string Format(const DebugWatch& w)
{
    char text[128];   // a watch line holds at most 127 characters
    if (w.i && w.d)
        snprintf(text, sizeof(text), "%s %d %.4f", w.name, *w.i, *w.d);
    else if (w.i)
        snprintf(text, sizeof(text), "%s %d", w.name, *w.i);
    else
        snprintf(text, sizeof(text), "%s %.4f", w.name, *w.d);
    return text;
}

int DebugEnable(cConsole* con, cDebugWO* dw, const ConWords& w)
{
    if (w.size() < 3)
    {
        con->Print(" Debug window is %s", dw->IsEnabled() ? "enabled" : "disabled");
        return 1;
    }
    // A word without digits reads as 0, so "debug enable on" disables the window.
    if (kelvaron::ReadNumber(w[2]) > 0)
        dw->Enable();
    else
        dw->Disable();
    // The reply asks the window for its state rather than repeating the request.
    con->Print(" Debug window %s", dw->IsEnabled() ? "enabled" : "disabled");
    return 1;
}

int DebugRemove(cConsole* con, cDebugWO* dw, const ConWords& w)
{
    if (w.size() < 3)
        return 0;
    // The name arrives as a single word, so a watch whose name contains white space cannot be
    // removed from the command line.
    if (dw->RemoveWatch(w[2].c_str()))
        con->Print(" Watch '%s' removed", w[2].c_str());
    else
        con->Print(" Watch '%s' not found", w[2].c_str());
    return 1;
}

int DebugCommand(ConWords* words)
{
    cDebugWO* dw = cDebugWO::Current();
    cConsole* con = cConsole::Current();
    // The command stays registered after its window is gone; it then ends here as not understood.
    if (!dw || !con || !words)
        return 0;
    const ConWords& w = *words;
    if (w.size() < 2)
    {
        for (const char* line : kDebugUsage)
            con->AddLine(line);
        return 1;
    }
    const std::string& what = w[1];
    if (what == "alpha")
        return kelvaron::WinCmdAlpha(con, dw, w);
    if (what == "color")
        return kelvaron::WinCmdColor(con, dw, w);
    if (what == "enable")
        return DebugEnable(con, dw, w);
    if (what == "hide" || what == "show")
    {
        dw->SetVisible(what == "show" ? 1 : 0);
        return 1;
    }
    if (what == "list")
    {
        // Values are formatted on the spot, so the list can be newer than what the window shows.
        for (int i = 0; i < dw->WatchCount(); i++)
            con->Print(" %s", dw->FormatWatch(i).c_str());
        return 1;
    }
    if (what == "move")
        return kelvaron::WinCmdMove(con, dw, w, "debug");
    if (what == "remove")
        return DebugRemove(con, dw, w);
    if (what == "resize")
        return kelvaron::WinCmdResize(con, dw, w, "debug");
    return 0;
}

} // namespace

cDebugWO::cDebugWO(cConsole* console, const char* title)
    : cSimpleWin(title ? title : kDefaultTitle), ds_(new DebugState())
{
    // A start of 500 instead of 0 lets the first Frame refresh at once when the clock already
    // stands at 1000 or more, rather than wait out a full interval.
    ds_->refreshStart = kRefreshMs;
    if (Kelvaron.screen)
    {
        SDL_Rect* r = GetRect();
        // On a 900x600 screen the window gets position (300,300) and size 300x200.
        r->x = static_cast<Sint16>(Kelvaron.screen->w / 3);
        r->y = static_cast<Sint16>(Kelvaron.screen->h / 2);
        r->w = static_cast<Uint16>(Kelvaron.screen->w / 3);
        r->h = static_cast<Uint16>(Kelvaron.screen->h / 3);
        ForceBgColor(0, 192, 0);
        Relayout();
    }
    ds_->console = console;
    if (console)
        console->AddCmdHandler("debug", "Debug window control commands", DebugCommand);
    else
        ILogSystem.Msg(2, " . [DebugWO] Warning: console hook not available.\n");
    gCurrent = this;
}

cDebugWO::~cDebugWO()
{
    // A window built later keeps its place as the target when an older one is destroyed.
    if (gCurrent == this)
        gCurrent = 0;
    delete ds_;
    ds_ = 0;
}

cDebugWO* cDebugWO::Current() { return gCurrent; }

void cDebugWO::Relayout()
{
    Kelvaron_CFont* font = GetFont();
    SDL_Rect* r = GetRect();
    if (!font || font->StringWidth("M") <= 0 || r->w == 0)
        return;
    ds_->textX = r->x + kMargin;
    // Starts one text height below the top margin to leave room for the title: y 300 and height 16
    // give 321.
    ds_->textY = r->y + font->StringHeight() + kMargin;
}

int cDebugWO::AddWatch(const char* name, int* intValue, double* realValue)
{
    if (!name || (!intValue && !realValue))
        return 0;
    for (const DebugWatch& w : ds_->watches)
        if (strcmp(w.name, name) == 0)
            return 0;
    ds_->watches.push_back(DebugWatch{name, intValue, realValue});
    return 1;
}

int cDebugWO::RemoveWatch(const char* name)
{
    if (!name)
        return 0;
    for (std::size_t i = 0; i < ds_->watches.size(); i++)
    {
        if (strcmp(ds_->watches[i].name, name) == 0)
        {
            // The window keeps showing the removed watch until the next Refresh rebuilds its
            // lines.
            ds_->watches.erase(ds_->watches.begin() + static_cast<long>(i));
            return 1;
        }
    }
    return 0;
}

int cDebugWO::WatchCount() { return static_cast<int>(ds_->watches.size()); }

std::string cDebugWO::FormatWatch(int index)
{
    if (index < 0 || index >= WatchCount())
        return std::string();
    return Format(ds_->watches[static_cast<std::size_t>(index)]);
}

void cDebugWO::Refresh()
{
    // Lines are rebuilt from scratch, so values of the previous refresh do not pile up.
    ClearLines();
    for (const DebugWatch& w : ds_->watches)
        AddLine(Format(w));
}

int cDebugWO::Frame()
{
    if (!cSimpleWin::Frame())
        return 0;
    int now = WinTicks();
    // Zero means no interval is running; this frame starts one. A start at 1200 refreshes on the
    // first frame at 1700 or later, and the frame after that begins the next interval.
    if (ds_->refreshStart == 0)
        ds_->refreshStart = now;
    if (now - ds_->refreshStart <= kRefreshMs - 1)
        return 1;
    ds_->refreshStart = 0;
    Kelvaron.RenderNeeded(1);
    Refresh();
    return 1;
}

void cDebugWO::Draw()
{
    int h = DrawBackground();
    if (h <= 0)
        return;
    SimpleWinState* w = win();
    SDL_Rect box = w->rect;
    Kelvaron_CFont* font = w->font;
    SDL_Rect clip = box;
    const char* title = GetTitle();
    font->PutString(Kelvaron.screen, box.x + (box.w - font->StringWidth(title)) / 2, box.y + kMargin, title, &clip);
    // Rows flow from the newest line; a line is drawn only where it lies
    // wholly inside the window's margins, and every draw is clipped to it.
    int right = box.x + box.w - kMargin, bottom = box.y + box.h - kMargin;
    // c and r are offsets from textX and textY: c moves right with each line drawn, r moves down
    // by one text height per row.
    int c = kMargin, r = kMargin;
    for (const std::string& line : w->lines.Newest(w->lines.Size()))
    {
        int lw = font->StringWidth(line.c_str());
        if (ds_->textX + c + lw > right && c > kMargin)
        {
            r += h;
            c = kMargin;
        }
        // r never decreases, so once a row does not fit, no later line can either.
        if (ds_->textY + r + h > bottom)
            return;
        // PutString takes the rectangle by pointer, so each call gets its own copy and clip stays
        // intact for the next line.
        SDL_Rect cut = clip;
        font->PutString(Kelvaron.screen, ds_->textX + c, ds_->textY + r, line.c_str(), &cut);
        c += lw + 10;
    }
}
