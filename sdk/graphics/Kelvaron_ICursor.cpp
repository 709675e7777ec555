/*
 * Draws a software mouse cursor onto the SDL screen and erases it again by putting back the pixels
 * saved from underneath. Images are copied into a fixed table of slots in CursorState, and a
 * slot's index is the handle that callers hold. Update recomputes the position and, after a move,
 * restores the old background, saves the new one and draws. The order matters throughout:
 * RestoreBG has to run while the old selection, visibility and auto-restore flag still stand, and
 * CopyBG while the cursor is absent from the screen. The `restored` flag links the methods, since
 * whatever removes or disturbs the picture sets it and the next Update draws.
 */
#include "Kelvaron_ICursor.h"

#include "Kelvaron_IImage.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"
#include "Kelvaron_SurfaceCodec.h"
#include "sdk/core/internal/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{

const int kSlots = 32;
// Lies outside the slot range 0..31 yet fits the unsigned char index, so it serves both as
// "nothing selected" and as the failure result of Create and Load.
const unsigned char kNone = 255;

// Indexed directly by the cursor type. The clamping in Create and ChangeType keeps that index
// within 0..4.
const char* const kTypeText[5] = {"Normal", "Hot spot X on width size", "Hot spot Y on height size",
                                  "Hot spot X/Y on width/height sizes", "Center"};

} // namespace

struct CursorState
{
    bool initialised;
    bool visible;
    bool autoRestore;
    bool backgroundSaved;          // saved holds the screen under `savedRect`
    bool moved;                    // the drawn position moved at the last position update
    // Set by RestoreBG and the methods that change what is shown, cleared by Update after drawing.
    bool restored;                 // the screen under the cursor lacks it: draw at the next Update
    SDL_Surface* cursors[kSlots];  // owned; null = free slot
    SDL_Surface* backgrounds[kSlots];   // owned; one per cursor, its size and format
    unsigned char* backups[kSlots];     // owned; pitch × height, only with surfaceLossCheck
    int types[kSlots];             // KELVARON_CURSOR_*
    unsigned char selected;        // kNone: no cursor
    // Refreshed from Kelvaron.mouseX and mouseY at each position update; the end point of the
    // interpolation.
    float targetX, targetY;        // pixels: the mouse inside the clip region
    // The start point of the interpolation, written by SaveCoordinates.
    float savedX, savedY;          // the mouse at the previous logic step
    float drawnX, drawnY, prevX, prevY;
    bool smooth;
    int clip[4];                   // a, b, c, d
    SDL_Rect current, previous;    // the cursor's area now and at the previous update
    // May differ from `current`, which moves on before the old background is put back.
    SDL_Rect savedRect;            // the screen area the selected background copy holds
};

namespace
{

int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }

// Turns a mouse position and an image size into the screen rectangle of the image. For a 33x32
// image at (100.7, 50.2), the centre type gives 100 - 16 = 84 and 50 - 16 = 34, while the X hot
// spot type gives (67, 50).
SDL_Rect PlaceRect(int type, float x, float y, int w, int h)
{
    // Rounding down instead of truncating keeps the steps even across zero: -0.5 becomes -1, not
    // 0.
    int px = int(std::floor(x)), py = int(std::floor(y));
    switch (type)
    {
    case KELVARON_CURSOR_HOTX: px -= w; break;
    case KELVARON_CURSOR_HOTY: py -= h; break;
    case KELVARON_CURSOR_HOTXY: px -= w, py -= h; break;
    case KELVARON_CURSOR_CENTER: px -= w / 2, py -= h / 2; break;
    default: break;
    }
    return SDL_Rect{Sint16(px), Sint16(py), Uint16(w), Uint16(h)};
}

