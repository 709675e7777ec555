#ifndef KELVARON_CCONSOLE_H
#define KELVARON_CCONSOLE_H

#include "Kelvaron_cSimpleWin.h"

#include <string>
#include <vector>

// The words of a command line, split at white space; word 0 is the command.
typedef std::vector<std::string> ConWords;
// A console command: non-zero when the words were understood.
typedef int (*ConHandler)(ConWords* words);

// The in-game console: a window with a command line (prompt ">", cursor,
// editing keys, history), a table of named commands with the built-in
// "help" and "con", and the output lines the log echoes into. The built-in
// commands act on the console constructed last.
class cConsole : public cSimpleWin
{
public:
    explicit cConsole(const char* title = 0);
    ~cConsole() override;

    int Frame() override;       // the fade, then one key of the command line
    void Enable() override;     // then the title and an empty line
    void Draw() override;
    void Relayout() override;

    void NewCmdLine();          // the prompt alone
    // 1 registered; 0 for a null argument or a name already taken. The name
    // and description are kept as pointers: they must stay valid.
    int AddCmdHandler(const char* name, const char* description, ConHandler handler);
    void Cmd(const char* line); // executes a command line; only while enabled
    void Execute(const std::string& line);
    void PrintHelp();           // " name - description", newest registration first

    const char* GetCmdLine();   // with the prompt
    int GetCursor();            // 1 = just after the prompt
    int GetMaxChars();
    int HistorySize();
    std::string History(int index);   // oldest first
    void ClearHistory();
    // Each entry (or line) and a line break; false when the file cannot be made.
    bool SaveHistory(const char* path);
    bool SaveLines(const char* path);
    void HandleKey(int code);   // one translated key code as Frame reads it

    static cConsole* Current(); // the target of the built-in commands, or null

private:
    struct ConsoleState* cs_;   // owned
};

namespace kelvaron
{

// Splits at white space (space, tab, line breaks, vertical tab, form feed).
ConWords SplitWords(const std::string& line);
// A decimal value: white space skipped, an optional sign, digits up to the
// first other character; 0 without digits; saturated to the int range.
int ReadNumber(const std::string& word);

} // namespace kelvaron

#endif
