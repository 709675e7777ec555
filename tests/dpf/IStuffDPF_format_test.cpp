/*
 * Checks the byte layout of version 4.0 packages by writing them through the library and reading
 * the raw file back. An 8-byte identification and a 512-byte header come first, so blocks begin at
 * byte 520, and the tests compare headers and data at fixed offsets from there. Two tables drive
 * parameterised tests, one flipping single bits in a good package, one opening malformed files;
 * both judge by Open's result and the log. The last test changes the package keys, which are
 * shared by the whole class, so it puts the defaults back.
 */
#include "DpfTestSupport.h"

#include <ucl/ucl.h>

#include <regex>

using namespace kelvaron_test;
using kelvaron::dpf::BlockHeader;
using kelvaron::dpf::DecodeBlockHeader;

namespace
{

class PackageFormat : public DpfTest
{
};

TEST_F(PackageFormat, NewPackageIsIdentificationAndHeaderOnly)
{
    int h = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(0, IStuffDPF->FindFirst(h, nullptr));
    EXPECT_EQ(0, IStuffDPF->GetNumBlocks(h));
    EXPECT_EQ(100, IStuffDPF->GetFragment(h));
    EXPECT_EQ(std::string("DPFv4.0"), IStuffDPF->GetName());
    EXPECT_EQ(std::string(Kelvaron.GetCopyright()).substr(0, 28), IStuffDPF->GetCopyright());
    EXPECT_EQ(0, IStuffDPF->IsProtected());
    IStuffDPF->Close(h);

    Bytes file = FileBytes("pack.dpf");
    ASSERT_EQ(520u, file.size());
    EXPECT_EQ(0, std::memcmp(file.data(), "DPFv4.0\0", 8));
    kelvaron::dpf::FileHeader hd = PlainHeader(file);
    // With no blocks there is nothing to sum, and the checksum stays 0.
    EXPECT_EQ(0u, hd.crc);
    EXPECT_EQ(0, hd.protectedFlag);
    // "Www Mmm dd hh:mm:ss yyyy": the classic 24-character stamp.
    std::regex stamp("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                     "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}");
    EXPECT_TRUE(std::regex_match(std::string(hd.created), stamp)) << hd.created;
    EXPECT_EQ(std::string(hd.created), IStuffDPF->GetCreateDate());
    int distinct = 0;
    for (int i = 0; i < 410; i++)
    {
        EXPECT_LT(hd.filler[i], 255);
        distinct += hd.filler[i] != hd.filler[0];
    }
    // Counts the filler bytes that differ from the first one: a constant fill would give 0, and
    // more than 300 of the 410 must differ.
    EXPECT_GT(distinct, 300);
}

// Marker, 64-byte header, data padded to 8 bytes, CRC of the block area.
TEST_F(PackageFormat, BlockIsMarkerHeaderAndPaddedData)
{
    Bytes data = ToBytes("0123456789ABC");   // 13 bytes: padded to 16
    MakePackage("pack.dpf", {{Record("hello", "FILE", DPF_STORED, nullptr), data}});
    Bytes file = FileBytes("pack.dpf");
    // The head of 520, marker of 16, header of 64 and padded data of 16 make 616 bytes, so the
    // data begins at 600.
    ASSERT_EQ(520u + 16 + 64 + 16, file.size());
    const unsigned char marker[16] = {0xB7, 0xAE, 0xCE, 'B', 'l', 'o', 'c', 'k', '-', 'D', 'a', 't', 'a', 0xCE, 0xAF, 0xB7};
    EXPECT_EQ(0, std::memcmp(file.data() + 520, marker, 16));
    BlockHeader b;
    DecodeBlockHeader(file.data() + 536, &b);
    EXPECT_STREQ("hello", b.name);
    EXPECT_STREQ("FILE", b.type);
    EXPECT_EQ(1, b.mode);
    EXPECT_EQ(13u, b.size);
    // The stored size leaves out the 3 bytes of padding, so it has to be rounded up from 13 to 16
    // to reach the end of the block.
    EXPECT_EQ(13, b.storedSize);
    // Taken from the raw file, bytes 577 to 579 here and 588 to 599 below, which must be written
    // as zero and not left unset.
    for (int i = 41; i < 44; i++)
        EXPECT_EQ(0, file[536 + i]);
    for (int i = 52; i < 64; i++)
        EXPECT_EQ(0, file[536 + i]);
    EXPECT_EQ(0, std::memcmp(file.data() + 600, data.data(), 13));
    EXPECT_EQ(Bytes(3, 0), Bytes(file.begin() + 613, file.end()));
    EXPECT_EQ(BlockAreaCrc(file), PlainHeader(file).crc);
}

TEST_F(PackageFormat, ScrambledBlockIsExclusiveOrOfTheConstant)
{
    Bytes data = ToBytes("scrambled!");
    // The record asks for mode 5, yet the header must come out with mode 2.
    MakePackage("pack.dpf", {{Record("s", "FILE", 5, nullptr), data}});
    Bytes file = FileBytes("pack.dpf");
    DPF_PackageKeys keys;
    // Asks for the keys in force, so the check does not depend on one particular constant.
    Kelvaron_IStuffDPF::GetPackageKeys(&keys);
    BlockHeader b;
    DecodeBlockHeader(file.data() + 536, &b);
    EXPECT_EQ(2, b.mode);
    for (std::size_t i = 0; i < data.size(); i++)
        EXPECT_EQ(data[i] ^ keys.scramble, file[600 + i]);
}

// Stored data of mode 0 is an NRV2B stream that UCL's decoder reads back.
TEST_F(PackageFormat, CompressedBlockIsNrv2bStream)
{
    Bytes data = TextData(20000);
    MakePackage("pack.dpf", {{Record("t", "FILE", DPF_COMPRESSED, nullptr), data}});
    Bytes file = FileBytes("pack.dpf");
    BlockHeader b;
    DecodeBlockHeader(file.data() + 536, &b);
    EXPECT_EQ(20000u, b.size);
    ASSERT_GT(b.storedSize, 0);
    EXPECT_LT(b.storedSize, 20000 / 3);
    // The stored size is rounded up to a multiple of 8: 4001 would become 4008, and 4008 would
    // stay as it is.
    EXPECT_EQ(600u + ((b.storedSize + 7) & ~7), file.size());
    Bytes out(20000);
    // Holds the room in the output on entry and the decoded length on return.
    ucl_uint n = 20000;
    ASSERT_EQ(UCL_E_OK, ucl_nrv2b_decompress_safe_8(file.data() + 600, b.storedSize, out.data(), &n, nullptr));
    EXPECT_EQ(data, out);
}

struct TamperCase
{
    const char* name;
    std::size_t offset;   // from the end of the file when negative-like: see test
    // Chooses where offset counts from: offset 1 with fromEnd set gives file.size() - 1, the last
    // byte.
    bool fromEnd;
    bool opens;
};

// Bytes 520 and 540 lie in the block's marker and in its header, which starts at 536; the last
// byte may be mere padding, yet its change must be caught too. Byte 208 lies before the block
// area, outside the checksum, so that package still opens and loads.
const TamperCase kTamper[] = {
    {"block_marker", 520, false, false},
    {"block_header", 540, false, false},
    {"last_data_byte", 1, true, false},
    {"header_filler", 8 + 200, false, true},
};

class PackageTamper : public DpfTest, public ::testing::WithParamInterface<TamperCase>
{
};

TEST_P(PackageTamper, ChecksumGuardsTheBlockArea)
{
    const TamperCase& c = GetParam();
    Bytes data = TextData(3000);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_COMPRESSED, nullptr), data}});
    Bytes file = FileBytes("pack.dpf");
    std::size_t at = c.fromEnd ? file.size() - c.offset : c.offset;
    // Flipping a bit changes the byte whatever it held, so no case can pass by writing back the
    // same value.
    file[at] ^= 0x01;
    WriteBytes("pack.dpf", file);
    int h = IStuffDPF->Open("pack.dpf");
    if (c.opens)
    {
        EXPECT_GT(h, 0);
        EXPECT_EQ(data, Load(h, "FILE", "a"));
    }
    else
    {
        EXPECT_EQ(-1, h);
        EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->Open('pack.dpf')] Error: the given DPF is corrupted.\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageTamper, ::testing::ValuesIn(kTamper),
                         [](const ::testing::TestParamInfo<TamperCase>& i) { return std::string(i.param.name); });

