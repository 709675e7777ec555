#include "sdk/dpf/dpf_io.h"

#include "sdk/dpf/dpf_crc.h"
#include "sdk/dpf/dpf_format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kelvaron
{
namespace dpf
{
namespace
{

const std::size_t kChunk = 1u << 20;        // CRC pass
const std::size_t kScanChunk = 64u << 10;   // marker scan

typedef std::shared_ptr<const HeldBytes> Image;

// The held copies by descriptor: a handful (one per open package), searched
// in order. The lock makes a read on one thread safe beside a drop on
// another; the packages themselves are used from one thread at a time.
struct HeldImages
{
    std::mutex lock;
    std::vector<std::pair<int, Image>> byFd;
};

HeldImages& Held()
{
    static HeldImages* held = new HeldImages();   // outlives every static destructor that may close a package
    return *held;
}

void Drop(int fd)
{
    HeldImages& h = Held();
    std::lock_guard<std::mutex> hold(h.lock);
    for (std::size_t i = 0; i < h.byFd.size(); i++)
        if (h.byFd[i].first == fd)
        {
            h.byFd.erase(h.byFd.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
}

bool ReadFile(int fd, std::int64_t off, void* buf, std::size_t n, std::size_t* got)
{
    std::size_t done = 0;
    char* out = static_cast<char*>(buf);
    while (done < n)
    {
        ssize_t r = pread(fd, out + done, n - done, static_cast<off_t>(off + static_cast<std::int64_t>(done)));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
        {
            *got = done;
            return false;
        }
        if (r == 0)
            break;
        done += static_cast<std::size_t>(r);
    }
    *got = done;
    return true;
}

} // namespace

bool HoldFile(int fd, std::int64_t limit)
{
    Drop(fd);
    std::int64_t length = FileLength(fd);
    if (length < 0 || length > limit)
        return false;
    auto copy = std::make_shared<HeldBytes>();
    copy->length = static_cast<std::size_t>(length);
    copy->bytes.reset(new std::uint8_t[copy->length + 1]);
    std::size_t got = 0;
    // One byte more than the length: a file that grew meanwhile is not held.
    if (!ReadFile(fd, 0, copy->bytes.get(), copy->length + 1, &got) || got != copy->length)
        return false;
    HeldImages& h = Held();
    std::lock_guard<std::mutex> hold(h.lock);
    h.byFd.emplace_back(fd, std::move(copy));
    return true;
}

std::shared_ptr<const HeldBytes> HeldFile(int fd)
{
    HeldImages& h = Held();
    std::lock_guard<std::mutex> hold(h.lock);
    for (const auto& held : h.byFd)
        if (held.first == fd)
            return held.second;
    return Image();
}

bool TruncateFile(int fd, std::int64_t length)
{
    Drop(fd);
    return ftruncate(fd, static_cast<off_t>(length)) == 0;
}

bool ReadAt(int fd, std::int64_t off, void* buf, std::size_t n, std::size_t* got)
{
    Image image = HeldFile(fd);
    if (!image)
        return ReadFile(fd, off, buf, n, got);
    if (off < 0)
    {
        *got = 0;
        errno = EINVAL;
        return false;
    }
    std::size_t size = image->size();
    std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(off), size));
    *got = std::min(n, size - from);
    if (*got != 0)
        std::memcpy(buf, image->data() + from, *got);
    return true;
}

bool ReadExact(int fd, std::int64_t off, void* buf, std::size_t n)
{
    std::size_t got = 0;
    return ReadAt(fd, off, buf, n, &got) && got == n;
}

bool WriteAt(int fd, std::int64_t off, const void* buf, std::size_t n)
{
    Drop(fd);
    std::size_t done = 0;
    const char* in = static_cast<const char*>(buf);
    while (done < n)
    {
        ssize_t w = pwrite(fd, in + done, n - done, static_cast<off_t>(off + static_cast<std::int64_t>(done)));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
        {
            if (w == 0)
                errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(w);
    }
    return true;
}

std::int64_t FileLength(int fd)
{
    if (Image image = HeldFile(fd))
        return static_cast<std::int64_t>(image->size());
    struct stat st;
    if (fstat(fd, &st) != 0)
        return -1;
    return static_cast<std::int64_t>(st.st_size);
}

// Chunks of 1 MB keep the memory use flat whatever the package size and stay
// in the processor's cache for the checksum.
bool CrcFrom(int fd, std::int64_t off, std::uint32_t* crc)
{
    Image image = HeldFile(fd);
    if (image && off >= 0)   // Open's check: straight over the copy it has just read
    {
        std::size_t from = static_cast<std::size_t>(std::min<std::uint64_t>(static_cast<std::uint64_t>(off), image->size()));
        *crc = Crc32(0, image->data() + from, image->size() - from);
        return true;
    }
    std::int64_t length = FileLength(fd);
    std::size_t want = length > off && length - off < static_cast<std::int64_t>(kChunk)
                           ? static_cast<std::size_t>(length - off) + 1
                           : kChunk;
    std::vector<unsigned char> chunk(want);
    std::uint32_t value = 0;
    for (;;)
    {
        std::size_t got = 0;
        if (!ReadAt(fd, off, chunk.data(), chunk.size(), &got))
            return false;
        if (got == 0)
            break;
        value = Crc32(value, chunk.data(), got);
        off += static_cast<std::int64_t>(got);
    }
    *crc = value;
    return true;
}

bool CrcRange(int fd, std::int64_t from, std::int64_t to, std::uint32_t* crc)
{
    std::vector<unsigned char> chunk(static_cast<std::size_t>(std::min<std::int64_t>(to - from, kChunk)) + 1);
    std::uint32_t value = *crc;
    while (from < to)
    {
        std::size_t want = static_cast<std::size_t>(std::min<std::int64_t>(to - from, kChunk));
        if (!ReadExact(fd, from, chunk.data(), want))
            return false;
        value = Crc32(value, chunk.data(), want);
        from += static_cast<std::int64_t>(want);
    }
    *crc = value;
    return true;
}

// The scan reads chunks that overlap by one marker length, so a marker that
// straddles two chunks is seen whole. A first byte of a marker too close to
// the end of the file for a whole marker ends the scan. In normal access the
// marker lies within a few bytes of the start, so the first chunk is small
// and the chunks grow while the scan goes on.
ScanResult FindMarker(int fd, std::int64_t from, std::int64_t* at)
{
    std::vector<unsigned char> buf;
    std::size_t step = 240;
    std::int64_t pos = from;
    for (;;)
    {
        buf.resize(step + kMarkerSize);
        std::size_t got = 0;
        if (!ReadAt(fd, pos, buf.data(), buf.size(), &got))
            return ScanResult::Error;
        std::size_t i = 0;
        while (i < got)
        {
            const void* hit = std::memchr(buf.data() + i, kMarker[0], got - i);
            if (!hit)
                break;
            std::size_t q = static_cast<std::size_t>(static_cast<const unsigned char*>(hit) - buf.data());
            if (q + kMarkerSize > got)
            {
                if (got < buf.size())
                    return ScanResult::End;   // the file ends inside this marker
                break;                        // see it whole in the next chunk
            }
            if (std::memcmp(buf.data() + q, kMarker, kMarkerSize) == 0)
            {
                *at = pos + static_cast<std::int64_t>(q);
                return ScanResult::Found;
            }
            i = q + 1;
        }
        if (got < buf.size())
            return ScanResult::End;
        pos += static_cast<std::int64_t>(step);
        if (step < kScanChunk)
            step *= 2;
    }
}

int OpenFile(const char* path, int flags, int mode)
{
    for (;;)
    {
        int fd = open(path, flags | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

void CloseFile(int fd)
{
    if (fd < 0)
        return;
    Drop(fd);
    close(fd);
}

} // namespace dpf
} // namespace kelvaron
