#ifndef KELVARON_ISOUNDFX_PROBE_H
#define KELVARON_ISOUNDFX_PROBE_H

// Format probes over the bytes of a sound or music file (the payload of "SND"
// and "MUS" blocks, which hold the file unchanged). The bytes are untrusted:
// data too short for a signature simply does not carry it.
#include "Kelvaron_ISoundFX.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>

namespace kelvaron
{

enum class SoundFormat
{
    Unknown,
    Wav,
    Aiff,
    Ogg,
    Voc
};

enum class ProbeResult
{
    Ok,
    Unknown,      // no signature this interface knows
    LoadFailed    // the signature is there but the decoder refused the bytes
};

// A PCM WAV whose samples can be read straight from where the file is kept.
struct PcmWav
{
    SDL_AudioSpec spec;         // format, channels and freq filled in
    std::uint32_t dataAt;       // offset of the samples in the file
    std::uint32_t dataLength;   // bytes, as the "data" chunk gives them
};
// The file's chunk walk over its first headLength bytes (of size in all):
// true, with wav filled in, for a plain PCM file whose chunks all lie inside
// it and whose samples start within the head.
bool WalkPlainWav(const std::uint8_t* head, std::size_t headLength, std::uint32_t size, PcmWav* wav);

// From the first four bytes: "RIFF" or "WAVE", "FORM", "OggS", "Crea".
SoundFormat SoundFormatOf(const std::uint8_t* data, std::size_t size);
const char* SoundFormatName(SoundFormat format);   // "" for Unknown
// "OGG", "IT", "XM", "S3M", or "MOD" for anything else.
const char* MusicFormatName(const std::uint8_t* data, std::size_t size);
// False for bytes SDL_mixer's decoders must not see (they would hang or
// allocate what the header claims, or write past a buffer): a WAV or AIFF whose
// chunks are not all present, a VOC whose blocks would mislead the reader.
bool DecoderSafe(const std::uint8_t* data, std::size_t size);
// SDL_mixer's decoding into the open device's format (WAV, AIFF, Ogg, VOC);
// null with the error in Mix_GetError.
Mix_Chunk* DecodeSound(const std::uint8_t* data, std::size_t size);
bool IsOgg(const std::uint8_t* data, std::size_t size);

// Decodes the whole sound to learn its channels, sample format and frequency.
ProbeResult ProbeSound(const std::uint8_t* data, std::size_t size, sAudioType* info);
// Ogg music is decoded as a sound; tracker modules report zeros.
ProbeResult ProbeMusic(const std::uint8_t* data, std::size_t size, sAudioType* info);

// A read-only stream over the bytes (borrowed; they must outlive it).
SDL_RWops* ByteStream(const std::uint8_t* data, std::size_t size);

} // namespace kelvaron

#endif
