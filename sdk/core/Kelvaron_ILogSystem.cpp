/*
 * Writes levelled printf-style messages to a log file, standard output and the Kelvaron.ConvPrint
 * output, and measures named code sections for a profile table printed through the same log. Init
 * chooses the outputs and activates the log; until then Msg drops what it gets. ProfileBegin and
 * ProfileEnd collect times in a table of samples, which ProfileShow turns into percentages, blends
 * into a longer-lived history, prints and clears for the next period. All of it works on one
 * LogState, but the mutex there covers only the output part of Msg, not the profile tables.
 */
#include "Kelvaron_ILogSystem.h"

#include "Kelvaron_Main.h"

#include <SDL.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <ctime>

namespace
{

const int kMaxSamples = 50;
const char kFallbackName[] = "ILogSysError.txt";
const char kWebAddress[] = "https://www.kelvaron.net";
const unsigned char kFrameSide = 0xA6;   // the frame's side byte, not ASCII
const int kFrameWidth = 60;

// One section in the current period. Used rows are contiguous from index 0, so searches may stop
// at the first unused row.
struct ProfileSample
{
    unsigned char used;
    int calls;
    int open;          // begins minus ends
    char name[256];
    // Time of the latest ProfileBegin; a repeated begin overwrites it.
    float start;       // seconds
    float total;       // seconds inside the section
    float childTime;   // seconds inside nested sections
    int depth;         // sections still open when it last ended
};

// Survives from one ProfileShow to the next, unlike the samples, so a section keeps its row here
// for the life of the log.
struct ProfileHistory
{
    unsigned char used;
    char name[260];
    float average, minimum, maximum;   // percent of the period
};

float NowSeconds() { return SDL_GetTicks() / 1000.0f; }

} // namespace

struct LogState
{
    unsigned char state;       // 0 inactive, 1 active, 2 halted
    unsigned char maxLevel;    // 0..5
    unsigned char outputs;     // bit set, see Init
    FILE* file;                // owned
    char fileName[256];
    unsigned char showTime;
    SDL_mutex* lock;           // owned
    unsigned char profileReady;
    ProfileSample* samples;    // owned, kMaxSamples entries
    ProfileHistory* history;   // owned, kMaxSamples entries
    // Never cleared, so the warning about a full sample table is given once per log object.
    unsigned char fullWarned;
    float periodStart;         // seconds
    float periodEnd;           // seconds
};

