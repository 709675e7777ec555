#ifndef KELVARON_TESTS_SUPPORT_H
#define KELVARON_TESTS_SUPPORT_H

// Shared helpers of the test suites: a scratch working directory per test and
// a log captured to a file that the test reads back.
#include "Kelvaron.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace kelvaron_test
{

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Runs each test in a fresh temporary directory and logs everything
// (level 5) to "test.log" there; Log() returns what was written.
class ScratchDir : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kelvaron-test-XXXXXX";
        char* made = mkdtemp(tmpl);
        ASSERT_NE(nullptr, made);
        dir_ = made;
        char cwd[4096];
        ASSERT_NE(nullptr, getcwd(cwd, sizeof(cwd)));
        oldCwd_ = cwd;
        ASSERT_EQ(0, chdir(dir_.c_str()));
        ILogSystem.Init("test.log", 0x02, 5, "test");
    }
    void TearDown() override
    {
        ILogSystem.Init(0, 0, 0, 0);
        if (chdir(oldCwd_.c_str()) != 0)
            return;
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (std::system(cmd.c_str()) != 0)
            ADD_FAILURE() << "could not remove " << dir_;
    }
    std::string Log() const { return ReadFile(dir_ + "/test.log"); }
    // Text logged after the header: what the operations under test wrote.
    std::string LogBody() const
    {
        std::string all = Log();
        std::size_t at = all.find(" . Executing at ");
        if (at == std::string::npos)
            return all;
        std::size_t eol = all.find('\n', at);
        return eol == std::string::npos ? std::string() : all.substr(eol + 1);
    }
    std::string dir_;
    std::string oldCwd_;
};

// A scratch directory with the library initialised (timer and video).
class LibraryTest : public ScratchDir
{
protected:
    void SetUp() override
    {
        ScratchDir::SetUp();
        ASSERT_EQ(1, Kelvaron.Init(SDL_INIT_TIMER | SDL_INIT_VIDEO));
    }
    void TearDown() override
    {
        Kelvaron.Quit();
        ScratchDir::TearDown();
    }
};

} // namespace kelvaron_test

#endif
