// Tool Geosaver on the bundled example's whole run: the engine's saved run
// laid into an installation folder and a session scripted on the headless
// window, as a user opens the saved heads of 1 July 2020 as a cell map of
// the lower aquifer, points at a cell, and saves the value table and the
// graphic. The labels and the value table are checked against the heads
// of the engine's result table of the same time, read by shapelib, and the
// value table is read back by GDAL.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <array>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/picture_check.h"
#include "tests/support/block_walk.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geosav.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isopshow.h"
#include "foundation/store/memory.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_cells.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

// The heads of one layer of the engine's result tables of a time, by cell
// centre (metres, rounded to the decimetre).
using Heads = std::map<std::pair<long, long>, double>;
std::pair<long, long> at(double x, double y) {
    return {std::lround(x * 10.0), std::lround(y * 10.0)};
}
void addHeads(const fs::path& table, int32_t layer, Heads& heads) {
    DBFHandle h = DBFOpen(table.string().c_str(), "rb");
    ASSERT_NE(h, nullptr) << table;
    const int fx = DBFGetFieldIndex(h, "XM"), fy = DBFGetFieldIndex(h, "YM"), fk = DBFGetFieldIndex(h, "MG"),
              fh = DBFGetFieldIndex(h, "H");
    for (int r = 0; r < DBFGetRecordCount(h); ++r) {
        if (DBFReadIntegerAttribute(h, r, fk) != layer) continue;
        heads[at(DBFReadDoubleAttribute(h, r, fx), DBFReadDoubleAttribute(h, r, fy))] = DBFReadDoubleAttribute(h, r, fh);
    }
    DBFClose(h);
}

// A label of the map: its text and the middle of its line.
struct Label {
    double x = 0.0, y = 0.0;
    std::string text;
};
// A number of the grid layer: the middle of its line, its length, text.
struct Number {
    double x, y, length;
    std::string text;
};
// A line of the grid layer: its ends and colour.
struct GridLine {
    double x0, y0, x1, y1;
    int32_t colour;
};

class GeosaverExample : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        SAVEDMAPS::install();
        PARAMETERS::install();  // the parameters of the cell under the pointer
    }
    // The window pixel of a point of the map shown (the display's drawing
    // origin and page), as the mouse loop reads it back.
    static void mapPixel(double x, double y, int32_t& px, int32_t& py) {
        const TLV::WorldWindow& p = TLV::DRAW.page;
        px = static_cast<int32_t>(std::lround((x - TLV::DRAW.offsetX - p.xmin) * TLV::SCREENWIN.width / (p.xmax - p.xmin)));
        py = static_cast<int32_t>(
            std::lround(TLV::SCREENWIN.height - (y - TLV::DRAW.offsetY - p.ymin) * TLV::SCREENWIN.height / (p.ymax - p.ymin)));
    }
    fs::path find(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(project_))
            if (e.path().filename() == name) return e.path();
        return {};
    }
    // The labels of the map shown (not of its grid layer); with grid
    // numbers and lines of the grid layer when asked for.
    static void shownLabels(std::vector<Label>& labels, std::vector<Number>* numbers = nullptr,
                            std::vector<GridLine>* gridLines = nullptr) {
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                  std::span<const double> y) {
            const auto& [np, pen, value, first, second, kind, text] = element;
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            if (layer == "grid" || layer == "gitter") {
                if (numbers && kind == 3 && np == 2)
                    numbers->push_back({(x[0] + x[1]) / 2, (y[0] + y[1]) / 2, std::hypot(x[1] - x[0], y[1] - y[0]),
                                        FIXEDTEXT::trimRight(text)});
                if (gridLines && kind == 0 && np == 2) gridLines->push_back({x[0], y[0], x[1], y[1], first});
                return;
            }
            if (kind == 3 && np == 2) labels.push_back({(x[0] + x[1]) / 2, y[0], FIXEDTEXT::trimRight(text)});
        });
    }
};

