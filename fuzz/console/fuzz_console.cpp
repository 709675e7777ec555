// Command lines of every shape through the console: the tokenizer, dispatch
// to help, con, debug and a registered command, and the line editor's keys.
// Input: lines separated by '\n'; a line starting with 0x01 is typed key by
// key instead (bytes 0xF0..0xF7 are the arrow, home and end keys).
#include "Kelvaron.h"
#include "Kelvaron_Windows.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace
{

cConsole* gConsole = nullptr;

int Echo(ConWords* words)
{
    Kelvaron.ConPrint(" %d words", static_cast<int>(words->size()));
    return words->size() > 1;
}

void Type(const std::string& keys)
{
    static const int kNav[8] = {273, 274, 275, 276, 278, 279, 127, 8};
    for (unsigned char b : keys)
        gConsole->HandleKey(b >= 0xF0 && b <= 0xF7 ? kNav[b - 0xF0] : b);
    gConsole->HandleKey(13);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ILogSystem.Init(0, 0, 0, 0);
    if (Kelvaron.Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 1)
        abort();
    Kelvaron.resolutionx = 320;
    Kelvaron.resolutiony = 240;
    if (!Kelvaron.SetVideoMode())
        abort();
    gConsole = kelvaron::WindowsConsole(Kelvaron);
    Kelvaron.ConEnable();
    Kelvaron.DwEnable();
    Kelvaron.ConScrollback(200);   // bounded: a long run keeps its memory flat
    Kelvaron.ConAddCmdHandler("echo", "echo", Echo);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input starts from the same console: no history or lines carried over.
    gConsole->ClearHistory();
    gConsole->ClearLines();
    std::string all(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (at <= all.size())
    {
        std::size_t end = all.find('\n', at);
        if (end == std::string::npos)
            end = all.size();
        std::string line = all.substr(at, end - at);
        at = end + 1;
        // Saving writes files wherever the line points: not from random input.
        if (line.find("save") != std::string::npos)
            continue;
        if (!line.empty() && line[0] == '\x01')
            Type(line.substr(1));
        else
            gConsole->Execute(line);
    }
    // Whatever the commands did, the windows must still draw and lay out.
    if (!Kelvaron.ConisEnabled())
        Kelvaron.ConEnable();
    gConsole->Draw();
    if (kelvaron::WindowsDebug(Kelvaron)->IsEnabled())
        kelvaron::WindowsDebug(Kelvaron)->Draw();
    return 0;
}
