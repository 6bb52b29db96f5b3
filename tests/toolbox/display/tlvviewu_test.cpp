// The graphics viewer tool in scripted headless sessions: graphic files
// written by the block writer and the graphic-file writer are opened by
// name and through the file selector, shown through the display dispatcher
// (whose viewer hooks record what they receive and may change the
// graphic), saved again through the save-as routines and read back by the
// graphic-file reader. Then the helpers (file kinds of the selector, the
// project part of a path, the save proposal) and the failures: a line
// graphics file without a frame, a name too short for its side files, no
// temporary folder for a read-only graphic, a save that fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "foundation/store/area.h"
#include "toolbox/display/display_install.h"
#include "toolbox/display/display_state.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/graphics/isoother.h"
#include "toolbox/graphics/grastate.h"
#include "toolbox/graphics/isoblk.h"
#include "toolbox/graphics/isoblnwt.h"
#include "toolbox/graphics/isoblp.h"
#include "toolbox/compose/isograph.h"
#include "tests/support/launcher_fixture.h"
#include "foundation/store/memory.h"
#include "toolbox/compose/pagefurniture.h"
#include "toolbox/compose/pagestate.h"
#include "foundation/register/arrays.h"
#include "toolbox/compose/tlvtitle.h"
#include "toolbox/launcher/tlvtools.h"
#include "toolbox/display/tlvviewu.h"
#include "tests/support/traceback_names.h"

namespace {

namespace fs = std::filesystem;
using COMPOSE::GraphicView;
using DISPLAY::TLVVIEWU;

constexpr int32_t kSlots = 4000;
constexpr int32_t kNameField = 1052;

// What the viewer hooks saw, and what they do to the graphic.
struct Seen {
    std::string kinds;
    std::vector<std::string> names;
    bool change = false;       // the viewer changes the graphic
    bool saveRequest = false;  // the viewer asks to save (File > Save...)
    bool projectRequest = false;  // File > Project... in the first display
    std::vector<std::vector<double>> blocks;  // the X slots of each graphic shown
};
Seen g_seen;

void record(const char* kind, GraphicView& v, int32_t& status) {
    g_seen.kinds += kind;
    g_seen.names.push_back(FIXEDTEXT::trimRight(v.name));
    g_seen.blocks.emplace_back(v.blockX.begin(), v.blockX.end());
    if (g_seen.projectRequest && g_seen.kinds.size() == 1) TLV::REQUESTS.project = true;
    if (g_seen.change) TLV::BLOCK.graphicChanged = true;
    if (g_seen.saveRequest) TLV::REQUESTS.save = true;
    status = 0;
}

class Viewer : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        openStore();
        g_seen = Seen{};
        recorders();
        installation();
        folder_ = project("p1");
        enter(folder_);
        INSTALL.projectCode = "p1";
        int32_t index = 0, status = 0;
        for (const char* name : {ARR::isoxgraf, ARR::isoygraf}) {
            MEMDEF(name, MEMORYMOD::kDouble, 8, kSlots, 0, 0, 0, index, status);
            ASSERT_EQ(status, 0);
        }
    }
    // The viewer loops replaced by recorders of what they were shown.
    static void recorders() {
        COMPOSE::resetViewerServices();
        auto& s = COMPOSE::viewerServices();
        s.map = [](GraphicView& v, int32_t& st) { record("K", v, st); };
        s.section = [](GraphicView& v, int32_t& st) { record("C", v, st); };
        s.timeGraph = [](GraphicView& v, int32_t& st) { record("G", v, st); };
        s.timePlot = [](GraphicView& v, int32_t& st) { record("P", v, st); };
        s.diagram = [](GraphicView& v, int32_t& st) { record("D", v, st); };
    }
    void TearDown() override {
        COMPOSE::resetViewerServices();
        LauncherFixture::TearDown();
    }
    // A map graphic file: its comment lines, a frame and one line.
    void writeGraphic(const fs::path& file, const std::vector<std::string>& comments) {
        std::vector<double> xs(kSlots, 0.0), ys(kSlots, 0.0);
        TLV::LINEFILES.comments = static_cast<int32_t>(comments.size());
        for (size_t k = 0; k < comments.size(); ++k) TLV::LINEFILES.comment[k] = FIXEDTEXT::fit(comments[k], 72);
        int32_t position = 0, status = 0;
        const std::vector<double> fx{0, 100, 100, 0, 0}, fy{0, 0, 50, 50, 0};
        TLV::ISOBLKWT(xs, ys, position, {5, 1, -1.0e38f, 1, 0, 0, ""}, fx, fy, kSlots, status);
        ASSERT_EQ(status, 0);
        const std::vector<double> lx{10, 90}, ly{10, 40};
        TLV::ISOBLKWT(xs, ys, position, {2, 1, 7.5f, 3, 1, 0, "line"}, lx, ly, kSlots, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLPWT(file.string(), xs, ys, position + 4, status);
        ASSERT_EQ(status, 0);
        TLV::LINEFILES.comments = 0;
    }
    // Runs the tool on the name; the file selector that follows is cancelled.
    int32_t run(const std::string& name, bool cancelSelector = true) {
        if (cancelSelector) cancel();
        std::string n = FIXEDTEXT::fit(name, 256);
        std::vector<double> a(100), b(100);
        int32_t status = -1;
        TLVVIEWU(n, a, b, 100, status);
        return status;
    }
    fs::path folder_;
};

