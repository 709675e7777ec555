#include "Kelvaron_ILogSystem.h"
#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_io.h"
#include "sdk/dpf/dpf_newfile.h"

#include "sdk/core/internal/ByteReader.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

namespace kelvaron
{
namespace dpf
{
namespace
{

// Version 3.0 package: "DPFv", version text (first character "3"), copyright
// at offset 8 (29 bytes), creation date at 37 (32 bytes), blocks from 256.
const std::size_t kV3Head = 256;
const std::size_t kV3CopyrightAt = 8;
const std::size_t kV3CreatedAt = 37;
const std::size_t kV3MarkerSize = 11;
const std::size_t kV3HeaderSize = 46;

enum class Step
{
    Block,
    End,
    Fail
};

struct V3Block
{
    BlockHeader header;
    std::uint8_t* data = 0;   // owned, padded to a multiple of 8 with zeros
    std::size_t padded = 0;
    ~V3Block() { delete[] data; }
};

bool IsV3Marker(const std::uint8_t m[kV3MarkerSize])
{
    static const char kDots[] = ".BlockData.";
    static const char kBullets[] = "\xB7" "BlockData" "\xB7";
    return std::memcmp(m, kDots, kV3MarkerSize) == 0 || std::memcmp(m, kBullets, kV3MarkerSize) == 0;
}

// Version 3.0 block, all fields plain:
//   off 0   11  marker ".BlockData." (or with both dots as bytes B7)
//   off 11  32  name, zero-terminated
//   off 43  5   type, zero-terminated; "DELE" marks a deleted block
//   off 48  1   storage mode
//   off 49  4   size
//   off 53  4   stored size, 0..bytes left in the file
//   off 57  n   stored data, not padded
Step ReadV3Block(int fd, const char* path, std::int64_t* pos, std::int64_t fileLength, V3Block* b)
{
    std::uint8_t marker[kV3MarkerSize];
    std::size_t got = 0;
    if (!ReadAt(fd, *pos, marker, sizeof(marker), &got))
        return Step::Fail;
    if (got == 0)
        return Step::End;
    if (got < sizeof(marker))
        return Step::Fail;
    if (!IsV3Marker(marker))
    {
        ILogSystem.Msg(0, " . [IStuffDPF->Update3to4('%s')] Error: header block does not match.\n", path);
        return Step::Fail;
    }
    std::uint8_t raw[kV3HeaderSize];
    bool haveHeader = ReadExact(fd, *pos + static_cast<std::int64_t>(kV3MarkerSize), raw, sizeof(raw));
    ByteReader in(raw, sizeof(raw));
    std::memset(&b->header, 0, sizeof(b->header));
    in.Bytes(b->header.name, kNameSize);
    b->header.name[kNameSize - 1] = 0;
    in.Bytes(b->header.type, 5);
    b->header.type[4] = 0;
    b->header.mode = in.U8();
    b->header.size = in.U32LE();
    std::uint32_t stored = in.U32LE();
    std::int64_t dataAt = *pos + static_cast<std::int64_t>(kV3MarkerSize + kV3HeaderSize);
    if (haveHeader && stored <= 0x7FFFFFF0u && static_cast<std::int64_t>(stored) <= fileLength - dataAt)
    {
        b->header.storedSize = static_cast<std::int32_t>(stored);
        b->padded = static_cast<std::size_t>(Padded(stored));
        b->data = new (std::nothrow) std::uint8_t[b->padded ? b->padded : 1]();
        if (b->data && ReadExact(fd, dataAt, b->data, stored))
        {
            *pos = dataAt + static_cast<std::int64_t>(stored);
            return Step::Block;
        }
    }
    ILogSystem.Msg(0, " . [IStuffDPF->Update3to4('%s')] Error: data block is corrupted.\n", path);
    return Step::Fail;
}

// A short write ends the upgrade: a package with a damaged block must not
// take the place of the old one.
bool WriteV4Block(NewFile& out, const char* path, const V3Block& b)
{
    std::uint8_t header[kBlockHeaderSize];
    EncodeBlockHeader(b.header, header);
    const char* failure = 0;
    if (!out.Write(kMarker, kMarkerSize))
        failure = "new ID block";
    else if (!out.Write(header, sizeof(header)))
        failure = "new header block";
    else if (!out.Write(b.data, b.padded))
        failure = "new data block";
    if (failure)
        ILogSystem.Msg(0, " . [IStuffDPF->Update3to4('%s')] Error: %s is corrupted.\n", path, failure);
    return failure == 0;
}

bool ImportBlocks(int old, const char* path, NewFile& out)
{
    std::int64_t fileLength = FileLength(old);
    std::int64_t pos = static_cast<std::int64_t>(kV3Head);
    int imported = 0;
    for (;;)
    {
        V3Block b;
        Step step = ReadV3Block(old, path, &pos, fileLength, &b);
        if (step == Step::End)
            break;
        if (step == Step::Fail)
            return false;
        if (std::strcmp(b.header.type, "DELE") == 0)
            continue;
        if (!WriteV4Block(out, path, b))
            return false;
        imported++;
        ILogSystem.Msg(2, " . [IStuffDPF->Update3to4('%s')] Info: imported block %d - Name '%s' - Type '%s' - Size %d Kb\n",
                       path, imported, b.header.name, b.header.type, b.header.storedSize / 1024);
    }
    ILogSystem.Msg(2, " . [IStuffDPF->Update3to4('%s')] Info: total blocks imported: %d\n", path, imported);
    return true;
}

bool WriteV4Head(DPFState* st, NewFile& out, const std::uint8_t head[kV3Head])
{
    FileHeader h;
    std::memset(&h, 0, sizeof(h));
    std::memcpy(h.copyright, head + kV3CopyrightAt, kCopyrightSize);
    std::memcpy(h.created, head + kV3CreatedAt, kDateSize);
    TimeStamp(h.modified);
    FillerBytes(st, h.filler, kFillerSize);
    return out.Head(st, h);
}

// Old file to its "_v3.dpf" name, the new one to the package path; when the
// second rename fails the old file goes back to its place.
bool SwapIn(const char* path, const std::string& tmp, const std::string& kept)
{
    if (std::rename(path, kept.c_str()) != 0)
        return false;
    if (std::rename(tmp.c_str(), path) != 0)
    {
        std::rename(kept.c_str(), path);
        return false;
    }
    return true;
}

} // namespace

int UpgradeV3(DPFState* st, const char* path)
{
    if (std::strlen(path) > 250)
        return -1;
    int old = OpenFile(path, O_RDWR);
    std::uint8_t head[kV3Head];
    if (old < 0 || !ReadExact(old, 0, head, sizeof(head)))
    {
        CloseFile(old);
        return -1;
    }
    // Beside the package, so that the renames stay on one file system.
    NewFile out(DirectoryOf(path) + "tmp.dpf");
    if (!out.opened())
    {
        CloseFile(old);
        return -1;
    }
    WriteV4Head(st, out, head);
    ILogSystem.Msg(2, "\n . [IStuffDPF->Update3to4('%s')] Info: creating new DPF v4.0...\n", path);
    bool imported = ImportBlocks(old, path, out);
    CloseFile(old);
    std::string kept = SiblingName(path, "_v3.dpf");
    if (!imported || !out.Finish(st) || !SwapIn(path, out.path(), kept))
    {
        out.Discard();
        return -1;
    }
    ILogSystem.Msg(2, "   - Original DPF v3.0 was renamed to %s\n\n", kept.c_str());
    return OpenFile(path, O_RDWR);
}

} // namespace dpf
} // namespace kelvaron
