// Untrusted "SND" and "MUS" payloads: the first byte picks the sound probe,
// the music probe, decoding a sound into the open mixer's format, or the
// chunk walk of a sound read straight from a package; the rest is the
// payload. The mixer is opened once on SDL's dummy audio driver.
#include "sdk/audio/Kelvaron_ISoundFX_probe.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_AUDIO) < 0 || Mix_OpenAudio(22050, AUDIO_S16LSB, 2, 512) < 0)
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::uint8_t* body = data + 1;
    std::size_t n = size - 1;
    sAudioType info;
    switch (data[0] % 4)
    {
    case 3:
    {
        // As a package load reads it: the first 512 bytes, then the samples.
        kelvaron::PcmWav wav;
        std::size_t head = n < 512 ? n : 512;
        if (kelvaron::WalkPlainWav(body, head, static_cast<std::uint32_t>(n), &wav) &&
            (wav.dataAt > head || wav.dataLength > n - wav.dataAt || wav.spec.channels == 0))
            std::abort();
        break;
    }
    case 0:
        kelvaron::ProbeSound(body, n, &info);
        break;
    case 1:
        kelvaron::ProbeMusic(body, n, &info);
        break;
    default:
        if (Mix_Chunk* chunk = kelvaron::DecodeSound(body, n))
            Mix_FreeChunk(chunk);
        break;
    }
    return 0;
}
