// The contour options of measured values: the dialog driven headless and
// its settings file orvantie.cfg written and read back, against a
// hand-written file of its layout.
#include <gtest/gtest.h>

#include "toolbox/dialog/getisyl.h"
#include "tests/support/optdlg_fixture.h"

namespace {

using namespace OPTDLG;

// Each test queues its input first (ok, cancel, type, select, check, look), then calls GETISYL,
// which works through that queue in order. Anything a dialog is to receive must therefore stand
// above the run that opens it.
class MeasuredOptions : public OptionDialogFixture {
  protected:
    std::string path() const { return (dir() / "values.dbf").string(); }
    // The settings file sits in the folder of the path handed to GETISYL; the last component of
    // that path, here values.dbf, is replaced by orvantie.cfg.
    std::filesystem::path file() const { return dir() / "orvantie.cfg"; }
    // The arrow length 200 and spacing 400 are the caller's presets and turn up again in the
    // fields and in the written file. The options come back through the reference argument, so the
    // copy returned holds what the dialog left in them.
    MeasuredContourOptions run(int32_t& status, bool permitted = true, bool preset = true) {
        MeasuredContourOptions o;
        o.arrowLength = 200.0f;
        o.arrowSpacing = 400.0f;
        GETISYL(path(), o, permitted, preset, status);
        return o;
    }
};

TEST_F(MeasuredOptions, NoFileShowsThePresetsAndOkWritesTheFile) {
    INSTALL.language = 1;
    ok();
    // Starting from 9, a value neither 0 nor -1, shows that the call really set the status.
    int32_t status = 9;
    const MeasuredContourOptions o = run(status);
    EXPECT_EQ(status, 0);
    const auto& d = lastShown();
    EXPECT_EQ(d.templateId, 230);
    EXPECT_EQ(d.caption, "Contour line output");
    EXPECT_TRUE(d.find(1230)->checked);
    EXPECT_EQ(d.text(1222), "blue   ");
    EXPECT_EQ(d.text(1224), "0.25");
    EXPECT_EQ(d.text(1226), "       ");
    EXPECT_EQ(d.text(1228), "200");
    EXPECT_EQ(d.text(1235), "250");
    // Three header lines, then one setting per line with its value padded to eight columns, every
    // line ending in CR LF. Reading goes by position, so the order of these lines is part of the
    // format.
    const std::string expected =
        "*\r\n* Standards for Orvantie contour line output\r\n*\r\n"
        "yes     Output contour lines\r\n"
        "no      Output iso areas\r\n"
        "4       Color contour lines\r\n"
        "0.25    Line width in mm\r\n"
        "no      on interpolated values based contours shows as broken lines\r\n"
        "no      round contour lines\r\n"
        "250     max. deviation rounded contour lines\r\n"
        "0       Color gradient arrows\r\n"
        "200     Length gradient arrows in m\r\n"
        "400     Distance gradient arrows in m\r\n"
        "yes     show database\r\n"
        "no      show rivers\r\n"
        "yes     show topography\r\n"
        "yes     show label and legend\r\n";
    EXPECT_EQ(slurp(file()), expected);
    EXPECT_TRUE(o.database);
    // With the file there the box starts off; OK leaves the file alone.
    ok();
    // Same folder as before, so this run finds the file that the first OK has just written.
    run(status);
    EXPECT_FALSE(lastShown().find(1230)->checked);
}

TEST_F(MeasuredOptions, RoundTripInBothLanguages) {
    for (int32_t language : {1, 2}) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        // Without this the German pass would find the English file, start with box 1230 off and
        // leave the old text in place, and the search for the German words would fail.
        std::filesystem::remove(file());
        check(12382, true);   // iso-solids
        select(1223, 9);      // grey
        select(1225, 6);      // 1.00
        select(1227, 3);      // green arrows
        check(1236, true);
        check(1237, true);
        check(1232, true);
        check(1233, false);
        type(1235, "500");
        // Two OKs, because a changed number brings the dialog up once more before it is accepted;
        // DialogRules shows the same for the arrow length.
        ok();
        ok();
        int32_t status = 9;
        const MeasuredContourOptions o = run(status);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(o.isoSolids);
        EXPECT_EQ(o.lineColour, 9);
        EXPECT_EQ(o.lineWidth, 5);
        EXPECT_EQ(o.arrowColour, 3);
        EXPECT_FLOAT_EQ(o.maxDeviation, 500.0f);
        const std::string text = slurp(file());
        // Iso-solids have no line of their own: they share the second setting line with iso-areas,
        // and the wording after the yes tells the two apart.
        EXPECT_NE(text.find(language == 1 ? "yes     Output iso solids" : "ja      Ausgabe Isosolids"),
                  std::string::npos);
        // Fresh options without the 200 and 400 of run, so the lengths checked below can only have
        // come from the file.
        MeasuredContourOptions r;
        bool existed = false;
        ASSERT_TRUE(readOrvantieCfg(path(), language == 1, true, r, existed));
        EXPECT_TRUE(existed);
        EXPECT_TRUE(r.isoSolids);
        EXPECT_FALSE(r.isoAreas);
        EXPECT_EQ(r.lineColour, 9);
        EXPECT_EQ(r.lineWidth, 5);
        EXPECT_EQ(r.arrowColour, 3);
        EXPECT_TRUE(r.dashInterpolated);
        EXPECT_TRUE(r.roundLines);
        EXPECT_TRUE(r.rivers);
        EXPECT_FALSE(r.topography);
        EXPECT_FLOAT_EQ(r.maxDeviation, 500.0f);
        EXPECT_FLOAT_EQ(r.arrowLength, 200.0f);
        EXPECT_FLOAT_EQ(r.arrowSpacing, 400.0f);
    }
}

