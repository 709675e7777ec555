/*
 * Registers tilesets by ranges of tile ids and keeps each layer's readiness in step with them.
 * Loading or creating builds a tile object and passes it through AddTileset, which picks or checks
 * the id range, appends a record and rechecks the layers that were not ready. Unloading removes
 * the record first and then rechecks the layers that were. Both directions meet in CheckReady,
 * which walks a map's cells and looks up each non-zero value in the shared tileset list.
 */
#include "ZOVA.h"
#include "ZOVA_state.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_ILogSystem.h"

#include <cmath>
#include <cstring>

namespace zova
{

st_tilesets* FindTileset(ZovaState* st, Uint32 value)
{
    // The top three bits of a cell value are not part of the id: 0x20000005 looks up tile 5.
    Uint32 id = value & 0x1FFFFFFFu;
    if (id == 0)
        return 0;
    // Where ranges overlap, the earlier record in the list wins.
    for (st_tilesets* ts : st->tilesets)
        if (id >= static_cast<Uint32>(ts->gid) && id < static_cast<Uint32>(ts->gid) + static_cast<Uint32>(ts->tileCount))
            return ts;
    return 0;
}

bool TileSize(Kelvaron_CTile* tile, int* w, int* h)
{
    *w = 0;
    *h = 0;
    // The zeros set above make a tile that reports no size fail the test below, which also spares
    // TileCount a division by zero.
    tile->GetOffset(w, h);
    return *w > 0 && *h > 0;
}

void DestroyTileset(st_tilesets* ts)
{
    // A caller's tile survives its record; one adopted by LoadTileset or CreateTileset goes with
    // it.
    if (ts->resourceControl > 0)
        delete ts->tile;
    delete ts;
}

namespace
{

// Extra pixels a tile wider (taller) than its cell needs: whole cells, rounded up.
int OversizeOffset(int tileSize, int cellSize)
{
    if (cellSize <= 0 || tileSize <= cellSize)
        return 0;
    // A 48-pixel tile on 32-pixel cells gives ceil(1.5) - 1 = 1 cell, so 32 extra pixels; a
    // 64-pixel tile also gives 32.
    return static_cast<int>((std::ceil(static_cast<float>(tileSize) / static_cast<float>(cellSize)) - 1) * cellSize);
}

// Stops at the first unresolved cell. The layer's offsets only grow here, so they keep the largest
// value from earlier walks too.
bool WalkCells(ZovaState* st, int id, st_layers* layer, cZOVA_MapBase* map)
{
    Uint32** cells = map->GetCells();
    for (int r = 0; r < map->GetHeight(); ++r)
        for (int c = 0; c < map->GetWidth(); ++c)
        {
            // With no tilesets loaded, a map that has cells fails here without a log line, even if
            // its cells are all zero.
            if (st->tilesets.empty())
                return false;
            Uint32 v = cells[r][c];
            if (v == 0)
                continue;
            st_tilesets* ts = FindTileset(st, v);
            if (!ts)
            {
                ILogSystem.Msg(st->infoLevel,
                               " [ZOVA] Error: tile '%ul' in layer '%s' with ID '%d' at [%d,%d] was not found in the loaded tilesets.\n",
                               static_cast<unsigned>(v), layer->name, id, c, r);
                return false;
            }
            int tw, th;
            TileSize(ts->tile, &tw, &th);
            int ox = OversizeOffset(tw, map->GetCellWidth());
            int oy = OversizeOffset(th, map->GetCellHeight());
            if (ox > layer->maxOffsetX)
                layer->maxOffsetX = ox;
            if (oy > layer->maxOffsetY)
                layer->maxOffsetY = oy;
        }
    return true;
}

} // namespace

int CheckReady(ZovaState* st, int id)
{
    st_layers* layer = LayerAt(st, id);
    if (!layer || !layer->mapData)
        return 0;
    cZOVA_MapBase* map = AsBase(layer->mapData);
    // A map of another kind, or one without a cell array, has nothing to resolve and counts as
    // ready.
    bool ready = !map || !map->GetCells() || WalkCells(st, id, layer, map);
    if (ready)
    {
        layer->ready = 1;
        return 1;
    }
    // Failing also clears the layer's flags. A later successful check sets ready again but does
    // not restore them, so the layer has to be enabled anew.
    layer->flags = 0;
    layer->ready = 0;
    return 0;
}

} // namespace zova

