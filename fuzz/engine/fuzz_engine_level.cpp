// Level and map-data parsing from outside bytes. The first byte picks the path:
//   0: the input is a level document, loaded into an engine with two slots;
//   1: CSV text into a 64-cell map;
//   2: base64 text, then inflated to at most 4 KiB (the zlib/gzip reader);
//   3: a "data" element of a map of the size given by the next two bytes.
#include "Kelvaron.h"
#include "Tools/TileEngine/ZOVA.h"
#include "Tools/TileEngine/ZOVA_codec.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{

bool Started()
{
    static bool started = [] {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ILogSystem.Init(0, 0, 0, 0);
        char dir[] = "/tmp/kelvaron-fuzz-XXXXXX";
        if (!mkdtemp(dir) || chdir(dir) != 0)
            return false;
        return Kelvaron.Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) == 1;
    }();
    return started;
}

void WriteInput(const char* path, const std::string& text)
{
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

void Level(const std::string& text)
{
    WriteInput("level.zvl", text);
    cZOVA engine;
    engine.SetLogMode(0);
    if (engine.Init(2, "fuzz") == 1)
        engine.LoadLevel("level.zvl", nullptr, nullptr);
}

void DataElement(int rows, int columns, const std::string& text)
{
    WriteInput("data.xml", "<data encoding=\"base64\" compression=\"zlib\">" + text + "</data>");
    int h = Kelvaron.XMLOpen("data.xml");
    if (h <= 0)
        return;
    if (Kelvaron.XMLNodeFirst(h) == 1)
    {
        cZOVA_MapBase map(rows, columns);
        map.SetCellWidth(8);
        map.SetCellHeight(8);
        map.ReadXML(h, 1);
    }
    Kelvaron.XMLClose(h);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || !Started())
        return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4)
    {
    case 0:
        Level(text);
        break;
    case 1:
    {
        std::uint32_t cells[64];
        zova::ReadCsv(text.c_str(), cells, 64);
        break;
    }
    case 2:
    {
        std::vector<std::uint8_t> bytes = zova::DecodeBase64(text.c_str()), out;
        zova::Inflate(bytes.data(), bytes.size(), 4096, &out);
        break;
    }
    default:
        if (text.size() >= 2)
            DataElement(1 + std::uint8_t(text[0]) % 64, 1 + std::uint8_t(text[1]) % 64, text.substr(2));
        break;
    }
    return 0;
}
