/*
 * Checks input recording and replay at two levels: whole sessions driven through Kelvaron.Update,
 * and the bytes of the recording format. The session tests push SDL events, call Update until it
 * returns 0 for a logic frame, and compare what the recorded run and its replays saw. gGame and
 * gRenderSleep are globals shared with the render callback, so Play resets the first and TearDown
 * the second. The damage tests build a recording in memory, change chosen bytes and check whether
 * it is refused or replayed up to the damage. Recording needs the time system at a fixed logic
 * rate, so SetUp starts it first.
 */
#include "support/TestSupport.h"
#include "support/VirtualTicks.h"

#include "sdk/core/Kelvaron_Main_input_codec.h"
#include "sdk/core/internal/Render.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

using kelvaron_test::gVirtualClock;
using kelvaron_test::gVirtualMs;

namespace
{

using kelvaron::ByteWriter;

// One logic frame lasts 1000 / 100 = 10 ms and one render frame 20 ms. Recordings built in memory
// carry these rates too, because a replay is refused when the rates in the file differ from the
// running ones.
const int kLogicRate = 100;
const int kRenderRate = 50;

// The whole union is zeroed before its fields are set. The codec test compares events with memcmp,
// and leftover stack bytes would make equal events differ.
SDL_Event Key(Uint8 type, SDLKey sym, int mod = 0)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = static_cast<SDLMod>(mod);
    // Arrow keys do not fit a Uint8, so the value is masked: SDLK_RIGHT is 275, and 275 & 0x7F =
    // 19. GameLogic reads keys by sym, so this number matters just for the comparison after a
    // round trip.
    e.key.keysym.scancode = static_cast<Uint8>(sym & 0x7F);
    return e;
}

SDL_Event Motion(int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_MOUSEMOTION;
    e.motion.x = static_cast<Uint16>(x);
    e.motion.y = static_cast<Uint16>(y);
    // Unequal values, one of them negative, so that a swapped pair or a lost sign would show in
    // the round trip.
    e.motion.xrel = -3;
    e.motion.yrel = 4;
    return e;
}

SDL_Event Button(Uint8 type, int button, int x, int y)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = type;
    e.button.button = static_cast<Uint8>(button);
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = static_cast<Uint16>(x);
    e.button.y = static_cast<Uint16>(y);
    return e;
}

// Both code and data1 carry a value, and Play adds both to userCodes, so losing either one in a
// recording changes the sum.
SDL_Event User(int code)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    e.type = SDL_USEREVENT + 2;
    e.user.code = code;
    e.user.data1 = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x12345678u));
    return e;
}

// SDL copies the event into its queue, so the parameter may go out of scope afterwards. A full
// queue makes the push fail, and the assertion reports that instead of letting a test run on with
// missing input.
void Push(SDL_Event e) { ASSERT_EQ(0, SDL_PushEvent(&e)); }

// A small game: a box steered by the arrow keys with a random stride, a
// mouse marker, and counters of what the events and GetKeyPressed said.
struct Game
{
    int x = 40, y = 30;
    int mouseX = 0, mouseY = 0, buttons = 0;
    int typed = 0;        // sum of GetKeyPressed results
    int events = 0;       // key and mouse events seen, weighted by type
    long userCodes = 0;
    unsigned lastRand = 0;
    // Lets whole vectors of frames be compared with ==. lastRand takes part so that a different
    // random number is noticed even when it happens to give the same stride. A new field has to be
    // added here, or replays could differ in it unnoticed.
    bool operator==(const Game& o) const
    {
        return x == o.x && y == o.y && mouseX == o.mouseX && mouseY == o.mouseY && buttons == o.buttons &&
               typed == o.typed && events == o.events && userCodes == o.userCodes && lastRand == o.lastRand;
    }
};

Game gGame;
int gRenderSleep = 0;   // ms the render callback sleeps

// Positions come from gGame alone, so equal states should end in equal pixels. The remainders keep
// both shapes inside the 160 x 120 screen: the box reaches at most 139 + 12 = 151 across and 99 +
// 12 = 111 down.
void DrawGame(int)
{
    SDL_Surface* s = Kelvaron.screen;
    kelvaron::DrawFill(s, nullptr, SDL_MapRGB(s->format, 10, 20, 30));
    SDL_Rect box = {static_cast<Sint16>(gGame.x % 140), static_cast<Sint16>(gGame.y % 100), 12, 12};
    kelvaron::DrawFill(s, &box, SDL_MapRGB(s->format, 240, 180, 40));
    // The marker is 3 pixels high with no button held and 4 with mouseButtons at 1, so the button
    // state reaches the pixels too.
    SDL_Rect mouse = {static_cast<Sint16>(gGame.mouseX % 150), static_cast<Sint16>(gGame.mouseY % 110), 3,
                      static_cast<Uint16>(3 + gGame.buttons)};
    kelvaron::DrawFill(s, &mouse, SDL_MapRGB(s->format, 255, 255, 255));
    if (gRenderSleep)
        SDL_Delay(static_cast<Uint32>(gRenderSleep));
}

