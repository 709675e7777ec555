/*
 * Holds an image as a tile: its own copy of the surface together with colour key, alpha, position
 * and tile grid, all in one TileState record. Creation from a file loads a temporary surface and
 * hands it to creation from a surface, which copies it, converts it for the display if asked and
 * takes a pixel backup. The created flag is set last and gates the setters and getters, so an
 * empty tile ignores changes and returns neutral values. Code that replaces the surface of a
 * finished tile must refill the backup too, because the backup's length and row layout follow that
 * surface.
 */
#include "Kelvaron_CTile.h"

#include "Kelvaron_CTile_state.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_Main.h"
#include "Kelvaron_SurfaceCodec.h"

#include <cstdlib>
#include <cstring>

namespace
{

// The zero fill also nulls the surface and backup pointers, which lets the destructor run on a
// tile that was never created. It overwrites the whole record bytewise, so TileState can hold
// plain data only.
void ResetTile(TileState* t)
{
    std::memset(t, 0, sizeof(*t));
    t->alpha = 255;
    t->colorKey = -1;
}

void CopyName(TileState* t, const char* name)
{
    std::strncpy(t->name, name, sizeof(t->name) - 1);   // longer names keep 31 characters
    t->name[sizeof(t->name) - 1] = 0;
}

// The copy keeps the source's per-surface alpha; SDL leaves a copy with an
// alpha channel at per-surface alpha 0, which marks it per-pixel.
SDL_Surface* CopySurface(SDL_Surface* src, int* perPixel)
{
    SDL_Surface* copy = SDL_ConvertSurface(src, src->format, src->flags);
    if (!copy)
        return 0;
    if ((src->flags & SDL_SRCALPHA) && src->format->alpha != 255)
        SDL_SetAlpha(copy, SDL_SRCALPHA, src->format->alpha);
    *perPixel = (copy->flags & SDL_SRCALPHA) && copy->format->alpha == 0;
    return copy;
}

// Automatic conversion is switched off during the load and then put back to its previous setting,
// so the pixels arrive unconverted and Create converts its own copy once. Returns null when the
// file is neither BMP nor PNG or the loader fails; otherwise the caller owns the surface.
SDL_Surface* LoadImageFile(const char* file)
{
    int previous = kelvaron::SetAutomaticConversion(false);
    SDL_Surface* s = 0;
    if (IImage && IImage->isBMP(file) == 1)
        s = IImage->LoadBMP(file);
    else if (IImage && IImage->isPNG(file) == 1)
        s = IImage->LoadPNG(file);
    kelvaron::SetAutomaticConversion(previous);
    return s;
}

bool ScreenIsHardware()
{
    return Kelvaron.screen && (Kelvaron.screen->flags & SDL_HWSURFACE);
}

} // namespace

// Drops the old backup first, so it can be called again after each change of surface. With
// surfaceLossCheck off the backup stays null, which Draw takes as nothing to restore from.
void TileFillBackup(TileState* t)
{
    std::free(t->backup);
    t->backup = 0;
    if (!Kelvaron.surfaceLossCheck || !t->surface)
        return;
    // Whole rows including their padding: a pitch of 256 and 64 rows give 16384 bytes. The restore
    // in Draw copies the same amount back.
    std::size_t n = std::size_t(t->surface->pitch) * t->surface->h;
    // At least one byte is requested, so a null result means failure even for an empty surface.
    t->backup = static_cast<unsigned char*>(std::malloc(n ? n : 1));
    if (!t->backup || !IPrimitives || !IPrimitives->Lock(t->surface))
        return;
    std::memcpy(t->backup, t->surface->pixels, n);
    IPrimitives->UnLock(t->surface);
}

