/*
 * Checks that a configuration record survives saving and loading, as an XML file or as a block in
 * a package, and that loading forces bad values into range. The usual path is to save a known
 * record, change one part of the file through the XML interface, load it back and compare fields.
 * A null record stands for the main Kelvaron object, whose own fields then serve as source or
 * target. Loading runs through general, video and audio in that order and stops at the first
 * failure, keeping what it had already read.
 */
#include "support/TestSupport.h"

namespace
{

using kelvaron_test::ReadFile;
using kelvaron_test::WriteFile;

class Config : public kelvaron_test::LibraryTest
{
};

// A record with every field inside its range and unlike the defaults.
sConfig Sample()
{
    // Each value must be one that loading leaves alone, such as 44100 or 2048, or the round trips
    // would fail. All are non-zero too, so a field that was never loaded stands out against a
    // zeroed record.
    sConfig c = {};
    c.mtfriendly = 5;
    c.renderer = 64;
    c.accel = 3;
    c.window = 2;
    c.colordepth = 32;
    c.resolutionx = 1024;
    c.resolutiony = 768;
    c.enable = 1;
    c.format = 8;
    c.frequency = 44100;
    c.mode = 2;
    c.buffer = 2048;
    c.musicvol = 200;
    c.soundvol = 17;
    return c;
}

// Compares field by field so that a failure names the field, and so that padding bytes play no
// part. A field added to sConfig needs a line here and a value in Sample.
void ExpectSameFields(const sConfig& want, const sConfig& got)
{
    EXPECT_EQ(want.mtfriendly, got.mtfriendly);
    EXPECT_EQ(want.renderer, got.renderer);
    EXPECT_EQ(want.accel, got.accel);
    EXPECT_EQ(want.window, got.window);
    EXPECT_EQ(want.colordepth, got.colordepth);
    EXPECT_EQ(want.resolutionx, got.resolutionx);
    EXPECT_EQ(want.resolutiony, got.resolutiony);
    EXPECT_EQ(want.enable, got.enable);
    EXPECT_EQ(want.format, got.format);
    EXPECT_EQ(want.frequency, got.frequency);
    EXPECT_EQ(want.mode, got.mode);
    EXPECT_EQ(want.buffer, got.buffer);
    EXPECT_EQ(want.musicvol, got.musicvol);
    EXPECT_EQ(want.soundvol, got.soundvol);
}

// Rewrites one attribute of a setup file through the XML interface.
void SetAttribute(const char* file, const char* element, const char* attribute, const char* value)
{
    // The 2 is the number of path names that follow, here "setup" and the element. The attribute
    // need not exist yet: the optcore test adds one this way. A failed ASSERT leaves only this
    // helper, and the calling test carries on.
    int h = Kelvaron.XMLOpen(file);
    ASSERT_NE(0, h);
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(h, 2, "setup", element));
    ASSERT_EQ(1, Kelvaron.XMLAttributeSet(h, attribute, value));
    ASSERT_EQ(1, Kelvaron.XMLSave(h, file));
    Kelvaron.XMLClose(h);
}

// The exact bytes expected when nothing has been configured, comments and help texts included, so
// a change in wording or attribute order fails the test. Line breaks inside the element text are
// written as &#x0A;.
const char kDefaultsFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\" ?>\n"
    "<setup>\n"
    "    <!-- Kelvaron SDK setup file: video, audio and timing choices of the application -->\n"
    "    <general mtfriendly=\"0\">General information</general>\n"
    "    <video renderer=\"1\" resolutionx=\"640\" resolutiony=\"480\" colordepth=\"0\" window=\"1\" accel=\"1\">"
    "Renderer: Windib(2), DirectX(4), X11(8), FBCon(16), Quartz(128) and OpenGL(64) .&#x0A;"
    "ResolutionX: width of the desired screen.&#x0A;"
    "ResolutionY: height of the desired screen.&#x0A;"
    "Colordepth: 0,8, 16 or 32 bits.&#x0A;"
    "Window: Window(1), Window with no-frame(2) or fullscreen(0).&#x0A;"
    "Accel: Software(1), Hardware smooth(2) and Hardware speed(3).&#x0A;</video>\n"
    "    <audio enable=\"0\" format=\"32776\" frequency=\"11025\" mode=\"1\" musicvol=\"128\" soundvol=\"128\" "
    "buffer=\"4096\">"
    "Enable: could be 1(enabled) or 0(disabled).&#x0A;"
    "Format: 8 or 16 for 8bits/16bits audio stream.&#x0A;"
    "Frequency: 11025/22050/44100 samples per second (Hz).&#x0A;"
    "Mode: number of channels. 1 for mono, 2 for stereo and 4 for surround.&#x0A;"
    "Musicvol: from 0 to 255 is the music volumen.&#x0A;"
    "Soundvol: from 0 to 255 is the sound volumen.&#x0A;"
    "Buffer: internal buffer(in bytes) to avoid playback problems. 4096 is a good value.&#x0A;</audio>\n"
    "</setup>\n";

