// Rendering: cells into the viewport, looping, oversized tiles, clipping,
// the render callback, the grid, and export of layers to a surface.
#include "EngineTestSupport.h"

namespace
{

using kelvaron_test::FlatTileset;
using kelvaron_test::MapOf;
using kelvaron_test::PixelOf;
using kelvaron_test::TileColour;

// Gives each test four flat 32 x 32 tiles under global IDs 1 to 4 and a black target, so a pixel
// of 0 means nothing was drawn there.
class Render : public kelvaron_test::EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        tiles_ = FlatTileset(4, 32, 32);
        ASSERT_EQ(1, engine_.AddTileset(tiles_, 1));
        SDL_FillRect(target_, nullptr, 0);
    }
    void TearDown() override
    {
        // The engine holds the tileset's pointer, so it is closed before the tiles are deleted.
        // AddTileset leaves that deletion to the caller.
        engine_.Close();
        delete tiles_;
        EngineTest::TearDown();
    }
    // Starts null so that TearDown can delete it even if SetUp stops early.
    Kelvaron_CTile* tiles_ = nullptr;
};

TEST_F(Render, DrawsCellsAtTheirPlaces)
{
    // MapOf takes rows, then columns, then the cell size; the list fills row by row. Pixel (40, 5)
    // is thus column 40 / 32 = 1, row 0, the second entry.
    ReadyLayer(0, MapOf(2, 2, 32, 32, {1, 2, 3, 4}));
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_RENDER | ZOVA_UPDATE, 1));
    engine_.SetLayerPosition(0, 0, 0);
    engine_.Update(-1);
    ASSERT_EQ(1, engine_.Render(-1));
    EXPECT_EQ(TileColour(1), PixelOf(target_, 5, 5));
    EXPECT_EQ(TileColour(2), PixelOf(target_, 40, 5));
    EXPECT_EQ(TileColour(3), PixelOf(target_, 5, 40));
    EXPECT_EQ(TileColour(4), PixelOf(target_, 40, 40));
    EXPECT_EQ(0u, PixelOf(target_, 70, 5));               // beyond the map
}

TEST_F(Render, LoopedLayerShowsLastColumnLeftOfZero)
{
    ReadyLayer(0, MapOf(1, 3, 32, 32, {1, 2, 3}));
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_RENDER | ZOVA_UPDATE | ZOVA_LOOPX, 1));
    // The map is 96 pixels wide. Screen x shows layer pixel x - 10, so screen 0 to 9 show -10 to
    // -1, and screen 106 shows pixel 96, which wraps to 0.
    ASSERT_EQ(1, engine_.SetLayerPosition(0, -10, 0));
    engine_.Update(-1);
    engine_.Render(-1);
    EXPECT_EQ(TileColour(3), PixelOf(target_, 0, 5));    // column -1 is the last column
    EXPECT_EQ(TileColour(3), PixelOf(target_, 9, 5));
    EXPECT_EQ(TileColour(1), PixelOf(target_, 10, 5));   // layer pixel 0
    EXPECT_EQ(TileColour(1), PixelOf(target_, 10 + 96, 5));   // wrapped again
}

TEST_F(Render, TallTileStandsOnItsCellsBottom)
{
    Kelvaron_CTile* tall = FlatTileset(1, 32, 64, "tall");
    // The automatic ID follows tiles_ with one left unused: 1 + 4 + 1 = 6. TileColour still counts
    // from 1 within the tall tileset.
    int gid = engine_.AddTileset(tall, 0xFFFFFFFF);
    cZOVA_MapBase* map = MapOf(1, 1, 32, 32, {Uint32(gid)});
    ReadyLayer(0, map);
    // Draws straight to the target, without Update or Render. The cell's bottom is 200 + 32 = 232,
    // so a 64-pixel tile covers rows 232 - 64 = 168 to 231.
    ASSERT_EQ(1, map->DrawCell(0, 0, 100, 200, &engine_, 255));
    EXPECT_EQ(TileColour(1), PixelOf(target_, 100, 168));
    EXPECT_EQ(TileColour(1), PixelOf(target_, 131, 231));
    EXPECT_EQ(0u, PixelOf(target_, 100, 167));
    EXPECT_EQ(0u, PixelOf(target_, 100, 232));
    // The engine must let go of tall before it is deleted; TearDown then calls Close once more.
    engine_.Close();
    delete tall;
}

