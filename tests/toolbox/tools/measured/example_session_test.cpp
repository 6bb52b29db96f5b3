// The example's survey of the terrain around an open pit opened with the
// measured-values tool Orvantie, triangulated through its menu and left:
// the triangle file, read back by the reader both programs share, tiles
// the survey's square (areas summed, the points read by shapelib), has the
// count Euler's relation gives, and equals the file the triangulation
// writes when called directly on the loaded points.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "foundation/formats/lake_files_layout.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/isorap.h"
#include "toolbox/tools/measured/orvantie.h"
#include "tests/support/picture_check.h"
#include "tests/support/doc_picture.h"
#include "tests/support/plot_readers.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/platform/plt_window.h"
#include "tests/support/survey_fixture.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/tool_tables.h"
#include "toolbox/tools/measured/triangel.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

// The example's survey: 92 points of the 1 km square (every 100 m,
// without the 29 inside the pit's rim), 37 of the pit (rings of 16, 12 and
// 8 and its floor); the square's 40 rim points are the outer contour.
class SurveyExample : public SurveyFixture {
  protected:
    // Orvantie on the table: Triangulation from the menu, no outer contour
    // cut from the cloud, the triangles
    // seen without names and values, File, Exit for the map and the tool,
    // the map not saved.
    void triangulateThroughTheMenu() {
        const auto items = mainMenu({true, true, 7, false, 0, false, "exam"});
        const auto at = std::find_if(items.begin(), items.end(), [](const MenuItem& i) { return i.code == 8; });
        ASSERT_NE(at, items.end());
        select(1079, static_cast<int32_t>(at - items.begin()) + 1);
        ok();
        cancel();  // no distance for cutting an outer contour: rand gives it
        screen_->answer(true);   // see the triangles
        screen_->answer(false);  // no point names
        screen_->answer(false);  // no values
        window().action([&] { title_ = PLATFORM::title(); });
        window().menu(kMenuFile, 4);  // Exit: the map and the tool
        cancel();                     // no save
        std::vector<int64_t> a(200000), b(200000);
        const std::string file = FIXEDTEXT::fit(table_.string(), 256);
        ToolArguments args{file, "", a, b, {}, {}, {}};
        int32_t status = -1;
        ORVANTIE(args, status);
        // The screen as the tool left it: the triangle view.
        shown_ = PLATFORM::snapshot();
        std::string shown;
        for (const auto& t : boxTexts()) shown += t + " | ";
        for (const auto& d : screen_->dialogs) shown += d.question + " ? | ";
        ASSERT_EQ(status, 0) << shown;
        EXPECT_TRUE(window().scriptDone()) << shown;
    }
    PLATFORM::Raster shown_;
    std::string title_;
};

TEST_F(SurveyExample, TriangulatedThroughTheMenu) {
    triangulateThroughTheMenu();
    const std::string tri = (out_ / "result" / "examsurv.tri").string();
    LAKEFILES::Triangulation t;
    ASSERT_EQ(LAKEFILES::readTriangulation(tri, t), LAKEFILES::TriangulationRead::kRead);
    // Euler: 2 n - 2 - h triangles of n = 129 points, h = 40 on the hull.
    EXPECT_EQ(t.head[0], 2 * 129 - 2 - 40);
    EXPECT_EQ(t.head[1], 129);
    ASSERT_EQ(t.corners.size(), static_cast<size_t>(t.head[0]));
    // The points by record number, read by shapelib.
    const auto rows = tooltables::readWithShapelib(table_);
    ASSERT_EQ(rows.size(), 129u);
    double area = 0.0;
    for (const auto& c : t.corners) {
        std::array<double, 3> x{}, y{};
        for (size_t k = 0; k < 3; ++k) {
            ASSERT_GE(c[k], 1);
            ASSERT_LE(c[k], 129);
            x[k] = std::stod(rows[static_cast<size_t>(c[k] - 1)].at("x"));
            y[k] = std::stod(rows[static_cast<size_t>(c[k] - 1)].at("y"));
        }
        const double a2 = (x[1] - x[0]) * (y[2] - y[0]) - (y[1] - y[0]) * (x[2] - x[0]);
        EXPECT_LT(a2, 0.0) << "not clockwise";
        area -= a2 / 2.0;
    }
    EXPECT_NEAR(area, 1.0e6, 1e-3);
    // The outer contour from the rand positions is now the layer file.
    EXPECT_TRUE(fs::exists(out_ / "isoline" / "examsurv.con"));
    // The window's title names the table the user opened, not the work
    // layer in tmp/ that the view is drawn from.
    EXPECT_TRUE(title_.ends_with("examsurv.dbf")) << title_;
    EXPECT_EQ(title_.find("examsurv.lin"), std::string::npos) << title_;
    // The black triangles and the red points inside the map's frame.
    EXPECT_TRUE(xtest::pictureHolds(shown_, xtest::screenPage(xtest::kToolMapFrame, 20000)
                                                .colourIn(xtest::kInkBlack, xtest::kToolMapInside, 8000)
                                                .colourIn(xtest::kMarkRed, {240, 80, 785, 625}, 1500)));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    // (The page's picture is the program's, from the tool list in its own
    // start-up: toolbox_tools_measured_example_real_window_test.)
    EXPECT_TRUE(shown_.writePng((pictures / "survey_orvantie_triangles.png").string()));

    // The triangulation called directly on the loaded points, with the
    // outer contour of the rand positions (its sides completed), writes
    // the same file.
    const std::string made = readText(tri);
    fs::remove(tri);
    fs::remove(out_ / "isoline" / "examsurv.con");
    MeasuredRun run;
    run.path = table_.string();
    run.dataSet = "examsurv";
    run.capacity = 129 + 100000;
    int32_t status = -1;
    loadMeasuredPoints(run, status);
    ASSERT_EQ(status, 0);
    PointArrays points{run.record, run.x, run.y, run.value, run.np, run.capacity, 0};
    std::vector<int32_t> work(run.contour.size(), 0);
    ISORAPOT(points, std::span<const int32_t>(run.contour).first(static_cast<size_t>(run.contour[0]) + 1), work,
             static_cast<int32_t>(work.size()), status);
    ASSERT_EQ(status, 0);
    std::copy(work.begin(), work.end(), run.contour.begin());
    TriangulationCall c = triangulationCall(run);
    screen_->answer(false);  // no view
    TRIANGEL(c, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readText(tri), made);
}

}  // namespace
