#ifndef KELVARON_CSPRITE_STATE_H
#define KELVARON_CSPRITE_STATE_H

// Private state of a sprite, shared by the sprite's sources.
#include "Kelvaron_CSprite_codec.h"

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <vector>

// The sheet a master owns and its clones borrow. The master drops it (alive
// false, pixels freed) when it is cleaned or destroyed; a clone holding the
// record then sees that its master is gone, whatever now lives at the
// master's address.
struct SpriteSheet
{
    SDL_Surface* surface = nullptr;   // owned by the master
    unsigned char* backup = nullptr;  // owned; pitch × height bytes, only with surfaceLossCheck
    bool alive = true;
};

// Opaque pixels of one source rectangle, a row of bits per pixel row.
struct SpriteMask
{
    const SDL_Surface* surface = nullptr;   // borrowed; the source it was taken from
    SDL_Rect rect = {0, 0, 0, 0};
    Uint32 key = 0;
    bool alphaTest = false;
    unsigned generation = 0;
    int words = 0;                          // 64-bit words per row
    std::vector<std::uint64_t> bits;
};

struct SpriteState
{
    int status;                        // 0 empty, 1 playing, 2 paused
    int kind;                          // 0 none, 1 master, 2 slave
    char name[32];
    int frameW, frameH;                // pixels
    std::vector<kelvaron::SpriteAnim> anims;
    int current;                       // index into anims
    std::shared_ptr<SpriteSheet> sheet;
    float x, y;                        // logic position
    float prevX, prevY;                // logic position before an interpolated move
    float drawnX, drawnY;
    bool interpolate;
    float lastDistX, lastDistY;
    float factor;                      // frame times are divided by it
    bool perPixelAlpha;
    int alpha;                         // per-surface alpha, 0..255
    Uint32 colorKey;                   // pixel value of the sheet; kNoColorKey none
    int collisionMethod;               // -1: the primitives' global method
    bool autoRestore;
    SDL_Surface* background;           // owned; the screen under the sprite's rectangle
    bool backgroundSaved;
    SDL_Rect rect;                     // where the sprite was last drawn
    int effect;                        // KELVARON_SPRITE_*
    int smooth;
    double p1, p2;
    SDL_Surface* effectFrame;          // owned; the transformed frame
    bool effectDirty;
    Uint32 timer;                      // ms of the last frame step; 0 not started
    int direction;                     // ping-pong: +1 forward, -1 backward
    unsigned generation;               // counts new effect frames and sheets: masks taken before are stale
    SpriteMask mask;                   // of the last source tested for collision
};

// Frame timer clock (SDL ticks, or logic ticks while input is replayed).
// Tests may install their own; null gives the default back.
void SpriteSetClock(Uint32 (*clock)());
Uint32 SpriteTicks();

// True while a clone's master still holds the sheet (always for a master).
bool SpriteSheetAlive(const SpriteState* s);
SDL_Surface* SpriteSheetSurface(const SpriteState* s);   // null when lost
// Applies the sprite's colour key and alpha to the shared sheet, so that a
// clone draws with its own.
void SpriteApplyKeyAndAlpha(SpriteState* s);
// A W × H surface in the screen's format without alpha or key.
SDL_Surface* SpriteMakeBackground(int w, int h, int depth);
void SpriteFillBackup(SpriteSheet* sheet);
SpriteState* SpriteStateCreate();   // empty
// Frees what the sprite owns and empties it (the name stays).
void SpriteRelease(SpriteState* s);
// False for an empty sprite, and for a clone whose master is gone (logged).
bool SpriteValidateClone(SpriteState* s);
// Makes the sprite a playing master of sheet (owned from now on) with these
// animations; frame size, name, position, key and alpha are set already.
void SpriteCommitMaster(SpriteState* s, SDL_Surface* sheet, std::vector<kelvaron::SpriteAnim> anims,
                        int backgroundDepth);

// The mask of rectangle r of s (the sprite's current source), cached in the
// sprite; null for a texture or a surface that cannot be locked.
const SpriteMask* SpriteMaskOf(SpriteState* s, SDL_Surface* surface, const SDL_Rect& r);
// True when the two masks standing at atA and atB have an opaque pixel in common.
bool SpriteMasksTouch(const SpriteMask& a, const SDL_Rect& atA, const SpriteMask& b, const SDL_Rect& atB);

#endif
