// cZOVA_MapBase: cells, the "mapdata" and "data" XML forms, hostile sizes and streams.
#include "EngineTestSupport.h"
#include "Tools/TileEngine/ZOVA_codec.h"

#include <zlib.h>

#include <string>

namespace
{

using kelvaron_test::LibraryTest;

// Checks that map cells survive the trip through XML in two forms, chosen by the second argument
// of ReadXML and WriteXML: 0 for "mapdata", which carries its own size, and 1 for "data", which
// fills a map already sized. Document writes a small file and returns a handle resting on the
// element under test; ReadXML works from that position, and XMLClose ends each case. Packed builds
// the base64 payloads while the case tables are initialised. The parameterised tests compare the
// return value, the text logged by the read and, on success, the cells.
class MapBaseXml : public LibraryTest
{
protected:
    // A document whose root holds `element` (with attributes and text); the handle points at it.
    int Document(const std::string& element)
    {
        kelvaron_test::WriteFile("map.xml", "<?xml version=\"1.0\"?><root>" + element + "</root>");
        int h = Kelvaron.XMLOpen("map.xml");
        EXPECT_GT(h, 0);
        EXPECT_EQ(1, Kelvaron.XMLNodePointTo(h, 1, "root"));
        // Steps from the root to its first child, so `element` must start with the tag under test:
        // ReadXML looks at the node the handle rests on.
        EXPECT_EQ(1, Kelvaron.XMLNodeChild(h));
        return h;
    }
};

TEST_F(MapBaseXml, ReadsBackItsOwnMapdataElement)
{
    // MapOf takes rows before columns: 2 rows of 3 cells, each 32 wide and 16 high. The last value
    // has its top three bits set and must come out unsigned, as 3758096390; a signed conversion
    // would print a negative number.
    cZOVA_MapBase* map = kelvaron_test::MapOf(2, 3, 32, 16, {1, 2, 3, 4, 5, 0xE0000006u});
    int h = Kelvaron.XMLCreate("layer");
    ASSERT_EQ(1, map->WriteXML(h, 0));
    EXPECT_STREQ("layer", Kelvaron.XMLNodeGetName(h));   // back on the parent
    ASSERT_EQ(1, Kelvaron.XMLNodeChild(h));
    EXPECT_STREQ("mapdata", Kelvaron.XMLNodeGetName(h));
    // Within the text a comma follows each value but the last, and a space closes each row, so row
    // one ends in "3, " and the final row in a bare space.
    EXPECT_STREQ("1,2,3, 4,5,3758096390 ", Kelvaron.XMLTextGet(h));
    // Starts without cells: the "mapdata" form supplies the map size and the cell size from its
    // attributes, and the read does the allocation.
    cZOVA_MapBase back;
    ASSERT_EQ(1, back.ReadXML(h, 0));
    EXPECT_EQ(3, back.GetWidth());
    EXPECT_EQ(2, back.GetHeight());
    EXPECT_EQ(32, back.GetCellWidth());
    EXPECT_EQ(16, back.GetCellHeight());
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(map->GetCell(c, r), back.GetCell(c, r));
    Kelvaron.XMLClose(h);
    delete map;
}

struct MapdataCase
{
    // Also becomes the test's name suffix, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    const char* element;
    int result;
    const char* log;   // exact text logged by the read
};

// All rows that reach the cells ask for 3x2, six values: seven are enough, five are not. The huge
// case asks for 4,000,000,000,000,000,000 cells, a product far beyond 32 bits, and has to fail
// with the ordinary "too few values" warning instead of trying to reserve the memory.
const MapdataCase kMapdataCases[] = {
    {"seven_values_fill_and_ignore_surplus",
     "<mapdata type=\"base\" width=\"3\" height=\"2\" cellwidth=\"8\" cellheight=\"8\">1,2,3,4,5,6,7</mapdata>", 1, ""},
    {"five_values_are_too_few",
     "<mapdata type=\"base\" width=\"3\" height=\"2\" cellwidth=\"8\" cellheight=\"8\">1,2,3,4,5</mapdata>", 0,
     " [ZOVA] Warning: 2D integer array is bigger than CSV input data\n"},
    {"zero_cell_width_fails_silently",
     "<mapdata type=\"base\" width=\"3\" height=\"2\" cellwidth=\"0\" cellheight=\"8\">1,2,3,4,5,6</mapdata>", 0, ""},
    {"missing_text", "<mapdata type=\"base\" width=\"3\" height=\"2\" cellwidth=\"8\" cellheight=\"8\"/>", 0, ""},
    {"negative_size", "<mapdata type=\"base\" width=\"-3\" height=\"2\" cellwidth=\"8\" cellheight=\"8\">1,2</mapdata>", 0, ""},
    {"huge_size_is_refused_before_allocating",
     "<mapdata type=\"base\" width=\"2000000000\" height=\"2000000000\" cellwidth=\"8\" cellheight=\"8\">1,2,3</mapdata>", 0,
     " [ZOVA] Warning: 2D integer array is bigger than CSV input data\n"},
};

class MapBaseMapdata : public MapBaseXml, public ::testing::WithParamInterface<MapdataCase>
{
};

TEST_P(MapBaseMapdata, ReadsOrRefuses)
{
    const MapdataCase& c = GetParam();
    int h = Document(c.element);
    cZOVA_MapBase map;
    // The log keeps growing, so its length before the read marks where the new text starts;
    // opening the document must stay above this line or its output would count too.
    std::string before = LogBody();
    EXPECT_EQ(c.result, map.ReadXML(h, 0));
    EXPECT_EQ(c.log, LogBody().substr(before.size()));
    if (c.result == 1)
    {
        // GetCell takes column, then row: (2, 1) is the sixth cell of a map three wide. It must
        // hold 6, which shows that the surplus 7 did not shift or overwrite anything.
        EXPECT_EQ(6u, map.GetCell(2, 1));
    }
    Kelvaron.XMLClose(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapBaseMapdata, ::testing::ValuesIn(kMapdataCases),
                         [](const ::testing::TestParamInfo<MapdataCase>& i) { return std::string(i.param.name); });

// Encodes cells as a "data" payload. windowBits selects the wrapper: 0 skips compression, 15 gives
// a zlib stream, and 31 (15 + 16) gives gzip. `zeros` appends that many zero bytes after the
// cells, for input longer than the map needs.
std::string Packed(const std::vector<Uint32>& cells, int windowBits, std::size_t zeros = 0)
{
    std::vector<Uint8> raw;
    // Splits each value low byte first whatever the host's byte order: 0x80000006 becomes 06 00 00
    // 80.
    for (Uint32 v : cells)
        for (int i = 0; i < 4; ++i)
            raw.push_back(Uint8(v >> (8 * i)));
    raw.resize(raw.size() + zeros, 0);
    if (windowBits == 0)
        return zova::EncodeBase64(raw.data(), raw.size());
    // The single deflate call below must finish in one go, so the buffer has to hold the whole
    // result; the 64 extra bytes leave room for the gzip header and trailer, which are larger than
    // zlib's.
    uLongf n = compressBound(uLong(raw.size())) + 64;
    std::vector<Uint8> out(n);
    z_stream zs = {};
    deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    zs.next_in = raw.data();
    zs.avail_in = uInt(raw.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    // Keeps only the bytes deflate produced; the unused tail of the buffer would otherwise be
    // encoded as part of the payload.
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return zova::EncodeBase64(out.data(), out.size());
}

struct DataCase
{
    const char* name;
    // Owns its text, unlike the other strings here, because the payloads are concatenated at run
    // time.
    std::string element;
    int result;
    const char* log;
};

// Must stay above kDataCases: objects in one source file are initialised in order, and that table
// calls Packed(kSix). The last value sets the top bit, 2147483654 in decimal, as the csv case
// spells it.
const std::vector<Uint32> kSix = {1, 2, 3, 4, 5, 0x80000006u};

// The truncated cases cut the encoded text. Six cells are 24 bytes, or 32 base64 characters; the
// first 20 characters decode to 15 bytes, hence "15 of 24". Twelve characters leave 9 bytes, a
// zlib stream without its end.
const DataCase kDataCases[] = {
    {"csv", "<data encoding=\"csv\">1,2,3,\n4,5,2147483654</data>", 1, ""},
    {"base64", "<data encoding=\"base64\">" + Packed(kSix, 0) + "</data>", 1, ""},
    {"base64_zlib", "<data encoding=\"base64\" compression=\"zlib\">" + Packed(kSix, 15) + "</data>", 1, ""},
    {"base64_gzip", "<data encoding=\"base64\" compression=\"gzip\">" + Packed(kSix, 31) + "</data>", 1, ""},
    {"unknown_encoding", "<data encoding=\"hex\">010203</data>", 0, ""},
    {"no_encoding", "<data>1,2,3,4,5,6</data>", 0, ""},
    {"truncated_base64", "<data encoding=\"base64\">" + Packed(kSix, 0).substr(0, 20) + "</data>", 0,
     " [ZOVA] Warning: base64 input data holds 15 of 24 bytes\n"},
    {"truncated_zlib", "<data encoding=\"base64\" compression=\"zlib\">" + Packed(kSix, 15).substr(0, 12) + "</data>", 0,
     "Incorrect zlib compressed data! [ZOVA] Warning: base64 input data is compressed using 'zlib' which is not a supported format\n"},
    {"other_compression", "<data encoding=\"base64\" compression=\"zstd\">KLUv/QBYAQAA</data>", 0,
     "Incorrect zlib compressed data! [ZOVA] Warning: base64 input data is compressed using 'zstd' which is not a supported format\n"},
};

class MapBaseData : public MapBaseXml, public ::testing::WithParamInterface<DataCase>
{
};

TEST_P(MapBaseData, DecodesIntoExistingCells)
{
    const DataCase& c = GetParam();
    int h = Document(c.element);
    // The "data" element names no size, so rows, columns and both cell dimensions are set before
    // the read.
    cZOVA_MapBase map(2, 3);
    map.SetCellWidth(8);
    map.SetCellHeight(8);
    std::string before = LogBody();
    EXPECT_EQ(c.result, map.ReadXML(h, 1));
    EXPECT_EQ(c.log, LogBody().substr(before.size()));
    // Putting c.result in the loop condition skips the comparison for refused input. Index 5 maps
    // to column 5 % 3 = 2, row 5 / 3 = 1.
    for (int i = 0; c.result == 1 && i < 6; ++i)
        EXPECT_EQ(kSix[i], map.GetCell(i % 3, i / 3)) << i;
    Kelvaron.XMLClose(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, MapBaseData, ::testing::ValuesIn(kDataCases),
                         [](const ::testing::TestParamInfo<DataCase>& i) { return std::string(i.param.name); });

TEST_F(MapBaseXml, ZlibBombReadsOnlyItsCells)
{
    // 16 MiB of zeros after the six cells pack into a few KiB of base64.
    std::string packed = Packed(kSix, 15, 16u << 20);
    // Guards the test itself: the input has to stay below 64 KiB while expanding to over 16 MiB,
    // or the case would prove nothing.
    ASSERT_LT(packed.size(), 64u << 10);
    int h = Document("<data encoding=\"base64\" compression=\"zlib\">" + packed + "</data>");
    cZOVA_MapBase map(2, 3);
    map.SetCellWidth(8);
    map.SetCellHeight(8);
    // The surplus is no error: the map needs 24 bytes, and the read succeeds once it has them.
    EXPECT_EQ(1, map.ReadXML(h, 1));
    EXPECT_EQ(kSix[5], map.GetCell(2, 1));
    Kelvaron.XMLClose(h);
}

TEST_F(MapBaseXml, DataElementIsWrittenAsCsv)
{
    cZOVA_MapBase* map = kelvaron_test::MapOf(1, 2, 8, 8, {7, 9});
    int h = Kelvaron.XMLCreate("layer");
    ASSERT_EQ(1, map->WriteXML(h, 1));
    ASSERT_EQ(1, Kelvaron.XMLNodeChild(h));
    EXPECT_STREQ("data", Kelvaron.XMLNodeGetName(h));
    const char* enc = nullptr;
    EXPECT_EQ(1, Kelvaron.XMLAttributeGet(h, "encoding", &enc));
    EXPECT_STREQ("csv", enc);
    EXPECT_STREQ("7,9 ", Kelvaron.XMLTextGet(h));
    Kelvaron.XMLClose(h);
    delete map;
}

TEST_F(MapBaseXml, PropertiesRoundTripAndLeaveHandleOnParent)
{
    // The value's type selects the overload: double, int or string on writing, and the matching
    // pointer on reading.
    int h = Kelvaron.XMLCreate("mapdata");
    EXPECT_EQ(1, WriteProperty(h, "speed", 2.5));
    EXPECT_EQ(1, WriteProperty(h, "count", 7));
    EXPECT_EQ(1, WriteProperty(h, "label", "hero"));
    EXPECT_STREQ("mapdata", Kelvaron.XMLNodeGetName(h));
    double d = 0;
    int i = 0;
    const char* s = nullptr;
    EXPECT_EQ(1, ReadProperty(h, "speed", &d));
    EXPECT_DOUBLE_EQ(2.5, d);
    EXPECT_EQ(1, ReadProperty(h, "count", &i));
    EXPECT_EQ(7, i);
    EXPECT_EQ(1, ReadProperty(h, "label", &s));
    EXPECT_STREQ("hero", s);
    EXPECT_EQ(0, ReadProperty(h, "missing", &i));
    // Checked again after a failed lookup, since a reader that stopped on a child would make the
    // caller's next step start from the wrong node.
    EXPECT_STREQ("mapdata", Kelvaron.XMLNodeGetName(h));
    Kelvaron.XMLClose(h);
}

// Argument order differs between calls: the constructor and Fill take row first, while GetCell and
// SetCell take column first. In Fill, -1 stands for every row or every column, and a negative
// value is stored as 0.
TEST(MapBaseCells, FillAllocateFreeAndCopy)
{
    cZOVA_MapBase map(5, 4);
    EXPECT_EQ(0, map.Allocate(2, 2, 1));   // cells exist already
    EXPECT_EQ(1, map.Fill(-1, 2, 7));
    for (int r = 0; r < 5; ++r)
        EXPECT_EQ(7u, map.GetCell(2, r));
    EXPECT_EQ(0u, map.GetCell(1, 0));
    EXPECT_EQ(0, map.Fill(5, -1, 1));   // row 5 of a five-row map: nothing changes
    EXPECT_EQ(1, map.Fill(-1, -1, -5));
    EXPECT_EQ(0u, map.GetCell(2, 4));
    map.SetCell(3, 4, 99);
    map.SetCellWidth(16);
    map.SetCellHeight(24);
    cZOVA_MapBase copy;
    // An empty target takes over the source's size; one that already has cells must match it, so
    // the 2x2 map below is refused.
    ASSERT_EQ(1, map.CopyTo(&copy));
    EXPECT_EQ(99u, copy.GetCell(3, 4));
    EXPECT_EQ(16, copy.GetCellWidth());
    EXPECT_EQ(24, copy.GetCellHeight());
    cZOVA_MapBase other(2, 2);
    EXPECT_EQ(0, map.CopyTo(&other));   // sizes differ
    EXPECT_EQ(1, map.Free());
    EXPECT_EQ(0, map.Free());
    EXPECT_EQ(0, map.GetWidth());
    EXPECT_EQ(0, map.Fill(-1, -1, 1));
    EXPECT_EQ(0, map.Check());
}

} // namespace
