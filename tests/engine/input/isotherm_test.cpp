// The isotherm records of the sorption-isotherm and Monod tables: classes
// up to the largest that a row names, the eight elements of a record with
// their powers of ten, density units and flags, and the rows and records
// that are refused or missing.
#include <filesystem>

#include "transport_fixture.h"

namespace {

namespace fs = std::filesystem;
using projecttest::writeTable;

// The sorption-isotherm table; first and second name the sorption
// coefficient fields (k1d/kd1, k2d/kd2).
std::vector<dbtest::Field> sorptionFields(const std::string& first = "K1D", const std::string& second = "K2D",
                                          int classWidth = 3) {
    // Rows are written by position, so this order is what the tests index by: 2 is the first
    // sorption coefficient, 4 the second, 13 LFZERO, 14 LARCISO and 15 COM. A test that names a
    // class of more than three digits has to pass a larger classWidth.
    return {{"ISOT", 'N', classWidth}, {"IEIG", 'N', 3}, {first, 'N', 10, 4}, {"E", 'N', 8, 3},
            {second, 'N', 10, 4}, {"LAMBDA1", 'N', 8, 3}, {"L1E", 'N', 3},  {"LAMBDA2", 'N', 8, 3},
            {"L2E", 'N', 3},      {"RHO1", 'N', 8, 2}, {"R1E", 'N', 3},     {"RHO2", 'N', 8, 2},
            {"R2E", 'N', 3},      {"LFZERO", 'C', 1},  {"LARCISO", 'C', 1}, {"COM", 'C', 10}};
}

// A row of the sorption table with every coefficient 1, no exponents and
// lfzero "n".
std::vector<std::string> sorptionRow(int isot, int ieig, const std::string& com = "") {
    // The values follow the order of sorptionFields, and the blanks are the four exponent fields.
    // Tests change single values by index, so a field added to one list has to be added to the
    // other at the same place.
    return {std::to_string(isot), std::to_string(ieig), "1", "1", "1", "1", "", "1", "", "1", "", "1", "",
            "n", "", com};
}

// K1D, K2D, LAMBDA and KSO4 each have an exponent field after them; E and FORGSO4 have none. The
// rows of the Monod tests are written in this order.
const std::vector<dbtest::Field> kMonod = {
    {"ISOT", 'N', 3},    {"IEIG", 'N', 3},  {"K1D", 'N', 8, 3},     {"K1E", 'N', 3},     {"E", 'N', 8, 3},
    {"K2D", 'N', 8, 3},  {"K2E", 'N', 3},   {"LAMBDA", 'N', 8, 3},  {"LAEXP", 'N', 3},   {"KSO4", 'N', 8, 3},
    {"KSO4EXP", 'N', 3}, {"FORGSO4", 'N', 8, 3}, {"LFZERO", 'C', 1}, {"COM", 'C', 10}};

// Both readers leave their result in the same place, the real array "geoisoth" and the class count
// nisot, so one record() serves the sorption and the Monod tests. It has to be called after a
// reading, since it takes nisot as the stride.
class IsothermTable : public TransportFixture {
  protected:
    int32_t readSorption(int32_t components) { return read(READISOT, "#isothe", "demoisot.dbf", components); }
    int32_t readMonod(int32_t components) { return read(READMONO, "#monodk", "demomono.dbf", components); }
    // The record of class j and component i of "geoisoth".
    static std::vector<float> record(int32_t j, int32_t i) {
        const std::vector<float> all = reals("geoisoth");
        // A record is eight floats, with the class running fastest and the component slowest. With
        // three classes, class 3 of component 2 starts at 8 * (2 + 3 * 1) = 40.
        const size_t at = 8 * (static_cast<size_t>(j - 1) + static_cast<size_t>(RUN.control.transport.nisot) *
                                                                 static_cast<size_t>(i - 1));
        // An array too short for the record gives an empty vector, so a size check in the test
        // reports it instead of a read past the end.
        if (at + 8 > all.size()) return {};
        return {all.begin() + static_cast<std::ptrdiff_t>(at), all.begin() + static_cast<std::ptrdiff_t>(at + 8)};
    }
};

TEST_F(IsothermTable, ClassesRunToTheLargestOfTheTable) {
    // Two components and seven records, a template row of class 9 among
    // them: three classes, each filled.
    std::vector<std::vector<std::string>> rows = {sorptionRow(9, 9, "muster")};
    for (int j = 1; j <= 3; ++j) {
        for (int i = 1; i <= 2; ++i) rows.push_back(sorptionRow(j, i));
    }
    // Row 0 is the template, so the six records are rows 1 to 6 and the last of them is row 6.
    // Column 2 is K1D, which becomes the first element of the record.
    rows[6][2] = "7.5";  // class 3, component 2
    writeTable(data("demoisot.dbf"), sorptionFields(), rows);
    EXPECT_EQ(readSorption(2), 0) << output();
    // The template row names class 9 but does not count; otherwise nisot would be 9 and the
    // classes from 4 on would be missing.
    EXPECT_EQ(transport().nisot, 3);
    EXPECT_EQ(reals("geoisoth").size(), 8u * 3 * 2);
    for (int j = 1; j <= 3; ++j) {
        // The eighth element is the flag. A record without a row keeps -1 there, so the 1 that
        // lfzero "n" gives shows that the record was filled.
        for (int i = 1; i <= 2; ++i) EXPECT_EQ(record(j, i)[7], 1.0f) << j << " " << i;
    }
    EXPECT_FLOAT_EQ(record(3, 2)[0], 7.5f);
    EXPECT_EQ(inputWarningCount(), 0);
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
}

TEST_F(IsothermTable, ElementsOfASorptionRecord) {
    struct Case {
        const char* what;
        std::vector<std::string> row;  // isot 1, ieig 1
        int32_t densityUnit;
        std::vector<float> record;
    };
    // The elements are both sorption coefficients with E between them, the two lambdas, the two
    // rhos and the flag. An exponent scales its mantissa: 2.5 with -3 gives 0.0025. Density unit 3
    // divides the rhos by 1000, so 500 becomes 0.5, and 2 with exponent 3 becomes 2000 and then 2.
    // The flag is 0 for lfzero "j", 1 for "n" with larciso blank, and 3 when larciso is "y" or "j"
    // beside another lfzero.
    const Case cases[] = {
        {"plain values", {"1", "1", "0.5", "0.8", "2", "3", "", "4", "", "5", "", "6", "", "n", ""}, 1,
         {0.5f, 0.8f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 1.0f}},
        {"powers of ten", {"1", "1", "1", "1", "1", "2.5", "-3", "2.5", "0", "2", "2", "3", "-1", "n", ""}, 1,
         {1.0f, 1.0f, 1.0f, 0.0025f, 2.5f, 200.0f, 0.3f, 1.0f}},
        {"concentrations in mg/l", {"1", "1", "1", "1", "1", "1", "", "1", "", "500", "", "2", "3", "n", ""}, 3,
         {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 2.0f, 1.0f}},
        {"lfzero j, larciso blank", {"1", "1", "1", "1", "1", "1", "", "1", "", "1", "", "1", "", "j", ""}, 1,
         {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f}},
        {"lfzero n, larciso y", {"1", "1", "1", "1", "1", "1", "", "1", "", "1", "", "1", "", "n", "y"}, 1,
         {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f}},
        {"capital J is not j", {"1", "1", "1", "1", "1", "1", "", "1", "", "1", "", "1", "", "J", "j"}, 1,
         {1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 3.0f}},
    };
    for (const Case& c : cases) {
        writeTable(data("demoisot.dbf"), sorptionFields(), {c.row});
        // Set before the reading, which does the conversion, and set for each case so that the
        // mg/l of one case does not carry over to the next.
        SPOOL_DENSITY_UNIT = c.densityUnit;
        EXPECT_EQ(readSorption(1), 0) << c.what << output();
        const std::vector<float> r = record(1, 1);
        ASSERT_EQ(r.size(), 8u) << c.what;
        for (size_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(r[k], c.record[k]) << c.what << " element " << k + 1;
    }
}

TEST_F(IsothermTable, SorptionCoefficientsHaveTwoSpellings) {
    struct Case {
        const char* what;
        std::vector<dbtest::Field> fields;
        float first, third;
    };
    auto both = sorptionFields();
    // Inserted before COM, so the places of the first fifteen fields stay as they are and the
    // indices used on the row below still hold.
    both.insert(both.begin() + 15, {{"KD1", 'N', 10, 4}, {"KD2", 'N', 10, 4}});
    const Case cases[] = {
        {"kd1 and kd2 only", sorptionFields("KD1", "KD2"), 0.25f, 0.75f},
        {"both spellings: k1d and k2d", both, 0.25f, 0.75f},
    };
    for (const Case& c : cases) {
        std::vector<std::string> row = sorptionRow(1, 1);
        row[2] = "0.25";
        row[4] = "0.75";
        // The table with both spellings has 18 fields and gets two more values; the other has 16,
        // and a count of 0 inserts nothing. The 9 differs from both expected values, so a
        // coefficient taken from KD1 or KD2 would show.
        row.insert(row.begin() + 15, c.fields.size() > 16 ? 2 : 0, "9");  // kd1, kd2 beside k1d, k2d
        writeTable(data("demoisot.dbf"), c.fields, {row});
        EXPECT_EQ(readSorption(1), 0) << c.what << output();
        const std::vector<float> r = record(1, 1);
        ASSERT_EQ(r.size(), 8u) << c.what;
        EXPECT_FLOAT_EQ(r[0], c.first) << c.what;
        EXPECT_FLOAT_EQ(r[2], c.third) << c.what;
    }
}

TEST_F(IsothermTable, RefusedRowsAndMissingRecords) {
    struct Case {
        const char* what;
        std::vector<std::vector<std::string>> rows;  // two components
        size_t unknownComponent;                     // INPUT 820
        size_t classOutOfRange;                      // INPUT 825
        // The number after "rho" is the component and the one in brackets the class: "rho_2( 1)"
        // is component 2 of class 1. The blanks belong to the text that is searched for.
        std::vector<std::string> missing;            // INPUT 821, in order
    };
    // A refused row does not raise the class count: class 100000 leaves one class, and nothing is
    // missing. The last case has four rows for two classes and two components, as many as a full
    // table, but three of them are the same record, so counting rows would not find the two gaps.
    const Case cases[] = {
        {"every record given", {sorptionRow(1, 1), sorptionRow(1, 2)}, 0, 0, {}},
        {"component 0",
         {sorptionRow(1, 0), sorptionRow(1, 2)},
         1,
         0,
         {"rho_1( 1)   "}},
        {"component above nrho",
         {sorptionRow(1, 1), sorptionRow(1, 3)},
         1,
         0,
         {"rho_2( 1)   "}},
        // A row left out is named by its component and class, whichever
        // rows the table holds besides.
        {"a class beyond the rows' count",
         {sorptionRow(1, 1), sorptionRow(2, 2)},
         0,
         0,
         {"rho_1( 2)   ", "rho_2( 1)   "}},
        {"a row left out of three classes",
         {sorptionRow(1, 1), sorptionRow(1, 2), sorptionRow(2, 1), sorptionRow(3, 1), sorptionRow(3, 2)},
         0,
         0,
         {"rho_2( 2)   "}},
        {"class 0", {sorptionRow(0, 1), sorptionRow(1, 2)}, 0, 1, {"rho_1( 1)   "}},
        {"a class no cell can name",
         {sorptionRow(1, 1), sorptionRow(1, 2), sorptionRow(100000, 1)},
         0,
         1,
         {}},
        {"two classes, one component missing in each",
         {sorptionRow(1, 1), sorptionRow(2, 2), sorptionRow(2, 2), sorptionRow(2, 2)},
         0,
         0,
         {"rho_1( 2)   ", "rho_2( 1)   "}},
    };
    for (const Case& c : cases) {
        // A class field wide enough for the classes of the parameter
        // tables.
        writeTable(data("demoisot.dbf"), sorptionFields("K1D", "K2D", 6), c.rows);
        const int32_t status = readSorption(2);
        // The sum is taken first and then compared with 0, so one refused row or one missing
        // record is enough for the warning status -1.
        EXPECT_EQ(status, c.unknownComponent + c.classOutOfRange + c.missing.size() > 0 ? -1 : 0) << c.what;
        EXPECT_EQ(shown(820), c.unknownComponent) << c.what << output();
        EXPECT_EQ(shown(825), c.classOutOfRange) << c.what << output();
        EXPECT_EQ(shown(821), c.missing.size()) << c.what << output();
        size_t at = 0;
        for (const std::string& name : c.missing) {
            // The search goes on from the last match, which checks the order too: the gaps of
            // component 1 come before those of component 2. A name that is not found leaves npos,
            // and the names after it then fail as well.
            at = output().find("Isotherme is missing at " + name + ".", at);
            EXPECT_NE(at, std::string::npos) << c.what << " " << name << output();
        }
        EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed) << c.what;
    }
}

TEST_F(IsothermTable, MissingRecordOfATwoDigitComponent) {
    // Twelve components, three classes: component 12 of class 3 has no row.
    std::vector<std::vector<std::string>> rows;
    for (int j = 1; j <= 3; ++j) {
        // The last row repeats component 1 of class 3, so the table still has 36 rows, as many as
        // 3 classes of 12 components need, while one record has no row.
        for (int i = 1; i <= 12; ++i) rows.push_back(sorptionRow(j, j == 3 && i == 12 ? 1 : i));
    }
    writeTable(data("demoisot.dbf"), sorptionFields(), rows);
    EXPECT_EQ(readSorption(12), -1);
    EXPECT_EQ(shown(821), 1u);
    // A component of two digits takes the place of the underscore: "rho12", where component 2 is
    // written "rho_2".
    EXPECT_NE(output().find("Isotherme is missing at rho12( 3)   ."), std::string::npos) << output();
    // The default record stays: zeros and the flag -1.
    EXPECT_EQ(record(3, 12), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, -1}));
}

