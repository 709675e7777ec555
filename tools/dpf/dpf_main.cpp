/*
 * Turns a command line into a dpftool::Options, starts the logging and Kelvaron libraries, runs
 * the one chosen command and returns its result as the exit code. Parsing comes first, so a
 * malformed command line ends with code 2 before a log file or the library exists. The library's
 * messages go to a temporary file, which is replayed on stderr after shutdown when the command
 * failed or -v was given. The command word itself is checked only at dispatch, with the library
 * already running.
 */
#include "dpf_tool.h"

#include "Kelvaron.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{

const char kUsage[] =
    "usage: dpf COMMAND PACKAGE [options] [arguments]\n"
    "\n"
    "commands:\n"
    "  list PACKAGE                      show every block (name, type, mode, sizes)\n"
    "  add PACKAGE [-m MODE] [-t TYPE] [-C DIR] PATH...\n"
    "                                    add files (folders recursively); the block name is\n"
    "                                    the path relative to DIR; the package is created when missing\n"
    "  extract PACKAGE [-o DIR] [-t TYPE] [NAME...]\n"
    "                                    write blocks (all when no NAME) as files under DIR\n"
    "  delete PACKAGE [-t TYPE] NAME...  mark blocks deleted\n"
    "  compact PACKAGE                   drop the space of deleted blocks\n"
    "  protect PACKAGE                   write PACKAGE's base name + _secure.dpf, enciphered\n"
    "  unprotect PACKAGE                 write PACKAGE's base name + _unsecure.dpf, deciphered\n"
    "  check PACKAGE                     verify the checksum and decode every block\n"
    "\n"
    "options:\n"
    "  -m MODE            compressed (default), stored or scrambled\n"
    "  -t TYPE            block type, at most 7 characters (add: FILE by default)\n"
    "  -C DIR, -o DIR     folder to read from (add) or write to (extract)\n"
    "  --password-stdin   read the password from the first line of standard input\n"
    "  -v                 show the library's messages\n"
    "\n"
    "The password (8 to 56 bytes) of protected packages comes from the environment\n"
    "variable DPF_PASSWORD or, with --password-stdin, from standard input; never\n"
    "from the command line.\n";

// Returns 2 so callers can return its result directly and scripts can tell misuse from a command's
// failure, which is 1. With a null problem only the usage text is printed.
int Usage(const char* problem)
{
    if (problem)
        std::fprintf(stderr, "dpf: %s\n\n", problem);
    std::fputs(kUsage, stderr);
    return 2;
}

// Leaves *mode untouched when the word is unknown. The match is exact and case-sensitive.
bool ParseMode(const char* s, unsigned char* mode)
{
    if (std::strcmp(s, "compressed") == 0)
        *mode = DPF_COMPRESSED;
    else if (std::strcmp(s, "stored") == 0)
        *mode = DPF_STORED;
    else if (std::strcmp(s, "scrambled") == 0)
        *mode = DPF_SCRAMBLED;
    else
        return false;
    return true;
}

// 0 parsed, else the exit code of a usage error.
int Parse(int argc, char** argv, dpftool::Options* o)
{
    if (argc < 2 || std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)
        return Usage(argc < 2 ? "no command given" : nullptr);
    o->command = argv[1];
    // Options and positional words may be mixed: the first positional is the package, later ones
    // go to args. "add a.dpf -m stored x y" gives package a.dpf, DPF_STORED and args x, y. A
    // repeated option keeps its last value.
    for (int i = 2; i < argc; i++)
    {
        std::string a = argv[i];
        // Also keeps a valid -m, which falls through the whole chain below once ParseMode
        // succeeds, from being taken as an unknown option or a positional word.
        bool takesValue = a == "-m" || a == "-t" || a == "-C" || a == "-o";
        if (takesValue && i + 1 >= argc)
            return Usage(("option " + a + " needs a value").c_str());
        // The ++i consumes the value whatever it looks like, so "-t -v" sets the type to "-v". The
        // check above guarantees that the value exists.
        if (a == "-m" && !ParseMode(argv[++i], &o->mode))
            return Usage("storage mode must be compressed, stored or scrambled");
        else if (a == "-t")
            o->type = argv[++i];
        else if (a == "-C" || a == "-o")
            o->dir = argv[++i];
        else if (a == "--password-stdin")
            o->passwordStdin = true;
        else if (a == "-v")
            o->verbose = true;
        else if (a == "--password" || a.rfind("--password=", 0) == 0)
            return Usage("passwords are not taken from the command line: use DPF_PASSWORD or --password-stdin");
        else if (a.size() > 1 && a[0] == '-' && !takesValue)
            return Usage(("unknown option " + a).c_str());
        else if (!takesValue && o->package.empty())
            o->package = a;
        else if (!takesValue)
            o->args.push_back(a);
    }
    if (o->package.empty())
        return Usage("no package given");
    if (o->type.size() > 7)
        return Usage("a block type has at most 7 characters");
    return 0;
}

int Run(const dpftool::Options& o)
{
    if (o.command == "list")
        return dpftool::List(o);
    if (o.command == "add")
        return dpftool::Add(o);
    if (o.command == "extract")
        return dpftool::Extract(o);
    if (o.command == "delete")
        return dpftool::Delete(o);
    if (o.command == "compact")
        return dpftool::Compact(o);
    if (o.command == "protect")
        return dpftool::Protect(o, true);
    if (o.command == "unprotect")
        return dpftool::Protect(o, false);
    if (o.command == "check")
        return dpftool::Check(o);
    return Usage(("unknown command " + o.command).c_str());
}

// The library's error and warning lines, for the user: its log goes to a
// private temporary file.
void ReportLog(const std::string& path, bool all)
{
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
    {
        // Both markers are at least six characters long, so skipping three characters below stays
        // inside the line.
        bool problem = line.find("Error:") != std::string::npos || line.find("Warning:") != std::string::npos;
        if (all ? line.rfind(" . ", 0) == 0 : problem)
            std::fprintf(stderr, "dpf: %s\n", line.c_str() + 3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    dpftool::Options o;
    int usage = Parse(argc, argv, &o);
    if (usage)
        return usage;
    // A writable array, because mkstemp replaces the X's in place with the name it created.
    char logPath[] = "/tmp/dpf-log-XXXXXX";
    int logFd = mkstemp(logPath);
    if (logFd >= 0)
        close(logFd);
    // Without a temporary file the log gets a null path and zero flags, and the command still
    // runs.
    ILogSystem.Init(logFd >= 0 ? logPath : nullptr, logFd >= 0 ? 0x02 : 0, o.verbose ? 5 : 2, "dpf");
    if (Kelvaron.Init(SDL_INIT_TIMER) != 1)
    {
        std::fprintf(stderr, "dpf: the library could not start\n");
        return 1;
    }
    int code = Run(o);
    Kelvaron.Quit();
    // Detaches the log from the temporary file before it is read back and unlinked.
    ILogSystem.Init(nullptr, 0, 0, nullptr);
    if (logFd >= 0)
    {
        if (code != 0 || o.verbose)
            ReportLog(logPath, o.verbose);
        unlink(logPath);
    }
    return code;
}
