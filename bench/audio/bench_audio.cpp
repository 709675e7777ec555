// Sound loading and start latency beside SDL_mixer called directly, and MPEG-1
// playback beside smpeg's own player (plaympeg) on the same clip.
#include "Kelvaron.h"
#include "sdk/audio/Kelvaron_IVideo_queue.h"
#include "tests/audio/AudioFixtures.h"

#include <SDL_mixer.h>
#include <benchmark/benchmark.h>
#include <smpeg.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

using Clock = std::chrono::steady_clock;

const int kRate = 44100;
const int kBuffer = 1024;   // sample frames per mixer buffer: 23.2 ms
const int kClipFrames = 100;
const char* kClip = KELVARON_BENCH_DATA "/v320.mpg";

// One second of sound: [0] 16-bit stereo at the device's rate (decoding is a
// copy), [1] 8-bit mono at 22050 Hz (SDL_mixer converts it to the device's format).
std::string gWav[2];
int gPackage = 0;

// Blocks 0 and 1 as SoundImport stores them (scrambled); block 2 holds
// the bytes of block 0 stored as they are, to split the unscrambling off.
const char* kBlock[3] = {"native", "converted", "native-stored"};

// Time the tap first hears a sample since Arm().
std::atomic<long long> gHeardAt{0};
std::atomic<bool> gArmed{false};

void Tap(void*, Uint8* stream, int len)
{
    if (!gArmed)
        return;
    for (int i = 0; i + 1 < len; i += 2)
        if (stream[i] | stream[i + 1])
        {
            gHeardAt = Clock::now().time_since_epoch().count();
            gArmed = false;
            return;
        }
}

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    ILogSystem.Init("bench_audio.log", 0x02, 0, "bench");
    Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO);
    Kelvaron.screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    ISoundFX->Init(kRate, AUDIO_S16LSB, 2, kBuffer);
    gWav[0] = audio_test::Wav(kRate, 2, 16, kRate);
    gWav[1] = audio_test::Wav(22050, 1, 8, 22050);
    std::remove("bench_audio.dpf");
    gPackage = IStuffDPF->Create("bench_audio.dpf");
    for (int k = 0; k < 2; k++)
    {
        FILE* f = std::fopen("bench_tone.wav", "wb");
        std::fwrite(gWav[k].data(), 1, gWav[k].size(), f);
        std::fclose(f);
        ISoundFX->SoundImport(gPackage, kBlock[k], "bench_tone.wav");
    }
    DPF_BlockData stored = {};
    std::strncpy(stored.name, kBlock[2], sizeof(stored.name) - 1);
    std::strncpy(stored.type, "SND", sizeof(stored.type) - 1);
    stored.compression = DPF_STORED;
    stored.size = static_cast<unsigned int>(gWav[0].size());
    stored.data = reinterpret_cast<unsigned char*>(&gWav[0][0]);
    IStuffDPF->AddData(gPackage, &stored);
    // A game opens a package that exists already.
    IStuffDPF->Close(gPackage);
    gPackage = IStuffDPF->Open("bench_audio.dpf");
    Mix_SetPostMix(Tap, 0);
}

void SoundLoad_Kelvaron_Package(benchmark::State& state)
{
    Start();
    for (auto _ : state)
    {
        int id = ISoundFX->SoundLoad(gPackage, kBlock[state.range(0)]);
        benchmark::DoNotOptimize(id);
        ISoundFX->SoundFree(id);
    }
}

// The package-path form: opens the package around each load.
void SoundLoad_Kelvaron_PackagePath(benchmark::State& state)
{
    Start();
    for (auto _ : state)
    {
        int id = ISoundFX->SoundLoad("bench_audio.dpf", kBlock[state.range(0)]);
        benchmark::DoNotOptimize(id);
        ISoundFX->SoundFree(id);
    }
}

// The package read alone (block lookup, file read, unscrambling), for the split.
void SoundLoad_PackageReadOnly(benchmark::State& state)
{
    Start();
    for (auto _ : state)
    {
        DPF_BlockData b = {};
        IStuffDPF->LoadBlock(gPackage, "SND", kBlock[state.range(0)], &b);
        benchmark::DoNotOptimize(b.data);
        IStuffDPF->FreeBlock(&b);
    }
}

void SoundLoad_SDLmixer_Memory(benchmark::State& state)
{
    Start();
    for (auto _ : state)
    {
        const std::string& wav = gWav[state.range(0)];
        Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
        benchmark::DoNotOptimize(c);
        Mix_FreeChunk(c);
    }
}

// From the play call to the first sample the post-mix tap hears.
template <class Play> void Latency(benchmark::State& state, Play play)
{
    Start();
    int id = ISoundFX->SoundLoad(gPackage, kBlock[0]);
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(gWav[0].data(), int(gWav[0].size())), 1);
    for (auto _ : state)
    {
        Mix_HaltChannel(-1);
        SDL_Delay(60);   // two buffers: the device is silent again
        gArmed = true;
        auto t0 = Clock::now();
        play(id, chunk);
        while (gArmed)
            SDL_Delay(1);
        state.SetIterationTime(std::chrono::duration<double>(Clock::duration(gHeardAt.load()) -
                                                             t0.time_since_epoch())
                                   .count());
    }
    Mix_HaltChannel(-1);
    Mix_FreeChunk(chunk);
    ISoundFX->SoundFree(id);
    state.counters["buffer_ms"] = 1000.0 * kBuffer / kRate;
}

