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
