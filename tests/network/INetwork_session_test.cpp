/*
 * Runs a real server, the process's own client and raw socket peers over loopback, and checks what
 * each side receives, returns and logs. SetUp initialises the network; a test then starts the
 * server, connects, exchanges messages, and TearDown quits. The single INetwork object is shared
 * by the server and the local client, so at most one client per test goes through it and further
 * ones are raw peers. Type 64 messages carry application payload with a check and a sequence
 * value; type 32 messages are control: 38 login, 36 accepted, 42 client left, 46 client list, 48
 * ping.
 */
#include "NetTestSupport.h"

#include <cctype>
#include <memory>

namespace
{

using kelvaron_test::Message;
using kelvaron_test::NetworkTest;
using kelvaron_test::RawPeer;

class NetworkSession : public NetworkTest
{
protected:
    // A raw peer logged in as name; null on failure.
    std::unique_ptr<RawPeer> Peer(const std::string& name, unsigned password = 7)
    {
        std::unique_ptr<RawPeer> p(new RawPeer());
        // 36 is the accept, and its aux value seeds the peer's send and receive generators.
        // Without that seed the peer could neither number its user messages nor verify the ones it
        // gets.
        if (!p->Connect(port_) || p->LoginAndSeed(name, password) != 36)
            return nullptr;
        return p;
    }
    // A server, this process's client "host" on it, and a raw peer whose login
    // notice the host has taken; null on failure.
    std::unique_ptr<RawPeer> HostAndPeer(const std::string& name)
    {
        StartServer();
        // The host has to be connected before the peer logs in, or there would be no client to
        // receive the login notice, 40.
        if (Connect("host") != 1)
            return nullptr;
        std::unique_ptr<RawPeer> p = Peer(name);
        char* data = nullptr;
        unsigned size = 0;
        if (!p || Receive(&data, &size) != 40)
            return nullptr;
        // The notice is consumed here so that a test's next Receive() starts with its own traffic.
        INetwork->FreeData(data);
        return p;
    }
};

TEST_F(NetworkSession, SettingsClampAndFeaturesToggle)
{
    // Features(-1) only reads the state, while Features(1) flips it and returns the new one: 0,
    // then 1, still 1, then 0 again.
    EXPECT_EQ(0, INetwork->Features(-1));
    EXPECT_EQ(1, INetwork->Features(1));
    EXPECT_EQ(1, INetwork->Features(-1));
    EXPECT_EQ(0, INetwork->Features(1));
    INetwork->SetTimeOut(100);
    StartServer();
    char unreachable[] = "127.0.0.1";
    char name[] = "late";
    INetwork->Quit();   // the server's port is free again: nothing answers
    // Quit() also ended the interface, so ConnectTo() would return 0 instead of 7 without a new
    // Init().
    ASSERT_EQ(1, INetwork->Init(5));
    EXPECT_EQ(7, INetwork->ConnectTo(unreachable, port_, name, 1));
    EXPECT_NE(std::string::npos, LogBody().find("(timeout 500ms)")) << "100 ms is raised to 500 ms";
}

struct ArgCase
{
    const char* name;
    const char* host;
    unsigned short port;
    const char* user;
    int code;
};

// Port 1 is never contacted, since the arguments are rejected first. An empty name and one of 16
// characters share code 4.
const ArgCase kArgCases[] = {
    {"port_zero", "127.0.0.1", 0, "bob", 2},
    {"no_host", "", 1, "bob", 3},
    {"no_user", "127.0.0.1", 1, "", 4},
    {"sixteen_characters", "127.0.0.1", 1, "abcdefghijklmnop", 4},
};

class NetworkConnectArgs : public NetworkTest, public ::testing::WithParamInterface<ArgCase>
{
};

TEST_P(NetworkConnectArgs, RefusedBeforeAnyConnection)
{
    const ArgCase& c = GetParam();
    // ConnectTo() takes non-const char pointers, so the literals are copied into writable strings.
    // For an empty string, &host[0] still points at a terminating NUL.
    std::string host(c.host), user(c.user);
    EXPECT_EQ(c.code, INetwork->ConnectTo(&host[0], c.port, &user[0], 0));
    EXPECT_EQ(0, INetwork->IsClient());
}

// The case names become part of the test names, where googletest accepts only letters, digits and
// underscores, and they must be unique.
INSTANTIATE_TEST_SUITE_P(Cases, NetworkConnectArgs, ::testing::ValuesIn(kArgCases),
                         [](const ::testing::TestParamInfo<ArgCase>& i) { return std::string(i.param.name); });

TEST_F(NetworkSession, NotInitialisedInterfaceRefusesEverything)
{
    INetwork->Quit();
    char host[] = "127.0.0.1", name[] = "bob";
    EXPECT_EQ(0, INetwork->ConnectTo(host, 1, name, 0));
    EXPECT_EQ(0, INetwork->CreateServer(kelvaron_test::FreePort(), 0, 0));
    EXPECT_EQ(0, INetwork->Features(1));
    // ReceiveData() reports 128 here, not 0, because 0 means that nothing is waiting. A polling
    // loop can therefore stop on 128.
    EXPECT_EQ(128, INetwork->ReceiveData(nullptr, nullptr));
    EXPECT_NE(std::string::npos, LogBody().find("you must init network interface."));
    ASSERT_EQ(1, INetwork->Init(5));
}

TEST_F(NetworkSession, HostingPlayerConnectsAndRelaysBothWays)
{
    StartServer();
    ASSERT_EQ(1, Connect("host"));
    EXPECT_EQ(1, INetwork->IsServer());
    EXPECT_EQ(1, INetwork->IsClient());
    EXPECT_STREQ("host", INetwork->GetMyUserName());
    // A second connect while the client is active is turned away with 254 and leaves the first
    // connection working, as the rest of the test shows.
    EXPECT_EQ(254, Connect("again"));

    std::unique_ptr<RawPeer> bob = Peer("Bob");
    ASSERT_TRUE(bob);
    char* data = nullptr;
    unsigned size = 0;
    ASSERT_EQ(40, Receive(&data, &size)) << "login of another client";
    EXPECT_STREQ("Bob", data);
    INetwork->FreeData(data);
    EXPECT_EQ(nullptr, data);

    char text[] = "hello bob";
    ASSERT_EQ(1, INetwork->SendData(text, 9, 0));
    Message m;
    ASSERT_TRUE(bob->ReadUntil(64, 64, &m));
    EXPECT_EQ("hello bob", m.payload);
    EXPECT_TRUE(bob->checkOk);
    EXPECT_TRUE(bob->sequenceOk);

    // Command 72 goes to the other clients without asking the callback, and arrives there as 64.
    ASSERT_TRUE(bob->Send(64, 72, 0, "hi host"));
    ASSERT_EQ(64, Receive(&data, &size));
    ASSERT_EQ(7u, size);
    EXPECT_EQ("hi host", std::string(data, size));
    INetwork->FreeData(data);

    // Sizes of zero or below send nothing and use no sequence value.
    EXPECT_EQ(0, INetwork->SendData(text, 0, 0));
    EXPECT_EQ(0, INetwork->SendData(text, -5, 0));
    ASSERT_EQ(1, INetwork->SendData(text, 5, 0));
    ASSERT_TRUE(bob->ReadUntil(64, 64, &m));
    EXPECT_EQ("hello", m.payload);
    // Bob's generator draws one value per user message, so this is its second. A value spent on
    // either refused send would make the two sides differ here.
    EXPECT_TRUE(bob->sequenceOk);
}

// The largest message crosses the server both ways unchanged, through many
// partial reads and writes on every socket.
TEST_F(NetworkSession, LargestMessageCrossesTheServerBothWays)
{
    std::unique_ptr<RawPeer> bob = HostAndPeer("Bob");
    ASSERT_TRUE(bob);
    char* data = nullptr;
    unsigned size = 0;

    // With the 12-byte header this makes exactly 0x400000 bytes, the most that RawPeer::Read()
    // accepts as well.
    std::string big(0x400000 - 12, 0);
    // The i * 7 part repeats every 256 bytes, so the block number i >> 12 is added to expose lost
    // or swapped 4096-byte blocks: byte 0 is 0, byte 4096 is 1.
    for (std::size_t i = 0; i < big.size(); i++)
        big[i] = static_cast<char>(i * 7 + (i >> 12));
    ASSERT_EQ(1, INetwork->SendData(&big[0], static_cast<int>(big.size()), 0));
    Message m;
    ASSERT_TRUE(bob->ReadUntil(64, 64, &m, 10000));
    // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of four megabytes.
    EXPECT_TRUE(m.payload == big) << "payload changed on the way";
    EXPECT_TRUE(bob->checkOk && bob->sequenceOk);

    // One changed byte makes the second payload differ from the first, so leftovers of the first
    // transfer can't pass for it.
    big[12345] ^= 0x5A;
    ASSERT_TRUE(bob->Send(64, 72, 0, big));
    ASSERT_EQ(64, Receive(&data, &size, 10000));
    ASSERT_EQ(big.size(), size);
    EXPECT_EQ(0, std::memcmp(data, big.data(), size));
    EXPECT_EQ(0, data[size]) << "delivered with a NUL after it";
    INetwork->FreeData(data);
}

TEST_F(NetworkSession, RefusalsMapToResultCodes)
{
    // 0x10007 & 0xFFFF is 7, so Bob's 7 and carol's 0x10007 both match, while eve's 8 does not.
    StartServer(0x10007);   // only the 16 bits that travel are compared
    std::unique_ptr<RawPeer> bob = Peer("Bob");
    ASSERT_TRUE(bob);
    // Each refusal must also leave the local client free to try again; otherwise the next
    // Connect() would return 254 instead of its own code.
    EXPECT_EQ(13, Connect("eve", 8)) << "wrong password";
    EXPECT_EQ(11, Connect("BOB", 7)) << "duplicate, case ignored";
    INetwork->Features(1);
    EXPECT_EQ(14, Connect("carol", 7)) << "logins closed";
    INetwork->Features(1);
    EXPECT_EQ(1, Connect("carol", 0x10007));
    std::string log = LogBody();
    EXPECT_NE(std::string::npos, log.find("Error(13): access denied: wrong password."));
    EXPECT_NE(std::string::npos, log.find(" [INetwork::ConnectTo] Warning: access to server was denied to 'eve'\n"));
    EXPECT_NE(std::string::npos, NetLog().find("access denied to 'BOB': duplicated client name."));
}

TEST_F(NetworkSession, EighthClientIsRefused)
{
    StartServer();
    std::vector<std::unique_ptr<RawPeer>> peers;
    for (int i = 0; i < 7; i++)
    {
        peers.push_back(Peer("p" + std::to_string(i)));
        ASSERT_TRUE(peers.back()) << i;
    }
    // Seven logins fill the server: with limit:8 in the log text, the eighth is already turned
    // away.
    EXPECT_EQ(12, Connect("eighth"));
    EXPECT_NE(std::string::npos, NetLog().find("server can not add more client (limit:8)."));
    peers[3]->Send(32, 42, 0, "");   // one leaves: room again
    Message m;
    // Waiting for the leave notice ensures the server has handled p3's departure before the eighth
    // client tries again; connecting at once would race with it.
    ASSERT_TRUE(peers[0]->ReadUntil(32, 42, &m));
    EXPECT_EQ(std::string("p3\0", 3), m.payload);
    EXPECT_EQ(1, Connect("eighth"));
}

// The callback is a plain function without a context argument, so its answer and what it saw pass
// through globals. Both are set before the server starts.
int gCallbackResult = 1;
std::string gCallbackSaw;
int Validate(char* data, int size)
{
    gCallbackSaw.assign(data, static_cast<std::size_t>(size));
    return gCallbackResult;
}

// One message sent with cmd, the value the callback would return for it, and the outcome expected
// at the sender, the other client and the callback.
struct CallbackCase
{
    const char* name;
    int cmd;
    int result;
    int senderCmd;    // echo to the sender, 0 none
    bool others;      // relayed to the others
    bool called;
};

// Command 66 asks the callback: 1 gives echo 68 and a relay, 0 gives echo 70 and no relay, other
// values give neither. The last case sets result 0 although it expects acceptance, which proves
// that 72 does not consult the callback.
const CallbackCase kCallbackCases[] = {
    {"accepted", 66, 1, 68, true, true},
    {"refused", 66, 0, 70, false, true},
    {"unknown_result", 66, 2, 0, false, true},
    {"relay_counts_as_accepted", 72, 0, 68, true, false},
};

class NetworkCallback : public NetworkSession, public ::testing::WithParamInterface<CallbackCase>
{
};

TEST_P(NetworkCallback, DecidesEchoAndRelay)
{
    const CallbackCase& c = GetParam();
    gCallbackResult = c.result;
    gCallbackSaw.clear();
    INetwork->SetCoreServerCallback(Validate);
    StartServer();
    std::unique_ptr<RawPeer> a = Peer("a"), b = Peer("b");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->Send(64, c.cmd, 0, "move"));
    // The server answers a list request with 46, after anything it sent for the move. Reading up
    // to that answer shows that an echo is absent without waiting for a time-out.
    ASSERT_TRUE(a->Send(32, 46, 0, ""));   // a marker after it
    Message m;
    std::vector<int> toSender;
    while (a->Read(&m) && !(m.type == 32 && m.cmd == 46))
        if (m.type == 64)
            toSender.push_back(m.cmd);
    EXPECT_EQ(c.senderCmd ? std::vector<int>({c.senderCmd}) : std::vector<int>(), toSender);
    // Without an echo no user message reached this peer, so checkOk and sequenceOk would still
    // hold their initial false.
    if (c.senderCmd)
    {
        EXPECT_TRUE(a->checkOk && a->sequenceOk);
    }
    // Sent only after the first marker came back, when the move has been dealt with, so a relayed
    // copy is ahead of this answer in b's stream.
    ASSERT_TRUE(b->Send(32, 46, 0, ""));
    bool relayed = false;
    while (b->Read(&m) && !(m.type == 32 && m.cmd == 46))
        relayed = relayed || (m.type == 64 && m.cmd == 64 && m.payload == "move");
    EXPECT_EQ(c.others, relayed);
    EXPECT_EQ(c.called ? "move" : "", gCallbackSaw);
    if (c.result == 2)
    {
        EXPECT_NE(std::string::npos, NetLog().find("unknown CoreServer_Callback() returned value 2. Doing nothing!"));
    }
    // TearDown() does not reset the callback, so each test that sets one removes it.
    INetwork->SetCoreServerCallback(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, NetworkCallback, ::testing::ValuesIn(kCallbackCases),
                         [](const ::testing::TestParamInfo<CallbackCase>& i) { return std::string(i.param.name); });

// Edits the payload in place and keeps its length. The cast to unsigned char matters because
// toupper() is undefined for negative values other than EOF.
int Shout(char* data, int size)
{
    for (int i = 0; i < size; i++)
        data[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(data[i])));
    return 1;
}

