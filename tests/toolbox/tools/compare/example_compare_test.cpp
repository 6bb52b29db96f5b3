// Tlcompar on the bundled example's run and on variants of it laid beside
// it in the installation: the example without pumping (the regression
// case example-idle, made by the engine), the example's heads lowered by
// 0.5 m everywhere, and heads of one element fewer. The statistics of the
// .cmp table are checked against figures computed here from the two head
// arrays; the difference map's contour lines against the difference of
// the two runs' heads in the engine's result tables, read with shapelib.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/tools/compare/compare_install.h"
#include "toolbox/tools/contour/contour_install.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "tests/support/run_program.h"
#include "toolbox/tools/compare/tlcomiso.h"
#include "toolbox/tools/compare/tlcompar.h"
#include "toolbox/tools/compare/tlcompup.h"
#include "tests/support/time_graph_services.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/launcher/tlvtools.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

// A saved array read with the store's reader: its values and first
// dimension.
struct Saved {
    std::vector<float> values;
    int32_t d1 = 0, d2 = 0;
};
Saved readSaved(const fs::path& file) {
    Saved s;
    std::string name(10, ' ');
    int32_t status = 0;
    MEMIN(name, file.string(), status);
    if (status > 0) return s;
    const int32_t index = MEMNR(FIXEDTEXT::trimRight(name));
    int32_t length = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, s.d1, s.d2, d3, d4, status);
    s.values.assign(static_cast<size_t>(s.d1) * static_cast<size_t>(std::max(s.d2, 1)), 0.0f);
    MEMRDR(index, s.values, status);
    MEMDEL(index, status);
    return s;
}
void writeSaved(const fs::path& file, const std::vector<float>& values, const std::string& name) {
    int32_t status = 0, index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, static_cast<int32_t>(values.size()), 0, 0, 0, index, status);
    MEMWTR(index, values, status);
    MEMOUTB(name, file.string(), status);
    MEMDEL(index, status);
}

// One row of the table as written.
struct TableRow {
    std::string label, layer;
    double min = 0, max = 0, mean = 0, meanF = 0;
    std::string line;  // the whole row as written
};
std::vector<TableRow> tableRows(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    std::vector<TableRow> rows;
    for (size_t k = 4; k < lines.size(); ++k) {
        const std::string& l = lines[k];
        if (l.size() < 80) continue;
        auto number = [&](size_t column) { return std::strtod(l.substr(column - 1, 10).c_str(), nullptr); };
        rows.push_back({l.substr(0, 3), l.substr(3, 5), number(11), number(35), number(59), number(71), l});
    }
    return rows;
}

// The statistics of one row computed here.
struct Figures {
    double min = 1e38, max = -1e38, sum = 0, sumF = 0;
    int64_t count = 0;
    void add(double d, double f) {
        min = std::min(min, d);
        max = std::max(max, d);
        sum += d;
        sumF += f;
        ++count;
    }
};

// The heads of a layer in a result table: (column, row) to (x, y, h).
std::map<std::pair<int32_t, int32_t>, std::array<double, 3>> layerHeads(const fs::path& table, int32_t layer) {
    std::map<std::pair<int32_t, int32_t>, std::array<double, 3>> cells;
    DBFHandle h = DBFOpen(table.string().c_str(), "rb");
    if (h == nullptr) return cells;
    const int fx = DBFGetFieldIndex(h, "XM"), fy = DBFGetFieldIndex(h, "YM"), fi = DBFGetFieldIndex(h, "IS"),
              fj = DBFGetFieldIndex(h, "JZ"), fk = DBFGetFieldIndex(h, "MG"), fh = DBFGetFieldIndex(h, "H");
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        if (DBFReadIntegerAttribute(h, r, fk) != layer) continue;
        cells[{DBFReadIntegerAttribute(h, r, fi), DBFReadIntegerAttribute(h, r, fj)}] = {
            DBFReadDoubleAttribute(h, r, fx), DBFReadDoubleAttribute(h, r, fy), DBFReadDoubleAttribute(h, r, fh)};
    }
    DBFClose(h);
    return cells;
}

