// Tlvtopar in the real window on the example: the test starts its own X
// server (Xvfb) and talveron with the tool and a drawing of one zone on its
// command line, answers the dialogs through xdotool as a user does (the
// global parameter table clicked in the table list, Return to the
// centre-only question, MGWL 1 clicked in the layer list, Return to the
// closing box) until the program ends with exit code 0. The table, read
// back by shapelib, holds the zone in exactly the cells of the upper
// aquifer whose centres the drawn area holds (INPOLYD on the drawing, the
// grid lines of the table), every other record as it was. The table list
// as the X server shows it is kept as a screenshot.
//
// The page's steps in the program as a user starts it (its start, the main
// loop, the tool list, every part it installs): Tlvview shows the contour
// map, a zone is drawn on it with Edit, Draw and saved as the drawing
// beside it, Tlvtopar writes it into the upper aquifer of the global table
// and Geopara shows the table's colb and w. The headless window's map of
// those steps is the page's picture (the table read back by shapelib, the
// zone's colour where the zone lies); the real window, given the same steps
// by keys and clicks, shows the viewer's map and then Geopara's map pixel
// for pixel, and writes the same drawing and table.
//
// The tests are skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/display_fields.h"
#include "tests/support/doc_picture.h"
#include "toolbox/program/talveron_install.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/graphics/graprim.h"
#include "tests/support/line_elements.h"
#include "toolbox/platform/plt_raster.h"
#include "tests/support/real_session_fixture.h"
#include "toolbox/util/tlv_geometry.h"
#include "tests/support/tool_tables.h"
#include "tests/support/x_server.h"

namespace {

namespace fs = std::filesystem;
using xtest::Process;
using xtest::XServer;

class TlvtoparWindow : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        table_ = project_ / "talveron" / "example" / "data" / "exampar0.dbf";
        ASSERT_TRUE(addDisplayFields(table_.string()));
    }
    fs::path table_;
};

TEST_F(TlvtoparWindow, AZoneWrittenThroughTheRealWindowsDialogs) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const double x0 = 4590000.0, y0 = 5710000.0;
    El zone;
    zone.kind = 1;
    zone.x = {x0 + 630, x0 + 2330, x0 + 2330, x0 + 1300, x0 + 630};
    zone.y = {y0 + 830, y0 + 830, y0 + 2120, y0 + 2440, y0 + 1800};
    zone.colour = 3;
    zone.pen = 30;
    zone.value = 2.5f;
    zone.text = "sand zone";
    const fs::path drawing = project_ / "isoline" / "zones.drw";
    writeLineElements(drawing.string(), {zone});
    const auto original = tooltables::readWithShapelib(table_);

    const std::string output = programOutput();
    Process program({TALVERON_PROGRAM, "Tlvtopar", drawing.string()},
                    {"DISPLAY=" + x.name(), "ASAN_OPTIONS=detect_leaks=0"}, project_.string(), output);
    ASSERT_TRUE(program.started());
    const std::string log = (root_ / "xdotool.txt").string();
    const Window list = chooseInList(x, "Selection", 1, 64, program);
    ASSERT_NE(list, 0u) << "no table list (" << x.windows() << "); the program wrote: " << fileContent(output);
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "parameters";
    fs::create_directories(out);
    EXPECT_TRUE(x.captureWhole(list).writePng((out / "tlvtopar_table_list_real_window.png").string()));
    ASSERT_TRUE(x.pressAndWaitGone(list, {"Return"}, log));
    ASSERT_TRUE(answer(x, "Selection", 0, program)) << "the centre-only question";
    ASSERT_TRUE(answer(x, "Selection", 1, program)) << "the layers";
    std::string why;
    const int exitCode = xtest::endAnsweringWithReturn(x, program, {"Talveron", "Selection"}, log, why);
    EXPECT_EQ(exitCode, 0) << why << "; the program wrote: " << fileContent(output);

    // The reference: the centres that the area holds.
    std::vector<double> xl, yl;
    tooltables::gridLines(original, xl, yl);
    ASSERT_EQ(xl.size(), 61u);
    const auto after = tooltables::readWithShapelib(table_);
    ASSERT_EQ(after.size(), original.size());
    int zoneCells = 0;
    for (size_t k = 0; k < after.size(); ++k) {
        const auto& r = after[k];
        const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
        for (const auto& [field, value] : original[k]) {
            if (field != "w" && field != "wexp" && field != "colb" && field != "cola" && field != "asci") {
                EXPECT_EQ(r.at(field), value) << field;
            }
        }
        if (mg != 1 || is > 60 || jz > 60) {
            EXPECT_EQ(r.at("colb"), original[k].at("colb"));
            continue;
        }
        const double cx = 0.5 * (xl[static_cast<size_t>(is - 1)] + xl[static_cast<size_t>(is)]);
        const double cy = 0.5 * (yl[static_cast<size_t>(jz - 1)] + yl[static_cast<size_t>(jz)]);
        const bool in = TLV::INPOLYD(cx, cy, zone.x, zone.y, 5);
        zoneCells += in;
        EXPECT_EQ(r.at("colb"), in ? "3" : "") << is << "," << jz;
        EXPECT_EQ(r.at("w"), in ? "2.500" : "") << is << "," << jz;
        EXPECT_EQ(r.at("asci"), in ? "sand zone" : "") << is << "," << jz;
    }
    EXPECT_GT(zoneCells, 150);
}