// True only when the surface was replaced. On failure the old surface stays in place and usable;
// the backup is not touched, so the caller fills it afterwards.
bool TileConvertForDisplay(TileState* t)
{
    if (!kelvaron::NeedsDisplayConversion(t->surface))
        return false;
    SDL_Surface* c = t->perPixelAlpha ? SDL_DisplayFormatAlpha(t->surface) : SDL_DisplayFormat(t->surface);
    if (!c)
        return false;
    // Elsewhere a surface with SDL_SRCALPHA and alpha 255 is read as having per-pixel alpha, so
    // the converted surface is marked that way.
    if (t->perPixelAlpha)
        c->format->alpha = 255;
    SDL_FreeSurface(t->surface);
    t->surface = c;
    return true;
}

Kelvaron_CTile::Kelvaron_CTile() : st_(new TileState)
{
    ResetTile(st_);
    Kelvaron.liveTiles++;
}

// Freeing null is harmless for both calls, so an empty or cleaned tile needs no special case.
Kelvaron_CTile::~Kelvaron_CTile()
{
    SDL_FreeSurface(st_->surface);
    std::free(st_->backup);
    delete st_;
    Kelvaron.liveTiles--;
}

// The record is not changed until the copy exists, so a failed call leaves the tile empty. The
// caller keeps ownership of the surface it passed.
unsigned char Kelvaron_CTile::Create(SDL_Surface* surface, const char* name)
{
    if (Kelvaron.startTicks == -1)
        return ILogSystem.Msg(0, " . [CTile::Create(0x%x,'%s')] Error: Kelvaron was not initialized. Aborting the tile creation.\n",
                              kelvaron::AddressOf(surface), name ? name : ""), 0;
    if (!surface || !name)
        return 0;
    if (st_->created)
        return ILogSystem.Msg(2, " . [CTile::Create(0x%x,'%s')] Warning: tile already exists. It is not possible to create another one.\n",
                              kelvaron::AddressOf(surface), name), 0;
    int perPixel = 0;
    SDL_Surface* copy = CopySurface(surface, &perPixel);
    if (!copy)
        return 0;
    st_->surface = copy;
    st_->perPixelAlpha = perPixel;
    if (kelvaron::AutomaticConversionOn())
        TileConvertForDisplay(st_);
    kelvaron::UploadLoaded(st_->surface);
    // Taken after the conversion, which may change pitch and pixel format.
    TileFillBackup(st_);
    st_->width = st_->surface->w;
    st_->height = st_->surface->h;
    CopyName(st_, name);
    st_->created = 1;
    return 1;
}

// Repeats the checks of the other Create so that no file is read in vain and the log names the
// file.
unsigned char Kelvaron_CTile::Create(const char* file, const char* name)
{
    if (Kelvaron.startTicks == -1)
        return ILogSystem.Msg(0, " . [CTile::Create('%s','%s')] Error: Kelvaron was not initialized. Aborting the tile creation.\n",
                              file ? file : "", name ? name : ""), 0;
    if (!file || !name)
        return 0;
    if (st_->created)
        return ILogSystem.Msg(2, " . [CTile::Create('%s','%s')] Warning: tile already exists. It is not possible to create another one.\n",
                              file, name), 0;
    SDL_Surface* s = LoadImageFile(file);
    if (!s)
        return ILogSystem.Msg(0, " . [CTile::Create('%s','%s')] Error: it was not possible to load the given image file.\n",
                              file, name), 0;
    unsigned char result = Create(s, name);
    // Create made its own copy, so the loaded surface is freed whether or not it succeeded.
    SDL_FreeSurface(s);
    return result;
}

