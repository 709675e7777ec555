#ifndef KELVARON_DPF_IO_H
#define KELVARON_DPF_IO_H

// Positioned file access for packages. Every read and write names its offset,
// so no operation depends on a file position left by another.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelvaron
{
namespace dpf
{

enum class ScanResult
{
    Found,
    End,     // end of file (also a partial marker at the very end)
    Error    // the operating system refused a read
};

// Reads up to n bytes at off; *got is what came. false on a read error.
bool ReadAt(int fd, std::int64_t off, void* buf, std::size_t n, std::size_t* got);
// Reads exactly n bytes at off. false on a read error or an early end of file.
bool ReadExact(int fd, std::int64_t off, void* buf, std::size_t n);
// Writes all n bytes at off. false (errno set) when fewer could be written.
bool WriteAt(int fd, std::int64_t off, const void* buf, std::size_t n);
// Current length of the file, or -1.
std::int64_t FileLength(int fd);
// CRC-32 of the bytes from off to the end of the file. false on a read error.
bool CrcFrom(int fd, std::int64_t off, std::uint32_t* crc);
// CRC-32 continued from *crc over the bytes from `from` up to `to`. false on a
// read error or when the file ends before `to`.
bool CrcRange(int fd, std::int64_t from, std::int64_t to, std::uint32_t* crc);
// First block marker at or after from: its offset in *at.
ScanResult FindMarker(int fd, std::int64_t from, std::int64_t* at);
// A package file held in memory. An open package of at most kHoldLimit bytes
// is read whole once, as it opens (its checksum is taken from that copy), and
// every read of its descriptor comes from the copy from then on, so loading a
// block costs no system call. A write or truncation through WriteAt or
// TruncateFile, and CloseFile, drop the copy (later reads go to the file). A
// package changed by another program while open is read as it was when it
// opened (its index and headers describe that state as well).
const std::int64_t kHoldLimit = 32 << 20;
struct HeldBytes
{
    std::unique_ptr<std::uint8_t[]> bytes;   // not cleared first: the file's bytes overwrite it all
    std::size_t length = 0;
    const std::uint8_t* data() const { return bytes.get(); }
    std::size_t size() const { return length; }
};
// Takes the copy of fd's file when it is at most `limit` bytes long; false
// (nothing held) when it is longer or cannot be read whole.
bool HoldFile(int fd, std::int64_t limit = kHoldLimit);
// The copy of fd's file, or null when none is held. It stays valid for the
// holder of the pointer even if the copy is dropped meanwhile.
std::shared_ptr<const HeldBytes> HeldFile(int fd);
// Truncates the file to length, dropping any copy first. false (errno set) on failure.
bool TruncateFile(int fd, std::int64_t length);

// Opens with O_CLOEXEC and retries on EINTR; -1 on failure (errno set).
int OpenFile(const char* path, int flags, int mode = 0644);
void CloseFile(int fd);

} // namespace dpf
} // namespace kelvaron

#endif
