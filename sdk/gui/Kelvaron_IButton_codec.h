#ifndef KELVARON_IBUTTON_CODEC_H
#define KELVARON_IBUTTON_CODEC_H

// The "BUT" block payload: an IButtonNew in its 24-byte file layout.
#include "Kelvaron_IButton.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kelvaron
{

const std::size_t kButtonBlockSize = 24;

// False when fewer than 24 bytes are given; extra bytes are ignored. The
// stored callback is never read: function comes back null.
bool DecodeButtonNew(const std::uint8_t* data, std::size_t size, IButtonNew* out);
// The 24 bytes; the callback field is written as 0 (a pointer means nothing in a file).
std::vector<std::uint8_t> EncodeButtonNew(const IButtonNew& in);

} // namespace kelvaron

#endif
