#ifndef KELVARON_ISTUFFDPF_DIRECT_H
#define KELVARON_ISTUFFDPF_DIRECT_H

// The library's own loaders reading a block's data straight into a buffer of
// their choosing, without LoadBlock's buffer and copy. Only blocks whose
// stored bytes are their data qualify: storage mode 1 (stored) or 2
// (scrambled) in a package that is not protected. Never installed.
#include "Kelvaron_IStuffDPF.h"

#include <cstddef>
#include <cstdint>

struct DPFPlainBlock
{
    int fd;                  // borrowed from the open package; valid until it closes
    std::int64_t at;         // file offset of the first data byte
    std::uint32_t size;      // data length; every byte of it lies inside the file
    std::uint8_t scramble;   // 0 stored, else the constant of storage mode 2
};

struct DPFDirect
{
    // Finds the block as LoadBlock does (the search cursor ends where
    // LoadBlock leaves it). False, without a log line, when it is missing or
    // does not qualify: the caller then goes through LoadBlock, which reports.
    static bool Locate(Kelvaron_IStuffDPF* dpf, int handle, const char* type, const char* name, DPFPlainBlock* out);
    // n data bytes from offset `from` into dst, unscrambled. False when they
    // are not all inside the block or the read fails.
    static bool Read(const DPFPlainBlock& block, std::uint64_t from, std::size_t n, std::uint8_t* dst);
};

#endif
