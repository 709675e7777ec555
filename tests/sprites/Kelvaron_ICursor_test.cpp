/*
 * Drives the global ICursor through its slots, placement, hiding, clipping and file loading, and
 * judges the results by the pixels of a small software screen, the counted blits and the log. The
 * fixture keeps `scene`, what the screen should show without a cursor, and `image`, the cursor's
 * own pixels; ScreenIsSceneWithCursorAt puts the two together and compares them with the screen. A
 * test that draws on the screen must therefore draw the same on `scene`. The usual order is
 * Create, Select, Update, then compare, because a selected cursor appears only with the next
 * Update.
 */
#include "SpriteTestSupport.h"
#include "graphics/FontStrip.h"
#include "sdk/core/internal/Render.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_CTile.h"

#include <functional>

namespace
{

using namespace sprite_test;

const Uint32 kKey = 0xFF00FF;    // the cursor image's corner: transparent
const Uint32 kBody = 0xE0C000;

// A 16 × 16 arrow-ish image: key colour but for a body block and a mark.
SDL_Surface* CursorImage(int w = 16, int h = 16)
{
    SDL_Surface* s = Make32(w, h, kKey);
    // The margin of 2 leaves all four corners in the key colour: a 16 × 16 image has its body at 2
    // to 13, an 8 × 8 one at 2 to 5.
    SDL_Rect body = {2, 2, Uint16(w - 4), Uint16(h - 4)};
    SDL_FillRect(s, &body, kBody);
    // The mark sits off centre, so an image drawn flipped or turned would not compare equal.
    PutPixel(s, 3, 3, 0x0000FF);
    return s;
}

// Counts the screen blits of the raw route, and forwards them to SDL.
int gScreenBlits = 0;
int CountingBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect)
{
    gScreenBlits++;
    return SDL_UpperBlit(src, srcRect, Kelvaron.screen, dstRect);
}
// Fills go to the screen uncounted, so gScreenBlits stands for blits alone.
int PlainFill(SDL_Rect* rect, Uint32 color) { return SDL_FillRect(Kelvaron.screen, rect, color); }
const kelvaron::RenderBackend kCounting = {CountingBlit, PlainFill, nullptr, nullptr, nullptr};

// Starts each test with a paper-coloured screen, an equal `scene`, an initialised cursor system
// with no slot created, and the mouse at (60, 50).
class Cursor : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        ICursor->Init();
        // Without smoothing the cursor stands at the mouse position itself, which the expected
        // coordinates in the tests rely on.
        ICursor->SetSmooth(0);
        SDL_FillRect(Kelvaron.screen, nullptr, kPaper);   // SDL's own pointer may have left a patch
        scene = Make32(160, 120, kPaper);
        image = CursorImage();
        Kelvaron.mouseX = 60;
        Kelvaron.mouseY = 50;
    }
    void TearDown() override
    {
        // Done for every test, so the counting backend cannot stay installed for the next one,
        // even when a test ends early.
        kelvaron::SetRenderBackend(nullptr);
        SDL_FreeSurface(scene);
        SDL_FreeSurface(image);
        ScreenTest::TearDown();
    }
    // The screen must be the scene with the cursor image over it at `at`.
    std::string ScreenIsSceneWithCursorAt(int x, int y)
    {
        SDL_Surface* expected = Make32(160, 120);
        SDL_BlitSurface(scene, nullptr, expected, nullptr);
        // The key is set only for this one blit and taken off again, because tests hand `image` to
        // Create and to the save calls as a surface without a key.
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, kKey);
        SDL_Rect at = {Sint16(x), Sint16(y), 0, 0};
        SDL_BlitSurface(image, nullptr, expected, &at);
        SDL_SetColorKey(image, 0, 0);
        // An empty string means that the pictures are equal; otherwise the text tells where they
        // differ.
        std::string diff = kelvaron_test::ComparePixels(Kelvaron.screen, expected);
        SDL_FreeSurface(expected);
        return diff;
    }
    SDL_Rect Painted()   // bounding box of everything that is not paper
    {
        // The start values lie outside the screen, so a screen of nothing but paper yields x = 999
        // and fails the comparison instead of passing for a small box.
        int x1 = 999, y1 = 999, x2 = -1, y2 = -1;
        for (int y = 0; y < 120; y++)
            for (int x = 0; x < 160; x++)
                if (GetPixel(Kelvaron.screen, x, y) != kPaper)
                {
                    x1 = std::min(x1, x), y1 = std::min(y1, y);
                    x2 = std::max(x2, x), y2 = std::max(y2, y);
                }
        return SDL_Rect{Sint16(x1), Sint16(y1), Uint16(x2 - x1 + 1), Uint16(y2 - y1 + 1)};
    }
    SDL_Surface* scene = nullptr;
    SDL_Surface* image = nullptr;
};