TEST_F(Config, DefaultsSaveAsWrittenAndLoadBackRunnable)
{
    ASSERT_EQ(1, Kelvaron.SaveConfig(nullptr, "cfg/setup.xml", nullptr));
    EXPECT_EQ(kDefaultsFile, ReadFile("cfg/setup.xml"));
    // An empty package name works like a null one and makes the second argument a plain file name.
    ASSERT_EQ(1, Kelvaron.LoadConfig("", "cfg/setup.xml", nullptr));
    EXPECT_EQ(1, Kelvaron.renderer);   // 1 keeps SDL's choice of backend
    // The file holds 32776, but loading forces anything above 16 down to 16, so the saved default
    // does not come back as the same number.
    EXPECT_EQ(16, Kelvaron.format);
    EXPECT_EQ(640, Kelvaron.resolutionx);
    EXPECT_EQ(4096, Kelvaron.buffer);
}

TEST_F(Config, SeparateRecordRoundTripsThroughFile)
{
    sConfig want = Sample();
    ASSERT_EQ(1, Kelvaron.SaveConfig(nullptr, "setup.xml", &want));
    // Starts zeroed so that only a real load can make it equal to the sample.
    sConfig got = {};
    ASSERT_EQ(1, Kelvaron.LoadConfig(nullptr, "setup.xml", &got));
    ExpectSameFields(want, got);
    EXPECT_EQ(1, Kelvaron.renderer);   // the main object is not touched
}

// In package form the second argument names a block rather than a file. A missing block and a
// missing package both give 0.
TEST_F(Config, SeparateRecordRoundTripsThroughPackage)
{
    sConfig want = Sample();
    ASSERT_EQ(1, Kelvaron.SaveConfig("game.dpf", "setup", &want));
    ASSERT_EQ(1, Kelvaron.SaveConfig("game.dpf", "setup", &want));   // replaces the block
    sConfig got = {};
    ASSERT_EQ(1, Kelvaron.LoadConfig("game.dpf", "setup", &got));
    ExpectSameFields(want, got);
    EXPECT_EQ(0, Kelvaron.LoadConfig("game.dpf", "other", &got));
    EXPECT_EQ(0, Kelvaron.LoadConfig("absent.dpf", "setup", &got));
    int dpf = IStuffDPF->Open("game.dpf");
    // The total includes deleted blocks, so they are subtracted; one live block shows that the
    // second save replaced the first.
    EXPECT_EQ(1, IStuffDPF->GetNumBlocks(dpf) - IStuffDPF->GetNumDelBlocks(dpf));
    IStuffDPF->Close(dpf);
}

// One attribute, the text placed in the file for it, and the number the load should produce.
struct ForceCase
{
    const char* name;
    const char* element;
    const char* attribute;
    const char* written;
    int loaded;
};

