#ifndef KELVARON_ISOUNDFX_H
#define KELVARON_ISOUNDFX_H

// Sound effects and music over SDL_mixer: 256 sound slots (IDs 0..255) and 32
// music slots (IDs 0..31), loaded from files or from "SND" / "MUS" package
// blocks. One instance, created by Kelvaron.Init in the closed state and
// destroyed by Kelvaron.Quit. Until Init opens the device every operation
// returns its failure value and changes nothing.

// What the format probes learn of a sound or music.
struct sAudioType
{
    char name[5];             // "WAV", "AIFF", "OGG", "VOC" / "OGG", "IT", "XM", "S3M", "MOD"
    unsigned char channels;   // 0 for tracker modules
    unsigned short format;    // SDL audio format value; 0 for tracker modules
    int frequency;            // Hz; 0 for tracker modules
    unsigned int size;        // bytes of the file or block
};

enum
{
    SOUNDFX_MAX_SOUNDS = 256,
    SOUNDFX_MAX_MUSIC = 32
};

class Kelvaron_ISoundFX
{
public:
    Kelvaron_ISoundFX();
    ~Kelvaron_ISoundFX();
    Kelvaron_ISoundFX(const Kelvaron_ISoundFX&) = delete;
    Kelvaron_ISoundFX& operator=(const Kelvaron_ISoundFX&) = delete;

    // From the main object's audio settings: 1 open, 0 audio disabled, 255 failure.
    int Init();
    // 1 open, 0 failure. format is an SDL audio format value.
    int Init(int frequency, int format, int channels, int buffer);
    void Quit();                               // closes the device when open
    void NoInit();                             // forgets the device without closing it
    int Initialized();
    // The device's actual parameters: SDL_mixer's result (0 when closed).
    int QuerySpec(int* frequency, unsigned short* format, int* channels);
    int AllocateChannels(int channels);        // mixing channels, -1 when closed

    // Loading: the slot ID, or -1 on failure (also when the package does not open).
    int SoundLoad(const char* file);
    int SoundLoad(int dpf, const char* name);
    int SoundLoad(const char* dpfFile, const char* name);
    int MusicLoad(const char* file);
    int MusicLoad(int dpf, const char* name);
    int MusicLoad(const char* dpfFile, const char* name);
    void SoundFree(int id);                    // IDs outside the table are ignored
    void MusicFree(int id);

    // Channels: -1 picks the first free one; loops as SDL_mixer (-1 forever).
    // Results are SDL_mixer's; -1 when closed or the ID is out of range or empty.
    int SoundPlay(int channel, int id, int loops);
    int ChannelFadeIn(int channel, int id, int loops, int ms);
    int ChannelFadeOut(int channel, int ms);   // -1 when closed
    int ChannelVolume(int channel, int volume);   // -1 channel: all; result: the former volume
    int ChannelGetVolume(int channel);         // -1 when closed
    int SoundVolume(int id, int volume);       // the former volume, -1 for an empty ID
    int SoundGetVolume(int id);                // -1 for an empty ID
    void ChannelStop(int channel);
    void ChannelPause(int channel);
    void ChannelResume(int channel);
    int ChannelIsPaused(int channel);

    int MusicPlay(int id, int loops);          // -1 for an empty slot
    int MusicFadeIn(int id, int loops, int ms);
    int MusicFadeOut(int ms);                  // 0 when closed
    int MusicVolume(int volume);               // the former volume
    int MusicGetVolume();
    void MusicStop();
    void MusicPause();
    void MusicResume();
    void MusicRewind();
    int MusicIsPaused();
    int IsPlaying();                           // music playing; 0 when closed
    int IsPlaying(int channel);                // channel playing; 0 when closed

    // Import an audio file as a block: the package's add result, 0 on failure.
    // The path forms create the package when it does not exist.
    int SoundImport(int dpf, const char* name, const char* file);
    int SoundImport(const char* dpfFile, const char* name, const char* file);
    int MusicImport(int dpf, const char* name, const char* file);
    int MusicImport(const char* dpfFile, const char* name, const char* file);
    // Probes: 1 and info filled, 0 on failure. dpf 0: name is a file path.
    int SoundInfo(int dpf, const char* name, sAudioType* info);
    int SoundInfo(const char* dpfFile, const char* name, sAudioType* info);
    int MusicInfo(int dpf, const char* name, sAudioType* info);
    int MusicInfo(const char* dpfFile, const char* name, sAudioType* info);
    // Writes a block's bytes to file (null: name + "." + its format name): 1, or 0.
    int Export(int dpf, const char* name, int music, const char* file);
    int Export(const char* dpfFile, const char* name, int music, const char* file);

private:
    struct SoundState* st_;   // owned
};

extern Kelvaron_ISoundFX* ISoundFX;

#endif
