/*
 * Checks sprites that travel through a package: saved and loaded again, upgraded from an old block
 * while loading, or refused because the block is damaged. The fixture keeps one package open for
 * the length of a test; Add plants hand-made blocks in it and Has looks for them afterwards.
 * OldPayload writes version-1 bytes, GoodPayload converts them to version 2, and the damage table
 * spoils fresh copies of that result. Outcomes are judged by Load's return value, by which blocks
 * the package then holds and by the log text that Count finds.
 */
#include "SpriteTestSupport.h"

#include "sdk/core/internal/ByteReader.h"
#include "sdk/graphics/Kelvaron_CSprite_codec.h"

#include <functional>

namespace
{

using namespace sprite_test;

class SpritePackage : public ScreenTest
{
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        handle = IStuffDPF->Create("sprites.dpf");
        ASSERT_GT(handle, 0);
    }
    void TearDown() override
    {
        // Closed before the base teardown, the reverse of SetUp, so the package is open only while
        // the base fixture is up.
        IStuffDPF->Close(handle);
        ScreenTest::TearDown();
    }
    // A block is looked up by name and type together. The upgrade tests depend on this: "old" is
    // searched once as SPR2 and once as SPR, and the two answers must differ.
    bool Has(const char* name, const char* type)
    {
        DPF_BlockData b = {};
        std::strcpy(b.name, name);
        std::strcpy(b.type, type);
        return IStuffDPF->Search(handle, &b) == 1;
    }
    // The payload is taken by value, so b.data points into a copy that lives until AddData has
    // returned. A failed ASSERT here leaves only this helper; the calling test runs on.
    void Add(const char* name, const char* type, std::vector<std::uint8_t> payload)
    {
        DPF_BlockData b = {};
        std::strcpy(b.name, name);
        std::strcpy(b.type, type);
        b.compression = DPF_COMPRESSED;
        b.size = unsigned(payload.size());
        b.data = payload.data();
        ASSERT_GT(IStuffDPF->AddData(handle, &b), 0);
    }
    int handle = 0;
};

// A version-1.0 payload of a 2 × 1 frame sheet, 4 × 4 frames, 32 bits:
// one animation of 2 frames (30 and 60 ms), colour key 0 (none).
std::vector<std::uint8_t> OldPayload(std::int32_t count = 1, std::uint16_t frames = 2)
{
    // The six 32-bit values make a 24-byte header; Load later reports the 3 as the x position. An
    // animation record follows with four 16-bit values and one 32-bit value, 12 bytes, then 4
    // bytes per frame time. With the defaults the pixel format record therefore starts at 24 + 12
    // + 8 = 44.
    kelvaron::ByteWriter out;
    for (std::int32_t v : {4, 4, 3, 5, count, 8})
        out.I32LE(v);
    for (std::int32_t a = 0; a < count; a++)
    {
        out.U16LE(KELVARON_ANIM_PINGPONG);
        out.U16LE(0x4000);
        out.U16LE(frames);
        out.U16LE(0);
        out.U32LE(0);
        for (std::uint16_t f = 0; f < frames; f++)
            out.U32LE(30u * (f + 1u));
    }
    // The sheet has one row of two frames whatever count and frames say, so other arguments give
    // records that disagree with the pixels.
    SDL_Surface* sheet = MakeSheet(4, 4, {2}, 2);
    kelvaron::WriteFormatRecord(out, *sheet->format, 0, 255);
    kelvaron::WriteRows(out, sheet);
    SDL_FreeSurface(sheet);
    return std::move(out.data());
}

