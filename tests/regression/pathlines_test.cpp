// Path lines through whole runs of the built engine. Each model is written as
// a project of the engine's own input tables (control data set, parameter
// tables, magnifier table, boundary nodes and values, start points,
// isochrone dates), run by `veldra run` in its own folder, and the path
// lines that the run saved ("wa" and "wt" + the label of the save time in
// the save folder) are read back through the store's array-file reader, as
// a restart reads them. The positions are compared with closed forms, each
// within a tolerance that the grid and the single-precision heads allow
// (stated at each case).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <numbers>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "foundation/base/subsystem.h"
#include "foundation/store/area.h"
#include "foundation/store/memory.h"
#include "tests/support/file_bytes.h"
#include "tests/support/project_fixture.h"
#include "tests/support/saved_path_lines.h"
#include "tests/support/whole_run_project.h"

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

namespace {

constexpr double kDay = 86400.0;
constexpr double kX0 = 1000.0, kY0 = 2000.0;  // the grids' south-western corner
constexpr double kNoElevation = -1e38;

using wholerun::fixed;

std::string readFile(const fs::path& file) {
    return FILEBYTES::read(file);
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
    return n;
}

// A start point of the point table: x, y, model layer (0: by elevation), z.
struct Start {
    double x, y;
    int layer = 0;
    double z = 0.0;
};

using SAVEDPATHLINES::PathLines;

// A project of one model ("path") in a fresh folder below the test's build
// folder, its common control rows, and the run of the built engine.
class PathLineRuns : public ::testing::Test {
  protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        project_ = fs::current_path() / "pathlines" / info->name();
        fs::remove_all(project_);
        ASSERT_TRUE(writeProjectFiles(project_, "path", 64));
        SUBSYSTEM::resetAll();
        int32_t words = 0, status = 0;
        AREAOD(32, words, status);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
    }
    void TearDown() override {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        SUBSYSTEM::resetAll();
    }

    fs::path data(const std::string& name) const { return project_ / "talveron" / "path" / "data" / name; }

    // A steady model of one layer of m x n cells of the width, bottom 0 m,
    // 10 m thick, conductivity 1e-4 m/s, porosity 0.25. The specific storage
    // of 1e-9 1/m lets the steady iteration's steps of a day settle the
    // heads completely (the time constant L^2 S / T of the largest model is
    // below a minute), so that the heads are those of the steady state.
    // The effective porosity of a column other than 0.25 where ne gives it.
    // adjust, where given, changes the cell (is, jz) after that.
    void layer(int m, int n, double width, double initialHead, const std::function<double(int is)>& ne = {},
               const std::function<void(int is, int jz, Cell&)>& adjust = {}) {
        ASSERT_TRUE(writeParameterTable(data("pathpar0.dbf"), "0", m, n, 1, kX0, kY0, width, [&](int is, int jz, int) {
            Cell c = aquiferCell(initialHead, ne ? ne(is) : 0.25);
            if (adjust) adjust(is, jz, c);
            return c;
        }));
    }
    // A cell of that layer.
    static Cell aquiferCell(double initialHead, double ne) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = 10.0;
        c.kf = 1.0;
        c.kfExponent = -4;
        c.head = initialHead;
        c.balance = "all";
        c.ne = ne;
        c.ns = 0.1;
        c.s0 = 1.0;
        c.s0Exponent = -9;
        return c;
    }
    // The heads saved at the label (volumes in their order), count of them.
    std::vector<float> savedHeads(const std::string& label, size_t count) {
        std::string name;
        int32_t status = 0;
        MEMIN(name, (project_ / "save" / ("h_" + label)).string(), status);
        EXPECT_EQ(status, 0);
        std::vector<float> heads(count);
        MEMRDR(MEMNR(name), heads, status);
        EXPECT_EQ(status, 0);
        return heads;
    }
    // Boundary nodes with constant values: name stem, magnifier, cell, kind
    // ("1" fixed head, "2" given flow), value (m or m3/d).
    struct Node {
        std::string name, lupe;
        int is, jz;
        std::string kind;
        double value;
    };
    void boundaries(const std::vector<Node>& nodes) {
        std::vector<Row> rast, rabe;
        for (const Node& b : nodes) {
            rast.push_back({b.name, b.lupe, std::to_string(b.is), std::to_string(b.jz), "1", b.kind, "h", "k", "", "",
                            "", "", "", "", "", "", "", "", ""});
            rabe.push_back({b.name, b.lupe, std::to_string(b.is), std::to_string(b.jz), "1", "20200101", "", "",
                            fixed(b.value, 6), ""});
        }
        ASSERT_TRUE(writeTable(data("pathrast.dbf"), boundaryNodeFields(), rast));
        ASSERT_TRUE(writeTable(data("pathrabe.dbf"), boundaryValueFields(), rabe));
    }
    // The start points of the keyword's table ("stro" path lines, "schu"
    // protection zones), each row with the comment.
    void starts(const std::string& code, const std::vector<Start>& points,
                const std::string& comment = "start") {
        std::vector<Row> rows;
        for (const Start& p : points)
            rows.push_back({fixed(p.x, 3), fixed(p.y, 3), std::to_string(p.layer),
                            p.layer == 0 ? fixed(p.z, 3) : "", "", comment});
        ASSERT_TRUE(writeTable(data("path" + code + ".dbf"),
                               {{"X", 'N', 14, 3},
                                {"Y", 'N', 14, 3},
                                {"MG", 'N', 3, 0},
                                {"Z", 'N', 10, 3},
                                {"DATUM", 'D', 8, 0},
                                {"COM", 'C', std::max(10, static_cast<int>(comment.size())), 0}},
                               rows));
    }
    // The isochrone dates (yyyymmdd), five to a row.
    void isochrones(const std::vector<std::string>& dates) {
        std::vector<Row> rows;
        for (size_t k = 0; k < dates.size(); k += 5) {
            Row r;
            for (size_t j = k; j < k + 5; ++j) r.push_back(j < dates.size() ? dates[j] : "");
            r.push_back("");
            rows.push_back(r);
        }
        ASSERT_TRUE(writeTable(data("pathisoc.dbf"),
                               {{"DATUM1", 'D', 8, 0},
                                {"DATUM2", 'D', 8, 0},
                                {"DATUM3", 'D', 8, 0},
                                {"DATUM4", 'D', 8, 0},
                                {"DATUM5", 'D', 8, 0},
                                {"COM", 'C', 10, 0}},
                               rows));
    }
    // Runs a steady model from 1 January 2020 with the path-line keyword
    // ("#pathli" or "#protec"), a path-line interval limit of dtpath days
    // and the save at the end (2 January 2020), an extra row of one of these
    // keywords in place of its row; true when the engine ended
    // with status 0.
    bool runSteady(const std::string& keyword, double dtpath, const std::vector<Row>& extra = {},
                   bool mustSucceed = true, bool spanned = true) {
        std::vector<Row> rows = {
            {"#run", "", "", "", "", "", "", "answer every question"},
            {"#statio", "", "", "", "", "", "", "steady run"},
            {"#time-unit", "", "", "calendar", "", "", "", ""},
            {"#beginn", "j", "20200101", "", "", "", "", ""},
            {"#end", "", "20200102", "", "", "", "", ""},
            {"#save", "", "20200102", "", "", "", "", "the path lines"},
            {"#iterat", "", "", "", "2000", "", "", ""},
            {"#epsm", "", "", "", "", "1", "-10", "solver accuracy"},
            {"#epsst", "", "", "", "", "1", "-6", "steady balance"},
            {"#parame", "r", "", "", "", "", "", ""},
            {"#dimens", "", "", "", "", "", "", ""},
            {"#rast-d", "r", "", "", "", "", "", ""},
            {"#rabe-d", "r", "", "", "", "", "", ""},
            {keyword, "r", "", "", "", "", "", "start points"},
            {"#isochr", "r", "", "", "", "", "", "isochrone dates"},
            {"#dtpath", "", "", "", "", fixed(dtpath, 4), "", "path-line interval"},
        };
        // A run without a span: no end, one flow step (no #epsst), the
        // path lines saved at its start, the one time of the run.
        if (!spanned) {
            std::erase_if(rows, [](const Row& r) { return r[0] == "#end" || r[0] == "#epsst"; });
            for (Row& r : rows)
                if (r[0] == "#save") r[2] = "20200101";
        }
        // An extra row of a keyword the run has takes its place.
        for (const Row& e : extra) {
            auto same = std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r[0] == e[0]; });
            if (same != rows.end())
                *same = e;
            else
                rows.push_back(e);
        }
        if (!writeTable(data("path.dbf"), controlFields(), rows)) return false;
        std::string error;
        const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project_, project_ / "console.txt", error);
        if (status != 0 && mustSucceed)
            ADD_FAILURE() << "veldra ended with " << status << " " << error << "\n"
                          << readFile(project_ / "console.txt");
        return status == 0;
    }
    // The path lines saved at the label.
    PathLines saved(const std::string& label) { return SAVEDPATHLINES::read(project_ / "save", label); }
    std::string protocol() const { return readFile(project_ / "protokol.txt"); }

    fs::path project_;
};

