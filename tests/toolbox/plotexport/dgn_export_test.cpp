// The DGN export: the settings file dgn.cfg (every field round-trips in
// both languages, the reading rules at their edges), the settings dialog's
// answers, and a map exported as the save-as routine calls it, read back
// by GDAL's DGN driver: the elements of each layer on its level (the
// level list's defaults, then a level edited in the list), at their map
// coordinates, with the project's own seed when the user has none; Cancel
// at every question leaves the folder as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <regex>

#include "toolbox/compose/mapframe.h"
#include "toolbox/plotexport/dgnplot.h"
#include "toolbox/dialog/optdlg_common.h"
#include "foundation/base/utilit90.h"
#include "toolbox/plotdev/grnprim.h"
#include "tests/support/page_logo.h"
#include "tests/support/line_pieces.h"
#include "tests/support/ntv2_file.h"
#include "tests/support/plot_export_fixture.h"
#include "tests/support/plot_readers.h"

namespace {

using namespace PLOTEXPORT;
namespace fs = std::filesystem;

constexpr double X0 = 4500000.0, Y0 = 5600000.0;
constexpr float kNone = -1.0e38f;

// One feature of "ogrinfo -al": its level, colour and geometry.
struct Feature {
    int32_t level = -1;
    std::string colour;  // the pen's colour as GDAL gives it, "#rrggbb"
    std::string geometry;
};

class DgnExport : public PlotExportFixture {
  protected:
    void SetUp() override {
        PlotExportFixture::SetUp();
        DGNSETTINGS.folder = folder().string() + "/";
        // The logical folders of the results (the colour table file) and
        // of temporary files (the seed of an export without one).
        resultAndTmpCatalogue();
    }
    void map() { headsAndWells(X0, Y0); }
    std::vector<Feature> features(const std::string& path) {
        const std::string out = path + ".ogr.txt";
        EXPECT_EQ(runCaptured({"ogrinfo", "-ro", "-al", path}, out), 0) << readText(out);
        std::vector<Feature> list;
        std::istringstream in(readText(out));
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("OGRFeature", 0) == 0) list.emplace_back();
            if (list.empty()) continue;
            const size_t at = line.find("Level (Integer) = ");
            if (at != std::string::npos) list.back().level = std::stoi(line.substr(at + 18));
            const size_t pen = line.find("PEN(");
            const size_t c = line.find("c:#", pen == std::string::npos ? 0 : pen);
            if (pen != std::string::npos && c != std::string::npos) list.back().colour = line.substr(c + 2, 7);
            for (const char* kind : {"LINESTRING", "POINT", "POLYGON"})
                if (line.find(std::string("  ") + kind) == 0) list.back().geometry = line.substr(2);
        }
        return list;
    }
    // The level of the feature with the geometry (-1: none).
    static int32_t levelOf(const std::vector<Feature>& list, const std::string& geometry) {
        for (const Feature& f : list)
            if (f.geometry == geometry) return f.level;
        return -1;
    }
    static std::string colourOf(const std::vector<Feature>& list, const std::string& geometry) {
        for (const Feature& f : list)
            if (f.geometry == geometry) return f.colour;
        return "";
    }
    // The program's colour as "#rrggbb".
    static std::string hex(int32_t colour) {
        const PLOTDEV::Rgb8 c = PLOTDEV::programColour(colour);
        char t[16];
        std::snprintf(t, sizeof t, "#%02x%02x%02x", c.r, c.g, c.b);
        return t;
    }
    static constexpr const char* kHeadsLine = "LINESTRING (4500250 5600900,4502250 5600900)";
    static constexpr const char* kWellsLine = "LINESTRING (4500500 5600200,4500500 5601600)";

    // The questions of one export answered: the limits, the settings (the
    // scale, "Output coordinates"), the levels as they are (in the question
    // without default OK is "no", Cancel "yes"), and the colour table's
    // question (yes the default: Cancel is "no") while the folder has no
    // colour table yet.
    void answerAll(bool coordinates) {
        ok();
        type(1115, "10000");
        check(1127, coordinates);
        ok();
        ok();  // no: the levels stay
        colourQuestion();
    }
    void colourQuestion() {
        if (!fs::exists(folder() / "isoline" / "dgncolor.tab")) cancel();  // dgncolor.tab is not edited
    }
};

