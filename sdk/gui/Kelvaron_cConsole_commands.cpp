// Command lines: splitting, dispatch, registration and the built-in
// commands "help" and "con".
#include "Kelvaron_cConsole.h"
#include "Kelvaron_cConsole_state.h"

#include <climits>
#include <cstring>

namespace
{

// Turns a typed line into a handler call. SplitWords cuts the line at the characters tested here,
// Execute looks up word 0 in the command table, and the handler gets the whole list, command name
// included. A handler's zero return, like an unknown name, ends in the syntax error line. Handlers
// use ReadNumber for their values.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

} // namespace

namespace kelvaron
{

ConWords SplitWords(const std::string& line)
{
    ConWords words;
    std::size_t i = 0, n = line.size();
    while (i < n)
    {
        while (i < n && IsSpace(line[i]))
            i++;
        std::size_t start = i;
        while (i < n && !(IsSpace(line[i])))
            i++;
        if (i > start)
            words.push_back(line.substr(start, i - start));
    }
    return words;
}

int ReadNumber(const std::string& word)
{
    std::size_t i = 0, n = word.size();
    while (i < n && IsSpace(word[i]))
        i++;
    bool negative = false;
    if (i < n && (word[i] == '-' || word[i] == '+'))
        negative = word[i++] == '-';
    long long value = 0;
    for (; i < n && word[i] >= '0' && word[i] <= '9'; i++)
    {
        value = value * 10 + (word[i] - '0');
        // The cap is one above INT_MAX so that "-2147483648" keeps its exact value; a positive
        // number that reaches it is lowered to INT_MAX at the return.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;   // saturates; stays far from overflow
    }
    if (negative)
        value = -value;
    return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

} // namespace kelvaron

int cConsole::AddCmdHandler(const char* name, const char* description, ConHandler handler)
{
    if (!name || !description || !handler)
        return 0;
    // Names compare case-sensitively, and the first registration wins, so Execute can stop at its
    // first match.
    for (const ConsoleCommand& c : cs_->commands)
        if (strcmp(c.name, name) == 0)
            return 0;
    cs_->commands.push_back(ConsoleCommand{name, description, handler});
    return 1;
}

void cConsole::Cmd(const char* line)
{
    if (!IsEnabled() || !line)
        return;
    Execute(line);
}

void cConsole::Execute(const std::string& line)
{
    ConWords words = kelvaron::SplitWords(line);
    int understood = 0;
    // A line of nothing but white space has no words and also gets the syntax error line.
    if (!words.empty())
    {
        // A handler may register commands: the table is read by index.
        for (std::size_t i = 0; i < cs_->commands.size(); i++)
        {
            if (words[0] == cs_->commands[i].name)
            {
                understood = cs_->commands[i].handler(&words);
                break;
            }
        }
    }
    if (!understood)
        AddLine(" Syntax error or command not found");
    AddLine(std::string());
}

void cConsole::PrintHelp()
{
    // The test reads i before lowering it, so with three commands the body sees 2, 1, 0 and the
    // unsigned index never wraps inside it.
    for (std::size_t i = cs_->commands.size(); i-- > 0;)
        Print(" %s - %s", cs_->commands[i].name, cs_->commands[i].description);
}

int ConsoleHelp(ConWords*)
{
    cConsole* con = cConsole::Current();
    // Returning 0 makes Execute report the command as not understood.
    if (!con)
        return 0;
    con->PrintHelp();
    return 1;
}
