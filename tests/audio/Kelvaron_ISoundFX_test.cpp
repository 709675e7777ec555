/*
 * Exercises the sound interface through return codes, log text and the level that Listen() reports
 * for the mixed output. LibraryTest cases start with sound closed and cover calls before Init and
 * the opening itself; SoundTest cases start with the device open at 22050 Hz, 16 bit, stereo.
 * Sounds and music live in two slot tables, and a load returns the lowest free slot, so expected
 * ids such as 0, 1 and 2 hold only while the tables start out empty. Test files are generated in
 * the working directory, apart from an OGG taken from the test data.
 */
#include "audio/SoundTestSupport.h"

#include <functional>
#include <vector>

using audio_test::SoundTest;
using kelvaron_test::LibraryTest;
using kelvaron_test::WriteFile;

namespace
{

TEST_F(LibraryTest, SoundCallsBeforeInitFailAndChangeNothing)
{
    // The file exists and is well formed, so SoundLoad and SoundImport below fail because sound is
    // closed, not for want of a source.
    WriteFile("a.wav", audio_test::Wav(22050, 1, 16, 100));
    sAudioType info{};
    EXPECT_EQ(0, ISoundFX->Initialized());
    struct Case
    {
        // Label printed when a row fails; every row shares one EXPECT_EQ, so without it the report
        // would not tell the calls apart.
        const char* call;
        std::function<int()> run;
        int expected;
    };
    // The failure value differs by call: those returning an id, a channel or a volume give -1,
    // while the yes/no kind give 0. MusicFadeOut gives 0 although ChannelFadeOut gives -1, so
    // callers cannot test both alike.
    const std::vector<Case> cases = {
        {"SoundLoad", [] { return ISoundFX->SoundLoad("a.wav"); }, -1},
        {"MusicLoad", [] { return ISoundFX->MusicLoad("a.wav"); }, -1},
        {"SoundPlay", [] { return ISoundFX->SoundPlay(-1, 0, 0); }, -1},
        {"MusicPlay", [] { return ISoundFX->MusicPlay(0, 0); }, -1},
        {"ChannelFadeIn", [] { return ISoundFX->ChannelFadeIn(-1, 0, 0, 10); }, -1},
        {"MusicFadeIn", [] { return ISoundFX->MusicFadeIn(0, 0, 10); }, -1},
        {"ChannelFadeOut", [] { return ISoundFX->ChannelFadeOut(-1, 10); }, -1},
        {"MusicFadeOut", [] { return ISoundFX->MusicFadeOut(10); }, 0},
        {"AllocateChannels", [] { return ISoundFX->AllocateChannels(4); }, -1},
        {"ChannelGetVolume", [] { return ISoundFX->ChannelGetVolume(-1); }, -1},
        {"IsPlaying", [] { return ISoundFX->IsPlaying(); }, 0},
        {"IsPlaying(channel)", [] { return ISoundFX->IsPlaying(0); }, 0},
        {"SoundImport", [] { return ISoundFX->SoundImport("p.dpf", "a", "a.wav"); }, 0},
        {"SoundInfo", [&] { return ISoundFX->SoundInfo(0, "a.wav", &info); }, 0},
        {"Export", [] { return ISoundFX->Export("p.dpf", "a", 0, "b.wav"); }, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.run()) << c.call;
    // access() returns nonzero when a path does not exist, so the failed import and export left no
    // empty pack or output file behind.
    EXPECT_NE(0, access("p.dpf", F_OK));
    EXPECT_NE(0, access("b.wav", F_OK));
}

// Init() without arguments reads the global Kelvaron fields and has three outcomes here: 0 when
// sound is disabled, 255 when the device refuses the settings, 1 when it opened.
TEST_F(LibraryTest, InitFromTheSettingsOpensTheDeviceWithTheirValues)
{
    Kelvaron.enable = 0;
    EXPECT_EQ(0, ISoundFX->Init());
    EXPECT_EQ(0, ISoundFX->Initialized());

    Kelvaron.enable = 1;
    Kelvaron.mode = 3;   // SDL opens 1, 2, 4 or 6 channels only
    // 255 is nonzero, so success has to be tested as 1 and not as plain truth; Initialized() stays
    // 0.
    EXPECT_EQ(255, ISoundFX->Init());
    EXPECT_EQ(0, ISoundFX->Initialized());

    Kelvaron.mode = 1;
    // The setting is a bit count here: 8 must come back from the device as AUDIO_S8.
    Kelvaron.format = 8;
    Kelvaron.frequency = 22050;
    // The two volumes differ on purpose for the check: if music and channels were swapped, 40 and
    // 50 would come back the wrong way round.
    Kelvaron.musicvol = 40;
    Kelvaron.soundvol = 50;
    EXPECT_EQ(1, ISoundFX->Init());
    int frequency = 0, channels = 0;
    unsigned short format = 0;
    EXPECT_NE(0, ISoundFX->QuerySpec(&frequency, &format, &channels));
    EXPECT_EQ(22050, frequency);
    EXPECT_EQ(AUDIO_S8, format);
    EXPECT_EQ(1, channels);
    EXPECT_EQ(40, ISoundFX->MusicGetVolume());
    EXPECT_EQ(50, ISoundFX->ChannelGetVolume(0));

    ISoundFX->Quit();
    EXPECT_EQ(0, ISoundFX->Initialized());
    EXPECT_EQ(0, ISoundFX->QuerySpec(&frequency, &format, &channels));
    // These fields sit in a global object, so whatever is written here is what code running later
    // in the same process reads.
    Kelvaron.enable = 0;
    Kelvaron.format = 32776;
    Kelvaron.frequency = 11025;
    Kelvaron.musicvol = Kelvaron.soundvol = 128;
}

TEST_F(SoundTest, AudioInfoReportsTheOpenDeviceAndAClosedOne)
{
    Kelvaron.AudioInfo();
    // The leading newline pins the match to the start of a log line. The driver is SDL's dummy
    // one, which needs no sound hardware.
    EXPECT_NE(std::string::npos, LogBody().find("\n   -> Driver: dummy\n"));
    EXPECT_NE(std::string::npos, LogBody().find("   -> Frequency: 22050Hz - Format: 16bit - Mode: Stereo\n"));
    ISoundFX->Quit();
    Kelvaron.AudioInfo();
    EXPECT_NE(std::string::npos, LogBody().find(" . Audio subsystem info: Audio subsystem was not initiated.\n"));
}

TEST_F(SoundTest, APlayedSoundIsHeardSilencedByStopAndQuieterAfterAVolumeChange)
{
    // One second of tone: 22050 samples at 22050 Hz.
    WriteFile("tone.wav", audio_test::Wav(22050, 1, 16, 22050));
    int id = ISoundFX->SoundLoad("tone.wav");
    ASSERT_EQ(0, id);
    // Silence before playing is the baseline that lets the later levels be credited to this sound
    // alone.
    EXPECT_EQ(0, Listen());
    // Channel -1 asks for any free channel, and -1 loops repeat without end, so the sound cannot
    // run out between the Listen() calls.
    int channel = ISoundFX->SoundPlay(-1, id, -1);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(1, ISoundFX->IsPlaying(channel));
    int loud = Listen();
    EXPECT_GT(loud, 5000);

    // The setter returns the previous volume, here the full 128. 32 is a quarter of that, so a
    // level of 8000 should drop to about 2000; the check below asks only for less than a third,
    // which leaves room for variation.
    EXPECT_EQ(128, ISoundFX->SoundVolume(id, 32));
    EXPECT_EQ(32, ISoundFX->SoundGetVolume(id));
    int quiet = Listen();
    EXPECT_GT(quiet, 0);
    EXPECT_LT(quiet * 3, loud);

    ISoundFX->ChannelPause(channel);
    EXPECT_EQ(1, ISoundFX->ChannelIsPaused(channel));
    EXPECT_EQ(0, Listen());
    ISoundFX->ChannelResume(channel);
    EXPECT_GT(Listen(), 0);

    // The channel is stopped before the sound is freed, so the mixer is no longer reading the
    // samples at that point.
    ISoundFX->ChannelStop(channel);
    EXPECT_EQ(0, ISoundFX->IsPlaying(channel));
    EXPECT_EQ(0, Listen());
    ISoundFX->SoundFree(id);
}

TEST_F(SoundTest, ChannelVolumeAndFadeInReachTheMixer)
{
    WriteFile("tone.wav", audio_test::Wav(22050, 2, 16, 22050));
    int id = ISoundFX->SoundLoad("tone.wav");
    ASSERT_GE(id, 0);
    // A named channel is returned as it was given. The fade lasts 1 ms, so the level is
    // practically full by the time Listen() measures it.
    ASSERT_EQ(3, ISoundFX->ChannelFadeIn(3, id, -1, 1));
    int loud = Listen();
    EXPECT_GT(loud, 5000);
    // Channel -1 sets all channels at once, which is why channel 3 then reads 16. That is an
    // eighth of 128, so a level of 8000 falls to about 1000, and four times that still stays below
    // the first one.
    EXPECT_EQ(128, ISoundFX->ChannelVolume(-1, 16));
    EXPECT_EQ(16, ISoundFX->ChannelGetVolume(3));
    EXPECT_LT(Listen() * 4, loud);
    // The result counts the channels that began to fade. The fade advances only as the mixer fills
    // buffers, hence the wait before silence is expected.
    EXPECT_EQ(1, ISoundFX->ChannelFadeOut(3, 1));
    tap.WaitBuffers(4);
    EXPECT_EQ(0, Listen());
    ISoundFX->SoundFree(id);
}

TEST_F(SoundTest, IdsOutsideTheTablesOrEmptyFailLikeAnEmptySlot)
{
    WriteFile("tone.wav", audio_test::Wav(22050, 1, 16, 500));
    ASSERT_EQ(0, ISoundFX->SoundLoad("tone.wav"));
    // With only slot 0 filled, these are an id below the table, an empty slot, the first id past
    // the 256 slots and one far past them. All must give the same -1.
    for (int id : {-1, 1, 256, 100000})
    {
        EXPECT_EQ(-1, ISoundFX->SoundPlay(-1, id, 0)) << id;
        EXPECT_EQ(-1, ISoundFX->ChannelFadeIn(-1, id, 0, 10)) << id;
        EXPECT_EQ(-1, ISoundFX->SoundVolume(id, 10)) << id;
        EXPECT_EQ(-1, ISoundFX->SoundGetVolume(id)) << id;
    }
    // No music is loaded, so 0 is an empty slot here, and 32 is the first id past the music table.
    for (int id : {-1, 0, 32, 100000})
    {
        EXPECT_EQ(-1, ISoundFX->MusicPlay(id, 0)) << id;
        EXPECT_EQ(-1, ISoundFX->MusicFadeIn(id, 0, 10)) << id;
    }
    // Channels SDL_mixer does not have are refused, not indexed.
    EXPECT_EQ(-1, ISoundFX->SoundPlay(-2, 0, 0));
    // -1 already means all channels, so -7 is used to get a negative number without a meaning.
    EXPECT_EQ(-1, ISoundFX->ChannelVolume(-7, 10));
    ISoundFX->ChannelStop(-7);
    ISoundFX->SoundFree(256);
    ISoundFX->MusicFree(32);
    ISoundFX->SoundFree(-1);
    // Slot 0 must have survived the out-of-range stops and frees above; once it is freed itself,
    // it reads like any empty slot.
    EXPECT_EQ(128, ISoundFX->SoundGetVolume(0));
    ISoundFX->SoundFree(0);
    EXPECT_EQ(-1, ISoundFX->SoundGetVolume(0));
}

TEST_F(SoundTest, TheTablesHold256SoundsAnd32MusicAndReuseFreedSlots)
{
    WriteFile("tone.wav", audio_test::Wav(22050, 1, 16, 10));
    WriteFile("song.mod", audio_test::Mod("song", 0));
    // Ten samples per sound keep 256 loaded copies small. Each load must return the next slot in
    // order.
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(i, ISoundFX->SoundLoad("tone.wav"));
    EXPECT_EQ(-1, ISoundFX->SoundLoad("tone.wav"));
    EXPECT_NE(std::string::npos,
              LogBody().find(" . [ISoundFX] Warning: reached maximum limit of sound objects opened(256)\n"));
    for (int i = 0; i < 32; i++)
        ASSERT_EQ(i, ISoundFX->MusicLoad("song.mod"));
    EXPECT_EQ(-1, ISoundFX->MusicLoad("song.mod"));
    EXPECT_NE(std::string::npos,
              LogBody().find(" . [ISoundFX] Warning: reached maximum limit of music objects opened(32)\n"));
    // One slot is freed in the middle of each full table, so 77 and 9 are the only ids the next
    // loads can return.
    ISoundFX->SoundFree(77);
    ISoundFX->MusicFree(9);
    EXPECT_EQ(77, ISoundFX->SoundLoad("tone.wav"));
    EXPECT_EQ(9, ISoundFX->MusicLoad("song.mod"));
    for (int i = 0; i < 256; i++)
        ISoundFX->SoundFree(i);
    for (int i = 0; i < 32; i++)
        ISoundFX->MusicFree(i);
}

TEST_F(SoundTest, ModulesOpenOneAtATimeAndPlayAgainAfterAnother)
{
    WriteFile("a.mod", audio_test::Mod("a", 0));
    WriteFile("b.mod", audio_test::Mod("b", 3));
    int a = ISoundFX->MusicLoad("a.mod");
    int b = ISoundFX->MusicLoad("b.mod");
    int ogg = ISoundFX->MusicLoad(Data("tone.ogg").c_str());
    ASSERT_EQ(0, a);
    ASSERT_EQ(1, b);
    ASSERT_EQ(2, ogg);
    // Each play of a closed module opens it from the start of its bytes.
    for (int id : {a, b, a, ogg, b})
    {
        ASSERT_EQ(0, ISoundFX->MusicPlay(id, -1)) << id;
        EXPECT_EQ(1, ISoundFX->IsPlaying()) << id;
        EXPECT_GT(Listen(), 0) << id;
    }
    ISoundFX->MusicPause();
    EXPECT_EQ(1, ISoundFX->MusicIsPaused());
    EXPECT_EQ(0, Listen());
    ISoundFX->MusicResume();
    ISoundFX->MusicStop();
    EXPECT_EQ(0, ISoundFX->IsPlaying());
    EXPECT_EQ(0, ISoundFX->MusicFadeIn(a, 0, 1));
    ISoundFX->MusicFree(a);   // freeing the playing module halts it
    EXPECT_EQ(0, ISoundFX->IsPlaying());
    ISoundFX->MusicFree(b);
    ISoundFX->MusicFree(ogg);
}

TEST_F(SoundTest, LoadErrorsAreLoggedAndAddNothing)
{
    // Both files begin with the magic bytes of a real format, so recognising the first four bytes
    // is not enough to accept a file.
    WriteFile("junk.wav", "RIFFjunk");
    WriteFile("junk.ogg", "OggS and then nothing of a stream");
    EXPECT_EQ(-1, ISoundFX->SoundLoad("missing.wav"));
    EXPECT_EQ(-1, ISoundFX->SoundLoad("junk.wav"));
    // SDL_mixer's AIFF decoder would loop forever on the first, and allocate
    // what the header claims on the second.
    std::string aiff = audio_test::Aiff(22050, 1, 1000);
    WriteFile("cut.aif", aiff.substr(0, 100));
    WriteFile("short.aif", aiff.substr(0, aiff.size() - 2));
    EXPECT_EQ(-1, ISoundFX->SoundLoad("cut.aif"));
    EXPECT_EQ(-1, ISoundFX->SoundLoad("short.aif"));
    // SDL's converter overruns its step table far from the device's rate,
    // and never ends from a rate of 0.
    WriteFile("slow.wav", audio_test::Wav(1000, 1, 16, 100));
    WriteFile("still.wav", audio_test::Wav(0, 1, 16, 100));
    // The device runs at 22050 Hz: 8000 Hz needs a factor of about 2.8 and is accepted, while 1000
    // Hz needs about 22 and is refused.
    WriteFile("phone.wav", audio_test::Wav(8000, 1, 8, 100));
    EXPECT_EQ(-1, ISoundFX->SoundLoad("slow.wav"));
    EXPECT_EQ(-1, ISoundFX->SoundLoad("still.wav"));
    EXPECT_NE(std::string::npos, LogBody().find("unsupported sample rate (1000 Hz)"));
    // Getting id 0 after all those failures shows that none of them used up a slot.
    EXPECT_EQ(0, ISoundFX->SoundLoad("phone.wav"));
    ISoundFX->SoundFree(0);
    // The same bytes uncut do load, so the two refusals above come from the missing data and not
    // from the format.
    WriteFile("whole.aif", aiff);
    EXPECT_EQ(0, ISoundFX->SoundLoad("whole.aif"));
    ISoundFX->SoundFree(0);
    EXPECT_EQ(-1, ISoundFX->MusicLoad("missing.ogg"));
    EXPECT_EQ(-1, ISoundFX->MusicLoad("junk.ogg"));
    std::string log = LogBody();
    EXPECT_NE(std::string::npos, log.find(" . [ISoundFX->SoundLoad('missing.wav')] Error: sound not found.\n"));
    // The match stops at the bracket because the text after it is the library's own error message.
    EXPECT_NE(std::string::npos, log.find(" . [ISoundFX->SoundLoad('junk.wav')] Error: loading from RWops failed ("));
    EXPECT_NE(std::string::npos, log.find(" . [ISoundFX->MusicLoad('missing.ogg')] Error: music not found.\n"));
    EXPECT_NE(std::string::npos, log.find(" . [ISoundFX->MusicLoad('junk.ogg')] Error: music format unknown ('"));
    WriteFile("tone.wav", audio_test::Wav(22050, 1, 16, 10));
    EXPECT_EQ(0, ISoundFX->SoundLoad("tone.wav"));
    EXPECT_EQ(0, ISoundFX->MusicLoad(Data("tone.ogg").c_str()));
    ISoundFX->SoundFree(0);
    ISoundFX->MusicFree(0);
}

TEST_F(SoundTest, QuitReportsSoundsAndMusicLeftLoaded)
{
    WriteFile("tone.wav", audio_test::Wav(22050, 1, 16, 10));
    ASSERT_EQ(0, ISoundFX->SoundLoad("tone.wav"));
    ASSERT_EQ(1, ISoundFX->SoundLoad("tone.wav"));
    ASSERT_EQ(0, ISoundFX->MusicLoad(Data("tone.ogg").c_str()));
    // The tap comes off first, because Kelvaron.Quit() takes down the sound interface it listens
    // to.
    tap.Remove();
    Kelvaron.Quit();
    std::string log = LogBody();
    // Two sounds against one music keep the counts distinct, so mixing up the tables would show in
    // the log.
    EXPECT_NE(std::string::npos, log.find(" . [ISoundFX] Warning! your application has left 2 sounds without deleting."));
    EXPECT_NE(std::string::npos, log.find(" . [ISoundFX] Warning! your application has left 1 music without deleting."));
    EXPECT_NE(std::string::npos, log.find(" . [ISoundFX] Interfaz deleted.\n"));
}

} // namespace
