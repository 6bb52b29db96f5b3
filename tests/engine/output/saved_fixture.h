// Fixture of the saved-run tests: a small model discretised and assembled by
// the build itself in a project folder whose file-name table names the save
// folder, the arrays a run leaves, and the reading back of a saved file
// through the memory store.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "tests/support/console_capture.h"
#include "foundation/register/current_interval.h"
#include "foundation/register/model_time.h"
#include "output_fixture.h"
#include "engine/output/output_hooks.h"
#include "engine/flow/subrun_work.h"
#include "tests/support/test_folder.h"
#include "tests/support/traceback_names.h"
#include "engine/input/well_geometry.h"

class SavedRunFixture : public OutputFixture {
  protected:
    void SetUp() override {
        OutputFixture::SetUp();
        home_ = tempDir();
        save_ = home_ / "save";
        result_ = home_ / "result";
        // The data folder holds no parameter tables: the initial state
        // writes none back.
        std::filesystem::create_directories(home_ / "data");
        writeContent(home_ / "filname", "geosav   " + home_.string() + "/\ngeoout   " + home_.string() +
                                            "/\ngeodbs   " + (home_ / "data").string() + "\n");
        resetFilename();
        std::filesystem::create_directories(save_);
        std::filesystem::create_directories(result_);
        INSTALL.binaryArrayFiles = true;
        INSTALL.projectCode = "proj    ";
        MODEL_TIME.timeUnit = 4;
        MODEL_TIME.tolerance = 864.0f;
        // Without transport and initial densities the run is a tracer run.
        RUN.control.transport.tracer = 1;
    }
    void TearDown() override {
        OUTPUT_SERVICES = OutputServices{};
        OutputFixture::TearDown();
    }

    // A model of m x n x l cells, discretised, its element parameters
    // assembled, a time list of the given days and the results of a run:
    // heads, velocities, densities, head extremes.
    void model(int32_t m, int32_t n, int32_t l, const std::vector<float>& days = {0.0f, 365.0f, 730.0f}) {
        grid(m, n, l);
        discretise();
        ASSERT_EQ(pavier(), 0) << output();
        std::vector<float> times;
        for (const float d : days) times.push_back(d * 86400.0f);
        writeReals("contim", times);
        volumeReals("sovh", [](int32_t v, int32_t) { return 5.0f + 0.25f * static_cast<float>(v); });
        volumeReals("sovvx", [](int32_t v, int32_t) { return 1e-6f * static_cast<float>(v); });
        volumeReals("sovvy", [](int32_t v, int32_t) { return -2e-6f * static_cast<float>(v); });
        volumeReals("sovvz", [](int32_t v, int32_t) { return 3e-7f * static_cast<float>(v); });
        volumeReals("trarho", [](int32_t v, int32_t) { return 1000.0f + static_cast<float>(v); });
    }

    // The boundary entries of a model of 3 x 1 x 2 cells: two boundary nodes
    // in columns 1 and 3 of layer 1, a well of the two volumes of column 2
    // (its first filter at x, y) and a lake of those of column 3.
    void nodesWellAndLake(float x, float y, const std::string& wellName) {
        BOUNDARY_COUNTS.ns = 2;
        BOUNDARY_COUNTS.nw = 1;
        BOUNDARY_COUNTS.nl = 1;
        names("georbn", {"rnd 1 1 1", "rnd 3 1 1", "brn 2 1 1", "see 3 1 2"}, 12);
        writeInts("bgvnrb", {2, 2});
        writeInts("bgvinl",
                  {volumeOf(0, 2, 1, 1), volumeOf(0, 2, 1, 2), volumeOf(0, 3, 1, 1), volumeOf(0, 3, 1, 2)});
        writeInts("ravinr", {volumeOf(0, 1, 1, 1), volumeOf(0, 3, 1, 1)});
        allocateWellGeometry(1);
        WellGeometry& w = WELL_GEOMETRY.records[0];
        w.x[0] = x;
        w.y[0] = y;
        w.name = FIXEDTEXT::fit(wellName, 16);
    }

    // The interval of a call: rows r to r + 1 of the time list (days).
    void interval(int32_t row, float startDay, float endDay) {
        CURRENT_INTERVAL.row = row;
        CURRENT_INTERVAL.t1 = startDay * 86400.0f;
        CURRENT_INTERVAL.t2 = endDay * 86400.0f;
    }

    // The files of the save folder, sorted.
    std::vector<std::string> saved() const { return entriesOf(save_); }
    static std::vector<std::string> entriesOf(const std::filesystem::path& folder) {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // Reads a saved file back through the memory store: the name of the
    // array it defines (8 characters, trailing blanks removed) and its
    // bytes as 4-byte words (two for a double).
    struct Loaded {
        std::string name;
        std::vector<int32_t> words;
        std::array<int32_t, 4> dims{};
    };
    Loaded load(const std::string& file) {
        Loaded l;
        std::string name;
        int32_t status = 0;
        MEMIN(name, (save_ / file).string(), status);
        EXPECT_EQ(status, 0) << file << output();
        if (status != 0) return l;
        l.name = FIXEDTEXT::trimRight(name);
        const int32_t index = MEMNR(l.name);
        const auto& e = MEMORYMOD::entry(index);
        std::vector<std::byte> bytes(static_cast<size_t>(e.byteCount()));
        MEMRW(MEMORYMOD::pool(), bytes, index, 1, e.typeCode(), status);
        EXPECT_EQ(status, 0) << file;
        l.words.resize(bytes.size() / 4);
        std::memcpy(l.words.data(), bytes.data(), 4 * l.words.size());
        l.dims = dims(l.name);
        return l;
    }
    // The 4-byte words of a named array of the run.
    std::vector<int32_t> words(const std::string& name) { return ints(name); }
    // Every listed file holds the array of the run under its name.
    void expectSaved(const std::vector<std::pair<std::string, std::string>>& files) {
        for (const auto& [file, array] : files) {
            const std::vector<int32_t> held = words(array);
            const Loaded l = load(file);
            EXPECT_EQ(l.name, array) << file;
            EXPECT_EQ(l.words, held) << file;
        }
    }

    std::filesystem::path home_, save_, result_;
};