// ---------------------------------------------------------------------------
// Uniform flow in a homogeneous confined aquifer.
//
// 40 x 6 cells of 10 m, 10 m thick, 1e-4 m/s, porosity 0.25, fixed heads of
// 104 m and 100 m in the first and the last column (held at their outer
// faces, 400 m apart): the Darcy flux q = K dh / L = 1e-6 m/s and the
// particle velocity q / n = 4e-6 m/s, along x. The finite volumes give
// linear heads, and the linear interpolation of face velocities is exact in
// uniform flow, so a particle travels n L / q over a distance L on a
// straight line. What limits the agreement is the heads the particle step
// reads, which are single precision: about 4e-6 m at 100 m against 0.1 m
// from volume to volume, 1e-4 of the velocity. Tolerance: 2e-4 of the
// distance travelled (and 1e-3 m) along x; y and z stay as they started
// within 1e-6 m (and the single precision of the saved coordinates).
class UniformFlow : public PathLineRuns {
  protected:
    static constexpr double kVelocity = 4e-6;
    void model() {
        layer(40, 6, 10.0, 102.0);
        std::vector<Node> nodes;
        for (int jz = 1; jz <= 6; ++jz) {
            nodes.push_back({"wst", "", 1, jz, "1", 104.0});
            nodes.push_back({"ost", "", 40, jz, "1", 100.0});
        }
        boundaries(nodes);
    }
    // Isochrones every 50 days of the first 200.
    void isochroneDays() { isochrones({"20200220", "20200410", "20200530", "20200719"}); }
    // Checks every slice of every point against x0 + sign v t.
    void straightLines(const PathLines& p, const std::vector<Start>& points, double sign, bool globalGrid = true) {
        ASSERT_EQ(p.npts, static_cast<int32_t>(points.size()));
        for (int32_t k = 1; k <= p.marks; ++k) {
            const double t = p.time(k);
            for (int32_t i = 1; i <= p.npts; ++i) {
                SCOPED_TRACE("point " + std::to_string(i) + " at " + std::to_string(t / kDay) + " d");
                const Start& s = points[static_cast<size_t>(i - 1)];
                const double travelled = kVelocity * t;
                EXPECT_NEAR(p.x(i, k), s.x + sign * travelled, 2e-4 * travelled + 1e-3);
                EXPECT_NEAR(p.y(i, k), s.y, 1e-3);
                if (s.layer == 0)
                    EXPECT_NEAR(p.z(i, k), s.z, 1e-6);
                else
                    EXPECT_LT(p.z(i, k), -5e37);
                if (globalGrid) {
                    EXPECT_EQ(p.code(i, k), 1);  // the global grid, layer 1
                }
            }
        }
    }
};

TEST_F(UniformFlow, ForwardPathLinesAreStraightAndTakeNLOverQ) {
    model();
    isochroneDays();
    // On a slanted line across the flow, one on the face between two
    // volumes, one in its layer without elevation.
    const std::vector<Start> points = {{kX0 + 60.0, kY0 + 5.0, 0, 5.0},
                                       {kX0 + 75.0, kY0 + 22.5, 0, 2.5},
                                       {kX0 + 90.0, kY0 + 40.0, 0, 7.5},
                                       {kX0 + 100.0, kY0 + 31.0, 1}};
    starts("stro", points);
    ASSERT_TRUE(runSteady("#pathli", 10.0));
    const PathLines p = saved("202001.02");
    // The time list: the start, the isochrones, every interval of more than
    // 10 days divided (50 days into 5 parts).
    ASSERT_EQ(p.marks, 21);
    EXPECT_EQ(p.time(1), 0.0f);
    EXPECT_NEAR(p.time(p.marks), 200.0 * kDay, 1.0);
    int32_t marked = 0;
    for (int32_t k = 1; k <= p.marks; ++k) marked += p.isochrone(k);
    EXPECT_EQ(marked, 5);  // the start and the four dates
    straightLines(p, points, 1.0);
    // 200 days at 4e-6 m/s: 69.12 m.
    EXPECT_NEAR(p.x(1, p.marks) - points[0].x, 69.12, 0.014);
    EXPECT_NE(protocol().find("Particle tracking from"), std::string::npos);
}

// A face's velocity is the Darcy flux through it over the mean of its two
// cells' ne: column 20 of ne 0.5 in the uniform flow of ne 0.25 (q 1e-6
// m/s, heads unchanged) has faces of 1e-6 / 0.375 = 2.667e-6 m/s, so that
// a point crosses it in 10 / 2.667e-6 = 3.75e6 s (43.40 days; at q / ne
// 5e6 s), and columns 19 and 21, whose velocity runs linearly from 4e-6 to
// 2.667e-6 m/s and back, each in dx ln(v1 / v2) / (v1 - v2) = 3.0410e6 s
// (35.20 days, 2.5e6 s at 4e-6). A point from the west face of column 19
// (x 180 m) is at x1 + v1 (exp(a t) - 1) / a in column 19 (a = (v2 - v1) /
// dx, -1.333e-7 1/s), at 190 m + 2.667e-6 m/s (t - 3.041e6 s) in column
// 20, at 200 m + v2 (exp(-a t') - 1) / -a in column 21 and beyond 210 m at
// 4e-6 m/s after 9.832e6 s: 239.79 m at 200 days (243.12 m by q / ne in
// every column, 10e6 s over the three). Every mark within 0.03 m: a point
// steps a hundredth of its cell at the velocity of the step's start, which
// in columns 19 and 21 puts it ahead by about half a step's share of the
// change, 0.005 ln 1.5 of the crossing time (6,200 s, 0.016 m; seen 0.017
// m at most, below 0.001 m beyond 210 m once column 21 took it back).
TEST_F(UniformFlow, APathLineCrossesACellOfAnotherPorosityAtTheFacesMeanPorosity) {
    layer(40, 6, 10.0, 102.0, [](int is) { return is == 20 ? 0.5 : 0.25; });
    std::vector<Node> nodes;
    for (int jz = 1; jz <= 6; ++jz) {
        nodes.push_back({"wst", "", 1, jz, "1", 104.0});
        nodes.push_back({"ost", "", 40, jz, "1", 100.0});
    }
    boundaries(nodes);
    isochroneDays();
    const std::vector<Start> points = {{kX0 + 180.0, kY0 + 25.0, 1}};
    starts("stro", points);
    ASSERT_TRUE(runSteady("#pathli", 10.0));
    const PathLines p = saved("202001.02");
    ASSERT_EQ(p.npts, 1);
    ASSERT_EQ(p.marks, 21);
    const double v1 = kVelocity, v2 = 1e-6 / 0.375, a = (v2 - v1) / 10.0;
    const double edge = 10.0 * std::log(v1 / v2) / (v1 - v2), middle = 10.0 / v2;
    EXPECT_NEAR(edge, 3.0410e6, 1e2);
    const auto hand = [&](double t) {
        if (t <= edge) return 180.0 + v1 * (std::exp(a * t) - 1.0) / a;
        if (t <= edge + middle) return 190.0 + v2 * (t - edge);
        if (t <= 2.0 * edge + middle) return 200.0 + v2 * (std::exp(-a * (t - edge - middle)) - 1.0) / -a;
        return 210.0 + v1 * (t - 2.0 * edge - middle);
    };
    EXPECT_NEAR(hand(200.0 * kDay), 239.79, 0.01);
    for (int32_t k = 1; k <= p.marks; ++k) {
        const double t = p.time(k), expected = hand(t);
        SCOPED_TRACE(std::to_string(t / kDay) + " d");
        EXPECT_NEAR(p.x(1, k) - kX0, expected, 0.03);
        EXPECT_NEAR(p.y(1, k) - kY0, 25.0, 1e-3);
    }
}

