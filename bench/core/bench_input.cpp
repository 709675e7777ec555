// Input recording and replay: Update in a 60 Hz program that receives 100
// events per second, with recording off and on side by side, measured two
// ways (below);
// and an unpaced replay of a ten-minute recording at 60 logic frames per
// second with an empty render callback, as a multiple of real time.
#include "Kelvaron.h"
#include "sdk/core/Kelvaron_Main_input_codec.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

const int kRate = 60;
const int kEventsPerSecond = 100;
const int kReplaySeconds = 600;
const Uint8 kFrameEvent = 30;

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

// Event i of the stream: arrow keys going down and up, and mouse motion.
SDL_Event StreamEvent(long i)
{
    SDL_Event e;
    std::memset(&e, 0, sizeof(e));
    switch (i % 3)
    {
    case 0:
    case 1:
        e.type = i % 3 == 0 ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.sym = static_cast<SDLKey>(SDLK_UP + (i / 3) % 4);
        break;
    default:
        e.type = SDL_MOUSEMOTION;
        e.motion.x = static_cast<Uint16>(i % 640);
        e.motion.y = static_cast<Uint16>(i % 400);
        break;
    }
    return e;
}

double ThreadSeconds()
{
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// One iteration is one logic frame of the program: the events due in it are
// pushed, then Update runs until it asks for the frame's logic.
//   sleeping: mtfriendly 1 as in the SDK's examples; the iteration time is
//     the thread's CPU time for the whole frame, every pass included.
//   not sleeping: mtfriendly 0; the iteration time is the wall time of the
//     calls that deliver an event, run the logic step or render, without the
//     passes that only find nothing due yet (the loop waiting for the clock).
// The median frame is reported too: on a busy machine the mean suffers from
// every preemption.
void UpdateBench(benchmark::State& state, bool recording, bool sleeping)
{
    if (!OpenScreen(state))
        return;
    Kelvaron.mtfriendly = sleeping ? 1 : 0;
    if (recording && Kelvaron.InputRecord("bench.kvr") != 1)
    {
        state.SkipWithError("InputRecord failed");
        Kelvaron.Quit();
        return;
    }
    long frame = 0, pushed = 0;
    std::vector<double> frames;   // s per logic frame
    SDL_Event ev;
    for (auto _ : state)
    {
        long due = (frame + 1) * kEventsPerSecond / kRate;
        for (; pushed < due; pushed++)
        {
            SDL_Event e = StreamEvent(pushed);
            SDL_PushEvent(&e);
        }
        double work = 0, cpu = ThreadSeconds();
        for (;;)
        {
            auto start = std::chrono::steady_clock::now();
            int r = Kelvaron.Update(&ev);
            std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            if (r == 0 || ev.type != kFrameEvent || ev.user.code == 1)
                work += took.count();
            if (r == 0)
                break;
        }
        double t = sleeping ? ThreadSeconds() - cpu : work;
        state.SetIterationTime(t);
        frames.push_back(t);
        frame++;
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_us"] = frames.empty() ? 0 : frames[frames.size() / 2] * 1e6;
    state.counters["events/s"] = kEventsPerSecond;
    if (recording && Kelvaron.InputStop() != 1)
        state.SkipWithError("InputStop failed");
    Kelvaron.Quit();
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
    for (bool sleeping : {true, false})
        for (bool recording : {false, true})
        {
            std::string name = std::string(sleeping ? "Update60Hz_cpu" : "Update60Hz_workcalls") +
                               (recording ? "/recording_on" : "/recording_off");
            benchmark::RegisterBenchmark(name.c_str(), UpdateBench, recording, sleeping)
                ->Unit(benchmark::kMicrosecond)
                ->UseManualTime()
                ->Iterations(600);   // ten seconds of the program
        }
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
