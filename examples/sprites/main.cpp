// Animated sprites and the software cursor: sheets drawn by the program at
// start, one sprite for each animation type (Loop, Ping-Pong, One Shot) and
// each effect (flip, mirror, resize, rotate, rotate and resize), two clones
// bouncing across the window and marked when their pixels touch, and a
// software cursor that follows the mouse. Escape, closing the window or the
// seconds given with --seconds end it (the last frame goes to the PNG file
// given with --screenshot).
#include "Kelvaron.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{

const int kWidth = 640;
const int kHeight = 400;
const int kFrame = 48;

Uint32 Rgb(SDL_Surface* s, int r, int g, int b) { return SDL_MapRGB(s->format, Uint8(r), Uint8(g), Uint8(b)); }

void Disc(SDL_Surface* s, int cx, int cy, int radius, Uint32 colour)
{
    for (int y = -radius; y <= radius; y++)
    {
        int half = int(std::sqrt(double(radius * radius - y * y)));
        IPrimitives->HLineColor(s, Sint16(cx - half), Sint16(cx + half), Sint16(cy + y), colour);
    }
}

// One row of `frames` frames on a black (keyed) ground; draw(frame, x, y)
// paints frame f whose top-left corner is (x, y).
template <typename Paint>
SDL_Surface* Sheet(int frames, Paint paint)
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, kFrame * frames, kFrame, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, 0);
    for (int f = 0; f < frames; f++)
        paint(s, f, f * kFrame, 0);
    SDL_SetColorKey(s, SDL_SRCCOLORKEY, 0);
    return s;
}

SDL_Surface* BallSheet()   // a ball whose highlight goes round
{
    return Sheet(8, [](SDL_Surface* s, int f, int x, int y) {
        Disc(s, x + 24, y + 24, 20, Rgb(s, 220, 60, 40));
        double a = f * 3.14159265 / 4;
        Disc(s, x + 24 + int(11 * std::cos(a)), y + 24 + int(11 * std::sin(a)), 5, Rgb(s, 255, 220, 200));
    });
}

SDL_Surface* GemSheet()   // a diamond that grows and shrinks
{
    return Sheet(6, [](SDL_Surface* s, int f, int x, int y) {
        int r = 8 + 3 * f;
        for (int d = -r; d <= r; d++)
            IPrimitives->HLineColor(s, Sint16(x + 24 - (r - std::abs(d))), Sint16(x + 24 + (r - std::abs(d))),
                                    Sint16(y + 24 + d), Rgb(s, 40, 200 - 20 * f, 220));
    });
}

SDL_Surface* BurstSheet()   // rings spreading out once
{
    return Sheet(6, [](SDL_Surface* s, int f, int x, int y) {
        Disc(s, x + 24, y + 24, 4 + 4 * f, Rgb(s, 255, 200 - 30 * f, 40));
        Disc(s, x + 24, y + 24, 2 + 3 * f, Rgb(s, 1, 1, 1));   // not the key: a dark hole
    });
}

SDL_Surface* ArrowSheet()   // one frame: an arrow pointing right
{
    return Sheet(1, [](SDL_Surface* s, int, int x, int y) {
        IPrimitives->BoxColor(s, Sint16(x + 4), Sint16(y + 18), Sint16(x + 30), Sint16(y + 30), Rgb(s, 90, 220, 90));
        for (int d = 0; d < 16; d++)
            IPrimitives->VLineColor(s, Sint16(x + 30 + d), Sint16(y + 8 + d), Sint16(y + 40 - d), Rgb(s, 90, 220, 90));
    });
}

SDL_Surface* CursorImage()   // a white hand-made pointer on a magenta corner
{
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 20, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, nullptr, Rgb(s, 255, 0, 255));
    for (int y = 1; y < 16; y++)   // the corner pixel stays magenta: it is the key
        IPrimitives->HLineColor(s, 1, Sint16(1 + y * 2 / 3), Sint16(y), Rgb(s, 255, 255, 255));
    IPrimitives->BoxColor(s, 4, 12, 8, 20, Rgb(s, 255, 255, 255));
    return s;
}

struct Mover
{
    Kelvaron_CSprite sprite;
    float x, y, dx, dy;
};

