// Tool Tgb_fort on the bundled example, scripted on the headless window as a
// user runs it with a progress table of three dated outlines of a pit
// (mining_example.h): no topography layer, the notice that the example's
// boundary table has no field datum_tgb, then the plan. The plan shows the
// three outlines and the cells between them, the tables are written into
// the project's data folder (read back by shapelib), every changed cell lies
// between the outlines, and the boundary table is left as it was. The
// session calls the tool directly, without the program's start: it checks
// what the tool computes and draws, while the page's pictures come from
// the program's own start (example_real_window_test.cpp).
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/picture_check.h"
#include "tests/support/block_walk.h"
#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/display/isopshow.h"
#include "tests/support/mining_example.h"
#include "toolbox/tools/mining/mining_install.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "example/runprogram.h"
#include "toolbox/tools/mining/tgbforts.h"
#include "toolbox/base/tlv_questions.h"
#include "toolbox/util/tlv_geometry.h"
#include "tests/support/tool_tables.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;

struct Drawn {
    std::string layer;
    int32_t np = 0, kind = 0;
    std::vector<double> x, y;
    int32_t pen = 0, colour = 0;
};

class TgbfortExample : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        MINING::install();
        MINING::reset();
        data_ = project_ / "talveron" / "example" / "data";
        miningexample::writeProgressTable(data_ / "examtgbf.dbf");
    }
    std::vector<Drawn> drawn() {
        std::vector<Drawn> out;
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        EXPECT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 20, [&](const TLV::BlockElement& e, std::span<const double> x,
                                                   std::span<const double> y) {
            const size_t n = std::min<size_t>(static_cast<size_t>(std::max(e.np, 0)), x.size());
            out.push_back({FIXEDTEXT::trimRight(TLV::BLOCK.layer), e.np, e.kind,
                           std::vector<double>(x.begin(), x.begin() + static_cast<long>(n)),
                           std::vector<double>(y.begin(), y.begin() + static_cast<long>(n)), e.pen, e.colour});
        });
        return out;
    }
    fs::path data_;
};

