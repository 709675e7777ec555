// The network server on loopback, side by side with plain SDL_net TCP (the
// floor any protocol on it pays) and ENet's reliable stream. Our clients are
// protocol peers on plain sockets built on the SDK's DataNet codec, so that
// several can run in one process (the interface has one client).
//   Raw/PingPong64        one SDL_net socket, 64 B echoed
//   Raw/Stream64, 1MiB    one SDL_net socket, one way
//   Raw/RelayPingPong64   two SDL_net clients through a socket-set relay
//   Raw/Relay1to6         one sender, six receivers through that relay
//   ENet/Stream64         ENet reliable packets, one way
//   Ours/PingPong64       two clients through our server (user data relayed)
//   Ours/Stream4MiB       4 MiB messages from one client to another
//   Ours/Relay7x500       7 clients, each 500 messages/s of 64 B for 2 s:
//                         delivered fraction and p99 relay latency
#include "Kelvaron.h"
#include "sdk/network/Kelvaron_INetwork_codec.h"

#include <SDL_net.h>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

using namespace kelvaron::net;

namespace
{

// Binding to port 0 lets the kernel choose a free port, and getsockname reads back which one. The
// result is in host byte order. The port is not reserved once the socket is closed, so callers
// open it straight away.
unsigned short FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    socklen_t len = sizeof(a);
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    close(fd);
    return ntohs(a.sin_port);
}

// The steady clock does not jump when the system time is set, and all threads of the process share
// it. A time taken in a sending thread can therefore be subtracted in a receiving one.
double NowUs()
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// ---- plain SDL_net ----

bool RecvAll(TCPsocket s, void* data, int n)
{
    char* p = static_cast<char*>(data);
    while (n > 0)
    {
        // TCP keeps no message boundaries: 64 bytes may arrive as 40 and then 24, so reading goes
        // on until n bytes are there. A closed connection or an error gives false, even if part of
        // the data has come.
        int r = SDLNet_TCP_Recv(s, p, n);
        if (r <= 0)
            return false;
        p += r;
        n -= r;
    }
    return true;
}

// Both ends of one loopback connection plus the listening socket. A zero member means closed or
// never opened, and the destructor skips it; whoever closes a socket early must set its member to
// 0.
struct RawPair
{
    TCPsocket listen = 0, client = 0, server = 0;
    bool Open()
    {
        IPaddress ip;
        // A null host prepares the address for listening. The port inside IPaddress is in network
        // byte order, hence SDLNet_Read16 when it is passed on below.
        SDLNet_ResolveHost(&ip, 0, FreePort());
        listen = SDLNet_TCP_Open(&ip);
        IPaddress to;
        SDLNet_ResolveHost(&to, "127.0.0.1", SDLNet_Read16(&ip.port));
        client = SDLNet_TCP_Open(&to);
        // SDLNet_TCP_Accept returns null at once when no connection is waiting, so it is polled,
        // with 1 ms between tries, for about a second at most.
        for (int i = 0; i < 1000 && !server; i++)
        {
            server = SDLNet_TCP_Accept(listen);
            if (!server)
                SDL_Delay(1);
        }
        return listen && client && server;
    }
    ~RawPair()
    {
        for (TCPsocket s : {client, server, listen})
            if (s)
                SDLNet_TCP_Close(s);
    }
};

