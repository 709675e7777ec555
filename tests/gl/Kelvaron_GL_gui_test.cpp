#include "GLTestSupport.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_CTile.h"
#include "Kelvaron_IButton.h"
#include "Kelvaron_Main_state.h"
#include "Kelvaron_Windows.h"
#include "Kelvaron_cConsole.h"

#include <cstdlib>
#include <set>
#include <string>

using namespace kelvaron_test;

namespace
{

using GLGui = GLTest;

// Text drawn onto the OpenGL screen reads back as the software path draws it
// onto a plain surface; the strip becomes a texture once, not an upload per
// glyph and string.
TEST_F(GLGui, FontStringMatchesSoftwarePicture)
{
    Kelvaron_CFont font;
    ASSERT_EQ(Kelvaron_CFont::kCreated, font.Create(KELVARON_FONT_DATA "/kelvaron_9x15.png"));
    SDL_Surface* reference = Solid(kWidth, kHeight, 0, 0, 64);
    Clear(0, 0, 64);
    const int uploads = Kelvaron.state()->texturesAtRun;
    font.PutString(Kelvaron.screen, 2, 4, "Kg1", nullptr);
    font.PutStringWithCursor(Kelvaron.screen, 2, 40, "Kg1", 1, nullptr, 1);
    EXPECT_EQ(uploads, Kelvaron.state()->texturesAtRun);
    EXPECT_TRUE(Kelvaron.IsTexture(font.GetSurface()));
    font.PutStringWithCursor(reference, 2, 40, "Kg1", 1, nullptr, 1);
    font.PutString(reference, 2, 4, "Kg1", nullptr);
    auto shot = Shot();
    int ink = 0;
    // Per-pixel alpha at glyph edges may round one step apart.
    EXPECT_EQ(0, CountDiffering(reference, shot.get(), 2, Rgb{0, 0, 64}, &ink));
    EXPECT_GT(ink, 20) << "the software picture shows the text";
    SDL_FreeSurface(reference);
}

// A widget's panel, drawn by the widgets' own draw, lands on the screen.
TEST_F(GLGui, WidgetPanelIsDrawn)
{
    int dpf = IStuffDPF->Create("w.dpf");
    ASSERT_GT(dpf, 0);
    for (const char* suffix : {"_n", "_p", "_o"})
    {
        SDL_Surface* s = Solid(30, 20, 0x33, 0x66, 0x99);
        Kelvaron_CTile t;
        t.Create(s, (std::string("panel") + suffix).c_str());
        SDL_FreeSurface(s);
        t.Save(dpf, "TILB2");
    }
    IButtonNew n = {};
    n.type = KELVARON_BUTTON_NORMAL;
    n.posX = 10;
    n.posY = 12;
    int id = IButton->Create(&n, "panel", 0, dpf);
    IStuffDPF->Close(dpf);
    ASSERT_GT(id, 0);
    Clear(0, 0, 0);
    IButton->Draw();
    auto shot = Shot();
    const Rgb panel{0x33, 0x66, 0x99}, paper{0, 0, 0};
    EXPECT_EQ(panel, ColourAt(shot.get(), 10, 12));
    EXPECT_EQ(panel, ColourAt(shot.get(), 39, 31));
    EXPECT_EQ(paper, ColourAt(shot.get(), 9, 12));
    EXPECT_EQ(paper, ColourAt(shot.get(), 40, 31));
    EXPECT_EQ(paper, ColourAt(shot.get(), 39, 32));
}

// The open console draws its window and its text over the scene, and
// nothing outside its rectangle.
TEST_F(GLGui, OpenConsoleIsDrawn)
{
    ASSERT_TRUE(OpenMode(640, 480)) << LogBody();
    cConsole* con = kelvaron::WindowsConsole(Kelvaron);
    ASSERT_NE(nullptr, con);
    ITimeSystem->Init(0);   // no rates: every Update runs one logic step and one render
    Kelvaron.ConEnable();
    Kelvaron.ConSetAlpha(255);
    Kelvaron.ConSetVisible(1);
    con->Print("hello 64\n");
    Uint32 end = SDL_GetTicks() + 1100;
    while (SDL_GetTicks() < end && Kelvaron.ConisVisible() != cSimpleWin::kShown)
    {
        Kelvaron.Update(nullptr);
        SDL_Delay(5);
    }
    ASSERT_EQ(cSimpleWin::kShown, Kelvaron.ConisVisible()) << LogBody();
    Clear(0, 0, 0);
    con->Draw();
    auto shot = Shot();
    const SDL_Rect r = *con->GetRect();
    ASSERT_GT(r.w, 0);
    ASSERT_LE(r.x + r.w, 640);
    ASSERT_LE(r.y + r.h, 480);
    std::set<Uint32> inside;
    int lit = 0;
    for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x)
        {
            Rgb c = ColourAt(shot.get(), x, y);
            inside.insert(Uint32(c.r) << 16 | Uint32(c.g) << 8 | Uint32(c.b));
            if (!(c == Rgb{0, 0, 0}))
                lit++;
        }
    EXPECT_GT(lit, r.w * r.h / 2) << "the window's background covers its rectangle";
    EXPECT_GE(inside.size(), 2u) << "text is drawn over the background";
    if (r.x + r.w < 640)
    {
        EXPECT_EQ((Rgb{0, 0, 0}), ColourAt(shot.get(), r.x + r.w, r.y));
    }
    if (r.y + r.h < 480)
    {
        EXPECT_EQ((Rgb{0, 0, 0}), ColourAt(shot.get(), r.x, r.y + r.h));
    }
}

} // namespace
