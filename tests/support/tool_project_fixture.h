// Fixture of the tool tests: an installation with the project proj1 as the
// current project, its folder entered.
#pragma once

#include <filesystem>

#include <string>

#include "launcher_fixture.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"

class ToolProjectFixture : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        installation();
        folder_ = project("proj1");
        enter(folder_);
        INSTALL.projectCode = "proj1";
    }
    // The folder a key of the project's catalogue names (geoout, geotmp).
    std::filesystem::path projectFolder(const std::string& key) {
        std::string folder;
        int32_t status = 0;
        EXPECT_TRUE(TLV::folderOf(key, folder, status)) << key;
        return folder;
    }
    std::filesystem::path folder_;
};
