// Sprite playback, drawn positions, effects, drawing and collision.
#include "Kelvaron_CSprite.h"

#include "Kelvaron_CSprite_state.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_IScreenFX.h"
#include "Kelvaron_Main.h"
#include "sdk/core/Kelvaron_Main_input.h"
#include "sdk/core/internal/Render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using kelvaron::SpriteAnim;

namespace
{

Uint32 (*gClock)() = nullptr;

SpriteAnim& CurrentAnim(SpriteState* s) { return s->anims[std::size_t(s->current)]; }

bool NeedsFirstEffectFrame(const SpriteState* s)
{
    return s->effect != KELVARON_SPRITE_NOFX && !s->effectFrame;
}

// Display time of the current frame after the animation factor, in ms.
Uint32 FrameTime(const SpriteState* s, const SpriteAnim& a)
{
    Uint32 ms = a.current >= 0 && a.current < int(a.times.size()) ? a.times[std::size_t(a.current)] : 0;
    double t = double(ms) / double(s->factor);
    return t >= 4294967295.0 ? 0xFFFFFFFFu : Uint32(t);
}

// Every step leaves the frame inside start..end - 1, whatever it was before.
void Advance(SpriteState* s, SpriteAnim& a)
{
    int next = a.current + 1;
    switch (a.type)
    {
    case KELVARON_ANIM_PINGPONG:
        if (a.end - a.start <= 1)
        {
            a.current = a.start;
            return;
        }
        next = a.current + s->direction;
        if (next > a.end - 1)
        {
            a.current = a.end - 2;
            s->direction = -1;
        }
        else if (next <= a.start)
            a.current = a.start;
        else
            a.current = next;
        if (a.current == a.start)   // two frames: the turn at the end lands on start
            s->direction = 1;
        return;
    case KELVARON_ANIM_ONESHOT:
        a.current = next >= a.end ? std::max(a.start, a.end - 1) : std::max(next, a.start);
        return;
    default:
        a.current = next >= a.end || next < a.start ? a.start : next;
        return;
    }
}

// Result of Draw: 1 stepped, 2 same frame, 3 paused.
int Step(SpriteState* s)
{
    SpriteAnim& a = CurrentAnim(s);
    if (s->status == 2 || a.current == a.end)
    {
        if (NeedsFirstEffectFrame(s))
            s->effectDirty = true;
        return s->status == 2 ? 3 : 2;
    }
    Uint32 now = SpriteTicks();
    if (s->timer == 0)
        s->timer = now;
    if (!(s->factor > 0))   // no usable frame time: the animation stands
        return 2;
    if (Uint32(now - s->timer) <= FrameTime(s, a))
        return 2;
    s->timer = now;
    int before = a.current;
    Advance(s, a);
    if (a.current != before)
        s->effectDirty = true;
    return 1;
}

// The drawn position only moves away from the previous logic position and
// stops on the current one.
float DrawnAxis(float logic, float previous, float drawn, float* lastDist, float t)
{
    float c = t * logic + (1 - t) * previous;
    float d = std::fabs(previous - c);
    if (d > *lastDist && logic != drawn)
    {
        *lastDist = d;
        return c;
    }
    return logic;
}

void UpdateDrawnPosition(SpriteState* s)
{
    if (!s->interpolate)
    {
        s->drawnX = s->x;
        s->drawnY = s->y;
        return;
    }
    float time = Kelvaron.GetLogicTime();
    float t = time - std::floor(time);
    s->drawnX = DrawnAxis(s->x, s->prevX, s->drawnX, &s->lastDistX, t);
    s->drawnY = DrawnAxis(s->y, s->prevY, s->drawnY, &s->lastDistY, t);
}

SDL_Surface* Transform(SpriteState* s, SDL_Surface* sheet, SDL_Rect* frame)
{
    if (!IScreenFX)
        return nullptr;
    switch (s->effect)
    {
    case KELVARON_SPRITE_FLIP: return IScreenFX->Flip(sheet, frame);
    case KELVARON_SPRITE_MIRROR: return IScreenFX->Mirror(sheet, frame);
    case KELVARON_SPRITE_RESIZE: return IScreenFX->Resize(sheet, frame, s->smooth, s->p1, s->p2);
    case KELVARON_SPRITE_ROTATE: return IScreenFX->Rotate(sheet, frame, s->smooth, s->p1);
    case KELVARON_SPRITE_ROTATERESIZE: return IScreenFX->RotateResize(sheet, frame, s->smooth, s->p1, s->p2);
    default: return nullptr;
    }
}

// What a draw or a collision test reads: the frame of the sheet, or the
// cached transformed frame (computed again when dirty), with the hot spot.
struct Source
{
    SDL_Surface* surface;
    SDL_Rect rect;     // inside surface
    int hotX, hotY;
};

int Trunc(double v) { return int(v); }

bool SourceOf(SpriteState* s, Source* out)
{
    SDL_Surface* sheet = SpriteSheetSurface(s);
    if (!sheet)
        return false;
    const SpriteAnim& a = CurrentAnim(s);
    const int w = s->frameW, h = s->frameH;
    SDL_Rect frame = {Sint16(a.current * w), Sint16(s->current * h), Uint16(w), Uint16(h)};
    SpriteApplyKeyAndAlpha(s);
    *out = Source{sheet, frame, a.hotX, a.hotY};
    if (s->effect == KELVARON_SPRITE_NOFX)
        return true;
    if (s->effectDirty || !s->effectFrame)
    {
        if (s->effectFrame)
            Kelvaron.FreeSurface(s->effectFrame);
        SDL_Rect r = frame;
        s->effectFrame = Transform(s, sheet, &r);
        s->effectDirty = false;
        s->generation++;
        // Drawn many times, changed seldom: run-length encoding lets SDL
        // skip the transparent corners a turned frame is full of.
        SDL_Surface* f = s->effectFrame;
        if (f && (f->flags & SDL_SRCCOLORKEY))
            SDL_SetColorKey(f, SDL_SRCCOLORKEY | SDL_RLEACCEL, f->format->colorkey);
        if (f)
            Kelvaron.Surface2Texture(f);   // OpenGL mode: one upload per change, not per draw
    }
    if (!s->effectFrame)
        return true;   // the plain frame when the transform could not be made
    const int w2 = s->effectFrame->w, h2 = s->effectFrame->h;
    out->surface = s->effectFrame;
    out->rect = SDL_Rect{0, 0, Uint16(w2), Uint16(h2)};
    switch (s->effect)
    {
    case KELVARON_SPRITE_RESIZE:
        out->hotX = a.hotX * w2 / w;
        out->hotY = a.hotY * h2 / h;
        break;
    case KELVARON_SPRITE_ROTATE:
        out->hotX = a.hotX - (w - w2) / 2;
        out->hotY = a.hotY - (h - h2) / 2;
        break;
    case KELVARON_SPRITE_ROTATERESIZE:
        out->hotX = Trunc(Trunc(s->p2 * a.hotX) - (w * s->p2 - w2) / 2);
        out->hotY = Trunc(Trunc(s->p2 * a.hotY) - (h * s->p2 - h2) / 2);
        break;
    default: break;
    }
    return true;
}

SDL_Rect Union(const SDL_Rect& a, const SDL_Rect& b)
{
    int x1 = std::min(a.x, b.x), y1 = std::min(a.y, b.y);
    int x2 = std::max(a.x + a.w, b.x + b.w), y2 = std::max(a.y + a.h, b.y + b.h);
    return SDL_Rect{Sint16(x1), Sint16(y1), Uint16(x2 - x1), Uint16(y2 - y1)};
}

// Puts the screen saved under the previous draw back, then saves the screen
// under the new rectangle.
void RestoreAndSaveBackground(SpriteState* s, const SDL_Rect& dest)
{
    SDL_Surface* screen = Kelvaron.screen;
    if (s->backgroundSaved && s->background)
    {
        SDL_Rect at = s->rect;
        kelvaron::RenderBlit(s->background, nullptr, screen, &at);
    }
    s->rect = dest;
    if (!s->background || s->background->w != dest.w || s->background->h != dest.h)
    {
        SDL_FreeSurface(s->background);
        s->background = SpriteMakeBackground(dest.w, dest.h, 32);
        s->backgroundSaved = false;
        if (!s->background)
            return;
    }
    SDL_Rect area = dest, origin = {0, 0, 0, 0};
    SDL_FillRect(s->background, nullptr, 0);
    s->backgroundSaved = SDL_UpperBlit(screen, &area, s->background, &origin) == 0;
}

// Video memory lost under the sheet: put the saved pixels back and blit again.
void RestoreLostSheet(SpriteState* s, SDL_Rect src, SDL_Surface* target, SDL_Rect dst)
{
    SpriteSheet* sheet = s->sheet.get();
    if (!sheet->backup || !IPrimitives || !IPrimitives->Lock(sheet->surface))
        return;
    std::memcpy(sheet->surface->pixels, sheet->backup, std::size_t(sheet->surface->pitch) * sheet->surface->h);
    IPrimitives->UnLock(sheet->surface);
    kelvaron::RenderBlit(sheet->surface, &src, target, &dst);
    ILogSystem.Msg(5, " . [Kelvaron_Blit()] Info: lost surface was restored.\n");
}

// Where the sprite stands for a collision test: x, y of -1 are the drawn position.
bool CollisionImage(SpriteState* s, int x, int y, Source* src, SDL_Rect* at)
{
    if (s->status == 0 || !SourceOf(s, src))
        return false;
    int px = x == -1 ? int(std::floor(s->drawnX)) : x;
    int py = y == -1 ? int(std::floor(s->drawnY)) : y;
    *at = SDL_Rect{Sint16(px - src->hotX), Sint16(py - src->hotY), src->rect.w, src->rect.h};
    return true;
}

// Runs the test with the sprite's own method, when it has one. Two sprites
// tested pixel by pixel compare their cached masks instead of the pixels:
// the same answer, 64 pixels at a time.
int CollideWith(SpriteState* s, Source& mine, SDL_Rect& at, SpriteState* other, Source& theirs, SDL_Rect* otherAt,
                SDL_Rect* otherOffset, Uint8 debug)
{
    if (!IPrimitives)
        return 0;
    int previous = IPrimitives->GetCollisionMethod();
    int method = s->collisionMethod != -1 ? s->collisionMethod : previous;
    if (other && method == 1 && !debug)
    {
        const SpriteMask* a = SpriteMaskOf(s, mine.surface, mine.rect);
        const SpriteMask* b = a ? SpriteMaskOf(other, theirs.surface, theirs.rect) : nullptr;
        if (a && b)
            return SpriteMasksTouch(*a, at, *b, *otherAt) ? 1 : 0;
    }
    IPrimitives->SetCollisionMethod(method);
    int hit = IPrimitives->PixelCollision(mine.surface, &at, theirs.surface, otherAt, debug, &mine.rect, otherOffset);
    IPrimitives->SetCollisionMethod(previous);
    return hit;
}

} // namespace

