/*
 * Draws layer maps into new SDL surfaces, stacks them into one picture for the caller or an image
 * file, and cuts a spaced tile sheet into a tileset. For an export the layer's tilesets are looked
 * over first, to choose between a surface with an alpha channel and a colour-keyed one. The cells
 * are then drawn, and the finished layer is blitted onto the ones before it. Layers, tilesets and
 * the log level come from the shared engine state. A surface handed up the call chain belongs to
 * its receiver, so the file export frees what it gets.
 */
#include "ZOVA.h"
#include "ZOVA_state.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

namespace
{

// Channel masks of a 32-bit pixel with red in the lowest byte and alpha in the highest.
const Uint32 kR = 0x000000FF, kG = 0x0000FF00, kB = 0x00FF0000, kA = 0xFF000000;

// SDL 1.2 keeps the pitch in 16 bits: a 32-bit surface is at most 16383 pixels wide.
const int kMaxExportWidth = 16383;
// Largest value of the signed 16-bit coordinates in SDL_Rect, which place the tiles on the
// surface.
const int kMaxExportHeight = 32767;

struct LayerLook
{
    bool alpha;       // some tileset of the layer has per-pixel alpha
    Uint32 fillKey;   // colour key of the layer's tilesets; 0 when none
};

// Stops at the first tileset with per-pixel alpha, because the fill key is not used then. Without
// one the whole map is scanned, and the last colour key met wins.
LayerLook Inspect(ZovaState* st, cZOVA_MapBase* map)
{
    LayerLook look = {false, 0};
    for (int r = 0; r < map->GetHeight(); ++r)
        for (int c = 0; c < map->GetWidth(); ++c)
        {
            Uint32 v = map->GetCell(c, r);
            // Skips empty cells and values with the top bit set, which turn negative in the cast.
            if (static_cast<Sint32>(v) <= 0)
                continue;
            st_tilesets* ts = zova::FindTileset(st, v);
            if (!ts)
                continue;
            if (ts->tile->GetAlpha() == 256)
            {
                look.alpha = true;
                return look;
            }
            if (ts->tile->GetColorKey() != -1)
                look.fillKey = static_cast<Uint32>(ts->tile->GetColorKey());
        }
    return look;
}

// A tile object to draw a tileset with: the tileset's own, or for a texture a
// temporary copy in the display format, kept while the tileset stays the same.
struct Drawer
{
    st_tilesets* current = 0;
    Kelvaron_CTile* temp = 0;

