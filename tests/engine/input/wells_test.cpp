// The observation wells ("#pest-d") and the head-gradient pairs ("#gradie"):
// layouts, kinds of internal names, magnifier designations, the partial
// model, ignored wells and protection targets, and the counts that the
// tables may reach.

#include "engine/input/dummy_wells.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "tests/support/input_fixture.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/no_value.h"
#include "engine/input/protection_targets.h"
#include "engine/input/subinp_readers.h"
#include "foundation/base/runsettings.h"

namespace {

using MESSSTELLEN::MESSORT;
using projecttest::writeTable;

using Row = projecttest::NamedRow;

const std::vector<dbtest::Field> kLegacy = {
    {"NAME", 'C', 20},    {"X", 'N', 12, 2},   {"Y", 'N', 12, 2},   {"MG", 'N', 3},    {"NAMKOP", 'C', 13},
    {"GWLUK", 'C', 8},    {"GWLOK", 'C', 6},   {"FIUK", 'C', 6},    {"FIOK", 'C', 6},  {"GWSTOCK", 'C', 20},
    {"LUPE", 'C', 2},     {"IS", 'N', 4},      {"JZ", 'N', 4},      {"ISOTH", 'N', 2}, {"WEIGHT", 'N', 3},
    {"GRUPPE1", 'C', 10}, {"GRUPPE2", 'C', 8}, {"GRUPPE3", 'C', 8}, {"COM", 'C', 10}};

// The fields of the two named layouts: the five descriptive fields given.
std::vector<dbtest::Field> namedLayout(std::initializer_list<const char*> texts) {
    std::vector<dbtest::Field> f = {{"NAME_EXT", 'C', 16}, {"NAME_INT", 'C', 13}, {"X", 'N', 12, 2},
                                    {"Y", 'N', 12, 2},     {"LUPE", 'C', 2},      {"MG", 'N', 3}};
    for (const char* t : texts) f.push_back({t, 'C', 6});
    f.push_back({"WEIGHT", 'N', 3});
    f.push_back({"COM", 'C', 10});
    return f;
}

class WellsTest : public InputFixture {
  protected:
    void SetUp() override {
        InputFixture::SetUp();
        // One magnifier: 2 layers per main-grid layer from layer 2 on.
        MAGNIFIERS.count = 1;
        MAGNIFIERS.record[1].lucode = magnifierCode(1);
        MAGNIFIERS.record[1].kteil = 2;
        MAGNIFIERS.record[1].k1 = 2;
    }
    int32_t readWells(const std::vector<dbtest::Field>& fields, const std::vector<Row>& rows) {
        projecttest::writeNamedTable(data("wells.dbf"), fields, rows);
        int32_t entry = tableEntry("#pest-d", "wells.dbf");
        int32_t status = 0;
        READMESS(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, status);
        return status;
    }
    static std::string trimmed(const std::string& s) { return FIXEDTEXT::trimRight(s); }
    static std::string ganglin(const char* name, int32_t j) {
        std::string text(40, ' ');
        int32_t status = 0;
        MEMRC1(MEMNR(name), text, j, j, status);
        return text;
    }
};

TEST_F(WellsTest, InternalNamesSelectTheKindOfWell) {
    struct Case {
        std::string internal;
        std::string stored;  // "" for an ignored well
    };
    const Case cases[] = {
        {"", ""},
        {"Irrelevant", "irrelevant"},
        {"SCHUTZZIEL", "schutzziel"},
        {"Group", "gruppe"},
        {"gruppe", "gruppe"},
        {"abc1x12y3z", "abc!x12y3z"},  // magnifier 1: code character 33
        {"abc0x12y3z", "abc x12y3z"},  // main grid: a blank
        {"Dummy", "ignored"},
        {"DUMMY", "ignored"},
    };
    std::vector<Row> rows;
    int n = 0;
    for (const Case& c : cases)
        rows.push_back(
            {{"NAME", "well" + std::to_string(++n)}, {"NAMKOP", c.internal}, {"MG", "1"}, {"LUPE", "0"}});
    ASSERT_EQ(readWells(kLegacy, rows), 0) << output();
    ASSERT_EQ(MESSSTELLEN::nmess, 7);
    size_t j = 0;
    n = 0;
    for (const Case& c : cases) {
        ++n;
        if (c.stored == "ignored") {
            int32_t value = 0;
            bool missing = true;
            HASH_TABLE_INSTRUCTION::GET_STR_INT_HASH(
                DUMMY_WELLS, FIXEDTEXT::fit("well" + std::to_string(n), 16), value, &missing);
            EXPECT_FALSE(missing) << c.internal;
            continue;
        }
        const auto& w = MESSORT.record[j++];
        EXPECT_EQ(trimmed(w.name), "well" + std::to_string(n));
        EXPECT_EQ(w.namkop, FIXEDTEXT::fit(c.stored, 12)) << c.internal;
    }
    EXPECT_EQ(HASH_TABLE_INSTRUCTION::DIM_HASH(DUMMY_WELLS), 2);
    ASSERT_EQ(PROTECTION_TARGETS.size(), 1u);
    EXPECT_EQ(trimmed(PROTECTION_TARGETS[0].name), "well3");
    EXPECT_EQ(PROTECTION_TARGETS[0].wellsBefore, 2);
    EXPECT_EQ(inputWarningCount(), 0);
}

TEST_F(WellsTest, RecordHoldsPlaceKeyGroupsWeightAndText) {
    ASSERT_EQ(readWells(kLegacy, {{{"NAME", "P 4711 long name beyond"},
                                   {"X", "4590100.25"},
                                   {"Y", "5710200.50"},
                                   {"MG", "3"},
                                   {"LUPE", "1"},
                                   {"ISOTH", "2"},
                                   {"WEIGHT", "5"},
                                   {"GRUPPE1", "North-WELLS"},
                                   {"GRUPPE3", "B"},
                                   {"GWLUK", "12.5 m below"},
                                   {"GWLOK", "20"},
                                   {"FIUK", "13"},
                                   {"FIOK", "15"},
                                   {"GWSTOCK", "GWL 1.5 upper part"}}}),
              0);
    ASSERT_TRUE(MESSORT.allocated);
    const auto& w = MESSORT.record[0];
    EXPECT_EQ(w.name, "P 4711 long name");
    EXPECT_FLOAT_EQ(w.x, 4590100.25f);
    EXPECT_FLOAT_EQ(w.y, 5710200.5f);
    EXPECT_EQ(w.code, 3 + 100 * 1 + 10000 * 2);
    EXPECT_EQ(w.weight, 5);
    EXPECT_EQ(w.group[0], "north-we");
    EXPECT_EQ(w.group[1], std::string(8, ' '));
    EXPECT_EQ(w.group[2], "b       ");
    EXPECT_EQ(w.value, MESSSTELLEN::kNoValue);
    EXPECT_EQ(w.first, 0);
    EXPECT_EQ(w.count, 0);
    EXPECT_EQ(ganglin("ganglin", 1), "12.5 m20    13    15    GWL 1.5 upper pa");
    EXPECT_EQ(MEMNR("ganglinv"), 0);
}

TEST_F(WellsTest, LayoutFollowsTheFieldsOfTheTable) {
    struct Case {
        const char* what;
        std::vector<dbtest::Field> fields;
        const char* textArray;  // "" when the read fails
    };
    std::vector<dbtest::Field> legacyWithFree = kLegacy;
    legacyWithFree.insert(legacyWithFree.end() - 1, {{"FELD1", 'C', 6}, {"FELD2", 'C', 6}});
    std::vector<dbtest::Field> feld1Alone;
    for (const auto& f : kLegacy)
        if (f.name != "NAMKOP" && f.name != "FIUK" && f.name != "FIOK") feld1Alone.push_back(f);
    feld1Alone.insert(feld1Alone.end() - 1, {"FELD1", 'C', 6});
    const Case cases[] = {
        {"namkop wins over feld1 and feld2", legacyWithFree, "ganglin"},
        {"free fields", namedLayout({"FELD1", "FELD2", "FELD3", "FELD4", "TEXT"}), "ganglinv"},
        {"aquifer and filter", namedLayout({"GWLUK", "GWLOK", "FIUK", "FIOK", "GWSTOCK"}), "ganglin"},
        {"feld1 alone", feld1Alone, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int32_t status = 0;
        MEMDEL(MEMNR("ganglin"), status);
        MEMDEL(MEMNR("ganglinv"), status);
        ERRORLOGMOD::reset();
        console_.clear();
        const Row row = {{"NAME", "a"},
                         {"NAME_EXT", "a"},
                         {"NAME_INT", "irrelevant"},
                         {"NAMKOP", "irrelevant"},
                         {"MG", "1"},
                         {"FELD1", "f1"},
                         {"GWLUK", "lu"},
                         {"FIUK", "fu"},
                         {"TEXT", "t"},
                         {"GWSTOCK", "st"}};
        status = readWells(c.fields, {row});
        if (*c.textArray == '\0') {
            expectFailure(c.what, status, "The required field namkop     is missing", "DBREADER|READMESS|");
            continue;
        }
        EXPECT_EQ(status, 0) << output();
        EXPECT_NE(MEMNR(c.textArray), 0);
        EXPECT_EQ(trimmed(MESSORT.record[0].name), "a");
    }
}

TEST_F(WellsTest, UnknownMagnifiersAndSkippedRows) {
    const std::vector<Row> rows = {
        {{"NAME", "template"}, {"MG", "1"}, {"COM", "Muster"}},
        {{"NAME", "beyond"}, {"MG", "1"}, {"LUPE", "2"}},  // the model has one magnifier
        {{"NAME", "no letter"}, {"MG", "1"}, {"LUPE", "#"}},
        {{"NAME", "bad cell"}, {"MG", "1"}, {"NAMKOP", "abc5x1"}},  // kept with its warning
        {{"NAME", "good"}, {"MG", "1"}, {"LUPE", "1"}},
    };
    EXPECT_EQ(readWells(kLegacy, rows), -1);
    EXPECT_EQ(occurrences("The local grid refinement name is unknown."), 3u);
    EXPECT_EQ(occurrences("Record: "), 3u);
    // Each names the row and the field it could not take: the magnifier
    // of the well, or the internal name read as a boundary's name.
    for (const char* place :
         {", record 2, field LUPE:", ", record 3, field LUPE:", ", record 4, field NAMKOP:"})
        EXPECT_EQ(occurrences(place), 1u) << place << "\n" << output();
    ASSERT_EQ(MESSSTELLEN::nmess, 2);
    EXPECT_EQ(trimmed(MESSORT.record[0].name), "bad cell");
    EXPECT_EQ(MESSORT.record[0].namkop, FIXEDTEXT::fit("abc%x1", 12));
    EXPECT_EQ(trimmed(MESSORT.record[1].name), "good");
}

// A template row's comment is "muster" in any letter case and nothing after
// it, read from the field's first character: "Muster" and "MUSTER" rows are
// passed over, a comment "  Muster" (two leading blanks) or "Muster 2" is an
// ordinary one and its well is read.
TEST_F(WellsTest, TemplateRowsAreThoseWhoseCommentIsMusterAlone) {
    const std::vector<Row> rows = {
        {{"NAME", "template"}, {"MG", "1"}, {"COM", "Muster"}},
        {{"NAME", "indented"}, {"MG", "1"}, {"COM", "  Muster"}},
        {{"NAME", "capitals"}, {"MG", "1"}, {"COM", "MUSTER"}},
        {{"NAME", "goes on"}, {"MG", "1"}, {"COM", "Muster 2"}},
    };
    EXPECT_EQ(readWells(kLegacy, rows), 0) << output();
    ASSERT_EQ(MESSSTELLEN::nmess, 2);
    EXPECT_EQ(trimmed(MESSORT.record[0].name), "indented");
    EXPECT_EQ(trimmed(MESSORT.record[1].name), "goes on");
}

// The magnifier key of a well as its field holds it: with one-character
// codes only the field's first character is the code, so a key written
// right-justified in the two characters of the example's table (" 0") names
// no magnifier; with numbered magnifiers the number is read wherever it
// stands in the field. Each row: its key, and the magnifier it gives (-1:
// refused with INPUT 570).
struct KeyForm {
    const char* lupe;
    int32_t magnifier;
};

class WellKeyForms : public WellsTest {
  protected:
    void expectKeys(MagnifierMode mode, const std::vector<KeyForm>& forms) {
        RUN.magnifierMode = mode;
        std::vector<Row> rows;
        size_t refused = 0;
        std::vector<int32_t> codes;
        for (size_t k = 0; k < forms.size(); ++k) {
            rows.push_back({{"NAME", "GWM " + std::to_string(k + 1)}, {"MG", "3"}, {"LUPE", forms[k].lupe}});
            if (forms[k].magnifier < 0)
                ++refused;
            else
                codes.push_back(3 + 100 * forms[k].magnifier);
        }
        EXPECT_EQ(readWells(kLegacy, rows), refused > 0 ? -1 : 0) << output();
        EXPECT_EQ(occurrences("The local grid refinement name is unknown."), refused) << output();
        ASSERT_EQ(MESSSTELLEN::nmess, static_cast<int32_t>(codes.size()));
        for (size_t k = 0, j = 0; k < forms.size(); ++k) {
            if (forms[k].magnifier < 0) continue;
            EXPECT_EQ(MESSORT.record[j].code, codes[j]) << "\"" << forms[k].lupe << "\"";
            ++j;
        }
    }
};

TEST_F(WellKeyForms, OneCharacterCodesAreTheFieldsFirstCharacter) {
    expectKeys(MagnifierMode::Narrow, {{"0 ", 0}, {"1 ", 1}, {"", 0}, {" 0", -1}, {" 1", -1}});
}

TEST_F(WellKeyForms, NumberedMagnifiersAreReadWhereverTheyStand) {
    expectKeys(MagnifierMode::Wide, {{"1 ", 1}, {" 1", 1}, {" 0", 0}, {"0 ", 0}, {"", 0}});
}

TEST_F(WellsTest, PartialModelIgnoresWellsOutsideItsSection) {
    MODEL_SECTION.subModel = true;
    MODEL_SECTION.xLow = 100.0;
    MODEL_SECTION.xHigh = 200.0;
    MODEL_SECTION.yLow = 10.0;
    MODEL_SECTION.yHigh = 20.0;
    MODEL_SECTION.k1 = 2;
    MODEL_SECTION.k2 = 3;
    struct Case {
        const char* name;
        const char* x;
        const char* y;
        const char* mg;
        const char* lupe;
        bool kept;
    };
    const Case cases[] = {
        {"edges", "100", "20", "2", "0", true},
        {"west", "99.9", "15", "2", "0", false},
        {"north", "150", "20.01", "2", "0", false},
        {"layer 1", "150", "15", "1", "0", false},
        {"layer 4", "150", "15", "4", "0", false},
        {"layer 0", "0", "0", "0", "0", true},          // never dropped
        {"magnifier 1", "150", "15", "1", "1", true},   // main-grid layer 2
        {"magnifier 5", "150", "15", "5", "1", false},  // main-grid layer 4
    };
    std::vector<Row> rows;
    for (const Case& c : cases)
        rows.push_back({{"NAME", c.name}, {"X", c.x}, {"Y", c.y}, {"MG", c.mg}, {"LUPE", c.lupe}});
    ASSERT_EQ(readWells(kLegacy, rows), 0);
    std::vector<std::string> kept;
    for (const auto& w : MESSORT.record) kept.push_back(trimmed(w.name));
    std::vector<std::string> expected;
    for (const Case& c : cases)
        if (c.kept) expected.push_back(c.name);
    EXPECT_EQ(kept, expected);
    EXPECT_EQ(HASH_TABLE_INSTRUCTION::DIM_HASH(DUMMY_WELLS), 5);
}

TEST_F(WellsTest, ManyWellsAllReachTheRecordsInTableOrder) {
    std::vector<Row> rows;
    for (int i = 1; i <= 1001; ++i) rows.push_back({{"NAME", "w" + std::to_string(i)}, {"MG", "1"}});
    ASSERT_EQ(readWells(kLegacy, rows), 0);
    ASSERT_EQ(MESSSTELLEN::nmess, 1001);
    EXPECT_EQ(trimmed(MESSORT.record[0].name), "w1");
    EXPECT_EQ(trimmed(MESSORT.record[1000].name), "w1001");
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0, status = 0;
    MEMDIM(MEMNR("ganglin"), length, d1, d2, d3, d4, status);
    EXPECT_EQ(d1, 1001);
}

TEST_F(WellsTest, TableWithoutUsableRowsLeavesNoRecords) {
    // The records of an earlier read stay.
    ASSERT_EQ(readWells(kLegacy, {{{"NAME", "old"}, {"MG", "1"}}}), 0);
    int32_t status = 0;
    MEMDEL(MEMNR("ganglin"), status);
    ASSERT_EQ(readWells(kLegacy, {{{"NAME", "t"}, {"COM", "MUSTER"}}, {{"NAME", "d"}, {"NAMKOP", "dummy"}}}),
              0);
    EXPECT_EQ(MESSSTELLEN::nmess, 0);
    EXPECT_EQ(trimmed(MESSORT.record[0].name), "old");
    EXPECT_EQ(MEMNR("ganglin"), 0);
    EXPECT_EQ(HASH_TABLE_INSTRUCTION::DIM_HASH(DUMMY_WELLS), 1);
}

TEST_F(WellsTest, CountsBeyondTheLimitsNeverOverrunTheTables) {
    // More than 20,000 ignored wells: one warning, and every name is still
    // known as an ignored well.
    std::vector<Row> rows;
    for (int i = 1; i <= 20002; ++i) rows.push_back({{"NAME", "d" + std::to_string(i)}, {"NAMKOP", "dummy"}});
    rows.push_back({{"NAME", "well"}, {"MG", "1"}});
    EXPECT_EQ(readWells(kLegacy, rows), -1);
    EXPECT_EQ(occurrences("More than 20,000 dummy observation wells were found."), 1u);
    EXPECT_EQ(HASH_TABLE_INSTRUCTION::DIM_HASH(DUMMY_WELLS), 20002);
    EXPECT_TRUE(HASH_TABLE_INSTRUCTION::HAS_KEY_HASH_STR(DUMMY_WELLS, FIXEDTEXT::fit("d20002", 16)));
    EXPECT_EQ(MESSSTELLEN::nmess, 1);

    // The 10,001st protection target ends the input before it is stored.
    rows.clear();
    for (int i = 1; i <= 10001; ++i)
        rows.push_back({{"NAME", "s" + std::to_string(i)}, {"NAMKOP", "schutzziel"}});
    ERRORLOGMOD::reset();
    console_.clear();
    const int32_t status = readWells(kLegacy, rows);
    expectFailure("protection targets", status, "Error: nshu>10000 -> Meldung UVTZ", "READMESS|");
    EXPECT_EQ(PROTECTION_TARGETS.size(), 10000u);
}

// ---------------------------------------------------------------------------

TEST_F(WellsTest, GradientPairsKeepOneColumnPerRecord) {
    const std::vector<dbtest::Field> fields = {
        {"VON_MESS1", 'C', 20}, {"NACH_MESS2", 'C', 20}, {"COM", 'C', 10}};
    writeTable(data("grad.dbf"), fields,
               {{"Well A", "well b", ""}, {"x", "y", "MUSTER"}, {"a name of twenty chs", "b", ""}});
    int32_t entry = tableEntry("#gradie", "grad.dbf");
    int32_t status = 0;
    READGRAD(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, status);
    ASSERT_EQ(status, 0) << output();
    const int32_t index = MEMNR("namegrad");
    ASSERT_NE(index, 0);
    std::string all(6 * 16, ' ');
    MEMRDC(index, all, status);
    EXPECT_EQ(all, FIXEDTEXT::fit("Well A", 16) + FIXEDTEXT::fit("well b", 16) + std::string(32, ' ') +
                       "a name of twenty" + FIXEDTEXT::fit("b", 16));

    // Both names are required.
    writeTable(data("grad.dbf"), {{"VON_MESS1", 'C', 20}, {"COM", 'C', 10}}, {{"a", ""}});
    ERRORLOGMOD::reset();
    READGRAD(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, status);
    expectFailure("to-well missing", status, "The required field nach_mess2 is missing",
                  "DBREADER|READGRAD|");
}

}  // namespace
