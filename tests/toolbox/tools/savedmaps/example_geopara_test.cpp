// Tool Geopara on the bundled example, scripted on the headless window as a
// user draws the parameter map of the upper aquifer (MGWL 1) labelled with
// the cells' bottoms and boundary conditions and coloured by the aquifer's
// extent, then edits three cells at the mouse point and leaves the map.
// The map is checked against the tables read by shapelib: every label is
// its cell's bottom and the labels of its boundary nodes in examrast.dbf,
// the extent-coloured cells are the thick cells of the layer, the marked
// cells the boundary cells, the magnifier outlined; after the edits the
// table differs from the original in exactly the three edited fields.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <functional>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/block_walk.h"
#include "foundation/dbase/dbopen.h"
#include "tests/support/display_fields.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/savedmaps/geopara.h"
#include "toolbox/tools/savedmaps/geosaver.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/tools/grid/planextent.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/tools/parameters/isoparasw.h"
#include "toolbox/display/isopshow.h"
#include "tests/support/ogrinfo.h"
#include "toolbox/tools/parameters/parameters_install.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/launcher/tlvdata.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

std::string rightAligned(const std::string& text, size_t width) {
    return text.size() >= width ? text.substr(text.size() - width) : std::string(width - text.size(), ' ') + text;
}

// Cell (grid, column, row) of layer 1.
using Cell = std::tuple<int, int, int>;

// An element of the drawn map.
struct Drawn {
    std::string layer, text;
    int32_t np = 0, kind = 0, colour = 0;
    std::vector<double> x, y;
};

class GeoparaExample : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        SAVEDMAPS::install();
        PARAMETERS::install();
        data_ = project_ / "talveron" / "example" / "data";
        shared_ = project_ / "talveron" / "database";
        ASSERT_TRUE(fs::exists(data_ / "exampar0.dbf"));
    }
    // The dialogs of a map of MGWL 1: the whole model, labels of the
    // bottom (zu) and the boundary conditions without balance classes,
    // the extent in blue, all boundary kinds marked red, no topography.
    void scriptMap(bool limits) {
        if (limits) ok();  // the plan limits: the whole model
        select(1169, 2);   // MGWL 1
        ok();
        select(1169, 2);   // zu
        select(1169, 23);  // MGWL-extension (the list lost zu)
        select(1169, 23);  // Boundary conditions
        ok();
        pressLabelled("No");  // no balance classes
        select(1082, 4);      // the extent: blue
        ok();
        select(1169, 17);  // all boundary conditions
        ok();
        select(1082, 2);  // marked red
        ok();
        cancel();  // no topography layer file
    }
    // The elements of the graphic block as drawn.
    std::vector<Drawn> drawn() {
        std::vector<Drawn> out;
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        EXPECT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& e, std::span<const double> x,
                                                  std::span<const double> y) {
            const auto& [np, pen, value, first, second, kind, text] = e;
            out.push_back({FIXEDTEXT::trimRight(TLV::BLOCK.layer), FIXEDTEXT::trimRight(text), np, kind, first,
                           std::vector<double>(x.begin(), x.end()), std::vector<double>(y.begin(), y.end())});
        });
        return out;
    }
    int32_t run() {
        int32_t status = -1;
        SAVEDMAPS::GEOPARA(status);
        return status;
    }
    // The page's steps as a user takes them in the program: its start-up
    // (the installation's configuration read, the title drawn) and main
    // loop, File, Tool..., Geopara, then the script; File, Exit leaves the
    // map and the tool, a second File, Exit the program.
    void inTheProgram(const std::function<void()>& script) {
        int32_t status = -1;
        const char* argv[] = {"talveron"};
        TLV::STARTUP(1, argv, status);
        ASSERT_EQ(status, 0);
        chooseTheTool();
        script();
        window().menu(TLV::kMenuFile, 4);  // Exit: the map and the tool
        window().menu(TLV::kMenuFile, 4);  // Exit: the program
        TLV::MAINLOOP();
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone());
    }
    void chooseTheTool() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, TLV::toolNumber("Geopara"));
        ok();
    }
    fs::path data_, shared_;
};

