// Packages side by side with zlib at level 6 on the same data: AddData and
// LoadBlock of 1 MB and 16 MB of text and of image pixels, Open of a 100 MB
// package (its CRC pass) against zlib's crc32, the package CRC and a plain
// read of the same bytes, LoadBlock of the first and the last of 10,000 small
// blocks, and adding 1,000 and 10,000 small blocks to a new package.
#include "Kelvaron.h"

#include "sdk/dpf/dpf_crc.h"

#include <benchmark/benchmark.h>
#include <zlib.h>
#ifdef KELVARON_BENCH_SDLIMAGE
#include <SDL_image.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

using Bytes = std::vector<unsigned char>;

// Depth-first search that appends to out the path of each file whose name ends in suffix.
// Recursive calls share the same vector, so max limits the total over the whole tree and not the
// files of one directory. A directory that can't be opened adds nothing.
void Walk(const std::string& dir, const std::string& suffix, std::vector<std::string>* out, std::size_t max)
{
    DIR* d = opendir(dir.c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    // Skipping names with a leading dot drops hidden files and also "." and "..", which would make
    // the recursion go round in circles.
    while (struct dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            names.push_back(e->d_name);
    // Closed before any subdirectory is entered, so a deep tree holds one directory handle at a
    // time.
    closedir(d);
    // readdir gives names in no fixed order; sorting makes the same tree yield the same files, and
    // so the same test data, in each run.
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
    {
        // Tested before every entry because a subdirectory just walked may have filled the list.
        if (out->size() >= max)
            return;
        std::string p = dir + "/" + n;
        struct stat st;
        // stat follows symbolic links, so a linked directory is walked too; a dangling link fails
        // here and is passed over.
        if (stat(p.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            Walk(p, suffix, out, max);
        else if (p.size() > suffix.size() && p.compare(p.size() - suffix.size(), suffix.size(), suffix) == 0)
            out->push_back(p);
    }
}

// Real text: the system's C and C++ headers, one after another.
Bytes TextData(std::size_t n)
{
    std::vector<std::string> files;
    Walk("/usr/include", ".h", &files, 20000);
    Bytes out;
    for (const std::string& f : files)
    {
        std::ifstream in(f, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        std::string t = s.str();
        out.insert(out.end(), t.begin(), t.end());
        if (out.size() >= n)
            break;
    }
    while (out.size() < n && !out.empty())   // a machine with few headers
        out.insert(out.end(), out.begin(), out.begin() + std::min(out.size(), n - out.size()));
    // Whole files are appended, so the last one usually overshoots and is cut here to exactly n
    // bytes. If no header was found at all, this yields n zero bytes.
    out.resize(n);
    return out;
}

// Image pixels as a game stores them: a 32-bit sprite atlas of real icons
// (the desktop's 512x512 icon set), one icon after another.
Bytes ImageData(std::size_t n)
{
    Bytes out;
#ifdef KELVARON_BENCH_SDLIMAGE
    std::vector<std::string> files;
    Walk("/usr/share/icons", ".png", &files, 4000);
    for (const std::string& f : files)
    {
        // The size is looked for anywhere in the path, so a directory named after it is enough.
        if (f.find("512x512") == std::string::npos && f.find("256x256") == std::string::npos)
            continue;
        SDL_Surface* s = IMG_Load(f.c_str());
        if (!s)
            continue;
        // The fields left at zero count as well: no palette, no bits lost in any channel, and a
        // blue shift of 0 that matches its mask. Every icon ends up in this one layout, whatever
        // its PNG format was.
        SDL_PixelFormat fmt = {};
        fmt.BitsPerPixel = 32;
        fmt.BytesPerPixel = 4;
        fmt.Rmask = 0x00FF0000;
        fmt.Gmask = 0x0000FF00;
        fmt.Bmask = 0x000000FF;
        fmt.Amask = 0xFF000000;
        fmt.Rshift = 16;
        fmt.Gshift = 8;
        fmt.Ashift = 24;
        SDL_Surface* c = SDL_ConvertSurface(s, &fmt, SDL_SWSURFACE);
        SDL_FreeSurface(s);
        if (!c)
            continue;
        for (int y = 0; y < c->h; y++)
        {
            // Rows are copied one by one without their padding, since pitch can be larger than the
            // 4 * w bytes of pixels.
            const unsigned char* row = static_cast<const unsigned char*>(c->pixels) + y * c->pitch;
            out.insert(out.end(), row, row + c->w * 4);
        }
        SDL_FreeSurface(c);
        if (out.size() >= n)
            break;
    }
#endif
    // Without icons: smooth gradients with sensor-like noise.
    unsigned x = 12345;
    for (std::size_t i = out.size(); i < n; i++)
    {
        x = x * 1103515245u + 12345u;
        // Four neighbouring bytes share a gradient value, which rises by one every 32 bytes and
        // starts over every 8192; the noise adds 0 to 7. The sum may pass 255 and wraps in the
        // cast: at i = 8188 the gradient is 2047 / 8 = 255, and noise of 3 gives 258, stored as 2.
        out.push_back(static_cast<unsigned char>(((i / 4) % 2048) / 8 + ((x >> 16) & 7)));
    }
    out.resize(n);
    return out;
}

// Builds the data on first use and keeps it, so benchmarks of the same kind and size work on
// identical bytes. Kind must be 0 or 1. Each kind has one slot for sizes up to 1 MB and one for
// larger sizes; asking for another size in the same slot replaces its contents, which an earlier
// reference then sees.
const Bytes& Data(int kind, std::size_t n)
{
    static Bytes cache[2][2];
    Bytes& b = cache[kind][n > (1u << 20)];
    if (b.size() != n)
        b = kind == 0 ? TextData(n) : ImageData(n);
    return b;
}

const char* KindName(int kind) { return kind == 0 ? "text" : "image"; }

// Fills a record that borrows the bytes of data instead of copying them, so data has to outlive
// the record's use. The name is cut to fit its field. The type is the "FILE" that the LoadBlock
// calls ask for.
DPF_BlockData Record(const char* name, unsigned char mode, const Bytes& data)
{
    DPF_BlockData r;
    std::memset(&r, 0, sizeof(r));
    std::snprintf(r.name, sizeof(r.name), "%s", name);
    std::snprintf(r.type, sizeof(r.type), "FILE");
    r.compression = mode;
    r.size = static_cast<unsigned int>(data.size());
    r.data = const_cast<unsigned char*>(data.data());
    return r;
}

void BM_DPF_AddData(benchmark::State& state)
{
    int kind = static_cast<int>(state.range(0));
    const Bytes& data = Data(kind, static_cast<std::size_t>(state.range(1)));
    int stored = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // A new package for each pass, so that every AddData meets an empty one. Creating and
        // closing it stay outside the measured time.
        int h = IStuffDPF->Create("bench_add.dpf");
        DPF_BlockData rec = Record("block", DPF_COMPRESSED, data);
        state.ResumeTiming();
        stored = IStuffDPF->AddData(h, &rec);
        state.PauseTiming();
        IStuffDPF->Close(h);
        state.ResumeTiming();
    }
    state.SetLabel(KindName(kind));
    // AddData's result from the last pass over the input size: 262144 for a 1 MB block would show
    // as 0.25.
    state.counters["ratio"] = static_cast<double>(stored) / static_cast<double>(data.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void BM_Zlib6_Compress(benchmark::State& state)
{
    int kind = static_cast<int>(state.range(0));
    const Bytes& data = Data(kind, static_cast<std::size_t>(state.range(1)));
    // compressBound is zlib's worst case for this length, so compress2 can't run out of room even
    // on data that doesn't shrink.
    Bytes out(compressBound(data.size()));
    uLongf n = 0;
    for (auto _ : state)
    {
        // compress2 reads n as the room available and overwrites it with the packed length.
        // Without this reset the second pass would offer only the first pass's result as room.
        n = out.size();
        compress2(out.data(), &n, data.data(), data.size(), 6);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(KindName(kind));
    state.counters["ratio"] = static_cast<double>(n) / static_cast<double>(data.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void BM_DPF_LoadBlock(benchmark::State& state)
{
    int kind = static_cast<int>(state.range(0));
    const Bytes& data = Data(kind, static_cast<std::size_t>(state.range(1)));
    // The block is read back through the handle that wrote it, so neither Open nor its CRC pass
    // enters the figures.
    int h = IStuffDPF->Create("bench_load.dpf");
    DPF_BlockData rec = Record("block", DPF_COMPRESSED, data);
    IStuffDPF->AddData(h, &rec);
    for (auto _ : state)
    {
        DPF_BlockData out;
        if (IStuffDPF->LoadBlock(h, "FILE", "block", &out) != static_cast<int>(data.size()))
            state.SkipWithError("LoadBlock failed");
        IStuffDPF->FreeBlock(&out);
    }
    IStuffDPF->Close(h);
    state.SetLabel(KindName(kind));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

void BM_Zlib6_Uncompress(benchmark::State& state)
{
    int kind = static_cast<int>(state.range(0));
    const Bytes& data = Data(kind, static_cast<std::size_t>(state.range(1)));
    Bytes packed(compressBound(data.size()));
    uLongf n = packed.size();
    compress2(packed.data(), &n, data.data(), data.size(), 6);
    for (auto _ : state)
    {
        // Allocated within the timed loop, to stand beside LoadBlock and FreeBlock, which are both
        // timed in the package's benchmark.
        Bytes out(data.size());
        uLongf m = out.size();
        if (uncompress(out.data(), &m, packed.data(), n) != Z_OK)
            state.SkipWithError("uncompress failed");
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(KindName(kind));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(data.size()));
}

// 104857600 bytes, the sum of the 100 blocks that MakeBigPackage writes. The rates of Open and of
// the plain read count these block bytes and leave the package's own headers out.
const std::size_t kBig = 100u << 20;

// A 100 MB package of 100 stored 1 MB blocks, made once.
void MakeBigPackage()
{
    // Both the Open and the plain read benchmark call this, so either can run first, or alone
    // under a filter, and the file is still written once.
    static bool made = false;
    if (made)
        return;
    made = true;
    // A private copy, because the loop changes its first byte; the bytes from Data are shared and
    // const.
    Bytes block = ImageData(1u << 20);
    int h = IStuffDPF->Create("bench_big.dpf");
    for (int i = 0; i < 100; i++)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "b%03d", i);
        // Gives each block different contents; i stays below 100 and fits the byte.
        block[0] = static_cast<unsigned char>(i);
        DPF_BlockData rec = Record(name, DPF_STORED, block);
        IStuffDPF->AddData(h, &rec);
    }
    IStuffDPF->Close(h);
}

void BM_DPF_Open100MB(benchmark::State& state)
{
    MakeBigPackage();
    for (auto _ : state)
    {
        int h = IStuffDPF->Open("bench_big.dpf");
        if (h <= 0)
            state.SkipWithError("Open failed");
        IStuffDPF->Close(h);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBig));
}

// The same bytes read from the page cache into memory, no checksum.
void BM_Read100MB(benchmark::State& state)
{
    MakeBigPackage();
    Bytes buf(1u << 20);
    for (auto _ : state)
    {
        int fd = open("bench_big.dpf", O_RDONLY);
        while (read(fd, buf.data(), buf.size()) > 0)
            benchmark::DoNotOptimize(buf.data());
        close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBig));
}

void BM_Zlib_Crc32_100MB(benchmark::State& state)
{
    Bytes buf(kBig, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, buf.data(), static_cast<uInt>(buf.size())));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBig));
}

// The package checksum as Open computes it, over memory.
void BM_PackageCrc32_100MB(benchmark::State& state)
{
    Bytes buf(kBig, 0x5A);
    for (auto _ : state)
        benchmark::DoNotOptimize(kelvaron::dpf::Crc32(0, buf.data(), buf.size()));
    // Same length and fill as the zlib benchmark above, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(kBig));
}

void MakeManyBlocks()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    Bytes small(100, 'x');
    int h = IStuffDPF->Create("bench_many.dpf");
    for (int i = 0; i < 10000; i++)
    {
        char name[32];
        // Five digits with leading zeros give the names block00000 to block09999, whose two ends
        // BM_DPF_LoadBlockOf10000 asks for by name.
        std::snprintf(name, sizeof(name), "block%05d", i);
        DPF_BlockData rec = Record(name, DPF_STORED, small);
        IStuffDPF->AddData(h, &rec);
    }
    IStuffDPF->Close(h);
}

// Opens the package once, untimed, and then loads the same block again and again. Arg 0 takes the
// first block added and arg 1 the last, so a gap between the two times shows what a block's
// position costs.
void BM_DPF_LoadBlockOf10000(benchmark::State& state)
{
    MakeManyBlocks();
    int h = IStuffDPF->Open("bench_many.dpf");
    const char* name = state.range(0) ? "block09999" : "block00000";
    for (auto _ : state)
    {
        DPF_BlockData out;
        // 100 is the size of every block that MakeManyBlocks stores.
        if (IStuffDPF->LoadBlock(h, "FILE", name, &out) != 100)
            state.SkipWithError("LoadBlock failed");
        IStuffDPF->FreeBlock(&out);
    }
    IStuffDPF->Close(h);
    state.SetLabel(state.range(0) ? "last" : "first");
}

// A new package filled with N blocks of 64 bytes and closed: every AddData
// looks for a block of the same name and type first and brings the header's
// CRC up to date. Linear growth: 10,000 blocks cost about 10 times 1,000.
void BM_DPF_AddSmallBlocks(benchmark::State& state)
{
    Bytes small(64, 'y');
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state)
    {
        int h = IStuffDPF->Create("bench_add.dpf");
        for (int i = 0; i < n; i++)
        {
            char name[32];
            std::snprintf(name, sizeof(name), "block%05d", i);
            DPF_BlockData rec = Record(name, DPF_STORED, small);
            if (IStuffDPF->AddData(h, &rec) <= 0)
                state.SkipWithError("AddData failed");
        }
        IStuffDPF->Close(h);
    }
    // Counted per block, so linear growth shows as about the same items per second for both values
    // of n.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * n);
}

// k1M sits exactly on the limit in Data and uses the first slot, k16M the second, so switching
// between the sizes doesn't rebuild the data.
const int64_t k1M = 1 << 20, k16M = 16 << 20;

// Four runs each: both kinds with both sizes, the kind as range(0) and the size as range(1).
BENCHMARK(BM_DPF_AddData)->ArgsProduct({{0, 1}, {k1M, k16M}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib6_Compress)->ArgsProduct({{0, 1}, {k1M, k16M}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DPF_LoadBlock)->ArgsProduct({{0, 1}, {k1M, k16M}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib6_Uncompress)->ArgsProduct({{0, 1}, {k1M, k16M}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DPF_Open100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zlib_Crc32_100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageCrc32_100MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DPF_LoadBlockOf10000)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DPF_AddSmallBlocks)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A writable array, since mkdtemp replaces the X characters in place. After the chdir, the
    // relative package names used above all land in this directory.
    char tmpl[] = "/tmp/kelvaron-bench-dpf-XXXXXX";
    if (!mkdtemp(tmpl) || chdir(tmpl) != 0)
        return 1;
    Kelvaron.Init(SDL_INIT_TIMER);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    Kelvaron.Quit();
    std::string cmd = std::string("rm -rf '") + tmpl + "'";
    // The path is absolute, so the removal works although the process still stands in that
    // directory. The exit status reflects the set-up and this removal, not the benchmark results.
    return std::system(cmd.c_str()) == 0 ? 0 : 1;
}
