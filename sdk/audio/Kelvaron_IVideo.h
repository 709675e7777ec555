#ifndef KELVARON_IVIDEO_H
#define KELVARON_IVIDEO_H

// MPEG video playback.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_IVideo
{
public:
    Kelvaron_IVideo();
    ~Kelvaron_IVideo();
    Kelvaron_IVideo(const Kelvaron_IVideo&) = delete;
    Kelvaron_IVideo& operator=(const Kelvaron_IVideo&) = delete;
};

extern Kelvaron_IVideo* IVideo;

#endif
