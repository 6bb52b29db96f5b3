// The contour map tool on the whole run of a model of 127 layers, the most
// the cell index numbers: a row of 8 cells of 10 m from x = 0, each layer
// 10 m thick below a top at 0 m (the bottom of layer p at -10 p m), the
// given heads of 100 m and 90 m on the west and east faces of every layer
// and one of the closed form in every cell between them, each raised by
// 0.1 m a layer, so that layer p holds h(x) = 100 m + 0.1 p m - x / 8. A
// session on the headless window draws the deepest layers, 102, 103, 120
// and 127:
//   - a contour map of the layer's heads, the level L at x = 8 (100 m +
//     0.1 p m - L), 0.8 m from where the layer above draws it;
//   - a head section along the row, whose piezometric line passes through
//     the layer's closed form at the centres of the inner cells; in a range
//     of layers each layer's line carries its layer's number.
// A random walk in a model of 127 layers, read back by the contour tool.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/block_walk.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/saved_array.h"
#include "tests/support/section_exports.h"
#include "tests/support/section_trace.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/traceback_names.h"
#include "tests/support/wide_grid_tool_fixture.h"
#include "toolbox/display/isopshow.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/tools/contour/geoisol.h"
#include "toolbox/tools/contour/geoisol_services.h"
#include "toolbox/tools/contour/isorwalk.h"
#include "toolbox/tools/gis/tlvother.h"
#include "toolbox/tools/sections/geocut.h"

namespace {

namespace fs = std::filesystem;

constexpr double kLength = 80.0, kRow = 5.0, kStep = 0.1;
// The section's trace, inside the row.
constexpr double kFrom = 1.0, kTo = 79.0;

// The head of layer p at x.
double closedForm(int32_t p, double x) {
    return 100.0 + kStep * p - x / 8.0;
}

class DeepLayers : public WideGridToolFixture {
  protected:
    // The window's letter width at the screen text size 6, a section of
    // all layers at the exaggeration 1: 6/7 of 6 x 1300 m / 768 pixels.
    static constexpr double kSmallLetter = 6.0 / 7.0 * 6.0 * 1300.0 / 768.0;
    widegrid::GridCase gridCase() const override {
        widegrid::GridCase c{"HundredTwentySevenLayersSaved", 8, 1, 127, false, 1, 8, false, 3, 3, 3};
        c.saved = true;
        c.layerStep = kStep;
        return c;
    }
    void SetUp() override {
        WideGridToolFixture::SetUp();
        std::error_code ec;
        fs::create_directories(project_ / "isoline", ec);
        fs::create_directories(project_ / "tmp", ec);  // the map's layer files
        // Every part the program installs at its start: the map is drawn
        // as the program draws it.
        TLV::installAll();
        GEOISOL::toolServices().isopcut = sectiontrace::alongRow<kFrom, kTo, kRow>;
    }
    void TearDown() override {
        GEOISOL::toolServices().isopcut = nullptr;
        WideGridToolFixture::TearDown();
    }
    void runTool() {
        std::vector<double> w1(1500000), w2(1500000);
        int32_t status = -1;
        GEOISOL::GEOISOL(w1, w2, 1500000, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts()) << ::testing::PrintToString(tracebackNames());
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft();
    }
};

// The map of the heads of one layer, or of the layers from the first to
// the second (the heads of the end of each stack), each level at the place
// of that layer's closed form; each map in a session of its own.
class DeepLayerMaps : public DeepLayers, public testing::WithParamInterface<std::pair<int32_t, int32_t>> {};

TEST_P(DeepLayerMaps, TheMapOfEachDeepLayerDrawsItsHeads) {
    const auto [p, q] = GetParam();
    window().shownDialogs.clear();
    // The map's layer file is this map's own, none of the map before.
    std::error_code ec;
    fs::remove(project_ / "tmp" / "iso.lin", ec);
    select(1082, GEOISOL::kHeads);
    ok();
    select(1053, position("h", "h_202001.11"));
    ok();
    ok();  // the map in metres, not centimetres
    ok();  // the limits: the whole model
    select(1106, 1);  // the heads themselves
    ok();
    ok();  // the contour options as they are
    ok();  // and once more, shown again with the arrows' spacing the map takes
    select(1106, p);
    if (q != 0) select(1106, q);
    ok();
    type(10841, "90");
    type(1085, "120");
    type(1086, "1");
    ok();
    LineFile lines;
    look([&] { lines = readLineFile((project_ / "tmp" / "iso.lin").string()); });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "deep" + std::to_string(p) + "_" + std::to_string(q) + ".tlv");
    ok();
    cancel();  // "Do you want to see the graphics once again?" no
    cancel();  // the field dialog: the next pass
    cancel();  // the isoline type: the end
    runTool();
    // The layer dialog offered every layer of the model, the chosen
    // one at its place.
    bool offered = false;
    for (const auto& d : window().shownDialogs) {
        const std::vector<std::string> items = d.items(1106);
        if (d.text(1102) == "Select MGWL" && items.size() == 127u &&
            FIXEDTEXT::trimRight(items[static_cast<size_t>(p - 1)]) == "MGWL" + std::to_string(p))
            offered = true;
    }
    EXPECT_TRUE(offered) << "no layer dialog offering the layer";
    // The map shows the heads of one layer: the chosen one, or of a
    // range the layer at one end of its stacks. The levels are the
    // whole metres between the heads of its first and its last cell;
    // three cells and more from the faces each line stands at its
    // place (nearer, the map's edge nodes bend it), within the model.
    std::vector<const LineElement*> drawn;
    for (const LineElement& e : lines.elements)
        if (e.kind == 0 && e.np >= 2 && e.value > -1e37f) drawn.push_back(&e);
    const auto showsLayer = [&](int32_t shown, std::string& why) {
        const double top = 100.0 + kStep * shown;
        std::set<int> levels, expected;
        for (int L = static_cast<int>(std::floor(closedForm(shown, 75.0))) + 1; L < closedForm(shown, 5.0); ++L)
            expected.insert(L);
        for (const LineElement* e : drawn) {
            const double L = e->value;
            if (std::fabs(L - std::round(L)) > 1e-3) why += " a level of " + std::to_string(L);
            levels.insert(static_cast<int>(std::lround(L)));
            const double place = 8.0 * (top - L);
            const bool inner = std::min(place, kLength - place) >= 30.0;
            for (size_t k = 0; k < e->x.size(); ++k) {
                if ((inner && std::fabs(e->x[k] - place) > 0.05) || e->x[k] < -1e-6 || e->x[k] > kLength + 1e-6)
                    why += " level " + std::to_string(L) + " at " + std::to_string(e->x[k]);
            }
        }
        if (levels != expected) why += " levels " + ::testing::PrintToString(levels);
        return why.empty();
    };
    std::string why, whyEnd;
    const bool shown = showsLayer(p, why) || (q != 0 && showsLayer(q, whyEnd));
    EXPECT_TRUE(shown) << "layer " << p << ":" << why << "; layer " << q << ":" << whyEnd;
}

