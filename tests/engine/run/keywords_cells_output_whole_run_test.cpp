// The keywords of the control data set for the parameters of the cells,
// the output and recharge (docs/input/keywords.md), each in a whole run
// of the strip or the reservoir of keywords_whole_run.h, checked against a
// closed form or the page's promise; the run, the grid, times and units
// and the flow solution are in keywords_whole_run_test.cpp.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/contour_fixture.h"
#include "tests/support/ogrinfo.h"
#include "tests/support/store_fixture.h"
#include "tests/support/whole_run_model.h"

#include "tests/engine/run/keywords_whole_run.h"

namespace {

using namespace keywordstest;

// ---------------------------------------------------------------------------
// Parameters of the cells

// The initial heads: #h for every cell, or #alt-ha naming another field of
// the parameter table than han; the reservoir without its injection keeps
// them.
TEST_F(Keywords, InitialHeadsFromTheRowOrAnotherField) {
    Model m = reservoir();
    m.tables["rabe"].rows.front()["RANDWERT"] = "0.001";
    for (bool before : {false, true}) {
        SCOPED_TRACE(order(before));
        Model h = m;
        addRows(h, {{"#h", "", "", "", "", "90"}}, before);
        const ModelRun run = wholerun::runModel(h, "initial_h");
        ASSERT_EQ(run.status, 0) << run.report();
        for (double x : heads(run, "202001.11")) EXPECT_NEAR(x, 90.0, 2e-3);
    }

    Model alt = m;
    alt.parameterFields = WHOLERUNFIELDS::with(alt.parameterFields, {{"HAN2", 'N', 8, 2}});
    alt.cell = [](int, int, int) {
        NamedRow c = cell(-4);
        c["HAN2"] = "91.00";
        return c;
    };
    alt.control.push_back({"#alt-ha", "", "", "han2"});
    const ModelRun other = wholerun::runModel(alt, "initial_alt");
    ASSERT_EQ(other.status, 0) << other.report();
    EXPECT_TRUE(has(other, "HAN is given via field")) << other.report();
    for (double x : heads(other, "202001.11")) EXPECT_NEAR(x, 91.0, 2e-3);
}

// #p: the initial heads from the absolute pressures in kPa that the
// listings print, 101.325 kPa at the water table and 0.00980665 rho kPa a
// metre of water below it, over the bottom of 0 m: 1032.957 kPa stand for
// 95 m of fresh water (a model without densities), for 95 / 1.025 m of the
// water of 1025 kg/m3 that #rho gives. The closed reservoir without its
// injection keeps them.
TEST_F(Keywords, InitialHeadsFromThePressures) {
    const double p = 101.325 + 0.00980665 * 1000.0 * 95.0;
    for (auto [rho, head] : {std::pair{0.0, 95.0}, std::pair{1025.0, 95.0 / 1.025}}) {
        SCOPED_TRACE(rho);
        Model m = reservoir();
        m.tables["rabe"].rows.front()["RANDWERT"] = "0.0";
        m.control.push_back({"#p", "", "", "", "", wholerun::fixed(p, 3)});
        if (rho > 0.0) m.control.push_back({"#rho", "", "", "", "", wholerun::fixed(rho, 1)});
        const ModelRun run = wholerun::runModel(m, rho > 0.0 ? "pressure_rho" : "pressure");
        ASSERT_EQ(run.status, 0) << run.report();
        for (double h : heads(run, "202001.11")) EXPECT_NEAR(h, head, 2e-3);
    }
}

// Storage: #s0 for every cell gives the reservoir's rise; #ne the drainable
// storage of the unconfined reservoir (bottom 80 m, 20 m thick, heads 90
// m, specific storage 1e-9 1/m): 864 m3 over 0.1 x 50,000 m2.
TEST_F(Keywords, StorageRowsGiveTheReservoirsRise) {
    for (bool before : {false, true}) {
        SCOPED_TRACE(order(before));
        Model confined = reservoir();
        addRows(confined, {{"#s0", "", "", "", "", "2", "-4"}}, before);
        confined.cell = [](int, int, int) {
            NamedRow c = cell(-4);
            c["S0"] = "0.0";
            return c;
        };
        const ModelRun run = wholerun::runModel(confined, "s0_row");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 864.0 / (4e-3 * 50000.0), 2e-3);

        Model open = reservoir();
        open.cell = [](int, int, int) {
            NamedRow c = wholerun::aquifer(80.0, 20.0, "1.00", -4, 90.0);
            c["S0EXP"] = "-9";
            c["NE"] = "0.00";
            c["NS"] = "0.00";
            return c;
        };
        addRows(open, {{"#ne", "", "", "", "", "0.1"}, {"#ns", "", "", "", "", "0.15"}}, before);
        const ModelRun drained = wholerun::runModel(open, "ne_row");
        ASSERT_EQ(drained.status, 0) << drained.report();
        EXPECT_NEAR(mean(heads(drained, "202001.11")) - 90.0, 864.0 / (0.1 * 50000.0), 2e-3);
        const Record c = drained.cell("202001.11", 2, 1, 1);
        EXPECT_NEAR(number(c, "NE"), 0.1, 1e-6);
        EXPECT_NEAR(number(c, "NS"), 0.15, 1e-6);
    }
}

