// The time-dependent parameter tables: rows at the model start set the
// per-cell arrays, later rows prepare inactive cells, rows before the model
// end become change records; both layouts, with their warnings and errors.
#include <cmath>

#include "engine/input/build_input.h"
#include "engine/input/change_list.h"
#include "tests/support/grid_fixture.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/register/subdivided_cells.h"

namespace {

using gridtest::Row;

constexpr float kDay = 86400.0f;

const std::vector<dbtest::Field> kParzFields = {
    {"LUPE", 'C', 1},    {"IS", 'N', 4},     {"JZ", 'N', 4},      {"MG", 'N', 3},      {"ZU", 'N', 9, 3},
    {"M1", 'N', 9, 3},   {"KF1", 'N', 8, 3}, {"KE1", 'N', 3},     {"STOX", 'N', 6, 2}, {"STOY", 'N', 6, 2},
    {"STOZ", 'N', 6, 2}, {"GWR", 'N', 8, 2}, {"HAN", 'N', 9, 3},  {"MIG1", 'N', 8, 3}, {"MIG1E", 'N', 3},
    {"ISOTH", 'N', 3},   {"GEL", 'N', 8, 2}, {"NE", 'N', 6, 3},   {"NS", 'N', 6, 3},   {"S0", 'N', 6, 2},
    {"S0EXP", 'N', 3},   {"ISOT", 'N', 3},   {"ZEIT", 'N', 8, 2}, {"GWL", 'C', 4},     {"BODEN", 'C', 4},
    {"COM", 'C', 20}};

const std::vector<dbtest::Field> kPa0zFields = {
    {"ZEIT", 'N', 8, 2}, {"LUPE", 'C', 2},    {"IS", 'N', 4},     {"JZ", 'N', 4},     {"MG", 'N', 3},
    {"ZU", 'N', 9, 3},   {"M1", 'N', 9, 3},   {"GEL", 'N', 8, 2}, {"KF1", 'N', 8, 3}, {"KE1", 'N', 3},
    {"STX", 'N', 6, 2},  {"STXE", 'N', 3},    {"STY", 'N', 6, 2}, {"STYE", 'N', 3},   {"STZ", 'N', 6, 2},
    {"STZE", 'N', 3},    {"LEAK", 'N', 6, 2}, {"LEAKE", 'N', 3},  {"NE", 'N', 6, 3},  {"NS", 'N', 6, 3},
    {"S0", 'N', 6, 2},   {"S0E", 'N', 3},     {"GWR", 'N', 8, 2}, {"HAN", 'N', 9, 3}, {"MIG1AN", 'N', 8, 3},
    {"MIG1EAN", 'N', 3}, {"ISOT", 'N', 3},    {"ISOTH", 'N', 3},  {"GWL", 'C', 4},    {"BODEN", 'C', 4},
    {"COM", 'C', 20}};

class TimeParameterTest : public gridtest::GridFixture {
  protected:
    void SetUp() override {
        GridFixture::SetUp();
        grid(3, 1, 1);
        days(10);
        // The cell parameter table before: cells 1 and 3 with a layer, cell 2
        // without.
        const auto cell = [](int is, int, int) {
            return Row{{"ZU", std::to_string(10 * is)},
                       {"M1", is == 2 ? "0" : "5"},
                       {"KF1", "1"},
                       {"KE1", "-4"},
                       {"HAN", "40"},
                       {"GWR", "1"}};
        };
        gridtest::writeRows(data("demopar0.dbf"), gridtest::standardFields(),
                            gridtest::cellRows(3, 1, 1, cell));
        int32_t e = entry(1, "#parame", "demopar0.dbf", 'g');
        bool recharge = false;
        int32_t status = 0;
        READPARA(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, 0, 3, 1, 1, recharge, status);
        ASSERT_EQ(status, 0) << output();
        console_.clear();
    }
    int32_t parz(const std::vector<Row>& rows, std::vector<dbtest::Field> fields = kParzFields,
                 const std::string& name = "demoparz.dbf") {
        gridtest::writeRows(data(name), fields, rows);
        int32_t e = entry(2, "#parame", name);
        int32_t status = 0;
        READPARZ(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
        return status;
    }
    int32_t pa0z(const std::vector<Row>& rows) {
        gridtest::writeRows(data("demopa0z.dbf"), kPa0zFields, rows);
        int32_t e = entry(2, "#parame", "demopa0z.dbf");
        int32_t status = 0;
        READPAZN(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, e, status);
        return status;
    }
    static Row at(int is, const char* zeit, Row fields) {
        fields["IS"] = std::to_string(is);
        fields["JZ"] = "1";
        fields["MG"] = "1";
        fields["ZEIT"] = zeit;
        return fields;
    }
    static int32_t key(int k, int is) {
        int32_t packed = 0, m = k, i = is, j = 1, l = 1;
        INDEXPK(1, packed, m, i, j, l);
        return packed;
    }
};

TEST_F(TimeParameterTest, StartRowsSetTheCellsAndLaterRowsBecomeRecords) {
    RUN.control.keepPorosities = true;  // as READPARA copied it
    BUILD_INPUT.parameterCopy = true;
    const int32_t status = parz({
        at(1, "-3",
           {{"ZU", "2"},
            {"M1", "4"},
            {"KF1", "3"},
            {"KE1", "-5"},
            {"HAN", "33"},
            {"NE", "0.3"},
            {"COM", "Early"},
            {"BODEN", "sand"}}),
        at(3, "2.5", {{"ZU", "1"}, {"M1", "1"}, {"KF1", "2"}, {"KE1", "-3"}, {"HAN", "7"}}),
        at(2, "4", {{"ZU", "3"}, {"M1", "2"}, {"KF1", "1"}, {"KE1", "-4"}, {"HAN", "9"}}),
        at(1, "10", {{"ZU", "2"}, {"M1", "4"}, {"KF1", "1"}, {"HAN", "1"}}),  // at the end: no record
    });
    EXPECT_EQ(status, 0) << output();
    // The start row (before the start) set cell 1; its head is none.
    EXPECT_FLOAT_EQ(reals("geoz")[0], 2.0f);
    EXPECT_FLOAT_EQ(reals("geom")[0], 4.0f);
    EXPECT_FLOAT_EQ(reals("geokf")[0], 3e-5f);
    EXPECT_FLOAT_EQ(reals("geope")[0], 0.3f);
    EXPECT_EQ(reals("geoh")[0], kMissing);
    // Cell 3 keeps its layer until its later row; cell 2, inactive now,
    // gets a thin layer on its new bottom.
    EXPECT_FLOAT_EQ(reals("geom")[2], 5.0f);
    EXPECT_FLOAT_EQ(reals("geoz")[1], 3.0f);
    EXPECT_FLOAT_EQ(reals("geom")[1], 0.01f);
    EXPECT_FLOAT_EQ(reals("geoh")[1], 3.0f);
    EXPECT_FLOAT_EQ(reals("geogwn")[1], 0.0f);
    ASSERT_EQ(CHANGE_LIST.records.size(), 3u);
    EXPECT_TRUE(BUILD_INPUT.timeDependentParameters);
    const ChangeRecord& first = CHANGE_LIST.records[0];
    EXPECT_FLOAT_EQ(first.time, 0.0f);  // the model start
    EXPECT_EQ(first.key, key(0, 1));
    EXPECT_FLOAT_EQ(first.thickness, 4.0f);
    EXPECT_FLOAT_EQ(first.pe, 0.3f);
    EXPECT_FLOAT_EQ(first.p0, 0.0001f);  // no storage given
    float ne = 0, ns = 0;
    PAVKFN(3e-5f, ne, ns);
    EXPECT_FLOAT_EQ(first.ps, ns);  // derived from the conductivity
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].time, 2.5f * kDay);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[2].thickness, 2.0f);  // the record keeps the new thickness
    EXPECT_EQ(texts("geopazz").substr(0, 24), "sandEarly               ");
    // The row at the end cleared the porosity keep switch: the porosities
    // of the table are gone.
    EXPECT_FALSE(BUILD_INPUT.parameterCopy);
    EXPECT_FALSE(exists("parzne"));
}