INSTANTIATE_TEST_SUITE_P(Layers, DeepLayerMaps,
                         testing::Values(std::pair{102, 0}, std::pair{103, 0}, std::pair{120, 0}, std::pair{127, 0},
                                         std::pair{102, 103}, std::pair{120, 127}),
                         [](const testing::TestParamInfo<std::pair<int32_t, int32_t>>& info) {
                             return "Layer" + std::to_string(info.param.first) +
                                    (info.param.second != 0 ? "To" + std::to_string(info.param.second) : "");
                         });

// The map of the heads minus the bottom of their layer ("MGWL-bottom") of
// layer 2 and of deep layers: layer p's bottom lies at -10 p m, so that its
// difference is 100 m + 10.1 p m - x / 8, from 100 m + 10.1 p m - 9.375 m
// in the last cell's centre to 100 m + 10.1 p m - 0.625 m in the first's,
// each layer's own, 10.1 m above the layer before. The level dialog offers
// the range of the layer's difference, and each level is drawn at its
// place; each map in a session of its own.
class DeepLayerBottoms : public DeepLayers, public testing::WithParamInterface<int32_t> {};

TEST_P(DeepLayerBottoms, TheHeadsMinusTheLayersBottomAreTheLayersOwn) {
    const int32_t p = GetParam();
    window().shownDialogs.clear();
    std::error_code ec;
    fs::remove(project_ / "tmp" / "iso.lin", ec);
    const double top = 100.0 + 10.1 * p;  // the difference at the west face
    select(1082, GEOISOL::kHeads);
    ok();
    select(1053, position("h", "h_202001.11"));
    ok();
    ok();  // in metres
    ok();  // the whole model
    select(1106, 1);  // the heads
    select(1106, 3);  // minus MGWL-bottom
    ok();
    ok();  // the contour options as they are
    ok();
    select(1106, p);
    ok();
    const int lowest = static_cast<int>(std::floor(top - 9.375)),
              highest = static_cast<int>(std::ceil(top - 0.625));
    type(10841, std::to_string(lowest));
    type(1085, std::to_string(highest));
    type(1086, "1");
    ok();
    LineFile lines;
    look([&] { lines = readLineFile((project_ / "tmp" / "iso.lin").string()); });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "bottom" + std::to_string(p) + ".tlv");
    ok();
    cancel();  // not once again
    cancel();  // the field dialog: the next pass
    cancel();  // the isoline type: the end
    runTool();
    // The range the level dialog offered: the whole metres about the
    // layer's difference in the cells' centres, never another layer's.
    bool offered = false;
    for (const auto& d : window().shownDialogs) {
        const std::string low = FIXEDTEXT::trimRight(d.text(10841)), high = FIXEDTEXT::trimRight(d.text(1085));
        if (low.empty() || high.empty()) continue;
        offered = true;
        EXPECT_EQ(std::stod(low), lowest) << low << " to " << high;
        EXPECT_EQ(std::stod(high), highest) << low << " to " << high;
    }
    EXPECT_TRUE(offered) << "no level dialog";
    std::set<int> levels, expected;
    for (int L = static_cast<int>(std::floor(top - 9.375)) + 1; L < top - 0.625; ++L) expected.insert(L);
    for (const LineElement& e : lines.elements) {
        if (e.kind != 0 || e.np < 2 || e.value < -1e37f) continue;
        const double L = e.value;
        EXPECT_NEAR(L, std::round(L), 1e-3);
        levels.insert(static_cast<int>(std::lround(L)));
        const double place = 8.0 * (top - L);
        if (std::min(place, kLength - place) < 30.0) continue;
        for (const double x : e.x) EXPECT_NEAR(x, place, 0.05) << "level " << L;
    }
    EXPECT_EQ(levels, expected);
}

