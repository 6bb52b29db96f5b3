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
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/input/climate_stations.h"
#include "engine/output/output.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "tests/support/textbook_fixture.h"

namespace {

using namespace textbook;

class LakeBalanceRun : public Textbook {
  protected:
    // The aquifer of five cells with its two held boundaries, and the lake
    // over the middle cell: its element has a bed of the given exponent of
    // conductivity; it starts at 19 m with no given flow.
    void aquiferAndLake(const char* bedExponent, const char* held = "20.0", bool secondLake = false) {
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
            rabe.push_back({.name = "rnd", .is = is, .jz = "1", .mg = "1", .time = "0", .value = held});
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
        element.kek = bedExponent;
        element.d_r = "1.0";
        element.fl = "2500.0";
        element.bilg = "grp";
        rast.push_back(element);
        rabe.push_back({.name = "see", .time = "0", .hz = "a", .value = "19.0"});
        rabe.push_back({.name = "see", .time = "0", .hz = "q", .value = "0.0"});
        if (secondLake) {
            // A second lake "sea" over cell 4, starting at 16 m.
            lake.name = element.name = "sea";
            element.is = "4";
            element.bilg = "";
            rast.push_back(lake);
            rast.push_back(element);
            rabe.push_back({.name = "sea", .time = "0", .hz = "a", .value = "16.0"});
            rabe.push_back({.name = "sea", .time = "0", .hz = "q", .value = "0.0"});
        }
        boundarytest::writeRast(data(code_ + "rast.dbf"), rast, false);
        boundarytest::writeRabe(data(code_ + "rabe.dbf"), rabe, components_);
    }
    // The lake "see" over cell 3 and "sea" over cell 4 (bed conductivity of
    // the given exponent), both of 2000 m2 at 15 m to 3000 m2 at 25 m, and
    // the waters table's row of "see" spilling into "sea" over its sill of
    // 18 m: its qmax (x 10^-3), faktdrv, faktdrve, heinlauf, hauslauf, zeita
    // and zeite. A run of two days in steps of a day, saved at the first,
    // with the result tables of both.
    int32_t spillingLakes(const char* bedExponent, const std::array<std::string, 7>& row) {
        aquiferAndLake(bedExponent, "20.0", true);
        lakeTable({{"see", "15", "2000", "", "", "", "", "", ""},
                   {"see", "25", "3000", "", "", "", "", "", ""},
                   {"sea", "15", "2000", "", "", "", "", "", ""},
                   {"sea", "25", "3000", "", "", "", "", "", ""}});
        projecttest::writeTable(
            data(code_ + "gewa.dbf"),
            {{"VON", 'C', 12}, {"NAME", 'C', 12}, {"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4},
             {"MG", 'N', 3}, {"HUEBER", 'N', 10, 3}, {"QMAX", 'N', 10, 3}, {"QMAXE", 'N', 4},
             {"FAKTDRV", 'N', 10, 3}, {"FAKTDRVE", 'N', 4}, {"HEINLAUF", 'N', 10, 3},
             {"HAUSLAUF", 'N', 10, 3}, {"ZEITA", 'N', 10, 2}, {"ZEITE", 'N', 10, 2}, {"COM", 'C', 24}},
            {{"see", "sea", "", "", "", "", "18.0", row[0], "-3", row[1], row[2], row[3], row[4], row[5], row[6],
              "spill"}});
        projecttest::writeTable(data(code_ + "rmas.dbf"),
                                {{"ZEIT", 'N', 12, 3}, {"RESULT", 'N', 2}, {"RAND", 'N', 2}, {"COM", 'C', 10}},
                                {{"86400.000", "0", "1", ""}, {"172800.000", "0", "1", ""}});
        tables_ = {{"#restlo", "r"}, {"#gewaes", "r"}, {"#rmaske", "r"}};
        BUILD_SERVICES.output = &OUTPUT;
        return run({{"#ende", "", "", "", "", "172800.0"},
                    {"#dtmax", "", "", "", "", "86400"},
                    {"#retten", "", "", "", "", "86400.0"}});
    }
    // Concentration columns of the boundary values (blank: 0), for a run
    // with transport.
    int32_t components_ = 0;
    // A comment in place of every row's own in the tables of the climate
    // lake (below), where not empty.
    std::string comment_;
    std::vector<std::vector<std::string>> commented(std::vector<std::vector<std::string>> rows) const {
        if (!comment_.empty())
            for (std::vector<std::string>& row : rows) row.back() = comment_;
        return rows;
    }
    dbtest::Field comField() const {
        return {"COM", 'C', comment_.empty() ? 10 : static_cast<int>(comment_.size())};
    }
    // The lake relation table: its global row (if any) and its relation rows.
    void lakeTable(const std::vector<std::vector<std::string>>& rows) {
        projecttest::writeTable(data(code_ + "rest.dbf"),
                                {{"NAME", 'C', 12},
                                 {"HRES", 'N', 10, 3},
                                 {"FLAECHE", 'N', 12, 3},
                                 {"FEXP", 'N', 4},
                                 {"ZEHR", 'N', 8, 3},
                                 {"RLA", 'N', 8, 2},
                                 {"FEVAP", 'N', 6, 2},
                                 {"IKLIM", 'N', 4},
                                 comField()},
                                commented(rows));
    }
    // The lake of the climate cases (below) under the climate of the given
    // station, with the tables of climate and evaporation.
    void climateLake(const std::string& station) {
        aquiferAndLake("-7", "19.0");
        lakeTable({{"see", "0", "10000", "", "1", "50", "", station, "global"},
                   {"see", "15", "2000", "", "", "", "1.5", "", ""},
                   {"see", "25", "3000", "", "", "", "1.5", "", ""}});
        // The climate: a first record before the start carries 2 mm over
        // its two days up to the next record.
        projecttest::writeTable(
            data(code_ + "klim.dbf"),
            {{"IKLIM", 'N', 4}, {"ZEIT", 'N', 11, 1}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2}, comField()},
            commented({{station, "-86400.0", "2.00", "1.00", ""},
                       {station, "86400.0", "1.00", "0.50", ""},
                       {station, "172800.0", "1.00", "0.50", ""}}));
        // The evaporation: the depth line (no time) and a record a day.
        projecttest::writeTable(data(code_ + "evap.dbf"),
                                {{"IKLIM", 'N', 4},
                                 {"ZEIT", 'N', 11, 1},
                                 {"EVAW1", 'N', 8, 2},
                                 {"EVAW2", 'N', 8, 2},
                                 {"EVAW3", 'N', 8, 2},
                                 {"EVAW4", 'N', 8, 2},
                                 {"EVAW5", 'N', 8, 2},
                                 {"EVAW6", 'N', 8, 2},
                                 comField()},
                                commented({{station, "", "1.00", "10.00", "", "", "", "", "depths"},
                                           {station, "0.0", "2.00", "6.00", "", "", "", "", ""},
                                           {station, "86400.0", "2.00", "6.00", "", "", "", "", ""},
                                           {station, "172800.0", "2.00", "6.00", "", "", "", "", ""}}));
        tables_ = {{"#klima", "r"}, {"#evapor", "r"}, {"#restlo", "r"}};
    }
    // The rows of the lake balances of the start and the two days (L
    // columns each), as the hydrograph file holds them.
    std::vector<double> balanceRows(size_t L, size_t count = 3) {
        std::ifstream in(saved("gangline.bgn"), std::ios::binary);
        std::vector<double> rows(count * L);
        in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size() * 8));
        EXPECT_EQ(in.gcount(), static_cast<std::streamsize>(rows.size() * 8));
        return rows;
    }
};

