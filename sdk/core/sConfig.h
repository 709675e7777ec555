#ifndef KELVARON_SCONFIG_H
#define KELVARON_SCONFIG_H

#include <SDL.h>

// The configuration fields. They begin the main object in this very order,
// so the setup-file functions take either a separate record or the main object.
struct sConfig
{
    const char* caption;       // window title; borrowed
    SDL_Surface* icon;         // window icon; owned by the library once set
    signed char mtfriendly;    // ms slept at the end of every frame pass
    unsigned char renderer;    // video backend code (1 keeps SDL's choice)
    unsigned char accel;       // 1 software, 2 hardware smooth, 3 hardware speed
    unsigned char window;      // 0 full screen, 1 window, 2 window without frame
    unsigned char colordepth;  // bits per pixel, 0 takes the desktop's
    unsigned short resolutionx;
    unsigned short resolutiony;
    unsigned char enable;      // audio on (1) or off (0)
    int format;                // 8 selects 8-bit samples, anything else 16-bit
    int frequency;             // samples per second
    int mode;                  // channels: 1 mono, 2 stereo, 4 surround
    int buffer;                // audio buffer in bytes
    unsigned char musicvol;    // 0..255
    unsigned char soundvol;    // 0..255
};

#endif