struct PlaceCase
{
    signed char type;
    int x, y;   // top-left corner for the mouse at (100, 100)
};

TEST_F(Cursor, TypesPlaceTheImageAroundTheMouse)
{
    Kelvaron.mouseX = Kelvaron.mouseY = 100;
    unsigned char i = ICursor->Create(image, 0);
    ASSERT_EQ(0, i);
    ICursor->Select(i);
    // With a 16 × 16 image, type 1 moves it left by its width (100 - 16 = 84), type 2 up by its
    // height, type 3 both ways, and type 4 centres it (100 - 8 = 92). Values out of range act like
    // the nearest end: 9 like 4, and -1 like 0.
    const PlaceCase cases[] = {{0, 100, 100}, {1, 84, 100}, {2, 100, 84}, {3, 84, 84}, {4, 92, 92},
                               {9, 92, 92}, {-1, 100, 100}};
    for (const PlaceCase& c : cases)
    {
        ICursor->ChangeType(i, c.type);
        ICursor->Update();
        // Painted takes in everything that is not paper, so this also fails if the Update left a
        // trace of the previous type's image.
        SDL_Rect r = Painted();
        EXPECT_EQ(c.x + 2, r.x) << int(c.type);   // the body starts 2 pixels in
        EXPECT_EQ(c.y + 2, r.y) << int(c.type);
        EXPECT_EQ(12, r.w) << int(c.type);
        EXPECT_EQ("", ScreenIsSceneWithCursorAt(c.x, c.y)) << int(c.type);
    }
}

TEST_F(Cursor, SlotsRunOutAt32AndFreedSlotsAreReused)
{
    // Slots are handed out in ascending order from 0 to 31, so 0 is a valid index and 255 is the
    // value for failure.
    for (int n = 0; n < 32; n++)
        ASSERT_EQ(n, ICursor->Create(image, 0));
    EXPECT_EQ(255, ICursor->Create(image, 0));
    ICursor->Delete(7);
    // All other slots are taken, so the new image can only go into the one just freed.
    EXPECT_EQ(7, ICursor->Create(image, 2));
    ICursor->Delete(200);   // ignored
    ICursor->Close();
    EXPECT_EQ(255, ICursor->Create(image, 0));
    EXPECT_EQ(1u, Count("Error: ICursor was not initialized."));   // the refusal after Close
}

TEST_F(Cursor, AStillCursorCostsNoBlitAndAMovedOneTwo)
{
    ICursor->Select(ICursor->Create(image, 0));
    kelvaron::SetRenderBackend(&kCounting);
    ICursor->Update();   // first drawing after Select
    // The drawing after Select is left out of the count; from here on only the cost of a single
    // Update is measured.
    gScreenBlits = 0;
    ICursor->Update();
    EXPECT_EQ(0, gScreenBlits);
    // A step of 5 is less than the width of 16, so the old and new areas overlap. The background
    // must go back before the cursor is drawn, or the restore would cut into the new image.
    Kelvaron.mouseX += 5;
    ICursor->Update();
    EXPECT_EQ(2, gScreenBlits);   // the old background back, the cursor at its new place
    EXPECT_EQ("", ScreenIsSceneWithCursorAt(65, 50));
}