class ExampleComparison : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        CONTOUR::install();
        PLOTDEV::install();
        PLOTEXPORT::install();
        COMPARE::install();
        std::string error;
        const fs::path idle =
            EXAMPLERUN::idleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(idle.empty()) << error;
        idle_ = root_ / "idle";
        fs::copy(idle, idle_, fs::copy_options::recursive);
    }
    // A variant beside the example: its catalogue and the heads of 1 July
    // 2020 as given.
    fs::path variant(const std::string& code, const std::vector<float>& heads) {
        const fs::path folder = root_ / code;
        fs::create_directories(folder / "save");
        fs::copy_file(project_ / "filname", folder / "filname");
        writeSaved(folder / "save" / "h_202007.01", heads, "h_202007");
        return folder / "save" / "h_202007.01";
    }
    fs::path heads() const { return project_ / "save" / "h_202007.01"; }
    fs::path table() const { return project_ / "result" / "h_20200701.cmp"; }
    fs::path idle_;
};

// The command line of the program on the heads f and f - 0.5: every
// minimum, maximum and mean of the table is 0.5.
TEST_F(ExampleComparison, FromTheCommandLineFieldsHalfAMetreApartGiveOneHalfEverywhere) {
    const Saved f = readSaved(heads());
    ASSERT_FALSE(f.values.empty());
    std::vector<float> lowered = f.values;
    for (float& h : lowered)
        if (h > -5.0e37f) h -= 0.5f;
    const fs::path half = variant("half", lowered);
    std::string output;
    ASSERT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlcompar", heads().string(), half.string()}, project_, output), 0)
        << output;
    ASSERT_TRUE(fs::exists(table())) << output;
    std::ifstream in(table());
    std::string title;
    std::getline(in, title);
    EXPECT_EQ(FIXEDTEXT::trimRight(title), "Comparison example and half, file: h_20200701 in m NHN");
    const std::vector<TableRow> rows = tableRows(table());
    // The main grid's layers, the magnifier's, and all grids.
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows.front().label, " 0 ");
    EXPECT_EQ(rows.back().label, "all");
    EXPECT_EQ(rows.back().layer, "  sum");
    for (const TableRow& r : rows) {
        SCOPED_TRACE(r.label + r.layer);
        EXPECT_EQ(r.min, 0.5);
        EXPECT_EQ(r.max, 0.5);
        EXPECT_EQ(r.mean, 0.5);
    }
}

// The example against the example without pumping: each row of the table
// equals the figures computed here from the two head arrays, cell by cell
// (run 1's cells with a head 0.1 m above their bottom, a kf above 1e-7 and
// a thickness of at least 0.011).
TEST_F(ExampleComparison, AgainstTheRunWithoutPumpingTheTableHoldsTheHeadsDifferences) {
    std::string output;
    const fs::path other = idle_ / "save" / "h_202007.01";
    ASSERT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlcompar", heads().string(), other.string()}, project_, output), 0)
        << output;
    ASSERT_TRUE(fs::exists(table())) << output;
    const Saved t = readSaved(project_ / "save" / ARR::topology);
    const Saved f = readSaved(heads()), fc = readSaved(other);
    ASSERT_GE(t.d1, 12);
    ASSERT_EQ(static_cast<size_t>(t.d2), f.values.size());
    ASSERT_EQ(f.values.size(), fc.values.size());
    std::map<std::pair<int32_t, int32_t>, Figures> figures;  // (grid, layer 0 = the grid's sum)
    Figures all;
    const size_t stride = static_cast<size_t>(t.d1);
    for (size_t e = 0; e < f.values.size(); ++e) {
        const float* c = &t.values[e * stride];
        if (c[0] < 0.0f) continue;  // the example has no divided cells
        const float h = f.values[e], hc = fc.values[e];
        if (h < c[6] + 0.1f || c[10] <= 1.0e-7f || c[9] < 0.011f || hc < -5.0e37f) continue;
        const auto grid = static_cast<int32_t>(std::lround(c[0])), layer = static_cast<int32_t>(std::lround(c[3]));
        const double d = static_cast<double>(h - hc);
        figures[{grid, layer}].add(d, h);
        figures[{grid, 0}].add(d, h);
        all.add(d, h);
    }
    const std::vector<TableRow> rows = tableRows(table());
    size_t checked = 0;
    auto near = [](double table, double here) { return std::fabs(table - here) <= 5.0e-4 * std::fabs(here) + 1e-30; };
    for (const TableRow& r : rows) {
        SCOPED_TRACE(r.label + r.layer);
        Figures expected;
        if (r.label == "all") {
            if (r.layer != "  sum") continue;
            expected = all;
        } else {
            const int32_t grid = std::atoi(r.label.c_str());
            const int32_t layer = r.layer == "  sum" ? 0 : std::atoi(r.layer.c_str());
            ASSERT_TRUE(figures.count({grid, layer}));
            expected = figures.at({grid, layer});
        }
        EXPECT_TRUE(near(r.min, expected.min)) << r.min << " " << expected.min;
        EXPECT_TRUE(near(r.max, expected.max)) << r.max << " " << expected.max;
        // The extremes are the differences of two saved heads, each rounded
        // once to its field (-0.0597076 m of cell 31, 25 of layer 1 of the
        // main grid gives -5.971E-02).
        char extremes[32];
        std::snprintf(extremes, sizeof extremes, "%10.3E", expected.min);
        EXPECT_EQ(r.line.substr(10, 10), extremes);
        std::snprintf(extremes, sizeof extremes, "%10.3E", expected.max);
        EXPECT_EQ(r.line.substr(34, 10), extremes);
        EXPECT_TRUE(near(r.mean, expected.sum / expected.count)) << r.mean << " " << expected.sum / expected.count;
        EXPECT_TRUE(near(r.meanF, expected.sumF / expected.count));
        ++checked;
    }
    EXPECT_EQ(checked, figures.size() + 1) << "every layer and grid with cells has its row";
    // A row fills its 80 characters, and each block, the last too, ends
    // with a line holding one blank.
    std::ifstream in(table());
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_GE(lines.size(), 5U);
    EXPECT_EQ(lines.back(), " ");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[3], " ");
    for (size_t k = 4; k < lines.size(); ++k)
        EXPECT_TRUE(lines[k] == " " || lines[k].size() == 80U) << "line " << k + 1 << ": \"" << lines[k] << '"';
    // The pumping draws the heads down: the idle run lies higher somewhere.
    EXPECT_LT(all.min, -0.1);
}

