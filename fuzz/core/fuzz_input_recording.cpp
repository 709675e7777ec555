// Checks the input bytes as an input recording and, when it would replay,
// walks its frames and events the way a replay reads them.
#include "sdk/core/Kelvaron_Main_input_codec.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kelvaron::InputRecordingInfo info;
    kelvaron::InputParse result = kelvaron::InputParseRecording(data, size, &info);
    if (result != kelvaron::kInputComplete && result != kelvaron::kInputCutOff)
        return 0;
    if (info.end > size || info.end < kelvaron::kInputHeaderSize)
        abort();
    kelvaron::ByteReader in(data, info.end);
    in.Seek(kelvaron::kInputHeaderSize);
    SDL_Event ev;
    for (std::uint32_t f = 0; f < info.frames; f++)
    {
        unsigned count = 0;
        if (!kelvaron::InputDecodeFrameStart(in, &count))
            abort();   // the check above let a frame through that a replay cannot read
        for (unsigned i = 0; i < count; i++)
        {
            if (!kelvaron::InputDecodeEvent(in, &ev))
                abort();
            // A replay indexes its key array with the symbol.
            bool key = ev.type == SDL_KEYDOWN || ev.type == SDL_KEYUP;
            if (key && ev.key.keysym.sym >= kelvaron::kInputKeys)
                abort();
        }
    }
    if (in.pos() != info.end)
        abort();
    return 0;
}