// A plain row at the start gives its cell its head there; one before the
// start (above), and one with the head field 0, leave it to the neighbours.
// Its place beside the start follows from its time unrounded: in hours from
// day 44,499 a single misses the start by 128 s, beyond the tolerance.
TEST_F(TimeParameterTest, APlainRowAtTheStartGivesItsHead) {
    struct Case {
        const char* name;
        int unit;
        double factor, startDays;
        float tolerance;
        const char* head;
        float expected;
    };
    const Case cases[] = {
        {"days from 0", 4, 86400.0, 0.0, 864.0f, "33", 33.0f},
        {"no head", 4, 86400.0, 0.0, 864.0f, "0", kMissing},
        {"hours from day 44,499", 3, 3600.0, 44499.0, 0.1f, "33", 33.0f},
        {"minutes from day 44,499", 2, 60.0, 44499.0, 0.005f, "33", 33.0f},
    };
    std::vector<dbtest::Field> wide = kParzFields;
    for (dbtest::Field& f : wide)
        if (f.name == "ZEIT") f = {"ZEIT", 'N', 14, 2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CHANGE_LIST.records.clear();
        MODEL_TIME.timeUnit = c.unit;
        MODEL_TIME.tolerance = c.tolerance;
        MODEL_TIME.startTime = c.startDays * 86400.0;
        MODEL_TIME.runLength = MODEL_TIME.startTime + 10.0 * 86400.0;
        const std::string zeit = std::to_string(static_cast<long long>(c.startDays * 86400.0 / c.factor));
        ASSERT_EQ(parz({at(1, zeit.c_str(), {{"ZU", "2"}, {"M1", "4"}, {"KF1", "1"}, {"HAN", c.head}})}, wide), 0)
            << output();
        EXPECT_EQ(reals("geoh")[0], c.expected);
        EXPECT_FLOAT_EQ(reals("geom")[0], 4.0f);
        ASSERT_EQ(CHANGE_LIST.records.size(), 1u);
        EXPECT_EQ(CHANGE_LIST.records[0].time, static_cast<float>(MODEL_TIME.startTime));
    }
}