TEST_F(DgnExport, TheSettingsFileRoundTripsInBothLanguages) {
    for (int language : {1, 2}) {
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(std::to_string(language) + " " + std::to_string(k));
            DgnFileSettings v;
            v.scale = 2500 + 10000 * k;
            v.letterMm = 1.0f + 0.5f * static_cast<float>(k);
            v.labelContours = k % 2 == 0;
            v.outputCoordinates = k >= 2;
            v.replaceUmlauts = k == 1 || k == 3;
            v.seedPath = k == 0 ? "" : "/opt/talveron/database/seed" + std::to_string(k) + ".dgn";
            DGNSETTINGS.values = v;
            int32_t status = -1;
            WRITEDGNCFG(language, status);
            ASSERT_EQ(status, 0);
            const std::string text = readText(dgnCfgPath());
            EXPECT_EQ(text.substr(0, 3), "*\r\n");
            EXPECT_NE(text.find(language == 1 ? "\r\n* settings for dgn-export\r\n"
                                              : "\r\n* Einstellungen f\xFC" "r DGN-Ausgabe\r\n"),
                      std::string::npos);
            // Read back by the other language's installation.
            INSTALL.language = 3 - language;
            DGNSETTINGS.values = DgnFileSettings{};
            READDGNCFG(status);
            ASSERT_EQ(status, 0);
            const DgnFileSettings& b = DGNSETTINGS.values;
            EXPECT_EQ(b.scale, v.scale);
            EXPECT_FLOAT_EQ(b.letterMm, v.letterMm);
            EXPECT_EQ(b.labelContours, v.labelContours);
            EXPECT_EQ(b.outputCoordinates, v.outputCoordinates);
            EXPECT_EQ(b.replaceUmlauts, v.replaceUmlauts);
            if (k > 0) {
                EXPECT_EQ(b.seedPath, v.seedPath);
            }
        }
    }
    // The scale line of 5000 with a height of 1.75 in German.
    DGNSETTINGS.values = DgnFileSettings{5000, 1.75f, true, false, false, ""};
    const std::string t = dgnText(DGNSETTINGS.values, false);
    EXPECT_NE(t.find("\r\n5000        Ma\xDFstab\r\n1.75      Schrifth\xF6he\r\nja       Isolinien beschriften\r\n"
                     "nein     Ausgabe Koordinaten\r\n"),
              std::string::npos);
    // No file: status 1.
    fs::remove(dgnCfgPath());
    int32_t status = -1;
    READDGNCFG(status);
    EXPECT_EQ(status, 1);
}

