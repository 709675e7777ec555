#ifndef KELVARON_CFONT_STATE_H
#define KELVARON_CFONT_STATE_H

// Private state of a font, shared by the font's sources.
#include <SDL.h>

const int kFontTable = 96;       // entries of the character tables
const int kFontRuns = 95;        // mark runs of a complete strip
const int kFontFirst = 33;       // '!'
const int kFontLast = 127;       // drawn codes are 33..127; 127 is the blank cell after the last run

struct FontState
{
    unsigned char created;       // 1 once Create or Load succeeded
    SDL_Surface* surface;        // owned; the prepared bitmap, marks removed
    int glyphHeight;             // pixels, bitmap height - 1
    int position[kFontTable];    // column of each cell's left edge; [95] = bitmap width
    int width[kFontTable];       // advance of each character, ink width + 1
    int markStart[kFontRuns];    // first column of each mark run
    int markEnd[kFontRuns];      // first column after each mark run
    int lastCode;                // highest drawn code
    int spaceWidth;              // pixels
    int cursorOffset;            // pixels, see PutStringWithCursor
    Uint32 background;           // pixel value of the bottom-left pixel
    unsigned char perPixelAlpha; // 1 when the bitmap has an alpha channel
    int alpha;                   // per-surface alpha 0..255, 255 none
    int kerning;                 // pixels after each character
    char name[32];
    unsigned char cursorChar;
    unsigned char* backup;       // owned; pitch × height bytes, only with surfaceLossCheck
};

// Copies the bitmap's pixels into backup when the library keeps copies of
// lost surfaces; frees any previous copy.
void FontFillBackup(FontState* f);

#endif
