// The byte stream of one connection, as the server and the client parse it.
// The input is the plain (unscrambled) stream after one selector byte; it is
// scrambled here, so the fuzzer works on the fields themselves, and fed to the
// reassembler in pieces whose sizes the selector chooses. Server side: the
// first message is the login (names bounded), every later one is checked like
// a logged-in client's. Client side: login answers, names, client lists and
// user data. Any read outside a buffer is caught by the sanitizers; a decoded
// value outside its contract aborts.
#include "sdk/network/Kelvaron_INetwork_codec.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace kelvaron::net;

namespace
{

void CheckName(const std::uint8_t* payload, std::uint32_t size)
{
    char shown[kNameSize];
    PrintableName(payload, size, shown);
    if (std::strlen(shown) > static_cast<std::size_t>(kNameSize - 1))
        abort();
    char name[kNameSize];
    if (ParseName(payload, size, name) && (std::strlen(name) + 1 != size || name[0] == 0))
        abort();
}

void ServerSide(MessageReader& r, bool first, kelvaron::Mt19937* recv)
{
    const Header& h = r.header();
    std::uint8_t* payload = r.payload();
    if (first)
    {
        char name[kNameSize];
        int verdict = CheckLogin(h, payload, false, 7, name);
        if (verdict == kLoginOk && (name[0] == 0 || std::strlen(name) > 15))
            abort();
        if (verdict != kLoginOk && (verdict < 0 || verdict > 5))
            abort();
        return;
    }
    if (h.type == kTypeUser && h.size > 0)
        VerifyUser(h, payload, recv);
}

void ClientSide(MessageReader& r, kelvaron::Mt19937* recv)
{
    const Header& h = r.header();
    std::uint8_t* payload = r.payload();
    if (h.type == kTypeUser && h.size > 0)
        VerifyUser(h, payload, recv);
    if (h.type != kTypeSystem)
        return;
    if (h.cmd == kLoggedIn || h.cmd == kQuit)
        CheckName(payload, h.size);
    if (h.cmd == kClientList)
    {
        sClientInfo list[kListEntries + 1];
        std::memset(list, 0x5A, sizeof(list));
        int n = DecodeClientList(payload, h.size, list);
        if (n < 0 || n > kListEntries || static_cast<std::uint32_t>(n) * kClientInfoSize > h.size)
            abort();
        for (int i = 0; i < n; i++)
            if (list[i].name[kNameSize - 1] != 0)
                abort();
        if (static_cast<unsigned char>(list[kListEntries].name[0]) != 0x5A)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const unsigned selector = data[0];
    std::vector<std::uint8_t> stream(data + 1, data + size);
    const NET_ScrambleKeys keys = CurrentKeys();
    // Scrambling is positional per message: scramble each message's header
    // and payload as they are found, the way a sender builds them.
    std::size_t pos = 0;
    while (pos + kHeaderSize <= stream.size())
    {
        Header h = DecodeHeader(stream.data() + pos);
        std::size_t body = h.size <= kMaxPayload ? h.size : 0;
        std::size_t end = pos + kHeaderSize + body;
        if (end > stream.size())
            end = stream.size();
        Scramble(stream.data() + pos, end - pos, keys);
        pos = end;
    }
    const bool server = (selector & 1) != 0;
    const std::size_t piece = 1 + (selector >> 1) % 29;
    kelvaron::Mt19937 recv;
    recv.Seed(selector);
    MessageReader r;
    if (server)
        r.SetLimit(kNameSize);
    bool first = true;
    std::size_t off = 0;
    while (off < stream.size())
    {
        std::size_t want = r.Wanted();
        std::size_t n = piece < want ? piece : want;
        if (n > stream.size() - off)
            n = stream.size() - off;
        MessageReader::Status st = r.Feed(stream.data() + off, n, keys);
        off += n;
        if (st == MessageReader::kBroken)
        {
            if (r.error() != kErrSizeLimit || r.header().size <= (server && first ? 16u : kMaxPayload))
                abort();
            break;
        }
        if (st != MessageReader::kComplete)
            continue;
        const Header& h = r.header();
        if (h.size > 0 && r.payload()[h.size] != 0)
            abort();
        // A relay's reader keeps the bytes as they came; either way the sum
        // taken on the way in is that of the plain payload.
        std::vector<std::uint8_t> plain(r.payload(), r.payload() + h.size);
        if (r.scrambled())
            Scramble(plain.data(), plain.size(), keys);
        if (h.type == kTypeUser && r.payloadCrc() != PayloadCrc(plain.data(), h.size))
            abort();
        r.Unscramble(keys);
        if (!std::equal(plain.begin(), plain.end(), r.payload()))
            abort();
        if (server)
            ServerSide(r, first, &recv);
        else
            ClientSide(r, &recv);
        first = false;
        r.Reset();
        r.SetLimit(kMaxPayload);
        r.KeepScrambled(server);
    }
    return 0;
}
