// The window's look and place: background colour or scaled image, font,
// size and position.
#include "Kelvaron_cSimpleWin.h"
#include "Kelvaron_cSimpleWin_state.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_IScreenFX.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"

namespace
{

// Enable tests the same limits from its own constants, so both pairs have to change together.
const int kMinWidth = 150;
const int kMinHeight = 100;

// A window-sized surface in the display format filled with pixel, or null.
SDL_Surface* ColourSurface(const SDL_Rect& r, Uint32 pixel)
{
    SDL_Surface* raw = SDL_CreateRGBSurface(SDL_SWSURFACE, r.w, r.h, 24, 0xFF0000, 0x00FF00, 0x0000FF, 0);
    if (!raw)
        return 0;
    // The 24-bit surface serves only as a source for the conversion. Filling waits until
    // afterwards because pixel is already a value in the screen's format.
    SDL_Surface* made = SDL_DisplayFormat(raw);
    SDL_FreeSurface(raw);
    if (made)
        SDL_FillRect(made, 0, pixel);
    return made;
}

// The image scaled to the window (smooth), or null.
SDL_Surface* ScaledImage(SDL_Surface* image, const SDL_Rect& r)
{
    if (!IScreenFX || !image)
        return 0;
    return IScreenFX->Resize(image, 0, 1, static_cast<int>(r.w), static_cast<int>(r.h));
}

void Replace(SDL_Surface*& slot, SDL_Surface* with)
{
    // The comparison keeps a surface from being freed when it is put back into its own slot.
    // Otherwise the slot takes ownership of the new surface and the old one is gone, so borrowed
    // pointers to it end here.
    if (slot && slot != with)
        SDL_FreeSurface(slot);
    slot = with;
}

// Opens the package around a call taking its handle; 0 when it cannot open.
template <class Call> int WithPackage(const char* package, Call call)
{
    // A result of 0 covers a missing interface, a null or unopened package and a failed call
    // alike. Once opened, the package is closed whatever the call returned.
    if (!IStuffDPF || !package)
        return 0;
    int handle = IStuffDPF->Open(package);
    if (handle < 1)
        return 0;
    int done = call(handle);
    IStuffDPF->Close(handle);
    return done;
}

} // namespace

void cSimpleWin::ForceBgColor(Uint8 r, Uint8 g, Uint8 b)
{
    // The colour needs an enabled window; construction has no background yet
    // to pass Enable with, so the flag is raised just for this.
    unsigned char was = st_->enabled;
    st_->enabled = 1;
    SetBgColor(r, g, b);
    // The earlier value is restored rather than 0, so a window that was already enabled stays so.
    st_->enabled = was;
}

void cSimpleWin::SetBgColor(Uint8 r, Uint8 g, Uint8 b)
{
    if (!st_->enabled || !Kelvaron.screen)
        return;
    SetBgColor(SDL_MapRGB(Kelvaron.screen->format, r, g, b));
}

void cSimpleWin::SetBgColor(Uint32 pixel)
{
    if (!st_->enabled || !Kelvaron.screen)
        return;
    // The new surface is made before anything is changed, so on failure the window keeps its old
    // colour, background and image.
    SDL_Surface* made = ColourSurface(st_->rect, pixel);
    if (!made)
        return;
    st_->bgColor = pixel;
    Replace(st_->background, made);
    // With the image gone, RebuildBackground takes the colour path at the next resize.
    Replace(st_->bgImage, 0);
    ApplyAlpha(-1);
}

Uint32 cSimpleWin::GetBgColor()
{
    if (!Kelvaron.screen)
        return st_->bgColor;
    Uint8 r, g, b;
    SDL_GetRGB(st_->bgColor, Kelvaron.screen->format, &r, &g, &b);
    return SDL_MapRGB(Kelvaron.screen->format, r, g, b);
}

// Keeps two surfaces: the scaled one for drawing and the unscaled one, from which later sizes are
// made without scaling an already scaled picture. Both replace the old pair only when loading and
// scaling have worked.
int cSimpleWin::SetBgImage(int handle, const char* name)
{
    if (!st_->enabled || !IImage)
        return 0;
    SDL_Surface* image = IImage->Load(handle, name);
    SDL_Surface* scaled = ScaledImage(image, st_->rect);
    if (!scaled)
    {
        // The image has no owner yet when scaling fails, so it is released here.
        if (image)
            SDL_FreeSurface(image);
        return 0;
    }
    Replace(st_->background, scaled);
    Replace(st_->bgImage, image);
    ApplyAlpha(-1);
    return 1;
}

