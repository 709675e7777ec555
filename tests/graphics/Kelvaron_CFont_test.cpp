/*
 * Covers how a font is built from a strip, how it measures text and what it reports when a strip
 * is unusable. Strips come from MakeStrip, are spoiled where a test needs it, and go to Create or
 * Test; the widths recorded in the strip then give the expected measurements. Create answers 96
 * for success and Test answers 0, while other values are a character count or 255. A font that
 * failed to create has no surface and can be used for another attempt.
 */
#include "FontStrip.h"
#include "GraphicsTestSupport.h"
#include "support/TestSupport.h"

#include "Kelvaron_CFont.h"

#include <random>

namespace
{

using kelvaron_test::MakeStrip;
using kelvaron_test::Strip;
using kelvaron_test::StripSpec;

class Font : public kelvaron_test::LibraryTest
{
protected:
    void TearDown() override
    {
        // Surfaces are freed here rather than in the tests, so a test that stops at a failed
        // ASSERT does not leak them. Fonts local to a test are gone by this time.
        for (SDL_Surface* s : owned)
            SDL_FreeSurface(s);
        LibraryTest::TearDown();
    }
    Strip Make(const StripSpec& spec)
    {
        Strip s = MakeStrip(spec);
        owned.push_back(s.surface);
        return s;
    }
    std::vector<SDL_Surface*> owned;
};

// Pen step without kerning: ink width plus one blank column. The character must lie in 33..126.
// For 'A', k is 32, the default ink width is 1 + 32 % 4 = 1 and the step is 2.
int Advance(const Strip& s, char c) { return s.inkWidth[c - 33] + 1; }

TEST_F(Font, CreatesFromAutomaticAndHandMarksAlike)
{
    for (bool hand : {false, true})
    {
        StripSpec spec;
        spec.handMarks = hand;
        // Marks make one blank column enough. The measurements below must come out the same for
        // both separators.
        spec.separator = hand ? 1 : 3;
        Strip s = Make(spec);
        Kelvaron_CFont f;
        ASSERT_EQ(96, f.Create(s.surface)) << hand;
        EXPECT_EQ(7, f.StringHeight());
        EXPECT_EQ(Advance(s, 'a'), f.StringWidth(" "));
        EXPECT_EQ(Advance(s, 'A') + Advance(s, 'B'), f.StringWidth("AB"));
        EXPECT_STREQ("Created on execution time", f.GetName());
        EXPECT_EQ(255, f.GetAlpha());
        EXPECT_TRUE(f.GetSurface()->flags & SDL_SRCCOLORKEY);
        EXPECT_EQ(0u, f.GetSurface()->format->colorkey);
        EXPECT_EQ(255, f.Create(s.surface));   // already created
    }
}

// A hand-marked glyph may hold blank columns: its marks, not its ink, decide.
TEST_F(Font, HandMarksKeepAGlyphWithAGapWhole)
{
    StripSpec spec;
    spec.handMarks = true;
    Strip s = Make(spec);
    // Blanks the second of the two columns of '"'. Ink alone would give a step of 2; the marks
    // must keep it at 3.
    SDL_Rect gap = {Sint16(s.inkStart['"' - 33] + 1), 1, 1, 7};
    SDL_FillRect(s.surface, &gap, 0);
    Kelvaron_CFont f;
    ASSERT_EQ(96, f.Create(s.surface));
    EXPECT_EQ(Advance(s, '"'), f.StringWidth("\""));
}

TEST_F(Font, MeasuresWithKerningAndSkipsUndrawableCodes)
{
    Strip s = Make(StripSpec());
    Kelvaron_CFont f;
    ASSERT_EQ(96, f.Create(s.surface));
    int a = Advance(s, 'A'), b = Advance(s, 'B'), sp = Advance(s, 'a');
    // With steps A = 2, B = 3 and space = 2, "AB" at kerning 3 gives 2 + 3 + 3 = 8 and "A B" at
    // kerning 2 gives 2 + 2 + 2 + 3 = 9. The literal is split before "A" because a hex escape
    // takes in every hex digit that follows, and A is one. Code 127 is not in the strip, so its
    // width is asked from the font.
    const struct
    {
        const char* text;
        int kerning, expected;
    } cases[] = {
        {"AB", 0, a + b},
        {"AB", 3, a + 3 + b},
        {"A B", 2, a + 2 + sp + b},   // a space takes no kerning
        {"\x80\x01\xff" "A\x7f", 0, a + f.StringWidth("\x7f")},
        {"", 0, 0},
    };
    for (const auto& c : cases)
    {
        f.SetKerning(c.kerning);
        EXPECT_EQ(c.expected, f.StringWidth(c.text)) << c.text << " kerning " << c.kerning;
    }
    f.SetKerning(0);
    std::string longText(300, 'A');
    // Measuring stops after 255 characters: 255 * 2 = 510, not 600.
    EXPECT_EQ(255 * a, f.StringWidth(longText.c_str()));

    // Middles of A and B on the pen line: a/2 and a + b/2.
    const struct
    {
        // With a = 2 and b = 3 the middles come to 1 and 3 in whole numbers, so the probes beside
        // them are at 0, 2, 2 and 4. No probe hits a middle exactly, which leaves the rounding
        // there open.
        int x, index;
    } cursor[] = {{0, 0}, {a / 2 - 1, 0}, {a / 2 + 1, 1}, {a + b / 2 - 1, 1}, {a + b / 2 + 1, 2}, {1000, 2}};
    for (const auto& c : cursor)
        EXPECT_EQ(c.index, f.SetCursorAt("AB", c.x)) << c.x;
    EXPECT_EQ(0, f.SetCursorAt(0, 10));
}

// One way to ruin a good strip, with the result expected from each entry point.
struct CreateFailure
{
    const char* name;
    void (*spoil)(Strip&);
    int create;   // Create's result
    int test;     // Test's result
};

void InkFirstColumn(Strip& s)   // ink from column 0 into '!'
{
    // Row 2 is inked from column 0 up to '!', so the strip no longer opens with a blank column:
    // 187 changes between blank and ink instead of 188.
    SDL_Rect r = {0, 2, Uint16(s.inkStart[0]), 1};
    SDL_FillRect(s.surface, &r, 0xFFFFFF);
}
void InkLastColumn(Strip& s)
{
    // The separator is two columns wide, so a blank column remains before this pixel and it counts
    // as a 95th run of ink.
    SDL_Rect r = {Sint16(s.surface->w - 1), 2, 1, 1};
    SDL_FillRect(s.surface, &r, 0xFFFFFF);
}
void TouchingCharacters(Strip& s)   // '!' and '"' joined: 93 characters
{
    // Fills row 3 from the start of '!' to just before '"', columns 2 to 4, so no blank column
    // parts the two.
    SDL_Rect r = {Sint16(s.inkStart[0]), 3, Uint16(s.inkStart[1] - s.inkStart[0]), 1};
    SDL_FillRect(s.surface, &r, 0xFFFFFF);
}
void AllBlank(Strip& s) { SDL_FillRect(s.surface, 0, 0); }
void AllInk(Strip& s) { SDL_FillRect(s.surface, 0, 0x808080); }

// 1 + 2 × 93 changes for 93 characters: 93; one more change at the end: 95. Every failure count that would
// read as success (0 for Test, 96 for Create) is 255.
const CreateFailure kFailures[] = {
    {"ink_in_first_column", InkFirstColumn, 93, 93},
    {"ink_in_last_column", InkLastColumn, 95, 95},
    {"touching_characters", TouchingCharacters, 93, 93},
    {"all_blank", AllBlank, 255, 255},
    {"all_ink", AllInk, 255, 255},
};

class FontCreateFailure : public Font, public ::testing::WithParamInterface<CreateFailure>
{
};

TEST_P(FontCreateFailure, ReportsTheCountAndWritesTheMarkedCopy)
{
    Strip s = Make(StripSpec());
    GetParam().spoil(s);
    Kelvaron_CFont f;
    EXPECT_EQ(GetParam().create, f.Create(s.surface));
    EXPECT_EQ(nullptr, f.GetSurface());
    EXPECT_EQ(GetParam().test, f.Test(s.surface));
    // Both calls above may write this file, so the check does not tell which of them did.
    SDL_Surface* written = SDL_LoadBMP("FontWithErrors.bmp");
    ASSERT_NE(nullptr, written);
    EXPECT_EQ(s.surface->w, written->w);
    SDL_FreeSurface(written);
    EXPECT_NE(std::string::npos, Log().find(" . [CFont::CreateUpperMark()] Warning: it was not possible to import bitmap with font characters.\n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FontCreateFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<CreateFailure>& i) { return std::string(i.param.name); });

TEST_F(Font, TestPassesAGoodStripWithoutWritingAFile)
{
    Strip s = Make(StripSpec());
    Kelvaron_CFont f;
    EXPECT_EQ(0, f.Test(s.surface));
    // The name is relative to the working directory, so a copy left there by another test would
    // make this fail.
    EXPECT_EQ(nullptr, SDL_LoadBMP("FontWithErrors.bmp"));
    ASSERT_EQ(0, SDL_SaveBMP(s.surface, "good.bmp"));
    EXPECT_EQ(0, f.Test("good.bmp"));
    EXPECT_EQ(255, f.Test("absent.bmp"));
    EXPECT_EQ(255, f.Test(static_cast<SDL_Surface*>(0)));
}

// Hand marks beyond the tables: every run is counted, none overflows, and a
// count of 96 is not taken for success.
TEST_F(Font, HandMarkedRunCountsOutsideTheTablesFail)
{
    const struct
    {
        int runs, result;
    } cases[] = {{94, 94}, {96, 255}, {97, 97}, {200, 200}};
    for (const auto& c : cases)
    {
        // Two columns per run: a magenta mark, then one white column. MakeStrip draws 95 marks for
        // its 94 characters, one at each end included, so none of these counts fits a full set.
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, c.runs * 2, 5, 24, 0xFF0000, 0xFF00, 0xFF, 0);
        owned.push_back(s);
        SDL_FillRect(s, 0, 0xFFFFFF);
        for (int i = 0; i < c.runs; i++)
        {
            SDL_Rect r = {Sint16(2 * i), 0, 1, 1};
            SDL_FillRect(s, &r, SDL_MapRGB(s->format, 255, 0, 255));
        }
        Kelvaron_CFont f;
        EXPECT_EQ(c.result, f.Create(s)) << c.runs;
        EXPECT_EQ(nullptr, f.GetSurface());
    }
}

TEST_F(Font, RefusesEightBitAndNullSurfaces)
{
    SDL_Surface* s8 = SDL_CreateRGBSurface(SDL_SWSURFACE, 10, 4, 8, 0, 0, 0, 0);
    owned.push_back(s8);
    Kelvaron_CFont f;
    EXPECT_EQ(255, f.Create(s8));
    EXPECT_EQ(255, f.Test(s8));
    // The casts choose the overload; a bare 0 would fit both the surface and the path form.
    EXPECT_EQ(255, f.Create(static_cast<SDL_Surface*>(0)));
    EXPECT_EQ(255, f.Create(static_cast<const char*>(0)));
    EXPECT_EQ(255, f.Create("absent.png"));
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find(" . [CFont::Create()] Warning: 8bits surface loaded is not supported to create a font.\n"));
    EXPECT_NE(std::string::npos, log.find(" . [CFont::Test()] Warning: 8bits surface loaded is not supported to create a font.\n"));
    EXPECT_NE(std::string::npos, log.find(" . [CFont::Create()] Error: font surface is null\n"));
    EXPECT_NE(std::string::npos, log.find(" . [CFont::Create('absent.png')] Error: it was not possible to load the given image file.\n"));
}

TEST_F(Font, AlphaPerSurfacePerPixelAndEmpty)
{
    Kelvaron_CFont empty;
    EXPECT_EQ(-1, empty.GetAlpha());
    EXPECT_EQ(0, empty.StringWidth("A"));
    EXPECT_EQ(nullptr, empty.GetName());

    Strip s = Make(StripSpec());
    Kelvaron_CFont f;
    ASSERT_EQ(96, f.Create(s.surface));
    f.SetAlpha(100);
    EXPECT_EQ(100, f.GetAlpha());
    EXPECT_TRUE(f.GetSurface()->flags & SDL_SRCALPHA);
    // Values above 255 are ignored, not clamped, so the earlier 100 stays.
    f.SetAlpha(300);
    EXPECT_EQ(100, f.GetAlpha());
    f.SetAlpha(255);
    EXPECT_FALSE(f.GetSurface()->flags & SDL_SRCALPHA);

    SDL_Surface* rgba = SDL_CreateRGBSurface(SDL_SWSURFACE, s.surface->w, s.surface->h, 32, 0xFF0000, 0xFF00, 0xFF,
                                             0xFF000000);
    owned.push_back(rgba);
    SDL_SetAlpha(s.surface, 0, 0);
    SDL_BlitSurface(s.surface, 0, rgba, 0);   // ink opaque, blank columns 0
    SDL_LockSurface(rgba);
    Uint32* px = static_cast<Uint32*>(rgba->pixels);
    // Black pixels are cleared whatever alpha the blit gave them, so blank columns end up fully
    // transparent. One index can run over all pixels because 32-bit rows have no padding.
    for (int i = 0; i < rgba->w * rgba->h; i++)
        if ((px[i] & 0xFFFFFF) == 0)
            px[i] = 0;   // transparent black
    SDL_UnlockSurface(rgba);
    Kelvaron_CFont pp;
    ASSERT_EQ(96, pp.Create(rgba));
    // 256 lies outside the range of SetAlpha and tells that the alpha comes from the pixels;
    // setting a value then has no effect.
    EXPECT_EQ(256, pp.GetAlpha());
    pp.SetAlpha(10);
    EXPECT_EQ(256, pp.GetAlpha());
    EXPECT_FALSE(pp.GetSurface()->flags & SDL_SRCCOLORKEY);
}

TEST_F(Font, CleanKeepsKerningNameAndCursorCharacter)
{
    Strip s = Make(StripSpec());
    Kelvaron_CFont f;
    ASSERT_EQ(96, f.Create(s.surface));
    f.SetKerning(2);
    f.SetName("mine");
    f.SetCursorChar('_');
    f.Clean();
    EXPECT_EQ(nullptr, f.GetSurface());
    EXPECT_EQ(0, f.StringHeight());
    // Create must not put its default name over one that was set before.
    ASSERT_EQ(96, f.Create(s.surface));
    EXPECT_EQ(2, f.GetKerning());
    EXPECT_STREQ("mine", f.GetName());
    EXPECT_EQ('_', f.GetCursorChar());
}

TEST_F(Font, CountsLiveFonts)
{
    // Compared with the count at the start instead of 0, so fonts alive elsewhere do not matter.
    int before = Kelvaron.liveFonts;
    {
        Kelvaron_CFont a, b;
        EXPECT_EQ(before + 2, Kelvaron.liveFonts);
    }
    EXPECT_EQ(before, Kelvaron.liveFonts);
}

TEST_F(Font, InfoDescribesTheBitmap)
{
    Kelvaron_CFont f;
    f.Info();
    Strip s = Make(StripSpec());
    ASSERT_EQ(96, f.Create(s.surface));
    f.SetKerning(1);
    f.Info();
    std::string log = Log();
    EXPECT_NE(std::string::npos, log.find("\n . Font information: current font is empty.\n"));
    EXPECT_NE(std::string::npos, log.find(" . Font information of 'Created on execution time':\n"));
    char size[96];
    // Height 8 is the whole bitmap, one more than the text height of 7.
    std::snprintf(size, sizeof(size), "-> Font size: %dx8 - Color depth: 32bits - Kerning: 1\n", s.surface->w);
    EXPECT_NE(std::string::npos, log.find(size));
    EXPECT_NE(std::string::npos, log.find("-> Alpha blending: disabled - Colorkey: RGB(0,0,0)\n"));
}

// Random strips of odd shapes: only the results may differ, never the memory.
TEST_F(Font, OddStripsNeverCrash)
{
    // A fixed seed gives the same strips in each run, so a failure can be repeated.
    std::mt19937 rng(7);
    const struct
    {
        int w, h;
    } shapes[] = {{1, 1}, {16383, 1}, {16383, 3}, {189, 2}, {3, 40}};
    for (const auto& sh : shapes)
        for (int round = 0; round < 4; round++)
        {
            // Rounds 0 and 2 use 16 bits, rounds 1 and 3 use 24, so each depth runs once without
            // and once with added marks. All shapes keep x below 32768, as the Sint16 cast below
            // needs.
            SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, sh.w, sh.h, round % 2 ? 24 : 16, 0, 0, 0, 0);
            owned.push_back(s);
            SDL_LockSurface(s);
            Uint8* p = static_cast<Uint8*>(s->pixels);
            // Runs over pitch, not width, so the padding at the row ends holds random bytes too.
            for (int i = 0; i < s->pitch * s->h; i++)
                p[i] = (rng() % 4 == 0) ? Uint8(rng()) : 0;
            SDL_UnlockSurface(s);
            if (round >= 2)   // random marks, top-left one included
                for (int x = 0; x < sh.w; x++)
                    if (x == 0 || rng() % 3 == 0)
                    {
                        SDL_Rect r = {Sint16(x), 0, 1, 1};
                        SDL_FillRect(s, &r, SDL_MapRGB(s->format, 255, 0, 255));
                    }
            Kelvaron_CFont f;
            int created = f.Create(s);
            // Any count is acceptable for random data, but a result other than 96 must leave no
            // surface behind.
            EXPECT_TRUE(created == 96 || f.GetSurface() == nullptr);
            if (created == 96)
                f.PutString(s, 0, 0, "Hello ~\x7f", 0);
            int tested = f.Test(s);
            EXPECT_TRUE(tested >= 0 && tested <= 255) << tested;
        }
}

} // namespace
