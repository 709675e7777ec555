// Scrolling: special positions, clamping, looping, parallax cascades, pause,
// speeds, updates and the screen-to-layer conversions.
#include "EngineTestSupport.h"

#include <string>

namespace
{

using kelvaron_test::FlatTileset;
using kelvaron_test::MapOf;

// Layer 0 and 1: 100 x 20 cells of 32 x 32 in the 640 x 400 viewport.
class Scroll : public kelvaron_test::EngineTest
{
protected:
    // Each map measures 3200 x 640 pixels, so positions end at 3200 - 640 = 2560 across and 640 -
    // 400 = 240 down. The tileset has to be loaded for the layers to become ready.
    void SetUp() override
    {
        EngineTest::SetUp();
        tiles_ = FlatTileset(1, 32, 32);
        ASSERT_EQ(1, engine_.AddTileset(tiles_, 1));
        ReadyLayer(0, MapOf(20, 100, 32, 32));
        ReadyLayer(1, MapOf(20, 100, 32, 32));
    }
    void TearDown() override
    {
        // Closing first ends the engine's use of tiles_ before the delete.
        engine_.Close();
        delete tiles_;
        EngineTest::TearDown();
    }
    float X(int id)
    {
        // No clamped position in these tests is -1, so a call that fails to write shows up as this
        // value.
        float x = -1;
        engine_.GetLayerPosition(id, &x, nullptr);
        return x;
    }
    float Y(int id)
    {
        float y = -1;
        engine_.GetLayerPosition(id, nullptr, &y);
        return y;
    }
    Kelvaron_CTile* tiles_ = nullptr;
};

struct PositionCase
{
    const char* name;
    float x, y;
    float wantX, wantY;
    // 1 when the position changed on either axis, 0 when the layer ends where it was.
    int result;
};

// A value above 167772160 asks for that layer point to be centred: 1024 - 640 / 2 = 704. Floats of
// this size lie 16 apart, so an added 1000 falls midway between 992 and 1008 and rounds to 992,
// giving 992 - 320 = 672. An added 5 rounds away completely, leaving the threshold, which ends at
// the right limit, 2560.
const PositionCase kPositions[] = {
    {"end", ZOVA_POS_END, ZOVA_POS_END, 2560, 240, 1},
    {"centre", ZOVA_POS_CENTER, ZOVA_POS_CENTER, 1280, 120, 1},
    {"begin_unchanged", ZOVA_POS_BEGIN, ZOVA_POS_BEGIN, 0, 0, 0},
    {"clamped_right", 5000, ZOVA_POS_KEEP, 2560, 0, 1},
    {"clamped_left", -50, 10, 0, 10, 1},
    {"point_1024", 167773184.0f, ZOVA_POS_KEEP, 704, 0, 1},
    {"point_1000_arrives_as_992", 167772160.0f + 1000, ZOVA_POS_KEEP, 672, 0, 1},
    {"point_5_is_threshold_itself", 167772160.0f + 5, ZOVA_POS_KEEP, 2560, 0, 1},
};

class ScrollPosition : public Scroll, public ::testing::WithParamInterface<PositionCase>
{
};

TEST_P(ScrollPosition, SpecialValuesAndClamping)
{
    const PositionCase& c = GetParam();
    // Each case starts from (0, 0) in a fresh fixture, which is why begin_unchanged reports 0.
    EXPECT_EQ(c.result, engine_.SetLayerPosition(0, c.x, c.y));
    EXPECT_FLOAT_EQ(c.wantX, X(0));
    EXPECT_FLOAT_EQ(c.wantY, Y(0));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollPosition, ::testing::ValuesIn(kPositions),
                         [](const ::testing::TestParamInfo<PositionCase>& i) { return std::string(i.param.name); });

TEST_F(Scroll, RequestAtLimitReturnsZero)
{
    EXPECT_EQ(1, engine_.SetLayerPosition(0, 5000, ZOVA_POS_KEEP));
    // The first call stopped at 2560. This one is cut to the same place, so nothing changes.
    EXPECT_EQ(0, engine_.SetLayerPosition(0, 5000, ZOVA_POS_KEEP));
    EXPECT_EQ(0, engine_.MoveLayer(0, 0, 0));
    EXPECT_EQ(-1, engine_.SetLayerPosition(5, 1, 1));
    EXPECT_EQ(-1, engine_.MoveLayer(-1, 1, 1));
}

TEST_F(Scroll, ParallaxCascadesPositionsAndSpeeds)
{
    // Keeps the position lines out of the log, so the text compared below holds speed lines only.
    engine_.SetLogMode(3);   // position lines at level 5
    engine_.SetLayerParallax(0, 0.5f);
    engine_.SetLayerParallax(1, 1.0f);
    // The move is passed on in the ratio of the parallax values: 4 * 0.5 / 1.0 = 2. The speed of
    // 100 becomes 50 in the same way.
    EXPECT_EQ(1, engine_.MoveLayer(1, 4, 0));
    EXPECT_FLOAT_EQ(4, X(1));
    EXPECT_FLOAT_EQ(2, X(0));
    EXPECT_EQ(0, engine_.MoveLayer(1, 0, -4));   // at y = 0 already: nothing passed on
    std::string before = LogBody();
    EXPECT_EQ(1, engine_.SetLayerSpeed(1, 100, ZOVA_POS_KEEP));
    float sx = 0;
    engine_.GetLayerSpeed(0, &sx, nullptr);
    EXPECT_FLOAT_EQ(50, sx);
    // The requested layer is logged before the layers it drags along.
    EXPECT_EQ(" [ZOVA] Info: layer 'TE-LAYER-EMTPY' with ID '1' changed X speed to '100.00' value(Requested)\n"
              " [ZOVA] Info: layer 'TE-LAYER-EMTPY' with ID '0' changed X speed to '50.00' value(Cascade)\n",
              LogBody().substr(before.size()));
    engine_.SetLayerParallax(0, 0);   // independent layers are left alone
    // Layer 1 moves on to 8, while layer 0 stays at the 2 it had before its ratio became 0.
    EXPECT_EQ(1, engine_.MoveLayer(1, 4, 0));
    EXPECT_FLOAT_EQ(2, X(0));
}

TEST_F(Scroll, PauseStopsRequestsAndAutoScrollNotSpeeds)
{
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_PAUSE | ZOVA_AUTOSCROLL | ZOVA_UPDATE, 1));
    EXPECT_EQ(0, engine_.SetLayerPosition(0, 100, 100));
    EXPECT_EQ(1, engine_.SetLayerSpeed(0, 1000, 1000));
    // Time has to pass, or an Update that ignored the pause would also leave x at 0.
    SDL_Delay(20);
    EXPECT_EQ(1, engine_.Update(0));
    EXPECT_FLOAT_EQ(0, X(0));
    // Clears the pause alone; autoscroll and the speed set during the pause remain in force.
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_PAUSE, 0));
    SDL_Delay(20);
    EXPECT_EQ(1, engine_.Update(0));
    // 20 ms at 1000 pixels a second make 20 pixels; asking for 10 leaves room for timing.
    EXPECT_GT(X(0), 10.0f);   // about 1000 px/s for at least 20 ms
}