INSTANTIATE_TEST_SUITE_P(Layers, DeepLayerBottoms, testing::Values(2, 3, 99, 100, 102, 120, 127),
                         [](const testing::TestParamInfo<int32_t>& info) { return "Layer" + std::to_string(info.param); });

// The head section of one deep layer, and of the range 102 to 103: each
// piezometric line carries its layer and follows the closed form.
TEST_F(DeepLayers, TheHeadSectionOfEachDeepLayerIsThatLayers) {
    struct Case {
        int32_t first, second;
        std::set<int> lines;  // the layers of the lines drawn (-1: one layer, no number)
    };
    const Case cases[] = {{102, 0, {-1}}, {103, 0, {-1}}, {120, 0, {-1}}, {127, 0, {-1}}, {102, 103, {102, 103}},
                          {120, 127, {120, 121, 122, 123, 124, 125, 126, 127}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        scriptHeadSection(c.first, c.second);
        std::map<int, std::vector<std::pair<double, double>>> drawn;  // by the line's value
        std::vector<double> bottom;
        look([&] {
            std::span<double> xs, ys;
            int32_t size = 0, status = 0;
            ASSERT_TRUE(DISPLAY::graphicBlock(xs, ys, size, status));
            xtest::forEachBlockElement(xs, ys, 2000, [&](const TLV::BlockElement& element, std::span<const double> x,
                                                         std::span<const double> y) {
                const std::string layer = FIXEDTEXT::trimRight(TLV::BLOCK.layer);
                if (element.kind != 0 || element.np < 2) return;
                const auto n = static_cast<size_t>(element.np);
                if (layer == "h") {
                    const int v = element.value < -1e37f ? -1 : static_cast<int>(std::lround(element.value));
                    for (size_t k = 0; k < n; ++k) drawn[v].push_back({x[k], y[k]});
                }
                if (layer == "Bottom") bottom.insert(bottom.end(), y.begin(), y.begin() + n);
            });
        });
        window().menu(TLV::kMenuFile, 2);
        type(1052, "cut" + std::to_string(c.first) + ".lin");
        ok();
        ok();      // the window and exaggeration as they are
        cancel();  // the save box: done
        cancel();  // the kind menu: the end
        runTool();
        std::set<int> layers;
        for (const auto& [v, points] : drawn) layers.insert(v);
        EXPECT_EQ(layers, c.lines);
        // The model's bottom, that of layer 127, sets the exaggeration.
        ASSERT_FALSE(bottom.empty());
        const double exaggeration = -*std::min_element(bottom.begin(), bottom.end()) / 1270.0;
        ASSERT_GT(exaggeration, 0.0);
        for (const auto& [v, points] : drawn) {
            ASSERT_GE(points.size(), 2u);
            // At the centres of the inner cells (15 m to 65 m) the line
            // passes through the closed form; stations from the trace's
            // start.
            const double shift = kFrom - points.front().first;
            for (double centre = 15.0; centre <= 65.0; centre += 10.0) {
                const auto above = std::lower_bound(points.begin(), points.end(), centre - shift,
                                                    [](const auto& q, double s) { return q.first < s; });
                ASSERT_TRUE(above != points.begin() && above != points.end()) << centre;
                const auto below = above - 1;
                const double t = (centre - shift - below->first) / (above->first - below->first);
                const double h = ((1.0 - t) * below->second + t * above->second) / exaggeration;
                EXPECT_NEAR(h, closedForm(v < 0 ? c.first : v, centre), 1e-2) << "layer " << v << " at " << centre;
            }
        }
    }
}

// The head section of layers 120 to 127, exaggerated twice, saved as a
// line file and exported from it by Tlvtogis through its save-as box: the
// DXF rebuilt at the exaggeration 5 typed in its questions, the DGN at the
// 1 it proposes. Read back by ezdxf and GDAL, each holds the window's
// drawing (the DXF at 2.5 times its heights, the DGN at half of them): the
// columns of all 127 layers, each cell's
// layer p between -10 p m and -10 (p - 1) m (-50 p and -50 (p - 1) in the
// DXF), the terrain at 0 m and the bottom of layer 127 at -1270 m (-6350
// in the DXF); the head lines of 100 m + 0.1 p m - x / 8 stand above the
// section's top at 0 m, outside its frame, in the window as in the files.
// Their note ("Head line above the window: ...", 27 letters) has 25.7 m
// of the section's 78 m: the window's letters leave it out, and so does
// every file, though at 1:500 the file's own letters would fit it. The
// window's letters by hand: the section's 2540 m, rounded to 2600 m, in
// the headless window's 768 pixels at the screen text size 12 give
// letters 40.6 m high and 6/7 of that, 34.8 m, wide.
TEST_F(DeepLayers, TheSavedHeadSectionExportedHoldsEveryLayer) {
    ASSERT_TRUE(OGRINFO::available());
    scriptHeadSection(120, 127, "2");
    SECTIONEXPORTS::Drawing block;
    const double letter = 6.0 / 7.0 * 12.0 * 2600.0 / 768.0;
    look([&] { block = SECTIONEXPORTS::drawingOfBlock(); });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "deep.lin");
    ok();
    ok();      // the window and exaggeration as they are
    cancel();  // the save box: done
    cancel();  // the kind menu: the end
    runTool();
    ASSERT_EQ(block.layers["h"].lines.size(), 8u);
    ASSERT_DOUBLE_EQ(block.y0, -2540.0);
    ASSERT_DOUBLE_EQ(block.y1, 0.0);
    ASSERT_EQ(block.layers["h"].texts.size(), 2u);  // the note's two lines
    const SECTIONEXPORTS::Drawing drawn = SECTIONEXPORTS::shownWith(block, letter);
    EXPECT_TRUE(drawn.layers.at("h").texts.empty());
    type(1052, "deep.dxf");
    ok();
    type(1141, "5");
    ok();  // the window and exaggeration 5
    // At 1:500, at which the file's letters of 0.875 m would fit the head
    // lines' note.
    select(1117, 1);
    type(1115, "500");
    ok();
    ok();  // the settings shown again with the plot's size at that scale
    type(1052, (project_ / "isoline" / "deep.lin").string());  // the next graphic: the same again
    ok();
    type(1052, "deep.dgn");
    ok();
    ok();      // the window and exaggeration (1 proposed)
    ok();      // the DGN settings
    ok();      // the levels stay (no)
    cancel();  // dgncolor.tab is not edited (no)
    cancel();  // the next graphic: the end
    const fs::path folder = project_ / "isoline";
    std::string file = (folder / "deep.lin").string();
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GIS::TLVTOGIS(file, w1, w2, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    // The letters the loaded section is exported by: the window's.
    EXPECT_NEAR(TLV::DRAW.fitLetterWidth, letter, 1e-3 * letter);

    bool tabled = false;
    const std::vector<SECTIONEXPORTS::DxfEntity> entities =
        SECTIONEXPORTS::dxfEntities(SECTIONEXPORTS::dxfLayerFiles(folder / "deep.dxl"), folder, tabled);
    EXPECT_TRUE(tabled);
    SECTIONEXPORTS::expectDxfHolds(drawn, entities, 1e-2, 2.5);
    // Every layer's cells by hand, at five times their heights.
    std::map<int, int> cells;  // layer: its areas
    for (const SECTIONEXPORTS::DxfEntity& e : entities) {
        if (e.type == "POLYLINE" && (e.layer == "Bottom" || e.layer == "Terrain")) {
            for (const auto& [x, y] : e.points) EXPECT_NEAR(y, e.layer == "Bottom" ? -6350.0 : 0.0, 1e-2) << x;
        }
        if (e.layer != "MGWL" || e.type != "SOLID") continue;
        double lo = 1e30, hi = -1e30;
        for (const auto& [x, y] : e.points) lo = std::min(lo, y), hi = std::max(hi, y);
        const int p = static_cast<int>(std::lround(-lo / 50.0));
        EXPECT_NEAR(hi, -50.0 * (p - 1), 1e-2) << "layer " << p;
        ++cells[p];
    }
    ASSERT_EQ(cells.size(), 127u);
    for (const auto& [p, n] : cells) EXPECT_EQ(n, 8) << "layer " << p;
    for (const char* layer : {"Bottom", "Terrain"})
        EXPECT_TRUE(std::any_of(entities.begin(), entities.end(), [&](const auto& e) { return e.layer == layer; }))
            << layer;
    SECTIONEXPORTS::expectDgnHolds(drawn, SECTIONEXPORTS::dgnListing(OGRINFO::read(folder / "deep.dgn", folder / "deep.dgn.txt")),
                                   0.5, 1e-2);
}

// The section of all 127 layers labelled "MG:kf", saved as a line file and
// exported from it as shapefiles by Tlvtogis: each layer's pieces carry
// the layer's whole number in front of its kf of 1e-4 m/s, in the window
// (in the line file's quotes) and in the TEXT of the labels' points read
// by shapelib (without them): " 9:1-4", "10:1-4", "99:1-4", "100:1-4",
// "101:1-4", "127:1-4", eight pieces each. The layer number was cut to
// two characters, layers 100 to 109 all labelled "10". The window writes
// the labels at the smallest screen text size, 6 pixels: by hand its
// letters are then 6 x 1300 m / 768 pixels = 10.2 m high (the section's
// 1270 m rounded to 1300 m in the headless window's 768 pixels) and 8.7 m
// wide, and a label of 7 letters fitted to the trace's first or last
// 9 m of a column keeps (6/7)^2 x 9 / (7 x 8.7) = 0.108 of its height,
// above the tenth below which it is left out, as in every file (at the
// size 12 none is written anywhere).
TEST_F(DeepLayers, TheLayerLabelsHoldTheWholeLayerNumber) {
    TLV::REQUESTS.charHeight = 6;
    const double letter = kSmallLetter;
    scriptHeadSection(127, 0, "1", 2);  // labels: MG:kf
    std::multiset<std::string> drawn;
    look([&] { drawn = SECTIONEXPORTS::shownWith(SECTIONEXPORTS::drawingOfBlock(), letter).layers["MGWL"].texts; });
    window().menu(TLV::kMenuFile, 2);
    type(1052, "labels.lin");
    ok();
    ok();      // the window and exaggeration as they are
    cancel();  // the save box: done
    cancel();  // the kind menu: the end
    runTool();
    type(1052, "labels.shp");
    ok();
    ok();      // the window and exaggeration (1 proposed)
    ok();      // the shapefile settings
    cancel();  // the next graphic: the end
    const fs::path folder = project_ / "isoline";
    std::string file = (folder / "labels.lin").string();
    std::vector<double> w1(1500000), w2(1500000);
    int32_t status = -1;
    GIS::TLVTOGIS(file, w1, w2, status);
    ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());

    std::multiset<std::string> written;
    for (const SECTIONEXPORTS::ShapefileRecord& r : SECTIONEXPORTS::shapefileRecords(folder / "labels.shl"))
        if (r.shapeType == SHPT_POINT && r.hasText && r.layer == "MGWL") written.insert(r.text);
    EXPECT_NEAR(TLV::DRAW.fitLetterWidth, letter, 1e-3 * letter);
    ASSERT_EQ(drawn.size(), 127u * 8u);
    ASSERT_EQ(written.size(), 127u * 8u);
    for (const int p : {9, 10, 99, 100, 101, 127}) {
        SCOPED_TRACE("layer " + std::to_string(p));
        const std::string number = (p < 10 ? " " : "") + std::to_string(p);
        EXPECT_EQ(drawn.count("\"" + number + ":1-4\""), 8u);
        EXPECT_EQ(written.count(std::to_string(p) + ":1-4"), 8u);
    }
}

