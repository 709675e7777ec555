// Blocking fades of a screen area to a colour or an image.
#include "Kelvaron_IScreenFX.h"

#include "Kelvaron_GL.h"
#include "Kelvaron_Main.h"
#include "sdk/core/internal/Render.h"

#include <algorithm>

namespace {

// Where the fade draws on the screen and which part of the target it shows.
// When their sizes differ a given screen rectangle imposes its size on the
// image area; otherwise the screen area takes the image's size.
void PlanAreas(SDL_Surface* screen, SDL_Surface* image, const SDL_Rect* screenRect, const SDL_Rect* imageRect,
               SDL_Rect* sa, SDL_Rect* ia)
{
    *sa = screenRect ? *screenRect : SDL_Rect{0, 0, Uint16(screen->w), Uint16(screen->h)};
    if (imageRect)
        *ia = *imageRect;
    else if (image)
        *ia = {0, 0, Uint16(image->w), Uint16(image->h)};
    else
        *ia = {0, 0, sa->w, sa->h};
    if (screenRect) {
        ia->w = sa->w;
        ia->h = sa->h;
    } else {
        sa->w = ia->w;
        sa->h = ia->h;
    }
}

SDL_Surface* CreateLike(const SDL_PixelFormat* f, int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, f->BitsPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
}

// A copy of the screen area as it is now, in the format the screen's pixels
// come in (read back from the renderer when it keeps them).
SDL_Surface* Snapshot(SDL_Surface* screen, const SDL_Rect& area)
{
    SDL_Surface* from = screen;
    SDL_Surface* readBack = nullptr;
    if (kelvaron::RenderOwnsScreen()) {
        readBack = kelvaron::RenderReadScreen();
        if (readBack == nullptr)
            return nullptr;
        from = readBack;
    }
    SDL_Surface* snap = CreateLike(from->format, std::max<int>(area.w, 1), std::max<int>(area.h, 1));
    if (snap != nullptr) {
        if (from->format->palette && snap->format->palette)
            SDL_SetColors(snap, from->format->palette->colors, 0, from->format->palette->ncolors);
        SDL_Rect r = area;
        SDL_BlitSurface(from, &r, snap, nullptr);
    }
    SDL_FreeSurface(readBack);
    return snap;
}

struct Fade
{
    SDL_Surface* screen;     // borrowed
    SDL_Surface* snapshot;   // owned
    SDL_Surface* target;     // owned unless it is the caller's image
    SDL_Surface* back;       // owned full-screen copy of a hardware screen, or null
    SDL_Rect screenArea, targetArea;
    bool redrawEachFlip;     // double-buffered or renderer-kept screen
};

void DrawFrame(Fade& f)
{
    SDL_Surface* canvas = f.back ? f.back : f.screen;
    SDL_Rect at = f.screenArea, src = f.targetArea;
    kelvaron::RenderBlit(f.snapshot, nullptr, canvas, &at);
    at = f.screenArea;
    kelvaron::RenderBlit(f.target, &src, canvas, &at);
    if (f.back) {
        SDL_Rect origin{0, 0, 0, 0};
        kelvaron::RenderBlit(f.back, nullptr, f.screen, &origin);
    }
}

// Levels 0..254 with a step that grows whenever a frame takes longer than its
// share of the duration; each level is held until its share has passed, so
// the whole fade lasts `ms` whatever the frame time.
void RunLevels(Fade& f, unsigned ms)
{
    const Uint32 t0 = SDL_GetTicks();
    int level = 0, step = 1;
    while (level < 255) {
        const Uint32 start = SDL_GetTicks();
        SDL_SetAlpha(f.target, SDL_SRCALPHA, Uint8(level));
        DrawFrame(f);
        const Uint64 due = Uint64(ms) * Uint64(std::min(level + step, 255)) / 255;
        bool first = true;
        do {
            if (!first && f.redrawEachFlip)
                DrawFrame(f);
            kelvaron::RenderFlip(f.screen);
            first = false;
        } while (SDL_GetTicks() - t0 < due);
        const Uint64 took = SDL_GetTicks() - start;
        if (took * 255 > Uint64(ms) * Uint64(step))
            step++;
        level += step;
    }
}

int RunFade(SDL_Surface* target, bool ownsTarget, const SDL_Rect& screenArea, const SDL_Rect& targetArea,
            unsigned ms)
{
    SDL_Surface* screen = Kelvaron.screen;
    kelvaron::CursorGuard guard(screen, screenArea);
    Fade f{screen, Snapshot(screen, screenArea), target, nullptr, screenArea, targetArea, false};
    if (f.snapshot == nullptr) {
        if (ownsTarget)
            SDL_FreeSurface(target);
        return 0;
    }
    if ((screen->flags & SDL_HWSURFACE) && !kelvaron::RenderOwnsScreen())
        f.back = SDL_ConvertSurface(screen, screen->format, SDL_SWSURFACE);
    // The OpenGL renderer redraws the snapshot every frame: keep it as a texture.
    Kelvaron_GL::UploadTexture(f.snapshot);
    f.redrawEachFlip = (screen->flags & SDL_DOUBLEBUF) || kelvaron::RenderOwnsScreen();
    const Uint32 alphaFlags = target->flags & (SDL_SRCALPHA | SDL_RLEACCELOK);
    const Uint8 alpha = target->format->alpha;
    RunLevels(f, ms);
    SDL_SetAlpha(target, 0, 255);
    DrawFrame(f);
    kelvaron::RenderFlip(screen);
    // The caller's image leaves with the alpha setting it came with.
    SDL_SetAlpha(target, alphaFlags, alpha);
    Kelvaron.FreeSurface(f.snapshot);
    SDL_FreeSurface(f.back);
    if (ownsTarget)
        SDL_FreeSurface(target);
    return 1;
}

}  // namespace

