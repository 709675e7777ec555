/*
 * Keeps a millisecond clock based on SDL ticks and turns counts of logic and rendered frames into
 * rates. All state sits in one TimeState: Init starts the clock, IncRF and IncLF add frames, and
 * Update, at the end of a pass, samples the tick and refreshes the rates when they are due. The
 * getters mostly return what that last sample left, so values hold still during a pass; GetTimeNow
 * reads SDL again. Until Init has succeeded the getters give -1, and SetRate and the frame
 * counters do nothing.
 */
#include "Kelvaron_ITimeSystem.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"

#include <SDL.h>

struct TimeState
{
    unsigned char active;    // set by a successful Init
    unsigned char warned;    // Update's inactive warning was written
    int now;                 // ms, SDL ticks at the last frame pass: the clock pacing reads
    int start;               // ms, SDL ticks at Init
    int renderedTotal, logicTotal;
    int renderedLastSecond, logicLastSecond;
    float averageRFR, averageLFR;
    // Serves as the divisor for the averages in Update; GetSeconds works from now and start
    // instead, so it can be fresher than this field.
    float seconds;           // since Init, refreshed with the averages
    int desiredRFR, desiredLFR;   // frames per second, 0 unlimited
    int renderedThisSecond, logicThisSecond;
    int secondMark, averageMark;  // ms, SDL ticks of the last refreshes
};

namespace
{

const unsigned int kMaxRFR = 120;
const unsigned int kMaxLFR = 200;

// Leaves active, start, now and the desired rates alone, which is what lets Init(1) restart the
// statistics without losing the rates. With both marks at 0, the first Update past tick 1000
// refreshes averages and last-second figures together.
void ResetCounters(TimeState* s)
{
    s->renderedTotal = s->logicTotal = 0;
    s->renderedLastSecond = s->logicLastSecond = 0;
    s->averageRFR = s->averageLFR = 0;
    s->seconds = 0;
    s->renderedThisSecond = s->logicThisSecond = 0;
    s->secondMark = s->averageMark = 0;
}

// Elapsed ms between two SDL tick readings; an empty interval counts as 1 ms.
int Elapsed(int from, int to) { return to == from ? 1 : to - from; }

} // namespace

// The parentheses zero the whole TimeState, so the object starts inactive and unlimited until
// Init(0) is called.
Kelvaron_ITimeSystem::Kelvaron_ITimeSystem() : st_(new TimeState())
{
    ILogSystem.Msg(5, " . [ITimeSystem] Interfaz created.\n");
}

Kelvaron_ITimeSystem::~Kelvaron_ITimeSystem()
{
    delete st_;
    st_ = 0;
    ILogSystem.Msg(5, " . [ITimeSystem] Interfaz deleted.\n");
}

void Kelvaron_ITimeSystem::Init(int mode)
{
    TimeState* s = st_;
    if ((mode == 1 && !s->active) || (mode != 0 && mode != 1))
        return;
    // Mode 0 drops rates set earlier, so SetRate has to come after it.
    if (mode == 0)
        s->desiredRFR = s->desiredLFR = 0;
    ResetCounters(s);
    s->start = static_cast<int>(SDL_GetTicks());
    // One tick ahead of start, so GetTime gives 1 and not 0 before the first Update.
    s->now = s->start + 1;
    if (SDL_WasInit(SDL_INIT_TIMER))
    {
        s->active = 1;
        return;
    }
    ILogSystem.Msg(2, " . [ITimeSystem->Init()] Warning: SDL_INIT_TIMER was not initialized.\n");
    s->now = s->start = 0;
}

void Kelvaron_ITimeSystem::SetRate(unsigned int rfr, unsigned int lfr)
{
    TimeState* s = st_;
    if (!s->active)
        return;
    // The cap is applied while the value is still unsigned, so a huge argument becomes 120 and
    // cannot turn negative in the cast.
    int r = static_cast<int>(rfr > kMaxRFR ? kMaxRFR : rfr);
    // The measured figures are seeded with the target, so the getters report it until Update next
    // replaces them: SetRate(500, 60) shows 120 rendered and 60 logic frames.
    s->desiredRFR = s->renderedLastSecond = r;
    s->averageRFR = static_cast<float>(r);
    if (r != 0 && Kelvaron.screen && (Kelvaron.screen->flags & SDL_DOUBLEBUF))
        ILogSystem.Msg(2, " . [ITimeSystem->SetRate(%d,%d)] Warning: doublebuffer screen detected. Use 0 for RFR to "
                          "get the smoothest animation.\n", r, lfr);
    int l = static_cast<int>(lfr > kMaxLFR ? kMaxLFR : lfr);
    s->desiredLFR = s->logicLastSecond = l;
    s->averageLFR = static_cast<float>(l);
}

int Kelvaron_ITimeSystem::GetDesiredRFR() { return st_->active ? st_->desiredRFR : -1; }

