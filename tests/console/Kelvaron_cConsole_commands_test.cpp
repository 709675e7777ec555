// Command lines: splitting, values, dispatch, the built-in "help" and "con".
#include "ConsoleTestSupport.h"

#include <sys/stat.h>

using kelvaron_test::WindowTest;

namespace
{

// The exact reply to an unknown command, a bad sub-command or a handler that returns 0. The
// leading space counts, since the tests compare whole lines.
const char kSyntax[] = " Syntax error or command not found";

// One command line and the console lines it must add. The name becomes part of the test's name, so
// it has to be unique and made of letters, digits and underscores.
struct CmdCase
{
    const char* name;
    const char* line;
    std::vector<std::string> lines;   // what the command adds, the closing empty line included
};

// Each case gets a new console, so the read cases show start values: alpha 128, features 0,
// position (0,0), size 640x160. Features print in binary, so 5 gives 101. A move is capped so that
// the window stays on the screen: 640 - 640 leaves x at 0 and 480 - 160 leaves y at 320. A
// negative coordinate or size keeps the old value, and a move with one value only reads.
const CmdCase kCmdCases[] = {
    {"alpha_below_range", "con alpha 10", {" New alpha value 64 set", ""}},
    {"alpha_above_range", "con alpha 300", {" New alpha value 255 set", ""}},
    {"alpha_negative_is_a_number", "con alpha -5", {" New alpha value 64 set", ""}},
    {"alpha_read", "con alpha", {" Current alpha value: 128", ""}},
    {"features_set_in_binary", "con features 5", {" New features 101 set", ""}},
    {"features_read_zero", "con features", {" Current features: 0", ""}},
    {"features_word_without_digits", "con features x", {" New features 0 set", ""}},
    {"move_negative_keeps_x", "con move -1 20", {" New position (0,20) set", ""}},
    {"move_capped_at_screen", "con move 9999 9999", {" New position (0,320) set", ""}},
    {"move_read", "con move 5", {" Current console position (0,0)", ""}},
    {"resize_below_minimum", "con resize 100 50", {" New size (640x160) set", ""}},
    {"resize_height_sign_keeps_width", "con resize -1 +200", {" New size (640x200) set", ""}},
    {"resize_read", "con resize", {" Current console size (640x160)", ""}},
    {"color_set", "con color 1 2 3", {" New background color (1,2,3) set", ""}},
    {"color_values_clamped", "con color 999 -4 7", {" New background color (255,0,7) set", ""}},
    {"history_clear", "con history clear", {" Console history cleared", ""}},
    {"history_without_verb", "con history", {kSyntax, ""}},
    {"history_save_without_file", "con history save", {kSyntax, ""}},
    {"save_without_file", "con save", {kSyntax, ""}},
    {"unknown_sub_command", "con frobnicate", {kSyntax, ""}},
    {"hide_prints_nothing", "con hide", {""}},
    {"unknown_command", "nope", {kSyntax, ""}},
    {"case_sensitive", "HELP", {kSyntax, ""}},
    {"empty_line", "", {kSyntax, ""}},
    {"blank_line", " \t  ", {kSyntax, ""}},
    {"help_newest_first",
     "  help   extra",
     {" debug - Debug window control commands", " con - Console control commands", " help - List all registered commands",
      ""}},
};

// WindowTest already brings the gtest base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class ConsoleCommand : public WindowTest, public ::testing::WithParamInterface<CmdCase>
{
};

TEST_P(ConsoleCommand, PrintsItsLines)
{
    // A disabled console ignores commands. The lines that enabling prints are not in the expected
    // lists, because Run returns only what was added after it started.
    Kelvaron.ConEnable();
    EXPECT_EQ(GetParam().lines, Run(GetParam().line));
}

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleCommand, ::testing::ValuesIn(kCmdCases),
                         [](const ::testing::TestParamInfo<CmdCase>& i) { return std::string(i.param.name); });