void SpriteSetClock(Uint32 (*clock)()) { gClock = clock; }

Uint32 SpriteTicks()
{
    if (gClock)
        return gClock();
    return Uint32(kelvaron::InputTicks(Kelvaron, int(SDL_GetTicks())));   // logic time while replaying
}

void Kelvaron_CSprite::SetAnimFactor(float factor) { st_->factor = factor; }

void Kelvaron_CSprite::Pause()
{
    if (st_->status != 0)
        st_->status = 2;
}

void Kelvaron_CSprite::Resume()
{
    if (st_->status != 0)
        st_->status = 1;
}

int Kelvaron_CSprite::IsFinished()
{
    if (st_->status == 0)
        return 1;
    const SpriteAnim& a = CurrentAnim(st_);
    return a.type == KELVARON_ANIM_ONESHOT && a.current == a.end - 1 ? 1 : 0;
}

void Kelvaron_CSprite::SetPosition(int x, int y, int interpolation)
{
    if (st_->status == 0)
        return;
    if (interpolation > 0)
    {
        st_->prevX = st_->x;
        st_->prevY = st_->y;
        st_->lastDistX = st_->lastDistY = -1;
    }
    st_->x = float(x);
    st_->y = float(y);
    st_->interpolate = interpolation > 0;
}

