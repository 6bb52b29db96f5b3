// A whole run of the example project as it is: its two observation wells
// (plain observation wells, the internal names blank) with their ten
// readings of 2020 end the run with the observation statistics on the
// console and in the protocol, the listing "error.txt" and the point table
// "error.dbf". The statistics are checked against a computation of their
// own: the readings of the project's table and the point table, both read
// by GDAL, and each reading paired with the computed head of the run's
// hydrograph file of the wells (whose heads example_reference_test checks
// against those of the wells' volumes in the result tables) interpolated
// linearly between the output times (the first of every month of 2019 and
// 2020 and the last day of 2020, counted from 1 January 2019).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "tests/support/tool_tables.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

double days(int y, unsigned m, unsigned d) {
    return static_cast<double>((sys_days(year{y} / month{m} / day{d}) - sys_days(year{2019} / January / 1)).count());
}

TEST(ObservationStatisticsRun, TheExamplesReadingsCountInTheListingTableAndSummary) {
    const fs::path folder = fs::temp_directory_path() / ("veldra_stats_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    EXAMPLEPROJECT::copyProjectFiles(EXAMPLE_PROJECT, folder);
    ASSERT_TRUE(tooltables::haveGdal());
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
    // The readings of the project, as GDAL reads its table.
    const std::map<std::string, int> wellIndex = {{"GWM 1", 0}, {"GWM 2", 1}};
    double ss[2] = {0, 0}, sh[2] = {0, 0}, sy[2] = {0, 0};
    int n[2] = {0, 0};
    const auto readings =
        tooltables::readWithGdal(folder / "talveron" / "example" / "data" / "exampebe.dbf", folder);
    ASSERT_EQ(readings.size(), 10u);
    for (const tooltables::Row& r : readings) {
        ASSERT_TRUE(wellIndex.count(r.at("name_ext"))) << r.at("name_ext");
        const int w = wellIndex.at(r.at("name_ext"));
        const std::string date = r.at("datum");  // yyyy/mm/dd
        ASSERT_EQ(date.size(), 10u) << date;
        const double at = days(std::stoi(date.substr(0, 4)), static_cast<unsigned>(std::stoi(date.substr(5, 2))),
                               static_cast<unsigned>(std::stoi(date.substr(8, 2))));
        const double h = std::stod(r.at("h"));
        const double y = computed(w, at);
        ss[w] += (y - h) * (y - h);
        sh[w] += h;
        sy[w] += y;
        ++n[w];
    }
    EXPECT_EQ(n[0], 6);
    EXPECT_EQ(n[1], 4);

    // The point table, as GDAL reads it: per well its readings, the mean
    // measured and computed heads, their difference (the mean error) and
    // the RMSE.
    const auto table = tooltables::readWithGdal(folder / "result" / "error.dbf", folder);
    ASSERT_EQ(table.size(), 2u);
    for (const tooltables::Row& r : table) {
        ASSERT_TRUE(wellIndex.count(r.at("pname"))) << r.at("pname");
        const int w = wellIndex.at(r.at("pname"));
        SCOPED_TRACE(r.at("pname"));
        EXPECT_EQ(std::stoi(r.at("anzahl")), n[w]);
        EXPECT_NEAR(std::stod(r.at("rmse")), std::sqrt(ss[w] / n[w]), 1e-3);
        EXPECT_NEAR(std::stod(r.at("h_gem")), sh[w] / n[w], 1e-3);
        EXPECT_NEAR(std::stod(r.at("h_ber")), sy[w] / n[w], 1e-3);
        EXPECT_NEAR(std::stod(r.at("diff")), (sy[w] - sh[w]) / n[w], 1e-3) << "the mean error";
    }
    EXPECT_EQ(table[1].at("lupe"), "1") << "GWM 2 lies in the magnifier";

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
    EXPECT_NEAR(rmse, std::sqrt((ss[0] + ss[1]) / 10.0), 1e-3);
    EXPECT_NEAR(mean, (sh[0] + sh[1]) / 10.0, 1e-3);
    EXPECT_NEAR(computedMean, (sy[0] + sy[1]) / 10.0, 1e-3);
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