// Disabling returns 0 although it took effect, because the result tells whether a tileset is now
// enabled.
unsigned char Kelvaron_CTile::SetTileSet(int enable, int tileWidth, int tileHeight)
{
    if (!st_->created)
        return 0;
    if (!enable)
    {
        st_->tileWidth = st_->tileHeight = st_->columns = st_->rows = st_->tileCount = st_->tilesetEnabled = 0;
        return 0;
    }
    st_->tileWidth = tileWidth < 1 ? 1 : tileWidth;
    st_->tileHeight = tileHeight < 1 ? 1 : tileHeight;
    // Whole tiles only: an image of 100 x 64 with tiles of 32 x 32 gives 3 columns, 2 rows and 6
    // tiles. A tile larger than the image gives a count of 0, and Draw then refuses every number
    // before it would divide by the columns.
    st_->columns = st_->width / st_->tileWidth;
    st_->rows = st_->height / st_->tileHeight;
    st_->tileCount = st_->columns * st_->rows;
    st_->tilesetEnabled = 1;
    return 1;
}

// Either pointer may be null. On an empty tile x and y are left as they were.
int Kelvaron_CTile::GetOffset(int* x, int* y)
{
    if (!st_->created)
        return 0;
    bool set = st_->tilesetEnabled != 0;
    if (x)
        *x = set ? st_->tileWidth : st_->width;
    if (y)
        *y = set ? st_->tileHeight : st_->height;
    return set ? 1 : 0;
}

void Kelvaron_CTile::SetColorKey(int value)
{
    if (!st_->created || value == st_->colorKey || st_->perPixelAlpha)
        return;
    if (value == -1)
        SDL_SetColorKey(st_->surface, 0, 0);
    else
        SDL_SetColorKey(st_->surface, SDL_SRCCOLORKEY, static_cast<Uint32>(value));
    st_->colorKey = value;
}

// Components are cut to 8 bits and mapped to the surface's format, so in 16-bit 5-6-5 both
// (255,0,255) and (250,0,250) become 0xF81F and select the same key.
void Kelvaron_CTile::SetColorKey(int red, int green, int blue)
{
    if (!st_->created)
        return;
    if (red == -1 || green == -1 || blue == -1)
        return SetColorKey(-1);
    SetColorKey(static_cast<int>(SDL_MapRGB(st_->surface->format, Uint8(red), Uint8(green), Uint8(blue))));
}

int Kelvaron_CTile::GetColorKey()
{
    return st_->created ? st_->colorKey : -1;
}

// Crossing 255 on a hardware screen changes which blitter SDL can use, so the
// surface is made anew in the display format.
void Kelvaron_CTile::SetAlpha(int value)
{
    // Values out of range are ignored, not clamped, and a tile with per-pixel alpha takes no
    // per-surface value.
    if (!st_->created || value == st_->alpha || value < 0 || value > 255 || st_->perPixelAlpha)
        return;
    if (value == 255)
        SDL_SetAlpha(st_->surface, 0, 0);
    else
        SDL_SetAlpha(st_->surface, SDL_SRCALPHA, static_cast<Uint8>(value));
    // Going from 255 to 128 or from 64 to 255 crosses; 128 to 64 does not. The test needs the old
    // value, so the new one is stored at the end.
    bool crosses = (st_->alpha == 255) != (value == 255);
    if (crosses && ScreenIsHardware() && !kelvaron::OpenGLActive())
    {
        SDL_Surface* c = SDL_DisplayFormat(st_->surface);
        if (c)
        {
            SDL_FreeSurface(st_->surface);
            st_->surface = c;
            // The new surface may have another pitch, which would make the old backup's size
            // wrong.
            TileFillBackup(st_);
        }
        ILogSystem.Msg(2, " . [CTile::SetAlpha(%d)] Warning: on-the-fly surface conversion. It may affect to the performance.\n",
                       value);
    }
    st_->alpha = value;
}

int Kelvaron_CTile::GetAlpha()
{
    if (!st_->created)
        return -1;
    return st_->perPixelAlpha ? 256 : st_->alpha;
}

void Kelvaron_CTile::SetPosition(int x, int y)
{
    if (!st_->created)
        return;
    st_->posX = x;
    st_->posY = y;
}

