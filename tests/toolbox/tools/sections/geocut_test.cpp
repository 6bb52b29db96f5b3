// Whole sections through a small model of known layering: the saved run's
// arrays in the work area, the section driven through its dialogs on the
// headless window, the picture saved through the save-as as a line file and
// read back by the independent reader (a section's line file holds the
// elevations and its exaggeration in the "*cut:" line). Every column's width is worked out
// here from the trace and the grid lines alone, its top and bottom from the
// layer surfaces; the encoding file is read as text.
#include "toolbox/tools/sections/geocut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/tools/sections/cutencod.h"
#include "tests/support/dbase_fixture.h"
#include "toolbox/display/display_install.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/tools/contour/isoname.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/pit_lake_files.h"
#include "foundation/store/memory.h"
#include "tests/support/tool_project_fixture.h"

#include <shapefil.h>

namespace {

namespace fs = std::filesystem;
using namespace SECTIONS;

// The model: 4 columns (x lines 0, 100, 200, 350, 500), 3 rows (y lines 0,
// 100, 200, 300), 3 layers with flat surfaces at 30, 20, 10 and 0 m; layer
// 2 is thinner than 0.011 everywhere, the aquitard between layers 1 and 3.
const std::vector<double> kX = {0, 100, 200, 350, 500};
const std::vector<double> kY = {0, 100, 200, 300};
constexpr int32_t kColumns = 4, kRows = 3, kLayers = 3;
constexpr float kTop[kLayers] = {30, 20, 10};
constexpr float kBottom[kLayers] = {20, 10, 0};
constexpr float kHeads[kLayers] = {28, 15, 8};
constexpr float kKf[kLayers] = {1e-4f, 1e-9f, 1e-6f};

struct Viewer {
    int32_t shows = 0;
    bool save = true;
    std::vector<std::string> answers;
    std::vector<std::vector<std::string>> offered;  // the types of every file box
    std::vector<std::string> names;                 // the name every file box proposes
};
Viewer g_viewer;

void standInViewer(COMPOSE::GraphicView& view, int32_t& status) {
    ++g_viewer.shows;
    EXPECT_FLOAT_EQ(view.exaggeration, TLV::DRAW.verticalExaggeration);
    // The section's display takes its heading for the graphic's title, as
    // the window's does.
    COMPOSE::setGraphicTitle("Cross section from 50 / 150 to 450 / 150");
    TLV::REQUESTS.save = g_viewer.save;
    status = 0;
}

void answerFileBox(std::string&, std::string& name, std::span<const std::string> types, std::string& full,
                   int32_t& result) {
    g_viewer.offered.emplace_back(types.begin(), types.end());
    g_viewer.names.push_back(name);
    if (g_viewer.answers.empty()) {
        result = 1;
        return;
    }
    full = g_viewer.answers.front();
    g_viewer.answers.erase(g_viewer.answers.begin());
    result = 0;
}

class SectionRun : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(32);
        COMPOSE::install();
        DISPLAY::install();
        COMPOSE::viewerServices().section = standInViewer;
        TLV::graphicsServices().saveFile = answerFileBox;
        g_viewer = Viewer{};
        resetSectionOptions();
        resetEncodings();
        int32_t index = 0, status = 0;
        for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
            MEMDEF(name, MEMORYMOD::kDouble, 8, 200000, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
        model();
    }
    void TearDown() override {
        COMPOSE::resetViewerServices();
        TLV::graphicsServices().saveFile = nullptr;
        ToolProjectFixture::TearDown();
    }
    void reals(const std::string& name, int32_t d1, int32_t d2, const std::vector<float>& values) {
        int32_t index = 0, status = 0;
        MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, 0, 0, index, status);
        ASSERT_EQ(status, 0);
        MEMWTR(index, values, status);
        ASSERT_EQ(status, 0);
    }
    void model() {
        std::vector<float> rows, heads;
        for (int32_t l = 1; l <= kLayers; ++l)
            for (int32_t j = 1; j <= kRows; ++j)
                for (int32_t i = 1; i <= kColumns; ++i) {
                    const float thickness = l == 2 ? 0.005f : kTop[l - 1] - kBottom[l - 1];
                    rows.insert(rows.end(), {0.0f, float(i), float(j), float(l), 0.0f, 0.0f, kBottom[l - 1],
                                             0.0f, 0.0f, thickness, kKf[l - 1], 0.0f});
                    heads.push_back(kHeads[l - 1]);
                }
        elements_ = static_cast<int32_t>(heads.size());
        reals(ARR::topology, 12, elements_, rows);
        reals("h_202007", elements_, 0, heads);
    }
    SectionInput input(const std::vector<double>& x, const std::vector<double>& y) {
        x_ = x;
        y_ = y;
        SectionInput in;
        in.shownName = FIXEDTEXT::fit("h_202007", 72);
        in.traceName = FIXEDTEXT::fit("trace", 64);
        in.x = x_;
        in.y = y_;
        in.columns = kColumns;
        in.rows = kRows;
        in.layers = kLayers;
        in.layerCount = kLayers;
        for (const double v : kX) in.grid.xLines.push_back(static_cast<int32_t>(v * 100));
        for (const double v : kY) in.grid.yLines.push_back(static_cast<int32_t>(v * 100));
        return in;
    }
    // The answers of a head section: the label kind (0 none), the
    // exaggeration and, when the section gets that far, the heads (the
    // groundwater surface, shown first).
    void answers(int32_t label, const std::string& exaggeration, bool heads = true) {
        if (label > 0) {
            select(1082, label);
            ok();
        } else {
            cancel();
        }
        type(1002, exaggeration);
        ok();
        if (heads) ok();
    }
    fs::path isoline() { return projectFolder("geoout") / "isoline"; }
    std::vector<double> x_, y_;
    int32_t elements_ = 0;
};

