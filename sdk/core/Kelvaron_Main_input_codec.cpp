// Encoder and checker of input recordings; the layout is in the header.
#include "Kelvaron_Main_input_codec.h"

#include <zlib.h>

#include <cstring>

namespace kelvaron
{

namespace
{

const std::uint8_t kMagic[4] = {'K', 'V', 'I', 'R'};
const int kVersion = 1;
const std::uint8_t kFrameTag = 'F';
const std::uint8_t kEndTag = 'E';
// Rounds up to whole bytes: (323 + 7) / 8 is 41, and the last byte uses only three bits, for keys
// 320 to 322.
const std::size_t kKeyBytes = (kInputKeys + 7) / 8;
const int kMaxLogicRate = 200;
const int kMaxRenderRate = 120;

bool IsUser(Uint8 type) { return type >= SDL_USEREVENT && type < SDL_NUMEVENTS; }

// Stores byte by byte, so the result depends on neither the host's byte order nor the alignment of
// p: 0x1234 becomes 0x34, 0x12.
void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    Put16(p, static_cast<std::uint16_t>(v));
    Put16(p + 2, static_cast<std::uint16_t>(v >> 16));
}

std::uint32_t Crc(const std::uint8_t* data, std::size_t size)
{
    return static_cast<std::uint32_t>(crc32(crc32(0L, Z_NULL, 0), data, static_cast<uInt>(size)));
}

// Expects the reader just past magic and version. The fields must be read in the order
// InputEncodeHeader writes them, and one ok() at the end covers all the reads.
bool ReadHeader(ByteReader& in, InputHeader* h)
{
    h->logicRate = in.U16LE();
    h->renderRate = in.U16LE();
    h->modifiers = in.U16LE();
    h->seed = in.U32LE();
    h->mouseX = in.I32LE();
    h->mouseY = in.I32LE();
    h->buttons = in.U8();
    std::uint8_t bits[kKeyBytes];
    in.Bytes(bits, sizeof(bits));
    // Unpacks to one byte per key: key 100 is bit 4 of byte 12.
    for (int k = 0; k < kInputKeys; k++)
        h->keys[k] = (bits[k / 8] >> (k % 8)) & 1;
    return in.ok();
}

// Result of walking the frames from the reader's position.
enum FrameWalk
{
    kWalkEnd,         // the closing record starts at the reader
    kWalkRanOut,      // data ended inside a frame or between frames
    kWalkMalformed
};

// A frame stores no byte length and its events differ in size, so the only way to find the next
// frame is to decode every event of this one. The decoded events themselves are thrown away.
FrameWalk WalkFrames(ByteReader& in, InputRecordingInfo* info)
{
    for (;;)
    {
        // Set before the frame is read, so a frame that fails halfway leaves end and frames at the
        // last complete one.
        info->end = in.pos();
        if (in.remaining() == 0)
            return kWalkRanOut;
        // Looks at the tag through a copy, because both InputDecodeFrameStart and ReadTrailer read
        // it again from in.
        ByteReader peek(in);
        if (peek.U8() == kEndTag)
            return kWalkEnd;
        unsigned count = 0;
        // A decoder's false has two causes, told apart by the reader: still ok means the bytes
        // were there but wrong, otherwise the data ended.
        if (!InputDecodeFrameStart(in, &count))
            return in.ok() ? kWalkMalformed : kWalkRanOut;
        SDL_Event ev;
        for (unsigned i = 0; i < count; i++)
            if (!InputDecodeEvent(in, &ev))
                return in.ok() ? kWalkMalformed : kWalkRanOut;
        info->frames++;
    }
}

InputParse ReadTrailer(ByteReader& in, const std::uint8_t* data, InputRecordingInfo* info)
{
    in.U8();
    std::uint32_t frames = in.U32LE();
    // The checksum covers the tag and frame count too. With no frames the tag is at 66, the count
    // at 67 to 70, and crcAt is 71.
    std::size_t crcAt = in.pos();
    std::uint32_t crc = in.U32LE();
    if (!in.ok())
        return kInputCutOff;   // the closing record itself was cut off
    // Checked before the checksum, so a wrong count or trailing bytes report damage whatever the
    // CRC says.
    if (frames != info->frames || in.remaining() != 0)
        return kInputDamaged;
    return Crc(data, crcAt) == crc ? kInputComplete : kInputBadChecksum;
}

} // namespace