struct Scene
{
    Kelvaron_CSprite ball, gem, burst, arrow;
    Kelvaron_CSprite fx[5];
    Mover movers[2];
    int hits = 0;
};

Scene* gScene = nullptr;

void Step(Scene& sc)
{
    for (Mover& m : sc.movers)
    {
        m.x += m.dx;
        m.y += m.dy;
        if (m.x < 24 || m.x > kWidth - 24)
            m.dx = -m.dx;
        if (m.y < 200 || m.y > kHeight - 24)
            m.dy = -m.dy;
        m.sprite.SetPosition(int(m.x), int(m.y), 1);
    }
    Mover& a = sc.movers[0];
    Mover& b = sc.movers[1];
    if (a.dx * b.dx < 0 && a.sprite.Collision(&b.sprite, Sint16(b.x), Sint16(b.y), Sint16(a.x), Sint16(a.y)))
    {
        sc.hits++;   // pixels touch: both turn back
        a.dx = -a.dx;
        b.dx = -b.dx;
    }
    if (sc.burst.IsFinished())   // start the One Shot again after a while
    {
        sc.burst.SelectAnim(0x8000);
    }
}

void Label(SDL_Surface* screen, int x, int y, int w, Uint32 colour)
{
    IPrimitives->RectangleColor(screen, Sint16(x), Sint16(y), Sint16(x + w), Sint16(y + 60), colour);
}

// Render callback: the scene is drawn afresh each frame through the SDK's
// drawing calls, so the software cursor stays right over it.
void Draw(int)
{
    Scene& sc = *gScene;
    SDL_Surface* screen = Kelvaron.screen;
    IPrimitives->BoxColor(screen, 0, 0, kWidth, kHeight, Rgb(screen, 20, 28, 52));
    IPrimitives->BoxColor(screen, 0, 180, kWidth, kHeight, Rgb(screen, 28, 40, 36));
    Kelvaron_CSprite* row[] = {&sc.ball, &sc.gem, &sc.burst};
    for (Kelvaron_CSprite* s : row)
    {
        s->Draw();
        Label(screen, s->GetPosX() - 30, s->GetPosY() - 30, 60, Rgb(screen, 70, 80, 120));
    }
    for (Kelvaron_CSprite& s : sc.fx)
    {
        s.Draw();
        Label(screen, s.GetPosX() - 36, s.GetPosY() - 30, 72, Rgb(screen, 120, 80, 70));
    }
    for (Mover& m : sc.movers)
        m.sprite.Draw();
    if (sc.movers[0].sprite.Collision(&sc.movers[1].sprite))
    {
        IPrimitives->RectangleColor(screen, Sint16(sc.movers[0].sprite.GetPosX() - 26), Sint16(sc.movers[0].sprite.GetPosY() - 26),
                                    Sint16(sc.movers[0].sprite.GetPosX() + 26), Sint16(sc.movers[0].sprite.GetPosY() + 26),
                                    Rgb(screen, 255, 255, 0));
    }
}

