// Time-dependent parameter steps tied to their volumes and time-list rows,
// and the zone assignment of the parameter identification.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "build_fixture.h"
#include "engine/input/build_input.h"
#include "engine/modelbuild/build_services.h"
#include "engine/input/change_list.h"
#include "foundation/register/model_time.h"
#include "engine/input/zones.h"

namespace {

class TimeParameters : public BuildFixture {
  protected:
    void SetUp() override {
        BuildFixture::SetUp();
        BUILD_INPUT.timeDependentParameters = true;
        MODEL_TIME.tolerance = 864.0f;
    }
    // A record of cell (c, r, s) of grid b; from a row of a table where
    // one is named.
    void record(float time, int32_t b, int32_t c, int32_t r, int32_t s, std::string_view table = {},
                int32_t row = 0) {
        ChangeRecord rec;
        rec.time = time;
        rec.key = pack(b, c, r, s);
        rec.outputTime = -7;
        ADDCHANGE(rec, table, row);
    }
    std::vector<bool> marks() {
        std::vector<int32_t> words(static_cast<size_t>(elementCount("pavstp")));
        int32_t status = 0;
        MEMRDL(MEMNR("pavstp"), words, status);
        std::vector<bool> result;
        for (int32_t w : words) result.push_back(w != 0);
        return result;
    }
    static int64_t elementCount(const std::string& name) {
        return MEMORYMOD::entry(MEMNR(name)).elementCount();
    }
};

struct StepCase {
    const char* what;
    float time;
    int32_t row;  // 0: no row
};

TEST_F(TimeParameters, EachRecordGetsItsVolumeAndTheFirstRowWithinTheTolerance) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    // Rows 3 and 4 lie closer to each other than twice the tolerance.
    writeReals("contim", {0.0f, 86400.0f, 172800.0f, 173500.0f, 259200.0f});
    const StepCase cases[] = {
        {"at the start", 0.0f, 1},          {"row time plus exactly the tolerance", 86400.0f + 864.0f, 2},
        {"between two rows", 130000.0f, 0}, {"two rows within reach: the earlier", 173200.0f, 3},
        {"the last row", 259200.0f, 5},
    };
    for (const auto& c : cases) record(c.time, 1, 2, 1, 1);
    record(0.0f, 1, 2, 1, 1);  // the same cell and time again
    record(259200.0f, 0, 1, 1, 1);
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    const int32_t volume = volumeOf(1, 2, 1, 1);
    for (size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(CHANGE_LIST.records[k].key, volume) << cases[k].what;
        EXPECT_EQ(CHANGE_LIST.records[k].outputTime, cases[k].row) << cases[k].what;
    }
    EXPECT_EQ(CHANGE_LIST.records[5].key, volume);
    EXPECT_EQ(CHANGE_LIST.records[5].outputTime, 1);
    EXPECT_EQ(CHANGE_LIST.records[6].key, volumeOf(0, 1, 1, 1));
    // Only rows that records name are marked.
    EXPECT_EQ(marks(), (std::vector<bool>{true, true, true, false, true}));
}

TEST_F(TimeParameters, AnEmptyListMarksNoRow) {
    grid(1, 1, 1);
    writeReals("contim", {0.0f, 86400.0f});
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    EXPECT_EQ(marks(), (std::vector<bool>{false, false}));
    EXPECT_TRUE(exists("tohmin"));
}

