// Whole editing sessions through the display layer as the program installs
// it: the viewer tool opens a graphic file, the map display loop shows it
// with the real map redraw, its Edit menu starts the graphic editor, the
// user changes the properties of a line, moves a vertex (with an undo in
// between), deletes an observation well, finishes, and saves the graphic;
// the graphic block after the editor and the saved file read back by the
// tool box's own reader hold the changes. A save that fails keeps the
// edited graphic, which is saved on the next try. An observation well
// added through the Draw menu is deleted through the Edit menu. The same
// editing from the Edit menu of the section display loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "toolbox/display/display_calls.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/compose/isograph.h"
#include "toolbox/display/isoschac.h"
#include "toolbox/display/isoschau.h"
#include "foundation/store/memory.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/compose/pagestate.h"
#include "toolbox/plotdev/plotdev_install.h"
#include "toolbox/graphics/tlv_isoblnrd.h"
#include "toolbox/display/tlvviewu.h"

namespace {

namespace fs = std::filesystem;
using namespace TLV;

// The rectangle picker's clock: each reading a second later, so that a
// click counts as a click and not as the start of a drag.
int32_t g_now = 0;
int32_t clockTicks() { return g_now += 100; }
void noPause(float) {}

constexpr int32_t kSlots = 4000;
constexpr int32_t kNameField = 1052;
// The object kind dialog, the edit mode menu and the properties dialog.
constexpr int32_t kWellButton = 1018;
constexpr int32_t kMove = 1020, kDelete = 1021, kUndo = 1023, kSave = 1027, kProperties = 1268;
constexpr int32_t kColourList = 1036, kIdField = 1038;

// An element as the block reader hands it out.
struct Read : TLV::BlockElement {
    std::vector<double> x, y;
};
std::vector<Read> elements(std::span<const double> xs, std::span<const double> ys) {
    std::vector<Read> all;
    int32_t position = 0;
    for (;;) {
        Read r;
        r.x.assign(50, 0.0);
        r.y.assign(50, 0.0);
        int32_t status = 0;
        ISOBLKRD(xs, ys, position, r, r.x, r.y, 50, status);
        if (r.np <= 0 || status != 0) break;
        r.x.resize(static_cast<size_t>(r.np));
        r.y.resize(static_cast<size_t>(r.np));
        r.text = FIXEDTEXT::trimRight(r.text);
        all.push_back(r);
    }
    return all;
}
const Read* named(const std::vector<Read>& all, const std::string& text) {
    for (const Read& r : all)
        if (r.text == text) return &r;
    return nullptr;
}

// The graphic block as the map loop's editor found and left it.
std::vector<Read> g_beforeEditor, g_afterEditor;
void (*g_editor)(DISPLAY::MapLoopCall&, int32_t&) = nullptr;
void (*g_sectionEditor)(DISPLAY::LoopHandover&, int32_t&) = nullptr;
void recordingEditor(DISPLAY::MapLoopCall& c, int32_t& status) {
    g_beforeEditor = elements(c.blockX, c.blockY);
    g_editor(c, status);
    g_afterEditor = elements(c.blockX, c.blockY);
}
void recordingSectionEditor(DISPLAY::LoopHandover& h, int32_t& status) {
    g_sectionEditor(h, status);
    g_afterEditor = elements(h.blockX, h.blockY);
}

// The points the sessions use: the line's middle vertex, two places above
// and below it, the two wells.
enum Point : size_t { kVertex, kAbove, kBelow, kWell1, kWell2, kNewWell };
const std::vector<std::pair<double, double>> kPoints{{50, 25}, {50, 30}, {50, 20}, {30, 35}, {70, 15}, {60, 40}};

class EditorSession : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        openStore();
        installation();
        folder_ = project("p1");
        enter(folder_);
        INSTALL.projectCode = "p1";
        PLOTDEV::install();
        DISPLAY::install();
        // The loops' editors, watched: each stand-in records and calls the
        // editor the loop calls without one.
        g_editor = &DISPLAY::editMap;
        DISPLAY::mapLoopStandIns().edit = recordingEditor;
        g_sectionEditor = &DISPLAY::editSectionOrDiagram;
        DISPLAY::loopStandIns().edit = recordingSectionEditor;
        g_beforeEditor.clear();
        g_afterEditor.clear();
        PRIMITIVES.clock = clockTicks;
        PRIMITIVES.pause = noPause;
        int32_t index = 0, status = 0;
        for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
            MEMDEF(name, MEMORYMOD::kDouble, 8, kSlots, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
    }
    void TearDown() override {
        // The devices close their files before the folder goes.
        SUBSYSTEM::resetRecords();
        OptionDialogFixture::TearDown();
    }

