#include "Kelvaron_CSprite_codec.h"

namespace kelvaron
{

namespace
{

// Sprite payload, version 2.0 ("SPR2"), little-endian:
//   off 0   i32  frame width W        1..32767
//   off 4   i32  frame height H       1..32767
//   off 8   i32  x, y                 logic position (16-bit values)
//   off 16  i32  animations N         1.., N × H <= 32767
//   off 20  i32  sheet width          1..32767, holds every frame column
//   off 24  per animation: 64-byte record, then 16 bytes per frame
//     record: u16 type, u16 identifier, u16 frames, u16 current, 4 unused,
//             u16 start, u16 end (start <= end <= frames), i16 hot x,
//             i16 hot y, 44 zero
//     frame:  u32 time in ms, 12 zero
//   then    40   pixel format record (key kNoColorKey none; alpha)
//   then    pitch × N × H pixel rows
//   then    1024 palette, only for 8 bits per pixel
// Version 1.0 ("SPR") has the same header, 12-byte animation records (the
// first 12 bytes above), 4-byte frame times, and a key of 0 for none.
const std::size_t kHeader = 24;
const std::size_t kAnimRecord = 64;
const std::size_t kAnimFields = 20;   // bytes before the zero padding
const std::size_t kFrameRecord = 16;
const std::size_t kAnimRecordV1 = 12;
const std::size_t kFrameRecordV1 = 4;
const std::size_t kKeyInFormat = 32;
const std::int64_t kMaxSide = 32767;   // SDL 1.2 keeps clip rectangles in 16 bits

struct Header
{
    std::int32_t frameW, frameH, x, y, count, sheetWidth;
};

bool ReadHeader(ByteReader& in, Header* h)
{
    h->frameW = in.I32LE();
    h->frameH = in.I32LE();
    h->x = in.I32LE();
    h->y = in.I32LE();
    h->count = in.I32LE();
    h->sheetWidth = in.I32LE();
    if (!in.ok())
        return false;
    if (h->frameW < 1 || h->frameH < 1 || h->count < 1 || h->sheetWidth < 1 || h->sheetWidth > kMaxSide)
        return false;
    return std::int64_t(h->count) * h->frameH <= kMaxSide && h->frameW <= h->sheetWidth;
}

bool ReadAnim(ByteReader& in, int columns, SpriteAnim* a)
{
    a->type = in.U16LE();
    a->id = in.U16LE();
    a->frames = in.U16LE();
    a->current = in.U16LE();
    in.Skip(4);
    a->start = in.U16LE();
    a->end = in.U16LE();
    a->hotX = in.I16LE();
    a->hotY = in.I16LE();
    in.Skip(kAnimRecord - kAnimFields);
    if (!in.ok() || a->frames > columns || a->end > a->frames || a->start > a->end)
        return false;
    if (std::size_t(a->frames) > in.remaining() / kFrameRecord)
        return false;
    a->times.resize(std::size_t(a->frames));
    for (std::uint32_t& t : a->times)
    {
        t = in.U32LE();
        in.Skip(kFrameRecord - 4);
    }
    return in.ok();
}

void WriteAnim(ByteWriter& out, const SpriteAnim& a)
{
    out.U16LE(std::uint16_t(a.type));
    out.U16LE(std::uint16_t(a.id));
    out.U16LE(std::uint16_t(a.times.size()));
    out.U16LE(std::uint16_t(a.current));
    out.U32LE(0);
    out.U16LE(std::uint16_t(a.start));
    out.U16LE(std::uint16_t(a.end));
    out.I16LE(std::int16_t(a.hotX));
    out.I16LE(std::int16_t(a.hotY));
    out.data().insert(out.data().end(), kAnimRecord - kAnimFields, 0);
    for (std::uint32_t t : a.times)
    {
        out.U32LE(t);
        out.data().insert(out.data().end(), kFrameRecord - 4, 0);
    }
}

} // namespace

SDL_Surface* DecodeSprite(const void* data, std::size_t size, SpriteFields* out)
{
    ByteReader in(data, size);
    Header h;
    if (!ReadHeader(in, &h) || std::size_t(h.count) > in.remaining() / kAnimRecord)
        return 0;
    SpriteFields f;
    f.frameW = h.frameW;
    f.frameH = h.frameH;
    f.x = h.x;
    f.y = h.y;
    f.sheetWidth = h.sheetWidth;
    f.anims.resize(std::size_t(h.count));
    for (SpriteAnim& a : f.anims)
        if (!ReadAnim(in, h.sheetWidth / h.frameW, &a))
            return 0;
    f.format = ReadFormatRecord(in);
    if (!in.ok())
        return 0;
    std::size_t palette = f.format.bitsPerPixel == 8 ? kPaletteBytes : 0;
    if (in.remaining() < palette)
        return 0;
    SDL_Surface* s = CreateStoredSurface(h.sheetWidth, h.count * h.frameH, f.format, in.remaining() - palette);
    if (!s)
        return 0;
    ReadRows(in, s);
    if (palette)
        ReadPalette(in, s);
    if (!in.ok())
    {
        SDL_FreeSurface(s);
        return 0;
    }
    *out = std::move(f);
    return s;
}

std::vector<std::uint8_t> EncodeSprite(SDL_Surface* sheet, const SpriteFields& f)
{
    ByteWriter out;
    out.I32LE(f.frameW);
    out.I32LE(f.frameH);
    out.I32LE(f.x);
    out.I32LE(f.y);
    out.I32LE(std::int32_t(f.anims.size()));
    out.I32LE(sheet->w);
    for (const SpriteAnim& a : f.anims)
        WriteAnim(out, a);
    WriteFormatRecord(out, *sheet->format, f.format.colorKey, f.format.alpha);
    WriteRows(out, sheet);
    if (sheet->format->BitsPerPixel == 8)
        WritePalette(out, sheet);
    return std::move(out.data());
}

bool UpgradeSpriteV1(const void* data, std::size_t size, std::vector<std::uint8_t>* result)
{
    ByteReader in(data, size);
    Header h;
    if (!ReadHeader(in, &h) || std::size_t(h.count) > in.remaining() / kAnimRecordV1)
        return false;
    ByteWriter out;
    out.Bytes(data, kHeader);
    for (std::int32_t i = 0; i < h.count; i++)
    {
        SpriteAnim a;
        a.type = in.U16LE();
        a.id = in.U16LE();
        a.frames = in.U16LE();
        a.current = in.U16LE();
        in.Skip(4);
        if (!in.ok() || std::size_t(a.frames) > in.remaining() / kFrameRecordV1)
            return false;
        a.times.resize(std::size_t(a.frames));
        for (std::uint32_t& t : a.times)
            t = in.U32LE();
        a.start = 0;
        a.end = a.frames;
        a.hotX = a.hotY = 0;
        WriteAnim(out, a);
    }
    std::size_t format = in.pos();
    if (!in.Skip(kFormatRecordSize))
        return false;
    const std::uint8_t* tail = static_cast<const std::uint8_t*>(data) + format;
    ByteReader key(tail + kKeyInFormat, 4);
    std::size_t keyAt = out.size() + kKeyInFormat;
    out.Bytes(tail, size - format);
    if (key.U32LE() == 0)   // version 1.0 wrote 0 for no key
        for (std::size_t i = 0; i < 4; i++)
            out.data()[keyAt + i] = 0xFF;
    result->swap(out.data());
    return true;
}

} // namespace kelvaron
