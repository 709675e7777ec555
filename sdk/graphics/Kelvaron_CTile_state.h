#ifndef KELVARON_CTILE_STATE_H
#define KELVARON_CTILE_STATE_H

// Private state of a tile, shared by the tile's sources.
#include <SDL.h>

struct TileState
{
    int posX, posY;            // pixels, where Draw puts the tile
    SDL_Surface* surface;      // owned; the tile's own pixels
    int width, height;         // pixels, the whole image
    int alpha;                 // recorded per-surface alpha, 0..255
    int colorKey;              // recorded key, a pixel value of the surface; -1 none
    int created;               // 1 after Create or Load
    char name[32];
    int perPixelAlpha;         // 1 when the surface has an alpha channel
    unsigned char* backup;     // owned; pitch × height bytes, only with surfaceLossCheck
    int tilesetEnabled;
    int columns, rows;         // tiles, width ÷ tileWidth and height ÷ tileHeight
    int tileCount;
    int tileWidth, tileHeight; // pixels
};

// Copies the surface's pixels into backup when the library keeps copies of
// lost surfaces; frees any previous copy.
void TileFillBackup(TileState* t);
// Replaces the surface by its display-format copy (keeping its alpha channel
// when per-pixel) when the screen differs from it; true when replaced.
bool TileConvertForDisplay(TileState* t);

#endif
