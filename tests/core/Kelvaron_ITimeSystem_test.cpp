/*
 * Checks the frame clock: its rate caps, its two kinds of reset, its counters and the report it
 * writes to the log. The system stays inactive until Init(0); from then on each Kelvaron.Update
 * call is one frame pass that moves the counters and the stored time. Tests of log text save the
 * log body before the call and compare only what was added after it.
 */
#include "support/TestSupport.h"

namespace
{

class TimeSystem : public kelvaron_test::LibraryTest
{
};

// None of the three calls may activate the system: SetRate does not, Init(1) only resets a running
// one, and 7 is not a known mode. The getters answer -1, which cannot be mistaken for a real count
// or for the unlimited rate 0.
TEST_F(TimeSystem, EveryGetterIsMinusOneWhileInactive)
{
    ASSERT_NE(nullptr, ITimeSystem);
    ITimeSystem->SetRate(60, 20);   // ignored while inactive
    ITimeSystem->Init(1);           // counters-only reset needs an active system
    ITimeSystem->Init(7);
    EXPECT_EQ(-1, ITimeSystem->GetDesiredRFR());
    EXPECT_EQ(-1, ITimeSystem->GetDesiredLFR());
    EXPECT_EQ(-1, ITimeSystem->GetCurrentRFR());
    EXPECT_EQ(-1, ITimeSystem->GetCurrentLFR());
    EXPECT_EQ(-1.0f, ITimeSystem->GetRFR());
    EXPECT_EQ(-1.0f, ITimeSystem->GetLFR());
    EXPECT_EQ(-1, ITimeSystem->GetRenderedFrames());
    EXPECT_EQ(-1, ITimeSystem->GetLogicFrames());
    EXPECT_EQ(-1.0f, ITimeSystem->GetSeconds());
    EXPECT_EQ(-1, ITimeSystem->GetTime());
    EXPECT_EQ(-1, ITimeSystem->GetTimeNow());
}

// Requested rates are unsigned while the getters return int, which matters for the largest values.
struct RateCase
{
    const char* name;
    unsigned int rfr, lfr;
    int desiredRFR, desiredLFR;
};

// Rendering is capped at 120 and logic at 200, while 0 means unlimited and is kept. 4000000000
// does not fit in a signed int, so the cap has to apply before any conversion that would turn it
// negative.
const RateCase kRateCases[] = {
    {"example_rates", 60, 20, 60, 20},
    {"capped", 500, 500, 120, 200},
    {"at_the_caps", 120, 200, 120, 200},
    {"unlimited", 0, 0, 0, 0},
    {"huge_values", 4000000000u, 4000000000u, 120, 200},
};

class TimeSystemRates : public TimeSystem, public ::testing::WithParamInterface<RateCase>
{
};

// SetRate also seeds the last-second and average figures, so before any frame has run they already
// report the target.
TEST_P(TimeSystemRates, StoresCappedRatesAsDesiredCurrentAndAverage)
{
    const RateCase& c = GetParam();
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(c.rfr, c.lfr);
    EXPECT_EQ(c.desiredRFR, ITimeSystem->GetDesiredRFR());
    EXPECT_EQ(c.desiredLFR, ITimeSystem->GetDesiredLFR());
    EXPECT_EQ(c.desiredRFR, ITimeSystem->GetCurrentRFR());
    EXPECT_EQ(c.desiredLFR, ITimeSystem->GetCurrentLFR());
    EXPECT_EQ(static_cast<float>(c.desiredRFR), ITimeSystem->GetRFR());
    EXPECT_EQ(static_cast<float>(c.desiredLFR), ITimeSystem->GetLFR());
}

INSTANTIATE_TEST_SUITE_P(Cases, TimeSystemRates, ::testing::ValuesIn(kRateCases),
                         [](const ::testing::TestParamInfo<RateCase>& i) { return std::string(i.param.name); });

// Mode 1 clears the measured rate that SetRate had seeded with 30, yet leaves the desired 30 and
// 10. Seconds are ticks divided by 1000, so the first tick reads 0.001.
TEST_F(TimeSystem, InitModesResetWhatTheySay)
{
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(30, 10);
    ITimeSystem->Init(1);   // counters only: the rates stay
    EXPECT_EQ(30, ITimeSystem->GetDesiredRFR());
    EXPECT_EQ(10, ITimeSystem->GetDesiredLFR());
    EXPECT_EQ(0, ITimeSystem->GetCurrentRFR());
    EXPECT_EQ(0, ITimeSystem->GetLogicFrames());
    EXPECT_EQ(1, ITimeSystem->GetTime());          // the clock starts one tick after start
    EXPECT_EQ(0.001f, ITimeSystem->GetSeconds());
    ITimeSystem->Init(0);   // full reset: unlimited again
    EXPECT_EQ(0, ITimeSystem->GetDesiredRFR());
    EXPECT_EQ(0, ITimeSystem->GetDesiredLFR());
}

// GetTime returns a value stored by the last pass, so all code within a frame sees the same time;
// it still says 1 after a 30 ms wait. GetTimeNow reads the running clock.
TEST_F(TimeSystem, ClockAdvancesOnlyAtTheEndOfAFramePass)
{
    ITimeSystem->Init(0);
    SDL_Delay(30);
    EXPECT_EQ(1, ITimeSystem->GetTime());
    EXPECT_GE(ITimeSystem->GetTimeNow(), 30);
    Kelvaron.Update(nullptr);
    EXPECT_GE(ITimeSystem->GetTime(), 30);
    EXPECT_GE(ITimeSystem->GetSeconds(), 0.03f);
}

TEST_F(TimeSystem, FramePassesCountLogicFramesAndSecondsRefreshRates)
{
    ITimeSystem->Init(0);
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(0, Kelvaron.Update(nullptr));
    EXPECT_EQ(5, ITimeSystem->GetLogicFrames());
    EXPECT_EQ(0, ITimeSystem->GetRenderedFrames());   // no screen: nothing drawn
    // Slightly over a second, so the next pass is certain to cross the one-second mark. That pass
    // is itself counted, hence 6 and not 5.
    SDL_Delay(1010);
    Kelvaron.Update(nullptr);
    // The pass after a full second publishes that second's count.
    EXPECT_EQ(6, ITimeSystem->GetCurrentLFR());
    EXPECT_GT(ITimeSystem->GetLFR(), 0.0f);
}

// Built on ScratchDir because the test has to start the library itself, with video but without the
// timer.
class TimeSystemNoTimer : public kelvaron_test::ScratchDir
{
};

TEST_F(TimeSystemNoTimer, InitWarnsAndStaysInactive)
{
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_VIDEO));
    std::string before = LogBody();
    ITimeSystem->Init(0);
    EXPECT_EQ(-1, ITimeSystem->GetTime());
    EXPECT_EQ(" . [ITimeSystem->Init()] Warning: SDL_INIT_TIMER was not initialized.\n",
              LogBody().substr(before.size()));
    // The test called Init itself, so it also has to shut the library down.
    Kelvaron.Quit();
}

