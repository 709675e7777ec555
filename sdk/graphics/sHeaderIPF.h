#ifndef KELVARON_SHEADERIPF_H
#define KELVARON_SHEADERIPF_H

// Description of an image block, filled by IImage->Load for the caller.
struct sHeaderIPF
{
    int width;                 // pixels
    int height;                // pixels
    unsigned char bpp;         // bits per pixel as stored
    int alpha;                 // stored per-surface alpha, 0..255
    unsigned int colorKey;     // stored colour key; 0xFFFFFFFF = none
    char name[32];             // block name, zero-terminated
};

#endif
