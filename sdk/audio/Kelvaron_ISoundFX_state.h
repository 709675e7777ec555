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
enum class PlainSound
{
    Native,    // *chunk: a PCM WAV in the open device's format, samples read straight into it
    Bytes,     // *bytes: the file the block holds, for the decoders
    NotPlain   // compressed, enciphered, missing or unreadable: LoadBlock's business
};
// Reads a "SND" block whose stored bytes are its data, each byte once.
PlainSound ReadPlainSound(int dpf, const char* name, Mix_Chunk** chunk, std::vector<std::uint8_t>* bytes);
// The package's file name for log lines ("" when unknown).
const char* SoundPackageName(int dpf);

} // namespace kelvaron

#endif
