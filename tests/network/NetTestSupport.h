#ifndef KELVARON_TESTS_NETTESTSUPPORT_H
#define KELVARON_TESTS_NETTESTSUPPORT_H

// Loopback helpers of the network tests: a raw peer on a plain socket that
// writes and checks DataNets with its own reference code (zlib's CRC-32 and
// the standard library's MT19937), and a fixture with the network started.
#include "sdk/network/Kelvaron_INetwork_codec.h"
#include "support/TestSupport.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <string>
#include <vector>

namespace kelvaron_test
{

// Scrambles with the constants in force, written out independently.
inline void RefScramble(std::vector<std::uint8_t>& b)
{
    NET_ScrambleKeys k;
    Kelvaron_INetwork::GetScrambleKeys(&k);
    std::size_t words = b.size() / 4;
    for (std::size_t i = 0; i < b.size(); i++)
        b[i] ^= i < 4 * words ? static_cast<std::uint8_t>(k.word >> (8 * (i % 4))) : k.tail;
}

inline std::uint32_t Le32(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

inline void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

struct Message
{
    int type = -1, cmd = -1, aux = 0;
    std::uint32_t size = 0, check = 0;
    std::string payload;
};

// A peer on a raw blocking socket with its own generators.
class RawPeer
{
public:
    ~RawPeer()
    {
        StopAnswering();
        Close();
    }
    // A thread that reads everything and answers pings, as a live client
    // does, for peers that only send.
    void StartAnswering()
    {
        answering_ = true;
        answerer_ = std::thread([this] {
            Message m;
            while (answering_)
            {
                pollfd p = {fd_, POLLIN, 0};
                if (poll(&p, 1, 50) <= 0)
                    continue;
                if (!Read(&m, 1000))
                    return;
                if (m.type == 32 && m.cmd == 48)
                    Send(32, 48, m.aux, "");
            }
        });
    }
    void StopAnswering()
    {
        answering_ = false;
        if (answerer_.joinable())
            answerer_.join();
    }
    bool Connect(unsigned short port)
    {
        fd_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }
    void Adopt(int fd) { fd_ = fd; }
    void Close()
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    int fd() const { return fd_; }
    bool SendRaw(const std::vector<std::uint8_t>& bytes)
    {
        std::lock_guard<std::mutex> hold(sendLock_);
        std::size_t off = 0;
        while (off < bytes.size())
        {
            ssize_t n = send(fd_, bytes.data() + off, bytes.size() - off, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            off += static_cast<std::size_t>(n);
        }
        return true;
    }
    // The plain message with the check and sequence a user message needs.
    static std::vector<std::uint8_t> Plain(int type, int cmd, int aux, const std::string& payload, std::uint32_t check = 0)
    {
        std::vector<std::uint8_t> b(12 + payload.size());
        b[0] = static_cast<std::uint8_t>(type);
        b[1] = static_cast<std::uint8_t>(cmd);
        b[2] = static_cast<std::uint8_t>(aux);
        b[3] = static_cast<std::uint8_t>(aux >> 8);
        Put32(&b[4], static_cast<std::uint32_t>(payload.size()));
        Put32(&b[8], check);
        std::memcpy(b.data() + 12, payload.data(), payload.size());
        return b;
    }
    static std::uint32_t RefCheck(const std::vector<std::uint8_t>& plain)
    {
        std::vector<std::uint8_t> h(plain.begin(), plain.begin() + 12);
        Put32(&h[8], 0);
        std::uint32_t sum = static_cast<std::uint32_t>(crc32(0, h.data(), 12));
        if (plain.size() > 12)
            sum += static_cast<std::uint32_t>(crc32(0, plain.data() + 12, static_cast<uInt>(plain.size() - 12)));
        return sum;
    }
    bool Send(int type, int cmd, int aux, const std::string& payload)
    {
        std::vector<std::uint8_t> b = Plain(type, cmd, aux, payload);
        std::lock_guard<std::mutex> hold(seqLock_);
        if (type == 64)
        {
            std::uint16_t seq = static_cast<std::uint16_t>(send_());
            b[2] = static_cast<std::uint8_t>(seq);
            b[3] = static_cast<std::uint8_t>(seq >> 8);
            Put32(&b[8], RefCheck(b));
        }
        RefScramble(b);
        return SendRaw(b);
    }
    bool Login(const std::string& name, unsigned password)
    {
        return Send(32, 38, static_cast<int>(password & 0xFFFF), name + std::string(1, '\0'));
    }
    // Reads n bytes within ms; false on time-out or end of stream.
    bool ReadBytes(std::uint8_t* out, std::size_t n, int ms)
    {
        std::size_t got = 0;
        while (got < n)
        {
            pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0)
                return false;
            ssize_t r = recv(fd_, out + got, n - got, 0);
            if (r <= 0)
                return false;
            got += static_cast<std::size_t>(r);
        }
        return true;
    }
    // The next message, unscrambled; user messages are checked against the
    // reference CRC and receive sequence (checkOk/sequenceOk report it).
    bool Read(Message* m, int ms = 3000)
    {
        std::vector<std::uint8_t> b(12);
        if (!ReadBytes(b.data(), 12, ms))
            return false;
        NET_ScrambleKeys k;
        Kelvaron_INetwork::GetScrambleKeys(&k);
        RefScramble(b);
        std::uint32_t size = Le32(&b[4]);
        if (size > 0x400000 - 12)
            return false;
        std::vector<std::uint8_t> p(size);
        if (size && !ReadBytes(p.data(), size, ms))
            return false;
        RefScramble(p);   // 12 is a multiple of 4: the payload unscrambles on its own
        b.insert(b.end(), p.begin(), p.end());
        m->type = b[0];
        m->cmd = b[1];
        m->aux = b[2] | (b[3] << 8);
        m->size = size;
        m->check = Le32(&b[8]);
        m->payload.assign(p.begin(), p.end());
        if (m->type == 64)
        {
            checkOk = m->check == RefCheck(b);
            sequenceOk = m->aux == static_cast<int>(recv_() & 0xFFFF);
        }
        return true;
    }
    // Reads until a message of type/cmd arrives, answering pings.
    bool ReadUntil(int type, int cmd, Message* m, int ms = 3000)
    {
        for (int i = 0; i < 10000; i++)
        {
            if (!Read(m, ms))
                return false;
            if (m->type == 32 && m->cmd == 48 && !(type == 32 && cmd == 48))
            {
                Send(32, 48, m->aux, "");
                continue;
            }
            if (m->type == type && m->cmd == cmd)
                return true;
        }
        return false;
    }
    // Logs in and seeds the generators from the accept: the answer's cmd.
    int LoginAndSeed(const std::string& name, unsigned password)
    {
        Message m;
        if (!Login(name, password) || !Read(&m))
            return -1;
        if (m.cmd == 36)
        {
            send_.seed(static_cast<std::uint32_t>(m.aux));
            recv_.seed(static_cast<std::uint32_t>(m.aux));
        }
        else
            refusal = m.aux;
        return m.cmd;
    }
    // True when the server closed this connection within ms.
    bool ClosedByPeer(int ms)
    {
        std::uint8_t b[4096];
        for (int i = 0; i < 100000; i++)
        {
            pollfd p = {fd_, POLLIN, 0};
            if (poll(&p, 1, ms) <= 0)
                return false;
            ssize_t r = recv(fd_, b, sizeof(b), 0);
            if (r <= 0)
                return true;
        }
        return false;
    }
    void SeedBoth(std::uint32_t seed)
    {
        send_.seed(seed);
        recv_.seed(seed);
    }

    bool checkOk = false, sequenceOk = false;
    int refusal = -1;

private:
    int fd_ = -1;
    std::mt19937 send_, recv_;
    std::mutex sendLock_, seqLock_;   // seqLock_: sequence value and bytes go out in the same order
    std::atomic<bool> answering_{false};
    std::thread answerer_;
};

// A port that was free a moment ago (the kernel's choice).
inline unsigned short FreePort()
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

inline int OpenFds()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    while (d && readdir(d))
        n++;
    if (d)
        closedir(d);
    return n;
}

// Library and network started (time-out 500 ms); the server, when a test
// starts one, listens on port().
class NetworkTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        ASSERT_EQ(1, INetwork->Init(5));
        INetwork->SetTimeOut(500);
    }
    void TearDown() override
    {
        INetwork->Quit();
        LibraryTest::TearDown();
    }
    // Starts a server on a kernel-chosen port, retrying when another test took it.
    void StartServer(unsigned password = 7)
    {
        for (int i = 0; i < 20; i++)
        {
            port_ = FreePort();
            if (INetwork->CreateServer(port_, password, 0) == 1)
                return;
        }
        FAIL() << "no server";
    }
    int Connect(const char* name, unsigned password = 7)
    {
        char host[] = "127.0.0.1";
        std::string n(name);
        return INetwork->ConnectTo(host, port_, &n[0], password);
    }
    // The next DataNet the local client delivers within about ms, skipping
    // pings and list updates (those carry no payload) unless one is wanted.
    int Receive(char** data, unsigned* size, int ms = 3000, int wanted = 0)
    {
        for (int waited = 0; waited < ms; waited += 5)
        {
            int cmd = INetwork->ReceiveData(data, size);
            if ((wanted && cmd == wanted) || (cmd != 0 && cmd != 46 && cmd != 48))
                return cmd;
            if (cmd == 0)
                SDL_Delay(5);
        }
        return 0;
    }
    std::string NetLog() const { return ReadFile(dir_ + "/Network.log"); }
    unsigned short port_ = 0;
};

} // namespace kelvaron_test

#endif