TEST_F(LakeBalanceRun, EachDaysRowBalancesTheLakeAgainstItsElement) {
    constexpr double kDay = 86400.0;
    aquiferAndLake("-5");
    lakeTable({{"see", "15", "2000", "", "", "", "", "", ""}, {"see", "25", "3000", "", "", "", "", "", ""}});
    tables_ = {{"#restlo", "r"}};
    BUILD_SERVICES.output = &OUTPUT;
    ASSERT_EQ(run({{"#ende", "", "", "", "", "172800.0"}, {"#dtmax", "", "", "", "", "86400"}}), 0) << output();
    EXPECT_EQ(output().find("Large balance error"), std::string::npos) << output();
    EXPECT_EQ(output().find("bilo(Name)"), std::string::npos);

    // The lake balances of the start and the two days: 7 lake columns, the
    // exchange with the one lake, the two columns of the one group.
    constexpr size_t kL = 10;
    const std::vector<double> rows = balanceRows(kL);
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

// Each day's balance of the aquifer under the lake closes within 1e-4 of
// the water the lake takes from it: the lake of the first case gains what
// its level relation gives for its rise, the mean of the two areas times
// the rise (its only flow the one element), and the step's listing shows
// the aquifer's storage change and its sources and sinks (the given heads'
// inflow, the lake's take among them), whose difference, its
// volume-balance error, stays below 1e-4 of that gain (the solves' share
// of a step's water).
TEST_F(LakeBalanceRun, EachDaysAquiferBalanceClosesWithinTheSolvesShareOfTheLakesWater) {
    aquiferAndLake("-5");
    lakeTable({{"see", "15", "2000", "", "", "", "", "", ""}, {"see", "25", "3000", "", "", "", "", "", ""}});
    tables_ = {{"#restlo", "r"}};
    BUILD_SERVICES.output = &OUTPUT;
    ASSERT_EQ(run({{"#ende", "", "", "", "", "172800.0"}, {"#dtmax", "", "", "", "", "86400"}}), 0) << output();
    constexpr size_t kL = 10;
    const std::vector<double> rows = balanceRows(kL);
    auto at = [&](size_t k, size_t col) { return rows[(k - 1) * kL + col - 1]; };
    const std::string listing = output();
    size_t step = listing.find("Message    1 in SOVIER");
    auto after = [&](const std::string& what) {
        const size_t found = listing.find(what, step);
        return found == std::string::npos ? std::nan("") : std::stod(listing.substr(found + what.size(), 40));
    };
    for (size_t k = 2; k <= 3; ++k) {
        SCOPED_TRACE(k);
        ASSERT_NE(step, std::string::npos) << listing;
        const double gained = 0.5 * (at(k, 1) + at(k - 1, 1)) * (at(k, 3) - at(k - 1, 3));
        EXPECT_NEAR(at(k, 2) - at(k - 1, 2), gained, 1e-3 * gained);
        const double storage = after("change in storage per time step      :");
        const double sources = after("sources and sinks per time step      :");
        const double error = after("volume-balance-error                 :");
        EXPECT_NEAR(error, storage - sources, 1e-5 * std::fabs(storage) + 1e-3) << listing.substr(step, 700);
        EXPECT_LT(std::fabs(error), 1e-4 * gained) << listing.substr(step, 700);
        step = listing.find("Message    1 in SOVIER", step + 1);
    }
}

// The waters listing of the first case at the save time, the end of the
// first day: the lake's line carries its level and its mean depth, the
// volume over the area of the level relation at that level, as the lake
// balance row of the day holds them (about 8800 m3 over 2400 m2: the
// relation runs from 2000 m2 at 15 m, where the lake is empty, to 3000 m2
// at 25 m, so near 19 m the area is about 2400 m2 and the volume about
// 4 m times the mean area 2200 m2).
TEST_F(LakeBalanceRun, TheWatersListingShowsTheLakesLevelAndMeanDepth) {
    aquiferAndLake("-5");
    lakeTable({{"see", "15", "2000", "", "", "", "", "", ""}, {"see", "25", "3000", "", "", "", "", "", ""}});
    tables_ = {{"#restlo", "r"}};
    BUILD_SERVICES.output = &OUTPUT;
    ASSERT_EQ(run({{"#ende", "", "", "", "", "172800.0"},
                   {"#dtmax", "", "", "", "", "86400"},
                   {"#retten", "", "", "", "", "86400.0"}}),
              0)
        << output();
    const std::vector<double> rows = balanceRows(10);
    const double A = rows[10], V = rows[11], H = rows[12];
    ASSERT_GT(H, 19.0);
    EXPECT_NEAR(A, 2000.0 + 100.0 * (H - 15.0), 0.002 * A);
    EXPECT_NEAR(V, 0.5 * (H - 15.0) * (2000.0 + A), 0.01 * V);
    const fs::path result = saved("").parent_path().parent_path() / "result";
    std::ifstream in(result / "wa86400.geo");
    ASSERT_TRUE(in.good());
    std::string line, found;
    while (std::getline(in, line))
        if (line.size() > 11 && line.substr(8, 3) == "see") found = line;
    ASSERT_FALSE(found.empty());
    // Node, code, level (F9.2), depth (F8.2), flow.
    std::istringstream fields(found.substr(11));
    double level = 0.0, depth = 0.0;
    fields >> level >> depth;
    EXPECT_NEAR(level, H, 0.0051) << found;
    EXPECT_NEAR(depth, V / A, 0.0051) << found;
    EXPECT_GT(depth, 3.6) << found;
}

// The lake of the first case spills over a sill at 18 m into a second
// lake "sea" (over cell 4, starting at 16 m), at most 0.001 m3/s. "see"
// starts at 19 m and the aquifer keeps it above the sill, so each sub-step
// moves the full capacity: the waters listing at the save time shows the
// overflow from "see" into "sea" as 0.001 m3/s, and "sea" the same flow
// coming in (its volume taken from its level relation); the lakes table
// gets one pair of exchange fields (one exchange per lake), QUE1 and
// QUE1_NAME.
TEST_F(LakeBalanceRun, ALakeSpillingIntoAnotherShowsItsOverflow) {
    ASSERT_EQ(spillingLakes("-5", {"1", "", "", "", "", "", ""}), 0) << output();
    const fs::path result = saved("").parent_path().parent_path() / "result";
    for (int day = 1; day <= 1; ++day) {
        SCOPED_TRACE(day);
        std::ifstream in(result / ("wa" + std::to_string(86400 * day) + ".geo"));
        ASSERT_TRUE(in.good());
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto overflow = [&](const std::string& key) {
            const size_t at = text.find(key);
            EXPECT_NE(at, std::string::npos) << key << "\n" << text;
            return at == std::string::npos ? 0.0 : std::stod(text.substr(at + key.size(), 13));
        };
        EXPECT_NEAR(overflow("q(see->sea) ="), 0.001, 1e-9) << text;
        EXPECT_NEAR(overflow("q(sea<-see) ="), 0.001, 2e-5) << text;

        const std::string stem = (result / ("db" + std::to_string(86400 * day)) / (code_ + "rsee")).string();
        DBFHandle dbf = DBFOpen((stem + ".dbf").c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << stem;
        EXPECT_EQ(DBFGetRecordCount(dbf), 2);
        EXPECT_GE(DBFGetFieldIndex(dbf, "QUE1"), 0);
        EXPECT_GE(DBFGetFieldIndex(dbf, "QUE1_NAME"), 0);
        EXPECT_LT(DBFGetFieldIndex(dbf, "QUE2"), 0);
        DBFClose(dbf);
    }
}

// The waters table's row of "see" spilling into "sea", its fields one case
// each: the two lakes of 2400 m2 at 19 m and 2000 + 100 m2 at 16 m, their
// beds so tight (1e-9 m/s) that the aquifer held at 20 m changes their
// levels by less than 0.5 mm a day, in steps of a day. Over its sill
// (hueber 18 m) the lake spills its limit qmax, 0.001 m3/s, where no
// factor bounds it; the factor f = faktdrv x 10^faktdrve bounds the spill
// to f sqrt(h^2 - l^2), h the lake's level and l the receiving lake's level
// or the outflow level hauslauf where higher: 1e-5 sqrt(19^2 - 16^2) =
// 1.0247e-4 m3/s, with hauslauf 17.5 m 1e-5 sqrt(19^2 - 17.5^2) = 7.399e-5
// m3/s (the levels move by 4.4 mm a day: the bound by 0.15 %). The inflow
// level heinlauf is a sill too: at 18.5 m below the lake it spills, at 19.5
// m above it nothing. The row acts from zeita to zeite only: in force over
// the second day, nothing the first day and 0.001 m3/s the second; over the
// first day only, the reverse.
struct SpillCase {
    const char* name;
    const char* qmax;  // mantissa of 10^-3
    const char* faktdrv;
    const char* faktdrve;
    const char* heinlauf;
    const char* hauslauf;
    const char* zeita;
    const char* zeite;
    double day1, day2;  // the spill of each day, m3/s
};

void PrintTo(const SpillCase& c, std::ostream* os) {
    *os << c.name;
}

class LakeSpill : public LakeBalanceRun, public ::testing::WithParamInterface<SpillCase> {};

TEST_P(LakeSpill, TheWatersRowBoundsTheSpillByItsFields) {
    const SpillCase& c = GetParam();
    ASSERT_EQ(spillingLakes("-9", {c.qmax, c.faktdrv, c.faktdrve, c.heinlauf, c.hauslauf, c.zeita, c.zeite}), 0)
        << output();
    const fs::path result = saved("").parent_path().parent_path() / "result";
    // The waters listing of the save time, the first day's end, names a
    // spill of that day to five digits; none, none.
    std::ifstream in(result / "wa86400.geo");
    ASSERT_TRUE(in.good()) << output();
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = text.find("q(see->sea) =");
    EXPECT_NEAR(at == std::string::npos ? 0.0 : std::stod(text.substr(at + 13, 13)), c.day1, 2e-3 * c.day1 + 1e-12)
        << text;
    // The lakes table of each day: the mean of the day's flows, the spill
    // out of "see" its QUE1 (negative, to the table's 1e-6 m3/s), none
    // where the day had none.
    for (const auto& [day, spill] : {std::pair{1, c.day1}, std::pair{2, c.day2}}) {
        SCOPED_TRACE(day);
        const std::string table = (result / ("db" + std::to_string(86400 * day)) / (code_ + "rsee.dbf")).string();
        DBFHandle dbf = DBFOpen(table.c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << table;
        const int name = DBFGetFieldIndex(dbf, "NAME"), que = DBFGetFieldIndex(dbf, "QUE1"),
                  partner = DBFGetFieldIndex(dbf, "QUE1_NAME");
        ASSERT_GE(name, 0);
        double seen = std::nan("");
        for (int r = 0; r < DBFGetRecordCount(dbf); ++r) {
            if (std::string(DBFReadStringAttribute(dbf, r, name)).rfind("see", 0) != 0) continue;
            seen = que < 0 || DBFIsAttributeNULL(dbf, r, que) ? 0.0 : -DBFReadDoubleAttribute(dbf, r, que);
            if (seen != 0.0 && partner >= 0) {
                EXPECT_EQ(std::string(DBFReadStringAttribute(dbf, r, partner)).rfind("sea", 0), 0u);
            }
        }
        DBFClose(dbf);
        EXPECT_NEAR(seen, spill, 2e-3 * spill + 5e-7) << table;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Fields, LakeSpill,
    ::testing::Values(SpillCase{"qmax", "1", "", "", "", "", "", "", 1e-3, 1e-3},
                      SpillCase{"factor", "", "1", "-5", "", "", "", "", 1.0247e-4, 1.0247e-4},
                      SpillCase{"outflow_level", "", "1", "-5", "", "17.5", "", "", 7.3993e-5, 7.3993e-5},
                      SpillCase{"inflow_level_below", "1", "", "", "18.5", "", "", "", 1e-3, 1e-3},
                      SpillCase{"inflow_level_above", "1", "", "", "19.5", "", "", "", 0.0, 0.0},
                      SpillCase{"second_day", "1", "", "", "", "", "86400", "172800", 0.0, 1e-3},
                      SpillCase{"first_day", "1", "", "", "", "", "0", "86400", 1e-3, 0.0}),
    [](const ::testing::TestParamInfo<SpillCase>& info) { return std::string(info.param.name); });

// The same lake under the climate of its station: the evaporation table is
// read, so the lake takes the precipitation of the climate table on its
// surface and, through its runoff fraction, from the land part of its
// catchment, and loses the evaporation of the evaporation table at its mean
// depth times the evaporation factor of its relation rows. The aquifer is
// held at the lake's start level, so the level falls by what the climate
// takes, less the little water the falling lake draws through its bed.
//
// Catchment 10000 m2 with runoff fraction 50 %; precipitation 1 mm/d;
// evaporation 2 mm/d at 1 m depth and 6 mm/d at 10 m; factor 1.5. At a
// level H between 15.05 m and 25 m the relation (0 m2 at 15 m, 2000 m2 at
// 15.05 m, 3000 m2 at 25 m) gives the area A(H) = 2000 + 1000 (H - 15.05) /
// 9.95 and the volume V(H) = 50 + (H - 15.05) (2000 + A(H)) / 2; the mean
// depth is V / A (3.64 m at 19 m).
TEST_F(LakeBalanceRun, ALakeUnderItsClimateLosesWhatEvaporationTakes) {
    constexpr double kDay = 86400.0, kMm = 0.001 / kDay;
    // Also with a comment that a reader could take for data in every row of
    // the pit lake, climate and evaporation tables.
    for (const std::string& comment : {std::string(), projecttest::mistakableComment()}) {
        SCOPED_TRACE(comment.empty() ? "without comments" : "commented");
        resetAll();
        SetUp();
        comment_ = comment;
        climateLake("1");
        BUILD_SERVICES.output = &OUTPUT;
        ASSERT_EQ(run({{"#ende", "", "", "", "", "172800.0"}, {"#dtmax", "", "", "", "", "86400"}}), 0)
            << output();
        ASSERT_TRUE(EVAPORATION_SERIES.read);
        EXPECT_EQ(output().find("Large balance error"), std::string::npos) << output();

        auto area = [](double H) { return 2000.0 + 1000.0 * (H - 15.05) / 9.95; };
        auto volume = [&](double H) { return 50.0 + 0.5 * (H - 15.05) * (2000.0 + area(H)); };
        struct Terms {
            double land, rain, evaporation;
        };
        auto terms = [&](double H) {
            const double A = area(H), d = volume(H) / A;
            const double e = (2.0 + 4.0 * (d - 1.0) / 9.0) * kMm;
            return Terms{1.0 * kMm * 0.5 * (10000.0 - A), 1.0 * kMm * A, 1.5 * e * A};
        };
        const Terms start = terms(19.0);
        EXPECT_NEAR(start.evaporation, 1.3213e-4, 1e-7);  // the closed form at 19 m, worked by hand

        constexpr size_t kL = 10;
        const std::vector<double> rows = balanceRows(kL);
        auto at = [&](size_t k, size_t col) { return rows[(k - 1) * kL + col - 1]; };
        EXPECT_EQ(at(1, 3), 19.0);
        double level = 19.0;
        for (size_t k = 2; k <= 3; ++k) {
            SCOPED_TRACE(k);
            // The day's terms at its mean level.
            const Terms t = terms(0.5 * (at(k - 1, 3) + at(k, 3)));
            EXPECT_NEAR(at(k, 4), t.land, 1e-3 * t.land);
            EXPECT_NEAR(at(k, 5), t.rain, 1e-3 * t.rain);
            EXPECT_NEAR(at(k, 6), t.evaporation, 1e-3 * t.evaporation);
            // The level falls by the day's net loss and the water drawn from
            // the aquifer over the lake's area; the aquifer gives back a small
            // part of what the climate takes.
            const double net = t.land + t.rain - t.evaporation, drawn = at(k, 9);
            EXPECT_GT(drawn, 0.0);
            EXPECT_LT(drawn, -0.5 * net);
            level += (net + drawn) * kDay / area(level);
            EXPECT_NEAR(at(k, 3), level, 0.01 * std::fabs(level - 19.0));
            const double lost = at(k - 1, 2) - at(k, 2);
            EXPECT_NEAR(lost, -(net + drawn) * kDay, 2e-3 * lost);
        }
        EXPECT_LT(level, 19.0 - 0.002);  // the climate alone would take 4.3 mm
        EXPECT_NEAR(reals("sovhr").back(), at(3, 3), 1e-5);
    }
}
// The lakes result shapefile of the climate lake, written at the end of
// each day by the result mask (boundary results only, flows in m3/d) and
// read back by shapelib. The lake names climate station 2, so the table has
// the station field IKLIM before HZ. Its catchment inflow and the rain on
// it are those of its station at its level of the day's end, by hand from
// the climate tables: rate (1 mm/d) times the land part of the catchment
// (10000 m2 less the lake's area) times the runoff fraction 50 %, and rate
// times the lake's area; the evaporation is 1.5 times the rate at the mean
// depth times the area; all in m3 per day.
TEST_F(LakeBalanceRun, TheLakesTableCarriesTheClimateOfTheLakesStation) {
    climateLake("2");
    projecttest::writeTable(data(code_ + "rmas.dbf"),
                            {{"ZEIT", 'N', 12, 3}, {"RESULT", 'N', 2}, {"RAND", 'N', 2}, {"COM", 'C', 10}},
                            {{"86400.000", "0", "1", ""}, {"172800.000", "0", "1", ""}});
    tables_.push_back({"#rmaske", "r"});
    BUILD_SERVICES.output = &OUTPUT;
    ASSERT_EQ(run({{"#ende", "", "", "", "", "172800.0"},
                   {"#dtmax", "", "", "", "", "86400"},
                   {"#q-unit", "", "", "m3/d"}}),
              0)
        << output();
    ASSERT_TRUE(EVAPORATION_SERIES.read);

    auto area = [](double H) { return 2000.0 + 1000.0 * (H - 15.05) / 9.95; };
    auto volume = [&](double H) { return 50.0 + 0.5 * (H - 15.05) * (2000.0 + area(H)); };
    const std::vector<double> rows = balanceRows(10);
    const fs::path result = saved("").parent_path().parent_path() / "result";
    for (int day = 1; day <= 2; ++day) {
        SCOPED_TRACE(day);
        const std::string seconds = std::to_string(86400 * day);
        const std::string stem = (result / ("db" + seconds) / (code_ + "rsee")).string();
        DBFHandle dbf = DBFOpen((stem + ".dbf").c_str(), "rb");
        ASSERT_NE(dbf, nullptr) << stem;
        std::vector<std::string> names;
        for (int f = 0; f < DBFGetFieldCount(dbf); ++f) {
            char name[12];
            DBFGetFieldInfo(dbf, f, name, nullptr, nullptr);
            names.push_back(name);
        }
        const std::vector<std::string> expected = {"ZEIT", "NAME", "VOLUMEN", "FLAECHE", "TIEFE",  "H",     "Q",
                                                   "OBZUFLUSS", "NIEDERSCHL", "EVAP", "IKLIM", "HZ", "QZUGWL",
                                                   "QABGWL"};
        EXPECT_EQ(names, expected);
        ASSERT_EQ(DBFGetRecordCount(dbf), 1);
        auto value = [&](const char* name) { return DBFReadDoubleAttribute(dbf, 0, DBFGetFieldIndex(dbf, name)); };
        // The level of the day's end, as the lake balance holds it.
        const double H = rows[static_cast<size_t>(day) * 10 + 2], A = area(H), d = volume(H) / A;
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, DBFGetFieldIndex(dbf, "ZEIT")), 86400 * day);
        EXPECT_EQ(DBFReadIntegerAttribute(dbf, 0, DBFGetFieldIndex(dbf, "IKLIM")), 2);
        EXPECT_NEAR(value("H"), H, 0.005);
        EXPECT_NEAR(value("FLAECHE"), A, 0.01);
        EXPECT_NEAR(value("OBZUFLUSS"), 0.001 * 0.5 * (10000.0 - A), 2e-6);
        EXPECT_NEAR(value("NIEDERSCHL"), 0.001 * A, 2e-6);
        const double evaporation = 0.001 * (2.0 + 4.0 * (d - 1.0) / 9.0);
        EXPECT_NEAR(value("EVAP"), 1.5 * evaporation * A, 2e-6);
        DBFClose(dbf);
    }
}

// A year of the climate lake in monthly steps under monthly records: each
// record gives 60 mm of rain over its 30 days (2 mm/d), and evaporation of
// 30 + 3 m mm at 1 m depth and 90 mm at 10 m in month m (0 to 11), from
// 1 mm/d at 1 m in the first month to 2.1 mm/d in the last. Each month's
// row of the lake balance holds, at the month's mean level H (area A(H),
// mean depth d as in the case above), the land's share of the catchment
// 0.5 x rain x (10000 - A), the rain on the lake rain x A and the
// evaporation 1.5 x A x e(d) with e linear between the depths; and the
// lake's volume changes by them and what it draws from the aquifer.
TEST_F(LakeBalanceRun, AYearOfMonthlyClimateBalancesTheLakeMonthByMonth) {
    constexpr double kDay = 86400.0, kMonth = 30.0 * kDay, kMm = 0.001;
    climateLake("1");
    std::vector<std::vector<std::string>> climate, evaporation = {{"1", "", "1.00", "10.00", "", "", "", "", "depths"}};
    for (int m = 0; m <= 12; ++m) {
        const std::string t = number(m * kMonth, 1);
        climate.push_back({"1", t, "60.00", "40.00", ""});
        evaporation.push_back({"1", t, number(30.0 + 3.0 * std::min(m, 11), 2), "90.00", "", "", "", "", ""});
    }
    projecttest::writeTable(data(code_ + "klim.dbf"),
                            {{"IKLIM", 'N', 4}, {"ZEIT", 'N', 11, 1}, {"PM_KORR", 'N', 8, 2}, {"ETP", 'N', 8, 2},
                             {"COM", 'C', 10}},
                            climate);
    projecttest::writeTable(data(code_ + "evap.dbf"),
                            {{"IKLIM", 'N', 4}, {"ZEIT", 'N', 11, 1}, {"EVAW1", 'N', 8, 2}, {"EVAW2", 'N', 8, 2},
                             {"EVAW3", 'N', 8, 2}, {"EVAW4", 'N', 8, 2}, {"EVAW5", 'N', 8, 2},
                             {"EVAW6", 'N', 8, 2}, {"COM", 'C', 10}},
                            evaporation);
    BUILD_SERVICES.output = &OUTPUT;
    ASSERT_EQ(run({{"#ende", "", "", "", "", number(12 * kMonth, 1)}, {"#dtmax", "", "", "", "", number(kMonth, 1)}}),
              0)
        << output();
    EXPECT_EQ(output().find("Large balance error"), std::string::npos) << output();

    auto area = [](double H) { return 2000.0 + 1000.0 * (H - 15.05) / 9.95; };
    auto volume = [&](double H) { return 50.0 + 0.5 * (H - 15.05) * (2000.0 + area(H)); };
    constexpr size_t kL = 10, kRows = 13;
    std::ifstream in(saved("gangline.bgn"), std::ios::binary);
    std::vector<double> rows(kRows * kL);
    in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size() * 8));
    ASSERT_EQ(in.gcount(), static_cast<std::streamsize>(rows.size() * 8));
    auto at = [&](size_t k, size_t col) { return rows[(k - 1) * kL + col - 1]; };
    EXPECT_EQ(at(1, 3), 19.0);
    const double rain = 2.0 * kMm / kDay;
    for (size_t k = 2; k <= kRows; ++k) {
        SCOPED_TRACE(k - 1);
        const double H = 0.5 * (at(k - 1, 3) + at(k, 3)), A = area(H), d = volume(H) / A;
        const double low = (30.0 + 3.0 * static_cast<double>(k - 2)) * kMm / kMonth, high = 90.0 * kMm / kMonth;
        const double e = low + (high - low) * (d - 1.0) / 9.0;
        const double land = 0.5 * rain * (10000.0 - A), onLake = rain * A, evaporated = 1.5 * A * e;
        EXPECT_NEAR(at(k, 4), land, 2e-3 * land);
        EXPECT_NEAR(at(k, 5), onLake, 2e-3 * onLake);
        EXPECT_NEAR(at(k, 6), evaporated, 2e-3 * evaporated);
        // The volume balance of the month closes with the climate's terms
        // and what the lake drew from the aquifer less what it gave it.
        const double net = at(k, 4) + at(k, 5) - at(k, 6), drawn = at(k, 9) - at(k, 10);
        const double change = at(k, 2) - at(k - 1, 2);
        EXPECT_NEAR(change, (net + drawn) * kMonth, 2e-3 * std::fabs(net * kMonth));
    }
}