namespace
{

// Clearing the pointer makes a second call harmless and lets Msg skip the file.
void CloseFile(LogState* s)
{
    if (s->file)
        fclose(s->file);
    s->file = 0;
}

// One framed line: side byte, the text centred, side byte; 60 columns.
void FramedLine(Kelvaron_ILogSystem& log, const char* text)
{
    int len = static_cast<int>(strlen(text));
    int inner = kFrameWidth - 2;
    // Integer division puts an odd column on the right: a 25-character text leaves 33 of the 58
    // inner columns, 16 before it and 17 after. A text of 58 or more gets no padding and is not
    // cut.
    int left = len < inner ? (inner - len) / 2 : 0;
    int right = len < inner ? inner - len - left : 0;
    log.Msg(0, "%c%*s%s%*s%c\n", kFrameSide, left, "", text, right, "", kFrameSide);
}

// Prints through Msg at level 0, so the state must be active and an output set beforehand. text2
// appears only together with text1, on the same line.
void WriteHeader(Kelvaron_ILogSystem& log, const char* title, const char* text1, const char* text2,
                 const char* text3)
{
    const char* dashes = "+----------------------------------------------------------+\n";
    log.Msg(0, "%s", dashes);
    log.Msg(0, "%c%9s%s%12s%c\n", kFrameSide, "", Kelvaron.GetVersion(), "", kFrameSide);
    log.Msg(0, "%c%15s%s%17s%c\n", kFrameSide, "", Kelvaron.GetCopyright(), "", kFrameSide);
    FramedLine(log, kWebAddress);
    log.Msg(0, "%s", dashes);
    log.Msg(0, "\n . %s\n", title ? title : "");
    if (text1)
    {
        log.Msg(0, " . %s", text1);
        if (text2)
            log.Msg(0, " - %s", text2);
        log.Msg(0, "\n");
    }
    if (text3)
        log.Msg(0, " . %s\n", text3);
    time_t now = time(0);
    struct tm local;
    // Stays empty if the local time cannot be obtained, and the line is then printed without a
    // date.
    char when[32] = "";
    if (localtime_r(&now, &local))
        strftime(when, sizeof(when), "%a %b %e %H:%M:%S %Y", &local);   // asctime's 24 columns
    log.Msg(0, "\n . Executing at %s\n", when);
}

// Blends a period's percent into the history; returns false when the table is full.
bool StoreHistory(LogState* s, const char* name, float p)
{
    // Weight of the new value, growing with the tick count and capped at 1 so that 1 - w cannot go
    // negative. At 500 ms it is 0.4: an average of 10 and a new value of 20 give 0.4 * 20 + 0.6 *
    // 10 = 14.
    float w = SDL_GetTicks() * 0.8f / 1000.0f;
    if (w > 1.0f)
        w = 1.0f;
    for (int i = 0; i < kMaxSamples; i++)
    {
        ProfileHistory& h = s->history[i];
        if (!h.used || strcmp(h.name, name) != 0)
            continue;
        h.average = w * p + (1 - w) * h.average;
        if (p < h.minimum)
            h.minimum = p;
        else
            h.minimum = w * p + (1 - w) * h.minimum;
        // A section's own time can come out negative, for instance when it is still open but
        // finished inner sections were already charged to it.
        if (h.minimum < 0)
            h.minimum = 0;
        h.maximum = p > h.maximum ? p : w * p + (1 - w) * h.maximum;
        return true;
    }
    // Reached only when no row carries the name, so a name never gets two rows. The first value
    // seeds average, minimum and maximum alike.
    for (int i = 0; i < kMaxSamples; i++)
    {
        ProfileHistory& h = s->history[i];
        if (h.used)
            continue;
        h.used = 1;
        snprintf(h.name, sizeof(h.name), "%s", name);
        h.average = h.minimum = h.maximum = p;
        return true;
    }
    return false;
}

const ProfileHistory* FindHistory(const LogState* s, const char* name)
{
    for (int i = 0; i < kMaxSamples; i++)
        if (s->history[i].used && strcmp(s->history[i].name, name) == 0)
            return &s->history[i];
    return 0;
}

} // namespace

// The parentheses zero the whole state: inactive, no file, no tables.
Kelvaron_ILogSystem::Kelvaron_ILogSystem() : st_(new LogState())
{
    st_->lock = SDL_CreateMutex();
}

Kelvaron_ILogSystem::~Kelvaron_ILogSystem()
{
    delete[] st_->samples;
    delete[] st_->history;
    CloseFile(st_);
    if (st_->lock)
        SDL_DestroyMutex(st_->lock);
    delete st_;
    st_ = 0;
}

// Bits of outputs: 0x08 standard output, 0x02 a fresh file, 0x04 an appended file, 0x10
// Kelvaron.ConvPrint. Zero or a negative value switches the log off.
void Kelvaron_ILogSystem::Init(const char* fileName, signed char outputs, signed char level, const char* title,
                               const char* text1, const char* text2, const char* text3)
{
    LogState* s = st_;
    s->maxLevel = static_cast<unsigned char>(level < 0 ? 0 : (level > 5 ? 5 : level));
    if (outputs < 0)
        outputs = 0;
    unsigned char out = static_cast<unsigned char>(outputs);
    if (out == 0)
    {
        s->state = 0;
        s->outputs = 0;
    }
    // Done before the file is tried, so standard output works even if no file can be opened.
    if (out & 0x08)
    {
        s->fileName[0] = 0;
        s->state = 1;
        s->outputs = out;
    }
    if (!(out & 0x06))
        return;

    // A second Init replaces the file of the first.
    CloseFile(s);
    // 0x02 wins when both file bits are set, and the old contents are then lost.
    const char* mode = (out & 0x02) ? "wt" : "at";
    snprintf(s->fileName, sizeof(s->fileName), "%s", fileName ? fileName : "");
    s->file = s->fileName[0] ? fopen(s->fileName, mode) : 0;
    if (!s->file)
    {
        snprintf(s->fileName, sizeof(s->fileName), "%s", kFallbackName);
        s->file = fopen(s->fileName, mode);
        if (!s->file)
            return;
    }
    // Restricts the header to the file while WriteHeader runs; the requested outputs are restored
    // at the end. The state must be 1 by now, or Msg would discard the header.
    s->outputs = 0x02;
    s->state = 1;
    WriteHeader(*this, title, text1, text2, text3);
    if (strcmp(s->fileName, kFallbackName) == 0)
        Msg(0, " . Warning: it was not possible to create your log file.\n");
    s->outputs = out;
}

