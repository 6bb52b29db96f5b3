// Two saved times of a run in seconds whose labels share their first six
// digits, 1,000,000 s and 10,000,000 s (h_1000000 and h_10000000, both
// h_100000 in eight characters), each shown by the tools with the values of
// its own time. The model: an unconfined strip of 20 cells of 10 m in one
// row (bottom 0 m, top 40 m, kf 5e-4 m/s), a fixed head of 30 m in its
// first cell and in its last one a head of 20 m at the start that rises to
// 24 m at 2,000,000 s, so that the two times have heads of their own: at
// 10,000,000 s the strip has long settled on the Dupuit parabola between
// 30 m and 24 m at its outer faces, h(x)^2 = 30^2 - (30^2 - 24^2) (x -
// 1000) / 200, while at 1,000,000 s its last cell holds no more than 22 m.
//   - Geosaver maps both times in one session: each is listed and named by
//     its whole label (its map file proposed as h100000001 and
//     h1000000001), and each value table, read by GDAL, gives every cell the
//     head of its own time's saved array;
//   - the contour map tool's "Sections h" of both times in one session:
//     each section line passes through the saved heads of its own time,
//     and each cell's velocity arrow is its own time's saved vx times a
//     factor of the cell that both times share;
//   - the contour map tool's heads maps of both times with flow arrows, on
//     the strip in two rows alike (the arrows need the velocities across
//     the rows too): each map's arrows are its own time's saved vx by a
//     factor of the cell that both times share.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/strip_tool_fixture.h"
#include "tests/support/whole_run_project.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/tools/contour/isoipr.h"
#include "toolbox/tools/contour/tlvisol.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/tools/sections/sections_install.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

using STRIPTOOL::kCells, STRIPTOOL::kX0, STRIPTOOL::kWidth;
const char* const kEarly = "h_1000000";
const char* const kLate = "h_10000000";

double closedForm(double x) { return STRIPTOOL::parabola(x, 24.0); }

// The strip (strip_tool_fixture.h) in place of the example's model, its
// times in seconds, in one row or in two alike (so that the water flows
// along the rows).
bool strip(const fs::path& folder, std::string& error, int rows) {
    STRIPTOOL::Tables t;
    t.times = {{"#zeitei", "", "", "sec", "", "", "", "the time unit"},
               {"#ende", "", "", "", "", "10000000.00", "", ""},
               {"#dtmax", "", "", "", "", "500000", "", ""}};
    t.savedTime = {"ZEIT", 'N', 12, 2};
    t.savedTimes = {{"1000000.00", "1", "1", "1", "1", "1", ""}, {"10000000.00", "1", "1", "1", "1", "1", ""}};
    t.rows = rows;
    const std::string last = std::to_string(kCells);
    for (int r = 1; r <= rows; ++r) {
        const std::string jz = std::to_string(r);
        t.nodes.push_back({"ost", "", last, jz, "1", "1", "h", "s"});
        for (const auto& [time, head] :
             {std::pair{"0.00", "20.000"}, {"2000000.00", "24.000"}, {"10000000.00", "24.000"}})
            t.values.push_back({"ost", "", last, jz, "1", time, "", "", head, ""});
    }
    for (int r = 1; r <= rows; ++r) {
        t.nodes.push_back({"wst", "", "1", std::to_string(r), "1", "1", "h", "k"});
        t.values.push_back({"wst", "", "1", std::to_string(r), "1", "0.00", "", "", "30.000", ""});
    }
    t.valueFields = {{"NAME", 'C', 12, 0},
                     {"LUPE", 'C', 1, 0},
                     {"IS", 'N', 4, 0},
                     {"JZ", 'N', 4, 0},
                     {"MG", 'N', 3, 0},
                     {"ZEIT", 'N', 14, 2},
                     {"NB", 'N', 3, 0},
                     {"HZ", 'C', 1, 0},
                     {"RANDWERT", 'N', 12, 3},
                     {"COM", 'C', 20, 0}};
    return STRIPTOOL::write(folder, t, error);
}

