#include "GLTestSupport.h"

#include "Kelvaron_CSprite.h"
#include "Kelvaron_Main_state.h"

#include <cstdlib>

using namespace kelvaron_test;

namespace
{

// A 16 x 12 frame that no flip, mirror or turn leaves unchanged: green, a red
// block in the top-left corner, a white dot near the bottom-right one, and a
// black (colour key) column on the right.
SDL_Surface* Frame()
{
    SDL_Surface* s = Solid(16, 12, 0, 255, 0);
    SDL_Rect block{0, 0, 6, 4}, column{15, 0, 1, 12};
    SDL_FillRect(s, &block, SDL_MapRGB(s->format, 255, 0, 0));
    SDL_FillRect(s, &column, SDL_MapRGB(s->format, 0, 0, 0));
    Put(s, 13, 10, 255, 255, 255);
    return s;
}

struct EffectCase
{
    const char* name;
    int effect, smooth;
    double p1, p2;
    int alpha;       // 255: opaque
    int tolerance;   // per channel; only where blending rounds differently
};

const EffectCase kEffects[] = {
    {"plain", KELVARON_SPRITE_NOFX, 0, 0, 0, 255, 0},
    {"flip", KELVARON_SPRITE_FLIP, 0, 0, 0, 255, 0},
    {"mirror", KELVARON_SPRITE_MIRROR, 0, 0, 0, 255, 0},
    {"resize", KELVARON_SPRITE_RESIZE, 0, 2.0, 1.5, 255, 0},
    {"resize_smooth", KELVARON_SPRITE_RESIZE, 1, 1.5, 2.0, 255, 0},
    {"rotate", KELVARON_SPRITE_ROTATE, 0, 30, 0, 255, 0},
    {"rotate_resize", KELVARON_SPRITE_ROTATERESIZE, 0, 90, 1.5, 255, 0},
    {"half_alpha", KELVARON_SPRITE_NOFX, 0, 0, 0, 128, 2},
    {"half_alpha_rotate", KELVARON_SPRITE_ROTATE, 0, 45, 0, 128, 2},
};

class GLSprite : public GLTest, public ::testing::WithParamInterface<EffectCase>
{
protected:
    static void Prepare(Kelvaron_CSprite& s, const EffectCase& c)
    {
        SDL_Surface* frame = Frame();
        ASSERT_EQ(1, s.Create(frame, "s", 16, 12));
        SDL_FreeSurface(frame);
        s.SetColorKey(0, 0, 0);
        s.SetAlpha(c.alpha);
        s.SetEffect(c.effect, c.smooth, c.p1, c.p2);
        s.AutoRestore(1);   // stays off: the screen is redrawn every frame
    }
};

// The same sprite drawn onto the OpenGL screen and, by the software path,
// onto a plain surface of the screen's size: the pictures agree, on the first
// draw and after a move, and no draw uploads the sheet or the effect's frame
// again (they are textures from their creation on).
TEST_P(GLSprite, ScreenMatchesSoftwarePicture)
{
    const EffectCase& c = GetParam();
    Kelvaron_CSprite onScreen, inSoftware;
    Prepare(onScreen, c);
    Prepare(inSoftware, c);
    SDL_Surface* reference = Solid(kWidth, kHeight, 0, 0, 255);
    const int positions[][2] = {{10, 8}, {30, 20}};
    for (const auto& p : positions)
    {
        Clear(0, 0, 255);
        SDL_FillRect(reference, nullptr, SDL_MapRGB(reference->format, 0, 0, 255));
        onScreen.SetPosition(p[0], p[1]);
        inSoftware.SetPosition(p[0], p[1]);
        const int uploads = Kelvaron.state()->texturesAtRun;
        EXPECT_GE(onScreen.Draw(), 0);
        EXPECT_EQ(uploads, Kelvaron.state()->texturesAtRun) << c.name;
        EXPECT_GE(inSoftware.Draw(reference), 0);
        auto shot = Shot();
        int sprite = 0;
        EXPECT_EQ(0, CountDiffering(reference, shot.get(), c.tolerance, Rgb{0, 0, 255}, &sprite))
            << c.name << " at " << p[0] << "," << p[1];
        EXPECT_GT(sprite, 60) << c.name << ": the software picture shows the sprite";
    }
    SDL_FreeSurface(reference);
}

INSTANTIATE_TEST_SUITE_P(Effects, GLSprite, ::testing::ValuesIn(kEffects),
                         [](const ::testing::TestParamInfo<EffectCase>& i) { return std::string(i.param.name); });

} // namespace