// Two passes must add a single line; the exact comparison would fail if the second one warned
// again.
TEST_F(TimeSystem, InactiveFramePassWarnsOnce)
{
    std::string before = LogBody();
    Kelvaron.Update(nullptr);
    Kelvaron.Update(nullptr);
    EXPECT_EQ(" . [ITimeSystem->Update()] Warning: ITimeSystem was not initialized.\n",
              LogBody().substr(before.size()));
}

TEST_F(TimeSystem, InfoReportsInactiveSystem)
{
    std::string before = LogBody();
    ITimeSystem->Info();
    EXPECT_EQ("\n . Timer information:\n      -> ITimeSystem was not initialized.\n", LogBody().substr(before.size()));
}

// The tick count varies from run to run, so the report is matched in two pieces, before and after
// that number.
TEST_F(TimeSystem, InfoReportsRates)
{
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(60, 20);
    std::string before = LogBody();
    ITimeSystem->Info();
    std::string text = LogBody().substr(before.size());
    EXPECT_EQ(0u, text.find("\n . Timer information:\n      -> Execution time: 0.00s (")) << text;
    EXPECT_NE(std::string::npos,
              text.find(" ticks)\n      -> Total Logic Frames: 0 - Total Rendering Frames: 0\n"
                        "      -> Rendering Frame Rate: Desired 60 - Last second 60 - Average 60.00.\n"
                        "      -> Logic Frame Rate: Desired 20 - Last second 20 - Average 20.00\n"))
        << text;

    // A rate of 0 changes the wording from "Desired" to "Unlimited" and also resets the seeded
    // figures to 0.
    ITimeSystem->SetRate(0, 0);
    before = LogBody();
    ITimeSystem->Info();
    text = LogBody().substr(before.size());
    EXPECT_NE(std::string::npos,
              text.find("      -> Rendering Frame Rate: Unlimited - Last second 0 - Average 0.00.\n"
                        "      -> Logic Frame Rate: Unlimited - Last second 0 - Average 0.00.\n"))
        << text;
}

} // namespace
