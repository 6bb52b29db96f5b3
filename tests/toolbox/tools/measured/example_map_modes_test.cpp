// The example's survey edited on the map in Orvantie, scripted through the
// menu in the headless window: three points deleted (a fourth chosen and
// taken back) reach the table in exactly their records, two marks reach
// rand, an outer and an inner polygon drawn and closed on their first
// points reach the contour files with those vertices, and a perturbation
// line drawn across the grid becomes a constraint of the next
// triangulation (no triangle side crosses it). The tables are read by
// shapelib, the line files by the independent reader.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "tests/support/picture_check.h"
#include "tests/support/block_walk.h"
#include "tests/support/example_tool_fixture.h"
#include "toolbox/graphics/isoblnwt.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "foundation/formats/lake_files_layout.h"
#include "tests/support/line_file_reader.h"
#include "toolbox/tools/measured/measured_install.h"
#include "toolbox/tools/measured/orvantie.h"
#include "toolbox/platform/plt_raster.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/base/tlv_screen.h"
#include "tests/support/tool_tables.h"

namespace {

// The example's parameter tables that Orvantie's menu offers, found where
// the engine finds them: exampar0.dbf in the data folder and the
// magnifier's exampar1.dbf in the shared database folder.
constexpr int32_t kExampleParameterTables = 2;

using namespace TLV;
namespace fs = std::filesystem;

constexpr double kX0 = 4591000.0, kY0 = 5711000.0;

class SurveyOnTheMap : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        MEASURED::install();
        TLV::dialogHooks().affirm = nullptr;
        PRIMITIVES.pause = [](float) {};
        table_ = project_ / "talveron" / "example" / "data" / "examsurv.dbf";
        std::string geoout;
        int32_t status = 0;
        ASSERT_TRUE(TLV::folderOf("geoout", geoout, status));
        out_ = fs::absolute(geoout);
        before_ = tooltables::readWithShapelib(table_);
        ASSERT_EQ(before_.size(), 129u);
    }
    // The menu's entry of the action code in the state the run shows.
    void chooseAction(int32_t code, int32_t triangulation = 7) {
        const auto items = mainMenu({true, true, triangulation, false, kExampleParameterTables, false, "exam"});
        const auto at = std::find_if(items.begin(), items.end(), [&](const MenuItem& i) { return i.code == code; });
        ASSERT_NE(at, items.end());
        select(1079, static_cast<int32_t>(at - items.begin()) + 1);
        ok();
    }
    // The record of the survey at (dx, dy) metres from the square's corner.
    int32_t recordAt(double dx, double dy) const {
        for (size_t r = 0; r < before_.size(); ++r)
            if (std::fabs(std::stod(before_[r].at("x")) - (kX0 + dx)) < 0.01 &&
                std::fabs(std::stod(before_[r].at("y")) - (kY0 + dy)) < 0.01)
                return static_cast<int32_t>(r + 1);
        ADD_FAILURE() << "no survey point at " << dx << ", " << dy;
        return 0;
    }
    void clickAt(double dx, double dy) {
        int32_t px = 0, py = 0;
        pixelOf(kX0 + dx, kY0 + dy, px, py);
        window().click(px, py);
    }
    // A command of the mode menu shown by a right click in the map.
    void modeMenu(int32_t entry) {
        int32_t px = 0, py = 0;
        pixelOf(0.5 * (DRAW.plan.xmin + DRAW.plan.xmax), 0.5 * (DRAW.plan.ymin + DRAW.plan.ymax), px, py);
        window().rightClick(px, py);
        check(entry, true);
        ok();
    }
    void runOrvantie() {
        std::vector<int64_t> a(200000), b(200000);
        const std::string file = FIXEDTEXT::fit(table_.string(), 256);
        ToolArguments args{file, "", a, b, {}, {}, {}};
        int32_t status = -1;
        ORVANTIE(args, status);
        shown_ = PLATFORM::snapshot();
        std::string said;
        for (const auto& t : boxTexts()) said += t + " | ";
        for (const auto& d : screen_->dialogs) said += d.question + " ? | ";
        for (const auto& d : window().shownDialogs)
            said += "[" + std::to_string(d.templateId) + " " + d.caption + " " + d.text(1051) + "] ";
        ASSERT_EQ(status, 0) << said;
        EXPECT_TRUE(window().scriptDone()) << said << " left: " << window().scriptLeft();
    }
    fs::path table_, out_;
    std::vector<tooltables::Row> before_;
    PLATFORM::Raster shown_;
};

