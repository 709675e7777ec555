// The widget report written into the log.
#include "Kelvaron_IButton.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_CTile.h"
#include "Kelvaron_IButton_state.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <cstdio>
#include <string>

namespace
{

using namespace kelvaron;

// Writes a readable report on the widgets to the log and returns their total; it changes no
// widget. ButtonInfo counts first, then either logs one widget through LogButton or walks masters
// and layers through LogEverything. Tile details are logged with the master or a plain widget,
// while a clone only names its master. The memory figures rest on the sharing of tiles between
// clones.
const char* TypeName(int type)
{
    switch (type)
    {
    case KELVARON_BUTTON_NORMAL: return "Normal button";
    case KELVARON_BUTTON_ICON: return "Icon (deprecated)";
    case KELVARON_BUTTON_COMPLEX: return "Complex button";
    case KELVARON_BUTTON_SLIDER: return "Slider";
    case KELVARON_BUTTON_PROGRESS: return "Progress bar";
    case KELVARON_BUTTON_CHECK: return "Check button";
    case KELVARON_BUTTON_INPUT: return "Input box";
    default: return "Unknown";
    }
}

const char* StateName(int state)
{
    switch (state)
    {
    case KELVARON_BUTTON_STATE_NORMAL: return "Normal";
    case KELVARON_BUTTON_STATE_SELECTED: return "Selected";
    case KELVARON_BUTTON_STATE_PRESSED: return "Pressed";
    case KELVARON_BUTTON_STATE_ACTION: return "Action";
    case KELVARON_BUTTON_STATE_DISABLED: return "Disabled";
    default: return "Unknown";
    }
}

// Indexed by the internal role index, not by the KELVARON_TILE_ bits, so the order must follow the
// kRole constants.
const char* const kRoleLabel[kRoleCount] = {"Normal", "Select", "Press", "Off"};

// Bytes of pixels of the widget's tiles (pitch × height each).
long TileBytes(const ButtonRecord* b)
{
    // Pitch is used instead of width because rows can be padded: pitch 92 and height 10 add 920
    // bytes. The tile set itself must exist; single tiles may be missing.
    long sum = 0;
    for (Kelvaron_CTile* t : b->tiles->tile)
        if (t && t->GetSurface())
            sum += long(t->GetSurface()->pitch) * t->GetSurface()->h;
    return sum;
}

void LogTiles(const ButtonRecord* b)
{
    for (int r = 0; r < kRoleCount; r++)
    {
        Kelvaron_CTile* t = b->tiles->tile[r];
        SDL_Surface* s = t ? t->GetSurface() : 0;
        // Roles without a tile are passed over.
        if (!s)
            continue;
        // Alpha 256 stands for per-pixel alpha, 255 for none, and lower values for one alpha over
        // the whole surface.
        int alpha = t->GetAlpha(), key = t->GetColorKey();
        char alphaText[32], keyText[32];
        if (alpha == 256)
            std::snprintf(alphaText, sizeof(alphaText), "per-pixel");
        else if (alpha < 255)
            std::snprintf(alphaText, sizeof(alphaText), "per-surface (%d)", alpha);
        else
            std::snprintf(alphaText, sizeof(alphaText), "disabled");
        if (key == -1)
            std::snprintf(keyText, sizeof(keyText), "disabled");
        else
        {
            Uint8 kr, kg, kb;
            // The key is a pixel value in the tile's own format, so it needs that format to become
            // RGB: 0xF81F on a 5-6-5 surface reads as 255, 0, 255.
            SDL_GetRGB(Uint32(key), s->format, &kr, &kg, &kb);
            std::snprintf(keyText, sizeof(keyText), "RGB(%d,%d,%d)", kr, kg, kb);
        }
        ILogSystem.Msg(5, "     %s tile: %.1f KB in %s, %dx%d %d bpp, alpha %s, color key %s\n", kRoleLabel[r],
                       double(long(s->pitch) * s->h) / 1024.0,
                       (s->flags & SDL_HWSURFACE) ? "video memory" : "system memory", s->w, s->h,
                       s->format->BitsPerPixel, alphaText, keyText);
    }
}

// Mask 5 gives "left right "; mask 0 gives an empty string.
std::string MaskWords(Uint32 mask)
{
    std::string w;
    if (mask & 1)
        w += "left ";
    if (mask & 2)
        w += "middle ";
    if (mask & 4)
        w += "right ";
    return w;
}

void LogButton(const ButtonRecord* b, bool master)
{
    // Counts what the clones would need with tiles of their own, less the one shared set: 3 clones
    // of a 10 KB set save 20 KB. Without clones the formula would turn negative, hence the test.
    if (master)
        ILogSystem.Msg(5, "   '%s' ID %d: %d clones, saved memory %.1f KB\n", b->name, b->id, b->masterLink,
                       b->masterLink > 0 ? double((b->masterLink - 1) * TileBytes(b)) / 1024.0 : 0.0);
    else
        ILogSystem.Msg(5, "   '%s' ID %d\n", b->name, b->id);
    ILogSystem.Msg(5, "     %s, %s, position (%d,%d), select color 0x%x, state %s, last state %s\n", TypeName(b->type),
                   b->visible ? "visible" : "invisible", b->x, b->y, b->colorSelect, StateName(b->state),
                   StateName(b->lastState));
    if (b->type == KELVARON_BUTTON_INPUT)
        ILogSystem.Msg(5, "     font '%s', text '%s'\n", b->font && b->font->GetName() ? b->font->GetName() : "none",
                       b->text);
    else
        ILogSystem.Msg(5, "     range %d, value %d\n", b->range, b->value);
    // Both key 0 and a key without a name are logged as "none".
    const char* keyName = b->key ? Kelvaron.GetKeyName(b->key) : 0;
    // The temporary string lives until the call has ended, so c_str() stays valid for the log.
    ILogSystem.Msg(5, "     key %s, mouse buttons %s\n", keyName ? keyName : "none", MaskWords(b->mouseMask).c_str());
    // Logging the shared tiles for each clone would repeat them. A clone whose master was removed
    // shows MasterID 0.
    if (b->clone)
        ILogSystem.Msg(5, "     Cloned button. MasterID '%d'.\n", b->masterLink);
    else
        LogTiles(b);
}

// Clones are a part of working, not an addition to it.
struct Totals
{
    int masters, clones, working;
};

Totals Count(const ButtonState* s)
{
    Totals t = {0, 0, 0};
    // Each slot adds 1 when in use and 0 when free.
    for (const ButtonRecord& m : s->masters)
        t.masters += !m.free;
    for (const auto& layer : s->buttons)
        for (const ButtonRecord& b : layer)
            if (!b.free)
            {
                t.working++;
                t.clones += b.clone;
            }
    return t;
}

void LogEverything(ButtonState* s, const Totals& t)
{
    ILogSystem.Msg(5, " Masters: %d, clones: %d, working buttons: %d, current layer: %d\n", t.masters, t.clones,
                   t.working, s->layer);
    ILogSystem.Msg(5, " Master buttons:\n");
    if (t.masters == 0)
        ILogSystem.Msg(5, " None\n");
    long saved = 0;
    for (const ButtonRecord& m : s->masters)
        if (!m.free)
        {
            LogButton(&m, true);
            // Same formula as in LogButton; masters without clones are left out so they cannot
            // lower the sum.
            if (m.masterLink > 0)
                saved += (m.masterLink - 1) * TileBytes(&m);
        }
    if (t.masters > 0)
        ILogSystem.Msg(5, " Total saved memory: %.1f KB\n", double(saved) / 1024.0);
    // Hidden layers are listed too, with their widgets.
    for (int layer = 0; layer < kButtonLayers; layer++)
    {
        ILogSystem.Msg(5, " Layer %d: %s\n", layer, s->layerVisible[layer] ? "Visible" : "Hidden");
        for (const ButtonRecord& b : s->buttons[layer])
            if (!b.free)
                LogButton(&b, false);
    }
}

} // namespace

namespace kelvaron
{

int ButtonInfo(ButtonState* s, int id)
{
    Totals t = Count(s);
    // Negative IDs are commands, not widgets, and are not looked up.
    const ButtonRecord* one = id >= 0 ? ButtonInUse(s, id) : 0;
    // Only -1 or an ID in use gets past this line; all others return the total without touching
    // the log.
    if (id == -2 || (id >= 0 && !one) || id < -2)
        return t.masters + t.clones + t.working;   // an ID naming nothing logs nothing
    ILogSystem.Msg(5, "\n . IButton information:\n");
    if (one)
        LogButton(one, id >= kButtonMasterBase);
    else
        LogEverything(s, t);
    // The total covers all widgets even when one was asked for, and a clone counts twice, as clone
    // and as working button: one master with two clones gives 1 + 2 + 2 = 5.
    return t.masters + t.clones + t.working;
}

} // namespace kelvaron
