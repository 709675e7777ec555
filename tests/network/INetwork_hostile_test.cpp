/*
 * Runs the network interface over real sockets against peers that break the protocol, stall or
 * fall silent. In HostileClients, RawPeer connections play clients against the real server, while
 * the interface's own client listens as "host"; FakeServer turns this round and plays the server
 * for the real client. The server tests check that the offender goes and the others are still
 * served, the client tests which result code, command or log text comes out. Malformed messages
 * are put together with Plain and RefScramble and sent raw. Some tests search the log, so its
 * wording matters here.
 */
#include "NetTestSupport.h"

#include <atomic>
#include <memory>
#include <thread>

namespace
{

using kelvaron_test::Message;
using kelvaron_test::NetworkTest;
using kelvaron_test::RawPeer;

class HostileClients : public NetworkTest
{
protected:
    // Reply 36 means an accepted login and brings the seed for the sequence values. Any other
    // reply gives null, which callers have to check.
    std::unique_ptr<RawPeer> Peer(const std::string& name)
    {
        std::unique_ptr<RawPeer> p(new RawPeer());
        if (!p->Connect(port_) || p->LoginAndSeed(name, 7) != 36)
            return nullptr;
        return p;
    }
    // A message from good reaches the hosting client.
    void ExpectRelayStillWorks(RawPeer* good, const std::string& text)
    {
        // The message leaves good as command 72 and reaches the host as 64. Login and logout
        // notices may be queued ahead of it, so up to 50 other results are taken and freed first.
        ASSERT_TRUE(good->Send(64, 72, 0, text));
        char* data = nullptr;
        unsigned size = 0;
        int cmd = 0;
        for (int i = 0; i < 50 && cmd != 64; i++)
        {
            cmd = Receive(&data, &size);
            if (cmd != 64)
                INetwork->FreeData(data);
        }
        ASSERT_EQ(64, cmd) << text;
        EXPECT_EQ(text, std::string(data, size));
        INetwork->FreeData(data);
    }
    // The hosting client hears that name logged out.
    bool HearsLogout(const std::string& name)
    {
        char* data = nullptr;
        unsigned size = 0;
        for (int i = 0; i < 50; i++)
        {
            int cmd = Receive(&data, &size);
            // 42 announces a logout, with the client's name as payload. The name is compared
            // before FreeData, after which data must not be read.
            bool match = cmd == 42 && data && name == data;
            INetwork->FreeData(data);
            if (match)
                return true;
            // Other notices are skipped, but a result of 0 ends the search.
            if (cmd == 0)
                return false;
        }
        return false;
    }
};

TEST_F(HostileClients, BrokenLoginsNeitherStallNorLeak)
{
    StartServer();
    ASSERT_EQ(1, Connect("host"));
    std::unique_ptr<RawPeer> good = Peer("good");
    ASSERT_TRUE(good);
    // good has to answer pings while the test waits elsewhere; otherwise it would be dropped as
    // silent itself.
    good->StartAnswering();
    // Taken once host and good are connected, so that their sockets belong to the baseline.
    int fds = kelvaron_test::OpenFds();

    RawPeer silent, half, longName;
    ASSERT_TRUE(silent.Connect(port_));
    ASSERT_TRUE(half.Connect(port_));
    std::vector<std::uint8_t> login = RawPeer::Plain(32, 38, 7, std::string("halfway\0", 8));
    kelvaron_test::RefScramble(login);
    // Five of 20 bytes are less than a header, so the server does not yet have the whole size
    // field, which fills bytes 4 to 7.
    login.resize(5);
    ASSERT_TRUE(half.SendRaw(login));
    // Relay goes on while both logins hang.
    ExpectRelayStillWorks(good.get(), "during hanging logins");

    ASSERT_TRUE(longName.Connect(port_));
    ASSERT_EQ(34, longName.LoginAndSeed(std::string(100, 'n'), 7)) << "oversized name";
    // 34 was the refusal of the login, and 1 is its reason: an unacceptable name.
    EXPECT_EQ(1, longName.refusal);

    std::vector<std::unique_ptr<RawPeer>> burst;
    // None of these connections sends a login, so below it is the server that has to close them.
    for (int i = 0; i < 200; i++)
    {
        burst.emplace_back(new RawPeer());
        burst.back()->Connect(port_);
    }
    ExpectRelayStillWorks(good.get(), "during a burst");
    EXPECT_TRUE(silent.ClosedByPeer(3000)) << "silent login timed out";
    EXPECT_TRUE(half.ClosedByPeer(3000)) << "half-sent login timed out";
    for (auto& b : burst)
        EXPECT_TRUE(b->ClosedByPeer(3000));
    burst.clear();
    // Server and test share one process, so the test's own ends count as open descriptors too and
    // must be closed before the comparison.
    silent.Close();
    half.Close();
    longName.Close();
    ExpectRelayStillWorks(good.get(), "after the burst");
    EXPECT_EQ(fds, kelvaron_test::OpenFds()) << "the server kept sockets of closed logins";
    EXPECT_NE(std::string::npos, NetLog().find("timed out"));
    if (HasFailure())
        std::cerr << NetLog().substr(0, 20000);
}

// bytes is a function, so a message is built when its test runs and not while the table is
// initialised.
struct AbuseCase
{
    const char* name;
    std::vector<std::uint8_t> (*bytes)();
};

std::vector<std::uint8_t> LyingSize()
{
    std::vector<std::uint8_t> b = RawPeer::Plain(64, 72, 0, "");
    // The header announces almost 4 GiB and nothing follows. The server has to drop the sender on
    // the header alone instead of waiting for the payload.
    kelvaron_test::Put32(&b[4], 0xFFFFFFF0u);
    kelvaron_test::RefScramble(b);
    return b;
}

std::vector<std::uint8_t> UnknownSystemCmd()
{
    std::vector<std::uint8_t> b = RawPeer::Plain(32, 60, 0, "");
    kelvaron_test::RefScramble(b);
    return b;
}

std::vector<std::uint8_t> UnknownType()
{
    std::vector<std::uint8_t> b = RawPeer::Plain(99, 1, 0, "xyz");
    kelvaron_test::RefScramble(b);
    return b;
}

std::vector<std::uint8_t> UserWithoutPayload()
{
    // The header is complete and uses the relay command, but a user message needs at least one
    // byte of payload.
    std::vector<std::uint8_t> b = RawPeer::Plain(64, 72, 0, "");
    kelvaron_test::RefScramble(b);
    return b;
}

std::vector<std::uint8_t> BadCheck()
{
    std::vector<std::uint8_t> b = RawPeer::Plain(64, 72, 0, "forged", 12345);
    kelvaron_test::RefScramble(b);
    return b;
}

std::vector<std::uint8_t> Garbage()
{
    std::vector<std::uint8_t> b(64);
    // The fixed seed gives the same 64 bytes in every run, so a failure can be repeated.
    std::mt19937 r(5);
    for (auto& v : b)
        v = static_cast<std::uint8_t>(r());
    return b;
}

const AbuseCase kAbuseCases[] = {
    {"lying_size", LyingSize},           {"unknown_system_cmd", UnknownSystemCmd},
    {"unknown_type", UnknownType},       {"user_without_payload", UserWithoutPayload},
    {"bad_check", BadCheck},             {"garbage", Garbage},
};

class HostileMessages : public HostileClients, public ::testing::WithParamInterface<AbuseCase>
{
};

TEST_P(HostileMessages, DropOnlyTheSender)
{
    StartServer();
    ASSERT_EQ(1, Connect("host"));
    std::unique_ptr<RawPeer> good = Peer("good"), bad = Peer("bad");
    ASSERT_TRUE(good && bad);
    good->StartAnswering();
    ASSERT_TRUE(bad->SendRaw(GetParam().bytes()));
    EXPECT_TRUE(bad->ClosedByPeer(3000));
    EXPECT_TRUE(HearsLogout("bad"));
    ExpectRelayStillWorks(good.get(), "still serving");
    EXPECT_EQ(1, INetwork->IsServer());
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileMessages, ::testing::ValuesIn(kAbuseCases),
                         [](const ::testing::TestParamInfo<AbuseCase>& i) { return std::string(i.param.name); });

TEST_F(HostileClients, ClientThatStopsReadingIsDroppedWhileOthersGetEverything)
{
    StartServer();
    ASSERT_EQ(1, Connect("host"));
    std::unique_ptr<RawPeer> good = Peer("good"), stalled = Peer("stalled");
    ASSERT_TRUE(good && stalled);
    // At 1 MiB each, up to 24 MiB wait for the client that reads nothing.
    const int kMessages = 24;
    std::atomic<int> received{0};
    std::atomic<bool> allValid{true};
    // good is read on a thread of its own because the main thread is busy sending. The time limit
    // of 5000 ends the loop if a message fails to come, so that join returns; results are kept in
    // atomics and asserted afterwards.
    std::thread reader([&] {
        Message m;
        while (received < kMessages && good->ReadUntil(64, 64, &m, 5000))
        {
            if (m.size != 1u << 20 || !good->checkOk || !good->sequenceOk)
                allValid = false;
            received++;
        }
    });
    std::vector<char> block(1 << 20, 'z');
    for (int i = 0; i < kMessages; i++)
        ASSERT_EQ(1, INetwork->SendData(block.data(), static_cast<int>(block.size()), 0)) << i;
    reader.join();
    EXPECT_EQ(kMessages, received.load()) << NetLog().substr(0, 6000);
    EXPECT_TRUE(allValid.load());
    EXPECT_TRUE(HearsLogout("stalled"));
    // Whichever comes first: its unsent bytes pass the bound, or its ping goes unanswered.
    std::string log = NetLog();
    EXPECT_TRUE(log.find("client 'stalled' does not read its data") != std::string::npos ||
                log.find("client 'stalled' doesn't respond to Ping signal") != std::string::npos);
}

TEST_F(HostileClients, SilentClientIsDroppedByPing)
{
    StartServer();
    ASSERT_EQ(1, Connect("host"));
    std::unique_ptr<RawPeer> mute = Peer("mute");   // never answers a ping
    ASSERT_TRUE(mute);
    char* data = nullptr;
    unsigned size = 0;
    // 40 announces mute's login; taking it first shows that the logout heard next follows a
    // completed login.
    ASSERT_EQ(40, Receive(&data, &size));
    INetwork->FreeData(data);
    EXPECT_TRUE(HearsLogout("mute"));
    EXPECT_NE(std::string::npos, NetLog().find("client 'mute' doesn't respond to Ping signal. Removing client."));
}

// A server of the test's own that accepts one login with seed 1234.
class FakeServer : public NetworkTest
{
protected:
    void SetUp() override
    {
        NetworkTest::SetUp();
        listen_ = socket(AF_INET, SOCK_STREAM, 0);
        // The port stays 0, so the system picks a free one; getsockname then tells which, and
        // port_ keeps it.
        sockaddr_in a = {};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(0, bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof(a)));
        ASSERT_EQ(0, ::listen(listen_, 4));
        socklen_t len = sizeof(a);
        getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    void TearDown() override
    {
        peer_.Close();
        close(listen_);
        NetworkTest::TearDown();
    }
    // Connects the interface's client; answer is sent as the login's reply.
    int ConnectWithAnswer(std::vector<std::uint8_t> answer)
    {
        // Connect returns only once the login is settled, so accepting and answering need a second
        // thread. It is joined before returning, which leaves peer_ to the test alone.
        std::thread t([&] {
            peer_.Adopt(accept(listen_, nullptr, nullptr));
            Message m;
            if (peer_.Read(&m) && m.cmd == 38)
                peer_.SendRaw(answer);
        });
        int code = Connect("me");
        t.join();
        return code;
    }
    int ConnectAccepted()
    {
        std::vector<std::uint8_t> ok = RawPeer::Plain(32, 36, 1234, "");
        kelvaron_test::RefScramble(ok);
        // The answer above carries 1234 in its aux field, and the client seeds itself from that.
        // The peer must use the same number, or its user messages would fail the sequence check.
        peer_.SeedBoth(1234);
        return ConnectWithAnswer(ok);
    }
    bool ClientEnds()
    {
        // The client ends on a thread of its own, so this polls for up to 400 × 5 ms, about two
        // seconds.
        for (int i = 0; i < 400 && INetwork->IsClient(); i++)
            SDL_Delay(5);
        return !INetwork->IsClient();
    }
    int listen_ = -1;
    RawPeer peer_;
};

struct AnswerCase
{
    const char* name;
    int type, cmd, aux;
    int code;
};

// Refusal reasons 1 to 5 become codes 10 to 14 and any other reason 15. An answer that is neither
// acceptance nor refusal gives 16.
const AnswerCase kAnswerCases[] = {
    {"invalid_name", 32, 34, 1, 10}, {"duplicate", 32, 34, 2, 11}, {"full", 32, 34, 3, 12},
    {"password", 32, 34, 4, 13},     {"closed", 32, 34, 5, 14},    {"unknown_reason", 32, 34, 9, 15},
    {"unexpected", 32, 46, 0, 16},   {"user_message", 64, 64, 0, 16},
};

class FakeServerAnswer : public FakeServer, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(FakeServerAnswer, MapsToResultCode)
{
    const AnswerCase& c = GetParam();
    std::vector<std::uint8_t> answer = RawPeer::Plain(c.type, c.cmd, c.aux, "");
    kelvaron_test::RefScramble(answer);
    EXPECT_EQ(c.code, ConnectWithAnswer(answer));
    EXPECT_EQ(0, INetwork->IsClient());
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeServerAnswer, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& i) { return std::string(i.param.name); });