// The vertices of a line file element as offsets from the square's corner.
std::vector<std::pair<double, double>> offsets(const LineElement& e) {
    std::vector<std::pair<double, double>> v;
    for (size_t k = 0; k < e.x.size(); ++k) v.emplace_back(e.x[k] - kX0, e.y[k] - kY0);
    return v;
}

// Whether the vertices hold the chosen ones in order, each further vertex
// on a side between two chosen ones.
bool holdsInOrder(const std::vector<std::pair<double, double>>& v, const std::vector<std::pair<double, double>>& chosen) {
    size_t c = 0;
    for (const auto& p : v) {
        if (c < chosen.size() && std::fabs(p.first - chosen[c].first) < 1e-3 && std::fabs(p.second - chosen[c].second) < 1e-3) {
            ++c;
            continue;
        }
        if (c == 0 || c >= chosen.size() + 1) return false;
        const auto& a = chosen[c - 1];
        const auto& b = chosen[c % chosen.size()];
        const double cross = (b.first - a.first) * (p.second - a.second) - (b.second - a.second) * (p.first - a.first);
        if (std::fabs(cross) > 1e-3 * std::hypot(b.first - a.first, b.second - a.second)) return false;
    }
    return c == chosen.size();
}

TEST_F(SurveyOnTheMap, DeletedAndMarkedPointsReachTheirRecords) {
    const std::vector<std::pair<double, double>> gone{{100, 100}, {800, 100}, {100, 800}};
    chooseAction(3);
    cancel();  // no topography layer (asked once in the run)
    look([this] {
        for (const auto& [dx, dy] : {std::pair{100.0, 100.0}, {800.0, 100.0}, {100.0, 800.0}, {900.0, 900.0}})
            clickAt(dx, dy);
        modeMenu(1074);  // undo: the fourth point back
        modeMenu(1073);  // save
        // The run starts again on the changed table: two marks.
        chooseAction(7);
        look([this] {
            clickAt(200, 900);
            clickAt(900, 200);
            modeMenu(1073);
            cancel();  // the menu again: leave
        });
    });
    runOrvantie();
    const auto after = tooltables::readWithShapelib(table_);
    ASSERT_EQ(after.size(), before_.size());
    std::vector<int32_t> deleted;
    for (const auto& [dx, dy] : gone) deleted.push_back(recordAt(dx, dy));
    const int32_t first = recordAt(200, 900), second = recordAt(900, 200);
    for (size_t r = 0; r < after.size(); ++r) {
        const auto record = static_cast<int32_t>(r + 1);
        SCOPED_TRACE(record);
        const bool isDeleted = std::find(deleted.begin(), deleted.end(), record) != deleted.end();
        EXPECT_EQ(after[r].at("del"), isDeleted ? "y" : before_[r].at("del"));
        // Marking clears rand and writes the codes of the marks.
        const std::string rand = tooltables::trimmed(after[r].at("rand"));
        EXPECT_EQ(rand, record == first ? "1" : record == second ? "2" : "");
        for (const char* field : {"punkt", "x", "y", "z", "pname", "com"}) EXPECT_EQ(after[r].at(field), before_[r].at(field));
    }
}

