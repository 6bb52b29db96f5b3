// The contour graphic of scattered values through its driver, its dialogs
// scripted in the headless window, on a plane z = 0.005 (x - x0) (values
// near 0, where single precision holds the slope to 1e-6)
// sampled every 10 m on a square of 100 m (the neighbour table given, so
// that the lines are traced and iso-areas are offered): the gradient arrows
// point down the slope (west) with the label 1:200; the iso-areas and the
// iso-solids of a class file of two bands are strips of the exact area
// that together cover the triangulated square; the contour lines lie at
// their exact positions. The layer files are read back by the tests' own
// line file reader.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "tests/support/example_tool_fixture.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/dialog/getisyl.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/tools/measured/isohisol.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/orvantie.h"
#include "tests/support/scattered_grid.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

constexpr double kX0 = 4591000.0, kY0 = 5711000.0;

class ContourGraphic : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        MEASURED::install();
        TLV::dialogHooks().affirm = nullptr;
        int32_t status = 0;
        std::string folder;
        ASSERT_TRUE(TLV::folderOf("geoout", folder, status));
        iso_ = fs::absolute(folder) / "isoline";
        ASSERT_TRUE(TLV::folderOf("geotmp", folder, status));
        tmp_ = fs::absolute(folder);
        fs::create_directories(iso_);
        // The contour folder without the example's own line files, so that
        // the append list holds only the files of the test.
        for (const auto& entry : fs::directory_iterator(iso_))
            if (entry.path().extension() == ".lin") fs::remove(entry.path());
    }
    // Writes the contour options with the arrow colour and the kind of
    // areas, and the class file of two bands of 0.25 (colours 3 and 4,
    // pattern codes 10).
    void options(int32_t arrowColour, bool areas, bool solids) {
        OPTDLG::MeasuredContourOptions o;
        o.arrowColour = arrowColour;
        o.isoAreas = areas;
        o.isoSolids = solids;
        o.contourLines = !areas && !solids;
        o.database = true;
        o.topography = false;
        o.arrowLength = 10.0f;
        o.arrowSpacing = 20.0f;
        std::ofstream(iso_ / "orvantie.cfg", std::ios::binary) << OPTDLG::orvantieCfgText(true, o);
        std::ofstream(iso_ / "bands.czs") << "0 3 10 10\n0.25 4 10 10\n0.5 5 10 10\n";
    }
    void draw(ScatteredGrid& g, std::vector<double>& work, int32_t& status, int32_t menuCode = 16) {
        const std::vector<std::string> names(static_cast<size_t>(g.np), FIXEDTEXT::fit("P", 16));
        names_ = names;
        colours_.assign(static_cast<size_t>(g.np), 1);
        symbols_.assign(static_cast<size_t>(g.np), 1);
        numbers_.resize(static_cast<size_t>(g.np));
        for (int32_t k = 0; k < g.np; ++k) numbers_[static_cast<size_t>(k)] = k + 1;
        ScatteredContourRun r;
        r.menuCode = menuCode;
        r.tracing = true;
        r.np = g.np;
        r.ntri = g.ntri;
        r.xmin = kX0;
        r.xmax = kX0 + 100.0;
        r.ymin = kY0;
        r.ymax = kY0 + 100.0;
        r.dataSet = "plane";
        r.triangles = g.t;
        r.neighbours = g.neighbours;
        r.usable = g.usable;
        r.numbers = numbers_;
        r.x = g.x;
        r.y = g.y;
        r.value = g.z;
        r.names = names_;
        r.colour = colours_;
        r.symbol = symbols_;
        work.assign(400000, 0.0);
        r.workX = std::span<double>(work).first(200000);
        r.workY = std::span<double>(work).subspan(200000);
        r.labelX = r.workX;
        r.labelY = r.workY;
        // The graphic block as Orvantie's entry defines it.
        std::span<double> bx, by;
        int32_t size = 0;
        status = 0;
        ASSERT_TRUE(graphicBlock(bx, by, size, status));
        ISOHISOL(r, status);
        menuCode_ = r.menuCode;
    }
    // The levels from first to last by step in the level dialog.
    void levels(const char* first, const char* last, const char* step) {
        type(10841, first);
        type(1085, last);
        type(1086, step);
        ok();
    }
    // The contour lines of the line file: their levels in order, each
    // checked at x = x0 + 200 L.
    static std::vector<float> linesOf(const LineFile& f) {
        std::vector<float> out;
        for (const LineElement& e : f.elements) {
            if (e.kind != 0 || e.pen == 1) continue;
            out.push_back(e.value);
            for (double x : e.x) EXPECT_NEAR(x, kX0 + 200.0 * static_cast<double>(e.value), 1e-3) << e.value;
        }
        return out;
    }
    int32_t menuCode_ = 0;
    void display() {
        window().click(640, 400);
        screen_->answer(true);  // finish the view
        cancel();               // no other format
    }
    static ScatteredGrid plane() {
        return ScatteredGrid(10, 10.0, [](double x, double) { return 0.005 * (x - kX0); }, kX0, kY0);
    }
    // Taken about the origin of the square, so that the products stay small.
    static double shoelace(const LineElement& e) {
        double a = 0.0;
        for (size_t i = 0; i < e.x.size(); ++i) {
            const size_t j = (i + 1) % e.x.size();
            a += (e.x[i] - kX0) * (e.y[j] - kY0) - (e.x[j] - kX0) * (e.y[i] - kY0);
        }
        return std::fabs(a) / 2.0;
    }
    fs::path iso_, tmp_;
    std::vector<std::string> names_;
    std::vector<int8_t> colours_, symbols_;
    std::vector<int32_t> numbers_;
};

