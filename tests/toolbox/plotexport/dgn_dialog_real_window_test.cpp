// The DGN export's settings dialog and the plot settings dialog (its
// orientation label) in the real window, under an Xvfb of the test's own:
// in an English and in a German run each shows, and none of its labels is
// cut where the window draws it in its font (the texts themselves are
// dgn_export_test's and getisol_test's); Escape cancels it.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string_view>
#include <thread>

#include "tests/support/plot_export_fixture.h"
#include "tests/support/scoped_variable.h"
#include "tests/support/x_server.h"
#include "toolbox/plotexport/dgnplot.h"
#include "toolbox/dialog/getisol.h"
#include "toolbox/dialog/optdlg_state.h"
#include "toolbox/platform/plt_fltk.h"
#include "tests/support/x_leak_suppressions.h"
#include "toolbox/dialog/optdlg_common.h"

namespace {

using xtest::XServer;

class DgnDialogRealWindow : public PlotExportFixture {
  protected:
    void SetUp() override {
        PlotExportFixture::SetUp();
        PLATFORM::reset();
        PLOTEXPORT::DGNSETTINGS.folder = folder().string() + "/";
    }
    void TearDown() override {
        PLATFORM::reset();
        PlotExportFixture::TearDown();
    }
};

// Each dialog of the cases in the real window: shown under one of its
// titles (as the window system may hold the caption), no label cut,
// cancelled by Escape (status -1).
struct DialogCase {
    int32_t language;
    std::vector<std::string> titles;
    std::function<void(int32_t& status)> show;
};

void expectEveryLabelFits(XServer& x, const std::filesystem::path& folder, const std::vector<DialogCase>& cases) {
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", x.name().c_str(), 1);
    ASSERT_TRUE(PLATFORM::displayAvailable());
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.titles[0] + (c.language == 1 ? " English" : " German"));
        INSTALL.language = c.language;
        bool shown = false;
        std::vector<std::string> cut = {"(not looked at)"};
        int32_t status = 0;
        const int result = PLATFORM::runInWindow([&] {
            std::thread helper([&] {
                Window w = 0;
                xtest::waitUntil([&] {
                    for (const std::string& t : c.titles)
                        if (w == 0) w = x.find(t);
                    return w != 0 && x.viewable(w);
                });
                shown = w != 0 && x.viewable(w);
                if (!shown) return;
                cut = PLATFORM::cutDialogLabels();
                EXPECT_TRUE(x.pressAndWaitGone(w, {"Escape"}, (folder / "xdotool.txt").string()));
            });
            c.show(status);
            helper.join();
            return 3;
        });
        EXPECT_EQ(result, 3);
        EXPECT_TRUE(shown) << "no window " << c.titles[0];
        EXPECT_EQ(cut, std::vector<std::string>{});
        EXPECT_EQ(status, -1);
    }
    INSTALL.language = 1;
    if (saved.empty()) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", saved.c_str(), 1);
    }
}

