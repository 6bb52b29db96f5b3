// A head section of a confined model whose heads stand far above its top:
// 8 x 3 cells of 10 m in three layers of 10 m below a top at 0 m, given
// heads of 100 m and 90 m on the west and east faces of every layer, so
// that every layer holds h(x) = 100 m - x / 8 (x from the west face). The
// section along the middle row spans the layers' heights, -30 m to 0 m:
// the head line of layer 3 is drawn at its heads (a confined head is a
// head line) but lies above the window, and two lines of text at the
// window's upper left, in the group of the head lines, say so with the
// highest head drawn. The shapefile export, read back by GDAL, holds those
// lines in its layer h; its listing numbers the layers written without a
// gap and no box names a layer that is not written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/picture_check.h"
#include "tests/support/section_note.h"
#include "toolbox/graphics/graprim.h"
#include "tests/support/block_walk.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/section_trace.h"
#include "tests/support/traceback_names.h"
#include "tests/support/wide_grid_tool_fixture.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/tools/sections/geocut.h"

namespace {

namespace fs = std::filesystem;
using sectionnote::ShownSection;
using sectionnote::theNoteIsInsideAndClear;

// The trace along the middle row, inside the model.
constexpr double kFrom = 1.0, kTo = 79.0, kRow = 15.0;

double closedForm(double x) {
    return 100.0 - x / 8.0;
}

// The confined model of the given columns in a section along its middle
// row from kFrom to To.
template <int Columns, double To>
class ConfinedHeadsOf : public WideGridToolFixture {
  protected:
    widegrid::GridCase gridCase() const override {
        widegrid::GridCase c{Columns == 8 ? "ThreeRowsConfinedSaved" : "FortyColumnsConfinedSaved",
                             Columns, 3, 3, false, 1, Columns, false, 3, 3, 3};
        c.saved = true;
        return c;
    }
    void SetUp() override {
        WideGridToolFixture::SetUp();
        std::error_code ec;
        fs::create_directories(project_ / "isoline", ec);
        fs::create_directories(project_ / "tmp", ec);
        TLV::installAll();
        GEOISOL::toolServices().isopcut = sectiontrace::alongRow<kFrom, To, kRow>;
    }
    void TearDown() override {
        GEOISOL::toolServices().isopcut = nullptr;
        WideGridToolFixture::TearDown();
    }
};

using ConfinedHeads = ConfinedHeadsOf<8, kTo>;

TEST_F(ConfinedHeads, AHeadLineAboveTheWindowIsDrawnAndSaid) {
    scriptHeadSection(3);  // the piezometric head of layer 3
    std::vector<std::pair<double, double>> line;
    std::vector<std::pair<std::string, double>> texts;  // text and height
    double lowest = 1e38, highest = -1e38;              // the layers' drawing
    std::string fileLine;
    look([&] {
        std::span<double> xs, ys;
        int32_t size = 0, status = 0;
        ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
        xtest::forEachBlockElement(xs, ys, 40000, [&](const TLV::BlockElement& e, std::span<const double> x,
                                                      std::span<const double> y) {
            const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
            const auto n = static_cast<size_t>(e.np);
            if (layer == "h" && e.kind == 0)
                for (size_t k = 0; k < n; ++k) line.push_back({x[k], y[k]});
            if (layer == "h" && e.kind == 3)
                texts.push_back({FIXEDTEXT::trimRight(FIXEDTEXT::trimLeft(e.text)), y[0]});
            if (layer == "MGWL")
                for (size_t k = 0; k < n; ++k) {
                    lowest = std::min(lowest, y[k]);
                    highest = std::max(highest, y[k]);
                }
        });
    });
    window().menu(TLV::kMenuFile, 2);
    // While the section is shown (its save box open).
    look([&] { fileLine = TLV::screenFileName(); });
    type(1052, "conf.shp");
    ok();
    // The section's shapefile export: the window with h/s 1, not to be
    // changed, then the plot settings for shapefiles, not the map's
    // shapefile settings: labels unticked, coordinates ticked, "Save
    // changes" greyed.
    std::string exaggeration, labels, coordinates, title;
    bool exaggerationEnabled = true, labelled = true, withCoordinates = false, saveEnabled = true;
    look([&] {
        PLATFORM::Dialog& d = *window().openNow;
        exaggeration = FIXEDTEXT::trimRight(d.text(1141));
        exaggerationEnabled = d.enabled(1141);
    });
    ok();  // the window and exaggeration
    look([&] {
        PLATFORM::Dialog& d = *window().openNow;
        title = d.caption();
        labels = FIXEDTEXT::trimRight(d.text(1126));
        coordinates = FIXEDTEXT::trimRight(d.text(1127));
        labelled = d.checked(1126);
        withCoordinates = d.checked(1127);
        saveEnabled = d.enabled(1012);
    });
    ok();      // the shapefile settings
    cancel();  // the save box: done
    cancel();  // the kind menu: the end
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();

    EXPECT_EQ(exaggeration.substr(0, 1), "1") << exaggeration;
    EXPECT_NEAR(std::stod(exaggeration), 1.0, 1e-9) << exaggeration;
    EXPECT_FALSE(exaggerationEnabled);
    EXPECT_NE(title, "Setting for Shape-Export");
    EXPECT_EQ(labels, "Label contour lines");
    EXPECT_EQ(coordinates, "Output coordinates");
    EXPECT_FALSE(labelled);
    EXPECT_TRUE(withCoordinates);
    EXPECT_FALSE(saveEnabled);
    // The name of the page's file line and the window's title is the file
    // the save box proposes: the array and the layer (the trace has no name), not
    // the array alone.
    EXPECT_TRUE(fileLine.ends_with("isoline/h_202001.11_mg3.tlv")) << "[" << fileLine << "]";
    // The layers span -30 m to 0 m.
    EXPECT_NEAR(lowest, -30.0, 1e-6);
    EXPECT_NEAR(highest, 0.0, 1e-6);
    // The head line at the layer's heads, 90 m above the top: at the inner
    // cells' centres the closed form (stations from the trace's start).
    ASSERT_GE(line.size(), 2u);
    std::sort(line.begin(), line.end());
    const double shift = kFrom - line.front().first;
    for (double centre = 15.0; centre <= 65.0; centre += 10.0) {
        const auto above = std::lower_bound(line.begin(), line.end(), centre - shift,
                                            [](const auto& q, double s) { return q.first < s; });
        ASSERT_TRUE(above != line.begin() && above != line.end()) << centre;
        const auto below = above - 1;
        const double t = (centre - shift - below->first) / (above->first - below->first);
        EXPECT_NEAR((1.0 - t) * below->second + t * above->second, closedForm(centre), 1e-2) << centre;
    }
    double top = -1e38;
    for (const auto& p : line) top = std::max(top, p.second);
    // The two lines of the note inside the window, the highest head drawn
    // with two decimals: that of the first cell's centre, x = 5 m, 99.375 m
    // (the plan grid holds the cells' centre values; from the trace's start
    // to the first centre the line keeps the first).
    char expected[64];
    std::snprintf(expected, sizeof expected, "heads up to %.2f m", top);
    EXPECT_NEAR(top, closedForm(5.0), 1e-2);
    EXPECT_EQ(std::string(expected), "heads up to 99.38 m");
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_EQ(texts[0].first, "Head line above the window:");
    EXPECT_EQ(texts[1].first, expected);
    for (const auto& [text, y] : texts) {
        EXPECT_LT(y, 0.0) << text;
        EXPECT_GT(y, -30.0) << text;
    }

    // The export, its listing's shapefiles read by GDAL: the note's texts
    // as points of the layer h.
    ASSERT_TRUE(OGRINFO::available());
    const fs::path shl = project_ / "isoline" / "conf.shl";
    ASSERT_TRUE(fs::exists(shl)) << ::testing::PrintToString(boxTexts());
    std::ifstream listing(shl);
    std::string row, all;
    std::getline(listing, row);  // the heading
    std::vector<fs::path> files;
    while (std::getline(listing, row)) {
        const std::string name = FIXEDTEXT::trimRight(row.substr(0, std::min<size_t>(32, row.size())));
        if (name.find(".shp") != std::string::npos) files.push_back(shl.parent_path() / name);
    }
    ASSERT_FALSE(files.empty());
    // The listing names every layer written, numbered without a gap (the
    // frame of the drawing is no object without a layer), and the boxes
    // name no layer that is not written.
    int last = 0;
    bool self = false;
    for (const fs::path& f : files) {
        const std::string name = f.filename().string();
        const int number = std::stoi(name.substr(4, 2));
        EXPECT_TRUE(number == last || number == last + 1) << name;
        last = number;
        self = self || name.find("tlvself") != std::string::npos;
    }
    for (const std::string& box : boxTexts())
        EXPECT_TRUE(self || box.find("tlvself") == std::string::npos) << box;
    for (const fs::path& f : files) all += OGRINFO::read(f, project_ / "tmp" / "ogr.txt");
    for (const std::string& text : {std::string("Head line above the window:"), std::string(expected)}) {
        const size_t at = all.find("TEXT (String) = " + text);
        ASSERT_NE(at, std::string::npos) << text << "\n" << all.substr(0, 3000);
        const size_t feature = all.rfind("OGRFeature", at);
        ASSERT_NE(feature, std::string::npos);
        EXPECT_NE(all.substr(feature, at - feature).find("LAYER (String) = h\n"), std::string::npos)
            << all.substr(feature, at - feature + 80);
    }
}

// The same confined model, 40 cells long (400 m by 30 m), in a section
// with the kf labels at the exaggeration 3, whose window is flat: the
// note's lines at the size the window draws them lie inside the window
// and clear of the layers' labels, and every label stays drawn.
constexpr double kLongTo = 399.0;

using ConfinedHeadsLong = ConfinedHeadsOf<40, kLongTo>;

TEST_F(ConfinedHeadsLong, TheNoteLiesInsideTheWindowClearOfTheLabels) {
    select(1082, GEOISOL::kHeadSections);
    ok();
    select(1053, position("h", "h_202001.11"));
    ok();
    ok();             // the whole model
    select(1082, 1);  // labels: kf
    ok();
    type(1002, "3");  // exaggeration 3
    ok();
    select(1106, 3);  // the piezometric head of layer 3
    ok();
    cancel();  // "Color of velocity arrows": none
    PLATFORM::Raster shown;
    ShownSection section;
    look([&] {
        shown = PLATFORM::snapshot();
        section.take();
    });
    window().menu(TLV::kMenuFile, 4);  // Exit: the section and the tool
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GEOISOL::GEOISOL(w1, w2, 1500000, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
    ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();
    theNoteIsInsideAndClear(shown, section);
}

}  // namespace