void GameLogic()
{
    int dx = Kelvaron.GetKeystate(SDLK_RIGHT) - Kelvaron.GetKeystate(SDLK_LEFT);
    int dy = Kelvaron.GetKeystate(SDLK_DOWN) - Kelvaron.GetKeystate(SDLK_UP);
    // Rand is drawn just in frames where the box moves. A key that arrives one frame early or late
    // therefore shifts the random sequence from there on, and the states drift apart visibly.
    if (dx || dy)
    {
        gGame.lastRand = Kelvaron.Rand();
        // With lastRand = 0x0207 and dx = dy = 1, x grows by 1 + 519 % 4 = 4 and y by 1 + 2 % 4 =
        // 3. The cast keeps the product signed, so a dx of -1 moves left without unsigned
        // wraparound.
        gGame.x += dx * static_cast<int>(1 + gGame.lastRand % 4);
        gGame.y += dy * static_cast<int>(1 + (gGame.lastRand >> 8) % 4);
    }
    gGame.mouseX = Kelvaron.mouseX;
    gGame.mouseY = Kelvaron.mouseY;
    gGame.buttons = Kelvaron.mouseButtons;
    // A held key is reported again once the 30 ms delay is over, so the sum depends on when keys
    // were reported as well as on which were pressed. The fast and the slow replay must still
    // reach the same sum.
    gGame.typed += Kelvaron.GetKeyPressed(30);
}

// Input of logic frame f, pushed as real input would arrive. Replays push it
// too: their live input must be ignored.
void PushScript(int f)
{
    // Play calls this after storing the state of frame f, so the events first count in states[f +
    // 1]. The right key pushed at 2 moves the box from frame 3 on, and its release at 9 leaves
    // frame 9 as the last one it moves.
    switch (f)
    {
    case 2: Push(Key(SDL_KEYDOWN, SDLK_RIGHT)); break;
    case 9:
        Push(Key(SDL_KEYUP, SDLK_RIGHT));
        Push(Key(SDL_KEYDOWN, SDLK_DOWN, KMOD_LSHIFT));
        break;
    case 12: Push(Motion(70, 40)); break;
    case 14:
        Push(Button(SDL_MOUSEBUTTONDOWN, 1, 72, 41));
        Push(User(7));
        break;
    case 17:
        Push(Button(SDL_MOUSEBUTTONUP, 1, 72, 41));
        Push(Key(SDL_KEYUP, SDLK_DOWN));
        Push(Key(SDL_KEYDOWN, SDLK_a, KMOD_LSHIFT));
        break;
    case 22: Push(Key(SDL_KEYUP, SDLK_a)); break;
    case 26: Push(Key(SDL_KEYDOWN, SDLK_LEFT)); break;
    case 29: Push(Key(SDL_KEYUP, SDLK_LEFT)); break;
    case 45: Push(Key(SDL_KEYDOWN, SDLK_ESCAPE)); break;
    default: break;
    }
}

struct SessionRun
{
    std::vector<Game> states;   // after every logic frame
    std::vector<Uint8> screen;
};

class InputSessionTest : public kelvaron_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Kelvaron.resolutionx = 160;
        Kelvaron.resolutiony = 120;
        ASSERT_EQ(1, Kelvaron.SetVideoMode());
        ITimeSystem->Init(0);
        ITimeSystem->SetRate(kRenderRate, kLogicRate);
        // Setting the video mode can queue events of its own. They are drained here so that a
        // recording starts with the events its test pushes.
        SDL_Event e;
        while (SDL_PollEvent(&e))
        {
        }
    }
    void TearDown() override
    {
        // Both settings outlive the test object, so they are cleared here even when a failed
        // assertion ended the test early. This happens before the base class shuts the library
        // down.
        Kelvaron.SetRenderCallback(nullptr);
        gRenderSleep = 0;
        LibraryTest::TearDown();
    }

    // The program's loop: events, then one logic frame per return of 0,
    // until Escape. The session starts on the first logic frame.
    SessionRun Play()
    {
        SessionRun run;
        gGame = Game();
        Kelvaron.SetRenderCallback(DrawGame);
        SDL_Event ev;
        // The cap ends a run whose Escape does not arrive; such a run would hold 500 states.
        for (int frame = 0; frame < 500; frame++)
        {
            // Escape does not leave the inner loop at once. Update is called until it returns 0,
            // and the outer loop then stops before GameLogic, so no state is stored for the frame
            // that brought Escape.
            bool done = false;
            while (Kelvaron.Update(&ev))
            {
                if (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE)
                    done = true;
                else if (ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP)
                    gGame.events += 1;
                else if (ev.type == SDL_MOUSEMOTION || ev.type == SDL_MOUSEBUTTONDOWN)
                    gGame.events += 100;
                else if (ev.type == SDL_USEREVENT + 2)
                    gGame.userCodes += ev.user.code + static_cast<long>(reinterpret_cast<std::uintptr_t>(ev.user.data1));
            }
            if (done)
                break;
            GameLogic();
            run.states.push_back(gGame);
            PushScript(frame);
        }
        SDL_Surface* s = Kelvaron.screen;
        const Uint8* px = static_cast<const Uint8*>(s->pixels);
        // The pixels are copied because the next run draws to the screen again. The size is pitch
        // * h, so it counts whole rows in bytes rather than pixels.
        run.screen.assign(px, px + s->pitch * s->h);
        return run;
    }
};

