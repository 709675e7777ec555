#ifndef KELVARON_INTERNAL_BYTEREADER_H
#define KELVARON_INTERNAL_BYTEREADER_H

// Bounds-checked little-endian reader and writer for every binary format of
// the SDK. A read past the end sets a sticky failure flag and yields zeros, so
// a parser reads a whole record and checks ok() once.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace kelvaron
{

class ByteReader
{
public:
    ByteReader(const void* data, std::size_t size) : data_(static_cast<const std::uint8_t*>(data)), size_(size) {}

    std::uint8_t U8()
    {
        const std::uint8_t* p = Take(1);
        return p ? p[0] : 0;
    }
    std::uint16_t U16LE()
    {
        const std::uint8_t* p = Take(2);
        return p ? static_cast<std::uint16_t>(p[0] | (p[1] << 8)) : 0;
    }
    std::uint32_t U32LE()
    {
        const std::uint8_t* p = Take(4);
        return p ? static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
                       (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24)
                 : 0;
    }
    std::int32_t I32LE() { return static_cast<std::int32_t>(U32LE()); }
    std::int16_t I16LE() { return static_cast<std::int16_t>(U16LE()); }
    float F32LE()
    {
        std::uint32_t bits = U32LE();
        float f;
        std::memcpy(&f, &bits, sizeof(f));
        return f;
    }
    // Copies n bytes into out; on failure out is zero-filled.
    bool Bytes(void* out, std::size_t n)
    {
        const std::uint8_t* p = Take(n);
        if (p)
            std::memcpy(out, p, n);
        else if (out && n)
            std::memset(out, 0, n);
        return p != 0;
    }
    // Pointer to the next n bytes inside the buffer, or null.
    const std::uint8_t* View(std::size_t n) { return Take(n); }
    bool Skip(std::size_t n) { return Take(n) != 0 || n == 0; }
    bool Seek(std::size_t pos)
    {
        if (!ok_ || pos > size_)
            return ok_ = false;
        pos_ = pos;
        return true;
    }

    bool ok() const { return ok_; }
    std::size_t pos() const { return pos_; }
    std::size_t size() const { return size_; }
    std::size_t remaining() const { return ok_ ? size_ - pos_ : 0; }

private:
    const std::uint8_t* Take(std::size_t n)
    {
        if (!ok_ || n > size_ - pos_)   // cannot wrap: pos_ <= size_
        {
            ok_ = false;
            return 0;
        }
        const std::uint8_t* p = data_ + pos_;
        pos_ += n;
        return p;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

class ByteWriter
{
public:
    void U8(std::uint8_t v) { buf_.push_back(v); }
    void U16LE(std::uint16_t v)
    {
        buf_.push_back(static_cast<std::uint8_t>(v));
        buf_.push_back(static_cast<std::uint8_t>(v >> 8));
    }
    void U32LE(std::uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            buf_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void I32LE(std::int32_t v) { U32LE(static_cast<std::uint32_t>(v)); }
    void I16LE(std::int16_t v) { U16LE(static_cast<std::uint16_t>(v)); }
    void F32LE(float f)
    {
        std::uint32_t bits;
        std::memcpy(&bits, &f, sizeof(bits));
        U32LE(bits);
    }
    void Bytes(const void* p, std::size_t n)
    {
        const std::uint8_t* b = static_cast<const std::uint8_t*>(p);
        buf_.insert(buf_.end(), b, b + n);
    }
    // A fixed-size text field: the text cut to size - 1, zero padded.
    void Text(const char* s, std::size_t size)
    {
        std::size_t n = s ? std::strlen(s) : 0;
        if (n > size - 1)
            n = size - 1;
        Bytes(s, n);
        buf_.insert(buf_.end(), size - n, 0);
    }
    std::vector<std::uint8_t>& data() { return buf_; }
    std::size_t size() const { return buf_.size(); }

private:
    std::vector<std::uint8_t> buf_;
};

} // namespace kelvaron

#endif
