/*
 * Checks what IButton->Create accepts and how ids, layers and setters behave at their limits. A
 * table of bad inputs drives one parameterized test, where a refusal must give -1, a log line, no
 * counted widget and no leaked tile. The other tests fill a layer and the master table, probe ids
 * that name no slot, and push values past their ranges. Widgets are built from a Spec and from
 * tiles that have to be in the package dpf before Create runs.
 */
#include "WidgetTestSupport.h"

#include <string>

namespace
{

using kelvaron_test::WidgetTest;

struct Refusal
{
    const char* name;
    // Type 3 is refused although 1 and 2 are accepted on their own, so types cannot be combined.
    int type;
    Uint32 colour;
    const char* widget;   // null: no name
    // True passes package 0 to Create in place of the fixture's dpf.
    bool badPackage;
    const char* logged;
};

// The first five rows share one parameter error. The 25-letter name has its own message, and the
// last two rows pass the parameter checks but fail on tiles: "missing" has none, and "noselect"
// lacks the select tile that type 4 needs.
const Refusal kRefusals[] = {
    {"bad_type", 3, 0, "w", false, "Error: wrong parameters."},
    {"type_zero", 0, 0, "w", false, "Error: wrong parameters."},
    {"invalid_colour", 1, 0xFFFFFFFF, "w", false, "Error: wrong parameters."},
    {"null_name", 1, 0, nullptr, false, "Error: wrong parameters."},
    {"no_package", 1, 0, "w", true, "Error: wrong parameters."},
    {"name_of_25", 1, 0, "abcdefghijklmnopqrstuvwxy", false, "button name too long, limit on 25 characters"},
    {"no_tiles", 1, 0, "missing", false, "we could not find valid tiles for this kind of button"},
    {"complex_without_select", 4, 0, "noselect", false, "we could not find valid tiles for this kind of button"},
};

class ButtonCreateRefusal : public WidgetTest, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(ButtonCreateRefusal, ReturnsMinusOneWithItsLine)
{
    const Refusal& c = GetParam();
    AddTiles("w", 10, 10);
    AddTile("noselect", "_n", 10, 10, kelvaron_test::kNormalRGB);
    AddTile("noselect", "_p", 10, 10, kelvaron_test::kPressRGB);
    AddTile("noselect", "_o", 10, 10, kelvaron_test::kOffRGB);
    IButtonNew n = Spec(c.type, 0, 0);
    n.colorSelect = c.colour;
    // Taken after the packages are filled and before Create, so that a tile surface left behind by
    // a half-finished creation shows up as a difference.
    int live = Kelvaron.liveTiles;
    EXPECT_EQ(-1, IButton->Create(&n, c.widget, 0, c.badPackage ? 0 : dpf));
    EXPECT_NE(std::string::npos, LogBody().find(c.logged)) << LogBody();
    EXPECT_EQ(0, IButton->GetNum());
    EXPECT_EQ(live, Kelvaron.liveTiles);   // tiles already made are destroyed
}

class ButtonCreate : public WidgetTest
{
};

INSTANTIATE_TEST_SUITE_P(Cases, ButtonCreateRefusal, ::testing::ValuesIn(kRefusals),
                         [](const ::testing::TestParamInfo<Refusal>& i) { return std::string(i.param.name); });

TEST_F(ButtonCreate, ThirtyThirdInALayerAndHundredFirstMasterAreRefused)
{
    AddTiles("abcdefghijklmnopqrstuvwx", 4, 4);   // 24 characters: accepted
    IButtonNew n = Spec(1, 0, 0);
    // Slots count from 1 within a layer, and the id is layer * 100 + slot. Layer 0 therefore gives
    // 1 to 32, and the first widget of layer 3 gets 301.
    for (int i = 0; i < 32; i++)
        ASSERT_EQ(i + 1, IButton->Create(&n, "abcdefghijklmnopqrstuvwx", 0, dpf));
    EXPECT_EQ(-1, IButton->Create(&n, "abcdefghijklmnopqrstuvwx", 0, dpf));
    EXPECT_NE(std::string::npos, LogBody().find("we have reached maximum buttons number(32) in this layer(0)"));
    IButton->SetLayer(3);
    EXPECT_EQ(301, IButton->Create(&n, "abcdefghijklmnopqrstuvwx", 0, dpf));
    // The count spans layers: 32 in layer 0 plus 1 in layer 3.
    EXPECT_EQ(33, IButton->GetNum());
    // A third argument of 1 creates a master. Masters have their own id range, 1000 to 1099,
    // whatever the current layer is.
    for (int i = 0; i < 100; i++)
        ASSERT_EQ(1000 + i, IButton->Create(&n, "abcdefghijklmnopqrstuvwx", 1, dpf));
    EXPECT_EQ(-1, IButton->Create(&n, "abcdefghijklmnopqrstuvwx", 1, dpf));
    EXPECT_NE(std::string::npos, LogBody().find("we have reached the maximum master buttons limit(100)"));
    EXPECT_EQ(33, IButton->GetNum());   // masters are not working buttons
    // RemoveAll empties just the current layer, so layer 3 and layer 0 need a call each;
    // RemoveMaster(-1) then clears the masters. Info(-2) counts what is left of both kinds.
    IButton->RemoveAll();
    IButton->SetLayer(0);
    IButton->RemoveAll();
    IButton->RemoveMaster(-1);
    EXPECT_EQ(0, IButton->Info(-2));
}

// IDs that name no slot: gaps between layers, layers above 7, free slots.
TEST_F(ButtonCreate, IdsOutsideTheTablesResolveToNothing)
{
    IButton->SetLayer(2);
    int id = Make("w", Spec(1, 0, 0));
    ASSERT_EQ(201, id);
    // 33 and 233 lie one past the 32 slots of their layers, 200 and 300 just before a first slot,
    // 801 and 900 above layer 7. 1000 is a valid master id but free, and 1100 is past the last
    // master.
    for (int bad : {0, -1, 33, 100, 200, 300, 900, 233, 801, 999, 1100, 1000, 5000})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(-1, IButton->GetState(bad));
        EXPECT_EQ(-1, IButton->GetMouseButtons(bad));
        EXPECT_EQ(0, IButton->GetKey(bad));
        EXPECT_EQ(nullptr, IButton->GetName(bad));
        // Writing through a bad id must not spill into a real slot; widget 201 is checked for that
        // after the loop.
        IButton->SetState(bad, KELVARON_BUTTON_STATE_DISABLED);
        IButton->SetKey(bad, 5);
    }
    EXPECT_EQ(KELVARON_BUTTON_STATE_NORMAL, IButton->GetState(id));
    EXPECT_STREQ("w", IButton->GetName(id));
    EXPECT_EQ(-1, IButton->GetState(202));   // free slot of the same layer
    std::size_t logged = LogBody().size();
    EXPECT_EQ(1, IButton->Info(5000));       // counts what exists, logs nothing
    EXPECT_EQ(logged, LogBody().size());
    IButton->Info(id);
    EXPECT_NE(std::string::npos, LogBody().find("'w' ID 201"));
    IButton->Remove(id);
}

