// A "BUT" payload from untrusted bytes made into a widget and run. Input:
// byte 0 picks the tile set (bit 0..1) and the master flag (bit 2); bytes 1..24
// are the payload; the rest are mouse frames (x, y, buttons) fed to the
// widget's update and draw. Tile sets: 1 × 1, 50 × 20 (a slider without
// travel) and 300 × 40, with a 10 × 10 press tile.
#include "Kelvaron.h"
#include "sdk/gui/Kelvaron_IButton_codec.h"

#include <SDL.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{

const char* const kSets[3] = {"a", "b", "c"};
const int kSizes[3][2] = {{1, 1}, {50, 20}, {300, 40}};

void StoreTile(int dpf, const char* name, const char* suffix, int w, int h)
{
    char block[32];
    std::snprintf(block, sizeof(block), "%s%s", name, suffix);
    SDL_Surface* s = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(s, 0, 0x405060);
    Kelvaron_CTile t;
    t.Create(s, block);
    t.Save(dpf, "TILB2");
    SDL_FreeSurface(s);
}

int Setup()
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ILogSystem.Init(0, 0, 0, 0);
    if (Kelvaron.Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 1)
        std::abort();
    Kelvaron.screen = SDL_SetVideoMode(320, 240, 32, SDL_SWSURFACE);
    char path[] = "/tmp/fuzz_button_XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    int dpf = IStuffDPF->Create(path);
    for (int i = 0; i < 3; i++)
    {
        int w = kSizes[i][0], h = kSizes[i][1];
        StoreTile(dpf, kSets[i], "_n", w, h);
        StoreTile(dpf, kSets[i], "_s", w, h);
        StoreTile(dpf, kSets[i], "_p", 10, 10);
        StoreTile(dpf, kSets[i], "_o", w, h);
    }
    return dpf;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int dpf = Setup();
    if (size < 1)
        return 0;
    IButtonNew n = {};
    if (!kelvaron::DecodeButtonNew(data + 1, size - 1, &n))
        return 0;
    int master = (data[0] >> 2) & 1;
    int id = IButton->Create(&n, kSets[(data[0] & 3) % 3], static_cast<unsigned char>(master), dpf);
    if (id < 0)
        return 0;
    int target = master ? IButton->Clone(id) : id;
    for (std::size_t at = 1 + kelvaron::kButtonBlockSize; at + 3 <= size; at += 3)
    {
        Kelvaron.mousePrevButtons = Kelvaron.mouseButtons;
        Kelvaron.mouseX = static_cast<std::int8_t>(data[at]) * 3;
        Kelvaron.mouseY = static_cast<std::int8_t>(data[at + 1]);
        Kelvaron.mouseButtons = data[at + 2] & 7;
        if (data[at + 2] & 0x80)
            IButton->SetState(target, 1 << ((data[at + 2] >> 3) % 5));
        kelvaron::UpdateWidgets();
        Kelvaron.RenderNeeded(1);
        IButton->Draw();
    }
    IButton->Remove(target);
    IButton->RemoveMaster(-1);
    return 0;
}
