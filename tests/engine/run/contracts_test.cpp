// Contracts between the layers on shared named arrays and records: what one
// layer writes, the other reads, each through the real routines of both
// sides (not a copy of the layout in a fixture).
//   - the row kinds of a well's series ("geohq"): written by the series
//     reader of the input, read by the wells control of the build and the
//     series look-up of the flow step;
//   - the gauge values of the observation wells: written by the flow step
//     into the observation-well module's planes, written to the hydrograph
//     files by the output and read back by the hydrograph reader.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/modelbuild/boundary_control.h"
#include "foundation/register/gangdata.h"
#include "engine/input/inpgang.h"
#include "foundation/register/messstellen_points.h"
#include "engine/output/output_gangline.h"
#include "engine/input/subinp_boundary.h"
#include "tests/support/textbook_fixture.h"

namespace {

using namespace textbook;

class Contracts : public Textbook {
  protected:
    void TearDown() override {
        CONTROL_TABLES = ControlTables{};
        BUILD_SERVICES = BuildServices{};
        Textbook::TearDown();
    }
    // Five cells of 10 m in a row, 10 m thick, heads 100 m held at both
    // ends, and a well in the middle with the series rows given: time,
    // code letter ("q" a rate, "h" a level) and value.
    void wellModel(const std::vector<std::tuple<std::string, std::string, std::string>>& series) {
        parameters("0", 5, 1, 0.0, 0.0, 10.0, 10.0, [](int, int) {
            Cell c;
            c.han = 100.0;
            c.s0e = -4;
            return c;
        });
        std::vector<boundarytest::RastRow> rast;
        std::vector<boundarytest::RabeRow> rabe;
        for (const char* is : {"1", "5"}) {
            boundarytest::RastRow n;
            n.name = "rnd";
            n.is = is;
            n.jz = n.mg = "1";
            n.art = "1";
            n.steu = "h";
            n.zeit = "k";
            rast.push_back(n);
            rabe.push_back({.name = "rnd", .is = is, .jz = "1", .mg = "1", .time = "0", .value = "100.0"});
        }
        boundarytest::RastRow well;
        well.name = "brn";
        well.is = "3";
        well.jz = "1";
        well.mg = "0";
        well.art = "b";
        well.steu = "q";
        well.zeit = "s";
        well.d_r = "0.15";
        well.fl = "10.0";
        rast.push_back(well);
        for (const auto& [time, code, value] : series)
            rabe.push_back({.name = "brn", .is = "3", .jz = "1", .time = time, .nb = "1", .hz = code, .value = value});
        boundarytest::writeRast(data(code_ + "rast.dbf"), rast, false);
        boundarytest::writeRabe(data(code_ + "rabe.dbf"), rabe);
    }
};

// A well pumping on the first day and held at a level on the second and
// third: the reader writes the kinds as integers, and both readers take
// kind 5 (rate) for the first interval and kind 6 (level) for the later
// ones, with the series' values.
TEST_F(Contracts, TheRowKindsOfAWellSeriesReachTheBuildAndTheFlowStep) {
    constexpr float kDay = 86400.0f;
    wellModel({{"0", "q", "-0.001"}, {"86400", "h", "99.5"}, {"172800", "h", "99.5"}});
    ASSERT_LE(input({{"#ende", "", "", "", "", "172800"}}), 0) << output();
    ASSERT_EQ(BOUNDARY_COUNTS.nw, 1);
    EXPECT_EQ(integers("geohq"), (std::vector<int32_t>{5, 6, 6}));

    // The flow step's look-up: the kind in force during each interval.
    const int32_t row = BOUNDARY_COUNTS.ns + 1;
    std::vector<int32_t> record;
    int32_t status = 0;
    BOUNDARY::readRecord(MEMNR("georbg"), row, record, status);
    ASSERT_EQ(status, 0);
    for (const auto& [t1, t2, kind] : {std::tuple{0.0f, kDay, 5}, std::tuple{kDay, 2 * kDay, 6},
                                       std::tuple{2 * kDay, 3 * kDay, 6}}) {
        SCOPED_TRACE(t1);
        BRVRDHQ("brn", record, t1, t2, row, status);
        ASSERT_EQ(status, 0) << output();
        EXPECT_EQ(record[0], kind);
    }

    // The build's wells control over the output times 0, 1 and 2 days: the
    // rate of the first interval at its start; the level of the second at
    // both its ends (a time that ends one interval and starts the next
    // takes the values of the next).
    int32_t contim = 0;
    MEMDEF("contim", MEMORYMOD::kReal, 4, 3, 0, 0, 0, contim, status);
    MEMWTR(contim, std::vector<float>{0.0f, kDay, 2 * kDay}, status);
    // The well's operating count in each interval, as the build's well
    // elements leave it.
    int32_t counts = 0;
    MEMDEF("bgvbrz", MEMORYMOD::kInteger, 4, 1, 2, 0, 0, counts, status);
    MEMWTI(counts, std::vector<int32_t>{1, 1}, status);
    BGVCON(3, 0, status);
    ASSERT_EQ(status, 0) << output();
    ControlTables& c = CONTROL_TABLES;
    const int32_t object = BOUNDARY_COUNTS.ns + 1;
    EXPECT_FLOAT_EQ(c.flow(object, 1), -0.001f);
    EXPECT_FLOAT_EQ(c.level(object, 2), 99.5f);
    EXPECT_FLOAT_EQ(c.flow(object, 2), 0.0f);
    EXPECT_FLOAT_EQ(c.level(object, 3), 99.5f);
    EXPECT_FLOAT_EQ(c.flow(object, 3), 0.0f);
}

// The observation well's head of each output time: the flow step's gauge
// value, in the hydrograph files as the output writes them, read back by
// the hydrograph reader, equals the head of the well's volume.
TEST_F(Contracts, GaugeValuesReachTheHydrographFilesAndComeBack) {
    wellModel({{"0", "q", "-0.001"}, {"172800", "q", "-0.001"}});
    // The observation well at the centre of cell 4 and a reading.
    projecttest::writeTable(data(code_ + "pest.dbf"),
                            {{"NAME_EXT", 'C', 16}, {"NAME_INT", 'C', 13}, {"X", 'N', 12, 2}, {"Y", 'N', 12, 2},
                             {"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"GWLUK", 'C', 6},
                             {"GWLOK", 'C', 6}, {"FIUK", 'C', 6}, {"FIOK", 'C', 6}, {"GWSTOCK", 'C', 16},
                             {"WEIGHT", 'N', 3}, {"GRUPPE1", 'C', 8}, {"COM", 'C', 20}},
                            {{"pegel", "", "35.00", "5.00", "0", "4", "1", "1", "", "", "", "", "", "1", "", ""}});
    projecttest::writeTable(data(code_ + "pebe.dbf"),
                            {{"NAME_EXT", 'C', 16}, {"ZEIT", 'N', 10, 1}, {"H", 'N', 8, 2}, {"BEW", 'C', 1},
                             {"WICHTUNG", 'N', 5, 2}, {"COM", 'C', 20}},
                            {{"pegel", "86400.0", "99.90", "", "1", ""}});
    tables_ = {{"#pest-d", "r"}, {"#pebe-d", "r"}};
    BUILD_SERVICES.output = &OUTPUT;
    ASSERT_EQ(run({{"#ende", "", "", "", "", "172800.0"}, {"#dtmax", "", "", "", "", "86400"}}), 0) << output();
    ASSERT_EQ(MESSSTELLEN::PEGSTAMM.record.size(), 1u);
    const double head = doubles("solh")[static_cast<size_t>(volume(0, 4, 1) - 1)];

    std::string stem;
    int32_t status = 0;
    ASSERT_TRUE(GANGLINE::familyStem(stem, status));
    GANGLINE::Header h{};
    int32_t words = 0;
    ASSERT_TRUE(GANGLINE::readHeader(stem + "inf", h, words, status));
    const int32_t k = h[GANGLINE::kTimesWritten];
    ASSERT_EQ(k, 3);
    READPEGGANG(stem + "peg", k, status);
    ASSERT_EQ(status, 0) << output();
    ASSERT_TRUE(GANGDATA::PEGSAV.allocated);
    EXPECT_NEAR(GANGDATA::PEGSAV.at(1, 1, k), head, 1e-4);
    // The reading of day 1 in the measured column of day 1.
    EXPECT_NEAR(GANGDATA::PEGSAV.at(1, 2, 2), 99.9, 1e-4);
}

}  // namespace
