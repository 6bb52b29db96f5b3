// The triangulation command on small points tables worked by hand: the
// global mode and the triangle file (read back by the shared reader, by
// the engine's readers of its header and corner columns and by a reader of
// the test's own), the contour mode with an inner contour (areas summed
// equal the polygon areas, no triangle edge crosses a contour), the pit
// question, the removal by bound values, the layer files read back by an
// independent reader, a run that had to cross a constraint (the old
// triangle file kept), and the view of a scripted session.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "foundation/formats/lake_files_layout.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/tool_project_fixture.h"
#include "toolbox/tools/measured/triang.h"
#include "toolbox/tools/measured/triangel.h"
#include "toolbox/tools/measured/triangel_view.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

// The triangle file as the test reads it: fields of 10 columns.
struct TriFile {
    std::vector<int32_t> head;
    std::vector<std::array<int32_t, 6>> rows;
};
TriFile readTri(const fs::path& path) {
    TriFile f;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    for (size_t k = 0; k + 10 <= line.size(); k += 10) f.head.push_back(std::stoi(line.substr(k, 10)));
    while (std::getline(in, line)) {
        EXPECT_EQ(line.size(), 60u);
        std::array<int32_t, 6> r{};
        for (size_t k = 0; k < 6; ++k) r[k] = std::stoi(line.substr(10 * k, 10));
        f.rows.push_back(r);
    }
    return f;
}

class Triangel : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        TLV::dialogHooks().affirm = nullptr;
        out_ = projectFolder("geoout");
        fs::create_directories(out_ / "isoline");
        fs::create_directories(out_ / "result");
        std::ofstream(out_ / "isoline" / "pts.con") << "";  // no outer contour is cut
        contour_.assign(200, 0);
        perturbation_.assign(200, 0);
        river_.assign(200, 0);
    }
    void point(double x, double y, float v = 1.0f, const std::string& name = "p", int32_t number = 0) {
        number_.push_back(number != 0 ? number : static_cast<int32_t>(number_.size()) + 1);
        x_.push_back(x);
        y_.push_back(y);
        value_.push_back(v);
        names_.push_back(FIXEDTEXT::fit(name, 16));
        colour_.push_back(1);
        symbol_.push_back(9);
    }
    TriangulationCall& call() {
        const size_t n = number_.size();
        tri_.assign(9 * n + 9, 0);
        nb_.assign(9 * n + 9, 0);
        usable_.assign(3 * n + 3, 0);
        c_ = TriangulationCall{};
        c_.name = "pts";
        c_.np = static_cast<int32_t>(n);
        c_.xmin = *std::min_element(x_.begin(), x_.end());
        c_.xmax = *std::max_element(x_.begin(), x_.end());
        c_.ymin = *std::min_element(y_.begin(), y_.end());
        c_.ymax = *std::max_element(y_.begin(), y_.end());
        c_.triangles = tri_;
        c_.neighbours = nb_;
        c_.usable = usable_;
        c_.contour = contour_;
        c_.perturbation = perturbation_;
        c_.river = river_;
        c_.number = number_;
        c_.x = x_;
        c_.y = y_;
        c_.value = value_;
        c_.names = names_;
        c_.colour = colour_;
        c_.symbol = symbol_;
        c_.listCapacity = 200;
        c_.triangleCapacity = static_cast<int32_t>(3 * n + 3);
        c_.segmentCapacity = 200;
        return c_;
    }
    int32_t run() {
        int32_t status = -1;
        TRIANGEL(c_, status);
        return status;
    }
    std::array<int32_t, 3> corners(int32_t t) const {
        return {tri_[static_cast<size_t>(3 * t - 3)], tri_[static_cast<size_t>(3 * t - 2)],
                tri_[static_cast<size_t>(3 * t - 1)]};
    }
    // Twice the signed area of a triangle of point indices.
    double area2(const std::array<int32_t, 3>& k) const {
        auto X = [&](int32_t i) { return x_[static_cast<size_t>(i - 1)]; };
        auto Y = [&](int32_t i) { return y_[static_cast<size_t>(i - 1)]; };
        return (X(k[1]) - X(k[0])) * (Y(k[2]) - Y(k[0])) - (Y(k[1]) - Y(k[0])) * (X(k[2]) - X(k[0]));
    }
    double areaSum() const {
        double a = 0.0;
        for (int32_t t = 1; t <= c_.count; ++t) {
            EXPECT_LT(area2(corners(t)), 0.0) << "triangle " << t << " is not clockwise";
            a -= area2(corners(t)) / 2.0;
        }
        return a;
    }

    fs::path out_;
    TriangulationCall c_;
    std::vector<int32_t> number_, contour_, perturbation_, river_, tri_, nb_;
    std::vector<double> x_, y_;
    std::vector<float> value_;
    std::vector<std::string> names_;
    std::vector<int8_t> colour_, symbol_;
    std::vector<uint8_t> usable_;
};