// #couran is read and kept and changes no step: a point of a path line
// steps a hundredth of its cell whatever the value, so that at the least
// of its range (0.05), at its largest (1) and beyond it (5, taken as 1)
// the points travel x0 + v t on their straight lines as without it, 69.12
// m in 200 days.
TEST_F(UniformFlow, TheCourantNumberLeavesThePathLinesAsTheyAre) {
    for (const char* courant : {"0.0500", "1.0000", "5.0000"}) {
        SCOPED_TRACE(std::string("#couran ") + courant);
        // No path lines of the case before are read as this one's.
        if (fs::is_directory(project_ / "save"))
            for (const auto& e : fs::directory_iterator(project_ / "save")) fs::remove_all(e.path());
        model();
        isochroneDays();
        const std::vector<Start> points = {{kX0 + 60.0, kY0 + 5.0, 0, 5.0}, {kX0 + 100.0, kY0 + 31.0, 1}};
        starts("stro", points);
        ASSERT_TRUE(runSteady("#pathli", 10.0, {{"#couran", "", "", "", "", courant, "", "Courant number"}}));
        const PathLines p = saved("202001.02");
        ASSERT_EQ(p.marks, 21);
        straightLines(p, points, 1.0);
        EXPECT_NEAR(p.x(1, p.marks) - points[0].x, 69.12, 0.014);
    }
}

// Path lines take no span of the run: a steady run without #ende (and
// without #epsst, its one flow step) tracks the same particles at x0 + v t,
// 69.12 m in 200 days.
TEST_F(UniformFlow, ASteadyRunWithoutAnEndTracksItsPathLines) {
    // Also with a comment that a reader could take for data in every start
    // point's row.
    for (const std::string& comment : {std::string("start"), projecttest::mistakableComment()}) {
        SCOPED_TRACE(comment);
        if (comment != "start") {
            // A fresh project and store for the second run.
            TearDown();
            SetUp();
        }
        model();
        isochroneDays();
        const std::vector<Start> points = {{kX0 + 60.0, kY0 + 5.0, 0, 5.0}, {kX0 + 100.0, kY0 + 31.0, 1}};
        starts("stro", points, comment);
        ASSERT_TRUE(runSteady("#pathli", 10.0, {}, true, false));
        const std::string console = readFile(project_ / "console.txt");
        EXPECT_EQ(console.find("No convergence"), std::string::npos) << console;
        EXPECT_EQ(console.find("Message   78 in VELDRA"), std::string::npos) << console;
        const PathLines p = saved("202001.01");
        ASSERT_EQ(p.marks, 21);
        EXPECT_NEAR(p.time(p.marks), 200.0 * kDay, 1.0);
        straightLines(p, points, 1.0);
        EXPECT_NEAR(p.x(1, p.marks) - points[0].x, 69.12, 0.014);
    }
}

// A steady run writes the one state at every time of its result mask and
// its saves with path lines as without them: the result tables of 20
// February, 10 April and 19 July 2020 (50, 100 and 200 days), each save
// with the path lines' marks up to its time (6, 11 and 21 marks of 10 days
// from the start; where only the end took them, 20 February and 10 April
// had no table), the points at x0 + v t at every mark: 17.28 m at 50 days,
// 34.56 m at 100 and 69.12 m at 200.
TEST_F(UniformFlow, ASteadyRunWritesEveryMaskTimeWithItsPathLines) {
    model();
    isochroneDays();
    const std::vector<Start> points = {{kX0 + 60.0, kY0 + 5.0, 0, 5.0}, {kX0 + 100.0, kY0 + 31.0, 1}};
    starts("stro", points);
    const std::vector<std::string> dates = {"20200220", "20200410", "20200719"};
    std::vector<Row> mask;
    for (const std::string& d : dates) mask.push_back({d, "1", "0", ""});
    ASSERT_TRUE(writeTable(data("pathrmas.dbf"),
                           {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 10, 0}},
                           mask));
    ASSERT_TRUE(writeTable(data("pathrett.dbf"),
                           {{"DATUM1", 'D', 8, 0}, {"DATUM2", 'D', 8, 0}, {"DATUM3", 'D', 8, 0}, {"COM", 'C', 10, 0}},
                           {{dates[0], dates[1], dates[2], ""}}));
    ASSERT_TRUE(runSteady("#pathli", 10.0,
                          {{"#end", "", dates.back(), "", "", "", "", ""},
                           {"#save", "r", "", "", "", "", "", "saves"},
                           {"#rmaske", "r", "", "", "", "", "", "result tables"}}));
    struct Time {
        const char* label;
        int32_t marks;
        double days;
    };
    for (const Time& t : {Time{"202002.20", 6, 50.0}, Time{"202004.10", 11, 100.0}, Time{"202007.19", 21, 200.0}}) {
        SCOPED_TRACE(t.label);
        EXPECT_TRUE(fs::is_directory(project_ / "result" / (std::string("db") + t.label)));
        const PathLines p = saved(t.label);
        ASSERT_EQ(p.marks, t.marks);
        EXPECT_NEAR(p.time(p.marks), t.days * kDay, 1.0);
        straightLines(p, points, 1.0);
        EXPECT_NEAR(p.x(1, p.marks) - points[0].x, 0.3456 * t.days, 1e-4 * t.days + 1e-3);
    }
}

// A path-line interval of 0.02 days (the shortest `#dtpath`) over the 210
// days to the isochrone of 29 July: 10,500 intervals, more than a list of
// 10,000 times would hold. The run keeps every one: the start and 10,500
// times 0.02 days apart, each point at x0 + v t at each of them.
TEST_F(UniformFlow, APathLineIntervalOfAFiftiethOfADayKeepsEveryTime) {
    model();
    isochrones({"20200729"});
    const std::vector<Start> points = {{kX0 + 60.0, kY0 + 5.0, 0, 5.0}, {kX0 + 100.0, kY0 + 31.0, 1}};
    starts("stro", points);
    ASSERT_TRUE(runSteady("#pathli", 0.02));
    EXPECT_EQ(protocol().find("Too many times"), std::string::npos);
    const PathLines p = saved("202001.02");
    ASSERT_EQ(p.marks, 10501);
    for (int32_t k = 1; k <= p.marks; k += 100) ASSERT_NEAR(p.time(k), (k - 1) * 0.02 * kDay, 4.0) << k;
    EXPECT_NEAR(p.time(p.marks), 210.0 * kDay, 4.0);
    // The start and the isochrone.
    int32_t marked = 0;
    for (int32_t k = 1; k <= p.marks; ++k) marked += p.isochrone(k);
    EXPECT_EQ(marked, 2);
    straightLines(p, points, 1.0);
    // 210 days at 4e-6 m/s: 72.576 m.
    EXPECT_NEAR(p.x(1, p.marks) - points[0].x, 72.576, 0.015);
}

// Start points outside the model: each is named by WALK 20 and left out,
// the others are tracked; where none lies inside, the run has no path
// lines and ends after the warnings with WALK 30 and a status other than
// 0.
TEST_F(UniformFlow, StartPointsOutsideTheModelAreNamed) {
    model();
    isochroneDays();
    const Start inside{kX0 + 60.0, kY0 + 5.0, 0, 5.0}, west{kX0 - 50.0, kY0 + 5.0, 0, 5.0},
        north{kX0 + 60.0, kY0 + 500.0, 0, 5.0};
    starts("stro", {inside, west});
    ASSERT_TRUE(runSteady("#pathli", 10.0));
    EXPECT_EQ(occurrences(readFile(project_ / "console.txt"), "Message   20 in WALK"), 1u);
    const PathLines p = saved("202001.02");
    EXPECT_NEAR(p.x(1, p.marks) - inside.x, 69.12, 0.014);
    EXPECT_EQ(p.code(2, p.marks), 0);  // the point outside has no place
    starts("stro", {west, north});
    EXPECT_FALSE(runSteady("#pathli", 10.0, {}, false));
    const std::string console = readFile(project_ / "console.txt");
    EXPECT_EQ(occurrences(console, "Message   20 in WALK"), 2u) << console;
    EXPECT_NE(console.find("Message   30 in WALK"), std::string::npos) << console;
}

