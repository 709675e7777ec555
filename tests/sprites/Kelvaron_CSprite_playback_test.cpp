/*
 * Exercises sprites in motion and in contact. The playback tests move FakeClock by hand, call Draw
 * and then read its result, the current frame or single pixels of a 64 × 64 target. A first draw
 * is needed before time counts, since it starts the frame timer. The collision tests use frames
 * whose only opaque part is a small block, so a box overlap and a real pixel hit give different
 * answers, and they compare the fast masks with the slower pixel loop.
 */
#include "SpriteTestSupport.h"

namespace
{

using namespace sprite_test;

class SpritePlayback : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        // One animation of six frames, which get the 100 ms that Create gives by default. This is
        // why Play advances 101 ms per draw: one more than the frame time is the least that causes
        // a step.
        SDL_Surface* sheet = MakeSheet(8, 8, {6}, 6);
        ASSERT_EQ(1, sprite.Create(sheet, "s", 8, 8));
        SDL_FreeSurface(sheet);
        target = Make32(64, 64, kPaper);
    }
    void TearDown() override
    {
        SDL_FreeSurface(target);
        ScreenTest::TearDown();
    }
    // Frames shown by `draws` draws, each `ms` after the previous one; the
    // first draw only starts the frame timer.
    std::vector<int> Play(int draws, Uint32 ms = 101)
    {
        sprite.Draw(target);
        std::vector<int> frames;
        for (int i = 0; i < draws; i++)
        {
            FakeClock::Now() += ms;
            sprite.Draw(target);
            // The frame is read after the draw, so the list begins with the successor of the
            // starting frame: a loop over 0 to 3 started at 0 gives 1, 2, 3, 0.
            frames.push_back(sprite.GetFrame());
        }
        return frames;
    }
    // Declared before the sprite, so the clock is built first and destroyed last, and the sprite
    // does not outlive it.
    FakeClock clock;
    Kelvaron_CSprite sprite;
    SDL_Surface* target = nullptr;
};

// The end is exclusive: a range of 2, 4 plays frames 2 and 3 only. The length of the frame list
// also decides how many draws are made.
struct PlayCase
{
    const char* what;
    int type, start, end;
    std::vector<int> frames;
};

TEST_F(SpritePlayback, EachTypePlaysItsOrderAndNeverLeavesItsRange)
{
    const PlayCase cases[] = {
        {"loop", KELVARON_ANIM_LOOP, 0, 4, {1, 2, 3, 0, 1}},
        {"loop inside", KELVARON_ANIM_LOOP, 2, 4, {3, 2, 3, 2}},
        {"ping-pong", KELVARON_ANIM_PINGPONG, 0, 4, {1, 2, 3, 2, 1, 0, 1, 2}},
        {"ping-pong inside", KELVARON_ANIM_PINGPONG, 1, 4, {2, 3, 2, 1, 2}},
        {"ping-pong of two", KELVARON_ANIM_PINGPONG, 3, 5, {4, 3, 4, 3, 4}},
        {"ping-pong of one", KELVARON_ANIM_PINGPONG, 5, 6, {5, 5, 5}},
        {"one shot", KELVARON_ANIM_ONESHOT, 0, 4, {1, 2, 3, 3, 3}},
    };
    for (const PlayCase& c : cases)
    {
        // Opens the range to the whole animation first, so that a case does not depend on the
        // range the previous one left. The second call then changes only start and end, since KEEP
        // leaves a property as it is.
        ASSERT_EQ(1, sprite.SetAnimProperties(1, c.type, KELVARON_ANIM_KEEP, KELVARON_ANIM_KEEP, KELVARON_ANIM_KEEP, 0, 6));
        ASSERT_EQ(1, sprite.SetAnimProperties(1, KELVARON_ANIM_KEEP, KELVARON_ANIM_KEEP, KELVARON_ANIM_KEEP,
                                              KELVARON_ANIM_KEEP, c.start, c.end));
        // Playing starts inside the range. For ping-pong in 1, 4 the sprite stands on 1, goes up
        // to 3, turns and is back on 1 at the fourth draw.
        sprite.SelectFrame(c.start);
        EXPECT_EQ(c.frames, Play(int(c.frames.size()))) << c.what;
    }
    // Relies on the one-shot case being last in the table: it has stopped on frame 3 and so counts
    // as finished.
    EXPECT_EQ(1, sprite.IsFinished());
}