TEST_F(Render, ViewportClipsAndIsRestored)
{
    // 30 columns by 20 rows make 960 x 640 pixels, more than the target holds, so a blank pixel
    // can only come from clipping.
    ReadyLayer(0, MapOf(20, 30, 32, 32, std::vector<Uint32>(600, 2)));
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_RENDER | ZOVA_UPDATE, 1));
    SDL_Rect view = {100, 50, 0, 100};   // width 0 becomes the target's
    ASSERT_EQ(1, engine_.SetViewport(&view));
    EXPECT_EQ(640, view.w);
    view.w = 200;
    ASSERT_EQ(1, engine_.SetViewport(&view));
    engine_.Update(-1);
    engine_.Render(-1);
    // The view covers x from 100 to 100 + 200 - 1 = 299 and y from 50 to 149; the checks sit on
    // both sides of these edges.
    EXPECT_EQ(TileColour(2), PixelOf(target_, 100, 50));
    EXPECT_EQ(TileColour(2), PixelOf(target_, 299, 149));
    EXPECT_EQ(0u, PixelOf(target_, 99, 50));
    EXPECT_EQ(0u, PixelOf(target_, 300, 50));
    EXPECT_EQ(0u, PixelOf(target_, 100, 150));
    // Render must hand the surface back with its full clip width, or later drawing would stay
    // confined to the view.
    EXPECT_EQ(640, target_->clip_rect.w);
}

// The callback is a plain function without a user pointer, so its arguments reach the test through
// this global.
int gRenderArgs[8];
void OnRender(int a, int b, int c, int d, int e, int f, int g, int h)
{
    int v[8] = {a, b, c, d, e, f, g, h};
    for (int i = 0; i < 8; ++i)
        gRenderArgs[i] = v[i];
}

TEST_F(Render, CallbackGetsCoveredRangeAndGridIsDrawn)
{
    ReadyLayer(0, MapOf(20, 30, 32, 32, std::vector<Uint32>(600, 1)));
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_RENDER | ZOVA_UPDATE | ZOVA_SHOWGRID, 1));
    engine_.SetLayerGridColor(0, 0x00FFFFFF);
    engine_.SetLayerOnRenderEnd(0, OnRender);
    engine_.SetLayerPosition(0, 40, 8);
    engine_.Update(-1);
    engine_.Render(-1);
    // Position (40, 8) gives first column 40 / 32 = 1 and first row 0. Column 1 begins at 32, and
    // the range ends at 40 + 640 = 680; vertically it runs from 0 to 8 + 400 = 408. The remaining
    // 32s match the cell size.
    int expected[8] = {1, 0, 32, 680, 32, 0, 408, 32};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(expected[i], gRenderArgs[i]) << i;
    // Grid lines start at the first cell's screen position (-8, -8).
    EXPECT_EQ(0x00FFFFFFu, PixelOf(target_, 24, 100));
    // The next lines fall at -8 + 32 = 24. The other coordinate, 100, lies between the lines at 88
    // and 120.
    EXPECT_EQ(0x00FFFFFFu, PixelOf(target_, 100, 24));
    EXPECT_EQ(TileColour(1), PixelOf(target_, 25, 25));
}

TEST_F(Render, ExportComposesLayers)
{
    ReadyLayer(0, MapOf(1, 2, 32, 32, {1, 2}));
    ReadyLayer(1, MapOf(1, 2, 32, 32, {0, 3}));
    ASSERT_EQ(1, engine_.SetLayerFlags(0, ZOVA_RENDER, 1));
    ASSERT_EQ(1, engine_.SetLayerFlags(1, ZOVA_RENDER, 1));
    SDL_Surface* out = nullptr;
    // The output pointer must be null on entry, and the caller frees the surface it receives.
    ASSERT_EQ(1, engine_.ExportLayers(-1, &out));
    ASSERT_NE(nullptr, out);
    EXPECT_EQ(64, out->w);
    EXPECT_EQ(32, out->h);
    EXPECT_EQ(TileColour(1), PixelOf(out, 5, 5) & 0xFFFFFF);   // layer 1 is empty there (fill key 0)
    EXPECT_EQ(TileColour(3), PixelOf(out, 40, 5) & 0xFFFFFF);
    // Refused because out still holds the first surface.
    EXPECT_EQ(-3, engine_.ExportLayers(-1, &out));
    SDL_FreeSurface(out);
    out = nullptr;
    // Alpha 0 rules out layer 0 and the cleared flag rules out layer 1, so nothing is left to
    // export and out stays null.
    engine_.SetLayerAlpha(0, 0);
    engine_.SetLayerFlags(1, ZOVA_RENDER, 0);
    EXPECT_EQ(0, engine_.ExportLayers(-1, &out));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(-2, engine_.ExportLayers(2, &out));
    EXPECT_EQ(0, engine_.ExportLayersToFile(-1, "layers.png"));   // nothing qualifies
    engine_.SetLayerFlags(1, ZOVA_RENDER, 1);
    std::string before = LogBody();
    EXPECT_EQ(-5, engine_.ExportLayersToFile(-1, "layers.gif"));
    // The export time is logged even though the .gif ending fails, so the layers are composed
    // before the ending is judged.
    EXPECT_NE(std::string::npos, LogBody().substr(before.size()).find("Export time: "));
    EXPECT_EQ(1, engine_.ExportLayersToFile(1, "layers.png"));
    EXPECT_EQ(1, IImage->isPNG("layers.png"));
}

} // namespace