struct OpenFailure
{
    const char* name;
    std::string bytes;
    const char* log;
};

// The explicit length of 8 keeps the NUL that ends the identification. The version 5 entry is a
// full 520 bytes, so its length cannot be the cause of the refusal; the cut one has 108 and ends
// inside the header.
const OpenFailure kOpenFailures[] = {
    {"not_a_package", "PNG\x89 definitely not", " . [IStuffDPF->Open('bad.dpf')] Error: it is not a valid DPF.\n"},
    {"empty_file", "", " . [IStuffDPF->Open('bad.dpf')] Error: it is not a valid DPF.\n"},
    {"version_5", std::string("DPFv5.0\0", 8) + std::string(512, 'x'),
     " . [IStuffDPF->Open('bad.dpf')] Error: 'DPFv5.0' version is not supported.\n"},
    {"header_cut_short", std::string("DPFv4.0\0", 8) + std::string(100, 'x'),
     " . [IStuffDPF->Open('bad.dpf')] Error: the given DPF is corrupted.\n"},
};

class PackageOpenFailure : public DpfTest, public ::testing::WithParamInterface<OpenFailure>
{
};

TEST_P(PackageOpenFailure, RefusesWithOneLine)
{
    WriteFile("bad.dpf", GetParam().bytes);
    EXPECT_EQ(-1, IStuffDPF->Open("bad.dpf"));
    // The whole log is compared, so a second message would fail the test as well.
    EXPECT_EQ(GetParam().log, NewLog());
}

