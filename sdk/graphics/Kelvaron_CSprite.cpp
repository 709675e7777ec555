// Sprite lifetime, creation from images, clones and the property operations.
#include "Kelvaron_CSprite.h"

#include "Kelvaron_CSprite_state.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_Main.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

using kelvaron::kNoColorKey;
using kelvaron::SpriteAnim;

namespace
{

const int kDefaultFrameTime = 100;   // ms

// True only for a plain single-buffered SDL screen: a double-buffered screen, an OpenGL screen, or
// no screen at all all give false.
bool AutoRestoreDefault()
{
    SDL_Surface* screen = Kelvaron.screen;
    return screen && !(screen->flags & SDL_DOUBLEBUF) && !kelvaron::OpenGLActive();
}

// Puts all fields except the name back to the empty state. It frees nothing but the reference to
// the sheet: background and effectFrame are simply set to null, so SpriteRelease has to free them
// before it calls this.
void ResetSprite(SpriteState* s)
{
    // Swapping with an empty pointer hands this sprite's reference to a local, which drops it on
    // return. The SpriteSheet record itself goes away only when the last sprite sharing it has let
    // go.
    std::shared_ptr<SpriteSheet> none;
    s->sheet.swap(none);
    s->anims.clear();
    s->status = s->kind = 0;
    s->frameW = s->frameH = 0;
    s->current = 0;
    s->x = s->y = s->prevX = s->prevY = s->drawnX = s->drawnY = 0;
    s->interpolate = false;
    s->lastDistX = s->lastDistY = -1;
    s->factor = 1;
    s->perPixelAlpha = false;
    s->alpha = 0;
    s->colorKey = kNoColorKey;
    s->collisionMethod = -1;
    s->autoRestore = false;
    s->background = nullptr;
    s->backgroundSaved = false;
    s->rect = SDL_Rect{0, 0, 0, 0};
    s->effect = KELVARON_SPRITE_NOFX;
    s->smooth = 0;
    s->p1 = s->p2 = 0;
    s->effectFrame = nullptr;
    s->effectDirty = false;
    s->timer = 0;
    s->direction = 1;
    // Counted up rather than set to a fixed value, so the number differs before and after a reset
    // and a remembered one no longer matches.
    s->generation++;
    s->mask = SpriteMask();
}

// Cuts an overlong name and terminates it explicitly, since strncpy writes no terminator when the
// source fills the buffer. SetName, by contrast, refuses such a name.
void CopyName(SpriteState* s, const char* name)
{
    std::strncpy(s->name, name, sizeof(s->name) - 1);   // longer names keep 31 characters
    s->name[sizeof(s->name) - 1] = 0;
}

// The copy keeps the source's per-surface alpha; SDL leaves a copy with an
// alpha channel at per-surface alpha 0, which marks it per-pixel.
SDL_Surface* CopySheet(SDL_Surface* src, bool* perPixel)
{
    // The copy makes the sprite independent of the caller's surface, which stays the caller's to
    // free. Create from a file frees its loaded image right after the sprite is built.
    SDL_Surface* copy = SDL_ConvertSurface(src, src->format, src->flags);
    if (!copy)
        return nullptr;
    if ((src->flags & SDL_SRCALPHA) && src->format->alpha != 255)
        SDL_SetAlpha(copy, SDL_SRCALPHA, src->format->alpha);
    *perPixel = (copy->flags & SDL_SRCALPHA) && copy->format->alpha == 0;
    return copy;
}

// Assembles the pixel value byte by byte, lowest byte first, so 3-byte pixels need no special
// access. Bytes 0x34 0x12 of a 16-bit pixel give 0x1234. The surface must be locked if it needs
// locking; CutAnimations does this around its scan.
Uint32 ReadPixel(const SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel)
    {
    case 1: return p[0];
    case 2: return Uint32(p[0] | (p[1] << 8));
    case 3: return Uint32(p[0] | (p[1] << 8) | (p[2] << 16));
    default: return Uint32(p[0] | (p[1] << 8) | (p[2] << 16)) | (Uint32(p[3]) << 24);
    }
}

