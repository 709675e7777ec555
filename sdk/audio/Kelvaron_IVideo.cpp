// MPEG-1 playback over smpeg. smpeg decodes on its own thread into a surface
// of ours and only queues a copy of the frame there; the caller's thread draws
// the queued frames onto the screen in order, so the display is touched from
// one thread only.
#include "Kelvaron_IVideo.h"

#include "Kelvaron_IVideo_queue.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IScreenFX.h"
#include "Kelvaron_ISoundFX.h"
#include "Kelvaron_Main.h"
#include "sdk/core/internal/Render.h"

#include <SDL_mixer.h>
#include <smpeg.h>

#include <atomic>

namespace kelvaron
{
void TimeSystemPass();   // the main loop's end of a frame pass (Kelvaron_Main_loop.cpp)
}

struct VideoState
{
    SDL_Rect rect;                   // x, y: pixels, negative centres; w, h: the scale, 0 the video's own
    int effect;                      // RenderFX number, 0 and 5 none
    IVideoFunction callback;         // borrowed
    int playing;
    SDL_Surface* video;              // owned while playing; smpeg draws into it
    SDL_Surface* fx;                 // owned while playing; the effect's output
    SDL_Surface* shown;              // a queued frame or fx: the frame drawn last
    SDL_mutex* lock;                 // owned; held by smpeg while it writes video
    SDL_sem* frameReady;             // owned; posted with each new frame
    kelvaron::FrameQueue queue;      // frames decoded and not yet drawn
};

