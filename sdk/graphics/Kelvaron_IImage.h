#ifndef KELVARON_IIMAGE_H
#define KELVARON_IIMAGE_H

#include "sHeaderIPF.h"

#include <SDL.h>

// Images: BMP and PNG files, "IMG" package blocks, display-format conversion.
// One instance, created by Kelvaron.Init and destroyed by Kelvaron.Quit. Every
// returned surface belongs to the caller (Kelvaron.FreeSurface). A surface
// whose format holds the colour key 0xFFFFFFFF has no colour key.
class Kelvaron_IImage
{
public:
    Kelvaron_IImage();
    ~Kelvaron_IImage();
    Kelvaron_IImage(const Kelvaron_IImage&) = delete;
    Kelvaron_IImage& operator=(const Kelvaron_IImage&) = delete;

    // An "IMG" block as a new surface, or null. header (may be null) receives
    // the stored description.
    SDL_Surface* Load(int handle, const char* name, sHeaderIPF* header = 0);
    SDL_Surface* Load(const char* package, const char* name, sHeaderIPF* header = 0);

    // Stores the surface as an "IMG" block: the stored size, -1 when an image
    // of that name exists, 0 on failure. The path form creates the package.
    int Save(int handle, const char* name, SDL_Surface* surface);
    int Save(const char* package, const char* name, SDL_Surface* surface);

    SDL_Surface* LoadBMP(const char* path);
    int SaveBMP(const char* path, SDL_Surface* surface);   // 1 attempted, 0 null surface
    int isBMP(const char* path);                           // 1 when it loads as a BMP
    int isPNG(const char* path);                           // 1 signature, 0 not, -1 unreadable

    SDL_Surface* LoadPNG(const char* path);
    SDL_Surface* LoadPNG(const void* data, int length);
    // 0 written (or null surface), -1 when the file or the PNG cannot be written;
    // level 0..9, 10 and more mean 9, negative means zlib's default.
    int SavePNG(const char* path, SDL_Surface* surface, int level);

    // A BMP or PNG file, told apart by content; null otherwise.
    SDL_Surface* LoadIMG(const char* path);
};

extern Kelvaron_IImage* IImage;

#endif
