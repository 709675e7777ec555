// Screen effects and the OpenGL renderer on one picture.
//
// --mode software (the default): every filter and numbered effect of the
// screen-effects interface applied to a copy of one picture, in a 4 x 4 grid,
// after a fade of the whole screen to dark blue; the last cell is faded in
// from black to the picture.
// --mode opengl: the same picture as a texture under renderer code 64, with
// twelve sprites turning, tinted, scaled and half transparent over it, drawn
// by the main loop for --frames frames (default 90).
// --screenshot FILE saves the last frame as PNG (read back from OpenGL).
#include "Kelvaron.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

const int kWidth = 640;
const int kHeight = 400;
const int kCellW = 160, kCellH = 100;
const int kPicW = 144, kPicH = 90;

const char* Argument(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; i++)
        if (std::strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

SDL_Surface* NewSurface(int w, int h)
{
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
}

// A sunset: sky gradient, a sun, hills and a striped field.
SDL_Surface* Picture()
{
    SDL_Surface* s = NewSurface(kPicW, kPicH);
    for (int y = 0; y < kPicH; ++y)
        for (int x = 0; x < kPicW; ++x)
        {
            int r = 40 + y * 2, g = 60 + y, b = 200 - y;
            int dx = x - 100, dy = y - 35;
            if (dx * dx + dy * dy < 300)
                r = 255, g = 220, b = 60;
            int hill = 60 + int(10 * std::sin(x / 12.0));
            if (y > hill)
                r = 30 + ((x / 6 + y / 3) % 2) * 40, g = 120 + (y - hill) * 2, b = 50;
            SDL_Rect px{Sint16(x), Sint16(y), 1, 1};
            SDL_FillRect(s, &px, SDL_MapRGB(s->format, Uint8(std::min(r, 255)), Uint8(std::min(g, 255)), Uint8(b)));
        }
    return s;
}

SDL_Rect Cell(int i)
{
    return SDL_Rect{Sint16((i % 4) * kCellW + (kCellW - kPicW) / 2), Sint16((i / 4) * kCellH + (kCellH - kPicH) / 2),
                    kPicW, kPicH};
}

void ShowEffects(SDL_Surface* picture)
{
    SDL_Surface* screen = Kelvaron.screen;
    IPrimitives->BoxRGBA(screen, 0, 0, kWidth, kHeight, 200, 200, 200, 255);
    IScreenFX->FadeToColor(10, 10, 40, 400, nullptr);
    for (int i = 0; i < 15; ++i)
    {
        SDL_Surface* copy = NewSurface(kPicW, kPicH);
        SDL_BlitSurface(picture, nullptr, copy, nullptr);
        if (i == 0)
            IScreenFX->Noise(copy, 60);
        else if (i == 1)
            IScreenFX->GammaCorrect(copy, 180, 120, 90);
        else if (i == 2)
            IScreenFX->Blur(copy, 80);
        else
        {
            SDL_Surface* out = NewSurface(kPicW, kPicH);
            for (int n = 0; n < 24; ++n)   // animated effects move on with each call
                IScreenFX->RenderFX(copy, out, i - 2);
            SDL_FreeSurface(copy);
            copy = out;
        }
        SDL_Rect at = Cell(i);
        Kelvaron.Blit(copy, nullptr, screen, &at);
        SDL_FreeSurface(copy);
    }
    SDL_Rect last = Cell(15);
    IPrimitives->BoxRGBA(screen, last.x, last.y, Sint16(last.x + kPicW), Sint16(last.y + kPicH), 0, 0, 0, 255);
    IScreenFX->FadeToImage(picture, 300, &last, nullptr);
}

// Sprites: a ring on a colour key, as a texture.
SDL_Surface* Sprite()
{
    SDL_Surface* s = NewSurface(40, 40);
    Uint32 key = SDL_MapRGB(s->format, 255, 0, 255);
    SDL_FillRect(s, nullptr, key);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
        {
            int d = (x - 20) * (x - 20) + (y - 20) * (y - 20);
            if (d < 400 && (d > 150 || (x > 17 && x < 23)))
            {
                SDL_Rect px{Sint16(x), Sint16(y), 1, 1};
                SDL_FillRect(s, &px, SDL_MapRGB(s->format, Uint8(255 - x * 3), Uint8(180 + y), 255));
            }
        }
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, key);
    return s;
}

