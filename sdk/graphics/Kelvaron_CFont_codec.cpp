/*
 * Translates fonts between package payloads and SDL surfaces, and finds the blank columns that
 * separate characters in a strip. DecodeFont and EncodeFont handle the same fields in the same
 * order, and MarkBlankColumns writes the marks that FindMarkRuns later reads back as column
 * ranges. Pixels are reached through RawPixel and WriteRawPixel, which neither lock nor check
 * bounds; the two strip scans lock the surface themselves, while the single-pixel helpers leave
 * that to the caller.
 */
#include "Kelvaron_CFont_codec.h"

#include <cstring>

namespace kelvaron
{

namespace
{

// "FONT2" payload, little-endian (P = pitch × height):
//   off 0       i32  bitmap width          1..32767
//   off 4       i32  bitmap height         1..32767
//   off 8       40   pixel format record   15, 16, 24 or 32 bits per pixel
//   off 48      P    pixel rows of the prepared bitmap (row 0: the marks)
//   off 48 + P  i32  kerning
//   then        128  zero
// A "FONT" payload ends after the rows.
const std::size_t kHead = 48;

// memcpy reads the 2 and 4 byte values without requiring an aligned address.
Uint32 RawPixel(const SDL_Surface* s, int x, int y)
{
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + std::size_t(y) * s->pitch +
                     std::size_t(x) * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel)
    {
    case 2:
    {
        Uint16 v;
        std::memcpy(&v, p, 2);
        return v;
    }
    case 3: return Uint32(p[0]) | (Uint32(p[1]) << 8) | (Uint32(p[2]) << 16);
    case 4:
    {
        Uint32 v;
        std::memcpy(&v, p, 4);
        return v;
    }
    default: return p[0];
    }
}

void WriteRawPixel(SDL_Surface* s, int x, int y, Uint32 v)
{
    Uint8* p = static_cast<Uint8*>(s->pixels) + std::size_t(y) * s->pitch + std::size_t(x) * s->format->BytesPerPixel;
    switch (s->format->BytesPerPixel)
    {
    case 2:
    {
        Uint16 w = Uint16(v);
        std::memcpy(p, &w, 2);
        return;
    }
    case 3:
        p[0] = Uint8(v);
        p[1] = Uint8(v >> 8);
        p[2] = Uint8(v >> 16);
        return;
    case 4: std::memcpy(p, &v, 4); return;
    default: p[0] = Uint8(v); return;
    }
}

// Row 0 counts too, so a mark already there makes its column ink. Without an alpha channel the
// value 0 is blank even if it stands for black; opaque black with an alpha channel is non-zero and
// counts as ink.
bool ColumnHasInk(const SDL_Surface* s, int x)
{
    const Uint32 amask = s->format->Amask;
    for (int y = 0; y < s->h; y++)
    {
        Uint32 v = RawPixel(s, x, y);
        if (v != 0 && (amask == 0 || (v & amask) != 0))
            return true;
    }
    return false;
}

bool LockFor(SDL_Surface* s)
{
    return !SDL_MUSTLOCK(s) || SDL_LockSurface(s) == 0;
}

void UnlockFor(SDL_Surface* s)
{
    if (SDL_MUSTLOCK(s))
        SDL_UnlockSurface(s);
}

} // namespace

// The caller owns the returned surface, and out is written only on success.
SDL_Surface* DecodeFont(const void* data, std::size_t size, bool version2, FontFields* out)
{
    ByteReader in(data, size);
    std::int32_t width = in.I32LE();
    std::int32_t height = in.I32LE();
    FontFields f = {};
    f.format = ReadFormatRecord(in);
    // For "FONT2" this is 48 + 132 = 180, so a payload of 8180 bytes leaves 8000 for the rows. The
    // size test below must precede the subtraction, which would wrap around on a shorter payload.
    std::size_t fixed = kHead + (version2 ? kFontV2Tail : 0);
    if (!in.ok() || size < fixed || f.format.bitsPerPixel == 8)
        return 0;
    SDL_Surface* s = CreateStoredSurface(width, height, f.format, size - fixed);
    if (!s)
        return 0;
    ReadRows(in, s);
    if (version2)
        f.kerning = in.I32LE();
    if (!in.ok())
    {
        SDL_FreeSurface(s);
        return 0;
    }
    *out = f;
    return s;
}

std::vector<std::uint8_t> EncodeFont(SDL_Surface* s, std::uint32_t colorKey, std::uint8_t alpha, std::int32_t kerning)
{
    ByteWriter out;
    out.I32LE(s->w);
    out.I32LE(s->h);
    WriteFormatRecord(out, *s->format, colorKey, alpha);
    WriteRows(out, s);
    out.I32LE(kerning);
    out.data().insert(out.data().end(), kFontV2Tail - 4, 0);
    return std::move(out.data());
}

Uint32 FontPixel(const SDL_Surface* s, int x, int y)
{
    if (x < 0 || y < 0 || x >= s->w || y >= s->h)
        return 0;
    return RawPixel(s, x, y);
}

// The whole bitmap is searched, not just row 0, so mark-coloured pixels inside a glyph become
// background as well.
void ReplaceMarkPixels(SDL_Surface* s, Uint32 with)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
            if (IsMarkPixel(s, x, y))
                WriteRawPixel(s, x, y, with);
}

// The decoded colour is compared, so alpha is ignored, but the match must be exact: a red of 254
// is no mark.
bool IsMarkPixel(SDL_Surface* s, int x, int y)
{
    if (x < 0 || y < 0 || x >= s->w || y >= s->h)
        return false;
    Uint8 r, g, b;
    SDL_GetRGB(RawPixel(s, x, y), s->format, &r, &g, &b);
    return r == 255 && g == 0 && b == 255;
}

int MarkBlankColumns(SDL_Surface* s)
{
    if (!LockFor(s))
        return -1;
    const Uint32 mark = SDL_MapRGB(s->format, 255, 0, 255);
    int changes = 0;
    // Columns blank, ink, ink, blank give 3 changes, because the first blank already differs from
    // this starting value.
    bool previousInk = true;
    for (int x = 0; x < s->w; x++)
    {
        bool ink = ColumnHasInk(s, x);
        if (!ink)
            WriteRawPixel(s, x, 0, mark);
        if (ink != previousInk)
            changes++;
        previousInk = ink;
    }
    UnlockFor(s);
    return changes;
}

bool FindMarkRuns(SDL_Surface* s, MarkRuns* runs)
{
    if (!LockFor(s))
        return false;
    runs->count = 0;
    int x = 0;
    while (x < s->w)
    {
        if (!IsMarkPixel(s, x, 0))
        {
            x++;
            continue;
        }
        int start = x;
        while (x < s->w && IsMarkPixel(s, x, 0))
            x++;
        // Marks in columns 0, 1 and 5 give the runs 0 to 2 and 5 to 6, ends excluded. Runs past
        // the 95th are counted but not stored, so the caller sees the excess and the tables do not
        // overflow.
        if (runs->count < 95)
        {
            runs->start[runs->count] = start;
            runs->end[runs->count] = x;
        }
        runs->count++;
    }
    UnlockFor(s);
    return true;
}

} // namespace kelvaron