// The page's steps in the program as a user starts it: the zone drawn on
// the contour map in Tlvview, written by Tlvtopar and shown by Geopara.
class TlvtoparPicture : public xtest::RealSessionFixture {
  protected:
    void SetUp() override {
        RealSessionFixture::SetUp();
        layOutTheExampleRun();
        TLV::installAll();
        table_ = project_ / "talveron" / "example" / "data" / "exampar0.dbf";
        ASSERT_TRUE(addDisplayFields(table_.string()));
    }
    // File, Tool... Tlvview, the contour map typed into the file selector.
    void scriptTheViewer() {
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, shownPlace("Tlvview"));
        ok();
        type(1052, kMap);
        ok();
    }
    // The pixels of the zone's corners on the map that the viewer shows: a
    // session of its own, ended through File, Exit and the file selector.
    void findTheCorners() {
        PLATFORM::Raster title, map;
        headlessSession(
            [&] {
                scriptTheViewer();
                window().action([&] {
                    pixels_.clear();
                    for (const auto& p : kCorners) {
                        int32_t px = 0, py = 0;
                        pixelOf(p[0], p[1], px, py);
                        pixels_.push_back({px, py});
                    }
                });
            },
            title, map, [&] { cancel(); });
        viewerMap_ = map;
    }
    // The question whether the changed map is to be saved, which File,
    // Exit of the viewer asks, answered no as the page says (the map itself
    // need not be saved); every other question goes to the window.
    static void theChangedMapNotSaved() {
        TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
            if (text.find("graphic has been changed") != std::string_view::npos) return false;
            return TLV::affirmDialog(text, mode);
        };
    }
    // The page's steps from the tool list up to Geopara's map.
    void scriptThePagesMap() {
        tlvview_ = shownPlace("Tlvview");
        tlvtopar_ = shownPlace("Tlvtopar");
        geopara_ = shownPlace("Geopara");
        scriptTheViewer();
        window().menu(TLV::kMenuEdit, 2);  // Draw
        ok();                              // a layer of its own
        type(1002, "zones");
        ok();
        // The draw dialog: an area, green (3), the id 30, the value and text.
        check(1030, true);
        select(1036, 4);
        type(1038, "30");
        type(1037, "2.5");
        type(1019, "sand zone");
        ok();
        for (const auto& p : pixels_) window().click(p[0], p[1]);
        window().rightClick(pixels_[0][0], pixels_[0][1]);
        check(1048, true);  // the draw mode menu: Save
        ok();
        press(2);  // Finish drawing
        ok();      // the drawing's name offered
        window().menu(TLV::kMenuFile, 4);
        cancel();  // the file selector ends the viewer
        window().menu(TLV::kMenuFile, 1);
        select(1082, tlvtopar_);
        ok();
        select(1054, kDrawings);  // the extension drw: the drawing comes first
        ok();
        select(1169, 1);  // exampar0.dbf
        ok();
        pressLabelled("No");  // not the centre only
        select(1106, 1);      // MGWL 1
        ok();
        window().menu(TLV::kMenuFile, 1);
        select(1082, geopara_);
        ok();
        ok();             // the plan limits: the whole model
        select(1169, 2);  // MGWL 1
        ok();
        select(1169, 16);  // colb
        select(1169, 17);  // w (the list lost colb)
        ok();
        cancel();  // no topography layer file
    }
    static constexpr const char* kMap = "isoline/h20200701_m01.tlv";
    static constexpr const char* kPicture = "example/geopara_zone_from_tlvtopar.png";
    static constexpr const char* kDrawingFile = "isoline/h20200701_m01.drw";
    // The extension drw among those the tool's file selector offers.
    static constexpr int32_t kDrawings = 3;
    // The page's steps in the real window, from the tool list on, up to
    // Geopara's map.
    void answerThePagesMap(XServer& x, Window w, Process& program) {
        const std::string log = (root_ / "xdotool.txt").string();
        ASSERT_TRUE(answerFarDown(x, "Selection", tlvview_, program)) << "the tool list: Tlvview";
        ASSERT_TRUE(typeIntoTheSelector(x, program, kMap)) << "the map";
        int64_t differing = 0;
        ASSERT_TRUE(shows(x, w, viewerMap_, differing)) << differing << " pixels differ from the headless viewer's map";
        // Edit, Draw: a layer of its own, named zones.
        std::string why;
        ASSERT_TRUE(xtest::chooseMenuItem(x, w, program, "alt+e", 2, (root_ / "xdotool.txt").string(), why))
            << "Edit, Draw: " << why;
        ASSERT_TRUE(answer(x, "Selection", 0, program)) << "a layer of its own: yes";
        {
            const Window d = next(x, "Eingabe", program);
            ASSERT_NE(d, 0u) << "the layer's name";
            x.waitDrawn(d);
            x.focus(d, log);
            ASSERT_TRUE(typeInto(x, d, 200, 45, "zones"));
            ASSERT_TRUE(x.pressAndWaitGone(d, {"Return"}, log));
        }
        {
            // The draw dialog: an area, green, the id 30, the value and the
            // text.
            const Window d = next(x, "Draw", program);
            ASSERT_NE(d, 0u) << "the draw dialog";
            x.waitDrawn(d);
            x.focus(d, log);
            const std::string id = std::to_string(d);
            for (const auto& [px, py] : {std::pair{"40", "63"}, std::pair{"260", "118"}}) {
                const PLATFORM::Raster before = x.captureWhole(d);
                xdotool(x, {"mousemove", "--window", id, px, py, "click", "1"});
                ASSERT_TRUE(xtest::waitUntil([&] { return x.captureWhole(d) != before; })) << px << "," << py;
            }
            ASSERT_TRUE(typeInto(x, d, 230, 244, "30"));
            ASSERT_TRUE(typeInto(x, d, 430, 244, "2.5"));
            ASSERT_TRUE(typeInto(x, d, 230, 276, "sand zone"));
            ASSERT_TRUE(x.pressAndWaitGone(d, {"Return"}, log));
        }
        // The corners clicked on the map, then the right mouse button.
        const std::string main = std::to_string(w);
        for (const auto& p : pixels_)
            xdotool(x, {"mousemove", "--window", main, std::to_string(p[0]),
                        std::to_string(p[1] + PLATFORM::kMenuBarHeight), "click", "1"});
        xdotool(x, {"mousemove", "--window", main, std::to_string(pixels_[0][0]),
                    std::to_string(pixels_[0][1] + PLATFORM::kMenuBarHeight), "click", "3"});
        ASSERT_TRUE(clickAndReturn(x, program, "Draw", 150, 73)) << "the draw mode menu: save";
        ASSERT_TRUE(clickAndReturn(x, program, "Draw", 605, 358)) << "the draw dialog: Finish drawing";
        ASSERT_TRUE(answer(x, "Eingabe", 0, program)) << "the drawing's name offered";
        ASSERT_TRUE(fileMenu(x, w, program, xtest::kExitItem)) << "File, Exit: the map";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the changed map itself: not saved";
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the file selector ends the viewer";
        ASSERT_TRUE(toolList(x, w, program)) << "no tool list after Tlvview";
        ASSERT_TRUE(answerFarDown(x, "Selection", tlvtopar_, program)) << "the tool list: Tlvtopar";
        ASSERT_TRUE(answerList(x, "TALVERON file selector box", kDrawings, kExtensionListTop, program))
            << "the extension drw";
        ASSERT_TRUE(answerList(x, "Selection", 1, kMaskListTop, program)) << "the table exampar0.dbf";
        ASSERT_TRUE(clickAndReturn(x, program, "Selection", 280, 98)) << "the centre only: no";
        ASSERT_TRUE(answer(x, "Selection", 1, program)) << "MGWL 1";
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the records written";
        ASSERT_TRUE(answerBox(x, w, "Return")) << "the table named as written";
        ASSERT_TRUE(toolList(x, w, program)) << "no tool list after Tlvtopar";
        ASSERT_TRUE(answer(x, "Selection", geopara_, program)) << "the tool list: Geopara";
        ASSERT_TRUE(answer(x, "Input", 0, program)) << "the plan limits: the whole model";
        ASSERT_TRUE(answerList(x, "Selection", 2, kMaskListTop, program)) << "MGWL 1";
        {
            const Window labels = next(x, "Selection", program);
            ASSERT_NE(labels, 0u) << "Output of";
            x.waitDrawn(labels);
            x.focus(labels, log);
            ASSERT_TRUE(chooseNearTheEnd(x, labels, 16, 26)) << "colb";
            // The list stays where it was scrolled, the names below colb
            // moved up by a line: w, two below colb before, one below now.
            ASSERT_TRUE(clickNearTheEnd(x, labels, 17, 26)) << "w";
            ASSERT_TRUE(x.pressAndWaitGone(labels, {"Return"}, log));
        }
        ASSERT_TRUE(answerBox(x, w, "Escape")) << "the topography layer file: none";
    }
    // The lists of the dialogs: the file selector's extensions, a
    // mask-filtered selection's names.
    static constexpr int32_t kExtensionListTop = 310;
    // The viewer's map of the first session.
    PLATFORM::Raster viewerMap_;
    std::vector<std::array<int32_t, 2>> pixels_;
    int32_t tlvview_ = 0, tlvtopar_ = 0, geopara_ = 0;
    // The zone's corners in the map's coordinates.
    const std::vector<std::array<double, 2>> kCorners = {{4590630, 5710830},
                                                         {4592350, 5710870},
                                                         {4592280, 5712120},
                                                         {4591300, 5712440},
                                                         {4590660, 5711800}};
    fs::path table_;
};

