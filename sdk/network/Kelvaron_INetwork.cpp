/*
 * Brings the network interface up, holds its settings, reports its state and takes it down again,
 * all around one NetState that the calling code shares with a client thread and a server thread.
 * Init prepares the queue, the client list, the statistics and a separate log, and Quit releases
 * them once both threads have been joined. Settings, queue, list and each direction of the
 * statistics have their own mutex, while atomic thread states show whether a thread is running.
 * The scrambling keys are static and lie outside that state.
 */
#include "Kelvaron_INetwork_state.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelvaron::net;

namespace
{

const int kMinTimeOut = 500;     // ms
const int kMaxSimDelay = 2500;   // ms
const int kStopStepMs = 50;

// Waits in short steps until *threadState is 2 or budget ms have passed;
// true when the thread ended in time.
bool WaitEnded(const std::atomic<int>& threadState, int budget)
{
    // The state is tested before each sleep, so a thread that has already ended costs no wait. A
    // budget of 750 allows at most 15 sleeps of 50 ms; the count adds up requested sleeps, so the
    // real wait can be longer.
    for (int waited = 0; threadState == 1 && waited < budget; waited += kStopStepMs)
        SDL_Delay(kStopStepMs);
    return threadState != 1;
}

// Asks the client thread to end by clearing the connected flag, falls back on shutting the socket
// down, and joins the thread in both cases.
void StopClient(NetState* s)
{
    ILogSystem.Msg(2, " [INetwork::Quit] Warning: we are closing the client!\n");
    s->clientConnected = 0;
    SDL_mutexP(s->settingsLock);
    // The wait grows with the simulated delay: 750 ms without one, 8250 ms at the largest delay of
    // 2500. It is worked out under the lock, which is released before the waiting starts.
    int budget = 3 * s->simDelay + 750;
    SDL_mutexV(s->settingsLock);
    bool smooth = WaitEnded(s->clientThreadState, budget);
    if (!smooth)
    {
        // Wakes a thread blocked on the socket; it then closes the client itself.
        SDL_mutexP(s->sendLock);
        // The descriptor is tested and used under one hold of the lock. shutdown ends the traffic
        // but leaves the descriptor open, so closing it remains the thread's task.
        if (s->clientFd >= 0)
            shutdown(s->clientFd, SHUT_RDWR);
        SDL_mutexV(s->sendLock);
    }
    ILogSystem.Msg(2, " [INetwork::Quit] Warning: client closed using the %s way.\n", smooth ? "smooth" : "brute");
    SDL_WaitThread(s->clientThread, 0);
    // Quit tests this handle, so it must not outlive the join.
    s->clientThread = 0;
}

void StopServer(NetState* s)
{
    ILogSystem.Msg(2, " [INetwork::Quit] Warning: we are closing the server!\n");
    // Cleared before the byte is written, so that a thread woken by the pipe already finds the
    // flag down.
    s->serverRunning = 0;
    char wake = 1;
    (void)!write(s->wakePipe[1], &wake, 1);
    // The outcome only picks the word for the log; the join below follows either way and has no
    // time limit.
    bool smooth = WaitEnded(s->serverThreadState, 750);
    ILogSystem.Msg(2, " [INetwork::Quit] Warning: server closed using the %s way.\n", smooth ? "smooth" : "brute");
    // The server thread never blocks longer than one wait: joining is enough
    // (a CoreServer callback that never returns is the application's own).
    SDL_WaitThread(s->serverThread, 0);
    s->serverThread = 0;
}

void LogStats(NetState* s, const Stats& stats)
{
    // Each direction is read under its own lock, so the figures within a line belong together,
    // while the two lines may come from slightly different moments.
    SDL_mutexP(s->inStatsLock);
    ILogSystem.Msg(0, "  -> Incoming DNs: System %d - User %d - Total data received %llu bytes\n", stats.systemIn,
                   stats.userIn, static_cast<unsigned long long>(stats.bytesIn));
    SDL_mutexV(s->inStatsLock);
    SDL_mutexP(s->outStatsLock);
    ILogSystem.Msg(0, "  -> Outgoing DNs: System %d - User %d - Total data sent %llu bytes\n", stats.systemOut,
                   stats.userOut, static_cast<unsigned long long>(stats.bytesOut));
    SDL_mutexV(s->outStatsLock);
}

} // namespace

