// The balances between balance classes ("#bilanz"): names, positions of the
// classes among those of the parameter tables, template rows, and classes
// that no parameter table names.
#include <array>

#include "foundation/base/fixedtext.h"
#include "tests/support/input_fixture.h"
#include "foundation/register/model_spool.h"
#include "engine/input/subinp_readers.h"

namespace {

using projecttest::writeTable;

// Packs a class code into the single four-byte word in which the class table holds it. The code is
// first brought to four characters, so "b" is stored as "b" and three blanks.
int32_t packed(const std::string& text) {
    std::array<int32_t, 1> w{};
    MOVCTI(FIXEDTEXT::fit(text, 4), w, 4);
    return w[0];
}

// Each test lays down the class table with classes() before read(), since the balances are
// resolved against it, and then looks at the stored arrays through name(), at() and balances().
class BalancesTest : public InputFixture {
  protected:
    // The balance classes of the parameter tables.
    static void classes(std::initializer_list<std::string> codes) {
        std::vector<int32_t> words;
        for (const std::string& c : codes) words.push_back(packed(c));
        int32_t index = 0;
        int32_t status = 0;
        // The order of the codes matters: a class's place in this list, counted from 1, is the
        // position that at() later returns for it.
        MEMDEF("geobln", MEMORYMOD::kInteger, 4, static_cast<int32_t>(words.size()), 0, 0, 0, index, status);
        MEMWTI(index, words, status);
    }
    int32_t read(const std::vector<std::vector<std::string>>& rows) {
        writeTable(data("bila.dbf"),
                   {{"NAME", 'C', 14}, {"BILVON", 'C', 6}, {"BILNACH", 'C', 6}, {"COM", 'C', 10}}, rows);
        int32_t entry = tableEntry("#bilanz", "bila.dbf");
        // Messages of an earlier read are dropped here, so a test that reads several tables in a
        // loop counts only those of the latest one.
        ERRORLOGMOD::reset();
        resetInputWarnings();
        console_.clear();
        std::vector<int32_t> buffer(1000);
        int32_t status = 0;
        READBILA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, buffer, status);
        return status;
    }
    // Name and class positions of balance j, and the number of balances.
    static std::string name(int32_t j) {
        std::array<int32_t, 3> w{};
        int32_t status = 0;
        // A name takes three words of four characters, so only 12 of the column's 14 characters
        // are kept: "first balance!" comes back as "first balanc".
        MEMRI2(MEMNR("geoblkn"), w, 1, 3, j, j, status);
        std::string text;
        MOVITC(w, text, 12);
        return text;
    }
    // The from-class comes first, then the to-class; 0 stands for a class that was not found.
    static std::array<int32_t, 2> at(int32_t j) {
        std::array<int32_t, 2> p{};
        int32_t status = 0;
        MEMRI2(MEMNR("geoblki"), p, 1, 2, j, j, status);
        return p;
    }
    // The second dimension is the number of balances stored, blank ones included.
    static int32_t balances() {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
        MEMDIM(MEMNR("geoblki"), length, d1, d2, d3, d4, status);
        return d2;
    }
};

TEST_F(BalancesTest, BalancesNameTheirClassesByPosition) {
    classes({"A1", "b", "ROOF", "a1"});
    // Both template rows stand before the first balance and take no place, whatever the case of
    // "muster", so five rows give three balances.
    ASSERT_EQ(read({{"tpl", "A1", "b", "muster"},
                    {"tpl", "A1", "b", "MUSTER"},
                    {"first balance!", "A1", "b", ""},
                    {"roof to b", "ROOF", "b", ""},
                    {"lower case", "a1", "A1", ""}}),
              0)
        << output();
    EXPECT_EQ(balances(), 3);
    EXPECT_EQ(name(1), "first balanc");
    EXPECT_EQ(at(1), (std::array<int32_t, 2>{1, 2}));
    EXPECT_EQ(at(2), (std::array<int32_t, 2>{3, 2}));
    EXPECT_EQ(at(3), (std::array<int32_t, 2>{4, 1}));  // letter case counts
}

TEST_F(BalancesTest, MissingClassesAndForbiddenLetters) {
    classes({"A1", "b"});
    struct Case {
        const char* what;
        std::vector<std::string> row;
        std::array<int32_t, 2> positions;
        std::vector<std::string> missing;  // classes named by INPUT 970, in order
        bool forbidden;                    // INPUT 15
        int32_t status;
    };
    // A missing class gives status -1, yet its balance is stored with position 0; a forbidden
    // letter alone leaves the status at 0. The name literal is split because the "e" would
    // otherwise be read as part of the hex escape.
    const Case cases[] = {
        {"from-class missing", {"x", "zz", "b", ""}, {0, 2}, {"zz"}, false, -1},
        {"both missing", {"x", "q", "r", ""}, {0, 0}, {"q", "r"}, false, -1},
        {"umlaut in the name",
         {"Stra\xDF"
          "e",
          "A1", "b", ""},
         {1, 2},
         {},
         true,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(read({c.row}), c.status) << output();
        EXPECT_EQ(at(1), c.positions);
        size_t from = 0;
        // Each search starts at the previous hit, which checks the order of the messages; the
        // count after the loop catches surplus ones.
        for (const std::string& m : c.missing) {
            const size_t found =
                output().find("Balance class " + FIXEDTEXT::fit(m, 4) + " is missing.", from);
            EXPECT_NE(found, std::string::npos) << m << output();
            from = found;
        }
        EXPECT_EQ(occurrences("is missing."), c.missing.size());
        EXPECT_EQ(occurrences("Forbidden letters were found"), c.forbidden ? 1u : 0u);
    }
    // The arrays now hold the last case; only the letters before the forbidden one are compared.
    EXPECT_EQ(name(1).substr(0, 4), "Stra");
}

TEST_F(BalancesTest, TemplateAfterTheFirstBalanceLeavesABlankOne) {
    classes({"A1", "b"});
    // Here the template row is skipped but still counted in the array size: "two" moves up to
    // place 2, and place 3 stays blank with positions 0.
    ASSERT_EQ(read({{"one", "A1", "b", ""}, {"tpl", "A1", "b", "muster"}, {"two", "b", "A1", ""}}), 0);
    EXPECT_EQ(balances(), 3);
    EXPECT_EQ(name(2), "two         ");
    EXPECT_EQ(name(3), std::string(12, ' '));
    EXPECT_EQ(at(3), (std::array<int32_t, 2>{0, 0}));
}

TEST_F(BalancesTest, WithoutBalanceClassesNoBalanceIsRead) {
    // classes() is not called, so the class table does not exist; the read ends with -1 before
    // either balance array is created.
    EXPECT_EQ(read({{"one", "A1", "b", ""}}), -1);
    EXPECT_NE(output().find("No balance class in"), std::string::npos);
    EXPECT_EQ(output().find("Read "), std::string::npos);
    EXPECT_EQ(MEMNR("geoblkn"), 0);
    EXPECT_EQ(MEMNR("geoblki"), 0);
}

}  // namespace