TEST_F(TlvtoparPicture, ThePagesStepsGiveThePagesPicture) {
    const fs::path magnifier = project_ / "talveron" / "database" / "exampar1.dbf";
    const std::string magnifierBefore = fileContent(magnifier);
    findTheCorners();
    ASSERT_EQ(pixels_.size(), kCorners.size());
    PLATFORM::Raster title, map;
    // Points of Geopara's map off the cells' lines: two in the zone, one
    // outside it.
    std::array<int32_t, 6> p{};
    theChangedMapNotSaved();
    headlessSession(
        [&] {
            scriptThePagesMap();
            window().action([&] {
                pixelOf(4591515, 5711420, p[0], p[1]);
                pixelOf(4590815, 5711020, p[2], p[3]);
                pixelOf(4594015, 5714420, p[4], p[5]);
            });
        },
        title, map);
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    ASSERT_TRUE(fs::exists(project_ / kDrawingFile));
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "parameters";
    fs::create_directories(out);
    ASSERT_TRUE(map.writePng((out / "geopara_zone_from_tlvtopar_headless_window.png").string()));
    DOCPICTURE::expectShown(out / "geopara_zone_from_tlvtopar_headless_window.png", kPicture);
    // The zone's colour fills the map where the zone lies, and only there.
    ASSERT_GT(p[0], 0);
    EXPECT_EQ(map.at(p[0], p[1]), map.at(p[2], p[3]));
    EXPECT_NE(map.at(p[0], p[1]), map.at(p[4], p[5]));
    EXPECT_EQ(map.at(p[4], p[5]), colour(90));

    // The table, read by shapelib: the zone in cells of the upper aquifer
    // of the global grid only, each with the drawn colour, value and text;
    // the magnifier's table, not chosen, keeps its bytes.
    int zone = 0;
    for (const auto& r : tooltables::readWithShapelib(table_)) {
        if (r.at("colb").empty()) continue;
        ++zone;
        EXPECT_EQ(r.at("mg"), "1");
        EXPECT_EQ(r.at("colb"), "3");
        EXPECT_EQ(r.at("w"), "2.500");
        EXPECT_EQ(r.at("asci"), "sand zone");
    }
    // The zone's polygon covers about 18 x 16 cells less the cut corner.
    EXPECT_GT(zone, 180);
    EXPECT_LT(zone, 330);
    EXPECT_EQ(fileContent(magnifier), magnifierBefore);
}

