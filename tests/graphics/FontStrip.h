#ifndef KELVARON_TESTS_GRAPHICS_FONTSTRIP_H
#define KELVARON_TESTS_GRAPHICS_FONTSTRIP_H

// Glyph strips built in memory: 94 characters of known ink on black, so that
// tests can compose the expected drawing from the strip itself.
#include <SDL.h>

#include <vector>

namespace kelvaron_test
{

struct StripSpec
{
    int glyphHeight = 7;
    int separator = 2;            // blank columns between characters (and at both ends)
    std::vector<int> inkWidths;   // per character 33..126; empty: 1 + k % 4
    bool handMarks = false;       // magenta marks in row 0 over every separator
    int bpp = 32;
};

struct Strip
{
    SDL_Surface* surface;
    std::vector<int> inkStart;    // first ink column of each character
    std::vector<int> inkWidth;
};

// Ink of character k: a colour unique to k, with the top-right and the
// bottom-left pixel of its box left blank so that shape errors show.
inline Uint32 InkColour(SDL_Surface* s, int k, int x, int y)
{
    return SDL_MapRGB(s->format, Uint8(40 + k * 2), Uint8(255 - k), Uint8(x * 16 + y * 8 + 1));
}

inline Strip MakeStrip(const StripSpec& spec)
{
    Strip st;
    for (int k = 0; k < 94; k++)
        st.inkWidth.push_back(spec.inkWidths.empty() ? 1 + k % 4 : spec.inkWidths[k]);
    int w = spec.separator;
    for (int iw : st.inkWidth)
        w += iw + spec.separator;
    st.surface = SDL_CreateRGBSurface(SDL_SWSURFACE, w, spec.glyphHeight + 1, spec.bpp, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_Surface* s = st.surface;
    SDL_FillRect(s, 0, 0);
    SDL_LockSurface(s);
    int x = spec.separator;
    for (int k = 0; k < 94; k++)
    {
        st.inkStart.push_back(x);
        for (int i = 0; i < st.inkWidth[k]; i++)
            for (int y = 1; y <= spec.glyphHeight; y++)
            {
                bool hole = (i == st.inkWidth[k] - 1 && y == 1 && st.inkWidth[k] > 1) || (i == 0 && y == spec.glyphHeight && y > 1);
                Uint32 v = hole ? 0 : InkColour(s, k, i, y);
                Uint8* p = static_cast<Uint8*>(s->pixels) + y * s->pitch + (x + i) * s->format->BytesPerPixel;
                for (int b = 0; b < s->format->BytesPerPixel; b++)
                    p[b] = Uint8(v >> (8 * b));
            }
        x += st.inkWidth[k] + spec.separator;
    }
    SDL_UnlockSurface(s);
    if (spec.handMarks)
    {
        Uint32 mark = SDL_MapRGB(s->format, 255, 0, 255);
        int at = 0;
        for (int k = 0; k <= 94; k++)
        {
            SDL_Rect r = {Sint16(at), 0, Uint16(spec.separator), 1};
            SDL_FillRect(s, &r, mark);
            if (k < 94)
                at = st.inkStart[k] + st.inkWidth[k];
        }
    }
    return st;
}

} // namespace kelvaron_test

#endif
