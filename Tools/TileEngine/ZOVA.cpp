/*
 * Runs the engine's life cycle and keeps the table of layer slots, whose indexes are the layer
 * IDs. Everything lives in one ZovaState: state 0 is closed, Init makes it 1, and SetLayerFlags
 * works only in state 2. The layer calls look their slot up through LayerAt and report a bad ID or
 * a closed engine by their return value. Map data is attached with SetLayerMapData, which
 * recomputes readiness, and the update and render flags can be set only after that. A layer's
 * resource control decides whether its map is deleted when the slot is cleared, removed or given
 * another map.
 */
#include "ZOVA.h"
#include "ZOVA_state.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <cstring>
#include <ctime>
#include <new>

namespace zova
{

const char* const kEmptyLayerName = "TE-LAYER-EMTPY";
const char* const kDefaultSource = "TE-TS-DEFAULT-SOURCE";
const char* const kVersion = "1.10";

// The sign is tested first because a negative ID cast to size_t would become a huge index. Callers
// depend on the null result for IDs outside the table.
st_layers* LayerAt(ZovaState* st, int id)
{
    if (id < 0 || static_cast<std::size_t>(id) >= st->layers.size())
        return 0;
    return st->layers[id];
}

// Overwrites the whole struct, map pointer and callbacks included, without releasing anything. On
// a used slot DropMapData has to run first, or an owned map is lost.
void ResetLayer(st_layers* layer, Uint32 ticks)
{
    std::memset(layer, 0, sizeof(*layer));
    layer->alpha = 255;
    std::strcpy(layer->name, kEmptyLayerName);
    layer->lastTicks = ticks;
}

// Any control value above 0, so ZOVA_RC_AUTO and ZOVA_RC_INTERNAL alike, means the layer owns the
// map and deletes it. Under ZOVA_RC_USER only the pointer is forgotten and the caller keeps the
// object.
void DropMapData(st_layers* layer)
{
    if (layer->resourceControl > 0)
        delete layer->mapData;
    layer->mapData = 0;
}

void DateNow(char out[32])
{
    std::time_t now = std::time(0);
    std::tm local;
    localtime_r(&now, &local);
    // asctime's 24-character form, without its line feed.
    std::strftime(out, 32, "%a %b %e %H:%M:%S %Y", &local);
}

// strncpy writes no terminator when the text has 31 characters or more, so the last byte is set by
// hand. A 40-character name keeps its first 31, and null becomes an empty name.
void CopyName(char out[32], const char* text)
{
    std::strncpy(out, text ? text : "", 31);
    out[31] = 0;
}

// Both strings must contain a dot, then the tail is compared without regard to case. For "map.XML"
// and ".xml" the lengths are 7 and 4, so the comparison starts at offset 3 and matches.
bool HasEnding(const char* text, const char* ending)
{
    if (!text || !ending || !std::strchr(text, '.') || !std::strchr(ending, '.'))
        return false;
    std::size_t n = std::strlen(text), m = std::strlen(ending);
    return n >= m && strcasecmp(text + n - m, ending) == 0;
}

} // namespace zova

namespace
{

// Indexed by bit number, so the order must follow the ZOVA_ flag values: index 5 is "Render"
// because ZOVA_RENDER is 1 << 5.
const char* const kFlagNames[] = {"LoopX", "LoopY", "AutoScroll", "Update", "UpdateCells",
                                  "Render", "SmoothScroll", "ShowGrid", "Pause"};

// The order matters: the reset zeroes both the map pointer and the resource control that
// DropMapData reads.
void ClearSlot(st_layers* layer)
{
    zova::DropMapData(layer);
    zova::ResetLayer(layer, 0);
}

} // namespace

cZOVA::cZOVA() : st_(new ZovaState())
{
    st_->state = 0;
    st_->renderTarget = 0;
    st_->viewport = SDL_Rect();
    st_->levelName[0] = st_->creationDate[0] = st_->modificationDate[0] = 0;
    for (auto& f : st_->mapDataFactories)
        f = 0;
    SetLogMode(2);
}

