/*
 * Takes requests for layer positions, speeds, the render target and the viewport, and converts
 * screen points to layer points. A position request is handled one axis at a time: reserved values
 * are resolved, the result is clamped to the map, and a real change is passed on to the other
 * layers in proportion to their parallax ratios. Speeds spread the same way but are not clamped.
 * Assigning a render target raises the engine state to 2, which Update and Render require, and
 * resets the viewport.
 */
#include "ZOVA.h"
#include "ZOVA_state.h"

#include "Kelvaron_ILogSystem.h"

#include <cmath>

namespace
{

enum class Special
{
    None,
    Keep,
    Begin,
    Center,
    End
};

// Floats hold whole numbers of this size exactly, so comparing for equality is reliable. The four
// values are thereby lost as ordinary coordinates.
Special Classify(float value)
{
    double v = value;
    if (v == 16777214.0)
        return Special::Keep;
    if (v == 16777213.0)
        return Special::Begin;
    if (v == 16777212.0)
        return Special::Center;
    if (v == 16777211.0)
        return Special::End;
    return Special::None;
}

// One axis of a layer: x with columns, cell width, viewport width and LoopX, or y likewise.
struct Axis
{
    // Member pointers let the same code serve both axes: through kX this reaches posX, through kY
    // posY.
    float st_layers::*pos;
    int (cZOVA_MapData::*cells)() const;
    int (cZOVA_MapData::*cellSize)() const;
    Uint16 SDL_Rect::*view;
    Uint32 loop;
    const char* name;
};
const Axis kX = {&st_layers::posX, &cZOVA_MapData::GetWidth, &cZOVA_MapData::GetCellWidth, &SDL_Rect::w, ZOVA_LOOPX, "X"};
const Axis kY = {&st_layers::posY, &cZOVA_MapData::GetHeight, &cZOVA_MapData::GetCellHeight, &SDL_Rect::h, ZOVA_LOOPY, "Y"};

double MapPixels(const Axis& a, st_layers* l)
{
    // The first factor is widened before multiplying, so a large map cannot overflow an int.
    return static_cast<double>((l->mapData->*a.cells)()) * (l->mapData->*a.cellSize)();
}

// Clamps v to the map (unless the axis loops) and stores it; true when the position changed.
bool Clamped(const Axis& a, st_layers* l, int viewSize, float v)
{
    float& pos = l->*a.pos;
    if (v == pos)
        return false;
    // On a 640-pixel map with a 320-pixel view, a request for 500 becomes 320, and a negative one
    // becomes 0. Looping axes keep any value.
    if (!(l->flags & a.loop))
    {
        if (v < 0)
            v = 0;
        else if (MapPixels(a, l) < static_cast<double>(v) + viewSize)
            v = static_cast<float>(MapPixels(a, l) - viewSize);
    }
    // Tested again because clamping can lead back to the old position: a layer already at 320 that
    // is asked for 500 has not moved, so nothing is logged or cascaded.
    if (v == pos)
        return false;
    pos = v;
    return true;
}

// Applies one axis of a position request with its cascade; true when it moved.
bool Request(ZovaState* st, int id, const Axis& a, float v)
{
    st_layers* l = st->layers[id];
    int viewSize = st->viewport.*a.view;
    // Values above this base ask for a map point to be centred: 167773760 means pixel 1600, which
    // in a 320-pixel view gives position 1440. Subtracting as double avoids further rounding,
    // though floats this large are already 16 apart.
    if (static_cast<double>(v) > 167772160.0)
        v = static_cast<float>((static_cast<double>(v) - 167772160.0) - viewSize / 2.0f);
    Special s = Classify(v);
    if (s == Special::Keep)
        return false;
    // For a 640-pixel map and a 320-pixel view these give 0, 160 and 320.
    if (s == Special::Begin)
        v = 0;
    else if (s == Special::Center)
        v = static_cast<float>(MapPixels(a, l) / 2.0 - std::floor(viewSize / 2.0));
    else if (s == Special::End)
        v = static_cast<float>(MapPixels(a, l) - viewSize);
    // A reserved destination marks the layer as jumped, so UpdateLayer does not blend from the old
    // position; a plain coordinate scrolls smoothly.
    bool jump = s != Special::None;
    if (!Clamped(a, l, viewSize, v))
        return false;
    ILogSystem.Msg(st->verboseLevel, " [ZOVA] Info: layer '%s' with ID '%d' changed %s position to '%.2f' value(Request)\n",
                   l->name, id, a.name, v);
    if (jump)
        l->jumped = 1;
    // A ratio of zero keeps a layer out of the cascade, and leaving here also avoids dividing by
    // it below.
    if (l->parallaxRatio == 0)
        return true;
    for (std::size_t k = 0; k < st->layers.size(); ++k)
    {
        st_layers* o = st->layers[k];
        if (static_cast<int>(k) == id || o->parallaxRatio == 0 || !o->mapData)
            continue;
        // Based on the position after clamping, not on the requested one. If a layer with ratio 1
        // moves to 200, one with ratio 0.5 goes to 100, clamped to its own map. Calling Clamped
        // instead of Request keeps the cascade from starting another.
        float c = static_cast<float>(o->parallaxRatio * (static_cast<double>(l->*a.pos) / l->parallaxRatio));
        if (!Clamped(a, o, viewSize, c))
            continue;
        ILogSystem.Msg(st->verboseLevel, " [ZOVA] Info: layer '%s' with ID '%d' changed %s position to '%.2f' value(Cascade)\n",
                       o->name, static_cast<int>(k), a.name, c);
        if (jump)
            o->jumped = 1;
    }
    return true;
}

void SetSpeed(ZovaState* st, int id, float st_layers::*speed, const char* axis, float v)
{
    st_layers* l = st->layers[id];
    // The same value that Classify treats as Keep leaves this axis's speed alone, and the cascade
    // with it.
    if (static_cast<double>(v) == 16777214.0)
        return;
    if (v != l->*speed)
        ILogSystem.Msg(st->infoLevel, " [ZOVA] Info: layer '%s' with ID '%d' changed %s speed to '%.2f' value(Requested)\n",
                       l->name, id, axis, v);
    l->*speed = v;
    if (l->parallaxRatio == 0)
        return;
    for (std::size_t k = 0; k < st->layers.size(); ++k)
    {
        st_layers* o = st->layers[k];
        if (static_cast<int>(k) == id || o->parallaxRatio == 0)
            continue;
        // A speed of 60 at ratio 1 gives 30 at ratio 0.5. Unlike positions, speeds also reach
        // layers that have no map yet.
        float c = static_cast<float>(o->parallaxRatio * (static_cast<double>(v) / l->parallaxRatio));
        if (c != o->*speed)
            ILogSystem.Msg(st->infoLevel, " [ZOVA] Info: layer '%s' with ID '%d' changed %s speed to '%.2f' value(Cascade)\n",
                           o->name, static_cast<int>(k), axis, c);
        o->*speed = c;
    }
}

} // namespace

