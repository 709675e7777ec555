/*
 * Starts a server or connects a client, with the results kept in the shared NetState. CreateServer
 * opens the listening socket, fills in what the server thread reads and only then starts it.
 * ConnectTo resolves, connects, logs in and reads the answer before it starts the client thread;
 * once it has asked for a socket set, its failures pass through Fail, which clears the partial
 * state. Both wait for the new thread to leave state 0 before they return 1. If the server runs in
 * the same process, acceptGate keeps it from accepting until the login has been sent.
 */
#include "Kelvaron_INetwork_state.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <arpa/inet.h>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace kelvaron::net;

namespace
{

const char kVersion[] = "v5.00";
const int kRetryMs = 20;          // pause between connection attempts
const int kAnswerWaits = 3;       // waits of kAnswerWaitMs for the login answer
const int kAnswerWaitMs = 1000;

int ServerError(unsigned short port, unsigned char dedicated, int code, const char* text)
{
    ILogSystem.Msg(0, " . [INetwork->CreateServer(%d,%d)] Error(%d): %s\n", port, dedicated, code, text);
    return 0;
}

// The first IPv4 address of an interface that is up and not the loopback,
// else 127.0.0.1; host order. Read from the interfaces: no name service.
unsigned int LocalAddress()
{
    unsigned int found = 0x7F000001u;
    ifaddrs* list = 0;
    if (getifaddrs(&list) != 0)
        return found;
    for (ifaddrs* a = list; a; a = a->ifa_next)
    {
        // ifa_addr can be null for an interface without an address, so it is tested before the
        // family is read.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) ||
            (a->ifa_flags & IFF_LOOPBACK))
            continue;
        found = ntohl(reinterpret_cast<sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr);
        break;
    }
    freeifaddrs(list);
    return found;
}

