// The map frame on its own: the tick texts of GNGSCAS, the tick frame of
// large scales, the kilometre frame's first lines, what the graphic type
// code draws and records, the grid-line store's limit of 100 lines, and
// the UTM labels: at the edge position of a round UTM value (checked
// against PROJ), the text of the configured digits, and a map partly
// outside the grid-shift file, whose outside labels are reported and left
// out rather than drawn unshifted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "foundation/numerics/kootrans.h"
#include "toolbox/compose/mapframe.h"
#include "tests/support/ntv2_file.h"
#include "tests/support/page_fixture.h"
#include "tests/support/proj_cs2cs.h"
#include "foundation/base/routine.h"

namespace {

using namespace TLV;
using COMPOSE::MAPFRAME;
using COMPOSE::PAGE;

TEST(TickTexts, PositionsAndLabelsOfATickRow) {
    struct Case {
        double lo, step, offset;
        float factor;
        int32_t n;
        std::vector<double> positions;
        std::vector<std::string> labels;
    };
    const Case cases[] = {
        // Steps below 1: every tick labelled.
        {0.0, 0.5, 0.0, 1.0f, 4, {0, 0.5, 1, 1.5, 2}, {"0", "0.5", "1", "1.5", "2"}},
        // Steps of 1 and more: a value with a first decimal gets no label.
        {125.5, 1.0, 0.0, 1.0f, 1, {125.5, 126.5}, {"", ""}},
        {125.0, 1.0, 0.0, 1.0f, 1, {125, 126}, {"125", "126"}},
        // Labels show real coordinates, positions stay stored ones.
        {10.0, 10.0, 4512000.0, 1.0f, 1, {10, 20}, {"4512010", "4512020"}},
        {10.0, 10.0, 0.0, 2.0f, 1, {20, 40}, {"10", "20"}},
    };
    for (const Case& c : cases) {
        std::vector<double> pos(c.positions.size(), -1.0);
        std::vector<std::string> lab(c.labels.size());
        COMPOSE::GNGSCAS(c.lo, 0.0, c.step, c.offset, c.factor, pos, lab, c.n, 11);
        for (size_t k = 0; k < pos.size(); ++k) {
            EXPECT_DOUBLE_EQ(pos[k], c.positions[k]) << c.lo << " tick " << k;
            EXPECT_EQ(lab[k].size(), 11u);
            EXPECT_EQ(FIXEDTEXT::trimRight(lab[k]), c.labels[k]) << c.lo << " tick " << k;
        }
    }
    // No ticks for n below 0; a short buffer takes what it holds.
    std::vector<double> pos(2, -1.0);
    std::vector<std::string> lab(2, "x");
    COMPOSE::GNGSCAS(0.0, 0.0, 1.0, 0.0, 1.0f, pos, lab, -1, 11);
    EXPECT_EQ(pos[0], -1.0);
    EXPECT_EQ(lab[0], "x");
    COMPOSE::GNGSCAS(0.0, 0.0, 1.0, 0.0, 1.0f, pos, lab, 5, 11);
    EXPECT_EQ(pos[1], 1.0);
}

class MapFrame : public PageFixture {
  protected:
    void SetUp() override {
        PageFixture::SetUp();
        COMPOSE::resetMapFrame();
        setGraphicFileName(file("frame.tlv"));
    }
    // The frame on the object file, its points world coordinates.
    std::vector<LineElement> frameOnObject(double x0, double x1, double y0, double y1, int32_t scale,
                                           int32_t& status) {
        DRAW.device = kDeviceObject;
        DRAW.page = WorldWindow{x0 - 1000.0, x1 + 1000.0, y0 - 1000.0, y1 + 1000.0};
        DRAW.plan = WorldWindow{x0, x1, y0, y1};
        identityPlacement();
        DRAW.labelLetterSize = 20.0f;
        GRAOPIWS(0, status);
        EXPECT_EQ(status, 0);
        COMPOSE::GRAFRAMS(x0, x1, y0, y1, scale, status);
        GRASTP();
        return objectElements(file("frame.tlo"));
    }
};

TEST_F(MapFrame, TickFrameOfALargeScale) {
    // 1:500, a window of 100 x 80 stored with an offset: x ticks every 20
    // (GEOSCA8 gives 10, ten steps are too many), y ticks every 10 (eight
    // steps), labels of the real coordinates.
    DRAW.offsetX = 4512000.0;
    DRAW.offsetY = 5700000.0;
    int32_t status = -1;
    const auto elements = frameOnObject(0.0, 100.0, 0.0, 80.0, 500, status);
    EXPECT_EQ(status, 0);
    const auto& g = PAGE.gridLines;
    ASSERT_EQ(g.verticalCount, 6);
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(g.vertical[static_cast<size_t>(i)].x0, 20.0 * i);
    ASSERT_EQ(g.horizontalCount, 9);
    for (int i = 0; i < 9; ++i) EXPECT_DOUBLE_EQ(g.horizontal[static_cast<size_t>(i)].y0, 10.0 * i);
    // The first labels at the lower left corner, 1.75 mm on paper high.
    const double h = 0.00175 * 500.0, w = 0.8571428 * h;
    const Box first = textBox(0.0, -0.25 * h, 2, 7, h, w);
    EXPECT_FALSE(strokesIn(elements, first, 0.05).empty());
    EXPECT_FALSE(PAGE.bottomTitle);
    // A window that is no whole number of steps: no tick beyond its edge.
    frameOnObject(0.0, 95.0, 0.0, 80.0, 500, status);
    EXPECT_EQ(g.verticalCount, 5);
    EXPECT_DOUBLE_EQ(g.vertical[4].x0, 80.0);
}

TEST_F(MapFrame, KilometreFrameStartsOnTheGridOfItsScale) {
    int32_t status = -1;
    // 1:10000, a left edge 345 m past a kilometre: lines every 500 m from
    // the first multiple of 500 inside.
    frameOnObject(4512345.0, 4515000.0, 5700000.0, 5701000.0, 10000, status);
    ASSERT_GE(PAGE.gridLines.verticalCount, 1);
    EXPECT_DOUBLE_EQ(PAGE.gridLines.vertical[0].x0, 4512500.0);
    EXPECT_DOUBLE_EQ(PAGE.gridLines.vertical[1].x0, 4513000.0);
    // 1:60000 with X0 12.345 km into its square: k = 12 stays even, its
    // start lies below X0, so the first line stands at kilometre 14.
    frameOnObject(4512345.0, 4530000.0, 5700000.0, 5710000.0, 60000, status);
    EXPECT_DOUBLE_EQ(PAGE.gridLines.vertical[0].x0, 4514000.0);
    EXPECT_DOUBLE_EQ(PAGE.gridLines.vertical[1].x0, 4516000.0);
    // 1:150000: a multiple of 4 km.
    frameOnObject(4512345.0, 4560000.0, 5700000.0, 5750000.0, 150000, status);
    EXPECT_DOUBLE_EQ(PAGE.gridLines.vertical[0].x0, 4516000.0);
}

// A plot-file page draws its map from the lower-left corner (the page's
// plot offset) and a map may be stored with the coordinate offset: either
// way the kilometre grid stands where it stands on the real coordinates,
// 4512345 + 155 = 4512500 at 1:10000, and a window whose corner is no
// kilometre keeps it.
TEST_F(MapFrame, KilometreGridFollowsTheRealCoordinatesOfAShiftedPage) {
    struct Case {
        const char* what;
        double drawX, drawY, plotX, plotY;
    };
    const Case cases[] = {
        {"plot offset", 0.0, 0.0, 4512345.0, 5700250.0},
        {"coordinate offset", 4512345.0, 5700250.0, 0.0, 0.0},
        {"both", 4512000.0, 5700000.0, 345.0, 250.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DRAW.offsetX = c.drawX;
        DRAW.offsetY = c.drawY;
        PAGE.plotOffsetX = c.plotX;
        PAGE.plotOffsetY = c.plotY;
        int32_t status = -1;
        frameOnObject(0.0, 2655.0, 0.0, 1750.0, 10000, status);
        EXPECT_EQ(status, 0);
        const auto& g = PAGE.gridLines;
        ASSERT_GE(g.verticalCount, 2);
        EXPECT_DOUBLE_EQ(g.vertical[0].x0, 155.0);  // 4512500
        EXPECT_DOUBLE_EQ(g.vertical[1].x0, 655.0);  // 4513000
        ASSERT_GE(g.horizontalCount, 2);
        EXPECT_DOUBLE_EQ(g.horizontal[0].y0, 250.0);  // 5700500
        EXPECT_DOUBLE_EQ(g.horizontal[1].y0, 750.0);  // 5701000
    }
    DRAW.offsetX = DRAW.offsetY = 0.0;
    PAGE.plotOffsetX = PAGE.plotOffsetY = 0.0;
}

TEST_F(MapFrame, TypeCodeDecidesWhatIsDrawnAndRecorded) {
    int32_t status = -1;
    // 3: nothing at all.
    LAYERS.gridState = 3;
    auto elements = frameOnObject(4512000.0, 4514000.0, 5700000.0, 5701000.0, 10000, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(elements.empty());
    EXPECT_EQ(PAGE.gridLines.verticalCount, 0);
    EXPECT_EQ(PAGE.gridLines.horizontalCount, 0);
    // 2: labels and the store, but no line across the plan window.
    LAYERS.gridState = 2;
    elements = frameOnObject(4512000.0, 4514000.0, 5700000.0, 5701000.0, 10000, status);
    EXPECT_EQ(PAGE.gridLines.verticalCount, 5);
    EXPECT_EQ(PAGE.gridLines.horizontalCount, 3);
    EXPECT_FALSE(elements.empty());
    EXPECT_TRUE(strokesIn(elements, Box{4512000.0, 4514000.0, 5700000.0, 5701000.0}, -1.0).empty());
    // 1: the lines too.
    LAYERS.gridState = 1;
    elements = frameOnObject(4512000.0, 4514000.0, 5700000.0, 5701000.0, 10000, status);
    int across = 0;
    for (const auto& e : elements)
        if (e.x.size() == 2 && e.x[0] == e.x[1] && e.y[0] == 5700000.0 && e.y[1] == 5701000.0) ++across;
    EXPECT_EQ(across, 5);
}

TEST_F(MapFrame, GridLineStoreKeepsItsHundredLines) {
    // 1:1000 over 20 km: a line every 100 m, 201 of them; all are drawn,
    // the first hundred recorded.
    int32_t status = -1;
    LAYERS.gridState = 1;
    const auto elements = frameOnObject(4500000.0, 4520000.0, 5700000.0, 5700500.0, 1000, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(PAGE.gridLines.verticalCount, 100);
    EXPECT_DOUBLE_EQ(PAGE.gridLines.vertical[99].x0, 4509900.0);
    int across = 0;
    for (const auto& e : elements)
        if (e.x.size() == 2 && e.x[0] == e.x[1] && e.y[0] == 5700000.0 && e.y[1] == 5700500.0) ++across;
    EXPECT_EQ(across, 201);
}

// ---------------------------------------------------------------------------
// UTM labels

std::vector<std::string> gkDef(int zone) {
    return {"+proj=tmerc", "+lat_0=0", "+lon_0=" + std::to_string(3 * zone), "+k=1",
            "+x_0=" + std::to_string(zone * 1000000 + 500000), "+y_0=0", "+ellps=bessel", "+units=m", "+no_defs"};
}
std::vector<std::string> utmDef(int zone) {
    return {"+proj=tmerc", "+lat_0=0", "+lon_0=" + std::to_string(6 * zone - 183), "+k=0.9996",
            "+x_0=" + std::to_string((zone - 30) * 1000000 + 500000), "+y_0=0", "+ellps=GRS80", "+units=m",
            "+no_defs"};
}

class UtmFrame : public MapFrame {
  protected:
    void SetUp() override {
        MapFrame::SetUp();
        std::filesystem::create_directories(file("database"));
        INSTALL.rootFolder = file("") ;
        PLOT.mapFrameOn = true;
        PLOT.mapFrameName = "utm33";
        PLOT.mapFrameCount = 7;
        PLOT.mapFrameColour = 7;
    }
    std::string gsb() const { return file("database/beta2007.gsb"); }
};

TEST_F(UtmFrame, LabelsStandWhereTheirRoundUtmValueMeetsTheEdge) {
    NTV2FILE::write(gsb(), {NTV2FILE::smoothGrid(9.0, 3600.0)});
    EXPECT_EQ(COMPOSE::gridShiftFile(), gsb());
    const double x0 = 5450000.0, x1 = 5452000.0, y0 = 5740000.0, y1 = 5741500.0;
    int32_t status = -1;
    const auto elements = frameOnObject(x0, x1, y0, y1, 10000, status);
    ASSERT_EQ(status, 0);
    ASSERT_TRUE(MAPFRAME.utmReady);
    EXPECT_EQ(MAPFRAME.strip, 5);
    EXPECT_EQ(MAPFRAME.zone, 33);
    EXPECT_EQ(MAPFRAME.outside, 0);
    // Five vertical lines, stride 2: three ticks on the top edge; four
    // horizontal lines: two on the left edge.
    ASSERT_EQ(MAPFRAME.topCount, 3);
    ASSERT_EQ(MAPFRAME.leftCount, 2);
    const double h = 17.5, w = 0.8571428 * 17.5;
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 3; ++i) {
        const double e = MAPFRAME.topEasting[static_cast<size_t>(i)];
        EXPECT_EQ(std::fmod(e, 100.0), 0.0);
        EXPECT_GT(e, 3000000.0);
        points.push_back({MAPFRAME.topX[static_cast<size_t>(i)], y1});
    }
    for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(std::fmod(MAPFRAME.leftNorthing[static_cast<size_t>(j)], 100.0), 0.0);
        points.push_back({x0, MAPFRAME.leftY[static_cast<size_t>(j)]});
    }
    // The first top tick lies near the edge point halfway between the first
    // two lines, within the 100 m of the rounding.
    EXPECT_NEAR(MAPFRAME.topX[0], 5450250.0, 160.0);
    // Its label: the zone's first digit and the easting, the last seven.
    char text[16];
    std::snprintf(text, sizeof text, "3%07lld", static_cast<long long>(MAPFRAME.topEasting[0]));
    const std::string label = std::string(text).substr(1);
    const Box box = textBox(MAPFRAME.topX[0], y1 + 1.8 * h, 7, 7, h, w);
    EXPECT_FALSE(strokesIn(elements, box, 0.05).empty()) << label;
    // PROJ carries the tick positions to the UTM values they name.
    if (!CS2CS::available()) GTEST_SKIP() << "cs2cs (PROJ) is not on the PATH";
    std::vector<std::string> from = gkDef(5);
    from.insert(from.end() - 1, "+nadgrids=" + gsb());
    std::vector<std::string> to = utmDef(33);
    to.insert(to.end() - 1, "+towgs84=0,0,0");
    const auto proj = CS2CS::transform(from, to, points, file(""));
    ASSERT_EQ(proj.size(), points.size());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(proj[static_cast<size_t>(i)][0], MAPFRAME.topEasting[static_cast<size_t>(i)], 0.1);
    for (int j = 0; j < 2; ++j)
        EXPECT_NEAR(proj[static_cast<size_t>(3 + j)][1], MAPFRAME.leftNorthing[static_cast<size_t>(j)], 0.1);
}

TEST_F(UtmFrame, PointsOutsideTheGridAreReportedAndLeftOut) {
    // The grid ends east at 16 degrees; its western edge runs through the
    // map (about 14.28 degrees east), a margin of one spacing (0.001 degree)
    // beyond it still counts as covered.
    const double x0 = 5450000.0, x1 = 5452000.0, y0 = 5740000.0, y1 = 5741500.0;
    double b = 0.0, lmid = 0.0;
    int32_t records = 0;
    KOOTRANS::INIT_RECORDS(records);
    KOOTRANS::HR2BL(y1, 0.5 * (x0 + x1), KOOTRANS::bessel, KOOTRANS::gk5, b, lmid);
    const double west = std::round(lmid * 1000.0) / 1000.0;
    NTV2FILE::write(gsb(), {NTV2FILE::smoothGrid(west, 3.6)});
    int32_t status = -1;
    const auto elements = frameOnObject(x0, x1, y0, y1, 10000, status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(MAPFRAME.utmReady);
    EXPECT_GT(MAPFRAME.outside, 0);
    // The western ticks have no position and no label; the eastern ones do.
    EXPECT_LE(MAPFRAME.topX[0], -1.0e37);
    EXPECT_GT(MAPFRAME.topX[2], x0);
    for (int j = 0; j < MAPFRAME.leftCount; ++j) EXPECT_LE(MAPFRAME.leftY[static_cast<size_t>(j)], -1.0e37);
    const double h = 17.5;
    EXPECT_TRUE(strokesIn(elements, Box{x0 - 100.0, 0.5 * (x0 + x1) - 200.0, y1 + 1.5 * h, y1 + 3.0 * h}, 0.0).empty());
    EXPECT_FALSE(strokesIn(elements, Box{0.5 * (x0 + x1), x1 + 100.0, y1 + 1.5 * h, y1 + 3.0 * h}, 0.0).empty());
    // Said once for the window.
    int said = 0;
    for (const auto& box : screen().boxes)
        if (box.text.find("outside the area") != std::string::npos) ++said;
    EXPECT_EQ(said, 1);
    frameOnObject(x0, x1, y0, y1, 10000, status);
    said = 0;
    for (const auto& box : screen().boxes)
        if (box.text.find("outside the area") != std::string::npos) ++said;
    EXPECT_EQ(said, 1);
}

TEST_F(UtmFrame, MissingGridShiftFileEndsTheFrame) {
    int32_t status = 0;
    DRAW.device = kDeviceObject;
    DRAW.page = WorldWindow{0.0, 1.0, 0.0, 1.0};
    COMPOSE::GRAFRAMS(5450000.0, 5452000.0, 5740000.0, 5741500.0, 10000, status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(traceback().back(), "tlktrans");
    EXPECT_FALSE(MAPFRAME.utmReady);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes.back().text.find("beta2007.gsb"), std::string::npos);
}

}  // namespace
namespace {

// The count of the points of the UTM frame outside the grid-shift file's
// area says one in the singular, in both languages, on a window of one
// northing line (5,740,100 to 5,740,800) under three eastings: the grid's
// western edge west of the window says nothing, a tenth into the window
// leaves the western label out (1), through its middle the western label
// and its node (2).
TEST_F(UtmFrame, TheLabelsOutsideAreCountedOneInTheSingular) {
    const double x0 = 5450000.0, x1 = 5452000.0, y0 = 5740100.0, y1 = 5740800.0;
    int32_t records = 0;
    KOOTRANS::INIT_RECORDS(records);
    double b = 0.0, lw = 0.0, le = 0.0;
    KOOTRANS::HR2BL(5741500.0, x0, KOOTRANS::bessel, KOOTRANS::gk5, b, lw);
    KOOTRANS::HR2BL(5741500.0, x1, KOOTRANS::bessel, KOOTRANS::gk5, b, le);
    struct Case {
        int32_t language;
        double into;  // the grid's western edge: this share of the window east of its west side
        int32_t outside;
        const char* said;  // nullptr: nothing said
    };
    const Case cases[] = {
        {1, -0.5, 0, nullptr},
        {1, 0.1, 1, "Warning: 1 UTM label of the map frame lies outside the area of"},
        {1, 0.5, 2, "Warning: 2 UTM labels of the map frame lie outside the area"},
        {2, -0.5, 0, nullptr},
        {2, 0.1, 1, "Warning: 1 UTM-Beschriftung des Kartenrahmens liegt au"},
        {2, 0.5, 2, "Warning: 2 UTM-Beschriftungen des Kartenrahmens liegen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + " " + std::to_string(c.into));
        INSTALL.language = c.language;
        COMPOSE::resetMapFrame();
        NTV2FILE::write(gsb(), {NTV2FILE::smoothGrid(std::round((lw + c.into * (le - lw)) * 1000.0) / 1000.0, 3.6)});
        screen().boxes.clear();
        int32_t status = -1;
        frameOnObject(x0, x1, y0, y1, 10000, status);
        EXPECT_EQ(status, 0);
        ASSERT_TRUE(MAPFRAME.utmReady);
        EXPECT_EQ(MAPFRAME.topCount, 3);
        EXPECT_EQ(MAPFRAME.leftCount, 1);
        EXPECT_EQ(MAPFRAME.outside, c.outside);
        const bool warned = std::any_of(screen().boxes.begin(), screen().boxes.end(),
                                        [](const auto& box) { return box.text.find("Warning:") != std::string::npos; });
        EXPECT_EQ(warned, c.said != nullptr);
        if (c.said != nullptr) {
            EXPECT_TRUE(std::any_of(screen().boxes.begin(), screen().boxes.end(),
                                    [&](const auto& box) { return box.text.find(c.said) != std::string::npos; }));
        }
    }
    INSTALL.language = 1;
}

}  // namespace
