// The fields of the cells' tables (docs/input/grid.md) whose number goes
// elsewhere than into the heads: the aquifer code, the class and the
// ground level that the element tables carry, and the decay class that
// picks a cell's row of the decay table, and the limit concentrations of
// the isotherm table that lower a decay rate. Each in a whole run of a small
// model of the built engine, its result tables read back by shapelib, the
// numbers held against the values the model gives by hand: a code or a
// level of one cell in its own record and no other's, a decay of the
// class's half-life, 2^(-t / T), a decay that its limit slows by its
// closed form.
#include <gtest/gtest.h>
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "tests/support/transport_run_model.h"
#include "tests/support/whole_run_model.h"

namespace {

namespace fs = std::filesystem;
using wholerun::fixed;
using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Record;
using wholerun::Table;
using Fields = WHOLERUNFIELDS::Fields;

constexpr double kDay = 86400.0;

// ---------------------------------------------------------------------------
// The cells' codes and ground: the strip of five cells (whole_run_model.h)
// between 100 m and 96 m, each cell n its own aquifer code "A<n>", isotherm
// class 10 n and ground level 100 + n / 4 m. The element table of the end
// holds each cell's code and class in its record and no other's. The
// parameter table's ground goes to the parameter output only: the record's
// ground is the cell's top, 20 m, as without it; the time-dependent table's
// is the cell's ground from its day.

std::string code(int is) {
    return "A" + std::to_string(is);
}
std::string klass(int is) {
    return std::to_string(10 * is);
}
double ground(int is) {
    return 100.0 + 0.25 * is;
}

// The codes of cell n + shift in cell n; its ground that of cell n + shift,
// or the top (shift below 0).
// The element table of a model of the extended table is "re00".
void expectCodes(const ModelRun& run, const std::string& label, int shift, const std::string& table = "res0") {
    for (int is = 1; is <= 5; ++is) {
        SCOPED_TRACE(label + ", cell " + std::to_string(is));
        const Record r = run.cell(label, is, 1, 1, table);
        const int of = is + std::max(shift, 0);
        EXPECT_EQ(r.count("GWL") ? r.at("GWL") : "(none)", code(of));
        EXPECT_EQ(ModelRun::whole(r, "ISOTH"), 10 * of);
        EXPECT_NEAR(ModelRun::number(r, "GEL"), shift < 0 ? 20.0 : ground(of), 1e-9);
        // The heads are the strip's: the codes change no number of the flow.
        EXPECT_NEAR(ModelRun::number(r, "H"), 100.0 - 4.0 * (is - 0.5) / 5.0, 2e-3);
    }
}

// The fields of the extended table <prefix>pa00.dbf in place of the
// parameter table's: the magnifier number, the leakage factor that it
// requires (blank: none), s0e for s0exp.
void extendedLayout(Model& m) {
    m.parameterTable = "pa00";
    for (dbtest::Field& f : m.parameterFields) {
        if (f.name == "LUPE") f = {"LUPE", 'N', 2};
        if (f.name == "S0EXP") f.name = "S0E";
    }
    m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"LEAK", 'N', 6, 2}});
}

TEST(InputFields, TheCellsCodeAndClassGoToItsElementRecord) {
    struct Layout {
        const char* name;
        bool extended;  // the extended table <prefix>pa00.dbf
    };
    for (const Layout& layout : {Layout{"standard", false}, Layout{"extended", true}}) {
        SCOPED_TRACE(layout.name);
        Model m = wholerun::steadyStrip();
        wholerun::faceHeads(m, 100.0, 96.0);
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields,
                                                 {{"GWL", 'C', 4}, {"ISOT", 'N', 3}, {"GEL", 'N', 8, 2}});
        if (layout.extended) {
            extendedLayout(m);
        }
        m.cell = [extended = layout.extended](int is, int, int) {
            NamedRow c = wholerun::stripCell();
            if (extended) {
                c["S0E"] = c["S0EXP"];
                c.erase("S0EXP");
            }
            c["GWL"] = code(is);
            c["ISOT"] = klass(is);
            c["GEL"] = fixed(ground(is), 2);
            return c;
        };
        const ModelRun run = wholerun::runModel(m, std::string("cell_codes_") + layout.name);
        ASSERT_EQ(run.status, 0) << run.report();
        expectCodes(run, "202002.01", -1, layout.extended ? "re00" : "res0");
    }
}

// The time-dependent table's row of a day gives the cells its codes from
// that day on: each cell the codes of the next cell from 21 January (an
// output time of the run); the
// element table of 11 January holds the parameter table's.
TEST(InputFields, TheTimeDependentTableGivesTheCodesFromItsDay) {
    Model m = wholerun::steadyStrip();
    wholerun::faceHeads(m, 100.0, 96.0);
    m.parameterFields =
        WHOLERUNFIELDS::with(m.parameterFields, {{"GWL", 'C', 4}, {"ISOT", 'N', 3}, {"GEL", 'N', 8, 2}});
    m.cell = [](int is, int, int) {
        NamedRow c = wholerun::stripCell();
        c["GWL"] = code(is);
        c["ISOT"] = klass(is);
        c["GEL"] = fixed(ground(is), 2);
        return c;
    };
    for (auto& row : m.control)
        if (row.keyword == "#statio") row.keyword = "#dummy";
    m.control.push_back({"#zeit", "r"});
    m.tables["zeit"] = {WHOLERUNFIELDS::dateList(),
                        {{{"DATUM1", "20200111"}, {"DATUM2", "20200121"}, {"DATUM3", "20200201"}}}};
    m.tables["rmas"].rows = {{{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}},
                             {{"DATUM", "20200201"}, {"RESULT", "1"}, {"RAND", "1"}}};
    Table parz{WHOLERUNFIELDS::with(WHOLERUNFIELDS::timeDependentParameters(),
                                    {{"ISOT", 'N', 3}, {"GEL", 'N', 8, 2}, {"GWL", 'C', 4}}),
               {}};
    for (int is = 1; is <= 5; ++is)
        parz.rows.push_back({{"DATUM", "20200121"},
                             {"IS", std::to_string(is)},
                             {"JZ", "1"},
                             {"MG", "1"},
                             {"ZU", "0.00"},
                             {"M1", "20.00"},
                             {"KF1", "1.00"},
                             {"KE1", "-4"},
                             {"ISOT", klass(is + 1)},
                             {"GEL", fixed(ground(is + 1), 2)},
                             {"GWL", code(is + 1)}});
    m.tables["parz"] = parz;
    const ModelRun run = wholerun::runModel(m, "cell_codes_timed");
    ASSERT_EQ(run.status, 0) << run.report();
    expectCodes(run, "202001.11", -1);
    expectCodes(run, "202002.01", 1);
}

// The time-dependent table's fault factors of the standard layout: the
// strip between 100 m and 96 m (transient, its storage too small to hold
// a millimetre), every cell's row from 21 January, cell 2's with stox 0.25:
// its contact towards cell 3 is a quarter, the strip's resistances 250,
// 500, 2000, 500, 500 and 250 s/m2, 4 m over 4000 s/m2: heads of 99.75,
// 99.25, 97.25, 96.75 and 96.25 m on 1 February, the line on 11 January.
TEST(InputFields, TheTimeDependentTablesFaultFactorActsFromItsDay) {
    Model m = wholerun::steadyStrip();
    wholerun::faceHeads(m, 100.0, 96.0);
    for (auto& row : m.control)
        if (row.keyword == "#statio") row.keyword = "#dummy";
    m.control.push_back({"#zeit", "r"});
    m.tables["zeit"] = {WHOLERUNFIELDS::dateList(),
                        {{{"DATUM1", "20200111"}, {"DATUM2", "20200121"}, {"DATUM3", "20200201"}}}};
    m.tables["rmas"].rows = {{{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}},
                             {{"DATUM", "20200201"}, {"RESULT", "1"}, {"RAND", "1"}}};
    Table& parz = m.tables["parz"];
    parz.fields = WHOLERUNFIELDS::with(WHOLERUNFIELDS::timeDependentParameters(),
                                       {{"STOX", 'N', 6, 2}, {"STOY", 'N', 6, 2}, {"STOZ", 'N', 6, 2}});
    for (int is = 1; is <= 5; ++is)
        parz.rows.push_back({{"DATUM", "20200121"},
                             {"IS", std::to_string(is)},
                             {"JZ", "1"},
                             {"MG", "1"},
                             {"ZU", "0.00"},
                             {"M1", "20.00"},
                             {"KF1", "1.00"},
                             {"KE1", "-4"},
                             {"STOX", is == 2 ? "0.25" : "1.00"},
                             {"STOY", "1.00"},
                             {"STOZ", "1.00"}});
    const ModelRun run = wholerun::runModel(m, "timed_fault");
    ASSERT_EQ(run.status, 0) << run.report();
    const double chain[] = {99.75, 99.25, 97.25, 96.75, 96.25};
    for (int is = 1; is <= 5; ++is) {
        EXPECT_NEAR(ModelRun::number(run.cell("202001.11", is, 1, 1), "H"), 100.0 - 4.0 * (is - 0.5) / 5.0, 2e-3)
            << "cell " << is << ", 11 January";
        EXPECT_NEAR(ModelRun::number(run.cell("202002.01", is, 1, 1), "H"), chain[is - 1], 2e-3)
            << "cell " << is << ", 1 February";
    }
}

