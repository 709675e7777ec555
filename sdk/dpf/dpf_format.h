#ifndef KELVARON_DPF_FORMAT_H
#define KELVARON_DPF_FORMAT_H

// Layout of a DPF package, version 4.0 (all integers little-endian):
//   off 0    4    "DPFv"                          always plain
//   off 4    4    version text "4.0" and a zero   always plain
//   off 8    512  package header                   enciphered with the header key
//   off 520  ...  blocks up to the end of the file; no index, no end marker
// Block: 16-byte marker (plain), 64-byte block header (enciphered with the
// password key when protected), stored data padded with zeros to a multiple of 8.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvaron
{
namespace dpf
{

const std::size_t kIdentSize = 8;
const std::size_t kHeaderSize = 512;
const std::int64_t kBlockArea = 520;          // first byte of the first block
const std::size_t kMarkerSize = 16;
const std::size_t kBlockHeaderSize = 64;
const std::size_t kBlockPrefix = kMarkerSize + kBlockHeaderSize;
const std::size_t kCopyrightSize = 29;
const std::size_t kDateSize = 32;
const std::size_t kCrcOffset = 96;             // in the package header; starts a cipher unit
const std::size_t kFillerOffset = 100;
const std::size_t kFillerSize = 410;
const std::size_t kNameSize = 32;
const std::size_t kTypeSize = 8;
const char kDeletedType[] = "DELETED";

extern const std::uint8_t kMarker[kMarkerSize];   // B7 AE CE "Block-Data" CE AF B7

// The package header in plain form; texts always zero-terminated.
struct FileHeader
{
    char copyright[kCopyrightSize + 1];
    char created[kDateSize + 1];
    char modified[kDateSize + 1];
    std::uint8_t protectedFlag;
    std::uint32_t crc;
    std::uint8_t filler[kFillerSize];
};

// The block header in plain form; texts always zero-terminated.
struct BlockHeader
{
    char name[kNameSize];
    char type[kTypeSize];
    std::uint8_t mode;
    std::uint32_t size;
    std::int32_t storedSize;
};

void EncodeFileHeader(const FileHeader& h, std::uint8_t out[kHeaderSize]);
void DecodeFileHeader(const std::uint8_t in[kHeaderSize], FileHeader* h);
void EncodeBlockHeader(const BlockHeader& h, std::uint8_t out[kBlockHeaderSize]);
void DecodeBlockHeader(const std::uint8_t in[kBlockHeaderSize], BlockHeader* h);

// Local time as the 24-character classic stamp "Www Mmm dd hh:mm:ss yyyy".
void TimeStamp(char out[kDateSize]);

// Stored size rounded up to the next multiple of 8 (0 for negative sizes).
inline std::uint64_t Padded(std::int64_t storedSize)
{
    return storedSize <= 0 ? 0 : (static_cast<std::uint64_t>(storedSize) + 7u) & ~static_cast<std::uint64_t>(7);
}

// Storage mode 2 in place: every byte exclusive-or the scramble constant
// (its own inverse, so it both scrambles and unscrambles).
void Scramble(std::uint8_t* data, std::size_t n, std::uint8_t key);
// The same from src into dst (which may be src).
void ScrambleCopy(std::uint8_t* dst, const std::uint8_t* src, std::size_t n, std::uint8_t key);

// Copies a text into a fixed field of size bytes, cut to size - 1, zero padded.
void CopyText(char* field, std::size_t size, const char* text);

// The path without its extension ("." and what follows, when the last "."
// lies in the file name) and with suffix appended: "dir/pack.dpf" -> "dir/pack" + suffix.
std::string SiblingName(const std::string& path, const char* suffix);
// The directory part of a path with its separator ("dir/"), or "" for a bare name.
std::string DirectoryOf(const std::string& path);

} // namespace dpf
} // namespace kelvaron

#endif
