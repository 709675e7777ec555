// Level files: save and load in the file and package forms, failure results,
// partial levels and hostile documents.
#include "EngineTestSupport.h"
#include "Tools/TileEngine/ZOVA_state.h"

#include <sys/stat.h>

#include <string>

namespace
{

using kelvaron_test::FillCell;
using kelvaron_test::ReadFile;
using kelvaron_test::WriteFile;

// Any stat failure counts as absence, and a directory counts as present. Relative paths resolve
// against the process's working directory.
bool Exists(const char* path)
{
    struct stat s;
    return stat(path, &s) == 0;
}

// Helpers for tests that save with engine_ and load into a second cZOVA, so that state left in the
// saving engine cannot hide a value missing from the level. ImportTwo fills the source engine, and
// ExpectSameLayer reads both engines side by side.
class Level : public kelvaron_test::EngineTest
{
protected:
    // Two imported layers: a 128 x 64 picture in 32 x 32 cells each.
    void ImportTwo()
    {
        for (int layer = 0; layer < 2; ++layer)
        {
            SDL_Surface* pic = SDL_CreateRGBSurface(SDL_SWSURFACE, 128, 64, 32, 0xFF0000, 0xFF00, 0xFF, 0);
            // The colour repeats after 3 cells on layer 0 and after 4 on layer 1, so each picture
            // holds duplicate cells and the two layers differ. For i = 5 the cell starts at (32,
            // 32), and the colour factor is 5 % 3 + 1 = 3 on layer 0 but 5 % 4 + 1 = 2 on layer 1.
            for (int i = 0; i < 8; ++i)
                FillCell(pic, (i % 4) * 32, (i / 4) * 32, 32, 32, 0x00102030u * Uint32(i % (3 + layer) + 1));
            // A failed ASSERT leaves this helper only; the calling test runs on.
            ASSERT_EQ(1, engine_.ImportSurface(layer, pic, 32, 32, 100, -1));
            SDL_FreeSurface(pic);
            // 0x29 is 41 in decimal, the same number kLayer carries in its status attribute.
            ASSERT_EQ(1, engine_.SetLayerFlags(layer, 0x29, 1));
        }
        // The two ratios differ, so a load that drops or swaps them fails in ExpectSameLayer.
        engine_.SetLayerParallax(0, 0.5f);
        engine_.SetLayerParallax(1, 1.0f);
        engine_.SetLayerPosition(1, 8, 0);
    }
    // Compares the loaded engine's layer with this engine's layer.
    void ExpectSameLayer(cZOVA& loaded, int id)
    {
        // Layer id must hold a cZOVA_MapBase in engine_, which ImportTwo provides. A null b means
        // the loaded layer has no map or one of another type.
        auto* a = dynamic_cast<cZOVA_MapBase*>(engine_.GetLayerMapData(id));
        auto* b = dynamic_cast<cZOVA_MapBase*>(loaded.GetLayerMapData(id));
        ASSERT_NE(nullptr, b);
        // The loops below take their bounds from a, so the widths must agree before cells of b are
        // read.
        ASSERT_EQ(a->GetWidth(), b->GetWidth());
        for (int r = 0; r < a->GetHeight(); ++r)
            for (int c = 0; c < a->GetWidth(); ++c)
                EXPECT_EQ(a->GetCell(c, r), b->GetCell(c, r));
        EXPECT_EQ(engine_.GetLayerFlags(id), loaded.GetLayerFlags(id));
        EXPECT_FLOAT_EQ(engine_.GetLayerParallax(id), loaded.GetLayerParallax(id));
        EXPECT_STREQ(engine_.GetLayerName(id), loaded.GetLayerName(id));
        float x0 = 0, x1 = 0;
        engine_.GetLayerPosition(id, &x0, nullptr);
        loaded.GetLayerPosition(id, &x1, nullptr);
        EXPECT_FLOAT_EQ(x0, x1);
    }
};

TEST_F(Level, FileFormRoundTrip)
{
    ImportTwo();
    // The third argument names the level. The tile pictures land beside the level file, one for
    // each imported layer.
    ASSERT_EQ(1, engine_.SaveLevel("mylevel.zvl", nullptr, "MySecondLevel"));
    EXPECT_TRUE(Exists("TS-ImportedImage-Layer0.png"));
    EXPECT_TRUE(Exists("TS-ImportedImage-Layer1.png"));
    std::string doc = ReadFile("mylevel.zvl");
    EXPECT_NE(std::string::npos, doc.find("<!--Driftwell TileEngine - Kelvaron SDK-->"));
    // The offsets are first proved to exist, because npos is the largest value and would make the
    // order check below pass for a missing tileset.
    std::size_t layer0 = doc.find("<layer id=\"0\""), layer1 = doc.find("<layer id=\"1\""),
                ts = doc.find("<tileset gid=\"1\" name=\"TS-ImportedImage-Layer0\" source=\"TS-ImportedImage-Layer0.png\"");
    ASSERT_NE(std::string::npos, layer0);
    ASSERT_NE(std::string::npos, layer1);
    ASSERT_NE(std::string::npos, ts);
    EXPECT_LT(layer1, ts);
    // The 128 x 64 picture in 32 x 32 cells gives 128 / 32 = 4 columns and 64 / 32 = 2 rows.
    EXPECT_NE(std::string::npos, doc.find("<mapdata type=\"base\" width=\"4\" height=\"2\" cellwidth=\"32\" cellheight=\"32\">"));

    cZOVA loaded;
    ASSERT_EQ(1, loaded.Init(2, "other"));
    // Remembering the log's length lets substr cut out just what LoadLevel writes; the 'trying to
    // load' line must then stand at offset 0.
    std::string before = LogBody();
    ASSERT_EQ(1, loaded.LoadLevel("mylevel.zvl", nullptr, nullptr));
    EXPECT_STREQ("MySecondLevel", loaded.GetLevelName());
    EXPECT_STREQ(engine_.GetCreationDate(), loaded.GetCreationDate());
    std::string log = LogBody().substr(before.size());
    EXPECT_EQ(0u, log.find("\n [ZOVA] Info: trying to load 'MySecondLevel' level from 'mylevel.zvl'...\n"));
    EXPECT_NE(std::string::npos, log.find(" [ZOVA] Info: 'MySecondLevel' level successfully loaded.\n\n"));
    // The target is set after loading, so LoadLevel has to succeed without one.
    loaded.SetRenderTarget(target_);
    ExpectSameLayer(loaded, 0);
    ExpectSameLayer(loaded, 1);
    EXPECT_STREQ("TS-ImportedImage-Layer0.png", loaded.GetTilesetSource(1));
}

TEST_F(Level, LevelPathTakesItsBaseName)
{
    ImportTwo();
    // SaveLevel replaces the .xml ending with .zvl and creates the levels directory itself. The
    // pictures follow the level into it.
    ASSERT_EQ(1, engine_.SaveLevel("levels/a.xml", nullptr, nullptr));
    EXPECT_TRUE(Exists("levels/a.zvl"));
    EXPECT_TRUE(Exists("levels/TS-ImportedImage-Layer1.png"));
    cZOVA loaded;
    ASSERT_EQ(1, loaded.Init(2, "x"));
    EXPECT_EQ(1, loaded.LoadLevel("levels/a.zvl", nullptr, nullptr));
}

TEST_F(Level, PackageFormRoundTripAndResave)
{
    ImportTwo();
    // With a package given, the null name leaves the engine's own level name, 'Test', in use.
    ASSERT_EQ(1, engine_.SaveLevel("levels/a.xml", "data/game.dpf", nullptr));
    std::string before = LogBody();
    ASSERT_EQ(1, engine_.SaveLevel("levels/a.xml", "data/game.dpf", nullptr));   // blocks replaced
    EXPECT_NE(std::string::npos, LogBody().substr(before.size()).find(" [ZOVA] Info: 'Test' level successfully saved to 'data/game.dpf'.\n"));
    EXPECT_FALSE(Exists("levels/a.zvl"));
    cZOVA loaded;
    ASSERT_EQ(1, loaded.Init(2, "x"));
    // Inside the package the level goes by its base name with the new ending: levels/a.xml is
    // found as a.zvl.
    ASSERT_EQ(1, loaded.LoadLevel("a.zvl", "data/game.dpf", nullptr));
    loaded.SetRenderTarget(target_);
    ExpectSameLayer(loaded, 1);
    // The source as the level holds it, relative to the package: saved again,
    // the level still finds its tiles.
    EXPECT_STREQ("game.dpf", loaded.GetTilesetSource(1));
    ASSERT_EQ(1, loaded.SaveLevel("levels/a.xml", "data/game.dpf", nullptr));
    cZOVA again;
    ASSERT_EQ(1, again.Init(2, "x"));
    ASSERT_EQ(1, again.LoadLevel("a.zvl", "data/game.dpf", nullptr));
    again.SetRenderTarget(target_);
    ExpectSameLayer(again, 1);
    // Joining the source to the package's directory twice would give data/data/game.dpf and leave
    // this directory behind.
    EXPECT_FALSE(Exists("data/data"));
}

TEST_F(Level, UnknownSourceAbortsBeforeWriting)
{
    ImportTwo();
    // SetTilesetSource refuses such a source; a record can still hold one.
    ASSERT_EQ(0, engine_.SetTilesetSource(1, "tiles.gif"));
    // Writing to the state directly goes round the setter's check, so SaveLevel has to find the
    // bad ending by itself.
    engine_.state()->tilesets[1]->source = "tiles.gif";
    EXPECT_EQ(-3, engine_.SaveLevel("x.zvl", nullptr, nullptr));
    EXPECT_FALSE(Exists("x.zvl"));
    // Layer 0's picture is missing too, so the sources are checked before the first picture is
    // written, not as each one's turn comes.
    EXPECT_FALSE(Exists("TS-ImportedImage-Layer0.png"));
    // An engine without Init answers -1, while an initialised one answers -2 to a null path.
    EXPECT_EQ(-1, cZOVA().SaveLevel("x.zvl", nullptr, nullptr));
    EXPECT_EQ(-2, engine_.SaveLevel(nullptr, nullptr, nullptr));
}

// One document and the outcome LoadLevel must report: 1 for a full load, 0 when the level was
// found but a part of it failed, and a negative code when no level could be chosen.
struct LoadCase
{
    // Becomes part of the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    std::string document;
    const char* levelName;   // null: the first
    int result;
};

// These strings and kLoads are built at start-up in the order they stand here. kLayer needs kMap,
// and kLoads needs all three, so none may move below its user.
const std::string kHead = "<?xml version=\"1.0\"?>";
const std::string kMap = "<mapdata type=\"base\" width=\"2\" height=\"1\" cellwidth=\"8\" cellheight=\"8\">1,1 </mapdata>";
const std::string kLayer = "<layer id=\"0\" name=\"l\" status=\"41\" parallax_ratio=\"0\" position_x=\"0\" position_y=\"0\" "
                           "speed_x=\"0\" speed_y=\"0\">" + kMap + "</layer>";

// MissingSpeedKeepsEarlierValues picks missing_speed_y by its index, 5, so a new case belongs
// after it. In huge_map the cell count is about 10 to the 16th, far beyond 32 bits, while the text
// holds two cells: the size must be refused, not allocated. negative_sizes puts bad numbers in a
// layer ID, a status, a map and a tileset within one level, and the expected 0 covers them
// together.
const LoadCase kLoads[] = {
    {"wrong_root", kHead + "<level name=\"a\"/>", nullptr, -4},
    {"no_name", kHead + "<ravo_level/>", nullptr, -6},
    {"name_not_found", kHead + "<ravo_level name=\"a\"/>", "b", -5},
    {"second_level_by_name", kHead + "<ravo_level name=\"a\"/><ravo_level name=\"b\">" + kLayer + "</ravo_level>", "b", 1},
    {"layer_without_tilesets_loads_not_ready", kHead + "<ravo_level name=\"a\">" + kLayer + "</ravo_level>", nullptr, 1},
    {"missing_speed_y",
     kHead + "<ravo_level name=\"a\"><layer id=\"0\" name=\"l\" status=\"0\" parallax_ratio=\"2\" position_x=\"3\" "
             "position_y=\"4\" speed_x=\"5\">" + kMap + "</layer></ravo_level>",
     nullptr, 0},
    {"layer_id_outside_slots", kHead + "<ravo_level name=\"a\"><layer id=\"9\" name=\"l\"/></ravo_level>", nullptr, 0},
    {"huge_map",
     kHead + "<ravo_level name=\"a\"><layer id=\"0\" name=\"l\" status=\"0\" parallax_ratio=\"0\" position_x=\"0\" "
             "position_y=\"0\" speed_x=\"0\" speed_y=\"0\"><mapdata type=\"base\" width=\"99999999\" height=\"99999999\" "
             "cellwidth=\"8\" cellheight=\"8\">1,2</mapdata></layer></ravo_level>",
     nullptr, 0},
    {"negative_sizes",
     kHead + "<ravo_level name=\"a\"><layer id=\"-1\" name=\"l\"/><layer id=\"0\" name=\"l\" status=\"-7\" parallax_ratio=\"0\" "
             "position_x=\"0\" position_y=\"0\" speed_x=\"0\" speed_y=\"0\"><mapdata type=\"base\" width=\"-2\" height=\"-1\" "
             "cellwidth=\"8\" cellheight=\"8\">1</mapdata></layer><tileset gid=\"-5\" name=\"t\" source=\"t.png\" "
             "tilewidth=\"-8\" tileheight=\"0\" colorkey=\"-1\" alphavalue=\"255\"/></ravo_level>",
     nullptr, 0},
    {"unknown_map_type",
     kHead + "<ravo_level name=\"a\"><layer id=\"0\" name=\"l\" status=\"0\" parallax_ratio=\"0\" position_x=\"0\" "
             "position_y=\"0\" speed_x=\"0\" speed_y=\"0\"><mapdata type=\"hex\"/></layer></ravo_level>",
     nullptr, 0},
};

// Runs on the Level fixture, so each case gets its own engine_.
class LevelLoad : public Level, public ::testing::WithParamInterface<LoadCase>
{
};

TEST_P(LevelLoad, ResultOfDocument)
{
    const LoadCase& c = GetParam();
    WriteFile("level.zvl", c.document);
    EXPECT_EQ(c.result, engine_.LoadLevel("level.zvl", nullptr, c.levelName));
    // Both cases that expect 1 place kLayer in slot 0. The map is kept there even though no
    // tileset makes the layer ready.
    if (c.result == 1)
    {
        EXPECT_NE(nullptr, engine_.GetLayerMapData(0));
        EXPECT_EQ(0, engine_.GetLayerFlags(0));   // no tileset: not ready, flags stay clear
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LevelLoad, ::testing::ValuesIn(kLoads),
                         [](const ::testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

TEST_F(Level, TilesetSourcesStayInsideTheLevelDirectory)
{
    // 16 x 8 pixels make two tiles of 8 x 8.
    SDL_Surface* img = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 8, 32, 0xFF, 0xFF00, 0xFF0000, 0);
    // SavePNG reports success with 0, unlike the engine's calls, which return 1.
    ASSERT_EQ(0, IImage->SavePNG("t.png", img, -1));
    SDL_FreeSurface(img);
    const std::string tileset = "<tileset gid=\"1\" name=\"t\" source=\"SOURCE\" tilewidth=\"8\" tileheight=\"8\" "
                                "colorkey=\"-1\" alphavalue=\"255\"/>";
    struct
    {
        const char* level;
        const char* source;
        // The last two sources lead to a picture that exists, and ./sub/../t.png even ends inside
        // the level's directory. The 0 therefore comes from the path's form, not from a missing
        // file.
        int result;
    } cases[] = {{"level.zvl", "t.png", 1}, {"sub/level.zvl", "../t.png", 0}, {"level.zvl", "./sub/../t.png", 0}};
    ASSERT_EQ(0, mkdir("sub", 0755));
    for (auto& c : cases)
    {
        std::string t = tileset;
        // 6 is the length of the word SOURCE. Each pass works on a fresh copy, so the placeholder
        // is there to be found again.
        t.replace(t.find("SOURCE"), 6, c.source);
        WriteFile(c.level, kHead + "<ravo_level name=\"a\">" + t + "</ravo_level>");
        // A new engine for each case keeps global ID 1 free.
        cZOVA engine;
        ASSERT_EQ(1, engine.Init(1, "x"));
        EXPECT_EQ(c.result, engine.LoadLevel(c.level, nullptr, nullptr)) << c.source;
    }
    // The absolute path names the very picture that loads as t.png, yet it is refused.
    std::string absolute = dir_ + "/t.png";
    WriteFile("level.zvl", kHead + "<ravo_level name=\"a\"><tileset gid=\"1\" name=\"t\" source=\"" + absolute +
                               "\" tilewidth=\"8\" tileheight=\"8\" colorkey=\"-1\" alphavalue=\"255\"/></ravo_level>");
    EXPECT_EQ(0, engine_.LoadLevel("level.zvl", nullptr, nullptr));
}

// A level loaded from another directory and saved again (in place or
// elsewhere) keeps its sources relative to the level file, so it loads again
// whatever the working directory.
TEST_F(Level, SavedLevelLoadsFromWhereItLies)
{
    ASSERT_EQ(0, mkdir("levels", 0755));
    SDL_Surface* img = SDL_CreateRGBSurface(SDL_SWSURFACE, 16, 8, 32, 0xFF, 0xFF00, 0xFF0000, 0);
    ASSERT_EQ(0, IImage->SavePNG("levels/t.png", img, -1));
    SDL_FreeSurface(img);
    WriteFile("levels/level.zvl", kHead + "<ravo_level name=\"a\"><tileset gid=\"1\" name=\"t\" source=\"t.png\" "
                                          "tilewidth=\"8\" tileheight=\"8\" colorkey=\"-1\" alphavalue=\"255\"/></ravo_level>");
    // First saves over the level it came from, then into copy, which SaveLevel has to create
    // together with its own t.png. The loads further down need both files.
    for (const char* target : {"levels/level.zvl", "copy/level.zvl"})
    {
        cZOVA engine;
        ASSERT_EQ(1, engine.Init(1, "x"));
        ASSERT_EQ(1, engine.LoadLevel("levels/level.zvl", nullptr, nullptr));
        ASSERT_EQ(1, engine.SaveLevel(target, nullptr, nullptr)) << target;
        int h = Kelvaron.XMLOpen(target);
        ASSERT_GT(h, 0);
        // The 2 counts the node names that follow it.
        ASSERT_EQ(1, Kelvaron.XMLNodePointTo(h, 2, "ravo_level", "tileset"));
        const char* source = nullptr;
        ASSERT_EQ(1, Kelvaron.XMLAttributeGet(h, "source", &source));
        // A source written relative to the working directory would read levels/t.png or copy/t.png
        // here.
        EXPECT_STREQ("t.png", source) << target;
        Kelvaron.XMLClose(h);
    }
    const std::string copyDir = dir_ + "/copy";
    // Three working directories times two levels give six loads. From dir_ itself there is no
    // t.png to find, so a source resolved against the working directory instead of the level's
    // would fail.
    for (const std::string& cwd : {dir_, dir_ + "/levels", copyDir})
    {
        ASSERT_EQ(0, chdir(cwd.c_str()));
        for (const std::string& level : {dir_ + "/levels/level.zvl", copyDir + "/level.zvl"})
        {
            cZOVA engine;
            ASSERT_EQ(1, engine.Init(1, "x"));
            EXPECT_EQ(1, engine.LoadLevel(level.c_str(), nullptr, nullptr)) << level << " from " << cwd;
        }
    }
    // The working directory belongs to the whole process, so it is put back before the fixture
    // ends.
    ASSERT_EQ(0, chdir(dir_.c_str()));
}

TEST_F(Level, DocumentFailures)
{
    EXPECT_EQ(-2, engine_.LoadLevel(nullptr, nullptr, nullptr));
    EXPECT_EQ(-3, engine_.LoadLevel("missing.zvl", nullptr, nullptr));
    // The same path gives -3 on an initialised engine, so the missing Init is noticed before the
    // missing file.
    EXPECT_EQ(-1, cZOVA().LoadLevel("missing.zvl", nullptr, nullptr));
}

TEST_F(Level, MissingSpeedKeepsEarlierValues)
{
    // Index 5 is missing_speed_y, whose layer has every attribute but speed_y.
    WriteFile("level.zvl", kLoads[5].document);
    EXPECT_EQ(0, engine_.LoadLevel("level.zvl", nullptr, nullptr));
    EXPECT_FLOAT_EQ(2, engine_.GetLayerParallax(0));
    float x = 0, sx = 0;
    engine_.GetLayerPosition(0, &x, nullptr);
    engine_.GetLayerSpeed(0, &sx, nullptr);
    EXPECT_FLOAT_EQ(3, x);
    EXPECT_FLOAT_EQ(5, sx);
    // The mapdata element is well formed, but the layer is given up at the missing attribute
    // before its map is attached.
    EXPECT_EQ(nullptr, engine_.GetLayerMapData(0));
}

} // namespace