void LogServerBanner(unsigned int ip, unsigned short port)
{
    char host[256];
    if (gethostname(host, sizeof(host)) != 0 || !host[0])
        std::strcpy(host, "N/A");
    host[sizeof(host) - 1] = 0;
    ILogSystem.Msg(5, "\n [INetwork Server] INetwork Server %s\n", kVersion);
    ILogSystem.Msg(5, " [INetwork Server] IP %u.%u.%u.%u\n", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
    ILogSystem.Msg(5, " [INetwork Server] Host name: %s\n", host);
    ILogSystem.Msg(5, " [INetwork Server] Port: %d\n\n", port);
}

// What one ConnectTo call holds. The strings belong to the caller; sock is closed through this
// struct only until it has been stored in NetState, and gateHeld records whether this thread owns
// acceptGate.
struct Attempt
{
    NetState* s;
    const char* host;
    unsigned short port;
    const char* user;
    IPaddress address;
    TCPsocket sock = 0;
    bool gateHeld = false;
};

// Escape in the pending events cancels an attempt (only with a window).
bool EscapePressed(bool runLoop)
{
    if (!Kelvaron.screen)
        return false;
    SDL_Event ev;
    bool escape = false;
    if (runLoop)
    {
        while (Kelvaron.Update(&ev))
            escape = escape || (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE);
        return escape;
    }
    while (SDL_PollEvent(&ev))
        escape = escape || (ev.type == SDL_KEYDOWN && ev.key.keysym.sym == SDLK_ESCAPE);
    return escape;
}

// The flag lets this run twice: ConnectTo releases the gate after the login, and a later Fail
// calls it again without unlocking a mutex that is no longer held.
void ReleaseGate(Attempt* a)
{
    if (a->gateHeld)
        SDL_mutexV(a->s->acceptGate);
    a->gateHeld = false;
}

// Connection attempts, paced, until the time-out: 1, 7 or 255.
int Connect(Attempt* a)
{
    NetState* s = a->s;
    SDL_mutexP(s->settingsLock);
    int timeOut = s->timeOut;
    SDL_mutexV(s->settingsLock);
    unsigned int ip = SDLNet_Read32(&a->address.host);
    ILogSystem.Msg(5, " [INetwork Client] Info: connecting to '%u.%u.%u.%u:%d' (timeout %dms)...", ip >> 24,
                   (ip >> 16) & 255, (ip >> 8) & 255, ip & 255, a->port, timeOut);
    unsigned int start = SDL_GetTicks();
    for (;;)
    {
        if (EscapePressed(true))
            return 255;
        // A server in this process passes acceptGate before it accepts. Holding it does not stop
        // the connection, since the kernel completes the handshake from the listen backlog.
        if (s->serverThreadState == 1)
        {
            SDL_mutexP(s->acceptGate);
            a->gateHeld = true;
        }
        SDL_mutexP(s->socketLock);
        a->sock = SDLNet_TCP_Open(&a->address);
        SDL_mutexV(s->socketLock);
        if (a->sock)
        {
            ILogSystem.Msg(5, "connected!\n");
            return 1;
        }
        // Given back before the pause, or the local server could not accept other clients in the
        // meantime.
        ReleaseGate(a);
        ILogSystem.Msg(5, ".");
        if (EscapePressed(false))
            return 255;
        // The time-out is tested only after a failed attempt, so a slow TCP_Open can overrun it.
        // Unsigned subtraction survives the tick wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
        if (static_cast<int>(SDL_GetTicks() - start) >= timeOut)
            return 7;
        SDL_Delay(kRetryMs);
    }
}

int SendLogin(NetState* s, const char* user, unsigned int password)
{
    // The terminating zero is sent too, so "bob" is 4 bytes; the password is cut to 16 bits, 70000
    // becoming 4464.
    std::uint32_t len = static_cast<std::uint32_t>(std::strlen(user)) + 1;
    return ClientSend(s, kTypeSystem, kLogin, static_cast<std::uint16_t>(password), user, len) > 0;
}

const char* RefusalText(int reason)
{
    static const char* const kTexts[] = {
        "access denied: invalid client name.",        "access denied: duplicated client name.",
        "access denied: server can not add more client.", "access denied: wrong password.",
        "access denied: server does not allow login.", "access denied: unknown reason."};
    // Reasons 1 to 5 pick entries 0 to 4; any other value, 0 included, gets the unknown reason at
    // 5.
    return kTexts[reason >= 1 && reason <= 5 ? reason - 1 : 5];
}

// Waits for the login answer: 1 accepted (generators seeded), or a code.
int AwaitAnswer(NetState* s, const char** text)
{
    int ready = 0;
    for (int i = 0; i < kAnswerWaits && ready == 0; i++)
    {
        pollfd p = {s->clientFd, POLLIN, 0};
        ready = poll(&p, 1, kAnswerWaitMs);
    }
    if (ready < 0)
        return *text = "broken server pipe.", 19;
    if (ready == 0)
        return *text = "no answer to the login.", 0;
    SDL_mutexP(s->settingsLock);
    unsigned int deadline = SDL_GetTicks() + static_cast<unsigned int>(s->timeOut);
    SDL_mutexV(s->settingsLock);
    MessageReader r;
    r.SetLimit(0);   // both answers are payload-less
    if (ReceiveMessage(s->clientFd, &r, deadline, 0) != 0)
        return *text = "DataNet received was invalid.", 17;
    const Header& h = r.header();
    CountIn(s, &s->clientStats, h);
    // Codes 10 to 14 stand for reasons 1 to 5 and 15 for an unknown one: aux 4 returns 13, aux 9
    // returns 15.
    if (h.type == kTypeSystem && h.cmd == kRefused)
        return *text = RefusalText(h.aux), 10 + (h.aux >= 1 && h.aux <= 5 ? h.aux - 1 : 5);
    if (h.type != kTypeSystem || h.cmd != kAccepted)
        return *text = "unexpected DataNet type after a login attempt.", 16;
    // AdmitClient seeds both of its generators with the value it sends in aux, so both ends start
    // from the same state.
    s->clientSend.Seed(h.aux);
    s->clientRecv.Seed(h.aux);
    return 1;
}

void LogConnected(NetState* s)
{
    unsigned int ip = s->remoteIP;
    ILogSystem.Msg(5, "\n [INetwork Client] INetwork Client %s.\n", kVersion);
    ILogSystem.Msg(5, " [INetwork Client] Connected to server '%u.%u.%u.%u' at port %d.\n", ip >> 24, (ip >> 16) & 255,
                   (ip >> 8) & 255, ip & 255, s->remotePort);
    ILogSystem.Msg(5, " [INetwork Client] IP '%u.%u.%u.%u'. Client name '%s'.\n\n", ip >> 24, (ip >> 16) & 255,
                   (ip >> 8) & 255, ip & 255, s->userName);
}

int StartClientThread(NetState* s)
{
    if (s->clientThread)
        SDL_WaitThread(s->clientThread, 0);
    // Set before the thread exists: a reset afterwards could overwrite the state it has already
    // reported, and the wait below would not end.
    s->clientThreadState = 0;
    s->clientConnected = 1;
    s->clientThread = SDL_CreateThread(ClientThread, s);
    if (!s->clientThread)
    {
        s->clientConnected = 0;
        return 0;
    }
    while (s->clientThreadState == 0)
        SDL_Delay(5);
    ClientSend(s, kTypeSystem, kClientList, 0, 0, 0);
    return 1;
}

// Closes what a failed attempt opened and logs why.
int Fail(Attempt* a, int code, const char* text)
{
    NetState* s = a->s;
    // The gate goes first, since a local server thread may be blocked on it.
    ReleaseGate(a);
    SDL_mutexP(s->sendLock);
    SDL_mutexP(s->socketLock);
    // Once ConnectTo has stored the socket, clientSock and a->sock are the same one, so only one
    // branch may close it. If no connection was made, a->sock is null.
    if (s->clientSock)
        SDLNet_TCP_Close(s->clientSock);
    else if (a->sock)
        SDLNet_TCP_Close(a->sock);
    if (s->clientSet)
        SDLNet_FreeSocketSet(s->clientSet);
    SDL_mutexV(s->socketLock);
    s->clientSock = 0;
    s->clientFd = -1;
    s->clientSet = 0;
    std::memset(s->userName, 0, sizeof(s->userName));
    s->clientConnected = 0;
    SDL_mutexV(s->sendLock);
    if (code == 255)
        ILogSystem.Msg(5, "\n [INetwork::ConnectTo] Info: attempt to connect to server was cancelled by ESCAPE key.\n");
    else
        ILogSystem.Msg(0, " . [INetwork->ConnectTo('%s',%d,'%s')] Error(%d): %s\n", a->host, a->port, a->user, code,
                       text);
    return code;
}

} // namespace