TEST_F(SpritePackage, SaveThenLoadGivesTheSameSprite)
{
    SDL_Surface* sheet = MakeSheet(8, 6, {3, 2}, 3);
    SDL_SetColorKey(sheet, SDL_SRCCOLORKEY, FrameColour(1, 0));
    Kelvaron_CSprite s;
    ASSERT_EQ(2, s.Create(sheet, "walker", 8, 6));
    s.SetAnimProperties(2, KELVARON_ANIM_ONESHOT, 0x0801, -3, 4, 1, 2);
    s.SetFrameProperties(2, 2, 250);
    s.SetAlpha(77);
    s.SetPosition(-12, 40);
    // The first save creates the block; the second finds the same name and type taken and must
    // answer -1.
    EXPECT_GT(s.Save(handle, "SPR2"), 0);
    EXPECT_EQ(-1, s.Save(handle, "SPR2"));

    Kelvaron_CSprite back;
    ASSERT_EQ(2, back.Load(handle, "walker", "SPR2"));
    int w = 0, h = 0;
    back.GetOffset(&w, &h);
    EXPECT_EQ(8, w);
    EXPECT_EQ(6, h);
    EXPECT_EQ(-12, back.GetPosX());
    EXPECT_EQ(40, back.GetPosY());
    EXPECT_EQ(77, back.GetAlpha());
    EXPECT_EQ(int(FrameColour(1, 0)), back.GetColorKey());
    // Compares with the saved sprite instead of literals, which also covers values that Create
    // filled in, such as the times of animation 1.
    for (int anim = 1; anim <= 2; anim++)
    {
        int t1, i1, f1, x1, y1, s1, e1, t2, i2, f2, x2, y2, s2, e2;
        s.GetAnimProperties(anim, &t1, &i1, &f1, &x1, &y1, &s1, &e1);
        back.GetAnimProperties(anim, &t2, &i2, &f2, &x2, &y2, &s2, &e2);
        EXPECT_EQ(std::vector<int>({t1, i1, f1, x1, y1, s1, e1}), std::vector<int>({t2, i2, f2, x2, y2, s2, e2}));
        for (int f = 1; f <= f1; f++)
        {
            int a = 0, b = 0;
            s.GetFrameProperties(anim, f, &a);
            back.GetFrameProperties(anim, f, &b);
            EXPECT_EQ(a, b) << anim << "," << f;
        }
    }
    // Sheets come back as 24-bit without alpha channel; the pixels match.
    SDL_Surface* a = back.GetSurface();
    for (int y = 0; y < sheet->h; y++)
        for (int x = 0; x < sheet->w; x++)
        {
            Uint8 r1, g1, b1, r2, g2, b2;
            // Each pixel is decoded through its own surface's format, because the raw values of a
            // 32-bit and a 24-bit sheet need not be equal.
            SDL_GetRGB(GetPixel(sheet, x, y), sheet->format, &r1, &g1, &b1);
            SDL_GetRGB(GetPixel(a, x, y), a->format, &r2, &g2, &b2);
            ASSERT_EQ(r1 << 16 | g1 << 8 | b1, r2 << 16 | g2 << 8 | b2) << x << "," << y;
        }
    SDL_FreeSurface(sheet);
}

TEST_F(SpritePackage, OldBlocksAreUpgradedInPlace)
{
    Add("old", "SPR", OldPayload());
    Kelvaron_CSprite s;
    // Only an SPR block exists, yet SPR2 is asked for. Load has to fall back to the old block,
    // convert it, store the result as SPR2 and delete the old one.
    ASSERT_EQ(1, s.Load(handle, "old", "SPR2"));
    EXPECT_TRUE(Has("old", "SPR2"));
    EXPECT_FALSE(Has("old", "SPR"));
    EXPECT_EQ(1u, Count("[CSprite::Load('sprites.dpf','old','SPR2')] Info: sprite successfully updated from v1.0 to v2.0."));
    EXPECT_EQ(-1, s.GetColorKey());
    // start begins at 9 so that the expected 0 can only come from the call.
    int type = 0, id = 0, frames = 0, start = 9, end = 0, time = 0;
    s.GetAnimProperties(1, &type, &id, &frames, nullptr, nullptr, &start, &end);
    EXPECT_EQ(KELVARON_ANIM_PINGPONG, type);
    EXPECT_EQ(0x4000, id);
    EXPECT_EQ(2, frames);
    EXPECT_EQ(0, start);
    EXPECT_EQ(2, end);
    s.GetFrameProperties(1, 2, &time);
    EXPECT_EQ(60, time);
    EXPECT_EQ(3, s.GetPosX());
}

TEST_F(SpritePackage, MissingBlocksAndBadArgumentsLoadNothing)
{
    Kelvaron_CSprite s;
    EXPECT_EQ(0, s.Load(handle, "nothing", "SPR2"));
    EXPECT_EQ(1u, Count("[CSprite::Load('sprites.dpf','nothing','SPR2')] Error: sprite not found"));
    // A handle of 0 and a null name must be turned down by the return value alone, without a
    // crash.
    EXPECT_EQ(0, s.Load(0, "nothing", "SPR2"));
    EXPECT_EQ(0, s.Load(handle, nullptr, "SPR2"));
    EXPECT_EQ(0, s.Save(handle, "SPR2"));   // empty
}

// One way to spoil a valid payload. The text labels a failed check, and the function edits the
// vector it is given, so it must get a copy.
struct Damage
{
    const char* what;
    std::function<void(std::vector<std::uint8_t>&)> apply;
};

// Writes the low byte first: 0x40000000 at offset 4 puts 00 00 00 40 into bytes 4 to 7. The value
// is unsigned so that 0xFFFFFFFF can stand for -1. The payload must already hold at + 4 bytes, as
// nothing is appended.
void PutI32(std::vector<std::uint8_t>& p, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; i++)
        p[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}

