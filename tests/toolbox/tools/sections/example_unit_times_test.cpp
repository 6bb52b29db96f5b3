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
//     factor of the cell that both times share.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/tool_tables.h"
#include "tests/support/whole_run_project.h"
#include "toolbox/tools/contour/contour_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/tools/sections/sections_install.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kCells = 20;
constexpr double kX0 = 1000.0, kY0 = 2000.0, kWidth = 10.0;
const char* const kEarly = "h_1000000";
const char* const kLate = "h_10000000";

double closedForm(double x) {
    return std::sqrt(30.0 * 30.0 - (30.0 * 30.0 - 24.0 * 24.0) * (x - 1000.0) / 200.0);
}

// The strip written in place of the example's model (its tables, and the
// magnifier's, gone), as the model "example", its times in seconds.
bool strip(const fs::path& folder, std::string& error) {
    const fs::path data = folder / "talveron" / "example" / "data";
    std::error_code ec;
    fs::remove_all(folder / "talveron", ec);
    bool ok = writeProjectFiles(folder, "example", 64);
    ok &= writeTable(data / "example.dbf", controlFields(),
                     {
                         {"#run", "", "", "", "", "", "", ""},
                         {"#zeitei", "", "", "sec", "", "", "", "the time unit"},
                         {"#ende", "", "", "", "", "10000000.00", "", ""},
                         {"#dtmax", "", "", "", "", "500000", "", ""},
                         {"#smaske", "r", "", "", "", "", "", "the saved heads"},
                         {"#iterat", "", "", "", "500", "", "", ""},
                         {"#epsg", "", "", "", "", "1", "-7", ""},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""},
                         {"#rast-d", "r", "", "", "", "", "", ""},
                         {"#rabe-d", "r", "", "", "", "", "", ""},
                     });
    ok &= writeTable(data / "examsmas.dbf",
                     {{"ZEIT", 'N', 12, 2},
                      {"QS", 'N', 1, 0},
                      {"QG", 'N', 1, 0},
                      {"QR", 'N', 1, 0},
                      {"QF", 'N', 1, 0},
                      {"QW", 'N', 1, 0},
                      {"COM", 'C', 20, 0}},
                     {{"1000000.00", "1", "1", "1", "1", "1", ""}, {"10000000.00", "1", "1", "1", "1", "1", ""}});
    ok &= writeParameterTable(data / "exampar0.dbf", "0", kCells, 1, 1, kX0, kY0, kWidth, [](int, int, int) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = 40.0;
        c.kf = 5.0;
        c.kfExponent = -4;
        c.head = 25.0;
        c.ne = 0.2;
        c.ns = 0.2;
        c.s0 = 1.0;
        c.s0Exponent = -5;
        return c;
    });
    const std::vector<Row> nodes = {{"ost", "", std::to_string(kCells), "1", "1", "1", "h", "s"},
                                    {"wst", "", "1", "1", "1", "1", "h", "k"}};
    ok &= writeTable(data / "examrast.dbf", boundaryNodeFields(), nodes);
    ok &= writeTable(data / "examrabe.dbf",
                     {{"NAME", 'C', 12, 0},
                      {"LUPE", 'C', 1, 0},
                      {"IS", 'N', 4, 0},
                      {"JZ", 'N', 4, 0},
                      {"MG", 'N', 3, 0},
                      {"ZEIT", 'N', 14, 2},
                      {"NB", 'N', 3, 0},
                      {"HZ", 'C', 1, 0},
                      {"RANDWERT", 'N', 12, 3},
                      {"COM", 'C', 20, 0}},
                     {{"ost", "", std::to_string(kCells), "1", "1", "0.00", "", "", "20.000", ""},
                      {"ost", "", std::to_string(kCells), "1", "1", "2000000.00", "", "", "24.000", ""},
                      {"ost", "", std::to_string(kCells), "1", "1", "10000000.00", "", "", "24.000", ""},
                      {"wst", "", "1", "1", "1", "0.00", "", "", "30.000", ""}});
    // The folder of the contour map tool's files (the section's encodings).
    fs::create_directories(folder / "isoline", ec);
    if (!ok) error = "the strip's tables could not be written";
    return ok;
}

