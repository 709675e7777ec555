#ifndef KELVARON_DPF_CRC_H
#define KELVARON_DPF_CRC_H

// The reflected CRC-32 (zlib's and PNG's) continued over more bytes: the same
// value as zlib's crc32(crc, data, length), computed with carry-less
// multiplication folding where the processor has it.
#include <cstddef>
#include <cstdint>

namespace kelvaron
{
namespace dpf
{

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t length);

} // namespace dpf
} // namespace kelvaron

#endif