TEST_F(Cursor, EveryKindOfDrawingUnderTheCursorKeepsSceneAndCursor)
{
    // With the clock standing still the sprite and its clone cannot advance to different frames of
    // the two-frame sheet between their draws.
    FakeClock frozen;
    ICursor->Select(ICursor->Create(image, 0));
    ICursor->Update();
    ASSERT_EQ("", ScreenIsSceneWithCursorAt(60, 50));

    SDL_Surface* patch = Make32(40, 30, 0x3366AA);
    // One odd pixel right of the middle makes the mirrored patch differ from the plain one.
    PutPixel(patch, 25, 12, 0xFFFFFF);
    Kelvaron_CTile tile;
    ASSERT_EQ(1, tile.Create(patch, "tile"));
    tile.SetPosition(50, 45);
    SDL_Surface* bar = Make32(40, 10, 0x993311);
    Kelvaron_CTile turned;   // its area before turning misses the cursor, after it covers it
    ASSERT_EQ(1, turned.Create(bar, "bar"));
    SDL_FreeSurface(bar);
    // Unturned, the bar fills rows 20 to 29 and the cursor begins at row 50, so an overlap test
    // made with the unturned size would leave the cursor in the way.
    turned.SetPosition(62, 20);
    SDL_Surface* sheet = MakeSheet(24, 24, {2}, 2);
    Kelvaron_CSprite sprite, onScene;
    ASSERT_EQ(1, sprite.Create(sheet, "spr", 24, 24));
    ASSERT_EQ(1, onScene.Clone(&sprite));
    onScene.AutoRestore(0);
    SDL_FreeSurface(sheet);
    kelvaron_test::StripSpec spec;
    kelvaron_test::Strip strip = kelvaron_test::MakeStrip(spec);
    Kelvaron_CFont font;
    ASSERT_EQ(96, font.Create(strip.surface));

    // The target is a parameter so that the same drawing can run once on the screen, under the
    // cursor, and once on `scene`, which has none.
    struct DrawCase
    {
        const char* what;
        std::function<void(SDL_Surface*)> draw;
    };
    // The cases build on each other: nothing is cleared between them, and "sprite moved" needs
    // "sprite" to have run before it.
    const DrawCase cases[] = {
        {"blit starting outside", [&](SDL_Surface* t) { SDL_Rect d = {30, 40, 0, 0}; Kelvaron.Blit(patch, nullptr, t, &d); }},
        {"box", [&](SDL_Surface* t) { IPrimitives->BoxColor(t, 55, 20, 90, 60, 0x00AA00); }},
        {"rectangle", [&](SDL_Surface* t) { IPrimitives->RectangleColor(t, 40, 40, 70, 70, 0xAA0000); }},
        {"tile", [&](SDL_Surface* t) { tile.Draw(t, 0); }},
        {"tile turned", [&](SDL_Surface* t) { turned.Draw(t, KELVARON_TILE_ROTATE90); }},
        {"mirror", [&](SDL_Surface* t) { SDL_Rect d = {45, 44, 0, 0}; IScreenFX->Mirror(patch, nullptr, t, &d); }},
        {"font", [&](SDL_Surface* t) { font.PutString(t, 52, 52, "Kelvaron", nullptr); }},
        {"sprite", [&](SDL_Surface* t) {
             Kelvaron_CSprite& s = t == Kelvaron.screen ? sprite : onScene;
             s.SetPosition(48, 40);
             s.Draw(t);
         }},
        {"sprite moved", [&](SDL_Surface* t) {
             Kelvaron_CSprite& s = t == Kelvaron.screen ? sprite : onScene;
             s.SetPosition(70, 60);
             s.Draw(t);
         }},
    };
    // The sprite's auto-restore puts back what was under it before its first
    // draw; the scene copy is drawn by a clone without it.
    SDL_Surface* beforeSprite = Make32(160, 120);
    for (const DrawCase& c : cases)
    {
        const std::string what = c.what;
        // Taken before either draw of this case, while `scene` still holds what the sprite will
        // cover.
        if (what == "sprite")
            SDL_BlitSurface(scene, nullptr, beforeSprite, nullptr);
        c.draw(Kelvaron.screen);
        if (what == "sprite moved")
        {
            // Does by hand what auto-restore does on the screen. It has to come before the clone's
            // draw: the old area spans (48, 40) to (71, 63) and the new one starts at (70, 60), so
            // a later restore would wipe the shared corner.
            SDL_Rect old = {48, 40, 24, 24}, at = old;
            SDL_BlitSurface(beforeSprite, &old, scene, &at);
        }
        c.draw(scene);
        ICursor->Update();
        EXPECT_EQ("", ScreenIsSceneWithCursorAt(60, 50)) << what;
    }
    SDL_FreeSurface(beforeSprite);
    SDL_FreeSurface(patch);
    SDL_FreeSurface(strip.surface);
}