// A start point's layer lies in the model's: in the one layer of the model
// `mg` 1, its last layer, runs (the point at x0 + v t, 69.12 m in 200
// days); `mg` 2 beyond it is refused with INPUT 3040 naming the field with
// its range, 0 to 1 (the protocol names the table and its record before
// it), and the run ends after the input with INPUT 45, before any step.
TEST_F(UniformFlow, AStartPointBeyondTheLastLayerEndsTheInput) {
    model();
    isochroneDays();
    const Start last{kX0 + 100.0, kY0 + 31.0, 1};
    starts("stro", {last});
    ASSERT_TRUE(runSteady("#pathli", 10.0));
    const PathLines p = saved("202001.02");
    EXPECT_NEAR(p.x(1, p.marks) - last.x, 69.12, 0.014);
    starts("stro", {last, {kX0 + 60.0, kY0 + 5.0, 2}});
    EXPECT_FALSE(runSteady("#pathli", 10.0, {}, false));
    const std::string console = readFile(project_ / "console.txt");
    const size_t refused = console.find("Message 3040 in INPUT");
    ASSERT_NE(refused, std::string::npos) << console;
    EXPECT_NE(console.find("Field MG", refused), std::string::npos) << console;
    EXPECT_NE(console.find("0.00000E+00 to  1.00000E+00", refused), std::string::npos) << console;
    // The protocol names the table and its record before the message.
    const std::string listing = protocol();
    const size_t row = listing.find("Table pathstro.dbf, record 2:");
    ASSERT_NE(row, std::string::npos) << listing;
    EXPECT_LT(row, listing.find("Message 3040 in INPUT"));
    EXPECT_NE(console.find("Message   45 in INPUT"), std::string::npos) << console;
    EXPECT_EQ(console.find("Particle tracking from"), std::string::npos) << console;
}

TEST_F(UniformFlow, BackwardPathLinesOfProtectionZonesRunAgainstTheFlow) {
    model();
    isochroneDays();
    const std::vector<Start> points = {{kX0 + 390.0, kY0 + 15.0, 0, 5.0}, {kX0 + 300.0, kY0 + 45.0, 1}};
    starts("schu", points);
    ASSERT_TRUE(runSteady("#protec", 10.0));
    const PathLines p = saved("202001.02");
    straightLines(p, points, -1.0);
}

// The isochrones of points started along a slanted line are that line
// moved by v T: the positions of every point at every isochrone time
// (the keyword by its German name, #stroml, which the other cases give as
// #pathli).
TEST_F(UniformFlow, PositionsAtTheIsochroneTimesLieOnTheIsochrones) {
    model();
    isochroneDays();
    std::vector<Start> points;
    for (int j = 0; j < 9; ++j) points.push_back({kX0 + 40.0 + 7.0 * j, kY0 + 3.0 + 6.5 * j, 0, 6.0});
    starts("stro", points);
    ASSERT_TRUE(runSteady("#stroml", 10.0));
    const PathLines p = saved("202001.02");
    int32_t checked = 0;
    for (int32_t k = 1; k <= p.marks; ++k) {
        if (!p.isochrone(k)) continue;
        const double T = p.time(k);
        for (int32_t i = 1; i <= p.npts; ++i) {
            // The isochrone: x - v T on the start line, whose y rises 6.5 m
            // per 7 m.
            const double back = p.x(i, k) - kVelocity * T;
            const double onLine = kY0 + 3.0 + (back - (kX0 + 40.0)) * 6.5 / 7.0;
            EXPECT_NEAR(p.y(i, k), onLine, 2e-4 * kVelocity * T * 6.5 / 7.0 + 2e-3) << i << " at " << T / kDay;
            ++checked;
        }
    }
    EXPECT_EQ(checked, 5 * 9);  // the start and the four dates
}

// ---------------------------------------------------------------------------
// A restart continues the saved path lines.
//
// The uniform flow run transient (its heads settle within seconds) in
// calendar time from 1 January 2020: a first run to 1 February saves its
// path lines there ("wa202002.01", "wt202002.01"); a copy of its folder is
// restarted at 1 February and runs to 1 March, saving there. The restart
// finds the saved path lines under the label of the restart date, beside the
// heads of that date, and continues them: its path lines hold the first
// run's records up to the restart (their times counted back from the
// restart date) and from there on the points move on from where they were,
// so every record lies at x0 + v t with t counted from 1 January (a restart
// that started the points afresh would leave them 31 days, 10.7 m, behind).
// The restart writes its own dates only and leaves the dumps it read as
// they were.
class PathLineRestart : public UniformFlow {
  protected:
    // Runs to the end date, saving there; a restart date moves the start
    // (before the dates that count from it).
    bool runTransient(const std::string& end, const std::string& restart = "") {
        std::vector<Row> rows = {
            {"#run", "", "", "", "", "", "", "answer every question"},
            {"#time-unit", "", "", "calendar", "", "", "", ""},
            {"#beginn", "j", "20200101", "", "", "", "", ""},
            {"#end", "", end, "", "", "", "", ""},
        };
        if (!restart.empty()) rows.push_back({"#restar", "", restart, "", "", "", "", "restart"});
        rows.insert(rows.end(), {
            {"#save", "", end, "", "", "", "", "the path lines"},
            {"#iterat", "", "", "", "2000", "", "", ""},
            {"#epsm", "", "", "", "", "1", "-10", "solver accuracy"},
            {"#parame", "r", "", "", "", "", "", ""},
            {"#dimens", "", "", "", "", "", "", ""},
            {"#rast-d", "r", "", "", "", "", "", ""},
            {"#rabe-d", "r", "", "", "", "", "", ""},
            {"#pathli", "r", "", "", "", "", "", "start points"},
            {"#isochr", "r", "", "", "", "", "", "isochrone dates"},
        });
        return runRows(rows);
    }
    // The same in days from day 0, with the default isochrones (the start
    // and the end); the boundary values take their time in days.
    bool runDays(double end, double restart = 0.0, const std::vector<Row>& extra = {}) {
        std::vector<Row> rows = {
            {"#run", "", "", "", "", "", "", "answer every question"},
            {"#zeitei", "", "", "d", "", "", "", "times in days"},
            {"#ende", "", "", "", "", fixed(end, 0), "", ""},
        };
        if (restart > 0.0) rows.push_back({"#restar", "", "", "", "", fixed(restart, 0), "", "restart"});
        rows.insert(rows.end(), {
            {"#retten", "", "", "", "", fixed(end, 0), "", "the path lines"},
            {"#iterat", "", "", "", "2000", "", "", ""},
            {"#epsm", "", "", "", "", "1", "-10", "solver accuracy"},
            {"#parame", "r", "", "", "", "", "", ""},
            {"#dimens", "", "", "", "", "", "", ""},
            {"#rast-d", "r", "", "", "", "", "", ""},
            {"#rabe-d", "r", "", "", "", "", "", ""},
            {"#pathli", "r", "", "", "", "", "", "start points"},
        });
        rows.insert(rows.end(), extra.begin(), extra.end());
        return runRows(rows);
    }
    void valuesInDays() {
        std::vector<Row> rabe;
        for (int jz = 1; jz <= 6; ++jz) {
            rabe.push_back({"wst", "", "1", std::to_string(jz), "1", "0.00", "", "", "104.000", ""});
            rabe.push_back({"ost", "", "40", std::to_string(jz), "1", "0.00", "", "", "100.000", ""});
        }
        ASSERT_TRUE(writeTable(data("pathrabe.dbf"),
                               {{"NAME", 'C', 12, 0}, {"LUPE", 'C', 1, 0}, {"IS", 'N', 4, 0}, {"JZ", 'N', 4, 0},
                                {"MG", 'N', 3, 0}, {"ZEIT", 'N', 10, 2}, {"NB", 'N', 3, 0}, {"HZ", 'C', 1, 0},
                                {"RANDWERT", 'N', 12, 3}, {"COM", 'C', 30, 0}},
                               rabe));
    }
    // The restart's copy of the project's folder, whose hydrograph files
    // end at the restart and go with it.
    void copyForRestart(const fs::path& first) {
        project_ = first.parent_path() / (first.filename().string() + "_restart");
        fs::remove_all(project_);
        fs::copy(first, project_, fs::copy_options::recursive);
        for (const auto& e : fs::directory_iterator(project_ / "save"))
            if (e.path().filename().string().rfind("gangline.", 0) == 0) fs::remove(e.path());
    }
    // The names of the path-line dumps in the save folder.
    std::vector<std::string> dumps() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(project_ / "save")) {
            const std::string name = e.path().filename().string();
            if (name.rfind("wa", 0) == 0 || name.rfind("wt", 0) == 0) names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The restarted path lines: the records of the first run up to the
    // restart, times moved by shift (s), then all on the closed form with
    // the time counted from offset (s) before the time of the record.
    void continued(const PathLines& before, const PathLines& after, const std::vector<Start>& points, double shift,
                   double offset) {
        ASSERT_EQ(after.npts, before.npts);
        ASSERT_GT(after.marks, before.marks);
        for (int32_t k = 1; k <= before.marks; ++k)
            for (int32_t i = 1; i <= after.npts; ++i) {
                SCOPED_TRACE("point " + std::to_string(i) + " record " + std::to_string(k));
                EXPECT_EQ(after.x(i, k), before.x(i, k));
                EXPECT_EQ(after.y(i, k), before.y(i, k));
                EXPECT_NEAR(after.time(k), before.time(k) + shift, 1.0);
            }
        for (int32_t k = 1; k <= after.marks; ++k)
            for (int32_t i = 1; i <= after.npts; ++i) {
                SCOPED_TRACE("point " + std::to_string(i) + " at " + std::to_string(after.time(k) / kDay) + " d");
                const Start& s = points[static_cast<size_t>(i - 1)];
                const double travelled = kVelocity * (after.time(k) + offset);
                EXPECT_NEAR(after.x(i, k), s.x + travelled, 2e-4 * travelled + 1e-3);
                EXPECT_NEAR(after.y(i, k), s.y, 1e-3);
            }
    }
    bool runRows(const std::vector<Row>& rows) {
        if (!writeTable(data("path.dbf"), controlFields(), rows)) return false;
        std::string error;
        const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, project_, project_ / "console.txt", error);
        if (status != 0)
            ADD_FAILURE() << "veldra ended with " << status << " " << error << "\n"
                          << readFile(project_ / "console.txt");
        return status == 0;
    }
};

