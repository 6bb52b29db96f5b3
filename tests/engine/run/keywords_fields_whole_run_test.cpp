// Fields of the tables of docs/input/ that the keyword cases of
// keywords_whole_run_test.cpp and keywords_cells_output_whole_run_test.cpp
// do not vary, each in a whole run of the strip or the reservoir of
// keywords_whole_run.h whose number the field changes, checked by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/whole_run_model.h"

#include "tests/engine/run/keywords_whole_run.h"

namespace {

using namespace keywordstest;

// The time-dependent parameter table of the reservoir: a row for each of
// its five cells at the date, the layer from 0 to 20 m of kf 1e-4 m/s and
// specific storage 1e-4 1/m, its head and the further fields given.
Table timeDependentRows(const std::string& date, const NamedRow& more,
                        const WHOLERUNFIELDS::Fields& fields = {}) {
    Table parz{WHOLERUNFIELDS::with(WHOLERUNFIELDS::with(WHOLERUNFIELDS::timeDependentParameters(),
                                                         {{"HAN", 'N', 8, 2}, {"S0", 'N', 5, 1}, {"S0EXP", 'N', 3}}),
                                    fields),
               {}};
    for (int is = 1; is <= 5; ++is) {
        NamedRow row = {{"DATUM", date}, {"IS", std::to_string(is)}, {"JZ", "1"},   {"MG", "1"},
                        {"ZU", "0.00"},  {"M1", "20.00"},            {"KF1", "1.00"}, {"KE1", "-4"},
                        {"HAN", "98.00"}, {"S0", "1.0"},              {"S0EXP", "-4"}};
        for (const auto& [field, value] : more) row[field] = value;
        parz.rows.push_back(row);
    }
    return parz;
}

// The depth tables of #gwfi: class n gives 10 n (1e-9 m/s) at every depth
// from 10 to 70 m, with the reduction rdf (%) of its positive recharge.
Table depthClasses(int classes, const std::string& rdf = "0.00") {
    WHOLERUNFIELDS::Fields f = {{"IGWF", 'N', 6}};
    for (int k = 1; k <= 7; ++k) f.push_back({"F" + std::to_string(k), 'N', 6, 2});
    for (int k = 1; k <= 7; ++k) f.push_back({"G" + std::to_string(k), 'N', 8, 2});
    f.push_back({"RDF", 'N', 6, 2});
    f.push_back({"COM", 'C', 20});
    Table t{f, {}};
    for (int n = 1; n <= classes; ++n) {
        NamedRow row = {{"IGWF", std::to_string(n)}, {"RDF", rdf}};
        for (int k = 1; k <= 7; ++k) {
            row["F" + std::to_string(k)] = wholerun::fixed(10.0 * k, 2);
            row["G" + std::to_string(k)] = wholerun::fixed(10.0 * n, 2);
        }
        t.rows.push_back(row);
    }
    return t;
}

// The terrain table of the reservoir: every cell's ground at 120 m and its
// class at each date, the rows of a cell in time order.
Table terrainRows(const std::vector<std::pair<std::string, int>>& classes) {
    Table t{{{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}, {"GEL", 'N', 8, 2},
             {"IGWF", 'N', 6}, {"DATUM", 'D', 8}, {"COM", 'C', 20}},
            {}};
    for (int is = 1; is <= 5; ++is)
        for (const auto& [date, klass] : classes)
            t.rows.push_back({{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"GEL", "120.00"},
                              {"IGWF", std::to_string(klass)}, {"DATUM", date}});
    return t;
}

// The reservoir recharged by the depth tables of #gwfi through the terrain
// table of #terrai (both still to be given), its injection 0.001 m3/d, its
// results on 6 and 11 January.
Model rechargedReservoir() {
    Model m = reservoir();
    m.tables["rabe"].rows.front()["RANDWERT"] = "0.001";
    m.control.push_back({"#terrai", "r"});
    m.control.push_back({"#gwfi", "r"});
    m.control.push_back({"#zeit", "r"});
    m.tables["zeit"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200106"}, {"DATUM2", "20200111"}}}};
    m.tables["rmas"].rows = {{{"DATUM", "20200106"}, {"RESULT", "1"}, {"RAND", "1"}},
                             {{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}};
    return m;
}

// Recharge by the depth tables of #gwfi on the closed reservoir: 1e-8 m/s
// (class 1) over 10 days is 8.64 mm on S = 2e-3, a rise of 4.32 m; class 2,
// 2e-8 m/s, twice that. The terrain table's date gives a cell class 2 from
// 6 January: 2.16 m by then and 2.16 + 4.32 = 6.48 m on 11 January. The
// reduction rdf of 50 % halves class 1's rise to 2.16 m, 100 % takes it
// all, and 0 leaves the 4.32 m.
TEST_F(Keywords, RechargeClassesFromTheirDayAndTheirReduction) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> classes;
        const char* rdf;
        double before, rise;  // on 6 and 11 January, m
    };
    const std::vector<Case> cases = {
        {"terrain_one_row", {{"20200101", 1}}, "0.00", 2.16, 4.32},
        {"terrain_dated", {{"20200101", 1}, {"20200106", 2}}, "0.00", 2.16, 6.48},
        {"rdf_50", {{"20200101", 1}}, "50.00", 1.08, 2.16},
        {"rdf_100", {{"20200101", 1}}, "100.00", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Model m = rechargedReservoir();
        m.tables["terr"] = terrainRows(c.classes);
        m.tables["gwfi"] = depthClasses(2, c.rdf);
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        // 0.001 m3/d injected: 1e-5 m a day on S A = 100 m2.
        EXPECT_NEAR(mean(heads(run, "202001.06")) - 98.0, c.before + 5e-5, 2e-3);
        EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, c.rise + 1e-4, 3e-3);
    }
}

// The time-dependent table's recharge function: igwf in place of gwr, the
// depth tables of #gwfi above, the terrain table of #terrai giving every
// cell class 1 and its ground at 120 m. Rows at the start give every cell
// class 1 again, rows of 6 January (without a head: the cells keep theirs)
// class 2: 2.16 m by then, 2.16 + 4.32 = 6.48 m on 11 January. A later
// row's igwf 0 or blank leaves the cell its class (2.16 + 2.16 = 4.32 m)
// and the class its reduction. A row's ground is the cell's ground from
// its time (0 or none: the cell's top, here 20 m, where a head of 98 m
// stands above it and the cell takes no recharge), so each row gives the
// terrain's 120 m; with the terrain table given, the reader does not warn
// that the field is passed over.
TEST_F(Keywords, TheTimeDependentTablesRechargeFunctionActsFromItsDay) {
    struct Case {
        const char* name;
        const char* later;  // the later rows' igwf
        double rise;        // on 11 January, m
    };
    for (const Case& c : {Case{"parz_igwf", "2", 6.48}, Case{"parz_igwf_later_0", "0", 4.32},
                          Case{"parz_igwf_later_blank", "", 4.32}}) {
        SCOPED_TRACE(c.name);
        Model m = rechargedReservoir();
        m.tables["terr"] = terrainRows({{"", 1}});
        m.tables["terr"].fields.erase(m.tables["terr"].fields.begin() + 6);
        for (NamedRow& r : m.tables["terr"].rows) r.erase("DATUM");
        m.tables["gwfi"] = depthClasses(2);
        const WHOLERUNFIELDS::Fields fields = {{"IGWF", 'N', 6}, {"GEL", 'N', 8, 2}};
        Table parz = timeDependentRows("20200101", {{"IGWF", "1"}, {"GEL", "120.00"}}, fields);
        const Table later =
            timeDependentRows("20200106", {{"IGWF", c.later}, {"GEL", "120.00"}, {"HAN", "0.00"}}, fields);
        parz.rows.insert(parz.rows.end(), later.rows.begin(), later.rows.end());
        m.tables["parz"] = parz;
        const ModelRun run = wholerun::runModel(m, c.name);
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_EQ(run.console.find("Message 3019 in INPUT"), std::string::npos) << "the terrain table is given";
        // 0.001 m3/d injected: 1e-5 m a day on S A = 100 m2.
        EXPECT_NEAR(mean(heads(run, "202001.06")) - 98.0, 2.16 + 5e-5, 2e-3);
        EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, c.rise + 1e-4, 3e-3);
    }
}