// Moves the drawn position towards the mouse; true when it moved by a pixel.
bool UpdatePosition(CursorState* c)
{
    c->prevX = c->drawnX;
    c->prevY = c->drawnY;
    // The limited value is written back, so other readers of the shared mouse position see the
    // clipped one too.
    Kelvaron.mouseX = Clamp(Kelvaron.mouseX, c->clip[0], c->clip[2]);
    Kelvaron.mouseY = Clamp(Kelvaron.mouseY, c->clip[1], c->clip[3]);
    c->targetX = float(Kelvaron.mouseX);
    c->targetY = float(Kelvaron.mouseY);
    if (c->smooth)
    {
        float time = Kelvaron.GetLogicTime();
        // The fraction of the logic time is how far the frame lies between two logic steps. With a
        // saved x of 100, a target of 108 and t = 0.25, the cursor is drawn at 0.25 * 108 + 0.75 *
        // 100 = 102.
        float t = time - std::floor(time);
        c->drawnX = t * c->targetX + (1 - t) * c->savedX;
        c->drawnY = t * c->targetY + (1 - t) * c->savedY;
    }
    else
    {
        c->drawnX = c->targetX;
        c->drawnY = c->targetY;
    }
    // Needs a valid selection, as there is no check for kNone here; callers test it or set it
    // first.
    SDL_Surface* s = c->cursors[c->selected];
    c->current = PlaceRect(c->types[c->selected], c->drawnX, c->drawnY, s->w, s->h);
    c->previous = PlaceRect(c->types[c->selected], c->prevX, c->prevY, s->w, s->h);
    // Compares whole pixels, so going from 102.2 to 102.9 is no move but 102.9 to 103.0 is. The
    // flag is set here and not cleared, so callers must reset it once they have handled the move.
    if (std::floor(c->drawnX) != std::floor(c->prevX) || std::floor(c->drawnY) != std::floor(c->prevY))
        c->moved = true;
    return c->moved;
}

// The common gate for drawing, saving and restoring. Code that changes one of these three fields
// has to call RestoreBG beforehand, or the old picture stays on the screen.
bool Active(const CursorState* c)
{
    return c->initialised && c->visible && c->selected != kNone;
}

// Edges inclusive.
bool Overlap(const SDL_Rect& a, const SDL_Rect& b)
{
    // Rectangles that merely touch count as overlapping: x 0 with width 10 meets x 10. The cost is
    // at most a needless restore.
    return !(b.x > a.x + a.w || a.x > b.x + b.w || b.y > a.y + a.h || a.y > b.y + b.h);
}

// Keeps a second copy of the pixels in ordinary memory, from which DrawCursor refills the surface
// after a loss. Without surfaceLossCheck the slot's backup stays null, which DrawCursor checks.
void FillBackup(CursorState* c, int i)
{
    std::free(c->backups[i]);
    c->backups[i] = nullptr;
    SDL_Surface* s = c->cursors[i];
    if (!Kelvaron.surfaceLossCheck || !s || !IPrimitives)
        return;
    std::size_t n = std::size_t(s->pitch) * s->h;
    c->backups[i] = static_cast<unsigned char*>(std::malloc(n ? n : 1));
    if (c->backups[i] && IPrimitives->Lock(s))
    {
        std::memcpy(c->backups[i], s->pixels, n);
        IPrimitives->UnLock(s);
    }
}