// The section of all 127 layers labelled "MG:kf" at the screen text size
// 6, exported as DXF at 1:10000 from the window's File, Save... and, saved
// as a line file and a graphic file, by Tlvtogis (with the velocity
// arrows, which bring the column numbers): read back by ezdxf, each holds
// the texts the window writes (by hand as in
// TheLayerLabelsHoldTheWholeLayerNumber, letters 8.7 m wide): the column
// numbers 2 to 7 of the cells wholly between the trace's ends (10 m, one
// letter each), the 8 labels of each of the 127 layers; the file line and the caption,
// 0.66 and 1 letter high, the window leaves out (the plan window's 99 m
// holds 17 of the file line's letters of 5.7 m and 11 of the caption's,
// both are longer), and so does every file. At 1:10000 the file's own
// letters of 17.5 m had the DXF hold neither a column number nor a label.
TEST_F(DeepLayers, TheDeepSectionsDxfHoldsTheTextsTheWindowWrites) {
    TLV::REQUESTS.charHeight = 6;
    const double letter = kSmallLetter;
    scriptHeadSection(127, 0, "1", 2);  // labels: MG:kf
    select(1082, 2);  // the arrows in red
    ok();
    ok();  // the saved velocities
    type(10881, "10");
    type(10891, "5");
    ok();
    SECTIONEXPORTS::Drawing shown;
    std::string title;
    look([&] {
        shown = SECTIONEXPORTS::shownWith(SECTIONEXPORTS::drawingOfBlock(), letter);
        title = FIXEDTEXT::trimRight(TLV::BLOCK.title);
    });
    // The save box's answers of a DXF on A0 at 1:10000.
    const auto dxfAt10000 = [this](const std::string& name) {
        type(1052, name);
        ok();
        ok();  // the window and exaggeration
        select(1117, 1);  // A0
        type(1115, "10000");
        ok();
        ok();  // the settings shown again
    };
    window().menu(TLV::kMenuFile, 2);
    dxfAt10000("window.dxf");
    type(1052, "deep.lin");
    ok();
    ok();  // the window and exaggeration as they are
    type(1052, "deep.tlv");
    ok();
    cancel();  // the save box: done
    cancel();  // the kind menu: the end
    runTool();
    ASSERT_EQ(shown.layers["MGWL"].texts.size(), 127u * 8u);
    const std::multiset<std::string> numbers = {"2", "3", "4", "5", "6", "7"};
    ASSERT_EQ(shown.layers["Indices"].texts, numbers);
    ASSERT_GT(title.size(), 11u);
    const fs::path folder = project_ / "isoline";
    std::vector<double> w1(1500000), w2(1500000);
    for (const std::string graphic : {"deep.lin", "deep.tlv"}) {
        const std::string stem = graphic == "deep.lin" ? "fromlin" : "fromtlv";
        dxfAt10000(stem + ".dxf");
        cancel();  // the next graphic: the end
        std::string file = (folder / graphic).string();
        int32_t status = -1;
        GIS::TLVTOGIS(file, w1, w2, status);
        ASSERT_EQ(status, 0) << ::testing::PrintToString(tracebackNames()) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    }
    for (const std::string stem : {"window", "fromlin", "fromtlv"}) {
        SCOPED_TRACE(stem);
        bool tabled = false;
        const std::vector<SECTIONEXPORTS::DxfEntity> entities =
            SECTIONEXPORTS::dxfEntities(SECTIONEXPORTS::dxfLayerFiles(folder / (stem + ".dxl")), folder, tabled);
        EXPECT_TRUE(tabled);
        std::map<std::string, std::multiset<std::string>> texts;
        for (const SECTIONEXPORTS::DxfEntity& e : entities) {
            if (e.type != "TEXT") continue;
            std::string layer = e.layer;
            for (const char* name : {"Indices", "MGWL"})
                if (layer.rfind(std::string(name) + "_", 0) == 0) layer = name;
            texts[layer].insert(FIXEDTEXT::trimLeft(FIXEDTEXT::trimRight(e.text)));
        }
        EXPECT_EQ(texts["Indices"], numbers);
        ASSERT_EQ(texts["MGWL"].size(), 127u * 8u);
        for (const int p : {1, 99, 100, 127}) EXPECT_EQ(texts["MGWL"].count(std::to_string(p) + ":1-4"), 8u) << p;
        // The coordinates layer: the axis numbers alone, no file line, no
        // caption.
        for (const std::string& t : texts["coordinates"]) {
            EXPECT_EQ(t.find(title), std::string::npos) << t;
            EXPECT_EQ(t.find("deep"), std::string::npos) << t;
            EXPECT_EQ(t.find("("), std::string::npos) << t;
        }
    }
}