// A row's ground without a terrain table or recharge depth tables: the
// reservoir's rows at the start give every cell 1e-9 m/s of recharge
// (10,000 m2 x 1e-9 x 86,400 = 0.864 m3/d a cell) and cells 1 and 2 a
// ground of 50 m, below their head of 98 m, cells 3 to 5 one of 200 m.
// The ground caps nothing here: every cell takes its 0.864 m3/d, and the
// mean head rises by (86.4 + 5 x 0.864) / (S A = 100 m2) = 0.9072 m a
// day, to 98 + 10 x 0.9072 = 107.072 m on 11 January. The ground is the
// cell table's GEL, and GWFA its distance GEL - H.
TEST_F(Keywords, ATimeDependentRowsGroundAloneCapsNoRecharge) {
    Model m = reservoir();
    Table parz = timeDependentRows("20200101", {{"GWR", "1.0"}, {"GEL", "200.00"}},
                                   {{"GWR", 'N', 6, 1}, {"GEL", 'N', 8, 2}});
    for (int is = 1; is <= 2; ++is) parz.rows[static_cast<size_t>(is - 1)]["GEL"] = "50.00";
    m.tables["parz"] = parz;
    const ModelRun run = wholerun::runModel(m, "parz_ground_alone");
    ASSERT_EQ(run.status, 0) << run.report();
    EXPECT_NEAR(mean(heads(run, "202001.11")), 98.0 + 10.0 * (86.4 + 5.0 * 0.864) / 100.0, 2e-3);
    for (int is = 1; is <= 5; ++is) {
        const Record cell = run.cell("202001.11", is, 1, 1);
        EXPECT_NEAR(number(cell, "QGN"), 0.864, 1e-6) << is;
        const double ground = is <= 2 ? 50.0 : 200.0;
        EXPECT_NEAR(number(cell, "GEL"), ground, 1e-6) << is;
        EXPECT_NEAR(number(cell, "GWFA"), ground - number(cell, "H"), 6e-3) << is;
    }
}

