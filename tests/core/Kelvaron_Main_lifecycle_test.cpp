/*
 * Starts and stops the global Kelvaron object and checks what is left behind: the interface
 * pointers, the configuration defaults and the exact log text. Init creates the interfaces and
 * logs them, Quit undoes this and logs it too, and the tests read the log back through Log or
 * LogBody. As the object is shared by the whole process, a test that calls Init ends with Quit,
 * and counters set by hand are put back. A table of versions drives the RequireVersion checks.
 */
#include "support/TestSupport.h"

namespace
{

class MainLifecycle : public kelvaron_test::ScratchDir
{
};

TEST_F(MainLifecycle, InitCreatesAndQuitDestroysInterfacesInOrder)
{
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));
    EXPECT_NE(nullptr, IStuffDPF);
    EXPECT_NE(nullptr, ISoundFX);
    EXPECT_NE(-1, Kelvaron.startTicks);
    Kelvaron.Quit();
    EXPECT_EQ(nullptr, IStuffDPF);
    EXPECT_EQ(nullptr, ITimeSystem);
    EXPECT_EQ(nullptr, ISoundFX);

    const std::string created[] = {"IStuffDPF", "IImage", "ICursor", "IPrimitives", "IButton", "IScreenFX",
                                   "ITimeSystem", "IVideo", "ISoundFX"};
    std::string expected;
    for (const std::string& n : created)
        expected += " . [" + n + "] Interfaz created.\n";
    expected += "\n . Kelvaron successfully initiated.\n";
    // Deletion runs in reverse order of creation, from index 8, ISoundFX, down to 0, IStuffDPF.
    // Another interface needs both a new array entry and a higher start index here.
    for (int i = 8; i >= 0; i--)
        expected += " . [" + created[i] + "] Interfaz deleted.\n";
    expected += "\n . Kelvaron successfully closed.\n\n";
    // The processor lines come first (they are tested with the detection).
    std::string body = LogBody();
    EXPECT_EQ(0u, body.find(" . Running on ")) << body;
    // Cuts the log down to start at the first interface line. If that line is absent, find gives
    // npos and the whole text is erased, so the comparison below fails instead of throwing.
    body.erase(0, body.find(" . [IStuffDPF]"));
    EXPECT_EQ(expected, body);
}

TEST_F(MainLifecycle, QuitWithoutInitWritesNothing)
{
    std::string before = Log();
    Kelvaron.Quit();
    EXPECT_EQ(before, Log());
}

TEST_F(MainLifecycle, CanInitAgainAfterQuit)
{
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER));
    Kelvaron.Quit();
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER));
    EXPECT_NE(nullptr, IImage);
    Kelvaron.Quit();
}

TEST_F(MainLifecycle, SecondInitKeepsInterfaces)
{
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER));
    Kelvaron_IImage* first = IImage;
    EXPECT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER));
    EXPECT_EQ(first, IImage);
    EXPECT_NE(std::string::npos, LogBody().find(" . [Kelvaron.Init()] Warning: Kelvaron is already initialized.\n"));
    Kelvaron.Quit();
}

TEST_F(MainLifecycle, QuitReportsLiveObjects)
{
    ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER));
    // The counters are set by hand, with no tile or font created, because Quit's report works from
    // the counts alone.
    Kelvaron.liveTiles = 1;
    Kelvaron.liveFonts = 3;
    Kelvaron.Quit();
    Kelvaron.liveTiles = Kelvaron.liveFonts = 0;
    std::string body = LogBody();
    EXPECT_NE(std::string::npos,
              body.find("\n . [CTiles] Warning! your application have left 1 tiles without deleting."));
    EXPECT_NE(std::string::npos,
              body.find("\n . [CFonts] Warning! your application have left 3 fonts without deleting."));
    EXPECT_EQ(std::string::npos, body.find("[CSprites]"));
}

TEST_F(MainLifecycle, DefaultsAndLayout)
{
    EXPECT_STREQ("Kelvaron SDK Application", Kelvaron.caption);
    EXPECT_EQ(1, Kelvaron.renderer);
    EXPECT_EQ(640, Kelvaron.resolutionx);
    EXPECT_EQ(480, Kelvaron.resolutiony);
    EXPECT_EQ(32776, Kelvaron.format);
    EXPECT_EQ(11025, Kelvaron.frequency);
    EXPECT_EQ(4096, Kelvaron.buffer);
    sConfig* asRecord = &Kelvaron;   // the configuration record begins the object
    EXPECT_EQ(static_cast<void*>(&Kelvaron), static_cast<void*>(asRecord));
    EXPECT_EQ(26u, strlen(Kelvaron.GetCopyright()));
    EXPECT_STREQ("Kelvaron SDK Win32 v5.22 (build 3336)", Kelvaron.GetVersion());
}

struct VersionCase
{
    const char* name;
    int major, minor;
    int result;
};

// The major number decides first, so 4.99 passes although 99 is above 22. The huge pair would
// overflow a check that merged both numbers into one int.
const VersionCase kVersionCases[] = {
    {"same", 5, 22, 1},   {"older_minor", 5, 21, 1}, {"older_major", 4, 99, 1},
    {"newer_minor", 5, 23, 0}, {"newer_major", 6, 0, 0}, {"huge", 2147483647, 2147483647, 0},
};

class RequireVersion : public kelvaron_test::ScratchDir, public ::testing::WithParamInterface<VersionCase>
{
};

TEST_P(RequireVersion, ComparesAgainstFiveTwentyTwo)
{
    const VersionCase& c = GetParam();
    EXPECT_EQ(c.result, Kelvaron.RequireVersion(c.major, c.minor));
    char line[128];
    snprintf(line, sizeof(line), "\n . [Error] - Found Kelvaron SDK Win32 v5.22 and minimum v%d.%d is required.\n\n",
             c.major, c.minor);
    // Compares two truth values: the log must equal the error line exactly when the expected
    // result is 0.
    EXPECT_EQ(c.result == 0, LogBody() == line);
}

INSTANTIATE_TEST_SUITE_P(Cases, RequireVersion, ::testing::ValuesIn(kVersionCases),
                         [](const ::testing::TestParamInfo<VersionCase>& i) { return std::string(i.param.name); });

TEST_F(MainLifecycle, PrintVersionNamesBuildDate)
{
    Kelvaron.PrintVersion();
    std::string body = LogBody();
    EXPECT_EQ(0u, body.find("\n . Kelvaron SDK Win32 v5.22 (build 3336)\n(c) 2026 The Kelvaron Team\nCompiled on "));
    // Only the length of the build stamp is compared, since the library may be compiled at another
    // moment than this test. Date, space, time and newline give 11 + 1 + 8 + 1 = 21 characters.
    EXPECT_EQ(std::string(__DATE__ " " __TIME__ "\n").size(),
              body.size() - body.find("Compiled on ") - strlen("Compiled on "));
}

} // namespace
