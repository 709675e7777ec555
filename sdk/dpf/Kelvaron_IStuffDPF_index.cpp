// The in-memory index of block names and types. The file format has no
// index, so without one every lookup reads the block headers from the first
// block on; the index is built from one such walk and then answers each
// lookup with one read of the block header it points at.
#include "Kelvaron_IStuffDPF.h"

#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_io.h"

#include <cstring>

using namespace kelvaron::dpf;

namespace
{

std::string Key(const char* name, const char* type)
{
    std::string k(name, strnlen(name, kNameSize));
    k.push_back('\0');
    k.append(type, strnlen(type, kTypeSize));
    return k;
}

BlockIndex& IndexOf(DPFState* st, const OpenEntry* e) { return st->index[e - st->table]; }

// Reads the block at `at` (marker, then header) into *b; false when there is
// no whole block frame there.
bool ReadFrame(const DPFState* st, const OpenEntry* e, std::int64_t at, BlockHeader* b)
{
    std::uint8_t raw[kBlockPrefix];
    if (!ReadExact(e->fd, at, raw, sizeof(raw)) || std::memcmp(raw, kMarker, kMarkerSize) != 0)
        return false;
    if (e->protectedFlag)
        DecipherUnits(st->passwordKey, raw + kMarkerSize, kBlockHeaderSize);
    DecodeBlockHeader(raw + kMarkerSize, b);
    return true;
}

// The walk of the finds in normal access: a marker, its header, then on
// behind the stored data. A short header or a read error leaves the index
// unbuilt, so the lookups fall back to the finds, which report them.
bool Build(DPFState* st, const OpenEntry* e, BlockIndex* ix)
{
    ix->at.clear();
    ix->built = false;
    ix->duplicates = false;
    ix->generation = st->keyGeneration;
    ix->covered = FileLength(e->fd);
    std::int64_t from = kBlockArea;
    for (;;)
    {
        std::int64_t at = 0;
        ScanResult scan = FindMarker(e->fd, from, &at);
        if (scan == ScanResult::End)
            break;
        BlockHeader b;
        if (scan == ScanResult::Error || !ReadFrame(st, e, at, &b))
            return false;
        if (!ix->at.emplace(Key(b.name, b.type), at).second)
            ix->duplicates = true;
        from = at + static_cast<std::int64_t>(kBlockPrefix) +
               static_cast<std::int64_t>(static_cast<std::uint32_t>(b.storedSize));
    }
    ix->built = true;
    return true;
}

} // namespace

namespace kelvaron
{
namespace dpf
{

void IndexDrop(DPFState* st, const OpenEntry* e)
{
    BlockIndex& ix = IndexOf(st, e);
    ix.built = false;
    ix.at.clear();
}

void IndexAdded(DPFState* st, const OpenEntry* e, const BlockHeader& b, std::int64_t at, std::int64_t length)
{
    BlockIndex& ix = IndexOf(st, e);
    if (!ix.built)
        return;
    if (ix.covered != at)
    {
        // The file grew by other means since the index was built.
        IndexDrop(st, e);
        return;
    }
    if (!ix.at.emplace(Key(b.name, b.type), at).second)
        ix.duplicates = true;
    ix.covered = length;
}

void IndexDeleted(DPFState* st, const OpenEntry* e, const BlockHeader& was, const BlockHeader& now, std::int64_t at)
{
    BlockIndex& ix = IndexOf(st, e);
    if (!ix.built)
        return;
    auto it = ix.at.find(Key(was.name, was.type));
    if (ix.duplicates || it == ix.at.end() || it->second != at)
    {
        // A later block of the same name and type now comes first: walk again.
        IndexDrop(st, e);
        return;
    }
    ix.at.erase(it);
    if (!ix.at.emplace(Key(now.name, now.type), at).second)
        ix.duplicates = true;
}

int IndexSearch(DPFState* st, OpenEntry* e, const char* name, const char* type)
{
    if (st->lowLevel || PasswordMissing(st, e))
        return -1;
    BlockIndex& ix = IndexOf(st, e);
    std::int64_t length = FileLength(e->fd);
    bool stale = !ix.built || ix.covered != length || (e->protectedFlag && ix.generation != st->keyGeneration);
    if (stale && !Build(st, e, &ix))
        return -1;
    for (int attempt = 0; attempt < 2; attempt++)
    {
        auto it = ix.at.find(Key(name, type));
        if (it == ix.at.end())
        {
            // As a scan that found nothing: a FindNext now finds nothing either.
            st->cursor = ix.covered;
            st->cursorStored = 0;
            return 0;
        }
        BlockHeader b;
        if (ReadFrame(st, e, it->second, &b) && std::strncmp(b.name, name, kNameSize) == 0 &&
            std::strncmp(b.type, type, kTypeSize) == 0)
        {
            st->block = b;
            st->cursor = it->second + static_cast<std::int64_t>(kBlockPrefix);
            st->cursorStored = b.storedSize;
            return 1;
        }
        // The block changed under the index (another handle on the same file).
        if (!Build(st, e, &ix))
            return -1;
    }
    return -1;
}

} // namespace dpf
} // namespace kelvaron
