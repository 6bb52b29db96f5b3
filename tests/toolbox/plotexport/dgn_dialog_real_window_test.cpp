// The DGN export's settings dialog and the plot settings dialog (its
// orientation label) in the real window, under an Xvfb of the test's own:
// in an English and in a German run each shows, and none of its labels is
// cut where the window draws it in its font (the texts themselves are
// dgn_export_test's and getisol_test's); Escape cancels it.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string_view>
#include <thread>

#include "tests/support/plot_export_fixture.h"
#include "tests/support/x_server.h"
#include "toolbox/plotexport/dgnplot.h"
#include "toolbox/dialog/getisol.h"
#include "toolbox/dialog/optdlg_state.h"
#include "toolbox/platform/plt_fltk.h"
#include "tests/support/x_leak_suppressions.h"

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

}  // namespace
