// The window base: lifecycle, visibility and its fade, the text lines, the
// features and the built-in font.
#include "Kelvaron_cSimpleWin.h"
#include "Kelvaron_cSimpleWin_state.h"

#include "Kelvaron_CFont.h"
#include "Kelvaron_IImage.h"
#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"
#include "Kelvaron_Main_input.h"
#include "Kelvaron_SurfaceCodec.h"

#include <cstdio>
#include <vector>

namespace
{

// The console font strip: 899 x 14 RGB, marked by the font itself.
const unsigned char kBuiltinFont[] = {
#include "gui/console_font.inc"
};
const char kBuiltinFontName[] = "Kelvaron console 7x13";

// Resize in the background source holds the same two limits; lowering only those would let a
// window shrink to a size that Enable refuses.
const int kMinWidth = 150;
const int kMinHeight = 100;
const int kFadeMs = 1000;

} // namespace

// Lines enter at the back and leave at the front: with a bound of 3, a fourth line pushes out the
// first. The flag set here is what later makes WinRedrawIfDirty ask for a redraw.
void WinLines::Append(std::string&& line)
{
    std::lock_guard<std::mutex> hold(lock_);
    lines_.push_back(std::move(line));
    while (lines_.size() > max_)
        lines_.pop_front();
    dirty_ = true;
}

void WinLines::Clear()
{
    std::lock_guard<std::mutex> hold(lock_);
    lines_.clear();
    dirty_ = true;
}

int WinLines::Size()
{
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(lines_.size());
}

std::string WinLines::At(int index)
{
    std::lock_guard<std::mutex> hold(lock_);
    if (index < 0 || static_cast<std::size_t>(index) >= lines_.size())
        return std::string();
    return lines_[index];
}

std::vector<std::string> WinLines::Newest(int count)
{
    std::lock_guard<std::mutex> hold(lock_);
    std::vector<std::string> out;
    int n = static_cast<int>(lines_.size());
    // Counts back from the end: with 5 lines and a count of 3 it copies indexes 4, 3 and 2. A
    // count of zero or less gives an empty result.
    for (int k = 1; k <= count && k <= n; k++)
        out.push_back(lines_[static_cast<std::size_t>(n - k)]);
    return out;
}

void WinLines::SetMax(int lines)
{
    std::lock_guard<std::mutex> hold(lock_);
    // Zero and negative bounds become 1 before the cast, which would otherwise turn a negative
    // into a huge unsigned bound.
    max_ = lines < 1 ? 1 : static_cast<std::size_t>(lines);
    while (lines_.size() > max_)
        lines_.pop_front();
}

int WinLines::Max()
{
    std::lock_guard<std::mutex> hold(lock_);
    return static_cast<int>(max_);
}

int WinTicks() { return kelvaron::InputTicks(Kelvaron, static_cast<int>(SDL_GetTicks())); }

// The caller owns the returned font. Null means no image interface, a strip that did not load, or
// a font that could not be made from it.
Kelvaron_CFont* WinBuiltinFont()
{
    if (!IImage)
        return 0;
    // The strip keeps its own format: a font cannot be made from an 8-bit
    // screen's palette, and the font converts itself once it is made.
    int was = kelvaron::SetAutomaticConversion(0);
    SDL_Surface* strip = IImage->LoadPNG(kBuiltinFont, static_cast<int>(sizeof(kBuiltinFont)));
    // Restored before the result is looked at, so the failing path puts the caller's setting back
    // too.
    kelvaron::SetAutomaticConversion(was);
    if (!strip)
        return 0;
    Kelvaron_CFont* font = new Kelvaron_CFont();
    int made = font->Create(strip);
    // The strip is released whether or not Create succeeded; the result was saved first for the
    // test below.
    SDL_FreeSurface(strip);
    if (made != Kelvaron_CFont::kCreated)
    {
        delete font;
        return 0;
    }
    font->SetName(kBuiltinFontName);
    font->SetCursorChar('_');
    return font;
}

