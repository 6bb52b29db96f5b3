// The reference of the whole-run case "density-column" against balances and
// hand computation: a column of 40 cells of 5 m x 5 m, 10 m thick, kf 5e-4
// m/s, fixed heads in the end cells, recharge of 1e-8 m/s on every cell and
// one component that only the water of the western fixed head brings, at
// 5 kg/m3, with the density of the water 1000 kg/m3 plus the concentration.
// Every interval's source is the inflow of the western fixed head (by the
// water balance of the same interval) times 5 kg/m3: the recharge brings
// none of it. That inflow is the one Darcy's law gives for the heads and
// densities of the result tables, above the one of the same heads at
// constant density. The stored mass is the sum of the sources and that of
// the result tables, and no cell holds more than the 5 kg/m3 of its only
// source. The case itself checks that the engine reproduces this reference.
// Two runs of the case's project by the built engine beside it: with
// "#tracer" the component changes no density, and the flow is that of the
// project without transport.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "example/example_project.h"
#include "example/runprogram.h"
#include "table_rewrite.h"
#include "tests/support/saved_array.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_project.h"

namespace {

namespace fs = std::filesystem;

const std::string kCase = DENSITY_COLUMN_CASE;

constexpr int kCells = 40;
constexpr double kWidth = 5.0, kThickness = 10.0, kKf = 5e-4;
constexpr double kCentre = kThickness / 2.0;  // m, the cells' centres (bottom 0 m)
constexpr double kRecharge = 1e-8;  // m/s on every cell
constexpr double kBrine = 5.0;      // kg/m3 of the western fixed head
constexpr double kDay = 86400.0;

// The balances of one interval in the protocol: the water balance of the
// flow (m3/s) and the mass balance of the transport (kg).
struct Interval {
    double sourcesRate = -1.0, sinksRate = -1.0, recharge = -1.0;  // water: all that flows in and out, recharge
    double mass = -1.0, sources = -1.0, sinks = 0.0;
    double storage = -1.0;  // "Storage of aquifer", m3
};

std::vector<Interval> intervals(const std::string& file = kCase + "/reference/protokol.txt") {
    std::ifstream protocol(file);
    std::vector<Interval> list;
    std::string line;
    const std::regex value(":\\s*([-+0-9.E]+) (m3/s|m3|kg)$"), message("^Message +[0-9]+ in ([A-Z]+)");
    // The balances of the intervals (the water balance of the whole run, in
    // section VELDRA at the end of a run without density, is none).
    std::string section;
    while (std::getline(protocol, line)) {
        std::smatch m;
        if (std::regex_search(line, m, message)) section = m[1];
        if (section != "SOVIER" && section != "TRANS") continue;
        if (!std::regex_search(line, m, value)) continue;
        const double v = std::stod(m[1]);
        const std::string unit = m[2];
        auto is = [&](const char* what) { return line.find(what) != std::string::npos; };
        if (is("Storage of aquifer at")) list.emplace_back();
        if (list.empty()) continue;
        Interval& i = list.back();
        if (unit == "m3" && is("Storage of aquifer at")) i.storage = v;
        if (unit == "m3/s" && is("sources rate per time step")) i.sourcesRate = v;
        if (unit == "m3/s" && is("sinks rate per time step")) i.sinksRate = v;
        if (unit == "m3/s" && is("Groundwater recharge")) i.recharge = v;
        if (unit == "kg" && is("Total mass in aquifer at")) i.mass = v;
        if (unit == "kg" && is("sources per time step")) i.sources = v;
        if (unit == "kg" && is("sinks per time step")) i.sinks = v;
    }
    return list;
}

struct Cell {
    double h = 0.0, c = 0.0, water = 0.0, ne = 0.0, ns = 0.0;
};

// Head, concentration RH1, water (VORRAT) and porosities of every row of a
// result table, read with shapelib.
std::vector<Cell> cells(const std::string& table) {
    std::vector<Cell> list;
    DBFHandle dbf = DBFOpen(table.c_str(), "rb");
    if (dbf == nullptr) return list;
    const int h = DBFGetFieldIndex(dbf, "H"), rh = DBFGetFieldIndex(dbf, "RH1"),
              water = DBFGetFieldIndex(dbf, "VORRAT"), ne = DBFGetFieldIndex(dbf, "NE"),
              ns = DBFGetFieldIndex(dbf, "NS");
    for (int r = 0; std::min({h, rh, water, ne, ns}) >= 0 && r < DBFGetRecordCount(dbf); ++r)
        list.push_back({DBFReadDoubleAttribute(dbf, r, h), DBFReadDoubleAttribute(dbf, r, rh),
                        DBFReadDoubleAttribute(dbf, r, water), DBFReadDoubleAttribute(dbf, r, ne),
                        DBFReadDoubleAttribute(dbf, r, ns)});
    DBFClose(dbf);
    return list;
}

// The inflow of the western fixed head in an interval: all the water that
// flows in, less the recharge of the 39 cells whose recharge is an inflow
// of their own (the eastern cell's recharge leaves with its outflow through
// the eastern fixed head, and the balance counts a cell's net flow).
double westernInflow(const Interval& i) {
    return i.sourcesRate - i.recharge * (kCells - 1) / kCells;
}

TEST(DensityColumnReference, EveryIntervalsSourceIsTheInflowTimesItsConcentration) {
    const std::vector<Interval> list = intervals();
    // Flow steps of a day, each followed by the transport of that day.
    ASSERT_EQ(list.size(), 60u);
    for (size_t k = 0; k < list.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const Interval& i = list[k];
        // The recharge of the 40 cells of 25 m2 each.
        EXPECT_NEAR(i.recharge, kRecharge * kCells * kWidth * kWidth, 1e-10);
        ASSERT_GT(i.sources, 0.0);
        EXPECT_NEAR(i.sources, westernInflow(i) * kBrine * kDay, 2e-4 * i.sources);
    }
}

TEST(DensityColumnReference, TheStoredMassIsTheMassThatCameIn) {
    const std::vector<Interval> list = intervals();
    ASSERT_EQ(list.size(), 60u);
    double in = 0.0, booked = 0.0, out = 0.0;
    for (const Interval& i : list) {
        in += westernInflow(i) * kBrine * kDay;
        booked += i.sources;
        out += i.sinks;
    }
    const double stored = list.back().mass;
    // The front lies half way along the column after 60 days: next to
    // nothing has left it.
    EXPECT_LE(std::fabs(out), 1e-9 * stored);
    // (Each of the 60 intervals' masses is printed to 6 digits.)
    EXPECT_NEAR(stored, booked + out, 1e-5 * stored);
    EXPECT_NEAR(stored, in, 2e-4 * stored);
    // 60 days of about 2.5e-4 m3/s at 5 kg/m3.
    EXPECT_NEAR(stored, 60.0 * kDay * 2.5e-4 * kBrine, 0.03 * stored);
}

// The result tables: the concentrations between 0 and the brine's, the
// stored mass of the balance that of the cells' water, and the inflow that
// Darcy's law gives for their heads and densities.
TEST(DensityColumnReference, TheResultTablesByHand) {
    const std::vector<Interval> list = intervals();
    ASSERT_EQ(list.size(), 60u);
    for (int days : {30, 60}) {
        SCOPED_TRACE(days);
        const std::vector<Cell> column = cells(kCase + "/reference/result/db" + std::to_string(days) + "/demores0.dbf");
        ASSERT_EQ(column.size(), static_cast<size_t>(kCells));
        double stored = 0.0;
        for (const Cell& c : column) {
            EXPECT_GE(c.c, 0.0);
            EXPECT_LE(c.c, kBrine);
            // Retardation 1; the transport counts the water of both
            // porosities (VORRAT holds that of the effective one).
            stored += c.c * c.water * (c.ne + c.ns) / c.ne;
        }
        // The brine fills the western part: the first cell next to 5 kg/m3,
        // the last one without.
        EXPECT_GT(column.front().c, 0.99 * kBrine);
        EXPECT_LT(column.back().c, 1e-3);
        const Interval& end = list[static_cast<size_t>(days - 1)];
        EXPECT_NEAR(end.mass, stored, 1e-3 * stored);

        // The water from cell to cell in a steady column: the transmissivity
        // over the width and the cells' distance (conductance C) times the
        // difference of the heads, plus the flow the density drives,
        // (r1 - r2) C (h1 + h2 - 2 z) / (r1 + r2) with the densities r of
        // 1000 kg/m3 plus the concentrations and z the elevation of the
        // cells' centres (5 m: the pressure acts over the layer's
        // thickness, on average at its middle); the inflow at the
        // west is what the 39 couplings carry on average less the recharge of
        // the cells: T w ((h1 - h40) + density term) / (39 dx) - N w dx 40 / 2.
        const double C = kKf * kThickness * kWidth / kWidth;
        double drive = column.front().h - column.back().h, densityDrive = 0.0;
        for (size_t k = 0; k + 1 < column.size(); ++k) {
            const double r1 = 1000.0 + column[k].c, r2 = 1000.0 + column[k + 1].c;
            densityDrive += (r1 - r2) * (column[k].h + column[k + 1].h - 2.0 * kCentre) / (r1 + r2);
        }
        const double rechargeShare = kRecharge * kWidth * kWidth * kCells / 2.0;
        const double constantDensity = C * drive / (kCells - 1) - rechargeShare;
        const double withDensity = C * (drive + densityDrive) / (kCells - 1) - rechargeShare;
        const double inflow = westernInflow(end);
        EXPECT_NEAR(inflow, withDensity, 5e-3 * inflow);
        // The brine front pushes the water east: beside the heads' drop of
        // 2 m the 5 kg/m3 of the brine drive 5 / 2005 x 2 x (11 - 5) m,
        // 0.03 m (the pressure head of some 6 m at the centres), 1.5 % more
        // than the same heads carry without it.
        EXPECT_GT(inflow, 1.015 * constantDensity);
    }
}

// The case's project run by the built engine with its control data set
// changed (and further tables written by prepare): the water balance of
// every interval, and the folder of the run.
struct Variant {
    fs::path folder;
    std::vector<Interval> intervals;
};

// The project of a folder run again with its control data set changed.
Variant runAgain(const fs::path& folder, const std::function<void(std::vector<std::string>&)>& edit,
                 const std::vector<std::vector<std::string>>& extraRows) {
    regression::rewrite(folder / "talveron" / "demo" / "data" / "demo.dbf", {},
                        [&](std::vector<std::string>& row) {
                            edit(row);
                            return std::vector<std::string>{};
                        },
                        extraRows);
    std::string error;
    const int status = regression::runProgram({VELDRA_PROGRAM, "run"}, folder, folder / "console.txt", error);
    EXPECT_EQ(status, 0) << folder << " " << error;
    return {folder, intervals((folder / "protokol.txt").string())};
}

Variant run(const char* name, const std::function<void(std::vector<std::string>&)>& edit,
            const std::vector<std::vector<std::string>>& extraRows,
            const std::function<void(const fs::path& data)>& prepare = {}) {
    const fs::path folder = fs::current_path() / "density_column" / name;
    fs::remove_all(folder);
    EXAMPLEPROJECT::copyProjectFiles(kCase, folder);
    if (prepare) prepare(folder / "talveron" / "demo" / "data");
    return runAgain(folder, edit, extraRows);
}

std::vector<Interval> runVariant(const char* name, const std::function<void(std::vector<std::string>&)>& edit,
                                 const std::vector<std::vector<std::string>>& extraRows) {
    return run(name, edit, extraRows).intervals;
}

// A tracer changes no density: the column with "#tracer" flows as the
// column without transport, interval by interval, and carries less water
// than with the density of its brine. (Were a density built of the
// tracer's concentrations, the conductances and the storage would take it.)
TEST(DensityColumnRuns, ATracerChangesNoDensity) {
    const auto tracer = runVariant(
        "tracer", [](std::vector<std::string>&) {},
        {{"#tracer", "", "", "", "", "", "", "no density"}});
    const auto flow = runVariant("flow", [](std::vector<std::string>& row) {
        if (row[0].rfind("#migrat", 0) == 0) row[1] = "n";
    }, {});
    const auto density = intervals();
    ASSERT_EQ(tracer.size(), 60u);
    ASSERT_EQ(flow.size(), 60u);
    ASSERT_EQ(density.size(), 60u);
    for (size_t k = 0; k < tracer.size(); ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_NEAR(tracer[k].sourcesRate, flow[k].sourcesRate, 1e-6 * flow[k].sourcesRate);
        EXPECT_NEAR(tracer[k].sinksRate, flow[k].sinksRate, 1e-6 * flow[k].sinksRate);
        // The tracer still comes in with the water of the western fixed head.
        EXPECT_NEAR(tracer[k].sources, westernInflow(tracer[k]) * kBrine * kDay, 2e-4 * tracer[k].sources);
    }
    // Once the brine fills a third of the column, its density drives 1.5 %
    // more (above).
    EXPECT_GT(westernInflow(density.back()), 1.015 * westernInflow(tracer.back()));
}

// ---------------------------------------------------------------------------
// The densities that a run saves (save/r_<time>) beside its partial
// densities (save/r1<time>, r2<time>), read back by the store's reader.

// The save mask of the variants: the start, the first day, half way, the
// end.
void saveMask(const fs::path& data) {
    EXPECT_TRUE(EXAMPLEPROJECT::writeTable(data / "demosmas.dbf",
                                           {{"ZEIT", 'N', 10, 2}, {"QS", 'N', 1, 0}, {"QG", 'N', 1, 0},
                                            {"QR", 'N', 1, 0}, {"QF", 'N', 1, 0}, {"QW", 'N', 1, 0},
                                            {"COM", 'C', 20, 0}},
                                           std::vector<EXAMPLEPROJECT::Row>{{"1", "1", "1", "1", "1", "1", "first day"},
                                                                            {"30", "1", "1", "1", "1", "1", ""},
                                                                            {"60", "1", "1", "1", "1", "1", "end"}}));
}
const std::vector<std::string> kSaveMaskRow = {"#smaske", "r", "", "", "", "", "", "saved results"};

// A table of boxes of cells of the row, each of one value.
struct Box {
    int first, last;
    double value;
};
void boxTable(const fs::path& file, const std::vector<Box>& boxes) {
    std::vector<EXAMPLEPROJECT::Row> rows;
    for (const Box& b : boxes)
        rows.push_back({std::to_string(b.first), std::to_string(b.last), "1", "1", "1", "1", wholerun::fixed(b.value, 4),
                        "0", ""});
    EXPECT_TRUE(EXAMPLEPROJECT::writeTable(file,
                                           {{"I1", 'N', 4, 0}, {"I2", 'N', 4, 0}, {"J1", 'N', 4, 0},
                                            {"J2", 'N', 4, 0}, {"K1", 'N', 3, 0}, {"K2", 'N', 3, 0},
                                            {"W", 'N', 12, 4}, {"WEXP", 'N', 3, 0}, {"COM", 'C', 20, 0}},
                                           rows));
}

// The density field that the variants give: 1010 kg/m3 (the row's value,
// for every cell).
constexpr double kGiven = 1010.0;
const std::vector<std::string> kGivenDensityRow = {"#rho", "", "", "", "", "1010", "", "given density"};

// One saved time: its label, the time in days, the density and the partial
// densities of every volume (the cells of the column in their order).
struct Saved {
    std::string label;
    double days = -1.0;
    std::vector<double> density;
    std::vector<std::vector<double>> components;
};

// Checks every volume of every saved time, whose arrays are first checked
// to hold the column's volumes.
void eachVolume(const std::vector<Saved>& list, const std::function<void(const Saved&, size_t)>& check) {
    for (const Saved& s : list) {
        SCOPED_TRACE(s.label);
        ASSERT_EQ(s.density.size(), static_cast<size_t>(kCells));
        for (const auto& c : s.components) ASSERT_EQ(c.size(), static_cast<size_t>(kCells));
        for (size_t i = 0; i < s.density.size(); ++i) {
            SCOPED_TRACE(i + 1);
            check(s, i);
        }
    }
}

class SavedDensities : public StoreFixture {
  protected:
    void SetUp() override {
        StoreFixture::SetUp();
        openStore(-1, 16);
    }
    // Every saved time of a run with its densities and the partial
    // densities of its components, in the order of time.
    static std::vector<Saved> saved(const fs::path& folder, int components) {
        std::vector<Saved> list;
        for (const auto& entry : fs::directory_iterator(folder / "save")) {
            const std::string name = entry.path().filename().string();
            if (name.rfind("r_", 0) != 0) continue;
            Saved s;
            s.label = name.substr(2);
            s.days = std::stod(s.label);
            s.density = SAVEDARRAY::values(entry.path());
            for (int k = 1; k <= components; ++k)
                s.components.push_back(SAVEDARRAY::values(folder / "save" / ("r" + std::to_string(k) + s.label)));
            list.push_back(s);
        }
        std::sort(list.begin(), list.end(), [](const Saved& a, const Saved& b) { return a.days < b.days; });
        return list;
    }
};

// Two components: the brine brings component 1, component 2 lies in the
// western quarter of the column at the start (0.5 kg/m3). The water is
// 1000 kg/m3 plus the sum of both from the start to the end, the start's
// density as the model build forms it and every later one as the
// transport does; the mass stored at the end is that of the start and that
// which came in with the brine, since next to nothing has reached the
// eastern end.
TEST_F(SavedDensities, SeveralComponentsWeighOnTheWaterFromTheStart) {
    constexpr double kInitial = 0.5;
    constexpr int kInitialCells = kCells / 4;
    const Variant v = run(
        "two-components",
        [](std::vector<std::string>& row) {
            if (row[0].rfind("#migrat", 0) == 0) row[4] = "2";
        },
        {{"#rh2", "r", "", "", "", "", "", "component 2 at the start"}, kSaveMaskRow}, [](const fs::path& data) {
            boxTable(data / "demorh2.dbf", {{1, kInitialCells, kInitial}});
            saveMask(data);
        });
    const std::vector<Saved> list = saved(v.folder, 2);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.front().days, 0.0);
    eachVolume(list, [](const Saved& s, size_t i) {
        EXPECT_GE(s.density[i], 1000.0);
        EXPECT_NEAR(s.density[i], 1000.0 + s.components[0][i] + s.components[1][i], 1.5e-4);
    });
    // The start by hand.
    for (size_t i = 0; i < static_cast<size_t>(kCells); ++i) {
        EXPECT_EQ(list.front().components[0][i], 0.0);
        EXPECT_NEAR(list.front().density[i], i < kInitialCells ? 1000.0 + kInitial : 1000.0, 1e-4) << i + 1;
    }
    // The brine front pushes component 2 east; next to none has reached
    // the end.
    EXPECT_LT(list.back().components[1].front(), 0.01 * kInitial);
    EXPECT_LT(list.back().components[1].back(), 0.01 * kInitial);