TEST_F(GeoparaExample, TheMapOfTheUpperAquiferShowsTheTablesValues) {
    std::vector<Drawn> map;
    PLATFORM::Raster shown;
    inTheProgram([&] {
        scriptMap(true);
        look([&] {
            map = drawn();
            shown = PLATFORM::snapshot();
        });
    });
    EXPECT_TRUE(tracebackNames().empty()) << ::testing::PrintToString(tracebackNames())
                                          << ::testing::PrintToString(boxTexts());
    ASSERT_FALSE(map.empty());
    // The blue and orange cells of the upper aquifer in the map's frame,
    // the grey background of the cells without value, the black frame and
    // labels, the magnifier's red border.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::Picture()
                                               .size(1024, 768)
                                               .background(xtest::kPageWhite, 200000)
                                               .colourIn(PLATFORM::rgb(0x00, 0x51, 0xFF), {200, 40, 825, 670}, 100000)
                                               .colourIn(PLATFORM::rgb(0xFF, 0x51, 0x00), {200, 40, 825, 670}, 3000)
                                               .colour(xtest::kInkBlack, 15000)
                                               .colourIn(xtest::kMarkRed, {450, 290, 575, 420}, 500)
                                               .drawnIn({165, 5, 860, 705}, 250000)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "savedmaps";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "geopara_upper_aquifer.png").string()));
    DOCPICTURE::expectShown(out / "geopara_upper_aquifer.png", "example/geopara_upper_aquifer.png");

    const GRID::GridDescription& d = GRID::gridDescription();
    const GRID::Magnifier& a = d.magnifier[1];
    // The cells of layer 1 from the tables (shapelib): thick or not and
    // the bottom text; the magnifier covers global columns and rows
    // i1..i2, j1..j2.
    std::map<Cell, std::string> bottom;
    std::set<Cell> thick;
    auto readGrid = [&](const fs::path& table, int grid, int columns, int rows) {
        for (const tooltables::Row& r : tooltables::readWithShapelib(table)) {
            const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
            if (mg != 1 || is > columns || jz > rows) continue;
            if (grid == 0 && is >= a.i1 && is <= a.i2 && jz >= a.j1 && jz <= a.j2) continue;
            if (std::stod(r.at("m1")) > 0.0) {
                thick.insert({grid, is, jz});
                bottom[{grid, is, jz}] = rightAligned(rightAligned(r.at("zu"), 8), 6);
            }
        }
    };
    readGrid(data_ / "exampar0.dbf", 0, d.m, d.n);
    readGrid(shared_ / "exampar1.dbf", 1, a.nc, a.nr);
    ASSERT_FALSE(thick.empty());
    // The boundary labels of layer 1 (short name and kind letter), in the
    // table's order.
    std::map<Cell, std::vector<std::string>> boundary;
    {
        DBFHandle h = DBFOpen((data_ / "examrast.dbf").string().c_str(), "rb");
        ASSERT_NE(h, nullptr);
        const int fn = DBFGetFieldIndex(h, "NAME"), fl = DBFGetFieldIndex(h, "LUPE"), fi = DBFGetFieldIndex(h, "IS"),
                  fj = DBFGetFieldIndex(h, "JZ"), fm = DBFGetFieldIndex(h, "MG"), fa = DBFGetFieldIndex(h, "ART"),
                  fla = DBFGetFieldIndex(h, "LA");
        for (int r = 0; r < DBFGetRecordCount(h); ++r) {
            const int is = DBFReadIntegerAttribute(h, r, fi);
            if (is <= 0 || DBFReadIntegerAttribute(h, r, fm) != 1) continue;
            const std::string lupe = DBFReadStringAttribute(h, r, fl);
            const int grid = lupe.empty() || lupe[0] == ' ' || lupe[0] == '0' ? 0 : lupe[0] - '0';
            std::string name = FIXEDTEXT::trimRight(DBFReadStringAttribute(h, r, fn));
            name.erase(0, name.find_first_not_of(' '));
            std::string art = DBFReadStringAttribute(h, r, fa);
            if (art == "s" && DBFReadDoubleAttribute(h, r, fla) != 0.0) art = "-";
            boundary[{grid, is, DBFReadIntegerAttribute(h, r, fj)}].push_back(rightAligned(name, 3) + art);
        }
        DBFClose(h);
    }
    ASSERT_FALSE(boundary.empty());

    // The cell of a rectangle of the map (a global cell is 100 m wide,
    // the magnifier's a third of it).
    auto cellOf = [&](double x0, double x1, double y) -> Cell {
        const double x = (x0 + x1) / 2;
        if (x1 - x0 < 50.0) {
            const double mx0 = d.gx[static_cast<size_t>(a.i1)] / 100.0, my0 = d.gy[static_cast<size_t>(a.j1)] / 100.0;
            const double w = (d.gx[static_cast<size_t>(a.i2 + 1)] / 100.0 - mx0) / a.nc;
            return {1, static_cast<int>((x - mx0) / w) + 1, static_cast<int>((y - my0) / w) + 1};
        }
        int i = 1, j = 1;
        while (i < d.m && d.gx[static_cast<size_t>(i + 1)] / 100.0 < x) ++i;
        while (j < d.n && d.gy[static_cast<size_t>(j + 1)] / 100.0 < y) ++j;
        return {0, i, j};
    };
    std::map<Cell, std::string> labels;
    std::map<int32_t, std::set<Cell>> shaded;
    int32_t outlines = 0;
    for (const Drawn& e : map) {
        if (e.layer == "asci" && e.kind == 3 && e.np == 2) {
            labels[cellOf(e.x[0], e.x[1], e.y[0])] = e.text;
        } else if ((e.layer == "background" || e.layer == "bcground") && e.kind == 1 && e.np == 5) {
            shaded[e.colour].insert(cellOf(e.x[0], e.x[1], (e.y[0] + e.y[2]) / 2));
        } else if (e.layer == "local grid refinement" && e.np == 2) {
            ++outlines;
        }
    }
    // Every label: the bottom (thick cells: 6 characters and a blank),
    // then the boundary labels, each advancing by its length (4) while the
    // position is at most 28; global cells under the magnifier carry none.
    std::map<Cell, std::string> expected;
    for (const auto& [cell, text] : bottom) expected[cell] = text + " ";
    for (const auto& [cell, list] : boundary) {
        if (std::get<0>(cell) == 0 && std::get<1>(cell) >= a.i1 && std::get<1>(cell) <= a.i2 &&
            std::get<2>(cell) >= a.j1 && std::get<2>(cell) <= a.j2)
            continue;
        std::string& text = expected[cell];
        for (const std::string& l : list)
            if (static_cast<int>(text.size()) + 1 <= 28) text += l;
        if (text.size() > 32) text.resize(32);
    }
    size_t matched = 0;
    for (const auto& [cell, text] : expected) {
        const std::string want = FIXEDTEXT::trimRight(text);
        if (want.empty()) continue;
        const auto found = labels.find(cell);
        ASSERT_NE(found, labels.end()) << std::get<0>(cell) << " " << std::get<1>(cell) << " " << std::get<2>(cell);
        EXPECT_EQ(found->second, "\"" + std::string(FIXEDTEXT::fit(text, found->second.size() - 2)) + "\"");
        ++matched;
    }
    EXPECT_EQ(labels.size(), matched);
    // The extent colour on every thick cell of the layer, the marking colour
    // on every boundary cell.
    EXPECT_EQ(shaded[4], thick);
    std::set<Cell> marked;
    for (const auto& [cell, list] : boundary) marked.insert(cell);
    EXPECT_EQ(shaded[2], marked);
    // The magnifier's outline: its four edges.
    EXPECT_EQ(outlines, 4);
}

