// Tool Geopara_xs on a one-row model of three layers whose table the
// initial-table writer writes and shapelib then changes cell by cell (kf,
// colour classes, descriptions, an absent cell): the view's cells span
// their column boundaries and their bottoms to tops as the table (read by
// shapelib) gives them, the mouse names the cell under it, Shift + left
// click relabels the cells, Ctrl + left click edits a cell into the table,
// and the shapefile of the section grid read back by shapelib and by
// ogrinfo carries one PolygonZ and one record of the 19 fields per cell.
// A model of two rows is refused. The label formats and the search's
// edges, the colour-symbology choice, and a shapefile that cannot be
// written (partial files removed) are checked on their own.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "tests/support/picture_check.h"
#include "tests/support/block_walk.h"
#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/geoinit.h"
#include "toolbox/tools/sections/geoparac.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "tests/support/grid_tool_fixture.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isopshow.h"
#include "tests/support/ogrinfo.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/failed_write.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/tools/sections/sections_install.h"
#include "toolbox/util/tlv_cells.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

// An area of the drawn view.
struct Drawn {
    int32_t colour = 0, pen = 0;
    std::vector<double> x, y;
};

// One cell of the model as the test sets it in the table.
struct CellValues {
    int is, mg;
    double zu, m1, kf1;
    int ke1, colb;
    std::string asci;
};

class GeoparaXs : public GridToolFixture {
  protected:
    void SetUp() override {
        GridToolFixture::SetUp();
        openStore(64);
        COMPOSE::install();
        DISPLAY::install();
        SAVEDMAPS::install();
        PARAMETERS::install();
        SECTIONS::install();
        data_ = folder_ / "database";
    }
    // A model of columns x rows cells and three layers of 5 m from 1000 to
    // 1000 + 100 columns, written by the initial-table writer; then the
    // cells' own values set through shapelib.
    void writeModel(int columns, int rows) {
        GRID::GridDescription& d = GRID::gridDescription();
        d.m = columns;
        d.n = rows;
        d.l = 3;
        d.layoutKind = 2;
        int32_t status = 0;
        GRID::WRITE_PANEW(1000.0, 1000.0 + 100.0 * columns, 500.0, 500.0 + 100.0 * rows, 5.0f, 10.0f, status);
        ASSERT_EQ(status, 0);
        table_ = data_ / "projpa00.dbf";
        ASSERT_TRUE(fs::exists(table_));
        DBFHandle h = DBFOpen(table_.c_str(), "r+b");
        ASSERT_NE(h, nullptr);
        const int fis = DBFGetFieldIndex(h, "IS"), fjz = DBFGetFieldIndex(h, "JZ"), fmg = DBFGetFieldIndex(h, "MG"),
                  fzu = DBFGetFieldIndex(h, "ZU"), fm1 = DBFGetFieldIndex(h, "M1"), fkf = DBFGetFieldIndex(h, "KF1"),
                  fke = DBFGetFieldIndex(h, "KE1"), fcolb = DBFGetFieldIndex(h, "COLB"),
                  fasci = DBFGetFieldIndex(h, "ASCI");
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            const int is = DBFReadIntegerAttribute(h, r, fis), mg = DBFReadIntegerAttribute(h, r, fmg);
            if (is > columns || DBFReadIntegerAttribute(h, r, fjz) > rows) continue;
            for (const CellValues& c : cells_) {
                if (c.is != is || c.mg != mg) continue;
                DBFWriteDoubleAttribute(h, r, fzu, c.zu);
                DBFWriteDoubleAttribute(h, r, fm1, c.m1);
                DBFWriteDoubleAttribute(h, r, fkf, c.kf1);
                DBFWriteIntegerAttribute(h, r, fke, c.ke1);
                DBFWriteIntegerAttribute(h, r, fcolb, c.colb);
                DBFWriteStringAttribute(h, r, fasci, c.asci.c_str());
            }
        }
        DBFClose(h);
    }
    // The dialogs up to the view: the plan limits, the labels "asci" of
    // the default length, the exaggeration.
    void scriptStart(const std::string& exaggeration, bool limits) {
        if (limits) ok();   // the plan limits: the whole model
        select(1169, 14);   // asci
        ok();
        ok();               // its length 10
        type(1002, exaggeration);
        ok();
    }
    fs::path data_, table_;
    // Four columns; layer 2 of column 3 absent; colour classes 3, 92, -5.
    std::vector<CellValues> cells_ = {
        {1, 1, 12.5, 2.5, 2.5, -4, 3, "top sand"},   {2, 1, 11.0, 4.0, 1.0, -3, 92, "gravel"},
        {3, 1, 10.0, 5.0, 5.0, -5, 7, "silt"},       {4, 1, 10.0, 5.0, 1.0, -4, -5, "sand"},
        {1, 2, 5.0, 7.5, 1.0, -8, 5, "clay"},        {2, 2, 5.0, 6.0, 3.3, -6, 5, "clay"},
        {3, 2, 5.0, 0.0, 1.0, -4, 5, "absent"},      {4, 2, 4.5, 5.5, 1.0, -4, 5, "clay"},
        {1, 3, -2.5, 7.5, 9.9, -4, 9, "lower sand"}, {2, 3, -2.0, 7.0, 1.0, -2, 9, "lower sand"},
        {3, 3, -1.0, 6.0, 1.0, -4, 9, "lower sand"}, {4, 3, 0.0, 5.0, 1.0, -4, 9, "lower sand"}};
};

