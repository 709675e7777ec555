#ifndef KELVARON_MAIN_STATE_H
#define KELVARON_MAIN_STATE_H

// Private state of the main object, shared by the core's sources.
#include <SDL.h>

class TiXmlDocument;
class cConsole;
class cDebugWO;
class TiXmlElement;

const int kXmlHandles = 10;

// One open XML document and its cursors; all null when the entry is free.
struct XmlEntry
{
    TiXmlDocument* document;     // owned
    TiXmlElement* cursor;        // borrowed from document; null: none
    TiXmlElement* stored;        // borrowed from document; null: none
    unsigned char detached;      // 1 after XMLNodeRemove until the cursor moves again
};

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
    struct InputSession* input;  // owned, see Kelvaron_Main_input.cpp

    // Windows over the game screen, built by SetVideoMode. See
    // sdk/gui/Kelvaron_Main_windows.cpp.
    cConsole* console;           // owned
    cDebugWO* debugWin;          // owned
    unsigned char dragging;      // 1 while the mouse drags the debug window
    int dragX, dragY;            // pixels, the drag's last mouse position

    // XML documents; handle h is entry h - 1. See Kelvaron_Main_xml.cpp.
    XmlEntry xml[kXmlHandles];
};

// Created and destroyed by the main object; defined by the main loop's source.
LoopState* LoopStateCreate();
void LoopStateDestroy(LoopState* loop);

// Closes every XML document still open; defined by the XML source.
void XmlCloseAll(MainState* state);

#endif