TEST_F(GeoparaExample, ThreeCellsEditedAtTheMousePointChangeExactlyTheirFields) {
    // The display fields in both tables of the map, added by GDAL as the
    // page shows it.
    const fs::path global = data_ / "exampar0.dbf", magnifier = shared_ / "exampar1.dbf";
    ASSERT_TRUE(OGRINFO::available());
    for (const auto& [table, name] : {std::pair{global, "exampar0"}, std::pair{magnifier, "exampar1"}})
        for (const char* field : {"w character(7)", "wexp character(3)", "colb character(2)", "cola character(2)",
                                  "asci character(32)"})
            ASSERT_TRUE(OGRINFO::sql(table, std::string("ALTER TABLE ") + name + " ADD COLUMN " + field,
                                     project_ / "ogrinfo.txt"))
                << fileContent(project_ / "ogrinfo.txt");
    const auto globalBefore = tooltables::readWithShapelib(global);
    const auto magnifierBefore = tooltables::readWithShapelib(magnifier);
    // A first map gives the pixels of the cells' centres.
    struct Edit {
        int grid, is, jz;
        std::string value, text;
        int32_t px = 0, py = 0;
        int32_t left = 0, right = 0, top = 0, bottom = 0;  // the cell's edges in pixels
    };
    std::vector<Edit> edits = {{0, 25, 25, "12.5", "A1"}, {0, 36, 30, "0.05", ""}, {1, 4, 7, "", "pit"}};
    // A first program run: the map of the cut-out (the 14 x 14 cells of
    // 100 m around the magnifier, typed into the limits dialog) gives the
    // pixels of the cells' centres. A second run draws the same map from
    // the same steps, then the three edits; Exit saves them.
    auto theCutOut = [&] {
        type(1108, "4592300");
        type(1109, "4593700");
        type(1111, "5712300");
        type(1112, "5713700");
        scriptMap(true);
    };
    inTheProgram([&] {
        theCutOut();
        look([&] {
            const GRID::GridDescription& d = GRID::gridDescription();
            const GRID::Magnifier& a = d.magnifier[1];
            for (Edit& e : edits) {
                double x = 0, y = 0;
                double half = 50.0;
                if (e.grid == 0) {
                    x = (d.gx[static_cast<size_t>(e.is)] + d.gx[static_cast<size_t>(e.is + 1)]) / 200.0;
                    y = (d.gy[static_cast<size_t>(e.jz)] + d.gy[static_cast<size_t>(e.jz + 1)]) / 200.0;
                } else {
                    const double x0 = d.gx[static_cast<size_t>(a.i1)] / 100.0,
                                 y0 = d.gy[static_cast<size_t>(a.j1)] / 100.0;
                    const double w = (d.gx[static_cast<size_t>(a.i2 + 1)] / 100.0 - x0) / a.nc;
                    x = x0 + (e.is - 0.5) * w;
                    y = y0 + (e.jz - 0.5) * w;
                    half = w / 2;
                }
                pixelOf(x, y, e.px, e.py);
                pixelOf(x - half, y + half, e.left, e.top);
                pixelOf(x + half, y - half, e.right, e.bottom);
            }
        });
    });
    GRID::resetPlanExtent();  // a new program run: the limits dialog again
    PLATFORM::Raster shown, redrawn;
    int32_t frameBottom = 0;  // the pixel row of the map frame's lower edge
    inTheProgram([&] {
        theCutOut();
        for (const Edit& e : edits) {
            // Control held, the left button pressed: the value dialog opens
            // on the press; the release follows once it is answered.
            window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft | PLATFORM::kStateControl, e.px, e.py);
            type(1256, e.value);
            type(1257, e.text);
            ok();
            window().mouse(PLATFORM::kMouseLeftUp, PLATFORM::kStateControl, e.px, e.py);
        }
        // The map drawn anew (View, Full map) shows the edited cells again.
        look([&] {
            shown = PLATFORM::snapshot();
            int32_t left = 0;
            pixelOf(TLV::DRAW.plan.xmin, TLV::DRAW.plan.ymin - TLV::DRAW.frameMargin, left, frameBottom);
        });
        window().menu(TLV::kMenuView, 1);
        look([&] { redrawn = PLATFORM::snapshot(); });
    });
    EXPECT_TRUE(tracebackNames().empty()) << ::testing::PrintToString(tracebackNames())
                                          << ::testing::PrintToString(boxTexts());
    // (The read-out line below the map's frame is blank after a redraw, and the
    // edges of an edited cell may fall on the other side of a line.)
    ASSERT_EQ(redrawn.width(), shown.width());
    // The edited map is a map: its blue cells, black frame and labels and
    // the red marks of the edited cells in the frame.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::Picture()
                                               .size(1024, 768)
                                               .background(xtest::kPageWhite, 200000)
                                               .colourIn(PLATFORM::rgb(0x00, 0x51, 0xFF), {200, 40, 825, 670}, 100000)
                                               .colour(xtest::kInkBlack, 15000)
                                               .colourIn(xtest::kMarkRed, {200, 40, 825, 670}, 500)
                                               .drawnIn({165, 5, 860, 730}, 250000)));
    auto onAnEdge = [&](int32_t i, int32_t j) {
        for (const Edit& e : edits) {
            const bool inside = i >= e.left - 2 && i <= e.right + 2 && j >= e.top - 2 && j <= e.bottom + 2;
            const bool core = i > e.left + 2 && i < e.right - 2 && j > e.top + 2 && j < e.bottom - 2;
            if (inside && !core) return true;
        }
        return false;
    };
    int64_t differing = 0;
    ASSERT_GT(frameBottom, 600);
    for (int32_t j = 0; j < frameBottom && j < shown.height(); ++j)
        for (int32_t i = 0; i < shown.width(); ++i)
            differing += !(redrawn.at(i, j) == shown.at(i, j)) && !onAnEdge(i, j);
    EXPECT_EQ(differing, 0) << "the edited cells are lost when the map is drawn anew";
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "savedmaps";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "geopara_edited_cells.png").string()));
    DOCPICTURE::expectShown(out / "geopara_edited_cells.png", "example/geopara_upper_aquifer_edited.png");
    // The edits of both tables are written at the end, as one set, and
    // each table is reported.
    EXPECT_TRUE(boxShown("exampar0.dbf... saved")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(boxShown("exampar1.dbf... saved"));

    // Every record read again: only the edited cells of layer 1 changed,
    // only in the fields given.
    const GRID::GridDescription& d = GRID::gridDescription();
    for (const auto& [table, before, grid, columns] :
         {std::tuple{global, globalBefore, 0, d.m + 1}, std::tuple{magnifier, magnifierBefore, 1, d.magnifier[1].nc + 1}}) {
        const auto after = tooltables::readWithShapelib(table);
        ASSERT_EQ(after.size(), before.size()) << table;
        int32_t changed = 0;
        for (size_t r = 0; r < after.size(); ++r) {
            tooltables::Row expected = before[r];
            const int is = std::stoi(before[r].at("is")), jz = std::stoi(before[r].at("jz")),
                      mg = std::stoi(before[r].at("mg"));
            for (const Edit& e : edits) {
                if (e.grid != grid || e.is != is || e.jz != jz || mg != 1) continue;
                if (e.value == "12.5") expected["w"] = "12.500";
                if (e.value == "0.05") {
                    expected["w"] = "5.0000";
                    expected["wexp"] = "-02";
                }
                expected["asci"] = e.text;
                ++changed;
            }
            EXPECT_EQ(after[r], expected) << table << " record " << r + 1;
        }
        EXPECT_EQ(changed, grid == 0 ? 2 : 1);
        (void)columns;
    }
}

