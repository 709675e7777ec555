#include "Kelvaron_IStuffDPF.h"

#include "Kelvaron_ILogSystem.h"
#include "sdk/dpf/Kelvaron_IStuffDPF_direct.h"
#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_crc.h"
#include "sdk/dpf/dpf_io.h"

#include <ucl/ucl.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <unistd.h>

using namespace kelvaron::dpf;

namespace
{

// NRV2B as written at level 6 expands at most about 660 times (long runs of
// one byte); a block header that claims more than this bound over its stored
// size cannot be backed by its data, and nothing is allocated for it.
const std::uint64_t kMaxExpansion = 1024;
const std::uint64_t kExpansionSlack = 4096;
// Largest data length whose stored form still fits the signed stored-size field.
const std::uint32_t kMaxBlockSize = 0x70000000u;

enum class AddFailure
{
    None,
    Memory,
    Compress,
    TooLarge
};

// A block as it goes to the file in one write: marker, header, padded data.
struct BlockImage
{
    std::uint8_t* bytes = 0;   // owned
    std::size_t length = 0;    // marker + header + padded data
    std::int32_t stored = 0;
    ~BlockImage() { delete[] bytes; }
};

// Storage mode as it is written: 0 and 1 as given, anything else 2. An empty
// block is always compressed, so its stored size (the result of AddData) is
// not 0, the failure result.
unsigned char StoredMode(const DPF_BlockData* rec)
{
    if (rec->size == 0)
        return DPF_COMPRESSED;
    if (rec->compression == DPF_COMPRESSED || rec->compression == DPF_STORED)
        return rec->compression;
    return DPF_SCRAMBLED;
}

AddFailure BuildImage(const DPFState* st, const DPF_BlockData* rec, unsigned char mode, BlockImage* img)
{
    if (rec->size > kMaxBlockSize)
        return AddFailure::TooLarge;
    // Work buffer of size + size / 8 + 256 bytes, zero-filled: room for NRV2B's
    // worst case, and the padding of the stored data.
    std::size_t work = static_cast<std::size_t>(rec->size) + rec->size / 8 + 256;
    img->bytes = new (std::nothrow) std::uint8_t[kBlockPrefix + work]();
    if (!img->bytes)
        return AddFailure::Memory;
    std::uint8_t* data = img->bytes + kBlockPrefix;
    if (mode == DPF_COMPRESSED)
    {
        ucl_uint out = static_cast<ucl_uint>(work);
        if (ucl_nrv2b_99_compress(rec->data, rec->size, data, &out, 0, 6, 0, 0) != UCL_E_OK || out > work - 7)
            return AddFailure::Compress;
        img->stored = static_cast<std::int32_t>(out);
    }
    else
    {
        std::memcpy(data, rec->data, rec->size);
        if (mode == DPF_SCRAMBLED)
            Scramble(data, rec->size, st->scramble);
        img->stored = static_cast<std::int32_t>(rec->size);
    }
    img->length = kBlockPrefix + Padded(img->stored);
    return AddFailure::None;
}

void FrameImage(const DPFState* st, const DPF_BlockData* rec, unsigned char mode, bool enciphered, BlockImage* img)
{
    BlockHeader b;
    std::memset(&b, 0, sizeof(b));
    CopyText(b.name, kNameSize, rec->name);
    CopyText(b.type, kTypeSize, rec->type);
    b.mode = mode;
    b.size = rec->size;
    b.storedSize = img->stored;
    std::memcpy(img->bytes, kMarker, kMarkerSize);
    EncodeBlockHeader(b, img->bytes + kMarkerSize);
    if (enciphered)
        EncipherUnits(st->passwordKey, img->bytes + kMarkerSize, img->length - kMarkerSize);
}

int LogAdd(int level, int handle, const DPF_BlockData* rec, const char* text, int result)
{
    ILogSystem.Msg(level, " . [IStuffDPF->AddData(%d,'%.*s')] %s\n", handle, static_cast<int>(kNameSize), rec->name,
                   text);
    return result;
}

int LogLoad(int level, const OpenEntry* e, const char* type, const char* name, const char* text)
{
    ILogSystem.Msg(level, " . [IStuffDPF->LoadBlock('%s','%s','%s')] %s\n", e->path, type, name, text);
    return 0;
}

// The block found last, whose data starts at `at`: its sizes fit the record
// and its padded data lies inside the file of `length` bytes. Both come from
// the file.
bool DataInFile(const BlockHeader& b, std::int64_t at, std::int64_t length)
{
    std::uint64_t padded = Padded(b.storedSize);
    return b.storedSize >= 0 && b.size <= static_cast<std::uint32_t>(INT32_MAX) && length >= at &&
           padded <= static_cast<std::uint64_t>(length - at);
}

enum class LoadFailure
{
    None,
    Read,
    Decompress
};

// Turns the padded stored data in *buf into the caller's data; *buf may be
// replaced by a new buffer (decompression). Sizes come from the file.
LoadFailure Decode(const DPFState* st, const BlockHeader& b, std::uint8_t** buf)
{
    std::uint64_t stored = static_cast<std::uint64_t>(b.storedSize);
    if (b.mode == DPF_STORED || b.mode == DPF_SCRAMBLED)
    {
        if (b.size != stored)
            return LoadFailure::Read;
        if (b.mode == DPF_SCRAMBLED)
            Scramble(*buf, static_cast<std::size_t>(stored), st->scramble);
        return LoadFailure::None;
    }
    if (b.mode != DPF_COMPRESSED)
        return LoadFailure::Read;
    if (b.size > stored * kMaxExpansion + kExpansionSlack)
        return LoadFailure::Decompress;
    std::uint8_t* out = new (std::nothrow) std::uint8_t[b.size ? b.size : 1];
    if (!out)
        return LoadFailure::Decompress;
    ucl_uint outLength = b.size;
    int r = ucl_nrv2b_decompress_safe_8(*buf, static_cast<ucl_uint>(stored), out, &outLength, 0);
    if (r != UCL_E_OK || outLength != b.size)
    {
        delete[] out;
        return LoadFailure::Decompress;
    }
    delete[] *buf;
    *buf = out;
    return LoadFailure::None;
}

} // namespace

