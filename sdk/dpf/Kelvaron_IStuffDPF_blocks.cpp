/*
 * Walks the blocks of an open package by scanning for markers and decoding the header behind each,
 * and builds lookup, counting and in-place deletion on that walk. A successful find leaves the
 * decoded header in st->block and the offset of its data in st->cursor, where the next step or a
 * deletion picks them up. This position belongs to the DPFState, not to a handle, so a count or
 * search displaces an iteration in progress. Lookups ask the index first and walk only when it
 * cannot answer.
 */
#include "Kelvaron_IStuffDPF.h"

#include "Kelvaron_ILogSystem.h"
#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_io.h"

#include <cerrno>
#include <cstring>

using namespace kelvaron::dpf;

namespace
{

bool SameText(const char* a, const char* b, std::size_t size) { return std::strncmp(a, b, size) == 0; }

// Offset of the next scan of a FindNext: behind the last block's data in
// normal access, right behind its header in low-level access. The stored size
// counts as unsigned, so every step moves forward.
std::int64_t NextScan(const DPFState* st)
{
    std::int64_t from = st->cursor;
    if (!st->lowLevel)
        from += static_cast<std::int64_t>(static_cast<std::uint32_t>(st->cursorStored));
    // A cursor before the block area, such as the 0 left by a FindFirst without a hit, starts at
    // the first block instead.
    return from < kBlockArea ? kBlockArea : from;
}

int LogHeaderShort(bool first, int handle)
{
    if (first)
        ILogSystem.Msg(0, " . [IStuffDPF->FindFirst(%d)] Error: the first block was unsuccessfully loaded.\n", handle);
    else
        ILogSystem.Msg(0, " . [IStuffDPF->FindNext(%d)] Error: the next block was unsuccessfully loaded.\n", handle);
    return 0;
}

} // namespace

namespace kelvaron
{
namespace dpf
{

void FillRecord(const BlockHeader& b, DPF_BlockData* rec)
{
    std::memcpy(rec->name, b.name, kNameSize);
    std::memcpy(rec->type, b.type, kTypeSize);
    rec->compression = b.mode;
    rec->size = b.size;
    rec->storedSize = b.storedSize;
    rec->data = 0;
}

bool PasswordMissing(const DPFState* st, const OpenEntry* e) { return e->protectedFlag && st->passwordLength == 0; }

// Returns 1 for a block, 0 at the end or without the needed password, 2 for an unknown handle or a
// failed read. Only a result of 1 changes st->block.
int FindBlock(DPFState* st, int handle, bool first)
{
    OpenEntry* e = EntryOf(st, handle);
    if (!e)
        return 2;
    if (PasswordMissing(st, e))
    {
        ILogSystem.Msg(0, " . [IStuffDPF->Find(%d)] Error: the given DPF is protected and the key was not set.\n", handle);
        return 0;
    }
    std::int64_t from = kBlockArea;
    if (first)
    {
        st->cursor = 0;
        st->cursorStored = 0;
    }
    else
        from = NextScan(st);
    std::int64_t at = 0;
    ScanResult scan = FindMarker(e->fd, from, &at);
    if (scan != ScanResult::Found)
        return scan == ScanResult::End ? 0 : 2;
    std::uint8_t raw[kBlockHeaderSize];
    std::size_t got = 0;
    bool readOk = ReadAt(e->fd, at + static_cast<std::int64_t>(kMarkerSize), raw, sizeof(raw), &got);
    if (got < sizeof(raw))
    {
        LogHeaderShort(first, handle);
        // A marker with nothing behind it counts as the end of the package; a partial header is an
        // error.
        return readOk && got == 0 ? 0 : 2;
    }
    // The marker itself is never enciphered, so the scan above needs no key.
    if (e->protectedFlag)
        DecipherUnits(st->passwordKey, raw, sizeof(raw));
    DecodeBlockHeader(raw, &st->block);
    st->cursor = at + static_cast<std::int64_t>(kBlockPrefix);
    st->cursorStored = st->block.storedSize;
    return 1;
}

// Returns the codes of FindBlock. The first match in file order wins, and an indexed answer of 0
// is final; only a negative one, as in low-level access, leads to the walk.
int SearchBlock(DPFState* st, int handle, const char* name, const char* type)
{
    if (OpenEntry* e = EntryOf(st, handle))
    {
        int indexed = IndexSearch(st, e, name, type);
        if (indexed >= 0)
            return indexed;
    }
    int r = FindBlock(st, handle, true);
    while (r == 1)
    {
        if (SameText(st->block.name, name, kNameSize) && SameText(st->block.type, type, kTypeSize))
            return 1;
        r = FindBlock(st, handle, false);
    }
    return r;
}

} // namespace dpf
} // namespace kelvaron

int Kelvaron_IStuffDPF::FindFirst(int handle, DPF_BlockData* block)
{
    int r = FindBlock(st_, handle, true);
    if (r == 1 && block)
        FillRecord(st_->block, block);
    return r;
}