// Every pixel equals the frame's top-left pixel or is fully transparent.
bool EmptyFrame(SDL_Surface* s, int fx, int fy, int w, int h)
{
    // The reference pixel is taken anew for each frame, so frames may have different background
    // colours. A frame filled with one single colour counts as empty, whatever that colour is.
    Uint32 corner = ReadPixel(s, fx, fy);
    for (int y = fy; y < fy + h; y++)
        for (int x = fx; x < fx + w; x++)
        {
            Uint32 p = ReadPixel(s, x, y);
            if (p == corner)
                continue;
            Uint8 r, g, b, a;
            // For a format without an alpha channel SDL reports alpha 255, so there only the
            // comparison with the corner pixel can make a frame count as empty.
            SDL_GetRGBA(p, s->format, &r, &g, &b, &a);
            if (a != 0)
                return false;
        }
    return true;
}

// One Loop animation per row, cut at the first empty frame after the first.
std::vector<SpriteAnim> CutAnimations(SDL_Surface* s, int w, int h)
{
    // Whole cells only; Create has already checked that the image divides evenly. A 128 × 64 image
    // with 32 × 32 frames gives 2 rows of 4 columns.
    int rows = s->h / h, columns = s->w / w;
    std::vector<SpriteAnim> anims(static_cast<std::size_t>(rows));
    SDL_LockSurface(s);
    for (int i = 0; i < rows; i++)
    {
        // Counting starts at 1, so the first frame is kept even when it is blank and each
        // animation has at least one frame. With 5 columns and a blank fourth one the result is 3
        // frames; the fifth column is not looked at.
        int frames = 1;
        while (frames < columns && !EmptyFrame(s, frames * w, i * h, w, h))
            frames++;
        SpriteAnim& a = anims[std::size_t(i)];
        a.type = KELVARON_ANIM_LOOP;
        // The state code goes in the high byte and the row number is added below it: the third row
        // gets 0x8000 + 2 = 0x8002.
        a.id = (KELVARON_STATE_NORMAL << 8) + i;
        a.frames = frames;
        a.current = a.start = 0;
        // The end is exclusive: playing covers start to end - 1, which is also the range
        // SelectFrame clamps to.
        a.end = frames;
        a.hotX = a.hotY = 0;
        a.times.assign(std::size_t(frames), kDefaultFrameTime);
    }
    SDL_UnlockSurface(s);
    return anims;
}

// The source's key as a colour, when it has one switched on.
bool SourceKey(SDL_Surface* src, SDL_Color* rgb)
{
    if (!(src->flags & SDL_SRCCOLORKEY) || src->format->colorkey == kNoColorKey)
        return false;
    // A key is a pixel value and means something only in its own format. Returning it as RGB lets
    // Create map it again after the sheet may have changed format.
    SDL_GetRGB(src->format->colorkey, src->format, &rgb->r, &rgb->g, &rgb->b);
    return true;
}

// Replaces the sheet by its display-format copy when the screen differs.
bool ConvertForDisplay(SDL_Surface** sheet, bool perPixel)
{
    // False means that *sheet still is the surface passed in, also when the conversion itself
    // failed, so the caller can go on with *sheet in either case.
    if (!kelvaron::AutomaticConversionOn() || !kelvaron::NeedsDisplayConversion(*sheet))
        return false;
    SDL_Surface* c = perPixel ? SDL_DisplayFormatAlpha(*sheet) : SDL_DisplayFormat(*sheet);
    if (!c)
        return false;
    if (perPixel)
        c->format->alpha = 255;
    // The old surface is freed only once the replacement exists; pointers to it held elsewhere are
    // invalid from here on.
    SDL_FreeSurface(*sheet);
    *sheet = c;
    return true;
}

// Turns the public number, counted from 1, into a vector index, or -1 when out of range. With 3
// animations, 3 gives index 2, while 0 and 4 give -1.
int AnimIndex(const SpriteState* s, int number)
{
    return number >= 1 && number <= int(s->anims.size()) ? number - 1 : -1;
}

} // namespace