namespace
{

// smpeg's display callback carries no user data: the one playing state.
std::atomic<VideoState*> gPlaying{nullptr};
// Counts of the last play, kept once it has ended.
kelvaron::VideoFrameCounts gLastCounts = {0, 0, 0};

void ResetSettings(VideoState* v)
{
    v->rect = SDL_Rect{0, 0, 0, 0};
    v->effect = 0;
    v->callback = 0;
}

// On smpeg's thread, with the surface lock held: queue a copy of the frame,
// nothing more.
void FrameDecoded(SDL_Surface*, int, int, unsigned int, unsigned int)
{
    VideoState* v = gPlaying.load();
    if (!v)
        return;
    if (v->queue.Push(v->video))
        SDL_SemPost(v->frameReady);
}

bool HasEffect(int effect) { return effect != 0 && effect != 5; }

// The frame is a queue slot: smpeg's thread leaves it alone until it is popped.
void ShowFrame(VideoState* v, SDL_Surface* frame)
{
    SDL_Surface* screen = Kelvaron.screen;
    if (v->rect.x < 0)
        v->rect.x = Sint16(screen->w / 2 - v->rect.w / 2);
    if (v->rect.y < 0)
        v->rect.y = Sint16(screen->h / 2 - v->rect.h / 2);
    v->shown = frame;
    if (HasEffect(v->effect) && IScreenFX)
    {
        IScreenFX->RenderFX(frame, v->fx, v->effect);
        v->shown = v->fx;
    }
    // A copy: SDL writes the clipped size back into the destination rectangle,
    // which must not shrink the scale kept for later videos.
    SDL_Rect at = v->rect;
    kelvaron::DrawBlit(v->shown, 0, screen, &at);
    kelvaron::RenderFlip(screen);
}

// Drains the event queue: remembers the last key, true when asked to stop.
bool PumpEvents(int* key)
{
    bool stop = false;
    SDL_Event e;
    while (SDL_PollEvent(&e))
    {
        if (e.type == SDL_KEYDOWN)
        {
            *key = e.key.keysym.sym;
            stop = stop || *key == SDLK_ESCAPE;
        }
        else if (e.type == SDL_QUIT)
            stop = true;
    }
    return stop;
}

// Draws the oldest queued frame and hands it to the callback: false when the
// callback asks to stop. *key is the pass's key code, cleared once given.
bool DrawNext(VideoState* v, SDL_Surface* frame, int* key, int* shown)
{
    ShowFrame(v, frame);
    ++*shown;
    // The callback may read the frame: its slot is freed after it.
    bool go = !v->callback || v->callback(*key, v->shown, &v->rect) != 0;
    v->queue.Pop();
    *key = 0;
    if (go)
        kelvaron::TimeSystemPass();
    return go;
}

// The playing loop: draws every queued frame in order; ends when smpeg stops
// and the queue is empty (also a clip that never yields a picture), on Escape
// or quit, or when the callback returns 0. True when it was asked to stop.
bool PlayLoop(VideoState* v, SMPEG* mpeg, int* shown)
{
    int key = 0;
    while (SMPEG_status(mpeg) == SMPEG_PLAYING || v->queue.Pending() > 0)
    {
        if (PumpEvents(&key))
            return true;
        SDL_Surface* frame = v->queue.Front();
        if (!frame)
        {
            SDL_SemWaitTimeout(v->frameReady, 20);
            continue;
        }
        if (!DrawNext(v, frame, &key, shown))
            return true;
    }
    return false;
}

SDL_Surface* FrameSurface(const SDL_Rect& scale)
{
    SDL_PixelFormat* f = Kelvaron.screen->format;
    return SDL_CreateRGBSurface(SDL_SWSURFACE, scale.w, scale.h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, 0);
}

void LogClip(const SMPEG_Info& info)
{
    if (info.has_video)
        ILogSystem.Msg(5, " . [IVideo->Play()] Info: %dx%d video resolution.\n", info.width, info.height);
    if (info.has_audio)
        ILogSystem.Msg(5, " . [IVideo->Play()] Info: %s system audio.\n", info.audio_string);
    if (info.total_time > 0)
        ILogSystem.Msg(5, " . [IVideo->Play()] Info: %f time.\n", info.total_time);
}

// Sound through SDL_mixer's music hook, in the device's own format.
void HookMixer(SMPEG* mpeg)
{
    int frequency = 0, channels = 0;
    unsigned short format = 0;
    ISoundFX->QuerySpec(&frequency, &format, &channels);
    SDL_AudioSpec spec = {};
    spec.freq = frequency;
    spec.format = format;
    spec.channels = Uint8(channels);
    SMPEG_actualSpec(mpeg, &spec);
    Mix_HookMusic(SMPEG_playAudioSDL, mpeg);
    SMPEG_enableaudio(mpeg, 1);
}

void Detach(SMPEG* mpeg, bool mixer)
{
    if (mixer)
        Mix_HookMusic(0, 0);
    SMPEG_delete(mpeg);   // joins smpeg's threads: nothing draws into video or queues after this
    gPlaying = nullptr;
}

// shown: frames drawn.
void Release(VideoState* v, int shown)
{
    gLastCounts = kelvaron::VideoFrameCounts{v->queue.Delivered(), shown, v->queue.Dropped()};
    SDL_FreeSurface(v->video);
    SDL_FreeSurface(v->fx);
    v->queue.Destroy();
    v->video = v->fx = v->shown = 0;
    v->playing = 0;
}

int PlayClip(VideoState* v, SMPEG* mpeg, const char* file, int ownAudio, int smoothing, bool mixer)
{
    v->video = FrameSurface(v->rect);
    v->fx = v->video ? FrameSurface(v->rect) : 0;
    // The queue's slots count as video surfaces.
    if (v->fx && !v->queue.Create(v->video))
    {
        SDL_FreeSurface(v->video);
        v->video = 0;
    }
    if (!v->fx || !v->video)
    {
        ILogSystem.Msg(0, v->video ? " . [IVideo->Play(%s,%d,%d)] Error creating FX surface.\n"
                                   : " . [IVideo->Play(%s,%d,%d)] Error creating video surface.\n",
                       file, ownAudio, smoothing);
        Detach(mpeg, mixer);
        Release(v, 0);
        return 0;
    }
    v->playing = 1;
    while (SDL_SemTryWait(v->frameReady) == 0)
    {
    }
    gPlaying = v;
    SMPEG_setdisplay(mpeg, v->video, v->lock, FrameDecoded);
    SMPEG_play(mpeg);
    int shown = 0;
    bool asked = PlayLoop(v, mpeg, &shown);
    SMPEG_stop(mpeg);
    Detach(mpeg, mixer);
    // smpeg may report the end before its last frame is queued: that one
    // is drawn now.
    int key = 0;
    while (!asked)
    {
        SDL_Surface* frame = v->queue.Front();
        asked = !frame || !DrawNext(v, frame, &key, &shown);
    }
    Release(v, shown);
    return 1;
}

} // namespace

