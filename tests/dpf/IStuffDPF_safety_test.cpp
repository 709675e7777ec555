/*
 * Feeds damaged packages and failing writes to the DPF code and checks what it returns, logs and
 * leaves on disk. Some tests build a good package, alter its raw bytes while it is closed, open it
 * again and expect a refused load or a failed step of the walk. The others restrict file size or
 * directory permissions, run an append or a whole-file rewrite, and compare the package byte for
 * byte with a copy taken before. Each restriction sits in its own scope so that it covers only the
 * operation under test.
 */
#include "DpfTestSupport.h"

#include <functional>
#include <memory>

using namespace kelvaron_test;
using kelvaron::dpf::BlockHeader;

namespace
{

// Block headers a hostile or damaged package may carry, with a valid CRC so
// that they reach the block operations.
struct HostileCase
{
    const char* name;
    unsigned char mode;                        // of the block as written
    std::function<void(BlockHeader*)> change;
    const char* loadLog;                       // LoadBlock's line
};

// Expected where the header fields alone rule the block out, before any stream is decoded.
const char kNotLoaded[] = "Error: datablock was not loaded successfully.\n";
// Expected where the header looks plausible and only decompression shows that the sizes and the
// stream disagree.
const char kUcl[] = "Error: UCL failed to decompress the data block.\n";

// The size cases sit on both sides of the limits: one byte more or less than the stream yields
// must fail just as 0xFFFFFFF0 does. 0x7FFFFFF0 is 15 below the largest signed 32-bit value, so
// adding an offset to it in that type could overflow.
const HostileCase kHostile[] = {
    {"stored_size_past_end", DPF_COMPRESSED, [](BlockHeader* b) { b->storedSize = 0x7FFFFFF0; }, kNotLoaded},
    {"stored_size_negative", DPF_COMPRESSED, [](BlockHeader* b) { b->storedSize = -80; }, kNotLoaded},
    {"size_beyond_any_expansion", DPF_COMPRESSED, [](BlockHeader* b) { b->size = 0xFFFFFFF0u; }, kNotLoaded},
    {"size_larger_than_stream", DPF_COMPRESSED, [](BlockHeader* b) { b->size += 1; }, kUcl},
    {"size_smaller_than_stream", DPF_COMPRESSED, [](BlockHeader* b) { b->size -= 1; }, kUcl},
    {"stored_size_shorter", DPF_COMPRESSED, [](BlockHeader* b) { b->storedSize -= 9; }, kUcl},
    {"stored_mode_size_mismatch", DPF_STORED, [](BlockHeader* b) { b->size = 100000; }, kNotLoaded},
    {"unknown_mode", DPF_STORED, [](BlockHeader* b) { b->mode = 7; }, kNotLoaded},
};

class HostileBlock : public DpfTest, public ::testing::WithParamInterface<HostileCase>
{
};

TEST_P(HostileBlock, IsRefusedWithOneLine)
{
    const HostileCase& c = GetParam();
    Bytes data = TextData(4000), next = ToBytes("next block");
    // The second block gives the walk something to reach, or to miss, after the damaged one.
    MakePackage("pack.dpf", {{Record("a", "FILE", c.mode, nullptr), data}, {Record("n", "FILE", DPF_STORED, nullptr), next}});
    Bytes file = FileBytes("pack.dpf");
    PatchBlock(&file, 536, c.change);
    WriteBytes("pack.dpf", file);

    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    std::string log0 = NewLog();
    DPF_BlockData out;
    EXPECT_EQ(0, IStuffDPF->LoadBlock(h, "FILE", "a", &out));
    EXPECT_EQ(nullptr, out.data);
    // NewLog is compared with its earlier text plus one line, so a second message from the same
    // refusal would fail here too.
    EXPECT_EQ(log0 + " . [IStuffDPF->LoadBlock('pack.dpf','FILE','a')] " + c.loadLog, NewLog());
    // The walk ends whatever the sizes say.
    int n = IStuffDPF->GetNumBlocks(h);
    // The damaged block itself still counts; whether the one after it is found depends on the
    // altered size, so both 1 and 2 pass.
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 2);
    IStuffDPF->Close(h);
}

