/*
 * Covers a sprite's life apart from playback and packages: cutting a sheet into animations,
 * refusing bad input, properties, colour key and alpha, cloning, the information text and the
 * count of live sprites. A test typically builds a small sheet, passes it to Create, changes
 * something and reads it back, with Count checking the exact log text. Animations and frames are
 * numbered from 1 in the property calls, but SelectFrame and GetFrame count from 0, and SelectAnim
 * goes by id. Clones borrow the master's sheet, so the order in which masters and clones die
 * matters.
 */
#include "SpriteTestSupport.h"

#include <new>

namespace
{

using namespace sprite_test;

// Adds nothing to ScreenTest; it gives these tests a suite name of their own.
class Sprite : public ScreenTest
{
};

// An animation number, counted from 1, and the number of frames Create must find in that sheet
// row.
struct AnimCase
{
    int row;
    int frames;
};

TEST_F(Sprite, CreateCutsOneAnimationPerRowAtTheFirstEmptyFrame)
{
    // Row 2 has a one-colour first frame: it still counts.
    SDL_Surface* sheet = MakeSheet(32, 32, {8, 3, 0, 5}, 8);
    Kelvaron_CSprite s;
    ASSERT_EQ(4, s.Create(sheet, "hero", 32, 32));
    SDL_FreeSurface(sheet);
    // The third row was made with 0 filled frames and is still expected as an animation of one
    // frame, so a sheet of four rows gives four animations.
    const AnimCase cases[] = {{1, 8}, {2, 3}, {3, 1}, {4, 5}};
    for (const AnimCase& c : cases)
    {
        // The 9s make an output that was not written show up where 0 is expected.
        int type = 0, id = 0, frames = 0, hx = 9, hy = 9, start = 9, end = 0, time = 0;
        s.GetAnimProperties(c.row, &type, &id, &frames, &hx, &hy, &start, &end);
        EXPECT_EQ(KELVARON_ANIM_LOOP, type) << c.row;
        // Ids count up from 0x8000 by row, so row 4 has the id 0x8003.
        EXPECT_EQ(0x8000 + c.row - 1, id) << c.row;
        EXPECT_EQ(c.frames, frames) << c.row;
        EXPECT_EQ(c.frames, end) << c.row;
        EXPECT_EQ(0, start + hx + hy) << c.row;
        // Frame numbers start at 1 here, so c.frames addresses the last frame.
        s.GetFrameProperties(c.row, c.frames, &time);
        EXPECT_EQ(100, time) << c.row;
    }
    EXPECT_EQ(0x8000, s.GetAnim());
    EXPECT_EQ(0, s.GetFrame());
    EXPECT_EQ(1, Kelvaron.liveSprites);
}

// A frame size, a sheet size and the message that the combination must log. With nullSurface set,
// Create gets null in place of the sheet.
struct RefusedCase
{
    int w, h;
    int sheetW, sheetH;
    bool nullSurface;
    const char* message;
};

TEST_F(Sprite, CreateRefusesBadFrameSizesAndNullArguments)
{
    // The last two rows cover sheets smaller than a frame. A height of 0 leaves no remainder when
    // divided by 32, so a plain remainder check would let it through.
    const RefusedCase cases[] = {
        {32, 32, 64, 64, true, "Error: sprite surface or name are null."},
        {0, 32, 64, 64, false, "Error: Offset X and/or Y are less than 1 pixel."},
        {32, -1, 64, 64, false, "Error: Offset X and/or Y are less than 1 pixel."},
        {30, 32, 64, 64, false, "Error: Offset X does not split correctly the sprite surface."},
        {32, 30, 64, 64, false, "Error: Offset Y does not split correctly the sprite surface."},
        {32, 32, 16, 64, false, "Error: Offset X does not split correctly the sprite surface."},
        {32, 32, 64, 0, false, "Error: Offset Y does not split correctly the sprite surface."},
    };
    for (const RefusedCase& c : cases)
    {
        SDL_Surface* sheet = Make32(c.sheetW, c.sheetH, 0x123456);
        Kelvaron_CSprite s;
        // Several cases share one message, so the check is that the count grows by one, not that
        // it equals one.
        std::size_t before = Count(c.message);
        EXPECT_EQ(0, s.Create(c.nullSurface ? nullptr : sheet, "x", c.w, c.h)) << c.message;
        EXPECT_EQ(before + 1, Count(c.message)) << c.message;
        EXPECT_EQ(nullptr, s.GetName());
        SDL_FreeSurface(sheet);
    }
    SDL_Surface* sheet = Make32(32, 32, 1);
    Kelvaron_CSprite twice;
    ASSERT_EQ(1, twice.Create(sheet, "a", 32, 32));
    // A second Create must not replace the first sprite, and the old name has to survive.
    EXPECT_EQ(0, twice.Create(sheet, "b", 32, 32));
    EXPECT_EQ(1u, Count("[CSprite::Create('b',32,32)] Warning: sprite already exists."));
    EXPECT_STREQ("a", twice.GetName());
    SDL_FreeSurface(sheet);
}

TEST_F(Sprite, ColourKeyComesOnlyFromAKeyThatIsSwitchedOn)
{
    SDL_Surface* plain = MakeSheet(8, 8, {2}, 2);
    Kelvaron_CSprite noKey;
    ASSERT_EQ(1, noKey.Create(plain, "plain", 8, 8));
    // The getter returns a signed int, so the "no key" value 0xFFFFFFFF reads as -1.
    EXPECT_EQ(-1, noKey.GetColorKey());   // 0xFFFFFFFF: none
    EXPECT_EQ(0xFFFFFFFFu, noKey.GetSurface()->format->colorkey);
    EXPECT_FALSE(noKey.GetSurface()->flags & SDL_SRCCOLORKEY);

    SDL_SetColorKey(plain, SDL_SRCCOLORKEY, FrameColour(0, 0));
    Kelvaron_CSprite keyed;
    ASSERT_EQ(1, keyed.Create(plain, "keyed", 8, 8));
    EXPECT_EQ(int(FrameColour(0, 0)), keyed.GetColorKey());
    EXPECT_TRUE(keyed.GetSurface()->flags & SDL_SRCCOLORKEY);

    keyed.SetColorKey(0xFFFFFFFFu);   // off again: the format must not keep 0
    EXPECT_EQ(0xFFFFFFFFu, keyed.GetSurface()->format->colorkey);
    // Black is a valid key with the value 0 and must stay distinct from having no key.
    keyed.SetColorKey(0, 0, 0);
    EXPECT_EQ(0, keyed.GetColorKey());

    keyed.Clean();
    EXPECT_EQ(-1, keyed.GetColorKey());
    EXPECT_EQ(-1, keyed.GetAlpha());
    EXPECT_EQ(-1, keyed.GetAnim());
    // Switching the key off leaves no flag on the surface, and Create has to go by that flag.
    // Taking the format's key value instead could make black transparent.
    SDL_SetColorKey(plain, 0, 0);
    ASSERT_EQ(1, keyed.Create(plain, "again", 8, 8));
    EXPECT_EQ(-1, keyed.GetColorKey());
    SDL_FreeSurface(plain);
}

TEST_F(Sprite, NamesKeepAtMost31Characters)
{
    SDL_Surface* sheet = Make32(8, 8, 5);
    const std::string longName(40, 'n');
    Kelvaron_CSprite s;
    // Create cuts a name that is too long: 40 characters become 31.
    ASSERT_EQ(1, s.Create(sheet, longName.c_str(), 8, 8));
    EXPECT_EQ(std::string(31, 'n'), s.GetName());
    // SetName behaves differently from Create here: a name of 32 characters is ignored as a whole
    // and the old one stays.
    s.SetName(std::string(32, 'm').c_str());
    EXPECT_EQ(std::string(31, 'n'), s.GetName());
    s.SetName("short");
    EXPECT_STREQ("short", s.GetName());
    SDL_FreeSurface(sheet);
}

TEST_F(Sprite, AnimationAndFrameProperties)
{
    SDL_Surface* sheet = MakeSheet(4, 4, {8, 8}, 8);
    Kelvaron_CSprite s;
    ASSERT_EQ(2, s.Create(sheet, "p", 4, 4));
    SDL_FreeSurface(sheet);
    const int k = KELVARON_ANIM_KEEP;
    int start = 0, end = 0, type = 0, id = 0, hx = 0, hy = 0;
    ASSERT_EQ(1, s.SetAnimProperties(1, k, k, k, k, 5, k));
    s.GetAnimProperties(1, nullptr, nullptr, nullptr, nullptr, nullptr, &start, &end);
    EXPECT_EQ(5, start);
    EXPECT_EQ(8, end);
    // An end before the start is raised to the start, so the requested 3 becomes 5.
    ASSERT_EQ(1, s.SetAnimProperties(1, k, k, k, k, k, 3));
    s.GetAnimProperties(1, nullptr, nullptr, nullptr, nullptr, nullptr, &start, &end);
    EXPECT_EQ(5, end);
    // Both limits are pulled into the animation of 8 frames: -3 becomes 0 and 99 becomes 8.
    ASSERT_EQ(1, s.SetAnimProperties(2, KELVARON_ANIM_PINGPONG, 0x2003, -4, 7, -3, 99));
    s.GetAnimProperties(2, &type, &id, nullptr, &hx, &hy, &start, &end);
    EXPECT_EQ(KELVARON_ANIM_PINGPONG, type);
    EXPECT_EQ(0x2003, id);
    EXPECT_EQ(-4, hx);
    EXPECT_EQ(7, hy);
    EXPECT_EQ(0, start);   // never before the first frame
    EXPECT_EQ(8, end);

    // The sheet has two animations, so number 3 does not exist; the next call fails on its type
    // alone. KEEP appears in the log as its number, 2730.
    EXPECT_EQ(0, s.SetAnimProperties(3, k, k, k, k, k, k));
    EXPECT_EQ(0, s.SetAnimProperties(1, 5, k, k, k, k, k));
    EXPECT_EQ(1u, Count("[CSprite::SetAnimProperties(3,2730,2730,2730,2730,2730,2730)] Warning: animation not found."));
    EXPECT_EQ(1u, Count("[CSprite::SetAnimProperties(1,5,2730,2730,2730,2730,2730)] Warning: wrong animation type."));

    // Frame 0 stands for the whole animation, and the next call then changes the last frame only.
    // The order matters, since frame 0 set afterwards would overwrite the 70.
    ASSERT_EQ(1, s.SetFrameProperties(1, 0, 40));
    ASSERT_EQ(1, s.SetFrameProperties(1, 8, 70));
    int time = 0;
    for (int f = 1; f <= 7; f++)
    {
        s.GetFrameProperties(1, f, &time);
        EXPECT_EQ(40, time) << f;
    }
    s.GetFrameProperties(1, 8, &time);
    EXPECT_EQ(70, time);
    EXPECT_EQ(0, s.SetFrameProperties(1, 9, 5));
    // Unlike the frame number, an animation number of 0 has no "whole sprite" meaning and is
    // refused.
    EXPECT_EQ(0, s.SetFrameProperties(0, 1, 5));
    EXPECT_EQ(1u, Count("[CSprite::SetFrame(1,9,5)] Warning: frame not found."));
    EXPECT_EQ(1u, Count("[CSprite::SetFrame(0,1,5)] Warning: animation not found."));

    EXPECT_EQ(1, s.SelectAnim(0x2003));
    EXPECT_EQ(0x2003, s.GetAnim());
    EXPECT_EQ(0, s.SelectAnim(0x4000));
    EXPECT_EQ(1u, Count("[CSprite::SelectAnim(16384)] Warning: animation not found."));
    // Frames are clamped instead of refused: the selected animation has frames 0 to 7, so 42
    // becomes 7 and -3 becomes 0.
    s.SelectFrame(42);
    EXPECT_EQ(7, s.GetFrame());
    s.SelectFrame(-3);
    EXPECT_EQ(0, s.GetFrame());
}

TEST_F(Sprite, AlphaOutsideItsRangeIsIgnoredAndPerPixelAlphaReads256)
{
    SDL_Surface* sheet = Make32(8, 8, 7);
    Kelvaron_CSprite s;
    ASSERT_EQ(1, s.Create(sheet, "a", 8, 8));
    EXPECT_EQ(255, s.GetAlpha());
    s.SetAlpha(100);
    EXPECT_EQ(100, s.GetAlpha());
    EXPECT_EQ(100, s.GetSurface()->format->alpha);
    // Values outside 0 to 255 are ignored, not clamped; clamping would leave 0 here instead of
    // 100.
    s.SetAlpha(300);
    s.SetAlpha(-1);
    EXPECT_EQ(100, s.GetAlpha());
    // Fully opaque needs no blending, so the surface's alpha flag has to be cleared.
    s.SetAlpha(255);
    EXPECT_FALSE(s.GetSurface()->flags & SDL_SRCALPHA);
    SDL_FreeSurface(sheet);

    SDL_Surface* rgba = SDL_CreateRGBSurface(SDL_SWSURFACE, 8, 8, 32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000);
    SDL_FillRect(rgba, nullptr, 0x80FF0000);
    Kelvaron_CSprite pp;
    ASSERT_EQ(1, pp.Create(rgba, "pp", 8, 8));
    EXPECT_EQ(256, pp.GetAlpha());
    // A sheet with its own alpha channel keeps reading 256; a per-surface value has no effect on
    // it.
    pp.SetAlpha(10);
    EXPECT_EQ(256, pp.GetAlpha());
    SDL_FreeSurface(rgba);
}

TEST_F(Sprite, ClonesShareTheSheetButNotTheirState)
{
    SDL_Surface* sheet = MakeSheet(8, 8, {4, 2}, 4);
    Kelvaron_CSprite master;
    ASSERT_EQ(2, master.Create(sheet, "m", 8, 8));
    SDL_FreeSurface(sheet);
    master.SetPosition(10, 20);
    master.SetAlpha(128);
    Kelvaron_CSprite clone;
    ASSERT_EQ(2, clone.Clone(&master));
    // The same pointer proves that the pixels are shared, while position and alpha were copied
    // when the clone was made.
    EXPECT_EQ(master.GetSurface(), clone.GetSurface());
    EXPECT_EQ(10, clone.GetPosX());
    EXPECT_EQ(128, clone.GetAlpha());
    clone.SetAlpha(40);
    clone.SelectAnim(0x8001);
    EXPECT_EQ(128, master.GetAlpha());
    EXPECT_EQ(0x8000, master.GetAnim());

    Kelvaron_CSprite second, empty, ofEmpty;
    // Only a master can be cloned, so a clone does not depend on another clone.
    EXPECT_EQ(0, second.Clone(&clone));
    EXPECT_EQ(1u, Count("[CSprite::Clone()] Warning: the given sprite is already a clone."));
    EXPECT_EQ(0, ofEmpty.Clone(&empty));
    EXPECT_EQ(nullptr, ofEmpty.GetSurface());
    EXPECT_EQ(0, clone.Clone(&master));
    EXPECT_EQ(1u, Count("[CSprite::Clone()] Warning: sprite already exists."));
}

// The master dies, and a new sprite is made at its very address: the clone
// must notice, never reach the freed sheet, and fail with its message.
TEST_F(Sprite, CloneOfADestroyedOrReplacedMasterFailsWithoutTouchingFreedMemory)
{
    // Raw storage with placement new puts the second master at the address of the first. A clone
    // that compared only pointers would take it for its own master.
    alignas(Kelvaron_CSprite) unsigned char place[sizeof(Kelvaron_CSprite)];
    SDL_Surface* sheet = MakeSheet(8, 8, {3}, 3);
    Kelvaron_CSprite* master = new (place) Kelvaron_CSprite();
    ASSERT_EQ(1, master->Create(sheet, "m", 8, 8));
    Kelvaron_CSprite clone, other;
    ASSERT_EQ(1, clone.Clone(master));
    ASSERT_EQ(1, other.Create(sheet, "o", 8, 8));
    // The destructor is called by hand because the storage is a local array and must not be
    // deleted.
    master->~Kelvaron_CSprite();
    master = new (place) Kelvaron_CSprite();
    ASSERT_EQ(1, master->Create(sheet, "m", 8, 8));

    EXPECT_EQ(nullptr, clone.GetSurface());
    EXPECT_EQ(0, clone.Draw());
    EXPECT_EQ(0, clone.Save("x.dpf", "SPR2"));
    EXPECT_EQ(0, other.Collision(&clone, 0, 0, 0, 0));
    EXPECT_EQ(0, clone.Collision(&other, 0, 0, 0, 0));
    clone.SetColorKey(0u);
    clone.SetAlpha(3);
    // Only a lower limit is checked, so the test does not fix how many times a single call may
    // report the loss.
    EXPECT_GE(Count("[CSprite::ValidateClone()] Error: 'm' slave sprite has lost its master sprite"), 4u);

    Kelvaron_CSprite cleanedClone;
    ASSERT_EQ(1, cleanedClone.Clone(master));
    // Emptying the master also takes the sheet away, so its clones must notice this as they do its
    // destruction.
    master->Clean();
    EXPECT_EQ(nullptr, cleanedClone.GetSurface());
    master->~Kelvaron_CSprite();
    SDL_FreeSurface(sheet);
}

TEST_F(Sprite, InfoDescribesTheSprite)
{
    SDL_Surface* sheet = MakeSheet(8, 8, {2, 1}, 2);
    Kelvaron_CSprite s;
    s.Info();
    EXPECT_EQ(1u, Count("\n . Sprite information: current sprite is empty.\n"));
    ASSERT_EQ(2, s.Create(sheet, "info", 8, 8));
    SDL_FreeSurface(sheet);
    // 0x1000 + 4 is 4100, which Info prints as the status and words as Left(5).
    s.SetAnimProperties(2, KELVARON_ANIM_PINGPONG, 0x1000 + 4, 3, -2, KELVARON_ANIM_KEEP, KELVARON_ANIM_KEEP);
    s.SetPosition(7, 9);
    s.SetAlpha(90);
    s.Info();
    // Info shows frame ranges counted from 1, so the stored start of 0 appears as "Start frame:
    // 1". The last entry holds only the beginning of its line, as Count looks for a piece of text.
    const char* lines[] = {
        " . Sprite information of 'info':\n",
        "      -> AutoRestore: On - Sprite type: Master - Special Effect: None\n",
        "      -> Frame size: 8x8 - Color depth: 32bits - Position: (7,9)\n",
        "      -> Alpha blending: per-surface (90) - Colorkey: disabled\n",
        "      -> Number of animations: 2 - Current animation: 1\n",
        "      -> State animation Normal(1) - Type Loop. Status: 32768 - Number of frames: 2 - Current frame: 0. "
        "HotSpot X: 0 - HotSpot Y: 0 - Start frame: 1 - End frame: 2. Frame 1 - Time 100 ms . Frame 2 - Time 100 ms \n",
        "      -> State animation Left(5) - Type Ping-Pong. Status: 4100 - Number of frames: 1",
    };
    for (const char* line : lines)
        EXPECT_EQ(1u, Count(line)) << line;
}

TEST_F(Sprite, QuitReportsSpritesLeftAlive)
{
    Kelvaron_CSprite* left = new Kelvaron_CSprite();
    Kelvaron_CSprite kept;
    EXPECT_EQ(2, Kelvaron.liveSprites);
    Kelvaron.Quit();
    EXPECT_EQ(1u, Count(" . [CSprites] Warning! your application have left 2 sprites without deleting."));
    // Deleted after Quit on purpose: the destructor must still work then and lower the count,
    // leaving only the local sprite.
    delete left;
    EXPECT_EQ(1, Kelvaron.liveSprites);
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));   // for the fixture's own Quit
}

// Uses no fixture, so it has to open a log of its own and remove the file at the end.
TEST(SpriteUninitialised, CreateReportsTheMissingLibrary)
{
    ILogSystem.Init("/tmp/kelvaron-sprite-uninit.log", 0x02, 5, "test");
    SDL_Surface* sheet = Make32(8, 8, 1);
    Kelvaron_CSprite s;
    // The start value is kept and put back right after the call. EXPECT is used in between because
    // a failing ASSERT would return early and leave -1 for later tests.
    int ticks = Kelvaron.startTicks;
    Kelvaron.startTicks = -1;   // as before the first Init
    EXPECT_EQ(0, s.Create(sheet, "x", 8, 8));
    Kelvaron.startTicks = ticks;
    ILogSystem.Init(0, 0, 0, 0);
    EXPECT_NE(std::string::npos,
              kelvaron_test::ReadFile("/tmp/kelvaron-sprite-uninit.log")
                  .find("[CSprite::Create('x',8,8)] Error: Kelvaron was not initialized. Aborting the sprite load."));
    std::remove("/tmp/kelvaron-sprite-uninit.log");
    SDL_FreeSurface(sheet);
}

} // namespace