    ASSERT_EQ(v.intervals.size(), 60u);
    double in = 0.0, out = 0.0;
    for (const Interval& i : v.intervals) {
        in += westernInflow(i) * kBrine * kDay;
        out += i.sinks;
    }
    // The water of both porosities of the western quarter at the start.
    const double initial = kInitialCells * kWidth * kWidth * kThickness * (0.2 + 0.05) * kInitial;
    const double stored = v.intervals.back().mass;
    // What left at the eastern end is the leading edge of component 2,
    // which starts 50 m ahead of the brine front (cells of Peclet number
    // 2.5 along the flow): 0.0072 kg, 1.05e-6 of the stored mass, its
    // 312.5 kg at the start ending as 312.493 kg; the brine's own foot,
    // by Ogata-Banks with the given dispersivity, lets 0.0012 kg out in
    // the 60 days (at the heads' flow without density). The edge is
    // shorter than the dispersion's: the step of 0.5 kg/m3 at 50 m
    // spread by the given dispersivity (v 1.76 m/d, alpha_L 2 m) would
    // let some 0.8 kg out through the eastern cell by hand, where the
    // explicit sub-steps and the face weights keep the foot short
    // (sub-steps of a whole day, past the bound of the gradient-ratio
    // weights, took more dispersion off and let 0.0059 kg out). Either
    // way far below the balance's tolerance.
    EXPECT_LE(std::fabs(out), 1.5e-6 * stored);
    EXPECT_NEAR(stored, initial + in, 2e-4 * stored);
}

