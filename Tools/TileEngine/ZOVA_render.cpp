/*
 * Advances layers in time and draws their cells. Update works out the elapsed time, scrolls, and
 * records the previous and latest position of each layer; Render reads those two, so it shows a
 * move only after an Update has taken it in. Cell indices are folded by Wrap for looping axes, and
 * drawing goes cell by cell through the map to the tileset's tile. Both calls need a render
 * target, and they skip layers without a usable map.
 */
#include "ZOVA.h"
#include "ZOVA_state.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_Main.h"

#include <cmath>

namespace
{

// A cell index folded into the map: the index itself inside it, wrapped when
// the axis loops, -1 (outside) otherwise.
int Wrap(int c, int count, bool loop)
{
    // Also protects the remainders below from a zero divisor.
    if (count <= 0)
        return -1;
    if (c >= count)
        return loop ? c % count : -1;
    if (c >= 0)
        return c;
    // With 10 cells, -1 gives 9, -10 gives 0 and -11 gives 9 again. Adding 1 before negating keeps
    // the lowest int from overflowing.
    return loop ? count - ((-(c + 1)) % count) - 1 : -1;
}

// Positions come from level files too: truncate them to integers without the
// undefined behaviour of casting NaN or out-of-range floats.
int Truncated(float v)
{
    if (!(v == v))
        return 0;
    // Stopping well short of the int limit leaves room for the offsets and viewport sizes that
    // callers add.
    if (v > 1e9f)
        return 1000000000;
    if (v < -1e9f)
        return -1000000000;
    return static_cast<int>(v);
}

// UpdateLayer and RenderLayer use the map and divide by its cell size without testing either, so
// layers must pass this first.
bool Drawable(st_layers* l)
{
    return l->mapData && l->mapData->GetCellWidth() > 0 && l->mapData->GetCellHeight() > 0;
}

void AutoScroll(st_layers* l, const SDL_Rect& view, float dt)
{
    if (!(l->flags & ZOVA_AUTOSCROLL) || (l->flags & ZOVA_PAUSE))
        return;
    cZOVA_MapData* m = l->mapData;
    // Same clamping as a position request, without messages or cascade.
    auto clamp = [](float v, double mapSize, int viewSize, bool loop) {
        // A looping axis may run past the map without limit; Wrap folds the cells later.
        if (loop)
            return v;
        if (v < 0)
            return 0.0f;
        // With a 640-pixel map and a 320-pixel view, 400 is cut to 320, where the far edges meet.
        if (mapSize < static_cast<double>(v) + viewSize)
            return static_cast<float>(mapSize - viewSize);
        return v;
    };
    if (l->speedX != 0)
        l->posX = clamp(l->posX + dt * l->speedX, static_cast<double>(m->GetWidth()) * m->GetCellWidth(), view.w,
                        (l->flags & ZOVA_LOOPX) != 0);
    if (l->speedY != 0)
        l->posY = clamp(l->posY + dt * l->speedY, static_cast<double>(m->GetHeight()) * m->GetCellHeight(), view.h,
                        (l->flags & ZOVA_LOOPY) != 0);
}

void UpdateLayer(cZOVA* engine, ZovaState* st, st_layers* l)
{
    Uint32 now = SDL_GetTicks();
    // The ticks are unsigned milliseconds, so the difference stays right when the counter wraps,
    // and speeds are in pixels per second. The tick is stored for paused layers as well, so time
    // spent paused is not made up in one leap on resuming.
    float dt = static_cast<float>(now - l->lastTicks) * 0.001f;
    l->lastTicks = now;
    AutoScroll(l, st->viewport, dt);
    // After a jump both positions are made equal, so smooth scrolling has no distance to glide
    // across.
    if (l->jumped)
    {
        l->prevX = l->posX;
        l->prevY = l->posY;
        l->jumped = 0;
    }
    else
    {
        // The previous position has to be taken before the latest one is overwritten below.
        l->prevX = l->lastX;
        l->prevY = l->lastY;
    }
    l->lastX = l->posX;
    l->lastY = l->posY;
    cZOVA_MapData* m = l->mapData;
    int cw = m->GetCellWidth(), ch = m->GetCellHeight();
    int firstColumn = Truncated((l->lastX - l->maxOffsetX) / cw);
    int firstRow = Truncated(l->lastY / ch);
    // The end is exclusive: at position 100 with 32-pixel cells, a 320-pixel view and no offset,
    // the columns are 3 to 12.
    int endColumn = firstColumn + (st->viewport.w + l->maxOffsetX) / cw;
    int endRow = firstRow + (st->viewport.h + l->maxOffsetY) / ch;
    // Without ZOVA_UPDATECELLS no row is visited, yet scrolling and the callback still take place.
    for (int r = firstRow; r < endRow && (l->flags & ZOVA_UPDATECELLS); ++r)
    {
        int wr = Wrap(r, m->GetHeight(), (l->flags & ZOVA_LOOPY) != 0);
        if (wr < 0)
            continue;
        for (int c = firstColumn; c < endColumn; ++c)
        {
            int wc = Wrap(c, m->GetWidth(), (l->flags & ZOVA_LOOPX) != 0);
            if (wc >= 0)
                m->UpdateCell(wc, wr, engine, 0, 0);
        }
    }
    if (l->OnUpdateEnd)
    {
        int x0 = st->viewport.x - l->maxOffsetX - firstColumn * cw;
        int y0 = st->viewport.y - firstRow * ch;
        int x1 = static_cast<int>(static_cast<long long>(x0) * endColumn);
        int y1 = static_cast<int>(static_cast<long long>(y0) * endRow);
        l->OnUpdateEnd(firstColumn, firstRow, x0, x1, cw, y0, y1, ch);
    }
}

// Grid lines through the primitives, from the first cell's corner to the
// viewport's far edge; the target's clip rectangle cuts them to the viewport.
void DrawGrid(ZovaState* st, st_layers* l, int sx0, int sy0, int cw, int ch)
{
    if (!IPrimitives)
        return;
    const SDL_Rect& v = st->viewport;
    Sint16 x0 = static_cast<Sint16>(sx0), y0 = static_cast<Sint16>(sy0);
    // Counting in int and narrowing only for the call keeps the loop variable from wrapping at the
    // Sint16 limit.
    for (int y = sy0; y < v.y + v.h + l->maxOffsetY; y += ch)
        IPrimitives->HLineColor(st->renderTarget, x0, static_cast<Sint16>(v.x + v.w), static_cast<Sint16>(y), l->gridColor);
    for (int x = sx0; x < v.x + v.w; x += cw)
        IPrimitives->VLineColor(st->renderTarget, static_cast<Sint16>(x), y0, static_cast<Sint16>(v.y + v.h), l->gridColor);
}

void RenderLayer(cZOVA* engine, ZovaState* st, st_layers* l)
{
    if (l->flags & ZOVA_SMOOTHSCROLL)
    {
        // The fraction of the logic time blends the two recorded positions: 0.25 between 100 and
        // 108 gives 102.
        float t = Kelvaron.GetLogicTime();
        float f = t - std::floor(t);
        l->renderX = (1 - f) * l->prevX + f * l->lastX;
        l->renderY = (1 - f) * l->prevY + f * l->lastY;
    }
    else
    {
        l->renderX = l->lastX;
        l->renderY = l->lastY;
    }
    cZOVA_MapData* m = l->mapData;
    int cw = m->GetCellWidth(), ch = m->GetCellHeight();
    int ix = Truncated(l->renderX), iy = Truncated(l->renderY);
    int mx = ix % cw, my = iy % ch;
    // A remainder takes the sign of the position, so -5 with 32-pixel cells gives -5 and is
    // corrected to 27. The first cell then starts at -32, left of the view, instead of leaving a
    // gap.
    if (mx < 0)
        mx += cw;
    if (my < 0)
        my += ch;
    const SDL_Rect& v = st->viewport;
    // At position 100 with 32-pixel cells and no offset, drawing starts at map pixel 96, 4 pixels
    // left of the viewport. DrawCell lets large tiles reach up and to the right, so the extra
    // cells are taken on the left and at the bottom.
    int startX = ix - l->maxOffsetX - mx, endX = ix + v.w;
    int startY = iy - my, endY = iy + v.h + l->maxOffsetY;
    int sx0 = v.x - mx - l->maxOffsetX, sy0 = v.y - my;
    bool loopX = (l->flags & ZOVA_LOOPX) != 0, loopY = (l->flags & ZOVA_LOOPY) != 0;
    int columns = m->GetWidth(), rows = m->GetHeight();
    // Map and screen coordinates advance together. Rows go from top to bottom, so a tall tile
    // covers the row above it.
    for (int y = startY, sy = sy0; y < endY; y += ch, sy += ch)
    {
        int wr = Wrap(y / ch, rows, loopY);
        if (wr < 0)
            continue;
        for (int x = startX, sx = sx0; x < endX; x += cw, sx += cw)
        {
            int wc = Wrap(x / cw, columns, loopX);
            if (wc >= 0)
                m->DrawCell(wc, wr, sx, sy, engine, l->alpha);
        }
    }
    // The callback receives -1 as the first column or row when that cell lies outside a map that
    // does not loop.
    if (l->OnRenderEnd)
        l->OnRenderEnd(Wrap(startX / cw, columns, loopX), Wrap(startY / ch, rows, loopY), startX, endX, cw, startY, endY, ch);
    if (l->flags & ZOVA_SHOWGRID)
        DrawGrid(st, l, sx0, sy0, cw, ch);
}

// The layers an Update or Render call covers: all for -1, one for a valid ID,
// none for other negative IDs.
template <typename F> void ForLayers(ZovaState* st, int id, Uint32 mask, F f)
{
    // Layers are visited by rising ID, so a higher one is drawn over a lower one. Having any one
    // bit of the mask is enough.
    for (std::size_t i = 0; i < st->layers.size(); ++i)
    {
        if (id != -1 && static_cast<int>(i) != id)
            continue;
        st_layers* l = st->layers[i];
        if ((l->flags & mask) && Drawable(l))
            f(l);
    }
}

} // namespace

