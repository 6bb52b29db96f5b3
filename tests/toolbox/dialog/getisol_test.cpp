// The plot settings dialog and the plot scale: the scale rule on plans
// worked out by hand, the first call of each output kind, the entries that
// are refused or changed and bring the dialog back, the control routine's
// recomputation, the date and the number of plots, the cutting frame, and
// the results (character height in plan metres).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "toolbox/dialog/getisol.h"
#include "foundation/store/memory.h"
#include "tests/support/optdlg_fixture.h"
#include "foundation/register/arrays.h"
#include "toolbox/graphics/grastate.h"

namespace {

using namespace OPTDLG;

class PlotSettings : public OptionDialogFixture {
  protected:
    // The dialog's settings as the tests hand them in (A4, three plots,
    // 1.75 mm letters) and the status it returns.
    struct Result : PlotQuestions {
        Result() {
            characterHeight = 1.75f;
            paper = 4;
            plots = 3;
        }
        int32_t status = 9;
    };
    Result run(std::string_view kind) { return run(kind, Result()); }
    Result run(std::string_view kind, Result r, double w = 2000, double h = 1500) {
        GETISOL(0, w, 0, h, r, kind, r.status);
        return r;
    }
    void defineLegend() {
        openStore();
        int32_t index = 0, status = 0;
        MEMDEF(ARR::isolab, MEMORYMOD::kCharacter, 80, 2, 0, 0, 0, index, status);
        ASSERT_EQ(status, 0);
    }
};

TEST_F(PlotSettings, ScaleOfAPlanOnPaper) {
    struct Case {
        double w, h;
        int32_t paper;
        bool rotated, plotter, legend;
        int32_t scaleIn;
        std::string kind;
        int32_t minimum, scale;
    };
    // 2000 x 1500 m on A4 with the printer, not rotated (short-side
    // layout): max(2000/188, 1500/251) = 10.638 -> 10700, standard 25000;
    // with the legend strip max(2000/122, 1500/251) = 16.393 -> 16400.
    // Rotated: the long side, max(2000/251, 1500/188) = 7.98 -> 8000,
    // standard 10000.
    const std::vector<Case> cases = {
        {2000, 1500, 4, false, false, false, 0, "eps", 10700, 25000},
        {2000, 1500, 4, false, false, true, 0, "eps", 16400, 25000},
        {2000, 1500, 4, true, false, false, 0, "eps", 8000, 10000},
        {2000, 1500, 4, false, true, false, 0, "gl2", 8000, 10000},  // plotter not rotated: long side
        {2000, 1500, 4, false, false, false, 5000, "eps", 10700, 5000},  // eps keeps a small scale
        {2000, 1500, 4, false, false, false, 5000, "gl2", 10700, 25000},
        {2000, 1500, 4, false, false, false, 20000, "shp", 10700, 20000},
        {200000, 1000, 4, false, false, false, 0, "gl2", 1063900, 1063900},  // beyond 100000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.minimum));
        if (c.legend) defineLegend();
        PlotLayout layout{.plotterRotated = !c.rotated, .printerRotated = !c.rotated};
        int32_t scale = c.scaleIn;
        ISOMASS(c.kind, 0, c.w, 0, c.h, c.paper, c.rotated, c.plotter, scale, layout);
        EXPECT_EQ(layout.minimumScale, c.minimum);
        EXPECT_EQ(scale, c.scale);
        EXPECT_EQ(c.plotter ? layout.plotterRotated : layout.printerRotated, c.rotated);
        // The other medium's flag stays as it was.
        EXPECT_EQ(c.plotter ? layout.printerRotated : layout.plotterRotated, !c.rotated);
        if (c.legend) {
            int32_t status = 0;
            MEMDL(MEMNR(ARR::isolab));
            MEMCLS(status);
        }
    }
    // Plot and page sizes at 25000 without the strip: margin 150 m; plot
    // (2000 + 300) / 25 = 92 by (1500 + 300) / 25 = 72 mm; the page on A4
    // is 297 by 210 (A4 keeps its short side).
    PlotLayout layout;
    int32_t scale = 25000;
    ISOMASS("eps", 0, 2000, 0, 1500, 4, false, false, scale, layout);
    EXPECT_EQ(layout.plotWidth, 92);
    EXPECT_EQ(layout.plotHeight, 72);
    EXPECT_EQ(layout.pageWidth, 297);
    EXPECT_EQ(layout.pageHeight, 210);
    EXPECT_EQ(layout.paperWidth, 297.0f);
    // Rotated on A3: the paper's sides exchanged, the page at least 297.
    ISOMASS("eps", 0, 2000, 0, 1500, 3, true, false, scale, layout);
    EXPECT_EQ(layout.paperWidth, 297.0f);
    EXPECT_EQ(layout.paperHeight, 420.0f);
    EXPECT_EQ(layout.pageWidth, 297);
    EXPECT_EQ(layout.pageHeight, 297);
}

TEST_F(PlotSettings, FirstCallOfHpglProposesTheStandardScale) {
    INSTALL.language = 1;
    ok();
    Result in;
    in.plotter = true;
    in.printer = false;
    in.paper = 4;
    const Result r = run("gl2", in);
    EXPECT_EQ(r.status, 0);
    ASSERT_EQ(window().shownDialogs.size(), 1u);
    const auto& d = window().shownDialogs[0];
    EXPECT_EQ(d.templateId, 222);
    EXPECT_EQ(d.text(1115), "10000");
    // The plotter's fit on A0: the long side 1.83, the short side 2.44:
    // not rotated; on A4 the long side needs 8000.
    EXPECT_EQ(d.text(1118), "Scale min. 1:   8000, Character height in mm");
    EXPECT_EQ(d.text(1126), "Use shade");
    EXPECT_FALSE(d.find(1127)->enabled);
    EXPECT_TRUE(d.find(1119)->enabled);
    EXPECT_EQ(d.items(1117).size(), 7u);
    EXPECT_EQ(d.text(1124), "Landscape, plotter");  // the long side across
    EXPECT_EQ(r.scale, 10000);
    EXPECT_FLOAT_EQ(r.characterHeight, 17.5f);  // 1.75 mm at 1:10000 in plan metres
    EXPECT_FALSE(r.rotated);
    // No frame: minus the plot's size.
    EXPECT_LT(r.frameWidth, 0.0f);
}

TEST_F(PlotSettings, RefusedAndChangedEntriesShowTheDialogAgain) {
    INSTALL.language = 1;
    struct Case {
        std::string kind;
        int32_t field;
        std::string typed;
        int32_t showings;
        std::function<void(const Result&)> check;
        int32_t language = 1;
    };
    const std::vector<Case> cases = {
        {"gl2", 1115, "5000", 2, [](const Result& r) { EXPECT_EQ(r.scale, 10000); }},
        {"eps", 1115, "5000", 2, [](const Result& r) { EXPECT_EQ(r.scale, 5000); }},      // changed, accepted
        {"eps", 1115, "5000", 2, [](const Result& r) { EXPECT_EQ(r.scale, 10000); }, 2},  // German refuses it
        {"eps", 1121, "0.5", 2, [](const Result& r) { EXPECT_FLOAT_EQ(r.characterHeight, 0.5f * 10.0f); }},
        {"eps", 1121, "5", 2, [](const Result& r) { EXPECT_FLOAT_EQ(r.characterHeight, 5.0f * 10.0f); }},
        {"eps", 1121, "0.49", 2, [](const Result& r) { EXPECT_FLOAT_EQ(r.characterHeight, 1.75f * 10.0f); }},
        {"eps", 1121, "5.01", 2, [](const Result& r) { EXPECT_FLOAT_EQ(r.characterHeight, 1.75f * 10.0f); }},
        {"eps", 1130, "0", 2, [](const Result& r) { EXPECT_EQ(r.plots, 1); }},
        {"eps", 1130, "100", 2, [](const Result& r) { EXPECT_EQ(r.plots, 1); }},
        {"eps", 1130, "7", 2, [](const Result& r) { EXPECT_EQ(r.plots, 7); }},
        {"eps", 1129, "31.02.2024", 2, [](const Result& r) { EXPECT_NE(r.date, "31.02.2024"); }},
        {"eps", 1129, " 1.03.2024", 2, [](const Result& r) { EXPECT_EQ(r.date, "01.03.2024"); }},
        {"eps", 1115, "abc", 2, [](const Result& r) { EXPECT_EQ(r.scale, 10000); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.field) + " " + c.typed);
        resetOptionDialogs();
        INSTALL.language = c.language;
        window().shownDialogs.clear();
        type(c.field, c.typed);
        for (int32_t k = 0; k < c.showings; ++k) ok();
        Result in;
        in.plotter = c.kind == "gl2";
        in.printer = !in.plotter;
        const Result r = run(c.kind, in);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(static_cast<int32_t>(window().shownDialogs.size()), c.showings);
        c.check(r);
    }
}

// A scale at which the plot is larger than its paper is said before the
// dialog ends: 2000 x 1500 m on A4 with the printer, turned as the first
// showing proposes (the plan along the long side), has the room of 263 x
// 200 mm (A4's 297 x 210 less its margins) and the largest scale
// max(2000 / (263 - 12), 1500 / (200 - 12)) = 7.98, 1:8000 in hundreds.
// At 1:5000 the plot is 2000 / 5 + 12 = 412 by 1500 / 5 + 12 = 312 mm; at
// 1:7990 262.3 by 199.7 mm, still within the room; at 1:8000 262 by
// 199.5. An EPS in English takes every scale and says where the plot is
// larger than the room; the kinds whose scale rule refuses a scale below
// the largest one that fits (HP-GL/2, shapefiles in English, EPS in
// German) say so and ask again, and DXF, whose rule takes every scale,
// says nothing.
TEST_F(PlotSettings, APlotLargerThanItsPaperIsSaidBeforeTheDialogEnds) {
    struct Case {
        std::string kind;
        int32_t language;
        std::string typed;
        std::string said;  // empty: no message
        int32_t scale;     // the scale handed back
        // "rotate 90°" unticked with the scale typed; the scale the second
        // showing proposes, one typed there (empty: OK as it stands) and
        // the showings.
        bool untick = false;
        std::string shownAgain = {}, typedAgain = {};
        size_t showings = 2;
    };
    const std::string larger =
        "Warning: At 1:5000 the plot of 412 x 312 mm is larger than the 263 x 200 mm that its paper Format A4 "
        "holds; written as asked. The largest scale that fits is 1:8000.";
    const std::string refused =
        "Warning: At 1:5000 the plot of 412 x 312 mm is refused for the 263 x 200 mm that its paper Format A4 "
        "holds; asked again. The largest scale in hundreds that fits is 1:8000.";
    const std::vector<Case> cases = {
        {"eps", 1, "5000", larger, 5000},
        {"eps", 1, "7990", "", 7990},
        {"eps", 1, "8000", "", 8000},
        {"eps", 2, "5000",
         "Warning: Im Ma\xDFstab 1:5000 wird der Plot mit 412 x 312 mm f\xFCr die 263 x 200 mm, die sein Papier "
         "Format A4 fasst, abgelehnt. Gr\xF6\xDFter passender in Hundertern: 1:8000.",
         10000},
        {"eps", 2, "7990",
         "Warning: Im Ma\xDFstab 1:7990 wird der Plot mit 262 x 200 mm f\xFCr die 263 x 200 mm, die sein Papier "
         "Format A4 fasst, abgelehnt. Gr\xF6\xDFter passender in Hundertern: 1:8000.",
         10000},
        {"eps", 2, "8000", "", 8000},
        {"gl2", 1, "5000", refused, 10000},
        // A shapefile starts on A0, the room 1155 x 831 mm: at 1:1000 the
        // plot is 2012 x 1512 mm, the largest scale max(2000 / 1143,
        // 1500 / 819) = 1.83, 1:1900, the standard one 1:2000.
        {"shp", 1, "1000",
         "Warning: At 1:1000 the plot of 2012 x 1512 mm is refused for the 1155 x 831 mm that its paper Format A0 "
         "holds; asked again. The largest scale in hundreds that fits is 1:1900.",
         2000},
        // The same check in German.
        {"shp", 2, "1000",
         "Warning: Im Ma\xDFstab 1:1000 wird der Plot mit 2012 x 1512 mm f\xFCr die 1155 x 831 mm, die sein Papier "
         "Format A0 fasst, abgelehnt. Gr\xF6\xDFter passender in Hundertern: 1:1900.",
         2000},
        {"shp", 2, "1900", "", 1900},
        {"dxf", 1, "5000", "", 5000},
        {"dxf", 2, "5000", "", 5000},
        // The box ticked in the same showing as the scale typed decides
        // whether the scale fits: unturned, the room is the short side
        // across. German EPS on A4 200 x 263 mm, the largest scale
        // max(2000 / 188, 1500 / 251) = 10.64, 1:10700; at 1:9000 the plot
        // is 2000 / 9 + 12 = 234 by 1500 / 9 + 12 = 179 mm (turned, 1:8000
        // fits it). Back unturned with the scale in force, 1:10000, still
        // too large: the user types 1:11000.
        {"eps", 2, "9000",
         "Warning: Im Ma\xDFstab 1:9000 wird der Plot mit 234 x 179 mm f\xFCr die 200 x 263 mm, die sein Papier "
         "Format A4 fasst, abgelehnt. Gr\xF6\xDFter passender in Hundertern: 1:10700.",
         11000, true, "10000", "11000", 3},
        // An English shapefile on A0 unturned has 831 x 1155 mm,
        // max(2000 / 819, 1500 / 1143) = 2.44, 1:2500; at 1:2000 the plot
        // is 1012 x 762 mm (turned, 1:1900 fits it). Back unturned with its
        // standard scale, 1:5000.
        {"shp", 1, "2000",
         "Warning: At 1:2000 the plot of 1012 x 762 mm is refused for the 831 x 1155 mm that its paper Format A0 "
         "holds; asked again. The largest scale in hundreds that fits is 1:2500.",
         5000, true, "5000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.language) + " " + c.typed);
        resetOptionDialogs();
        INSTALL.language = c.language;
        window().shownDialogs.clear();
        const size_t before = boxTexts().size();
        if (c.untick) check(1125, false);
        type(1115, c.typed);
        ok();
        if (!c.typedAgain.empty()) {
            type(1115, c.typedAgain);
            ok();
        }
        ok();
        Result in;
        in.plotter = false;
        in.printer = true;
        const Result r = run(c.kind, in);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(window().scriptDone());
        ASSERT_EQ(window().shownDialogs.size(), c.showings);
        EXPECT_TRUE(window().shownDialogs[0].find(1125)->checked);  // first shown turned
        EXPECT_EQ(window().shownDialogs[1].find(1125)->checked, !c.untick);  // back as the user left it
        if (!c.shownAgain.empty()) {
            EXPECT_EQ(window().shownDialogs[1].text(1115), c.shownAgain);
        }
        EXPECT_EQ(r.rotated, !c.untick);
        EXPECT_EQ(r.scale, c.scale);
        const std::vector<std::string> boxes = boxTexts();
        ASSERT_EQ(boxes.size(), before + (c.said.empty() ? 0u : 1u)) << ::testing::PrintToString(boxes);
        if (!c.said.empty()) {
            EXPECT_TRUE(boxSaid(c.said)) << boxes.back();
        }
    }
    INSTALL.language = 1;
}

TEST_F(PlotSettings, ControlRoutineAndMedia) {
    INSTALL.language = 1;
    // Checking "Plotter" unchecks "Printer"; the unchanged OK right after
    // the event still shows the dialog once more.
    check(1122, true);
    look([&] {
        const auto& d = *window().openNow;
        EXPECT_TRUE(d.checked(1122));
        EXPECT_FALSE(d.checked(1123));
        EXPECT_TRUE(d.enabled(1119));
    });
    ok();
    ok();
    Result in;
    in.printer = true;
    const Result r = run("gl2", in);
    EXPECT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_TRUE(r.plotter);
    EXPECT_FALSE(r.printer);
    // For DXF the two boxes are independent options with their captions;
    // like every event their ticks show the dialog once more.
    window().shownDialogs.clear();
    check(1122, true);
    check(1123, true);
    ok();
    ok();
    Result dx;
    dx.plotter = false;
    dx.printer = false;
    const Result x = run("dxf", dx);
    EXPECT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_TRUE(x.plotter);
    EXPECT_TRUE(x.printer);
    EXPECT_EQ(window().shownDialogs[0].text(1122), "DXF standard layer names");
    EXPECT_EQ(window().shownDialogs[0].text(1118), " Scale 1:" + std::string(16, ' ') + "Character height in mm");
    EXPECT_EQ(window().shownDialogs[0].text(1131), "");
    // Shapefiles: no medium, no number of plots.
    window().shownDialogs.clear();
    ok();
    run("shp");
    EXPECT_FALSE(window().shownDialogs[0].find(1130)->enabled);
    EXPECT_FALSE(window().shownDialogs[0].find(1122)->enabled);
    // The choice of a paper format works the scale caption out again.
    window().shownDialogs.clear();
    select(1117, 1);
    look([&] {
        EXPECT_EQ(window().openNow->text(1116), "Format A0");
        EXPECT_NE(window().openNow->text(1118).find("1:   2500"), std::string::npos)
            << window().openNow->text(1118);
    });
    ok();
    ok();
    const Result e = run("eps");
    EXPECT_EQ(e.paper, 0);
    // Cancel: status -1, the height in plan metres all the same.
    cancel();
    const Result c = run("eps");
    EXPECT_EQ(c.status, -1);
    TLV::refuseDialogs(true);
    const Result n = run("eps");
    TLV::refuseDialogs(false);
    EXPECT_EQ(n.status, -1);
}

// The DXF's box "DXF standard layer names" names the layers; it is no
// medium: ticked or not, the plot takes the printer's page, with the same
// smallest scale, the same standard scale proposed, the same orientation
// named and the same turn handed back. A DXF not yet answered in the run
// starts on A0 (the printer's room 831 x 1155 mm upright, 6 mm of margin on
// each side), the plan of 2000 x 1500 m upright: max(2000 / 819,
// 1500 / 1143) = 2.44, 1:2500, proposed 1:5000, "Portrait, printer"; the run's first
// plot dialog turns the plan (on the printer's A4 turned 7.98 against
// upright 10.64), turned on A0 max(2000 / 1143, 1500 / 819) = 1.83,
// 1:1900, proposed 1:2000, "Landscape, printer". The plot's size depends on the
// scale alone: at 1:5000 (2000 + 2 x 30) / 5 = 412 by (1500 + 60) / 5 =
// 312 mm.
TEST_F(PlotSettings, TheDxfLayerNamesBoxLeavesThePage) {
    INSTALL.language = 1;
    struct Case {
        const char* what;
        bool firstCall;
        int32_t minimum, scale;
        const char* named;
    };
    const auto minimum = [](double across, double up) {
        return static_cast<int32_t>(std::ceil(std::max(2000.0 / (across - 12.0), 1500.0 / (up - 12.0)) * 10.0)) * 100;
    };
    const Case cases[] = {
        {"upright", false, minimum(831.0, 1155.0), 5000, "Portrait, printer"},
        {"first call, turned", true, minimum(1155.0, 831.0), 2000, "Landscape, printer"},
    };
    EXPECT_EQ(cases[0].minimum, 2500);
    EXPECT_EQ(cases[1].minimum, 1900);
    for (const Case& c : cases)
        for (const bool layerNames : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (layerNames ? ", standard layer names" : ""));
            resetOptionDialogs();
            if (!c.firstCall) {
                ok();
                ASSERT_EQ(run("eps").status, 0);  // the run's first plot dialog
            }
            window().shownDialogs.clear();
            ok();
            Result in;
            in.plotter = layerNames;
            in.printer = false;
            const Result r = run("dxf", in);
            ASSERT_EQ(r.status, 0);
            ASSERT_EQ(window().shownDialogs.size(), 1u);
            const auto& d = window().shownDialogs[0];
            EXPECT_EQ(d.find(1122)->checked, layerNames);
            EXPECT_EQ(d.text(1115), std::to_string(c.scale));
            EXPECT_EQ(d.text(1124), c.named);
            EXPECT_EQ(r.scale, c.scale);
            EXPECT_EQ(r.paper, 0);
            EXPECT_EQ(r.plotter, layerNames);
            EXPECT_EQ(r.rotated, c.firstCall);
            // The printer's layout of that page.
            PlotLayout layout;
            int32_t scale = 0;
            ISOMASS("dxf", 0, 2000, 0, 1500, 0, c.firstCall, false, scale, layout);
            EXPECT_EQ(layout.minimumScale, c.minimum);
            EXPECT_EQ(scale, c.scale);
        }
    // A tick of the box in the dialog works it out again on the same page.
    resetOptionDialogs();
    ok();
    ASSERT_EQ(run("eps").status, 0);
    window().shownDialogs.clear();
    check(1122, true);
    look([&] { EXPECT_EQ(window().openNow->text(1124), "Portrait, printer"); });
    ok();
    ok();
    Result in;
    in.printer = in.plotter = false;
    const Result r = run("dxf", in);
    EXPECT_TRUE(r.plotter);
    EXPECT_FALSE(r.rotated);
    EXPECT_EQ(r.scale, 5000);
    PlotLayout layout;
    int32_t scale = 5000;
    ISOMASS("dxf", 0, 2000, 0, 1500, 0, false, false, scale, layout);
    EXPECT_EQ(layout.plotWidth, 412);
    EXPECT_EQ(layout.plotHeight, 312);
}

// A tick of a box holds the box as ticked, also a tick "on" of a box that
// is on already or "off" of one that is off; like every event of the
// dialog it shows the dialog once more, so the second OK takes it. The
// first call's states: EPS "Write page" and "Centre plot" on and the plan
// of 2000 x 1500 m turned on A4 (the long side 7.6 against the short side
// 10); DXF and HP-GL/2 as the caller hands them in (all off here).
TEST_F(PlotSettings, ATickedBoxIsTakenAsTickedAfterOneMoreShowing) {
    INSTALL.language = 1;
    struct Case {
        std::string kind;
        int32_t box;
        bool on;
        std::function<bool(const Result&)> answer;  // the answer the box gives
    };
    const std::vector<Case> cases = {
        {"eps", 1126, false, [](const Result& r) { return r.optionA; }},
        {"eps", 1126, true, [](const Result& r) { return r.optionA; }},  // on already
        {"eps", 1127, false, [](const Result& r) { return r.optionB; }},
        {"dxf", 1126, true, [](const Result& r) { return r.optionA; }},
        {"dxf", 1127, true, [](const Result& r) { return r.optionB; }},
        {"dxf", 1127, false, [](const Result& r) { return r.optionB; }},  // off already
        {"dxf", 1122, true, [](const Result& r) { return r.plotter; }},
        {"dxf", 1123, true, [](const Result& r) { return r.printer; }},
        {"dxf", 1012, true, [](const Result& r) { return r.save; }},
        {"gl2", 1126, true, [](const Result& r) { return r.optionA; }},
        {"gl2", 1012, true, [](const Result& r) { return r.save; }},
        {"eps", 1125, false, [](const Result& r) { return r.rotated; }},
        {"eps", 1125, true, [](const Result& r) { return r.rotated; }},  // turned already
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + std::to_string(c.box) + (c.on ? " on" : " off"));
        resetOptionDialogs();
        window().shownDialogs.clear();
        check(c.box, c.on);
        look([&] { EXPECT_EQ(window().openNow->checked(c.box), c.on); });
        ok();
        ok();
        Result in;
        in.plotter = c.kind == "gl2";
        in.printer = !in.plotter;
        if (c.kind == "dxf") in.plotter = in.printer = false;
        const Result r = run(c.kind, in);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(window().scriptDone());
        ASSERT_EQ(window().shownDialogs.size(), 2u);
        EXPECT_EQ(window().shownDialogs[1].find(c.box)->checked, c.on);  // shown again as ticked
        EXPECT_EQ(c.answer(r), c.on);
    }
}