TEST_F(FakeServer, OversizedAnswerIsAnInvalidDataNet)
{
    std::vector<std::uint8_t> answer = RawPeer::Plain(32, 36, 1, "");
    // Type and command say "accepted", but the size is impossible. In 32 bits 0xFFFFFFFC + 12
    // wraps to 8, so a limit applied to the sum would miss it. The code 17 sets this apart from an
    // unexpected answer, 16.
    kelvaron_test::Put32(&answer[4], 0xFFFFFFFCu);
    kelvaron_test::RefScramble(answer);
    EXPECT_EQ(17, ConnectWithAnswer(answer));
}

TEST_F(FakeServer, KillIsDeliveredOnceThenNothingRuns)
{
    ASSERT_EQ(1, ConnectAccepted());
    ASSERT_TRUE(peer_.Send(32, 44, 0, ""));
    // Waiting for the end first shows that a queued command can still be fetched from a client
    // that no longer runs; after it, ReceiveData reports 128.
    ASSERT_TRUE(ClientEnds());
    char* data = nullptr;
    unsigned size = 0;
    EXPECT_EQ(44, Receive(&data, &size));
    EXPECT_EQ(128, INetwork->ReceiveData(&data, &size));
}

TEST_F(FakeServer, LongClientListKeepsEightEntriesAndHandsNoPayload)
{
    ASSERT_EQ(1, ConnectAccepted());
    std::string list(9 * 28 + 3, 'x');
    for (int i = 0; i < 9; i++)
        kelvaron_test::Put32(reinterpret_cast<std::uint8_t*>(&list[i * 28 + 16]), 0x0A000001u + static_cast<unsigned>(i));
    ASSERT_TRUE(peer_.Send(32, 46, 0, list));
    // The odd starting values show that both are cleared for a list, whose contents are fetched
    // with GetClientsInfo instead.
    char* data = reinterpret_cast<char*>(1);
    unsigned size = 99;
    ASSERT_EQ(46, Receive(&data, &size, 3000, 46));
    EXPECT_EQ(nullptr, data);
    EXPECT_EQ(0u, size);
    sClientInfo* info = nullptr;
    ASSERT_EQ(8, INetwork->GetClientsInfo(&info));
    EXPECT_EQ(std::string(15, 'x'), info[7].name);
}