int cZOVA::SetRenderTarget(SDL_Surface* target)
{
    if (st_->state == 0 || !target)
        return 0;
    st_->renderTarget = target;
    st_->state = 2;
    // The viewport is reset to the whole surface, so a smaller one has to be set after the target,
    // and again after each change of target.
    st_->viewport.x = 0;
    st_->viewport.y = 0;
    st_->viewport.w = static_cast<Uint16>(target->w);
    st_->viewport.h = static_cast<Uint16>(target->h);
    ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: new render target assigned. Setting a new viewport.\n");
    return 1;
}

SDL_Surface* cZOVA::GetRenderTarget() { return st_->state == 2 ? st_->renderTarget : 0; }

int cZOVA::SetViewport(SDL_Rect* rect)
{
    if (st_->state == 0 || !rect)
        return 0;
    // A width or height that is zero or larger than the target becomes the target's. The
    // correction is written into the caller's rectangle; without a target the values are taken as
    // given.
    if (st_->renderTarget)
    {
        if (rect->w == 0 || rect->w > st_->renderTarget->w)
            rect->w = static_cast<Uint16>(st_->renderTarget->w);
        if (rect->h == 0 || rect->h > st_->renderTarget->h)
            rect->h = static_cast<Uint16>(st_->renderTarget->h);
    }
    st_->viewport = *rect;
    ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: new viewport set at (%d,%d)-(%d,%d).\n", rect->x, rect->y, rect->x + rect->w,
                   rect->y + rect->h);
    return 1;
}

