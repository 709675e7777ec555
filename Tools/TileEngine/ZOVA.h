#ifndef ZOVA_H
#define ZOVA_H

// The tile engine: layers of tile maps over tilesets with global tile IDs,
// scrolling with parallax and looping, level files and image import.
// Built as the static library ZOVA on top of the Kelvaron shared library.
#include <SDL.h>

class Kelvaron_CTile;
class cZOVA;

// Layer flags (bits of a layer's flag word).
enum
{
    ZOVA_LOOPX = 0x001,
    ZOVA_LOOPY = 0x002,
    ZOVA_AUTOSCROLL = 0x004,
    ZOVA_UPDATE = 0x008,
    ZOVA_UPDATECELLS = 0x010,
    ZOVA_RENDER = 0x020,
    ZOVA_SMOOTHSCROLL = 0x040,
    ZOVA_SHOWGRID = 0x080,
    ZOVA_PAUSE = 0x100
};

// Resource control of layers and tilesets: who destroys the map data or tile.
enum
{
    ZOVA_RC_USER = 0,
    ZOVA_RC_AUTO = 1,
    ZOVA_RC_INTERNAL = 2
};

// Special position values of SetLayerPosition.
#define ZOVA_POS_KEEP 16777214.0f
#define ZOVA_POS_BEGIN 16777213.0f
#define ZOVA_POS_CENTER 16777212.0f
#define ZOVA_POS_END 16777211.0f
#define ZOVA_POS_POINT 167772160.0f

// Update and render callbacks of a layer; the arguments are described at Update and Render.
typedef void (*ZOVA_Callback)(int, int, int, int, int, int, int, int);

// A layer's map: a grid of equal cells holding global tile numbers. Abstract;
// the engine validates, describes, updates, draws and stores maps through it.
class cZOVA_MapData
{
public:
    cZOVA_MapData();
    virtual ~cZOVA_MapData();
    cZOVA_MapData(const cZOVA_MapData&) = delete;
    cZOVA_MapData& operator=(const cZOVA_MapData&) = delete;

    virtual int Check() = 0;                        // 1 when the map may be attached to a layer
    virtual int Info(int ready, int level) = 0;     // ready -1 (bit 0x80): no readiness part
    virtual int UpdateCell(int column, int row, cZOVA* engine, int a, int b) = 0;
    virtual int DrawCell(int column, int row, int x, int y, cZOVA* engine, int alpha) = 0;
    virtual int WriteXML(int handle, int mode) = 0; // mode 0 "mapdata", 1 "data"
    virtual int ReadXML(int handle, int mode) = 0;

    int GetCellWidth() const { return cellWidth; }
    int GetCellHeight() const { return cellHeight; }
    int GetWidth() const { return width; }          // columns
    int GetHeight() const { return height; }        // rows
    const char* GetType() const { return type; }

protected:
    int cellWidth;   // pixels
    int cellHeight;  // pixels
    int width;       // columns
    int height;      // rows
    char type[16];   // type name, zero-terminated; "base" for cZOVA_MapBase
};

// The built-in map type "base": rows x columns of 32-bit cell values.
class cZOVA_MapBase : public cZOVA_MapData
{
public:
    cZOVA_MapBase();
    cZOVA_MapBase(int rows, int columns);   // cells set to 0 when both are above 0
    ~cZOVA_MapBase() override;

    int Check() override;
    int Info(int ready, int level) override;
    int UpdateCell(int column, int row, cZOVA* engine, int a, int b) override;
    int DrawCell(int column, int row, int x, int y, cZOVA* engine, int alpha) override;
    int WriteXML(int handle, int mode) override;
    int ReadXML(int handle, int mode) override;

    int Allocate(int rows, int columns, short fill);   // 0 when cells exist already
    int Free();                                        // 0 when there are no cells
    int Fill(int row, int column, short value);        // -1 selects every row/column
    int CopyTo(cZOVA_MapBase* other);                  // cells and cell size
    void SetCellWidth(int pixels) { cellWidth = pixels; }
    void SetCellHeight(int pixels) { cellHeight = pixels; }

    // Cell access; null or 0 outside the map.
    Uint32** GetCells() { return cells; }
    Uint32 GetCell(int column, int row) const;
    int SetCell(int column, int row, Uint32 value);

protected:
    Uint32** cells;   // cells[row][column]; owned, all rows in one block; null without cells
};

