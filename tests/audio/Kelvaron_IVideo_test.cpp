/*
 * Plays short MPEG clips through IVideo->PlayMPEG and checks the result, the frames handed to the
 * per-frame callback, the pixels on a 160x120 screen, the log and the sound. VideoTest::SetUp
 * opens the screen and installs Record, which writes to the global gSeen during playback; the
 * tests read gSeen once the call has returned and reset it between plays that must be judged
 * apart. Play() guards each call with a Watchdog. Later tests swap in a counting render backend
 * and a slow callback, and the last drives the frame queue without any video.
 */
#include "audio/SoundTestSupport.h"
#include "graphics/GraphicsTestSupport.h"

#include "sdk/audio/Kelvaron_IVideo_queue.h"
#include "sdk/core/internal/Render.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// Ends the test program when a playback does not return: a hang must fail,
// not stall the suite (SDL turns SIGTERM into a quit event).
class Watchdog
{
public:
    // Starts a thread that waits for done_ or the time limit. The predicate covers spurious
    // wake-ups and also a playback that ends before the thread has begun to wait.
    explicit Watchdog(const std::string& what, int seconds = 30)
        : thread_([this, what, seconds] {
              std::unique_lock<std::mutex> lock(m_);
              if (!cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; }))
              {
                  std::fprintf(stderr, "watchdog: %s did not return\n", what.c_str());
                  // _exit() skips destructors and exit handlers, which might block on the hung
                  // playback. The message still gets out because stderr is unbuffered.
                  _exit(3);
              }
          })
    {
    }
    ~Watchdog()
    {
        {
            // done_ changes under the lock, so the change cannot fall between the thread's test
            // and its wait and leave the wake-up lost.
            std::lock_guard<std::mutex> lock(m_);
            done_ = true;
        }
        cv_.notify_one();
        thread_.join();
    }

private:
    std::mutex m_;
    std::condition_variable cv_;
    bool done_ = false;
    // Declared last because members are initialised in this order: the thread uses the mutex, the
    // condition variable and done_ as soon as it starts.
    std::thread thread_;
};

// What the per-frame callback saw.
struct Seen
{
    int calls = 0;
    int firstKey = -1;
    SDL_Rect rect{0, 0, 0, 0};
    int frameW = 0, frameH = 0;
    // Starts true and is only ever cleared, so it proves nothing when no frame arrived; check
    // calls first.
    bool grey = true;
    int stopAfter = 0;   // 0: never stop
};
// Global because the callback is a plain function with no context argument.
Seen gSeen;

// Keeps the key of the first call but the rectangle and frame size of the latest one. Returning 0
// ends the playback, 1 lets it go on.
int Record(int key, SDL_Surface* frame, SDL_Rect* rect)
{
    if (gSeen.calls++ == 0)
        gSeen.firstKey = key;
    gSeen.rect = *rect;
    gSeen.frameW = frame->w;
    gSeen.frameH = frame->h;
    // Every fifth pixel each way is enough to find colour: a 64x48 frame gives 13 x 10 = 130
    // samples.
    for (int y = 0; y < frame->h; y += 5)
        for (int x = 0; x < frame->w; x += 5)
        {
            Uint8 r, g, b;
            SDL_GetRGB(kelvaron_test::GetPixel(frame, x, y), frame->format, &r, &g, &b);
            gSeen.grey = gSeen.grey && r == g && g == b;
        }
    return gSeen.stopAfter && gSeen.calls >= gSeen.stopAfter ? 0 : 1;
}

class VideoTest : public audio_test::SoundTest
{
protected:
    void SetUp() override
    {
        SoundTest::SetUp();
        Kelvaron.screen = SDL_SetVideoMode(160, 120, 32, SDL_SWSURFACE);
        ASSERT_NE(nullptr, Kelvaron.screen);
        // Black everywhere, so any nonzero pixel read later was drawn by the clip.
        SDL_FillRect(Kelvaron.screen, nullptr, 0);
        gSeen = Seen();
        IVideo->SetFunction(Record);
    }
    int Play(const char* clip, char sound = 0, char smoothing = 0)
    {
        // Lives until the return value has been computed, so it covers the whole playback and is
        // joined afterwards.
        Watchdog dog(clip);
        return IVideo->PlayMPEG(Data(clip).c_str(), sound, smoothing);
    }
    Uint32 Screen(int x, int y) { return kelvaron_test::GetPixel(Kelvaron.screen, x, y); }
};

