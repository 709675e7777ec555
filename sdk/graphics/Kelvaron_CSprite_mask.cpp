// Opaque pixels of a sprite's frame as rows of bits, so that a pixel test
// between two sprites compares 64 pixels at a time and skips rows and spans
// that cannot touch. A pixel is opaque by the primitives' rule: for an image
// with an alpha channel, alpha and colour not 0; otherwise not the key.
#include "Kelvaron_CSprite_state.h"

#include "Kelvaron_IPrimitives.h"
#include "Kelvaron_Main.h"
#include "sdk/graphics/Kelvaron_IPrimitives_pixel.h"

#include <algorithm>

namespace
{

bool AlphaTest(const SDL_Surface* s)
{
    return (s->flags & SDL_SRCALPHA) && s->format->alpha == 255;
}

bool Opaque(SDL_Surface* s, bool alphaTest, int x, int y)
{
    if (x < 0 || y < 0 || x >= s->w || y >= s->h)
        return false;   // outside the surface: empty, as the primitives count it
    Uint32 pixel = kelvaron_pixel::Load(s->format, kelvaron_pixel::Address(s, x, y));
    if (!alphaTest)
        return pixel != s->format->colorkey;
    Uint8 r, g, b, a;
    SDL_GetRGBA(pixel, s->format, &r, &g, &b, &a);
    return a != 0 && (r | g | b) != 0;
}

bool SameSource(const SpriteMask& m, const SDL_Surface* s, const SDL_Rect& r, unsigned generation)
{
    return m.surface == s && m.rect.x == r.x && m.rect.y == r.y && m.rect.w == r.w && m.rect.h == r.h &&
           m.key == s->format->colorkey && m.alphaTest == AlphaTest(s) && m.generation == generation;
}

// 64 bits of a row from bit `at` on (bits past the row are 0).
std::uint64_t Bits(const std::vector<std::uint64_t>& row, std::size_t first, int at)
{
    std::size_t word = first + std::size_t(at >> 6);
    int shift = at & 63;
    std::uint64_t v = row[word] >> shift;
    if (shift)
        v |= row[word + 1] << (64 - shift);
    return v;
}

} // namespace

const SpriteMask* SpriteMaskOf(SpriteState* st, SDL_Surface* s, const SDL_Rect& r)
{
    SpriteMask& m = st->mask;
    if (SameSource(m, s, r, st->generation))
        return &m;
    if (Kelvaron.IsTexture(s) || !IPrimitives || !IPrimitives->Lock(s))
        return nullptr;
    m.surface = s;
    m.rect = r;
    m.key = s->format->colorkey;
    m.alphaTest = AlphaTest(s);
    m.generation = st->generation;
    m.words = (r.w + 63) / 64 + 1;   // one more: reads of a shifted word stay inside
    m.bits.assign(std::size_t(m.words) * r.h, 0);
    for (int y = 0; y < r.h; y++)
        for (int x = 0; x < r.w; x++)
            if (Opaque(s, m.alphaTest, r.x + x, r.y + y))
                m.bits[std::size_t(y * m.words + (x >> 6))] |= std::uint64_t(1) << (x & 63);
    IPrimitives->UnLock(s);
    return &m;
}

bool SpriteMasksTouch(const SpriteMask& a, const SDL_Rect& atA, const SpriteMask& b, const SDL_Rect& atB)
{
    int left = std::max<int>(atA.x, atB.x), right = std::min<int>(atA.x + atA.w, atB.x + atB.w);
    int top = std::max<int>(atA.y, atB.y), bottom = std::min<int>(atA.y + atA.h, atB.y + atB.h);
    for (int y = top; y < bottom; y++)
    {
        std::size_t rowA = std::size_t((y - atA.y) * a.words), rowB = std::size_t((y - atB.y) * b.words);
        for (int x = left; x < right; x += 64)
        {
            std::uint64_t both = Bits(a.bits, rowA, x - atA.x) & Bits(b.bits, rowB, x - atB.x);
            if (right - x < 64)
                both &= (std::uint64_t(1) << (right - x)) - 1;
            if (both)
                return true;
        }
    }
    return false;
}