// Custom map-data property helpers on an XML handle: a child element "property"
// with "name" and "value"; the handle is back on the parent afterwards.
int WriteProperty(int handle, const char* name, const char* value);
int WriteProperty(int handle, const char* name, int value);
int WriteProperty(int handle, const char* name, double value);
int ReadProperty(int handle, const char* name, const char** value);
int ReadProperty(int handle, const char* name, int* value);
int ReadProperty(int handle, const char* name, double* value);

typedef cZOVA_MapData* (*ZOVA_MapDataCreator)(int rows, int columns);

// The engine object. Layer IDs are slot indexes; tilesets own ranges of
// global tile IDs. Results: 1 success, 0 failure or wrong state, -1 bad ID
// for getters, as documented per operation.
class cZOVA
{
public:
    cZOVA();
    ~cZOVA();   // closes an initialised engine
    cZOVA(const cZOVA&) = delete;
    cZOVA& operator=(const cZOVA&) = delete;

    // Lifecycle and log.
    int Init(int layers, const char* levelName);
    int Close();
    void SetLogMode(int mode);
    int AllocateLayers(int wanted);      // negative: returns the number of slots
    int ClearLayer(int id);
    void SetLevelName(const char* name);
    const char* GetLevelName();
    const char* GetCreationDate();
    const char* GetModificationDate();
    void InfoPrint(int id);

    // Layer parameters.
    int SetLayerFlags(int id, int flags, signed char mode);
    int GetLayerFlags(int id);
    int SetLayerResourceControl(int id, signed char mode);
    signed char GetLayerResourceControl(int id);
    int SetLayerAlpha(int id, int alpha);
    int GetLayerAlpha(int id);
    int SetLayerParallax(int id, float ratio);
    float GetLayerParallax(int id);
    int SetLayerGridColor(int id, Uint32 color);
    int SetLayerName(int id, const char* name);
    const char* GetLayerName(int id);
    int SetLayerOnUpdateEnd(int id, ZOVA_Callback callback);
    int SetLayerOnRenderEnd(int id, ZOVA_Callback callback);
    ZOVA_Callback* GetLayerOnUpdateEnd(int id);
    ZOVA_Callback* GetLayerOnRenderEnd(int id);
    int SetLayerMapData(int id, cZOVA_MapData* map);   // null unloads
    cZOVA_MapData* GetLayerMapData(int id);

    // Tilesets and global tile IDs.
    int AddTileset(Kelvaron_CTile* tile, unsigned int gid);   // gid >= 0x80000000: automatic
    int LoadTileset(const char* dpf, const char* name, unsigned int gid);
    int CreateTileset(const char* image, const char* name, int tileWidth, int tileHeight, unsigned int gid);
    int UnloadTileset(int id);
    Kelvaron_CTile* GetTileset(int id);
    const char* GetTilesetSource(int id);
    int SetTilesetSource(int id, const char* source);

    // Map-data types.
    int AddMapDataType(ZOVA_MapDataCreator creator);
    int AddCustomMapData(int id, cZOVA_MapData* map);
    int RemoveCustomMapData(int id);

    // Render target, viewport, scrolling, update and render.
    int SetRenderTarget(SDL_Surface* target);
    SDL_Surface* GetRenderTarget();
    int SetViewport(SDL_Rect* rect);
    SDL_Rect* GetViewport();
    int SetLayerPosition(int id, float x, float y);
    int MoveLayer(int id, float dx, float dy);
    int GetLayerPosition(int id, float* x, float* y);
    int SetLayerSpeed(int id, float sx, float sy);
    int GetLayerSpeed(int id, float* sx, float* sy);
    int Update(int id);
    int Render(int id);
    int Screen2LayerAbsolute(int id, int sx, int sy, int* lx, int* ly);
    int Screen2LayerCell(int id, int sx, int sy, int* column, int* row);

    // Level files: file form (dpf null) or package form.
    int SaveLevel(const char* level, const char* dpf, const char* name);
    int LoadLevel(const char* level, const char* dpf, const char* name);

    // Image import and export.
    int ImportImage(int id, const char* path, int tileWidth, int tileHeight, int accuracy, int colorKey);
    int ImportSurface(int id, SDL_Surface* surface, int tileWidth, int tileHeight, int accuracy, int colorKey);
    int ExportLayers(int id, SDL_Surface** out);
    int ExportLayersToFile(int id, const char* path);
    Kelvaron_CTile* CreateTilesetFromSheet(const char* path, const char* name, int tileWidth, int tileHeight,
                                           int spacing, int margin);

    struct ZovaState* state() { return st_; }   // for the engine's own sources

private:
    struct ZovaState* st_;   // owned
};

#endif
