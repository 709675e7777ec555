/*
 * Saves a level as an XML document, either as a file or as a block inside a DPF package, and loads
 * it back. Saving writes the level attributes, then the layers that have map data, then the
 * tilesets, whose images go into the same package or beside the level. Loading finds the level
 * element, restores its attributes, and runs one pass over the tilesets and another over the
 * layers. Both directions move a single cursor through the document, so a function that steps into
 * an element has to step out again before its caller goes on.
 */
#include "ZOVA.h"
#include "ZOVA_state.h"
#include "ZOVA_xml.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Element name of a level: SaveLevel creates the document with it and LoadLevel looks for it.
const char* const kRoot = "ravo_level";

// A level or package path split into its directory ("" or ending in a
// separator) and its base name without extension; a drive letter is dropped.
struct PathParts
{
    std::string dir;
    std::string base;
};

// "C:\maps\town.v2.zvl" gives the directory "\maps\" and the base "town.v2". The last dot is
// sought in the file name only, so a dot in a directory name does no harm.
PathParts Split(const char* path)
{
    std::string p = path;
    if (p.size() >= 2 && p[1] == ':')
        p = p.substr(2);
    std::size_t slash = p.find_last_of("/\\");
    PathParts parts;
    parts.dir = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::string file = slash == std::string::npos ? p : p.substr(slash + 1);
    std::size_t dot = file.find_last_of('.');
    parts.base = dot == std::string::npos ? file : file.substr(0, dot);
    return parts;
}

// True for anything stat can find, directories included.
bool FileExists(const std::string& path)
{
    struct stat s;
    return stat(path.c_str(), &s) == 0;
}

enum class SourceKind
{
    Package,
    Bmp,
    Png,
    Unknown
};

// Judges by the ending of the name alone; the file is not opened.
SourceKind KindOf(const std::string& source)
{
    if (zova::HasEnding(source.c_str(), ".dpf"))
        return SourceKind::Package;
    if (zova::HasEnding(source.c_str(), ".bmp"))
        return SourceKind::Bmp;
    if (zova::HasEnding(source.c_str(), ".png"))
        return SourceKind::Png;
    return SourceKind::Unknown;
}

// Where one save puts things.
struct SaveTarget
{
    bool package;
    std::string dir;         // directory of the level (file form) or of the package
    std::string file;        // level file name or package file name
    std::string block;       // block name of the document (package form)
    // Tilesets that could not be stored in the package; also numbers their error elements.
    int issues;
};

// The source written for a tileset: the default source becomes the package's
// file name or the tile's name + ".png".
std::string SourceFor(const st_tilesets* ts, const SaveTarget& t)
{
    // The replacement goes into the document only. The tileset keeps its default source, so a
    // later save to another place derives a new name.
    if (ts->source != zova::kDefaultSource)
        return ts->source;
    return t.package ? t.file : std::string(ts->tile->GetName()) + ".png";
}

// The layer must have map data, which SaveLevel checks beforehand.
void WriteLayer(ZovaState* st, int h, int id)
{
    st_layers* l = st->layers[id];
    zova::xml::Create(h, "layer");
    zova::xml::Set(h, "id", id);
    zova::xml::Set(h, "name", l->name);
    // Flags and grid colour are stored as signed numbers; the loader casts them back to unsigned,
    // which restores the same bits.
    zova::xml::Set(h, "status", static_cast<int>(l->flags));
    zova::xml::Set(h, "parallax_ratio", static_cast<double>(l->parallaxRatio));
    zova::xml::Set(h, "position_x", static_cast<double>(l->posX));
    zova::xml::Set(h, "position_y", static_cast<double>(l->posY));
    zova::xml::Set(h, "speed_x", static_cast<double>(l->speedX));
    zova::xml::Set(h, "speed_y", static_cast<double>(l->speedY));
    zova::xml::Set(h, "gridcolor", static_cast<int>(l->gridColor));
    zova::xml::Set(h, "alphavalue", l->alpha);
    // The map writes itself inside the open layer element, so this has to come before the step
    // back to the parent.
    l->mapData->WriteXML(h, 0);
    zova::xml::Parent(h);
}