int cSimpleWin::SetBgImage(const char* package, const char* name)
{
    if (!st_->enabled)
        return 0;
    // The lambda picks the handle overload, which finishes loading before WithPackage closes the
    // handle.
    return WithPackage(package, [&](int handle) { return SetBgImage(handle, name); });
}

SDL_Surface* cSimpleWin::GetBgImage() { return st_->bgImage; }

// The font loads into a new object, so a failure costs the window nothing. On success the old font
// is deleted, and pointers obtained earlier from GetFont become invalid.
int cSimpleWin::SetFont(int handle, const char* name)
{
    if (!st_->enabled)
        return 0;
    Kelvaron_CFont* font = new Kelvaron_CFont();
    if (font->Load(handle, name) != 1)
    {
        delete font;   // the old font stays in use
        return 0;
    }
    delete st_->font;
    st_->font = font;
    font->SetCursorChar('_');
    // A new font knows nothing of the window's alpha. During a fade this shows the stored alpha
    // until the next Frame sets the faded one.
    ApplyAlpha(-1);
    // Comes after the swap so that the derived window lays itself out with the new font.
    Relayout();
    return 1;
}

int cSimpleWin::SetFont(const char* package, const char* name)
{
    if (!st_->enabled)
        return 0;
    return WithPackage(package, [&](int handle) { return SetFont(handle, name); });
}

Kelvaron_CFont* cSimpleWin::GetFont() { return st_->font; }

SDL_Rect* cSimpleWin::GetRect() { return &st_->rect; }

int cSimpleWin::DrawBackground()
{
    if (!st_->enabled || st_->visibility == kHidden || !Kelvaron.screen)
        return 0;
    if (st_->background)
    {
        // Blit receives a pointer to this copy, so the window's own rectangle cannot be altered by
        // drawing.
        SDL_Rect at = st_->rect;
        Kelvaron.Blit(st_->background, 0, Kelvaron.screen, &at);
    }
    return st_->font ? st_->font->StringHeight() : 0;
}

// If scaling or creation fails, the previous background stays, still in its old size.
void cSimpleWin::RebuildBackground()
{
    if (st_->bgImage)
    {
        SDL_Surface* scaled = ScaledImage(st_->bgImage, st_->rect);
        if (scaled)
        {
            Replace(st_->background, scaled);
            ApplyAlpha(-1);
        }
        return;
    }
    SDL_Surface* made = ColourSurface(st_->rect, st_->bgColor);
    if (!made)
        return;
    Replace(st_->background, made);
    ApplyAlpha(-1);
}

void cSimpleWin::Resize(short w, short h)
{
    if (!st_->enabled || !Kelvaron.screen)
        return;
    SDL_Rect& r = st_->rect;
    bool changed = false;
    if (w >= kMinWidth)
    {
        // The side is cut at the screen's edge. On an 800-pixel screen with x at 600, a width of
        // 300 becomes 200; with x at 700 only 100 would fit, which is under the minimum, so the
        // width stays.
        int cap = Kelvaron.screen->w - r.x;
        int nw = w > cap ? cap : w;
        if (nw >= kMinWidth && nw != r.w)
        {
            r.w = static_cast<Uint16>(nw);
            changed = true;
        }
    }
    if (h >= kMinHeight)
    {
        int cap = Kelvaron.screen->h - r.y;
        int nh = h > cap ? cap : h;
        if (nh >= kMinHeight && nh != r.h)
        {
            r.h = static_cast<Uint16>(nh);
            changed = true;
        }
    }
    // Without a change the costly rebuild and the layout are skipped.
    if (!changed)
        return;
    RebuildBackground();
    Relayout();
    Kelvaron.RenderNeeded(1);
}

void cSimpleWin::Move(short x, short y)
{
    if (!st_->enabled || !Kelvaron.screen)
        return;
    SDL_Rect& r = st_->rect;
    if (x >= 0)
    {
        // The far edge stays on the screen: for an 800-pixel screen and a 300-pixel window the
        // largest x is 500, so 700 becomes 500. A window wider than the screen gives a negative
        // cap and is put at 0.
        int cap = Kelvaron.screen->w - r.w;
        r.x = static_cast<Sint16>(x > cap ? (cap < 0 ? 0 : cap) : x);
    }
    if (y >= 0)
    {
        int cap = Kelvaron.screen->h - r.h;
        r.y = static_cast<Sint16>(y > cap ? (cap < 0 ? 0 : cap) : y);
    }
    // The background depends on size alone and is kept; only the layout has to follow the new
    // position.
    Relayout();
    Kelvaron.RenderNeeded(1);
}