TEST_F(DgnExport, ReadingRulesAtTheirEdges) {
    struct Case {
        const char* what;
        std::string text;
        std::function<void(const DgnFileSettings&)> check;
    };
    const auto lines = [](const std::vector<std::string>& v) {
        std::string t;
        for (const auto& l : v) t += l + "\r\n";
        return t;
    };
    const std::vector<Case> cases = {
        {"comments between the values, a height with a comma",
         lines({"*", "12500 scale", "* a comment", "*5 no value", "2,5 height", "nein", "no", "N", "x.dgn  path"}),
         [](const DgnFileSettings& v) {
             EXPECT_EQ(v.scale, 12500);
             EXPECT_FLOAT_EQ(v.letterMm, 2.5f);
             EXPECT_FALSE(v.labelContours);
             EXPECT_FALSE(v.outputCoordinates);
             EXPECT_TRUE(v.replaceUmlauts);  // only a lower-case n means no
             EXPECT_EQ(v.seedPath, "x.dgn");
         }},
        {"yes in every spelling", lines({"none", "x", "ja", "Y", "yes", "/a/b/seed.dgn  path and name of seed-file"}),
         [](const DgnFileSettings& v) {
             EXPECT_EQ(v.scale, 5000);  // no number
             EXPECT_FLOAT_EQ(v.letterMm, 1.75f);
             EXPECT_TRUE(v.labelContours && v.outputCoordinates && v.replaceUmlauts);
             EXPECT_EQ(v.seedPath, "/a/b/seed.dgn");
         }},
        {"a seed line without .dgn", lines({"5000", "1.75", "no", "no", "no", "seedless line"}),
         [](const DgnFileSettings& v) { EXPECT_EQ(v.seedPath, "seed"); }},
        {"a file that ends early", lines({"7000", "2"}),
         [](const DgnFileSettings& v) {
             EXPECT_EQ(v.scale, 7000);
             EXPECT_FLOAT_EQ(v.letterMm, 2.0f);
             EXPECT_FALSE(v.labelContours);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dgnCfgPath(), std::ios::binary) << c.text;
        DGNSETTINGS.values = DgnFileSettings{};
        int32_t status = -1;
        READDGNCFG(status);
        ASSERT_EQ(status, 0);
        c.check(DGNSETTINGS.values);
    }
}

// The dialog's answers: a height outside 0.5 to 5 mm becomes 1.75, the
// caller receives it in map units (2.5 mm at 1:10000 is 25), "Save
// changes" writes dgn.cfg; OK stays off while the scale cannot be read or
// is 0; Cancel returns -1 and writes nothing.
TEST_F(DgnExport, TheDialogsAnswersAndItsOkButton) {
    struct Case {
        const char* what;
        std::string height;
        float expected;  // map units at 1:10000
    };
    const Case cases[] = {{"2.5 mm", "2.5", 25.0f}, {"7 mm", "7", 17.5f}, {"0.4 mm", "0.4", 17.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(dgnCfgPath());
        type(1115, "10000");
        type(1121, c.height);
        check(1012, true);
        ok();
        OPTDLG::PlotQuestions q{.frameWidth = 1, .frameHeight = 1, .paper = 3, .plotter = true, .plots = 0};
        int32_t status = 5;
        DGNEXPSETTINGS(X0, X0 + 2500, Y0, Y0 + 1800, q, "dgn", status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(q.scale, 10000);
        EXPECT_FLOAT_EQ(q.characterHeight, c.expected);
        EXPECT_EQ(q.frameWidth, 0.0f);
        EXPECT_FALSE(q.plotter);
        EXPECT_EQ(q.plots, 1);
        EXPECT_TRUE(q.save);
        DgnFileSettings back;
        ASSERT_TRUE(readDgnFile(dgnCfgPath(), back));
        EXPECT_EQ(back.scale, 10000);
        EXPECT_FLOAT_EQ(back.letterMm, c.expected / 10.0f);
    }
    // OK without "Save changes" takes the answers and writes no dgn.cfg.
    {
        fs::remove(dgnCfgPath());
        type(1115, "20000");
        check(1012, false);
        ok();
        OPTDLG::PlotQuestions q;
        int32_t status = 5;
        DGNEXPSETTINGS(X0, X0 + 2500, Y0, Y0 + 1800, q, "dgn", status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(q.scale, 20000);
        EXPECT_FALSE(q.save);
        EXPECT_FALSE(fs::exists(dgnCfgPath()));
    }
    // OK is off for an unreadable scale and for 0, on again for 5000.
    bool offForText = true, offForZero = true, onAgain = false;
    type(1115, "abc");
    look([&] { offForText = !window().openNow->enabled(1); });
    type(1115, "0");
    look([&] { offForZero = !window().openNow->enabled(1); });
    type(1115, "5000");
    look([&] { onAgain = window().openNow->enabled(1); });
    cancel();
    const auto before = listing();
    OPTDLG::PlotQuestions q;
    int32_t status = 0;
    DGNEXPSETTINGS(X0, X0 + 2500, Y0, Y0 + 1800, q, "dgn", status);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(offForText);
    EXPECT_TRUE(offForZero);
    EXPECT_TRUE(onAgain);
    EXPECT_EQ(listing(), before);
}

// A scale at which the drawing is larger than its paper is said before the
// design file is written as asked. 2500 x 1800 m on A4 (its room 263 x
// 200 mm, the drawing along the long side, where it fits best): the
// largest scale max(2500 / 251, 1800 / 188) = 9.96, 1:10000 in hundreds;
// at 1:5000 the drawing is 2500 / 5 + 12 = 512 by 1800 / 5 + 12 = 372 mm,
// at 1:9000 290 x 212 mm; at 1:10000 (262 x 192 mm) and on A0 (1155 x
// 831 mm) nothing is said.
TEST_F(DgnExport, AScaleAtWhichTheDrawingIsLargerThanItsPaperIsSaid) {
    const auto larger = [](const std::string& at, const std::string& size) {
        return "Warning: At 1:" + at + " the plot of " + size +
               " mm is larger than the 263 x 200 mm that its paper Format A4 holds; written as asked. The largest "
               "scale that fits is 1:10000.";
    };
    INSTALL.language = 1;
    expectPaperMessages({{5, "5000", larger("5000", "512 x 372")},
                         {5, "9000", larger("9000", "290 x 212")},
                         {5, "10000", ""},
                         {1, "5000", ""}},
                        [](OPTDLG::PlotQuestions& q) {
                            int32_t status = 5;
                            DGNEXPSETTINGS(X0, X0 + 2500, Y0, Y0 + 1800, q, "dgn", status);
                            return status;
                        });
}

TEST_F(DgnExport, TheDialogSpeaksTheUsersLanguage) {
    struct Case {
        int32_t language;
        std::vector<std::pair<int32_t, std::string>> texts;
    };
    const Case cases[] = {
        {1,
         {{15006, "DGN seed file"}, {1128, "Date"}, {1012, "Save changes"}, {15007, "Replace German mutated vowels"},
          {1126, "Label contour lines"}, {1127, "Output coordinates"}}},
        {2,
         {{15006, "DGN-Seed-Datei"}, {1128, "Datum"}, {1012, "\xC4nderungen speichern"},
          {15007, "Umlaute etc. ersetzen"}, {1126, "Isolinien beschriften"}, {1127, "Koordinaten ausgeben"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        std::vector<std::pair<int32_t, std::string>> shown;
        look([&] {
            for (const auto& [id, text] : c.texts) shown.emplace_back(id, window().openNow->text(id));
        });
        std::string title;
        look([&] { title = window().openNow->text(1118); });
        cancel();
        OPTDLG::PlotQuestions q;
        int32_t status = 0;
        DGNEXPSETTINGS(X0, X0 + 2500, Y0, Y0 + 1800, q, "dgn", status);
        EXPECT_EQ(status, -1);
        EXPECT_EQ(shown, c.texts);
        EXPECT_NE(title.find(c.language == 1 ? "Character height in mm" : "Schrifth\xF6he in mm"), std::string::npos)
            << title;
    }
    INSTALL.language = 1;
}

// "Save changes" in a whole export writes dgn.cfg beside the DGN file, in
// its folder and nowhere else; an export without it leaves none.
TEST_F(DgnExport, AnExportWritesItsSettingsBesideTheDesignFileWhenAsked) {
    fs::create_directories(folder() / "maps");
    for (const bool save : {false, true}) {
        SCOPED_TRACE(save ? "saved" : "not saved");
        map();
        ok();  // limits
        type(1115, "25000");
        check(1012, save);
        ok();
        if (!save) ok();  // no: the levels stay, and the run asks no more
        colourQuestion();
        ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("maps/plan.dgn")), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        EXPECT_TRUE(fs::is_regular_file(file("maps/plan.dgn")));
        EXPECT_EQ(fs::exists(file("maps/dgn.cfg")), save);
        EXPECT_FALSE(fs::exists(file("dgn.cfg")));
        if (save) {
            DgnFileSettings back;
            ASSERT_TRUE(readDgnFile(file("maps/dgn.cfg"), back));
            EXPECT_EQ(back.scale, 25000);
        }
    }
}

TEST_F(DgnExport, MapReadBackByGdalOnTheLevelsOfItsLayers) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL is not installed";
    INSTALL.language = 2;
    map();
    answerAll(true);
    ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("plan.dgn")), 0) << ::testing::PrintToString(boxTexts());
    EXPECT_TRUE(window().scriptDone());
    EXPECT_TRUE(boxSays("plan.dgn gespeichert")) << ::testing::PrintToString(boxTexts());
    // The level list: the coordinates, the frame's own layer (the frame
    // has no layer name), heads and wells on levels 1 to 4.
    const std::string list = readText(file("plan.ind"));
    EXPECT_EQ(list, " Ebene Layer\r\n    1  koordinaten\r\n    2  tlvself\r\n    3  heads\r\n    4  wells\r\n \r\n"
                    "Massstab: 1:  10000  (Isolinien unbeschriftet)\r\n \r\n");
    // GDAL: each line at its map coordinates on its layer's level, the
    // frame's labels on level 1; the seed of this export is gone.
    const auto f = features(file("plan.dgn"));
    EXPECT_EQ(levelOf(f, kHeadsLine), 3) << readText(file("plan.dgn.ogr.txt")).substr(0, 4000);
    EXPECT_EQ(levelOf(f, kWellsLine), 4);
    // Their colours: the program's colours 4 and 2, which the project's
    // seed holds in its colour table.
    EXPECT_EQ(colourOf(f, kHeadsLine), hex(4));
    EXPECT_EQ(colourOf(f, kWellsLine), hex(2));
    EXPECT_TRUE(std::any_of(f.begin(), f.end(), [](const Feature& e) { return e.level == 1; }));
    for (const auto& e : fs::recursive_directory_iterator(folder()))
        EXPECT_EQ(e.path().filename().string().rfind("seed_", 0), std::string::npos) << e.path();

    // Without the coordinates the list starts with the first layer of the
    // graphic, and no element lies on level 1.
    answerAll(false);
    ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("bare.dgn")), 0) << ::testing::PrintToString(boxTexts());
    const std::string bare = readText(file("bare.ind"));
    EXPECT_EQ(bare.substr(0, 44), " Ebene Layer\r\n    2  tlvself\r\n    3  heads\r\n");
    const auto g = features(file("bare.dgn"));
    EXPECT_EQ(levelOf(g, kHeadsLine), 3);
    EXPECT_FALSE(std::any_of(g.begin(), g.end(), [](const Feature& e) { return e.level == 1; }));
}

// The layer of objects without one: a map's frame carries no layer name,
// so the level list of a map that shows its grid (a blank frame text)
// holds "tlvself" on level 2 (one whose frame hides it, "i", does not),
// but no element is written there (the frame and grid lie on level 1): no
// box says that objects went to tlvself, with the grid shown or hidden
// (before, every map with its grid shown said so). A line
// before the map's first layer has none: it lies on level 2, and the box
// says so, once in the run.
TEST_F(DgnExport, OnlyAnElementWithoutLayerIsSaidToGoToTheSelfLevel) {
    ASSERT_TRUE(onPath("ogrinfo"));
    INSTALL.language = 1;
    const std::string said = "Objects without layer found. They are written to layer tlvself.";
    const std::string self = "LINESTRING (4500300 5600300,4500800 5600300)";
    struct Case {
        std::string name, frameText;
        bool lineWithoutLayer;
        bool unseenWithoutLayer = false;
        bool section = false;  // a cross section, with the box's memory of the run cleared before the first
    };
    // "unseen": a line drawn in no colour before the first layer (a second
    // frame of the plan window, colour 0 and no line type: nothing of it is
    // written), with the coordinates ticked: tlvself listed, no element on
    // it, no box. The same in a cross section, whose undrawn line is one of
    // two points (its redraw passes over frames of the plan window).
    int64_t saidBefore = 0;  // boxes of the map's run
    bool selfInRun = false;
    for (const Case& c : {Case{"shown", "", false}, Case{"hidden", "i", false}, Case{"unseen", "", false, true},
                          Case{"self", "", true}, Case{"again", "", true},
                          Case{"section-unseen", "", false, true, true}, Case{"section-self", "", true, false, true}}) {
        SCOPED_TRACE(c.name);
        if (c.name == "section-unseen") {
            const std::vector<std::string> boxes = boxTexts();
            saidBefore = std::count(boxes.begin(), boxes.end(), said);
            selfInRun = false;
            PLOTDEV::resetPlotLayers();
        }
        selfInRun = selfInRun || c.lineWithoutLayer;
        std::vector<Element> elements = {
            frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0, c.frameText,
                  c.section ? std::vector<std::string>{"*cut: 1", "*Cross section from A to B"} : std::vector<std::string>{})};
        if (c.unseenWithoutLayer && c.section)
            elements.push_back({2, 1, 0, 0, 0, kNone, "", {X0 + 300.0, X0 + 800.0}, {Y0 + 600.0, Y0 + 600.0}});
        else if (c.unseenWithoutLayer)
            elements.push_back({5, 1, 0, 0, 0, kNone, "", {X0, X0 + 2500.0, X0 + 2500.0, X0, X0},
                                {Y0, Y0, Y0 + 1800.0, Y0 + 1800.0, Y0}});
        if (c.lineWithoutLayer) elements.push_back({2, 1, 4, 1, 0, kNone, "", {X0 + 300.0, X0 + 800.0}, {Y0 + 300.0, Y0 + 300.0}});
        elements.push_back({0, 0, 0, 0, -1, kNone, "heads", {}, {}});
        elements.push_back({2, 1, 4, 1, 0, kNone, "", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}});
        build(elements);
        if (c.name == "shown") {
            answerAll(true);
        } else {
            // The levels are asked once in a run.
            ok();
            type(1115, "10000");
            check(1127, true);
            ok();
            colourQuestion();
        }
        ASSERT_EQ(exportMap(TLV::kDeviceDgn, file(c.name + ".dgn")), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
        // A frame whose text hides the grid makes no layer of its own.
        const bool listed = c.frameText.empty();
        const std::string list = readText(file(c.name + ".ind"));
        const std::string levels = listed ? " Ebene Layer\r\n    1  coordinates\r\n    2  tlvself\r\n    3  heads\r\n"
                                          : " Ebene Layer\r\n    1  coordinates\r\n    2  heads\r\n";
        EXPECT_EQ(list.substr(0, levels.size()), levels) << list;
        const auto f = features(file(c.name + ".dgn"));
        EXPECT_EQ(levelOf(f, kHeadsLine), listed ? 3 : 2);
        EXPECT_EQ(levelOf(f, self), c.lineWithoutLayer ? 2 : -1);
        EXPECT_EQ(std::count_if(f.begin(), f.end(), [](const Feature& e) { return e.level == 2; }),
                  c.lineWithoutLayer || !listed ? 1 : 0);
        const std::vector<std::string> boxes = boxTexts();
        EXPECT_EQ(std::count(boxes.begin(), boxes.end(), said), saidBefore + (selfInRun ? 1 : 0))
            << ::testing::PrintToString(boxes);
    }
}