// The head section of layer 127 saved as a line file and exported by
// Tlvtogis to DXF with "Output coordinates" ticked, once after a graphic
// drawn with its coordinate grid and once after the title page (which
// leaves the grid off): read back by ezdxf, both coordinates layers hold
// the same entities, the frame's axis numbers and each grid line once,
// also the top one at -100 m, which the window draws and the export left
// out. The same in the design file (GDAL, the coordinates on level 1).
// After the title page the export held the frames alone.
TEST_F(DeepLayers, TheExportAfterTheTitlePageHoldsTheAxisNumbers) {
    scriptHeadSection(127);
    window().menu(TLV::kMenuFile, 2);
    type(1052, "frame.lin");
    ok();
    ok();      // the window and exaggeration as they are
    cancel();  // the save box: done
    cancel();  // the kind menu: the end
    runTool();
    const fs::path folder = project_ / "isoline";
    // The settings of the export: 1:10000, "Output coordinates".
    std::ofstream(folder / "dxf.cfg", std::ios::binary)
        << "*\r\n* DXF-Ausgabe\r\n*\r\n10000\r\nja\r\nnein\r\n1.75\r\n0.85\r\nja\r\nnein\r\n";
    std::vector<double> w1(1500000), w2(1500000);
    // The coordinates layer's entities of the export.
    const auto coordinates = [&](const std::string& name, int32_t gridState) {
        type(1052, name + ".dxf");
        ok();  // the window and exaggeration
        ok();  // the settings ("Output coordinates" ticked, as proposed)
        ok();  // the settings shown again
        cancel();  // the next graphic: the end
        TLV::LAYERS.gridState = gridState;  // 3: as the title page leaves it
        std::string file = (folder / "frame.lin").string();
        int32_t status = -1;
        GIS::TLVTOGIS(file, w1, w2, status);
        EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
        return SECTIONEXPORTS::dxfLayerEntities(folder / (name + ".dxl"), "coordinates");
    };
    const auto shown = coordinates("shown", 1);
    const auto afterTitle = coordinates("title", 3);
    const auto texts = SECTIONEXPORTS::dxfTexts;
    const auto lines = SECTIONEXPORTS::dxfLines;
    EXPECT_EQ(texts(afterTitle), texts(shown));
    EXPECT_EQ(lines(afterTitle), lines(shown));
    // The axis numbers by hand: the heights -100 m to -1100 m every 200 m
    // on both sides of the section of -1270 m to 0 m, and a grid line
    // across its 1 m to 79 m at each of them, each once.
    std::multiset<std::string> numbers;
    for (const char* v : {"-100", "-300", "-500", "-700", "-900", "-1100"}) numbers.insert({v, v});
    EXPECT_EQ(texts(afterTitle), numbers);
    const auto across = [](const std::vector<SECTIONEXPORTS::Points>& all, double y) {
        return std::count_if(all.begin(), all.end(), [&](const SECTIONEXPORTS::Points& l) {
            return l.size() == 2 && std::abs(std::min(l[0].first, l[1].first) - 1.0) < 1e-2 &&
                   std::abs(std::max(l[0].first, l[1].first) - 79.0) < 1e-2 && std::abs(l[0].second - y) < 1e-2 &&
                   std::abs(l[1].second - y) < 1e-2;
        });
    };
    const auto all = lines(afterTitle);
    const std::vector<SECTIONEXPORTS::Points> list(all.begin(), all.end());
    for (const double y : {-100.0, -300.0, -500.0, -700.0, -900.0, -1100.0}) EXPECT_EQ(across(list, y), 1) << y;
    for (const auto& l : all) EXPECT_EQ(all.count(l), 1u);

    // The design file at 1:10000, after a graphic with its grid and after
    // the title page: the same axis numbers and grid lines on level 1 (the
    // coordinates), within the file's 1 cm.
    bool first = true;
    for (const int32_t gridState : {1, 3}) {
        SCOPED_TRACE("DGN, grid state " + std::to_string(gridState));
        const std::string name = "frame" + std::to_string(gridState) + ".dgn";
        type(1052, name);
        ok();  // the save box
        ok();  // the window and exaggeration (1 proposed)
        type(1115, "10000");
        check(1127, true);
        ok();  // the DGN settings
        if (first) {
            ok();      // the levels stay (no)
            cancel();  // dgncolor.tab is not edited (no)
        }
        first = false;
        cancel();  // the next graphic: the end
        TLV::LAYERS.gridState = gridState;
        std::string file = (folder / "frame.lin").string();
        int32_t status = -1;
        GIS::TLVTOGIS(file, w1, w2, status);
        EXPECT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
        ASSERT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
        const std::string listing = (folder / (name + ".txt")).string();
        ASSERT_EQ(runCaptured({"ogrinfo", "-ro", "-al", "-where", "Level = 1", (folder / name).string()}, listing), 0)
            << readText(listing);
        const SECTIONEXPORTS::DgnListing dgn = SECTIONEXPORTS::dgnListing(readText(listing));
        EXPECT_EQ(dgn.texts, numbers) << readText(listing).substr(0, 4000);
        for (const double y : {-100.0, -300.0, -500.0, -700.0, -900.0, -1100.0})
            EXPECT_EQ(across(dgn.lines, y), 1) << y;
    }
}

