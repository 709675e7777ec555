// Drawing onto the OpenGL screen: textured blits under the blit state, fills,
// points and lines, and the buffer swap.
#include "Kelvaron_GL.h"
#include "Kelvaron_GL_state.h"

#include <algorithm>
#include <cmath>

namespace kelvaron_gl
{

namespace
{

// The part of the source a blit reads and where it lands, as SDL's clipping
// blit computes them: the source rectangle is cut to the source surface
// (moving the destination with it) and, when clip is given, the result to it.
struct Span
{
    int sx, sy, w, h;   // in the source
    int dx, dy;         // on the screen
};

Span ClipSpan(SDL_Surface* src, const SDL_Rect* srcRect, const SDL_Rect* dstRect, const SDL_Rect* clip)
{
    Span s{0, 0, src->w, src->h, dstRect ? dstRect->x : 0, dstRect ? dstRect->y : 0};
    if (srcRect)
    {
        s.sx = srcRect->x;
        s.sy = srcRect->y;
        s.w = srcRect->w;
        s.h = srcRect->h;
        if (s.sx < 0)
        {
            s.w += s.sx;
            s.dx -= s.sx;
            s.sx = 0;
        }
        if (s.sy < 0)
        {
            s.h += s.sy;
            s.dy -= s.sy;
            s.sy = 0;
        }
        s.w = std::min(s.w, src->w - s.sx);
        s.h = std::min(s.h, src->h - s.sy);
    }
    if (!clip)
        return s;
    int cut = clip->x - s.dx;
    if (cut > 0)
    {
        s.w -= cut;
        s.dx += cut;
        s.sx += cut;
    }
    s.w = std::min(s.w, clip->x + int(clip->w) - s.dx);
    cut = clip->y - s.dy;
    if (cut > 0)
    {
        s.h -= cut;
        s.dy += cut;
        s.sy += cut;
    }
    s.h = std::min(s.h, clip->y + int(clip->h) - s.dy);
    return s;
}

// Maps a point of the quad's own frame onto the screen: scale, then rotate
// (positive angles clockwise, y pointing down), then move to the centre.
struct Placement
{
    float ox, oy;       // where the quad's frame origin lands
    float xx, xy, yx, yy;
    void Apply(float x, float y, GLfloat* out) const
    {
        out[0] = ox + x * xx + y * yx;
        out[1] = oy + x * xy + y * yy;
    }
};

Placement PlaceQuad(const BlitState& st, const Span& s, float* baseX, float* baseY)
{
    bool identity = st.rotation == 0.0f && st.scaleX == 1.0f && st.scaleY == 1.0f;
    if (identity)
    {
        *baseX = float(s.dx);
        *baseY = float(s.dy);
        return Placement{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    }
    const float cx = std::trunc(st.centreX), cy = std::trunc(st.centreY);
    float kx = st.scaleX, ky = st.scaleY;
    if (kx == 0.0f && ky == 0.0f)
        kx = ky = 1.0f;   // no scale step at all
    const double rad = double(st.rotation) * 3.14159265358979323846 / 180.0;
    const float c = float(std::cos(rad)), sn = float(std::sin(rad));
    *baseX = -cx;
    *baseY = -cy;
    return Placement{float(s.dx) + cx, float(s.dy) + cy, c * kx, sn * kx, -sn * ky, c * ky};
}

void ApplyFilter(TextureTile& t, Uint8 filter)
{
    if (t.filter == filter)
        return;
    GLint mode = filter ? GL_LINEAR : GL_NEAREST;
    KGL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode));
    KGL(glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode));
    t.filter = filter;
}

// Draws the tiles of a texture that the span covers.
void DrawTiles(TextureRecord* tex, const Span& s, const Placement& p, float baseX, float baseY, Uint8 filter)
{
    Renderer& r = R();
    for (TextureTile& t : tex->tiles)
    {
        int x0 = std::max(s.sx, t.x), x1 = std::min(s.sx + s.w, t.x + t.w);
        int y0 = std::max(s.sy, t.y), y1 = std::min(s.sy + s.h, t.y + t.h);
        if (x0 >= x1 || y0 >= y1)
            continue;
        BindTexture(t.name);
        ApplyFilter(t, filter);
        const float qx0 = baseX + float(x0 - s.sx), qx1 = baseX + float(x1 - s.sx);
        const float qy0 = baseY + float(y0 - s.sy), qy1 = baseY + float(y1 - s.sy);
        p.Apply(qx0, qy0, r.vertices + 0);
        p.Apply(qx1, qy0, r.vertices + 2);
        p.Apply(qx1, qy1, r.vertices + 4);
        p.Apply(qx0, qy1, r.vertices + 6);
        const float u0 = float(x0 - t.x) / float(t.w), u1 = float(x1 - t.x) / float(t.w);
        const float v0 = float(y0 - t.y) / float(t.h), v1 = float(y1 - t.y) / float(t.h);
        const GLfloat uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
        std::copy(uv, uv + 8, r.texcoords);
        KGL(glDrawArrays(GL_TRIANGLE_FAN, 0, 4));
    }
}

