// Mouse picking on the screen window: the points of clicks, the cursor
// read-out in the status line, right clicks and the editors' mode menus,
// the rectangle of GRAMOUSE, menu commands during a wait, the finite
// volumes under the cursor with the layers that hide them, their read-out
// text and its cache, and the polling mouse callback.
#include <gtest/gtest.h>

#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/graline.h"
#include "tests/support/graphics_fixture.h"
#include "toolbox/util/tlv_cells.h"

namespace {

using namespace TLV;

int32_t cell(int32_t lupe, int32_t is, int32_t jz, int32_t mg) {
    int32_t key = 0;
    INDEXPK(1, key, lupe, is, jz, mg);
    return key;
}

// The services' calls.
struct Calls {
    std::vector<std::array<int32_t, 4>> edits;
    int32_t fieldChoices = 0;
    int32_t reads = 0;
    std::string readText;
    int32_t menuMode = 0;
    int32_t menuCancel = 1;
    int32_t menus = 0;
};
Calls g_calls;

class MousePicking : public GraphicsFixture {
  protected:
    void SetUp() override {
        GraphicsFixture::SetUp();
        openPixelScreen();
        g_calls = Calls{};
        TLVDATA.magnifierCount = 31;
        GraphicsServices& s = graphicsServices();
        s.editParameter = [](int32_t l, int32_t c, int32_t r, int32_t&) { g_calls.edits.push_back({l, c, r, -1}); };
        s.editSectionParameter = [](int32_t l, int32_t c, int32_t r, int32_t layer, int32_t&) {
            g_calls.edits.push_back({l, c, r, layer});
        };
        s.chooseSectionField = [](int32_t&) { ++g_calls.fieldChoices; };
        s.readParameters = [](int32_t, int32_t, std::string& text, int32_t& status) {
            ++g_calls.reads;
            text = g_calls.readText;
            status = 0;
        };
        auto menu = [](int32_t& mode, int32_t& cancel) {
            ++g_calls.menus;
            mode = g_calls.menuMode;
            cancel = g_calls.menuCancel;
        };
        s.editModeMenu = s.drawModeMenu = s.contourModeMenu = s.deleteModeMenu = menu;
    }
};

TEST_F(MousePicking, AClickGivesItsPointAndTheStatusLineTheCursor) {
    window().move(10, 20);
    window().click(100, 200);
    double x = -1.0, y = -1.0;
    GRAMAUS(x, y);
    EXPECT_DOUBLE_EQ(x, 100.0);
    EXPECT_DOUBLE_EQ(y, 568.0);
    EXPECT_EQ(REQUESTS.mouseState, 1);
    EXPECT_EQ(PLATFORM::statusMessage(), FIXEDTEXT::fit("X = 100.000 m ; Y = 568.000 m  ", 64));
    // The read-out adds the map offset and divides y by the exaggeration;
    // the point returned stays in map units.
    DRAW.offsetX = 4500000.0;
    DRAW.offsetY = 5700000.5;
    DRAW.verticalExaggeration = 10.0f;
    window().click(100, 200);
    GRAMAUS(x, y);
    EXPECT_DOUBLE_EQ(y, 568.0);
    EXPECT_EQ(PLATFORM::statusMessage(), FIXEDTEXT::fit("X = 4500100.000 m ; Y = 570056.850 m  ", 64));
    // A right click outside any editor ends the wait with mouse state 2.
    window().rightClick(300, 400);
    GRAMAUS(x, y);
    EXPECT_DOUBLE_EQ(x, 300.0);
    EXPECT_EQ(REQUESTS.mouseState, 2);
    // Another device does not wait at all.
    DRAW.device = kDeviceEps;
    x = -5.0;
    GRAMAUS(x, y);
    EXPECT_EQ(x, -5.0);
}

TEST_F(MousePicking, MenuCommandsAndTheEndOfInputEndTheWait) {
    GRWOPIWF();
    window().move(5, 5);
    window().menu(kMenuFile, 1);
    double x = -1.0, y = -1.0;
    GRAMAUS(x, y);
    EXPECT_EQ(x, -1.0);
    EXPECT_TRUE(REQUESTS.tool);
    EXPECT_EQ(REQUESTS.mouseState, 3);
    // A menu event already raised: GRAMOUSE returns without waiting.
    const int32_t waits = window().waits;
    window().click(50, 50);
    GRAMOUSE(0.0, 1000.0, 0.0, 1000.0, x, y);
    EXPECT_EQ(window().waits, waits);
    EXPECT_EQ(x, -1.0);
    // The click is still there for the next wait; with nothing left to come
    // after it, the wait ends as if Exit had been chosen.
    REQUESTS.menuEvent = false;
    GRAMAUS(x, y);
    EXPECT_EQ(x, 50.0);
    GRAMAUS(x, y);
    EXPECT_TRUE(REQUESTS.exit);
    EXPECT_TRUE(REQUESTS.menuEvent);
}

TEST_F(MousePicking, GramouseAcceptsOnlyClicksInItsRectangle) {
    window().click(50, 700);    // (50, 68): outside
    window().click(600, 100);   // (600, 668): outside
    window().click(200, 500);   // (200, 268): inside
    double x = 0.0, y = 0.0;
    GRAMOUSE(100.0, 400.0, 200.0, 400.0, x, y);
    EXPECT_DOUBLE_EQ(x, 200.0);
    EXPECT_DOUBLE_EQ(y, 268.0);
    // Its bounds belong to it.
    window().click(100, 368);
    GRAMOUSE(100.0, 400.0, 200.0, 400.0, x, y);
    EXPECT_DOUBLE_EQ(x, 100.0);
    EXPECT_DOUBLE_EQ(y, 400.0);
}

TEST_F(MousePicking, RightClicksOpenTheModeMenusOfTheEditors) {
    struct Case {
        const char* request;
        int32_t mode, cancel;
        bool picked;
        int32_t modeAfter;
    };
    const Case cases[] = {
        {"edit", 3, 0, true, 3},   {"edit", 2, 0, false, 2},  {"edit", 5, 1, false, 1},
        {"draw", 4, 0, true, 4},   {"draw", 4, 1, true, 1},   {"contour", 3, 1, true, 2},
        {"delete", 2, 0, true, 2}, {"delete", 0, 0, false, 0}, {"delete", 2, 1, false, 0},
    };
    for (const auto& c : cases) {
        REQUESTS.edit = std::string(c.request) == "edit";
        REQUESTS.draw = std::string(c.request) == "draw";
        REQUESTS.contourEdit = std::string(c.request) == "contour";
        REQUESTS.deleteMode = std::string(c.request) == "delete";
        REQUESTS.menuEvent = false;
        g_calls.menuMode = c.mode;
        g_calls.menuCancel = c.cancel;
        g_calls.menus = 0;
        MOUSE.defaultEditorMode = 9;
        window().rightClick(300, 300);
        // A left click follows: taken when the right click was not.
        window().click(400, 300);
        double x = 0.0, y = 0.0;
        GRAMAUS(x, y);
        EXPECT_EQ(g_calls.menus, 1) << c.request << " " << c.mode << " " << c.cancel;
        EXPECT_EQ(x, c.picked ? 300.0 : 400.0) << c.request << " " << c.mode << " " << c.cancel;
        if (!c.picked) continue;
        EXPECT_EQ(MOUSE.editorMode, c.modeAfter) << c.request << " " << c.mode << " " << c.cancel;
        // The left click still waits in the script: take it away.
        GRAMAUS(x, y);
    }
    // A left click in an editor is taken at the button's release.
    REQUESTS.deleteMode = false;
    REQUESTS.edit = true;
    window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft, 10, 10);
    window().move(20, 20);
    window().mouse(PLATFORM::kMouseLeftUp, 0, 20, 20);
    double x = 0.0, y = 0.0;
    GRAMAUS(x, y);
    EXPECT_EQ(x, 10.0);
    EXPECT_TRUE(window().scriptDone());
}

