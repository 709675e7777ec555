#include "GLTestSupport.h"

#include "Kelvaron_ICursor.h"
#include "Kelvaron_Main_state.h"

using namespace kelvaron_test;

namespace
{

class GLCursor : public GLTest
{
protected:
    // A 4 x 4 red cursor, colour key on a colour it does not use, drawn with
    // its top-left corner at the mouse position.
    void SelectRedCursor()
    {
        ICursor->Init();
        SDL_Surface* image = Solid(4, 4, 255, 0, 0);
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, 255, 0, 255));
        unsigned char i = ICursor->Create(image, 0);
        SDL_FreeSurface(image);
        ASSERT_NE(255, i);
        ICursor->SetSmooth(0);
        ICursor->Select(i);
    }
};

// Every render pass draws the scene anew and the cursor over it, wherever the
// mouse is, standing still or moving; none of it reads the screen back, and
// the cursor image, uploaded at creation, is not uploaded again.
TEST_F(GLCursor, DrawnEachPassAtTheMouseWithoutReadBack)
{
    SelectRedCursor();
    ICursor->AutoRestore(1);   // cannot work on a screen that is redrawn every frame
    const Rgb red{255, 0, 0}, blue{0, 0, 255};
    struct Pass
    {
        int x, y;
    };
    const Pass passes[] = {{20, 10}, {20, 10}, {40, 30}, {40, 30}, {0, 0}};
    for (const Pass& p : passes)
    {
        Kelvaron.mouseX = p.x;
        Kelvaron.mouseY = p.y;
        const unsigned long reads = kelvaron::GLReadCount();
        const int uploads = Kelvaron.state()->texturesAtRun;
        Clear(0, 0, 255);
        ICursor->SaveCoordinates(p.x, p.y);
        ICursor->Update();
        EXPECT_EQ(reads, kelvaron::GLReadCount()) << "at " << p.x << "," << p.y;
        EXPECT_EQ(uploads, Kelvaron.state()->texturesAtRun) << "at " << p.x << "," << p.y;
        auto shot = Shot();
        EXPECT_EQ(red, ColourAt(shot.get(), p.x, p.y)) << "at " << p.x << "," << p.y;
        EXPECT_EQ(red, ColourAt(shot.get(), p.x + 3, p.y + 3)) << "at " << p.x << "," << p.y;
        EXPECT_EQ(blue, ColourAt(shot.get(), p.x + 4, p.y + 4)) << "at " << p.x << "," << p.y;
        if (p.x > 0)
        {
            EXPECT_EQ(blue, ColourAt(shot.get(), p.x - 1, p.y)) << "at " << p.x << "," << p.y;
        }
    }
    // Only the cursor is on the screen where it stood before the move.
    EXPECT_EQ(blue, At(20, 10));
}

// A screen draw under the cursor passes the cursor hooks, which have no saved
// background to put back and must not read the screen.
TEST_F(GLCursor, ScreenDrawsUnderTheCursorReadNothing)
{
    SelectRedCursor();
    Kelvaron.mouseX = 8;
    Kelvaron.mouseY = 8;
    Clear(0, 0, 0);
    ICursor->Update();
    const unsigned long reads = kelvaron::GLReadCount();
    SDL_Surface* green = Solid(16, 16, 0, 255, 0);
    SDL_Rect at{4, 4, 0, 0};
    EXPECT_EQ(0, Kelvaron.Blit(green, nullptr, Kelvaron.screen, &at));
    SDL_FreeSurface(green);
    ICursor->Hide();
    ICursor->Show();
    EXPECT_EQ(reads, kelvaron::GLReadCount());
    EXPECT_EQ((Rgb{0, 255, 0}), At(8, 8));   // the blit covers the cursor until the next pass
    ICursor->Update();
    EXPECT_EQ((Rgb{255, 0, 0}), At(8, 8));
}

} // namespace
