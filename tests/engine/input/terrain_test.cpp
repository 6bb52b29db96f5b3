// The terrain table, static and time-dependent: heights and recharge-function
// numbers of the global grid and of the magnifiers, the order of the rows,
// and the terrain change records.
#include "engine/input/build_input.h"
#include "engine/input/change_list.h"
#include "tests/support/grid_fixture.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"

namespace {

using gridtest::Row;

std::vector<dbtest::Field> terrainFields(const char* time = nullptr, bool layer = true) {
    std::vector<dbtest::Field> f = {{"LUPE", 'C', 1}, {"IS", 'N', 4}, {"JZ", 'N', 4}};
    if (layer) f.push_back({"MG", 'N', 3});
    f.insert(f.end(), {{"GEL", 'N', 8, 2}, {"IGWF", 'N', 8}});
    if (time != nullptr) f.push_back({time, time[0] == 'D' ? 'D' : 'N', 8, time[0] == 'D' ? 0 : 2});
    f.push_back({"COM", 'C', 10});
    return f;
}

Row row(const char* lupe, int is, int jz, const char* gel, const char* igwf, const char* zeit = "") {
    return {{"LUPE", lupe},
            {"IS", std::to_string(is)},
            {"JZ", std::to_string(jz)},
            {"MG", "1"},
            {"GEL", gel},
            {"IGWF", igwf},
            {"ZEIT", zeit}};
}

class TerrainTest : public gridtest::GridFixture {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        grid(2, 2, 1);
        days(10);
    }
    // Writes the table and reads it through the choice of the reader.
    int32_t read(const std::vector<Row>& rows, const std::vector<dbtest::Field>& fields = terrainFields()) {
        gridtest::writeRows(data("demoterr.dbf"), fields, rows);
        int32_t e = entry(1, "#terrai", "demoterr.dbf");
        int32_t status = 0;
        SELKTTERR(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
        return status;
    }
};

TEST_F(TerrainTest, GlobalRowsAndTheirWarnings) {
    EXPECT_EQ(read({row("0", 1, 1, "10", "4"), row("0", 1, 1, "10", "4"),  // the same again: no warning
                    row("0", 2, 1, "11", "5"), row("0", 2, 1, "11", "6"),  // another number: 557
                    row("0", 1, 2, "12", "0"), row("0", 1, 2, "12", "1000000"), row("0", 3, 1, "1", "1"),
                    row("0", 1, 2, "12", "999999")}),
              -1);
    EXPECT_TRUE(RUN.control.terrain);
    EXPECT_FALSE(RUN.control.terrainTime);
    EXPECT_EQ(reals("geogel"), (std::vector<float>{10, 11, 12, kMissing}));
    EXPECT_EQ(integers("geogwi"), (std::vector<int32_t>{4, 6, 999999, 0}));
    EXPECT_EQ(occurrences("Message  557"), 1u) << output();
    EXPECT_EQ(inputWarningCount(), 4);  // 557 and three times 556
    // Each 556 names its field and what it allows: the numbers 0 and
    // 1000000, the column 3 of a grid of 2.
    EXPECT_NE(output().find("field IGWF:"), std::string::npos) << output();
    EXPECT_EQ(occurrences("Allowed: 1 to 999999."), 2u) << output();
    EXPECT_NE(output().find("field IS:"), std::string::npos) << output();
    EXPECT_NE(output().find("Allowed: 1 to 2."), std::string::npos) << output();
    EXPECT_EQ(BUILD_INPUT.highestRechargeFunction, 999999);
    EXPECT_TRUE(BUILD_INPUT.rechargeIdentifiers);
    // Without the field of the layer no row names a layer: one warning
    // about the table names the field, no row gives a cell its values, and
    // the classes' readers know that the refusal has been told.
    console_.clear();
    resetInputWarnings();
    BUILD_INPUT.terrainRefused = false;
    EXPECT_EQ(read({row("0", 1, 1, "10", "4"), row("0", 2, 1, "10", "4")}, terrainFields(nullptr, false)),
              -1);
    EXPECT_EQ(inputWarningCount(), 1);
    EXPECT_EQ(occurrences("Table demoterr.dbf, field MG:"), 1u) << output();
    EXPECT_EQ(occurrences("Allowed: 1 to 1."), 1u) << output();
    EXPECT_EQ(reals("geogel"), (std::vector<float>(4, kMissing)));
    EXPECT_EQ(BUILD_INPUT.highestRechargeFunction, 0);
    EXPECT_TRUE(BUILD_INPUT.terrainRefused);
}

TEST_F(TerrainTest, MagnifierRowsReplaceTheirParentsValues) {
    magnifier(1, 2, 2, 1, 1, 1, 1, 1, 1, 1);
    magnifier(2, 1, 1, 1, 2, 2, 2, 2, 1, 1);
    EXPECT_EQ(read({row("0", 1, 1, "10", "4"), row("1", 1, 1, "12", "7"), row("1", 1, 1, "12", "7")}), 0)
        << output();
    EXPECT_EQ(reals("lu!gel"), (std::vector<float>{12, 10, 10, 10}));
    EXPECT_EQ(integers("lu!gwi"), (std::vector<int32_t>{7, 4, 4, 4}));
    EXPECT_EQ(reals("lu\"gel"), (std::vector<float>{kMissing}));
    EXPECT_EQ(integers("lu\"gwi"), (std::vector<int32_t>{0}));
    EXPECT_EQ(BUILD_INPUT.highestRechargeFunction, 7);
}

TEST_F(TerrainTest, RowsOutOfOrder) {
    magnifier(1, 2, 2, 1, 1, 1, 1, 1, 1, 1);
    magnifier(2, 1, 1, 1, 2, 2, 2, 2, 1, 1);
    // Magnifier 2 before magnifier 1: the row of 1 is warned about while
    // magnifier 2 is read, and then not read at all.
    EXPECT_EQ(read({row("0", 1, 1, "10", "4"), row("2", 1, 1, "20", "8"), row("1", 1, 1, "12", "7")}), -1);
    EXPECT_NE(output().find("is incorrectly sorted or has missing entries."), std::string::npos) << output();
    EXPECT_NE(output().find("demoterr.dbf"), std::string::npos);
    EXPECT_EQ(reals("lu!gel"), (std::vector<float>(4, 10.0f)));
    EXPECT_EQ(reals("lu\"gel"), (std::vector<float>{20}));
    // A magnifier beyond the count after the global rows is warned about;
    // the rows after it are read.
    console_.clear();
    resetInputWarnings();
    EXPECT_EQ(read({row("0", 1, 1, "10", "4"), row("5", 1, 1, "1", "1"), row("1", 2, 2, "14", "9")}), -1);
    EXPECT_EQ(occurrences("Message  570"), 1u) << output();
    EXPECT_FLOAT_EQ(reals("lu!gel")[3], 14.0f);
    // Among the global rows it ends the global part; the next global row is
    // out of order for magnifier 1.
    console_.clear();
    resetInputWarnings();
    EXPECT_EQ(read({row("0", 1, 1, "10", "4"), row("5", 1, 1, "1", "1"), row("0", 2, 1, "11", "4")}), -1);
    EXPECT_EQ(reals("geogel")[1], kMissing);
    EXPECT_EQ(inputWarningCount(), 3);  // 570, then 180 for magnifier 1 and again for magnifier 2
}

TEST_F(TerrainTest, TimedTableGivesInitialValuesAndChangeRecords) {
    // Magnifier 1 under cell (1, 2), whose only global row lies at the end.
    magnifier(1, 2, 2, 1, 1, 1, 2, 2, 1, 1);
    EXPECT_EQ(
        read({row("0", 1, 1, "10", "4", "1"), row("0", 1, 1, "9", "3", "0"),  // the row read first stands
              row("0", 2, 1, "11", "5", "-2"),                                // before the start
              row("0", 1, 2, "12", "6", "10"),                                // at the end: no record
              row("1", 1, 1, "", "7", ""),                                    // no time: 551
              row("0", 2, 2, "13", "8", "2.5"), row("1", 2, 2, "15", "2", "3")},
             terrainFields("ZEIT")),
        -1);
    EXPECT_TRUE(RUN.control.terrainTime);
    EXPECT_EQ(reals("geogel"), (std::vector<float>{10, 11, kMissing, 13}));
    EXPECT_EQ(integers("geogwi"), (std::vector<int32_t>{4, 5, 0, 8}));
    // Magnifier 1 inherits no value from its parent; its own row gives its
    // cell (2, 2) its start.
    EXPECT_EQ(reals("lu!gel"), (std::vector<float>{kMissing, kMissing, kMissing, 15}));
    EXPECT_EQ(integers("lu!gwi"), (std::vector<int32_t>{0, 0, 0, 2}));
    ASSERT_EQ(CHANGE_LIST.records.size(), 5u);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].time, 86400.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].time, 0.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].gel, 9.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[2].time, 0.0f);  // the start
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[3].time, 216000.0f);
    const ChangeRecord& last = CHANGE_LIST.records[4];
    EXPECT_FLOAT_EQ(last.gel, 15.0f);
    EXPECT_FLOAT_EQ(last.gwn, 2.0f);
    EXPECT_FLOAT_EQ(last.kf, -1.0f);
    EXPECT_EQ(last.h, kMissing);
    EXPECT_EQ(last.gwl, kFourBlanks);
    int32_t k = 0, i = 0, j = 0, l = 0;
    int32_t key = last.key;
    INDEXPK(2, key, k, i, j, l);
    EXPECT_EQ(std::vector<int32_t>({k, i, j, l}), (std::vector<int32_t>{1, 2, 2, 1}));
    EXPECT_TRUE(BUILD_INPUT.timeDependentParameters);
}