class UnitTimes : public StripToolFixture {
  protected:
    fs::path theRun(std::string& error) override {
        return EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "unit_times_strip",
                                      [](const fs::path& f, std::string& e) { return strip(f, e, 1); }, error);
    }
    void SetUp() override {
        ExampleToolFixture::SetUp();
        SAVEDMAPS::install();
        PARAMETERS::install();
        CONTOUR::install();
        SECTIONS::install();
        GEOISOL::toolServices().isopcut = STRIPTOOL::alongTheRow;
    }
    void TearDown() override {
        GEOISOL::toolServices().isopcut = nullptr;
        ExampleToolFixture::TearDown();
    }
    // The two times' saved heads, the late one on the closed form, the early
    // one apart from it by more than the tools' rounding.
    void checkTimes(std::vector<float>& early, std::vector<float>& late) {
        early = saved(kEarly);
        late = saved(kLate);
        ASSERT_EQ(early.size(), static_cast<size_t>(kCells));
        ASSERT_EQ(late.size(), static_cast<size_t>(kCells));
        for (int i = 0; i < kCells; ++i)
            EXPECT_NEAR(late[static_cast<size_t>(i)], closedForm(kX0 + kWidth * (i + 0.5)), 5e-3) << "cell " << i + 1;
        EXPECT_LT(early[kCells - 1], 22.0f);
        EXPECT_GT(late[kCells - 1] - early[kCells - 1], 2.0f);
    }
};

TEST_F(UnitTimes, GeosaverMapsEachTimeWithItsOwnHeads) {
    std::vector<float> early, late;
    ASSERT_NO_FATAL_FAILURE(checkTimes(early, late));
    // Each time listed by its whole label, its map proposed under its own
    // name (the kind letter, the label, the layer).
    ASSERT_NO_FATAL_FAILURE(expectHeadsMaps({{kEarly, early}, {kLate, late}},
                                            {"h_1000000,", "h_10000000,", "h100000001", "h1000000001"}, "h_100000,"));
}

// What each map of a series drew: the values the contour pipeline took.
std::vector<std::vector<float>>& drawn() {
    static std::vector<std::vector<float>> d;
    return d;
}
void drawingPipeline(const GEOISOL::PipelineArguments& a, int32_t& mode, int32_t& status) {
    GEOISOL::ISOIPR(a, mode, status);
    drawn().emplace_back(a.values.begin(), a.values.end());
}

// A map list of a project counted in seconds whose rows give no time and
// name their results by hextname: each map draws the heads of the result
// its row names (the late one on the closed form), not those of time 0.
TEST_F(UnitTimes, TlvisolMapsTheResultEachRowNames) {
    std::vector<float> early, late;
    ASSERT_NO_FATAL_FAILURE(checkTimes(early, late));
    const fs::path list = project_ / "maps" / "stripimas.dbf";
    fs::create_directories(list.parent_path());
    DBFHandle h = DBFCreate(list.c_str());
    ASSERT_NE(h, nullptr);
    DBFAddField(h, "ZEIT", FTDouble, 12, 2);
    DBFAddField(h, "MGWL", FTInteger, 3, 0);
    DBFAddField(h, "ISOTHEMA", FTInteger, 3, 0);
    DBFAddField(h, "HMIN", FTDouble, 8, 2);
    DBFAddField(h, "HMAX", FTDouble, 8, 2);
    DBFAddField(h, "DH", FTDouble, 8, 2);
    DBFAddField(h, "LIN", FTInteger, 1, 0);
    DBFAddField(h, "TLV", FTInteger, 1, 0);
    DBFAddField(h, "FNAME", FTString, 32, 0);
    DBFAddField(h, "HEXTNAME", FTString, 24, 0);
    const std::pair<const char*, const char*> rows[] = {{"late", kLate}, {"early", kEarly}};
    for (int r = 0; r < 2; ++r) {
        DBFWriteDoubleAttribute(h, r, 0, 0.0);
        DBFWriteIntegerAttribute(h, r, 1, 1);
        DBFWriteIntegerAttribute(h, r, 2, 0);
        DBFWriteDoubleAttribute(h, r, 3, 21.0);
        DBFWriteDoubleAttribute(h, r, 4, 29.0);
        DBFWriteDoubleAttribute(h, r, 5, 1.0);
        DBFWriteIntegerAttribute(h, r, 6, 1);
        DBFWriteIntegerAttribute(h, r, 7, 0);
        DBFWriteStringAttribute(h, r, 8, rows[r].first);
        DBFWriteStringAttribute(h, r, 9, rows[r].second);
    }
    DBFClose(h);
    cancel();  // every result, not only those of the simulated period
    drawn().clear();
    GEOISOL::TOOLSTATE.pipeline = drawingPipeline;
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::TLVISOL(list.string(), w1, w2, 1500000, status);
    GEOISOL::TOOLSTATE.pipeline = GEOISOL::ISOIPR;
    ASSERT_EQ(status, 0) << shownTexts() << ::testing::PrintToString(boxTexts());
    ASSERT_EQ(GEOISOL::TLVISOLDATA.entries.size(), 2u);
    EXPECT_EQ(FIXEDTEXT::trimRight(GEOISOL::TLVISOLDATA.entries[0].name), kLate);
    EXPECT_EQ(FIXEDTEXT::trimRight(GEOISOL::TLVISOLDATA.entries[1].name), kEarly);
    EXPECT_EQ(GEOISOL::TLVISOLDATA.mapsSaved, 2) << ::testing::PrintToString(boxTexts());
    ASSERT_EQ(drawn().size(), 2u) << ::testing::PrintToString(boxTexts());
    for (size_t m = 0; m < 2; ++m) {
        const std::vector<float>& heads = m == 0 ? late : early;
        ASSERT_GE(drawn()[m].size(), heads.size());
        for (size_t i = 0; i < heads.size(); ++i) EXPECT_FLOAT_EQ(drawn()[m][i], heads[i]) << "map " << m << " cell " << i + 1;
    }
    // The late map on the Dupuit parabola between 30 m and 24 m.
    for (int i = 0; i < kCells; ++i)
        EXPECT_NEAR(drawn()[0][static_cast<size_t>(i)], closedForm(kX0 + kWidth * (i + 0.5)), 5e-3) << "cell " << i + 1;
}

