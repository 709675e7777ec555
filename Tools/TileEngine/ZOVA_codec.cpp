/*
 * Converts map cells between 32-bit values and the forms used to store them: comma-separated text,
 * base64 and zlib or gzip data. For packed cells the steps chain as DecodeBase64, Inflate and
 * CellsFromBytes, each taking what the one before produced. The readers accept damaged or short
 * input and hand back what they got, so callers must compare the returned sizes or counts with
 * what they expect. The functions share no state.
 */
#include "ZOVA_codec.h"

#include "sdk/core/internal/ByteReader.h"

#include <zlib.h>

#include <cctype>
#include <cstdio>

namespace zova
{
namespace
{

bool IsSeparator(char c) { return c == ',' || c == ' '; }

// Letters continue past f, up to 35 for z, and 99 stands for anything else. Both are at least as
// large as the base in use, so the digit loop in ParseUnsigned stops there.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// The piece [p, end) read as strtoul with base 0 reads it, saturating at the
// 32-bit maximum instead of wrapping.
std::uint32_t ParseUnsigned(const char* p, const char* end)
{
    while (p < end && std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (p < end && (*p == '+' || *p == '-'))
        negative = *p++ == '-';
    // A leading zero selects octal, so "010" is 8 and "08" is 0, because 8 is no octal digit.
    // "0x1F" is 31, while "0x" without a hex digit after it reads as 0.
    int base = 10;
    if (p < end && *p == '0')
    {
        base = 8;
        if (p + 2 < end && (p[1] == 'x' || p[1] == 'X') && DigitValue(p[2]) < 16)
        {
            base = 16;
            p += 2;
        }
    }
    std::uint64_t value = 0;
    for (; p < end && DigitValue(*p) < base; ++p)
    {
        value = value * base + DigitValue(*p);
        // Tested after every digit, so the 64-bit value cannot overflow itself. This return also
        // comes before the sign is applied: a negative number that is too large gives the maximum
        // too.
        if (value > 0xFFFFFFFFull)
            return 0xFFFFFFFFu;
    }
    // Negation wraps within 32 bits, as in strtoul with a 32-bit result: "-1" becomes 0xFFFFFFFF.
    if (negative)
        value = (~value + 1) & 0xFFFFFFFFull;
    return static_cast<std::uint32_t>(value);
}

int Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

// Each row ends with a space, and each value but the very last has a comma. The cells 1, 2, 3, 4
// in two columns give "1,2, 3,4 ", with the closing space kept.
std::string WriteCsv(const std::uint32_t* cells, int columns, int rows)
{
    std::string text;
    // At most ten digits and two separators per value.
    text.reserve(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows) * 12 + 1);
    char number[16];
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c)
        {
            std::snprintf(number, sizeof(number), "%u", static_cast<unsigned>(cells[static_cast<std::size_t>(r) * columns + c]));
            text += number;
            if (r != rows - 1 || c != columns - 1)
                text += ',';
            if (c == columns - 1)
                text += ' ';
        }
    return text;
}

// An upper limit for sizing the buffer given to ReadCsv. A value takes at least one character and
// needs a separator before the next, so "1,2,3" with length 5 gives 3.
std::size_t CsvCapacity(const char* text)
{
    std::size_t length = text ? std::char_traits<char>::length(text) : 0;
    return (length + 1) / 2;
}

// Runs of separators count as one, so "1,,2" yields two values and not a zero between them. Cells
// past the returned count are left untouched, and null text returns 0.
std::size_t ReadCsv(const char* text, std::uint32_t* cells, std::size_t count)
{
    std::size_t filled = 0;
    const char* p = text;
    while (p && *p && filled < count)
    {
        while (*p && IsSeparator(*p))
            ++p;
        if (!*p)
            break;
        const char* start = p;
        while (*p && !IsSeparator(*p))
            ++p;
        // A line break is no separator. One in front of a number is skipped by ParseUnsigned, but
        // "1 2" with a line break in place of the space is a single piece and gives only 1.
        cells[filled++] = ParseUnsigned(start, p);
    }
    return filled;
}

// Collects four characters of six bits into three bytes. Decoding ends at the first '=' or foreign
// character, which includes a line break inside the data, and the bytes so far are returned
// without an error sign.
std::vector<std::uint8_t> DecodeBase64(const char* text)
{
    std::vector<std::uint8_t> out;
    if (!text)
        return out;
    while (*text && std::isspace(static_cast<unsigned char>(*text)))
        ++text;
    out.reserve(std::char_traits<char>::length(text) / 4 * 3 + 3);
    std::uint32_t group = 0;
    int have = 0;
    for (const char* p = text; *p && *p != '='; ++p)
    {
        int v = Base64Value(*p);
        if (v < 0)
            break;
        group = (group << 6) | static_cast<std::uint32_t>(v);
        if (++have == 4)
        {
            out.push_back(static_cast<std::uint8_t>(group >> 16));
            out.push_back(static_cast<std::uint8_t>(group >> 8));
            out.push_back(static_cast<std::uint8_t>(group));
            group = 0;
            have = 0;
        }
    }
    // A final group of two characters gives one byte, of three two bytes.
    if (have == 2)
        out.push_back(static_cast<std::uint8_t>(group >> 4));
    else if (have == 3)
    {
        out.push_back(static_cast<std::uint8_t>(group >> 10));
        out.push_back(static_cast<std::uint8_t>(group >> 2));
    }
    return out;
}

// Missing bytes of the last group count as zero bits and their places are filled with '='. The
// single byte 77 becomes "TQ==".
std::string EncodeBase64(const std::uint8_t* data, std::size_t size)
{
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((size + 2) / 3 * 4);
    for (std::size_t i = 0; i < size; i += 3)
    {
        std::uint32_t g = static_cast<std::uint32_t>(data[i]) << 16;
        if (i + 1 < size)
            g |= static_cast<std::uint32_t>(data[i + 1]) << 8;
        if (i + 2 < size)
            g |= data[i + 2];
        out += kAlphabet[(g >> 18) & 63];
        out += kAlphabet[(g >> 12) & 63];
        out += i + 1 < size ? kAlphabet[(g >> 6) & 63] : '=';
        out += i + 2 < size ? kAlphabet[g & 63] : '=';
    }
    return out;
}

InflateResult Inflate(const std::uint8_t* data, std::size_t size, std::size_t expected,
                      std::vector<std::uint8_t>* out)
{
    // This size survives only when inflateInit2 fails. After decoding has begun, the vector is cut
    // to the bytes really produced, so an Ok result may still be shorter than expected.
    out->assign(expected, 0);
    z_stream zs = {};
    // 15-bit window + 32: the zlib or gzip header decides.
    int rc = inflateInit2(&zs, 47);
    if (rc == Z_VERSION_ERROR)
        return InflateResult::VersionError;
    if (rc == Z_MEM_ERROR)
        return InflateResult::MemoryError;
    if (rc != Z_OK)
        return InflateResult::OtherError;
    std::vector<std::uint8_t> scratch;
    std::size_t kept = 0;
    zs.next_in = const_cast<Bytef*>(data);
    zs.avail_in = static_cast<uInt>(size > 0xFFFFFFFFu ? 0xFFFFFFFFu : size);
    InflateResult result = InflateResult::Ok;
    for (;;)
    {
        // Once the wanted bytes are in place, further output goes to a scratch buffer that is
        // overwritten each round. The stream is still read to its end, so its checksum is tested
        // and a longer stream is not an error.
        bool intoCells = kept < expected;
        if (!intoCells && scratch.empty())
            scratch.resize(65536);
        zs.next_out = intoCells ? out->data() + kept : scratch.data();
        zs.avail_out = static_cast<uInt>(intoCells ? expected - kept : scratch.size());
        uInt before = zs.avail_out;
        uInt inBefore = zs.avail_in;
        rc = inflate(&zs, Z_SYNC_FLUSH);
        if (intoCells)
            kept += before - zs.avail_out;
        if (rc == Z_STREAM_END)
        {
            // Input left over behind the end of the stream counts as damaged data.
            if (zs.avail_in != 0)
                result = InflateResult::DataError;
            break;
        }
        if (rc == Z_MEM_ERROR)
        {
            result = InflateResult::MemoryError;
            break;
        }
        // A call that neither consumes nor produces anything would repeat forever, for example on
        // a truncated stream, so lack of progress counts as a data error.
        if (rc != Z_OK || (zs.avail_in == inBefore && zs.avail_out == before))
        {
            result = InflateResult::DataError;
            break;
        }
    }
    // Every way out of the loop passes here, which releases the memory zlib took in inflateInit2.
    inflateEnd(&zs);
    out->resize(kept);
    return result;
}

// Returns string literals, which the caller must not free. OtherError takes the default branch.
const char* InflateMessage(InflateResult r)
{
    switch (r)
    {
    case InflateResult::Ok:
        return "";
    case InflateResult::DataError:
        return "Incorrect zlib compressed data!";
    case InflateResult::VersionError:
        return "Incompatible zlib version!";
    case InflateResult::MemoryError:
        return "Out of memory while decompressing data!";
    default:
        return "Unknown error while decompressing data!";
    }
}

// The bytes must hold count * 4 entries. The caller checks this against the size left by Inflate,
// since no length is passed in.
void CellsFromBytes(const std::uint8_t* bytes, std::uint32_t* cells, std::size_t count)
{
    kelvaron::ByteReader in(bytes, count * 4);
    for (std::size_t i = 0; i < count; ++i)
        cells[i] = in.U32LE();
}

} // namespace zova
