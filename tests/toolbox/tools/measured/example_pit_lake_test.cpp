// Orvantie's actions 21 to 23 on the example's survey, headless, as a user
// runs them from the menu after the triangulation: the characteristic of
// the pit (both diagrams saved as line files from the display's File menu,
// the decimal comma chosen), the areal extent of a survey of the pit alone
// and the coupling of the pit lake with the example's model.
//
// The references are computed here from the points (read by shapelib) and
// the triangle file (the reader both programs share): the area at the top
// level is the area of the valued triangles, the volume below it the sum
// of their prisms up to that level, within the trapezoid rule's error over
// steps of 0.1 m; the level table is read back by shapelib, the .csv with
// the decimal comma by Python's csv reader, the diagrams from their line
// files; the extent points are the midpoints of exactly the edges between
// valued and unvalued points.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "foundation/base/fixedtext.h"
#include "foundation/formats/lake_files_layout.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/measured_services.h"
#include "toolbox/tools/mining/mining_install.h"
#include "toolbox/tools/mining/pitcoupling.h"
#include "toolbox/tools/measured/orvantie.h"
#include "tests/support/plot_readers.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "tests/support/run_program.h"
#include "tests/support/survey_fixture.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

class PitLakeExample : public SurveyFixture {
  protected:
    // A diagram shown: File, Save... as the line file of the name, the
    // limits as they are, no other format.
    void saveTheDiagram(const std::string& name) {
        window().menu(kMenuFile, 2);
        type(1052, name);
        ok();
        ok();
        cancel();
    }
    // The .csv as Python's csv reader reads it (semicolons): its rows.
    std::vector<std::vector<std::string>> csvRows(const fs::path& file) {
        const fs::path script = out_ / "read_csv.py", rows = out_ / "csv_rows.txt";
        std::ofstream(script) << "import csv, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='cp1252') as f, open(sys.argv[2], 'w') as o:\n"
                                 "    for row in csv.reader(f, delimiter=';'):\n"
                                 "        o.write('\\t'.join(row) + '\\n')\n";
        EXPECT_EQ(runProgram({"python3", script.string(), file.string(), rows.string()}, (out_ / "python.txt").string()),
                  0);
        std::vector<std::vector<std::string>> out;
        std::ifstream in(rows);
        for (std::string line; std::getline(in, line);) {
            std::vector<std::string> row;
            std::stringstream ss(line);
            for (std::string cell; std::getline(ss, cell, '\t');) row.push_back(cell);
            out.push_back(row);
        }
        return out;
    }
    static double comma(const std::string& s) {
        std::string t = s;
        std::replace(t.begin(), t.end(), ',', '.');
        return std::stod(t);
    }
};

