#ifndef KELVARON_CFONT_H
#define KELVARON_CFONT_H

#include <SDL.h>

// A bitmap font for the printable ASCII characters "!" (33) to "~" (126), all
// in one horizontal strip: row 0 is the mark row, rows 1..h-1 hold the glyphs,
// separated by runs of blank columns, each of which carries a mark (red 255,
// green 0, blue 255) in row 0. Strips without marks are marked by the font
// itself; a strip whose top-left pixel is the mark colour brings its own.
// Created from an image or loaded from a "FONT2" package block ("FONT" blocks
// are upgraded in place). Drawing and measuring do nothing until created.
class Kelvaron_CFont
{
public:
    enum
    {
        kCreated = 96   // result of a successful Create
    };

    Kelvaron_CFont();
    ~Kelvaron_CFont();
    Kelvaron_CFont(const Kelvaron_CFont&) = delete;
    Kelvaron_CFont& operator=(const Kelvaron_CFont&) = delete;

    // 96 on success. Otherwise 255, or the number of ink/blank changes ÷ 2
    // (unmarked strip) or of mark runs (marked strip) that were found; a count
    // that would read as 96 or 0 is given as 255. The font keeps its own copy.
    int Create(SDL_Surface* surface);
    int Create(const char* file);                 // BMP or PNG; needs Kelvaron.Init
    // 0 when the strip can be marked automatically; else the changes found ÷ 2
    // (never 0), or 255. A failing strip is written marked to "FontWithErrors.bmp".
    int Test(SDL_Surface* surface);
    int Test(const char* bmpFile);

    // 1 on success, 0 otherwise. Reads "FONT2", else upgrades "FONT".
    int Load(int handle, const char* name);
    int Load(const char* package, const char* name);
    // The package's AddData result (stored size, -1 exists, 0 failure).
    int Save(int handle, const char* name);
    int Save(const char* package, const char* name);   // creates the package if needed
    void Clean();                                 // back to empty; kerning, name and cursor character stay

    // clip may be null. Characters outside 33..127 other than the space are skipped.
    void PutString(SDL_Surface* target, int x, int y, const char* text, SDL_Rect* clip);
    // Draws the cursor character before the character at index, then the text.
    void PutStringWithCursor(SDL_Surface* target, int x, int y, const char* text, int index, SDL_Rect* clip,
                             unsigned char show);
    void PutStringXCenter(SDL_Surface* target, int y, const char* text, SDL_Rect* clip);
    void PutStringYCenter(SDL_Surface* target, int x, const char* text, SDL_Rect* clip);

    int StringWidth(const char* text);            // pixels, at most 255 characters read
    int StringHeight();                           // glyph height
    int SetCursorAt(const char* text, int x);     // index of the character under pixel x

    void SetKerning(int kerning);
    int GetKerning();
    void SetCursorChar(unsigned char c);
    unsigned char GetCursorChar();
    void SetName(const char* name);               // ignored at 32 characters or more
    const char* GetName();                        // null when empty
    void SetAlpha(int alpha);                     // 0..255, 255 opaque
    int GetAlpha();                               // 256 per-pixel, -1 empty
    SDL_Surface* GetSurface();                    // borrowed; null when empty
    void Info();                                  // description into the log

private:
    struct FontState* st_;   // owned
};

#endif
