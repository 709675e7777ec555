// Loading sounds and music into their slots, and freeing them.
#include "Kelvaron_ISoundFX.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_ISoundFX_probe.h"
#include "Kelvaron_ISoundFX_state.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"

#include <cstdio>
#include <sys/stat.h>

namespace
{

// A null pointer marks a free slot, and the lowest free index wins, so an id given up by SoundFree
// is handed out again by a later load.
int FreeSoundSlot(SoundState* s)
{
    for (int id = 0; id < SOUNDFX_MAX_SOUNDS; id++)
        if (!s->sounds[id])
            return id;
    ILogSystem.Msg(2, " . [ISoundFX] Warning: reached maximum limit of sound objects opened(%d)\n", SOUNDFX_MAX_SOUNDS);
    return -1;
}

// The used flag decides rather than the music pointer, because a module's slot is taken while its
// music is still null, before its first play.
int FreeMusicSlot(SoundState* s)
{
    for (int id = 0; id < SOUNDFX_MAX_MUSIC; id++)
        if (!s->music[id].used)
            return id;
    ILogSystem.Msg(2, " . [ISoundFX] Warning: reached maximum limit of music objects opened(%d)\n", SOUNDFX_MAX_MUSIC);
    return -1;
}

// Takes ownership of chunk: it ends up in a slot or, when all are taken, is freed here, so callers
// must not touch it after a -1.
int CommitSound(SoundState* s, Mix_Chunk* chunk)
{
    int id = FreeSoundSlot(s);
    if (id < 0)
    {
        Mix_FreeChunk(chunk);
        return -1;
    }
    // Brings the new chunk to the current sound volume before its id is handed out.
    Mix_VolumeChunk(chunk, Kelvaron.soundvol);
    s->sounds[id] = chunk;
    return id;
}

// A sound block's bytes decoded; null after the failure's log line.
Mix_Chunk* DecodeBlock(const std::uint8_t* data, std::size_t size, int dpf, const char* name)
{
    // Checked before decoding so that unrecognised bytes get their own message instead of a
    // decoder error.
    if (kelvaron::SoundFormatOf(data, size) == kelvaron::SoundFormat::Unknown)
        return ILogSystem.Msg(0, " . [ISoundFX->SoundLoad('%s','%s')] Error: sound format unknown.\n",
                              kelvaron::SoundPackageName(dpf), name),
               nullptr;
    Mix_Chunk* chunk = kelvaron::DecodeSound(data, size);
    if (!chunk)
        ILogSystem.Msg(0, " . [ISoundFX->SoundLoad('%s','%s')] Error: loading from RWops failed (%s).\n",
                       kelvaron::SoundPackageName(dpf), name, Mix_GetError());
    return chunk;
}

// Package-path loads: -1 when the package does not open, since 0 is a slot.
template <class Load> int LoadFromPackage(const char* dpfFile, const char* name, const char* notFound, Load load)
{
    int dpf = kelvaron::SoundPackageOpen(dpfFile, false);
    if (dpf <= 0)
        return ILogSystem.Msg(0, notFound, dpfFile ? dpfFile : "", name), -1;
    // The load runs while the package is open; what it keeps must not depend on the handle, which
    // is closed next.
    int id = load(dpf);
    IStuffDPF->Close(dpf);
    return id;
}

enum class MusicAdd
{
    Added,
    // FreeMusicSlot has already logged this and set the id to -1, so callers just return the id.
    Full,
    Unknown   // Ogg bytes SDL_mixer would not open
};

// Takes the bytes into the first free slot. Ogg opens now; anything else waits
// for its first play, so that only one module is decoded at a time.
MusicAdd AddMusic(SoundState* s, std::vector<std::uint8_t>* bytes, int* id)
{
    *id = FreeMusicSlot(s);
    if (*id < 0)
        return MusicAdd::Full;
    MusicSlot* m = &s->music[*id];
    // The slot takes over the buffer without copying it. The stream is made over the slot's bytes,
    // so they must stay unchanged until MusicRelease closes it.
    m->bytes.swap(*bytes);
    m->stream = kelvaron::ByteStream(m->bytes.data(), m->bytes.size());
    // Kind 0 is Ogg, kind 1 everything else. The opened flag is set for kind 1 alone; for Ogg a
    // non-null music pointer says the same.
    m->kind = kelvaron::IsOgg(m->bytes.data(), m->bytes.size()) ? 0 : 1;
    m->opened = 0;
    m->music = 0;
    if (m->stream && m->kind == 0)
        m->music = Mix_LoadMUS_RW(m->stream);
    // A module passes with just a stream, so bytes that SDL_mixer cannot read as a module are
    // found in MusicOpen, not at load time.
    if (!m->stream || (m->kind == 0 && !m->music))
    {
        kelvaron::MusicRelease(m);
        return MusicAdd::Unknown;
    }
    // Set last, so a slot whose setup failed is never seen as taken.
    m->used = 1;
    return MusicAdd::Added;
}

} // namespace