// The extended table's storage, start head, recharge and effective
// porosity: five closed cells of 100 m, 20 m thick, taking 1e-8 m/s of
// recharge (gwr 10) for the 10 days from 1 January, 8.64 mm of water:
// confined from 98 m with s0 1e-4 1/m (S = 2e-3) every head rises by
// 8.64e-3 / S = 4.32 m, with s0 2e-4 by 2.16 m, from a start head of 91 m
// to 95.32 m; unconfined (bottom 80 m, from 90 m, s0 1e-9 1/m) by 8.64e-3
// / ne, 0.0864 m for ne 0.1 and 0.0432 m for 0.2.
TEST(InputFields, TheExtendedTablesStorageStartHeadAndRechargeRaiseTheReservoir) {
    struct Cell {
        const char* name;
        double bottom, head;
        const char *s0, *s0e, *ne;
        double end;  // m, every cell's head on 11 January
    };
    for (const Cell& c : {Cell{"s0 1e-4", 0.0, 98.0, "1.0", "-4", "0.20", 98.0 + 4.32},
                          Cell{"s0 2e-4", 0.0, 98.0, "2.0", "-4", "0.20", 98.0 + 2.16},
                          Cell{"han 91", 0.0, 91.0, "1.0", "-4", "0.20", 91.0 + 4.32},
                          Cell{"ne 0.1", 80.0, 90.0, "1.0", "-9", "0.10", 90.0 + 0.0864},
                          Cell{"ne 0.2", 80.0, 90.0, "1.0", "-9", "0.20", 90.0 + 0.0432}}) {
        SCOPED_TRACE(c.name);
        Model m;
        extendedLayout(m);
        m.cell = [c](int, int, int) {
            NamedRow r = wholerun::aquifer(c.bottom, 20.0, "1.00", -4, c.head);
            r.erase("S0EXP");
            r["S0"] = c.s0;
            r["S0E"] = c.s0e;
            r["NE"] = c.ne;
            r["NS"] = "0.00";
            r["GWR"] = "10.0";
            return r;
        };
        m.control = wholerun::calendarRun("20200101", "20200111");
        m.control.push_back({"#rmaske", "r"});
        m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {{{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}}};
        const ModelRun run = wholerun::runModel(m, "extended_reservoir");
        ASSERT_EQ(run.status, 0) << run.report();
        for (int is = 1; is <= 5; ++is)
            EXPECT_NEAR(ModelRun::number(run.cell("202001.11", is, 1, 1, "re00"), "H"), c.end, 2e-3) << "cell " << is;
    }
}