TEST_F(PitLakeExample, TheCharacteristicOfTheSurveyedPit) {
    triangulate();
    ASSERT_FALSE(HasFatalFailure());
    select(1079, position(21));
    ok();
    PLATFORM::Raster areaShown, volumeShown;
    window().action([&] { areaShown = PLATFORM::snapshot(); });
    saveTheDiagram("examsurvf.lin");
    window().action([&] { volumeShown = PLATFORM::snapshot(); });
    saveTheDiagram("examsurvv.lin");
    pressLabelled("Decimal comma");
    cancel();  // leave
    run("characteristic");
    ASSERT_FALSE(HasFatalFailure());
    // The diagrams as the display showed them, kept for a person to look
    // at.
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    // Each diagram: the grey lines of its axes inside the black frame, its
    // curve in black.
    for (const PLATFORM::Raster* d : {&areaShown, &volumeShown})
        EXPECT_TRUE(xtest::pictureHolds(*d, xtest::screenPage({10, 8, 1015, 705}, 8000)
                                                .colourIn(xtest::kGridGrey, {90, 60, 1000, 675}, 3000)
                                                .colourIn(xtest::kInkBlack, {100, 70, 995, 668}, 1000)));
    // (The page's area and volume diagrams are the program's, in its own
    // start-up: toolbox_tools_measured_example_surface_real_window_test.)
    EXPECT_TRUE(areaShown.writePng((pictures / "survey_pit_area.png").string()));
    EXPECT_TRUE(volumeShown.writePng((pictures / "survey_pit_volume.png").string()));
    for (const char* saved : {"examsurvf.lin saved", "examsurvres.dbf saved", "examsurvv.lin saved", "examsurv.vol saved"})
        EXPECT_TRUE(boxShown(saved)) << saved << ": " << shown();
    const Survey s = survey();
    // The levels from the floor's 78.50 m to the highest corner 110.00 m
    // plus 0.05, rounded down to 0.02: 110.04; 31.54 m in steps of 0.1.
    const auto rows = csvRows(out_ / "result" / "examsurv.csv");
    ASSERT_EQ(rows.size(), 317u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"z (m)", "Area (m2)", "Volume (m3)"}));
    std::vector<double> h, A, V;
    for (size_t k = 1; k < rows.size(); ++k) {
        ASSERT_EQ(rows[k].size(), 3u) << k;
        // The decimal comma in every number.
        for (const std::string& c : rows[k]) EXPECT_EQ(c.find('.'), std::string::npos) << c;
        h.push_back(comma(rows[k][0]));
        A.push_back(comma(rows[k][1]));
        V.push_back(comma(rows[k][2]));
    }
    EXPECT_DOUBLE_EQ(h.front(), 78.5);
    EXPECT_DOUBLE_EQ(h.back(), 110.04);
    EXPECT_EQ(A.front(), 0.0);
    EXPECT_EQ(V.front(), 0.0);
    // At the top the whole survey lies below: the square of 1 km, and the
    // volume the prisms of the triangles up to the top level.
    double area = 0.0, volume = 0.0;
    s.below(h.back(), area, volume);
    EXPECT_NEAR(area, 1.0e6, 1e-3);
    EXPECT_NEAR(A.back(), area, 1e-3);
    EXPECT_NEAR(V.back(), volume, 2e-4 * volume);
    // The volumes are the trapezoid sums of the areas over the levels,
    // which the table gives to 2 decimals: 315 equal steps of 31.54 m.
    double sum = 0.0;
    const double step = (110.04 - 78.5) / 315.0;
    for (size_t k = 1; k < h.size(); ++k) {
        EXPECT_NEAR(h[k], 78.5 + step * static_cast<double>(k), 0.005 + 1e-9) << k;
        sum += step * (A[k] + A[k - 1]) / 2.0;
        EXPECT_NEAR(V[k], sum, 1e-3 + 1e-6 * sum) << k;
    }
    // Below the rim's lowest 107.83 m the lake is the pit's cone, about
    // pi (300 m (L - 78.5) / 30)^2 (the rim and the slope rings lie a
    // little above and below the cone of the plain falling to the east and
    // north).
    for (size_t k = 0; k < h.size(); ++k) {
        if (h[k] < 88.0 || h[k] > 98.0) continue;
        const double r = 300.0 * (h[k] - 78.5) / 30.0;
        EXPECT_NEAR(A[k], M_PI * r * r, 0.15 * M_PI * r * r) << h[k];
    }
    // The pit level table read back by shapelib: the first record with the
    // area of the highest level and 4.5, then one per level from the second.
    const auto level = tooltables::readWithShapelib(out_ / "database" / "examsurvres.dbf");
    ASSERT_EQ(level.size(), h.size());
    EXPECT_EQ(tooltables::trimmed(level[0].at("name")), "exa");
    EXPECT_EQ(tooltables::trimmed(level[0].at("hres")), "");
    EXPECT_EQ(tooltables::trimmed(level[0].at("zehr")), "4.5");
    EXPECT_NEAR(std::stod(level[0].at("flaeche")), A.back(), 1e-3);
    EXPECT_EQ(tooltables::trimmed(level[0].at("fexp")), "");
    for (size_t k = 1; k < level.size(); ++k) {
        EXPECT_NEAR(std::stod(level[k].at("hres")), h[k], 1e-9) << k;
        EXPECT_NEAR(std::stod(level[k].at("flaeche")), A[k], 1e-3) << k;
        EXPECT_EQ(tooltables::trimmed(level[k].at("zehr")), "-2.5") << k;
    }
    // The .vol keeps its decimal points: 10^3 m3 below 10 000 000 m3.
    std::ifstream vol(out_ / "result" / "examsurv.vol");
    std::vector<std::string> lines;
    for (std::string l; std::getline(vol, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 5u + h.size());
    EXPECT_EQ(FIXEDTEXT::trimRight(lines[0]), "         Remaining Pit examsurv");
    const bool millions = V.back() > 1.0e7;
    EXPECT_EQ(lines[3], millions ? "      m      km2       10^6  m3" : "      m      km2       10^3  m3");
    EXPECT_NEAR(std::stod(lines.back().substr(0, 9)), h.back(), 1e-9);
    EXPECT_NEAR(std::stod(lines.back().substr(9, 11)), A.back() * 1e-6, 1e-6);
    EXPECT_NEAR(std::stod(lines.back().substr(20, 13)), V.back() * (millions ? 1e-6 : 1e-3), 1e-5 * V.back() * 1e-3);
    // The diagrams from their line files: the curve of the areas in km2
    // and of the volumes in the unit, against the levels.
    for (const auto& [file, scale] : {std::pair{"examsurvf.lin", 1e-6}, std::pair{"examsurvv.lin", millions ? 1e-6 : 1e-3}}) {
        SCOPED_TRACE(file);
        const fs::path p = out_ / "result" / file;
        ASSERT_TRUE(fs::exists(p));
        const LineFile f = readLineFile(p.string());
        const LineElement* curve = nullptr;
        for (const LineElement& e : f.elements)
            if (e.x.size() == h.size()) curve = &e;
        ASSERT_NE(curve, nullptr);
        const std::vector<double>& values = std::string(file) == "examsurvf.lin" ? A : V;
        for (size_t k = 0; k < h.size(); ++k) {
            EXPECT_NEAR(curve->y[k], 78.5 + step * static_cast<double>(k), 1e-4) << k;
            EXPECT_NEAR(curve->x[k], values[k] * scale, 1e-5 * std::max(1.0, values.back() * scale)) << k;
        }
    }
}

