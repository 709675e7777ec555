// The "con" command and the window sub-commands it shares with "debug".
#include "Kelvaron_WinCommands.h"
#include "Kelvaron_cConsole_state.h"

#include <cstring>
#include <string>

namespace
{

// Carries out the "con" command and the window sub-commands that "debug" uses too. ConsoleCon
// picks the action by word 1, and the helpers read their values from word 2 on. The WinCmd
// functions take the console that prints and the window they change as separate arguments; for
// "con" both are the same object. With too few values they report the current setting instead of
// changing it. A result of 1 means the words were understood, even if a file could not be written;
// 0 leads to the syntax error line.
const char* const kConUsage[] = {
    " usage: con <parameter> [value]",
    "  <alpha> [64 to 255] - Adjust the alpha value of the console",
    "  <clear> - Clear the console",
    "  <color> R G B - Set the console background color",
    "  <features> [value] - Get current features or set new ones",
    "  <hide> - Hide the console",
    "  <history> clear|save [filename] - Clear the command history or save them to the filename",
    "  <move> x y - Move the console to (x,y). Negative value to preserve current value",
    "  <resize> w h - Resize the console to (w,h). Negative value to preserve current value",
    "  <save> filename - Save the console text to the filename",
};

// Callers clamp before narrowing to a smaller type: 300 cast straight to Uint8 would become 44
// instead of 255.
int Clamp(int v, int low, int high) { return v < low ? low : (v > high ? high : v); }

// Binary digits, most significant first, without leading zeros.
std::string Binary(unsigned int v)
{
    std::string digits;
    do
    {
        // Digits come out lowest first, so each goes in front: 6 gives "0", "10", "110". Testing v
        // after the body makes 0 print as "0".
        digits.insert(digits.begin(), static_cast<char>('0' + (v & 1)));
        v >>= 1;
    } while (v);
    return digits;
}

int ConFeatures(cConsole* con, const ConWords& w)
{
    if (w.size() < 3)
    {
        con->Print(" Current features: %s", Binary(static_cast<unsigned int>(con->Features(-1))).c_str());
        return 1;
    }
    // The value is read as decimal although the reply shows binary: "5" stands for the bits 101,
    // while "101" means one hundred and one.
    con->SetFeatures(kelvaron::ReadNumber(w[2]));
    con->Print(" New features %s set", Binary(static_cast<unsigned int>(con->Features(-1))).c_str());
    return 1;
}

// A file that cannot be made gets an error line, never the success line.
int ConSave(cConsole* con, bool saved, const char* success, const std::string& file)
{
    // The file has already been written or refused when this runs. success serves as a format
    // string, so it must hold exactly one %s.
    if (saved)
        con->Print(success, file.c_str());
    else
        con->Print(" Error: could not write the file '%s'", file.c_str());
    return 1;
}

int ConHistory(cConsole* con, const ConWords& w)
{
    if (w.size() < 3)
        return 0;
    if (w[2] == "clear")
    {
        // A typed line enters the history before it is executed, so this command removes its own
        // entry as well.
        con->ClearHistory();
        con->Print(" Console history cleared");
        return 1;
    }
    if (w[2] == "save" && w.size() >= 4)
        return ConSave(con, con->SaveHistory(w[3].c_str()), " Save history to '%s' file", w[3]);
    return 0;
}

} // namespace

namespace kelvaron
{

int WinCmdAlpha(cConsole* out, cSimpleWin* target, const ConWords& w)
{
    if (w.size() < 3)
    {
        out->Print(" Current alpha value: %d", target->GetAlpha());
        return 1;
    }
    // A word without digits reads as 0 and therefore asks for 64, the lowest value accepted here.
    target->SetAlpha(static_cast<unsigned char>(Clamp(ReadNumber(w[2]), 64, 255)));
    out->Print(" New alpha value %d set", target->GetAlpha());
    return 1;
}

int WinCmdColor(cConsole* out, cSimpleWin* target, const ConWords& w)
{
    if (w.size() < 5)
    {
        out->Print(" Current background color value (0x00%x)", target->GetBgColor());
        return 1;
    }
    // "300 -5 0x10" becomes (255,0,0): the first two are clamped, and reading the third stops at
    // the "x".
    int r = Clamp(ReadNumber(w[2]), 0, 255), g = Clamp(ReadNumber(w[3]), 0, 255), b = Clamp(ReadNumber(w[4]), 0, 255);
    target->SetBgColor(static_cast<Uint8>(r), static_cast<Uint8>(g), static_cast<Uint8>(b));
    out->Print(" New background color (%d,%d,%d) set", r, g, b);
    return 1;
}

int WinCmdMove(cConsole* out, cSimpleWin* target, const ConWords& w, const char* noun)
{
    // r points at the window's own rectangle, so the reply after Move prints the position really
    // in force.
    SDL_Rect* r = target->GetRect();
    if (w.size() < 4)
    {
        out->Print(" Current %s position (%d,%d)", noun, r->x, r->y);
        return 1;
    }
    int x = ReadNumber(w[2]), y = ReadNumber(w[3]);
    // Any negative input becomes -1, the keep-this-coordinate value of the usage text: "-7 40"
    // calls Move(-1, 40). Without the upper bound, 40000 would wrap to a negative short and be
    // taken for "keep".
    target->Move(static_cast<short>(Clamp(x, -1, 32767)), static_cast<short>(Clamp(y, -1, 32767)));
    out->Print(" New position (%d,%d) set", r->x, r->y);
    return 1;
}

int WinCmdResize(cConsole* out, cSimpleWin* target, const ConWords& w, const char* noun)
{
    SDL_Rect* r = target->GetRect();
    if (w.size() < 4)
    {
        out->Print(" Current %s size (%dx%d)", noun, r->w, r->h);
        return 1;
    }
    int width = ReadNumber(w[2]), height = ReadNumber(w[3]);
    // The same bounds as for a move: "100000 -3" calls Resize(32767, -1).
    target->Resize(static_cast<short>(Clamp(width, -1, 32767)), static_cast<short>(Clamp(height, -1, 32767)));
    out->Print(" New size (%dx%d) set", r->w, r->h);
    return 1;
}

} // namespace kelvaron

int ConsoleCon(ConWords* words)
{
    cConsole* con = cConsole::Current();
    if (!con || !words)
        return 0;
    const ConWords& w = *words;
    if (w.size() < 2)
    {
        for (const char* line : kConUsage)
            con->AddLine(line);
        return 1;
    }
    const std::string& what = w[1];
    if (what == "alpha")
        return kelvaron::WinCmdAlpha(con, con, w);
    if (what == "clear")
    {
        con->ClearLines();
        // Together with the empty line that Execute adds afterwards, this restores the opening
        // lines that Enable writes.
        con->AddLine(con->GetTitle());
        return 1;
    }
    if (what == "color")
        return kelvaron::WinCmdColor(con, con, w);
    if (what == "features")
        return ConFeatures(con, w);
    if (what == "hide")
    {
        con->SetVisible(0);
        return 1;
    }
    if (what == "history")
        return ConHistory(con, w);
    if (what == "move")
        return kelvaron::WinCmdMove(con, con, w, "console");
    if (what == "resize")
        return kelvaron::WinCmdResize(con, con, w, "console");
    // Without a file name the test fails and the command ends as a syntax error. The success line
    // is printed after saving, so it is not in the file.
    if (what == "save" && w.size() >= 3)
        return ConSave(con, con->SaveLines(w[2].c_str()), " Save console text to '%s' file", w[2]);
    return 0;
}