// A comparison head array of another length is refused: the box names it,
// no table is written and the program still ends normally.
TEST_F(ExampleComparison, AHeadArrayOfAnotherLengthIsRefused) {
    const Saved f = readSaved(heads());
    ASSERT_FALSE(f.values.empty());
    const fs::path shorter = variant("shorter", std::vector<float>(f.values.begin(), f.values.end() - 1));
    std::string output;
    EXPECT_EQ(runProgramAlone({TALVERON_PROGRAM, "Tlcompar", heads().string(), shorter.string()}, project_, output), 0)
        << output;
    EXPECT_NE(output.find("Topology and comparison field have different length"), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(table()));
}

// Run 2's files come from its project folder found by the catalogue above
// the file, whatever the paths hold besides; a code in a folder above the
// installation is no project.
TEST_F(ExampleComparison, RunTwosFilesAreFoundByTheProjectFolders) {
    std::string folder, code, path2;
    int32_t status = 0;
    ASSERT_TRUE(COMPARE::projectOfFile((idle_ / "save" / "h_202007.01").string(), folder, code, status));
    EXPECT_EQ(code, "idle");
    EXPECT_EQ(fs::path(folder), idle_ / "");
    ASSERT_TRUE(COMPARE::comparisonPath(heads().string(), "idle", path2, status));
    EXPECT_EQ(fs::path(path2), idle_ / "save" / "h_202007.01");
    EXPECT_EQ(status, 0);
    // A file outside the project is refused with its message.
    EXPECT_FALSE(COMPARE::comparisonPath((root_ / "elsewhere" / "h_202007.01").string(), "idle", path2, status));
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("The file does not lie in the save folder of the project:"));
    status = 0;
    EXPECT_FALSE(COMPARE::projectOfFile("/h_202007.01", folder, code, status));
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("The comparison project cannot be found from the path:"));
    // The array names of the file names.
    EXPECT_EQ(COMPARE::commandLineName("h_202007.01"), "h_20200701");
    EXPECT_EQ(COMPARE::commandLineName("h_365"), "h_365");
    const COMPARE::RunNames dated = COMPARE::runNames("h_202007.01"), old = COMPARE::runNames("h_199512.31"),
                            timed = COMPARE::runNames("h_365");
    EXPECT_EQ(dated.first + "|" + dated.second + "|" + dated.day, "h_20200701|hc20200701|01");
    EXPECT_EQ(old.first + "|" + old.second + "|" + old.day, "h_951231|hc951231|  ");
    EXPECT_EQ(timed.first + "|" + timed.second + "|" + timed.day, "h_365|hc365|  ");
}

}  // namespace

