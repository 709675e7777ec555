/*
 * Draws a tile's image, or one numbered tile of its grid, onto a surface. Draw splits the number
 * into transformation bits and index, checks the index against the grid, works out the rectangles
 * and sends the blit either to the effects interface or to the plain blitter. A plain blit that
 * reports lost video memory is repeated after the saved pixels are put back. The index check must
 * come before the rectangles are computed, since they divide by the grid's columns and rows.
 */
#include "Kelvaron_CTile.h"

#include "Kelvaron_CTile_state.h"
#include "Kelvaron_ICursor.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_IScreenFX.h"
#include "Kelvaron_Main.h"
#include "sdk/core/internal/Render.h"

#include <cstring>

namespace
{

// Source and destination of one draw. A tile's rectangle is width ÷ columns
// wide, which is wider than the tile step when the image width is not a
// multiple of it.
void TileRects(const TileState* t, unsigned int index, SDL_Rect* src, SDL_Rect* dst)
{
    int w = t->width, h = t->height, x = 0, y = 0;
    if (t->tilesetEnabled)
    {
        w = t->width / t->columns;
        h = t->height / t->rows;
        // Indices count from 1: with 3 columns and 32 x 32 tiles, index 5 gives column 4 % 3 = 1
        // and row 4 / 3 = 1, so the source starts at (32,32).
        x = int((index - 1) % unsigned(t->columns)) * t->tileWidth;
        y = int((index - 1) / unsigned(t->columns)) * t->tileHeight;
    }
    *src = SDL_Rect{Sint16(x), Sint16(y), Uint16(w), Uint16(h)};
    *dst = SDL_Rect{Sint16(t->posX), Sint16(t->posY), Uint16(w), Uint16(h)};
}

// Video memory lost under a hardware surface: put the saved pixels back and
// blit again.
void RestoreLostSurface(TileState* t, SDL_Rect* src, SDL_Surface* target, SDL_Rect* dst)
{
    // Without a lock the pixels cannot be written; this draw is given up after a short wait.
    if (!IPrimitives || !IPrimitives->Lock(t->surface))
    {
        SDL_Delay(10);
        return;
    }
    std::memcpy(t->surface->pixels, t->backup, std::size_t(t->surface->pitch) * t->surface->h);
    IPrimitives->UnLock(t->surface);
    kelvaron::RenderBlit(t->surface, src, target, dst);
    ILogSystem.Msg(5, " . [Kelvaron_Blit()] Info: lost surface was restored.\n");
}

// Matches whole combinations of the three top bits. 0x20000000 alone or all three together match
// no case and draw untransformed.
void Blit(TileState* t, unsigned int transform, SDL_Rect* src, SDL_Surface* target, SDL_Rect* dst)
{
    SDL_Surface* s = t->surface;
    switch (transform)
    {
    case KELVARON_TILE_FLIP: IScreenFX->Flip(s, src, target, dst); return;
    case KELVARON_TILE_MIRROR: IScreenFX->Mirror(s, src, target, dst); return;
    case KELVARON_TILE_ROTATE90: IScreenFX->Rotate(s, src, 0, 90.0, target, dst); return;
    case KELVARON_TILE_ROTATE180: IScreenFX->Rotate(s, src, 0, 180.0, target, dst); return;
    case KELVARON_TILE_ROTATE270: IScreenFX->Rotate(s, src, 0, 270.0, target, dst); return;
    default: break;
    }
    SDL_Rect srcCopy = *src, dstCopy = *dst;   // SDL clips the rectangles it is given
    // SDL reports lost video memory with -2.
    if (kelvaron::RenderBlit(s, src, target, dst) == -2 && Kelvaron.surfaceLossCheck && t->backup)
        RestoreLostSurface(t, &srcCopy, target, &dstCopy);
}

} // namespace

int Kelvaron_CTile::Draw(SDL_Surface* target, unsigned int number)
{
    if (!st_->created)
        return 0;
    if (!target)
        target = Kelvaron.screen;
    if (!target)
        return ILogSystem.Msg(0, " . [CTile::Draw()] Error: the given surface or Kelvaron.screen are null.\n"), 0;
    // For example, 0x80000005 splits into the mirror bit and index 5.
    unsigned int transform = number & ~unsigned(KELVARON_TILE_INDEX);
    unsigned int index = number & KELVARON_TILE_INDEX;
    // A single image ignores the index but still obeys the transformation bits.
    if (st_->tilesetEnabled)
    {
        if (index > unsigned(st_->tileCount))
            return ILogSystem.Msg(2, " . [CTileEngine::Draw(%d)] Warning: the given tile id does not exist in current tileset.\n",
                                  int(index)), 0;
        if (index < 1)
            return 0;
    }
    SDL_Rect src, dst;
    TileRects(st_, index, &src, &dst);
    // The cursor gets its own copy of the rectangle, so dst reaches the blit unchanged.
    SDL_Rect area = dst;
    int cursor = ICursor ? ICursor->RestoreBG(&area) : 0;
    // Blit calls IScreenFX without a null check, so without it the tile is drawn plain.
    if (transform != 0 && !IScreenFX)
        transform = 0;
    Blit(st_, transform, &src, target, &dst);
    if (cursor)
        ICursor->CopyBG();
    return 1;
}
