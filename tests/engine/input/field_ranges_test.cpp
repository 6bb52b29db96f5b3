// The ranges of the input tables' fields as a reader checks a row against
// them, and the place that an input warning names: each case a row of a
// table read through the common reading, with the values at and beyond the
// edges of what the fields mean.
#include "engine/input/field_ranges.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

// A row of a table and what its check gives: whether every value lies in
// its range, and the field and value the warning shows ("" none).
struct RangeCase {
    const char* what;
    std::vector<std::string> row;  // the values of the table's fields before its comment
    bool holds;
    const char* named;
};

class FieldRangesTest : public InputFixture {
  protected:
    // Writes each case's row as the one row of a table of the fields,
    // requests them (request) and checks the row against the parameter
    // tables' ranges (aliases: the entries of renamed slots): the silent
    // test and the check agree, only the check speaks (INPUT 3040, naming
    // the table and the record) and it names what the case says.
    void checkRows(const std::vector<dbtest::Field>& fields, const std::function<void(InputTable&)>& request,
                   std::initializer_list<std::pair<int32_t, std::string_view>> aliases,
                   std::span<const RangeCase> cases) {
        for (const RangeCase& c : cases) {
            SCOPED_TRACE(c.what);
            ERRORLOGMOD::reset();
            console_.clear();
            resetInputWarnings();
            std::vector<std::string> row = c.row;
            row.push_back("row");
            writeTable(data("demopar0.dbf"), fields, {row});
            InputTable t = tableAt("readtest", data("demopar0.dbf").string(), "demopar0.dbf", false);
            request(t);
            const FIELDRANGES::RangePlan plan(FIELDRANGES::kParameters, t.fields, aliases);
            bool holds = false, checked = false;
            int32_t status = 0;
            READTABLE(
                t,
                [&](int32_t, int32_t& st) {
                    holds = plan.holds(DBASE::REQUEST);
                    checked = plan.check(DBASE::REQUEST, st);
                },
                status);
            EXPECT_LE(status, 0) << output();
            EXPECT_EQ(holds, checked);
            EXPECT_EQ(holds, c.holds) << output();
            EXPECT_EQ(output().find("Message 3040 in INPUT") != std::string::npos, !c.holds) << output();
            if (*c.named != '\0') {
                EXPECT_NE(output().find(c.named), std::string::npos) << output();
            }
            if (!c.holds) {
                EXPECT_NE(output().find("Table demopar0.dbf, record 1:"), std::string::npos) << output();
            }
        }
    }
};