TEST_F(TimeParameterTest, PorositiesOfTheTableStayWhileKept) {
    BUILD_INPUT.parameterCopy = true;
    EXPECT_EQ(parz({at(1, "1", {{"ZU", "2"}, {"M1", "4"}, {"KF1", "1"}, {"NE", "0.25"}, {"NS", "0.05"}})}),
              0);
    EXPECT_EQ(reals("parzne"), (std::vector<float>{0.25f}));
    EXPECT_EQ(reals("parzns"), (std::vector<float>{0.05f}));
}

TEST_F(TimeParameterTest, ThinRowsCarryTheCellsBottomAndConductivity) {
    EXPECT_EQ(parz({at(1, "0", {{"ZU", "0"}, {"M1", "0"}, {"HAN", "5"}, {"GWR", "2"}}),
                    at(3, "5", {{"ZU", "0"}, {"M1", "0"}, {"HAN", "5"}})}),
              0)
        << output();
    // Start row: bottom and conductivity stay, thickness thin, no head.
    EXPECT_FLOAT_EQ(reals("geoz")[0], 10.0f);
    EXPECT_FLOAT_EQ(reals("geokf")[0], 1e-4f);
    EXPECT_FLOAT_EQ(reals("geom")[0], 0.01f);
    EXPECT_FLOAT_EQ(reals("geogwn")[0], 0.0f);
    EXPECT_EQ(reals("geoh")[0], kMissing);
    ASSERT_EQ(CHANGE_LIST.records.size(), 2u);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].zu, 10.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].thickness, 0.01f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].kf, 1e-4f);
    // Later row on cell 3, which has its layer: only the record, thin.
    EXPECT_FLOAT_EQ(reals("geom")[2], 5.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].zu, 30.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].h, 30.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].thickness, 0.01f);
}

