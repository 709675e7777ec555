#ifndef ZOVA_CLASSIFY_H
#define ZOVA_CLASSIFY_H

// Classification of a picture's cells into unique tiles for the image import.
// Pure functions on a locked SDL surface: no logging, no engine state.
#include <SDL.h>

#include <vector>

namespace zova
{

struct CellGrid
{
    const SDL_Surface* picture;   // borrowed; pixels readable
    int tileWidth, tileHeight;    // pixels
    int columns, rows;            // cells
    Uint32 colorKey;              // pixel value, or 0xFFFFFFFF for none
    bool perPixelAlpha;           // empty cells are recognised by alpha
    int deviation;                // pixels of one tile that may differ
};

// Compares reference cell a with candidate cell b (row-major cell indexes):
// 0 different, 1 same, 2 same and b is empty (all key pixels or all transparent).
int CompareCells(const CellGrid& g, int a, int b);

// Cell ids in row-major order: 0 empty, k >= 1 unique tile k, numbered in the
// order of first appearance. Returns the number of unique tiles.
// Quadratic: every unclassified cell against every later unclassified one.
int ClassifyQuadratic(const CellGrid& g, std::vector<int>* ids);
// Exact matching (deviation 0) by hashing cell contents and comparing only on
// equal hashes; the same numbering as ClassifyQuadratic.
int ClassifyExact(const CellGrid& g, std::vector<int>* ids);
// The import's choice: ClassifyExact for deviation 0, else ClassifyQuadratic.
int Classify(const CellGrid& g, std::vector<int>* ids);

} // namespace zova

#endif
