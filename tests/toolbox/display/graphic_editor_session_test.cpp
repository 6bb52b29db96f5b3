// Whole editing sessions through the display layer as the program installs
// it: the viewer tool opens a graphic file, the map display loop shows it
// with the real map redraw, its Edit menu starts the graphic editor, the
// user changes the properties of a line, moves a vertex (with an undo in
// between), deletes an observation well, finishes, and saves the graphic;
// the graphic block after the editor and the saved file read back by the
// tool box's own reader hold the changes. A save that fails keeps the
// edited graphic, which is saved on the next try. The same editing from the
// Edit menu of the section display loop.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "display_install.h"
#include "display_state.h"
#include "fixedtext.h"
#include "grastate.h"
#include "isoblk.h"
#include "isoblnwt.h"
#include "isoblp.h"
#include "isograph.h"
#include "isoschac.h"
#include "isoschau.h"
#include "memory.h"
#include "optdlg_fixture.h"
#include "pagestate.h"
#include "plotdev_install.h"
#include "tlv_arrays.h"
#include "tlvviewu.h"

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
struct Read {
    int32_t np = 0, pen = 0, first = 0, second = 0, kind = 0;
    float value = 0.0f;
    std::string text;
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
        ISOBLKRD(xs, ys, position, r.np, r.pen, r.value, r.first, r.second, r.kind, r.text, r.x, r.y, 50, status);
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

// The graphic block as the map loop's editor left it.
std::vector<Read> g_afterEditor;
void (*g_editor)(DISPLAY::MapLoopCall&, int32_t&) = nullptr;
void (*g_sectionEditor)(DISPLAY::LoopHandover&, int32_t&) = nullptr;
void recordingEditor(DISPLAY::MapLoopCall& c, int32_t& status) {
    g_editor(c, status);
    g_afterEditor = elements(c.blockX, c.blockY);
}
void recordingSectionEditor(DISPLAY::LoopHandover& h, int32_t& status) {
    g_sectionEditor(h, status);
    g_afterEditor = elements(h.blockX, h.blockY);
}

// The points the sessions use: the line's middle vertex, two places above
// and below it, the two wells.
enum Point : size_t { kVertex, kAbove, kBelow, kWell1, kWell2 };
const std::vector<std::pair<double, double>> kPoints{{50, 25}, {50, 30}, {50, 20}, {30, 35}, {70, 15}};

class EditorSession : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        openStore();
        installation();
        folder_ = project("p1");
        enter(folder_);
        INSTALL.projectCode = "p1";
        COMPOSE::resetPageState();
        DISPLAY::resetDisplayState();
        DISPLAY::resetMapLoop();
        PLOTDEV::resetPlotDevices();
        PLOTDEV::install();
        COMPOSE::resetViewerServices();
        DISPLAY::install();
        g_editor = DISPLAY::mapLoopServices().edit;
        ASSERT_NE(g_editor, nullptr);
        DISPLAY::mapLoopServices().edit = recordingEditor;
        g_sectionEditor = DISPLAY::loopServices().edit;
        ASSERT_NE(g_sectionEditor, nullptr);
        DISPLAY::loopServices().edit = recordingSectionEditor;
        g_afterEditor.clear();
        PRIMITIVES.clock = clockTicks;
        PRIMITIVES.pause = noPause;
        int32_t index = 0, status = 0;
        for (const char* name : {TLVARR::isoxgraf, TLVARR::isoygraf}) {
            MEMDEF(name, MEMORYMOD::kDouble, 8, kSlots, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
    }
    void TearDown() override {
        COMPOSE::resetViewerServices();
        DISPLAY::mapLoopServices() = DISPLAY::MapLoopServices{};
        DISPLAY::loopServices() = DISPLAY::LoopServices{};
        PLOTDEV::resetPlotDevices();
        COMPOSE::resetPageState();
        OptionDialogFixture::TearDown();
    }

    // The map: its frame 0..100 x 0..50, the line "creek" and two wells.
    void writeMap(const fs::path& file) {
        std::vector<double> xs(kSlots, 0.0), ys(kSlots, 0.0);
        LINEFILES.comments = 1;
        LINEFILES.comment[0] = FIXEDTEXT::fit("*title: Plan", 72);
        int32_t position = 0, status = 0;
        auto put = [&](int32_t pen, float value, int32_t colour, int32_t type, int32_t kind, const std::string& text,
                       std::vector<double> x, std::vector<double> y) {
            ISOBLKWT(xs, ys, position, static_cast<int32_t>(x.size()), pen, value, colour, type, kind, text, x, y,
                     kSlots, status);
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
    EXPECT_EQ(creek->first, 4);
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
    EXPECT_EQ(s->first, 4);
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
    EXPECT_NE(named(elements(xs, ys), "GWM 2"), nullptr);
}

TEST_F(EditorSession, AFailedSaveKeepsTheEditedGraphicForTheNextTry) {
    const fs::path file = folder_ / "plan.tlv";
    writeMap(file);
    learnPixels(file, kPoints);

    window().menu(kMenuEdit, 1);
    scriptEditing();
    // Save...: a folder that does not exist; the save fails with its
    // message and the edited graphic is shown again.
    window().menu(kMenuFile, 2);
    type(kNameField, (folder_ / "missing" / "edited.tlv").string());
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
    ASSERT_TRUE(fs::exists(folder_ / "edited.tlv"));
    std::vector<double> xs(kSlots), ys(kSlots), xp(50), yp(50);
    int32_t count = kSlots, status = 0;
    ISOBLPRD((folder_ / "edited.tlv").string(), xs, ys, count, xp, yp, 50, status);
    ASSERT_EQ(status, 0);
    const auto saved = elements(xs, ys);
    const Read* s = named(saved, "creek");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->first, 4);
    EXPECT_NEAR(s->y[1], 20.0, 0.5);
    EXPECT_EQ(named(saved, "GWM 2"), nullptr);
}

}  // namespace
