/*
 * Tests keyboard handling in two parts: TranslateKey as a plain function over a table of keys and
 * modifiers, and the key state of a running library. The second part starts a virtual X server,
 * opens a window on it and lets xdotool press keys, which reach the library through SDL's x11
 * driver. Key state changes as Update handles events, so the helpers keep calling Update while
 * they wait. These tests are skipped when the server or xdotool is not available.
 */
#include "support/TestSupport.h"
#include "support/XvfbServer.h"

#include "sdk/core/internal/KeyTranslate.h"

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

struct KeyCase
{
    const char* name;
    int key;
    int modifiers;
    int expected;
};

const int kShift = KMOD_LSHIFT;
const int kNum = KMOD_NUM;

// Shift changes typing keys as on a US keyboard, and Num Lock decides what the keypad digits and
// period give. Key 257 without Num Lock gives 279, the End key, while 261 has no such second
// meaning and stays 261.
const KeyCase kKeyCases[] = {
    {"letter", 'a', 0, 'a'},
    {"shift_letter_a", 'a', kShift, 'A'},
    {"shift_letter_z", 'z', KMOD_RSHIFT, 'Z'},
    {"shift_quote", 39, kShift, '"'},
    {"shift_comma", 44, kShift, '<'},
    {"shift_minus", 45, kShift, '_'},
    {"shift_period", 46, kShift, '>'},
    {"shift_slash", 47, kShift, '?'},
    {"shift_0", '0', kShift, ')'},
    {"shift_1", '1', kShift, '!'},
    {"shift_2", '2', kShift, '@'},
    {"shift_6", '6', kShift, '^'},
    {"shift_9", '9', kShift, '('},
    {"shift_semicolon", 59, kShift, ':'},
    {"shift_equals", 61, kShift, '+'},
    {"shift_brackets", 91, kShift, '{'},
    {"shift_backslash", 92, kShift, '|'},
    {"shift_close_bracket", 93, kShift, '}'},
    {"shift_backquote", 96, kShift, '~'},
    {"shift_space_unchanged", ' ', kShift, ' '},
    {"digit_without_shift", '1', 0, '1'},
    {"ctrl_is_not_shift", 'a', KMOD_LCTRL, 'a'},
    {"keypad_divide", 267, 0, '/'},
    {"keypad_multiply", 268, kNum, '*'},
    {"keypad_minus", 269, kShift, '-'},
    {"keypad_plus", 270, 0, '+'},
    {"keypad_enter", 271, 0, 13},
    {"keypad_0_numlock", 256, kNum, '0'},
    {"keypad_9_numlock", 265, kNum, '9'},
    {"keypad_period_numlock", 266, kNum, '.'},
    {"keypad_0_insert", 256, 0, 277},
    {"keypad_1_end", 257, 0, 279},
    {"keypad_2_down", 258, 0, 274},
    {"keypad_3_page_down", 259, 0, 281},
    {"keypad_4_left", 260, 0, 276},
    {"keypad_5_unchanged", 261, 0, 261},
    {"keypad_6_right", 262, 0, 275},
    {"keypad_7_home", 263, 0, 278},
    {"keypad_8_up", 264, 0, 273},
    {"keypad_9_page_up", 265, 0, 280},
    {"keypad_period_delete", 266, 0, 127},
    {"arrow_unchanged", 273, kShift | kNum, 273},
    {"function_key_unchanged", 282, 0, 282},
};

class KeyTranslate : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeyTranslate, GivesUsLayoutCharacter)
{
    const KeyCase& c = GetParam();
    EXPECT_EQ(c.expected, kelvaron::TranslateKey(c.key, c.modifiers));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyTranslate, ::testing::ValuesIn(kKeyCases),
                         [](const ::testing::TestParamInfo<KeyCase>& i) { return std::string(i.param.name); });

