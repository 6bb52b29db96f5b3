// The map modes of Orvantie's point actions, in scripted sessions on the
// headless window: points deleted and marked with the mouse, boundary,
// special and river points refused, undo of the newest choices, the mode
// menu's zoom, save and "Return without saving", and a window command that
// leaves the mode with nothing chosen; the undo stack's depth and the
// refusal messages by themselves.
#include <gtest/gtest.h>

#include <functional>

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/tools/measured/geoipold.h"
#include "toolbox/graphics/graprim.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/dialog/optdlg_install.h"
#include "tests/support/tool_project_fixture.h"

namespace {

using namespace TLV;

// Entries of the mode menu as menuEntry ticks them. kUndoAll is the way out without saving and
// raises a yes/no question; kSave ends the mode and keeps the choices.
constexpr int32_t kZoom = 1070, kZoomBack = 1071, kUndoAll = 1072, kSave = 1073, kUndo = 1074;

// Six points of a 100 m square: 1 to 4 its corners (the outer contour), 5
// and 6 inside, 7 a special point (negative record number), 8 a river
// poin
MeasuredRun survey() {
    // The vectors run in parallel and points are numbered from 1, so point i sits at index i - 1.
    // Point 7 differs from its neighbours by its negative record, point 8 by the "<" that opens
    // its name; the river list itself stays empty here.
    MeasuredRun r;
    r.dataSet = "pts";
    const double xs[] = {0, 100, 100, 0, 30, 70, 50, 50};
    const double ys[] = {0, 0, 100, 100, 40, 60, 20, 80};
    const char* names[] = {"a", "b", "c", "d", "e", "f", "special", "<elbe"};
    const int32_t records[] = {1, 2, 3, 4, 5, 6, -7, 8};
    for (int k = 0; k < 8; ++k) {
        r.record.push_back(records[k]);
        r.x.push_back(xs[k]);
        r.y.push_back(ys[k]);
        // Values 10 to 17, far below the 5e37 that BoundaryPolygons uses to recognise a created
        // point.
        r.value.push_back(static_cast<float>(10 + k));
        r.name.push_back(FIXEDTEXT::fit(names[k], 16));
        r.colour.push_back(1);
        r.symbol.push_back(10);
        r.kind.push_back(' ');
    }
    // Count and capacity are equal, so there is no free slot for a created point until
    // LineModes::roomFor enlarges the arrays.
    r.np = 8;
    r.capacity = 8;
    // A list holds a count, then that many point numbers, then the next count, and ends at a count
    // of 0. Here one contour of 4 points, 1 2 3 4; the first point is not repeated at the end.
    r.contour = {4, 1, 2, 3, 4, 0};
    r.perturbation = {0};
    r.river = {0};
    return r;
}

// Draws the survey into the graphic block and runs a map mode against it. A test hands its clicks
// to session first and then calls runMode, because GEOIPOLD comes back only when the scripted
// input has ended the mode.
class MapModes : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        TLV::dialogHooks().affirm = nullptr;
        PRIMITIVES.pause = [](float) {};
        // A clock that runs 0.6 s a reading: the zoom's pause passes, and
        // the rectangle picker tells clicks from a drag at once.
        PRIMITIVES.clock = [] {
            // Static, so the time carries on from one test to the next and does not jump back to 0
            // when a new fixture installs the clock.
            static int32_t now = 0;
            return now += 60;
        };
        openStore(64);
        run_ = survey();
        int32_t status = 0;
        ASSERT_TRUE(graphicBlock(map_.blockX, map_.blockY, map_.blockCapacity, status));
        // The map: a frame and the points.
        const double fx[] = {-10, 110, 110, -10, -10}, fy[] = {-10, -10, 110, 110, -10};
        // The write position in the block. The writes below carry it forward, and its final value
        // becomes BLOCK.blockLength, so the frame and the points must go through the same
        // variable.
        int32_t at = 0;
        // The first header number is the point count: 5 for the frame, whose last corner repeats
        // the first to close it, and 1 for a survey point below. The frame lies 10 m outside the
        // square, which gives the -10..110 extent the zoom test expects.
        ISOBLKWT(map_.blockX, map_.blockY, at, {5, 1, -1e38f, 0, 0, 0, "i"}, fx, fy, map_.blockCapacity, status);
        for (int32_t k = 0; k < run_.np; ++k) {
            const double x = run_.x[static_cast<size_t>(k)], y = run_.y[static_cast<size_t>(k)];
            ISOBLKWT(map_.blockX, map_.blockY, at, {1, 1, -1e38f, 1, 10, 2, run_.name[static_cast<size_t>(k)]},
                     std::span(&x, 1), std::span(&y, 1), map_.blockCapacity, status);
        }
        ASSERT_EQ(status, 0);
        BLOCK.blockLength = at;
        map_.name = FIXEDTEXT::fit("pts.tlv", 256);
        // The buffer gets its full size before the two spans are taken. They point into labels_,
        // one half each, so resizing it later would leave them dangling.
        labels_.assign(20000, 0.0);
        map_.labelX = std::span(labels_).first(10000);
        map_.labelY = std::span(labels_).subspan(10000);
        map_.labelCapacity = 10000;
    }
    // The session's steps, scripted once the map is shown (the pixels of
    // the points are known then).
    void session(std::function<void()> steps) { look(std::move(steps)); }
    // Takes the point number from 1. The pixel is worked out at once from the view now shown, so
    // after a zoom this must be called from a new look step, or the click lands where the point
    // used to be.
    void clickPoint(int32_t i) {
        int32_t px = 0, py = 0;
        pixelOf(run_.x[static_cast<size_t>(i - 1)], run_.y[static_cast<size_t>(i - 1)], px, py);
        window().click(px, py);
    }
    // A command of the mode menu: a right click in the middle of the map,
    // the entry, OK.
    void menuEntry(int32_t entry) {
        int32_t px = 0, py = 0;
        // The middle of the current plan, not of the survey, so the right click stays inside the
        // window after a zoom too.
        pixelOf(0.5 * (DRAW.plan.xmin + DRAW.plan.xmax), 0.5 * (DRAW.plan.ymin + DRAW.plan.ymax), px, py);
        window().rightClick(px, py);
        check(entry, true);
        ok();
    }
    MapModeResult runMode(int32_t mode) {
        MapModeResult result;
        // Starts at -1 so that the check for 0 proves the mode has set it. The check is an EXPECT
        // because ASSERT cannot be used in a function that returns a value.
        int32_t status = -1;
        GEOIPOLD(mode, map_, run_, result, status);
        EXPECT_EQ(status, 0);
        return result;
    }
    MeasuredRun run_;
    MapGraphic map_;
    std::vector<double> labels_;
};