TEST_F(SurveyOnTheMap, DrawnPolygonsReachTheContourFiles) {
    const std::vector<std::pair<double, double>> outer{{100, 100}, {900, 100}, {900, 900}, {100, 900}};
    const std::vector<std::pair<double, double>> inner{{200, 200}, {800, 200}, {800, 800}};
    chooseAction(5);
    cancel();  // no topography layer
    screen_->answer(true);   // the first: an outer contour
    screen_->answer(false);  // the second: an inner one
    look([this, outer, inner] {
        for (const auto& [dx, dy] : outer) clickAt(dx, dy);
        clickAt(outer[0].first, outer[0].second);  // closed on its first point
        pressLabelled("Next");
        for (const auto& [dx, dy] : inner) clickAt(dx, dy);
        clickAt(inner[0].first, inner[0].second);
        pressLabelled("Save");
        cancel();
    });
    runOrvantie();
    // The survey's rim (from rand) stays the first outer contour; the one
    // drawn follows it.
    const LineFile con = readLineFile((out_ / "isoline" / "examsurv.con").string());
    ASSERT_EQ(con.elements.size(), 2u);
    auto ring = outer;
    ring.push_back(outer[0]);
    EXPECT_TRUE(holdsInOrder(offsets(con.elements[1]), ring));
    const LineFile cin = readLineFile((out_ / "isoline" / "examsurv.cin").string());
    ASSERT_EQ(cin.elements.size(), 1u);
    auto hole = inner;
    hole.push_back(inner[0]);
    EXPECT_TRUE(holdsInOrder(offsets(cin.elements[0]), hole));
    EXPECT_TRUE(boxShown("examsurv.con saved"));
    EXPECT_TRUE(boxShown("examsurv.cin saved"));
    const fs::path pictures = fs::path(VELDRA_TEST_OUTPUT) / "measured";
    fs::create_directories(pictures);
    // (The page's map of the polygons is the program's, in its own
    // start-up: toolbox_tools_measured_example_polygons_real_window_test.)
    EXPECT_TRUE(shown_.writePng((pictures / "survey_orvantie_polygons.png").string()));
}

TEST_F(SurveyOnTheMap, APerturbationLineConstrainsTheNextTriangulation) {
    // A line across the squares of the grid, against the diagonals the
    // triangulation chooses by itself: a line of the same direction that is
    // not drawn is crossed.
    const std::vector<std::pair<double, double>> line{{100, 700}, {300, 900}};
    const std::vector<std::pair<double, double>> undrawn{{600, 100}, {800, 300}};
    chooseAction(6);
    cancel();  // no topography layer
    look([this, line] {
        for (const auto& [dx, dy] : line) clickAt(dx, dy);
        modeMenu(1068);  // save
        chooseAction(8);
        cancel();  // no distance for cutting an outer contour
        cancel();  // leave
    });
    screen_->answer(false);  // no view of the triangles
    runOrvantie();
    const LineFile sto = readLineFile((out_ / "isoline" / "examsurv.sto").string());
    ASSERT_EQ(sto.elements.size(), 1u);
    const auto drawn = offsets(sto.elements[0]);
    ASSERT_GE(drawn.size(), 2u);
    EXPECT_NEAR(drawn.front().first, 100.0, 1e-3);
    EXPECT_NEAR(drawn.back().second, 900.0, 1e-3);
    LAKEFILES::Triangulation t;
    ASSERT_EQ(LAKEFILES::readTriangulation((out_ / "result" / "examsurv.tri").string(), t),
              LAKEFILES::TriangulationRead::kRead);
    const auto rows = tooltables::readWithShapelib(table_);
    auto at = [&](int32_t r) {
        return std::pair{std::stod(rows[static_cast<size_t>(r - 1)].at("x")) - kX0,
                         std::stod(rows[static_cast<size_t>(r - 1)].at("y")) - kY0};
    };
    // The sides of triangles that cross a line in its inside.
    auto side = [](std::pair<double, double> p, std::pair<double, double> q, std::pair<double, double> r) {
        return (q.first - p.first) * (r.second - p.second) - (q.second - p.second) * (r.first - p.first);
    };
    auto crossings = [&](const std::vector<std::pair<double, double>>& l) {
        const auto a = l[0], b = l[1];
        int32_t n = 0;
        for (const auto& c : t.corners)
            for (size_t k = 0; k < 3; ++k) {
                const auto p = at(c[k]), q = at(c[(k + 1) % 3]);
                const double s1 = side(a, b, p), s2 = side(a, b, q), s3 = side(p, q, a), s4 = side(p, q, b);
                if (s1 * s2 < -1e-6 && s3 * s4 < -1e-6) ++n;
            }
        return n;
    };
    EXPECT_EQ(crossings(line), 0);
    EXPECT_GT(crossings(undrawn), 0);
}

}  // namespace