TEST_F(TimeParameters, RecordsOutsideTheModelEndTheBuild) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    writeReals("contim", {0.0f});
    // The rows of a time-dependent parameter table and of a terrain table,
    // each named after its message; a record the build added (no table)
    // has no such line.
    record(0.0f, 0, 1, 1, 1, "demoparz.dbf", 1);
    record(0.0f, 0, 2, 1, 1, "demoparz.dbf", 4);  // covered by the magnifier: no volume
    record(0.0f, 1, 5, 1, 1, "demotelz.dbf", 9);
    record(0.0f, 1, 6, 1, 1);
    discretise();
    EXPECT_GT(pavier(), 0);
    const std::string out = output();
    EXPECT_EQ(occurrences(out, "Error: Time-dependent values outside the model domain found:"), 3);
    const size_t first = out.find("Local grid refinement number   0, i=   2, j=   1, k=   1.");
    const size_t second = out.find("Local grid refinement number   1, i=   5, j=   1, k=   1.");
    const size_t third = out.find("Local grid refinement number   1, i=   6, j=   1, k=   1.");
    EXPECT_NE(first, std::string::npos) << out;
    EXPECT_NE(second, std::string::npos) << out;
    EXPECT_NE(third, std::string::npos) << out;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    const std::string firstPlace = "Table demoparz.dbf, record 4, field LUPE, IS, JZ, MG.";
    const std::string secondPlace = "Table demotelz.dbf, record 9, field LUPE, IS, JZ, MG.";
    EXPECT_EQ(out.find(firstPlace), out.find("\n", first) + 2) << out;
    EXPECT_EQ(out.find(secondPlace), out.find("\n", second) + 2) << out;
    EXPECT_EQ(occurrences(out, "record 1,"), 0) << out;
    EXPECT_EQ(out.find("Table", third), std::string::npos) << out;
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pavtim", "pavier"}));
    // The records stay as they were.
    EXPECT_EQ(CHANGE_LIST.records[0].key, pack(0, 1, 1, 1));
    EXPECT_FALSE(exists("pavstp"));
}

class Zones : public BuildFixture {
  protected:
    static void pidset(int32_t, int32_t& status) { status = 0; }
    void SetUp() override {
        BuildFixture::SetUp();
        BUILD_SERVICES.pidset = &pidset;
        ZONES.largest = 1;
    }
    // Zone rows: cell key and the zone values 100 r + 1 .. 100 r + 11.
    void zones(const std::vector<std::array<int32_t, 4>>& keys) {
        std::vector<int32_t> rows;
        for (size_t r = 0; r < keys.size(); ++r) {
            rows.insert(rows.end(), keys[r].begin(), keys[r].end());
            for (int32_t w = 1; w <= 11; ++w) rows.push_back(100 * static_cast<int32_t>(r + 1) + w);
        }
        writeInts("geozone", rows, 15, static_cast<int32_t>(keys.size()));
        BUILD_INPUT.zoneRecords = static_cast<int32_t>(keys.size());
    }
};

TEST_F(Zones, RowsOfCellsThatAreNoVolumeAreDropped) {
    grid(2, 1, 1);
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    setThickness(0, 1, 1, 1, 0.0f);  // global cell 1 inactive
    zones({{0, 1, 1, 1}, {1, 2, 1, 1}, {1, 3, 1, 1}, {1, 2, 1, 1}});
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    const std::string out = output();
    EXPECT_NE(out.find("Warning: Zones were found for the grid point   1,   1,   1. The"), std::string::npos)
        << out;
    EXPECT_NE(out.find("Warning: Zones were found for the grid point   3,   1,   1,"), std::string::npos)
        << out;
    EXPECT_NE(out.find("local grid refinement   1. The grid point is however"), std::string::npos) << out;
    const int32_t v = volumeOf(1, 2, 1, 1);
    std::vector<int32_t> expected;
    for (int32_t r : {2, 4}) {
        expected.push_back(v);
        for (int32_t w = 1; w <= 11; ++w) expected.push_back(100 * r + w);
    }
    EXPECT_EQ(ints("pivzone"), expected);
    EXPECT_EQ(BUILD_INPUT.zoneRecords, 2);
    EXPECT_FALSE(exists("geozone"));
}