TEST_F(TlvtoparPicture, ThePagesStepsInTheRealWindowGiveThePagesPicture) {
    XServer x((root_.parent_path() / "xvfb.txt").string());
    if (x.display() == nullptr)
        GTEST_SKIP() << "No X server could be started (Xvfb); the real window is not tested.";
    const std::string table = fileContent(table_);
    findTheCorners();
    ASSERT_EQ(pixels_.size(), kCorners.size());
    PLATFORM::Raster title, expected;
    theChangedMapNotSaved();
    headlessSession([&] { scriptThePagesMap(); }, title, expected);
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    ASSERT_NE(expected, title);
    const auto written = tooltables::readWithShapelib(table_);
    const std::string drawing = fileContent(project_ / kDrawingFile);
    // The real session starts from the table and the folder as they were.
    writeContent(table_, table);
    fs::remove(project_ / kDrawingFile);

    Process program;
    std::string why;
    const Window w = startTheExampleProgram(x, program, why);
    ASSERT_NE(w, 0u) << why;
    answerThePagesMap(x, w, program);
    if (HasFatalFailure()) return;
    const fs::path out = fs::path(VELDRA_TEST_OUTPUT) / "parameters";
    showsThePagesPicture(x, w, expected, out, "geopara_zone_from_tlvtopar", kPicture);
    EXPECT_EQ(exitThroughFileMenu(x, w, program), 0) << "the program wrote: " << fileContent(programOutput());
    // The drawing and the table as the headless session wrote them.
    EXPECT_EQ(fileContent(project_ / kDrawingFile), drawing);
    const auto real = tooltables::readWithShapelib(table_);
    ASSERT_EQ(real.size(), written.size());
    for (size_t r = 0; r < real.size(); ++r) EXPECT_EQ(real[r], written[r]) << "record " << r + 1;
}

}  // namespace
