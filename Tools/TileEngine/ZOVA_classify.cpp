/*
 * Sorts the equal cells of a picture into numbered unique tiles, with 0 for empty cells. Classify
 * picks one of two ways that share the numbering: hashing for exact matches, or comparing cells
 * pairwise when some pixels may differ. Both reach the pixels through CellRow, one row at a time,
 * because the rows of a cell are not adjacent in the surface. The caller keeps the surface
 * readable throughout; the only output is the ids vector and the returned count.
 */
#include "ZOVA_classify.h"

#include <cstdint>
#include <cstring>
#include <unordered_map>

namespace zova
{
namespace
{

// Turns a row-major cell index into the address of one pixel row. With 4 columns of 16 x 16 tiles,
// cell 6 lies in column 2, row 1, so it starts at pixel (32, 16). The pitch is used because
// surface rows may carry padding.
const Uint8* CellRow(const CellGrid& g, int cell, int y)
{
    const SDL_Surface* s = g.picture;
    int cx = (cell % g.columns) * g.tileWidth, cy = (cell / g.columns) * g.tileHeight;
    return static_cast<const Uint8*>(s->pixels) + static_cast<std::size_t>(cy + y) * s->pitch +
           static_cast<std::size_t>(cx) * s->format->BytesPerPixel;
}

// A raw pixel of a row; 24-bit pixels are never read (the import refuses them).
inline Uint32 PixelAt(const Uint8* row, int x, int bpp)
{
    switch (bpp)
    {
    case 1:
        return row[x];
    case 2:
    {
        Uint16 v;
        // Copied with memcpy because a row pointer carries no alignment promise for wider types.
        std::memcpy(&v, row + x * 2, 2);
        return v;
    }
    case 4:
    {
        Uint32 v;
        std::memcpy(&v, row + x * 4, 4);
        return v;
    }
    default:
        return 0;
    }
}

// The emptiness part of CompareCells on its own: 2 empty, 1 not.
int EmptyMark(const CellGrid& g, int b)
{
    // The key test and the alpha test run side by side, and one of them holding for every pixel is
    // enough. The outer loop ends once both have failed, and with neither enabled no pixel is
    // read.
    int bpp = g.picture->format->BytesPerPixel;
    Uint32 amask = g.picture->format->Amask;
    bool byKey = g.colorKey != 0xFFFFFFFFu, byAlpha = g.perPixelAlpha;
    for (int y = 0; y < g.tileHeight && (byKey || byAlpha); ++y)
    {
        const Uint8* row = CellRow(g, b, y);
        for (int x = 0; x < g.tileWidth; ++x)
        {
            Uint32 p = PixelAt(row, x, bpp);
            if (byKey && p != g.colorKey)
                byKey = false;
            if (bpp == 4 && byAlpha && (amask == 0 || (p & amask) != 0))
                byAlpha = false;
        }
    }
    return byKey || byAlpha ? 2 : 1;
}

// Works on raw bytes, so cells that SameCells calls equal get equal hashes. The reverse does not
// hold, which is why ClassifyExact still compares. A 12-byte row is taken as one 8-byte word and
// four single bytes.
std::uint64_t HashCell(const CellGrid& g, int cell)
{
    std::size_t rowBytes = static_cast<std::size_t>(g.tileWidth) * g.picture->format->BytesPerPixel;
    std::uint64_t h = 1469598103934665603ull;   // FNV-1a over 8-byte words, then bytes
    for (int y = 0; y < g.tileHeight; ++y)
    {
        const Uint8* row = CellRow(g, cell, y);
        std::size_t i = 0;
        for (; i + 8 <= rowBytes; i += 8)
        {
            std::uint64_t w;
            std::memcpy(&w, row + i, 8);
            h = (h ^ w) * 1099511628211ull;
        }
        for (; i < rowBytes; ++i)
            h = (h ^ row[i]) * 1099511628211ull;
    }
    return h ^ (h >> 29);
}

bool SameCells(const CellGrid& g, int a, int b)
{
    std::size_t rowBytes = static_cast<std::size_t>(g.tileWidth) * g.picture->format->BytesPerPixel;
    for (int y = 0; y < g.tileHeight; ++y)
        if (std::memcmp(CellRow(g, a, y), CellRow(g, b, y), rowBytes) != 0)
            return false;
    return true;
}

} // namespace

// Emptiness is tracked for b alone and reported only when the cells match. Comparing a cell with
// itself is therefore a plain test for emptiness.
int CompareCells(const CellGrid& g, int a, int b)
{
    int bpp = g.picture->format->BytesPerPixel;
    if (bpp == 3)
        return 0;
    Uint32 amask = g.picture->format->Amask;
    int emptyByKey = g.colorKey != 0xFFFFFFFFu ? 2 : 1;
    int emptyByAlpha = g.perPixelAlpha ? 2 : 1;
    int differences = 0;
    for (int y = 0; y < g.tileHeight; ++y)
    {
        const Uint8* ra = CellRow(g, a, y);
        const Uint8* rb = CellRow(g, b, y);
        for (int x = 0; x < g.tileWidth; ++x)
        {
            Uint32 pa = PixelAt(ra, x, bpp), pb = PixelAt(rb, x, bpp);
            if (g.colorKey != 0xFFFFFFFFu && pb != g.colorKey)
                emptyByKey = 1;
            // SDL_GetRGBA gives alpha 255 for a format without an alpha mask.
            if (bpp == 4 && (amask == 0 || (pb & amask) != 0))
                emptyByAlpha = 1;
            if (pa != pb)
            {
                // The limit is tested before counting, so a deviation of 2 lets two pixels differ
                // and the third ends the comparison.
                if (differences == g.deviation)
                    return 0;
                ++differences;
            }
        }
    }
    return emptyByKey > emptyByAlpha ? emptyByKey : emptyByAlpha;
}

// The mark -1 means not yet classified. Cells A, B, A and an empty one, all clearly different,
// become 1, 2, 1, 0 with a count of 2. Later cells are measured against the reference a and not
// against each other, so with a deviation the result depends on the order of cells.
int ClassifyQuadratic(const CellGrid& g, std::vector<int>* ids)
{
    int n = g.columns * g.rows;
    ids->assign(static_cast<std::size_t>(n), -1);
    std::vector<int>& id = *ids;
    int unique = 0;
    for (int a = 0; a < n; ++a)
    {
        if (id[a] != -1)
            continue;
        // Every cell before a is classified already, so the inner pass starts at a itself.
        for (int b = a; b < n; ++b)
        {
            if (id[b] != -1)
                continue;
            int r = CompareCells(g, a, b);
            if (r == 1)
            {
                // The first match is a with itself, which gives it the next number. If a turned
                // out empty its id is already 0, and a nearly empty b within the deviation becomes
                // 0 as well.
                if (id[a] == -1)
                    id[a] = unique + 1;
                id[b] = id[a];
            }
            else if (r == 2)
                id[b] = 0;
        }
        if (id[a] != 0)
            ++unique;
    }
    return unique;
}

// Ids start as 0, so empty cells need no further work. Tile numbers start at 1, which lets found
// use 0 for no match.
int ClassifyExact(const CellGrid& g, std::vector<int>* ids)
{
    int n = g.columns * g.rows;
    ids->assign(static_cast<std::size_t>(n), 0);
    // Hash of a cell's bytes -> the first cell of each distinct content with that hash.
    std::unordered_map<std::uint64_t, std::vector<int>> seen;
    seen.reserve(static_cast<std::size_t>(n));
    int unique = 0;
    for (int c = 0; c < n; ++c)
    {
        if (EmptyMark(g, c) == 2)
            continue;
        std::vector<int>& bucket = seen[HashCell(g, c)];
        int found = 0;
        for (int first : bucket)
            if (SameCells(g, first, c))
            {
                found = (*ids)[first];
                break;
            }
        if (!found)
        {
            found = ++unique;
            // Only the first cell of each content enters the bucket, so buckets stay short and
            // repeats are compared with one representative.
            bucket.push_back(c);
        }
        (*ids)[c] = found;
    }
    return unique;
}

int Classify(const CellGrid& g, std::vector<int>* ids)
{
    return g.deviation == 0 && g.picture->format->BytesPerPixel != 3 ? ClassifyExact(g, ids) : ClassifyQuadratic(g, ids);
}

} // namespace zova
