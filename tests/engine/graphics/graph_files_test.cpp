// Graph files: the balance writers, the hydrograph graphs of the graph mask
// and the graphs of observation wells and groups with their readings, read
// back element by element by an independent reader of the line graphics
// format and by the engine's own reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/gangdata.h"
#include "foundation/tables/geoisolin.h"
#include "foundation/tables/geoutil.h"
#include "engine/input/graph_masks.h"
#include "engine/graphics/hydrograph_graphics.h"
#include "foundation/tables/line_annex.h"
#include "tests/support/line_file_reader.h"
#include "engine/graphics/linegraphics.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "tests/support/store_fixture.h"
#include "foundation/base/utilit90.h"

namespace fs = std::filesystem;

namespace {

constexpr float kNone = -1.0e38f;

std::string trimmed(const std::string& s) {
    return FIXEDTEXT::trimRight(s);
}

// The elements of a file without its axis switches, and the switches in
// order as one text ("y", "z", "r").
std::vector<LineElement> shapes(const LineFile& f) {
    std::vector<LineElement> out;
    for (const LineElement& e : f.elements)
        if (e.kind != -1) out.push_back(e);
    return out;
}
std::string switches(const LineFile& f) {
    std::string out;
    for (const LineElement& e : f.elements)
        if (e.kind == -1) {
            EXPECT_EQ(e.text.substr(0, 1), "\x1B");
            out += e.text.substr(1, 1);
        }
    return out;
}

class GraphFiles : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore();
        tempDir();
        INSTALL.projectCode = "proj    ";
        INSTALL.language = 2;
        INSTALL.binaryArrayFiles = true;
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.flowUnit = 4;
        MODEL_TIME.densityUnit = 3;
        x_.assign(30000, 0.0);
        y_.assign(30000, 0.0);
        // The project's catalogue: its output folder, where the graph
        // folders lie, is the test's folder.
        std::ofstream(path("filname")) << "geoout   " << tempDir().string() << "\n";
        resetFilename();
    }

    // Boundary series: names, T output times in days, heads and flows
    // (series fastest); the counts of boundary conditions, wells, waters
    // and rivers.
    void series(const std::vector<std::string>& names, int32_t T, const std::vector<float>& h,
                const std::vector<float>& q, std::array<int32_t, 4> counts) {
        BOUNDARY_COUNTS = BoundaryCounts{};
        BOUNDARY_COUNTS.ns = counts[0];
        BOUNDARY_COUNTS.nw = counts[1];
        BOUNDARY_COUNTS.nl = counts[2];
        BOUNDARY_COUNTS.nf = counts[3];
        int32_t status = 0;
        if (MEMNR(ARR::georbn) != 0) MEMDEL(MEMNR(ARR::georbn), status);
        const int32_t n = define(ARR::georbn, kCharacter, 12, static_cast<int32_t>(names.size()));
        for (size_t j = 0; j < names.size(); ++j)
            MEMWC1(n, FIXEDTEXT::fit(names[j], 12), static_cast<int32_t>(j + 1), static_cast<int32_t>(j + 1), status);
        times(T);
        for (GANGDATA::SavedSeries* s : {&GANGDATA::HRASAV, &GANGDATA::QRASAV}) {
            s->allocated = true;
            s->rank = 2;
            s->extent = {static_cast<int32_t>(names.size()), T, 0, 0};
        }
        GANGDATA::HRASAV.values = h;
        GANGDATA::QRASAV.values = q;
        ASSERT_EQ(status, 0);
    }
    // Output times 1 .. T days in "geotg"; the run's output times in
    // "contim" with the current one the first.
    void times(int32_t T) {
        int32_t status = 0;
        if (MEMNR(ARR::geotg) != 0) return;
        const int32_t t = define(ARR::geotg, kReal, 4, T);
        std::vector<float> v;
        for (int32_t k = 1; k <= T; ++k) v.push_back(86400.0f * static_cast<float>(k));
        MEMWR1(t, v, 1, T, status);
        const int32_t c = define(ARR::contim, kReal, 4, 3);
        MEMWR1(c, std::vector<float>{0.0f, 1.0f, 2.0f}, 1, 3, status);
        CURRENT_INTERVAL.row = 0;
        ASSERT_EQ(status, 0);
    }
    std::string graphs() const { return (fs::current_path() / "gangline").string() + "/"; }
    // The files that the messages of the output name as written (the line
    // after each "written" message, as the catalog shows at most its last
    // 64 characters).
    std::vector<std::string> namedAsWritten() const {
        std::vector<std::string> names;
        std::istringstream in(output());
        bool next = false;
        for (std::string line; std::getline(in, line);) {
            if (next) names.push_back(FIXEDTEXT::trimLeft(trimmed(line)));
            next = line.find("erfolgreich geschrieben:") != std::string::npos ||
                   line.find("successfully written:") != std::string::npos;
        }
        return names;
    }
    static std::string shownPath(const std::string& path) {
        return path.size() > 64 ? path.substr(path.size() - 64) : path;
    }

    std::vector<double> x_, y_;
};