TEST_F(Scroll, LoopingTakesAnyValue)
{
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_LOOPX, 1));
    EXPECT_EQ(1, engine_.SetLayerPosition(0, -10, ZOVA_POS_KEEP));
    EXPECT_FLOAT_EQ(-10, X(0));
    // 9999 lies well beyond the limit of 2560 that holds without looping.
    EXPECT_EQ(1, engine_.SetLayerPosition(0, 9999, ZOVA_POS_KEEP));
    EXPECT_FLOAT_EQ(9999, X(0));
}

TEST_F(Scroll, HugeLoopedPositionsAreCutToTheIntRange)
{
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_LOOPX | ZOVA_UPDATE | ZOVA_RENDER, 1));
    ASSERT_EQ(1, engine_.SetLayerPosition(0, 1e30f, 0));
    EXPECT_EQ(1, engine_.Update(-1));
    EXPECT_EQ(1, engine_.Render(-1));
    int x = 0, y = 0;
    EXPECT_EQ(1, engine_.Screen2LayerAbsolute(0, 10, 10, &x, &y));
    // The position is cut to 1000000000, and the screen's 10 is added to it. Floats near that size
    // lie 64 apart, so this exact sum cannot come from float addition.
    EXPECT_EQ(1000000010, x);
}

TEST_F(Scroll, NarrowMapClampsToNegativeX)
{
    engine_.ClearLayer(1);
    ReadyLayer(1, MapOf(20, 10, 32, 32));   // 320 pixels wide in a 640-pixel view
    EXPECT_EQ(1, engine_.SetLayerPosition(1, 5, ZOVA_POS_KEEP));
    // The right limit is 320 - 640 = -320, and it wins over the lower bound of 0, so even a
    // request for 5 ends there.
    EXPECT_FLOAT_EQ(-320, X(1));
}

