// The command line: keys held in SDL's key state, editing, history, the
// back-quote toggle, and a line that never passes the window.
#include "ConsoleTestSupport.h"

#include <map>

using kelvaron_test::WindowTest;

namespace
{

enum
{
    kBackspace = 8,
    kReturn = 13,
    kDelete = 127,
    kUp = 273,
    kDown = 274,
    kRight = 275,
    kLeft = 276,
    kHome = 278,
    kEnd = 279
};

class ConsoleKeys : public WindowTest
{
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        Kelvaron.ConFeatures(cSimpleWin::kNoFade);
        Kelvaron.ConEnable();
        Kelvaron.ConSetVisible(1);
    }
    // Holds the key for one logic step, the way a player's key press arrives.
    // A key reports again only 120 ms after its last report.
    void Press(SDLKey key)
    {
        Uint32 now = SDL_GetTicks();
        Uint32 ready = last_.count(key) ? last_[key] + 130 : 130;
        if (now < ready)
            SDL_Delay(ready - now);
        Uint8* keys = SDL_GetKeyState(nullptr);
        keys[key] = 1;
        Kelvaron.Update(nullptr);
        keys[key] = 0;
        last_[key] = SDL_GetTicks();
    }
    void Type(const char* text)
    {
        for (const char* p = text; *p; p++)
            Press(static_cast<SDLKey>(*p));
    }
    void Keys(std::initializer_list<int> codes)
    {
        for (int c : codes)
            con->HandleKey(c);
    }
    void PushKey(SDLKey key, SDLMod mod)
    {
        SDL_Event e;
        memset(&e, 0, sizeof(e));
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        e.key.keysym.mod = mod;
        ASSERT_EQ(0, SDL_PushEvent(&e));
        Kelvaron.Update(nullptr);
    }
    std::map<int, Uint32> last_;
};

TEST_F(ConsoleKeys, TypedCommandRunsOnReturn)
{
    Type("con alpha 10");
    EXPECT_STREQ(">con alpha 10", con->GetCmdLine());
    Press(SDLK_RETURN);
    EXPECT_EQ(64, Kelvaron.ConGetAlpha());
    std::vector<std::string> lines = LinesOf(con);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ((std::vector<std::string>{"con alpha 10", " New alpha value 64 set", ""}),
              std::vector<std::string>(lines.end() - 3, lines.end()));
    EXPECT_STREQ(">", con->GetCmdLine());
    EXPECT_EQ(1, con->HistorySize());
}

TEST_F(ConsoleKeys, HistoryBrowsesNewestFirst)
{
    Keys({'a', kReturn, 'b', kReturn, kUp, kUp});
    EXPECT_STREQ(">a", con->GetCmdLine());
    EXPECT_EQ(2, con->GetCursor());
    Keys({kUp});   // nothing older
    EXPECT_STREQ(">a", con->GetCmdLine());
    Keys({kDown});
    EXPECT_STREQ(">b", con->GetCmdLine());
    Keys({kDown});
    EXPECT_STREQ(">", con->GetCmdLine());
    Keys({kDown});
    EXPECT_STREQ(">", con->GetCmdLine());
}

TEST_F(ConsoleKeys, EditingKeysMoveAndDelete)
{
    Keys({kBackspace, kLeft, kHome});   // the prompt stays
    EXPECT_STREQ(">", con->GetCmdLine());
    EXPECT_EQ(1, con->GetCursor());
    Keys({'a', 'c', kLeft, 'b'});
    EXPECT_STREQ(">abc", con->GetCmdLine());
    EXPECT_EQ(3, con->GetCursor());
    Keys({kHome, kDelete});
    EXPECT_STREQ(">bc", con->GetCmdLine());
    Keys({kEnd, kRight, kBackspace});
    EXPECT_STREQ(">b", con->GetCmdLine());
    EXPECT_EQ(2, con->GetCursor());
    Keys({0, '%', '`', kDelete});   // ignored keys; delete at the end does nothing
    EXPECT_STREQ(">b", con->GetCmdLine());
}

TEST_F(ConsoleKeys, LineNeverPassesTheWindow)
{
    // 'i' is narrower than 'M': the line may grow past its first limit, but
    // only while the window has room.
    Kelvaron_CFont* font = Kelvaron.ConGetFont();
    int first = con->GetMaxChars();
    for (int i = 0; i < 400; i++)
        con->HandleKey(i % 2 ? 'i' : 'W');
    int width = font->StringWidth(con->GetCmdLine());
    EXPECT_LE(width, Kelvaron.ConGetRect()->w - 10);
    EXPECT_GE(static_cast<int>(strlen(con->GetCmdLine())) - 1, first);
    // Shrinking the window starts a fresh line that fits the new width.
    Kelvaron.ConResize(300, 200);
    EXPECT_STREQ(">", con->GetCmdLine());
    for (int i = 0; i < 400; i++)
        con->HandleKey('W');
    EXPECT_LE(font->StringWidth(con->GetCmdLine()), 300 - 10);
}

TEST_F(ConsoleKeys, BackQuoteTogglesWithoutShift)
{
    PushKey(SDLK_BACKQUOTE, KMOD_NONE);
    EXPECT_EQ(cSimpleWin::kHidden, Kelvaron.ConisVisible());
    PushKey(SDLK_BACKQUOTE, KMOD_LSHIFT);
    EXPECT_EQ(cSimpleWin::kHidden, Kelvaron.ConisVisible());
    PushKey(SDLK_BACKQUOTE, KMOD_NONE);
    EXPECT_EQ(cSimpleWin::kShown, Kelvaron.ConisVisible());
    Kelvaron.ConFeatures(cSimpleWin::kNoToggle);
    PushKey(SDLK_BACKQUOTE, KMOD_NONE);
    EXPECT_EQ(cSimpleWin::kShown, Kelvaron.ConisVisible());
}

TEST_F(ConsoleKeys, NoCommandLineFeatureStopsEditing)
{
    Kelvaron.ConFeatures(cSimpleWin::kNoCommandLine);
    Press(SDLK_x);
    EXPECT_STREQ(">", con->GetCmdLine());
    Kelvaron.ConFeatures(cSimpleWin::kNoCommandLine);
    Press(SDLK_x);
    EXPECT_STREQ(">x", con->GetCmdLine());
}

} // namespace