// The caller owns the result. The generation needs a value first because ResetSprite increments
// it, so a new sprite starts at generation 1.
SpriteState* SpriteStateCreate()
{
    SpriteState* s = new SpriteState();
    s->generation = 0;
    ResetSprite(s);
    return s;
}

// The record can outlive its surface: clones keep it through their shared pointer, and the master
// clears alive and surface on release. That is how a clone notices that its master is gone.
bool SpriteSheetAlive(const SpriteState* s)
{
    return s->sheet && s->sheet->alive && s->sheet->surface;
}

SDL_Surface* SpriteSheetSurface(const SpriteState* s)
{
    return SpriteSheetAlive(s) ? s->sheet->surface : nullptr;
}

// An empty sprite fails silently, an orphaned clone with a log entry. Past a true result,
// st_->sheet->surface can be used directly.
bool SpriteValidateClone(SpriteState* s)
{
    if (s->status == 0)
        return false;
    if (SpriteSheetAlive(s))
        return true;
    ILogSystem.Msg(0, " . [CSprite::ValidateClone()] Error: '%s' slave sprite has lost its master sprite. Avoid using it in your code.\n",
                   s->name);
    return false;
}

// Only what differs is set again: SDL rebuilds its blit mapping on every
// change, which would cost more than the blit of a small frame.
void SpriteApplyKeyAndAlpha(SpriteState* s)
{
    // Master and clones share one surface but each holds its own key and alpha, so the surface
    // carries the settings of whichever sprite applied them last. They must be applied again
    // before this sprite's own values can be relied on.
    SDL_Surface* sheet = SpriteSheetSurface(s);
    if (!sheet || s->perPixelAlpha)
        return;
    bool keyOn = s->colorKey != kNoColorKey;
    if (keyOn && (!(sheet->flags & SDL_SRCCOLORKEY) || sheet->format->colorkey != s->colorKey))
        SDL_SetColorKey(sheet, SDL_SRCCOLORKEY, s->colorKey);
    // The stored key value is compared as well as the flag, because a surface with its key
    // switched off may still hold an old value in the format.
    if (!keyOn && ((sheet->flags & SDL_SRCCOLORKEY) || sheet->format->colorkey != kNoColorKey))
    {
        SDL_SetColorKey(sheet, 0, 0);
        sheet->format->colorkey = kNoColorKey;   // 0 would read as a transparent black
    }
    bool alphaOn = s->alpha != 255;
    if (alphaOn && (!(sheet->flags & SDL_SRCALPHA) || sheet->format->alpha != s->alpha))
        SDL_SetAlpha(sheet, SDL_SRCALPHA, Uint8(s->alpha));
    if (!alphaOn && (sheet->flags & SDL_SRCALPHA))
        SDL_SetAlpha(sheet, 0, 255);
}

// Builds the buffer that holds the screen area under one frame. The caller owns it; null means
// that SDL could not create it.
SDL_Surface* SpriteMakeBackground(int w, int h, int depth)
{
    SDL_Surface* b = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, depth, 0, 0, 0, 0);
    if (!b)
        return nullptr;
    // Without alpha and colour key, a blit from this buffer copies every pixel, including those
    // that happen to have the value of a key.
    SDL_SetAlpha(b, 0, 255);
    SDL_SetColorKey(b, 0, 0);
    if (kelvaron::NeedsDisplayConversion(b))
    {
        SDL_Surface* c = SDL_DisplayFormat(b);
        // If the conversion fails, the unconverted surface is kept, since SDL can still blit
        // between different formats.
        if (c)
        {
            SDL_FreeSurface(b);
            b = c;
        }
    }
    return b;
}

