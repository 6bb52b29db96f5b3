// The grid-export dimension dialogs driven headless: the proposals worked
// out by hand, spacings that change a count, the fallbacks and the cap,
// the water level, the square cells of ArcView grids and the remembered
// grid, and grid.cfg read before and written after (its bytes against a
// hand-written file; a value of asterisks or 0 counts as missing).
#include <gtest/gtest.h>

#include "toolbox/dialog/gridexport.h"
#include "tests/support/optdlg_fixture.h"

namespace {

using namespace OPTDLG;

class GridExport : public OptionDialogFixture {
  protected:
    // An installation with a project whose catalogue names the output
    // folder; grid.cfg lies in its isoline folder.
    std::filesystem::path cfg() {
        if (project_.empty()) {
            installation();
            project_ = project("grid");
            enter(project_);
        }
        // The tool box's lookup of geoout cuts its last folder "result".
        return project_ / "isoline" / "grid.cfg";
    }
    void SetUp() override {
        OptionDialogFixture::SetUp();
        INSTALL.language = 1;
    }
    std::filesystem::path project_;
};

struct Values {
    double xmin = 0, xmax = 1000, dx = 0, ymin = 0, ymax = 500, dy = 0;
    float level = 0;
};

TEST_F(GridExport, SurferProposalAndAnOkWithoutEdits) {
    Values v;
    ok();
    GETSURFER(v.xmin, v.xmax, v.dx, v.ymin, v.ymax, v.dy, -1.0e38f, 0.0f, v.level, 100000);
    const auto& d = lastShown();
    EXPECT_EQ(d.templateId, 218);
    EXPECT_EQ(d.text(1172), "250");
    EXPECT_EQ(d.text(1173), "125");
    EXPECT_EQ(d.text(1174), "31250");
    EXPECT_EQ(d.text(1096), "4.016");
    EXPECT_EQ(d.text(1099), "4.032");
    EXPECT_EQ(d.text(1175), "miso * niso < 100000");
    EXPECT_FALSE(d.find(1101)->enabled);
    EXPECT_EQ(d.text(1100), "Water level (zmin : zmax)");  // the plain forms keep the caption
    EXPECT_EQ(window().shownDialogs.size(), 1u);
    EXPECT_DOUBLE_EQ(v.dx, 4.016);
    EXPECT_DOUBLE_EQ(v.dy, 4.032);
    // With a limit of 10,000 the counts come down to 180 and 55.
    Values w;
    ok();
    GETSURFER(w.xmin, w.xmax, w.dx, w.ymin, w.ymax, w.dy, -1.0e38f, 0.0f, w.level, 10000);
    EXPECT_EQ(lastShown().text(1172), "180");
    EXPECT_EQ(lastShown().text(1173), "55");
    // A square extent and a limit of 99: no grid fits.
    Values q;
    q.ymax = 1000;
    window().shownDialogs.clear();
    GETSURFER(q.xmin, q.xmax, q.dx, q.ymin, q.ymax, q.dy, -1.0e38f, 0.0f, q.level, 99);
    EXPECT_EQ(q.dx, 0.0);
    EXPECT_TRUE(boxShown("Surfer grid file cannot be created for that data"));
    EXPECT_TRUE(window().shownDialogs.empty());
}

TEST_F(GridExport, SpacingsCountsAndLevels) {
    struct Case {
        std::function<void()> script;  // the first showing's edits
        int32_t showings;
        double dx, dy;
        float level;
    };
    const std::vector<Case> cases = {
        {[&] { type(1096, "10"); }, 2, 10, 500.0 / 124, 0.0f},                 // 101 nodes: once more
        {[&] { type(1096, "125"); }, 2, 1000.0 / 9, 500.0 / 124, 0.0f},        // 9 nodes: width / 9
        {[&] { type(1096, ""); }, 2, 1000.0 / 9, 500.0 / 124, 0.0f},           // blank reads 0
        {[&] { type(1096, "12,5"); }, 2, 12.5, 500.0 / 124, 0.0f},
        {[&] { type(1095, "0"); }, 2, 4.016, 4.032, 0.0f},                     // max = min: put back
        {[&] { type(1101, "20"); }, 2, 4.016, 4.032, 10.0f},             // not below zmax
        {[&] { type(1101, "19.9"); }, 1, 4.016, 4.032, 19.9f},
        {[&] { type(1101, "x"); }, 2, 4.016, 4.032, 10.0f},
    };
    int32_t k = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(++k));
        window().shownDialogs.clear();
        c.script();
        for (int32_t s = 0; s < c.showings; ++s) ok();
        Values v;
        GETSURFER(v.xmin, v.xmax, v.dx, v.ymin, v.ymax, v.dy, 10.0f, 20.0f, v.level, 100000000);
        EXPECT_EQ(static_cast<int32_t>(window().shownDialogs.size()), c.showings);
        EXPECT_NEAR(v.dx, c.dx, 1e-3);
        EXPECT_NEAR(v.dy, c.dy, 1e-3);
        EXPECT_FLOAT_EQ(v.level, c.level == 0.0f ? 10.0f : c.level);
        EXPECT_TRUE(window().scriptDone());
    }
    EXPECT_EQ(window().shownDialogs[0].text(1100), "Water level (10...20)");
    // Cancel after a corrected pass: spacings 0.
    type(1096, "10");
    ok();
    cancel();
    Values v;
    GETSURFER(v.xmin, v.xmax, v.dx, v.ymin, v.ymax, v.dy, -1.0e38f, 0.0f, v.level, 100000);
    EXPECT_EQ(v.dx, 0.0);
    EXPECT_EQ(v.dy, 0.0);
}