int Kelvaron_IScreenFX::FadeToColor(Uint8 r, Uint8 g, Uint8 b, unsigned int ms, SDL_Rect* screenRect)
{
    SDL_Surface* screen = Kelvaron.screen;
    if (screen == nullptr)
        return 0;
    SDL_Rect sa, ia;
    PlanAreas(screen, nullptr, screenRect, nullptr, &sa, &ia);
    SDL_Surface* target = CreateLike(screen->format, std::max<int>(sa.w, 1), std::max<int>(sa.h, 1));
    if (target == nullptr)
        return 0;
    if (screen->format->palette && target->format->palette)
        SDL_SetColors(target, screen->format->palette->colors, 0, screen->format->palette->ncolors);
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, r, g, b));
    return RunFade(target, true, sa, {0, 0, sa.w, sa.h}, ms);
}

int Kelvaron_IScreenFX::FadeToImage(SDL_Surface* image, unsigned int ms, SDL_Rect* screenRect, SDL_Rect* imageRect)
{
    SDL_Surface* screen = Kelvaron.screen;
    if (screen == nullptr || image == nullptr)
        return 0;
    if ((image->flags & SDL_SRCALPHA) && image->format->Amask != 0)
        return 0;
    SDL_Rect sa, ia;
    PlanAreas(screen, image, screenRect, imageRect, &sa, &ia);
    if (!(image->flags & SDL_HWSURFACE))
        return RunFade(image, false, sa, ia, ms);
    // Video memory is slow to blend from: fade from a system-memory copy.
    SDL_Surface* copy = CreateLike(image->format, std::max<int>(ia.w, 1), std::max<int>(ia.h, 1));
    if (copy == nullptr)
        return 0;
    SDL_Rect from = ia;
    Uint32 alphaFlags = image->flags & SDL_SRCALPHA;
    Uint8 alpha = image->format->alpha;
    SDL_SetAlpha(image, 0, 255);
    SDL_BlitSurface(image, &from, copy, nullptr);
    SDL_SetAlpha(image, alphaFlags, alpha);
    if (image->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY, image->format->colorkey);
    return RunFade(copy, true, sa, {0, 0, ia.w, ia.h}, ms);
}
