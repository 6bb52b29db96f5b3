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

#include "toolbox/compose/compose_install.h"
#include "toolbox/display/display_install.h"
#include "example_run.h"
#include "launcher_fixture.h"
#include "toolbox/dialog/optdlg_install.h"
#include "foundation/base/routine.h"

class ExampleToolFixture : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        OPTDLG::install();
        COMPOSE::install();
        DISPLAY::install();
        std::string error;
        const std::filesystem::path run = theRun(error);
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

    // The contour tool's dialogs up to the map of the saved heads of 1 July
    // 2020 (the isoline type given, the heads themselves, the whole model,
    // the options as they are) in the lower aquifer (MGWL 3), the levels
    // every 0.25 m from 96 m to 100 m.
    void scriptHeadsMapOfTheLowerAquifer(int32_t headsType) { scriptHeadsMap(headsType, 3, "96", "100", "0.25"); }
    // The same script for the aquifer (MGWL) and levels given.
    void scriptHeadsMap(int32_t headsType, int32_t aquifer, const std::string& lowest, const std::string& highest,
                        const std::string& step) {
        select(1082, headsType);
        ok();
        select(1053, position("h", "h_202007.01"));
        ok();
        ok();
        select(1106, 1);
        ok();
        ok();
        select(1106, aquifer);
        ok();
        type(10841, lowest);
        type(1085, highest);
        type(1086, step);
        ok();
    }

    // The finished run the tool works on: the example's own, or a variant
    // of it (EXAMPLERUN::variantRun) of a fixture that changes its model.
    virtual std::filesystem::path theRun(std::string& error) {
        return EXAMPLERUN::exampleRun(VELDRA_PROGRAM, EXAMPLE_PROJECT, error);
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
