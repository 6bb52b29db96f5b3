// A whole run of one pumping well, through the project's tables as the
// example project gives them (a well's head row in the boundary nodes
// table, its rate and operating count in the values table, its name in the
// wells table, an observation well with a reading), run by the built
// engine, its results read back from the files it writes: the result table
// by shapelib, the hydrograph files record by record, the saved master
// records of the observation wells by their reader.
//
// The aquifer: 41 x 41 cells of 20 m, 20 m thick, kf 5e-4 m/s (T = 1e-2
// m2/s), specific storage 1e-4 1/m, confined (heads of 100 m, top at
// 20 m), fixed heads of 100 m on all four edges; a well in the middle cell
// screened over the whole thickness pumps 864 m3/d (0.01 m3/s) from 1
// January 2020. The aquifer settles within L^2 S / T = 0.5 day, so the
// heads of 1 March 2020 are the steady ones:
// - the well's cell takes the rate: QBR = -864 m3/d;
// - the heads follow Thiem, s(r1) - s(r2) = Q / (2 pi T) ln(r2 / r1), as in
//   the textbook case of the same stencil: within 2 % of the difference from
//   a reference 4 cells east (the lattice's own deviation, 1.4 %, and the
//   square boundary);
// - the well's level lies below its cell's head by the drop over its
//   screen, Q / (C L) with C = 2 pi K / ln(0.1404 sqrt(dx^2 + dy^2) / r):
//   the hydrograph files hold the rate and that level;
// - the observation well at a cell's centre reports that cell's head.
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <numbers>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "example/example_project.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "engine/output/output_gangline.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;
using wholerun::fixed;
using wholerun::readFile;

constexpr int kCells = 41;
constexpr double kWidth = 20.0, kThickness = 20.0, kK = 5e-4, kQ = 0.01, kRadius = 0.15;
constexpr double kX0 = 1000.0, kY0 = 2000.0;
constexpr int kWell = 21;  // column and row of the well

// The project "pump" in folder, as the example's generator writes one.
bool writeProject(const fs::path& folder) {
    const fs::path data = folder / "talveron" / "pump" / "data";
    bool ok = writeProjectFiles(folder, "pump", 64);
    ok &= writeTable(data / "pump.dbf", controlFields(),
                     {
                         {"#run", "", "", "", "", "", "", ""},
                         {"#time-unit", "", "", "calendar", "", "", "", ""},
                         {"#beginn", "j", "20200101", "", "", "", "", ""},
                         {"#end", "", "20200301", "", "", "", "", ""},
                         {"#dtmax", "", "", "", "", "30", "", ""},
                         {"#save", "", "20200301", "", "", "", "", "save time"},
                         {"#rmaske", "r", "", "", "", "", "", ""},
                         {"#gangli", "", "", "s_all", "", "", "", "hydrograph tables"},
                         {"#q-unit", "", "", "m3/d", "", "", "", ""},
                         {"#iterat", "", "", "", "500", "", "", ""},
                         {"#epsg", "", "", "", "", "1", "-4", ""},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""},
                         {"#pest-d", "r", "", "", "", "", "", ""},
                         {"#pebe-d", "r", "", "", "", "", "", ""},
                         {"#rast-d", "r", "", "", "", "", "", ""},
                         {"#rabe-d", "r", "", "", "", "", "", ""},
                         {"#brunne", "r", "", "", "", "", "", ""},
                     });
    ok &= writeTable(data / "pumprmas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}},
                     {{"20200301", "1", "1", ""}});
    ok &= writeParameterTable(data / "pumppar0.dbf", "0", kCells, kCells, 1, kX0, kY0, kWidth, [](int, int, int) {
        Cell c;
        c.bottom = 0.0;
        c.thickness = kThickness;
        c.kf = 5.0;
        c.kfExponent = -4;
        c.head = 100.0;
        c.ne = 0.2;
        c.ns = 0.2;
        c.s0 = 1.0;
        c.s0Exponent = -4;
        return c;
    });
    // The observation well at the centre of the cell 4 cells east of the
    // well, with one reading.
    const double gx = kX0 + kWidth * (kWell + 4 - 0.5), gy = kY0 + kWidth * (kWell - 0.5);
    ok &= writeTable(data / "pumppest.dbf",
                     observationWellFields(),
                     {{"GWM", "", fixed(gx, 2), fixed(gy, 2), "0", std::to_string(kWell + 4), std::to_string(kWell),
                       "1", "0.0", "20.0", "5.0", "15.0", "aquifer", "1", "east", "80 m east"}});
    ok &= writeTable(data / "pumppebe.dbf",
                     readingFields(),
                     {{"GWM", "20200201", "99.80", "", "1", ""}});
    // Fixed heads on the four edges; the well's head row (rate control,
    // a series of steps, radius 0.15 m, its screen over the whole
    // thickness in its one layer).
    std::vector<Row> nodes, values;
    wholerun::edgeHeads(kCells, nodes, values);
    const std::string w = std::to_string(kWell);
    nodes.push_back({"brn", "", w, w, "0", "b", "q", "s", "", "", "", "", "", "", "", fixed(kRadius, 2),
                     fixed(kThickness, 2), "", "the well"});
    ok &= writeTable(data / "pumprast.dbf", boundaryNodeFields(), nodes);
    values.push_back({"brn", "", w, w, "", "20200101", "1", "q", fixed(-kQ * 86400.0, 3), "pumping"});
    values.push_back({"brn", "", w, w, "", "20200301", "1", "q", fixed(-kQ * 86400.0, 3), ""});
    ok &= writeTable(data / "pumprabe.dbf", boundaryValueFields(), values);
    ok &= wholerun::wellsTable(data / "pumpbrun.dbf", kWell, kWell, kX0 + kWidth * (kWell - 0.5),
                               kY0 + kWidth * (kWell - 0.5));
    return ok;
}