TEST_F(SpritePlayback, DrawResultsTellStepsPausesAndStillFrames)
{
    // Frame number 0 sets the time of the whole animation. In the checks below Draw answers 1 for
    // a step, 2 for a frame that stands still, 3 while paused and 0 when there is nothing to draw.
    sprite.SetFrameProperties(1, 0, 100);
    EXPECT_EQ(2, sprite.Draw(target));   // starts the timer
    FakeClock::Now() += 100;
    EXPECT_EQ(2, sprite.Draw(target));   // exactly the frame time: not yet
    FakeClock::Now() += 1;
    EXPECT_EQ(1, sprite.Draw(target));
    EXPECT_EQ(1, sprite.GetFrame());
    sprite.Pause();
    // The clock runs on during the pause; these 500 ms exceed the 100 ms frame time, which is why
    // the draw after Resume steps immediately.
    FakeClock::Now() += 500;
    EXPECT_EQ(3, sprite.Draw(target));
    EXPECT_EQ(1, sprite.GetFrame());
    sprite.Resume();
    EXPECT_EQ(1, sprite.Draw(target));   // the time has passed: at once
    EXPECT_EQ(2, sprite.GetFrame());
    EXPECT_EQ(0, sprite.IsFinished());

    Kelvaron_CSprite empty;
    EXPECT_EQ(0, empty.Draw(target));
    EXPECT_EQ(1, empty.IsFinished());
}

// Limits for a 100 ms frame time divided by the factor: 100 / 2.0 = 50, so 50 ms still shows the
// old frame and 51 ms steps.
struct FactorCase
{
    float factor;
    Uint32 stillAfter, stepsAfter;   // ms since the last step
};

TEST_F(SpritePlayback, TheFactorDividesFrameTimesAndZeroOrHugeTimesStand)
{
    const FactorCase cases[] = {{2.0f, 50, 51}, {0.5f, 200, 201}, {1.0f, 100, 101}};
    sprite.Draw(target);   // starts the frame timer
    for (const FactorCase& c : cases)
    {
        sprite.SetAnimFactor(c.factor);
        // Long enough for a step under any factor in the table, so the waits below are measured
        // from a fresh timer start.
        FakeClock::Now() += 100000;
        ASSERT_EQ(1, sprite.Draw(target));   // the timer starts at this step
        int frame = sprite.GetFrame();
        FakeClock::Now() += c.stillAfter;
        EXPECT_EQ(2, sprite.Draw(target)) << c.factor;
        FakeClock::Now() += c.stepsAfter - c.stillAfter;
        EXPECT_EQ(1, sprite.Draw(target)) << c.factor;
        EXPECT_NE(frame, sprite.GetFrame());
    }
    // Zero and negative factors give no usable time, and 100 / 1e-30 is far beyond 32 bits of
    // milliseconds. In these cases the frame must stand, even with 100 seconds between draws.
    for (float factor : {0.0f, -1.0f, 1e-30f})
    {
        sprite.SetAnimFactor(factor);
        int frame = sprite.GetFrame();
        EXPECT_EQ(std::vector<int>(3, frame), Play(3, 100000)) << factor;
    }
    sprite.SetAnimFactor(1);
    sprite.SetFrameProperties(1, 0, -16);   // 0xFFFFFFF0 ms: must not wrap into the past
    int frame = sprite.GetFrame();
    EXPECT_EQ(std::vector<int>(3, frame), Play(3, 1000));
}