// The frame and the coordinate grid of a map at 1:10000 (a line every
// 500 m) in the design file, read by GDAL and cut into pieces along x and
// y: along each side of the plan window (x 4500000 to 4502500, y 5600000
// to 5601800) and each grid line no piece lies over another, and each is
// drawn from end to end.
TEST_F(DgnExport, EachFrameAndGridLineIsOneElement) {
    ASSERT_TRUE(onPath("ogrinfo"));
    build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
           {2, 1, 4, 1, 0, kNone, "heads", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}}});
    answerAll(true);
    ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("grid.dgn")), 0) << ::testing::PrintToString(boxTexts());
    features(file("grid.dgn"));
    const auto pieces = LINEPIECES::inWindow(LINEPIECES::axisPieces(readText(file("grid.dgn.ogr.txt")), ""), X0,
                                             X0 + 2500.0, Y0, Y0 + 1800.0, 1e-3);
    for (const std::string& twice : LINEPIECES::overlaps(pieces, 1e-3)) ADD_FAILURE() << "drawn twice: " << twice;
    for (int x = 0; x <= 2500; x += 500)
        EXPECT_NEAR(LINEPIECES::covered(pieces, true, X0 + x, Y0, Y0 + 1800.0, 1e-3), 1800.0, 1e-3) << "x " << x;
    for (int y : {0, 500, 1000, 1500, 1800})
        EXPECT_NEAR(LINEPIECES::covered(pieces, false, Y0 + y, X0, X0 + 2500.0, 1e-3), 2500.0, 1e-3) << "y " << y;
}