// Must be called again whenever the sheet's surface is replaced, because the size follows from the
// pitch and height of the current surface. With the loss check off it only drops the old copy.
void SpriteFillBackup(SpriteSheet* sheet)
{
    std::free(sheet->backup);
    sheet->backup = nullptr;
    if (!Kelvaron.surfaceLossCheck || !sheet->surface)
        return;
    std::size_t n = std::size_t(sheet->surface->pitch) * sheet->surface->h;
    // malloc(0) may return null, which would look like a failed allocation, so at least one byte
    // is requested.
    sheet->backup = static_cast<unsigned char*>(std::malloc(n ? n : 1));
    if (!sheet->backup || !IPrimitives || !IPrimitives->Lock(sheet->surface))
        return;
    std::memcpy(sheet->backup, sheet->surface->pixels, n);
    IPrimitives->UnLock(sheet->surface);
}

void SpriteRelease(SpriteState* s)
{
    // Only a master (kind 1) frees the pixels and their backup. A clone (kind 2) skips this and
    // merely gives up its reference in ResetSprite, so cleaning a clone leaves the master intact.
    if (s->kind == 1 && s->sheet)
    {
        if (s->sheet->surface)
            Kelvaron.FreeSurface(s->sheet->surface);   // with its texture
        std::free(s->sheet->backup);
        s->sheet->surface = nullptr;
        s->sheet->backup = nullptr;
        // Written into the shared record, so all clones see it at once; from then on
        // SpriteValidateClone fails for them.
        s->sheet->alive = false;
    }
    SDL_FreeSurface(s->background);
    if (s->effectFrame)
        Kelvaron.FreeSurface(s->effectFrame);
    ResetSprite(s);
}

// Commits a new master sheet with its animations; the caller has set the
// frame size, name, position, key and alpha.
void SpriteCommitMaster(SpriteState* s, SDL_Surface* sheet, std::vector<SpriteAnim> anims, int backgroundDepth)
{
    // Expects an empty sprite and takes over the surface: the previous background pointer would be
    // overwritten without being freed. The Create methods ensure this by refusing a sprite whose
    // status is not 0.
    s->sheet = std::make_shared<SpriteSheet>();
    s->sheet->surface = sheet;
    Kelvaron.Surface2Texture(sheet);   // OpenGL mode: drawn from a texture, uploaded once
    s->anims = std::move(anims);
    s->current = 0;
    if (s->autoRestore)
        s->background = SpriteMakeBackground(s->frameW, s->frameH, backgroundDepth);
    SpriteFillBackup(s->sheet.get());
    s->status = 1;
    s->kind = 1;
    // Comes last because it works through s->sheet and the key and alpha stored in the state,
    // which must all be in place.
    SpriteApplyKeyAndAlpha(s);
}

Kelvaron_CSprite::Kelvaron_CSprite() : st_(SpriteStateCreate())
{
    st_->name[0] = 0;
    // Set after the state is created, since the reset in SpriteStateCreate switches it off.
    st_->autoRestore = AutoRestoreDefault();
    Kelvaron.liveSprites++;
}

Kelvaron_CSprite::~Kelvaron_CSprite()
{
    // Release has to come before the delete: the surfaces are plain SDL pointers that the state
    // does not free by itself.
    SpriteRelease(st_);
    delete st_;
    Kelvaron.liveSprites--;
}

