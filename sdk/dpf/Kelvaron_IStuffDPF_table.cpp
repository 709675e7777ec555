#include "Kelvaron_IStuffDPF.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"
#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_crc.h"
#include "sdk/dpf/dpf_io.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>
#include <unistd.h>

using namespace kelvaron::dpf;

namespace kelvaron
{
namespace dpf
{

bool WriteHeader(DPFState* st, int fd, const char ident[kIdentSize], const FileHeader& header)
{
    std::uint8_t raw[kIdentSize + kHeaderSize];
    std::memcpy(raw, ident, kIdentSize);
    EncodeFileHeader(header, raw + kIdentSize);
    EncipherUnits(st->headerKey, raw + kIdentSize, kHeaderSize);
    return WriteAt(fd, 0, raw, sizeof(raw));
}

bool FlushFile(DPFState* st, int fd)
{
    std::uint8_t raw[kIdentSize + kHeaderSize];
    if (!ReadExact(fd, 0, raw, sizeof(raw)))
        return false;
    DecipherUnits(st->headerKey, raw + kIdentSize, kHeaderSize);
    FileHeader header;
    DecodeFileHeader(raw + kIdentSize, &header);
    TimeStamp(header.modified);
    // A block area that cannot be read is not given a CRC of 0: the header
    // stays as it was rather than condemn the package at its next Open.
    if (!CrcFrom(fd, kBlockArea, &header.crc))
    {
        ILogSystem.Msg(0, " . [IStuffDPF->CalculateCRC('%d')] Error: %s\n", fd, std::strerror(errno));
        return false;
    }
    char ident[kIdentSize];
    std::memcpy(ident, raw, kIdentSize);
    if (!WriteHeader(st, fd, ident, header) || fsync(fd) != 0)
        return false;
    std::memcpy(st->ident, ident, kIdentSize);
    st->ident[kIdentSize] = 0;
    st->header = header;
    return true;
}

bool UpdateCrc(DPFState* st, OpenEntry* e, std::uint32_t crc)
{
    e->crc = crc;   // the blocks' CRC, whether or not the header below takes it
    const std::int64_t at = static_cast<std::int64_t>(kIdentSize + kCrcOffset);
    std::uint8_t unit[8];
    if (!ReadExact(e->fd, at, unit, sizeof(unit)))
        return false;
    DecipherUnits(st->headerKey, unit, sizeof(unit));
    for (int i = 0; i < 4; i++)
        unit[i] = static_cast<std::uint8_t>(crc >> (8 * i));
    EncipherUnits(st->headerKey, unit, sizeof(unit));
    return WriteAt(e->fd, at, unit, sizeof(unit));
}

std::uint32_t ReplacedCrc(const OpenEntry* e, std::int64_t at, const std::uint8_t* was, const std::uint8_t* now,
                          std::size_t n)
{
    // Same-length texts: the CRCs differ by the unconditioned CRC of their
    // exclusive-or, shifted over the bytes that follow.
    std::uint32_t diff = Crc32(0, was, n) ^ Crc32(0, now, n);
    std::int64_t behind = FileLength(e->fd) - at - static_cast<std::int64_t>(n);
    return e->crc ^ static_cast<std::uint32_t>(crc32_combine(diff, 0, static_cast<z_off_t>(behind < 0 ? 0 : behind)));
}

} // namespace dpf
} // namespace kelvaron

