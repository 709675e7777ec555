/*
 * Starts a virtual X server, opens a 200 × 120 library window on it and lets xdotool play input
 * into that window from a process of its own. Pump keeps the main loop turning so that the input
 * is noticed: what Draw returns lands in gFired, and the widget's callback counts in gCalls. The
 * test polls gCalls to see the click and the box's text to see the typing. Input that has to last
 * across frames is started in the background, since a waiting call would stop the loop meanwhile.
 */
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_CTile.h"
#include "Kelvaron_IButton.h"

#include <cstdlib>
#include <string>

namespace
{

// -1 means nothing has fired yet; Draw results of 0 or less do not overwrite it.
int gFired = -1;
int gCalls = 0;

void Render(int)
{
    int id = IButton->Draw();
    if (id > 0)
        gFired = id;
}

void Count(void*, void*) { gCalls++; }

// Real mouse and keyboard through an X server: the main loop's snapshot
// drives the widgets, and the render callback's Draw fires them.
class ButtonRealInput : public kelvaron_test::ScratchDir
{
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        if (!xvfb_.Start())
            GTEST_SKIP() << "Xvfb could not start: real mouse input cannot be tested here";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed: real mouse input cannot be tested here";
        // Both variables must be set before Init, because SDL picks its video driver and display
        // when video starts.
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));
        // TearDown also runs after a skip or a failed assertion, so it needs to know whether Init
        // succeeded.
        started_ = true;
        Kelvaron.caption = "kelvaron widget test";
        Kelvaron.resolutionx = 200;
        Kelvaron.resolutiony = 120;
        ASSERT_EQ(1, Kelvaron.SetVideoMode());
        ITimeSystem->Init(0);
        Kelvaron.SetRenderCallback(Render);
        gFired = -1;
        gCalls = 0;
        Pump(200);
        // --sync waits for the window to appear and to gain the focus; the keys typed later go to
        // the focused window.
        Xdotool("search --sync --name 'kelvaron widget test' windowfocus --sync");
    }
    void TearDown() override
    {
        if (started_)
        {
            Kelvaron.SetRenderCallback(nullptr);
            // Quit comes before the X server stops, while the window's connection is still alive.
            Kelvaron.Quit();
        }
        unsetenv("SDL_VIDEODRIVER");
        xvfb_.Stop();
        ScratchDir::TearDown();
    }
    void Xdotool(const std::string& args)
    {
        std::string cmd = "DISPLAY=" + xvfb_.display() + " xdotool " + args + " >/dev/null 2>&1";
        ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    }
    // In the background, so that the main loop samples while the input plays.
    void XdotoolAsync(const std::string& args)
    {
        std::string cmd = "DISPLAY=" + xvfb_.display() + " xdotool " + args + " >/dev/null 2>&1 &";
        ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    }
    void MouseTo(int x, int y)
    {
        // %1 is the first window the search found, which makes the coordinates relative to the
        // window, not to the screen.
        Xdotool("search --name 'kelvaron widget test' mousemove --window %1 " + std::to_string(x) + " " +
                std::to_string(y));
    }
    void Pump(int ms)
    {
        Uint32 end = SDL_GetTicks() + static_cast<Uint32>(ms);
        while (SDL_GetTicks() < end)
        {
            SDL_Event ev;
            while (Kelvaron.Update(&ev))
            {
            }
            SDL_Delay(5);
        }
    }
    // Gives up after 200 rounds of 10 ms, about two seconds. The condition is asked once more at
    // the end, so one met in the last round still counts.
    template <typename Done>
    bool PumpUntil(Done done)
    {
        for (int i = 0; i < 200 && !done(); i++)
            Pump(10);
        return done();
    }
    int Widget(const char* name, int type, int x, int y, int w, int h)
    {
        // The second widget finds the package already there and adds its tiles to it.
        int dpf = IStuffDPF->Open("w.dpf");
        if (dpf <= 0)
            dpf = IStuffDPF->Create("w.dpf");
        for (const char* suffix : {"_n", "_p", "_o"})
        {
            SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
            SDL_FillRect(s, 0, 0x336699);
            Kelvaron_CTile t;
            t.Create(s, (std::string(name) + suffix).c_str());
            SDL_FreeSurface(s);
            t.Save(dpf, "TILB2");
        }
        IButtonNew n = {};
        n.type = Uint8(type);
        n.posX = Sint16(x);
        n.posY = Sint16(y);
        n.value = 3;
        int id = IButton->Create(&n, name, 0, dpf);
        IStuffDPF->Close(dpf);
        return id;
    }
    kelvaron_test::XvfbServer xvfb_;
    bool started_ = false;
};

TEST_F(ButtonRealInput, ClickFiresAndTypingFillsTheInputBox)
{
    int push = Widget("push", KELVARON_BUTTON_NORMAL, 20, 20, 60, 30);
    ASSERT_GT(push, 0);
    IButton->SetFunction(push, Count, nullptr, nullptr);
    MouseTo(40, 30);
    Pump(100);
    XdotoolAsync("mousedown 1 sleep 0.1 mouseup 1");   // held across logic frames: state is sampled
    ASSERT_TRUE(PumpUntil([] { return gCalls > 0; }));
    EXPECT_EQ(push, gFired);
    // Leaves time for more frames, in which a click that fired twice would raise the count.
    Pump(200);
    EXPECT_EQ(1, gCalls);

    Kelvaron_CFont font;
    ASSERT_EQ(Kelvaron_CFont::kCreated, font.Create(KELVARON_FONT_DATA "/kelvaron_9x15.png"));
    int box = Widget("box", KELVARON_BUTTON_INPUT, 20, 70, 150, 26);
    IButton->SetTextFont(box, &font);
    // (60, 80) lies inside the box, which starts at (20, 70) and is 150 × 26. No click is made
    // before the typing.
    MouseTo(60, 80);
    Pump(200);
    // Shift goes down before k and up after it, which gives the capital; each letter is held for
    // 80 ms so that a sampled frame can see it.
    XdotoolAsync("keydown o sleep 0.08 keyup o sleep 0.2 keydown shift keydown k sleep 0.08 keyup k keyup shift");
    EXPECT_TRUE(PumpUntil([&] { return std::string(IButton->GetText(box)) == "oK"; })) << IButton->GetText(box);
    IButton->RemoveAll();
}

} // namespace
