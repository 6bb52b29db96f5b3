// The hydrograph table and the graph files of the example's reference run,
// checked against the run's own hydrograph files (read here by byte
// offsets) and against what the example's tables say:
//   - boundary.txt holds, for every output time of the hydrograph files,
//     each well with the pumping of its month (300 m3/d, 900 m3/d from
//     April to September 2020) and the head and flow of its hydrograph, and
//     the fixed head of the western edge at its level of 100 m with the
//     flow of its hydrograph;
//   - the graph files, read back to their curves by the engine's line
//     graphics reader, hold the hydrographs of their elements (heads of two
//     wells, the flow of the third, the river's inflow, head and flow of
//     the fixed head), the observation wells' readings of the readings
//     table, and the water balance of the whole model: its volume that of
//     the balance file, its wells' flow the sum of the three wells'.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/fixedtext.h"
#include "engine/graphics/linegraphics.h"
#include "tests/support/file_bytes.h"

namespace {

namespace fs = std::filesystem;

const fs::path kReference = fs::path(REGRESSION_CASES) / "example" / "reference";
constexpr size_t kSeries = 303;
// 0-based positions among the series: the fixed head "wst   1 46 3" of the
// lower aquifer, the three wells, the river.
constexpr size_t kWest = 240;
constexpr std::array<size_t, 3> kWells = {299, 300, 301};
constexpr size_t kRiver = 302;
constexpr double kDay = 86400.0;

std::string bytesOf(const fs::path& file) {
    return FILEBYTES::read(file);
}

// A file of records of n 4-byte reals or 8-byte doubles: record t, value i.
template <class T>
std::vector<std::vector<T>> records(const fs::path& file, size_t n) {
    const std::string bytes = bytesOf(file);
    std::vector<std::vector<T>> out;
    for (size_t at = 0; at + n * sizeof(T) <= bytes.size(); at += n * sizeof(T)) {
        std::vector<T> r(n);
        std::memcpy(r.data(), bytes.data() + at, n * sizeof(T));
        out.push_back(r);
    }
    return out;
}

struct TableLine {
    std::string name, date;
    double h = 0.0, q = 0.0;
};

std::vector<TableLine> boundaryTable() {
    std::ifstream in(kReference / "gangline" / "boundary.txt");
    std::vector<TableLine> lines;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        TableLine l;
        l.name = FIXEDTEXT::trimRight(line.substr(0, 13));
        l.date = line.substr(14, 10);
        std::string rest = line.substr(26);
        std::replace(rest.begin(), rest.end(), ',', '.');
        std::istringstream values(rest);
        values >> l.h >> l.q;
        lines.push_back(l);
    }
    return lines;
}

// The pumping of a well at an output time: that of the month that ends
// there, m3/d (negative: taken from the aquifer).
double pumping(const std::string& date) {
    const int month = std::stoi(date.substr(3, 2)), year = std::stoi(date.substr(6, 4));
    const bool full = year == 2020 && date.substr(0, 2) == "01" && month >= 5 && month <= 10;
    return full ? -900.0 : -300.0;
}

struct Curve {
    int32_t pen = 0, colour = 0, type = 0, kind = 0;
    std::string text;
    std::vector<double> y;
};

// The elements with points of a graph file, through the engine's reader.
std::vector<Curve> curves(const fs::path& file) {
    std::vector<Curve> out;
    std::string name = file.string();
    LineElementHeader header;
    std::vector<double> x(1000), y(1000);
    int32_t status = 0;
    for (int guard = 0; guard < 10000; ++guard) {
        ISOBLNRD(name, header, x, y, status);
        EXPECT_EQ(status, 0) << file;
        if (status != 0 || FIXEDTEXT::isBlank(name)) break;
        if (header.np < 1) continue;
        out.push_back({header.pen, header.colour, header.type, header.kind, FIXEDTEXT::trimRight(header.text),
                       std::vector<double>(y.begin(), y.begin() + header.np)});
    }
    return out;
}