// The output mask's magnifier: the closed reservoir with cell 3 divided
// into three by magnifier 1, a boundary "inj" of 86.4 m3/d in its middle
// sub-cell and one of the same name of 43.2 m3/d in cell 1 of the main
// grid. A mask row of magnifier 1 (any column, row and layer) writes the
// hydrograph of the magnifier's boundary only, a row without a magnifier
// both; each line the head of its cell in the result tables (of its face,
// for the end cell's) and the given rate. The balance: 129.6 m3/d over 10
// days on S A = 100 m2, the mean head 12.96 m above its start.
TEST_F(Keywords, TheOutputMasksMagnifierNamesTheBoundariesOfItsGrid) {
    for (const char* lupe : {"1", ""}) {
        SCOPED_TRACE(std::string("lupe '") + lupe + "'");
        Model m = reservoir();
        m.tables["rast"].rows.clear();
        m.tables["rabe"].rows.clear();
        boundary(m, "inj", 1, "2", "43.2");
        wholerun::addBoundary(m, {{"NAME", "inj"}, {"LUPE", "1"}, {"IS", "2"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}},
                              "86.4", "20200101");
        wholerun::magnifier(m, "mid", 3, 1, 1, 3, 3);
        m.control.push_back({"#amaske", "r"});
        m.control.push_back({"#retten", "", "20200111"});
        m.tables["amas"] = {WHOLERUNFIELDS::outputMask(),
                            {{{"NAME", "inj"}, {"LUPE", lupe}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}}}};
        const ModelRun run = wholerun::runModel(m, std::string("amaske_lupe") + lupe);
        ASSERT_EQ(run.status, 0) << run.report();
        const std::string text = wholerun::readFile(run.folder / "gangline" / "boundary.txt");
        // The line of the hydrograph on 11 January: name (the magnifier's
        // code after it), cell, date, head and rate, with decimal commas;
        // the head that of its cell's result to the millimetre.
        const auto expectLine = [&text](const std::string& cellName, double h, double rate) {
            const size_t at = text.find(cellName + "  11.01.2020");
            ASSERT_NE(at, std::string::npos) << cellName << "\n" << text;
            std::string rest = text.substr(at + cellName.size() + 12, text.find('\n', at) - at - cellName.size() - 12);
            std::replace(rest.begin(), rest.end(), ',', '.');
            std::istringstream values(rest);
            double head = 0.0, q = 0.0;
            values >> head >> q;
            EXPECT_NEAR(head, h, 1.5e-3) << text;
            EXPECT_NEAR(q, rate, 1e-9) << text;
        };
        expectLine("inj1  2  1 1", number(run.cell("202001.11", 2, 1, 1, "res1"), "H"), 86.4);
        EXPECT_EQ(text.find("inj   1  1 1") != std::string::npos, *lupe == '\0') << text;
        // The main grid's boundary in the end cell 1 enters through its
        // outer face: its head there stands Q / C above the cell's, C the
        // conductance of half a cell, T W / 50 m = 4e-3 m2/s, 5e-4 m3/s /
        // 4e-3 m2/s = 0.125 m.
        if (*lupe == '\0') expectLine("inj   1  1 1", number(run.cell("202001.11", 1, 1, 1), "H") + 0.125, 43.2);
        // The heads hold the water injected: the mean over the cells' areas.
        double sum = 0.0;
        for (int is : {1, 2, 4, 5}) sum += number(run.cell("202001.11", is, 1, 1), "H");
        for (int is = 1; is <= 3; ++is) sum += number(run.cell("202001.11", is, 1, 1, "res1"), "H") / 3.0;
        EXPECT_NEAR(sum / 5.0 - 98.0, 129.6 * 10.0 / 100.0, 3e-3);
    }
}

