/*
 * Checks that sounds and music survive being stored in packages, loaded, played, exported and
 * probed, and that unfit data is refused with the expected result and log text. The audio is
 * mostly built in memory, then written as loose files or as package blocks and passed to the
 * ISoundFX calls. The native-load tests also call ReadPlainSound and compare its chunk with what
 * DecodeSound makes of the same bytes, so the decoder serves as the reference for the direct path.
 * Blocks are added and read through an open package handle, which the tests close afterwards. The
 * decoder guard test works on bytes alone, without the audio fixture.
 */
#include "audio/SoundTestSupport.h"

#include "sdk/audio/Kelvaron_ISoundFX_probe.h"
#include "sdk/audio/Kelvaron_ISoundFX_state.h"

#include <cstring>
#include <vector>

using audio_test::SoundTest;
using kelvaron_test::ReadFile;
using kelvaron_test::WriteFile;

namespace
{

// The storage mode the package keeps for a block.
int StoredMode(const char* dpfFile, const char* type, const char* name)
{
    int dpf = IStuffDPF->Open(dpfFile);
    DPF_BlockData b = {};
    // The record starts zeroed and the copy stops one byte short, so a name that fills the field
    // still ends in a null.
    std::strncpy(b.name, name, sizeof(b.name) - 1);
    std::strncpy(b.type, type, sizeof(b.type) - 1);
    int found = IStuffDPF->Search(dpf, &b);
    IStuffDPF->Close(dpf);
    // Search has to run first: it fills in the compression of the matching block, and -1 stands
    // for a block that was not found.
    return found == 1 ? b.compression : -1;
}

// Imports one sound and two pieces of music, then takes them through storage mode, loading,
// playing and export. The steps build on each other: the exports at the end are compared with the
// files imported at the start.
TEST_F(SoundTest, SoundsAndMusicRoundTripThroughPackages)
{
    std::string wav = audio_test::Wav(22050, 1, 16, 4000);
    WriteFile("boom.wav", wav);
    WriteFile("song.mod", audio_test::Mod("song", 1));
    // The import result tells three cases apart: above 0 for success, -1 for a name already in the
    // package, and 0 for a source file that cannot be read, which the next test covers.
    ASSERT_GT(ISoundFX->SoundImport("pack.dpf", "boom", "boom.wav"), 0);   // creates the package
    ASSERT_GT(ISoundFX->MusicImport("pack.dpf", "theme", Data("tone.ogg").c_str()), 0);
    ASSERT_GT(ISoundFX->MusicImport("pack.dpf", "song", "song.mod"), 0);
    EXPECT_EQ(-1, ISoundFX->SoundImport("pack.dpf", "boom", "boom.wav"));   // the package's "exists"
    // The caller never passes a storage mode, so these lines pin the choice the import makes: WAV
    // and Ogg blocks are scrambled, while the tracker module is compressed.
    EXPECT_EQ(DPF_SCRAMBLED, StoredMode("pack.dpf", "SND", "boom"));
    EXPECT_EQ(DPF_SCRAMBLED, StoredMode("pack.dpf", "MUS", "theme"));
    EXPECT_EQ(DPF_COMPRESSED, StoredMode("pack.dpf", "MUS", "song"));

    int sound = ISoundFX->SoundLoad("pack.dpf", "boom");
    ASSERT_EQ(0, sound);
    ASSERT_GE(ISoundFX->SoundPlay(-1, sound, 0), 0);
    // The sine made by Wav swings up to 12000, so a bound of 5000 tells it from silence and still
    // leaves room for a lower volume.
    EXPECT_GT(Listen(), 5000);
    int theme = ISoundFX->MusicLoad("pack.dpf", "theme");
    int song = ISoundFX->MusicLoad("pack.dpf", "song");
    // Music IDs are numbered apart from sound IDs: theme gets 0 although the sound loaded above
    // already holds 0.
    ASSERT_EQ(0, theme);
    ASSERT_EQ(1, song);
    EXPECT_EQ(0, ISoundFX->MusicPlay(song, -1));
    ISoundFX->MusicStop();

    // Without a file name the export is named after the block and its format.
    EXPECT_EQ(1, ISoundFX->Export("pack.dpf", "boom", 0, 0));
    EXPECT_EQ(wav, ReadFile("boom.WAV"));
    // The third argument selects the kind of block, 0 for a sound and 1 for music. That is why
    // exporting "boom" with 1 fails below even though a sound of that name exists.
    EXPECT_EQ(1, ISoundFX->Export("pack.dpf", "theme", 1, 0));
    EXPECT_EQ(ReadFile(Data("tone.ogg")), ReadFile("theme.OGG"));
    // No step of this test makes the out/deeper folders, so the export has to create them on the
    // way.
    EXPECT_EQ(1, ISoundFX->Export("pack.dpf", "song", 1, "out/deeper/song.mod"));
    EXPECT_EQ(ReadFile("song.mod"), ReadFile("out/deeper/song.mod"));
    EXPECT_EQ(0, ISoundFX->Export("pack.dpf", "boom", 1, "x.wav"));
    EXPECT_NE(std::string::npos,
              LogBody().find(" . [ISoundFX->Export('pack.dpf','boom',1,'x.wav')] Error: sound block not found.\n"));
    ISoundFX->SoundFree(sound);
    ISoundFX->MusicFree(theme);
    ISoundFX->MusicFree(song);
}

TEST_F(SoundTest, LoadsFromAPackageThatDoesNotOpenGiveMinusOne)
{
    WriteFile("broken.dpf", "not a package at all");
    // Covers both ways of failing to open: no file at all, and a file whose contents are not a
    // package.
    for (const char* path : {"missing.dpf", "broken.dpf"})
    {
        EXPECT_EQ(-1, ISoundFX->SoundLoad(path, "boom")) << path;
        EXPECT_EQ(-1, ISoundFX->MusicLoad(path, "theme")) << path;
    }
    // Slot 0 is a real ID: a failed load must not look like it.
    WriteFile("boom.wav", audio_test::Wav(22050, 1, 16, 10));
    // From here on the package does open, so the failures come from looking up the block rather
    // than from opening the file.
    ASSERT_GT(ISoundFX->SoundImport("pack.dpf", "boom", "boom.wav"), 0);
    EXPECT_EQ(-1, ISoundFX->SoundLoad("pack.dpf", "nothing"));
    EXPECT_EQ(-1, ISoundFX->MusicLoad("pack.dpf", "boom"));   // a "SND" block is no music
    EXPECT_NE(std::string::npos, LogBody().find(" . [ISoundFX->SoundLoad('pack.dpf','nothing')] Error: sound not found.\n"));
    EXPECT_NE(std::string::npos, LogBody().find(" . [ISoundFX->MusicLoad('pack.dpf','boom')] Error: music not found.\n"));
    EXPECT_EQ(0, ISoundFX->SoundImport("pack.dpf", "gone", "missing.wav"));
    EXPECT_NE(std::string::npos,
              LogBody().find(" . [ISoundFX->SoundImport('pack.dpf','gone','missing.wav'] Error: sound not found.\n"));
}

// A WAV with a chunk put in front of its "fmt " chunk.
std::string WithChunkBeforeFormat(std::string wav, const char* id, const std::string& body)
{
    // A chunk is its four-character id, a little-endian length and the body. No pad byte follows
    // an odd body, so the next chunk starts directly after it.
    std::string chunk = id;
    audio_test::Le(&chunk, std::uint32_t(body.size()), 4);
    // Offset 12 lies just past "RIFF", the total length and "WAVE". The total length is left as it
    // was, and nested calls put the outer chunk first.
    wav.insert(12, chunk + body);
    return wav;
}

// The "data" length field of a plain 44-byte-header WAV set to n.
std::string WithDataLength(std::string wav, std::uint32_t n)
{
    // The file keeps its size, so n may claim more bytes than are really there.
    std::string field;
    audio_test::Le(&field, n, 4);
    return wav.replace(40, 4, field);
}

// One row of the native-load table: the bytes to store, how to store them, and the outcome
// ReadPlainSound must report.
struct NativeCase
{
    // Becomes the suffix of the generated test's name, so it must be unique and hold only letters,
    // digits and underscores.
    const char* name;
    std::string bytes;
    unsigned char mode;          // storage mode of the block
    kelvaron::PlainSound read;   // how the block's bytes come out of the package
};

// Short names for the table. Native means a ready chunk was built, Bytes that the whole block was
// handed back for the decoders, and NotPlain that no bytes were handed back.
const kelvaron::PlainSound kNative = kelvaron::PlainSound::Native;
const kelvaron::PlainSound kBytes = kelvaron::PlainSound::Bytes;
const kelvaron::PlainSound kNotPlain = kelvaron::PlainSound::NotPlain;

// The test device plays 16-bit stereo at 22050 Hz.
const std::string kDeviceWav = audio_test::Wav(22050, 2, 16, 1000);
// kDeviceWav holds 1000 frames of 4 bytes, 4000 in total. With one byte appended and a length of
// 4001 the data chunk still fits the file and just ends in a cut frame, so it stays native. The
// same length without the extra byte runs past the end and goes to the decoders. A length of
// 0xFFFFFFF0 plus the 44 header bytes would wrap to 28 in 32-bit arithmetic, so a bounds check
// done that way would wrongly accept it.
const NativeCase kNativeCases[] = {
    {"device_format", kDeviceWav, DPF_SCRAMBLED, kNative},
    {"stored_block", kDeviceWav, DPF_STORED, kNative},
    {"list_and_fact_first", WithChunkBeforeFormat(WithChunkBeforeFormat(kDeviceWav, "LIST", "INFOabcd"), "fact", "xyz"),
     DPF_SCRAMBLED, kNative},
    {"partial_last_frame", WithDataLength(kDeviceWav + "\x01", 4001), DPF_SCRAMBLED, kNative},
    {"compressed_block", kDeviceWav, DPF_COMPRESSED, kNotPlain},
    {"other_rate", audio_test::Wav(11025, 2, 16, 500), DPF_SCRAMBLED, kBytes},
    {"eight_bit", audio_test::Wav(22050, 2, 8, 500), DPF_SCRAMBLED, kBytes},
    {"mono", audio_test::Wav(22050, 1, 16, 500), DPF_SCRAMBLED, kBytes},
    {"unknown_chunk_first", WithChunkBeforeFormat(kDeviceWav, "junk", "12345678"), DPF_SCRAMBLED, kBytes},
    {"data_past_the_end", WithDataLength(kDeviceWav, 4001), DPF_SCRAMBLED, kBytes},
    {"data_length_huge", WithDataLength(kDeviceWav, 0xFFFFFFF0u), DPF_SCRAMBLED, kBytes},
    {"header_only", kDeviceWav.substr(0, 44), DPF_SCRAMBLED, kBytes},
    {"not_a_sound", std::string(600, 'x'), DPF_SCRAMBLED, kBytes},
};

// Joins the audio fixture with a table row, so a parameterised test has both the open device and
// its case.
class SoundNativeLoad : public SoundTest, public ::testing::WithParamInterface<NativeCase>
{
};

// Whichever way a block loads, the sound is the one SDL_mixer's decoding of
// the same bytes gives, and a block it refuses fails as before. Bytes for the
// decoders are the whole file (the header is read apart from the rest).
TEST_P(SoundNativeLoad, GivesTheDecodersSoundOrLeavesTheBlockToThem)
{
    const NativeCase& c = GetParam();
    int dpf = IStuffDPF->Create("native.dpf");
    ASSERT_GT(dpf, 0);
    DPF_BlockData rec = {};
    std::strcpy(rec.name, "s");
    std::strcpy(rec.type, "SND");
    // The block is added directly rather than through SoundImport, because the import picks the
    // mode itself and the table needs stored and compressed blocks too.
    rec.compression = c.mode;
    rec.size = unsigned(c.bytes.size());
    rec.data = reinterpret_cast<unsigned char*>(const_cast<char*>(c.bytes.data()));
    ASSERT_GT(IStuffDPF->AddData(dpf, &rec), 0);

    const std::uint8_t* bytes = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
    // The reference result, which is null when the decoders refuse the bytes. The checks below
    // follow from it, so the table needs no column for whether a load succeeds.
    Mix_Chunk* decoded = kelvaron::DecodeSound(bytes, c.bytes.size());
    Mix_Chunk* native = nullptr;
    std::vector<std::uint8_t> read;
    EXPECT_EQ(c.read, kelvaron::ReadPlainSound(dpf, "s", &native, &read));
    if (c.read == kBytes)
    {
        EXPECT_EQ(c.bytes, std::string(read.begin(), read.end()));
    }
    else
    {
        EXPECT_TRUE(read.empty());
    }
    if (native)
    {
        ASSERT_NE(nullptr, decoded);
        // The lengths must agree before memcmp runs, since it reads native->alen bytes from both
        // buffers.
        ASSERT_EQ(decoded->alen, native->alen);
        EXPECT_EQ(0, std::memcmp(decoded->abuf, native->abuf, native->alen));
        EXPECT_EQ(decoded->volume, native->volume);
        Mix_FreeChunk(native);
    }
    int id = ISoundFX->SoundLoad(dpf, "s");
    // Loading must succeed exactly when the decoder accepted the bytes, whichever path
    // ReadPlainSound took.
    EXPECT_EQ(decoded != nullptr, id >= 0) << LogBody();
    if (decoded)
        Mix_FreeChunk(decoded);
    else
        EXPECT_NE(std::string::npos, LogBody().find(" . [ISoundFX->SoundLoad('native.dpf','s')] Error: "));
    ISoundFX->SoundFree(id);
    IStuffDPF->Close(dpf);
}

// Names the generated tests after their rows instead of numbering them, so a failure shows which
// case it was.
INSTANTIATE_TEST_SUITE_P(Cases, SoundNativeLoad, ::testing::ValuesIn(kNativeCases),
                         [](const ::testing::TestParamInfo<NativeCase>& i) { return std::string(i.param.name); });

// A six-channel device: a sample frame is 12 bytes, not a power of two; the
// length kept from a cut last frame is the one SDL's reader keeps.
TEST_F(SoundTest, SixChannelSoundsKeepTheLengthSdlKeeps)
{
    // The fixture has already opened the device in stereo, so it is closed before being opened
    // again with six channels.
    ISoundFX->Quit();
    ASSERT_EQ(1, ISoundFX->Init(22050, AUDIO_S16LSB, 6, 512));
    int rate = 0, channels = 0;
    Uint16 format = 0;
    ASSERT_EQ(1, Mix_QuerySpec(&rate, &format, &channels));
    // The driver may open fewer channels than requested. A six-channel file would then no longer
    // match the device, and the native path could not be expected.
    if (channels != 6)
        GTEST_SKIP() << "the audio driver opened " << channels << " channels, not 6";
    // 100 frames of 12 bytes plus 18 more give 1218, which is 101 frames and a half. Rounding down
    // to whole frames gives 1212, but masking with ~(12 - 1) gives 1216. The two methods differ
    // here, so the expected length is taken from DecodeSound and not written as a number.
    const std::string wav = WithDataLength(audio_test::Wav(22050, 6, 16, 100) + std::string(18, '\x01'), 1218);
    int dpf = IStuffDPF->Create("six.dpf");
    ASSERT_GT(dpf, 0);
    DPF_BlockData rec = {};
    std::strcpy(rec.name, "s");
    std::strcpy(rec.type, "SND");
    rec.compression = DPF_SCRAMBLED;
    rec.size = unsigned(wav.size());
    rec.data = reinterpret_cast<unsigned char*>(const_cast<char*>(wav.data()));
    ASSERT_GT(IStuffDPF->AddData(dpf, &rec), 0);
    Mix_Chunk* decoded = kelvaron::DecodeSound(reinterpret_cast<const std::uint8_t*>(wav.data()), wav.size());
    ASSERT_NE(nullptr, decoded);
    Mix_Chunk* native = nullptr;
    std::vector<std::uint8_t> read;
    ASSERT_EQ(kNative, kelvaron::ReadPlainSound(dpf, "s", &native, &read));
    ASSERT_NE(nullptr, native);
    ASSERT_EQ(decoded->alen, native->alen);
    EXPECT_EQ(0, std::memcmp(decoded->abuf, native->abuf, native->alen));
    Mix_FreeChunk(native);
    Mix_FreeChunk(decoded);
    IStuffDPF->Close(dpf);
}

TEST_F(SoundTest, ASoundLoadedStraightFromThePackagePlays)
{
    // One second in the device's own format, which is what makes the block eligible for the direct
    // path.
    WriteFile("tone.wav", audio_test::Wav(22050, 2, 16, 22050));
    ASSERT_GT(ISoundFX->SoundImport("pack.dpf", "tone", "tone.wav"), 0);
    int dpf = IStuffDPF->Open("pack.dpf");
    Mix_Chunk* native = nullptr;
    std::vector<std::uint8_t> read;
    // Proves that this block qualifies for the direct path, so the SoundLoad and playback below
    // exercise that path and not the decoders.
    ASSERT_EQ(kNative, kelvaron::ReadPlainSound(dpf, "tone", &native, &read));   // the direct way
    Mix_FreeChunk(native);
    int id = ISoundFX->SoundLoad(dpf, "tone");
    IStuffDPF->Close(dpf);
    ASSERT_EQ(0, id);
    // A freshly loaded sound starts at the global sound volume.
    EXPECT_EQ(Kelvaron.soundvol, ISoundFX->SoundGetVolume(id));
    ASSERT_GE(ISoundFX->SoundPlay(-1, id, 0), 0);
    EXPECT_GT(Listen(), 5000);
    ISoundFX->SoundFree(id);
}

TEST_F(SoundTest, SoundProbeReadsEachFormatsOwnParameters)
{
    struct Case
    {
        const char* file;
        std::string bytes;
        const char* name;
        int channels;
        unsigned short format;
        int frequency;
    };
    // The VOC rate is held in a single byte: for 8000 Hz it is 256 - 125 = 131, and 1000000 / 125
    // gives back exactly 8000.
    const std::vector<Case> cases = {
        {"a.wav", audio_test::Wav(11025, 1, 8, 300), "WAV", 1, AUDIO_U8, 11025},
        {"b.wav", audio_test::Wav(44100, 2, 16, 300), "WAV", 2, AUDIO_S16LSB, 44100},
        {"c.aif", audio_test::Aiff(16000, 2, 300), "AIFF", 2, AUDIO_S16MSB, 16000},
        {"d.voc", audio_test::Voc(8000, 300), "VOC", 1, AUDIO_U8, 8000},
        {"tone.ogg", ReadFile(Data("tone.ogg")), "OGG", 1, AUDIO_S16LSB, 22050},
    };
    int dpf = IStuffDPF->Create("probe.dpf");
    for (const Case& c : cases)
    {
        WriteFile(c.file, c.bytes);
        ASSERT_GT(ISoundFX->SoundImport(dpf, c.file, c.file), 0);
        // Handle 0 reads the loose file and dpf reads the block. The block was imported under the
        // file's name, so the same name works for both.
        for (int from : {0, dpf})
        {
            sAudioType info;
            // Filling the struct with a pattern exposes a field that SoundInfo leaves unset.
            std::memset(&info, 0x55, sizeof(info));
            ASSERT_EQ(1, ISoundFX->SoundInfo(from, c.file, &info)) << c.file << " from " << from;
            EXPECT_STREQ(c.name, info.name) << c.file;
            EXPECT_EQ(c.channels, info.channels) << c.file;
            EXPECT_EQ(c.format, info.format) << c.file;
            EXPECT_EQ(c.frequency, info.frequency) << c.file;
            // The size is that of the whole file, headers included: 344 bytes for a.wav, 44 of
            // header and 300 of samples.
            EXPECT_EQ(c.bytes.size(), info.size) << c.file;
        }
    }
    IStuffDPF->Close(dpf);
}

TEST_F(SoundTest, SoundProbeRefusesShortUnknownAndUndecodableData)
{
    struct Case
    {
        const char* bytes;
        const char* error;
    };
    // Data without a known sound signature is reported as unknown, and this includes MIDI's
    // "MThd". A known signature with nothing decodable behind it is reported as a failed load.
    const std::vector<Case> cases = {
        {"", "sound format unknown"},
        {"RIF", "sound format unknown"},
        {"MThd and more", "sound format unknown"},
        {"RIFF", "sound load failed"},
        {"Creative Voice File", "sound load failed"},
        {"FORMxxxxAIFF", "sound load failed"},
        {"FORM\0\0\0\x10" "AIFFCOMM\0\0\0\x12", "sound load failed"},
    };
    for (const Case& c : cases)
    {
        WriteFile("s.bin", c.bytes);
        sAudioType info{};
        EXPECT_EQ(0, ISoundFX->SoundInfo(0, "s.bin", &info)) << c.bytes;
        // The log keeps the entries of earlier cases, which hold the same error texts, so the
        // search is limited to the last SoundInfo entry.
        std::string last = LogBody().substr(LogBody().rfind(" . [ISoundFX->SoundInfo("));
        EXPECT_NE(std::string::npos, last.find(c.error)) << c.bytes << ": " << last;
    }
    sAudioType info{};
    EXPECT_EQ(0, ISoundFX->SoundInfo(0, "nowhere.wav", &info));
    // A loose file is logged with an empty package name, followed by the file name and the address
    // of the info struct.
    EXPECT_NE(std::string::npos, LogBody().find("('','nowhere.wav',0x"));
}

// SDL's WAV and AIFF readers trust chunk lengths: they allocate what a chunk
// claims, read the format record from a chunk of any length, and the AIFF one
// loops forever without its two chunks. Only whole files reach them.
TEST(SoundDecoderGuard, OnlyFilesWhoseChunksArePresentReachTheDecoders)
{
    std::string wav = audio_test::Wav(22050, 1, 16, 100);
    std::string aiff = audio_test::Aiff(22050, 1, 100);
    std::string voc = audio_test::Voc(8000, 10);   // header 26 bytes, then one sound block
    std::string vocHead = voc.substr(0, 26), vocTail = voc.substr(26);
    // Overwrites bytes in place, so offsets and file size stay put. Patches containing zero bytes
    // are built with an explicit length, because a plain literal would end at the first zero.
    auto patched = [](std::string s, std::size_t at, const std::string& bytes) { return s.replace(at, bytes.size(), bytes); };
    struct Case
    {
        const char* what;
        std::string bytes;
        // The answer DecoderSafe has to give for the row.
        bool safe;
    };
    // Offsets used by the patches: in the WAV, 16 is the fmt length, 20 the format tag and 40 the
    // data length; in the AIFF, 22 is the frame count; in the VOC, 27 is the block's three-byte
    // length. The AIFF frame patch claims 4096 frames where 100 exist. A VOC length of 2 covers
    // just the rate and codec bytes, and 0x40 claims 64 bytes where 13 remain. Without its pad,
    // the odd AIFF chunk makes the walk land one byte inside "COMM".
    const std::vector<Case> cases = {
        {"whole WAV", wav, true},
        {"data length beyond the file", patched(wav, 40, "\xF0\xFF\xFF\x7F"), false},
        {"fmt chunk of 8 bytes", patched(wav, 16, std::string("\x08\0\0\0", 4)), false},
        {"MS ADPCM without its coefficients", patched(wav, 20, std::string("\x02\0", 2)), false},
        {"no data chunk", wav.substr(0, 36), false},
        {"whole AIFF", aiff, true},
        {"AIFF cut before its samples", aiff.substr(0, 50), false},
        {"AIFF asking for more frames", patched(aiff, 22, std::string("\0\0\x10\0", 4)), false},
        // An odd-length chunk is followed by a pad byte, in the decoder's walk as in the file.
        {"AIFF with a padded odd-length chunk", aiff.substr(0, 12) + std::string("XTRA\0\0\0\x01z\0", 10) + aiff.substr(12), true},
        {"AIFF whose odd-length chunk lacks its pad", aiff.substr(0, 12) + std::string("XTRA\0\0\0\x01z", 9) + aiff.substr(12), false},
        {"Ogg", "OggS", true},
        {"VOC", audio_test::Voc(8000, 10), true},
        {"VOC sound block without samples", patched(voc, 27, std::string("\x02\0\0", 3)), false},
        {"VOC sound block past the end", patched(voc, 27, std::string("\x40\0\0", 3)), false},
        {"VOC sound after its end mark", voc + std::string("\x02\x01\0\0\x80", 5), false},
        {"VOC extended mono block", vocHead + std::string("\x08\x04\0\0\x40\x83\0\0", 8) + vocTail, false},
        {"VOC extended stereo block", vocHead + std::string("\x08\x04\0\0\x40\x83\0\x01", 8) + vocTail, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, kelvaron::DecoderSafe(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size()))
            << c.what;
}

TEST_F(SoundTest, MusicProbeNamesTrackerFormatsFromTheirSignatures)
{
    struct Case
    {
        std::string bytes;
        const char* name;
    };
    // The "SCRM" signature fills bytes 44 to 47, so 48 bytes is the shortest file that can hold
    // it, and 47 falls back to "MOD". That name is the fallback for whatever has no recognised
    // signature, even an empty file.
    const std::vector<Case> cases = {
        {audio_test::WithMagic("IMPM", 0, 200), "IT"},
        {audio_test::WithMagic("IMPM", 0, 4), "IT"},
        {audio_test::WithMagic("Extended Module: ", 0, 400), "XM"},
        {audio_test::WithMagic("SCRM", 44, 48), "S3M"},
        {audio_test::WithMagic("SCRM", 44, 47), "MOD"},   // cut inside the signature
        {audio_test::Mod("m", 0), "MOD"},
        {audio_test::WithMagic("MThd", 0, 60), "MOD"},    // MIDI
        {"", "MOD"},
        {"Extended", "MOD"},
    };
    for (const Case& c : cases)
    {
        WriteFile("m.bin", c.bytes);
        sAudioType info;
        std::memset(&info, 0x55, sizeof(info));
        ASSERT_EQ(1, ISoundFX->MusicInfo(0, "m.bin", &info)) << c.name;
        EXPECT_STREQ(c.name, info.name) << c.bytes.size();
        // For these formats the probe reports zeros instead of decoding parameters, and the 0x55
        // fill above proves that the zeros are really written.
        EXPECT_EQ(0, info.channels);
        EXPECT_EQ(0, info.format);
        EXPECT_EQ(0, info.frequency);
        EXPECT_EQ(c.bytes.size(), info.size);
    }
    sAudioType info{};
    ASSERT_GT(ISoundFX->MusicImport("m.dpf", "theme", Data("tone.ogg").c_str()), 0);
    ASSERT_EQ(1, ISoundFX->MusicInfo("m.dpf", "theme", &info));
    EXPECT_STREQ("OGG", info.name);
    EXPECT_EQ(22050, info.frequency);
    // Once the Ogg signature is seen, a broken stream is an error and does not fall back to "MOD".
    WriteFile("bad.ogg", "OggS but no stream follows");
    EXPECT_EQ(0, ISoundFX->MusicInfo(0, "bad.ogg", &info));
    EXPECT_NE(std::string::npos, LogBody().find("Error: music load failed.\n"));
}

} // namespace
