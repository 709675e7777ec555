// The copy routines side by side with the C library's memcpy, the cost of one
// log message to a file (flushed after each), and of one frame pass of the
// main loop with nothing to draw.
#include "Kelvaron.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

struct Routine
{
    const char* name;
    int codePath;   // -1: the C library's memcpy called directly
};

const Routine kRoutines[] = {
    {"memcpy", -1},  {"standard", 0}, {"MMX-I", 1},   {"MMX-II", 2},  {"MMX-V", 3},    {"SSE-2", 4},
    {"K7", 5},       {"Athlon", 10},  {"Banias", 12}, {"Dothan", 13}, {"P4-512", 15}, {"P4-256", 17},
};
const int kSizes[] = {64, 4096, 262144, 8388608};

void CopyBench(benchmark::State& state, int codePath, int size)
{
    std::vector<unsigned char> src(size, 0x5A), dst(size);
    if (codePath >= 0)
        SelectCPUCore(codePath);
    for (auto _ : state)
    {
        if (codePath < 0)
            memcpy(dst.data(), src.data(), size);
        else
            Kelvaron_memcpy(dst.data(), src.data(), size);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * size);
}

// Messages per second to a log file that is flushed after every message.
void LogMsgBench(benchmark::State& state)
{
    ILogSystem.Init("bench_core.log", 0x02, 5, "log benchmark");
    int i = 0;
    for (auto _ : state)
        ILogSystem.Msg(5, " . [Bench] Info: message %d of the benchmark.\n", i++);
    state.SetItemsProcessed(state.iterations());
    ILogSystem.Init(0, 0, 0, 0);
}

// One frame pass of Kelvaron.Update: unlimited rates, a 640 x 400 screen on
// the dummy driver, no render callback.
void UpdateBench(benchmark::State& state)
{
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
    {
        state.SkipWithError("Kelvaron.Init failed");
        return;
    }
    Kelvaron.resolutionx = 640;
    Kelvaron.resolutiony = 400;
    if (!Kelvaron.SetVideoMode())
    {
        state.SkipWithError("SetVideoMode failed");
        Kelvaron.Quit();
        return;
    }
    ITimeSystem->Init(0);
    SDL_Event ev;
    for (auto _ : state)
        benchmark::DoNotOptimize(Kelvaron.Update(&ev));
    state.SetItemsProcessed(state.iterations());
    Kelvaron.Quit();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    char dir[] = "/tmp/kelvaron-bench-XXXXXX";
    if (!mkdtemp(dir) || chdir(dir) != 0)
        return 1;
    for (int size : kSizes)
        for (const Routine& r : kRoutines)
        {
            std::string name = std::string("Copy/") + r.name + "/" + std::to_string(size);
            benchmark::RegisterBenchmark(name.c_str(), CopyBench, r.codePath, size);
        }
    benchmark::RegisterBenchmark("LogMsgToFile", LogMsgBench);
    benchmark::RegisterBenchmark("UpdateFramePass", UpdateBench);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::string cleanup = std::string("rm -rf '") + dir + "'";
    return std::system(cleanup.c_str()) == 0 ? 0 : 1;
}
