/*
 * Runs the client's side of the connection and hands incoming messages to the application. The
 * client thread polls the socket, reads one message at a time, checks it and either handles it or
 * puts it in a fixed array of queue entries, while ReceiveData and FreeData work on that array
 * from the application's side. An entry goes from state 0 (free) to 1 (waiting) to 2 (delivered),
 * and entries in use stay packed at the front in order of arrival. Outgoing messages pass through
 * ClientSend under sendLock, which ClientClose also takes, so the socket is not closed in the
 * middle of a send.
 */
#include "Kelvaron_INetwork_state.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <cstring>
#include <poll.h>
#include <sys/socket.h>

// The client thread and the reception queue the application drains.
namespace kelvaron
{
namespace net
{
namespace
{

// Error codes of the client thread.
const int kErrNoLoginName = 1;
const int kErrNoLogoutName = 2;
const int kErrUnknownCmd = 3;
const int kErrEmptyUser = 4;
const int kErrBadType = 5;
const int kErrWait = 10;
// Covers a failed read as well as a user message whose check or sequence value does not match.
const int kErrReceive = 33;

// The hex number joins type and command in one value: type 64 with command 72 prints as 0x4048.
void DumpLine(NetState* s, const Header& h)
{
    NetLog(s, 5, " [INetwork %s] Info: DataNet 0x%x: - Type: %d - Cmd: %d - Aux: %d - Size: %d\n", "CLIENT",
           static_cast<unsigned>(h.type << 8 | h.cmd), h.type, h.cmd, h.aux, static_cast<int>(h.size));
}

// Sleeps the simulated delay in short steps so that a stop is seen.
void SimulatedDelay(NetState* s)
{
    // The lock is held only to copy the setting, not during the sleep.
    SDL_mutexP(s->settingsLock);
    int delay = s->simDelay;
    SDL_mutexV(s->settingsLock);
    unsigned int end = SDL_GetTicks() + static_cast<unsigned int>(delay);
    // The signed difference keeps the comparison right when the tick counter wraps: an end of 5
    // seen from 0xFFFFFFFB is still 10 ms away.
    while (s->clientConnected && static_cast<int>(end - SDL_GetTicks()) > 0)
    {
        int left = static_cast<int>(end - SDL_GetTicks());
        SDL_Delay(static_cast<Uint32>(left < 50 ? left : 50));
    }
}

// Queues a received DataNet: payload is the reader's own buffer, with one NUL
// after it so that names and text read as strings whatever the peer sent
// (null for none). Dropped when the queue is full or would hold more than
// kMaxQueuedBytes.
void Enqueue(NetState* s, const Header& h, char* payload)
{
    SDL_mutexP(s->queueLock);
    int used = 0;
    // The first free slot is also the end of the queue, because removals close their gaps. This is
    // what keeps delivery in order of arrival.
    while (used < kQueueEntries && s->queue[used].state != 0)
        used++;
    if (used == kQueueEntries || s->queuedBytes + h.size > kMaxQueuedBytes)
    {
        s->dropped++;
        SDL_mutexV(s->queueLock);
        // The payload belongs to this function from the call on, so a dropped message has to free
        // it here.
        delete[] payload;
        NetLog(s, 2, " [CLIENT] Warning: client has dropped an incoming %s DataNet due to full queue.\n",
               h.type == kTypeUser ? "User" : "System");
        return;
    }
    QueueEntry& e = s->queue[used];
    e.type = h.type;
    e.cmd = h.cmd;
    e.state = 1;
    // Messages queued without a payload count as 0 bytes, whatever size their header announced.
    e.size = payload ? h.size : 0;
    e.check = h.check;
    e.payload = payload;
    s->queuedBytes += e.size;
    s->waiting++;
    if (s->waiting > s->maxPopulation)
        s->maxPopulation = s->waiting;
    SDL_mutexV(s->queueLock);
}

// Handles one system DataNet; 0, or the error code that ends the client.
// *queue is set when the DataNet goes to the application.
int HandleSystem(NetState* s, MessageReader& r, bool* stop)
{
    const Header& h = r.header();
    char name[kNameSize];
    // The name is copied out before Release gives the buffer away, so the log lines below do not
    // depend on who owns the payload.
    PrintableName(r.payload(), h.size, name);
    switch (h.cmd)
    {
    case kLoggedIn:
    case kQuit:
        if (h.size == 0)
            return h.cmd == kLoggedIn ? kErrNoLoginName : kErrNoLogoutName;
        NetLog(s, 5, h.cmd == kLoggedIn ? " [CLIENT] Client '%s' logged in.\n" : " [CLIENT] Client '%s' logged out.\n",
               name);
        Enqueue(s, h, r.Release());
        return 0;
    case kKill:
        NetLog(s, 5, " [CLIENT] Server send us kill signal.\n");
        Enqueue(s, h, 0);
        *stop = true;
        return 0;
    case kClientList:
        NetLog(s, 5, " [CLIENT] Server send us the list of clients with updated information.\n");
        SDL_mutexP(s->listLock);
        // Cleared first because the decoder writes only the records received; a shorter list would
        // otherwise leave old clients behind it.
        std::memset(s->list, 0, sizeof(s->list));
        DecodeClientList(r.payload(), h.size, s->list);
        SDL_mutexV(s->listLock);
        // The list lives in the interface: the application gets no payload.
        Enqueue(s, h, 0);
        return 0;
    case kPing:
        NetLog(s, 5, " [CLIENT] Server send us ping signal.\n");
        // The argument goes back unchanged. The simulated delay has already run by now, so it also
        // holds back this answer.
        ClientSend(s, kTypeSystem, kPing, h.aux, 0, 0);
        Enqueue(s, h, 0);
        return 0;
    default:
        return kErrUnknownCmd;
    }
}

// One DataNet from the server; 0 or an error code.
int ReceiveOne(NetState* s, MessageReader& r, bool* stop)
{
    int bits = ReceiveMessage(s->clientFd, &r, 0, &s->clientConnected);
    const Header& h = r.header();
    // Each check takes one value from the receive generator, so it must run exactly once per user
    // message and in order of arrival. An empty user message skips it and ends as kErrEmptyUser
    // below.
    if (!bits && h.type == kTypeUser && h.size > 0)
        bits = VerifyUserCrc(h, r.payloadCrc(), &s->clientRecv);
    if (bits)
    {
        // The negative code ends the thread's loop without being reported as a lost connection,
        // since only codes above 0 are logged there.
        if (!s->clientConnected)
            return -1;   // asked to stop while a message was arriving
        NetLog(s, 0, " [INetwork::ReceiveDataNet(%d,%d)] Error(%d): network connection failed! (%d-%d)\n", h.type,
               h.cmd, bits, static_cast<int>(r.received()), static_cast<int>(kHeaderSize));
        return kErrReceive;
    }
    CountIn(s, &s->clientStats, h);
    SimulatedDelay(s);
    if (h.type == kTypeSystem)
        return HandleSystem(s, r, stop);
    if (h.type != kTypeUser)
        return kErrBadType;
    if (h.size == 0)
        return kErrEmptyUser;
    Enqueue(s, h, r.Release());
    return 0;
}

} // namespace

// Returns the bytes sent, header included, or 0 on failure. The application's threads and the
// client thread (for ping answers) may both call it.
int ClientSend(NetState* s, std::uint8_t type, std::uint8_t cmd, std::uint16_t aux, const void* payload,
               std::uint32_t size)
{
    Header h = MakeHeader(type, cmd, aux, size);
    std::vector<std::uint8_t> bytes;
    // Held from building to sending: user messages draw their sequence value from clientSend, and
    // those values must reach the wire in the order they were drawn.
    SDL_mutexP(s->sendLock);
    if (!s->clientSock)
    {
        SDL_mutexV(s->sendLock);
        return 0;
    }
    if (!BuildMessage(&bytes, h, payload, &s->clientSend, CurrentKeys()))
    {
        SDL_mutexV(s->sendLock);
        ILogSystem.Msg(0, " [INetwork::SendDataNet(%d,%d)] - Error: size limit exceed (%u) (Sent by '%s').\n", type,
                       cmd, static_cast<unsigned>(kHeaderSize + size), s->userName);
        return 0;
    }
    SDL_mutexP(s->settingsLock);
    unsigned int deadline = SDL_GetTicks() + static_cast<unsigned int>(kSendTimeOuts * s->timeOut);
    SDL_mutexV(s->settingsLock);
    bool ok = SendAll(s->clientFd, bytes.data(), bytes.size(), deadline);
    if (!ok)
    {
        // A message cut short leaves the stream unreadable: the connection ends.
        shutdown(s->clientFd, SHUT_RDWR);
        s->clientConnected = 0;
    }
    SDL_mutexV(s->sendLock);
    if (!ok)
    {
        ILogSystem.Msg(0, " [INetwork::SendDataNet(%d,%d)] - Error: %d/%d bytes were transmitted (Sent by '%s').\n",
                       type, cmd, 0, static_cast<int>(bytes.size()), s->userName);
        return 0;
    }
    CountOut(s, &s->clientStats, h);
    return static_cast<int>(bytes.size());
}

void ClientClose(NetState* s)
{
    NetLog(s, 5, " [CLIENT] Info: client closed.\n");
    // Waits for a send in progress to finish. Later callers of ClientSend find a null socket and
    // return 0. socketLock is taken inside sendLock, and other code must keep that order to avoid
    // a deadlock.
    SDL_mutexP(s->sendLock);
    SDL_mutexP(s->socketLock);
    if (s->clientSet)
        SDLNet_FreeSocketSet(s->clientSet);
    s->clientSet = 0;
    if (s->clientSock)
        SDLNet_TCP_Close(s->clientSock);
    s->clientSock = 0;
    s->clientFd = -1;
    SDL_mutexV(s->socketLock);
    std::memset(s->userName, 0, sizeof(s->userName));
    s->clientConnected = 0;
    SDL_mutexV(s->sendLock);
    NetLog(s, 5, " [INetwork Client] Info: client closed.\n");
}

int ClientThread(void* state)
{
    NetState* s = static_cast<NetState*>(state);
    s->clientThreadState = 1;
    MessageReader reader;
    int code = 0;
    bool stop = false;
    while (s->clientConnected && !stop && code == 0)
    {
        // The timeout lets the loop look at clientConnected again even when the server sends
        // nothing.
        pollfd p = {s->clientFd, POLLIN, 0};
        int ready = poll(&p, 1, kWaitMs);
        if (ready < 0)
            code = kErrWait;
        else if (ready > 0)
            code = ReceiveOne(s, reader, &stop);
    }
    if (code > 0)
    {
        NetLog(s, 0, " [CLIENT] Error(%d): client lost connection with server.\n", code);
        DumpLine(s, reader.header());
    }
    ClientClose(s);
    // Set after the close, so whoever sees 2 knows the socket has been released.
    s->clientThreadState = 2;
    return 0;
}

// Empties the queue of undelivered messages and packs the delivered ones at the front: states 2,
// 1, 2 become 2, 2, 0.
void QueueClear(NetState* s)
{
    SDL_mutexP(s->queueLock);
    int undelivered = 0, kept = 0;
    s->queuedBytes = 0;
    for (int i = 0; i < kQueueEntries; i++)
    {
        // Worked on as a copy because the slot is cleared at once. kept never passes i, so no
        // unread entry is overwritten.
        QueueEntry e = s->queue[i];
        s->queue[i] = QueueEntry();
        if (e.state == 1)
        {
            undelivered++;
            delete[] e.payload;
            continue;
        }
        // Delivered payloads stay until the application frees them.
        if (e.state == 2)
        {
            s->queue[kept++] = e;
            s->queuedBytes += e.size;
        }
    }
    s->waiting = s->maxPopulation = s->dropped = 0;
    SDL_mutexV(s->queueLock);
    if (undelivered)
        ILogSystem.Msg(5, " [INetwork::Quit] Info: %d DataNets were deleted before quit due to they were not handled.\n",
                       undelivered);
}

} // namespace net
} // namespace kelvaron