// The records of a dBase table, field by field, read by shapelib.
struct Table {
    std::vector<std::map<std::string, std::string>> rows;
};
Table readTable(const fs::path& file) {
    Table t;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return t;
    for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
        std::map<std::string, std::string> row;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char name[12];
            DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
            std::string v = DBFIsAttributeNULL(dbf, r, f) ? "" : DBFReadStringAttribute(dbf, r, f);
            while (!v.empty() && v.back() == ' ') v.pop_back();
            while (!v.empty() && v.front() == ' ') v.erase(v.begin());
            row[name] = v;
        }
        t.rows.push_back(row);
    }
    DBFClose(dbf);
    return t;
}

class PumpingWellRun : public wholerun::Suite<PumpingWellRun> {
  public:
    static constexpr const char* kFolder = "veldra_pump";
    static bool write(const fs::path& folder) { return writeProject(folder); }

  protected:

    // The result table of 1 March 2020, by cell.
    std::map<std::pair<int, int>, std::map<std::string, std::string>> results() {
        std::map<std::pair<int, int>, std::map<std::string, std::string>> cells;
        for (auto& row : readTable(folder() / "result" / "db202003.01" / "pumpres0.dbf").rows)
            cells[{std::stoi(row.at("IS")), std::stoi(row.at("JZ"))}] = row;
        return cells;
    }
    // Record q of a hydrograph file of n values.
    std::vector<float> record(const std::string& extension, int32_t n, int32_t q) {
        std::vector<float> values(static_cast<size_t>(n));
        int32_t status = 0;
        MEMRECRD((folder() / "save" / ("gangline." + extension)).string(), values, n, q, status);
        EXPECT_EQ(status, 0) << extension;
        return values;
    }

};

TEST_F(PumpingWellRun, TheRunEndsNormallyWithoutAWordOfAMissingStep) {
    ASSERT_EQ(status_, 0) << console();
    EXPECT_EQ(console().find("Abnormal end"), std::string::npos) << console();
    EXPECT_EQ(console().find("does not pump"), std::string::npos);
}

// The result table: the well's cell takes the rate, every record carries
// the output date, and the heads around the well follow Thiem.
TEST_F(PumpingWellRun, TheResultTableHoldsTheRateTheDateAndTheThiemCone) {
    ASSERT_EQ(status_, 0) << console();
    const auto cells = results();
    ASSERT_EQ(cells.size(), static_cast<size_t>(kCells * kCells));
    EXPECT_NEAR(std::stod(cells.at({kWell, kWell}).at("QBR")), -kQ * 86400.0, 1e-3);
    for (const auto& [cell, row] : cells) {
        if (cell != std::pair{kWell, kWell}) {
            EXPECT_EQ(row.at("QBR"), "") << cell.first << " " << cell.second;
        }
        EXPECT_EQ(row.at("DATUM"), "20200301");
    }
    auto head = [&](int is, int jz) { return std::stod(cells.at({is, jz}).at("H")); };
    const double T = kK * kThickness;
    const double reference = head(kWell + 4, kWell);
    for (int k = 6; k <= 10; k += 2) {
        SCOPED_TRACE(k);
        const double expected = kQ / (2.0 * std::numbers::pi * T) * std::log(k / 4.0);
        EXPECT_NEAR(head(kWell + k, kWell) - reference, expected, 0.02 * expected + 1e-3);
        EXPECT_NEAR(head(kWell, kWell - k) - reference, expected, 0.02 * expected + 1e-3);
    }
    // Without the well the heads would stay at 100 m.
    EXPECT_LT(head(kWell, kWell), 100.0 - kQ / (2.0 * std::numbers::pi * T));
}