// The table's cells with m1 > 0 in the grid's order (layer, row, column),
// read by shapelib.
std::vector<tooltables::Row> thickCells(const fs::path& table, int columns) {
    std::map<std::pair<int, int>, tooltables::Row> byCell;
    for (const tooltables::Row& r : tooltables::readWithShapelib(table)) {
        const int is = std::stoi(r.at("is")), mg = std::stoi(r.at("mg"));
        if (is > columns || std::stoi(r.at("jz")) > 1 || !(std::stod(r.at("m1")) > 0.0)) continue;
        byCell[{mg, is}] = r;
    }
    std::vector<tooltables::Row> out;
    for (auto& [key, row] : byCell) out.push_back(row);
    return out;
}

TEST_F(GeoparaXs, TheViewsCellsAreTheTablesAndTheMouseNamesAndEditsThem) {
    writeModel(4, 1);
    const std::vector<tooltables::Row> expected = thickCells(table_, 4);
    const std::vector<tooltables::Row> before = tooltables::readWithShapelib(table_);
    ASSERT_EQ(expected.size(), 11u);
    // A first view gives the elements, the drawing and the pixels.
    scriptStart("10", true);
    std::vector<MODGEOPARAC::GridElement> grid;
    std::vector<Drawn> cells;
    int32_t px = 0, py = 0, ex = 0, ey = 0, ox = 0, oy = 0;
    PLATFORM::Raster shown;
    look([&] {
        grid = MODGEOPARAC::toolData().gridxs;
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& e, std::span<const double> x,
                                                  std::span<const double> y) {
            const auto& [np, pen, value, first, second, kind, text] = e;
            if (FIXEDTEXT::trimRight(TLV::BLOCK.layer) == "MGWL" && kind == 1)
                cells.push_back({first, pen, std::vector<double>(x.begin(), x.end()),
                                 std::vector<double>(y.begin(), y.end())});
        });
        // The first cell's centre (exaggerated 10 times on the screen), the
        // common edge of the first two cells of layer 1 halfway up, and a
        // point above every cell.
        pixelOf(1050.0, 10.0 * 13.75, px, py);
        pixelOf(1130.0, 10.0 * 14.0, ex, ey);
        pixelOf(1150.0, 10.0 * 18.0, ox, oy);
        shown = PLATFORM::snapshot();
        // The section grid as a shapefile, as the save-as writes it.
        int32_t written = -1;
        MODGEOPARAC::WRITESHPFILE((folder_ / "result" / "xs.shp").string(), written);
        EXPECT_EQ(written, 0);
    });
    window().menu(TLV::kMenuFile, 4);  // Exit
    int32_t status = -1;
    MODGEOPARAC::GEOPARAC(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(window().scriptDone());

    // The same view: the mouse over the first cell, then Shift + left
    // click: the field choice, "zu"; Ctrl + left click: its value and
    // description; then the edge and a point outside every cell.
    scriptStart("10", false);
    std::string overFirst, overEdge, overNothing;
    int32_t pickedAfter = 0;
    window().mouse(PLATFORM::kMouseMove, 0, px, py);
    look([&] { overFirst = TLV::MOUSE.lastShown; });
    window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft | PLATFORM::kStateShift, px, py);
    select(1082, 2);  // zu
    ok();
    window().mouse(PLATFORM::kMouseLeftUp, PLATFORM::kStateShift, px, py);
    window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft | PLATFORM::kStateControl, px, py);
    type(1256, "12.5");
    type(1257, "edited");
    ok();
    window().mouse(PLATFORM::kMouseLeftUp, PLATFORM::kStateControl, px, py);
    window().mouse(PLATFORM::kMouseMove, 0, ex, ey);
    look([&] { overEdge = TLV::MOUSE.lastShown; });
    window().mouse(PLATFORM::kMouseMove, 0, ox, oy);
    look([&] {
        overNothing = TLV::MOUSE.lastShown;
        pickedAfter = MODGEOPARAC::toolData().picked.element;
    });
    window().menu(TLV::kMenuFile, 4);  // Exit
    MODGEOPARAC::GEOPARAC(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());

    // Every element spans its cell: columns of 100 m from 1000, bottom and
    // top as in the table; the drawn areas are the same boxes times 10.
    ASSERT_EQ(grid.size(), expected.size());
    ASSERT_EQ(cells.size(), expected.size());
    for (size_t k = 0; k < grid.size(); ++k) {
        const tooltables::Row& r = expected[k];
        const int is = std::stoi(r.at("is")), mg = std::stoi(r.at("mg"));
        const double zu = std::stod(r.at("zu")), m1 = std::stod(r.at("m1"));
        EXPECT_DOUBLE_EQ(grid[k].x1, 1000.0 + 100.0 * (is - 1)) << k;
        EXPECT_DOUBLE_EQ(grid[k].x2, 1000.0 + 100.0 * is) << k;
        EXPECT_NEAR(grid[k].y1, zu, 1e-5) << k;
        EXPECT_NEAR(grid[k].y2, zu + m1, 1e-5) << k;
        int32_t key = grid[k].key, lupe = 0, i = 0, j = 0, layer = 0;
        TLV::INDEXPK(2, key, lupe, i, j, layer);
        EXPECT_EQ(std::vector<int32_t>({lupe, i, j, layer}), std::vector<int32_t>({0, is, 1, mg}));
        EXPECT_NEAR(cells[k].y[0], 10.0 * zu, 1e-4);
        EXPECT_NEAR(cells[k].y[2], 10.0 * (zu + m1), 1e-4);
        // Colour classes outside 1..91 are drawn in 0.
        const int colb = std::stoi(r.at("colb"));
        EXPECT_EQ(cells[k].colour, colb >= 1 && colb <= 91 ? colb : 0) << k;
        EXPECT_EQ(cells[k].pen, 20);
    }
    // The mouse named the first cell with its description, and on the
    // common edge the right one, labelled by its bottom after the choice.
    EXPECT_EQ(FIXEDTEXT::trimRight(overFirst), "Element: LU 0 IS 1 MG 1 ASCI: top sand");
    EXPECT_EQ(FIXEDTEXT::trimRight(overEdge), "Element: LU 0 IS 2 MG 1 ZU: 11.00");
    // Outside every cell the text is blank, the picked cell the last hit.
    EXPECT_TRUE(FIXEDTEXT::isBlank(overNothing)) << overNothing;
    EXPECT_EQ(pickedAfter, 2);
    // The edit reached the table: the first cell of layer 1, only its
    // value and description.
    const std::vector<tooltables::Row> after = tooltables::readWithShapelib(table_);
    ASSERT_EQ(after.size(), before.size());
    int32_t changed = 0;
    for (size_t r = 0; r < after.size(); ++r) {
        tooltables::Row want = before[r];
        if (want.at("is") == "1" && want.at("jz") == "1" && want.at("mg") == "1") {
            want["asci"] = FIXEDTEXT::fit("edited", want.at("asci").size());
            want["w"] = "12.500";
            // The value dialog writes the cell's colours as it holds them.
            for (const char* f : {"wexp", "colb", "cola"}) want[f] = after[r].at(f);
            ++changed;
        }
        for (auto& [field, value] : want)
            EXPECT_EQ(FIXEDTEXT::trimRight(after[r].at(field)), FIXEDTEXT::trimRight(value)) << r << " " << field;
    }
    EXPECT_EQ(changed, 1);
    EXPECT_TRUE(boxShown("projpa00.dbf... saved"));

    // The shapefile: one PolygonZ of the cell's box (z 1) per element, and
    // its record the cell's fields as the table holds them.
    const fs::path shp = folder_ / "result" / "xs.shp";
    EXPECT_TRUE(boxShown("File " + shp.string() + " successfully written."));
    SHPHandle h = SHPOpen(shp.c_str(), "rb");
    ASSERT_NE(h, nullptr);
    int entities = 0, type = 0;
    SHPGetInfo(h, &entities, &type, nullptr, nullptr);
    EXPECT_EQ(type, SHPT_POLYGONZ);
    ASSERT_EQ(entities, static_cast<int>(expected.size()));
    for (int k = 0; k < entities; ++k) {
        SHPObject* o = SHPReadObject(h, k);
        ASSERT_NE(o, nullptr);
        const tooltables::Row& r = expected[static_cast<size_t>(k)];
        const int is = std::stoi(r.at("is"));
        const double zu = std::stod(r.at("zu")), m1 = std::stod(r.at("m1"));
        ASSERT_EQ(o->nVertices, 5);
        const double wx[5] = {1000.0 + 100.0 * (is - 1), 1000.0 + 100.0 * (is - 1), 1000.0 + 100.0 * is,
                              1000.0 + 100.0 * is, 1000.0 + 100.0 * (is - 1)};
        const double wy[5] = {zu, zu + m1, zu + m1, zu, zu};
        for (int v = 0; v < 5; ++v) {
            EXPECT_NEAR(o->padfX[v], wx[v], 1e-6);
            EXPECT_NEAR(o->padfY[v], wy[v], 1e-5);
            EXPECT_EQ(o->padfZ[v], 1.0);
        }
        SHPDestroyObject(o);
    }
    SHPClose(h);
    const std::vector<tooltables::Row> records = tooltables::readWithShapelib(folder_ / "result" / "xs.dbf");
    ASSERT_EQ(records.size(), expected.size());
    for (size_t k = 0; k < records.size(); ++k) {
        const tooltables::Row& got = records[k];
        const tooltables::Row& r = expected[k];
        EXPECT_EQ(got.size(), 19u);
        EXPECT_EQ(std::stoi(got.at("lupe")), 0);
        for (const char* f : {"is", "jz", "mg"}) EXPECT_EQ(std::stoi(got.at(f)), std::stoi(r.at(f))) << k << f;
        for (const char* f : {"zu", "m1"}) EXPECT_NEAR(std::stod(got.at(f)), std::stod(r.at(f)), 1e-9) << k << f;
        // kf as the table gives it: mantissa and exponent, e.g. 2.5E-04.
        EXPECT_NEAR(std::stod(got.at("kf1")), std::stod(r.at("kf1")), 1e-9) << k;
        EXPECT_EQ(std::stoi(got.at("ke1")), std::stoi(r.at("ke1"))) << k;
        const int colb = std::stoi(r.at("colb"));
        EXPECT_EQ(std::stoi(got.at("colb")), colb >= 1 && colb <= 91 ? colb : 0) << k;
        EXPECT_EQ(FIXEDTEXT::trimRight(got.at("asci")), FIXEDTEXT::trimRight(r.at("asci"))) << k;
    }
    EXPECT_EQ(records[0].at("kf1") + "E" + records[0].at("ke1"), "2.5E-4");
    // GDAL reads the same: 11 three-dimensional polygons with 19 fields.
    if (OGRINFO::available()) {
        const std::string info = OGRINFO::read(shp, folder_ / "ogrinfo.txt");
        EXPECT_NE(info.find("Feature Count: 11"), std::string::npos) << info;
        EXPECT_NE(info.find("3D Polygon"), std::string::npos) << info;
        EXPECT_NE(info.find("KE1: Integer (3.0)"), std::string::npos) << info;
        EXPECT_NE(info.find("KF1 (Real) = 2.5"), std::string::npos) << info;
    }
    // The view: its cells in their colours over the grey of the section's
    // area, inside the black frame.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage({60, 5, 965, 705}, 50000)
                                               .colourIn(PLATFORM::rgb(0xAA, 0xFF, 0x00), {90, 190, 935, 365}, 30000)
                                               .colourIn(PLATFORM::rgb(0xFF, 0x00, 0xAA), {500, 140, 730, 260}, 10000)
                                               .colourIn(PLATFORM::rgb(0x51, 0xFF, 0x00), {90, 140, 315, 210}, 5000)
                                               .colourIn(xtest::kGridGrey, {90, 35, 935, 675}, 30000)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "sections";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "geopara_xs_view.png").string()));
}

}  // namespace

