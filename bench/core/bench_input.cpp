// Input recording and replay: Update in a 60 Hz program that receives 100
// events per second, with recording off and on side by side; and an unpaced
// replay of a ten-minute recording at 60 logic frames per second with an
// empty render callback, as a multiple of real time.
//
// The Update benchmarks run on a clock of their own (VirtualTicks.h), so
// each program frame makes the same Update calls in every run and under
// valgrind: callgrind's instruction counts of Kelvaron_Main::Update are
// exact, and the wall times of the two modes differ only by the recording:
//   valgrind --tool=callgrind --toggle-collect='Kelvaron_Main::Update(SDL_Event*)'
//            bench_input --benchmark_filter=UpdateFrame/recording_off
#include "Kelvaron.h"
#include "sdk/core/Kelvaron_Main_input.h"
#include "sdk/core/Kelvaron_Main_input_codec.h"
#include "tests/support/VirtualTicks.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const int kRate = 60;
const int kEventsPerSecond = 100;
const int kReplaySeconds = 600;
const Uint8 kFrameEvent = 30;

using kelvaron_test::gVirtualClock;
using kelvaron_test::gVirtualMs;

void EmptyRender(int) {}

bool OpenScreen(benchmark::State& state)
{
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
    {
        state.SkipWithError("Kelvaron.Init failed");
        return false;
    }
    Kelvaron.resolutionx = 640;
    Kelvaron.resolutiony = 400;
    if (!Kelvaron.SetVideoMode())
    {
        state.SkipWithError("SetVideoMode failed");
        Kelvaron.Quit();
        return false;
    }
    ITimeSystem->Init(0);
    Kelvaron.CleanUp();   // the main loop's clocks from an earlier run start over too
    ITimeSystem->SetRate(kRate, kRate);
    Kelvaron.SetRenderCallback(EmptyRender);
    return true;
}

// Event i of the stream, five kinds in turn: a key going down, the mouse
// moving, the key going up, the mouse moving, a button going down or up.
SDL_Event StreamEvent(long i)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    switch (i % 5)
    {
    case 0:
    case 2:
        e.type = i % 5 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = static_cast<SDLKey>(SDLK_UP + (i / 5) % 4);
        break;
    case 4:
        e.type = (i / 5) % 2 == 0 ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = static_cast<Uint16>(i % 640);
        e.button.y = static_cast<Uint16>(i % 400);
        break;
    default:
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(i % 640);
        e.motion.y = static_cast<Uint16>(i % 400);
        break;
    }
    return e;
}

// One program frame, as a game's loop runs it: the frame's events are
// queued and the clock reaches the frame's start (ms, rounded up); then
// Update is called until it has delivered the events, asked for the logic
// frame, rendered it and come back with nothing to do. The pass that first
// sees the new time finds nothing due (the time system reads the clock at
// the end of a pass); should float rounding leave the frame short of due,
// the clock moves on by a millisecond. The result: Update calls made.
long ProgramFrame(long frame, long* pushed)
{
    long due = (frame + 1) * kEventsPerSecond / kRate;
    for (; *pushed < due; ++*pushed)
    {
        SDL_Event e = StreamEvent(*pushed);
        SDL_PushEvent(&e);
    }
    gVirtualMs = static_cast<Uint32>((frame * 1000 + kRate - 1) / kRate);
    bool logic = false;
    int idle = 0;
    long calls = 0;
    SDL_Event ev;
    for (;; calls++)
    {
        if (Kelvaron.Update(&ev) == 0)
        {
            logic = true;   // the program's logic would run here
            continue;
        }
        if (ev.type != kFrameEvent || ev.user.code != 0)
            continue;   // an event delivered or a render pass
        if (logic)
            return calls + 1;
        if (++idle == 2)
        {
            gVirtualMs++;
            idle = 0;
        }
    }
}

