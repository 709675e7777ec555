#ifndef KELVARON_INETWORK_CODEC_H
#define KELVARON_INETWORK_CODEC_H

// The DataNet wire format. Private to the network sources (and their tests
// and fuzz target).
//
// Header, 12 bytes, little-endian:
//   off 0  u8   type   32 system, 64 user; others are a protocol error
//   off 1  u8   cmd
//   off 2  u16  aux    system: argument; user: low 16 bits of the sender's
//                      next send-generator output
//   off 4  u32  size   payload bytes, 0..kMaxPayload
//   off 8  u32  check  system: 0; user: CRC-32(header with check 0)
//                      + CRC-32(payload), 32-bit wrap-around
// The payload follows. Whole messages travel scrambled: each complete
// little-endian word XOR the word constant, each trailing byte XOR the tail
// constant (12 is a multiple of 4, so header and payload can be done apart).
//
// Client-list payload: n records of 28 bytes:
//   off 0   16  name, NUL-terminated
//   off 16  u32 IPv4 address, first octet in the top byte
//   off 20  i32 latest round trip, ms
//   off 24  i32 average round trip, ms
#include "Kelvaron_INetwork.h"
#include "sdk/core/internal/Mt19937.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kelvaron
{
namespace net
{

const std::uint32_t kHeaderSize = 12;
const std::uint32_t kMaxMessage = 0x400000;                  // header plus payload
const std::uint32_t kMaxPayload = kMaxMessage - kHeaderSize;  // checked before any allocation
const std::uint32_t kClientInfoSize = 28;
const int kNameSize = 16;                                     // 15 characters and a NUL
const int kListEntries = 8;

const std::uint8_t kTypeSystem = 32;
const std::uint8_t kTypeUser = 64;

enum SystemCmd : std::uint8_t
{
    kRefused = 34,
    kAccepted = 36,
    kLogin = 38,
    kLoggedIn = 40,
    kQuit = 42,        // client: I quit; server: a client logged out
    kKill = 44,        // client: close the server; server: you are dropped
    kClientList = 46,
    kPing = 48,
};

enum UserCmd : std::uint8_t
{
    kFromOther = 64,
    kValidate = 66,
    kAcceptedEcho = 68,
    kRefusedEcho = 70,
    kRelay = 72,
};

// Error bits of a failed reception.
const int kErrHeaderRead = 1;
const int kErrSizeLimit = 2;
const int kErrPayloadRead = 4;
const int kErrCheck = 8;
const int kErrSequence = 16;

struct Header
{
    std::uint8_t type = 0;
    std::uint8_t cmd = 0;
    std::uint16_t aux = 0;
    std::uint32_t size = 0;
    std::uint32_t check = 0;
};

inline Header MakeHeader(std::uint8_t type, std::uint8_t cmd, std::uint16_t aux = 0, std::uint32_t size = 0)
{
    Header h;
    h.type = type;
    h.cmd = cmd;
    h.aux = aux;
    h.size = size;
    return h;
}

// The scrambling constants in force and the built-in ones.
NET_ScrambleKeys CurrentKeys();
const NET_ScrambleKeys& DefaultKeys();
void SetKeys(const NET_ScrambleKeys& keys);

void EncodeHeader(const Header& h, std::uint8_t out[kHeaderSize]);
Header DecodeHeader(const std::uint8_t in[kHeaderSize]);

// In place; applying it twice restores the bytes.
void Scramble(std::uint8_t* data, std::size_t size, const NET_ScrambleKeys& keys);
// The same transformation on size bytes that sit at offset within a
// payload of total bytes: a payload can be done in pieces of any length.
void ScrambleAt(std::uint8_t* data, std::size_t size, std::size_t offset, std::size_t total,
                const NET_ScrambleKeys& keys);

// The check of a user message: the header is taken with its check as 0.
std::uint32_t UserCheck(const Header& h, const std::uint8_t* payload);
std::uint32_t UserCheck(const Header& h, std::uint32_t payloadCrc);
std::uint32_t PayloadCrc(const void* payload, std::uint32_t size);   // 0 for none

// One whole scrambled message in out. User messages take their aux from gen
// and get their check. The payload is copied, summed and scrambled piece by
// piece, so it is read from memory once. false (out untouched, gen not
// advanced) when the message would pass kMaxMessage or a user message has
// no payload.
bool BuildMessage(std::vector<std::uint8_t>* out, Header h, const void* payload, Mt19937* gen,
                  const NET_ScrambleKeys& keys);

// The scrambled header of a user message whose payload is already known by
// its CRC-32 (a payload relayed as it arrived): aux from gen, check from
// payloadCrc. false (gen not advanced) for an empty or oversized payload.
bool BuildUserHeader(std::uint8_t out[kHeaderSize], Header h, std::uint32_t payloadCrc, Mt19937* gen,
                     const NET_ScrambleKeys& keys);

// Checks a received user message against its check and the receive
// generator (advanced once): 0, or kErrCheck and/or kErrSequence.
int VerifyUser(const Header& h, const std::uint8_t* payload, Mt19937* gen);
int VerifyUserCrc(const Header& h, std::uint32_t payloadCrc, Mt19937* gen);

// Payload storage: capacity bytes and one more for a NUL after the payload.
// Allocated with new char[] and never zero-filled.
struct PayloadBuffer
{
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::uint8_t* data() { return reinterpret_cast<std::uint8_t*>(bytes.get()); }
};

// Reassembles messages from a byte stream read in pieces of any size. The
// caller reads straight into Space() and hands the count to Commit(); Feed()
// does both for bytes held elsewhere. The payload buffer grows with the bytes
// received, and only after a header with an acceptable size; it is kept for
// the next message. The CRC-32 of user payloads is summed piece by piece as
// the bytes arrive, while they are still in the cache.
class MessageReader
{
public:
    enum Status { kNeedMore, kComplete, kBroken };
    MessageReader();
    // Bytes the reader wants next (never 0 while not complete or broken).
    std::size_t Wanted() const;
    // Where the next bytes go: *room bytes (1..Wanted()) at the address returned.
    std::uint8_t* Space(std::size_t* room);
    // Takes n bytes (at most the room given) written at Space(), as read.
    Status Commit(std::size_t n, const NET_ScrambleKeys& keys);
    // Feeds bytes (at most Wanted()): their scrambled form, as read.
    Status Feed(const std::uint8_t* data, std::size_t size, const NET_ScrambleKeys& keys);
    const Header& header() const { return header_; }
    // header().size bytes, then a NUL once complete.
    std::uint8_t* payload() { return buf_->data(); }
    std::uint32_t payloadCrc() const { return crc_; }   // of the plain user payload, once complete
    std::size_t capacity() const { return buf_->capacity; }
    std::size_t received() const { return have_; }   // bytes of the current message so far
    int error() const { return error_; }              // kErrSizeLimit once broken
    void Reset();                                     // ready for the next message
    // Payload sizes above limit (at most kMaxPayload) break the stream
    // before anything is allocated; kept across Reset.
    void SetLimit(std::uint32_t limit) { limit_ = limit < kMaxPayload ? limit : kMaxPayload; }

    // A relay's mode: payloads stay as they came off the wire (the CRC is
    // still that of the plain bytes) until Unscramble() is called.
    void KeepScrambled(bool keep) { keepScrambled_ = keep; }
    void Unscramble(const NET_ScrambleKeys& keys);
    // After the plain payload was changed in place: sums it again and
    // scrambles it back.
    void Rescramble(const NET_ScrambleKeys& keys);
    bool scrambled() const { return scrambledNow_; }
    // The payload's storage, shared with whoever sends it on; the next
    // message gets a buffer nobody else holds.
    std::shared_ptr<const PayloadBuffer> Share() const { return buf_; }
    // Hands a complete payload (plain, with its NUL) to the caller, who frees
    // it with delete[]; null without payload.
    char* Release();

private:
    void Grow(std::size_t capacity);
    Status HeaderBytes(std::size_t n, const NET_ScrambleKeys& keys);
    Header header_;
    std::uint8_t raw_[kHeaderSize] = {};
    std::shared_ptr<PayloadBuffer> buf_;
    std::vector<std::shared_ptr<PayloadBuffer>> spares_;   // shared buffers waiting to come back
    std::size_t have_ = 0;
    std::uint32_t crc_ = 0;
    bool headerDone_ = false;
    bool keepScrambled_ = false;
    bool scrambledNow_ = false;
    int error_ = 0;
    std::uint32_t limit_ = kMaxPayload;
};

// A login name payload: a NUL-terminated name of 1..15 printable characters
// (no control bytes), the NUL being the last byte. false otherwise.
bool ParseName(const std::uint8_t* payload, std::uint32_t size, char name[kNameSize]);

// A name from a peer's payload for a log line: at most 15 bytes, stopping at
// the first NUL, control bytes shown as '?'.
void PrintableName(const std::uint8_t* payload, std::uint32_t size, char name[kNameSize]);

// The verdict on a connection's first message, in the order the refusal
// reasons are checked: kLoginOk with the name filled, or the reason (0 not a
// login request, 5 logins closed, 4 wrong password, 1 invalid name). payload
// is null when the message announced more than a name can take. Only the
// low 16 bits of the password travel, so only they are compared.
const int kLoginOk = -1;
int CheckLogin(const Header& h, const std::uint8_t* payload, bool loginsClosed, unsigned int password,
               char name[kNameSize]);

void EncodeClientInfo(const sClientInfo& c, std::uint8_t out[kClientInfoSize]);
// Whole records only, at most kListEntries; names forced to end in a NUL.
// The number copied.
int DecodeClientList(const std::uint8_t* payload, std::uint32_t size, sClientInfo out[kListEntries]);

} // namespace net
} // namespace kelvaron

#endif
