#ifndef KELVARON_TESTS_AUDIO_FIXTURES_H
#define KELVARON_TESTS_AUDIO_FIXTURES_H

// Tiny audio files built in memory (WAV, AIFF, VOC, a playable ProTracker
// module, tracker and MIDI headers) and a tap on what the mixer plays.
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>

namespace audio_test
{

inline void Le(std::string* s, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; i++)
        s->push_back(char((v >> (8 * i)) & 0xFF));
}

inline void Be(std::string* s, std::uint32_t v, int bytes)
{
    for (int i = bytes - 1; i >= 0; i--)
        s->push_back(char((v >> (8 * i)) & 0xFF));
}

// A 16-bit signed sine of `frames` frames, every channel alike.
inline std::string Sine16(int frames, int channels, int rate, bool bigEndian)
{
    std::string out;
    for (int i = 0; i < frames; i++)
    {
        int v = int(12000 * std::sin(2 * 3.14159265 * 440.0 * i / rate));
        for (int c = 0; c < channels; c++)
            bigEndian ? Be(&out, std::uint16_t(v), 2) : Le(&out, std::uint16_t(v), 2);
    }
    return out;
}

// RIFF/WAVE, PCM; bits 8 (unsigned samples) or 16.
inline std::string Wav(int rate, int channels, int bits, int frames)
{
    std::string data;
    if (bits == 16)
        data = Sine16(frames, channels, rate, false);
    else
        for (int i = 0; i < frames * channels; i++)
            data.push_back(char(128 + int(90 * std::sin(2 * 3.14159265 * 440.0 * (i / channels) / rate))));
    std::string w = "RIFF";
    Le(&w, std::uint32_t(36 + data.size()), 4);
    w += "WAVEfmt ";
    Le(&w, 16, 4);
    Le(&w, 1, 2);
    Le(&w, channels, 2);
    Le(&w, rate, 4);
    Le(&w, rate * channels * bits / 8, 4);
    Le(&w, channels * bits / 8, 2);
    Le(&w, bits, 2);
    w += "data";
    Le(&w, std::uint32_t(data.size()), 4);
    return w + data;
}

// FORM/AIFF, 16-bit big-endian samples; the rate as an 80-bit extended float.
inline std::string Aiff(int rate, int channels, int frames)
{
    std::string comm;
    Be(&comm, channels, 2);
    Be(&comm, frames, 4);
    Be(&comm, 16, 2);
    int exp = 0;
    while ((1u << (exp + 1)) <= unsigned(rate))
        exp++;
    Be(&comm, 16383 + exp, 2);
    std::uint64_t mant = std::uint64_t(rate) << (63 - exp);
    Be(&comm, std::uint32_t(mant >> 32), 4);
    Be(&comm, std::uint32_t(mant), 4);
    std::string ssnd;
    Be(&ssnd, 0, 4);
    Be(&ssnd, 0, 4);
    ssnd += Sine16(frames, channels, rate, true);
    std::string body = "AIFFCOMM";
    Be(&body, std::uint32_t(comm.size()), 4);
    body += comm + "SSND";
    Be(&body, std::uint32_t(ssnd.size()), 4);
    body += ssnd;
    std::string f = "FORM";
    Be(&f, std::uint32_t(body.size()), 4);
    return f + body;
}

// Creative Voice File with one 8-bit unsigned sound block.
inline std::string Voc(int rate, int frames)
{
    std::string v = "Creative Voice File\x1A";
    Le(&v, 26, 2);
    Le(&v, 0x010A, 2);
    Le(&v, 0x1129, 2);   // ~0x010A + 0x1234
    v.push_back(1);
    Le(&v, std::uint32_t(frames + 2), 3);
    v.push_back(char(256 - 1000000 / rate));
    v.push_back(0);
    for (int i = 0; i < frames; i++)
        v.push_back(char(128 + int(90 * std::sin(2 * 3.14159265 * 440.0 * i / rate))));
    v.push_back(0);
    return v;
}

// A four-channel ProTracker module: one looping square-wave sample, one
// pattern whose first row plays it on channel 0. `tone` varies the wave.
inline std::string Mod(const std::string& title, int tone)
{
    std::string m = title.substr(0, 20);
    m.resize(20, '\0');
    const int words = 32;
    for (int s = 0; s < 31; s++)
    {
        std::string h(22, '\0');
        if (s == 0)
        {
            Be(&h, words, 2);
            h.push_back(0);
            h.push_back(64);
            Be(&h, 0, 2);
            Be(&h, words, 2);
        }
        else
        {
            Be(&h, 0, 2);
            h.push_back(0);
            h.push_back(0);
            Be(&h, 0, 2);
            Be(&h, 1, 2);
        }
        m += h;
    }
    m.push_back(1);
    m.push_back(127);
    m += std::string(128, '\0');
    m += "M.K.";
    std::string pattern(64 * 4 * 4, '\0');
    const int period = 428;
    pattern[0] = char(period >> 8);
    pattern[1] = char(period & 0xFF);
    pattern[2] = char(1 << 4);
    m += pattern;
    for (int i = 0; i < words * 2; i++)
        m.push_back(char((i / (4 + tone)) % 2 ? 100 : -100));
    return m;
}

inline std::string WithMagic(const std::string& magic, std::size_t offset, std::size_t size)
{
    std::string s(size, 'x');
    s.replace(offset, magic.size(), magic);
    return s.substr(0, size);
}

// The loudest sample of the 16-bit buffers mixed since the last Reset.
class MixTap
{
public:
    void Install() { Mix_SetPostMix(&MixTap::Listen, this); }
    void Remove() { Mix_SetPostMix(0, 0); }
    void Reset()
    {
        peak_ = 0;
        buffers_ = 0;
    }
    int Peak() const { return peak_; }
    int Buffers() const { return buffers_; }
    // Waits (bounded, a watchdog only) until n more buffers were mixed.
    bool WaitBuffers(int n)
    {
        int target = buffers_ + n;
        for (int i = 0; i < 1000 && buffers_ < target; i++)
            SDL_Delay(5);
        return buffers_ >= target;
    }
    bool WaitSound()
    {
        for (int i = 0; i < 1000 && peak_ == 0; i++)
            SDL_Delay(5);
        return peak_ > 0;
    }

private:
    static void Listen(void* self, Uint8* stream, int len)
    {
        MixTap* t = static_cast<MixTap*>(self);
        int peak = 0;
        for (int i = 0; i + 1 < len; i += 2)
        {
            int v = std::abs(int(Sint16(stream[i] | (stream[i + 1] << 8))));
            peak = v > peak ? v : peak;
        }
        if (peak > t->peak_)
            t->peak_ = peak;
        t->buffers_++;
    }
    std::atomic<int> peak_{0};
    std::atomic<int> buffers_{0};
};

} // namespace audio_test

#endif