TEST_F(PathLineRestart, TheRestartContinuesTheSavedPathLinesAndKeepsThem) {
    model();
    isochrones({"20200115", "20200215"});
    const std::vector<Start> points = {{kX0 + 60.0, kY0 + 5.0, 0, 5.0}, {kX0 + 100.0, kY0 + 31.0, 1}};
    starts("stro", points);
    ASSERT_TRUE(runTransient("20200201"));
    const fs::path first = project_;
    const PathLines before = saved("202002.01");
    ASSERT_GE(before.marks, 2);
    EXPECT_NEAR(before.time(before.marks), 31.0 * kDay, 1.0);
    const std::string positions = readFile(first / "save" / "wa202002.01");
    const std::string times = readFile(first / "save" / "wt202002.01");
    ASSERT_FALSE(positions.empty());

    // The copy, restarted at 1 February.
    copyForRestart(first);
    ASSERT_TRUE(runTransient("20200301", "20200201"));
    EXPECT_EQ(protocol().find("Message   95 in WALK"), std::string::npos) << protocol();

    // The dumps it read are as the first run left them.
    EXPECT_EQ(readFile(project_ / "save" / "wa202002.01"), positions);
    EXPECT_EQ(readFile(project_ / "save" / "wt202002.01"), times);
    EXPECT_EQ(dumps(), (std::vector<std::string>{"wa202002.01", "wa202003.01", "wt202002.01", "wt202003.01"}));

    // The continued path lines: the first run's records up to the restart
    // (the restart date is day 0 of the restarted run), then on to 1 March,
    // all on the closed form from 1 January.
    const PathLines after = saved("202003.01");
    EXPECT_NEAR(after.time(after.marks), 29.0 * kDay, 1.0);
    continued(before, after, points, -31.0 * kDay, 31.0 * kDay);
}

// The same in days: the first run to day 31 saves "wa31" and "wt31", the
// restart at day 31 runs on to day 60 (its model time goes on from 31) and
// continues them.
TEST_F(PathLineRestart, ARestartInDaysContinuesTheSavedPathLinesAndKeepsThem) {
    model();
    valuesInDays();
    const std::vector<Start> points = {{kX0 + 60.0, kY0 + 5.0, 0, 5.0}, {kX0 + 100.0, kY0 + 31.0, 1}};
    starts("stro", points);
    ASSERT_TRUE(runDays(31.0));
    const fs::path first = project_;
    const PathLines before = saved("31");
    ASSERT_GE(before.marks, 2);
    EXPECT_NEAR(before.time(before.marks), 31.0 * kDay, 1.0);
    const std::string positions = readFile(first / "save" / "wa31");
    const std::string times = readFile(first / "save" / "wt31");
    ASSERT_FALSE(positions.empty());

    copyForRestart(first);
    ASSERT_TRUE(runDays(60.0, 31.0));
    EXPECT_EQ(protocol().find("Message   95 in WALK"), std::string::npos) << protocol();
    EXPECT_EQ(readFile(project_ / "save" / "wa31"), positions);
    EXPECT_EQ(readFile(project_ / "save" / "wt31"), times);
    EXPECT_EQ(dumps(), (std::vector<std::string>{"wa31", "wa60", "wt31", "wt60"}));
    const PathLines after = saved("60");
    EXPECT_NEAR(after.time(after.marks), 60.0 * kDay, 1.0);
    continued(before, after, points, 0.0, 0.0);
}

// A path line starts at its time, also inside a time step: in days from day
// 0 to day 20, a point from the start and one from day 10.5, in one step
// of 20 days and in steps of a day. At each record the point from day
// 10.5 lies at x0 + v (t - 10.5 d) once t passes its start (9.5 days of
// travel, 3.28 m, at the end), and where it was given before; the point
// from the start at x0 + v t.
TEST_F(PathLineRestart, APathLineStartsAtItsTimeInsideAStep) {
    model();
    valuesInDays();
    const std::vector<Start> points = {{kX0 + 60.0, kY0 + 5.0, 0, 5.0}, {kX0 + 100.0, kY0 + 31.0, 0, 5.0}};
    const double starts[] = {0.0, 10.5};
    std::vector<Row> rows;
    for (size_t i = 0; i < points.size(); ++i)
        rows.push_back({fixed(points[i].x, 3), fixed(points[i].y, 3), "0", fixed(points[i].z, 3), fixed(starts[i], 2),
                        "start"});
    ASSERT_TRUE(writeTable(data("pathstro.dbf"),
                           {{"X", 'N', 14, 3}, {"Y", 'N', 14, 3}, {"MG", 'N', 3, 0}, {"Z", 'N', 10, 3},
                            {"ZEIT", 'N', 12, 2}, {"COM", 'C', 10, 0}},
                           rows));
    for (const double step : {20.0, 1.0}) {
        SCOPED_TRACE("steps of " + fixed(step, 0) + " d");
        std::error_code ignored;
        fs::remove(project_ / "save" / "wa20", ignored);
        ASSERT_TRUE(runDays(20.0, 0.0, {{"#dtmax", "", "", "", "", fixed(step, 1), "", ""}}));
        const PathLines p = saved("20");
        ASSERT_EQ(p.marks, static_cast<int32_t>(20.0 / step) + 1);
        for (int32_t k = 1; k <= p.marks; ++k)
            for (int32_t i = 1; i <= p.npts; ++i) {
                SCOPED_TRACE("point " + std::to_string(i) + " at " + std::to_string(p.time(k) / kDay) + " d");
                const double travelled = kVelocity * std::max(p.time(k) - starts[i - 1] * kDay, 0.0);
                EXPECT_NEAR(p.x(i, k), points[static_cast<size_t>(i - 1)].x + travelled, 2e-4 * travelled + 1e-3);
                EXPECT_NEAR(p.y(i, k), points[static_cast<size_t>(i - 1)].y, 1e-3);
            }
        EXPECT_NEAR(p.x(2, p.marks) - points[1].x, kVelocity * 9.5 * kDay, 2e-3);
    }
}

