#ifndef KELVARON_CSPRITE_H
#define KELVARON_CSPRITE_H

#include <SDL.h>

// Animation types and state codes (high byte of an animation identifier).
enum
{
    KELVARON_ANIM_LOOP = 2,
    KELVARON_ANIM_PINGPONG = 4,
    KELVARON_ANIM_ONESHOT = 8,
    KELVARON_ANIM_KEEP = 2730,   // SetAnimProperties: leave this property as it is

    KELVARON_STATE_NORMAL = 0x80,
    KELVARON_STATE_UP = 0x40,
    KELVARON_STATE_DOWN = 0x20,
    KELVARON_STATE_LEFT = 0x10,
    KELVARON_STATE_RIGHT = 0x08,
    KELVARON_STATE_UPLEFT = 0x04,
    KELVARON_STATE_UPRIGHT = 0x02,
    KELVARON_STATE_DOWNLEFT = 0x01,
    KELVARON_STATE_DOWNRIGHT = 0xC0
};

// Effects of SetEffect.
enum
{
    KELVARON_SPRITE_NOFX = 0,
    KELVARON_SPRITE_FLIP = 1,
    KELVARON_SPRITE_MIRROR = 2,
    KELVARON_SPRITE_RESIZE = 3,          // x factor, y factor
    KELVARON_SPRITE_ROTATE = 4,          // angle in degrees
    KELVARON_SPRITE_ROTATERESIZE = 5     // angle, zoom
};

// An animated image: one sheet holds every frame, one row per animation and
// one column per frame. Created from an image cut into equal frames, loaded
// from a package block ("SPR2"; older "SPR" blocks are upgraded in place), or
// cloned from a master whose sheet it shares (the master must outlive it; a
// clone whose master is gone fails and logs it). Most operations do nothing
// while the sprite is empty. Animation and frame numbers given to the
// property operations count from 1.
class Kelvaron_CSprite
{
public:
    Kelvaron_CSprite();
    ~Kelvaron_CSprite();
    Kelvaron_CSprite(const Kelvaron_CSprite&) = delete;
    Kelvaron_CSprite& operator=(const Kelvaron_CSprite&) = delete;

    // Number of animations, 0 on failure (the sprite stays empty).
    int Create(SDL_Surface* surface, const char* name, int frameWidth, int frameHeight);
    int Create(const char* file, const char* name, int frameWidth, int frameHeight);   // BMP or PNG
    // type appears in messages only; the "SPR2" block of that name is read.
    int Load(int handle, const char* name, const char* type);
    int Load(const char* package, const char* name, const char* type);
    // The package's AddData result: stored size, -1 exists, 0 failure.
    int Save(int handle, const char* type);
    int Save(const char* package, const char* type);   // creates the package if needed
    // Shares master's sheet; master must be a loaded master sprite.
    int Clone(Kelvaron_CSprite* master);
    void Clean();

    void SetName(const char* name);   // fewer than 32 characters
    const char* GetName();            // null when empty
    SDL_Surface* GetSurface();        // the sheet, borrowed; null when empty or orphaned
    void GetOffset(int* width, int* height);   // frame size
    int GetPosX();
    int GetPosY();
    // interpolation > 0 moves the drawn position towards (x, y) with the
    // logic-time fraction over the next draws.
    void SetPosition(int x, int y, int interpolation = 0);

    int SelectAnim(int identifier);   // 1 found
    int GetAnim();                    // identifier, -1 when empty
    int SelectFrame(int frame);       // 0-based, kept in start..end - 1
    int GetFrame();                   // -1 when empty
    int SetAnimProperties(int anim, int type, int identifier, int hotX, int hotY, int start, int end);
    void GetAnimProperties(int anim, int* type, int* identifier, int* frames, int* hotX, int* hotY, int* start,
                           int* end);
    int SetFrameProperties(int anim, int frame, int time);   // frame 0: every frame; time in ms
    void GetFrameProperties(int anim, int frame, int* time);

    // Frame times are divided by factor; a factor of 0 or below stops stepping.
    void SetAnimFactor(float factor);
    void Pause();
    void Resume();
    int IsFinished();   // 1 when empty or a One Shot animation stands on its last frame

    void SetColorKey(Uint32 key);               // 0xFFFFFFFF: none
    void SetColorKey(int red, int green, int blue);   // any -1: none
    int GetColorKey();                          // -1 when empty
    void SetAlpha(int alpha);                   // 0..255, 255 opaque; others ignored
    int GetAlpha();                             // 256 per-pixel alpha; -1 when empty

    // Keep the screen under the sprite and put it back before the next draw.
    void AutoRestore(unsigned char on);
    void SetEffect(int type, int smooth = 0, double p1 = 0, double p2 = 0);
    // Draws the current frame onto target (null: the screen): 0 not drawn,
    // 1 drawn and the frame advanced, 2 drawn with the same frame, 3 paused.
    int Draw(SDL_Surface* target = nullptr);
    // Pixel collision with another sprite or a surface standing at rect.
    // Positions of -1 stand for the drawn position. 1 collide, 0 not.
    int Collision(Kelvaron_CSprite* other, Sint16 otherX = -1, Sint16 otherY = -1, Sint16 x = -1, Sint16 y = -1,
                  Uint8 debug = 0);
    int Collision(SDL_Surface* surface, SDL_Rect* rect, Sint16 x = -1, Sint16 y = -1, Uint8 debug = 0);
    void SetCollisionMethod(int method);   // -1: the primitives' global method
    int GetCollisionMethod();

    void Info();   // description into the log

private:
    struct SpriteState* st_;   // owned
};

#endif