// What the callback leaves in the payload is what goes out, with a check
// that matches it, to the sender and to the others.
TEST_F(NetworkSession, CallbackChangesAreSentWithMatchingChecks)
{
    INetwork->SetCoreServerCallback(Shout);
    StartServer();
    std::unique_ptr<RawPeer> a = Peer("a"), b = Peer("b");
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(a->Send(64, 66, 0, "move left"));
    Message m;
    ASSERT_TRUE(b->ReadUntil(64, 64, &m));
    EXPECT_EQ("MOVE LEFT", m.payload);
    // The reference check is computed over the received capitals, so a check kept from "move left"
    // would not match.
    EXPECT_TRUE(b->checkOk && b->sequenceOk);
    ASSERT_TRUE(a->ReadUntil(64, 68, &m));
    EXPECT_EQ("MOVE LEFT", m.payload);
    EXPECT_TRUE(a->checkOk && a->sequenceOk);
    INetwork->SetCoreServerCallback(nullptr);
}

TEST_F(NetworkSession, ClientListReachesClientAndServer)
{
    std::unique_ptr<RawPeer> bob = HostAndPeer("bob");
    ASSERT_TRUE(bob);
    char* data = nullptr;
    unsigned size = 0;
    // 46 has to be named as wanted, since Receive() otherwise skips list updates.
    ASSERT_EQ(46, Receive(&data, &size, 3000, 46)) << "a login is followed by a list request";
    EXPECT_EQ(nullptr, data);
    sClientInfo* list = nullptr;
    ASSERT_EQ(2, INetwork->GetClientsInfo(&list));
    EXPECT_STREQ("host", list[0].name);
    EXPECT_STREQ("bob", list[1].name);
    EXPECT_EQ(0x7F000001u, list[1].ip);

    ASSERT_TRUE(bob->Send(32, 46, 0, ""));
    Message m;
    ASSERT_TRUE(bob->ReadUntil(32, 46, &m));
    // Two entries of 28 bytes each. The second starts at 28 with the name, and its address is at
    // 44, 16 bytes into the entry, stored little-endian.
    ASSERT_EQ(56u, m.size);
    EXPECT_EQ("bob", std::string(m.payload.c_str() + 28));
    EXPECT_EQ(0x7F000001u, kelvaron_test::Le32(reinterpret_cast<const std::uint8_t*>(m.payload.data()) + 44));
}