TEST_F(TgbfortExample, ThePlanShowsTheOutlinesAndTheTablesHoldTheCellsBetweenThem) {
    const std::string boundary = fileContent(data_ / "examrabe.dbf");
    const fs::file_time_type boundaryTime = fs::last_write_time(data_ / "examrabe.dbf");
    cancel();  // no topography layer file
    std::vector<Drawn> plan;
    PLATFORM::Raster shown;
    look([&] {
        plan = drawn();
        shown = PLATFORM::snapshot();
    });
    window().menu(TLV::kMenuFile, 4);  // Exit
    int32_t status = -1;
    MINING::TGBFORTS(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("Field datum_tgb not found,")) << ::testing::PrintToString(boxTexts());
    // The plan: the excavated cells in orange and the dumped ones in green
    // beside them, the grey crosses, the black frame and outlines.
    EXPECT_TRUE(xtest::pictureHolds(shown, xtest::screenPage({240, 5, 785, 705}, 20000)
                                               .colourIn( PLATFORM::rgb(0xFF, 0x51, 0x00), {435, 200, 520, 510}, 5000)
                                               .colourIn( PLATFORM::rgb(0x51, 0xFF, 0x00), {490, 200, 600, 510}, 5000)
                                               .colourIn(xtest::kGridGrey, {270, 35, 755, 675}, 3000)));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "mining";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "tgbfort_example_plan.png").string()));

    // The three outlines, with their points, in the layer of their name.
    const auto& outlines = miningexample::outlines();
    std::vector<std::vector<double>> xs;
    int cells = 0;
    for (const Drawn& d : plan) {
        if (d.layer == "pit" && d.kind == 0) xs.push_back(d.x);
        if (d.kind == 1 && d.np == 5) ++cells;
    }
    ASSERT_EQ(xs.size(), outlines.size());
    for (size_t k = 0; k < outlines.size(); ++k) {
        ASSERT_EQ(xs[k].size(), outlines[k].points.size()) << k;
        for (size_t p = 0; p < xs[k].size(); ++p) EXPECT_DOUBLE_EQ(xs[k][p], outlines[k].points[p].first);
    }
    EXPECT_GT(cells, 0);

    // Every changed cell lies between two successive outlines and carries
    // the later outline's date.
    const auto parz = tooltables::readWithShapelib(data_ / "tgbfparz.dbf");
    ASSERT_FALSE(parz.empty());
    auto band = [&](size_t k, std::vector<double>& x, std::vector<double>& y) {
        for (const auto& p : outlines[k].points) {
            x.push_back(p.first);
            y.push_back(p.second);
        }
        for (auto it = outlines[k + 1].points.rbegin(); it != outlines[k + 1].points.rend(); ++it) {
            x.push_back(it->first);
            y.push_back(it->second);
        }
    };
    const GRID::GridDescription& d = GRID::gridDescription();
    for (const auto& r : parz) {
        const size_t k = r.at("datum") == "20160701" ? 0 : 1;
        ASSERT_TRUE(r.at("datum") == "20160701" || r.at("datum") == "20180101") << r.at("datum");
        std::vector<double> x, y;
        band(k, x, y);
        // The cell's size: 100 m, a third of it in the magnifier.
        double size = 100.0;
        if (r.at("lupe") == "1") {
            const GRID::Magnifier& a = d.magnifier[1];
            size = (d.gx[static_cast<size_t>(a.i2 + 1)] - d.gx[static_cast<size_t>(a.i1)]) / 100.0 / a.nc;
        }
        const double cx = std::stod(r.at("x")) + size / 2, cy = std::stod(r.at("y")) + size / 2;
        EXPECT_TRUE(TLV::INPOLYD(cx, cy, x, y, static_cast<int32_t>(x.size()))) << cx << " " << cy << " lupe " << r.at("lupe") << " " << r.at("is") << "/" << r.at("jz") << "/" << r.at("mg") << " " << r.at("datum");
        EXPECT_GE(std::stoi(r.at("is")), 1);
        EXPECT_LE(std::stoi(r.at("is")), d.m);
    }
    // Each boundary node excavated once: its three time-series records.
    const size_t nodes = tooltables::readWithShapelib(data_ / "tgbfrast.dbf").size();
    EXPECT_GT(nodes, 0u);
    EXPECT_EQ(tooltables::readWithShapelib(data_ / "tgbfrabe.dbf").size(), 3 * nodes);
    // No datum_tgb: the notice says that no update is made, and none is:
    // the boundary table as it was, not written again, and no .bak.
    EXPECT_EQ(fileContent(data_ / "examrabe.dbf"), boundary);
    EXPECT_EQ(fs::last_write_time(data_ / "examrabe.dbf"), boundaryTime);
    EXPECT_FALSE(fs::exists(data_ / "examrabe.dbf.bak"));
}

