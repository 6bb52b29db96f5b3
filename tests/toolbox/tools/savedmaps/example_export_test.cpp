// Geosaver's cell map of the example's heads of 1 July 2020 (the lower
// aquifer, a cut-out of 14 x 14 cells around the magnifier) saved through
// the save-as box as a DGN design file and as shapefiles: GDAL's DGN driver
// reads one text a cell, each the head of a cell of the engine's result
// table to 0.001 (the texts and the heads equal as collections), on the
// levels of their layers, and shapelib reads the map's areas inside the
// cut-out, one part each.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "foundation/base/fixedtext.h"
#include "tests/support/example_tool_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "tests/support/plot_readers.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/plotexport/plotexport_install.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

class GeosaverExport : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        SAVEDMAPS::install();
        PARAMETERS::install();
        PLOTDEV::install();
        PLOTEXPORT::install();
    }
};

// The heads of the lower aquifer in the cut-out (global grid and
// magnifier), to 0.001, in thousandths.
std::multiset<long> headsOfTheCutOut(const fs::path& project) {
    std::multiset<long> heads;
    for (const char* table : {"examres0.dbf", "examres1.dbf"}) {
        DBFHandle h = DBFOpen((project / "result" / "db202007.01" / table).string().c_str(), "rb");
        if (h == nullptr) continue;
        const int fx = DBFGetFieldIndex(h, "XM"), fy = DBFGetFieldIndex(h, "YM"), fk = DBFGetFieldIndex(h, "MG"),
                  fh = DBFGetFieldIndex(h, "H");
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            const double x = DBFReadDoubleAttribute(h, r, fx), y = DBFReadDoubleAttribute(h, r, fy);
            if (DBFReadIntegerAttribute(h, r, fk) != 3 || x <= 4592300.0 || x >= 4593700.0 || y <= 5712300.0 ||
                y >= 5713700.0)
                continue;
            heads.insert(std::lround(DBFReadDoubleAttribute(h, r, fh) * 1000.0));
        }
        DBFClose(h);
    }
    return heads;
}

TEST_F(GeosaverExport, TheCellMapIsSavedAsDgnAndShapefiles) {
    ASSERT_GT(position("h", "h_202007.01"), 0);
    ok();                                        // piezometric heads
    select(1053, position("h", "h_202007.01"));  // the saved heads of 1 July 2020
    ok();
    type(1108, "4592300");  // the cut-out
    type(1109, "4593700");
    type(1111, "5712300");
    type(1112, "5713700");
    ok();
    ok();             // the heads themselves
    select(1106, 3);  // the lower aquifer
    ok();
    select(1082, 9);  // the background: grey
    ok();
    cancel();  // no topography layer file
    window().menu(TLV::kMenuFile, 2);
    type(1052, "heads_cells.dgn");
    ok();
    ok();      // the limits
    ok();      // the DGN settings as proposed
    ok();      // the levels stay (no)
    cancel();  // dgncolor.tab is not edited (no)
    type(1052, "heads_cells.shp");
    ok();
    ok();      // the limits
    ok();      // the shapefile settings as proposed
    cancel();  // the save box: done
    cancel();  // the next layer choice: none
    cancel();  // the field dialog
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone()) << ::testing::PrintToString(boxTexts());

    const std::multiset<long> heads = headsOfTheCutOut(project_);
    ASSERT_EQ(heads.size(), 996u);  // 96 cells of the global grid, 900 of the magnifier
    fs::path dgn, list;
    for (const auto& e : fs::recursive_directory_iterator(project_)) {
        if (e.path().filename() == "heads_cells.dgn") dgn = e.path();
        if (e.path().filename() == "heads_cells.shl") list = e.path();
    }
    ASSERT_FALSE(dgn.empty()) << ::testing::PrintToString(boxTexts());
    if (onPath("ogrinfo")) {
        const std::string out = (dgn.parent_path() / "heads_cells.txt").string();
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", dgn.string()}, out), 0) << readText(out);
        // The texts that are numbers of one to three decimals (trailing
        // zeros dropped): the cells' heads, and the level they stand on.
        std::multiset<long> labels;
        std::set<int> labelLevels, otherLevels;
        std::istringstream in(readText(out));
        std::string line, text;
        int level = -1;
        while (std::getline(in, line)) {
            if (line.rfind("OGRFeature", 0) == 0) level = -1;
            if (line.find("  Level (Integer) = ") == 0) level = std::stoi(line.substr(20));
            if (line.find("  Text (String) = ") == 0) {
                text = line.substr(18);
                const size_t dot = text.find('.');
                if (dot != std::string::npos && text.size() - dot >= 2 && text.size() - dot <= 4 &&
                    text.find_first_not_of("0123456789.-") == std::string::npos) {
                    labels.insert(std::lround(std::stod(text) * 1000.0));
                    labelLevels.insert(level);
                    continue;
                }
            }
            if (line.find("  LINESTRING") == 0 || line.find("  POLYGON") == 0) otherLevels.insert(level);
        }
        EXPECT_EQ(labels, heads);
        // The labels of the map's layer and, where it needs one, of the
        // magnifier's own: one level or two.
        EXPECT_GE(labelLevels.size(), 1u);
        EXPECT_LE(labelLevels.size(), 2u);
        for (const int l : labelLevels) EXPECT_GE(l, 1);
        EXPECT_FALSE(otherLevels.empty());
    }
    // The shapefiles: every area inside the cut-out's frame.
    ASSERT_FALSE(list.empty()) << ::testing::PrintToString(boxTexts());
    int32_t areas = 0;
    for (const auto& e : fs::directory_iterator(list.parent_path())) {
        const std::string n = e.path().filename().string();
        if (n.rfind("heads_cells", 0) != 0 || e.path().extension() != ".shp") continue;
        SHPHandle shp = SHPOpen(e.path().string().c_str(), "rb");
        ASSERT_NE(shp, nullptr) << n;
        int count = 0, type = 0;
        SHPGetInfo(shp, &count, &type, nullptr, nullptr);
        DBFHandle dbf = DBFOpen((e.path().parent_path() / e.path().stem()).string().append(".dbf").c_str(), "rb");
        ASSERT_NE(dbf, nullptr);
        EXPECT_EQ(DBFGetRecordCount(dbf), count) << n;
        const int layer = DBFGetFieldIndex(dbf, "LAYER");
        const bool frame = count > 0 && layer >= 0 &&
                           std::string(DBFReadStringAttribute(dbf, 0, layer)).rfind("coordinates", 0) == 0;
        DBFClose(dbf);
        for (int r = 0; r < count && type == SHPT_POLYGON && !frame; ++r) {
            SHPObject* o = SHPReadObject(shp, r);
            ASSERT_NE(o, nullptr);
            EXPECT_EQ(o->nParts, 1);
            EXPECT_GE(o->dfXMin, 4592300.0 - 1.0) << n;
            EXPECT_LE(o->dfXMax, 4593700.0 + 1.0) << n;
            SHPDestroyObject(o);
            ++areas;
        }
        SHPClose(shp);
    }
    EXPECT_GT(areas, 0);
}