// Plays one script three times: while recording, replayed unpaced, and replayed paced with drawing
// that takes 25 ms against 10 ms per logic frame. States and final pixels must match in spite of
// the different speeds.
TEST_F(InputSessionTest, ReplaysRepeatTheRecordedSessionFrameForFrame)
{
    ASSERT_EQ(1, Kelvaron.InputRecord("session.kvr"));
    EXPECT_EQ(1, Kelvaron.InputState());
    SessionRun recorded = Play();
    ASSERT_EQ(1, Kelvaron.InputStop());
    EXPECT_EQ(0, Kelvaron.InputState());
    ASSERT_EQ(46u, recorded.states.size());   // Escape came after logic frame 45
    EXPECT_NE(recorded.states[1].x, recorded.states[8].x);      // the keys moved the box
    // The motion is pushed after frame 12 and the press at x = 72 after frame 14, so frame 14
    // still reads 70. The button is held in frames 15 to 17, which is why frame 16 is checked
    // next.
    EXPECT_EQ(70, recorded.states[14].mouseX);
    EXPECT_EQ(1, recorded.states[16].buttons);
    EXPECT_EQ('A', recorded.states[18].typed - recorded.states[17].typed);   // Shift+a through GetKeyPressed
    EXPECT_EQ(7 + 0x12345678L, recorded.states.back().userCodes);

    ASSERT_EQ(1, Kelvaron.InputReplay("session.kvr", 0));
    EXPECT_EQ(2, Kelvaron.InputState());
    SessionRun fast = Play();
    // InputStop returns 0 when nothing is running, so 1 shows that the replay was still active
    // when the recorded Escape ended Play.
    EXPECT_EQ(1, Kelvaron.InputStop());

    gRenderSleep = 25;   // slower than a logic frame: the paced replay falls behind
    ASSERT_EQ(1, Kelvaron.InputReplay("session.kvr", 1));
    SessionRun slow = Play();
    EXPECT_EQ(1, Kelvaron.InputStop());

    EXPECT_TRUE(recorded.states == fast.states);
    EXPECT_TRUE(recorded.states == slow.states);
    EXPECT_TRUE(recorded.screen == fast.screen);
    EXPECT_TRUE(recorded.screen == slow.screen);
}

TEST_F(InputSessionTest, ReplayEndsAndLiveInputReturnsButARealQuitPasses)
{
    ASSERT_EQ(1, Kelvaron.InputRecord("short.kvr"));
    SDL_Event ev;
    int steps = 0;
    while (steps < 4)
        if (Kelvaron.Update(&ev) == 0 && ++steps == 2)
            Push(Key(SDL_KEYDOWN, SDLK_x));
    ASSERT_EQ(1, Kelvaron.InputStop());   // four frames: three closed by logic frames, the running one

    ASSERT_EQ(1, Kelvaron.InputReplay("short.kvr", 0));
    SDL_Event quit;
    quit.type = SDL_QUIT;
    std::vector<int> seen;
    steps = 0;
    // The step limit keeps a replay that fails to end from hanging the test. Results of type 30
    // are left out of seen, so the list holds the input that was delivered.
    while (Kelvaron.InputState() == 2 && steps < 50)
    {
        if (Kelvaron.Update(&ev) == 0)
        {
            steps++;
            if (steps == 1)
                Push(Key(SDL_KEYDOWN, SDLK_y));   // live input: dropped
            if (steps == 2)
                Push(quit);
        }
        else if (ev.type != 30)
            seen.push_back(ev.type == SDL_KEYDOWN ? static_cast<int>(ev.key.keysym.sym) : ev.type);
    }
    EXPECT_EQ(5, steps);   // four recorded frames, then the live one that ends the replay
    // The quit pushed live after step 2 comes out ahead of x, which the recording holds at the
    // same point. The y pushed after step 1 is missing from the list because live keys are dropped
    // during a replay.
    EXPECT_EQ(std::vector<int>({SDL_QUIT, SDLK_x}), seen);
    EXPECT_NE(std::string::npos, LogBody().find("replay finished after 4 frames"));
    Push(Key(SDL_KEYDOWN, SDLK_z));       // live again
    ASSERT_EQ(1, Kelvaron.Update(&ev));
    EXPECT_EQ(SDLK_z, ev.key.keysym.sym);
}

