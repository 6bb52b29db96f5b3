// The result output driver: a transient run of a small model through the
// initial state and three output times, whose saved arrays, gauge and
// boundary values, import-flow tables and hydrograph files read back to the
// run's own values at the output times its masks select; the marker of the
// engine's turn gone after the run and after a failed output; the save
// decision; the initial state; contour, result-table and statistics
// requests; and the console dialogue.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/boundary_coordinates.h"
#include "engine/input/contour_jobs.h"
#include "engine/modelbuild/initial_output.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/messstellen.h"
#include "engine/output/output.h"
#include "engine/output/output_gangline.h"
#include "engine/output/output_hooks.h"
#include "engine/input/output_masks.h"
#include "engine/output/output_run.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "saved_fixture.h"
#include "engine/input/statistics_spans.h"
#include "foundation/base/utilit90.h"

namespace {

namespace fs = std::filesystem;

constexpr float kDay = 86400.0f;

class Driver : public SavedRunFixture {
  protected:
    void SetUp() override {
        SavedRunFixture::SetUp();
        HYDROTURN::WAIT.stepMilliseconds = 1;
        resetHydrographWriter();
        model(3, 1, 2, {0.0f, 10.0f, 20.0f, 30.0f});
        interval(0, 0.0f, 0.0f);
    }

    // Two named boundary nodes, a well of two elements and a lake reaching
    // both layers (four boundary entries), with the hydrograph arrays of
    // their series and hydrograph times at every output time.
    void boundaries() {
        nodesWellAndLake(15.0f, 5.0f, "Brunnen");
        BOUNDARY_COORDINATES.allocated = true;
        BOUNDARY_COORDINATES.records = {{1.0f, 2.0f, "Pegel           "}, {3.0f, 4.0f, std::string(16, ' ')}};
        writeReals("geobgh", {7.0f, 6.5f});
        writeInts("georbg", std::vector<int32_t>(3 * 4, 0), 3, 4);
        writeReals("geotg", reals("contim"));
        writeReals("geoh96", std::vector<float>(8, -1.0e38f), 4, 2);
        writeReals("geoq96", std::vector<float>(8, -1.0e38f), 4, 2);
        doubles("geobil96", std::vector<double>(12, 0.0), 6, 1, 2);
    }

    // The run's values at output time k: heads, velocities and extremes of
    // the volumes, heads and flows of the boundary entries.
    float head(int32_t v, int32_t k) const {
        return 20.0f + static_cast<float>(k) + 0.125f * static_cast<float>(v);
    }
    float entryHead(int32_t i, int32_t k) const {
        return 10.0f * static_cast<float>(i) + 0.37f * static_cast<float>(k);
    }
    float entryFlow(int32_t i, int32_t k) const {
        return 1.0e-3f * static_cast<float>(i) - 2.5e-4f * static_cast<float>(k);
    }
    void step(int32_t k) {
        const std::vector<float> days = {0.0f, 10.0f, 20.0f, 30.0f};
        interval(k - 1, days[static_cast<size_t>(k - 2)], days[static_cast<size_t>(k - 1)]);
        volumeReals("sovh", [&](int32_t v, int32_t) { return head(v, k); });
        volumeReals("sovvx", [&](int32_t v, int32_t) { return 1.0e-6f * static_cast<float>(v * k); });
        volumeReals("sovvz", [&](int32_t v, int32_t) { return -3.0e-7f * static_cast<float>(v + k); });
        volumeReals("pavhmin", [&](int32_t v, int32_t) { return head(v, 2); });
        volumeReals("pavhmax", [&](int32_t v, int32_t) { return head(v, k); });
        volumeReals("pavhqu", [&](int32_t v, int32_t) { return 0.5f * (head(v, 2) + head(v, k)); });
        if (!exists("georbn")) return;
        std::vector<float> h, q;
        for (int32_t i = 1; i <= 4; ++i) {
            h.push_back(entryHead(i, k));
            q.push_back(entryFlow(i, k));
        }
        writeReals("sovhr", h);
        writeReals("sovvr", q);
    }

    int32_t output(bool initial) {
        ERRORLOGMOD::reset();
        INITIAL_OUTPUT = initial;
        int32_t status = -1;
        OUTPUT(status);
        return status;
    }
    std::string console() { return SavedRunFixture::output(); }

