// ImportDemo replays its committed input session: two replays (one unpaced,
// one at the recorded rate) end on byte-identical screenshots and levels.
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

namespace
{

class ImportDemoReplay : public kelvaron_test::ScratchDir
{
protected:
    // Runs the demo in its own folder with the two pictures; the exit status.
    int RunDemo(const std::string& name, bool unpaced)
    {
        std::string dir = dir_ + "/" + name;
        std::string cmd = "mkdir -p '" + dir + "' && cp '" KELVARON_DEMO_DIR "/import_bg.bmp' '" KELVARON_DEMO_DIR
                          "/import_fg.png' '" + dir + "' && cd '" + dir + "' && SDL_AUDIODRIVER=dummy '" IMPORT_DEMO
                          "' --replay '" KELVARON_DEMO_SESSION "'" + (unpaced ? " --unpaced" : "") +
                          " --screenshot shot.png > demo.out 2>&1";
        return std::system(cmd.c_str());
    }
    std::string Read(const std::string& name, const char* file)
    {
        return kelvaron_test::ReadFile(dir_ + "/" + name + "/" + file);
    }
};

TEST_F(ImportDemoReplay, TwoReplaysGiveTheSameScreenshotAndLevel)
{
    ASSERT_EQ(0, RunDemo("fast", true)) << Read("fast", "demo.out");
    ASSERT_EQ(0, RunDemo("paced", false)) << Read("paced", "demo.out");
    std::string fast = Read("fast", "shot.png"), paced = Read("paced", "shot.png");
    ASSERT_GT(fast.size(), 1000u);
    EXPECT_TRUE(fast == paced);
    // The saved levels differ only in their dates: compare from the first layer on.
    std::string level = Read("fast", "mylevel.zvl"), other = Read("paced", "mylevel.zvl");
    ASSERT_NE(std::string::npos, level.find("<layer"));
    ASSERT_NE(std::string::npos, other.find("<layer"));
    EXPECT_EQ(level.substr(level.find("<layer")), other.substr(other.find("<layer")));
    // The recorded "c" key reached the demo: the mouse conversion is logged.
    EXPECT_NE(std::string::npos, Read("fast", "Example02_Import.log").find("[Screen2LayerCell(1) => ("));
}

} // namespace