// The same with the UTM labels of zone 33 (a map of Gauss-Krueger strip 5
// at 1:10000 over a grid-shift file written here, 2000 x 1500 m, lines
// every 500 m), whose page has a wider outer frame and a second row of
// labels: no piece over another on a side or grid line, each end to end,
// and the first easting label of the top edge (seven digits) in the file.
TEST_F(DgnExport, TheUtmLabelledFrameDrawsEachLineOnce) {
    ASSERT_TRUE(onPath("ogrinfo"));
    const double x0 = 5450000.0, x1 = 5452000.0, y0 = 5740000.0, y1 = 5741500.0;
    fs::create_directories(folder() / "database");
    NTV2FILE::write(folder() / "database" / "beta2007.gsb", {NTV2FILE::smoothGrid(9.0, 3600.0)});
    INSTALL.rootFolder = folder().string();
    TLV::PLOT.mapFrameOn = true;
    TLV::PLOT.mapFrameName = "utm33";
    TLV::PLOT.mapFrameCount = 7;
    build({frame(x0, x1, y0, y1), {2, 1, 4, 1, 0, kNone, "heads", {x0 + 200.0, x1 - 200.0}, {y0 + 750.0, y0 + 750.0}}});
    answerAll(true);
    const int32_t status = exportMap(TLV::kDeviceDgn, file("utm.dgn"));
    TLV::PLOT.mapFrameOn = false;
    ASSERT_EQ(status, 0) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(COMPOSE::MAPFRAME.utmReady);
    ASSERT_GE(COMPOSE::MAPFRAME.topCount, 1);
    features(file("utm.dgn"));
    const std::string listing = readText(file("utm.dgn.ogr.txt"));
    const auto pieces = LINEPIECES::inWindow(LINEPIECES::axisPieces(listing, ""), x0, x1, y0, y1, 1e-3);
    for (const std::string& fault : LINEPIECES::gridFaults(pieces, x0, x1, y0, y1, 500.0, 500.0, 1e-3)) ADD_FAILURE() << fault;
    char label[16];
    std::snprintf(label, sizeof label, "%07lld", static_cast<long long>(COMPOSE::MAPFRAME.topEasting[0]) % 10000000);
    EXPECT_NE(listing.find(std::string("Text (String) = ") + label), std::string::npos) << label;
}