class UnitTimes : public ExampleToolFixture {
  protected:
    fs::path theRun(std::string& error) override {
        return EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "unit_times_run", strip, error);
    }
    void SetUp() override {
        ExampleToolFixture::SetUp();
        SAVEDMAPS::install();
        PARAMETERS::install();
        CONTOUR::install();
        SECTIONS::install();
        GEOISOL::toolServices().isopcut = trace;
    }
    void TearDown() override {
        GEOISOL::toolServices().isopcut = nullptr;
        ExampleToolFixture::TearDown();
    }
    // The section line along the row, 2 m inside both ends.
    static void trace(double, double, double, double, std::span<double> x, std::span<double> y, int32_t& points,
                      std::string& name, int32_t& status) {
        x[0] = kX0 + 2.0;
        x[1] = kX0 + kCells * kWidth - 2.0;
        y[0] = y[1] = kY0 + 5.0;
        points = 2;
        name = FIXEDTEXT::fit(" ", 64);
        status = 0;
    }

    // The saved heads of a time, read from the array file: little-endian
    // reals after the header record of 1024 bytes, one per cell.
    std::vector<float> saved(const std::string& name) const {
        std::ifstream in(project_ / "save" / name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<float> h;
        if (bytes.size() < 1024u + 4 * kCells) return h;
        h.resize(kCells);
        std::memcpy(h.data(), bytes.data() + 1024, 4 * kCells);
        return h;
    }

    // The file of that name somewhere in the project.
    fs::path found(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(project_))
            if (e.path().filename() == name) return e.path();
        return {};
    }

    // The texts of the controls of the dialogs shown, dialog by dialog.
    std::string shownTexts() {
        std::string shown;
        for (const auto& d : window().shownDialogs) {
            shown += d.caption + ": ";
            for (const auto& c : d.controls) {
                shown += std::to_string(c.layout.id) + "=" + c.text + ";";
                for (const std::string& i : c.items) shown += i + ",";
            }
            shown += " | ";
        }
        return shown;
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
    for (const std::string name : {kEarly, kLate}) {
        ok();  // What do you want to see? Piezometric heads
        select(1053, position("h", name));
        ok();
        ok();             // the cut-out: the whole model
        ok();             // the field: the heads themselves
        select(1106, 1);  // the one layer
        ok();
        select(1082, 9);  // the background: grey
        ok();
        cancel();  // no topography layer file
        window().menu(TLV::kMenuFile, 2);
        type(1052, "heads_" + name + ".dat");  // the value table
        ok();
        type(1052, "heads_" + name + ".tlv");  // the graphic
        ok();
        cancel();  // the save box: done
        cancel();  // the field dialog: the next pass
    }
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << shownTexts() << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
    // Each time listed by its whole label, its map proposed under its own
    // name (the kind letter, the label, the layer).
    const std::string shown = shownTexts();
    for (const char* text : {"h_1000000,", "h_10000000,", "h100000001", "h1000000001"})
        EXPECT_NE(shown.find(text), std::string::npos) << text << " in " << shown;
    EXPECT_EQ(shown.find("h_100000,"), std::string::npos) << shown;

    ASSERT_TRUE(tooltables::haveGdal());
    fs::create_directories(project_ / "tmp");
    for (const auto& [name, heads] : {std::pair{std::string(kEarly), early}, std::pair{std::string(kLate), late}}) {
        SCOPED_TRACE(name);
        const fs::path table = found("heads_" + name + ".dat");
        ASSERT_FALSE(table.empty());
        const fs::path dbf = project_ / "tmp" / ("heads_" + name + ".dbf");
        fs::copy_file(table, dbf, fs::copy_options::overwrite_existing);
        const auto rows = tooltables::readWithGdal(dbf, project_ / "tmp");
        ASSERT_EQ(rows.size(), static_cast<size_t>(kCells));
        for (const auto& r : rows) {
            const double z =
                std::stod(r.at("z")) * std::pow(10.0, r.at("zexp").empty() ? 0.0 : std::stod(r.at("zexp")));
            const int is = static_cast<int>(std::floor((std::stod(r.at("x")) - kX0) / kWidth)) + 1;
            ASSERT_GE(is, 1);
            ASSERT_LE(is, kCells);
            EXPECT_NEAR(z, heads[static_cast<size_t>(is - 1)], 2e-3) << "column " << is;
        }
    }
}

TEST_F(UnitTimes, TheSectionsOfEachTimeFollowItsOwnHeads) {
    std::vector<float> early, late;
    ASSERT_NO_FATAL_FAILURE(checkTimes(early, late));
    for (const std::string name : {kLate, kEarly}) {
        select(1082, GEOISOL::kHeadSections);
        ok();
        select(1053, position("h", name));
        ok();
        if (name == kLate) pressLabelled("no");  // a model of 200 m: not in centimetres (asked once)
        ok();                                    // the whole model
        cancel();                                // no labels
        type(1002, "1");
        ok();  // one layer: the groundwater surface without a question
        select(1082, 2);  // the velocity arrows of the time in red
        ok();
        pressLabelled("no");  // the distance velocity
        ok();                 // the arrows' distance and length as proposed
        window().menu(TLV::kMenuFile, 2);
        type(1052, "section_" + name + ".lin");
        ok();
        ok();      // the window and exaggeration as they are
        cancel();  // the save box: done
    }
    cancel();  // the kind menu: the end
    fs::create_directories(project_ / "tmp");  // the installation's scratch folder
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << shownTexts() << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();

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

}  // namespace
