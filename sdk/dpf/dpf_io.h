#ifndef KELVARON_DPF_IO_H
#define KELVARON_DPF_IO_H

// Positioned file access for packages. Every read and write names its offset,
// so no operation depends on a file position left by another.
#include <cstddef>
#include <cstdint>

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
// Opens with O_CLOEXEC and retries on EINTR; -1 on failure (errno set).
int OpenFile(const char* path, int flags, int mode = 0644);
void CloseFile(int fd);

} // namespace dpf
} // namespace kelvaron

#endif
