/*
 * Socket, logging and counting helpers that the client and server code share. SendAll and
 * ReceiveMessage run the same loop: try a non-blocking call, and when the socket cannot go on,
 * poll for at most kWaitMs and then try again. ReceiveMessage leaves it to the MessageReader where
 * bytes go and when a message is whole.
 */
#include "Kelvaron_INetwork_state.h"

#include "Kelvaron_ILogSystem.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace kelvaron
{
namespace net
{
namespace
{

// ms left until deadline (SDL ticks), 0 when it has passed.
int Remaining(unsigned int deadline)
{
    // The signed difference holds across the tick wrap: deadline 0x10 at tick 0xFFFFFFF0 leaves 32
    // ms.
    int left = static_cast<int>(deadline - SDL_GetTicks());
    return left > 0 ? left : 0;
}

} // namespace

void NetLog(NetState* s, signed char level, const char* format, ...)
{
    if (!s->netLog || level > s->logLevel)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    // Passed as an argument, so a percent sign in a client name is not read as a format again.
    s->netLog->Msg(level, "%s", text);
}

// SDL_net 1.2 keeps the descriptor right after the socket's ready flag. The
// layout is checked against the kernel's view of the same socket, so a
// library that lays it out otherwise gives -1 rather than a wrong descriptor.
int SocketFd(TCPsocket sock)
{
    if (!sock)
        return -1;
    int fd = -1;
    std::memcpy(&fd, reinterpret_cast<const char*>(sock) + sizeof(int), sizeof(fd));
    if (fd < 0)
        return -1;
    sockaddr_in addr;
    socklen_t len = sizeof(addr);
    IPaddress* peer = SDLNet_TCP_GetPeerAddress(sock);
    // A connected socket has a peer address to compare, both sides in network order; a listening
    // one has none and is checked by SO_ACCEPTCONN.
    if (peer)
    {
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.sin_family != AF_INET)
            return -1;
        return addr.sin_port == peer->port && addr.sin_addr.s_addr == peer->host ? fd : -1;
    }
    int listening = 0;
    socklen_t optLen = sizeof(listening);
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &optLen) != 0 || !listening)
        return -1;
    return fd;
}

// On false, part of the data may already have gone out, so the stream cannot continue with a new
// message. The deadline is tested only when the socket takes nothing.
bool SendAll(int fd, const std::uint8_t* data, std::size_t size, unsigned int deadline)
{
    std::size_t sent = 0;
    while (sent < size)
    {
        ssize_t n = send(fd, data + sent, size - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0)
        {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            return false;
        int left = Remaining(deadline);
        if (left == 0)
            return false;
        pollfd p = {fd, POLLOUT, 0};
        if (poll(&p, 1, left < kWaitMs ? left : kWaitMs) < 0 && errno != EINTR)
            return false;
    }
    return true;
}

// Returns 0 for a whole message, else an error code. With keepGoing the deadline is ignored and
// waiting ends when the flag becomes 0; without it the deadline decides.
int ReceiveMessage(int fd, MessageReader* reader, unsigned int deadline, const std::atomic<int>* keepGoing)
{
    const NET_ScrambleKeys keys = CurrentKeys();
    reader->Reset();
    for (;;)
    {
        bool inHeader = reader->received() < kHeaderSize;
        // Straight into the payload buffer, as much as has arrived.
        std::size_t room = 0;
        std::uint8_t* to = reader->Space(&room);
        ssize_t n = recv(fd, to, room, MSG_DONTWAIT);
        if (n > 0)
        {
            MessageReader::Status st = reader->Commit(static_cast<std::size_t>(n), keys);
            if (st == MessageReader::kComplete)
                return 0;
            if (st == MessageReader::kBroken)
                return kErrSizeLimit;
            continue;
        }
        int fault = inHeader ? kErrHeaderRead : kErrPayloadRead;
        // A result of 0 means that the peer closed; errno is not set then, so n is tested first.
        if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return fault;
        bool open = keepGoing ? keepGoing->load() != 0 : Remaining(deadline) > 0;
        if (!open)
            return fault;
        int wait = keepGoing ? kWaitMs : Remaining(deadline);
        pollfd p = {fd, POLLIN, 0};
        // The cap makes a cleared keepGoing flag noticed within about kWaitMs.
        if (poll(&p, 1, wait < kWaitMs ? wait : kWaitMs) < 0 && errno != EINTR)
            return fault;
    }
}

void CountIn(NetState* s, Stats* stats, const Header& h)
{
    SDL_mutexP(s->inStatsLock);
    (h.type == kTypeUser ? stats->userIn : stats->systemIn)++;
    // The fixed header counts too, so a message without payload still adds kHeaderSize bytes.
    stats->bytesIn += kHeaderSize + h.size;
    SDL_mutexV(s->inStatsLock);
}

void CountOut(NetState* s, Stats* stats, const Header& h)
{
    SDL_mutexP(s->outStatsLock);
    (h.type == kTypeUser ? stats->userOut : stats->systemOut)++;
    stats->bytesOut += kHeaderSize + h.size;
    SDL_mutexV(s->outStatsLock);
}

} // namespace net
} // namespace kelvaron
