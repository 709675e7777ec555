/*
 * Tests master buttons, which are templates that are not drawn, and the clones made from them.
 * Clones share the master's tiles, so the tests watch the live tile count: it must not rise on
 * cloning and must fall back once the last user is gone. They also check the clone count of a
 * master, including after its slot has been reused, and the removal of free slots and leftovers at
 * shutdown.
 */
#include "WidgetTestSupport.h"

#include <string>

namespace
{

using kelvaron_test::kNormalRGB;
using kelvaron_test::ScreenRGB;
using kelvaron_test::WidgetTest;

class ButtonMasters : public WidgetTest
{
protected:
    // Clone count of a master as RemoveMaster's warning reports it ("" when none).
    std::string CloneWarning(int master)
    {
        // Just the text logged by this call is searched, so earlier warnings cannot match.
        std::size_t before = LogBody().size();
        // Asking for the count removes the master. Callers have to treat its slot as free
        // afterwards, even if clones live on.
        IButton->RemoveMaster(master);
        std::string added = LogBody().substr(before);
        std::size_t at = added.find("still has ");
        return at == std::string::npos ? std::string() : added.substr(at + 10, added.find(' ', at + 10) - at - 10);
    }
};

TEST_F(ButtonMasters, ClonesShareTilesAndCountInInfo)
{
    int live = Kelvaron.liveTiles;
    int m = Make("m", Spec(1, 10, 10), 40, 20, 1);
    ASSERT_EQ(1000, m);
    // A normal button has three tiles: normal, press and off.
    EXPECT_EQ(live + 3, Kelvaron.liveTiles);
    int a = IButton->Clone(m);
    IButton->SetLayer(4);
    int b = IButton->Clone(m);
    EXPECT_EQ(1, a);
    EXPECT_EQ(401, b);
    EXPECT_EQ(live + 3, Kelvaron.liveTiles);   // no tile copies
    EXPECT_EQ(2, IButton->GetNum());
    // A clone is counted twice, as a clone and as a working button: 1 + 2 + 2 = 5.
    EXPECT_EQ(1 + 2 + 2, IButton->Info(-2));   // masters + clones + working buttons
    // Logs the whole summary. The saving is 40 * 20 * 4 * 3 = 9600 bytes, printed as 9.4 KB.
    IButton->Info(-1);
    std::string info = LogBody();
    // Three 40 × 20 tiles of 32 bits, shared by two clones: one set saved.
    EXPECT_NE(std::string::npos, info.find("'m' ID 1000: 2 clones, saved memory 9.4 KB"));
    EXPECT_NE(std::string::npos, info.find(" Total saved memory: 9.4 KB"));
    EXPECT_NE(std::string::npos, info.find(" Layer 0: Hidden"));
    EXPECT_NE(std::string::npos, info.find(" Layer 4: Visible"));
    EXPECT_NE(std::string::npos, info.find("Cloned button. MasterID '1000'."));
    // Position belongs to the clone, so moving b leaves the shared tiles and the master as they
    // were.
    IButton->SetPosition(b, 100, 100);
    ForcedDraw();
    EXPECT_EQ(kNormalRGB, ScreenRGB(110, 110));
    EXPECT_EQ(0u, ScreenRGB(20, 20));   // masters are never drawn; layer 0 hidden
    IButton->Remove(b);
    EXPECT_EQ("1", CloneWarning(m));
    IButton->SetLayer(0);
    IButton->Remove(a);
    EXPECT_EQ(live, Kelvaron.liveTiles);   // the last user freed the tiles
}

TEST_F(ButtonMasters, CloneAcceptsOnlyMastersInUse)
{
    int m = Make("m", Spec(1, 0, 0), 40, 20, 1);
    int w = Make("w", Spec(1, 0, 0));
    // These are 0, the ids just outside the master range, a working button, and a master slot that
    // is free.
    for (int bad : {0, 1100, 999, w, m + 1})
        EXPECT_EQ(-1, IButton->Clone(bad)) << bad;
    IButton->RemoveMaster(m);
    EXPECT_EQ(-1, IButton->Clone(m));
    EXPECT_NE(std::string::npos, LogBody().find("[IButton->Clone(1000)] Error: master button not found."));
    EXPECT_EQ(1, IButton->GetNum());
}

// A clone outlives its master: it keeps drawing the shared tiles, and its
// removal leaves the master that takes the slot next alone.
TEST_F(ButtonMasters, OrphanCloneKeepsItsTilesAndTouchesNoOtherCount)
{
    int live = Kelvaron.liveTiles;
    int m = Make("m", Spec(1, 10, 10), 40, 20, 1);
    int clone = IButton->Clone(m);
    // This also removes the master, which leaves the clone as the last user of the tiles.
    EXPECT_EQ("1", CloneWarning(m));
    EXPECT_NE(std::string::npos, LogBody().find("this master button still has 1 cloned buttons!"));
    ForcedDraw();
    EXPECT_EQ(kNormalRGB, ScreenRGB(30, 20));

    // The new master takes the freed slot and gets the same id, 1000, that the old clone
    // remembers.
    int reused = Make("n", Spec(1, 0, 0), 10, 10, 1);
    ASSERT_EQ(m, reused);
    int other = IButton->Clone(reused);
    // Removing the old clone must not lower the count of the new master, although the ids match.
    IButton->Remove(clone);
    EXPECT_EQ("1", CloneWarning(reused));   // still its own one clone
    IButton->Remove(other);
    EXPECT_EQ(live, Kelvaron.liveTiles);
    EXPECT_EQ(0, IButton->Info(-2));
}

TEST_F(ButtonMasters, RemovingAFreeSlotChangesNothing)
{
    int a = Make("w", Spec(1, 0, 0));
    Make("v", Spec(1, 0, 40));
    IButton->Remove(a);
    // The second removal finds a free slot and must not lower the count again.
    IButton->Remove(a);
    IButton->Remove(7);
    IButton->Remove(1005);   // masters go through RemoveMaster
    EXPECT_EQ(1, IButton->GetNum());
    IButton->RemoveMaster(1100);
    IButton->RemoveAll();
    EXPECT_EQ(0, IButton->GetNum());
    EXPECT_NE(std::string::npos, LogBody().find(" . [IButton->Remove()] Info: 1 buttons of layer 0 were deleted.\n"));
}

TEST_F(ButtonMasters, ShutdownWarnsAboutLeftoversWithoutPerLayerLines)
{
    int m = Make("m", Spec(1, 0, 0), 40, 20, 1);
    IButton->Clone(m);
    // Expected after Quit: the count now, less the three tiles shared by the master and its clone.
    int live = Kelvaron.liveTiles - 3;
    Kelvaron.Quit();
    std::string log = LogBody();
    EXPECT_NE(std::string::npos,
              log.find(" . [IButton] Warning! your application has left 3 buttons without deleting.\n"));
    EXPECT_NE(std::string::npos, log.find("Cloned button. MasterID '1000'."));
    EXPECT_EQ(std::string::npos, log.find("were deleted"));
    EXPECT_NE(std::string::npos, log.find(" . [IButton] Interfaz deleted.\n"));
    EXPECT_EQ(live, Kelvaron.liveTiles);
    // Quit has shut everything down, so the library is started again and dpf gets a new package.
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));   // for TearDown
    dpf = IStuffDPF->Create("again.dpf");
}

} // namespace