// The copy in the display format, transparent where the source has its key
// (or, without alpha and key, its top-left pixel).
SDL_Surface* PrepareImage(SDL_Surface* src)
{
    // Working on a copy leaves the caller's surface unchanged and still owned by the caller.
    SDL_Surface* copy = SDL_ConvertSurface(src, src->format, src->flags);
    if (!copy)
        return nullptr;
    // Per-pixel alpha needs an alpha mask and a surface alpha of 255. A surface with alpha 128,
    // for example, is treated as per-surface and gets that value set on the copy.
    bool perPixel = (src->flags & SDL_SRCALPHA) && src->format->alpha == 255 && src->format->Amask;
    if ((src->flags & SDL_SRCALPHA) && !perPixel)
        SDL_SetAlpha(copy, SDL_SRCALPHA, src->format->alpha);
    if (src->flags & SDL_SRCCOLORKEY)
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY, src->format->colorkey);
    else if (!perPixel && SDL_LockSurface(copy) == 0)
    {
        // Starts at zero because fewer than four bytes may be copied: a 24-bit pixel fills three
        // and the fourth must not hold garbage.
        Uint32 corner = 0;
        std::memcpy(&corner, copy->pixels, copy->format->BytesPerPixel);   // little-endian machines
        SDL_UnlockSurface(copy);
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY, corner);
    }
    // Comes after the key is set, so that SDL maps the key into the new format together with the
    // pixels. If the conversion fails, the unconverted copy is used.
    if (kelvaron::NeedsDisplayConversion(copy))
    {
        SDL_Surface* c = perPixel ? SDL_DisplayFormatAlpha(copy) : SDL_DisplayFormat(copy);
        if (c)
        {
            // The tests for per-pixel alpha in this code ask for 255, so the converted image has
            // to carry it.
            if (perPixel)
                c->format->alpha = 255;
            SDL_FreeSurface(copy);
            copy = c;
        }
    }
    return copy;
}

// Creates the buffer for the screen area under one cursor. It has the cursor's size, so a whole
// cursor rectangle fits whatever the placement type.
SDL_Surface* MakeBackground(const SDL_Surface* cursor)
{
    const SDL_PixelFormat* f = cursor->format;
    SDL_Surface* b = SDL_CreateRGBSurface(SDL_SWSURFACE, cursor->w, cursor->h, f->BitsPerPixel, f->Rmask, f->Gmask,
                                          f->Bmask, f->Amask);
    if (!b)
        return nullptr;
    // Alpha and key are switched off so that putting the background back copies its pixels
    // outright; with blending or a key, parts of the old cursor could remain.
    SDL_SetAlpha(b, 0, 255);
    SDL_SetColorKey(b, 0, 0);
    SDL_FillRect(b, nullptr, SDL_MapRGB(b->format, 255, 0, 0));
    return b;
}

// An image without per-pixel alpha takes its top-left pixel as key and drops
// per-surface alpha.
void KeyFromCorner(SDL_Surface* s)
{
    // Replaces a key the image already has, unlike PrepareImage, which keeps one. Create then
    // finds this key on the surface and carries it over.
    if (((s->flags & SDL_SRCALPHA) && s->format->Amask) || SDL_LockSurface(s) != 0)
        return;
    Uint32 corner = 0;
    std::memcpy(&corner, s->pixels, s->format->BytesPerPixel);
    SDL_UnlockSurface(s);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, corner);
    SDL_SetAlpha(s, 0, 255);
}

// Blits the selected image at `current`. A result of -2 is taken as a lost surface: the pixels are
// refilled from the backup and the blit is tried once more. Other results, or a missing backup,
// are returned as they are.
int DrawCursor(CursorState* c)
{
    SDL_Surface* s = c->cursors[c->selected];
    // A separate copy, because SDL blits write the clipped rectangle back into their destination
    // argument.
    SDL_Rect at = c->current;
    int r = kelvaron::RenderBlit(s, nullptr, Kelvaron.screen, &at);
    unsigned char* backup = c->backups[c->selected];
    if (r != -2 || !Kelvaron.surfaceLossCheck || !backup || !IPrimitives || !IPrimitives->Lock(s))
        return r;
    std::memcpy(s->pixels, backup, std::size_t(s->pitch) * s->h);
    IPrimitives->UnLock(s);
    // RestoreBG must not paint from the old copy after a loss; it stays idle until CopyBG has
    // saved the area again.
    c->backgroundSaved = false;
    ILogSystem.Msg(5, " . [Kelvaron_Blit()] Info: lost surface was restored.\n");
    at = c->current;
    return kelvaron::RenderBlit(s, nullptr, Kelvaron.screen, &at);
}

} // namespace

