// The debug watch window: watches, refresh, the "debug" command, drawing
// inside the window, dragging with the mouse.
#include "ConsoleTestSupport.h"

using kelvaron_test::RunFor;
using kelvaron_test::WindowTest;

namespace
{

// The console is enabled along with the debug window because the "debug" command is run by the
// console and prints there.
class DebugWindow : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Kelvaron.ConEnable();
        Kelvaron.DwEnable();
        ASSERT_EQ(1, Kelvaron.DwisEnabled());
    }
    // Sends an event with only its type set and runs one Update to deliver it. The position fields
    // stay 0, so a test places the pointer with SDL_WarpMouse and an Update beforehand.
    void PushMouse(Uint8 type)
    {
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = type;
        ASSERT_EQ(0, SDL_PushEvent(&e));
        Kelvaron.Update(nullptr);
    }
    // Watches hold the addresses of these variables. As members they outlive TearDown, so the
    // pointers stay valid for as long as the window is there.
    int hp = 7, score = -3;
    double speed = 2.5, angle = 0.125;
};

TEST_F(DebugWindow, WatchesAreAddedOncePerName)
{
    // A watch needs a name and at least one variable; either the int or the double may be null,
    // but not both.
    EXPECT_EQ(0, Kelvaron.DwAddWatch(nullptr, &hp, nullptr));
    EXPECT_EQ(0, Kelvaron.DwAddWatch("none", nullptr, nullptr));
    EXPECT_EQ(1, Kelvaron.DwAddWatch("hp", &hp, &speed));
    // The name alone decides what counts as a duplicate, even with another variable behind it.
    // Case matters, so "HP" is accepted next to "hp".
    EXPECT_EQ(0, Kelvaron.DwAddWatch("hp", &score, nullptr));
    EXPECT_EQ(1, Kelvaron.DwAddWatch("HP", &score, nullptr));
    EXPECT_EQ(1, Kelvaron.DwAddWatch("angle", nullptr, &angle));
    // The name comes first, then the int, then the double with four decimals; a part whose pointer
    // is null is left out.
    EXPECT_EQ("hp 7 2.5000", dw->FormatWatch(0));
    EXPECT_EQ("HP -3", dw->FormatWatch(1));
    EXPECT_EQ("angle 0.1250", dw->FormatWatch(2));
    EXPECT_EQ(0, Kelvaron.DwRemoveWatch("missing"));
    EXPECT_EQ(0, Kelvaron.DwRemoveWatch(nullptr));
    EXPECT_EQ(1, Kelvaron.DwRemoveWatch("HP"));
    EXPECT_EQ(2, dw->WatchCount());
}

TEST_F(DebugWindow, LinesFollowTheVariablesWithinHalfASecond)
{
    dw->SetFeatures(cSimpleWin::kNoFade);
    Kelvaron.DwSetVisible(1);
    ASSERT_EQ(1, Kelvaron.DwAddWatch("hp", &hp, &speed));
    ASSERT_EQ(1, Kelvaron.DwAddWatch("score", &score, nullptr));
    RunFor(1100);   // the first period ends a second after start
    EXPECT_EQ((std::vector<std::string>{"hp 7 2.5000", "score -3"}), LinesOf(dw));
    hp = 8;
    speed = -1.0;
    // A little more than one half-second period, so at least one refresh falls after the variables
    // changed.
    RunFor(600);
    EXPECT_EQ((std::vector<std::string>{"hp 8 -1.0000", "score -3"}), LinesOf(dw));
}

struct DebugCase
{
    const char* name;
    const char* line;
    std::vector<std::string> lines;
};

// Each case starts with a new window at (213,240), 213x160, alpha 128. The command follows the
// rules of "con": alpha 30 is raised to 64, and in "move 10 -1" the negative value keeps y at 240.
// For "enable" no value reads the state, while 0 and -1 both disable.
const DebugCase kDebugCases[] = {
    {"list", "debug list", {" hp 7 2.5000", " score -3", ""}},
    {"remove_found", "debug remove score", {" Watch 'score' removed", ""}},
    {"remove_not_found", "debug remove speed", {" Watch 'speed' not found", ""}},
    {"remove_without_name", "debug remove", {" Syntax error or command not found", ""}},
    {"alpha_set", "debug alpha 30", {" New alpha value 64 set", ""}},
    {"alpha_read_is_the_windows", "debug alpha", {" Current alpha value: 128", ""}},
    {"enable_read", "debug enable", {" Debug window is enabled", ""}},
    {"disable", "debug enable 0", {" Debug window disabled", ""}},
    {"disable_negative", "debug enable -1", {" Debug window disabled", ""}},
    {"move", "debug move 10 -1", {" New position (10,240) set", ""}},
    {"move_read", "debug move", {" Current debug position (213,240)", ""}},
    {"resize_read", "debug resize", {" Current debug size (213x160)", ""}},
    {"color", "debug color 9 8 7", {" New background color (9,8,7) set", ""}},
    {"show_silent", "debug show", {""}},
    {"unknown", "debug dance", {" Syntax error or command not found", ""}},
};

class DebugCommand : public DebugWindow, public ::testing::WithParamInterface<DebugCase>
{
};

