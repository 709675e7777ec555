/*
 * Turns a strip image into a font's bitmap and character tables, and handles the font's settings
 * and release. Create works on a private copy: it marks or checks the separators in row 0, derives
 * the tables from the mark runs, paints the marks over and converts the bitmap for the display.
 * The new state is built in a local FontState and stored in st_ only after the last check, so a
 * failed Create leaves the font as it was. Code that replaces the surface must also refresh the
 * backup through FontFillBackup.
 */
#include "Kelvaron_CFont.h"

#include "Kelvaron_CFont_codec.h"
#include "Kelvaron_CFont_state.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"
#include "Kelvaron_SurfaceCodec.h"
#include "sdk/core/internal/RenderGL.h"

#include <cstdlib>
#include <cstring>

namespace
{

// This comes to 189. The count is odd, so a strip that reaches it also ends on a blank column,
// which closes the last character.
const int kUsableChanges = 1 + 2 * 94;   // blank, then ink and blank again for each character
const int kFailed = 255;

// The state is wiped as raw bytes, which works only while FontState holds plain data. Pointers are
// overwritten, not freed, so Clean releases the strip and the backup before it calls this.
void ResetFont(FontState* f)
{
    std::memset(f, 0, sizeof(*f));
    f->alpha = 255;
    f->cursorChar = '|';
    std::strcpy(f->name, "Created on execution time");
}

// Failure counts never read as a success code: 96 is Create's, 0 Test's.
int FailureCount(int n, int success)
{
    // A strip with 187 changes arrives as 93 and is returned as 93. One with 193 arrives as 96,
    // which Create could not tell from success, so it becomes 255. A failed lock arrives as 0 and
    // also becomes 255.
    return (n <= 0 || n == success || n > kFailed) ? kFailed : n;
}

// The copy keeps the source's colour key and per-surface alpha; SDL leaves a
// copy with an alpha channel flagged per-surface with alpha 0.
SDL_Surface* CopySurface(SDL_Surface* src)
{
    SDL_Surface* copy = SDL_ConvertSurface(src, src->format, src->flags);
    if (!copy)
        return 0;
    if ((src->flags & SDL_SRCALPHA) && !src->format->Amask)
        SDL_SetAlpha(copy, SDL_SRCALPHA, src->format->alpha);
    return copy;
}

// Character tables from the 95 mark runs: cells are centred on the runs, the
// advance is the ink between two runs plus one column.
void FillTables(FontState* f, const kelvaron::MarkRuns& runs, int bitmapWidth)
{
    // Runs covering columns 0 to 1 and 10 to 13 have start 0, end 2 and start 10, end 14. The
    // cells then begin at 1 and 12, and the first advance is 10 - 2 + 1 = 9: eight ink columns
    // plus one.
    for (int k = 0; k < kFontRuns; k++)
    {
        f->markStart[k] = runs.start[k];
        f->markEnd[k] = runs.end[k];
        f->position[k] = (runs.start[k] + runs.end[k]) / 2;
        if (k + 1 < kFontRuns)
            f->width[k] = runs.start[k + 1] - runs.end[k] + 1;
    }
    // A cell reaches from position[k] to position[k + 1], so this extra entry closes the last one.
    // No run follows the last run, so its own length serves as the width there.
    f->position[kFontRuns] = bitmapWidth;
    f->width[kFontRuns - 1] = runs.end[kFontRuns - 1] - runs.start[kFontRuns - 1];
    f->width[kFontRuns] = 0;
    f->lastCode = kFontLast;
}

// Background from the bottom-left pixel; every mark becomes background. The
// space and the cursor offset are measured on the cleaned bitmap.
void PrepareBitmap(FontState* f, SDL_Surface* s)
{
    if (SDL_MUSTLOCK(s))
        SDL_LockSurface(s);
    // Relies on Create having set glyphHeight to h - 1, which makes this the last row. The value
    // must be read first because it is what the marks are replaced with.
    f->background = kelvaron::FontPixel(s, 0, f->glyphHeight);
    kelvaron::ReplaceMarkPixels(s, f->background);
    const int bar = '|' - kFontFirst;
    // Counts background columns from the left edge of the '|' cell, along a row near the middle,
    // until the ink begins. With ink in the fourth column, run is 3 and cursorOffset is 4. The
    // limit ends the scan when that row has no ink close by.
    int run = 0, limit = f->width[bar] + 1, row = 1 + f->glyphHeight / 2;
    while (run < limit && row < s->h && kelvaron::FontPixel(s, f->position[bar] + run, row) == f->background &&
           f->position[bar] + run < s->w)
        run++;
    f->cursorOffset = 1 + run;
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
    // An alpha channel already says which pixels show. Without one, the colour key makes the
    // background transparent.
    if (!f->perPixelAlpha)
        SDL_SetColorKey(s, SDL_SRCCOLORKEY, f->background);
    // The space takes the first non-zero advance in this order, so 'a' is preferred.
    const int order[3] = {'a', 'A', '0'};
    f->spaceWidth = 0;
    for (int c : order)
        if (f->spaceWidth == 0)
            f->spaceWidth = f->width[c - kFontFirst];
    if (f->spaceWidth == 0)
        f->spaceWidth = f->position[1] - f->position[0];
}

// True only when the surface was replaced. After a failed conversion the font keeps its old
// bitmap, so false is not an error for the caller.
bool ConvertForDisplay(FontState* f)
{
    if (!kelvaron::AutomaticConversionOn() || !kelvaron::NeedsDisplayConversion(f->surface))
        return false;
    SDL_Surface* c = f->perPixelAlpha ? SDL_DisplayFormatAlpha(f->surface) : SDL_DisplayFormat(f->surface);
    if (!c)
        return false;
    if (f->perPixelAlpha)
        c->format->alpha = 255;
    SDL_FreeSurface(f->surface);
    f->surface = c;
    return true;
}

// The strip may carry a texture in OpenGL mode (made at its first draw on the
// screen): released with it.
void FreeStrip(SDL_Surface*& s)
{
    if (!s)
        return;
    kelvaron::GLForget(s);
    SDL_FreeSurface(s);
    s = 0;
}

} // namespace