TEST_F(ContourGraphic, ArrowsOfAPlanePointDownTheSlope) {
    options(3, false, false);
    ScatteredGrid g = plane();
    ok();  // the options
    type(10841, "0.1");
    type(1085, "0.4");
    type(1086, "0.1");
    ok();
    display();
    std::vector<double> work;
    int32_t status = -1;
    draw(g, work, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    const LineFile arrows = readLineFile((tmp_ / "plane.arr").string());
    size_t count = 0;
    for (const LineElement& e : arrows.elements) {
        if (e.kind == -1) continue;
        ++count;
        EXPECT_EQ(FIXEDTEXT::trimRight(e.text), "1:200");
        EXPECT_EQ(e.colour, 3);
        const double ux = e.x[1] - e.x[0], uy = e.y[1] - e.y[0], l = std::hypot(ux, uy);
        EXPECT_NEAR(ux / l, -1.0, 1e-6);  // down the slope: west
        EXPECT_NEAR(uy, 0.0, 1e-6);
    }
    EXPECT_GT(count, 4u);
    // The contour lines: x = x0 + 200 L.
    const LineFile lines = readLineFile((tmp_ / "plane.lin").string());
    size_t drawn = 0;
    for (const LineElement& e : lines.elements) {
        if (e.kind != 0 || e.pen == 1) continue;
        ++drawn;
        for (double x : e.x) EXPECT_NEAR(x, kX0 + 200.0 * static_cast<double>(e.value), 1e-3) << e.value;
    }
    EXPECT_EQ(drawn, 4u);
    // The points layer: every point once.
    const LineFile peg = readLineFile((tmp_ / "plane.peg").string());
    size_t points = 0;
    for (const LineElement& e : peg.elements) points += e.kind == 2 ? 1 : 0;
    EXPECT_EQ(points, static_cast<size_t>(g.np));
}

TEST_F(ContourGraphic, BandsOfAreasAndSolidsCoverTheTriangulation) {
    for (bool areas : {true, false}) {
        options(0, areas, !areas);
        ScatteredGrid g = plane();
        ok();                          // the options
        type(1052, "bands.czs");       // the class file
        ok();
        if (areas) {
            type(1002, "8");  // the maximum of aggregations
            ok();
        }
        display();
        std::vector<double> work;
        int32_t status = -1;
        draw(g, work, status);
        ASSERT_EQ(status, 0) << areas;
        EXPECT_TRUE(window().scriptDone()) << areas;
        const LineFile f = readLineFile((tmp_ / "plane.bls").string());
        std::vector<double> band(2, 0.0);
        std::vector<std::string> layers;
        for (const LineElement& e : f.elements) {
            if (e.kind == -1) {
                layers.push_back(FIXEDTEXT::trimRight(e.text));
                continue;
            }
            ASSERT_EQ(e.kind, 1);
            ASSERT_TRUE(e.colour == 3 || e.colour == 4) << e.colour;
            EXPECT_EQ(e.pen, -10);
            band[static_cast<size_t>(e.colour - 3)] += shoelace(e);
        }
        // Two classes of a file of three: a layer per class.
        EXPECT_EQ(layers, (std::vector<std::string>{"isosolid_1", "isosolid_2"})) << areas;
        EXPECT_NEAR(band[0], 5000.0, 1e-2) << areas;
        EXPECT_NEAR(band[1], 5000.0, 1e-2) << areas;
        EXPECT_NEAR(band[0] + band[1], 100.0 * 100.0, 1e-2) << areas;
    }
}

// A line-type file with a row for 0.2 only: that level is drawn with its
// line code (2 below 11: line colour 4 + 11 x 2 = 26, pen 6, second
// attribute 2), every other level with line type 1 (pen 2, attribute 1).
TEST_F(ContourGraphic, ALevelWithoutALineTypeRowHasLineTypeOne) {
    options(0, false, false);
    std::ofstream(iso_ / "types.ltp") << "0.2 2\n";
    ScatteredGrid g = plane();
    ok();  // the options
    type(10841, "0.1");
    type(1085, "0.4");
    type(1086, "0.1");
    check(10752, true);  // a line-type file
    ok();
    type(1052, "types.ltp");
    ok();
    display();
    std::vector<double> work;
    int32_t status = -1;
    draw(g, work, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    const LineFile f = readLineFile((tmp_ / "plane.lin").string());
    size_t lines = 0;
    for (const LineElement& e : f.elements) {
        if (e.kind != 0 || e.pen == 1) continue;
        ++lines;
        const bool typed = std::abs(e.value - 0.2f) < 1e-6f;
        EXPECT_EQ(e.pen, typed ? 6 : 2) << e.value;
        EXPECT_EQ(e.style, typed ? 2 : 1) << e.value;
    }
    EXPECT_EQ(lines, 4u);
}

TEST_F(ContourGraphic, LinesAppendedToAStoredLineFile) {
    options(0, false, false);
    ScatteredGrid g = plane();
    ok();
    levels("0.1", "0.4", "0.1");
    display();
    std::vector<double> work;
    int32_t status = -1;
    draw(g, work, status);
    ASSERT_EQ(status, 0);
    // The graphic kept in the contour folder under a name of its own case.
    fs::copy_file(tmp_ / "plane.lin", iso_ / "Plane_Stored.lin");
    const auto stored = fs::file_size(iso_ / "Plane_Stored.lin");
    // "Append contour lines": the list of the folder's line files, its
    // first (and only) name taken; the levels between.
    ok();
    ok();
    levels("0.15", "0.35", "0.1");
    display();
    draw(g, work, status, 17);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(traceback());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(menuCode_, 17);
    const LineFile f = readLineFile((tmp_ / "plane.lin").string());
    size_t frames = 0, layers = 0;
    for (const LineElement& e : f.elements) {
        frames += e.pen == 1 && e.x.size() == 5 ? 1 : 0;
        layers += e.kind == -1 && FIXEDTEXT::trimRight(e.text) == "contour line" ? 1 : 0;
    }
    EXPECT_EQ(frames, 1u);
    EXPECT_EQ(layers, 2u);
    EXPECT_EQ(linesOf(f), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, 0.15f, 0.25f, 0.35f}));
    EXPECT_EQ(fs::file_size(iso_ / "Plane_Stored.lin"), stored);  // the stored file as it was
}

