/*
 * Draws the benchmark's quads with SDL2's renderer in a process that also holds the older SDL,
 * whose functions share many names. SDL2 is therefore loaded at run time and called only through a
 * table of pointers. Open fills the table and creates window and renderer, MakeSprite adds the
 * texture, and then DrawQuads and ReadBack may run in any order. They share the window, renderer,
 * sprite and size kept at file level, which Close tears down.
 */
#include "bench_gl_sdl2.h"

#include <SDL2/SDL.h>

#include <GL/gl.h>
#include <dlfcn.h>

namespace sdl2peer
{

namespace
{

// decltype takes each signature from the SDL2 header without referring to the function, so nothing
// here has to be linked against SDL2. A new entry also needs its line in BindAll.
struct Api
{
    void* lib = nullptr;
    decltype(&SDL_Init) Init;
    decltype(&SDL_Quit) Quit;
    decltype(&SDL_GetError) GetError;
    decltype(&SDL_SetHint) SetHint;
    decltype(&SDL_CreateWindow) CreateWindow;
    decltype(&SDL_DestroyWindow) DestroyWindow;
    decltype(&SDL_CreateRenderer) CreateRenderer;
    decltype(&SDL_DestroyRenderer) DestroyRenderer;
    decltype(&SDL_CreateTexture) CreateTexture;
    decltype(&SDL_DestroyTexture) DestroyTexture;
    decltype(&SDL_UpdateTexture) UpdateTexture;
    decltype(&SDL_SetTextureBlendMode) SetTextureBlendMode;
    decltype(&SDL_SetTextureColorMod) SetTextureColorMod;
    decltype(&SDL_SetTextureAlphaMod) SetTextureAlphaMod;
    decltype(&SDL_RenderCopyEx) RenderCopyEx;
    decltype(&SDL_RenderFlush) RenderFlush;
    decltype(&SDL_RenderReadPixels) RenderReadPixels;
    decltype(&SDL_GL_MakeCurrent) MakeCurrent;
};

Api api;
SDL_Window* window = nullptr;
SDL_Renderer* renderer = nullptr;
SDL_Texture* sprite = nullptr;
int width = 0, height = 0;

// F is deduced as the pointer type of the field, so the looked-up address gets the right
// signature. False means the library has no such symbol.
template <class F>
bool Bind(F* f, const char* name)
{
    *f = reinterpret_cast<F>(dlsym(api.lib, name));
    return *f != nullptr;
}

bool BindAll()
{
    // Stops at the first missing name and leaves the later pointers null, so the table is usable
    // only if this returns true.
    return Bind(&api.Init, "SDL_Init") && Bind(&api.Quit, "SDL_Quit") && Bind(&api.GetError, "SDL_GetError") &&
           Bind(&api.SetHint, "SDL_SetHint") && Bind(&api.CreateWindow, "SDL_CreateWindow") &&
           Bind(&api.DestroyWindow, "SDL_DestroyWindow") && Bind(&api.CreateRenderer, "SDL_CreateRenderer") &&
           Bind(&api.DestroyRenderer, "SDL_DestroyRenderer") && Bind(&api.CreateTexture, "SDL_CreateTexture") &&
           Bind(&api.DestroyTexture, "SDL_DestroyTexture") && Bind(&api.UpdateTexture, "SDL_UpdateTexture") &&
           Bind(&api.SetTextureBlendMode, "SDL_SetTextureBlendMode") &&
           Bind(&api.SetTextureColorMod, "SDL_SetTextureColorMod") &&
           Bind(&api.SetTextureAlphaMod, "SDL_SetTextureAlphaMod") && Bind(&api.RenderCopyEx, "SDL_RenderCopyEx") &&
           Bind(&api.RenderFlush, "SDL_RenderFlush") && Bind(&api.RenderReadPixels, "SDL_RenderReadPixels") &&
           Bind(&api.MakeCurrent, "SDL_GL_MakeCurrent");
}

} // namespace

bool Open(int w, int h, std::string* why)
{
    // RTLD_LOCAL keeps SDL2's names out of the global scope, and RTLD_DEEPBIND makes SDL2 find its
    // own functions first. Without the latter its internal calls could land in the same-named
    // functions of the older SDL.
    api.lib = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL | RTLD_DEEPBIND);
    // The comma expression stores the reason and then returns false, as in the checks below.
    if (!api.lib)
        return *why = "SDL2 is not installed (libsdl2-2.0-0)", false;
    if (!BindAll())
        return *why = "SDL2 lacks an entry point this benchmark uses", false;
    if (api.Init(SDL_INIT_VIDEO) != 0)
        return *why = std::string("SDL2 video: ") + api.GetError(), false;
    // The same OpenGL as the renderer under test.
    api.SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    window = api.CreateWindow("sdl2 peer", 0, 0, w, h, SDL_WINDOW_OPENGL);
    // A failed window also leaves the renderer null, so one check reports both.
    renderer = window ? api.CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED) : nullptr;
    if (!renderer)
        return *why = std::string("SDL2 renderer: ") + api.GetError(), false;
    width = w;
    height = h;
    return true;
}

bool MakeSprite(const std::uint8_t* rgba, int w, int h, std::uint8_t alpha, std::uint8_t r, std::uint8_t g,
                std::uint8_t b)
{
    // On a little-endian machine this packed format lies in memory as R, G, B, A, the order of the
    // incoming bytes. Rows are expected without padding, w * 4 bytes each.
    sprite = api.CreateTexture(renderer, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STATIC, w, h);
    if (!sprite || api.UpdateTexture(sprite, nullptr, rgba, w * 4) != 0)
        return false;
    api.SetTextureBlendMode(sprite, SDL_BLENDMODE_BLEND);
    api.SetTextureColorMod(sprite, r, g, b);
    api.SetTextureAlphaMod(sprite, alpha);
    return true;
}

void DrawQuads(int count, int frame)
{
    // SDL2 remembers which context it made current last; another library's
    // context may be current now, so let it make its own current again.
    api.MakeCurrent(window, nullptr);
    // Position and angle follow the same formulas as the other quad benchmarks, with 64 as the
    // sprite's side.
    for (int i = 0; i < count; ++i)
    {
        SDL_Rect at{(i * 37) % (width - 64), (i * 53) % (height - 64), 64, 64};
        // The null centre turns the quad about its middle, as the OpenGL benchmark does by setting
        // 32, 32.
        api.RenderCopyEx(renderer, sprite, nullptr, &at, double((i * 7 + frame) % 360), nullptr, SDL_FLIP_NONE);
    }
    // SDL2 batches its draws. They must be flushed to OpenGL first, or glFinish would not wait for
    // them.
    api.RenderFlush(renderer);
    glFinish();
}

void ReadBack(std::vector<std::uint8_t>* out)
{
    // Needed for the same reason as in DrawQuads.
    api.MakeCurrent(window, nullptr);
    // 640 x 480 x 4 = 1,228,800 bytes; later calls with the same vector find the size right.
    out->resize(std::size_t(width) * std::size_t(height) * 4);
    api.RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, out->data(), width * 4);
}

void Close()
{
    if (!api.lib)
        return;
    // Children before parents: the texture belongs to the renderer and the renderer to the window,
    // and SDL2 quits last.
    if (sprite)
        api.DestroyTexture(sprite);
    if (renderer)
        api.DestroyRenderer(renderer);
    if (window)
        api.DestroyWindow(window);
    api.Quit();
    sprite = nullptr;
    renderer = nullptr;
    window = nullptr;
}

} // namespace sdl2peer
