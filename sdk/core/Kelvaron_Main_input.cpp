// Input recording and replay: InputRecord writes every event Update delivers,
// frame by logic frame; InputReplay feeds them back in the same logic frames
// with the same random seed, so a program whose logic runs in Update's logic
// frames repeats the recorded session exactly. While a session runs, the key
// and mouse snapshot of each logic step is built from the delivered events
// (in the recording run as in its replays), and GetKeyPressed counts logic
// time, so both read the same values in every run.
#include "Kelvaron_Main.h"
#include "Kelvaron_Main_input.h"
#include "Kelvaron_Main_input_codec.h"
#include "Kelvaron_Main_state.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_ITimeSystem.h"

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

// What Update records, a whole number of closed frames at a time (the
// running frame's events follow them until it closes): the events as
// delivered, of the recorded types only, and each frame's event count.
// Encoding them is the writer's work.
struct alignas(64) InputChunk
{
    std::vector<SDL_Event> events;        // room; the first eventCount in use
    std::vector<std::uint16_t> counts;    // room; the first frameCount in use
    std::size_t eventCount = 0, frameCount = 0;
    bool hasHeader = false;     // the file's header goes first
    kelvaron::InputHeader header;
};

// Where the chunks change hands, a cache line of its own.
struct alignas(64) InputMailbox
{
    std::atomic<InputChunk*> full{nullptr};    // handed to the writer
    std::atomic<InputChunk*> spare{nullptr};   // emptied, for Update to take
};

// The recording's file, written by a thread of its own so that Update never
// waits for the disk. Update hands a chunk over once per second of logic
// time by storing it in `full` (when the writer has taken the last one) and
// takes an emptied one from `spare`: no lock and no system call on its side.
// The writer looks for a chunk every 100 ms and sleeps in between.
struct InputWriter
{
    FILE* file = 0;             // owned
    std::thread thread;
    std::mutex lock;            // guards stop and nudged
    std::condition_variable wake;
    bool stop = false;
    bool nudged = false;        // look now (InputWriterNudge)
    InputMailbox box;
    std::atomic<bool> failed{false};
    std::vector<std::uint8_t> out;             // encoded bytes of one chunk
};

// Where a session is, as Update asks on every call. A started session waits
// for its first logic frame.
enum InputPhase
{
    kIdle,
    kPending,
    kRecording,
    kReplaying
};

// What Update touches on every call comes first.
struct InputSession
{
    int phase;                  // kIdle, kPending, kRecording, kReplaying
    int mode;                   // 0 idle, 1 recording, 2 replaying
    bool repeatReset;           // key repeat times start afresh at the next logic step
    int logicRate, renderRate;  // frames per second of the session
    std::uint64_t steps;        // replay: logic frames since it started, the first included
    std::uint32_t clockMs;      // logic time: frames since the session started * 1000 / logicRate,
    int clockRest;              // and the remainder, kept without dividing
    int stepMs, stepRest;       // 1000 / logicRate, 1000 % logicRate

    // The snapshot the delivered events build.
    int mouseX, mouseY;         // pixels
    int buttons;                // SDL button mask
    int modifiers;              // SDLMod bits of the last key event

    // Recording: where the next event and frame count go in `chunk`.
    SDL_Event* eventAt;
    SDL_Event* eventEnd;
    std::uint16_t* countAt;
    std::uint16_t* countLimit;  // the next hand-over, or the end of the room
    unsigned frameEvents;       // events in the running frame
    std::uint32_t framesHanded; // frames closed in chunks handed over
    std::uint32_t frames;       // frames closed, once the recording stops
    InputChunk* chunk;          // owned: the frames not yet handed over
    InputWriter* writer;        // owned; null when not recording
    bool overflowWarned;

    Uint8 keys[SDLK_LAST];      // the snapshot's keys
    std::string path;
    std::uint32_t seed;

    // Replay.
    std::vector<std::uint8_t> data;   // the whole recording
    kelvaron::InputRecordingInfo info;
    std::size_t pos;            // offset of the next event or frame
    unsigned left;              // events of the current frame still to deliver
    std::uint32_t frameIndex;   // frames begun so far
    int paced;
    Uint32 startTicks;          // SDL ticks at the first logic frame
    std::uint64_t renderMark;   // render frames due in logic time, already drawn
};