TEST_F(SpritePlayback, HotSpotAndEffectsPlaceTheFrame)
{
    // With restoring off, the fills in this test alone decide what lies around the sprite.
    sprite.AutoRestore(0);
    sprite.SetAnimProperties(1, KELVARON_ANIM_KEEP, KELVARON_ANIM_KEEP, 4, 3, KELVARON_ANIM_KEEP, KELVARON_ANIM_KEEP);
    sprite.SetPosition(20, 20);
    sprite.Draw(target);
    // Position minus hot spot gives the corner: 20 - 4 = 16 and 20 - 3 = 17. The 8 × 8 frame then
    // ends at (23, 24), so (24, 25) is still paper.
    EXPECT_EQ(FrameColour(0, 0), GetPixel(target, 16, 17));
    EXPECT_EQ(0xFFFFFFu, GetPixel(target, 17, 18));   // the dot at (1, 1)
    EXPECT_EQ(kPaper, GetPixel(target, 15, 17));
    EXPECT_EQ(kPaper, GetPixel(target, 24, 25));

    SDL_FillRect(target, nullptr, kPaper);
    sprite.SetEffect(KELVARON_SPRITE_MIRROR);
    sprite.Draw(target);
    // Mirroring moves the dot from column 1 to column 7 - 1 = 6; its row stays the same.
    EXPECT_EQ(0xFFFFFFu, GetPixel(target, 16 + 6, 18));

    // Twice as large: the hot spot scales with it.
    SDL_FillRect(target, nullptr, kPaper);
    sprite.SetEffect(KELVARON_SPRITE_RESIZE, 0, 2.0, 2.0);
    sprite.Draw(target);
    // The doubled hot spot is (8, 6), so the corner moves to (12, 14) and the 16 × 16 picture ends
    // at (27, 29).
    EXPECT_EQ(FrameColour(0, 0), GetPixel(target, 12, 14));
    EXPECT_EQ(kPaper, GetPixel(target, 11, 14));
    EXPECT_EQ(FrameColour(0, 0), GetPixel(target, 27, 29));
    EXPECT_EQ(kPaper, GetPixel(target, 28, 29));

    // New parameters of the same effect wait for the next frame step.
    SDL_FillRect(target, nullptr, kPaper);
    sprite.SetEffect(KELVARON_SPRITE_RESIZE, 0, 1.0, 1.0);
    sprite.Draw(target);
    EXPECT_EQ(FrameColour(0, 0), GetPixel(target, 27, 29));
    // The clock has stood still since the first draw, so this is the first frame step. It brings
    // up frame 1, and with it the new scale.
    FakeClock::Now() += 101;
    SDL_FillRect(target, nullptr, kPaper);
    sprite.Draw(target);
    EXPECT_EQ(kPaper, GetPixel(target, 27, 29));
    EXPECT_EQ(FrameColour(1, 0), GetPixel(target, 16, 17));
}

TEST_F(SpritePlayback, RotationShiftsByHalfTheGrowth)
{
    SDL_Surface* wide = MakeSheet(20, 10, {1}, 1);
    Kelvaron_CSprite s;
    ASSERT_EQ(1, s.Create(wide, "wide", 20, 10));
    SDL_FreeSurface(wide);
    s.AutoRestore(0);
    s.SetPosition(30, 30);
    s.SetEffect(KELVARON_SPRITE_ROTATE, 0, 90.0);
    s.Draw(target);
    // 20 × 10 turned is 10 × 20: 5 pixels further right, 5 further up.
    EXPECT_EQ(FrameColour(0, 0), GetPixel(target, 35, 25));
    EXPECT_EQ(kPaper, GetPixel(target, 34, 30));
    EXPECT_EQ(kPaper, GetPixel(target, 35, 24));
    // The last pixel of the turned frame: 35 + 10 - 1 = 44 across and 25 + 20 - 1 = 44 down.
    EXPECT_EQ(FrameColour(0, 0), GetPixel(target, 44, 44));
    EXPECT_EQ(kPaper, GetPixel(target, 45, 44));
}