Kelvaron_IVideo::Kelvaron_IVideo() : st_(new VideoState())
{
    ResetSettings(st_);
    st_->lock = SDL_CreateMutex();
    st_->frameReady = SDL_CreateSemaphore(0);
    ILogSystem.Msg(5, " . [IVideo] Interfaz created.\n");
}

Kelvaron_IVideo::~Kelvaron_IVideo()
{
    ResetSettings(st_);
    if (st_->lock)
        SDL_DestroyMutex(st_->lock);
    if (st_->frameReady)
        SDL_DestroySemaphore(st_->frameReady);
    delete st_;
    st_ = 0;
    ILogSystem.Msg(5, " . [IVideo] Interfaz deleted.\n");
}

void Kelvaron_IVideo::SetScale(int width, int height)
{
    if (st_->playing)
        return;
    st_->rect.w = Uint16(width < 0 ? 0 : width > 65535 ? 65535 : width);
    st_->rect.h = Uint16(height < 0 ? 0 : height > 65535 ? 65535 : height);
}

void Kelvaron_IVideo::SetPosition(int x, int y)
{
    st_->rect.x = Sint16(x < 0 ? -1 : x > 32767 ? 32767 : x);
    st_->rect.y = Sint16(y < 0 ? -1 : y > 32767 ? 32767 : y);
}

void Kelvaron_IVideo::SetFX(int effect) { st_->effect = effect; }

void Kelvaron_IVideo::SetFunction(IVideoFunction function) { st_->callback = function; }

int Kelvaron_IVideo::PlayMPEG(const char* file, char sound, char smoothing)
{
    if (Kelvaron.startTicks == -1)
        return ILogSystem.Msg(0, " . [IVideo->Play()] Error: Kelvaron was not initialized.\n"), 0;
    if (!file || !Kelvaron.screen || st_->playing || !st_->lock || !st_->frameReady)
        return ILogSystem.Msg(0, " . [IVideo->Play(%s,%d,%d)] Error: %s.\n", file ? file : "(null)", sound, smoothing,
                              !file ? "no file name" : !Kelvaron.screen ? "no video mode set" : "a video is playing"),
               0;
    bool mixer = sound && ISoundFX && ISoundFX->Initialized();
    int ownAudio = sound && !mixer ? 1 : 0;
    SMPEG_Info info = {};
    SMPEG* mpeg = SMPEG_new(file, &info, ownAudio);
    const char* error = mpeg ? SMPEG_error(mpeg) : "out of memory";
    if (error)
    {
        ILogSystem.Msg(0, " . [IVideo->Play(%s,%d,%d)] Error: %s.\n", file, ownAudio, smoothing, error);
        if (mpeg)
            SMPEG_delete(mpeg);
        return 0;
    }
    SMPEG_enableaudio(mpeg, ownAudio);
    SMPEG_enablevideo(mpeg, 1);
    SMPEG_setvolume(mpeg, 100);
    // smpeg's mixer entry reads the clip's audio decoder unchecked: a clip
    // without an audio stream is never hooked.
    mixer = mixer && info.has_audio;
    if (mixer)
        HookMixer(mpeg);
    if (smoothing)
    {
        SMPEG_Filter* old = SMPEG_filter(mpeg, SMPEGfilter_bilinear());
        if (old)
            old->destroy(old);
    }
    if (st_->rect.w == 0)
        st_->rect.w = Uint16(info.width);
    if (st_->rect.h == 0)
        st_->rect.h = Uint16(info.height);
    if (info.has_video)
        SMPEG_scaleXY(mpeg, st_->rect.w, st_->rect.h);
    LogClip(info);
    return PlayClip(st_, mpeg, file, ownAudio, smoothing, mixer);
}

kelvaron::VideoFrameCounts kelvaron::LastVideoFrames() { return gLastCounts; }