// A scripted tick sets a box on or off, however often it comes: "on" twice
// in one showing leaves "Output coordinates" on; in the next export of the
// run it shows the answer kept, and "on" leaves it on, "off" turns it off.
TEST_F(PlotSettings, AScriptedTickSetsTheBoxAndTheRunKeepsIt) {
    INSTALL.language = 1;
    Result in;
    in.plotter = in.printer = false;
    check(1127, true);
    check(1127, true);
    ok();
    ok();
    EXPECT_TRUE(run("dxf", in).optionB);
    bool kept = true;
    for (const bool tick : {true, false, false, true}) {
        SCOPED_TRACE(tick);
        window().shownDialogs.clear();
        check(1127, tick);
        ok();
        ok();
        const Result r = run("dxf", in);
        ASSERT_EQ(window().shownDialogs.size(), 2u);
        EXPECT_EQ(window().shownDialogs[0].find(1127)->checked, kept);  // shown as the run kept it
        EXPECT_EQ(window().shownDialogs[1].find(1127)->checked, tick);
        EXPECT_EQ(r.optionB, tick);
        kept = r.optionB;
    }
}

// A section reaches the dialog with its heights already taken by its
// vertical exaggeration, and the exaggeration in force. A section 1000 m
// long over heights 100 to 110 m at 1:5000: 1000 / 5 = 200 mm across and
// 10 x e / 5 mm up, each with 2 x 6 mm of margin: 212 x 14 mm at e = 1,
// 212 x 32 mm at e = 10 (the heights 1000 to 1100), in the layout and in
// the caption the dialog shows (taken twice, 212 mm up at e = 10): at a
// showing each number in four places, after a paper is picked in the
// dialog written anew with each number in as many places as it needs.
TEST_F(PlotSettings, ASectionsPlotSizeTakesItsExaggerationOnce) {
    struct Case {
        float exaggeration;
        int32_t width, height;
        std::string caption, picked;
    };
    const std::vector<Case> cases = {
        {1.0f, 212, 14, "Cutting frame (Plot dimension: 212x  14)", "Cutting frame (Plot dimension:212x14)"},
        {10.0f, 212, 32, "Cutting frame (Plot dimension: 212x  32)", "Cutting frame (Plot dimension:212x32)"},
    };
    INSTALL.language = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.exaggeration);
        TLV::DRAW.verticalExaggeration = c.exaggeration;
        const double low = 100.0 * c.exaggeration, high = 110.0 * c.exaggeration;
        PlotLayout layout;
        int32_t scale = 5000;
        ISOMASS("eps", 0, 1000, low, high, 0, false, false, scale, layout);
        EXPECT_EQ(scale, 5000);
        EXPECT_EQ(layout.plotWidth, c.width);
        EXPECT_EQ(layout.plotHeight, c.height);
        // The showing after 1:5000 is typed in.
        resetOptionDialogs();
        window().shownDialogs.clear();
        type(1115, "5000");
        select(1117, 4);
        look([&] { EXPECT_EQ(window().openNow->text(1131), c.picked); });
        ok();
        ok();
        Result in;
        in.plotter = false;
        in.printer = true;
        GETISOL(0, 1000, low, high, in, "eps", in.status);
        EXPECT_EQ(in.status, 0);
        EXPECT_EQ(in.scale, 5000);
        ASSERT_FALSE(window().shownDialogs.empty());
        EXPECT_EQ(window().shownDialogs.back().text(1115), "5000");
        EXPECT_EQ(window().shownDialogs.back().text(1131), c.caption);
    }
    TLV::DRAW.verticalExaggeration = 1.0f;
}