namespace
{

const long kMaxRecordingBytes = 64L * 1024 * 1024;
const std::uint64_t kTickBase = 1000000;   // ms: GetKeyPressed's logic clock starts well past any delay

InputSession* Session(Kelvaron_Main& k) { return k.state()->input; }

void ResetSnapshot(InputSession* s, const kelvaron::InputHeader& h)
{
    std::memset(s->keys, 0, sizeof(s->keys));
    std::memcpy(s->keys, h.keys, sizeof(h.keys));
    s->mouseX = h.mouseX;
    s->mouseY = h.mouseY;
    s->buttons = h.buttons;
    s->modifiers = h.modifiers;
}

// What an event changes in the snapshot SDL would have taken.
void Apply(InputSession* s, const SDL_Event& ev)
{
    switch (ev.type)
    {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (ev.key.keysym.sym < SDLK_LAST)
            s->keys[ev.key.keysym.sym] = ev.type == SDL_KEYDOWN ? 1 : 0;
        s->modifiers = ev.key.keysym.mod;
        break;
    case SDL_MOUSEMOTION:
        s->mouseX = ev.motion.x;
        s->mouseY = ev.motion.y;
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        s->mouseX = ev.button.x;
        s->mouseY = ev.button.y;
        if (ev.button.button >= 1 && ev.button.button <= 8)
        {
            int bit = 1 << (ev.button.button - 1);
            s->buttons = ev.type == SDL_MOUSEBUTTONDOWN ? (s->buttons | bit) : (s->buttons & ~bit);
        }
        break;
    default: break;
    }
}

const auto kWriterPeriod = std::chrono::milliseconds(100);
const std::size_t kFirstEvents = 256;   // a second of busy input fits without growing

// Encodes the chunk's header and closed frames and gives them to the file
// and the file to the disk. Events after the last closed frame (the running
// one's) are left out.
void WriteChunk(InputWriter* w, const InputChunk& c)
{
    if (w->failed.load(std::memory_order_relaxed))
        return;   // the file is incomplete already: InputStop reports it
    std::size_t most = kelvaron::kInputHeaderSize + c.frameCount * kelvaron::kInputFrameStartSize +
                       c.eventCount * kelvaron::kInputMaxEventSize;
    if (w->out.size() < most)
        w->out.resize(most);
    std::size_t used = 0;
    if (c.hasHeader)
    {
        kelvaron::ByteWriter header;
        kelvaron::InputEncodeHeader(header, c.header);
        std::memcpy(w->out.data(), header.data().data(), header.size());
        used = header.size();
    }
    const SDL_Event* ev = c.events.data();
    for (std::size_t f = 0; f < c.frameCount; f++)
    {
        unsigned count = c.counts[f];
        kelvaron::InputEncodeFrameStart(w->out.data() + used, count);
        used += kelvaron::kInputFrameStartSize;
        for (unsigned i = 0; i < count; i++)
            used += kelvaron::InputEncodeEventAt(w->out.data() + used, *ev++);
    }
    if ((used != 0 && fwrite(w->out.data(), 1, used, w->file) != used) || fflush(w->file) != 0)
        w->failed.store(true, std::memory_order_relaxed);
}

// An emptied chunk back to Update (one spare is enough; a third chunk,
// made while the writer was behind, goes).
void Recycle(InputWriter* w, InputChunk* c)
{
    c->hasHeader = false;
    c->eventCount = c->frameCount = 0;
    delete w->box.spare.exchange(c, std::memory_order_acq_rel);
}

void WriterLoop(InputWriter* w)
{
    std::unique_lock<std::mutex> lock(w->lock);
    for (;;)
    {
        bool stopping = w->stop;   // a chunk handed over before the stop is still written
        lock.unlock();
        if (InputChunk* c = w->box.full.exchange(nullptr, std::memory_order_acquire))
        {
            WriteChunk(w, *c);
            Recycle(w, c);
        }
        lock.lock();
        if (stopping)
            return;
        w->wake.wait_for(lock, kWriterPeriod, [w] { return w->stop || w->nudged; });
        w->nudged = false;
    }
}

// Ends the writer thread once it has written what it was handed; the file stays open.
void StopWriter(InputWriter* w)
{
    if (!w->thread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(w->lock);
        w->stop = true;
    }
    w->wake.notify_one();
    w->thread.join();
}

void DeleteWriter(InputWriter* w)
{
    delete w->box.full.load();
    delete w->box.spare.load();
    delete w;
}

// Asks for the cache line at p ahead of a write to it. A chunk's events were
// last read by the writer thread on another core: a store to such a line
// waits for the other core's copy to be dropped, and the lock inside the
// next SDL_PollEvent waits for that store. Asked for a few events ahead, the
// line is ours before it is written. (The instruction is a no-op where the
// processor lacks it; GCC emits it for __builtin_prefetch only when told the
// target has it.)
inline void PrefetchForWrite(const void* p)
{
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("prefetchw %0" : : "m"(*static_cast<const char*>(p)));
#else
    __builtin_prefetch(p, 1);
#endif
}

InputChunk* NewChunk(int logicRate)
{
    InputChunk* c = new InputChunk();
    c->events.resize(kFirstEvents);
    c->counts.resize(static_cast<std::size_t>(logicRate) + 1);
    return c;
}

// Update's cursors into the chunk, from its counts in use. A frame's closing
// meets countLimit once per second of logic time (a hand-over is due) or
// when the chunk has no room for the next count.
void Aim(InputSession* s)
{
    InputChunk* c = s->chunk;
    std::size_t rate = static_cast<std::size_t>(s->logicRate);
    std::size_t handAt = (c->frameCount / rate + 1) * rate;
    s->eventAt = c->events.data() + c->eventCount;
    s->eventEnd = c->events.data() + c->events.size();
    s->countAt = c->counts.data() + c->frameCount;
    s->countLimit = c->counts.data() + std::min(handAt, c->counts.size());
}

// The chunk's counts in use, from Update's cursors.
void Settle(InputSession* s)
{
    InputChunk* c = s->chunk;
    c->eventCount = static_cast<std::size_t>(s->eventAt - c->events.data());
    c->frameCount = static_cast<std::size_t>(s->countAt - c->counts.data());
}

// More room for events (doubling): only while the busiest second so far is
// new, or while the writer is behind.
void GrowEvents(InputSession* s)
{
    Settle(s);
    s->chunk->events.resize(s->chunk->events.size() * 2);
    Aim(s);
}

// The closed frames go to the writer unless it still holds the last ones
// (then they wait for the next second with the frames after them). True
// when they went.
bool HandOver(InputSession* s)
{
    InputWriter* w = s->writer;
    if (w->box.full.load(std::memory_order_acquire))
        return false;
    InputChunk* next = w->box.spare.exchange(nullptr, std::memory_order_acq_rel);
    if (!next)
        next = NewChunk(s->logicRate);
    Settle(s);
    s->framesHanded += static_cast<std::uint32_t>(s->chunk->frameCount);
    w->box.full.store(s->chunk, std::memory_order_release);
    s->chunk = next;
    Aim(s);
    return true;
}

// A closed frame reached countLimit: a hand-over is due, or more room.
__attribute__((noinline)) void FrameLimit(InputSession* s)
{
    Settle(s);
    InputChunk* c = s->chunk;
    if (c->frameCount % static_cast<std::size_t>(s->logicRate) == 0 && HandOver(s))
        return;
    if (c->frameCount == c->counts.size())
        c->counts.resize(c->counts.size() * 2);
    Aim(s);
}

// Closes the running frame (the next one runs from here).
void NextFrame(InputSession* s)
{
    *s->countAt++ = static_cast<std::uint16_t>(s->frameEvents);
    s->frameEvents = 0;
    if (s->countAt == s->countLimit)
        FrameLimit(s);
}

// Frames closed so far.
std::uint32_t FramesClosed(const InputSession* s)
{
    return s->framesHanded + static_cast<std::uint32_t>(s->countAt - s->chunk->counts.data());
}

// The header, from the session's snapshot, goes first into the chunk.
void PutHeader(InputSession* s)
{
    kelvaron::InputHeader& h = s->chunk->header;
    h.logicRate = s->logicRate;
    h.renderRate = s->renderRate;
    h.seed = s->seed;
    h.modifiers = s->modifiers;
    h.mouseX = s->mouseX;
    h.mouseY = s->mouseY;
    h.buttons = s->buttons;
    std::memcpy(h.keys, s->keys, sizeof(h.keys));
    s->chunk->hasHeader = true;
}

// The session's snapshot from the live one, as the recording starts.
void TakeLiveSnapshot(InputSession* s, Kelvaron_Main& k, const Uint8* liveKeys)
{
    std::memset(s->keys, 0, sizeof(s->keys));
    if (liveKeys)
        std::memcpy(s->keys, liveKeys, sizeof(s->keys));
    s->mouseX = k.mouseX;
    s->mouseY = k.mouseY;
    s->buttons = k.mouseButtons;
    s->modifiers = SDL_GetModState();
}

void StartRecording(InputSession* s, Kelvaron_Main& k, const Uint8* liveKeys)
{
    TakeLiveSnapshot(s, k, liveKeys);
    PutHeader(s);
    k.RandSeed(s->seed);
}

// Loads the next frame's event count; false when no frame is left.
bool BeginFrame(InputSession* s)
{
    if (s->frameIndex >= s->info.frames)
        return false;
    kelvaron::ByteReader in(s->data.data(), s->info.end);
    in.Seek(s->pos);
    unsigned count = 0;
    kelvaron::InputDecodeFrameStart(in, &count);   // checked by InputReplay
    s->pos = in.pos();
    s->left = count;
    s->frameIndex++;
    return true;
}

void StartReplay(InputSession* s, Kelvaron_Main& k)
{
    ResetSnapshot(s, s->info.header);
    k.RandSeed(s->seed);
    s->startTicks = SDL_GetTicks();
    s->renderMark = 0;
    s->pos = kelvaron::kInputHeaderSize;
    s->frameIndex = 0;
    s->left = 0;
    BeginFrame(s);
}

// Events of a frame a logic step overtook (pacing changed by the program)
// still change the snapshot, in order.
void SkipRest(InputSession* s)
{
    kelvaron::ByteReader in(s->data.data(), s->info.end);
    in.Seek(s->pos);
    SDL_Event ev;
    for (; s->left > 0; s->left--)
        if (kelvaron::InputDecodeEvent(in, &ev))
            Apply(s, ev);
    s->pos = in.pos();
}

void EndReplay(InputSession* s)
{
    s->mode = 0;
    s->phase = kIdle;
    s->repeatReset = true;
    std::vector<std::uint8_t>().swap(s->data);
}

// Live events while replaying: a quit and window events pass, input is dropped.
bool PassesDuringReplay(Uint8 type)
{
    return type == SDL_QUIT || type == SDL_VIDEORESIZE || type == SDL_VIDEOEXPOSE || type == SDL_SYSWMEVENT;
}

int PollReplay(InputSession* s, SDL_Event* ev)
{
    while (SDL_PollEvent(ev))
        if (PassesDuringReplay(ev->type))
            return 1;
    if (s->left == 0)
        return 0;
    kelvaron::ByteReader in(s->data.data(), s->info.end);
    in.Seek(s->pos);
    kelvaron::InputDecodeEvent(in, ev);   // checked by InputReplay
    s->pos = in.pos();
    s->left--;
    Apply(s, *ev);
    return 1;
}

__attribute__((noinline, cold)) void WarnOverflow(InputSession* s)
{
    if (!s->overflowWarned)
        ILogSystem.Msg(2, " . [Kelvaron.InputRecord('%s')] Warning: more than %u events in one logic frame: the rest "
                          "of them are not recorded.\n", s->path.c_str(), kelvaron::kInputMaxFrameEvents);
    s->overflowWarned = true;
}

// Kept as delivered when its type is recorded and the frame has room.
void RecordEvent(InputSession* s, const SDL_Event& ev)
{
    if (!kelvaron::InputIsRecorded(ev.type))
        return;
    if (s->frameEvents >= kelvaron::kInputMaxFrameEvents)
    {
        WarnOverflow(s);
        return;
    }
    SDL_Event* at = s->eventAt;
    if (at == s->eventEnd)
    {
        GrowEvents(s);
        at = s->eventAt;
    }
    *at = ev;
    s->eventAt = at + 1;
    PrefetchForWrite(at + 7);
    s->frameEvents++;
    Apply(s, ev);
}

// Reads all of an open file of at most kMaxRecordingBytes; false when it cannot.
bool ReadAll(FILE* f, std::vector<std::uint8_t>* out, long* size)
{
    bool ok = fseek(f, 0, SEEK_END) == 0 && (*size = ftell(f)) >= 0 && *size <= kMaxRecordingBytes &&
              fseek(f, 0, SEEK_SET) == 0;
    if (ok)
    {
        out->resize(static_cast<std::size_t>(*size));
        ok = fread(out->data(), 1, out->size(), f) == out->size();
    }
    return ok;
}

// The same by name.
bool ReadWhole(const char* path, std::vector<std::uint8_t>* out, long* size)
{
    FILE* f = fopen(path, "rb");
    if (!f)
        return false;
    bool ok = ReadAll(f, out, size);
    fclose(f);
    return ok;
}

const char* ParseError(kelvaron::InputParse result)
{
    switch (result)
    {
    case kelvaron::kInputShort: return "is too short to be an input recording";
    case kelvaron::kInputBadMagic: return "is not an input recording";
    case kelvaron::kInputBadRates: return "has impossible frame rates";
    case kelvaron::kInputDamaged: return "is damaged (malformed frame or closing record)";
    case kelvaron::kInputBadChecksum: return "is damaged (checksum mismatch)";
    default: return "cannot be read";
    }
}

// Appends bytes to the file; false when it failed.
bool Put(FILE* f, kelvaron::ByteWriter& bytes)
{
    return fwrite(bytes.data().data(), 1, bytes.size(), f) == bytes.size();
}

// Ends the writer and writes the frames it was not handed yet; the file stays open.
void DrainWriter(InputSession* s)
{
    InputWriter* w = s->writer;
    StopWriter(w);
    Settle(s);
    WriteChunk(w, *s->chunk);
    Recycle(w, s->chunk);
    s->chunk = 0;
}

void EndRecording(InputSession* s)
{
    DeleteWriter(s->writer);
    s->writer = 0;
    delete s->chunk;
    s->chunk = 0;
}

// Writes the closing record and closes the file; *written receives the
// whole file as it was written. The checksum is taken here, over the file
// read back through its own handle (the path may name another file by now),
// rather than over every record on its way out of Update.
bool FinishFile(InputSession* s, std::vector<std::uint8_t>* written)
{
    DrainWriter(s);
    InputWriter* w = s->writer;
    kelvaron::ByteWriter end;
    kelvaron::InputEncodeTrailerStart(end, s->frames);
    long size = 0;
    bool ok = !w->failed.load() && Put(w->file, end) && fflush(w->file) == 0 &&
              ReadAll(w->file, written, &size) && fseek(w->file, 0, SEEK_END) == 0;
    if (ok)
    {
        kelvaron::ByteWriter crc;
        crc.U32LE(static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), written->data(), static_cast<uInt>(written->size()))));
        written->insert(written->end(), crc.data().begin(), crc.data().end());
        ok = Put(w->file, crc);
    }
    bool closed = fclose(w->file) == 0;
    w->file = 0;
    return ok && closed;
}