// The parentheses after CursorState zero the whole state, giving empty slots and cleared flags.
// The selection still has to be set, since 0 would name the first slot.
Kelvaron_ICursor::Kelvaron_ICursor() : st_(new CursorState())
{
    st_->selected = kNone;
    st_->smooth = true;
    ILogSystem.Msg(5, " . [ICursor] Interfaz created.\n");
}

Kelvaron_ICursor::~Kelvaron_ICursor()
{
    Close();
    delete st_;
    ILogSystem.Msg(5, " . [ICursor] Interfaz deleted.\n");
}

void Kelvaron_ICursor::Init()
{
    SDL_Surface* screen = Kelvaron.screen;
    if (!screen)
        return ILogSystem.Msg(0, " . [ICursor->Init()] Error: Kelvaron.screen was not initialized.\n");
    SDL_ShowCursor(0);
    st_->clip[2] = screen->w;
    st_->clip[3] = screen->h;
    SDL_WarpMouse(Uint16(screen->w / 2), Uint16(screen->h / 2));
    // With double buffering a flip changes the buffer being drawn to, so pixels saved from one
    // would not suit the other. In that case, and with OpenGL, Update draws the cursor on each
    // call instead.
    st_->autoRestore = !(screen->flags & SDL_DOUBLEBUF) && !kelvaron::OpenGLActive();
    st_->initialised = true;
}

void Kelvaron_ICursor::Close()
{
    // The cursors go while `initialised` is still set, because RestoreBG, reached through Delete,
    // does nothing afterwards and the picture would stay on the screen.
    for (int i = 0; i < kSlots; i++)
        Delete(static_cast<unsigned char>(i));
    if (st_->initialised)
        SDL_ShowCursor(1);
    st_->initialised = false;
    st_->visible = false;
}

unsigned char Kelvaron_ICursor::Create(SDL_Surface* surface, signed char type)
{
    if (!st_->initialised)
        return ILogSystem.Msg(0, " . [ICursor->Create(0x%x,%d)] Error: ICursor was not initialized.\n",
                              kelvaron::AddressOf(surface), type), kNone;
    if (!surface)
        return kNone;
    int t = Clamp(type, KELVARON_CURSOR_NORMAL, KELVARON_CURSOR_CENTER);
    // Takes the lowest free slot, so the index of a deleted cursor can be handed out again for a
    // new one.
    int i = 0;
    while (i < kSlots && st_->cursors[i])
        i++;
    if (i == kSlots)
        return kNone;
    SDL_Surface* image = PrepareImage(surface);
    if (!image)
        return kNone;
    Kelvaron.Surface2Texture(image);   // drawn every pass in OpenGL mode: uploaded once, here
    // May be null, with OpenGL or when creation fails; RestoreBG and CopyBG check for that.
    SDL_Surface* background = kelvaron::OpenGLActive() ? nullptr : MakeBackground(image);
    st_->cursors[i] = image;
    st_->backgrounds[i] = background;
    st_->types[i] = t;
    FillBackup(st_, i);
    ILogSystem.Msg(5, " . [ICursor->Create(0x%x,%d)] Info: cursor created.\n", kelvaron::AddressOf(surface), type);
    return static_cast<unsigned char>(i);
}

unsigned char Kelvaron_ICursor::Create(const char* file, signed char type)
{
    if (!st_->initialised)
        return ILogSystem.Msg(0, " . [ICursor->Create('%s',%d)] Error: ICursor was not initialized.\n", file ? file : "",
                              type), kNone;
    if (!file || !IImage)
        return kNone;
    // Conversion is off during loading so that the corner pixel is read in the file's own format.
    // The previous setting is put back before the result is tested, so a failed load does not
    // leave it off.
    int previous = kelvaron::SetAutomaticConversion(0);
    SDL_Surface* s = nullptr;
    if (IImage->isBMP(file) == 1)
        s = IImage->LoadBMP(file);
    else if (IImage->isPNG(file) == 1)
        s = IImage->LoadPNG(file);
    kelvaron::SetAutomaticConversion(previous);
    if (!s)
        return ILogSystem.Msg(0, " . [ICursor->Create('%s',%d)] Error: it was not possible to load the given image file.\n",
                              file, type), kNone;
    KeyFromCorner(s);
    unsigned char index = Create(s, type);
    // Create made its own copy, so the loaded surface is released whether or not a slot was found.
    SDL_FreeSurface(s);
    return index;
}