TEST_F(WindowTest, ConUsageListsTheSubCommands)
{
    Kelvaron.ConEnable();
    std::vector<std::string> got = Run("con");
    // An assertion that stops the test, because got[9] below would read past the end of a shorter
    // list.
    ASSERT_EQ(11u, got.size());
    EXPECT_EQ(" usage: con <parameter> [value]", got[0]);
    EXPECT_EQ("  <save> filename - Save the console text to the filename", got[9]);
}

TEST_F(WindowTest, CommandsActOnTheConsole)
{
    Kelvaron.ConEnable();
    Run("con features 5");
    // ConFeatures flips the bits it is given and returns the result: 5 is 101, and flipping bit 1
    // leaves 100, which is 4.
    EXPECT_EQ(4, Kelvaron.ConFeatures(1));
    Run("con alpha 10");
    EXPECT_EQ(64, Kelvaron.ConGetAlpha());
    // The width has to shrink before the move. At 640 wide the window fills the screen and x would
    // be capped at 0 instead of reaching 3.
    Run("con resize 600 100");
    Run("con move 3 40");
    EXPECT_EQ(3, Kelvaron.ConGetRect()->x);
    EXPECT_EQ(40, Kelvaron.ConGetRect()->y);
    Run("con color 0 255 0");
    EXPECT_EQ(SDL_MapRGB(Kelvaron.screen->format, 0, 255, 0), Kelvaron.ConGetBgColor());
    Kelvaron.ConPrint("old %d", 1);
    Run("con clear");
    // Clearing drops "old 1" but leaves the greeting, followed by the empty line that closes the
    // command.
    EXPECT_EQ((std::vector<std::string>{" Console for Kelvaron SDK initialized", ""}), LinesOf(con));
}

TEST_F(WindowTest, SaveWritesLinesAndHistory)
{
    Kelvaron.ConEnable();
    // Typed through the keys, the line "a" is echoed and goes into the history. Commands sent with
    // Run do neither, which is why h.txt below holds "a" alone.
    con->HandleKey('a');
    con->HandleKey(13);
    EXPECT_EQ((std::vector<std::string>{" Save console text to 'out.txt' file", ""}), Run("con save out.txt"));
    // The file ends before the save's own message, so the text is written first and reported
    // afterwards.
    EXPECT_EQ(" Console for Kelvaron SDK initialized\n\na\n Syntax error or command not found\n\n",
              kelvaron_test::ReadFile("out.txt"));
    EXPECT_EQ((std::vector<std::string>{" Save history to 'h.txt' file", ""}), Run("con history save h.txt"));
    EXPECT_EQ("a\n", kelvaron_test::ReadFile("h.txt"));
}

TEST_F(WindowTest, SaveToAFileThatCannotBeMadeReportsAnError)
{
    Kelvaron.ConEnable();
    // A directory of that name makes opening "dir" for writing fail; the second path fails because
    // its parent directories do not exist.
    ASSERT_EQ(0, mkdir("dir", 0755));
    EXPECT_EQ((std::vector<std::string>{" Error: could not write the file 'dir'", ""}), Run("con save dir"));
    EXPECT_EQ((std::vector<std::string>{" Error: could not write the file 'no/such/h.txt'", ""}),
              Run("con history save no/such/h.txt"));
}

TEST_F(WindowTest, UserTextIsNeverAFormat)
{
    // The title becomes the first line when the console is enabled, so it must be set before that.
    Kelvaron.ConTitle("%s%n%x");
    Kelvaron.ConEnable();
    EXPECT_EQ("%s%n%x", con->Line(0));
    EXPECT_EQ((std::vector<std::string>{" Save console text to '%n%s' file", ""}), Run("con save %n%s"));
    int v = 3;
    ASSERT_EQ(1, Kelvaron.DwAddWatch("%n%s", &v, nullptr));
    EXPECT_EQ((std::vector<std::string>{" %n%s 3", ""}), Run("debug list"));
}