TEST_F(Triangel, GlobalModeWritesTheTriangleFile) {
    // The square of four points numbered from 1001 and its centre: four
    // triangles around the centre, area 100.
    point(0, 0, 1.0f, "a", 1001);
    point(10, 0, 2.0f, "b", 1002);
    point(10, 10, 3.0f, "c", 1003);
    point(0, 10, 4.0f, "d", 1004);
    point(5, 5, 1e38f, "e", 1005);
    call();
    screen_->answer(false);  // no view
    ASSERT_EQ(run(), 0);
    ASSERT_EQ(c_.count, 4);
    EXPECT_NEAR(areaSum(), 100.0, 1e-9);
    // Every triangle has the centre (index 5): no value, not usable.
    for (int32_t t = 1; t <= 4; ++t) {
        const auto k = corners(t);
        EXPECT_NE(std::find(k.begin(), k.end(), 5), k.end());
        EXPECT_EQ(usable_[static_cast<size_t>(t - 1)], 0);
    }
    // The file: the header, then point numbers and neighbours.
    const fs::path tri = out_ / "result" / "pts.tri";
    const TriFile f = readTri(tri);
    EXPECT_EQ(f.head, (std::vector<int32_t>{4, 5, 0, 0, 0}));
    ASSERT_EQ(f.rows.size(), 4u);
    for (size_t t = 0; t < 4; ++t) {
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(f.rows[t][k], number_[static_cast<size_t>(corners(static_cast<int32_t>(t) + 1)[k] - 1)]);
            // Neighbour k lies across the edge from corner k to k mod 3 + 1.
            const int32_t s = f.rows[t][k + 3];
            if (s == 0) continue;
            const int32_t p = f.rows[t][k], q = f.rows[t][(k + 1) % 3];
            bool back = false;
            for (size_t j = 0; j < 3; ++j)
                if (f.rows[static_cast<size_t>(s - 1)][j] == q && f.rows[static_cast<size_t>(s - 1)][(j + 1) % 3] == p)
                    back = f.rows[static_cast<size_t>(s - 1)][j + 3] == static_cast<int32_t>(t) + 1;
            EXPECT_TRUE(back);
        }
    }
    // The shared reader, and the engine's readers of the header's counts
    // and of a triangle line's corner columns.
    LAKEFILES::Triangulation shared;
    ASSERT_EQ(LAKEFILES::readTriangulation(tri.string(), shared), LAKEFILES::TriangulationRead::kRead);
    EXPECT_EQ(shared.head, (std::array<int32_t, 5>{4, 5, 0, 0, 0}));
    std::ifstream in(tri);
    std::string head, first;
    std::getline(in, head);
    std::getline(in, first);
    int32_t triangles = 0, points = 0;
    ASSERT_TRUE(LAKEFILES::readTriangulationCounts(head, triangles, points));
    EXPECT_EQ(triangles, 4);
    EXPECT_EQ(points, 5);
    std::array<int32_t, 3> k{};
    ASSERT_TRUE(LAKEFILES::readTriangle(first, k));
    EXPECT_EQ(k, (std::array<int32_t, 3>{f.rows[0][0], f.rows[0][1], f.rows[0][2]}));
    EXPECT_EQ(shared.corners[0], k);
    EXPECT_TRUE(boxShown("pts.tri saved"));
    // No contour list and no perturbation lines: no layer files.
    EXPECT_FALSE(fs::exists(out_ / "isoline" / "pts.cin"));
    EXPECT_FALSE(fs::exists(out_ / "isoline" / "pts.sto"));
}

