// The drop from a well's cell to the well (its cell's head H less the
// well's level HB, as the wells table writes them) in whole runs of a strip
// of 10 x 3 cells between heads of 100 m and 99 m given in its end columns,
// a well (kind b) in the middle cell of column 5 and row 2 pumping 100 m3/d,
// against the drop by hand:
//   H - HB = Q F / (2 pi P k Lw),
//   F = ln(0.1404 sqrt(dx^2 + dy^2) / d_r),
//   Lw = min(max(H, HB, zs), zo) - zs, the wetted screen from its bottom zs
//        (sohle) to its top zo = zs + fl,
//   P  = 1 + 0.35 sqrt(1 - (H - zs) / (H - z)) below the cell's top z + d,
//        1 + 0.35 sqrt(1 - fl / d) at or above it (the cell confined),
// k the cell's kf or the screen's own kfk x 10^kek. In the first case (a
// screen of 4.5 m from 95 m, d_r 0.4 m, in 100 m cells from 0 to 120 m of
// 1e-4 m/s, H near 99.49 m): F = ln(19.856 / 0.4) = 3.9048, Lw = 4.49 m,
// P = 1 + 0.35 sqrt(1 - 4.49 / 99.49) = 1.3420 and the drop 1.157e-3 x
// 3.9048 / (2 pi x 1.3420 x 1e-4 x 4.49) = 1.194 m, where Q F / (2 pi k fl)
// alone (no wetted length, no penetration) would give 1.598 m.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;

struct Case {
    const char* what;
    double dy;         // the rows' height (the columns are 100 m wide)
    double thickness;  // of the cells, from 0 m
    double radius, screen, bottom;
    const char* kfk;   // the screen's own conductivity, "" for the cell's
    double k;          // the conductivity the well sees
    int row = 2;       // the well's row
    // A magnifier of 2 x 2 sub-cells over columns 4 to 6 of the first row,
    // the well's screen in the south-western sub-cell of its cell.
    bool magnified = false;
    // The rate asked for, m3/d pumped.
    double rate = 100.0;
};

// The strip with the well of the case, steady over January 2020, its
// iteration closed tightly enough for a drop to 0.01 %.
wholerun::Model wellStrip(const Case& c) {
    wholerun::Model m;
    m.name = "wdrp";
    m.columns = 10;
    m.rows = 3;
    m.dy = std::vector<double>(3, c.dy);
    m.cell = [&c](int, int, int) { return wholerun::aquifer(0.0, c.thickness, "1.00", -4, 99.5); };
    m.control = wholerun::calendarRun("20200101", "20200201");
    m.control.push_back({"#statio"});
    m.control.push_back({"#epsm", "", "", "", "", "1", "-10"});
    m.control.push_back({"#epsst", "", "", "", "", "1", "-7"});
    for (const char* keyword : {"#rmaske", "#rast-d", "#rabe-d"}) m.control.push_back({keyword, "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {{{"DATUM", "20200201"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
    for (int jz = 1; jz <= 3; ++jz)
        for (const auto& [is, head] : {std::pair{1, "100.000"}, std::pair{10, "99.000"}})
            wholerun::addBoundary(m,
                                  {{"NAME", is == 1 ? "spl" : "spr"},
                                   {"IS", std::to_string(is)},
                                   {"JZ", std::to_string(jz)},
                                   {"MG", "1"},
                                   {"ART", "1"}},
                                  head, "20200101");
    // The well's cell: column 5 of its row, or sub-column 3 and sub-row 1
    // of the magnifier, the south-western sub-cell of column 5.
    const std::string lupe = c.magnified ? "1" : "", is = c.magnified ? "3" : "5",
                      jz = c.magnified ? "1" : std::to_string(c.row);
    m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"LUPE", lupe}, {"IS", is}, {"JZ", jz}, {"MG", "0"},
                                     {"ART", "b"}, {"STEU", "q"}, {"ZEIT", "k"}});
    if (c.magnified) wholerun::magnifier(m, "lp", 2, 2, 1, 4, 6);
    NamedRow screen = {{"NAME", "brn"},
                       {"LUPE", lupe},
                       {"IS", is},
                       {"JZ", jz},
                       {"MG", "1"},
                       {"ART", "b"},
                       {"D_R", wholerun::fixed(c.radius, 2)},
                       {"FL", wholerun::fixed(c.screen, 2)},
                       {"SOHLE", wholerun::fixed(c.bottom, 2)}};
    if (*c.kfk != '\0') {
        screen["KFK"] = c.kfk;
        screen["KEK"] = "-4";
    }
    m.tables["rast"].rows.push_back(screen);
    m.tables["rabe"].rows.push_back({{"NAME", "brn"}, {"LUPE", lupe}, {"IS", is}, {"JZ", jz}, {"MG", "0"},
                                     {"DATUM", "20200101"}, {"NB", "1"}, {"RANDWERT", wholerun::fixed(-c.rate, 3)}});
    return m;
}