TEST_F(TimeParameterTest, DirectionFactorsOfAStartRow) {
    // Within the tolerance of the start: its head stands.
    EXPECT_EQ(parz({at(1, "0.005", {{"ZU", "2"}, {"M1", "4"}, {"KF1", "1"}, {"HAN", "8"}, {"STOX", "2"}})}),
              0)
        << output();
    EXPECT_FLOAT_EQ(reals("geoh")[0], 8.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].stx, 2.0f);
}

TEST_F(TimeParameterTest, ExtendedLayoutSplitsLayerAndFactors) {
    MODEL_SPOOL.pa00 = true;
    RUN.magnifierMode = MagnifierMode::Wide;
    EXPECT_EQ(
        pa0z({at(1, "3", {{"ZU", "2"}, {"M1", "5"}, {"KF1", "1"}, {"KE1", "-4"}, {"HAN", "8"}, {"STX", "2"}}),
              at(3, "4", {{"ZU", "2"}, {"M1", "3"}, {"KF1", "1"}, {"HAN", "1"}}),
              at(3, "4", {{"ZU", "0"}, {"M1", "0"}, {"STZ", "5"}, {"STZE", "-1"}}),
              at(3, "6", {{"ZU", "0"}, {"M1", "0"}, {"STZ", "1"}}),
              at(3, "6", {{"ZU", "2"}, {"M1", "3"}, {"KF1", "1"}, {"HAN", "1"}})}),
        0)
        << output();
    ASSERT_EQ(CHANGE_LIST.records.size(), 6u);
    // The row of thickness and factors in two records: the factors alone
    // (thickness, conductivity and head of nothing), which moves before the
    // layer with factors 0, as every record of thickness 0 that follows a
    // layer of its cell and time.
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].stx, 2.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].thickness, 0.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].kf, 0.0f);
    EXPECT_EQ(CHANGE_LIST.records[0].h, kMissing);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].thickness, 5.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].stx, 0.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[2].stz, 0.5f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[3].thickness, 3.0f);
    // A thickness 0 before the layer stays there.
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[4].thickness, 0.0f);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[5].thickness, 3.0f);
}

// A table with igwf takes no gwr, which information 3018 says naming the
// table as the model's folder holds it, its prefix with it (of four letters,
// the most a model's name gives, and of two).
TEST_F(TimeParameterTest, RechargeFunctionsInPlaceOfRecharge) {
    std::vector<dbtest::Field> fields = kParzFields;
    fields.push_back({"IGWF", 'N', 6});
    for (const std::string name : {"demoparz.dbf", "m1parz.dbf"}) {
        SCOPED_TRACE(name);
        CHANGE_LIST.records.clear();
        console_.clear();
        EXPECT_EQ(
            parz({at(1, "0", {{"ZU", "2"}, {"M1", "4"}, {"KF1", "1"}, {"GWR", "9"}, {"IGWF", "7"}})}, fields, name),
            0);
        EXPECT_NE(output().find("entries in field GWR from " + name + " are ignored"), std::string::npos)
            << output();
        EXPECT_TRUE(BUILD_INPUT.rechargeIdentifiers);
        ASSERT_EQ(CHANGE_LIST.records.size(), 1u);
        EXPECT_EQ(CHANGE_LIST.table, name);  // for the terrain table's 3017
        EXPECT_FLOAT_EQ(CHANGE_LIST.records[0].gwn, 7.0f);
        EXPECT_FLOAT_EQ(reals("geogwn")[0], 1e-9f);  // a function number is no rate
    }
}