int Kelvaron_IStuffDPF::FindNext(int handle, DPF_BlockData* block)
{
    int r = FindBlock(st_, handle, false);
    if (r == 1 && block)
        FillRecord(st_->block, block);
    return r;
}

int Kelvaron_IStuffDPF::Search(int handle, DPF_BlockData* block)
{
    if (!block)
        return 0;
    // The extra zero byte terminates a name or type that fills its whole field.
    char name[kNameSize + 1] = {0};
    char type[kTypeSize + 1] = {0};
    std::memcpy(name, block->name, kNameSize);
    std::memcpy(type, block->type, kTypeSize);
    int r = SearchBlock(st_, handle, name, type);
    // This also sets block->data to 0 without freeing it, so a caller that still needs the pointer
    // must save it first.
    if (r == 1)
        FillRecord(st_->block, block);
    return r;
}

// Deleted blocks count too. A read error ends the walk, and the blocks found so far are returned.
int Kelvaron_IStuffDPF::GetNumBlocks(int handle)
{
    if (!EntryOf(st_, handle))
        return -1;
    int n = 0;
    for (int r = FindBlock(st_, handle, true); r == 1; r = FindBlock(st_, handle, false))
        n++;
    return n;
}

int Kelvaron_IStuffDPF::GetNumDelBlocks(int handle)
{
    if (!EntryOf(st_, handle))
        return -1;
    int n = 0;
    for (int r = FindBlock(st_, handle, true); r == 1; r = FindBlock(st_, handle, false))
        if (SameText(st_->block.type, kDeletedType, kTypeSize))
            n++;
    return n;
}

// Percentage of the file not taken up by deleted data, so 100 means nothing to reclaim. With 250
// deleted bytes in a file of 1000 it is 100 - 25 = 75.
signed char Kelvaron_IStuffDPF::GetFragment(int handle)
{
    OpenEntry* e = EntryOf(st_, handle);
    if (!e)
        return 0;
    std::int64_t deleted = 0;
    for (int r = FindBlock(st_, handle, true); r == 1; r = FindBlock(st_, handle, false))
        if (SameText(st_->block.type, kDeletedType, kTypeSize) && st_->block.storedSize > 0)
            deleted += st_->block.storedSize;
    std::int64_t length = FileLength(e->fd);
    if (length <= 0)
        return 100;
    std::int64_t left = 100 - deleted * 100 / length;
    // Stored sizes come from the headers unchecked, so their sum can exceed the file length; the
    // result then stays at 0.
    return static_cast<signed char>(left < 0 ? 0 : left);
}

int Kelvaron_IStuffDPF::FreeBlock(DPF_BlockData* block)
{
    if (block)
    {
        delete[] block->data;
        block->data = 0;
    }
    return 1;
}

// Marks the block as deleted by rewriting its header in place. The data stays in the file until
// Compact copies the live blocks.
int Kelvaron_IStuffDPF::Delete(int handle, DPF_BlockData* block)
{
    OpenEntry* e = EntryOf(st_, handle);
    if (handle < 0 || !block || !e)
        return 0;
    if (PasswordMissing(st_, e))
    {
        ILogSystem.Msg(0, " . [IStuffDPF->Find(%d)] Error: the given DPF is protected and the key was not set.\n", handle);
        return 0;
    }
    DPF_BlockData kept = *block;
    if (Search(handle, block) != 1)
    {
        ILogSystem.Msg(2, " . [IStuffDPF->Delete(%d)] Warning: datablock was not found in the given DPF.\n", handle);
        return 0;
    }
    block->compression = kept.compression;
    block->size = kept.size;
    block->storedSize = kept.storedSize;
    block->data = kept.data;

    BlockHeader b = st_->block;
    CopyText(b.type, kTypeSize, kDeletedType);
    b.name[0] = '?';
    std::uint8_t raw[kBlockHeaderSize], old[kBlockHeaderSize];
    EncodeBlockHeader(b, raw);
    // The old header is encoded again to undo a failed write and to update the checksum, so
    // st_->block must stay unchanged until both are done.
    EncodeBlockHeader(st_->block, old);
    if (e->protectedFlag)
    {
        EncipherUnits(st_->passwordKey, raw, sizeof(raw));
        EncipherUnits(st_->passwordKey, old, sizeof(old));
    }
    // The cursor points at the data, and the header ends right there.
    std::int64_t at = st_->cursor - static_cast<std::int64_t>(kBlockHeaderSize);
    if (!WriteAt(e->fd, at, raw, sizeof(raw)))
    {
        int err = errno;
        WriteAt(e->fd, at, old, sizeof(old));   // put back whatever part was written
        errno = err;
        ILogSystem.Msg(0, " . [IStuffDPF->Delete(%d)] Error: it was not possible to write to the DPF. (%s).\n", handle,
                       std::strerror(errno));
        return 0;
    }
    // The index holds marker offsets, hence the further step back.
    IndexDeleted(st_, e, st_->block, b, at - static_cast<std::int64_t>(kMarkerSize));
    UpdateCrc(st_, e, ReplacedCrc(e, at, old, raw, sizeof(raw)));
    st_->block = b;
    e->dirty = 1;
    return 1;
}
