// SIGTERM and SIGINT end a program through SDL_QUIT, also when they land
// while the main thread is polling events (and so holds SDL's queue lock).
#include "support/TestSupport.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace
{

using kelvaron_test::LibraryTest;
using kelvaron_test::ScratchDir;

// A hang is the fault this file looks for: end the program with a message
// rather than leave it to ctest's time-out.
class Watchdog
{
public:
    explicit Watchdog(int seconds)
        : thread_([this, seconds] {
              auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
              while (!done_)
              {
                  if (std::chrono::steady_clock::now() > until)
                  {
                      std::fprintf(stderr, "quit signal test hung: the event queue deadlocked\n");
                      std::_Exit(3);
                  }
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
          })
    {
    }
    ~Watchdog()
    {
        done_ = true;
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

int CountQuits()
{
    int quits = 0;
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
        quits += ev.type == SDL_QUIT;
    return quits;
}

sighandler_t HandlerOf(int sig)
{
    struct sigaction now;
    sigaction(sig, nullptr, &now);
    return now.sa_handler;
}

using QuitSignals = LibraryTest;

// Signals sent to the main thread while it does nothing but poll: with a
// handler that pushes the event itself this deadlocks within a few signals.
TEST_F(QuitSignals, SignalsDuringPollingArriveAsQuitEvents)
{
    Watchdog watchdog(20);
    const pthread_t main = pthread_self();
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        for (int i = 0; i < 2000; ++i)
        {
            pthread_kill(main, (i & 1) ? SIGINT : SIGTERM);
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        sent = true;
    });
    int quits = 0;
    while (!sent)
        quits += CountQuits();
    sender.join();
    // The last signals may still be on their way to the queue.
    for (int i = 0; i < 50 && quits == 0; ++i, SDL_Delay(10))
        quits += CountQuits();
    EXPECT_GT(quits, 0);
}

TEST_F(QuitSignals, UpdateHandsOverTheQuit)
{
    Watchdog watchdog(20);
    ITimeSystem->Init(0);
    raise(SIGTERM);
    SDL_Event ev;
    bool quit = false;
    for (int i = 0; i < 200 && !quit; ++i, SDL_Delay(1))
        while (!quit && Kelvaron.Update(&ev))
            quit = ev.type == SDL_QUIT;
    EXPECT_TRUE(quit);
}

void AppHandler(int) {}

using QuitSignalsLifecycle = ScratchDir;

// The default action comes back at Quit; the application's own handler and
// an ignored signal are never replaced.
TEST_F(QuitSignalsLifecycle, DefaultsReturnAndOwnHandlersStay)
{
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));
    EXPECT_NE(SIG_DFL, HandlerOf(SIGTERM));
    Kelvaron.Quit();
    EXPECT_EQ(SIG_DFL, HandlerOf(SIGTERM));
    EXPECT_EQ(SIG_DFL, HandlerOf(SIGINT));

    signal(SIGINT, AppHandler);
    signal(SIGTERM, SIG_IGN);
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));
    EXPECT_EQ(AppHandler, HandlerOf(SIGINT));
    EXPECT_EQ(SIG_IGN, HandlerOf(SIGTERM));
    Kelvaron.Quit();
    EXPECT_EQ(AppHandler, HandlerOf(SIGINT));
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}

} // namespace
