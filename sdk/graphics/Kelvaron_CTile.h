#ifndef KELVARON_CTILE_H
#define KELVARON_CTILE_H

#include <SDL.h>

// Transformation bits of a tile number (top 3 bits); the low 29 bits are the
// tile index, counted from 1 in row-major order (0 = no tile).
enum
{
    KELVARON_TILE_INDEX = 0x1FFFFFFF,
    KELVARON_TILE_FLIP = 0x40000000,       // upside down
    KELVARON_TILE_MIRROR = 0x80000000,     // left-right
    KELVARON_TILE_ROTATE90 = 0xA0000000,
    KELVARON_TILE_ROTATE180 = 0xC0000000,
    KELVARON_TILE_ROTATE270 = 0x60000000
};

// One image drawn at a stored position, optionally cut into a grid of equal
// tiles (a tileset) whose tiles are drawn by number. Created from a surface or
// an image file, or loaded from a package block ("TILE2", "TILB2"; version 1.0
// blocks are upgraded in place). Most operations do nothing until created.
class Kelvaron_CTile
{
public:
    Kelvaron_CTile();
    ~Kelvaron_CTile();
    Kelvaron_CTile(const Kelvaron_CTile&) = delete;
    Kelvaron_CTile& operator=(const Kelvaron_CTile&) = delete;

    // 1 on success, 0 otherwise. The tile keeps its own copy of the surface.
    unsigned char Create(SDL_Surface* surface, const char* name);
    unsigned char Create(const char* file, const char* name);   // BMP or PNG
    // type begins with "TILE" or "TILB"; the version-2 block (type + "2") is read.
    unsigned char Load(int handle, const char* name, const char* type);
    unsigned char Load(const char* package, const char* name, const char* type);
    // The package's AddData result: stored size, -1 exists, 0 failure.
    int Save(int handle, const char* type);
    int Save(const char* package, const char* type);   // creates the package if needed

    // Draws the image, or the numbered tile of a tileset, at the position onto
    // target (null: the screen): 1 drawn, 0 otherwise.
    int Draw(SDL_Surface* target, unsigned int number);
    // 1 when the tileset is enabled; sizes below 1 become 1.
    unsigned char SetTileSet(int enable, int tileWidth, int tileHeight);
    // Tile size (tileset, result 1) or image size (result 0) into x and y.
    int GetOffset(int* x, int* y);

    void SetColorKey(int value);                  // a pixel value; -1 removes the key
    void SetColorKey(int red, int green, int blue);   // any -1 removes the key
    int GetColorKey();                            // -1 none or not created
    void SetAlpha(int value);                     // 0..255, 255 opaque
    int GetAlpha();                               // 256 per-pixel alpha; -1 not created
    void SetPosition(int x, int y);
    int GetPosX();
    int GetPosY();
    int GetSizeX();                               // whole image
    int GetSizeY();
    SDL_Surface* GetSurface();                    // borrowed; null when not created
    const char* GetName();                        // null when not created
    void SetName(const char* name);               // at most 31 characters
    void Clean();                                 // back to empty
    void Info();                                  // description into the log

private:
    struct TileState* st_;   // owned
};

#endif