using namespace kelvaron::net;

int Kelvaron_INetwork::SendData(char* data, int size, char validate)
{
    NetState* s = st_;
    if (!data || size <= 0 || !s->clientConnected)
        return 0;
    // Only a validate value of exactly 1 asks for validation; other values send a plain relay.
    int sent = ClientSend(s, kTypeUser, validate == 1 ? kValidate : kRelay, 0, data, static_cast<std::uint32_t>(size));
    if (sent == static_cast<int>(kHeaderSize) + size)
        return 1;
    ILogSystem.Msg(0, " [INetwork::SendData] Error: %d bytes were sent of a total of %d\n", sent,
                   static_cast<int>(kHeaderSize) + size);
    return 0;
}

// Returns the command of the oldest waiting message, 0 when none is waiting but a thread still
// runs, or 128 when neither the client nor the server thread runs. Waiting messages are looked for
// first, so those left by an ended thread are still delivered.
int Kelvaron_INetwork::ReceiveData(char** data, unsigned int* size)
{
    NetState* s = st_;
    SDL_mutexP(s->queueLock);
    int i = 0;
    while (i < kQueueEntries && s->queue[i].state != 0 && s->queue[i].state != 1)
        i++;
    if (i == kQueueEntries || s->queue[i].state != 1)
    {
        SDL_mutexV(s->queueLock);
        return s->clientThreadState == 1 || s->serverThreadState == 1 ? 0 : 128;
    }
    QueueEntry e = s->queue[i];
    s->waiting--;
    bool transient = e.cmd == kKill || e.cmd == kClientList || e.cmd == kPing;
    // The type is tested too, because a user message's command byte comes from the peer and could
    // equal one of these values.
    if (transient && e.type == kTypeSystem)
    {
        // Gone from the queue at once: nothing for the application to free.
        s->queuedBytes -= e.size;
        delete[] e.payload;
        e.payload = 0;
        e.size = 0;
        std::memmove(&s->queue[i], &s->queue[i + 1], sizeof(QueueEntry) * (kQueueEntries - 1 - i));
        s->queue[kQueueEntries - 1] = QueueEntry();
    }
    else
        s->queue[i].state = 2;
    SDL_mutexV(s->queueLock);
    if (data)
        *data = e.payload;
    if (size)
        *size = e.size;
    // Asks for a fresh client list after a login or logout, outside queueLock because sending may
    // block. The answer arrives later as a kClientList message.
    if (e.type == kTypeSystem && (e.cmd == kLoggedIn || e.cmd == kQuit))
        QueryClientsInfo();
    return e.cmd;
}