void Kelvaron_ILogSystem::Msg(signed char level, const char* format, ...)
{
    LogState* s = st_;
    // Level 0 passes whatever the maximum is, since that is never below 0.
    if (s->state != 1 || s->outputs == 0 || level > static_cast<signed char>(s->maxLevel) || !format)
        return;
    SDL_mutexP(s->lock);
    va_list args;
    va_start(args, format);
    if (s->outputs & 0x08)
    {
        // Each output needs its own copy, because vfprintf uses up the argument list it is given.
        va_list copy;
        va_copy(copy, args);
        vfprintf(stdout, format, copy);
        va_end(copy);
        fflush(stdout);
    }
    if ((s->outputs & 0x06) && s->file)
    {
        if (s->showTime)
        {
            unsigned int ms = SDL_GetTicks() - static_cast<unsigned int>(Kelvaron.startTicks);
            fprintf(s->file, "{%.3fs}", ms / 1000.0);
        }
        va_list copy;
        va_copy(copy, args);
        vfprintf(s->file, format, copy);
        va_end(copy);
        // Flushing after each message keeps the lines written so far if the process ends abruptly.
        fflush(s->file);
    }
    if (s->outputs & 0x10)
    {
        va_list copy;
        va_copy(copy, args);
        // Called with the log's mutex still held.
        Kelvaron.ConvPrint(format, copy);
        va_end(copy);
    }
    va_end(args);
    SDL_mutexV(s->lock);
}

// Acts only on an active log, so Resume cannot switch on one that Init never activated. The file
// stays open meanwhile.
void Kelvaron_ILogSystem::Halt()
{
    if (st_->state == 1)
        st_->state = 2;
}

void Kelvaron_ILogSystem::Resume()
{
    if (st_->state == 2)
        st_->state = 1;
}

unsigned char Kelvaron_ILogSystem::GetState() { return st_->state; }

void Kelvaron_ILogSystem::ShowTime(signed char on) { st_->showTime = on != 0 ? 1 : 0; }

// Looks for the name and the first free row in one pass: meeting an unused row proves the name is
// not in the table. The tables are allocated on the first call, which also starts the first
// period.
void Kelvaron_ILogSystem::ProfileBegin(const char* name)
{
    LogState* s = st_;
    if (!name)
        return;
    if (!s->profileReady)
    {
        s->samples = new ProfileSample[kMaxSamples]();
        s->history = new ProfileHistory[kMaxSamples]();
        s->profileReady = 1;
        s->periodStart = NowSeconds();
    }
    for (int i = 0; i < kMaxSamples; i++)
    {
        ProfileSample& e = s->samples[i];
        if (!e.used)
        {
            snprintf(e.name, sizeof(e.name), "%s", name);
            e.used = 1;
            e.open = 1;
            e.calls = 1;
            e.total = e.childTime = 0;
            e.start = NowSeconds();
            return;
        }
        if (strcmp(e.name, name) == 0)
        {
            e.open++;
            e.calls++;
            e.start = NowSeconds();
            return;
        }
    }
    if (!s->fullWarned)
    {
        s->fullWarned = 1;
        Msg(2, " . [ILogSystem::ProfileBegin] Warning: maximum samples(%d) reached. \n", kMaxSamples);
    }
}