// The random walk of a model of 20 x 3 cells in 127 layers: the given heads
// of 100 m and 90 m on columns 1 and 20, the concentration 1 at the start
// in column 2 of row 1 in layer 99, of row 2 in layer 100 and of row 3 in
// layer 120, no dispersion, so that each particle moves along its row in
// its layer. The particles that the run saves at its end ("wa", read by
// the store as the contour tool reads it) carry the codes of their layers
// of the main grid: 99 as it always was, -100 and -120 for the deeper ones
// (never 20 + 100, the code of layer 20 of magnifier 1). The tool's map of
// each of these layers draws the particles of its row and no other, each
// cell's 100 (1000 m3 of pores of 0.4 at 1 kg/m3, 4 kg a particle), and the
// map of layer 20 of magnifier 1 draws none.
class DeepRandomWalk : public WideGridToolFixture {
  protected:
    widegrid::GridCase gridCase() const override {
        widegrid::GridCase c{"HundredTwentySevenLayersRandomWalk", 20, 3, 127, false, 1, 20, false, 3, 3, 3};
        c.saved = true;
        c.particleLayers = {99, 100, 120};
        return c;
    }
    void SetUp() override {
        WideGridToolFixture::SetUp();
        std::error_code ec;
        fs::create_directories(project_ / "tmp", ec);
        TLV::installAll();
    }
};

