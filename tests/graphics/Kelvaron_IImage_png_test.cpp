/*
 * Loads the PNG conformance images through the library and compares each with libpng's own
 * decoding. The file names come from a directory scan and become the test parameters. For a
 * readable image, the reference is expanded to RGBA, the expected surface depth is worked out from
 * the PNG's colour type and transparency, and pixels are compared after the colour key is applied.
 * Files whose names start with x must fail to load with a fixed error text.
 */
#include "GraphicsTestSupport.h"
#include "support/TestSupport.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <dirent.h>
#include <vector>

namespace
{

using kelvaron_test::GetPixel;

// The conformance suite ships with the tests (tests/data/pngsuite, with its licence).
const std::string kSuite = std::string(KELVARON_TEST_DATA) + "/pngsuite/";

// Returns names without the extension, since they also serve as test names. A directory that can't
// be opened gives an empty list and so no parameterised tests, a gap that SuiteIsPresent turns
// into a failure.
std::vector<std::string> SuiteFiles()
{
    std::vector<std::string> names;
    if (DIR* d = opendir(kSuite.c_str()))
    {
        while (dirent* e = readdir(d))
        {
            std::string n = e->d_name;
            // The length test keeps the subtraction from wrapping on short names and leaves at
            // least one character for the name[0] check in the test.
            if (n.size() > 4 && n.compare(n.size() - 4, 4, ".png") == 0 && n != "PngSuite.png")
                names.push_back(n.substr(0, n.size() - 4));
        }
        closedir(d);
    }
    // readdir promises no order; sorting keeps the test order the same everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

// libpng's own decoding of a file, every format expanded to 8-bit RGBA.
struct Reference
{
    png_uint_32 width = 0, height = 0;
    int colorType = 0, bitDepth = 0;
    bool trns = false;
    bool binaryPaletteKey = false;   // tRNS of a palette: one 0 entry, all others 255
    std::vector<png_byte> rgba;
};

// Lives in ReferenceDecode's frame, outside the function that calls setjmp, so the handles and the
// row vector are still valid for cleanup after libpng jumps out on an error.
struct ReferenceRead
{
    png_structp png;
    png_infop info;
    std::FILE* file;
    std::vector<png_bytep> rows;
};

void ReadReferenceHeader(ReferenceRead* r, Reference* out)
{
    png_init_io(r->png, r->file);
    png_read_info(r->png, r->info);
    png_get_IHDR(r->png, r->info, &out->width, &out->height, &out->bitDepth, &out->colorType, 0, 0, 0);
    // Transparency and the header fields are read before the transforms below, because
    // png_read_update_info changes the info to describe the converted output.
    out->trns = png_get_valid(r->png, r->info, PNG_INFO_tRNS) != 0;
    if (out->trns && out->colorType == PNG_COLOR_TYPE_PALETTE)
    {
        png_bytep t;
        int n;
        png_get_tRNS(r->png, r->info, &t, &n, 0);
        // Alphas {255, 0, 255} pass, with 1 zero and 2 opaque out of 3. {0, 0, 255} fails on two
        // zeros and {0, 128} on the graded entry. A table with no zero at all passes too.
        int zeros = int(std::count(t, t + n, 0)), opaque = int(std::count(t, t + n, 255));
        out->binaryPaletteKey = zeros <= 1 && zeros + opaque == n;
    }
    png_set_expand(r->png);
    png_set_strip_16(r->png);
    png_set_gray_to_rgb(r->png);
    // Adds an opaque alpha byte to images that have no alpha after the expansion, which brings
    // every row to 4 bytes a pixel, the size DecodeReference allocates.
    png_set_add_alpha(r->png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(r->png);
    png_read_update_info(r->png, r->info);
}

bool DecodeReference(ReferenceRead* r, Reference* out)
{
    // An error in any libpng call below returns here a second time. Everything allocated belongs
    // to the caller's structures, so leaving at this point skips no cleanup.
    if (setjmp(png_jmpbuf(r->png)))
        return false;
    ReadReferenceHeader(r, out);
    // Sized once the header is known. The row pointers point into this buffer, so it must not be
    // resized after they are set.
    out->rgba.resize(std::size_t(out->width) * out->height * 4);
    r->rows.resize(out->height);
    for (png_uint_32 y = 0; y < out->height; y++)
        r->rows[y] = out->rgba.data() + std::size_t(y) * out->width * 4;
    png_read_image(r->png, r->rows.data());
    return true;
}

bool ReferenceDecode(const std::string& path, Reference* out)
{
    ReferenceRead r = {};
    r.file = std::fopen(path.c_str(), "rb");
    if (!r.file)
        return false;
    r.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
    r.info = png_create_info_struct(r.png);
    bool ok = DecodeReference(&r, out);
    // Reached on success and failure alike, since DecodeReference reports errors by its return
    // value.
    png_destroy_read_struct(&r.png, &r.info, 0);
    std::fclose(r.file);
    return ok;
}

// Depth the loader gives each kind of PNG: palettes and grey stay 8-bit
// (a palette with graded transparency becomes RGBA), colour is 24 or 32.
int ExpectedDepth(const Reference& ref)
{
    switch (ref.colorType)
    {
    // Transparency that one colour key can express keeps the palette at 8 bits; a second clear
    // entry or a graded one needs real alpha.
    case PNG_COLOR_TYPE_PALETTE: return ref.trns && !ref.binaryPaletteKey ? 32 : 8;
    case PNG_COLOR_TYPE_GRAY: return 8;
    case PNG_COLOR_TYPE_RGB: return 24;
    default: return 32;
    }
}

// First pixel whose RGBA (alpha 0 where the colour key matches) differs.
std::string FirstDifference(SDL_Surface* s, const Reference& ref)
{
    for (int y = 0; y < s->h; y++)
        for (int x = 0; x < s->w; x++)
        {
            Uint32 v = GetPixel(s, x, y);
            Uint8 c[4];
            SDL_GetRGBA(v, s->format, &c[0], &c[1], &c[2], &c[3]);
            // SDL reports alpha 255 for formats without an alpha mask, so in 8-bit and 24-bit
            // surfaces a key match is the way a pixel becomes transparent here.
            if ((s->flags & SDL_SRCCOLORKEY) && v == s->format->colorkey)
                c[3] = 0;
            // The index uses the surface width, so both images must have the same size. In a
            // 32-pixel-wide image, pixel (3, 2) starts at byte (2 * 32 + 3) * 4 = 268.
            const png_byte* want = &ref.rgba[(std::size_t(y) * s->w + x) * 4];
            bool transparent = c[3] == 0 && want[3] == 0;   // colour under full transparency is free
            if (!transparent && std::memcmp(c, want, 4) != 0)
                return "pixel " + std::to_string(x) + "," + std::to_string(y);
        }
    return std::string();
}

// WithParamInterface adds the parameter to a fixture that already has its own base class.
class PngSuite : public kelvaron_test::LibraryTest, public ::testing::WithParamInterface<std::string>
{
};

TEST_P(PngSuite, DecodesLikeLibpngOrFailsCleanly)
{
    const std::string name = GetParam();
    const std::string path = kSuite + name + ".png";
    SDL_Surface* s = IImage->LoadPNG(path.c_str());
    if (name[0] == 'x')
    {
        EXPECT_EQ(nullptr, s);
        EXPECT_STREQ("Error reading the PNG file.", SDL_GetError());
        return;
    }
    Reference ref;
    // The reference must decode first, so a failure below can't be put down to a file libpng
    // itself rejects.
    ASSERT_TRUE(ReferenceDecode(path, &ref));
    ASSERT_NE(nullptr, s) << SDL_GetError();
    EXPECT_EQ(int(ref.width), s->w);
    EXPECT_EQ(int(ref.height), s->h);
    EXPECT_EQ(ExpectedDepth(ref), s->format->BitsPerPixel);
    EXPECT_EQ("", FirstDifference(s, ref));
    SDL_FreeSurface(s);
}

INSTANTIATE_TEST_SUITE_P(Files, PngSuite, ::testing::ValuesIn(SuiteFiles()),
                         [](const ::testing::TestParamInfo<std::string>& i) { return i.param; });

TEST(PngSuiteFiles, SuiteIsPresent)
{
    EXPECT_GE(SuiteFiles().size(), 170u);
}

} // namespace