namespace
{

bool SameKey(const OpenEntry& e, const char* path, std::int64_t length)
{
    return e.sizeKey != 0 && e.sizeKey == length && std::strncmp(e.path, path, kPathSize) == 0;
}

OpenEntry* KnownEntry(DPFState* st, const char* path, std::int64_t length)
{
    for (OpenEntry& e : st->table)
        if (SameKey(e, path, length))
            return &e;
    return 0;
}

// A never-used entry first; once all have been used, a closed one found from
// a start index that moves on by one after every such search.
OpenEntry* FreeEntry(DPFState* st)
{
    for (OpenEntry& e : st->table)
        if (e.sizeKey == 0)
            return &e;
    for (int probe = 0; probe < DPF_MAX_OPEN; probe++)
    {
        OpenEntry& e = st->table[(st->rotate + probe) % DPF_MAX_OPEN];
        if (e.handle == 0)
        {
            st->rotate = (st->rotate + 1) % DPF_MAX_OPEN;
            return &e;
        }
    }
    return 0;
}

int NextHandle(DPFState* st)
{
    int h = st->nextHandle;
    st->nextHandle = h >= 0x7FFFFFFF - 1 ? 1 : h + 1;
    return h;
}

// 0 when the table is full (logged); the handle otherwise.
int Register(DPFState* st, const char* path, int fd, int protectedFlag, std::int64_t length)
{
    OpenEntry* e = KnownEntry(st, path, length);
    if (!e)
    {
        e = FreeEntry(st);
        if (!e)
        {
            ILogSystem.Msg(2, " . [IStuffDPF] Warning: reached maximum limit of DPF files opened(%d).\n",
                           DPF_MAX_OPEN);
            return 0;
        }
        CopyText(e->path, kPathSize, path);
        e->sizeKey = length;
        e->refCount = 0;
    }
    if (e->handle > 0)
        CloseFile(e->fd);   // a repeated Open: the new file replaces the old one
    else
    {
        e->handle = NextHandle(st);
        e->dirty = 0;
        IndexDrop(st, e);
    }
    e->refCount++;
    e->fd = fd;
    e->protectedFlag = protectedFlag;
    return e->handle;
}

enum class HeadResult
{
    Ok,
    NotPackage,
    ReadOnlyV3,
    UpgradeFailed,
    Upgraded,
    BadVersion,
    Short
};

// Identification and header of the package in *fd; a version 3.0 package is
// upgraded first, which replaces *fd.
HeadResult ReadHead(DPFState* st, const char* path, int* fd, bool readOnly, char ident[kIdentSize + 1],
                    FileHeader* header)
{
    HeadResult result = HeadResult::Ok;
    ident[kIdentSize] = 0;
    if (!ReadExact(*fd, 0, ident, kIdentSize) || std::memcmp(ident, "DPFv", 4) != 0)
        return HeadResult::NotPackage;
    if (ident[4] == '3')
    {
        if (readOnly)
            return HeadResult::ReadOnlyV3;
        CloseFile(*fd);
        *fd = UpgradeV3(st, path);
        if (*fd < 0)
            return HeadResult::UpgradeFailed;
        if (!ReadExact(*fd, 0, ident, kIdentSize))
            return HeadResult::Short;
        result = HeadResult::Upgraded;
    }
    if (ident[4] != '4')
        return HeadResult::BadVersion;
    std::uint8_t raw[kHeaderSize];
    if (!ReadExact(*fd, kIdentSize, raw, kHeaderSize))
        return HeadResult::Short;
    DecipherUnits(st->headerKey, raw, kHeaderSize);
    DecodeFileHeader(raw, header);
    return result;
}

// Logs the outcome of ReadHead that stops Open; false for those.
bool ReportHead(HeadResult r, const char* path, const char* ident)
{
    switch (r)
    {
    case HeadResult::Ok:
        return true;
    case HeadResult::Upgraded:
        ILogSystem.Msg(5, " . [IStuffDPF->Open('%s')] Info: the given DPF was updated from v3.0 to v4.0.\n", path);
        return true;
    case HeadResult::NotPackage:
        ILogSystem.Msg(0, " . [IStuffDPF->Open('%s')] Error: it is not a valid DPF.\n", path);
        return false;
    case HeadResult::ReadOnlyV3:
        ILogSystem.Msg(0, " . [IStuffDPF->Open('%s')] Error: it is not possible to update a DPF opened in read only mode.\n",
                       path);
        return false;
    case HeadResult::UpgradeFailed:
        ILogSystem.Msg(0, " . [IStuffDPF->Open('%s')] Error: it was not possible to update the given DPF from v3.0 to v4.0.\n",
                       path);
        return false;
    case HeadResult::BadVersion:
        ILogSystem.Msg(0, " . [IStuffDPF->Open('%s')] Error: '%s' version is not supported.\n", path, ident);
        return false;
    case HeadResult::Short:
        ILogSystem.Msg(0, " . [IStuffDPF->Open('%s')] Error: the given DPF is corrupted.\n", path);
        return false;
    }
    return false;
}

// A block that AddData was writing when its process died: AddData writes the
// block first and the header's CRC after it, so the header still holds the
// CRC of the package up to that block's marker. The tail from the last
// marker whose preceding bytes match the stored CRC is dropped, when it is no
// longer than the one block its header announces (a header that the password
// hides is taken as it is). The new file length, or -1 when no such tail exists.
std::int64_t DropCutTail(int fd, const FileHeader& header, bool readOnly)
{
    std::int64_t length = FileLength(fd);
    if (readOnly || length <= kBlockArea)
        return -1;
    std::uint32_t crc = 0;
    std::int64_t pos = kBlockArea, cut = -1, at = 0;
    for (std::int64_t from = kBlockArea; FindMarker(fd, from, &at) == ScanResult::Found; from = at + 1)
    {
        if (!CrcRange(fd, pos, at, &crc))
            return -1;
        pos = at;
        if (crc == header.crc)
            cut = at;
    }
    // The marker itself may be cut short.
    for (std::int64_t k = std::min<std::int64_t>(kMarkerSize - 1, length - pos); cut < 0 && k > 0; k--)
    {
        std::uint8_t end[kMarkerSize];
        std::int64_t from = length - k;
        std::uint32_t upTo = crc;
        if (from >= pos && ReadExact(fd, from, end, static_cast<std::size_t>(k)) &&
            std::memcmp(end, kMarker, static_cast<std::size_t>(k)) == 0 && CrcRange(fd, pos, from, &upTo) &&
            upTo == header.crc)
            cut = from;
    }
    if (cut < 0)
        return -1;
    std::int64_t tail = length - cut;
    std::uint8_t raw[kBlockHeaderSize];
    if (!header.protectedFlag && tail >= static_cast<std::int64_t>(kBlockPrefix) &&
        ReadExact(fd, cut + static_cast<std::int64_t>(kMarkerSize), raw, sizeof(raw)))
    {
        BlockHeader b;
        DecodeBlockHeader(raw, &b);
        if (b.storedSize < 0 || static_cast<std::uint64_t>(tail) > kBlockPrefix + Padded(b.storedSize))
            return -1;
    }
    if (!TruncateFile(fd, cut))
        return -1;
    return cut;
}

// True when the file at path is one that an open entry holds, whatever the
// spelling of its path.
bool OpenAt(const DPFState* st, const char* path)
{
    struct stat file;
    if (stat(path, &file) != 0)
        return false;
    for (const OpenEntry& e : st->table)
    {
        struct stat held;
        if (e.handle > 0 && fstat(e.fd, &held) == 0 && held.st_dev == file.st_dev && held.st_ino == file.st_ino)
            return true;
    }
    return false;
}

// The read-write file, else the read-only one (warned); -1 when neither opens.
int OpenPackageFile(const char* path, bool* readOnly)
{
    *readOnly = false;
    int fd = OpenFile(path, O_RDWR);
    if (fd >= 0)
        return fd;
    fd = OpenFile(path, O_RDONLY);
    if (fd < 0)
    {
        ILogSystem.Msg(0, " . [IStuffDPF->Open('%s')] Error: %s\n", path, std::strerror(errno));
        return -1;
    }
    *readOnly = true;
    ILogSystem.Msg(2, " . [IStuffDPF->Open('%s')] Warning: file opened in read only mode.\n", path);
    return fd;
}

} // namespace

