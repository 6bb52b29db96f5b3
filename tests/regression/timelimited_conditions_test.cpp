// Conditions of kind t (open-cut mines) through whole runs of the built
// engine: a mine node above a lower mine of the same aquifer is switched off
// while the lower mine holds a level, although its own series goes on. The
// boundary condition control of the build works that out once for the run
// (its time-limited activity table); the flow step must take it from there.
//
// The aquifer: 21 x 3 cells of 10 m in two layers of 10 m (bottoms 10 m and
// 0 m), kf 1e-4 m/s, specific storage 1e-6 1/m (it settles within
// L^2 S / T = 400 s, so every result is the steady state of its interval),
// fixed heads of 100 m in both layers of the first column. In column 15,
// row 2, the upper mine "obe" (layer 1) holds 94 m from 1 January to 1 April
// 2020; the lower mine "unt" (layer 2, the volume below) holds 96 m from
// 1 February on. Result tables on 15 January, 1 February, 1 March and
// 1 April.
//
// Three runs, each an independent expectation of the first:
// - "both": the two mines as above;
// - "upper": the upper mine alone, always on;
// - "ended": the two mines, the upper one's series ending on 1 February,
//   i.e. the model run on from there without it.
// Before the lower mine starts, "both" has the heads of "upper"; from then
// on those of "ended" (within 1e-4 m: the runs solve the same equations). A
// flow step that kept the upper mine on would hold its volume at 94 m while
// the lower mine keeps it near 96 m.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"

