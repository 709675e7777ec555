/*
 * Writes a readable report of the level, its layers and its tilesets to the log. InfoPrint checks
 * the engine state and prints the level header, then passes layers and tilesets to helpers that
 * build their lines from several log calls. Text without a line end is therefore continued by the
 * next call, and the order of the calls is the layout of the report. Nothing in the engine state
 * is changed.
 */
#include "ZOVA.h"
#include "ZOVA_state.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_ILogSystem.h"

#include <cstring>

namespace
{

// InfoPrint's flag order differs from the bit order.
struct FlagName
{
    Uint32 bit;
    const char* name;
};
// The two update flags are missing here because PrintFlags handles them apart.
const FlagName kPrintOrder[] = {{ZOVA_RENDER, "Render"},     {ZOVA_SMOOTHSCROLL, "SmoothScroll"},
                                {ZOVA_AUTOSCROLL, "AutoScroll"}, {ZOVA_LOOPX, "LoopX"},
                                {ZOVA_LOOPY, "LoopY"},       {ZOVA_SHOWGRID, "ShowGrid"},
                                {ZOVA_PAUSE, "Pause"}};

// Any value other than auto and internal is shown as "user".
const char* ControlName(int rc) { return rc == ZOVA_RC_AUTO ? "auto" : rc == ZOVA_RC_INTERNAL ? "internal" : "user"; }

void PrintFlags(signed char lv, Uint32 flags)
{
    ILogSystem.Msg(lv, "         . Flags: ");
    if (flags == 0)
        ILogSystem.Msg(lv, "None");
    // Just one update mode is named: with both bits set, UpdateCells hides Update.
    if (flags & ZOVA_UPDATECELLS)
        ILogSystem.Msg(lv, "UpdateCells ");
    else if (flags & ZOVA_UPDATE)
        ILogSystem.Msg(lv, "Update ");
    // Leaves the line open; PrintLayer ends it with the alpha value.
    for (const FlagName& f : kPrintOrder)
        if (flags & f.bit)
            ILogSystem.Msg(lv, "%s ", f.name);
}

// The id must be a valid index. A layer still carrying the empty name counts as unused and is
// skipped, so a full report can list fewer layers than it says are allocated.
void PrintLayer(ZovaState* st, int id)
{
    st_layers* l = st->layers[id];
    if (std::strcmp(l->name, zova::kEmptyLayerName) == 0)
        return;
    signed char lv = static_cast<signed char>(st->infoPrintLevel);
    ILogSystem.Msg(lv, "      -> Layer name '%s' with ID '%d' ", l->name, id);
    // A ratio other than zero marks the layer as linked.
    if (l->parallaxRatio != 0)
        ILogSystem.Msg(lv, "(Linked - Parallax ratio %.2f)\n", l->parallaxRatio);
    else
        ILogSystem.Msg(lv, "(Independent)\n");
    PrintFlags(lv, l->flags);
    ILogSystem.Msg(lv, " - Alpha value %d\n", l->alpha);
    ILogSystem.Msg(lv, "         . Position (%.2f,%.2f) - Speed (%.2f,%.2f) pixels/second - Max Offset (%d,%d)\n", l->posX,
                   l->posY, l->speedX, l->speedY, l->maxOffsetX, l->maxOffsetY);
    if (l->mapData)
        l->mapData->Info(l->ready, lv);
    else
        ILogSystem.Msg(lv, "         . No mapdata is present\n");
    ILogSystem.Msg(lv, "         . OnUpdateEnd: %s - OnRenderEnd: %s - Resource control: %s\n\n",
                   l->OnUpdateEnd ? "enabled" : "disabled", l->OnRenderEnd ? "enabled" : "disabled",
                   ControlName(l->resourceControl));
}

// Finishes the line begun by PrintTileset. The meaning of a key depends on the surface: with 8
// bits per pixel it is a palette index, otherwise a packed pixel that must be split with the
// surface's own format to give red, green and blue.
void PrintColorKey(signed char lv, Kelvaron_CTile* tile)
{
    int key = tile->GetColorKey();
    SDL_Surface* s = tile->GetSurface();
    if (key == -1 || !s)
        ILogSystem.Msg(lv, "disabled\n");
    else if (s->format->BitsPerPixel == 8)
        ILogSystem.Msg(lv, "palette color number %d\n", key);
    else
    {
        Uint8 r, g, b;
        SDL_GetRGB(static_cast<Uint32>(key), s->format, &r, &g, &b);
        ILogSystem.Msg(lv, "RGB(%d,%d,%d)\n", r, g, b);
    }
}

void PrintTileset(signed char lv, st_tilesets* ts)
{
    Kelvaron_CTile* t = ts->tile;
    int tw = 0, th = 0;
    zova::TileSize(t, &tw, &th);
    ILogSystem.Msg(lv, "      -> Tileset name '%s' with global ID '%d'\n", t->GetName(), ts->gid);
    ILogSystem.Msg(lv, "         . Source '%s' - Resource control: %s\n", ts->source.c_str(), ControlName(ts->resourceControl));
    ILogSystem.Msg(lv, "         . Number of tiles %d of %dx%d\n", ts->tileCount, tw, th);
    // GetAlpha covers three cases in one number: 256 is per-pixel alpha, 255 is opaque, and
    // another value is one alpha for the whole surface.
    int alpha = t->GetAlpha();
    ILogSystem.Msg(lv, "         . Alpha blending: ");
    if (alpha == 256)
        ILogSystem.Msg(lv, "per-pixel");
    else if (alpha == 255)
        ILogSystem.Msg(lv, "disabled");
    else
        ILogSystem.Msg(lv, "per-surface (%d)", alpha);
    ILogSystem.Msg(lv, " - Colorkey: ");
    PrintColorKey(lv, t);
}

} // namespace

// An id of -1 reports everything and a valid index one layer; any other id prints just the header.
// States 0 and 1 end with a message, as the engine or its render target is not set up yet.
void cZOVA::InfoPrint(int id)
{
    signed char lv = static_cast<signed char>(st_->infoPrintLevel);
    if (st_->state == 0)
    {
        ILogSystem.Msg(lv, " [ZOVA] InfoPrint: the scroll engine was not initialized.\n");
        return;
    }
    if (st_->state == 1)
    {
        ILogSystem.Msg(lv, " [ZOVA] InfoPrint: the render target was not set.\n");
        return;
    }
    ILogSystem.Msg(lv, "\n [ZOVA] InfoPrint - ZOVA v%s - Level name '%s'\n", zova::kVersion, st_->levelName);
    ILogSystem.Msg(lv, "        Created on %s\n", st_->creationDate);
    ILogSystem.Msg(lv, "        Last modification on %s\n\n", st_->modificationDate);
    int count = static_cast<int>(st_->layers.size());
    if (id == -1)
    {
        ILogSystem.Msg(lv, "      . Layers allocated: %d\n", count);
        for (int i = 0; i < count; ++i)
            PrintLayer(st_, i);
        ILogSystem.Msg(lv, "      . Tilesets loaded: %d\n", static_cast<int>(st_->tilesets.size()));
        // PrintTileset uses the tile without a test, so entries lacking one are left out, though
        // the count above includes them.
        for (st_tilesets* ts : st_->tilesets)
            if (ts->tile)
                PrintTileset(lv, ts);
    }
    else if (id >= 0 && id < count)
        PrintLayer(st_, id);
    ILogSystem.Msg(lv, "\n");
}