// A level edited in the list moves the elements of its layer; a line whose
// level is out of 1..63 stops the reading there and the layers from it on
// keep their own numbers. "No" to the first question is the answer for
// the rest of the run.
TEST_F(DgnExport, AnEditedLevelListMovesTheElements) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL is not installed";
    map();
    struct Case {
        const char* what;
        std::string wellsLine;
        int32_t headsLevel, wellsLevel;
    };
    const Case cases[] = {{"wells to 12", "   12  wells", 7, 12}, {"wells to 64", "   64  wells", 7, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ok();
        type(1115, "10000");
        check(1127, true);
        ok();
        // Yes: change the levels (the question's texts kept).
        std::string asked;
        window().action([this, &asked] {
            PLATFORM::Dialog* d = window().openNow;
            ASSERT_NE(d, nullptr);
            for (const auto& c : d->controls()) asked += c.text + "|";
            PLATFORM::Dialog::Action a;
            a.kind = PLATFORM::Dialog::Action::Press;
            a.control = PLATFORM::kCancel;
            d->userAction(a);
        });
        look([&] {
            std::ofstream(file("plan.ind"), std::ios::binary)
                << " Ebene Layer\r\n    1  coordinates\r\n    2  tlvself\r\n    7  heads\r\n" << c.wellsLine << "\r\n";
        });
        cancel();  // yes: changed
        colourQuestion();
        ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("plan.dgn")), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone());
        // The question in the installation's language alone.
        EXPECT_NE(asked.find("plan.ind saved, do you want to change the levels?"), std::string::npos) << asked;
        const auto f = features(file("plan.dgn"));
        EXPECT_EQ(levelOf(f, kHeadsLine), c.headsLevel);
        EXPECT_EQ(levelOf(f, kWellsLine), c.wellsLevel);
    }
    // No once: later exports ask nothing about levels.
    ok();
    ok();
    ok();  // no
    ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("plan.dgn")), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_FALSE(DGNSETTINGS.askLevels);
    const size_t shown = window().shownDialogs.size();
    ok();
    ok();
    ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("plan.dgn")), 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(window().shownDialogs.size(), shown + 2);  // the limits and the settings only
}

// The level questions are the tool box's yes/no questions: their buttons
// read "Yes" and "No", in a German installation "Ja" and "Nein", the
// questions in the installation's language.
TEST_F(DgnExport, TheLevelQuestionsButtonsSpeakTheInstallationsLanguage) {
    map();
    struct Case {
        int32_t language;
        const char *yes, *no, *labels, *change, *changed;
    };
    const Case cases[] = {
        {1, "Yes", "No", "Yes|No|", "plan.ind saved, do you want to change the levels?", "plan.ind changed?"},
        {2, "Ja", "Nein", "Ja|Nein|", "plan.ind gespeichert, wollen Sie die Ebenen \xE4ndern?", "plan.ind ge\xE4ndert?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        DGNSETTINGS.askLevels = true;
        window().shownDialogs.clear();
        ok();
        type(1115, "10000");
        check(1127, true);
        ok();
        pressLabelled(c.yes);  // change the levels
        pressLabelled(c.no);   // not changed
        colourQuestion();
        ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("plan.dgn")), 0) << ::testing::PrintToString(boxTexts());
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
        int32_t asked = 0;
        for (const auto& d : window().shownDialogs) {
            const std::string text = d.text(10761);
            if (text != c.change && text != c.changed) continue;
            ++asked;
            EXPECT_EQ(buttonLabels(d), c.labels) << text;
        }
        EXPECT_EQ(asked, 2);
    }
    INSTALL.language = 1;
}

