#ifndef KELVARON_ISOUNDFX_H
#define KELVARON_ISOUNDFX_H

// Sound effects and music.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_ISoundFX
{
public:
    Kelvaron_ISoundFX();
    ~Kelvaron_ISoundFX();
    Kelvaron_ISoundFX(const Kelvaron_ISoundFX&) = delete;
    Kelvaron_ISoundFX& operator=(const Kelvaron_ISoundFX&) = delete;
};

extern Kelvaron_ISoundFX* ISoundFX;

#endif
