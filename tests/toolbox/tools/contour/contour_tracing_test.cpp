// Contour tracing of the contour map tool: the analytic fields of a plane
// and of the Thiem cone set on the nodes of a contour grid laid through the
// edges and centres of square elements and traced; the lines against the
// analytic curves (straight lines; circles of the Thiem radius of each
// level) within the error of the bilinear grid, and against the engine's
// tracing of the same node values. Then the tool's own rules: the level
// shift, the chaining tolerances, the thinning step, perturbation cuts, the
// comparison passes, the line style and the full segment store.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <numbers>
#include <string>
#include <vector>

#include "engine/contours/contour_data.h"
#include "foundation/contours/contour_trace.h"
#include "foundation/linegraphics/geoisolin.h"
#include "toolbox/graphics/isoblnwt.h"
#include "engine/contours/isolines.h"
#include "toolbox/tools/contour/isoline_state.h"
#include "toolbox/tools/contour/isolinxy.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/graphics/tlv_isoblnap.h"
#include "tests/support/test_folder.h"
#include "tests/support/toolbox_fixture.h"

namespace {

using namespace GEOISOL;

// A model of m x m square elements of the width from (x0, y0), the contour
// grid through their edges and centres, the field on every node.
struct Model {
    int32_t m = 0;
    double x0 = 0.0, y0 = 0.0, width = 0.0;
    std::vector<double> gx, gy;
    std::vector<float> nodes;
    std::vector<int32_t> marks, keys;
    std::vector<double> geometry;
    std::vector<uint8_t> cutX, cutY, freeNodes, centreUsed, layerTable;
    std::vector<int32_t> segX, segY;
    std::vector<double> px, py;
    std::vector<float> levels;

    Model(int32_t m_, double x0_, double y0_, double width_, const std::function<double(double, double)>& f,
          int32_t layer = -1, size_t segments = 512000)
        : m(m_), x0(x0_), y0(y0_), width(width_) {
        for (int32_t k = 0; k <= 2 * m; ++k) {
            gx.push_back(x0 + k * width / 2.0);
            gy.push_back(y0 + k * width / 2.0);
        }
        const size_t n = gx.size() * gy.size();
        nodes.resize(n);
        for (size_t j = 0; j < gy.size(); ++j)
            for (size_t i = 0; i < gx.size(); ++i) nodes[j * gx.size() + i] = static_cast<float>(f(gx[i], gy[j]));
        marks.assign(n, 0);
        cutX.assign(n, 0);
        cutY.assign(n, 0);
        freeNodes.assign(n, 0);
        centreUsed.assign(n, 0);
        for (int32_t r = 1; r <= m; ++r) {
            for (int32_t c = 1; c <= m; ++c) {
                keys.insert(keys.end(), {0, c, r, layer, 0, 0, 0, 0});
                geometry.insert(geometry.end(), {x0 + (c - 0.5) * width, width, y0 + (r - 0.5) * width, width});
            }
        }
        layerTable.assign(102, 0);
        layerTable[2] = 1;  // layer 3 of the main grid
        segX.assign(2 * segments, 0);
        segY.assign(2 * segments, 0);
        px.assign(32767, 0.0);
        py.assign(32767, 0.0);
    }
    TracingMap map() {
        TracingMap t;
        t.gx = gx;
        t.gy = gy;
        t.keys = keys;
        t.geometry = geometry;
        t.layerTable = layerTable;
        t.nodes = nodes;
        t.cutX = cutX;
        t.cutY = cutY;
        t.marks = marks;
        t.freeNodes = freeNodes;
        t.centreUsed = centreUsed;
        t.segmentX = segX;
        t.segmentY = segY;
        t.pointX = px;
        t.pointY = py;
        t.levels = levels;
        return t;
    }
    size_t at(int32_t i, int32_t j) const { return static_cast<size_t>(j - 1) * gx.size() + static_cast<size_t>(i - 1); }
};

class ContourTracing : public ToolboxFixture {
  protected:
    void SetUp() override {
        ToolboxFixture::SetUp();
        folder_ = std::make_unique<TestFolder>("tracing");
    }
    void TearDown() override {
        // The line file writer closes its file before the folder goes.
        SUBSYSTEM::resetRecords();
        folder_.reset();
        ToolboxFixture::TearDown();
    }
    std::string file(const std::string& name) const { return (folder_->path() / name).string(); }

