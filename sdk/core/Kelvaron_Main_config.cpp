// The setup file: the configuration fields as an XML document, in a file or
// in a package's "FILE" block.
#include "Kelvaron_Main.h"

#include "Kelvaron_CPU.h"

namespace
{

const char kComment[] = " Kelvaron SDK setup file: video, audio and timing choices of the application ";

// Written into the saved file as text for people editing it; LoadConfig reads attributes only.
// SaveConfig passes the number of lines as a literal 6, so adding or removing one means changing
// that call too.
const char* const kVideoHelp[] = {
    "Renderer: Windib(2), DirectX(4), X11(8), FBCon(16), Quartz(128) and OpenGL(64) .\n",
    "ResolutionX: width of the desired screen.\n",
    "ResolutionY: height of the desired screen.\n",
    "Colordepth: 0,8, 16 or 32 bits.\n",
    "Window: Window(1), Window with no-frame(2) or fullscreen(0).\n",
    "Accel: Software(1), Hardware smooth(2) and Hardware speed(3).\n",
};

// The same arrangement for the audio element, with a literal 7 in SaveConfig.
const char* const kAudioHelp[] = {
    "Enable: could be 1(enabled) or 0(disabled).\n",
    "Format: 8 or 16 for 8bits/16bits audio stream.\n",
    "Frequency: 11025/22050/44100 samples per second (Hz).\n",
    "Mode: number of channels. 1 for mono, 2 for stereo and 4 for surround.\n",
    "Musicvol: from 0 to 255 is the music volumen.\n",
    "Soundvol: from 0 to 255 is the sound volumen.\n",
    "Buffer: internal buffer(in bytes) to avoid playback problems. 4096 is a good value.\n",
};

int Clamp(int v, int low, int high) { return v < low ? low : v > high ? high : v; }

// Backend codes of the video table are kept. Anything else keeps SDL's own
// choice (1): the Windows backends cannot start here, so forcing an unknown
// value to one of them would leave the game without a window.
int ForceRenderer(int v) { return v == 2 || v == 4 || v == 8 || v == 16 || v == 64 ? v : 1; }
// An unlisted depth such as 24 falls back to 0, the constructor's default, and is not rounded to a
// neighbour.
int ForceColordepth(int v) { return v == 0 || v == 8 || v == 16 || v == 32 ? v : 0; }
// Splits at 16: 12 becomes 8, and 24 becomes 16.
int ForceFormat(int v) { return v < 16 ? 8 : 16; }

// Values outside the range go to the nearer end, but an unlisted one inside it drops to the lowest
// rate: 48000 gives 44100, while 32000 gives 11025.
int ForceFrequency(int v)
{
    if (v < 11025)
        return 11025;
    if (v > 44100)
        return 44100;
    return v == 22050 || v == 44100 ? v : 11025;
}

// Only 1, 2 and 4 channels can result: 0 and below give 1, 3 also gives 1, and 5 or more give 4.
int ForceMode(int v)
{
    if (v <= 0)
        return 1;
    if (v >= 5)
        return 4;
    return v == 3 ? 1 : v;
}

// One attribute of the file: where it lives and how it is forced and stored.
struct Setting
{
    const char* element;
    const char* attribute;
    bool optional;   // absent is no error
    // A plain function pointer, so the lambdas in the table cannot capture anything. Each receives
    // the raw integer from the file and does its own forcing and narrowing; the optcore one
    // ignores config and goes to SelectCPUCore.
    void (*apply)(sConfig* config, int value);
};

// mtfriendly is a signed 8-bit field: above 127 it would turn negative.
const Setting kSettings[] = {
    {"general", "mtfriendly", false, [](sConfig* c, int v) { c->mtfriendly = static_cast<signed char>(Clamp(v, 0, 127)); }},
    {"general", "optcore", true, [](sConfig*, int v) { SelectCPUCore(v); }},
    {"video", "renderer", false, [](sConfig* c, int v) { c->renderer = static_cast<unsigned char>(ForceRenderer(v)); }},
    {"video", "resolutionx", false, [](sConfig* c, int v) { c->resolutionx = static_cast<unsigned short>(v); }},
    {"video", "resolutiony", false, [](sConfig* c, int v) { c->resolutiony = static_cast<unsigned short>(v); }},
    {"video", "colordepth", false, [](sConfig* c, int v) { c->colordepth = static_cast<unsigned char>(ForceColordepth(v)); }},
    {"video", "window", false, [](sConfig* c, int v) { c->window = static_cast<unsigned char>(Clamp(v, 0, 2)); }},
    {"video", "accel", false, [](sConfig* c, int v) { c->accel = static_cast<unsigned char>(Clamp(v, 1, 3)); }},
    {"audio", "enable", false, [](sConfig* c, int v) { c->enable = static_cast<unsigned char>(Clamp(v, 0, 1)); }},
    {"audio", "format", false, [](sConfig* c, int v) { c->format = ForceFormat(v); }},
    {"audio", "frequency", false, [](sConfig* c, int v) { c->frequency = ForceFrequency(v); }},
    {"audio", "mode", false, [](sConfig* c, int v) { c->mode = ForceMode(v); }},
    {"audio", "musicvol", false, [](sConfig* c, int v) { c->musicvol = static_cast<unsigned char>(Clamp(v, 0, 255)); }},
    {"audio", "soundvol", false, [](sConfig* c, int v) { c->soundvol = static_cast<unsigned char>(Clamp(v, 0, 255)); }},
    {"audio", "buffer", false, [](sConfig* c, int v) { c->buffer = Clamp(v, 1024, 16384); }},
};

// Null and "" both mean a plain file, for loading and saving alike.
bool InPackage(const char* dpfName) { return dpfName && dpfName[0]; }

} // namespace

