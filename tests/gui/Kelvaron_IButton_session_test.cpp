#include "WidgetTestSupport.h"

#include <cstring>
#include <vector>

namespace
{

using kelvaron_test::WidgetTest;

std::vector<int> gFired;   // IDs the render callback's Draw returned
int gCalls = 0;

void Render(int)
{
    int id = IButton->Draw();
    if (id > 0)
        gFired.push_back(id);
}

void Count(void*, void*) { gCalls++; }

SDL_Event Mouse(Uint8 type, int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    if (type == SDL_MOUSEMOTION)
    {
        e.motion.x = Uint16(x);
        e.motion.y = Uint16(y);
    }
    else
    {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = Uint16(x);
        e.button.y = Uint16(y);
    }
    return e;
}

// Synthetic events through the main loop while a session is recorded, then
// the recording replayed: the widgets see the same clicks both times, since
// they read the mouse only from the loop's snapshot.
class ButtonSession : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        ITimeSystem->Init(0);
        ITimeSystem->SetRate(60, 50);
        SDL_Event e;
        while (SDL_PollEvent(&e))
        {
        }
        Kelvaron.SetRenderCallback(Render);
    }
    void TearDown() override
    {
        Kelvaron.SetRenderCallback(nullptr);
        WidgetTest::TearDown();
    }
    // 30 logic frames; with push, the script's events after frames 3, 6 and 9.
    std::vector<int> Play(bool push)
    {
        gFired.clear();
        gCalls = 0;
        SDL_Event ev;
        for (int frame = 0; frame < 30; frame++)
        {
            while (Kelvaron.Update(&ev))
            {
            }
            SDL_Event script[3] = {Mouse(SDL_MOUSEMOTION, 30, 20), Mouse(SDL_MOUSEBUTTONDOWN, 30, 20),
                                   Mouse(SDL_MOUSEBUTTONUP, 30, 20)};
            if (push && (frame == 3 || frame == 6 || frame == 9))
                SDL_PushEvent(&script[frame / 3 - 1]);
        }
        return gFired;
    }
};

TEST_F(ButtonSession, RecordedClickFiresAgainInTheReplay)
{
    int id = Make("w", Spec(1, 10, 10));
    IButton->SetFunction(id, Count, nullptr, nullptr);
    ASSERT_EQ(1, Kelvaron.InputRecord("clicks.kvr"));
    std::vector<int> recorded = Play(true);
    ASSERT_EQ(1, Kelvaron.InputStop());
    EXPECT_EQ(std::vector<int>{id}, recorded);
    EXPECT_EQ(1, gCalls);

    Frame(0, 0, 0, 0);   // away from the button before the replay starts
    ASSERT_EQ(1, Kelvaron.InputReplay("clicks.kvr", 0));
    std::vector<int> replayed = Play(false);   // only the recording moves the mouse
    Kelvaron.InputStop();
    EXPECT_EQ(recorded, replayed);
    EXPECT_EQ(1, gCalls);
}

} // namespace