TEST_F(InputSessionTest, RefusesToStartWithoutAFixedLogicRateOrWhileBusy)
{
    ITimeSystem->SetRate(kRenderRate, 0);
    EXPECT_EQ(0, Kelvaron.InputRecord("a.kvr"));
    EXPECT_NE(std::string::npos, LogBody().find("[Kelvaron.InputRecord('a.kvr')] Error: recording needs the time "
                                                "system running at a fixed logic rate."));
    ITimeSystem->SetRate(kRenderRate, kLogicRate);
    // The directory does not exist, so the file cannot be opened. InputStop returning 0 right
    // after shows that the failed start left no recording running.
    EXPECT_EQ(0, Kelvaron.InputRecord("no/such/dir/a.kvr"));
    EXPECT_EQ(0, Kelvaron.InputStop());
    EXPECT_NE(std::string::npos, LogBody().find("Warning: no input is being recorded or replayed."));
    ASSERT_EQ(1, Kelvaron.InputRecord("a.kvr"));
    EXPECT_EQ(0, Kelvaron.InputReplay("a.kvr"));
    EXPECT_NE(std::string::npos, LogBody().find("Error: input is already being recorded."));
    EXPECT_EQ(1, Kelvaron.InputStop());   // closed before its first frame: an empty, complete recording
}

// Three logic frames make three recorded frames: two closed by the logic frame after them, and the
// running one, which takes the motion. Quit has to finish that frame and write the closing record,
// or the parser would not report the file as complete.
TEST_F(InputSessionTest, QuitClosesARecording)
{
    ASSERT_EQ(1, Kelvaron.InputRecord("quit.kvr"));
    SDL_Event ev;
    for (int steps = 0; steps < 3;)
        if (Kelvaron.Update(&ev) == 0)
            steps++;
    Push(Motion(5, 6));
    Kelvaron.Update(&ev);
    Kelvaron.Quit();
    std::string bytes = kelvaron_test::ReadFile("quit.kvr");
    kelvaron::InputRecordingInfo info;
    ASSERT_EQ(kelvaron::kInputComplete,
              kelvaron::InputParseRecording(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &info));
    EXPECT_EQ(3u, info.frames);
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));   // for TearDown's Quit
}

TEST_F(InputSessionTest, ARecordingCutOffWhileRunningReplaysItsWrittenFrames)
{
    ASSERT_EQ(1, Kelvaron.InputRecord("running.kvr"));
    SDL_Event ev;
    // Runs 130 logic frames, so that one full second of 100 frames is due for the file and 30 more
    // are still waiting.
    for (int steps = 0; steps < kLogicRate + 30;)
        if (Kelvaron.Update(&ev) == 0 && ++steps % 7 == 0)
            Push(Key(SDL_KEYDOWN, SDLK_q));
    // What a crash now would leave, once the writer thread has had its turn:
    // the frames of the first second of logic time.
    std::string crashed;
    kelvaron::InputRecordingInfo info;
    // Reads the file up to 500 times with 10 ms between, about five seconds, because the writer
    // thread runs on its own schedule. The snapshot has to be taken before InputStop, which
    // completes the file.
    for (int wait = 0; wait < 500; wait++, SDL_Delay(10))
    {
        crashed = kelvaron_test::ReadFile("running.kvr");
        if (kelvaron::InputParseRecording(reinterpret_cast<const std::uint8_t*>(crashed.data()), crashed.size(),
                                          &info) == kelvaron::kInputCutOff && info.frames != 0)
            break;
    }
    ASSERT_EQ(1, Kelvaron.InputStop());
    // Parsed again because the loop also ends when its tries run out, and the snapshot may then be
    // unusable.
    ASSERT_EQ(kelvaron::kInputCutOff, kelvaron::InputParseRecording(
                                          reinterpret_cast<const std::uint8_t*>(crashed.data()), crashed.size(), &info));
    EXPECT_EQ(static_cast<std::uint32_t>(kLogicRate), info.frames);
    kelvaron_test::WriteFile("crashed.kvr", crashed);
    EXPECT_EQ(1, Kelvaron.InputReplay("crashed.kvr", 0));
    EXPECT_NE(std::string::npos, LogBody().find("Warning: the recording was cut off after 100 complete frames"));
    EXPECT_EQ(1, Kelvaron.InputStop());
}