// Keeps a byte copy of the bitmap, which the drawing code puts back when video memory is lost. The
// copy is pitch times height bytes long, so it fits only the surface it was taken from and must be
// retaken after each replacement. With loss checking off there is no backup.
void FontFillBackup(FontState* f)
{
    std::free(f->backup);
    f->backup = 0;
    if (!Kelvaron.surfaceLossCheck || !f->surface)
        return;
    std::size_t n = std::size_t(f->surface->pitch) * f->surface->h;
    // malloc(0) may return null, which would look like a failed allocation.
    f->backup = static_cast<unsigned char*>(std::malloc(n ? n : 1));
    if (!f->backup || SDL_LockSurface(f->surface) != 0)
        return;
    std::memcpy(f->backup, f->surface->pixels, n);
    SDL_UnlockSurface(f->surface);
}

// liveFonts counts the objects that exist, created or empty; the destructor takes this one off
// again.
Kelvaron_CFont::Kelvaron_CFont() : st_(new FontState)
{
    ResetFont(st_);
    Kelvaron.liveFonts++;
}

Kelvaron_CFont::~Kelvaron_CFont()
{
    FreeStrip(st_->surface);
    std::free(st_->backup);
    delete st_;
    Kelvaron.liveFonts--;
}

// The order of steps matters: marking comes before the runs are read, the tables come before
// PrepareBitmap, which uses them, and the display conversion comes last, once the marks are gone
// and the colour key is set. The caller keeps ownership of the surface passed in.
int Kelvaron_CFont::Create(SDL_Surface* surface)
{
    // The comma operator logs the message first and then yields the value to return; the other
    // error exits use the same form.
    if (Kelvaron.startTicks == -1)
        return ILogSystem.Msg(0, " . [CFont::Create()] Error: Kelvaron was not initialized. Aborting the font creation.\n"), kFailed;
    if (st_->created)
        return ILogSystem.Msg(2, " . [CFont::Create()] Warning: font already exists. It is not possible to create another one.\n"), kFailed;
    if (!surface)
        return ILogSystem.Msg(0, " . [CFont::Create()] Error: font surface is null\n"), kFailed;
    if (surface->format->BitsPerPixel == 8)
        return ILogSystem.Msg(2, " . [CFont::Create()] Warning: 8bits surface loaded is not supported to create a font.\n"), kFailed;
    SDL_Surface* copy = CopySurface(surface);
    if (!copy)
        return kFailed;
    SDL_LockSurface(copy);
    // The top-left pixel decides. A strip with its own marks must skip the automatic scan, because
    // marks are non-zero pixels and would make its blank columns count as ink.
    bool handMarked = kelvaron::IsMarkPixel(copy, 0, 0);
    SDL_UnlockSurface(copy);
    if (!handMarked)
    {
        int changes = kelvaron::MarkBlankColumns(copy);
        if (changes != kUsableChanges)
        {
            ILogSystem.Msg(2, " . [CFont::CreateUpperMark()] Warning: it was not possible to import bitmap with font characters.\n");
            SDL_FreeSurface(copy);
            return FailureCount(changes / 2, kCreated);
        }
    }
    // Starting from a zero count makes a failed lock come out as 255, while a strip with 60 runs
    // reports 60.
    kelvaron::MarkRuns runs = {};
    if (!kelvaron::FindMarkRuns(copy, &runs) || runs.count != kFontRuns)
    {
        SDL_FreeSurface(copy);
        return FailureCount(runs.count, kCreated);
    }
    // Starting from the present state carries over the kerning, name and cursor character that
    // Clean keeps, and the alpha that Load puts there beforehand.
    FontState f = *st_;
    f.alpha = f.alpha < 0 ? 0 : (f.alpha > 255 ? 255 : f.alpha);
    f.perPixelAlpha = (copy->flags & SDL_SRCALPHA) && copy->format->Amask;
    // A bitmap with an alpha channel blends per pixel, with its per-surface value held at 255.
    // Otherwise 255 switches blending off, and a value such as 128 blends the whole bitmap at that
    // strength.
    if (f.perPixelAlpha)
        copy->format->alpha = 255;
    else if (f.alpha == 255)
        SDL_SetAlpha(copy, 0, 0);
    else
        SDL_SetAlpha(copy, SDL_SRCALPHA, Uint8(f.alpha));
    // Row 0 belongs to the marks, so a bitmap 33 rows high has glyphs of 32.
    f.glyphHeight = copy->h - 1;
    FillTables(&f, runs, copy->w);
    PrepareBitmap(&f, copy);
    f.surface = copy;
    // FontFillBackup frees the backup it finds, so the pointer has to be null before that call.
    f.backup = 0;
    if (ConvertForDisplay(&f) && f.perPixelAlpha)
        ILogSystem.Msg(5, " . [CFont->Create()] Info: surface with alpha per pixel loaded, it could slow down your graphics system.\n");
    f.created = 1;
    *st_ = f;
    FontFillBackup(st_);
    return kCreated;
}

