#ifndef KELVARON_INETWORK_STATE_H
#define KELVARON_INETWORK_STATE_H

// Private state of the network interface, shared by its sources.
#include "Kelvaron_INetwork.h"
#include "Kelvaron_INetwork_codec.h"

#include <SDL.h>
#include <SDL_net.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class Kelvaron_ILogSystem;

namespace kelvaron
{
namespace net
{

const int kQueueEntries = 512;
const int kMaxClients = 7;             // logins accepted at once
const int kTableEntries = 8;           // what the refusal reports as the limit
const int kPingSamples = 10;
const int kPingIntervalMs = 1000;
const int kWaitMs = 200;               // longest single wait of either thread
const int kMaxPendingLogins = 16;      // connections accepted but not yet logged in
// Bytes a client's reception queue may hold; past it DataNets are dropped
// and counted as with a full queue.
const std::size_t kMaxQueuedBytes = 64u << 20;
// Unsent bytes for one client. Above the soft mark the server stops reading
// from clients (a slow reader slows the senders down); a client above the
// hard mark, or whose unsent bytes have not moved for kStallTimeOuts
// time-outs, is dropped. Reading stops within one client's read budget of the soft mark,
// so the hard mark leaves room for one more largest message.
const std::size_t kSoftPendingOutput = kMaxMessage;
// A client whose unsent bytes have not moved for this many time-outs does not
// read. A busy reader on a loaded machine can pause for a time-out; a sender
// waits one time-out longer than that before it gives up.
const int kStallTimeOuts = 4;
const int kSendTimeOuts = kStallTimeOuts + 1;
const std::size_t kMaxPendingOutput = 3 * static_cast<std::size_t>(kMaxMessage);

struct Stats
{
    int systemIn, userIn;
    std::uint64_t bytesIn;     // headers included
    int systemOut, userOut;
    std::uint64_t bytesOut;
};

struct QueueEntry
{
    std::uint8_t type, cmd;
    std::uint16_t state;       // 0 free, 1 received, 2 handed to the application
    std::uint32_t size;        // payload bytes
    std::uint32_t check;
    char* payload;             // owned until FreeData; null without payload
};

// A message waiting in a client's output: its own scrambled header and a
// scrambled payload that may be shared with other clients' outputs (a relayed
// payload goes out as it came in: scrambling depends only on the position
// within the payload, and every header is 12 bytes).
struct OutMessage
{
    std::uint8_t head[kHeaderSize];
    std::shared_ptr<const PayloadBuffer> body;   // shared; null without payload
    std::uint32_t bodySize;
    std::size_t size() const { return kHeaderSize + bodySize; }
};

// A client of the server: its socket, identity, ping samples, generators and
// the per-client buffers that keep one slow or hostile peer from stalling the
// server thread.
struct ServerClient
{
    TCPsocket sock = 0;        // owned
    int fd = -1;               // the descriptor inside sock
    char name[kNameSize] = {};
    unsigned int ip = 0;       // host order
    int samples[kPingSamples] = {};   // ms
    int sampleIndex = 0;
    unsigned int pingSent = 0;        // ms (SDL ticks) of the last ping sent
    unsigned char pingPending = 0;    // 1 until any byte arrives after it
    unsigned int quietSince = 0;      // ms, start of the silence measured against the time-out
    unsigned int lastDrain = 0;       // ms, when unsent bytes last moved (or appeared)
    Mt19937 send, recv;
    MessageReader reader;
    std::deque<OutMessage> out;   // not yet sent, in order
    std::size_t outOffset = 0;    // bytes of out.front() already sent
    std::size_t outBytes = 0;     // unsent bytes in out
};

// A connection accepted but not logged in yet.
struct PendingLogin
{
    TCPsocket sock = 0;        // owned
    int fd = -1;
    unsigned int ip = 0;
    unsigned int started = 0;  // ms (SDL ticks)
    MessageReader reader;
};

} // namespace net
} // namespace kelvaron

struct NetState
{
    // Client generators (seeded from the accept's aux).
    kelvaron::Mt19937 clientSend, clientRecv;
    int (*callback)(char*, int) = 0;