TEST_F(Triangel, DamagedAndTruncatedTriangleFiles) {
    const fs::path tri = out_ / "result" / "bad.tri";
    struct Case {
        std::string text;
        LAKEFILES::TriangulationRead result;
    };
    const std::string row = "         1         2         3         0         0         0\n";
    for (const Case& c : std::vector<Case>{
             {"         2         3         0         0         0\n" + row, LAKEFILES::TriangulationRead::kDamaged},
             {"         1         3         0         0         0\n" + row, LAKEFILES::TriangulationRead::kRead},
             {"        -1         3\n", LAKEFILES::TriangulationRead::kDamaged},
             {"     99999         3\n" + row, LAKEFILES::TriangulationRead::kDamaged},
             {"         1         3\n         1         x         3\n", LAKEFILES::TriangulationRead::kDamaged},
             {"", LAKEFILES::TriangulationRead::kDamaged}}) {
        std::ofstream(tri, std::ios::binary) << c.text;
        LAKEFILES::Triangulation t;
        EXPECT_EQ(LAKEFILES::readTriangulation(tri.string(), t), c.result) << c.text;
    }
    LAKEFILES::Triangulation t;
    EXPECT_EQ(LAKEFILES::readTriangulation((out_ / "none.tri").string(), t), LAKEFILES::TriangulationRead::kMissing);
}

TEST_F(Triangel, ContourModeTilesTheOuterContourMinusTheInner) {
    // An L-shaped outer contour (points 1-6, area 10x10 - 5x5 = 75), an
    // inner square hole (points 7-10, area 1) and a grid of points inside.
    const std::vector<std::pair<double, double>> outer{{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}};
    for (const auto& [x, y] : outer) point(x, y);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{2, 2}, {3, 2}, {3, 3}, {2, 3}}) point(x, y);
    for (double x : {1.1, 4.3, 7.7, 9.1})
        for (double y : {0.7, 4.1, 6.9, 9.3}) point(x, y);
    // Fault line from (1.1, 6.9) to (4.3, 9.3): the points of the grid.
    int32_t fa = 0, fb = 0;
    for (size_t k = 0; k < x_.size(); ++k) {
        if (x_[k] == 1.1 && y_[k] == 6.9) fa = static_cast<int32_t>(k) + 1;
        if (x_[k] == 4.3 && y_[k] == 9.3) fb = static_cast<int32_t>(k) + 1;
    }
    contour_ = {6, 1, 2, 3, 4, 5, 6, -4, 7, 8, 9, 10, 0};
    perturbation_ = {2, fa, fb, 0};
    call();
    c_.pitPosition = 13;
    const std::vector<int32_t> before(contour_.begin(), contour_.begin() + 13);
    screen_->answer(false);  // no view
    ASSERT_EQ(run(), 0);
    EXPECT_NEAR(areaSum(), 75.0 - 1.0, 1e-9);
    EXPECT_EQ(std::vector<int32_t>(contour_.begin(), contour_.begin() + 13), before);
    // No triangle edge crosses a side of the contours or the fault.
    std::vector<std::pair<int32_t, int32_t>> sides;
    for (int32_t k = 0; k < 6; ++k) sides.push_back({k + 1, (k + 1) % 6 + 1});
    for (int32_t k = 0; k < 4; ++k) sides.push_back({k + 7, (k + 1) % 4 + 7});
    sides.push_back({fa, fb});
    auto X = [&](int32_t i) { return x_[static_cast<size_t>(i - 1)]; };
    auto Y = [&](int32_t i) { return y_[static_cast<size_t>(i - 1)]; };
    std::set<std::pair<int32_t, int32_t>> edges;
    for (int32_t t = 1; t <= c_.count; ++t) {
        const auto k = corners(t);
        for (int32_t e = 0; e < 3; ++e) {
            const int32_t p = k[static_cast<size_t>(e)], q = k[static_cast<size_t>((e + 1) % 3)];
            edges.insert({std::min(p, q), std::max(p, q)});
            for (const auto& [a, b] : sides) {
                if (a == p || a == q || b == p || b == q) continue;
                EXPECT_FALSE(SP_S_S({X(p), Y(p), X(q), Y(q)}, {X(a), Y(a), X(b), Y(b)})) << p << "-" << q;
            }
        }
    }
    for (const auto& [a, b] : sides) EXPECT_TRUE(edges.count({std::min(a, b), std::max(a, b)})) << a << "-" << b;
    // The layer files, read independently.
    const LineFile con = readLineFile((out_ / "isoline" / "pts.con").string());
    ASSERT_EQ(con.elements.size(), 1u);
    EXPECT_EQ(con.elements[0].np, 7);
    EXPECT_EQ(con.elements[0].x.back(), 0.0);
    EXPECT_EQ(con.elements[0].y[3], 5.0);
    const LineFile cin = readLineFile((out_ / "isoline" / "pts.cin").string());
    ASSERT_EQ(cin.elements.size(), 1u);
    EXPECT_EQ(cin.elements[0].np, 5);
    const LineFile sto = readLineFile((out_ / "isoline" / "pts.sto").string());
    ASSERT_EQ(sto.elements.size(), 1u);
    EXPECT_EQ(sto.elements[0].np, 2);
    EXPECT_EQ(sto.elements[0].pen, 3);
    EXPECT_EQ(sto.elements[0].colour, 7);
    // The triangle file's triangles are the ones returned.
    EXPECT_EQ(readTri(out_ / "result" / "pts.tri").rows.size(), static_cast<size_t>(c_.count));
}