struct Scene
{
    SDL_Surface* picture;
    SDL_Surface* sprite;
    int frame, frames;
    const char* screenshot;
};

Scene gScene;

void DrawScene(int)
{
    Scene& s = gScene;
    SDL_Surface* screen = Kelvaron.screen;
    // The picture stretched over the screen.
    IScreenFX->Resize(s.picture, nullptr, 1, kWidth, kHeight, screen, nullptr);
    for (int i = 0; i < 12; ++i)
    {
        float angle = float(s.frame * 4 + i * 30);
        Kelvaron_GL::SaveBlitState();
        Kelvaron_GL::SetBlitColor(Uint8(i % 3 == 0 ? 255 : 90), Uint8(i % 3 == 1 ? 255 : 90),
                                  Uint8(i % 3 == 2 ? 255 : 90));
        Kelvaron_GL::SetBlitAlpha(Uint8(i % 2 ? 255 : 150));
        Kelvaron_GL::SetBlitCentre(20, 20);
        Kelvaron_GL::SetBlitRotation(angle);
        float scale = 0.6f + 0.15f * float(i % 6);
        Kelvaron_GL::SetBlitScale(scale, scale);
        Kelvaron_GL::SetBlitFilter(1);
        SDL_Rect at{Sint16(40 + (i % 6) * 100), Sint16(90 + (i / 6) * 150), 0, 0};
        Kelvaron.Blit(s.sprite, nullptr, screen, &at);
        Kelvaron_GL::RestoreBlitState();
    }
    // One more through the screen-effects interface: turned and zoomed about its centre.
    SDL_Rect at{Sint16(kWidth / 2 - 20), 10, 0, 0};
    IScreenFX->RotateResize(s.sprite, nullptr, 1, -s.frame * 6.0, 1.8, screen, &at);
    IPrimitives->RectangleRGBA(screen, 4, 4, kWidth - 5, kHeight - 5, 255, 255, 255, 255);
    if (++s.frame == s.frames && s.screenshot)
        IImage->SavePNG(s.screenshot, screen, 6);
}

int RunOpenGL(SDL_Surface* picture, int frames, const char* screenshot)
{
    gScene = Scene{picture, Sprite(), 0, frames, screenshot};
    Kelvaron.Surface2Texture(picture);
    Kelvaron.Surface2Texture(gScene.sprite);
    ITimeSystem->Init(0);
    ITimeSystem->SetRate(60, 30);
    Kelvaron.SetRenderCallback(DrawScene);
    while (gScene.frame < frames)
    {
        SDL_Event event;
        while (Kelvaron.Update(&event))
            if (event.type == SDL_QUIT)
                gScene.frame = frames;
    }
    Kelvaron.SetRenderCallback(nullptr);
    Kelvaron.FreeSurface(gScene.sprite);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* modeText = Argument(argc, argv, "--mode");
    const bool opengl = modeText && std::strcmp(modeText, "opengl") == 0;
    const char* framesText = Argument(argc, argv, "--frames");
    const int frames = framesText ? std::atoi(framesText) : 90;
    const char* screenshot = Argument(argc, argv, "--screenshot");
    ILogSystem.Init("effects.log", 0x02, 5, "Kelvaron effects example");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
        return 1;
    Kelvaron.caption = "Kelvaron effects";
    Kelvaron.resolutionx = kWidth;
    Kelvaron.resolutiony = kHeight;
    Kelvaron.window = 1;
    Kelvaron.renderer = opengl ? 64 : 1;
    Kelvaron.accel = opengl ? 2 : 1;
    Kelvaron.colordepth = 32;   // the dummy driver's desktop has 8 bits; OpenGL takes the display's
    if (!Kelvaron.SetVideoMode())
    {
        Kelvaron.Quit();
        return 1;
    }
    SDL_Surface* picture = Picture();
    int result = 0;
    if (opengl)
        result = RunOpenGL(picture, frames, screenshot);
    else
    {
        ShowEffects(picture);
        if (screenshot)
            IImage->SavePNG(screenshot, Kelvaron.screen, 6);
    }
    Kelvaron.FreeSurface(picture);
    Kelvaron.Quit();
    return result;
}