    SDL_mutex* socketLock = 0;     // host look-ups, connects, accepts, closes
    SDL_mutex* queueLock = 0;      // reception queue and its counters
    SDL_mutex* listLock = 0;       // client table, client lists, ping samples
    SDL_mutex* acceptGate = 0;     // a local client's connect before the local accept
    SDL_mutex* outStatsLock = 0;
    SDL_mutex* inStatsLock = 0;
    SDL_mutex* settingsLock = 0;   // features, simulated delay, time-out
    SDL_mutex* sendLock = 0;       // one client message at a time on the socket

    int waiting = 0, maxPopulation = 0, dropped = 0;
    std::size_t queuedBytes = 0;   // payload bytes held by the queue
    kelvaron::net::Stats clientStats = {}, serverStats = {};

    Kelvaron_ILogSystem* netLog = 0;   // owned; "Network.log" while initialised

    unsigned char initialised = 0;
    std::atomic<int> serverRunning{0};   // cleared to stop the server thread
    std::atomic<int> clientConnected{0}; // cleared to stop the client thread
    std::atomic<int> clientThreadState{0}, serverThreadState{0};   // 0 never, 1 running, 2 ended
    int logLevel = 0;

    unsigned int serverIP = 0;     // host order
    unsigned int remoteIP = 0;     // the server a client connected to
    unsigned short serverPort = 0, remotePort = 0;
    unsigned int password = 0;

    SDL_Thread* serverThread = 0;
    SDL_Thread* clientThread = 0;

    char userName[kelvaron::net::kNameSize] = {};
    int timeOut = 2000;            // ms, at least 500
    int features = 0;              // bit 1: refuse logins with reason 5
    int simDelay = 0;              // ms, 0..2500

    TCPsocket listenSock = 0;      // owned by the server thread once it runs
    int listenFd = -1;             // non-blocking
    TCPsocket clientSock = 0;      // owned
    int clientFd = -1;
    SDLNet_SocketSet clientSet = 0;
    int wakePipe[2] = {-1, -1};    // a byte written wakes the server thread

    // Server thread only; entries are read by the application under listLock.
    std::vector<kelvaron::net::ServerClient*> clients;   // table order, at most 7
    std::vector<kelvaron::net::PendingLogin*> pending;   // server thread only
    kelvaron::Mt19937 seedGen;     // connection seeds; apart from Kelvaron.Rand

    kelvaron::net::QueueEntry queue[kelvaron::net::kQueueEntries] = {};
    sClientInfo list[kelvaron::net::kListEntries] = {};   // last list received (client)
    sClientInfo listOut[kelvaron::net::kListEntries] = {};   // handed out by GetClientsInfo
    unsigned int lastPingRound = 0;   // ms (SDL ticks)
};

namespace kelvaron
{
namespace net
{

// Writes to "Network.log" (when open).
void NetLog(NetState* s, signed char level, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// The descriptor of an SDL_net TCP socket, verified against the socket's
// peer address (or its listening port); -1 when it cannot be found.
int SocketFd(TCPsocket sock);

// Sends a whole buffer before deadline (SDL ticks); false on a short send.
bool SendAll(int fd, const std::uint8_t* data, std::size_t size, unsigned int deadline);

// Reads one message before deadline (SDL ticks), or while *keepGoing is set
// when given; 0, or the protocol's error bits (header, size, payload read).
int ReceiveMessage(int fd, MessageReader* reader, unsigned int deadline, const std::atomic<int>* keepGoing);

void CountIn(NetState* s, Stats* stats, const Header& h);
void CountOut(NetState* s, Stats* stats, const Header& h);

// Server thread body and its stop.
int ServerThread(void* state);
void ServerCloseAll(NetState* s);
void BuildClientInfo(NetState* s, sClientInfo out[kListEntries], int* count, bool log);

// Client thread body, queue handling and close.
int ClientThread(void* state);
void ClientClose(NetState* s);
// Sends one client message under the send lock; the bytes sent or 0.
int ClientSend(NetState* s, std::uint8_t type, std::uint8_t cmd, std::uint16_t aux, const void* payload,
               std::uint32_t size);
void QueueClear(NetState* s);

} // namespace net
} // namespace kelvaron

#endif