TEST_F(FieldRangesTest, ValuesAtTheEdgesPassAndBeyondThemAreNamed) {
    // kf1, ke1, gwr, s0, s0e, nt, hstart; "hstart" stands for the head
    // field.
    const RangeCase cases[] = {
        {"blank fields give no values", {"", "", "", "", "", "", ""}, true, ""},
        // Conductivity above 0 and within single precision, as mantissa
        // times its power: a lake of cells of 1,000 m/s, a cell without flow
        // of 1e-25 or 1e-30 m/s.
        {"conductivity of 1000 m/s", {"999.99", "0", "", "", "", "", ""}, true, ""},
        {"conductivity of 1e37 m/s", {"1", "37", "", "", "", "", ""}, true, ""},
        // A value beyond single precision is shown as it is, beside the
        // range (whose end is 3.4e38, not a rounded 3e38).
        {"conductivity beyond single precision",
         {"999.99", "38", "", "", "", "", ""},
         false,
         "KF1       : the value  9.99990E+40 lies outside"},
        {"conductivity at its highest", {"3.4", "38", "", "", "", "", ""}, true, ""},
        {"conductivity just above its highest",
         {"3.41", "38", "", "", "", "", ""},
         false,
         "1.20000E-38 to  3.40000E+38"},
        {"conductivity of 1e-25 m/s", {"1", "-25", "", "", "", "", ""}, true, ""},
        {"conductivity of 1e-30 m/s", {"1", "-30", "", "", "", "", ""}, true, ""},
        // The lowest is 1.2e-38, the round value above the smallest normal
        // single (1.18e-38): 1e-38 is none a single holds.
        {"conductivity at its lowest", {"1.2", "-38", "", "", "", "", ""}, true, ""},
        {"conductivity of 1e-38 m/s",
         {"1", "-38", "", "", "", "", ""},
         false,
         "KF1       : the value  1.00000E-38 lies outside"},
        {"conductivity near its lowest", {"1.19", "-38", "", "", "", "", ""}, false, "KF1"},
        {"conductivity of 5e-39 m/s",
         {"0.5", "-38", "", "", "", "", ""},
         false,
         "KF1       : the value  5.00000E-39"},
        {"negative conductivity",
         {"-1", "-4", "", "", "", "", ""},
         false,
         "KF1       : the value -1.00000E-04"},
        {"a power of -99 without a conductivity",
         {"0", "-99", "", "", "", "", ""},
         false,
         "KE1       : the value -9.90000E+01"},
        // A power beyond single precision is named in its own field alone.
        {"power of 99", {"2", "99", "", "", "", "", ""}, false, "KE1       : the value  9.90000E+01"},
        // Recharge -100,000 to 100,000 (1e-9 m/s): a pit lake's cells that
        // lose 999 or more, a recharge basin of 20,000.
        {"recharge of -999", {"", "", "-999", "", "", "", ""}, true, ""},
        {"recharge of 20000", {"", "", "20000", "", "", "", ""}, true, ""},
        {"recharge at its lowest", {"", "", "-100000", "", "", "", ""}, true, ""},
        {"recharge below it", {"", "", "-100000.1", "", "", "", ""}, false, "GWR"},
        {"recharge of -1e6",
         {"", "", "-1000000", "", "", "", ""},
         false,
         "GWR       : the value -1.00000E+06"},
        {"recharge at its highest", {"", "", "100000", "", "", "", ""}, true, ""},
        {"recharge above it", {"", "", "100000.1", "", "", "", ""}, false, "GWR"},
        // Storage 0 to 1 as s0 times 10^s0e (the power under its name of the
        // extended table).
        {"storage 3e-5", {"", "", "", "3", "-5", "", ""}, true, ""},
        {"storage 5", {"", "", "", "5", "", "", ""}, false, "S0        : the value  5.00000E+00"},
        {"storage 5 at power -1", {"", "", "", "5", "-1", "", ""}, true, ""},
        // Transport porosity: 0 is none, above 1 none has.
        {"no transport porosity", {"", "", "", "", "", "0", ""}, true, ""},
        {"transport porosity of a fractured rock", {"", "", "", "", "", "0.0000001", ""}, true, ""},
        {"transport porosity of 1", {"", "", "", "", "", "1", ""}, true, ""},
        {"negative transport porosity", {"", "", "", "", "", "-0.1", ""}, false, "NT"},
        {"transport porosity 1.5",
         {"", "", "", "", "", "1.5", ""},
         false,
         "NT        : the value  1.50000E+00"},
        // The head under the name that the run gives its field.
        {"head 1000 km up", {"", "", "", "", "", "", "1000000"}, false, "HSTART    : the value  1.00000E+06"},
        {"head at 100 km", {"", "", "", "", "", "", "100000"}, true, ""},
        {"head of a deep mine", {"", "", "", "", "", "", "-1200"}, true, ""},
    };
    checkRows(
        kFields,
        [](InputTable& t) {
            REQUESTFIELDS(t, {{"kf1", kFieldReal, true},
                              {"ke1", kFieldInteger, false},
                              {"gwr", kFieldReal, false},
                              {"s0", kFieldReal, false},
                              {"s0e", kFieldInteger, false},
                              {"nt", kFieldReal, false},
                              {"hstart", kFieldReal, false},
                              {"com", kFieldText, false}});
        },
        {{7, "han"}}, cases);
}