TEST_F(GeosaverExample, TheHeadsOfFirstJuly2020AsACellMapOfTheLowerAquifer) {
    ASSERT_GT(position("h", "h_202007.01"), 0);
    PLATFORM::Raster shown;
    std::vector<Label> labels;
    std::vector<Number> numbers;
    std::vector<GridLine> gridLines;
    std::vector<TLV::VolumeRectangle> cells;
    std::string readout;
    ok();                                        // What do you want to see? Piezometric heads
    select(1053, position("h", "h_202007.01"));  // the saved heads of 1 July 2020
    ok();
    // The cut-out: the 14 x 14 cells of 100 m around the magnifier.
    type(1108, "4592300");
    type(1109, "4593700");
    type(1111, "5712300");
    type(1112, "5713700");
    ok();
    ok();             // the field: the heads themselves
    select(1106, 3);  // MGWL 3: the lower aquifer
    ok();
    select(1082, 9);  // the background: grey
    ok();
    cancel();  // no topography layer file
    // The map in the display loop: its picture, labels and cell table; the
    // pointer over the cell of column 10, row 20; then File, Save...
    look([&] {
        shown = PLATFORM::snapshot();
        cells = TLV::MOUSE.volumes;
        shownLabels(labels, &numbers, &gridLines);
    });
    const GRID::GridDescription& g = GRID::gridDescription();
    std::array<int32_t, 5> hits{};
    std::string shownBefore;
    look([&] { shownBefore = TLV::MOUSE.lastShown; });
    // The pointer moved over the cell of column 25, row 30 of the global
    // grid, beside the magnifier: the display's mouse loop names it in the
    // map's information line.
    window().mouseAt(PLATFORM::kMouseMove, 0, [&](int32_t& px, int32_t& py) {
        const double cx = (g.gx[25] + g.gx[26]) / 200.0, cy = (g.gy[30] + g.gy[31]) / 200.0 + 10.0;
        mapPixel(cx, cy, px, py);
    });
    look([&] {
        readout = TLV::MOUSE.lastShown;
        hits = TLV::MOUSE.hits;
    });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "heads_lower_20200701.dat");  // the value table
    ok();
    type(1052, "heads_lower_20200701.tlv");  // the graphic
    ok();
    cancel();  // the save box: done
    cancel();  // the next layer choice: none
    cancel();  // the field dialog: the next pass
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(tracebackNames().empty()) << ::testing::PrintToString(tracebackNames())
                                          << ::testing::PrintToString(boxTexts());


    // The heads of the lower aquifer, global grid and magnifier.
    Heads heads;
    addHeads(project_ / "result" / "db202007.01" / "examres0.dbf", 3, heads);
    addHeads(project_ / "result" / "db202007.01" / "examres1.dbf", 3, heads);
    ASSERT_FALSE(heads.empty());
    // The cells of the cut-out.
    for (auto h = heads.begin(); h != heads.end();) {
        const double x = h->first.first / 10.0, y = h->first.second / 10.0;
        if (x > 4592300.0 && x < 4593700.0 && y > 5712300.0 && y < 5713700.0) {
            ++h;
        } else {
            h = heads.erase(h);
        }
    }
    // 196 cells of the global grid less the 100 under the magnifier, and
    // the magnifier's 30 x 30.
    EXPECT_EQ(heads.size(), 96u + 900u);

    // Every label is the head of its cell to 0.001.
    ASSERT_EQ(labels.size(), heads.size());
    size_t matched = 0;
    for (const Label& l : labels) {
        // With one layer shown the label line runs through the cell centre.
        const auto found = heads.find(at(l.x, l.y));
        if (found == heads.end()) continue;
        ++matched;
        EXPECT_NEAR(std::stod(l.text), std::round(found->second * 1000.0) / 1000.0, 1.5e-3) << l.text;
        if (std::abs(std::stod(l.text) - found->second) > 2e-3) break;
    }
    EXPECT_EQ(matched, labels.size());

    // The map cell table: the window's cells of the layer, the global ones
    // under the magnifier left out (columns and rows 26 to 35 of 100 m);
    // the cut-out is remembered free-format.
    EXPECT_EQ(cells.size(), heads.size());
    for (const auto& c : cells) {
        const bool global = c.right - c.left > 50.0;
        const double mx = (c.left + c.right) / 2, my = (c.top + c.bottom) / 2;
        if (global) {
            EXPECT_FALSE(mx > g.gx[26] / 100.0 && mx < g.gx[36] / 100.0 && my > g.gy[26] / 100.0 &&
                         my < g.gy[36] / 100.0);
        }
    }
    // The grid layer: the magnifier's border (its colour 2) round global
    // columns and rows 26 to 35 as the saved run's magnifier record has
    // it, its inner lines every 100 / 3 m; the global grid's numbers along
    // the window's edges, none over the magnifier.
    const double mx0 = g.gx[26] / 100.0, mx1 = g.gx[36] / 100.0, my0 = g.gy[26] / 100.0, my1 = g.gy[36] / 100.0;
    int32_t border = 0, innerOfMagnifier = 0;
    for (const GridLine& l : gridLines) {
        if (l.colour == 2) {
            ++border;
            const bool vertical = l.x0 == l.x1;
            EXPECT_TRUE(vertical ? (std::abs(l.x0 - mx0) < 1e-6 || std::abs(l.x0 - mx1) < 1e-6)
                                 : (std::abs(l.y0 - my0) < 1e-6 || std::abs(l.y0 - my1) < 1e-6));
        }
        if (l.colour == 9 && l.x0 == l.x1 && l.x0 > mx0 && l.x0 < mx1) {
            // A third of a global column: a line of the magnifier only.
            const double k = (l.x0 - mx0) / (100.0 / 3.0);
            if (std::abs(k - std::round(k)) < 1e-6 && std::lround(k) % 3 != 0) {
                ++innerOfMagnifier;
                EXPECT_NEAR(l.y0, my0, 1e-6);
                EXPECT_NEAR(l.y1, my1, 1e-6);
            }
        }
    }
    EXPECT_EQ(border, 4);
    EXPECT_EQ(innerOfMagnifier, 20);  // 29 lines less the 9 on global lines
    ASSERT_FALSE(numbers.empty());
    int32_t ofMagnifier = 0;
    for (const Number& n : numbers) {
        EXPECT_GE(std::stoi(n.text), 1);
        const bool global = n.length > 50.0;
        if (!global) ++ofMagnifier;
        if (global) {
            EXPECT_FALSE(n.x > mx0 && n.x < mx1 && n.y > my0 && n.y < my1) << n.text;
        }
    }
    // The magnifier's 30 columns and 30 rows numbered on each of its edges.
    EXPECT_EQ(ofMagnifier, 4 * 30);

    ASSERT_FALSE(find("clipsave.dat").empty());
    // Where the page says it is: save/ of the output folder (geoout).
    EXPECT_EQ(find("clipsave.dat").lexically_normal(), (project_ / "save" / "clipsave.dat").lexically_normal());
    EXPECT_EQ(fileContent(find("clipsave.dat")),
              "*   xmin    xmax\n4592300.000 4593700.000\n*   ymin    ymax\n5712300.000 5713700.000\n");
    EXPECT_TRUE(FIXEDTEXT::isBlank(shownBefore)) << shownBefore;
    EXPECT_FALSE(FIXEDTEXT::isBlank(readout)) << "no read-out of the cell under the pointer";
    int32_t key = hits[0], lupe = -1, is = 0, jz = 0, mg = 0;
    TLV::INDEXPK(2, key, lupe, is, jz, mg);
    EXPECT_EQ(lupe, 0);
    EXPECT_EQ(is, 25);
    EXPECT_EQ(jz, 30);
    EXPECT_EQ(mg, 3);
    EXPECT_EQ(hits[1], 0);
    // The information line of that cell: its record of the global
    // parameter table, read by shapelib: bottom, thickness, conductivity.
    {
        const fs::path par = find("exampar0.dbf");
        ASSERT_FALSE(par.empty());
        DBFHandle h = DBFOpen(par.string().c_str(), "rb");
        ASSERT_NE(h, nullptr);
        const int fi = DBFGetFieldIndex(h, "IS"), fj = DBFGetFieldIndex(h, "JZ"), fm = DBFGetFieldIndex(h, "MG"),
                  fz = DBFGetFieldIndex(h, "ZU"), f1 = DBFGetFieldIndex(h, "M1"), fk = DBFGetFieldIndex(h, "KF1"),
                  fe = DBFGetFieldIndex(h, "KE1");
        double zu = 0, m = 0, kf = 0;
        bool found = false;
        for (int r = 0; r < DBFGetRecordCount(h) && !found; ++r) {
            if (DBFReadIntegerAttribute(h, r, fi) != 25 || DBFReadIntegerAttribute(h, r, fj) != 30 ||
                DBFReadIntegerAttribute(h, r, fm) != 3)
                continue;
            found = true;
            zu = DBFReadDoubleAttribute(h, r, fz);
            m = DBFReadDoubleAttribute(h, r, f1);
            kf = DBFReadDoubleAttribute(h, r, fk) * std::pow(10.0, DBFReadIntegerAttribute(h, r, fe));
        }
        DBFClose(h);
        ASSERT_TRUE(found);
        ASSERT_GE(readout.size(), 33u) << readout;
        EXPECT_EQ(readout.substr(0, 13), " 0  25  30  3") << readout;
        EXPECT_NEAR(std::stod(readout.substr(13, 7)), zu, 0.05 + 1e-9) << readout;
        EXPECT_NEAR(std::stod(readout.substr(20, 6)), m, 0.05 + 1e-9) << readout;
        const double shownKf = std::stod(readout.substr(27, 3)) * std::pow(10.0, std::stoi(readout.substr(30, 3)));
        EXPECT_NEAR(shownKf, kf, kf * 0.05) << readout;
    }
    // The same cell in the engine's result table of the time, read by
    // GDAL: the read-out's bottom, thickness and conductivity are the
    // cell's of the run.
    {
        ASSERT_TRUE(tooltables::haveGdal());
        const auto rows = tooltables::readWithGdal(project_ / "result" / "db202007.01" / "examres0.dbf", project_ / "tmp");
        const tooltables::Row* cell = nullptr;
        for (const auto& r : rows)
            if (std::stoi(r.at("is")) == 25 && std::stoi(r.at("jz")) == 30 && std::stoi(r.at("mg")) == 3) cell = &r;
        ASSERT_NE(cell, nullptr) << "cell 25 30 3 in the result table";
        EXPECT_NEAR(std::stod(readout.substr(13, 7)), std::stod(cell->at("zu")), 0.05 + 1e-9) << readout;
        EXPECT_NEAR(std::stod(readout.substr(20, 6)), std::stod(cell->at("m1")), 0.05 + 1e-9) << readout;
        const double kf = std::stod(cell->at("kf1")) * std::pow(10.0, std::stoi(cell->at("ke1")));
        const double shownKf = std::stod(readout.substr(27, 3)) * std::pow(10.0, std::stoi(readout.substr(30, 3)));
        EXPECT_NEAR(shownKf, kf, kf * 0.05) << readout;
    }

    // The value table, read by GDAL: Z x 10^ZEXP the head at each centre.
    const fs::path table = find("heads_lower_20200701.dat");
    ASSERT_FALSE(table.empty());
    ASSERT_TRUE(tooltables::haveGdal());
    const fs::path scratch = project_ / "tmp";
    const fs::path dbf = scratch / "heads_lower.dbf";
    fs::copy_file(table, dbf, fs::copy_options::overwrite_existing);
    const auto rows = tooltables::readWithGdal(dbf, scratch);
    EXPECT_EQ(rows.size(), heads.size());
    for (const auto& r : rows) {
        const auto h = heads.find(at(std::stod(r.at("x")), std::stod(r.at("y"))));
        ASSERT_NE(h, heads.end()) << r.at("x") << " " << r.at("y");
        const double e = r.at("zexp").empty() ? 0.0 : std::stod(r.at("zexp"));
        EXPECT_NEAR(std::stod(r.at("z")) * std::pow(10.0, e), h->second, 1e-3 * std::pow(10.0, e) / 2 + 1e-4);
        EXPECT_EQ(r.at("sym"), "10");
    }
    EXPECT_TRUE(boxShown("heads_lower_20200701.dat saved"));
    const fs::path graphic = find("heads_lower_20200701.tlv");
    ASSERT_FALSE(graphic.empty());
    EXPECT_GT(fs::file_size(graphic), 20000u);

    // The picture, kept for a person to look at (the page's picture is the
    // program's own, drawn through its start with the installation's text
    // height: example_window_test). The grey cells of the aquifer inside
    // the map's frame, the black frame, labels and grid, the magnifier's
    // border in red amid them.
    xtest::Picture picture;
    picture.size(1024, 768)
        .background(xtest::kPageWhite, 200000)
        .colourIn(xtest::kGridGrey, {195, 38, 828, 670}, 150000)
        .colour(xtest::kInkBlack, 20000)
        .colourIn(xtest::kMarkRed, {280, 120, 745, 590}, 1000)
        .colour(xtest::kLogoTint, 50)
        .drawnIn({165, 5, 860, 705}, 250000);
    EXPECT_TRUE(xtest::pictureHolds(shown, picture));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "savedmaps";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "geosaver_session_headless_window.png").string()));
}

}  // namespace

