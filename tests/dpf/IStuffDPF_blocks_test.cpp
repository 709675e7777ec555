/*
 * Checks how blocks are added, loaded, searched, walked and deleted through IStuffDPF, and what is
 * logged when a call is refused. Most tests write a package, close it and open it again, so that
 * the results come from the bytes on disk. A positive handle from Create or Open goes into the
 * block calls until Close. AddData gives a positive size on success, 0 on a refusal and -1 for a
 * block that exists. Access mode and password are set on the interface and not on a handle, so
 * their order relative to the block calls matters.
 */
#include "DpfTestSupport.h"

using namespace kelvaron_test;

namespace
{

// AddData writes the mode it really used back into the record. storedMode is that value, and
// LoadBlock must report the same one after the package is reopened.
struct RoundTrip
{
    const char* name;
    unsigned char mode;
    std::size_t size;
    unsigned char storedMode;   // mode in the record after AddData
    bool padded;                // LoadBlock's buffer is the padded stored data
};

// 1001 is one more than a multiple of 8, so the stored case has padding to check. Mode 5 is
// recorded as DPF_SCRAMBLED, and empty data is recorded as compressed even though stored was asked
// for.
const RoundTrip kRoundTrips[] = {
    {"compressed", DPF_COMPRESSED, 100000, DPF_COMPRESSED, false},
    {"stored", DPF_STORED, 1001, DPF_STORED, true},
    {"scrambled", DPF_SCRAMBLED, 1001, DPF_SCRAMBLED, false},
    {"mode_5_is_scrambled", 5, 77, DPF_SCRAMBLED, false},
    {"one_byte", DPF_COMPRESSED, 1, DPF_COMPRESSED, false},
    {"empty_is_compressed", DPF_STORED, 0, DPF_COMPRESSED, false},
};

// DpfTest is a plain fixture without parameters, so GetParam comes in through WithParamInterface.
class BlockRoundTrip : public DpfTest, public ::testing::WithParamInterface<RoundTrip>
{
};

TEST_P(BlockRoundTrip, LoadsWhatWasAdded)
{
    const RoundTrip& c = GetParam();
    Bytes data = TextData(c.size, 7);
    int h = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(h, 0);
    DPF_BlockData rec = Record("block", "IMG", c.mode, &data);
    // The result is the stored size: positive even for the empty block, and equal to the
    // storedSize that LoadBlock reports later.
    int stored = IStuffDPF->AddData(h, &rec);
    EXPECT_GT(stored, 0);
    EXPECT_EQ(c.storedMode, rec.compression);
    IStuffDPF->Close(h);

    // Opening the file afresh makes the load depend on what was written, not on state left over
    // from adding.
    h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    DPF_BlockData out;
    ASSERT_EQ(static_cast<int>(c.size), IStuffDPF->LoadBlock(h, "IMG", "block", &out));
    ASSERT_NE(nullptr, out.data);
    EXPECT_EQ(c.storedMode, out.compression);
    EXPECT_EQ(stored, out.storedSize);
    EXPECT_EQ(data, Bytes(out.data, out.data + c.size));
    if (c.padded)
    {
        // With 1001 bytes, 1001 % 8 is 1, so 7 zeros are expected, read from offset 1001 up to
        // (1001 + 7) & ~7 = 1008. The outer % 8 turns 8 into 0 for a size that is already a
        // multiple of 8.
        EXPECT_EQ(Bytes((8 - c.size % 8) % 8, 0), Bytes(out.data + c.size, out.data + ((c.size + 7) & ~7u)));
    }
    // FreeBlock clears the pointer in the caller's record as well, so the record no longer refers
    // to the released buffer.
    EXPECT_EQ(1, IStuffDPF->FreeBlock(&out));
    EXPECT_EQ(nullptr, out.data);
    IStuffDPF->Close(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockRoundTrip, ::testing::ValuesIn(kRoundTrips),
                         [](const ::testing::TestParamInfo<RoundTrip>& i) { return std::string(i.param.name); });

struct NameCase
{
    const char* name;
    std::string blockName;
    std::string blockType;
    bool accepted;
};

// 31 and 7 are the longest lengths accepted, 32 and 8 the first ones refused. Each refused case
// keeps its other string short, so that only one limit is hit.
const NameCase kNames[] = {
    {"name_31_type_7", std::string(31, 'n'), std::string(7, 't'), true},
    {"name_32", std::string(32, 'n'), "IMG", false},
    {"type_8", "x", std::string(8, 't'), false},
};

class BlockNames : public DpfTest, public ::testing::WithParamInterface<NameCase>
{
};

TEST_P(BlockNames, LimitsAre31And7Characters)
{
    const NameCase& c = GetParam();
    int h = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(h, 0);
    Bytes data = ToBytes("payload");
    DPF_BlockData rec;
    // Record is not used here because it cuts a string to one less than its field, which would
    // turn a name that is too long into a valid one. The copies stop at 32 and 8 bytes, and the
    // memset leaves zeros behind shorter strings.
    std::memset(&rec, 0, sizeof(rec));
    std::memcpy(rec.name, c.blockName.data(), std::min<std::size_t>(c.blockName.size(), 32));
    std::memcpy(rec.type, c.blockType.data(), std::min<std::size_t>(c.blockType.size(), 8));
    rec.compression = DPF_STORED;
    rec.size = static_cast<unsigned int>(data.size());
    rec.data = data.data();
    // Taken after Create, so that the comparison below covers only what AddData logs.
    std::string log0 = NewLog();
    int r = IStuffDPF->AddData(h, &rec);
    if (c.accepted)
    {
        EXPECT_GT(r, 0);
        EXPECT_EQ(data, LoadPrefix(h, c.blockType.c_str(), c.blockName.c_str(), data.size()));
    }
    else
    {
        EXPECT_EQ(0, r);
        EXPECT_EQ(0, IStuffDPF->GetNumBlocks(h));
        std::string expected = " . [IStuffDPF->AddData(" + std::to_string(h) + ",'" +
                               c.blockName.substr(0, 32) +
                               "')] Error: name or type are too long. Maximum chars for name is 32 and 8 for type.\n";
        // The whole log is compared, so a refusal must write exactly this one line. A name of 32
        // characters must appear in full, with nothing of the record's next bytes behind it.
        EXPECT_EQ(log0 + expected, NewLog());
    }
    IStuffDPF->Close(h);
}

INSTANTIATE_TEST_SUITE_P(Cases, BlockNames, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& i) { return std::string(i.param.name); });

class Blocks : public DpfTest
{
};

TEST_F(Blocks, NamesAndTypesAreCaseSensitive)
{
    Bytes a = ToBytes("lower"), b = ToBytes("UPPER"), c = ToBytes("other type");
    MakePackage("pack.dpf", {{Record("hero", "IMG", DPF_STORED, nullptr), a},
                             {Record("HERO", "IMG", DPF_STORED, nullptr), b},
                             {Record("hero", "img", DPF_STORED, nullptr), c}});
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    // The third block differs from the first only in the case of its type. Had the lookup ignored
    // case, AddData would have refused a block while the package was made.
    EXPECT_EQ(3, IStuffDPF->GetNumBlocks(h));
    EXPECT_EQ(a, LoadPrefix(h, "IMG", "hero", 5));
    EXPECT_EQ(b, LoadPrefix(h, "IMG", "HERO", 5));
    IStuffDPF->Close(h);
}

TEST_F(Blocks, ExistingBlockIsRefusedAndFileUnchanged)
{
    Bytes data = TextData(500);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_COMPRESSED, nullptr), data}});
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    // Read after Open, so that only an effect of AddData could make the later comparison fail.
    Bytes before = FileBytes("pack.dpf");
    Bytes other = ToBytes("different");
    // Mode and data differ from the existing block on purpose: name and type alone decide that it
    // exists.
    DPF_BlockData rec = Record("a", "FILE", DPF_STORED, &other);
    EXPECT_EQ(-1, IStuffDPF->AddData(h, &rec));
    // The caller's record keeps its data pointer and sizes.
    EXPECT_EQ(other.data(), rec.data);
    EXPECT_EQ(other.size(), rec.size);
    EXPECT_EQ(before, FileBytes("pack.dpf"));
    EXPECT_NE(std::string::npos, NewLog().find("[IStuffDPF->AddData(" + std::to_string(h) + ",'a')] Info: block already exists.\n"));
    IStuffDPF->Close(h);
}

