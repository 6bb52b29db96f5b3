// The water that a row of the time-dependent parameter table adds to or
// takes from a cell's store by changing its porosity, through a whole run:
// the row's note gives the cell's stored water before and after it, the
// steps' storage messages count the step's storage at the cell's new
// porosity at both its ends (the row moves no water), and the run's balance
// at its end counts the difference apart, as the storage the parameters
// changed, so that the run's change of storage less it closes with its
// sources and sinks.
//
// The strip: 5 cells of 100 m in one row, one unconfined layer from 0 m
// to 120 m of 1e-4 m/s and ne 0.2, heads of 100 m and 99.5 m on its outer
// faces, its start heads on their line (99.95, 99.85, 99.75, 99.65 and
// 99.55 m), so that they stay there, with its global cells and with cell 3
// divided into three of 33.3 m (the same water, its row one for each of
// them). On 11 January 2020 the row of cell 3
// sets its ne to 0.3 (its head kept at 99.75 m): before, 0.2 x 99.75 m x
// 10,000 m2 = 199,500 m3, after 0.3 x 99.75 x 10,000 = 299,250 m3, the
// difference 99,750 m3 stored by the parameters (the end's line of it,
// released storage before - after: -99,750 m3). At the end on 1 February
// the aquifer stores 0.2 x 10,000 x (99.95 + 99.85 + 99.65 + 99.55) +
// 299,250 = 1,097,250 m3 (its heads settling onto Dupuit's, h^2 on a
// line, 0.3 mm above the start's: 1,097,251 m3); its change over the run
// less the parameters' 99,750 m3 is its sources and sinks, a few m3.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/whole_run_model.h"