int CloseRecording(InputSession* s, Kelvaron_Main& k)
{
    if (s->phase == kPending)
    {
        TakeLiveSnapshot(s, k, SDL_GetKeyState(0));
        PutHeader(s);
    }
    else
        NextFrame(s);
    s->frames = FramesClosed(s);
    std::vector<std::uint8_t> back;
    bool written = FinishFile(s, &back);
    EndRecording(s);
    s->mode = 0;
    s->phase = kIdle;
    s->repeatReset = true;
    kelvaron::InputRecordingInfo info;
    if (written && kelvaron::InputParseRecording(back.data(), back.size(), &info) == kelvaron::kInputComplete &&
        info.frames == s->frames)
    {
        ILogSystem.Msg(5, " . [Kelvaron.InputStop()] Info: '%s' holds %u recorded frames.\n", s->path.c_str(),
                       s->frames);
        return 1;
    }
    ILogSystem.Msg(0, " . [Kelvaron.InputStop()] Error: '%s' could not be written completely.\n", s->path.c_str());
    return 0;
}

std::uint32_t NewSeed()
{
    static std::uint32_t counter = 0;
    std::uint32_t t = static_cast<std::uint32_t>(std::time(0));
    return (t * 2654435761u) ^ (SDL_GetTicks() << 7) ^ (++counter * 40503u);
}