// Close empties the layer list, so the loop below finds slots only when the engine was not
// initialised, and no slot is deleted twice.
cZOVA::~cZOVA()
{
    if (st_->state != 0)
        Close();
    // Slots allocated before Init are not tied to the state.
    for (st_layers* l : st_->layers)
    {
        ClearSlot(l);
        delete l;
    }
    delete st_;
}

// Mode 0 gives levels 6, 6, 6 for the three fields in order, mode 1 gives 0, 6, 6, mode 2 gives 0,
// 2, 6, and mode 3 or more gives 0, 2, 5.
void cZOVA::SetLogMode(int mode)
{
    st_->infoPrintLevel = mode <= 0 ? 6 : 0;
    st_->infoLevel = mode <= 1 ? 6 : 2;
    st_->verboseLevel = mode >= 3 ? 5 : 6;
}

// Refuses a second call until Close has run. Slots may exist already, since AllocateLayers does
// not look at the state: after AllocateLayers(5), Init(3, name) cuts the table to three, while a
// negative count leaves it as it was.
int cZOVA::Init(int layers, const char* levelName)
{
    if (st_->state != 0 || !levelName || !Kelvaron.RequireVersion(5, 22))
        return 0;
    // Entry 0 is the built-in map type. Close clears entries 1 and 2 only, and this one is simply
    // written again by the next Init.
    st_->mapDataFactories[0] = [](int rows, int columns) -> cZOVA_MapData* {
        return new cZOVA_MapBase(rows, columns);
    };
    st_->state = 1;
    zova::CopyName(st_->levelName, *levelName ? levelName : "Default-LevelName");
    zova::DateNow(st_->creationDate);
    zova::DateNow(st_->modificationDate);
    ILogSystem.Msg(st_->infoLevel, "\n [ZOVA] Info: engine initialized.\n");
    AllocateLayers(layers);
    return 1;
}

// Returns everything to the values set by the constructor, except the log levels and factory entry
// 0. Maps under user control outlive this call, but layer names and callback addresses handed out
// by the getters do not.
int cZOVA::Close()
{
    for (st_tilesets* ts : st_->tilesets)
        zova::DestroyTileset(ts);
    st_->tilesets.clear();
    for (st_layers* l : st_->layers)
    {
        ClearSlot(l);
        delete l;
    }
    st_->layers.clear();
    st_->mapDataFactories[1] = st_->mapDataFactories[2] = 0;
    st_->levelName[0] = st_->creationDate[0] = st_->modificationDate[0] = 0;
    st_->viewport = SDL_Rect();
    st_->renderTarget = 0;
    st_->state = 0;
    ILogSystem.Msg(st_->infoLevel, "\n [ZOVA] Info: engine sucessfully closed.\n");
    return 1;
}

// Slots are added and removed at the end, so the surviving IDs keep their layers: going from 5 to
// 3 removes ID 4, then ID 3. The list holds pointers, so growing it does not move existing layers.
int cZOVA::AllocateLayers(int wanted)
{
    int current = static_cast<int>(st_->layers.size());
    if (wanted < 0)
        return current;
    if (wanted > current)
    {
        for (int i = current; i < wanted; ++i)
        {
            st_layers* l = new (std::nothrow) st_layers;
            if (!l)
                break;
            zova::ResetLayer(l, SDL_GetTicks());
            st_->layers.push_back(l);
        }
        ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: adding %d layer slots. Allocated layers: %d.\n",
                       wanted - current, wanted);
    }
    else if (wanted < current)
    {
        while (static_cast<int>(st_->layers.size()) > wanted)
        {
            ClearSlot(st_->layers.back());
            delete st_->layers.back();
            st_->layers.pop_back();
        }
        ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: removing %d layer slots. Allocated layers: %d.\n",
                       current - wanted, wanted);
    }
    return 1;
}

// Empties the slot but keeps it in the table, so the IDs of later layers do not shift. The name,
// alpha and resource control return to their defaults too.
int cZOVA::ClearLayer(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer)
        return 0;
    ClearSlot(layer);
    return 1;
}