struct ServerFaultCase
{
    const char* name;
    int type, cmd;
    std::string payload;
    bool corruptCheck;
};

const ServerFaultCase kServerFaults[] = {
    {"login_notice_without_name", 32, 40, "", false},
    {"unknown_system_cmd", 32, 50, "", false},
    {"unknown_type", 17, 1, "", false},
    {"altered_user_data", 64, 64, "data", true},
};

class FakeServerFault : public FakeServer, public ::testing::WithParamInterface<ServerFaultCase>
{
};

TEST_P(FakeServerFault, EndsTheClient)
{
    const ServerFaultCase& c = GetParam();
    ASSERT_EQ(1, ConnectAccepted());
    if (c.corruptCheck)
    {
        // peer_.Send produces messages the client accepts, so the altered one is put together by
        // hand with 1 as its check.
        std::vector<std::uint8_t> b = RawPeer::Plain(c.type, c.cmd, 0, c.payload, 1);
        kelvaron_test::RefScramble(b);
        ASSERT_TRUE(peer_.SendRaw(b));
    }
    else
        ASSERT_TRUE(peer_.Send(c.type, c.cmd, 0, c.payload));
    EXPECT_TRUE(ClientEnds());
    EXPECT_NE(std::string::npos, NetLog().find("client lost connection with server."));
}

