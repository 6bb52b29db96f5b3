// Fixture of the tool tests on the bundled example's whole run: the
// engine's run (made once, example_run.h) laid into an installation as the
// project "example", its folder entered and a store of 64 MB open, with
// the option dialogs, the plot composition and the display installed; the
// tool's own install() is the test's. position() names a saved file by its
// place in the file selector's list.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "compose_install.h"
#include "display_install.h"
#include "example_run.h"
#include "launcher_fixture.h"
#include "optdlg_install.h"
#include "routine.h"

class ExampleToolFixture : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        std::string error;
        const std::filesystem::path run = EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
        ASSERT_FALSE(run.empty()) << error;
        // The run's folder as a project of an installation (the tools
        // require the installation folder "talveron" in the path).
        installation();
        project_ = root_ / "example";
        std::filesystem::copy(run, project_, std::filesystem::copy_options::recursive);
        enter(project_);
        INSTALL.projectCode = "example";
        openStore(64);
    }

    // The position of the file among the saved files of the prefix.
    int32_t position(const std::string& prefix, const std::string& name) const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(project_ / "save")) {
            const std::string n = e.path().filename().string();
            if (n.starts_with(prefix)) names.push_back(n);
        }
        std::sort(names.begin(), names.end());
        const auto at = std::find(names.begin(), names.end(), name);
        return at == names.end() ? 0 : static_cast<int32_t>(at - names.begin()) + 1;
    }

    std::filesystem::path project_;
};