namespace kelvaron
{

bool SoundReadFile(const char* path, std::vector<std::uint8_t>* bytes)
{
    FILE* f = path ? std::fopen(path, "rb") : 0;
    if (!f)
        return false;
    // Cleared only after the open succeeds, so a path that does not open leaves the caller's
    // vector as it was.
    bytes->clear();
    std::uint8_t chunk[65536];
    std::size_t n;
    // Reads until nothing comes, without asking for the size: 150000 bytes arrive as 65536, 65536
    // and 18928. An empty file succeeds with an empty vector.
    while ((n = std::fread(chunk, 1, sizeof(chunk), f)) > 0)
        bytes->insert(bytes->end(), chunk, chunk + n);
    // A zero count means either end of file or a read error. ferror tells them apart and has to be
    // asked before fclose.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool SoundBlockBytes(int dpf, const char* type, const char* name, std::vector<std::uint8_t>* bytes)
{
    DPF_BlockData block = {};
    if (!IStuffDPF || !name || IStuffDPF->LoadBlock(dpf, type, name, &block) == 0)
        return false;
    // The bytes are copied so that the package's own block can be released at once.
    bytes->assign(block.data, block.data + block.size);
    IStuffDPF->FreeBlock(&block);
    return true;
}

// Also clears a half-filled slot for AddMusic. The order matters: the music reads from the stream
// and the stream from the bytes, so they go in that order.
void MusicRelease(MusicSlot* m)
{
    if (m->music)
        Mix_FreeMusic(m->music);
    if (m->stream)
        SDL_RWclose(m->stream);
    // Swapping with an empty vector gives the memory back, where clear() would keep the capacity.
    std::vector<std::uint8_t>().swap(m->bytes);
    m->music = 0;
    m->stream = 0;
    m->used = 0;
    m->kind = 0;
    m->opened = 0;
}

// Makes sure the slot's music is decoded. The id is used as an index without a check, so the
// caller must have validated it.
bool MusicOpen(SoundState* s, int id)
{
    MusicSlot* m = &s->music[id];
    if (m->kind == 0 || m->opened)
        return m->music != 0;
    for (int other = 0; other < SOUNDFX_MAX_MUSIC; other++)
    {
        MusicSlot* o = &s->music[other];
        // Ogg slots and modules not yet opened are left alone.
        if (other == id || !o->used || o->kind != 1 || !o->opened)
            continue;
        // The closed module keeps its slot, bytes and stream, so a later MusicOpen can decode it
        // again. This happens before the new load, so it stays closed even if that load fails.
        Mix_FreeMusic(o->music);
        o->music = 0;
        o->opened = 0;
    }
    // An earlier load may have left the stream away from its start, as when a module was closed
    // above and is now reopened.
    SDL_RWseek(m->stream, 0, RW_SEEK_SET);
    m->music = Mix_LoadMUS_RW(m->stream);
    // Music is null and opened still 0 here, while the slot stays used, so the next call tries
    // again.
    if (!m->music)
        return ILogSystem.Msg(0, " . [ISoundFX->MusicPlay(%d)] Error: music format unknown ('%s').\n", id,
                              Mix_GetError()),
               false;
    m->opened = 1;
    return true;
}

int SoundPackageOpen(const char* path, bool create)
{
    if (!path || !IStuffDPF)
        return -1;
    struct stat st;
    // Create is reached only when stat fails on the path, so an existing package is opened and
    // keeps its blocks.
    if (create && stat(path, &st) != 0)
        return IStuffDPF->Create(path);
    return IStuffDPF->Open(path);
}

// Gives an empty string instead of null, so log calls can pass the result straight to %s.
const char* SoundPackageName(int dpf)
{
    const char* path = IStuffDPF ? IStuffDPF->GetFilename(dpf) : 0;
    return path ? path : "";
}

} // namespace kelvaron

int Kelvaron_ISoundFX::SoundLoad(const char* file)
{
    if (!st_->initialised || !file)
        return -1;
    std::vector<std::uint8_t> bytes;
    if (!kelvaron::SoundReadFile(file, &bytes))
        return ILogSystem.Msg(0, " . [ISoundFX->SoundLoad('%s')] Error: sound not found.\n", file), -1;
    Mix_Chunk* chunk = kelvaron::DecodeSound(bytes.data(), bytes.size());
    if (!chunk)
        return ILogSystem.Msg(0, " . [ISoundFX->SoundLoad('%s')] Error: loading from RWops failed (%s).\n", file,
                              Mix_GetError()),
               -1;
    return CommitSound(st_, chunk);
}

int Kelvaron_ISoundFX::SoundLoad(int dpf, const char* name)
{
    if (!st_->initialised || !name)
        return -1;
    Mix_Chunk* chunk = 0;
    std::vector<std::uint8_t> bytes;
    // Native yields a finished chunk, Bytes yields data that still needs decoding, and NotPlain,
    // which also covers a failed direct read, falls through to the ordinary package load below.
    switch (kelvaron::ReadPlainSound(dpf, name, &chunk, &bytes))
    {
    case kelvaron::PlainSound::Native:
        return CommitSound(st_, chunk);
    case kelvaron::PlainSound::Bytes:
        chunk = DecodeBlock(bytes.data(), bytes.size(), dpf, name);
        return chunk ? CommitSound(st_, chunk) : -1;
    case kelvaron::PlainSound::NotPlain:
        break;
    }
    DPF_BlockData block = {};
    if (!IStuffDPF || IStuffDPF->LoadBlock(dpf, "SND", name, &block) == 0)
        return ILogSystem.Msg(0, " . [ISoundFX->SoundLoad('%s','%s')] Error: sound not found.\n",
                              kelvaron::SoundPackageName(dpf), name),
               -1;
    // Decoded straight from the block's bytes, which are freed right after.
    chunk = DecodeBlock(block.data, block.size, dpf, name);
    // Runs whether or not decoding worked, and before the commit, so no return path leaves the
    // block behind.
    IStuffDPF->FreeBlock(&block);
    return chunk ? CommitSound(st_, chunk) : -1;
}

int Kelvaron_ISoundFX::SoundLoad(const char* dpfFile, const char* name)
{
    if (!st_->initialised || !name)
        return -1;
    return LoadFromPackage(dpfFile, name, " . [ISoundFX->SoundLoad('%s','%s')] Error: sound not found.\n",
                           [&](int dpf) { return SoundLoad(dpf, name); });
}

void Kelvaron_ISoundFX::SoundFree(int id)
{
    // An id out of range or already freed is ignored. Clearing the pointer below is what makes the
    // slot free again.
    if (!kelvaron::SoundIdValid(id) || !st_->sounds[id])
        return;
    Mix_FreeChunk(st_->sounds[id]);
    st_->sounds[id] = 0;
}

int Kelvaron_ISoundFX::MusicLoad(const char* file)
{
    if (!st_->initialised || !file)
        return -1;
    std::vector<std::uint8_t> bytes;
    if (!kelvaron::SoundReadFile(file, &bytes))
        return ILogSystem.Msg(0, " . [ISoundFX->MusicLoad('%s')] Error: music not found.\n", file), -1;
    int id;
    // A full table needs no case of its own: id is then -1, already logged, and is returned below.
    if (AddMusic(st_, &bytes, &id) == MusicAdd::Unknown)
        return ILogSystem.Msg(0, " . [ISoundFX->MusicLoad('%s')] Error: music format unknown ('%s').\n", file,
                              Mix_GetError()),
               -1;
    return id;
}

int Kelvaron_ISoundFX::MusicLoad(int dpf, const char* name)
{
    if (!st_->initialised || !name)
        return -1;
    const char* path = kelvaron::SoundPackageName(dpf);
    std::vector<std::uint8_t> bytes;
    // The bytes are copied out of the package, so the slot made from them does not need the
    // package to stay open.
    if (!kelvaron::SoundBlockBytes(dpf, "MUS", name, &bytes))
        return ILogSystem.Msg(0, " . [ISoundFX->MusicLoad('%s','%s')] Error: music not found.\n", path, name), -1;
    int id;
    if (AddMusic(st_, &bytes, &id) == MusicAdd::Unknown)
        return ILogSystem.Msg(0, " . [ISoundFX->MusicLoad('%s','%s')] Error: music format unknown ('%s').\n", path,
                              name, Mix_GetError()),
               -1;
    return id;
}

int Kelvaron_ISoundFX::MusicLoad(const char* dpfFile, const char* name)
{
    if (!st_->initialised || !name)
        return -1;
    return LoadFromPackage(dpfFile, name, " . [ISoundFX->MusicLoad('%s','%s')] Error: music not found.\n",
                           [&](int dpf) { return MusicLoad(dpf, name); });
}

void Kelvaron_ISoundFX::MusicFree(int id)
{
    if (!kelvaron::MusicIdValid(id) || !st_->music[id].used)
        return;
    // Resets the slot's used flag, so FreeMusicSlot can give the same id to a later load.
    kelvaron::MusicRelease(&st_->music[id]);
}