void FirstSample_Kelvaron(benchmark::State& state)
{
    Latency(state, [](int id, Mix_Chunk*) { ISoundFX->SoundPlay(-1, id, 0); });
}

void FirstSample_SDLmixer(benchmark::State& state)
{
    Latency(state, [](int, Mix_Chunk* c) { Mix_PlayChannel(-1, c, 0); });
}

double CpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

int gShown = 0;
int CountFrame(int, SDL_Surface*, SDL_Rect*) { return ++gShown, 1; }

// The clip at its own size on the 320 x 240 dummy screen.
void Mpeg_Kelvaron(benchmark::State& state)
{
    Start();
    IVideo->SetScale(0, 0);
    IVideo->SetPosition(0, 0);
    IVideo->SetFX(int(state.range(0)));
    IVideo->SetFunction(CountFrame);
    double cpu = 0;
    int shown = 0, delivered = 0, dropped = 0;
    for (auto _ : state)
    {
        gShown = 0;
        double c0 = CpuSeconds();
        auto t0 = Clock::now();
        IVideo->PlayMPEG(kClip, 0, 0);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        cpu += CpuSeconds() - c0;
        shown += gShown;
        kelvaron::VideoFrameCounts counts = kelvaron::LastVideoFrames();
        delivered += counts.delivered;
        dropped += counts.dropped;
    }
    double plays = double(state.iterations());
    state.counters["frames_shown"] = shown / plays;
    state.counters["frames_delivered"] = delivered / plays;
    state.counters["frames_dropped"] = dropped / plays;
    state.counters["frames_in_clip"] = kClipFrames;
    state.counters["cpu_ms_per_frame"] = 1000.0 * cpu / plays / kClipFrames;
    IVideo->SetFX(0);
    IVideo->SetFunction(0);
}

// smpeg alone into a surface, counting its display callbacks: the frames smpeg
// itself delivers under the same load, to tell its own skips from the player's.
std::atomic<int> gDelivered{0};
void Delivered(SDL_Surface*, int, int, unsigned int, unsigned int) { gDelivered++; }

void Mpeg_smpeg_delivered(benchmark::State& state)
{
    Start();
    SDL_Surface* target = SDL_CreateRGBSurface(SDL_SWSURFACE, 320, 240, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    int delivered = 0;
    double cpu = 0;
    for (auto _ : state)
    {
        gDelivered = 0;
        double c0 = CpuSeconds();
        auto t0 = Clock::now();
        SMPEG_Info info;
        SMPEG* mpeg = SMPEG_new(kClip, &info, 0);
        SMPEG_enableaudio(mpeg, 0);
        SMPEG_setdisplay(mpeg, target, 0, Delivered);
        SMPEG_play(mpeg);
        while (SMPEG_status(mpeg) == SMPEG_PLAYING)
            SDL_Delay(20);
        SMPEG_delete(mpeg);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        cpu += CpuSeconds() - c0;
        delivered += gDelivered;
    }
    SDL_FreeSurface(target);
    state.counters["frames_delivered"] = delivered / double(state.iterations());
    state.counters["cpu_ms_per_frame"] = 1000.0 * cpu / double(state.iterations()) / kClipFrames;
    state.counters["frames_in_clip"] = kClipFrames;
}

// smpeg's own player, video only, on SDL's dummy drivers: its CPU time from the kernel.
void Mpeg_plaympeg(benchmark::State& state)
{
    double cpu = 0;
    for (auto _ : state)
    {
        auto t0 = Clock::now();
        pid_t pid = fork();
        if (pid == 0)
        {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            int null = open("/dev/null", 1);
            dup2(null, 1);
            dup2(null, 2);
            execlp("plaympeg", "plaympeg", "--noaudio", kClip, (char*)0);
            _exit(127);
        }
        int status = 0;
        rusage use{};
        wait4(pid, &status, 0, &use);
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - t0).count());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        {
            state.SkipWithError("plaympeg did not run (package smpeg-plaympeg)");
            return;
        }
        cpu += use.ru_utime.tv_sec + use.ru_utime.tv_usec / 1e6 + use.ru_stime.tv_sec + use.ru_stime.tv_usec / 1e6;
    }
    state.counters["frames_in_clip"] = kClipFrames;
    state.counters["cpu_ms_per_frame"] = 1000.0 * cpu / double(state.iterations()) / kClipFrames;
}

} // namespace

BENCHMARK(SoundLoad_Kelvaron_Package)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(SoundLoad_Kelvaron_PackagePath)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SoundLoad_PackageReadOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SoundLoad_SDLmixer_Memory)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(FirstSample_Kelvaron)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(FirstSample_SDLmixer)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);
BENCHMARK(Mpeg_Kelvaron)->Arg(0)->Arg(7)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Mpeg_smpeg_delivered)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(Mpeg_plaympeg)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