INSTANTIATE_TEST_SUITE_P(Cases, FakeServerFault, ::testing::ValuesIn(kServerFaults),
                         [](const ::testing::TestParamInfo<ServerFaultCase>& i) { return std::string(i.param.name); });

TEST_F(FakeServer, FullQueueDropsAndCountsThenAcceptsAgain)
{
    ASSERT_EQ(1, ConnectAccepted());
    // Nothing is taken from the interface while these arrive, so they pile up in the client's
    // queue.
    for (int i = 0; i < 520; i++)
        ASSERT_TRUE(peer_.Send(64, 64, 0, "m" + std::to_string(i)));
    ASSERT_TRUE(peer_.Send(32, 48, 0, ""));   // the client echoes pings in order: a marker
    Message m;
    ASSERT_TRUE(peer_.ReadUntil(32, 48, &m));
    // 512 entries: the list request answer was not sent, so 520 user messages
    // and one ping give 9 dropped. The ping is echoed before it is queued: the
    // count can lag the echo by a moment.
    bool counted = false;
    for (int i = 0; i < 200 && !counted; i++)
    {
        // Info writes the counters to the log, so it is called anew in each round before the log
        // is searched.
        INetwork->Info();
        counted = LogBody().find("Maximum population 512/512 - DN dropped 9") != std::string::npos;
        SDL_Delay(counted ? 0 : 10);
    }
    EXPECT_TRUE(counted) << LogBody();
    char* data = nullptr;
    unsigned size = 0;
    // m0 is still at the front because a full queue turns away newcomers; had the nine oldest been
    // dropped, m9 would come first.
    ASSERT_EQ(64, INetwork->ReceiveData(&data, &size));
    EXPECT_STREQ("m0", data);
    INetwork->FreeData(data);
    // Taking m0 left one free entry, which this message fills. The ping behind it finds the queue
    // full again, but its echo still proves that "after" has been handled.
    ASSERT_TRUE(peer_.Send(64, 64, 0, "after"));
    ASSERT_TRUE(peer_.Send(32, 48, 0, ""));
    ASSERT_TRUE(peer_.ReadUntil(32, 48, &m));
    std::string last;
    // The queue now holds m1 to m511 and then "after", so the last text read must be the new one.
    for (int cmd = INetwork->ReceiveData(&data, &size); cmd == 64; cmd = INetwork->ReceiveData(&data, &size))
    {
        last = data;
        INetwork->FreeData(data);
    }
    EXPECT_EQ("after", last);
}

} // namespace