bool MakeSprites(Scene& sc)
{
    SDL_Surface* ball = BallSheet();
    SDL_Surface* gem = GemSheet();
    SDL_Surface* burst = BurstSheet();
    SDL_Surface* arrow = ArrowSheet();
    bool ok = sc.ball.Create(ball, "ball", kFrame, kFrame) == 1 && sc.gem.Create(gem, "gem", kFrame, kFrame) == 1 &&
              sc.burst.Create(burst, "burst", kFrame, kFrame) == 1 && sc.arrow.Create(arrow, "arrow", kFrame, kFrame) == 1;
    SDL_FreeSurface(ball);
    SDL_FreeSurface(gem);
    SDL_FreeSurface(burst);
    SDL_FreeSurface(arrow);
    if (!ok)
        return false;
    const int keep = KELVARON_ANIM_KEEP;
    // Hot spots in the middle: positions below are centres.
    sc.ball.SetAnimProperties(1, KELVARON_ANIM_LOOP, keep, 24, 24, keep, keep);
    sc.gem.SetAnimProperties(1, KELVARON_ANIM_PINGPONG, keep, 24, 24, keep, keep);
    sc.burst.SetAnimProperties(1, KELVARON_ANIM_ONESHOT, keep, 24, 24, keep, keep);
    sc.arrow.SetAnimProperties(1, keep, keep, 24, 24, keep, keep);
    sc.gem.SetAnimFactor(0.5f);
    sc.ball.SetPosition(80, 60);
    sc.gem.SetPosition(200, 60);
    sc.burst.SetPosition(320, 60);
    const struct
    {
        int type;
        double p1, p2;
    } effects[] = {{KELVARON_SPRITE_FLIP, 0, 0},
                   {KELVARON_SPRITE_MIRROR, 0, 0},
                   {KELVARON_SPRITE_RESIZE, 1.2, 0.8},
                   {KELVARON_SPRITE_ROTATE, 30, 0},
                   {KELVARON_SPRITE_ROTATERESIZE, -60, 0.75}};
    for (int i = 0; i < 5; i++)
    {
        if (sc.fx[i].Clone(&sc.arrow) != 1)
            return false;
        sc.fx[i].SetEffect(effects[i].type, 1, effects[i].p1, effects[i].p2);
        sc.fx[i].SetPosition(80 + 120 * i, 140);
    }
    Kelvaron_CSprite* all[] = {&sc.ball, &sc.gem, &sc.burst, &sc.arrow};
    for (Kelvaron_CSprite* s : all)
        s->AutoRestore(0);   // the whole scene is drawn every frame
    for (int i = 0; i < 2; i++)
    {
        Mover& m = sc.movers[i];
        if (m.sprite.Clone(i == 0 ? &sc.ball : &sc.gem) != 1)
            return false;
        m.sprite.AutoRestore(0);
        m.x = i == 0 ? 100.0f : 540.0f;
        m.y = i == 0 ? 260.0f : 300.0f;
        m.dx = i == 0 ? 11.0f : -9.0f;
        m.dy = i == 0 ? 2.0f : -1.0f;
        m.sprite.SetPosition(int(m.x), int(m.y));
    }
    sc.movers[1].sprite.SetAlpha(170);
    return true;
}

const char* Argument(int argc, char** argv, const char* name)
{
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], name) == 0)
            return argv[i + 1];
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    const char* secondsText = Argument(argc, argv, "--seconds");
    int seconds = secondsText ? atoi(secondsText) : 0;   // 0: until Escape or the window is closed
    const char* screenshot = Argument(argc, argv, "--screenshot");
    ILogSystem.Init("sprites.log", 0x02, 5, "Kelvaron sprites example");
    if (Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) != 1)
        return 1;
    Kelvaron.caption = "Kelvaron sprites";
    Kelvaron.resolutionx = kWidth;
    Kelvaron.resolutiony = kHeight;
    Kelvaron.colordepth = 32;
    Kelvaron.mtfriendly = 1;
    if (!Kelvaron.SetVideoMode())
    {
        Kelvaron.Quit();
        return 1;
    }
    ICursor->Init();
    SDL_Surface* pointer = CursorImage();
    ICursor->Select(ICursor->Create(pointer, KELVARON_CURSOR_NORMAL));
    SDL_FreeSurface(pointer);
    ICursor->SetPosition(300, 150);   // over the rotating arrow until the user moves the mouse
    int status = 1;
    {
        Scene scene;
        gScene = &scene;
        if (MakeSprites(scene))
        {
            ITimeSystem->Init(0);
            ITimeSystem->SetRate(60, 25);
            Kelvaron.SetRenderCallback(Draw);
            bool running = true;
            while (running)
            {
                Step(scene);   // one logic frame
                SDL_Event event;
                while (Kelvaron.Update(&event))
                    if (event.type == SDL_QUIT || (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE))
                        running = false;
                if (seconds > 0 && ITimeSystem->GetSeconds() >= seconds)
                    running = false;
            }
            if (screenshot)
                IImage->SavePNG(screenshot, Kelvaron.screen, 6);
            ILogSystem.Msg(0, " . Sprites example: the movers met %d times.\n", scene.hits);
            scene.ball.Info();
            status = 0;
        }
        Kelvaron.SetRenderCallback(nullptr);
        gScene = nullptr;
    }
    ICursor->Info();
    Kelvaron.Quit();
    return status;
}