    // The map: its frame 0..100 x 0..50, the line "creek" and two wells.
    void writeMap(const fs::path& file) {
        std::vector<double> xs(kSlots, 0.0), ys(kSlots, 0.0);
        LINEFILES.comments = 1;
        LINEFILES.comment[0] = FIXEDTEXT::fit("*title: Plan", 72);
        int32_t position = 0, status = 0;
        auto put = [&](int32_t pen, float value, int32_t colour, int32_t type, int32_t kind,
                       const std::string& text, std::vector<double> x, std::vector<double> y) {
            ISOBLKWT(xs, ys, position,
                     {static_cast<int32_t>(x.size()), pen, value, colour, type, kind, std::string(text)}, x,
                     y, kSlots, status);
            ASSERT_EQ(status, 0);
        };
        put(1, -1.0e38f, 1, 0, 0, "", {0, 100, 100, 0, 0}, {0, 0, 50, 50, 0});
        put(1, -1.0e38f, 3, 1, 0, "creek", {10, 50, 90}, {10, 25, 40});
        put(1, 0.0f, 1, -1, 2, "GWM 1", {30}, {35});
        put(1, 0.0f, 1, -1, 2, "GWM 2", {70}, {15});
        ISOBLPWT(file.string(), xs, ys, position + 4, status);
        ASSERT_EQ(status, 0);
        LINEFILES.comments = 0;
    }

    // Shows the graphic once to learn where the world points lie on the
    // screen: the map redraw fits the map into the window.
    void learnPixels(const fs::path& file, const std::vector<std::pair<double, double>>& points) {
        window().action([this, points] {
            pixels_.clear();
            for (const auto& [x, y] : points) {
                int32_t px = 0, py = 0;
                pixelOf(x, y, px, py);
                pixels_.push_back({px, py});
            }
        });
        window().menu(kMenuFile, 4);
        cancel();  // the file selector
        ASSERT_EQ(run(file), 0);
        ASSERT_EQ(pixels_.size(), points.size());
    }
    int32_t run(const fs::path& file) {
        std::string n = FIXEDTEXT::fit(file.string(), 256);
        std::vector<double> a(100), b(100);
        int32_t status = -1;
        DISPLAY::TLVVIEWU(n, a, b, 100, status);
        return status;
    }

    // The user's actions on the screen at the learnt point k.
    void pressAt(size_t k) {
        window().mouse(PLATFORM::kMouseLeftDown, PLATFORM::kStateLeft, pixels_[k].first, pixels_[k].second);
    }
    void clickAt(size_t k) { window().click(pixels_[k].first, pixels_[k].second); }
    // The edit mode menu by a right click (inside the map: a click beside
    // it is not taken), with one entry chosen.
    void menuChoice(int32_t entry) {
        window().rightClick(pixels_[kWell1].first, pixels_[kWell1].second);
        check(entry, true);
        ok();
    }

    // The script of one editing: properties of the creek (blue, width 2),
    // its middle vertex moved up, undone, moved down and saved; the second
    // well deleted; the editor finished.
    void scriptEditing() {
        ok();  // Line
        pressAt(kVertex);
        menuChoice(kProperties);
        select(kColourList, 5);  // blue (4)
        type(kIdField, "2");
        ok();
        // Properties end this object; the same kind is picked again.
        pressAt(kVertex);
        clickAt(kVertex);
        clickAt(kAbove);
        menuChoice(kUndo);
        menuChoice(kMove);
        clickAt(kVertex);
        clickAt(kBelow);
        menuChoice(kSave);
        // Observation wells: the second one deleted.
        check(kWellButton, true);
        ok();
        menuChoice(kDelete);
        clickAt(kWell2);
        menuChoice(kSave);
        escape();  // the object kind dialog: finish editing
    }

