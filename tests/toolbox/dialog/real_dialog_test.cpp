// The contour-output options dialog in the real window: under an Xvfb of
// the test's own the dialog is shown by the interactive backend in the
// window's thread, built from its table of controls; Return takes it with
// OK (and the settings file is written, as none was there), Escape cancels
// the next one.
//
// The test is skipped only when no X server can be started at all.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "toolbox/dialog/getisof.h"
#include "tests/support/optdlg_fixture.h"
#include "toolbox/platform/plt_fltk.h"
#include "tests/support/x_server.h"
#include "tests/support/x_leak_suppressions.h"

namespace {

using namespace std::chrono_literals;
using xtest::XServer;

class RealDialog : public OptionDialogFixture {
  protected:
    void SetUp() override {
        OptionDialogFixture::SetUp();
        PLATFORM::reset();
    }
    void TearDown() override {
        PLATFORM::reset();
        OptionDialogFixture::TearDown();
    }
    // Waits for the window of the title, then gives it the focus and
    // presses the key until the window has gone.
    void answer(XServer& x, const std::string& title, const std::string& key) {
        const Window w = x.waitForWindow(title);
        ASSERT_TRUE(w != 0 && x.viewable(w)) << "no window " << title;
        EXPECT_TRUE(x.pressAndWaitGone(w, {key}, (dir() / "xdotool.txt").string())) << title << " still shown";
    }
};

TEST_F(RealDialog, ContourOutputOptionsInTheWindow) {
    XServer x((dir() / "xvfb.txt").string());
    if (x.display() == nullptr) GTEST_SKIP() << "No X server could be started (Xvfb); the real dialog is not tested.";
    const char* previous = std::getenv("DISPLAY");
    const std::string saved = previous != nullptr ? previous : "";
    setenv("DISPLAY", x.name().c_str(), 1);
    ASSERT_TRUE(PLATFORM::displayAvailable());
    INSTALL.language = 1;
    std::filesystem::create_directories(dir() / "isoline");
    const std::string path = (dir() / "isoline" / "isoline.cfg").string();
    const std::vector<std::string> dims{"m NHN ", "m HN  "};
    int32_t first = 9, second = 9;
    OPTDLG::IsolineSettings a, b;
    const int result = PLATFORM::runInWindow([&] {
        a.dimension = "m NHN     ";
        a.arrowLength = 250.0f;
        a.arrowSpacing = 500.0f;
        std::thread helper([&] { answer(x, "Options for contour line output", "Return"); });
        OPTDLG::GETISOF(path, dims, 2, a, first);
        helper.join();
        b = a;
        helper = std::thread([&] { answer(x, "Options for contour line output", "Escape"); });
        OPTDLG::GETISOF(path, dims, 2, b, second);
        helper.join();
        return 3;
    });
    if (saved.empty()) {
        unsetenv("DISPLAY");
    } else {
        setenv("DISPLAY", saved.c_str(), 1);
    }
    EXPECT_EQ(result, 3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, -1);
    EXPECT_EQ(a.lineColour, 4);
    EXPECT_EQ(a.velocityKind, 3);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_NE(slurp(path).find("yes     Output contour lines"), std::string::npos);
}

}  // namespace