TEST_F(Viewer, NamedGraphicIsShownThenTheSelectorEndsTheTool) {
    const fs::path file = folder_ / "plan.tlv";
    writeGraphic(file, {"*title: Heads 2020"});
    const int32_t depth = AREA::state().depth;
    EXPECT_EQ(run(file.string()), 0);
    EXPECT_EQ(g_seen.kinds, "K");
    ASSERT_EQ(g_seen.names.size(), 1u);
    EXPECT_EQ(g_seen.names[0], file.string());
    EXPECT_EQ(FIXEDTEXT::trimRight(TLV::BLOCK.title), "Heads 2020");
    // The selector started in the project folder; the work-area block is closed.
    EXPECT_EQ(DISPLAY::VIEWER.startFolder, folder_.string() + "/");
    EXPECT_EQ(AREA::state().depth, depth);
    EXPECT_TRUE(DISPLAY::VIEWER.startFolderPending);
    EXPECT_TRUE(screen().boxes.empty());
}

// The program starts the viewer as tool 8 with its work arrays A and B:
// the display layer's start-up registers it.
TEST_F(Viewer, ToolEightIsTheViewer) {
    const fs::path file = folder_ / "plan.tlv";
    writeGraphic(file, {"*title: plan"});
    std::vector<int64_t> a(64), b(64);
    const std::string name = file.string();
    TLV::ToolArguments arguments{name, "", a, b, {}, {}, {}};
    int32_t status = -1;
    TLV::runTool(8, arguments, status);
    // No viewer of the tool box's display layer yet: said, not failed.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(TLV::LAUNCH.toolUnavailable);
    EXPECT_TRUE(boxShown("The tool Tlvview is not available in this program."));
    status = -1;
    DISPLAY::install();
    recorders();  // the start-up also installed the real viewer loops
    cancel();
    TLV::runTool(8, arguments, status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(g_seen.names, std::vector<std::string>{name});
}

TEST_F(Viewer, PlotKindComesFromTheCommentLines) {
    struct Case {
        std::vector<std::string> comments;
        std::string kinds;
    };
    const Case cases[] = {
        {{"*title: a"}, "K"},
        {{"*cut: 1.0"}, "C"},
        {{"*tdim: 1 d", "*zdim: 0 10 1 flow"}, "G"},
        {{"*tdim: 1 d"}, "P"},
        {{"*xdim: 0 10 1 x", "*ydim: 0 10 1 y"}, "D"},
    };
    for (const Case& c : cases) {
        g_seen = Seen{};
        const fs::path file = folder_ / "kind.tlv";
        writeGraphic(file, c.comments);
        EXPECT_EQ(run(file.string()), 0) << c.kinds;
        EXPECT_EQ(g_seen.kinds, c.kinds) << c.comments[0];
    }
}

// A whole run: a diagram graphic file written by the graphic-file writer,
// opened by the viewer, dispatched by its "*xdim:" line to the diagram
// loop of the display layer, which draws it through the diagram redraw.
// The line from (10, 10) to (90, 40) passes (30, 17.5), which lies at page
// (13500, 10500) on the page frame 45000 x 30000 for the frame's extent
// 0..100 x 0..50. A click at the full view ends the display.
TEST_F(Viewer, DiagramFileShownThroughTheDiagramRedraw) {
    DISPLAY::install();
    const fs::path file = folder_ / "curve.tlv";
    writeGraphic(file, {"*xdim: x in m", "*ydim: h in m"});
    int64_t onLine = -1, linePixels = -1;
    look([this, &onLine, &linePixels] {
        const auto r = raster();
        int32_t px = 0, py = 0;
        pixelOf(13500.0, 10500.0, px, py);
        onLine = 0;
        for (int32_t d = -2; d <= 2; ++d) onLine += r.inside(px, py + d) && r.at(px, py + d) == colour(3) ? 1 : 0;
        linePixels = r.count(colour(3));
        window().click(px, py);
        window().click(px, py);
    });
    EXPECT_EQ(run(file.string()), 0) << ::testing::PrintToString(tracebackNames());
    EXPECT_GT(onLine, 0);
    EXPECT_GT(linePixels, 100);
    EXPECT_NEAR(COMPOSE::PAGE.xAxis.factor, 450.0, 1e-9);
    EXPECT_NEAR(COMPOSE::PAGE.yAxis.factor, 600.0, 1e-9);
    EXPECT_TRUE(screen().boxes.empty());  // no "not available"
}

// Section line files opened as the user opens them: "*cut: 10" stretches
// the heights on the page, and the frame numbers them back in true
// heights, not at the map frame's round 0, 1000, 2000 of the stretched
// values. A file as the format page describes it, heights 55 to 105: the
// round step of the range 50 is 5, ten intervals, doubled to 10, so 55,
// 65, ..., 95 stand at 550, 650, ..., 950. A section as Geoisol saves it
// (its title, "*cut: 10.0" and caption lines, the title the caption cut
// to 64 characters; the page's title is the caption whole), heights 20 to
// 100: the
// step of the range 80 is 10, eight intervals, so 20, 30, ..., 90 stand at
// 200, ..., 900, as its window numbers them; the top value (105 at 1050,
// 100 at 1000) on the window's edge follows when its label has room. A
// click at the full view asks to finish, answered yes.
TEST_F(Viewer, SectionFileIsNumberedInTrueHeights) {
    DISPLAY::install();
    struct Case {
        std::string head;
        double x0, x1, bottom, top;
        std::vector<double> lines;
    };
    const std::string caption = "Cross section from 4592050.00, 5713050.00 to 4594050.00, 5713050.00";
    const Case cases[] = {
        {"*cut: 10\n", 4590000.0, 4596000.0, 55.0, 105.0, {550.0, 650.0, 750.0, 850.0, 950.0}},
        {"*title: " + caption.substr(0, 64) + "\n*cut: 10.0\n*" + caption + "\n", 4592050.0, 4594050.0, 20.0, 100.0,
         {200.0, 300.0, 400.0, 500.0, 600.0, 700.0, 800.0, 900.0}},
    };
    for (const Case& c : cases) {
        const fs::path lin = folder_ / "sec.lin";
        {
            char points[5][64];
            const double px[5] = {c.x0, c.x1, c.x1, c.x0, c.x0}, py[5] = {c.bottom, c.bottom, c.top, c.top, c.bottom};
            std::ofstream out(lin);
            out << c.head << "    5   1 -1.00000E+38   0   0   0      i\n";
            for (int k = 0; k < 5; ++k) {
                std::snprintf(points[k], sizeof points[k], "%11.3f %11.3f\n", px[k], py[k]);
                out << points[k];
            }
            out << "    5  25  1.00000E+00   3   0   1      sand\n";
            const double mid = 0.5 * (c.bottom + c.top);
            for (const auto& [x, y] : {std::pair{c.x0, c.bottom}, {c.x1, c.bottom}, {c.x1, mid}, {c.x0, mid},
                                       {c.x0, c.bottom}}) {
                char line[64];
                std::snprintf(line, sizeof line, "%11.3f %11.3f\n", x, y);
                out << line;
            }
        }
        std::vector<double> lines;
        float exaggeration = 0.0f;
        bool section = false;
        std::string title;
        look([this, &lines, &exaggeration, &section, &c, &title] {
            title = FIXEDTEXT::trimRight(COMPOSE::graphicTitle());
            const auto& g = COMPOSE::PAGE.gridLines;
            for (int32_t i = 0; i < g.horizontalCount; ++i) lines.push_back(g.horizontal[static_cast<size_t>(i)].y0);
            exaggeration = TLV::DRAW.verticalExaggeration;
            section = TLV::BLOCK.section;
            int32_t px = 0, py = 0;
            pixelOf(0.5 * (c.x0 + c.x1), 5.0 * (c.bottom + c.top), px, py);
            screen().answer(true);
            window().click(px, py);
        });
        EXPECT_EQ(run(lin.string()), 0) << ::testing::PrintToString(tracebackNames());
        EXPECT_TRUE(section) << c.head;
        EXPECT_FLOAT_EQ(exaggeration, 10.0f) << c.head;
        // The top value's line stands on the window's edge, recorded with
        // its label only when the label keeps clear of the one below it.
        if (!lines.empty() && lines.back() == 10.0 * c.top) lines.pop_back();
        EXPECT_EQ(lines, c.lines) << c.head;
        // The page's title: the caption whole, not its cut in the title line.
        if (c.x0 == 4592050.0) {
            EXPECT_EQ(title, caption);
        }
        // The flag is the viewer's while it shows the section.
        EXPECT_FALSE(TLV::BLOCK.section);
    }
}

TEST_F(Viewer, FilesAreChosenInTheSelectorUntilCancelled) {
    writeGraphic(folder_ / "one.tlv", {"*title: one"});
    writeGraphic(folder_ / "two.tlv", {"*title: two"});
    ok();  // the first file of the list
    select(1053, 2);
    ok();
    EXPECT_EQ(run(""), 0);
    EXPECT_EQ(g_seen.names, (std::vector<std::string>{(folder_ / "one.tlv").string(), (folder_ / "two.tlv").string()}));
    EXPECT_EQ(DISPLAY::VIEWER.kinds[0], "tlv");
}

TEST_F(Viewer, SelectorKindsFollowTheLastChoice) {
    struct Case {
        std::string name;
        std::array<std::string, 4> kinds;
    };
    const Case cases[] = {
        {"a.tlv", {"tlv", "lin", "liv", "tlo"}},
        {"a.lin", {"lin", "tlv", "liv", "tlo"}},
        {"a.liv", {"liv", "tlv", "lin", "tlo"}},
        {"a.tlo", {"tlo", "tlv", "lin", "liv"}},
    };
    for (const Case& c : cases) EXPECT_EQ(DISPLAY::kindsAfter(c.name), c.kinds) << c.name;
}

TEST_F(Viewer, ProjectPartOfAPath) {
    EXPECT_EQ(FIXEDTEXT::trimRight(DISPLAY::projectPartOf("/x/talveron/B2/isoline/a.tlv", '/')), "B2");
    EXPECT_EQ(FIXEDTEXT::trimRight(DISPLAY::projectPartOf("/x/other/B2/a.tlv", '/')), "");
    EXPECT_EQ(FIXEDTEXT::trimRight(DISPLAY::projectPartOf("/x/talveron/a.tlv", '/')), "");
}

TEST_F(Viewer, FileOfAnotherProjectMakesItCurrent) {
    const fs::path other = project("b2");
    writeGraphic(other / "isoline" / "map.tlv", {"*title: b2"});
    EXPECT_EQ(run((other / "isoline" / "map.tlv").string()), 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(INSTALL.projectCode), "b2");
    std::string catalogue;
    TLV::GIBCWD(catalogue);
    EXPECT_EQ(catalogue, other.string() + "/");
}

TEST_F(Viewer, ChangedGraphicIsSavedWhenTheUserAgrees) {
    const fs::path file = folder_ / "plan.tlv";
    writeGraphic(file, {"*title: plan"});
    g_seen.change = true;
    screen().answer(true);  // "Do you want to save this graphic?"
    // The save box: a new graphic file, then cancelled; then the selector.
    type(kNameField, "copy.tlv");
    ok();
    cancel();
    EXPECT_EQ(run(file.string()), 0);
    ASSERT_FALSE(screen().boxes.empty());
    EXPECT_NE(screen().boxes[0].text.find("The graphic has been changed"), std::string::npos);
    // No plot export in this program: the graphic file is proposed.
    EXPECT_EQ(FIXEDTEXT::trimRight(DISPLAY::VIEWER.proposal), (folder_ / "plan.tlv").string());
    // The copy reads back with the frame and the line of the original.
    ASSERT_TRUE(fs::exists(folder_ / "copy.tlv"));
    std::vector<double> xs(kSlots), ys(kSlots), xp(5), yp(5);
    int32_t count = kSlots, status = 0;
    TLV::ISOBLPRD((folder_ / "copy.tlv").string(), xs, ys, count, xp, yp, 5, status);
    ASSERT_EQ(status, 0);
    int32_t position = 0;
    TLV::BlockElement blockElement;
    auto& [np, pen, value, first, second, kind, text] = blockElement;
    std::vector<double> x(10), y(10);
    TLV::ISOBLKRD(xs, ys, position, blockElement, x, y, 10, status);
    EXPECT_EQ(np, 5);
    TLV::ISOBLKRD(xs, ys, position, blockElement, x, y, 10, status);
    ASSERT_EQ(np, 2);
    EXPECT_EQ(FIXEDTEXT::trimRight(text), "line");
    EXPECT_FLOAT_EQ(value, 7.5f);
    EXPECT_DOUBLE_EQ(x[1], 90.0);
    EXPECT_DOUBLE_EQ(y[1], 40.0);
    // Shown once: agreeing after the display goes straight to the selector.
    EXPECT_EQ(g_seen.kinds, "K");
}

TEST_F(Viewer, SaveFromTheMenuOffersToShowTheGraphicAgain) {
    const fs::path file = folder_ / "plan.tlv";
    writeGraphic(file, {"*title: plan"});
    g_seen.saveRequest = true;
    type(kNameField, "copy.tlv");
    ok();
    cancel();
    press(2);  // yes to "Do you want to see the graphic once more"
    // Second display: saved again under another name, then not shown again.
    type(kNameField, "copy2.tlv");
    ok();
    cancel();
    press(1);  // no
    EXPECT_EQ(run(file.string()), 0);
    EXPECT_EQ(g_seen.kinds, "KK");
    EXPECT_TRUE(fs::exists(folder_ / "copy.tlv"));
    EXPECT_TRUE(fs::exists(folder_ / "copy2.tlv"));
}

TEST_F(Viewer, FailedSaveKeepsTheGraphicAndShowsItAgain) {
    const fs::path file = folder_ / "plan.tlv";
    writeGraphic(file, {"*title: plan"});
    const auto before = fs::file_size(file);
    g_seen.change = true;
    screen().answer(true);
    // A target in a folder that does not exist: said, the box again; a
    // name longer than a file name may be cannot be written.
    type(kNameField, (folder_ / "missing" / "copy.tlv").string());
    ok();
    type(kNameField, (folder_ / (std::string(252, 'n') + ".tlv")).string());
    ok();
    // Shown again; the user leaves and declines to save.
    screen().answer(false);
    EXPECT_EQ(run(file.string()), 0);
    EXPECT_EQ(g_seen.kinds, "KK");
    EXPECT_FALSE(fs::exists(folder_ / "missing"));
    EXPECT_EQ(fs::file_size(file), before);
    bool missing = false, failed = false;
    for (const auto& b : screen().boxes) {
        missing |= b.text.find("The folder is not there; nothing is saved in it:") != std::string::npos;
        failed |= b.text.find("I/O-error during write") != std::string::npos &&
                  b.text.find("File name too long") != std::string::npos;
    }
    EXPECT_TRUE(missing);
    EXPECT_TRUE(failed);
}

// File > Project... during a display: the project dialog, then the title
// graphic composed into the graphic block and shown without a name, then
// the file selector of the new project.
TEST_F(Viewer, ProjectChangeShowsTheTitleGraphic) {
    project("p2");
    INSTALL.rootFolder = root_.string();
    const fs::path file = folder_ / "plan.tlv";
    writeGraphic(file, {"*title: plan"});
    g_seen.projectRequest = true;
    select(1004, 2);  // p2
    ok();
    EXPECT_EQ(run(file.string()), 0);
    EXPECT_EQ(FIXEDTEXT::trimRight(INSTALL.projectCode), "p2");
    ASSERT_EQ(g_seen.kinds, "KK");
    EXPECT_EQ(g_seen.names[1], "");
    // The block shown second is the title graphic as composed on its own.
    std::vector<double> xs(kSlots, 0.0), ys(kSlots, 0.0), x(32767), y(32767);
    int32_t slots = kSlots, status = 0;
    COMPOSE::ISOTITRP(xs, ys, slots, x, y, 32767, status);
    ASSERT_EQ(status, 0);
    ASSERT_GE(g_seen.blocks[1].size(), static_cast<size_t>(slots));
    EXPECT_EQ(std::memcmp(g_seen.blocks[1].data(), xs.data(), static_cast<size_t>(slots) * sizeof(double)), 0);
    EXPECT_EQ(DISPLAY::VIEW.lastRedrawSlots, slots);
    EXPECT_NE(std::memcmp(g_seen.blocks[0].data(), xs.data(), static_cast<size_t>(slots) * sizeof(double)), 0);
    // The selector then starts in the new project's folder.
    EXPECT_EQ(DISPLAY::VIEWER.startFolder, (root_ / "p2").string() + "/");
}

TEST_F(Viewer, SaveProposal) {
    const fs::path file = folder_ / "plan.tlv";
    writeGraphic(file, {});
    int32_t status = -1;
    // Without the plot exports the proposal is a type that can be written,
    // and the save box offers only those.
    const auto previous = TLV::graphicsServices().mapExport;
    TLV::graphicsServices().mapExport = nullptr;
    EXPECT_EQ(FIXEDTEXT::trimRight(DISPLAY::saveProposal(file.string(), "plan", status)),
              (folder_ / "plan.tlv").string());
    EXPECT_EQ(TLV::saveTypes(false), (std::vector<std::string>{"tlv", "lin"}));
    EXPECT_EQ(TLV::saveTypes(true), (std::vector<std::string>{"tlv", "lin"}));
    TLV::graphicsServices().mapExport = [](const TLV::PlotExportCall&, float&, int32_t&) {};
    EXPECT_EQ(TLV::saveTypes(false), (std::vector<std::string>{"tlv", "gl2", "eps", "dxf", "lin", "shp", "dgn"}));
    EXPECT_EQ(FIXEDTEXT::trimRight(DISPLAY::saveProposal(file.string(), "plan", status)),
              (folder_ / "plan.gl2").string());
    EXPECT_EQ(status, 0);
    // Read-only: the temporary folder of TMP, else TEMP.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
    const std::string oldTmp = std::getenv("TMP") ? std::getenv("TMP") : "";
    const std::string oldTemp = std::getenv("TEMP") ? std::getenv("TEMP") : "";
    setenv("TMP", "/var/tmp/", 1);
    EXPECT_EQ(FIXEDTEXT::trimRight(DISPLAY::saveProposal(file.string(), "plan", status)), "/var/tmp/plan.gl2");
    setenv("TMP", "x", 1);
    setenv("TEMP", "/scratch", 1);
    EXPECT_EQ(FIXEDTEXT::trimRight(DISPLAY::saveProposal(file.string(), "plan", status)), "/scratch/plan.gl2");
    unsetenv("TMP");
    setenv("TEMP", "rel", 1);
    DISPLAY::saveProposal(file.string(), "plan", status);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("The environment variables TMP and TEMP are not defined."));
    TLV::graphicsServices().mapExport = previous;
    fs::permissions(file, fs::perms::owner_all);
    if (oldTmp.empty()) unsetenv("TMP"); else setenv("TMP", oldTmp.c_str(), 1);
    if (oldTemp.empty()) unsetenv("TEMP"); else setenv("TEMP", oldTemp.c_str(), 1);
}