void Kelvaron_CSprite::SetEffect(int type, int smooth, double p1, double p2)
{
    if (st_->status == 0 || type < KELVARON_SPRITE_NOFX || type > KELVARON_SPRITE_ROTATERESIZE)
        return;
    if (type >= KELVARON_SPRITE_RESIZE)
    {
        st_->smooth = smooth < 0 ? 0 : (smooth > 1 ? 1 : smooth);
        st_->p1 = p1;
        st_->p2 = p2;
    }
    if (type != st_->effect)
        st_->effectDirty = true;
    st_->effect = type;
}

void Kelvaron_CSprite::AutoRestore(unsigned char on)
{
    bool want = on != 0 && !kelvaron::OpenGLActive();
    if (st_->status == 0 || want == st_->autoRestore)
        return;
    st_->autoRestore = want;
    SDL_FreeSurface(st_->background);
    st_->background = want ? SpriteMakeBackground(st_->frameW, st_->frameH, 32) : nullptr;
    st_->backgroundSaved = false;
}

int Kelvaron_CSprite::Draw(SDL_Surface* target)
{
    if (st_->status == 0)
        return 0;
    SDL_Surface* screen = Kelvaron.screen;
    if (!target)
        target = screen;
    if (!target)
        return ILogSystem.Msg(0, " . [CSprite::Draw()] Error: Kelvaron.screen was not initialized.\n"), 0;
    if (!SpriteValidateClone(st_))
        return 0;
    int result = Step(st_);
    UpdateDrawnPosition(st_);
    Source src;
    if (!SourceOf(st_, &src))
        return 0;
    SDL_Rect dest = {Sint16(int(std::floor(st_->drawnX)) - src.hotX), Sint16(int(std::floor(st_->drawnY)) - src.hotY),
                     src.rect.w, src.rect.h};
    bool restore = st_->autoRestore && screen;
    SDL_Rect touched = restore && st_->backgroundSaved ? Union(dest, st_->rect) : dest;
    // Auto-restore writes the screen whatever the target is.
    kelvaron::CursorGuard guard(restore ? screen : target, touched);
    if (restore)
        RestoreAndSaveBackground(st_, dest);
    SDL_Rect srcRect = src.rect, dstRect = dest;
    int blit = kelvaron::RenderBlit(src.surface, &srcRect, target, &dstRect);
    if (blit == -2 && src.surface == st_->sheet->surface && Kelvaron.surfaceLossCheck)
        RestoreLostSheet(st_, src.rect, target, dest);
    return result;
}