    fs::path folder_;
    std::vector<std::pair<int32_t, int32_t>> pixels_;
};

TEST_F(EditorSession, EditVertexPropertiesAndWellsThenSaveThroughTheViewer) {
    const fs::path file = folder_ / "plan.tlv";
    writeMap(file);
    learnPixels(file, kPoints);
    const double pixel = 100.0 / 1024.0 * 2.0;  // generous: the map spans at most the window

    window().menu(kMenuEdit, 1);
    scriptEditing();
    window().menu(kMenuFile, 2);  // Save...: the map is left for the save box
    type(kNameField, "edited.tlv");
    ok();
    cancel();  // the save box again
    press(1);  // no to "Do you want to see the graphic once more"
    cancel();  // the file selector
    ASSERT_EQ(run(file), 0);

    // The graphic block as the editor left it.
    const Read* creek = named(g_afterEditor, "creek");
    ASSERT_NE(creek, nullptr);
    EXPECT_EQ(creek->colour, 4);
    EXPECT_EQ(creek->pen, 2);
    ASSERT_EQ(creek->np, 3);
    EXPECT_NEAR(creek->x[1], 50.0, pixel);
    EXPECT_NEAR(creek->y[1], 20.0, pixel);
    EXPECT_NE(named(g_afterEditor, "GWM 1"), nullptr);
    EXPECT_EQ(named(g_afterEditor, "GWM 2"), nullptr);

    // The saved file read back by the tool box's reader.
    ASSERT_TRUE(fs::exists(folder_ / "edited.tlv"));
    std::vector<double> xs(kSlots), ys(kSlots), xp(50), yp(50);
    int32_t count = kSlots, status = 0;
    ISOBLPRD((folder_ / "edited.tlv").string(), xs, ys, count, xp, yp, 50, status);
    ASSERT_EQ(status, 0);
    const auto saved = elements(xs, ys);
    const Read* s = named(saved, "creek");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->colour, 4);
    EXPECT_EQ(s->pen, 2);
    ASSERT_EQ(s->np, 3);
    EXPECT_DOUBLE_EQ(s->x[1], creek->x[1]);
    EXPECT_DOUBLE_EQ(s->y[1], creek->y[1]);
    EXPECT_DOUBLE_EQ(s->x[0], 10.0);
    EXPECT_DOUBLE_EQ(s->y[2], 40.0);
    const Read* w1 = named(saved, "GWM 1");
    ASSERT_NE(w1, nullptr);
    EXPECT_DOUBLE_EQ(w1->x[0], 30.0);
    EXPECT_EQ(named(saved, "GWM 2"), nullptr);
    // The original file is untouched.
    count = kSlots;
    ISOBLPRD(file.string(), xs, ys, count, xp, yp, 50, status);
    ASSERT_EQ(status, 0);
    const auto original = elements(xs, ys);
    EXPECT_NE(named(original, "GWM 2"), nullptr);
}

TEST_F(EditorSession, AFailedSaveKeepsTheEditedGraphicForTheNextTry) {
    const fs::path file = folder_ / "plan.tlv";
    writeMap(file);
    learnPixels(file, kPoints);

    window().menu(kMenuEdit, 1);
    scriptEditing();
    // Save...: a folder that does not exist, said and the box again; then
    // a name longer than a file name may be: the save fails with its
    // message and the edited graphic is shown again.
    window().menu(kMenuFile, 2);
    type(kNameField, "missing/edited.tlv");
    ok();
    type(kNameField, std::string(252, 'n') + ".tlv");
    ok();
    // Saved from the File menu once more, then not shown again.
    window().menu(kMenuFile, 2);
    type(kNameField, "edited.tlv");
    ok();
    cancel();
    press(1);  // no to "Do you want to see the graphic once more"
    cancel();  // the file selector
    ASSERT_EQ(run(file), 0);
    EXPECT_FALSE(fs::exists(folder_ / "missing" / "edited.tlv"));
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    bool reported = false, missing = false;
    for (const auto& b : screen().boxes) {
        reported |= b.text.find("I/O-error during write") != std::string::npos;
        missing |= b.text.find("The folder is not there; nothing is saved in it:") != std::string::npos;
    }
    EXPECT_TRUE(reported);
    EXPECT_TRUE(missing);
    ASSERT_TRUE(fs::exists(folder_ / "edited.tlv"));
    std::vector<double> xs(kSlots), ys(kSlots), xp(50), yp(50);
    int32_t count = kSlots, status = 0;
    ISOBLPRD((folder_ / "edited.tlv").string(), xs, ys, count, xp, yp, 50, status);
    ASSERT_EQ(status, 0);
    const auto saved = elements(xs, ys);
    const Read* s = named(saved, "creek");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->colour, 4);
    EXPECT_NEAR(s->y[1], 20.0, 0.5);
    EXPECT_EQ(named(saved, "GWM 2"), nullptr);
}

