// Tool Geosaver on the whole run of a model of 1,010 columns, more than
// the 999 a column's usual three places hold: the tool box loads the grid
// of the project's parameter table (1,011 column lines), and a session on
// the headless window maps the saved heads of the run's end over columns
// 1,000 to 1,010 and saves the value table. The labels and the value
// table give each cell its own head: that of the engine's result table, read by
// shapelib, and of the closed form (the given heads of 100 m and 90 m on
// columns 995 and 1,010, the second on the model's edge: 100 m - 10 m x
// (1005 - 995) / 15.5 = 93.548 m in column 1,005). The information
// line under the pointer names the cell of column 1,005 (and 1,000) by its
// own record.
//
// Beside it the whole run of a model of 120 layers, more than the 99
// a layer's usual two places hold: 4 x 1 cells of 10 m, each layer 10 m
// thick below a top at 0 m (layer p from -10 p m to -10 (p - 1) m), the
// given heads of 100 m and 90 m on columns 1 and 4 of every layer, so that
// the heads fall linearly from 100 m at the west face to 90 m at the east
// face: 100 m - 10 m x (column - 0.5) / 4 in every layer. A session on the
// headless window maps the saved heads and the layer bottoms of layers 99,
// 100 and 120, one layer a map. Each map's labels are the
// values of its own layer: the heads of the engine's saved array (read by
// the work area with the saved topology's cell of each volume) and of the
// closed form, the bottoms -990 m, -1,000 m and -1,200 m by hand.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "tests/support/block_walk.h"
#include "tests/support/saved_array.h"
#include "tests/support/tool_tables.h"
#include "tests/support/wide_grid_project.h"
#include "tests/support/wide_grid_tool_fixture.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/util/tlv_cells.h"

namespace {

namespace fs = std::filesystem;

// The model: 1,010 x 1 cells of one layer, the given heads on columns 995
// and 1,010, its heads saved at the end.
widegrid::GridCase wideCase() {
    widegrid::GridCase c{"ThousandTenColumnsSaved", 1010, 1, 1, false, 995, 1010, false, 4, 3, 2};
    c.saved = true;
    return c;
}

// Geosaver on the whole run of the suite's model.
class GeosaverOnAWideModel : public WideGridToolFixture {
  protected:
    void SetUp() override {
        WideGridToolFixture::SetUp();
        SAVEDMAPS::install();
        PARAMETERS::install();  // the parameters of the cell under the pointer
    }
    // The labels of the map shown (centre x, text), its grid left out.
    static void shownLabels(std::vector<std::pair<double, std::string>>& labels) {
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                  std::span<const double>) {
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            if (layer == "grid" || layer == "gitter") return;
            if (element.kind == 3 && element.np == 2)
                labels.push_back({(x[0] + x[1]) / 2, FIXEDTEXT::trimRight(element.text)});
        });
    }
};

class GeosaverWideGrid : public GeosaverOnAWideModel {
  protected:
    widegrid::GridCase gridCase() const override { return wideCase(); }
};

// The heads of the engine's element table by column.
std::map<int, double> resultHeads(const fs::path& table) {
    std::map<int, double> heads;
    DBFHandle h = DBFOpen(table.string().c_str(), "rb");
    if (h == nullptr) return heads;
    const int fi = DBFGetFieldIndex(h, "IS"), fh = DBFGetFieldIndex(h, "H");
    for (int r = 0; r < DBFGetRecordCount(h); ++r)
        heads[DBFReadIntegerAttribute(h, r, fi)] = DBFReadDoubleAttribute(h, r, fh);
    DBFClose(h);
    return heads;
}