TEST_F(MousePicking, ControlAndShiftClicksEditParameterValues) {
    MOUSE.volumesShown = true;
    MOUSE.volumes = {{90.0, 110.0, 550.0, 580.0, cell(3, 12, 34, 2), 17}};
    MOUSE.parameterPick = true;
    window().click(100, 200, PLATFORM::kStateControl);
    window().click(100, 200, PLATFORM::kStateShift);  // no section view: nothing
    window().click(300, 300);
    double x = 0.0, y = 0.0;
    GRAMAUS(x, y);
    EXPECT_EQ(x, 300.0);
    ASSERT_EQ(g_calls.edits.size(), 1u);
    EXPECT_EQ(g_calls.edits[0], (std::array<int32_t, 4>{3, 12, 34, -1}));
    EXPECT_EQ(g_calls.fieldChoices, 0);
    MOUSE.parameterPick = false;
    MOUSE.sectionPick = true;
    window().click(100, 200, PLATFORM::kStateControl);
    window().click(100, 200, PLATFORM::kStateShift);
    window().click(300, 300);
    GRAMAUS(x, y);
    ASSERT_EQ(g_calls.edits.size(), 2u);
    EXPECT_EQ(g_calls.edits[1], (std::array<int32_t, 4>{3, 12, 34, 2}));
    EXPECT_EQ(g_calls.fieldChoices, 1);
}

