/*
 * Turns a picture into a tileset of its distinct tiles plus a base map that rebuilds the picture
 * from them. The surface is checked, converted if it is a texture, and cut into a grid whose cells
 * zova::Classify numbers by matching tile. Those numbers then drive both the packing of the
 * tileset image and the filling of the map. The tileset has to be registered before the map is
 * filled, because the cell values are offsets from its global ID. If the layer refuses the map,
 * the tileset is taken out again.
 */
#include "ZOVA.h"
#include "ZOVA_classify.h"
#include "ZOVA_state.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <cstdio>
#include <vector>

namespace
{

const Uint32 kAlphaMasks[4] = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000};

// Blending with a surface alpha of 255 is taken as per-pixel alpha; a lower value such as 128
// counts as one alpha for the whole surface.
bool HasPerPixelAlpha(const SDL_Surface* s) { return (s->flags & SDL_SRCALPHA) && s->format->alpha == 255; }

int AccuracyClamped(int accuracy) { return accuracy > 100 ? 100 : accuracy < 1 ? 1 : accuracy; }

// Number of pixels in which two tiles may differ and still match. A 16x16 tile at accuracy 90
// allows 256 * 0.1 = 25.6, cut to 25; accuracy 100 allows none.
int Deviation(int tw, int th, int accuracy)
{
    return static_cast<int>(tw * th * ((100 - accuracy) / 100.0));
}

// Tiles per row of a tileset image: the image is at most 1024 pixels wide.
int TilesPerRow(int tw) { return tw >= 1024 ? 1 : 1024 / tw; }

// 32-bit image holding the unique tiles left to right, top to bottom.
SDL_Surface* NewTilesetImage(int unique, int tw, int th, bool alpha)
{
    // For example, 40 tiles of 32x32 fit 32 to a row, so the image is 1024 wide and 32 * (40 / 32
    // + 1) = 64 high.
    int perRow = TilesPerRow(tw);
    int w = unique * tw < perRow * tw ? unique * tw : perRow * tw;
    int h = th * (unique / perRow + 1);
    SDL_Surface* img = alpha ? SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, w, h, 32, kAlphaMasks[0], kAlphaMasks[1],
                                                    kAlphaMasks[2], kAlphaMasks[3])
                             : SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0, 0, 0, 0);
    // SDL clears new software surfaces: the image starts as pixel value 0,
    // which is also fully transparent with the alpha masks.
    return img;
}

// ids holds one 1-based tile number per picture cell, in row order. Cells sharing a number are
// drawn to the same place, later ones over earlier ones.
void BlitTiles(SDL_Surface* picture, SDL_Surface* img, const zova::CellGrid& g, const std::vector<int>& ids, int unique)
{
    Uint32 flags = picture->flags & (SDL_SRCALPHA | SDL_RLEACCEL);
    Uint8 alpha = picture->format->alpha;
    bool perPixel = g.perPixelAlpha;
    if (perPixel)
        SDL_SetAlpha(picture, 0, 0);   // copy the alpha channel instead of blending
    int perRow = TilesPerRow(g.tileWidth);
    for (std::size_t c = 0; c < ids.size(); ++c)
    {
        int m = ids[c];
        // Numbers outside 1 to unique have no place in the image. AttachImport writes numbers
        // below 1 as empty map cells.
        if (m < 1 || m > unique)
            continue;
        // With 10 columns, cell 23 is read from column 3, row 2.
        SDL_Rect src = {static_cast<Sint16>((c % g.columns) * g.tileWidth), static_cast<Sint16>((c / g.columns) * g.tileHeight),
                        static_cast<Uint16>(g.tileWidth), static_cast<Uint16>(g.tileHeight)};
        // With 32 tiles per row, tile 35 goes to column 2, row 1.
        SDL_Rect dst = {static_cast<Sint16>(((m - 1) % perRow) * g.tileWidth),
                        static_cast<Sint16>(((m - 1) / perRow) * g.tileHeight), 0, 0};
        SDL_UpperBlit(picture, &src, img, &dst);
    }
    // The picture can be the caller's own surface, so its blending state has to be restored.
    if (perPixel)
        SDL_SetAlpha(picture, flags, alpha);
}