// A row of a time-dependent table on a global cell that a magnifier divides
// (cell (1, 1)) is refused with 5511 and gives no record, its start value
// neither; the rows of the other global cell and of the magnifier's cell
// are taken. A table without time gives the parent its values, which the
// magnifier's cells inherit.
TEST_F(TerrainTest, TimedRowOnAMagnifiersParentIsRefused) {
    magnifier(1, 2, 2, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_EQ(read({row("0", 1, 1, "10", "4", "0"), row("0", 2, 1, "11", "5", "0"), row("0", 1, 1, "12", "6", "2"),
                    row("1", 2, 2, "15", "2", "3")},
                   terrainFields("ZEIT")),
              -1);
    EXPECT_EQ(occurrences("Message 5511"), 2u) << output();
    EXPECT_NE(output().find("Allowed: lupe 1, is 1 to 2, jz 1 to 2, mg 1 (the magnifier's cells of this cell)."),
              std::string::npos)
        << output();
    EXPECT_EQ(reals("geogel"), (std::vector<float>{kMissing, 11, kMissing, kMissing}));
    ASSERT_EQ(CHANGE_LIST.records.size(), 2u);
    int32_t k = 0, i = 0, j = 0, l = 0;
    int32_t key = CHANGE_LIST.records[0].key;
    INDEXPK(2, key, k, i, j, l);
    EXPECT_EQ(std::vector<int32_t>({k, i, j, l}), (std::vector<int32_t>{0, 2, 1, 1}));
    key = CHANGE_LIST.records[1].key;
    INDEXPK(2, key, k, i, j, l);
    EXPECT_EQ(std::vector<int32_t>({k, i, j, l}), (std::vector<int32_t>{1, 2, 2, 1}));

    console_.clear();
    resetInputWarnings();
    CHANGE_LIST.records.clear();
    EXPECT_EQ(read({row("0", 1, 1, "10", "4"), row("0", 2, 1, "11", "5")}), 0) << output();
    EXPECT_EQ(reals("lu!gel"), (std::vector<float>(4, 10.0f)));
}

// The records of a time-dependent parameter table read before lose their
// ground and recharge class, which information 3017 says naming that table
// as the model's folder holds it (its prefix with it).
TEST_F(TerrainTest, ParameterRecordsBeforeLoseTheirTerrainValues) {
    for (int form : {1, 2}) {
        MODEL_SPOOL.codeForm = form;
        const std::string table = form == 1 ? "m1parz.dbf" : "abcdpa0z.dbf";
        CHANGE_LIST.allocated = true;
        CHANGE_LIST.table = table;
        CHANGE_LIST.records.assign(1, ChangeRecord{});
        CHANGE_LIST.records[0].gel = 5.0f;
        CHANGE_LIST.records[0].gwn = 3.0f;
        console_.clear();
        EXPECT_EQ(read({row("0", 1, 1, "10", "4", "1")}, terrainFields("ZEIT")), 0);
        ASSERT_EQ(CHANGE_LIST.records.size(), 2u);
        EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].gel, 0.0f);
        EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].gwn, -100.0f);
        EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].gel, 10.0f);
        EXPECT_NE(output().find("fields GEL and IGWF from " + table + " were deactivated"), std::string::npos)
            << output();
    }
}

TEST_F(TerrainTest, CalendarTableWithoutDate) {
    MODEL_TIME.timeUnit = 6;
    std::string start = "01.01.2020";
    GEODAD(start, MODEL_REFERENCE_DATE, 1);
    std::vector<Row> rows = {row("0", 1, 1, "10", "4"), row("0", 2, 1, "11", "4")};
    rows[0]["DATUM"] = "20200105";
    EXPECT_EQ(read(rows, terrainFields("DATUM")), -1);
    EXPECT_EQ(occurrences("Message  551"), 1u) << output();
    ASSERT_EQ(CHANGE_LIST.records.size(), 1u);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].time, 4 * 86400.0f);
}

}  // namespace

namespace {

TEST_F(TerrainTest, TableWithoutItsFunctionNumbersFails) {
    std::vector<dbtest::Field> fields = terrainFields();
    std::erase_if(fields, [](const dbtest::Field& f) { return f.name == "IGWF"; });
    ERRORLOGMOD::reset();
    EXPECT_GT(read({row("0", 1, 1, "10", "")}, fields), 0);
    EXPECT_EQ(traceback(), "DBREADER|READTER|SELKTTER|") << output();
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    EXPECT_FALSE(exists("geogel"));
}

}  // namespace
