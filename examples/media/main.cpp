// Sound and video together: plays a generated two-note tone through the
// mixer, then a short MPEG-1 clip scaled to the 320 x 240 window with a screen
// effect while the tone goes on. What the mixer played is recorded through its
// post-mix tap and written as a WAV file (--wav); a frame of the video is saved
// as a PNG file (--screenshot). The clip is the first argument.
#include "Kelvaron.h"

#include <SDL_mixer.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

const int kRate = 22050;
const int kWidth = 320;
const int kHeight = 240;

std::vector<Uint8> gHeard;   // what the mixer played: 16-bit stereo
SDL_mutex* gHeardLock = 0;
const char* gScreenshot = 0;
int gFrames = 0;

void Le(std::string* s, Uint32 v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        s->push_back(char((v >> (8 * i)) & 0xFF));
}

std::string WavHeader(int channels, Uint32 dataBytes)
{
    std::string w = "RIFF";
    Le(&w, 36 + dataBytes, 4);
    w += "WAVEfmt ";
    Le(&w, 16, 4);
    Le(&w, 1, 2);
    Le(&w, channels, 2);
    Le(&w, kRate, 4);
    Le(&w, kRate * channels * 2, 4);
    Le(&w, channels * 2, 2);
    Le(&w, 16, 2);
    w += "data";
    Le(&w, dataBytes, 4);
    return w;
}

// A mono tone: a second of A4 then a second of E5, fading in and out.
std::string ToneWav()
{
    std::string samples;
    for (int i = 0; i < 2 * kRate; i++)
    {
        double f = i < kRate ? 440.0 : 659.25;
        double edge = std::fmin(1.0, std::fmin(i, 2 * kRate - i) / 2000.0);
        Le(&samples, Uint16(Sint16(9000 * edge * std::sin(2 * M_PI * f * i / kRate))), 2);
    }
    return WavHeader(1, Uint32(samples.size())) + samples;
}

void Tap(void*, Uint8* stream, int len)
{
    SDL_mutexP(gHeardLock);
    gHeard.insert(gHeard.end(), stream, stream + len);
    SDL_mutexV(gHeardLock);
}

// Per video frame: the frame is on the screen already; keep the fifth.
int OnFrame(int key, SDL_Surface*, SDL_Rect*)
{
    if (++gFrames == 5 && gScreenshot)
        IImage->SavePNG(gScreenshot, Kelvaron.screen, 6);
    return key == SDLK_q ? 0 : 1;
}

const char* Argument(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return 0;
}

bool WriteHeard(const char* path)
{
    SDL_mutexP(gHeardLock);
    std::string bytes = WavHeader(2, Uint32(gHeard.size())) + std::string(gHeard.begin(), gHeard.end());
    SDL_mutexV(gHeardLock);
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
    {
        std::fprintf(stderr, "usage: media CLIP.mpg [--screenshot OUT.png] [--wav OUT.wav]\n");
        return 2;
    }
    gScreenshot = Argument(argc, argv, "--screenshot");
    const char* wav = Argument(argc, argv, "--wav");
    ILogSystem.Init("media.log", 0x02, 5, "Kelvaron media example");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
        return 1;
    Kelvaron.caption = "Kelvaron media";
    Kelvaron.resolutionx = kWidth;
    Kelvaron.resolutiony = kHeight;
    Kelvaron.colordepth = 32;
    if (!Kelvaron.SetVideoMode() || ISoundFX->Init(kRate, AUDIO_S16LSB, 2, 1024) != 1)
    {
        Kelvaron.Quit();
        return 1;
    }
    gHeardLock = SDL_CreateMutex();
    Mix_SetPostMix(Tap, 0);

    std::string tone = ToneWav();
    FILE* f = std::fopen("tone.wav", "wb");
    if (f)
    {
        std::fwrite(tone.data(), 1, tone.size(), f);
        std::fclose(f);
    }
    int sound = ISoundFX->SoundLoad("tone.wav");
    ISoundFX->SoundPlay(-1, sound, 0);

    IVideo->SetScale(kWidth, kHeight);
    IVideo->SetPosition(0, 0);
    IVideo->SetFX(6);
    IVideo->SetFunction(OnFrame);
    int played = IVideo->PlayMPEG(argv[1], 0, 1);
    while (ISoundFX->IsPlaying(-1))   // let the tone finish
        SDL_Delay(20);

    Mix_SetPostMix(0, 0);
    bool saved = !wav || WriteHeard(wav);
    ISoundFX->SoundFree(sound);
    ISoundFX->Quit();
    Kelvaron.Quit();
    SDL_DestroyMutex(gHeardLock);
    std::printf("video %s, %d frames shown, %zu bytes heard\n", played ? "played" : "failed", gFrames, gHeard.size());
    return played && saved && gFrames > 0 ? 0 : 1;
}
