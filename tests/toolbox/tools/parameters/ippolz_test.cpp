// The grid interpolation into a parameter table of 3 x 2 cells of 100 m and
// two layers, every record read back by shapelib: the mean of symmetric
// points equals the plane at the cell centre; the inverse-distance weights
// with 1/r**2 and 1/r**3 give the hand-computed means of three points; a
// cell with too few points in the first radius is filled from the next;
// cells without points stay blank and are counted; keep leaves or blanks
// the other layers; a cancelled radius choice writes nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "tests/support/failed_write.h"
#include "toolbox/tools/parameters/growing_radius.h"
#include "toolbox/tools/parameters/ippolz.h"
#include "tests/support/progress_watch.h"
#include "tests/support/tool_project_fixture.h"
#include "tests/support/tool_tables.h"

namespace {

using namespace TLV;
namespace fs = std::filesystem;

const std::vector<dbtest::Field> kTable = {{"LUPE", 'C', 1},   {"IS", 'N', 3},     {"JZ", 'N', 3}, {"MG", 'N', 2},
                                           {"X", 'N', 10, 2}, {"Y", 'N', 10, 2}, {"W", 'C', 7},  {"WEXP", 'C', 3}};

std::vector<std::vector<std::string>> gridRows() {
    std::vector<std::vector<std::string>> rows;
    for (int jz = 1; jz <= 3; ++jz)
        for (int is = 1; is <= 4; ++is)
            for (int mg = 1; mg <= 2; ++mg)
                rows.push_back({"0", std::to_string(is), std::to_string(jz), std::to_string(mg),
                                std::to_string(100 * (is - 1)), std::to_string(100 * (jz - 1)), "9.000", "+01"});
    return rows;
}

class GridInterpolation : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
        table_ = folder_ / "database" / "projpar0.dbf";
        tooltables::writeTable(table_, kTable, gridRows());
        xg_.assign(1000, 0.0);
        yg_.assign(1000, 0.0);
        acc_.assign(6, 0.0f);
        wsum_.assign(6, 0.0f);
        cnt_.assign(6, 0);
        grid_ = InterpolationGrid{xg_, yg_, acc_, wsum_, cnt_};
    }
    int32_t run(const std::vector<double>& x, const std::vector<double>& y, const std::vector<float>& z, int32_t method,
                int32_t layer, bool keep, bool first = true) {
        int32_t status = -1;
        bool cancelled = false;
        IPPOLZ(table_.string(), first, ScatteredPoints{x, y, z}, grid_, layer, keep, method, cancelled, status);
        cancelled_ = cancelled;
        return status;
    }
    // The value of every cell of the layer (blank: none) and the w, wexp of
    // all other records.
    std::map<std::pair<int, int>, double> layerValues(int layer, const std::string& otherW, const std::string& otherE) {
        std::map<std::pair<int, int>, double> values;
        for (const auto& r : tooltables::readWithShapelib(table_)) {
            const int is = std::stoi(r.at("is")), jz = std::stoi(r.at("jz")), mg = std::stoi(r.at("mg"));
            if (mg == layer && is <= 3 && jz <= 2) {
                if (!r.at("w").empty())
                    values[{is, jz}] = std::stod(r.at("w")) * std::pow(10.0, r.at("wexp").empty() ? 0 : std::stoi(r.at("wexp")));
                else
                    EXPECT_EQ(r.at("wexp"), "");
            } else {
                EXPECT_EQ(r.at("w"), otherW) << is << "," << jz << "," << mg;
                EXPECT_EQ(r.at("wexp"), otherE) << is << "," << jz << "," << mg;
            }
        }
        return values;
    }
    fs::path table_;
    std::vector<double> xg_, yg_;
    std::vector<float> acc_, wsum_;
    std::vector<int32_t> cnt_;
    InterpolationGrid grid_;
    bool cancelled_ = false;
};

TEST_F(GridInterpolation, TheMeanOfSymmetricPointsIsThePlaneAtTheCentre) {
    auto plane = [](double x, double y) { return 10.0 + 0.01 * x + 0.02 * y; };
    std::vector<double> x = {130, 170, 130, 170, 100}, y = {40, 60, 60, 40, 150};
    std::vector<float> z;
    for (size_t k = 0; k < 4; ++k) z.push_back(static_cast<float>(plane(x[k], y[k])));
    z.push_back(4.0f);  // on the line between cells (1,2) and (2,2)
    ASSERT_EQ(run(x, y, z, 1, 2, true), 0);
    const auto values = layerValues(2, "9.000", "+01");
    EXPECT_NEAR(values.at({2, 1}), plane(150, 50), 5e-4);
    EXPECT_NEAR(values.at({1, 2}), 4.0, 5e-4);
    EXPECT_NEAR(values.at({2, 2}), 4.0, 5e-4);
    EXPECT_EQ(values.size(), 3u);
    EXPECT_EQ(grid_.empty, 3);
}

TEST_F(GridInterpolation, InverseDistanceWeightsOfThreePoints) {
    // Around the centre (250, 150) of cell (3, 2) at 10, 15 and 20 m.
    const std::vector<double> x = {260, 250, 230}, y = {150, 165, 150};
    const std::vector<float> z = {1, 2, 3};
    struct Case {
        int32_t method;
        double expected;
    };
    const double r2 = (1 / 100.0 + 2 / 225.0 + 3 / 400.0) / (1 / 100.0 + 1 / 225.0 + 1 / 400.0);
    const double r3 = (1 / 1000.0 + 2 / 3375.0 + 3 / 8000.0) / (1 / 1000.0 + 1 / 3375.0 + 1 / 8000.0);
    for (const Case& c : {Case{2, r2}, Case{3, r3}}) {
        SCOPED_TRACE(c.method);
        tooltables::writeTable(table_, kTable, gridRows());
        select(1082, 1);  // 25 m: one pass
        ok();
        ASSERT_EQ(run(x, y, z, c.method, 1, false), 0);
        EXPECT_TRUE(window().scriptDone());
        const auto values = layerValues(1, "", "");
        ASSERT_EQ(values.size(), 1u);
        EXPECT_NEAR(values.at({3, 2}), c.expected, 5e-4);
        EXPECT_EQ(grid_.empty, 5);
    }
}

