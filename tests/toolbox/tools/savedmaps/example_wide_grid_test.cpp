// Tool Geosaver on the whole run of a model of 1,010 columns, more than
// the 999 a column's usual three places hold: the tool box loads the grid
// of the project's parameter table (1,011 column lines), and a session on
// the headless window maps the saved heads of the run's end over columns
// 1,000 to 1,010 and saves the value table. The labels and the value
// table give each cell its own head: that of the engine's result table,
// read by shapelib, and of the closed form (the given heads of 100 m and
// 90 m on columns 995 and 1,010, the second on the model's edge: 100 m -
// 10 m x (1005 - 995) / 15.5 = 93.548 m in column 1,005). The information
// line under the pointer names the cell of column 1,005 (and 1,000) by its
// own record.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/block_walk.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/tool_tables.h"
#include "tests/support/wide_grid_project.h"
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

class GeosaverWideGrid : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        INSTALL.projectCode = "wide";
        SAVEDMAPS::install();
        PARAMETERS::install();  // the parameters of the cell under the pointer
    }
    // The engine's run of the model, made once for the suite (each test
    // works on its own copy) and removed after it.
    fs::path theRun(std::string& error) override {
        if (run().folder.empty() && run().error.empty()) {
            const widegrid::GridCase c = wideCase();
            run() = wholerun::runCase(VELDRA_PROGRAM, "talveron_wide", c.name,
                                      [&](const fs::path& f) { return widegrid::writeProject(f, c); });
            if (run().error.empty() && (run().status != 0 || run().console.find("Successful run") == std::string::npos))
                run().error = "the run failed:\n" + run().console;
        }
        error = run().error;
        return error.empty() ? run().folder : fs::path();
    }
    static void TearDownTestSuite() {
        std::error_code ec;
        if (!run().folder.empty()) fs::remove_all(run().folder, ec);
        run() = {};
    }
    static wholerun::CaseRun& run() {
        static wholerun::CaseRun r;
        return r;
    }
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
    // places 1 and 2 (" 0"), then its column, row and layer in four, four
    // and three places (column 1,005 whole in places 3 to 6, its own cell),
    // the bottom and the thickness of its record (-10 m and 10 m).
    EXPECT_EQ(info1005.substr(0, 13), " 01005   1  1") << info1005;
    EXPECT_EQ(info1000.substr(0, 13), " 01000   1  1") << info1000;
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

}  // namespace
