#include "Kelvaron_INetwork_state.h"

#include "Kelvaron_ILogSystem.h"

#include <cerrno>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <cstring>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

// The server thread never blocks on one peer: every socket is read and
// written without blocking, each client has its own reassembly buffer and a
// bounded queue of unsent bytes, and logins are finished (or timed out) in
// the same loop that relays data and sends pings.
namespace kelvaron
{
namespace net
{
namespace
{

const std::size_t kReadBudget = 1024 * 1024;   // bytes read from one client per pass
const int kFlushParts = 64;                     // iovec entries per send call
const std::size_t kStash = 16 * 1024;          // small messages read at once

struct Pass
{
    unsigned int now;          // ms, SDL ticks at the start of the pass
    int timeOut;               // ms, read once per pass
    bool paused = false;       // client data not read: a client has too much unsent
    bool stop = false;         // a client asked the server to close
};

void IpText(unsigned int ip, char out[16])
{
    snprintf(out, 16, "%u.%u.%u.%u", ip >> 24, (ip >> 16) & 255, (ip >> 8) & 255, ip & 255);
}

void CloseSocket(NetState* s, TCPsocket sock)
{
    SDL_mutexP(s->socketLock);
    SDLNet_TCP_Close(sock);
    SDL_mutexV(s->socketLock);
}

void DumpLine(NetState* s, const Header& h)
{
    NetLog(s, 5, " [INetwork %s] Info: DataNet 0x%x: - Type: %d - Cmd: %d - Aux: %d - Size: %d\n", "SERVER",
           static_cast<unsigned>(h.type << 8 | h.cmd), h.type, h.cmd, h.aux, static_cast<int>(h.size));
}

// Sends what the socket takes now, several messages per call; false when
// the connection failed.
bool Flush(ServerClient* c)
{
    while (!c->out.empty())
    {
        iovec parts[kFlushParts];
        int n = 0;
        std::size_t skip = c->outOffset, asked = 0;
        for (auto it = c->out.begin(); it != c->out.end() && n + 2 <= kFlushParts; ++it, skip = 0)
        {
            if (skip < kHeaderSize)
                parts[n++] = {it->head + skip, kHeaderSize - skip};
            std::size_t from = skip > kHeaderSize ? skip - kHeaderSize : 0;
            if (it->bodySize > from)
                parts[n++] = {it->body->bytes.get() + from, it->bodySize - from};
            asked += it->size() - skip;
        }
        msghdr m = {};
        m.msg_iov = parts;
        m.msg_iovlen = static_cast<std::size_t>(n);
        ssize_t sent = sendmsg(c->fd, &m, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        if (sent > 0)
            c->lastDrain = SDL_GetTicks();
        c->outBytes -= static_cast<std::size_t>(sent);
        std::size_t done = c->outOffset + static_cast<std::size_t>(sent);
        while (!c->out.empty() && done >= c->out.front().size())
        {
            done -= c->out.front().size();
            c->out.pop_front();
        }
        c->outOffset = done;
        if (static_cast<std::size_t>(sent) < asked)
            return true;
    }
    return true;
}

// One message for one or more clients: the header fields (aux and check are
// made per client for user data) and the scrambled payload they share.
struct Outgoing
{
    Header h;
    std::uint32_t crc = 0;                        // of the plain payload (user data)
    std::shared_ptr<const PayloadBuffer> body;    // scrambled; null without payload
};

Outgoing SystemOut(std::uint8_t cmd, std::uint16_t aux, const void* plain, std::uint32_t size)
{
    Outgoing o;
    o.h = MakeHeader(kTypeSystem, cmd, aux, size);
    if (size == 0)
        return o;
    std::shared_ptr<PayloadBuffer> body = std::make_shared<PayloadBuffer>();
    body->bytes.reset(new char[size + 1]);
    body->capacity = size;
    std::memcpy(body->bytes.get(), plain, size);
    Scramble(body->data(), size, CurrentKeys());
    o.body = std::move(body);
    return o;
}

// The payload c has just sent, forwarded as it arrived.
Outgoing RelayOut(ServerClient* from, std::uint8_t cmd)
{
    Outgoing o;
    o.h = MakeHeader(kTypeUser, cmd, 0, from->reader.header().size);
    o.crc = from->reader.payloadCrc();
    o.body = from->reader.Share();
    return o;
}

enum SendResult { kSent, kTooLarge, kFailed };

// Queues one message for a client; the sockets are written at the end of the
// pass, so that what a pass produces for one client goes out in one call. A
// client whose unsent bytes pass kMaxPendingOutput is failed: it does not read.
SendResult SendTo(NetState* s, ServerClient* c, const Outgoing& o)
{
    OutMessage m;
    m.body = o.body;
    m.bodySize = o.h.size;
    if (o.h.type == kTypeUser)
    {
        if (!BuildUserHeader(m.head, o.h, o.crc, &c->send, CurrentKeys()))
        {
            NetLog(s, 0, " [INetwork::SendDataNet(%d,%d)] - Error: size limit exceed (%u) (Sent by '%s').\n", o.h.type,
                   o.h.cmd, static_cast<unsigned>(kHeaderSize + o.h.size), "server");
            return kTooLarge;
        }
    }
    else
    {
        EncodeHeader(o.h, m.head);
        Scramble(m.head, kHeaderSize, CurrentKeys());
    }
    if (c->outBytes == 0)
        c->lastDrain = SDL_GetTicks();
    c->outBytes += m.size();
    c->out.push_back(std::move(m));
    CountOut(s, &s->serverStats, o.h);
    if (c->outBytes > kMaxPendingOutput)
    {
        NetLog(s, 2, " [INetwork Server] Warning: client '%s' does not read its data (%u bytes waiting).\n", c->name,
               static_cast<unsigned>(c->outBytes));
        return kFailed;
    }
    return kSent;
}

SendResult SendTo(NetState* s, ServerClient* c, std::uint8_t cmd, std::uint16_t aux, const void* plain = 0,
                  std::uint32_t size = 0)
{
    return SendTo(s, c, SystemOut(cmd, aux, plain, size));
}

// A client marked for removal is taken out of the table after the pass.
struct Removal
{
    ServerClient* client;
    bool notice;
};

bool IsMarked(const std::vector<Removal>& removals, const ServerClient* c)
{
    for (const Removal& r : removals)
        if (r.client == c)
            return true;
    return false;
}

void MarkRemoved(std::vector<Removal>* removals, ServerClient* c, bool notice)
{
    if (!IsMarked(*removals, c))
        removals->push_back({c, notice});
}

void SendToOthers(NetState* s, ServerClient* from, const Outgoing& o, std::vector<Removal>* removals)
{
    for (ServerClient* c : s->clients)
    {
        if (c == from || SendTo(s, c, o) != kFailed)
            continue;
        NetLog(s, 0, " [INetwork Server] Error: DataNet could not be sent to '%s'.\n", c->name);
        DumpLine(s, o.h);
        MarkRemoved(removals, c, false);
    }
}

void FlushAll(NetState* s, std::vector<Removal>* removals)
{
    for (ServerClient* c : s->clients)
        if (c->outBytes && !IsMarked(*removals, c) && !Flush(c))
            MarkRemoved(removals, c, false);
}

void RemoveClient(NetState* s, ServerClient* c, bool notice, std::vector<Removal>* removals)
{
    if (notice && SendTo(s, c, kKill, 0) == kSent)
        Flush(c);
    int fd = c->fd;
    CloseSocket(s, c->sock);
    NetLog(s, 5, " [INetwork Server] Info: client '%s' logged out,it was using socket 0x%x.\n", c->name,
           static_cast<unsigned>(fd));
    SDL_mutexP(s->listLock);
    for (std::size_t i = 0; i < s->clients.size(); i++)
        if (s->clients[i] == c)
            s->clients.erase(s->clients.begin() + static_cast<long>(i));
    SDL_mutexV(s->listLock);
    std::uint32_t len = static_cast<std::uint32_t>(strlen(c->name)) + 1;
    SendToOthers(s, c, SystemOut(kQuit, 0, c->name, len), removals);
    delete c;
}

void ApplyRemovals(NetState* s, std::vector<Removal>* removals)
{
    // Removing one client can fail others (the logout notice): loop until none are left.
    while (!removals->empty())
    {
        Removal r = removals->front();
        removals->erase(removals->begin());
        RemoveClient(s, r.client, r.notice, removals);
    }
}

void RecordPing(NetState* s, ServerClient* c, unsigned int now)
{
    if (!c->pingSent)
        return;
    SDL_mutexP(s->listLock);
    c->samples[c->sampleIndex] = static_cast<int>(now - c->pingSent);
    c->sampleIndex = (c->sampleIndex + 1) % kPingSamples;
    SDL_mutexV(s->listLock);
}

void SendClientList(NetState* s, ServerClient* c, std::vector<Removal>* removals)
{
    sClientInfo info[kListEntries];
    int count = 0;
    BuildClientInfo(s, info, &count, true);
    std::uint8_t bytes[kListEntries * kClientInfoSize];
    for (int i = 0; i < count; i++)
        EncodeClientInfo(info[i], bytes + i * kClientInfoSize);
    if (SendTo(s, c, kClientList, 0, bytes, static_cast<std::uint32_t>(count) * kClientInfoSize) == kFailed)
        MarkRemoved(removals, c, false);
}

void HandleSystem(NetState* s, ServerClient* c, const Header& h, Pass* pass, std::vector<Removal>* removals)
{
    switch (h.cmd)
    {
    case kQuit:
        NetLog(s, 5, " [SERVER] Client '%s' has requested a QUIT CLIENT signal.\n", c->name);
        MarkRemoved(removals, c, true);
        return;
    case kKill:
        NetLog(s, 5, " [SERVER] Client '%s' has requested a CLOSE SERVER signal.\n", c->name);
        pass->stop = true;
        return;
    case kClientList:
        NetLog(s, 5, " [SERVER] Client '%s' has requested a CLIENTS INFO signal.\n", c->name);
        SendClientList(s, c, removals);
        return;
    case kPing:
        RecordPing(s, c, pass->now);
        return;
    default:
        // One client's unknown command ends that client, not the server.
        NetLog(s, 0, " [SERVER] Error: client '%s' sent an unknown system command %d. Removing client.\n", c->name,
               h.cmd);
        MarkRemoved(removals, c, true);
    }
}

void RelayValidated(NetState* s, ServerClient* c, std::vector<Removal>* removals)
{
    NetLog(s, 5, " [SERVER] Info: received data from '%s' was validated by CoreServer callback.\n", c->name);
    if (SendTo(s, c, RelayOut(c, kAcceptedEcho)) == kFailed)
        MarkRemoved(removals, c, false);
    SendToOthers(s, c, RelayOut(c, kFromOther), removals);
}

// The callback sees the plain payload and may change it: what it leaves is
// summed again and scrambled back for sending.
int Validate(NetState* s, ServerClient* c)
{
    const NET_ScrambleKeys keys = CurrentKeys();
    MessageReader& r = c->reader;
    std::uint32_t size = r.header().size;
    r.Unscramble(keys);
    int verdict = s->callback(reinterpret_cast<char*>(r.payload()), static_cast<int>(size));
    r.Rescramble(keys);
    return verdict;
}

void HandleUser(NetState* s, ServerClient* c, const Header& h, std::vector<Removal>* removals)
{
    if (!s->callback)
    {
        NetLog(s, 5, " [SERVER] Info: sending data from '%s' to others (%d bytes).\n", c->name,
               static_cast<int>(h.size));
        SendToOthers(s, c, RelayOut(c, kFromOther), removals);
        return;
    }
    if (h.cmd == kRelay)
        return RelayValidated(s, c, removals);
    int r = h.cmd == kValidate ? Validate(s, c) : 3;
    if (r == 1)
        return RelayValidated(s, c, removals);
    if (r != 0)
    {
        NetLog(s, 2, " [SERVER] Warning: unknown CoreServer_Callback() returned value %d. Doing nothing!\n", r);
        return;
    }
    NetLog(s, 5, " [SERVER] Info: received data from '%s' was denied by CoreServer callback.\n", c->name);
    if (SendTo(s, c, RelayOut(c, kRefusedEcho)) == kFailed)
        MarkRemoved(removals, c, false);
}

void LogReceiveFailure(NetState* s, const Header& h, int code, std::size_t got)
{
    NetLog(s, 0, " [INetwork::ReceiveDataNet(%d,%d)] Error(%d): network connection failed! (%d-%d)\n", h.type, h.cmd,
           code, static_cast<int>(got), static_cast<int>(kHeaderSize));
}

// One whole message from a client; false when it broke the connection.
bool Dispatch(NetState* s, ServerClient* c, Pass* pass, std::vector<Removal>* removals)
{
    const Header& h = c->reader.header();
    CountIn(s, &s->serverStats, h);
    if (h.type == kTypeSystem)
    {
        c->reader.Unscramble(CurrentKeys());
        HandleSystem(s, c, h, pass, removals);
        return true;
    }
    if (h.type != kTypeUser)
    {
        MarkRemoved(removals, c, true);
        return true;
    }
    int code = h.size == 0 ? kErrPayloadRead : VerifyUserCrc(h, c->reader.payloadCrc(), &c->recv);
    if (code)
    {
        LogReceiveFailure(s, h, code, c->reader.received());
        return false;
    }
    HandleUser(s, c, h, removals);
    return true;
}

// After bytes reached a client's reader: handles a completed message; false
// when this client is not to be read further in this pass.
bool Advance(NetState* s, ServerClient* c, MessageReader::Status st, Pass* pass, std::vector<Removal>* removals)
{
    if (st == MessageReader::kBroken)
    {
        LogReceiveFailure(s, c->reader.header(), c->reader.error(), c->reader.received());
        MarkRemoved(removals, c, false);
        return false;
    }
    if (st != MessageReader::kComplete)
        return true;
    bool ok = Dispatch(s, c, pass, removals);
    c->reader.Reset();
    if (!ok)
        MarkRemoved(removals, c, false);
    return ok && !IsMarked(*removals, c) && !pass->stop;
}

// Reads what a client has sent, up to kReadBudget bytes, and handles each
// message completed on the way. Small messages are read several at once
// into a stash (one call instead of two per message); a large payload goes
// straight into its own buffer.
void ReadClient(NetState* s, ServerClient* c, Pass* pass, std::vector<Removal>* removals)
{
    const NET_ScrambleKeys keys = CurrentKeys();
    std::uint8_t stash[kStash];
    std::size_t budget = kReadBudget;
    while (budget > 0)
    {
        const bool direct = c->reader.Wanted() >= kStash;
        std::size_t room = sizeof(stash);
        std::uint8_t* to = direct ? c->reader.Space(&room) : stash;
        ssize_t n = recv(c->fd, to, room < budget ? room : budget, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return;
        if (n <= 0)
        {
            int code = c->reader.received() < kHeaderSize ? kErrHeaderRead : kErrPayloadRead;
            LogReceiveFailure(s, c->reader.header(), code, c->reader.received());
            return MarkRemoved(removals, c, false);
        }
        const std::size_t got = static_cast<std::size_t>(n);
        budget -= got < budget ? got : budget;
        c->pingPending = 0;
        c->quietSince = pass->now;
        if (direct)
        {
            if (!Advance(s, c, c->reader.Commit(got, keys), pass, removals))
                return;
            continue;
        }
        for (std::size_t off = 0; off < got;)
        {
            std::size_t take = got - off < c->reader.Wanted() ? got - off : c->reader.Wanted();
            MessageReader::Status st = c->reader.Feed(stash + off, take, keys);
            off += take;
            if (!Advance(s, c, st, pass, removals))
                return;
        }
    }
}

bool NameTaken(NetState* s, const char* name)
{
    for (ServerClient* c : s->clients)
        if (strcasecmp(c->name, name) == 0)
            return true;
    return false;
}

void SendRaw(int fd, std::uint8_t cmd, std::uint16_t aux)
{
    std::vector<std::uint8_t> bytes;
    BuildMessage(&bytes, MakeHeader(kTypeSystem, cmd, aux), 0, 0, CurrentKeys());
    // Twelve bytes always fit an empty socket buffer: this does not block.
    (void)!send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

void Refuse(NetState* s, PendingLogin* p, int reason, const char* name)
{
    if (reason == 1)
        NetLog(s, 2, " [INetwork Server] Warning: access denied to '%s': invalid client name.\n", name);
    else if (reason == 2)
        NetLog(s, 2, " [INetwork Server] Warning: access denied to '%s': duplicated client name.\n", name);
    else if (reason == 3)
        NetLog(s, 2, " [INetwork Server] Warning: access denied to '%s': server can not add more client (limit:%d).\n",
               name, kTableEntries);
    SendRaw(p->fd, kRefused, static_cast<std::uint16_t>(reason));
}

void AdmitClient(NetState* s, PendingLogin* p, const char* name, std::vector<Removal>* removals)
{
    ServerClient* c = new ServerClient();
    c->sock = p->sock;
    c->fd = p->fd;
    c->ip = p->ip;
    std::memcpy(c->name, name, kNameSize);
    p->sock = 0;
    std::uint16_t seed = static_cast<std::uint16_t>((s->seedGen.Next() & 0xFFFFu) % 65535u);
    c->send.Seed(seed);
    c->recv.Seed(seed);
    c->reader.KeepScrambled(true);   // user payloads are forwarded as they arrive
    SendRaw(c->fd, kAccepted, seed);
    CountOut(s, &s->serverStats, MakeHeader(kTypeSystem, kAccepted));
    SDL_mutexP(s->listLock);
    s->clients.push_back(c);
    SDL_mutexV(s->listLock);
    NetLog(s, 5, " [INetwork Server] Info: client '%s' logged in, it's using socket 0x%x.\n", c->name,
           static_cast<unsigned>(c->fd));
    SendToOthers(s, c, SystemOut(kLoggedIn, 0, c->name, static_cast<std::uint32_t>(strlen(c->name)) + 1), removals);
}

// The first message of a connection has arrived (or announced an oversized
// name): admit or refuse. The pending entry's socket is consumed either way.
void FinishLogin(NetState* s, PendingLogin* p, bool complete, std::vector<Removal>* removals)
{
    const Header& h = p->reader.header();
    CountIn(s, &s->serverStats, h);
    SDL_mutexP(s->settingsLock);
    bool closed = (s->features & 1) != 0;
    SDL_mutexV(s->settingsLock);
    char name[kNameSize];
    int verdict = CheckLogin(h, complete ? p->reader.payload() : 0, closed, s->password, name);
    char shown[kNameSize];
    PrintableName(complete ? p->reader.payload() : 0, complete ? h.size : 0, shown);
    if (verdict == kLoginOk && NameTaken(s, name))
        verdict = 2;
    else if (verdict == kLoginOk && static_cast<int>(s->clients.size()) >= kMaxClients)
        verdict = 3;
    if (verdict == kLoginOk)
        return AdmitClient(s, p, name, removals);
    Refuse(s, p, verdict, shown);
}

void ReadPending(NetState* s, PendingLogin* p, std::vector<Removal>* removals, bool* done)
{
    std::uint8_t chunk[kNameSize + kHeaderSize];
    std::size_t want = p->reader.Wanted();
    ssize_t n = recv(p->fd, chunk, want < sizeof(chunk) ? want : sizeof(chunk), MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
        return;
    *done = true;
    if (n <= 0)
        return;
    MessageReader::Status st = p->reader.Feed(chunk, static_cast<std::size_t>(n), CurrentKeys());
    if (st == MessageReader::kNeedMore)
        *done = false;
    else
        FinishLogin(s, p, st == MessageReader::kComplete, removals);
}

void DropPending(NetState* s, std::size_t i)
{
    PendingLogin* p = s->pending[i];
    if (p->sock)
    {
        // Closing with unread bytes resets the connection, which can destroy
        // the refusal before the peer reads it: take what has arrived first.
        std::uint8_t drain[4096];
        for (int k = 0; k < 16 && recv(p->fd, drain, sizeof(drain), MSG_DONTWAIT) > 0; k++)
        {
        }
        shutdown(p->fd, SHUT_WR);
        CloseSocket(s, p->sock);
    }
    delete p;
    s->pending.erase(s->pending.begin() + static_cast<long>(i));
}

void AcceptConnections(NetState* s, unsigned int now)
{
    SDL_mutexP(s->acceptGate);
    SDL_mutexV(s->acceptGate);
    for (int burst = 0; burst < 64; burst++)
    {
        SDL_mutexP(s->socketLock);
        TCPsocket sock = SDLNet_TCP_Accept(s->listenSock);
        IPaddress* peer = sock ? SDLNet_TCP_GetPeerAddress(sock) : 0;
        unsigned int ip = peer ? SDLNet_Read32(&peer->host) : 0;
        SDL_mutexV(s->socketLock);
        if (!sock)
            return;
        int fd = SocketFd(sock);
        if (fd < 0 || static_cast<int>(s->pending.size()) >= kMaxPendingLogins)
        {
            char text[16];
            IpText(ip, text);
            NetLog(s, 2, " [INetwork Server] Warning: connection from %s closed: too many logins waiting.\n", text);
            CloseSocket(s, sock);
            continue;
        }
        // Whole messages are written at once: Nagle's algorithm would only
        // hold back the tail of each one until the peer's delayed ACK.
        int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        PendingLogin* p = new PendingLogin();
        p->sock = sock;
        p->fd = fd;
        p->ip = ip;
        p->started = now;
        p->reader.SetLimit(kNameSize);
        s->pending.push_back(p);
    }
}

void ServePending(NetState* s, const std::vector<pollfd>& fds, std::size_t first, const Pass& pass,
                  std::vector<Removal>* removals)
{
    // Entries are appended by AcceptConnections after the poll: only the
    // first ones have a poll result.
    std::size_t polled = fds.size() - first;
    for (std::size_t i = s->pending.size(); i-- > 0;)
    {
        PendingLogin* p = s->pending[i];
        bool done = false;
        if (i < polled && fds[first + i].revents)
            ReadPending(s, p, removals, &done);
        if (!done && static_cast<int>(pass.now - p->started) > pass.timeOut)
        {
            char text[16];
            IpText(p->ip, text);
            NetLog(s, 2, " [INetwork Server] Warning: login from %s timed out.\n", text);
            done = true;
        }
        if (done)
            DropPending(s, i);
    }
}

bool Congested(const NetState* s)
{
    for (const ServerClient* c : s->clients)
        if (c->outBytes > kSoftPendingOutput)
            return true;
    return false;
}

// Every pass: a client whose unsent bytes have not moved for kStallTimeOuts
// time-outs does not read; while reading is paused nobody's silence counts.
void CheckStalls(NetState* s, const Pass& pass, std::vector<Removal>* removals)
{
    for (ServerClient* c : s->clients)
    {
        if (pass.paused)
            c->quietSince = pass.now;
        if (c->outBytes == 0 || static_cast<int>(pass.now - c->lastDrain) <= kStallTimeOuts * pass.timeOut)
            continue;
        NetLog(s, 2, " [INetwork Server] Warning: client '%s' does not read its data (%u bytes waiting).\n", c->name,
               static_cast<unsigned>(c->outBytes));
        MarkRemoved(removals, c, false);
    }
}

void PingRound(NetState* s, const Pass& pass, std::vector<Removal>* removals)
{
    unsigned int now = pass.now;
    if (static_cast<int>(now - s->lastPingRound) < kPingIntervalMs)
        return;
    s->lastPingRound = now;
    for (ServerClient* c : s->clients)
    {
        // Silent since the last ping for longer than the time-out: gone.
        bool silent = c->pingPending && static_cast<int>(now - c->quietSince) > pass.timeOut;
        if (!silent && c->pingPending)
            continue;
        if (silent || SendTo(s, c, kPing, 0) == kFailed)
        {
            NetLog(s, 0, " [INetwork Server] Error: client '%s' doesn't respond to Ping signal. Removing client.\n",
                   c->name);
            MarkRemoved(removals, c, false);
            continue;
        }
        c->pingSent = c->quietSince = now;
        c->pingPending = 1;
    }
}

// Poll list: wake pipe, listening socket, the clients (table order), then
// the pending logins.
void BuildPoll(NetState* s, bool paused, std::vector<pollfd>* fds)
{
    fds->clear();
    fds->push_back({s->wakePipe[0], POLLIN, 0});
    fds->push_back({s->listenFd, POLLIN, 0});
    for (ServerClient* c : s->clients)
        fds->push_back({c->fd, static_cast<short>((paused ? 0 : POLLIN) | (c->outBytes ? POLLOUT : 0)), 0});
    for (PendingLogin* p : s->pending)
        fds->push_back({p->fd, POLLIN, 0});
}

void ServeClients(NetState* s, const std::vector<pollfd>& fds, Pass* pass, std::vector<Removal>* removals)
{
    // The table does not change before ApplyRemovals: fds[2 + i] is clients[i].
    for (std::size_t i = 0; i < s->clients.size(); i++)
    {
        ServerClient* c = s->clients[i];
        short ev = fds[2 + i].revents;
        if ((ev & POLLOUT) && !Flush(c))
            MarkRemoved(removals, c, false);
    }
    for (std::size_t i = 0; i < s->clients.size() && !pass->paused; i++)
    {
        ServerClient* c = s->clients[i];
        if (fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR))
            ReadClient(s, c, pass, removals);
        pass->paused = Congested(s);
    }
}

// One pass of the loop; false when the server must stop.
bool ServerPass(NetState* s, std::vector<pollfd>* fds)
{
    Pass pass;
    pass.paused = Congested(s);
    BuildPoll(s, pass.paused, fds);
    if (poll(fds->data(), fds->size(), kWaitMs) < 0 && errno != EINTR)
    {
        NetLog(s, 0, " [SERVER] Error: internal failure! (bFlagErr:%d).\n", 10);
        return false;
    }
    if ((*fds)[0].revents)
    {
        char drain[64];
        (void)!read(s->wakePipe[0], drain, sizeof(drain));
    }
    pass.now = SDL_GetTicks();
    SDL_mutexP(s->settingsLock);
    pass.timeOut = s->timeOut;
    SDL_mutexV(s->settingsLock);
    std::vector<Removal> removals;
    std::size_t clientCount = s->clients.size();
    ServeClients(s, *fds, &pass, &removals);
    ServePending(s, *fds, 2 + clientCount, pass, &removals);
    if ((*fds)[1].revents)
        AcceptConnections(s, pass.now);
    CheckStalls(s, pass, &removals);
    PingRound(s, pass, &removals);
    // Removals queue logout notices, whose sends can fail further clients.
    FlushAll(s, &removals);
    while (!removals.empty())
    {
        ApplyRemovals(s, &removals);
        FlushAll(s, &removals);
    }
    return !pass.stop;
}

} // namespace

void BuildClientInfo(NetState* s, sClientInfo out[kListEntries], int* count, bool log)
{
    std::memset(out, 0, sizeof(sClientInfo) * kListEntries);
    SDL_mutexP(s->listLock);
    int n = 0;
    for (ServerClient* c : s->clients)
    {
        sClientInfo& e = out[n++];
        std::memcpy(e.name, c->name, kNameSize);
        e.ip = c->ip;
        e.ping = c->samples[(c->sampleIndex + kPingSamples - 1) % kPingSamples];
        int sum = 0;
        for (int v : c->samples)
            sum += v;
        e.pingAverage = sum / kPingSamples;
        if (log)
            NetLog(s, 5, " [SERVER] '%s' - IP '%d.%d.%d.%d' - Current %dms - Average %dms.\n", e.name, e.ip >> 24,
                   (e.ip >> 16) & 255, (e.ip >> 8) & 255, e.ip & 255, e.ping, e.pingAverage);
    }
    SDL_mutexV(s->listLock);
    *count = n;
}

void ServerCloseAll(NetState* s)
{
    std::vector<Removal> removals;
    while (!s->clients.empty())
    {
        removals.push_back({s->clients.front(), true});
        ApplyRemovals(s, &removals);
    }
    while (!s->pending.empty())
        DropPending(s, s->pending.size() - 1);
    CloseSocket(s, s->listenSock);
    s->listenSock = 0;
    NetLog(s, 5, " [INetwork Server] Info: server closed.\n");
    NetLog(s, 5, " [SERVER] Info: server closed.\n");
}

int ServerThread(void* state)
{
    NetState* s = static_cast<NetState*>(state);
    s->lastPingRound = SDL_GetTicks();
    s->serverThreadState = 1;
    std::vector<pollfd> fds;
    while (s->serverRunning && ServerPass(s, &fds))
    {
    }
    s->serverRunning = 0;
    ServerCloseAll(s);
    s->serverThreadState = 2;
    return 0;
}

} // namespace net
} // namespace kelvaron
