#include "Kelvaron_INetwork_codec.h"

#include "sdk/core/internal/ByteReader.h"
#include "sdk/dpf/dpf_crc.h"

#include <cstring>
#include <zlib.h>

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

const std::size_t kInitialPayload = 64 * 1024;
const std::size_t kPiece = 32 * 1024;     // a multiple of 4 that stays in the cache
const std::size_t kSpareBuffers = 2;      // per reader, set aside while others send them
// Bytes taken from the socket at once: large enough for few calls, small
// enough to be unscrambled and summed while they are still in the cache.
const std::size_t kReadPiece = 256 * 1024;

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

// The library's CRC-32 (zlib's), with the package layer's folding code path
// where the processor has one: payloads of megabytes are summed on every hop.
std::uint32_t Crc(const std::uint8_t* data, std::uint32_t size)
{
    return dpf::Crc32(0, data, size);
}

std::uint32_t CrcMore(std::uint32_t crc, const std::uint8_t* data, std::size_t size)
{
    return dpf::Crc32(crc, data, size);
}

// The CRC-32 of a 4-byte unit repeated count times, by doubling.
std::uint32_t RepeatedCrc(const std::uint8_t unit[4], std::size_t count)
{
    std::uint32_t result = 0, block = CrcMore(0, unit, 4);
    z_off_t blockLength = 4;
    for (; count > 0; count >>= 1)
    {
        if (count & 1)
            result = static_cast<std::uint32_t>(crc32_combine(result, block, blockLength));
        if (count > 1)
        {
            block = static_cast<std::uint32_t>(crc32_combine(block, block, blockLength));
            blockLength *= 2;
        }
    }
    return result;
}