TEST_F(Triangel, PitContoursOnlyWhenWanted) {
    for (double x : {0.0, 10.0})
        for (double y : {0.0, 10.0}) point(x, y);
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{4, 4}, {6, 4}, {6, 6}, {4, 6}}) point(x, y);
    // Outer square 1, 3, 4, 2 (clockwise does not matter), the pit 5-8.
    contour_ = {4, 1, 3, 4, 2, -4, 5, 6, 7, 8, 0};
    for (const bool asInner : {false, true}) {
        SCOPED_TRACE(asInner);
        call();
        c_.pitPosition = 6;
        screen_->answer(asInner);
        screen_->answer(false);  // no view
        ASSERT_EQ(run(), 0);
        EXPECT_NEAR(areaSum(), asInner ? 96.0 : 100.0, 1e-9);
        EXPECT_EQ(std::vector<int32_t>(contour_.begin(), contour_.begin() + 11),
                  (std::vector<int32_t>{4, 1, 3, 4, 2, -4, 5, 6, 7, 8, 0}));
        // The pit is no inner contour: ".cin" holds none and goes.
        EXPECT_FALSE(fs::exists(out_ / "isoline" / "pts.cin"));
    }
}

TEST_F(Triangel, BoundValuesOfStandingWaterPoints) {
    // One triangle each time: two corners with values, the third a
    // standing-water point ('>') whose value is a bound, or two of them.
    struct Case {
        std::array<float, 3> v;
        std::array<bool, 3> bound;
        bool kept;
    };
    for (const Case& k : std::vector<Case>{{{12, 10, 15}, {true, false, false}, false},
                                           {{12, 13, 15}, {true, false, false}, true},
                                           {{12, 14, 11}, {true, true, false}, false},
                                           {{12, 14, 13}, {true, true, false}, true},
                                           {{12, 14, 13}, {true, true, true}, false},
                                           {{1, 2, 3}, {false, false, false}, true}}) {
        number_.clear();
        x_.clear();
        y_.clear();
        value_.clear();
        names_.clear();
        colour_.clear();
        symbol_.clear();
        const std::array<std::pair<double, double>, 3> at{{{0, 0}, {10, 0}, {4, 7}}};
        for (size_t j = 0; j < 3; ++j) point(at[j].first, at[j].second, k.v[j], k.bound[j] ? ">see" : "p");
        call();
        screen_->answer(false);
        ASSERT_EQ(run(), 0);
        EXPECT_EQ(c_.count, k.kept ? 1 : 0) << k.v[0] << " " << k.v[1] << " " << k.v[2];
    }
}

