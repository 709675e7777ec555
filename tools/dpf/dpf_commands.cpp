/*
 * Carries out the commands of the dpf tool, which list, add, extract, delete, compact, protect and
 * check the blocks of a package through IStuffDPF. Most commands build a Package, which opens the
 * file and closes it again at scope end, and must get 0 from its Ready before they use the handle.
 * Protect, and the last step of Compact, pass the package's path instead. Commands return the exit
 * code, 0 or 1; those that work through several files or blocks report a failed one, go on with
 * the rest and return 1 at the end.
 */
#include "dpf_tool.h"

#include "Kelvaron.h"

#include <ucl/ucl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <algorithm>
#include <vector>

namespace dpftool
{
namespace
{

// The result of 1 serves both as an exit code and as the amount to add to a `failed` counter.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "dpf: %s\n", message.c_str());
    return 1;
}

const char* ModeName(unsigned char mode)
{
    switch (mode)
    {
    case DPF_COMPRESSED:
        return "compressed";
    case DPF_STORED:
        return "stored";
    case DPF_SCRAMBLED:
        return "scrambled";
    }
    return "unknown";
}

// Follows symbolic links, so a link to a folder counts as a folder. A path that does not exist
// gives false.
bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

// An empty side gives the other one unchanged, so an empty folder never turns a relative name into
// an absolute one: "" and "a" give "a", while "out" and "out/" both give "out/a".
std::string Join(const std::string& dir, const std::string& name)
{
    if (dir.empty() || name.empty())
        return dir.empty() ? name : dir;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Files under a relative path, folders walked in name order.
void Collect(const std::string& root, const std::string& rel, std::vector<std::string>* out)
{
    std::string full = Join(root, rel);
    // A missing path also ends up here and is listed like a file; Add then reports it when reading
    // fails.
    if (!IsDirectory(full))
    {
        out->push_back(rel);
        return;
    }
    DIR* d = opendir(full.c_str());
    if (!d)
    {
        out->push_back(rel);   // reported as unreadable when added
        return;
    }
    std::vector<std::string> names;
    while (struct dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    // readdir promises no order; sorting makes the same tree give the same order of blocks.
    std::sort(names.begin(), names.end());
    // At the top the bare name is used, so block names carry no "./" in front: "a.txt" at the
    // root, "maps/a.txt" inside "maps".
    for (const std::string& n : names)
        Collect(root, rel.empty() || rel == "." ? n : Join(rel, n), out);
}

bool ReadWhole(const std::string& path, std::string* bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    // With an empty file this sets the fail bit of `s`, not of `in`, so such a file counts as read
    // and gives no bytes.
    s << in.rdbuf();
    *bytes = s.str();
    return !in.bad();
}

// Block names become paths under the output folder only when they stay
// inside it: no absolute names, no ".." parts, no empty parts.
bool SafeRelative(const std::string& name)
{
    // A backslash anywhere refuses the name, since some systems take it for a folder separator.
    if (name.empty() || name[0] == '/' || name.find('\\') != std::string::npos)
        return false;
    std::stringstream parts(name);
    std::string part;
    while (std::getline(parts, part, '/'))
        if (part.empty() || part == "." || part == "..")
            return false;
    // getline yields no empty part after a final slash, so "a/" passes the loop and has to be
    // caught here, whereas "a//b" already fails inside it.
    return name.back() != '/';
}

// Creates the folders above the last slash, outermost first: for "out/a/b.txt" it makes "out" and
// then "out/a". The search starts at index 1 so that the leading slash of an absolute path does
// not ask for a folder with an empty name.
bool MakeParents(const std::string& path)
{
    for (std::size_t at = path.find('/', 1); at != std::string::npos; at = path.find('/', at + 1))
    {
        std::string dir = path.substr(0, at);
        // A folder that is there already is fine. A plain file of that name passes too, and then
        // opening the output below it fails.
        if (mkdir(dir.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

// Opens the package and sets the password when it is protected.
class Package
{
public:
    // Keeps a reference to the options, which must outlive this object. With `create` set, a
    // package that exists is still opened, not made anew.
    Package(const Options& o, bool create) : o_(o)
    {
        if (create && !Exists(o.package))
            handle_ = IStuffDPF->Create(o.package.c_str());
        else
            handle_ = IStuffDPF->Open(o.package.c_str());
    }
    ~Package()
    {
        if (handle_ > 0)
            IStuffDPF->Close(handle_);
    }
    // A copy would close the same handle a second time.
    Package(const Package&) = delete;
    Package& operator=(const Package&) = delete;

    // 0 ready; else the exit code after a message.
    int Ready()
    {
        if (handle_ <= 0)
            return Fail("cannot open package '" + o_.package + "'");
        if (!IStuffDPF->IsProtected())
            return 0;
        // Asked for only when the package is protected, so other packages never wait for standard
        // input.
        std::string pw = ReadPassword(o_);
        if (pw.size() < DPF_PASSWORD_MIN || pw.size() > DPF_PASSWORD_MAX)
            return Fail("package '" + o_.package + "' is protected: give its password (8 to 56 bytes) in DPF_PASSWORD or with --password-stdin");
        // The length fits an unsigned char because the check above limits it to 56.
        IStuffDPF->SetPassword(pw.data(), static_cast<unsigned char>(pw.size()));
        return 0;
    }
    int handle() const { return handle_; }

private:
    const Options& o_;
    int handle_ = -1;
};

// Collects the records that are not deleted. `walk` receives the result that ended the walk, and
// the callers treat 2 as a read error; the blocks found before the error are still returned.
std::vector<DPF_BlockData> LiveBlocks(int h, int* walk)
{
    std::vector<DPF_BlockData> out;
    DPF_BlockData rec;
    int r = IStuffDPF->FindFirst(h, &rec);
    // Deleted blocks stay in the walk with their type replaced by "DELETED", so they must be
    // filtered out here.
    for (; r == 1; r = IStuffDPF->FindNext(h, &rec))
        if (std::strcmp(rec.type, "DELETED") != 0)
            out.push_back(rec);
    *walk = r;
    return out;
}

// Type and name filters must both match, and an empty filter lets everything through. Names are
// compared whole, without wildcards.
bool Wanted(const Options& o, const DPF_BlockData& b)
{
    if (!o.type.empty() && o.type != b.type)
        return false;
    if (o.args.empty())
        return true;
    for (const std::string& a : o.args)
        if (a == b.name)
            return true;
    return false;
}

} // namespace

std::string ReadPassword(const Options& o)
{
    // Standard input can give its line only once, so the first result is kept for the whole run
    // and later calls return it whatever options they pass.
    static std::string cached;
    static bool read = false;
    if (read)
        return cached;
    // Set before reading, so that an empty password is remembered as well and not asked for again.
    read = true;
    // Standard input wins over the environment: with the option set, DPF_PASSWORD is not looked at
    // even if the line is empty.
    if (o.passwordStdin)
    {
        std::getline(std::cin, cached);
        // getline removes only the line feed; input with CR LF line ends would otherwise leave a
        // carriage return in the password.
        if (!cached.empty() && cached.back() == '\r')
            cached.pop_back();
    }
    else if (const char* env = std::getenv("DPF_PASSWORD"))
        cached = env;
    return cached;
}

// True when the package's compression (NRV2B, level 6, as AddData uses it)
// would not make the data smaller: such data is stored as it is.
bool CompressionGrows(const std::string& bytes)
{
    if (bytes.empty())
        return false;
    // Data that cannot be compressed comes out larger than it went in, so the buffer needs
    // headroom: 800 bytes get 800 + 100 + 256 = 1156.
    std::vector<unsigned char> out(bytes.size() + bytes.size() / 8 + 256);
    ucl_uint length = static_cast<ucl_uint>(out.size());
    const unsigned char* in = reinterpret_cast<const unsigned char*>(bytes.data());
    if (ucl_init() != UCL_E_OK ||
        ucl_nrv2b_99_compress(in, static_cast<ucl_uint>(bytes.size()), out.data(), &length, 0, 6, 0, 0) != UCL_E_OK)
        return false;   // AddData reports the failure itself
    // Equal length counts as growing, since compression then gains nothing: 100 bytes that stay
    // 100 are stored.
    return length >= bytes.size();
}

int List(const Options& o)
{
    Package p(o, false);
    if (int code = p.Ready())
        return code;
    std::printf("%-31s %-7s %-10s %10s %10s\n", "NAME", "TYPE", "MODE", "SIZE", "STORED");
    DPF_BlockData rec;
    int r = IStuffDPF->FindFirst(p.handle(), &rec);
    int n = 0;
    // Unlike LiveBlocks, this shows deleted blocks too, and `n` includes them.
    for (; r == 1; r = IStuffDPF->FindNext(p.handle(), &rec), n++)
        std::printf("%-31s %-7s %-10s %10u %10d\n", rec.name, rec.type, ModeName(rec.compression), rec.size,
                    rec.storedSize);
    // Printed after a read error as well, with the blocks counted up to that point. GetFragment is
    // turned round for display: 90 shows as 10%.
    std::printf("%d blocks, %d deleted, %d KB, fragmentation %d%%\n", n, IStuffDPF->GetNumDelBlocks(p.handle()),
                IStuffDPF->GetSize(p.handle()), 100 - IStuffDPF->GetFragment(p.handle()));
    return r == 2 ? Fail("read error while walking the blocks") : 0;
}

int Add(const Options& o)
{
    // Must come before the Package, which would otherwise create an empty package file for a
    // command that has nothing to add.
    if (o.args.empty())
        return Fail("add: no files given");
    Package p(o, true);
    if (int code = p.Ready())
        return code;
    std::vector<std::string> files;
    for (const std::string& a : o.args)
        Collect(o.dir, a == "." ? std::string() : a, &files);
    int failed = 0;
    for (const std::string& rel : files)
    {
        std::string bytes;
        // Refused rather than cut: a shortened name could not be found again under the file's path
        // and might equal another block's.
        if (rel.size() > 31)
        {
            failed += Fail("'" + rel + "': block names have at most 31 characters");
            continue;
        }
        if (!ReadWhole(Join(o.dir, rel), &bytes))
        {
            failed += Fail("'" + Join(o.dir, rel) + "': cannot read the file");
            continue;
        }
        DPF_BlockData rec;
        // Zeroing the record first keeps the strings below terminated, because strncpy is given
        // one byte less than each field holds.
        std::memset(&rec, 0, sizeof(rec));
        std::strncpy(rec.name, rel.c_str(), sizeof(rec.name) - 1);
        std::strncpy(rec.type, o.type.empty() ? "FILE" : o.type.c_str(), sizeof(rec.type) - 1);
        rec.compression = o.mode;
        rec.size = static_cast<unsigned int>(bytes.size());
        // The record only points into `bytes`, which therefore has to live until AddData returns.
        // For an empty file, &bytes[0] is still a valid address, that of the terminator.
        rec.data = reinterpret_cast<unsigned char*>(&bytes[0]);
        // A trial run whose output is thrown away; only the choice of mode comes from it. Modes
        // other than compressed skip it.
        bool grows = rec.compression == DPF_COMPRESSED && CompressionGrows(bytes);
        if (grows)
            rec.compression = DPF_STORED;
        int r = IStuffDPF->AddData(p.handle(), &rec);
        // -1 is the duplicate and needs its own message, so it is tested before the general r <=
        // 0. A positive result is the number of bytes printed as stored.
        if (r == -1)
            failed += Fail("'" + rel + "' (" + rec.type + ") is in the package already");
        else if (r <= 0)
            failed += Fail("'" + rel + "': the block could not be added");
        else
            std::printf("added %s (%s, %u -> %d bytes%s)\n", rel.c_str(), ModeName(rec.compression), rec.size, r,
                        grows ? "; stored because compression would make it larger" : "");
    }
    return failed ? 1 : 0;
}

int Extract(const Options& o)
{
    Package p(o, false);
    if (int code = p.Ready())
        return code;
    int walk = 0;
    std::vector<DPF_BlockData> blocks = LiveBlocks(p.handle(), &walk);
    // A read error counts as one failure, but the blocks found before it are still extracted.
    int failed = walk == 2 ? Fail("read error while walking the blocks") : 0;
    int written = 0;
    for (const DPF_BlockData& b : blocks)
    {
        if (!Wanted(o, b))
            continue;
        if (!SafeRelative(b.name))
        {
            failed += Fail(std::string("block '") + b.name + "' is not a safe relative file name: skipped");
            continue;
        }
        DPF_BlockData data;
        // An empty block can load with a result of 0, so that result is an error only if the
        // record promises data.
        if (IStuffDPF->LoadBlock(p.handle(), b.type, b.name, &data) <= 0 && b.size != 0)
        {
            failed += Fail(std::string("block '") + b.name + "' could not be loaded");
            continue;
        }
        std::string out = Join(o.dir, b.name);
        std::ofstream f;
        if (MakeParents(out))
            f.open(out, std::ios::binary | std::ios::trunc);
        if (f)
            f.write(reinterpret_cast<const char*>(data.data), static_cast<std::streamsize>(data.size));
        // Released before the stream is checked, so the failing path does not leak the block.
        IStuffDPF->FreeBlock(&data);
        if (!f)
        {
            failed += Fail("cannot write '" + out + "'");
            continue;
        }
        written++;
    }
    std::printf("%d files extracted\n", written);
    return failed ? 1 : 0;
}

int Delete(const Options& o)
{
    if (o.args.empty())
        return Fail("delete: no block names given");
    Package p(o, false);
    if (int code = p.Ready())
        return code;
    int failed = 0;
    for (const std::string& name : o.args)
    {
        DPF_BlockData rec;
        std::memset(&rec, 0, sizeof(rec));
        std::strncpy(rec.name, name.c_str(), sizeof(rec.name) - 1);
        std::strncpy(rec.type, o.type.empty() ? "FILE" : o.type.c_str(), sizeof(rec.type) - 1);
        // The length is tested first, so Delete never runs with a name that was cut to fit and
        // might match a different block. Without a type option "FILE" is assumed, as in Add.
        if (name.size() > 31 || IStuffDPF->Delete(p.handle(), &rec) != 1)
            failed += Fail("'" + name + "' (" + rec.type + ") was not found");
    }
    return failed ? 1 : 0;
}

int Compact(const Options& o)
{
    if (!Exists(o.package))
        return Fail("cannot open package '" + o.package + "'");
    {
        // Lives in a scope of its own so that the handle is closed before IStuffDPF->Compact works
        // on the file by its path.
        Package p(o, false);
        if (int code = p.Ready())
            return code;
        if (IStuffDPF->GetNumDelBlocks(p.handle()) == 0)
        {
            std::printf("nothing to compact\n");
            return 0;
        }
    }
    if (IStuffDPF->Compact(o.package.c_str()) != 1)
        return Fail("compacting '" + o.package + "' failed; the package is unchanged");
    std::printf("compacted %s\n", o.package.c_str());
    return 0;
}

// Handles both directions. The password comes first and is needed to unprotect as well as to
// protect.
int Protect(const Options& o, bool protect)
{
    std::string pw = ReadPassword(o);
    if (pw.size() < DPF_PASSWORD_MIN || pw.size() > DPF_PASSWORD_MAX)
        return Fail("give a password of 8 to 56 bytes in DPF_PASSWORD or with --password-stdin");
    unsigned char len = static_cast<unsigned char>(pw.size());
    int r = protect ? IStuffDPF->Protect(o.package.c_str(), pw.data(), len)
                    : IStuffDPF->UnProtect(o.package.c_str(), pw.data(), len);
    if (r != 1)
        return Fail(std::string(protect ? "protecting" : "unprotecting") + " '" + o.package + "' failed");
    return 0;
}

int Check(const Options& o)
{
    Package p(o, false);
    if (int code = p.Ready())
        return code;
    int walk = 0;
    std::vector<DPF_BlockData> blocks = LiveBlocks(p.handle(), &walk);
    int failed = walk == 2 ? Fail("read error while walking the blocks") : 0;
    for (const DPF_BlockData& b : blocks)
    {
        DPF_BlockData data;
        int r = IStuffDPF->LoadBlock(p.handle(), b.type, b.name, &data);
        // A result of 0 is accepted for an empty block if it came back with a data pointer; a
        // block of 10 bytes with the same result is bad.
        if (r <= 0 && !(b.size == 0 && data.data))
            failed += Fail(std::string("block '") + b.name + "' (" + b.type + ") does not decode");
        IStuffDPF->FreeBlock(&data);
    }
    // A read error during the walk is part of the bad count, so that number can be above 0
    // although every listed block decoded.
    std::printf("%s: %zu blocks checked, %d bad\n", o.package.c_str(), blocks.size(), failed);
    return failed ? 1 : 0;
}

} // namespace dpftool