TEST_F(PlotSettings, SameValueLayoutsTakeTheLongSide) {
    INSTALL.language = 1;
    ok();
    const Result r = run("eps", Result(), 1000, 1000);
    EXPECT_EQ(window().shownDialogs[0].text(1124), "Landscape, printer");
    EXPECT_TRUE(r.rotated);
}

// The orientation named is the page's the plot takes: the printer's A4
// upright (200 x 263 mm, the short side across) unless rotated, the
// plotter's A0 with the long side across unless rotated. A plan twice as
// wide as high goes across the long side, one twice as high up it; in
// English and German. Each dialog names the medium whose page it lays
// out: the EPS and the shapefiles (a section's too), which have none of
// their own, and the DXF, whose boxes in the medium's place are options
// of its file, the printer's (before, the DXF's read "Landscape" with "rotate 90°" unticked and the
// shapefiles' "Portrait", naming no medium).
TEST_F(PlotSettings, TheOrientationNamedIsThePagesThePlotTakes) {
    struct Case {
        int32_t language;
        std::string kind;
        bool plotter;
        double w, h;
        bool rotated;
        std::string named;
    };
    const std::vector<Case> cases{
        {1, "eps", false, 2000, 1000, true, "Landscape, printer"},
        {1, "eps", false, 1000, 2000, false, "Portrait, printer"},
        {0, "eps", false, 2000, 1000, true, "Querformat, Drucker"},
        {0, "eps", false, 1000, 2000, false, "Hochformat, Drucker"},
        {1, "gl2", true, 2000, 1000, false, "Landscape, plotter"},
        {1, "gl2", true, 1000, 2000, true, "Portrait, plotter"},
        {0, "gl2", true, 2000, 1000, false, "Querformat, Plotter"},
        {1, "gl2", false, 1000, 2000, false, "Portrait, printer"},
        {1, "dxf", true, 2000, 1000, true, "Landscape, printer"},
        {0, "dxf", true, 2000, 1000, true, "Querformat, Drucker"},
        {1, "dxf", false, 1000, 2000, false, "Portrait, printer"},
        {0, "dxf", false, 2000, 1000, true, "Querformat, Drucker"},
        {1, "shp", false, 1000, 2000, false, "Portrait, printer"},
        {1, "shp", false, 2000, 1000, true, "Landscape, printer"},
        {0, "shp", false, 1000, 2000, false, "Hochformat, Drucker"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind + " " + c.named + (c.language == 1 ? " English" : " German"));
        resetOptionDialogs();
        INSTALL.language = c.language;
        window().shownDialogs.clear();
        ok();
        Result in;
        in.plotter = c.plotter;
        in.printer = !c.plotter;
        const Result r = run(c.kind, in, c.w, c.h);
        ASSERT_EQ(r.status, 0);
        ASSERT_EQ(window().shownDialogs.size(), 1u);
        EXPECT_EQ(r.rotated, c.rotated);
        EXPECT_EQ(window().shownDialogs[0].text(1124), c.named);
        // The device boxes of the HP-GL/2 in the language's words, as the
        // orientation names the medium.
        if (c.kind == "gl2") {
            EXPECT_EQ(window().shownDialogs[0].text(1122), "Plotter");
            EXPECT_EQ(window().shownDialogs[0].text(1123), c.language == 1 ? "Printer" : "Drucker");
        }
    }
}

