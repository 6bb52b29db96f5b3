// Fixture of the input-phase tests: a project folder below an installation
// folder as the current folder (project_fixture.h), the work area and the
// memory store open, every module of the input phase in its start state and
// the console captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "area.h"
#include "caterror.h"
#include "console_capture.h"
#include "dbopen.h"
#include "geodata.h"
#include "geoutil.h"
#include "memalloc.h"
#include "memory.h"
#include "migdata.h"
#include "project_fixture.h"
#include "routine.h"
#include "runsettings.h"
#include "subinp.h"
#include "test_folder.h"
#include "utilit90.h"

class InputFixture : public ::testing::Test {
  public:
    // Every module of the input phase and below in its start state.
    static void resetAll() {
        ERRORLOGMOD::reset();
        UNITS::reset();
        DBASE::reset();
        AREA::reset();
        MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);
        MEMALLOCMOD::reset();
        resetGeotime();
        resetGeowork();
        resetInstallSettings();
        resetFilename();
        resetGeodata();
        resetRunSettings();
        resetSpool();
        resetInputWarnings();
        MIGDATA::reset();
    }

  protected:
    void SetUp() override {
        resetAll();
        project_ = projecttest::writeProject(root_.path(), code_);
        TestFolder::enter(project_);
        resetFilename();
        INSTALL.projectCode = code_;
        int32_t words = 0;
        int32_t status = 0;
        AREAOD(16, words, status);
        ASSERT_EQ(status, 0);
        MEMOPN(words, status);
        ASSERT_EQ(status, 0);
        console_.clear();
    }
    void TearDown() override {
        int32_t status = 0;
        MEMCLS(status);
        AREAREL(status);
        resetAll();
    }
    // Paths of the project.
    std::filesystem::path data(const std::string& name) const { return project_ / "data" / name; }
    std::filesystem::path shared(const std::string& name) const {
        return root_.path() / "talveron" / "database" / name;
    }
    std::filesystem::path saved(const std::string& name) const { return project_ / "save" / name; }
    // Runs the input phase on the rows, with "#run" first so that nothing
    // asks; the traceback, the warning count and the console start empty.
    int32_t runInput(std::vector<projecttest::ControlRow> rows) {
        rows.insert(rows.begin(), projecttest::ControlRow{"#run"});
        control(rows);
        ERRORLOGMOD::reset();
        resetInputWarnings();
        console_.clear();
        int32_t status = 0;
        SUBINP(status);
        return status;
    }
    // A failure as the input shows it: a positive status, the message on
    // the console, the traceback, and no table left open.
    void expectFailure(const char* what, int32_t status, const std::string& message,
                       const std::string& expectedTraceback) const {
        EXPECT_GT(status, 0) << what;
        EXPECT_NE(output().find(message), std::string::npos) << what << output();
        EXPECT_EQ(traceback(), expectedTraceback) << what;
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << what;
    }
    // The control data set of the model.
    void control(const std::vector<projecttest::ControlRow>& rows) {
        projecttest::writeControl(data(code_ + ".dbf"), rows);
    }

    std::string output() const { return console_.output(); }
    // The traceback entries, upper case and trimmed, joined by "|".
    static std::string traceback() {
        std::string t;
        for (const auto& e : ERRORLOGMOD::state().traceback) {
            const size_t end = e.find_last_not_of(' ');
            if (end != std::string::npos) t += e.substr(0, end + 1) + "|";
        }
        return t;
    }
    // The keywords of the spool table up to "#eof", trimmed.
    static std::vector<std::string> spoolKeywords() {
        std::vector<std::string> keys;
        for (int32_t k = 1; k <= SPOOL_COUNT; ++k) {
            std::string key = SPOOL_TABLE[static_cast<size_t>(k)].keyword;
            key.erase(key.find_last_not_of(' ') + 1);
            keys.push_back(key);
        }
        return keys;
    }
    // Number of times a text occurs in the console output.
    size_t occurrences(const std::string& text) const {
        size_t count = 0;
        const std::string out = output();
        for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++count;
        return count;
    }

    std::string code_ = "demo";
    TestFolder root_{"input"};
    std::filesystem::path project_;
    ConsoleCapture console_;
};