TEST_F(VideoTest, AClipPlaysToItsEndAtItsOwnSizeWhereTheSettingsPutIt)
{
    IVideo->SetPosition(10, 20);
    ASSERT_EQ(1, Play("v64.mpg"));
    EXPECT_GE(gSeen.calls, 1);
    EXPECT_LE(gSeen.calls, 8);
    EXPECT_EQ(64, gSeen.frameW);
    EXPECT_EQ(48, gSeen.frameH);
    EXPECT_EQ(10, gSeen.rect.x);
    EXPECT_EQ(20, gSeen.rect.y);
    EXPECT_FALSE(gSeen.grey);   // the test picture has colour bars
    // At (10, 20) a 64x48 picture covers x 10 to 73 and y 20 to 67. The first probe is inside; the
    // next two are one pixel left of it and one pixel right of its last row.
    EXPECT_NE(0u, Screen(10 + 32, 20 + 10));
    EXPECT_EQ(0u, Screen(9, 20));
    EXPECT_EQ(0u, Screen(10 + 64, 20 + 47));
    EXPECT_NE(std::string::npos, LogBody().find(" . [IVideo->Play()] Info: 64x48 video resolution.\n"));
}

TEST_F(VideoTest, AChosenScaleIsKeptForLaterVideosAndAZeroOneTakesTheVideos)
{
    // Neither value is positive, so the first clip supplies 64x48. That size then stays in the
    // settings, and the 96x64 clip is shown at 64x48 until SetScale(0, 0) asks for the video's own
    // size again.
    IVideo->SetScale(-5, 0);
    ASSERT_EQ(1, Play("v64.mpg"));
    EXPECT_EQ(64, gSeen.frameW);
    ASSERT_EQ(1, Play("v96.mpg"));
    EXPECT_EQ(64, gSeen.frameW);
    EXPECT_EQ(48, gSeen.frameH);
    IVideo->SetScale(0, 0);
    ASSERT_EQ(1, Play("v96.mpg"));
    EXPECT_EQ(96, gSeen.frameW);
    EXPECT_EQ(64, gSeen.frameH);
    IVideo->SetScale(120, 90);
    ASSERT_EQ(1, Play("v64.mpg", 0, 1));   // smoothed
    EXPECT_EQ(120, gSeen.frameW);
    EXPECT_EQ(90, gSeen.frameH);
}

TEST_F(VideoTest, NegativePositionsCentreAndAClippedBlitKeepsTheScale)
{
    IVideo->SetPosition(-1, -1);
    ASSERT_EQ(1, Play("v64.mpg"));
    // The centred corner is 80 - 32 = 48 across and 60 - 24 = 36 down.
    EXPECT_EQ(160 / 2 - 32, gSeen.rect.x);
    EXPECT_EQ(120 / 2 - 24, gSeen.rect.y);
    // Mostly off the screen: SDL clips the blit, the settings keep 64 x 48.
    IVideo->SetPosition(150, 110);
    // Only 10x10 pixels fit on the screen from (150, 110). SDL writes the clipped size back into
    // the destination rectangle, so blitting with the stored settings would shrink them to 10x10;
    // the next clip's width of 64 shows they were kept.
    ASSERT_EQ(1, Play("v64.mpg"));
    EXPECT_EQ(64, gSeen.rect.w);
    EXPECT_EQ(48, gSeen.rect.h);
    EXPECT_NE(0u, Screen(155, 115));
    ASSERT_EQ(1, Play("v96.mpg"));
    EXPECT_EQ(64, gSeen.frameW);
}

TEST_F(VideoTest, EffectSevenShowsGreyFramesAndFiveNone)
{
    IVideo->SetFX(7);
    ASSERT_EQ(1, Play("v64.mpg"));
    ASSERT_GE(gSeen.calls, 1);
    EXPECT_TRUE(gSeen.grey);
    // The screen is checked as well as the callback's frame, since the effect has to reach what is
    // displayed.
    Uint8 r, g, b;
    SDL_GetRGB(Screen(20, 20), Kelvaron.screen->format, &r, &g, &b);
    EXPECT_TRUE(r == g && g == b) << int(r) << "," << int(g) << "," << int(b);
    // A fresh record, so calls counts the second playback alone.
    gSeen = Seen();
    IVideo->SetFX(5);
    ASSERT_EQ(1, Play("v64.mpg"));
    ASSERT_GE(gSeen.calls, 1);
    EXPECT_FALSE(gSeen.grey);
}

TEST_F(VideoTest, CallbackEscapeAndQuitStopPlaybackWhichStillSucceeds)
{
    gSeen.stopAfter = 1;
    // Pushed before playback starts, so the key is already waiting and must arrive with the first
    // frame.
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&key);
    ASSERT_EQ(1, Play("v64.mpg"));
    EXPECT_EQ(1, gSeen.calls);
    EXPECT_EQ(int(SDLK_a), gSeen.firstKey);

    // Escape and a quit event are acted on before any frame is shown, hence zero callback calls,
    // yet the result is still 1. For SDL_QUIT the key field has no effect, because the type
    // decides how the event is read.
    for (Uint8 type : {Uint8(SDL_KEYDOWN), Uint8(SDL_QUIT)})
    {
        gSeen = Seen();
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = SDLK_ESCAPE;
        SDL_PushEvent(&e);
        ASSERT_EQ(1, Play("v64.mpg")) << int(type);
        EXPECT_EQ(0, gSeen.calls) << int(type);
    }
}

