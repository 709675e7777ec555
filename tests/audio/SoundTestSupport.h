#ifndef KELVARON_TESTS_SOUND_SUPPORT_H
#define KELVARON_TESTS_SOUND_SUPPORT_H

// The library started with the mixer open on SDL's dummy audio driver, 16-bit
// stereo at 22050 Hz, and a tap on what it plays.
#include "audio/AudioFixtures.h"
#include "support/TestSupport.h"

namespace audio_test
{

class SoundTest : public kelvaron_test::LibraryTest
{
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        ASSERT_EQ(1, ISoundFX->Init(22050, AUDIO_S16LSB, 2, 512));
        tap.Install();
    }
    void TearDown() override
    {
        tap.Remove();
        LibraryTest::TearDown();
    }
    // Peak of a few buffers mixed from now on.
    int Listen()
    {
        tap.WaitBuffers(2);   // a buffer already being mixed
        tap.Reset();
        tap.WaitBuffers(3);
        return tap.Peak();
    }
    std::string Data(const char* name) const { return std::string(KELVARON_TEST_DATA) + "/audio/" + name; }
    MixTap tap;
};

} // namespace audio_test

#endif