int Kelvaron_IStuffDPF::Create(const char* path)
{
    if (!path || !path[0])
        return -1;
    // Truncating a package that is open would pull the file from under its handle.
    if (OpenAt(st_, path))
    {
        ILogSystem.Msg(0, " . [IStuffDPF->Create('%s')] Error: the given DPF is already opened. We can not create it.\n",
                       path);
        return 0;
    }
    Kelvaron.MakeDirectory(path);
    int fd = OpenFile(path, O_WRONLY | O_CREAT | O_TRUNC);
    if (fd < 0)
        return -1;
    FillHeader(st_);
    bool written = WriteHeader(st_, fd, st_->ident, st_->header);
    CloseFile(fd);
    if (!written)
    {
        unlink(path);
        return -1;
    }
    return Open(path);
}

int Kelvaron_IStuffDPF::Open(const char* path)
{
    if (!path)
        return -1;
    if (std::strlen(path) >= kPathSize)
    {
        ILogSystem.Msg(0, " . [IStuffDPF->Open('%s')] Error: %s\n", path, std::strerror(ENAMETOOLONG));
        return -1;
    }
    bool readOnly = false;
    int fd = OpenPackageFile(path, &readOnly);
    if (fd < 0)
        return -1;
    char ident[kIdentSize + 1];
    FileHeader header;
    if (!ReportHead(ReadHead(st_, path, &fd, readOnly, ident, &header), path, ident))
    {
        CloseFile(fd);
        return -1;
    }
    std::memcpy(st_->ident, ident, sizeof(ident));
    st_->header = header;
    HoldFile(fd);   // the checksum below and every later read come from this copy
    // Only a package that is open already (whose header CRC may lag behind
    // its appended blocks until it is flushed) skips the check; a closed one
    // was flushed when it closed and may have been changed since.
    std::int64_t length = FileLength(fd);
    OpenEntry* known = KnownEntry(st_, path, length);
    if (!known || known->handle <= 0)
    {
        std::uint32_t crc = 0;
        if (!CrcFrom(fd, kBlockArea, &crc))
        {
            ILogSystem.Msg(0, " . [IStuffDPF->CalculateCRC('%d')] Error: %s\n", fd, std::strerror(errno));
            crc = 0;
        }
        if (crc != header.crc)
        {
            std::int64_t cut = DropCutTail(fd, header, readOnly);
            if (cut < 0)
            {
                CloseFile(fd);
                ILogSystem.Msg(0, " . [IStuffDPF->Open('%s')] Error: the given DPF is corrupted.\n", path);
                return -1;
            }
            ILogSystem.Msg(2, " . [IStuffDPF->Open('%s')] Warning: dropped %lld bytes of a block that was not completely added.\n",
                           path, static_cast<long long>(length - cut));
            length = cut;
            HoldFile(fd);   // the cut dropped the copy
        }
    }
    int handle = Register(st_, path, fd, header.protectedFlag ? 1 : 0, length);
    if (handle == 0)
        CloseFile(fd);
    else
        EntryOf(st_, handle)->crc = header.crc;
    return handle;
}

void Kelvaron_IStuffDPF::Close(int handle)
{
    OpenEntry* e = EntryOf(st_, handle);
    if (!e)
        return;
    if (--e->refCount > 0)
        return;
    if (e->dirty)
        Flush(handle);
    CloseFile(e->fd);
    IndexDrop(st_, e);
    e->fd = -1;
    e->handle = 0;
    e->protectedFlag = 0;
    e->dirty = 0;
    e->refCount = 0;
}

void Kelvaron_IStuffDPF::Flush(int handle)
{
    OpenEntry* e = EntryOf(st_, handle);
    if (e && FlushFile(st_, e->fd))
    {
        e->dirty = 0;
        e->crc = st_->header.crc;
    }
}