// Sub-layers cannot change with time: a time-dependent table with the
// field m2 or m3 is refused (INPUT 551) and the run ends in its input,
// whatever the field holds; the same rows without it raise the reservoir's
// storage from 6 January, s0 2e-4 1/m halving the last five days' rise:
// 2.16 + 1.08 m on 11 January.
TEST_F(Keywords, ATimeDependentTableOfSubLayersIsRefused) {
    for (const char* field : {"M2", "M3", ""}) {
        SCOPED_TRACE(std::string("field ") + field);
        Model m = reservoir();
        m.tables["rabe"].rows.front()["RANDWERT"] = "43.2";
        WHOLERUNFIELDS::Fields more;
        NamedRow values = {{"HAN", "0.00"}, {"S0", "2.0"}};
        if (*field != '\0') {
            more.push_back({field, 'N', 8, 2});
            values[field] = "0.00";
        }
        m.tables["parz"] = timeDependentRows("20200106", values, more);
        const ModelRun run = wholerun::runModel(m, std::string("parz_sublayer") + field);
        if (*field != '\0') {
            EXPECT_NE(run.status, 0) << run.report();
            EXPECT_TRUE(has(run, "Message  551 in INPUT")) << run.report();
            EXPECT_FALSE(fs::exists(run.resultFile("202001.11", "res0"))) << run.report();
            continue;
        }
        ASSERT_EQ(run.status, 0) << run.report();
        EXPECT_NEAR(mean(heads(run, "202001.11")) - 98.0, 2.16 + 1.08, 3e-3);
    }
}

}  // namespace