void InputEncodeHeader(ByteWriter& out, const InputHeader& h)
{
    out.Bytes(kMagic, sizeof(kMagic));
    out.U16LE(kVersion);
    out.U16LE(static_cast<std::uint16_t>(h.logicRate));
    out.U16LE(static_cast<std::uint16_t>(h.renderRate));
    out.U16LE(static_cast<std::uint16_t>(h.modifiers));
    out.U32LE(h.seed);
    out.I32LE(h.mouseX);
    out.I32LE(h.mouseY);
    out.U8(static_cast<std::uint8_t>(h.buttons));
    // Must start zeroed, since the loop only sets bits for held keys; the five spare bits of the
    // last byte stay 0.
    std::uint8_t bits[kKeyBytes] = {};
    for (int k = 0; k < kInputKeys; k++)
        if (h.keys[k])
            bits[k / 8] = static_cast<std::uint8_t>(bits[k / 8] | (1 << (k % 8)));
    out.Bytes(bits, sizeof(bits));
}

bool InputEncodeEvent(ByteWriter& out, const SDL_Event& ev)
{
    std::uint8_t bytes[kInputMaxEventSize];
    std::size_t n = InputEncodeEventAt(bytes, ev);
    out.Bytes(bytes, n);
    return n != 0;
}

// The type byte is written before the type is known to be kept, so p[0] changes even when 0 is
// returned. Callers must go by the returned length.
std::size_t InputEncodeEventAt(std::uint8_t* p, const SDL_Event& ev)
{
    p[0] = ev.type;
    switch (ev.type)
    {
    case SDL_ACTIVEEVENT:
        p[1] = ev.active.gain;
        p[2] = ev.active.state;
        return 3;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        p[1] = ev.key.keysym.scancode;
        Put16(p + 2, static_cast<std::uint16_t>(ev.key.keysym.sym));
        Put16(p + 4, static_cast<std::uint16_t>(ev.key.keysym.mod));
        Put16(p + 6, ev.key.keysym.unicode);
        return 8;
    case SDL_MOUSEMOTION:
        p[1] = ev.motion.state;
        Put16(p + 2, ev.motion.x);
        Put16(p + 4, ev.motion.y);
        // The cast keeps the two's complement bits: -1 is stored as 0xFFFF and comes back as -1
        // through I16LE.
        Put16(p + 6, static_cast<std::uint16_t>(ev.motion.xrel));
        Put16(p + 8, static_cast<std::uint16_t>(ev.motion.yrel));
        return 10;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        p[1] = ev.button.button;
        Put16(p + 2, ev.button.x);
        Put16(p + 4, ev.button.y);
        return 6;
    case SDL_QUIT: return 1;
    default: break;
    }
    if (!IsUser(ev.type))
        return 0;
    // User events: the code and both words as they are.
    Put32(p + 1, static_cast<std::uint32_t>(ev.user.code));
    // Widened to 64 bits so that a user event takes 1 + 4 + 8 + 8 = 21 bytes whatever the pointer
    // size of the build.
    std::uint64_t words[2] = {reinterpret_cast<std::uintptr_t>(ev.user.data1),
                              reinterpret_cast<std::uintptr_t>(ev.user.data2)};
    // Low half first: data1 fills bytes 5 to 12, data2 bytes 13 to 20.
    for (int w = 0; w < 2; w++)
    {
        Put32(p + 5 + 8 * w, static_cast<std::uint32_t>(words[w]));
        Put32(p + 9 + 8 * w, static_cast<std::uint32_t>(words[w] >> 32));
    }
    return kInputMaxEventSize;
}

// bytes and count must describe the same events; they are not compared here, and a mismatch would
// make the reader lose its place.
void InputEncodeFrame(ByteWriter& out, const std::uint8_t* events, std::size_t bytes, unsigned count)
{
    std::uint8_t start[kInputFrameStartSize];
    InputEncodeFrameStart(start, count);
    out.Bytes(start, sizeof(start));
    out.Bytes(events, bytes);
}