TEST_F(GridExport, ArcViewGridsAreSquareAndRemembered) {
    Values v;
    ok();
    GETARCV(v.xmin, v.xmax, v.dx, v.ymin, v.ymax, v.dy, -1.0e38f, 0.0f, v.level, 100000);
    EXPECT_EQ(lastShown().text(1172), "250");
    EXPECT_EQ(lastShown().text(1173), "125");
    EXPECT_EQ(v.dx, 4.0);
    EXPECT_EQ(v.dy, 4.0);
    EXPECT_EQ(v.ymax, 500.0);
    // x 5, y 4: the message, both 4, the extents made whole cells.
    resetOptionDialogs();
    type(1096, "5");
    type(1099, "4");
    ok();
    look([&] {
        EXPECT_EQ(window().openNow->text(1096), "4");
        EXPECT_EQ(window().openNow->text(1172), "250");
    });
    ok();
    Values w;
    w.xmax = 1001;
    GETARCV(w.xmin, w.xmax, w.dx, w.ymin, w.ymax, w.dy, -1.0e38f, 0.0f, w.level, 100000);
    EXPECT_TRUE(boxShown("dx and dy must have the same value")) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(w.dx, 4.0);
    EXPECT_EQ(w.xmax, 1000.0);  // 250 cells of 4
    // The next call with an overlapping extent opens with the accepted grid.
    Values o;
    o.xmin = 500;
    o.xmax = 3000;
    ok();
    GETARCV(o.xmin, o.xmax, o.dx, o.ymin, o.ymax, o.dy, -1.0e38f, 0.0f, o.level, 100000);
    EXPECT_EQ(lastShown().text(1094), "0");
    EXPECT_EQ(lastShown().text(1096), "4");
    EXPECT_EQ(o.xmax, 1000.0);
    // A disjoint extent: a fresh proposal.
    Values f;
    f.xmin = 5000;
    f.xmax = 6000;
    ok();
    GETARCV(f.xmin, f.xmax, f.dx, f.ymin, f.ymax, f.dy, -1.0e38f, 0.0f, f.level, 100000);
    EXPECT_EQ(lastShown().text(1094), "5000");
    // More than 10,000 columns: width / 10,000.
    type(1096, "0.05");
    type(1099, "0.1");
    ok();
    look([&] { EXPECT_EQ(window().openNow->text(1172), "10000"); });
    cancel();
    GETARCV(f.xmin, f.xmax, f.dx, f.ymin, f.ymax, f.dy, -1.0e38f, 0.0f, f.level, 100000000);
}