// The image is loaded with automatic conversion off. The setting is restored before Create runs,
// because the display conversion there depends on it. Create keeps its own copy, so the loaded
// surface is freed here.
int Kelvaron_CFont::Create(const char* file)
{
    if (!file)
        return kFailed;
    if (Kelvaron.startTicks == -1 || !IImage)
        return ILogSystem.Msg(0, " . [CFont::Create('%s')] Error: Kelvaron was not initialized. Aborting the font creation.\n", file), kFailed;
    int previous = kelvaron::SetAutomaticConversion(0);
    SDL_Surface* s = 0;
    if (IImage->isBMP(file) == 1)
        s = IImage->LoadBMP(file);
    else if (IImage->isPNG(file) == 1)
        s = IImage->LoadPNG(file);
    kelvaron::SetAutomaticConversion(previous);
    if (!s)
        return ILogSystem.Msg(0, " . [CFont::Create('%s')] Error: it was not possible to load the given image file.\n", file), kFailed;
    int result = Create(s);
    SDL_FreeSurface(s);
    return result;
}

// Runs the same scan as Create's automatic path, on a copy and without building a font. The saved
// picture shows a mark above each column taken as blank, so touching or broken characters can be
// found by eye. With 187 changes the result is 93.
int Kelvaron_CFont::Test(SDL_Surface* surface)
{
    if (!surface)
        return kFailed;
    if (surface->format->BitsPerPixel == 8)
        return ILogSystem.Msg(2, " . [CFont::Test()] Warning: 8bits surface loaded is not supported to create a font.\n"), kFailed;
    SDL_Surface* copy = CopySurface(surface);
    if (!copy)
        return kFailed;
    int changes = kelvaron::MarkBlankColumns(copy);
    if (changes == kUsableChanges)
    {
        SDL_FreeSurface(copy);
        return 0;
    }
    ILogSystem.Msg(2, " . [CFont::CreateUpperMark()] Warning: it was not possible to import bitmap with font characters.\n");
    SDL_SaveBMP(copy, "FontWithErrors.bmp");
    SDL_FreeSurface(copy);
    return FailureCount(changes / 2, 0);
}

int Kelvaron_CFont::Test(const char* bmpFile)
{
    if (!bmpFile)
        return kFailed;
    SDL_Surface* s = SDL_LoadBMP(bmpFile);
    if (!s)
        return kFailed;
    int result = Test(s);
    SDL_FreeSurface(s);
    return result;
}

// The state is copied before ResetFont wipes it, so that three fields can be put back. Alpha is
// not among them and returns to 255. GetKerning and GetName answer 0 and null until the next
// Create, which picks up the kept values.
void Kelvaron_CFont::Clean()
{
    if (!st_->created)
        return;
    FreeStrip(st_->surface);
    std::free(st_->backup);
    FontState keep = *st_;
    ResetFont(st_);
    st_->kerning = keep.kerning;
    st_->cursorChar = keep.cursorChar;
    std::memcpy(st_->name, keep.name, sizeof(st_->name));
}