namespace {

namespace fs = std::filesystem;
using namespace EXAMPLEPROJECT;

constexpr int kColumns = 21, kRows = 3, kMineColumn = 15, kMineRow = 2;
constexpr double kX0 = 1000.0, kY0 = 2000.0, kWidth = 10.0;
const std::vector<std::string> kDates = {"20200115", "20200201", "20200301", "20200401"};

struct Variant {
    const char* name;
    bool lower;                // the lower mine from 1 February on
    const char* upperEnd;      // the last date of the upper mine's series
};

bool writeProject(const fs::path& folder, const Variant& v) {
    const fs::path data = folder / "talveron" / "mine" / "data";
    bool ok = writeProjectFiles(folder, "mine", 64);
    ok &= writeTable(data / "mine.dbf", controlFields(),
                     {
                         {"#run", "", "", "", "", "", "", ""},
                         {"#time-unit", "", "", "calendar", "", "", "", ""},
                         {"#beginn", "j", "20200101", "", "", "", "", ""},
                         {"#end", "", "20200401", "", "", "", "", ""},
                         {"#dtmax", "", "", "", "", "10", "", ""},
                         {"#rmaske", "r", "", "", "", "", "", "result tables"},
                         {"#iterat", "", "", "", "1000", "", "", ""},
                         {"#epsg", "", "", "", "", "1", "-7", ""},
                         {"#parame", "r", "", "", "", "", "", ""},
                         {"#dimens", "", "", "", "", "", "", ""},
                         {"#rast-d", "r", "", "", "", "", "", ""},
                         {"#rabe-d", "r", "", "", "", "", "", ""},
                     });
    std::vector<Row> masks;
    for (const std::string& d : kDates) masks.push_back({d, "1", "0", ""});
    ok &= writeTable(data / "minermas.dbf",
                     {{"DATUM", 'D', 8, 0}, {"RESULT", 'N', 2, 0}, {"RAND", 'N', 2, 0}, {"COM", 'C', 20, 0}}, masks);
    ok &= writeParameterTable(data / "minepar0.dbf", "0", kColumns, kRows, 2, kX0, kY0, kWidth,
                              [](int, int, int mg) {
                                  Cell c;
                                  c.bottom = mg == 1 ? 10.0 : 0.0;
                                  c.thickness = 10.0;
                                  c.kf = 1.0;
                                  c.kfExponent = -4;
                                  c.head = 100.0;
                                  c.ne = 0.2;
                                  c.ns = 0.2;
                                  c.s0 = 1.0;
                                  c.s0Exponent = -6;
                                  return c;
                              });
    std::vector<Row> nodes, values;
    for (int jz = 1; jz <= kRows; ++jz) {
        for (int mg = 1; mg <= 2; ++mg) {
            const std::string name = "rnd" + std::to_string(mg);
            nodes.push_back({name, "", "1", std::to_string(jz), std::to_string(mg), "1", "h", "k"});
            values.push_back({name, "", "1", std::to_string(jz), std::to_string(mg), "20200101", "", "", "100.0"});
        }
    }
    const std::string is = std::to_string(kMineColumn), jz = std::to_string(kMineRow);
    nodes.push_back({"obe", "", is, jz, "1", "t", "h", "s", "", "", "", "", "", "", "", "", "", "", "upper mine"});
    values.push_back({"obe", "", is, jz, "1", "20200101", "", "", "94.0", ""});
    values.push_back({"obe", "", is, jz, "1", v.upperEnd, "", "", "94.0", ""});
    if (v.lower) {
        nodes.push_back({"unt", "", is, jz, "2", "t", "h", "s", "", "", "", "", "", "", "", "", "", "", "lower mine"});
        values.push_back({"unt", "", is, jz, "2", "20200201", "", "", "96.0", ""});
        values.push_back({"unt", "", is, jz, "2", "20200401", "", "", "96.0", ""});
    }
    ok &= writeTable(data / "minerast.dbf", boundaryNodeFields(), nodes);
    ok &= writeTable(data / "minerabe.dbf", boundaryValueFields(), values);
    return ok;
}

// The heads of a result table by column, row and layer, read by shapelib.
using Heads = std::map<std::tuple<int, int, int>, double>;
Heads readHeads(const fs::path& file) {
    Heads heads;
    DBFHandle dbf = DBFOpen(file.string().c_str(), "rb");
    EXPECT_NE(dbf, nullptr) << file;
    if (dbf == nullptr) return heads;
    const int is = DBFGetFieldIndex(dbf, "IS"), jz = DBFGetFieldIndex(dbf, "JZ"), mg = DBFGetFieldIndex(dbf, "MG"),
              h = DBFGetFieldIndex(dbf, "H");
    EXPECT_GE(is, 0);
    EXPECT_GE(jz, 0);
    EXPECT_GE(h, 0);
    for (int r = 0; r < DBFGetRecordCount(dbf) && is >= 0 && jz >= 0 && h >= 0; ++r) {
        const int layer = mg >= 0 ? DBFReadIntegerAttribute(dbf, r, mg) : 1;
        heads[{DBFReadIntegerAttribute(dbf, r, is), DBFReadIntegerAttribute(dbf, r, jz), layer}] =
            DBFReadDoubleAttribute(dbf, r, h);
    }
    DBFClose(dbf);
    return heads;
}

class TimeLimitedConditions : public ::testing::Test {
  protected:
    // Runs the variant in its own folder; the heads of every result date.
    static std::map<std::string, Heads> run(const Variant& v) {
        const fs::path folder = fs::current_path() / "timelimited" / v.name;
        fs::remove_all(folder);
        std::map<std::string, Heads> results;
        EXPECT_TRUE(writeProject(folder, v));
        std::string error;
        const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, folder, folder / "console.txt", error);
        EXPECT_EQ(status, 0) << v.name << " " << error;
        if (status != 0) return results;
        for (const std::string& d : kDates) {
            const std::string label = d.substr(0, 6) + "." + d.substr(6, 2);
            results[d] = readHeads(folder / "result" / ("db" + label) / "mineres0.dbf");
        }
        return results;
    }
    static void same(const Heads& got, const Heads& expected, const std::string& what) {
        ASSERT_EQ(got.size(), expected.size()) << what;
        ASSERT_EQ(got.size(), static_cast<size_t>(2 * kColumns * kRows)) << what;
        for (const auto& [cell, h] : expected) {
            const auto [is, jz, mg] = cell;
            EXPECT_NEAR(got.at(cell), h, 1e-4) << what << " cell " << is << " " << jz << " " << mg;
        }
    }
};

TEST_F(TimeLimitedConditions, AnUpperMineIsOffWhileTheLowerMineHoldsItsLevel) {
    const auto both = run({"both", true, "20200401"});
    const auto upper = run({"upper", false, "20200401"});
    const auto ended = run({"ended", true, "20200201"});
    ASSERT_EQ(both.size(), kDates.size());
    ASSERT_EQ(upper.size(), kDates.size());
    ASSERT_EQ(ended.size(), kDates.size());
    // Before the lower mine starts: the upper mine alone.
    for (const char* d : {"20200115", "20200201"}) same(both.at(d), upper.at(d), std::string("upper on ") + d);
    // From then on: as though the upper mine had ended.
    for (const char* d : {"20200301", "20200401"}) same(both.at(d), ended.at(d), std::string("upper off ") + d);
    // The upper mine's volume: held at 94 m while it is on; near the lower
    // mine's 96 m once it is off (between 96 m and the 100 m of the edge).
    const std::tuple<int, int, int> mine{kMineColumn, kMineRow, 1};
    EXPECT_NEAR(both.at("20200115").at(mine), 94.0, 1e-3);
    EXPECT_GT(both.at("20200401").at(mine), 96.0 - 1e-3);
    EXPECT_LT(both.at("20200401").at(mine), 100.0);
    EXPECT_NEAR(both.at("20200401").at({kMineColumn, kMineRow, 2}), 96.0, 1e-3);
}

}  // namespace