// The Edit menu of the section display loop: a vertex of the section's
// line moved and saved; the loop goes on and is left through File > Exit.
TEST_F(EditorSession, EditingFromTheSectionLoop) {
    int32_t index = 0, status = 0;
    MEMDEF(ARR::isolab, 1, 72, 21, 0, 0, 0, index, status);
    ASSERT_EQ(status, 0);
    MEMWC1(index, FIXEDTEXT::fit("no label and legend", 72), 1, 1, status);
    ASSERT_EQ(status, 0);
    const std::string name = (folder_ / "cut.tlv").string();
    setGraphicFileName(name);
    GRWINDOW();
    // A section 0..2500 m, heights 50..150 m stretched by 10, with a line
    // at the stretched height 1000.
    std::vector<double> xs(kSlots, 0.0), ys(kSlots, 0.0), lx(1000, 0.0), ly(1000, 0.0), x(32767, 0.0), y(32767, 0.0);
    int32_t position = 0;
    const std::vector<double> fx{0, 2500, 2500, 0, 0}, fy{500, 500, 1500, 1500, 500};
    ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kSlots, status);
    const std::vector<double> cx{200, 1250, 2300}, cy{1000, 1000, 1000};
    ISOBLKWT(xs, ys, position, {3, 2, -1.0e38f, 3, 1, 0, "clay"}, cx, cy, kSlots, status);
    ASSERT_EQ(status, 0);
    COMPOSE::PAGE.extentX0 = 0.0, COMPOSE::PAGE.extentX1 = 2500.0;
    COMPOSE::PAGE.extentY0 = 500.0, COMPOSE::PAGE.extentY1 = 1500.0;
    double unit = 0.0;  // world units per pixel
    // At the loop's first wait the section is on the screen: the points
    // are found on it and the editing is scripted.
    window().action([this, &unit] {
        unit = (DRAW.page.xmax - DRAW.page.xmin) / SCREENWIN.width;
        const auto at = [](double wx, double wy) {
            int32_t px = 0, py = 0;
            pixelOf(wx, wy, px, py);
            return std::pair<int32_t, int32_t>{px, py};
        };
        pixels_ = {at(1250, 1000), at(1250, 1200), at(1250, 1000), at(600, 700), at(600, 700)};
        window().menu(kMenuEdit, 1);
        ok();  // Line
        pressAt(kVertex);
        clickAt(kVertex);
        clickAt(kAbove);
        menuChoice(kSave);
        escape();
        window().action([this] { window().menu(kMenuFile, 4); });
    });
    float exaggeration = 10.0f;
    status = -1;
    DISPLAY::ISOSCHAC(DISPLAY::GraphicArrays{name, xs, ys, kSlots, lx, ly, 1000, x, y, 32767, {}, {}, 0}, exaggeration,
                      "Section A-B", status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    ASSERT_GT(unit, 0.0);
    const Read* clay = named(g_afterEditor, "clay");
    ASSERT_NE(clay, nullptr);
    ASSERT_EQ(clay->np, 3);
    EXPECT_NEAR(clay->x[1], 1250.0, 2.0 * unit);
    EXPECT_NEAR(clay->y[1], 1200.0, 2.0 * unit);
    EXPECT_DOUBLE_EQ(clay->x[0], 200.0);
    EXPECT_EQ(clay->colour, 3);
    // The block the loop keeps holds it too, and the graphic is changed.
    const auto block = elements(xs, ys);
    const Read* kept = named(block, "clay");
    ASSERT_NE(kept, nullptr);
    EXPECT_DOUBLE_EQ(kept->y[1], clay->y[1]);
    EXPECT_TRUE(BLOCK.graphicChanged);
}

