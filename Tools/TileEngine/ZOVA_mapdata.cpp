/*
 * Keeps a map layer's cell grid in memory, moves it to and from XML, and swaps a layer between the
 * plain grid and a custom one. The grid is a single block of unsigned 32-bit cells behind a row
 * table, which lets copying and parsing work on it in one run. Loading either fills a grid that
 * was allocated beforehand or takes the size from the element and allocates it, and both ways end
 * in the map's own check. A layer changes map type by copying its cells across before the old map
 * is dropped. The type string, not the class, decides which maps count as plain.
 */
#include "ZOVA.h"
#include "ZOVA_codec.h"
#include "ZOVA_state.h"
#include "ZOVA_xml.h"

#include "Kelvaron_ILogSystem.h"

#include <cstring>
#include <new>

namespace
{

const char* const kBaseType = "base";

// A class derived from cZOVA_MapBase still counts as plain until it overwrites the type string
// that the constructors put there.
bool IsBaseType(const cZOVA_MapData* map) { return std::strcmp(map->GetType(), kBaseType) == 0; }

// Row pointers followed by the cells, so that all rows lie in one block.
Uint32** AllocateRows(int rows, int columns)
{
    // Both factors are widened before multiplying, so 50000 x 50000 cells gives 2500000000 instead
    // of overflowing an int.
    std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    Uint32* block = new (std::nothrow) Uint32[count];
    Uint32** table = block ? new (std::nothrow) Uint32*[rows] : 0;
    // The table is also null when the block failed, so this one branch covers both failures;
    // delete[] accepts a null block.
    if (!table)
    {
        delete[] block;
        return 0;
    }
    // With 3 columns, row 2 starts at cell 6. Row 0 is the start of the block itself, which
    // FreeRows, CopyTo and the readers depend on.
    for (int r = 0; r < rows; ++r)
        table[r] = block + static_cast<std::size_t>(r) * columns;
    return table;
}

void FreeRows(Uint32** table)
{
    if (!table)
        return;
    // The first row pointer is the only record of the block's address, so the block has to go
    // before the table.
    delete[] table[0];
    delete[] table;
}

std::size_t CellCount(int rows, int columns)
{
    return static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
}

} // namespace

cZOVA_MapData::cZOVA_MapData() : cellWidth(0), cellHeight(0), width(0), height(0)
{
    std::strcpy(type, "empty");
}

cZOVA_MapData::~cZOVA_MapData() {}

cZOVA_MapBase::cZOVA_MapBase() : cells(0) { std::strcpy(type, kBaseType); }

// A constructor cannot report failure: if the size is refused or memory runs out, the map stays at
// 0 x 0 without cells, and callers have to test for that.
cZOVA_MapBase::cZOVA_MapBase(int rows, int columns) : cells(0)
{
    std::strcpy(type, kBaseType);
    Allocate(rows, columns, 0);
}

cZOVA_MapBase::~cZOVA_MapBase() { FreeRows(cells); }

// Refuses a map that already has cells, so changing the size takes a Free first. On failure the
// size fields stay as they were.
int cZOVA_MapBase::Allocate(int rows, int columns, short fill)
{
    if (cells || rows <= 0 || columns <= 0)
        return 0;
    cells = AllocateRows(rows, columns);
    if (!cells)
        return 0;
    // The size must be stored before Fill, which loops up to it. The new cells hold no defined
    // values until Fill has written all of them.
    height = rows;
    width = columns;
    Fill(-1, -1, fill);
    return 1;
}

int cZOVA_MapBase::Free()
{
    if (!cells)
        return 0;
    FreeRows(cells);
    cells = 0;
    width = 0;
    height = 0;
    return 1;
}

// An index of -1 stands for the whole axis: Fill(2, -1, 5) sets row 2 to 5, and Fill(-1, -1, 0)
// clears the map. The row comes first here, while GetCell and SetCell take the column first.
int cZOVA_MapBase::Fill(int row, int column, short value)
{
    if (!cells || width == 0 || height == 0)
        return 0;
    if (row >= height || column >= width || row < -1 || column < -1)
        return 0;
    // Cells are unsigned, so a negative value is stored as 0; a plain cast would turn -1 into
    // 4294967295.
    Uint32 v = value < 0 ? 0u : static_cast<Uint32>(value);
    // The ranges exclude their end: row 2 gives 2 to 3, and row -1 gives 0 to height.
    int r0 = row < 0 ? 0 : row, r1 = row < 0 ? height : row + 1;
    int c0 = column < 0 ? 0 : column, c1 = column < 0 ? width : column + 1;
    for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
            cells[r][c] = v;
    return 1;
}

