// Fixture of the input-phase tests: a project folder below an installation
// folder as the current folder (project_fixture.h), the work area and the
// memory store open, every module of the input phase in its start state and
// the console captured.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/base/caterror.h"
#include "console_capture.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memalloc.h"
#include "foundation/store/memory.h"
#include "engine/input/migdata.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "project_fixture.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "engine/input/subinp.h"
#include "engine/input/subinp_grid.h"
#include "foundation/base/subsystem.h"
#include "test_folder.h"
#include "text_count.h"
#include "foundation/base/utilit90.h"

class InputFixture : public ::testing::Test {
  public:
    // Every module that the test links in its start state (the registry's
    // order: the records, then the open tables and the protocol, the store,
    // the work area and the file units), the store with the engine's
    // capacities.
    static void resetAll() {
        SUBSYSTEM::resetAll();
        MEMORYMOD::configure(MEMORYMOD::kEngineCapacities);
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
    // A global grid of m x n x l cells with magnifier k, which divides the
    // main-grid cell (column, row, layer) into nx x ny x nz cells; count is
    // the highest magnifier number (the others below it are not defined).
    static void gridWithMagnifier(int32_t m, int32_t n, int32_t l, int32_t count, int32_t k,
                                  std::array<int32_t, 3> cell, int32_t nx, int32_t ny, int32_t nz) {
        MODEL_SPOOL.m = m;
        MODEL_SPOOL.n = n;
        MODEL_SPOOL.l = l;
        MAGNIFIERS.count = count;
        MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
        r.lucode = magnifierCode(k);
        r.i1 = r.i2 = cell[0];
        r.j1 = r.j2 = cell[1];
        r.k1 = r.k2 = cell[2];
        r.iteil = r.nxlu = nx;
        r.jteil = r.nylu = ny;
        r.kteil = r.nzlu = nz;
    }
    // A sub-model run restricted to columns 1 to i2, rows 1 to j2 and
    // layers 1 to k2; with on false a run without a model section.
    static void subModel(bool on, int32_t i2, int32_t j2, int32_t k2) {
        MODEL_SECTION = ModelSection{};
        if (!on) return;
        MODEL_SECTION.subModel = true;
        MODEL_SECTION.i2 = i2;
        MODEL_SECTION.j2 = j2;
        MODEL_SECTION.k2 = k2;
    }
    // Whether the warning of a row is on the console with its record line,
    // or (message empty) no warning at all.
    void expectRowWarning(const std::string& what, const std::string& message) const {
        if (message.empty()) {
            EXPECT_EQ(output().find("Warning"), std::string::npos) << what << output();
            return;
        }
        EXPECT_EQ(occurrences(message), 1u) << what << output();
        EXPECT_NE(output().find("Record: "), std::string::npos) << what;
    }
    // A spool table of one entry (and "#eof"): the keyword with its switch
    // and its table of the data folder; the model spool's folders are the
    // project's. Returns the entry (index 1). The traceback and the console
    // start empty.
    SpoolEntry& oneEntry(const std::string& keyword, const std::string& table, const std::string& sw = "r ") {
        MODEL_SPOOL.dataFolder = (project_ / "data").string();
        MODEL_SPOOL.sharedFolder = MODEL_SPOOL.dataFolder;
        resetSpool();
        SpoolEntry& e = SPOOL_TABLE[1];
        e.keyword = FIXEDTEXT::fit(keyword, 15);
        e.sw = sw;
        e.table = FIXEDTEXT::fit(table, 12);
        SPOOL_TABLE[2].keyword = FIXEDTEXT::fit("#eof", 15);
        SPOOL_COUNT = 2;
        ERRORLOGMOD::reset();
        console_.clear();
        return e;
    }
    // Runs the input phase on the rows, with "#run" first so that nothing
    // asks; the traceback, the warning count and the console start empty.
    // With standIns, the arrays of the grid that the consolidation after the
    // walk looks for stand in the work area (one element each), as if grid
    // tables had been read, so that a project without them reads without
    // those warnings.
    int32_t runInput(std::vector<projecttest::ControlRow> rows, bool standIns = true) {
        rows.insert(rows.begin(), projecttest::ControlRow{"#run"});
        control(rows);
        return runWritten(standIns);
    }
    // The same with the control data set as the test wrote it.
    int32_t runWritten(bool standIns = true) {
        for (const char* name : {"geodx", "geody", "geoz", "geom", "geokf", "geoh"}) {
            int32_t index = 0;
            int32_t status = 0;
            if (standIns && MEMNR(name) == 0) MEMDEF(name, 4, 4, 1, 0, 0, 0, index, status);
        }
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
    // Makes spool entry 1 the entry of keyword with its table (in the data
    // folder, or with inShared in the shared database folder), as the walk
    // hands it to a reader, and returns its index.
    int32_t tableEntry(const std::string& keyword, const std::string& table, bool inShared = false) {
        MODEL_SPOOL.dataFolder = (project_ / "data").string();
        MODEL_SPOOL.sharedFolder = shared("").parent_path().string();
        SpoolEntry& e = SPOOL_TABLE[1];
        e.keyword = keyword7(keyword) + std::string(8, ' ');
        e.sw = inShared ? "p " : "r ";
        e.table = table;
        e.table.resize(12, ' ');
        SPOOL_TABLE[2].keyword = std::string("#eof") + std::string(11, ' ');
        SPOOL_COUNT = 2;
        return 1;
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
    // A named array, empty when it does not exist.
    static std::vector<float> reals(const std::string& name) {
        std::vector<float> v;
        int32_t status = 0;
        readReals(name, v, status);
        return v;
    }
    static std::vector<int32_t> integers(const std::string& name) {
        std::vector<int32_t> v;
        int32_t status = 0;
        readIntegers(name, v, status);
        return v;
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
    size_t occurrences(const std::string& text) const { return occurrencesIn(output(), text); }

    std::string code_ = "demo";
    TestFolder root_{"input"};
    std::filesystem::path project_;
    ConsoleCapture console_;
};
