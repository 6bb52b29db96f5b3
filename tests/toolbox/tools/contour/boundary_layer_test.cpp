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

#include "arrays.h"
#include "geoisol_services.h"
#include "isoblnwt.h"
#include "isoreb.h"
#include "isorebrd.h"
#include "line_file_reader.h"
#include "memory.h"
#include "seencfg.h"
#include "tool_project_fixture.h"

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
        GEOISOL::ISOREB(ARR::isosaver, layer, grid_, grid_, 11, 11, values_, marks_, c1, c2, res(), headMap, layers,
                        written, false, themes, status);
    }
    std::string res() const { return (folder_ / "tmp" / "iso.res").string(); }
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

}  // namespace