TEST_F(Triangel, ARunThatCrossesAConstraintKeepsTheOldTriangleFile) {
    // The refusals of one edge are capped at 1: a point refused for a
    // perturbation line brings back the first choice, crossing it.
    point(0, 10);
    point(20, 10);
    point(10, 20);
    point(5, 0);
    point(15, 0);
    point(10, 11);
    perturbation_ = {2, 1, 2, 0};
    std::ofstream(out_ / "result" / "pts.tri") << "old";
    call();
    c_.listCapacity = 1;
    int32_t status = -1;
    std::vector<double> bx(2000), by(2000), lx(10), ly(10);
    c_.blockX = bx;
    c_.blockY = by;
    c_.blockSize = 2000;
    TRIANGEL(c_, status);
    EXPECT_GT(c_.rejected, 0);
    EXPECT_EQ(status, 1);
    std::ifstream in(out_ / "result" / "pts.tri");
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "old");
}

}  // namespace

namespace {

class TriangleView : public Triangel {
  protected:
    void SetUp() override {
        Triangel::SetUp();
        openStore(64);
    }
    // The call with the graphic block and label arrays of the display.
    TriangulationCall& viewCall() {
        call();
        c_.blockX = bx_;
        c_.blockY = by_;
        c_.blockSize = static_cast<int32_t>(bx_.size());
        c_.labelX = lx_;
        c_.labelY = ly_;
        c_.labelCapacity = static_cast<int32_t>(lx_.size());
        return c_;
    }
    std::vector<double> bx_ = std::vector<double>(20000, 0.0), by_ = std::vector<double>(20000, 0.0);
    std::vector<double> lx_ = std::vector<double>(100, 0.0), ly_ = std::vector<double>(100, 0.0);
};

TEST_F(TriangleView, AScriptedSessionShowsTheTrianglesAndTheirLayers) {
    point(0, 0, 1.5f, "w1");
    point(10, 0, 2.5f, "w2");
    point(10, 10, 3.5f, ">lake");
    point(0, 10, 4.5f, "w4");
    point(5, 4, 5.5f, "w5");
    perturbation_ = {2, 1, 3, 0};
    viewCall();
    c_.riverPoints = 1;
    screen_->answer(true);   // see the triangles
    screen_->answer(true);   // points
    screen_->answer(false);  // values
    screen_->answer(false);  // no water gauges
    window().menu(kMenuFile, 4);  // leave the map
    cancel();                     // no save
    ASSERT_EQ(run(), 0);
    const std::string tmp = projectFolder("geotmp").string();
    const LineFile lin = readLineFile(tmp + "pts.lin");
    // Frame (1 % wider on each side), the layer, one closed polygon per
    // triangle.
    ASSERT_GE(lin.elements.size(), 2u);
    EXPECT_EQ(lin.elements[0].np, 5);
    EXPECT_DOUBLE_EQ(lin.elements[0].x[0], -0.1);
    EXPECT_DOUBLE_EQ(lin.elements[0].y[2], 10.1);
    int32_t polygons = 0;
    for (const auto& e : lin.elements)
        if (e.kind == 0 && e.np == 4) {
            ++polygons;
            EXPECT_EQ(e.x[0], e.x[3]);
        }
    EXPECT_EQ(polygons, c_.count);
    // The fault 1-3 keeps point 4 apart from 5. Every triangle at the lake
    // point (bound 3.5) has a corner below it and goes: 1-3-4 and 1-5-3
    // (1.5), 2-3-5 (2.5); 1-2-5 is left. So the points shown: 1, 2 and 5,
    // labelled, no values, symbol 9 written as -1.
    const LineFile peg = readLineFile(tmp + "pts.peg");
    int32_t shown = 0;
    for (const auto& e : peg.elements)
        if (e.kind == 2) {
            ++shown;
            EXPECT_EQ(e.style, -1);
            EXPECT_LT(e.value, -1e37f);
            EXPECT_EQ(FIXEDTEXT::trimRight(e.text).substr(0, 1), "w");
        }
    EXPECT_EQ(shown, 3);
    EXPECT_EQ(c_.count, 1);
    // The fault as a constraint line of colour 7.
    const LineFile bln = readLineFile(tmp + "pts.bln");
    int32_t lines = 0;
    for (const auto& e : bln.elements)
        if (e.kind == 0) {
            ++lines;
            EXPECT_EQ(e.colour, 7);
        }
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(window().scriptDone());
}

}  // namespace

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/platform/plt_window.h"