// The main thread sends 64 bytes and waits for them to come back from the echo thread, so one
// iteration is one full round trip with a single message under way.
void RawPingPong(benchmark::State& state)
{
    RawPair p;
    if (!p.Open())
        return state.SkipWithError("no sockets");
    std::thread echo([&] {
        char b[64];
        while (RecvAll(p.server, b, 64) && SDLNet_TCP_Send(p.server, b, 64) == 64)
        {
        }
    });
    char b[64] = {1};
    for (auto _ : state)
    {
        SDLNet_TCP_Send(p.client, b, 64);
        RecvAll(p.client, b, 64);
    }
    // Closing the client makes the echo's blocking read fail, which ends its loop; joining before
    // that would wait for ever. The zero keeps the destructor from closing the socket a second
    // time.
    SDLNet_TCP_Close(p.client);
    p.client = 0;
    echo.join();
    state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void RawStream(benchmark::State& state)
{
    const int size = static_cast<int>(state.range(0));
    RawPair p;
    if (!p.Open())
        return state.SkipWithError("no sockets");
    // The sink counts bytes, not messages, since one read may return part of a message or several
    // together.
    std::atomic<long long> got{0};
    std::thread sink([&] {
        std::vector<char> b(1 << 20);
        int r;
        while ((r = SDLNet_TCP_Recv(p.server, b.data(), static_cast<int>(b.size()))) > 0)
            got += r;
    });
    std::vector<char> msg(size, 'r');
    long long sent = 0;
    for (auto _ : state)
    {
        SDLNet_TCP_Send(p.client, msg.data(), size);
        sent += size;
    }
    // A send returns once the system has taken the data, so bytes may still be on their way. The
    // connection is closed after the sink has counted them all.
    while (got < sent)
        std::this_thread::yield();
    SDLNet_TCP_Close(p.client);
    p.client = 0;
    sink.join();
    state.SetBytesProcessed(sent);
    state.SetItemsProcessed(state.iterations());
}

// A socket-set relay: what one client sends goes to every other client.
struct RawRelay
{
    // server[i] is the accepted end of clients[i]. The benchmarks use the clients; the relay
    // thread uses the server ends.
    TCPsocket listen = 0;
    std::vector<TCPsocket> clients, server;
    std::thread thread;
    std::atomic<bool> stop{false};
    // The relay reads blocks of this fixed size, so each client must send whole messages of that
    // length: a shorter one would leave Run waiting for the rest.
    int msgSize = 64;

    bool Open(int n)
    {
        IPaddress ip;
        SDLNet_ResolveHost(&ip, 0, FreePort());
        listen = SDLNet_TCP_Open(&ip);
        IPaddress to;
        SDLNet_ResolveHost(&to, "127.0.0.1", SDLNet_Read16(&ip.port));
        // Each connection is accepted before the next is made, which keeps the two vectors in the
        // same order.
        for (int i = 0; i < n; i++)
        {
            clients.push_back(SDLNet_TCP_Open(&to));
            TCPsocket s = 0;
            for (int k = 0; k < 1000 && !s; k++)
                if (!(s = SDLNet_TCP_Accept(listen)))
                    SDL_Delay(1);
            server.push_back(s);
        }
        // The thread starts after both vectors are filled, because Run walks through server
        // without a lock.
        thread = std::thread([this] { Run(); });
        return listen != 0;
    }
    void Run()
    {
        SDLNet_SocketSet set = SDLNet_AllocSocketSet(static_cast<int>(server.size()));
        for (TCPsocket s : server)
            SDLNet_TCP_AddSocket(set, s);
        std::vector<char> b(msgSize);
        while (!stop)
        {
            // The 50 ms limit brings an idle relay back to the test of stop; without it the join
            // in the destructor could wait for ever.
            if (SDLNet_CheckSockets(set, 50) <= 0)
                continue;
            for (TCPsocket s : server)
            {
                // RecvAll blocks, so a socket with nothing to read must be skipped or it would
                // hold up the others.
                if (!SDLNet_SocketReady(s))
                    continue;
                // One closed or failed client ends the relay for all of them.
                if (!RecvAll(s, b.data(), msgSize))
                    return SDLNet_FreeSocketSet(set);
                for (TCPsocket o : server)
                    if (o != s)
                        SDLNet_TCP_Send(o, b.data(), msgSize);
            }
        }
        SDLNet_FreeSocketSet(set);
    }
    ~RawRelay()
    {
        // The relay thread has to be finished before its sockets are closed. It may have been
        // joined already, as RawRelay1to6 does, hence the joinable test.
        stop = true;
        if (thread.joinable())
            thread.join();
        for (TCPsocket s : clients)
            SDLNet_TCP_Close(s);
        for (TCPsocket s : server)
            if (s)
                SDLNet_TCP_Close(s);
        SDLNet_TCP_Close(listen);
    }
};

// One round trip crosses the relay twice: client 0 to client 1, and the echo back again. Compared
// with RawPingPong it shows the cost of the extra hop.
void RawRelayPingPong(benchmark::State& state)
{
    RawRelay r;
    if (!r.Open(2))
        return state.SkipWithError("no relay");
    std::atomic<bool> done{false};
    std::thread back([&] {
        char b[64];
        while (!done && RecvAll(r.clients[1], b, 64))
            SDLNet_TCP_Send(r.clients[1], b, 64);
    });
    char b[64] = {2};
    for (auto _ : state)
    {
        SDLNet_TCP_Send(r.clients[0], b, 64);
        RecvAll(r.clients[0], b, 64);
    }
    // Set before the last message goes out: an echo blocked in its read wakes, sends once more and
    // then finds done true.
    done = true;
    SDLNet_TCP_Send(r.clients[0], b, 64);   // wakes the echo so it sees done
    back.join();
    state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void RawRelay1to6(benchmark::State& state)
{
    RawRelay r;
    if (!r.Open(7))
        return state.SkipWithError("no relay");
    std::atomic<long long> got{0};
    std::vector<std::thread> sinks;
    for (int i = 1; i < 7; i++)
        sinks.emplace_back([&, i] {
            char b[64];
            while (RecvAll(r.clients[i], b, 64))
                got++;
        });
    char b[64] = {3};
    long long sent = 0;
    for (auto _ : state)
    {
        SDLNet_TCP_Send(r.clients[0], b, 64);
        sent++;
    }
    // Each message sent is counted once by each of six sinks, so 1,000 messages are complete at
    // 6,000.
    while (got < sent * 6)
        std::this_thread::yield();
    // The relay thread is joined first because it still uses the server sockets. Closing them then
    // ends the sinks' reads, and the zeros tell the destructor to leave them alone.
    r.stop = true;
    r.thread.join();
    for (TCPsocket& s : r.server)
    {
        SDLNet_TCP_Close(s);
        s = 0;
    }
    for (std::thread& t : sinks)
        t.join();
    // Counts the messages going into the relay, not the six copies coming out.
    state.counters["in/s"] = benchmark::Counter(static_cast<double>(sent), benchmark::Counter::kIsRate);
}

// ---- ENet ----

void ENetStream(benchmark::State& state)
{
    if (enet_initialize() != 0)
        return state.SkipWithError("no ENet");
    ENetAddress address;
    enet_address_set_host(&address, "127.0.0.1");
    address.port = FreePort();
    ENetHost* server = enet_host_create(&address, 4, 1, 0, 0);
    ENetHost* client = enet_host_create(0, 1, 1, 0, 0);
    // This starts the connection; the handshake proceeds while both hosts are serviced. The sink
    // thread therefore has to run before the client waits for its connect event.
    ENetPeer* peer = client ? enet_host_connect(client, &address, 1, 0) : 0;
    if (!server || !peer)
        return state.SkipWithError("no ENet hosts");
    std::atomic<long long> got{0};
    std::atomic<bool> stop{false};
    std::thread sink([&] {
        ENetEvent ev;
        // enet_host_service waits up to 5 ms for an event, so a quiet sink still looks at stop
        // regularly. A received packet belongs to the receiver, who must destroy it.
        while (!stop)
            while (enet_host_service(server, &ev, 5) > 0)
                if (ev.type == ENET_EVENT_TYPE_RECEIVE)
                {
                    got++;
                    enet_packet_destroy(ev.packet);
                }
    });
    ENetEvent ev;
    while (enet_host_service(client, &ev, 1000) > 0 && ev.type != ENET_EVENT_TYPE_CONNECT)
    {
    }
    char b[64] = {4};
    long long sent = 0;
    for (auto _ : state)
    {
        // The packet gets its own copy of b, and after a successful send ENet owns and frees it.
        enet_peer_send(peer, 0, enet_packet_create(b, 64, ENET_PACKET_FLAG_RELIABLE));
        // Sending just queues the packet. Servicing the host every 64 messages puts the queue on
        // the wire and takes in acknowledgements; the timeout of 0 keeps it from waiting.
        if (++sent % 64 == 0)
            while (enet_host_service(client, &ev, 0) > 0)
            {
            }
    }
    // Servicing goes on after the loop because queued packets and resends depend on it. The limit
    // on the calls ends the wait even if some messages do not arrive, and the rate below uses the
    // number received.
    for (int i = 0; i < 200000 && got < sent; i++)
        enet_host_service(client, &ev, 1);
    // An ENet host must not be used by two threads at once, so the sink is joined before the
    // server host is destroyed.
    stop = true;
    sink.join();
    enet_peer_reset(peer);
    enet_host_destroy(client);
    enet_host_destroy(server);
    enet_deinitialize();
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(got), benchmark::Counter::kIsRate);
}

// ---- our server ----

// A protocol client on a plain blocking socket.
struct Peer
{
    // -1 means no socket yet; the destructor closes anything else.
    int fd = -1;
    // One generator for each direction, both seeded in Login from the aux field of the server's
    // answer. User messages are built with send and checked with recv; system messages use
    // neither.
    kelvaron::Mt19937 send, recv;
    MessageReader reader;
    std::vector<std::uint8_t> out;

    bool Login(unsigned short port, const char* name)
    {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        // Turns off Nagle's algorithm, so a small message is not held back until earlier data is
        // acknowledged.
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) != 0)
            return false;
        Header h;
        h.type = kTypeSystem;
        h.cmd = kLogin;
        h.aux = 1;
        // The name travels with its closing zero: "peer0" has size 6.
        h.size = static_cast<std::uint32_t>(strlen(name) + 1);
        // There is no seed before the server accepts, so the login is built without a generator.
        BuildMessage(&out, h, name, 0, CurrentKeys());
        if (!SendAll())
            return false;
        if (!Read() || reader.header().cmd != kAccepted)
            return false;
        // Both generators must be seeded before the first user message in either direction.
        send.Seed(reader.header().aux);
        recv.Seed(reader.header().aux);
        return true;
    }
    bool SendAll()
    {
        std::size_t off = 0;
        while (off < out.size())
        {
            // send may take part of the buffer, so off moves on until everything has gone.
            // MSG_NOSIGNAL turns a connection closed by the other side into an error result;
            // otherwise SIGPIPE would end the program.
            ssize_t n = ::send(fd, out.data() + off, out.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            off += static_cast<std::size_t>(n);
        }
        return true;
    }
    bool SendUser(const void* data, std::uint32_t size)
    {
        Header h;
        h.type = kTypeUser;
        h.cmd = kRelay;
        h.size = size;
        return BuildMessage(&out, h, data, &send, CurrentKeys()) && SendAll();
    }
    // The next message; pings are answered, user data is checked.
    bool Read()
    {
        for (;;)
        {
            // The reader is reset for each message, so callers take what they need from header()
            // and payload() before reading again.
            reader.Reset();
            MessageReader::Status st = MessageReader::kNeedMore;
            while (st == MessageReader::kNeedMore)
            {
                // The reader supplies the place and the room for the next bytes, and Commit tells
                // whether they complete the message. A message may take many turns of this loop.
                std::size_t room = 0;
                std::uint8_t* to = reader.Space(&room);
                ssize_t n = ::recv(fd, to, room, 0);
                if (n <= 0)
                    return false;
                st = reader.Commit(static_cast<std::size_t>(n), CurrentKeys());
            }
            if (st == MessageReader::kBroken)
                return false;
            const Header& h = reader.header();
            // The ping's own header goes back without a payload, and the loop carries on with the
            // next message, so callers do not see pings.
            if (h.type == kTypeSystem && h.cmd == kPing)
            {
                Header back = h;
                BuildMessage(&out, back, 0, 0, CurrentKeys());
                SendAll();
                continue;
            }
            // A failed checksum is treated like a lost connection: Read gives false and the
            // callers' loops end.
            if (h.type == kTypeUser && VerifyUserCrc(h, reader.payloadCrc(), &recv) != 0)
                return false;
            return true;
        }
    }
    // Reads until a user message arrives.
    bool ReadUser()
    {
        // System messages other than pings are dropped here.
        while (Read())
            if (reader.header().type == kTypeUser)
                return true;
        return false;
    }
    ~Peer()
    {
        if (fd >= 0)
            close(fd);
    }
};

