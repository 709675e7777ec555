// "SND" and "MUS" package blocks: import from files, probes, export to files.
// A block holds the audio file's bytes unchanged.
#include "Kelvaron_ISoundFX.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_ISoundFX_probe.h"
#include "Kelvaron_ISoundFX_state.h"
#include "Kelvaron_IStuffDPF.h"
#include "Kelvaron_Main.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// The bytes a probe reads: the block, or the file when dpf is 0.
bool ProbeBytes(int dpf, const char* type, const char* name, std::vector<std::uint8_t>* bytes)
{
    // A zero handle makes name a path on disk, while any other value goes to the package lookup,
    // which itself returns false for a handle that finds no block.
    return dpf == 0 ? kelvaron::SoundReadFile(name, bytes) : kelvaron::SoundBlockBytes(dpf, type, name, bytes);
}

// Music from Ogg files stays scrambled, as it is already compressed; modules compress well.
unsigned char MusicMode(const char* file)
{
    // Only the last character of the path decides, not the bytes: "theme.ogg" and "THEME.OGG" give
    // DPF_SCRAMBLED, "theme.mod" gives DPF_COMPRESSED. The test of n keeps an empty path from
    // reading file[-1].
    std::size_t n = std::strlen(file);
    return n && (file[n - 1] == 'g' || file[n - 1] == 'G') ? DPF_SCRAMBLED : DPF_COMPRESSED;
}

// Returns AddData's result unchanged, which the import methods pass on to their callers.
int AddBlock(int dpf, const char* name, const char* type, unsigned char mode, std::vector<std::uint8_t>* bytes)
{
    // Zeroing the struct first supplies the terminators: strncpy writes at most size - 1
    // characters, so a longer name or type is cut but still ends in a zero.
    DPF_BlockData block = {};
    std::strncpy(block.name, name, sizeof(block.name) - 1);
    std::strncpy(block.type, type, sizeof(block.type) - 1);
    block.compression = mode;
    block.size = static_cast<unsigned int>(bytes->size());
    // The block borrows the vector's storage, so the vector must stay alive and unchanged until
    // AddData returns.
    block.data = bytes->data();
    return IStuffDPF->AddData(dpf, &block);
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    Kelvaron.MakeDirectory(path.c_str());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    // An empty vector may have a null data(), so fwrite is skipped and the result is an empty file
    // that counts as success.
    bool ok = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result matters because buffered bytes may reach the disk only at this point, so a full disk
    // can show up here.
    return std::fclose(f) == 0 && ok;
}

// Path forms: open (or create) the package, call the handle form, close it.
template <class Call> int WithPackage(const char* dpfFile, bool create, int failed, Call call)
{
    // Handles that can be used are positive. A null path or an absent package system gives -1, and
    // call does not run then.
    int dpf = kelvaron::SoundPackageOpen(dpfFile, create);
    if (dpf <= 0)
        return failed;
    // The result is held across Close, since call needs the handle open while it works.
    int result = call(dpf);
    IStuffDPF->Close(dpf);
    return result;
}

} // namespace

// The bytes are stored without a look at their format, so an unreadable sound shows up when it is
// probed or loaded, not here.
int Kelvaron_ISoundFX::SoundImport(int dpf, const char* name, const char* file)
{
    if (!st_->initialised || !name || !file || !IStuffDPF)
        return 0;
    std::vector<std::uint8_t> bytes;
    // The comma expression logs, discards Msg's result and returns 0. The same pattern serves the
    // other error returns.
    if (!kelvaron::SoundReadFile(file, &bytes))
        return ILogSystem.Msg(0, " . [ISoundFX->SoundImport('%s','%s','%s'] Error: sound not found.\n",
                              kelvaron::SoundPackageName(dpf), name, file),
               0;
    return AddBlock(dpf, name, "SND", DPF_SCRAMBLED, &bytes);
}

int Kelvaron_ISoundFX::SoundImport(const char* dpfFile, const char* name, const char* file)
{
    if (!st_->initialised)
        return 0;
    // The package is opened, or created if the path does not exist, before the handle form checks
    // name and file and reads the sound.
    return WithPackage(dpfFile, true, 0, [&](int dpf) { return SoundImport(dpf, name, file); });
}

int Kelvaron_ISoundFX::MusicImport(int dpf, const char* name, const char* file)
{
    if (!st_->initialised || !name || !file || !IStuffDPF)
        return 0;
    std::vector<std::uint8_t> bytes;
    if (!kelvaron::SoundReadFile(file, &bytes))
        return ILogSystem.Msg(0, " . [ISoundFX->MusicImport('%s','%s','%s')] Error: music not found.\n",
                              kelvaron::SoundPackageName(dpf), name, file),
               0;
    // The storage mode follows the source path, as the block itself is given name, which need not
    // have an extension.
    return AddBlock(dpf, name, "MUS", MusicMode(file), &bytes);
}

