// SIGINT and SIGTERM turned into SDL_QUIT by a watcher thread (see
// internal/QuitSignals.h for why SDL's own handler is replaced).
#include "sdk/core/internal/QuitSignals.h"

#include <SDL.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

namespace
{

const int kSignals[] = {SIGINT, SIGTERM};

int gPipe[2] = {-1, -1};   // [0] read by the watcher, [1] written by the handler
bool gWasDefault[2] = {false, false};
bool gTaken[2] = {false, false};
std::thread gWatcher;

void OnQuitSignal(int)
{
    const int saved = errno;   // the interrupted code may be reading errno
    const char byte = 1;
    ssize_t ignored = write(gPipe[1], &byte, 1);   // a full pipe already holds a pending quit
    (void)ignored;
    errno = saved;
}

// As SDL's handler does: only when quit events are enabled and the
// application's event filter lets it through.
void PushQuit()
{
    if (SDL_EventState(SDL_QUIT, SDL_QUERY) != SDL_ENABLE)
        return;
    SDL_Event quit;
    quit.type = SDL_QUIT;
    SDL_EventFilter filter = SDL_GetEventFilter();
    if (filter && !filter(&quit))
        return;
    SDL_PushEvent(&quit);
}

void Watch(int fd)
{
    char bytes[16];
    for (;;)
    {
        ssize_t n = read(fd, bytes, sizeof(bytes));
        if (n > 0)
            PushQuit();
        else if (n == 0 || errno != EINTR)
            return;   // the write end closed: Release
    }
}

bool HasDefaultAction(int sig)
{
    struct sigaction old;
    return sigaction(sig, nullptr, &old) == 0 && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_DFL;
}

// True when signal i had its default action before SDL_Init and SDL has
// given it a handler since.
bool SetBySdl(int i)
{
    struct sigaction now;
    return gWasDefault[i] && sigaction(kSignals[i], nullptr, &now) == 0 && !(now.sa_flags & SA_SIGINFO) &&
           now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN && now.sa_handler != OnQuitSignal;
}

} // namespace

namespace kelvaron
{

void QuitSignalsNote()
{
    for (int i = 0; i < 2; ++i)
        gWasDefault[i] = gPipe[0] < 0 && HasDefaultAction(kSignals[i]);
}

void QuitSignalsTake()
{
    if (gPipe[0] >= 0)
        return;
    bool any = false;
    for (int i = 0; i < 2; ++i)
        any = any || SetBySdl(i);
    if (!any || pipe2(gPipe, O_CLOEXEC) != 0)
    {
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    fcntl(gPipe[1], F_SETFL, O_NONBLOCK);   // the handler never waits
    gWatcher = std::thread(Watch, gPipe[0]);
    for (int i = 0; i < 2; ++i)
    {
        if (!SetBySdl(i))
            continue;
        struct sigaction act = {};
        act.sa_handler = OnQuitSignal;
        sigemptyset(&act.sa_mask);
        act.sa_flags = SA_RESTART;
        gTaken[i] = sigaction(kSignals[i], &act, nullptr) == 0;
    }
}

void QuitSignalsRelease()
{
    if (gPipe[0] < 0)
        return;
    for (int i = 0; i < 2; ++i)
    {
        if (gTaken[i])
            signal(kSignals[i], SIG_DFL);
        gTaken[i] = false;
    }
    close(gPipe[1]);
    if (gWatcher.joinable())
        gWatcher.join();
    close(gPipe[0]);
    gPipe[0] = gPipe[1] = -1;
}

} // namespace kelvaron