unsigned char Kelvaron_ICursor::Load(int handle, const char* name, signed char type)
{
    // Looked up for the log message alone; the image is loaded through the handle.
    const char* path = IStuffDPF && handle > 0 ? IStuffDPF->GetFilename(handle) : nullptr;
    if (!st_->initialised)
        return ILogSystem.Msg(0, " . [ICursor->Load('%s','%s',%d)] Error: ICursor was not initialized.\n",
                              path ? path : "", name ? name : "", type), kNone;
    if (handle < 1 || !name || !IImage)
        return kNone;
    int previous = kelvaron::SetAutomaticConversion(0);
    // KeyFromCorner is not applied here: the image keeps its own key or surface alpha, and
    // PrepareImage picks the corner pixel when there is neither key nor per-pixel alpha.
    SDL_Surface* s = IImage->Load(handle, name);
    kelvaron::SetAutomaticConversion(previous);
    if (!s)
        return kNone;
    unsigned char index = Create(s, type);
    SDL_FreeSurface(s);
    return index;
}

unsigned char Kelvaron_ICursor::Load(const char* package, const char* name, signed char type)
{
    if (!st_->initialised)
        return ILogSystem.Msg(0, " . [ICursor->Load('%s','%s',%d)] Error: ICursor was not initialized.\n",
                              package ? package : "", name ? name : "", type), kNone;
    if (!package || !name || !IStuffDPF)
        return kNone;
    int handle = IStuffDPF->Open(package);
    if (handle <= 0)
        return kNone;
    // The handle can be closed right after this, as the cursor holds its own copy of the image.
    unsigned char index = Load(handle, name, type);
    IStuffDPF->Close(handle);
    return index;
}

// Frees a slot; an index out of range or an empty slot is ignored. It does not ask for
// `initialised`, so Close can run it over the whole table at any time.
void Kelvaron_ICursor::Delete(unsigned char index)
{
    if (index >= kSlots || !st_->cursors[index])
        return;
    if (index == st_->selected)
    {
        RestoreBG(nullptr);   // the screen keeps no picture of a deleted cursor
        st_->selected = kNone;
        st_->backgroundSaved = false;
    }
    Kelvaron.FreeSurface(st_->cursors[index]);   // with its texture
    SDL_FreeSurface(st_->backgrounds[index]);
    std::free(st_->backups[index]);
    st_->cursors[index] = st_->backgrounds[index] = nullptr;
    st_->backups[index] = nullptr;
    ILogSystem.Msg(5, " . [ICursor->Delete(%d)] Info: cursor deleted.\n", index);
}

// The background is put back, the cursor placed anew and the screen under
// it saved; it is drawn at the next render.
void Kelvaron_ICursor::Select(unsigned char index)
{
    if (!st_->initialised || index >= kSlots || !st_->cursors[index] || index == st_->selected)
        return;
    // Still refers to the old selection, whose background copy and saved area are the ones needed
    // to erase it.
    RestoreBG(nullptr);
    st_->selected = index;
    st_->backgroundSaved = false;
    // The new image may differ in size and type, so `current` must be recomputed before CopyBG
    // saves that area.
    UpdatePosition(st_);
    st_->moved = false;   // the saved area is the one CopyBG takes now, not the old one
    st_->visible = true;
    CopyBG();
    st_->restored = true;
}