// An observation well added through the Draw menu and deleted again
// through the Edit menu; the first well stays, and the saved graphic and
// the drawing file say so.
TEST_F(EditorSession, AWellAddedByDrawingIsDeletedByEditing) {
    const fs::path file = folder_ / "plan.tlv";
    writeMap(file);
    learnPixels(file, kPoints);
    // The map loop's Draw goes to the drawing routine itself.
    ASSERT_EQ(DISPLAY::mapLoopStandIns().draw, nullptr);

    // Edit > Draw; yes to a layer of its own, named "drawn"; an
    // observation well "GWM 3" placed by a click and saved; drawing
    // finished, the drawing kept under the name offered.
    window().menu(kMenuEdit, 2);
    ok();
    type(1002, "drawn");
    ok();
    check(1032, true);
    type(1038, "1");
    type(1019, "GWM 3");
    ok();
    clickAt(kNewWell);  // a well is stored with its click
    press(2);           // the draw dialog again: Finish drawing
    ok();      // "Save as": the name offered
    // Edit: the observation wells; the new one deleted.
    window().menu(kMenuEdit, 1);
    check(kWellButton, true);
    ok();
    menuChoice(kDelete);
    clickAt(kNewWell);
    menuChoice(kSave);
    escape();
    window().menu(kMenuFile, 4);
    screen().answer(true);  // "Do you want to save this graphic?"
    type(kNameField, "edited.tlv");
    ok();
    cancel();  // the save box again
    cancel();  // the file selector
    ASSERT_EQ(run(file), 0);
    EXPECT_TRUE(window().scriptDone());

    // The editor found the drawn well in the graphic, near the click.
    const Read* added = named(g_beforeEditor, "GWM 3");
    ASSERT_NE(added, nullptr);
    EXPECT_NEAR(added->x[0], 60.0, 0.5);
    EXPECT_NEAR(added->y[0], 40.0, 0.5);
    EXPECT_EQ(named(g_afterEditor, "GWM 3"), nullptr);
    EXPECT_NE(named(g_afterEditor, "GWM 1"), nullptr);
    // The drawing file, read by the line graphics reader, holds the well
    // as drawn.
    ASSERT_TRUE(fs::exists(folder_ / "plan.drw"));
    {
        std::string drawing = (folder_ / "plan.drw").string();
        std::vector<double> wx(50), wy(50);
        bool seen = false;
        for (;;) {
            int32_t np = 0, pen = 0, colour = 0, type = 0, kind = 0, st = 0;
            float value = 0.0f;
            std::string text;
            ISOBLNRD(drawing, np, pen, value, colour, type, kind, text, wx, wy, st);
            ASSERT_EQ(st, 0);
            if (np <= 0) break;
            if (FIXEDTEXT::trimRight(text) != "GWM 3") continue;
            seen = true;
            EXPECT_EQ(kind, 2);
            EXPECT_NEAR(wx[0], added->x[0], 1e-3);
            EXPECT_NEAR(wy[0], added->y[0], 1e-3);
        }
        EXPECT_TRUE(seen);
    }
    // The saved graphic: both original wells, not the deleted one.
    std::vector<double> xs(kSlots), ys(kSlots), xp(50), yp(50);
    int32_t count = kSlots, status = 0;
    ISOBLPRD((folder_ / "edited.tlv").string(), xs, ys, count, xp, yp, 50, status);
    ASSERT_EQ(status, 0);
    const auto saved = elements(xs, ys);
    EXPECT_NE(named(saved, "GWM 1"), nullptr);
    EXPECT_NE(named(saved, "GWM 2"), nullptr);
    EXPECT_EQ(named(saved, "GWM 3"), nullptr);
    EXPECT_NE(named(saved, "creek"), nullptr);
}

}  // namespace