TEST_F(MeasuredOptions, ReadingRulesOfEachLanguage) {
    // Builds a file from the header and the given settings. It may stop after any setting: some
    // cases below hold just two lines and still read successfully.
    auto lines = [](const std::vector<std::string>& values) {
        std::string t = "*\r\n* x\r\n*\r\n";
        for (const auto& v : values) t += v + "\r\n";
        return t;
    };
    struct Case {
        std::vector<std::string> values;
        bool english;
        std::function<void(const MeasuredContourOptions&)> check;
    };
    const std::string y = "yes     x";
    // By position the values are contour lines, iso-areas or solids, line colour, line width, two
    // yes/no settings, maximum deviation, arrow colour, arrow length and arrow spacing. A width
    // between the steps still finds an index, 0.30 giving 2, and a line colour of 12 falls back to
    // 4.
    const std::vector<Case> cases = {
        {{y, y, "4", "0.30"}, true, [](auto& o) { EXPECT_EQ(o.lineWidth, 2); }},
        {{y, y, "4", "0.5"}, true, [](auto& o) { EXPECT_EQ(o.lineWidth, 4); }},
        {{y, y, "12", "0.5"}, true, [](auto& o) { EXPECT_EQ(o.lineColour, 4); }},
        {{y, y, "4", "1", y, y, "x", "0", "250", "5"}, true,
         [](auto& o) { EXPECT_FLOAT_EQ(o.arrowSpacing, 10.0f); EXPECT_FLOAT_EQ(o.maxDeviation, 250.0f); }},
        {{y, y, "4", "1", y, y, "x", "0", "250", "5"}, false,
         [](auto& o) { EXPECT_FLOAT_EQ(o.arrowSpacing, 5.0f); EXPECT_FLOAT_EQ(o.maxDeviation, 100.0f); }},
        {{y, y, "4", "1", y, y, "5000", "12", "0.01", "x"}, false,
         [](auto& o) {
             // German limits: 5000 is cut to 2500, colour 12 to 9, and 0.01 raised to 0.1. The
             // unreadable spacing becomes 100, not the caller's 200.
             EXPECT_FLOAT_EQ(o.maxDeviation, 2500.0f);
             EXPECT_EQ(o.arrowColour, 9);
             EXPECT_FLOAT_EQ(o.arrowLength, 0.1f);
             EXPECT_FLOAT_EQ(o.arrowSpacing, 100.0f);
         }},
        {{y, y, "4", "1", y, y, "5", "12", "x", "x"}, true,
         [](auto& o) {
             // English limits differ: 5 is raised to 10, colour 12 becomes 0 instead of 9, and
             // unreadable lengths become 250 and 500.
             EXPECT_FLOAT_EQ(o.maxDeviation, 10.0f);
             EXPECT_EQ(o.arrowColour, 0);
             EXPECT_FLOAT_EQ(o.arrowLength, 250.0f);
             EXPECT_FLOAT_EQ(o.arrowSpacing, 500.0f);
         }},
        // Anything but a lower-case n is yes; an iso-solids word of the
        // other language reads as iso-areas.
        {{"No      x", "yes     Output iso solids"}, false,
         [](auto& o) { EXPECT_TRUE(o.contourLines); EXPECT_TRUE(o.isoAreas); }},
        {{"nein    x", "ja      Ausgabe Isosolids"}, false,
         [](auto& o) { EXPECT_FALSE(o.contourLines); EXPECT_TRUE(o.isoSolids); }},
        {{y, "no      Output iso areas"}, true, [](auto& o) { EXPECT_FALSE(o.isoAreas); EXPECT_FALSE(o.isoSolids); }},
    };
    for (const auto& c : cases) {
        put(file(), lines(c.values));
        MeasuredContourOptions o;
        // Chosen to differ from the fallbacks of 250, 500 and 100 expected above for unreadable
        // entries, so a value left over from the caller would be noticed.
        o.arrowLength = 100;
        o.arrowSpacing = 200;
        bool existed = false;
        ASSERT_TRUE(readOrvantieCfg(path(), c.english, true, o, existed));
        c.check(o);
    }
    // Iso-areas that the caller does not allow as preset read as iso-solids.
    put(file(), lines({y, "yes     Output iso areas"}));
    MeasuredContourOptions o;
    bool existed = false;
    ASSERT_TRUE(readOrvantieCfg(path(), true, false, o, existed));
    EXPECT_TRUE(o.isoSolids);
    // A folder in place of the file: status -1, no dialog.
    std::filesystem::remove(file());
    std::filesystem::create_directories(file());
    // No OK is queued, as the call has to return before any dialog opens.
    int32_t status = 0;
    run(status);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(window().shownDialogs.empty());
}

