#ifndef KELVARON_MAIN_H
#define KELVARON_MAIN_H

#include "sConfig.h"

#include <SDL.h>

#include <cstdarg>
#include <string>
#include <vector>

class Kelvaron_CFont;

// A console command's words and handler (as in Kelvaron_cConsole.h).
typedef std::vector<std::string> ConWords;
typedef int (*ConHandler)(ConWords* words);

// The root of the SDK, reached through the global object Kelvaron. Its first
// sixteen public fields are the configuration record; the rest are the display
// surface, the input snapshot of the last logic step and the live-object counters.
class Kelvaron_Main : public sConfig
{
public:
    SDL_Surface* screen;            // display surface from SetVideoMode; SDL owns it
    int mouseX, mouseY;             // pixels, at the last logic step
    unsigned char mouseButtons;     // SDL button mask at the last logic step
    unsigned char mousePrevButtons; // mask of the logic step before
    int startTicks;                 // SDL ticks at the last successful Init; -1 never initialised
    unsigned char surfaceLossCheck; // 1 when surfaces must keep a copy of their pixels
    int liveTiles;
    int liveSprites;
    int liveFonts;

    Kelvaron_Main();
    ~Kelvaron_Main();
    Kelvaron_Main(const Kelvaron_Main&) = delete;
    Kelvaron_Main& operator=(const Kelvaron_Main&) = delete;

    // Lifecycle. Init returns 1, or -1 when the processor or SDL cannot start.
    int Init(unsigned int flags);
    void Quit();
    const char* GetVersion();
    const char* GetCopyright();
    void PrintVersion();
    int RequireVersion(int major, int minor);   // 1 when this library is new enough