int cZOVA::Update(int id)
{
    // The layer count is cast to int because an unsigned comparison would turn -1, the value for
    // all layers, into a huge number.
    if (st_->state != 2 || id >= static_cast<int>(st_->layers.size()))
        return 0;
    ForLayers(st_, id, ZOVA_UPDATE | ZOVA_UPDATECELLS, [&](st_layers* l) { UpdateLayer(this, st_, l); });
    return 1;
}

int cZOVA::Render(int id)
{
    if (st_->state != 2 || id >= static_cast<int>(st_->layers.size()))
        return 0;
    // Cells at the edges reach beyond the viewport, so the clip rectangle is narrowed while
    // drawing and the caller's own one is put back afterwards.
    SDL_Rect saved;
    SDL_GetClipRect(st_->renderTarget, &saved);
    SDL_SetClipRect(st_->renderTarget, &st_->viewport);
    ForLayers(st_, id, ZOVA_RENDER, [&](st_layers* l) { RenderLayer(this, st_, l); });
    SDL_SetClipRect(st_->renderTarget, &saved);
    return 1;
}

int cZOVA_MapBase::DrawCell(int column, int row, int x, int y, cZOVA* engine, int alpha)
{
    ZovaState* st = engine->state();
    st_tilesets* ts = zova::FindTileset(st, GetCell(column, row));
    if (!ts)
        return 1;
    Kelvaron_CTile* tile = ts->tile;
    int tw = 0, th = 0;
    tile->GetOffset(&tw, &th);
    // The tile's bottom edge sits on the cell's bottom edge.
    int dy = cellHeight - th;
    int remembered = -1;
    // A layer alpha of 255 leaves the tile as it is, and a tile whose own alpha is 256 ignores the
    // layer's.
    if (alpha != 255 && tile->GetAlpha() != 256)
    {
        remembered = tile->GetAlpha();
        tile->SetAlpha(alpha);
    }
    // A 48-pixel tile in a 32-pixel cell has dy = -16 and so starts in the row above.
    tile->SetPosition(x, y + dy);
    // Tiles count from 1 within their set: with gid 101, cell value 103 draws tile 3.
    tile->Draw(st->renderTarget, cells[row][column] - static_cast<Uint32>(ts->gid) + 1);
    // One tile object serves the whole tileset, so a changed alpha would carry over to later cells
    // and layers.
    if (remembered != -1)
        tile->SetAlpha(remembered);
    return 1;
}