// ---------------------------------------------------------------------------
// A particle started in a magnifier crosses into the global grid and back.
//
// The aquifer of the uniform flow with columns 18 to 22 divided 5 x 5 (2 m
// cells) over its whole width, so that the flow stays along x. The finite
// volumes do not keep the heads exactly linear across the magnifier's
// border (the links between a 10 m cell and its five 2 m neighbours): the
// velocities of the two grids differ from the uniform 4e-6 m/s by up to
// 1 %. A point started upstream in the global grid enters the magnifier and
// leaves it again, one started in the magnifier leaves it forward, and the
// same points tracked backward leave it upstream. Between any two recorded
// times (5 days, 1.7 m) a point moves at 4e-6 m/s within 2 %, stays on its
// row (y within 1e-3 m: no flow across) and at its elevation, and the
// location code of each record names the grid that holds it: a jump at a
// border (a point put into the wrong volume, or held on a face for a step)
// moves it by a good part of a cell and would show as a speed far outside.
class MagnifierCrossing : public UniformFlow {
  protected:
    // The magnifier divides the layer into sublayers of equal thickness
    // where given.
    void magnifierModel(const std::string& sublayers = "") {
        model();
        ASSERT_TRUE(writeTable(data("pathlupe.dbf"),
                               magnifierFields(),
                               {{"1", "fine", "5", "5", sublayers, "18", "22", "1", "6", "", "", "middle"}}));
        // The magnifier's table holds its sublayers, the upper first.
        const int layers = sublayers.empty() ? 1 : 2;
        ASSERT_TRUE(writeParameterTable(project_ / "talveron" / "database" / "pathpar1.dbf", "1", 25, 30, layers,
                                        kX0 + 170.0, kY0, 2.0, [layers](int, int, int mg) {
                                            Cell c;
                                            c.bottom = layers == 1 ? 0.0 : 10.0 - 5.0 * mg;
                                            c.thickness = 10.0 / layers;
                                            c.kf = 1.0;
                                            c.kfExponent = -4;
                                            c.head = 102.0;
                                            c.balance = "all";
                                            c.ne = 0.25;
                                            c.ns = 0.1;
                                            c.s0 = 1.0;
                                            c.s0Exponent = -9;
                                            return c;
                                        }));
        isochrones({"20200131", "20200301", "20200331", "20200430", "20200530", "20200629", "20200729"});
    }
    // Every record of every point against its neighbours in time; the
    // number of records in the magnifier, whose location code of each point
    // is 101 or the one given.
    int32_t crossings(const PathLines& p, const std::vector<Start>& points, double sign,
                      const std::vector<int32_t>& codes = {}) {
        int32_t inMagnifier = 0;
        for (int32_t i = 1; i <= p.npts; ++i) {
            const Start& s = points[static_cast<size_t>(i - 1)];
            for (int32_t k = 1; k <= p.marks; ++k) {
                SCOPED_TRACE("point " + std::to_string(i) + " at " + std::to_string(p.time(k) / kDay) + " d");
                EXPECT_NEAR(p.y(i, k), s.y, 1e-3);
                EXPECT_NEAR(p.z(i, k), s.z, 1e-6);
                const double x = p.x(i, k) - kX0;
                const bool inside = x > 170.0 && x < 220.0;
                const int32_t code = codes.empty() ? 101 : codes[static_cast<size_t>(i - 1)];
                EXPECT_EQ(p.code(i, k), inside ? code : 1) << x;
                inMagnifier += inside;
                if (k == 1 || p.time(k) == p.time(k - 1)) continue;
                const double speed = sign * (p.x(i, k) - p.x(i, k - 1)) / (p.time(k) - p.time(k - 1));
                EXPECT_NEAR(speed, kVelocity, 0.02 * kVelocity);
            }
        }
        return inMagnifier;
    }
};

TEST_F(MagnifierCrossing, ForwardIntoTheMagnifierAndOutAgain) {
    magnifierModel();
    const std::vector<Start> points = {{kX0 + 150.0, kY0 + 23.3, 0, 4.0}, {kX0 + 212.5, kY0 + 31.1, 0, 4.0}};
    starts("stro", points);
    ASSERT_TRUE(runSteady("#pathli", 5.0, {{"#lupe", "r", "", "", "", "", "", ""}}));
    const PathLines p = saved("202001.02");
    EXPECT_GT(crossings(p, points, 1.0), 0);
    // 210 days at 4e-6 m/s: 72.6 m, out of the magnifier at 220 m.
    EXPECT_GT(p.x(1, p.marks) - kX0, 220.0);
    EXPECT_GT(p.x(2, p.marks) - kX0, 220.0);
}

// The magnifier divides the layer into two sublayers of 5 m: a point at 7.5
// m (the upper sublayer, code 101) and one at 2.5 m (the lower, code 102)
// cross it level with the level flow, forward and backward: the bottom of
// the upper sublayer, 5 m above the layer's bottom beside it, is no slope of
// the layer (taken as one, it sank a point leaving the magnifier by 2.1 to
// 2.5 m).
TEST_F(MagnifierCrossing, LevelThroughAMagnifierThatDividesTheLayer) {
    for (const bool forward : {true, false}) {
        SCOPED_TRACE(forward ? "forward" : "backward");
        magnifierModel("2");
        const std::vector<Start> points = forward
                                              ? std::vector<Start>{{kX0 + 150.0, kY0 + 23.3, 0, 7.5},
                                                                   {kX0 + 150.0, kY0 + 31.1, 0, 2.5}}
                                              : std::vector<Start>{{kX0 + 240.0, kY0 + 23.3, 0, 7.5},
                                                                   {kX0 + 240.0, kY0 + 31.1, 0, 2.5}};
        starts(forward ? "stro" : "schu", points);
        ASSERT_TRUE(runSteady(forward ? "#pathli" : "#protec", 5.0, {{"#lupe", "r", "", "", "", "", "", ""}}));
        const PathLines p = saved("202001.02");
        EXPECT_GT(crossings(p, points, forward ? 1.0 : -1.0, {101, 102}), 0);
        for (int32_t i = 1; i <= 2; ++i) {
            if (forward) EXPECT_GT(p.x(i, p.marks) - kX0, 220.0) << i;
            else EXPECT_LT(p.x(i, p.marks) - kX0, 170.0) << i;
        }
    }
}

TEST_F(MagnifierCrossing, BackwardOutOfTheMagnifierUpstream) {
    magnifierModel();
    const std::vector<Start> points = {{kX0 + 175.5, kY0 + 31.1, 0, 4.0}, {kX0 + 240.0, kY0 + 14.9, 0, 4.0}};
    starts("schu", points);
    ASSERT_TRUE(runSteady("#protec", 5.0, {{"#lupe", "r", "", "", "", "", "", ""}}));
    const PathLines p = saved("202001.02");
    EXPECT_GT(crossings(p, points, -1.0), 0);
    EXPECT_LT(p.x(1, p.marks) - kX0, 170.0);
    EXPECT_LT(p.x(2, p.marks) - kX0, 170.0);
}