// GoogleTest builds the test names from these strings, so each must be unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, HostileBlock, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

TEST_F(DpfTest, CorruptCompressedStreamIsRefused)
{
    Bytes data = TextData(4000);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_COMPRESSED, nullptr), data}});
    Bytes file = FileBytes("pack.dpf");
    // XOR with a nonzero value changes every one of these 30 bytes, while the sizes in the header
    // stay right. Only the decompressor can notice the damage.
    for (std::size_t i = 610; i < 640; i++)
        file[i] ^= 0x5A;
    // Without a matching checksum the package might be turned down before LoadBlock ever sees the
    // stream.
    FixCrc(&file);
    WriteBytes("pack.dpf", file);
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    DPF_BlockData out;
    EXPECT_EQ(0, IStuffDPF->LoadBlock(h, "FILE", "a", &out));
    EXPECT_NE(std::string::npos, NewLog().find(kUcl));
    IStuffDPF->Close(h);
}

TEST_F(DpfTest, TruncatedBlockHeaderEndsTheWalk)
{
    Bytes data = ToBytes("first");
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_STORED, nullptr), data}, {Record("b", "FILE", DPF_STORED, nullptr), data}});
    Bytes file = FileBytes("pack.dpf");
    file.resize(file.size() - 8 - 40);   // the second header cut in its middle
    FixCrc(&file);
    WriteBytes("pack.dpf", file);
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    DPF_BlockData rec;
    EXPECT_EQ(1, IStuffDPF->FindFirst(h, &rec));
    // FindNext is expected to return 2 even though this header cannot be read, so the log line
    // below is what shows the failure.
    EXPECT_EQ(2, IStuffDPF->FindNext(h, &rec));
    EXPECT_NE(std::string::npos,
              NewLog().find(" . [IStuffDPF->FindNext(" + std::to_string(h) + ")] Error: the next block was unsuccessfully loaded.\n"));
    IStuffDPF->Close(h);
}

// A full disk: the append fails, is cut off again, and the package stays
// exactly as it was and opens afterwards.
TEST_F(DpfTest, FailedAppendLeavesThePackageAsItWas)
{
    Bytes data = TextData(60000, 4);
    MakePackage("pack.dpf", {{Record("a", "FILE", DPF_STORED, nullptr), data}});
    Bytes before = FileBytes("pack.dpf");
    int h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    {
        // Leaves room for 1000 of the 20000 bytes, so the append can start and then break off,
        // leaving a partial block to remove. The block is stored uncompressed, so it cannot shrink
        // to fit.
        FileSizeLimit limit(before.size() + 1000);
        ASSERT_TRUE(limit.ok());
        Bytes big = TextData(20000, 5);
        DPF_BlockData rec = Record("big", "FILE", DPF_STORED, &big);
        EXPECT_EQ(0, IStuffDPF->AddData(h, &rec));
    }
    // The text in brackets is the C library's wording for EFBIG, the error of a write past the
    // file size limit.
    EXPECT_NE(std::string::npos, NewLog().find(" . [IStuffDPF->AddData(" + std::to_string(h) +
                                                ",'big')] Error: it was not possible to write to the DPF. (File too large).\n"));
    EXPECT_EQ(before, FileBytes("pack.dpf"));
    EXPECT_EQ(1, IStuffDPF->GetNumBlocks(h));
    IStuffDPF->Close(h);
    // Compared again because closing may write to the file as well.
    EXPECT_EQ(before, FileBytes("pack.dpf"));
    h = IStuffDPF->Open("pack.dpf");
    ASSERT_GT(h, 0);
    EXPECT_EQ(data, LoadPrefix(h, "FILE", "a", data.size()));
    IStuffDPF->Close(h);
}

struct RewriteCase
{
    const char* name;
    int op;              // 0 Compact, 1 Protect, 2 open of a version 3.0 package
    bool readOnlyDir;    // else a size-limited disk
    // Working file that the operation must not leave behind.
    const char* leftover;
};