int Kelvaron_CSprite::Create(SDL_Surface* surface, const char* name, int w, int h)
{
    const char* shown = name ? name : "";
    // The failure returns use the comma operator: the message is logged, its result dropped, and 0
    // returned.
    if (Kelvaron.startTicks == -1)
        return ILogSystem.Msg(0, " . [CSprite::Create('%s',%d,%d)] Error: Kelvaron was not initialized. Aborting the sprite load.\n",
                              shown, w, h), 0;
    if (st_->status != 0)
        return ILogSystem.Msg(2, " . [CSprite::Create('%s',%d,%d)] Warning: sprite already exists. It is not possible to create another one.\n",
                              shown, w, h), 0;
    if (!surface || !name)
        return ILogSystem.Msg(0, " . [CSprite::Create('%s',%d,%d)] Error: sprite surface or name are null.\n", shown, w, h), 0;
    if (w < 1 || h < 1)
        return ILogSystem.Msg(0, " . [CSprite::Create('%s',%d,%d)] Error: Offset X and/or Y are less than 1 pixel.\n", name, w,
                              h), 0;
    // A frame larger than the image would leave no row or column to play.
    if (surface->w % w != 0 || surface->w < w)
        return ILogSystem.Msg(0, " . [CSprite::Create('%s',%d,%d)] Error: Offset X does not split correctly the sprite surface.\n",
                              name, w, h), 0;
    // Rows must fit exactly: a height of 64 is accepted with h = 32 and gives two animations, but
    // refused with h = 48, which leaves 16 pixels over. The second test catches an image of height
    // 0, whose remainder is 0 for any h.
    if (surface->h % h != 0 || surface->h < h)
        return ILogSystem.Msg(0, " . [CSprite::Create('%s',%d,%d)] Error: Offset Y does not split correctly the sprite surface.\n",
                              name, w, h), 0;
    bool perPixel = false;
    SDL_Surface* sheet = CopySheet(surface, &perPixel);
    if (!sheet)
        return 0;
    // Frames are cut before the display conversion. A screen format with fewer colour bits could
    // merge similar colours and make a faint frame look empty.
    std::vector<SpriteAnim> anims = CutAnimations(sheet, w, h);
    SDL_Color keyRgb = {0, 0, 0, 0};
    // Read from the caller's surface, whose format still matches the key. An image with per-pixel
    // alpha gets no key, as its transparency is in the pixels.
    bool hasKey = !perPixel && SourceKey(surface, &keyRgb);
    if (ConvertForDisplay(&sheet, perPixel) && perPixel)
        ILogSystem.Msg(5, " . [CSprite->Create('%s',%d,%d)] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n",
                       name, w, h);
    st_->frameW = w;
    st_->frameH = h;
    st_->x = st_->y = st_->drawnX = st_->drawnY = 0;
    CopyName(st_, name);
    st_->perPixelAlpha = perPixel;
    st_->alpha = (surface->flags & SDL_SRCALPHA) && !perPixel ? surface->format->alpha : 255;
    // Mapped with the format of the final sheet. A 16-bit key such as 0xF800 would name a
    // different colour on a sheet converted to 32 bits.
    st_->colorKey = hasKey ? SDL_MapRGB(sheet->format, keyRgb.r, keyRgb.g, keyRgb.b) : kNoColorKey;
    SpriteCommitMaster(st_, sheet, std::move(anims), 32);
    return int(st_->anims.size());
}

int Kelvaron_CSprite::Create(const char* file, const char* name, int w, int h)
{
    if (Kelvaron.startTicks == -1)
        return ILogSystem.Msg(0, " . [CSprite::Create('%s','%s')] Error: Kelvaron was not initialized. Aborting the sprite creation.\n",
                              file ? file : "", name ? name : ""), 0;
    if (!file || !name)
        return 0;
    if (st_->status != 0)
        return ILogSystem.Msg(2, " . [CSprite::Create('%s','%s')] Warning: sprite already exists. It is not possible to create another one.\n",
                              file, name), 0;
    // Conversion is off while loading, so the other Create receives the image in its own format
    // and converts only after cutting the frames. The previous setting is put back before the
    // result is tested, so a failed load restores it too.
    int previous = kelvaron::SetAutomaticConversion(0);
    SDL_Surface* s = nullptr;
    if (IImage && IImage->isBMP(file) == 1)
        s = IImage->LoadBMP(file);
    else if (IImage && IImage->isPNG(file) == 1)
        s = IImage->LoadPNG(file);
    kelvaron::SetAutomaticConversion(previous);
    if (!s)
        return ILogSystem.Msg(0, " . [CSprite::Create('%s','%s')] Error: it was not possible to load the given image file.\n",
                              file, name), 0;
    // Create works on its own copy, so the loaded image is freed here whether or not it succeeded.
    int result = Create(s, name, w, h);
    SDL_FreeSurface(s);
    return result;
}