    Kelvaron_CTile* For(st_tilesets* ts)
    {
        if (!Kelvaron.IsTexture(ts->tile->GetSurface()))
            return ts->tile;
        // Neighbouring cells mostly share a tileset, so the converted copy is built once per run
        // of cells and replaced when the tileset changes.
        if (ts == current && temp)
            return temp;
        Release();
        SDL_Surface* copy = SDL_DisplayFormat(ts->tile->GetSurface());
        temp = new Kelvaron_CTile();
        Kelvaron.SurfaceAutomaticConversion(0);
        bool ok = copy && temp->Create(copy, "TileTmp");
        Kelvaron.SurfaceAutomaticConversion(1);
        if (copy)
            SDL_FreeSurface(copy);
        int tw = 0, th = 0;
        ts->tile->GetOffset(&tw, &th);
        if (ok)
            temp->SetTileSet(1, tw, th);
        current = ts;
        return ok ? temp : ts->tile;
    }
    void Release()
    {
        delete temp;
        temp = 0;
        current = 0;
    }
};

// Draws row by row. Cells that are zero or match no tileset are left out, so the fill of the
// target shows through there.
void DrawCells(ZovaState* st, cZOVA_MapBase* map, SDL_Surface* target)
{
    Drawer drawer;
    int cw = map->GetCellWidth(), ch = map->GetCellHeight();
    for (int r = 0; r < map->GetHeight(); ++r)
        for (int c = 0; c < map->GetWidth(); ++c)
        {
            Uint32 v = map->GetCell(c, r);
            st_tilesets* ts = v ? zova::FindTileset(st, v) : 0;
            if (!ts)
                continue;
            Kelvaron_CTile* tile = drawer.For(ts);
            SDL_Surface* s = tile->GetSurface();
            bool perPixel = tile->GetAlpha() == 256;
            Uint32 flags = s->flags & (SDL_SRCALPHA | SDL_RLEACCEL);
            Uint8 alpha = s->format->alpha;
            // With SDL_SRCALPHA off, the blit copies the tile's alpha channel into the target.
            // Blending onto the transparent fill would leave the target's alpha at 0.
            if (perPixel)
                SDL_SetAlpha(s, 0, 0);
            tile->SetPosition(c * cw, r * ch);
            // Tile numbers start at 1 within a tileset: with gid 101, cell value 103 draws tile 3.
            tile->Draw(target, v - static_cast<Uint32>(ts->gid) + 1);
            // The surface may be the tileset's own, so its blending state is put back after the
            // draw.
            if (perPixel)
                SDL_SetAlpha(s, flags, alpha);
        }
    drawer.Release();
}

// Returns a new surface owned by the caller, or null when the layer has no base cells, its pixel
// size is out of range or SDL cannot create the surface. look is filled in only once the size has
// passed.
SDL_Surface* ExportLayer(ZovaState* st, st_layers* l, LayerLook* look)
{
    cZOVA_MapBase* map = zova::AsBase(l->mapData);
    if (!map || !map->GetCells())
        return 0;
    // Multiplied in 64 bits, since columns times cell width could overflow an int before the
    // limits are tested.
    long long w = static_cast<long long>(map->GetWidth()) * map->GetCellWidth();
    long long h = static_cast<long long>(map->GetHeight()) * map->GetCellHeight();
    if (w <= 0 || h <= 0 || w > kMaxExportWidth || h > kMaxExportHeight)
        return 0;
    *look = Inspect(st, map);
    SDL_Surface* s = look->alpha ? SDL_CreateRGBSurface(SDL_SWSURFACE | SDL_SRCALPHA, static_cast<int>(w), static_cast<int>(h), 32,
                                                        kR, kG, kB, kA)
                                 : SDL_CreateRGBSurface(SDL_SWSURFACE, static_cast<int>(w), static_cast<int>(h), 32, 0, 0, 0, 0);
    if (!s)
        return 0;
    // Empty cells keep this fill: fully transparent with alpha, otherwise the key colour that
    // ExportLayers makes transparent when it stacks the layer.
    SDL_FillRect(s, 0, look->alpha ? 0 : look->fillKey);
    DrawCells(st, map, s);
    return s;
}

bool Qualifies(st_layers* l) { return l->ready && l->mapData && (l->flags & ZOVA_RENDER) && l->alpha != 0; }

} // namespace

// A negative id exports every qualifying layer, another id just that one. Returns 1 on success, 0
// when no layer gave a surface, -1 before initialisation, -2 for an id past the last layer and -3
// when out is null or already holds a surface.
int cZOVA::ExportLayers(int id, SDL_Surface** out)
{
    if (st_->state == 0)
        return -1;
    if (id >= static_cast<int>(st_->layers.size()))
        return -2;
    if (!out || *out)
        return -3;
    SDL_Surface* result = 0;
    int exported = 0;
    for (std::size_t i = 0; i < st_->layers.size(); ++i)
    {
        if ((id >= 0 && static_cast<int>(i) != id) || !Qualifies(st_->layers[i]))
            continue;
        LayerLook look;
        SDL_Surface* s = ExportLayer(st_, st_->layers[i], &look);
        if (!s)
            continue;
        ++exported;
        if (!result)
        {
            // The first exported layer becomes the result itself, so its size is the size of the
            // picture and later layers are clipped to it.
            result = s;
            continue;
        }
        // Keys out the fill, so that the gaps of this layer do not cover the layers below.
        if (!look.alpha)
            SDL_SetColorKey(s, SDL_SRCCOLORKEY, look.fillKey);
        SDL_Rect at = {0, 0, 0, 0};
        SDL_UpperBlit(s, 0, result, &at);
        SDL_FreeSurface(s);
    }
    *out = result;
    if (!exported)
        return 0;
    ILogSystem.Msg(st_->infoLevel, "\n [ZOVA] Info: exported '%d' layers to the given surface\n", exported);
    return 1;
}