namespace {

// The menu of the tool scripted on the headless window: the comparison
// project, the heads of 1 July 2020 compared (the table and the box), then
// the isolines of the example minus the run without pumping in the lower
// aquifer. The difference map's contour lines follow the difference of the
// two runs' heads at the cell centres.
TEST_F(ExampleComparison, TheMenuComparesTheHeadsAndDrawsTheirDifference) {
    const int32_t file = position("h", "h_202007.01");
    ASSERT_GT(file, 0);
    type(1003, "idle");  // the comparison project
    ok();
    select(1082, 1);  // Piezometric heads (the entry marked: chosen at once)
    select(1053, file);
    ok();
    select(1082, 6);  // Isolines
    ok();
    select(1053, file);
    ok();
    ok();  // the limits, once for both runs: the whole model
    select(1082, 2);  // example minus idle
    ok();
    ok();             // the contour options as they are
    select(1106, 3);  // MGWL 3: the lower aquifer
    ok();
    type(10841, "-1");  // every 0.05 m from -1 m to 0 m
    type(1085, "0");
    type(1086, "0.05");
    ok();
    PLATFORM::Raster shown;
    look([&] { shown = PLATFORM::snapshot(); });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "difference_20200701.tlv");
    ok();
    cancel();  // "Do you want to see the graphics once again?" no
    cancel();  // the map menu: the next file
    cancel();  // the file choice: the end of the maps
    cancel();  // the menu: the end of the tool
    // Started as the tool list starts it: the graphic block defined.
    TLV::LAUNCH.normalBlockSize = 400000;
    std::vector<int64_t> a(1500000), b(1500000);
    int32_t status = -1;
    TLV::TLVTOOLS("Tlcompar", "", "", a, b, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(tracebackNames().empty());
    EXPECT_TRUE(fs::exists(project_ / "result" / "h_20200701.cmp"));
    EXPECT_TRUE(boxShown("min(f-fc) >=")) << testing::PrintToString(boxTexts());

    // The picture, kept for a person to look at: the difference map's blue
    // lines and grey crosses inside its frame. (The page's picture is drawn
    // through the program's own start, as the real window draws it:
    // example_tlcompar_real_window_test.)
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage(xtest::kToolMapFrame, 25000)
                                               .colourIn(xtest::kLineBlue, xtest::kToolMapInside, 10000)
                                               .colourIn(xtest::kGridGrey, xtest::kToolMapInside, 500)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "compare";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "difference_of_the_tool_alone.png").string()));

    // The contour lines against the bilinear interpolation of the
    // difference of the cell centres' heads (cells of 100 m), away from the
    // magnifier and the edges.
    const auto h1 = layerHeads(project_ / "result" / "db202007.01" / "examres0.dbf", 3);
    const auto h2 = layerHeads(idle_ / "result" / "db202007.01" / "examres0.dbf", 3);
    ASSERT_FALSE(h1.empty());
    ASSERT_EQ(h1.size(), h2.size());
    auto d = [&](int32_t i, int32_t j) { return h1.at({i, j})[2] - h2.at({i, j})[2]; };
    const LineFile lines = readLineFile((project_ / "tmp" / "iso.lin").string());
    const double x0 = h1.at({1, 1})[0] - 50.0, y0 = h1.at({1, 1})[1] - 50.0;
    int32_t checked = 0;
    double worst = 0.0;
    for (const auto& e : lines.elements) {
        if (e.kind != 0 || e.np < 2 || e.value < -1e37f) continue;
        for (size_t k = 0; k < e.x.size(); ++k) {
            const double fi = (e.x[k] - x0 - 50.0) / 100.0 + 1.0, fj = (e.y[k] - y0 - 50.0) / 100.0 + 1.0;
            const int32_t i = static_cast<int32_t>(std::floor(fi)), j = static_cast<int32_t>(std::floor(fj));
            const bool nearMagnifier = i >= 23 && i <= 38 && j >= 23 && j <= 38;
            if (i < 2 || j < 2 || i > 58 || j > 58 || nearMagnifier) continue;
            if (!h1.count({i, j}) || !h1.count({i + 1, j + 1}) || !h1.count({i + 1, j}) || !h1.count({i, j + 1}))
                continue;
            const double u = fi - i, w = fj - j;
            const double v = (1 - u) * (1 - w) * d(i, j) + u * (1 - w) * d(i + 1, j) + (1 - u) * w * d(i, j + 1) +
                             u * w * d(i + 1, j + 1);
            worst = std::max(worst, std::abs(v - e.value));
            ++checked;
        }
    }
    std::set<float> levels;
    for (const auto& e : lines.elements)
        if (e.kind == 0 && e.np >= 2) levels.insert(e.value);
    EXPECT_GT(checked, 50) << testing::PrintToString(levels) << " " << lines.elements.size() << " "
                           << testing::PrintToString(window().dialogsShown);
    // The tables hold heads to the millimetre; the lines run straight
    // between the nodes of a grid of 50 m.
    EXPECT_LT(worst, 0.01) << checked << " points";
}

}  // namespace