int Kelvaron_INetwork::CreateServer(unsigned short port, unsigned int password, unsigned char dedicated)
{
    NetState* s = st_;
    if (s->serverThread)
        return ServerError(port, dedicated, 2, "a server is already running.");
    if (!s->initialised)
        return ServerError(port, dedicated, 1, "you must init network interface.");
    IPaddress address;
    if (SDLNet_ResolveHost(&address, 0, port) != 0)
        return ServerError(port, dedicated, 3, SDLNet_GetError());
    SDL_mutexP(s->socketLock);
    TCPsocket listen = SDLNet_TCP_Open(&address);
    SDL_mutexV(s->socketLock);
    int fd = listen ? SocketFd(listen) : -1;
    if (fd < 0)
    {
        // SocketFd can reject a socket that did open, which then still has to be closed.
        if (listen)
            SDLNet_TCP_Close(listen);
        return ServerError(port, dedicated, 4, SDLNet_GetError());
    }
    // AcceptConnections accepts until nothing is waiting, and a blocking listener would hang the
    // server thread on that last call.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    // SDL_net listens with a backlog of 5: a burst of connections would wait
    // for retransmitted handshakes. A second listen() only raises the backlog.
    ::listen(fd, SOMAXCONN);
    s->serverIP = LocalAddress();
    s->serverPort = port;
    LogServerBanner(s->serverIP, port);
    if (password > 0xFFFFu)
        ILogSystem.Msg(2, " [INetwork Server] Warning: only the low 16 bits of the password (%u) are checked.\n",
                       password & 0xFFFFu);
    s->password = password;
    s->listenSock = listen;
    s->listenFd = fd;
    // Each login draws its seed from this generator in the server thread, so it is seeded before
    // that thread starts.
    s->seedGen.Seed(SDL_GetTicks() ^ static_cast<unsigned int>(time(0)) ^ (static_cast<unsigned int>(getpid()) << 16));
    s->serverThreadState = 0;
    s->serverRunning = 1;
    s->serverThread = SDL_CreateThread(ServerThread, s);
    if (!s->serverThread)
    {
        s->serverRunning = 0;
        SDLNet_TCP_Close(listen);
        s->listenSock = 0;
        return ServerError(port, dedicated, 7, "server thread could not be started.");
    }
    while (s->serverThreadState == 0)
        SDL_Delay(5);
    // A dedicated server keeps the caller here until the server thread has closed everything.
    if (dedicated)
        while (s->serverThreadState == 1)
            SDL_Delay(50);
    return 1;
}