// The closing checksum covers the file written, wherever its name now points.
TEST_F(InputSessionTest, ARecordingRenamedWhileRunningIsClosedComplete)
{
    ASSERT_EQ(1, Kelvaron.InputRecord("first.kvr"));
    SDL_Event ev;
    for (int steps = 0; steps < 3;)
        if (Kelvaron.Update(&ev) == 0 && ++steps == 2)
            Push(Key(SDL_KEYDOWN, SDLK_q));
    // On POSIX systems an open file stays the same file under its new name, so the recorder goes
    // on writing to second.kvr. The decoy then takes the old name: a checksum made by reopening
    // first.kvr would cover the wrong bytes.
    ASSERT_EQ(0, std::rename("first.kvr", "second.kvr"));
    kelvaron_test::WriteFile("first.kvr", "not this one");
    ASSERT_EQ(1, Kelvaron.InputStop());
    std::string bytes = kelvaron_test::ReadFile("second.kvr");
    kelvaron::InputRecordingInfo info;
    ASSERT_EQ(kelvaron::kInputComplete,
              kelvaron::InputParseRecording(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &info));
    EXPECT_EQ(3u, info.frames);
    EXPECT_EQ("not this one", kelvaron_test::ReadFile("first.kvr"));
}

// Four bursts of 100 user events (SDL's queue holds fewer than 128) make
// more bytes than the recorder holds at first between two writes to the file.
// Ten seconds of logic time in a moment of wall time (the test's own clock):
// the writer thread, which looks every 100 ms, takes the frames seconds late
// and Update keeps them meanwhile; none is lost or reordered.
TEST_F(InputSessionTest, ARecordingFasterThanItsWriterKeepsEveryFrame)
{
    const int kSteps = 10 * kLogicRate;
    auto play = [&](bool pushing) {
        std::vector<std::pair<int, int>> seen;   // logic frame, user code
        SDL_Event ev;
        // InputState is checked as well, so a replay that ends too early leaves the loop and fails
        // the comparison instead of spinning.
        for (int steps = 0; steps < kSteps && Kelvaron.InputState() != 0;)
        {
            if (Kelvaron.Update(&ev) == 0)
            {
                // Steps divisible by 3 push nothing, which mixes empty frames with filled ones. An
                // event is delivered before the next return of 0, while steps still has the value
                // that was pushed, so both halves of a pair come out equal.
                if (++steps % 3 != 0 && steps < kSteps && pushing)
                    Push(User(steps));
            }
            else if (ev.type == SDL_USEREVENT + 2)
                seen.emplace_back(steps, ev.user.code);
            else if (ev.user.code == 0)
                gVirtualMs++;   // nothing due: time moves on
        }
        return seen;
    };
    gVirtualMs = 5000;
    // The clock is switched before Init so that the time system starts from virtual time. From
    // then on play adds a millisecond whenever nothing is due.
    gVirtualClock = true;
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(kRenderRate, kLogicRate);
    ASSERT_EQ(1, Kelvaron.InputRecord("fast.kvr"));
    std::vector<std::pair<int, int>> recorded = play(true);
    int stopped = Kelvaron.InputStop();
    // The real clock returns before the assertions, because a failing ASSERT leaves the test at
    // once and would hand the virtual clock to later tests.
    gVirtualClock = false;
    ASSERT_EQ(1, stopped);
    // Of steps 1 to 999, 333 are multiples of 3, and step 1000 pushes nothing: 1000 - 333 - 1 =
    // 666 events.
    ASSERT_EQ(static_cast<std::size_t>(kSteps - kSteps / 3 - 1), recorded.size());
    for (const auto& frameCode : recorded)
        ASSERT_EQ(frameCode.first, frameCode.second);   // delivered in the frame after it was pushed
    std::string bytes = kelvaron_test::ReadFile("fast.kvr");
    kelvaron::InputRecordingInfo info;
    ASSERT_EQ(kelvaron::kInputComplete,
              kelvaron::InputParseRecording(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), &info));
    EXPECT_EQ(static_cast<std::uint32_t>(kSteps), info.frames);

    ASSERT_EQ(1, Kelvaron.InputReplay("fast.kvr", 0));
    // Nothing is pushed this time, so the events can come just from the file.
    EXPECT_EQ(recorded, play(false));
    Kelvaron.InputStop();
}