// The drop by hand for the cell's head h, the well's level hb and the rate
// q it takes, m3/d pumped.
double handDrop(const Case& c, double h, double hb, double q = 100.0) {
    const double Q = q / 86400.0;
    const double dx = c.magnified ? 50.0 : 100.0, dy = c.magnified ? 0.5 * c.dy : c.dy;
    const double F = std::log(0.1404 * std::sqrt(dx * dx + dy * dy) / c.radius);
    const double top = std::min(c.bottom + c.screen, c.thickness);
    const double wetted = std::min(std::max({h, hb, c.bottom}), top) - c.bottom;
    const double P = h >= c.thickness ? 1.0 + 0.35 * std::sqrt(1.0 - c.screen / c.thickness)
                                      : 1.0 + 0.35 * std::sqrt(1.0 - (h - c.bottom) / h);
    return Q * F / (2.0 * std::numbers::pi * P * c.k * wetted);
}

// The first case by hand as the header gives it, then the screen's radius,
// its length (20 m from 80 m: its top at 100 m, above the head, 19.49 m
// wet; 40 m from 70 m, 29.49 m wet), the screen's own kfk, rows of 50 m
// (re = 0.1404 sqrt(100^2 + 50^2) = 15.70 m) and a confined cell (0 to 90
// m, the screen of 45 m from 20 m wholly wet, P = 1 + 0.35 sqrt(1 - 45 /
// 90) = 1.2475) and a screen in a sub-cell of 50 x 50 m of a magnifier (re
// = 0.1404 sqrt(50^2 + 50^2) = 9.93 m, the sub-cell's head); and a well
// asked for 2000 m3/d, more than its screen gives above its bottom: held
// there it takes q = 2 pi P k Lw (H - zs) / F, Lw = H - zs (about 350
// m3/d), the drop of the same formula at the rate it takes.
TEST(WellScreenDropWholeRun, ADropIsThatOfTheWettedScreenWithItsPenetrationFactor) {
    const Case cases[] = {
        {"d_r 0.4 m, fl 4.5 m", 100.0, 120.0, 0.4, 4.5, 95.0, "", 1e-4},
        {"d_r 0.1 m", 100.0, 120.0, 0.1, 4.5, 95.0, "", 1e-4},
        {"fl 20 m", 100.0, 120.0, 0.4, 20.0, 80.0, "", 1e-4},
        {"fl 40 m, its top above the head", 100.0, 120.0, 0.4, 40.0, 70.0, "", 1e-4},
        {"the screen's kfk 5e-4 m/s", 100.0, 120.0, 0.4, 4.5, 95.0, "5.00", 5e-4},
        {"cells of 100 x 50 m", 50.0, 120.0, 0.4, 4.5, 95.0, "", 1e-4},
        {"a confined cell", 100.0, 90.0, 0.4, 45.0, 20.0, "", 1e-4},
        {"a sub-cell of 50 x 50 m", 100.0, 120.0, 0.4, 4.5, 95.0, "", 1e-4, 1, true},
        {"2000 m3/d, beyond the screen", 100.0, 120.0, 0.4, 4.5, 95.0, "", 1e-4, 2, false, 2000.0},
    };
    // The first case's drop by hand from H = 99.49 m and HB = 98.30 m.
    EXPECT_NEAR(handDrop(cases[0], 99.49, 98.30), 1.194, 1e-3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ModelRun run = wholerun::runModel(wellStrip(c), "well_screen_drop");
        ASSERT_EQ(run.status, 0) << run.report();
        const std::vector<Record> rows = run.where("202002.01", "rbru", "NAME", "brn");
        ASSERT_FALSE(rows.empty()) << run.report();
        const Record& element = rows.front();
        ASSERT_EQ(ModelRun::whole(element, "MG"), 1) << run.report();
        const double h = ModelRun::number(element, "H"), hb = ModelRun::number(element, "HB");
        const double q = -ModelRun::number(element, "Q");
        if (c.rate > 1000.0) {
            // Held at its lowest level, its screen's bottom, it takes what
            // the screen gives there.
            EXPECT_NEAR(hb, c.bottom, 1e-4) << run.report();
            EXPECT_LT(q, 0.5 * c.rate) << run.report();
        } else {
            EXPECT_NEAR(q, c.rate, 1e-3) << run.report();
        }
        // The head of the cell lies between the two given heads.
        EXPECT_GT(h, 99.0);
        EXPECT_LT(h, 100.0);
        // The table gives both to 0.1 mm.
        EXPECT_NEAR(h - hb, handDrop(c, h, hb, q), 1e-3 * (h - hb) + 1e-4) << run.report();
    }
}

}  // namespace