// The cell map saved under the name its layer files carry,
// result/<name>.lin (the graphic name of the shown map), where an earlier
// session saved one: asked whether to save anyway, the save writes the
// map's file, its frame first at the cut-out typed, x 4592300 to 4593700 m,
// y 5712300 to 5713700 m, as a line graphics file begins. It was refused as
// the graphic's own file ("not saved over it"), though the map was drawn in
// memory and read from no file.
TEST_F(GeosaverExport, TheCellMapIsSavedUnderItsOwnLayerFileName) {
    ASSERT_GT(position("h", "h_202007.01"), 0);
    ok();                                        // piezometric heads
    select(1053, position("h", "h_202007.01"));  // the saved heads of 1 July 2020
    ok();
    type(1108, "4592300");  // the cut-out
    type(1109, "4593700");
    type(1111, "5712300");
    type(1112, "5713700");
    ok();
    ok();             // the heads themselves
    select(1106, 3);  // the lower aquifer
    ok();
    select(1082, 9);  // the background: grey
    ok();
    cancel();  // no topography layer file
    std::string own;
    // The name as the project folder has it (./result/...), whole.
    look([&] { own = fs::absolute(FIXEDTEXT::trimRight(TLV::graphicFileName())).lexically_normal().string(); });
    // An earlier map of the name, saved by an earlier session.
    look([&] { std::ofstream(own) << "* an earlier map\n"; });
    window().menu(TLV::kMenuFile, 2);
    window().action([&] {
        PLATFORM::Dialog* d = window().openNow;
        ASSERT_NE(d, nullptr);
        PLATFORM::Dialog::Action a;
        a.kind = PLATFORM::Dialog::Action::Text;
        a.control = 1052;
        a.text = own;
        d->userAction(a);
    });
    ok();
    pressLabelled("Yes");  // "... exists, save anyway?"
    ok();                  // the window as it is
    cancel();              // the save box: done
    cancel();  // the next layer choice: none
    cancel();  // the field dialog
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    SAVEDMAPS::GEOSAVER(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(own.ends_with(".lin")) << own;
    EXPECT_EQ(fs::path(own).parent_path().filename(), "result");
    EXPECT_FALSE(boxShown("not saved over it")) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(fs::exists(own)) << ::testing::PrintToString(boxTexts());
    // The first element: its header line, then the frame's five corners.
    std::ifstream in(own);
    std::string line;
    std::vector<std::array<double, 2>> corners;
    while (std::getline(in, line) && (line.empty() || line[0] == '*')) {
    }
    ASSERT_GE(line.size(), 6u) << readText(own);
    const int np = std::stoi(line.substr(0, 6));
    EXPECT_EQ(np, 5);
    for (int k = 0; k < np && std::getline(in, line); ++k)
        corners.push_back({std::stod(line.substr(0, 13)), std::stod(line.substr(13))});
    const std::vector<std::array<double, 2>> frame = {
        {4592300.0, 5712300.0}, {4593700.0, 5712300.0}, {4593700.0, 5713700.0}, {4592300.0, 5713700.0},
        {4592300.0, 5712300.0}};
    EXPECT_EQ(corners, frame);
    // Its layer files beside it: the shading and the grid lines.
    const std::string stem = own.substr(0, own.size() - 4);
    for (const char* extension : {".bls", ".bln", ".lay"}) EXPECT_TRUE(fs::exists(stem + extension)) << extension;
}

}  // namespace
