/*
 * Draws widgets to the screen surface and compares single pixels with the flat colours of the test
 * tiles. A table checks which tile a type and state select; further tests cover the hover
 * rectangle, slider knob geometry, progress cells and text editing in input boxes. Frame runs one
 * logic step with a given mouse, and ForcedDraw then renders. Slider values and typed text change
 * during the draw, so those tests read them back after it.
 */
#include "WidgetTestSupport.h"

#include "Kelvaron_CFont.h"

#include <string>

namespace
{

using kelvaron_test::kNormalRGB;
using kelvaron_test::kOffRGB;
using kelvaron_test::kPressRGB;
using kelvaron_test::kSelectRGB;
using kelvaron_test::ScreenRGB;
using kelvaron_test::WidgetTest;

struct TileCase
{
    const char* name;
    int type;
    int state;   // given through SetState
    // Expected colour at the middle of the box; 0 means that nothing was painted there.
    Uint32 centre;
};

// A selected push button keeps its normal tile, and the complex type is the one shown with a
// select tile. For a check button Pressed means checked. An input box shows the press tile while
// Selected, its editing state, and has no tile for Pressed.
const TileCase kTiles[] = {
    {"push_normal", 1, KELVARON_BUTTON_STATE_NORMAL, kNormalRGB},
    {"push_selected", 1, KELVARON_BUTTON_STATE_SELECTED, kNormalRGB},
    {"push_pressed", 1, KELVARON_BUTTON_STATE_PRESSED, kPressRGB},
    {"push_action", 1, KELVARON_BUTTON_STATE_ACTION, kNormalRGB},
    {"push_disabled", 1, KELVARON_BUTTON_STATE_DISABLED, kOffRGB},
    {"icon_pressed", 2, KELVARON_BUTTON_STATE_PRESSED, kPressRGB},
    {"complex_selected", 4, KELVARON_BUTTON_STATE_SELECTED, kSelectRGB},
    {"complex_pressed", 4, KELVARON_BUTTON_STATE_PRESSED, kPressRGB},
    {"check_unchecked", 32, KELVARON_BUTTON_STATE_NORMAL, kNormalRGB},
    {"check_checked", 32, KELVARON_BUTTON_STATE_PRESSED, kPressRGB},
    {"check_disabled", 32, KELVARON_BUTTON_STATE_DISABLED, kOffRGB},
    {"input_idle", 64, KELVARON_BUTTON_STATE_NORMAL, kNormalRGB},
    {"input_editing", 64, KELVARON_BUTTON_STATE_SELECTED, kPressRGB},
    {"input_pressed_draws_nothing", 64, KELVARON_BUTTON_STATE_PRESSED, 0},
};

class ButtonDrawTiles : public WidgetTest, public ::testing::WithParamInterface<TileCase>
{
};

TEST_P(ButtonDrawTiles, StateAndTypePickTheTile)
{
    const TileCase& c = GetParam();
    int id = Make("w", Spec(c.type, 10, 10));
    ASSERT_GT(id, 0);
    // No logic frame follows, so the mouse cannot replace the state under test before it is drawn.
    IButton->SetState(id, c.state);
    ForcedDraw();
    // The box covers x 10 to 49 and y 10 to 29. (30, 20) is its middle, and x = 9 is the first
    // column to its left, which must stay black.
    EXPECT_EQ(c.centre, ScreenRGB(30, 20));
    EXPECT_EQ(0u, ScreenRGB(9, 20));
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonDrawTiles, ::testing::ValuesIn(kTiles),
                         [](const ::testing::TestParamInfo<TileCase>& i) { return std::string(i.param.name); });

class ButtonDraw : public WidgetTest
{
};

TEST_F(ButtonDraw, SelectionRectangleOnTheBoxOfAHoveredButton)
{
    IButtonNew n = Spec(1, 10, 10);
    n.colorSelect = 0xFFFFFF;
    int id = Make("w", n);
    // The mouse at (20, 15) selects the button, which brings out the rectangle in colorSelect; the
    // frame at (0, 0) takes it away again.
    Frame(20, 15, 0, 0);
    ForcedDraw();
    EXPECT_EQ(0xFFFFFFu, ScreenRGB(10, 10));   // box corner (x, y)
    EXPECT_EQ(0xFFFFFFu, ScreenRGB(49, 29));   // (x + W - 1, y + H - 1)
    EXPECT_EQ(kNormalRGB, ScreenRGB(30, 20));
    Frame(0, 0, 0, 0);
    ForcedDraw();
    EXPECT_EQ(kNormalRGB, ScreenRGB(10, 10));
    IButton->Remove(id);
}

TEST_F(ButtonDraw, NothingWithoutARenderRequestOrAScreen)
{
    int id = Make("w", Spec(1, 10, 10));
    // With the render request withdrawn Draw returns -1 and leaves the screen alone.
    Kelvaron.RenderNeeded(0);
    EXPECT_EQ(-1, IButton->Draw());
    EXPECT_EQ(0u, ScreenRGB(30, 20));
    Frame(20, 15, 0, 1);   // the state change asks for a render
    EXPECT_EQ(id, IButton->Draw());
    EXPECT_EQ(kNormalRGB, ScreenRGB(30, 20));
    // The pointer is global state shared with the fixture, so it is put back right after the
    // check.
    SDL_Surface* screen = Kelvaron.screen;
    Kelvaron.screen = nullptr;
    EXPECT_EQ(-1, IButton->Draw());
    Kelvaron.screen = screen;
    EXPECT_NE(std::string::npos,
              LogBody().find(" . [IButton->Draw()] Error: Kelvaron.screen was not initialized.\n"));
}

// Track 250 × 20 at (20, 50), knob 10 × 10: the travel is 200 pixels.
TEST_F(ButtonDraw, SliderTakesItsValueFromThePressAndDrawsTheKnob)
{
    AddTiles("s", 250, 20, 10, 10);
    IButtonNew n = Spec(KELVARON_BUTTON_SLIDER, 20, 50, 10, 0);
    int id = IButton->Create(&n, "s", 0, dpf);
    // The track keeps a margin of 25 pixels at both ends, so positions start at 20 + 25 = 45. The
    // press at x = 145 is 100 pixels further on, half way, which gives 5 out of 10.
    Frame(20 + 125, 60, 1, 1);
    ForcedDraw();
    EXPECT_EQ(5, IButton->GetValue(id));
    // 250 less both margins and the knob width leaves 190 pixels, so value 5 puts the knob at 45 +
    // 95 = 140. It covers 140 to 149; 139 and 150 must show the track.
    int knobX = 20 + 25 + (250 - 50 - 10) * 5 / 10;
    EXPECT_EQ(kPressRGB, ScreenRGB(knobX, 55));
    EXPECT_EQ(kPressRGB, ScreenRGB(knobX + 9, 64));
    EXPECT_EQ(kNormalRGB, ScreenRGB(knobX - 1, 55));
    EXPECT_EQ(kNormalRGB, ScreenRGB(knobX + 10, 55));

    // Pressed by SetState with the mouse far right: the value stays in range.
    Frame(300, 200, 0, 0);
    IButton->SetState(id, KELVARON_BUTTON_STATE_PRESSED);
    // Written directly because the draw reads the mouse itself, while a logic frame with the mouse
    // outside would end the press. 319 lies past the end and gives 10, -300 lies before the start
    // and gives 0.
    Kelvaron.mouseX = 319;
    ForcedDraw();
    EXPECT_EQ(10, IButton->GetValue(id));
    Kelvaron.mouseX = -300;
    ForcedDraw();
    EXPECT_EQ(0, IButton->GetValue(id));
}

TEST_F(ButtonDraw, SliderWithRangeZeroOrNoTravelStaysAtZero)
{
    AddTiles("z", 100, 20, 10, 10);
    // The two margins of 25 use up the whole width of 50, so no travel is left to divide by. The
    // other slider has travel but a range of 0.
    AddTiles("t", 50, 20, 10, 10);
    IButtonNew zero = Spec(KELVARON_BUTTON_SLIDER, 0, 0, 0, 7);
    IButtonNew tight = Spec(KELVARON_BUTTON_SLIDER, 0, 40, 10, 4);
    int a = IButton->Create(&zero, "z", 0, dpf);
    int b = IButton->Create(&tight, "t", 0, dpf);
    EXPECT_EQ(0, IButton->GetValue(a));   // clamped to the range
    IButton->SetState(a, KELVARON_BUTTON_STATE_PRESSED);
    IButton->SetState(b, KELVARON_BUTTON_STATE_PRESSED);
    Kelvaron.mouseX = 60;
    ForcedDraw();
    EXPECT_EQ(0, IButton->GetValue(a));
    EXPECT_EQ(0, IButton->GetValue(b));
    // x is the margin of 25, and y = 5 comes from centring the 10-pixel knob in the 20-pixel
    // track.
    EXPECT_EQ(kPressRGB, ScreenRGB(25, 5));   // knob at the start of the travel
}

// Cells of 10 × 8 from (5, 100).
TEST_F(ButtonDraw, ProgressBarCellsFilledEmptyAndOff)
{
    AddTiles("p", 10, 8);
    IButtonNew n = Spec(KELVARON_BUTTON_PROGRESS, 5, 100, 5, 2);
    int id = IButton->Create(&n, "p", 0, dpf);
    ForcedDraw();
    // Value 2 of 5 gives two cells of the normal tile and then three of the press tile.
    const Uint32 drawn[] = {kNormalRGB, kNormalRGB, kPressRGB, kPressRGB, kPressRGB};
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(drawn[k], ScreenRGB(5 + k * 10 + 4, 104)) << k;
    // The fifth cell ends at x = 54, so 55 is the first column past the bar.
    EXPECT_EQ(0u, ScreenRGB(55, 104));
    IButton->SetState(id, KELVARON_BUTTON_STATE_DISABLED);
    ForcedDraw();
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(kOffRGB, ScreenRGB(5 + k * 10 + 4, 104)) << k;
    EXPECT_EQ(0u, ScreenRGB(55, 104));
}

class ButtonInputBox : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // If the font fails to load, SetUp ends here with keys still null; GoogleTest then skips
        // the test body, so nothing writes through the pointer.
        ASSERT_EQ(Kelvaron_CFont::kCreated, font.Create(KELVARON_FONT_DATA "/kelvaron_9x15.png"));
        SDL_Event ev;
        Kelvaron.Update(&ev);   // a logic step gives the loop SDL's key array
        // This is SDL's own array, so a write into it looks like a real key press to the library.
        keys = SDL_GetKeyState(0);
        SDL_Delay(160);         // past the first repeat delay of every key
    }
    // Holds one key through one editing Draw with the mouse in the box.
    void Type(int key)
    {
        // The key has to be down while Draw runs, because that is where editing reads it. It is
        // released afterwards so that the next Draw does not type it again.
        keys[key] = 1;
        Frame(box + 5, 15, 0, 0);
        ForcedDraw();
        keys[key] = 0;
    }
    Kelvaron_CFont font;
    Uint8* keys = nullptr;
    // Left edge of the box that Type aims at; it must match the x given to Make.
    int box = 10;
};