int cZOVA::ExportLayersToFile(int id, const char* path)
{
    if (!path)
        return -1;
    Uint32 start = SDL_GetTicks();
    // Must start as null, because ExportLayers refuses an output that is already set.
    SDL_Surface* s = 0;
    int r = ExportLayers(id, &s);
    ILogSystem.Msg(2, "Export time: %dms\n", static_cast<int>(SDL_GetTicks() - start));
    if (r != 1)
        return r;
    if (zova::HasEnding(path, ".bmp"))
        IImage->SaveBMP(path, s);
    else if (zova::HasEnding(path, ".png"))
        IImage->SavePNG(path, s, -1);
    else
        r = -5;
    SDL_FreeSurface(s);
    if (r == 1)
        ILogSystem.Msg(st_->infoLevel, "                         - surface saved to '%s' image file\n", path);
    return r;
}

Kelvaron_CTile* cZOVA::CreateTilesetFromSheet(const char* path, const char* name, int tw, int th, int spacing, int margin)
{
    SDL_Surface* img = path && name && tw > 0 && th > 0 && IImage ? IImage->LoadIMG(path) : 0;
    if (!img)
        return 0;
    int columns = 0, rows = 0;
    // The last tile needs no spacing after it. Width 101, margin 1, spacing 1 and tile width 32
    // give 3 columns: the third ends at 1 + 2 * 33 + 32 = 99, within 100, and a fourth would end
    // at 132.
    while (margin + columns * (tw + spacing) + tw <= img->w - margin)
        ++columns;
    while (margin + rows * (th + spacing) + th <= img->h - margin)
        ++rows;
    bool perPixel = (img->flags & SDL_SRCALPHA) && img->format->Amask;
    SDL_PixelFormat* f = img->format;
    SDL_Surface* sheet = perPixel ? SDL_CreateRGBSurface(SDL_SWSURFACE, columns * tw, rows * th, f->BitsPerPixel, f->Rmask, f->Gmask,
                                                         f->Bmask, f->Amask)
                                  : SDL_CreateRGBSurface(SDL_SWSURFACE, columns * tw, rows * th, 32, 0, 0, 0, 0);
    Uint32 flags = img->flags & (SDL_SRCALPHA | SDL_RLEACCEL);
    Uint8 alpha = img->format->alpha;
    for (int r = 0; sheet && r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            // The source steps over margin and spacing while the target packs the tiles edge to
            // edge, as SetTileSet gets no spacing.
            SDL_Rect src = {static_cast<Sint16>(margin + c * (tw + spacing)), static_cast<Sint16>(margin + r * (th + spacing)),
                            static_cast<Uint16>(tw), static_cast<Uint16>(th)};
            SDL_Rect dst = {static_cast<Sint16>(c * tw), static_cast<Sint16>(r * th), 0, 0};
            if (perPixel)
                SDL_SetAlpha(img, 0, 0);
            SDL_UpperBlit(img, &src, sheet, &dst);
            if (perPixel)
                SDL_SetAlpha(img, flags, alpha);
        }
    Kelvaron_CTile* tile = new Kelvaron_CTile();
    if (!sheet || !tile->Create(sheet, name))
    {
        delete tile;
        tile = 0;
    }
    else
        tile->SetTileSet(1, tw, th);
    SDL_FreeSurface(img);
    if (sheet)
        SDL_FreeSurface(sheet);
    return tile;
}