// A section's shapefile at 1:2000 (the plan of 2000 x 1500 m turned,
// 1012 x 762 mm) and A4 chosen: the field keeps 1:2000 until OK, which
// refuses it for the 263 x 200 mm of A4 (the largest scale max(2000 / 251,
// 1500 / 188) = 7.98, 1:8000) in both languages; the scale in force, 1:2000,
// does not fit A4 either, so the dialog comes back with the standard scale
// at or above the smallest, 1:10000, and OK there takes it.
TEST_F(PlotSettings, AShapefileScaleRefusedForASmallerPaperIsSaidInBothLanguages) {
    for (const int32_t language : {1, 2}) {
        SCOPED_TRACE(language);
        resetOptionDialogs();
        INSTALL.language = language;
        window().shownDialogs.clear();
        const size_t before = boxTexts().size();
        select(1117, 5);
        ok();
        look([&] { EXPECT_EQ(window().openNow->text(1115), "10000"); });
        ok();
        Result in;
        in.plotter = false;
        in.printer = true;
        const Result r = run("shp", in);
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(window().scriptDone());
        EXPECT_EQ(window().shownDialogs.size(), 2u);
        EXPECT_EQ(window().shownDialogs[0].text(1115), "2000");
        EXPECT_EQ(r.scale, 10000);
        EXPECT_EQ(r.paper, 4);
        const std::vector<std::string> boxes = boxTexts();
        ASSERT_EQ(boxes.size(), before + 1) << ::testing::PrintToString(boxes);
        EXPECT_TRUE(boxSaid(
                  language == 1 ? "Warning: At 1:2000 the plot of 1012 x 762 mm is refused for the 263 x 200 mm that its "
                                  "paper Format A4 holds; asked again. The largest scale in hundreds that fits is 1:8000."
                                : "Warning: Im Ma\xDFstab 1:2000 wird der Plot mit 1012 x 762 mm f\xFCr die 263 x 200 mm, "
                                  "die sein Papier Format A4 fasst, abgelehnt. Gr\xF6\xDFter passender in Hundertern: "
                                  "1:8000."))
            << boxes.back();
    }
    INSTALL.language = 1;
}