TEST_F(PitLakeExample, TheExtentOfASurveyOfThePitAlone) {
    // The survey without its point numbers and without values outside the
    // pit's rim: the terrain points at 1.e+38.
    const auto rows = tooltables::readWithShapelib(table_);
    const std::vector<dbtest::Field> fields{{"X", 'N', 12, 2},  {"Y", 'N', 12, 2},  {"Z", 'N', 7, 2},
                                            {"ZEXP", 'N', 3},   {"PNAME", 'C', 16}, {"SYM", 'N', 2},
                                            {"COL", 'N', 2},    {"ART", 'C', 1},    {"DEL", 'C', 1},
                                            {"RAND", 'N', 4},   {"COM", 'C', 20}};
    std::vector<std::vector<std::string>> table;
    for (const auto& r : rows) {
        std::vector<std::string> t;
        for (const auto& f : fields) t.push_back(f.name == "ZEXP" ? "" : tooltables::trimmed(r.at(FIXEDTEXT::lowerCopy(f.name))));
        if (tooltables::trimmed(r.at("com")) == "terrain") {
            t[2] = "1";
            t[3] = "38";
        }
        table.push_back(t);
    }
    tooltables::writeTable(table_, fields, table);
    triangulate();
    ASSERT_FALSE(HasFatalFailure());
    select(1079, position(22, -1, true));
    ok();
    cancel();  // leave
    run("extent");
    ASSERT_FALSE(HasFatalFailure());
    const fs::path file = table_.parent_path() / "examsurv.txt";
    EXPECT_TRUE(boxShown("examsurv.txt saved")) << shown();
    const Survey s = survey();
    // The edges between a valued and an unvalued point, each once.
    std::map<std::pair<double, double>, double> expect;
    for (const auto& t : s.triangles)
        for (int e = 0; e < 3; ++e) {
            const int32_t a = t[static_cast<size_t>(e)], b = t[static_cast<size_t>((e + 1) % 3)];
            if (s.valued(a) == s.valued(b)) continue;
            const auto i = static_cast<size_t>(a - 1), j = static_cast<size_t>(b - 1);
            expect[{(s.x[i] + s.x[j]) / 2.0, (s.y[i] + s.y[j]) / 2.0}] = s.valued(a) ? s.z[i] : s.z[j];
        }
    ASSERT_GE(expect.size(), 16u);
    std::ifstream in(file);
    std::map<std::pair<double, double>, double> found;
    for (std::string l; std::getline(in, l);) {
        // x, y in their 12 places (with the middle's third decimal), z and
        // zexp in their 7 and 3, no name, symbol 10 and colour 7.
        ASSERT_EQ(l.size(), 12u + 12u + 10u + 16u + 4u) << l;
        const double x = std::stod(l.substr(0, 12)), y = std::stod(l.substr(12, 12));
        const std::string e = tooltables::trimmed(l.substr(31, 3));
        found[{x, y}] = std::stod(l.substr(24, 7)) * std::pow(10.0, e.empty() ? 0.0 : std::stod(e));
        EXPECT_EQ(l.substr(50), "10 7");
    }
    ASSERT_EQ(found.size(), expect.size());
    for (const auto& [at, v] : expect) {
        // The coordinates in full: the rim's points are at hundredths, their
        // midpoints at thousandths.
        auto f = std::find_if(found.begin(), found.end(), [&](const auto& g) {
            return std::fabs(g.first.first - at.first) < 6e-4 && std::fabs(g.first.second - at.second) < 6e-4;
        });
        ASSERT_NE(f, found.end()) << at.first << " " << at.second;
        EXPECT_NEAR(f->second, v, 1e-3);
        // Each on an edge from the rim (107.83 m to 109.17 m) or the outer
        // slope ring (98.06 m to 98.94 m, where terrain points lie within
        // the rim's radius) out to the terrain, never from the inner ring
        // or the floor.
        EXPECT_GT(v, 98.0);
        EXPECT_LT(v, 109.2);
        EXPECT_GT(std::hypot(at.first - 4591500.0, at.second - 5711500.0), 200.0);
    }
}