TEST_F(UnitTimes, TheSectionsOfEachTimeFollowItsOwnHeads) {
    std::vector<float> early, late;
    ASSERT_NO_FATAL_FAILURE(checkTimes(early, late));
    for (const std::string name : {kLate, kEarly}) {
        select(1082, GEOISOL::kHeadSections);
        ok();
        select(1053, position("h", name));
        ok();
        if (name == kLate) pressLabelled("No");  // a model of 200 m: not in centimetres (asked once)
        ok();                                    // the whole model
        cancel();                                // no labels
        type(1002, "1");
        ok();  // one layer: the groundwater surface without a question
        select(1082, 2);  // the velocity arrows of the time in red
        ok();
        pressLabelled("No");  // the distance velocity
        ok();                 // the arrows' distance and length as proposed
        window().menu(TLV::kMenuFile, 2);
        type(1052, "section_" + name + ".lin");
        ok();
        ok();      // the window and exaggeration as they are
        cancel();  // the save box: done
    }
    cancel();  // the kind menu: the end
    fs::create_directories(project_ / "tmp");  // the installation's scratch folder
    ASSERT_NO_FATAL_FAILURE(runContourTool());

    // The arrows of each time per cell: its saved velocity vx times one
    // factor of the cell (m/s to m/d over the cell's porosity), the same
    // for both times.
    std::map<std::string, std::vector<double>> perSaved;
    for (const auto& [name, heads] : {std::pair{std::string(kEarly), early}, std::pair{std::string(kLate), late}}) {
        SCOPED_TRACE(name);
        const fs::path lin = found("section_" + name + ".lin");
        ASSERT_FALSE(lin.empty());
        const LineFile file = readLineFile(lin.string());
        const std::vector<LineElement> h = lineFileLayer(file, "h");
        ASSERT_EQ(h.size(), 1u);
        const LineElement& line = h[0];
        // Points: the entry edge, the middle of each piece, the exit edge.
        ASSERT_EQ(line.x.size(), static_cast<size_t>(kCells) + 2);
        for (int i = 0; i < kCells; ++i)
            EXPECT_NEAR(line.y[static_cast<size_t>(i) + 1], heads[static_cast<size_t>(i)], 1e-3) << "cell " << i + 1;
        const std::vector<float> vx = saved("vx" + name.substr(2));
        ASSERT_EQ(vx.size(), static_cast<size_t>(kCells));
        const std::vector<LineElement> arrows = lineFileLayer(file, "distance-v (m/d)");
        ASSERT_EQ(arrows.size(), static_cast<size_t>(kCells));
        for (const LineElement& a : arrows) {
            ASSERT_EQ(a.x.size(), 2u);
            const int is = static_cast<int>(std::floor((0.5 * (a.x[0] + a.x[1]) - kX0) / kWidth)) + 1;
            ASSERT_GE(is, 1);
            ASSERT_LE(is, kCells);
            EXPECT_GT(a.x[1], a.x[0]) << "the flow runs from 30 m to 24 m";
            perSaved[name].resize(kCells);
            perSaved[name][static_cast<size_t>(is - 1)] = a.value / (vx[static_cast<size_t>(is - 1)] * 86400.0);
        }
    }
    ASSERT_EQ(perSaved.size(), 2u);
    for (int i = 0; i < kCells; ++i)
        EXPECT_NEAR(perSaved[kEarly][static_cast<size_t>(i)] / perSaved[kLate][static_cast<size_t>(i)], 1.0, 1e-4)
            << "cell " << i + 1;
}