int Kelvaron_CTile::GetPosX() { return st_->created ? st_->posX : 0; }
int Kelvaron_CTile::GetPosY() { return st_->created ? st_->posY : 0; }
int Kelvaron_CTile::GetSizeX() { return st_->created ? st_->width : 0; }
int Kelvaron_CTile::GetSizeY() { return st_->created ? st_->height : 0; }
// The pointer goes stale when SetAlpha converts the surface or Clean frees it, so fetch it again
// after those calls.
SDL_Surface* Kelvaron_CTile::GetSurface() { return st_->created ? st_->surface : 0; }
const char* Kelvaron_CTile::GetName() { return st_->created ? st_->name : 0; }

// A name that does not fit is refused and the old one kept, unlike in Create, which shortens it.
// The length check is what makes the plain copy below fit.
void Kelvaron_CTile::SetName(const char* name)
{
    if (!st_->created || !name || std::strlen(name) >= sizeof(st_->name))
        return;
    std::strcpy(st_->name, name);
}

// An emptied tile records colour key 0, not the -1 of a new tile.
void Kelvaron_CTile::Clean()
{
    if (!st_->created)
        return;
    SDL_FreeSurface(st_->surface);
    std::free(st_->backup);
    // Clears the freed pointers, so that the destructor does not free them a second time.
    ResetTile(st_);
    st_->colorKey = 0;
}

namespace
{

// Reads the surface itself, not the tile's record. The alpha messages have no line end because the
// key message completes the line.
void InfoAlphaAndKey(const SDL_Surface* s)
{
    if ((s->flags & SDL_SRCALPHA) && s->format->alpha == 255)
        ILogSystem.Msg(0, "      -> Alpha blending: per-pixel");
    else if (s->flags & SDL_SRCALPHA)
        ILogSystem.Msg(0, "      -> Alpha blending: per-surface (%d)", s->format->alpha);
    else
        ILogSystem.Msg(0, "      -> Alpha blending: disabled");
    // In an 8-bit surface the key is a palette index, so it is printed as a number and not split
    // into colours.
    if ((s->flags & SDL_SRCCOLORKEY) && s->format->BitsPerPixel == 8)
        ILogSystem.Msg(0, " - Colorkey: palette color number %d\n", int(s->format->colorkey));
    else if (s->flags & SDL_SRCCOLORKEY)
    {
        Uint8 r, g, b;
        SDL_GetRGB(s->format->colorkey, s->format, &r, &g, &b);
        ILogSystem.Msg(0, " - Colorkey: RGB(%d,%d,%d)\n", r, g, b);
    }
    else
        ILogSystem.Msg(0, " - Colorkey: disabled\n");
}

} // namespace

void Kelvaron_CTile::Info()
{
    if (!st_->created)
        return ILogSystem.Msg(0, "\n . Tile information: current tile is empty.\n");
    const SDL_Surface* s = st_->surface;
    ILogSystem.Msg(0, "\n . Tile information of '%s':\n", st_->name);
    // Whole kilobytes, rounded down: 256 bytes x 30 rows is 7680 bytes and prints 7, and less than
    // 1024 bytes prints 0.
    ILogSystem.Msg(0, "      -> Surface of %d Kb located at %s\n", s->pitch * s->h / 1024,
                   (s->flags & SDL_HWSURFACE) ? "video memory" : "system memory");
    ILogSystem.Msg(0, "      -> Tile size: %dx%d - Color depth: %dbits - Position: (%d,%d)\n", s->w, s->h,
                   s->format->BitsPerPixel, st_->posX, st_->posY);
    InfoAlphaAndKey(s);
    if (st_->tilesetEnabled)
        ILogSystem.Msg(0, "      -> Tileset: enabled - OffsetX: %d - OffsetY: %d - Number of tiles: %d\n",
                       st_->tileWidth, st_->tileHeight, st_->tileCount);
    else
        ILogSystem.Msg(0, "      -> Tileset: disabled\n");
    ILogSystem.Msg(0, "\n");
}
