// Lifetime, the audio device, channels and music playback.
#include "Kelvaron_ISoundFX.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_ISoundFX_state.h"
#include "Kelvaron_Main.h"

using kelvaron::MusicIdValid;
using kelvaron::SoundIdValid;

namespace
{

// A loaded sound: in range and holding a chunk.
Mix_Chunk* SoundAt(SoundState* s, int id)
{
    if (!s->initialised || !SoundIdValid(id))
        return 0;
    // An empty slot holds null, so callers need one null test to cover a closed device, a bad ID
    // and an empty slot.
    return s->sounds[id];
}

// The used flag alone decides here, so a returned slot is not proof that its music handle is
// ready. MusicPlay and MusicFadeIn therefore call MusicOpen before they read the handle.
MusicSlot* MusicAt(SoundState* s, int id)
{
    if (!s->initialised || !MusicIdValid(id) || !s->music[id].used)
        return 0;
    return &s->music[id];
}

// SDL_mixer indexes its channel array with any value but -1 (all) below its
// channel count: a more negative one would read before the array.
bool ChannelOk(SoundState* s, int channel) { return s->initialised && channel >= -1; }

// Releases each occupied slot of one table through the public free methods and returns how many it
// found. It reads the tables directly, without the initialised check of SoundAt and MusicAt, so
// slots are still found after NoInit.
int FreeAll(Kelvaron_ISoundFX* self, SoundState* s, bool music)
{
    int left = 0;
    int n = music ? SOUNDFX_MAX_MUSIC : SOUNDFX_MAX_SOUNDS;
    for (int id = 0; id < n; id++)
    {
        bool used = music ? s->music[id].used != 0 : s->sounds[id] != 0;
        if (!used)
            continue;
        left++;
        if (music)
            self->MusicFree(id);
        else
            self->SoundFree(id);
    }
    return left;
}

} // namespace

Kelvaron_ISoundFX::Kelvaron_ISoundFX() : st_(new SoundState())
{
    ILogSystem.Msg(5, " . [ISoundFX] Interfaz created.\n");
}

Kelvaron_ISoundFX::~Kelvaron_ISoundFX()
{
    // Both tables are emptied before Quit, so that a device still open is closed only after its
    // sounds and music have been handed to the free methods. The counts are kept for the warnings
    // below.
    int music = FreeAll(this, st_, true);
    int sounds = FreeAll(this, st_, false);
    Quit();
    if (sounds)
        ILogSystem.Msg(2, " . [ISoundFX] Warning! your application has left %d sounds without deleting.", sounds);
    if (music)
        ILogSystem.Msg(2, " . [ISoundFX] Warning! your application has left %d music without deleting.", music);
    ILogSystem.Msg(5, " . [ISoundFX] Interfaz deleted.\n");
    delete st_;
    st_ = 0;
}

int Kelvaron_ISoundFX::Init()
{
    if (!Kelvaron.enable)
        return 0;
    // Only the value 8 selects signed 8-bit samples; any other setting, 16 or 0 alike, gives
    // signed 16-bit little-endian.
    int format = Kelvaron.format == 8 ? AUDIO_S8 : AUDIO_S16LSB;
    // The failure value 255 is nonzero, so a caller must compare with 1 instead of testing for
    // true. An already open device counts as success here, and the volumes below are then applied
    // again.
    if (!Init(Kelvaron.frequency, format, Kelvaron.mode, Kelvaron.buffer))
        return 255;
    Mix_VolumeMusic(Kelvaron.musicvol);
    // Channel -1 sets the volume of all mixing channels at once.
    Mix_Volume(-1, Kelvaron.soundvol);
    return 1;
}

int Kelvaron_ISoundFX::Init(int frequency, int format, int channels, int buffer)
{
    // A second open would only raise SDL_mixer's open count, which one Quit
    // could then not close.
    if (st_->initialised)
        return ILogSystem.Msg(2, " . [ISoundFX->Init(%d,%d,%d,%d)] Warning: audio is already open.\n", frequency,
                              format, channels, buffer),
               1;
    if (Mix_OpenAudio(frequency, static_cast<Uint16>(format), channels, buffer) < 0)
        return ILogSystem.Msg(0, " . [ISoundFX->Init(%d,%d,%d,%d)] Error: %s\n", frequency, format, channels, buffer,
                              Mix_GetError()),
               0;
    st_->initialised = 1;
    return 1;
}

void Kelvaron_ISoundFX::Quit()
{
    // Clearing the flag afterwards makes a repeated call do nothing, which the destructor relies
    // on when the application has already called Quit.
    if (st_->initialised)
        Mix_CloseAudio();
    st_->initialised = 0;
}

// With the flag cleared, Quit and the destructor skip Mix_CloseAudio.
void Kelvaron_ISoundFX::NoInit() { st_->initialised = 0; }

int Kelvaron_ISoundFX::Initialized() { return st_->initialised; }

