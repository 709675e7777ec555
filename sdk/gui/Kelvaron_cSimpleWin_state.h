#ifndef KELVARON_CSIMPLEWIN_STATE_H
#define KELVARON_CSIMPLEWIN_STATE_H

// Private state of a window, shared by the window classes' sources.
#include <SDL.h>
#include <SDL_thread.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class Kelvaron_CFont;

// The window's text lines. The log echoes into them from any thread, so
// every access takes the lock; the oldest lines go beyond the bound.
class WinLines
{
public:
    void Append(std::string&& line);
    void Clear();
    int Size();
    std::string At(int index);                  // oldest first
    // Copies of the newest lines, newest first, at most count. Drawing works
    // on the copies: a draw may log, and the log may echo into these lines.
    std::vector<std::string> Newest(int count);
    void SetMax(int lines);
    int Max();
    bool TakeDirty() { return dirty_.exchange(false); }

private:
    std::mutex lock_;
    std::deque<std::string> lines_;
    std::size_t max_ = 10000;
    std::atomic<bool> dirty_{false};            // lines changed since the last redraw request
};

struct SimpleWinState
{
    WinLines lines;
    SDL_Rect rect;                    // pixels, on the screen
    unsigned char visibility;         // cSimpleWin::kHidden .. kFadingOut
    Uint32 bgColor;                   // pixel value in the screen's format
    SDL_Surface* background;          // owned; what is drawn, window-sized
    SDL_Surface* bgImage;             // owned; the unscaled image, kept for resizing
    unsigned char alpha;              // stored alpha
    Kelvaron_CFont* font;             // owned
    std::atomic<unsigned char> enabled;
    std::string title;
    bool fadeRunning;                 // the fade clock has started
    int fadeStart, fadeNow;           // ms, loop clock
    unsigned char features;
    Uint32 owner;                     // the thread that built the window (the loop's)
};

// ms on the loop's clock: logic time while input is replayed, else SDL's.
int WinTicks();

// The font every window starts with: the strip built into the library, or
// null when the image interface is not there.
Kelvaron_CFont* WinBuiltinFont();

// Requests a redraw when lines arrived from another thread since the last one.
void WinRedrawIfDirty(SimpleWinState* w);

#endif
