// The OpenGL renderer's context set-up, state cache and blit state.
#include "Kelvaron_GL.h"
#include "Kelvaron_GL_state.h"
#include "sdk/core/internal/Render.h"
#include "sdk/core/internal/RenderGL.h"

namespace kelvaron_gl
{

// Drawing entry points of the backend (Kelvaron_Render_gl_draw.cpp and
// Kelvaron_Render_gl_read.cpp).
int BackendBlit(SDL_Surface* src, SDL_Rect* srcRect, SDL_Rect* dstRect);
int BackendFill(SDL_Rect* rect, Uint32 color);
void BackendFlip();
void BackendChanged(SDL_Surface* dst);

Renderer& R()
{
    static Renderer renderer{};
    return renderer;
}

BlitState DefaultState() { return BlitState{255, 255, 255, 255, 0, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f}; }

void SetBlend(bool on)
{
    StateCache& c = R().cache;
    if (on)
    {
        if (c.blend != 1)
            KGL(glEnable(GL_BLEND));
        if (c.blendSrc != GL_SRC_ALPHA || c.blendDst != GL_ONE_MINUS_SRC_ALPHA)
            KGL(glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA));
        c.blend = 1;
        c.blendSrc = GL_SRC_ALPHA;
        c.blendDst = GL_ONE_MINUS_SRC_ALPHA;
    }
    else if (c.blend != 0)
    {
        KGL(glDisable(GL_BLEND));
        c.blend = 0;
    }
}

void SetTexturing(bool on)
{
    StateCache& c = R().cache;
    if (c.texture2d == int(on))
        return;
    KGL(on ? glEnable(GL_TEXTURE_2D) : glDisable(GL_TEXTURE_2D));
    c.texture2d = int(on);
}

void BindTexture(GLuint name)
{
    StateCache& c = R().cache;
    if (c.bound == name)
        return;
    KGL(glBindTexture(GL_TEXTURE_2D, name));
    c.bound = name;
}

void SetColour(Uint8 r, Uint8 g, Uint8 b, Uint8 a)
{
    StateCache& c = R().cache;
    Uint32 packed = Uint32(r) | Uint32(g) << 8 | Uint32(b) << 16 | Uint32(a) << 24;
    if (c.colourKnown && c.colour == packed)
        return;
    KGL(glColor4ub(r, g, b, a));
    c.colour = packed;
    c.colourKnown = true;
}

void ForgetCache()
{
    R().cache = StateCache{-1, -1, 0, 0, 0xFFFFFFFFu, 0, false};
}

namespace
{

const kelvaron::RenderBackend kBackend = {BackendBlit, BackendFill, BackendFlip, Kelvaron_GL::ReadScreen,
                                          BackendChanged};

// Pixel-exact 2D: one unit per pixel, y down, the origin at the top-left
// corner. Vertices and texture coordinates come from the renderer's arrays.
void SetUpProjection(Renderer& r)
{
    KGL(glViewport(0, 0, r.width, r.height));
    KGL(glMatrixMode(GL_PROJECTION));
    KGL(glLoadIdentity());
    KGL(glOrtho(0.0, r.width, r.height, 0.0, -1.0, 1.0));
    KGL(glMatrixMode(GL_MODELVIEW));
    KGL(glLoadIdentity());
    KGL(glDisable(GL_DEPTH_TEST));
    KGL(glDisable(GL_CULL_FACE));   // mirrored quads turn the other way round
    KGL(glPixelStorei(GL_UNPACK_ALIGNMENT, 4));
    KGL(glPixelStorei(GL_PACK_ALIGNMENT, 4));
    KGL(glEnableClientState(GL_VERTEX_ARRAY));
    KGL(glEnableClientState(GL_TEXTURE_COORD_ARRAY));
    KGL(glVertexPointer(2, GL_FLOAT, 0, r.vertices));
    KGL(glTexCoordPointer(2, GL_FLOAT, 0, r.texcoords));
}

} // namespace

} // namespace kelvaron_gl

using namespace kelvaron_gl;

namespace kelvaron
{

void GLStart(SDL_Surface* screen)
{
    Renderer& r = R();
    ForgetTextures();   // a new context knows none of the old names
    r.active = true;
    r.screen = screen;
    r.width = screen->w;
    r.height = screen->h;
    r.state = DefaultState();
    r.saved = DefaultState();
    ForgetCache();
    GLint maxSide = 0;
    KGL(glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide));
    r.maxTexture = maxSide > 0 ? maxSide : 64;
    // The OpenGL screen surface comes with an empty clip rectangle.
    SDL_SetClipRect(screen, nullptr);
    SetUpProjection(r);
    // The drawable keeps its old size until the first swap after a mode
    // change: swap once so that drawing and read-back see the new size.
    KGL(glClearColor(0.0f, 0.0f, 0.0f, 1.0f));
    KGL(glClear(GL_COLOR_BUFFER_BIT));
    SDL_GL_SwapBuffers();
    KGL(glClear(GL_COLOR_BUFFER_BIT));
    SetRenderBackend(&kBackend);
}

void GLStop()
{
    Renderer& r = R();
    if (r.active)
        SetRenderBackend(nullptr);
    ForgetTextures();
    r.active = false;
    r.screen = nullptr;
}

bool GLActive() { return R().active; }

bool GLIsTexture(SDL_Surface* s)
{
    Renderer& r = R();
    return r.active && s != nullptr && (s == r.screen || FindRecord(s) != nullptr);
}

unsigned long GLCallCount() { return R().calls; }
unsigned long GLReadCount() { return R().reads; }

void GLSetTileLimit(int side) { R().tileLimit = side > 0 ? side : 0; }

} // namespace kelvaron

namespace Kelvaron_GL
{

void ResetBlitState() { R().state = DefaultState(); }

void SaveBlitState() { R().saved = R().state; }

// The filter is applied when a texture is bound, so putting the saved flag
// back is all that re-applying it takes.
void RestoreBlitState() { R().state = R().saved; }

void SetBlitAlpha(Uint8 alpha) { R().state.alpha = alpha; }

void SetBlitColor(Uint8 red, Uint8 green, Uint8 blue)
{
    BlitState& s = R().state;
    s.red = red;
    s.green = green;
    s.blue = blue;
}

void SetBlitCentre(float x, float y)
{
    R().state.centreX = x;
    R().state.centreY = y;
}

void SetBlitRotation(float degrees) { R().state.rotation = degrees; }

void SetBlitScale(float x, float y)
{
    R().state.scaleX = x;
    R().state.scaleY = y;
}

void SetBlitFilter(int flag)
{
    if (R().active)
        R().state.filter = (flag & 0xFF) ? 1 : 0;
}

} // namespace Kelvaron_GL