// ---------------------------------------------------------------------------
// Balances.

TEST_F(GraphFiles, WaterBalanceWithVolumeLabelsAndTheComponentsThatFlow) {
    const std::vector<float> t = {86400.0f, 172800.0f, 259200.0f, 345600.0f};
    const std::vector<double> volumes = {0.0, -2.0e6, 3.0e6, 4.0e6};
    // Across the limits none, recharge below 1e-9 (none), boundary
    // conditions, wells and waters.
    std::vector<double> flows;
    for (int k = 0; k < 4; ++k) {
        const std::array<double, 5> f = {0.0, 5.0e-10, 0.01 * (k + 1), -0.02, k == 0 ? 0.0 : 0.001};
        flows.insert(flows.end(), f.begin(), f.end());
    }
    bool written = false;
    int32_t status = 0;
    const std::string file = path("area.lin");
    GEOGRAFB(file, "area", t, volumes, flows, 4, 4, 4, x_, y_, written, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(written);
    const LineFile f = readLineFile(file);
    ASSERT_TRUE(f.binary);
    ASSERT_GE(f.comments.size(), 5u);
    EXPECT_EQ(trimmed(f.comments[0]), "*file: " + file);
    EXPECT_EQ(trimmed(f.comments[1]), "*title: Bilanz area");
    EXPECT_EQ(trimmed(f.comments[2]), "*tdim: d");
    EXPECT_EQ(trimmed(f.comments[3]), "*ydim: V in 10{6} m{3}");
    EXPECT_EQ(trimmed(f.comments[4]), "*zdim: Q in m{3}/d");
    EXPECT_EQ(switches(f), "yzyyzzzz");
    const auto s = shapes(f);
    // Two rectangles, the volume curve and its label, then curve and label
    // of boundary conditions, wells and waters.
    ASSERT_EQ(s.size(), 10u);
    // The volume rectangle from the least to the largest |volume| in 1e6 m3.
    EXPECT_EQ(s[0].np, 5);
    EXPECT_DOUBLE_EQ(s[0].y[0], 0.0);
    EXPECT_DOUBLE_EQ(s[0].y[2], 4.0);
    // The flow rectangle in m3/d: -0.02 x 86400 to 0.04 x 86400.
    EXPECT_NEAR(s[1].y[0], -1728.0, 1e-9);
    EXPECT_NEAR(s[1].y[2], 3456.0, 1e-9);
    // Time axis in days: 1 to 4, widened to a round step.
    EXPECT_LE(s[0].x[0], 1.0);
    EXPECT_GE(s[0].x[1], 4.0);
    // The volume curve starts at its second value (the first is 0).
    EXPECT_EQ(s[2].np, 4);
    EXPECT_EQ(s[2].pen, 4);
    EXPECT_EQ(s[2].colour, 4);
    EXPECT_EQ(s[2].style, 1);
    EXPECT_EQ(s[2].y, (std::vector<double>{2.0, 2.0, 3.0, 4.0}));
    EXPECT_EQ(s[2].x, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    // Its label at point max(2, 2n div 8) = 2.
    EXPECT_EQ(trimmed(s[3].text), "V");
    EXPECT_EQ(s[3].kind, 2);
    EXPECT_EQ(s[3].style, 10);
    EXPECT_DOUBLE_EQ(s[3].x[0], 2.0);
    // Boundary conditions: attributes 2 and 2, label at point
    // min(max(5 n div 8, 2), n - 1) = 2.
    EXPECT_EQ(s[4].colour, 2);
    EXPECT_EQ(s[4].style, 2);
    EXPECT_NEAR(s[4].y[3], 0.04 * 86400.0, 1e-9);
    EXPECT_EQ(trimmed(s[5].text), "qRand");
    EXPECT_DOUBLE_EQ(s[5].x[0], 2.0);
    EXPECT_EQ(s[6].colour, 7);
    EXPECT_EQ(trimmed(s[7].text), "qVfb");
    // Waters: the first value 0 takes the second.
    EXPECT_EQ(s[8].colour, 6);
    EXPECT_NEAR(s[8].y[0], 86.4, 1e-9);
    EXPECT_EQ(trimmed(s[9].text), "qGew");
    // The recharge below 1e-9 was set to 0 in place.
    EXPECT_EQ(flows[1], 0.0);
}

TEST_F(GraphFiles, BalanceOfOneOutputTimeHasNoCurves) {
    bool written = false;
    int32_t status = 0;
    std::vector<double> flows = {0.0, 0.0, 1.0, 0.0, 0.0};
    GEOGRAFB(path("one.lin"), "one", std::vector<float>{86400.0f}, std::vector<double>{1.0e6}, flows, 1, 4, 1, x_, y_,
             written, status);
    ASSERT_TRUE(written);
    const LineFile f = readLineFile(path("one.lin"));
    EXPECT_EQ(switches(f), "yzyz");
    EXPECT_EQ(shapes(f).size(), 2u);
    // No times: no file.
    written = false;
    GEOGRAFB(path("none.lin"), "none", {}, {}, flows, 0, 4, 1, x_, y_, written, status);
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(path("none.lin")));
}

TEST_F(GraphFiles, TransportBalanceWithComponentLegendsAndMolarUnits) {
    const std::vector<float> t = {86400.0f, 172800.0f, 259200.0f};
    // Volume flow, component 1 flowing, component 2 never, component 11.
    std::vector<double> values;
    for (int k = 0; k < 3; ++k) {
        std::vector<double> v(12, 0.0);
        v[0] = 0.1 * (k + 1);
        v[1] = 0.001;
        v[11] = 2.0e-3;
        values.insert(values.end(), v.begin(), v.end());
    }
    bool written = false;
    int32_t status = 0;
    INSTALL.language = 1;
    // The output folder, where a renaming table of the legends would lie.
    std::ofstream(path("filname")) << "geoout   " << tempDir().string() << "\n";
    ModelTime units;
    units.timeUnit = 4;
    units.flowUnit = 1;
    units.densityUnit = 5;
    GEOGRAFK(path("pair.lin"), "pair", t, values, 3, units, 11, x_, y_, written, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(written);
    const LineFile f = readLineFile(path("pair.lin"));
    EXPECT_EQ(trimmed(f.comments[1]), "*title: Balance pair");
    EXPECT_EQ(trimmed(f.comments[3]), "*ydim: Volumenstrom in m{3}/s");
    EXPECT_EQ(trimmed(f.comments[4]), "*zdim: Massenstrom in mol/s");
    const auto s = shapes(f);
    // Two rectangles, the volume flow with "V", then components 1 and 11.
    ASSERT_EQ(s.size(), 8u);
    EXPECT_EQ(trimmed(s[3].text), "V");
    EXPECT_EQ(s[4].colour, 2);
    EXPECT_EQ(s[4].style, 1);
    // Without a renaming table the legend is the component's name.
    EXPECT_EQ(trimmed(s[5].text), "rh1");
    EXPECT_EQ(s[6].colour, 4);
    EXPECT_EQ(s[6].style, 2);
    EXPECT_EQ(trimmed(s[7].text), "rhb");

    // Without components only the volume flow.
    std::vector<double> volume = {0.1, 0.2, 0.3};
    units.densityUnit = 1;
    GEOGRAFK(path("water.lin"), "water", t, volume, 3, units, 0, x_, y_, written, status);
    const LineFile g = readLineFile(path("water.lin"));
    EXPECT_EQ(g.comments.size(), 4u);
    EXPECT_EQ(switches(g), "yy");
}

TEST_F(GraphFiles, DateAxisCountsSecondsFrom2000) {
    std::string start = "01.01.2019";
    GEODAD(start, MODEL_REFERENCE_DATE, 1);
    std::string d = "01.03.2020";
    float t1 = 0.0f, t0 = 0.0f;
    GEODAT(d, t1, 1);
    const std::vector<float> t = {t0, t1};
    std::vector<double> flows(10, 0.001);
    bool written = false;
    int32_t status = 0;
    GEOGRAFB(path("dates.lin"), "d", t, std::vector<double>{1.0, 2.0}, flows, 2, 6, 1, x_, y_, written, status);
    const LineFile f = readLineFile(path("dates.lin"));
    EXPECT_EQ(trimmed(f.comments[2]), "*tdim: k 01.01.2000");
    const auto s = shapes(f);
    // 1 January 2019 lies 365 days before 2000 + 19 years.
    std::string y2000 = "01.01.2000";
    float t2000 = 0.0f;
    GEODAT(y2000, t2000, 1);
    EXPECT_NEAR(s[2].x[0], static_cast<double>(t0) - t2000, 1.0);
    EXPECT_NEAR(s[2].x[1], static_cast<double>(t1) - t2000, 1.0);
    // The axis begins no later than the first date and ends no earlier
    // than the last.
    EXPECT_LE(s[0].x[0], s[2].x[0]);
    EXPECT_GE(s[0].x[1], s[2].x[1]);
}

// ---------------------------------------------------------------------------
// Hydrograph graphs of the graph mask.

class BoundaryGraphs : public GraphFiles {
  protected:
    void SetUp() override {
        GraphFiles::SetUp();
        // Two fixed heads, one well, one river element: 5 output times; the
        // first fixed head misses its third value.
        const float m = kNone;
        series({"rnd 001002 1", "rnd 003004 1", "brn1005006 2", "fls 007008 1"}, 5,
               {100.0f, 99.0f, 97.0f, -2.5f, 100.5f, 99.0f, 97.0f, -2.0f, m, 99.0f, 96.5f, -1.5f, 101.0f, 99.0f, 96.0f,
                -1.0f, 101.5f, 99.0f, 96.0f, -0.5f},
               {0.01f, 0.02f, -0.01f, 1.0f, 0.01f, 0.02f, -0.01f, 1.0f, m, 0.02f, -0.02f, 1.0f, 0.01f, 0.02f, -0.02f,
                1.0f, 0.01f, 0.02f, -0.02f, 1.0f},
               {2, 1, 0, 1});
        GMASKE.allocated = true;
    }
    void entry(const std::string& key, const std::string& file, int32_t kind) {
        BoundaryGraphEntry e;
        e.key = FIXEDTEXT::fit(key, 12);
        e.file = FIXEDTEXT::fit(file, 16);
        e.kind = kind;
        GMASKE.entries.push_back(e);
    }
    static std::string shown(const std::string& name) {
        std::string copy = FIXEDTEXT::fit(name, 12);
        return trimmed(GEORBNAME(copy, MODEL_SPOOL.codeForm));
    }
};

TEST_F(BoundaryGraphs, EntriesOfOneFileNameShareAGraphWithALegend) {
    entry("rnd 001002 1", "edge", 0);
    entry("rnd 003004 1", "edge", 0);
    // An element that is not there draws nothing and shows nothing.
    entry("xyz 001002 1", "edge", 0);
    int32_t status = 0;
    DEDADURP(status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(graphs() + "edgeh.lin");
    ASSERT_TRUE(f.binary);
    ASSERT_EQ(f.comments.size(), 3u);
    EXPECT_EQ(trimmed(f.comments[0]), "*tdim: d");
    EXPECT_EQ(trimmed(f.comments[1]), "*ydim: h in m NHN");
    EXPECT_EQ(trimmed(f.comments[2]),
              "*title: Ganglinien: " + shown("rnd 001002 1") + ", " + shown("rnd 003004 1"));
    // y, the rectangle; y, the curves; r, the legend of two entries.
    EXPECT_EQ(switches(f), "yyr");
    const auto s = shapes(f);
    // Rectangle; the first fixed head in two pieces (times 1-2 and 4-5);
    // the second in one; two legend entries.
    ASSERT_EQ(s.size(), 6u);
    // Heads 99 to 101.5 rounded to whole metres: 99 to 102, then widened.
    EXPECT_LE(s[0].y[0], 99.0);
    EXPECT_GE(s[0].y[2], 102.0);
    EXPECT_EQ(s[1].np, 2);
    EXPECT_EQ(s[1].x, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(s[2].np, 2);
    EXPECT_EQ(s[2].x, (std::vector<double>{4.0, 5.0}));
    EXPECT_EQ(s[1].colour, 1);
    EXPECT_EQ(s[3].np, 5);
    EXPECT_EQ(s[3].colour, 2);
    EXPECT_EQ(s[3].style, 1);
    EXPECT_EQ(trimmed(s[4].text), shown("rnd 001002 1"));
    EXPECT_EQ(s[5].colour, 2);
    EXPECT_DOUBLE_EQ(s[4].y[0], s[0].y[2]);
    // The message names the file written, and no other.
    EXPECT_EQ(namedAsWritten(), std::vector<std::string>{shownPath(graphs() + "edgeh.lin")});
}

TEST_F(BoundaryGraphs, HeadsAndFlowsOfOneElementAndRiverDepths) {
    // The well: heads and flows; the river element: its depths.
    entry("brn1005006 2", "", 2);
    entry("fls 007008 1", "river", 0);
    entry("brn1005006 2", "pumped", 1);
    int32_t status = 0;
    DEDADURP(status);
    ASSERT_EQ(status, 0);
    // The well's file is named after its display name, inner blanks as "_".
    std::string name = shown("brn1005006 2");
    std::replace(name.begin(), name.end(), ' ', '_');
    const LineFile both = readLineFile(graphs() + name + ".lin");
    ASSERT_EQ(both.comments.size(), 4u);
    EXPECT_EQ(trimmed(both.comments[1]), "*ydim: h in m NHN");
    EXPECT_EQ(trimmed(both.comments[2]), "*zdim: Q in m{3}/d");
    EXPECT_EQ(trimmed(both.comments[3]), "*title: Ganglinie " + shown("brn1005006 2"));
    EXPECT_EQ(switches(both), "yzyz");
    const auto s = shapes(both);
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[2].colour, 4);
    EXPECT_EQ(s[2].style, 1);
    EXPECT_EQ(s[3].colour, 2);
    EXPECT_EQ(s[3].style, 2);
    // Flows in m3/d.
    EXPECT_NEAR(s[3].y[0], -864.0, 1e-3);
    EXPECT_NEAR(s[3].y[4], -1728.0, 1e-3);

    const LineFile depth = readLineFile(graphs() + "riverh.lin");
    EXPECT_EQ(trimmed(depth.comments[1]), "*ydim: Tiefe in m");
    EXPECT_GE(shapes(depth)[0].y[0], 0.0);

    const LineFile flows = readLineFile(graphs() + "pumpedq.lin");
    EXPECT_EQ(trimmed(flows.comments[1]), "*ydim: Q in m{3}/d");
    EXPECT_EQ(shapes(flows)[1].colour, 1);
}

TEST_F(BoundaryGraphs, LastOutputTimeWritesTextAndNoValuesNoFile) {
    entry("rnd 001002 1", "edge", 0);
    CURRENT_INTERVAL.row = 2;
    int32_t status = 0;
    DEDADURP(status);
    ASSERT_EQ(status, 0);
    // The text form, read back to its curves by the engine's reader.
    std::string file = graphs() + "edgeh.lin";
    EXPECT_NE(lineFileBytes(file).substr(0, 6), "binary");
    EXPECT_TRUE(INSTALL.binaryArrayFiles) << "the form of the caller is put back";
    LineElementHeader header;
    std::vector<double> x(100), y(100);
    std::vector<std::vector<double>> curves;
    while (true) {
        ISOBLNRD(file, header, x, y, status);
        ASSERT_EQ(status, 0);
        if (FIXEDTEXT::isBlank(file)) break;
        if (header.np >= 1 && header.pen == 4) curves.push_back(std::vector<double>(y.begin(), y.begin() + header.np));
    }
    // The two pieces of the one curve (its third value is missing).
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_NEAR(curves[0][1], 100.5, 1e-4);
    EXPECT_NEAR(curves[1][0], 101.0, 1e-4);

    // A graph without a value writes no file, and an older file stays.
    CURRENT_INTERVAL.row = 0;
    std::fill(GANGDATA::HRASAV.values.begin(), GANGDATA::HRASAV.values.end(), kNone);
    const std::string before = lineFileBytes(graphs() + "edgeh.lin");
    clearOutput();
    DEDADURP(status);
    EXPECT_EQ(lineFileBytes(graphs() + "edgeh.lin"), before);
    EXPECT_TRUE(namedAsWritten().empty()) << output();
}

TEST_F(BoundaryGraphs, NineEntriesDrawTheFirstEight) {
    std::vector<std::string> names;
    for (int k = 1; k <= 9; ++k) names.push_back("rnd " + std::string(k < 10 ? "00" : "0") + std::to_string(k) + "001 1");
    std::vector<float> h, q;
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 9; ++k) {
            h.push_back(100.0f + static_cast<float>(k));
            q.push_back(0.001f * static_cast<float>(k + 1));
        }
    series(names, 2, h, q, {9, 0, 0, 0});
    for (const std::string& n : names) entry(n, "nine", 1);
    int32_t status = 0;
    DEDADURP(status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(graphs() + "nineq.lin");
    const auto s = shapes(f);
    // Rectangle, eight curves, eight legend entries.
    ASSERT_EQ(s.size(), 17u);
    EXPECT_NE(trimmed(f.comments[2]).find(", ..."), std::string::npos);
    EXPECT_LE(f.comments[2].size(), 72u);
    EXPECT_EQ(s[8].colour, 4);
    EXPECT_EQ(s[8].style, 2);
}

// ---------------------------------------------------------------------------
// Observation wells and groups with their readings.

class WellGraphs : public GraphFiles {
  protected:
    void SetUp() override {
        GraphFiles::SetUp();
        int32_t status = 0;
        // Three wells: A watches heads, B flows, C both; 4 output times.
        MESSSTELLEN::ALLOCPEGSTAMM(3, status);
        const std::array<const char*, 3> names = {"Well A", "Well B", "Well C"};
        for (int w = 0; w < 3; ++w) {
            MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w)].name = FIXEDTEXT::fit(names[static_cast<size_t>(w)], 16);
            MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w)].code = 100 + 7 * (w + 1);
        }
        MESSSTELLEN::PEGBEWG.allocated = true;
        MESSSTELLEN::PEGBEWG.kind = {0, 1, 2};
        // The readings: A two heads (the second flagged "0"), B three flows
        // (one flagged "0", one "x"), C none and a protection target.
        MESSSTELLEN::ALLOCMESSORT(3, status);
        MESSSTELLEN::MESSORT.record[0].first = 1;
        MESSSTELLEN::MESSORT.record[0].count = 2;
        MESSSTELLEN::MESSORT.record[1].first = 3;
        MESSSTELLEN::MESSORT.record[1].count = 3;
        MESSSTELLEN::MESSORT.record[2].value = 95.5f;
        for (int w = 0; w < 3; ++w) MESSSTELLEN::MESSORT.record[static_cast<size_t>(w)].code = 100 + 7 * (w + 1);
        MESSSTELLEN::ALLOCPEGBEW(3, status);
        MESSSTELLEN::PEGBEW.record[0].heads = std::vector<float>{98.0f, 97.5f};
        MESSSTELLEN::PEGBEW.record[0].headValuations = std::string(" 0");
        MESSSTELLEN::PEGBEW.record[1].discharges = std::vector<float>{0.01f, 0.02f, 0.03f};
        MESSSTELLEN::PEGBEW.record[1].dischargeValuations = std::string(" 0x");
        const int32_t p = define(ARR::geopst, kReal, 4, 5);
        MEMWR1(p, std::vector<float>{86400.0f, 172800.0f, 86400.0f, 172800.0f, 259200.0f}, 1, 5, status);
        const int32_t g = define(ARR::geogfw, kReal, 4, 5, 1);
        MEMWR2(g, std::vector<float>{0.001f, 0.002f, 0.0f, 0.0f, 0.0f}, 1, 5, 1, 1, status);
        ASSERT_EQ(status, 0);
        times(4);
        // Series: (well, value, time); value 2 of well A at time 1 is -9990.
        auto fill = [](GANGDATA::SavedSeries& s, float base) {
            s.allocated = true;
            s.rank = 3;
            s.extent = {3, 2, 4, 0};
            s.values.clear();
            for (int t = 1; t <= 4; ++t)
                for (int v = 1; v <= 2; ++v)
                    for (int w = 1; w <= 3; ++w) s.values.push_back(base + static_cast<float>(w) + 0.1f * t);
        };
        fill(GANGDATA::PEGSAV, 95.0f);
        GANGDATA::PEGSAV.at(1, 2, 1) = -9990.0f;
        fill(GANGDATA::PEQSAV, 0.0f);
        MMASKE.allocated = true;
    }
    void entry(const std::string& name, const std::string& file, int32_t kind, int32_t mig1 = 0, int32_t mgout = 0) {
        ObservationGraphEntry e;
        e.name = FIXEDTEXT::fit(name, 16);
        e.file = FIXEDTEXT::fit(file, 100);
        e.kind = kind;
        e.components[0] = mig1;
        e.mgout = mgout;
        MMASKE.entries.push_back(e);
    }
};