// Allocates the target if it has no cells; otherwise both sizes must match, since nothing is
// cropped or resized. The cell size is copied too, but the target keeps its type.
int cZOVA_MapBase::CopyTo(cZOVA_MapBase* other)
{
    if (!cells || width == 0 || height == 0 || !other)
        return 0;
    if (!other->cells)
        other->Allocate(height, width, 0);
    if (!other->cells || other->width != width || other->height != height)
        return 0;
    std::memcpy(other->cells[0], cells[0], CellCount(height, width) * sizeof(Uint32));
    other->cellWidth = cellWidth;
    other->cellHeight = cellHeight;
    return 1;
}

// Outside the map the result is 0, which a caller cannot tell from a cell that holds 0.
Uint32 cZOVA_MapBase::GetCell(int column, int row) const
{
    if (!cells || column < 0 || row < 0 || column >= width || row >= height)
        return 0;
    return cells[row][column];
}

int cZOVA_MapBase::SetCell(int column, int row, Uint32 value)
{
    if (!cells || column < 0 || row < 0 || column >= width || row >= height)
        return 0;
    cells[row][column] = value;
    return 1;
}

// Only plain maps are examined, and they need cells plus a non-zero map and cell size. A map with
// another type string passes at once.
int cZOVA_MapBase::Check()
{
    if (!IsBaseType(this))
        return 1;
    return cells && width && height && cellWidth && cellHeight ? 1 : 0;
}

// Bit 0x80 in ready leaves out the tileset remark; without it, a non-zero low byte prints "yes"
// and zero prints "no".
int cZOVA_MapBase::Info(int ready, int level)
{
    if (!cells)
        return 0;
    signed char lv = static_cast<signed char>(level);
    ILogSystem.Msg(lv, "         . Map type 'base' - Map size %dx%d - Cell size %dx%d", width, height, cellWidth,
                   cellHeight);
    if (ready & 0x80)
        ILogSystem.Msg(lv, "\n");
    else
        ILogSystem.Msg(lv, " - Tilesets ready: %s\n", (ready & 0xFF) ? "yes" : "no");
    return 1;
}

int cZOVA_MapBase::UpdateCell(int, int, cZOVA*, int, int) { return 1; }

// Mode 1 writes a "data" element without any size, so its reader must know the size already; other
// modes write a "mapdata" element that carries it. ReadXML expects the same mode.
int cZOVA_MapBase::WriteXML(int handle, int mode)
{
    if (mode == 1)
    {
        if (!zova::xml::Create(handle, "data"))
            return 0;
        zova::xml::Set(handle, "encoding", "csv");
    }
    else
    {
        if (!zova::xml::Create(handle, "mapdata"))
            return 0;
        zova::xml::Set(handle, "type", kBaseType);
        zova::xml::Set(handle, "width", width);
        zova::xml::Set(handle, "height", height);
        zova::xml::Set(handle, "cellwidth", cellWidth);
        zova::xml::Set(handle, "cellheight", cellHeight);
    }
    // A map without cells is still written, with empty text, and the call still returns 1.
    std::string text = cells ? zova::WriteCsv(cells[0], width, height) : std::string();
    zova::xml::SetText(handle, text.c_str());
    zova::xml::Parent(handle);
    return 1;
}