TEST_F(TimeParameterTest, RowsWithTheirWarningsAndErrors) {
    SUBDIVIDED_CELLS = {1, key(0, 3)};
    struct Case {
        const char* what;
        Row row;
        const char* message;
        size_t records;
    };
    const std::vector<Case> cases = {
        {"magnifier unknown", at(1, "1", {{"LUPE", "x"}, {"M1", "1"}, {"KF1", "1"}}), "Message  570", 0},
        {"magnifier beyond the count", at(1, "1", {{"LUPE", "4"}, {"M1", "1"}, {"KF1", "1"}}), "Message  570",
         0},
        {"negative thickness", at(1, "1", {{"ZU", "1"}, {"M1", "-1"}, {"KF1", "1"}}), "Message  911", 0},
        {"bottom without thickness", at(1, "1", {{"ZU", "1"}, {"M1", "0"}}), "Message  912", 0},
        {"cell outside", at(4, "1", {{"M1", "1"}, {"KF1", "1"}}), "Message  551", 0},
        {"conductivity 0", at(1, "1", {{"M1", "1"}, {"KF1", "0"}}), "Message  551", 1},
        // A conductivity that no single holds is refused by the range of its
        // field, with its value (the power in its own field).
        {"conductivity too large", at(1, "1", {{"M1", "1"}, {"KF1", "1"}, {"KE1", "60"}}),
         "KE1       : the value  6.00000E+01 lies outside", 1},
        {"conductivity below the smallest normal single", at(1, "1", {{"M1", "1"}, {"KF1", "0.5"}, {"KE1", "-38"}}),
         "KF1       : the value  5.00000E-39 lies outside", 1},
        {"negative factor", at(1, "1", {{"M1", "1"}, {"KF1", "1"}, {"STOY", "-1"}}), "Message  550", 1},
        {"refined cell", at(3, "1", {{"M1", "1"}, {"KF1", "1"}}), "Message 5510", 1},
    };
    for (const Case& c : cases) {
        ERRORLOGMOD::reset();
        console_.clear();
        CHANGE_LIST = ChangeList{};
        const int32_t status = parz({c.row});
        EXPECT_EQ(status, std::string_view(c.message) == "Message 5510" ? 0 : -1) << c.what << output();
        EXPECT_NE(output().find(c.message), std::string::npos) << c.what << output();
        EXPECT_EQ(CHANGE_LIST.records.size(), c.records) << c.what;
    }
    ERRORLOGMOD::reset();
    console_.clear();
    std::vector<dbtest::Field> fields = kParzFields;
    fields.push_back({"M2", 'N', 6, 2});
    EXPECT_EQ(parz({at(1, "1", {{"M1", "0.005"}, {"KF1", "1"}})}, fields), -1);
    EXPECT_NE(output().find("Message  551"), std::string::npos);  // sub-layers cannot change
    EXPECT_NE(output().find("Message  909"), std::string::npos);  // the thin row is used
}