int Kelvaron_CSprite::Collision(Kelvaron_CSprite* other, Sint16 otherX, Sint16 otherY, Sint16 x, Sint16 y, Uint8 debug)
{
    if (!other || st_->status == 0 || other->st_->status == 0 || !SpriteValidateClone(st_) ||
        !SpriteValidateClone(other->st_))
        return 0;
    Source theirs, mine;
    SDL_Rect theirAt, myAt;
    if (!CollisionImage(other->st_, otherX, otherY, &theirs, &theirAt))
        return 0;
    if (!CollisionImage(st_, x, y, &mine, &myAt))
        return 0;
    // A clone and its master share one sheet: the key set last is the one read.
    return CollideWith(st_, mine, myAt, other->st_, theirs, &theirAt, &theirs.rect, debug);
}

int Kelvaron_CSprite::Collision(SDL_Surface* surface, SDL_Rect* rect, Sint16 x, Sint16 y, Uint8 debug)
{
    if (!surface || !rect || st_->status == 0 || !SpriteValidateClone(st_))
        return 0;
    Source mine;
    SDL_Rect myAt;
    if (!CollisionImage(st_, x, y, &mine, &myAt))
        return 0;
    SDL_Rect theirAt = *rect;
    Source theirs = {surface, *rect, 0, 0};
    return CollideWith(st_, mine, myAt, nullptr, theirs, &theirAt, nullptr, debug);
}

void Kelvaron_CSprite::SetCollisionMethod(int method) { st_->collisionMethod = method < -1 ? -1 : method; }

int Kelvaron_CSprite::GetCollisionMethod() { return st_->collisionMethod; }
