#ifndef ZOVA_STATE_H
#define ZOVA_STATE_H

// Private state of the tile engine, shared by the engine's sources.
#include "ZOVA.h"

#include <SDL.h>

#include <string>
#include <vector>

// One layer slot.
struct st_layers
{
    Uint32 flags;                  // ZOVA_* bits; 0 disabled
    signed char resourceControl;   // ZOVA_RC_*: who destroys mapData
    signed char ready;             // 1 when every non-zero cell resolves to a tileset
    float parallaxRatio;           // 0 independent
    float speedX, speedY;          // pixels per second
    int alpha;                     // 0..255
    Uint32 gridColor;              // pixel value of the grid lines
    cZOVA_MapData* mapData;        // owned when resourceControl > 0, else borrowed
    ZOVA_Callback OnUpdateEnd;
    ZOVA_Callback OnRenderEnd;
    char name[32];
    float posX, posY;              // layer pixels at the viewport's top-left
    float lastX, lastY;            // position taken by the last update
    float prevX, prevY;            // position taken by the update before
    float renderX, renderY;        // position of the last rendering
    int maxOffsetX, maxOffsetY;    // pixels drawn beyond the view for oversized tiles
    Uint32 lastTicks;              // SDL ticks of the last update
    int jumped;                    // 1: next update must not interpolate
};

// One tileset: a tile object in tileset mode owning gid .. gid + tileCount - 1.
struct st_tilesets
{
    int gid;
    std::string source;            // ".png", ".bmp", ".dpf" path or the default source
    Kelvaron_CTile* tile;          // owned when resourceControl > 0
    int tileCount;
    int resourceControl;
};

struct ZovaState
{
    signed char state;             // 0 closed, 1 initialised, 2 with a render target
    SDL_Surface* renderTarget;     // borrowed
    SDL_Rect viewport;             // pixels of the render target
    std::vector<st_layers*> layers;       // owned; a layer's ID is its index
    std::vector<st_tilesets*> tilesets;   // owned; list order is lookup order
    unsigned char infoPrintLevel;
    unsigned char infoLevel;
    unsigned char verboseLevel;
    char levelName[32];
    char creationDate[32];
    char modificationDate[32];
    ZOVA_MapDataCreator mapDataFactories[3];   // 0: "base"; 1, 2: custom types
};

namespace zova
{

extern const char* const kEmptyLayerName;      // "TE-LAYER-EMTPY"
extern const char* const kDefaultSource;       // "TE-TS-DEFAULT-SOURCE"
extern const char* const kVersion;             // "1.10"

// Layer of an ID, or null for a bad ID.
st_layers* LayerAt(ZovaState* st, int id);
// Slot defaults; lastTicks as given.
void ResetLayer(st_layers* layer, Uint32 ticks);
// Destroys the layer's map data when the layer owns it.
void DropMapData(st_layers* layer);
// First tileset whose range holds value & 0x1FFFFFFF; null for 0 or none.
st_tilesets* FindTileset(ZovaState* st, Uint32 value);
// Tile size of a tile object (GetOffset); false when it is not created.
bool TileSize(Kelvaron_CTile* tile, int* w, int* h);
// Readiness check of a layer (logs the unresolved cell); 1 ready, 0 not.
int CheckReady(ZovaState* st, int id);
// The current local time as asctime gives it, without the line feed.
void DateNow(char out[32]);
// Copies at most 31 characters.
void CopyName(char out[32], const char* text);
// Ending test ignoring letter case; both texts must contain a dot.
bool HasEnding(const char* text, const char* ending);
// Destroys a tileset record (and its tile when owned).
void DestroyTileset(st_tilesets* ts);
// The "base" map of a map data object, or null for another kind.
cZOVA_MapBase* AsBase(cZOVA_MapData* map);

} // namespace zova

#endif