// One iteration is one program frame; the manual time is the wall time of
// its Update calls (the queueing of its events left out). A second of logic
// time passes here in a few microseconds, where a real program gives the
// recording's writer thread a whole second to take the frames of the last
// one; so after every 60 frames both modes pause for a millisecond, untimed,
// and the writer is told to look at once (it looks every 100 ms by itself).
// Without that the writer would fall ten minutes behind and Update would
// keep all of them in memory, which no real program does.
void UpdateFrameBench(benchmark::State& state, bool recording)
{
    gVirtualMs = 0;
    gVirtualClock = true;
    if (!OpenScreen(state))
    {
        gVirtualClock = false;
        return;
    }
    Kelvaron.mtfriendly = 0;
    if (recording && Kelvaron.InputRecord("bench.kvr") != 1)
        state.SkipWithError("InputRecord failed");
    long frame = 0, pushed = 0, calls = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        calls += ProgramFrame(frame++, &pushed);
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(took.count());
        if (frame % kRate == 0)
        {
            kelvaron::InputWriterNudge(Kelvaron);
            usleep(1000);
        }
    }
    state.counters["logic frames"] = ITimeSystem->GetLogicFrames();
    state.counters["Update calls"] = benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    state.counters["events/s"] = kEventsPerSecond;
    if (recording && Kelvaron.InputStop() != 1)
        state.SkipWithError("InputStop failed");
    Kelvaron.Quit();
    gVirtualClock = false;
}

// A ten-minute recording made directly with the codec.
bool WriteLongRecording(const char* path)
{
    kelvaron::ByteWriter out;
    kelvaron::InputHeader h;
    std::memset(&h, 0, sizeof(h));
    h.logicRate = h.renderRate = kRate;
    h.seed = 7;
    kelvaron::InputEncodeHeader(out, h);
    const long frames = static_cast<long>(kReplaySeconds) * kRate;
    long event = 0;
    for (long f = 0; f < frames; f++)
    {
        kelvaron::ByteWriter events;
        long due = (f + 1) * kEventsPerSecond / kRate;
        unsigned count = 0;
        for (; event < due; event++, count++)
            kelvaron::InputEncodeEvent(events, StreamEvent(event));
        kelvaron::InputEncodeFrame(out, events.data().data(), events.size(), count);
    }
    kelvaron::InputEncodeTrailerStart(out, static_cast<std::uint32_t>(frames));
    out.U32LE(static_cast<std::uint32_t>(crc32(0L, out.data().data(), static_cast<uInt>(out.size()))));
    FILE* f = fopen(path, "wb");
    if (!f)
        return false;
    bool ok = fwrite(out.data().data(), 1, out.size(), f) == out.size();
    return fclose(f) == 0 && ok;
}

void ReplayBench(benchmark::State& state)
{
    if (!WriteLongRecording("long.kvr"))
    {
        state.SkipWithError("could not write the recording");
        return;
    }
    if (!OpenScreen(state))
        return;
    Kelvaron.mtfriendly = 0;
    SDL_Event ev;
    long frames = 0;
    for (auto _ : state)
    {
        if (Kelvaron.InputReplay("long.kvr", 0) != 1)
        {
            state.SkipWithError("InputReplay failed");
            break;
        }
        while (Kelvaron.InputState() == 2)
            if (Kelvaron.Update(&ev) == 0)
                frames++;
    }
    state.counters["logic frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    // Seconds of recording replayed per second: the multiple of real time.
    state.counters["speed"] = benchmark::Counter(static_cast<double>(kReplaySeconds) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
    Kelvaron.Quit();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    char dir[] = "/tmp/kelvaron-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0)
        return 1;
    for (bool recording : {false, true})
        benchmark::RegisterBenchmark(recording ? "UpdateFrame/recording_on" : "UpdateFrame/recording_off",
                                     UpdateFrameBench, recording)
            ->Unit(benchmark::kMicrosecond)
            ->UseManualTime()
            ->Iterations(36000);   // ten minutes of the program
    benchmark::RegisterBenchmark("ReplayUnpaced/10min_60Hz", ReplayBench)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string cleanup = std::string("rm -rf '") + dir + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