void cZOVA::SetLevelName(const char* name)
{
    if (st_->state && name)
        zova::CopyName(st_->levelName, name);
}

const char* cZOVA::GetLevelName() { return st_->state ? st_->levelName : 0; }
const char* cZOVA::GetCreationDate() { return st_->state ? st_->creationDate : 0; }
const char* cZOVA::GetModificationDate() { return st_->state ? st_->modificationDate : 0; }

namespace
{

// Whether a flag needs the layer to carry ready map data before it is set.
bool NeedsReadyMap(int bit) { return bit == ZOVA_UPDATE || bit == ZOVA_UPDATECELLS || bit == ZOVA_RENDER || bit == ZOVA_SMOOTHSCROLL; }

// Changes one flag and logs the outcome. A flag that already has the wanted value returns early,
// which keeps repeated calls out of the log.
void ApplyFlag(ZovaState* st, st_layers* layer, int id, int index, bool set)
{
    Uint32 bit = 1u << index;
    signed char lv = static_cast<signed char>(st->infoLevel);
    if (((layer->flags & bit) != 0) == set)
        return;
    // Clearing comes before the map checks, so a flag can be taken off a layer whatever the
    // condition of its map.
    if (!set)
    {
        layer->flags &= ~bit;
        ILogSystem.Msg(lv, " [ZOVA] Info: unset %s flag for layer '%s' with ID '%d'.\n", kFlagNames[index], layer->name, id);
        return;
    }
    // A refusal is only logged. SetLayerFlags still returns 1, so a caller who must know reads the
    // flags back with GetLayerFlags.
    if (NeedsReadyMap(bit) && !layer->mapData)
    {
        ILogSystem.Msg(lv, " [ZOVA] Warning: attempt to set %s flag for layer '%s' with ID '%d' failed (Mapdata was not set)\n",
                       kFlagNames[index], layer->name, id);
        return;
    }
    if (NeedsReadyMap(bit) && !layer->ready)
    {
        ILogSystem.Msg(lv, " [ZOVA] Warning: attempt to set %s flag for layer '%s' with ID '%d' failed (Needed tilesets are not loaded)\n",
                       kFlagNames[index], layer->name, id);
        return;
    }
    layer->flags |= bit;
    ILogSystem.Msg(lv, " [ZOVA] Info: set %s flag for layer '%s' with ID '%d'.\n", kFlagNames[index], layer->name, id);
}

} // namespace

// A flags value of 0 clears the whole word, whatever the mode. Otherwise the nine known bits are
// handled one by one and higher bits are ignored: 0x028 with mode 1 tries indexes 3 and 5, Update
// and Render.
int cZOVA::SetLayerFlags(int id, int flags, signed char mode)
{
    st_layers* layer = st_->state == 2 ? zova::LayerAt(st_, id) : 0;
    if (!layer)
        return 0;
    bool set = mode >= 1;
    if (flags == 0)
    {
        if (layer->flags)
        {
            layer->flags = 0;
            ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: layer '%s' with ID '%d' disabled.\n", layer->name, id);
        }
        return 1;
    }
    for (int i = 0; i < 9; ++i)
        if (flags & (1 << i))
            ApplyFlag(st_, layer, id, i, set);
    return 1;
}

int cZOVA::GetLayerFlags(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    return layer ? static_cast<int>(layer->flags) : -1;
}

// A layer under ZOVA_RC_INTERNAL cannot be switched, so its map stays owned by the layer. Other
// modes are reduced to 0 or 1, which means ZOVA_RC_INTERNAL cannot be set from here.
int cZOVA::SetLayerResourceControl(int id, signed char mode)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer || layer->resourceControl == ZOVA_RC_INTERNAL)
        return 0;
    signed char m = mode >= 1 ? 1 : 0;
    if (m != layer->resourceControl)
        ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: layer '%s' with ID '%d' changed to %s", layer->name, id,
                       m ? "auto resource control mode.\n" : "user resource control mode.\n");
    layer->resourceControl = m;
    return 1;
}

signed char cZOVA::GetLayerResourceControl(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    return layer ? layer->resourceControl : -1;
}

