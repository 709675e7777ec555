#ifndef KELVARON_ISTUFFDPF_H
#define KELVARON_ISTUFFDPF_H

// Resource packages (DPF files): named, typed blocks, each compressed, stored
// or scrambled, optionally enciphered with a password. One instance, created by
// Kelvaron.Init and destroyed by Kelvaron.Quit, reached through IStuffDPF.
// Handles are positive ints; names and types compare case-sensitively.

enum
{
    DPF_NAME_SIZE = 32,      // name field, zero included: at most 31 characters
    DPF_TYPE_SIZE = 8,       // type field, zero included: at most 7 characters
    DPF_MAX_OPEN = 32,       // packages open at the same time
    DPF_PASSWORD_MIN = 8,    // password length in bytes
    DPF_PASSWORD_MAX = 56,
    DPF_HEADER_KEY_SIZE = 16
};

// Storage modes of a block (DPF_BlockData::compression).
enum
{
    DPF_COMPRESSED = 0,      // NRV2B, level 6
    DPF_STORED = 1,          // as given
    DPF_SCRAMBLED = 2        // every byte exclusive-or the scramble constant
};

// The caller's view of a block.
struct DPF_BlockData
{
    char name[DPF_NAME_SIZE];   // zero-terminated
    char type[DPF_TYPE_SIZE];   // zero-terminated
    unsigned char compression;  // storage mode, chosen by the writer before AddData
    unsigned int size;          // data length: AddData input, decompressed length after LoadBlock
    int storedSize;             // stored length as read from the block header
    unsigned char* data;        // AddData input (borrowed); after LoadBlock owned by the caller
                                // and released by FreeBlock; null after a find
};

// The built-in secrets of the package format. Packages can only be exchanged
// between programs that use the same values.
struct DPF_PackageKeys
{
    unsigned char headerKey[DPF_HEADER_KEY_SIZE]; // header key, each byte exclusive-or keyMask
    unsigned char keyMask;                        // mask the header key is kept under
    unsigned char scramble;                       // constant of the scrambled storage mode
};

class Kelvaron_IStuffDPF
{
public:
    Kelvaron_IStuffDPF();
    ~Kelvaron_IStuffDPF();
    Kelvaron_IStuffDPF(const Kelvaron_IStuffDPF&) = delete;
    Kelvaron_IStuffDPF& operator=(const Kelvaron_IStuffDPF&) = delete;

    // Package keys for every interface object of the process. Call before any
    // package is opened (before or after Kelvaron.Init); null restores the
    // built-in defaults. 1 on success, 0 while a package is open.
    static int SetPackageKeys(const DPF_PackageKeys* keys);
    static void GetPackageKeys(DPF_PackageKeys* keys);           // the keys in force
    static void GetDefaultPackageKeys(DPF_PackageKeys* keys);    // the built-in defaults

    // Creates (or truncates) an empty package and opens it: the handle, or -1.
    int Create(const char* path);
    // The handle (> 0); -1 unreadable, not a package, bad version, corrupted or
    // not upgradable; 0 when DPF_MAX_OPEN packages are open. Version 3.0
    // packages are upgraded in place.
    int Open(const char* path);
    // Drops one reference; the last one flushes a changed package and closes it.
    void Close(int handle);
    // Rewrites the last-modification date and the CRC of the package header.
    void Flush(int handle);
    // mode > 0: low-level access (byte scan for block markers); else normal access.
    void SetAccessMode(signed char mode);
    // Password for protected packages; ignored unless 8 to 56 bytes.
    void SetPassword(const char* password, unsigned char length);

    // The stored size; -1 when name and type exist; 0 on failure (file unchanged).
    // A storage mode other than 0 and 1 is stored, and written back, as 2.
    int AddData(int handle, DPF_BlockData* block);
    // Adds a whole file as type "FILE", compressed, named by the path as given.
    int AddFile(int handle, const char* path);
    // The data length and a filled record whose data the caller frees with
    // FreeBlock; 0 on failure. Stored-mode blocks come back padded to 8 bytes.
    int LoadBlock(int handle, const char* type, const char* name, DPF_BlockData* block);
    int FreeBlock(DPF_BlockData* block);                 // always 1
    // Marks the block named by name and type deleted: 1, or 0 when not found.
    int Delete(int handle, DPF_BlockData* block);

    // Finds: 1 found (record filled, data null), 0 none or protected without
    // password, 2 read error. One search cursor for the whole interface.
    int FindFirst(int handle, DPF_BlockData* block);
    int FindNext(int handle, DPF_BlockData* block);
    // 1 and the record filled when name and type match; else 0 or 2, record untouched.
    int Search(int handle, DPF_BlockData* block);

    int GetNumBlocks(int handle);          // deleted blocks included; -1 not open
    int GetNumDelBlocks(int handle);       // -1 not open
    signed char GetFragment(int handle);   // 100 - percentage of deleted data; 0 not open
    const char* GetFilename(int handle);   // the path given to Open; null not open
    int GetSize(int handle);               // file length in KB; 0 not open

    // Texts of the current package header (the last Open, Create or Flush).
    const char* GetName();                 // "DPFv" and the version text
    const char* GetCopyright();
    const char* GetCreateDate();
    const char* GetLastModified();
    int IsProtected();                     // 0 or 1

    // Maintenance of a package that is not open. 1 when the new file was
    // written; 0 otherwise, with the package untouched.
    int Compact(const char* path);
    int Protect(const char* path, const char* password, unsigned char length);
    int UnProtect(const char* path, const char* password, unsigned char length);

private:
    friend struct DPFDirect;   // the library's direct block reads
    struct DPFState* st_;      // owned
};

extern Kelvaron_IStuffDPF* IStuffDPF;

#endif