INSTANTIATE_TEST_SUITE_P(Cases, PackageOpenFailure, ::testing::ValuesIn(kOpenFailures),
                         [](const ::testing::TestParamInfo<OpenFailure>& i) { return std::string(i.param.name); });

TEST_F(PackageFormat, MissingFileLogsTheSystemError)
{
    EXPECT_EQ(-1, IStuffDPF->Open("missing.dpf"));
    EXPECT_EQ(" . [IStuffDPF->Open('missing.dpf')] Error: No such file or directory\n", NewLog());
}

// Packages made with other keys cannot be read; the keys can be changed only
// while no package is open.
TEST_F(PackageFormat, PackageKeysAreSettings)
{
    DPF_PackageKeys other;
    Kelvaron_IStuffDPF::GetDefaultPackageKeys(&other);
    // Exclusive or makes both values differ from the defaults, whatever those are.
    other.headerKey[3] ^= 0x40;
    other.scramble ^= 0xFF;
    Bytes data = ToBytes("keyed data");
    MakePackage("pack.dpf", {{Record("k", "FILE", DPF_SCRAMBLED, nullptr), data}});

    ASSERT_EQ(1, Kelvaron_IStuffDPF::SetPackageKeys(&other));
    EXPECT_EQ(-1, IStuffDPF->Open("pack.dpf"));
    MakePackage("other.dpf", {{Record("k", "FILE", DPF_SCRAMBLED, nullptr), data}});
    int h = IStuffDPF->Open("other.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(data, Load(h, "FILE", "k"));
    // Null asks for the default keys, but the call returns 0 while other.dpf is open.
    EXPECT_EQ(0, Kelvaron_IStuffDPF::SetPackageKeys(nullptr));
    EXPECT_NE(std::string::npos,
              NewLog().find(" . [IStuffDPF->SetPackageKeys()] Error: packages are open; close them first.\n"));
    IStuffDPF->Close(h);

    // The same call succeeds once the package is closed, and pack.dpf, made with the defaults, can
    // be read again.
    ASSERT_EQ(1, Kelvaron_IStuffDPF::SetPackageKeys(nullptr));
    h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(data, Load(h, "FILE", "k"));
    IStuffDPF->Close(h);
}

} // namespace