void WinRedrawIfDirty(SimpleWinState* w)
{
    // TakeDirty reads and clears the flag in one atomic step. Ten lines added since the last call
    // cost one request, and a line added after the exchange raises the flag again for the next
    // call.
    if (w->lines.TakeDirty())
        Kelvaron.RenderNeeded(1);
}

// The parentheses zero the state before its members are constructed, so both surfaces, the
// features and the fade fields start at zero. Enable and the destructor rely on the null surfaces.
cSimpleWin::cSimpleWin(const char* title) : st_(new SimpleWinState())
{
    st_->rect.x = 0;
    st_->rect.y = 0;
    st_->rect.w = kMinWidth;
    st_->rect.h = kMinHeight;
    st_->visibility = kHidden;
    st_->alpha = 128;
    st_->enabled = 0;
    // AddLine compares against this thread to decide whether it may request a redraw itself.
    st_->owner = SDL_ThreadID();
    if (title)
        st_->title = title;
    st_->font = WinBuiltinFont();
    if (st_->font)
        st_->font->SetAlpha(st_->alpha);
    st_->lines.SetMax(kDefaultMaxLines);
}

cSimpleWin::~cSimpleWin()
{
    if (st_->background)
        SDL_FreeSurface(st_->background);
    if (st_->bgImage)
        SDL_FreeSurface(st_->bgImage);
    delete st_->font;
    delete st_;
    st_ = 0;
}

// The checks run in order and only the first that fails is logged. A failed check leaves the
// enabled flag as it was, and without a screen nothing is logged at all.
void cSimpleWin::Enable()
{
    if (!Kelvaron.screen)
        return;
    // The three warnings start with a middle dot (0xB7), not a full stop.
    if (st_->rect.w < kMinWidth || st_->rect.h < kMinHeight)
        ILogSystem.Msg(2, " \xB7 [SimpleWin] Warning: the window size is too small (%dx%d)\n", st_->rect.w,
                       st_->rect.h);
    else if (!st_->background)
        ILogSystem.Msg(2, " \xB7 [SimpleWin] Warning: a background image or color is needed for the window\n");
    else if (!st_->font)
        ILogSystem.Msg(2, " \xB7 [SimpleWin] Warning: a font is needed for the window\n");
    else
        st_->enabled = 1;
}

void cSimpleWin::Disable() { st_->enabled = 0; }

unsigned char cSimpleWin::IsEnabled() const { return st_->enabled; }

// Starts a fade that Frame then carries out, or switches at once under kNoFade. Negative values
// hide, just as 0 does.
void cSimpleWin::SetVisible(signed char show)
{
    if (!st_->enabled)
        return;
    bool on = show > 0;
    if (st_->features & kNoFade)
        st_->visibility = on ? kShown : kHidden;
    else
    {
        unsigned char v = st_->visibility;
        // A running fade is not reversed: requests made during it are dropped until Frame has
        // finished it. Asking for the state already reached does nothing either.
        if (v == kFadingIn || v == kFadingOut || (on && v == kShown) || (!on && v == kHidden))
            return;
        // The fade-in starts from transparent; the stored alpha is where it ends.
        st_->visibility = on ? kFadingIn : kFadingOut;
        // Makes the next Frame take its own time as the start, so a delay before that step does
        // not shorten the fade.
        st_->fadeRunning = false;
        if (on)
            ApplyAlpha(0);
    }
    // Reached only with kNoFade. An earlier fade-out may have left the surfaces at alpha 0, so the
    // stored alpha is applied again.
    if (st_->visibility == kShown)
        ApplyAlpha(-1);
    Kelvaron.RenderNeeded(1);
}

// While a fade runs the state is not kHidden, so this asks to hide; SetVisible ignores that unless
// kNoFade is set.
void cSimpleWin::ToggleVisible() { SetVisible(st_->visibility == kHidden ? 1 : 0); }

signed char cSimpleWin::GetVisible() const { return static_cast<signed char>(st_->visibility); }

void cSimpleWin::SetTitle(const char* title)
{
    if (title)
        st_->title = title;
}

const char* cSimpleWin::GetTitle() const { return st_->title.c_str(); }