// Finds the delivered entry by its pointer, frees it and sets the caller's pointer to null. A
// pointer that matches no delivered entry is left as it is.
void Kelvaron_INetwork::FreeData(char*& data)
{
    NetState* s = st_;
    if (!data)
        return;
    SDL_mutexP(s->queueLock);
    for (int i = 0; i < kQueueEntries && s->queue[i].state != 0; i++)
    {
        if (s->queue[i].state != 2 || s->queue[i].payload != data)
            continue;
        s->queuedBytes -= s->queue[i].size;
        delete[] s->queue[i].payload;
        // Closes the gap, since the searches here and in Enqueue take the first free slot as the
        // end of the queue.
        std::memmove(&s->queue[i], &s->queue[i + 1], sizeof(QueueEntry) * (kQueueEntries - 1 - i));
        s->queue[kQueueEntries - 1] = QueueEntry();
        data = 0;
        break;
    }
    SDL_mutexV(s->queueLock);
}

int Kelvaron_INetwork::QueryClientsInfo()
{
    return st_->clientConnected && ClientSend(st_, kTypeSystem, kClientList, 0, 0, 0) > 0 ? 1 : 0;
}

int Kelvaron_INetwork::QueryKillClient()
{
    return st_->clientConnected && ClientSend(st_, kTypeSystem, kQuit, 0, 0, 0) > 0 ? 1 : 0;
}

// Without a client connection it clears the local server's running flag and returns 0, as no
// request was sent.
int Kelvaron_INetwork::QueryKillServer()
{
    if (!st_->clientConnected)
    {
        st_->serverRunning = 0;
        return 0;
    }
    return ClientSend(st_, kTypeSystem, kKill, 0, 0, 0) > 0 ? 1 : 0;
}