// Simple ranges clamp to the nearest end: window 9 becomes 2 and buffer 100 becomes 1024. Fields
// with a fixed set of values do not round to the nearest one: frequency 30000 falls to 11025
// rather than 22050, and mode 3 falls to 1. An unlisted renderer becomes 1 and an unlisted colour
// depth 0. The horizontal resolution keeps its low 16 bits, so 65537, which is 65536 + 1, loads as
// 1.
const ForceCase kForceCases[] = {
    {"mtfriendly_negative", "general", "mtfriendly", "-3", 0},
    {"mtfriendly_above_signed_byte", "general", "mtfriendly", "200", 127},
    {"renderer_windib_kept", "video", "renderer", "2", 2},
    {"renderer_directx_kept", "video", "renderer", "4", 4},
    {"renderer_x11_kept", "video", "renderer", "8", 8},
    {"renderer_fbcon_kept", "video", "renderer", "16", 16},
    {"renderer_opengl_kept", "video", "renderer", "64", 64},
    {"renderer_quartz_to_sdl_choice", "video", "renderer", "128", 1},
    {"renderer_unknown_to_sdl_choice", "video", "renderer", "3", 1},
    {"resolutionx_low_16_bits", "video", "resolutionx", "65537", 1},
    {"colordepth_24_to_desktop", "video", "colordepth", "24", 0},
    {"colordepth_16_kept", "video", "colordepth", "16", 16},
    {"window_negative", "video", "window", "-1", 0},
    {"window_above_two", "video", "window", "9", 2},
    {"accel_zero", "video", "accel", "0", 1},
    {"accel_four", "video", "accel", "4", 3},
    {"enable_above_one", "audio", "enable", "5", 1},
    {"enable_negative", "audio", "enable", "-5", 0},
    {"format_below_8", "audio", "format", "4", 8},
    {"format_between", "audio", "format", "12", 8},
    {"format_16_kept", "audio", "format", "16", 16},
    {"format_above_16", "audio", "format", "32776", 16},
    {"frequency_below", "audio", "frequency", "8000", 11025},
    {"frequency_between", "audio", "frequency", "30000", 11025},
    {"frequency_22050_kept", "audio", "frequency", "22050", 22050},
    {"frequency_above", "audio", "frequency", "96000", 44100},
    {"mode_zero", "audio", "mode", "0", 1},
    {"mode_three", "audio", "mode", "3", 1},
    {"mode_four_kept", "audio", "mode", "4", 4},
    {"mode_five", "audio", "mode", "5", 4},
    {"musicvol_above", "audio", "musicvol", "300", 255},
    {"soundvol_negative", "audio", "soundvol", "-1", 0},
    {"buffer_below", "audio", "buffer", "100", 1024},
    {"buffer_above", "audio", "buffer", "100000", 16384},
};

// Finds a record field by its attribute name, so one test body can serve the whole table.
// Returning int widens the smaller field types for the comparison.
int Field(const sConfig& c, const std::string& attribute)
{
    if (attribute == "mtfriendly") return c.mtfriendly;
    if (attribute == "renderer") return c.renderer;
    if (attribute == "resolutionx") return c.resolutionx;
    if (attribute == "colordepth") return c.colordepth;
    if (attribute == "window") return c.window;
    if (attribute == "accel") return c.accel;
    if (attribute == "enable") return c.enable;
    if (attribute == "format") return c.format;
    if (attribute == "frequency") return c.frequency;
    if (attribute == "mode") return c.mode;
    if (attribute == "musicvol") return c.musicvol;
    if (attribute == "soundvol") return c.soundvol;
    if (attribute == "buffer") return c.buffer;
    // ADD_FAILURE records the error but does not leave the function, so a value is still returned.
    // A table row for an attribute without a branch above ends up here.
    ADD_FAILURE() << "no field " << attribute;
    return -1;
}

// Inherits the library setup from Config and adds only the table parameter.
class ConfigForcing : public Config, public ::testing::WithParamInterface<ForceCase>
{
};

// Begins with a file that is valid throughout and spoils a single attribute, so the load reaches
// every element and the result depends on that attribute alone.
TEST_P(ConfigForcing, ValueIsForcedIntoRange)
{
    const ForceCase& c = GetParam();
    sConfig base = Sample();
    ASSERT_EQ(1, Kelvaron.SaveConfig(nullptr, "setup.xml", &base));
    SetAttribute("setup.xml", c.element, c.attribute, c.written);
    sConfig got = {};
    ASSERT_EQ(1, Kelvaron.LoadConfig(nullptr, "setup.xml", &got));
    EXPECT_EQ(c.loaded, Field(got, c.attribute));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConfigForcing, ::testing::ValuesIn(kForceCases),
                         [](const ::testing::TestParamInfo<ForceCase>& i) { return std::string(i.param.name); });