// Refusal of a session by the time system's state; null when it can run.
const char* RatesProblem()
{
    if (!ITimeSystem || ITimeSystem->GetDesiredLFR() <= 0)
        return "needs the time system running at a fixed logic rate";
    return 0;
}

// A session's first logic frame. (This and the next are kept out of
// InputLogicStep, whose recording path then needs no registers saved.)
__attribute__((noinline)) void StartSession(Kelvaron_Main& k, InputSession* s, int* keyRepeat)
{
    s->phase = s->mode == 1 ? kRecording : kReplaying;
    s->steps = 1;
    s->clockMs = 0;
    s->clockRest = 0;
    std::memset(keyRepeat, 0, 300 * sizeof(int));
    if (s->mode == 1)
    {
        k.mouseButtons = SDL_GetMouseState(&k.mouseX, &k.mouseY);   // the recording starts from the live state
        StartRecording(s, k, SDL_GetKeyState(0));
    }
    else
        StartReplay(s, k);
}

// A replayed logic frame after the first; false when the recording has ended
// (live input is back).
__attribute__((noinline)) bool NextReplayFrame(InputSession* s, int* keyRepeat)
{
    SkipRest(s);
    if (!BeginFrame(s))
    {
        ILogSystem.Msg(5, " . [Kelvaron.InputReplay('%s')] Info: replay finished after %u frames.\n", s->path.c_str(),
                       s->info.frames);
        EndReplay(s);
        std::memset(keyRepeat, 0, 300 * sizeof(int));
        s->repeatReset = false;
        return false;
    }
    s->steps++;
    return true;
}

} // namespace