TEST_F(WellGraphs, HeadAndFlowFilesByObservationKind) {
    entry("Well A", "obs", 0, 0, 1);
    entry("well b", "obs", 0);
    entry("Well C", "OBS", 0);
    int32_t status = 0;
    GEOMESSP(status);
    ASSERT_EQ(status, 0);
    // Heads: A and C; flows: B and C (the third entry joins in another case).
    const LineFile h = readLineFile(graphs() + "obs_h.lin");
    EXPECT_EQ(trimmed(h.comments[1]), "*ydim: h in m NHN");
    const auto hs = shapes(h);
    std::vector<std::string> legends;
    for (const LineElement& e : hs)
        if (e.np == 2 && e.pen == 3 && e.kind == 0 && !FIXEDTEXT::isBlank(e.text)) legends.push_back(trimmed(e.text));
    // A's name carries its aquifer (code 107: remainder 7).
    EXPECT_EQ(legends, (std::vector<std::string>{"Well A MG 7", "Well C"}));
    // A's readings: 98.0 plain in the line, 97.5 flagged "0" as a mark.
    bool mark = false, line = false, target = false, measuredLegend = false;
    for (const LineElement& e : hs) {
        if (e.np == 1 && e.kind == 2 && trimmed(e.text) == "0") {
            mark = true;
            EXPECT_DOUBLE_EQ(e.y[0], 97.5);
            EXPECT_EQ(e.style, 15);
        }
        if (e.pen == 1 && e.kind == 0 && e.style == 2) {
            line = true;
            EXPECT_EQ(e.np, 1);
            EXPECT_DOUBLE_EQ(e.y[0], 98.0);
        }
        if (trimmed(e.text) == "Schutzziel") {
            target = true;
            EXPECT_EQ(e.kind, 3);
            EXPECT_DOUBLE_EQ(e.y[0], 95.5);
        }
        if (trimmed(e.text) == "gemessen") {
            measuredLegend = true;
            EXPECT_EQ(e.colour, 9);
        }
    }
    EXPECT_TRUE(mark);
    EXPECT_TRUE(line);
    EXPECT_TRUE(target);
    // The last curve (C) has no readings: no measured legend entry.
    EXPECT_FALSE(measuredLegend);
    // -9990 as the second value counts as 10: the range reaches down to it.
    EXPECT_LE(hs[0].y[0], 10.0);

    const LineFile q = readLineFile(graphs() + "obs_q.lin");
    EXPECT_EQ(trimmed(q.comments[1]), "*ydim: Q in m{3}/d");
    // B's readings: 0.01 and 0.02 ("0" is plain for flows) in the line, 0.03
    // flagged "x" as a mark; two curves, each with its own attribute.
    bool flowLine = false, flowMark = false;
    for (const LineElement& e : shapes(q)) {
        if (e.pen == 1 && e.kind == 0 && e.style == 2) {
            flowLine = true;
            EXPECT_EQ(e.np, 2);
            EXPECT_EQ(e.colour, 1);
            EXPECT_NEAR(e.y[1], 0.02 * 86400.0, 1e-3);
        }
        if (e.np == 1 && trimmed(e.text) == "x") flowMark = true;
    }
    EXPECT_TRUE(flowLine);
    EXPECT_TRUE(flowMark);
    EXPECT_EQ(namedAsWritten(),
              (std::vector<std::string>{shownPath(graphs() + "obs_h.lin"), shownPath(graphs() + "obs_q.lin")}))
        << output();
}

