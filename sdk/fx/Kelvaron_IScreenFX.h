#ifndef KELVARON_ISCREENFX_H
#define KELVARON_ISCREENFX_H

// Screen effects and surface transforms.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit.
class Kelvaron_IScreenFX
{
public:
    Kelvaron_IScreenFX();
    ~Kelvaron_IScreenFX();
    Kelvaron_IScreenFX(const Kelvaron_IScreenFX&) = delete;
    Kelvaron_IScreenFX& operator=(const Kelvaron_IScreenFX&) = delete;
};

extern Kelvaron_IScreenFX* IScreenFX;

#endif