InputSession* InputSessionCreate() { return new InputSession(); }

// A recording the program never stopped keeps the frames it has, without
// its closing record: it replays like one cut off by a crash.
void InputSessionDestroy(InputSession* s)
{
    if (s && s->writer)
    {
        DrainWriter(s);   // closed frames only
        fclose(s->writer->file);
        EndRecording(s);
    }
    delete s;
}

int Kelvaron_Main::InputRecord(const char* path)
{
    InputSession* s = Session(*this);
    if (!path || !*path)
    {
        ILogSystem.Msg(0, " . [Kelvaron.InputRecord()] Error: no file name.\n");
        return 0;
    }
    if (s->mode != 0)
    {
        ILogSystem.Msg(0, " . [Kelvaron.InputRecord('%s')] Error: input is already being %s.\n", path,
                       s->mode == 1 ? "recorded" : "replayed");
        return 0;
    }
    if (const char* problem = RatesProblem())
    {
        ILogSystem.Msg(0, " . [Kelvaron.InputRecord('%s')] Error: recording %s.\n", path, problem);
        return 0;
    }
    FILE* f = fopen(path, "w+b");   // read back when it is closed
    if (!f)
    {
        ILogSystem.Msg(0, " . [Kelvaron.InputRecord('%s')] Error: cannot create the file.\n", path);
        return 0;
    }
    InputWriter* w = new InputWriter();
    w->file = f;
    try
    {
        w->thread = std::thread(WriterLoop, w);
    }
    catch (const std::system_error&)
    {
        ILogSystem.Msg(0, " . [Kelvaron.InputRecord('%s')] Error: cannot start the thread that writes the file.\n",
                       path);
        fclose(f);
        DeleteWriter(w);
        return 0;
    }
    s->writer = w;
    s->logicRate = ITimeSystem->GetDesiredLFR();
    s->chunk = NewChunk(s->logicRate);
    Aim(s);
    s->path = path;
    s->mode = 1;
    s->phase = kPending;
    s->stepMs = 1000 / s->logicRate;
    s->stepRest = 1000 % s->logicRate;
    s->renderRate = ITimeSystem->GetDesiredRFR();
    s->seed = NewSeed();
    s->overflowWarned = false;
    s->frameEvents = 0;
    s->framesHanded = 0;
    s->frames = 0;
    ILogSystem.Msg(5, " . [Kelvaron.InputRecord('%s')] Info: recording at %d logic and %d render frames per second, "
                      "seed %u.\n", path, s->logicRate, s->renderRate, s->seed);
    return 1;
}