// Walks kSettings in order and stores each value as soon as it is read. A missing required
// attribute ends the load with 0 but does not undo earlier rows: if "window" is absent, the
// renderer, resolution and colour depth have already changed. A caller that needs all or nothing
// should load into a separate sConfig and copy it on success.
int Kelvaron_Main::LoadConfig(const char* dpfName, const char* fileName, sConfig* config)
{
    if (!fileName || !fileName[0])
        return 0;
    if (!config)
        config = this;
    int h = InPackage(dpfName) ? XMLOpen(dpfName, fileName) : XMLOpen(fileName);
    if (!h)
        return 0;
    for (const Setting& s : kSettings)
    {
        int value = 0;
        // The path is followed from the root for each row, so the order of elements in the file
        // does not matter and a failed lookup does not affect the next one. An attribute that
        // cannot be converted to an integer counts as missing.
        bool found = XMLNodePointTo(h, 2, "setup", s.element) && XMLAttributeGet(h, s.attribute, &value);
        if (found)
            s.apply(config, value);
        else if (!s.optional)
        {
            // Handles are limited to 1..10, so this early exit has to give its handle back too.
            XMLClose(h);
            return 0;
        }
    }
    XMLClose(h);
    return 1;
}

namespace
{

// Adds `name` under the cursor with its attributes and help text, and
// returns the cursor to the parent. False when the element cannot be made.
bool AddSection(Kelvaron_Main& m, int h, const char* name, const char* const* attributes, const int* values,
                int count, const char* const* help, int helpLines)
{
    // Leaves the cursor on the new element, which is where the attributes and help text below are
    // then attached.
    if (!m.XMLNodeCreate(h, name))
        return false;
    for (int i = 0; i < count; i++)
        m.XMLAttributeSet(h, attributes[i], values[i]);
    // XMLTextSet appends, so the help lines build up in array order.
    for (int i = 0; i < helpLines; i++)
        m.XMLTextSet(h, help[i]);
    // Without this step the next section would be created inside this one, and LoadConfig would
    // not find it directly under "setup".
    m.XMLNodeParent(h);
    return true;
}

} // namespace

// Builds the whole document in memory, then writes it to a file or a package block. The result 1
// means that the document was built; what XMLSave returns is not passed on. Values are written as
// they stand, since forcing them into range happens in LoadConfig.
int Kelvaron_Main::SaveConfig(const char* dpfName, const char* fileName, sConfig* config)
{
    if (!fileName || !fileName[0])
        return 0;
    if (!config)
        config = this;
    int h = XMLCreate("setup");
    if (!h)
        return 0;
    XMLCommentSet(h, kComment);
    // Names and values are parallel arrays, matched by position, and their length is the literal
    // count given to AddSection. Keep all three in step when adding a field, and add a row to
    // kSettings so it is read back. "optcore" is not written here; its optional row lets
    // LoadConfig accept such a file.
    const char* const generalNames[] = {"mtfriendly"};
    const int general[] = {config->mtfriendly};
    const char* const generalText[] = {"General information"};
    const char* const videoNames[] = {"renderer", "resolutionx", "resolutiony", "colordepth", "window", "accel"};
    const int video[] = {config->renderer, config->resolutionx, config->resolutiony,
                         config->colordepth, config->window, config->accel};
    const char* const audioNames[] = {"enable", "format", "frequency", "mode", "musicvol", "soundvol", "buffer"};
    const int audio[] = {config->enable, config->format, config->frequency, config->mode,
                         config->musicvol, config->soundvol, config->buffer};
    // Stops at the first section that cannot be made; nothing is then saved, but the handle is
    // still closed below.
    bool built = AddSection(*this, h, "general", generalNames, general, 1, generalText, 1) &&
                 AddSection(*this, h, "video", videoNames, video, 6, kVideoHelp, 6) &&
                 AddSection(*this, h, "audio", audioNames, audio, 7, kAudioHelp, 7);
    if (built)
    {
        if (InPackage(dpfName))
            XMLSave(h, dpfName, fileName);
        else
            XMLSave(h, fileName);
    }
    XMLClose(h);
    return built ? 1 : 0;
}
