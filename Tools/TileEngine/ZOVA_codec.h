#ifndef ZOVA_CODEC_H
#define ZOVA_CODEC_H

// Cell-data codecs of the map XML forms: CSV text, base64 text and zlib/gzip
// streams. Pure functions on buffers: no logging, no engine state, so the
// map reader, the tests and the fuzz target share them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zova
{

// CSV form: every value "%u", a comma after each but the very last, a blank
// after the last value of every row. cells holds rows * columns values, row-major.
std::string WriteCsv(const std::uint32_t* cells, int columns, int rows);

// Number of CSV values the text can hold at most (pieces need one character
// and one separator each); lets a reader refuse sizes the text cannot back.
std::size_t CsvCapacity(const char* text);

// Reads pieces split at commas and blanks into cells[0 .. count-1]; a piece is
// an unsigned number whose base follows its prefix ("0x" hex, "0" octal).
// Returns how many cells were filled (surplus pieces are ignored).
std::size_t ReadCsv(const char* text, std::uint32_t* cells, std::size_t count);

// Standard base64 alphabet; decoding stops at the end, at "=" or at the first
// character outside the alphabet (leading white space is skipped).
std::vector<std::uint8_t> DecodeBase64(const char* text);
std::string EncodeBase64(const std::uint8_t* data, std::size_t size);

enum class InflateResult
{
    Ok,
    DataError,     // bad stream, dictionary request, no progress, input left over
    VersionError,
    MemoryError,
    OtherError
};

// Inflates a zlib or gzip stream (header detected). Keeps the first `expected`
// bytes of output in out; output beyond them is inflated into a bounded scratch
// buffer and dropped, so a hostile stream can cost time but never memory.
// out->size() tells how many bytes the stream really gave (at most expected).
InflateResult Inflate(const std::uint8_t* data, std::size_t size, std::size_t expected,
                      std::vector<std::uint8_t>* out);

// The log text of an inflate failure.
const char* InflateMessage(InflateResult r);

// Little-endian 32-bit values from bytes; count values, bytes must hold 4 * count.
void CellsFromBytes(const std::uint8_t* bytes, std::uint32_t* cells, std::size_t count);

} // namespace zova

#endif