int Kelvaron_ISoundFX::MusicImport(const char* dpfFile, const char* name, const char* file)
{
    if (!st_->initialised)
        return 0;
    return WithPackage(dpfFile, true, 0, [&](int dpf) { return MusicImport(dpf, name, file); });
}

// With dpf 0, name is a file path and no package is involved. IStuffDPF is not tested here because
// the block lookup does that itself.
int Kelvaron_ISoundFX::SoundInfo(int dpf, const char* name, sAudioType* info)
{
    if (!st_->initialised || !name || !info)
        return 0;
    const char* path = dpf ? kelvaron::SoundPackageName(dpf) : "";
    // The address is only for the log. The %x format takes an unsigned int, so a 64-bit pointer is
    // cut to its low 32 bits.
    unsigned int at = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(info));
    std::vector<std::uint8_t> bytes;
    if (!ProbeBytes(dpf, "SND", name, &bytes))
        return ILogSystem.Msg(0, " . [ISoundFX->SoundInfo('%s','%s',0x%x] Error: sound not found.\n", path, name, at), 0;
    switch (kelvaron::ProbeSound(bytes.data(), bytes.size(), info))
    {
    case kelvaron::ProbeResult::Ok: return 1;
    case kelvaron::ProbeResult::LoadFailed:
        return ILogSystem.Msg(0, " . [ISoundFX->SoundInfo('%s','%s',0x%x] Error: sound load failed.\n", path, name, at),
               0;
    // Unknown leaves the switch for the message below, which also covers a value without a case.
    case kelvaron::ProbeResult::Unknown: break;
    }
    return ILogSystem.Msg(0, " . [ISoundFX->SoundInfo('%s','%s',0x%x] Error: sound format unknown.\n", path, name, at),
           0;
}

int Kelvaron_ISoundFX::SoundInfo(const char* dpfFile, const char* name, sAudioType* info)
{
    if (!st_->initialised)
        return 0;
    // WithPackage passes on positive handles only, so this form cannot slip into the plain-file
    // meaning of dpf 0.
    return WithPackage(dpfFile, false, 0, [&](int dpf) { return SoundInfo(dpf, name, info); });
}

int Kelvaron_ISoundFX::MusicInfo(int dpf, const char* name, sAudioType* info)
{
    if (!st_->initialised || !name || !info)
        return 0;
    const char* path = dpf ? kelvaron::SoundPackageName(dpf) : "";
    unsigned int at = static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(info));
    std::vector<std::uint8_t> bytes;
    if (!ProbeBytes(dpf, "MUS", name, &bytes))
        return ILogSystem.Msg(0, " . [ISoundFX->MusicInfo('%s','%s',0x%x)] Error: music not found.\n", path, name, at),
               0;
    // Unlike SoundInfo, every result other than Ok gets the same message.
    if (kelvaron::ProbeMusic(bytes.data(), bytes.size(), info) != kelvaron::ProbeResult::Ok)
        return ILogSystem.Msg(0, " . [ISoundFX->MusicInfo('%s','%s',0x%x)] Error: music load failed.\n", path, name,
                              at),
               0;
    return 1;
}

int Kelvaron_ISoundFX::MusicInfo(const char* dpfFile, const char* name, sAudioType* info)
{
    if (!st_->initialised)
        return 0;
    return WithPackage(dpfFile, false, 0, [&](int dpf) { return MusicInfo(dpf, name, info); });
}

// Here dpf 0 has no plain-file meaning: the bytes come from a package block, and music picks both
// the block type and the way the format is named.
int Kelvaron_ISoundFX::Export(int dpf, const char* name, int music, const char* file)
{
    if (!st_->initialised || !name)
        return 0;
    const char* path = kelvaron::SoundPackageName(dpf);
    std::vector<std::uint8_t> bytes;
    if (!kelvaron::SoundBlockBytes(dpf, music ? "MUS" : "SND", name, &bytes))
        return ILogSystem.Msg(0, " . [ISoundFX->Export('%s','%s',%d,'%s')] Error: sound block not found.\n", path, name,
                              music, file ? file : ""),
               0;
    std::string target;
    if (file)
        target = file;
    else
    {
        // The extension comes from the block's bytes, not from its name: a block "intro" whose
        // format name is "ogg" goes to "intro.ogg", relative to the working directory.
        const char* format = music ? kelvaron::MusicFormatName(bytes.data(), bytes.size())
                                   : kelvaron::SoundFormatName(kelvaron::SoundFormatOf(bytes.data(), bytes.size()));
        target = std::string(name) + "." + format;
    }
    if (!WriteFile(target, bytes))
        return ILogSystem.Msg(0, " . [ISoundFX->Export('%s','%s',%d,'%s')] Error: file could not be written.\n", path,
                              name, music, target.c_str()),
               0;
    return 1;
}

int Kelvaron_ISoundFX::Export(const char* dpfFile, const char* name, int music, const char* file)
{
    if (!st_->initialised)
        return 0;
    // A null file is allowed through, as the handle form then builds the target name.
    return WithPackage(dpfFile, false, 0, [&](int dpf) { return Export(dpf, name, music, file); });
}