int Kelvaron_CFont::StringHeight() { return st_->created ? st_->glyphHeight : 0; }

// The value is not limited; a negative one draws the characters closer together.
void Kelvaron_CFont::SetKerning(int kerning)
{
    if (st_->created)
        st_->kerning = kerning;
}

int Kelvaron_CFont::GetKerning() { return st_->created ? st_->kerning : 0; }
// Accepted even while the font is empty. Whether the character has a glyph is checked when the
// cursor is drawn.
void Kelvaron_CFont::SetCursorChar(unsigned char c) { st_->cursorChar = c; }
unsigned char Kelvaron_CFont::GetCursorChar() { return st_->cursorChar; }

// A name that does not fit together with its terminator is refused whole and the old one stays,
// whereas Load shortens such a name.
void Kelvaron_CFont::SetName(const char* name)
{
    if (!st_->created || !name || std::strlen(name) >= sizeof(st_->name))
        return;
    std::strcpy(st_->name, name);
}

const char* Kelvaron_CFont::GetName() { return st_->created ? st_->name : 0; }
SDL_Surface* Kelvaron_CFont::GetSurface() { return st_->created ? st_->surface : 0; }

int Kelvaron_CFont::GetAlpha()
{
    if (!st_->created)
        return -1;
    return st_->perPixelAlpha ? 256 : st_->alpha;
}

// Crossing 255 on a hardware screen changes which blitter SDL can use, so the
// bitmap is made anew in the display format.
void Kelvaron_CFont::SetAlpha(int alpha)
{
    if (!st_->created || alpha < 0 || alpha > 255 || st_->perPixelAlpha)
        return;
    if (alpha == 255)
        SDL_SetAlpha(st_->surface, 0, 0);
    else
        SDL_SetAlpha(st_->surface, SDL_SRCALPHA, Uint8(alpha));
    // The comparison needs the old alpha, so st_->alpha is written at the very end. Going from 255
    // to 128 crosses; going from 128 to 64 does not, and then only the SDL setting changes.
    bool crosses = (st_->alpha == 255) != (alpha == 255);
    SDL_Surface* screen = Kelvaron.screen;
    if (crosses && screen && (screen->flags & SDL_HWSURFACE) && !kelvaron::OpenGLActive())
    {
        SDL_Surface* c = SDL_DisplayFormat(st_->surface);
        // If the conversion fails, the old bitmap stays in use with the new alpha already set on
        // it. Otherwise the backup is retaken, since the new surface may have another pitch.
        if (c)
        {
            FreeStrip(st_->surface);
            st_->surface = c;
            FontFillBackup(st_);
        }
        ILogSystem.Msg(2, " . [CFont::SetAlpha(%d)] Warning: on-the-fly surface conversion. It may affect to the performance.\n", alpha);
    }
    st_->alpha = alpha;
}

void Kelvaron_CFont::Info()
{
    if (!st_->created)
        return ILogSystem.Msg(0, "\n . Font information: current font is empty.\n");
    const SDL_Surface* s = st_->surface;
    ILogSystem.Msg(0, "\n . Font information of '%s':\n", st_->name);
    // Integer division drops the remainder: a pitch of 1000 with 40 rows is 40000 bytes and prints
    // as 39.
    ILogSystem.Msg(0, "      -> Surface of %d Kb located at %s\n", s->pitch * s->h / 1024,
                   (s->flags & SDL_HWSURFACE) ? "video memory" : "system memory");
    ILogSystem.Msg(0, "      -> Font size: %dx%d - Color depth: %dbits - Kerning: %d\n", s->w, s->h,
                   s->format->BitsPerPixel, st_->kerning);
    if (st_->perPixelAlpha)
        ILogSystem.Msg(0, "      -> Alpha blending: per-pixel");
    else if (s->flags & SDL_SRCALPHA)
        ILogSystem.Msg(0, "      -> Alpha blending: per-surface (%d)", s->format->alpha);
    else
        ILogSystem.Msg(0, "      -> Alpha blending: disabled");
    if (s->flags & SDL_SRCCOLORKEY)
    {
        Uint8 r, g, b;
        // The key is held as a raw pixel value in the surface's format, so it has to be decoded
        // into colour components.
        SDL_GetRGB(s->format->colorkey, s->format, &r, &g, &b);
        ILogSystem.Msg(0, " - Colorkey: RGB(%d,%d,%d)\n", r, g, b);
    }
    else
        ILogSystem.Msg(0, " - Colorkey: disabled\n");
    ILogSystem.Msg(0, "\n");
}