TEST_F(Config, MissingAudioKeepsWhatWasReadAndFails)
{
    sConfig want = Sample();
    ASSERT_EQ(1, Kelvaron.SaveConfig(nullptr, "setup.xml", &want));
    int h = Kelvaron.XMLOpen("setup.xml");
    ASSERT_EQ(1, Kelvaron.XMLNodePointTo(h, 2, "setup", "audio"));
    ASSERT_EQ(1, Kelvaron.XMLNodeRemove(h));
    ASSERT_EQ(1, Kelvaron.XMLSave(h, "setup.xml"));
    Kelvaron.XMLClose(h);
    // Taken after the XML calls, so the later comparison covers only what the load itself writes.
    std::string before = LogBody();

    sConfig got = {};
    EXPECT_EQ(0, Kelvaron.LoadConfig(nullptr, "setup.xml", &got));
    EXPECT_EQ(want.mtfriendly, got.mtfriendly);
    EXPECT_EQ(want.renderer, got.renderer);
    EXPECT_EQ(want.accel, got.accel);
    // The sample holds 44100 and 2048 here; zeros show that the audio fields were left as they
    // were, not filled with defaults.
    EXPECT_EQ(0, got.frequency);
    EXPECT_EQ(0, got.buffer);
    EXPECT_EQ(before, LogBody());   // the load reports nothing itself
    EXPECT_EQ(1, Kelvaron.XMLCreate("r"));   // the document was closed
}

// Text that is not a number makes the load fail instead of being forced to a default. The vertical
// resolution is read before the colour depth and is kept; the window mode comes after it and stays
// 0.
TEST_F(Config, WrongTypeStopsTheLoad)
{
    sConfig want = Sample();
    ASSERT_EQ(1, Kelvaron.SaveConfig(nullptr, "setup.xml", &want));
    SetAttribute("setup.xml", "video", "colordepth", "deep");
    sConfig got = {};
    EXPECT_EQ(0, Kelvaron.LoadConfig(nullptr, "setup.xml", &got));
    EXPECT_EQ(want.resolutiony, got.resolutiony);
    EXPECT_EQ(0, got.window);
}

TEST_F(Config, OptcoreSelectsCodePathOnlyWhenPresent)
{
    sConfig c = Sample();
    ASSERT_EQ(1, Kelvaron.SaveConfig(nullptr, "setup.xml", &c));
    EXPECT_EQ(std::string::npos, ReadFile("setup.xml").find("optcore"));   // never written

    // Starts from the standard routine so that any change of the pointer can be seen.
    ASSERT_EQ(1, SelectCPUCore(0));
    void* (*before)(void*, const void*, int) = Kelvaron_memcpy;
    ASSERT_EQ(1, Kelvaron.LoadConfig(nullptr, "setup.xml", &c));
    EXPECT_EQ(before, Kelvaron_memcpy);

    // The attribute is added by hand because saving never writes it. It takes effect on the global
    // copy routine even though the settings go into a separate record.
    SetAttribute("setup.xml", "general", "optcore", "1");
    ASSERT_EQ(1, Kelvaron.LoadConfig(nullptr, "setup.xml", &c));
    EXPECT_NE(before, Kelvaron_memcpy);   // path 1 is not the standard copy
    // Puts the standard routine back, since the pointer would otherwise stay on path 1 after this
    // test.
    SelectCPUCore(0);
}

// Failed loads into the main object must leave it as it was, so its renderer still reads 1 at the
// end.
TEST_F(Config, MissingNamesAndFilesGiveZero)
{
    EXPECT_EQ(0, Kelvaron.SaveConfig(nullptr, nullptr, nullptr));
    EXPECT_EQ(0, Kelvaron.SaveConfig(nullptr, "", nullptr));
    EXPECT_EQ(0, Kelvaron.LoadConfig(nullptr, "", nullptr));
    EXPECT_EQ(0, Kelvaron.LoadConfig(nullptr, "absent.xml", nullptr));
    EXPECT_EQ(1, Kelvaron.renderer);
}

// Uses plain TEST without the fixture, so nothing here starts the library. The save must fail
// before it creates a file, which the access call confirms by not finding one.
TEST(ConfigWithoutLibrary, SaveNeedsTheLibrary)
{
    EXPECT_EQ(0, Kelvaron.SaveConfig(nullptr, "never.xml", nullptr));
    EXPECT_NE(0, access("never.xml", F_OK));
}

} // namespace
