// The rules of the saved-result maps against closed forms and hand
// computation: the porosities of a conductivity and the velocities built on
// them, the unit factors, the time label of a saved file and its name in
// the memory store, the values of
// each kind of map, the result names and the bands of the map cell table.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "foundation/base/subsystem.h"
#include "toolbox/tools/contour/isoname.h"
#include "toolbox/tools/savedmaps/geosav_rules.h"
#include "toolbox/tools/grid/griddesc.h"
#include "toolbox/util/tlv_cells.h"
#include "toolbox/base/tlv_settings.h"

namespace {

using namespace SAVEDMAPS;

// One topology row: grid, column, row, layer, centre, bottom, widths,
// thickness, kf.
std::vector<float> row(float grid, float col, float r, float layer, float bottom, float thickness, float kf = 1e-4f,
                       float width = 100.0f) {
    return {grid, col, r, layer, 0.0f, 0.0f, bottom, width, width, thickness, kf, 0.0f};
}

TEST(MapRules, PorositiesOfAConductivity) {
    struct Case {
        float kf, ne, nr;
    };
    // kf 1e-4: L = -4, ne = 0.4 - 0.2 = 0.2, nr = -0.16 + 0.32 = 0.16.
    const Case cases[] = {{1e-4f, 0.2f, 0.16f},  {1e-9f, 0.005f, 0.46f}, {1.0f, 1.0f, 0.0f},
                          {1e-2f, 0.3f, 0.0f},   {1e-8f, 0.005f, 0.46f}};
    for (const Case& c : cases) {
        float ne = 0, nr = 0;
        GEOKFN(c.kf, ne, nr);
        EXPECT_NEAR(ne, c.ne, 1e-6f) << c.kf;
        EXPECT_NEAR(nr, c.nr, 1e-6f) << c.kf;
    }
    // Velocities of kf 1e-4: Darcy 0.36 v, distance 0.36 / 0.2 = 1.8 v; in
    // m/d the factor 86400.
    const std::vector<float> topology = row(0, 1, 1, 1, 0, 10);
    for (const auto& [kind, factor] : std::vector<std::pair<int32_t, double>>{{1, 0.36}, {2, 1.8}, {3, 1.0}}) {
        std::vector<float> v = {1.0e-5f};
        convertUnits(Kind::Velocity, topology, 86400.0, false, kind, v);
        EXPECT_NEAR(v[0], 1.0e-5 * factor * 86400.0, 1e-5 * 86400.0 * 1e-5) << kind;
    }
}

TEST(MapRules, UnitFactors) {
    const UnitList flows = flowUnits(), speeds = velocityUnits(), masses = concentrationUnits();
    EXPECT_EQ(flows.items[static_cast<size_t>(flows.preselected - 1)], "m3/min");
    EXPECT_EQ(speeds.items[static_cast<size_t>(speeds.preselected - 1)], "m/d");
    EXPECT_EQ(masses.items[static_cast<size_t>(masses.preselected - 1)], "mg/l");
    EXPECT_DOUBLE_EQ(flows.factors[3], 86400.0);
    EXPECT_DOUBLE_EQ(speeds.factors[4], 365.0 * 86400.0);
    // 1 m3/s over a cell of 100 m x 100 m in mm/a: 1e-4 m/s x 365.25 d.
    const std::vector<float> topology = row(0, 1, 1, 1, 0, 10);
    std::vector<float> q = {1.0f};
    convertUnits(Kind::Flow, topology, flows.factors[6], true, 3, q);
    EXPECT_NEAR(q[0], 1e-4 * 365.25 * 86400.0 * 1000.0, 1.0);
    // Concentrations: 0.002 kg/m3 is 2 mg/l; -0.002 and tiny values 0.
    std::vector<float> c = {0.002f, -0.002f, 1e-13f};
    convertUnits(Kind::Density, std::vector<float>(36, 0.0f), 1000.0, false, 3, c);
    EXPECT_FLOAT_EQ(c[0], 2.0f);
    EXPECT_EQ(c[1], 0.0f);
    EXPECT_EQ(c[2], 0.0f);
    // A missing value stays missing.
    std::vector<float> none = {kNoValue};
    convertUnits(Kind::Flow, topology, 60.0, false, 3, none);
    EXPECT_EQ(none[0], kNoValue);
}

TEST(MapRules, TimeLabelsAndResultNames) {
    EXPECT_EQ(timeLabel("h_199912.31"), "h_991231");
    // From 2000 on the whole day, which the first eight characters would
    // give to every day of the month (h_202007 for 1 and 15 July 2020).
    EXPECT_EQ(timeLabel("h_200012.31"), "h_20001231");
    EXPECT_EQ(timeLabel("h_202007.01"), "h_20200701");
    EXPECT_EQ(timeLabel("h_202007.15"), "h_20200715");
    EXPECT_EQ(timeLabel("h_202007.15", true), "h_20200715");
    EXPECT_EQ(timeLabel("r1202007.15"), "r120200715");
    // The periods of the head extremes whole (once hmax_202 for all).
    EXPECT_EQ(timeLabel("hmax_20210101_20211231"), "hmax_20210101_20211231");
    EXPECT_EQ(timeLabel("hmax_20220101_20221231", true), "hmax_20220101_20221231");
    EXPECT_EQ(timeLabel("topology"), "topology");
    EXPECT_EQ(timeLabel("h_199912.31", true), "h_991231");
    // A run in time units: the whole label, not a date rule's digits (h_3600
    // for 1,728,000 s) nor its first eight characters, which two times
    // share (h_1728000 and h_17280000 both h_172800).
    EXPECT_EQ(timeLabel("h_1999123", true), "h_1999123");
    EXPECT_EQ(timeLabel("h_1728000"), "h_1728000");
    EXPECT_EQ(timeLabel("h_17280000"), "h_17280000");
    EXPECT_EQ(timeLabel("ds31536000"), "ds31536000");
    EXPECT_EQ(timeLabel("h_-1728000"), "h_-1728000");
    EXPECT_EQ(timeLabel("s1147260800"), "s1147260800");
    EXPECT_EQ(GEONAME("h_0001", "", 3), "h000103");
    EXPECT_EQ(GEONAME("h_202007", "", 3), "h20200703");
    EXPECT_NE(GEONAME("h_202007", "", 3), GEONAME("h_202003", "", 3));
    EXPECT_EQ(GEONAME("r1abcd", "", 1), "rabcd01");
    EXPECT_EQ(GEONAME("pavgel", "", 0), "gel  ");
    EXPECT_EQ(GEONAME("h_202007", "h_202001", 2), "d20200702");
    // Each layer of a deep model its own name (once 99 for every layer
    // from 99 on).
    EXPECT_EQ(GEONAME("h_202007", "", 99), "h20200799");
    EXPECT_EQ(GEONAME("h_202007", "", 100), "h202007A0");
    EXPECT_EQ(GEONAME("h_202007", "", 120), "h202007C0");
    EXPECT_EQ(GEONAME("h_202007", "h_202001", 127), "d202007C7");
    // The names earlier versions gave the same maps: six characters of
    // the array's name.
    EXPECT_EQ(earlierName("h_202007", "", 3), "h202003");
    EXPECT_EQ(earlierName("h_0001", "", 3), "h000103");
    EXPECT_EQ(earlierName("r1abcdef", "", 1), "rabcd01");
    EXPECT_EQ(earlierName("pavgel", "", 0), "gel  ");
    EXPECT_EQ(earlierName("h_202007", "h_202001", 2), "d202002");
    EXPECT_EQ(earlierName("ve202007", "", 12), "ve202012");
    // Of a day, the name of its month first, which the versions before
    // gave every day of it.
    EXPECT_EQ(GEONAME("h_20200715", "", 3), "h2020071503");
    EXPECT_EQ(earlierNames("h_20200715", "", 3), (std::vector<std::string>{"h20200703", "h202003"}));
    EXPECT_EQ(earlierNames("h_20200715", "h_20200701", 3), (std::vector<std::string>{"d20200703", "d202003"}));
    EXPECT_EQ(earlierNames("h_202007", "", 3), std::vector<std::string>{"h202003"});
    EXPECT_EQ(earlierNames("h_31536000", "", 3), (std::vector<std::string>{"h31536003", "h315303"}));
    EXPECT_EQ(kindOf("h_202007"), Kind::Heads);
    EXPECT_EQ(kindOf("ho202007"), Kind::HeadsCapped);
    EXPECT_EQ(kindOf("hp202007"), Kind::HeadsOrSurface);
    EXPECT_EQ(kindOf("pavgel"), Kind::Ground);
    EXPECT_EQ(kindOf("v_202007"), Kind::Velocity);
    EXPECT_TRUE(concentrationName("r_202007"));
    EXPECT_FALSE(concentrationName("rx202007"));
}

// The names under which the store keeps the saved arrays of a session:
// every name of eight characters or fewer as it is; each longer name (the
// whole label of a run in time units, a day of a calendar run, a period of
// the head extremes) a name of its own, the same for every kind of the
// time and for a date with or without its point, which equals no other
// name and gives itself again: two days of one month, or two periods of
// one year, never share the array the store would cut their names to.
TEST(MapRules, EverySavedTimeHasItsOwnStoreName) {
    SUBSYSTEM::resetAll();
    const struct {
        const char* name;
        const char* stored;
    } cases[] = {{"h_172800", "h_172800"},     {"h_202007", "h_202007"},     {"topology", "topology"},
                 {"h_-17280", "h_-17280"},     {"h_31536000", "h_~00000"},   {"h_31536050", "h_~00001"},
                 {"r_31536000", "r_~00000"},   {"vx31536050", "vx~00001"},   {"ho31536000", "ho~00000"},
                 {"h_3153600", "h_~00002"},    {"s1147260800", "s1~00003"},  {"h_-1728000", "h_~00004"},
                 {"h_202007.01", "h_~00005"},  {"h_20200701", "h_~00005"},   {"h_202007.15", "h_~00006"},
                 {"r1202007.15", "r1~00006"},  {"hmax_0_365", "hm~00007"},   {"hmin_0_365", "hm~00008"},
                 {"h_31536000  ", "h_~00000"}, {"h_~00001", "h_~00001"},     {"MGWL-bottom", "MG~00009"}};
    for (const auto& c : cases) EXPECT_EQ(GEOISOL::storeName(c.name), c.stored) << c.name;
    // The kind of a time: the prefix and the name from its third character,
    // of a label or of its store name alike.
    EXPECT_EQ(GEOISOL::storeName("vy", "h_31536050"), "vy~00001");
    EXPECT_EQ(GEOISOL::storeName("h_", "r_~00000"), "h_~00000");
    EXPECT_EQ(GEOISOL::storeName("is", "h_172800"), "is172800");
    // 37 labels: the five places count on past 9 and z.
    for (int k = 10; k < 37; ++k) GEOISOL::storeName("h_" + std::to_string(100000000 + k));
    EXPECT_EQ(GEOISOL::storeName("h_100000010"), "h_~0000a");
    EXPECT_EQ(GEOISOL::storeName("h_100000036"), "h_~00010");
}

// The values of each kind for cells of thickness 0.01 (none) and 0.0111
// (their value), a dry cell in a density map, the capped head and the
// smaller of head and ground.
TEST(MapRules, ValuesOfEachKind) {
    std::vector<float> topology;
    for (const auto& r : {row(0, 1, 1, 1, 10.0f, 0.01f), row(0, 2, 1, 1, 10.0f, 0.0111f), row(0, 3, 1, 1, 10.0f, 5.0f)})
        topology.insert(topology.end(), r.begin(), r.end());
    const std::vector<float> heads = {12.0f, 12.0f, 17.0f}, ground = {20.0f, 11.0f, 16.5f};
    struct Case {
        Kind kind;
        std::vector<float> stored, second, expected;
    };
    const Case cases[] = {
        {Kind::Heads, heads, {}, {kNoValue, 12.0f, 17.0f}},
        {Kind::HeadsCapped, heads, {}, {kNoValue, 10.0111f, 15.0f}},
        {Kind::HeadsOrSurface, heads, ground, {kNoValue, 11.0f, 16.5f}},
        {Kind::Bottom, {}, {}, {kNoValue, 10.0f, 10.0f}},
        {Kind::Top, {}, {}, {kNoValue, 10.0111f, 15.0f}},
        {Kind::Ground, {}, ground, {kNoValue, 11.0f, 16.5f}},
        {Kind::Density, {0.5f, 0.5f, 0.5f}, {10.005f, 10.01f, 17.0f}, {kNoValue, 0.5f, 0.5f}},
        {Kind::PH, {1e-7f, 1e-7f, 1e-7f}, {12.0f, 12.0f, 12.0f}, {7.0f, 7.0f, 7.0f}},
    };
    for (const Case& c : cases) {
        std::vector<float> v(3, 0.0f);
        mapValues(c.kind, topology, c.stored, c.second, v);
        for (size_t k = 0; k < 3; ++k) EXPECT_NEAR(v[k], c.expected[k], 1e-4f) << static_cast<int>(c.kind) << " " << k;
    }
}

// 2 x 1 cells of 100 m of three layers: one shown layer covers the upper
// three quarters, two split it in halves, three give bands of 1.5, 1 and
// 1.5 quarters; the window keeps the cells it overlaps.
TEST(MapRules, BandsOfTheMapCellTable) {
    TLVDATA.lupewidth = 1;
    auto& g = GRID::gridDescription();
    GRID::resetGridDescription();
    g.m = 2;
    g.n = 1;
    g.l = 3;
    g.gx[1] = 0;
    g.gx[2] = 10000;
    g.gx[3] = 20000;
    g.gy[1] = 0;
    g.gy[2] = 10000;
    std::vector<float> topology;
    for (int layer = 1; layer <= 3; ++layer)
        for (int col = 1; col <= 2; ++col) {
            const auto r = row(0, static_cast<float>(col), 1, static_cast<float>(layer), 0, 10);
            topology.insert(topology.end(), r.begin(), r.end());
        }
    struct Case {
        std::vector<int32_t> layers;
        std::vector<std::pair<double, double>> bands;  // bottom, top of the first column, by layer shown
    };
    const Case cases[] = {{{2}, {{25.0, 100.0}}},
                          {{1, 3}, {{100.0 - 1.5 * 100.0 / 3.0, 100.0}, {0.0, 100.0 - 1.5 * 100.0 / 3.0}}},
                          {{1, 2, 3}, {{62.5, 100.0}, {37.5, 62.5}, {0.0, 37.5}}}};
    for (const Case& c : cases) {
        LayerFlags flags;
        for (int32_t l : c.layers) flags.set(0, l);
        const auto cells = GEOSZUORD(topology, flags, 0.0, 200.0, 0.0, 100.0, false);
        ASSERT_EQ(cells.size(), 2 * c.layers.size());
        for (size_t k = 0; k < c.layers.size(); ++k) {
            const auto& cell = cells[2 * k];
            EXPECT_DOUBLE_EQ(cell.left, 0.0);
            EXPECT_DOUBLE_EQ(cell.right, 100.0);
            EXPECT_NEAR(cell.bottom, c.bands[k].first, 1e-9) << c.layers.size() << " " << k;
            EXPECT_NEAR(cell.top, c.bands[k].second, 1e-9);
            int32_t key = cell.cell, lupe = 0, is = 0, jz = 0, mg = 0;
            TLV::INDEXPK(2, key, lupe, is, jz, mg);
            EXPECT_EQ(is, 1);
            EXPECT_EQ(mg, c.layers[k]);
            EXPECT_EQ(cell.row, static_cast<int32_t>(2 * (c.layers[k] - 1) + 1));
        }
    }
    LayerFlags one;
    one.set(0, 1);
    EXPECT_EQ(GEOSZUORD(topology, one, 120.0, 200.0, 0.0, 100.0, true).size(), 1u);
    EXPECT_EQ(GEOSZUORD(topology, one, 120.0, 200.0, 0.0, 100.0, true)[0].row, 0);
}

}  // namespace