TEST_F(GridInterpolation, TooFewPointsInTheFirstRadiusAreTakenAgainInTheNext) {
    // Two points 10 m from the centre (50, 50) and a third 40 m away: 25 m
    // holds two (fewer than three), 50 m, the last pass, all three.
    const std::vector<double> x = {60, 40, 50}, y = {50, 50, 90};
    const std::vector<float> z = {1, 3, 10};
    select(1082, 2);  // 50 m, preselected: chosen at once
    ASSERT_EQ(run(x, y, z, 2, 2, true), 0);
    const double expected = (1 / 100.0 + 3 / 100.0 + 10 / 1600.0) / (2 / 100.0 + 1 / 1600.0);
    const auto values = layerValues(2, "9.000", "+01");
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values.at({1, 1}), expected, 5e-4);
    // A later layer written from the same values.
    ASSERT_EQ(run(x, y, z, 2, 1, true, false), 0);
    const auto rows = tooltables::readWithShapelib(table_);
    EXPECT_EQ(rows[0].at("w"), rows[1].at("w"));
}

TEST_F(GridInterpolation, TheGrowingRadiusSettlesEachNodeAtItsFirstRadius) {
    // Nodes at 0, 10, 20, ... 90 on one row; points at 0 (z 1), 1 (z 2),
    // 2 (z 3) and 60 (z 8).
    std::vector<double> xc(10), yc = {0.0};
    for (int i = 0; i < 10; ++i) xc[static_cast<size_t>(i)] = 10.0 * i;
    const std::vector<double> px = {0, 1, 2, 60}, py = {0, 0, 0, 0};
    const std::vector<float> pz = {1, 2, 3, 8};
    std::vector<float> acc(10), wsum(10);
    std::vector<int32_t> cnt(10);
    const float radii[] = {5, 100};
    const int64_t settled = growingRadius(ScatteredPoints{px, py, pz}, xc, yc, 1, radii, NodeSums{acc, wsum, cnt}, {});
    EXPECT_EQ(settled, 10);
    EXPECT_FLOAT_EQ(acc[0], 2.0f);               // three points within 5 m
    EXPECT_FLOAT_EQ(acc[6], (1 + 2 + 3 + 8) / 4.0f);  // only one within 5 m: all four within 100 m
    const float one[] = {5};
    growingRadius(ScatteredPoints{px, py, pz}, xc, yc, 3, one, NodeSums{acc, wsum, cnt}, {});
    EXPECT_EQ(cnt[3], 0);  // no point within 5 m of 30
    EXPECT_EQ(acc[3], 0.0f);
    EXPECT_NEAR(acc[6], 8.0f, 1e-6);  // one point suffices in the last pass
}

TEST_F(GridInterpolation, CancellingTheRadiusWritesNothingAndFailuresLeaveTheTable) {
    const std::string before = fileContent(table_);
    cancel();
    const std::vector<double> x = {50}, y = {50};
    const std::vector<float> z = {1};
    EXPECT_EQ(run(x, y, z, 3, 1, false), 0);
    EXPECT_TRUE(cancelled_);
    EXPECT_EQ(fileContent(table_), before);
    // A later layer after the cancel writes nothing either.
    EXPECT_EQ(run(x, y, z, 3, 2, false, false), 0);
    EXPECT_EQ(fileContent(table_), before);
    expectFailedWriteKeepsFile("IPPOLZ", table_, static_cast<rlim_t>(before.size() / 2),
                               [&] { return run(x, y, z, 1, 1, false); });
}

// A record that is not where its cell's stands (records 1,500 and 1,501 of
// a table of 51 x 51 nodes swapped, past the progress's first step at
// 1,000) stops the update with its message while the progress window of
// the update stands; after it the window is out of sight and the table as
// it was.
TEST_F(GridInterpolation, AnUpdateThatStopsClosesItsProgressWindow) {
    std::vector<std::vector<std::string>> rows;
    for (int jz = 1; jz <= 51; ++jz)
        for (int is = 1; is <= 51; ++is)
            rows.push_back({"0", std::to_string(is), std::to_string(jz), "1", std::to_string(10 * (is - 1)),
                            std::to_string(10 * (jz - 1)), "9.000", ""});
    std::swap(rows[1499], rows[1500]);
    tooltables::writeTable(table_, kTable, rows);
    const std::string before = fileContent(table_);
    acc_.assign(2500, 0.0f);
    wsum_.assign(2500, 0.0f);
    cnt_.assign(2500, 0);
    grid_ = InterpolationGrid{xg_, yg_, acc_, wsum_, cnt_};
    MovingStopwatch stopwatch;
    const std::vector<double> x = {55}, y = {55};
    const std::vector<float> z = {1};
    EXPECT_EQ(run(x, y, z, 1, 1, false), 1);
    expectProgressGoneAfter(screen(), "is incorrectly sorted");
    EXPECT_EQ(fileContent(table_), before);
}

}  // namespace