Kelvaron_INetwork::Kelvaron_INetwork() : st_(new NetState())
{
    NetState* s = st_;
    s->socketLock = SDL_CreateMutex();
    s->queueLock = SDL_CreateMutex();
    s->listLock = SDL_CreateMutex();
    s->acceptGate = SDL_CreateMutex();
    s->outStatsLock = SDL_CreateMutex();
    s->inStatsLock = SDL_CreateMutex();
    s->settingsLock = SDL_CreateMutex();
    s->sendLock = SDL_CreateMutex();
    if (pipe(s->wakePipe) == 0)
    {
        // Both ends are non-blocking: a write to a full pipe fails at once instead of hanging
        // StopServer, and a read from an empty one returns immediately.
        fcntl(s->wakePipe[0], F_SETFL, O_NONBLOCK);
        fcntl(s->wakePipe[1], F_SETFL, O_NONBLOCK);
    }
}

Kelvaron_INetwork::~Kelvaron_INetwork()
{
    NetState* s = st_;
    // Quit has to come first because it still locks the mutexes and writes to the pipe that are
    // destroyed below.
    if (s->initialised)
    {
        ILogSystem.Msg(2, " . [INetwork:~INetwork()] Warning: INetwork is still initialized, do not forget to call "
                          "Quit(). Calling it now!\n");
        Quit();
    }
    // Payloads the application never freed.
    for (QueueEntry& e : s->queue)
        delete[] e.payload;
    SDL_mutex* locks[] = {s->socketLock,  s->queueLock,    s->listLock,     s->acceptGate,
                          s->outStatsLock, s->inStatsLock, s->settingsLock, s->sendLock};
    for (SDL_mutex* m : locks)
        SDL_DestroyMutex(m);
    for (int fd : s->wakePipe)
        if (fd >= 0)
            close(fd);
    delete s;
    st_ = 0;
}

int Kelvaron_INetwork::SetScrambleKeys(const NET_ScrambleKeys* keys)
{
    // Goes through the global instance since the method is static; a null instance means nothing
    // can be running. Changing keys during a connection would leave the two ends scrambling
    // differently.
    if (INetwork && (INetwork->IsServer() || INetwork->IsClient()))
        return 0;
    SetKeys(keys ? *keys : DefaultKeys());
    return 1;
}

void Kelvaron_INetwork::GetScrambleKeys(NET_ScrambleKeys* keys)
{
    if (keys)
        *keys = CurrentKeys();
}

void Kelvaron_INetwork::GetDefaultScrambleKeys(NET_ScrambleKeys* keys)
{
    if (keys)
        *keys = DefaultKeys();
}

// Returns 0 without touching the state if the main object has not started, if the interface is
// already initialised or if SDL_net fails. A second call therefore reports 0 although the
// interface is usable.
int Kelvaron_INetwork::Init(char level)
{
    NetState* s = st_;
    if (Kelvaron.startTicks == -1)
    {
        ILogSystem.Msg(0, " . [INetwork::Init] Error: Kelvaron was not initialized.\n");
        return 0;
    }
    if (s->initialised)
    {
        ILogSystem.Msg(2, " . [INetwork::Init] Warning: INetwork is already initialized.\n");
        return 0;
    }
    if (SDLNet_Init() < 0)
    {
        ILogSystem.Msg(0, " . [INetwork::Init] Error: %s\n", SDLNet_GetError());
        return 0;
    }
    QueueClear(s);
    SDL_mutexP(s->listLock);
    s->clients.clear();
    std::memset(s->list, 0, sizeof(s->list));
    std::memset(s->listOut, 0, sizeof(s->listOut));
    SDL_mutexV(s->listLock);
    s->clientStats = Stats();
    s->serverStats = Stats();
    s->logLevel = level;
    s->netLog = new Kelvaron_ILogSystem();
    s->netLog->Init("Network.log", 0x02, level, "INetwork Debug Information");
    s->netLog->ShowTime(1);
    // Raised last, once the log and the cleared lists are in place.
    s->initialised = 1;
    return 1;
}

void Kelvaron_INetwork::Quit()
{
    NetState* s = st_;
    if (!s->initialised)
    {
        ILogSystem.Msg(2, " . [INetwork::Quit] Warning: INetwork is not initialized.\n");
        return;
    }
    // The handle decides, not the connected flag, so a client thread that has ended by itself is
    // still joined.
    if (s->clientThread)
        StopClient(s);
    if (s->serverThread)
        StopServer(s);
    // Reset only after the joins, when no thread is left to write its own state. The queue, list
    // and statistics are cleared after them for the same reason.
    s->clientThreadState = 0;
    s->serverThreadState = 0;
    QueueClear(s);
    SDL_mutexP(s->listLock);
    std::memset(s->list, 0, sizeof(s->list));
    std::memset(s->listOut, 0, sizeof(s->listOut));
    SDL_mutexV(s->listLock);
    s->clientStats = Stats();
    s->serverStats = Stats();
    s->serverIP = s->remoteIP = 0;
    // The library and the log go last, since the threads may use both until they are joined.
    SDLNet_Quit();
    s->initialised = 0;
    delete s->netLog;
    s->netLog = 0;
}

