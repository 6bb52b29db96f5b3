// A whole run of a residual pit lake, its balances read back from the
// hydrograph file of the lake balances as the output writes it.
//
// Five cells of 50 m in a row, 10 m thick, 1e-4 m/s, heads of 20 m held at
// the outer faces of the outer cells; a lake of no given inflow over the
// middle cell (a bed of 2500 m2, 1 m thick, 1e-5 m/s; balance group "grp")
// starts at 19 m and fills from the aquifer over two days. Its level-area
// relation runs from 2000 m2 at 15 m to 3000 m2 at 25 m. Each day's row
// holds the lake's area, volume and level at the day's end; what the lake
// gained, the difference of the volumes (the mean of the two areas times
// the rise of the level, within 0.1 %), came through its one element: the balance group's column of water drawn
// from the aquifer, times the day, equals it (the element flows scaled to
// the lake side); the lake takes nothing else (no inflow, no evaporation,
// no flow of its own).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "textbook_fixture.h"

namespace {

using namespace textbook;

class LakeBalanceRun : public Textbook {};

TEST_F(LakeBalanceRun, EachDaysRowBalancesTheLakeAgainstItsElement) {
    constexpr double kDay = 86400.0;
    parameters("0", 5, 1, 0.0, 0.0, 50.0, 50.0, [](int, int) {
        Cell c;
        c.han = 20.0;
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
        rabe.push_back({.name = "rnd", .is = is, .jz = "1", .mg = "1", .time = "0", .value = "20.0"});
    }
    boundarytest::RastRow lake;
    lake.name = "see";
    lake.mg = "0";
    lake.art = "s";
    lake.steu = "q";
    lake.zeit = "k";
    rast.push_back(lake);
    boundarytest::RastRow element;
    element.name = "see";
    element.is = "3";
    element.jz = element.mg = "1";
    element.art = "s";
    element.kfk = "1";
    element.kek = "-5";
    element.d_r = "1.0";
    element.fl = "2500.0";
    element.bilg = "grp";
    rast.push_back(element);
    rabe.push_back({.name = "see", .time = "0", .hz = "a", .value = "19.0"});
    rabe.push_back({.name = "see", .time = "0", .hz = "q", .value = "0.0"});
    boundarytest::writeRast(data(code_ + "rast.dbf"), rast, false);
    boundarytest::writeRabe(data(code_ + "rabe.dbf"), rabe);
    projecttest::writeTable(data(code_ + "rest.dbf"),
                            {{"NAME", 'C', 12}, {"HRES", 'N', 10, 3}, {"FLAECHE", 'N', 12, 3}, {"FEXP", 'N', 4},
                             {"ZEHR", 'N', 8, 3}, {"RLA", 'N', 8, 2}, {"FEVAP", 'N', 6, 2}, {"IKLIM", 'N', 4},
                             {"COM", 'C', 10}},
                            {{"see", "15", "2000", "", "", "", "", "", ""}, {"see", "25", "3000", "", "", "", "", "", ""}});
    tables_ = {{"#restlo", "r"}};
    BUILD_SERVICES.output = &OUTPUT;
    ASSERT_EQ(run({{"#ende", "", "", "", "", "172800.0"}, {"#dtmax", "", "", "", "", "86400"}}), 0) << output();
    EXPECT_EQ(output().find("Large balance error"), std::string::npos) << output();
    EXPECT_EQ(output().find("bilo(Name)"), std::string::npos);

    // The lake balances of the start and the two days: 7 lake columns, the
    // exchange with the one lake, the two columns of the one group.
    constexpr size_t kL = 10;
    std::ifstream in(saved("gangline.bgn"), std::ios::binary);
    std::vector<double> rows(3 * kL);
    in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size() * 8));
    ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(rows.size() * 8));
    auto at = [&](size_t k, size_t col) { return rows[(k - 1) * kL + col - 1]; };
    EXPECT_EQ(at(1, 3), 19.0);  // the start row: the initial level
    const float end = reals("sovhr").back();
    EXPECT_NEAR(at(3, 3), end, 1e-5);
    for (size_t k = 2; k <= 3; ++k) {
        SCOPED_TRACE(k);
        const double gained = at(k, 2) - at(k - 1, 2), rise = at(k, 3) - at(k - 1, 3);
        EXPECT_GT(rise, 0.0);
        EXPECT_NEAR(gained, 0.5 * (at(k, 1) + at(k - 1, 1)) * rise, 1e-3 * gained);
        EXPECT_NEAR(at(k, 9) * kDay, gained, 1e-6 * gained);
        EXPECT_EQ(at(k, 10), 0.0);
        for (size_t col : {4, 5, 6, 7}) EXPECT_NEAR(at(k, col), 0.0, 1e-12) << col;
    }
    // The aquifer side of the last day before scaling: the element's flow,
    // within the 1 % that would have shown a line of the diagnostic table.
    const float elementFlow = reals("sovvrl").back();
    EXPECT_NEAR(-elementFlow, at(3, 9), 0.01 * at(3, 9));
}

}  // namespace