namespace {

// The parameter store of one grid of columns x 1 x layers cells of 1 m
// width (100 m), every cell 1 m thick, layer k from layers - k, filled by
// hand.
SAVEDMAPS::SectionCells handCells(int32_t columns, int32_t layers) {
    SAVEDMAPS::SectionCells c;
    c.allocate(columns, 1, layers);
    for (int32_t k = 1; k <= layers; ++k)
        for (int32_t i = 1; i <= columns; ++i) {
            const size_t at = c.at(i, 1, k);
            c.zu[at] = static_cast<float>(layers - k);
            c.m1[at] = 1.0f;
            c.kf[at] = 1.0e-4f;
            c.colb[at] = static_cast<int16_t>(k);
            c.asci[at] = FIXEDTEXT::fit("cell " + std::to_string(i), 32);
        }
    return c;
}

// The tool's data as a view leaves it: the store and its section grid.
void handView(int32_t columns, int32_t layers) {
    MODGEOPARAC::reset();
    GRID::resetGridDescription();
    GRID::GridDescription& d = GRID::gridDescription();
    d.m = columns;
    d.n = 1;
    d.l = layers;
    d.layoutKind = 2;
    for (int32_t i = 1; i <= columns + 1; ++i) d.gx[static_cast<size_t>(i)] = 10000 * (i - 1);  // hundredths
    MODGEOPARAC::toolData().paraxs = {handCells(columns, layers)};
    SAVEDMAPS::LayerFlags flags;
    flags.clear();
    for (int32_t k = 1; k <= layers; ++k) flags.set(0, k);
    int32_t status = -1;
    MODGEOPARAC::GEOPGITC(flags, status);
    ASSERT_EQ(status, 0);
}

// The label forms of the fourteen fields.
TEST(GeoparaXsLabels, EveryFieldKeepsItsForm) {
    SAVEDMAPS::SectionCells c = handCells(1, 1);
    c.kf[0] = 1.0e-4f;
    c.gwr[0] = 0.25f;
    c.colb[0] = 12;
    c.cola[0] = -3;
    c.isot[0] = 7;
    c.isoth[0] = 42;
    c.bil1[0] = "ab12";
    c.gwl[0] = "GW1 ";
    c.asci[0] = "abcdefghijklmnopqrstuvwxyz012345";
    c.com[0] = FIXEDTEXT::fit("a comment", 32);
    struct Case {
        int32_t field;
        float zu;
        const char* label;
    };
    for (const Case& k : std::vector<Case>{{1, 0.0f, "KF: 1.000E-04"},
                                           {2, 0.5f, "ZU: 0.50"},
                                           {2, -0.25f, "ZU: -0.25"},
                                           {2, 123.456f, "ZU: 123.46"},
                                           {3, 0.0f, "M1: 1.00"},
                                           {4, 0.0f, "GWR: .25"},
                                           {5, 0.0f, "COLB: 12"},
                                           {6, 0.0f, "COLA: -3"},
                                           {7, 0.0f, "BIL1: ab12"},
                                           {10, 0.0f, "GWL: GW1"},
                                           {11, 0.0f, "ISOT: 7"},
                                           {12, 0.0f, "ISOTH: 42"},
                                           {13, 0.0f, "ASCI: abcdefghijklmnopqrstuvwxyz"},
                                           {14, 0.0f, "COM: a comment"}}) {
        c.zu[0] = k.zu;
        const std::string label = MODGEOPARAC::cellLabel(c, 0, k.field);
        EXPECT_EQ(label.size(), 32u);
        EXPECT_EQ(FIXEDTEXT::trimRight(label), k.label) << k.field;
    }
    c.gwr[0] = -0.25f;
    EXPECT_EQ(FIXEDTEXT::trimRight(MODGEOPARAC::cellLabel(c, 0, 4)), "GWR: -.25");
    c.gwr[0] = 12.5f;
    EXPECT_EQ(FIXEDTEXT::trimRight(MODGEOPARAC::cellLabel(c, 0, 4)), "GWR: 12.50");
}

// The search: left and lower edges belong to a cell, right and upper ones
// to the next; outside every cell nothing is found and the picked cell
// stays the last one hit.
TEST(GeoparaXsSearch, EdgesBelongToTheRightAndUpperCell) {
    handView(3, 2);
    const auto& grid = MODGEOPARAC::toolData().gridxs;
    ASSERT_EQ(grid.size(), 6u);
    struct Case {
        double x, y;
        int32_t index;
    };
    // Layer 1 (elements 1-3) lies from 1 to 2, layer 2 (4-6) from 0 to 1.
    for (const Case& k : std::vector<Case>{{50.0, 1.5, 1},
                                           {100.0, 1.5, 2},
                                           {0.0, 1.0, 1},
                                           {250.0, 0.5, 6},
                                           {200.0, 0.0, 6},
                                           {300.0, 0.5, 0},
                                           {50.0, 2.0, 0},
                                           {-1.0, 0.5, 0}}) {
        int32_t index = -1;
        MODGEOPARAC::GRIDXSSEARCH(k.x, k.y, index);
        EXPECT_EQ(index, k.index) << k.x << " " << k.y;
    }
    EXPECT_EQ(MODGEOPARAC::toolData().picked.element, 6);
    std::string text;
    int32_t key = 77;
    MODGEOPARAC::GRIDXSASS(150.0, 1.5, text, key);
    EXPECT_EQ(FIXEDTEXT::trimRight(text), "Element: LU 0 IS 2 MG 1 ASCI: cell 2");
    EXPECT_EQ(text.size(), 64u);
    MODGEOPARAC::GRIDXSASS(150.0, 5.0, text, key);
    EXPECT_TRUE(FIXEDTEXT::isBlank(text));
    EXPECT_EQ(MODGEOPARAC::toolData().picked.element, 2);
    MODGEOPARAC::reset();
}

// A value too wide for its field at its decimals goes in with fewer, one
// too wide for no decimals in a column widened for it: a bottom of
// -1,200 m and one of -12,345,678 m in ZU (7.2), read back by shapelib
// and GDAL.
TEST_F(GeoparaXs, AValueTooWideForItsFieldTakesFewerDecimalsThenAWiderColumn) {
    const fs::path base = folder_ / "result" / "grid";
    handView(3, 2);
    SAVEDMAPS::SectionCells& c = MODGEOPARAC::toolData().paraxs[0];
    std::fill(c.zu.begin(), c.zu.end(), -1200.25f);
    c.zu[0] = -12345678.0f;
    int32_t status = -1;
    MODGEOPARAC::WRITESHPFILE(base.string() + ".shp", status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    DBFHandle dbf = DBFOpen((base.string() + ".dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    const int zu = DBFGetFieldIndex(dbf, "ZU");
    ASSERT_GE(zu, 0);
    char name[12];
    int width = 0, decimals = 0;
    DBFGetFieldInfo(dbf, zu, name, &width, &decimals);
    EXPECT_EQ(width, 9);  // "-12345678"
    EXPECT_EQ(decimals, 2);
    int widest = 0, others = 0;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        const double v = DBFReadDoubleAttribute(dbf, r, zu);
        if (v == -12345678.0) ++widest;
        if (v == -1200.2) ++others;  // "-1200.2": one decimal fits seven places
    }
    EXPECT_EQ(widest, 1);
    EXPECT_EQ(others, DBFGetRecordCount(dbf) - 1);
    DBFClose(dbf);
    const std::string info = OGRINFO::read(base.string() + ".dbf", folder_ / "ogrinfo.txt");
    EXPECT_NE(info.find("ZU (Real) = -12345678"), std::string::npos) << info;
    EXPECT_NE(info.find("ZU (Real) = -1200.2"), std::string::npos) << info;
}

// A shapefile that cannot be written whole leaves no partial files: files
// beyond the disk's room; a name in a missing folder cannot be created.
TEST_F(GeoparaXs, AShapefileThatCannotBeWrittenLeavesNoPartialFiles) {
    const fs::path base = folder_ / "result" / "grid";
    auto none = [&] {
        for (const char* ext : {".shp", ".shx", ".dbf"})
            if (fs::exists(base.string() + ext)) return false;
        return true;
    };
    int32_t status = -1;
    handView(40, 30);
    {
        FileSizeLimit limit(2000);
        MODGEOPARAC::WRITESHPFILE(base.string() + ".shp", status);
    }
    EXPECT_GT(status, 0);
    EXPECT_TRUE(none());

    MODGEOPARAC::WRITESHPFILE((folder_ / "missing" / "grid.shp").string(), status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("Error during attempt to create "));
    EXPECT_FALSE(fs::exists(folder_ / "missing"));

    // Whole, the same view is written and reported.
    handView(3, 2);
    MODGEOPARAC::WRITESHPFILE(base.string() + ".shp", status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("File " + base.string() + ".shp successfully written."));
    EXPECT_EQ(tooltables::readWithShapelib(base.string() + ".dbf").size(), 6u);
    MODGEOPARAC::reset();
}

// A model of two rows is no section: its message, no view, status 0.
TEST_F(GeoparaXs, AModelOfTwoRowsIsRefused) {
    writeModel(4, 2);
    int32_t status = -1;
    MODGEOPARAC::GEOPARAC(status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("Error: The parameter file must describe a 2D cross section model!"));
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(MODGEOPARAC::toolData().gridxs.empty());
    EXPECT_FALSE(TLV::MOUSE.sectionGridShown);
}

// The colour-symbology choice: the field dialog with "colb" preset, the
// labels of the chosen field, the symbology file read when it is there;
// Cancel keeps the labels.
TEST_F(GeoparaXs, TheSymbologyChoiceRelabelsAndReadsItsFile) {
    handView(2, 1);
    const fs::path input = folder_ / "result" / "input";
    fs::create_directories(input);
    writeContent(input / "proj1colb.sym", "one\ntwo\nthree\nfour\n");
    std::string preset;
    look([&] { preset = window().openNow->text(1081); });
    ok();  // the preset colb
    int32_t status = -1;
    MODGEOPARAC::SETSYMBOLCOLOR(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(preset, "colb");
    EXPECT_EQ(FIXEDTEXT::trimRight(MODGEOPARAC::toolData().gridxs[1].label), "COLB: 1");
    // A missing file is no error; "kf" relabels.
    select(1082, 1);
    ok();
    MODGEOPARAC::SETSYMBOLCOLOR(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(MODGEOPARAC::toolData().gridxs[0].label), "KF: 1.000E-04");
    cancel();
    MODGEOPARAC::SETSYMBOLCOLOR(status);
    EXPECT_EQ(status, -1);
    EXPECT_EQ(FIXEDTEXT::trimRight(MODGEOPARAC::toolData().gridxs[0].label), "KF: 1.000E-04");
    EXPECT_TRUE(window().scriptDone());
    MODGEOPARAC::reset();
}

}  // namespace

namespace {

// The column of the regression case (480 cells of 0.25 m in one row, one
// layer): one element per cell, its x boundaries the table's node x, its
// bottom and top the table's zu and zu + m1 (shapelib).
TEST_F(GeoparaXs, TheTransportColumnIsShownCellByCell) {
    const fs::path source = fs::path(VELDRA_TEST_DATA) / ".." / "regression" / "transport-column" / "talveron" /
                            "demo" / "data" / "demopar0.dbf";
    ASSERT_TRUE(fs::exists(source));
    fs::copy_file(source, data_ / "demopar0.dbf");
    INSTALL.projectCode = "demo";
    std::map<int, double> nodeX;
    std::map<int, std::pair<double, double>> cell;
    double y0 = 1e300, y1 = -1e300;
    for (const tooltables::Row& r : tooltables::readWithShapelib(data_ / "demopar0.dbf")) {
        auto number = [&](const char* f) { return FIXEDTEXT::isBlank(r.at(f)) ? 0.0 : std::stod(r.at(f)); };
        y0 = std::min(y0, number("y"));
        y1 = std::max(y1, number("y"));
        if (std::stoi(r.at("jz")) != 1) continue;
        const int is = std::stoi(r.at("is"));
        nodeX[is] = number("x");
        if (number("m1") > 0.0) cell[is] = {number("zu"), number("m1")};
    }
    ASSERT_EQ(nodeX.size(), 481u);
    // The plan limits: the row's narrow band typed as it is (the dialog
    // proposes whole metres).
    char band[2][32];
    std::snprintf(band[0], sizeof band[0], "%.3f", y0 - 0.001);
    std::snprintf(band[1], sizeof band[1], "%.3f", y1 + 0.001);
    type(1111, band[0]);
    type(1112, band[1]);
    ok();
    select(1169, 2);   // zu
    ok();
    type(1002, "20");  // the exaggeration
    ok();
    std::vector<MODGEOPARAC::GridElement> grid;
    std::string text;
    look([&] {
        grid = MODGEOPARAC::toolData().gridxs;
        int32_t key = 0;
        MODGEOPARAC::GRIDXSASS(nodeX[240] + 0.1, cell[240].first + 0.5, text, key);
    });
    window().menu(TLV::kMenuFile, 4);  // Exit
    int32_t status = -1;
    MODGEOPARAC::GEOPARAC(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << ::testing::PrintToString(window().dialogsShown);
    ASSERT_EQ(grid.size(), cell.size());
    size_t k = 0;
    for (const auto& [is, zm] : cell) {
        const MODGEOPARAC::GridElement& e = grid[k++];
        EXPECT_NEAR(e.x1, nodeX[is], 0.011) << is;  // grid lines are kept in hundredths
        EXPECT_NEAR(e.x2, nodeX[is + 1], 0.011) << is;
        EXPECT_NEAR(e.y1, zm.first, 1e-5) << is;
        EXPECT_NEAR(e.y2, zm.first + zm.second, 1e-4) << is;
    }
    EXPECT_EQ(FIXEDTEXT::trimRight(text).rfind("Element: LU 0 IS 240 MG 1 ", 0), 0u) << text;
}

}  // namespace

namespace {

// The save-as of a shapefile after Geopara_xs has run: "Extended" writes
// the cells' own shapefile, "Classic" leaves the ordinary export.
TEST_F(GeoparaXs, TheShapefileSaveOffersTheCellsOwnForm) {
    handView(3, 2);
    ASSERT_NE(TLV::graphicsServices().sectionGridShapefile, nullptr);
    const fs::path base = folder_ / "result" / "saved";
    pressLabelled("Extended");
    bool written = false;
    int32_t status = -1;
    TLV::graphicsServices().sectionGridShapefile(base.string() + ".shp", written, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(written);
    EXPECT_EQ(tooltables::readWithShapelib(base.string() + ".dbf").size(), 6u);
    ASSERT_FALSE(window().shownDialogs.empty());
    bool asked = false;
    for (const auto& c : window().shownDialogs.back().controls)
        asked = asked || c.text.find("Output as Shapefile is supported in 2 versions") != std::string::npos;
    EXPECT_TRUE(asked);
    pressLabelled("Classic");
    TLV::graphicsServices().sectionGridShapefile((folder_ / "result" / "classic.shp").string(), written, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(written);
    EXPECT_FALSE(fs::exists(folder_ / "result" / "classic.dbf"));
    EXPECT_TRUE(window().scriptDone());
    MODGEOPARAC::reset();
}

}  // namespace
