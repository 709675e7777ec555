#include "Kelvaron_ISoundFX_probe.h"

#include "sdk/core/internal/ByteReader.h"

#include <SDL_mixer.h>

#include <climits>
#include <cstring>

// SDL_mixer 1.2 exports these decoders without declaring them. Each decodes
// the whole stream into a buffer freed with SDL_FreeWAV and fills spec with
// the file's own format, before any conversion to the device's.
extern "C" {
SDL_AudioSpec* Mix_LoadAIFF_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** buf, Uint32* len);
SDL_AudioSpec* Mix_LoadVOC_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** buf, Uint32* len);
SDL_AudioSpec* Mix_LoadOGG_RW(SDL_RWops* src, int freesrc, SDL_AudioSpec* spec, Uint8** buf, Uint32* len);
}

namespace kelvaron
{

namespace
{

bool StartsWith(const std::uint8_t* data, std::size_t size, const char* magic)
{
    std::size_t n = std::strlen(magic);
    return size >= n && std::memcmp(data, magic, n) == 0;
}

bool At(const std::uint8_t* data, std::size_t size, std::size_t offset, const char* magic)
{
    std::size_t n = std::strlen(magic);
    return size >= offset && size - offset >= n && std::memcmp(data + offset, magic, n) == 0;
}

std::uint32_t U32BE(ByteReader& in)
{
    std::uint8_t b[4];
    in.Bytes(b, 4);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

std::uint32_t U16BE(ByteReader& in)
{
    std::uint8_t b[2];
    in.Bytes(b, 2);
    return std::uint32_t(b[0]) << 8 | b[1];
}

// What an IFF chunk walk found: the sample bytes the header asks for and the
// bytes the sound data chunk holds.
struct IffSound
{
    bool header = false, body = false;
    std::uint64_t wanted = 0, present = 0;
};

void ReadIffChunk(ByteReader& in, std::uint32_t id, std::uint32_t length, IffSound* f)
{
    std::size_t start = in.pos();
    if (id == 0x434F4D4D && length >= 18)   // "COMM": channels u16, frames u32, bits u16, rate
    {
        std::uint64_t channels = U16BE(in);
        std::uint64_t frames = U32BE(in);
        std::uint64_t bits = U16BE(in);
        f->wanted = channels * frames * ((bits + 7) / 8);
        f->header = true;
    }
    else if (id == 0x53534E44 && length >= 8)   // "SSND": offset u32, block size u32, samples
    {
        std::uint64_t offset = U32BE(in);
        f->present = offset > length - 8 ? 0 : length - 8 - offset;
        f->body = true;
    }
    else if (id == 0x56484452 && length >= 4)   // "VHDR" (8SVX): one-shot samples u32 first
    {
        f->wanted = U32BE(in);
        f->header = true;
    }
    else if (id == 0x424F4459)   // "BODY" (8SVX): 8-bit mono samples
    {
        f->present = length;
        f->body = true;
    }
    in.Seek(start);
}

// SDL_mixer's AIFF / 8SVX decoder walks chunks until it has both of its
// chunks, trusting every length: a file without them makes it loop forever,
// and a header asking for more samples than the file holds makes it allocate
// that much. It only gets files whose chunks are all inside the bytes.
bool IffComplete(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    in.Skip(12);   // "FORM", length, "AIFF" or "8SVX"
    IffSound f;
    while (in.ok() && !(f.header && f.body))
    {
        std::uint8_t id[4];
        in.Bytes(id, 4);
        std::uint32_t length = U32BE(in);
        if (!in.ok() || length == 0 || length > in.remaining())
            return false;
        ReadIffChunk(in, std::uint32_t(id[0]) << 24 | id[1] << 16 | id[2] << 8 | id[3], length, &f);
        in.Skip(length);
    }
    return f.header && f.body && f.wanted <= f.present;
}

// The "fmt " chunk length SDL's WAV reader needs for each encoding: it reads
// the format record, and the ADPCM extras, from the chunk without a check.
std::uint32_t WavFormatNeeds(std::uint16_t encoding)
{
    switch (encoding)
    {
    case 2: return 16 + 6 + 7 * 4;   // MS ADPCM: extra size, samples per block, coefficient count, 7 pairs
    case 0x11: return 16 + 4;        // IMA ADPCM: extra size, samples per block
    default: return 16;
    }
}

// SDL's WAV reader allocates each chunk's claimed length before reading it,
// up to the "data" chunk. It only gets files whose chunks up to there are all
// inside the bytes, with a "fmt " chunk long enough for its encoding.
bool RiffComplete(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    in.Skip(12);   // "RIFF", length, "WAVE"
    bool format = false;
    while (in.ok())
    {
        std::uint8_t id[4];
        in.Bytes(id, 4);
        std::uint32_t length = in.U32LE();
        if (!in.ok() || length > in.remaining())
            return false;
        if (std::memcmp(id, "data", 4) == 0)
            return format;
        if (std::memcmp(id, "fmt ", 4) == 0)
        {
            std::size_t start = in.pos();
            format = length >= 16 && length >= WavFormatNeeds(in.U16LE());
            in.Seek(start);
        }
        in.Skip(length);
    }
    return false;
}

void SetName(sAudioType* info, const char* name)
{
    std::memset(info->name, 0, sizeof(info->name));
    std::strncpy(info->name, name, sizeof(info->name) - 1);
}

bool Decode(SoundFormat format, const std::uint8_t* data, std::size_t size, SDL_AudioSpec* spec)
{
    if (!DecoderSafe(data, size))
        return false;
    SDL_RWops* rw = ByteStream(data, size);
    if (!rw)
        return false;
    Uint8* buf = 0;
    Uint32 len = 0;
    SDL_AudioSpec* got = 0;
    switch (format)
    {
    case SoundFormat::Wav: got = SDL_LoadWAV_RW(rw, 1, spec, &buf, &len); break;
    case SoundFormat::Aiff: got = Mix_LoadAIFF_RW(rw, 1, spec, &buf, &len); break;
    case SoundFormat::Ogg: got = Mix_LoadOGG_RW(rw, 1, spec, &buf, &len); break;
    case SoundFormat::Voc: got = Mix_LoadVOC_RW(rw, 1, spec, &buf, &len); break;
    case SoundFormat::Unknown: SDL_RWclose(rw); break;
    }
    if (!got)
        return false;
    SDL_FreeWAV(buf);
    return true;
}

ProbeResult Fill(SoundFormat format, const std::uint8_t* data, std::size_t size, sAudioType* info)
{
    SDL_AudioSpec spec;
    std::memset(&spec, 0, sizeof(spec));
    if (!Decode(format, data, size, &spec))
        return ProbeResult::LoadFailed;
    SetName(info, SoundFormatName(format));
    info->channels = spec.channels;
    info->format = spec.format;
    info->frequency = spec.freq;
    info->size = static_cast<unsigned int>(size);
    return ProbeResult::Ok;
}

} // namespace

SDL_RWops* ByteStream(const std::uint8_t* data, std::size_t size)
{
    if (size > static_cast<std::size_t>(INT_MAX))
        return 0;
    // SDL 1.2 wants a non-null pointer even for no bytes.
    static const std::uint8_t kNone = 0;
    return SDL_RWFromConstMem(size ? data : &kNone, static_cast<int>(size));
}

bool DecoderSafe(const std::uint8_t* data, std::size_t size)
{
    switch (SoundFormatOf(data, size))
    {
    case SoundFormat::Wav: return RiffComplete(data, size);
    case SoundFormat::Aiff: return IffComplete(data, size);
    default: return true;
    }
}

Mix_Chunk* DecodeSound(const std::uint8_t* data, std::size_t size)
{
    if (!DecoderSafe(data, size))
    {
        Mix_SetError("the file's chunks are incomplete");
        return 0;
    }
    SDL_RWops* rw = ByteStream(data, size);
    return rw ? Mix_LoadWAV_RW(rw, 1) : 0;
}

SoundFormat SoundFormatOf(const std::uint8_t* data, std::size_t size)
{
    if (StartsWith(data, size, "RIFF") || StartsWith(data, size, "WAVE"))
        return SoundFormat::Wav;
    if (StartsWith(data, size, "FORM"))
        return SoundFormat::Aiff;
    if (StartsWith(data, size, "OggS"))
        return SoundFormat::Ogg;
    if (StartsWith(data, size, "Crea"))
        return SoundFormat::Voc;
    return SoundFormat::Unknown;
}

const char* SoundFormatName(SoundFormat format)
{
    switch (format)
    {
    case SoundFormat::Wav: return "WAV";
    case SoundFormat::Aiff: return "AIFF";
    case SoundFormat::Ogg: return "OGG";
    case SoundFormat::Voc: return "VOC";
    case SoundFormat::Unknown: break;
    }
    return "";
}

bool IsOgg(const std::uint8_t* data, std::size_t size) { return StartsWith(data, size, "OggS"); }

// Tracker signatures: "IMPM" at 0 (Impulse Tracker), "Extended Module" at 0
// (FastTracker 2), "SCRM" at 44 (Scream Tracker 3); whatever else is taken
// for a module, which SDL_mixer sorts out when it opens it.
const char* MusicFormatName(const std::uint8_t* data, std::size_t size)
{
    if (IsOgg(data, size))
        return "OGG";
    if (StartsWith(data, size, "IMPM"))
        return "IT";
    if (StartsWith(data, size, "Extended Module"))
        return "XM";
    if (At(data, size, 44, "SCRM"))
        return "S3M";
    return "MOD";
}

ProbeResult ProbeSound(const std::uint8_t* data, std::size_t size, sAudioType* info)
{
    SoundFormat format = SoundFormatOf(data, size);
    if (format == SoundFormat::Unknown)
        return ProbeResult::Unknown;
    return Fill(format, data, size, info);
}

ProbeResult ProbeMusic(const std::uint8_t* data, std::size_t size, sAudioType* info)
{
    if (IsOgg(data, size))
        return Fill(SoundFormat::Ogg, data, size, info);
    SetName(info, MusicFormatName(data, size));
    info->channels = 0;
    info->format = 0;
    info->frequency = 0;
    info->size = static_cast<unsigned int>(size);
    return ProbeResult::Ok;
}

} // namespace kelvaron
