// The saved result arrays of an output time: every file read back through
// the memory store to the run's own array, the file names of the labels,
// the slots that a grid or a steady run leaves out, time-dependent and
// stale topology files, a save folder named dummy, and writes that fail.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/modelbuild/divier_data.h"
#include "tests/support/failed_write.h"
#include "engine/input/head_extreme_periods.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "engine/output/output_savedrun.h"
#include "saved_fixture.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/subsystem.h"

namespace {

namespace fs = std::filesystem;

class SavedArrays : public SavedRunFixture {
  protected:
    int32_t outsavi(bool initial, int32_t imports = 0) {
        ERRORLOGMOD::reset();
        int32_t status = -1;
        OUTSAVI(initial, kSaveOnly, imports, status);
        return status;
    }
};

TEST(SavedRunNames, LabelsAndForms) {
    SUBSYSTEM::resetRecords();
    // In time units every kind takes the whole label, however long: a
    // label cut after six digits (h_123456.7, ve315360.00) would name
    // another time, and a restart looking for the whole label would miss it.
    struct Case {
        int32_t unit;
        float time;
        std::string label, heads, lakes;
    };
    const std::vector<Case> cases = {
        {4, 365.0f * 86400.0f, "365       ", "h_365", "ve365"},
        {4, 365.5f * 86400.0f, "366       ", "h_366", "ve366"},
        {1, 1234567.0f, "1234567   ", "h_1234567", "ve1234567"},
        {1, 31536000.0f, "31536000  ", "h_31536000", "ve31536000"},
        {2, 1051200.0f * 60.0f, "1051200   ", "h_1051200", "ve1051200"},
        {1, 0.0f, "0         ", "h_0", "ve0"},
        {3, -7200.0f, "-2        ", "h_-2", "ve-2"},
        // Beyond ten digits the label is longer than its ten places.
        {1, 274877906944.0f, "274877906944", "h_274877906944", "ve274877906944"},
        {1, -34359738368.0f, "-34359738368", "h_-34359738368", "ve-34359738368"},
    };
    for (const Case& c : cases) {
        MODEL_TIME.timeUnit = c.unit;
        const std::string label = SAVEDRUN::timeLabel(c.time);
        EXPECT_EQ(label, c.label) << c.time;
        EXPECT_EQ(SAVEDRUN::fileName("h_", label), c.heads) << c.time;
        EXPECT_EQ(SAVEDRUN::fileName("ve", label), c.lakes) << c.time;
    }
    // Calendar time: 15 March 2021 from a start on 1 January 2021.
    MODEL_TIME.timeUnit = 6;
    std::string start = "01.01.2021";
    GEODAD(start, MODEL_REFERENCE_DATE, 1);
    const std::string label = SAVEDRUN::timeLabel(73.0f * 86400.0f);
    EXPECT_EQ(label, "20210315  ");
    EXPECT_EQ(SAVEDRUN::fileName("h_", label), "h_202103.15");
    EXPECT_EQ(SAVEDRUN::fileName("ve", label), "ve202103.15");
    // Periods of the head extremes.
    HEAD_EXTREME_PERIODS = {{0.0f, 364.0f * 86400.0f, {}, {}, {}}};
    EXPECT_EQ(SAVEDRUN::periodName("hmax_", 1), "hmax_20210101_20211231");
    MODEL_TIME.timeUnit = 4;
    EXPECT_EQ(SAVEDRUN::periodName("hmax_", 1), "hmax_0_364");
    SUBSYSTEM::resetRecords();
}

// The initial call saves the start values and the grid of the run.
TEST_F(SavedArrays, InitialState) {
    model(3, 2, 2);
    interval(1, 0.0f, 365.0f);
    ASSERT_EQ(outsavi(true), 0) << output();
    EXPECT_EQ(saved(), (std::vector<std::string>{"divindst", "fvindex", "h_0", "topology"}));
    expectSaved({{"h_0", "pavha"}, {"fvindex", "divindex"}, {"divindst", "divindst"}, {"topology", "topology"}});
    EXPECT_EQ(load("topology").dims, (std::array<int32_t, 4>{14, DIVIERDATA.nvol, 0, 0}));
}

// A later output time saves heads, densities, velocities, the running
// extremes and the transport start values; the grid is not saved again.
TEST_F(SavedArrays, LaterOutputTime) {
    model(3, 2, 2);
    interval(1, 0.0f, 365.0f);
    ASSERT_EQ(outsavi(true), 0) << output();
    volumeReals("pavhqu", [](int32_t v, int32_t) { return 7.0f + static_cast<float>(v); });
    writeInts("vermosp", std::vector<int32_t>(13, 4), 13, 1);
    volumeReals("sovwsag", [](int32_t v, int32_t w) { return static_cast<float>(10 * v + w); }, 5);
    volumeDoubles("sovvols", [](int32_t v, int32_t w) { return 1000.0 * v + w + 1.0 / 3.0; }, 2);
    for (const auto& f : saved()) fs::remove(save_ / f);
    ASSERT_EQ(outsavi(false), 0) << output();
    EXPECT_EQ(MEMNR("trads"), 0);
    EXPECT_EQ(saved(), (std::vector<std::string>{"ds365", "h_365", "hmax", "hmin", "hqu", "ve365", "vx365",
                                                 "vy365", "vz365", "ws365"}));
    expectSaved({{"h_365", "sovh"}, {"vx365", "sovvx"}, {"vy365", "sovvy"},
                 {"vz365", "sovvz"}, {"hmin", "pavhmin"}, {"hmax", "pavhmax"}, {"hqu", "pavhqu"},
                 {"ve365", "vermosp"}, {"ws365", "sovwsag"}});
    // The first column of the stored volumes as reals.
    const std::vector<double> volumes = doubleValues("sovvols");
    const Loaded ds = load("ds365");
    EXPECT_EQ(ds.name, "trads");
    ASSERT_EQ(ds.words.size(), static_cast<size_t>(DIVIERDATA.nvol));
    for (size_t v = 0; v < ds.words.size(); ++v) EXPECT_EQ(SUBRUNWORK::realWord(ds.words[v]), static_cast<float>(volumes[v])) << v;
}

// A transport run saves densities beside the heads and the partial
// densities of its components; with the geochemistry coupling the last
// component is "rp" and the initial partial densities are not saved.
TEST_F(SavedArrays, DensitiesOfATransportRun) {
    RUN.control.transport.tracer = 0;
    RUN.control.transport.nrho = 1;
    RUN.control.calculationKind = 3;
    model(2, 2, 1);
    volumeReals("trarh1", [](int32_t v, int32_t) { return 0.5f * static_cast<float>(v); });
    interval(1, 0.0f, 365.0f);
    ASSERT_EQ(outsavi(true), 0) << output();
    ASSERT_EQ(outsavi(false), 0) << output();
    expectSaved({{"h_0", "pavha"}, {"r_0", "pavrho"}, {"r10", "pavrh1"}, {"h_365", "sovh"}, {"r_365", "trarho"},
                 {"r1365", "trarh1"}});

    for (const auto& f : saved()) fs::remove(save_ / f);
    RUN.control.transport.phreeqcTable = true;
    writeContent(result_ / "phreeqc.dbf", "table");
    RUN.control.transport.transportOutput = (result_ / "phreeqc.dbf").string();
    ASSERT_EQ(outsavi(true), 0) << output();
    ASSERT_EQ(outsavi(false), 0) << output();
    EXPECT_FALSE(fs::exists(save_ / "r10"));
    EXPECT_FALSE(fs::exists(save_ / "r1365"));
    expectSaved({{"rp365", "trarh1"}});
    EXPECT_EQ(fileContent(save_ / "ph365"), "table");
}

// Velocities across a single column, row or layer are not saved; a steady
// run saves its one state (heads and velocities) at every saved time, the
// end of the time list and the times before it alike.
TEST_F(SavedArrays, SlotsLeftOut) {
    model(3, 1, 1);
    interval(1, 0.0f, 365.0f);
    ASSERT_EQ(outsavi(false), 0) << output();
    EXPECT_TRUE(fs::exists(save_ / "vx365"));
    EXPECT_FALSE(fs::exists(save_ / "vy365"));
    EXPECT_FALSE(fs::exists(save_ / "vz365"));

    RUN.control.flowRegime = 1;
    interval(1, 365.0f, 730.0f);
    ASSERT_EQ(outsavi(false), 0) << output();
    EXPECT_TRUE(fs::exists(save_ / "h_730"));
    EXPECT_TRUE(fs::exists(save_ / "vx730"));
    interval(2, 730.0f, 1095.0f);
    ASSERT_EQ(outsavi(false), 0) << output();
    EXPECT_TRUE(fs::exists(save_ / "h_1095"));
}

// With a grid that changes with time the topology goes with every output
// time; without, heads without densities remove time-dependent topology
// files that an earlier run left under the same label.
TEST_F(SavedArrays, TopologyFilesOfEveryOutputTime) {
    model(2, 2, 1);
    RUN.control.transport.tracer = 1;
    interval(1, 0.0f, 365.0f);
    for (const char* f : {"to365", "fv365", "pt365"}) writeContent(save_ / f, "old");
    ASSERT_EQ(outsavi(false), 0) << output();
    EXPECT_FALSE(fs::exists(save_ / "to365"));
    EXPECT_FALSE(fs::exists(save_ / "fv365"));
    EXPECT_FALSE(fs::exists(save_ / "pt365"));
    EXPECT_FALSE(fs::exists(save_ / "r_365"));

    int32_t status = 0;
    const std::vector<uint8_t> rows = {1, 1, 1};
    SUBBLDWORK::defineLogicals("pavstp", rows, status);
    ASSERT_EQ(status, 0);
    interval(2, 365.0f, 730.0f);
    ASSERT_EQ(outsavi(false), 0) << output();
    expectSaved({{"to730", "topology"}, {"fv730", "divindex"}, {"h_730", "sovh"}});
}

// Faults saved beside the grid: the element number as bits, the last x and y
// factor other than 1; a fault toward z alone lists nothing.
TEST_F(SavedArrays, FaultFactors) {
    grid(3, 1, 2);
    cellReals(
        "geosto", 0,
        [](int32_t c, int32_t, int32_t s, int32_t w) {
            if (c == 1 && s == 1 && w == 1) return 0.2f;
            if (c == 3 && s == 1 && w == 3) return 0.1f;
            return 1.0f;
        },
        3);
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    writeReals("contim", {0.0f, 86400.0f});
    interval(1, 0.0f, 1.0f);
    ASSERT_EQ(outsavi(true), 0) << output();
    EXPECT_EQ(MEMNR("perturb"), 0);
    const Loaded l = load("perturbation");
    EXPECT_EQ(l.name, "perturb");
    EXPECT_EQ(l.dims, (std::array<int32_t, 4>{1, 3, 0, 0}));
    ASSERT_EQ(l.words.size(), 3u);
    EXPECT_EQ(l.words[0], volumeOf(0, 1, 1, 1));
    EXPECT_EQ(SUBRUNWORK::realWord(l.words[1]), 0.2f);
    EXPECT_EQ(SUBRUNWORK::realWord(l.words[2]), 1.0f);
}

// A save folder named dummy saves nothing and says nothing.
TEST_F(SavedArrays, DummyFolderSavesNothing) {
    model(2, 1, 1);
    writeContent(home_ / "filname", "geosav   " + home_.string() + "/dummy/\n");
    resetFilename();
    console_.clear();
    ASSERT_EQ(outsavi(true), 0) << output();
    EXPECT_TRUE(saved().empty());
    EXPECT_EQ(output(), "");
}

// A write that fails leaves the file of an earlier run whole and reports the
// path; a folder in place of a file cannot be replaced.
TEST_F(SavedArrays, FailedWritesKeepTheEarlierFile) {
    model(20, 20, 2);
    interval(1, 0.0f, 365.0f);
    const std::string earlier(100, 'x');
    writeContent(save_ / "h_365", earlier);
    expectFailedWriteKeepsFile("h_365", save_ / "h_365", 2048, [&] { return outsavi(false); });
    EXPECT_EQ(tracebackNames().back(), "outsavi");

    fs::remove(save_ / "h_365");
    fs::create_directory(save_ / "h_365");
    console_.clear();
    EXPECT_GT(outsavi(false), 0);
    EXPECT_NE(output().find((save_ / "h_365").string().substr(0, 20)), std::string::npos) << output();
    EXPECT_EQ(tracebackNames().back(), "outsavi");
}

}  // namespace