// CRC-32 is affine over XOR: for equal lengths crc(a ^ b) = crc(a) ^ crc(b)
// ^ crc(zeros). Scrambling XORs a payload with a fixed pattern, so the sum of
// the plain payload is the sum of its scrambled bytes XOR this value, which
// depends only on the size and is found from a few CRC combinations.
std::uint32_t ScrambledCrcDelta(std::size_t size, const NET_ScrambleKeys& keys)
{
    std::uint8_t word[4];
    PutU32(word, keys.word);
    const std::uint8_t zero[4] = {0, 0, 0, 0};
    const std::uint8_t tail[3] = {keys.tail, keys.tail, keys.tail};
    std::size_t words = size / 4, rest = size % 4;
    std::uint32_t pattern = CrcMore(RepeatedCrc(word, words), tail, rest);
    std::uint32_t zeros = CrcMore(RepeatedCrc(zero, words), zero, rest);
    return pattern ^ zeros;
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

void ScrambleAt(std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t total,
                const NET_ScrambleKeys& keys)
{
    // Byte k of every whole word is XORed with byte k of the constant laid
    // out little-endian, whatever the host's byte order; the bytes past the
    // last whole word of the payload with the tail constant.
    std::uint8_t le[4];
    PutU32(le, keys.word);
    const std::size_t wordEnd = total & ~static_cast<std::size_t>(3);
    std::size_t i = 0;
    for (; i < size && offset + i < wordEnd && ((offset + i) & 3) != 0; i++)
        data[i] = static_cast<std::uint8_t>(data[i] ^ le[(offset + i) & 3]);
    std::uint32_t mask;
    std::memcpy(&mask, le, 4);
    const std::uint64_t mask2 = mask | static_cast<std::uint64_t>(mask) << 32;   // two words in any order
    // Whole pairs of words: a counted loop the compiler turns into vector code.
    std::size_t inWords = offset + i < wordEnd ? wordEnd - offset - i : 0;
    std::size_t pairs = (size - i < inWords ? size - i : inWords) / 8;
    std::uint8_t* p = data + i;
    for (std::size_t k = 0; k < pairs; k++)
    {
        std::uint64_t w;
        std::memcpy(&w, p + 8 * k, 8);
        w ^= mask2;
        std::memcpy(p + 8 * k, &w, 8);
    }
    i += 8 * pairs;
    for (; i < size; i++)
        data[i] = static_cast<std::uint8_t>(data[i] ^ (offset + i < wordEnd ? le[(offset + i) & 3] : keys.tail));
}

void Scramble(std::uint8_t* data, std::size_t size, const NET_ScrambleKeys& keys)
{
    ScrambleAt(data, size, 0, size, keys);
}

std::uint32_t UserCheck(const Header& h, const std::uint8_t* payload)
{
    return UserCheck(h, PayloadCrc(payload, h.size));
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
                  const NET_ScrambleKeys& keys)
{
    const bool user = h.type == kTypeUser;
    if (h.size > kMaxPayload || (h.size > 0 && !payload) || (user && (h.size == 0 || !gen)))
        return false;
    const std::uint8_t* bytes = static_cast<const std::uint8_t*>(payload);
    // Appended piece by piece rather than resized: no pass over the bytes
    // before they are written, and each piece is summed and scrambled while
    // it is in the cache. The header goes in last, once the sum is known.
    out->clear();
    out->reserve(kHeaderSize + h.size);
    out->resize(kHeaderSize);
    std::uint32_t crc = 0;
    for (std::size_t off = 0; off < h.size; off += kPiece)
    {
        std::size_t n = h.size - off < kPiece ? h.size - off : kPiece;
        out->insert(out->end(), bytes + off, bytes + off + n);
        std::uint8_t* piece = out->data() + kHeaderSize + off;
        if (user)
            crc = CrcMore(crc, piece, n);
        ScrambleAt(piece, n, off, h.size, keys);
    }
    if (user)
    {
        h.aux = static_cast<std::uint16_t>(gen->Next());
        h.check = UserCheck(h, crc);
    }
    else
        h.check = 0;
    EncodeHeader(h, out->data());
    Scramble(out->data(), kHeaderSize, keys);
    return true;
}

bool BuildUserHeader(std::uint8_t out[kHeaderSize], Header h, std::uint32_t payloadCrc, Mt19937* gen,
                     const NET_ScrambleKeys& keys)
{
    if (h.size == 0 || h.size > kMaxPayload || !gen)
        return false;
    h.type = kTypeUser;
    h.aux = static_cast<std::uint16_t>(gen->Next());
    h.check = UserCheck(h, payloadCrc);
    EncodeHeader(h, out);
    Scramble(out, kHeaderSize, keys);
    return true;
}

int VerifyUser(const Header& h, const std::uint8_t* payload, Mt19937* gen)
{
    return VerifyUserCrc(h, PayloadCrc(payload, h.size), gen);
}

int VerifyUserCrc(const Header& h, std::uint32_t payloadCrc, Mt19937* gen)
{
    int bits = 0;
    if (UserCheck(h, payloadCrc) != h.check)
        bits |= kErrCheck;
    if (h.aux != static_cast<std::uint16_t>(gen->Next()))
        bits |= kErrSequence;
    return bits;
}

MessageReader::MessageReader() : buf_(std::make_shared<PayloadBuffer>()) {}

std::size_t MessageReader::Wanted() const
{
    if (!headerDone_)
        return kHeaderSize - have_;
    return kHeaderSize + header_.size - have_;
}

void MessageReader::Grow(std::size_t capacity)
{
    std::unique_ptr<char[]> bytes(new char[capacity + 1]);
    std::size_t have = have_ > kHeaderSize ? have_ - kHeaderSize : 0;
    if (have)
        std::memcpy(bytes.get(), buf_->bytes.get(), have);
    buf_->bytes = std::move(bytes);
    buf_->capacity = capacity;
}

std::uint8_t* MessageReader::Space(std::size_t* room)
{
    if (!headerDone_)
    {
        *room = kHeaderSize - have_;
        return raw_ + have_;
    }
    std::size_t off = have_ - kHeaderSize;
    // Past the first piece the rest is really arriving: room for all of it once.
    if (off == buf_->capacity && off < header_.size)
        Grow(header_.size);
    std::size_t end = buf_->capacity < header_.size ? buf_->capacity : header_.size;
    *room = end - off < kReadPiece ? end - off : kReadPiece;
    return buf_->data() + off;
}

MessageReader::Status MessageReader::HeaderBytes(std::size_t n, const NET_ScrambleKeys& keys)
{
    have_ += n;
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
    std::size_t first = header_.size < kInitialPayload ? header_.size : kInitialPayload;
    if (header_.size > 0 && buf_->capacity < first)
        Grow(first);
    return header_.size == 0 ? kComplete : kNeedMore;
}

MessageReader::Status MessageReader::Commit(std::size_t n, const NET_ScrambleKeys& keys)
{
    if (error_)
        return kBroken;
    if (!headerDone_)
        return HeaderBytes(n, keys);
    std::size_t off = have_ - kHeaderSize;
    std::uint8_t* piece = buf_->data() + off;
    have_ += n;
    const bool user = header_.type == kTypeUser;
    if (!keepScrambled_)
        ScrambleAt(piece, n, off, header_.size, keys);
    if (user)
        crc_ = CrcMore(crc_, piece, n);
    if (have_ < kHeaderSize + header_.size)
        return kNeedMore;
    if (user && keepScrambled_)
        crc_ ^= ScrambledCrcDelta(header_.size, keys);   // summed as it came: turned into the plain sum
    buf_->data()[header_.size] = 0;
    scrambledNow_ = keepScrambled_;
    return kComplete;
}

MessageReader::Status MessageReader::Feed(const std::uint8_t* data, std::size_t size,
                                          const NET_ScrambleKeys& keys)
{
    if (error_)
        return kBroken;
    Status st = kNeedMore;
    while (size > 0 && st == kNeedMore)
    {
        std::size_t room = 0;
        std::uint8_t* to = Space(&room);
        std::size_t n = size < room ? size : room;
        std::memcpy(to, data, n);
        data += n;
        size -= n;
        st = Commit(n, keys);
    }
    return st;
}

void MessageReader::Unscramble(const NET_ScrambleKeys& keys)
{
    if (!scrambledNow_)
        return;
    Scramble(buf_->data(), header_.size, keys);
    scrambledNow_ = false;
}

void MessageReader::Rescramble(const NET_ScrambleKeys& keys)
{
    if (!keepScrambled_ || scrambledNow_)
        return;
    crc_ = header_.type == kTypeUser ? PayloadCrc(buf_->data(), header_.size) : 0;
    Scramble(buf_->data(), header_.size, keys);
    scrambledNow_ = true;
}

char* MessageReader::Release()
{
    if (header_.size == 0)
        return 0;
    if (buf_.use_count() > 1)
    {
        char* copy = new char[header_.size + 1];
        std::memcpy(copy, buf_->bytes.get(), header_.size + 1);
        return copy;
    }
    buf_->capacity = 0;
    return buf_->bytes.release();
}

void MessageReader::Reset()
{
    header_ = Header();
    have_ = 0;
    crc_ = 0;
    headerDone_ = false;
    scrambledNow_ = false;
    error_ = 0;
    // The buffer is kept for the next message (at most kMaxPayload, as while
    // reading): fresh large allocations cost a page fault per page each time.
    // One still queued for sending is set aside, and one whose sends have
    // finished is taken back instead.
    if (buf_.use_count() == 1)
        return;
    std::shared_ptr<PayloadBuffer> shared = std::move(buf_);
    for (std::size_t i = 0; i < spares_.size() && !buf_; i++)
        if (spares_[i].use_count() == 1)
        {
            buf_ = std::move(spares_[i]);
            spares_.erase(spares_.begin() + static_cast<long>(i));
        }
    if (!buf_)
        buf_ = std::make_shared<PayloadBuffer>();
    spares_.push_back(std::move(shared));
    if (spares_.size() > kSpareBuffers)
        spares_.erase(spares_.begin());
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