namespace {

// "Display observation wells": the points by layer in <geotmp>/examsurv.peg
// (one layer element where the layer changes), the frame in .lin, shown in
// the viewer.
TEST_F(SurveyOnTheMap, TheMapOfThePoints) {
    chooseAction(2);
    cancel();  // no topography layer
    look([this] {
        shown_ = PLATFORM::snapshot();
        window().menu(kMenuFile, 4);  // Exit: the view and the tool
    });
    std::vector<int64_t> a(200000), b(200000);
    const std::string file = FIXEDTEXT::fit(table_.string(), 256);
    ToolArguments args{file, "", a, b, {}, {}, {}};
    int32_t status = -1;
    ORVANTIE(args, status);
    std::string said;
    for (const auto& t : boxTexts()) said += t + " | ";
    for (const auto& d : window().shownDialogs) said += "[" + std::to_string(d.templateId) + " " + d.caption + "] ";
    ASSERT_EQ(status, 0) << said;
    EXPECT_TRUE(window().scriptDone()) << said << " left: " << window().scriptLeft();
    std::string geotmp;
    ASSERT_TRUE(TLV::folderOf("geotmp", geotmp, status));
    const LineFile peg = readLineFile((fs::absolute(geotmp) / "examsurv.peg").string());
    int32_t layers = 0, points = 0;
    for (const auto& e : peg.elements) {
        if (e.kind == -1) {
            ++layers;
            EXPECT_EQ(FIXEDTEXT::trimRight(e.text), "observation wells");
        } else {
            ++points;
            EXPECT_EQ(e.np, 1);
        }
    }
    // All 129 points of the survey in one layer.
    EXPECT_EQ(layers, 1);
    EXPECT_EQ(points, 129);
    const LineFile lin = readLineFile((fs::absolute(geotmp) / "examsurv.lin").string());
    ASSERT_FALSE(lin.elements.empty());
    EXPECT_EQ(lin.elements.back().np, 5);
    // The points' symbols and names in black, the grey crosses of the
    // coordinate grid, inside the frame.
    EXPECT_TRUE(xtest::pictureHolds(shown_, xtest::screenPage(xtest::kToolMapFrame, 8000)
                                                .colourIn(xtest::kInkBlack, {240, 80, 785, 625}, 1000)
                                                .colourIn(xtest::kGridGrey, xtest::kToolMapInside, 500)));
}

}  // namespace