    // The save mask of the run: switch 1 of each output time's column.
    void saveMask(const std::vector<bool>& save) {
        SAVE_MASK.allocated = true;  // the save mask that the build made the array of
        std::vector<std::byte> bytes(6 * save.size(), std::byte{0});
        for (size_t j = 0; j < save.size(); ++j) bytes[6 * j] = std::byte{save[j] ? uint8_t{1} : uint8_t{0}};
        const int32_t index = define("smaske", kLogical, 1, 6, static_cast<int32_t>(save.size()));
        int32_t status = 0;
        MEMRW(MEMORYMOD::pool(), bytes, index, 2, kLogical, status);
        ASSERT_EQ(status, 0);
    }

    // The records of a saved gauge file, four reals each.
    std::vector<std::array<float, 4>> records(const std::string& file) {
        const Loaded l = load(file);
        EXPECT_EQ(l.name, "isosave");
        std::vector<std::array<float, 4>> out;
        for (size_t r = 0; r + 3 < l.words.size(); r += 4)
            out.push_back({SUBRUNWORK::realWord(l.words[r]), SUBRUNWORK::realWord(l.words[r + 1]),
                           SUBRUNWORK::realWord(l.words[r + 2]), SUBRUNWORK::realWord(l.words[r + 3])});
        return out;
    }
    // The value of the import-flow file's line 1 + j.
    double importFlow(const std::string& file, size_t j) {
        std::istringstream in(fileContent(result_ / file));
        std::string line;
        for (size_t k = 0; k <= j; ++k) std::getline(in, line);
        return std::stod(line.substr(14, 13));
    }
    std::string marker() { return GANGTURN::markerFolder() + "veldra.inf"; }
};

// The masks select output times 2 (its save switch) and 4 (the save-time
// list); output time 3 is neither. Every saved array reads back to the
// run's array of its time, the gauge file holds the well's and the lake's
// values, the import-flow table the flow of the imported node, and the
// hydrograph files every output time's heads; the engine's marker is gone.
TEST_F(Driver, TransientRunSavesWhatItsMasksSelect) {
    boundaries();
    saveMask({false, true, false, false});
    writeReals("geosav", {30.0f * kDay});
    names("gngimpo", {"rnd 1 1 1"}, 12);
    writeReals("geoleaka", {1.0f});
    writeReals("geopazz", {1.0f});
    fs::remove_all(save_);  // a project without its save folder gets it

    ASSERT_EQ(output(true), 0) << console();
    EXPECT_EQ(saved(), (std::vector<std::string>{"divindst", "fvindex", "h_0", "isosave", "topology"}));
    EXPECT_EQ(records("isosave")[0][3], 6.5f);  // the lake at its initial level
    expectSaved({{"h_0", "pavha"}, {"fvindex", "divindex"}});
    EXPECT_FALSE(exists("geoleaka"));
    EXPECT_FALSE(exists("geopazz"));

    for (int32_t k = 2; k <= 4; ++k) {
        step(k);
        const int64_t syncs = SAFEFILE::syncWaits().count;
        ASSERT_EQ(output(false), 0) << k << console();
        // The ten files of an output time go on disk together: once when
        // the turn on the hydrograph files ends, once at the end.
        EXPECT_LE(SAFEFILE::syncWaits().count - syncs, 2) << k;
        const std::string label = std::to_string(10 * (k - 1));
        const bool selected = k != 3;
        EXPECT_EQ(fs::exists(save_ / ("h_" + label)), selected) << k;
        EXPECT_EQ(fs::exists(result_ / ("qi" + label)), selected) << k;
        EXPECT_EQ(OUTPUT_RUN.hydrographCounter, k) << k;
        if (!selected) continue;
        expectSaved({{"h_" + label, "sovh"},
                     {"vx" + label, "sovvx"},
                     {"vz" + label, "sovvz"},
                     {"hmin", "pavhmin"},
                     {"hmax", "pavhmax"},
                     {"hqu", "pavhqu"}});
        EXPECT_FALSE(fs::exists(save_ / ("vy" + label)));  // one row
        const auto gauges = records("is" + label);
        // A pair per well element, the lake per layer, the named node 1.
        ASSERT_EQ(gauges.size(), 4u + 2u + 3u) << k;
        EXPECT_FLOAT_EQ(gauges[2][3], std::round(entryHead(3, k) * 100.0f) / 100.0f);
        EXPECT_EQ(gauges[3][0], entryFlow(3, k));
        EXPECT_EQ(gauges[5][3], entryHead(4, k));
        EXPECT_EQ(gauges[6][3], SUBRUNWORK::realWord(packed("rand")));
        EXPECT_EQ(gauges[7][1], entryHead(1, k));
        EXPECT_NEAR(importFlow("qi" + label, 1), entryFlow(1, k), 1e-5 * std::abs(entryFlow(1, k)));
    }

    // The hydrograph files hold the heads of every output time.
    for (int32_t k = 2; k <= 4; ++k) {
        std::vector<float> heads(4);
        int32_t status = 0;
        MEMRECRD((save_ / "gangline.hra").string(), heads, 4, k, status);
        ASSERT_EQ(status, 0) << k;
        for (int32_t i = 1; i <= 4; ++i)
            EXPECT_EQ(heads[static_cast<size_t>(i - 1)], entryHead(i, k)) << k << i;
    }
    EXPECT_TRUE(fs::exists(GANGTURN::markerFolder()));
    EXPECT_FALSE(fs::exists(marker()));
}

// An output whose hydrograph files cannot be written (a file stands where
// the save folder belongs) fails with the traceback of the output, and the
// engine's marker is gone all the same.
TEST_F(Driver, AFailedOutputLeavesNoMarker) {
    boundaries();
    fs::remove_all(save_);
    writeContent(save_, "not a folder");
    step(2);
    EXPECT_GT(output(false), 0);
    const std::vector<std::string> names = tracebackNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[names.size() - 2], "outgang");
    EXPECT_EQ(names.back(), "output");
    EXPECT_TRUE(fs::exists(GANGTURN::markerFolder()));
    EXPECT_FALSE(fs::exists(marker()));
    EXPECT_EQ(OUTPUT_RUN.hydrographCounter, 2);
}

