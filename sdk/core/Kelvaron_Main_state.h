#ifndef KELVARON_MAIN_STATE_H
#define KELVARON_MAIN_STATE_H

// Private state of the main object, shared by the core's sources.
#include <SDL.h>

struct MainState
{
    // Version record.
    char version[64];
    char rights[32];
    int major, minor;
    unsigned char initialised;   // set by Init, cleared by Quit

    // Random generator (MT19937); index 625 means never seeded.
    unsigned int mt[624];
    int mtIndex;
    SDL_mutex* utilLock;         // owned; the network threads share the generator

    // Video.
    unsigned char opengl;        // 1 with the OpenGL backend
    unsigned char autoConvert;   // library-wide automatic surface conversion
    int texturesAtLoad;          // surfaces uploaded as textures when loaded
    int texturesAtRun;           // surfaces uploaded on first use

    // Main loop (pacing, input, render requests) lives in its own record.
    struct LoopState* loop;      // owned, see Kelvaron_Main_loop.cpp
};

// Created and destroyed by the main object; defined by the main loop's source.
LoopState* LoopStateCreate();
void LoopStateDestroy(LoopState* loop);

#endif