TEST_F(InputSessionTest, BurstsOfEventsReplayInTheirFrames)
{
    auto play = [](bool pushing) {
        std::vector<std::pair<int, int>> seen;   // logic frame, user code
        SDL_Event ev;
        for (int steps = 0; steps < 6 && Kelvaron.InputState() != 0;)
        {
            if (Kelvaron.Update(&ev) != 0)
            {
                if (ev.type == SDL_USEREVENT + 2)
                    seen.emplace_back(steps, ev.user.code);
                continue;
            }
            // Steps 1 to 4 push codes 1000 to 1099, 2000 to 2099 and so on up to 4099, 400 in
            // total. The later steps leave room for the last burst to be delivered.
            if (++steps <= 4 && pushing)
                for (int i = 0; i < 100; i++)
                    Push(User(steps * 1000 + i));
        }
        return seen;
    };
    ASSERT_EQ(1, Kelvaron.InputRecord("bursts.kvr"));
    std::vector<std::pair<int, int>> recorded = play(true);
    ASSERT_EQ(1, Kelvaron.InputStop());
    ASSERT_EQ(400u, recorded.size());
    // Pairs compare by frame first and then by code, so strict growth rules out duplicates and
    // reordering both inside a burst and between bursts.
    for (std::size_t i = 1; i < recorded.size(); i++)
        ASSERT_LT(recorded[i - 1], recorded[i]);   // in order, none twice

    ASSERT_EQ(1, Kelvaron.InputReplay("bursts.kvr", 0));
    EXPECT_EQ(recorded, play(false));
    Kelvaron.InputStop();
}

// Recordings made in memory: a header, frames of events, the closing record.
struct Recording
{
    std::vector<std::vector<SDL_Event>> frames;
    int logicRate = kLogicRate, renderRate = kRenderRate;

    // Writes the file front to back. The checksum has to come last, since FixCrc covers whatever
    // the buffer holds at that moment.
    std::vector<std::uint8_t> Bytes(bool close = true) const
    {
        ByteWriter out;
        kelvaron::InputHeader h;
        std::memset(&h, 0, sizeof(h));
        h.logicRate = logicRate;
        h.renderRate = renderRate;
        // The seed and the held space key are the start values that
        // ReplayStartsFromTheRecordedKeysAndSeed looks for.
        h.seed = 99;
        h.keys[SDLK_SPACE] = 1;
        kelvaron::InputEncodeHeader(out, h);
        for (const auto& f : frames)
        {
            // Events are encoded into a buffer of their own because the frame record takes
            // finished bytes together with their count.
            ByteWriter events;
            for (const SDL_Event& e : f)
                kelvaron::InputEncodeEvent(events, e);
            kelvaron::InputEncodeFrame(out, events.data().data(), events.size(), static_cast<unsigned>(f.size()));
        }
        if (close)
        {
            kelvaron::InputEncodeTrailerStart(out, static_cast<std::uint32_t>(frames.size()));
            FixCrc(&out.data(), 0);
        }
        return out.data();
    }
    // Appends (or rewrites) the closing checksum over everything before it.
    static void FixCrc(std::vector<std::uint8_t>* b, int rewrite)
    {
        // The old four bytes must go first, or the new checksum would cover them as data.
        if (rewrite)
            b->resize(b->size() - 4);
        uLong crc = crc32(0L, b->data(), static_cast<uInt>(b->size()));
        // Stored low byte first: 0x11223344 becomes 44 33 22 11.
        for (int i = 0; i < 4; i++)
            b->push_back(static_cast<std::uint8_t>(crc >> (8 * i)));
    }
};

// The frames hold two events, none, and two. The empty one shows that a frame without input still
// takes its logic frame. The damage cases rely on this layout, for instance on a key event coming
// first.
Recording ThreeFrames()
{
    Recording r;
    r.frames = {{Key(SDL_KEYDOWN, SDLK_RIGHT), Motion(3, 4)}, {}, {Key(SDL_KEYUP, SDLK_RIGHT), User(5)}};
    return r;
}