// A density field of the input in a run whose component changes the
// density: the density at the start is the field's, and at every later
// time the field's plus the concentration the component has gained since
// (0 at the start), so that the field carries through the run. The mass
// is that which the brine brought.
TEST_F(SavedDensities, AGivenDensityFieldGoesOnWithTheConcentrations) {
    const Variant v = run("given-density", [](std::vector<std::string>&) {}, {kGivenDensityRow, kSaveMaskRow},
                          saveMask);
    const std::vector<Saved> list = saved(v.folder, 1);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list.front().days, 0.0);
    eachVolume(list, [](const Saved& s, size_t i) { EXPECT_NEAR(s.density[i] - s.components[0][i], kGiven, 2e-4); });
    // The brine has come in by the end.
    EXPECT_GT(list.back().components[0].front(), 0.99 * kBrine);
    ASSERT_EQ(v.intervals.size(), 60u);
    double in = 0.0;
    for (const Interval& i : v.intervals) in += westernInflow(i) * kBrine * kDay;
    EXPECT_NEAR(v.intervals.back().mass, in, 2e-4 * in);
}

// The storage that every step reports weighs the water with its density,
// the first step's as the later ones: with the density field of 1010 kg/m3
// the first step stores 1010 / 1000 of the water of the plain column's
// first step (its water at 1000 kg/m3, the heads alike to 1e-4), and from
// step to step the storage moves by what the brine adds, as after the
// first step; before the transport gave the densities the first step
// weighed its water at 1000 kg/m3, and the storage jumped by 1 % to the
// second.
TEST_F(SavedDensities, EveryStepsStorageWeighsTheWaterWithItsDensity) {
    const Variant v = run("given-density-storage", [](std::vector<std::string>&) {}, {kGivenDensityRow});
    const std::vector<Interval> plain = intervals();
    ASSERT_GE(v.intervals.size(), 3u);
    ASSERT_GE(plain.size(), 1u);
    EXPECT_NEAR(v.intervals[0].storage / plain[0].storage, kGiven / 1000.0, 1e-4);
    for (size_t k = 1; k < 3; ++k) {
        SCOPED_TRACE(k);
        EXPECT_LT(std::fabs(v.intervals[k].storage - v.intervals[k - 1].storage), 1e-3 * v.intervals[0].storage)
            << v.intervals[k - 1].storage << " " << v.intervals[k].storage;
    }
}