TEST_F(GeoparaExample, CancelAndFailureEndTheRunWithNothingLeftShown) {
    // Cancel in the layer choice: a normal end.
    ok();      // the plan limits
    cancel();  // the layers
    EXPECT_EQ(run(), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(tracebackNames().empty());
    EXPECT_FALSE(TLV::MOUSE.parameterPick);
    EXPECT_TRUE(TLV::MOUSE.volumes.empty());
    // A magnifier table whose first record's column does not read: its
    // message, the run ended with the traceback, nothing left shown or
    // pickable.
    const fs::path table = shared_ / "exampar1.dbf";
    std::string bytes = fileContent(table);
    const size_t header = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    bytes.replace(header + 1 + 1, 4, "  x1");  // after the deletion flag and LUPE: IS
    writeBytes(table, std::vector<unsigned char>(bytes.begin(), bytes.end()));
    select(1169, 2);  // MGWL 1
    ok();
    select(1169, 2);  // zu
    ok();
    EXPECT_GT(run(), 0);
    EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"ascrda", "geopara"}));
    EXPECT_TRUE(boxShown("I/O-error during read"));
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(TLV::MOUSE.parameterPick);
    EXPECT_FALSE(TLV::MOUSE.volumesShown);
    EXPECT_TRUE(TLV::MOUSE.volumes.empty());
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

}  // namespace
