// Cell-data codecs: CSV text, base64 text and zlib/gzip streams.
#include "Tools/TileEngine/ZOVA_codec.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

namespace
{

// Packs the whole input in one deflate call. A windowBits of 15 gives a zlib header and trailer,
// and adding 16 gives gzip ones.
std::vector<std::uint8_t> Compress(const std::vector<std::uint8_t>& raw, int windowBits)
{
    z_stream zs = {};
    deflateInit2(&zs, 9, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY);
    // deflateBound needs the initialised stream, since the bound depends on its settings. With
    // that much room a single Z_FINISH call can complete.
    std::vector<std::uint8_t> out(deflateBound(&zs, raw.size()) + 64);
    zs.next_in = const_cast<Bytef*>(raw.data());
    zs.avail_in = static_cast<uInt>(raw.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

// Shifts instead of copying memory, so the bytes are the same on any host: 0x80000037 becomes 37
// 00 00 80.
std::vector<std::uint8_t> LittleEndian(const std::vector<std::uint32_t>& cells)
{
    std::vector<std::uint8_t> b;
    for (std::uint32_t v : cells)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
}

// A blank ends every row, the last one included, and takes the place of the comma there. Cells
// print as unsigned, so all bits set gives 4294967295 and not -1.
TEST(ZovaCsv, WritesCommasAndRowBlanks)
{
    const std::uint32_t cells[] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ("1,2,3, 4,5,6 ", zova::WriteCsv(cells, 3, 2));
    const std::uint32_t big[] = {0xFFFFFFFFu};
    EXPECT_EQ("4294967295 ", zova::WriteCsv(big, 1, 1));
}

struct CsvCase
{
    const char* name;
    const char* text;
    std::vector<std::uint32_t> expected;   // cells filled, of a six-cell map
};

// Numbers follow C prefixes: 010 is 8 and 0x10 is 16. In 08 the 8 is no octal digit, so the cell
// is 0 and the rest is skipped without becoming a cell of its own. Repeated separators make no
// empty cells, and a value too large for 32 bits stops at 0xFFFFFFFF.
const CsvCase kCsvCases[] = {
    {"own_form", "1,2,3, 4,5,6 ", {1, 2, 3, 4, 5, 6}},
    {"blanks_only", "1 2 3 4 5 6", {1, 2, 3, 4, 5, 6}},
    {"doubled_commas", "1,,2,,3,,4,,5,,6", {1, 2, 3, 4, 5, 6}},
    {"octal_and_hex", "010,0x10,0X1f,0,08,7", {8, 16, 31, 0, 0, 7}},
    {"line_breaks_of_other_tools", "\n1,2,3,\n4,5,6\n", {1, 2, 3, 4, 5, 6}},
    {"too_few", "1,2,3,4,5", {1, 2, 3, 4, 5}},
    {"surplus_ignored", "1,2,3,4,5,6,7", {1, 2, 3, 4, 5, 6}},
    {"saturates_and_wraps_sign", "99999999999,-1,4294967295", {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}},
    {"empty", "", {}},
};

class ZovaCsvRead : public ::testing::TestWithParam<CsvCase>
{
};

TEST_P(ZovaCsvRead, FillsCells)
{
    const CsvCase& c = GetParam();
    // 77 appears in no expected list, so a cell that still holds it was not written.
    std::uint32_t cells[6] = {77, 77, 77, 77, 77, 77};
    std::size_t n = zova::ReadCsv(c.text, cells, 6);
    // Has to be an ASSERT: n is the index limit for c.expected in the loop below.
    ASSERT_EQ(c.expected.size(), n);
    for (std::size_t i = 0; i < n; ++i)
        EXPECT_EQ(c.expected[i], cells[i]) << "cell " << i;
    for (std::size_t i = n; i < 6; ++i)
        EXPECT_EQ(77u, cells[i]) << "cell " << i << " must stay untouched";
}

INSTANTIATE_TEST_SUITE_P(Cases, ZovaCsvRead, ::testing::ValuesIn(kCsvCases),
                         [](const ::testing::TestParamInfo<CsvCase>& i) { return std::string(i.param.name); });

// A cell takes at least one digit plus a separator, except the last, so five characters hold at
// most three cells. Null text counts as empty.
TEST(ZovaCsv, CapacityBoundsWhatTextCanHold)
{
    EXPECT_EQ(0u, zova::CsvCapacity(""));
    EXPECT_EQ(1u, zova::CsvCapacity("7"));
    EXPECT_EQ(3u, zova::CsvCapacity("1,2,3"));
    EXPECT_EQ(0u, zova::CsvCapacity(nullptr));
}

struct Base64Case
{
    const char* name;
    const char* text;
    std::string expected;
};

// Each character carries 6 bits and only whole bytes come out. TWE holds 18 bits and gives two
// bytes, TW before the asterisk holds 12 and gives one, and a lone final T gives none. White space
// is skipped only at the start; later it ends the decoding.
const Base64Case kBase64Cases[] = {
    {"full_groups", "TWFu", "Man"},
    {"padding_two", "TWE=", "Ma"},
    {"final_two_chars", "TWE", "Ma"},
    {"final_one_char_gives_nothing", "TWFuT", "Man"},
    {"stops_at_line_break", "TWFu\nTWFu", "Man"},
    {"leading_white_space_skipped", "\n   TWFu", "Man"},
    {"stops_at_foreign_character", "TW*Fu", "M"},
    {"empty", "", ""},
};

class ZovaBase64 : public ::testing::TestWithParam<Base64Case>
{
};

TEST_P(ZovaBase64, Decodes)
{
    std::vector<std::uint8_t> got = zova::DecodeBase64(GetParam().text);
    EXPECT_EQ(GetParam().expected, std::string(got.begin(), got.end()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ZovaBase64, ::testing::ValuesIn(kBase64Cases),
                         [](const ::testing::TestParamInfo<Base64Case>& i) { return std::string(i.param.name); });

TEST(ZovaBase64, EncodeDecodeRoundTrip)
{
    std::vector<std::uint8_t> raw;
    // 7 is odd, so i * 7 modulo 256 takes every byte value exactly once.
    for (int i = 0; i < 256; ++i)
        raw.push_back(static_cast<std::uint8_t>(i * 7));
    // Covers empty input and every remainder modulo 3, and so each form the last group can take.
    for (std::size_t n : {0u, 1u, 2u, 3u, 255u})
    {
        std::string text = zova::EncodeBase64(raw.data(), n);
        std::vector<std::uint8_t> back = zova::DecodeBase64(text.c_str());
        EXPECT_EQ(std::vector<std::uint8_t>(raw.begin(), raw.begin() + n), back) << n;
    }
}

TEST(ZovaInflate, ZlibAndGzipHeadersBothDecode)
{
    std::vector<std::uint32_t> cells = {1, 0x80000037u, 0, 42, 7, 7, 7, 7};
    std::vector<std::uint8_t> raw = LittleEndian(cells);
    // Inflate is not told which header to expect, so it has to recognise both by itself.
    for (int bits : {15, 15 + 16})
    {
        std::vector<std::uint8_t> packed = Compress(raw, bits), out;
        ASSERT_EQ(zova::InflateResult::Ok, zova::Inflate(packed.data(), packed.size(), raw.size(), &out)) << bits;
        EXPECT_EQ(raw, out);
        std::vector<std::uint32_t> back(cells.size());
        zova::CellsFromBytes(out.data(), back.data(), back.size());
        EXPECT_EQ(cells, back);
    }
}

TEST(ZovaInflate, BombKeepsOnlyExpectedBytes)
{
    // 16 MiB of zeros packs into about 16 KiB; only 16 bytes are wanted.
    std::vector<std::uint8_t> zeros(16u << 20, 0);
    std::vector<std::uint8_t> packed = Compress(zeros, 15), out;
    zeros.clear();
    zeros.shrink_to_fit();
    // Confirms that the input is small against its 16 MiB of output, or the test would prove
    // little.
    ASSERT_LT(packed.size(), 1u << 20);
    // Reaching the expected size counts as success, although the stream has more to give.
    EXPECT_EQ(zova::InflateResult::Ok, zova::Inflate(packed.data(), packed.size(), 16, &out));
    EXPECT_EQ(16u, out.size());
}

TEST(ZovaInflate, DamagedStreamsFail)
{
    std::vector<std::uint8_t> raw = LittleEndian({1, 2, 3, 4});
    std::vector<std::uint8_t> packed = Compress(raw, 15), out;
    std::vector<std::uint8_t> truncated(packed.begin(), packed.begin() + packed.size() / 2);
    EXPECT_EQ(zova::InflateResult::DataError, zova::Inflate(truncated.data(), truncated.size(), raw.size(), &out));
    std::vector<std::uint8_t> trailing = packed;
    // The stream before this byte is complete; one extra byte after its end is enough for
    // DataError.
    trailing.push_back(0x55);
    EXPECT_EQ(zova::InflateResult::DataError, zova::Inflate(trailing.data(), trailing.size(), raw.size(), &out));
    const std::uint8_t garbage[] = {'n', 'o', 't', ' ', 'z', 'l', 'i', 'b'};
    EXPECT_EQ(zova::InflateResult::DataError, zova::Inflate(garbage, sizeof(garbage), 16, &out));
    // No input at all is a data error too, not an empty success.
    EXPECT_EQ(zova::InflateResult::DataError, zova::Inflate(nullptr, 0, 16, &out));
    EXPECT_STREQ("Incorrect zlib compressed data!", zova::InflateMessage(zova::InflateResult::DataError));
}

// The expected size is only an upper limit: 8 bytes where 64 were asked for still return Ok. A
// caller that needs a full map must check the size of out.
TEST(ZovaInflate, ShortStreamReportsWhatItGave)
{
    std::vector<std::uint8_t> raw = LittleEndian({1, 2});
    std::vector<std::uint8_t> packed = Compress(raw, 15), out;
    EXPECT_EQ(zova::InflateResult::Ok, zova::Inflate(packed.data(), packed.size(), 64, &out));
    EXPECT_EQ(raw, out);
}

} // namespace
