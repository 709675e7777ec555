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

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

struct InputSession
{
    int mode;                   // 0 idle, 1 recording, 2 replaying
    bool started;               // the session's first logic frame has run
    bool repeatReset;           // key repeat times start afresh at the next logic step
    std::string path;
    int logicRate, renderRate;  // frames per second of the session
    std::uint32_t seed;
    std::uint64_t steps;        // logic frames since the session started, the first included

    // The snapshot the delivered events build.
    Uint8 keys[SDLK_LAST];
    int mouseX, mouseY;         // pixels
    int buttons;                // SDL button mask
    int modifiers;              // SDLMod bits of the last key event

    // Recording. Events are encoded straight into `out` behind the running
    // frame's start, whose count is filled in when the frame closes.
    FILE* file;                 // owned; null when not recording
    bool writeFailed;
    bool overflowWarned;
    std::vector<std::uint8_t> out;   // records not yet given to the file; its size is room, `used` the content
    std::size_t used;           // bytes of out in use
    std::size_t frameAt;        // offset in out of the running frame's start
    unsigned frameEvents;       // events in the running frame
    std::uint32_t frames;       // frames closed
    int flushIn;                // frames to close before the next write to the file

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
const std::size_t kFirstRoom = 4096;   // bytes: a second of busy input fits without growing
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

// Room for n more bytes behind the records in use. The buffer only grows
// (doubling): a recording allocates while its busiest second is new.
std::uint8_t* Room(InputSession* s, std::size_t n)
{
    if (s->out.size() - s->used < n)
        s->out.resize(std::max(s->out.size() * 2, s->used + n));
    return s->out.data() + s->used;
}

void Append(InputSession* s, kelvaron::ByteWriter& bytes)
{
    std::memcpy(Room(s, bytes.size()), bytes.data().data(), bytes.size());
    s->used += bytes.size();
}

// Gives the records in use to the file and the file to the disk.
void Flush(InputSession* s)
{
    if (!s->writeFailed && s->used != 0 && fwrite(s->out.data(), 1, s->used, s->file) != s->used)
        s->writeFailed = true;
    if (!s->writeFailed && fflush(s->file) != 0)
        s->writeFailed = true;
    s->used = 0;
}

void WriteHeader(InputSession* s)
{
    kelvaron::InputHeader h;
    h.logicRate = s->logicRate;
    h.renderRate = s->renderRate;
    h.seed = s->seed;
    h.modifiers = s->modifiers;
    h.mouseX = s->mouseX;
    h.mouseY = s->mouseY;
    h.buttons = s->buttons;
    std::memcpy(h.keys, s->keys, sizeof(h.keys));
    kelvaron::ByteWriter header;
    kelvaron::InputEncodeHeader(header, h);
    Append(s, header);
    Flush(s);
}

void OpenFrame(InputSession* s)
{
    Room(s, kelvaron::kInputFrameStartSize);
    s->frameAt = s->used;
    s->used += kelvaron::kInputFrameStartSize;
    s->frameEvents = 0;
}

void CloseFrame(InputSession* s)
{
    kelvaron::InputEncodeFrameStart(s->out.data() + s->frameAt, s->frameEvents);
    s->frames++;
}

// Closes the running frame and opens the next. Once per second of logic time
// the frames reach the file (a write per frame would cost more than the rest
// of the logic step), so a crash loses at most that last second.
void NextFrame(InputSession* s)
{
    CloseFrame(s);
    if (--s->flushIn == 0)
    {
        Flush(s);
        s->flushIn = s->logicRate;
    }
    OpenFrame(s);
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
    WriteHeader(s);
    OpenFrame(s);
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

// Encoded in place; kept only when its type is recorded and the frame has room.
void RecordEvent(InputSession* s, const SDL_Event& ev)
{
    std::size_t n = kelvaron::InputEncodeEventAt(Room(s, kelvaron::kInputMaxEventSize), ev);
    if (n == 0)
        return;
    if (s->frameEvents >= kelvaron::kInputMaxFrameEvents)
    {
        if (!s->overflowWarned)
            ILogSystem.Msg(2, " . [Kelvaron.InputRecord('%s')] Warning: more than %u events in one logic frame: the "
                              "rest of them are not recorded.\n", s->path.c_str(), kelvaron::kInputMaxFrameEvents);
        s->overflowWarned = true;
        return;
    }
    s->used += n;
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

// Writes the closing record and closes the file; *written receives the
// whole file as it was written. The checksum is taken here, over the file
// read back through its own handle (the path may name another file by now),
// rather than over every record on its way out of Update.
bool FinishFile(InputSession* s, std::vector<std::uint8_t>* written)
{
    kelvaron::ByteWriter end;
    kelvaron::InputEncodeTrailerStart(end, s->frames);
    Append(s, end);
    Flush(s);
    long size = 0;
    bool ok = !s->writeFailed && ReadAll(s->file, written, &size) && fseek(s->file, 0, SEEK_END) == 0;
    if (ok)
    {
        kelvaron::ByteWriter crc;
        crc.U32LE(static_cast<std::uint32_t>(
            crc32(crc32(0L, Z_NULL, 0), written->data(), static_cast<uInt>(written->size()))));
        written->insert(written->end(), crc.data().begin(), crc.data().end());
        Append(s, crc);
        Flush(s);
    }
    bool closed = fclose(s->file) == 0;
    s->file = 0;
    return ok && closed && !s->writeFailed;
}

int CloseRecording(InputSession* s, Kelvaron_Main& k)
{
    if (!s->started)
    {
        TakeLiveSnapshot(s, k, SDL_GetKeyState(0));
        WriteHeader(s);
    }
    else
        CloseFrame(s);
    std::vector<std::uint8_t> back;
    bool written = FinishFile(s, &back);
    s->mode = 0;
    s->repeatReset = true;
    std::vector<std::uint8_t>().swap(s->out);
    s->used = 0;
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

} // namespace

InputSession* InputSessionCreate() { return new InputSession(); }

// A recording the program never stopped keeps the frames it has, without
// its closing record: it replays like one cut off by a crash.
void InputSessionDestroy(InputSession* s)
{
    if (s && s->file)
    {
        if (s->started)
            s->used = s->frameAt;   // whole frames only
        Flush(s);
        fclose(s->file);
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
    s->file = f;
    s->path = path;
    s->mode = 1;
    s->started = false;
    s->logicRate = ITimeSystem->GetDesiredLFR();
    s->renderRate = ITimeSystem->GetDesiredRFR();
    s->seed = NewSeed();
    s->writeFailed = s->overflowWarned = false;
    s->out.resize(kFirstRoom);
    s->used = 0;
    s->frameEvents = 0;
    s->frames = 0;
    s->flushIn = s->logicRate;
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
    s->started = false;
    s->paced = paced;
    s->logicRate = lfr;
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
    if (s->mode == 2 && s->started)
        return PollReplay(s, ev);
    int got = SDL_PollEvent(ev);
    if (got && s->mode == 1 && s->started)
        RecordEvent(s, *ev);
    return got;
}

void InputLogicStep(Kelvaron_Main& k, Uint8** keys, int* keyRepeat)
{
    InputSession* s = Session(k);
    if (s->mode == 0)
    {
        if (s->repeatReset)
            std::memset(keyRepeat, 0, 300 * sizeof(int));
        s->repeatReset = false;
        return;
    }
    if (!s->started)
    {
        s->started = true;
        s->steps = 0;
        std::memset(keyRepeat, 0, 300 * sizeof(int));
        if (s->mode == 1)
            StartRecording(s, k, *keys);
        else
            StartReplay(s, k);
    }
    else if (s->mode == 1)
        NextFrame(s);
    else
    {
        SkipRest(s);
        if (!BeginFrame(s))
        {
            ILogSystem.Msg(5, " . [Kelvaron.InputReplay('%s')] Info: replay finished after %u frames.\n",
                           s->path.c_str(), s->info.frames);
            EndReplay(s);
            std::memset(keyRepeat, 0, 300 * sizeof(int));
            s->repeatReset = false;
            return;
        }
    }
    s->steps++;
    k.mouseX = s->mouseX;
    k.mouseY = s->mouseY;
    k.mouseButtons = static_cast<unsigned char>(s->buttons);
    *keys = s->keys;
}

void InputPaceLogic(Kelvaron_Main& k, int logicState, float* acc, float* due, int* pending)
{
    InputSession* s = Session(k);
    if (s->mode != 2 || !s->started)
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
    if (s->mode != 2 || !s->started)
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
    if (s->mode == 0 || !s->started)
        return liveTicks;
    return static_cast<int>(kTickBase + s->steps * 1000 / static_cast<std::uint64_t>(s->logicRate));
}

int InputModifiers(Kelvaron_Main& k, int liveModifiers)
{
    InputSession* s = Session(k);
    return s->mode == 0 || !s->started ? liveModifiers : s->modifiers;
}

void InputShutdown(Kelvaron_Main& k)
{
    if (Session(k)->mode != 0)
        k.InputStop();
}

} // namespace kelvaron