// Stores the tile as a "TILE2" block, replacing a block of the same name.
void SaveIntoPackage(ZovaState* st, int h, st_tilesets* ts, const std::string& full, const std::string& source, SaveTarget* t)
{
    Kelvaron_CTile* tile = ts->tile;
    int r = tile->Save(full.c_str(), "TILE2");
    // A result of -1 may mean that the name is taken, so the old block is deleted and the save
    // tried once more.
    if (r == -1)
    {
        int dpf = IStuffDPF->Open(full.c_str());
        int deleted = 0;
        if (dpf > 0)
        {
            DPF_BlockData block = {};
            std::snprintf(block.name, sizeof(block.name), "%s", tile->GetName());
            std::snprintf(block.type, sizeof(block.type), "TILE2");
            deleted = IStuffDPF->Delete(dpf, &block);
            // The package is closed again before the second save opens it by path.
            IStuffDPF->Close(dpf);
        }
        // Without a deleted block a second try would meet the same obstacle, so r stays -1 and the
        // failure is recorded below.
        if (deleted == 1)
            r = tile->Save(full.c_str(), "TILE2");
    }
    if (r != -1)
        return;
    char element[32], comment[512];
    // The running number keeps the element names apart: error_msg_1, error_msg_2 and so on. The
    // save itself continues with the next tileset.
    std::snprintf(element, sizeof(element), "error_msg_%d", ++t->issues);
    std::snprintf(comment, sizeof(comment), "Tileset '%s' with ID '%d' could not be saved into the DPF '%s'", tile->GetName(),
                  ts->gid, full.c_str());
    zova::xml::Create(h, element);
    Kelvaron.XMLCommentSet(h, comment);
    zova::xml::Parent(h);
    ILogSystem.Msg(st->infoLevel, " [ZOVA] Warning: can not save '%s' tileset with ID '%d' into the DPF '%s'\n", tile->GetName(),
                   ts->gid, source.c_str());
}

// Writes the tile's image beside the level unless a file is there already.
void SaveImage(st_tilesets* ts, const std::string& full, SourceKind kind)
{
    Kelvaron_CTile* tile = ts->tile;
    int key = tile->GetColorKey();
    // The key is taken off while the image is written and put back afterwards; the document
    // carries it in the "colorkey" attribute.
    tile->SetColorKey(-1);
    if (!FileExists(full))
    {
        if (kind == SourceKind::Bmp)
            IImage->SaveBMP(full.c_str(), tile->GetSurface());
        else
            IImage->SavePNG(full.c_str(), tile->GetSurface(), -1);
    }
    tile->SetColorKey(key);
}

// A package block holds the complete tile, so gid, name and source are enough for it. A plain
// image knows nothing of tile size, colour key or alpha, so these become attributes, and the
// loader refuses an image tileset that lacks one of them.
void WriteTileset(ZovaState* st, int h, st_tilesets* ts, SaveTarget* t)
{
    std::string source = SourceFor(ts, *t);
    SourceKind kind = KindOf(source);
    Kelvaron_CTile* tile = ts->tile;
    zova::xml::Create(h, "tileset");
    zova::xml::Set(h, "gid", ts->gid);
    zova::xml::Set(h, "name", tile->GetName());
    zova::xml::Set(h, "source", source.c_str());
    // The source is taken relative to the directory being saved into, just as LoadTilesetElement
    // joins it to the directory it loads from.
    std::string full = t->dir + source;
    if (kind == SourceKind::Package)
        SaveIntoPackage(st, h, ts, full, source, t);
    else
    {
        int tw = 0, th = 0;
        tile->GetOffset(&tw, &th);
        zova::xml::Set(h, "tilewidth", tw);
        zova::xml::Set(h, "tileheight", th);
        zova::xml::Set(h, "colorkey", tile->GetColorKey());
        zova::xml::Set(h, "alphavalue", tile->GetAlpha());
        SaveImage(ts, full, kind);
    }
    zova::xml::Parent(h);
}

} // namespace

