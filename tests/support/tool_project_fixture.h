// Fixture of the tool tests: an installation with the project proj1 as the
// current project, its folder entered.
#pragma once

#include <filesystem>

#include "launcher_fixture.h"
#include "routine.h"

class ToolProjectFixture : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        folder_ = project("proj1");
        enter(folder_);
        INSTALL.projectCode = "proj1";
    }
    std::filesystem::path folder_;
};