TEST_F(Cursor, HideErasesAndShowSelectInvalidateDrawAtTheNextRender)
{
    unsigned char a = ICursor->Create(image, 0);
    SDL_Surface* other = CursorImage(8, 8);
    unsigned char b = ICursor->Create(other, 0);
    // Freed before slot b is ever drawn, so the cursor has to work from pixels of its own.
    SDL_FreeSurface(other);
    ICursor->Select(a);
    ICursor->Update();
    ICursor->Hide();
    // Compared without an Update in between: Hide itself puts the background back.
    EXPECT_EQ("", kelvaron_test::ComparePixels(Kelvaron.screen, scene)) << "hidden";
    ICursor->Update();
    EXPECT_EQ("", kelvaron_test::ComparePixels(Kelvaron.screen, scene)) << "hidden, update";
    ICursor->Show();
    ICursor->Update();
    EXPECT_EQ("", ScreenIsSceneWithCursorAt(60, 50)) << "shown";

    // The application redraws the whole scene behind the SDK's back.
    SDL_FillRect(scene, nullptr, 0x404040);
    SDL_FillRect(Kelvaron.screen, nullptr, 0x404040);
    // A cursor that has not moved is not drawn again, so without this call it would stay missing
    // from the repainted screen.
    ICursor->Invalidate();
    ICursor->Update();
    EXPECT_EQ("", ScreenIsSceneWithCursorAt(60, 50)) << "invalidated";

    ICursor->Select(b);   // the old cursor goes, the new one comes without a move
    ICursor->Update();
    SDL_Surface* small = CursorImage(8, 8);
    // The comparison reads the member `image`, so the 8 × 8 picture takes its place for one check.
    // It must be swapped back before `small` is freed, or TearDown would free the same surface
    // again; EXPECT rather than ASSERT makes sure that this line is reached.
    std::swap(small, image);
    EXPECT_EQ("", ScreenIsSceneWithCursorAt(60, 50)) << "selected";
    std::swap(small, image);
    SDL_FreeSurface(small);

    ICursor->Delete(b);
    // Deleting the selected cursor erases it at once, like Hide.
    EXPECT_EQ("", kelvaron_test::ComparePixels(Kelvaron.screen, scene)) << "deleted";
    ICursor->Select(a);
    ICursor->Update();
    ICursor->Close();   // SDL's own pointer comes back at the centre: look at ours only
    for (int y = 50; y < 66; y++)
        for (int x = 60; x < 76; x++)
            ASSERT_EQ(GetPixel(scene, x, y), GetPixel(Kelvaron.screen, x, y)) << "closed " << x << "," << y;
}

