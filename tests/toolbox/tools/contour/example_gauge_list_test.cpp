// The exports of the example's map of 1 July 2020 (the run's
// isoline/h20200701_m01.tlv, and its line graphics file h20200701_m01.lin
// with the work layers beside it) by the viewer's File, Save... and by
// Tlvtogis chosen through File, Tool...: each holds the map, and beside a
// shapefile export as beside a DXF stands the gauge label list (.pof), the
// same list by every route, which the saved box names; after a Yes to the
// number question each numbered gauge of the list is a number point of the
// shapefiles, its leader starting at the gauge's place.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "tests/support/example_tool_fixture.h"
#include "tests/support/line_file_reader.h"
#include "tests/support/plot_readers.h"
#include "tests/support/section_exports.h"
#include "toolbox/launcher/dialog.h"
#include "toolbox/launcher/talveron.h"
#include "toolbox/launcher/tlvdata.h"
#include "toolbox/program/talveron_install.h"

namespace fs = std::filesystem;

namespace {

// One line of a gauge label list: the number (0 where none is drawn) and
// the gauge's place in whole metres.
struct ListedGauge {
    int32_t number = 0;
    long long x = 0, y = 0;
};

// The list as the page gives it: the number right-aligned in columns 1 to
// 4, x and y right-aligned in nine columns each, two blanks, the name.
std::vector<ListedGauge> listedGauges(const std::string& text) {
    std::vector<ListedGauge> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        EXPECT_GE(line.size(), 25u) << line;
        if (line.size() < 25) continue;
        EXPECT_EQ(line.substr(22, 2), "  ") << line;
        ListedGauge g;
        const std::string number = FIXEDTEXT::trimLeft(line.substr(0, 4));
        g.number = number.empty() ? 0 : std::stoi(number);
        g.x = std::stoll(line.substr(4, 9));
        g.y = std::stoll(line.substr(13, 9));
        out.push_back(g);
    }
    return out;
}

class ExampleGaugeList : public ExampleToolFixture {
  protected:
    void SetUp() override {
        ExampleToolFixture::SetUp();
        TLV::installAll();
        numbers_ = true;
        TLV::dialogHooks().affirm = [](std::string_view text, int32_t mode) {
            if (text.find("pof-list-number") != std::string_view::npos) return numbers_;
            return TLV::affirmDialog(text, mode);
        };
    }
    void TearDown() override {
        TLV::dialogHooks().affirm = TLV::affirmDialog;
        ExampleToolFixture::TearDown();
    }

    // The questions of one export of the whole map at the scale (a DXF on
    // A0): the save-as box, the limits, the plot settings (the shapefile
    // settings for a shapefile), the DXF's next box.
    void answerExport(const std::string& name, const std::string& scale) {
        type(1052, name);  // the save-as box
        ok();
        ok();  // the whole map
        if (name.ends_with(".dxf")) select(1117, 1);
        type(1115, scale);
        ok();
        if (name.ends_with(".dxf")) ok();  // the format's next box
    }

    // Tlvtogis on the map's line graphics file, chosen through the
    // program's File, Tool...: each export of the whole map at 1:25000 (a
    // DXF on A0), the file chosen again for each, then the end of the tool
    // and of the program.
    void toolExports(const std::vector<std::string>& names) {
        ASSERT_EQ(startedIn(project_), 0);
        window().menu(TLV::kMenuFile, 1);  // Tool...
        select(1082, TLV::toolNumber("Tlvtogis"));
        ok();
        for (const std::string& name : names) {
            type(1052, (project_ / "isoline" / "h20200701_m01.lin").string());  // the graphic
            ok();
            answerExport(name, "25000");
        }
        cancel();                          // the next graphic: the end
        window().menu(TLV::kMenuFile, 4);  // Exit: the program
        EXPECT_EQ(TLV::MAINLOOP(), 0);
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    }

    // The viewer on the map's graphic file, started with its name as a
    // user types it in the project's folder: each export at its scale
    // (the questions of the menu's export; answer: the button pressed to
    // the number question, when it is asked of the dialog), then the end.
    void viewerExports(const std::vector<std::pair<std::string, std::string>>& exports, const char* answer = nullptr) {
        int32_t status = -1;
        const char* argv[] = {"talveron", "isoline/h20200701_m01.tlv"};
        TLV::STARTUP(2, argv, status);
        ASSERT_EQ(status, 0);
        cancel();  // no topography
        window().menu(TLV::kMenuFile, 2);
        for (const auto& [name, scale] : exports) {
            answerExport(name, scale);
            if (answer != nullptr) pressLabelled(answer);
        }
        cancel();  // the save-as box
        press(1);  // no to "Do you want to see the graphic once more"
        cancel();  // the file selector
        EXPECT_EQ(TLV::MAINLOOP(), 0);
        TLV::SHUTDOWN();
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft() << ::testing::PrintToString(boxTexts());
    }

