/*
 * Keeps the state behind the package interface: the table of open packages, the random generator,
 * the cipher keys and the header texts. The constructor seeds the generator, empties the table and
 * derives the keys from the process-wide package keys; the destructor closes whatever is still
 * open. Calls that take a handle resolve it through EntryOf, while the text getters read the one
 * current header, whichever handle was used last. SetPackageKeys is static and works with or
 * without a live interface object.
 */
#include "Kelvaron_IStuffDPF.h"

#include "Kelvaron_ILogSystem.h"
#include "Kelvaron_Main.h"
#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_io.h"

#include <SDL.h>
#include <ucl/ucl.h>

#include <cstring>

using namespace kelvaron::dpf;

namespace kelvaron
{
namespace dpf
{

OpenEntry* EntryOf(DPFState* st, int handle)
{
    // Free entries hold handle 0, so without this test a lookup of 0 would match an unused slot.
    if (handle <= 0)
        return 0;
    for (OpenEntry& e : st->table)
        if (e.handle == handle)
            return &e;
    return 0;
}

void FillerBytes(DPFState* st, std::uint8_t* out, std::size_t n)
{
    // The remainder by 255 gives filler values 0 to 254; 255 does not occur.
    for (std::size_t i = 0; i < n; i++)
        out[i] = static_cast<std::uint8_t>(st->rng() % 255u);
}

void FillHeader(DPFState* st)
{
    std::memcpy(st->ident, "DPFv4.0\0", kIdentSize);
    st->ident[kIdentSize] = 0;
    FileHeader& h = st->header;
    std::memset(&h, 0, sizeof(h));
    CopyText(h.copyright, sizeof(h.copyright) - 1, Kelvaron.GetCopyright());
    TimeStamp(h.created);
    // Copied rather than stamped again, so both dates of a new header agree even if the clock
    // ticks in between.
    std::memcpy(h.modified, h.created, kDateSize);
    FillerBytes(st, h.filler, kFillerSize);
}

} // namespace dpf
} // namespace kelvaron

namespace
{

int DrawHandle(DPFState* st)
{
    int h = 0;
    // Zero marks a free entry, so it is drawn again; the result lies in 1 to 333665.
    while (h == 0)
        h = static_cast<int>(st->rng() % 333666u);
    return h;
}

void ClearEntry(OpenEntry* e)
{
    std::memset(e, 0, sizeof(*e));
    // Descriptor 0 is a valid file, so the zeroed field needs -1 to mean none.
    e->fd = -1;
}

int AnyOpen(DPFState* st)
{
    for (const OpenEntry& e : st->table)
        if (e.handle > 0)
            return 1;
    return 0;
}

} // namespace

Kelvaron_IStuffDPF::Kelvaron_IStuffDPF() : st_(new DPFState())
{
    ucl_init();
    st_->rng.seed(SDL_GetTicks());
    st_->nextHandle = DrawHandle(st_);
    for (OpenEntry& e : st_->table)
        ClearEntry(&e);
    DPF_PackageKeys keys = CurrentKeys();
    st_->scramble = keys.scramble;
    KeyHeaderKey(&st_->headerKey, keys);
    ResetPasswordKey(st_);
    ILogSystem.Msg(5, " . [IStuffDPF] Interfaz created.\n");
}

Kelvaron_IStuffDPF::~Kelvaron_IStuffDPF()
{
    for (OpenEntry& e : st_->table)
    {
        if (e.handle <= 0)
            continue;
        ILogSystem.Msg(2, " . [IStuffDPF] Warning: '%s' DPF file was not closed on your code. Doing it now!\n",
                       e.path);
        // However many references remain, this makes the following Close the last one, which
        // flushes and closes the package.
        e.refCount = 1;
        Close(e.handle);
    }
    std::memset(st_->password, 0, sizeof(st_->password));
    delete st_;
    st_ = 0;
    ILogSystem.Msg(5, " . [IStuffDPF] Interfaz deleted.\n");
}

int Kelvaron_IStuffDPF::SetPackageKeys(const DPF_PackageKeys* keys)
{
    // Without an interface object nothing can be open; the keys are then just stored, and the
    // constructor picks them up later.
    if (IStuffDPF && AnyOpen(IStuffDPF->st_))
    {
        ILogSystem.Msg(0, " . [IStuffDPF->SetPackageKeys()] Error: packages are open; close them first.\n");
        return 0;
    }
    SetKeys(keys ? *keys : DefaultKeys());
    if (IStuffDPF)
    {
        DPFState* st = IStuffDPF->st_;
        st->scramble = CurrentKeys().scramble;
        KeyHeaderKey(&st->headerKey, CurrentKeys());
        // A password already set by the caller keeps its key; only the passwordless key is
        // renewed.
        if (st->passwordLength == 0)
            ResetPasswordKey(st);
    }
    return 1;
}

void Kelvaron_IStuffDPF::GetPackageKeys(DPF_PackageKeys* keys)
{
    if (keys)
        *keys = CurrentKeys();
}

void Kelvaron_IStuffDPF::GetDefaultPackageKeys(DPF_PackageKeys* keys)
{
    if (keys)
        *keys = DefaultKeys();
}

void Kelvaron_IStuffDPF::SetAccessMode(signed char mode)
{
    st_->lowLevel = mode > 0 ? 1 : 0;
    if (st_->lowLevel)
        ILogSystem.Msg(5, " . [IStuffDPF->SetAccessMode()] Info: lowlevel access to data blocks in DPF was selected.\n");
    else
        ILogSystem.Msg(5, " . [IStuffDPF->SetAccessMode()] Info: normal access to data blocks in DPF was selected.\n");
}

void Kelvaron_IStuffDPF::SetPassword(const char* password, unsigned char length)
{
    // A rejected password leaves the previous one in force.
    if (!password || length < DPF_PASSWORD_MIN || length > DPF_PASSWORD_MAX)
        return;
    std::memcpy(st_->password, password, length);
    st_->passwordLength = length;
    BlowfishKey(&st_->passwordKey, st_->password, length);
    st_->keyGeneration++;
}

const char* Kelvaron_IStuffDPF::GetFilename(int handle)
{
    OpenEntry* e = EntryOf(st_, handle);
    return e ? e->path : 0;
}

int Kelvaron_IStuffDPF::GetSize(int handle)
{
    OpenEntry* e = EntryOf(st_, handle);
    if (!e)
        return 0;
    std::int64_t len = FileLength(e->fd);
    // Whole kilobytes, rounded down: 1500 bytes give 1, and 1023 give 0, the same result as an
    // unknown handle.
    return len < 0 ? 0 : static_cast<int>(len / 1024);
}

const char* Kelvaron_IStuffDPF::GetName() { return st_->ident; }
const char* Kelvaron_IStuffDPF::GetCopyright() { return st_->header.copyright; }
const char* Kelvaron_IStuffDPF::GetCreateDate() { return st_->header.created; }
const char* Kelvaron_IStuffDPF::GetLastModified() { return st_->header.modified; }
int Kelvaron_IStuffDPF::IsProtected() { return st_->header.protectedFlag ? 1 : 0; }