TEST(InputCodec, EveryRecordedEventRoundTrips)
{
    SDL_Event active;
    std::memset(&active, 0, sizeof(active));
    active.type = SDL_ACTIVEEVENT;
    active.active.gain = 1;
    active.active.state = SDL_APPINPUTFOCUS;
    SDL_Event quit;
    std::memset(&quit, 0, sizeof(quit));
    quit.type = SDL_QUIT;
    SDL_Event key = Key(SDL_KEYDOWN, SDLK_F15, KMOD_RSHIFT | KMOD_NUM);
    key.key.keysym.unicode = 0x20AC;
    SDL_Event user = User(-3);
    // All bits set shows that the full pointer width is kept, as the code of -3 does for the sign.
    user.user.data2 = reinterpret_cast<void*>(~static_cast<std::uintptr_t>(0));
    const SDL_Event events[] = {active, key, Key(SDL_KEYUP, SDLK_UP), Motion(65535, 0),
                                Button(SDL_MOUSEBUTTONDOWN, 5, 1, 2), Button(SDL_MOUSEBUTTONUP, 1, 3, 4), quit, user};
    for (const SDL_Event& e : events)
    {
        ByteWriter out;
        ASSERT_TRUE(kelvaron::InputEncodeEvent(out, e));
        kelvaron::ByteReader in(out.data().data(), out.size());
        SDL_Event back;
        ASSERT_TRUE(kelvaron::InputDecodeEvent(in, &back)) << int(e.type);
        // The decoder must consume exactly what the encoder wrote, or the next event in a frame
        // would start at the wrong byte.
        EXPECT_EQ(0u, in.remaining());
        // Compares unused union bytes and padding too, so the decoder has to leave those zero.
        EXPECT_EQ(0, std::memcmp(&e, &back, sizeof(e))) << int(e.type);
    }
    SDL_Event resize;
    std::memset(&resize, 0, sizeof(resize));
    resize.type = SDL_VIDEORESIZE;
    ByteWriter out;
    // A type that is not recorded gives false and writes nothing, so no partial event can end up
    // in a frame.
    EXPECT_FALSE(kelvaron::InputEncodeEvent(out, resize));
    EXPECT_EQ(0u, out.size());
}

struct DamageCase
{
    const char* name;
    // Edits an intact recording in place. Calling FixCrc with 1 afterwards makes the checksum fit
    // again, so the case reaches the check it is meant for.
    std::function<void(std::vector<std::uint8_t>*)> damage;
    int framesReplayed;        // -1: refused
    const char* logged;
};

// A frame starts here with a one-byte tag, followed by a two-byte event count. The first event
// therefore has its type at kHdr + 3 and, being a key event, its key at kHdr + 5.
const std::size_t kHdr = kelvaron::kInputHeaderSize;