namespace {

// The contour lines of a line file by level: the polylines of each level
// (elements of the given line type, any when 0).
using Levels = std::map<float, std::vector<const LineElement*>>;
Levels levelsOf(const LineFile& file, int32_t style) {
    Levels levels;
    for (const auto& e : file.elements)
        if (e.kind == 0 && e.np >= 2 && e.value > -1e37f && (style == 0 || e.style == style))
            levels[e.value].push_back(&e);
    return levels;
}

// The largest distance of a vertex of one set of polylines from the
// other's polylines, level by level (both ways); infinity when the levels
// differ.
double distance(const Levels& a, const Levels& b) {
    auto toSegment = [](double px, double py, double x0, double y0, double x1, double y1) {
        const double dx = x1 - x0, dy = y1 - y0, l = dx * dx + dy * dy;
        const double t = l > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / l, 0.0, 1.0) : 0.0;
        return std::hypot(px - x0 - t * dx, py - y0 - t * dy);
    };
    auto oneWay = [&](const Levels& from, const Levels& to) {
        double worst = 0.0;
        for (const auto& [level, lines] : from) {
            if (!to.count(level)) return static_cast<double>(INFINITY);
            for (const LineElement* e : lines)
                for (size_t k = 0; k < e->x.size(); ++k) {
                    double best = static_cast<double>(INFINITY);
                    for (const LineElement* f : to.at(level))
                        for (size_t j = 0; j + 1 < f->x.size(); ++j)
                            best = std::min(best, toSegment(e->x[k], e->y[k], f->x[j], f->y[j], f->x[j + 1], f->y[j + 1]));
                    worst = std::max(worst, best);
                }
        }
        return worst;
    };
    return std::max(oneWay(a, b), oneWay(b, a));
}

class TwoRunMaps : public ExampleComparison {
  protected:
    // The contour map tool's dialogs of the heads map of the lower aquifer
    // (MGWL 3), every 0.25 m from 96 m to 100 m, after the file choice.
    void scriptLowerAquifer() {
        ok();             // the contour options as they are
        select(1106, 3);  // MGWL 3
        ok();
        type(10841, "96");
        type(1085, "100");
        type(1086, "0.25");
        ok();
    }
    // The contour map tool's own map of the current project's heads of 1
    // July 2020: its contour lines.
    LineFile contourToolMap(const fs::path& project) {
        select(1082, 1);  // Piezometric heads
        ok();
        select(1053, position("h", "h_202007.01"));
        ok();
        ok();             // the limits
        select(1106, 1);  // the heads themselves
        ok();
        scriptLowerAquifer();
        window().menu(TLV::kMenuFile, 2);
        type(1052, "single.tlv");
        ok();
        cancel();  // not again
        cancel();  // the field dialog
        cancel();  // the isoline type
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        EXPECT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
        EXPECT_TRUE(window().scriptDone());
        return readLineFile((project / "tmp" / "iso.lin").string());
    }
};

