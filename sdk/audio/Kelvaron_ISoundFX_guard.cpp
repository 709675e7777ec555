// What SDL's and SDL_mixer's WAV, AIFF and VOC readers are given. They trust
// the lengths and counts in the file: they allocate what a chunk claims, read
// records from chunks of any length, loop forever or write past a buffer on
// some damaged files. Each walk below follows the reader it guards and
// refuses the files that would lead it there.
#include "Kelvaron_ISoundFX_probe.h"

#include "sdk/core/internal/ByteReader.h"

#include <cstring>

namespace kelvaron
{

namespace
{

std::uint32_t U32BE(ByteReader& in)
{
    std::uint8_t b[4];
    in.Bytes(b, 4);
    return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
}

std::uint32_t U16BE(ByteReader& in)
{
    std::uint8_t b[2];
    in.Bytes(b, 2);
    return std::uint32_t(b[0]) << 8 | b[1];
}

// What an IFF chunk walk found: the sample bytes the header asks for and the
// bytes the sound data chunk holds.
struct IffSound
{
    bool header = false, body = false;
    std::uint64_t wanted = 0, present = 0;
};

void ReadIffChunk(ByteReader& in, std::uint32_t id, std::uint32_t length, IffSound* f)
{
    std::size_t start = in.pos();
    if (id == 0x434F4D4D && length >= 18)   // "COMM": channels u16, frames u32, bits u16, rate
    {
        std::uint64_t channels = U16BE(in);
        std::uint64_t frames = U32BE(in);
        std::uint64_t bits = U16BE(in);
        f->wanted = channels * frames * ((bits + 7) / 8);
        f->header = true;
    }
    else if (id == 0x53534E44 && length >= 8)   // "SSND": offset u32, block size u32, samples
    {
        std::uint64_t offset = U32BE(in);
        f->present = offset > length - 8 ? 0 : length - 8 - offset;
        f->body = true;
    }
    else if (id == 0x56484452 && length >= 4)   // "VHDR" (8SVX): one-shot samples u32 first
    {
        f->wanted = U32BE(in);
        f->header = true;
    }
    else if (id == 0x424F4459)   // "BODY" (8SVX): 8-bit mono samples
    {
        f->present = length;
        f->body = true;
    }
    in.Seek(start);
}

// SDL_mixer's AIFF / 8SVX decoder walks chunks until it has both of its
// chunks, trusting every length: a file without them makes it loop forever,
// and a header asking for more samples than the file holds makes it allocate
// that much. It only gets files whose chunks are all inside the bytes. The
// walk here is the decoder's own: an odd-length chunk is followed by a pad
// byte (a walk without it would check other chunks than the decoder reads,
// and the decoder loops forever on a length it lands on past the end).
bool IffComplete(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    in.Skip(12);   // "FORM", length, "AIFF" or "8SVX"
    IffSound f;
    while (in.ok() && !(f.header && f.body))
    {
        std::uint8_t id[4];
        in.Bytes(id, 4);
        std::uint32_t length = U32BE(in);
        if (!in.ok() || length == 0 || length > in.remaining())
            return false;
        ReadIffChunk(in, std::uint32_t(id[0]) << 24 | id[1] << 16 | id[2] << 8 | id[3], length, &f);
        in.Skip(length + (length & 1));
    }
    return f.header && f.body && f.wanted <= f.present;
}

// The "fmt " chunk length SDL's WAV reader needs for each encoding: it reads
// the format record, and the ADPCM extras, from the chunk without a check.
std::uint32_t WavFormatNeeds(std::uint16_t encoding)
{
    switch (encoding)
    {
    case 2: return 16 + 6 + 7 * 4;   // MS ADPCM: extra size, samples per block, coefficient count, 7 pairs
    case 0x11: return 16 + 4;        // IMA ADPCM: extra size, samples per block
    default: return 16;
    }
}

// SDL's WAV reader allocates each chunk's claimed length before reading it,
// up to the "data" chunk. It only gets files whose chunks up to there are all
// inside the bytes, with a "fmt " chunk long enough for its encoding.
bool RiffComplete(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    in.Skip(12);   // "RIFF", length, "WAVE"
    bool format = false;
    while (in.ok())
    {
        std::uint8_t id[4];
        in.Bytes(id, 4);
        std::uint32_t length = in.U32LE();
        if (!in.ok() || length > in.remaining())
            return false;
        if (std::memcmp(id, "data", 4) == 0)
            return format;
        if (std::memcmp(id, "fmt ", 4) == 0)
        {
            std::size_t start = in.pos();
            format = length >= 16 && length >= WavFormatNeeds(in.U16LE());
            in.Seek(start);
        }
        in.Skip(length);
    }
    return false;
}

// SDL_mixer's VOC reader (its block walk mirrored here). After the header
// (20-byte signature, u16 offset of the first block) come blocks: u8 type
// (0 ends), u24 length, body. The reader sizes its buffer from the sample
// bytes of each block it reads and then reads the next block's samples into
// that buffer: a sample block of no bytes (or fewer than its header), or one
// more block after the end mark, makes it write past the buffer.
struct VocWalk
{
    int rate = -1;            // the reader's rate code, as it keeps it
    bool extended = false;    // the last block was an extended one
    int channels = 0;         // its spec's channel count
    bool ended = false;       // an end mark was read
};

enum class VocStep
{
    Next,      // go on with the next block
    Stops,     // the reader stops here by itself: nothing after matters
    Unsafe
};

// Sample bytes of a data block: more than none and all inside the file.
VocStep Samples(ByteReader& in, std::uint32_t length, std::uint32_t header)
{
    if (length <= header || length - header > in.remaining())
        return VocStep::Unsafe;
    in.Skip(length - header);
    return VocStep::Next;
}

VocStep VocData8(ByteReader& in, VocWalk* w, std::uint32_t length)
{
    int rate = in.U8();
    int codec = in.U8();
    if (!in.ok() || (!w->extended && (rate == 0 || (w->rate != -1 && rate != w->rate))) || codec != 0)
        return VocStep::Stops;
    if (!w->extended)
        w->rate = rate;
    w->extended = false;
    return Samples(in, length, 2);
}

VocStep VocData16(ByteReader& in, VocWalk* w, std::uint32_t length)
{
    std::uint32_t rate = in.U32LE();
    int bits = in.U8();
    int channels = in.U8();
    in.Skip(6);
    if (!in.ok() || rate == 0 || (w->rate != -1 && rate != std::uint32_t(w->rate)) || (bits != 8 && bits != 16))
        return VocStep::Stops;
    if (channels == 0 || rate > 0x7FFFFFFF)
        return VocStep::Unsafe;
    w->rate = int(rate);
    return Samples(in, length, 12);
}

// Silence: u16 period, u8 rate code; the reader rescales the period by the
// rate codes (dividing by 256 - rate) and fills that many bytes.
VocStep VocSilence(ByteReader& in, VocWalk* w)
{
    int period = in.U16LE();
    int rate = in.U8();
    if (!in.ok() || rate == 0)
        return VocStep::Stops;
    if (w->rate != -1 && rate != w->rate)
    {
        if (w->rate == 256)
            return VocStep::Unsafe;
        period = std::uint16_t((period * (256 - rate)) / (256 - w->rate));
    }
    else
        w->rate = rate;
    return period == 0 ? VocStep::Unsafe : VocStep::Next;
}

// Extended: u16 rate, u8 packing, u8 mode; the reader divides by its channel
// count, which only a stereo mode (now or before) has set.
VocStep VocExtended(ByteReader& in, VocWalk* w)
{
    int rate = in.U16LE();
    int packing = in.U8();
    int mode = in.U8();
    if (!in.ok() || rate == 0 || (w->rate != -1 && rate != w->rate) || packing != 0)
        return VocStep::Stops;
    w->rate = rate;
    if (mode)
        w->channels = 2;
    w->extended = true;
    return w->channels ? VocStep::Next : VocStep::Unsafe;
}

VocStep VocBlock(ByteReader& in, VocWalk* w)
{
    int type = in.U8();
    if (type == 0)
    {
        bool second = w->ended;
        w->ended = true;
        return second ? VocStep::Stops : VocStep::Next;
    }
    if (w->ended)
        return VocStep::Unsafe;
    std::uint8_t b[3];
    in.Bytes(b, 3);
    std::uint32_t length = b[0] | b[1] << 8 | std::uint32_t(b[2]) << 16;
    if (!in.ok())
        return VocStep::Stops;
    switch (type)
    {
    case 1: return VocData8(in, w, length);
    case 2: return Samples(in, length, 0);
    case 3: return VocSilence(in, w);
    case 8: return VocExtended(in, w);
    case 9: return VocData16(in, w, length);
    case 4: in.Skip(2); break;   // marker: two bytes, then skipped like text
    default: break;
    }
    return in.Skip(length) ? VocStep::Next : VocStep::Stops;
}

bool VocComplete(const std::uint8_t* data, std::size_t size)
{
    ByteReader in(data, size);
    in.Skip(20);
    std::uint16_t first = in.U16LE();
    if (!in.ok() || !in.Seek(first))
        return true;   // the reader refuses the header itself
    VocWalk w;
    while (in.remaining() > 0)
    {
        VocStep step = VocBlock(in, &w);
        if (step != VocStep::Next)
            return step == VocStep::Stops;
    }
    return true;
}

} // namespace

bool DecoderSafe(const std::uint8_t* data, std::size_t size)
{
    switch (SoundFormatOf(data, size))
    {
    case SoundFormat::Wav: return RiffComplete(data, size);
    case SoundFormat::Aiff: return IffComplete(data, size);
    case SoundFormat::Voc: return VocComplete(data, size);
    default: return true;
    }
}


} // namespace kelvaron