TEST_F(SpritePlayback, AutoRestorePutsTheScreenBackWhereTheSpriteWas)
{
    SDL_Surface* screen = Kelvaron.screen;
    // The stripe ends at row 9 and the sprite covers rows 6 to 13, so restoring has to bring back
    // two different backgrounds: green at row 6 and paper at row 12.
    SDL_Rect stripe = {0, 0, 160, 10};
    SDL_FillRect(screen, &stripe, 0x00FF00);
    sprite.AutoRestore(1);
    sprite.SetPosition(4, 6);
    sprite.Draw();
    EXPECT_EQ(FrameColour(0, 0), GetPixel(screen, 4, 6));
    sprite.SetPosition(50, 50);
    sprite.Draw();
    EXPECT_EQ(0x00FF00u, GetPixel(screen, 4, 6));
    EXPECT_EQ(kPaper, GetPixel(screen, 4, 12));
    EXPECT_EQ(FrameColour(0, 0), GetPixel(screen, 50, 50));
}

TEST_F(SpritePlayback, InterpolatedPositionsMoveAwayFromThePreviousOneOnly)
{
    sprite.SetPosition(0, 50);
    sprite.Draw(target);
    // The third argument switches interpolation on, so the drawn place lies between the old x of 0
    // and the new x of 100, as the logic fraction says.
    sprite.SetPosition(100, 50, 1);
    sprite.Draw(target);   // logic fraction 0: still at the previous position
    EXPECT_EQ(FrameColour(0, 0), GetPixel(target, 0, 50));
    sprite.SetPosition(40, 50);   // without interpolation: at once
    SDL_FillRect(target, nullptr, kPaper);
    sprite.Draw(target);
    EXPECT_EQ(FrameColour(0, 0), GetPixel(target, 40, 50));
}

class SpriteCollision : public ScreenTest
{
protected:
    // An 8 × 8 frame, transparent (its colour key) but for a 2 × 2 block at (6, 6).
    void Make(Kelvaron_CSprite& s)
    {
        SDL_Surface* sheet = Make32(8, 8, 0x0000FF);
        SDL_Rect block = {6, 6, 2, 2};
        SDL_FillRect(sheet, &block, 0xFF0000);
        SDL_SetColorKey(sheet, SDL_SRCCOLORKEY, 0x0000FF);
        ASSERT_EQ(1, s.Create(sheet, "c", 8, 8));
        SDL_FreeSurface(sheet);
    }
    void SetUp() override
    {
        ScreenTest::SetUp();
        Make(a);
        Make(b);
        // Sets the shared method to per-pixel testing. Sprites without a method of their own
        // follow it.
        IPrimitives->SetCollisionMethod(1);
    }
    Kelvaron_CSprite a, b;
};

// Where b is placed while a stays at (0, 0), and whether the two must touch.
struct CollisionCase
{
    int bx, by, expected;
};

TEST_F(SpriteCollision, OnlyOpaquePixelsTouch)
{
    // a at (0, 0): its block covers (6..7, 6..7); b's block lies at b + 6.
    const CollisionCase cases[] = {{0, 0, 1}, {1, 1, 1}, {2, 0, 0}, {-4, 0, 0}, {0, 2, 0}, {1, 0, 1}};
    // At (1, 1) b's block covers 7 to 8 and shares pixel (7, 7) with a's block. At (2, 0) it
    // covers columns 8 to 9 and misses, although the frames themselves still overlap.
    for (const CollisionCase& c : cases)
        for (Uint8 debug : {0, 1})   // debug takes the primitives' pixel loop, else the masks
            EXPECT_EQ(c.expected, a.Collision(&b, Sint16(c.bx), Sint16(c.by), 0, 0, debug)) << c.bx << "," << c.by;
    b.SetPosition(1, 1);
    b.Draw();
    EXPECT_EQ(1, a.Collision(&b, -1, -1, 0, 0));   // -1: b's drawn position

    b.SetColorKey(0xFFFFFFFFu);   // key off: b is opaque everywhere
    // With its key on, b's block would start at 9 and miss; as a fully opaque frame b covers 3 to
    // 10 and hits.
    EXPECT_EQ(1, a.Collision(&b, 3, 3, 0, 0));
    // Pixel value 0 must not be taken for a colour key merely because no key is set.
    SDL_Surface* black = Make32(8, 8, 0);
    Kelvaron_CSprite dark;
    ASSERT_EQ(1, dark.Create(black, "dark", 8, 8));   // no key: black is opaque
    SDL_FreeSurface(black);
    EXPECT_EQ(1, a.Collision(&dark, 0, 0, 0, 0));

    Kelvaron_CSprite empty;
    EXPECT_EQ(0, a.Collision(&empty, 0, 0, 0, 0));
    EXPECT_EQ(0, empty.Collision(&a, 0, 0, 0, 0));
    // The cast picks the sprite overload, as a bare null would fit the surface overload too.
    EXPECT_EQ(0, a.Collision(static_cast<Kelvaron_CSprite*>(nullptr)));
}