TEST_F(Blocks, DeleteKeepsThePlaceAndFreesTheName)
{
    Bytes a = TextData(4000, 1), b = TextData(300, 2);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_STORED, nullptr), a},
                             {Record("b", "FILE", DPF_COMPRESSED, nullptr), b}});
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    std::int64_t sizeBefore = FileBytes("pack.dpf").size();
    // The marker address, size 1234 and mode 9 are values that Delete has no use for. Finding them
    // unchanged shows that it does not fill the record from the package.
    unsigned char marker = 0;
    DPF_BlockData rec = Record("a", "FILE", 9, nullptr);
    rec.data = &marker;
    rec.size = 1234;
    ASSERT_EQ(1, IStuffDPF->Delete(h, &rec));
    EXPECT_EQ(&marker, rec.data);   // only name and type come from the package
    EXPECT_EQ(1234u, rec.size);
    EXPECT_EQ(9, rec.compression);
    EXPECT_EQ(2, IStuffDPF->GetNumBlocks(h));
    EXPECT_EQ(1, IStuffDPF->GetNumDelBlocks(h));
    DPF_BlockData find = Record("a", "FILE", 0, nullptr);
    EXPECT_EQ(0, IStuffDPF->Search(h, &find));
    DPF_BlockData first;
    // The deleted block is still the first one in the file. Only its name and type were replaced,
    // and its stored size remains, so the walk can still step over its data.
    ASSERT_EQ(1, IStuffDPF->FindFirst(h, &first));
    EXPECT_STREQ("?", first.name);
    EXPECT_STREQ("DELETED", first.type);
    EXPECT_EQ(4000, first.storedSize);
    // The result is the percentage of the file not taken by deleted data, with the division
    // rounded down before the subtraction. In a file of 4800 bytes, 400000 / 4800 is 83, which
    // gives 17.
    EXPECT_EQ(100 - 4000 * 100 / sizeBefore, IStuffDPF->GetFragment(h));

    DPF_BlockData again = Record("a", "FILE", DPF_STORED, &a);
    EXPECT_GT(IStuffDPF->AddData(h, &again), 0);
    // The new block does not take over the deleted one's place, although its data has the same
    // size: the deleted block, b and the new a make 3.
    EXPECT_EQ(3, IStuffDPF->GetNumBlocks(h));
    EXPECT_EQ(a, LoadPrefix(h, "FILE", "a", 4000));
    DPF_BlockData missing = Record("zz", "FILE", 0, nullptr);
    EXPECT_EQ(0, IStuffDPF->Delete(h, &missing));
    EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->Delete(" + std::to_string(h) +
                                                ")] Warning: datablock was not found in the given DPF.\n"));
    IStuffDPF->Close(h);

    // The flush at Close made the header's CRC match the changed file.
    Bytes file = FileBytes("pack.dpf");
    EXPECT_EQ(BlockAreaCrc(file), PlainHeader(file).crc);
}