void Kelvaron_INetwork::SetCoreServerCallback(int (*callback)(char*, int))
{
    NetState* s = st_;
    // The callback cannot be swapped while the server thread is running.
    if (s->serverThreadState == 1)
        return;
    s->callback = callback;
    ILogSystem.Msg(5, " [INetwork Server] Entering in %sauthoritative mode\n", callback ? "" : "non-");
}

int Kelvaron_INetwork::Features(int mask)
{
    NetState* s = st_;
    if (!s->initialised)
        return 0;
    SDL_mutexP(s->settingsLock);
    // Flips the given bits, so the same mask twice restores the old set. A result of 0 can mean
    // either no features or an interface that is not initialised.
    if (mask != -1)
        s->features ^= mask;
    int now = s->features;
    SDL_mutexV(s->settingsLock);
    return now;
}

void Kelvaron_INetwork::SetSimDelay(int delay, int)
{
    // A value out of range is ignored and the old delay stays, unlike SetTimeOut, which raises
    // small values to its minimum. The upper limit also bounds the wait in StopClient.
    if (delay < 0 || delay > kMaxSimDelay)
        return;
    SDL_mutexP(st_->settingsLock);
    st_->simDelay = delay;
    SDL_mutexV(st_->settingsLock);
}

void Kelvaron_INetwork::SetTimeOut(int ms)
{
    SDL_mutexP(st_->settingsLock);
    st_->timeOut = ms < kMinTimeOut ? kMinTimeOut : ms;
    SDL_mutexV(st_->settingsLock);
}

// The client and server parts are tested separately, so a process running both logs both.
void Kelvaron_INetwork::Info()
{
    NetState* s = st_;
    if (s->clientConnected)
    {
        SDL_mutexP(s->settingsLock);
        int delay = s->simDelay;
        SDL_mutexV(s->settingsLock);
        ILogSystem.Msg(0, "\n . INetwork Client info:\n");
        ILogSystem.Msg(0, "  -> Simulated delay %d ms\n", delay);
        SDL_mutexP(s->queueLock);
        ILogSystem.Msg(0, "  -> Reception DN queue: Waiting %d - Maximum population %d/%d - DN dropped %d\n",
                       s->waiting, s->maxPopulation, kQueueEntries, s->dropped);
        SDL_mutexV(s->queueLock);
        LogStats(s, s->clientStats);
    }
    if (s->serverThreadState == 1)
    {
        ILogSystem.Msg(0, " . INetwork Server info:\n");
        // Features takes the settings lock itself, so none is held around this call.
        ILogSystem.Msg(0, "  -> Server features: 0x0%x\n", Features(-1));
        LogStats(s, s->serverStats);
    }
    ILogSystem.Msg(0, "\n");
}

unsigned char Kelvaron_INetwork::IsServer() { return st_->serverThreadState == 1 ? 1 : 0; }

unsigned char Kelvaron_INetwork::IsClient() { return st_->clientConnected ? 1 : 0; }

unsigned int Kelvaron_INetwork::GetMyIP()
{
    // The server's address wins when this process runs a server and a client at once.
    if (st_->serverThreadState == 1)
        return st_->serverIP;
    return st_->clientConnected ? st_->remoteIP : 0;
}

// The pointer leads into the shared state and is not a copy for the caller to free.
char* Kelvaron_INetwork::GetMyUserName() { return st_->clientConnected ? st_->userName : 0; }

int Kelvaron_INetwork::GetClientsInfo(sClientInfo** list)
{
    NetState* s = st_;
    sClientInfo fresh[kListEntries];
    int count = 0;
    // A running server builds its list anew, before the list lock is taken; otherwise the stored
    // list is used.
    if (s->serverThreadState == 1)
        BuildClientInfo(s, fresh, &count, false);
    SDL_mutexP(s->listLock);
    const sClientInfo* from = s->serverThreadState == 1 ? fresh : s->list;
    int n = 0;
    // An address of 0 marks an unused slot. Used slots are packed together: with slots 0 and 2
    // taken, they land in entries 0 and 1 and the result is 2.
    for (int i = 0; i < kListEntries; i++)
        if (from[i].ip != 0)
            s->listOut[n++] = from[i];
    SDL_mutexV(s->listLock);
    // With no clients the caller's pointer is left untouched, so the count has to be checked
    // before the list is read.
    if (n > 0 && list)
        *list = s->listOut;
    return n;
}