// Both runs' isolines in one map: run 1's lines (line type 1) are the
// contour map tool's map of the example, run 2's (line type 2) its map of
// the run without pumping, level by level, to the decimetre.
TEST_F(TwoRunMaps, EachRunsIsolinesAreTheContourToolsMapOfThatRun) {
    const LineFile exampleMap = contourToolMap(project_);
    const Levels example = levelsOf(exampleMap, 0);
    ASSERT_GT(example.size(), 5u);

    const int32_t file = position("h", "h_202007.01");
    type(1003, "idle");
    ok();
    select(1082, 6);  // Isolines
    ok();
    select(1053, file);
    ok();
    ok();  // the limits of run 1
    ok();  // those of run 2
    // "h_20200701  and  hc20200701" is the entry marked: chosen at once.
    select(1082, 1);
    // Run 1's pass: its files not saved, not seen again.
    scriptLowerAquifer();
    cancel();  // the save-as box
    cancel();  // "Do you want to see the graphics once again?" no
    // Run 2's pass: the map of both saved.
    scriptLowerAquifer();
    window().menu(TLV::kMenuFile, 2);
    type(1052, "both_20200701.tlv");
    ok();
    cancel();  // the save-as box
    cancel();  // not again
    cancel();  // the map menu
    cancel();  // the file choice
    cancel();  // the tool's menu
    TLV::LAUNCH.normalBlockSize = 400000;
    std::vector<int64_t> a(1500000), b(1500000);
    int32_t status = -1;
    TLV::TLVTOOLS("Tlcompar", "", "", a, b, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone()) << testing::PrintToString(window().dialogsShown);
    const LineFile both = readLineFile((project_ / "tmp" / "iso.lin").string());
    const Levels first = levelsOf(both, 1), second = levelsOf(both, 2);
    const double firstOff = distance(first, example);
    // The nodes lie 50 m apart and both maps trace the same node values,
    // each run's with the gauge records of its own save folder (the
    // contour tool's records of run 1 that stay in the store are no
    // comparison's): run 1's lines are the tool's to the digit; run 2's,
    // appended to the overlay, keep their places within 1% of the node
    // spacing (they differ by 0.16 m at one level on the magnifier's finer
    // grid).
    EXPECT_EQ(firstOff, 0.0);

    // The contour map tool in the run without pumping.
    enter(idle_);
    INSTALL.projectCode = "idle";
    const LineFile idleMap = contourToolMap(idle_);
    const Levels idle = levelsOf(idleMap, 0);
    ASSERT_GT(idle.size(), 5u);
    const double secondOff = distance(second, idle);
    EXPECT_LT(secondOff, 0.5);
    // The two runs differ near the wells.
    EXPECT_GT(distance(first, second), 1.0);
}

}  // namespace

namespace {

// The partial densities of component 1 of 1 July 2020 compared from the
// menu in µg/l: the table's overall row equals the figures computed here
// from both runs' densities and heads (a cell of either run whose head
// lies below its bottom + 0.01 has no value, nor a density below 1e-9
// µg/l).
TEST_F(ExampleComparison, TheMenuComparesTheDensitiesWithTheHeadsOfBothRuns) {
    const int32_t file = position("r", "r1202007.01");
    ASSERT_GT(file, 0);
    type(1003, "idle");
    ok();
    select(1082, 2);  // Partial densities
    ok();
    select(1053, file);
    ok();
    select(1082, 4);  // \xB5g/l
    ok();
    cancel();  // the menu: the end of the tool
    TLV::LAUNCH.normalBlockSize = 400000;
    std::vector<int64_t> a(1500000), b(1500000);
    int32_t status = -1;
    TLV::TLVTOOLS("Tlcompar", "", "", a, b, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());
    const fs::path cmp = project_ / "result" / "r120200701.cmp";
    ASSERT_TRUE(fs::exists(cmp));
    std::ifstream in(cmp);
    std::string title;
    std::getline(in, title);
    EXPECT_EQ(FIXEDTEXT::trimRight(title), "Comparison example and idle, file: r120200701 in \xB5g/l");

    const Saved t = readSaved(project_ / "save" / ARR::topology);
    const Saved r = readSaved(project_ / "save" / "r1202007.01"), rc = readSaved(idle_ / "save" / "r1202007.01");
    const Saved h = readSaved(heads()), hc = readSaved(idle_ / "save" / "h_202007.01");
    ASSERT_EQ(r.values.size(), h.values.size());
    ASSERT_EQ(rc.values.size(), hc.values.size());
    Figures all;
    const size_t stride = static_cast<size_t>(t.d1);
    for (size_t e = 0; e < r.values.size(); ++e) {
        const float bottom = t.values[e * stride + 6];
        if (h.values[e] < bottom + 0.01f || hc.values[e] < bottom + 0.01f) continue;
        const double f = static_cast<double>(r.values[e]) * 1.0e6, fc = static_cast<double>(rc.values[e]) * 1.0e6;
        if (f < 1.0e-9 || fc < 1.0e-9) continue;
        all.add(static_cast<double>(static_cast<float>(f) - static_cast<float>(fc)), static_cast<float>(f));
    }
    ASSERT_GT(all.count, 0);
    const std::vector<TableRow> rows = tableRows(cmp);
    ASSERT_FALSE(rows.empty());
    const TableRow& overall = rows.back();
    EXPECT_EQ(overall.label + overall.layer, "all  sum");
    auto near = [](double table, double here) { return std::fabs(table - here) <= 5.0e-4 * std::fabs(here) + 1e-30; };
    EXPECT_TRUE(near(overall.min, all.min)) << overall.min << " " << all.min;
    EXPECT_TRUE(near(overall.max, all.max)) << overall.max << " " << all.max;
    EXPECT_TRUE(near(overall.mean, all.sum / all.count)) << overall.mean << " " << all.sum / all.count;
    EXPECT_TRUE(near(overall.meanF, all.sumF / all.count)) << overall.meanF << " " << all.sumF / all.count;
}

}  // namespace