TEST_F(MeasuredOptions, DialogRules) {
    INSTALL.language = 1;
    // Iso-solids unchecks iso-areas and back; "without" blanks the label.
    check(1221, true);
    check(12382, true);
    // A look runs at its place in the queue while the dialog is open, so it sees the state right
    // after the check before it.
    look([&] { EXPECT_FALSE(window().openNow->checked(1221)); });
    check(1221, true);
    look([&] { EXPECT_FALSE(window().openNow->checked(12382)); });
    // A real colour is picked first so that the label has something to lose when entry 10 follows.
    select(1227, 4);
    select(1227, 10);
    look([&] { EXPECT_EQ(window().openNow->text(1226), "       "); });
    // A length changed: once more; a refused spacing: once more.
    type(1228, "300");
    // Below the English minimum of 10. A file value of 5 is raised to 10, but typed here it is
    // refused and the field shows 500, not the preset 400.
    type(1229, "5");
    ok();
    look([&] {
        EXPECT_EQ(window().openNow->text(1228), "300");
        EXPECT_EQ(window().openNow->text(1229), "500");
    });
    ok();
    int32_t status = 9;
    const MeasuredContourOptions o = run(status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_TRUE(o.isoAreas);
    EXPECT_EQ(o.arrowColour, 0);
    EXPECT_FLOAT_EQ(o.arrowLength, 300.0f);
    EXPECT_FLOAT_EQ(o.arrowSpacing, 500.0f);
    // Iso-areas not permitted: the box disabled.
    window().shownDialogs.clear();
    cancel();
    // Cancel is reported as -1, the same status as an unreadable settings file.
    const MeasuredContourOptions c = run(status, false, true);
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(lastShown().find(1221)->enabled);
    EXPECT_FALSE(c.isoAreas);
    // German minimum of a length: 0.1, kept as typed.
    INSTALL.language = 2;
    window().shownDialogs.clear();
    // Under the German rules 0.5 lies above the minimum, so the second dialog accepts it
    // unchanged.
    type(1228, "0.5");
    ok();
    ok();
    const MeasuredContourOptions g = run(status);
    EXPECT_FLOAT_EQ(g.arrowLength, 0.5f);
    // A missing folder is made and the file saved there.
    std::filesystem::remove(file());
    MeasuredContourOptions m;
    m.arrowLength = 250.0f;
    m.arrowSpacing = 500.0f;
    ok();
    // The language is still German here, which is why the message looked for below is the German
    // one.
    GETISYL((dir() / "missing" / "x").string(), m, true, true, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(boxShown("konnte nicht gesichert werden")) << ::testing::PrintToString(boxTexts());
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // file begins with the header.
    EXPECT_EQ(slurp(dir() / "missing" / "orvantie.cfg").rfind("*\r\n", 0), 0u);
    // A file that cannot be written (the folder of the process's own
    // entries, where no file can be made, even by root; the file is not
    // there to be read): the message with the system's reason, the
    // options returned.
    ok();
    GETISYL("/proc/self/x", m, true, true, status);
    // A failed save does not fail the dialog: the status stays 0, and the message names the path
    // as passed in, not the settings file.
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("/proc/self/x konnte nicht gesichert werden: ")) << ::testing::PrintToString(boxTexts());
    EXPECT_FALSE(std::filesystem::exists("/proc/self/orvantie.cfg"));
}

}  // namespace