void Kelvaron_ICursor::ChangeType(unsigned char index, signed char type)
{
    if (!st_->initialised || index >= kSlots || !st_->cursors[index])
        return;
    int t = Clamp(type, KELVARON_CURSOR_NORMAL, KELVARON_CURSOR_CENTER);
    if (t == st_->types[index])
        return;
    if (index != st_->selected)
    {
        // A cursor that is not selected is not on the screen, so storing the type is enough.
        st_->types[index] = t;
        return;
    }
    // Must precede CopyBG, which overwrites the background copy with the area of the new
    // placement.
    RestoreBG(nullptr);
    st_->types[index] = t;
    st_->backgroundSaved = false;
    UpdatePosition(st_);
    st_->moved = false;
    st_->visible = true;
    CopyBG();
    st_->restored = true;
}

void Kelvaron_ICursor::Show()
{
    if (!st_->initialised)
        return;
    // While hidden, Update returns early and the position goes stale, so it is brought up to date
    // before the background is saved. With nothing selected, just the flag is set and the cursor
    // appears after a Select.
    if (!st_->visible && st_->selected != kNone)
    {
        st_->visible = true;
        st_->backgroundSaved = false;
        UpdatePosition(st_);
        st_->moved = false;
        CopyBG();
    }
    st_->visible = true;
    st_->restored = true;
    Kelvaron.RenderNeeded(1);
}

void Kelvaron_ICursor::Hide()
{
    if (!st_->initialised)
        return;
    RestoreBG(nullptr);   // erases the cursor
    st_->backgroundSaved = false;
    st_->visible = false;
    Kelvaron.RenderNeeded(1);
}

void Kelvaron_ICursor::Invalidate()
{
    if (!Active(st_))
        return;
    // The old copy shows the screen before the application drew on it, so it is dropped, not put
    // back.
    st_->backgroundSaved = false;
    CopyBG();
    st_->restored = true;
}

void Kelvaron_ICursor::SetPosition(int x, int y)
{
    if (st_->initialised && st_->visible)
        SDL_WarpMouse(Uint16(x), Uint16(y));
}

void Kelvaron_ICursor::ClipRegion(int a, int b, int c, int d)
{
    st_->clip[0] = a;
    st_->clip[1] = b;
    st_->clip[2] = c;
    st_->clip[3] = d;
}

void Kelvaron_ICursor::AutoRestore(unsigned char on)
{
    bool want = on != 0 && !kelvaron::OpenGLActive();
    if (want == st_->autoRestore)
        return;
    // Must run before the flag changes, because RestoreBG returns at once when auto-restore is
    // off.
    if (!want)
        RestoreBG(nullptr);
    st_->autoRestore = want;
    st_->backgroundSaved = false;
    if (want)
        CopyBG();
    st_->restored = true;
}

void Kelvaron_ICursor::SetSmooth(unsigned char on) { st_->smooth = on != 0; }

void Kelvaron_ICursor::SaveCoordinates(int x, int y)
{
    st_->savedX = float(x);
    st_->savedY = float(y);
}

// Erases the cursor by blitting the saved pixels back. It leaves the copy valid, but a caller that
// then draws there must call CopyBG, or the next restore brings back outdated pixels.
int Kelvaron_ICursor::RestoreBG(SDL_Rect* area)
{
    if (!Active(st_) || !st_->autoRestore)
        return 0;
    st_->moved = false;
    if (!st_->backgroundSaved || !st_->backgrounds[st_->selected])
        return 0;
    // Tests the saved area and not `current`, since UpdatePosition may already have moved the
    // latter.
    if (area && !Overlap(*area, st_->savedRect))
        return 0;
    SDL_Rect at = st_->savedRect;
    kelvaron::RenderBlit(st_->backgrounds[st_->selected], nullptr, Kelvaron.screen, &at);
    st_->restored = true;
    return 1;
}