// The soil code of a cell (`boden`) gives it the air capacity of its soil
// as its effective porosity, in place of the row's `ne`: five closed cells
// of 100 m, 80 m to 100 m, at 90 m, ne 0.10, kf 1e-9 m/s (their exchange
// below 1e-7 m over the days), recharge 10 x 1e-9 m/s from 1 to 11 January:
// 8.64 mm raise a cell by 8.64 mm / ne. Cell 1 without a code and cell 4 of
// a code no soil has (PAVIER 79, the cell keeps its ne) rise 0.0864 m; cell
// 2 of mS (air capacity 25 vol%) 0.03456 m, cell 3 of Sl2 (12.5 vol%)
// 0.06912 m, cell 5 of the peat Hhz1 (69 vol%) 0.012522 m.
TEST(InputFields, TheSoilCodeGivesItsCellTheSoilsAirCapacityAsPorosity) {
    struct Cell {
        const char* soil;
        double ne;  // by hand
    };
    const Cell cells[] = {{"", 0.10}, {"mS", 0.25}, {"Sl2", 0.125}, {"Xq9", 0.10}, {"Hhz1", 0.69}};
    Model m;
    m.name = "bodn";
    m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"BODEN", 'C', 4}});
    m.cell = [&cells](int is, int, int) {
        NamedRow r = wholerun::aquifer(80.0, 20.0, "1.00", -9, 90.0);
        r["S0EXP"] = "-9";
        r["NE"] = "0.10";
        r["NS"] = "0.00";
        r["GWR"] = "10.0";
        r["BODEN"] = cells[is - 1].soil;
        return r;
    };
    m.control = wholerun::calendarRun("20200101", "20200111");
    m.control.push_back({"#rmaske", "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {{{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    const ModelRun run = wholerun::runModel(m, "soil_porosity");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
    EXPECT_NE(text.find("Soil class Xq9 is incorrect: the field BODEN of the parameter table gives it at column "
                        "is = 4, row jz = 1, layer mg = 1 of magnifier 0 (0: the global grid);"),
              std::string::npos)
        << run.console;
    // The three codes of a soil counted, and the one of none after them.
    EXPECT_NE(text.find("Information: 3 soil classes are correct"), std::string::npos) << run.console;
    EXPECT_NE(text.find("Warning: 1 soil classes are incorrect"), std::string::npos) << run.console;
    EXPECT_LT(text.find("3 soil classes are correct"), text.find("1 soil classes are incorrect")) << run.console;
    for (int is = 1; is <= 5; ++is)
        EXPECT_NEAR(ModelRun::number(run.cell("202001.11", is, 1, 1), "H"), 90.0 + 0.00864 / cells[is - 1].ne, 5e-4)
            << "cell " << is << ", soil " << cells[is - 1].soil;
}

// A code that no soil has, in all four cells of a closed 2 x 2 box (the same
// cells as above: 100 m, 80 m to 100 m, at 90 m, ne 0.10, 10 x 1e-9 m/s of
// recharge for 10 days): each cell is named with its column, row, layer and
// magnifier and the table of the valid codes (PAVIER 79); without a code
// of a soil the codes are given up without a count (neither PAVIER 78 nor
// 77, which follow only a match: the cell above), and every cell keeps
// its ne: it rises 8.64 mm / 0.10 = 0.0864 m to 90.0864 m.
TEST(InputFields, AnUnknownSoilCodeIsNamedWithItsCellAndCountedAndTheCellKeepsItsNe) {
    Model m;
    m.name = "bodx";
    m.columns = 2;
    m.rows = 2;
    m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"BODEN", 'C', 4}});
    m.cell = [](int, int, int) {
        NamedRow r = wholerun::aquifer(80.0, 20.0, "1.00", -9, 90.0);
        r["S0EXP"] = "-9";
        r["NE"] = "0.10";
        r["NS"] = "0.00";
        r["GWR"] = "10.0";
        r["BODEN"] = "Xx";
        return r;
    };
    m.control = wholerun::calendarRun("20200101", "20200111");
    m.control.push_back({"#rmaske", "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {{{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    const ModelRun run = wholerun::runModel(m, "soil_unknown");
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string text = std::regex_replace(run.console, std::regex(R"(\s+)"), " ");
    for (int jz = 1; jz <= 2; ++jz)
        for (int is = 1; is <= 2; ++is) {
            const std::string named = "Soil class Xx is incorrect: the field BODEN of the parameter table gives it "
                                      "at column is = " + std::to_string(is) + ", row jz = " + std::to_string(jz) +
                                      ", layer mg = 1 of magnifier 0 (0: the global grid); valid are the codes of the German soil "
                                      "mapping (mS, Sl2, Hhz1, ...). The cell keeps its ne.";
            EXPECT_NE(text.find(named), std::string::npos) << named << "\n" << run.console;
            EXPECT_NEAR(ModelRun::number(run.cell("202001.11", is, jz, 1), "H"), 90.0864, 5e-4)
                << "cell " << is << ", " << jz;
        }
    int named = 0;
    for (size_t at = text.find("Soil class Xx is incorrect"); at != std::string::npos;
         at = text.find("Soil class Xx is incorrect", at + 1))
        ++named;
    EXPECT_EQ(named, 4) << run.console;
    EXPECT_EQ(text.find("soil classes are incorrect"), std::string::npos) << run.console;
    EXPECT_EQ(text.find("soil classes are correct"), std::string::npos) << run.console;
}

// ---------------------------------------------------------------------------
// The graph mask (#gmaske): graph files of the boundaries of the steady
// strip between 100 m and 96 m, drawn from the hydrographs of the run saved
// at its end, 1 February 2020. The western face's head of 100 m (spl, in
// cell 1) takes in 138.24 m3/d: of typ 0 its graph shows its head, of typ
// 1 its flow, of typ 2 both; each in the file its
// dateiname names, "<dateiname>h.lin", "<dateiname>q.lin",
// "<dateiname>.lin".

// The points of the curves of a graph file, each its time as the file
// writes it (a date, or a number in the run's unit) and its value: the
// points of every element but the frames of the axes (closed rectangles of
// five points).
std::vector<std::pair<std::string, double>> curvePoints(const fs::path& file) {
    std::vector<std::pair<std::string, double>> points, element;
    std::istringstream graph(wholerun::readFile(file));
    const auto close = [&]() {
        if (!(element.size() == 5 && element.front() == element.back()))
            points.insert(points.end(), element.begin(), element.end());
        element.clear();
    };
    for (std::string line; std::getline(graph, line);) {
        std::istringstream row(line);
        std::string first;
        double v = 0.0;
        if (!(row >> first) || first[0] == '*') continue;
        if (first.find_first_of(".E") == std::string::npos) {
            close();  // an element's header
        } else if (row >> v) {
            element.emplace_back(first, v);
        }
    }
    close();
    return points;
}

// The values of 1 February 2020 of the curves of a graph file.
std::vector<double> valuesOfTheEnd(const fs::path& file) {
    std::vector<double> values;
    for (const auto& [date, v] : curvePoints(file))
        if (date == "01.02.2020") values.push_back(v);
    return values;
}

bool holds(const std::vector<double>& values, double want, double within) {
    for (double v : values)
        if (std::abs(v - want) <= within) return true;
    return false;
}

TEST(InputFields, TheGraphMaskDrawsTheHeadOrTheFlowOfItsBoundary) {
    Model m = wholerun::steadyStrip();
    wholerun::faceHeads(m, 100.0, 96.0);
    m.control.push_back({"#gmaske", "r"});
    m.control.push_back({"#retten", "", "20200201"});
    m.tables["gmas"] = {WHOLERUNFIELDS::graphMask(),
                        {{{"NAME", "spl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"DATEINAME", "wh"}, {"TYP", "0"}},
                         {{"NAME", "spl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"DATEINAME", "wq"}, {"TYP", "1"}},
                         {{"NAME", "spl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"DATEINAME", "w"}, {"TYP", "2"}}}};
    const ModelRun run = wholerun::runModel(m, "graph_mask");
    ASSERT_EQ(run.status, 0) << run.report();
    const double head = 100.0, flow = 2e-3 * 100.0 * 4.0 / 500.0 * kDay;
    struct Graph {
        const char* file;
        bool head, flow;
    };
    for (const Graph& g : {Graph{"whh.lin", true, false}, Graph{"wqq.lin", false, true}, Graph{"w.lin", true, true}}) {
        SCOPED_TRACE(g.file);
        const fs::path file = run.folder / "gangline" / g.file;
        ASSERT_TRUE(fs::exists(file)) << run.report();
        const std::vector<double> v = valuesOfTheEnd(file);
        EXPECT_EQ(holds(v, head, 2e-3), g.head) << wholerun::readFile(file);
        EXPECT_EQ(holds(v, flow, 0.01), g.flow) << wholerun::readFile(file);
    }
}

// The time-dependent table's head of a cell that it makes active: five
// closed cells of 100 m, 20 m thick, s0 1e-4 1/m, at 98 m, the fifth
// without thickness until 6 January, when the table gives it its 20 m and
// the head 95 m. Nothing enters or leaves: the water of the five equal
// cells then stays (4 x 98 + 95) / 5 = 97.4 m in the mean, and cell 5 rises
// towards it from 95 m while the others fall.
TEST(InputFields, ACellTheTimeDependentTableMakesActiveTakesItsHead) {
    Model m;
    m.cell = [](int is, int, int) {
        NamedRow c = wholerun::aquifer(0.0, is == 5 ? 0.0 : 20.0, "1.00", -4, 98.0);
        return c;
    };
    m.control = wholerun::calendarRun("20200101", "20200111");
    m.control.push_back({"#zeit", "r"});
    m.tables["zeit"] = {WHOLERUNFIELDS::dateList(), {{{"DATUM1", "20200106"}, {"DATUM2", "20200111"}}}};
    m.control.push_back({"#rmaske", "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(),
                        {{{"DATUM", "20200106"}, {"RESULT", "1"}, {"RAND", "1"}},
                         {{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["parz"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::timeDependentParameters(), {{"HAN", 'N', 8, 2}}),
                        {{{"DATUM", "20200106"},
                          {"IS", "5"},
                          {"JZ", "1"},
                          {"MG", "1"},
                          {"ZU", "0.00"},
                          {"M1", "20.00"},
                          {"KF1", "1.00"},
                          {"KE1", "-4"},
                          {"HAN", "95.00"}}}};
    const ModelRun run = wholerun::runModel(m, "timed_head");
    ASSERT_EQ(run.status, 0) << run.report();
    for (int is = 1; is <= 4; ++is)
        EXPECT_NEAR(ModelRun::number(run.cell("202001.06", is, 1, 1), "H"), 98.0, 2e-3) << "cell " << is;
    double sum = 0.0;
    std::vector<double> h;
    for (int is = 1; is <= 5; ++is) h.push_back(ModelRun::number(run.cell("202001.11", is, 1, 1), "H"));
    for (double v : h) sum += v;
    EXPECT_NEAR(sum / 5.0, 97.4, 2e-3);
    EXPECT_GT(h[4], 95.0);
    EXPECT_LT(h[4], 97.4);
    EXPECT_LT(h[0], 98.0);
}

// The extended table's balance classes: the steady strip between 100 m
// and 96 m in the extended layout, each cell in three classes, bil1 west
// (cells 1, 2) or east, bil2 up (1 to 3) or down, bil3 head (1) or tail:
// all of the strip's 138.24 m3/d go from each class to the other, none
// back, in the balances' graphs of the run saved at its end (#bilanz,
// #mmaske).
TEST(InputFields, TheExtendedTablesThreeBalanceClassesEachCarryTheStripsFlow) {
    Model m = wholerun::steadyStrip();
    wholerun::faceHeads(m, 100.0, 96.0);
    extendedLayout(m);
    m.cell = [](int is, int, int) {
        NamedRow c = wholerun::stripCell();
        c["S0E"] = c["S0EXP"];
        c.erase("S0EXP");
        c["BIL1"] = is <= 2 ? "west" : "east";
        c["BIL2"] = is <= 3 ? "up" : "down";
        c["BIL3"] = is <= 1 ? "head" : "tail";
        return c;
    };
    m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"BIL2", 'C', 4}, {"BIL3", 'C', 4}});
    m.control.push_back({"#bilanz", "r"});
    m.control.push_back({"#mmaske", "r"});
    m.control.push_back({"#retten", "", "20200201"});
    Table& balances = m.tables["bila"];
    balances.fields = {{"NAME", 'C', 12}, {"BILVON", 'C', 4}, {"BILNACH", 'C', 4}, {"COM", 'C', 20}};
    Table& mask = m.tables["mmas"];
    mask.fields = WHOLERUNFIELDS::observationMask();
    struct Balance {
        const char *name, *from, *to;
        double flow;
    };
    const double flow = 2e-3 * 100.0 * 4.0 / 500.0 * kDay;
    const Balance pairs[] = {{"w2e", "west", "east", flow}, {"e2w", "east", "west", 0.0},
                             {"u2d", "up", "down", flow},   {"d2u", "down", "up", 0.0},
                             {"h2t", "head", "tail", flow}, {"t2h", "tail", "head", 0.0}};
    for (const Balance& b : pairs) {
        balances.rows.push_back({{"NAME", b.name}, {"BILVON", b.from}, {"BILNACH", b.to}});
        mask.rows.push_back({{"NAME", b.name}, {"DATEINAME", b.name}, {"TYP", "2"}});
    }
    const ModelRun run = wholerun::runModel(m, "extended_balances");
    ASSERT_EQ(run.status, 0) << run.report();
    for (const Balance& b : pairs) {
        SCOPED_TRACE(b.name);
        const fs::path file = run.folder / "ganglinb" / (std::string(b.name) + ".lin");
        const std::vector<double> v = valuesOfTheEnd(file);
        ASSERT_FALSE(v.empty()) << wholerun::readFile(file);
        for (double q : v) EXPECT_NEAR(q, b.flow, 0.01) << wholerun::readFile(file);
    }
}

// The extended table's magnifier number and its division of a cell: the
// steady strip of five cells of 100 m between 100 m and 90 m on the outer
// faces of its end cells, in the extended layout. Magnifier 1 divides
// column 3 into three sub-cells and its own table pa01.dbf (its rows of
// `lupe` 1) doubles kf there, 2e-4 m/s: the strip's resistance is that of
// 400 m at kf and 100 m at 2 kf, 450 m at kf in all, so that K b w dh / 450
// m = 38.4 m3/d flow through it, the head falling 10 / 450 m per metre
// outside the magnifier and half that inside. `lnvf` x divides cell 3 by
// the factor 3 of #lokale: the same strip without the magnifier keeps its
// heads on the line from 100 m to 90 m and its 1e-4 x 20 x 100 x 10 / 500
// m3/s = 34.56 m3/d.
TEST(InputFields, TheExtendedTablesMagnifierNumberAndCellDivision) {
    // The strip's cell in the extended layout: s0e for s0exp.
    const auto extendedCell = [] {
        NamedRow c = wholerun::stripCell();
        c["S0E"] = c["S0EXP"];
        c.erase("S0EXP");
        return c;
    };
    const auto strip = [&extendedCell] {
        Model m = wholerun::steadyStrip();
        wholerun::faceHeads(m, 100.0, 90.0);
        extendedLayout(m);
        m.cell = [extendedCell](int, int, int) { return extendedCell(); };
        return m;
    };
    const auto inflow = [](const ModelRun& run) {
        double q = 0.0;
        for (const Record& b : run.where("202002.01", "rand", "NAME", "spl")) q += ModelRun::number(b, "QR");
        return q;
    };
    Model magnified = strip();
    wholerun::magnifier(magnified, "mid", 3, 1, 1, 3, 3, true);
    const double w = 100.0 / 3.0;
    magnified.tables["pa01"] = {
        magnified.parameterFields,
        wholerun::gridRows("1", wholerun::gridLines(magnified.x0 + 200.0, {w, w, w}),
                           wholerun::gridLines(magnified.y0, {100.0}), 1, [&extendedCell](int, int, int) {
                               NamedRow c = extendedCell();
                               c["KF1"] = "2.00";
                               return c;
                           })};
    const ModelRun run = wholerun::runModel(magnified, "extended_magnifier");
    ASSERT_EQ(run.status, 0) << run.report();
    const double q = 1e-4 * 20.0 * 100.0 * 10.0 / 450.0 * kDay;
    EXPECT_NEAR(inflow(run), q, 1e-3 * q);
    const auto hand = [](double x) {
        const double perMetre = 10.0 / 450.0;
        if (x <= 200.0) return 100.0 - perMetre * x;
        if (x <= 300.0) return 100.0 - perMetre * (200.0 + 0.5 * (x - 200.0));
        return 100.0 - perMetre * (250.0 + (x - 300.0));
    };
    for (const char* table : {"re00", "re01"}) {
        int cells = 0;
        for (const Record& r : run.results("202002.01", table)) {
            if (r.at("H").empty()) continue;
            if (std::string(table) == "re00" && ModelRun::whole(r, "IS") == 3) continue;
            const double x = ModelRun::number(r, "XM") - magnified.x0;
            EXPECT_NEAR(ModelRun::number(r, "H"), hand(x), 2e-3) << table << " at x = " << x;
            ++cells;
        }
        EXPECT_EQ(cells, std::string(table) == "re00" ? 4 : 3) << table << " " << run.report();
    }

    Model divided = strip();
    divided.parameterFields = WHOLERUNFIELDS::with(divided.parameterFields, {{"LNVF", 'C', 1}});
    divided.cell = [extendedCell](int is, int, int) {
        NamedRow c = extendedCell();
        if (is == 3) c["LNVF"] = "x";
        return c;
    };
    divided.control.push_back({"#lokale", "", "", "", "3"});
    const ModelRun local = wholerun::runModel(divided, "extended_lnvf");
    ASSERT_EQ(local.status, 0) << local.report();
    const double line = 1e-4 * 20.0 * 100.0 * 10.0 / 500.0 * kDay;
    EXPECT_NEAR(inflow(local), line, 1e-3 * line);
    for (int is = 1; is <= 5; ++is)
        EXPECT_NEAR(ModelRun::number(local.cell("202002.01", is, 1, 1, "re00"), "H"), 100.0 - 2.0 * (is - 0.5), 2e-3)
            << "cell " << is;
}

// The spans of the time statistics in a run of days (#tsta with startzeit
// and endzeit): five closed cells at 98 m (s0 1e-4 1/m, 20 m) take 86.4
// m3/d in cell 3 for 10 days; an observation well in cell 4 reads 98.80 m
// at day 10. The statistics of the span from day 5 to 10 hold that one
// pair, the mean reading 98.80 m and the deviation |h - 98.80| of the head
// h of cell 4 (the old way, #oldsta), under the heading "Statistics for
// 5 to 10" (the span's days, where a calendar run names its dates); the
// span from day 0 to 4 none. The well's aquifer class 7 stands in each of
// its records of the hydrograph table (#gangli), its screen from 5 to 15 m
// and its aquifer's from 2.5 to 17.5 m and name GWL1 in its last; in the
// free-field layout its texts feld1 to feld4 and text.
TEST(InputFields, TheTimeStatisticsSpansInATimeUnitHoldTheirReadings) {
    Model m;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0); };
    m.control = wholerun::unitRun("d", 0.0, 10.0, 5.0);
    for (const char* k : {"#rmaske", "#rast-d", "#rabe-d", "#pest-d", "#pebe-d", "#tsta"})
        m.control.push_back({k, "r"});
    m.control.push_back({"#retten", "", "", "", "", "10"});
    m.control.push_back({"#oldsta"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(false), {{{"ZEIT", "10"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    m.tables["rast"] = {WHOLERUNFIELDS::boundaryNodes(), {}};
    m.tables["rabe"] = {WHOLERUNFIELDS::boundaryValues(false), {}};
    wholerun::addBoundary(m, {{"NAME", "inj"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "2"}}, "86.4", "0.00");
    wholerun::unitReadingTables(m);
    wholerun::observationWell(m, "GWM", 4, 1);
    // Its aquifer class 7 goes into the hydrograph table of #gangli.
    m.tables["pest"].fields.push_back({"ISOTH", 'N', 3});
    m.tables["pest"].rows.front()["ISOTH"] = "7";
    for (const auto& [field, value] : {std::pair{"GWLUK", "2.5"}, std::pair{"GWLOK", "17.5"}, std::pair{"FIUK", "5.0"},
                                       std::pair{"FIOK", "15.0"}, std::pair{"GWSTOCK", "GWL1"}})
        m.tables["pest"].rows.front()[field] = value;
    m.control.push_back({"#gangli", "", "", "s_all"});
    m.tables["pebe"].rows.push_back({{"NAME_EXT", "GWM"}, {"ZEIT", "10.00"}, {"H", "98.800"}, {"WICHTUNG", "1.00"}});
    m.tables["tsta"] = {{{"STARTZEIT", 'N', 12, 2}, {"ENDZEIT", 'N', 12, 2}, {"COM", 'C', 20}},
                        {{{"STARTZEIT", "0.00"}, {"ENDZEIT", "4.00"}}, {{"STARTZEIT", "5.00"}, {"ENDZEIT", "10.00"}}}};
    const ModelRun run = wholerun::runModel(m, "time_statistics_days");
    ASSERT_EQ(run.status, 0) << run.report();
    const double h4 = ModelRun::number(run.cell("10", 4, 1, 1), "H");
    // The rise of the closed cells, 864 m3 / (S A), in the mean.
    double mean = 0.0;
    for (int is = 1; is <= 5; ++is) mean += ModelRun::number(run.cell("10", is, 1, 1), "H") / 5.0;
    EXPECT_NEAR(mean - 98.0, 864.0 / (2e-3 * 50000.0), 2e-3);
    // The files of the spans, by the lines of layer 1 they hold.
    std::map<int, int> pairsOfSpans;  // the spans' files by the lines of layer 1 they hold
    int spans = 0;
    for (const auto& e : fs::directory_iterator(run.folder / "result")) {
        const std::string name = e.path().filename().string();
        if (name.rfind("error_", 0) != 0 || e.path().extension() != ".txt") continue;
        ++spans;
        const std::string text = wholerun::readFile(e.path());
        std::istringstream lines(text);
        int found = 0;
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::vector<std::string> w;
            for (std::string word; words >> word;) w.push_back(word);
            if (w.size() != 6 || w[0] != "1") continue;
            ++found;
            EXPECT_EQ(w[1] + " " + w[2], "1 1") << name << ": " << line;
            EXPECT_NEAR(std::stod(w[3]), 98.8, 1e-6) << name << ": " << line;
            EXPECT_NEAR(std::stod(w[5]), std::abs(h4 - 98.8), 1.5e-3) << name << ": " << line;
        }
        pairsOfSpans[found] += 1;
        // The span that holds the pair names its days.
        if (found > 0) {
            EXPECT_EQ(name, "error_5_10.txt");
            EXPECT_NE(text.find("Statistics for 5 to 10\n"), std::string::npos) << text;
        }
    }
    EXPECT_EQ(spans, 2) << "the files of the two spans";
    const std::vector<Record> hydrograph = wholerun::readTable(run.folder / "result" / "wrunmess.dbf");
    ASSERT_FALSE(hydrograph.empty()) << run.report();
    for (const Record& r : hydrograph) EXPECT_EQ(ModelRun::whole(r, "ISOTH"), 7) << r.at("NAME_EXT");
    // The well's screen and aquifer texts of the aquifer and screen layout
    // go into its records as numbers and text, its head beside the reading.
    const Record& last = hydrograph.back();
    for (const auto& [field, value] : {std::pair{"GWLUK", 2.5}, std::pair{"GWLOK", 17.5}, std::pair{"FIUK", 5.0},
                                       std::pair{"FIOK", 15.0}})
        EXPECT_NEAR(ModelRun::number(last, field), value, 1e-9) << field;
    EXPECT_EQ(last.count("GWSTOCK") ? last.at("GWSTOCK") : "(none)", "GWL1");
    EXPECT_NEAR(ModelRun::number(last, "HB"), h4, 2e-3);

    // The free-field layout: its texts feld1 to feld4 and text in the
    // records as given.
    Table& wells = m.tables["pest"];
    std::erase_if(wells.fields, [](const dbtest::Field& f) {
        return f.name == "GWLUK" || f.name == "GWLOK" || f.name == "FIUK" || f.name == "FIOK" || f.name == "GWSTOCK";
    });
    NamedRow& well = wells.rows.front();
    for (const char* f : {"GWLUK", "GWLOK", "FIUK", "FIOK", "GWSTOCK"}) well.erase(f);
    const std::pair<const char*, const char*> texts[] = {
        {"FELD1", "f1"}, {"FELD2", "f2"}, {"FELD3", "f3"}, {"FELD4", "f4"}, {"TEXT", "sand"}};
    for (const auto& [field, value] : texts) {
        wells.fields.push_back({field, 'C', std::string(field) == "TEXT" ? 16 : 6});
        well[field] = value;
    }
    const ModelRun free = wholerun::runModel(m, "time_statistics_days_free");
    ASSERT_EQ(free.status, 0) << free.report();
    const std::vector<Record> freeRecords = wholerun::readTable(free.folder / "result" / "wrunmess.dbf");
    ASSERT_FALSE(freeRecords.empty()) << free.report();
    for (const auto& [field, value] : texts)
        EXPECT_EQ(freeRecords.back().count(field) ? freeRecords.back().at(field) : "(none)", value) << field;
    EXPECT_NEAR(ModelRun::number(freeRecords.back(), "HM"), 98.8, 1e-6);
    EXPECT_NEAR(ModelRun::number(hydrograph.back(), "HM"), 98.8, 1e-6) << "the reading";
    EXPECT_EQ(pairsOfSpans[1], 1) << "the span from day 5 holds the pair";
    EXPECT_EQ(pairsOfSpans[0], 1) << "the span to day 4 holds none";
}

// The wells table's name and head: the steady strip between 100 m and 96 m
// with a well "brn" of one screen in cell 3 taking 86.4 m3/d; its row of
// the wells table names it "well" and puts its head at 3 m east and 2 m
// north of the cell's centre. The wells' result table (a point shapefile,
// read by shapelib) holds its screen under that name, at that point, with
// its rate.
TEST(InputFields, TheWellsTableNamesAndPlacesItsWell) {
    Model m = wholerun::steadyStrip();
    wholerun::faceHeads(m, 100.0, 96.0);
    m.control.push_back({"#brunne", "r"});
    m.tables["rast"].rows.push_back({{"NAME", "brn"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "0"}, {"ART", "b"},
                                     {"STEU", "q"}, {"ZEIT", "k"}, {"D_R", "0.15"}});
    m.tables["rast"].rows.push_back(
        {{"NAME", "brn"}, {"IS", "3"}, {"JZ", "1"}, {"MG", "1"}, {"ART", "b"}, {"STEU", "q"}, {"ZEIT", "k"}});
    m.tables["rabe"].rows.push_back({{"NAME", "brn"}, {"IS", "3"}, {"JZ", "1"}, {"DATUM", "20200101"}, {"NB", "1"},
                                     {"HZ", "q"}, {"RANDWERT", "-86.4"}});
    const double x = m.centreX(3) + 3.0, y = m.centreY(1) + 2.0;
    m.tables["brun"] = {WHOLERUNFIELDS::wells(),
                        {{{"NAME", "brn"}, {"IS", "3"}, {"JZ", "1"}, {"X", fixed(x, 2)}, {"Y", fixed(y, 2)},
                          {"NAME_EXT", "well"}}}};
    const ModelRun run = wholerun::runModel(m, "wells_table");
    ASSERT_EQ(run.status, 0) << run.report();
    const fs::path table = run.resultFile("202002.01", "rbru");
    const std::vector<Record> rows = wholerun::readTable(table);
    SHPHandle shp = SHPOpen(fs::path(table).replace_extension(".shp").string().c_str(), "rb");
    ASSERT_NE(shp, nullptr) << table;
    int entities = 0, type = 0;
    SHPGetInfo(shp, &entities, &type, nullptr, nullptr);
    EXPECT_EQ(entities, static_cast<int>(rows.size()));
    int screens = 0;
    for (int r = 0; r < static_cast<int>(rows.size()) && r < entities; ++r) {
        if (rows[static_cast<size_t>(r)].at("NAME") != "brn" || rows[static_cast<size_t>(r)].at("H").empty()) continue;
        ++screens;
        EXPECT_EQ(rows[static_cast<size_t>(r)].at("NAME_EXT"), "well");
        EXPECT_NEAR(ModelRun::number(rows[static_cast<size_t>(r)], "Q"), -86.4, 1e-3);
        SHPObject* point = SHPReadObject(shp, r);
        ASSERT_NE(point, nullptr);
        EXPECT_NEAR(point->padfX[0], x, 1e-3);
        EXPECT_NEAR(point->padfY[0], y, 1e-3);
        SHPDestroyObject(point);
    }
    SHPClose(shp);
    EXPECT_EQ(screens, 1) << "the one screen of brn";
}

// The initial state table's pressures: five closed cells whose initial
// state table gives each the absolute pressure 1.032957 x 10^3 kPa, that of
// 95 m of fresh water over the atmosphere's 101.325 kPa (0.00980665 kPa
// per m and 1000 kg/m3): the cells start, and without flow stay, at 95 m
// (the parameter table's 98 m replaced).
TEST(InputFields, TheInitialStateTablesPressuresGiveTheHeads) {
    Model m;
    m.cell = [](int, int, int) { return wholerun::aquifer(0.0, 20.0, "1.00", -4, 98.0); };
    m.control = wholerun::calendarRun("20200101", "20200111");
    m.control.push_back({"#rmaske", "r"});
    m.tables["rmas"] = {WHOLERUNFIELDS::resultMask(), {{{"DATUM", "20200111"}, {"RESULT", "1"}, {"RAND", "1"}}}};
    Table& state = m.tables["anfa"];
    state.fields = transportrun::initialState(0);
    const double p = (101.325 + 0.00980665 * 1000.0 * 95.0) / 1000.0;
    for (int is = 1; is <= 5; ++is)
        state.rows.push_back({{"IS", std::to_string(is)}, {"JZ", "1"}, {"MG", "1"}, {"P", fixed(p, 6)}, {"PE", "3"}});
    for (dbtest::Field& f : state.fields)
        if (f.name == "P") f = {"P", 'N', 10, 6};
    m.control.push_back({"#anfang", "r"});
    const ModelRun run = wholerun::runModel(m, "initial_pressures");
    ASSERT_EQ(run.status, 0) << run.report();
    for (int is = 1; is <= 5; ++is)
        EXPECT_NEAR(ModelRun::number(run.cell("202001.11", is, 1, 1), "H"), 95.0, 2e-3) << "cell " << is;
}

// ---------------------------------------------------------------------------
// Three cells of 100 m without flow, 10 m thick, porosities 0.2 and 0.2,
// heads of 50 m, one transported component, a run in days to day 40 in
// steps of at most step days; with classOne every cell of isotherm class
// 1.
Model stillCells(const std::string& name, double step, bool classOne = false) {
    Model m;
    m.name = name;
    m.columns = 3;
    if (classOne) m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"ISOT", 'N', 3}});
    m.cell = [classOne](int, int, int) {
        NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
        if (classOne) r["ISOT"] = "1";
        return r;
    };
    m.control = wholerun::unitRun("d", 0.0, 40.0, step);
    m.control.push_back({"#migrat", "", "", "", "1"});
    m.control.push_back({"#tracer"});
    return m;
}

// ---------------------------------------------------------------------------
// The time-dependent table's concentration of the first component: the three
// still cells of a tracer that neither decays nor moves, 1 kg/m3 from the
// initial state table. A row of day 20 gives cell 3 0.25 kg/m3: it holds 1
// kg/m3 on day 10 and 0.25 on day 40. The start's concentrations are the
// initial state's: a row at the start giving cell 2 0.5 kg/m3 (mig1 5 x
// 10^-1) leaves it at 1 kg/m3. The solute the later row takes is booked
// among the sources. Both rows give their cells the porosities of their
// kf as well (their ns blank: ne 0.20 and ns 0.16 of 1e-4 m/s), so that
// the start holds (0.40 + 0.36 + 0.40) x 1e5 m3 x 1 kg/m3 = 116,000 kg,
// and cell 3's 40,000 kg become 0.36 x 1e5 m3 x 0.25 kg/m3 = 9,000 kg:
// -31,000 kg of sources, and the aquifer ends with 116,000 - 31,000 =
// 85,000 kg.
TEST(InputFields, ALaterRowOfTheTimeDependentTableSetsItsCellsConcentration) {
    Model m = stillCells("pzmg", 5.0);
    transportrun::initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
    transportrun::outputTimes(m, {10.0, 20.0, 40.0});
    transportrun::resultTimes(m, {10.0, 40.0});
    Table parz{WHOLERUNFIELDS::with(WHOLERUNFIELDS::timeDependentParameters(false),
                                    {{"HAN", 'N', 8, 2}, {"MIG1", 'N', 8, 3}, {"MIG1E", 'N', 3}}),
               {}};
    const auto row = [](const char* zeit, int is, const char* mig1, const char* mig1e) {
        return NamedRow{{"ZEIT", zeit},  {"IS", std::to_string(is)}, {"JZ", "1"},   {"MG", "1"},
                        {"ZU", "0.00"},  {"M1", "10.00"},            {"KF1", "1.00"}, {"KE1", "-4"},
                        {"HAN", "0.00"}, {"MIG1", mig1},             {"MIG1E", mig1e}};
    };
    parz.rows = {row("0.00", 2, "5.000", "-1"), row("20.00", 3, "0.250", "0")};
    m.tables["parz"] = parz;
    const ModelRun run = wholerun::runModel(m, "parz_mig1");
    ASSERT_EQ(run.status, 0) << run.report();
    const double expected[2][3] = {{1.0, 1.0, 1.0}, {1.0, 1.0, 0.25}};
    const char* labels[2] = {"10", "40"};
    for (int t = 0; t < 2; ++t)
        for (int is = 1; is <= 3; ++is)
            EXPECT_NEAR(ModelRun::number(run.cell(labels[t], is, 1, 1), "RH1"), expected[t][is - 1], 1e-4)
                << "day " << labels[t] << " cell " << is << "\n" << run.report();
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    EXPECT_NEAR(b.sources, -31000.0, 1.0) << run.console;
    EXPECT_NEAR(b.mass, 85000.0, 1.0) << run.console;
    EXPECT_NEAR(b.sinks, 0.0, 1e-3);
}

// The three still cells at 1 kg/m3 from the initial state table, with rows
// of day 20 giving cells their porosities ne and ns.
struct PorosityRow {
    int is;
    const char *ne, *ns;
};
Model porosityRowCells(const char* name, const std::vector<PorosityRow>& rows) {
    Model m = stillCells(name, 5.0);
    transportrun::initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
    transportrun::outputTimes(m, {10.0, 20.0, 40.0});
    transportrun::resultTimes(m, {10.0, 40.0});
    Table parz{WHOLERUNFIELDS::with(WHOLERUNFIELDS::timeDependentParameters(false),
                                    {{"HAN", 'N', 8, 2}, {"NE", 'N', 5, 2}, {"NS", 'N', 5, 2}}),
               {}};
    for (const PorosityRow& r : rows)
        parz.rows.push_back(NamedRow{{"ZEIT", "20.00"}, {"IS", std::to_string(r.is)}, {"JZ", "1"},      {"MG", "1"},
                                     {"ZU", "0.00"},    {"M1", "10.00"},               {"KF1", "1.00"}, {"KE1", "-4"},
                                     {"HAN", "0.00"},   {"NE", r.ne},                  {"NS", r.ns}});
    m.tables["parz"] = parz;
    return m;
}

// A later row's porosities: the three still cells (10,000 m2 x 10 m each,
// kf 1e-4 m/s, ne 0.20 and ns 0.20) at 1 kg/m3 from the initial state
// table; rows of day 20 give cell 2 ne 0.20 and ns 0.05, cell 3 ne 0.20
// and ns 0.00. A porosity of 0 is the one of the cell's kf, as in the
// parameter table: ns = min(0.46, max(0, -0.16 - 0.08 log10(1e-4))) = 0.16,
// so that cell 3 holds ne + ns = 0.36 of its volume. By hand at day 40,
// every cell at 1 kg/m3: NS 0.20, 0.05 and 0.16, the aquifer (0.40 + 0.25
// + 0.36) x 1e5 m3 x 1 kg/m3 = 101,000 kg (120,000 kg on day 10).
TEST(InputFields, ALaterRowsPorosityOfZeroIsTheOneOfItsConductivity) {
    const Model m = porosityRowCells("pzns", {{2, "0.20", "0.05"}, {3, "0.20", "0.00"}});
    const ModelRun run = wholerun::runModel(m, "parz_ns");
    ASSERT_EQ(run.status, 0) << run.report();
    const double ns[2][3] = {{0.20, 0.20, 0.20}, {0.20, 0.05, 0.16}};
    const char* labels[2] = {"10", "40"};
    for (int t = 0; t < 2; ++t) {
        for (int is = 1; is <= 3; ++is) {
            const Record cell = run.cell(labels[t], is, 1, 1);
            EXPECT_NEAR(ModelRun::number(cell, "NE"), 0.20, 1e-6) << "day " << labels[t] << " cell " << is;
            EXPECT_NEAR(ModelRun::number(cell, "NS"), ns[t][is - 1], 1e-6) << "day " << labels[t] << " cell " << is;
            EXPECT_NEAR(ModelRun::number(cell, "RH1"), 1.0, 1e-6) << "day " << labels[t] << " cell " << is;
        }
    }
    const std::regex mass(R"(Mass in aquifer at +40 d\s*:\s*([-+0-9.E]+) kg)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.console, found, mass)) << run.console;
    EXPECT_NEAR(std::stod(found[1]), 101000.0, 1.0) << run.console;
    // The solute the smaller pores no longer hold leaves through the sources'
    // line: (0.25 - 0.40 + 0.36 - 0.40) x 1e5 m3 x 1 kg/m3 = -19,000 kg.
    EXPECT_NEAR(transportrun::lastBalance(run.console).sources, -19000.0, 1.0) << run.console;
}

// A later row that enlarges the pores: the three still cells at 1 kg/m3,
// a row of day 20 giving cell 2 ne 0.30 (ns 0.20). The cell keeps its
// concentration, so its added 0.10 x 1e5 m3 of pore water brings 10,000 kg
// in, booked on the run balance's sources' line: 120,000 kg of solute on
// day 10, 130,000 kg on day 40, sources +10,000 kg, no sinks.
TEST(InputFields, ALaterRowThatEnlargesThePoresBooksItsSoluteAsASource) {
    const Model m = porosityRowCells("pzne", {{2, "0.30", "0.20"}});
    const ModelRun run = wholerun::runModel(m, "parz_ne");
    ASSERT_EQ(run.status, 0) << run.report();
    for (int is = 1; is <= 3; ++is)
        EXPECT_NEAR(ModelRun::number(run.cell("40", is, 1, 1), "RH1"), 1.0, 1e-6) << "cell " << is;
    EXPECT_NEAR(ModelRun::number(run.cell("40", 2, 1, 1), "NE"), 0.30, 1e-6);
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    EXPECT_NEAR(b.mass, 130000.0, 1.0) << run.console;
    EXPECT_NEAR(b.sources, 10000.0, 1.0) << run.console;
    EXPECT_NEAR(b.sinks, 0.0, 1e-3) << run.console;
}

// The interval's line of every component in "result/balance.txt" that
// starts at the time (its decimal commas read as points): stored mass and
// sources, kg.
struct ComponentLine {
    double mass = std::nan(""), sources = std::nan("");
};
std::vector<ComponentLine> componentLines(const ModelRun& run, const std::string& time) {
    std::vector<ComponentLine> found;
    std::istringstream in(wholerun::readFile(run.folder / "result" / "balance.txt"));
    for (std::string line; std::getline(in, line);) {
        std::replace(line.begin(), line.end(), ',', '.');
        std::vector<std::string> fields;
        std::istringstream split(line);
        for (std::string f; std::getline(split, f, ';');) fields.push_back(f);
        if (fields.size() < 3 || fields[0].find_first_not_of(' ') == std::string::npos) continue;
        char* end = nullptr;
        const double t = std::strtod(fields[0].c_str(), &end);
        if (end == fields[0].c_str() || std::fabs(t - std::stod(time)) > 1e-6) continue;
        found.push_back({std::stod(fields[1]), std::stod(fields[2])});
    }
    return found;
}

// A restart at the time of a porosity row: the three still cells of
// ALaterRowThatEnlargesThePoresBooksItsSoluteAsASource, saved on day 20
// and continued from there. The row's time is the restart's first row, as
// a row at a run's start: the restart starts from the row's ne 0.30 of
// cell 2, so its starting mass holds the row's 10,000 kg and its sources
// none, where the run through holds 120,000 kg on day 20 and books the
// 10,000 kg as the sources of the interval that starts there. By hand
// both end with 130,000 kg, cell 2 at 1 kg/m3 and ne 0.30.
TEST(InputFields, ARestartAtAPorosityRowsTimeStartsFromTheRowsPores) {
    Model m = porosityRowCells("pzrs", {{2, "0.30", "0.20"}});
    m.control.push_back({"#retten", "", "", "", "", "20"});
    ModelRun run = wholerun::runModel(m, "parz_restart");
    ASSERT_EQ(run.status, 0) << run.report();
    std::vector<ComponentLine> at20 = componentLines(run, "20");
    ASSERT_EQ(at20.size(), 1u) << run.report();
    EXPECT_NEAR(at20[0].mass, 120000.0, 1.0);
    EXPECT_NEAR(at20[0].sources, 10000.0, 1.0);
    EXPECT_NEAR(transportrun::lastBalance(run.console).mass, 130000.0, 1.0) << run.console;

    m.control.push_back({"#restar", "", "", "", "", "20"});
    wholerun::runAgain(m, run);
    ASSERT_EQ(run.status, 0) << run.report();
    at20 = componentLines(run, "20");
    ASSERT_EQ(at20.size(), 1u) << run.report();
    EXPECT_NEAR(at20[0].mass, 130000.0, 1.0);
    EXPECT_NEAR(at20[0].sources, 0.0, 1e-3);
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    EXPECT_NEAR(b.mass, 130000.0, 1.0) << run.console;
    EXPECT_NEAR(b.sources, 0.0, 1e-3);
    EXPECT_NEAR(ModelRun::number(run.cell("40", 2, 1, 1), "NE"), 0.30, 1e-6);
    for (int is = 1; is <= 3; ++is)
        EXPECT_NEAR(ModelRun::number(run.cell("40", is, 1, 1), "RH1"), 1.0, 1e-6) << "cell " << is;
}

// Every component is booked for the pore water a later row gives or takes:
// the three still cells of two components, the first at 1 kg/m3 in every
// cell, the second at 0.5, 2 and 4 kg/m3; rows of day 20 give cell 2 ne
// 0.30 (ns 0.20) and cell 3 ns 0.05 (ne 0.20). Each cell keeps its
// concentrations, so the pore water each component gains or loses is c x
// the change: cell 2 gains 0.10 x 1e5 m3, cell 3 loses 0.15 x 1e5 m3. By
// hand, component 1: 120,000 kg stored before the rows, sources 10,000 -
// 15,000 = -5,000 kg, 115,000 kg after; component 2: 0.4 x 1e5 x (0.5 + 2
// + 4) = 260,000 kg before, sources 20,000 - 60,000 = -40,000 kg, 0.4 x 1e5
// x 0.5 + 0.5 x 1e5 x 2 + 0.25 x 1e5 x 4 = 220,000 kg after; the run's
// balance both together (335,000 kg at its end, -45,000 kg of sources) and
// its error 0.
TEST(InputFields, ALaterRowsPorosityBooksTheSoluteOfEveryComponent) {
    Model m = porosityRowCells("pzn2", {{2, "0.30", "0.20"}, {3, "0.20", "0.05"}});
    for (auto& row : m.control)
        if (row.keyword == "#migrat") row.integer = "2";
    wholerun::Table& a = m.tables["anfa"];
    a.fields = transportrun::initialState(2);
    const char* second[] = {"0.5000", "2.0000", "4.0000"};
    for (size_t i = 0; i < a.rows.size(); ++i) a.rows[i]["MIG2"] = second[i];
    const ModelRun run = wholerun::runModel(m, "parz_two");
    ASSERT_EQ(run.status, 0) << run.report();
    const double concentration[2][3] = {{1.0, 1.0, 1.0}, {0.5, 2.0, 4.0}};
    for (int k = 1; k <= 2; ++k)
        for (int is = 1; is <= 3; ++is)
            EXPECT_NEAR(ModelRun::number(run.cell("40", is, 1, 1), "RH" + std::to_string(k)),
                        concentration[k - 1][is - 1], 1e-6)
                << "component " << k << " cell " << is;
    const std::vector<ComponentLine> before = componentLines(run, "20"), after = componentLines(run, "40");
    ASSERT_EQ(before.size(), 2u) << run.report();
    ASSERT_EQ(after.size(), 2u);
    const double stored[2][2] = {{120000.0, 115000.0}, {260000.0, 220000.0}};
    const double sources[2] = {-5000.0, -40000.0};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE("component " + std::to_string(k + 1));
        EXPECT_NEAR(before[k].mass, stored[k][0], 1.0);
        EXPECT_NEAR(before[k].sources, sources[k], 1.0);
        EXPECT_NEAR(after[k].mass, stored[k][1], 1.0);
        EXPECT_NEAR(before[k].mass + before[k].sources, after[k].mass, 1.0);
    }
    const transportrun::MassBalance b = transportrun::lastBalance(run.console);
    EXPECT_NEAR(b.mass, 335000.0, 1.0) << run.console;
    EXPECT_NEAR(b.sources, -45000.0, 1.0);
    const std::regex error(R"(mass balance error\s*:\s*([-+0-9.E]+) kg)");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(run.console, found, error)) << run.console;
    EXPECT_NEAR(std::stod(found[1]), 0.0, 1.0);
}

// The extended table's transport porosity: the three still cells (10,000
// m2 x 10 m each) at 1 kg/m3 from the initial state table, in the extended
// layout, nt 0.10, 0.25 and 0.50. Under #ntrans a cell's water is nt x its
// volume: the aquifer holds (0.10 + 0.25 + 0.50) x 1e5 m3 x 1 kg/m3 =
// 85,000 kg; without it (ne + ns) x its volume, 0.4 x 3e5 m3 = 120,000 kg;
// every cell at 1 kg/m3 either way.
TEST(InputFields, TheExtendedTablesTransportPorosityHoldsTheWaterOfTheTransport) {
    for (const bool ntrans : {true, false}) {
        SCOPED_TRACE(ntrans ? "#ntrans" : "without #ntrans");
        Model m = stillCells("pznt", 5.0);
        extendedLayout(m);
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"NT", 'N', 5, 2}});
        m.cell = [](int is, int, int) {
            NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
            r["S0E"] = r["S0EXP"];
            r.erase("S0EXP");
            r["NT"] = is == 1 ? "0.10" : is == 2 ? "0.25" : "0.50";
            return r;
        };
        if (ntrans) m.control.push_back({"#ntrans"});
        transportrun::initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
        transportrun::outputTimes(m, {10.0, 40.0});
        transportrun::resultTimes(m, {10.0, 40.0});
        const ModelRun run = wholerun::runModel(m, std::string("extended_nt") + (ntrans ? "_ntrans" : ""));
        ASSERT_EQ(run.status, 0) << run.report();
        const double water = ntrans ? (0.10 + 0.25 + 0.50) * 1e5 : 0.4 * 3e5;
        EXPECT_NEAR(transportrun::lastBalance(run.console).mass, water * 1.0, 1e-4 * water) << run.report();
        for (int is = 1; is <= 3; ++is)
            EXPECT_NEAR(ModelRun::number(run.cell("40", is, 1, 1, "re00"), "RH1"), 1.0, 1e-4) << "cell " << is;
    }
}

// ---------------------------------------------------------------------------
// The decay class of a cell: three cells without flow of one component of
// 1 kg/m3, the decay table of #lamc giving class 1 the rate ln 2 / 10 d and
// class 2 ln 2 / 20 d (at the concentrations 0 and 10 each); cells 1 and 3
// of class 1 (`lambcn` blank and 1), cell 2 of class 2: after t days cells
// 1 and 3 hold 2^(-t / 10), cell 2 2^(-t / 20), within a tenth of a per
// cent. In the parameter table and in the extended table alike; a class
// below 1 is class 1. The extended table's mig1an (4.0 x 10^-1) is read
// and not used: the start is the initial state table's 1 kg/m3. Under
// #rho-ma mg/l an initial state of 400 mg/l decays as 400 2^(-t / T) mg/l
// in the result tables.
TEST(InputFields, EachCellDecaysByTheRowsOfItsDecayClass) {
    struct Layout {
        const char* name;
        bool extended;
        const char* first;  // the class of cell 1
        const char* unit;   // of #rho-ma ("": kg/m3)
    };
    for (const Layout& layout : {Layout{"standard", false, "", ""}, Layout{"extended", true, "1", ""},
                                 Layout{"below one", false, "-3", ""}, Layout{"in mg/l", false, "", "mg/l"}}) {
        SCOPED_TRACE(layout.name);
        Model m = stillCells("lmbc", 5.0);
        m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"LAMBCN", 'N', 3}});
        if (layout.extended) {
            extendedLayout(m);
            m.parameterFields = WHOLERUNFIELDS::with(m.parameterFields, {{"MIG1AN", 'N', 8, 3}, {"MIG1EAN", 'N', 3}});
        }
        m.cell = [layout](int is, int, int) {
            NamedRow c = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
            if (layout.extended) {
                c["S0E"] = c["S0EXP"];
                c.erase("S0EXP");
                c["MIG1AN"] = "4.000";
                c["MIG1EAN"] = "-1";
            }
            c["LAMBCN"] = is == 2 ? "2" : is == 1 ? layout.first : "1";
            return c;
        };
        if (*layout.unit != '\0') m.control.push_back({"#rho-ma", "", "", layout.unit});
        const Fields decay = {{"LAMBCN", 'N', 3},     {"MIGNR", 'N', 3},   {"KONZ", 'N', 10, 4},
                              {"LAMBDA", 'N', 10, 4}, {"LAMBDAE", 'N', 3}, {"COM", 'C', 20}};
        Table& lamc = m.tables["lamc"];
        lamc.fields = decay;
        for (const int k : {1, 2}) {
            const std::string rate = fixed(std::log(2.0) / (10.0 * k * kDay) * 1e7, 4);
            for (const char* c : {"0.0000", "10.0000"})
                lamc.rows.push_back({{"LAMBCN", std::to_string(k)},
                                     {"MIGNR", "1"},
                                     {"KONZ", c},
                                     {"LAMBDA", rate},
                                     {"LAMBDAE", "-7"}});
        }
        m.control.push_back({"#lamc", "r"});
        const bool milligrams = *layout.unit != '\0';
        transportrun::initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}}, milligrams ? 400.0 : 1.0);
        transportrun::outputTimes(m, {10.0, 20.0, 40.0});
        transportrun::resultTimes(m, {10.0, 20.0, 40.0});
        const ModelRun run = wholerun::runModel(m, std::string("decay_classes_") + (layout.extended ? "x" : "s") +
                                                       (*layout.first == '-' ? "n" : "") + (*layout.unit != '\0' ? "u" : ""));
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 20.0, 40.0})
            for (int is = 1; is <= 3; ++is) {
                const Record r = run.cell(fixed(t, 0), is, 1, 1, layout.extended ? "re00" : "res0");
                const double halfLife = is == 2 ? 20.0 : 10.0,
                             start = milligrams ? 400.0 : 1.0;
                EXPECT_NEAR(ModelRun::number(r, "RH1"), start * std::pow(2.0, -t / halfLife), 1e-3 * start)
                    << "day " << t << " cell " << is;
            }
    }
}