TEST_F(MousePicking, FiniteVolumesUnderAPoint) {
    MOUSE.volumes = {
        {0, 10, 0, 10, cell(0, 1, 1, 1), 0},
        {10, 20, 0, 10, cell(0, 2, 1, 1), 0},
        {0, 10, 10, 20, cell(0, 1, 2, 1), 0},
    };
    std::array<int32_t, 5> hits{};
    int32_t row = -1;
    // A point on a left or bottom edge belongs to the cell, on a right or
    // top edge to its neighbour.
    const std::vector<std::tuple<double, double, int32_t>> cases = {
        {0.0, 0.0, cell(0, 1, 1, 1)}, {10.0, 5.0, cell(0, 2, 1, 1)}, {5.0, 10.0, cell(0, 1, 2, 1)},
        {9.99, 9.99, cell(0, 1, 1, 1)}, {20.0, 5.0, 0},              {15.0, 15.0, 0}};
    for (const auto& [x, y, expected] : cases) {
        GRWZUORN(x, y, hits, row);
        EXPECT_EQ(hits[0], expected) << x << "," << y;
    }
    // Six overlapping cells: the first five in table order.
    MOUSE.volumes.clear();
    for (int32_t k = 1; k <= 6; ++k) MOUSE.volumes.push_back({0, 10, 0, 10, cell(0, k, 1, 1), k == 6 ? 9 : 0});
    GRWZUORN(5.0, 5.0, hits, row);
    for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(hits[static_cast<size_t>(k)], cell(0, k + 1, 1, 1));
    EXPECT_EQ(row, 0);
    std::string text;
    GRWZUORD(5.0, 5.0, text, hits, 80);
    EXPECT_EQ(text, FIXEDTEXT::fit("Finite volume: " + GEOVFNAME(hits[0]) + ", " + GEOVFNAME(hits[1]) + ", " +
                                       GEOVFNAME(hits[2]) + ", " + GEOVFNAME(hits[3]) + ", " + GEOVFNAME(hits[4]),
                                   80));
    EXPECT_EQ(text.size(), 80u);
}

TEST_F(MousePicking, HiddenValueLayersHideTheirCells) {
    struct Case {
        int32_t style, refinement;
        std::string layer;
        int32_t position;
        bool hidden;
    };
    const Case cases[] = {
        {1, 10, "asci_a", 3, true},    {0, 10, "asci_10", 3, true},  {1, 10, "asci_10", 3, false},
        {0, 5, "asci_05", 19, true},   {0, 5, "asci_05", 20, false}, {0, 5, "werte_05", 20, true},
        {0, 5, "values_05", 31, true}, {0, 5, "werte_05", 32, false}, {1, 10, "werte_a", 2, true},
    };
    for (const auto& c : cases) {
        LAYERS.count = 32;
        for (size_t k = 0; k < 32; ++k) {
            LAYERS.names[k] = "layer";
            LAYERS.visible[k] = true;
        }
        LAYERS.names[static_cast<size_t>(c.position - 1)] = c.layer;
        LAYERS.visible[static_cast<size_t>(c.position - 1)] = false;
        MOUSE.refinementCodeStyle = c.style;
        MOUSE.volumes = {{0, 10, 0, 10, cell(c.refinement, 1, 1, 1), 0}};
        std::array<int32_t, 5> hits{};
        int32_t row = 0;
        GRWZUORN(5.0, 5.0, hits, row);
        EXPECT_EQ(hits[0] == 0, c.hidden) << c.layer << " at " << c.position << " style " << c.style;
        // The same layer visible hides nothing.
        LAYERS.visible[static_cast<size_t>(c.position - 1)] = true;
        GRWZUORN(5.0, 5.0, hits, row);
        EXPECT_NE(hits[0], 0);
    }
}