int Kelvaron_Main::InputReplay(const char* path, int paced)
{
    InputSession* s = Session(*this);
    const char* name = path ? path : "";
    if (s->mode != 0)
    {
        ILogSystem.Msg(0, " . [Kelvaron.InputReplay('%s')] Error: input is already being %s.\n", name,
                       s->mode == 1 ? "recorded" : "replayed");
        return 0;
    }
    if (const char* problem = RatesProblem())
    {
        ILogSystem.Msg(0, " . [Kelvaron.InputReplay('%s')] Error: replay %s.\n", name, problem);
        return 0;
    }
    std::vector<std::uint8_t> data;
    long size = 0;
    if (!path || !ReadWhole(path, &data, &size))
    {
        if (size > kMaxRecordingBytes)
            ILogSystem.Msg(0, " . [Kelvaron.InputReplay('%s')] Error: the file is larger than %ld bytes.\n", name,
                           kMaxRecordingBytes);
        else
            ILogSystem.Msg(0, " . [Kelvaron.InputReplay('%s')] Error: cannot read the file.\n", name);
        return 0;
    }
    kelvaron::InputRecordingInfo info;
    kelvaron::InputParse result = kelvaron::InputParseRecording(data.data(), data.size(), &info);
    if (result == kelvaron::kInputBadVersion)
    {
        ILogSystem.Msg(0, " . [Kelvaron.InputReplay('%s')] Error: recording version %d, this library reads 1.\n",
                       name, info.version);
        return 0;
    }
    if (result != kelvaron::kInputComplete && result != kelvaron::kInputCutOff)
    {
        ILogSystem.Msg(0, " . [Kelvaron.InputReplay('%s')] Error: the file %s.\n", name, ParseError(result));
        return 0;
    }
    int lfr = ITimeSystem->GetDesiredLFR(), rfr = ITimeSystem->GetDesiredRFR();
    if (info.header.logicRate != lfr || info.header.renderRate != rfr)
    {
        bool logic = info.header.logicRate != lfr;
        ILogSystem.Msg(0, " . [Kelvaron.InputReplay('%s')] Error: recorded at %d %s frames per second, running at "
                          "%d.\n", name, logic ? info.header.logicRate : info.header.renderRate,
                       logic ? "logic" : "render", logic ? lfr : rfr);
        return 0;
    }
    if (result == kelvaron::kInputCutOff)
        ILogSystem.Msg(2, " . [Kelvaron.InputReplay('%s')] Warning: the recording was cut off after %u complete "
                          "frames (byte %lu of %ld): replaying those.\n", name, info.frames,
                       static_cast<unsigned long>(info.end), size);
    else
        ILogSystem.Msg(5, " . [Kelvaron.InputReplay('%s')] Info: replaying %u frames%s.\n", name, info.frames,
                       paced ? " at the recorded rate" : " unpaced");
    s->data.swap(data);
    s->info = info;
    s->path = name;
    s->mode = 2;
    s->phase = kPending;
    s->paced = paced;
    s->logicRate = lfr;
    s->stepMs = 1000 / lfr;
    s->stepRest = 1000 % lfr;
    s->renderRate = rfr;
    s->seed = info.header.seed;
    return 1;
}