int Kelvaron_ISoundFX::QuerySpec(int* frequency, unsigned short* format, int* channels)
{
    // The query fills locals first, so each output pointer may be null and a closed device reports
    // zeros.
    int f = 0, c = 0;
    Uint16 fmt = 0;
    int result = st_->initialised ? Mix_QuerySpec(&f, &fmt, &c) : 0;
    if (frequency)
        *frequency = f;
    if (format)
        *format = fmt;
    if (channels)
        *channels = c;
    return result;
}

int Kelvaron_ISoundFX::AllocateChannels(int channels)
{
    return st_->initialised ? Mix_AllocateChannels(channels) : -1;
}

int Kelvaron_ISoundFX::SoundPlay(int channel, int id, int loops)
{
    Mix_Chunk* c = SoundAt(st_, id);
    // SoundAt has already ruled out a closed device, so only the channel's lower bound is left to
    // check.
    return c && channel >= -1 ? Mix_PlayChannel(channel, c, loops) : -1;
}

int Kelvaron_ISoundFX::ChannelFadeIn(int channel, int id, int loops, int ms)
{
    Mix_Chunk* c = SoundAt(st_, id);
    return c && channel >= -1 ? Mix_FadeInChannel(channel, c, loops, ms) : -1;
}

int Kelvaron_ISoundFX::ChannelFadeOut(int channel, int ms)
{
    return ChannelOk(st_, channel) ? Mix_FadeOutChannel(channel, ms) : -1;
}

int Kelvaron_ISoundFX::ChannelVolume(int channel, int volume)
{
    return ChannelOk(st_, channel) ? Mix_Volume(channel, volume) : -1;
}

int Kelvaron_ISoundFX::ChannelGetVolume(int channel)
{
    // A volume of -1 makes SDL_mixer report the current value without changing it.
    return ChannelOk(st_, channel) ? Mix_Volume(channel, -1) : -1;
}

int Kelvaron_ISoundFX::SoundVolume(int id, int volume)
{
    Mix_Chunk* c = SoundAt(st_, id);
    // This volume belongs to the chunk and is multiplied with the channel's: 64 of 128 on both
    // plays at 32 of 128.
    return c ? Mix_VolumeChunk(c, volume) : -1;
}

int Kelvaron_ISoundFX::SoundGetVolume(int id)
{
    Mix_Chunk* c = SoundAt(st_, id);
    return c ? Mix_VolumeChunk(c, -1) : -1;
}

void Kelvaron_ISoundFX::ChannelStop(int channel)
{
    if (ChannelOk(st_, channel))
        Mix_HaltChannel(channel);
}

void Kelvaron_ISoundFX::ChannelPause(int channel)
{
    if (ChannelOk(st_, channel))
        Mix_Pause(channel);
}

void Kelvaron_ISoundFX::ChannelResume(int channel)
{
    if (ChannelOk(st_, channel))
        Mix_Resume(channel);
}

// For channel -1 the result is the number of paused channels, so it can exceed 1.
int Kelvaron_ISoundFX::ChannelIsPaused(int channel) { return ChannelOk(st_, channel) ? Mix_Paused(channel) : 0; }

int Kelvaron_ISoundFX::MusicPlay(int id, int loops)
{
    MusicSlot* m = MusicAt(st_, id);
    if (!m || !kelvaron::MusicOpen(st_, id))
        return -1;
    // The handle is read through the slot pointer only now, after MusicOpen has succeeded.
    return Mix_PlayMusic(m->music, loops);
}

int Kelvaron_ISoundFX::MusicFadeIn(int id, int loops, int ms)
{
    MusicSlot* m = MusicAt(st_, id);
    if (!m || !kelvaron::MusicOpen(st_, id))
        return -1;
    return Mix_FadeInMusic(m->music, loops, ms);
}

int Kelvaron_ISoundFX::MusicFadeOut(int ms) { return st_->initialised ? Mix_FadeOutMusic(ms) : 0; }

int Kelvaron_ISoundFX::MusicVolume(int volume) { return st_->initialised ? Mix_VolumeMusic(volume) : -1; }

// Closed gives -1 because 0 is a valid volume.
int Kelvaron_ISoundFX::MusicGetVolume() { return st_->initialised ? Mix_VolumeMusic(-1) : -1; }

void Kelvaron_ISoundFX::MusicStop()
{
    if (st_->initialised)
        Mix_HaltMusic();
}

void Kelvaron_ISoundFX::MusicPause()
{
    if (st_->initialised)
        Mix_PauseMusic();
}

void Kelvaron_ISoundFX::MusicResume()
{
    if (st_->initialised)
        Mix_ResumeMusic();
}

void Kelvaron_ISoundFX::MusicRewind()
{
    if (st_->initialised)
        Mix_RewindMusic();
}

int Kelvaron_ISoundFX::MusicIsPaused() { return st_->initialised ? Mix_PausedMusic() : 0; }

int Kelvaron_ISoundFX::IsPlaying() { return st_->initialised ? Mix_PlayingMusic() : 0; }

// Channel -1 yields the number of channels playing, not just 0 or 1.
int Kelvaron_ISoundFX::IsPlaying(int channel) { return ChannelOk(st_, channel) ? Mix_Playing(channel) : 0; }