// Adds the elapsed time to the section and charges the same time to the section around it. With A
// begun at 1.0, B at 1.2 and C at 1.3, ending C at 1.5 stores depth 2 and adds 0.2 to C's total
// and to B's childTime.
void Kelvaron_ILogSystem::ProfileEnd(const char* name)
{
    LogState* s = st_;
    if (!s->profileReady || !name)
        return;
    ProfileSample* entry = 0;
    for (int i = 0; i < kMaxSamples && s->samples[i].used; i++)
        if (strcmp(s->samples[i].name, name) == 0)
        {
            entry = &s->samples[i];
            break;
        }
    if (!entry)
        return;
    float t = NowSeconds();
    // Must come before the search below, or a section open once would be found as its own parent.
    entry->open--;
    int depth = 0;
    ProfileSample* parent = 0;
    for (int i = 0; i < kMaxSamples && s->samples[i].used; i++)
    {
        ProfileSample& e = s->samples[i];
        if (e.open <= 0)
            continue;
        depth++;
        // The latest start marks the innermost open section. On equal starts, possible within one
        // clock tick, the later row wins.
        if (!parent || e.start >= parent->start)
            parent = &e;
    }
    entry->depth = depth;
    if (parent)
        parent->childTime += t - entry->start;
    entry->total += t - entry->start;
}

// Ends the period: reports each section, then empties the sample table.
void Kelvaron_ILogSystem::ProfileShow()
{
    LogState* s = st_;
    s->periodEnd = NowSeconds();
    if (!s->profileReady)
        return;
    Msg(0, "\n . [ILogSystem::Profile] - Profile table:\n");
    Msg(0, "\n    Ave |   Min |   Max |   # | Profile Name\n");
    Msg(0, "  --------------------------------------------\n");
    float period = s->periodEnd - s->periodStart;
    if (period <= 0)
        period = 0.001f;   // one tick, as the time system does for an empty interval
    for (int i = 0; i < kMaxSamples && s->samples[i].used; i++)
    {
        ProfileSample& e = s->samples[i];
        if (e.open < 0)
            Msg(2, " . [ILogSystem::ProfileBegin] Warning: ProfileEnd called without a ProfileBegin.\n");
        else if (e.open > 0)
            Msg(2, " . [ILogSystem::ProfileBegin] Warning: ProfileBegin called without a ProfileEnd.\n");
        // Share of the period spent in the section itself: 0.5 s in total with 0.2 s in inner
        // sections, over 2 s, gives 15 percent.
        float p = (e.total - e.childTime) / period * 100.0f;
        if (!StoreHistory(s, e.name, p))
            Msg(2, " . [ILogSystem::Profile] Warning: maximum samples(%d) reached. \n", kMaxSamples);
        const ProfileHistory* h = FindHistory(s, e.name);
        // The label holds a 255-character name, the terminator and three spaces of indent for each
        // of up to kMaxSamples levels.
        char ave[32], min[32], max[32], calls[32], label[256 + 3 * kMaxSamples];
        snprintf(ave, sizeof(ave), "%3.1f", h ? h->average : 0.0f);
        snprintf(min, sizeof(min), "%3.1f", h ? h->minimum : 0.0f);
        snprintf(max, sizeof(max), "%3.1f", h ? h->maximum : 0.0f);
        snprintf(calls, sizeof(calls), "%3d", e.calls);
        snprintf(label, sizeof(label), "%*s%s", 3 * e.depth, "", e.name);
        Msg(0, "  %5s | %5s | %5s | %3s | %s\n", ave, min, max, calls, label);
    }
    // Sections still open are forgotten too: a later ProfileEnd finds no row and does nothing
    // unless the name is begun again.
    for (int i = 0; i < kMaxSamples; i++)
        s->samples[i].used = 0;
    // Taken after the table is printed, so that the printing does not count towards the next
    // period.
    s->periodStart = NowSeconds();
    Msg(0, "\n");
}
