#include "Kelvaron_ISoundFX_probe.h"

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

void SetName(sAudioType* info, const char* name)
{
    std::memset(info->name, 0, sizeof(info->name));
    std::strncpy(info->name, name, sizeof(info->name) - 1);
}

// The whole sound in its own format; buf is freed with SDL_FreeWAV.
bool DecodeRaw(SoundFormat format, const std::uint8_t* data, std::size_t size, SDL_AudioSpec* spec, Uint8** buf,
               Uint32* len)
{
    if (!DecoderSafe(data, size))
        return Mix_SetError("the file's chunks or blocks are incomplete"), false;
    SDL_RWops* rw = ByteStream(data, size);
    if (!rw)
        return false;
    SDL_AudioSpec* got = 0;
    switch (format)
    {
    case SoundFormat::Wav: got = SDL_LoadWAV_RW(rw, 1, spec, buf, len); break;
    case SoundFormat::Aiff: got = Mix_LoadAIFF_RW(rw, 1, spec, buf, len); break;
    case SoundFormat::Ogg: got = Mix_LoadOGG_RW(rw, 1, spec, buf, len); break;
    case SoundFormat::Voc: got = Mix_LoadVOC_RW(rw, 1, spec, buf, len); break;
    case SoundFormat::Unknown: SDL_RWclose(rw); break;
    }
    return got != 0;
}

bool Decode(SoundFormat format, const std::uint8_t* data, std::size_t size, SDL_AudioSpec* spec)
{
    Uint8* buf = 0;
    Uint32 len = 0;
    if (!DecodeRaw(format, data, size, spec, &buf, &len))
        return false;
    SDL_FreeWAV(buf);
    return true;
}

// SDL's converter keeps at most ten steps in a fixed array and adds one per
// doubling or halving of the rate, without a bound (and forever for a rate of
// 0). Sounds it is given are within three doublings of the device's rate and
// have a channel count it converts.
bool Convertible(const SDL_AudioSpec& from, int deviceRate)
{
    if (from.freq <= 0 || deviceRate <= 0 || !(from.channels == 1 || from.channels == 2 || from.channels == 4 ||
                                               from.channels == 6))
        return false;
    long long lo = from.freq < deviceRate ? from.freq : deviceRate;
    long long hi = from.freq < deviceRate ? deviceRate : from.freq;
    int steps = 0;
    for (; steps <= 3 && (lo * 2) / 100 <= hi / 100; steps++)
        lo *= 2;
    return steps <= 3;
}

// The sound converted to the open device's format in a chunk SDL_mixer owns
// (Mix_FreeChunk frees both), as SDL_mixer's own loader builds it.
Mix_Chunk* Convert(const SDL_AudioSpec& from, Uint8* buf, Uint32 len)
{
    int rate = 0, channels = 0;
    Uint16 format = 0;
    SDL_AudioCVT cvt;
    if (!Mix_QuerySpec(&rate, &format, &channels))
        return Mix_SetError("the audio device is not open"), nullptr;
    if (!Convertible(from, rate))
        return Mix_SetError("unsupported sample rate (%d Hz) or channels (%d)", from.freq, from.channels), nullptr;
    if (SDL_BuildAudioCVT(&cvt, from.format, from.channels, from.freq, format, Uint8(channels), rate) < 0)
        return nullptr;
    std::size_t room = std::size_t(len) * std::size_t(cvt.len_mult > 0 ? cvt.len_mult : 1);
    cvt.buf = room <= INT_MAX ? static_cast<Uint8*>(SDL_malloc(room ? room : 1)) : 0;
    Mix_Chunk* chunk = static_cast<Mix_Chunk*>(SDL_malloc(sizeof(Mix_Chunk)));
    if (!cvt.buf || !chunk)
    {
        SDL_free(cvt.buf);
        SDL_free(chunk);
        return Mix_SetError("out of memory"), nullptr;
    }
    std::memcpy(cvt.buf, buf, len);
    cvt.len = int(len);
    SDL_ConvertAudio(&cvt);
    chunk->allocated = 1;
    chunk->abuf = cvt.buf;
    chunk->alen = Uint32(cvt.len_cvt);
    chunk->volume = MIX_MAX_VOLUME;
    return chunk;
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

Mix_Chunk* DecodeSound(const std::uint8_t* data, std::size_t size)
{
    SoundFormat format = SoundFormatOf(data, size);
    if (format == SoundFormat::Unknown)
        return Mix_SetError("unrecognised sound format"), nullptr;
    SDL_AudioSpec spec;
    std::memset(&spec, 0, sizeof(spec));
    Uint8* buf = 0;
    Uint32 len = 0;
    if (!DecodeRaw(format, data, size, &spec, &buf, &len))
        return nullptr;
    Mix_Chunk* chunk = Convert(spec, buf, len);
    SDL_FreeWAV(buf);
    return chunk;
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