void Kelvaron_ICursor::CopyBG()
{
    if (!Active(st_) || !st_->autoRestore || !st_->backgrounds[st_->selected])
        return;
    SDL_Rect area = st_->current, origin = {0, 0, 0, 0};
    // At the left or top edge SDL clips the source and shifts the destination by the same amount.
    // With the cursor at x = -5, screen column 0 lands in background column 5, and blitting back
    // to -5 returns it to 0. A failed blit leaves the copy marked as not saved.
    st_->backgroundSaved = SDL_UpperBlit(Kelvaron.screen, &area, st_->backgrounds[st_->selected], &origin) == 0;
    st_->savedRect = st_->current;
}

// One step of the cursor for each rendered frame, in the order erase, save, draw. Saving before
// the erase would store the old cursor picture as background.
void Kelvaron_ICursor::Update()
{
    if (!Active(st_))
        return;
    if (UpdatePosition(st_))
    {
        RestoreBG(nullptr);
        // RestoreBG returns before clearing this flag when auto-restore is off; left set, it would
        // make UpdatePosition report a move on each later call.
        st_->moved = false;
        CopyBG();
        st_->restored = true;
    }
    if (!st_->restored && st_->autoRestore)
        return;   // the cursor on the screen is intact
    DrawCursor(st_);
    st_->restored = false;
}

namespace
{

void InfoCursor(int number, const SDL_Surface* s, int type)
{
    ILogSystem.Msg(0, "      -> Cursor '%d' details:\n", number);
    // Whole kilobytes, rounded down: a pitch of 128 and 32 rows give 4, while 512 bytes show as 0.
    ILogSystem.Msg(0, "         + Surface of %d Kb located at %s\n", s->pitch * s->h / 1024,
                   (s->flags & SDL_HWSURFACE) ? "video memory" : "system memory");
    ILogSystem.Msg(0, "         + Cursor size: %dx%d - Type: %s - Color depth: %dbits\n", s->w, s->h, kTypeText[type],
                   s->format->BitsPerPixel);
    // The three alpha texts have no line break, so that the colour key is printed on the same
    // line.
    if ((s->flags & SDL_SRCALPHA) && s->format->alpha == 255)
        ILogSystem.Msg(0, "         + Alpha blending: per-pixel");
    else if (s->flags & SDL_SRCALPHA)
        ILogSystem.Msg(0, "         + Alpha blending: per-surface (%d)", s->format->alpha);
    else
        ILogSystem.Msg(0, "         + Alpha blending: disabled");
    if (s->flags & SDL_SRCCOLORKEY)
    {
        Uint8 r, g, b;
        SDL_GetRGB(s->format->colorkey, s->format, &r, &g, &b);
        ILogSystem.Msg(0, " - Colorkey: RGB(%d,%d,%d)\n", r, g, b);
    }
    else
        ILogSystem.Msg(0, " - Colorkey: disabled\n");
}

} // namespace

void Kelvaron_ICursor::Info()
{
    if (!st_->initialised)
        return ILogSystem.Msg(0, "\n . Cursor interface information: not initialized.\n");
    int loaded = 0;
    for (SDL_Surface* s : st_->cursors)
        loaded += s ? 1 : 0;
    ILogSystem.Msg(0, "\n . Cursor interface information:\n");
    ILogSystem.Msg(0, "      -> Number of loaded cursors: %d - Auto Restore: %s - Smooth movement: %s\n", loaded,
                   st_->autoRestore ? "on" : "off", st_->smooth ? "on" : "off");
    ILogSystem.Msg(0, "      -> Current cursor: '%d' - %s mode - Clip region: (%d,%d) to (%d,%d)\n", st_->selected,
                   st_->visible ? "Visible" : "Hidden", st_->clip[0], st_->clip[1], st_->clip[0] + st_->clip[2],
                   st_->clip[1] + st_->clip[3]);
    // Counts the loaded cursors and is not the slot index: with slots 0 and 2 filled, the list
    // shows 0 and 1.
    int number = 0;
    for (int i = 0; i < kSlots; i++)
        if (st_->cursors[i])
            InfoCursor(number++, st_->cursors[i], st_->types[i]);
    ILogSystem.Msg(0, "\n");
}