TEST_F(Blocks, FindWalksEveryBlockInOrder)
{
    Bytes x = ToBytes("x"), y = ToBytes("yy"), z = ToBytes("zzz");
    MakePackage("pack.dpf", {{Record("x", "A", DPF_STORED, nullptr), x},
                             {Record("y", "B", DPF_COMPRESSED, nullptr), y},
                             {Record("z", "C", DPF_SCRAMBLED, nullptr), z}});
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    std::string seen;
    DPF_BlockData rec;
    // FindFirst sets the cursor and each FindNext moves it on; a result other than 1 ends the
    // walk. The walk fills in the descriptions only, so data stays null and there is nothing to
    // free.
    for (int r = IStuffDPF->FindFirst(h, &rec); r == 1; r = IStuffDPF->FindNext(h, &rec))
    {
        seen += std::string(rec.name) + rec.type + std::to_string(rec.size) + ";";
        EXPECT_EQ(nullptr, rec.data);
    }
    EXPECT_EQ("xA1;yB2;zC3;", seen);
    DPF_BlockData want = Record("y", "B", 0, nullptr);
    EXPECT_EQ(1, IStuffDPF->Search(h, &want));
    // Search fills the caller's record with the block's original size and its mode, here 2 bytes,
    // whatever the compressed form takes up.
    EXPECT_EQ(2u, want.size);
    EXPECT_EQ(DPF_COMPRESSED, want.compression);
    IStuffDPF->Close(h);
}