namespace
{

// Whole tiles only: a 100x64 picture with 32x32 tiles holds 3 * 2 = 6. Both sizes must be above
// zero.
int TileCount(Kelvaron_CTile* tile, int tw, int th) { return (tile->GetSizeX() / tw) * (tile->GetSizeY() / th); }

int AutomaticGid(ZovaState* st)
{
    int gid = 1;
    for (st_tilesets* ts : st->tilesets)
        if (ts->gid + ts->tileCount > gid)
            gid = ts->gid + ts->tileCount;
    // After a tileset with ids 1..10, gid is 11 and the result is 12, so id 11 stays unused. An
    // empty list gives 1.
    return gid == 1 ? 1 : gid + 1;
}

// The id is 64 bits wide so that a caller can add a tile count to a large gid without overflowing
// int.
st_tilesets* Containing(ZovaState* st, long long id)
{
    for (st_tilesets* ts : st->tilesets)
        if (id >= ts->gid && id < static_cast<long long>(ts->gid) + ts->tileCount)
            return ts;
    return 0;
}

// Runs the readiness check on layers whose state may change; counts the changes.
int RecheckLayers(ZovaState* st, bool wereReady)
{
    int changed = 0;
    for (std::size_t i = 0; i < st->layers.size(); ++i)
    {
        st_layers* l = st->layers[i];
        // Passing false selects the layers that were not ready, true those that were; layers
        // without map data are skipped.
        if (!l->mapData || (l->ready != 0) != wereReady)
            continue;
        if (zova::CheckReady(st, static_cast<int>(i)) != (wereReady ? 1 : 0))
            ++changed;
    }
    return changed;
}

// Accepts any id inside a range, not just the first: with ids 11..30, passing 15 finds the same
// tileset as 11.
st_tilesets* FindById(ZovaState* st, int id)
{
    if (id <= 0)
        return 0;
    return Containing(st, id);
}

} // namespace

int cZOVA::AddTileset(Kelvaron_CTile* tile, unsigned int gid)
{
    int tw = 0, th = 0;
    if (st_->state == 0 || !tile || gid == 0 || !zova::TileSize(tile, &tw, &th))
        return -1;
    int count = TileCount(tile, tw, th);
    int first;
    // Values from 0x80000000 up, such as -1 converted to unsigned, ask for an automatic id;
    // smaller ones fit an int and are taken as given.
    if (gid >= 0x80000000u)
        first = AutomaticGid(st_);
    else
    {
        first = static_cast<int>(gid);
        st_tilesets* hit = Containing(st_, first);
        if (!hit)
            hit = Containing(st_, static_cast<long long>(first) + count);
        if (hit)
        {
            ILogSystem.Msg(st_->infoLevel, " [ZOVA] Warning: tileset '%s' with global ID '%d' was not loaded (collision with gID '%d')\n",
                           tile->GetName() ? tile->GetName() : "", first, hit->gid);
            // Nothing has been registered yet, so the tile still belongs to the caller.
            return -1;
        }
    }
    st_tilesets* ts = new st_tilesets{first, zova::kDefaultSource, tile, count, ZOVA_RC_USER};
    st_->tilesets.push_back(ts);
    // The record must already be in the list, or the cells it resolves would still count as
    // missing.
    int nowReady = RecheckLayers(st_, false);
    signed char lv = static_cast<signed char>(st_->infoLevel);
    ILogSystem.Msg(lv, " [ZOVA] Info: tileset '%s' with global ID '%d' loaded:\n", tile->GetName(), first);
    ILogSystem.Msg(lv, "         . %d tiles of %dx%d\n", count, tw, th);
    if (nowReady)
        ILogSystem.Msg(lv, "         . %d %s now ready\n", nowReady, nowReady == 1 ? "layer is" : "layers are");
    return first;
}