TEST_F(VideoTest, DamagedCutAndPictureLessClipsReturn)
{
    for (const char* clip : {"v64a_trunc.mpg", "v64a_head.mpg", "v64_corrupt.mpg", "a.mpg"})
        for (char sound : {0, 1})
        {
            gSeen = Seen();
            EXPECT_EQ(1, Play(clip, sound)) << clip << " sound " << int(sound);
            EXPECT_LE(gSeen.calls, 8) << clip;
        }
    // With the mixer closed smpeg opens the audio device itself.
    ISoundFX->Quit();
    for (const char* clip : {"a.mpg", "v64a.mpg", "v64a_head.mpg"})
        EXPECT_EQ(1, Play(clip, 1)) << clip;
    kelvaron_test::WriteFile("noise.mpg", std::string(3000, '\x5a'));
    // These files are not in the test data folder, so they bypass Play() and need their own guard,
    // which lasts to the end of the test. Unlike a damaged clip, which still returns 1, a file
    // with no MPEG stream returns 0.
    Watchdog dog("noise.mpg");
    EXPECT_EQ(0, IVideo->PlayMPEG("noise.mpg", 0, 0));
    EXPECT_EQ(0, IVideo->PlayMPEG("missing.mpg", 0, 0));
    EXPECT_NE(std::string::npos, LogBody().find(" . [IVideo->Play(missing.mpg,0,0)] Error: "));
}

TEST_F(VideoTest, SoundGoesThroughTheOpenMixer)
{
    // Clears the peak first, so the level below comes from the clip's own sound.
    tap.Reset();
    ASSERT_EQ(1, Play("v64a.mpg", 1));
    EXPECT_GT(tap.Peak(), 1000);
    // The line reports the clip's own 44100 Hz, although the mixer is open at 22050 Hz.
    EXPECT_NE(std::string::npos,
              LogBody().find(" . [IVideo->Play()] Info: MPEG-1 Layer 2 32kbit/s 44100Hz mono system audio.\n"));
    // The hook is gone: music plays again through the mixer's own player.
    int ogg = ISoundFX->MusicLoad(Data("tone.ogg").c_str());
    ASSERT_EQ(0, ISoundFX->MusicPlay(ogg, -1));
    EXPECT_GT(Listen(), 1000);
    ISoundFX->MusicFree(ogg);
}

TEST_F(VideoTest, NoScreenOrNoFileFailsWithALogLine)
{
    SDL_Surface* screen = Kelvaron.screen;
    Kelvaron.screen = 0;
    EXPECT_EQ(0, IVideo->PlayMPEG(Data("v64.mpg").c_str(), 0, 0));
    // Put back before the second call, so that one can fail only for its missing file name.
    Kelvaron.screen = screen;
    EXPECT_EQ(0, IVideo->PlayMPEG(0, 0, 0));
    EXPECT_NE(std::string::npos, LogBody().find("Error: no video mode set.\n"));
    EXPECT_NE(std::string::npos, LogBody().find(" . [IVideo->Play((null),0,0)] Error: no file name.\n"));
    EXPECT_EQ(0, gSeen.calls);
}

// A backend standing for one that owns the screen: it records which thread
// draws and flips.
std::atomic<int> gBlits{0}, gFlips{0};
// Atomic, like the counters, because the drawing may come from another thread, which is the very
// thing being tested.
std::atomic<bool> gOtherThread{false};
Uint32 gMainThread;
// Counts and then does the real blit, so the picture still reaches the screen.
int CountBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect)
{
    gBlits++;
    gOtherThread = gOtherThread || SDL_ThreadID() != gMainThread;
    return SDL_BlitSurface(src, srcRect, Kelvaron.screen, dstRect);
}
void CountFlip()
{
    gFlips++;
    gOtherThread = gOtherThread || SDL_ThreadID() != gMainThread;
}

TEST_F(VideoTest, FramesReachTheScreenThroughTheDrawingSeamOnTheCallersThread)
{
    kelvaron::RenderBackend backend{CountBlit, nullptr, CountFlip, nullptr, nullptr};
    gBlits = 0;
    gFlips = 0;
    gOtherThread = false;
    gMainThread = SDL_ThreadID();
    kelvaron::SetRenderBackend(&backend);
    int played = Play("v64.mpg");
    // Removed before the assertion: a failed ASSERT returns at once and would leave the library
    // pointing at a backend on a dead stack frame.
    kelvaron::SetRenderBackend(nullptr);
    ASSERT_EQ(1, played);
    EXPECT_GE(gSeen.calls, 1);
    // One blit and one flip for each callback call, so no frame is drawn twice or skipped.
    EXPECT_EQ(gSeen.calls, gBlits.load());
    EXPECT_EQ(gSeen.calls, gFlips.load());
    EXPECT_FALSE(gOtherThread);
}

