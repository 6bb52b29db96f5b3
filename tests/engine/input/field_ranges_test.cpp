// The ranges of the input tables' fields as a reader checks a row against
// them, and the place that an input warning names: each case a row of a
// table read through the common reading, with the values at and beyond the
// edges of what the fields mean.
#include <cmath>
#include <string>
#include <vector>

#include "engine/input/field_ranges.h"
#include "engine/input/subinp_reader.h"
#include "foundation/base/routine.h"
#include "foundation/register/model_spool.h"
#include "tests/support/input_fixture.h"

namespace {

using projecttest::writeTable;

// A parameter table with a conductivity and its power, recharge, storage
// with its power under either name, the transport porosity and an
// alternative head field.
const std::vector<dbtest::Field> kFields = {{"KF1", 'N', 10, 3}, {"KE1", 'N', 4},  {"GWR", 'N', 10, 1},
                                            {"S0", 'N', 6, 1},   {"S0E", 'N', 4},  {"NT", 'N', 6, 2},
                                            {"HSTART", 'N', 12, 2}, {"COM", 'C', 10}};

class FieldRangesTest : public InputFixture {
  protected:
    // Reads the table's one row and checks it against the parameter
    // table's ranges, "hstart" standing for the head field; true when every
    // value lies in its range.
    bool rowHolds(const std::vector<std::string>& row, bool& shown) {
        writeTable(data("demopar0.dbf"), kFields, {row});
        InputTable t = tableAt("readtest", data("demopar0.dbf").string(), "demopar0.dbf", false);
        REQUESTFIELDS(t, {{"kf1", kFieldReal, true},
                          {"ke1", kFieldInteger, false},
                          {"gwr", kFieldReal, false},
                          {"s0", kFieldReal, false},
                          {"s0e", kFieldInteger, false},
                          {"nt", kFieldReal, false},
                          {"hstart", kFieldReal, false},
                          {"com", kFieldText, false}});
        const FIELDRANGES::RangePlan plan(FIELDRANGES::kParameters, t.fields, {{7, "han"}});
        bool holds = false;
        bool checked = false;
        int32_t status = 0;
        READTABLE(
            t,
            [&](int32_t, int32_t& st) {
                holds = plan.holds(DBASE::REQUEST);
                checked = plan.check(DBASE::REQUEST, st);
            },
            status);
        EXPECT_LE(status, 0) << output();
        // The silent test and the check agree, and only the check speaks.
        EXPECT_EQ(holds, checked);
        shown = output().find("Message 3040 in INPUT") != std::string::npos;
        return holds;
    }
};

TEST_F(FieldRangesTest, ValuesAtTheEdgesPassAndBeyondThemAreNamed) {
    struct Case {
        const char* what;
        std::vector<std::string> row;  // kf1, ke1, gwr, s0, s0e, nt, hstart
        bool holds;
        const char* named;  // the field and value the warning shows, "" none
    };
    const Case cases[] = {
        {"blank fields give no values", {"", "", "", "", "", "", ""}, true, ""},
        // Conductivity 1e-20 to 100 m/s, as mantissa times its power.
        {"conductivity at its highest", {"100", "0", "", "", "", "", ""}, true, ""},
        {"conductivity of 1000 m/s", {"999.99", "0", "", "", "", "", ""}, false, "KF1       : the value  9.99990E+02"},
        {"conductivity near its lowest", {"1.01", "-20", "", "", "", "", ""}, true, ""},
        {"conductivity of 5e-21 m/s", {"0.5", "-20", "", "", "", "", ""}, false, "KF1       : the value  5.00000E-21"},
        {"negative conductivity", {"-1", "-4", "", "", "", "", ""}, false, "KF1       : the value -1.00000E-04"},
        {"a power of -99 without a conductivity", {"0", "-99", "", "", "", "", ""}, false, "KE1       : the value -9.90000E+01"},
        // A power beyond single precision is named in its own field alone.
        {"power of 99", {"2", "99", "", "", "", "", ""}, false, "KE1       : the value  9.90000E+01"},
        // Recharge -1,000 to 100,000 (1e-9 m/s).
        {"recharge at its lowest", {"", "", "-1000", "", "", "", ""}, true, ""},
        {"recharge of -1e6", {"", "", "-1000000", "", "", "", ""}, false, "GWR       : the value -1.00000E+06"},
        {"recharge at its highest", {"", "", "100000", "", "", "", ""}, true, ""},
        {"recharge above it", {"", "", "100000.1", "", "", "", ""}, false, "GWR"},
        // Storage 0 to 1 as s0 times 10^s0e (the power under its name of the
        // extended table).
        {"storage 3e-5", {"", "", "", "3", "-5", "", ""}, true, ""},
        {"storage 5", {"", "", "", "5", "", "", ""}, false, "S0        : the value  5.00000E+00"},
        {"storage 5 at power -1", {"", "", "", "5", "-1", "", ""}, true, ""},
        // Transport porosity: 0 is none, above 1 none has.
        {"no transport porosity", {"", "", "", "", "", "0", ""}, true, ""},
        {"transport porosity 1.5", {"", "", "", "", "", "1.5", ""}, false, "NT        : the value  1.50000E+00"},
        // The head under the name that the run gives its field.
        {"head 1000 km up", {"", "", "", "", "", "", "1000000"}, false, "HSTART    : the value  1.00000E+06"},
        {"head at 100 km", {"", "", "", "", "", "", "100000"}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ERRORLOGMOD::reset();
        console_.clear();
        resetInputWarnings();
        std::vector<std::string> row = c.row;
        row.push_back("row");
        bool shown = false;
        EXPECT_EQ(rowHolds(row, shown), c.holds) << output();
        EXPECT_EQ(shown, !c.holds) << output();
        if (*c.named != '\0') {
            EXPECT_NE(output().find(c.named), std::string::npos) << output();
        }
        // Each warning names the table and the record.
        if (!c.holds) {
            EXPECT_NE(output().find("Table demopar0.dbf, record 1:"), std::string::npos) << output();
        }
    }
}

TEST_F(FieldRangesTest, APowerClampedByItsReaderGivesTheValueItTakes) {
    // A rate limit's power is taken within +-25: 1 x 10^99 is a limit of
    // 10^25, one that stands for none; a mantissa of 2e7 then gives 2e32.
    const FIELDRANGES::Entry& qmax = FIELDRANGES::entryOf(FIELDRANGES::kBoundaryNodes, "qmax");
    EXPECT_EQ(qmax.clamp, 25);
    writeTable(data("demorast.dbf"), {{"QMAX", 'N', 12, 1}, {"QMAXE", 'N', 4}, {"COM", 'C', 4}},
               {{"1", "99", ""}, {"20000000", "25", ""}});
    InputTable t = tableAt("readtest", data("demorast.dbf").string(), "demorast.dbf", false);
    REQUESTFIELDS(t, {{"qmax", kFieldReal, true}, {"qmaxe", kFieldInteger, false}, {"com", kFieldText, false}});
    const FIELDRANGES::RangePlan plan(FIELDRANGES::kBoundaryNodes, t.fields);
    std::vector<bool> holds;
    int32_t status = 0;
    READTABLE(t, [&](int32_t, int32_t&) { holds.push_back(plan.holds(DBASE::REQUEST)); }, status);
    EXPECT_EQ(holds, (std::vector<bool>{true, false}));
}

TEST_F(FieldRangesTest, ThePlaceOfAWarning) {
    // A row of a table, the table as a whole, a keyword's entry, nothing.
    const int32_t language = INSTALL.language;
    INSTALL.language = 1;
    PLACETABLE("exampar0.dbf", 1234);
    EXPECT_EQ(placeLine("kf1"), "Table exampar0.dbf, record 1234, field KF1:");
    EXPECT_EQ(placeLine({}, "."), "Table exampar0.dbf, record 1234.");
    PLACETABLE("exampar0.dbf", 0);
    EXPECT_EQ(placeLine({}), "Table exampar0.dbf:");
    MODEL_SPOOL.modelName = "example";
    PLACEKEYWORD("#dtmax  ", 6);
    EXPECT_EQ(placeLine({}), "Keyword #dtmax (record 6 of example.dbf):");
    INSTALL.language = 2;
    EXPECT_EQ(placeLine("real"), "Schl\xFCsselwort #dtmax (Satz 6 von example.dbf), Feld REAL:");
    PLACETABLE("exampar0.dbf", 7);
    EXPECT_EQ(placeLine("is"), "Tabelle exampar0.dbf, Satz 7, Feld IS:");
    INSTALL.language = language;
    INPUTPLACE() = InputPlace{};
    EXPECT_EQ(placeLine("is"), "");
}

}  // namespace
