// Sounds stored in the package as PCM WAV files already in the open device's
// format. SDL_mixer would decode such a file into a buffer and copy it once
// more; here the samples are read from the package straight into the buffer
// the chunk keeps. Any other sound goes to the decoders, its bytes read once.
#include "Kelvaron_ISoundFX_probe.h"
#include "Kelvaron_ISoundFX_state.h"

#include "sdk/core/internal/ByteReader.h"
#include "sdk/dpf/Kelvaron_IStuffDPF_direct.h"

#include <cstring>

namespace
{

// Bytes read ahead for the RIFF header: a plain file needs 44, and a few
// "LIST" or "fact" chunks before the samples still fit.
const std::size_t kHeadBytes = 512;

bool Is(const std::uint8_t id[4], const char* tag) { return std::memcmp(id, tag, 4) == 0; }

// "fmt " body, 16 bytes: u16 encoding (1 = PCM), u16 channels, u32 rate,
// u32 bytes per second, u16 block align, u16 bits per sample (8 or 16).
bool ReadPcmFormat(const std::uint8_t* body, SDL_AudioSpec* spec)
{
    kelvaron::ByteReader in(body, 16);
    std::uint16_t encoding = in.U16LE();
    std::uint16_t channels = in.U16LE();
    std::uint32_t rate = in.U32LE();
    in.Skip(6);
    std::uint16_t bits = in.U16LE();
    if (!in.ok() || encoding != 1 || (bits != 8 && bits != 16) || channels == 0 || channels > 255 || rate == 0 ||
        rate > 0x7FFFFFFF)
        return false;
    spec->format = bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    spec->channels = Uint8(channels);
    spec->freq = int(rate);
    return true;
}

} // namespace

namespace kelvaron
{

// The chunk walk of SDL's WAV reader, narrowed to what it reads without
// surprises: "RIFF" size "WAVE", then chunks of u8[4] id and u32 length with
// no padding; before "fmt " only "fact" and "LIST"; one "fmt " before "data".
// Every chunk lies inside the file's size bytes, of which head holds the first.
bool WalkPlainWav(const std::uint8_t* head, std::size_t headLength, std::uint32_t size, PcmWav* wav)
{
    if (headLength < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0)
        return false;
    bool format = false;
    for (std::uint32_t pos = 12;;)
    {
        if (headLength - pos < 8)
            return false;
        kelvaron::ByteReader in(head + pos, 8);
        std::uint8_t id[4];
        in.Bytes(id, 4);
        std::uint32_t length = in.U32LE();
        pos += 8;
        if (length > size - pos)
            return false;
        if (Is(id, "data"))
        {
            wav->dataAt = pos;
            wav->dataLength = length;
            return format;
        }
        if (Is(id, "fmt "))
        {
            if (format || length < 16 || headLength - pos < 16 || !ReadPcmFormat(head + pos, &wav->spec))
                return false;
            format = true;
        }
        else if (!format && !Is(id, "fact") && !Is(id, "LIST"))
            return false;
        if (length > headLength - pos)
            return false;
        pos += length;
    }
}

} // namespace kelvaron

namespace
{

using kelvaron::PcmWav;

// The chunk over the samples read straight from the block; null when there
// are none or they cannot be read.
Mix_Chunk* NativeChunk(const DPFPlainBlock& block, const PcmWav& wav)
{
    // The length SDL's reader keeps: rounded down with the mask of the frame
    // size, which for the 12-byte frames of six channels can leave part of
    // a frame, exactly as a sound decoded by SDL would be.
    std::uint32_t frame = std::uint32_t(wav.spec.format & 0xFF) / 8 * wav.spec.channels;
    std::uint32_t length = wav.dataLength & ~(frame - 1);
    if (length == 0)
        return 0;
    // Mix_FreeChunk releases both with SDL_free.
    Uint8* samples = static_cast<Uint8*>(SDL_malloc(length));
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!samples || !chunk || !DPFDirect::Read(block, wav.dataAt, length, samples))
    {
        SDL_free(samples);
        SDL_free(chunk);
        return 0;
    }
    chunk->allocated = 1;
    chunk->abuf = samples;
    chunk->alen = length;
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
}

bool DeviceFormat(const SDL_AudioSpec& spec)
{
    int rate = 0, channels = 0;
    Uint16 format = 0;
    return Mix_QuerySpec(&rate, &format, &channels) && spec.freq == rate && spec.format == format &&
           spec.channels == channels;
}

} // namespace

namespace kelvaron
{

PlainSound ReadPlainSound(int dpf, const char* name, Mix_Chunk** chunk, std::vector<std::uint8_t>* bytes)
{
    DPFPlainBlock block;
    if (!DPFDirect::Locate(IStuffDPF, dpf, "SND", name, &block))
        return PlainSound::NotPlain;
    std::uint8_t head[kHeadBytes];
    std::size_t headLength = block.size < kHeadBytes ? block.size : kHeadBytes;
    if (!DPFDirect::Read(block, 0, headLength, head))
        return PlainSound::NotPlain;
    PcmWav wav;
    std::memset(&wav, 0, sizeof(wav));
    if (WalkPlainWav(head, headLength, block.size, &wav) && DeviceFormat(wav.spec))
    {
        *chunk = NativeChunk(block, wav);
        return *chunk ? PlainSound::Native : PlainSound::NotPlain;
    }
    bytes->resize(block.size);
    std::memcpy(bytes->data(), head, headLength);
    if (!DPFDirect::Read(block, headLength, block.size - headLength, bytes->data() + headLength))
        return PlainSound::NotPlain;
    return PlainSound::Bytes;
}

} // namespace kelvaron