namespace {

// "Create a contour line" at 95 m after the triangulation: the pit's cone
// (rim 108.5 m, floor 78.5 m, 300 m radius) is cut at the ring of radius
// 300 (95 - 78.5) / 30 = 165 m; the water-surface outline carries the
// level and the table's name, its area near that of the circle (the
// survey's rings of 16, 12 and 8 points leave chords of up to 60 m).
TEST_F(SurveyOnTheMap, AContourLineOfTheTriangulatedSurvey) {
    chooseAction(8);
    cancel();                // no distance for an outer contour
    screen_->answer(false);  // no view of the triangles
    chooseAction(20, 17);
    type(1002, "95");
    ok();
    window().menu(kMenuFile, 4);  // the view left
    screen_->answer(true);        // save
    runOrvantie();
    const LineFile blh = readLineFile((out_ / "isoline" / "examsurv.blh").string());
    ASSERT_EQ(blh.elements.size(), 1u);
    const LineElement& ring = blh.elements[0];
    EXPECT_FLOAT_EQ(ring.value, 95.0f);
    EXPECT_EQ(FIXEDTEXT::trimRight(ring.text), "examsurv");
    EXPECT_EQ(ring.kind, 1);
    double a = 0.0, cx = 0.0, cy = 0.0;
    for (size_t k = 0; k + 1 < ring.x.size(); ++k) {
        a += (ring.x[k] - kX0) * (ring.y[k + 1] - kY0) - (ring.x[k + 1] - kX0) * (ring.y[k] - kY0);
        cx += ring.x[k] - kX0;
        cy += ring.y[k] - kY0;
    }
    a = std::fabs(a) / 2.0;
    const double r = std::sqrt(a / 3.14159265358979);
    EXPECT_GT(r, 140.0);
    EXPECT_LT(r, 175.0);
    // Around the pit's centre in the middle of the square.
    EXPECT_NEAR(cx / static_cast<double>(ring.x.size() - 1), 500.0, 25.0);
    EXPECT_NEAR(cy / static_cast<double>(ring.x.size() - 1), 500.0, 25.0);
}

}  // namespace

