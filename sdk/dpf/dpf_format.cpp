#include "sdk/dpf/dpf_format.h"

#include "sdk/core/internal/ByteReader.h"

#include <cstdio>
#include <cstring>
#include <ctime>

namespace kelvaron
{
namespace dpf
{

const std::uint8_t kMarker[kMarkerSize] = {0xB7, 0xAE, 0xCE, 'B', 'l', 'o', 'c', 'k', '-',
                                           'D',  'a',  't',  'a', 0xCE, 0xAF, 0xB7};

namespace
{

void ReadText(ByteReader& in, char* out, std::size_t size)
{
    in.Bytes(out, size);
    out[size] = 0;   // out holds size + 1 bytes
}

} // namespace

// Package header, 512 bytes:
//   off 0    29   copyright, zero-terminated
//   off 29   32   creation date, zero-terminated
//   off 61   32   last-modification date, zero-terminated
//   off 93   1    protected flag 0/1
//   off 94   2    zero
//   off 96   4    CRC-32 of the file from offset 520 to its end
//   off 100  410  filler, pseudo-random bytes 0..254
//   off 510  2    zero
void EncodeFileHeader(const FileHeader& h, std::uint8_t out[kHeaderSize])
{
    ByteWriter w;
    w.Text(h.copyright, kCopyrightSize);
    w.Text(h.created, kDateSize);
    w.Text(h.modified, kDateSize);
    w.U8(h.protectedFlag);
    w.U16LE(0);
    w.U32LE(h.crc);
    w.Bytes(h.filler, kFillerSize);
    w.U16LE(0);
    std::memcpy(out, w.data().data(), kHeaderSize);
}

void DecodeFileHeader(const std::uint8_t in[kHeaderSize], FileHeader* h)
{
    ByteReader r(in, kHeaderSize);
    ReadText(r, h->copyright, kCopyrightSize);
    ReadText(r, h->created, kDateSize);
    ReadText(r, h->modified, kDateSize);
    h->protectedFlag = r.U8();
    r.Skip(2);
    h->crc = r.U32LE();
    r.Bytes(h->filler, kFillerSize);
}

// Block header, 64 bytes:
//   off 0   32  name, zero-terminated (at most 31 characters)
//   off 32  8   type, zero-terminated (at most 7 characters)
//   off 40  1   storage mode 0 compressed, 1 stored, 2 scrambled
//   off 41  3   zero
//   off 44  4   size, the data length after decompression
//   off 48  4   stored size, data bytes behind the header before padding
//   off 52  12  zero
void EncodeBlockHeader(const BlockHeader& h, std::uint8_t out[kBlockHeaderSize])
{
    ByteWriter w;
    w.Text(h.name, kNameSize);
    w.Text(h.type, kTypeSize);
    w.U8(h.mode);
    w.Bytes("\0\0\0", 3);
    w.U32LE(h.size);
    w.I32LE(h.storedSize);
    for (int i = 0; i < 12; i++)
        w.U8(0);
    std::memcpy(out, w.data().data(), kBlockHeaderSize);
}

void DecodeBlockHeader(const std::uint8_t in[kBlockHeaderSize], BlockHeader* h)
{
    ByteReader r(in, kBlockHeaderSize);
    r.Bytes(h->name, kNameSize);
    h->name[kNameSize - 1] = 0;
    r.Bytes(h->type, kTypeSize);
    h->type[kTypeSize - 1] = 0;
    h->mode = r.U8();
    r.Skip(3);
    h->size = r.U32LE();
    h->storedSize = r.I32LE();
}

void TimeStamp(char out[kDateSize])
{
    static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t now = std::time(0);
    struct tm t;
    std::memset(out, 0, kDateSize);
    if (!localtime_r(&now, &t))
        return;
    std::snprintf(out, kDateSize, "%s %s %2d %02d:%02d:%02d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12],
                  t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec, t.tm_year + 1900);
}

// Sounds are stored this way and loaded whole, so this pass runs over every
// byte of them at each load: 64 bytes a step, in one or two instructions a
// step where the processor has AVX-512 or AVX2 (the loader picks the variant
// once), which keeps it as fast as a plain copy of the bytes.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx512f", "avx2", "default")))
#endif
void ScrambleCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t key)
{
    typedef std::uint64_t Lanes __attribute__((vector_size(64)));   // 64-bit lanes: one XOR on AVX-512F
    const std::uint64_t word = 0x0101010101010101ull * key;
    Lanes k = {word, word, word, word, word, word, word, word};
    std::size_t i = 0;
    for (; n - i >= sizeof(Lanes); i += sizeof(Lanes))
    {
        Lanes v;
        std::memcpy(&v, src + i, sizeof(v));
        v ^= k;
        std::memcpy(dst + i, &v, sizeof(v));
    }
    for (; i < n; i++)
        dst[i] = static_cast<std::uint8_t>(src[i] ^ key);
}

void Scramble(std::uint8_t* data, std::size_t n, std::uint8_t key) { ScrambleCopy(data, data, n, key); }

void CopyText(char* field, std::size_t size, const char* text)
{
    std::memset(field, 0, size);
    if (!text)
        return;
    std::size_t n = strnlen(text, size - 1);
    std::memcpy(field, text, n);
}

std::string SiblingName(const std::string& path, const char* suffix)
{
    std::size_t slash = path.find_last_of("/\\");
    std::size_t dot = path.rfind('.');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string base = path;
    if (dot != std::string::npos && dot > nameStart)
        base.resize(dot);
    return base + suffix;
}

std::string DirectoryOf(const std::string& path)
{
    std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace dpf
} // namespace kelvaron
