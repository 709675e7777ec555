/*
 * Reads and writes single pixels and runs of sixteen on SDL surfaces, and keeps the collision
 * setting in a state record the object owns. PutPixelRGBA maps its components and hands over to
 * PutPixelColor. The single-pixel calls send OpenGL textures down a separate path, while the
 * sixteen-pixel calls ignore them. For other surfaces each access locks if asked, touches the
 * memory and unlocks only what it locked itself. A caller passing another lock flag must hold the
 * lock around the whole run.
 */
#include "Kelvaron_IPrimitives.h"

#include "Kelvaron_GL.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"
#include "sdk/graphics/Kelvaron_IPrimitives_pixel.h"
#include "sdk/graphics/Kelvaron_IPrimitives_state.h"

#include <cstring>

namespace {

// True only when this call took the lock, so the caller's own lock is not undone. A failed lock
// also gives false, and no unlock follows.
bool LockIf(Kelvaron_IPrimitives* self, SDL_Surface* s, Uint8 lock)
{
    return lock == 1 && self->Lock(s);
}

}  // namespace

Kelvaron_IPrimitives::Kelvaron_IPrimitives() : st_(new PrimitivesState)
{
    ILogSystem.Msg(5, " . [IPrimitives] Interfaz created.\n");
}

Kelvaron_IPrimitives::~Kelvaron_IPrimitives()
{
    delete st_;
    ILogSystem.Msg(5, " . [IPrimitives] Interfaz deleted.\n");
}

void Kelvaron_IPrimitives::SetCollisionMethod(int method)
{
    st_->collisionMethod = method < 0 ? 0 : method;
}

int Kelvaron_IPrimitives::GetCollisionMethod()
{
    return st_->collisionMethod;
}

int Kelvaron_IPrimitives::Lock(SDL_Surface* surface)
{
    // Null counts as success here and is ignored by UnLock, so the pair stays balanced.
    if (surface == nullptr || !SDL_MUSTLOCK(surface))
        return 1;
    if (SDL_LockSurface(surface) < 0) {
        ILogSystem.Msg(0, " . [IPrimitives->Lock()] Error: %s\n", SDL_GetError());
        return 0;
    }
    return 1;
}

void Kelvaron_IPrimitives::UnLock(SDL_Surface* surface)
{
    if (surface != nullptr && SDL_MUSTLOCK(surface))
        SDL_UnlockSurface(surface);
}

void Kelvaron_IPrimitives::PutPixelColor(SDL_Surface* surface, Sint16 x, Sint16 y, Uint32 pixel, Uint8 lock)
{
    // Tested before the texture branch, so points drawn by the renderer obey the same limits.
    if (surface == nullptr || !kelvaron_pixel::Writable(surface, x, y))
        return;
    // The OpenGL screen is drawn on by the renderer; other textures are left alone.
    if (Kelvaron.IsTexture(surface)) {
        if (surface == Kelvaron.screen)
            Kelvaron_GL::DrawPoint(x, y, pixel);
        return;
    }
    // A failed lock is logged and the write still goes ahead: the lock only
    // matters for surfaces SDL keeps elsewhere, and those report it.
    bool locked = LockIf(this, surface, lock);
    kelvaron_pixel::Store(surface->format, kelvaron_pixel::Address(surface, x, y), pixel);
    if (locked)
        UnLock(surface);
}

void Kelvaron_IPrimitives::PutPixelRGBA(SDL_Surface* surface, Sint16 x, Sint16 y, Uint8 r, Uint8 g, Uint8 b,
                                        Uint8 a, Uint8 lock)
{
    if (surface == nullptr)
        return;
    PutPixelColor(surface, x, y, SDL_MapRGBA(surface->format, r, g, b, a), lock);
}

Uint32 Kelvaron_IPrimitives::GetPixel(SDL_Surface* surface, Sint16 x, Sint16 y, Uint8 lock)
{
    if (surface == nullptr)
        return 0;
    if (Kelvaron.IsTexture(surface)) {
        // Starts at 0 so that the result is defined even if nothing is read.
        Uint32 pixel = 0;
        Kelvaron_GL::ReadPixel(surface, x, y, &pixel);
        return pixel;
    }
    bool locked = LockIf(this, surface, lock);
    Uint32 pixel = kelvaron_pixel::Load(surface->format, kelvaron_pixel::Address(surface, x, y));
    if (locked)
        UnLock(surface);
    return pixel;
}

void Kelvaron_IPrimitives::Put16Pixel(SDL_Surface* surface, Sint16 x, Sint16 y, const Uint32* pixels,
                                      Uint8 lock)
{
    if (surface == nullptr || pixels == nullptr || surface->format->BytesPerPixel != 4 ||
        Kelvaron.IsTexture(surface))
        return;
    bool locked = LockIf(this, surface, lock);
    // Copies 64 bytes: from x = 8 it fills columns 8 to 23. A run past the row's end would reach
    // the memory behind it.
    std::memcpy(kelvaron_pixel::Address(surface, x, y), pixels, 16 * sizeof(Uint32));
    if (locked)
        UnLock(surface);
}

void Kelvaron_IPrimitives::Get16Pixel(SDL_Surface* surface, Sint16 x, Sint16 y, Uint32* pixels, Uint8)
{
    if (surface == nullptr || pixels == nullptr || surface->format->BytesPerPixel != 4 ||
        Kelvaron.IsTexture(surface))
        return;
    // Locks whatever the last argument says. SDL counts nested locks, so one held by the caller
    // survives the UnLock.
    bool locked = Lock(surface);
    std::memcpy(pixels, kelvaron_pixel::Address(surface, x, y), 16 * sizeof(Uint32));
    if (locked)
        UnLock(surface);
}