// The HP-GL/2 at 1:5000 of 2000 x 1500 m on the printer's A0, turned as
// it fits best (the long side across): A4 chosen, on whose 263 x 200 mm the
// smallest scale is max(2000 / 251, 1500 / 188) = 7.98, 1:8000, so the
// scale in force no longer fits: the field shows the standard scale
// 1:10000 (the first of 1000, 2000, 5000, 10000, ... at or above 8000) as
// soon as the paper is picked, the dialog comes back with it after OK,
// and OK there takes it; no box says so (what the page says).
TEST_F(PlotSettings, AnHpglScaleThatNoLongerFitsANewPaperComesBackAsTheStandardScale) {
    resetOptionDialogs();
    INSTALL.language = 1;
    window().shownDialogs.clear();
    const size_t before = boxTexts().size();
    std::string shown, picked;
    look([&] { shown = window().openNow->text(1115); });
    select(1117, 5);
    look([&] { picked = window().openNow->text(1115); });
    ok();
    ok();
    Result in;
    in.plotter = false;
    in.printer = true;
    in.scale = 5000;
    in.paper = 0;  // A0: smallest max(2000 / 1143, 1500 / 819) = 1.83, 1:1900
    const Result r = run("gl2", in);
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(window().scriptDone());
    ASSERT_EQ(window().shownDialogs.size(), 2u);
    EXPECT_EQ(shown, "5000");
    EXPECT_EQ(picked, "10000");
    EXPECT_EQ(window().shownDialogs[1].text(1115), "10000");
    EXPECT_EQ(r.scale, 10000);
    EXPECT_EQ(r.paper, 4);
    EXPECT_EQ(boxTexts().size(), before) << ::testing::PrintToString(boxTexts());
}

TEST_F(PlotSettings, CuttingFrame) {
    INSTALL.language = 1;
    // At 25000 the plot is 92 x 72 mm; a frame 1 mm narrower is refused
    // (1 x 1), and the next showing proposes the page size.
    type(1119, "91");
    type(1120, "100");
    ok();
    look([&] {
        EXPECT_EQ(window().openNow->text(1119), " 297");
        EXPECT_EQ(window().openNow->text(1120), " 210");
    });
    type(1119, "150");
    type(1120, "100");
    ok();
    look([&] {});
    ok();
    Result in;
    in.plotter = true;
    in.printer = false;
    in.rotated = false;
    in.paper = 4;
    in.scale = 25000;
    // The first call rotates by the fit: keep the plan square-free by a
    // wide extent, which the long side takes.
    const Result r = run("gl2", in, 2000, 1500);
    EXPECT_EQ(r.status, 0);
    EXPECT_FLOAT_EQ(r.frameWidth, 150.0f);
    EXPECT_FLOAT_EQ(r.frameHeight, 100.0f);
}

}  // namespace
