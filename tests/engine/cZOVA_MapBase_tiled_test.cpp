// Map data written by another widely used map editor: every layer of the
// shared test maps must decode, through the "data" element reader, to the
// expected cells (checked by their CRC-32 over little-endian values).
#include "EngineTestSupport.h"

#include <cstdlib>
#include <string>
#include <sys/stat.h>

namespace
{

struct TiledLayer
{
    const char* name;
    const char* file;
    const char* layer;
    int width, height;
    unsigned crc;
    unsigned firstCells[4];
};

const TiledLayer kLayers[] = {
    {"forest_csv", "examples/forest/forest.tmx", "platforms", 40, 16, 0xf3482a26, {0, 0, 0, 0}},
    {"hexagonal_csv_flags", "examples/test_hexagonal_tile_60x60x30.tmx", "Tile Layer 1", 20, 20, 0xaeb605ee,
     {1, 536870913u, 268435457u, 3221225473u}},
    {"desert_zlib", "examples/desert.tmx", "Ground", 40, 40, 0x97479714, {30, 30, 30, 30}},
    {"outside_ground_zlib", "examples/orthogonal-outside.tmx", "Ground", 45, 31, 0x38c1e74e, {223, 271, 199, 1}},
    {"outside_fringe_zlib", "examples/orthogonal-outside.tmx", "Fringe", 45, 31, 0x86706ce3, {0, 93, 94, 0}},
    {"rules_input_gzip", "tests/automapping/terrain-corner/rules.tmx", "input_set", 11, 11, 0xf83511b2, {1, 1, 0, 1}},
    {"rules_output_gzip", "tests/automapping/terrain-corner/rules.tmx", "output_ground", 11, 11, 0xa83aa967, {5, 0, 0, 6}},
    {"forest_base64", "derived/forest_base64.tmx", "platforms", 40, 16, 0xf3482a26, {0, 0, 0, 0}},
    {"hexagonal_base64_flags", "derived/test_hexagonal_tile_60x60x30_base64.tmx", "Tile Layer 1", 20, 20, 0xaeb605ee,
     {1, 536870913u, 268435457u, 3221225473u}},
};

// The maps stay outside the repository (their licence is not ours to pass
// on): they are read from the shared test data beside the checkout, or from
// $KELVARON_SHARED_DATA, and the cases skip when the folder is absent.
std::string TiledDir()
{
    const char* env = std::getenv("KELVARON_SHARED_DATA");
    return std::string(env && *env ? env : KELVARON_SHARED_DATA) + "/tiled";
}

class TiledData : public kelvaron_test::LibraryTest, public ::testing::WithParamInterface<TiledLayer>
{
protected:
    void SetUp() override
    {
        kelvaron_test::LibraryTest::SetUp();
        struct stat st;
        if (stat(TiledDir().c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            GTEST_SKIP() << "tile-map test data missing: " << TiledDir()
                         << " not found; put the shared testdata folder (with tiled/) beside the checkout as "
                            "../shared/testdata, or point KELVARON_SHARED_DATA at it";
    }
};

// Moves the handle to the "data" element of the named layer.
bool FindLayerData(int h, const char* layer)
{
    if (Kelvaron.XMLNodePointTo(h, 1, "map") != 1 || Kelvaron.XMLNodeChild(h) != 1)
        return false;
    do
    {
        const char* name = nullptr;
        if (std::string("layer") == Kelvaron.XMLNodeGetName(h) && Kelvaron.XMLAttributeGet(h, "name", &name) == 1 &&
            std::string(layer) == name)
            return Kelvaron.XMLNodeChild(h) == 1 && std::string("data") == Kelvaron.XMLNodeGetName(h);
    } while (Kelvaron.XMLNodeNext(h) == 1);
    return false;
}

TEST_P(TiledData, DecodesLayerExactly)
{
    const TiledLayer& t = GetParam();
    std::string path = TiledDir() + "/" + t.file;
    int h = Kelvaron.XMLOpen(path.c_str());
    ASSERT_GT(h, 0) << path;
    ASSERT_TRUE(FindLayerData(h, t.layer));
    cZOVA_MapBase map(t.height, t.width);
    map.SetCellWidth(16);
    map.SetCellHeight(16);
    ASSERT_EQ(1, map.ReadXML(h, 1));
    Kelvaron.XMLClose(h);
    std::vector<Uint8> bytes;
    for (int r = 0; r < t.height; ++r)
        for (int c = 0; c < t.width; ++c)
            for (int i = 0; i < 4; ++i)
                bytes.push_back(Uint8(map.GetCell(c, r) >> (8 * i)));
    EXPECT_EQ(t.crc, Kelvaron.CRC32(bytes.data(), int(bytes.size())));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(t.firstCells[i], map.GetCell(i, 0)) << i;
}

INSTANTIATE_TEST_SUITE_P(Layers, TiledData, ::testing::ValuesIn(kLayers),
                         [](const ::testing::TestParamInfo<TiledLayer>& i) { return std::string(i.param.name); });

} // namespace