    // Video mode and surfaces.
    int SetVideoMode();                         // 1 mode set, 0 failure
    void FreeSurface(SDL_Surface*& surface);    // frees and nulls the caller's pointer
    int Blit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Surface* dst, SDL_Rect* dstRect);
    int IsGL();
    int IsTexture(SDL_Surface* surface);
    int Surface2Texture(SDL_Surface* surface);
    int SurfaceAutomaticConversion(int on);
    void VideoInfo();
    void AudioInfo();
    void SurfaceInfo(SDL_Surface* surface);

    // Main loop. Update returns 1 with an event, 0 when a logic frame is due.
    int Update(SDL_Event* event);
    void SetRenderCallback(void (*callback)(int));
    float GetLogicTime();
    int GetKeystate(int key);
    int GetKeyPressed(int delay);
    int IsRenderNeeded();
    void RenderNeeded(int n);
    void CleanUp();

    // Input recording and replay (file format in the README). Each starts on
    // the next logic frame. InputRecord: 1 started, 0 failed. InputReplay: 1
    // started, 0 refused; paced 1 replays at the recorded rate, 0 at once.
    // InputStop: 1 when a recording was closed and checked, or a replay ended.
    // InputState: 0 idle, 1 recording, 2 replaying.
    int InputRecord(const char* path);
    int InputReplay(const char* path, int paced = 1);
    int InputStop();
    int InputState();

    // Utilities.
    void RandSeed(unsigned int seed);
    unsigned int Rand();
    double RandReal();                          // [0, 1], both ends included
    unsigned int CRC32(const void* buffer, int length);
    unsigned int CRC32(const char* fileName);   // 0 when the file cannot be opened
    int MakeDirectory(const char* path);
    const char* GetKeyName(int code);

    // XML documents through handles 1..10, each with a cursor on one element.
    // Handles outside 1..10 or not open, and null texts, give 0 (or null)
    // silently. Text results point into the document: valid until it changes.
    int XMLOpen(const char* fileName);                       // handle, or 0
    int XMLOpen(const char* dpfName, const char* blockName); // "FILE" block
    int XMLOpen(int dpfHandle, const char* blockName);
    int XMLCreate(const char* rootName);                     // cursor on the root
    void XMLClose(int handle);
    int XMLSave(int handle, const char* fileName);           // 1 once arguments are valid
    int XMLSave(int handle, int dpfHandle, const char* blockName);
    int XMLSave(int handle, const char* dpfName, const char* blockName);
    // Cursor moves: 1 when the cursor moved, else 0 and the cursor stays.
    int XMLNodeFirst(int handle);
    int XMLNodeNext(int handle);
    int XMLNodePrev(int handle);
    int XMLNodeParent(int handle);
    int XMLNodeChild(int handle);
    int XMLNodeStore(int handle);
    int XMLNodeRestore(int handle);
    // count element names (const char*) from the root element down.
    int XMLNodePointTo(int handle, int count, ...);
    int XMLNodeRemove(int handle);                           // cursor none until moved
    int XMLNodeRename(int handle, const char* name);
    int XMLNodeCreate(int handle, const char* name);         // last child; cursor on it
    const char* XMLNodeGetName(int handle);
    int XMLAttributeSet(int handle, const char* name, const char* value);
    int XMLAttributeSet(int handle, const char* name, int value);
    int XMLAttributeSet(int handle, const char* name, double value);
    int XMLAttributeGet(int handle, const char* name, const char** value); // 1 when present
    int XMLAttributeGet(int handle, const char* name, int* value);         // 1 when converted
    int XMLAttributeGet(int handle, const char* name, double* value);
    int XMLAttributeRemove(int handle, const char* name);
    const char* XMLTextGet(int handle);                      // first text child
    int XMLTextSet(int handle, const char* text);            // appends
    int XMLTextRemove(int handle);
    const char* XMLCommentGet(int handle);                   // first comment child
    int XMLCommentSet(int handle, const char* text);         // before every child
    int XMLCommentRemove(int handle);

    // Setup file: fileName names the file, or the "FILE" block when dpfName
    // is neither null nor empty. config null means this object's own fields.
    int LoadConfig(const char* dpfName, const char* fileName, sConfig* config);  // 1 all read
    int SaveConfig(const char* dpfName, const char* fileName, sConfig* config);  // 1 built

    // Processor identification into a caller's buffer (at least 64 bytes).
    int GetCPUName(char* buffer);

    // The console, built by SetVideoMode. Each call does nothing (or gives 0,
    // null, or 255 for the alpha) while no console exists, and every one but
    // ConEnable is ignored while the console is disabled.
    void ConTitle(const char* title);
    void ConEnable();
    void ConDisable();
    unsigned char ConisEnabled();
    void ConSetVisible(signed char show);        // > 0 shows (fading unless feature 0x04), else hides
    signed char ConisVisible();                  // 0 hidden, 1 shown, 33 fading in, -33 (223) fading out
    int ConSetFont(const char* package, const char* name);   // 1 replaced; else the old font stays
    int ConSetFont(int handle, const char* name);
    Kelvaron_CFont* ConGetFont();
    void ConResize(short w, short h);            // sides below 150 x 100 stay
    void ConMove(short x, short y);              // negative values keep that coordinate
    SDL_Rect* ConGetRect();
    void ConSetBgColor(unsigned char r, unsigned char g, unsigned char b);
    void ConSetBgColor(unsigned int pixel);
    unsigned int ConGetBgColor();
    int ConSetBgImage(const char* package, const char* name);   // 1 set
    int ConSetBgImage(int handle, const char* name);
    SDL_Surface* ConGetBgImage();
    void ConSetAlpha(unsigned char alpha);       // 64..255
    unsigned char ConGetAlpha();
    void ConPrint(const char* format, ...);      // one output line
    void ConvPrint(const char* format, va_list args);   // also the log's echo, from any thread
    void ConNewCmdLine();
    int ConAddCmdHandler(const char* name, const char* description, ConHandler handler);
    void ConCmd(const char* line);
    int ConFeatures(int value);                  // -1 reads, else toggles those bits; the features after
    // Scroll-back bound in lines (10,000 by default); n < 1 only reads.
    int ConScrollback(int n);

    // The debug watch window, built by SetVideoMode after the console: the
    // console's operations on it, and watches of application variables.
    void DwTitle(const char* title);
    void DwEnable();
    void DwDisable();
    unsigned char DwisEnabled();
    void DwSetVisible(signed char show);
    signed char DwisVisible();
    int DwSetFont(const char* package, const char* name);
    int DwSetFont(int handle, const char* name);
    Kelvaron_CFont* DwGetFont();
    void DwResize(short w, short h);
    void DwMove(short x, short y);
    SDL_Rect* DwGetRect();
    void DwSetBgColor(unsigned char r, unsigned char g, unsigned char b);
    void DwSetBgColor(unsigned int pixel);
    unsigned int DwGetBgColor();
    int DwSetBgImage(const char* package, const char* name);
    int DwSetBgImage(int handle, const char* name);
    SDL_Surface* DwGetBgImage();
    void DwSetAlpha(unsigned char alpha);
    unsigned char DwGetAlpha();
    // 1 added; 0 for a null name, two null pointers, or a name already watched.
    // The name and the variables are kept by address: remove the watch first.
    int DwAddWatch(const char* name, int* intValue, double* realValue);
    int DwRemoveWatch(const char* name);         // 1 removed

    struct MainState* state() { return st_; }   // for the SDK's own sources

private:
    struct MainState* st_;   // owned
};

extern Kelvaron_Main Kelvaron;

#endif