namespace {

using wholerun::Model;
using wholerun::ModelRun;
using wholerun::NamedRow;
using wholerun::Table;

// The number after the label's colon, NaN where the label is missing.
double after(const std::string& text, const std::string& label, size_t from = 0) {
    const size_t at = text.find(label, from);
    if (at == std::string::npos) return std::nan("");
    const size_t colon = text.find(':', at + label.size());
    return colon == std::string::npos ? std::nan("") : std::stod(text.substr(colon + 1, 13));
}

// The time-dependent parameter table of the strip.
Table parameterTable() {
    return Table{WHOLERUNFIELDS::with(WHOLERUNFIELDS::timeDependentParameters(),
                                      {{"HAN", 'N', 8, 2}, {"NE", 'N', 5, 2}, {"S0", 'N', 5, 1}, {"S0EXP", 'N', 3}}),
                 {}};
}

// The row of 11 January 2020 that sets the porosity of cell `is` of row 1,
// layer 1 of the grid `lupe` (blank: the global grid) to 0.3.
NamedRow porosityRow(const std::string& lupe, int is) {
    return {{"DATUM", "20200111"}, {"LUPE", lupe},    {"IS", std::to_string(is)}, {"JZ", "1"},
            {"MG", "1"},           {"ZU", "0.00"},    {"M1", "120.00"},           {"KF1", "1.00"},
            {"KE1", "-4"},         {"HAN", "99.75"},  {"NE", "0.30"},             {"S0", "1.0"},
            {"S0EXP", "-4"}};
}

TEST(ParameterStorage, APorosityRowsWaterIsCountedApartFromTheStepsBalance) {
  for (const bool magnified : {false, true}) {
    SCOPED_TRACE(magnified ? "cell 3 divided into 3 x 1" : "global cells");
    Model m = wholerun::steadyStrip(5);
    if (magnified) wholerun::magnifier(m, "mid", 3, 1, 1, 3, 3);
    for (auto it = m.control.begin(); it != m.control.end(); ++it)
        if (it->keyword == "#statio") {
            m.control.erase(it);
            break;
        }
    const auto head = [](int is) { return 100.0 - 0.1 * (is - 0.5); };
    m.cell = [head](int is, int, int) { return wholerun::aquifer(0.0, 120.0, "1.00", -4, head(is)); };
    wholerun::faceHeads(m, 100.0, 99.5);
    Table parz = parameterTable();
    // A divided cell takes its rows in the magnifier's cells, each a third.
    for (int is = 1; is <= (magnified ? 3 : 1); ++is)
        parz.rows.push_back(porosityRow(magnified ? "1" : "", magnified ? is : 3));
    m.tables["parz"] = parz;
    const ModelRun run =
        wholerun::runModel(m, std::string("parameter_storage_porosity") + (magnified ? "_magnified" : ""));
    ASSERT_EQ(run.status, 0) << run.report();
    const std::string& out = run.console;

    // The row's note: 199,500 m3 before, 299,250 m3 after.
    const double before = 0.2 * head(3) * 1e4, later = 0.3 * head(3) * 1e4;
    EXPECT_NEAR(before, 199500.0, 1e-6);
    EXPECT_NEAR(later, 299250.0, 1e-6);
    const std::regex note(R"(The storage changes from\s+([-0-9.E+]+)\s+to\s+([-0-9.E+]+)\s+m3)");
    // (The last note: the total of the cells the row changed.)
    std::smatch seen;
    bool noted = false;
    for (auto it = std::sregex_iterator(out.begin(), out.end(), note); it != std::sregex_iterator(); ++it) {
        seen = *it;
        noted = true;
    }
    ASSERT_TRUE(noted) << run.report();
    EXPECT_NEAR(std::stod(seen[1].str()), before, 2.0);
    EXPECT_NEAR(std::stod(seen[2].str()), later, 2.0);

    // Every step's storage message: its change is its sources and sinks
    // (the heads settling from their line onto Dupuit's by a few m3),
    // never the row's 99,750 m3.
    int steps = 0;
    for (size_t at = out.find("change in storage per time step"); at != std::string::npos;
         at = out.find("change in storage per time step", at + 1)) {
        ++steps;
        const double change = after(out, "change in storage per time step", at);
        EXPECT_NEAR(change, after(out, "sources and sinks per time step", at), 0.01) << out.substr(at, 300);
        EXPECT_LT(std::fabs(change), 10.0) << out.substr(at, 300);
    }
    EXPECT_GE(steps, 3) << run.report();

    // The run's end: what it stores, the parameters' change apart, and its
    // balance closing without it.
    const size_t end = out.find("per veldra run");
    ASSERT_NE(end, std::string::npos) << run.report();
    const size_t storage = out.rfind("Storage of aquifer at", end);
    ASSERT_NE(storage, std::string::npos) << run.report();
    const double stored = 0.2 * 1e4 * (head(1) + head(2) + head(4) + head(5)) + later;
    EXPECT_NEAR(stored, 1097250.0, 1e-6);
    // The steady heads of the unconfined strip: h^2 on the line between
    // 100^2 and 99.5^2 (Dupuit), some 0.3 mm above the start heads.
    double dupuit = 0.0;
    for (int is = 1; is <= 5; ++is)
        dupuit += (is == 3 ? 0.3 : 0.2) * 1e4 * std::sqrt(1e4 - (1e4 - 99.5 * 99.5) * (is - 0.5) / 5.0);
    EXPECT_NEAR(dupuit, stored, 5.0);
    // (The summary's six digits resolve 10 m3 at this size.)
    EXPECT_NEAR(after(out, "Storage of aquifer at", storage), dupuit, 6.0) << out.substr(storage, 500);
    EXPECT_NEAR(after(out, "change in storage per timedependend parameters", storage), before - later, 6.0)
        << out.substr(storage, 500);
    const double change = after(out, "change in storage per veldra run", storage);
    const double sources = after(out, "sources and sinks per veldra run", storage);
    EXPECT_LT(std::fabs(change), 10.0) << out.substr(storage, 500);
    EXPECT_NEAR(change, sources, 0.05) << out.substr(storage, 500);
  }
}

// A case of a row's cell: the grid of the cell (`lupe`, "" the global
// grid) and its column in the strip's row, the run's exit status and what
// its console says, in this order.
struct CellCase {
    const char* what;
    const char* lupe;
    int is;
    int status;
    std::vector<std::string> said;
};

// The strip of 5 cells with cell 3 divided into three (magnifier "mid"),
// transient; the cell `empty` of the parameter table 0 m thick (0: none).
Model magnifiedStrip(int empty = 0) {
    Model m = wholerun::steadyStrip(5);
    wholerun::magnifier(m, "mid", 3, 1, 1, 3, 3);
    std::erase_if(m.control, [](const auto& row) { return row.keyword == "#statio"; });
    m.cell = [empty](int is, int, int) {
        return wholerun::aquifer(0.0, is == empty ? 0.0 : 120.0, "1.00", -4, 100.0 - 0.1 * (is - 0.5));
    };
    wholerun::faceHeads(m, 100.0, 99.5);
    return m;
}

// What a row on the magnifier's parent cell (cell 3) is refused with, in
// this order: the table, its record and the cell's fields, 5511 and the
// magnifier's cells to give it to; then the texts after.
std::vector<std::string> parentRefusal(const std::string& table, int record, const std::vector<std::string>& after) {
    std::vector<std::string> said = {
        "Table " + table + ", record " + std::to_string(record) + ", field IS, JZ, MG:", "Message 5511 in INPUT",
        "The cell of column    3, row    1, layer    1 of the global", "grid is the parent of magnifier mid      (   1)",
        "Allowed: lupe 1, is 1 to 3, jz 1, mg 1 (the magnifier's cells of this cell)."};
    said.insert(said.end(), after.begin(), after.end());
    return said;
}

// The texts in the run's console, in their order.
void saidInOrder(const ModelRun& run, const std::vector<std::string>& said) {
    size_t at = 0;
    for (const std::string& text : said) {
        at = run.console.find(text, at);
        ASSERT_NE(at, std::string::npos) << text << "\n" << run.console;
    }
}

// A row of the table names a cell that has a finite volume: a global cell
// that a magnifier divides has none (its volumes are the magnifier's), and
// its row is refused at the input naming the table, the row, the cell's
// fields and the magnifier's cells to give it to; a row on the magnifier's
// own cells runs, and so does a row on a cell that the parameter table
// leaves inactive (cell 4 of the strip, 0 m thick), which the row makes
// 120 m thick: the cell has a volume from the start. No row reaches the
// build without a volume (PAVIER 60).
TEST(ParameterStorage, ARowNamesACellWithAVolume) {
    const CellCase cases[] = {
        {"the magnifier's parent", "", 3, 1, parentRefusal("wrunparz.dbf", 1, {"Message   45 in INPUT"})},
        {"a cell of the magnifier", "1", 2, 0, {}},
        {"a cell the parameter table leaves inactive", "", 4, 0, {}},
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        const bool inactive = c.is == 4;
        Model m = magnifiedStrip(inactive ? 4 : 0);
        Table parz = parameterTable();
        parz.rows.push_back(porosityRow(c.lupe, c.is));
        m.tables["parz"] = parz;
        const ModelRun run = wholerun::runModel(m, "parameter_row_cells");
        EXPECT_EQ(run.status, c.status) << run.report();
        saidInOrder(run, c.said);
        EXPECT_EQ(run.console.find("Message   60 in PAVIER"), std::string::npos) << run.console;
    }
}

// A row of the time-dependent terrain table names a cell with a finite
// volume, as a row of the parameter table does: on a global cell that a
// magnifier divides (cell 3 of the strip, divided into three) its rows, the
// cell's first (record 3) and its change of 11 January (record 6), are
// refused at the input with 5511, each naming the table, its record, the
// cell's fields and the magnifier's cells to give it to, and no row reaches
// the build (PAVIER 60). A change of 11 January on a cell of the magnifier
// (lupe 1, is 2) or on a global cell the magnifier leaves (is 4) runs: the
// table gives every cell a ground of 120 m at the start, the changed cell
// 121 m from 11 January, so that at the end the cell's GEL is 121 m and its
// depth to water GWFA 121 m less its head; every other cell keeps 120 m.
TEST(ParameterStorage, ATerrainRowNamesACellWithAVolume) {
    const CellCase cases[] = {
        {"the magnifier's parent", "", 3, 1,
         parentRefusal("wrunterr.dbf", 3,
                       {"Table wrunterr.dbf, record 6, field IS, JZ, MG:", "Message 5511 in INPUT",
                        "Message   45 in INPUT"})},
        {"a cell of the magnifier", "1", 2, 0, {}},
        {"a global cell the magnifier leaves", "", 4, 0, {}},
    };
    const auto row = [](const char* date, const std::string& lupe, int is, const char* gel) {
        return NamedRow{{"DATUM", date}, {"LUPE", lupe}, {"IS", std::to_string(is)}, {"JZ", "1"},
                        {"MG", "1"},     {"GEL", gel},   {"IGWF", "1"}};
    };
    for (const CellCase& c : cases) {
        SCOPED_TRACE(c.what);
        Model m = magnifiedStrip();
        m.control.push_back({"#terrai", "r"});
        m.control.push_back({"#gwfi", "r"});
        const bool parent = c.status != 0;
        // The global rows first, then the magnifier's (in a valid table the
        // magnifier's cells take their start from rows of their own).
        Table terrain{WHOLERUNFIELDS::terrainTable(dbtest::Field{"DATUM", 'D', 8}), {}};
        for (int is = 1; is <= 5; ++is)
            if (parent || is != 3) terrain.rows.push_back(row("20200101", "", is, "120.00"));
        if (std::string(c.lupe).empty()) terrain.rows.push_back(row("20200111", "", c.is, "121.00"));
        if (!parent)
            for (int is = 1; is <= 3; ++is) terrain.rows.push_back(row("20200101", "1", is, "120.00"));
        if (!std::string(c.lupe).empty()) terrain.rows.push_back(row("20200111", c.lupe, c.is, "121.00"));
        m.tables["terr"] = terrain;
        Table functions{{{"IGWF", 'N', 6}}, {{{"IGWF", "1"}}}};
        for (int k = 1; k <= 7; ++k) {
            functions.fields.push_back({"F" + std::to_string(k), 'N', 6, 2});
            functions.rows[0]["F" + std::to_string(k)] = std::to_string(10 * k) + ".00";
        }
        for (int k = 1; k <= 7; ++k) {
            functions.fields.push_back({"G" + std::to_string(k), 'N', 8, 2});
            functions.rows[0]["G" + std::to_string(k)] = "0.00";
        }
        functions.fields.push_back({"RDF", 'N', 6, 2});
        functions.fields.push_back({"COM", 'C', 20});
        m.tables["gwfi"] = functions;
        const ModelRun run = wholerun::runModel(m, "terrain_row_cells");
        ASSERT_EQ(run.status, c.status) << run.report();
        EXPECT_EQ(run.console.find("Message   60 in PAVIER"), std::string::npos) << run.console;
        saidInOrder(run, c.said);
        if (parent) continue;
        // The grounds at the end: 121 m in the changed cell, 120 m elsewhere.
        const std::string changed = std::string(c.lupe).empty() ? "res0" : "res1";
        for (const auto& [table, columns] : {std::pair<std::string, int>{"res0", 5}, {"res1", 3}})
            for (int is = 1; is <= columns; ++is) {
                if (table == "res0" && is == 3) continue;  // the magnifier's cells hold it
                SCOPED_TRACE(table + " cell " + std::to_string(is));
                const wholerun::Record r = run.cell("202002.01", is, 1, 1, table);
                const double ground = table == changed && is == c.is ? 121.0 : 120.0;
                EXPECT_NEAR(wholerun::ModelRun::number(r, "GEL"), ground, 0.005);
                EXPECT_NEAR(wholerun::ModelRun::number(r, "GWFA"), ground - wholerun::ModelRun::number(r, "H"),
                            0.011);
            }
    }
}

}  // namespace