// A copy of the words Record last received. It is global because Record is a free function with no
// context argument, and it keeps its old value when Record is not called.
ConWords gSeen;
int Record(ConWords* words)
{
    gSeen = *words;
    return 1;
}
int Refuse(ConWords*) { return 0; }

TEST_F(WindowTest, RegisteredHandlersGetTheWords)
{
    Kelvaron.ConEnable();
    EXPECT_EQ(1, Kelvaron.ConAddCmdHandler("rec", "records", Record));
    // A name can be registered once. The second call is refused although its description differs.
    EXPECT_EQ(0, Kelvaron.ConAddCmdHandler("rec", "again", Record));
    EXPECT_EQ(0, Kelvaron.ConAddCmdHandler(nullptr, "d", Record));
    EXPECT_EQ(0, Kelvaron.ConAddCmdHandler("x", nullptr, Record));
    EXPECT_EQ(0, Kelvaron.ConAddCmdHandler("x", "d", nullptr));
    EXPECT_EQ(1, Kelvaron.ConAddCmdHandler("no", "refuses", Refuse));

    // Runs of blanks and tabs separate words, while bytes above 127 and the control byte 1 stay
    // inside them. Record prints nothing, so only the closing empty line is added.
    EXPECT_EQ(std::vector<std::string>{""}, Run(" rec\ta  \xE9t\xE9\x01 z "));
    EXPECT_EQ((ConWords{"rec", "a", "\xE9t\xE9\x01", "z"}), gSeen);
    EXPECT_EQ((std::vector<std::string>{kSyntax, ""}), Run("no"));

    // Neither a word of 6000 characters nor a line of 301 words may be cut. The command itself is
    // word 0, so w299 sits at index 300.
    std::string longWord(6000, 'w'), many = "rec";
    for (int i = 0; i < 300; i++)
        many += " w" + std::to_string(i);
    Run(("rec " + longWord).c_str());
    ASSERT_EQ(2u, gSeen.size());
    EXPECT_EQ(longWord, gSeen[1]);
    Run(many.c_str());
    ASSERT_EQ(301u, gSeen.size());
    EXPECT_EQ("w299", gSeen[300]);
}

TEST_F(WindowTest, DisabledConsoleIgnoresCommandsAndOutput)
{
    Kelvaron.ConPrint("lost %d", 1);
    Kelvaron.ConCmd("help");
    // Output sent while disabled is dropped, not kept for later: the lines after enabling hold no
    // trace of it.
    EXPECT_EQ(0, con->LineCount());
    Kelvaron.ConEnable();
    EXPECT_EQ((std::vector<std::string>{" Console for Kelvaron SDK initialized", ""}), LinesOf(con));
}

struct NumberCase
{
    const char* name;
    const char* text;
    int value;
};

// Reading stops at the first character that is not a digit, gives 0 when there were no digits, and
// clamps to the int range. The smallest int is written as a subtraction because 2147483648 does
// not fit an int.
const NumberCase kNumbers[] = {
    {"digits", "42", 42},          {"leading_space", "  7", 7},     {"minus", "-12", -12},
    {"plus", "+3", 3},             {"stops_at_letter", "12ab", 12}, {"no_digits", "abc", 0},
    {"sign_alone", "-", 0},        {"empty", "", 0},                {"huge", "99999999999999999999", 2147483647},
    {"huge_negative", "-99999999999999999999", -2147483647 - 1},
};

class ConsoleNumber : public ::testing::TestWithParam<NumberCase>
{
};

TEST_P(ConsoleNumber, Reads) { EXPECT_EQ(GetParam().value, kelvaron::ReadNumber(GetParam().text)); }

INSTANTIATE_TEST_SUITE_P(Cases, ConsoleNumber, ::testing::ValuesIn(kNumbers),
                         [](const ::testing::TestParamInfo<NumberCase>& i) { return std::string(i.param.name); });

} // namespace