TEST_F(DeepRandomWalk, EachParticleIsDrawnInItsOwnLayer) {
    fs::path saved;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(project_ / "save", ec))
        if (e.path().filename().string().rfind("wa", 0) == 0) saved = e.path();
    ASSERT_FALSE(saved.empty()) << "no saved particles in " << project_ / "save";
    // Five values a particle: its code, x, y, z and its volume of origin.
    const std::vector<double> words = SAVEDARRAY::values(saved);
    constexpr int32_t nv = 5;
    ASSERT_EQ(words.size() % nv, 0u);
    const auto np = static_cast<int32_t>(words.size() / nv);
    int32_t status = 0;
    // Each row's particles, by the code they carry.
    const int32_t layers[] = {99, 100, 120}, codes[] = {99, -100, -120};
    std::map<int32_t, int32_t> counted;  // the count of each row's code
    std::vector<double> cloud;
    for (int32_t j = 0; j < np; ++j) {
        const double* w = &words[static_cast<size_t>(nv) * static_cast<size_t>(j)];
        const int32_t row = static_cast<int32_t>(std::floor(w[2] / 10.0)) + 1;
        ASSERT_GE(row, 1);
        ASSERT_LE(row, 3);
        EXPECT_EQ(w[0], codes[row - 1]) << "particle " << j + 1 << " in row " << row;
        ++counted[static_cast<int32_t>(w[0])];
        cloud.insert(cloud.end(), {w[0], w[1], w[2]});
    }
    EXPECT_EQ(counted, (std::map<int32_t, int32_t>{{-120, 100}, {-100, 100}, {99, 100}}));
    // The map of each layer of the main grid, and of layer 20 of
    // magnifier 1.
    const fs::path walk = project_ / "tmp" / "iso.wlk";
    for (int32_t k = 0; k <= 3; ++k) {
        const int32_t layer = k < 3 ? layers[k] : 20, grid = k < 3 ? 0 : 1;
        SCOPED_TRACE(layer);
        fs::remove(walk, ec);
        GEOISOL::LayerTable table;
        table.resize(1);
        table.set(layer, grid);
        GEOISOL::IsorwalkArguments a;
        a.layerSelection = &table;
        a.walpoint = cloud;
        a.nv = 3;
        a.np = np;
        a.colour = 4;
        status = -1;
        GEOISOL::ISORWALK(a, status);
        ASSERT_EQ(status, 0);
        if (k == 3) {
            EXPECT_FALSE(fs::exists(walk));
            continue;
        }
        const LineFile f = readLineFile(walk.string());
        ASSERT_EQ(f.elements.size(), 2u);
        EXPECT_EQ(FIXEDTEXT::trimRight(f.elements[0].text), "random-walk");
        const LineElement& points = f.elements[1];
        EXPECT_EQ(points.x.size(), 100u);
        // In the layer's row, moved along it from column 2 with the flow.
        for (size_t n = 0; n < points.y.size(); ++n) {
            EXPECT_GE(points.y[n], 10.0 * k);
            EXPECT_LE(points.y[n], 10.0 * (k + 1));
            EXPECT_GE(points.x[n], 10.0);
            EXPECT_LE(points.x[n], 190.0);
        }
    }
}

}  // namespace
