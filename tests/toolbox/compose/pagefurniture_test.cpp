// The furniture of every plot page: the logo's points, the file line with
// its date and scale, the date of plot files fixed once a run, and the
// graphic title on the object file and on the screen.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <set>

#include "toolbox/graphics/graprim.h"
#include "tests/support/page_fixture.h"
#include "tests/support/scoped_variable.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/compose/pagefurniture.h"
#include "tests/support/plot_readers.h"
#include "tests/support/section_exports.h"
#include "foundation/base/routine.h"

namespace {

using namespace TLV;
using COMPOSE::PAGE;

std::string todayText() {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", parts.tm_mday, parts.tm_mon + 1, parts.tm_year + 1900);
    return buffer;
}

class PageFurniture : public PageFixture {};

TEST(Logo, PointsLieOnTheCircleAndItsChord) {
    std::array<double, 30> x{}, y{};
    COMPOSE::UVTZLOGO(100.0, 50.0, 2.0f, x, y);
    const double chord = 50.0 - 0.2588 * 2.0;
    // The four points of the circle's axes.
    EXPECT_NEAR(x[5], 100.0, 1e-6);
    EXPECT_NEAR(y[5], 48.0, 1e-6);
    EXPECT_NEAR(x[13], 98.0, 1e-6);
    EXPECT_NEAR(y[13], 50.0, 1e-6);
    EXPECT_NEAR(x[19], 100.0, 1e-6);
    EXPECT_NEAR(y[19], 52.0, 1e-6);
    EXPECT_NEAR(x[25], 102.0, 1e-6);
    EXPECT_NEAR(y[25], 50.0, 1e-6);
    // Every arc point lies on the circle (within the table's four digits).
    for (int k : {0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24})
        EXPECT_NEAR(std::hypot(x[k] - 100.0, y[k] - 50.0), 2.0, 2e-4) << k;
    // The chord's ends: the filled segment runs between them, the outline
    // starts and ends at the left one.
    for (int k : {0, 10, 11, 12, 26, 27}) EXPECT_NEAR(y[k], chord, 1e-6) << k;
    EXPECT_NEAR(x[0], 100.0 + 0.9659 * 2.0, 1e-6);
    EXPECT_NEAR(x[10], 100.0 - 0.9659 * 2.0, 1e-6);
    EXPECT_EQ(x[12], x[27]);
    EXPECT_EQ(y[12], y[27]);
    EXPECT_NEAR(x[26], x[0], 1e-12);
    // The text anchors.
    EXPECT_NEAR(y[28], 49.0, 1e-6);
    EXPECT_NEAR(y[29], 50.0 + 0.2588 * 2.0, 1e-6);
    EXPECT_NEAR(x[28], 100.0, 1e-12);
    EXPECT_NEAR(x[29], 100.0, 1e-12);
}

TEST_F(PageFurniture, FileLineCarriesUserNameDateAndScale) {
    DRAW.device = kDeviceEps;
    setGraphicFileName("/p/map.tlv");
    const std::string front = "Datei: modeller/p/map.tlv";
    EXPECT_EQ(COMPOSE::fileLineFront(), front);
    // A relative name gets the separator after the user's name.
    setGraphicFileName("p/map.tlv");
    EXPECT_EQ(COMPOSE::fileLineFront(), front);
    // A name in the project folder is shown from there, normalised, as the
    // boxes show it: never "modeller/./p/map.tlv".
    std::string project;
    TLV::GIBCWD(project);
    const std::string inProject[] = {"./p/map.tlv", "p/./map.tlv", "./p/../p/map.tlv", project + "p/map.tlv",
                                     project + "./p/map.tlv"};
    for (const std::string& given : inProject) {
        setGraphicFileName(given);
        EXPECT_EQ(COMPOSE::fileLineFront(), front) << given;
    }
    setGraphicFileName("/p/map.tlv");
    struct Case {
        bool scale;
        int32_t pageScale;
        float exaggeration;
        std::string tail;
    };
    const Case cases[] = {
        {true, 10000, 1.0f, " (16.12.2026) 1: 10000"},
        {true, 5000, 10.0f, " (16.12.2026) L 1:  5000, H 1:   500"},
        {true, 1000, 3.0f, " (16.12.2026) L 1:  1000, H 1:   333"},
        // A height scale that needs more than six digits: whole.
        {true, 500000, 0.4f, " (16.12.2026) L 1:500000, H 1:1250000"},
        {false, 10000, 1.0f, " (16.12.2026)"},
    };
    for (const Case& c : cases) {
        const std::string line = COMPOSE::fileLineText(c.scale, c.pageScale, c.exaggeration);
        EXPECT_EQ(line.size(), 128u);
        EXPECT_EQ(FIXEDTEXT::trimRight(line), front + c.tail) << c.pageScale;
    }
    // A long graphic file name: "..." and its last 64 characters.
    const std::string name = "/" + std::string(40, 'a') + "/" + std::string(34, 'b') + ".tlv";
    ASSERT_EQ(name.size(), 80u);
    setGraphicFileName(name);
    EXPECT_EQ(COMPOSE::fileLineFront(), "Datei: modeller/..." + name.substr(16));
}

// A map's scale is paper length to ground length: the same window has
// the same scale whether its plan is in metres or in centimetres. By hand,
// the page scale of a window is the standard scale at or above 3.5 times
// its larger side in plan units (50, 100, 250, 500, 1000, 2000, 5000,
// 10000, 25000, 50000, 100000, 200000, 500000); the line states it of the
// side in metres:
//   40 m: 3.5 x 40 = 140 -> 1:250; in cm 3.5 x 4000 = 14000 -> 25000 of the
//         plan, 1:250 of the ground;
//    5 m: 17.5, to the nearest 18 -> 50; in cm 1750 -> 2000, over 100: 20 -> 50;
//  300 m: 1050 -> 2000; in cm 105000 -> 200000;
// a section of 40 m at exaggeration 10: L 1:250, H 1:25; a scale typed for
// an export, 1:300 of the ground, is 30000 of the plan in cm: 1:300, not
// the standard 1:500 at or above it.
TEST_F(PageFurniture, FileLineStatesTheGroundScaleOfAMapInCentimetres) {
    DRAW.device = kDeviceEps;
    setGraphicFileName("/p/map.tlv");
    const std::string front = "Datei: modeller/p/map.tlv (16.12.2026) ";
    struct Case {
        int32_t planUnitsPerMetre;
        int32_t pageScale;
        float exaggeration;
        std::string tail;
    };
    const Case cases[] = {
        {1, 250, 1.0f, "1:   250"},
        {100, 25000, 1.0f, "1:   250"},
        {1, 50, 1.0f, "1:    50"},
        {100, 2000, 1.0f, "1:    50"},
        {1, 2000, 1.0f, "1:  2000"},
        {100, 200000, 1.0f, "1:  2000"},
        {1, 250, 10.0f, "L 1:   250, H 1:    25"},
        {100, 25000, 10.0f, "L 1:   250, H 1:    25"},
        {1, 300, 1.0f, "1:   300"},
        {100, 30000, 1.0f, "1:   300"},
    };
    for (const Case& c : cases) {
        DRAW.planUnitsPerMetre = c.planUnitsPerMetre;
        const std::string line = COMPOSE::fileLineText(true, c.pageScale, c.exaggeration);
        EXPECT_EQ(FIXEDTEXT::trimRight(line), front + c.tail) << c.planUnitsPerMetre << " " << c.pageScale;
    }
    DRAW.planUnitsPerMetre = 1;
}

// The login name comes from the session's LOGNAME; a variable that is
// empty, blank or holds a character that is not printable ASCII leaves the
// name to the login record and the password entry, as if it were not set.
TEST_F(PageFurniture, LoginNameIsTheSessionsLogname) {
    ScopedVariable logname("LOGNAME", nullptr);
    const std::string otherSources = COMPOSE::loginName();
    for (const char c : otherSources) EXPECT_TRUE(c >= ' ' && c <= '~') << otherSources;
    struct Case {
        const char* value;
        std::string expected;  // empty: the name of the other sources
    };
    const Case cases[] = {
        {"modeller", "modeller"},
        {"  anna.k  ", "anna.k"},
        {"first-user_2", "first-user_2"},
        // Cut to 32 characters, and the cut's trailing blanks go too.
        {"abcdefghijklmnopqrstuvwxyz0123456789", "abcdefghijklmnopqrstuvwxyz012345"},
        {"abcdefghijklmnopqrstuvwxyz01234 6789", "abcdefghijklmnopqrstuvwxyz01234"},
        {"", ""},
        {"   ", ""},
        {"m\xc3\xbcller", ""},
        {"tab\tname", ""},
        {"bell\x07", ""},
        {"del\x7f", ""},
        {"line\nbreak", ""},
    };
    for (const Case& c : cases) {
        logname.set(c.value);
        const std::string wanted = c.expected.empty() ? otherSources : c.expected;
        EXPECT_EQ(COMPOSE::loginName(), wanted) << '"' << c.value << '"';
        setGraphicFileName("/p/map.tlv");
        EXPECT_EQ(COMPOSE::fileLineFront(), "Datei: " + wanted + "/p/map.tlv") << '"' << c.value << '"';
    }
}

TEST_F(PageFurniture, PlotFilesKeepTheDateOfTheirFirstPage) {
    // The screen shows today's date whatever plot date is set.
    DRAW.device = kDeviceScreen;
    EXPECT_EQ(COMPOSE::pageDate(), todayText());
    // A plot file without a fixed date fixes today's for the run.
    DRAW.device = kDeviceHpgl;
    DRAW.plotDate.clear();
    EXPECT_EQ(COMPOSE::pageDate(), todayText());
    EXPECT_EQ(DRAW.plotDate, todayText());
    // A date set for the plots replaces it.
    int32_t status = 0;
    GRADATSET("01.02.2003", status);
    EXPECT_EQ(COMPOSE::pageDate(), "01.02.2003");
    DRAW.device = kDeviceDxf;
    EXPECT_EQ(COMPOSE::pageDate(), "01.02.2003");
}

TEST_F(PageFurniture, TitleOnTheObjectFileStandsAboveThePage) {
    setGraphicFileName(file("plan.tlv"));
    DRAW.page = WorldWindow{0.0, 1000.0, 0.0, 800.0};
    DRAW.plan = WorldWindow{100.0, 900.0, 100.0, 600.0};
    identityPlacement();
    DRAW.device = kDeviceObject;
    DRAW.labelLetterSize = 10.0f;
    int32_t status = -1;
    GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    const double t = DRAW.frameMargin;
    EXPECT_DOUBLE_EQ(t, 30.0);
    COMPOSE::setGraphicTitle("Heads 2020");
    COMPOSE::GRATITLE();
    GRASTP();
    const auto elements = objectElements(file("plan.tlo"));
    ASSERT_FALSE(elements.empty());
    const double w = 10.0 * 0.8571428;
    const Box box = textBox(100.0 - t + w, 600.0 + 48.0, 8, 10, 10.0, w);
    const auto strokes = strokesIn(elements, box, 0.5);
    EXPECT_EQ(strokes.size(), elements.size());
    const Box drawn = boundsOf(strokes);
    EXPECT_NEAR(drawn.x0, box.x0, 0.3 * w);
    EXPECT_NEAR(drawn.y0, box.y0, 0.05 * 10.0);
    // A blank title writes nothing.
    COMPOSE::setGraphicTitle(" ");
    GRAOPIWS(0, status);
    COMPOSE::GRATITLE();
    GRASTP();
    EXPECT_TRUE(objectElements(file("plan.tlo")).empty());
}

TEST_F(PageFurniture, TitleOnTheScreenRightAlignedOrCentred) {
    GRWINDOW();
    DRAW.device = kDeviceScreen;
    DRAW.page = WorldWindow{0.0, 1024.0, 0.0, 768.0};
    int32_t status = -1;
    GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    DRAW.page = WorldWindow{0.0, 1024.0, 0.0, 768.0};
    PLATFORM::setWindowCoordinates(0.0, 0.0, 1024.0, 768.0);
    PRIMITIVES.stale = true;
    DRAW.plan = WorldWindow{100.0, 900.0, 200.0, 700.0};
    DRAW.frameMargin = 60.0f;
    DRAW.labelLetterSize = 20.0f;
    COMPOSE::setGraphicTitle("Title");
    const double w = 20.0 * 0.8571428;
    const double y = 200.0 - 60.0 + 2.0;
    // Right-aligned: its lower right corner at (xmax, ymin - t + 0.1 h).
    COMPOSE::GRATITLE();
    const Box right = textBox(900.0, y, 6, 5, 20.0, w);
    auto r = raster();
    EXPECT_GT(drawnIn(r, right), 50);
    EXPECT_EQ(drawnIn(r, Box{902.0, 1000.0, y - 5.0, y + 25.0}), 0);
    EXPECT_FLOAT_EQ(DRAW.charHeight, 20.0f);
    // Centred below a frame with an axis title.
    GRAOPIWS(1, status);
    PLATFORM::setWindowCoordinates(0.0, 0.0, 1024.0, 768.0);
    PRIMITIVES.stale = true;
    PAGE.bottomTitle = true;
    COMPOSE::GRATITLE();
    r = raster();
    const Box centre = textBox(500.0, y, 7, 5, 20.0, w);
    EXPECT_GT(drawnIn(r, centre), 50);
    EXPECT_EQ(drawnIn(r, Box{centre.x1 + 2.0, 1000.0, y - 5.0, y + 25.0}), 0);
    EXPECT_EQ(drawnIn(r, Box{0.0, centre.x0 - 2.0, y - 5.0, y + 25.0}), 0);
    // A title longer than the drawing area is left out.
    GRAOPIWS(1, status);
    PLATFORM::setWindowCoordinates(0.0, 0.0, 1024.0, 768.0);
    PRIMITIVES.stale = true;
    PAGE.bottomTitle = false;
    COMPOSE::setGraphicTitle(std::string(60, 'X'));
    COMPOSE::GRATITLE();
    EXPECT_EQ(drawnPixels(raster()), 0);
}

// The title of a plot file is written where it fits the window's plan
// window in the window's letters, so that every device writes the title the
// window writes: the EPS too, whose letters stand 1.4 times the height asked
// of it. By hand, the window's letters 10 wide (11.667 high) and its plan
// window 601 wide: a title of 60 letters (600) is written, one of 61 (610)
// is not, on the window, the EPS (letters of 17.5 at 1:10000, 24.5 as it
// writes them, 14 wide, by which 60 letters took 840) and the DXF. The EPS
// read back by Ghostscript, the DXF by ezdxf.
TEST_F(PageFurniture, TitleOnEveryDeviceWhereTheWindowsLettersFit) {
    if (!onPath("gs")) GTEST_FAIL() << "Ghostscript (gs) is needed to read the EPS";
    const float windowLetter = 10.0f / 0.8571428f;
    GRWINDOW();
    PAGE.screenPageScale = 10000;
    DRAW.plotScale = 10000;
    for (const int32_t letters : {60, 61}) {
        const std::string title(static_cast<size_t>(letters), 'X');
        const bool written = letters == 60;
        SCOPED_TRACE(letters);
        for (const int32_t device : {kDeviceScreen, kDeviceEps, kDeviceDxf}) {
            SCOPED_TRACE(device);
            const std::string name = "title" + std::to_string(letters) + "_" + std::to_string(device);
            setGraphicFileName(file(name + ".tlv"));
            DRAW.page = WorldWindow{0.0, 1024.0, 0.0, 768.0};
            ASSERT_EQ(openDevice(device), 0);
            if (device == kDeviceScreen) {
                PLATFORM::setWindowCoordinates(0.0, 0.0, 1024.0, 768.0);
                PRIMITIVES.stale = true;
            }
            DRAW.plan = WorldWindow{100.0, 701.0, 200.0, 700.0};
            DRAW.frameMargin = 60.0f;
            DRAW.labelLetterSize = device == kDeviceScreen ? windowLetter : 17.5f;
            DRAW.fitLetterWidth = 10.0f, DRAW.fitLetterHeight = windowLetter;
            DRAW.fitPlanWidth = 601.0, DRAW.fitPlanLeft = 100.0;
            COMPOSE::setGraphicTitle(title);
            COMPOSE::GRATITLE();
            if (device == kDeviceScreen) {
                EXPECT_EQ(drawnPixels(raster()) > 0, written);
                continue;
            }
            GRASTP();
            DRAW.device = kDeviceScreen;
            std::multiset<std::string> found;
            if (device == kDeviceEps) {
                const std::string read = epsPageText(file(name + ".eps"), file(name + ".txt"));
                // A page without a text reads empty; Ghostscript read it.
                EXPECT_EQ(readText(file(name + ".txt.log")).find("Error"), std::string::npos)
                    << readText(file(name + ".txt.log"));
                for (const std::string& s : epsStrings(file(name + ".eps")))
                    if (s.find('X') != std::string::npos) found.insert(s);
                EXPECT_EQ(read.find(title) != std::string::npos, written) << read;
            } else {
                const std::filesystem::path folder = std::filesystem::path(file(name + ".tlv")).parent_path();
                // A DXF without an entity is not written.
                for (const std::string& s : SECTIONEXPORTS::dxfTextsOfStem(folder, name))
                    if (s.find('X') != std::string::npos) found.insert(s);
            }
            EXPECT_EQ(found, written ? std::multiset<std::string>{title} : std::multiset<std::string>{});
        }
    }
}

// A section's caption of 67 letters in a DXF, the plan window 2000 m wide
// and the window's letters fitting it (67 x 10 < 2000), read by ezdxf. At
// 1:5000 the DXF's letters are 8.75 m high and 7.5 wide (6/7): the caption
// is 502 m long and ends at the plan's right edge, its point at 2000 - 502
// + 0.05 x 7.5 = 1498.375. At 1:50000 (75 m wide, 5025 m long) it would
// start 3025 m left of the plan; it is written at the height that fits the
// plan, 87.5 x 2000 / 5025 = 34.8 m, and starts at the plan's left edge
// (within the 0.05 letter of 1.5 m and the metre the length is cut to).
TEST_F(PageFurniture, ADxfCaptionStaysInsideThePlanAtEveryScale) {
    const std::string caption = "Cross section from 4592050.00, 5713050.00 to 4594050.00, 5713050.00";
    ASSERT_EQ(caption.size(), 67u);
    GRWINDOW();
    for (const int32_t scale : {5000, 50000}) {
        SCOPED_TRACE(scale);
        PAGE.screenPageScale = scale;
        DRAW.plotScale = scale;
        const std::string name = scale == 5000 ? "captionnear" : "captionfar";
        setGraphicFileName(file(name + ".tlv"));
        DRAW.page = WorldWindow{-500.0, 2500.0, -500.0, 1500.0};
        ASSERT_EQ(openDevice(kDeviceDxf), 0);
        DRAW.plan = WorldWindow{0.0, 2000.0, 0.0, 1000.0};
        DRAW.frameMargin = 0.006f * static_cast<float>(scale);
        DRAW.labelLetterSize = 0.00175f * static_cast<float>(scale);
        DRAW.fitLetterWidth = 10.0f, DRAW.fitLetterHeight = 10.0f / 0.8571428f;
        DRAW.fitPlanWidth = 2000.0, DRAW.fitPlanLeft = 0.0;
        COMPOSE::setGraphicTitle(caption);
        COMPOSE::GRATITLE();
        GRASTP();
        DRAW.device = kDeviceScreen;
        const std::filesystem::path folder = std::filesystem::path(file(name + ".tlv")).parent_path();
        std::vector<std::filesystem::path> files;
        for (const auto& f : std::filesystem::directory_iterator(folder))
            if (f.path().extension() == ".dxf" && f.path().filename().string().rfind(name, 0) == 0)
                files.push_back(f.path());
        ASSERT_FALSE(files.empty());
        bool tabled = false;
        int32_t found = 0;
        for (const SECTIONEXPORTS::DxfEntity& e : SECTIONEXPORTS::dxfEntities(files, folder, tabled)) {
            if (e.type != "TEXT" || FIXEDTEXT::trimRight(e.text) != caption) continue;
            ++found;
            ASSERT_FALSE(e.points.empty());
            if (scale == 5000) {
                EXPECT_NEAR(e.points[0].first, 1498.375, 0.01);
            } else {
                EXPECT_GE(e.points[0].first, 0.0);
                EXPECT_LE(e.points[0].first, 2.6);
            }
        }
        EXPECT_EQ(found, 1);
    }
}

TEST_F(PageFurniture, FileLineLeftOutWhenWiderThanTheDrawingArea) {
    setGraphicFileName(file("plan.tlv"));
    DRAW.page = WorldWindow{0.0, 1000.0, 0.0, 800.0};
    DRAW.plan = DRAW.page;
    identityPlacement();
    DRAW.device = kDeviceObject;
    DRAW.labelLetterSize = 10.0f;
    int32_t status = -1;
    GRAOPIWS(0, status);
    ASSERT_EQ(status, 0);
    const std::string line = COMPOSE::fileLineText(false, 0, 1.0f);
    const auto length = static_cast<double>(FIXEDTEXT::trimRight(line).size());
    const double w = 6.6 * 0.8571428;
    // Fits between 0 and 1000 when length x w < 1000.
    ASSERT_LT(length * w, 1000.0);
    EXPECT_TRUE(COMPOSE::drawFileLine(line, 10.0, 790.0, 0.0, 1000.0));
    EXPECT_FLOAT_EQ(DRAW.charHeight, 10.0f);
    EXPECT_FALSE(COMPOSE::drawFileLine(line, 10.0, 790.0, 0.0, length * w - 1.0));
    GRASTP();
    const auto elements = objectElements(file("plan.tlo"));
    ASSERT_FALSE(elements.empty());
    // Brackets and the slash reach a third of the height below the line.
    const Box box = textBox(10.0, 790.0, 2, static_cast<int32_t>(length), 6.6, w);
    EXPECT_EQ(strokesIn(elements, Box{box.x0, box.x1, box.y0 - 2.2, box.y1}, 0.5).size(), elements.size());
}

TEST_F(PageFurniture, CoordinatesLayerOfTheLayeredExports) {
    PlotLayers& t = DRAW.plotLayers;
    t.count = 3;
    t.names[0] = FIXEDTEXT::fit("rivers", 32);
    t.names[1] = FIXEDTEXT::fit("coordinates", 32);
    t.names[2] = FIXEDTEXT::fit("koordinaten", 32);
    t.current = 1;
    INSTALL.language = 1;
    COMPOSE::selectCoordinatesLayer();
    EXPECT_EQ(t.current, 2);
    INSTALL.language = 2;
    COMPOSE::selectCoordinatesLayer();
    EXPECT_EQ(t.current, 3);
    // A table without it keeps the current layer.
    t.count = 1;
    t.current = 1;
    COMPOSE::selectCoordinatesLayer();
    EXPECT_EQ(t.current, 1);
}

// Unset corners of the label block and the legend are read as the plan
// window's lower right and upper right corners, and kept from then on.
TEST_F(PageFurniture, UnsetCornersTakeTheirDefaultOnce) {
    DRAW.plan = WorldWindow{10.0, 90.0, 20.0, 70.0};
    double x = 0.0, y = 0.0;
    COMPOSE::labelBlockCorner(x, y);
    EXPECT_EQ(x, 90.0);
    EXPECT_EQ(y, 20.0);
    COMPOSE::legendCorner(x, y);
    EXPECT_EQ(x, 90.0);
    EXPECT_EQ(y, 70.0);
    DRAW.plan = WorldWindow{0.0, 50.0, 0.0, 50.0};
    COMPOSE::labelBlockCorner(x, y);
    EXPECT_EQ(x, 90.0);
    // The grid-line store takes a hundred lines a direction.
    COMPOSE::GridLineStore store;
    for (int k = 0; k < 100; ++k) EXPECT_TRUE(store.recordVertical(k, k, 0, 1));
    EXPECT_FALSE(store.recordVertical(100, 100, 0, 1));
    EXPECT_EQ(store.verticalCount, 100);
    EXPECT_TRUE(store.recordHorizontal(0, 1, 5, 5));
}

}  // namespace