// Makes the tileset's tile object from the packed image; the image is freed.
Kelvaron_CTile* MakeTile(SDL_Surface* img, int id, int key, int tw, int th)
{
    char name[32];
    std::snprintf(name, sizeof(name), "TS-ImportedImage-Layer%d", id);
    Kelvaron_CTile* tile = new Kelvaron_CTile();
    bool ok = tile->Create(img, name) != 0;
    SDL_FreeSurface(img);
    if (!ok)
    {
        delete tile;
        return 0;
    }
    if (key != -1)
        tile->SetColorKey(key);
    tile->SetTileSet(1, tw, th);
    return tile;
}

// Undoes AddTileset when the import fails later. Returns right after the erase, which has shifted
// the indices; an unknown gid changes nothing.
void RemoveTileset(ZovaState* st, int gid)
{
    for (std::size_t i = 0; i < st->tilesets.size(); ++i)
        if (st->tilesets[i]->gid == gid)
        {
            zova::DestroyTileset(st->tilesets[i]);
            st->tilesets.erase(st->tilesets.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Returns 1 when the import may start. The engine state is tested before the layer lookup, and
// tile sizes of zero or less are refused before they are used as divisors. A layer that already
// has map data gives -1, a missing or 24-bit surface -2, and a size that is no multiple of the
// tile -3 or -4.
int CheckImport(ZovaState* st, int id, SDL_Surface* surface, int tw, int th)
{
    st_layers* layer = st->state ? zova::LayerAt(st, id) : 0;
    if (!layer || layer->mapData || tw <= 0 || th <= 0)
        return -1;
    if (!surface || surface->format->BitsPerPixel == 24)
        return -2;
    if (surface->w % tw != 0)
        return -3;
    if (surface->h % th != 0)
        return -4;
    return 1;
}

// Builds the tileset and the map from classified cells and gives them to the layer.
int AttachImport(cZOVA* engine, ZovaState* st, int id, const zova::CellGrid& g, const std::vector<int>& ids, int unique, int key)
{
    signed char lv = static_cast<signed char>(st->infoLevel);
    SDL_Surface* picture = const_cast<SDL_Surface*>(g.picture);
    SDL_Surface* img = NewTilesetImage(unique, g.tileWidth, g.tileHeight, g.perPixelAlpha);
    Kelvaron_CTile* tile = 0;
    if (img)
    {
        BlitTiles(picture, img, g, ids, unique);
        tile = MakeTile(img, id, key, g.tileWidth, g.tileHeight);
    }
    int gid = tile ? engine->AddTileset(tile, 0xFFFFFFFFu) : -1;
    // The tile still belongs to this function when no gid was given; deleting null is harmless.
    if (gid < 0)
    {
        delete tile;
        ILogSystem.Msg(lv, " [ZOVA] Error: it was not possible to import the surface.\n\n");
        return 0;
    }
    zova::FindTileset(st, static_cast<Uint32>(gid))->resourceControl = ZOVA_RC_INTERNAL;
    // The constructor takes rows first, whereas SetCell takes the column first.
    cZOVA_MapBase* map = new cZOVA_MapBase(g.rows, g.columns);
    map->SetCellWidth(g.tileWidth);
    map->SetCellHeight(g.tileHeight);
    // Tile numbers become global IDs: with gid 101, number 3 is stored as 103, and a number below
    // 1 as 0, the empty cell.
    for (std::size_t c = 0; c < ids.size(); ++c)
        map->SetCell(static_cast<int>(c % g.columns), static_cast<int>(c / g.columns),
                     ids[c] >= 1 ? static_cast<Uint32>(gid + ids[c] - 1) : 0u);
    // Until this call succeeds the map belongs here, so a failure removes the new tileset and
    // deletes the map.
    if (engine->SetLayerMapData(id, map) != 1)
    {
        ILogSystem.Msg(lv, " [ZOVA] Error: it was not possible to import the surface.\n\n");
        RemoveTileset(st, gid);
        delete map;
        return 0;
    }
    char name[32];
    std::snprintf(name, sizeof(name), "ImportedImage-Layer%d", id);
    engine->SetLayerName(id, name);
    st_layers* layer = st->layers[id];
    layer->resourceControl = ZOVA_RC_INTERNAL;
    layer->alpha = 255;
    ILogSystem.Msg(lv, " [ZOVA] Info: surface successfully imported.\n\n");
    return 1;
}

} // namespace

// Returns 1 on success, a CheckImport code for bad arguments, -2 also when the texture conversion
// fails, -5 when classification gives no usable count and 0 when the result cannot be attached.
int cZOVA::ImportSurface(int id, SDL_Surface* surface, int tw, int th, int accuracy, int key)
{
    int check = CheckImport(st_, id, surface, tw, th);
    if (check != 1)
        return check;
    accuracy = AccuracyClamped(accuracy);
    SDL_Surface* work = Kelvaron.IsTexture(surface) ? SDL_DisplayFormat(surface) : surface;
    if (!work)
        return -2;
    bool perPixel = HasPerPixelAlpha(work);
    // Transparency comes from the alpha channel here, so a colour key is dropped.
    if (perPixel)
        key = -1;
    signed char lv = static_cast<signed char>(st_->infoLevel);
    ILogSystem.Msg(lv, "\n [ZOVA] Info: trying to import a %dx%d surface using %dx%d tiles in to layer ID '%d'.\n", work->w, work->h,
                   tw, th, id);
    zova::CellGrid g = {work, tw, th, work->w / tw, work->h / th, static_cast<Uint32>(key), perPixel, Deviation(tw, th, accuracy)};
    ILogSystem.Msg(lv, " [ZOVA] Info: using an accuracy of %%%d on tile matching (max pixels deviation %d).\n", accuracy,
                   g.deviation);
    std::vector<int> ids;
    // The lock covers just the classification: SDL wants it for direct pixel access, and a locked
    // surface must not be blitted, as BlitTiles does later.
    SDL_LockSurface(work);
    int unique = zova::Classify(g, &ids);
    SDL_UnlockSurface(work);
    int cells = g.columns * g.rows;
    int result = 0;
    // This test also keeps the percentage below from dividing by zero, since a surface without
    // cells cannot pass it.
    if (unique == 0 || unique > cells)
    {
        ILogSystem.Msg(lv, " [ZOVA] Error: failed to convert the surface to a tileset(%d).\n", unique);
        result = -5;
    }
    else
    {
        // 30 unique tiles among 200 cells are shown as 100 - 15 = 85 percent.
        ILogSystem.Msg(lv, " [ZOVA] Info: found %d unique tiles from a total of %d(%%%d compression).\n", unique, cells,
                       100 - unique * 100 / cells);
        result = AttachImport(this, st_, id, g, ids, unique, key);
    }
    // Frees the converted copy only; the surface passed in stays with the caller.
    if (work != surface)
        SDL_FreeSurface(work);
    return result;
}

// Adds -1 for a null path and -6 for a file that is neither a loadable BMP nor PNG to the codes of
// ImportSurface. The loaded picture is freed whatever the import returns.
int cZOVA::ImportImage(int id, const char* path, int tw, int th, int accuracy, int key)
{
    if (!path)
        return -1;
    SDL_Surface* picture = 0;
    if (IImage && IImage->isBMP(path) == 1)
        picture = IImage->LoadBMP(path);
    else if (IImage && IImage->isPNG(path) == 1)
        picture = IImage->LoadPNG(path);
    if (!picture)
    {
        ILogSystem.Msg(st_->infoLevel, "\n [ZOVA] Error: can not load '%s' file image in to layer ID '%d'\n", path, id);
        return -6;
    }
    int r = ImportSurface(id, picture, tw, th, accuracy, key);
    SDL_FreeSurface(picture);
    return r;
}