namespace {

// A survey of the terrain: points every 50 m on a gently sloping plain
// (value 100 - x / 200 - y / 400 m), its rectangle as the outer contour and
// an open pit in the middle (its rim as a pit contour, levels 5 m lower)
// whose inside holds no points.
class SurveySession : public TriangleView {
  protected:
    // The view's picture, kept for a person to look at, shows the
    // project's path.
    SurveySession() { fixedFolder_ = "survey_session"; }
    void SetUp() override {
        TriangleView::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
    }
};

TEST_F(SurveySession, TheTriangleViewOfASurveyWithAPit) {
    const double pit0 = 180.0, pit1 = 320.0;
    auto inPit = [&](double x, double y) { return x >= pit0 && x <= pit1 && y >= pit0 && y <= pit1; };
    std::vector<int32_t> rim;
    for (int32_t j = 0; j <= 10; ++j)
        for (int32_t i = 0; i <= 10; ++i) {
            const double x = 50.0 * i, y = 50.0 * j;
            if (inPit(x, y)) continue;
            point(x, y, static_cast<float>(100.0 - x / 200.0 - y / 400.0), "s" + std::to_string(number_.size() + 1));
        }
    for (const auto& [x, y] : std::vector<std::pair<double, double>>{{pit0, pit0}, {pit1, pit0}, {pit1, pit1}, {pit0, pit1}}) {
        point(x, y, static_cast<float>(95.0 - x / 200.0 - y / 400.0), "rim");
        rim.push_back(static_cast<int32_t>(number_.size()));
    }
    // The outer contour: the survey's rim points, clockwise; the pit.
    auto at = [&](double x, double y) {
        for (size_t k = 0; k < x_.size(); ++k)
            if (x_[k] == x && y_[k] == y) return static_cast<int32_t>(k) + 1;
        return 0;
    };
    contour_ = {40};
    for (int32_t k = 0; k < 10; ++k) contour_.push_back(at(0, 50.0 * k));
    for (int32_t k = 0; k < 10; ++k) contour_.push_back(at(50.0 * k, 500));
    for (int32_t k = 10; k > 0; --k) contour_.push_back(at(500, 50.0 * k));
    for (int32_t k = 10; k > 0; --k) contour_.push_back(at(50.0 * k, 0));
    ASSERT_EQ(std::count(contour_.begin(), contour_.end(), 0), 0);
    contour_.insert(contour_.end(), {-4, rim[0], rim[1], rim[2], rim[3], 0});
    contour_.resize(200, 0);
    viewCall();
    c_.pitPosition = 42;
    screen_->answer(true);   // the pit as an inner contour
    screen_->answer(true);   // see the triangles
    screen_->answer(false);  // no point names
    screen_->answer(false);  // no values
    PLATFORM::Raster shown;
    look([&] { shown = PLATFORM::snapshot(); });
    window().menu(kMenuFile, 4);
    cancel();
    ASSERT_EQ(run(), 0);
    // The survey's area less the pit's: 500 x 500 - 140 x 140.
    EXPECT_NEAR(areaSum(), 250000.0 - 19600.0, 1e-6);
    EXPECT_TRUE(window().scriptDone());
    // The black triangles and the red points inside the map's frame.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage(xtest::kToolMapFrame, 20000)
                                               .colourIn(xtest::kInkBlack, xtest::kToolMapInside, 8000)
                                               .colourIn(xtest::kMarkRed, xtest::kToolMapInside, 2000)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(out);
    EXPECT_TRUE(shown.writePng((out / "survey_triangles.png").string()));
}

}  // namespace