// Widened to int32_t so that the result compares directly with the expected lists and a failure
// prints numbers instead of characters. The braces pick the iterator-range constructor, as an
// iterator is no int32_t.
std::vector<int32_t> flags(const std::vector<uint8_t>& d) {
    return {d.begin(), d.end()};
}
std::vector<int32_t> codes(const std::vector<int16_t>& d) {
    return {d.begin(), d.end()};
}

// Mode 4 refuses the points of the boundary contour and mode 3 accepts them; special and river
// points are refused in mode 3 as well. The expected list has one flag per point, point 1 first.
TEST_F(MapModes, DeletingPoints) {
    struct Case {
        const char* what;
        int32_t mode;
        std::function<void()> steps;
        std::vector<int32_t> deleted;
    };
    const Case cases[] = {
        {"within the boundary contour: its corner refused, an inner point taken", 4,
         [this] {
             clickPoint(1);
             clickPoint(5);
             menuEntry(kSave);
         },
         {0, 0, 0, 0, 1, 0, 0, 0}},
        {"inclusive boundary points: the corner taken", 3,
         [this] {
             clickPoint(1);
             clickPoint(6);
             menuEntry(kSave);
         },
         {1, 0, 0, 0, 0, 1, 0, 0}},
        {"special and river points refused in both", 3,
         [this] {
             clickPoint(7);
             clickPoint(8);
             menuEntry(kSave);
         },
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"undo takes back the newest", 4,
         [this] {
             clickPoint(5);
             clickPoint(6);
             menuEntry(kUndo);
             menuEntry(kSave);
         },
         {0, 0, 0, 0, 1, 0, 0, 0}},
        {"undo of a point chosen twice clears it at once", 4,
         [this] {
             // The flag does not count choices: two clicks on point 5 and a single undo leave it
             // at 0.
             clickPoint(5);
             clickPoint(5);
             menuEntry(kUndo);
             menuEntry(kSave);
         },
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"undo with nothing to undo", 4,
         [this] {
             menuEntry(kUndo);
             clickPoint(6);
             menuEntry(kSave);
         },
         {0, 0, 0, 0, 0, 1, 0, 0}},
        {"return without saving answered no goes on", 4,
         [this] {
             clickPoint(5);
             menuEntry(kUndoAll);
             menuEntry(kSave);
         },
         {0, 0, 0, 0, 1, 0, 0, 0}},
        {"return without saving answered yes keeps nothing", 4,
         [this] {
             clickPoint(5);
             // The answer is queued before the menu entry, so it is waiting when the question
             // comes up.
             screen().answer(true);
             menuEntry(kUndoAll);
         },
         {0, 0, 0, 0, 0, 0, 0, 0}},
        {"zoom back at level 1 redraws and goes on", 4,
         [this] {
             menuEntry(kZoomBack);
             // The redraw has to happen first: the inner step runs once the map is shown again and
             // takes its pixels from that view.
             look([this] {
                 clickPoint(5);
                 menuEntry(kSave);
             });
         },
         {0, 0, 0, 0, 1, 0, 0, 0}},
        {"a window command leaves with nothing chosen", 4,
         [this] {
             // Point 5 is chosen before the command, so the zeros expected below show that the
             // choice is dropped and not merely absent.
             clickPoint(5);
             window().menu(kMenuFile, 4);
         },
         {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared before each case and once more after the loop, so that an exit request from one
        // session does not end the next one.
        REQUESTS.exit = false;
        session([this, &c] { c.steps(); });
        const MapModeResult r = runMode(c.mode);
        // The script must be used up; steps left over would mean that the mode ended too early.
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(flags(r.deleted), c.deleted);
        // The contour list is as it was, for mode 3 too.
        EXPECT_EQ(run_.contour, (std::vector<int32_t>{4, 1, 2, 3, 4, 0}));
        // The mode has to put its global state back on every way out tried here: saved, returned
        // without saving, or left by a window command.
        EXPECT_FALSE(REQUESTS.deleteMode.load());
        EXPECT_EQ(MOUSE.editorMode, 0);
    }
    REQUESTS.exit = false;
}

TEST_F(MapModes, MarkingPoints) {
    struct Case {
        const char* what;
        std::function<void()> steps;
        // 0 for an unmarked point, otherwise the running code it received.
        std::vector<int32_t> marks;
    };
    const Case cases[] = {
        {"boundary points can be marked, in order", [this] {
             clickPoint(2);
             clickPoint(5);
             menuEntry(kSave);
         },
         {0, 1, 0, 0, 2, 0, 0, 0}},
        {"A, B, undo, C gives A 1 and C 2", [this] {
             // Point 5 takes 1 and point 6 takes 2; the undo frees the 2 again, and point 1
             // receives it.
             clickPoint(5);
             clickPoint(6);
             menuEntry(kUndo);
             clickPoint(1);
             menuEntry(kSave);
         },
         {2, 0, 0, 0, 1, 0, 0, 0}},
        {"marked again takes the next code", [this] {
             // The codes may have gaps: point 5 takes 1, point 6 takes 2, then point 5 is
             // overwritten with 3 and no point holds 1 any more.
             clickPoint(5);
             clickPoint(6);
             clickPoint(5);
             menuEntry(kSave);
         },
         {0, 0, 0, 0, 3, 2, 0, 0}},
        {"special and river points refused", [this] {
             // A refused click uses up no code, so point 3 still gets 1 after two refusals.
             clickPoint(7);
             clickPoint(8);
             clickPoint(3);
             menuEntry(kSave);
         },
         {0, 0, 1, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        session([this, &c] { c.steps(); });
        const MapModeResult r = runMode(7);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(codes(r.marks), c.marks);
    }
}

TEST_F(MapModes, ZoomingRedrawsTheWindowAndAFlatRectangleResets) {
    // A rectangle around point 5 (30, 40): the points outside leave the
    // window; then a rectangle of no height returns to the full exten
    std::array<double, 4> zoomed{}, reset{};
    // Three nested steps, one per view: the pixels of a step are worked out when it runs, so those
    // for the zoomed map cannot be taken before the zoom is drawn. The captured arrays live in the
    // test body and outlast runMode.
    session([this, &zoomed, &reset] {
        menuEntry(kZoom);
        int32_t ax = 0, ay = 0, bx = 0, by = 0;
        pixelOf(20, 30, ax, ay);
        pixelOf(40, 50, bx, by);
        window().click(ax, ay);
        window().move(bx, by);
        window().click(bx, by);
        look([this, &zoomed, &reset] {
            zoomed = {DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax};
            EXPECT_EQ(DISPLAY::VIEW.zoomDepth, 2);
            clickPoint(5);
            menuEntry(kZoom);
            int32_t cx = 0, cy = 0, dx = 0, dy = 0;
            // Both corners have y = 35, so the rectangle has a width of 10 and no height.
            pixelOf(25, 35, cx, cy);
            pixelOf(35, 35, dx, dy);
            window().click(cx, cy);
            window().move(dx, dy);
            window().click(dx, dy);
            look([this, &reset] {
                reset = {DRAW.plan.xmin, DRAW.plan.xmax, DRAW.plan.ymin, DRAW.plan.ymax};
                EXPECT_EQ(DISPLAY::VIEW.zoomDepth, 1);
                menuEntry(kSave);
            });
        });
    });
    const MapModeResult r = runMode(4);
    EXPECT_TRUE(window().scriptDone());
    // Point 5 was chosen in the zoomed view and must survive the reset to the full extent.
    EXPECT_EQ(flags(r.deleted), (std::vector<int32_t>{0, 0, 0, 0, 1, 0, 0, 0}));
    // The zoomed window holds the rectangle, far less than the full one
    // (-10..110).
    EXPECT_LE(zoomed[0], 20.5);
    // Half a metre is allowed for the rounding of the corners to whole pixels.
    EXPECT_GE(zoomed[1], 39.5);
    EXPECT_LT(zoomed[1] - zoomed[0], 60.0);
    EXPECT_LE(reset[0], -10.0);
    EXPECT_GE(reset[1], 110.0);
}

TEST(MapModeParts, TheUndoStackKeepsTheNewest25) {
    UndoStack s;
    // One push more than the stack holds. The pops then give 26 down to 2, which is 25 values, and
    // the 26th pop returns 0, the sign of an empty stack.
    for (int32_t i = 1; i <= 26; ++i) s.push(i);
    std::vector<int32_t> popped;
    for (int k = 0; k < 26; ++k) popped.push_back(s.pop());
    std::vector<int32_t> expected;
    for (int32_t i = 26; i >= 2; --i) expected.push_back(i);
    expected.push_back(0);  // the first selection fell off the stack
    EXPECT_EQ(popped, expected);
}

TEST(MapModeParts, RefusalsAndTheLastReasonShown) {
    // There is no fixture here to set the language, and the texts are compared word for word.
    INSTALL.language = 1;
    MeasuredRun r = survey();
    r.record[7] = -8;  // the river point becomes special as well
    struct Case {
        int32_t point;
        bool boundary;
        const char* why;
    };
    // The flag says whether boundary points are refused: point 1 is turned down with it and passes
    // without it. An empty text means the point may be taken. Point 8 is special and a river point
    // at once, and the river reason wins.
    const Case cases[] = {{1, true, "Boundary point selected"}, {1, false, ""},
                          {5, true, ""},                        {7, true, "Special point selected"},
                          {8, false, "River point selected"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.point);
        EXPECT_EQ(pointRefusal(r, r.contour, c.point, c.boundary), c.why);
    }
}

}  // namespace

namespace {

constexpr int32_t kCreate = 1062, kSelect = 1063, kLineUndo = 1064, kLineUndoAll = 1067, kLineSave = 1068,
                  kLineNext = 1069;

// Runs the line modes, 5 for boundary polygons and 6 for perturbation lines. These change run_
// itself, so a test assigns a new survey() and then calls roomFor, in that order, since the
// assignment brings back the small arrays.
class LineModes : public MapModes {
  protected:
    // Room for created points.
    void roomFor(int32_t capacity) {
        // The capacity grows while np stays at 8, so the slots from index 8 on are free and the
        // first created point becomes number 9. The contour and perturbation lists are filled with
        // zeros, which keeps them terminated.
        run_.capacity = capacity;
        for (auto* v : {&run_.x, &run_.y}) v->resize(static_cast<size_t>(capacity), 0.0);
        run_.value.resize(static_cast<size_t>(capacity), 0.0f);
        run_.record.resize(static_cast<size_t>(capacity), 0);
        run_.name.resize(static_cast<size_t>(capacity), std::string(16, ' '));
        run_.colour.resize(static_cast<size_t>(capacity), 1);
        run_.symbol.resize(static_cast<size_t>(capacity), 10);
        run_.kind.resize(static_cast<size_t>(capacity), ' ');
        run_.contour.resize(100, 0);
        run_.perturbation.resize(100, 0);
    }
    // Clicks at map coordinates. Needed for created points: they do not exist yet when the steps
    // are scripted, so clickPoint would read an empty slot.
    void clickAt(double x, double y) {
        int32_t px = 0, py = 0;
        pixelOf(x, y, px, py);
        window().click(px, py);
    }
    void lineMenu(int32_t entry) { menuEntry(entry); }
    std::vector<int32_t> head(const std::vector<int32_t>& list, size_t n) { return {list.begin(), list.begin() + n}; }
};

TEST_F(LineModes, BoundaryPolygons) {
    struct Case {
        const char* what;
        std::function<void()> steps;
        std::vector<int32_t> contour;  // the list's head afterwards
        int32_t np, added;
        bool saved;
    };
    const Case cases[] = {
        {"A, B, C and A again close an inner contour of 3 points",
         [this] {
             // The answer sets the sign of the count: no gives -3, 5, 6, 2 and yes, in the next
             // case, 3, 5, 6, 2. The closing click on point 5 is not stored again.
             screen().answer(false);  // not an outer contour
             clickPoint(5);
             clickPoint(6);
             clickPoint(2);
             clickPoint(5);
             pressLabelled("Save");
         },
         {4, 1, 2, 3, 4, -3, 5, 6, 2, 0}, 8, 0, true},
        {"a middle point taken twice is passed over",
         [this] {
             screen().answer(true);
             clickPoint(5);
             clickPoint(6);
             clickPoint(2);
             clickPoint(6);
             clickPoint(5);
             pressLabelled("Save");
         },
         {4, 1, 2, 3, 4, 3, 5, 6, 2, 0}, 8, 0, true},
        {"created points, the first one closing by a click beside it",
         [this] {
             screen().answer(true);
             lineMenu(kCreate);
             clickAt(20, 20);
             clickAt(80, 20);
             clickAt(80, 80);
             // About 0.4 m from the first corner, so it is taken as point 9 and closes the
             // polygon; a fourth created point would give np 12.
             clickAt(20.3, 20.3);
             pressLabelled("Save");
         },
         {4, 1, 2, 3, 4, 3, 9, 10, 11, 0}, 11, 3, true},
        {"undo of a created point lowers the count",
         [this] {
             screen().answer(true);
             lineMenu(kCreate);
             clickAt(20, 20);
             clickAt(80, 20);
             // Takes back point 10, so np falls from 10 to 9. The created count is not lowered and
             // stays at 2.
             lineMenu(kLineUndo);
             lineMenu(kSelect);
             clickPoint(6);
             clickAt(20, 20);  // the created point 9
             pressLabelled("Save");
         },
         {4, 1, 2, 3, 4, 2, 9, 6, 0}, 9, 2, true},
        {"return without saving: the list and the count as before, the created count raised",
         [this] {
             screen().answer(true);
             lineMenu(kCreate);
             clickAt(20, 20);
             clickAt(80, 20);
             // The second answer in the queue, for the question about leaving without saving; the
             // first goes to the outer contour question.
             screen().answer(true);
             lineMenu(kLineUndoAll);
         },
         {4, 1, 2, 3, 4, 0}, 8, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run_ = survey();
        roomFor(20);
        screen().dialogs.clear();
        session([&c] { c.steps(); });
        const MapModeResult r = runMode(5);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(r.saved, c.saved);
        EXPECT_EQ(head(run_.contour, c.contour.size()), c.contour);
        EXPECT_EQ(run_.np, c.np);
        EXPECT_EQ(run_.added, c.added);
        if (c.added > 0) {
            // Index 8 is the first created point, number 9. It is checked after the return without
            // saving too: np is back at 8 there, but the slot keeps what was written.
            EXPECT_EQ(run_.record[8], -1);
            EXPECT_GT(run_.value[8], 5e37f);
        }
    }
}

TEST_F(LineModes, PerturbationLines) {
    run_ = survey();
    roomFor(8);  // full: a created point finds no place
    session([this] {
        clickPoint(5);
        clickPoint(6);
        lineMenu(kLineNext);
        clickPoint(1);
        clickPoint(3);
        lineMenu(kCreate);
        clickAt(20, 80);  // no place
        lineMenu(kLineSave);
    });
    const MapModeResult r = runMode(6);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(head(run_.perturbation, 7), (std::vector<int32_t>{2, 5, 6, 2, 1, 3, 0}));
    EXPECT_EQ(run_.np, 8);
    // The boundary contour is only drawn.
    EXPECT_EQ(head(run_.contour, 6), (std::vector<int32_t>{4, 1, 2, 3, 4, 0}));
}

}  // namespace

namespace {

TEST_F(LineModes, ARiverSectionTakenOverBackwards) {
    run_ = survey();
    roomFor(20);
    // A river of three points along the south side, after the measured
    // points: 9 (80, 10), 10 (50, 10), 11 (20, 10).
    const double rx[] = {80, 50, 20};
    for (int k = 0; k < 3; ++k) {
        const auto i = static_cast<size_t>(8 + k);
        run_.x[i] = rx[k];
        run_.y[i] = 10;
        run_.record[i] = 9 + k;
        run_.name[i] = FIXEDTEXT::fit("<river", 16);
    }
    // River points count in np, 8 + 3, and the river list names them by their numbers in the same
    // arrays, with the count in front as in the contour list.
    run_.np = 11;
    run_.riverPoints = 3;
    run_.river = {3, 9, 10, 11, 0};
    screen().answer(true);   // an outer contour
    screen().answer(true);   // a part of the river from point 11
    screen().answer(false);  // 11 again closes: no part of the river
    session([this] {
        clickAt(20, 10);  // point 11
        // Point 10 is not clicked: it comes from the river list between the two ends. The river
        // runs 9, 10, 11 and the section is taken from 11 to 9, so the contour receives 11, 10, 9
        // and then 6, a count of 4.
        clickAt(80, 10);  // the end of the section: point 9, backwards
        clickPoint(6);
        clickAt(20, 10);  // 11 again: the river question, no; closes
        pressLabelled("Save");
    });
    const MapModeResult r = runMode(5);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(r.saved);
    EXPECT_EQ(head(run_.contour, 11), (std::vector<int32_t>{4, 1, 2, 3, 4, 4, 11, 10, 9, 6, 0}));
}

}  // namespace