int Kelvaron_CSprite::Clone(Kelvaron_CSprite* master)
{
    if (!master)
        return 0;
    if (st_->status != 0)
        return ILogSystem.Msg(2, " . [CSprite::Clone()] Warning: sprite already exists. It is not possible to create another one.\n"), 0;
    const SpriteState* m = master->st_;
    // Clones of clones are refused, which keeps sharing one level deep: the sheet has one owner,
    // and the others are direct clones of it.
    if (m->kind == 2)
        return ILogSystem.Msg(2, " . [CSprite::Clone()] Warning: the given sprite is already a clone. You can only clone a master sprite.\n"), 0;
    if (m->status == 0 || !SpriteSheetAlive(m))
        return ILogSystem.Msg(2, " . [CSprite::Clone()] Warning: the given sprite is empty. There is nothing to clone.\n"), 0;
    st_->factor = m->factor;
    st_->frameW = m->frameW;
    st_->frameH = m->frameH;
    std::memcpy(st_->name, m->name, sizeof(st_->name));
    st_->autoRestore = m->autoRestore;
    st_->alpha = m->alpha;
    st_->colorKey = m->colorKey;
    st_->perPixelAlpha = m->perPixelAlpha;
    st_->x = st_->drawnX = m->x;
    st_->y = st_->drawnY = m->y;
    // The animations are copied, not shared, so the clone steps, selects and changes properties
    // without affecting the master. Only the sheet is common to both.
    st_->anims = m->anims;
    st_->current = 0;
    if (st_->autoRestore)
        st_->background = SpriteMakeBackground(m->frameW, m->frameH, 32);
    // Takes a reference to the record, not to the surface itself. When the master's SetAlpha swaps
    // the surface, the clone therefore finds the new one.
    st_->sheet = m->sheet;
    st_->status = m->status;
    st_->kind = 2;
    return int(st_->anims.size());
}

void Kelvaron_CSprite::Clean()
{
    if (st_->status == 0)
        return;
    SpriteRelease(st_);
}

void Kelvaron_CSprite::SetName(const char* name)
{
    // A name of 32 characters or more is ignored and the old one stays, because the buffer holds
    // 31 characters and the terminator.
    if (st_->status == 0 || !name || std::strlen(name) >= sizeof(st_->name))
        return;
    std::strcpy(st_->name, name);
}

const char* Kelvaron_CSprite::GetName() { return st_->status ? st_->name : nullptr; }

SDL_Surface* Kelvaron_CSprite::GetSurface()
{
    return SpriteValidateClone(st_) ? st_->sheet->surface : nullptr;
}

void Kelvaron_CSprite::GetOffset(int* width, int* height)
{
    if (st_->status == 0)
        return;
    if (width)
        *width = st_->frameW;
    if (height)
        *height = st_->frameH;
}

// floor rounds towards minus infinity, where a plain cast would round towards zero: -0.5 gives -1,
// so positions left of or above the origin do not bunch up at 0.
int Kelvaron_CSprite::GetPosX() { return st_->status ? int(std::floor(st_->x)) : 0; }
int Kelvaron_CSprite::GetPosY() { return st_->status ? int(std::floor(st_->y)) : 0; }

int Kelvaron_CSprite::SelectAnim(int identifier)
{
    if (st_->status == 0)
        return 0;
    // The first match wins if several animations share an identifier. When none matches, the
    // current selection is unchanged.
    for (std::size_t i = 0; i < st_->anims.size(); i++)
    {
        SpriteAnim& a = st_->anims[i];
        if (a.id != identifier)
            continue;
        // A One Shot animation starts over each time it is selected, even if it is already
        // current; the other types continue at the frame where they stood.
        if (a.type == KELVARON_ANIM_ONESHOT)
            a.current = a.start;
        if (int(i) != st_->current)
            st_->effectDirty = st_->effect != KELVARON_SPRITE_NOFX;
        st_->current = int(i);
        return 1;
    }
    return ILogSystem.Msg(2, " . [CSprite::SelectAnim(%d)] Warning: animation not found.\n", identifier), 0;
}