TEST_F(IsothermTable, FewerRecordsThanComponentsNameTheMissingOne) {
    // One row for two components: class 1 of component 2 is named, not a
    // count of classes.
    writeTable(data("demoisot.dbf"), sorptionFields(), {sorptionRow(1, 1)});
    EXPECT_EQ(readSorption(2), -1);
    // The class count comes from the one row that is there; the component without a row does not
    // change it.
    EXPECT_EQ(transport().nisot, 1);
    EXPECT_EQ(shown(825), 0u) << output();
    EXPECT_EQ(shown(821), 1u) << output();
    EXPECT_NE(output().find("Isotherme is missing at rho_2( 1)   ."), std::string::npos) << output();
}

TEST_F(IsothermTable, AClassFarBeyondTheRowsDefinesNoRecords) {
    // Class 99,999 (a cell may name it) in a table of two rows: the classes
    // between are named until the warnings end the input, and no array of
    // 99,999 classes is made.
    writeTable(data("demoisot.dbf"), sorptionFields("K1D", "K2D", 6), {sorptionRow(1, 1), sorptionRow(99999, 1)});
    // A status above 0 is an error that ends the input, unlike the -1 of a table that was read
    // with warnings.
    EXPECT_GT(readSorption(1), 0);
    EXPECT_EQ(MEMNR("geoisoth"), 0);
    // Class 1 has its row, so the first gap named is class 2.
    EXPECT_NE(output().find("Isotherme is missing at rho_1( 2)   ."), std::string::npos) << output();
}