// The count is cut to 16 bits, so callers must stay within kInputMaxFrameEvents: 65536 would be
// stored as 0.
void InputEncodeFrameStart(std::uint8_t* p, unsigned count)
{
    p[0] = kFrameTag;
    Put16(p + 1, static_cast<std::uint16_t>(count));
}

// Writes five of the record's nine bytes. The caller appends the CRC afterwards, as it has to
// include these five.
void InputEncodeTrailerStart(ByteWriter& out, std::uint32_t frames)
{
    out.U8(kEndTag);
    out.U32LE(frames);
}

bool InputDecodeFrameStart(ByteReader& in, unsigned* count)
{
    std::uint8_t tag = in.U8();
    *count = in.U16LE();
    return in.ok() && tag == kFrameTag;
}

bool InputDecodeEvent(ByteReader& in, SDL_Event* ev)
{
    // Fields the recording does not store, such as the device index, therefore read as 0.
    std::memset(ev, 0, sizeof(*ev));
    ev->type = in.U8();
    switch (ev->type)
    {
    case SDL_ACTIVEEVENT:
        ev->active.gain = in.U8();
        ev->active.state = in.U8();
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    {
        // Not stored in the file, but derived from the event type; mouse buttons do the same.
        ev->key.state = ev->type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev->key.keysym.scancode = in.U8();
        int sym = in.U16LE();
        ev->key.keysym.sym = static_cast<SDLKey>(sym);
        ev->key.keysym.mod = static_cast<SDLMod>(in.U16LE());
        ev->key.keysym.unicode = in.U16LE();
        // A sym beyond 322 is refused even though all its bytes were read, which WalkFrames then
        // reports as malformed.
        return in.ok() && sym < kInputKeys;
    }
    case SDL_MOUSEMOTION:
        ev->motion.state = in.U8();
        ev->motion.x = in.U16LE();
        ev->motion.y = in.U16LE();
        ev->motion.xrel = in.I16LE();
        ev->motion.yrel = in.I16LE();
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        ev->button.state = ev->type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        ev->button.button = in.U8();
        ev->button.x = in.U16LE();
        ev->button.y = in.U16LE();
        break;
    case SDL_QUIT: break;
    default:
    {
        if (!IsUser(ev->type))
            return false;
        ev->user.code = in.I32LE();
        void** words[2] = {&ev->user.data1, &ev->user.data2};
        for (void** word : words)
        {
            // Declarators are evaluated left to right, so lo is read before hi, matching the order
            // written.
            std::uint64_t lo = in.U32LE(), hi = in.U32LE();
            *word = reinterpret_cast<void*>(static_cast<std::uintptr_t>(lo | (hi << 32)));
        }
        break;
    }
    }
    return in.ok();
}

// Checks run from cheapest to deepest and the first failure decides the result. Fields of info not
// reached by then stay zero.
InputParse InputParseRecording(const std::uint8_t* data, std::size_t size, InputRecordingInfo* info)
{
    std::memset(info, 0, sizeof(*info));
    if (size < kInputHeaderSize)
        return kInputShort;
    if (std::memcmp(data, kMagic, sizeof(kMagic)) != 0)
        return kInputBadMagic;
    ByteReader in(data, size);
    in.Skip(sizeof(kMagic));
    info->version = in.U16LE();
    if (info->version != kVersion)
        return kInputBadVersion;
    InputHeader& h = info->header;
    if (!ReadHeader(in, &h))
        return kInputShort;
    // A logic rate of 0 is refused, while a render rate of 0 passes because it means unlimited.
    if (h.logicRate < 1 || h.logicRate > kMaxLogicRate || h.renderRate > kMaxRenderRate)
        return kInputBadRates;
    switch (WalkFrames(in, info))
    {
    case kWalkRanOut: return kInputCutOff;
    case kWalkMalformed: return kInputDamaged;
    case kWalkEnd: break;
    }
    return ReadTrailer(in, data, info);
}

} // namespace kelvaron