namespace {

// The differences of two saved heads when the first time has a topology of
// its own (save/to202007.01, as the engine writes one where the model's
// elements change): the kind "Differences h", the heads of 1 July 2020,
// then those of 1 January 2020, the whole model, the first field minus the
// second.
class GeosaverDifferences : public GeosaverExample {
  protected:
    // The run's topology saved as the topology of 1 July 2020, with the
    // row of the global cell (25, 30) of layer 3 turned into a part of a
    // divided cell when divided is set.
    void ownTopology(bool divided) {
        std::string name(10, ' ');
        int32_t status = 0;
        MEMIN(name, (project_ / "save" / "topology").string(), status);
        ASSERT_EQ(status, 0);
        const int32_t index = MEMNR(FIXEDTEXT::trimRight(name));
        int32_t length = 0, columns = 0, rows = 0, d3 = 0, d4 = 0;
        MEMDIM(index, length, columns, rows, d3, d4, status);
        // The engine saves 14 values an element; the first four are grid,
        // column, row and layer either way.
        ASSERT_TRUE(columns == 12 || columns == 14) << columns;
        const auto stride = static_cast<size_t>(columns);
        std::vector<float> t(stride * static_cast<size_t>(rows));
        MEMRDR(index, t, status);
        ASSERT_EQ(status, 0);
        if (divided) {
            bool turned = false;
            for (size_t e = 0; e < t.size() / stride && !turned; ++e) {
                float* r = &t[e * stride];
                if (r[0] != 0.0f || r[1] != 25.0f || r[2] != 30.0f || r[3] != 3.0f) continue;
                int32_t key = 0, lupe = 0, is = 25, jz = 30, mg = 3;
                TLV::INDEXPK(1, key, lupe, is, jz, mg);
                int32_t part = 0, top = 1, entry = 1, pc = 1, pr = 1;
                TLV::INDEXPX(1, part, top, entry, pc, pr);
                r[0] = -1.0f;
                std::memcpy(&r[1], &key, 4);
                std::memcpy(&r[2], &part, 4);
                turned = true;
            }
            ASSERT_TRUE(turned);
            MEMWTR(index, t, status);
            ASSERT_EQ(status, 0);
        }
        MEMOUT(FIXEDTEXT::trimRight(name), (project_ / "save" / "to202007.01").string(), status);
        ASSERT_EQ(status, 0);
        MEMDEL(index, status);
        ASSERT_EQ(status, 0);
    }
    // Up to the field list: the second file is the heads of 1 January 2020
    // in the list of the other heads files.
    void scriptTheDifference() {
        select(1082, 2);  // "Differences h"
        ok();
        select(1053, position("h", "h_202007.01"));
        ok();
        int32_t second = position("h", "h_202001.01");
        if (second > position("h", "h_202007.01")) --second;
        select(1082, second);
        if (second > 1) ok();
        ok();             // the cut-out: the whole model
        select(1106, 1);  // h_202007
        select(1106, 2);  // minus h_202001
        ok();
    }
    bool comparisonTableWritten() const {
        for (const auto& e : fs::recursive_directory_iterator(project_))
            if (e.path().extension() == ".cmp") return true;
        return false;
    }
};

// With divided cells in the topology of its own time the two results
// cannot be matched cell by cell: the box says so, no map and no table, no
// failure; the field list comes again and the tool ends normally.
TEST_F(GeosaverDifferences, DividedCellsOfAnOwnTimesTopologyRefuseTheDifferenceWithABox) {
    ownTopology(true);
    scriptTheDifference();
    cancel();  // the field list again: the pass ends
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(tracebackNames().empty()) << ::testing::PrintToString(tracebackNames());
    // The box: its caption and text, with the error icon.
    bool refused = false;
    for (const auto& b : screen_->boxes)
        refused = refused || (b.title == "Output of differences is impossible because" &&
                              b.text.find("time dependent topology and local grid refinement exist") != std::string::npos &&
                              b.kind == 1);
    EXPECT_TRUE(refused) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(boxShown("min(h1-h2)")) << "no summary";
    EXPECT_FALSE(comparisonTableWritten());
    for (const auto& d : window().shownDialogs)
        EXPECT_EQ(d.text(1102).find("Select MGWL"), std::string::npos) << "no layer choice: no map";
}

// The difference map of the run's own topology (row by row, with its
// statistics): the map's cells have no row of the topology, so the pointer
// over a cell of the magnifier names the cell itself, by the magnifier of
// the run's magnifier record (the example's one-character codes: "Finite
// volume: 1  1  1 3"), as it names a cell of the global grid ("0 25 30 3").
TEST_F(GeosaverDifferences, ThePointerNamesTheCellsOfTheMagnifierAndOfTheGlobalGrid) {
    scriptTheDifference();
    select(1106, 3);  // MGWL 3
    ok();
    select(1082, 9);  // grey
    ok();
    cancel();  // no topography layer
    // The centre of the magnifier's first cell (its cells are a third of
    // the 100 m of the global columns 26 to 35), then the global cell of
    // column 25, row 30 beside it; the grid is the run's once the tool has
    // loaded it.
    const struct Point {
        bool magnifier;
        const char* grid;
    } points[] = {{true, "1"}, {false, "0"}};
    std::vector<std::string> readouts;
    std::vector<std::array<int32_t, 5>> hits;
    for (const Point& p : points) {
        window().mouseAt(PLATFORM::kMouseMove, 0, [&, p](int32_t& px, int32_t& py) {
            const GRID::GridDescription& g = GRID::gridDescription();
            if (p.magnifier)
                mapPixel(g.gx[26] / 100.0 + 100.0 / 6.0, g.gy[26] / 100.0 + 100.0 / 6.0, px, py);
            else
                mapPixel((g.gx[25] + g.gx[26]) / 200.0, (g.gy[30] + g.gy[31]) / 200.0 + 10.0, px, py);
        });
        look([&] {
            readouts.push_back(TLV::MOUSE.lastShown);
            hits.push_back(TLV::MOUSE.hits);
        });
    }
    window().menu(TLV::kMenuFile, 4);  // Exit
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(comparisonTableWritten());
    ASSERT_EQ(readouts.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(readouts[k]);
        int32_t key = hits[k][0], lupe = -1, is = 0, jz = 0, mg = 0;
        TLV::INDEXPK(2, key, lupe, is, jz, mg);
        EXPECT_EQ(lupe, k == 0 ? 1 : 0);
        char name[40];
        std::snprintf(name, sizeof name, "%s%3d%3d%2d", points[k].grid, is, jz, mg);
        EXPECT_EQ(FIXEDTEXT::trimRight(readouts[k]), std::string("Finite volume: ") + name);
    }
}

// Without divided cells the cells are matched by grid, column, row and
// layer: every label of the lower aquifer is the head of 1 July 2020 minus
// that of 1 January 2020 of its cell, as the engine's result tables of the
// two times give them; no statistics, no table.
TEST_F(GeosaverDifferences, AnOwnTimesTopologyMatchesTheCellsWithoutATable) {
    ownTopology(false);
    scriptTheDifference();
    select(1106, 3);  // MGWL 3
    ok();
    select(1082, 9);  // grey
    ok();
    cancel();  // no topography layer
    std::vector<Label> labels;
    look([&] { shownLabels(labels); });
    window().menu(TLV::kMenuFile, 4);  // Exit
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(tracebackNames().empty()) << ::testing::PrintToString(tracebackNames());
    for (const auto& b : screen_->boxes) EXPECT_EQ(b.title.find("Output of differences"), std::string::npos);
    EXPECT_FALSE(boxShown("min(h1-h2)")) << "no summary";
    EXPECT_FALSE(comparisonTableWritten());
    Heads july, january;
    addHeads(project_ / "result" / "db202007.01" / "examres0.dbf", 3, july);
    addHeads(project_ / "result" / "db202007.01" / "examres1.dbf", 3, july);
    addHeads(project_ / "result" / "db202001.01" / "examres0.dbf", 3, january);
    addHeads(project_ / "result" / "db202001.01" / "examres1.dbf", 3, january);
    ASSERT_FALSE(labels.empty());
    size_t matched = 0;
    for (const Label& l : labels) {
        const auto a = july.find(at(l.x, l.y)), b = january.find(at(l.x, l.y));
        if (a == july.end() || b == january.end()) continue;
        ++matched;
        // The labels hold the difference rounded to the millimetre; the
        // tables hold each head to the millimetre.
        EXPECT_NEAR(std::stod(l.text), a->second - b->second, 2e-3) << l.text;
    }
    EXPECT_GT(matched, labels.size() * 9 / 10);
}

// A map whose window holds no cell says so, naming the map, and the tool
// ends as after a drawn map (status 0): the example's model lies within
// x 4590000 to 4596000, y 5710000 to 5716000, so a window at x 4700000 to
// 4701000, y 5800000 to 5801000 meets none of its cells; the page's
// cut-out around the magnifier holds cells and says nothing.
TEST_F(GeosaverExample, AMapWithoutACellInItsWindowSaysWhy) {
    struct Case {
        const char* what;
        const char *xmin, *xmax, *ymin, *ymax;
        bool said;
    };
    const Case cases[] = {{"beside the model", "4700000", "4701000", "5800000", "5801000", true},
                          {"the page's cut-out", "4592300", "4593700", "5712300", "5713700", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen().boxes.clear();
        ok();  // What do you want to see? Piezometric heads
        select(1053, position("h", "h_202007.01"));
        ok();
        type(1108, c.xmin);
        type(1109, c.xmax);
        type(1111, c.ymin);
        type(1112, c.ymax);
        ok();
        ok();             // the field: the heads themselves
        select(1106, 3);  // MGWL 3: the lower aquifer
        ok();
        select(1082, 9);  // the background: grey
        ok();
        cancel();                          // no topography layer file
        window().menu(TLV::kMenuFile, 4);  // Exit: the map ends the tool
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
        EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
        EXPECT_EQ(boxSaid("Information: The map h2020070103 shows no cell: its window lies outside the model."),
                  c.said)
            << ::testing::PrintToString(boxTexts());
    }
}

}  // namespace