void Put16(std::vector<std::uint8_t>* b, std::size_t at, int v)
{
    (*b)[at] = static_cast<std::uint8_t>(v);
    (*b)[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// Wrong header fields such as the magic or version are reported even though the checksum no longer
// fits. A file cut after its header is accepted up to the last complete frame, while one with a
// closing record that contradicts its frames is refused entirely.
const DamageCase kDamageCases[] = {
    {"intact", [](std::vector<std::uint8_t>*) {}, 3, "Info: replaying 3 frames unpaced."},
    {"empty", [](std::vector<std::uint8_t>* b) { b->clear(); }, -1, "Error: the file is too short"},
    {"cut_in_header", [](std::vector<std::uint8_t>* b) { b->resize(40); }, -1, "is too short"},
    {"bad_magic", [](std::vector<std::uint8_t>* b) { (*b)[0] = 'X'; }, -1, "is not an input recording"},
    {"version_2", [](std::vector<std::uint8_t>* b) { Put16(b, 4, 2); }, -1,
     "Error: recording version 2, this library reads 1."},
    {"other_logic_rate",
     [](std::vector<std::uint8_t>* b) {
         Put16(b, 6, 30);
         Recording::FixCrc(b, 1);
     },
     -1, "Error: recorded at 30 logic frames per second, running at 100."},
    {"other_render_rate",
     [](std::vector<std::uint8_t>* b) {
         Put16(b, 8, 60);
         Recording::FixCrc(b, 1);
     },
     -1, "Error: recorded at 60 render frames per second, running at 50."},
    {"impossible_rate", [](std::vector<std::uint8_t>* b) { Put16(b, 6, 0); }, -1, "has impossible frame rates"},
    {"flipped_event_byte", [](std::vector<std::uint8_t>* b) { (*b)[kHdr + 13] ^= 0x40; }, -1,
     "is damaged (checksum mismatch)"},
    {"unknown_event_type",
     [](std::vector<std::uint8_t>* b) {
         (*b)[kHdr + 3] = 13;   // first event of frame 0
         Recording::FixCrc(b, 1);
     },
     -1, "is damaged (malformed frame or closing record)"},
    {"key_out_of_range",
     [](std::vector<std::uint8_t>* b) {
         Put16(b, kHdr + 5, 400);
         Recording::FixCrc(b, 1);
     },
     -1, "is damaged (malformed"},
    {"bad_frame_tag", [](std::vector<std::uint8_t>* b) { (*b)[kHdr] = 'G'; }, -1, "is damaged (malformed"},
    {"wrong_frame_count",
     [](std::vector<std::uint8_t>* b) {
         (*b)[b->size() - 8] = 7;
         // The closing record now claims 7 frames where 3 exist. With a fitting checksum, that
         // mismatch is what remains to be found.
         Recording::FixCrc(b, 1);
     },
     -1, "is damaged (malformed"},
    {"bytes_after_the_end", [](std::vector<std::uint8_t>* b) { b->push_back(0); }, -1, "is damaged (malformed"},
    {"cut_in_last_frame", [](std::vector<std::uint8_t>* b) { b->resize(b->size() - 9 - 4); }, 2,
     "Warning: the recording was cut off after 2 complete frames"},
    {"cut_in_closing_record", [](std::vector<std::uint8_t>* b) { b->resize(b->size() - 2); }, 3,
     "cut off after 3 complete frames"},
    {"cut_after_header", [](std::vector<std::uint8_t>* b) { b->resize(kHdr); }, 0,
     "cut off after 0 complete frames"},
    {"huge_count_cut_off",
     [](std::vector<std::uint8_t>* b) {
         // Replaces the nine-byte closing record with a frame that announces 0xFFFF = 65535 events
         // but holds a single byte. The reader has to stop where the data ends, which leaves the
         // three complete frames.
         b->resize(b->size() - 9);
         b->push_back('F');
         b->push_back(0xFF);
         b->push_back(0xFF);
         b->push_back(SDL_QUIT);
     },
     3, "cut off after 3 complete frames"},
};

class InputDamage : public InputSessionTest, public ::testing::WithParamInterface<DamageCase>
{
};

TEST_P(InputDamage, RefusedOrReplayedUpToTheDamage)
{
    const DamageCase& c = GetParam();
    std::vector<std::uint8_t> bytes = ThreeFrames().Bytes();
    c.damage(&bytes);
    kelvaron_test::WriteFile("damaged.kvr", std::string(bytes.begin(), bytes.end()));
    int started = Kelvaron.InputReplay("damaged.kvr", 0);
    EXPECT_NE(std::string::npos, LogBody().find(c.logged)) << LogBody();
    if (c.framesReplayed < 0)
    {
        // A refused file must leave the library idle, with no replay half started.
        EXPECT_EQ(0, started);
        EXPECT_EQ(0, Kelvaron.InputState());
        return;
    }
    ASSERT_EQ(1, started);
    SDL_Event ev;
    int steps = 0, events = 0;
    while (Kelvaron.InputState() == 2 && steps < 20)
    {
        if (Kelvaron.Update(&ev) == 0)
            steps++;
        else if (ev.type != 30)
            events++;
    }
    // The first frame, one more per further frame, then the live frame that ends the replay.
    EXPECT_EQ(std::max(c.framesReplayed, 1) + 1, steps);
    // The frames hold 2, 0 and 2 events, so three frames deliver 4, two deliver 2 because the
    // second is empty, and none deliver 0.
    EXPECT_EQ(c.framesReplayed >= 3 ? 4 : c.framesReplayed >= 1 ? 2 : 0, events);
}

INSTANTIATE_TEST_SUITE_P(Cases, InputDamage, ::testing::ValuesIn(kDamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& i) { return std::string(i.param.name); });

TEST_F(InputSessionTest, ReplayStartsFromTheRecordedKeysAndSeed)
{
    kelvaron_test::WriteFile("keys.kvr", [] {
        std::vector<std::uint8_t> b = ThreeFrames().Bytes();
        return std::string(b.begin(), b.end());
    }());
    ASSERT_EQ(1, Kelvaron.InputReplay("keys.kvr", 0));
    SDL_Event ev;
    // The first return of 0 starts the replay: the keys and seed of the header are in force, but
    // the events of frame 0 have not been delivered yet.
    while (Kelvaron.Update(&ev) != 0)
    {
    }
    EXPECT_EQ(1, Kelvaron.GetKeystate(SDLK_SPACE));   // held in the header
    EXPECT_EQ(0, Kelvaron.GetKeystate(SDLK_RIGHT));
    // The first number drawn must equal the first one after seeding with 99. No other Rand call
    // may come before it.
    unsigned first = Kelvaron.Rand();
    Kelvaron.RandSeed(99);
    EXPECT_EQ(Kelvaron.Rand(), first);
    while (Kelvaron.Update(&ev) != 0)
    {
    }
    EXPECT_EQ(1, Kelvaron.GetKeystate(SDLK_RIGHT));   // frame 0's key down
    EXPECT_EQ(3, Kelvaron.mouseX);
    EXPECT_EQ(4, Kelvaron.mouseY);
    EXPECT_EQ(1, Kelvaron.InputStop());
}

} // namespace