TEST_F(GeosaverWideGrid, TheCellOfColumn1005HasTheHeadTheEngineWrote) {
    const widegrid::GridCase c = wideCase();
    const std::map<int, double> heads = resultHeads(project_ / "result" / "db202001.11" / "wideres0.dbf");
    ASSERT_EQ(heads.size(), 1010u);
    const double closed1005 = 100.0 - 10.0 * 10.0 / 15.5;
    EXPECT_NEAR(widegrid::closedHead(c, 1005), closed1005, 1e-12);
    EXPECT_NEAR(heads.at(1005), closed1005, 2e-3);

    std::vector<std::pair<double, std::string>> labels;  // centre x, text
    std::string info1005, info1000;                       // the information line over columns 1,005 and 1,000
    ok();                                        // What do you want to see? Piezometric heads
    select(1053, position("h", "h_202001.11"));  // the saved heads of the end
    ok();
    // The cut-out: columns 1,000 to 1,010 (x 9,990 m to 10,100 m).
    type(1108, "9990");
    type(1109, "10100");
    type(1111, "0");
    type(1112, "10");
    ok();
    ok();             // the field: the heads themselves
    select(1106, 1);  // the one layer
    ok();
    select(1082, 9);  // the background: grey
    ok();
    cancel();  // no topography layer file
    look([&] {
        shownLabels(labels);
        // The pointer over the middle of a cell: the line names the cell's
        // record of the parameter table.
        std::array<int32_t, 5> hits{};
        TLV::GRWZUORD(10045.0, 5.0, info1005, hits, 64);
        TLV::GRWZUORD(9995.0, 5.0, info1000, hits, 64);
    });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "heads_wide.dat");  // the value table
    ok();
    type(1052, "heads_wide.tlv");  // the graphic
    ok();
    cancel();  // the save box: done
    cancel();  // the field dialog: the next pass
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << (boxTexts().empty() ? "" : boxTexts().back());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();

    // The grid of the parameter table: 1,010 columns, line i at 10 (i - 1) m.
    const GRID::GridDescription& g = GRID::gridDescription();
    EXPECT_EQ(g.m, 1010);
    EXPECT_EQ(g.n, 1);
    EXPECT_EQ(g.gx[1005], 1004000);
    EXPECT_EQ(g.gx[1006], 1005000);
    EXPECT_EQ(g.gx[1011], 1010000);

    // A label for each of the window's eleven cells, the head of its cell.
    ASSERT_EQ(labels.size(), 11u) << ::testing::PrintToString(boxTexts());
    for (const auto& [x, text] : labels) {
        const int is = static_cast<int>(std::floor(x / 10.0)) + 1;
        ASSERT_EQ(heads.count(is), 1u) << x;
        EXPECT_NEAR(std::stod(text), heads.at(is), 1.5e-3) << "column " << is << ": " << text;
        if (is == 1005) {
            EXPECT_NEAR(std::stod(text), closed1005, 2.5e-3) << text;
        }
    }

    // The information line of the cell under the pointer: its code in
    // places 1 and 2 (" 0"), then its column, row and layer, each after a
    // blank (column 1,005 whole, its own cell, apart from the code), the
    // bottom and the thickness of its record (-10 m and 10 m).
    EXPECT_EQ(info1005.substr(0, 14), " 0 1005   1  1") << info1005;
    EXPECT_EQ(info1000.substr(0, 14), " 0 1000   1  1") << info1000;
    EXPECT_NE(info1005.find("  -10.0  10.0"), std::string::npos) << info1005;

    // The value table, read by GDAL: the cell of column 1,005 by its name,
    // Z x 10^ZEXP its head; each cell's value that of its column.
    fs::path found;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().filename() == "heads_wide.dat") found = e.path();
    ASSERT_FALSE(found.empty());
    ASSERT_TRUE(tooltables::haveGdal());
    fs::create_directories(project_ / "tmp");
    const fs::path dbf = project_ / "tmp" / "heads_wide.dbf";
    fs::copy_file(found, dbf, fs::copy_options::overwrite_existing);
    std::map<std::string, double> named;
    for (const auto& r : tooltables::readWithGdal(dbf, project_ / "tmp")) {
        const double z = std::stod(r.at("z")) * std::pow(10.0, r.at("zexp").empty() ? 0.0 : std::stod(r.at("zexp")));
        const std::string name = FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(r.at("pname")));
        EXPECT_TRUE(named.emplace(name, z).second) << name;
        const int is = static_cast<int>(std::floor(std::stod(r.at("x")) / 10.0)) + 1;
        EXPECT_NEAR(z, heads.count(is) ? heads.at(is) : -1.0, 2e-3) << name;
    }
    EXPECT_EQ(named.size(), 11u);
    // The global grid's code of one character (a blank, which GDAL's text
    // leaves out), then the cell: column 1,005 as "A05".
    const std::string cell1005 = FIXEDTEXT::trimLeft(" " + CELLKEY::cell(1005, 1, 1));
    EXPECT_EQ(cell1005, "A05  1 1");
    ASSERT_EQ(named.count(cell1005), 1u) << ::testing::PrintToString(named);
    EXPECT_NEAR(named.at(cell1005), closed1005, 2.5e-3);
}