struct OurServer
{
    unsigned short port = 0;
    bool Start()
    {
        for (int i = 0; i < 10; i++)
        {
            // Another program may take the port between FreePort and CreateServer, so up to ten
            // ports are tried.
            port = FreePort();
            if (INetwork->CreateServer(port, 1, 0) == 1)
                return true;
        }
        return false;
    }
    ~OurServer() { INetwork->Quit(); }
};

bool StartOurs(OurServer* s, std::vector<Peer>* peers, int n)
{
    INetwork->Init(0);
    INetwork->SetTimeOut(5000);
    if (!s->Start())
        return false;
    // All peers are created before the first login. Growing the vector later would copy connected
    // peers, and destroying the old ones would close the sockets the copies still use.
    peers->resize(n);
    for (int i = 0; i < n; i++)
    {
        char name[16];
        snprintf(name, sizeof(name), "peer%d", i);
        if (!(*peers)[i].Login(s->port, name))
            return false;
    }
    return true;
}

void OursPingPong(benchmark::State& state)
{
    // Declared before the peers and so destroyed after them: their sockets are closed before the
    // server quits.
    OurServer server;
    std::vector<Peer> peers;
    if (!StartOurs(&server, &peers, 2))
        return state.SkipWithError("no server");
    std::atomic<bool> done{false};
    std::thread back([&] {
        while (!done && peers[1].ReadUser())
            peers[1].SendUser(peers[1].reader.payload(), 64);
    });
    char b[64] = {5};
    for (auto _ : state)
    {
        peers[0].SendUser(b, 64);
        peers[0].ReadUser();
    }
    // As in RawRelayPingPong, done is set first and one more message then wakes the echo thread.
    done = true;
    peers[0].SendUser(b, 64);
    back.join();
    state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

void OursStream4MiB(benchmark::State& state)
{
    OurServer server;
    std::vector<Peer> peers;
    if (!StartOurs(&server, &peers, 2))
        return state.SkipWithError("no server");
    const std::uint32_t size = kMaxPayload;   // the largest message: 4 MiB with its header
    std::atomic<long long> got{0};
    std::thread sink([&] {
        while (peers[1].ReadUser())
            got++;
    });
    std::vector<char> msg(size, 'm');
    long long sent = 0;
    for (auto _ : state)
    {
        peers[0].SendUser(msg.data(), size);
        sent++;
    }
    while (got < sent)
        std::this_thread::yield();
    // shutdown makes the sink's blocked recv return, while the descriptor itself stays open until
    // the Peer destructor closes it.
    shutdown(peers[1].fd, SHUT_RDWR);
    sink.join();
    state.SetBytesProcessed(sent * size);
}

void OursRelay7x500(benchmark::State& state)
{
    const int kClients = 7, kRate = 500, kSeconds = 2;
    for (auto _ : state)
    {
        OurServer server;
        std::vector<Peer> peers;
        if (!StartOurs(&server, &peers, kClients))
            return state.SkipWithError("no server");
        std::atomic<long long> delivered{0};
        // Each reader appends to its own vector, so no lock is needed; the vectors are merged
        // after the readers have been joined.
        std::vector<std::vector<double>> latencies(kClients);
        // Every message reaches the six other clients: 7 * 6 * 500 * 2 = 42,000 deliveries.
        const long long expected = static_cast<long long>(kClients) * (kClients - 1) * kRate * kSeconds;
        std::atomic<bool> stop{false};
        std::vector<std::thread> readers, senders;
        for (int i = 0; i < kClients; i++)
            readers.emplace_back([&, i] {
                while (!stop && peers[i].ReadUser())
                {
                    double sentAt;
                    // The first eight bytes of the payload hold the sending time, copied out
                    // because the payload need not be aligned for a double.
                    std::memcpy(&sentAt, peers[i].reader.payload(), sizeof(sentAt));
                    latencies[i].push_back(NowUs() - sentAt);
                    delivered++;
                }
            });
        for (int i = 0; i < kClients; i++)
            senders.emplace_back([&, i] {
                char b[64] = {};
                double start = NowUs();
                for (int k = 0; k < kRate * kSeconds; k++)
                {
                    // One sleep per message: waking every 200 us on top of
                    // the traffic took CPU time from the server under test.
                    double due = start + k * (1e6 / kRate);
                    // Due times are counted from the start, 2,000 us apart, so message 250 is due
                    // after 500,000 us. Lateness does not add up: a sender that is behind skips
                    // the sleep until it has caught up.
                    double wait = due - NowUs();
                    if (wait > 0)
                        std::this_thread::sleep_for(std::chrono::microseconds(static_cast<long long>(wait)));
                    // Taken after the sleep, so the latency covers sending, relaying and receiving
                    // but not the wait for the due time.
                    double now = NowUs();
                    std::memcpy(b, &now, sizeof(now));
                    peers[i].SendUser(b, 64);
                }
            });
        for (std::thread& t : senders)
            t.join();
        // Messages still under way get about three more seconds; what has not arrived by then
        // lowers the delivered share.
        for (int i = 0; i < 3000 && delivered < expected; i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Readers may be blocked in recv, where they cannot see stop, so their sockets are shut
        // down as well before the join.
        stop = true;
        for (Peer& p : peers)
            shutdown(p.fd, SHUT_RDWR);
        for (std::thread& t : readers)
            t.join();
        std::vector<double> all;
        for (auto& l : latencies)
            all.insert(all.end(), l.begin(), l.end());
        std::sort(all.begin(), all.end());
        state.counters["delivered_%"] = 100.0 * static_cast<double>(delivered) / static_cast<double>(expected);
        state.counters["p50_ms"] = all.empty() ? -1 : all[all.size() / 2] / 1000.0;
        // With 42,000 samples this is element 41,580 of the sorted list. The index stays below the
        // size for any non-empty list; -1 stands for no samples. Dividing by 1,000 turns
        // microseconds into milliseconds.
        state.counters["p99_ms"] = all.empty() ? -1 : all[all.size() * 99 / 100] / 1000.0;
    }
}

// Starts the library and SDL_net before any benchmark and stops them in the opposite order.
struct Library
{
    Library()
    {
        ILogSystem.Init("bench_network.log", 0x02, 0, "network benchmark");
        Kelvaron.Init(SDL_INIT_TIMER);
        SDLNet_Init();
    }
    ~Library()
    {
        SDLNet_Quit();
        Kelvaron.Quit();
    }
};

} // namespace

int main(int argc, char** argv)
{
    Library library;
    // Much of the work is done by other threads or spent waiting on sockets, which the main
    // thread's CPU time would not show; the rates are therefore based on real time.
    benchmark::RegisterBenchmark("Raw/PingPong64", RawPingPong)->UseRealTime();
    benchmark::RegisterBenchmark("Raw/Stream64", RawStream)->Arg(64)->UseRealTime();
    benchmark::RegisterBenchmark("Raw/Stream1MiB", RawStream)->Arg(1 << 20)->UseRealTime();
    benchmark::RegisterBenchmark("Raw/RelayPingPong64", RawRelayPingPong)->UseRealTime();
    benchmark::RegisterBenchmark("Raw/Relay1to6", RawRelay1to6)->UseRealTime();
    benchmark::RegisterBenchmark("ENet/Stream64", ENetStream)->UseRealTime();
    benchmark::RegisterBenchmark("Ours/PingPong64", OursPingPong)->UseRealTime();
    benchmark::RegisterBenchmark("Ours/Stream4MiB", OursStream4MiB)->UseRealTime();
    // One iteration already lasts about two seconds at a fixed rate, and the counters describe a
    // single iteration, so it is not repeated.
    benchmark::RegisterBenchmark("Ours/Relay7x500", OursRelay7x500)->Iterations(1)->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