namespace
{

// A server that reads nothing makes a large send block; a ping then leaves
// the client thread waiting behind that send, deaf to the stop request. Quit
// gives up on the smooth way, and still returns once the blocked send does.
TEST_F(FakeServer, QuitEndsAClientThreadStuckBehindABlockedSendTheBruteWay)
{
    INetwork->SetTimeOut(1000);   // a blocked send gives up after five time-outs
    ASSERT_EQ(1, ConnectAccepted());
    std::atomic<bool> sending{true};
    // Renewed before each send, so the 300 ms below are measured on a single call and not on the
    // whole series.
    std::atomic<unsigned> callStarted{SDL_GetTicks()};
    std::thread flood([&] {
        std::vector<char> big(0x400000 - 12, 'f');
        do
            callStarted = SDL_GetTicks();
        while (INetwork->SendData(big.data(), static_cast<int>(big.size()), 0) == 1);
        sending = false;
    });
    bool stuck = false;
    for (int i = 0; i < 200 && !stuck; i++)
    {
        ASSERT_TRUE(peer_.Send(32, 48, 0, ""));
        SDL_Delay(50);
        // sending turns false once a send fails, which keeps a finished flood from being taken for
        // a blocked one.
        stuck = sending && SDL_GetTicks() - callStarted > 300;
    }
    ASSERT_TRUE(stuck) << "the sends never blocked";
    unsigned start = SDL_GetTicks();
    INetwork->Quit();
    unsigned took = SDL_GetTicks() - start;
    // The blocked send must have returned before the test's atomics go out of scope.
    flood.join();
    EXPECT_NE(std::string::npos, LogBody().find("client closed using the brute way"));
    EXPECT_GE(took, 750u) << "the smooth wait comes first";
    // The send gives up after about 5 × 1000 ms, so 8000 leaves room for that and for the smooth
    // wait before it.
    EXPECT_LT(took, 8000u);
    EXPECT_EQ(0, INetwork->IsClient());
}

} // namespace
