#ifndef KELVARON_TOOLS_DPF_TOOL_H
#define KELVARON_TOOLS_DPF_TOOL_H

// The dpf command-line tool: options parsed by dpf_main.cpp, one function per
// command in dpf_commands.cpp. Commands print their own errors to stderr and
// return an exit code: 0 success, 1 failure.
#include <string>
#include <vector>

namespace dpftool
{

struct Options
{
    std::string command;
    std::string package;
    std::vector<std::string> args;
    std::string type;            // -t: block type (add: "FILE" when empty)
    unsigned char mode = 0;      // -m: storage mode for add
    std::string dir;             // -C (add: read from) or -o (extract: write to)
    bool passwordStdin = false;  // --password-stdin
    bool verbose = false;        // -v: the library's messages on stderr
};

// The password from DPF_PASSWORD or standard input; empty when none.
std::string ReadPassword(const Options& o);

int List(const Options& o);
int Add(const Options& o);
int Extract(const Options& o);
int Delete(const Options& o);
int Compact(const Options& o);
int Protect(const Options& o, bool protect);
int Check(const Options& o);

} // namespace dpftool

#endif