// A lake's row of losses with zehr 0 keeps the lake out of its own balance:
// under the climate of its station it takes neither rain nor evaporation,
// and the input says so (2405, naming the lake, the field and the table)
// and goes on. A station named without the evaporation table is not taken
// (2406, naming iklim). A row of losses with rla 0 takes #rl_lan, and
// without #rl_lan it is refused (2400, then 2401 naming rla, #rl_lan and
// the table); #rl_lan 0 is a share of no land.
TEST_F(LakeBalanceRun, ALakesRowOfLossesSaysWhatItsClimateTakes) {
    struct Case {
        const char* what;
        const char* zehr;
        const char* rla;
        const char* rlLan;  // "" none
        bool evaporationTable;
        int32_t status;
        std::vector<std::string> said, unsaid;
        double landShare;  // of the catchment inflow, when the run goes on
    };
    const std::string table = code_ + "rest.dbf";
    const Case cases[] = {
        {"zehr 0 under the station's climate", "0", "50", "", true, 0,
         {"Message 2405 in INPUT", "Standing water see  takes no rain", table, "ZEHR"}, {"2406"}, -1.0},
        {"a station without the evaporation table", "1", "50", "", false, 0,
         {"Message 2406 in INPUT", "names a climate station (iklim)", table, "IKLIM"}, {"2405"}, -1.0},
        {"rla 0 without #rl_lan", "1", "0", "", true, 4,
         {"Message 2400 in INPUT", "Message 2401 in INPUT", "gives rla 0 and the control data set no #rl_lan",
          table},
         {}, -1.0},
        {"rla 0 with #rl_lan 40", "1", "0", "40", true, 0, {}, {"2400", "2401"}, 0.4},
        {"rla 0 with #rl_lan 0", "1", "0", "0", true, 0, {}, {"2400", "2401"}, 0.0},
        {"rla 50", "1", "50", "", true, 0, {}, {"2400", "2401", "2405", "2406"}, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        climateLake("1");
        lakeTable({{"see", "0", "10000", "", c.zehr, c.rla, "", "1", "global"},
                   {"see", "15", "2000", "", "", "", "1.5", "", ""},
                   {"see", "25", "3000", "", "", "", "1.5", "", ""}});
        if (!c.evaporationTable) tables_ = {{"#klima", "r"}, {"#restlo", "r"}};
        std::vector<projecttest::ControlRow> control = {{"#ende", "", "", "", "", "86400.0"},
                                                        {"#dtmax", "", "", "", "", "86400"}};
        if (*c.rlLan != '\0') control.push_back({"#rl_lan", "", "", "", c.rlLan});
        BUILD_SERVICES.output = &OUTPUT;
        const int32_t status = run(control);
        EXPECT_EQ(status, c.status) << output();
        for (const std::string& text : c.said) EXPECT_NE(output().find(text), std::string::npos) << text << "\n" << output();
        for (const std::string& text : c.unsaid) EXPECT_EQ(output().find("Message " + text), std::string::npos) << output();
        if (status == 0) {
            const std::vector<double> rows = balanceRows(10, 2);
            const double H = 0.5 * (rows[2] + rows[12]), A = 2000.0 + 1000.0 * (H - 15.05) / 9.95;
            const double rain = 1.0 * 0.001 / 86400.0;
            if (std::string(c.zehr) == "0") {
                // No balance of its own: neither rain nor evaporation nor land.
                for (size_t col : {4, 5, 6}) EXPECT_EQ(rows[10 + col - 1], 0.0) << col;
            } else if (!c.evaporationTable) {
                // The land of the catchment gives zehr (1e-9 m/s) of its
                // area; the rows' zehr (none) is the lake's own exchange.
                EXPECT_NEAR(rows[13], 1e-9 * (10000.0 - A), 1e-3 * 1e-9 * 10000.0);
                EXPECT_EQ(rows[14], 0.0);
                EXPECT_EQ(rows[15], 0.0);
            } else {
                EXPECT_NEAR(rows[13], c.landShare * rain * (10000.0 - A), 1e-3 * rain * 10000.0);
                EXPECT_NEAR(rows[14], rain * A, 1e-3 * rain * A);
            }
        }
        TearDown();
        SetUp();
    }
}

// The lake of the first case with head-extreme spans: one per day and one
// over both days. The end of the program writes per span the lowest and
// the highest level of the lake ("hgwmin_" and "hgwmax_" with the span's
// labels in seconds): each interval inside a span brings the lake's level
// at the interval's start, cut to whole millimetres, with the interval's
// end as its time. The rising lake's levels are those of its balance rows.
TEST_F(LakeBalanceRun, TheSpansOfHeadExtremesHoldTheLakesLowestAndHighestLevel) {
    aquiferAndLake("-5");
    lakeTable({{"see", "15", "2000", "", "", "", "", "", ""}, {"see", "25", "3000", "", "", "", "", "", ""}});
    projecttest::writeTable(data(code_ + "hext.dbf"),
                            {{"STARTZEIT", 'N', 10, 1}, {"ENDZEIT", 'N', 10, 1}, {"COM", 'C', 10}},
                            {{"0.0", "86400.0", "first"}, {"86400.0", "172800.0", "second"}, {"0.0", "172800.0", "both"}});
    tables_ = {{"#restlo", "r"}, {"#hextr", "r"}};
    BUILD_SERVICES.output = &OUTPUT;
    ASSERT_EQ(run({{"#ende", "", "", "", "", "172800.0"}, {"#dtmax", "", "", "", "", "86400"}}), 0) << output();
    // The end of the program writes the files of the spans.
    int32_t status = 0;
    OUTHGWX(status);
    ASSERT_EQ(status, 0);
    const std::vector<double> rows = balanceRows(10);
    const double start = rows[2], afterFirstDay = rows[10 + 2];
    ASSERT_EQ(start, 19.0);
    ASSERT_GT(afterFirstDay, 19.01);
    auto line = [](double level, double time) {
        char text[64];
        std::snprintf(text, sizeof text, "%5s%10.2f%10.2f\n", "see", std::trunc(level * 1000.0) / 1000.0, time);
        return std::string(text);
    };
    auto file = [&](const std::string& name) {
        std::ifstream in(saved("").parent_path().parent_path() / "result" / name, std::ios::binary);
        EXPECT_TRUE(in.good()) << name;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    EXPECT_EQ(file("hgwmin_0_86400.txt"), line(start, 86400.0));
    EXPECT_EQ(file("hgwmax_0_86400.txt"), line(start, 86400.0));
    EXPECT_EQ(file("hgwmin_86400_172800.txt"), line(afterFirstDay, 172800.0));
    EXPECT_EQ(file("hgwmax_86400_172800.txt"), line(afterFirstDay, 172800.0));
    EXPECT_EQ(file("hgwmin_0_172800.txt"), line(start, 86400.0));
    EXPECT_EQ(file("hgwmax_0_172800.txt"), line(afterFirstDay, 172800.0));
}

}  // namespace

namespace {

using namespace textbook;

// The lock records of the store that name an array, as "name@block" texts.
std::vector<std::string> lockedNames() {
    std::vector<std::string> names;
    for (const MEMORYMOD::LockRecord& r : MEMORYMOD::store().locks) {
        const std::string name =
            MEMORYMOD::validIndex(r.index) ? MEMORYMOD::entry(r.index).nameText() : std::string("?");
        names.push_back(FIXEDTEXT::trimRight(name) + " at level " + std::to_string(r.level));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A lake in force step after step takes no array of the store for good: a
// run of 400 daily steps (beyond the 300 locks the store can hold) ends with
// the very lock records of a run of one step, held at a rate or at its
// level, with and without the climate of its station.
class LakeLongRun : public LakeBalanceRun {
  protected:
    struct Case {
        const char* what;
        bool climate, transport;
    };
    // The locks after a run of the given days, in daily steps, of the lake
    // of no given flow or of the lake under its station's climate, with a
    // tracer or without; its status.
    std::vector<std::string> locksAfter(const Case& c, int days, int32_t& status) {
        components_ = c.transport ? 1 : 0;
        if (c.climate) {
            climateLake("1");
        } else {
            aquiferAndLake("-5");
            lakeTable({{"see", "15", "2000", "", "", "", "", "", ""}, {"see", "25", "3000", "", "", "", "", "", ""}});
            tables_ = {{"#restlo", "r"}};
        }
        std::vector<projecttest::ControlRow> control = {{"#ende", "", "", "", "", number(86400.0 * days, 1)},
                                                        {"#dtmax", "", "", "", "", "86400"}};
        if (c.transport)
            control.insert(control.end(), {{"#migrat", "", "", "", "1"}, {"#tracer"}, {"#disper", "", "", "", "", "1.0"}});
        BUILD_SERVICES.output = &OUTPUT;
        status = run(control);
        // The tracer's concentrations were computed.
        if (c.transport && status == 0) {
            EXPECT_GT(SUBBLDWORK::elementCount("traeig"), 0);
        }
        return lockedNames();
    }
};

TEST_F(LakeLongRun, FourHundredStepsEndWithTheLocksOfTheFirst) {
    const Case cases[] = {{"a lake of no given flow", false, false},
                          {"a lake under its station's climate", true, false},
                          {"a lake of no given flow with a tracer", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t status = 0;
        const std::vector<std::string> first = locksAfter(c, 1, status);
        ASSERT_EQ(status, 0) << output();
        TearDown();
        SetUp();
        const std::vector<std::string> last = locksAfter(c, 400, status);
        EXPECT_EQ(status, 0) << output();
        EXPECT_EQ(output().find("static fields"), std::string::npos) << output();
        EXPECT_EQ(last, first);
        TearDown();
        SetUp();
    }
}

}  // namespace