int Kelvaron_Main::InputStop()
{
    InputSession* s = Session(*this);
    if (s->mode == 1)
        return CloseRecording(s, *this);
    if (s->mode == 2)
    {
        ILogSystem.Msg(5, " . [Kelvaron.InputStop()] Info: replay of '%s' stopped after %u of %u frames.\n",
                       s->path.c_str(), s->frameIndex, s->info.frames);
        EndReplay(s);
        return 1;
    }
    ILogSystem.Msg(2, " . [Kelvaron.InputStop()] Warning: no input is being recorded or replayed.\n");
    return 0;
}

int Kelvaron_Main::InputState() { return Session(*this)->mode; }

namespace kelvaron
{

int InputPoll(Kelvaron_Main& k, SDL_Event* ev)
{
    InputSession* s = Session(k);
    if (s->phase == kReplaying)
        return PollReplay(s, ev);
    int got = SDL_PollEvent(ev);
    if (got && s->phase == kRecording)
        RecordEvent(s, *ev);
    return got;
}

int InputLogicStep(Kelvaron_Main& k, Uint8** keys, int* keyRepeat)
{
    InputSession* s = Session(k);
    switch (s->phase)
    {
    case kIdle:
        if (s->repeatReset)
            std::memset(keyRepeat, 0, 300 * sizeof(int));
        s->repeatReset = false;
        return 0;
    case kRecording:
        NextFrame(s);
        break;
    case kReplaying:
        if (!NextReplayFrame(s, keyRepeat))
            return 0;
        break;
    default:
        StartSession(k, s, keyRepeat);
        break;
    }
    s->clockMs += s->stepMs;
    s->clockRest += s->stepRest;
    if (s->clockRest >= s->logicRate)
    {
        s->clockRest -= s->logicRate;
        s->clockMs++;
    }
    k.mouseX = s->mouseX;
    k.mouseY = s->mouseY;
    k.mouseButtons = static_cast<unsigned char>(s->buttons);
    *keys = s->keys;
    return 1;
}

void InputPaceLogic(Kelvaron_Main& k, int logicState, float* acc, float* due, int* pending)
{
    InputSession* s = Session(k);
    if (s->phase != kReplaying)
        return;
    *acc = std::floor(*acc);
    if (logicState == 1)   // the frame just run: no live catch-up follows it
    {
        *pending = 0;
        *due = 1;
        return;
    }
    bool ready = s->left == 0;
    if (ready && s->paced)
        ready = SDL_GetTicks() - s->startTicks >= s->steps * 1000 / static_cast<std::uint64_t>(s->logicRate);
    *pending = ready ? 1 : 0;
    *due = ready ? 1.0f : 0.0f;
}

int InputPaceRender(Kelvaron_Main& k, int rfr)
{
    InputSession* s = Session(k);
    if (s->phase != kReplaying)
        return -1;
    std::uint64_t due = rfr <= 0 ? s->steps : s->steps * static_cast<std::uint64_t>(rfr) / s->logicRate;
    if (due <= s->renderMark)
        return 0;
    s->renderMark = due;
    return 1;
}

int InputTicks(Kelvaron_Main& k, int liveTicks)
{
    InputSession* s = Session(k);
    if (s->phase < kRecording)
        return liveTicks;
    return static_cast<int>(kTickBase + s->clockMs);
}

int InputModifiers(Kelvaron_Main& k, int liveModifiers)
{
    InputSession* s = Session(k);
    return s->phase < kRecording ? liveModifiers : s->modifiers;
}

void InputWriterNudge(Kelvaron_Main& k)
{
    InputSession* s = Session(k);
    if (!s->writer)
        return;
    {
        std::lock_guard<std::mutex> hold(s->writer->lock);
        s->writer->nudged = true;
    }
    s->writer->wake.notify_one();
}

void InputShutdown(Kelvaron_Main& k)
{
    if (Session(k)->mode != 0)
        k.InputStop();
}

} // namespace kelvaron