// The hydrograph files: the well's rate and level in its columns, the
// observation well's head that of its volume.
TEST_F(PumpingWellRun, TheHydrographFilesHoldTheWellAndTheObservationWell) {
    ASSERT_EQ(status_, 0) << console();
    GANGLINE::Header h{};
    int32_t words = 0, status = 0;
    ASSERT_TRUE(GANGLINE::readHeader((folder() / "save" / "gangline.inf").string(), h, words, status));
    const int32_t N = h[GANGLINE::kSeries], k = h[GANGLINE::kTimesWritten], M = h[GANGLINE::kWells];
    const int32_t nodes = 4 * (kCells - 1);
    ASSERT_EQ(N, nodes + 1);
    ASSERT_EQ(M, 1);
    ASSERT_GE(k, 2);
    // The last output time, 1 March 2020.
    const std::vector<float> heads = record("hra", N, k), rates = record("qra", N, k);
    const auto cells = results();
    const double cell = std::stod(cells.at({kWell, kWell}).at("H"));
    const double F = std::log(0.1404 * std::sqrt(2.0) * kWidth / kRadius);
    const double drop = kQ * F / (2.0 * std::numbers::pi * kK * kThickness);
    EXPECT_NEAR(rates[static_cast<size_t>(nodes)], -kQ, 1e-6);
    EXPECT_NEAR(heads[static_cast<size_t>(nodes)], cell - drop, 2e-3);
    const std::vector<float> gauge = record("peg", 2 * M, k);
    EXPECT_NEAR(gauge[0], std::stod(cells.at({kWell + 4, kWell}).at("H")), 1e-3);
    // The well's name in the names file: "brn" (packed four characters to
    // a word, the first in the highest byte).
    const std::string names = readFile(folder() / "save" / "gangline.nam");
    ASSERT_GE(names.size(), 12u * static_cast<size_t>(N) + 16u);
    const std::string well = names.substr(12u * static_cast<size_t>(nodes), 4);
    EXPECT_EQ(std::string(well.rbegin(), well.rend()).substr(0, 3), "brn");
    const std::string gwm = names.substr(12u * static_cast<size_t>(N), 4);
    EXPECT_EQ(std::string(gwm.rbegin(), gwm.rend()), "GWM ");
}

// The end of the run writes the hydrograph table of the observation well
// ("#gangli" "s_all"), one record per output time, and the saved master
// records of the observation well.
TEST_F(PumpingWellRun, TheObservationWellsTableAndItsMasterRecords) {
    ASSERT_EQ(status_, 0) << console();
    const Table t = readTable(folder() / "result" / "pumpmess.dbf");
    ASSERT_GE(t.rows.size(), 2u);
    const auto& last = t.rows.back();
    EXPECT_EQ(last.at("NAME_EXT"), "GWM");
    EXPECT_EQ(last.at("NAME_INT"), "mes  25 21 1");
    EXPECT_EQ(last.at("DATUM"), "20200301");
    EXPECT_NEAR(std::stod(last.at("HB")), std::stod(results().at({kWell + 4, kWell}).at("H")), 0.006);
    bool reading = false;
    for (const auto& row : t.rows) reading = reading || (row.at("DATUM") == "20200201" && row.at("HM") == "99.80");
    EXPECT_TRUE(reading);

    openStore();
    int32_t status = 0;
    MESSSTELLEN::PEGST2PEGTYPE((folder() / "save" / ARR::pegstamm).string(), status);
    ASSERT_EQ(status, 0) << output();
    ASSERT_EQ(MESSSTELLEN::PEGSTAMM.record.size(), 1u);
    const MESSSTELLEN::T_PEGSTAMM& r = MESSSTELLEN::PEGSTAMM.record[0];
    EXPECT_EQ(FIXEDTEXT::trimRight(r.name), "GWM");
    EXPECT_EQ(r.kind, 0);
    EXPECT_FLOAT_EQ(r.x, static_cast<float>(kX0 + kWidth * (kWell + 4 - 0.5)));
    MESSSTELLEN::resetPoints();
}

}  // namespace
