// Dedadur on the bundled example's whole run: the engine's saved run laid
// into an installation folder and a session of the tool scripted on the
// headless window (the results, the units the run stored, the balance over
// all, saved). The saved graph, read back by the independent line file
// reader, holds the points of the engine's own graph of the same balance
// (its file ganglinb/over_all.lin), and its volumes are those of the
// hydrograph file gangline.bil, read here byte by byte.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "arrays.h"
#include "compose_install.h"
#include "dedadur.h"
#include "display_install.h"
#include "example_run.h"
#include "fixedtext.h"
#include "grastate.h"
#include "hydrograph_data.h"
#include "isograph.h"
#include "launcher_fixture.h"
#include "line_file_reader.h"
#include "memory.h"
#include "optdlg_install.h"
#include "routine.h"
#include "time_graph_services.h"
#include "whole_run_project.h"

namespace {

namespace fs = std::filesystem;

int32_t wordAt(const std::string& bytes, size_t at) {
    int32_t v = 0;
    std::memcpy(&v, bytes.data() + at, 4);  // little-endian, as the files are
    return v;
}

class DedadurExample : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        std::string error;
        installation();
        project_ = EXAMPLERUN::exampleProject(VELDRA_PROGRAM, EXAMPLE_PROJECT, root_, error);
        ASSERT_FALSE(project_.empty()) << error;
        enter(project_);
        INSTALL.projectCode = "example";
        openStore(64);
        timegraphs::install();
    }
    void TearDown() override {
        timegraphs::remove();
        LauncherFixture::TearDown();
    }
    fs::path project_;
};

TEST_F(DedadurExample, TheBalanceOverAllIsTheEnginesGraphOfTheRun) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t flowUnit = wordAt(header, 20), components = wordAt(header, 4), timeKind = wordAt(header, 16);
    const int32_t areas = wordAt(header, 24), T = wordAt(header, 12);
    ASSERT_GE(areas, 1);
    ASSERT_GE(T, 2);
    const fs::path saved = project_ / "result" / "ganglinb" / "over_all_toolbox.lin";
    fs::create_directories(saved.parent_path());

    select(1082, 2);  // hydrographs from the results (the current choice confirms)
    cancel();         // no height offset
    select(1082, flowUnit);  // the unit the run stored (the current choice confirms)
    if (components > 0) cancel();  // the density unit: mg/l
    if (timeKind == 6) cancel();   // all dates
    // The kinds the run holds: its boundary conditions and wells, its
    // surface waters, its balances.
    const int32_t balances = (wordAt(header, 28) > 0 ? 1 : 0) + (wordAt(header, 32) > 0 ? 1 : 0) + 1;
    select(1082, balances);
    if (balances > 1) ok();
    select(1106, areas);           // the last balance area: over all
    ok();
    // Then the heads and flows of the last two entries of the boundary
    // conditions and wells: the run's wells.
    const int32_t w7 = wordAt(header, 28);
    ASSERT_GE(w7, 2);
    const fs::path well1 = project_ / "result" / "gangline" / "well_a.lin", well2 = well1.parent_path() / "well_b.lin";
    fs::create_directories(well1.parent_path());
    timegraphs::answers() = {saved.string(), "", well1.string(), "", well2.string(), ""};
    cancel();          // no further balances
    select(1082, 1);   // the boundary conditions and wells (the current choice confirms)
    select(1106, w7 - 1);
    select(1106, w7);
    ok();
    cancel();  // no further entries
    cancel();  // leave the kinds
    int32_t status = 0;
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(timegraphs::shown(), 3);
    EXPECT_TRUE(HYDROGRAPH::GNG.loaded);
    EXPECT_EQ(HYDROGRAPH::GNG.ganghead[5], flowUnit);
    ASSERT_TRUE(fs::exists(saved));

    // The loaded balance of the whole model closes as the engine balanced
    // it: between two output times the change of the volume is the sum of
    // the five flow terms over the interval (within a millionth of the
    // volume, the engine's closure).
    {
        std::vector<float> times(static_cast<size_t>(T));
        std::vector<double> bir(6 * static_cast<size_t>(areas) * static_cast<size_t>(T));
        int32_t read = 0;
        MEMRDR(MEMNR(ARR::geotg), times, read);
        MEMRDD(MEMNR(ARR::geobir), bir, read);
        ASSERT_EQ(read, 0);
        int32_t intervals = 0;
        for (int32_t t = 2; t <= T; ++t) {
            const size_t now = 6 * (static_cast<size_t>(t - 1) * areas + static_cast<size_t>(areas - 1));
            const size_t before = now - 6 * static_cast<size_t>(areas);
            double inflow = 0.0;
            for (size_t k = 1; k <= 5; ++k) inflow += bir[now + k];
            const double dt = static_cast<double>(times[static_cast<size_t>(t - 1)]) - times[static_cast<size_t>(t - 2)];
            EXPECT_NEAR(bir[now] - bir[before], inflow * dt, 1e-6 * std::fabs(bir[now])) << t;
            ++intervals;
        }
        EXPECT_EQ(intervals, T - 1);
    }

    const LineFile ours = readLineFile(saved.string());
    const LineFile engines = readLineFile((project_ / "example" / "ganglinb" / "over_all.lin").string(), true);
    // The curves by colour, pieces of one curve joined (the save's export
    // breaks a curve where it touches its range, repeating the point).
    auto curves = [](const LineFile& f) {
        std::vector<LineElement> c;
        for (const auto& e : f.elements) {
            if (e.kind != 0 || e.pen != 4) continue;
            if (!c.empty() && c.back().colour == e.colour && c.back().style == e.style && !e.x.empty() &&
                e.x.front() == c.back().x.back() && e.y.front() == c.back().y.back()) {
                c.back().x.insert(c.back().x.end(), e.x.begin() + 1, e.x.end());
                c.back().y.insert(c.back().y.end(), e.y.begin() + 1, e.y.end());
            } else {
                c.push_back(e);
            }
        }
        return c;
    };
    std::vector<LineElement> a = curves(ours);
    const std::vector<LineElement> b = curves(engines);
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 0; c < a.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(a[c].colour, b[c].colour);
        EXPECT_EQ(a[c].style, b[c].style);
        if (a[c].colour == 3) {
            // The recharge: the engine's graph draws no steps; without the
            // earlier copy of each step (the point at the previous time
            // with the new value) the points are the same.
            LineElement plain;
            for (size_t k = 0; k < a[c].x.size(); ++k) {
                if (k + 1 < a[c].x.size() && k > 0 && a[c].x[k] == a[c].x[k - 1]) continue;
                plain.x.push_back(a[c].x[k]);
                plain.y.push_back(a[c].y[k]);
            }
            a[c].x = plain.x;
            a[c].y = plain.y;
        }
        ASSERT_EQ(a[c].x.size(), b[c].x.size());
        for (size_t k = 0; k < a[c].x.size(); ++k) {
            EXPECT_NEAR(a[c].x[k], b[c].x[k], 1e-6 * std::max(1.0, std::fabs(b[c].x[k]))) << k;
            EXPECT_NEAR(a[c].y[k], b[c].y[k], 1e-5 * std::max(1.0, std::fabs(b[c].y[k]))) << k;
        }
    }

    // The volume curve against the file: |V| / 10^6 of the last area, each
    // record 6 (A + 1) doubles with the volume first.
    const std::string bil = wholerun::readFile(project_ / "save" / "gangline.bil");
    const size_t record = 6 * static_cast<size_t>(areas) * 8;
    ASSERT_EQ(bil.size(), record * static_cast<size_t>(T));
    ASSERT_EQ(a[0].y.size(), static_cast<size_t>(T));
    for (int32_t t = 1; t <= T; ++t) {
        double v = 0.0;
        std::memcpy(&v, bil.data() + record * static_cast<size_t>(t - 1) + 6 * 8 * static_cast<size_t>(areas - 1), 8);
        const double expected = std::fabs(v) / 1.0e6;
        if (t == 1 && expected == 0.0) continue;  // a first volume of 0 takes the second's height
        // The text form keeps seven digits.
        EXPECT_NEAR(a[0].y[static_cast<size_t>(t - 1)], expected, 1e-6 * std::max(1.0, expected)) << t;
    }
}