TEST_F(Scroll, UpdateAndRenderRanges)
{
    // With two layers, IDs from 2 up are refused, while negative values are accepted, -3 as well
    // as -1.
    EXPECT_EQ(0, engine_.Update(5));
    EXPECT_EQ(0, engine_.Update(2));
    EXPECT_EQ(1, engine_.Update(-3));
    EXPECT_EQ(1, engine_.Update(-1));
    EXPECT_EQ(0, engine_.Render(2));
    EXPECT_EQ(1, engine_.Render(-1));
}

// Counts the calls as well as keeping the arguments, so a callback that runs twice is noticed.
struct UpdateRecord
{
    int calls = 0;
    int args[8] = {};
} gUpdate;

void OnUpdate(int a, int b, int c, int d, int e, int f, int g, int h)
{
    int v[8] = {a, b, c, d, e, f, g, h};
    ++gUpdate.calls;
    for (int i = 0; i < 8; ++i)
        gUpdate.args[i] = v[i];
}

TEST_F(Scroll, UpdateVisitsVisibleCellsAndCallsBack)
{
    // Counts the visited cells. The base constructor receives rows and columns only, so the cell
    // size is set here.
    struct Counting : cZOVA_MapBase
    {
        Counting() : cZOVA_MapBase(20, 100)
        {
            cellWidth = 32;
            cellHeight = 32;
        }
        // The comma operator counts the cell and then returns 1.
        int UpdateCell(int, int, cZOVA*, int, int) override { return ++cells, 1; }
        int cells = 0;
    };
    Counting* map = new Counting();
    // Drops the map from SetUp, so the counting map can take its place.
    engine_.ClearLayer(1);
    ReadyLayer(1, map);
    ASSERT_EQ(1, engine_.SetLayerFlags(1, ZOVA_UPDATECELLS, 1));
    engine_.SetLayerOnUpdateEnd(1, OnUpdate);
    engine_.SetLayerPosition(1, 100, 40);
    // The record outlives a test, so it is cleared before the Update that is measured.
    gUpdate = UpdateRecord();
    ASSERT_EQ(1, engine_.Update(1));
    // The first cell is 100 / 32 = 3 and 40 / 32 = 1. The view holds 640 / 32 = 20 columns and 400
    // / 32 = 12 whole rows, so 240 cells are visited.
    EXPECT_EQ(20 * 12, map->cells);   // columns 3..22, rows 1..12
    ASSERT_EQ(1, gUpdate.calls);
    int x0 = 0 - 0 - 3 * 32, y0 = 0 - 1 * 32;
    // x0 is -96 and y0 is -32. The factors 23 and 13 are the first cell plus the visible count, 3
    // + 20 and 1 + 12, which gives -2208 and -416.
    int expected[8] = {3, 1, x0, x0 * 23, 32, y0, y0 * 13, 32};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], gUpdate.args[i]) << i;
}

TEST_F(Scroll, ScreenToLayerConversions)
{
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_RENDER, 1));
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_LOOPX, 1));
    engine_.SetLayerPosition(0, 100.7f, 0);
    int x = -1, y = -1;
    EXPECT_EQ(1, engine_.Screen2LayerAbsolute(0, 10, 10, &x, &y));
    // 100.7 + 10 loses its fraction and becomes 110; 110 / 32 then gives column 3.
    EXPECT_EQ(110, x);
    EXPECT_EQ(10, y);
    EXPECT_EQ(1, engine_.Screen2LayerCell(0, 10, 10, &x, &y));
    EXPECT_EQ(3, x);
    EXPECT_EQ(0, y);
    EXPECT_EQ(1, engine_.Screen2LayerAbsolute(0, 640, 400, &x, &y));   // the edge answers
    x = y = -1;
    EXPECT_EQ(0, engine_.Screen2LayerAbsolute(0, 641, 10, &x, &y));
    // A refused point leaves the outputs as they were.
    EXPECT_EQ(-1, x);
    EXPECT_EQ(0, engine_.Screen2LayerCell(1, 10, 10, &x, &y));   // layer 1 is not drawn
}

} // namespace