    // The tool's lines of the levels, in one file.
    std::vector<LineElement> trace(Model& model, int32_t selector, const std::string& name,
                                   std::vector<float>* shifted = nullptr) {
        const std::string f = file(name);
        bool first = true;
        int32_t status = 0;
        TracingMap map = model.map();
        for (float level : model.levels) {
            float l = level;
            ISOLINXY(f, selector, map, l, 3, 2, first, status);
            EXPECT_EQ(status, 0);
            if (shifted != nullptr) shifted->push_back(l);
        }
        int32_t pen = 0;
        TLV::ISOBLNWT(f, 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        return readLineFile(f).elements;
    }

    // The engine's lines of the same node values.
    std::vector<LineElement> traceEngine(Model& model, const std::string& name) {
        ContourJobData job;
        const size_t cells = model.keys.size() / 8;
        std::vector<CellRecord> records(cells);
        std::vector<CellGeometry> geometry(cells);
        for (size_t e = 0; e < cells; ++e) {
            records[e].refinement = model.keys[8 * e];
            records[e].column = model.keys[8 * e + 1];
            records[e].row = model.keys[8 * e + 2];
            records[e].layer = model.keys[8 * e + 3];
            geometry[e] = {model.geometry[4 * e], model.geometry[4 * e + 1], model.geometry[4 * e + 2],
                           model.geometry[4 * e + 3]};
        }
        std::vector<int32_t> codes = model.marks;
        std::vector<uint8_t> fx = model.cutX, fy = model.cutY, freeNodes(model.nodes.size()), visited(model.nodes.size());
        std::vector<float> nodes = model.nodes;
        job.cells = records;
        job.geometry = geometry;
        job.gridX = model.gx;
        job.gridY = model.gy;
        job.nx = static_cast<int32_t>(model.gx.size());
        job.ny = static_cast<int32_t>(model.gy.size());
        job.nodeValues = nodes;
        job.nodeCodes = codes;
        job.faultX = fx;
        job.faultY = fy;
        std::vector<int32_t> sx(2 * 512000), sy(2 * 512000);
        std::vector<double> px(32767), py(32767);
        TracingWork work;
        work.freeNodes = freeNodes;
        work.visited = visited;
        work.segmentX = sx;
        work.segmentY = sy;
        work.pointX = px;
        work.pointY = py;
        const std::string f = file(name);
        int32_t status = 0;
        ::ISOBLNWT(f, 0, 0, 0.0f, 0, 0, -1, "engine", {}, {}, status);
        bool first = true;
        for (float level : model.levels) {
            float l = level;
            ::ISOLINXY(job, 0, work, l, 3, 2, first, status);
            EXPECT_EQ(status, 0);
        }
        ::ISOBLNWT(" ", 0, 0, 0.0f, 0, 0, 0, " ", {}, {}, status);
        // The engine's text form, read free-form: a header line (np, pen,
        // value, colour, type, kind in its first 40 columns), then np lines of x y.
        std::ifstream in(f);
        std::vector<std::string> text;
        for (std::string line; std::getline(in, line);) text.push_back(line);
        std::vector<LineElement> lines;
        for (size_t k = 0; k < text.size();) {
            const std::string& l = text[k++];
            if (l.empty() || l[0] == '*') continue;
            LineElement e;
            std::istringstream h(l.substr(0, std::min<size_t>(l.size(), 40)));
            h >> e.np >> e.pen >> e.value >> e.colour >> e.style >> e.kind;
            for (int32_t p = 0; p < e.np && k < text.size(); ++p, ++k) {
                std::istringstream xy(text[k]);
                double x = 0.0, y = 0.0;
                xy >> x >> y;
                e.x.push_back(x);
                e.y.push_back(y);
            }
            if (e.kind == 0) lines.push_back(e);
        }
        return lines;
    }

    std::unique_ptr<TestFolder> folder_;
};

// The value of a line as the text form keeps it (six digits) against a level.
bool sameLevel(float value, float level) {
    return std::fabs(value - level) <= 1e-5f * std::max(1.0f, std::fabs(level));
}

// The points of the lines of one level, sorted.
std::vector<std::array<double, 2>> points(const std::vector<LineElement>& lines, float level) {
    std::vector<std::array<double, 2>> p;
    for (const LineElement& e : lines)
        if (sameLevel(e.value, level))
            for (size_t k = 0; k < e.x.size(); ++k) p.push_back({e.x[k], e.y[k]});
    std::sort(p.begin(), p.end());
    p.erase(std::unique(p.begin(), p.end(),
                        [](const auto& a, const auto& b) { return std::fabs(a[0] - b[0]) < 2e-3 && std::fabs(a[1] - b[1]) < 2e-3; }),
            p.end());
    return p;
}

// Every point of a has one of b within the tolerance, and the other way.
void samePoints(const std::vector<std::array<double, 2>>& a, const std::vector<std::array<double, 2>>& b, double tol) {
    auto covered = [&](const std::vector<std::array<double, 2>>& from, const std::vector<std::array<double, 2>>& in) {
        size_t missing = 0;
        for (const auto& p : from) {
            bool found = false;
            for (const auto& q : in)
                if (std::fabs(p[0] - q[0]) <= tol && std::fabs(p[1] - q[1]) <= tol) found = true;
            if (!found) ++missing;
        }
        return missing;
    };
    EXPECT_EQ(covered(a, b), 0u);
    EXPECT_EQ(covered(b, a), 0u);
}

TEST_F(ContourTracing, APlaneGivesStraightLinesAsTheEngineDoes) {
    // h = 0.01 x + 0.02 y on 10 x 10 elements of 100 m: the bilinear grid
    // holds a plane exactly; the level lines 0.01 x + 0.02 y = L are straight.
    const double x0 = 4590000.0, y0 = 5710000.0;
    auto h = [&](double x, double y) { return 0.01 * (x - x0) + 0.02 * (y - y0); };
    Model model(10, x0, y0, 100.0, h);
    model.levels = {3.3f, 7.1f, 12.2f, 21.7f};  // no node value (multiples of 0.5)
    const auto lines = trace(model, 0, "plane.lin");
    ASSERT_FALSE(lines.empty());
    for (const LineElement& e : lines) {
        EXPECT_EQ(e.kind, 0);
        EXPECT_EQ(e.colour, 3);
        EXPECT_EQ(e.pen, 2);
        EXPECT_TRUE(FIXEDTEXT::trimRight(e.text).empty());
        for (size_t k = 0; k < e.x.size(); ++k)
            // Thousandths of a metre in the segments, single-precision node values.
            EXPECT_NEAR(h(e.x[k], e.y[k]), e.value, 2e-4) << e.value;
    }
    // One straight line per level, running across the model: its ends on the
    // model's border.
    for (float level : model.levels) {
        size_t count = 0;
        for (const LineElement& e : lines) {
            if (e.value != level) continue;
            ++count;
            const double len = std::hypot(e.x.back() - e.x.front(), e.y.back() - e.y.front());
            double along = 0.0;
            for (size_t k = 1; k < e.x.size(); ++k) along += std::hypot(e.x[k] - e.x[k - 1], e.y[k] - e.y[k - 1]);
            EXPECT_NEAR(along, len, 1e-2) << "straight";
        }
        EXPECT_EQ(count, 1u) << level;
        if (count != 1u)
            for (const LineElement& e : lines)
                if (e.value == level) {
                    std::string t;
                    for (size_t k = 0; k < e.x.size(); ++k) t += " (" + std::to_string(e.x[k] - x0) + "," + std::to_string(e.y[k] - y0) + ")";
                    ADD_FAILURE() << t;
                }
    }
    // The same node values traced by the engine: the same points.
    const auto engine = traceEngine(model, "plane_engine.lin");
    for (float level : model.levels) samePoints(points(lines, level), points(engine, level), 2e-3);
    // With the layer table choosing layer 3 (and the thinning off): the same lines.
    Model layered(10, x0, y0, 100.0, h, 3);
    layered.levels = model.levels;
    ISOLINE_STATE.thinningOff = true;
    const auto byTable = trace(layered, 3, "plane3.lin");
    for (float level : model.levels) samePoints(points(lines, level), points(byTable, level), 1e-6);
}

TEST_F(ContourTracing, TheThiemConeGivesCirclesOfTheThiemRadius) {
    // h(r) = H - Q / (2 pi T) ln(R / r) around a well at the centre of the
    // middle element of 21 x 21 elements of 20 m; the level L lies on the
    // circle r(L) = R exp(-(H - L) 2 pi T / Q).
    const double H = 100.0, Q = 0.01, T = 1e-3, R = 1000.0;
    const double xw = 210.0, yw = 210.0;
    auto radius = [&](double level) { return R * std::exp(-(H - level) * 2.0 * std::numbers::pi * T / Q); };
    auto h = [&](double x, double y) {
        const double r = std::max(std::hypot(x - xw, y - yw), 0.5);
        return H - Q / (2.0 * std::numbers::pi * T) * std::log(R / r);
    };
    Model model(21, 0.0, 0.0, 20.0, h);
    // Radii of about 55, 90 and 150 m.
    for (double r : {55.0, 90.0, 150.0}) model.levels.push_back(static_cast<float>(H - Q / (2.0 * std::numbers::pi * T) * std::log(R / r)));
    const auto lines = trace(model, 0, "thiem.lin");
    for (float level : model.levels) {
        const double r = radius(level);
        size_t closed = 0;
        for (const LineElement& e : lines) {
            if (!sameLevel(e.value, level)) continue;
            // Closed: the last point repeats the first.
            if (std::fabs(e.x.front() - e.x.back()) < 2e-3 && std::fabs(e.y.front() - e.y.back()) < 2e-3) ++closed;
            for (size_t k = 0; k < e.x.size(); ++k) {
                // Bilinear interpolation between nodes 10 m apart: the error of
                // a level curve of ln r is below h^2 / (8 r) (h the node spacing).
                const double d = std::hypot(e.x[k] - xw, e.y[k] - yw);
                EXPECT_NEAR(d, r, 100.0 / (8.0 * r) * 2.0 + 2e-3) << "level " << level;
            }
        }
        EXPECT_EQ(closed, 1u) << "one closed circle for " << level;
        if (closed != 1u)
            for (const LineElement& e : lines)
                if (sameLevel(e.value, level))
                    ADD_FAILURE() << e.np << " (" << e.x.front() << "," << e.y.front() << ") (" << e.x.back() << ","
                                  << e.y.back() << ")";
    }
    const auto engine = traceEngine(model, "thiem_engine.lin");
    for (float level : model.levels) samePoints(points(lines, level), points(engine, level), 2e-3);
}

TEST_F(ContourTracing, ALevelOnNodeValuesIsMovedAndWrittenUnmoved) {
    // Node values that are whole numbers: the level 5 lies on nodes.
    Model model(4, 0.0, 0.0, 10.0, [](double x, double) { return std::round(x / 5.0); });
    model.levels = {5.0f, 5.5f};
    std::vector<float> shifted;
    const auto lines = trace(model, 0, "shift.lin", &shifted);
    ASSERT_EQ(shifted.size(), 2u);
    EXPECT_GT(shifted[0], 5.0f) << "moved up by one base step";
    EXPECT_EQ(shifted[0], 5.0f + 5.0f * 1e-7f);
    EXPECT_EQ(shifted[1], 5.5f) << "not within 1e-4 of a node value";
    for (const LineElement& e : lines) EXPECT_TRUE(e.value == 5.0f || e.value == 5.5f);
    // A level within 1e-4 of a node value but equal to none moves one step.
    EXPECT_EQ(CONTOURTRACE::shiftLevel(5.00005f, model.nodes), 5.00005f + 5.00005f * 1e-7f);
    // Up taken: down.
    std::vector<float> taken = {5.0f, 5.0f + 5.0f * 1e-7f};
    EXPECT_EQ(CONTOURTRACE::shiftLevel(5.0f, taken), 5.0f - 5.0f * 1e-7f);
    // A level of 0 on a node of 0: 1e-7.
    EXPECT_EQ(CONTOURTRACE::shiftLevel(0.0f, std::vector<float>{0.0f}), 1e-7f);
}

// Levels that grid nodes carry exactly, on the border and inside, on 5 x 5
// elements of 2 m (nodes every metre, u and v from -5 to 5 about the centre):
// the saddle 100 + (u^2 - v^2) / 9 carries 99 on (0, +-3) and on the border
// nodes (+-4, +-5), 100 on its saddle point; the peak 100 - (u^2 + v^2) / 25
// carries 99 on (+-3, +-4), (+-4, +-3) and the border nodes (0, +-5),
// (+-5, 0), and 99.8 on (+-1, +-2), (+-2, +-1). The level moves up by its
// ten-millionth off the nodes, so the closed forms give: the saddle at 99 two
// branches v^2 - u^2 = 9 - ... each from border to border, at 100 the two
// branches u^2 > v^2; the peak one closed ring at 99 (inside the border
// nodes it touches) and one at 99.8. Both programs give these counts, every
// line with at least two distinct points.
TEST_F(ContourTracing, LevelsOnNodeValuesGiveTheWholeLinesOfTheClosedForms) {
    struct Case {
        const char* name;
        std::function<double(double, double)> h;
        float level;
        size_t lines;
        bool closed;
    };
    auto saddle = [](double x, double y) { return 100.0 + ((x - 5.0) * (x - 5.0) - (y - 5.0) * (y - 5.0)) / 9.0; };
    auto peak = [](double x, double y) { return 100.0 - ((x - 5.0) * (x - 5.0) + (y - 5.0) * (y - 5.0)) / 25.0; };
    const Case cases[] = {{"saddle99", saddle, 99.0f, 2, false},
                          {"saddle100", saddle, 100.0f, 2, false},
                          {"peak99", peak, 99.0f, 1, true},
                          {"peak99.8", peak, 99.8f, 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Model model(5, 0.0, 0.0, 2.0, k.h);
        // The node values carry the level exactly.
        ASSERT_NE(std::find(model.nodes.begin(), model.nodes.end(), k.level), model.nodes.end());
        model.levels = {k.level};
        auto check = [&](const std::vector<LineElement>& all, const char* program) {
            SCOPED_TRACE(program);
            size_t count = 0;
            for (const LineElement& e : all) {
                if (e.kind != 0 || !sameLevel(e.value, k.level)) continue;
                ++count;
                double length = 0.0;
                for (size_t p = 1; p < e.x.size(); ++p) length += std::hypot(e.x[p] - e.x[p - 1], e.y[p] - e.y[p - 1]);
                EXPECT_GE(e.x.size(), 2u);
                EXPECT_GT(length, 0.5) << "a degenerate line of " << e.x.size() << " points at (" << e.x.front()
                                       << ", " << e.y.front() << ")";
                const bool closed = std::fabs(e.x.front() - e.x.back()) < 2e-3 && std::fabs(e.y.front() - e.y.back()) < 2e-3;
                EXPECT_EQ(closed, k.closed) << "(" << e.x.front() << ", " << e.y.front() << ") (" << e.x.back() << ", "
                                            << e.y.back() << ")";
                // On the level curve of the field, within the bilinear error.
                for (size_t p = 0; p < e.x.size(); ++p) EXPECT_NEAR(k.h(e.x[p], e.y[p]), k.level, 0.04);
            }
            EXPECT_EQ(count, k.lines);
        };
        check(trace(model, 0, std::string(k.name) + ".lin"), "tool box");
        check(traceEngine(model, std::string(k.name) + "_engine.lin"), "engine");
    }
}

TEST_F(ContourTracing, TheToolChainsWithinFifteenWhereTheEngineSplits) {
    // Two segments 10 thousandths apart in y: one line for the tool (15), two
    // for the engine (5).
    std::vector<int32_t> sx = {0, 1000, 1000, 2000}, sy = {0, 0, 10, 10};
    std::vector<double> px(100), py(100);
    auto count = [&](const CONTOURTRACE::Rules& rules) {
        std::vector<int32_t> x = sx, y = sy;
        CONTOURTRACE::SegmentStore store{x, y, 2};
        int32_t lines = 0, status = 0;
        CONTOURTRACE::chainSegments(rules, store, 0.0, 0.0, px, py,
                                    [&](std::span<const double>, std::span<const double>, int32_t&) { ++lines; },
                                    status);
        EXPECT_EQ(store.count, 0);
        return lines;
    };
    EXPECT_EQ(count(CONTOURTRACE::kToolRules), 1);
    EXPECT_EQ(count(CONTOURTRACE::kEngineRules), 2);
    // The start test: 1 in x but 15 in y. A segment whose start lies 10
    // above the end of another still has that one as its predecessor, so
    // the line begins at the other.
    sx = {1000, 2000, 0, 1000};
    sy = {10, 10, 0, 0};
    std::vector<int32_t> x = sx, y = sy;
    CONTOURTRACE::SegmentStore store{x, y, 2};
    std::vector<double> firstX;
    int32_t status = 0;
    CONTOURTRACE::chainSegments(CONTOURTRACE::kToolRules, store, 0.0, 0.0, px, py,
                                [&](std::span<const double> lx, std::span<const double>, int32_t&) {
                                    firstX.push_back(lx.front());
                                },
                                status);
    ASSERT_EQ(firstX.size(), 1u);
    EXPECT_EQ(firstX[0], 0.0);
    // A line longer than the point buffer is written in parts, each starting
    // where the one before ended.
    std::vector<int32_t> lx, ly;
    for (int32_t k = 0; k < 9; ++k) {
        lx.insert(lx.end(), {k * 100, (k + 1) * 100});
        ly.insert(ly.end(), {0, 0});
    }
    CONTOURTRACE::SegmentStore longStore{lx, ly, 9};
    std::vector<double> bx(4), by(4);
    std::vector<std::vector<double>> parts;
    CONTOURTRACE::chainSegments(CONTOURTRACE::kToolRules, longStore, 0.0, 0.0, bx, by,
                                [&](std::span<const double> p, std::span<const double>, int32_t&) {
                                    parts.emplace_back(p.begin(), p.end());
                                },
                                status);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0], (std::vector<double>{0.0, 0.1, 0.2, 0.3}));
    EXPECT_EQ(parts[1].front(), 0.3);
    EXPECT_EQ(parts[2].back(), 0.9);
}

TEST_F(ContourTracing, TheThinningStepAndItsClasses) {
    // h = x / 10 on elements 10 m wide: every element box edge spans one
    // unit, levels 1, 2, 3 consecutive: the step counts the levels on an edge.
    Model model(8, 0.0, 0.0, 10.0, [](double x, double) { return x / 10.0; }, 3);
    model.levels = {1.0f, 2.0f, 3.0f};
    TracingMap map = model.map();
    EXPECT_EQ(thinningStep(3, map), 2.0f) << "an edge from 1 to 2 holds two levels";
    EXPECT_EQ(thinningStep(0, map), 10000.0f) << "marked elements: no thinning";
    model.levels = {1.0f, 3.0f};
    map = model.map();
    EXPECT_EQ(thinningStep(3, map), 10000.0f) << "not consecutive";
    ISOLINE_STATE.thinningOff = true;
    model.levels = {1.0f, 2.0f};
    map = model.map();
    EXPECT_EQ(thinningStep(3, map), 10000.0f) << "switched off";
    ISOLINE_STATE.thinningOff = false;
    // The classes of a cell with a thinning step of 2: an edge difference of 3
    // keeps multiples of 2 or 5, of 8 multiples of 5, of 11 multiples of 10.
    auto kept = [](float difference, float level) {
        std::vector<int32_t> x(4), y(4);
        int32_t count = 0, status = 0;
        std::array<int32_t, 4> edges{};
        ISOLINE_STATE.originX = ISOLINE_STATE.originY = 0.0;
        ISOVIER(level, 2.0f, {0.0f, difference, 0.0f, difference, 0.0, 0.0, 1.0, 1.0}, edges, x, y, count,
                status);
        return count == 1;
    };
    EXPECT_TRUE(kept(3.0f, 2.0f));
    EXPECT_FALSE(kept(3.0f, 1.0f));
    EXPECT_TRUE(kept(8.0f, 5.0f));
    EXPECT_FALSE(kept(8.0f, 4.0f));
    EXPECT_TRUE(kept(11.0f, 10.0f));
    EXPECT_FALSE(kept(11.0f, 5.0f));
    EXPECT_TRUE(kept(2.0f, 1.0f)) << "a difference within the step stands";
}

TEST_F(ContourTracing, APerturbationCutsTheLineAndACellWithABlankCornerYieldsNothing) {
    Model model(4, 0.0, 0.0, 10.0, [](double x, double) { return x; });
    model.levels = {17.0f};
    // The horizontal link from node (4, 5) to (5, 5) (x 15 to 20, y 20) cut:
    // the line x = 17 breaks there into two lines.
    model.cutX[model.at(4, 5)] = 1;
    auto lines = trace(model, 0, "cut.lin");
    ASSERT_EQ(lines.size(), 2u);
    // A blank corner (1.70141e38) at (4, 9): the top cell yields nothing.
    Model blank(4, 0.0, 0.0, 10.0, [](double x, double) { return x; });
    blank.levels = {17.0f};
    blank.nodes[blank.at(4, 9)] = 1.70141e38f;
    lines = trace(blank, 0, "blank.lin");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NEAR(*std::max_element(lines[0].y.begin(), lines[0].y.end()), 35.0, 1e-3);
}

TEST_F(ContourTracing, LineStylesAndComparisonPasses) {
    int32_t width = 0, type = 0;
    lineStyle(35, width, type);
    EXPECT_EQ(width, 5);
    EXPECT_EQ(type, 3);
    lineStyle(10, width, type);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(type, 10);
    Model model(4, 0.0, 0.0, 10.0, [](double x, double) { return x; });
    model.levels = {17.0f};
    // Pass 2: line type 1; pass 3: line type 2, appended to the same file.
    ISOLINE_STATE.comparisonPass = 2;
    auto lines = trace(model, 0, "compare.lin");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].style, 1);
    ISOLINE_STATE.comparisonPass = 3;
    Model second(4, 0.0, 0.0, 10.0, [](double x, double) { return x + 1.0; });
    second.levels = {17.0f};
    bool first = true;
    int32_t status = 0;
    TracingMap map = second.map();
    float level = 17.0f;
    ISOLINXY(file("compare.lin"), 0, map, level, 3, 2, first, status);
    ASSERT_EQ(status, 0);
    int32_t pen = 0;
    TLV::ISOBLNAP(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    lines = readLineFile(file("compare.lin")).elements;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].style, 2);
    EXPECT_NEAR(lines[1].x[0], 16.0, 1e-3);
}

