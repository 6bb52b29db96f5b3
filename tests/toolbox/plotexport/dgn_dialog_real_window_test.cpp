// The DGN export's settings dialog in the real window, under an Xvfb of
// the test's own: in an English and in a German run it shows, and none of
// its labels is cut where the window draws it in its font (the texts
// themselves are dgn_export_test's); Escape cancels it.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "tests/support/plot_export_fixture.h"
#include "tests/support/x_server.h"
#include "toolbox/plotexport/dgnplot.h"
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

TEST_F(DgnDialogRealWindow, EveryLabelFitsInBothLanguages) {
    XServer x((folder() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real dialog is not tested.";
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", x.name().c_str(), 1);
    ASSERT_TRUE(PLATFORM::displayAvailable());
    struct Case {
        int32_t language;
        std::vector<std::string> titles;  // as the window system may hold the caption
    };
    const Case cases[] = {{1, {"Settings for export to DGN"}},
                          {2, {"Einstellungen f\xC3\xBCr DGN-Export", "Einstellungen f\xFCr DGN-Export"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.titles[0]);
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
                EXPECT_TRUE(x.pressAndWaitGone(w, {"Escape"}, (folder() / "xdotool.txt").string()));
            });
            OPTDLG::PlotQuestions q;
            PLOTEXPORT::DGNEXPSETTINGS(4500000.0, 4502500.0, 5600000.0, 5601800.0, q, "dgn", status);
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

}  // namespace