    // The contour lines of the map's line graphics file, each as its points.
    std::vector<SECTIONEXPORTS::Points> contourLines() const {
        std::vector<SECTIONEXPORTS::Points> lines;
        std::string layer;
        for (const LineElement& e : readLineFile((project_ / "isoline" / "h20200701_m01.lin").string(), true).elements) {
            if (e.kind == -1) layer = FIXEDTEXT::trimRight(e.text);
            if (e.kind != 0 || layer != "contour lines") continue;
            SECTIONEXPORTS::Points p;
            for (size_t k = 0; k < e.x.size(); ++k) p.push_back({e.x[k], e.y[k]});
            lines.push_back(p);
        }
        return lines;
    }

    // The answer to the number question.
    static inline bool numbers_ = true;
};

// Tlvtogis chosen through File, Tool... draws each export whole: the menu
// choice that started the tool ended its redraws at their first element,
// and the files held the frame alone (the shapefiles only the coordinates
// layer, the DXF no layer file), "saved". The line file's 25 contour lines
// are the shapefiles' and the DXF's, point for point (to the centimetre).
TEST_F(ExampleGaugeList, TlvtogisFromTheToolMenuExportsTheWholeMap) {
    toolExports({"whole.dxf", "whole.shp"});
    const fs::path folder = project_ / "isoline";
    const std::vector<SECTIONEXPORTS::Points> drawn = contourLines();
    ASSERT_EQ(drawn.size(), 25u);
    std::vector<SECTIONEXPORTS::Points> shapes, entities;
    for (const SECTIONEXPORTS::ShapefileRecord& r : SECTIONEXPORTS::shapefileRecords(folder / "whole.shl"))
        if (r.shapeType == SHPT_ARC && r.layer == "contour lines") shapes.push_back(r.points);
    for (const SECTIONEXPORTS::DxfEntity& e : SECTIONEXPORTS::dxfLayerEntities(folder / "whole.dxl", "contour_lines"))
        entities.push_back(e.points);
    for (const auto* file : {&shapes, &entities}) {
        EXPECT_EQ(file->size(), drawn.size());
        for (const SECTIONEXPORTS::Points& line : drawn)
            EXPECT_TRUE(std::any_of(file->begin(), file->end(), [&](const SECTIONEXPORTS::Points& f) {
                return SECTIONEXPORTS::samePoints(f, line, 1.0, 0.01);
            })) << line.size() << " points from " << line.front().first << " " << line.front().second;
    }
}