// The heads of the two wells: the saved graphs' head curves are the wells'
// series of gangline.hra, read here byte by byte (no head offset chosen).
TEST_F(DedadurExample, TheWellsHeadsAreThoseOfTheHydrographFile) {
    const std::string header = wholerun::readFile(project_ / "save" / "gangline.inf");
    ASSERT_EQ(header.size(), 72u);
    const int32_t N = wordAt(header, 0), T = wordAt(header, 12), w7 = wordAt(header, 28);
    const int32_t flowUnit = wordAt(header, 20), components = wordAt(header, 4), timeKind = wordAt(header, 16);
    const fs::path well1 = project_ / "result" / "gangline" / "well_a.lin", well2 = well1.parent_path() / "well_b.lin";
    fs::create_directories(well1.parent_path());
    timegraphs::answers() = {well1.string(), "", well2.string(), ""};
    select(1082, 2);
    cancel();
    select(1082, flowUnit);
    if (components > 0) cancel();
    if (timeKind == 6) cancel();
    select(1082, 1);
    select(1106, w7 - 1);
    select(1106, w7);
    ok();
    cancel();
    cancel();
    int32_t status = 0;
    HYDROGRAPH::DEDADUR(status);
    ASSERT_EQ(status, 0) << testing::PrintToString(boxTexts());
    EXPECT_EQ(timegraphs::shown(), 2);
    const std::string hra = wholerun::readFile(project_ / "save" / "gangline.hra");
    ASSERT_EQ(hra.size(), 4 * static_cast<size_t>(N) * static_cast<size_t>(T));
    int32_t drawn = 0;
    for (const auto& [file, series] : {std::pair{well1, w7 - 1}, std::pair{well2, w7}}) {
        SCOPED_TRACE(series);
        if (!fs::exists(file)) continue;  // a well without values is not drawn
        const LineFile lf = readLineFile(file.string());
        std::vector<float> heads;
        for (int32_t t = 1; t <= T; ++t) {
            float h = 0.0f;
            std::memcpy(&h, hra.data() + 4 * (static_cast<size_t>(t - 1) * N + static_cast<size_t>(series - 1)), 4);
            heads.push_back(h);
        }
        const LineElement* curve = nullptr;
        for (const auto& e : lf.elements)
            if (e.kind == 0 && e.pen == 4 && e.colour == 4 && curve == nullptr) curve = &e;
        ASSERT_NE(curve, nullptr);
        // The valid heads in order are the curve's points (runs of one
        // point are joined, so the first run holds them all when none is
        // missing).
        std::vector<double> valid;
        for (const float h : heads)
            if (h > -5.0e37f) valid.push_back(h);
        ASSERT_EQ(curve->y.size(), valid.size());
        for (size_t k = 0; k < valid.size(); ++k) EXPECT_NEAR(curve->y[k], valid[k], 1e-6 * std::max(1.0, std::fabs(valid[k]))) << k;
        ++drawn;
    }
    EXPECT_EQ(drawn, 2);
}

}  // namespace
