// Tilesets: global IDs, collisions, readiness, sources and oversized tiles.
#include "EngineTestSupport.h"

#include <string>

namespace
{

using kelvaron_test::EngineTest;
using kelvaron_test::FlatTileset;
using kelvaron_test::MapOf;

TEST_F(EngineTest, AutomaticIdsLeaveOneUnusedIdBetweenTilesets)
{
    Kelvaron_CTile* a = FlatTileset(40, 8, 8, "a");
    Kelvaron_CTile* b = FlatTileset(40, 8, 8, "b");
    Kelvaron_CTile* c = FlatTileset(10, 8, 8, "c");
    // Both 0x80000000 and 0xFFFFFFFF ask for an automatic ID. The first tileset gets 1; the next
    // start at 1 + 40 + 1 = 42 and 42 + 40 + 1 = 83.
    EXPECT_EQ(1, engine_.AddTileset(a, 0x80000000u));
    EXPECT_EQ(42, engine_.AddTileset(b, 0xFFFFFFFFu));
    EXPECT_EQ(83, engine_.AddTileset(c, 0xFFFFFFFFu));
    // 81 is the last tile of b, 42 + 39, and 82 is the unused ID. An ID from within a range finds
    // its tileset, not just the first one.
    EXPECT_EQ(b, engine_.GetTileset(81));
    EXPECT_EQ(nullptr, engine_.GetTileset(82));
    EXPECT_EQ(c, engine_.GetTileset(92));
    EXPECT_STREQ("TE-TS-DEFAULT-SOURCE", engine_.GetTilesetSource(50));
    // The engine keeps pointers to the tilesets, so it closes before they are deleted.
    engine_.Close();
    delete a;
    delete b;
    delete c;
}

// One request for an explicit global ID, made while a tileset of 40 tiles is already loaded.
struct GidCase
{
    const char* name;
    int firstGid;          // existing tileset of 40 tiles
    int count;             // tiles of the new tileset
    unsigned requested;
    int result;
    // Compared only when the request is refused; an accepted tileset writes lines that are not
    // checked here.
    const char* log;
};

// The old tiles at 1 to 40 allow an explicit 41, so the gap left by automatic IDs is not required.
// The new tileset's range is tested one further than its tiles: 10 tiles from 30 end at 39, yet 40
// already collides. ID 0 is refused without a log line.
const GidCase kGidCases[] = {
    {"after_range", 1, 5, 41, 41, ""},
    {"overlapping", 1, 5, 36, -1, " [ZOVA] Warning: tileset 'new' with global ID '36' was not loaded (collision with gID '1')\n"},
    {"one_past_range_tested", 40, 10, 30, -1,
     " [ZOVA] Warning: tileset 'new' with global ID '30' was not loaded (collision with gID '40')\n"},
    {"zero_refused", 1, 5, 0, -1, ""},
};

class TilesetGid : public EngineTest, public ::testing::WithParamInterface<GidCase>
{
};

TEST_P(TilesetGid, AcceptsOrRefuses)
{
    const GidCase& c = GetParam();
    Kelvaron_CTile* old = FlatTileset(40, 8, 8, "old");
    Kelvaron_CTile* added = FlatTileset(c.count, 8, 8, "new");
    ASSERT_EQ(c.firstGid, engine_.AddTileset(old, unsigned(c.firstGid)));
    std::string before = LogBody();
    EXPECT_EQ(c.result, engine_.AddTileset(added, c.requested));
    std::string logged = LogBody().substr(before.size());
    if (c.result < 0)
    {
        EXPECT_EQ(c.log, logged);
    }
    engine_.Close();
    delete old;
    delete added;
}

INSTANTIATE_TEST_SUITE_P(Cases, TilesetGid, ::testing::ValuesIn(kGidCases),
                         [](const ::testing::TestParamInfo<GidCase>& i) { return std::string(i.param.name); });

TEST_F(EngineTest, TransformedCellResolvesAndUnloadDisablesLayer)
{
    Kelvaron_CTile* a = FlatTileset(40, 32, 32, "a");
    Kelvaron_CTile* b = FlatTileset(5, 32, 32, "b");
    ASSERT_EQ(1, engine_.AddTileset(a, 1));
    ASSERT_EQ(41, engine_.AddTileset(b, 41));
    // The mask removes the top three bits, leaving 0x29 = 41, the first tile of b.
    EXPECT_EQ(b, engine_.GetTileset(0x80000029 & 0x1FFFFFFF));
    // The first cell needs b and the second needs a, so losing either tileset leaves the map
    // incomplete.
    ReadyLayer(0, MapOf(1, 2, 32, 32, {0x80000029u, 1}));
    ASSERT_EQ(1, engine_.SetLayerName(0, "fg"));
    ASSERT_EQ(1, engine_.SetLayerFlags(0, 0x29, 1));
    std::string before = LogBody();
    // 43 lies inside b's range of 41 to 45, so it unloads the whole tileset.
    EXPECT_EQ(1, engine_.UnloadTileset(43));
    EXPECT_EQ(0, engine_.GetLayerFlags(0));
    // The log shows the cell's full value, 2147483648 + 41, with the top bit still in it. The
    // layer's error comes before the unload report.
    EXPECT_EQ(" [ZOVA] Error: tile '2147483689l' in layer 'fg' with ID '0' at [0,0] was not found in the loaded tilesets.\n"
              " [ZOVA] Info: tileset 'b' with global ID '41' unloaded:\n"
              "         . 5 tiles of 32x32\n"
              "         . 1 layer was disabled\n",
              LogBody().substr(before.size()));
    before = LogBody();
    // Unloading does not delete the tileset, so the same object can be added again.
    ASSERT_EQ(41, engine_.AddTileset(b, 41));
    EXPECT_EQ(" [ZOVA] Info: tileset 'b' with global ID '41' loaded:\n"
              "         . 5 tiles of 32x32\n"
              "         . 1 layer is now ready\n",
              LogBody().substr(before.size()));
    EXPECT_EQ(0, engine_.GetLayerFlags(0));   // ready again, flags stay clear
    EXPECT_EQ(0, engine_.UnloadTileset(200));
    engine_.Close();
    delete a;
    delete b;
}

TEST_F(EngineTest, OversizedTilesSetMaxOffsets)
{
    struct
    {
        int width;
        // Tile width beyond the 32-pixel cell: 64 - 32 = 32 and 96 - 32 = 64. A narrower tile
        // gives 0, not a negative offset.
        int offset;
    } cases[] = {{64, 32}, {96, 64}, {20, 0}};
    for (auto& c : cases)
    {
        Kelvaron_CTile* t = FlatTileset(1, c.width, 32, "wide");
        int gid = engine_.AddTileset(t, 0xFFFFFFFF);
        ASSERT_EQ(1, engine_.SetLayerMapData(1, MapOf(1, 1, 32, 32, {Uint32(gid)})));
        ASSERT_EQ(1, engine_.SetLayerResourceControl(1, 1));
        ASSERT_EQ(1, engine_.SetLayerName(1, "wide"));
        std::string before = LogBody();
        // The offset is read from the printed report in the log.
        engine_.InfoPrint(1);
        EXPECT_NE(std::string::npos, LogBody().substr(before.size()).find("Max Offset (" + std::to_string(c.offset) + ",0)"))
            << c.width;
        // The layer is cleared and the tileset unloaded before t is deleted, so the next pass
        // starts without either.
        engine_.ClearLayer(1);
        engine_.UnloadTileset(gid);
        delete t;
    }
}

TEST_F(EngineTest, TilesetSourceEndings)
{
    Kelvaron_CTile* t = FlatTileset(2, 8, 8);
    ASSERT_EQ(1, engine_.AddTileset(t, 1));
    // ID 2 is the second tile, but the source belongs to the tileset, so it reads back through ID
    // 1. The ending matches in capitals too.
    EXPECT_EQ(1, engine_.SetTilesetSource(2, "art/Tiles.PNG"));
    EXPECT_STREQ("art/Tiles.PNG", engine_.GetTilesetSource(1));
    EXPECT_EQ(1, engine_.SetTilesetSource(1, "pack.dpf"));
    EXPECT_EQ(1, engine_.SetTilesetSource(1, "TE-TS-DEFAULT-SOURCE"));
    EXPECT_EQ(0, engine_.SetTilesetSource(1, "tiles.gif"));
    // The letters alone do not count as an ending; the dot is needed.
    EXPECT_EQ(0, engine_.SetTilesetSource(1, "png"));
    EXPECT_EQ(0, engine_.SetTilesetSource(3, "x.png"));
    // Refused sources leave the last accepted one in place.
    EXPECT_STREQ("TE-TS-DEFAULT-SOURCE", engine_.GetTilesetSource(1));
    engine_.Close();
    delete t;
}

TEST_F(EngineTest, MapWithoutTilesetsIsNotReady)
{
    ReadyLayer(0, MapOf(1, 1, 8, 8, {0}));
    std::string before = LogBody();
    // The call itself returns 1 although the layer is not ready. The flags stay 0, and the log
    // tells why.
    EXPECT_EQ(1, engine_.SetLayerFlags(0, 0x20, 1));
    EXPECT_EQ(0, engine_.GetLayerFlags(0));
    EXPECT_NE(std::string::npos, LogBody().substr(before.size()).find("failed (Needed tilesets are not loaded)\n"));
}

} // namespace
