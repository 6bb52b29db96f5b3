// The settings of the shapefile export: isoline/shp.cfg as it is written
// (values from column 14) and read back, the reading rules at their edges,
// the settings dialog (its OK button while the user types, its answers and
// "Save changes"), a settings file that cannot be written, and the map
// questions for "shp", in the dialog and unattended from the command line.
#include <gtest/gtest.h>

#include "toolbox/plotexport/isoques.h"
#include "tests/support/plot_export_fixture.h"
#include "tests/support/plot_readers.h"
#include "toolbox/plotexport/shpsettings.h"
#include "toolbox/launcher/tlvdata.h"
#include "foundation/base/utilit90.h"
#include "toolbox/graphics/gradat.h"
#include "toolbox/graphics/grastate.h"

namespace {

namespace fs = std::filesystem;
using namespace SHAPE;

class ShapeSettingsTest : public PlotExportFixture {
  protected:
    void SetUp() override {
        PlotExportFixture::SetUp();
        std::ofstream(file("filname")) << "geoout   " << folder().string() << "\n";
        resetFilename();
        fs::create_directories(folder() / "isoline");
    }
    std::string cfg() const { return (folder() / "isoline" / "shp.cfg").string(); }
    void writeCfg(const std::string& text) { std::ofstream(cfg(), std::ios::binary) << text; }
    // The dialog run as the map questions run it.
    int32_t dialog(int32_t& scale, float& height, int32_t& paper, bool& ext, bool& labels, bool& coordinates,
                   bool& save) {
        OPTDLG::PlotQuestions q{.frameWidth = 5, .frameHeight = 5, .scale = scale, .characterHeight = height,
                                .paper = paper, .rotated = ext, .plotter = true, .printer = true, .optionA = labels,
                                .optionB = coordinates, .save = save};
        int32_t result = 7;
        GETSHPSETTINGS(0, 1, 0, 1, q, "shp", result);
        EXPECT_FALSE(q.plotter || q.printer);
        if (result == 0) {
            EXPECT_EQ(q.frameWidth, 0.0f);
        }
        scale = q.scale;
        height = q.characterHeight;
        paper = q.paper;
        ext = q.rotated;
        labels = q.optionA;
        coordinates = q.optionB;
        save = q.save;
        return result;
    }
};

TEST_F(ShapeSettingsTest, TheFileAsWrittenReadsBackToTheSameSettings) {
    EXPECT_EQ(settingsFile(), cfg());
    SETTINGS = ShapeSettings{12500, 2.5f, 4, false, true, true};
    int32_t status = -1;
    SAVESHPCFG(status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(readText(cfg()), "scale        12500\ncharheight   2.500\nformat       A4\nlabeling     no\n"
                               "coordinates  yes\nextshape     yes\n");
    const std::string text = readText(cfg());
    EXPECT_EQ(text.substr(text.find("format") + 13, 2), "A4");  // columns 14 and 15
    resetShape();
    READSHPCFG(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SETTINGS.scale, 12500);
    EXPECT_FLOAT_EQ(SETTINGS.charheight, 2.5f);
    EXPECT_EQ(SETTINGS.format, 4);
    EXPECT_FALSE(SETTINGS.labeling);
    EXPECT_TRUE(SETTINGS.coordinates);
    EXPECT_TRUE(SETTINGS.extshape);
    // No file: nothing changes, no error.
    fs::remove(cfg());
    SETTINGS.scale = 777;
    READSHPCFG(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(SETTINGS.scale, 777);
}

TEST_F(ShapeSettingsTest, ReadingRulesAtTheirEdges) {
    struct Case {
        const char* what;
        std::string text;
        bool extshapeBefore;
        ShapeSettings expected;
    };
    const std::vector<Case> cases = {
        {"capitals and digits", "scale 2000\ncharheight 2,5\nformat A3\nlabeling JA\ncoordinates Yes\n", false,
         {2000, 2.5f, 3, true, true, false}},
        {"a bare digit", "format 3\nlabeling nein\ncoordinates no\n", false, {5000, 1.75f, 3, false, false, false}},
        {"no entry holds it", "scale 1:5000\ncharheight x\nformat b5\n", false, {5000, 1.75f, 0, false, false, false}},
        {"extshape no keeps an earlier yes", "format a2\nextshape no\n", true, {5000, 1.75f, 2, false, false, true}},
        {"extshape yes turns it on", "extshape ja\n", false, {5000, 1.75f, 0, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeCfg(c.text);
        resetShape();
        SETTINGS.extshape = c.extshapeBefore;
        int32_t status = -1;
        READSHPCFG(status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(SETTINGS.scale, c.expected.scale);
        EXPECT_FLOAT_EQ(SETTINGS.charheight, c.expected.charheight);
        EXPECT_EQ(SETTINGS.format, c.expected.format);
        EXPECT_EQ(SETTINGS.labeling, c.expected.labeling);
        EXPECT_EQ(SETTINGS.coordinates, c.expected.coordinates);
        EXPECT_EQ(SETTINGS.extshape, c.expected.extshape);
    }
}

// OK while typing: off for a scale of 0 or below and a height of 0 or
// below or above 10000, on for 10000 and for a text that is no number.
TEST_F(ShapeSettingsTest, TheOkButtonFollowsWhatIsTyped) {
    struct Step {
        int32_t field;
        const char* text;
        bool enabled;
    };
    const Step steps[] = {{1115, "0", false},      {1115, "-5", false},  {1115, "abc", true}, {1115, "5000", true},
                          {1121, "10000", true},   {1121, "10001", false}, {1121, "0", false}, {1121, "1.75", true}};
    std::vector<bool> seen;
    for (const Step& s : steps) {
        type(s.field, s.text);
        look([&] { seen.push_back(window().openNow->enabled(1)); });
    }
    cancel();
    int32_t scale = 0, paper = 0;
    float height = 0;
    bool ext = false, labels = false, coordinates = false, save = false;
    EXPECT_EQ(dialog(scale, height, paper, ext, labels, coordinates, save), -1);
    ASSERT_EQ(seen.size(), std::size(steps));
    for (size_t k = 0; k < seen.size(); ++k) EXPECT_EQ(seen[k], steps[k].enabled) << steps[k].text;
}

TEST_F(ShapeSettingsTest, TheDialogsAnswersAndSaveChanges) {
    // The settings as they are: 5000 and 1.75 give 8.75 map units; the
    // list untouched keeps the format; nothing is saved.
    SETTINGS.format = 2;
    ok();
    int32_t scale = 0, paper = 0;
    float height = 0;
    bool ext = true, labels = false, coordinates = false, save = true;
    ASSERT_EQ(dialog(scale, height, paper, ext, labels, coordinates, save), 0);
    EXPECT_EQ(scale, 5000);
    EXPECT_FLOAT_EQ(height, 8.75f);
    EXPECT_EQ(paper, 2);
    EXPECT_FALSE(ext);
    EXPECT_TRUE(labels);
    EXPECT_TRUE(coordinates);
    EXPECT_FALSE(save);
    EXPECT_FALSE(fs::exists(cfg()));
    // Typed values, A4, the extended output, labels off, saved; a scale
    // that is no number keeps the one before.
    type(1115, "25000");
    type(1121, "2");
    select(1117, 5);
    check(1125, true);
    check(1126, false);
    check(1012, true);
    bool shownA4 = false;
    look([&] { shownA4 = FIXEDTEXT::trimRight(window().openNow->text(1116)) == "Format A4"; });
    ok();
    ASSERT_EQ(dialog(scale, height, paper, ext, labels, coordinates, save), 0);
    EXPECT_TRUE(shownA4);
    EXPECT_EQ(scale, 25000);
    EXPECT_FLOAT_EQ(height, 50.0f);
    EXPECT_EQ(paper, 4);
    EXPECT_TRUE(ext);
    EXPECT_FALSE(labels);
    EXPECT_TRUE(save);
    EXPECT_EQ(readText(cfg()), "scale        25000\ncharheight   2.000\nformat       A4\nlabeling     no\n"
                               "coordinates  yes\nextshape     yes\n");
    type(1115, "many");
    ok();
    ASSERT_EQ(dialog(scale, height, paper, ext, labels, coordinates, save), 0);
    EXPECT_EQ(scale, 25000);
}

// A settings file that cannot be written: the message, a positive result,
// the settings in memory as chosen and no file half-written.
// A map's shapefile settings say a scale at which the map is larger than
// its paper, and the shapefiles take it as asked. 2500 x 1800 m on A4 (its
// room 263 x 200 mm along the long side, where it fits best): the largest
// scale max(2500 / 251, 1800 / 188) = 9.96, 1:10000 in hundreds; at 1:5000
// the plot is 2500 / 5 + 12 = 512 by 1800 / 5 + 12 = 372 mm; at 1:10000
// (262 x 192 mm) and on A0 (1155 x 831 mm) nothing is said.
TEST_F(ShapeSettingsTest, AScaleAtWhichTheMapIsLargerThanItsPaperIsSaid) {
    const std::string larger =
        "Warning: At 1:5000 the plot of 512 x 372 mm is larger than the 263 x 200 mm that its paper Format A4 "
        "holds; written as asked. The largest scale that fits is 1:10000.";
    INSTALL.language = 1;
    expectPaperMessages({{5, "5000", larger}, {5, "10000", ""}, {1, "5000", ""}}, [](OPTDLG::PlotQuestions& q) {
        int32_t result = 7;
        GETSHPSETTINGS(0, 2500, 0, 1800, q, "shp", result);
        return result;
    });
}

TEST_F(ShapeSettingsTest, ASettingsFileThatCannotBeWrittenIsReported) {
    fs::remove_all(folder() / "isoline");
    std::ofstream(folder() / "isoline") << "a file where the folder should be";
    struct Case {
        int32_t language;
        const char* message;
    };
    const Case cases[] = {{1, "could not be created. The settings are not saved."},
                          {2, "konnte nicht erstellt werden. Einstellungen werden nicht gespeichert."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        INSTALL.language = c.language;
        type(1115, "20000");
        check(1012, true);
        ok();
        int32_t scale = 0, paper = 0;
        float height = 0;
        bool ext = false, labels = false, coordinates = false, save = false;
        EXPECT_GT(dialog(scale, height, paper, ext, labels, coordinates, save), 0);
        EXPECT_TRUE(boxShown(c.message)) << ::testing::PrintToString(boxTexts());
        EXPECT_EQ(SETTINGS.scale, 20000);
        EXPECT_EQ(scale, 20000);
        EXPECT_EQ(readText((folder() / "isoline").string()), "a file where the folder should be");
    }
}

// The map questions for "shp": in the dialog its answers, unattended from
// the command line the settings file's values.
TEST_F(ShapeSettingsTest, TheMapQuestionsTakeTheShapefileSettings) {
    PLOTEXPORT::PlotSettings s;
    double x0 = 0, x1 = 1000, y0 = 0, y1 = 800;
    // The day of the dialog: 1700000000 s after 1 January 1970 fall on
    // 14 November 2023.
    ::setenv("SOURCE_DATE_EPOCH", "1700000000", 1);
    ok();  // the limits
    type(1115, "10000");
    ok();
    int32_t status = -1;
    PLOTEXPORT::ISOQUESK(file("plan.shp"), x0, x1, y0, y1, s, status);
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(window().scriptDone());
    EXPECT_EQ(PLOTEXPORT::EXPORT.scale, 10000);
    EXPECT_FLOAT_EQ(PLOTEXPORT::EXPORT.letterHeight, 17.5f);
    EXPECT_EQ(s.paperFormat, 0);
    EXPECT_TRUE(s.option1);
    EXPECT_TRUE(s.option2);
    // The plot date is the day's, in the questions and in the date the
    // plot files print.
    EXPECT_EQ(PLOTEXPORT::EXPORT.mapDate, "14.11.2023");
    EXPECT_EQ(TLV::DRAW.plotDate, "14.11.2023");
    // A map plotted earlier in the run with a date of its own (the plot
    // dialog's): the shapefile dialog keeps that date; a text that is no
    // date gives the day's again.
    for (const auto& [held, taken] : {std::pair<std::string, std::string>{"03.05.2022", "03.05.2022"},
                                      {"33.13.2022", "14.11.2023"}, {"          ", "14.11.2023"}}) {
        SCOPED_TRACE(held);
        PLOTEXPORT::EXPORT.mapDate = held;
        ok();
        ok();
        PLOTEXPORT::ISOQUESK(file("plan.shp"), x0, x1, y0, y1, s, status);
        ASSERT_EQ(status, 0);
        EXPECT_EQ(PLOTEXPORT::EXPORT.mapDate, taken);
        EXPECT_EQ(TLV::DRAW.plotDate, taken);
    }

    writeCfg("scale        2500\ncharheight   2.000\nformat       A3\nlabeling     no\ncoordinates  yes\n");
    // The day the test fixes: 1609459200 s after 1 January 1970 is
    // 1 January 2021.
    ::setenv("SOURCE_DATE_EPOCH", "1609459200", 1);
    TLV::LAUNCH.toolName = FIXEDTEXT::fit("tlvisol", 10);
    TLV::LAUNCH.firstFile = FIXEDTEXT::fit(file("plan.tlv"), 256);
    PLOTEXPORT::ISOQUESK(file("plan.shp"), x0, x1, y0, y1, s, status);
    TLV::LAUNCH.toolName = std::string(10, ' ');
    TLV::LAUNCH.firstFile = std::string(256, ' ');
    ASSERT_EQ(status, 0);
    EXPECT_EQ(PLOTEXPORT::EXPORT.scale, 2500);
    EXPECT_FLOAT_EQ(PLOTEXPORT::EXPORT.letterHeight, 5.0f);
    EXPECT_EQ(s.paperFormat, 3);
    EXPECT_FALSE(s.option1);
    EXPECT_TRUE(s.option2);
    EXPECT_TRUE(s.option3);
    EXPECT_TRUE(s.rotate);
    EXPECT_EQ(PLOTEXPORT::EXPORT.mapDate, "01.01.2021");
    ::unsetenv("SOURCE_DATE_EPOCH");
}

// A map of another format exported unattended from the command line: the
// day of the run, printed and stored, and a scale at which the limits fit
// the printable 1155 by 831 mm of the A0 paper turned for the printer,
// less 12 mm: 1:5000 where they fit at it, else the next standard scale.
// 5700 by 4000 m need 5700 / 1143 mm, 1:4987, 1:5000 in hundreds: it
// stays; 5800 m need 1:5075, 6000 by 6000 m 6000 / 819 mm, 1:7326: both
// 1:10000; 40 by 90 km need 90000 / 819 mm, 1:109890, 1:109900 in
// hundreds, above the standard scales, which is taken.
TEST_F(ShapeSettingsTest, AnUnattendedMapExportTakesTodayAndAScaleThatFits) {
    ::setenv("SOURCE_DATE_EPOCH", "1609459200", 1);
    TLV::LAUNCH.toolName = FIXEDTEXT::fit("tlvtogis", 10);
    TLV::LAUNCH.firstFile = FIXEDTEXT::fit(file("plan.tlv"), 256);
    struct Case {
        double width, height;
        int32_t scale;
    };
    const Case cases[] = {{1000.0, 800.0, 5000},     {5700.0, 4000.0, 5000},        {5800.0, 4000.0, 10000},
                          {6000.0, 6000.0, 10000},   {40000.0, 90000.0, 109900}};
    for (const char* ext : {"eps", "gl2", "dxf"})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(ext) + " " + std::to_string(c.width) + " x " + std::to_string(c.height));
            PLOTEXPORT::PlotSettings s;
            double x0 = 0.0, x1 = c.width, y0 = 0.0, y1 = c.height;
            int32_t status = -1;
            PLOTEXPORT::ISOQUESK(file(std::string("plan.") + ext), x0, x1, y0, y1, s, status);
            ASSERT_EQ(status, 0);
            EXPECT_EQ(PLOTEXPORT::EXPORT.scale, c.scale);
            EXPECT_FLOAT_EQ(PLOTEXPORT::EXPORT.letterHeight, 0.00175f * static_cast<float>(c.scale));
            EXPECT_EQ(s.paperFormat, 0);
            EXPECT_TRUE(s.rotate);
            EXPECT_EQ(PLOTEXPORT::EXPORT.mapDate, "01.01.2021");
            std::string printed;
            TLV::GRADAT(printed, status);
            EXPECT_EQ(printed, "01.01.2021");
            // The plot on the turned A0: the x extent along its 1155 mm,
            // the y extent across its 831 mm, each less 12 mm.
            EXPECT_LE(c.width * 1000.0 / c.scale + 12.0, 1155.0);
            EXPECT_LE(c.height * 1000.0 / c.scale + 12.0, 831.0);
        }
    TLV::LAUNCH.toolName = std::string(10, ' ');
    TLV::LAUNCH.firstFile = std::string(256, ' ');
    ::unsetenv("SOURCE_DATE_EPOCH");
}

}  // namespace