// The viewer opened on the map's graphic from the command line: its File,
// Save... to a shapefile asks the limits and the shapefile settings, as
// Tlvtogis's export does (before, it asked neither and wrote at the
// settings file's 1:5000 without a word). The map is 6000 m square: at
// 1:5000 its plot is 6000 / 5 + 12 = 1212 mm, more than A0's 831 x 1155 mm
// hold either way round, which GRAPHIK 3420 says with the largest scale
// that fits, 6000 m / (831 - 12) mm = 1:7326, 1:7400 in whole hundreds; at
// 1:25000, 252 mm, nothing is said. Both files hold
// the 25 contour lines of the line file, point for point, read by
// shapelib, and GDAL opens them.
TEST_F(ExampleGaugeList, TheViewersShapefileExportAsksItsLimitsAndSettingsAndSaysAPlotLargerThanItsPaper) {
    ASSERT_TRUE(onPath("ogrinfo"));
    enter(project_);
    viewerExports({{"v5000.shp", "5000"}, {"v25000.shp", "25000"}});
    TestFolder::enter(root_);
    int32_t limits = 0, settings = 0;
    for (const PLATFORM::HeadlessWindow::ShownDialog& d : window().shownDialogs) {
        limits += d.templateId == 220 ? 1 : 0;
        settings += d.caption == "Setting for Shape-Export" ? 1 : 0;
    }
    EXPECT_EQ(limits, 2);
    EXPECT_EQ(settings, 2);
    const std::vector<std::string> boxes = boxTexts();
    const std::string larger =
        "Warning: At 1:5000 the plot of 1212 x 1212 mm is larger than the 831 x 1155 mm that its paper Format A0 "
        "holds; written as asked. The largest scale that fits is 1:7400.";
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(), [](const std::string& t) { return t.find("larger") != std::string::npos; }),
              1) << ::testing::PrintToString(boxes);
    EXPECT_TRUE(boxSaid(larger)) << ::testing::PrintToString(boxes);
    const fs::path folder = project_ / "isoline";
    const std::vector<SECTIONEXPORTS::Points> drawn = contourLines();
    ASSERT_EQ(drawn.size(), 25u);
    for (const std::string stem : {"v5000", "v25000"}) {
        SCOPED_TRACE(stem);
        std::vector<SECTIONEXPORTS::Points> shapes;
        std::string file;
        for (const SECTIONEXPORTS::ShapefileRecord& r : SECTIONEXPORTS::shapefileRecords(folder / (stem + ".shl")))
            if (r.shapeType == SHPT_ARC && r.layer == "contour lines") shapes.push_back(r.points);
        EXPECT_EQ(shapes.size(), drawn.size());
        for (const SECTIONEXPORTS::Points& line : drawn)
            EXPECT_TRUE(std::any_of(shapes.begin(), shapes.end(), [&](const SECTIONEXPORTS::Points& f) {
                return SECTIONEXPORTS::samePoints(f, line, 1.0, 0.01);
            })) << line.size() << " points from " << line.front().first << " " << line.front().second;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename().string();
            if (!name.starts_with(stem + "0") || e.path().extension() != ".shp") continue;
            const std::string out = (root_ / (name + ".ogr.txt")).string();
            EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-so", "-al", e.path().string()}, out), 0) << readText(out);
        }
    }
}

// The number question of an export is the tool box's yes/no question: its
// buttons read "Yes" and "No" (German "Ja" and "Nein"), the question ends
// with its question mark, and its Yes numbers the crowded gauges in the
// list (the example's 75 of 132).
TEST_F(ExampleGaugeList, TheNumberQuestionIsTheToolBoxsYesNoQuestion) {
    TLV::dialogHooks().affirm = TLV::affirmDialog;
    struct Case {
        int32_t language;
        const char *yes, *labels, *question;
    };
    const Case cases[] = {
        {1, "Yes", "Yes|No|", "Do you want to see the pof-list-number in the isoline map?"},
        {2, "Ja", "Ja|Nein|", "Wollen Sie die Pof-Listennummer in den Isolinienplan aufnehmen?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        window().shownDialogs.clear();
        const std::string stem = "asked" + std::to_string(c.language);
        // The installation's language is line 15 of the project's settings
        // file, its other lines kept.
        const fs::path cfg = project_ / "talveron.cfg";
        ASSERT_TRUE(fs::exists(cfg));
        std::istringstream in(readText(cfg.string()));
        std::string text, line;
        for (int32_t k = 1; std::getline(in, line); ++k) text += (k == 15 ? (c.language == 1 ? "english" : "german") : line) + "\n";
        writeContent(cfg, text);
        resetInstallSettings();
        enter(project_);
        viewerExports({{stem + ".dxf", "25000"}}, c.yes);
        TestFolder::enter(root_);
        int32_t asked = 0;
        for (const PLATFORM::HeadlessWindow::ShownDialog& d : window().shownDialogs) {
            if (FIXEDTEXT::trimRight(d.text(10751)) != c.question) continue;
            ++asked;
            EXPECT_EQ(buttonLabels(d), c.labels);
        }
        EXPECT_EQ(asked, 1);
        const std::vector<ListedGauge> gauges = listedGauges(readText((project_ / "isoline" / (stem + ".pof")).string()));
        EXPECT_EQ(gauges.size(), 132u);
        EXPECT_EQ(std::count_if(gauges.begin(), gauges.end(), [](const ListedGauge& g) { return g.number > 0; }), 75);
    }
    INSTALL.language = 1;
}

// The number question answered Yes or No.
class ExampleGaugeLists : public ExampleGaugeList, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ExampleGaugeList::SetUp();
        numbers_ = GetParam();
    }
};

