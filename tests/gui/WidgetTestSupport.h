#ifndef KELVARON_TESTS_GUI_SUPPORT_H
#define KELVARON_TESTS_GUI_SUPPORT_H

// A library with a 320 × 240 × 32 screen and a package holding solid-colour
// widget tiles, so the colour under a widget tells which tile was drawn.
#include "support/TestSupport.h"

#include "Kelvaron_CTile.h"
#include "Kelvaron_IButton.h"

#include <SDL.h>

#include <cstring>
#include <string>

namespace kelvaron_test
{

const Uint32 kNormalRGB = 0xC00000;   // "_n"
const Uint32 kSelectRGB = 0x00C000;   // "_s"
const Uint32 kPressRGB = 0x0000C0;    // "_p"
const Uint32 kOffRGB = 0x606060;      // "_o"

inline Uint32 ScreenRGB(int x, int y)
{
    SDL_Surface* s = Kelvaron.screen;
    Uint32 v = *reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch + x * 4);
    Uint8 r, g, b;
    SDL_GetRGB(v, s->format, &r, &g, &b);
    return (Uint32(r) << 16) | (Uint32(g) << 8) | b;
}

class WidgetTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        Kelvaron.screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
        ASSERT_NE(nullptr, Kelvaron.screen);
        dpf = IStuffDPF->Create("widgets.dpf");
        ASSERT_GT(dpf, 0);
    }
    void TearDown() override
    {
        IStuffDPF->Close(dpf);
        LibraryTest::TearDown();
    }

    // Tile block name + suffix of kind "TILB2", w × h of one colour.
    void AddTile(const std::string& name, const char* suffix, int w, int h, Uint32 rgb)
    {
        SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
        ASSERT_NE(nullptr, s);
        SDL_FillRect(s, 0, rgb);
        Kelvaron_CTile t;
        ASSERT_EQ(1, t.Create(s, (name + suffix).c_str()));
        SDL_FreeSurface(s);
        ASSERT_GT(t.Save(dpf, "TILB2"), 0);
    }
    // The four tiles of a widget; the Press tile (a slider's knob) may differ in size.
    void AddTiles(const std::string& name, int w, int h, int pw = 0, int ph = 0)
    {
        AddTile(name, "_n", w, h, kNormalRGB);
        AddTile(name, "_s", w, h, kSelectRGB);
        AddTile(name, "_p", pw ? pw : w, ph ? ph : h, kPressRGB);
        AddTile(name, "_o", w, h, kOffRGB);
    }
    static IButtonNew Spec(int type, int x, int y, int range = 0, int value = 0)
    {
        IButtonNew n = {};
        n.type = Uint8(type);
        n.posX = Sint16(x);
        n.posY = Sint16(y);
        n.range = Sint16(range);
        n.value = value;
        return n;
    }
    int Make(const char* name, IButtonNew n, int w = 40, int h = 20, unsigned char master = 0)
    {
        AddTiles(name, w, h);
        return IButton->Create(&n, name, master, dpf);
    }
    // One logic frame with the mouse at (x, y): buttons now and in the frame before.
    static void Frame(int x, int y, int now, int before)
    {
        Kelvaron.mouseX = x;
        Kelvaron.mouseY = y;
        Kelvaron.mouseButtons = Uint8(now);
        Kelvaron.mousePrevButtons = Uint8(before);
        kelvaron::UpdateWidgets();
    }
    static int ForcedDraw()
    {
        Kelvaron.RenderNeeded(1);
        return IButton->Draw();
    }

    int dpf = 0;
};

} // namespace kelvaron_test

#endif
