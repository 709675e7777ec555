/*
 * Saves fonts into DPF packages, loads them back and checks that the result measures and looks the
 * same. The fixture keeps one open package whose handle the tests share; blocks of the older type
 * or with damaged bytes are made with the codec and put in through AddRaw, past Save, so that Load
 * meets data Save would not write. The last tests create fonts from image files and call the path
 * forms before the library is initialised.
 */
#include "FontStrip.h"
#include "GraphicsTestSupport.h"
#include "sdk/graphics/Kelvaron_CFont_codec.h"
#include "support/TestSupport.h"

#include "Kelvaron_CFont.h"

namespace
{

using kelvaron_test::MakeStrip;
using kelvaron_test::Strip;
using kelvaron_test::StripSpec;

class FontPackage : public kelvaron_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        handle = IStuffDPF->Create("fonts.dpf");
        ASSERT_GT(handle, 0);
    }
    void TearDown() override
    {
        IStuffDPF->Close(handle);
        LibraryTest::TearDown();
    }
    bool Has(const char* name, const char* type)
    {
        DPF_BlockData b = {};
        std::strcpy(b.name, name);
        std::strcpy(b.type, type);
        return IStuffDPF->Search(handle, &b) == 1;
    }
    // The bytes are taken by value, so the block has a writable buffer that lives until AddData
    // returns. A failed ASSERT leaves only this helper; the calling test goes on.
    void AddRaw(const char* name, const char* type, std::vector<std::uint8_t> bytes)
    {
        DPF_BlockData b = {};
        std::strcpy(b.name, name);
        std::strcpy(b.type, type);
        b.size = unsigned(bytes.size());
        b.data = bytes.data();
        ASSERT_GT(IStuffDPF->AddData(handle, &b), 0);
    }
    // One-character strings contain no kerning, since it counts only between characters, so
    // kerning is compared separately. Code 127 is included although the strip has no glyph for it.
    static void ExpectSameFont(Kelvaron_CFont& a, Kelvaron_CFont& b)
    {
        for (int c = 33; c <= 127; c++)
        {
            char t[2] = {char(c), 0};
            ASSERT_EQ(a.StringWidth(t), b.StringWidth(t)) << c;
        }
        EXPECT_EQ(a.StringWidth(" "), b.StringWidth(" "));
        EXPECT_EQ(a.GetKerning(), b.GetKerning());
        EXPECT_EQ(a.GetAlpha(), b.GetAlpha());
        EXPECT_EQ("", kelvaron_test::ComparePixels(a.GetSurface(), b.GetSurface()));
    }
    int handle = 0;
};

TEST_F(FontPackage, SavedFontLoadsBackTheSame)
{
    Strip s = MakeStrip(StripSpec());
    Kelvaron_CFont f;
    ASSERT_EQ(96, f.Create(s.surface));
    f.SetKerning(-2);
    f.SetAlpha(77);
    EXPECT_GT(f.Save(handle, "sans"), 0);
    // A second save under the same name is refused with -1, distinct from the 0 an empty font
    // gives.
    EXPECT_EQ(-1, f.Save(handle, "sans"));
    Kelvaron_CFont back;
    ASSERT_EQ(1, back.Load(handle, "sans"));
    EXPECT_STREQ("sans", back.GetName());
    ExpectSameFont(f, back);
    EXPECT_EQ(0, back.Load(handle, "sans"));   // already created
    SDL_FreeSurface(s.surface);
}

// Hand marks are written into the saved mark row, so a glyph with a blank
// column inside survives the round trip.
TEST_F(FontPackage, HandMarkedFontWithAGapLoadsBack)
{
    StripSpec spec;
    spec.handMarks = true;
    Strip s = MakeStrip(spec);
    // '"' is two columns wide, so this blanks its second column. Judged by ink alone it would
    // shrink to width 1; only the marks keep it at 2.
    SDL_Rect gap = {Sint16(s.inkStart['"' - 33] + 1), 1, 1, 7};
    SDL_FillRect(s.surface, &gap, 0);
    Kelvaron_CFont f;
    ASSERT_EQ(96, f.Create(s.surface));
    ASSERT_GT(f.Save("hand.dpf", "hand"), 0);
    Kelvaron_CFont back;
    ASSERT_EQ(1, back.Load("hand.dpf", "hand"));
    ExpectSameFont(f, back);
    SDL_FreeSurface(s.surface);
}

TEST_F(FontPackage, UnmarkedOldBlocksAreMarkedAgainAndUpgraded)
{
    Strip s = MakeStrip(StripSpec());
    Kelvaron_CFont f;
    ASSERT_EQ(96, f.Create(s.surface));
    // An older writer stored the prepared bitmap as it is, without marks or tail.
    std::vector<std::uint8_t> v2 = kelvaron::EncodeFont(f.GetSurface(), 0, 255, 0);
    // Cutting the tail off a current block gives the older layout, which therefore has to end
    // where the tail begins.
    std::vector<std::uint8_t> v1(v2.begin(), v2.end() - kelvaron::kFontV2Tail);
    AddRaw("old", "FONT", v1);
    Kelvaron_CFont back;
    ASSERT_EQ(1, back.Load(handle, "old"));
    ExpectSameFont(f, back);
    // The upgrade must replace the block: the new type is present and the old one can no longer be
    // found.
    EXPECT_TRUE(Has("old", "FONT2"));
    EXPECT_FALSE(Has("old", "FONT"));
    EXPECT_NE(std::string::npos, Log().find(" . [CFont::Load('fonts.dpf','old')] Info: font successfully updated from v1.0 to v2.0.\n"));
    SDL_FreeSurface(s.surface);
}

