#ifndef KELVARON_MAIN_INPUT_CODEC_H
#define KELVARON_MAIN_INPUT_CODEC_H

// The input recording file: what InputRecord writes and InputReplay reads.
// Private to the core (and its tests and fuzz target).
//
// All values little-endian. Header, 66 bytes:
//   off  0  4    magic        "KVIR"
//   off  4  u16  version      1
//   off  6  u16  logic rate   1..200 frames per second
//   off  8  u16  render rate  0..120 frames per second (0 unlimited)
//   off 10  u16  modifiers    SDL modifier state at the first logic frame
//   off 12  u32  seed         given to RandSeed at the first logic frame
//   off 16  i32  mouse x      pixels, at the first logic frame
//   off 20  i32  mouse y
//   off 24  u8   buttons      SDL mouse button mask
//   off 25  41   keys held    bit (k % 8) of byte k / 8 for SDL key code k (0..322)
// Then frames, one per logic frame, each written whole once its logic frame
// ends: frame i holds the events delivered after logic frame i and before
// logic frame i + 1 (the last one: before the recording stopped).
//   u8   tag 'F'
//   u16  event count
//   events, each a type byte and its fields:
//     1      active        u8 gain, u8 state
//     2, 3   key down/up   u8 scancode, u16 sym (0..322), u16 mod, u16 unicode
//     4      mouse motion  u8 state, u16 x, u16 y, i16 xrel, i16 yrel
//     5, 6   button down/up u8 button, u16 x, u16 y
//     12     quit          no fields
//     24..31 user          i32 code, u64 data1, u64 data2 (opaque)
// Then the closing record, written by InputStop:
//   u8   tag 'E'
//   u32  frame count
//   u32  CRC-32 of every byte before this field
// and nothing after it. A file without its closing record was cut off (a
// crash): its complete frames replay, a partial last frame is dropped.
#include "sdk/core/internal/ByteReader.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>

namespace kelvaron
{

const int kInputKeys = 323;                  // SDL key codes 0..322
const std::size_t kInputHeaderSize = 66;
const std::size_t kInputTrailerSize = 9;
const unsigned kInputMaxFrameEvents = 65535;
const std::size_t kInputFrameStartSize = 3;
const std::size_t kInputMaxEventSize = 21;   // a user event: type, code and two 64-bit words

struct InputHeader
{
    int logicRate, renderRate;   // frames per second
    std::uint32_t seed;
    int modifiers;               // SDLMod bits
    int mouseX, mouseY;          // pixels
    int buttons;                 // SDL button mask
    std::uint8_t keys[kInputKeys];   // 1 held
};

enum InputParse
{
    kInputComplete,       // closing record present, checksum right
    kInputCutOff,         // no closing record: complete frames usable
    kInputShort,          // shorter than the header
    kInputBadMagic,
    kInputBadVersion,
    kInputBadRates,
    kInputDamaged,        // a frame or the closing record is malformed
    kInputBadChecksum
};

struct InputRecordingInfo
{
    InputHeader header;
    int version;              // as stored (meaningful from kInputBadVersion on)
    std::size_t end;          // offset after the last complete frame
    std::uint32_t frames;     // complete frames
};

// Event types the recording keeps (keyboard, mouse, active, quit, user): a
// bit per SDL event type, as the recorder asks once per delivered event.
const std::uint32_t kInputRecordedTypes = (1u << SDL_ACTIVEEVENT) | (1u << SDL_KEYDOWN) | (1u << SDL_KEYUP) |
                                          (1u << SDL_MOUSEMOTION) | (1u << SDL_MOUSEBUTTONDOWN) |
                                          (1u << SDL_MOUSEBUTTONUP) | (1u << SDL_QUIT) | 0xFF000000u;
static_assert(SDL_USEREVENT == 24 && SDL_NUMEVENTS == 32, "user event types are bits 24..31");

inline bool InputIsRecorded(Uint8 type) { return type < 32 && ((kInputRecordedTypes >> type) & 1) != 0; }

void InputEncodeHeader(ByteWriter& out, const InputHeader& h);
// Appends one recorded event; false (nothing written) for other types.
bool InputEncodeEvent(ByteWriter& out, const SDL_Event& ev);
// The same into p (room for kInputMaxEventSize bytes): the bytes written, 0
// for types the recording does not keep. The recorder's per-event path.
std::size_t InputEncodeEventAt(std::uint8_t* p, const SDL_Event& ev);
// A whole frame from the already encoded events of it.
void InputEncodeFrame(ByteWriter& out, const std::uint8_t* events, std::size_t bytes, unsigned count);
// A frame's tag and event count into p (kInputFrameStartSize bytes); its events follow.
void InputEncodeFrameStart(std::uint8_t* p, unsigned count);
// The closing record; crc covers every byte written before it plus its first five bytes.
void InputEncodeTrailerStart(ByteWriter& out, std::uint32_t frames);

// Checks a whole recording. Frames start at kInputHeaderSize; on kInputComplete
// and kInputCutOff info->end and info->frames say how far they go.
InputParse InputParseRecording(const std::uint8_t* data, std::size_t size, InputRecordingInfo* info);

// Reads one frame's tag and event count; false when malformed or short.
bool InputDecodeFrameStart(ByteReader& in, unsigned* count);
// Reads one event into ev (zeroed first); false when malformed or short.
bool InputDecodeEvent(ByteReader& in, SDL_Event* ev);

} // namespace kelvaron

#endif