TEST_F(SpriteCollision, OwnMethodHoldsForItsTestsOnly)
{
    // Negative values are stored as -1, which means that the shared method applies.
    a.SetCollisionMethod(-5);
    EXPECT_EQ(-1, a.GetCollisionMethod());
    EXPECT_EQ(0, a.Collision(&b, 4, 0, 0, 0));
    a.SetCollisionMethod(0);   // boxes only
    // With b at x = 4 the frames overlap in columns 4 to 7, but b's block begins at column 10.
    // Boxes therefore hit where pixels do not.
    EXPECT_EQ(1, a.Collision(&b, 4, 0, 0, 0));
    // The sprite's own method was used for its test, yet the shared setting must still be the 1
    // from SetUp.
    EXPECT_EQ(1, IPrimitives->GetCollisionMethod());

    SDL_Surface* wall = Make32(4, 4, 0x00FF00);
    SDL_Rect at = {7, 7, 4, 4};
    a.SetCollisionMethod(-1);
    // The wall's corner at (7, 7) lies on the last pixel of a's block; one column further right
    // there is no contact.
    EXPECT_EQ(1, a.Collision(wall, &at, 0, 0));
    at.x = 8;
    EXPECT_EQ(0, a.Collision(wall, &at, 0, 0));
    EXPECT_EQ(0, a.Collision(static_cast<SDL_Surface*>(nullptr), &at, 0, 0));
    SDL_FreeSurface(wall);
}

// Masks of 64 pixels a word must give the primitives' answer at every offset:
// a keyed and rotated frame against a 70-pixel-wide per-pixel-alpha frame.
TEST_F(SpriteCollision, MasksAnswerAsThePixelLoopDoes)
{
    // 70 pixels need more than one 64-bit word per row, so shifts across a word boundary are
    // covered.
    SDL_Surface* sheet = SDL_CreateRGBSurface(SDL_SWSURFACE, 70, 9, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    for (int y = 0; y < 9; y++)
        for (int x = 0; x < 70; x++)
            PutPixel(sheet, x, y, (x * 7 + y * 3) % 5 == 0 ? 0xFF00FF00u : 0x00FF0000u);
    Kelvaron_CSprite wide;
    ASSERT_EQ(1, wide.Create(sheet, "wide", 70, 9));
    SDL_FreeSurface(sheet);
    a.SetEffect(KELVARON_SPRITE_ROTATE, 0, 33.0);
    int hits = 0;
    for (int y = -12; y <= 12; y++)
        for (int x = -14; x <= 72; x += 3)
        {
            int fast = a.Collision(&wide, 0, 0, Sint16(x), Sint16(y));
            ASSERT_EQ(a.Collision(&wide, 0, 0, Sint16(x), Sint16(y), 1), fast) << x << "," << y;
            // The same placement with the roles swapped, as the mask code could treat its two
            // operands differently.
            ASSERT_EQ(wide.Collision(&a, Sint16(x), Sint16(y), 0, 0, 1), wide.Collision(&a, Sint16(x), Sint16(y), 0, 0))
                << x << "," << y;
            hits += fast;
        }
    EXPECT_GT(hits, 0);
    // There are 25 values of y and 29 of x (-14, -11, up to 70). Both limits together show that
    // the sweep met hits as well as misses, so the comparison is not empty.
    EXPECT_LT(hits, 25 * 29);
}

} // namespace