TEST_F(WellGraphs, SingleCurveMeasuredFlowsAndDensities) {
    entry("Well B", "b", 0, 1);
    // Densities of component 1 at well A with a "<" reading.
    RUN.control.transport.nrho = 1;
    GANGDATA::PEMSAV.allocated = true;
    GANGDATA::PEMSAV.rank = 4;
    GANGDATA::PEMSAV.extent = {3, 2, 1, 4};
    GANGDATA::PEMSAV.values.assign(24, 0.0015f);
    MESSSTELLEN::PEGBEW.record[0].componentValuations = std::string("< ");
    entry("Well A", "a", 0, 1);
    int32_t status = 0;
    GEOMESSP(status);
    ASSERT_EQ(status, 0);
    // One curve: the measured elements take attribute 21.
    const auto q = shapes(readLineFile(graphs() + "b_q.lin"));
    bool measured = false;
    for (const LineElement& e : q)
        if (e.pen == 1 && e.kind == 0 && e.style == 2) {
            measured = true;
            EXPECT_EQ(e.colour, 21);
        }
    EXPECT_TRUE(measured);
    // Densities in mg/l; the "<" reading is marked and stays in the line.
    const LineFile n = readLineFile(graphs() + "a_m1.lin");
    EXPECT_EQ(trimmed(n.comments[1]), "*ydim: rho in mg/l");
    bool lessMark = false;
    for (const LineElement& e : shapes(n)) {
        if (e.np == 1 && trimmed(e.text) == "<") lessMark = true;
        if (e.pen == 1 && e.kind == 0 && e.style == 2) {
            EXPECT_EQ(e.np, 2);
            EXPECT_NEAR(e.y[0], 1.0, 1e-4);
            EXPECT_NEAR(e.y[1], 2.0, 1e-4);
        }
    }
    EXPECT_TRUE(lessMark);
}