// The strip in two rows alike: the velocities along the rows and across
// them that the contour map's flow arrows need.
class UnitTimesRows : public UnitTimes {
  protected:
    fs::path theRun(std::string& error) override {
        rows_ = 2;
        return EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "unit_times_rows",
                                      [](const fs::path& f, std::string& e) { return strip(f, e, 2); }, error);
    }
};

TEST_F(UnitTimesRows, TheFlowArrowsOfEachMapAreThoseOfItsTime) {
    std::vector<float> early, late;
    ASSERT_NO_FATAL_FAILURE(checkTimes(early, late));
    // Red flow arrows of the migration velocity every 10 m, 10 m long at 1
    // m/d.
    const fs::path cfg = project_ / "isoline" / "isoline.cfg";
    std::ifstream in(cfg, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (const auto& [what, value] :
         {std::pair{"Color flow arrows", "2"}, {"Length of flow arrows", "10"}, {"Distance of flow arrows", "10"}}) {
        const size_t at = text.find(what);
        ASSERT_NE(at, std::string::npos) << what;
        const size_t line = text.rfind('\n', at) + 1;
        text.replace(line, 8, FIXEDTEXT::fit(value, 8));
    }
    std::ofstream(cfg, std::ios::binary) << text;
    std::map<std::string, LineFile> arrows;
    for (const std::string name : {kLate, kEarly}) {
        select(1082, GEOISOL::kHeads);
        ok();
        select(1053, position("h", name));
        ok();
        if (name == kLate) pressLabelled("No");  // not in centimetres (asked once)
        ok();                                    // the whole model
        select(1106, 1);                         // the field: the heads themselves
        ok();
        ok();  // the contour options as the settings give them
        type(10841, "20");
        type(1085, "30");
        type(1086, "1");
        ok();
        look([this, &arrows, name] { arrows[name] = readLineFile((project_ / "tmp" / "iso.arr").string()); });
        window().menu(TLV::kMenuFile, 2);
        type(1052, "map_" + name + ".tlv");
        ok();
        cancel();  // the save box: done
        cancel();  // "Do you want to see the graphics once again?" no
        cancel();  // the field dialog: the next pass
    }
    cancel();  // the kind menu: the end
    fs::create_directories(project_ / "tmp");
    ASSERT_NO_FATAL_FAILURE(runContourTool());

    std::map<std::string, std::map<int, double>> perSaved;
    for (const std::string name : {kLate, kEarly}) {
        SCOPED_TRACE(name);
        const std::vector<float> vx = saved("vx" + name.substr(2));
        ASSERT_EQ(vx.size(), static_cast<size_t>(kCells));
        const LineFile& file = arrows[name];
        ASSERT_GE(file.elements.size(), 2u) << ::testing::PrintToString(boxTexts());
        for (size_t e = 1; e < file.elements.size(); ++e) {
            const LineElement& a = file.elements[e];
            ASSERT_EQ(a.x.size(), 2u);
            const double cx = 0.5 * (a.x[0] + a.x[1]);
            const int is = static_cast<int>(std::floor((cx - kX0) / kWidth)) + 1;
            ASSERT_GE(is, 1);
            ASSERT_LE(is, kCells);
            EXPECT_GT(a.x[1], a.x[0]) << "the flow runs from 30 m to 24 m";
            perSaved[name][is] = a.value / (vx[static_cast<size_t>(is - 1)] * 86400.0);
        }
    }
    ASSERT_GE(perSaved[kLate].size(), static_cast<size_t>(kCells) / 2) << "an arrow in every other column at least";
    for (const auto& [is, factor] : perSaved[kLate]) {
        ASSERT_EQ(perSaved[kEarly].count(is), 1u) << "column " << is;
        EXPECT_NEAR(perSaved[kEarly][is] / factor, 1.0, 1e-4) << "column " << is;
    }
}

}  // namespace