// The curves (pen 3 or 4, no text) of a graph.
std::vector<Curve> plotted(const std::vector<Curve>& all) {
    std::vector<Curve> out;
    for (const Curve& c : all)
        if ((c.pen == 4 || c.pen == 3) && c.kind == 0 && c.text.empty()) out.push_back(c);
    return out;
}

class ExampleGraphs : public ::testing::Test {
  protected:
    void SetUp() override {
        heads_ = records<float>(kReference / "save" / "gangline.hra", kSeries);
        flows_ = records<float>(kReference / "save" / "gangline.qra", kSeries);
        ASSERT_EQ(heads_.size(), 25u) << "monthly output times of 2019 and 2020 and the end of 2020";
        ASSERT_EQ(flows_.size(), heads_.size());
        for (const TableLine& l : boundaryTable())
            if (dates_.size() < heads_.size()) dates_.push_back(l.date);
    }
    std::vector<std::vector<float>> heads_, flows_;
    std::vector<std::string> dates_;  // the output dates, from the table
};

TEST_F(ExampleGraphs, BoundaryTableHoldsThePumpingAndTheHydrographs) {
    const std::vector<TableLine> lines = boundaryTable();
    const size_t T = heads_.size();
    // The three wells, then the fixed head, each over every output time.
    ASSERT_EQ(lines.size(), 4 * T);
    for (size_t w = 0; w < 3; ++w)
        for (size_t t = 0; t < T; ++t) {
            const TableLine& l = lines[w * T + t];
            SCOPED_TRACE(l.name + " " + l.date);
            EXPECT_EQ(l.name.substr(0, 3), "brn");
            EXPECT_NEAR(l.q, pumping(l.date), 1e-3);
            EXPECT_NEAR(l.q, flows_[t][kWells[w]] * kDay, 1e-3);
            EXPECT_NEAR(l.h, heads_[t][kWells[w]], 5e-4);
        }
    for (size_t t = 0; t < T; ++t) {
        const TableLine& l = lines[3 * T + t];
        SCOPED_TRACE(l.name + " " + l.date);
        EXPECT_EQ(l.name, "wst   1 46 3");
        EXPECT_DOUBLE_EQ(l.h, 100.0);
        EXPECT_NEAR(l.q, flows_[t][kWest] * kDay, 1e-5 * std::fabs(flows_[t][kWest] * kDay) + 1e-4);
    }
    EXPECT_EQ(lines.front().date, "01.01.2019");
    EXPECT_EQ(lines[T - 1].date, "31.12.2020");
}

TEST_F(ExampleGraphs, GraphFilesHoldTheHydrographsOfTheirElements) {
    const fs::path graphs = kReference / "gangline";
    const size_t T = heads_.size();
    auto expectSeries = [&](const Curve& c, const std::vector<std::vector<float>>& table, size_t j, double factor,
                            double tolerance) {
        ASSERT_EQ(c.y.size(), T);
        for (size_t t = 0; t < T; ++t) EXPECT_NEAR(c.y[t], table[t][j] * factor, tolerance) << "time " << t + 1;
    };
    // Two wells' heads in one graph with a legend entry each.
    const auto wells = curves(graphs / "wellsh.lin");
    const auto wellCurves = plotted(wells);
    ASSERT_EQ(wellCurves.size(), 2u);
    expectSeries(wellCurves[0], heads_, kWells[0], 1.0, 1e-4);
    expectSeries(wellCurves[1], heads_, kWells[1], 1.0, 1e-4);
    EXPECT_EQ(std::count_if(wells.begin(), wells.end(), [](const Curve& c) { return !c.text.empty() && c.y.size() == 2; }),
              2);
    // The third well's flow: its pumping.
    const auto pumped = plotted(curves(graphs / "wellsq.lin"));
    ASSERT_EQ(pumped.size(), 1u);
    expectSeries(pumped[0], flows_, kWells[2], kDay, 1e-3);
    EXPECT_NEAR(*std::min_element(pumped[0].y.begin(), pumped[0].y.end()), -900.0, 1e-3);
    // The river's inflow.
    const auto river = plotted(curves(graphs / "flsq.lin"));
    ASSERT_EQ(river.size(), 1u);
    ASSERT_EQ(river[0].y.size(), T);
    for (size_t t = 0; t < T; ++t) EXPECT_NEAR(river[0].y[t], flows_[t][kRiver] * kDay, 1e-6 * river[0].y[t]);
    // The fixed head: heads at 100 m (attributes 4, 1) and flows (2, 2).
    const auto west = plotted(curves(graphs / "wst___1_46_3.lin"));
    ASSERT_EQ(west.size(), 2u);
    EXPECT_EQ(west[0].colour, 4);
    for (double h : west[0].y) EXPECT_NEAR(h, 100.0, 1e-6);
    EXPECT_EQ(west[1].colour, 2);
    expectSeries(west[1], flows_, kWest, kDay, 1e-3);
}