// A restart from a saved time of that run takes its saved densities and
// concentrations as its density field and initial concentrations: it goes
// on with the density of the run it continues, the given 1010 kg/m3 plus
// the concentration.
TEST_F(SavedDensities, ARestartGoesOnWithTheDensityOfTheRunItContinues) {
    const Variant first = run(
        "given-density-restart",
        [](std::vector<std::string>& row) {
            if (row[0].rfind("#ende", 0) == 0) row[5] = "30";
        },
        {kGivenDensityRow, kSaveMaskRow}, saveMask);
    ASSERT_EQ(first.intervals.size(), 30u);
    const Variant restart = runAgain(
        first.folder,
        [](std::vector<std::string>& row) {
            if (row[0].rfind("#ende", 0) == 0) row[5] = "60";
        },
        {{"#restar", "", "", "", "", "30", "", "from 30 days"}});
    // The 30 days from the restart.
    ASSERT_EQ(restart.intervals.size(), 30u);
    const std::vector<Saved> list = saved(restart.folder, 1);
    ASSERT_FALSE(list.empty());
    const Saved& end = list.back();
    EXPECT_EQ(end.days, 60.0);
    eachVolume({end}, [](const Saved& s, size_t i) { EXPECT_NEAR(s.density[i] - s.components[0][i], kGiven, 2e-4); });
    ASSERT_FALSE(end.components[0].empty());
    EXPECT_GT(end.components[0].front(), 0.99 * kBrine);
}