TEST_F(PitLakeExample, TheCouplingEntryWithoutTheCouplingTool) {
    triangulate();
    ASSERT_FALSE(HasFatalFailure());
    select(1079, position(23));
    ok();
    cancel();  // leave
    run("coupling");
    EXPECT_TRUE(boxShown("This action is not available yet.")) << shown();
}

TEST_F(PitLakeExample, TheCouplingOfTheSurveyedPitFromTheMenu) {
    PITCOUPLING::reset();
    MINING::install();
    triangulate();
    ASSERT_FALSE(HasFatalFailure());
    // "Create gw-coupling of remaining pit": the saved heads of 1 July
    // 2020, the bed at each cell's centre, OK.
    select(1079, position(23));
    ok();
    select(1053, ExampleToolFixture::position("h", "h_202007.01"));
    ok();
    check(15028, true);
    ok();
    cancel();  // leave
    run("coupling");
    ASSERT_FALSE(HasFatalFailure());
    const Survey s = survey();
    std::string data;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geodbs", data, status));
    // The elements in the lake: of the upper aquifer (top 100 m) under the
    // survey's square of 1 km, each with the survey's surface at its centre
    // as its bed, held at the top where the surface lies higher; those
    // whose bed lies below the top are exactly the cells of the square
    // whose centre lies lower than 100 m on the survey (the pit), the one
    // at the pit's floor among them.
    const auto& el = PITCOUPLING::data().elements;
    std::vector<const PITCOUPLING::PitElement*> lake;
    for (size_t e = el.size(); e-- > 0;)
        if (el[e].lgrid >= 0 && el[e].inlake != 0) lake.push_back(&el[e]);
    ASSERT_FALSE(lake.empty());
    std::set<std::pair<long, long>> below, pit;
    for (const PITCOUPLING::PitElement* p : lake) {
        SCOPED_TRACE(::testing::Message() << p->col << " " << p->row);
        EXPECT_EQ(p->layer, 1);
        double bed = 0.0;
        ASSERT_TRUE(s.at(p->xc, p->yc, bed));
        EXPECT_NEAR(p->zbed, std::min(bed, 100.0), 2e-4);
        EXPECT_GT(p->xc, 4591000.0);
        EXPECT_LT(p->xc, 4592000.0);
        EXPECT_GT(p->yc, 5711000.0);
        EXPECT_LT(p->yc, 5712000.0);
        if (p->zbed < 100.0f) below.insert({std::lround(p->xc), std::lround(p->yc)});
    }
    for (int i = 0; i < 10; ++i)
        for (int j = 0; j < 10; ++j) {
            const double cx = 4591050.0 + 100.0 * i, cy = 5711050.0 + 100.0 * j;
            double bed = 0.0;
            if (s.at(cx, cy, bed) && bed < 100.0) pit.insert({std::lround(cx), std::lround(cy)});
        }
    EXPECT_EQ(below, pit);
    EXPECT_TRUE(pit.count({4591450, 5711450}) + pit.count({4591550, 5711550}) > 0);
    EXPECT_GE(pit.size(), 8u);
    // The coupling table read back by shapelib: one record per lake
    // element, its thickness below the bed.
    const auto rows = tooltables::readWithShapelib(fs::path(data) / "exampara.dbf");
    ASSERT_EQ(rows.size(), lake.size());
    for (size_t r = 0; r < rows.size(); ++r) {
        const PITCOUPLING::PitElement& p = *lake[r];
        EXPECT_EQ(tooltables::trimmed(rows[r].at("is")), std::to_string(p.col));
        EXPECT_EQ(tooltables::trimmed(rows[r].at("jz")), std::to_string(p.row));
        const double left = p.zbed - 70.0;
        EXPECT_NEAR(std::stod(rows[r].at("m1")), left < 0.25 ? 0.0 : left, 0.006) << r;
    }
    EXPECT_TRUE(fs::exists(fs::path(data) / "exampara.shp"));
    EXPECT_TRUE(fs::exists(fs::path(data) / "examcheck.dbf"));
    EXPECT_TRUE(fs::exists(fs::path(data) / "examrast.dbf"));
    TLV::measuredServices().createCoupling = nullptr;
}

}  // namespace
