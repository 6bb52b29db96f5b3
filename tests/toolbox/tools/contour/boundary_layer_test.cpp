// The boundary, well and lake layers of a contour map and the marking of
// pit lakes in the contour grid, from a saved boundary array built by hand:
// the boundary labels and wells of the map's layer in "iso.peg" (read back
// by the tests' own reader) with their symbols, values and rate or flow
// texts, a well group with its line, the well table, the boundary gauges in
// "randpeg", and the nodes inside a lake's pit contour and outline with
// the three-quarter rule of the node test worked out on a 100 m grid.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/register/arrays.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/contour/isoreb.h"
#include "toolbox/tools/contour/isorebrd.h"
#include "tests/support/lake_bed.h"
#include "tests/support/line_file_reader.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/contour/seencfg.h"
#include "toolbox/base/tlv_progress.h"
#include "toolbox/base/tlv_settings.h"
#include "tests/support/tool_project_fixture.h"

namespace {

namespace fs = std::filesystem;
using GEOISOL::LAKE_TABLE;

std::array<float, 4> packed16(const std::string& text) {
    std::array<float, 4> v{};
    for (size_t w = 0; w < 4; ++w) {
        uint32_t u = 0;
        for (size_t k = 0; k < 4; ++k) {
            const size_t at = 4 * w + k;
            u = (u << 8) | static_cast<unsigned char>(at < text.size() ? text[at] : ' ');
        }
        std::memcpy(&v[w], &u, 4);
    }
    return v;
}

class BoundaryLayer : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore();
        GEOISOL::GEOISOL_LAKES.mainLayers = 2;
        fs::create_directories(folder_ / "isoline");
        for (int k = 0; k <= 10; ++k) grid_.push_back(100.0 * k);
        values_.assign(121, 5.0f);
        marks_.assign(121, 0);
    }
    void TearDown() override {
        TLV::resetLineFileWriter();
        ToolProjectFixture::TearDown();
    }
    // Column builders of the saved array.
    void label(float layer, double x, double y, float head, float flow, const std::string& node) {
        const auto n = packed16(node);
        v_.insert(v_.end(), {layer, static_cast<float>(x), static_cast<float>(y), packed16("rand")[0]});
        v_.insert(v_.end(), {layer, head, flow, 0.0f});
        v_.insert(v_.end(), n.begin(), n.end());
    }
    void well(float layer, double x, double y, float value, float rate, const std::string& name) {
        const auto n = packed16(name);
        v_.insert(v_.end(), {layer, static_cast<float>(x), static_cast<float>(y), value});
        v_.insert(v_.end(), {rate, n[0], n[1], n[2]});
    }
    void gauge(float node, float value) { v_.insert(v_.end(), {1.0f, 0.0f, node, value}); }
    void store() {
        int32_t index = 0, status = 0;
        MEMDEF(ARR::isosaver, MEMORYMOD::kReal, 4, 4, static_cast<int32_t>(v_.size() / 4), 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, v_, status);
        ASSERT_EQ(status, 0);
    }
    void run(bool headMap, bool& written, int32_t& status, int32_t layer = 1) {
        std::vector<double> c1(32767), c2(32767);
        GEOISOL::LayerTable layers;
        layers.resize(0);
        layers.set(layer, 0);
        const std::vector<int32_t> themes;
        res_ = res();
        GEOISOL::ISOREB(arguments(layer, 11, c1, c2, headMap, layers), written, status);
    }
    // The arguments of a map of layer on the grid of n x n lines grid_.
    GEOISOL::IsorebArguments arguments(int32_t layer, int32_t n, std::span<double> c1, std::span<double> c2,
                                       bool headMap, const GEOISOL::LayerTable& layers) {
        GEOISOL::IsorebArguments a;
        a.arrayName = ARR::isosaver;
        a.mapLayer = layer;
        a.xLines = a.yLines = grid_;
        a.nx = a.ny = n;
        a.nodeRefinements = marks_;
        a.nodeValues = values_;
        a.xBuffer = c1;
        a.yBuffer = c2;
        a.lakeLayerFile = res_;
        a.outputTime = headMap;
        a.layerSelection = &layers;
        return a;
    }
    std::string res() const { return (folder_ / "tmp" / "iso.res").string(); }
    std::string res_;
    std::string peg() const { return (folder_ / "tmp" / "iso.peg").string(); }
    void square(const std::string& file, double lo, double hi, float value, int32_t pen, int32_t colour,
                bool withLabel) {
        const std::vector<double> x = {lo, hi, hi, lo, lo}, y = {lo, lo, hi, hi, lo};
        int32_t status = 0, p = pen;
        TLV::ISOBLNWT(file, 5, p, value, colour, 0, 1, "A07", x, y, status);
        if (withLabel) {
            const double px[1] = {500.0}, py[1] = {500.0};
            int32_t one = 1;
            TLV::ISOBLNWT(file, 1, one, 0.0f, 1, 1, 2, "A07", px, py, status);
        }
        TLV::ISOBLNWT(" ", 0, p, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    std::vector<float> v_;
    std::vector<double> grid_;
    std::vector<float> values_;
    std::vector<int32_t> marks_;
};

// Boundary labels: the head to hundredths (12.345 gives 12.35), a flow
// below 1e-4 shown as 0 with symbol 10, 22 for a negative flow; a blank
// node name and a label of another layer are left out. Three wells W1 and
// one W2: W1's symbol (7, rate < 0), the group line of the second and
// third W1 (2 points), W2's symbol (8); the well table holds the second
// and third W1 (group 1) and W2; the boundary gauge's node and value go
// into "randpeg".
TEST_F(BoundaryLayer, LabelsWellsAndGaugesOfTheMap) {
    label(1.0f, 10.0, 20.0, 12.345f, 0.00005f, "N1");
    label(1.0f, 30.0, 40.0, 7.0f, -2.5f, "N2");
    label(1.0f, 50.0, 60.0, 7.0f, 1.0f, "");
    label(2.0f, 70.0, 80.0, 7.0f, 1.0f, "N9");
    gauge(17.0f, 3.5f);
    well(1.0f, 100.0, 100.0, 30.0f, -5.0f, "W1");
    well(1.0f, 110.0, 100.0, 31.0f, -5.0f, "W1");
    well(1.0f, 120.0, 100.0, 32.0f, -5.0f, "W1");
    well(1.0f, 200.0, 200.0, 40.0f, 3.0f, "W2");
    well(2.0f, 300.0, 300.0, 50.0f, 3.0f, "W3");
    store();
    bool written = false;
    int32_t status = 0;
    run(true, written, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(written);
    const LineFile f = readLineFile(peg());
    std::vector<std::string> texts;
    for (const auto& e : f.elements) texts.push_back(FIXEDTEXT::trimRight(e.text));
    ASSERT_EQ(texts, (std::vector<std::string>{"Boundary conditions", "N1", "N2", "Filter wells", "W1", "", "W2"}));
    const LineElement& n1 = f.elements[1];
    EXPECT_EQ(n1.kind, 2);
    EXPECT_EQ(n1.pen, 2);
    EXPECT_FLOAT_EQ(n1.value, 12.35f);
    EXPECT_EQ(n1.colour, 4);
    EXPECT_EQ(n1.style, 10);
    EXPECT_DOUBLE_EQ(n1.x[0], 10.0);
    EXPECT_DOUBLE_EQ(n1.y[0], 20.0);
    ASSERT_EQ(n1.extra.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(n1.extra[0]), "0");
    EXPECT_EQ(f.elements[2].style, 22);
    const LineElement& w1 = f.elements[4];
    EXPECT_EQ(w1.style, 7);
    EXPECT_FLOAT_EQ(w1.value, 30.0f);
    const LineElement& group = f.elements[5];
    EXPECT_EQ(group.kind, 0);
    EXPECT_EQ(group.pen, 4);
    EXPECT_EQ(group.style, 1);
    EXPECT_EQ(group.x, (std::vector<double>{110.0, 120.0}));
    EXPECT_EQ(f.elements[6].style, 8);
    const auto& wells = GEOISOL::WELL_TABLE.wells;
    ASSERT_EQ(wells.size(), 3u);
    EXPECT_EQ(wells[0].x, 110.0f);
    EXPECT_EQ(wells[0].group, 1.0f);
    EXPECT_EQ(wells[1].x, 120.0f);
    EXPECT_EQ(wells[1].group, 1.0f);
    EXPECT_EQ(wells[2].x, 200.0f);
    EXPECT_EQ(wells[2].group, 0.0f);
    EXPECT_EQ(GEOISOL::GEOISOL_LAKES.filterWells, 3);
    EXPECT_EQ(GEOISOL::GEOISOL_LAKES.boundaryPoints, 2);
    const int32_t randpeg = MEMNR(ARR::randpeg);
    ASSERT_NE(randpeg, 0);
    std::vector<float> g(2);
    MEMRDR(randpeg, g, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(g, (std::vector<float>{17.0f, 3.5f}));
    // A map of no output time writes no "iso.peg" and fills "randpeg".
    fs::remove(peg());
    run(false, written, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(peg()));
}

// Lake A07 (type 1, level 61) on a grid of 100 m: its pit contour, the
// square 250 to 750 at 100 m (above the water), marks the nodes 300 to 700
// and, by their points 75 m towards the square, those at 200 and 800 beside
// them (inside at 275 and 725), but not the corners (200, 200), whose four
// points all lie outside: 45 nodes, emptied with -1; its outline, the
// square 350 to 650, marks 21 nodes by the same rule (400 to 600 and those
// at 300 and 700 beside them) with 99 + 1 and the level, over the
// contour's marks, which 24 keep.
// The lake layer: the contour line, the outline with the level's text, the
// label at the contour's point.
TEST_F(BoundaryLayer, PitLakesMarkTheGridAndGoIntoTheLakeLayer) {
    gauge(1.0f, 1.0f);
    store();
    GEOISOL::LAKE_TYPES.names[0] = "A07 ";
    GEOISOL::LAKE_TYPES.set(1, 1, 1);
    LAKE_TABLE.highest = 1;
    LAKE_TABLE.lakes[0] = {"A07 ", 61.0f, 1.0f};
    square((folder_ / "isoline" / "A07.bln").string(), 250.0, 750.0, 100.0f, 1, 1, true);
    square((folder_ / "isoline" / "A07.blh").string(), 350.0, 650.0, 61.0f, -30, 6, false);
    bool written = false;
    int32_t status = 0;
    run(true, written, status);
    ASSERT_EQ(status, 0);
    std::string picture;
    for (int j = 10; j >= 0; --j) {
        for (int i = 0; i <= 10; ++i) picture += std::to_string(marks_[static_cast<size_t>(j * 11 + i)]) + " ";
        picture += "\n";
    }
    SCOPED_TRACE(picture);
    int contour = 0, outline = 0;
    for (int j = 0; j <= 10; ++j)
        for (int i = 0; i <= 10; ++i) {
            const size_t k = static_cast<size_t>(j * 11 + i);
            const bool inOutline = (i >= 3 && i <= 7 && j >= 4 && j <= 6) || (i >= 4 && i <= 6 && j >= 3 && j <= 7);
            const bool inContour = (i >= 2 && i <= 8 && j >= 3 && j <= 7) || (i >= 3 && i <= 7 && j >= 2 && j <= 8);
            if (inOutline) {
                ++outline;
                EXPECT_EQ(marks_[k], 100) << i << " " << j;
                EXPECT_EQ(values_[k], 61.0f);
            } else if (inContour) {
                ++contour;
                EXPECT_EQ(marks_[k], -1) << i << " " << j;
                EXPECT_LT(values_[k], -5e37f);
            } else {
                EXPECT_EQ(marks_[k], 0) << i << " " << j;
                EXPECT_EQ(values_[k], 5.0f);
            }
        }
    EXPECT_EQ(outline, 21);
    EXPECT_EQ(contour, 24);
    const LineFile f = readLineFile(res());
    std::vector<std::string> texts;
    for (const auto& e : f.elements) texts.push_back(FIXEDTEXT::trimRight(e.text));
    ASSERT_EQ(texts, (std::vector<std::string>{"Lakes", "A07", "\x1b" "61", "Lakes label", "A07"}));
    EXPECT_EQ(f.elements[1].colour, 1);
    EXPECT_EQ(f.elements[1].style, 1);
    EXPECT_LT(f.elements[1].value, -5e37f);
    EXPECT_EQ(f.elements[2].x, (std::vector<double>{350, 650, 650, 350, 350}));
    EXPECT_FLOAT_EQ(f.elements[4].value, 61.0f);
    EXPECT_EQ(f.elements[4].style, -1);
    EXPECT_DOUBLE_EQ(f.elements[4].x[0], 500.0);
    // The lake layer exists now: a second map writes nothing into it.
    const std::string before = lineFileBytes(res());
    run(true, written, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lineFileBytes(res()), before);
}

// The lake step and the marking together on a conical bed (bottom 50 m at
// (500, 500), rim 100 m at 100 m): at the level 61 m the outline is the
// circle of radius 100 (61 - 50) / 50 = 22 m, rebuilt by the lake step;
// on a grid of 5 m every node within 21 m of the centre carries the lake
// (mark 100, the level), and every node whose four points 3.75 m towards
// its neighbours also lie beyond 23 m is untouched (the outline lies
// between 0.999 r and r; the nodes between are marked by the node rule).
TEST_F(BoundaryLayer, APitLakeMarksTheNodesOfItsCircle) {
    LakeBed b;
    b.polar(500.0, 500.0, 100.0, 20, 72, cone(100.0, 50.0, 100.0));
    b.write(folder_, "A07");
    {
        // The pit's rim: a line (kind 0) around the map, above the water.
        const std::vector<double> x = {390, 610, 610, 390, 390}, y = {390, 390, 610, 610, 390};
        int32_t pen = 1, st = 0;
        TLV::ISOBLNWT((folder_ / "isoline" / "A07.bln").string(), 5, pen, 100.0f, 1, 0, 0, "A07", x, y, st);
        TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, st);
        ASSERT_EQ(st, 0);
    }
    {
        std::ofstream(folder_ / "isoline" / "seen.cfg") << "  A07  2  2\n";
    }
    int32_t index = 0, status = 0;
    const std::vector<float> saved = {1.0f, -1e38f, std::bit_cast<float>(0x41303720u), 61.04f};  // "A07 "
    MEMDEF(ARR::isosaver, MEMORYMOD::kReal, 4, 4, 1, 0, 0, index, status);
    MEMWTR(index, saved, status);
    ASSERT_EQ(status, 0);
    int32_t limits = 0;
    MEMDEF(ARR::limits, MEMORYMOD::kDouble, 8, 4, 0, 0, 0, limits, status);
    const std::array<double, 4> window = {400.0, 600.0, 400.0, 600.0};
    MEMWTD(limits, window, status);
    ASSERT_EQ(status, 0);
    std::vector<double> c1(32767), c2(32767);
    GEOISOL::LayerTable layers;
    layers.resize(0);
    layers.set(1, 0);
    bool go = false;
    GEOISOL::ISOREBRD(ARR::isosaver, 1, c1, c2, layers, "h202007.01", false, {}, go, status);
    ASSERT_EQ(status, 0);
    ASSERT_EQ(LAKE_TABLE.lakes[0].active, 1.0f);
    grid_.clear();
    for (int k = 0; k <= 40; ++k) grid_.push_back(400.0 + 5.0 * k);
    values_.assign(41 * 41, 5.0f);
    marks_.assign(41 * 41, 0);
    bool written = false;
    res_ = res();
    GEOISOL::ISOREB(arguments(1, 41, c1, c2, true, layers), written, status);
    ASSERT_EQ(status, 0);
    int inside = 0;
    for (int j = 0; j <= 40; ++j)
        for (int i = 0; i <= 40; ++i) {
            const double x = grid_[static_cast<size_t>(i)] - 500.0, y = grid_[static_cast<size_t>(j)] - 500.0;
            const size_t k = static_cast<size_t>(j * 41 + i);
            if (std::hypot(x, y) < 21.0) {
                ++inside;
                EXPECT_EQ(marks_[k], 100) << x << " " << y;
                EXPECT_FLOAT_EQ(values_[k], 61.0f);
            }
            const double far = std::min({std::hypot(x - 3.75, y), std::hypot(x + 3.75, y), std::hypot(x, y - 3.75),
                                         std::hypot(x, y + 3.75), std::hypot(x, y)});
            if (far > 23.0) {
                EXPECT_EQ(marks_[k], 0) << x << " " << y;
                EXPECT_FLOAT_EQ(values_[k], 5.0f);
            }
        }
    EXPECT_GT(inside, 50);
}

// More than five lakes: the marking pass shows its progress lake by lake,
// "Lake", a blank and the lake's name as the caption, and ends at 100
// percent with the display switched on again. Five lakes show no progress.
int32_t g_clock = 0;
int32_t ticking() {
    return g_clock += 3;
}

TEST_F(BoundaryLayer, TheMarkingPassOfManyLakesShowsItsProgress) {
    gauge(1.0f, 1.0f);
    store();
    for (const int32_t lakes : {5, 6}) {
        SCOPED_TRACE(lakes);
        TLV::PROGRESS::reset();
        TLV::PROGRESS::state().stopwatch = ticking;
        screen().windows.clear();
        LAKE_TABLE.highest = lakes;
        for (int32_t l = 1; l <= lakes; ++l) LAKE_TABLE.lakes[static_cast<size_t>(l - 1)] = {"L0" + std::to_string(l), 50.0f, 0.0f};
        bool written = false;
        int32_t status = -1;
        run(true, written, status);
        ASSERT_EQ(status, 0);
        EXPECT_FALSE(TLVDATA.progressSwitch);
        if (lakes == 5) {
            EXPECT_TRUE(screen().windows.empty());
            continue;
        }
        ASSERT_EQ(screen().windows.size(), 1u);
        const SCREEN::TextWindow& w = screen().windows.begin()->second;
        EXPECT_EQ(w.title, "Progress");
        EXPECT_NE(w.rowText(2).find("100%"), std::string::npos) << w.rowText(2);
        EXPECT_LT(TLV::PROGRESS::state().windowUnit, 0) << "the job has ended";
        // The last lake reaches 100 percent (0.1 + 100 l / n).
        EXPECT_EQ(FIXEDTEXT::trimRight(w.rowText(1)), "  Lake L06");
        EXPECT_EQ(TLV::PROGRESS::state().lastShown, 100);
    }
}

}  // namespace
