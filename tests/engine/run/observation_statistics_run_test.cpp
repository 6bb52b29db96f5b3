// A whole run of the example project whose two observation wells are
// ordinary observation wells (the project marks them "irrelevant"): the
// run ends with the observation statistics on the console and in the
// protocol, the listing "error.txt" and the point table "error.dbf". The
// statistics are checked against a computation of their own from the
// run's hydrograph file of the wells and the readings of the project:
// each reading paired with the computed head interpolated linearly between
// the output times (the first of every month of 2019 and 2020 and the
// last day of 2020, counted from 1 January 2019).
#include <gtest/gtest.h>
#include <shapefil.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "example_project.h"
#include "runprogram.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

double days(int y, unsigned m, unsigned d) {
    return static_cast<double>((sys_days(year{y} / month{m} / day{d}) - sys_days(year{2019} / January / 1)).count());
}

TEST(ObservationStatisticsRun, ListingTableAndSummaryOfTheWellsAgreeWithAComputationOfTheirOwn) {
    const fs::path folder = fs::temp_directory_path() / ("veldra_stats_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, folder);
    // The wells become ordinary observation wells: their internal names blank.
    const fs::path table = folder / "talveron" / "example" / "data" / "exampest.dbf";
    std::fstream f(table, std::ios::in | std::ios::out | std::ios::binary);
    ASSERT_TRUE(f);
    unsigned char header[12];
    f.read(reinterpret_cast<char*>(header), 12);
    uint32_t records = 0;
    uint16_t headerLength = 0, recordLength = 0;
    std::memcpy(&records, header + 4, 4);
    std::memcpy(&headerLength, header + 8, 2);
    std::memcpy(&recordLength, header + 10, 2);
    for (uint32_t r = 0; r < records; ++r) {
        f.seekp(headerLength + r * recordLength + 1 + 16);
        f.write("             ", 13);
    }
    f.close();
    std::string error;
    ASSERT_EQ(regression::runProgram({VELDRA_PROGRAM, "run"}, folder, folder / "console.txt", error), 0) << error;

    // Output times in days and the computed heads of the two wells.
    std::vector<double> t;
    for (int y : {2019, 2020})
        for (unsigned m = 1; m <= 12; ++m) t.push_back(days(y, m, 1));
    t.push_back(days(2020, 12, 31));
    std::ifstream peg(folder / "save" / "gangline.peg", std::ios::binary);
    std::vector<float> values(t.size() * 4);
    peg.read(reinterpret_cast<char*>(values.data()), static_cast<std::streamsize>(values.size() * 4));
    ASSERT_TRUE(peg) << "25 records of 2 wells x 2 values";
    auto computed = [&](int well, double at) {
        for (size_t i = 1; i < t.size(); ++i)
            if (at == t[0] || (t[i - 1] < at && at <= t[i])) {
                const double a = values[(i - 1) * 4 + well], b = values[i * 4 + well];
                return a + (b - a) / (t[i] - t[i - 1]) * (at - t[i - 1]);
            }
        return 0.0;
    };
    // The readings of the project (2020, heads in m).
    struct Reading {
        int well;
        unsigned m, d;
        double h;
    };
    const std::vector<Reading> readings = {{0, 1, 15, 99.10}, {0, 3, 15, 99.05}, {0, 5, 15, 98.90},
                                           {0, 7, 15, 98.70}, {0, 9, 15, 98.65}, {0, 11, 15, 98.80},
                                           {1, 2, 1, 97.60},  {1, 5, 1, 96.40},  {1, 8, 1, 96.10},
                                           {1, 11, 1, 97.30}};
    double ss[2] = {0, 0}, sh[2] = {0, 0}, sy[2] = {0, 0};
    int n[2] = {0, 0};
    for (const Reading& r : readings) {
        const double y = computed(r.well, days(2020, r.m, r.d));
        ss[r.well] += (y - r.h) * (y - r.h);
        sh[r.well] += r.h;
        sy[r.well] += y;
        ++n[r.well];
    }

    // The point table, read by shapelib.
    DBFHandle dbf = DBFOpen((folder / "result" / "error.dbf").c_str(), "rb");
    ASSERT_NE(dbf, nullptr);
    ASSERT_EQ(DBFGetRecordCount(dbf), 2);
    for (int w = 0; w < 2; ++w) {
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, w, DBFGetFieldIndex(dbf, "ANZAHL")), n[w]);
        EXPECT_NEAR(DBFReadDoubleAttribute(dbf, w, DBFGetFieldIndex(dbf, "RMSE")), std::sqrt(ss[w] / n[w]), 2e-3);
        EXPECT_NEAR(DBFReadDoubleAttribute(dbf, w, DBFGetFieldIndex(dbf, "H_GEM")), sh[w] / n[w], 2e-3);
        EXPECT_NEAR(DBFReadDoubleAttribute(dbf, w, DBFGetFieldIndex(dbf, "H_BER")), sy[w] / n[w], 2e-3);
    }
    EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, 1, DBFGetFieldIndex(dbf, "LUPE"))), "1") << "GWM 2 lies in the magnifier";
    DBFClose(dbf);

    // The listing: the total over both wells (10 pairs).
    std::ifstream in(folder / "result" / "error.txt");
    std::stringstream text;
    text << in.rdbuf();
    const std::string listing = text.str();
    const size_t total = listing.find("\nTotal:");
    ASSERT_NE(total, std::string::npos) << listing;
    std::istringstream row(listing.substr(total + 7));
    int pairs = 0;
    double mean = 0, computedMean = 0, rmse = 0;
    row >> pairs >> mean >> computedMean >> rmse;
    EXPECT_EQ(pairs, 10);
    EXPECT_NEAR(rmse, std::sqrt((ss[0] + ss[1]) / 10.0), 2e-3);
    EXPECT_NEAR(mean, (sh[0] + sh[1]) / 10.0, 2e-3);
    // The summary on the console and in the protocol.
    std::ifstream console(folder / "console.txt");
    std::stringstream c;
    c << console.rdbuf();
    EXPECT_NE(c.str().find("Overall statistics"), std::string::npos);
    EXPECT_NE(c.str().find("all MGWL           2         10"), std::string::npos) << c.str().substr(c.str().find("Overall"));
    std::ifstream protocol(folder / "protokol.txt");
    std::stringstream p;
    p << protocol.rdbuf();
    EXPECT_NE(p.str().find("Overall statistics"), std::string::npos);
    fs::remove_all(folder);
}

}  // namespace