TEST_F(MousePicking, TheReadOutTextItsCacheAndTheInformationBar) {
    MOUSE.volumesShown = true;
    MOUSE.volumes = {{90.0, 110.0, 550.0, 580.0, cell(3, 12, 34, 2), 17}, {300, 320, 300, 320, cell(0, 1, 1, 1), 0}};
    DRAW.labelLetterSize = 8.0f;
    g_calls.readText = "kf = 1.0E-4";
    // Moving over the cell with a table row: the parameter text, read once
    // while the cursor stays on the cell; the bar is drawn when it changes.
    window().move(100, 200);
    window().move(101, 201);
    window().move(310, 460);  // the cell without a row: its name
    window().move(600, 100);  // no cell: blank
    window().click(600, 100);
    double x = 0.0, y = 0.0;
    GRAMAUS(x, y);
    EXPECT_EQ(g_calls.reads, 1);
    EXPECT_EQ(MOUSE.cacheIndex, cell(3, 12, 34, 2));
    EXPECT_EQ(FIXEDTEXT::trimRight(MOUSE.cacheText), "kf = 1.0E-4");
    EXPECT_EQ(MOUSE.lastShown, std::string(64, ' '));
    EXPECT_EQ(MOUSE.lastRow, 0);
    std::string text;
    std::array<int32_t, 5> hits{};
    GRWZUORD(100.0, 570.0, text, hits, 64);
    EXPECT_EQ(FIXEDTEXT::trimRight(text), "kf = 1.0E-4");
    EXPECT_EQ(g_calls.reads, 1);
    GRWZUORD(310.0, 310.0, text, hits, 64);
    EXPECT_EQ(text, FIXEDTEXT::fit("Finite volume: " + GEOVFNAME(cell(0, 1, 1, 1)), 64));
    // A blank parameter text gives the name.
    MOUSE.cacheIndex = 0;
    g_calls.readText = "";
    INSTALL.language = 2;
    GRWZUORD(100.0, 570.0, text, hits, 64);
    EXPECT_EQ(text, FIXEDTEXT::fit("Finites Volumen: " + GEOVFNAME(cell(3, 12, 34, 2)), 64));
    EXPECT_EQ(MOUSE.lastCell.xmin, 90.0);
    // The bar itself: a band in the background colour with the text.
    PLATFORM::clearScreen(PLATFORM::rgb(0, 0, 0));
    GRALEG("text");
    EXPECT_TRUE(DRAW.clipping);
    int32_t px = 0, py = 0;
    pixelOf(5.0, 4.0 * 10.0, px, py);
    EXPECT_EQ(raster().at(px, py), colour(90));
    EXPECT_GT(raster().count(colour(1)), 10);
}

TEST_F(MousePicking, ThePollingMouseCallback) {
    EXPECT_FALSE(GRWEMOUSE(6));
    EXPECT_TRUE(MOUSE.eventCallbackRegistered);
    REQUESTS.fullMap = true;
    PLATFORM::mouseEventSeen(PLATFORM::MouseEvent{PLATFORM::kMouseMove, 0, 3, 4});
    EXPECT_EQ(REQUESTS.mouseState, 4);
    EXPECT_TRUE(REQUESTS.menuEvent);
    EXPECT_FALSE(REQUESTS.fullMap);
    EXPECT_TRUE(GRWEMOUSE(6));
    EXPECT_EQ(REQUESTS.mouseState, 1);
    EXPECT_FALSE(MOUSE.eventCallbackRegistered);
    REQUESTS.mouseState = 1;
    PLATFORM::mouseEventSeen(PLATFORM::MouseEvent{PLATFORM::kMouseMove, 0, 3, 4});
    EXPECT_EQ(REQUESTS.mouseState, 1);  // unregistered
}

}  // namespace
