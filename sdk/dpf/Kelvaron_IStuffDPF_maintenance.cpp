#include "Kelvaron_IStuffDPF.h"

#include "Kelvaron_ILogSystem.h"
#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_io.h"
#include "sdk/dpf/dpf_newfile.h"

#include <SDL.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <unistd.h>

using namespace kelvaron::dpf;

namespace
{

// Reads the padded stored data of the block found last; false when the file
// cannot give all of it. Sizes come from the block header.
bool ReadStored(const DPFState* st, int fd, std::uint8_t** out, std::size_t* n)
{
    std::int64_t length = FileLength(fd);
    std::uint64_t padded = Padded(st->block.storedSize);
    if (st->block.storedSize < 0 || length < st->cursor || padded > static_cast<std::uint64_t>(length - st->cursor))
        return false;
    *out = new (std::nothrow) std::uint8_t[padded ? padded : 1];
    *n = static_cast<std::size_t>(padded);
    return *out && ReadExact(fd, st->cursor, *out, *n);
}

bool WriteBlockFrame(NewFile& out, const std::uint8_t header[kBlockHeaderSize])
{
    return out.Write(kMarker, kMarkerSize) && out.Write(header, kBlockHeaderSize);
}

// The length of the file at path, or -1 when it cannot be opened.
std::int64_t PackageLength(const char* path)
{
    int fd = OpenFile(path, O_RDONLY);
    if (fd < 0)
        return -1;
    std::int64_t length = FileLength(fd);
    CloseFile(fd);
    return length;
}

bool IsOpen(const DPFState* st, const char* path, std::int64_t length)
{
    for (const OpenEntry& e : st->table)
        if (e.handle > 0 && e.sizeKey == length && std::strncmp(e.path, path, kPathSize) == 0)
            return true;
    return false;
}

// The directory of a rename target is committed too, so the new name survives
// a power failure.
void SyncDirectory(const std::string& path)
{
    std::string dir = DirectoryOf(path);
    int fd = OpenFile(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0)
    {
        fsync(fd);
        CloseFile(fd);
    }
}

struct CompactCount
{
    int live;      // blocks that are not deleted, counted in normal access
    int copied;    // blocks written to the new file
    bool readOk;   // the iteration ended at the end of the package
};

// Copies every live block of the open package into out, stored data as it is
// (still enciphered when the package is protected).
void CopyLiveBlocks(DPFState* st, int handle, NewFile& out, CompactCount* count)
{
    const OpenEntry* e = EntryOf(st, handle);
    int r = FindBlock(st, handle, true);
    while (r == 1 && out.ok())
    {
        if (std::strncmp(st->block.type, kDeletedType, kTypeSize) != 0)
        {
            std::uint8_t header[kBlockHeaderSize];
            EncodeBlockHeader(st->block, header);
            if (e->protectedFlag)
                EncipherUnits(st->passwordKey, header, sizeof(header));
            std::uint8_t* data = 0;
            std::size_t n = 0;
            if (!ReadStored(st, e->fd, &data, &n))
            {
                delete[] data;
                count->readOk = false;
                return;
            }
            WriteBlockFrame(out, header);
            out.Write(data, n);
            delete[] data;
            count->copied++;
        }
        SDL_Delay(10);
        r = FindBlock(st, handle, false);
    }
    count->readOk = r != 2;
}

int CompactOpen(Kelvaron_IStuffDPF& dpf, DPFState* st, const char* path, int handle)
{
    if (PasswordMissing(st, EntryOf(st, handle)))
    {
        ILogSystem.Msg(0, " . [IStuffDPF->Compact('%s')] Error: the given DPF is protected and the key was not set.\n", path);
        return 0;
    }
    int lowLevel = st->lowLevel;
    if (lowLevel)
        ILogSystem.Msg(2, " . [IStuffDPF->Compact('%s')] Warning: compacting with LowLevel Access is extremly slow.\n", path);
    dpf.SetAccessMode(0);
    int deleted = dpf.GetNumDelBlocks(handle);
    CompactCount count = {dpf.GetNumBlocks(handle) - deleted, 0, true};
    dpf.SetAccessMode(static_cast<signed char>(lowLevel));
    if (deleted <= 0)
    {
        ILogSystem.Msg(5, " . [IStuffDPF->Compact('%s')] Info: the given DPF does not need a compact process.\n", path);
        return 0;
    }
    // The working file lies beside the package, so the final rename stays on
    // one file system and replaces the package in one step.
    NewFile out(DirectoryOf(path) + "dpf.tmp");
    if (!out.opened())
        return 0;
    out.Head(st, st->header);
    CopyLiveBlocks(st, handle, out, &count);
    bool written = out.Finish(st);
    if (!written)
    {
        out.Discard();
        ILogSystem.Msg(0, " . [IStuffDPF->Compact('%s')] Error: it was not possible to write the compacted DPF. (%s).\n",
                       path, std::strerror(out.error()));
        return 0;
    }
    if (!count.readOk || count.copied != count.live)
    {
        out.Discard();
        ILogSystem.Msg(0, " . [IStuffDPF->Compact('%s')] Error: compacted DPF has wrong structure, aborting process.\n", path);
        return 0;
    }
    if (rename(out.path().c_str(), path) != 0)
    {
        int err = errno;
        out.Discard();
        ILogSystem.Msg(0, " . [IStuffDPF->Compact('%s')] Error: it was not possible to access to given DPF. (%s).\n", path,
                       std::strerror(err));
        return 0;
    }
    SyncDirectory(path);
    ILogSystem.Msg(5, " . [IStuffDPF->Compact('%s')] Info: process completed.\n", path);
    return 1;
}

} // namespace

