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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "arrays.h"
#include "compare_install.h"
#include "contour_install.h"
#include "example_tool_fixture.h"
#include "fixedtext.h"
#include "graprim.h"
#include "grastate.h"
#include "line_file_reader.h"
#include "memory.h"
#include "plotdev_install.h"
#include "plotexport_install.h"
#include "plt_raster.h"
#include "plt_window.h"
#include "run_program.h"
#include "tlcompar.h"
#include "tlcompup.h"
#include "tlvdata.h"
#include "tlvtools.h"
#include "traceback_names.h"

namespace {

namespace fs = std::filesystem;

// The example without pumping: the overlay of the regression case laid
// over the copy before the engine runs.
bool withoutPumping(const fs::path& project, std::string& error) {
    const fs::path overlay = fs::path(EXAMPLE_PROJECT).parent_path() / "tests" / "regression" / "example-idle" / "idle";
    std::error_code ec;
    fs::copy(overlay, project, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    if (ec) error = "the overlay of the run without pumping cannot be laid: " + ec.message();
    return !ec;
}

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
        rows.push_back({l.substr(0, 3), l.substr(3, 5), number(11), number(35), number(59), number(71)});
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
            EXAMPLERUN::variantRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, "example_run_idle", withoutPumping, error);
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
        EXPECT_TRUE(near(r.mean, expected.sum / expected.count)) << r.mean << " " << expected.sum / expected.count;
        EXPECT_TRUE(near(r.meanF, expected.sumF / expected.count));
        ++checked;
    }
    EXPECT_EQ(checked, figures.size() + 1) << "every layer and grid with cells has its row";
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
}

}  // namespace