TEST_F(WellGraphs, GroupFlowsAndWaterBalanceOfTheWholeModel) {
    int32_t status = 0;
    // One boundary group "north" with its flows in the save folder, and a
    // group gauge of that name.
    const int32_t g = define(ARR::geogroun, kCharacter, 8, 1);
    MEMWC1(g, "north   ", 1, 1, status);
    MESSSTELLEN::PEGSTAMM.record[1].name = FIXEDTEXT::fit("north", 16);
    MESSSTELLEN::PEGSTAMM.record[1].kind = MESSSTELLEN::kGroupGauge;
    {
        std::ofstream names(path("filname"));
        names << "geosav   " << tempDir().string() << "\n";
    }
    fs::create_directories(tempDir() / "save");
    for (int t = 1; t <= 4; ++t) {
        const std::array<float, 1> v = {0.5f * static_cast<float>(t)};
        MEMRECWT(path("save/gangline.qgr"), std::span<const float>(v), 1, t, status);
    }
    // The whole model's balance: volume and five flows.
    const int32_t b = define(ARR::geobir, kDouble, 8, 6, 1, 4);
    std::vector<double> bir;
    for (int t = 1; t <= 4; ++t) {
        const std::array<double, 6> v = {1.0e6 * t, 0.0, 0.001, 0.002, -0.003, 0.0};
        bir.insert(bir.end(), v.begin(), v.end());
    }
    MEMWD3(b, bir, 1, 6, 1, 1, 1, 4, status);
    ASSERT_EQ(status, 0);
    entry("NORTH", "groups", 1);
    entry("over_all", "whole", 2);
    entry("Over_all", "nothing", 2);
    GEOMESSP(status);
    ASSERT_EQ(status, 0);
    const LineFile f = readLineFile(graphs() + "groups.lin");
    const auto s = shapes(f);
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(s[1].pen, 3);
    EXPECT_NEAR(s[1].y[3], 2.0 * 86400.0, 1e-3);
    // The group gauge's readings: those of well B, attribute 21.
    bool measured = false;
    for (const LineElement& e : s)
        if (e.pen == 1 && e.kind == 0 && e.style == 2) measured = e.colour == 21;
    EXPECT_TRUE(measured);
    const fs::path balances = fs::current_path() / "ganglinb";
    const LineFile w = readLineFile((balances / "whole.lin").string());
    EXPECT_EQ(trimmed(w.comments[1]), "*title: Bilanz whole");
    // Recharge, boundary conditions and wells: three flow curves.
    int32_t curves = 0;
    for (const LineElement& e : shapes(w)) curves += e.pen == 4 ? 1 : 0;
    EXPECT_EQ(curves, 4);
    // "Over_all" is looked up among the balance areas: none.
    EXPECT_FALSE(fs::exists(balances / "nothing.lin"));
    EXPECT_EQ(namedAsWritten(), (std::vector<std::string>{shownPath(graphs() + "groups.lin"),
                                                          shownPath((balances / "whole.lin").string())}))
        << output();
}

}  // namespace
