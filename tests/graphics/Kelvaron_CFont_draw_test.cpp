/*
 * Checks that text drawn by a font matches a picture composed pixel by pixel from the strip the
 * font was made of. The fixture creates the font and two equal paper surfaces; the tests draw on
 * one through the font, compose the other from the strip's ink positions, and compare the two.
 * Drawings add up on both surfaces until a test repaints them, so each call on one side needs its
 * counterpart on the other.
 */
#include "FontStrip.h"
#include "GraphicsTestSupport.h"
#include "support/TestSupport.h"

#include "Kelvaron_CFont.h"

namespace
{

using kelvaron_test::GetPixel;
using kelvaron_test::MakeStrip;
using kelvaron_test::PutPixel;
using kelvaron_test::Strip;
using kelvaron_test::StripSpec;

// The red part is 0x20 = 32 while strip ink starts at red 40, so ink is never mistaken for paper.
// Paper is not black either, so a blank strip pixel drawn by mistake shows up.
const Uint32 kPaper = 0x203040;

class FontDraw : public kelvaron_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        StripSpec spec;
        spec.separator = 3;
        strip = MakeStrip(spec);
        ASSERT_EQ(96, font.Create(strip.surface));
        target = Paper();
        expected = Paper();
    }
    void TearDown() override
    {
        SDL_FreeSurface(strip.surface);
        SDL_FreeSurface(target);
        SDL_FreeSurface(expected);
        LibraryTest::TearDown();
    }
    static SDL_Surface* Paper()
    {
        // Same depth and masks as the default strip, so Compose can copy raw pixel values without
        // converting colours.
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 80, 20, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        SDL_FillRect(s, 0, kPaper);
        return s;
    }
    // The picture the text must give, composed from the strip: the ink of
    // each character starts one column after the pen, blank pixels show the
    // paper, and the pen moves by the ink width plus one plus the kerning.
    void Compose(int x, int y, const char* text, int kerning, const SDL_Rect* clip)
    {
        for (const char* p = text; *p; p++)
        {
            if (*p == ' ')
            {
                // A space is as wide as 'a'. It must be handled here, because ' ' - 33 would index
                // the tables at -1.
                x += strip.inkWidth['a' - 33] + 1;
                continue;
            }
            int k = *p - 33;
            for (int i = 0; i < strip.inkWidth[k]; i++)
                for (int row = 1; row < strip.surface->h; row++)
                {
                    Uint32 v = GetPixel(strip.surface, strip.inkStart[k] + i, row);
                    int tx = x + 1 + i, ty = y + row - 1;
                    bool inClip = !clip || (tx >= clip->x && tx < clip->x + clip->w && ty >= clip->y && ty < clip->y + clip->h);
                    // Ink is never 0, since InkColour keeps green at 162 or more, so 0 can stand
                    // for blank. The bounds test is needed because PutPixel does not check its
                    // coordinates.
                    if (v != 0 && inClip && tx >= 0 && ty >= 0 && tx < expected->w && ty < expected->h)
                        PutPixel(expected, tx, ty, v);
                }
            x += strip.inkWidth[k] + 1 + kerning;
        }
    }
    Strip strip;
    Kelvaron_CFont font;
    SDL_Surface* target = 0;
    SDL_Surface* expected = 0;
};

TEST_F(FontDraw, TextMatchesThePictureComposedFromTheStrip)
{
    const struct
    {
        const char* text;
        int x, y, kerning;
    } cases[] = {{"Kel~ !", 3, 2, 0}, {"AB", 0, 0, 2}, {"zz{", -2, 5, -1}};
    for (const auto& c : cases)
    {
        SDL_FillRect(target, 0, kPaper);
        SDL_FillRect(expected, 0, kPaper);
        font.SetKerning(c.kerning);
        font.PutString(target, c.x, c.y, c.text, 0);
        Compose(c.x, c.y, c.text, c.kerning, 0);
        EXPECT_EQ("", kelvaron_test::ComparePixels(expected, target)) << c.text;
    }
}