TEST_P(ExampleGaugeLists, EveryRouteWritesTheSameListBesideShapefilesAndDxf) {
    toolExports({"tooldxf.dxf", "toolshp.shp"});
    viewerExports({{"viewerdxf.dxf", "25000"}, {"viewershp.shp", "25000"}});
    const fs::path folder = project_ / "isoline";
    const std::vector<std::string> stems = {"tooldxf", "toolshp", "viewerdxf", "viewershp"};

    // One list beside each export, none anywhere else (the shapefile
    // export draws into the temporary folder), and its saved box names it.
    const std::vector<std::string> boxes = boxTexts();
    std::set<fs::path> lists, expected;
    for (const auto& e : fs::recursive_directory_iterator(project_))
        if (e.path().extension() == ".pof") lists.insert(e.path());
    for (const std::string& stem : stems) {
        expected.insert(folder / (stem + ".pof"));
        const std::string saved = stem.ends_with("shp") ? "isoline/" + stem + ".shl and its " : "isoline/" + stem + ".dxl";
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(),
                                [&](const std::string& t) {
                                    return t.starts_with(saved) && t.ends_with(" saved, with the gauge list " + stem + ".pof");
                                }))
            << stem << ::testing::PrintToString(boxes);
    }
    EXPECT_EQ(lists, expected);

    // The same bytes by every route and device.
    const std::string list = readText((folder / "viewershp.pof").string());
    for (const std::string& stem : stems) EXPECT_EQ(readText((folder / (stem + ".pof")).string()), list) << stem;
    const std::vector<ListedGauge> gauges = listedGauges(list);
    // The map's crowded gauges: the path lines' marks around the well
    // field, the river cells along the river, GWM 1 (the example's
    // listing, 132 gauges); a Yes numbers 75 of them, a No none.
    ASSERT_EQ(gauges.size(), 132u);
    const auto numbered =
        std::count_if(gauges.begin(), gauges.end(), [](const ListedGauge& g) { return g.number > 0; });
    EXPECT_EQ(numbered, GetParam() ? 75 : 0);

    // The shapefiles read back by shapelib: each numbered gauge is a point
    // of its number, and a leader of two points from the gauge's place
    // (the list's whole metres, within half a metre) ends at the number's
    // label box: within its digits and a letter across and a line pitch
    // (1.35 letters) up or down from the point, by the window's letters of
    // the whole map (6/7 x 12 x 6000 m / 768 pixels = 80.36 m wide, 7/6 of
    // that, 93.75 m, high). After a No no leader starts at a listed gauge.
    const double wide = 6.0 / 7.0 * 12.0 * 6000.0 / 768.0, high = 7.0 / 6.0 * wide;
    for (const std::string stem : {"toolshp", "viewershp"}) {
        SCOPED_TRACE(stem);
        std::vector<SECTIONEXPORTS::ShapefileRecord> points, leaders;
        for (const SECTIONEXPORTS::ShapefileRecord& r : SECTIONEXPORTS::shapefileRecords(folder / (stem + ".shl"))) {
            if (r.shapeType == SHPT_POINT && !r.points.empty()) points.push_back(r);
            if (r.shapeType == SHPT_ARC && r.points.size() == 2) leaders.push_back(r);
        }
        int32_t found = 0, started = 0;
        for (const ListedGauge& g : gauges) {
            const auto atGauge = [&](const SECTIONEXPORTS::ShapefileRecord& l) {
                return std::fabs(l.points.front().first - static_cast<double>(g.x)) <= 0.5 &&
                       std::fabs(l.points.front().second - static_cast<double>(g.y)) <= 0.5;
            };
            started += static_cast<int32_t>(std::count_if(leaders.begin(), leaders.end(), atGauge));
            if (g.number <= 0) continue;
            const std::string text = std::to_string(g.number);
            const bool placed = std::any_of(points.begin(), points.end(), [&](const SECTIONEXPORTS::ShapefileRecord& p) {
                if (p.text != text) return false;
                return std::any_of(leaders.begin(), leaders.end(), [&](const SECTIONEXPORTS::ShapefileRecord& l) {
                    return l.layer == p.layer && atGauge(l) &&
                           std::fabs(l.points.back().first - p.points.front().first) <=
                               static_cast<double>(text.size() + 1) * wide &&
                           std::fabs(l.points.back().second - p.points.front().second) <= 1.35 * high;
                });
            });
            EXPECT_TRUE(placed) << text << " at " << g.x << " " << g.y;
            found += placed ? 1 : 0;
        }
        EXPECT_EQ(found, GetParam() ? 75 : 0);
        if (!GetParam()) {
            EXPECT_EQ(started, 0);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(NumberQuestion, ExampleGaugeLists, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Yes" : "No"; });

}  // namespace