// ---------------------------------------------------------------------------
// The Monod table's lfzero: three cells without flow of one component of 1
// kg/m3 sorbed by k1d 0.6667 in a porosity of 0.4 (R = 2), Monod kinetics
// of the largest rate lambda = ln 2 / 10 d and K = 1 kg/m3. With lfzero n
// the sorbed solute decays with the dissolved, R dc/dt = -lambda R c / (K
// + c): ln(1 / c) + K (1 / c - 1) = lambda t, 0.7275 after 10 days; with
// lfzero j only the dissolved solute decays, R dc/dt = -lambda c / (K +
// c): the same with lambda t / R, 0.8470 after 10 days. Transport steps of
// half a day, within half a per cent.
// The fields of the Monod table.
const Fields kMonodFields = {{"ISOT", 'N', 3},     {"IEIG", 'N', 3},     {"K1D", 'N', 10, 4},   {"K1E", 'N', 3},
                             {"E", 'N', 6, 3},     {"K2D", 'N', 10, 4},  {"K2E", 'N', 3},       {"LAMBDA", 'N', 10, 4},
                             {"LAEXP", 'N', 3},    {"KSO4", 'N', 10, 4}, {"KSO4EXP", 'N', 3},   {"FORGSO4", 'N', 8, 4},
                             {"LFZERO", 'C', 1},   {"COM", 'C', 20}};

