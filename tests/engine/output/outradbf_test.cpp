// The boundary result table: every field of every record read back by
// shapelib, in both layouts, with the unit factors and the table mode of
// the geochemistry coupling, and a value that does not fit.
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/register/boundary_counts.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/output/output.h"
#include "output_fixture.h"
#include "foundation/base/subsystem.h"

namespace {

class Outradbf : public OutputFixture {
  protected:
    void SetUp() override {
        OutputFixture::SetUp();
        // Three columns of 10 m from x0 = 100, y0 = 200.
        grid(3, 1, 1);
        MODEL_SPOOL.x0 = 100.0;
        MODEL_SPOOL.y0 = 200.0;
        discretise();
        BOUNDARY_COUNTS.ns = 2;
        BOUNDARY_COUNTS.nw = 2;
        BOUNDARY_COUNTS.nl = 1;
        MODEL_TIME.timeUnit = 4;     // flows per day
        MODEL_TIME.densityUnit = 3;  // mg/l: concentrations times 1000
        names("georbn",
              {boundaryNodeName("rnd", 0, 1, 1, 1), boundaryNodeName("fix", 0, 3, 1, 1), "br1  12  3", "hyd    0",
               "see"},
              12);
        writeInts("georbg", {3, 0, 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 3, 5);
    }

    // Runs the writer with C components: node 1 has results, node 2 none;
    // well 1 has volumes 1 and 2 (flows out of and into the aquifer), well
    // 2 (volume 3) has no results, the lake has volume 2.
    int32_t write(const std::string& file, int32_t C, float lastNodeValue = 7.5f, float level = 12.25f) {
        RUN.control.transport.nrho = C;
        nodeConc.assign(static_cast<size_t>(2 * C), 0.0f);
        waterConc.assign(static_cast<size_t>(3 * C), 0.0f);
        volumeConc.assign(static_cast<size_t>(3 * C), 0.0);
        for (int32_t c = 1; c <= C; ++c) {
            const size_t k = static_cast<size_t>(c - 1);
            nodeConc[2 * k] = c == C ? lastNodeValue : 0.001f * static_cast<float>(c);
            waterConc[3 * k] = 0.00390625f * static_cast<float>(c);      // well 1
            waterConc[3 * k + 2] = 0.0078125f * static_cast<float>(c);   // lake
            for (size_t v = 0; v < 3; ++v) volumeConc[v + 3 * k] = 0.0001 * static_cast<double>((v + 1) * (k + 1));
        }
        const std::vector<int32_t> nodes = {1, 3}, waterVolumes = {1, 2, 3, 2}, perWater = {2, 1, 1};
        const std::vector<float> levels = {level, -1.0e38f, 11.5f, -1.0e38f, 9.75f};
        const std::vector<float> flows = {1e-5f, 0.0f, -3e-5f, 0.0f, 5e-6f};
        const std::vector<float> volumeFlows = {-5e-5f, 2e-5f, 0.0f, 5e-6f};
        const auto keys = ints("divizu");
        int32_t status = -1;
        OUTRADBF({keys, nodes, waterVolumes, perWater, levels, flows, volumeFlows, nodeConc, waterConc,
                  volumeConc},
                 path(file), "20240315  ", status);
        return status;
    }

    using Table = DbfTable;
    DbfTable read(const std::string& file) { return readDbf(path(file)); }

    std::vector<float> nodeConc, waterConc;
    std::vector<double> volumeConc;
};

// The layout without the dated switch: 27 fields, record length 305, and
// every value of the seven records.
TEST_F(Outradbf, RecordsOfNodesWaterVolumesAndWaterSummaries) {
    ASSERT_EQ(write("rand.dbf", 2), 0) << output();
    EXPECT_NE(output().find("The output file was successfully written:"), std::string::npos);
    const Table t = read("rand.dbf");
    ASSERT_EQ(t.names.size(), 27u);
    const std::vector<std::string> first = {"XM", "YM", "NAME", "LUPE", "IS", "JZ", "MG", "ART", "BILG", "HR", "QR"};
    for (size_t f = 0; f < first.size(); ++f) EXPECT_EQ(t.names[f], first[f]);
    EXPECT_EQ(t.names[11], "RH1");
    EXPECT_EQ(t.names[25], "RH15");
    EXPECT_EQ(t.names[26], "COM");
    int length = 1;
    for (int w : t.widths) length += w;
    EXPECT_EQ(length, 305);
    EXPECT_EQ(t.widths[3], 1);
    EXPECT_EQ(t.types[9], 'N');
    EXPECT_EQ(t.decimals[9], 2);
    EXPECT_EQ(t.widths[10], 10);
    EXPECT_EQ(t.decimals[10], 6);

    using Row = std::map<std::string, std::string>;
    auto expectRow = [&](size_t r, const Row& expected) {
        ASSERT_LT(r, t.rows.size());
        for (const std::string& name : t.names) {
            const auto it = expected.find(name);
            EXPECT_EQ(t.rows[r].at(name), it == expected.end() ? "" : it->second) << "record " << r << " " << name;
        }
    };
    ASSERT_EQ(t.rows.size(), 9u);
    // Node 1 in volume 1 (centre 105, 205), kind 3; the flow per day, the
    // concentrations times 1000.
    expectRow(0, {{"XM", "105.000"}, {"YM", "205.000"}, {"NAME", "rnd"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"},
                  {"ART", "3"}, {"HR", "12.25"}, {"QR", "0.864000"}, {"RH1", "1.00000005"}, {"RH2", "7500.00000000"}});
    // Node 2 has no results: identity fields only.
    expectRow(1, {{"XM", "125.000"}, {"YM", "205.000"}, {"NAME", "fix"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"},
                  {"ART", "g"}});
    // Well 1's volumes: an outflow from the aquifer takes the volume's
    // values, an inflow the well's.
    expectRow(2, {{"XM", "105.000"}, {"YM", "205.000"}, {"NAME", "br1"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"},
                  {"ART", "b"}, {"HR", "11.50"}, {"QR", "-4.320000"}, {"RH1", "0.10000000"}, {"RH2", "0.20000000"}});
    expectRow(3, {{"XM", "115.000"}, {"YM", "205.000"}, {"NAME", "br1"}, {"IS", "2"}, {"JZ", "1"}, {"MG", "1"},
                  {"ART", "b"}, {"HR", "11.50"}, {"QR", "1.728000"}, {"RH1", "3.90625000"}, {"RH2", "7.81250000"}});
    // Its summary at its last volume, with its own name.
    expectRow(4, {{"XM", "115.000"}, {"YM", "205.000"}, {"NAME", "br1"}, {"IS", "12"}, {"JZ", "3"}, {"ART", "b"},
                  {"HR", "11.50"}, {"QR", "-2.592000"}, {"RH1", "3.90625000"}, {"RH2", "7.81250000"}});
    // Well 2 (no column in its name) has no results.
    expectRow(5, {{"XM", "125.000"}, {"YM", "205.000"}, {"NAME", "hyd"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"},
                  {"ART", "h"}});
    expectRow(6, {{"XM", "125.000"}, {"YM", "205.000"}, {"NAME", "hyd"}, {"JZ", "0"}, {"ART", "h"}});
    // The lake: a water of the second kind.
    expectRow(7, {{"XM", "115.000"}, {"YM", "205.000"}, {"NAME", "see"}, {"IS", "2"}, {"JZ", "1"}, {"MG", "1"},
                  {"ART", "s"}, {"HR", "9.75"}, {"QR", "0.432000"}, {"RH1", "7.81250000"}, {"RH2", "15.62500000"}});
    expectRow(8, {{"XM", "115.000"}, {"YM", "205.000"}, {"NAME", "see"}, {"ART", "s"}, {"HR", "9.75"},
                  {"QR", "0.432000"}, {"RH1", "7.81250000"}, {"RH2", "15.62500000"}});
}

// The dated layout: DATUM first, LUPE numeric, RH1 to RH6 for five
// components (RH6 empty); with PHREEQC the last value, the hydrogen-ion
// value, is written as its pH (0 where there is none), in the table
// coupling and the file exchange alike.
TEST_F(Outradbf, DatedLayoutAndTableMode) {
    MODEL_SPOOL.datedTables = true;
    struct Case {
        bool table;
        float last;
        double expected;
    };
    for (const Case& c : {Case{true, static_cast<float>(std::pow(10.0, -7.5)), 7.5}, Case{true, 0.0f, 0.0},
                          Case{false, 1.0e-7f, 7.0}}) {
        RUN.control.transport.phreeqcTable = c.table;
        RUN.control.transport.phreeqc = !c.table;
        ASSERT_EQ(write("rand.dbf", 5, c.last), 0) << output();
        const Table t = read("rand.dbf");
        ASSERT_EQ(t.names.size(), 19u);
        EXPECT_EQ(t.names[0], "DATUM");
        EXPECT_EQ(t.types[0], 'D');
        EXPECT_EQ(t.names[4], "LUPE");
        EXPECT_EQ(t.types[4], 'N');
        EXPECT_EQ(t.widths[4], 2);
        EXPECT_EQ(t.widths[10], 7);
        EXPECT_EQ(t.widths[11], 11);
        EXPECT_EQ(t.names[17], "RH6");
        EXPECT_EQ(t.names[18], "COM");
        int length = 1;
        for (int w : t.widths) length += w;
        EXPECT_EQ(length, 181);
        ASSERT_EQ(t.rows.size(), 9u);
        for (const auto& row : t.rows) {
            EXPECT_EQ(row.at("DATUM"), "20240315");
            EXPECT_EQ(row.at("RH6"), "");
        }
        EXPECT_NEAR(std::stod(t.rows[0].at("RH5")), c.expected, 1e-6);  // of a hydrogen-ion value in single precision
        EXPECT_EQ(t.rows[0].at("RH4"), "4.00000019");
    }
}

// Two-character magnifier codes widen LUPE to two characters; a magnifier
// volume shows its number there.
TEST_F(Outradbf, WideMagnifierCodes) {
    SUBSYSTEM::resetRecords();
    resetDivierData();
    RUN.magnifierMode = MagnifierMode::Wide;
    grid(2, 1, 1);
    MODEL_SPOOL.codeForm = 2;
    magnifier(1, 2, 2, 1, 1, 1, 1, 2, 1, 1);
    discretise();
    BOUNDARY_COUNTS = BoundaryCounts{};
    BOUNDARY_COUNTS.ns = 1;
    BOUNDARY_COUNTS.nl = 1;
    names("georbn", {boundaryNodeName("rnd", 1, 2, 1, 1), "see"}, 12);
    writeInts("georbg", {0, 0, 0, 0, 0, 0}, 3, 2);
    RUN.control.transport.nrho = 0;
    const auto keys = ints("divizu");
    const std::vector<int32_t> nodes = {2}, waterVolumes = {3}, perWater = {1};
    const std::vector<float> levels = {1.0f, 2.0f}, flows = {0.0f, 0.0f}, volumeFlows = {0.0f};
    int32_t status = -1;
    OUTRADBF({keys, nodes, waterVolumes, perWater, levels, flows, volumeFlows, {}, {}, {}}, path("w.dbf"),
             "          ", status);
    ASSERT_EQ(status, 0) << output();
    const Table t = read("w.dbf");
    EXPECT_EQ(t.widths[3], 2);
    ASSERT_EQ(t.rows.size(), 3u);
    EXPECT_EQ(t.rows[0].at("LUPE"), "1");
    EXPECT_EQ(t.rows[0].at("IS"), "2");
    EXPECT_EQ(t.rows[0].at("ART"), "p");
    EXPECT_EQ(t.rows[1].at("LUPE"), "1");
    EXPECT_EQ(t.rows[1].at("IS"), "2");
}

// A level too wide for its field goes in by the one rule of the number
// fields: 1234.5 in the 6 places of HR (2 decimals) with one decimal,
// 123456 m with none, and 1234567 m, which no decimals let fit, whole in a
// field widened for it; the other records keep their numbers, and shapelib
// reads every one.
TEST_F(Outradbf, ALevelTooWideForItsFieldTakesFewerDecimalsOrAWiderField) {
    struct Case {
        float level;
        int width;             // of HR after the write
        const char* text;      // of HR in the first record
    };
    for (const Case& c : {Case{12.25f, 6, "12.25"}, Case{1234.5f, 6, "1234.5"}, Case{123456.0f, 6, "123456"},
                       Case{1234567.0f, 7, "1234567"}}) {
        SCOPED_TRACE(c.text);
        clearOutput();
        ASSERT_EQ(write("rand.dbf", 1, 7.5f, c.level), 0) << output();
        EXPECT_NE(output().find("The output file was successfully written:"), std::string::npos) << output();
        const Table t = read("rand.dbf");
        const auto hr = std::find(t.names.begin(), t.names.end(), "HR") - t.names.begin();
        ASSERT_LT(static_cast<size_t>(hr), t.names.size());
        EXPECT_EQ(t.widths[static_cast<size_t>(hr)], c.width);
        EXPECT_EQ(t.decimals[static_cast<size_t>(hr)], 2);
        ASSERT_EQ(t.rows.size(), 9u);
        EXPECT_EQ(t.rows[0].at("HR"), c.text);
        // The lake's summary keeps its level, also in the widened field.
        EXPECT_EQ(t.rows[8].at("HR"), "9.75");
    }
}

// A concentration that is no number ends the table with OUTPUT 30: no
// table is left half-written, and an older table of the name stays as it
// was.
TEST_F(Outradbf, AValueThatIsNoNumberLeavesTheOldTable) {
    ASSERT_EQ(write("rand.dbf", 1), 0);
    const auto before = std::filesystem::file_size(path("rand.dbf"));
    clearOutput();
    ERRORLOGMOD::reset();
    EXPECT_GT(write("rand.dbf", 1, std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_NE(output().find("I/O-error during write:"), std::string::npos) << output();
    ASSERT_FALSE(traceback().empty());
    EXPECT_EQ(traceback().back(), "outradbf");
    EXPECT_EQ(std::filesystem::file_size(path("rand.dbf")), before);
    EXPECT_EQ(read("rand.dbf").rows.size(), 9u);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(tempDir())) files += e.path().extension() == ".dbf";
    EXPECT_EQ(files, 1u);
}

}  // namespace