// A marker inside block data is data in normal access and a block start in
// low-level access.
TEST_F(Blocks, LowLevelAccessTakesMarkersInsideData)
{
    // The data imitates the start of a block: 16 marker bytes, then a 64-byte header with its name
    // at offset 16 and its type 32 bytes later, at 48. The rest of the header stays zero. The
    // block must be added as DPF_STORED, since the marker would not appear in the file if the data
    // were compressed or scrambled.
    Bytes inner(16 + 64, 0);
    const unsigned char marker[16] = {0xB7, 0xAE, 0xCE, 'B', 'l', 'o', 'c', 'k', '-', 'D', 'a', 't', 'a', 0xCE, 0xAF, 0xB7};
    std::memcpy(inner.data(), marker, 16);
    std::memcpy(inner.data() + 16, "ghost", 5);
    std::memcpy(inner.data() + 48, "GHOST", 5);
    MakePackage("pack.dpf", {{Record("outer", "FILE", DPF_STORED, nullptr), inner}});
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(1, IStuffDPF->GetNumBlocks(h));
    IStuffDPF->SetAccessMode(1);
    // The count changes on a handle that is already open, so blocks found under the earlier mode
    // must not be reused after a switch.
    EXPECT_EQ(2, IStuffDPF->GetNumBlocks(h));
    DPF_BlockData ghost = Record("ghost", "GHOST", 0, nullptr);
    EXPECT_EQ(1, IStuffDPF->Search(h, &ghost));
    IStuffDPF->SetAccessMode(0);
    // Back in normal access the ghost must disappear again, even though the search just before
    // found it.
    EXPECT_EQ(0, IStuffDPF->Search(h, &ghost));
    IStuffDPF->Close(h);
    EXPECT_NE(std::string::npos,
              NewLog().find(" . [IStuffDPF->SetAccessMode()] Info: lowlevel access to data blocks in DPF was selected.\n"));
    EXPECT_NE(std::string::npos,
              NewLog().find(" . [IStuffDPF->SetAccessMode()] Info: normal access to data blocks in DPF was selected.\n"));
}

