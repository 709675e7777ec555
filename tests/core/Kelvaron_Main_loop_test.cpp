#include "support/TestSupport.h"

#include <vector>

namespace
{

std::vector<int> gRenders;   // arguments the render callback received

void RecordRender(int logicRan) { gRenders.push_back(logicRan); }

class MainLoop : public kelvaron_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        gRenders.clear();
        Kelvaron.resolutionx = 64;
        Kelvaron.resolutiony = 48;
        ASSERT_EQ(1, Kelvaron.SetVideoMode());
        ITimeSystem->Init(0);
        Kelvaron.SetRenderCallback(RecordRender);
    }
    void TearDown() override
    {
        Kelvaron.SetRenderCallback(nullptr);
        LibraryTest::TearDown();
    }
    void DrainEvents()
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
        {
        }
    }
};

TEST_F(MainLoop, DeliversPendingEventsOneAtATime)
{
    DrainEvents();
    SDL_Event user;
    user.type = SDL_USEREVENT;
    user.user.code = 41;
    ASSERT_EQ(0, SDL_PushEvent(&user));
    user.user.code = 42;
    ASSERT_EQ(0, SDL_PushEvent(&user));
    SDL_Event got;
    ASSERT_EQ(1, Kelvaron.Update(&got));
    EXPECT_EQ(SDL_USEREVENT, got.type);
    EXPECT_EQ(41, got.user.code);
    ASSERT_EQ(1, Kelvaron.Update(&got));
    EXPECT_EQ(42, got.user.code);
    EXPECT_TRUE(gRenders.empty());   // an event pass draws nothing
    EXPECT_EQ(0, ITimeSystem->GetLogicFrames());
}

TEST_F(MainLoop, UnlimitedRatesRunLogicAndRenderEveryPass)
{
    DrainEvents();
    SDL_Event ev;
    for (int i = 0; i < 3; i++)
    {
        ASSERT_EQ(0, Kelvaron.Update(&ev));
        EXPECT_EQ(30, ev.type);          // the frame event
        EXPECT_EQ(1, ev.user.code);      // this pass rendered
    }
    EXPECT_EQ(std::vector<int>({0, 0, 0}), gRenders);
    EXPECT_EQ(3, ITimeSystem->GetLogicFrames());
    EXPECT_EQ(3, ITimeSystem->GetRenderedFrames());
}

TEST_F(MainLoop, NullEventStillRunsTheFramePass)
{
    DrainEvents();
    SDL_Event user;
    user.type = SDL_USEREVENT;
    ASSERT_EQ(0, SDL_PushEvent(&user));
    // The pending event is taken and dropped; the pass goes on.
    EXPECT_EQ(0, Kelvaron.Update(nullptr));
    EXPECT_EQ(1u, gRenders.size());
    EXPECT_EQ(0, SDL_PollEvent(&user));
}

TEST_F(MainLoop, PacedLogicCatchesUpWithoutDrawingBetween)
{
    DrainEvents();
    ITimeSystem->SetRate(60, 20);
    SDL_Event ev;
    Kelvaron.Update(&ev);   // first pass measures from the start of the clock
    while (Kelvaron.Update(&ev) == 0)
    {
    }
    SDL_Delay(550);                  // at 20 per second: at least 10 logic frames due
    Kelvaron.Update(&ev);            // the clock reads the time up to this pass's end
    gRenders.clear();
    int catchUp = 0;
    while (Kelvaron.Update(&ev) == 0)
        catchUp++;
    EXPECT_GE(catchUp, 10);
    EXPECT_LE(catchUp, 30);
    // The frame after the catch-up shows logic frames ran; nothing drew during it.
    ASSERT_FALSE(gRenders.empty());
    EXPECT_EQ(1, gRenders.front());
    EXPECT_EQ(30, ev.type);
    float t = Kelvaron.GetLogicTime();
    EXPECT_GE(t, 10.0f);
}

TEST_F(MainLoop, PacedPassWithoutLogicDueReturnsFrameEvent)
{
    DrainEvents();
    ITimeSystem->SetRate(0, 1);   // one logic frame per second: none due right away
    SDL_Event ev;
    EXPECT_EQ(1, Kelvaron.Update(&ev));
    EXPECT_EQ(30, ev.type);
    EXPECT_EQ(1, ev.user.code);   // unlimited render rate: drawn
    EXPECT_EQ(0, ITimeSystem->GetLogicFrames());
    EXPECT_EQ(std::vector<int>({0}), gRenders);
}

TEST_F(MainLoop, RenderNeededStates)
{
    DrainEvents();
    EXPECT_EQ(0, Kelvaron.IsRenderNeeded());
    Kelvaron.RenderNeeded(1);
    EXPECT_EQ(1, Kelvaron.IsRenderNeeded());
    Kelvaron.Update(nullptr);   // one render pass consumes a single request
    EXPECT_EQ(0, Kelvaron.IsRenderNeeded());

    Kelvaron.RenderNeeded(2);
    Kelvaron.RenderNeeded(1);   // does not lower "always"
    Kelvaron.Update(nullptr);
    EXPECT_EQ(1, Kelvaron.IsRenderNeeded());
    Kelvaron.RenderNeeded(0);   // single-buffered screen: released
    EXPECT_EQ(0, Kelvaron.IsRenderNeeded());
}

TEST_F(MainLoop, KeystateIsZeroBeforeFirstLogicStepAndOutOfRange)
{
    EXPECT_EQ(0, Kelvaron.GetKeystate(SDLK_a));
    EXPECT_EQ(0, Kelvaron.GetKeyPressed(0));
    Kelvaron.Update(nullptr);
    EXPECT_EQ(0, Kelvaron.GetKeystate(-1));
    EXPECT_EQ(0, Kelvaron.GetKeystate(323));
    EXPECT_EQ(0, Kelvaron.GetKeystate(100000));
    EXPECT_EQ(0, Kelvaron.GetKeyPressed(2147483647));
}

TEST_F(MainLoop, CleanUpResetsPacing)
{
    DrainEvents();
    ITimeSystem->SetRate(0, 200);
    SDL_Delay(50);
    SDL_Event ev;
    while (Kelvaron.Update(&ev) == 0)
    {
    }
    EXPECT_GT(Kelvaron.GetLogicTime(), 0.0f);
    Kelvaron.RenderNeeded(1);
    Kelvaron.CleanUp();
    EXPECT_EQ(0.0f, Kelvaron.GetLogicTime());
    EXPECT_EQ(0, ITimeSystem->GetLogicFrames());   // counters reset, rates kept
    EXPECT_EQ(200, ITimeSystem->GetDesiredLFR());
    EXPECT_EQ(1, Kelvaron.IsRenderNeeded());        // render requests survive
}

class MainLoopNoLibrary : public kelvaron_test::ScratchDir
{
};

TEST_F(MainLoopNoLibrary, UpdateBeforeInitRunsAnEmptyLogicStep)
{
    EXPECT_EQ(0, Kelvaron.Update(nullptr));
    SDL_Event ev;
    EXPECT_EQ(0, Kelvaron.Update(&ev));
    EXPECT_EQ(30, ev.type);
    EXPECT_EQ(0, ev.user.code);   // no screen: nothing drawn
    Kelvaron.CleanUp();
    EXPECT_EQ("", LogBody());
}

} // namespace