// A row whose cell lies outside the grid of 3 columns, 1 row and 1 layer
// names the key's field and what it takes; the table is read to its end and
// the reader then fails (the run ends). The closing grid line of the
// parameter table (column 4) is no cell here. The grid's last cell is in it.
TEST_F(TimeParameterTest, ACellOutsideItsGridNamesTheFieldAndItsRange) {
    struct Case {
        const char* what;
        Row row;
        const char* field;    // the place line's field, empty for none
        const char* allowed;  // empty for a row that is taken
    };
    const Case cases[] = {
        {"the closing column", at(4, "1", {{"M1", "1"}, {"KF1", "1"}}), "field IS:", "Allowed: 1 to 3."},
        {"column 0", at(0, "1", {{"M1", "1"}, {"KF1", "1"}}), "field IS:", "Allowed: 1 to 3."},
        {"row 2", {{"IS", "1"}, {"JZ", "2"}, {"MG", "1"}, {"ZEIT", "1"}, {"M1", "1"}, {"KF1", "1"}}, "field JZ:",
         "Allowed: 1 to 1."},
        {"layer 2", {{"IS", "1"}, {"JZ", "1"}, {"MG", "2"}, {"ZEIT", "1"}, {"M1", "1"}, {"KF1", "1"}}, "field MG:",
         "Allowed: 1 to 1."},
        {"the last cell", at(3, "1", {{"M1", "1"}, {"KF1", "1"}}), "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ERRORLOGMOD::reset();
        console_.clear();
        CHANGE_LIST = ChangeList{};
        const bool refused = *c.allowed != '\0';
        EXPECT_EQ(parz({c.row, at(1, "2", {{"M1", "1"}, {"KF1", "1"}})}), refused ? -1 : 0) << output();
        EXPECT_EQ(output().find("Message  551") != std::string::npos, refused) << output();
        if (refused) {
            EXPECT_NE(output().find(c.field), std::string::npos) << output();
            EXPECT_NE(output().find(c.allowed), std::string::npos) << output();
        }
        // The rows inside are taken, the one outside is not.
        EXPECT_EQ(CHANGE_LIST.records.size(), refused ? 1u : 2u) << output();
    }
}

TEST_F(TimeParameterTest, CalendarRowWithoutDateIsSkipped) {
    MODEL_TIME.timeUnit = 6;
    std::vector<dbtest::Field> fields = kParzFields;
    fields[22] = {"DATUM", 'D', 8};
    Row row = at(1, "", {{"M1", "1"}, {"KF1", "1"}});
    row.erase("ZEIT");
    EXPECT_EQ(parz({row}, fields), -1);
    EXPECT_NE(output().find("Message  551"), std::string::npos) << output();
    EXPECT_TRUE(CHANGE_LIST.records.empty());
}

TEST_F(TimeParameterTest, TableWithoutUsableRowsGivesNoList) {
    EXPECT_EQ(parz({at(1, "1", {{"M1", "1"}, {"KF1", "1"}, {"COM", "MUSTER"}})}), 0);
    EXPECT_TRUE(CHANGE_LIST.records.empty());
    EXPECT_FALSE(exists("geopazz"));
    EXPECT_NE(output().find("Check demoparz.dbf"), std::string::npos) << output();
}

}  // namespace

namespace {

TEST_F(TimeParameterTest, TableWithoutItsTimeFails) {
    std::vector<dbtest::Field> fields = kParzFields;
    std::erase_if(fields, [](const dbtest::Field& f) { return f.name == "ZEIT"; });
    ERRORLOGMOD::reset();
    EXPECT_GT(parz({at(1, "", {{"M1", "1"}, {"KF1", "1"}})}, fields), 0);
    EXPECT_EQ(traceback(), "DBREADER|READPARZ|") << output();
    EXPECT_EQ(DBASE::TABLE.state, DBASE::kStateClosed);
    EXPECT_TRUE(CHANGE_LIST.records.empty());
}

}  // namespace

namespace {

// A second time-dependent table adds its records after those of the first,
// each record's texts beside it.
TEST_F(TimeParameterTest, SecondTableAddsItsRecords) {
    EXPECT_EQ(parz({at(1, "1", {{"M1", "1"}, {"KF1", "1"}, {"COM", "first"}})}), 0) << output();
    EXPECT_EQ(parz({at(3, "2", {{"M1", "1"}, {"KF1", "1"}, {"COM", "second"}})}), 0) << output();
    ASSERT_EQ(CHANGE_LIST.records.size(), 2u);
    EXPECT_FLOAT_EQ(CHANGE_LIST.records[1].time, 2 * kDay);
    const std::string texts = this->texts("geopazz");
    EXPECT_EQ(texts.substr(4, 5), "first");
    EXPECT_EQ(texts.substr(28, 6), "second");
}

}  // namespace