int Kelvaron_CSprite::GetAnim() { return st_->status ? st_->anims[std::size_t(st_->current)].id : -1; }

int Kelvaron_CSprite::SelectFrame(int frame)
{
    if (st_->status == 0)
        return 0;
    SpriteAnim& a = st_->anims[std::size_t(st_->current)];
    // The upper limit is applied first and the lower one last, so start wins if the range is
    // empty. With start 2 and end 6, frame 9 becomes 5 and frame 0 becomes 2.
    int f = frame > a.end - 1 ? a.end - 1 : frame;
    a.current = f < a.start ? a.start : f;
    st_->effectDirty = st_->effect != KELVARON_SPRITE_NOFX;
    return 1;
}

int Kelvaron_CSprite::GetFrame() { return st_->status ? st_->anims[std::size_t(st_->current)].current : -1; }

int Kelvaron_CSprite::SetAnimProperties(int anim, int type, int identifier, int hotX, int hotY, int start, int end)
{
    if (st_->status == 0)
        return 0;
    int i = AnimIndex(st_, anim);
    if (i < 0)
        return ILogSystem.Msg(2, " . [CSprite::SetAnimProperties(%d,%d,%d,%d,%d,%d,%d)] Warning: animation not found.\n", anim,
                              type, identifier, hotX, hotY, start, end), 0;
    if (type != KELVARON_ANIM_LOOP && type != KELVARON_ANIM_PINGPONG && type != KELVARON_ANIM_ONESHOT &&
        type != KELVARON_ANIM_KEEP)
        return ILogSystem.Msg(2, " . [CSprite::SetAnimProperties(%d,%d,%d,%d,%d,%d,%d)] Warning: wrong animation type.\n",
                              anim, type, identifier, hotX, hotY, start, end), 0;
    SpriteAnim& a = st_->anims[std::size_t(i)];
    const int keep = KELVARON_ANIM_KEEP;
    if (type != keep)
        a.type = type;
    // Cut to 16 bits, the width an identifier has in the stored sprite record; the hot spot below
    // is narrowed to a signed 16-bit value for the same record.
    if (identifier != keep)
        a.id = identifier & 0xFFFF;
    if (hotX != keep)
        a.hotX = Sint16(hotX);
    if (hotY != keep)
        a.hotY = Sint16(hotY);
    if (start != keep)
        a.start = std::max(0, std::min(std::min(start, a.end), a.frames));
    // The end is settled after the start, also when only the start was given, so start <= end <=
    // frames holds on return. With 6 frames, end 6, and a call with start 2 and end 9, the start
    // becomes 2 and the end min(max(9, 2), 6) = 6.
    int e = end != keep ? end : a.end;
    a.end = std::min(std::max(e, a.start), a.frames);
    return 1;
}

void Kelvaron_CSprite::GetAnimProperties(int anim, int* type, int* identifier, int* frames, int* hotX, int* hotY,
                                         int* start, int* end)
{
    int i = st_->status ? AnimIndex(st_, anim) : -1;
    if (i < 0)
        return;
    const SpriteAnim& a = st_->anims[std::size_t(i)];
    // Pairs each output pointer with its value so that one loop can skip the null ones; callers
    // pass null for what they don't need. For an unknown animation nothing is written.
    const struct
    {
        int* out;
        int value;
    } fields[] = {{type, a.type}, {identifier, a.id}, {frames, a.frames}, {hotX, a.hotX},
                  {hotY, a.hotY}, {start, a.start}, {end, a.end}};
    for (const auto& f : fields)
        if (f.out)
            *f.out = f.value;
}