TEST_F(NetworkSession, PingsAreAnsweredAndTimed)
{
    StartServer();
    ASSERT_EQ(1, Connect("host"));
    char* data = nullptr;
    unsigned size = 0;
    EXPECT_EQ(48, Receive(&data, &size, 3000, 48));
    EXPECT_EQ(nullptr, data);
    EXPECT_NE(std::string::npos, NetLog().find(" [CLIENT] Server send us ping signal.\n"));
}

TEST_F(NetworkSession, QuitStopsBothAndInterfaceIsUsableAgain)
{
    // Counted while the network log is open, so the later count is taken after Init() has reopened
    // it. Bob's socket belongs to this process too and must be released before comparing.
    int fds = kelvaron_test::OpenFds();
    Kelvaron.RandSeed(42);
    StartServer();
    ASSERT_EQ(1, Connect("host"));
    std::unique_ptr<RawPeer> bob = Peer("bob");
    ASSERT_TRUE(bob);
    INetwork->Info();
    INetwork->Quit();
    EXPECT_TRUE(bob->ClosedByPeer(3000));
    bob.reset();
    ASSERT_EQ(1, INetwork->Init(5));   // opens the network log again
    EXPECT_EQ(fds, kelvaron_test::OpenFds()) << "sockets left open";
    // After RandSeed(42) the first Rand() must still be the first value of a fresh generator with
    // that seed; one draw during a login would shift it.
    EXPECT_EQ(std::mt19937(42)(), Kelvaron.Rand()) << "logins must not touch the application's generator";
    std::string log = LogBody();
    EXPECT_NE(std::string::npos, log.find(" [INetwork::Quit] Warning: client closed using the smooth way.\n"));
    EXPECT_NE(std::string::npos, log.find(" [INetwork::Quit] Warning: server closed using the smooth way.\n"));
    EXPECT_NE(std::string::npos, log.find("  -> Reception DN queue: Waiting "));

    StartServer();
    EXPECT_EQ(1, Connect("host"));
}

TEST_F(NetworkSession, ClientAsksServerToClose)
{
    StartServer();
    ASSERT_EQ(1, Connect("host"));
    EXPECT_EQ(1, INetwork->QueryKillServer());
    char* data = nullptr;
    unsigned size = 0;
    int cmd = 0;
    // Other deliveries may come before the closing notice, 44, so several are tried.
    for (int i = 0; i < 100 && cmd != 44; i++)
        cmd = Receive(&data, &size);
    EXPECT_EQ(44, cmd);
    // The threads end some time after the notice; this allows them about two seconds (400 times 5
    // ms).
    for (int i = 0; i < 400 && (INetwork->IsServer() || INetwork->IsClient()); i++)
        SDL_Delay(5);
    EXPECT_EQ(0, INetwork->IsServer());
    // Whatever the queue still held, it ends with 128 once both threads ended.
    for (int i = 0; i < 600 && cmd != 128; i++)
    {
        // Polled directly so that pings and list updates left in the queue are drained too. cmd is
        // still 44 on entry, so the loop makes at least one call.
        cmd = INetwork->ReceiveData(&data, &size);
        if (cmd != 128)
            INetwork->FreeData(data);
    }
    EXPECT_EQ(128, cmd);
}

} // namespace