TEST(InputFields, TheMonodTablesLfzeroSaysWhetherTheSorbedSoluteDecays) {
    const double lambda = std::log(2.0) / (10.0 * kDay), K = 1.0, R = 2.0;
    // c of the closed form at t days for the rate lambda / r, by bisection.
    const auto monod = [&](double t, double r) {
        double lo = 1e-12, hi = 1.0;
        for (int i = 0; i < 200; ++i) {
            const double c = 0.5 * (lo + hi);
            (std::log(1.0 / c) + K * (1.0 / c - 1.0) > lambda / r * t * kDay ? lo : hi) = c;
        }
        return 0.5 * (lo + hi);
    };
    EXPECT_NEAR(monod(10.0, 1.0), 0.7275, 1e-3) << "the closed form itself";
    EXPECT_NEAR(monod(10.0, R), 0.8470, 1e-3) << "the closed form itself";
    // The sulphate factor forgso4 acts on nothing: 2.5 leaves lfzero n's
    // values as they are.
    const std::pair<const char*, const char*> cases[] = {{"n", "0.0000"}, {"j", "0.0000"}, {"n", "2.5000"}};
    for (const auto& [lfzero, forgso4] : cases) {
        SCOPED_TRACE(std::string("lfzero ") + lfzero + ", forgso4 " + forgso4);
        Model m = stillCells("mlfz", 5.0, true);
        m.tables["mono"] = {kMonodFields,
                            {{{"ISOT", "1"},
                              {"IEIG", "1"},
                              {"K1D", "0.6667"},
                              {"E", "1.000"},
                              {"K2D", "0.0000"},
                              {"LAMBDA", fixed(lambda * 1e7, 4)},
                              {"LAEXP", "-7"},
                              {"KSO4", fixed(K, 4)},
                              {"FORGSO4", forgso4},
                              {"LFZERO", lfzero}}}};
        m.control.push_back({"#monodk", "r"});
        m.control.push_back({"#dtimig", "", "", "", "0", "0.5"});
        transportrun::initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
        transportrun::outputTimes(m, {10.0, 20.0, 40.0});
        transportrun::resultTimes(m, {10.0, 20.0, 40.0});
        const ModelRun run = wholerun::runModel(m, std::string("monod_lfzero_") + lfzero + "_" + forgso4);
        ASSERT_EQ(run.status, 0) << run.report();
        const double r = *lfzero == 'j' ? R : 1.0;
        for (const double t : {10.0, 20.0, 40.0})
            for (int is = 1; is <= 3; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell(fixed(t, 0), is, 1, 1), "RH1"), monod(t, r), 5e-3)
                    << "day " << t << " cell " << is;
    }
}