namespace {

// A line graphics file of one element (a line of two points, its value
// and text given), written by the tool box's writer as a layer file.
void layerFile(const fs::path& file, float value, const std::string& text, double x0, double y0, double x1,
               double y1) {
    fs::create_directories(file.parent_path());
    const double x[2] = {x0, x1}, y[2] = {y0, y1};
    int32_t pen = 1, status = 0;
    TLV::ISOBLNWT(file.string(), 2, pen, value, 3, 0, 0, text, x, y, status);
    TLV::ISOBLNWT(" ", 0, pen, 0.0f, 0, 0, 0, " ", {}, {}, status);
    ASSERT_EQ(status, 0) << file;
}

// The maps of the editing actions carry the layers of the run's files
// (action 3 here): the project's topography layer (isoline/example.top,
// copied into the temporary folder as the map's .top), the contour lines
// of the last contour action in the temporary folder when the user wants
// them ("Do you want to see contour lines"), the pit contours
// (isoline/examsurv.res) and the edits (isoline/examsurv.edt) of the
// output folder, and the 129 points; answered "no", the contour lines
// stay out.
TEST_F(SurveyOnTheMap, TheEditingMapsCarryTheirLayers) {
    std::string geotmp;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geotmp", geotmp, status));
    const fs::path tmp = fs::absolute(geotmp);
    layerFile(project_ / "isoline" / "example.top", -1.0e38f, "road", kX0, kY0 + 500.0, kX0 + 1000.0, kY0 + 500.0);
    layerFile(out_ / "isoline" / "examsurv.edt", -1.0e38f, "edited", kX0 + 100.0, kY0 + 900.0, kX0 + 900.0, kY0 + 900.0);
    for (const bool contours : {true, false}) {
        SCOPED_TRACE(contours ? "with the contour lines" : "without them");
        screen_->dialogs.clear();
        std::vector<std::string> texts;
        std::vector<float> values;
        int32_t points = 0;
        // Once the run has started (its start rebuilds the pit contours and
        // clears the temporary layers): the pit contours of the run and the
        // contour lines of a contour action of it, as the menu shows.
        look([&] {
            layerFile(out_ / "isoline" / "examsurv.res", 90.0f, "pit rim", kX0 + 300.0, kY0 + 300.0, kX0 + 700.0,
                      kY0 + 700.0);
            layerFile(tmp / "examsurv.lin", 95.5f, " ", kX0 + 200.0, kY0 + 100.0, kX0 + 200.0, kY0 + 900.0);
        });
        chooseAction(3);
        screen_->answer(contours);  // "Do you want to see contour lines"
        look([&] {
            std::span<double> xs, ys;
            int32_t size = 0, s = 0;
            ASSERT_TRUE(TLV::graphicBlock(xs, ys, size, s));
            xtest::forEachBlockElement(xs, ys, 5, [&](const TLV::BlockElement& e, std::span<const double>,
                                                     std::span<const double>) {
                const auto& [np, pen, value, first, second, kind, text] = e;
                if (kind == 2 && np == 1) ++points;
                if (np >= 2) {
                    texts.push_back(FIXEDTEXT::trimRight(text));
                    values.push_back(value);
                }
            });
            window().menu(kMenuFile, 4);  // Exit: the mode and the tool
        });
        runOrvantie();
        bool asked = false;
        for (const auto& d : screen_->dialogs) asked = asked || d.question.find("Do you want to see contour lines") == 0;
        EXPECT_TRUE(asked);
        auto has = [&](const std::string& t) { return std::find(texts.begin(), texts.end(), t) != texts.end(); };
        EXPECT_TRUE(has("road")) << "the topography layer";
        EXPECT_TRUE(fs::exists(tmp / "examsurv.top")) << "the map's topography layer file";
        EXPECT_TRUE(has("pit rim")) << "the pit contours";
        EXPECT_TRUE(has("edited")) << "the edits";
        EXPECT_EQ(std::find(values.begin(), values.end(), 95.5f) != values.end(), contours) << "the contour lines";
        EXPECT_EQ(points, 129);
    }
}

// The map of the points (action 2) holds the table's deleted points after
// the others, in their layer "well_delete", and shows the pit contours and
// the edits of the output folder, copied beside its layers for the view.
TEST_F(SurveyOnTheMap, TheMapOfThePointsAppendsTheDeletedOnes) {
    // One record of the table deleted, as a user marks it.
    const int32_t gone = recordAt(100.0, 100.0);
    {
        DBFHandle h = DBFOpen(table_.c_str(), "r+b");
        ASSERT_NE(h, nullptr);
        ASSERT_TRUE(DBFWriteStringAttribute(h, gone - 1, DBFGetFieldIndex(h, "DEL"), "y"));
        DBFClose(h);
    }
    layerFile(out_ / "isoline" / "examsurv.edt", -1.0e38f, "edited", kX0 + 100.0, kY0 + 900.0, kX0 + 900.0, kY0 + 900.0);
    // The pit contours of the run, once it has started.
    look([&] {
        layerFile(out_ / "isoline" / "examsurv.res", 90.0f, "pit rim", kX0 + 300.0, kY0 + 300.0, kX0 + 700.0,
                  kY0 + 700.0);
    });
    std::string geotmp;
    int32_t status = 0;
    ASSERT_TRUE(TLV::folderOf("geotmp", geotmp, status));
    const fs::path tmp = fs::absolute(geotmp);
    bool res = false, edt = false;
    LineFile peg;
    chooseAction(2);
    cancel();  // no topography layer
    look([&] {
        res = fs::exists(tmp / "examsurv.res");
        edt = fs::exists(tmp / "examsurv.edt");
        peg = readLineFile((tmp / "examsurv.peg").string());
        window().menu(kMenuFile, 4);  // Exit: the view and the tool
    });
    runOrvantie();
    EXPECT_TRUE(res) << "the pit contours beside the view's layers";
    EXPECT_TRUE(edt) << "the edits beside the view's layers";
    std::string layer;
    int32_t kept = 0, deleted = 0;
    bool deletedLast = true;
    for (const auto& e : peg.elements) {
        if (e.kind == -1) {
            layer = FIXEDTEXT::trimRight(e.text);
            continue;
        }
        if (layer == "well_delete") {
            ++deleted;
            EXPECT_NEAR(e.x[0], kX0 + 100.0, 1e-3);
            EXPECT_NEAR(e.y[0], kY0 + 100.0, 1e-3);
        } else {
            ++kept;
            deletedLast = deletedLast && deleted == 0;
        }
    }
    EXPECT_EQ(kept, 128);
    EXPECT_EQ(deleted, 1);
    EXPECT_TRUE(deletedLast) << "the deleted points after the others";
}

}  // namespace