// Components of a pixel value in a format, multiplied by the state colour.
void StateColour(const SDL_PixelFormat* f, Uint32 pixel, Uint8* r, Uint8* g, Uint8* b)
{
    SDL_GetRGB(pixel, const_cast<SDL_PixelFormat*>(f), r, g, b);
    const BlitState& st = R().state;
    *r = Multiply(*r, st.red);
    *g = Multiply(*g, st.green);
    *b = Multiply(*b, st.blue);
}

void PrepareUntextured(const SDL_PixelFormat* f, Uint32 pixel)
{
    Uint8 red, green, blue;
    StateColour(f, pixel, &red, &green, &blue);
    const Uint8 alpha = R().state.alpha;
    SetTexturing(false);
    SetBlend(alpha != 255);
    SetColour(red, green, blue, alpha);
}

} // namespace

int BackendBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect)
{
    Renderer& r = R();
    if (!src)
        return -1;
    const BlitState& st = r.state;
    const bool identity = st.rotation == 0.0f && st.scaleX == 1.0f && st.scaleY == 1.0f;
    // Only a blit that keeps its size and direction is clipped to the screen.
    Span s = ClipSpan(src, srcRect, dstRect, identity ? &r.screen->clip_rect : nullptr);
    if (s.w <= 0 || s.h <= 0)
    {
        if (dstRect)
            dstRect->w = dstRect->h = 0;
        return 0;
    }
    if (dstRect)
        *dstRect = SDL_Rect{Sint16(s.dx), Sint16(s.dy), Uint16(s.w), Uint16(s.h)};
    TextureRecord* tex = TextureFor(src);
    if (!tex)
        return -1;
    SetBlend((src->flags & (SDL_SRCALPHA | SDL_SRCCOLORKEY)) || st.alpha != 255);
    SetTexturing(true);
    const bool perPixel = (src->flags & SDL_SRCALPHA) && src->format->Amask;
    const Uint8 alpha = Multiply(perPixel ? 255 : src->format->alpha, st.alpha);
    SetColour(st.red, st.green, st.blue, alpha);
    float baseX, baseY;
    Placement p = PlaceQuad(st, s, &baseX, &baseY);
    DrawTiles(tex, s, p, baseX, baseY, st.filter);
    return 0;
}

// SDL_FillRect's rule: the rectangle (the whole screen when null) is cut to
// the clip rectangle and written back; the colour replaces what was there.
int BackendFill(SDL_Rect* rect, Uint32 color)
{
    Renderer& r = R();
    const SDL_Rect& clip = r.screen->clip_rect;
    SDL_Rect area = clip;
    if (rect)
    {
        int x0 = std::max<int>(rect->x, clip.x), y0 = std::max<int>(rect->y, clip.y);
        int x1 = std::min(rect->x + int(rect->w), clip.x + int(clip.w));
        int y1 = std::min(rect->y + int(rect->h), clip.y + int(clip.h));
        if (x1 <= x0 || y1 <= y0)
        {
            rect->w = rect->h = 0;
            return 0;
        }
        area = SDL_Rect{Sint16(x0), Sint16(y0), Uint16(x1 - x0), Uint16(y1 - y0)};
        *rect = area;
    }
    Uint8 red, green, blue;
    SDL_GetRGB(color, r.screen->format, &red, &green, &blue);
    SetTexturing(false);
    SetBlend(false);
    SetColour(red, green, blue, 255);
    const GLfloat x0 = area.x, y0 = area.y, x1 = area.x + area.w, y1 = area.y + area.h;
    const GLfloat quad[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    std::copy(quad, quad + 8, r.vertices);
    KGL(glDrawArrays(GL_TRIANGLE_FAN, 0, 4));
    return 0;
}

void BackendFlip() { SDL_GL_SwapBuffers(); }

void BackendChanged(SDL_Surface* dst) { MarkChanged(dst); }

} // namespace kelvaron_gl

using namespace kelvaron_gl;

namespace Kelvaron_GL
{

// Points and line ends sit on pixel centres: an integer vertex lies on a
// pixel corner, where the rasteriser lights the pixel above it.
void DrawPoint(int x, int y, Uint32 pixel)
{
    Renderer& r = R();
    if (!r.active)
        return;
    PrepareUntextured(r.screen->format, pixel);
    r.vertices[0] = GLfloat(x) + 0.5f;
    r.vertices[1] = GLfloat(y) + 0.5f;
    KGL(glDrawArrays(GL_POINTS, 0, 1));
}

// A line leaves out the pixel of its last end: a point adds it, so both ends
// are drawn as the software line draws them.
void DrawLine(SDL_Surface* surface, int x1, int y1, int x2, int y2, Uint32 pixel)
{
    Renderer& r = R();
    if (!r.active || !surface)
        return;
    PrepareUntextured(surface->format, pixel);
    const GLfloat line[4] = {GLfloat(x1) + 0.5f, GLfloat(y1) + 0.5f, GLfloat(x2) + 0.5f, GLfloat(y2) + 0.5f};
    std::copy(line, line + 4, r.vertices);
    KGL(glDrawArrays(GL_LINES, 0, 2));
    r.vertices[0] = line[2];
    r.vertices[1] = line[3];
    KGL(glDrawArrays(GL_POINTS, 0, 1));
    KGL(glFlush());
}

} // namespace Kelvaron_GL