// A program that ends while the engine holds its turn, by an error end or
// by a signal from outside, takes the marker with it.
TEST_F(Driver, AProgramEndedWhileHoldingTheTurnLeavesNoMarker) {
    struct Case {
        const char* how;
        int signal;  // 0: an error end through exit
    };
    for (const Case& c : {Case{"error end", 0}, Case{"interrupt", SIGINT}, Case{"termination", SIGTERM},
                          Case{"hang-up", SIGHUP}}) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            HYDROTURN::EngineTurn turn;  // never destroyed: the program ends inside its scope
            int32_t status = 0;
            if (!turn.take(status) || ::access(marker().c_str(), F_OK) != 0) ::_exit(1);
            if (c.signal != 0) ::kill(::getpid(), c.signal);
            std::exit(3);
        }
        int childStatus = 0;
        ASSERT_EQ(::waitpid(child, &childStatus, 0), child);
        if (c.signal != 0) {
            ASSERT_TRUE(WIFSIGNALED(childStatus)) << c.how;
            EXPECT_EQ(WTERMSIG(childStatus), c.signal) << c.how;
        } else {
            ASSERT_TRUE(WIFEXITED(childStatus)) << c.how;
            EXPECT_EQ(WEXITSTATUS(childStatus), 3) << c.how;
        }
        EXPECT_TRUE(fs::exists(GANGTURN::markerFolder())) << c.how;
        EXPECT_FALSE(fs::exists(marker())) << c.how;
    }
}

// The save decision: switch 1 of the time's column, else the save-all
// switch, else a time of the save-time list.
TEST_F(Driver, SaveDecision) {
    struct Case {
        const char* what;
        bool maskSwitch, saveAll;
        std::vector<float> saveDays;
        bool saved;
    };
    const std::vector<Case> cases = {
        {"mask switch", true, false, {}, true},
        {"save-all switch", false, true, {}, true},
        {"save-time list", false, false, {5.0f, 10.0f}, true},
        {"another save time", false, false, {20.0f}, false},
        {"nothing", false, false, {}, false},
    };
    for (const Case& c : cases) {
        int32_t status = 0;
        for (const char* name : {"smaske", "geosav"})
            if (exists(name)) MEMDEL(MEMNR(name), status);
        for (const auto& f : saved()) fs::remove(save_ / f);
        saveMask({false, c.maskSwitch, false, false});
        std::vector<float> times;
        for (const float d : c.saveDays) times.push_back(d * kDay);
        if (!times.empty()) writeReals("geosav", times);
        OUTPUT_RUN.saveAll = c.saveAll;
        step(2);
        ASSERT_EQ(output(false), 0) << c.what << console();
        EXPECT_EQ(fs::exists(save_ / "h_10"), c.saved) << c.what;
    }
}

// The initial state without a save mask or save-time list saves nothing and
// says so; the input arrays of the parameter tables and their magnifier
// twins are released.
TEST_F(Driver, InitialStateWithoutMasks) {
    MAGNIFIERS.count = 1;
    MAGNIFIERS.record[1].lucode = 1;
    const std::string twin = gridArrayName("geobin  ", 1);
    writeReals("geobin", {1.0f});
    writeReals(twin, {1.0f});
    ASSERT_EQ(output(true), 0) << console();
    EXPECT_TRUE(saved().empty());
    EXPECT_NE(console().find("No SMASK defined. Initial values are not saved!"), std::string::npos)
        << console();
    EXPECT_FALSE(exists("geobin"));
    EXPECT_FALSE(exists(twin));
}