// Turns pending lines into a redraw request, then moves a fade on by the time elapsed since its
// first step. It returns 1 even on the step that ends a fade-out; the next call returns 0.
int cSimpleWin::Frame()
{
    SimpleWinState* w = st_;
    if (!w->enabled || w->visibility == kHidden)
        return 0;
    WinRedrawIfDirty(w);
    if (w->visibility != kFadingIn && w->visibility != kFadingOut)
        return 1;
    w->fadeNow = WinTicks();
    if (!w->fadeRunning)
    {
        w->fadeRunning = true;
        w->fadeStart = w->fadeNow;
    }
    int elapsed = w->fadeNow - w->fadeStart;
    bool in = w->visibility == kFadingIn;
    if (elapsed > kFadeMs)
    {
        w->visibility = in ? kShown : kHidden;
        w->fadeRunning = false;
        ApplyAlpha(in ? -1 : 0);
    }
    else
    {
        // With a stored alpha of 128 and 250 ms elapsed, part is 32: a fade-in applies 32, a
        // fade-out 96. At exactly 1000 ms part equals the stored alpha, and the step after that
        // changes the state.
        int part = elapsed * w->alpha / kFadeMs;
        ApplyAlpha(in ? part : w->alpha - part);
    }
    Kelvaron.RenderNeeded(1);
    return 1;
}

// Sets the alpha in use on background and font together and leaves the stored one alone, so a fade
// can always find its end value.
void cSimpleWin::ApplyAlpha(int alpha)
{
    int a = alpha < 0 ? st_->alpha : (alpha > 255 ? 255 : alpha);
    // At 255 the blend flag is dropped, so the background is copied as opaque instead of blended.
    if (st_->background)
        SDL_SetAlpha(st_->background, a == 255 ? 0 : SDL_SRCALPHA, static_cast<Uint8>(a));
    if (st_->font)
        st_->font->SetAlpha(a);
}

void cSimpleWin::SetAlpha(unsigned char alpha)
{
    if (!st_->enabled)
        return;
    st_->alpha = alpha < 64 ? 64 : alpha;
    // A fade in progress keeps its own alpha and ends at the stored one.
    if (st_->visibility != kFadingIn && st_->visibility != kFadingOut)
        ApplyAlpha(-1);
}

unsigned char cSimpleWin::GetAlpha() const { return st_->alpha; }

int cSimpleWin::Features(int value)
{
    // The bits are flipped, not set: features 4 with value 5 become 1. Passing the same value
    // twice restores the old features.
    if (value != -1)
        st_->features = static_cast<unsigned char>(st_->features ^ value);
    return st_->features;
}

void cSimpleWin::SetFeatures(int value) { st_->features = static_cast<unsigned char>(value); }

void cSimpleWin::Print(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    VPrint(format, args);
    va_end(args);
}

void cSimpleWin::VPrint(const char* format, va_list args)
{
    if (!st_->enabled || !format)
        return;
    va_list sizing;
    // The measuring call uses up its argument list, so it gets a copy and args stays unread for
    // the formatting call.
    va_copy(sizing, args);
    int n = vsnprintf(0, 0, format, sizing);
    va_end(sizing);
    if (n < 0)
        return;
    // The measured length leaves out the terminator, hence one byte more here; the string below
    // takes only the n characters.
    std::vector<char> text(static_cast<std::size_t>(n) + 1);
    vsnprintf(text.data(), text.size(), format, args);
    AddLine(std::string(text.data(), static_cast<std::size_t>(n)));
}

// Works from any thread because the enabled flag is atomic and Append takes the lock.
void cSimpleWin::AddLine(const std::string& text)
{
    if (!st_->enabled)
        return;
    st_->lines.Append(std::string(text));
    // Other threads leave the redraw request to the next logic step.
    if (SDL_ThreadID() == st_->owner)
        WinRedrawIfDirty(st_);
}

int cSimpleWin::LineCount() { return st_->lines.Size(); }

std::string cSimpleWin::Line(int index) { return st_->lines.At(index); }

void cSimpleWin::ClearLines() { st_->lines.Clear(); }

void cSimpleWin::SetMaxLines(int lines) { st_->lines.SetMax(lines); }

int cSimpleWin::GetMaxLines() { return st_->lines.Max(); }