// The pieces of the trace in the cells of the grid, from its crossings with
// the grid lines: cell (column, row) -> crossed lengths in order.
struct Piece {
    int32_t column, row;
    double from, to;
};
std::vector<Piece> pieces(const std::vector<double>& x, const std::vector<double>& y) {
    std::vector<Piece> out;
    double station = 0.0;
    for (size_t k = 1; k < x.size(); ++k) {
        const double dx = x[k] - x[k - 1], dy = y[k] - y[k - 1], length = std::hypot(dx, dy);
        std::vector<double> t = {0.0, 1.0};
        for (const double g : kX)
            if (dx != 0.0 && (g - x[k - 1]) / dx > 0.0 && (g - x[k - 1]) / dx < 1.0)
                t.push_back((g - x[k - 1]) / dx);
        for (const double g : kY)
            if (dy != 0.0 && (g - y[k - 1]) / dy > 0.0 && (g - y[k - 1]) / dy < 1.0)
                t.push_back((g - y[k - 1]) / dy);
        std::sort(t.begin(), t.end());
        // A grid corner on the line is one crossing of two lines.
        t.erase(std::unique(t.begin(), t.end(), [](double a, double b) { return std::abs(a - b) < 1e-12; }),
                t.end());
        for (size_t p = 1; p < t.size(); ++p) {
            const double tm = (t[p - 1] + t[p]) / 2.0, xm = x[k - 1] + tm * dx, ym = y[k - 1] + tm * dy;
            const auto c = std::upper_bound(kX.begin(), kX.end(), xm) - kX.begin();
            const auto r = std::upper_bound(kY.begin(), kY.end(), ym) - kY.begin();
            out.push_back({static_cast<int32_t>(c), static_cast<int32_t>(r), station + t[p - 1] * length,
                           station + t[p] * length});
        }
        station += length;
    }
    return out;
}

// The elements of the saved line file after the group tag name, up to the
// next group tag.
std::vector<LineElement> group(const LineFile& f, const std::string& name) {
    return lineFileLayer(f, name);
}

TEST_F(SectionRun, ColumnsAlongARowAndADiagonalAreTheCrossedCellsBetweenTheLayerSurfaces) {
    struct Trace {
        const char* what;
        std::vector<double> x, y;
        double offset;
    };
    const Trace traces[] = {
        // Along row 2: the offset is the first x, the axis shows map x.
        {"along a row", {50, 450}, {150, 150}, 50.0},
        // A diagonal through no grid corner.
        {"along a diagonal", {10, 490}, {20, 280}, 0.0},
        // A bent line of three points, through the grid corner (200, 200)
        // into the cell of its bend.
        {"a bent line", {20, 260, 480}, {50, 250, 120}, 0.0},
    };
    for (const Trace& t : traces) {
        SCOPED_TRACE(t.what);
        const fs::path lin = isoline() / "cut_test.lin";
        g_viewer.answers = {lin.string()};
        answers(0, "10");
        int32_t status = -1;
        GEOCUT(input(t.x, t.y), status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(window().scriptDone());
        EXPECT_EQ(g_viewer.shows, 1);
        g_viewer.shows = 0;
        const LineFile f = readLineFile(lin.string());
        // The exaggeration and the heading.
        bool cut = false, heading = false;
        for (const std::string& c : f.comments) {
            cut = cut || FIXEDTEXT::trimRight(c) == "*cut: 10.0";
            heading = heading || c.starts_with("*Cross section from ");
        }
        EXPECT_TRUE(cut);
        EXPECT_TRUE(heading);

        const std::vector<Piece> expected = pieces(t.x, t.y);
        // Layer fills: per piece layers 1 and 3 (layer 2 is absent), in the
        // walk's order, segment by segment and by element number.
        const std::vector<LineElement> fills = group(f, "MGWL");
        std::map<std::pair<int64_t, int32_t>, const LineElement*> byStart;  // (from in mm, layer) -> fill
        for (const LineElement& e : fills) {
            ASSERT_EQ(e.kind, 1);
            ASSERT_EQ(e.np, 5);
            const int32_t layer = std::abs(e.y[0] - 20.0) < 1e-6 ? 1 : 3;
            byStart[{std::llround(std::min(e.x[0], e.x[1]) * 1000), layer}] = &e;
        }
        EXPECT_EQ(fills.size(), 2 * expected.size());

        for (const Piece& p : expected) {
            for (const int32_t layer : {1, 3}) {
                SCOPED_TRACE("cell " + std::to_string(p.column) + "," + std::to_string(p.row) + " layer " +
                             std::to_string(layer));
                const auto found = byStart.find({std::llround((t.offset + p.from) * 1000), layer});
                ASSERT_NE(found, byStart.end());
                const LineElement& e = *found->second;
                EXPECT_NEAR(e.x[1] - e.x[0], p.to - p.from, 2e-3);
                EXPECT_NEAR(e.y[0], kBottom[layer - 1], 1e-4);
                EXPECT_NEAR(e.y[2], kTop[layer - 1], 1e-4);
                // The default codes of the layer: colour 5, pattern 30 or 70.
                EXPECT_EQ(e.colour, 5);
                EXPECT_EQ(e.pen, layer == 1 ? -30 : -70);
            }
        }
        // The aquitard columns: one per piece from the lowest bottom to the
        const std::vector<LineElement> columns = group(f, "Stauer");
        // highest ground (within a segment in the order of the elements).
        ASSERT_EQ(columns.size(), expected.size());
        for (const Piece& p : expected) {
            const auto c = std::find_if(columns.begin(), columns.end(), [&](const LineElement& e) {
                return std::abs(e.x[0] - (t.offset + p.from)) < 2e-3;
            });
            ASSERT_NE(c, columns.end()) << p.from;
            EXPECT_NEAR(c->y[0], 0.0, 1e-6);
            EXPECT_NEAR(c->y[2], 30.0, 1e-4);
            EXPECT_NEAR(c->x[1] - c->x[0], p.to - p.from, 2e-3);
        }
        // The terrain: one stepped run over the whole trace at 30 m.
        const std::vector<LineElement> terrain = group(f, "Terrain");
        ASSERT_EQ(terrain.size(), 1u);
        // Its corners are the column ends (the saved file keeps a point
        // where two columns of equal height meet once).
        std::vector<double> corners;
        for (const double x : terrain[0].x)
            if (corners.empty() || std::abs(x - corners.back()) > 1e-6) corners.push_back(x);
        ASSERT_EQ(corners.size(), expected.size() + 1);
        for (size_t k = 0; k < expected.size(); ++k)
            EXPECT_NEAR(corners[k], t.offset + expected[k].from, 2e-3);
        EXPECT_NEAR(corners.back(), t.offset + expected.back().to, 2e-3);
        for (const double y : terrain[0].y) EXPECT_NEAR(y, 30.0, 1e-4);
        const std::vector<LineElement> bottom = group(f, "Bottom");
        ASSERT_EQ(bottom.size(), 1u);
        for (const double y : bottom[0].y) EXPECT_NEAR(y, 0.0, 1e-6);
        fs::remove(lin);
    }
    // The first section wrote the encoding file of the three layers with
    // the defaults and said so.
    std::ifstream in(isoline() / "proj1.mg");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "+------+------+------+------+------+", "| MGWL | icol | ityp | iart |ishad |",
                         "+------+------+------+------+------+", "|   1  |   5  |   0  |   1  |  30  |",
                         "|   2  |   5  |   0  |   1  |  50  |", "|   3  |   5  |   0  |   1  |  70  |",
                         "+------+------+------+------+------+"}));
    EXPECT_TRUE(boxShown("proj1.mg saved"));
}

}  // namespace