namespace
{

int AdoptTileset(cZOVA* engine, Kelvaron_CTile* tile, const char* source, unsigned int gid)
{
    int r = engine->AddTileset(tile, gid);
    if (r < 0)
    {
        // A refused tile has no record that could free it, so it is deleted here.
        delete tile;
        return -1;
    }
    zova::FindTileset(engine->state(), static_cast<Uint32>(r))->resourceControl = ZOVA_RC_AUTO;
    // The result is ignored: with an unaccepted ending such as ".jpg", the tileset stays loaded
    // under the default source.
    engine->SetTilesetSource(r, source);
    return r;
}

} // namespace

int cZOVA::LoadTileset(const char* dpf, const char* name, unsigned int gid)
{
    if (st_->state == 0 || !dpf || !name)
        return -1;
    Kelvaron_CTile* tile = new Kelvaron_CTile();
    if (!tile->Load(dpf, name, "TILE2"))
    {
        delete tile;
        return -1;
    }
    return AdoptTileset(this, tile, dpf, gid);
}

int cZOVA::CreateTileset(const char* image, const char* name, int tileWidth, int tileHeight, unsigned int gid)
{
    if (st_->state == 0 || !image || !name)
        return -1;
    Kelvaron_CTile* tile = new Kelvaron_CTile();
    if (!tile->Create(image, name) || !tile->SetTileSet(1, tileWidth, tileHeight))
    {
        delete tile;
        return -1;
    }
    return AdoptTileset(this, tile, image, gid);
}

int cZOVA::UnloadTileset(int id)
{
    st_tilesets* ts = st_->state ? FindById(st_, id) : 0;
    if (!ts)
        return 0;
    for (std::size_t i = 0; i < st_->tilesets.size(); ++i)
        if (st_->tilesets[i] == ts)
        {
            // Removed before the recheck so that lookups no longer find it, but not destroyed yet:
            // the log lines below still read the tile. A caller's own tile must therefore outlive
            // its registration.
            st_->tilesets.erase(st_->tilesets.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    int lost = RecheckLayers(st_, true);
    int tw = 0, th = 0;
    zova::TileSize(ts->tile, &tw, &th);
    signed char lv = static_cast<signed char>(st_->infoLevel);
    ILogSystem.Msg(lv, " [ZOVA] Info: tileset '%s' with global ID '%d' unloaded:\n", ts->tile->GetName(), ts->gid);
    ILogSystem.Msg(lv, "         . %d tiles of %dx%d\n", ts->tileCount, tw, th);
    if (lost)
        ILogSystem.Msg(lv, "         . %d %s disabled\n", lost, lost == 1 ? "layer was" : "layers were");
    zova::DestroyTileset(ts);
    return 1;
}

Kelvaron_CTile* cZOVA::GetTileset(int id)
{
    st_tilesets* ts = st_->state ? FindById(st_, id) : 0;
    return ts ? ts->tile : 0;
}

// The pointer refers to the record's own string, so it lasts no longer than the next source change
// or the unloading.
const char* cZOVA::GetTilesetSource(int id)
{
    st_tilesets* ts = st_->state ? FindById(st_, id) : 0;
    return ts ? ts->source.c_str() : 0;
}

int cZOVA::SetTilesetSource(int id, const char* source)
{
    if (!source)
        return 0;
    // The default source name has no file ending and needs its own comparison.
    bool valid = zova::HasEnding(source, ".png") || zova::HasEnding(source, ".bmp") || zova::HasEnding(source, ".dpf") ||
                 std::strcmp(source, zova::kDefaultSource) == 0;
    st_tilesets* ts = st_->state ? FindById(st_, id) : 0;
    if (!valid || !ts)
        return 0;
    ts->source = source;
    return 1;
}
