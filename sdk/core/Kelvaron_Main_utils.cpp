#include "Kelvaron_Main.h"
#include "Kelvaron_Main_state.h"
#include "sdk/core/internal/Mt19937.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace
{

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

const int kFirstPrintable = 32;
const int kLastPrintable = 126;

struct KeyNames
{
    char names[kLastPrintable - kFirstPrintable + 1][2];
    KeyNames()
    {
        for (int c = kFirstPrintable; c <= kLastPrintable; c++)
        {
            names[c - kFirstPrintable][0] = static_cast<char>(c);
            names[c - kFirstPrintable][1] = 0;
        }
    }
};
const KeyNames kKeyNames;

} // namespace

void Kelvaron_Main::RandSeed(unsigned int seed)
{
    SDL_mutexP(st_->utilLock);
    kelvaron::MtSeed(st_->mt, &st_->mtIndex, seed);
    SDL_mutexV(st_->utilLock);
}

unsigned int Kelvaron_Main::Rand()
{
    SDL_mutexP(st_->utilLock);
    unsigned int v = kelvaron::MtNext(st_->mt, &st_->mtIndex);
    SDL_mutexV(st_->utilLock);
    return v;
}

double Kelvaron_Main::RandReal() { return Rand() * (1.0 / 4294967295.0); }

// The reflected CRC-32 of zlib and PNG (polynomial 0xEDB88320, initial and final
// XOR 0xFFFFFFFF). zlib's implementation gives the same value as the byte table
// at memory speed and keeps no shared state, so threads need no lock.
unsigned int Kelvaron_Main::CRC32(const void* buffer, int length)
{
    if (!buffer || length <= 0)
        return 0;
    return static_cast<unsigned int>(crc32(0L, static_cast<const Bytef*>(buffer), static_cast<uInt>(length)));
}

unsigned int Kelvaron_Main::CRC32(const char* fileName)
{
    if (!fileName)
        return 0;
    FILE* f = fopen(fileName, "r+b");   // read and write: a read-only file gives 0
    if (!f)
        return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    std::vector<unsigned char> chunk(1 << 16);
    size_t n;
    while ((n = fread(chunk.data(), 1, chunk.size(), f)) > 0)
        crc = crc32(crc, chunk.data(), static_cast<uInt>(n));
    fclose(f);
    return static_cast<unsigned int>(crc);
}

int Kelvaron_Main::MakeDirectory(const char* path)
{
    if (!path || !path[0])
        return 0;
    std::string dir(path);
    for (char& c : dir)
        if (c == '\\')
            c = '/';
    size_t last = dir.rfind('/');
    if (last == std::string::npos)
        return 0;
    dir.resize(last + 1);
    if (dir.size() > 255)
        return 0;
    // A drive letter is not part of the tree to create.
    if (dir.size() >= 2 && dir[1] == ':')
        dir.erase(0, 2);
    // An absolute path stays absolute: its tree starts at the root.
    std::string built = !dir.empty() && dir[0] == '/' ? "/" : "";
    size_t pos = 0;
    while (pos < dir.size())
    {
        size_t next = dir.find('/', pos);
        std::string piece = dir.substr(pos, next - pos);
        pos = next + 1;
        if (piece.empty())
            continue;
        built += built.empty() || built == "/" ? piece : "/" + piece;
        // A file of that name also makes mkdir fail with EEXIST: test the result.
        if (!IsDirectory(built) && mkdir(built.c_str(), 0755) != 0 && !IsDirectory(built))
            return 0;
    }
    return 1;
}

const char* Kelvaron_Main::GetKeyName(int code)
{
    // Every printable ASCII code names itself: the space, the capitals, and the
    // characters SDL names by themselves.
    if (code < kFirstPrintable || code > kLastPrintable)
        return 0;
    return kKeyNames.names[code - kFirstPrintable];
}