TEST_F(ContourTracing, AFullSegmentStoreIsRefusedWithItsMessage) {
    Model model(4, 0.0, 0.0, 10.0, [](double x, double) { return x; }, -1, 3);
    model.levels = {17.0f};
    bool first = true;
    int32_t status = 0;
    TracingMap map = model.map();
    float level = 17.0f;
    ISOLINXY(file("full.lin"), 0, map, level, 3, 2, first, status);
    EXPECT_GT(status, 0);
    const auto names = traceback();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "isovier");
    EXPECT_EQ(names.back(), "isolinxy");
    EXPECT_EQ(ISOLINE_STATE.segmentCount, 3);
    EXPECT_FALSE(TLV::lineFileOpen()) << "nothing of the level written";
}

// A map of one layer beside a layer of another footprint, the plane
// f = y on every node: the layer's elements in the west half (columns 1
// and 2 of 4), the next layer's in the east half, whose nodes carry a mark
// above the grid marks. The map of layer 100 draws what the map of layer
// 99 draws in the same model: its elements cover only its own nodes (not
// those of every layer's elements), so that each level y = L is traced
// across them from x = 0 to 20 m and on across the marked nodes that they
// leave free to 40 m, a line of the closed form y = L.
TEST_F(ContourTracing, AMapOfLayer100IsThatLayersAsAnyOther) {
    std::vector<std::vector<LineElement>> drawn;
    for (const int32_t layer : {99, 100}) {
        SCOPED_TRACE(layer);
        Model model(4, 0.0, 0.0, 10.0, [](double, double y) { return y; }, layer);
        for (size_t e = 0; e < model.keys.size() / 8; ++e)
            if (model.keys[8 * e + 1] > 2) model.keys[8 * e + 3] = layer + 1;
        // The nodes east of the map's elements, marked above the grid marks.
        for (size_t j = 0; j < model.gy.size(); ++j)
            for (size_t i = 0; i < model.gx.size(); ++i)
                if (model.gx[i] > 20.0) model.marks[j * model.gx.size() + i] = 100;
        model.layerTable.assign(127, 0);
        model.layerTable[static_cast<size_t>(layer - 1)] = 1;
        model.levels = {12.5f, 27.5f};
        drawn.push_back(trace(model, layer, "layer" + std::to_string(layer) + ".lin"));
        std::vector<double> westmost, eastmost;
        for (const LineElement& e : drawn.back()) {
            if (e.kind != 0 || e.x.empty()) continue;
            for (size_t k = 0; k < e.x.size(); ++k) EXPECT_NEAR(e.y[k], e.value, 1e-3) << "level " << e.value;
            westmost.push_back(*std::min_element(e.x.begin(), e.x.end()));
            eastmost.push_back(*std::max_element(e.x.begin(), e.x.end()));
        }
        ASSERT_FALSE(westmost.empty());
        EXPECT_NEAR(*std::min_element(westmost.begin(), westmost.end()), 0.0, 1e-3);
        EXPECT_NEAR(*std::max_element(eastmost.begin(), eastmost.end()), 40.0, 1e-3);
    }
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    for (size_t k = 0; k < drawn[0].size(); ++k) {
        EXPECT_EQ(drawn[0][k].x, drawn[1][k].x) << k;
        EXPECT_EQ(drawn[0][k].y, drawn[1][k].y) << k;
    }
}

}  // namespace
