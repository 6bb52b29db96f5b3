// The output masks: boundary keys of the boundary text table ("#amaske") and
// of the boundary graphs ("#gmaske"), the contour jobs ("#imaske") and the
// observation graphs ("#mmaske").

#include "engine/input/contour_jobs.h"
#include "engine/input/dummy_wells.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/graph_masks.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "tests/support/input_fixture.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/subinp_readers.h"

namespace {

using projecttest::writeTable;
using Row = projecttest::NamedRow;

// One column list serves both boundary tables, since the two readers ask for nearly the same
// fields. Tests of a missing column strip it with without(), and rows name just the fields they
// set.
const std::vector<dbtest::Field> kBoundaryFields = {
    {"NAME", 'C', 10}, {"LUPE", 'C', 2},       {"IS", 'N', 5},  {"JZ", 'N', 5},
    {"MG", 'N', 3},    {"DATEINAME", 'C', 30}, {"TYP", 'N', 2}, {"COM", 'C', 10}};

// Takes the list by value, so the shared constants stay as they are and calls can be nested to
// drop several columns. A name that is not in the list leaves it unchanged, so a misspelt field
// would quietly test the full table.
std::vector<dbtest::Field> without(std::vector<dbtest::Field> fields, const std::string& name) {
    fields.erase(
        std::remove_if(fields.begin(), fields.end(), [&](const dbtest::Field& f) { return f.name == name; }),
        fields.end());
    return fields;
}

// Common ground of the mask tests: each writes a small table, enters it under the keyword of its
// reader and calls that reader directly. What the reader leaves in GMASKE, IMASKE, MMASKE or the
// spool array amaske is then checked, along with its status and its printed lines.
class MasksTest : public InputFixture {
  protected:
    using Reader = void (*)(Folder, Folder, int32_t&, int32_t&);
    // Returns the status the reader sets, which starts at 0. The table has the same name on every
    // call, so a second call in one test overwrites the first file. The registers the readers fill
    // are not emptied here: a test that reads contour jobs twice must reset IMASKE itself.
    int32_t read(Reader reader, const char* keyword, const std::vector<dbtest::Field>& fields,
                 const std::vector<Row>& rows, bool inShared = false) {
        projecttest::writeNamedTable(inShared ? shared("mask.dbf") : data("mask.dbf"), fields, rows);
        int32_t entry = tableEntry(keyword, "mask.dbf", inShared);
        // Messages, warning counts and console text are cleared after the table is written and
        // entered and just before the reader runs. Searches of output() and counts after a call
        // therefore concern that one reading, even when a test reads several tables.
        ERRORLOGMOD::reset();
        resetInputWarnings();
        console_.clear();
        int32_t status = 0;
        reader(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, entry, status);
        return status;
    }
    // Fetches the mask key of table row i, counted from 1, out of the spool array. A key is 12
    // characters wide, and the buffer must have that length before the call because the record is
    // read into it.
    static std::string amaske(int32_t i) {
        std::string key(12, ' ');
        int32_t status = 0;
        MEMRC1(MEMNR("amaske"), key, i, i, status);
        return key;
    }
};

TEST_F(MasksTest, TextTableMaskKeysWithTheirWildcards) {
    // The third row names magnifier 1, so the register has to hold one. The "#" of the last row is
    // no such number and brings the unknown-name message.
    MAGNIFIERS.count = 1;
    const std::vector<Row> rows = {
        {{"NAME", "Brunnen"}, {"IS", "12"}, {"JZ", "7"}, {"MG", "2"}},
        {{"NAME", "riv"}, {"LUPE", "0"}, {"IS", "0"}, {"JZ", "0"}, {"MG", "0"}},
        {{"NAME", "*"}, {"LUPE", "1"}, {"IS", "1000"}, {"JZ", "999"}, {"MG", "100"}},
        {{"NAME", "tpl"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}, {"COM", "Muster"}},
        {{"NAME", "bad"}, {"LUPE", "#"}, {"IS", "1"}, {"JZ", "1"}, {"MG", "1"}},
    };
    // The status is -1 because of the last row alone, yet the keys of the rows before it are in
    // place and can be checked. Leaving out DATEINAME and TYP shows that the text table does
    // without them, whereas the graph table requires both.
    EXPECT_EQ(read(READAMAS, "#amaske", without(without(kBoundaryFields, "DATEINAME"), "TYP"), rows), -1);
    // A key is 3 characters of the name, 1 for the magnifier, 3 for the column, 3 for the row and
    // 2 for the layer. The magnifier character is 32 plus its number: 1 gives "!", 0 gives a
    // blank, and a row without LUPE gives 31, as for -1. So "Brunnen" with 12, 7 and 2 becomes
    // "Bru", 0x1F, " 12", "  7", " 2".
    EXPECT_EQ(amaske(1), std::string("Bru\x1F") + " 12  7 2");
    EXPECT_EQ(amaske(2), "riv   0  0 0");
    EXPECT_EQ(amaske(3), "*  !A00999A0");  // column 1000 and layer 100 in their places
    // The template row and the refused row keep their records, left blank, so a record number is
    // still the row number of the table. The graph masks differ here: their template row takes up
    // no entry.
    EXPECT_EQ(amaske(4), std::string(12, ' '));
    EXPECT_EQ(amaske(5), std::string(12, ' '));
    EXPECT_EQ(occurrences("The local grid refinement name is unknown."), 1u);
    EXPECT_EQ(inputWarningCount(), 1);
}

TEST_F(MasksTest, GraphMaskKeysNameOneConditionOrAllOfAName) {
    const std::vector<Row> rows = {
        {{"NAME", "fluss"}, {"IS", "3"}, {"JZ", "4"}, {"MG", "1"}, {"DATEINAME", "a/b\\c"}, {"TYP", "2"}},
        {{"NAME", "riv"}, {"LUPE", "1"}, {"IS", "0"}, {"JZ", "4"}, {"MG", "1"}, {"TYP", "1"}},
        {{"NAME", "riv"}, {"IS", "5"}, {"JZ", "0"}, {"MG", "0"}, {"DATEINAME", "a long graph file name"}},
        {{"NAME", "tpl"}, {"IS", "5"}, {"COM", "MUSTER"}},
    };
    // This has to stop the test on failure, since the lines below index the entries directly.
    ASSERT_EQ(read(READGMAS, "#gmaske", kBoundaryFields, rows), 0) << output();
    ASSERT_TRUE(GMASKE.allocated);
    ASSERT_EQ(GMASKE.entries.size(), 3u);  // the template row leaves none
    EXPECT_EQ(GMASKE.entries[0].key, "flu   3  4 1");
    // Both kinds of path separator become underscores, so the name cannot lead into another
    // folder, and the result is padded or cut to 16 characters.
    EXPECT_EQ(GMASKE.entries[0].file, FIXEDTEXT::fit("a_b_c", 16));
    EXPECT_EQ(GMASKE.entries[0].kind, 2);
    // With IS 0 the key is the name alone, so it stands for every condition of that name: the row,
    // layer and magnifier given beside it are dropped. In the next key IS is 5, and just the zero
    // JZ and MG are left blank.
    EXPECT_EQ(GMASKE.entries[1].key, "riv         ");
    EXPECT_EQ(GMASKE.entries[1].file, std::string(16, ' '));
    EXPECT_EQ(GMASKE.entries[2].key, "riv   5     ");
    EXPECT_EQ(GMASKE.entries[2].file, "a long graph fil");

    // A second entry replaces the table; one without com is read.
    ASSERT_EQ(read(READGMAS, "#gmaske", without(kBoundaryFields, "COM"), {{{"NAME", "x"}, {"IS", "1"}}}), 0);
    ASSERT_EQ(GMASKE.entries.size(), 1u);
    EXPECT_EQ(GMASKE.entries[0].key, "x     1     ");
    // dateiname and typ are required.
    for (const char* field : {"DATEINAME", "TYP"}) {
        const int32_t status = read(READGMAS, "#gmaske", without(kBoundaryFields, field), {{{"NAME", "x"}}});
        std::string lower = field;
        // The message shows the field name in lower case and padded to 10 characters, so the
        // expected text is built the same way: "TYP" becomes "typ" and seven blanks.
        UNCAPSLK(lower);
        expectFailure(field, status, "The required field " + FIXEDTEXT::fit(lower, 10) + " is missing",
                      "DBREADER|READGMAS|");
    }
}

TEST_F(MasksTest, TableOfTheSharedFolderIsNamedSo) {
    // The last argument puts the table into the shared folder and enters it as such. The line
    // printed on reading must then carry the mark "(path)" after the file name.
    EXPECT_EQ(read(READGMAS, "#gmaske", kBoundaryFields, {{{"NAME", "x"}}}, true), 0);
    EXPECT_NE(output().find(" Read mask.dbf (path):"), std::string::npos) << output();
}

// ---------------------------------------------------------------------------

const std::vector<dbtest::Field> kContourFields = {
    {"ZEIT", 'N', 8, 2},  {"MGWL", 'N', 3},     {"ISOTHEMA", 'N', 3}, {"XMIN", 'N', 10, 1},
    {"XMAX", 'N', 10, 1}, {"YMIN", 'N', 10, 1}, {"YMAX", 'N', 10, 1}, {"HMIN", 'N', 8, 2},
    {"HMAX", 'N', 8, 2},  {"DH", 'N', 6, 2},    {"GRD", 'N', 2},      {"LIN", 'N', 2},
    {"TLV", 'N', 2},      {"SHP", 'N', 2},      {"CAPTION", 'N', 2},  {"RESULT", 'N', 2},
    {"FNAME", 'C', 20},   {"COM", 'C', 10}};

TEST_F(MasksTest, ContourRowsOfOneFileFormOneJob) {
    // Unit 4 counts ZEIT in days, so the 2 of the first rows becomes 2 x 86400 = 172800 seconds in
    // the job.
    MODEL_TIME.timeUnit = 4;
    const std::vector<Row> rows = {
        {{"ZEIT", "2"},
         {"MGWL", "1"},
         {"ISOTHEMA", "3"},
         {"XMIN", "100"},
         {"XMAX", "200"},
         {"HMIN", "0"},
         {"DH", "0.5"},
         {"LIN", "0"},
         {"FNAME", "Heads"}},
        {{"ZEIT", "2"},
         {"MGWL", "2"},
         {"ISOTHEMA", "4"},
         {"XMIN", "50"},
         {"XMAX", "300"},
         {"YMIN", "7"},
         {"HMIN", "-3"},
         {"DH", "0"},
         {"LIN", "1"},
         {"TLV", "2"},
         {"FNAME", "HEADS"}},
        {{"ZEIT", "2"}, {"MGWL", "3"}, {"ISOTHEMA", "5"}, {"XMIN", "0"}, {"FNAME", "heads"}},
        {{"ZEIT", "3"}, {"MGWL", "1"}, {"ISOTHEMA", "1"}, {"SHP", "1"}},
        {{"ZEIT", "3"}, {"MGWL", "2"}, {"ISOTHEMA", "1"}, {"GRD", "1"}},
        {{"ZEIT", "3"}, {"FNAME", "heads"}, {"LIN", "1"}, {"COM", "muster"}},
    };
    // The last row names heads at time 3 while the job of that file is at time 2, a clash that
    // would end the reading. Status 0 shows that COM "muster" takes a row out before the rows are
    // grouped by file.
    ASSERT_EQ(read(READIMAS, "#imaske", kContourFields, rows), 0) << output();
    ASSERT_TRUE(IMASKE.allocated);
    // There is one entry for each table row. The first row of a file gathers the whole job, and
    // the rows joined to it stay behind as empty entries, so users of the list must pass over
    // entries without layers.
    ASSERT_EQ(IMASKE.entries.size(), 6u);
    const ContourJob& job = IMASKE.entries[0];
    EXPECT_FLOAT_EQ(job.time, 172800.0f);
    EXPECT_EQ(job.layers, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(job.themes, (std::vector<int32_t>{3, 4, 5}));
    // Heads, HEADS and heads are one file: names are compared and stored in lower case, padded to
    // 64 characters.
    EXPECT_EQ(job.file, FIXEDTEXT::fit("heads", 64));
    EXPECT_EQ(job.xMin, 50.0f);  // smaller and not 0; the third row's 0 is passed over
    EXPECT_EQ(job.xMax, 300.0f);
    EXPECT_EQ(job.yMin, 0.0f);  // 7 is not below 0
    EXPECT_EQ(job.lowest, -3.0f);
    // The second row's DH of 0 counts as not given and leaves the first row's 0.5 standing. The
    // switches work the other way round: LIN 0 in the first row is raised by the 1 of the second.
    EXPECT_EQ(job.step, 0.5f);
    EXPECT_EQ(job.line, 1);
    EXPECT_EQ(job.graphic, 2);
    for (size_t i : {1u, 2u, 5u}) {  // joined rows and the template row
        EXPECT_TRUE(IMASKE.entries[i].layers.empty()) << i;
        EXPECT_EQ(IMASKE.entries[i].line + IMASKE.entries[i].graphic + IMASKE.entries[i].shape, 0) << i;
    }
    // Rows without a file name are jobs of their own. The fourth, shp
    // alone, writes no file, noted (INPUT 3457) at its record and no other.
    EXPECT_EQ(IMASKE.entries[3].shape, 1);
    const size_t noted = output().find("Message 3457 in INPUT");
    ASSERT_NE(noted, std::string::npos) << output();
    EXPECT_EQ(output().find("Message 3457 in INPUT", noted + 1), std::string::npos) << output();
    // rfind looks backwards from the message, because the line naming the record is printed ahead
    // of the message text.
    EXPECT_NE(output().rfind("record 4, field", noted), std::string::npos) << output();
    EXPECT_EQ(output().find("record 5, field"), std::string::npos) << output();
    EXPECT_EQ(IMASKE.entries[4].grid, 1);
    EXPECT_EQ(IMASKE.entries[4].layers, (std::vector<int32_t>{2}));

    // The table is not replaced by a second entry.
    int32_t status = read(READIMAS, "#imaske", kContourFields, rows);
    expectFailure("second entry", status, "already allocated", "READIMAS|");
}

// A highest level at the end of its range, 1e13, is taken as such; with a
// step of 0.5 from 0 it would give 2e13 levels: the step is refused (INPUT
// 3040 naming DH and the least step, 1e9, that keeps the 10,000 levels),
// and the line after it names the span and the levels.
TEST_F(MasksTest, AHighestLevelAtItsRangesEndAndTheLevelsItWouldGive) {
    MODEL_TIME.timeUnit = 4;
    std::vector<dbtest::Field> fields = kContourFields;
    // The usual 8 characters of HMAX cannot hold the 17 of "10000000000000.00", so the column is
    // widened for this test.
    for (dbtest::Field& f : fields)
        if (f.name == "HMAX") f = {"HMAX", 'N', 20, 2};
    const Row row = {{"ZEIT", "2"}, {"MGWL", "1"}, {"HMIN", "0"}, {"HMAX", "10000000000000.00"}, {"LIN", "1"}};
    ASSERT_EQ(read(READIMAS, "#imaske", fields, {row}), 0) << output();
    ASSERT_EQ(IMASKE.entries.size(), 1u);
    EXPECT_EQ(IMASKE.entries[0].highest, 1e13f);
    // A filled IMASKE refuses a second entry, so without this reset the next reading would fail
    // for that reason and never reach the check of the levels.
    IMASKE = ContourJobs{};
    console_.clear();
    Row stepped = row;
    stepped["DH"] = "0.5";
    EXPECT_EQ(read(READIMAS, "#imaske", fields, {stepped}), -1) << output();
    const size_t place = output().find("Message 3040 in INPUT");
    ASSERT_NE(place, std::string::npos) << output();
    EXPECT_NE(output().find("Field DH        : the value  5.00000E-01 lies outside", place), std::string::npos)
        << output();
    EXPECT_NE(output().find("1.00000E+09 to  1.00000E+13", place), std::string::npos) << output();
    EXPECT_NE(output().find(" HMIN  0.00000E+00 to HMAX  1.00000E+13 by DH  5.00000E-01 would give 2e+13 levels; "
                            "a map takes at most 10000.",
                            place),
              std::string::npos)
        << output();
    // Asterisks are what Fortran-style output prints when a number is too wide for its field.
    // Values as large as 1e13 must still appear as digits in these lines.
    EXPECT_EQ(output().find("****"), std::string::npos) << output();
}

TEST_F(MasksTest, ContourJobFailures) {
    // One faulty table with the time unit it is read under. The traceback is the chain of routines
    // expected in the failure, the innermost first.
    struct Case {
        const char* what;
        int32_t unit;
        std::vector<dbtest::Field> fields;
        std::vector<Row> rows;
        const char* message;
        const char* traceback;
    };
    std::vector<dbtest::Field> calendar = kContourFields;
    // Relies on ZEIT being the first of the contour fields: the calendar table has a date column
    // in its place and is otherwise the same.
    calendar[0] = {"DATUM", 'D', 8};
    const Case cases[] = {
        {"one file at two times",
         4,
         kContourFields,
         {{{"ZEIT", "1"}, {"MGWL", "1"}, {"FNAME", "a"}}, {{"ZEIT", "2"}, {"MGWL", "1"}, {"FNAME", "A"}}},
         "Wrong time/date. Grouping not possible",
         "INPWAR|READIMAS|"},
        {"calendar needs datum",
         6,
         kContourFields,
         {{{"ZEIT", "1"}, {"MGWL", "1"}}},
         "The required field datum      is missing",
         "DBREADER|READIMAS|"},
        {"time units need zeit",
         4,
         calendar,
         {{{"DATUM", "20200101"}, {"MGWL", "1"}}},
         "The required field zeit       is missing",
         "DBREADER|READIMAS|"},
        {"lin",
         4,
         without(kContourFields, "LIN"),
         {{{"ZEIT", "1"}, {"MGWL", "1"}}},
         "The required field lin        is missing",
         "DBREADER|READIMAS|"},
        {"tlv",
         4,
         without(kContourFields, "TLV"),
         {{{"ZEIT", "1"}, {"MGWL", "1"}}},
         "The required field tlv        is missing",
         "DBREADER|READIMAS|"},
    };
    for (const Case& c : cases) {
        // Each case starts with an empty job list, otherwise every case after one that left jobs
        // behind could report "already allocated" instead of its own message.
        IMASKE = ContourJobs{};
        MODEL_TIME.timeUnit = c.unit;
        expectFailure(c.what, read(READIMAS, "#imaske", c.fields, c.rows), c.message, c.traceback);
    }
    // shp and fname may be missing; dates count from the start date (a map
    // of the first aquifer: aquifer 0 needs a theme).
    IMASKE = ContourJobs{};
    std::string start = "01.01.2020";
    // Turns the start date into the reference that DATUM is counted from. 3 January is then two
    // days on, 172800 seconds, as checked below.
    GEODAD(start, MODEL_REFERENCE_DATE, 1);
    MODEL_TIME.timeUnit = 6;
    ASSERT_EQ(read(READIMAS, "#imaske", without(without(calendar, "SHP"), "FNAME"),
                   {{{"DATUM", "20200103"}, {"MGWL", "1"}, {"LIN", "1"}}}),
              0);
    EXPECT_FLOAT_EQ(IMASKE.entries[0].time, 2 * 86400.0f);
    EXPECT_EQ(IMASKE.entries[0].shape, 0);
    // A blank or impossible date is no time 0: the row is not taken, with
    // warning INPUT 400.
    for (const char* date : {"", "20200230"}) {
        IMASKE = ContourJobs{};
        console_.clear();
        EXPECT_EQ(read(READIMAS, "#imaske", without(without(calendar, "SHP"), "FNAME"),
                       {{{"DATUM", "20200103"}, {"MGWL", "1"}, {"LIN", "1"}}, {{"DATUM", date}, {"MGWL", "1"}, {"LIN", "1"}}}),
                  -1)
            << date;
        EXPECT_NE(output().find("Date is incorrect."), std::string::npos) << date;
        // The row before it is good, so entry 1 belongs to the row with the bad date. It must
        // still equal a newly made job, with nothing of the row taken over.
        EXPECT_EQ(IMASKE.entries[1].file, ContourJob{}.file) << date;
    }
}

// ---------------------------------------------------------------------------

std::vector<dbtest::Field> graphFields(int components) {
    std::vector<dbtest::Field> f = {
        {"NAME", 'C', 20}, {"DATEINAME", 'C', 30}, {"TYP", 'N', 2}, {"HQ", 'N', 2}};
    // The columns are MIG1 up to the given number; 0 gives a table with none of them. The number
    // may exceed the components of the run, which the next test uses.
    for (int k = 1; k <= components; ++k) f.push_back({"MIG" + std::to_string(k), 'N', 2});
    f.push_back({"MGOUT", 'N', 2});
    f.push_back({"COM", 'C', 10});
    return f;
}

TEST_F(MasksTest, ObservationGraphsOfWellsGroupsAndBalances) {
    // Three components against five MIG columns: MIG3 is taken, while the 4 in MIG4 must be
    // ignored and its place stay 0.
    RUN.control.transport.nrho = 3;
    const std::vector<Row> rows = {
        {{"NAME", "P 1"},
         {"TYP", "0"},
         {"HQ", "2"},
         {"MIG1", "1"},
         {"MIG3", "3"},
         {"MIG4", "4"},
         {"MGOUT", "1"}},
        {{"NAME", "north"}, {"DATEINAME", "graphs/north\\a"}, {"TYP", "1"}, {"MGOUT", "1"}},
        {{"NAME", "over_all"}, {"TYP", "2"}, {"MGOUT", "1"}},
        {{"NAME", "tpl"}, {"COM", "Muster"}},
    };
    ASSERT_EQ(read(READMMAS, "#mmaske", graphFields(5), rows), 0) << output();
    ASSERT_TRUE(MMASKE.allocated);
    ASSERT_EQ(MMASKE.entries.size(), 3u);
    const ObservationGraphEntry& well = MMASKE.entries[0];
    EXPECT_EQ(well.name, FIXEDTEXT::fit("P 1", 16));
    // A row without DATEINAME draws into a file named after the well, here "P 1" padded to 100
    // characters.
    EXPECT_EQ(well.file, FIXEDTEXT::fit("P 1", 100));
    EXPECT_EQ(well.hq, 2);
    EXPECT_EQ(well.mgout, 1);
    EXPECT_EQ(well.components[0], 1);
    EXPECT_EQ(well.components[2], 3);
    EXPECT_EQ(well.components[3], 0);  // a fourth component the run does not have
    EXPECT_EQ(MMASKE.entries[1].file, FIXEDTEXT::fit("graphs_north_a", 100));
    // MGOUT was 1 in all three rows but survives just for the well, TYP 0. For the group (1) and
    // the balance (2) it is set back to 0.
    EXPECT_EQ(MMASKE.entries[1].mgout, 0);
    EXPECT_EQ(MMASKE.entries[2].mgout, 0);
    // Without observation wells nothing is checked.
    EXPECT_EQ(output().find("Warnings when reading mmas.dbf"), std::string::npos);

    // A table without the optional fields; typ is required.
    ASSERT_EQ(read(READMMAS, "#mmaske", {{"NAME", 'C', 8}, {"DATEINAME", 'C', 8}, {"TYP", 'N', 2}},
                   {{{"NAME", "a"}, {"TYP", "1"}}}),
              0);
    EXPECT_EQ(MMASKE.entries.size(), 1u);
    expectFailure("typ",
                  read(READMMAS, "#mmaske", {{"NAME", 'C', 8}, {"DATEINAME", 'C', 8}}, {{{"NAME", "a"}}}),
                  "The required field typ        is missing", "DBREADER|READMMAS|");
}

TEST_F(MasksTest, GraphKindsOutsideTheirListsAreNoted) {
    // Kinds 0, 1 and 2 and switches 0 and 1 are theirs; a kind of 3 or -1
    // and a switch of -1 draw nothing and are noted, naming the record and
    // the field. The rows are taken and nothing ends the input.
    RUN.control.transport.nrho = 1;
    // Taken before both readings and compared at the end, so that the noted codes are shown not to
    // count among the warnings that end the input.
    const int32_t ending = endingWarningCount();
    ASSERT_EQ(read(READMMAS, "#mmaske", graphFields(1),
                   {{{"NAME", "a"}, {"TYP", "0"}, {"MIG1", "1"}},
                    {{"NAME", "b"}, {"TYP", "2"}, {"MIG1", "0"}},
                    {{"NAME", "c"}, {"TYP", "3"}},
                    {{"NAME", "d"}, {"TYP", "1"}, {"MIG1", "-1"}}}),
              0)
        << output();
    EXPECT_EQ(MMASKE.entries.size(), 4u);
    EXPECT_EQ(occurrences("is none of the codes it"), 2u) << output();
    EXPECT_NE(output().find("Table mask.dbf, record 3, field TYP:"), std::string::npos) << output();
    EXPECT_NE(output().find("Table mask.dbf, record 4, field MIG1:"), std::string::npos) << output();
    EXPECT_NE(output().find("takes, 0, 1 "), std::string::npos) << output();
    ASSERT_EQ(read(READGMAS, "#gmaske", kBoundaryFields,
                   {{{"NAME", "x"}, {"TYP", "0"}}, {{"NAME", "x"}, {"TYP", "2"}}, {{"NAME", "x"}, {"TYP", "-1"}}}),
              0);
    // Three rows of the same name give three entries: repeated keys are neither merged nor
    // refused, and the row with the unknown kind is kept too.
    EXPECT_EQ(GMASKE.entries.size(), 3u);
    EXPECT_EQ(occurrences("is none of the codes it"), 1u) << output();
    EXPECT_NE(output().find("Table mask.dbf, record 3, field TYP:"), std::string::npos) << output();
    EXPECT_NE(output().find("the code     -1"), std::string::npos) << output();
    EXPECT_NE(output().find("takes, 0, 1, 2"), std::string::npos) << output();
    EXPECT_EQ(endingWarningCount(), ending);
}

TEST_F(MasksTest, ObservationGraphsOfWellsThatDoNotExist) {
    int32_t status = 0;
    MESSSTELLEN::ALLOCMESSORT(2, status);
    // The allocation makes room for two wells; the count in use is set separately. Names are
    // stored padded to 16 characters, the form in which the rows' names are compared.
    MESSSTELLEN::nmess = 2;
    MESSSTELLEN::MESSORT.record[0].name = FIXEDTEXT::fit("P 1", 16);
    MESSSTELLEN::MESSORT.record[1].name = FIXEDTEXT::fit("P 2", 16);
    // Wells listed in this table are known to be left out on purpose, so a graph for "ignored"
    // brings no warning although no such well is registered.
    HASH_TABLE_INSTRUCTION::INITALIZE_HASH(DUMMY_WELLS, 1);
    HASH_TABLE_INSTRUCTION::SET_STR_INT_HASH(DUMMY_WELLS, FIXEDTEXT::fit("ignored", 16), 1);
    const std::vector<Row> rows = {
        {{"NAME", "P 1"}, {"TYP", "0"}},     {{"NAME", "p 2"}, {"TYP", "0"}},  // letter case counts
        {{"NAME", "ignored"}, {"TYP", "0"}}, {{"NAME", "nowhere"}, {"TYP", "0"}},
        {{"NAME", "nowhere"}, {"TYP", "1"}},  // a group
        {{"NAME", "OW_ghost"}, {"TYP", "0"}},  // the name as its row holds it
    };
    EXPECT_EQ(read(READMMAS, "#mmaske", graphFields(0), rows), 0);
    EXPECT_EQ(occurrences("Warnings when reading mmas.dbf"), 1u);
    EXPECT_EQ(occurrences("Warning: Observation well p 2              is undefined."), 1u) << output();
    // Two rows are called nowhere, but the second is a group (TYP 1) and is not looked up among
    // the wells, hence a single warning.
    EXPECT_EQ(occurrences("Warning: Observation well nowhere          is undefined."), 1u);
    EXPECT_EQ(occurrences("Warning: Observation well OW_ghost         is undefined."), 1u) << output();
    EXPECT_EQ(occurrences("Record: "), 0u);
    // An undefined well is just reported: the status stays 0, the input warning count does not
    // rise, and all six rows keep their entries.
    EXPECT_EQ(inputWarningCount(), 0);
    EXPECT_EQ(MMASKE.entries.size(), 6u);
}

}  // namespace