int Kelvaron_ITimeSystem::GetDesiredLFR() { return st_->active ? st_->desiredLFR : -1; }

int Kelvaron_ITimeSystem::GetCurrentRFR() { return st_->active ? st_->renderedLastSecond : -1; }

int Kelvaron_ITimeSystem::GetCurrentLFR() { return st_->active ? st_->logicLastSecond : -1; }

float Kelvaron_ITimeSystem::GetRFR() { return st_->active ? st_->averageRFR : -1.0f; }

float Kelvaron_ITimeSystem::GetLFR() { return st_->active ? st_->averageLFR : -1.0f; }

int Kelvaron_ITimeSystem::GetRenderedFrames() { return st_->active ? st_->renderedTotal : -1; }

int Kelvaron_ITimeSystem::GetLogicFrames() { return st_->active ? st_->logicTotal : -1; }

float Kelvaron_ITimeSystem::GetSeconds()
{
    return st_->active ? Elapsed(st_->start, st_->now) / 1000.0f : -1.0f;
}

int Kelvaron_ITimeSystem::GetTime() { return st_->active ? st_->now - st_->start : -1; }

int Kelvaron_ITimeSystem::GetTimeNow()
{
    return st_->active ? static_cast<int>(SDL_GetTicks()) - st_->start : -1;
}

void Kelvaron_ITimeSystem::Info()
{
    TimeState* s = st_;
    ILogSystem.Msg(0, "\n . Timer information:\n");
    if (!s->active)
    {
        ILogSystem.Msg(0, "      -> ITimeSystem was not initialized.\n");
        return;
    }
    // The seconds count from Init but the ticks are SDL's own reading: with start 2000 and now
    // 5000 this prints 3.00s (5000 ticks).
    ILogSystem.Msg(0, "      -> Execution time: %.2fs (%d ticks)\n", GetSeconds(), s->now);
    ILogSystem.Msg(0, "      -> Total Logic Frames: %d - Total Rendering Frames: %d\n", s->logicTotal,
                   s->renderedTotal);
    if (s->desiredRFR)
        ILogSystem.Msg(0, "      -> Rendering Frame Rate: Desired %d - Last second %d - Average %.2f.\n",
                       s->desiredRFR, s->renderedLastSecond, s->averageRFR);
    else
        ILogSystem.Msg(0, "      -> Rendering Frame Rate: Unlimited - Last second %d - Average %.2f.\n",
                       s->renderedLastSecond, s->averageRFR);
    if (s->desiredLFR)
        ILogSystem.Msg(0, "      -> Logic Frame Rate: Desired %d - Last second %d - Average %.2f\n", s->desiredLFR,
                       s->logicLastSecond, s->averageLFR);
    else
        ILogSystem.Msg(0, "      -> Logic Frame Rate: Unlimited - Last second %d - Average %.2f.\n",
                       s->logicLastSecond, s->averageLFR);
}

void Kelvaron_ITimeSystem::Update()
{
    TimeState* s = st_;
    if (!s->active)
    {
        if (!s->warned)
            ILogSystem.Msg(2, " . [ITimeSystem->Update()] Warning: ITimeSystem was not initialized.\n");
        // Update runs every pass, so the flag keeps the warning to a single log line.
        s->warned = 1;
        return;
    }
    Uint32 now = SDL_GetTicks();
    s->now = static_cast<int>(now);
    // The comparison is strict: with the mark at 1000, the averages are next refreshed at tick
    // 1251 or later.
    if (static_cast<Uint32>(s->averageMark) + 250 < now)
    {
        s->averageMark = s->now;
        // Elapsed turns an empty interval into 1 ms, so the divisor below is never 0. 90 frames
        // over 1500 ms give 60.0.
        s->seconds = Elapsed(s->start, s->now) / 1000.0f;
        s->averageRFR = s->renderedTotal / s->seconds;
        s->averageLFR = s->logicTotal / s->seconds;
    }
    // Hands the running counts over and restarts them. They are not scaled to the real interval,
    // so a slow pass that ends after 1200 ms reports the frames of all 1200 ms.
    if (static_cast<Uint32>(s->secondMark) + 1000 < now)
    {
        s->secondMark = s->now;
        s->renderedLastSecond = s->renderedThisSecond;
        s->logicLastSecond = s->logicThisSecond;
        s->renderedThisSecond = s->logicThisSecond = 0;
    }
}

void Kelvaron_ITimeSystem::IncRF()
{
    if (!st_->active)
        return;
    // The total feeds the average since Init; the second counter is emptied by Update about once a
    // second.
    st_->renderedTotal++;
    st_->renderedThisSecond++;
}

void Kelvaron_ITimeSystem::IncLF()
{
    if (!st_->active)
        return;
    st_->logicTotal++;
    st_->logicThisSecond++;
}