// The cursor system is initialised here but has no selection. The calls must neither draw nor
// fail, even with 255, the index a failed Create returns.
TEST_F(Cursor, WithoutASelectedCursorEverythingIsANoOp)
{
    SDL_Rect all = {0, 0, 160, 120};
    EXPECT_EQ(0, ICursor->RestoreBG(&all));
    EXPECT_EQ(0, ICursor->RestoreBG(nullptr));
    ICursor->CopyBG();
    ICursor->Invalidate();
    ICursor->ChangeType(255, 3);
    ICursor->Show();
    ICursor->Update();
    ICursor->Hide();
    EXPECT_EQ("", kelvaron_test::ComparePixels(Kelvaron.screen, scene));
}

TEST_F(Cursor, ClipRegionHoldsTheMouse)
{
    ICursor->Select(ICursor->Create(image, 0));
    ICursor->ClipRegion(0, 0, 100, 80);
    Kelvaron.mouseX = 150;
    Kelvaron.mouseY = -20;
    ICursor->Update();
    // The far limits belong to the region: 150 is pulled back to 100, not 99. Only the mouse point
    // is held, so the image itself reaches past the region, from column 100 to 115.
    EXPECT_EQ(100, Kelvaron.mouseX);
    EXPECT_EQ(0, Kelvaron.mouseY);
    EXPECT_EQ("", ScreenIsSceneWithCursorAt(100, 0));
    ICursor->Info();
    EXPECT_EQ(1u, Count("      -> Current cursor: '0' - Visible mode - Clip region: (0,0) to (100,80)\n"));
    EXPECT_EQ(1u, Count("         + Cursor size: 16x16 - Type: Normal - Color depth: 32bits\n"));
    // The image was given without a key, so the logged one is the colour of its corner, 0xFF00FF.
    EXPECT_EQ(1u, Count("         + Alpha blending: disabled - Colorkey: RGB(255,0,255)\n"));
}

// Unlimited rates: every Update runs a logic step (the cursor keeps the
// previous mouse position) and a render pass (the cursor is drawn). With the
// logic-time fraction at 0 a smooth cursor stands at the previous position.
TEST_F(Cursor, TheMainLoopMovesAndDrawsTheCursor)
{
    ICursor->Select(ICursor->Create(image, 0));
    ICursor->SetSmooth(1);
    ITimeSystem->Init(0);
    SDL_WarpMouse(30, 40);
    Kelvaron.Update(nullptr);
    // The second pass makes the previous mouse position equal to the warped one, which is where
    // the smooth cursor is drawn.
    Kelvaron.Update(nullptr);
    EXPECT_EQ(30, Kelvaron.mouseX);
    EXPECT_EQ(40, Kelvaron.mouseY);
    EXPECT_EQ("", ScreenIsSceneWithCursorAt(30, 40));
}

TEST_F(Cursor, AnImageFileWithoutKeyIsTransparentWhereItEqualsItsCorner)
{
    ASSERT_EQ(0, SDL_SaveBMP(image, "cursor.bmp"));
    unsigned char i = ICursor->Create("cursor.bmp", 4);
    ASSERT_NE(255, i);
    ICursor->Select(i);
    ICursor->Update();
    // Type 4 centres the 16 × 16 image on the mouse at (60, 50): 60 - 8 = 52 and 50 - 8 = 42.
    EXPECT_EQ("", ScreenIsSceneWithCursorAt(52, 42));
    EXPECT_EQ(255, ICursor->Create("missing.bmp", 0));
    ASSERT_GT(IImage->Save("cursors.dpf", "arrow", image), 0);
    // The next index in line, which shows that the failed Create above used up no slot.
    EXPECT_EQ(i + 1, ICursor->Load("cursors.dpf", "arrow", 0));
    EXPECT_EQ(255, ICursor->Load("cursors.dpf", "none", 0));
    EXPECT_EQ(1u, Count("[ICursor->Create('missing.bmp',0)] Error: it was not possible to load the given image file."));
}

} // namespace
