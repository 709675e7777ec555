// The sprite's description in the log.
#include "Kelvaron_CSprite.h"

#include "Kelvaron_CSprite_state.h"
#include "Kelvaron_ILogSystem.h"

#include <cmath>

using kelvaron::SpriteAnim;

namespace
{

// Gives null for a code it does not know, so InfoAnim has to test the word before handing it to a
// %s.
const char* StateWord(int code)
{
    switch (code)
    {
    case KELVARON_STATE_NORMAL: return "Normal";
    case KELVARON_STATE_UP: return "Up";
    case KELVARON_STATE_DOWN: return "Down";
    case KELVARON_STATE_LEFT: return "Left";
    case KELVARON_STATE_RIGHT: return "Right";
    case KELVARON_STATE_UPLEFT: return "UpLeft";
    case KELVARON_STATE_UPRIGHT: return "UpRight";
    case KELVARON_STATE_DOWNLEFT: return "DownLeft";
    case KELVARON_STATE_DOWNRIGHT: return "DownRight";
    default: return nullptr;
    }
}

// Types other than the two named read as Loop, just as Advance plays them through its default
// case.
const char* TypeWord(int type)
{
    switch (type)
    {
    case KELVARON_ANIM_PINGPONG: return "Ping-Pong";
    case KELVARON_ANIM_ONESHOT: return "One Shot";
    default: return "Loop";
    }
}

void InfoAlphaAndKey(const SDL_Surface* s)
{
    // With SDL_SRCALPHA set, an alpha of exactly 255 is logged as per-pixel; a lower one, say 128,
    // is printed as the surface-wide value.
    if ((s->flags & SDL_SRCALPHA) && s->format->alpha == 255)
        ILogSystem.Msg(0, "      -> Alpha blending: per-pixel");
    else if (s->flags & SDL_SRCALPHA)
        ILogSystem.Msg(0, "      -> Alpha blending: per-surface (%d)", s->format->alpha);
    else
        ILogSystem.Msg(0, "      -> Alpha blending: disabled");
    // At 8 bits the key is a palette index and prints as it is; at other depths it is a packed
    // pixel that SDL_GetRGB splits using the surface's format.
    if ((s->flags & SDL_SRCCOLORKEY) && s->format->BitsPerPixel == 8)
        ILogSystem.Msg(0, " - Colorkey: palette color number %d\n", int(s->format->colorkey));
    else if (s->flags & SDL_SRCCOLORKEY)
    {
        Uint8 r, g, b;
        SDL_GetRGB(s->format->colorkey, s->format, &r, &g, &b);
        ILogSystem.Msg(0, " - Colorkey: RGB(%d,%d,%d)\n", r, g, b);
    }
    else
        ILogSystem.Msg(0, " - Colorkey: disabled\n");
}

void InfoAnim(const SpriteAnim& a)
{
    // The state code sits above the low byte and a 0-based number inside it: 513 is 2 × 256 + 1,
    // so code 2, shown as number 2.
    const char* state = StateWord(a.id >> 8);
    if (state)
        ILogSystem.Msg(0, "      -> State animation %s(%d) - Type ", state, (a.id & 0xFF) + 1);
    else
        ILogSystem.Msg(0, "  . [CSprite::Info()] unknown state %d.", a.id);
    ILogSystem.Msg(0, "%s. Status: %d - Number of frames: %d - Current frame: %d", TypeWord(a.type), a.id, a.frames,
                   a.current);
    // The end is one past the last 0-based frame, which equals the 1-based number of that last
    // frame: start 0 and end 4 print as 1 and 4.
    ILogSystem.Msg(0, ". HotSpot X: %d - HotSpot Y: %d - Start frame: %d - End frame: %d", a.hotX, a.hotY, a.start + 1,
                   a.end);
    for (std::size_t f = 0; f < a.times.size(); f++)
        ILogSystem.Msg(0, ". Frame %d - Time %d ms ", int(f) + 1, int(a.times[f]));
    ILogSystem.Msg(0, "\n");
}

} // namespace

void Kelvaron_CSprite::Info()
{
    if (st_->status == 0)
        return ILogSystem.Msg(0, "\n . Sprite information: current sprite is empty.\n");
    if (!SpriteValidateClone(st_))
        return;
    // A clone shares its master's sheet, which may still carry the key and alpha of the other
    // sprite, so this sprite's own are applied before the surface is described.
    SpriteApplyKeyAndAlpha(st_);
    const SDL_Surface* s = st_->sheet->surface;
    ILogSystem.Msg(0, "\n . Sprite information of '%s':\n", st_->name);
    ILogSystem.Msg(0, "      -> Surface of %d Kb located at %s\n", s->pitch * s->h / 1024,
                   (s->flags & SDL_HWSURFACE) ? "video memory" : "system memory");
    ILogSystem.Msg(0, "      -> AutoRestore: %s - Sprite type: %s - Special Effect: %s\n", st_->autoRestore ? "On" : "Off",
                   st_->kind == 1 ? "Master" : "Slave", st_->effect ? "Yes" : "None");
    ILogSystem.Msg(0, "      -> Frame size: %dx%d - Color depth: %dbits - Position: (%d,%d)\n", st_->frameW, st_->frameH,
                   s->format->BitsPerPixel, int(st_->x), int(st_->y));
    InfoAlphaAndKey(s);
    ILogSystem.Msg(0, "      -> Number of animations: %d - Current animation: %d\n", int(st_->anims.size()),
                   st_->current + 1);
    for (const SpriteAnim& a : st_->anims)
        InfoAnim(a);
    ILogSystem.Msg(0, "\n");
}
