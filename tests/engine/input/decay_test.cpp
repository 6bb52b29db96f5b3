// The concentration-dependent decay table: relations per decay class and
// component, their order, units and powers of ten, and every faulty relation
// named before the run stops.
#include <filesystem>

#include "foundation/collections/modliste.h"
#include "transport_fixture.h"

namespace {

namespace fs = std::filesystem;
using projecttest::writeTable;
using namespace TYPEDLISTMODULE;

// Rows in the tests follow this column order and may stop early: {"1", "1", "30", "3"} gives
// class, component, concentration and rate, with no exponent or comment. The rate read is LAMBDA
// times ten to the power LAMBDAE, so 2 with -6 becomes 2.0e-6.
const std::vector<dbtest::Field> kDecay = {{"LAMBCN", 'N', 12},    {"MIGNR", 'N', 3},   {"KONZ", 'N', 10, 3},
                                           {"LAMBDA", 'N', 10, 4}, {"LAMBDAE", 'N', 3}, {"COM", 'C', 10}};
// Without LAMBCN the first value of a row is the component, not the class.
const std::vector<dbtest::Field> kDecayWithoutClass = {
    {"MIGNR", 'N', 3}, {"KONZ", 'N', 10, 3}, {"LAMBDA", 'N', 10, 4}, {"LAMBDAE", 'N', 3}, {"COM", 'C', 10}};

// Equality is exact on both floats, which suits values stored as given. Converted values are
// compared with EXPECT_FLOAT_EQ instead.
struct Point {
    float concentration, rate;
    bool operator==(const Point&) const = default;
};
using Relation = std::vector<Point>;

// Has to stay in the namespace of Point, where GoogleTest finds it by argument-dependent lookup
// and prints failed relations readably.
std::ostream& operator<<(std::ostream& out, const Point& p) {
    return out << "(" << p.concentration << ", " << p.rate << ")";
}

// Tests write a table, read it through READLAMBC and inspect the global MIGDATA::lambdac. The
// status tells the outcomes apart: 0 for success, -1 for refused contents or a refused keyword,
// positive when the table cannot be opened.
class DecayTable : public TransportFixture {
  protected:
    int32_t read(int32_t components, const std::vector<dbtest::Field>& fields,
                 const std::vector<std::vector<std::string>>& rows) {
        writeTable(data("demolamc.dbf"), fields, rows);
        return read(components);
    }
    // Reads whatever is on disk, so a test can call it without writing a table first. The
    // qualified call is needed because the overloads here hide the read of the base class.
    int32_t read(int32_t components) { return TransportFixture::read(READLAMBC, "#lamc", "demolamc.dbf", components); }
    // The relation of class n and component i.
    static Relation relation(int32_t n, int32_t i) {
        // Class comes first, component second, both counted from 1.
        const MIGDATA::T_LAMBDAC& r = MIGDATA::lambdac.at(n, i);
        Relation points;
        // The length of the concentration list also bounds the rates, so the two lists must run in
        // parallel.
        for (int32_t k = 1; k <= LENGTH_REAL(r.konzlist); ++k)
            points.push_back({ITEM_REAL(r.konzlist, k), ITEM_REAL(r.lambdalist, k)});
        return points;
    }
};

// Class 1, component 1 gets its points from class entries "1", blank and "0", given as 30, 10, 20
// and expected as 10, 20, 30. The last row, marked "muster" in COM, must not appear: its point
// (99, 9) is missing from the expected relation.
TEST_F(DecayTable, RelationsPerClassAndComponent) {
    const int32_t status = read(2, kDecay,
                                {{"1", "1", "30", "3"},
                                 {"", "1", "10", "1"},
                                 {"0", "1", "20", "2"},
                                 {"-4", "2", "1", "5"},
                                 {"2", "1", "5", "7"},
                                 {"2", "1", "50", "8"},
                                 {"1", "2", "2", "6"},
                                 {"2", "2", "1", "1"},
                                 {"2", "2", "3", "2"},
                                 {"1", "1", "99", "9", "", "muster"}});
    EXPECT_EQ(status, 0) << output();
    ASSERT_TRUE(MIGDATA::lambdac.allocated);
    EXPECT_EQ(MIGDATA::lambdac.classes, 2);
    EXPECT_EQ(MIGDATA::lambdac.components, 2);
    // Class 0, negative or blank is class 1; points sorted by concentration.
    EXPECT_EQ(relation(1, 1), (Relation{{10, 1}, {20, 2}, {30, 3}}));
    // The point at 1 comes from the row of class -4, the one at 2 from class 1.
    EXPECT_EQ(relation(1, 2), (Relation{{1, 5}, {2, 6}}));
    EXPECT_EQ(relation(2, 1), (Relation{{5, 7}, {50, 8}}));
    EXPECT_EQ(relation(2, 2), (Relation{{1, 1}, {3, 2}}));
    // The lists are cut to their length.
    EXPECT_EQ(CAPACITY_REAL(MIGDATA::lambdac.at(1, 1).konzlist), 3);
    EXPECT_EQ(CAPACITY_REAL(MIGDATA::lambdac.at(1, 1).lambdalist), 3);
    EXPECT_EQ(inputWarningCount(), 0);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

TEST_F(DecayTable, TableWithoutClassFieldHasOneClass) {
    EXPECT_EQ(read(1, kDecayWithoutClass, {{"1", "2", "0.1"}, {"1", "1", "0.2"}}), 0) << output();
    EXPECT_EQ(MIGDATA::lambdac.classes, 1);
    EXPECT_EQ(relation(1, 1), (Relation{{1, 0.2f}, {2, 0.1f}}));
}

TEST_F(DecayTable, UnitsAndPowersOfTen) {
    // Must be set before the read, which converts with it: 5 mg/l becomes 0.005 and 10 mg/l
    // becomes 0.01. Minus signs on concentration and rate are dropped, and a blank exponent leaves
    // the rate 3 unscaled.
    SPOOL_DENSITY_UNIT = 3;  // mg/l
    EXPECT_EQ(read(1, kDecay, {{"1", "1", "-5", "2", "-6"}, {"1", "1", "10", "-3", ""}}), 0) << output();
    const Relation r = relation(1, 1);
    // Stops the test here on a wrong size, since the lines below index both points.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FLOAT_EQ(r[0].concentration, 0.005f);
    EXPECT_FLOAT_EQ(r[0].rate, 2.0e-6f);
    EXPECT_FLOAT_EQ(r[1].concentration, 0.01f);
    EXPECT_FLOAT_EQ(r[1].rate, 3.0f);
}

TEST_F(DecayTable, EveryFaultyRelationIsNamed) {
    struct Case {
        const char* what;
        int32_t components;
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> messages;  // in order
    };
    // A gap in the classes gives one message per component, with the class in parentheses: classes
    // 1 and 3 with two components yield "(2)" twice. In the next case components 0 and 2 fall
    // outside a count of 1, so class 2 exists but has no points. The last case shows that checking
    // goes on after the first fault.
    const Case cases[] = {
        {"equal concentrations",
         1,
         {{"1", "1", "10", "1"}, {"1", "1", "10", "2"}, {"1", "1", "20", "3"}},
         {"Concentration for MigNr   1 is not increased monotonously"}},
        {"one point",
         2,
         {{"1", "1", "10", "1"}, {"1", "1", "20", "2"}, {"1", "2", "10", "1"}},
         {"At least 2 entries must be defined for MigNr   2"}},
        {"classes 1 and 3 only",
         2,
         {{"1", "1", "1", "1"},
          {"1", "1", "2", "1"},
          {"1", "2", "1", "1"},
          {"1", "2", "2", "1"},
          {"3", "1", "1", "1"},
          {"3", "1", "2", "1"},
          {"3", "2", "1", "1"},
          {"3", "2", "2", "1"}},
         {"The entry for Lambdacn is mssing at MigNr 1 (2)",
          "The entry for Lambdacn is mssing at MigNr 2 (2)"}},
        {"component out of range leaves its class empty",
         1,
         {{"1", "1", "1", "1"}, {"1", "1", "2", "1"}, {"2", "0", "1", "1"}, {"2", "2", "2", "1"}},
         {"The entry for Lambdacn is mssing at MigNr 1 (2)"}},
        {"several faults of one table",
         2,
         {{"1", "1", "5", "1"}, {"1", "1", "5", "1"}, {"1", "2", "1", "1"}},
         {"Concentration for MigNr   1 is not increased", "At least 2 entries must be defined for MigNr   2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read(c.components, kDecay, c.rows), -1) << c.what << output();
        size_t at = 0;
        for (const std::string& m : c.messages) {
            // Searching from the previous hit checks the order of the messages. After a miss the
            // position is npos, so later searches of the case miss too.
            at = output().find(m, at);
            EXPECT_NE(at, std::string::npos) << c.what << ": " << m << output();
        }
        // Catches additional errors that the searches above would not notice.
        EXPECT_EQ(occurrences("Error:"), c.messages.size()) << c.what << output();
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
}

// Both stray rows belong to class 1, which still has two valid points. In a class with no other
// rows the same omission ends in the missing-entry error tested above.
TEST_F(DecayTable, ComponentOutOfRangeIsPassedOverSilently) {
    EXPECT_EQ(read(1, kDecay, {{"1", "1", "1", "1"}, {"1", "1", "2", "1"}, {"1", "0", "3", "1"}, {"1", "2", "4", "1"}}),
              0)
        << output();
    EXPECT_EQ(relation(1, 1), (Relation{{1, 1}, {2, 1}}));
}

TEST_F(DecayTable, ClassBeyondTheTableIsRefused) {
    // A class number larger than the table's record count cannot have its
    // relations; the row is refused instead of asking for that many classes.
    EXPECT_EQ(read(1, kDecay, {{"1", "1", "1", "1"}, {"1", "1", "2", "1"}, {"2000000000", "1", "3", "1"}}), -1);
    // Three records cannot hold class 2000000000. The number still fits into int32_t, so it is the
    // comparison with the record count that refuses it, not an overflow. The points read from the
    // other rows remain in place.
    EXPECT_EQ(shown(525), 1u) << output();
    EXPECT_EQ(MIGDATA::lambdac.classes, 1);
    EXPECT_EQ(relation(1, 1), (Relation{{1, 1}, {2, 1}}));
}

TEST_F(DecayTable, ConstantDecayRatesRefuseTheTable) {
    int32_t index = 0;
    int32_t status = 0;
    // Defining the array "geozer" is the only preparation; its presence makes the reader refuse
    // the keyword.
    MEMDEF("geozer", MEMORYMOD::kReal, 4, 1, 0, 0, 0, index, status);
    ASSERT_EQ(status, 0);
    // The table need not exist: it is not read.
    EXPECT_EQ(read(1), -1);
    EXPECT_NE(output().find("Keyword #lamc    is expected later."), std::string::npos) << output();
    EXPECT_FALSE(MIGDATA::lambdac.allocated);
}

// No table is written here, so status 0 with empty output shows that the reader returns before
// trying to open one.
TEST_F(DecayTable, NoComponentsNoTable) {
    EXPECT_EQ(read(0), 0);
    EXPECT_EQ(output(), "");
    EXPECT_FALSE(MIGDATA::lambdac.allocated);
}

TEST_F(DecayTable, MissingTableEndsTheReading) {
    // Positive, unlike the -1 for faulty contents, because the failure comes from opening the
    // table.
    EXPECT_GT(read(1), 0);
    // Traceback names are eight characters.
    EXPECT_EQ(traceback(), "DBOPEN|READLAMB|");
    EXPECT_FALSE(MIGDATA::lambdac.allocated);
}

TEST_F(DecayTable, ASecondTableBuildsTheTableAnew) {
    EXPECT_EQ(read(1, kDecay, {{"1", "1", "1", "1"}, {"1", "1", "2", "1"}, {"2", "1", "1", "1"}, {"2", "1", "2", "1"}}),
              0);
    EXPECT_EQ(MIGDATA::lambdac.classes, 2);
    // The smaller second table must replace the first completely: class 2 disappears and the old
    // points 1 and 2 do not mix with 7 and 8.
    EXPECT_EQ(read(1, kDecay, {{"1", "1", "7", "1"}, {"1", "1", "8", "1"}}), 0);
    EXPECT_EQ(MIGDATA::lambdac.classes, 1);
    EXPECT_EQ(relation(1, 1), (Relation{{7, 1}, {8, 1}}));
}

TEST_F(DecayTable, SurveyPassShowsNoProgress) {
    EXPECT_EQ(read(1, kDecay, {{"1", "1", "1", "1"}, {"1", "1", "2", "1"}}), 0);
    // One call may show a single progress line, so any additional pass over the table has to stay
    // quiet.
    EXPECT_EQ(occurrences(" Read demolamc.dbf:"), 1u) << output();
}

}  // namespace