int Kelvaron_IStuffDPF::AddData(int handle, DPF_BlockData* block)
{
    if (!block)
        return 0;
    if (strnlen(block->type, kTypeSize) >= kTypeSize || strnlen(block->name, kNameSize) >= kNameSize)
        return LogAdd(0, handle, block,
                      "Error: name or type are too long. Maximum chars for name is 32 and 8 for type.", 0);
    OpenEntry* e = EntryOf(st_, handle);
    if (!e || (block->size > 0 && !block->data))
        return 0;
    if (PasswordMissing(st_, e))
        return LogAdd(0, handle, block, "Error: the given DPF is protected and the key was not set.", 0);
    int found = SearchBlock(st_, handle, block->name, block->type);
    if (found == 1)
        return LogAdd(5, handle, block, "Info: block already exists.", -1);
    if (found == 2)
        return LogAdd(0, handle, block, "Error: it was not possible to access to the DPF.", 0);

    unsigned char mode = StoredMode(block);
    BlockImage img;
    switch (BuildImage(st_, block, mode, &img))
    {
    case AddFailure::None:
        break;
    case AddFailure::Compress:
        return LogAdd(0, handle, block, "Error: UCL failed to compress the data block.", 0);
    case AddFailure::Memory:
    case AddFailure::TooLarge:
        return LogAdd(0, handle, block, "Error: the data block is too large.", 0);
    }
    FrameImage(st_, block, mode, e->protectedFlag != 0, &img);

    // One write at the end of the file; a failed one is cut off again, so the
    // package keeps exactly the bytes it had.
    std::int64_t end = FileLength(e->fd);
    if (end < 0 || !WriteAt(e->fd, end, img.bytes, img.length))
    {
        int err = errno;
        if (end >= 0 && !TruncateFile(e->fd, end))
            err = errno;
        ILogSystem.Msg(0, " . [IStuffDPF->AddData(%d,'%.*s')] Error: it was not possible to write to the DPF. (%s).\n",
                       handle, static_cast<int>(kNameSize), block->name, std::strerror(err));
        return 0;
    }
    block->compression = mode;
    e->dirty = 1;
    e->sizeKey += static_cast<std::int64_t>(img.length);
    // The block is on disk before the header counts it: a process that dies
    // in between leaves a tail that the next Open recognises and drops.
    BlockHeader b;
    std::memset(&b, 0, sizeof(b));
    CopyText(b.name, kNameSize, block->name);
    CopyText(b.type, kTypeSize, block->type);
    IndexAdded(st_, e, b, end, end + static_cast<std::int64_t>(img.length));
    UpdateCrc(st_, e, Crc32(e->crc, img.bytes, img.length));
    return img.stored;
}