TEST_F(FontDraw, ClipRectangleCutsACharacterInHalf)
{
    const char* text = "$(";   // both four columns wide
    // With '$' four columns wide, mid is 3 and the clip covers columns 10 to 12. The ink starts at
    // 11, so columns 11 and 12 stay, 13 and 14 are cut, and '(' starts at 16, wholly outside.
    int mid = 1 + strip.inkWidth['$' - 33] / 2;
    SDL_Rect clip = {Sint16(10), 0, Uint16(mid), 20};
    font.PutString(target, 10, 4, text, &clip);
    Compose(10, 4, text, 0, &clip);
    EXPECT_EQ("", kelvaron_test::ComparePixels(expected, target));
    bool inkLeft = false, inkRight = false;
    for (int y = 0; y < 20; y++)
    {
        inkLeft = inkLeft || GetPixel(target, 11, y) != kPaper;
        inkRight = inkRight || GetPixel(target, 10 + mid, y) != kPaper;
    }
    EXPECT_TRUE(inkLeft);
    EXPECT_FALSE(inkRight);
}

TEST_F(FontDraw, CentringUsesStringWidthAndBitmapHeight)
{
    font.PutStringXCenter(target, 1, "Hi", 0);
    Compose(80 / 2 - font.StringWidth("Hi") / 2, 1, "Hi", 0, 0);
    font.PutStringYCenter(target, 30, "Yo", 0);
    // The bitmap is 8 high, mark row included, which gives y = 10 - 4 = 6. Centring by the glyph
    // height of 7 would give 10 - 3 = 7 and fail the comparison.
    Compose(30, 20 / 2 - 8 / 2, "Yo", 0, 0);
    EXPECT_EQ("", kelvaron_test::ComparePixels(expected, target));
}

TEST_F(FontDraw, CursorCharacterSitsAtTheIndexBeforeTheText)
{
    font.SetCursorChar('_');
    font.PutStringWithCursor(target, 5, 3, "ab", 1, 0, 0);   // hidden cursor: the text alone
    Compose(5, 3, "ab", 0, 0);
    EXPECT_EQ("", kelvaron_test::ComparePixels(expected, target));

    SDL_FillRect(target, 0, kPaper);
    font.PutStringWithCursor(target, 5, 3, "ab", 1, 0, 1);
    SDL_Surface* without = Paper();
    font.PutString(without, 5, 3, "ab", 0);
    // The cursor adds ink only in its own cell, placed from the pen after "a".
    int pen = 5 + strip.inkWidth['a' - 33] + 1;
    // Start values that no column can have: if the cursor draws nothing, changedMax stays -1 and
    // the assertion below stops the test before the distances are judged.
    int changedMin = 1000, changedMax = -1;
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 80; x++)
            if (GetPixel(target, x, y) != GetPixel(without, x, y))
            {
                changedMin = std::min(changedMin, x);
                changedMax = std::max(changedMax, x);
            }
    SDL_FreeSurface(without);
    ASSERT_GE(changedMax, 0);
    EXPECT_LE(std::abs(changedMin - pen), 3);
    EXPECT_LE(changedMax - changedMin, strip.inkWidth['_' - 33]);
}

TEST_F(FontDraw, NothingForEmptyFontNullTargetOrText)
{
    Kelvaron_CFont empty;
    empty.PutString(target, 0, 0, "A", 0);
    font.PutString(0, 0, 0, "A", 0);
    font.PutString(target, 0, 0, 0, 0);
    font.PutStringWithCursor(target, 0, 0, 0, 0, 0, 1);
    // SDL_Rect holds signed 16-bit positions, so 40000 would wrap to -25536 if it were merely
    // cast.
    font.PutString(target, 40000, 0, "A", 0);   // beyond SDL's 16-bit rectangles
    EXPECT_EQ("", kelvaron_test::ComparePixels(expected, target));
}

} // namespace
