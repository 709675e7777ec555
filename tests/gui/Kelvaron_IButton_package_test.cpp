/*
 * Tests storing widgets in a package as a BUT block next to their tiles, and reading them back.
 * Save checks tiles, key and range before it writes; LoadHeader returns the stored settings, and
 * Load builds a working widget from them. Raw blocks written past Save test short data and a
 * stored callback value. The last test repeats the calls with file names, where the functions open
 * and close the package themselves.
 */
#include "WidgetTestSupport.h"

#include <string>

namespace
{

using kelvaron_test::WidgetTest;

class ButtonPackage : public WidgetTest
{
protected:
    bool Has(const char* name, const char* type)
    {
        // The zeroed struct leaves name and type as the search terms; snprintf cuts longer text to
        // the field and ends it.
        DPF_BlockData b = {};
        std::snprintf(b.name, sizeof(b.name), "%s", name);
        std::snprintf(b.type, sizeof(b.type), "%s", type);
        return IStuffDPF->Search(dpf, &b) == 1;
    }
    // Stores bytes without the checks of Save, so that a test can supply a block that Save would
    // not produce.
    void AddRaw(const char* name, const std::vector<std::uint8_t>& bytes)
    {
        DPF_BlockData b = {};
        std::snprintf(b.name, sizeof(b.name), "%s", name);
        std::strcpy(b.type, "BUT");
        b.compression = DPF_COMPRESSED;
        b.size = unsigned(bytes.size());
        b.data = const_cast<std::uint8_t*>(bytes.data());
        // A failure here leaves just this helper; the calling test runs on.
        ASSERT_GT(IStuffDPF->AddData(dpf, &b), 0);
    }
};

struct SaveCase
{
    const char* name;
    const char* missing;   // tile suffix left out, or null
    int type, key, range, value;
    // 1 stands for success with whatever positive number Save returns; other values must match
    // exactly.
    int expected;
};

// A missing tile has its own code, and a missing select tile matters for type 4 but not for type
// 1. Key 321 is the last one accepted. A range above 255 and a value outside 0..range share -7.
const SaveCase kSaves[] = {
    {"press_tile_first", "_p", 1, 0, 0, 0, -3},
    {"normal_tile", "_n", 1, 0, 0, 0, -2},
    {"off_tile", "_o", 1, 0, 0, 0, -4},
    {"select_tile_of_complex", "_s", 4, 0, 0, 0, -5},
    {"select_tile_not_needed", "_s", 1, 0, 0, 0, 1},
    {"key_above_321", nullptr, 1, 322, 0, 0, -6},
    {"key_321", nullptr, 1, 321, 0, 0, 1},
    {"range_above_255", nullptr, 8, 0, 256, 0, -7},
    {"value_above_range", nullptr, 16, 0, 10, 11, -7},
    {"negative_value", nullptr, 8, 0, 10, -1, -7},
    {"unknown_type", nullptr, 5, 0, 0, 0, 0},
};

class ButtonSave : public ButtonPackage, public ::testing::WithParamInterface<SaveCase>
{
};

TEST_P(ButtonSave, ChecksTilesKeyAndRange)
{
    const SaveCase& c = GetParam();
    for (const char* suffix : {"_n", "_s", "_p", "_o"})
        if (!c.missing || std::strcmp(c.missing, suffix) != 0)
            AddTile("b", suffix, 8, 8, kelvaron_test::kNormalRGB);
    IButtonNew n = Spec(c.type, 0, 0, c.range, c.value);
    n.key = Uint16(c.key);
    int result = IButton->Save(dpf, "b", &n);
    if (c.expected == 1)
        EXPECT_GT(result, 0);
    else
        EXPECT_EQ(c.expected, result);
    // The block must exist after a success and be absent after a refusal, so a failed Save leaves
    // nothing behind.
    EXPECT_EQ(c.expected == 1, Has("b", "BUT"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ButtonSave, ::testing::ValuesIn(kSaves),
                         [](const ::testing::TestParamInfo<SaveCase>& i) { return std::string(i.param.name); });

// Gives the tests a function pointer that is not null; it is not expected to run.
void Callback(void*, void*) {}

TEST_F(ButtonPackage, SavedWidgetLoadsBackWithoutItsCallback)
{
    AddTiles("slider", 100, 10, 6, 6);
    IButtonNew n = Spec(KELVARON_BUTTON_SLIDER, -3, 44, 20, 7);
    n.function = Callback;
    n.key = SDLK_F2;
    n.colorSelect = 0x102030;
    ASSERT_GT(IButton->Save(dpf, "slider", &n), 0);
    EXPECT_EQ(-1, IButton->Save(dpf, "slider", &n));   // exists already

    IButtonNew header = {};
    // Filled in beforehand so that the null found after LoadHeader shows that the field was
    // cleared.
    header.function = Callback;
    ASSERT_EQ(1, IButton->LoadHeader(dpf, "slider", &header));
    EXPECT_EQ(nullptr, header.function);
    EXPECT_EQ(KELVARON_BUTTON_SLIDER, header.type);
    EXPECT_EQ(44, header.posY);
    EXPECT_EQ(0x102030u, header.colorSelect);

    int id = IButton->Load(dpf, "slider", 0);
    ASSERT_EQ(1, id);
    EXPECT_EQ(7, IButton->GetValue(id));
    EXPECT_EQ(20, IButton->GetRange(id));
    EXPECT_EQ(SDLK_F2, IButton->GetKey(id));
    EXPECT_NE(std::string::npos, LogBody().find("Info: added new button(1)."));
}

// A stored callback field that is not zero is never called.
TEST_F(ButtonPackage, StoredPointerIsNeverCalled)
{
    AddTiles("p", 10, 10);
    // 24 bytes are enough for a header to load. The first four hold the callback field and byte 6
    // the type; position and key stay zero.
    std::vector<std::uint8_t> bytes(24, 0);
    bytes[0] = 0x10;
    bytes[1] = 0x32;
    bytes[2] = 0x54;
    bytes[3] = 0x76;
    bytes[6] = KELVARON_BUTTON_NORMAL;
    AddRaw("p", bytes);
    int id = IButton->Load(dpf, "p", 0);
    ASSERT_GT(id, 0);
    // A release inside the widget makes it fire, which is the moment a stored pointer would be
    // used.
    Frame(5, 5, 0, 1);
    EXPECT_EQ(id, ForcedDraw());   // fired, and no wild call crashed it
}

TEST_F(ButtonPackage, ShortOrMissingBlockIsRefused)
{
    AddTiles("s", 10, 10);
    // Four bytes short of a full header.
    AddRaw("s", std::vector<std::uint8_t>(20, 1));
    IButtonNew out = {};
    // A mark to show that a failed LoadHeader leaves the caller's struct untouched.
    out.key = 77;
    EXPECT_EQ(0, IButton->LoadHeader(dpf, "s", &out));
    EXPECT_EQ(77, out.key);
    EXPECT_EQ(-1, IButton->Load(dpf, "s", 0));
    EXPECT_NE(std::string::npos, LogBody().find("Error: load 'BUT' block of DPF failed!."));
    // A missing block and a short one both give -1, but the log tells them apart.
    EXPECT_EQ(-1, IButton->Load(dpf, "nothing", 0));
    EXPECT_NE(std::string::npos, LogBody().find("Error: button not found."));
    EXPECT_EQ(0, IButton->LoadHeader(dpf, "nothing", &out));
    EXPECT_EQ(0, IButton->GetNum());
}

TEST_F(ButtonPackage, DeleteRemovesTheBlockAndItsTiles)
{
    AddTiles("d", 10, 10);
    // The complex type uses the select tile as well, so Delete has four tiles to remove besides
    // the header.
    IButtonNew n = Spec(KELVARON_BUTTON_COMPLEX, 0, 0);
    ASSERT_GT(IButton->Save(dpf, "d", &n), 0);
    EXPECT_EQ(1, IButton->Delete(dpf, "d"));
    for (const char* block : {"d_n", "d_s", "d_p", "d_o"})
        EXPECT_FALSE(Has(block, "TILB2")) << block;
    EXPECT_FALSE(Has("d", "BUT"));
    // With the block gone a second Delete finds nothing and returns 0.
    EXPECT_EQ(0, IButton->Delete(dpf, "d"));
}

TEST_F(ButtonPackage, FileFormsOpenCreateAndClose)
{
    IStuffDPF->Close(dpf);
    dpf = IStuffDPF->Create("file.dpf");
    AddTiles("f", 12, 12);
    // Closed on purpose: the calls below get a file name and have to open the package themselves.
    IStuffDPF->Close(dpf);
    IButtonNew n = Spec(KELVARON_BUTTON_CHECK, 1, 2);
    EXPECT_GT(IButton->Save("file.dpf", "f", &n), 0);
    // -3 is the missing press tile, the first one checked. Opening new.dpf afterwards shows that
    // the file was made even though the Save failed.
    EXPECT_EQ(-3, IButton->Save("new.dpf", "f", &n));   // created, but holds no tiles
    EXPECT_NE(-1, IStuffDPF->Open("new.dpf"));
    IButtonNew out = {};
    EXPECT_EQ(1, IButton->LoadHeader("file.dpf", "f", &out));
    EXPECT_EQ(KELVARON_BUTTON_CHECK, out.type);
    EXPECT_EQ(1, IButton->Load("file.dpf", "f", 0));
    // A package that cannot be opened gives 0 here, unlike the -1 for a button missing from an
    // open package.
    EXPECT_EQ(0, IButton->Load("absent.dpf", "f", 0));
    EXPECT_EQ(2, IButton->Create(&n, "f", 0, "file.dpf"));
    EXPECT_EQ(1, IButton->Delete("file.dpf", "f"));
    EXPECT_EQ(0, IButton->LoadHeader("file.dpf", "f", &out));
    // The earlier id was closed above, so the fixture is given an open package again.
    dpf = IStuffDPF->Create("widgets2.dpf");
}

} // namespace