int Kelvaron_IStuffDPF::Compact(const char* path)
{
    if (!path)
        return 0;
    std::int64_t length = PackageLength(path);
    if (length < 0)
        return 0;
    if (IsOpen(st_, path, length))
    {
        ILogSystem.Msg(0, " . [IStuffDPF->Compact('%s')] Error: the given DPF is already opened. We can not compact it.\n",
                       path);
        return 0;
    }
    int handle = Open(path);
    if (handle <= 0)
        return 0;
    int result = CompactOpen(*this, st_, path, handle);
    Close(handle);
    return result;
}

namespace
{

struct Direction
{
    int protect;            // 1 Protect, 0 UnProtect
    const char* op;         // "Protect" / "UnProtect"
    const char* verb;       // "protect" / "unprotect"
    const char* suffix;     // name of the new file
    const char* readError;  // a block whose stored data the file cannot give
};

const Direction kProtect = {1, "Protect", "protect", "_secure.dpf",
                            "Error: process has failed. Try to compact the source DPF."};
const Direction kUnProtect = {0, "UnProtect", "unprotect", "_unsecure.dpf",
                              "Error: process has failed. Is the password right?"};

// Every block, deleted ones too, enciphered or deciphered with the password
// key into out. false when a block's stored data cannot be read whole.
bool RecodeBlocks(DPFState* st, int handle, const Direction& d, NewFile& out)
{
    const OpenEntry* e = EntryOf(st, handle);
    int r = FindBlock(st, handle, true);
    while (r == 1 && out.ok())
    {
        std::uint8_t header[kBlockHeaderSize];
        EncodeBlockHeader(st->block, header);
        if (d.protect)
            EncipherUnits(st->passwordKey, header, sizeof(header));
        std::uint8_t* data = 0;
        std::size_t n = 0;
        if (!ReadStored(st, e->fd, &data, &n))
        {
            delete[] data;
            return false;
        }
        if (d.protect)
            EncipherUnits(st->passwordKey, data, n);
        else
            DecipherUnits(st->passwordKey, data, n);
        WriteBlockFrame(out, header);
        out.Write(data, n);
        delete[] data;
        r = FindBlock(st, handle, false);
    }
    return r != 2;
}

int RecodeOpen(DPFState* st, const char* path, int handle, const Direction& d)
{
    const OpenEntry* e = EntryOf(st, handle);
    if (d.protect && e->protectedFlag)
    {
        ILogSystem.Msg(2, " . [IStuffDPF->Protect('%s')] Warning: the given DPF is already protected.\n", path);
        return 0;
    }
    if (!d.protect && !e->protectedFlag)
    {
        ILogSystem.Msg(2, " . [IStuffDPF->UnProtect('%s')] Warning: the given DPF is already unprotected.\n", path);
        return 0;
    }
    // Written beside the final name and renamed into place when complete, so
    // an interrupted run never leaves half a package under the final name.
    const std::string target = SiblingName(path, d.suffix);
    NewFile out(target + ".tmp");
    if (!out.opened())
        return 0;
    FileHeader header = st->header;
    header.protectedFlag = static_cast<std::uint8_t>(d.protect);
    out.Head(st, header);
    if (!RecodeBlocks(st, handle, d, out))
    {
        out.Discard();
        ILogSystem.Msg(0, " . [IStuffDPF->%s('%s')] %s\n", d.op, path, d.readError);
        return 0;
    }
    if (!out.Finish(st))
    {
        out.Discard();
        ILogSystem.Msg(0, " . [IStuffDPF->%s('%s')] Error: it was not possible to write '%s'. (%s).\n", d.op, path,
                       target.c_str(), std::strerror(out.error()));
        return 0;
    }
    if (rename(out.path().c_str(), target.c_str()) != 0)
    {
        int err = errno;
        out.Discard();
        ILogSystem.Msg(0, " . [IStuffDPF->%s('%s')] Error: it was not possible to write '%s'. (%s).\n", d.op, path,
                       target.c_str(), std::strerror(err));
        return 0;
    }
    SyncDirectory(target);
    ILogSystem.Msg(2, " . [IStuffDPF->%s('%s')] Info: process completed. New '%s' file created.\n", d.op, path,
                   target.c_str());
    return 1;
}

int Recode(Kelvaron_IStuffDPF& dpf, DPFState* st, const char* path, const char* password, unsigned char length,
           const Direction& d)
{
    if (!path)
        return 0;
    std::int64_t fileLength = PackageLength(path);
    if (fileLength < 0)
        return 0;
    if (IsOpen(st, path, fileLength))
    {
        ILogSystem.Msg(0, " . [IStuffDPF->%s('%s')] Error: the given DPF is already opened. We can not %s it.\n", d.op,
                       path, d.verb);
        return 0;
    }
    if (!password || length < DPF_PASSWORD_MIN || length > DPF_PASSWORD_MAX || std::strlen(path) > 245)
        return 0;
    // The password in force before is in force again afterwards.
    unsigned char kept[DPF_PASSWORD_MAX];
    int keptLength = st->passwordLength;
    std::memcpy(kept, st->password, sizeof(kept));
    dpf.SetPassword(password, length);

    int result = 0;
    int handle = dpf.Open(path);
    if (handle > 0)
    {
        result = RecodeOpen(st, path, handle, d);
        dpf.Close(handle);
    }
    std::memcpy(st->password, kept, sizeof(kept));
    st->passwordLength = keptLength;
    if (keptLength)
    {
        BlowfishKey(&st->passwordKey, st->password, static_cast<std::size_t>(keptLength));
        st->keyGeneration++;
    }
    else
        ResetPasswordKey(st);
    std::memset(kept, 0, sizeof(kept));
    return result;
}

} // namespace

int Kelvaron_IStuffDPF::Protect(const char* path, const char* password, unsigned char length)
{
    return Recode(*this, st_, path, password, length, kProtect);
}

int Kelvaron_IStuffDPF::UnProtect(const char* path, const char* password, unsigned char length)
{
    return Recode(*this, st_, path, password, length, kUnProtect);
}
