// The contour-output settings file: the writer's bytes against hand-written
// files of its layout in both languages, the round trip through the real
// writer and reader, each line's reading rule on a table of lines, and the
// failures (missing file, a folder in its place, a file that cannot be
// written, which stays as it was, and the reason named; a missing folder
// made).
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "toolbox/dialog/isolinecfg.h"
#include "tests/support/optdlg_fixture.h"

namespace {

using namespace OPTDLG;

class IsolineCfg : public OptionDialogFixture {
  protected:
    // The last part of this name is deliberately not the file's: the reader and the writer keep
    // only its folder and put isoline.cfg in place of "anything", so the result lands in file().
    std::string path() const { return (dir() / "isoline" / "anything").string(); }
    std::filesystem::path file() const { return dir() / "isoline" / "isoline.cfg"; }
    // Googletest calls only the most derived SetUp, so the fixture's own has to be called here or
    // its preparation would be skipped.
    void SetUp() override {
        OptionDialogFixture::SetUp();
        std::filesystem::create_directories(dir() / "isoline");
    }
    // A file of the three comment lines and the value lines given.
    void writeLines(const std::vector<std::string>& values) {
        std::string t = "*\r\n* Standards\r\n*\r\n";
        for (const auto& v : values) t += v + "\r\n";
        put(file(), t);
    }
    // Writes the lines, reads them over fresh defaults and returns the result. A setting whose
    // line is absent or rejected therefore shows its default: arrow length 250, arrow spacing 500,
    // line colour 4, line width index 2. The dimension is padded with blanks to ten characters,
    // and the value passed in also decides which dimensions the file may set.
    IsolineSettings read(const std::vector<std::string>& values, bool english, std::string dimension = "m NHN     ") {
        writeLines(values);
        IsolineSettings s = isolineDefaults(dimension, 250.0f, 500.0f);
        bool existed = false;
        // 9 is neither success (0) nor the open failure (-1), so the check below proves that the
        // reader set the status itself.
        int32_t status = 9;
        readIsolineCfg(path(), english, s, existed, status);
        EXPECT_EQ(status, 0);
        EXPECT_TRUE(existed);
        return s;
    }
};

// Ends each line with CR LF, the last one too, so the result can be compared byte for byte with a
// written file. An empty list gives an empty string.
std::string joined(const std::vector<std::string>& lines) {
    std::string t;
    for (const auto& l : lines) t += l + "\r\n";
    return t;
}

TEST_F(IsolineCfg, WritesTheDefaultsAsTheLayoutSays) {
    IsolineSettings s = isolineDefaults("m NHN     ", 250.0f, 500.0f);
    // Each value is padded to eight columns and its label follows directly. Umlauts and sharp s
    // are single bytes, not UTF-8. Some literals are split after such a byte because a hex escape
    // takes in every hex digit that follows: without the split, the c of "chen" would become part
    // of the escape.
    const std::string german = joined({
        "*",
        "* Standards f\xFCr die Isolinienausgabe",
        "*",
        "ja      Ausgabe Isolinien",
        "nein    Ausgabe Isofl\xE4" "chen",
        "m NHN   Ausgabedimension",
        "4       Farbe Isolinien",
        "0.25    Linienst\xE4rke in mm",
        "0       Hintergrundfarbe",
        "0       Farbe Flie\xDFpfeile",
        "250     L\xE4nge Flie\xDFpfeile in m",
        "500     Abstand Flie\xDFpfeile in m",
        "ja      Migrationsgeschwindigkeit (m/d)",
        "0       Farbe Bahnlinien",
        "ja      Beschriftung Bahnlinien mit Laufzeit",
        "nein    Beschriftung Bahnlinien mit Datum",
        "0       Farbe Wanderpunkte",
        "1       Messstellenzeitintervall in a",
        "0.5     Messstellentoleranz in m",
        "ja      Messwerte anzeigen",
        "nein    GW-freie Gebiete ausweisen",
        "nein    Ber\xFC" "cksichtigung von Filterbrunnen",
        "nein    Randwerte linear extrapolieren",
        "nein    Datenbasis anzeigen",
        "nein    ausgew\xE4hlte Flie\xDFgew\xE4sser anzeigen",
        "nein    alle Flie\xDFgew\xE4sser anzeigen",
        "ja      Topographie anzeigen",
        "ja      Label und Legende anzeigen",
        "ja      Ausgabe mit Massstab",
        "0       Farbe St\xF6rungen",
        "0.1     Schwellwert St\xF6rungen",
        "nein    Isolinien unterbrechen",
        "nein    Messstellen ohne Messwert anzeigen",
    });
    // A failed write ends the test here, since comparing the file's content would then tell
    // nothing.
    ASSERT_TRUE(writeIsolineCfg(path(), false, s));
    EXPECT_EQ(slurp(file()), german);

    // English, with the other forms of the lines that have several.
    s.dimension = "m HN      ";
    // The kind selects the label as well as yes or no: 1 is written as Darcy velocity, while the
    // default 3 gave Migrationsgeschwindigkeit above. Kind 0 stands for no.
    s.velocityKind = 1;
    s.dryAreas = true;
    // Kind 2 adds "(MGWL)" to the label, which is how the reader later tells it from kind 1,
    // "(GWL)".
    s.dryAreaKind = 2;
    s.selectedRivers = true;
    s.lineColour = 9;
    // An index into the list of widths, not millimetres: 7 is written as 2.00, as the default 2
    // was written as 0.25.
    s.lineWidth = 7;
    // Rounded to three decimals this is 1234.568, exactly eight characters, so the label follows
    // without a blank. The value is neither cut nor moved.
    s.arrowLength = 1234.5678f;
    ASSERT_TRUE(writeIsolineCfg(path(), true, s));
    // The writer changes the settings it is given, so the caller sees the same offset that went
    // into the file's "(m NHN - 0.15 m)".
    EXPECT_FLOAT_EQ(s.hnOffset, 0.15f);  // a zero offset of "m HN" becomes 0.15
    const std::string english = slurp(file());
    const std::vector<std::string> expected = {
        "* Standards for contour line output\r\n",
        "\r\nm HN    Outputdimension (m NHN - 0.15 m)\r\n",
        "\r\n9       Color contour lines\r\n",
        "\r\n2.00    Linewidth in mm\r\n",
        "\r\n1234.568Length of flow arrows in m\r\n",
        "\r\nyes     Darcy velocity (m/d)\r\n",
        "\r\nyes     show GW-free areas (MGWL)\r\n",
        "\r\nyes     show selectes rivers\r\n",
        "\r\nno      show all rivers\r\n",
        "\r\nyes     print-out with scale\r\n",
        "\r\nno      show obs. without values\r\n",
    };
    // The leading CR LF in most of these strings ties the match to the start of a line, so a value
    // with something in front of it would not pass.
    for (const auto& e : expected) EXPECT_NE(english.find(e), std::string::npos) << e;
    // Three comment lines and thirty value lines.
    EXPECT_EQ(std::count(english.begin(), english.end(), '\n'), 33);
}

TEST_F(IsolineCfg, RoundTripsThroughWriterAndReader) {
    for (bool english : {false, true}) {
        SCOPED_TRACE(english);
        // Nearly all values set here differ from the defaults that the reader starts from below,
        // so a line that is not written or not read shows up as a wrong value.
        IsolineSettings s = isolineDefaults("m HN      ", 300.0f, 600.0f);
        s.contourLines = false;
        s.isoAreas = true;
        s.hnOffset = 0.25f;
        s.lineColour = 7;
        s.lineWidth = 5;
        s.backgroundColour = 9;
        s.arrowColour = 3;
        s.pathColour = 2;
        s.particleColour = 8;
        s.velocityKind = 2;
        // Run time and date labels are set as an exclusive pair: when both lines say yes, the
        // reader keeps the run time and drops the date.
        s.runTimeLabels = false;
        s.dateLabels = true;
        s.wellInterval = 2.5f;
        s.wellTolerance = 0.75f;
        s.measuredValues = false;
        s.dryAreas = true;
        s.dryAreaKind = 1;
        s.filterWells = true;
        s.extrapolate = true;
        s.database = true;
        // selectedRivers stays false, because the reader drops it when both river lines say yes.
        s.allRivers = true;
        s.topography = false;
        s.labelLegend = false;
        s.scale = false;
        s.perturbationColour = 6;
        s.perturbationThreshold = 0.0025f;
        s.interruptLines = true;
        s.wellsWithoutValues = true;
        ASSERT_TRUE(writeIsolineCfg(path(), english, s));
        // Starts from another dimension and other arrow values, so "m HN", 300 and 600 can only
        // come from the file. The change from "m NHN" to "m HN" is accepted; from "mg/l" it would
        // be refused.
        IsolineSettings r = isolineDefaults("m NHN     ", 250.0f, 500.0f);
        bool existed = false;
        int32_t status = 0;
        readIsolineCfg(path(), english, r, existed, status);
        ASSERT_EQ(status, 0);
        EXPECT_TRUE(existed);
        EXPECT_EQ(r.dimension, "m HN      ");
        // Read from the bracket behind the dimension's label; the writer replaces only a zero
        // offset by 0.15.
        EXPECT_FLOAT_EQ(r.hnOffset, 0.25f);
        EXPECT_EQ(r.contourLines, false);
        EXPECT_EQ(r.isoAreas, true);
        EXPECT_EQ(r.lineColour, 7);
        EXPECT_EQ(r.lineWidth, 5);
        EXPECT_EQ(r.backgroundColour, 9);
        EXPECT_EQ(r.arrowColour, 3);
        EXPECT_EQ(r.pathColour, 2);
        EXPECT_EQ(r.particleColour, 8);
        EXPECT_EQ(r.velocityKind, 2);
        EXPECT_FLOAT_EQ(r.arrowLength, 300.0f);
        EXPECT_FLOAT_EQ(r.arrowSpacing, 600.0f);
        EXPECT_EQ(r.runTimeLabels, false);
        EXPECT_EQ(r.dateLabels, true);
        EXPECT_FLOAT_EQ(r.wellInterval, 2.5f);
        EXPECT_FLOAT_EQ(r.wellTolerance, 0.75f);
        EXPECT_EQ(r.measuredValues, false);
        EXPECT_EQ(r.dryAreas, true);
        EXPECT_EQ(r.dryAreaKind, 1);
        EXPECT_EQ(r.filterWells, true);
        EXPECT_EQ(r.extrapolate, true);
        EXPECT_EQ(r.database, true);
        EXPECT_EQ(r.selectedRivers, false);
        EXPECT_EQ(r.allRivers, true);
        EXPECT_EQ(r.topography, false);
        EXPECT_EQ(r.labelLegend, false);
        EXPECT_EQ(r.scale, false);
        EXPECT_EQ(r.perturbationColour, 6);
        // Written with three decimals (0.0025 holds 0.00249999...).
        EXPECT_FLOAT_EQ(r.perturbationThreshold, 0.002f);
        EXPECT_EQ(r.interruptLines, true);
        EXPECT_EQ(r.wellsWithoutValues, true);
    }
}

TEST_F(IsolineCfg, ReadsEachLineByItsRule) {
    const std::vector<std::string> yes(2, "ja      x");
    // Only the comment lines: every value stays.
    {
        const IsolineSettings s = read({}, false);
        const IsolineSettings d = isolineDefaults("m NHN     ", 250.0f, 500.0f);
        EXPECT_EQ(s.lineColour, d.lineColour);
        EXPECT_EQ(s.velocityKind, 3);
        EXPECT_EQ(s.dimension, "m NHN     ");
    }
    // One file and the check of what it gives. The dimension comes last with a default, so only
    // the cases about the dimension rule name it.
    struct Case {
        std::vector<std::string> lines;  // value lines 1 to n
        bool english;
        // The checks are generic lambdas; called through this type, their auto& becomes a const
        // reference, so they can look but not change.
        std::function<void(const IsolineSettings&)> check;
        std::string dimension = "m NHN     ";
    };
    const std::string any = "ja      x";
    // Builds a file whose line n is the one under test. The lines before it are "ja", except that
    // 3 to 9 hold a dimension, a colour, a width and numbers. For example upTo(8, "2000    x")
    // gives ja, ja, m NHN, 4, 0.25, 1, 1 and then 2000. n must be at least 1, as n - 1 is used as
    // a size.
    auto upTo = [&](int32_t n, const std::string& last) {
        std::vector<std::string> l(static_cast<size_t>(n - 1), any);
        if (n > 3) l[2] = "m NHN   x";
        if (n > 4) l[3] = "4       x";
        if (n > 5) l[4] = "0.25    x";
        for (int32_t k = 6; k < n && k <= 9; ++k) l[static_cast<size_t>(k - 1)] = "1       x";
        l.push_back(last);
        return l;
    };
    const std::vector<Case> cases = {
        // An empty line counts as a value line: yes.
        {{"", "nein    x"}, false, [](auto& s) { EXPECT_TRUE(s.contourLines); EXPECT_FALSE(s.isoAreas); }},
        // Anything but a lower-case n is yes.
        {{"N       x", "no      x"}, true, [](auto& s) { EXPECT_TRUE(s.contourLines); EXPECT_FALSE(s.isoAreas); }},
        {upTo(4, "9       x"), false, [](auto& s) { EXPECT_EQ(s.lineColour, 4); }},
        {upTo(4, "8       x"), false, [](auto& s) { EXPECT_EQ(s.lineColour, 8); }},
        {upTo(4, "0       x"), false, [](auto& s) { EXPECT_EQ(s.lineColour, 4); }},
        {upTo(4, "x       x"), false, [](auto& s) { EXPECT_EQ(s.lineColour, 4); }},
        {upTo(5, "0.3     x"), false, [](auto& s) { EXPECT_EQ(s.lineWidth, 2); }},
        {upTo(5, "0.50    x"), false, [](auto& s) { EXPECT_EQ(s.lineWidth, 4); }},
        {upTo(5, "0.5     x"), false, [](auto& s) { EXPECT_EQ(s.lineWidth, 4); }},
        {upTo(5, "2       x"), false, [](auto& s) { EXPECT_EQ(s.lineWidth, 7); }},
        {upTo(5, "0,13    x"), false, [](auto& s) { EXPECT_EQ(s.lineWidth, 0); }},
        {upTo(6, "12      x"), false, [](auto& s) { EXPECT_EQ(s.backgroundColour, 0); }},
        {upTo(6, "9       x"), false, [](auto& s) { EXPECT_EQ(s.backgroundColour, 9); }},
        {upTo(8, "2000    x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.arrowLength, 1000.0f); }},
        {upTo(8, "2000    x"), true, [](auto& s) { EXPECT_FLOAT_EQ(s.arrowLength, 250.0f); }},
        {upTo(8, "0.5     x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.arrowLength, 1.0f); }},
        {upTo(8, "0.5     x"), true, [](auto& s) { EXPECT_FLOAT_EQ(s.arrowLength, 250.0f); }},
        {upTo(8, "abc     x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.arrowLength, 250.0f); }},
        {upTo(9, "5       x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.arrowSpacing, 5.0f); }},
        {upTo(9, "5       x"), true, [](auto& s) { EXPECT_FLOAT_EQ(s.arrowSpacing, 500.0f); }},
        {upTo(10, "ja      Filtergeschwindigkeit (m/d)"), true, [](auto& s) { EXPECT_EQ(s.velocityKind, 3); }},
        {upTo(10, "ja      Filtergeschwindigkeit (m/d)"), false, [](auto& s) { EXPECT_EQ(s.velocityKind, 1); }},
        {upTo(10, "nein    Filtergeschwindigkeit (m/d)"), false, [](auto& s) { EXPECT_EQ(s.velocityKind, 0); }},
        {upTo(10, "no      Darcy velocity (m/d)"), true, [](auto& s) { EXPECT_EQ(s.velocityKind, 0); }},
        {upTo(10, "yes     Distance velocity (m/d)"), true, [](auto& s) { EXPECT_EQ(s.velocityKind, 2); }},
        {[&] { auto l = upTo(13, "ja      x"); l[11] = "ja      x"; return l; }(), false,
         [](auto& s) { EXPECT_TRUE(s.runTimeLabels); EXPECT_FALSE(s.dateLabels); }},
        {[&] { auto l = upTo(13, "ja      x"); l[11] = "nein    x"; return l; }(), false,
         [](auto& s) { EXPECT_FALSE(s.runTimeLabels); EXPECT_TRUE(s.dateLabels); }},
        {upTo(15, "0.0125  x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.wellInterval, 0.015f); }},
        {upTo(15, "200     x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.wellInterval, 100.0f); }},
        {upTo(16, "0.01    x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.wellTolerance, 0.05f); }},
        {upTo(18, "ja      GW-freie Gebiete ausweisen (MGWL)"), false,
         [](auto& s) { EXPECT_TRUE(s.dryAreas); EXPECT_EQ(s.dryAreaKind, 2); }},
        {upTo(18, "ja      GW-freie Gebiete ausweisen (GWL)"), false,
         [](auto& s) { EXPECT_TRUE(s.dryAreas); EXPECT_EQ(s.dryAreaKind, 1); }},
        {upTo(18, "ja      GW-freie Gebiete"), false, [](auto& s) { EXPECT_EQ(s.dryAreaKind, 1); }},
        {upTo(18, "nein    (MGWL)"), false, [](auto& s) { EXPECT_FALSE(s.dryAreas); EXPECT_EQ(s.dryAreaKind, 0); }},
        {[&] { auto l = upTo(23, "ja      x"); l[21] = "ja      x"; return l; }(), false,
         [](auto& s) { EXPECT_FALSE(s.selectedRivers); EXPECT_TRUE(s.allRivers); }},
        {upTo(28, "0       x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.perturbationThreshold, 0.1f); }},
        {upTo(28, "-1      x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.perturbationThreshold, 0.1f); }},
        {upTo(28, "0.0025  x"), false, [](auto& s) { EXPECT_FLOAT_EQ(s.perturbationThreshold, 0.0025f); }},
        // Lines after the 30th are ignored.
        {[&] { auto l = upTo(30, "ja      x"); l.push_back("nein"); l.push_back("garbage"); return l; }(), false,
         [](auto& s) { EXPECT_TRUE(s.wellsWithoutValues); }},
        // The dimension rule.
        {{any, any, "mg/l    Ausgabedimension"}, false, [](auto& s) { EXPECT_EQ(s.dimension, "m NHN     "); }},
        {{any, any, "m HN    Ausgabedimension"}, false, [](auto& s) { EXPECT_EQ(s.dimension, "mg/l      "); },
         "mg/l      "},
        {{any, any, "m3/s    Ausgabedimension"}, false, [](auto& s) { EXPECT_EQ(s.dimension, "m3/s      "); },
         "mg/l      "},
        {{any, any, "m HN    Ausgabedimension (m NHN - 0,35 m)"}, false,
         [](auto& s) { EXPECT_EQ(s.dimension, "m HN      "); EXPECT_FLOAT_EQ(s.hnOffset, 0.35f); }},
        {{any, any, "m HN    Ausgabedimension (m NHN - x m)"}, false, [](auto& s) { EXPECT_FLOAT_EQ(s.hnOffset, 0.0f); }},
    };
    int32_t n = 0;
    for (const auto& c : cases) {
        // The number counts from 1 in the order of the table, so a failure can be traced to its
        // entry.
        SCOPED_TRACE("case " + std::to_string(++n));
        c.check(read(c.lines, c.english, c.dimension));
    }
    // Comment lines between value lines are skipped.
    const IsolineSettings s = read({"nein    x", "* a remark", "*", "nein    x"}, false);
    EXPECT_FALSE(s.contourLines);
    EXPECT_FALSE(s.isoAreas);
}

TEST_F(IsolineCfg, FailuresGiveTheirStatusAndLeaveTheFileAlone) {
    // No file: no failure, values as they were.
    IsolineSettings s = isolineDefaults("mg/l      ", 250.0f, 500.0f);
    // Preset to the opposite of what is expected, so the reader has to clear it.
    bool existed = true;
    int32_t status = 9;
    readIsolineCfg(path(), true, s, existed, status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(existed);
    // A folder where the file should be cannot be opened.
    std::filesystem::create_directories(file());
    readIsolineCfg(path(), true, s, existed, status);
    EXPECT_EQ(status, -1);
    // Removes the folder made above; this works only while it is empty.
    std::filesystem::remove(file());
    // A missing folder is made, as the tools make their folders.
    const std::string made = (dir() / "missing" / "isoline.cfg").string();
    // The settings still hold the defaults for "mg/l", as neither read above changed them. This
    // dimension has no offset in brackets, and 250 is written without decimals.
    EXPECT_TRUE(writeIsolineCfg(made, true, s));
    const std::string text = slurp(made);
    // rfind with position 0 matches only at the very start, so this tests how the text begins.
    EXPECT_EQ(text.rfind("*\r\n* Standards for contour line output\r\n*\r\nyes     Output contour lines\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\r\nmg/l    Outputdimension\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\n250     Length of flow arrows in m\r\n"), std::string::npos) << text;
    // A file that cannot be replaced (a file stands where its folder
    // should be): the message with the system's reason, the settings
    // handed back all the same.
    put(dir() / "plain", "x");
    // "plain" is a regular file, so a path below it fails with ENOTDIR and the folder cannot be
    // made either.
    const std::string nowhere = (dir() / "plain" / "isoline.cfg").string();
    EXPECT_FALSE(writeIsolineCfg(nowhere, true, s));
    EXPECT_TRUE(boxShown(nowhere + " cannot be saved: " + std::strerror(ENOTDIR))) << ::testing::PrintToString(boxTexts());
    INSTALL.language = 2;
    EXPECT_FALSE(writeIsolineCfg(nowhere, false, s));
    EXPECT_TRUE(boxShown(nowhere + " konnte nicht gesichert werden: "));
    EXPECT_EQ(slurp(dir() / "plain"), "x");
    // A bare name is looked up in the current folder.
    EXPECT_EQ(isolineCfgName("plain"), "isoline.cfg");
    // Blanks at the end of the name are cut before the folder is taken from it.
    EXPECT_EQ(isolineCfgName("/a/b/isoline.cfg   "), "/a/b/isoline.cfg");
}

}  // namespace
