// Measuring and drawing strings: one clipped blit of its cell per character.
#include "Kelvaron_CFont.h"

#include "Kelvaron_CFont_state.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"
#include "sdk/core/internal/Render.h"
#include "sdk/core/internal/RenderGL.h"

#include <cstring>

namespace
{

const int kMaxMeasured = 255;

bool Drawable(const FontState* f, unsigned char c)
{
    return c >= kFontFirst && c <= f->lastCode;
}

// Video memory lost under a hardware surface: put the saved pixels back and
// blit again.
void RestoreLostSurface(FontState* f, SDL_Rect* src, SDL_Surface* target, SDL_Rect* dst)
{
    if (SDL_LockSurface(f->surface) != 0)
    {
        SDL_Delay(10);
        return;
    }
    std::memcpy(f->surface->pixels, f->backup, std::size_t(f->surface->pitch) * f->surface->h);
    SDL_UnlockSurface(f->surface);
    kelvaron::RenderBlit(f->surface, src, target, dst);
    ILogSystem.Msg(5, " . [Kelvaron_Blit()] Info: lost surface was restored.\n");
}

// Draws the cell of character k with its left pen edge at x: the cell is
// centred on the character's advance, cut to clip, inside the cursor hooks.
void DrawGlyph(FontState* f, int k, int x, int y, SDL_Surface* target, const SDL_Rect* clip)
{
    int cell = f->position[k + 1] - f->position[k];
    int sx = f->position[k], sy = 1, w = cell, h = f->glyphHeight;
    int dx = x - (cell - f->width[k]) / 2, dy = y;
    if (clip)
    {
        int cx1 = clip->x, cy1 = clip->y, cx2 = clip->x + clip->w, cy2 = clip->y + clip->h;
        if (dx < cx1) { sx += cx1 - dx; w -= cx1 - dx; dx = cx1; }
        if (dy < cy1) { sy += cy1 - dy; h -= cy1 - dy; dy = cy1; }
        if (dx + w > cx2) w = cx2 - dx;
        if (dy + h > cy2) h = cy2 - dy;
    }
    // SDL keeps rectangles in 16 bits: a cell beyond that range is off every surface.
    if (w <= 0 || h <= 0 || dx > 32767 || dy > 32767 || dx + w < -32768 || dy + h < -32768)
        return;
    SDL_Rect src = {Sint16(sx), Sint16(sy), Uint16(w), Uint16(h)};
    SDL_Rect dst = {Sint16(dx), Sint16(dy), Uint16(w), Uint16(h)};
    kelvaron::CursorGuard guard(target, dst);
    SDL_Rect srcCopy = src, dstCopy = dst;   // SDL clips the rectangles it is given
    if (kelvaron::RenderBlit(f->surface, &src, target, &dst) == -2 && Kelvaron.surfaceLossCheck && f->backup)
        RestoreLostSurface(f, &srcCopy, target, &dstCopy);
}

// On the OpenGL screen the strip is drawn from a texture made at the first
// draw (a font may be made before the mode is set, and a mode change drops
// every texture); without one each glyph would upload the whole strip.
void UseTexture(FontState* f, SDL_Surface* target)
{
    if (target == Kelvaron.screen && kelvaron::GLActive() && !kelvaron::GLIsTexture(f->surface))
        Kelvaron.Surface2Texture(f->surface);
}

} // namespace

int Kelvaron_CFont::StringWidth(const char* text)
{
    if (!st_->created || !text)
        return 0;
    int total = 0;
    for (int i = 0; i < kMaxMeasured && text[i]; i++)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == ' ')
            total += st_->spaceWidth;
        else if (Drawable(st_, c))
            total += st_->width[c - kFontFirst] + (text[i + 1] ? st_->kerning : 0);
    }
    return total;
}

int Kelvaron_CFont::SetCursorAt(const char* text, int x)
{
    if (!st_->created || !text || x <= 0)
        return 0;
    int pen = 0, i = 0;
    for (; text[i]; i++)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        int advance = c == ' ' ? st_->spaceWidth : (Drawable(st_, c) ? st_->width[c - kFontFirst] : 0);
        if ((pen + pen + advance) / 2 > x)
            return i;
        pen += advance;
    }
    return i;
}

void Kelvaron_CFont::PutString(SDL_Surface* target, int x, int y, const char* text, SDL_Rect* clip)
{
    if (!st_->created || !target || !text)
        return;
    UseTexture(st_, target);
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++)
    {
        if (*p == ' ')
            x += st_->spaceWidth;
        else if (Drawable(st_, *p))
        {
            int k = *p - kFontFirst;
            DrawGlyph(st_, k, x, y, target, clip);
            x += st_->width[k] + st_->kerning;
        }
    }
}

void Kelvaron_CFont::PutStringWithCursor(SDL_Surface* target, int x, int y, const char* text, int index, SDL_Rect* clip,
                                         unsigned char show)
{
    if (!st_->created || !target || !text)
        return;
    if (show && Drawable(st_, st_->cursorChar))
    {
        UseTexture(st_, target);
        int pen = x;
        for (int i = 0; i < index && text[i]; i++)
        {
            unsigned char c = static_cast<unsigned char>(text[i]);
            if (c == ' ')
                pen += st_->spaceWidth;
            else if (Drawable(st_, c))
                pen += st_->width[c - kFontFirst] + st_->kerning;
        }
        // DrawGlyph centres the cell on the advance; the cursor sits at the
        // pen less its own left margin, two columns in.
        DrawGlyph(st_, st_->cursorChar - kFontFirst, pen - st_->cursorOffset + 2, y, target, clip);
    }
    PutString(target, x, y, text, clip);
}

void Kelvaron_CFont::PutStringXCenter(SDL_Surface* target, int y, const char* text, SDL_Rect* clip)
{
    if (!st_->created || !target || !text)
        return;
    PutString(target, target->w / 2 - StringWidth(text) / 2, y, text, clip);
}

void Kelvaron_CFont::PutStringYCenter(SDL_Surface* target, int x, const char* text, SDL_Rect* clip)
{
    if (!st_->created || !target || !text)
        return;
    PutString(target, x, target->h / 2 - st_->surface->h / 2, text, clip);
}
