// The contour-output options dialog driven headless: OK at once, changed and
// refused numbers that bring the dialog back, Cancel on a later showing,
// the check boxes that switch each other off, the colour lists, the
// threshold field's own check, the settings file read before and written
// after, the difference map that takes the stored settings, and the
// templates of both languages.
#include <gtest/gtest.h>

#include "toolbox/dialog/getisof.h"
#include "tests/support/optdlg_fixture.h"

namespace {

using namespace OPTDLG;

class Isof : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        std::filesystem::create_directories(dir() / "isoline");
    }
    std::string path() const { return (dir() / "isoline" / "isoline.cfg").string(); }
    std::filesystem::path file() const { return dir() / "isoline" / "isoline.cfg"; }
    const std::vector<std::string> heads{"m NHN ", "m HN  "};
    IsolineSettings run(int32_t& status, std::string dimension = "m NHN     ") {
        IsolineSettings s;
        s.dimension = dimension;
        s.arrowLength = 250.0f;
        s.arrowSpacing = 500.0f;
        GETISOF(path(), heads, 2, s, status);
        return s;
    }
};

TEST_F(Isof, OkAtOnceWritesTheFileWhenThereWasNone) {
    for (int32_t language : {1, 2}) {
        SCOPED_TRACE(language);
        INSTALL.language = language;
        std::filesystem::remove(file());
        window().shownDialogs.clear();
        ok();
        int32_t status = 9;
        const IsolineSettings s = run(status);
        EXPECT_EQ(status, 0);
        ASSERT_EQ(window().shownDialogs.size(), 1u);
        const auto& d = window().shownDialogs[0];
        EXPECT_EQ(d.templateId, language == 1 ? 229 : 129);
        EXPECT_EQ(d.caption, language == 1 ? "Options for contour line output" : "Optionen f\xFCr die Isolinienausgabe");
        EXPECT_TRUE(d.find(1197)->checked);  // save changes: no file yet
        EXPECT_EQ(d.text(1193), "250");
        EXPECT_EQ(d.text(1206), "0.5");
        EXPECT_EQ(d.text(1183), language == 1 ? "blue   " : "blau   ");
        EXPECT_EQ(d.text(1189), "       ");
        EXPECT_EQ(d.items(1207).size(), 2u);
        EXPECT_TRUE(d.find(1214)->checked);
        EXPECT_EQ(s.velocityKind, 3);
        EXPECT_EQ(s.dimension, "m NHN     ");
        ASSERT_TRUE(std::filesystem::exists(file()));
        EXPECT_NE(slurp(file()).find(language == 1 ? "yes     Output contour lines" : "ja      Ausgabe Isolinien"),
                  std::string::npos);
    }
    // With the file there the box starts off and OK leaves the file alone.
    const auto before = slurp(file());
    std::filesystem::last_write_time(file(), std::filesystem::file_time_type{});
    ok();
    int32_t status = 9;
    run(status);
    EXPECT_EQ(status, 0);
    EXPECT_FALSE(lastShown().find(1197)->checked);
    EXPECT_EQ(std::filesystem::last_write_time(file()), std::filesystem::file_time_type{});
    EXPECT_EQ(slurp(file()), before);
}