// Pointer and length come from two separate OldPayload calls; this works because both yield the
// same bytes and the temporaries live until the whole expression ends. EXPECT is used since ASSERT
// cannot return from a function with a result.
std::vector<std::uint8_t> GoodPayload()
{
    std::vector<std::uint8_t> v;
    EXPECT_TRUE(kelvaron::UpgradeSpriteV1(OldPayload().data(), OldPayload().size(), &v));
    return v;
}

// Offsets of the version-2 payload: header 24, animation record 64 (frames
// at +4, start +12, end +14), frames 16 each.
const Damage kDamages[] = {
    {"truncated", [](std::vector<std::uint8_t>& p) { p.resize(p.size() - 1); }},
    {"one byte too many", [](std::vector<std::uint8_t>& p) { p.push_back(0); }},
    {"no header", [](std::vector<std::uint8_t>& p) { p.resize(10); }},
    {"zero frame width", [](std::vector<std::uint8_t>& p) { PutI32(p, 0, 0); }},
    {"huge animation count", [](std::vector<std::uint8_t>& p) { PutI32(p, 16, 0x7FFFFFFF); }},
    {"negative animation count", [](std::vector<std::uint8_t>& p) { PutI32(p, 16, 0xFFFFFFFF); }},
    {"count times height beyond 16 bits", [](std::vector<std::uint8_t>& p) { PutI32(p, 4, 0x40000000); }},
    {"huge sheet width", [](std::vector<std::uint8_t>& p) { PutI32(p, 20, 0x7FFFFFF0); }},
    {"more frames than columns", [](std::vector<std::uint8_t>& p) { p[24 + 4] = 3; }},
    {"end beyond frames", [](std::vector<std::uint8_t>& p) { p[24 + 14] = 5; }},
    {"start beyond end", [](std::vector<std::uint8_t>& p) { p[24 + 12] = 2, p[24 + 14] = 1; }},
    {"bad depth", [](std::vector<std::uint8_t>& p) { p[24 + 64 + 32 + 4] = 13; }},
};

TEST_F(SpritePackage, DamagedBlocksLeaveTheSpriteEmptyAndReusable)
{
    std::vector<std::uint8_t> good = GoodPayload();
    kelvaron::SpriteFields f;
    // Proves first that the undamaged payload decodes, so a null result below can only be due to
    // the damage. The depth case, for example, hits byte 24 + 64 + 2 × 16 + 4 = 124, inside the
    // pixel format record.
    SDL_Surface* ok = kelvaron::DecodeSprite(good.data(), good.size(), &f);
    ASSERT_NE(nullptr, ok);
    SDL_FreeSurface(ok);
    int n = 0;
    for (const Damage& d : kDamages)
    {
        std::vector<std::uint8_t> bad = good;
        d.apply(bad);
        EXPECT_EQ(nullptr, kelvaron::DecodeSprite(bad.data(), bad.size(), &f)) << d.what;
        // A new name per case keeps the log lines distinct, so that each message can be expected
        // exactly once.
        std::string name = "bad" + std::to_string(n++);
        Add(name.c_str(), "SPR2", bad);
        Kelvaron_CSprite s;
        EXPECT_EQ(0, s.Load(handle, name.c_str(), "SPR2")) << d.what;
        EXPECT_EQ(1u, Count("[CSprite::Load('sprites.dpf','" + name + "','SPR2')] Error: sprite block is damaged.")) << d.what;
        EXPECT_EQ(nullptr, s.GetSurface());
        // A failed load must leave nothing behind that makes Create think the sprite already
        // exists.
        SDL_Surface* sheet = Make32(4, 4, 9);
        EXPECT_EQ(1, s.Create(sheet, "reused", 4, 4)) << d.what;
        SDL_FreeSurface(sheet);
    }
}

TEST_F(SpritePackage, DamagedOldBlocksAreNeitherUpgradedNorDeleted)
{
    std::vector<std::uint8_t> old = OldPayload();
    // Cuts the last four bytes of the pixel rows; the header and the animation record stay intact.
    old.resize(old.size() - 4);
    Add("broken", "SPR", old);
    std::vector<std::uint8_t> lying = OldPayload(1, 2);
    lying[24 + 4] = 0xFF;   // 255 frames announced, 2 present
    Add("lying", "SPR", lying);
    for (const char* name : {"broken", "lying"})
    {
        Kelvaron_CSprite s;
        EXPECT_EQ(0, s.Load(handle, name, "SPR2")) << name;
        EXPECT_TRUE(Has(name, "SPR")) << name;
        EXPECT_FALSE(Has(name, "SPR2")) << name;
    }
    // The text is counted without its sprite name, so the two loads add up to 2.
    EXPECT_EQ(2u, Count("Error: sprite block is damaged."));
}

} // namespace