// The fields of the extended table beside those: the direction factors
// (the one barrier of its cells), the leakage, the thickness and the first
// concentration, each at the valid extremes next to what is refused.
TEST_F(FieldRangesTest, TheExtendedTableTakesBarriersLakesAndBrines) {
    const std::vector<dbtest::Field> fields = {
        {"M1", 'N', 10, 2}, {"STX", 'N', 8, 2},     {"STXE", 'N', 4},    {"LEAK", 'N', 8, 2},
        {"LEAKE", 'N', 4},  {"MIG1AN", 'N', 12, 2}, {"MIG1EAN", 'N', 4}, {"COM", 'C', 10}};
    const RangeCase cases[] = {
        // m1, stx, stxe, leak, leake, mig1an, mig1ean
        {"a sealing wall of 1e-7", {"", "1", "-7", "", "", "", ""}, true, ""},
        {"a sealing wall of 1e-9", {"", "1", "-9", "", "", "", ""}, true, ""},
        {"a sealing wall of 1e-20", {"", "1", "-20", "", "", "", ""}, true, ""},
        {"a factor of a million", {"", "1", "6", "", "", "", ""}, true, ""},
        // A wall at the lowest factor, 1.2e-38; 1e-38, which no normal single
        // holds and the engine would take as 0 (no wall), is refused with
        // its value; a conduit up to 1e8, beyond which the solution of the
        // heads no longer resolves the connection.
        {"a wall at the lowest factor", {"", "1.2", "-38", "", "", "", ""}, true, ""},
        {"a factor of 1e-38",
         {"", "1", "-38", "", "", "", ""},
         false,
         "STX       : the value  1.00000E-38 lies outside"},
        {"a factor below single precision", {"", "0.5", "-38", "", "", "", ""}, false, "STX"},
        {"a factor of 1e8", {"", "1", "8", "", "", "", ""}, true, ""},
        {"a factor above 1e8", {"", "1.01", "8", "", "", "", ""}, false, "1.20000E-38 to  1.00000E+08"},
        {"a negative factor", {"", "-1", "", "", "", "", ""}, false, "STX       : the value -1.00000E+00"},
        {"a leakage of 100 1/s", {"", "", "", "100", "", "", ""}, true, ""},
        {"a leakage of 1e10 1/s", {"", "", "", "1", "10", "", ""}, true, ""},
        // Within the powers its reader takes, -18 to 18.
        {"a leakage at its lowest", {"", "", "", "1", "-18", "", ""}, true, ""},
        {"a leakage below it", {"", "", "", "0.99", "-18", "", ""}, false, "LEAK"},
        {"a leakage at its highest", {"", "", "", "1", "18", "", ""}, true, ""},
        {"a leakage above it", {"", "", "", "1.01", "18", "", ""}, false, "1.00000E-18 to  1.00000E+18"},
        {"a negative leakage", {"", "", "", "-1", "-5", "", ""}, false, "LEAK      : the value -1.00000E-05"},
        {"a layer 1,500 m thick", {"1500", "", "", "", "", "", ""}, true, ""},
        {"a layer 100 km thick", {"100000", "", "", "", "", "", ""}, true, ""},
        {"a layer 200 km thick", {"200000", "", "", "", "", "", ""}, false, "M1"},
        {"a brine of 300 g/l in mg/l", {"", "", "", "", "", "300000", ""}, true, ""},
        {"a brine in ug/l", {"", "", "", "", "", "3", "8"}, true, ""},
        {"more than the densest matter", {"", "", "", "", "", "1", "16"}, false, "MIG1AN"},
        {"a negative concentration", {"", "", "", "", "", "-1", ""}, false, "MIG1AN"},
    };
    checkRows(
        fields,
        [](InputTable& t) {
            REQUESTFIELDS(t, {{"m1", kFieldReal, false},
                              {"stx", kFieldReal, false},
                              {"stxe", kFieldInteger, false},
                              {"leak", kFieldReal, false},
                              {"leake", kFieldInteger, false},
                              {"mig1an", kFieldReal, false},
                              {"mig1ean", kFieldInteger, false},
                              {"com", kFieldText, false}});
        },
        {}, cases);
}

// The porosities: the effective one from 0.001, the least the model build
// holds (0 takes it from kf), the storage porosity above 0; both up to 1.
TEST_F(FieldRangesTest, TheEffectivePorosityStartsAtTheLeastTheBuildHolds) {
    const std::vector<dbtest::Field> fields = {{"NE", 'N', 12, 6}, {"NS", 'N', 12, 9}, {"COM", 'C', 10}};
    const RangeCase cases[] = {
        // ne, ns
        {"a porosity from kf", {"0", "0"}, true, ""},
        {"an effective porosity at its lowest", {"0.001", ""}, true, ""},
        {"an effective porosity below it",
         {"0.000999", ""},
         false,
         "NE        : the value  9.99000E-04 lies outside"},
        {"an effective porosity of 1", {"1", ""}, true, ""},
        {"an effective porosity above 1", {"1.000001", ""}, false, "1.00000E-03 to  1.00000E+00"},
        {"a negative effective porosity", {"-0.2", ""}, false, "NE"},
        {"a storage porosity of a fractured rock", {"", "0.000000001"}, true, ""},
        {"a storage porosity of 1", {"", "1"}, true, ""},
        {"a storage porosity above 1", {"", "1.000001"}, false, "NS"},
    };
    checkRows(
        fields,
        [](InputTable& t) {
            REQUESTFIELDS(t, {{"ne", kFieldReal, false}, {"ns", kFieldReal, false}, {"com", kFieldText, false}});
        },
        {}, cases);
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