TEST_F(IsothermTable, NoComponentsReadNothing) {
    // Not even a missing table is looked at.
    EXPECT_EQ(readSorption(0), 0);
    // No test table has been written at this point, so a reader that tried to open one would fail
    // or leave a message in the output checked next.
    EXPECT_EQ(readMonod(0), 0);
    EXPECT_EQ(output(), "");
    EXPECT_EQ(MEMNR("geoisoth"), 0);
}

TEST_F(IsothermTable, MissingTableEndsTheReading) {
    struct Case {
        bool sorption;
        const char* trace;
    };
    for (const Case c : {Case{true, "READISOT|"}, Case{false, "READMONO|"}}) {
        // Neither table has been written in this test, so both readers meet a missing file. The
        // traceback has to name the reader that was called.
        const int32_t status = c.sorption ? readSorption(1) : readMonod(1);
        EXPECT_GT(status, 0);
        EXPECT_NE(traceback().find(c.trace), std::string::npos) << traceback();
    }
}

TEST_F(IsothermTable, ElementsOfAMonodRecord) {
    // The unit acts on KSO4, the fifth element: 250 with exponent 1 is 2500 and becomes 2.5, and
    // 250 alone becomes 0.25. FORGSO4 keeps its 0.7.
    SPOOL_DENSITY_UNIT = 3;
    writeTable(data("demomono.dbf"), kMonod,
               {{"1", "1", "2", "-3", "0.5", "4", "1", "3", "-2", "250", "1", "0.7", "j", ""},
                {"1", "2", "2", "", "0.5", "4", "", "3", "", "250", "", "0.7", "y", ""},
                {"2", "1", "1", "", "1", "1", "", "1", "", "1", "", "1", "n", ""},
                {"2", "2", "1", "", "1", "1", "", "1", "", "1", "", "1", "", "muster"}});
    // Four records, two components: two classes; class 2 of component 2 has
    // only its template row.
    EXPECT_EQ(readMonod(2), -1);
    EXPECT_EQ(transport().nisot, 2);
    // The seventh element is 0 in a Monod record, and the flag is 0 for lfzero "j" and "y" and 1
    // for "n".
    const std::vector<float> expected[] = {{0.002f, 0.5f, 40.0f, 0.03f, 2.5f, 0.7f, 0.0f, 0.0f},
                                           {2.0f, 0.5f, 4.0f, 3.0f, 0.25f, 0.7f, 0.0f, 0.0f},
                                           {1.0f, 1.0f, 1.0f, 1.0f, 0.001f, 1.0f, 0.0f, 1.0f}};
    // Class and component of the records in expected, index by index. Class 2 of component 2 is
    // left out because its row is a template; it is checked below as the missing one.
    const std::pair<int, int> places[] = {{1, 1}, {1, 2}, {2, 1}};
    for (size_t p = 0; p < 3; ++p) {
        const std::vector<float> r = record(places[p].first, places[p].second);
        ASSERT_EQ(r.size(), 8u);
        for (size_t k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(r[k], expected[p][k]) << "record " << p << " element " << k + 1;
    }
    EXPECT_EQ(shown(821), 1u);
    EXPECT_NE(output().find("at rho_2( 2)   ."), std::string::npos) << output();
}

TEST_F(IsothermTable, TheTableReadLaterReplacesEveryRecord) {
    std::vector<std::vector<std::string>> sorption;
    for (int j = 1; j <= 3; ++j) sorption.push_back(sorptionRow(j, 1));
    writeTable(data("demoisot.dbf"), sorptionFields(), sorption);
    EXPECT_EQ(readSorption(1), 0) << output();
    EXPECT_EQ(transport().nisot, 3);
    writeTable(data("demomono.dbf"), kMonod, {{"1", "1", "5", "", "1", "1", "", "1", "", "1", "", "1", "n", ""}});
    EXPECT_EQ(readMonod(1), 0) << output();
    // The count has to fall with the array, because record() finds its place with nisot; a 3 left
    // from the sorption table would give wrong offsets for later components.
    EXPECT_EQ(transport().nisot, 1);
    EXPECT_EQ(reals("geoisoth").size(), 8u);
    // The sorption rows have 1 in this element, so the 5 can come only from the Monod table.
    EXPECT_FLOAT_EQ(record(1, 1)[0], 5.0f);
}

}  // namespace