// A row of a global cell that a magnifier divides reaches the magnifier's
// cells that no row of their own names: global column 2 of three divided
// into two cells (1 and 2 of magnifier 1).
TEST_F(Zones, AGlobalRowReachesTheMagnifiersCellsWithoutRowsOfTheirOwn) {
    struct Case {
        const char* what;
        std::vector<std::array<int32_t, 4>> rows;
        bool inactive;  // both magnifier cells of thickness 0
        // Expected records: (magnifier cell 0 = global cell 1, else the
        // magnifier's cell), row of the table.
        std::vector<std::pair<int32_t, int32_t>> records;
        bool warned;  // PIVIER 50 for the global cell 2
    };
    const std::vector<Case> cases{
        {"the global row alone", {{0, 1, 1, 1}, {0, 2, 1, 1}}, false, {{0, 1}, {1, 2}, {2, 2}}, false},
        {"one cell with a row of its own", {{0, 2, 1, 1}, {1, 2, 1, 1}}, false, {{1, 1}, {2, 2}}, false},
        {"the own row first", {{1, 1, 1, 1}, {0, 2, 1, 1}}, false, {{1, 1}, {2, 2}}, false},
        {"every cell with a row of its own", {{1, 1, 1, 1}, {0, 2, 1, 1}, {1, 2, 1, 1}}, false, {{1, 1}, {2, 3}}, false},
        {"the magnifier's cells inactive", {{0, 1, 1, 1}, {0, 2, 1, 1}}, true, {{0, 1}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        grid(3, 1, 1);
        magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
        if (c.inactive) {
            setThickness(1, 1, 1, 1, 0.0f);
            setThickness(1, 2, 1, 1, 0.0f);
        }
        zones(c.rows);
        discretise();
        ASSERT_EQ(pavier(), 0) << output();
        std::vector<int32_t> expected;
        for (const auto& [cell, row] : c.records) {
            expected.push_back(cell == 0 ? volumeOf(0, 1, 1, 1) : volumeOf(1, cell, 1, 1));
            for (int32_t w = 1; w <= 11; ++w) expected.push_back(100 * row + w);
        }
        EXPECT_EQ(ints("pivzone"), expected);
        EXPECT_EQ(BUILD_INPUT.zoneRecords, static_cast<int32_t>(c.records.size()));
        EXPECT_EQ(output().find("Warning: Zones were found for the grid point   2,   1,   1. The") != std::string::npos,
                  c.warned)
            << output();
    }
}

// A row of a cell that #lokale divides by 3 reaches its nine sub-volumes,
// the centre first, the others in ascending order; a row of a cell beside
// it its own volume alone.
TEST_F(Zones, ARowReachesEverySubVolumeOfItsDividedCell) {
    grid(3, 3, 1);
    RUN.control.magnifierKind = 3;
    subdivide(0, 2, 2, 1);
    zones({{0, 2, 2, 1}, {0, 1, 1, 1}});
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    std::vector<int32_t> subs;
    for (int32_t w = 1; w <= 3; ++w)
        for (int32_t u = 1; u <= 3; ++u) subs.push_back(subVolumeOf(1, u, w));
    const int32_t centre = subVolumeOf(1, 2, 2);
    ASSERT_EQ(volumeOf(0, 2, 2, 1), centre);
    std::sort(subs.begin(), subs.end());
    std::vector<int32_t> volumes{centre};
    for (int32_t v : subs)
        if (v != centre) volumes.push_back(v);
    ASSERT_EQ(volumes.size(), 9u);
    std::vector<int32_t> expected;
    for (int32_t v : volumes) {
        expected.push_back(v);
        for (int32_t w = 1; w <= 11; ++w) expected.push_back(100 + w);
    }
    expected.push_back(volumeOf(0, 1, 1, 1));
    for (int32_t w = 1; w <= 11; ++w) expected.push_back(200 + w);
    EXPECT_EQ(ints("pivzone"), expected);
    EXPECT_EQ(BUILD_INPUT.zoneRecords, 10);
    EXPECT_EQ(output().find("Warning: Zones were found"), std::string::npos) << output();
}

TEST_F(Zones, WithoutAnyValidRowIdentificationIsImpossible) {
    grid(1, 1, 1);
    zones({{0, 2, 1, 1}});
    discretise();
    EXPECT_GT(pavier(), 0);
    EXPECT_NE(output().find("Error: Parameter identification is impossible because no valid"),
              std::string::npos);
    EXPECT_EQ(traceback(), (std::vector<std::string>{"pavzone", "pavier"}));
    EXPECT_TRUE(exists("geozone"));
    EXPECT_FALSE(exists("pivzone"));
}

TEST_F(Zones, WithoutAZoneTableTheSetUpRunsAlone) {
    grid(1, 1, 1);
    discretise();
    ASSERT_EQ(pavier(), 0) << output();
    EXPECT_FALSE(exists("pivzone"));
}

}  // namespace
