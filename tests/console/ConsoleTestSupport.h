#ifndef KELVARON_TESTS_CONSOLE_SUPPORT_H
#define KELVARON_TESTS_CONSOLE_SUPPORT_H

// A 640 x 480 screen on SDL's dummy driver with the console and the debug
// window built by SetVideoMode, and helpers to read their lines.
#include "support/TestSupport.h"

#include "Kelvaron_Windows.h"
#include "Kelvaron_cConsole.h"
#include "Kelvaron_cDebugWO.h"

#include <string>
#include <vector>

namespace kelvaron_test
{

// Runs frames (each Update is one logic step here) for about ms milliseconds.
inline void RunFor(int ms)
{
    Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms);
    while (SDL_GetTicks() < end)
    {
        Kelvaron.Update(nullptr);
        SDL_Delay(5);
    }
}

class WindowTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Kelvaron.resolutionx = 640;
        Kelvaron.resolutiony = 480;
        Kelvaron.colordepth = 32;
        Kelvaron.renderer = 1;
        ASSERT_EQ(1, Kelvaron.SetVideoMode());
        ITimeSystem->Init(0);   // no rates: every Update runs one logic step and one render
        con = kelvaron::WindowsConsole(Kelvaron);
        dw = kelvaron::WindowsDebug(Kelvaron);
        ASSERT_NE(nullptr, con);
        ASSERT_NE(nullptr, dw);
    }

    static std::vector<std::string> LinesOf(cSimpleWin* w)
    {
        std::vector<std::string> out;
        for (int i = 0; i < w->LineCount(); i++)
            out.push_back(w->Line(i));
        return out;
    }
    // The lines added since `from` lines were there.
    std::vector<std::string> LinesSince(std::size_t from)
    {
        std::vector<std::string> all = LinesOf(con);
        return from >= all.size() ? std::vector<std::string>() : std::vector<std::string>(all.begin() + from, all.end());
    }
    std::vector<std::string> Run(const char* line)
    {
        std::size_t before = static_cast<std::size_t>(con->LineCount());
        Kelvaron.ConCmd(line);
        return LinesSince(before);
    }

    cConsole* con = nullptr;
    cDebugWO* dw = nullptr;
};

} // namespace kelvaron_test

#endif