namespace {

TEST_F(SectionRun, ALineOutsideTheModelSaysSoInEnglishAndDrawsNothing) {
    answers(0, "10", false);
    int32_t status = -1;
    GEOCUT(input({600, 900}, {150, 150}), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("Information: The section lies outside the model"));
    EXPECT_EQ(g_viewer.shows, 0);
    EXPECT_FALSE(SECTION.drawn);
    // A short line wholly inside one element crosses no edge: the same.
    answers(0, "10", false);
    GEOCUT(input({20, 30}, {150, 150}), status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_viewer.shows, 0);
}

TEST_F(SectionRun, CancelOfTheExaggerationEndsWithStatusFourAndNothingDrawn) {
    cancel();  // the label kind
    cancel();  // the exaggeration
    int32_t status = -1;
    GEOCUT(input({50, 450}, {150, 150}), status);
    EXPECT_EQ(status, 4);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(g_viewer.shows, 0);
    EXPECT_FALSE(SECTION.drawn);
}

TEST_F(SectionRun, ADensitySectionScalesItsUnitTakesTheHeadsOfItsTimeAndRemembersTheAnswers) {
    // Densities of 0.002 g/l in layer 1, 0.4 in layer 3; the heads of the
    // same time under another time label stay unread.
    std::vector<float> rho, other;
    for (int32_t l = 1; l <= kLayers; ++l)
        for (int32_t k = 0; k < kColumns * kRows; ++k) {
            rho.push_back(l == 1 ? 0.002f : 0.4f);
            other.push_back(-7.0f);
        }
    reals("r1202007", elements_, 0, rho);
    reals("h_202101", elements_, 0, other);
    const fs::path lin = isoline() / "rho.lin";
    g_viewer.answers = {lin.string()};
    select(1082, 4);  // µg/l
    ok();
    pressLabelled("No");  // no shading of the soil zone
    select(1082, 7);      // "Datenbasis"
    ok();
    type(1002, "1");
    ok();
    SectionInput in = input({50, 450}, {150, 150});
    in.shownName = FIXEDTEXT::fit("r1202007", 72);
    int32_t status = -1;
    GEOCUT(in, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(window().scriptDone());
    EXPECT_EQ(SECTION_OPTIONS.outputUnit, 4);
    EXPECT_FLOAT_EQ(SECTION.density[0], 2000.0f);
    EXPECT_FLOAT_EQ(SECTION.heads[0], 28.0f);
    // The data-base labels: the densities in µg/l on the layer elements.
    const LineFile f = readLineFile(lin.string());
    const std::vector<LineElement> labels = group(f, "datenbasis");
    ASSERT_EQ(labels.size(), 8u);
    for (const LineElement& e : labels) {
        EXPECT_EQ(e.kind, 3);
        const std::string t = FIXEDTEXT::trimRight(e.text);
        EXPECT_TRUE(t == "2000" || t == "400000") << t;
    }
    // A second section asks neither the unit nor the shading again.
    g_viewer.save = false;
    select(1082, 1);  // "kf"
    ok();
    type(1002, "2");
    ok();
    GEOCUT(in, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(SECTION_OPTIONS.labelChoice, 1);
    EXPECT_FLOAT_EQ(SECTION.drawing.exaggeration, 2.0f);
}

}  // namespace

namespace {

// A contour map drawn in centimetres: the grid lines come in ten-
// thousandths of the model unit, and the section multiplies the elevations
// by 100 on its own copy of the element rows, so that a second section is
// drawn at the same heights and the loaded run stays as it was.
TEST_F(SectionRun, CentimetresScaleTheElevationsOfEverySectionOnce) {
    const int32_t index = MEMNR(ARR::topology);
    std::vector<float> before(static_cast<size_t>(12 * elements_));
    int32_t status = 0;
    MEMRDR(index, before, status);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        g_viewer.save = false;
        answers(0, "1");
        SectionInput in = input({5000, 45000}, {15000, 15000});
        for (int32_t& v : in.grid.xLines) v *= 100;
        for (int32_t& v : in.grid.yLines) v *= 100;
        in.grid.centimetreMode = 2;
        status = -1;
        GEOCUT(in, status);
        ASSERT_EQ(status, 0);
        ASSERT_EQ(SECTION.aquitards.records.size(), 4u);
        EXPECT_FLOAT_EQ(SECTION.aquitards.records[0].low, 0.0f);
        EXPECT_FLOAT_EQ(SECTION.aquitards.records[0].high, 3000.0f);
        EXPECT_FLOAT_EQ(SECTION.heads[0], 2800.0f);
        EXPECT_EQ(SECTION.drawing.top, 3000.0f);
    }
    std::vector<float> after(before.size());
    MEMRDR(index, after, status);
    EXPECT_EQ(after, before);
}

}  // namespace

namespace {

// Cancel of the density unit ends that section with nothing drawn; the
// next density section asks for the unit again.
TEST_F(SectionRun, CancelOfTheDensityUnitIsAskedAgainNextTime) {
    std::vector<float> rho(static_cast<size_t>(elements_), 0.4f);
    reals("r1202007", elements_, 0, rho);
    SectionInput in = input({50, 450}, {150, 150});
    in.shownName = FIXEDTEXT::fit("r1202007", 72);
    cancel();  // the unit
    int32_t status = -1;
    GEOCUT(in, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(SECTION.drawn);
    EXPECT_EQ(SECTION_OPTIONS.outputUnit, 0);
    g_viewer.save = false;
    select(1082, 3);  // mg/l, the proposed unit: choosing it ends the list
    pressLabelled("No");
    cancel();  // no labels
    type(1002, "1");
    ok();
    GEOCUT(in, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(SECTION.drawn);
    EXPECT_FLOAT_EQ(SECTION.density[0], 400.0f);
}

}  // namespace

namespace {

// Labels of the parameter table with the cell key ("lu,is,jz,mg:asci"):
// every layer fill carries its cell's text behind the key, and its value
// field the element's number as a 32-bit integer, through the saved line
// file; the parameter line of every element stays for the drawing.
TEST_F(SectionRun, TableLabelsWithTheCellKeyCarryTheElementNumber) {
    const std::vector<dbtest::Field> fields = {{"x", 'N', 12, 3}, {"y", 'N', 12, 3}, {"is", 'N', 3},
                                               {"jz", 'N', 3},    {"mg", 'N', 2},    {"m1", 'N', 5, 1},
                                               {"asci", 'C', 20}};
    dbtest::Table t{fields, {}};
    for (int32_t l = 1; l <= kLayers; ++l)
        for (int32_t j = 1; j <= kRows; ++j)
            for (int32_t i = 1; i <= kColumns; ++i)
                t.records.push_back(
                    dbtest::record(fields, {"1", "1", std::to_string(i), std::to_string(j), std::to_string(l),
                                            "1.0", l == 1 ? "sand" : "gravel"}));
    // The last record sets the ranges: is and jz one beyond the grid.
    t.records.push_back(dbtest::record(fields, {"1", "1", "5", "4", "3", "1.0", ""}));
    const auto bytes = dbtest::tableBytes(t);
    std::ofstream(projectFolder("geodbs") / "projpa00.dbf", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    const fs::path lin = isoline() / "keys.lin";
    g_viewer.answers = {lin.string()};
    answers(6, "1");
    int32_t status = -1;
    GEOCUT(input({50, 450}, {150, 150}), status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(window().scriptDone());
    EXPECT_NE(MEMNR("cpara"), 0);
    const LineFile f = readLineFile(lin.string());
    const std::vector<LineElement> fills = group(f, "MGWL");
    ASSERT_EQ(fills.size(), 8u);
    for (const LineElement& e : fills) {
        const int32_t element = std::bit_cast<int32_t>(e.value);
        ASSERT_GE(element, 1);
        ASSERT_LE(element, elements_);
        // The element's cell from its number (layer, row, column order).
        const int32_t k = element - 1, column = k % kColumns + 1, row = (k / kColumns) % kRows + 1,
                      layer = k / (kColumns * kRows) + 1;
        char key[64];
        std::snprintf(key, sizeof key, " 0%3d%3d%2d:", column, row, layer);
        EXPECT_EQ(FIXEDTEXT::trimRight(e.text), std::string(key) + (layer == 1 ? "sand" : "gravel"));
        EXPECT_EQ(row, 2);
        EXPECT_NEAR(e.y[0], kBottom[layer - 1], 1e-4);
    }
    // No label elements beside the fills for this kind.
    for (const LineElement& e : fills) EXPECT_EQ(e.kind, 1);
}

}  // namespace

namespace {

// Heads of the section's own model, replaced for a test: the element rows
// of `rows` rows (the y lines of the first rows + 1 lines) and heads by
// the element's centre and layer.
class HeadSections : public SectionRun {
  protected:
    void redefine(const std::string& name, int32_t d1, int32_t d2, const std::vector<float>& values) {
        int32_t status = 0;
        const int32_t index = MEMNR(name);
        if (index != 0) MEMDEL(index, status);
        ASSERT_EQ(status, 0);
        reals(name, d1, d2, values);
    }
    template <class Head>
    void headModel(int32_t rows, Head head) {
        std::vector<float> topology, heads;
        for (int32_t l = 1; l <= kLayers; ++l)
            for (int32_t j = 1; j <= rows; ++j)
                for (int32_t i = 1; i <= kColumns; ++i) {
                    const float thickness = l == 2 ? 0.005f : kTop[l - 1] - kBottom[l - 1];
                    topology.insert(topology.end(), {0.0f, float(i), float(j), float(l), 0.0f, 0.0f,
                                                     kBottom[l - 1], 0.0f, 0.0f, thickness, kKf[l - 1], 0.0f});
                    const double cx = (kX[static_cast<size_t>(i - 1)] + kX[static_cast<size_t>(i)]) / 2.0;
                    const double cy = (kY[static_cast<size_t>(j - 1)] + kY[static_cast<size_t>(j)]) / 2.0;
                    heads.push_back(static_cast<float>(head(l, cx, cy)));
                }
        elements_ = static_cast<int32_t>(heads.size());
        redefine(ARR::topology, 12, elements_, topology);
        redefine("h_202007", elements_, 0, heads);
        rows_ = rows;
    }
    SectionInput headInput(const std::vector<double>& x, const std::vector<double>& y) {
        SectionInput in = input(x, y);
        in.rows = rows_;
        in.grid.yLines.resize(static_cast<size_t>(rows_) + 1);
        return in;
    }
    // The records of a saved value table (read by shapelib from a copy
    // named .dbf): X, Y, the value Z x 10^ZEXP, DEL, COM.
    struct Row {
        double x, y, value;
        std::string del, com;
    };
    std::vector<Row> table(const fs::path& file) {
        const fs::path copy = fs::path(file).replace_extension(".dbf");
        fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
        std::vector<Row> out;
        DBFHandle h = DBFOpen(copy.c_str(), "rb");
        EXPECT_NE(h, nullptr) << file;
        if (h == nullptr) return out;
        for (int r = 0; r < DBFGetRecordCount(h); ++r)
            out.push_back({DBFReadDoubleAttribute(h, r, 0), DBFReadDoubleAttribute(h, r, 1),
                           DBFReadDoubleAttribute(h, r, 2) * std::pow(10.0, DBFReadIntegerAttribute(h, r, 3)),
                           DBFReadStringAttribute(h, r, 7), DBFReadStringAttribute(h, r, 9)});
        DBFClose(h);
        fs::remove(copy);
        return out;
    }
    // A density section of densities rho in kg/m3 without shading and
    // labels, at exaggeration 1, with the colour scale scale, saved as the
    // line file lin and read back.
    LineFile densitySection(const std::vector<float>& rho, const std::string& scale, const fs::path& lin) {
        reals("r1202007", elements_, 0, rho);
        fs::create_directories(isoline());
        std::ofstream(isoline() / "proj1.czs") << scale;
        g_viewer.answers = {lin.string()};
        select(1082, 1);  // kg/m3
        ok();
        pressLabelled("No");  // no shading of the soil zone
        cancel();             // no labels
        type(1002, "1");
        ok();
        SectionInput in = input({50, 450}, {150, 150});
        in.shownName = FIXEDTEXT::fit("r1202007", 72);
        int32_t status = -1;
        GEOCUT(in, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(window().scriptDone());
        return readLineFile(lin.string());
    }
    int32_t rows_ = kRows;
};

// A confined strip of one row between fixed heads of 25 m at x = 0 and
// 22.5 m at x = 500: the heads are linear in x, h = 25 - 0.005 x, in every
// layer. The groundwater surface (taken from layer 3, the highest element
// number with its head above its bottom) passes through the saved head at
// the middle of each crossed piece, its entry edge 1.5 h1 - 0.5 h2 = 25.0,
// which is the closed form at the strip's end.
TEST_F(HeadSections, TheGroundwaterSurfaceOfAOneRowStripBetweenFixedHeads) {
    headModel(1, [](int32_t, double x, double) { return 25.0 - 0.005 * x; });
    const fs::path lin = isoline() / "strip.lin", dat = isoline() / "h_strip.dat";
    g_viewer.answers = {lin.string(), dat.string()};
    answers(0, "1");  // the surface
    int32_t status = -1;
    GEOCUT(headInput({10, 490}, {50, 50}), status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(window().scriptDone());
    EXPECT_EQ(SECTION.choice.mode, HeadMode::surface);
    // The saved heads read back from the named array.
    std::vector<float> saved(static_cast<size_t>(elements_));
    MEMRDR(MEMNR("h_202007"), saved, status);
    const size_t layer3 = 2 * kColumns;  // the first element of layer 3
    const LineFile f = readLineFile(lin.string());
    const std::vector<LineElement> h = group(f, "h");
    ASSERT_EQ(h.size(), 1u);
    const std::vector<double> ex = {10, 55, 150, 275, 420, 490};
    const std::vector<double> ey = {1.5 * saved[layer3] - 0.5 * saved[layer3 + 1], saved[layer3], saved[layer3 + 1],
                                    saved[layer3 + 2], saved[layer3 + 3], saved[layer3 + 3]};
    ASSERT_EQ(h[0].x.size(), ex.size());
    for (size_t k = 0; k < ex.size(); ++k) {
        EXPECT_NEAR(h[0].x[k], ex[k], 2e-3) << k;
        EXPECT_NEAR(h[0].y[k], ey[k], 1e-4) << k;
    }
    EXPECT_NEAR(h[0].y[0], 25.0, 1e-4);  // the closed form at x = 0
    for (size_t c = 0; c < 4; ++c) {
        const double centre = (kX[c] + kX[c + 1]) / 2.0;
        EXPECT_NEAR(saved[layer3 + c], 25.0 - 0.005 * centre, 1e-5);
    }
    // The value table: the exaggeration first, then the surface's stored
    // points with their heads (Y / f = value at exaggeration 1).
    const std::vector<Row> rows = table(isoline() / "histrip.dat");
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[0].del, "j");
    EXPECT_EQ(rows[0].com, "fueber");
    EXPECT_DOUBLE_EQ(rows[0].value, 1.0);
    const std::vector<std::pair<double, double>> stored = {
        {10, 25.0}, {102.5, 24.5}, {212.5, 23.9375}, {347.5, 23.25}, {490, 22.875}};
    for (const auto& [x, y] : stored) {
        const auto found = std::find_if(rows.begin() + 1, rows.end(), [&](const Row& r) {
            return std::abs(r.x - x) < 2e-3 && std::abs(r.y - y) < 2e-3;
        });
        ASSERT_NE(found, rows.end()) << x;
        EXPECT_NEAR(found->value, y, 1e-6);
    }
    EXPECT_TRUE(fs::exists(isoline() / "histrip.con"));
}

// Several rows: layer 1 holds the plane h = 21 + 0.005 x + 0.01 y. Along
// an L-shaped line the head line of layer 1 lies at the plane of the map
// point that its station names along the line, within the range of the
// plan grid cell's corners (0.005 x 37.5 + 0.01 x 25 for the node spacing
// of half an element); drawn at the straight distance from the first point
// the second leg would miss it by far. The value table of the same section
// holds layer 3's flat head of 8 m at its middle, the plane at layer 1's
// middle where the head line lies above it, and a second save writes it
// again.
TEST_F(HeadSections, TheHeadLineOfSeveralRowsFollowsAPlaneAlongAnLShapedLine) {
    const auto plane = [](double x, double y) { return 21.0 + 0.005 * x + 0.01 * y; };
    headModel(kRows, [&](int32_t l, double x, double y) { return l == 1 ? plane(x, y) : kHeads[l - 1]; });
    const fs::path lin = isoline() / "plane.lin";
    g_viewer.answers = {lin.string(), (isoline() / "h_a.dat").string(), (isoline() / "h_b.dat").string()};
    cancel();  // no labels
    type(1002, "2");
    ok();
    select(1106, 1);  // layer 1 alone
    ok();
    int32_t status = -1;
    const std::vector<double> tx = {60, 420, 420}, ty = {60, 60, 240};
    GEOCUT(headInput(tx, ty), status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(window().scriptDone());
    EXPECT_EQ(SECTION.choice.mode, HeadMode::oneLayer);
    const auto at = [&](double station, double& x, double& y) {
        if (station <= 360.0) {
            x = 60.0 + station;
            y = 60.0;
        } else {
            x = 420.0;
            y = 60.0 + station - 360.0;
        }
    };
    const double bound = 0.005 * 37.5 + 0.01 * 25.0 + 1e-3;
    const LineFile f = readLineFile(lin.string());
    const std::vector<LineElement> h = group(f, "h");
    ASSERT_EQ(h.size(), 1u);
    // The samples: every 0.5 or closer, with the end point.
    EXPECT_EQ(h[0].x.size(), static_cast<size_t>(1 + std::floor(360.0 / 0.5)) +
                                 static_cast<size_t>(1 + std::floor(180.0 / 0.5)) + 1);
    EXPECT_NEAR(h[0].x.back(), 540.0, 1e-6);
    for (size_t k = 0; k < h[0].x.size(); ++k) {
        double x = 0.0, y = 0.0;
        at(h[0].x[k], x, y);
        EXPECT_NEAR(h[0].y[k], plane(x, y), bound) << h[0].x[k];
    }
    // The table.
    const std::vector<Row> a = table(isoline() / "hia.dat");
    ASSERT_GT(a.size(), 1u);
    EXPECT_EQ(a[0].com, "fueber");
    EXPECT_DOUBLE_EQ(a[0].value, 2.0);
    int32_t layer3 = 0, layer1 = 0;
    for (size_t r = 1; r < a.size(); ++r) {
        EXPECT_EQ(a[r].del, "");
        if (std::abs(a[r].y - 2.0 * 5.0) < 1e-6) {
            ++layer3;
            EXPECT_NEAR(a[r].value, 8.0, 1e-4) << a[r].x;
        } else if (std::abs(a[r].y - 2.0 * 25.0) < 1e-6) {
            ++layer1;
            double x = 0.0, y = 0.0;
            at(a[r].x, x, y);
            EXPECT_NEAR(a[r].value, plane(x, y), bound) << a[r].x;
            EXPECT_GT(a[r].value, 25.0 - bound) << "a layer point above the head line is left out";
        }
    }
    EXPECT_GT(layer3, 10);
    EXPECT_GT(layer1, 0);
    const std::vector<Row> b = table(isoline() / "hib.dat");
    ASSERT_EQ(b.size(), a.size());
    for (size_t r = 0; r < a.size(); ++r) {
        EXPECT_EQ(b[r].x, a[r].x);
        EXPECT_EQ(b[r].y, a[r].y);
        EXPECT_EQ(b[r].value, a[r].value);
    }
}

// Density fills by the project's colour scale: 0 1 2 8, 10 2 8 20, 20 3 20
// 40. Layer 1 at 15 kg/m3 is filled with colour 2 and pattern 14 from its
// bottom to its head (no shading), layer 3 at 25 not at all.
TEST_F(HeadSections, DensityFillsByTheColourScaleReadBackFromTheGraphic) {
    std::vector<float> rho;
    for (int32_t l = 1; l <= kLayers; ++l)
        for (int32_t k = 0; k < kColumns * kRows; ++k) rho.push_back(l == 1 ? 15.0f : 25.0f);
    const LineFile f = densitySection(rho, "0 1 2 8\n10 2 8 20\n20 3 20 40\n", isoline() / "rho.lin");
    const std::vector<LineElement> fills = group(f, "rho");
    const std::vector<Piece> expected = pieces({50, 450}, {150, 150});
    ASSERT_EQ(fills.size(), expected.size());
    for (size_t k = 0; k < fills.size(); ++k) {
        const LineElement& e = fills[k];
        EXPECT_EQ(e.pen, -14);
        EXPECT_EQ(e.colour, 2);
        EXPECT_EQ(e.kind, 1);
        ASSERT_EQ(e.np, 5);
        EXPECT_NEAR(e.y[0], kBottom[0], 1e-4);
        EXPECT_NEAR(e.y[2], kHeads[0], 1e-4);
        EXPECT_NEAR(e.x[1] - e.x[0], expected[k].to - expected[k].from, 2e-3);
    }
    // The density section is offered under its own name: no head group.
    EXPECT_TRUE(group(f, "h").empty());
}

// A section whose point store overflows offers no value table, and says
// so; without an overflow the table is offered.
TEST_F(HeadSections, AnOverflowOfTheSectionPointsOffersNoValueTableAndSaysSo) {
    INSTALL.language = 1;
    for (const int32_t ring : {250000, 3}) {
        SCOPED_TRACE(ring);
        g_viewer.offered.clear();
        answers(0, "1");
        SectionInput in = input({50, 450}, {150, 150});
        in.ringSize = ring;
        int32_t status = -1;
        GEOCUT(in, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(window().scriptDone());
        ASSERT_FALSE(g_viewer.offered.empty());
        const std::vector<std::string>& types = g_viewer.offered.front();
        const bool dat = std::find(types.begin(), types.end(), "dat") != types.end();
        EXPECT_EQ(dat, ring > 3);
        EXPECT_EQ(SECTION.points.overflow, ring == 3);
        EXPECT_EQ(boxShown("The section holds more points than the value table can take"), ring == 3);
    }
}

// A section of heads through a pit lake with its dialogs answered by
// script, as in the window: no labels, the exaggeration 1, the
// groundwater surface; the lake L1 of the time (level 10.04 m, its bed a
// cone from 0 m at its centre (250, 150) to 20 m at 100 m) is cut without a
// question (one bed). The saved section holds the lake's layer: the water
// body from x 200 to 300 (where the cone reaches the level of 10 m, r =
// 50 m) of 500 m2 (a triangle 100 m wide and 10 m deep), no higher than the
// level, and the lake's name with its level to 0.1 m.
TEST_F(HeadSections, ASectionThroughAPitLakeRunsByScript) {
    pitlakes::savedLakes(GEOISOL::storeName("is", "h_202007"), {{"L1", 10.04f}});
    pitlakes::pitLake(projectFolder("geoout"), "L1", 250.0, 150.0);
    const fs::path lin = isoline() / "pit.lin";
    g_viewer.answers = {lin.string()};
    answers(0, "1");
    int32_t status = -1;
    GEOCUT(input({50, 450}, {150, 150}), status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(window().scriptDone());
    const LineFile f = readLineFile(lin.string());
    const std::vector<LineElement> lake = group(f, "Restloecher");
    ASSERT_FALSE(lake.empty()) << "no layer of the pit lakes";
    std::vector<LineElement> water, labels;
    for (const LineElement& e : lake) {
        if (e.kind == 1) water.push_back(e);
        if (e.kind == 2) labels.push_back(e);
    }
    ASSERT_EQ(water.size(), 1u);
    EXPECT_NEAR(*std::min_element(water[0].x.begin(), water[0].x.end()), 200.0, 1e-3);
    EXPECT_NEAR(*std::max_element(water[0].x.begin(), water[0].x.end()), 300.0, 1e-3);
    for (const double y : water[0].y) EXPECT_LE(y, 10.0 + 1e-6);
    EXPECT_NEAR(polygonArea(water[0].x, water[0].y), 500.0, 0.01);
    ASSERT_EQ(labels.size(), 1u);
    EXPECT_EQ(FIXEDTEXT::trimRight(labels[0].text), "L1");
    EXPECT_FLOAT_EQ(labels[0].value, 10.0f);
}

// The save box proposes the section's whole name: the shown array's with
// the point of its date (h_202007.11), the trace's name and, for chosen
// layers, their numbers (the box's own type follows it); once the part
// after the date's point was taken for a file type and cut away.
TEST_F(HeadSections, TheSaveBoxProposesTheWholeNameOfTheSection) {
    struct Case {
        const char* shown;
        const char* proposed;
    };
    const Case cases[] = {{"h_202007.11", "h_202007.11_trace"}, {"h_202007", "h_202007_trace"}};
    // The heads of the long label where the store keeps them.
    std::vector<float> heads(static_cast<size_t>(elements_));
    int32_t read = 0;
    MEMRDR(MEMNR("h_202007"), heads, read);
    ASSERT_EQ(read, 0);
    reals(GEOISOL::storeName("h_202007.11"), elements_, 0, heads);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        g_viewer.names.clear();
        answers(0, "1");
        SectionInput in = input({50, 450}, {150, 150});
        in.shownName = FIXEDTEXT::fit(c.shown, 72);
        int32_t status = -1;
        GEOCUT(in, status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(window().scriptDone());
        ASSERT_FALSE(g_viewer.names.empty());
        EXPECT_EQ(FIXEDTEXT::trimRight(g_viewer.names.front()), c.proposed);
    }
}

// The heading the section's display took for the graphic's title is not
// left to the map drawn after it: the title in force before the section
// is back (a map's graphic without a title line of its own takes it).
TEST_F(HeadSections, TheSectionsHeadingIsNotLeftToTheNextMap) {
    for (const char* before : {" ", "Heads of layer 1"}) {
        SCOPED_TRACE(before);
        COMPOSE::setGraphicTitle(before);
        const int32_t shows = g_viewer.shows;
        answers(0, "1");
        int32_t status = -1;
        GEOCUT(input({50, 450}, {150, 150}), status);
        ASSERT_EQ(status, 0);
        ASSERT_TRUE(window().scriptDone());
        ASSERT_EQ(g_viewer.shows, shows + 1) << "the section was shown";
        EXPECT_EQ(FIXEDTEXT::trimRight(COMPOSE::graphicTitle()), FIXEDTEXT::trimRight(before));
    }
}

// A colour scale of one class is refused with a message, and the default
// scale over the densities shown fills the section.
TEST_F(HeadSections, AColourScaleOfOneClassGivesWayToTheDefaultScale) {
    INSTALL.language = 1;
    const LineFile f =
        densitySection(std::vector<float>(static_cast<size_t>(elements_), 15.0f), "0 1 2 8\n", isoline() / "one.lin");
    EXPECT_TRUE(boxShown("fewer than two classes, the default colour scale is used"));
    const std::vector<LineElement> fills = group(f, "rho");
    ASSERT_FALSE(fills.empty());
    for (const LineElement& e : fills) {
        EXPECT_EQ(e.colour, 1);  // the default scale at its lowest density
        EXPECT_EQ(e.pen, -2);
    }
}

// Cancel of the heads question ends the section without showing it, and
// the contour map tool goes on.
TEST_F(HeadSections, CancelOfTheHeadsEndsTheSectionUnshown) {
    cancel();  // no labels
    type(1002, "1");
    ok();
    cancel();  // the heads
    int32_t status = -1;
    GEOCUT(input({50, 450}, {150, 150}), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(g_viewer.shows, 0);
    EXPECT_FALSE(SECTION.drawn);
}

// The name the save proposes, by the head mode and the layer choices.
TEST(SectionNames, TheProposedNameOfEveryKindOfSection) {
    struct Case {
        const char* shown;
        const char* trace;
        bool head, surface;
        LayerChoices choices;
        const char* name;
    };
    const Case cases[] = {
        {"h_202007", "L", true, false, {2, 4}, "h_202007_L_mg2_mg4"},
        {"h_202007", "L", true, false, {3, 3}, "h_202007_L_mg3"},
        {"h_202007", "L", true, true, {6, 2}, "h_202007_L"},
        {"h_202007", " ", true, true, {6, 2}, "h_202007"},
        {"h_202007", " ", true, false, {3, 3}, "h_202007_mg3"},
        {"r1202007", "L", false, true, {3, 3}, "r1202007"},
        {"r1202007", " ", false, true, {3, 3}, "r1202007"},
        {" ", "L", false, true, {0, 0}, "_L_mg0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(proposedName(FIXEDTEXT::fit(c.shown, 72), FIXEDTEXT::fit(c.trace, 64), c.head, c.surface, c.choices),
                  c.name)
            << c.shown << " " << c.trace;
}

}  // namespace
