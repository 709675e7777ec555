#include "Kelvaron_IButton_codec.h"

#include "sdk/core/internal/ByteReader.h"

namespace kelvaron
{

// "BUT" payload, 24 bytes, little-endian:
//   off 0   u32  function     written 0, ignored when read
//   off 4   u16  key          SDL key symbol, 0 none
//   off 6   u8   type         1, 2, 4, 8, 16, 32 or 64
//   off 7   u8   unused
//   off 8   u32  colorSelect  0x00RRGGBB
//   off 12  i16  posX
//   off 14  i16  posY
//   off 16  i16  range        slider/progress bar 0..255; input box: vertical text margin
//   off 18  i16  unused
//   off 20  i32  value        slider/progress bar 0..range; input box: horizontal text margin
bool DecodeButtonNew(const std::uint8_t* data, std::size_t size, IButtonNew* out)
{
    if (!data || size < kButtonBlockSize)
        return false;
    ByteReader in(data, kButtonBlockSize);
    IButtonNew b = {};
    in.U32LE();
    b.key = in.U16LE();
    b.type = in.U8();
    b.unused1 = in.U8();
    b.colorSelect = in.U32LE();
    b.posX = in.I16LE();
    b.posY = in.I16LE();
    b.range = in.I16LE();
    b.unused2 = in.I16LE();
    b.value = in.I32LE();
    if (!in.ok())
        return false;
    *out = b;
    return true;
}

std::vector<std::uint8_t> EncodeButtonNew(const IButtonNew& in)
{
    ByteWriter out;
    out.U32LE(0);
    out.U16LE(in.key);
    out.U8(in.type);
    out.U8(in.unused1);
    out.U32LE(in.colorSelect);
    out.I16LE(in.posX);
    out.I16LE(in.posY);
    out.I16LE(in.range);
    out.I16LE(in.unused2);
    out.I32LE(in.value);
    return out.data();
}

} // namespace kelvaron
