/*
 * Feeds mouse and key states into single logic frames and checks the resulting widget states and
 * the id that the next Draw reports. The table covers hit boxes and button masks by type. The
 * other tests follow a click over several frames: the logic frame records it, and Draw returns the
 * id and runs the callback once. Held keys, check button toggling, layer visibility and the main
 * loop's own update are covered too.
 */
#include "WidgetTestSupport.h"

#include <string>

namespace
{

using kelvaron_test::WidgetTest;

// One logic frame of a widget at (10, 10), 100 × 20.
struct StateCase
{
    const char* name;
    int type;
    int mouseX, mouseY;
    // Bit masks of this frame and the one before. 1 and 1 is a held button, 0 and 1 a release,
    // which is what turns into Action.
    int buttonsNow, buttonsBefore;
    // Buttons the widget watches, set through SetMouseButtons; others leave it merely selected.
    int mask;
    int expectedState;
    bool fires;   // a Draw right after returns the ID
};

// The left edge is excluded, so x = 10 misses. With a width of 100, x = 109 misses a normal button
// but hits a complex one. A slider starts 25 pixels in, at 35, so 30 misses and 36 hits.
const StateCase kStates[] = {
    {"outside", 1, 5, 15, 0, 0, 1, KELVARON_BUTTON_STATE_NORMAL, false},
    {"on_left_edge_is_outside", 1, 10, 15, 0, 0, 1, KELVARON_BUTTON_STATE_NORMAL, false},
    {"hover", 1, 20, 15, 0, 0, 1, KELVARON_BUTTON_STATE_SELECTED, false},
    {"held", 1, 20, 15, 1, 1, 1, KELVARON_BUTTON_STATE_PRESSED, false},
    {"released", 1, 20, 15, 0, 1, 1, KELVARON_BUTTON_STATE_ACTION, true},
    {"released_outside", 1, 150, 15, 0, 1, 1, KELVARON_BUTTON_STATE_NORMAL, false},
    {"unwatched_button_held", 1, 20, 15, 4, 4, 1, KELVARON_BUTTON_STATE_SELECTED, false},
    {"right_button_watched", 4, 20, 15, 0, 4, 4, KELVARON_BUTTON_STATE_ACTION, true},
    {"normal_box_ends_one_short", 1, 109, 15, 0, 0, 1, KELVARON_BUTTON_STATE_NORMAL, false},
    {"complex_box_reaches_width", 4, 109, 15, 0, 0, 1, KELVARON_BUTTON_STATE_SELECTED, false},
    {"slider_margin_is_outside", 8, 30, 15, 1, 1, 1, KELVARON_BUTTON_STATE_NORMAL, false},
    {"slider_held", 8, 36, 15, 1, 1, 1, KELVARON_BUTTON_STATE_PRESSED, false},
    {"progress_never_hit", 16, 20, 15, 0, 1, 1, KELVARON_BUTTON_STATE_NORMAL, false},
    {"check_released", 32, 20, 15, 0, 1, 1, KELVARON_BUTTON_STATE_ACTION, true},
    {"input_ignores_buttons", 64, 20, 15, 0, 1, 1, KELVARON_BUTTON_STATE_SELECTED, false},
};

class ButtonStates : public WidgetTest, public ::testing::WithParamInterface<StateCase>
{
};

TEST_P(ButtonStates, OneLogicFrame)
{
    const StateCase& c = GetParam();
    int id = Make("w", Spec(c.type, 10, 10, 10, 0), 100, 20);
    ASSERT_GT(id, 0);
    IButton->SetMouseButtons(id, c.mask);
    Frame(c.mouseX, c.mouseY, c.buttonsNow, c.buttonsBefore);
    // A check button's GetState is its check state; Check() sees the Action.
    int state = IButton->Check() == id ? KELVARON_BUTTON_STATE_ACTION : IButton->GetState(id);
    EXPECT_EQ(c.expectedState, state);
    // Draw returns the id of the widget that fired, or -1.
    EXPECT_EQ(c.fires ? id : -1, ForcedDraw());
    IButton->Remove(id);
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonStates, ::testing::ValuesIn(kStates),
                         [](const ::testing::TestParamInfo<StateCase>& i) { return std::string(i.param.name); });

class ButtonInput : public WidgetTest
{
protected:
    // Shows that both user pointers arrive unchanged: the first is the counter to raise, the
    // second a marker that is compared and not dereferenced.
    static void Count(void* calls, void* second)
    {
        ++*static_cast<int*>(calls);
        EXPECT_EQ(reinterpret_cast<void*>(0x5EC0), second);
    }
    int calls = 0;
};

TEST_F(ButtonInput, ClickFiresOnReleaseAndTheCallbackRunsOnceInTheNextDraw)
{
    int id = Make("w", Spec(1, 10, 10));
    IButton->SetFunction(id, Count, &calls, reinterpret_cast<void*>(0x5EC0));
    Frame(20, 15, 1, 0);
    EXPECT_EQ(-1, ForcedDraw());
    Frame(20, 15, 0, 1);
    // The release frame sets Action but does not run the callback; that waits for the Draw.
    EXPECT_EQ(0, calls);
    EXPECT_EQ(id, IButton->Check());
    EXPECT_EQ(id, ForcedDraw());
    EXPECT_EQ(1, calls);
    ForcedDraw();   // still in Action until the next logic frame, the callback done
    EXPECT_EQ(1, calls);
    Frame(20, 15, 0, 0);
    EXPECT_EQ(-1, ForcedDraw());
    EXPECT_EQ(1, calls);
}

// Several logic frames between renders: the release frame's Action is gone
// by the Draw, the click is not.
TEST_F(ButtonInput, ClickSurvivesLogicFramesBeforeTheDraw)
{
    int id = Make("w", Spec(1, 10, 10));
    IButton->SetFunction(id, Count, &calls, reinterpret_cast<void*>(0x5EC0));
    Frame(20, 15, 1, 0);
    Frame(20, 15, 0, 1);
    Frame(20, 15, 0, 0);
    Frame(20, 15, 0, 0);
    // The state has already moved on to Selected, yet the pending click is still reported by the
    // first Draw. That Draw uses it up, so the second returns -1.
    EXPECT_EQ(KELVARON_BUTTON_STATE_SELECTED, IButton->GetState(id));
    EXPECT_EQ(id, ForcedDraw());
    EXPECT_EQ(-1, ForcedDraw());
    EXPECT_EQ(1, calls);
}

TEST_F(ButtonInput, KeyTapNeverFiresAndAHeldKeyFiresWithoutCallback)
{
    int id = Make("w", Spec(1, 10, 10));
    IButton->SetKey(id, SDLK_F5);
    IButton->SetFunction(id, Count, &calls, reinterpret_cast<void*>(0x5EC0));
    SDL_Event ev;
    Kelvaron.Update(&ev);   // a logic step gives the loop SDL's key array
    Uint8* keys = SDL_GetKeyState(0);
    keys[SDLK_F5] = 1;
    // The mouse stays at (0, 0), outside the button, so the state changes come from the key alone.
    Frame(0, 0, 0, 0);
    EXPECT_EQ(KELVARON_BUTTON_STATE_PRESSED, IButton->GetState(id));
    keys[SDLK_F5] = 0;
    Frame(0, 0, 0, 0);
    EXPECT_EQ(KELVARON_BUTTON_STATE_NORMAL, IButton->GetState(id));

    keys[SDLK_F5] = 1;
    Frame(0, 0, 0, 0);
    // The key must be held past a delay before it fires; releasing it earlier, as above, gives
    // Normal without Action.
    SDL_Delay(130);
    Frame(0, 0, 0, 0);
    EXPECT_EQ(KELVARON_BUTTON_STATE_ACTION, IButton->GetState(id));
    EXPECT_EQ(id, ForcedDraw());
    // A key press is reported through Draw's return value but does not run the callback.
    EXPECT_EQ(0, calls);
    Frame(0, 0, 0, 0);   // the hold starts again
    EXPECT_EQ(KELVARON_BUTTON_STATE_PRESSED, IButton->GetState(id));
    // The key array belongs to SDL and not to this test, so the key is released before leaving.
    keys[SDLK_F5] = 0;
}

TEST_F(ButtonInput, CheckButtonTogglesOnMouseActionsOnly)
{
    int id = Make("c", Spec(KELVARON_BUTTON_CHECK, 10, 10));
    IButton->SetKey(id, SDLK_F6);
    // 1 is unchecked and 4 is checked.
    EXPECT_EQ(1, IButton->GetState(id));
    Frame(20, 15, 0, 1);
    EXPECT_EQ(id, ForcedDraw());
    EXPECT_EQ(4, IButton->GetState(id));

    SDL_Event ev;
    Kelvaron.Update(&ev);
    Uint8* keys = SDL_GetKeyState(0);
    keys[SDLK_F6] = 1;
    Frame(0, 0, 0, 0);
    SDL_Delay(130);
    Frame(0, 0, 0, 0);
    keys[SDLK_F6] = 0;
    EXPECT_EQ(id, ForcedDraw());   // reported, not toggled
    EXPECT_EQ(4, IButton->GetState(id));

    Frame(20, 15, 0, 1);
    ForcedDraw();
    EXPECT_EQ(1, IButton->GetState(id));
}

TEST_F(ButtonInput, DisablingACheckedCheckButtonTwiceThenEnablingRestoresIt)
{
    int id = Make("c", Spec(KELVARON_BUTTON_CHECK, 10, 10));
    IButton->SetState(id, KELVARON_BUTTON_STATE_PRESSED);   // checked
    IButton->SetState(id, KELVARON_BUTTON_STATE_DISABLED);
    // The second call must not overwrite the remembered checked state with Disabled, or enabling
    // would come back as unchecked.
    IButton->SetState(id, KELVARON_BUTTON_STATE_DISABLED);
    EXPECT_EQ(16, IButton->GetState(id));
    Frame(20, 15, 0, 1);   // Update leaves a disabled widget alone
    EXPECT_EQ(-1, ForcedDraw());
    EXPECT_EQ(id, IButton->WhoIsSelected());   // disabled, mouse inside
    // Normal on a disabled check button gives back the remembered state, here 4.
    IButton->SetState(id, KELVARON_BUTTON_STATE_NORMAL);
    EXPECT_EQ(4, IButton->GetState(id));
}

TEST_F(ButtonInput, WhoIsSelectedAndCheckSearchOnlyVisibleLayers)
{
    int a = Make("a", Spec(1, 10, 10));
    // Switching to layer 1 hides layer 0, so of the two overlapping buttons just b takes part in
    // the next frame.
    IButton->SetLayer(1);
    int b = Make("b", Spec(1, 10, 10));
    Frame(20, 15, 0, 0);
    EXPECT_EQ(b, IButton->WhoIsSelected());
    IButton->SetLayerVisibility(0, 1);
    EXPECT_EQ(KELVARON_BUTTON_STATE_NORMAL, IButton->GetState(a));   // layer 0 was hidden in that frame
    // Both layers are visible now and both buttons go into Action. Check returns the one in the
    // lower layer until that widget is hidden.
    Frame(20, 15, 0, 1);
    EXPECT_EQ(a, IButton->Check());
    IButton->SetVisible(a, 0);
    EXPECT_EQ(b, IButton->Check());
    EXPECT_EQ(-1, IButton->WhoIsSelected());   // both in Action now
}

// The main loop's logic step runs the widgets on its own mouse snapshot
// (SDL's dummy driver puts the mouse at 0, 0).
TEST_F(ButtonInput, MainLoopLogicStepUpdatesWidgets)
{
    // The box starts at -5 because the left edge does not count as inside; at 0 the mouse at (0,
    // 0) would miss it.
    int id = Make("w", Spec(1, -5, -5));
    EXPECT_EQ(KELVARON_BUTTON_STATE_NORMAL, IButton->GetState(id));
    SDL_Event ev;
    Kelvaron.Update(&ev);
    EXPECT_EQ(0, Kelvaron.mouseX);
    EXPECT_EQ(KELVARON_BUTTON_STATE_SELECTED, IButton->GetState(id));
}

} // namespace
