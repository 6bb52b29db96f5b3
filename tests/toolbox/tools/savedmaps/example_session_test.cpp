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
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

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
    fs::path find(const std::string& name) const {
        for (const auto& e : fs::recursive_directory_iterator(project_))
            if (e.path().filename() == name) return e.path();
        return {};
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
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                         std::span<const double> y) {
            const auto& [np, pen, value, first, second, kind, text] = element;
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            if (layer == "grid" || layer == "gitter") {
                if (kind == 3 && np == 2)
                    numbers.push_back({(x[0] + x[1]) / 2, (y[0] + y[1]) / 2, std::hypot(x[1] - x[0], y[1] - y[0]),
                                       FIXEDTEXT::trimRight(text)});
                if (kind == 0 && np == 2) gridLines.push_back({x[0], y[0], x[1], y[1], first});
                return;
            }
            if (kind == 3 && np == 2) labels.push_back({(x[0] + x[1]) / 2, y[0], FIXEDTEXT::trimRight(text)});
        });
    });
    const GRID::GridDescription& g = GRID::gridDescription();
    std::array<int32_t, 5> hits{};
    look([&] {
        // The cell under the pointer, as the display's mouse loop names it:
        // column 25, row 30 of the global grid, beside the magnifier.
        const double cx = (g.gx[25] + g.gx[26]) / 200.0, cy = (g.gy[30] + g.gy[31]) / 200.0 + 10.0;
        TLV::GRWZUORD(cx, cy, readout, hits, 64);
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
    EXPECT_EQ(fileContent(find("clipsave.dat")),
              "*   xmin    xmax\n4592300.000 4593700.000\n*   ymin    ymax\n5712300.000 5713700.000\n");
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

    // The picture, kept for a person to look at (and for the README).
    ASSERT_EQ(shown.width(), 1024);
    EXPECT_GT(drawnPixels(shown), 20000);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "savedmaps";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "geosaver_heads_lower_aquifer_20200701.png").string()));
}

}  // namespace
