#ifndef KELVARON_ISOUNDFX_STATE_H
#define KELVARON_ISOUNDFX_STATE_H

// Private state of the sound interface, shared by its sources.
#include "Kelvaron_ISoundFX.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <vector>

struct MusicSlot
{
    unsigned short used;               // 1 while the slot holds a music
    unsigned char kind;                // 0 Ogg, opened at load; 1 other, opened at its first play
    unsigned char opened;              // kind 1: the music handle is open
    Mix_Music* music;                  // owned; null while a kind-1 music is closed
    SDL_RWops* stream;                 // owned; reads bytes
    std::vector<std::uint8_t> bytes;   // the file; SDL_mixer streams from it while the music lives
};

struct SoundState
{
    int initialised;                         // the device is open
    Mix_Chunk* sounds[SOUNDFX_MAX_SOUNDS];   // owned
    MusicSlot music[SOUNDFX_MAX_MUSIC];
};

namespace kelvaron
{

inline bool SoundIdValid(int id) { return id >= 0 && id < SOUNDFX_MAX_SOUNDS; }
inline bool MusicIdValid(int id) { return id >= 0 && id < SOUNDFX_MAX_MUSIC; }

// Opens a kind-1 music, closing the one other kind-1 music that is open
// (SDL_mixer keeps one module player). True when the slot's music is open.
bool MusicOpen(SoundState* s, int id);
void MusicRelease(MusicSlot* m);
// A package for a path form: the handle, or <= 0. create: make it when missing.
int SoundPackageOpen(const char* path, bool create);
// The whole file, or false when it cannot be read.
bool SoundReadFile(const char* path, std::vector<std::uint8_t>* bytes);
// A block's data length bytes, or false when it is missing.
bool SoundBlockBytes(int dpf, const char* type, const char* name, std::vector<std::uint8_t>* bytes);
// A "SND" block holding a PCM WAV file in the open device's format, loaded
// with its samples read straight into the chunk; null for any other block
// (also a missing or damaged one), which the decoders then handle and report.
Mix_Chunk* LoadNativeWav(int dpf, const char* name);
// The package's file name for log lines ("" when unknown).
const char* SoundPackageName(int dpf);

} // namespace kelvaron

#endif
