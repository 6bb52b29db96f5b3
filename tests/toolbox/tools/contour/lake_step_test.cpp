// The lake step of a contour map: the lakes of the saved boundary array
// that the configuration declares present and whose pit contour comes
// within 500 m of the map become active with their levels rounded to
// 0.1 m, and get an outline built for that level from their triangulation
// (the cone's circle of radius 100 (h - 50) / 50); an outline of the level
// is reused without the triangulation; without the saved array no lake of
// an earlier map stays; the missing configuration's dialog and the missing
// contour's question.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/register/arrays.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isorebrd.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "tests/support/lake_bed.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/contour/seencfg.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using GEOISOL::LAKE_TABLE;

float packed(const std::string& text) {
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k)
        u = (u << 8) | static_cast<unsigned char>(k < static_cast<int>(text.size()) ? text[static_cast<size_t>(k)] : ' ');
    float f = 0.0f;
    std::memcpy(&f, &u, 4);
    return f;
}

// The last 64 characters of a path, as a message's place shows it.
std::string tail64(const std::string& path) {
    return path.size() > 64 ? path.substr(path.size() - 64) : path;
}

class LakeStep : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        int32_t index = 0, status = 0;
        MEMDEF(ARR::limits, MEMORYMOD::kDouble, 8, 4, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        const std::array<double, 4> window = {0.0, 1000.0, 0.0, 1000.0};
        MEMWTD(index, window, status);
        ASSERT_EQ(status, 0);
        GEOISOL::GEOISOL_LAKES.mainLayers = 2;
        fs::create_directories(folder_ / "isoline");
    }
    void TearDown() override {
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    // The saved boundary array: lake records (layer, name, level) with a
    // gauge record of two columns between them.
    void saved(const std::vector<std::tuple<float, std::string, float>>& lakes) {
        std::vector<float> v;
        for (const auto& [where, name, level] : lakes) {
            v.insert(v.end(), {where, -1e38f, packed(name), level});
            v.insert(v.end(), {1.0f, 5.0f, 6.0f, 8.0f, 9.0f, -1e38f, 9.0f, 9.0f});
        }
        int32_t index = MEMNR(ARR::isosaver), status = 0;
        if (index != 0) MEMDEL(index, status);
        ASSERT_EQ(status, 0);
        MEMDEF(ARR::isosaver, MEMORYMOD::kReal, 4, 4, static_cast<int32_t>(v.size() / 4), 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, v, status);
        ASSERT_EQ(status, 0);
    }
    // A pit contour: one line element through the points.
    void contour(const std::string& name, const std::vector<double>& x, const std::vector<double>& y, int32_t kind = 0) {
        int32_t pen = 1, status = 0;
        TLV::ISOBLNWT((folder_ / "isoline" / (name + ".bln")).string(), static_cast<int32_t>(x.size()), pen, 0.0f, 1,
                      0, kind, "rim", x, y, status);
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    void config(const std::string& text) { std::ofstream(folder_ / "isoline" / "seen.cfg") << text; }
    void run(bool& go, int32_t& status, int32_t layer = 0) {
        std::vector<double> c1(32767), c2(32767);
        GEOISOL::LayerTable layers;
        layers.resize(0);
        layers.set(1, 0);
        const std::vector<int32_t> themes;
        go = false;
        status = 0;
        GEOISOL::ISOREBRD(ARR::isosaver, layer, c1, c2, layers, "h202007.01", false, themes, go, status);
    }
    fs::path outline(const std::string& name) const { return folder_ / "isoline" / (name + ".blh"); }
    // The catalogue's database entry gets the shared database shared/database
    // as its path() (once).
    void shareDatabase(const fs::path& shared) {
        fs::create_directories(shared / "database");
        std::ifstream in(folder_ / "filname", std::ios::binary);
        std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const std::string entry = (folder_ / "database").string();
        if (table.find(entry + " path(") != std::string::npos) return;
        const size_t at = table.find(entry);
        ASSERT_NE(at, std::string::npos) << table;
        table.insert(at + entry.size(), " path(" + (shared / "database").string() + ")");
        std::ofstream(folder_ / "filname", std::ios::binary) << table;
        enter(folder_);
        TLV::ISOFALTER_RESET();
    }
    // The outline of A07 at 61 m: one element of that level, the cone's
    // circle of 22 m around (500, 500).
    void expectTheCircleOf61m() const {
        const LineFile f = readLineFile(outline("A07").string());
        ASSERT_EQ(f.elements.size(), 1u);
        EXPECT_FLOAT_EQ(f.elements[0].value, 61.0f);
        for (size_t k = 0; k < f.elements[0].x.size(); ++k) {
            const double d = std::hypot(f.elements[0].x[k] - 500.0, f.elements[0].y[k] - 500.0);
            EXPECT_GE(d, 0.999 * 22.0 - 1e-4);
            EXPECT_LE(d, 22.0 + 1e-4);
        }
    }
};

// A07 near the map (its cone centred at (500, 500)) with type 1 in layer 1:
// active at 61.04 rounded to 61.0, its outline the circle of 22 m; B12 with
// its contour's nearest point exactly 500 m east of the map stays inactive;
// D04 (type 4) too; a lake the configuration does not list is passed over.
// A second map at the same level reuses the outline without triangulation.
TEST_F(LakeStep, ActiveLakesGetTheirOutlineOfTheLevel) {
    LakeBed b;
    b.polar(500.0, 500.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    b.write(folder_, "A07");
    contour("A07", {400, 600, 600, 400, 400}, {400, 400, 600, 600, 400});
    contour("B12", {1500, 1600, 1600}, {500, 500, 600});
    contour("D04", {500, 510, 510}, {500, 500, 510});
    config("  A07  1  4\n  B12  1  1\n  D04  4  4\n");
    saved({{1.0f, "A07", 61.04f}, {1.0f, "B12", 3.25f}, {1.0f, "X99", 5.0f}, {1.0f, "D04", 7.0f},
           {2.0f, "A07", 99.0f}});
    bool go = false;
    int32_t status = 0;
    run(go, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(go);
    EXPECT_EQ(LAKE_TABLE.highest, 3);
    EXPECT_EQ(LAKE_TABLE.lakes[0].name, "A07 ");
    EXPECT_EQ(LAKE_TABLE.lakes[0].active, 1.0f);
    EXPECT_FLOAT_EQ(LAKE_TABLE.lakes[0].level, 61.0f);  // the first record of A07 counts
    EXPECT_EQ(LAKE_TABLE.lakes[1].active, 0.0f);
    EXPECT_LT(LAKE_TABLE.lakes[1].level, -5e37f);
    EXPECT_EQ(LAKE_TABLE.lakes[2].active, 0.0f);
    expectTheCircleOf61m();
    // The same level again: no triangulation needed.
    fs::remove(folder_ / "result" / "A07.tri");
    run(go, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(LAKE_TABLE.lakes[0].active, 1.0f);
    // Another level without a triangulation: the map goes on without the
    // lake, an information names the place looked at, and the old outline
    // stays on disk.
    saved({{1.0f, "A07", 70.0f}});
    const std::string before = lineFileBytes(outline("A07").string());
    run(go, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(go);
    EXPECT_EQ(LAKE_TABLE.lakes[0].active, 0.0f);
    EXPECT_LT(LAKE_TABLE.lakes[0].level, -5e37f);
    EXPECT_TRUE(boxSaid("Information: Pit lake A07 without outline, no triangulation at:"));
    EXPECT_TRUE(boxShown(tail64(projectFolder("geoout").string() + "result/A07.tri")));
    EXPECT_FALSE(boxShown("Error"));
    EXPECT_EQ(lineFileBytes(outline("A07").string()), before);
}

// A lake whose pit contour is there but whose triangulation is in neither
// the output folder nor the shared one: the map keeps its other lakes, the
// lake is left out, and the information names every place looked at, in
// the order of the search (only the output folder when no shared folder is
// set). In an unattended series (Tlvisol) no box waits: the note goes to
// the series' closing box, under its notes, with every place in full.
TEST_F(LakeStep, ALakeWithoutTriangulationIsLeftOutAndThePlacesAreNamed) {
    const fs::path shared = folder_.parent_path() / "shared";
    struct Case {
        const char* what;
        bool withShared, series;
    };
    for (const Case c : {Case{"own folder only", false, false}, Case{"own folder only, series", false, true},
                         Case{"own and shared folder", true, false}, Case{"own and shared folder, series", true, true}}) {
        SCOPED_TRACE(c.what);
        screen_->boxes.clear();
        GEOISOL::ISOLINE_STATE.seriesNotes.clear();
        if (c.withShared) shareDatabase(shared);
        LakeBed b;
        b.polar(500.0, 500.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
        b.write(folder_, "A07");
        contour("A07", {400, 600, 600, 400, 400}, {400, 400, 600, 600, 400});
        contour("exa", {450, 550, 550, 450, 450}, {450, 450, 550, 550, 450});
        config("  A07  1  4\n  exa  1  4\n");
        fs::remove(outline("A07"));
        fs::remove(outline("exa"));
        saved({{1.0f, "A07", 61.04f}, {1.0f, "exa", 80.0f}});
        bool go = false;
        int32_t status = 0;
        GEOISOL::ISOLINE_STATE.seriesRunning = c.series;
        run(go, status);
        GEOISOL::ISOLINE_STATE.seriesRunning = false;
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(go);
        EXPECT_EQ(LAKE_TABLE.lakes[0].active, 1.0f);
        expectTheCircleOf61m();
        EXPECT_EQ(LAKE_TABLE.lakes[1].name, "exa ");
        EXPECT_EQ(LAKE_TABLE.lakes[1].active, 0.0f);
        EXPECT_FALSE(fs::exists(outline("exa")));
        const std::string own = projectFolder("geoout").string() + "result/exa.tri";
        const std::string beside = shared.string() + "/result/exa.tri";
        if (c.series) {
            EXPECT_FALSE(boxSaid("without outline"));
            const std::string note = "lake exa: no triangulation at " + own +
                                     (c.withShared ? " or " + beside : std::string()) + ", the lake is not drawn";
            EXPECT_EQ(GEOISOL::ISOLINE_STATE.seriesNotes, std::vector<std::string>{note});
        } else {
            EXPECT_TRUE(boxSaid("Information: Pit lake exa without outline, no triangulation at:"));
            EXPECT_TRUE(boxShown(tail64(own)));
            EXPECT_EQ(boxShown(tail64(beside)), c.withShared);
            EXPECT_TRUE(GEOISOL::ISOLINE_STATE.seriesNotes.empty());
        }
        EXPECT_FALSE(boxShown("Error"));
    }
}

// A lake with its triangulation but without its lake-bed table: an error
// of the outline's rebuilding naming every place the table was looked for
// (the output folder's database/, then the shared folder's), not only the
// last.
TEST_F(LakeStep, ALakeWithoutItsBedTableNamesEveryPlaceLookedAt) {
    const fs::path shared = folder_.parent_path() / "shared";
    for (const bool withShared : {false, true}) {
        SCOPED_TRACE(withShared);
        screen_->boxes.clear();
        if (withShared) shareDatabase(shared);
        LakeBed b;
        b.polar(500.0, 500.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
        b.write(folder_, "A07");
        fs::remove(folder_ / "database" / "A07.dbf");
        contour("A07", {400, 600, 600, 400, 400}, {400, 400, 600, 600, 400});
        config("  A07  1  4\n");
        fs::remove(outline("A07"));
        saved({{1.0f, "A07", 61.04f}});
        bool go = false;
        int32_t status = 0;
        run(go, status);
        EXPECT_GT(status, 0);
        EXPECT_TRUE(boxSaid("Error: No lake-bed table of pit lake A07 at:")) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(boxShown(tail64(projectFolder("geoout").string() + "database/A07.dbf")));
        EXPECT_EQ(boxShown(tail64(shared.string() + "/database/A07.dbf")), withShared);
        EXPECT_FALSE(fs::exists(outline("A07")));
    }
}

// A triangulation whose first line holds the triangle count alone (columns
// 11 to 20 blank) is read as the count: the lake gets its outline of the
// level, the same circle as with the five-number first line.
TEST_F(LakeStep, AFirstLineOfTheTriangleCountAloneIsRead) {
    LakeBed b;
    b.polar(500.0, 500.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    char head[16];
    std::snprintf(head, sizeof head, "%10zu", b.tris.size());
    b.write(folder_, "A07", head);
    contour("A07", {400, 600, 600, 400, 400}, {400, 400, 600, 600, 400});
    config("  A07  1  4\n");
    saved({{1.0f, "A07", 61.04f}});
    bool go = false;
    int32_t status = 0;
    run(go, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(go);
    EXPECT_EQ(LAKE_TABLE.lakes[0].active, 1.0f);
    expectTheCircleOf61m();
}

// Levels rounded to 0.1 m half away from zero: 3.25 gives 3.3, -3.25 gives
// -3.3 (an outline of that level already there, so nothing is rebuilt).
TEST_F(LakeStep, LevelsAreRoundedHalfAwayFromZero) {
    for (const float level : {3.25f, -3.25f}) {
        SCOPED_TRACE(level);
        const float rounded = level > 0 ? 3.3f : -3.3f;
        int32_t pen = -30, status = 0;
        const std::vector<double> x = {400, 600, 600, 400, 400}, y = {400, 400, 600, 600, 400};
        TLV::ISOBLNWT(outline("R01").string(), 5, pen, rounded, 6, 0, 1, "R01", x, y, status);
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        contour("R01", {500, 510, 510}, {500, 500, 510});
        config("  R01  1  1\n");
        saved({{1.0f, "R01", level}});
        bool go = false;
        run(go, status);
        ASSERT_EQ(status, 0);
        EXPECT_FLOAT_EQ(LAKE_TABLE.lakes[0].level, rounded);
    }
}

// Without the saved array the lake table keeps no lake of an earlier map.
TEST_F(LakeStep, WithoutTheSavedArrayNoLakeStays) {
    LAKE_TABLE.highest = 1;
    LAKE_TABLE.lakes[0] = {"A07 ", 61.0f, 1.0f};
    bool go = false;
    int32_t status = 0;
    run(go, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(go);
    EXPECT_EQ(LAKE_TABLE.highest, 0);
    EXPECT_EQ(LAKE_TABLE.lakes[0].active, 0.0f);
}

// The missing configuration: "do not use" (Cancel) leaves the map without
// lakes; "create" writes the default from the saved array and reads it.
TEST_F(LakeStep, TheMissingConfigurationIsOfferedToBeCreated) {
    contour("R01", {500, 510, 510}, {500, 500, 510});
    int32_t pen = -30, status = 0;
    const std::vector<double> x = {400, 600, 600, 400, 400}, y = {400, 400, 600, 600, 400};
    TLV::ISOBLNWT(outline("R01").string(), 5, pen, 12.0f, 6, 0, 1, "R01", x, y, status);
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    saved({{1.0f, "R01", 12.0f}});
    cancel();
    bool go = false;
    run(go, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(go);
    EXPECT_EQ(LAKE_TABLE.lakes[0].active, 0.0f);
    EXPECT_FALSE(fs::exists(folder_ / "isoline" / "seen.cfg"));
    ok();
    run(go, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(fs::exists(folder_ / "isoline" / "seen.cfg"));
    EXPECT_EQ(LAKE_TABLE.lakes[0].name, "R01 ");
    EXPECT_EQ(LAKE_TABLE.lakes[0].active, 1.0f);
}

// A missing pit contour asks whether to go on: "no" gives the map up.
TEST_F(LakeStep, AMissingContourAsksWhetherToGoOn) {
    config("  M01  1  1\n");
    saved({{1.0f, "M01", 12.0f}});
    escape();
    bool go = true;
    int32_t status = 0;
    run(go, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(go);
}

}  // namespace