widegrid::GridCase deepCase() {
    widegrid::GridCase c{"HundredTwentyLayersSaved", 4, 1, 120, false, 1, 4, false, 3, 3, 3};
    c.saved = true;
    return c;
}

class GeosaverDeepLayers : public GeosaverOnAWideModel {
  protected:
    widegrid::GridCase gridCase() const override { return deepCase(); }
    // One map of the layer: chosen, drawn on grey without a topography
    // layer, its labels taken, the display left through File, Save... and
    // the save box cancelled.
    void mapOfLayer(int32_t layer, std::vector<std::pair<double, std::string>>& labels) {
        select(1106, layer);
        ok();
        select(1082, 9);
        ok();
        cancel();
        look([&labels] { shownLabels(labels); });
        window().menu(TLV::kMenuFile, 2);
        cancel();
    }
};

TEST_F(GeosaverDeepLayers, EachMapShowsTheValuesOfItsOwnLayer) {
    const widegrid::GridCase c = deepCase();
    // The saved heads by column and layer: volume e of the array is the
    // cell of row e of the saved topology.
    std::map<std::pair<int, int>, double> saved;
    {
        const std::vector<double> heads = SAVEDARRAY::values(project_ / "save" / "h_202001.11");
        std::string name(10, ' ');
        int32_t status = 0, length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMIN(name, (project_ / "save" / "topology").string(), status);
        ASSERT_EQ(status, 0);
        const int32_t index = MEMNR(name);
        MEMDIM(index, length, d1, d2, d3, d4, status);
        ASSERT_EQ(d1, 14);
        ASSERT_EQ(static_cast<size_t>(d2), heads.size());
        std::vector<float> t(static_cast<size_t>(d1) * static_cast<size_t>(d2));
        MEMRDR(index, t, status);
        ASSERT_EQ(status, 0);
        MEMDEL(index, status);
        for (size_t e = 0; e < heads.size(); ++e)
            saved[{static_cast<int>(std::lround(t[14 * e + 1])), static_cast<int>(std::lround(t[14 * e + 3]))}] =
                heads[e];
    }
    ASSERT_EQ(saved.size(), 4u * 120u);

    std::map<int, std::vector<std::pair<double, std::string>>> heads;
    std::map<int, std::vector<std::pair<double, std::string>>> bottoms;
    ok();                                        // What do you want to see? Piezometric heads
    select(1053, position("h", "h_202001.11"));  // the saved heads of the end
    ok();
    ok();  // the cut-out: the whole model
    ok();  // the field: the heads themselves
    for (const int layer : {99, 100, 120}) mapOfLayer(layer, heads[layer]);
    cancel();         // the next layer choice: none
    select(1106, 3);  // the field: MGWL-bottom
    ok();
    for (const int layer : {99, 100, 120}) mapOfLayer(layer, bottoms[layer]);
    cancel();  // the next layer choice: none
    cancel();  // the field dialog: the next pass
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();

    // The layer choice offers every layer.
    bool offered = false;
    for (const auto& d : window().shownDialogs)
        if (d.items(1106).size() == 120u) offered = true;
    EXPECT_TRUE(offered);

    for (const int layer : {99, 100, 120}) {
        SCOPED_TRACE("layer " + std::to_string(layer));
        ASSERT_EQ(heads[layer].size(), 4u);
        for (const auto& [x, text] : heads[layer]) {
            const int is = static_cast<int>(std::floor(x / widegrid::kWidth)) + 1;
            ASSERT_EQ(saved.count({is, layer}), 1u) << x;
            const double closed = 100.0 - 10.0 * (is - 0.5) / 4.0;
            EXPECT_NEAR(widegrid::closedHead(c, is), closed, 1e-12);
            EXPECT_NEAR(std::stod(text), saved.at({is, layer}), 1.5e-3) << "column " << is << ": " << text;
            EXPECT_NEAR(std::stod(text), closed, 2.5e-3) << "column " << is << ": " << text;
        }
    }
    // The bottom of each layer in each of its four cells.
    for (const int layer : {99, 100, 120}) {
        ASSERT_EQ(bottoms[layer].size(), 4u) << layer;
        for (const auto& [x, text] : bottoms[layer]) EXPECT_EQ(std::stod(text), -10.0 * layer) << layer << " " << x;
    }
}

}  // namespace
