#ifndef KELVARON_TESTS_DPF_SUPPORT_H
#define KELVARON_TESTS_DPF_SUPPORT_H

// Package fixtures: the library started in a scratch directory, block
// records, and a plain view of the bytes a package holds.
#include "support/TestSupport.h"

#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_blowfish.h"
#include "sdk/dpf/dpf_format.h"

#include <zlib.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvaron_test
{

using Bytes = std::vector<unsigned char>;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Text-like data that compresses as real documents do.
inline Bytes TextData(std::size_t n, unsigned seed = 1)
{
    static const char* kWords[] = {"tile ", "sprite ", "layer ", "the ", "map ", "of ", "engine ", "package ",
                                   "block ", "font\n", "draws ", "scroll ", "a ", "and ", "frame ", "image, "};
    Bytes out;
    out.reserve(n);
    unsigned x = seed;
    while (out.size() < n)
    {
        x = x * 1103515245u + 12345u;
        const char* w = kWords[(x >> 16) % 16];
        for (const char* p = w; *p && out.size() < n; p++)
            out.push_back(static_cast<unsigned char>(*p));
    }
    return out;
}

inline DPF_BlockData Record(const char* name, const char* type, unsigned char mode, Bytes* data)
{
    DPF_BlockData r;
    std::memset(&r, 0, sizeof(r));
    std::strncpy(r.name, name, sizeof(r.name) - 1);
    std::strncpy(r.type, type, sizeof(r.type) - 1);
    r.compression = mode;
    r.size = data ? static_cast<unsigned int>(data->size()) : 0;
    r.data = data ? data->data() : nullptr;
    return r;
}

inline Bytes FileBytes(const std::string& path)
{
    std::string s = ReadFile(path);
    return Bytes(s.begin(), s.end());
}

inline void WriteBytes(const std::string& path, const Bytes& b)
{
    WriteFile(path, std::string(b.begin(), b.end()));
}

// The package header of the file in plain form, deciphered with the keys in force.
inline kelvaron::dpf::FileHeader PlainHeader(const Bytes& file)
{
    kelvaron::dpf::FileHeader h;
    std::memset(&h, 0, sizeof(h));
    if (file.size() < 520)
        return h;
    kelvaron::dpf::Blowfish bf;
    kelvaron::dpf::KeyHeaderKey(&bf, kelvaron::dpf::CurrentKeys());
    Bytes raw(file.begin() + 8, file.begin() + 520);
    kelvaron::dpf::DecipherUnits(bf, raw.data(), raw.size());
    kelvaron::dpf::DecodeFileHeader(raw.data(), &h);
    return h;
}

inline unsigned BlockAreaCrc(const Bytes& file)
{
    if (file.size() <= 520)
        return 0;
    return static_cast<unsigned>(crc32(0L, file.data() + 520, static_cast<uInt>(file.size() - 520)));
}

// Rewrites the header CRC of a package image after a test changed its blocks,
// so that Open lets the change through to the block operations.
inline void FixCrc(Bytes* file)
{
    kelvaron::dpf::FileHeader h = PlainHeader(*file);
    h.crc = BlockAreaCrc(*file);
    kelvaron::dpf::Blowfish bf;
    kelvaron::dpf::KeyHeaderKey(&bf, kelvaron::dpf::CurrentKeys());
    kelvaron::dpf::EncodeFileHeader(h, file->data() + 8);
    kelvaron::dpf::EncipherUnits(bf, file->data() + 8, 512);
}

// Changes the plain block header at offset at of a package image.
template <class F> void PatchBlock(Bytes* file, std::size_t at, F change)
{
    kelvaron::dpf::BlockHeader b;
    kelvaron::dpf::DecodeBlockHeader(file->data() + at, &b);
    change(&b);
    kelvaron::dpf::EncodeBlockHeader(b, file->data() + at);
    FixCrc(file);
}

// For the scope, the process acts as an unprivileged user, so that file
// permissions apply even when the tests run as root; the directory gets the
// given mode for that time.
class Unprivileged
{
public:
    Unprivileged(const std::string& dir, mode_t mode = 0777) : dir_(dir)
    {
        if (chmod(dir.c_str(), mode) != 0)
            return;
        bool wasRoot = geteuid() == 0;
        active_ = !wasRoot || seteuid(65534) == 0;
        root_ = wasRoot && active_;
    }
    ~Unprivileged()
    {
        if (root_ && seteuid(0) != 0)
            ADD_FAILURE() << "could not return to root";
        chmod(dir_.c_str(), 0755);
    }
    Unprivileged(const Unprivileged&) = delete;
    Unprivileged& operator=(const Unprivileged&) = delete;
    bool ok() const { return active_; }

private:
    std::string dir_;
    bool active_ = false;
    bool root_ = false;   // seteuid was used
};

// For the scope, no file may grow past limit bytes: a full disk as the
// writer sees it (writes fail with EFBIG).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &old_);
        struct rlimit r = old_;
        r.rlim_cur = limit;
        ok_ = setrlimit(RLIMIT_FSIZE, &r) == 0;
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &old_); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool ok() const { return ok_; }

private:
    struct rlimit old_;
    bool ok_ = false;
};

inline bool Exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

class DpfTest : public LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        logMark_ = LogBody().size();
    }
    // What the operations under test logged, the library's start-up aside.
    std::string NewLog() const { return LogBody().substr(logMark_); }
    // The first n bytes of a block (stored-mode blocks load padded).
    Bytes LoadPrefix(int h, const char* type, const char* name, std::size_t n)
    {
        Bytes b = Load(h, type, name);
        if (b.size() > n)
            b.resize(n);
        return b;
    }
    std::size_t logMark_ = 0;

    // Creates "pack.dpf" with the given blocks and closes it.
    void MakePackage(const std::string& path, std::vector<std::pair<DPF_BlockData, Bytes>> blocks)
    {
        int h = IStuffDPF->Create(path.c_str());
        ASSERT_GT(h, 0);
        for (auto& b : blocks)
        {
            b.first.data = b.second.data();
            b.first.size = static_cast<unsigned int>(b.second.size());
            ASSERT_GT(IStuffDPF->AddData(h, &b.first), 0) << b.first.name;
        }
        IStuffDPF->Close(h);
    }
    Bytes Load(int h, const char* type, const char* name)
    {
        DPF_BlockData r;
        int n = IStuffDPF->LoadBlock(h, type, name, &r);
        if (n <= 0 || !r.data)
            return Bytes{'!', 'N', 'O', 'N', 'E'};
        Bytes out(r.data, r.data + r.size);
        IStuffDPF->FreeBlock(&r);
        return out;
    }
};

} // namespace kelvaron_test

#endif