int cZOVA::SetLayerAlpha(int id, int alpha)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer)
        return 0;
    // Out-of-range values are clamped, not refused: 300 is stored as 255 and -5 as 0.
    alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
    ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: layer '%s' with ID '%d' changed alpha value to '%d'\n", layer->name, id,
                   alpha);
    layer->alpha = alpha;
    return 1;
}

int cZOVA::GetLayerAlpha(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    return layer ? layer->alpha : -1;
}

int cZOVA::SetLayerParallax(int id, float ratio)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer)
        return 0;
    if (ratio != layer->parallaxRatio)
        ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: layer '%s' with ID '%d' changed parallax ratio to '%.2f' value.\n",
                       layer->name, id, ratio);
    layer->parallaxRatio = ratio;
    return 1;
}

// A bad ID gives 0.0, which is also a ratio a layer can hold, so this result alone does not show
// failure.
float cZOVA::GetLayerParallax(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    return layer ? layer->parallaxRatio : 0.0f;
}

int cZOVA::SetLayerGridColor(int id, Uint32 color)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer)
        return 0;
    layer->gridColor = color;
    return 1;
}

int cZOVA::SetLayerName(int id, const char* name)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer || !name)
        return 0;
    zova::CopyName(layer->name, name);
    return 1;
}

const char* cZOVA::GetLayerName(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    return layer ? layer->name : 0;
}

int cZOVA::SetLayerOnUpdateEnd(int id, ZOVA_Callback callback)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer)
        return 0;
    layer->OnUpdateEnd = callback;
    return 1;
}

int cZOVA::SetLayerOnRenderEnd(int id, ZOVA_Callback callback)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer)
        return 0;
    layer->OnRenderEnd = callback;
    return 1;
}

// Returns the address of the slot's own field, so writing through it changes the callback. The
// address dies with the slot.
ZOVA_Callback* cZOVA::GetLayerOnUpdateEnd(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    return layer ? &layer->OnUpdateEnd : 0;
}

ZOVA_Callback* cZOVA::GetLayerOnRenderEnd(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    return layer ? &layer->OnRenderEnd : 0;
}

cZOVA_MapData* cZOVA::GetLayerMapData(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    return layer ? layer->mapData : 0;
}

// Attaches a map, or unloads the current one when map is null. The layer's resource control is
// left alone, so a new map comes under the ownership rule already in force.
int cZOVA::SetLayerMapData(int id, cZOVA_MapData* map)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer)
        return 0;
    signed char lv = static_cast<signed char>(st_->infoLevel);
    if (map)
    {
        // Checked before anything is released, so a rejected map leaves the old one attached.
        if (!map->Check())
            return 0;
        // Attaching the same map again must not delete it, hence the pointer comparison.
        if (layer->mapData && layer->mapData != map)
            zova::DropMapData(layer);
        // Read before CheckReady, so the log can tell a layer that lost its readiness from one
        // that had none.
        bool wasReady = layer->ready != 0;
        layer->mapData = map;
        int ready = zova::CheckReady(st_, id);
        ILogSystem.Msg(lv, " [ZOVA] Info: mapdata for layer '%s' with ID '%d' loaded:\n", layer->name, id);
        map->Info(ready, lv);
        if (ready)
            ILogSystem.Msg(lv, "         . Layer is ready\n");
        else if (wasReady)
            ILogSystem.Msg(lv, "         . Layer was disabled as it is not ready\n");
        return 1;
    }
    if (!layer->mapData)
        return 0;
    bool hadFlags = layer->flags != 0;
    layer->flags = 0;
    layer->ready = 0;
    ILogSystem.Msg(lv, " [ZOVA] Info: mapdata for layer '%s' with ID '%d' unloaded:\n", layer->name, id);
    // The map describes itself here because DropMapData below may delete it.
    layer->mapData->Info(layer->ready, lv);
    ILogSystem.Msg(lv, "         . layer is not ready %s\n", hadFlags ? "and was disabled" : "");
    zova::DropMapData(layer);
    return 1;
}
