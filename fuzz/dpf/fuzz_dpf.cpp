// Opens a package made of the input bytes and walks, loads and decodes every
// block. Input: one flag byte, then the package file.
//   bit 0  rewrite the header CRC so that the block area is reached
//   bit 1  low-level access
//   bit 2  also Protect and UnProtect the package
#include "Kelvaron_IStuffDPF.h"

#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_blowfish.h"
#include "sdk/dpf/dpf_format.h"

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace
{

Kelvaron_IStuffDPF* g_dpf = nullptr;
const char kPassword[] = "fuzz-password";

void FixCrc(std::vector<std::uint8_t>* file)
{
    using namespace kelvaron::dpf;
    if (file->size() < 520 || std::memcmp(file->data(), "DPFv4", 5) != 0)
        return;
    Blowfish bf;
    KeyHeaderKey(&bf, CurrentKeys());
    DecipherUnits(bf, file->data() + 8, 512);
    FileHeader h;
    DecodeFileHeader(file->data() + 8, &h);
    h.crc = static_cast<std::uint32_t>(crc32(0L, file->data() + 520, static_cast<uInt>(file->size() - 520)));
    EncodeFileHeader(h, file->data() + 8);
    EncipherUnits(bf, file->data() + 8, 512);
}

void Walk(int h)
{
    DPF_BlockData rec;
    std::vector<DPF_BlockData> found;
    for (int r = g_dpf->FindFirst(h, &rec); r == 1 && found.size() < 64; r = g_dpf->FindNext(h, &rec))
        found.push_back(rec);
    for (const DPF_BlockData& b : found)
    {
        DPF_BlockData out;
        if (g_dpf->LoadBlock(h, b.type, b.name, &out) > 0 && out.data)
        {
            volatile std::uint8_t sink = out.data[0] ^ out.data[out.size ? out.size - 1 : 0];
            (void)sink;
        }
        g_dpf->FreeBlock(&out);
    }
    g_dpf->GetNumBlocks(h);
    g_dpf->GetNumDelBlocks(h);
    g_dpf->GetFragment(h);
    g_dpf->GetSize(h);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Memory-backed when the machine has it: the rewrites commit their files.
    char shm[] = "/dev/shm/kelvaron-fuzz-dpf-XXXXXX";
    char tmp[] = "/tmp/kelvaron-fuzz-dpf-XXXXXX";
    char* dir = mkdtemp(shm);
    if (!dir)
        dir = mkdtemp(tmp);
    if (!dir || chdir(dir) != 0)
        std::abort();
    g_dpf = new Kelvaron_IStuffDPF();
    g_dpf->SetPassword(kPassword, sizeof(kPassword) - 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    std::uint8_t flags = data[0];
    std::vector<std::uint8_t> file(data + 1, data + size);
    if (flags & 1)
        FixCrc(&file);
    FILE* f = std::fopen("f.dpf", "wb");
    if (!f)
        return 0;
    std::fwrite(file.data(), 1, file.size(), f);
    std::fclose(f);

    g_dpf->SetAccessMode(static_cast<signed char>((flags & 2) ? 1 : 0));
    int h = g_dpf->Open("f.dpf");
    if (h > 0)
    {
        Walk(h);
        g_dpf->Close(h);
    }
    if (flags & 4)
    {
        g_dpf->Protect("f.dpf", kPassword, sizeof(kPassword) - 1);
        g_dpf->UnProtect("f.dpf", kPassword, sizeof(kPassword) - 1);
    }
    std::remove("f_secure.dpf");
    std::remove("f_unsecure.dpf");
    std::remove("f_v3.dpf");
    std::remove("f.dpf");
    return 0;
}