// A line graphics file that begins with its frame is shown, in its text
// form and in its binary form: the frame read first is the one tested (the
// reader's close that follows hands back an empty header of its own).
TEST_F(Viewer, LineGraphicsFileBeginningWithItsFrameIsShown) {
    for (const bool binary : {false, true}) {
        g_seen = Seen{};
        screen().boxes.clear();
        TLV::LINEFILES.binary = binary;
        const fs::path lin = folder_ / (binary ? "framed_b.lin" : "framed_t.lin");
        int32_t pen = 1, status = 0;
        const std::vector<double> fx{0, 100, 100, 0, 0}, fy{0, 0, 50, 50, 0};
        TLV::ISOBLNWT(lin.string(), 5, pen, -1.0e38f, 0, 0, 0, "", fx, fy, status);
        ASSERT_EQ(status, 0);
        const std::vector<double> x{10.0, 90.0}, y{10.0, 40.0};
        TLV::ISOBLNWT(lin.string(), 2, pen, 97.5f, 3, 1, 0, "line", x, y, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLNWT(lin.string(), 0, pen, 0.0f, 0, 0, 0, "", {}, {}, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(run(lin.string()), 0) << ::testing::PrintToString(tracebackNames());
        EXPECT_FALSE(boxShown("The structure of the contour line file is incorrect.")) << binary;
        ASSERT_EQ(g_seen.names.size(), 1u) << binary;
        EXPECT_EQ(g_seen.names[0], lin.string());
    }
    TLV::LINEFILES.binary = false;
}

TEST_F(Viewer, Failures) {
    // A line graphics file whose first element is not a frame.
    const fs::path lin = folder_ / "bad.lin";
    {
        int32_t pen = 1, status = 0;
        const std::vector<double> x{0.0, 1.0}, y{0.0, 1.0};
        TLV::ISOBLNWT(lin.string(), 2, pen, -1.0e38f, 1, 1, 0, "", x, y, status);
        ASSERT_EQ(status, 0);
        TLV::ISOBLNWT(lin.string(), 0, pen, 0.0f, 0, 0, 0, "", {}, {}, status);
        ASSERT_EQ(status, 0);
    }
    int32_t status = run(lin.string(), false);
    EXPECT_GT(status, 0);
    EXPECT_TRUE(boxShown("The structure of the contour line file is incorrect."));
    EXPECT_EQ(tracebackNames().back(), "tlvviewu");
    EXPECT_TRUE(g_seen.kinds.empty());
    // Names too short for the side files derived from them.
    for (const std::string& name : {folder_.string() + "/.tlv", folder_.string() + "/a.t", std::string("x")}) {
        screen().boxes.clear();
        status = run(name, false);
        EXPECT_GT(status, 0) << name;
        EXPECT_TRUE(boxShown("The file name is too short for the names derived from it:")) << name;
    }
    EXPECT_TRUE(g_seen.kinds.empty());
}

}  // namespace