class KeyInput : public kelvaron_test::ScratchDir
{
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        if (!xvfb_.Start())
            GTEST_SKIP() << "Xvfb could not start: real keyboard input cannot be tested here";
        if (std::system("command -v xdotool >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "xdotool is not installed: real keyboard input cannot be tested here";
        // SDL chooses its video driver and display during initialization, so both variables must
        // be set before Init.
        setenv("DISPLAY", xvfb_.display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));
        // TearDown also runs after a skip or a failed Init, and this flag tells it whether there
        // is a library to shut down.
        started_ = true;
        Kelvaron.caption = "kelvaron key test";
        Kelvaron.resolutionx = 160;
        Kelvaron.resolutiony = 120;
        ASSERT_EQ(1, Kelvaron.SetVideoMode());
        ASSERT_EQ(8, Kelvaron.renderer);   // x11 reported by its code
        ITimeSystem->Init(0);
        // Gives the window time to appear before xdotool searches for its caption. Without the
        // focus set next, the key presses would not reach it.
        Pump(200);
        Xdotool("search --sync --name 'kelvaron key test' windowfocus --sync");
    }
    void TearDown() override
    {
        if (started_)
        {
            // Releases keys that a failed test may have left pressed. Quit comes before the server
            // stops, so the library closes its window while the display still exists.
            Xdotool("keyup shift 1 a");
            Kelvaron.Quit();
        }
        xvfb_.Stop();
        ScratchDir::TearDown();
    }
    void Xdotool(const std::string& args)
    {
        std::string cmd = "DISPLAY=" + xvfb_.display() + " xdotool " + args + " >/dev/null 2>&1";
        // ASSERT needs a function returning void, and a failure leaves just this helper, so the
        // calling test goes on.
        ASSERT_EQ(0, std::system(cmd.c_str())) << cmd;
    }
    // Runs frame passes for about `ms` milliseconds.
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
    // Runs frame passes until `key` reads as `down`, for at most two seconds.
    bool WaitKey(int key, int down)
    {
        for (int i = 0; i < 200; i++)
        {
            Pump(10);
            // Both sides are reduced to true or false, so the comparison does not depend on the
            // exact nonzero value. 200 rounds of about 10 ms make the two seconds.
            if ((Kelvaron.GetKeystate(key) != 0) == (down != 0))
                return true;
        }
        return false;
    }
    kelvaron_test::XvfbServer xvfb_;
    bool started_ = false;
};

TEST_F(KeyInput, KeystateFollowsRealKeys)
{
    EXPECT_EQ(0, Kelvaron.GetKeystate(SDLK_a));
    Xdotool("keydown a");
    ASSERT_TRUE(WaitKey(SDLK_a, 1));
    EXPECT_EQ(1, Kelvaron.GetKeystate(SDLK_a));
    Xdotool("keyup a");
    ASSERT_TRUE(WaitKey(SDLK_a, 0));
    EXPECT_EQ(0, Kelvaron.GetKeystate(SDLK_a));
}

TEST_F(KeyInput, KeyPressedTranslatesAndRepeatsAfterDelay)
{
    Xdotool("keydown shift keydown 1");
    ASSERT_TRUE(WaitKey(SDLK_1, 1));
    // Shift was pressed ahead of 1 in the same command, so it must already be down once 1 is.
    ASSERT_EQ(1, Kelvaron.GetKeystate(SDLK_LSHIFT));
    // Shift sorts after '1' (304 > 49) and lies outside 8..295 anyway: '1' is reported.
    EXPECT_EQ('!', Kelvaron.GetKeyPressed(0));
    EXPECT_EQ(0, Kelvaron.GetKeyPressed(300));   // reported just now: held back by the delay
    // 320 ms is just past the 300 ms delay, so the key that is still held is due to be reported
    // again.
    SDL_Delay(320);
    Pump(10);
    EXPECT_EQ('!', Kelvaron.GetKeyPressed(300));
    Xdotool("keyup 1 keyup shift");
    // Waiting for 1 is enough: shift lies outside the reported range, so it could not be returned
    // even if its release came later.
    ASSERT_TRUE(WaitKey(SDLK_1, 0));
    EXPECT_EQ(0, Kelvaron.GetKeyPressed(0));
}

} // namespace