// The time-dependent parameter table (<prefix>parz.dbf, read with the
// parameter table) changes every cell of the reservoir on 6 January, day 5
// of its 10: its rows repeat the cell's bottom, thickness and conductivity
// and give a new value. A recharge of 1e-8 m/s from then (gwr 10) brings
// 43.2 m3/d more on the 50,000 m2 for 5 days, 216 m3 over S A = 100 m2:
// 8.64 + 2.16 m of rise by day 10. A specific storage doubled to 2e-4 1/m
// (S = 4e-3) from then halves the rise of the last 5 days: 4.32 + 2.16 m.
// Before the change the rise is the reservoir's own, 0.864 m a day (4.32 m
// on 6 January). The unconfined reservoir (bottom 80 m, 20 m thick, heads
// 90 m, ne 0.1, specific storage 1e-9 1/m) rises 864 m3 / (0.1 x 50,000 m2)
// in 10 days, 0.0864 m by day 5; an effective porosity of 0.2 from then
// halves the rest: 0.0864 + 0.0432 m. The rows' own bottom and thickness:
// 40 m of thickness from day 5 double S = s0 m1 to 4e-3, halving the rest
// of the rise, 4.32 + 2.16 m; the bottom raised to 90 m (20 m thick, up to
// 110 m) puts the heads of 102.32 m inside the cells, which then store as
// a water table of ne 0.2: 432 m3 over 0.2 x 50,000 m2, 4.32 + 0.0432 m.
// The recharge row again with a comment in every row of every table: the
// same rise.
TEST_F(Keywords, TheTimeDependentTableChangesTheReservoirFromItsDay) {
    struct Case {
        const char* name;
        bool unconfined;
        NamedRow fields;
        double before, rise;  // on 6 and 11 January, m
        const char* bottom = nullptr;     // ZU from day 5, else the cell's own
        const char* thickness = "20.00";  // M1 from day 5
        bool commented = false;           // every row of every table with a comment
    };
    const std::vector<Case> cases = {
        {"parz_gwr", false, {{"GWR", "10.0"}, {"S0", "1.0"}, {"S0EXP", "-4"}}, 4.32, 8.64 + 2.16},
        {"parz_gwr_commented",
         false,
         {{"GWR", "10.0"}, {"S0", "1.0"}, {"S0EXP", "-4"}},
         4.32,
         8.64 + 2.16,
         nullptr,
         "20.00",
         true},
        {"parz_s0", false, {{"S0", "2.0"}, {"S0EXP", "-4"}}, 4.32, 4.32 + 2.16},
        {"parz_ne", true, {{"NE", "0.20"}, {"S0", "1.0"}, {"S0EXP", "-9"}}, 0.0864, 0.0864 + 0.0432},
        {"parz_m1", false, {}, 4.32, 4.32 + 2.16, "0.00", "40.00"},
        {"parz_zu", false, {}, 4.32, 4.32 + 0.0432, "90.00", "20.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = reservoir();
        if (c.commented) m.comment = wholerun::mistakableComment();
        const double start = c.unconfined ? 90.0 : 98.0;
        if (c.unconfined)
            m.cell = [](int, int, int) {
                NamedRow r = wholerun::aquifer(80.0, 20.0, "1.00", -4, 90.0);
                r["S0EXP"] = "-9";
                r["NE"] = "0.10";
                r["NS"] = "0.00";
                return r;
            };
        m.control.push_back({"#zeit", "r"});
        m.tables["zeit"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200106"}, {"DATUM2", "20200111"}}}};
        m.tables["rmas"].rows = {{{"DATUM", "20200106"}, {"RESULT", "1"}, {"RAND", "1"}},
                                 {{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}};
        Table parz{WHOLERUNFIELDS::timeDependentParameters(), {}};
        for (const auto& [field, value] : c.fields)
            parz.fields.push_back(field == "GWR"  ? dbtest::Field{field, 'N', 6, 1}
                                  : field == "S0" ? dbtest::Field{field, 'N', 5, 1}
                                  : field == "NE" ? dbtest::Field{field, 'N', 5, 2}
                                                  : dbtest::Field{field, 'N', 3});
        for (int is = 1; is <= 5; ++is) {
            NamedRow row = {{"DATUM", "20200106"},
                            {"IS", std::to_string(is)},
                            {"JZ", "1"},
                            {"MG", "1"},
                            {"ZU", c.bottom != nullptr ? c.bottom : c.unconfined ? "80.00" : "0.00"},
                            {"M1", c.thickness},
                            {"KF1", "1.00"},
                            {"KE1", "-4"}};
            for (const auto& [field, value] : c.fields) row[field] = value;
            parz.rows.push_back(row);
        }
        m.tables["parz"] = parz;
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(mean(heads(run, "202001.06")) - start, c.before, 2e-3);
        EXPECT_NEAR(mean(heads(run, "202001.11")) - start, c.rise, 3e-3);
    }
}

// #gwn: recharge of 1e-8 m/s on every cell of the strip closed in the east:
// it leaves through the western face, 1e-8 x 50,000 m2; the heads rise from
// it by the flux of the cells east of each face, (5 - k) 1e-8 x 10,000 m2
// over 500 s/m2 between cells (250 at the face). The row before the
// parameter tables' (#parame) gives the same recharge: 43.2 m3/d.
TEST_F(Keywords, RechargeForEveryCellLeavesThroughTheFace) {
    for (bool before : {false, true}) {
        SCOPED_TRACE(order(before));
        Model m = strip();
        m.tables["rast"].rows.pop_back();
        m.tables["rabe"].rows.pop_back();
        addRows(m, {{"#gwn", "", "", "", "", "1", "-8"}}, before);
        const ModelRun run = wholerun::runModel(m, "gwn_row");
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(flow(run, "spl"), -1e-8 * 50000.0 * kDay, 1e-3 * 1e-8 * 50000.0 * kDay);
        double h = 100.0 + 5e-8 * 1e4 * 250.0;
        const std::vector<double> got = heads(run, "202002.01");
        for (int k = 1; k <= 5; ++k) {
            EXPECT_NEAR(got[static_cast<size_t>(k - 1)], h, 2e-3) << k;
            h += (5 - k) * 1e-8 * 1e4 * 500.0;
        }
    }
}

// ---------------------------------------------------------------------------
// Output

// #zeit: the output times of the reservoir, each with its result tables
// (#rmaske) and its saved heads (#retten, #smaske): at day 5 and day 10 the
// rise of 0.432 and 0.864 m, in the tables and in the saved arrays.
TEST_F(Keywords, OutputTimesWriteTheirTablesAndSavedHeads) {
    Model m = reservoir();
    m.control.push_back({"#zeit", "r"});
    m.control.push_back({"#retten", "r"});
    m.control.push_back({"#smaske", "r"});
    m.tables["zeit"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200106"}, {"DATUM2", "20200111"}}}};
    m.tables["rett"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200106"}, {"DATUM2", "20200111"}}}};
    m.tables["rmas"].rows = {{{"DATUM", "20200106"}, {"RESULT", "1"}, {"RAND", "1"}},
                             {{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}};
    m.tables["smas"] = {
        WHOLERUNFIELDS::saveMask(),
        {{{"DATUM", "20200106"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}},
         {{"DATUM", "20200111"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    const ModelRun run = wholerun::runModel(m, "output_times");
    ASSERT_EQ(run.status, 0) << run.report();
    for (auto [date, days] : {std::pair{"20200106", 5.0}, std::pair{"20200111", 10.0}}) {
        SCOPED_TRACE(date);
        const double rise = 86.4 * days / (2e-3 * 50000.0);
        EXPECT_NEAR(mean(heads(run, label(date))) - 98.0, rise, 2e-3);
        const std::vector<double> saved = run.saved("h_" + label(date));
        ASSERT_EQ(saved.size(), 5u);
        EXPECT_NEAR(mean(saved) - 98.0, rise, 2e-3);
    }
}

// The observation well "GWM" at the centre of cell 4 of the reservoir.
NamedRow observationWell(const Model& m) {
    return {{"NAME_EXT", "GWM"},
            {"X", wholerun::fixed(m.centreX(4), 2)},
            {"Y", wholerun::fixed(m.centreY(1), 2)},
            {"LUPE", "0"},
            {"IS", "4"},
            {"JZ", "1"},
            {"MG", "1"},
            {"WEIGHT", "1"}};
}

// #gangli s_all writes the hydrograph table of the observation wells at the
// run's end (#pest-d, #pebe-d, with the run saved by #retten): the well at
// the centre of cell 4 of the reservoir shows its cell's head of the result
// table; its reading counts in the statistics of the run's end,
// result/error.txt, with their root mean square error, or the old way
// (#oldsta) with the objective function per layer, and in the files of the
// spans of #tsta.
TEST_F(Keywords, ObservationWellsTheirReadingsAndHydrographTables) {
    Model m = reservoir();
    m.control.push_back({"#retten", "", "20200111"});
    m.control.push_back({"#gangli", "", "", "s_all"});
    m.control.push_back({"#pest-d", "r"});
    m.control.push_back({"#pebe-d", "r"});
    NamedRow well = observationWell(m);
    well.insert({{"GWLUK", "0.0"}, {"GWLOK", "20.0"}, {"FIUK", "5.0"}, {"FIOK", "15.0"}});
    m.tables["pest"] = {WHOLERUNFIELDS::observationWells(), {well}};
    // A reading of 6 January rated "x" does not count.
    m.tables["pebe"] = {WHOLERUNFIELDS::readings(),
                        {{{"NAME_EXT", "GWM"}, {"DATUM", "20200106"}, {"H", "50.00"}, {"BEW", "x"}, {"WICHTUNG", "1.00"}},
                         {{"NAME_EXT", "GWM"}, {"DATUM", "20200111"}, {"H", "98.80"}, {"WICHTUNG", "1.00"}}}};
    const ModelRun run = wholerun::runModel(m, "observations");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::vector<Record> rows = wholerun::readTable(run.folder / "result" / "wrunmess.dbf");
    ASSERT_FALSE(rows.empty()) << run.report();
    EXPECT_NEAR(number(rows.back(), "HB"), number(run.cell("202001.11", 4, 1, 1), "H"), 2e-3);
    EXPECT_NEAR(number(rows.back(), "HM"), 98.8, 1e-6) << "the reading";
    EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 86.4 * 10.0 / (2e-3 * 50000.0), 2e-3);
    const std::string statistics = wholerun::readFile(run.folder / "result" / "error.txt");
    EXPECT_NE(statistics.find("RMSE"), std::string::npos) << statistics;

    // A second well, "dummy" by its internal name, is passed over with its
    // reading of 50 m.
    NamedRow dummy = observationWell(m);
    dummy["NAME_EXT"] = "DUM";
    dummy["NAME_INT"] = "dummy";
    dummy["X"] = wholerun::fixed(m.centreX(2), 2);
    dummy["IS"] = "2";
    m.tables["pest"].rows.push_back(dummy);
    m.tables["pebe"].rows.push_back({{"NAME_EXT", "DUM"}, {"DATUM", "20200111"}, {"H", "50.00"}, {"WICHTUNG", "1.00"}});
    m.control.push_back({"#oldsta"});
    m.control.push_back({"#tsta", "r"});
    m.tables["tsta"] = {WHOLERUNFIELDS::spans(),
                        {{{"STARTDATUM", "20200101"}, {"ENDDATUM", "20200105"}},
                         {{"STARTDATUM", "20200106"}, {"ENDDATUM", "20200111"}}}};
    const ModelRun old = wholerun::runModel(m, "observations_old");
    ASSERT_EQ(old.status, 0) << old.report();
    const std::string oldStatistics = wholerun::readFile(old.folder / "result" / "error.txt");
    EXPECT_NE(oldStatistics.find("objective function"), std::string::npos) << oldStatistics;
    EXPECT_EQ(oldStatistics.find("RMSE"), std::string::npos) << oldStatistics;
    // Layer 1's lines of a statistics file: one well, one pair (the rated
    // reading left out), the mean reading 98.80 m, the mean head of cell 4
    // and the deviation of the one pair, |h - 98.80|; both in the whole run's and in that of the span of
    // #tsta from 6 to 11 January, none in the span before the reading.
    const double h4 = number(old.cell("202001.11", 4, 1, 1), "H");
    const auto layerLines = [&](const std::string& text) { return layerOnePairs(text, 98.8, h4); };
    EXPECT_EQ(layerLines(oldStatistics), 1) << oldStatistics;
    const std::string span = wholerun::readFile(old.folder / "result" / "error_20200106_20200111.txt");
    EXPECT_NE(span.find("Statistics for 06.01.2020 to 11.01.2020"), std::string::npos) << span;
    EXPECT_EQ(layerLines(span), 1) << span;
    const fs::path before = old.folder / "result" / "error_20200101_20200105.txt";
    ASSERT_TRUE(fs::exists(before));
    EXPECT_EQ(layerLines(wholerun::readFile(before)), 0) << wholerun::readFile(before);

    // The older layout, name and namkop in place of name_ext and name_int:
    // the same statistics.
    Table& wells = m.tables["pest"];
    wells.fields = {{"NAME", 'C', 16}, {"NAMKOP", 'C', 13}, {"X", 'N', 12, 2}, {"Y", 'N', 12, 2},
                    {"LUPE", 'C', 2},  {"IS", 'N', 4},      {"JZ", 'N', 4},      {"MG", 'N', 3}};
    for (NamedRow& w : wells.rows) {
        NamedRow older;
        for (const char* f : {"X", "Y", "LUPE", "IS", "JZ", "MG"}) older[f] = w[f];
        older["NAME"] = w["NAME_EXT"];
        older["NAMKOP"] = w.count("NAME_INT") ? w["NAME_INT"] : "";
        w = older;
    }
    const ModelRun older = wholerun::runModel(m, "observations_older");
    ASSERT_EQ(older.status, 0) << older.report();
    const std::string olderStatistics = wholerun::readFile(older.folder / "result" / "error.txt");
    EXPECT_EQ(layerLines(olderStatistics), 1) << olderStatistics;
}

// #pmaske, the print mask, is a short form of the result mask: its time
// with dr 1 writes the result tables.
TEST_F(Keywords, ThePrintMaskWritesTheResultTables) {
    Model m = reservoir();
    drop(m, "#rmaske");
    m.tables.erase("rmas");
    m.control.push_back({"#pmaske", "r"});
    m.tables["pmas"] = {{{"DATUM", 'D', 8}, {"DR", 'N', 2}, {"COM", 'C', 20}},
                        {{{"DATUM", "20200111"}, {"DR", "1"}}}};
    const ModelRun run = wholerun::runModel(m, "print_mask");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 86.4 * 10.0 / (2e-3 * 50000.0), 2e-3);
}

// The masks and spans of the output on the reservoir held at 98 m on its
// western face, over 10 days with output on 6 and 11 January:
// - #amaske: the hydrograph of the injection as text at the end, its head
//   (that of its cell in the result table) and its rate at each output time;
// - #gmaske, #mmaske: the graph files of a boundary, an observation well and
//   the balance of the whole model;
// - #imaske: the contour map of 11 January with its contour grid, whose
//   values span the heads of the cells;
// - #hextr: the highest and lowest heads of the span at the ends of its
//   flow steps, saved: the heads rise all the time, so the highest are
//   those of 11 January and the lowest those of the first step's end, 6
//   January (steps of 5 days: the output times);
// - #tsta: the statistics of the readings over its span;
// - #epsgis: the projection of the result shapefiles, which GDAL reads.
TEST_F(Keywords, OutputMasksAndSpansWriteWhatTheyName) {
    Model m = reservoir();
    boundary(m, "spl", 1, "1", "98.0");
    for (const char* k :
         {"#amaske", "#gmaske", "#imaske", "#mmaske", "#tsta", "#hextr", "#pest-d", "#smaske"})
        m.control.push_back({k, "r"});
    m.control.push_back({"#epsgis", "", "", "", "25833"});
    m.control.push_back({"#retten", "", "20200111"});
    m.tables["rmas"].rows = {{{"DATUM", "20200106"}, {"RESULT", "1"}, {"RAND", "1"}},
                             {{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}};
    m.tables["smas"] = {
        WHOLERUNFIELDS::saveMask(),
        {{{"DATUM", "20200111"}, {"QS", "1"}, {"QG", "1"}, {"QR", "1"}, {"QF", "1"}, {"QW", "1"}}}};
    m.tables["amas"] = {WHOLERUNFIELDS::outputMask(),
                        {{{"NAME", "inj"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}}}};
    m.tables["gmas"] = {
        WHOLERUNFIELDS::graphMask(),
        {{{"NAME", "spl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"DATEINAME", "west"}, {"TYP", "2"}}}};
    m.tables["imas"] = {WHOLERUNFIELDS::contourJobs(),
                        {{{"DATUM", "20200111"},
                          {"MGWL", "1"},
                          {"HMIN", "98.00"},
                          {"HMAX", "110.00"},
                          {"DH", "0.50"},
                          {"GRD", "1"},
                          {"LIN", "1"},
                          {"FNAME", "heads"}}}};
    m.tables["pest"] = {WHOLERUNFIELDS::observationWells(), {observationWell(m)}};
    m.tables["mmas"] = {WHOLERUNFIELDS::observationMask(),
                        {{{"NAME", "GWM"}, {"DATEINAME", "gwm"}, {"TYP", "0"}},
                         {{"NAME", "over_all"}, {"DATEINAME", "all"}, {"TYP", "2"}}}};
    const WHOLERUNFIELDS::Fields span = WHOLERUNFIELDS::spans();
    m.tables["tsta"] = {span, {{{"STARTDATUM", "20200101"}, {"ENDDATUM", "20200111"}}}};
    m.tables["hext"] = {span, {{{"STARTDATUM", "20200101"}, {"ENDDATUM", "20200111"}}}};
    const ModelRun run = wholerun::runModel(m, "output_masks");
    ASSERT_EQ(run.status, 0) << run.report();

    // The hydrograph text: per output time the head of the injection's cell
    // and its rate, with decimal commas.
    const std::string text = wholerun::readFile(run.folder / "gangline" / "boundary.txt");
    for (const std::string date : {"20200106", "20200111"}) {
        const double h = number(run.cell(label(date), 3, 1, 1), "H");
        std::string line = "inj   3  1 1  " + date.substr(6, 2) + "." + date.substr(4, 2) + "." +
                           date.substr(0, 4) + "      " + wholerun::fixed(h, 3) + "     8,64000E+01";
        std::replace(line.begin() + 20, line.end(), '.', ',');
        EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
    }
    for (const char* file : {"gangline/west.lin", "gangline/gwm_h.lin", "ganglinb/all.lin",
                             "isoline/heads.lin", "result/error_20200101_20200111.txt"})
        EXPECT_TRUE(fs::exists(run.folder / file)) << file;

    // The contour grid spans the heads of the cells.
    const std::vector<double> end = heads(run, "202001.11");
    std::istringstream grid(wholerun::readFile(run.folder / "isoline" / "heads.grd"));
    std::string dsaa;
    double nx = 0, ny = 0, x1 = 0, x2 = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0;
    grid >> dsaa >> nx >> ny >> x1 >> x2 >> y1 >> y2 >> z1 >> z2;
    EXPECT_EQ(dsaa, "DSAA");
    EXPECT_NEAR(z1, *std::min_element(end.begin(), end.end()), 2e-3);
    EXPECT_NEAR(z2, *std::max_element(end.begin(), end.end()), 2e-3);

    // The head extremes of the span.
    const std::vector<double> highest = run.saved("hmax_20200101_20200111"),
                              lowest = run.saved("hmin_20200101_20200111");
    ASSERT_EQ(highest.size(), 5u);
    ASSERT_EQ(lowest.size(), 5u);
    const std::vector<double> first = heads(run, "202001.06");
    for (size_t k = 0; k < 5; ++k) {
        EXPECT_NEAR(highest[k], end[k], 2e-3) << k + 1;
        EXPECT_NEAR(lowest[k], first[k], 2e-3) << k + 1;
    }

    // GDAL reads the projection of the result shapefile.
    if (OGRINFO::available()) {
        const std::string info = OGRINFO::read(run.resultFile("202001.11", "res0").replace_extension(".shp"),
                                               run.folder / "ogrinfo.txt");
        EXPECT_NE(info.find("UTM zone 33N"), std::string::npos) << info.substr(0, 2000);
    } else {
        ADD_FAILURE() << "ogrinfo is not on the PATH";
    }
}

// A contour map by theme (`mgwl` 0) draws the cells of its aquifer class,
// `isoth` of the parameter table: the steady strip of 10 x 3 cells of 100 m
// between 100 m and 90 m on the outer faces of its end columns, its heads
// 100 - x / 100 m (x from the western face), columns 1 to 5 of class 1,
// 6 to 10 of class 2. The levels from 91 m to 99 m by 1 m: the map of the
// layer draws them all, each across the strip at x = 100 (100 - L) m
// between the centres of its outer rows (y 50 to 250 m; on the strip's long
// sides, beyond the cells' centres, the map bends them by up to 14 m); the
// map of class 1 those of its cells' heads, 96 to 99 m (x 100 to 400 m),
// and none of class 2's, 91 to 94 m (x 600 to 900 m), the map of class 2
// the other way round. The level of 95 m lies between the centres of
// columns 5 and 6, of the two classes: no case here.
TEST_F(Keywords, AContourMapByThemeDrawsTheCellsOfItsClass) {
    Model m = wholerun::steadyStrip(10);
    m.rows = 3;
    m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"ISOTH", 'N', 3}});
    m.cell = [](int is, int, int) {
        NamedRow c = wholerun::stripCell();
        c["ISOTH"] = is <= 5 ? "1" : "2";
        return c;
    };
    for (int jz = 1; jz <= 3; ++jz)
        for (auto [side, is, h] : {std::tuple{"w", 1, "100.000"}, std::tuple{"e", 10, "90.000"}})
            wholerun::addBoundary(m, {{"NAME", side + std::to_string(jz)}, {"IS", std::to_string(is)},
                                      {"JZ", std::to_string(jz)}, {"MG", "1"}, {"ART", "1"}},
                                  h, "20200101");
    m.control.push_back({"#imaske", "r"});
    Table& jobs = m.tables["imas"];
    jobs.fields = WHOLERUNFIELDS::contourJobs();
    for (auto [name, layer, theme] : {std::tuple{"layer", "1", "0"}, std::tuple{"theme1", "0", "1"},
                                      std::tuple{"theme2", "0", "2"}})
        jobs.rows.push_back({{"DATUM", "20200201"}, {"MGWL", layer}, {"ISOTHEMA", theme}, {"HMIN", "91.00"},
                             {"HMAX", "99.00"}, {"DH", "1.00"}, {"LIN", "1"}, {"FNAME", name}});
    const ModelRun run = wholerun::runModel(m, "contour_themes");
    ASSERT_EQ(run.status, 0) << run.report();
    for (int is = 1; is <= 10; ++is)
        EXPECT_NEAR(number(run.cell("202002.01", is, 2, 1), "H"), 100.0 - (is - 0.5), 2e-3) << "column " << is;
    struct Map {
        const char* name;
        int lowest, highest;  // the levels drawn, m
    };
    for (const Map& map : {Map{"layer", 91, 99}, Map{"theme1", 96, 99}, Map{"theme2", 91, 94}}) {
        SCOPED_TRACE(map.name);
        const fs::path file = run.folder / "isoline" / (std::string(map.name) + ".lin");
        const auto lines = contourLines(readContourElements(file.string()));
        std::vector<int> drawn;
        for (const ContourElement& e : lines) {
            const int L = static_cast<int>(std::lround(e.value));
            EXPECT_NEAR(e.value, L, 1e-4);
            if (L == 95) continue;
            drawn.push_back(L);
            for (size_t k = 0; k < e.x.size(); ++k) {
                const double y = e.y[k] - m.y0;
                if (y < 50.0 - 1e-3 || y > 250.0 + 1e-3) continue;
                EXPECT_NEAR(e.x[k] - m.x0, 100.0 * (100.0 - L), 0.5) << "level " << L << " at y " << y;
            }
        }
        std::sort(drawn.begin(), drawn.end());
        drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
        std::vector<int> want;
        for (int L = map.lowest; L <= map.highest; ++L)
            if (L != 95) want.push_back(L);
        EXPECT_EQ(drawn, want) << wholerun::readFile(file);
    }
}

// #bilanz: the flows between two balance classes of the parameter table, in
// the graph file of the balance that the observation hydrograph mask names
// (ganglinb/, with the run saved): cells 1 and 2 of the strip are the class
// "west", 3 to 5 "east"; all of the strip's 138.24 m3/d leave the one for
// the other, and none goes the other way: the pair named the other way round
// carries nothing.
TEST_F(Keywords, ABalanceBetweenClassesCarriesTheStripsFlow) {
    Model m = strip();
    m.cell = [](int is, int, int) {
        NamedRow c = wholerun::stripCell();
        c["BIL1"] = is <= 2 ? "west" : "east";
        return c;
    };
    m.control.push_back({"#bilanz", "r"});
    m.control.push_back({"#mmaske", "r"});
    m.control.push_back({"#retten", "", "20200201"});
    m.tables["bila"] = {{{"NAME", 'C', 12}, {"BILVON", 'C', 4}, {"BILNACH", 'C', 4}, {"COM", 'C', 20}},
                        {{{"NAME", "w2e"}, {"BILVON", "west"}, {"BILNACH", "east"}},
                         {{"NAME", "e2w"}, {"BILVON", "east"}, {"BILNACH", "west"}}}};
    m.tables["mmas"] = {WHOLERUNFIELDS::observationMask(),
                        {{{"NAME", "w2e"}, {"DATEINAME", "w2e"}, {"TYP", "2"}},
                         {{"NAME", "e2w"}, {"DATEINAME", "e2w"}, {"TYP", "2"}}}};
    const ModelRun run = wholerun::runModel(m, "bilanz");
    ASSERT_EQ(run.status, 0) << run.report();
    for (auto [file, sign] : {std::pair{"w2e", 1.0}, std::pair{"e2w", 0.0}}) {
        SCOPED_TRACE(file);
        std::istringstream graph(wholerun::readFile(run.folder / "ganglinb" / (std::string(file) + ".lin")));
        int values = 0;
        for (std::string line; std::getline(graph, line);) {
            std::istringstream row(line);
            std::string date;
            double q = 0.0;
            if (!(row >> date >> q) || date != "01.02.2020") continue;
            EXPECT_NEAR(q, sign * kStripFlow, 0.01) << line;
            ++values;
        }
        EXPECT_GT(values, 0) << "no flow of 1 February 2020";
    }
}

// #print: a time step ends at each print time, and the protocol gives the
// storage of the aquifer there: the reservoir's 86.4 m3/d over 3 days.
TEST_F(Keywords, APrintTimeEndsATimeStep) {
    Model m = reservoir();
    m.control.push_back({"#print", "", "20200104"});
    const ModelRun run = wholerun::runModel(m, "print");
    ASSERT_EQ(run.status, 0) << run.report();
    const size_t at = run.console.find("Storage of aquifer at 04.01.2020");
    ASSERT_NE(at, std::string::npos) << run.report();
    const size_t change = run.console.find("change in storage per time step", at);
    ASSERT_NE(change, std::string::npos) << run.report();
    std::istringstream rest(run.console.substr(run.console.find(':', change) + 1));
    double volume = 0.0;
    rest >> volume;
    EXPECT_NEAR(volume, 3.0 * 86.4, 0.1);
    const ModelRun without = wholerun::runModel(reservoir(), "no_print");
    ASSERT_EQ(without.status, 0) << without.report();
    EXPECT_FALSE(has(without, "Storage of aquifer at 04.01.2020"));
}

// ---------------------------------------------------------------------------
// Recharge

// The closed reservoir with recharge of 1e-8 m/s: 43.2 m3/d on its 50,000
// m2, 432 m3 in 10 days, 4.32 m of rise; through the factor of #gwfzei
// (2.5 from the start), through the depth tables of #gwf per cell and of
// #gwfi per recharge class of the terrain table (#terrai), each a rate of
// 1e-8 m/s at every depth below the ground of 120 m. (The soil-water
// balance of #vermo, #klima, #evapor, #lysime, #gwfunc and #gwfeig has its
// whole run in recharge_run_test.cpp.)
TEST_F(Keywords, RechargeFactorsAndDepthTablesGiveTheReservoirsRise) {
    const WHOLERUNFIELDS::Fields depths = [] {
        WHOLERUNFIELDS::Fields f;
        for (int k = 1; k <= 7; ++k) f.push_back({"F" + std::to_string(k), 'N', 6, 2});
        for (int k = 1; k <= 7; ++k) f.push_back({"G" + std::to_string(k), 'N', 8, 2});
        f.push_back({"RDF", 'N', 6, 2});
        f.push_back({"COM", 'C', 20});
        return f;
    }();
    const auto table = [](NamedRow row) {
        for (int k = 1; k <= 7; ++k) {
            row["F" + std::to_string(k)] = wholerun::fixed(10.0 * k, 2);
            row["G" + std::to_string(k)] = "10.00";
        }
        return row;
    };
    struct Case {
        const char* name;
        std::function<void(Model&)> set;
        double factor;
    };
    const std::vector<Case> cases = {
        {"gwfzei",
         [](Model& m) {
             m.cell = [](int, int, int) {
                 NamedRow c = cell(-4);
                 c["GWR"] = "10.0";
                 return c;
             };
             m.control.push_back({"#gwfzei", "r"});
             m.tables["gwfz"] = {{{"DATUM", 'D', 8}, {"FAKTOR", 'N', 8, 3}, {"COM", 'C', 20}},
                                 {{{"DATUM", "20200101"}, {"FAKTOR", "2.500"}}}};
         },
         2.5},
        {"gwf",
         [&](Model& m) {
             m.control.push_back({"#gwf", "r"});
             Table t{
                 WHOLERUNFIELDS::with(
                     {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"GEL", 'N', 8, 2}},
                     depths),
                 {}};
             for (int is = 1; is <= 5; ++is)
                 t.rows.push_back(
                     table({{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"GEL", "120.00"}}));
             m.tables["gwf"] = t;
         },
         1.0},
        {"gwfi_terrai",
         [&](Model& m) {
             m.control.push_back({"#terrai", "r"});
             m.control.push_back({"#gwfi", "r"});
             m.tables["terr"] = {WHOLERUNFIELDS::terrainTable(), {}};
             for (int is = 1; is <= 5; ++is)
                 m.tables["terr"].rows.push_back({{"IS", std::to_string(is)},
                                                  {"JZ", "1"},
                                                  {"MG", "1"},
                                                  {"GEL", "120.00"},
                                                  {"IGWF", "1"}});
             m.tables["gwfi"] = {WHOLERUNFIELDS::with({{"IGWF", 'N', 6}}, depths), {table({{"IGWF", "1"}})}};
         },
         1.0},
    };
    // Each also with a comment that a reader could take for data in every
    // row of every table: the same rise.
    for (const Case& c : cases)
        for (const std::string& comment : {std::string(), wholerun::mistakableComment()}) {
            SCOPED_TRACE(std::string(c.name) + (comment.empty() ? "" : ", commented"));
            Model m = reservoir();
            m.comment = comment;
            m.tables["rabe"].rows.front()["RANDWERT"] = "0.001";
            c.set(m);
            const ModelRun run =
                wholerun::runModel(m, std::string(c.name) + (comment.empty() ? "" : "_commented"));
            ASSERT_EQ(run.status, 0) << run.report();
            EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, c.factor * 4.32 + 0.01 / 100.0, 3e-3);
            // The depth to water below the terrain of 120 m.
            const Record r = run.cell("202001.11", 3, 1, 1);
            if (std::string(c.name) == "gwfi_terrai") {
                EXPECT_NEAR(number(r, "GWFA"), 120.0 - number(r, "H"), 0.011);
            }
        }

    // The terrain table alone: its recharge functions are defined by none
    // of #gwfi, #gwfunc, #lysime and #vermo, and it is refused at the input,
    // naming the table, its keyword and #gwfi.
    Model alone = reservoir();
    cases[2].set(alone);
    drop(alone, "#gwfi");
    alone.tables.erase("gwfi");
    const ModelRun run = wholerun::runModel(alone, "terrai_alone");
    EXPECT_NE(run.status, 0) << run.report();
    EXPECT_TRUE(has(run, "Message 3451 in INPUT")) << run.report();
    EXPECT_TRUE(has(run, "The table wrunterr.dbf of keyword #terrai is not read: it")) << run.report();
    EXPECT_TRUE(has(run, "needs the keyword #gwfi")) << run.report();
    EXPECT_FALSE(has(run, "REFOPN")) << run.report();
}

// A closed grid of 5 x 5 cells of 100 m filled by heavy rain: each cell
// from 0 m to its ground at 10 m (porosity 0.2, specific storage 1e-5
// 1/m), from 9.5 m, the depth table of #gwf giving 500e-9 m/s (43.2 mm a
// day) at every depth. Its heads rise 0.216 m a day, to 9.716 and 9.932 m,
// and on the third day its pores take their last 0.068 m of head, 13.6 mm
// of water, 3,400 m3 on its 250,000 m2, and the cells are held at their
// ground, rejecting the rest; later days take nothing. Each day the cells'
// gains of the result table, QBIL summed over the cells and the day, are
// the water the heads of that day's end hold beyond the day before's, by
// hand (porosity below the ground, specific storage above it), the filling
// day included, and so is the storage change of the step's balance. With a
// head of 9.5 m held in its corner cell, whose water leaves there, the
// cells' gains are still the step's storage change and what the heads
// hold, every day.
TEST_F(Keywords, TheDayAGridFillsItsCellsGainWhatTheirHeadsHold) {
    for (const bool corner : {false, true}) {
        SCOPED_TRACE(corner ? "a head in the corner cell" : "closed");
        const WHOLERUNFIELDS::Fields depths = [] {
            WHOLERUNFIELDS::Fields f = {
                {"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"GEL", 'N', 8, 2}};
            for (int k = 1; k <= 7; ++k) f.push_back({"F" + std::to_string(k), 'N', 6, 2});
            for (int k = 1; k <= 7; ++k) f.push_back({"G" + std::to_string(k), 'N', 8, 2});
            f.push_back({"RDF", 'N', 6, 2});
            f.push_back({"COM", 'C', 20});
            return f;
        }();
        Model m;
        m.columns = m.rows = 5;
        m.cell = [](int, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 10.0, "1.00", -5, 9.5);
            c["S0"] = "1.0";
            c["S0EXP"] = "-5";
            return c;
        };
        m.control = wholerun::calendarRun("20200101", "20200107");
        for (ControlRow& r : m.control)
            if (r.keyword == "#dtmax") r.real = "1";
        m.control.push_back({"#rmaske", "r"});
        m.control.push_back({"#gwf", "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {}};
        for (int d = 2; d <= 7; ++d)
            m.tables["rmas"].rows.push_back(
                {{"DATUM", "2020010" + std::to_string(d)}, {"RESULT", "1"}, {"RAND", "0"}});
        Table t{depths, {}};
        for (int jz = 1; jz <= 5; ++jz)
            for (int is = 1; is <= 5; ++is) {
                NamedRow row = {
                    {"IS", std::to_string(is)}, {"JZ", std::to_string(jz)}, {"MG", "1"}, {"GEL", "10.00"}};
                for (int k = 1; k <= 7; ++k) {
                    row["F" + std::to_string(k)] = wholerun::fixed(10.0 * k, 2);
                    row["G" + std::to_string(k)] = "500.00";
                }
                t.rows.push_back(row);
            }
        m.tables["gwf"] = t;
        if (corner) {
            m.control.push_back({"#rast-d", "r"});
            m.control.push_back({"#rabe-d", "r"});
            m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
            m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(), {}};
            wholerun::cellBoundary(m, "fix", 1, 1, 1, "t", 9.5);
        }
        const ModelRun run = wholerun::runModel(m, "filling_day");
        ASSERT_EQ(run.status, 0) << run.report();
        constexpr double kArea = 1e4;
        auto stored = [&](double h) {  // the water of a cell at head h
            return h <= 10.0 ? 0.2 * kArea * h : 0.2 * kArea * 10.0 + 1e-5 * kArea * 10.0 * (h - 10.0);
        };
        // The storage change of each step's balance, in order.
        std::vector<double> changes;
        for (size_t at = run.console.find("change in storage per time step"); at != std::string::npos;
             at = run.console.find("change in storage per time step", at + 1))
            changes.push_back(std::stod(run.console.substr(run.console.find(':', at) + 1, 14)));
        ASSERT_EQ(changes.size(), 6u) << run.report();
        double before = 25.0 * stored(9.5), hand = 9.5;
        for (int d = 2; d <= 7; ++d) {
            SCOPED_TRACE("day " + std::to_string(d - 1));
            const std::vector<Record> cells = run.results(label("2020010" + std::to_string(d)));
            ASSERT_EQ(cells.size(), 25u) << run.report();
            double gained = 0.0, held = 0.0;
            for (const Record& r : cells) {
                gained += number(r, "QBIL");
                held += stored(number(r, "H"));
            }
            const double start = hand;
            hand = std::min(10.0, hand + 0.216);
            const double taken = 25.0 * (stored(hand) - stored(start));
            // The balance's six digits; QBIL is in m3/d; the heads' three
            // decimals hold 25 x 0.2 x 1e4 x 5e-4 m = 25 m3.
            const double change = changes[static_cast<size_t>(d - 2)];
            EXPECT_NEAR(gained, change, 0.05) << run.report();
            EXPECT_NEAR(held - before, change, 50.0) << run.report();
            if (!corner) {
                EXPECT_NEAR(held, 25.0 * stored(hand), 25.0) << run.report();
                EXPECT_NEAR(change, taken, 1e-5 * 10800.0 + 1e-5 * taken) << run.report();
            }
            before = held;
        }
    }
}

}  // namespace