// Returns 1 when connected, 254 when a connection or its thread is still active, and otherwise the
// code of the step that failed. Codes returned before the socket set is requested are not logged.
int Kelvaron_INetwork::ConnectTo(char* host, unsigned short port, char* userName, unsigned int password)
{
    NetState* s = st_;
    if (s->clientConnected || s->clientThreadState == 1)
        return 254;
    if (!s->initialised)
        return 0;
    if (port == 0)
        return 2;
    if (!host || !host[0])
        return 3;
    // The name and its zero must fit in kNameSize bytes; the memcpy into s->userName below relies
    // on this.
    if (!userName || !userName[0] || strnlen(userName, kNameSize) >= static_cast<std::size_t>(kNameSize))
        return 4;
    Attempt a;
    a.s = s;
    a.host = host;
    a.port = port;
    a.user = userName;
    s->clientSet = SDLNet_AllocSocketSet(1);
    if (!s->clientSet)
        return Fail(&a, 5, "socket set could not be made.");
    SDL_mutexP(s->socketLock);
    int resolved = SDLNet_ResolveHost(&a.address, host, port);
    SDL_mutexV(s->socketLock);
    if (resolved != 0)
        return Fail(&a, 6, "host name not resolved.");
    int code = Connect(&a);
    if (code != 1)
        return Fail(&a, code, "no connection within the time-out.");
    int fd = SocketFd(a.sock);
    if (fd < 0 || SDLNet_TCP_AddSocket(s->clientSet, a.sock) < 0)
        return Fail(&a, 8, "socket could not be added to the set.");
    // Each message is written whole: Nagle's algorithm would only hold back
    // its tail until the server's delayed ACK.
    int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    // Stored as a pair under sendLock, so a sender holding it cannot see the new socket with the
    // old descriptor.
    SDL_mutexP(s->sendLock);
    s->clientSock = a.sock;
    s->clientFd = fd;
    SDL_mutexV(s->sendLock);
    s->remoteIP = SDLNet_Read32(&a.address.host);
    s->remotePort = port;
    std::memcpy(s->userName, userName, std::strlen(userName) + 1);
    if (!SendLogin(s, userName, password))
        return Fail(&a, 9, "credentials could not be sent.");
    // Has to come before AwaitAnswer: a local server cannot accept, and so cannot answer, while
    // the gate is held.
    ReleaseGate(&a);
    const char* text = "";
    code = AwaitAnswer(s, &text);
    if (code == 1)
    {
        LogConnected(s);
        if (StartClientThread(s))
            return 1;
        return Fail(&a, 0, "client thread could not be started.");
    }
    // No answer (0) and the refusals (10 to 15) get these extra lines; 16, 17 and 19 are
    // connection or protocol faults and go straight to Fail.
    if (code == 0 || (code >= 10 && code <= 15))
    {
        ILogSystem.Msg(2, " [INetwork::ConnectTo] Warning: access to server was denied to '%s'\n", userName);
        ILogSystem.Msg(5, " [INetwork::ConnectTo] Info: client closed.\n");
    }
    return Fail(&a, code, text);
}
