// Fixture of the option dialogs' tests: the launcher's fixture with the
// option dialogs installed, their memory in its start state, and a folder
// of its own for settings files.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "launcher_fixture.h"
#include "toolbox/dialog/optdlg_install.h"
#include "toolbox/dialog/optdlg_state.h"
#include "test_folder.h"

class OptionDialogFixture : public LauncherFixture {
  protected:
    void SetUp() override {
        LauncherFixture::SetUp();
        OPTDLG::install();
        OPTDLG::resetOptionDialogs();
        folder_ = std::make_unique<TestFolder>("optdlg");
    }
    void TearDown() override {
        folder_.reset();
        LauncherFixture::TearDown();
    }
    std::filesystem::path dir() const { return folder_->path(); }
    static std::string slurp(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void put(const std::filesystem::path& p, const std::string& bytes) {
        std::ofstream out(p, std::ios::binary);
        out << bytes;
    }
    // The dialogs shown so far, and the last of them.
    const PLATFORM::HeadlessWindow::ShownDialog& lastShown() { return window().shownDialogs.back(); }

    std::unique_ptr<TestFolder> folder_;
};