TEST_F(ButtonCreate, LayersOutsideZeroToSevenAreRefused)
{
    // SetLayer also makes its layer the one visible layer, which the loop over 0 to 7 relies on.
    IButton->SetLayer(5);
    for (int bad : {-1, 8, -100})
    {
        IButton->SetLayer(bad);
        IButton->SetLayerVisibility(bad, 1);
        EXPECT_EQ(-1, IButton->GetLayerVisibility(bad));
    }
    EXPECT_EQ(5, IButton->GetLayer());
    for (int l = 0; l < 8; l++)
        EXPECT_EQ(l == 5 ? 1 : 0, IButton->GetLayerVisibility(l));
    // Visibility is kept as 0 or 1: 7 is read back as 1 and -3 as 0.
    IButton->SetLayerVisibility(2, 7);
    IButton->SetLayerVisibility(5, -3);
    EXPECT_EQ(1, IButton->GetLayerVisibility(2));
    EXPECT_EQ(0, IButton->GetLayerVisibility(5));
}

TEST_F(ButtonCreate, SettersAndGettersByType)
{
    int slider = Make("s", Spec(KELVARON_BUTTON_SLIDER, 0, 0, 50, 10), 100, 10);
    int push = Make("p", Spec(KELVARON_BUTTON_NORMAL, 0, 40));
    // Values are clamped to 0..range, here 80 to 50 and -4 to 0. A push button has neither value
    // nor range, so its getters give -1.
    IButton->SetValue(slider, 80);
    EXPECT_EQ(50, IButton->GetValue(slider));
    IButton->SetValue(slider, -4);
    EXPECT_EQ(0, IButton->GetValue(slider));
    EXPECT_EQ(50, IButton->GetRange(slider));
    IButton->SetValue(push, 3);
    EXPECT_EQ(-1, IButton->GetValue(push));
    EXPECT_EQ(-1, IButton->GetRange(push));
    EXPECT_EQ(1, IButton->GetMouseButtons(push));
    // 8 and 0 are refused and leave the mask at 1, while 5 (1 + 4) is taken.
    IButton->SetMouseButtons(push, 8);
    IButton->SetMouseButtons(push, 0);
    EXPECT_EQ(1, IButton->GetMouseButtons(push));
    IButton->SetMouseButtons(push, 5);
    EXPECT_EQ(5, IButton->GetMouseButtons(push));
    // The colour is stored as a pixel value in the format of the tile surfaces, so the expected
    // value is mapped with that format.
    IButton->SetColorSelect(push, 0, 0, 255);
    EXPECT_EQ(SDL_MapRGB(IButton->GetSurface(push, KELVARON_TILE_NORMAL)->format, 0, 0, 255),
              IButton->GetColorSelect(push));
    EXPECT_EQ(nullptr, IButton->GetSurface(push, 0));
    EXPECT_EQ(nullptr, IButton->GetSurface(push, KELVARON_TILE_SELECT));   // complex buttons only
    // For the alpha and colour key setters tile 0 means the whole set of tiles, whereas the
    // getters refuse 0.
    IButton->SetAlpha(push, 0, 100);
    EXPECT_EQ(100, IButton->GetAlpha(push, KELVARON_TILE_OFF));
    EXPECT_EQ(-1, IButton->GetAlpha(push, 0));
    IButton->SetColorKey(push, KELVARON_TILE_PRESS, 0, 0, 192);
    EXPECT_NE(-1, IButton->GetColorKey(push, KELVARON_TILE_PRESS));
    EXPECT_EQ(-1, IButton->GetColorKey(push, KELVARON_TILE_NORMAL));
    // A red component of -1 removes the colour key, so the getter returns to -1.
    IButton->SetColorKey(push, 0, -1, 0, 0);
    EXPECT_EQ(-1, IButton->GetColorKey(push, KELVARON_TILE_PRESS));
    IButton->SetName(push, "abcdefghijklmnopqrstuvwxy");   // 25: refused
    EXPECT_STREQ("p", IButton->GetName(push));
    IButton->SetName(push, "abcdefghijklmnopqrstuvwx");
    EXPECT_STREQ("abcdefghijklmnopqrstuvwx", IButton->GetName(push));
    IButton->RemoveAll();
}

} // namespace