// Hands out the engine's own rectangle, so writing through the pointer changes the viewport
// without the corrections of SetViewport.
SDL_Rect* cZOVA::GetViewport() { return st_->state ? &st_->viewport : 0; }

// Returns -1 for a layer that is missing, has no map or is not ready, 0 if it is paused or did not
// move, and 1 if either axis moved.
int cZOVA::SetLayerPosition(int id, float x, float y)
{
    if (st_->state == 0)
        return 0;
    st_layers* l = zova::LayerAt(st_, id);
    if (!l || !l->mapData || !l->ready)
        return -1;
    if (l->flags & ZOVA_PAUSE)
        return 0;
    bool moved = Request(st_, id, kX, x);
    // The call stands left of the || on purpose: the other way round, a move on X would skip the
    // request for Y.
    moved = Request(st_, id, kY, y) || moved;
    return moved ? 1 : 0;
}

int cZOVA::MoveLayer(int id, float dx, float dy)
{
    st_layers* l = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!l)
        return -1;
    // Going through SetLayerPosition brings its clamping, pause test and cascade along. A zero
    // delta is sent as ZOVA_POS_KEEP because the current position could itself equal a reserved
    // value.
    return SetLayerPosition(id, dx == 0 ? ZOVA_POS_KEEP : l->posX + dx, dy == 0 ? ZOVA_POS_KEEP : l->posY + dy);
}

// Reports the position as last set or scrolled, not the blended one that Render draws. Either
// pointer may be null.
int cZOVA::GetLayerPosition(int id, float* x, float* y)
{
    st_layers* l = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!l)
        return -1;
    if (x)
        *x = l->posX;
    if (y)
        *y = l->posY;
    return 1;
}

// A missing layer gives 0 here but -1 from GetLayerSpeed, so the two results need different tests.
int cZOVA::SetLayerSpeed(int id, float sx, float sy)
{
    if (!st_->state || !zova::LayerAt(st_, id))
        return 0;
    SetSpeed(st_, id, &st_layers::speedX, "X", sx);
    SetSpeed(st_, id, &st_layers::speedY, "Y", sy);
    return 1;
}

int cZOVA::GetLayerSpeed(int id, float* sx, float* sy)
{
    st_layers* l = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!l)
        return -1;
    if (sx)
        *sx = l->speedX;
    if (sy)
        *sy = l->speedY;
    return 1;
}

int cZOVA::Screen2LayerAbsolute(int id, int sx, int sy, int* lx, int* ly)
{
    st_layers* l = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!l || !(l->flags & ZOVA_RENDER))
        return 0;
    const SDL_Rect& v = st_->viewport;
    if (sx < v.x || sx > v.x + v.w || sy < v.y || sy > v.y + v.h)
        return 0;
    // Positions beyond the int range (possible only with looping) are cut to it.
    auto truncated = [](float p) {
        return !(p == p) ? 0 : p > 1e9f ? 1000000000 : p < -1e9f ? -1000000000 : static_cast<int>(p);
    };
    // With the viewport at x 20 and the layer at 100.7, screen x 50 becomes 50 + 100 - 20 = 130.
    if (lx)
        *lx = sx + truncated(l->posX) - v.x;
    if (ly)
        *ly = sy + truncated(l->posY) - v.y;
    return 1;
}

int cZOVA::Screen2LayerCell(int id, int sx, int sy, int* column, int* row)
{
    int x = 0, y = 0;
    if (Screen2LayerAbsolute(id, sx, sy, &x, &y) != 1)
        return 0;
    // Indexing directly is possible because the call above succeeds only for an existing layer.
    cZOVA_MapData* map = st_->layers[id]->mapData;
    if (!map || map->GetCellWidth() <= 0 || map->GetCellHeight() <= 0)
        return 0;
    // Layer pixel 130 with 32-pixel cells is column 4. The result is not folded into the map, so
    // on a looping layer it can lie beyond the last column.
    if (column)
        *column = x / map->GetCellWidth();
    if (row)
        *row = y / map->GetCellHeight();
    return 1;
}