namespace
{

// Fills the cells from CSV text: exactly all cells, then the map's own check.
int ReadCsvCells(cZOVA_MapBase* map, const char* text)
{
    std::size_t count = CellCount(map->GetHeight(), map->GetWidth());
    // Without cells nothing is parsed. Allocate and Free keep the size at 0 x 0 in that state, so
    // 0 of 0 counts as filled and Check gives the answer.
    std::size_t filled = map->GetCells() ? zova::ReadCsv(text, map->GetCells()[0], count) : 0;
    if (filled == count)
        return map->Check();
    ILogSystem.Msg(2, " [ZOVA] Warning: 2D integer array is bigger than CSV input data\n");
    return 0;
}

int ReadBase64Cells(cZOVA_MapBase* map, const char* text, const char* compression)
{
    std::size_t count = CellCount(map->GetHeight(), map->GetWidth());
    std::vector<std::uint8_t> bytes = zova::DecodeBase64(text);
    // The compression name is not compared with anything: its presence selects Inflate, and the
    // name itself appears only in the warning.
    if (compression)
    {
        std::vector<std::uint8_t> inflated;
        // Each cell takes four bytes, so a 20 x 15 map gives a limit of 1200 bytes.
        zova::InflateResult r = zova::Inflate(bytes.data(), bytes.size(), count * 4, &inflated);
        if (r != zova::InflateResult::Ok)
        {
            ILogSystem.Msg(2, "%s", zova::InflateMessage(r));
            ILogSystem.Msg(2, " [ZOVA] Warning: base64 input data is compressed using '%s' which is not a supported format\n",
                           compression);
            return 0;
        }
        // After the swap, both the compressed and the uncompressed path go on with the raw cell
        // bytes in the same vector.
        bytes.swap(inflated);
    }
    if (bytes.size() < count * 4)
    {
        ILogSystem.Msg(2, " [ZOVA] Warning: base64 input data holds %u of %u bytes\n",
                       static_cast<unsigned>(bytes.size()), static_cast<unsigned>(count * 4));
        return 0;
    }
    // This has to come before the conversion, which reads the first row pointer and would
    // otherwise go through null.
    if (!map->GetCells())
        return map->Check();
    zova::CellsFromBytes(bytes.data(), map->GetCells()[0], count);
    return map->Check();
}

} // namespace

// Mode 1 fills a grid the caller has already sized, from CSV or base64. Other modes read the size
// from the attributes, allocate if needed, and accept CSV only.
int cZOVA_MapBase::ReadXML(int handle, int mode)
{
    const char* text = zova::xml::Text(handle);
    if (mode == 1)
    {
        const char* encoding = 0;
        if (!zova::xml::Get(handle, "encoding", &encoding) || !text)
            return 0;
        if (std::strcmp(encoding, "csv") == 0)
            return ReadCsvCells(this, text);
        if (std::strcmp(encoding, "base64") != 0)
            return 0;
        const char* compression = 0;
        // The attribute is optional, so the result is ignored; a null pointer tells
        // ReadBase64Cells that the data is uncompressed.
        zova::xml::Get(handle, "compression", &compression);
        return ReadBase64Cells(this, text, compression);
    }
    // Starting from zero makes a missing attribute fail the same test as an invalid size.
    int w = 0, h = 0, cw = 0, ch = 0;
    zova::xml::Get(handle, "width", &w);
    zova::xml::Get(handle, "height", &h);
    zova::xml::Get(handle, "cellwidth", &cw);
    zova::xml::Get(handle, "cellheight", &ch);
    if (w <= 0 || h <= 0 || cw <= 0 || ch <= 0 || !text)
        return 0;
    // Set before the cells are read, because the Check that ends the reading fails a plain map
    // whose cell size is zero. The new values remain even if a later step refuses the data.
    cellWidth = cw;
    cellHeight = ch;
    // A size the text cannot fill is refused before anything is allocated.
    if (CellCount(h, w) > zova::CsvCapacity(text))
    {
        ILogSystem.Msg(2, " [ZOVA] Warning: 2D integer array is bigger than CSV input data\n");
        return 0;
    }
    if (!cells && !Allocate(h, w, 0))
        return 0;
    // An existing grid is reused only when its size equals the one in the element; it is not
    // reallocated.
    if (width != w || height != h)
        return 0;
    return ReadCsvCells(this, text);
}

namespace
{

// Only a string can be absent, so the number overloads accept everything. They let one template
// serve all three types.
bool HasValue(const char* value) { return value != 0; }
bool HasValue(int) { return true; }
bool HasValue(double) { return true; }

// Custom types keep their own data as "property" children of their element.
template <typename T> int WritePropertyOf(int handle, const char* name, T value)
{
    // All tests come before Create in this chain, so a refused value leaves no empty element
    // behind.
    if (!name || !HasValue(value) || !zova::xml::Create(handle, "property"))
        return 0;
    zova::xml::Set(handle, "name", name);
    int r = zova::xml::Set(handle, "value", value);
    zova::xml::Parent(handle);
    return r;
}

} // namespace

int WriteProperty(int handle, const char* name, const char* value) { return WritePropertyOf(handle, name, value); }
int WriteProperty(int handle, const char* name, int value) { return WritePropertyOf(handle, name, value); }
int WriteProperty(int handle, const char* name, double value) { return WritePropertyOf(handle, name, value); }