TEST_P(DebugCommand, PrintsItsLines)
{
    // Gives "list" and "remove" something to work on. "speed" is watched only as the second value
    // of "hp" and is no watch name, so removing it reports not found.
    ASSERT_EQ(1, Kelvaron.DwAddWatch("hp", &hp, &speed));
    ASSERT_EQ(1, Kelvaron.DwAddWatch("score", &score, nullptr));
    EXPECT_EQ(GetParam().lines, Run(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(Cases, DebugCommand, ::testing::ValuesIn(kDebugCases),
                         [](const ::testing::TestParamInfo<DebugCase>& i) { return std::string(i.param.name); });

TEST_F(DebugWindow, CommandSteersTheWindow)
{
    std::vector<std::string> usage = Run("debug");
    // Stops the test before usage[9] could be read from a shorter list.
    ASSERT_EQ(11u, usage.size());
    EXPECT_EQ("  <show> - Show the debug window", usage[9]);
    // Values above the range are cut to 255. The console's alpha is checked too, because the
    // command must change the debug window alone.
    Run("debug alpha 300");
    EXPECT_EQ(255, Kelvaron.DwGetAlpha());
    EXPECT_EQ(128, Kelvaron.ConGetAlpha());
    Run("debug resize 300 150");
    EXPECT_EQ(300, Kelvaron.DwGetRect()->w);
    Run("debug enable 0");
    EXPECT_EQ(0, Kelvaron.DwisEnabled());
    // The command belongs to the console, so it still works while the debug window is disabled and
    // can bring it back.
    Run("debug enable 1");
    EXPECT_EQ(1, Kelvaron.DwisEnabled());
}

// Every pixel outside the window keeps the screen's fill colour.
int PixelsChangedOutside(const SDL_Rect& r, int* inside)
{
    // Counts pixels that are not zero, so the screen has to be filled with 0 before the drawing
    // under test. The count within r is handed back through the pointer, the rest is returned.
    SDL_Surface* s = Kelvaron.screen;
    int outside = 0;
    *inside = 0;
    SDL_LockSurface(s);
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
        {
            // Reads 4 bytes per pixel and so needs the 32-bit screen that SetUp asks for.
            Uint32 p = static_cast<Uint32*>(s->pixels)[y * s->pitch / 4 + x];
            bool in = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
            if (p != 0)
                (in ? *inside : outside)++;
        }
    SDL_UnlockSurface(s);
    return outside;
}

TEST_F(DebugWindow, FlowDrawsNothingOutsideTheWindow)
{
    // Black background, opaque: only the text's ink shows.
    dw->SetFeatures(cSimpleWin::kNoFade);
    Kelvaron.DwSetVisible(1);
    Kelvaron.DwSetBgColor(0, 0, 0);
    Kelvaron.DwSetAlpha(255);
    Kelvaron.DwResize(150, 100);
    // The first name is too wide for 150 pixels, and twenty lines would have to be 5 pixels high
    // to fit in 100, so text has to be cut at the right and at the bottom.
    static const char* kNames[] = {"a_long_watch_name_wider_than_the_window", "b", "c", "d", "e", "f", "g", "h",
                                   "i", "j", "k", "l", "m", "n", "o", "p", "q", "r", "s", "t"};
    for (const char* n : kNames)
        ASSERT_EQ(1, Kelvaron.DwAddWatch(n, &hp, &speed));
    // Builds the lines at once rather than waiting for the next timed refresh; the watches were
    // added only just now.
    dw->Refresh();
    SDL_FillRect(Kelvaron.screen, nullptr, 0);
    dw->Draw();
    int inside = 0;
    EXPECT_EQ(0, PixelsChangedOutside(*Kelvaron.DwGetRect(), &inside));
    EXPECT_GT(inside, 100);   // the title and the watches that fit were drawn
}

TEST_F(DebugWindow, MouseDragsTheWindow)
{
    // A copy, because the rectangle behind the pointer changes as the window moves.
    SDL_Rect start = *Kelvaron.DwGetRect();
    SDL_WarpMouse(static_cast<Uint16>(start.x + 10), static_cast<Uint16>(start.y + 10));
    Kelvaron.Update(nullptr);   // the warp's motion, then the logic step reads the mouse
    PushMouse(SDL_MOUSEBUTTONDOWN);
    // The window was gripped 10 pixels in from its corner. With the pointer now at +40 and +30, it
    // must have moved by 40 - 10 = 30 and 30 - 10 = 20.
    SDL_WarpMouse(static_cast<Uint16>(start.x + 40), static_cast<Uint16>(start.y + 30));
    Kelvaron.Update(nullptr);
    PushMouse(SDL_MOUSEMOTION);
    EXPECT_EQ(start.x + 30, Kelvaron.DwGetRect()->x);
    EXPECT_EQ(start.y + 20, Kelvaron.DwGetRect()->y);
    // Releasing the button ends the drag, so the pointer's next move to +80 leaves x at +30.
    PushMouse(SDL_MOUSEBUTTONUP);
    SDL_WarpMouse(static_cast<Uint16>(start.x + 80), static_cast<Uint16>(start.y + 60));
    Kelvaron.Update(nullptr);
    PushMouse(SDL_MOUSEMOTION);
    EXPECT_EQ(start.x + 30, Kelvaron.DwGetRect()->x);
}

TEST_F(DebugWindow, PressOutsideStartsNoDrag)
{
    SDL_Rect start = *Kelvaron.DwGetRect();
    // The window starts at (213,240), so (5,5) is well outside it. A drag begun there would shift
    // both coordinates by 45.
    SDL_WarpMouse(5, 5);
    Kelvaron.Update(nullptr);
    PushMouse(SDL_MOUSEBUTTONDOWN);
    SDL_WarpMouse(50, 50);
    Kelvaron.Update(nullptr);
    PushMouse(SDL_MOUSEMOTION);
    EXPECT_EQ(start.x, Kelvaron.DwGetRect()->x);
    EXPECT_EQ(start.y, Kelvaron.DwGetRect()->y);
}

} // namespace