TEST_F(Blocks, AddFileStoresTheFileUnderItsPath)
{
    Bytes content = TextData(5000, 3);
    WriteBytes("level1.xml", content);
    int h = IStuffDPF->Create("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_GT(IStuffDPF->AddFile(h, "level1.xml"), 0);
    EXPECT_EQ(content, Load(h, "FILE", "level1.xml"));
    EXPECT_EQ(0, IStuffDPF->AddFile(h, "missing.xml"));
    // The file exists and is readable, so only its path of 32 characters, one too many for a block
    // name, can cause the refusal.
    std::string longName(32, 'f');
    WriteBytes(longName, content);
    EXPECT_EQ(0, IStuffDPF->AddFile(h, longName.c_str()));
    EXPECT_NE(std::string::npos, NewLog().find("Error: name or type are too long."));
    IStuffDPF->Close(h);
}

TEST_F(Blocks, LoadBlockOfMissingBlockWarns)
{
    MakePackage("pack.dpf", {});
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    DPF_BlockData out;
    // A pointer that is not null goes in, so the null check below proves that LoadBlock clears it
    // when no block is found. A caller can therefore test data after a failure.
    out.data = reinterpret_cast<unsigned char*>(&out);
    EXPECT_EQ(0, IStuffDPF->LoadBlock(h, "IMG", "none", &out));
    EXPECT_EQ(nullptr, out.data);
    // A type too long for any block is treated as one that is not found, and the result is again
    // 0.
    EXPECT_EQ(0, IStuffDPF->LoadBlock(h, "TOOLONGTYPE", "none", &out));
    std::string expected = " . [IStuffDPF->LoadBlock('pack.dpf','IMG','none')] Warning: datablock was not found in the given DPF.\n";
    EXPECT_NE(std::string::npos, NewLog().find(expected));
    IStuffDPF->Close(h);
}

// Protected packages: blocks are refused until the password is set; the
// wrong-length passwords change nothing.
TEST_F(Blocks, ProtectedPackageNeedsThePassword)
{
    Bytes data = TextData(2000);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_COMPRESSED, nullptr), data}});
    ASSERT_EQ(1, IStuffDPF->Protect("pack.dpf", "secret-pw", 9));
    int h = IStuffDPF->Open("pack_secure.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(1, IStuffDPF->IsProtected());
    // One length below and one above the accepted range; a Blowfish key has at most 56 bytes. The
    // literal is longer than 57 characters, so both lengths stay within it.
    for (unsigned char len : {7, 57})
    {
        IStuffDPF->SetPassword("0123456789012345678901234567890123456789012345678901234567890", len);
        DPF_BlockData rec;
        EXPECT_EQ(0, IStuffDPF->FindFirst(h, &rec));
        EXPECT_EQ(0, IStuffDPF->LoadBlock(h, "FILE", "a", &rec));
        DPF_BlockData add = Record("b", "FILE", DPF_STORED, &data);
        EXPECT_EQ(0, IStuffDPF->AddData(h, &add));
    }
    std::string hs = std::to_string(h);
    std::string log = NewLog();
    EXPECT_NE(std::string::npos, log.find(" . [IStuffDPF->Find(" + hs + ")] Error: the given DPF is protected and the key was not set.\n"));
    EXPECT_NE(std::string::npos, log.find(" . [IStuffDPF->LoadBlock('pack_secure.dpf','FILE','a')] Error: the given DPF is protected and the key was not set.\n"));
    EXPECT_NE(std::string::npos, log.find(" . [IStuffDPF->AddData(" + hs + ",'b')] Error: the given DPF is protected and the key was not set.\n"));

    // The handle was opened before the password was known. Setting it now is enough, and the
    // package need not be opened again.
    IStuffDPF->SetPassword("secret-pw", 9);
    EXPECT_EQ(data, Load(h, "FILE", "a"));
    Bytes more = ToBytes("added under the password");
    DPF_BlockData add = Record("b", "FILE", DPF_STORED, &more);
    EXPECT_GT(IStuffDPF->AddData(h, &add), 0);
    IStuffDPF->Close(h);
    // Block headers and data are enciphered: the names are not in the file.
    std::string file = ReadFile("pack_secure.dpf");
    // Stored data would be readable in a plain package, so the missing text shows that it was
    // enciphered.
    EXPECT_EQ(std::string::npos, file.find("added under"));
    // No second SetPassword is needed: the password stays in force after Close and serves the next
    // Open.
    h = IStuffDPF->Open("pack_secure.dpf");
    EXPECT_EQ(more, LoadPrefix(h, "FILE", "b", more.size()));
    IStuffDPF->Close(h);
}

} // namespace