TEST_F(ButtonInputBox, TypesDeletesAndStopsAtTheWidth)
{
    // The last argument, 4, serves as the text margin of an input box.
    int id = Make("i", Spec(KELVARON_BUTTON_INPUT, 10, 10, 0, 4), 80, 20);
    EXPECT_EQ(nullptr, IButton->GetText(id));   // no font yet
    IButton->SetTextFont(id, &font);
    Type(SDLK_h);
    Type(SDLK_i);
    EXPECT_STREQ("hi", IButton->GetText(id));
    Type(SDLK_BACKSPACE);
    EXPECT_STREQ("h", IButton->GetText(id));
    for (int k = SDLK_a; k <= SDLK_t; k++)   // each key has its own repeat delay
        Type(k);
    // Text width 80 - 2 × 4 - 1 = 71.
    std::string typed = IButton->GetText(id);
    // Twenty letters are typed but fewer than ten fit, so the stop comes from the width and not
    // from the limit of 31 characters.
    EXPECT_LT(font.StringWidth(typed.c_str()), 71 - 1);
    EXPECT_GT(typed.size(), 3u);
    EXPECT_LT(typed.size(), 10u);
}

TEST_F(ButtonInputBox, StopsAtThirtyOneCharactersAndFitsSetText)
{
    // The box is wide enough for the character limit to act first: 36 keys are typed and 31
    // characters stay.
    int id = Make("i", Spec(KELVARON_BUTTON_INPUT, 10, 10, 0, 0), 310, 20);
    IButton->SetTextFont(id, &font);
    for (int k = SDLK_a; k <= SDLK_z; k++)
        Type(k);
    for (int k = SDLK_0; k <= SDLK_9; k++)
        Type(k);
    EXPECT_EQ(31u, std::string(IButton->GetText(id)).size());

    IButton->SetText(id, "0123456789012345678901234567890123456789");
    EXPECT_STREQ("0123456789012345678901234567890", IButton->GetText(id));
    // SetText also cuts to the text rectangle, keeping room for one more "m" within the 40 pixels.
    SDL_Rect narrow = {0, 0, 40, 20};
    IButton->SetTextRect(id, &narrow);
    IButton->SetText(id, "abcdefghij");
    EXPECT_LE(font.StringWidth(IButton->GetText(id)), 40 - font.StringWidth("m"));
    EXPECT_GT(std::string(IButton->GetText(id)).size(), 0u);
}

// While a box is edited the buttons' keys stay quiet.
TEST_F(ButtonInputBox, EditingHoldsBackButtonKeys)
{
    // This local id hides the fixture member of the same name, so the mouse position is written
    // out as 15.
    int box = Make("i", Spec(KELVARON_BUTTON_INPUT, 10, 10), 80, 20);
    IButton->SetTextFont(box, &font);
    int push = Make("p", Spec(1, 10, 100));
    IButton->SetKey(push, SDLK_x);
    Frame(15, 15, 0, 0);
    ForcedDraw();   // editing: focus set
    keys[SDLK_x] = 1;
    Frame(15, 15, 0, 0);
    // Long enough for a held key to fire a button when no box is being edited.
    SDL_Delay(130);
    Frame(15, 15, 0, 0);
    keys[SDLK_x] = 0;
    EXPECT_EQ(KELVARON_BUTTON_STATE_NORMAL, IButton->GetState(push));
}

} // namespace