// Requests of the output time: every contour request of the time runs; only
// the first result-table request of the time counts; the statistics wait
// for a saved output time after the first.
int32_t g_isolines = 0, g_statistics = 0;
TEST_F(Driver, RequestsOfTheOutputTime) {
    OUTPUT_SERVICES.isolines = [](ContourJob&, int32_t& status) {
        ++g_isolines;
        status = 0;
    };
    OUTPUT_SERVICES.statistics = [](int32_t, std::span<const float>, bool, int32_t& status) {
        ++g_statistics;
        status = 0;
    };
    IMASKE.allocated = true;
    IMASKE.entries.resize(3);
    for (ContourJob& job : IMASKE.entries) {
        job.time = 10.0f * kDay;
        job.grid = 1;
    }
    IMASKE.entries[2].time = 20.0f * kDay;
    RESULT_MASK.allocated = true;
    RESULT_MASK.entries.resize(2);
    RESULT_MASK.entries[0].outputTime = 2;  // both selectors 0: no tables
    RESULT_MASK.entries[1].outputTime = 2;
    RESULT_MASK.entries[1].result = 1;
    RUN.control.statistics = true;
    STATISTICS_SPANS.allocated = true;
    STATISTICS_SPANS.entries.push_back(StatisticsSpan{0.0f, 5.0f * kDay});
    MESSSTELLEN::PEGBEW.allocated = true;
    writeReals("pegtime", {0.0f});
    saveMask({false, true, true, false});
    writeReals("geotg", reals("contim"));

    step(2);
    ASSERT_EQ(output(false), 0) << console();
    EXPECT_EQ(g_isolines, 2);
    EXPECT_FALSE(fs::exists(result_ / "db10"));
    EXPECT_EQ(g_statistics, 0);  // the first output time
    step(3);
    ASSERT_EQ(output(false), 0) << console();
    EXPECT_EQ(g_isolines, 3);
    EXPECT_EQ(g_statistics, 1);
}

// The console dialogue: the extra-save question at an output time that is
// not saved (not in identification runs), the menu's keys.
TEST_F(Driver, Dialogue) {
    RUN.unattended = false;
    saveMask({false, false, false, false});
    step(2);
    console_.feed("y\n4\n");
    ASSERT_EQ(output(false), 0) << console();
    EXPECT_NE(console().find("addional save"), std::string::npos) << console();
    EXPECT_TRUE(fs::exists(save_ / "h_10"));
    EXPECT_TRUE(RUN.unattended);

    // Identification runs are not asked; the hydrograph listing without
    // hydrograph files warns, and the menu comes again.
    RUN.unattended = false;
    RUN.control.calculationKind = 2;
    step(3);
    console_.clear();
    console_.feed("2\n0\n");
    ASSERT_EQ(output(false), 0) << console();
    EXPECT_FALSE(fs::exists(save_ / "h_20"));
    EXPECT_NE(console().find("The hydrograph-output can only be written when sufficient"), std::string::npos);
    EXPECT_EQ(console().find("addional save"), std::string::npos);
    EXPECT_FALSE(RUN.unattended);

    // The initial state asks no question either.
    console_.clear();
    console_.feed("0\n");
    ASSERT_EQ(output(true), 0) << console();
    EXPECT_EQ(console().find("addional save"), std::string::npos);

    // "e" ends the run.
    console_.clear();
    console_.feed("e\n");
    EXPECT_GT(output(false), 0);
    EXPECT_NE(console().find("Provocation of an error: user abort."), std::string::npos) << console();
    EXPECT_EQ(tracebackNames().back(), "output");

    // In German the menu and the message speak German.
    INSTALL.language = 2;
    CATINI("veldra", false);
    console_.clear();
    console_.feed("2\ne\n");
    EXPECT_GT(output(false), 0);
    EXPECT_NE(console().find(" Ausgabe "), std::string::npos) << console();
    EXPECT_NE(console().find("Ganglinien"), std::string::npos) << console();
    EXPECT_NE(console().find("Nutzen Sie die Postprozessoren f"), std::string::npos) << console();
    EXPECT_NE(console().find("Abbruch durch Nutzer"), std::string::npos) << console();
}

}  // namespace