// The Monod table's own isotherm, S = k1d c^e / (1 + k2d c), by class: the
// three still cells above, cell n of class n, k1d 0.6667 in n = 0.4 (a =
// (1 - n) k1d / n = 1), lambda = ln 2 / 10 d, K = 1 kg/m3, only the
// dissolved solute decaying (lfzero j): d(c + a s(c))/dt = -lambda c^2 /
// (K + c), so that lambda t = integral from c to 1 of (1 + a s'(x)) (1 + x)
// / x^2 dx. Class 1, linear (e 1, k2d 0): 2 (ln(1 / c) + 1 / c - 1), c =
// 0.8470, 0.7274, 0.5559 after 10, 20, 40 days. Class 2, e 0.5: 1 / c -
// ln c + c^-1.5 / 3 + c^-0.5 - 7 / 3, c = 0.8070, 0.6705, 0.4946. Class 3,
// k2d 1 m3/kg: 2 / c - ln(1 + c) + ln 2 - 2, c = 0.7768, 0.6287, 0.4494.
// Transport steps of half a day, within half a per cent (as above), in
// days and in hours alike.
TEST(InputFields, TheMonodTablesExponentAndSecondCoefficientShapeItsSorption) {
    const double lambda = std::log(2.0) / 10.0;  // 1/d
    const auto solve = [](const auto& g, double target) { return transportrun::concentrationWhere(g, target); };
    const std::function<double(double)> integral[] = {
        [](double c) { return 2.0 * (std::log(1.0 / c) + 1.0 / c - 1.0); },
        [](double c) { return 1.0 / c - std::log(c) + std::pow(c, -1.5) / 3.0 + std::pow(c, -0.5) - 7.0 / 3.0; },
        [](double c) { return 2.0 / c - std::log(1.0 + c) + std::log(2.0) - 2.0; }};
    // The closed forms by hand after 10 days.
    EXPECT_NEAR(solve(integral[1], lambda * 10.0), 0.8070, 1e-4);
    EXPECT_NEAR(solve(integral[2], lambda * 10.0), 0.7768, 1e-4);
    for (const auto& [unit, perDay] : {std::pair{"d", 1.0}, std::pair{"h", 24.0}}) {
        SCOPED_TRACE(std::string("unit ") + unit);
        Model m = stillCells("mshp", 5.0, true);
        m.cell = [](int is, int, int) {
            NamedRow r = wholerun::aquifer(0.0, 10.0, "1.00", -4, 50.0);
            r["ISOT"] = std::to_string(is);
            return r;
        };
        m.control = wholerun::unitRun(unit, 0.0, 40.0 * perDay, 5.0 * perDay);
        m.control.push_back({"#migrat", "", "", "", "1"});
        m.control.push_back({"#tracer"});
        Table& table = m.tables["mono"];
        table.fields = kMonodFields;
        for (const auto& [klass, e, k2d] : {std::tuple{"1", "1.000", "0.0000"}, std::tuple{"2", "0.500", "0.0000"},
                                            std::tuple{"3", "1.000", "1.0000"}})
            table.rows.push_back({{"ISOT", klass},
                                  {"IEIG", "1"},
                                  {"K1D", "0.6667"},
                                  {"E", e},
                                  {"K2D", k2d},
                                  {"LAMBDA", fixed(lambda / kDay * 1e7, 4)},
                                  {"LAEXP", "-7"},
                                  {"KSO4", "1.0000"},
                                  {"FORGSO4", "0.0000"},
                                  {"LFZERO", "j"}});
        m.control.push_back({"#monodk", "r"});
        m.control.push_back({"#dtimig", "", "", "", "0", fixed(0.5 * perDay, 1)});
        transportrun::initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
        transportrun::outputTimes(m, {10.0 * perDay, 20.0 * perDay, 40.0 * perDay});
        transportrun::resultTimes(m, {10.0 * perDay, 20.0 * perDay, 40.0 * perDay});
        const ModelRun run = wholerun::runModel(m, std::string("monod_shapes_") + unit);
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 20.0, 40.0})
            for (int is = 1; is <= 3; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell(fixed(t * perDay, 0), is, 1, 1), "RH1"),
                            solve(integral[is - 1], lambda * t), 5e-3)
                    << "day " << t << " cell " << is << " of class " << is;
    }
}