int Kelvaron_CSprite::SetFrameProperties(int anim, int frame, int time)
{
    if (st_->status == 0)
        return 0;
    int i = AnimIndex(st_, anim);
    if (i < 0)
        return ILogSystem.Msg(2, " . [CSprite::SetFrame(%d,%d,%d)] Warning: animation not found.\n", anim, frame, time), 0;
    SpriteAnim& a = st_->anims[std::size_t(i)];
    // Frames count from 1 here, so a.frames itself is valid and is stored at index a.frames - 1; 0
    // stands for all frames.
    if (frame < 0 || frame > a.frames)
        return ILogSystem.Msg(2, " . [CSprite::SetFrame(%d,%d,%d)] Warning: frame not found.\n", anim, frame, time), 0;
    if (frame == 0)
        a.times.assign(a.times.size(), Uint32(time));
    else
        a.times[std::size_t(frame - 1)] = Uint32(time);
    return 1;
}

void Kelvaron_CSprite::GetFrameProperties(int anim, int frame, int* time)
{
    int i = st_->status ? AnimIndex(st_, anim) : -1;
    if (i < 0 || !time)
        return;
    const SpriteAnim& a = st_->anims[std::size_t(i)];
    if (frame >= 1 && frame <= a.frames)
        *time = int(a.times[std::size_t(frame - 1)]);
}

void Kelvaron_CSprite::SetColorKey(Uint32 key)
{
    // An unchanged key returns before the clone check, so setting the same key on an orphaned
    // clone logs nothing.
    if (st_->status == 0 || key == st_->colorKey || !SpriteValidateClone(st_))
        return;
    st_->colorKey = key;
    SpriteApplyKeyAndAlpha(st_);
}

void Kelvaron_CSprite::SetColorKey(int red, int green, int blue)
{
    SDL_Surface* sheet = st_->status ? SpriteSheetSurface(st_) : nullptr;
    if (!sheet)
        return;
    // Must be tested before the mapping: the cast to Uint8 would turn -1 into 255, an ordinary
    // colour component.
    if (red == -1 || green == -1 || blue == -1)
        return SetColorKey(kNoColorKey);
    SetColorKey(SDL_MapRGB(sheet->format, Uint8(red), Uint8(green), Uint8(blue)));
}

// Since "no key" is 0xFFFFFFFF, a sprite without a key also yields -1, the same as an empty one.
int Kelvaron_CSprite::GetColorKey() { return st_->status ? int(st_->colorKey) : -1; }

// Crossing 255 on a hardware screen changes which blitter SDL can use, so the
// sheet is made anew in the display format (for the master and its clones).
void Kelvaron_CSprite::SetAlpha(int alpha)
{
    if (alpha < 0 || alpha > 255 || st_->status == 0 || st_->perPixelAlpha || !SpriteValidateClone(st_))
        return;
    SDL_Surface* sheet = st_->sheet->surface;
    // Has to be read before SpriteApplyKeyAndAlpha, which changes this flag.
    bool wasOn = (sheet->flags & SDL_SRCALPHA) != 0;
    st_->alpha = alpha;
    SpriteApplyKeyAndAlpha(st_);
    // True only when blending is switched on or off: 255 to 128 crosses, 128 to 64 does not, as
    // both need blending.
    bool crosses = wasOn != (alpha != 255);
    if (!crosses || !Kelvaron.screen || !(Kelvaron.screen->flags & SDL_HWSURFACE) || kelvaron::OpenGLActive())
        return;
    SDL_Surface* c = SDL_DisplayFormat(sheet);
    if (c)
    {
        // The surface returned by an earlier GetSurface call dies here, so callers must not keep
        // it across SetAlpha. Plain SDL_FreeSurface is enough because OpenGL mode, where a sheet
        // has a texture, returned above.
        SDL_FreeSurface(sheet);
        st_->sheet->surface = c;
        st_->generation++;
        // The new surface may have another pitch, so the old backup no longer fits and is made
        // again.
        SpriteFillBackup(st_->sheet.get());
    }
    ILogSystem.Msg(2, " . [CSprite::SetAlpha(%d)] Warning: on-the-fly surface conversion. It may affect to the performance.\n",
                   alpha);
}

int Kelvaron_CSprite::GetAlpha()
{
    if (st_->status == 0)
        return -1;
    // 256 lies outside the range SetAlpha accepts, so it cannot be confused with a per-surface
    // value.
    return st_->perPixelAlpha ? 256 : st_->alpha;
}