// Each operation meets both failures: a size limit stops the writing partway, a read-only
// directory stops the working file from being created at all.
const RewriteCase kRewrites[] = {
    {"compact_full_disk", 0, false, "dpf.tmp"},
    {"compact_read_only_dir", 0, true, "dpf.tmp"},
    {"protect_full_disk", 1, false, "pack_secure.dpf"},
    {"protect_read_only_dir", 1, true, "pack_secure.dpf"},
    {"upgrade_full_disk", 2, false, "tmp.dpf"},
    {"upgrade_read_only_dir", 2, true, "tmp.dpf"},
};

class FailedRewrite : public DpfTest, public ::testing::WithParamInterface<RewriteCase>
{
};

// Every rewrite that cannot finish leaves the package as it was and no
// working file behind.
TEST_P(FailedRewrite, LeavesThePackageUntouched)
{
    const RewriteCase& c = GetParam();
    Bytes a = TextData(30000, 1), b = TextData(30000, 2);
    if (c.op == 2)
    {
        Bytes file(256, 0);
        std::memcpy(file.data(), "DPFv3.0", 7);
        // The end pointer stops after the 11 characters, so no terminating zero gets in and the
        // offsets below hold.
        Bytes blk(".BlockData.", ".BlockData." + 11);
        // The block header is 57 bytes: the marker at 0, the name at 11, the type at 43, one byte
        // at 48, and two 4-byte sizes at 49 and 53.
        blk.resize(11 + 32 + 5 + 1 + 8, 0);
        blk[11] = 'a';
        std::memcpy(blk.data() + 43, "FILE", 4);
        blk[48] = 1;
        // Both sizes are written low byte first: 30000 is 0x7530, giving 30 75 00 00 in each.
        for (int i = 0; i < 4; i++)
            blk[49 + i] = blk[53 + i] = static_cast<unsigned char>(a.size() >> (8 * i));
        blk.insert(blk.end(), a.begin(), a.end());
        file.insert(file.end(), blk.begin(), blk.end());
        WriteBytes("pack.dpf", file);
    }
    else
    {
        MakePackage("pack.dpf", {{Record("a", "FILE", DPF_STORED, nullptr), a}, {Record("b", "FILE", DPF_STORED, nullptr), b}});
        int h = IStuffDPF->Open("pack.dpf");
        DPF_BlockData rec = Record("b", "FILE", 0, nullptr);
        // A deleted block gives Compact something to drop, so it has a real rewrite to attempt.
        ASSERT_EQ(1, IStuffDPF->Delete(h, &rec));
        IStuffDPF->Close(h);
    }
    Bytes before = FileBytes("pack.dpf");
    int result = 0;
    {
        // Only one of the two is set. As owning pointers they are released at the end of the
        // scope, also when an ASSERT leaves the test early.
        std::unique_ptr<Unprivileged> user;
        std::unique_ptr<FileSizeLimit> limit;
        if (c.readOnlyDir)
        {
            user.reset(new Unprivileged(dir_, 0555));
            ASSERT_TRUE(user->ok());
        }
        else
        {
            // Less than the 30000 bytes of block a alone, so a full copy of the package cannot
            // fit.
            limit.reset(new FileSizeLimit(20000));
            ASSERT_TRUE(limit->ok());
        }
        if (c.op == 0)
            result = IStuffDPF->Compact("pack.dpf");
        else if (c.op == 1)
            result = IStuffDPF->Protect("pack.dpf", "password", 8);
        else
            result = IStuffDPF->Open("pack.dpf") > 0 ? 1 : 0;
    }
    EXPECT_EQ(0, result);
    EXPECT_EQ(before, FileBytes("pack.dpf"));
    EXPECT_FALSE(Exists(c.leftover));
    // Checked for every operation, not just the upgrade.
    EXPECT_FALSE(Exists("pack_v3.dpf"));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedRewrite, ::testing::ValuesIn(kRewrites),
                         [](const ::testing::TestParamInfo<RewriteCase>& i) { return std::string(i.param.name); });

} // namespace