TEST_F(DgnExport, CancelLeavesEveryOldFileInPlace) {
    map();
    for (const char* old : {"plan.dgn", "plan.ind"}) std::ofstream(file(old), std::ios::binary) << "an older file";
    expectCancelChangesNothing(TLV::kDeviceDgn, file("plan.dgn"));
}

// The colour table after "changed?": a line whose program colour is not
// one of 0 to 91, or whose DGN index is not one of 0 to 255, is refused by
// its line number, field and range; the export ends with status 1 and no
// design file, level list or other message, while each range's last value
// is taken.
TEST_F(DgnExport, AnEditedColourTableIsRefusedByItsLine) {
    map();
    DGNSETTINGS.askLevels = false;
    const std::string tab = file("isoline/dgncolor.tab");
    struct Case {
        const char* what;
        const char* line;
        const char* field;
        const char* range;
        const char* value;
    };
    const Case cases[] = {
        {"the last index", "     90    255", nullptr, nullptr, nullptr},
        {"the last colour", "     91      7", nullptr, nullptr, nullptr},
        {"an index beyond", "     90    256", "dgncol", "0 to 255", "256"},
        {"a colour beyond", "     92      7", "tlvcol", "0 to 91", "92"},
        {"no index", "      5    x1", "dgncol", "0 to 255", "x1"},
        {"a negative colour", "     -1      7", "tlvcol", "0 to 91", "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(tab);
        for (const char* old : {"plan.dgn", "plan.ind"}) fs::remove(file(old));
        screen().boxes.clear();
        ok();
        type(1115, "10000");
        check(1127, true);
        ok();
        ok();  // yes: edit the proposal
        int32_t line = 0;
        look([&] {
            // The proposal with one line added at its end.
            const std::string proposal = readText(tab);
            line = static_cast<int32_t>(std::count(proposal.begin(), proposal.end(), '\n')) + 1;
            std::ofstream(tab, std::ios::binary | std::ios::app) << c.line << "\r\n";
        });
        ok();  // yes: changed
        const int32_t status = exportMap(TLV::kDeviceDgn, file("plan.dgn"));
        EXPECT_TRUE(window().scriptDone());
        std::string said;
        for (const std::string& t : boxTexts()) said += t + "|";
        said = std::regex_replace(said, std::regex(" +"), " ");
        if (c.field == nullptr) {
            EXPECT_EQ(status, 0) << said;
            EXPECT_TRUE(fs::exists(file("plan.dgn")));
            continue;
        }
        EXPECT_EQ(status, 1) << said;
        EXPECT_GT(line, 5);
        EXPECT_NE(said.find("Error: Line " + std::to_string(line) + " of the colour table: " + c.field +
                            " takes a whole number from " + c.range + ", not " + c.value),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find("isoline/dgncolor.tab"), std::string::npos) << said;
        EXPECT_EQ(said.find("I/O"), std::string::npos) << said;
        EXPECT_FALSE(fs::exists(file("plan.dgn")));
        EXPECT_FALSE(fs::exists(file("plan.ind")));
    }
}

// The colour codes of the graphic: 0 to 9 and 90 always, an area of colour
// 3 with fill pattern 15 the code 32, a line of colour 3 its colour.
TEST_F(DgnExport, TheColourCodesOfTheGraphicAreMarked) {
    build({frame(X0, X0 + 2500.0, Y0, Y0 + 1800.0),
           {0, 0, 0, 0, -1, kNone, "areas", {}, {}},
           {5, 1, 3, 15, 1, kNone, "", {X0 + 100, X0 + 900, X0 + 900, X0 + 100, X0 + 100},
            {Y0 + 100, Y0 + 100, Y0 + 900, Y0 + 900, Y0 + 100}},
           {2, 1, 33, 1, 0, kNone, "", {X0 + 250.0, X0 + 2250.0}, {Y0 + 900.0, Y0 + 900.0}}});
    answerAll(false);
    ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("colours.dgn")), 0) << ::testing::PrintToString(boxTexts());
    const auto& t = PLOTDEV::DGNDEV.colourTable;
    for (int32_t c = 0; c <= 9; ++c) EXPECT_GE(t[static_cast<size_t>(c)], 0) << c;
    EXPECT_GE(t[32], 0);
    EXPECT_GE(t[33], 0);
    EXPECT_GE(t[90], 0);
    EXPECT_LT(t[31], 0);
    EXPECT_LT(t[45], 0);
}

}  // namespace

