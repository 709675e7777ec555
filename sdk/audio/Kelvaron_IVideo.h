#ifndef KELVARON_IVIDEO_H
#define KELVARON_IVIDEO_H

#include <SDL.h>

// Per-frame callback of a playing video: the last key pressed since the
// previous frame (0 none), the frame shown and where. Returning 0 stops playback.
typedef int (*IVideoFunction)(int key, SDL_Surface* frame, SDL_Rect* destination);

// MPEG-1 playback onto the screen, blocking the caller until the video ends,
// Escape is pressed, the window is closed or the callback says stop.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
// Settings persist between plays.
class Kelvaron_IVideo
{
public:
    Kelvaron_IVideo();
    ~Kelvaron_IVideo();
    Kelvaron_IVideo(const Kelvaron_IVideo&) = delete;
    Kelvaron_IVideo& operator=(const Kelvaron_IVideo&) = delete;

    // 1 played (also when stopped early), 0 failure. sound: play the clip's
    // audio, through the mixer when ISoundFX is open. smoothing: bilinear filter.
    int PlayMPEG(const char* file, char sound, char smoothing);
    // Picture size; 0 takes the next video's own, which is then kept.
    // Negative values become 0. Ignored while a video plays.
    void SetScale(int width, int height);
    void SetPosition(int x, int y);            // negative: centred on the screen
    void SetFX(int effect);                    // IScreenFX->RenderFX effect; 0 and 5 none
    void SetFunction(IVideoFunction function); // null: none

private:
    struct VideoState* st_;   // owned
};

extern Kelvaron_IVideo* IVideo;

#endif
