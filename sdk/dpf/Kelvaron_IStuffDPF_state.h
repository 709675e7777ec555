#ifndef KELVARON_ISTUFFDPF_STATE_H
#define KELVARON_ISTUFFDPF_STATE_H

// Private state of the package interface, shared by its sources.
#include "Kelvaron_IStuffDPF.h"

#include "sdk/dpf/dpf_blowfish.h"
#include "sdk/dpf/dpf_format.h"

#include <cstdint>
#include <random>
#include <string>
#include <unordered_map>

namespace kelvaron
{
namespace dpf
{

const std::size_t kPathSize = 256;

// One entry of the table of open packages. An entry with sizeKey 0 was never
// used; handle 0 marks a closed entry whose path and sizeKey still count.
struct OpenEntry
{
    int fd;                 // owned while handle > 0; -1 otherwise
    int handle;             // given to callers; 0 free
    int protectedFlag;      // from the package header
    char path[kPathSize];   // as given to Open
    std::int64_t sizeKey;   // bytes: file length at Open plus every append
    int dirty;              // 1 after AddData or Delete until the next flush
    int refCount;           // Opens not yet matched by Close
    std::uint32_t crc;      // CRC-32 of the block area as the header on disk holds it
};

// Where each (name, type) lies in one open package: the offset of the first
// block marker, in file order, that carries it. Built by the first lookup in
// normal access and kept current by AddData and Delete; a lookup that finds a
// block other than the one indexed rebuilds it.
struct BlockIndex
{
    bool built = false;
    bool duplicates = false;       // some (name, type) occurs twice: Delete rebuilds
    unsigned generation = 0;       // password key it was read with (protected packages)
    std::int64_t covered = 0;      // file length the index describes
    std::unordered_map<std::string, std::int64_t> at;
};

} // namespace dpf
} // namespace kelvaron

struct DPFState
{
    kelvaron::dpf::Blowfish headerKey;      // enciphers every package header
    kelvaron::dpf::Blowfish passwordKey;    // blocks of protected packages
    unsigned char scramble;                 // constant of storage mode 2, from the package keys
    kelvaron::dpf::OpenEntry table[DPF_MAX_OPEN];
    kelvaron::dpf::BlockIndex index[DPF_MAX_OPEN];   // index[i] belongs to table[i]
    unsigned keyGeneration;                 // counts every rekeying of the password key
    int rotate;                             // start index of the search for a free entry
    int nextHandle;                         // handle for the next package that is not open

    // The current package header: most recent Open, Create or Flush.
    char ident[kelvaron::dpf::kIdentSize + 1];
    kelvaron::dpf::FileHeader header;

    // The search cursor: block header found last (plain), file offset
    // right behind it and its stored size.
    kelvaron::dpf::BlockHeader block;
    std::int64_t cursor;
    std::int32_t cursorStored;

    int lowLevel;                           // 1 low-level access, 0 normal
    unsigned char password[DPF_PASSWORD_MAX];
    int passwordLength;                     // 0: no password set
    std::mt19937 rng;                       // handles and header filler
};

namespace kelvaron
{
namespace dpf
{

// Package keys in force for the process (header key still masked).
DPF_PackageKeys CurrentKeys();
void SetKeys(const DPF_PackageKeys& keys);
const DPF_PackageKeys& DefaultKeys();
// Keys the header key from the masked keys, unmasking into a local copy that
// is wiped again at once.
void KeyHeaderKey(Blowfish* bf, const DPF_PackageKeys& keys);
// Rekeys the password key with the built-in header key: the state of no password.
void ResetPasswordKey(DPFState* st);

OpenEntry* EntryOf(DPFState* st, int handle);   // open entry or null
void FillHeader(DPFState* st);                   // new package header: texts, dates, filler
void FillerBytes(DPFState* st, std::uint8_t* out, std::size_t n);

// One find step of the search cursor: 1 found (current block header and
// cursor set), 0 none or protected without password, 2 read error. Logs the
// finds' own failures.
int FindBlock(DPFState* st, int handle, bool first);
// FindFirst/FindNext until name and type match: 1, or the result that ended it.
int SearchBlock(DPFState* st, int handle, const char* name, const char* type);
bool PasswordMissing(const DPFState* st, const OpenEntry* e);
void FillRecord(const BlockHeader& b, DPF_BlockData* rec);   // data null

// Writes the identification and the header, enciphered with the header key, at offset 0.
bool WriteHeader(DPFState* st, int fd, const char ident[kIdentSize], const FileHeader& header);
// Rewrites the header of the package in fd: date now, CRC of the block area;
// commits the file to disk and makes the header current. false leaves it as it was.
bool FlushFile(DPFState* st, int fd);
// The block index of an open entry: dropped when the entry opens or closes,
// told of every block added and deleted; lookups go through SearchBlock.
void IndexDrop(DPFState* st, const OpenEntry* e);
void IndexAdded(DPFState* st, const OpenEntry* e, const BlockHeader& b, std::int64_t at, std::int64_t length);
void IndexDeleted(DPFState* st, const OpenEntry* e, const BlockHeader& was, const BlockHeader& now, std::int64_t at);
// 1 found (current block header and cursor set as a find leaves them), 0 not
// there (cursor at the end of the package), -1 when the index cannot answer
// (low-level access, no password, a package it cannot walk): scan instead.
int IndexSearch(DPFState* st, OpenEntry* e, const char* name, const char* type);

// The header CRC kept current while a package is open, so that a package
// whose process dies before Close still opens. CRC-32 continues over appended
// bytes (Crc32 from the stored value) and a replaced stretch changes it by the
// CRC of the difference carried over the bytes behind it (ReplacedCrc).
// UpdateCrc writes the one enciphered 8-byte unit of the header that holds
// the CRC and keeps it as the entry's; false when the header could not take
// it (the next flush mends that).
bool UpdateCrc(DPFState* st, OpenEntry* e, std::uint32_t crc);
std::uint32_t ReplacedCrc(const OpenEntry* e, std::int64_t at, const std::uint8_t* was, const std::uint8_t* now,
                          std::size_t n);

// Upgrades the version 3.0 package at path in place: the package opened for
// reading and writing, or -1 (the old file kept, no working file left).
int UpgradeV3(DPFState* st, const char* path);

} // namespace dpf
} // namespace kelvaron

#endif