TEST_F(ExampleGraphs, ObservationWellsShowTheirReadings) {
    const auto all = curves(kReference / "gangline" / "gwm_h.lin");
    // The computed heads of both wells, then their measured lines (pen 1,
    // second attribute 2) with the readings of the readings table.
    std::vector<std::vector<double>> measured;
    for (const Curve& c : all)
        if (c.pen == 1 && c.kind == 0 && c.type == 2) measured.push_back(c.y);
    ASSERT_EQ(measured.size(), 2u);
    const std::vector<double> gwm1 = {99.10, 99.05, 98.90, 98.70, 98.65, 98.80};
    const std::vector<double> gwm2 = {97.60, 96.40, 96.10, 97.30};
    ASSERT_EQ(measured[0].size(), gwm1.size());
    ASSERT_EQ(measured[1].size(), gwm2.size());
    for (size_t k = 0; k < gwm1.size(); ++k) EXPECT_NEAR(measured[0][k], gwm1[k], 1e-4);
    for (size_t k = 0; k < gwm2.size(); ++k) EXPECT_NEAR(measured[1][k], gwm2[k], 1e-4);
    // The computed curves follow the observation wells' hydrograph file.
    const auto peg = records<float>(kReference / "save" / "gangline.peg", 4);
    const auto computed = plotted(all);
    ASSERT_EQ(computed.size(), 2u);
    for (size_t w = 0; w < 2; ++w) {
        ASSERT_EQ(computed[w].y.size(), peg.size());
        for (size_t t = 0; t < peg.size(); ++t) EXPECT_NEAR(computed[w].y[t], peg[t][w], 1e-4);
    }
}

TEST_F(ExampleGraphs, WaterBalanceOfTheWholeModel) {
    const auto all = curves(kReference / "ganglinb" / "over_all.lin");
    // Six values for each of the three balance classes and the whole model.
    const auto balances = records<double>(kReference / "save" / "gangline.bil", 24);
    ASSERT_EQ(balances.size(), heads_.size());
    const size_t whole = 3 * 6;
    const Curve* volume = nullptr;
    const Curve* wells = nullptr;
    for (const Curve& c : all) {
        if (c.pen != 4 || !c.text.empty()) continue;
        if (c.colour == 4 && c.type == 1) volume = &c;
        if (c.colour == 7 && c.type == 2) wells = &c;
    }
    ASSERT_NE(volume, nullptr);
    ASSERT_NE(wells, nullptr);
    for (size_t t = 0; t < balances.size(); ++t) {
        SCOPED_TRACE(t + 1);
        EXPECT_NEAR(volume->y[t], std::fabs(balances[t][whole]) / 1.0e6, 1e-6 * volume->y[t]);
        if (t == 0) {
            // The start has no flows yet: the curve begins at its second
            // value.
            EXPECT_EQ(balances[t][whole + 4], 0.0);
            EXPECT_EQ(wells->y[0], wells->y[1]);
            continue;
        }
        // The wells' flow of the whole model is the sum of the three wells.
        double sum = 0.0;
        for (size_t w : kWells) sum += flows_[t][w];
        EXPECT_NEAR(wells->y[t], balances[t][whole + 4] * kDay, 1e-3);
        EXPECT_NEAR(wells->y[t], sum * kDay, 1e-2);
        EXPECT_NEAR(wells->y[t], 3 * pumping(dates_[t]), 1e-2);
    }
}

}  // namespace
