#include "Kelvaron_INetwork_codec.h"

#include "Kelvaron_Main.h"
#include "sdk/core/internal/ByteReader.h"

#include <cstring>

namespace kelvaron
{
namespace net
{
namespace
{

// The built-in scrambling constants: the one place they are written down.
// Changing them makes this build unable to talk to peers of other builds.
const NET_ScrambleKeys kDefaultKeys = {
    0x5A3C96E1u,   // word constant
    0xC3,          // tail constant
};

NET_ScrambleKeys g_keys = kDefaultKeys;

const std::uint32_t kInitialPayload = 64 * 1024;

void PutU16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void PutU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Crc(const std::uint8_t* data, std::uint32_t size)
{
    return Kelvaron.CRC32(data, static_cast<int>(size));
}

} // namespace

NET_ScrambleKeys CurrentKeys() { return g_keys; }
const NET_ScrambleKeys& DefaultKeys() { return kDefaultKeys; }
void SetKeys(const NET_ScrambleKeys& keys) { g_keys = keys; }

void EncodeHeader(const Header& h, std::uint8_t out[kHeaderSize])
{
    out[0] = h.type;
    out[1] = h.cmd;
    PutU16(out + 2, h.aux);
    PutU32(out + 4, h.size);
    PutU32(out + 8, h.check);
}

Header DecodeHeader(const std::uint8_t in[kHeaderSize])
{
    ByteReader r(in, kHeaderSize);
    Header h;
    h.type = r.U8();
    h.cmd = r.U8();
    h.aux = r.U16LE();
    h.size = r.U32LE();
    h.check = r.U32LE();
    return h;
}

void Scramble(std::uint8_t* data, std::size_t size, const NET_ScrambleKeys& keys)
{
    // The constant laid out as the little-endian word it is XORed with, so
    // whole words can go in one operation whatever the host's byte order.
    std::uint8_t le[4];
    PutU32(le, keys.word);
    std::uint32_t mask;
    std::memcpy(&mask, le, 4);
    std::size_t words = size / 4;
    for (std::size_t i = 0; i < words; i++)
    {
        std::uint32_t w;
        std::memcpy(&w, data + 4 * i, 4);
        w ^= mask;
        std::memcpy(data + 4 * i, &w, 4);
    }
    for (std::size_t i = 4 * words; i < size; i++)
        data[i] = static_cast<std::uint8_t>(data[i] ^ keys.tail);
}

std::uint32_t UserCheck(const Header& h, const std::uint8_t* payload)
{
    return UserCheck(h, h.size > 0 && payload ? Crc(payload, h.size) : 0);
}

std::uint32_t UserCheck(const Header& h, std::uint32_t payloadCrc)
{
    Header zero = h;
    zero.check = 0;
    std::uint8_t bytes[kHeaderSize];
    EncodeHeader(zero, bytes);
    return Crc(bytes, kHeaderSize) + payloadCrc;
}

std::uint32_t PayloadCrc(const void* payload, std::uint32_t size)
{
    return payload && size ? Crc(static_cast<const std::uint8_t*>(payload), size) : 0;
}

bool BuildMessage(std::vector<std::uint8_t>* out, Header h, const void* payload, Mt19937* gen,
                  const NET_ScrambleKeys& keys, const std::uint32_t* payloadCrc)
{
    if (h.size > kMaxPayload || (h.size > 0 && !payload))
        return false;
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(payload);
    if (h.type == kTypeUser)
    {
        if (h.size == 0 || !gen)
            return false;
        h.aux = static_cast<std::uint16_t>(gen->Next());
        h.check = payloadCrc ? UserCheck(h, *payloadCrc) : UserCheck(h, bytes);
    }
    else
        h.check = 0;
    // Appended rather than resized: no pass over the bytes before they are written.
    std::uint8_t head[kHeaderSize];
    EncodeHeader(h, head);
    out->clear();
    out->reserve(kHeaderSize + h.size);
    out->insert(out->end(), head, head + kHeaderSize);
    if (h.size)
        out->insert(out->end(), bytes, bytes + h.size);
    Scramble(out->data(), out->size(), keys);
    return true;
}

int VerifyUser(const Header& h, const std::uint8_t* payload, Mt19937* gen)
{
    int bits = 0;
    if (UserCheck(h, payload) != h.check)
        bits |= kErrCheck;
    if (h.aux != static_cast<std::uint16_t>(gen->Next()))
        bits |= kErrSequence;
    return bits;
}

std::size_t MessageReader::Wanted() const
{
    if (!headerDone_)
        return kHeaderSize - have_;
    return kHeaderSize + header_.size - have_;
}

MessageReader::Status MessageReader::Feed(const std::uint8_t* data, std::size_t size,
                                          const NET_ScrambleKeys& keys)
{
    if (error_)
        return kBroken;
    if (!headerDone_)
    {
        std::size_t take = size < kHeaderSize - have_ ? size : kHeaderSize - have_;
        std::memcpy(raw_ + have_, data, take);
        have_ += take;
        data += take;
        size -= take;
        if (have_ < kHeaderSize)
            return kNeedMore;
        Scramble(raw_, kHeaderSize, keys);
        header_ = DecodeHeader(raw_);
        headerDone_ = true;
        // Compared before the addition so that sizes near 2^32 cannot wrap.
        if (header_.size > limit_)
        {
            error_ = kErrSizeLimit;
            return kBroken;
        }
        // The buffer grows with the bytes that arrive, not with the size
        // announced: a peer that announces 4 MiB and stalls holds little.
        payload_.clear();
        payload_.reserve(header_.size < kInitialPayload ? header_.size : kInitialPayload);
    }
    std::size_t off = have_ - kHeaderSize;
    std::size_t take = size < header_.size - off ? size : header_.size - off;
    // Past the first chunk the rest is really arriving: room for all of it once.
    if (take && payload_.size() + take > payload_.capacity())
        payload_.reserve(header_.size);
    if (take)
        payload_.insert(payload_.end(), data, data + take);
    have_ += take;
    if (have_ < kHeaderSize + header_.size)
        return kNeedMore;
    Scramble(payload_.data(), payload_.size(), keys);
    return kComplete;
}

void MessageReader::Reset()
{
    header_ = Header();
    // The buffer is kept for the next message (at most kMaxPayload, as while
    // reading): fresh large allocations cost a page fault per page each time.
    payload_.clear();
    have_ = 0;
    headerDone_ = false;
    error_ = 0;
}

bool ParseName(const std::uint8_t* payload, std::uint32_t size, char name[kNameSize])
{
    name[0] = 0;
    if (!payload || size < 2 || size > static_cast<std::uint32_t>(kNameSize) || payload[size - 1] != 0)
        return false;
    for (std::uint32_t i = 0; i + 1 < size; i++)
        if (payload[i] < 32 || payload[i] == 127)
            return false;
    std::memcpy(name, payload, size);
    return true;
}

void PrintableName(const std::uint8_t* payload, std::uint32_t size, char name[kNameSize])
{
    int n = 0;
    for (std::uint32_t i = 0; payload && i < size && n < kNameSize - 1 && payload[i]; i++)
        name[n++] = (payload[i] < 32 || payload[i] == 127) ? '?' : static_cast<char>(payload[i]);
    name[n] = 0;
}

int CheckLogin(const Header& h, const std::uint8_t* payload, bool loginsClosed, unsigned int password,
               char name[kNameSize])
{
    name[0] = 0;
    if (h.type != kTypeSystem || h.cmd != kLogin)
        return 0;
    if (loginsClosed)
        return 5;
    if (h.aux != static_cast<std::uint16_t>(password))
        return 4;
    return ParseName(payload, payload ? h.size : 0, name) ? kLoginOk : 1;
}

void EncodeClientInfo(const sClientInfo& c, std::uint8_t out[kClientInfoSize])
{
    std::memset(out, 0, kClientInfoSize);
    std::size_t len = strnlen(c.name, kNameSize - 1);
    std::memcpy(out, c.name, len);
    PutU32(out + 16, c.ip);
    PutU32(out + 20, static_cast<std::uint32_t>(c.ping));
    PutU32(out + 24, static_cast<std::uint32_t>(c.pingAverage));
}

int DecodeClientList(const std::uint8_t* payload, std::uint32_t size, sClientInfo out[kListEntries])
{
    std::uint32_t records = payload ? size / kClientInfoSize : 0;
    int n = records < static_cast<std::uint32_t>(kListEntries) ? static_cast<int>(records) : kListEntries;
    ByteReader r(payload, static_cast<std::size_t>(n) * kClientInfoSize);
    for (int i = 0; i < n; i++)
    {
        r.Bytes(out[i].name, kNameSize);
        out[i].name[kNameSize - 1] = 0;
        out[i].ip = r.U32LE();
        out[i].ping = r.I32LE();
        out[i].pingAverage = r.I32LE();
    }
    return n;
}

} // namespace net
} // namespace kelvaron