TEST_F(GridExport, SettingsFileForms) {
    const auto file = cfg();
    // No grid.cfg: the caller's counts.
    type(1096, "10");  // 100 columns, 50 rows: once more
    check(15041, true);
    ok();
    look([&] {
        const auto& d = *window().openNow;
        EXPECT_EQ(d.text(1172), "100");
        EXPECT_EQ(d.text(1173), "50");
        EXPECT_FALSE(d.checked(15041));  // unchecked again
        EXPECT_FALSE(d.enabled(1099));
        EXPECT_EQ(d.caption(), "ArcView-ASCII-Grid Dimension");
    });
    check(15041, true);
    ok();
    Values v;
    int32_t m = 20, n = 10;
    GETARCVEX(v.xmin, v.xmax, v.dx, v.ymin, v.ymax, v.dy, -1.0e38f, 0.0f, v.level, m, n);
    EXPECT_EQ(lastShown().templateId, 118);
    EXPECT_EQ(lastShown().text(15041), "Save changes to grid.cfg");
    EXPECT_EQ(lastShown().text(1100), " ");
    EXPECT_EQ(m, 100);
    EXPECT_EQ(n, 50);
    EXPECT_TRUE(boxTexts().empty()) << ::testing::PrintToString(boxTexts());
    EXPECT_EQ(slurp(file), "gridtype      1\r\ndeltax     10.0\r\ndeltay     10.0\r\nxmin        0.0\r\n"
                           "xmax     1000.0\r\nymin        0.0\r\nymax      500.0\r\n");
    // Read back by the Surfer form, which writes type 3.
    window().shownDialogs.clear();
    check(15041, true);
    ok();
    Values s;
    s.xmax = 77;
    int32_t sm = 2, sn = 2;
    GETSURFEREX(s.xmin, s.xmax, s.dx, s.ymin, s.ymax, s.dy, -1.0e38f, 0.0f, s.level, sm, sn);
    EXPECT_EQ(window().shownDialogs[0].text(1095), "1000");
    EXPECT_EQ(window().shownDialogs[0].text(1172), "101");
    EXPECT_EQ(sm, 101);
    EXPECT_EQ(sn, 51);
    EXPECT_EQ(slurp(file).substr(0, 17), "gridtype      3\r\n");
    // A value of asterisks and a 0 count as missing; a decimal comma reads.
    put(file, "gridtype 3\r\nxmin ***********\r\nxmax 0\r\nYMIN 5\r\ndeltax 12,5\r\n");
    window().shownDialogs.clear();
    ok();
    Values a;
    a.xmin = 10;
    a.xmax = 510;
    int32_t am = 10, an = 10;
    GETARCVEX(a.xmin, a.xmax, a.dx, a.ymin, a.ymax, a.dy, -1.0e38f, 0.0f, a.level, am, an);
    EXPECT_EQ(window().shownDialogs[0].text(1094), "10");
    EXPECT_EQ(window().shownDialogs[0].text(1097), "5");
    EXPECT_EQ(window().shownDialogs[0].text(1096), "12.5");
    EXPECT_EQ(am, 40);
    // Numbers too wide for their fields, written with fewer decimals or
    // whole, read back whole by the form.
    put(file, gridCfgText(1, 2500.0, 2500.0, -123456789.4, -123356789.4, 5600000.0, 5700000.0));
    window().shownDialogs.clear();
    ok();
    Values w;
    int32_t wm = 10, wn = 10;
    GETARCVEX(w.xmin, w.xmax, w.dx, w.ymin, w.ymax, w.dy, -1.0e38f, 0.0f, w.level, wm, wn);
    EXPECT_EQ(w.xmin, -123456789.0);
    EXPECT_EQ(w.xmax, -123356789.0);
    EXPECT_EQ(w.ymin, 5600000.0);
    EXPECT_EQ(w.dx, 2500.0);
    // Cancel: nothing written.
    const auto before = slurp(file);
    check(15041, true);
    cancel();
    GETARCVEX(a.xmin, a.xmax, a.dx, a.ymin, a.ymax, a.dy, -1.0e38f, 0.0f, a.level, am, an);
    EXPECT_EQ(a.dx, 0.0);
    EXPECT_EQ(slurp(file), before);
}

TEST_F(GridExport, WithoutTheOutputFolderNothingIsReadOrWritten) {
    // No catalogue: the folder lookup fails; the dialog starts from the
    // caller's values and writes nothing.
    check(15041, true);
    ok();
    Values v;
    int32_t m = 100, n = 50;
    GETARCVEX(v.xmin, v.xmax, v.dx, v.ymin, v.ymax, v.dy, -1.0e38f, 0.0f, v.level, m, n);
    EXPECT_EQ(v.dx, 10.0);
    EXPECT_FALSE(std::filesystem::exists("grid.cfg"));
    EXPECT_FALSE(std::filesystem::exists("isoline"));
}

// Each number in its field, after at least one blank from its keyword:
// one that fills the field at one decimal goes in with none, one wider
// still whole.
TEST(GridCfg, FieldsOfFixedWidth) {
    EXPECT_EQ(gridCfgText(3, 25, 12.34, 4512345, 99999999.9, -5, 1e12),
              "gridtype      3\r\ndeltax     25.0\r\ndeltay     12.3\r\nxmin  4512345.0\r\nxmax 99999999.9\r\n"
              "ymin       -5.0\r\nymax 1000000000000\r\n");
    EXPECT_EQ(gridCfgText(3, 1234567.5, 12.34, -123456789.4, 4512345, -5, 1),
              "gridtype      3\r\ndeltax  1234568\r\ndeltay     12.3\r\nxmin -123456789\r\nxmax  4512345.0\r\n"
              "ymin       -5.0\r\nymax        1.0\r\n");
}

}  // namespace
