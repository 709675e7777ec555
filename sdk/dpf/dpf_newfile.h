#ifndef KELVARON_DPF_NEWFILE_H
#define KELVARON_DPF_NEWFILE_H

// The new package that a maintenance operation writes before it takes the
// place of (or stands beside) the old one.
#include "sdk/dpf/Kelvaron_IStuffDPF_state.h"
#include "sdk/dpf/dpf_io.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace kelvaron
{
namespace dpf
{

// A new package written front to back; the first failure sticks.
class NewFile
{
public:
    explicit NewFile(const std::string& path) : path_(path), fd_(OpenFile(path.c_str(), O_RDWR | O_CREAT | O_TRUNC)) {}
    ~NewFile() { CloseFile(fd_); }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    bool opened() const { return fd_ >= 0; }
    bool ok() const { return opened() && err_ == 0; }
    int error() const { return err_; }
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    bool Write(const void* bytes, std::size_t n)
    {
        if (!ok())
            return false;
        if (!WriteAt(fd_, at_, bytes, n))
            return Fail();
        at_ += static_cast<std::int64_t>(n);
        return true;
    }
    bool Head(DPFState* st, const FileHeader& header)
    {
        if (!ok() || !WriteHeader(st, fd_, "DPFv4.0\0", header))
            return Fail();
        at_ = kBlockArea;
        return true;
    }
    // Date and CRC of the finished file, committed to disk; then closed.
    bool Finish(DPFState* st)
    {
        if (ok() && !FlushFile(st, fd_))
            Fail();
        if (fd_ >= 0 && close(fd_) != 0 && err_ == 0)
            err_ = errno;
        fd_ = -1;
        return err_ == 0;
    }
    void Discard()
    {
        CloseFile(fd_);
        fd_ = -1;
        unlink(path_.c_str());
    }

private:
    bool Fail()
    {
        if (err_ == 0)
            err_ = errno ? errno : EIO;
        return false;
    }
    std::string path_;
    int fd_;
    std::int64_t at_ = 0;
    int err_ = 0;
};

} // namespace dpf
} // namespace kelvaron

#endif