// ---------------------------------------------------------------------------
// Radial flow to a well in a steady Thiem model.
//
// 81 x 81 cells of 10 m, 10 m thick, 1e-4 m/s, porosity 0.25, fixed heads of
// 100 m in the outer columns and rows and a well of Q = 864 m3/d (0.01
// m3/s) in the middle cell. In radial flow the water within radius r is
// drained by the well at the rate Q, so a particle travels from r0 to r in
// t = pi n b (r0^2 - r^2) / Q. Particles start 100 m from the well along the
// four axes and are tracked to the face of the well's volume (r = 5 m).
//
// Two checks. The particle step against the grid's own velocity field:
// along the axis the face velocities are K (h_i - h_i+1) / (n dx) from the
// run's heads, linear within each cell, and the exact time through a cell
// is dx ln(v_b / v_a) / (v_b - v_a). The steps cover at most 1 % of a cell
// (3.6 % near the well, where the shortest step of an hour applies) and
// follow the velocity explicitly: 0.5 %. The grid's field against radial
// flow: the linear interpolation of 1/r within the cells shortens the time
// (0.17 % at 10 cells, 4 % at 2 cells, -0.8 % over the path); the
// five-point stencil carries more of the flow along the grid's axes near the
// well, and the square fixed-head boundary 400 m away steepens the axes'
// gradient at 100 m: together about -1.7 %. Tolerance: 2.5 % of the travel
// time; the four directions agree with each other within 1e-3.
TEST_F(PathLineRuns, TravelTimeToAWellInASteadyThiemModel) {
    constexpr int kSide = 81, kWell = 41;
    constexpr double kQ = 0.01, kPorosity = 0.25, kThickness = 10.0, kK = 1e-4, kWidth = 10.0;
    constexpr double kR0 = 100.0, kRw = 5.0;
    layer(kSide, kSide, kWidth, 100.0);
    std::vector<Node> nodes;
    for (int k = 1; k <= kSide; ++k) {
        nodes.push_back({"wst", "", 1, k, "1", 100.0});
        nodes.push_back({"ost", "", kSide, k, "1", 100.0});
        if (k > 1 && k < kSide) {
            nodes.push_back({"sud", "", k, 1, "1", 100.0});
            nodes.push_back({"nrd", "", k, kSide, "1", 100.0});
        }
    }
    nodes.push_back({"brn", "", kWell, kWell, "2", -kQ * kDay});
    boundaries(nodes);
    const double xw = kX0 + kWidth * (kWell - 0.5), yw = kY0 + kWidth * (kWell - 0.5);
    const std::vector<Start> points = {{xw + kR0, yw, 0, 5.0},
                                       {xw, yw + kR0, 0, 5.0},
                                       {xw - kR0, yw, 0, 5.0},
                                       {xw, yw - kR0, 0, 5.0}};
    starts("stro", points);
    // Isochrones at 80 and 100 days, recorded every 0.1 day.
    isochrones({"20200321", "20200410"});
    ASSERT_TRUE(runSteady("#pathli", 0.1, {{"#q-unit", "", "", "m3/d", "", "", "", ""}}));
    const PathLines p = saved("202001.02");
    std::vector<double> arrivals;
    for (int32_t i = 1; i <= p.npts; ++i) {
        SCOPED_TRACE(i);
        // The first record inside the well's volume, r^2 interpolated
        // linearly in time (as radial flow has it) from the record before.
        auto radius2 = [&](int32_t k) {
            const double dx = p.x(i, k) - xw, dy = p.y(i, k) - yw;
            return dx * dx + dy * dy;
        };
        auto inside = [&](int32_t k) {
            return std::fabs(p.x(i, k) - xw) < kRw && std::fabs(p.y(i, k) - yw) < kRw;
        };
        int32_t k = 1;
        while (k <= p.marks && !inside(k)) ++k;
        ASSERT_LE(k, p.marks) << "the particle did not reach the well";
        ASSERT_GT(k, 1);
        const double r1 = radius2(k - 1), r2 = radius2(k);
        arrivals.push_back(p.time(k - 1) + (p.time(k) - p.time(k - 1)) * (r1 - kRw * kRw) / (r1 - r2));
    }
    for (double t : arrivals) EXPECT_NEAR(t, arrivals[0], 1e-3 * arrivals[0]);

    // The grid's field along the row of the well, east of it: the heads of
    // the run (one layer, volumes numbered by rows).
    const std::vector<float> heads = savedHeads("202001.02", static_cast<size_t>(kSide) * kSide);
    auto head = [&](int is) { return static_cast<double>(heads[static_cast<size_t>((kWell - 1) * kSide + is - 1)]); };
    // Speed towards the well at the west face of cell is.
    auto speed = [&](int is) { return kK * (head(is) - head(is - 1)) / (kPorosity * kWidth); };
    auto crossing = [&](double length, double a, double b) {
        return std::fabs(b - a) < 1e-12 * a ? length / a : length * std::log(b / a) / (b - a);
    };
    // From the centre of cell 51 to its west face, then cells 50 to 42.
    const int first = kWell + static_cast<int>(kR0 / kWidth);
    double grid = crossing(0.5 * kWidth, 0.5 * (speed(first) + speed(first + 1)), speed(first));
    for (int is = first - 1; is > kWell; --is) grid += crossing(kWidth, speed(is + 1), speed(is));
    const double radial = std::numbers::pi * kPorosity * kThickness * (kR0 * kR0 - kRw * kRw) / kQ;
    std::printf("travel time to the well: %.2f d; through the grid's velocities %.2f d; radial flow %.2f d\n",
                arrivals[0] / kDay, grid / kDay, radial / kDay);
    EXPECT_NEAR(arrivals[0], grid, 0.005 * grid);
    EXPECT_NEAR(arrivals[0], radial, 0.025 * radial);
}

// ---------------------------------------------------------------------------
// Along a no-flow edge to a well.
//
// 2 x 40 cells of 10 m, 10 m thick, 1e-4 m/s, porosity 0.25, fixed heads of
// 100 m in the northern row and a well of Q = 172.8 m3/d (0.002 m3/s) in the
// south-western cell: the water flows south along the western edge of the
// model, through which none leaves. Away from the well each of the two
// columns carries Q / 2 (their heads are alike across), so a particle moves
// at v = Q / (2 b m n) = 4e-5 m/s (3.456 m/d) and reaches the well's volume
// (its northern face, 10 m from the southern edge) from a start d metres
// further north after d / v. Near the well the western column takes the
// water of the eastern one too and the particles speed up over the last
// cells; the flow from east to west there also carries them onto the edge,
// along which they must slide on to the well. Particles start 0.5 m and 2 m
// from the edge, 195 m, 285 m and 375 m north of the well's volume.
// Tolerance: 5 % of the hand-computed time (the faster last cells shorten it
// by about a cell's travel, 10 m of the 195 m).
TEST_F(PathLineRuns, AlongANoFlowEdgeEveryParticleReachesTheWell) {
    constexpr int kColumns = 2, kRows = 40;
    constexpr double kQ = 0.002, kPorosity = 0.25, kThickness = 10.0, kWidth = 10.0;
    constexpr double kSpeed = kQ / (kColumns * kWidth * kThickness * kPorosity);
    layer(kColumns, kRows, kWidth, 100.0);
    std::vector<Node> nodes;
    for (int is = 1; is <= kColumns; ++is) nodes.push_back({"nrd", "", is, kRows, "1", 100.0});
    nodes.push_back({"brn", "", 1, 1, "2", -kQ * kDay});
    boundaries(nodes);
    const double wellFace = kY0 + kWidth;
    std::vector<Start> points;
    for (double fromEdge : {0.5, 2.0})
        for (double north : {195.0, 285.0, 375.0}) points.push_back({kX0 + fromEdge, wellFace + north, 0, 5.0});
    starts("stro", points);
    // Recorded every quarter of a day up to 120 days.
    isochrones({"20200430"});
    ASSERT_TRUE(runSteady("#pathli", 0.25, {{"#q-unit", "", "", "m3/d", "", "", "", ""}}));
    const PathLines p = saved("202001.02");
    ASSERT_EQ(p.npts, static_cast<int32_t>(points.size()));
    for (int32_t i = 1; i <= p.npts; ++i) {
        const Start& s = points[static_cast<size_t>(i - 1)];
        SCOPED_TRACE("start " + std::to_string(s.x - kX0) + " m from the edge, " + std::to_string(s.y - wellFace) +
                     " m north of the well");
        // The first record inside the well's volume, the time of the
        // crossing of its northern face interpolated from the record before.
        int32_t k = 1;
        while (k <= p.marks && p.y(i, k) >= wellFace) ++k;
        ASSERT_LE(k, p.marks) << "the particle did not reach the well; it ended at " << p.x(i, p.marks) - kX0 << ", "
                              << p.y(i, p.marks) - kY0;
        ASSERT_GT(k, 1);
        const double y1 = p.y(i, k - 1), y2 = p.y(i, k);
        const double arrival = p.time(k - 1) + (p.time(k) - p.time(k - 1)) * (y1 - wellFace) / (y1 - y2);
        const double byHand = (s.y - wellFace) / kSpeed;
        EXPECT_NEAR(arrival, byHand, 0.05 * byHand) << arrival / kDay << " d against " << byHand / kDay << " d";
        // Every record on the way within the model, and the last one in the
        // well's volume.
        for (int32_t m = 1; m <= p.marks; ++m) {
            EXPECT_GE(p.x(i, m), kX0 - 1e-3);
            EXPECT_LE(p.x(i, m), kX0 + kColumns * kWidth + 1e-3);
        }
        EXPECT_LE(p.x(i, p.marks), kX0 + kWidth);
        EXPECT_LE(p.y(i, p.marks), wellFace);
        EXPECT_GE(p.y(i, p.marks), kY0 - 1e-3);
    }
}

