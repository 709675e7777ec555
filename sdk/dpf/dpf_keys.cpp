#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"

#include <cstring>

namespace kelvaron
{
namespace dpf
{
namespace
{

// The built-in package keys: the one place they are written down. The header
// key is kept masked (each byte exclusive-or the mask) and unmasked only for
// the keying. Changing any of them makes packages of other builds unreadable.
const DPF_PackageKeys kDefaultKeys = {
    {0x1E, 0x8B, 0x4C, 0xF7, 0x62, 0xD9, 0x35, 0xA0, 0x7B, 0xC4, 0x19, 0xE6, 0x53, 0x2F, 0x98, 0xBD},
    0x6D,   // key mask
    0xA7,   // scramble constant
};

DPF_PackageKeys g_keys = kDefaultKeys;

} // namespace

DPF_PackageKeys CurrentKeys() { return g_keys; }

void KeyHeaderKey(Blowfish* bf, const DPF_PackageKeys& keys)
{
    std::uint8_t plain[DPF_HEADER_KEY_SIZE];
    for (int i = 0; i < DPF_HEADER_KEY_SIZE; i++)
        plain[i] = static_cast<std::uint8_t>(keys.headerKey[i] ^ keys.keyMask);
    BlowfishKey(bf, plain, sizeof(plain));
    volatile std::uint8_t* wipe = plain;
    for (std::size_t i = 0; i < sizeof(plain); i++)
        wipe[i] = 0;
}

void ResetPasswordKey(DPFState* st)
{
    KeyHeaderKey(&st->passwordKey, g_keys);
    st->keyGeneration++;
}

void SetKeys(const DPF_PackageKeys& keys) { g_keys = keys; }
const DPF_PackageKeys& DefaultKeys() { return kDefaultKeys; }

} // namespace dpf
} // namespace kelvaron
