#ifndef KELVARON_GL_STATE_H
#define KELVARON_GL_STATE_H

// Private state of the OpenGL renderer, shared by its sources.
//
// Textures: the registry maps a surface to its record, and the surface's
// spare field `unused1` carries the record's serial number. SDL zeroes that
// field in every surface it creates, so a freed surface whose address comes
// back for a new one no longer matches and its stale record is dropped. The
// surface keeps its own pixels: the texture is a copy, uploaded again when a
// draw through the library changed them or when a new context lost them.
#include <GL/gl.h>
#include <SDL.h>

#include <unordered_map>
#include <vector>

namespace kelvaron_gl
{

struct BlitState
{
    Uint8 alpha;            // multiplier of every quad's alpha
    Uint8 red, green, blue; // multipliers of vertex colours
    Uint8 filter;           // 1 linear, 0 nearest
    float centreX, centreY; // from the destination's top-left corner, pixels
    float scaleX, scaleY;
    float rotation;         // degrees, clockwise on the screen
};

// One texture holding a part of a surface (surfaces larger than the largest
// texture are split into a grid of them).
struct TextureTile
{
    GLuint name;            // 0: not uploaded in this context
    int x, y, w, h;         // the part of the surface, pixels
    Uint8 filter;           // filter the texture's parameters are set to
};

struct TextureRecord
{
    Uint32 serial;          // also in the surface's unused1 while the record is its own
    std::vector<TextureTile> tiles;
    Uint32 keyFlag, key;    // colour key baked in as alpha 0 at the last upload
    bool stale;             // pixels changed, or the context was replaced
};

// What the renderer last told OpenGL; -1 / 0xFFFFFFFF: unknown.
struct StateCache
{
    int blend;              // GL_BLEND enabled
    int texture2d;          // GL_TEXTURE_2D enabled
    GLenum blendSrc, blendDst;
    GLuint bound;           // texture bound last
    Uint32 colour;          // RGBA bytes of the current vertex colour
    bool colourKnown;
};

struct Renderer
{
    bool active;                  // a context exists (OpenGL mode)
    SDL_Surface* screen;          // borrowed: the display surface
    int width, height;            // pixels
    int maxTexture;               // largest texture side OpenGL takes
    int tileLimit;                // largest side the renderer uses (tests lower it)
    BlitState state, saved;
    StateCache cache;
    std::unordered_map<SDL_Surface*, TextureRecord*> records;   // records owned
    Uint32 nextSerial;            // never 0
    TextureRecord scratch;        // temporary uploads of surfaces without a texture
    GLfloat vertices[8];          // client arrays, bound once per context
    GLfloat texcoords[8];
    unsigned long calls;          // OpenGL calls made by the renderer
    unsigned long reads;          // of them, reads of the screen's pixels

    // Records of surfaces freed without the library's FreeSurface stay until
    // their address is looked up again; the last ones go with the process.
    ~Renderer()
    {
        for (auto& entry : records)
            delete entry.second;
    }
};

Renderer& R();

// Every OpenGL call of the renderer goes through this, so the calls per blit
// can be counted.
#define KGL(call) (++kelvaron_gl::R().calls, (call))

BlitState DefaultState();

// Cache-aware switches.
void SetBlend(bool on);
void SetTexturing(bool on);
void BindTexture(GLuint name);
void SetColour(Uint8 r, Uint8 g, Uint8 b, Uint8 a);
void ForgetCache();

// Textures.
TextureRecord* FindRecord(SDL_Surface* s);
// The record to draw s with: its persistent texture (uploaded again when
// stale) or the scratch record holding a temporary upload. Null on failure.
TextureRecord* TextureFor(SDL_Surface* s);
void ForgetTextures();                 // the context is gone: names are void
void MarkChanged(SDL_Surface* s);

// a × m × 258 >> 16: maps 255 × 255 to 255.
inline Uint8 Multiply(unsigned a, unsigned m) { return Uint8((a * m * 258u) >> 16); }

} // namespace kelvaron_gl

#endif