// With dpf the level goes into that package, otherwise into a file. Returns 1 after saving, even
// if some tilesets were counted as issues, 0 when the document cannot be created, -1 before
// initialisation, -2 without a level path and -3 for a tileset source of unknown kind.
int cZOVA::SaveLevel(const char* level, const char* dpf, const char* name)
{
    if (st_->state == 0)
        return -1;
    if (!level)
        return -2;
    // A source of unknown kind aborts the save before anything is written.
    for (st_tilesets* ts : st_->tilesets)
        if (ts->source != zova::kDefaultSource && KindOf(ts->source) == SourceKind::Unknown)
            return -3;
    SaveTarget t;
    t.package = dpf != 0;
    PathParts lp = Split(level);
    if (t.package)
    {
        // Only the base name of level counts here: "maps/town.xml" becomes the block "town.zvl",
        // and the directory comes from the package path.
        PathParts pp = Split(dpf);
        t.dir = pp.dir;
        t.file = pp.base + ".dpf";
        t.block = lp.base + ".zvl";
    }
    else
    {
        t.dir = lp.dir;
        // The extension is replaced, so "maps/town.xml" is written to "maps/town.zvl".
        t.file = lp.base + ".zvl";
    }
    t.issues = 0;
    int h = Kelvaron.XMLCreate(kRoot);
    if (h == 0)
        return 0;
    Kelvaron.XMLCommentSet(h, "Driftwell TileEngine - Kelvaron SDK");
    // A given name goes into the document and the log; the level name held by the engine stays as
    // it is.
    const char* written = name ? name : st_->levelName;
    zova::xml::Set(h, "version", zova::kVersion);
    zova::xml::Set(h, "name", written);
    zova::xml::Set(h, "creation_date", st_->creationDate);
    // Also updates the date in the engine state, so InfoPrint shows it from now on.
    zova::DateNow(st_->modificationDate);
    zova::xml::Set(h, "modification_date", st_->modificationDate);
    zova::xml::Set(h, "viewport_x", static_cast<int>(st_->viewport.x));
    zova::xml::Set(h, "viewport_width", static_cast<int>(st_->viewport.w));
    zova::xml::Set(h, "viewport_y", static_cast<int>(st_->viewport.y));
    zova::xml::Set(h, "viewport_height", static_cast<int>(st_->viewport.h));
    // Layers without a map are left out. Each written layer carries its index, so with maps in
    // layers 0 and 2 the ids 0 and 2 are stored and the gap survives loading.
    for (std::size_t i = 0; i < st_->layers.size(); ++i)
        if (st_->layers[i]->mapData)
            WriteLayer(st_, h, static_cast<int>(i));
    // Tilesets come before the document is saved, because their failures are recorded in it as
    // error elements.
    for (st_tilesets* ts : st_->tilesets)
        WriteTileset(st_, h, ts, &t);
    std::string path = t.dir + t.file;
    if (t.package)
        Kelvaron.XMLSave(h, path.c_str(), t.block.c_str());
    else
        Kelvaron.XMLSave(h, path.c_str());
    Kelvaron.XMLClose(h);
    if (t.issues)
        ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: '%s' level saved to '%s' but some issues were detected.\n", written, path.c_str());
    else
        ILogSystem.Msg(st_->infoLevel, " [ZOVA] Info: '%s' level successfully saved to '%s'.\n", written, path.c_str());
    return 1;
}