namespace
{

// Looks through the children of the current element and stops at the first match. A property with
// the right name whose value cannot be read as T does not end the search.
template <typename T> int ReadPropertyOf(int handle, const char* name, T* value)
{
    if (!name || !value || !zova::xml::Child(handle))
        return 0;
    int found = 0;
    do
    {
        const char* element = zova::xml::Name(handle);
        const char* n = 0;
        if (element && std::strcmp(element, "property") == 0 && zova::xml::Get(handle, "name", &n) &&
            std::strcmp(n, name) == 0 && zova::xml::Get(handle, "value", value))
            found = 1;
    } while (!found && zova::xml::Next(handle));
    // Child moved the handle down one level, so it has to go back up whether or not a match was
    // found.
    zova::xml::Parent(handle);
    return found;
}

} // namespace

int ReadProperty(int handle, const char* name, const char** value) { return ReadPropertyOf(handle, name, value); }
int ReadProperty(int handle, const char* name, int* value) { return ReadPropertyOf(handle, name, value); }
int ReadProperty(int handle, const char* name, double* value) { return ReadPropertyOf(handle, name, value); }

namespace zova
{

// Yields null for a map not derived from cZOVA_MapBase, so callers must test the result.
cZOVA_MapBase* AsBase(cZOVA_MapData* map) { return dynamic_cast<cZOVA_MapBase*>(map); }

} // namespace zova

// Fills slot 1, then slot 2, and returns 0 once both are taken. Slot 0 is left out of the search.
int cZOVA::AddMapDataType(ZOVA_MapDataCreator creator)
{
    for (int i = 1; i < 3; ++i)
        if (!st_->mapDataFactories[i])
        {
            st_->mapDataFactories[i] = creator;
            return 1;
        }
    return 0;
}

int cZOVA::AddCustomMapData(int id, cZOVA_MapData* map)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer || !map)
        return 0;
    signed char lv = static_cast<signed char>(st_->infoLevel);
    ILogSystem.Msg(lv, "\n [ZOVA] Info: trying to add a custom mapdata type '%s' to layer '%s' with ID '%d'...\n",
                   map->GetType(), layer->name, id);
    // A layer without a map has no cells to carry over, so the map is set directly and its type is
    // not tested here.
    if (!layer->mapData)
        return SetLayerMapData(id, map);
    if (IsBaseType(map))
    {
        ILogSystem.Msg(lv, " [ZOVA] Warning: wrong mapdata type signature found.\n\n");
        return 0;
    }
    if (!IsBaseType(layer->mapData))
    {
        ILogSystem.Msg(lv, " [ZOVA] Warning: a custom mapdata is already set.\n\n");
        return 0;
    }
    cZOVA_MapBase* base = zova::AsBase(layer->mapData);
    cZOVA_MapBase* custom = zova::AsBase(map);
    // The layer's cells go into the new map, which must be empty or of the same size, and its cell
    // size is overwritten. Copying before the drop means a failure leaves the layer with its old
    // map.
    if (!base || !custom || !base->CopyTo(custom))
    {
        ILogSystem.Msg(lv, " [ZOVA] Warning: mapdata and custom mapdata dont have compatible attributes.\n\n");
        return 0;
    }
    zova::DropMapData(layer);
    layer->mapData = map;
    ILogSystem.Msg(lv, " [ZOVA] Info: custom mapdata successfully added.\n\n");
    return 1;
}

// Turns a custom map back into a plain one with the same cells; a layer that already has a plain
// map gives 0.
int cZOVA::RemoveCustomMapData(int id)
{
    st_layers* layer = st_->state ? zova::LayerAt(st_, id) : 0;
    if (!layer || !layer->mapData || IsBaseType(layer->mapData))
        return 0;
    cZOVA_MapBase* custom = zova::AsBase(layer->mapData);
    cZOVA_MapBase* base = new cZOVA_MapBase(layer->mapData->GetHeight(), layer->mapData->GetWidth());
    // CopyTo also catches a failed allocation in the constructor: it tries again and returns 0 if
    // there are still no cells.
    if (!custom || !custom->CopyTo(base))
    {
        delete base;
        return 0;
    }
    zova::DropMapData(layer);
    // The engine made this map, so it must be the one to free it.
    if (layer->resourceControl == ZOVA_RC_USER)
        layer->resourceControl = ZOVA_RC_INTERNAL;
    layer->mapData = base;
    return 1;
}