namespace {

int32_t wordAt(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);  // little-endian, as the files are
    return v;
}

// "Hydrographs": run 1's hydrograph files loaded, then the two-run menu
// with run 2's files found below its project folder: the graph of the
// heads at the seepage boundary "spl" holds a curve of each run, run 2's
// dashed and named after its project, the pumped run's lower.
TEST_F(ExampleComparison, TheHydrographsOfBothRunsInOneGraph) {
    timegraphs::install();
    std::ifstream in(project_ / "save" / "gangline.inf", std::ios::binary);
    const std::string header((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(header.size(), 72u);
    const fs::path saved = project_ / "result" / "gangline" / "tlcompar_spl.lin";
    fs::create_directories(saved.parent_path());
    timegraphs::answers() = {saved.string(), ""};
    type(1003, "idle");
    ok();
    select(1082, 5);  // Hydrographs
    ok();
    // The loader's questions: no head offset, the run's flow unit, the
    // density unit and all dates as offered.
    cancel();
    select(1082, wordAt(header, 20));
    if (wordAt(header, 4) > 0) cancel();
    if (wordAt(header, 16) == 6) ok();  // Return: every date
    select(1082, 1);  // Boundary conditions: the entry marked, chosen at once
    select(1082, 1);  // heads
    type(1168, "spl*");
    select(1169, 1);
    ok();
    cancel();  // no further boundary conditions
    cancel();  // leave the kinds
    cancel();  // the menu: the end of the tool
    TLV::LAUNCH.normalBlockSize = 400000;
    std::vector<int64_t> a(1500000), b(1500000);
    int32_t status = -1;
    TLV::TLVTOOLS("Tlcompar", "", "", a, b, status);
    timegraphs::remove();
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << testing::PrintToString(window().dialogsShown);
    EXPECT_EQ(timegraphs::shown(), 1);
    ASSERT_TRUE(fs::exists(saved));
    std::map<int32_t, std::vector<double>> curves;  // by line type
    std::string legend;
    for (const auto& e : readLineFile(saved.string()).elements) {
        if (e.kind != 0 || e.np < 2) continue;
        if (!FIXEDTEXT::isBlank(e.text)) {
            if (e.style == 2) legend = FIXEDTEXT::trimRight(e.text);
            continue;
        }
        if (e.np > 2) curves[e.style].insert(curves[e.style].end(), e.y.begin(), e.y.end());
    }
    EXPECT_EQ(legend, "idle");
    ASSERT_EQ(curves.count(1), 1u);
    ASSERT_EQ(curves.count(2), 1u);
    ASSERT_EQ(curves[1].size(), curves[2].size());
    double drawdown = 0.0;
    for (size_t k = 0; k < curves[1].size(); ++k) drawdown = std::max(drawdown, curves[2][k] - curves[1][k]);
    EXPECT_GT(drawdown, 0.01) << "pumping draws the heads down";
}

}  // namespace