struct Damage
{
    const char* name;
    const char* type;
    void (*spoil)(std::vector<std::uint8_t>&);
};

void Shorten(std::vector<std::uint8_t>& p) { p.resize(p.size() - 1); }
// In a little-endian 32-bit field at offset 0, byte 3 is the highest, so 0x40 there makes the
// value at least 1073741824, far beyond the bytes that follow.
void HugeWidth(std::vector<std::uint8_t>& p) { p[3] = 0x40; }
// 0x80 in the highest byte of the field at offset 4 sets its sign bit.
void NegativeHeight(std::vector<std::uint8_t>& p) { p[7] = 0x80; }
void EightBits(std::vector<std::uint8_t>& p) { p[12] = 8; }
// Twenty bytes cannot hold the pixels of a 423 x 8 strip, so the loader has to check the block
// size before it reads on.
void HeaderOnly(std::vector<std::uint8_t>& p) { p.resize(20); }

const Damage kDamages[] = {
    {"short_v2", "FONT2", Shorten},     {"huge_width", "FONT2", HugeWidth}, {"negative_height", "FONT2", NegativeHeight},
    {"eight_bits", "FONT2", EightBits}, {"truncated_header", "FONT2", HeaderOnly}, {"short_v1", "FONT", Shorten},
};

class FontDamaged : public FontPackage, public ::testing::WithParamInterface<Damage>
{
};

TEST_P(FontDamaged, FailsWithALogLineAndChangesNothing)
{
    Strip s = MakeStrip(StripSpec());
    Kelvaron_CFont f;
    ASSERT_EQ(96, f.Create(s.surface));
    std::vector<std::uint8_t> p = kelvaron::EncodeFont(f.GetSurface(), 0, 255, 0);
    // The tail must go before the damage is done: Shorten then removes a byte the old layout
    // needs, not one of the tail.
    if (std::string(GetParam().type) == "FONT")
        p.resize(p.size() - kelvaron::kFontV2Tail);
    GetParam().spoil(p);
    AddRaw("bad", GetParam().type, p);
    Kelvaron_CFont back;
    EXPECT_EQ(0, back.Load(handle, "bad"));
    EXPECT_EQ(nullptr, back.GetSurface());
    EXPECT_NE(std::string::npos, Log().find(" . [CFont::Load('fonts.dpf','bad')] Error: font block is damaged.\n"));
    // A failed load must neither delete the block nor upgrade it to the newer type.
    EXPECT_TRUE(Has("bad", GetParam().type));
    SDL_FreeSurface(s.surface);
}

// The names become part of the test names, where GoogleTest accepts only letters, digits and
// underscores and wants no duplicates.
INSTANTIATE_TEST_SUITE_P(Cases, FontDamaged, ::testing::ValuesIn(kDamages),
                         [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

TEST_F(FontPackage, MissingBlockAndBadArguments)
{
    Kelvaron_CFont f;
    EXPECT_EQ(0, f.Load(handle, "none"));
    EXPECT_NE(std::string::npos, Log().find(" . [CFont::Load('fonts.dpf','none')] Error: font not found\n"));
    EXPECT_EQ(0, f.Load(0, "none"));
    EXPECT_EQ(0, f.Load("absent.dpf", "none"));
    EXPECT_EQ(0, f.Save(handle, "empty"));   // empty font
}

TEST_F(FontPackage, ShippedFontsCreate)
{
    const struct
    {
        const char* file;
        int w, h;
    } fonts[] = {{"/console_7x13.png", 899, 14}, {"/kelvaron_9x15.png", 774, 16}};
    for (const auto& c : fonts)
    {
        std::string path = std::string(KELVARON_FONT_DATA) + c.file;
        Kelvaron_CFont f;
        ASSERT_EQ(96, f.Create(path.c_str())) << path;
        EXPECT_EQ(c.w, f.GetSurface()->w);
        EXPECT_EQ(c.h, f.GetSurface()->h);
        // The top row of the bitmap holds marks, not glyphs, so a 14-row image gives a text height
        // of 13.
        EXPECT_EQ(c.h - 1, f.StringHeight());
        EXPECT_GT(f.StringWidth("Kelvaron"), 8);
    }
}

// The path forms need the interfaces that Kelvaron.Init creates.
using FontBeforeInit = kelvaron_test::ScratchDir;

// The fixture is the plain scratch directory, so nothing here initialises the library. A test in
// the same process that left it initialised would make this one fail.
TEST_F(FontBeforeInit, PathFormsFailWithALogLine)
{
    Kelvaron_CFont f;
    EXPECT_EQ(255, f.Create("x.png"));
    EXPECT_EQ(0, f.Load("x.dpf", "a"));
    EXPECT_EQ(0, f.Load(1, "a"));
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find(" . [CFont::Create('x.png')] Error: Kelvaron was not initialized. Aborting the font creation.\n"));
    EXPECT_NE(std::string::npos, log.find(" . [CFont::Load('x.dpf','a')] Error: Kelvaron was not initialized. Aborting the font load.\n"));
}

} // namespace