// ---------------------------------------------------------------------------
// The observation hydrograph mask's components: an observation well in
// cell 2 of three cells without flow, one component of 1 kg/m3 decaying at
// ln 2 / 10 d (#lambda), output at 10, 20 and 40 days and the run saved at
// its end. mig1 1 draws the well's concentration, "<dateiname>_m1.lin":
// 2^(-t / 10) at each output time; mig1 0 draws none.
TEST(InputFields, TheObservationMaskDrawsTheConcentrationsItsFieldsName) {
    for (const bool drawn : {true, false}) {
        SCOPED_TRACE(drawn ? "mig1 1" : "mig1 0");
        Model m = stillCells("obsm", 5.0);
        m.tables["lamb"] = {WHOLERUNFIELDS::valueList(),
                            {{{"REAL1", fixed(std::log(2.0) / (10.0 * kDay) * 1e7, 4)}, {"EXP1", "-7"}}}};
        m.control.push_back({"#lambda", "r"});
        transportrun::initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
        transportrun::outputTimes(m, {10.0, 20.0, 40.0});
        transportrun::resultTimes(m, {10.0, 20.0, 40.0});
        // The hydrograph files need a boundary: a given flow of nothing.
        transportrun::node(m, "nul", 3, 1, 1, "2", {{0.0, 0.0}}, {0.0});
        m.control.push_back({"#rast-d", "r"});
        m.control.push_back({"#rabe-d", "r"});
        m.control.push_back({"#retten", "", "", "", "", "40"});
        m.control.push_back({"#pest-d", "r"});
        m.tables["pest"] = {WHOLERUNFIELDS::observationWells(),
                            {{{"NAME_EXT", "GWM"},
                              {"X", fixed(m.centreX(2), 2)},
                              {"Y", fixed(m.centreY(1), 2)},
                              {"LUPE", "0"},
                              {"IS", "2"},
                              {"JZ", "1"},
                              {"MG", "1"},
                              {"WEIGHT", "1"}}}};
        m.control.push_back({"#mmaske", "r"});
        m.tables["mmas"] = {WHOLERUNFIELDS::with(WHOLERUNFIELDS::observationMask(), {{"MIG1", 'N', 1}}),
                            {{{"NAME", "GWM"}, {"DATEINAME", "gwm"}, {"TYP", "0"}, {"MIG1", drawn ? "1" : "0"}}}};
        const ModelRun run = wholerun::runModel(m, std::string("observation_mask_") + (drawn ? "1" : "0"));
        ASSERT_EQ(run.status, 0) << run.report();
        const fs::path file = run.folder / "gangline" / "gwm_m1.lin";
        ASSERT_EQ(fs::exists(file), drawn) << run.report();
        if (!drawn) continue;
        std::map<double, double> curve;
        for (const auto& [time, c] : curvePoints(file)) curve[std::round(std::stod(time) * 1e6) / 1e6] = c;
        for (const double t : {10.0, 20.0, 40.0}) {
            ASSERT_TRUE(curve.count(t)) << t << "\n" << wholerun::readFile(file);
            EXPECT_NEAR(curve[t], std::pow(2.0, -t / 10.0), 1e-3) << "day " << t;
        }
    }
}

