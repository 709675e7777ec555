#ifndef KELVARON_CSIMPLEWIN_H
#define KELVARON_CSIMPLEWIN_H

#include <SDL.h>

#include <cstdarg>
#include <string>

class Kelvaron_CFont;

// A window drawn over the game screen: a rectangle with a background (a
// colour or a scaled image) under one alpha, a bitmap font, a title, a list
// of text lines (oldest first, bounded) and a fade in and out. Every
// operation but Enable is ignored while the window is disabled. The text
// lines may be added from any thread; everything else belongs to the loop's.
class cSimpleWin
{
public:
    enum
    {
        kHidden = 0,
        kShown = 1,
        kFadingIn = 33,
        kFadingOut = 223
    };
    enum
    {
        kNoToggle = 0x01,        // the back-quote key leaves the console alone
        kNoCommandLine = 0x02,   // no editing, no prompt drawn
        kNoFade = 0x04           // show and hide at once
    };
    static const int kDefaultMaxLines = 10000;

    explicit cSimpleWin(const char* title = 0);
    virtual ~cSimpleWin();
    cSimpleWin(const cSimpleWin&) = delete;
    cSimpleWin& operator=(const cSimpleWin&) = delete;

    // Once per logic step: runs the fade; 1 while the window is active
    // (enabled and not hidden).
    virtual int Frame();
    // Enables the window when it has a size of at least 150 x 100, a
    // background and a font (a warning for each that is missing).
    virtual void Enable();
    virtual void Draw() = 0;
    virtual void Relayout() = 0;

    void Disable();
    unsigned char IsEnabled() const;
    void SetVisible(signed char show);   // > 0 shows, else hides
    void ToggleVisible();
    signed char GetVisible() const;      // the state: kHidden, kShown, kFadingIn or kFadingOut
    void SetTitle(const char* title);    // null is ignored; the text is copied
    const char* GetTitle() const;

    // The font is replaced only by one that loaded: 1, else 0 and the old
    // font stays.
    int SetFont(const char* package, const char* name);
    int SetFont(int handle, const char* name);
    Kelvaron_CFont* GetFont();           // borrowed

    void Resize(short w, short h);       // sides below 150 x 100 stay
    void Move(short x, short y);         // negative values keep that coordinate
    SDL_Rect* GetRect();

    void SetBgColor(Uint8 r, Uint8 g, Uint8 b);
    void SetBgColor(Uint32 pixel);       // in the screen's format
    Uint32 GetBgColor();
    int SetBgImage(const char* package, const char* name);   // 1 when set
    int SetBgImage(int handle, const char* name);
    SDL_Surface* GetBgImage();           // the unscaled image; borrowed
    void SetAlpha(unsigned char alpha);  // below 64 becomes 64
    unsigned char GetAlpha() const;      // the stored alpha, not the one of a fade
    int Features(int value);             // -1 reads, else toggles those bits; the features after
    void SetFeatures(int value);

    // One output line, formatted printf-style. Nothing while disabled.
    void Print(const char* format, ...);
    void VPrint(const char* format, va_list args);
    void AddLine(const std::string& text);   // the text as it is, never a format

    int LineCount();
    std::string Line(int index);             // oldest first; empty when out of range
    void ClearLines();
    // Scroll-back bound: the oldest lines go once there are more. At least 1.
    void SetMaxLines(int lines);
    int GetMaxLines();

protected:
    struct SimpleWinState* win() { return st_; }
    void ApplyAlpha(int alpha);              // -1: the stored alpha
    // Start of a Draw: blits the background when the window is enabled and
    // not hidden. The font's height when text can follow, else 0.
    int DrawBackground();
    void RebuildBackground();                // the image scaled again, or the colour
    void ForceBgColor(Uint8 r, Uint8 g, Uint8 b);   // also while disabled

private:
    struct SimpleWinState* st_;   // owned
};

#endif