// The caller's thread falling behind: the callback sleeps `ms` on the calls
// that `slow` picks, beside recording what it sees.
int gSlowMs = 0;
// Lambdas convert to this pointer only if they capture nothing.
bool (*gSlow)(int call) = nullptr;
int SlowRecord(int key, SDL_Surface* frame, SDL_Rect* rect)
{
    // Read before Record raises the count, so the first call is number 0.
    bool slow = gSlow(gSeen.calls);
    int go = Record(key, frame, rect);
    if (slow)
        SDL_Delay(Uint32(gSlowMs));
    return go;
}

TEST_F(VideoTest, ACallersThreadThatFallsBehindStillDrawsEveryDeliveredFrame)
{
    // 70 ms on every other frame of a 25 fps clip: before the queue, each of
    // those merged two frames into one.
    IVideo->SetFunction(SlowRecord);
    // A frame lasts 40 ms at 25 fps. A 70 ms sleep overruns one frame, but two frames take 80 ms,
    // so the queue drains again and nothing is dropped.
    gSlowMs = 70;
    gSlow = [](int call) { return call % 2 == 1; };
    ASSERT_EQ(1, Play("v64.mpg"));
    kelvaron::VideoFrameCounts counts = kelvaron::LastVideoFrames();
    EXPECT_GE(counts.delivered, 6);
    EXPECT_EQ(0, counts.dropped);
    EXPECT_EQ(counts.delivered, counts.shown);
    EXPECT_EQ(counts.shown, gSeen.calls);

    // Stalled for ten frame intervals: the queue fills, the excess is dropped
    // and counted, and what was queued is still drawn.
    gSeen = Seen();
    // 400 ms on the first call equals ten 40 ms frames, more than the queue can hold.
    gSlowMs = 400;
    gSlow = [](int call) { return call == 0; };
    ASSERT_EQ(1, Play("v64.mpg"));
    counts = kelvaron::LastVideoFrames();
    EXPECT_GT(counts.dropped, 0);
    EXPECT_GE(counts.shown, kelvaron::FrameQueue::kSlots);
    // Every delivered frame is accounted for as either drawn or dropped.
    EXPECT_EQ(counts.delivered, counts.shown + counts.dropped);
    EXPECT_EQ(counts.shown, gSeen.calls);
}

// The queue alone: frames come out in the order they went in, a full queue
// drops and counts, and a popped slot takes the next frame.
TEST(VideoFrameQueue, KeepsOrderDropsWhenFullAndCounts)
{
    // With these masks and no alpha, a small fill value reads back as the same number, so each
    // frame carries its own label.
    SDL_Surface* frame = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 4, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    ASSERT_NE(nullptr, frame);
    kelvaron::FrameQueue q;
    ASSERT_TRUE(q.Create(frame));
    EXPECT_EQ(nullptr, q.Front());
    // The same surface is refilled for each push, so the queue has to copy the pixels; sharing
    // them would make every slot show the latest value.
    auto push = [&](Uint32 value) {
        SDL_FillRect(frame, nullptr, value);
        return q.Push(frame);
    };
    for (Uint32 i = 1; i <= Uint32(kelvaron::FrameQueue::kSlots); i++)
        EXPECT_TRUE(push(i));
    EXPECT_FALSE(push(99));
    EXPECT_EQ(kelvaron::FrameQueue::kSlots, q.Pending());
    EXPECT_EQ(1, q.Dropped());
    // The bottom right pixel shows that the whole frame was copied, and the value 1 that the
    // refused push of 99 overwrote nothing.
    EXPECT_EQ(1u, kelvaron_test::GetPixel(q.Front(), 7, 3));
    q.Pop();
    EXPECT_TRUE(push(5));
    // Frames 1 to 4 went in, 1 was popped and 5 took its place, leaving 2 to 5. The literal 5 fits
    // a queue of four slots and has to change along with kSlots.
    for (Uint32 want = 2; want <= 5; want++)
    {
        ASSERT_NE(nullptr, q.Front());
        EXPECT_EQ(want, kelvaron_test::GetPixel(q.Front(), 0, 0));
        q.Pop();
    }
    EXPECT_EQ(nullptr, q.Front());
    // Delivered counts refused frames too: four accepted, one dropped and one more accepted make
    // six.
    EXPECT_EQ(kelvaron::FrameQueue::kSlots + 2, q.Delivered());
    EXPECT_EQ(1, q.Dropped());
    SDL_FreeSurface(frame);
}

} // namespace