// ---------------------------------------------------------------------------
// The limit concentrations of the isotherm table: three cells without flow
// of one component of 1 kg/m3 in isotherm class 1 without sorption (k1d
// 0, R = 1), the first rate lambda1 = ln 2 / 10 d. The limit rho1 lowers
// the rate towards it, lambda1 (1 - c / rho1), and rho2 adds the second
// rate lambda2 (1 - c / rho2) (each 0 beyond its limit). Of rho1 = 2 alone,
// dc/dt = -lambda1 c (1 - c / 2): c = 2 / (1 + e^(lambda1 t)), 2 / 3 after
// 10 days where lambda1 alone leaves 1 / 2; with lambda2 = lambda1 and rho2
// = 2 twice that rate: c = 2 / (1 + e^(2 lambda1 t)), 0.4 after 10 days.
// Transport steps of 0.1 day, within 1.5e-3 of the closed forms (the rate
// of a step taken at its start: steps of a day lag by 4e-3 at 10 days).
TEST(InputFields, TheLimitConcentrationsOfTheIsothermTableLowerTheDecay) {
    struct Limits {
        const char* name;
        const char *lambda2, *rho1, *rho2;
        double factor;  // of lambda1 t in the closed form
    };
    const double rate = std::log(2.0) / (10.0 * kDay);
    const std::string r10 = fixed(rate * 1e7, 4);
    const Fields isotherms = {{"ISOT", 'N', 3},      {"IEIG", 'N', 3},    {"K1D", 'N', 10, 4},     {"E", 'N', 6, 3},
                              {"K2D", 'N', 10, 4},   {"LAMBDA1", 'N', 10, 4}, {"L1E", 'N', 3},     {"LAMBDA2", 'N', 10, 4},
                              {"L2E", 'N', 3},       {"RHO1", 'N', 10, 4},    {"R1E", 'N', 3},     {"RHO2", 'N', 10, 4},
                              {"R2E", 'N', 3},       {"LFZERO", 'C', 1},      {"COM", 'C', 20}};
    for (const Limits& c : {Limits{"rho1", "0.0000", "2.0000", "0.0000", 1.0},
                            Limits{"rho1 and rho2", r10.c_str(), "2.0000", "2.0000", 2.0}}) {
        SCOPED_TRACE(c.name);
        Model m = stillCells("lims", 1.0, true);
        m.control.push_back({"#dtimig", "", "", "", "0", "0.1"});
        m.tables["isot"] = {isotherms,
                            {{{"ISOT", "1"},
                              {"IEIG", "1"},
                              {"K1D", "0.0000"},
                              {"E", "1.000"},
                              {"K2D", "0.0000"},
                              {"LAMBDA1", r10},
                              {"L1E", "-7"},
                              {"LAMBDA2", c.lambda2},
                              {"L2E", "-7"},
                              {"RHO1", c.rho1},
                              {"R1E", "0"},
                              {"RHO2", c.rho2},
                              {"R2E", "0"},
                              {"LFZERO", "n"}}}};
        m.control.push_back({"#isothe", "r"});
        transportrun::initialConcentrations(m, 1, {{1, 1}, {2, 1}, {3, 1}});
        transportrun::outputTimes(m, {10.0, 20.0, 40.0});
        transportrun::resultTimes(m, {10.0, 20.0, 40.0});
        const ModelRun run = wholerun::runModel(m, std::string("limit_concentrations_") + (c.factor > 1.0 ? "2" : "1"));
        ASSERT_EQ(run.status, 0) << run.report();
        for (const double t : {10.0, 20.0, 40.0}) {
            const double want = 2.0 / (1.0 + std::exp(c.factor * std::log(2.0) * t / 10.0));
            for (int is = 1; is <= 3; ++is)
                EXPECT_NEAR(ModelRun::number(run.cell(fixed(t, 0), is, 1, 1), "RH1"), want, 1.5e-3)
                    << "day " << t << " cell " << is;
        }
    }
}

}  // namespace
