/*
 * Exercises the global log object: where output goes, which messages pass the level filter, and
 * how profile rows are laid out. Many tests reopen the log with Init under their own file name and
 * read that file back as text, while others keep the log the fixture has open and read it through
 * LogBody. The object is shared, so a test that halts it or turns on time stamps undoes that
 * before it ends.
 */
#include "support/TestSupport.h"

#include <vector>

using kelvaron_test::ReadFile;

namespace
{

class LogSystem : public kelvaron_test::ScratchDir
{
};

// Splits text at newlines and drops them. A final newline adds no empty entry, but blank lines
// inside the text are kept: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// The frame is 60 columns wide: a plus sign, 58 dashes and a plus sign. The version line fills the
// same width with 1 + 9 + 37 + 12 + 1 characters, so a version text of another length needs
// different padding.
TEST_F(LogSystem, HeaderIsFramedInSixtyColumns)
{
    ILogSystem.Init("h.log", 0x02, 5, "My Game", "one", "two", "three");
    std::vector<std::string> lines = Lines(ReadFile("h.log"));
    ASSERT_GE(lines.size(), 10u);
    const std::string dashes = "+" + std::string(58, '-') + "+";
    EXPECT_EQ(dashes, lines[0]);
    EXPECT_EQ("\xA6" + std::string(9, ' ') + "Kelvaron SDK Win32 v5.22 (build 3336)" + std::string(12, ' ') + "\xA6",
              lines[1]);
    EXPECT_EQ("\xA6" + std::string(15, ' ') + Kelvaron.GetCopyright() + std::string(17, ' ') + "\xA6", lines[2]);
    EXPECT_EQ(60u, lines[3].size());
    EXPECT_EQ('\xA6', lines[3].front());
    EXPECT_EQ('\xA6', lines[3].back());
    EXPECT_EQ(dashes, lines[4]);
    EXPECT_EQ("", lines[5]);
    EXPECT_EQ(" . My Game", lines[6]);
    EXPECT_EQ(" . one - two", lines[7]);
    EXPECT_EQ(" . three", lines[8]);
    EXPECT_EQ("", lines[9]);
    // This prefix is the 16 in the size check below; the newline that asctime appends was removed
    // by Lines.
    ASSERT_EQ(0u, lines[10].find(" . Executing at "));
    EXPECT_EQ(16u + 24u, lines[10].size());   // asctime's fixed 24 columns
}

// One pair of log level and message level; both are signed because negative levels are part of
// what is tested.
struct LevelCase
{
    const char* name;
    signed char initLevel;
    signed char msgLevel;
    bool written;
};

// A message is written when its level is not above the log's level, after the latter has been
// forced into 0 to 5. Init with 9 therefore acts as 5 and drops a 6, and Init with -3 acts as 0,
// which drops a 1. Message levels are not raised, so -1 always passes.
const LevelCase kLevelCases[] = {
    {"error_at_warning_level", 2, 0, true},
    {"warning_at_warning_level", 2, 2, true},
    {"info_dropped_at_warning_level", 2, 5, false},
    {"level_nine_acts_as_five", 9, 5, true},
    {"level_above_five_never_written", 9, 6, false},
    {"negative_level_always_written", 0, -1, true},
    {"negative_init_level_acts_as_zero", -3, 1, false},
};

// Takes the parameter through WithParamInterface because ScratchDir already brings in the
// GoogleTest base class.
class LogLevels : public kelvaron_test::ScratchDir, public ::testing::WithParamInterface<LevelCase>
{
};

TEST_P(LogLevels, FiltersByMaximumLevel)
{
    const LevelCase& c = GetParam();
    ILogSystem.Init("l.log", 0x02, c.initLevel, "t");
    // The 42 is passed as an argument, so the marker is found only if the message was both written
    // and formatted.
    ILogSystem.Msg(c.msgLevel, "marker-%d\n", 42);
    EXPECT_EQ(c.written, ReadFile("l.log").find("marker-42\n") != std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogLevels, ::testing::ValuesIn(kLevelCases),
                         [](const ::testing::TestParamInfo<LevelCase>& i) { return std::string(i.param.name); });

// Capture starts before Init, so a header sent to standard output would be caught and break the
// exact match.
TEST_F(LogSystem, StandardOutputGetsNoHeader)
{
    testing::internal::CaptureStdout();
    ILogSystem.Init("unused.log", 0x08, 5, "title");
    ILogSystem.Msg(0, "hello %s\n", "stdout");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("hello stdout\n", out);
    EXPECT_EQ(1, ILogSystem.GetState());
}

// State 0 means inactive, against 1 for running and 2 for halted. The file must not be created
// even though a name was given.
TEST_F(LogSystem, ConsoleAloneLeavesLogInactive)
{
    ILogSystem.Init(0, 0, 0, 0);
    ILogSystem.Init("c.log", 0x10, 5, "title");
    EXPECT_EQ(0, ILogSystem.GetState());
    ILogSystem.Msg(0, "x\n");
    EXPECT_FALSE(std::ifstream("c.log").good());
}

// 0x0A combines the file flag 0x02 with the standard output flag 0x08.
TEST_F(LogSystem, FileAndStdoutHeaderOnlyInFile)
{
    testing::internal::CaptureStdout();
    ILogSystem.Init("b.log", 0x0A, 5, "title");
    ILogSystem.Msg(0, "both\n");
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ("both\n", out);
    std::string file = ReadFile("b.log");
    EXPECT_NE(std::string::npos, file.find(" . title\n"));
    EXPECT_NE(std::string::npos, file.find("both\n"));
}

// Only the end of the fallback file is compared. The size check comes first because a shorter file
// would make the unsigned subtraction wrap and substr throw.
TEST_F(LogSystem, MissingDirectoryFallsBackToErrorFile)
{
    ILogSystem.Init("no/such/dir/x.log", 0x02, 5, "title");
    std::string file = ReadFile("ILogSysError.txt");
    const std::string warning = " . Warning: it was not possible to create your log file.\n";
    ASSERT_GE(file.size(), warning.size());
    EXPECT_EQ(warning, file.substr(file.size() - warning.size()));
}

// The second Init uses flag 0x04 instead of 0x02, and both titles must then be in the file.
TEST_F(LogSystem, AppendModeKeepsEarlierText)
{
    ILogSystem.Init("a.log", 0x02, 5, "first");
    ILogSystem.Init("a.log", 0x04, 5, "second");
    std::string file = ReadFile("a.log");
    EXPECT_NE(std::string::npos, file.find(" . first\n"));
    EXPECT_NE(std::string::npos, file.find(" . second\n"));
}

// Messages sent while halted are lost, not held back for Resume.
TEST_F(LogSystem, HaltDropsMessagesUntilResume)
{
    ILogSystem.Halt();
    EXPECT_EQ(2, ILogSystem.GetState());
    ILogSystem.Msg(0, "while-halted\n");
    ILogSystem.Resume();
    EXPECT_EQ(1, ILogSystem.GetState());
    ILogSystem.Msg(0, "after-resume\n");
    EXPECT_EQ(std::string::npos, LogBody().find("while-halted"));
    EXPECT_NE(std::string::npos, LogBody().find("after-resume"));
}

// The stamp stands in braces directly before the message, so the two characters ahead of "stamped"
// are its closing "s}".
TEST_F(LogSystem, ShowTimePrefixesFileLines)
{
    ILogSystem.ShowTime(1);
    ILogSystem.Msg(0, "stamped\n");
    ILogSystem.ShowTime(0);
    std::string body = LogBody();
    size_t at = body.find("stamped");
    ASSERT_NE(std::string::npos, at);
    EXPECT_EQ('{', body[0]);
    EXPECT_EQ("s}", body.substr(at - 2, 2));
}

TEST_F(LogSystem, ProfileShowBeforeBeginWritesNothing)
{
    std::string before = Log();
    ILogSystem.ProfileShow();
    EXPECT_EQ(before, Log());
}

// B runs inside A and gets a three-space indent. C is begun twice but ended once, which triggers
// the warning; its row counts 2 calls and is indented because the second begin came while the
// first was still open.
TEST_F(LogSystem, NestedSectionIsIndentedAndUnbalancedWarned)
{
    ILogSystem.ProfileBegin("A");
    ILogSystem.ProfileBegin("B");
    SDL_Delay(20);
    ILogSystem.ProfileEnd("B");
    ILogSystem.ProfileEnd("A");
    ILogSystem.ProfileBegin("C");
    ILogSystem.ProfileBegin("C");
    ILogSystem.ProfileEnd("C");
    ILogSystem.ProfileShow();
    std::string body = LogBody();
    EXPECT_NE(std::string::npos, body.find("    Ave |   Min |   Max |   # | Profile Name\n"));
    EXPECT_NE(std::string::npos, body.find(" |    B\n"));      // depth 1: three spaces
    EXPECT_NE(std::string::npos, body.find(" | A\n"));
    EXPECT_NE(std::string::npos,
              body.find(" . [ILogSystem::ProfileBegin] Warning: ProfileBegin called without a ProfileEnd.\n"));
    EXPECT_NE(std::string::npos, body.find("|   2 |    C\n"));
}

// If the section name were used as a format string, %s and %n would look for arguments that were
// never passed. It has to come out unchanged.
TEST_F(LogSystem, ProfileRowIsNeverUsedAsFormat)
{
    ILogSystem.ProfileBegin("%s%s%n");
    ILogSystem.ProfileEnd("%s%s%n");
    ILogSystem.ProfileShow();
    EXPECT_NE(std::string::npos, LogBody().find("| %s%s%n\n"));
}

} // namespace