// ---------------------------------------------------------------------------
// Beside a dry cell.
//
// 20 x 3 cells of 10 m, bottom 100 m, 10 m thick, 1e-4 m/s, porosity 0.19,
// unconfined between fixed heads of 108 m (column 1) and 104 m (column 20)
// in every row; cell (10, 2) has its bottom at 109 m, above every head, and
// stays dry. Cell (9, 2) before it takes its water from the west and gives
// it to rows 1 and 3; its east face, towards the dry cell, passes none and
// has the velocity 0. Its linear velocities, from the run's heads by the
// page's rule (kf (h - h') / (ne dx) at each face between cells alike), are
// vx = vW (1 - (x - 80) / 10) and vy = vS + (vN - vS) (y - 10) / 10, vS < 0
// towards row 1: Pollock's exit times are infinite in x (the point only
// comes nearer to the east face, 90 - x = (90 - x0) exp(-vW t / 10)) and
// ln(vS / vy0) / A in y (A = (vN - vS) / 10, vy0 the start's vy), through
// the face towards row 1. A point from (85, 12) leaves the cell there at that
// time (8.43 days with vW 0.597 m/d and vS -0.303 m/d, at x 87.0 m) and
// never enters the dry cell; the face's velocity taken from the west face carried it
// into the dry cell at 90.01 m, where it stayed. A point from (85, 15), on
// the line where vy is 0 (rows 1 and 3 alike), runs straight at the dry
// cell, a dead end: it slows down as vx and stays in cell (9, 2), on the
// closed form in x. The steps follow the velocity explicitly over a
// hundredth of the cell each, behind the exponential motion by about half
// a step's share: tolerance 1 % of the exit time and 0.05 m.
class BesideADryCell : public PathLineRuns {
  protected:
    static constexpr int kColumns = 20, kRows = 3;
    static constexpr double kWidth = 10.0, kPorosity = 0.19, kK = 1e-4;
    // A cell of the model, bottom 100 m, unconfined; one of the dry cell
    // with its bottom at 109 m.
    static Cell cell(bool dry) {
        Cell c = aquiferCell(106.0, kPorosity);
        c.bottom = dry ? 109.0 : 100.0;
        c.thickness = dry ? 1.0 : 10.0;
        return c;
    }
    // The model, its start points and the run: the path lines recorded
    // every 0.05 day up to 30 days.
    void run(const std::vector<Start>& points, bool magnifier = false) {
        layer(kColumns, kRows, kWidth, 106.0, {}, [](int is, int jz, Cell& c) { c = cell(is == 10 && jz == 2); });
        std::vector<Node> nodes;
        for (int jz = 1; jz <= kRows; ++jz) {
            nodes.push_back({"wst", "", 1, jz, "1", 108.0});
            nodes.push_back({"ost", "", kColumns, jz, "1", 104.0});
        }
        boundaries(nodes);
        starts("stro", points);
        isochrones({"20200131"});
        std::vector<Row> extra = {{"#q-unit", "", "", "m3/d", "", "", "", ""}};
        if (magnifier) extra.push_back({"#lupe", "r", "", "", "", "", "", ""});
        ASSERT_TRUE(runSteady("#pathli", 0.05, extra));
    }
    // Whether mark k of point i lies in the dry cell (10, 2).
    static bool inDryCell(const PathLines& p, int32_t i, int32_t k) {
        const double x = p.x(i, k) - kX0, y = p.y(i, k) - kY0;
        return x > 90.0 && x < 100.0 && y > 10.0 && y < 20.0;
    }
};

TEST_F(BesideADryCell, APointMovesWithTheFlowsOfItsOwnCell) {
    const std::vector<Start> points = {{kX0 + 85.0, kY0 + 12.0, 1}, {kX0 + 85.0, kY0 + 15.0, 1}};
    run(points);
    const PathLines p = saved("202001.02");
    ASSERT_EQ(p.npts, 2);

    // The run's heads (volumes by rows) and the face velocities of cell
    // (9, 2), m/s.
    const std::vector<float> heads = savedHeads("202001.02", static_cast<size_t>(kColumns) * kRows);
    auto head = [&](int is, int jz) { return static_cast<double>(heads[static_cast<size_t>((jz - 1) * kColumns + is - 1)]); };
    EXPECT_LE(head(10, 2), 109.0);  // dry
    const double speed = kK / (kPorosity * kWidth);
    const double vW = speed * (head(8, 2) - head(9, 2));
    const double vS = -speed * (head(9, 2) - head(9, 1));
    const double vN = speed * (head(9, 2) - head(9, 3));
    ASSERT_GT(vW, 0.0);
    ASSERT_LT(vS, 0.0);
    ASSERT_GT(vN, 0.0);
    const double A = (vN - vS) / kWidth;
    const double vy0 = vS + A * 2.0;
    const double exit = std::log(vS / vy0) / A;
    const double xExit = 90.0 - 5.0 * std::exp(-vW / kWidth * exit);
    std::printf("cell (9, 2): vW %.4f m/d, vS %.4f m/d, vN %.4f m/d; exit towards row 1 after %.3f d at x %.3f m\n",
                vW * kDay, vS * kDay, vN * kDay, exit / kDay, xExit);

    // The point from (85, 12): the first mark beyond the face y 10 m, the
    // crossing interpolated from the mark before.
    int32_t k = 1;
    while (k <= p.marks && p.y(1, k) - kY0 >= 10.0) ++k;
    ASSERT_LE(k, p.marks) << "the point did not leave towards row 1; it ended at " << p.x(1, p.marks) - kX0 << ", "
                          << p.y(1, p.marks) - kY0;
    ASSERT_GT(k, 1);
    const double y1 = p.y(1, k - 1) - kY0, y2 = p.y(1, k) - kY0;
    const double crossing = p.time(k - 1) + (p.time(k) - p.time(k - 1)) * (y1 - 10.0) / (y1 - y2);
    std::printf("seen: towards row 1 after %.3f d at x %.3f m\n", crossing / kDay, p.x(1, k - 1) - kX0);
    EXPECT_NEAR(crossing, exit, 0.01 * exit) << crossing / kDay << " d against " << exit / kDay << " d";
    EXPECT_NEAR(p.x(1, k - 1) - kX0, xExit, 0.05);
    for (int32_t m = 1; m <= p.marks; ++m) {
        EXPECT_FALSE(inDryCell(p, 1, m)) << "mark " << m << " at " << p.time(m) / kDay << " d";
        EXPECT_FALSE(inDryCell(p, 2, m)) << "mark " << m << " at " << p.time(m) / kDay << " d";
    }
    // The dead end: on the closed form in x, at y 15 m, in cell (9, 2).
    for (int32_t m = 1; m <= p.marks; ++m) {
        const double t = p.time(m);
        EXPECT_NEAR(p.x(2, m) - kX0, 90.0 - 5.0 * std::exp(-vW / kWidth * t), 0.05) << t / kDay << " d";
        EXPECT_NEAR(p.y(2, m) - kY0, 15.0, 1e-3);
        EXPECT_LT(p.x(2, m) - kX0, 90.0);
    }
}

// The same under a magnifier that halves columns 8 to 10 of every row
// (sub-cells of 5 m, those of cell (10, 2) dry): the linear velocities of
// the sub-cells are another field, but what the page promises holds in it
// as well. The points from (85, 12) and (82.5, 17.5) turn with the flows
// into rows 1 and 3 before x 90 m and go on east there; none enters a dry
// sub-cell; the one from (85, 15), between the flows to either side, stays
// west of the dry cell.
TEST_F(BesideADryCell, UnderAMagnifierTheSubCellsTurnThePointsAlike) {
    ASSERT_TRUE(writeTable(data("pathlupe.dbf"), magnifierFields(),
                           {{"1", "fine", "2", "2", "", "8", "10", "1", "3", "", "", "dry cell"}}));
    ASSERT_TRUE(writeParameterTable(project_ / "talveron" / "database" / "pathpar1.dbf", "1", 6, 6, 1, kX0 + 70.0,
                                    kY0, 5.0,
                                    [](int is, int jz, int) { return cell(is >= 5 && jz >= 3 && jz <= 4); }));
    const std::vector<Start> points = {
        {kX0 + 85.0, kY0 + 12.0, 1}, {kX0 + 82.5, kY0 + 17.5, 1}, {kX0 + 85.0, kY0 + 15.0, 1}};
    run(points, true);
    const PathLines p = saved("202001.02");
    ASSERT_EQ(p.npts, 3);
    EXPECT_EQ(p.code(1, 1), 101);  // in the magnifier's layer 1
    for (int32_t i = 1; i <= 3; ++i)
        for (int32_t m = 1; m <= p.marks; ++m)
            EXPECT_FALSE(inDryCell(p, i, m)) << "point " << i << " at " << p.time(m) / kDay << " d";
    // Out of row 2 before x 90 m, and on east of the dry cell in 30 days.
    for (int32_t i = 1; i <= 2; ++i) {
        SCOPED_TRACE(i);
        int32_t k = 1;
        while (k <= p.marks && p.y(i, k) - kY0 > 10.0 && p.y(i, k) - kY0 < 20.0) ++k;
        ASSERT_LE(k, p.marks) << "the point stayed in row 2 at " << p.x(i, p.marks) - kX0;
        EXPECT_LT(p.x(i, k) - kX0, 90.0);
        EXPECT_GT(p.x(i, p.marks) - kX0, 100.0);
    }
    for (int32_t m = 1; m <= p.marks; ++m) EXPECT_LT(p.x(3, m) - kX0, 90.0) << p.time(m) / kDay << " d";
}

}  // namespace