// A tracer changes no density, whatever density the input gives: the
// column with "#tracer" and a density field flows interval by interval as
// the column without transport under that field (were the tracer's
// concentrations to build a density from the first interval on, the
// conductances and the storage would take it), saves no density of its
// own, and carries its tracer with the inflow of the brine.
TEST(DensityColumnRuns, ATracerRunKeepsTheDensityOfTheInput) {
    const Variant tracer = run("tracer-given", [](std::vector<std::string>&) {},
                               {{"#tracer", "", "", "", "", "", "", "no density"}, kGivenDensityRow});
    const Variant flow = run(
        "flow-given",
        [](std::vector<std::string>& row) {
            if (row[0].rfind("#migrat", 0) == 0) row[1] = "n";
        },
        {kGivenDensityRow});
    ASSERT_EQ(tracer.intervals.size(), 60u);
    ASSERT_EQ(flow.intervals.size(), 60u);
    for (size_t k = 0; k < tracer.intervals.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const Interval &t = tracer.intervals[k], &f = flow.intervals[k];
        EXPECT_NEAR(t.sourcesRate, f.sourcesRate, 1e-6 * f.sourcesRate);
        EXPECT_NEAR(t.sinksRate, f.sinksRate, 1e-6 * f.sinksRate);
        EXPECT_NEAR(t.sources, westernInflow(t) * kBrine * kDay, 2e-4 * t.sources);
    }
    for (const auto& entry : fs::directory_iterator(tracer.folder / "save"))
        EXPECT_NE(entry.path().filename().string().rfind("r_", 0), 0u) << entry.path();
}

}  // namespace