TEST_F(ContourGraphic, AppendingToAFileWithoutAFrameIsRefused) {
    options(0, false, false);
    ScatteredGrid g = plane();
    // A stored line file whose first element is a line.
    {
        int32_t pen = 2, status = 0;
        const std::array<double, 2> x{kX0, kX0 + 10}, y{kY0, kY0 + 10};
        ISOBLNWT((iso_ / "noframe.lin").string(), 2, pen, 1.0f, 1, 1, 0, " ", x, y, status);
        ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    ok();  // the list: noframe.lin
    ok();  // the options
    levels("0.1", "0.4", "0.1");
    std::vector<double> work;
    int32_t status = -1;
    draw(g, work, status, 17);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("I/O-error during read")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(traceback(), (std::vector<std::string>{"isohisol"}));
}

TEST_F(ContourGraphic, AppendingWithoutAStoredLineFileBuildsAnew) {
    options(0, false, false);
    ScatteredGrid g = plane();
    ok();  // the options (no list: the folder holds no line file)
    levels("0.1", "0.4", "0.1");
    display();
    std::vector<double> work;
    int32_t status = -1;
    draw(g, work, status, 17);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(menuCode_, 16);
    EXPECT_EQ(linesOf(readLineFile((tmp_ / "plane.lin").string())), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

}  // namespace