// A project without the folder isoline/: OK with "Save changes" ticked
// (no file yet) makes the folder and saves the file, whose lines read
// back as the dialog showed them (arrows of 250 m every 500 m, contour
// lines on, the velocity kind 3, migration velocity).
TEST_F(Isof, SaveChangesMakesTheMissingIsolineFolder) {
    INSTALL.language = 1;
    std::filesystem::remove_all(dir() / "isoline");
    ok();
    int32_t status = 9;
    run(status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(lastShown().find(1197)->checked);
    EXPECT_FALSE(boxShown("cannot be saved")) << ::testing::PrintToString(boxTexts());
    ASSERT_TRUE(std::filesystem::is_directory(dir() / "isoline"));
    const std::string text = slurp(file());
    EXPECT_EQ(text.rfind("*\r\n* Standards for contour line output\r\n*\r\nyes     Output contour lines\r\n", 0), 0u)
        << text;
    EXPECT_NE(text.find("\r\n250     Length of flow arrows in m\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\r\nyes     Migration velocity (m/d)\r\n"), std::string::npos) << text;
    IsolineSettings back = isolineDefaults("m NHN     ", 1.0f, 1.0f);
    bool existed = false;
    readIsolineCfg(path(), true, back, existed, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(existed);
    EXPECT_TRUE(back.contourLines);
    EXPECT_FALSE(back.isoAreas);
    EXPECT_EQ(back.arrowLength, 250.0f);
    EXPECT_EQ(back.arrowSpacing, 500.0f);
    EXPECT_EQ(back.velocityKind, 3);
}

TEST_F(Isof, ChangedAndRefusedNumbersShowTheDialogAgain) {
    INSTALL.language = 1;
    struct Case {
        int32_t field;
        std::string typed;
        int32_t showings;  // before the OK that ends it
        float length, spacing, interval, tolerance;
    };
    const std::vector<Case> cases = {
        {1193, "300", 2, 300, 500, 1, 0.5},
        {1206, "abc", 2, 250, 500, 1, 0.5},
        {1206, "", 2, 250, 500, 1, 0.5},
        {1194, "5", 2, 250, 500, 1, 0.5},     // below the English bound 10
        {1205, "0,25", 2, 250, 500, 0.25, 0.5},
        {1206, "0.1234", 3, 250, 500, 1, 0.1234f},  // shown as 0.123: once more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.field) + " " + c.typed);
        window().shownDialogs.clear();
        type(c.field, c.typed);
        ok();
        for (int32_t k = 1; k < c.showings; ++k) ok();
        int32_t status = 9;
        const IsolineSettings s = run(status);
        EXPECT_EQ(status, 0);
        EXPECT_EQ(static_cast<int32_t>(window().shownDialogs.size()), c.showings);
        if (c.field == 1193) {
            EXPECT_EQ(window().shownDialogs[1].text(1193), "300");
        }
        if (c.field == 1206 && c.typed == "abc") {
            EXPECT_EQ(window().shownDialogs[1].text(1206), "0.5");
        }
        if (c.field == 1206 && c.typed == "0.1234") {
            EXPECT_EQ(window().shownDialogs[1].text(1206), "0.123");
        }
        EXPECT_FLOAT_EQ(s.arrowLength, c.length);
        EXPECT_FLOAT_EQ(s.arrowSpacing, c.spacing);
        EXPECT_FLOAT_EQ(s.wellInterval, c.interval);
        if (c.typed != "0.1234") {
            EXPECT_FLOAT_EQ(s.wellTolerance, c.tolerance);
        }
        std::filesystem::remove(file());
    }
    // The German dialog takes an arrow spacing of 5.
    INSTALL.language = 2;
    window().shownDialogs.clear();
    type(1194, "5");
    ok();
    ok();
    int32_t status = 9;
    const IsolineSettings s = run(status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(s.arrowSpacing, 5.0f);
    EXPECT_EQ(window().shownDialogs.size(), 2u);
}

TEST_F(Isof, CancelKeepsWhatTheLastShowingBeganWith) {
    INSTALL.language = 1;
    type(1193, "300");
    ok();
    type(1193, "400");
    cancel();
    int32_t status = 9;
    const IsolineSettings s = run(status);
    EXPECT_EQ(status, -1);
    EXPECT_FLOAT_EQ(s.arrowLength, 300.0f);
    EXPECT_FALSE(std::filesystem::exists(file()));
    // Escape likewise.
    escape();
    run(status);
    EXPECT_EQ(status, -1);
    // A dialog that cannot be created.
    TLV::refuseDialogs(true);
    run(status);
    TLV::refuseDialogs(false);
    EXPECT_EQ(status, -1);
    EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(Isof, BoxesListsAndTheThreshold) {
    INSTALL.language = 1;
    check(1196, true);  // Darcy on: migration (on at start) goes off
    look([&] {
        EXPECT_FALSE(window().openNow->checked(1214));
    });
    check(1215, true);
    check(1195, true);  // MGWL: GWL off
    check(1201, true);
    check(1202, true);  // all rivers: selected off
    check(1211, true);  // date labels: run-time labels off
    select(1188, 9);    // background "without"
    select(1184, 9);    // line colour grey
    select(1190, 6);    // arrow colour cyan
    select(15034, 10);  // perturbations without colour
    look([&] {
        const auto& d = *window().openNow;
        EXPECT_FALSE(d.checked(1215));
        EXPECT_FALSE(d.checked(1201));
        EXPECT_FALSE(d.checked(1212));
        EXPECT_EQ(d.text(1187), "       ");
        EXPECT_EQ(d.text(1183), "grey   ");
        EXPECT_EQ(d.text(1189), "cyan   ");
        EXPECT_EQ(d.text(15035), " ");
    });
    // The threshold field checks itself when the user leaves it.
    type(15039, "x");
    PLATFORM::Dialog::Action leave;
    leave.kind = PLATFORM::Dialog::Action::Leave;
    leave.control = 15039;
    window().dialog(leave);
    look([&] { EXPECT_EQ(window().openNow->text(15039), "0.1"); });
    type(15039, "-2");
    window().dialog(leave);
    type(15039, "0.5");
    window().dialog(leave);
    ok();
    int32_t status = 9;
    const IsolineSettings s = run(status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(boxShown("Please enter a valid number"));
    EXPECT_TRUE(boxShown("Threshold must be greater than zero!"));
    EXPECT_EQ(s.velocityKind, 1);
    EXPECT_TRUE(s.dryAreas);
    EXPECT_EQ(s.dryAreaKind, 2);
    EXPECT_FALSE(s.selectedRivers);
    EXPECT_TRUE(s.allRivers);
    EXPECT_TRUE(s.dateLabels);
    EXPECT_FALSE(s.runTimeLabels);
    EXPECT_EQ(s.backgroundColour, 0);
    EXPECT_EQ(s.lineColour, 9);
    EXPECT_EQ(s.arrowColour, 6);
    EXPECT_EQ(s.perturbationColour, 0);
    EXPECT_FLOAT_EQ(s.perturbationThreshold, 0.5f);
    // Switching the velocity box off again leaves no velocity.
    window().shownDialogs.clear();
    check(1196, false);
    ok();
    const IsolineSettings t = run(status);
    EXPECT_EQ(t.velocityKind, 0);
    // A threshold left unreadable at OK is refused and comes back as 0.1.
    type(15039, "abc");
    ok();
    ok();
    const IsolineSettings u = run(status);
    EXPECT_EQ(status, 0);
    EXPECT_FLOAT_EQ(u.perturbationThreshold, 0.1f);
}

TEST_F(Isof, ADifferenceMapTakesTheStoredSettings) {
    INSTALL.language = 2;
    IsolineSettings stored = isolineDefaults("mg/l      ", 250.0f, 500.0f);
    stored.lineColour = 2;
    stored.dimension = "m3/s  ";
    ASSERT_TRUE(writeIsolineCfg(path(), false, stored));
    const auto before = slurp(file());
    OPTMEM.comparisonMode = 3;
    int32_t status = 9;
    const IsolineSettings s = run(status, "mg/l      ");
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(window().shownDialogs.empty());
    EXPECT_FALSE(OPTMEM.dialogSkip);
    EXPECT_EQ(s.lineColour, 2);
    EXPECT_EQ(s.dimension, "m3/s      ");
    EXPECT_EQ(slurp(file()), before);
    // A dimension that is not offered is shown and returned.
    OPTMEM.comparisonMode = 1;
    ok();
    const IsolineSettings t = run(status, "mg/l      ");
    EXPECT_EQ(lastShown().text(1182), "m3/s");
    EXPECT_EQ(t.dimension, "m3/s      ");
    // A folder in place of the file: no dialog, status -1.
    std::filesystem::remove(file());
    std::filesystem::create_directories(file());
    window().shownDialogs.clear();
    run(status);
    EXPECT_EQ(status, -1);
    EXPECT_TRUE(window().shownDialogs.empty());
}

}  // namespace