namespace {

// A section shown at exaggeration 10: its questions propose its 10 for
// every format, so that each file holds the section as the window draws it
// (EPS, DGN and shapefiles alike); the EPS and DGN boxes take another
// exaggeration, the shapefiles' shows the 10 greyed; Cancel there leaves
// the folder as it was.
TEST_F(DgnExport, ASectionsQuestionsProposeItsExaggeration) {
    TLV::DRAW.verticalExaggeration = 10.0f;
    build({frame(0.0, 2000.0, 0.0, 500.0, "", {"*cut: 10", "*Cross section from A to B"}),
           {0, 0, 0, 0, -1, kNone, "ground", {}, {}},
           {2, 1, 4, 1, 0, kNone, "", {100.0, 1900.0}, {250.0, 250.0}}});
    struct Case {
        int32_t device;
        const char* file;
        float proposed;
        bool editable;
    };
    const Case cases[] = {{TLV::kDeviceEps, "section.eps", 10.0f, true},
                          {TLV::kDeviceDgn, "section.dgn", 10.0f, true},
                          {TLV::kDeviceArcView, "section.shp", 10.0f, false}};
    const auto before = listing();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        float shown = 0.0f;
        bool editable = !c.editable;
        look([&] {
            OPTDLG::textReal(window().openNow->text(1141), shown);
            editable = window().openNow->enabled(1141);
        });
        cancel();
        TLV::DRAW.device = c.device;  // as the save box sets it before the export
        EXPECT_EQ(exportMap(c.device, file(c.file), 10.0f), 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_FLOAT_EQ(shown, c.proposed);
        EXPECT_EQ(editable, c.editable);
        EXPECT_EQ(listing(), before);
    }
}

// The logo on the coordinates' level, read by GDAL, at the place and size
// of the page's rule (page_logo.h) for the frame unit of the DGN device,
// three character heights (2.5 mm at 1:20000: 150 m; the outer frame one
// unit outside the plan window): the filled segment the polygon of its 11
// points, the 16-point outline and the strokes of the two texts.
TEST_F(DgnExport, TheLogoStandsAtThePagesPlaceAndScale) {
    if (!onPath("ogrinfo")) GTEST_SKIP() << "GDAL is not installed";
    INSTALL.language = 1;
    map();
    ok();
    type(1115, "20000");
    type(1121, "2.5");
    check(1127, true);
    ok();
    ok();
    colourQuestion();
    ASSERT_EQ(exportMap(TLV::kDeviceDgn, file("logo.dgn")), 0) << ::testing::PrintToString(boxTexts());
    using Point = PageLogo::Point;
    std::vector<std::vector<Point>> lines, polygons;
    double left = 1e30;
    for (const Feature& f : features(file("logo.dgn"))) {
        if (f.level != 1) continue;
        const bool polygon = f.geometry.rfind("POLYGON", 0) == 0;
        if (!polygon && f.geometry.rfind("LINESTRING", 0) != 0) continue;
        std::string numbers = f.geometry.substr(f.geometry.find('(') + (polygon ? 2 : 1));
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::replace(numbers.begin(), numbers.end(), ')', ' ');
        std::istringstream in(numbers);
        std::vector<Point> points;
        for (double x = 0, y = 0; in >> x >> y;) {
            points.emplace_back(x, y);
            left = std::min(left, x);
        }
        (polygon ? polygons : lines).push_back(points);
    }
    const PageLogo logo(X0, Y0 + 1800.0, 3.0 * 2.5 * 20.0);
    EXPECT_NEAR(left, X0 - logo.t, 0.02);
    auto same = [](const std::vector<Point>& l, const std::vector<Point>& expected) {
        if (l.size() != expected.size()) return false;
        for (size_t k = 0; k < l.size(); ++k)
            if (!PageLogo::near(l[k], expected[k], 0.02)) return false;
        return true;
    };
    // The filled segment, closed by its first point again.
    std::vector<Point> segment = logo.segment();
    segment.push_back(segment.front());
    EXPECT_EQ(std::count_if(polygons.begin(), polygons.end(), [&](const auto& p) { return same(p, segment); }), 1)
        << polygons.size() << " polygons";
    const std::vector<Point> outline = logo.outline();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [&](const auto& l) { return same(l, outline); }), 1);
    std::vector<std::vector<Point>> strokes;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(strokes), [&](const auto& l) { return !same(l, outline); });
    logo.expectTexts(strokes, 0.05);
}

// A design file into a folder that takes no file is said by its own
// message: the file with the system's reason; nothing is said saved and
// nothing is written (foldersThatTakeNoFile: one not there, one under a
// regular file).
TEST_F(DgnExport, AFileIntoAFolderThatTakesNoFileIsSaidWithItsReason) {
    map();
    for (const auto& [folder, reason] : foldersThatTakeNoFile()) {
        SCOPED_TRACE(folder);
        const size_t before = boxTexts().size();
        ok();  // limits
        ok();  // the settings as proposed (the colour table is not asked: the folder fails first)
        EXPECT_GT(exportMap(TLV::kDeviceDgn, file(folder + "/plan.dgn")), 0);
        EXPECT_TRUE(window().scriptDone()) << window().scriptLeft();
        // The file as it was given, its whole path (its level list).
        expectOnlyTheFileSaid(before, file(folder + "/plan.ind"), reason);
    }
}

}  // namespace