namespace
{

struct LoadCounts
{
    int tilesetsSeen, tilesetsLoaded, layersSeen, layersLoaded;
};

// A node without a name matches nothing.
bool IsElement(int h, const char* name)
{
    const char* n = zova::xml::Name(h);
    return n && std::strcmp(n, name) == 0;
}

// An attribute that is missing leaves its part of the rectangle at 0, and the viewport is set in
// any case.
void ReadViewport(cZOVA* engine, int h)
{
    SDL_Rect r = {0, 0, 0, 0};
    int v;
    if (zova::xml::Get(h, "viewport_x", &v))
        r.x = static_cast<Sint16>(v);
    if (zova::xml::Get(h, "viewport_width", &v))
        r.w = static_cast<Uint16>(v);
    if (zova::xml::Get(h, "viewport_y", &v))
        r.y = static_cast<Sint16>(v);
    if (zova::xml::Get(h, "viewport_height", &v))
        r.h = static_cast<Uint16>(v);
    engine->SetViewport(&r);
}

// A source read from a level names a file beside the level or below it: an
// absolute path or a ".." component would let a level file reach (and, for
// packages upgraded in place, modify) files anywhere.
bool InsideLevelDirectory(const char* source)
{
    // Refuses an empty source too. Whole components are compared, so "art/../a.png" is refused
    // while "art/a..b.png" passes. Both kinds of slash separate components on every platform.
    std::string s = source;
    if (s.empty() || s[0] == '/' || s[0] == '\\' || (s.size() >= 2 && s[1] == ':'))
        return false;
    std::size_t start = 0;
    // The bound includes s.size() so that the last component is tested as well: in "art/.." the
    // second round starts at 4 and finds "..". After it, start lies past the end and the loop
    // stops.
    while (start <= s.size())
    {
        std::size_t end = s.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = s.size();
        if (s.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Returns false when an attribute is missing, the source is refused or the engine cannot load it;
// LoadLevel counts this and goes on with the next tileset.
bool LoadTilesetElement(cZOVA* engine, int h, const std::string& dir)
{
    int gid = 0;
    const char* name = 0;
    const char* source = 0;
    if (!zova::xml::Get(h, "gid", &gid) || !zova::xml::Get(h, "name", &name) || !zova::xml::Get(h, "source", &source))
        return false;
    if (!InsideLevelDirectory(source))
        return false;
    std::string full = dir + source;
    int r;
    // Image files need their tile size and look from the attributes, which are read in full before
    // a tileset is created. Other sources go to LoadTileset.
    if (KindOf(source) == SourceKind::Png || KindOf(source) == SourceKind::Bmp)
    {
        int tw = 0, th = 0, key = 0, alpha = 0;
        if (!zova::xml::Get(h, "tilewidth", &tw) || !zova::xml::Get(h, "tileheight", &th) ||
            !zova::xml::Get(h, "colorkey", &key) || !zova::xml::Get(h, "alphavalue", &alpha))
            return false;
        r = engine->CreateTileset(full.c_str(), name, tw, th, static_cast<unsigned int>(gid));
        if (r >= 0)
        {
            engine->GetTileset(r)->SetColorKey(key);
            engine->GetTileset(r)->SetAlpha(alpha);
        }
    }
    else
        r = engine->LoadTileset(full.c_str(), name, static_cast<unsigned int>(gid));
    if (r < 0)
        return false;
    // r is the global ID returned by the engine, and the tileset is looked up by it rather than by
    // the gid read from the document.
    st_tilesets* ts = zova::FindTileset(engine->state(), static_cast<Uint32>(r));
    ts->resourceControl = ZOVA_RC_INTERNAL;
    // Kept as read, relative to the level: a save joins it to the directory
    // it saves into, so the saved level loads again from where it lies.
    ts->source = source;
    return true;
}

// Reads the plain layer parameters; false when one of the scroll values is missing.
bool ReadLayerParameters(int h, st_layers* l, int* status)
{
    *status = 0;
    // Optional: without the attribute the status stays 0, which means no flags.
    zova::xml::Get(h, "status", status);
    // Member pointers paired by position with the attribute names below. A new value needs an
    // entry in both arrays and a higher loop bound.
    float st_layers::*const fields[] = {&st_layers::parallaxRatio, &st_layers::posX, &st_layers::posY, &st_layers::speedX,
                                         &st_layers::speedY};
    const char* const names[] = {"parallax_ratio", "position_x", "position_y", "speed_x", "speed_y"};
    for (int i = 0; i < 5; ++i)
    {
        double v;
        // The first missing value ends the reading; fields before it have already been set.
        if (!zova::xml::Get(h, names[i], &v))
            return false;
        l->*fields[i] = static_cast<float>(v);
    }
    int v;
    // Grid colour and alpha are optional and fall back to 0 and 255, which is opaque.
    l->gridColor = zova::xml::Get(h, "gridcolor", &v) ? static_cast<Uint32>(v) : 0u;
    l->alpha = zova::xml::Get(h, "alphavalue", &v) ? v : 255;
    return true;
}

// A factory does not tell its type, so an empty map is built from each one and asked for it. The
// first match goes to the caller, who owns it; the others are deleted. Null means that no factory
// knows the type.
cZOVA_MapData* CreateMapData(ZovaState* st, const char* type)
{
    for (ZOVA_MapDataCreator f : st->mapDataFactories)
    {
        if (!f)
            continue;
        cZOVA_MapData* m = f(0, 0);
        if (m && std::strcmp(m->GetType(), type) == 0)
            return m;
        delete m;
    }
    return 0;
}

// What ReadMaps has given to a layer so far. A null pointer means that a map of that kind is still
// accepted.
struct Attached
{
    cZOVA_MapData* base;
    cZOVA_MapData* custom;
    // Result of CheckReady, which runs only when a base map arrives, so a layer with just a custom
    // map stays disabled.
    int ready;
};

// Gives one map read from a "mapdata" element to the layer, combining a
// "base" map and a custom map as they arrive.
void AttachMap(cZOVA* engine, ZovaState* st, int id, cZOVA_MapData* map, Attached* a)
{
    st_layers* l = st->layers[id];
    l->resourceControl = ZOVA_RC_INTERNAL;
    bool isBase = std::strcmp(map->GetType(), "base") == 0;
    // A custom map that comes first is held directly as the layer's map until a base map turns up.
    if (!isBase && !a->base)
    {
        l->mapData = map;
        a->custom = map;
        return;
    }
    if (!isBase)
    {
        // The base map is in place already, so the custom map is added to it; if it is refused, it
        // still belongs here and is deleted.
        if (engine->AddCustomMapData(id, map) == 1)
            a->custom = map;
        else
            delete map;
        return;
    }
    // The base map arrives second: it takes the custom map's place in the layer, and the custom
    // map is then added to it. If that fails, the base map is deleted and the custom map becomes
    // the layer's map again.
    if (a->custom)
    {
        l->mapData = map;
        a->ready = zova::CheckReady(st, id);
        if (engine->AddCustomMapData(id, a->custom) == 1)
            a->base = map;
        else
        {
            delete map;
            l->mapData = a->custom;
        }
        return;
    }
    l->mapData = map;
    a->base = map;
    a->ready = zova::CheckReady(st, id);
}

// Expects the cursor on the first child of the layer and leaves it among the children; the caller
// steps back. At most one base and one custom map are attached.
void ReadMaps(cZOVA* engine, ZovaState* st, int h, int id, Attached* a)
{
    signed char lv = static_cast<signed char>(st->infoLevel);
    do
    {
        const char* type = 0;
        // In this do loop continue jumps to the condition, so a skipped element still moves the
        // cursor on to the next one.
        if (!IsElement(h, "mapdata") || !zova::xml::Get(h, "type", &type))
            continue;
        bool isBase = std::strcmp(type, "base") == 0;
        // A further map of a kind already attached is ignored.
        if ((isBase && a->base) || (!isBase && a->custom))
            continue;
        cZOVA_MapData* map = CreateMapData(st, type);
        if (!map)
        {
            ILogSystem.Msg(lv, " [ZOVA] Warning: handler for parsing layer ID '%d' mapdata type '%s' was not found.\n", id, type);
            continue;
        }
        if (map->ReadXML(h, 0) != 1)
        {
            ILogSystem.Msg(lv, " [ZOVA] Warning: it was not possible to parse mapdata type '%s' found in layer ID '%d'\n", type, id);
            st->layers[id]->flags = 0;
            // The map has not been attached yet, so deleting it leaves no pointer in the layer.
            delete map;
            continue;
        }
        AttachMap(engine, st, id, map, a);
    } while (!(a->base && a->custom) && zova::xml::Next(h));
}

// Fills a layer that exists already and has no map; the document cannot add layers or replace a
// loaded one. Returns false when a required part is missing or no map could be attached.
bool LoadLayerElement(cZOVA* engine, ZovaState* st, int h)
{
    int id = -1;
    const char* name = 0;
    st_layers* l = zova::xml::Get(h, "id", &id) ? zova::LayerAt(st, id) : 0;
    if (!l || l->mapData || !zova::xml::Get(h, "name", &name))
        return false;
    zova::CopyName(l->name, name);
    int status = 0;
    if (!ReadLayerParameters(h, l, &status))
        return false;
    signed char lv = static_cast<signed char>(st->infoLevel);
    // If there is no child, the cursor has not moved, so this exit needs no step back to the
    // parent.
    if (!zova::xml::Child(h))
    {
        ILogSystem.Msg(lv, " [ZOVA] Warning: 'mapdata' subnode was not found while parsing layer ID '%d'\n", id);
        return false;
    }
    Attached a = {0, 0, 0};
    ReadMaps(engine, st, h, id, &a);
    zova::xml::Parent(h);
    if (!l->mapData)
        return false;
    ILogSystem.Msg(lv, " [ZOVA] Info: mapdata for layer '%s' with ID '%d' loaded:\n", l->name, id);
    l->mapData->Info(-1, lv);
    // The saved flags, rendering among them, take effect only for a ready layer.
    if (a.ready)
    {
        l->flags = static_cast<Uint32>(status);
        ILogSystem.Msg(lv, "         . Layer is ready\n");
    }
    else
        ILogSystem.Msg(lv, "         . Layer was disabled as it is not ready\n");
    return true;
}

// Walks the children of the level element, calling f for those named `name`.
template <typename F> void ForChildren(int h, const char* name, F f)
{
    // f must leave the cursor on the element it was called for, because Next continues from there.
    // LoadLayerElement keeps to this by stepping back after its maps.
    if (!zova::xml::Child(h))
        return;
    do
    {
        if (IsElement(h, name))
            f();
    } while (zova::xml::Next(h));
    zova::xml::Parent(h);
}

// In a package, level is the block name and is used as given, so a level that SaveLevel stored as
// "town.zvl" must be asked for with that ending.
int OpenLevel(const char* level, const char* dpf)
{
    return dpf ? Kelvaron.XMLOpen(dpf, level) : Kelvaron.XMLOpen(level);
}

} // namespace

// Returns 1 when every tileset and layer found was loaded and 0 when some were not; what did load
// stays in place. Negative results come before the engine state is touched: -1 not initialised, -2
// no level, -3 not opened, -4 no level element, -5 name not found, -6 level without a name.
int cZOVA::LoadLevel(const char* level, const char* dpf, const char* name)
{
    if (st_->state == 0)
        return -1;
    if (!level)
        return -2;
    int h = OpenLevel(level, dpf);
    if (h == 0)
        return -3;
    if (Kelvaron.XMLNodePointTo(h, 1, kRoot) != 1)
    {
        Kelvaron.XMLClose(h);
        return -4;
    }
    const char* found = 0;
    bool has = zova::xml::Get(h, "name", &found);
    // Without a requested name the first level is taken. Otherwise the siblings are searched, and
    // has guards found, which may still hold the name of an earlier element.
    while (name && (!has || std::strcmp(found, name) != 0))
    {
        if (!zova::xml::Next(h))
        {
            Kelvaron.XMLClose(h);
            return -5;
        }
        has = zova::xml::Get(h, "name", &found);
    }
    if (!has)
    {
        Kelvaron.XMLClose(h);
        return -6;
    }
    zova::CopyName(st_->levelName, found);
    // Tileset sources are relative to the package when there is one, otherwise to the level file.
    std::string dir = Split(dpf ? dpf : level).dir;
    std::string shown = Split(level).base + ".zvl";
    signed char lv = static_cast<signed char>(st_->infoLevel);
    ILogSystem.Msg(lv, "\n [ZOVA] Info: trying to load '%s' level from '%s'%s\n", st_->levelName, shown.c_str(),
                   dpf ? " stored in a DPF..." : "...");
    const char* date = 0;
    if (zova::xml::Get(h, "creation_date", &date))
        zova::CopyName(st_->creationDate, date);
    if (zova::xml::Get(h, "modification_date", &date))
        zova::CopyName(st_->modificationDate, date);
    ReadViewport(this, h);
    LoadCounts n = {0, 0, 0, 0};
    // Tilesets form the first pass, so they are registered by the time the second pass checks
    // whether a layer is ready.
    ForChildren(h, "tileset", [&] {
        ++n.tilesetsSeen;
        n.tilesetsLoaded += LoadTilesetElement(this, h, dir) ? 1 : 0;
    });
    ForChildren(h, "layer", [&] {
        ++n.layersSeen;
        n.layersLoaded += LoadLayerElement(this, st_, h) ? 1 : 0;
    });
    // A level with no tilesets or layers counts as fully loaded, as 0 equals 0.
    int result = n.tilesetsSeen == n.tilesetsLoaded && n.layersSeen == n.layersLoaded ? 1 : 0;
    if (result)
        ILogSystem.Msg(lv, " [ZOVA] Info: '%s' level successfully loaded.\n\n", st_->levelName);
    else
        ILogSystem.Msg(lv, " [ZOVA] Warning: some resources could not be loaded: tileset %d/%d and layers %d/%d\n\n",
                       n.tilesetsLoaded, n.tilesetsSeen, n.layersLoaded, n.layersSeen);
    Kelvaron.XMLClose(h);
    return result;
}