TEST_F(DgnDialogRealWindow, EveryLabelFitsInBothLanguages) {
    XServer x((folder() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real dialog is not tested.";
    const auto dgn = [](int32_t& status) {
        OPTDLG::PlotQuestions q;
        PLOTEXPORT::DGNEXPSETTINGS(4500000.0, 4502500.0, 5600000.0, 5601800.0, q, "dgn", status);
    };
    expectEveryLabelFits(x, folder(),
                         {{1, {"Settings for export to DGN"}, dgn},
                          {2, {"Einstellungen f\xC3\xBCr DGN-Export", "Einstellungen f\xFCr DGN-Export"}, dgn}});
}

// The plot settings dialog's label of the page and its medium ("Landscape,
// plotter", German "Querformat, Plotter"; "Querformat, Drucker" the
// longest) fits its place, in the DXF dialog and the shapefiles'.
TEST_F(DgnDialogRealWindow, ThePlotSettingsOrientationLabelFitsInBothLanguages) {
    XServer x((folder() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real dialog is not tested.";
    const auto settings = [](std::string_view kind, bool plotter) {
        return [kind, plotter](int32_t& status) {
            OPTDLG::resetOptionDialogs();
            OPTDLG::PlotQuestions q;
            q.paper = 4;
            q.characterHeight = 1.75f;
            q.plotter = plotter;
            q.printer = !plotter;
            OPTDLG::GETISOL(0.0, 2000.0, 0.0, 1000.0, q, kind, status);
        };
    };
    std::vector<DialogCase> cases;
    for (const auto& [kind, plotter] : {std::pair<std::string_view, bool>{"dxf", true}, {"dxf", false}, {"shp", false}}) {
        cases.push_back({1, {"Input"}, settings(kind, plotter)});
        cases.push_back({2, {"Eingabe"}, settings(kind, plotter)});
    }
    expectEveryLabelFits(x, folder(), cases);
}

// The pixels of the scale caption's line in the group box 1118 of the plot
// settings dialog (x 10, y 10, 520 wide), inside its frame and above the
// scale and height fields (y 36), of the dialog shown under one of the
// titles while show runs; act runs on the drawn dialog before the look
// and is then waited on to change that line. Escape ends the dialog.
PLATFORM::Raster captionLine(XServer& x, const std::filesystem::path& folder, const std::vector<std::string>& titles,
                             const std::function<void()>& show, const std::function<void(Window)>& act = {}) {
    constexpr int kLeft = 13, kTop = 13, kWidth = 514, kHeight = 22;
    PLATFORM::Raster line;
    const int result = PLATFORM::runInWindow([&] {
        std::thread helper([&] {
            Window w = 0;
            xtest::waitUntil([&] {
                for (const std::string& t : titles)
                    if (w == 0) w = x.find(t);
                return w != 0 && x.viewable(w);
            });
            if (w == 0 || !x.viewable(w)) return;
            x.waitDrawn(w);
            const PLATFORM::Raster first = x.capture(w, kLeft, kTop, kWidth, kHeight);
            if (act) {
                act(w);
                x.waitChanged(w, kLeft, kTop, first);
            }
            line = x.waitSettled(w, kLeft, kTop, kWidth, kHeight, [](const PLATFORM::Raster&) { return true; });
            EXPECT_TRUE(x.pressAndWaitGone(w, {"Escape"}, (folder / "xdotool.txt").string()));
        });
        show();
        helper.join();
        return 3;
    });
    EXPECT_EQ(result, 3);
    return line;
}

// After a paper is picked from the list (Format A2, the third line, of the
// list at x 10, y 158) the scale caption is written anew, by hand " Scale
// 1:", 29 blanks and "Character height in mm" (German "Maßstab  1:", 31
// blanks, "Schrifthöhe in mm"), where the dialog first showed it with 16
// (25) blanks. Its line then holds that caption alone, pixel for pixel as
// a fresh dialog of the template shows it: before, the frame of the group
// box, which draws no background, kept the first caption under the new one
// until the window was drawn whole. The line is not blank, and the pick
// changed it.
TEST_F(DgnDialogRealWindow, TheScaleCaptionStandsOnceAfterAPaperIsPicked) {
    XServer x((folder() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real dialog is not tested.";
    const ScopedVariable display("DISPLAY", x.name().c_str());
    ASSERT_TRUE(PLATFORM::displayAvailable());
    struct CaptionCase {
        int32_t language;
        std::string kind, title, caption;
    };
    const std::vector<CaptionCase> cases = {
        {1, "shp", "Input", " Scale 1:" + std::string(29, ' ') + "Character height in mm"},
        {2, "shp", "Eingabe", "Ma\xDFstab  1:" + std::string(31, ' ') + "Schrifth\xF6he in mm"},
        {1, "dxf", "Input", " Scale 1:" + std::string(29, ' ') + "Character height in mm"}};
    for (const CaptionCase& c : cases) {
        SCOPED_TRACE(c.kind + (c.language == 1 ? " English" : " German"));
        INSTALL.language = c.language;
        PLATFORM::Raster shown;
        int32_t status = 0;
        const PLATFORM::Raster picked = captionLine(
            x, folder(), {c.title},
            [&] {
                OPTDLG::resetOptionDialogs();
                OPTDLG::PlotQuestions q;
                q.paper = 4;
                q.characterHeight = 1.75f;
                OPTDLG::GETISOL(0.0, 2000.0, 0.0, 1000.0, q, c.kind, status);
            },
            [&](Window w) {
                shown = x.capture(w, 13, 13, 514, 22);
                EXPECT_TRUE(x.clickAndWaitChange(w, 50, 200, (folder() / "xdotool.txt").string()));
            });
        EXPECT_EQ(status, -1);
        const PLATFORM::Raster fresh = captionLine(x, folder(), {c.title}, [&] {
            auto d = OPTDLG::create(c.language == 1 ? 222 : 122);
            ASSERT_NE(d, nullptr);
            d->setText(1118, c.caption);
            EXPECT_EQ(d->run(), PLATFORM::kCancel);
        });
        ASSERT_GT(fresh.width(), 0);
        ASSERT_GT(picked.width(), 0);
        const PLATFORM::Pixel ground = fresh.at(0, 0);
        const auto written = std::count_if(fresh.pixels().begin(), fresh.pixels().end(),
                                           [&](PLATFORM::Pixel p) { return p != ground; });
        EXPECT_GT(written, 100) << "the fresh dialog's caption line is blank";
        EXPECT_NE(shown, picked) << "the pick did not write the caption anew";
        int64_t differing = 0;
        for (size_t k = 0; k < fresh.pixels().size(); ++k)
            if (fresh.pixels()[k] != picked.pixels()[k]) ++differing;
        EXPECT_EQ(differing, 0) << "pixels of the caption line unlike the fresh dialog's";
    }
    INSTALL.language = 1;
}

}  // namespace
