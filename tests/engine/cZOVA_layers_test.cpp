// cZOVA lifecycle, layer slots, flags and their warnings, parameters and InfoPrint.
#include "EngineTestSupport.h"

#include <cstring>
#include <string>

namespace
{

using kelvaron_test::EngineTest;
using kelvaron_test::LibraryTest;

// Drives the engine object through its life: Init, layer slots, flags, parameters, map data and
// Close. Calls on a layer report through their return value and through the log, so most tests
// save LogBody() first and compare the exact text added since. The first test builds its own
// engine to watch the start and the end; the others use the fixture's engine_ with two layer
// slots. Map data must be attached before the Update and Render flags can be set, which is why
// ReadyLayer comes first where those matter.
TEST_F(LibraryTest, EngineInitNamesDefaultLevelAndLogsSlots)
{
    cZOVA engine;
    std::string before = LogBody();
    EXPECT_EQ(nullptr, engine.GetLevelName());
    ASSERT_EQ(1, engine.Init(2, ""));
    EXPECT_STREQ("Default-LevelName", engine.GetLevelName());
    // 24 is the length of a ctime-style date without its newline.
    EXPECT_EQ(24u, std::string(engine.GetCreationDate()).size());
    // A running engine refuses a second Init, whatever the name; the level keeps the name it has.
    EXPECT_EQ(0, engine.Init(2, "again"));
    EXPECT_EQ(0, engine.Init(2, nullptr));
    // A negative count changes nothing and returns the present number of slots.
    EXPECT_EQ(2, engine.AllocateLayers(-1));
    EXPECT_STREQ("TE-LAYER-EMTPY", engine.GetLayerName(1));
    engine.InfoPrint(-1);   // state 1: one line only
    // The exact match also proves that the refused Init calls and the count query logged nothing.
    EXPECT_EQ("\n [ZOVA] Info: engine initialized.\n"
              " [ZOVA] Info: adding 2 layer slots. Allocated layers: 2.\n"
              " [ZOVA] InfoPrint: the render target was not set.\n",
              LogBody().substr(before.size()));
    // The argument is the wanted total, not an increment: 2 slots grow to 5, then shrink to 1,
    // which logs the removal of 5 - 1 = 4. The 1 from these two calls means success, while the 1
    // from the next is the slot count.
    EXPECT_EQ(1, engine.AllocateLayers(5));
    EXPECT_EQ(1, engine.AllocateLayers(1));
    EXPECT_EQ(1, engine.AllocateLayers(-1));
    EXPECT_EQ(1, engine.Close());
    EXPECT_EQ(nullptr, engine.GetLevelName());
    EXPECT_NE(std::string::npos, LogBody().find(" [ZOVA] Info: removing 4 layer slots. Allocated layers: 1.\n"));
    EXPECT_NE(std::string::npos, LogBody().find("\n [ZOVA] Info: engine sucessfully closed.\n"));
}

TEST_F(EngineTest, FlagsOnLayerWithoutMapDataWarnPerFlag)
{
    std::string before = LogBody();
    // 0x29 combines the bits 0x01, 0x08 and 0x20. Without map data only 0x01, LoopX, is kept; the
    // other two each log a warning, and the call still returns 1. Read the flags back to learn
    // what was accepted.
    EXPECT_EQ(1, engine_.SetLayerFlags(0, 0x29, 1));
    EXPECT_EQ(0x01, engine_.GetLayerFlags(0));
    EXPECT_EQ(" [ZOVA] Info: set LoopX flag for layer 'TE-LAYER-EMTPY' with ID '0'.\n"
              " [ZOVA] Warning: attempt to set Update flag for layer 'TE-LAYER-EMTPY' with ID '0' failed (Mapdata was not set)\n"
              " [ZOVA] Warning: attempt to set Render flag for layer 'TE-LAYER-EMTPY' with ID '0' failed (Mapdata was not set)\n",
              LogBody().substr(before.size()));
    // The fixture has slots 0 and 1, so 2 is out of range: setters answer 0 and getters -1, which
    // cannot be mistaken for an empty flag set.
    EXPECT_EQ(0, engine_.SetLayerFlags(2, 0x01, 1));
    EXPECT_EQ(-1, engine_.GetLayerFlags(2));
}

TEST_F(EngineTest, FlagsOnReadyLayerAndModes)
{
    // Four tiles cover the ids 1 to 4 used in the map, so the layer has what it needs for Update
    // and Render.
    Kelvaron_CTile* tiles = kelvaron_test::FlatTileset(4, 32, 32);
    ASSERT_EQ(1, engine_.AddTileset(tiles, 0xFFFFFFFF));
    ReadyLayer(0, kelvaron_test::MapOf(2, 2, 32, 32, {1, 2, 3, 4}));
    ASSERT_EQ(1, engine_.SetLayerName(0, "ground"));
    std::string before = LogBody();
    EXPECT_EQ(1, engine_.SetLayerFlags(0, 0x29, 5));   // mode above 1 sets
    EXPECT_EQ(0x29, engine_.GetLayerFlags(0));
    EXPECT_EQ(" [ZOVA] Info: set LoopX flag for layer 'ground' with ID '0'.\n"
              " [ZOVA] Info: set Update flag for layer 'ground' with ID '0'.\n"
              " [ZOVA] Info: set Render flag for layer 'ground' with ID '0'.\n",
              LogBody().substr(before.size()));
    EXPECT_EQ(1, engine_.SetLayerFlags(0, 0x08, -1));   // negative mode clears
    // 0x29 without 0x08 leaves 0x21: clearing touches only the bits named in the call.
    EXPECT_EQ(0x21, engine_.GetLayerFlags(0));
    before = LogBody();
    // Zero is a special request: even with the mode that sets flags, it switches all of them off
    // and logs one line for the whole layer.
    EXPECT_EQ(1, engine_.SetLayerFlags(0, 0, 1));
    EXPECT_EQ(0, engine_.GetLayerFlags(0));
    EXPECT_EQ(1, engine_.SetLayerFlags(0, 0, 1));   // nothing to disable: silent
    EXPECT_EQ(" [ZOVA] Info: layer 'ground' with ID '0' disabled.\n", LogBody().substr(before.size()));
    // Tilesets added this way are under user control, so the test frees it; the map went to
    // ReadyLayer and is the layer's to free.
    delete tiles;
}

TEST_F(EngineTest, ParametersClampAndLog)
{
    std::string before = LogBody();
    // Out-of-range alpha is clamped rather than refused: 300 becomes 255 and -4 becomes 0, and the
    // log shows the clamped value.
    EXPECT_EQ(1, engine_.SetLayerAlpha(1, 300));
    EXPECT_EQ(255, engine_.GetLayerAlpha(1));
    EXPECT_EQ(1, engine_.SetLayerAlpha(1, -4));
    EXPECT_EQ(0, engine_.GetLayerAlpha(1));
    EXPECT_EQ(1, engine_.SetLayerParallax(1, 0.5f));
    EXPECT_EQ(1, engine_.SetLayerParallax(1, 0.5f));   // unchanged: no line
    EXPECT_FLOAT_EQ(0.5f, engine_.GetLayerParallax(1));
    // Values above 1 are taken as 1, "auto".
    EXPECT_EQ(1, engine_.SetLayerResourceControl(1, 7));
    EXPECT_EQ(1, engine_.GetLayerResourceControl(1));
    // Five setter calls give four lines, because the repeated parallax value is silent.
    EXPECT_EQ(" [ZOVA] Info: layer 'TE-LAYER-EMTPY' with ID '1' changed alpha value to '255'\n"
              " [ZOVA] Info: layer 'TE-LAYER-EMTPY' with ID '1' changed alpha value to '0'\n"
              " [ZOVA] Info: layer 'TE-LAYER-EMTPY' with ID '1' changed parallax ratio to '0.50' value.\n"
              " [ZOVA] Info: layer 'TE-LAYER-EMTPY' with ID '1' changed to auto resource control mode.\n",
              LogBody().substr(before.size()));
    EXPECT_EQ(0, engine_.SetLayerName(1, nullptr));
    // The 40 characters are cut to the first 31, and the call still returns 1.
    EXPECT_EQ(1, engine_.SetLayerName(1, "0123456789012345678901234567890123456789"));
    EXPECT_STREQ("0123456789012345678901234567890", engine_.GetLayerName(1));
    EXPECT_EQ(-1, engine_.GetLayerAlpha(9));
    EXPECT_EQ(-1, engine_.GetLayerResourceControl(-1));
}

// Never called here; the test only needs an address to store and compare.
void Callback(int, int, int, int, int, int, int, int) {}

TEST_F(EngineTest, ClearLayerRestoresDefaultsAndFreesOwnedMap)
{
    ReadyLayer(1, kelvaron_test::MapOf(2, 2, 8, 8));   // owned ("auto"); ASan reports a leak otherwise
    engine_.SetLayerOnUpdateEnd(1, Callback);
    // The getter returns a pointer to the layer's callback slot, hence the dereference. After
    // ClearLayer the slot still exists but holds null.
    EXPECT_EQ(Callback, *engine_.GetLayerOnUpdateEnd(1));
    EXPECT_EQ(1, engine_.ClearLayer(1));
    EXPECT_EQ(nullptr, engine_.GetLayerMapData(1));
    EXPECT_EQ(nullptr, *engine_.GetLayerOnUpdateEnd(1));
    EXPECT_STREQ("TE-LAYER-EMTPY", engine_.GetLayerName(1));
    EXPECT_EQ(0, engine_.ClearLayer(2));
}

TEST_F(EngineTest, MapDataAttachAndUnloadLog)
{
    cZOVA_MapBase* map = kelvaron_test::MapOf(2, 3, 16, 16);
    cZOVA_MapBase bad;   // no cells: fails its check
    // The refused map stays with the caller, so a local object will do.
    EXPECT_EQ(0, engine_.SetLayerMapData(0, &bad));
    EXPECT_EQ(0, engine_.SetLayerMapData(0, nullptr));   // nothing to unload
    // Taken after the two refusals, so the comparison covers only the attach and the detach.
    std::string before = LogBody();
    ASSERT_EQ(1, engine_.SetLayerMapData(0, map));
    // Null is the request to unload. It returns 1 only when there was a map to remove, unlike the
    // call above on the empty layer.
    ASSERT_EQ(1, engine_.SetLayerMapData(0, nullptr));
    EXPECT_EQ(" [ZOVA] Info: mapdata for layer 'TE-LAYER-EMTPY' with ID '0' loaded:\n"
              "         . Map type 'base' - Map size 3x2 - Cell size 16x16 - Tilesets ready: no\n"
              " [ZOVA] Info: mapdata for layer 'TE-LAYER-EMTPY' with ID '0' unloaded:\n"
              "         . Map type 'base' - Map size 3x2 - Cell size 16x16 - Tilesets ready: no\n"
              "         . layer is not ready \n",
              LogBody().substr(before.size()));
    delete map;   // user resource control: the caller frees it
}

struct CustomMap : cZOVA_MapBase
{
    // The type text is the signature the engine compares: it must differ from "base" and match a
    // registered factory's product, or AddCustomMapData refuses the object.
    CustomMap() { std::strcpy(type, "custom"); }
    // The comma expression counts the call and then returns 1.
    int UpdateCell(int, int, cZOVA*, int, int) override { return ++updates, 1; }
    int updates = 0;
};

TEST_F(EngineTest, CustomMapDataTakesOverAndGivesBackCells)
{
    // The same kind of factory is accepted twice, so the 0 from the third call is not about
    // duplicates.
    EXPECT_EQ(1, engine_.AddMapDataType([](int, int) -> cZOVA_MapData* { return new CustomMap(); }));
    EXPECT_EQ(1, engine_.AddMapDataType([](int, int) -> cZOVA_MapData* { return new CustomMap(); }));
    EXPECT_EQ(0, engine_.AddMapDataType([](int, int) -> cZOVA_MapData* { return new CustomMap(); }));
    ReadyLayer(0, kelvaron_test::MapOf(1, 2, 8, 8, {5, 6}));
    // Still carries the type "base", which no factory above produces, and so triggers the
    // signature warning.
    cZOVA_MapBase wrong;
    std::string before = LogBody();
    EXPECT_EQ(0, engine_.AddCustomMapData(0, &wrong));
    EXPECT_NE(std::string::npos, LogBody().substr(before.size()).find(" [ZOVA] Warning: wrong mapdata type signature found.\n\n"));
    // Created without cells: it takes size and contents from the layer's present map, so cell (1,
    // 0) must read 6 afterwards. The test deletes neither object because the layer runs under auto
    // resource control.
    CustomMap* custom = new CustomMap();
    ASSERT_EQ(1, engine_.AddCustomMapData(0, custom));
    EXPECT_EQ(custom, engine_.GetLayerMapData(0));
    EXPECT_EQ(6u, custom->GetCell(1, 0));
    ASSERT_EQ(1, engine_.RemoveCustomMapData(0));
    // Fetched anew from the layer, because `custom` must not be used once it has been removed.
    cZOVA_MapBase* back = dynamic_cast<cZOVA_MapBase*>(engine_.GetLayerMapData(0));
    ASSERT_NE(nullptr, back);
    EXPECT_STREQ("base", back->GetType());
    EXPECT_EQ(6u, back->GetCell(1, 0));
    EXPECT_EQ(0, engine_.RemoveCustomMapData(0));   // already "base"
}

TEST_F(EngineTest, InfoPrintDescribesLayersAndTilesets)
{
    Kelvaron_CTile* tiles = kelvaron_test::FlatTileset(4, 32, 32, "ts");
    ASSERT_EQ(1, engine_.AddTileset(tiles, 0xFFFFFFFF));
    // One layer is filled and slot 1 is left alone, so the output can show both a full description
    // and a skipped slot.
    ReadyLayer(0, kelvaron_test::MapOf(2, 2, 32, 32, {1, 2, 3, 4}));
    engine_.SetLayerName(0, "ground");
    engine_.SetLayerFlags(0, 0x29 | 0x10, 1);
    std::string before = LogBody();
    engine_.InfoPrint(-1);
    std::string text = LogBody().substr(before.size());
    // Each block is searched separately, so the text between them may change without breaking the
    // test; within a block, spacing and line order count.
    EXPECT_NE(std::string::npos, text.find("\n [ZOVA] InfoPrint - ZOVA v1.10 - Level name 'Test'\n"));
    EXPECT_NE(std::string::npos, text.find("      . Layers allocated: 2\n"));
    EXPECT_NE(std::string::npos, text.find("      -> Layer name 'ground' with ID '0' (Independent)\n"
                                           "         . Flags: UpdateCells Render LoopX  - Alpha value 255\n"
                                           "         . Position (0.00,0.00) - Speed (0.00,0.00) pixels/second - Max Offset (0,0)\n"
                                           "         . Map type 'base' - Map size 2x2 - Cell size 32x32 - Tilesets ready: yes\n"
                                           "         . OnUpdateEnd: disabled - OnRenderEnd: disabled - Resource control: auto\n\n"));
    EXPECT_NE(std::string::npos, text.find("      . Tilesets loaded: 1\n"
                                           "      -> Tileset name 'ts' with global ID '1'\n"
                                           "         . Source 'TE-TS-DEFAULT-SOURCE' - Resource control: user\n"
                                           "         . Number of tiles 4 of 32x32\n"
                                           "         . Alpha blending: disabled - Colorkey: disabled\n"));
    // The tileset line says "with global ID '1'", which does not contain this text, so a match
    // could only come from layer 1.
    EXPECT_EQ(std::string::npos, text.find("with ID '1'"));   // the unused slot is skipped
    delete tiles;
}

} // namespace