int Kelvaron_IStuffDPF::AddFile(int handle, const char* path)
{
    if (!path)
        return 0;
    int fd = OpenFile(path, O_RDONLY);
    if (fd < 0)
        return 0;
    std::int64_t length = FileLength(fd);
    std::uint8_t* bytes = 0;
    if (length >= 0 && length <= static_cast<std::int64_t>(kMaxBlockSize))
        bytes = new (std::nothrow) std::uint8_t[length ? length : 1];
    bool read = bytes && ReadExact(fd, 0, bytes, static_cast<std::size_t>(length));
    CloseFile(fd);
    int result = 0;
    if (read)
    {
        // The name is the path as given: one of 32 characters or more is
        // refused by AddData as too long, so it is copied uncut.
        DPF_BlockData rec;
        std::memset(&rec, 0, sizeof(rec));
        std::memcpy(rec.name, path, strnlen(path, kNameSize));
        CopyText(rec.type, kTypeSize, "FILE");
        rec.compression = DPF_COMPRESSED;
        rec.size = static_cast<unsigned int>(length);
        rec.data = bytes;
        result = AddData(handle, &rec);
    }
    delete[] bytes;
    return result;
}

int Kelvaron_IStuffDPF::LoadBlock(int handle, const char* type, const char* name, DPF_BlockData* block)
{
    if (!block)
        return 0;
    std::memset(block, 0, sizeof(*block));
    OpenEntry* e = EntryOf(st_, handle);
    if (!e || !type || !name)
        return 0;
    if (PasswordMissing(st_, e))
        return LogLoad(0, e, type, name, "Error: the given DPF is protected and the key was not set.");
    // A type or name longer than the record holds cannot belong to a block.
    if (std::strlen(type) >= kTypeSize || std::strlen(name) >= kNameSize || SearchBlock(st_, handle, name, type) != 1)
        return LogLoad(2, e, type, name, "Warning: datablock was not found in the given DPF.");

    BlockHeader b = st_->block;
    std::int64_t at = st_->cursor;
    if (!DataInFile(b, at, FileLength(e->fd)))
        return LogLoad(0, e, type, name, "Error: datablock was not loaded successfully.");
    std::uint64_t padded = Padded(b.storedSize);
    std::uint8_t* buf = new (std::nothrow) std::uint8_t[padded ? padded : 1];
    if (!buf || !ReadExact(e->fd, at, buf, static_cast<std::size_t>(padded)))
    {
        delete[] buf;
        return LogLoad(0, e, type, name, "Error: datablock was not loaded successfully.");
    }
    if (e->protectedFlag)
        DecipherUnits(st_->passwordKey, buf, static_cast<std::size_t>(padded));
    LoadFailure f = Decode(st_, b, &buf);
    if (f != LoadFailure::None)
    {
        delete[] buf;
        return LogLoad(0, e, type, name,
                       f == LoadFailure::Read ? "Error: datablock was not loaded successfully."
                                              : "Error: UCL failed to decompress the data block.");
    }
    FillRecord(b, block);
    block->data = buf;
    return static_cast<int>(b.size);
}

bool DPFDirect::Locate(Kelvaron_IStuffDPF* dpf, int handle, const char* type, const char* name, DPFPlainBlock* out)
{
    DPFState* st = dpf ? dpf->st_ : 0;
    OpenEntry* e = st ? EntryOf(st, handle) : 0;
    // Enciphered data is deciphered in whole 8-byte units from the block's
    // start, so a part of it cannot be read on its own.
    if (!e || !type || !name || e->protectedFlag || std::strlen(type) >= kTypeSize || std::strlen(name) >= kNameSize)
        return false;
    // A lookup through the index has just compared the file's length with the
    // length the index covers: no need to ask the system again.
    int found = IndexSearch(st, e, name, type);
    std::int64_t length = found == 1 ? st->index[e - st->table].covered : -1;
    if (found < 0)
    {
        found = SearchBlock(st, handle, name, type);
        length = FileLength(e->fd);
    }
    const BlockHeader& b = st->block;
    if (found != 1 || (b.mode != DPF_STORED && b.mode != DPF_SCRAMBLED) ||
        b.size != static_cast<std::uint32_t>(b.storedSize) || !DataInFile(b, st->cursor, length))
        return false;
    out->fd = e->fd;
    out->at = st->cursor;
    out->size = b.size;
    out->scramble = b.mode == DPF_SCRAMBLED ? st->scramble : 0;
    return true;
}

bool DPFDirect::Read(const DPFPlainBlock& block, std::uint64_t from, std::size_t n, std::uint8_t* dst)
{
    if (from > block.size || n > block.size - from)
        return false;
    std::int64_t at = block.at + static_cast<std::int64_t>(from);
    // From the held copy the bytes are unscrambled as they are copied: one
    // pass over them instead of two.
    auto image = HeldFile(block.fd);
    if (image && block.scramble && at >= 0 && static_cast<std::uint64_t>(at) <= image->size() &&
        n <= image->size() - static_cast<std::size_t>(at))
    {
        ScrambleCopy(dst, image->data() + at, n, block.scramble);
        return true;
    }
    if (!ReadExact(block.fd, at, dst, n))
        return false;
    if (block.scramble)
        Scramble(dst, n, block.scramble);
    return true;
}