// A pit that starts beyond the model's west edge: the plan's window takes
// in the edge, which is drawn as the main grid's boundary line (width 4,
// colour 1, in the layer "locale grid refinement") where the inner grid
// lines are thin and of colour 9: the raster shows it down the whole
// window, and a raster without it (the plan before) fails.
TEST_F(TgbfortExample, ThePlanShowsTheMainGridsEdge) {
    const GRID::GridDescription* d = nullptr;
    miningexample::writeProgressTable(data_ / "examtgbf.dbf",
                                      {{"20150101", "85", {{4589800, 5712000}, {4589800, 5714000}}},
                                       {"20160701", "75", {{4590300, 5712000}, {4590300, 5714000}}}});
    cancel();  // no topography layer file
    std::vector<Drawn> plan;
    PLATFORM::Raster shown;
    int32_t edge[2] = {0, 0}, inner[2] = {0, 0}, top = 0, bottom = 0;
    auto pixel = [](double x, double y, int32_t& px, int32_t& py) {
        double wx = 0.0, wy = 0.0;
        PLATFORM::toPixel(x - TLV::DRAW.page.xmin, y - TLV::DRAW.page.ymin, wx, wy);
        px = PLATFORM::pixelOf(wx);
        py = PLATFORM::pixelOf(wy);
    };
    look([&] {
        plan = drawn();
        shown = PLATFORM::snapshot();
        d = &GRID::gridDescription();
        const double x0 = d->gx[1] / 100.0, x1 = d->gx[2] / 100.0;
        pixel(x0, 5713000.0, edge[0], edge[1]);
        pixel(x1, 5713000.0, inner[0], inner[1]);
        int32_t ignored = 0;
        pixel(x0, 5713900.0, ignored, top);
        pixel(x0, 5712100.0, ignored, bottom);
    });
    window().menu(TLV::kMenuFile, 4);  // Exit
    int32_t status = -1;
    MINING::TGBFORTS(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    ASSERT_NE(d, nullptr);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "mining";
    fs::create_directories(out);
    ASSERT_TRUE(shown.writePng((out / "tgbfort_plan_grid_edge.png").string()));
    // In the block: the edge at the main grid's first line, width 4, in the
    // layer of the English name.
    const double x0 = d->gx[1] / 100.0;
    bool edgeLine = false;
    for (const Drawn& e : plan)
        if (e.kind == 0 && e.np == 2 && e.x[0] == x0 && e.x[1] == x0) {
            EXPECT_EQ(e.layer, "locale grid refinement");
            EXPECT_EQ(e.pen, 4);
            EXPECT_EQ(e.colour, 1);
            edgeLine = true;
        }
    EXPECT_TRUE(edgeLine);
    // In the raster: the boundary line's colour in every row of the window
    // at the edge's column (within a pixel; the row numbers beside it begin
    // two pixels off) but where a row line crosses it; the first inner line
    // is drawn in colour 9.
    const PLATFORM::Pixel black = PLATFORM::paletteColour(TLV::screenSlot(1));
    const PLATFORM::Pixel grey = PLATFORM::paletteColour(TLV::screenSlot(9));
    ASSERT_LT(top, bottom);
    ASSERT_GT(inner[0], edge[0] + 3);
    int32_t rows = 0;
    for (int32_t y = top; y <= bottom; ++y) {
        bool line = false;
        for (int32_t x = edge[0] - 1; x <= edge[0] + 1; ++x)
            line = line || (x >= 0 && x < shown.width() && y >= 0 && y < shown.height() && shown.at(x, y) == black);
        // A row line of the grid, drawn after the column lines, crosses it.
        const bool crossed = shown.at(edge[0], y) == grey && shown.at(edge[0] + 3, y) == grey;
        if (line || crossed) ++rows;
    }
    const int32_t all = bottom - top + 1;
    EXPECT_EQ(rows, all) << rows << " of " << all;
    int32_t greyRows = 0;
    for (int32_t y = top; y <= bottom; ++y)
        for (int32_t x = inner[0] - 1; x <= inner[0] + 1; ++x)
            if (x >= 0 && x < shown.width() && shown.at(x, y) == grey) {
                ++greyRows;
                break;
            }
    EXPECT_GT(greyRows, 0);
}

// The progress table is looked for in the data folder, then in the shared
// database folder; in neither the tool ends with TALVERON 20 naming it.
TEST_F(TgbfortExample, TheProgressTableMayLieInTheSharedFolder) {
    const fs::path shared = project_ / "talveron" / "database";
    fs::rename(data_ / "examtgbf.dbf", shared / "examtgbf.dbf");
    cancel();                          // no topography layer file
    window().menu(TLV::kMenuFile, 4);  // Exit
    int32_t status = -1;
    MINING::TGBFORTS(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_FALSE(tooltables::readWithShapelib(data_ / "tgbfparz.dbf").empty());

    fs::remove(shared / "examtgbf.dbf");
    status = -1;
    MINING::TGBFORTS(status);
    EXPECT_GT(status, 0);
    EXPECT_EQ(tracebackNames(), (std::vector<std::string>{"tgbforts"}));
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxShown("examtgbf.dbf")) << ::testing::PrintToString(boxTexts());
}

// A second run asks before it replaces the tables of the first: No keeps
// every table as it was (and nothing is left beside them), Yes replaces
// all three.
TEST_F(TgbfortExample, TheTablesOfAnEarlierRunAreReplacedOnlyWhenTheUserSaysSo) {
    cancel();                          // no topography layer file
    window().menu(TLV::kMenuFile, 4);  // Exit
    int32_t status = -1;
    MINING::TGBFORTS(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    auto contents = [&] {
        std::map<std::string, std::string> out;
        for (const auto& e : fs::directory_iterator(data_)) out[e.path().filename().string()] = fileContent(e.path());
        return out;
    };
    // Other fronts: the pit dug 10 m deeper.
    std::string tgbf = fileContent(data_ / "examtgbf.dbf");
    for (const auto& [from, to] : {std::pair{"      65", "      55"}, std::pair{"      75", "      65"}}) {
        const size_t at = tgbf.find(from);
        ASSERT_NE(at, std::string::npos) << from;
        tgbf.replace(at, 8, to);
    }
    writeBytes(data_ / "examtgbf.dbf", std::vector<unsigned char>(tgbf.begin(), tgbf.end()));
    const auto before = contents();

    // The question closed without an answer: the tool ends there as
    // cancelled, without an error, and replaces nothing.
    cancel();  // "File tgbfparz.dbf exists, overwrite?"
    status = -1;
    MINING::TGBFORTS(status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_FALSE(boxShown("user abort")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(contents(), before);

    // No keeps the tables: a cancel, not an error, ended at the question
    // (the command line's "Cancelled at:" and exit code 3).
    TLV::QUESTIONS::clear();
    pressLabelled("No");  // "File tgbfparz.dbf exists, overwrite?"
    status = -1;
    MINING::TGBFORTS(status);
    EXPECT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_FALSE(boxShown("user abort")) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(tracebackNames().empty()) << ::testing::PrintToString(tracebackNames());
    EXPECT_EQ(TLV::QUESTIONS::note().errors, 0);
    EXPECT_EQ(TLV::QUESTIONS::cancelledAt(), "File tgbfparz.dbf exists, overwrite?");
    EXPECT_EQ(contents(), before);

    for (int k = 0; k < 3; ++k) pressLabelled("Yes");  // the three tables
    cancel();                                          // no topography layer file
    window().menu(TLV::kMenuFile, 4);                  // Exit
    status = -1;
    MINING::TGBFORTS(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_TRUE(window().scriptDone());
    const auto after = contents();
    for (const char* name : {"tgbfparz.dbf", "tgbfrast.dbf", "tgbfrabe.dbf"})
        EXPECT_NE(after.at(name), before.at(name)) << name;
}

// The changed project runs: the tool's time-dependent table put in place
// of the project's own (examparz.dbf, which the engine reads beside the
// global parameter table), the engine reads it without a complaint and
// runs the example to its end.
TEST_F(TgbfortExample, AnEngineRunOfTheChangedProjectStarts) {
    cancel();                          // no topography layer file
    window().menu(TLV::kMenuFile, 4);  // Exit
    int32_t status = -1;
    MINING::TGBFORTS(status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames());
    ASSERT_FALSE(tooltables::readWithShapelib(data_ / "tgbfparz.dbf").empty());
    fs::copy_file(data_ / "tgbfparz.dbf", data_ / "examparz.dbf");

    std::string error;
    const int code = regression::runProgram({VELDRA_PROGRAM, "run"}, project_, project_ / "mining_run.txt", error);
    const std::string console = fileContent(project_ / "mining_run.txt");
    EXPECT_EQ(code, 0) << error << console.substr(console.size() > 4000 ? console.size() - 4000 : 0);
    EXPECT_NE(console.find("examparz.dbf"), std::string::npos) << "the table is read";
    EXPECT_EQ(console.find("Warning"), std::string::npos) << console;
}

}  // namespace
