/*
 * Drives the built dpf tool through the shell and judges it by exit code, printed text and the
 * files it leaves behind. Tests prepare input in the scratch directory, chain several runs over
 * one package on disk and compare what was extracted with the originals. Exit code 0 is success, 1
 * a failed operation and 2 a misuse of the command line. The last test writes its package through
 * the library instead, to choose block names that lead out of a folder.
 */
#include "DpfTestSupport.h"

#include <sys/wait.h>

using namespace kelvaron_test;

namespace
{

// Runs the dpf tool in the scratch directory: exit code, and what it printed
// on both streams in out.
int Dpf(const std::string& args, std::string* out = nullptr, const std::string& env = "", const std::string& input = "")
{
    // env stands directly before the tool's path, so a NAME=value there reaches the tool even when
    // printf is put in front of the pipe. The strings go to the shell as they are, so input must
    // not hold a single quote.
    std::string cmd = env + " '" DPF_TOOL "' " + args + " > tool.out 2>&1";
    // Without input the tool reads /dev/null, so a run that wants a password meets end of file
    // instead of waiting for a terminal.
    if (!input.empty())
        cmd = "printf '%s\\n' '" + input + "' | " + cmd;
    else
        cmd += " < /dev/null";
    int status = std::system(cmd.c_str());
    if (out)
        *out = ReadFile("tool.out");
    // -1 means that the shell did not exit normally; it equals none of the expected codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class DpfTool : public LibraryTest
{
protected:
    // Call once per test, because mkdir fails when "in" exists. A failed ASSERT here returns from
    // MakeFolder only, and the test goes on.
    void MakeFolder()
    {
        ASSERT_EQ(0, mkdir("in", 0755));
        ASSERT_EQ(0, mkdir("in/maps", 0755));
        WriteBytes("in/readme.txt", TextData(20000, 1));
        WriteBytes("in/maps/level1.xml", TextData(3000, 2));
        Bytes binary(5000);
        for (std::size_t i = 0; i < binary.size(); i++)
            binary[i] = static_cast<unsigned char>((i * 7919u) >> 3);
        WriteBytes("in/maps/tiles.bin", binary);
        WriteBytes("in/empty", Bytes());
    }
};

TEST_F(DpfTool, RoundTripsAFolder)
{
    MakeFolder();
    std::string out;
    ASSERT_EQ(0, Dpf("add pack.dpf -C in .", &out)) << out;
    // Without -C the block keeps the path as given, so this name does not clash with
    // maps/tiles.bin from the first run: 4 files and 1 more give 5 blocks.
    ASSERT_EQ(0, Dpf("add pack.dpf -m stored -t IMG in/maps/tiles.bin", &out)) << out;
    ASSERT_EQ(0, Dpf("list pack.dpf", &out)) << out;
    EXPECT_NE(std::string::npos, out.find("maps/level1.xml"));
    // The spacing is part of the check: 17 characters and 15 blanks fill a name column of 32, and
    // the type column is 8 wide.
    EXPECT_NE(std::string::npos, out.find("in/maps/tiles.bin               IMG     stored"));
    EXPECT_NE(std::string::npos, out.find("5 blocks, 0 deleted"));
    ASSERT_EQ(0, Dpf("extract pack.dpf -o out -t FILE", &out)) << out;
    for (const char* f : {"readme.txt", "maps/level1.xml", "maps/tiles.bin", "empty"})
        EXPECT_EQ(FileBytes(std::string("in/") + f), FileBytes(std::string("out/") + f)) << f;
    EXPECT_EQ(0, Dpf("check pack.dpf", &out)) << out;
    EXPECT_NE(std::string::npos, out.find("5 blocks checked, 0 bad"));

    EXPECT_EQ(0, Dpf("delete pack.dpf readme.txt", &out)) << out;
    // Delete alone leaves a deleted block that still counts, so 4 blocks with 0 deleted shows that
    // compact removed it.
    EXPECT_EQ(0, Dpf("compact pack.dpf", &out)) << out;
    EXPECT_EQ(0, Dpf("list pack.dpf", &out));
    EXPECT_NE(std::string::npos, out.find("4 blocks, 0 deleted"));
}

// Data that compression would make larger (random bytes) goes in stored,
// and the line says so; text stays compressed.
TEST_F(DpfTool, AddStoresDataThatCompressionWouldGrow)
{
    ASSERT_EQ(0, mkdir("in", 0755));
    Bytes noise(100000);
    unsigned x = 12345;
    for (unsigned char& b : noise)
    {
        // Unsigned arithmetic wraps, so each run gets the same bytes. The top byte is used because
        // the low bits of such a generator repeat after short periods.
        x = x * 1664525u + 1013904223u;
        b = static_cast<unsigned char>(x >> 24);
    }
    WriteBytes("in/noise.bin", noise);
    WriteBytes("in/text.txt", TextData(20000, 3));
    std::string out;
    ASSERT_EQ(0, Dpf("add pack.dpf -C in noise.bin text.txt", &out)) << out;
    EXPECT_NE(std::string::npos,
              out.find("added noise.bin (stored, 100000 -> 100000 bytes; stored because compression would make it larger)"))
        << out;
    EXPECT_NE(std::string::npos, out.find("added text.txt (compressed, 20000 -> ")) << out;
    EXPECT_EQ(std::string::npos, out.find("text.txt (compressed, 20000 -> 20000")) << out;
    ASSERT_EQ(0, Dpf("extract pack.dpf -o out", &out)) << out;
    EXPECT_EQ(noise, FileBytes("out/noise.bin"));
    EXPECT_EQ(FileBytes("in/text.txt"), FileBytes("out/text.txt"));
}

TEST_F(DpfTool, PasswordsComeFromEnvironmentOrStandardInput)
{
    MakeFolder();
    ASSERT_EQ(0, Dpf("add pack.dpf -C in ."));
    std::string out;
    EXPECT_EQ(2, Dpf("protect pack.dpf --password=abcdefgh", &out));
    EXPECT_NE(std::string::npos, out.find("passwords are not taken from the command line"));
    // Neither DPF_PASSWORD nor --password-stdin is given, which is a failed operation (1), whereas
    // a password among the arguments is a usage error (2).
    EXPECT_EQ(1, Dpf("protect pack.dpf", &out));
    ASSERT_EQ(0, Dpf("protect pack.dpf", &out, "DPF_PASSWORD=correct-horse"));
    EXPECT_EQ(1, Dpf("check pack_secure.dpf", &out));
    EXPECT_NE(std::string::npos, out.find("is protected: give its password"));
    EXPECT_EQ(0, Dpf("check pack_secure.dpf --password-stdin", &out, "", "correct-horse")) << out;
    ASSERT_EQ(0, Dpf("unprotect pack_secure.dpf --password-stdin", &out, "", "correct-horse")) << out;
    EXPECT_EQ(0, Dpf("extract pack_secure_unsecure.dpf -o out", &out)) << out;
    EXPECT_EQ(FileBytes("in/readme.txt"), FileBytes("out/readme.txt"));
}

TEST_F(DpfTool, FailuresGiveMessagesAndExitCodes)
{
    std::string out;
    EXPECT_EQ(1, Dpf("list missing.dpf", &out));
    EXPECT_NE(std::string::npos, out.find("[IStuffDPF->Open('missing.dpf')] Error: No such file or directory"));
    EXPECT_EQ(2, Dpf("frobnicate pack.dpf", &out));
    EXPECT_EQ(2, Dpf("add pack.dpf -m zipped x", &out));

    MakeFolder();
    ASSERT_EQ(0, Dpf("add pack.dpf -C in ."));
    EXPECT_EQ(1, Dpf("add pack.dpf -C in readme.txt", &out));
    EXPECT_NE(std::string::npos, out.find("'readme.txt' (FILE) is in the package already"));
    EXPECT_EQ(1, Dpf("delete pack.dpf nothing", &out));
    Bytes file = FileBytes("pack.dpf");
    // The header CRC covers the bytes from 520 to the end. FixCrc is not called, so one flipped
    // bit there makes the package fail to open.
    file[file.size() - 3] ^= 0x40;
    WriteBytes("pack.dpf", file);
    EXPECT_EQ(1, Dpf("check pack.dpf", &out));
    EXPECT_NE(std::string::npos, out.find("the given DPF is corrupted"));
}

// Block names from a package never lead outside the output folder.
TEST_F(DpfTool, ExtractKeepsInsideTheOutputFolder)
{
    int h = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(h, 0);
    Bytes data = ToBytes("payload");
    for (const char* name : {"../evil.txt", "/tmp/abs.txt", "a/../../up.txt", "fine/ok.txt"})
    {
        DPF_BlockData rec = Record(name, "FILE", DPF_STORED, &data);
        ASSERT_GT(IStuffDPF->AddData(h, &rec), 0) << name;
    }
    IStuffDPF->Close(h);
    ASSERT_EQ(0, mkdir("deep", 0755));
    std::string out;
    EXPECT_EQ(1, Dpf("extract pack.dpf -o deep/out", &out));
    EXPECT_NE(std::string::npos, out.find("block '../evil.txt' is not a safe relative file name: skipped"));
    EXPECT_EQ(data, FileBytes("deep/out/fine/ok.txt"));
    // Seen from deep/out, ../evil.txt and a/../../up.txt would both land in deep, which is why the
    // output folder sits one level down. The skipped blocks make the exit code 1, yet fine/ok.txt
    // is still written.
    EXPECT_FALSE(Exists("deep/evil.txt"));
    EXPECT_FALSE(Exists("up.txt"));
    EXPECT_FALSE(Exists("deep/up.txt"));
}

} // namespace
