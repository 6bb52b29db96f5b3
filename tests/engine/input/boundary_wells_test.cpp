// The tables of the wells: head points and paths of the well geometry list,
// infiltration links between wells and the targets of the well-rate
// optimisation, with their messages.
#include <regex>

#include "foundation/register/boundary_counts.h"
#include "tests/support/boundary_fixture.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_section.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/input/well_geometry.h"
#include "engine/input/well_targets.h"

namespace {

using boundarytest::RastRow;

// One row of the wells table: name, lupe, is, jz, x, y, name_ext and the
// path points x1, y1, x2, y2.
struct BrunRow {
    // The empty defaults let a test name just the fields it needs; a field left out is written
    // blank.
    std::string name = "", lupe = "", is = "", jz = "", x = "", y = "", name_ext = "";
    // Coordinates in one flat list, x1, y1, x2, y2 and so on, up to ten points; missing ones are
    // written blank.
    std::vector<std::string> path = {};
    // A row with "muster" here is a template row that the reader passes over.
    std::string com = "";
};

// (placed false: a table without X and Y.)
void writeBrun(const std::filesystem::path& file, const std::vector<BrunRow>& rows,
               const std::string& nameField = "NAME_EXT", bool placed = true) {
    std::vector<dbtest::Field> fields = {
        {"NAME", 'C', 12}, {"LUPE", 'C', 2}, {"IS", 'N', 4}, {"JZ", 'N', 4}, {"MG", 'N', 3}};
    // Without these fields the table has no place at all, which the reader treats differently from
    // a blank place.
    if (placed) {
        fields.push_back({"X", 'N', 12, 2});
        fields.push_back({"Y", 'N', 12, 2});
    }
    // An empty nameField leaves the field out of the table, which is not the same as a field with
    // blank names.
    if (!nameField.empty()) fields.push_back({nameField, 'C', 16});
    for (int k = 1; k <= 10; ++k) {
        fields.push_back({"X" + std::to_string(k), 'N', 12, 2});
        fields.push_back({"Y" + std::to_string(k), 'N', 12, 2});
    }
    fields.push_back({"COM", 'C', 10});
    std::vector<std::vector<std::string>> texts;
    for (const BrunRow& r : rows) {
        // The cells must follow the order of the fields above, with the same two conditions for
        // the places and the name. MG is left blank throughout.
        std::vector<std::string> t = {r.name, r.lupe, r.is, r.jz, ""};
        if (placed) {
            t.push_back(r.x);
            t.push_back(r.y);
        }
        if (!nameField.empty()) t.push_back(r.name_ext);
        // Fills up to 20 cells, two for each of the ten points, whatever the length of the path.
        for (int k = 0; k < 20; ++k) t.push_back(static_cast<size_t>(k) < r.path.size() ? r.path[k] : "");
        t.push_back(r.com);
        texts.push_back(t);
    }
    projecttest::writeTable(file, fields, texts);
}

class WellsTest : public boundarytest::BoundaryFixture {
  protected:
    void SetUp() override {
        BoundaryFixture::SetUp();
        // The well mg1 lies in magnifier 1, so the magnifier is set up before the boundaries are
        // read.
        addMagnifier(1, 4, 6, 3, 5, 2, 2);
        // The wells are numbered br1 1, br2 2, hz1 3 and mg1 4; the fixed head lft is not counted
        // among them. The tests rely on these numbers, and record k - 1 of the geometry list
        // belongs to well k.
        ASSERT_EQ(
            readRast({{.name = "lft", .is = "1", .jz = "1", .mg = "1", .art = "1"},
                      {.name = "br1", .is = "3", .jz = "3", .mg = "0", .art = "b", .steu = "q"},
                      {.name = "br2", .mg = "0", .art = "b", .steu = "q"},
                      {.name = "hz1", .mg = "0", .art = "h", .steu = "q", .kfk = "1", .kek = "-3"},
                      {.name = "hz1", .is = "2", .jz = "2", .mg = "1", .art = "h", .kfk = "1", .kek = "-4", .fl = "50"},
                      {.name = "mg1", .lupe = "1", .is = "2", .jz = "2", .mg = "0", .art = "b", .steu = "q"}},
                     false),
            0)
            << output();
        ASSERT_EQ(BOUNDARY_COUNTS.nw, 4);
        console_.clear();
    }
    // Writes the table, enters it and reads it. The geometry list is not reset in between, so a
    // second call in the same test meets what the first one left.
    int32_t readBrun(const std::vector<BrunRow>& rows, const std::string& nameField = "NAME_EXT",
                     bool placed = true) {
        writeBrun(data("demobrun.dbf"), rows, nameField, placed);
        int32_t slot = entry("#brunne", "demobrun.dbf", false, 2);
        int32_t status = 0;
        READBRUN(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot, status);
        return status;
    }
};

TEST_F(WellsTest, HeadsAndPathsOfTheWellsInAnyOrder) {
    ASSERT_EQ(
        readBrun({{.name = "mg1", .lupe = "1", .is = "2", .jz = "2", .x = "40", .y = "41", .name_ext = "M"},
                  {.name = "hz1",
                   .x = "30",
                   .y = "31",
                   .name_ext = "Horizontal",
                   .path = {"10", "20", "0", "5", "12", "22"}},
                  {.name = "br2", .x = "20", .y = "21", .name_ext = "Second"},
                  {.name = "br1", .is = "3", .jz = "3", .x = "10", .y = "11", .name_ext = "First"},
                  {.name = "br1", .is = "9", .jz = "9", .com = "muster"}}),
        0)
        << output();
    const auto& r = WELL_GEOMETRY.records;
    // Five rows give four records, one for each well; the template row for cell 9, 9 adds none.
    ASSERT_EQ(r.size(), 4u);
    // The records follow the well numbers and not the rows: br1 is the fourth row of the table but
    // the first record.
    EXPECT_EQ(r[0].well, 1);
    // Index 0 holds the head point of the well; the path points follow from index 1 on.
    EXPECT_FLOAT_EQ(r[0].x[0], 10.0f);
    // Long names are held at a fixed width of 16 characters, padded with blanks, so comparisons
    // must include the padding.
    EXPECT_EQ(r[0].name, "First           ");
    EXPECT_EQ(r[0].path, 0);
    EXPECT_FLOAT_EQ(r[1].y[0], 21.0f);
    // The horizontal well runs through its path points; a point with a
    // coordinate 0 is not given.
    EXPECT_EQ(r[2].path, 1);
    EXPECT_FLOAT_EQ(r[2].x[1], 10.0f);
    EXPECT_FLOAT_EQ(r[2].y[1], 20.0f);
    // The second point is 0, 5: its x of 0 makes the whole point count as not given, so the y of 5
    // is dropped too.
    EXPECT_FLOAT_EQ(r[2].x[2], -1e38f);
    EXPECT_FLOAT_EQ(r[2].y[2], -1e38f);
    // The third point keeps its own index; the gap before it is not closed up.
    EXPECT_FLOAT_EQ(r[2].x[3], 12.0f);
    // Index 10 is the last of the ten path points, blank in this table.
    EXPECT_FLOAT_EQ(r[2].x[10], -1e38f);
    // The well in the magnifier.
    EXPECT_EQ(r[3].well, 4);
    EXPECT_FLOAT_EQ(r[3].x[0], 40.0f);
}

TEST_F(WellsTest, EveryRowTakesThePathFlagOfItsWell) {
    // A well of kind "r" after the horizontal well: its record starts with
    // the defaults, not with the path flag of the row before.
    TearDown();
    // Starts again from the plain input fixture, without the wells of WellsTest, so that hz1
    // becomes well 1 and rw1 well 2. The folder, code form and grid then have to be set by hand.
    InputFixture::SetUp();
    MODEL_SPOOL.dataFolder = (project_ / "data").string();
    MODEL_SPOOL.codeForm = 1;
    setGrid(10, 8, 2);
    ASSERT_EQ(readRast({{.name = "hz1", .mg = "0", .art = "h", .steu = "q", .kfk = "1", .kek = "-3"},
                        {.name = "hz1", .is = "2", .jz = "2", .mg = "1", .art = "h", .kfk = "1", .kek = "-4", .fl = "50"},
                        {.name = "rw1", .mg = "0", .art = "r", .steu = "q", .la = "50"}},
                       false),
              0)
        << output();
    ASSERT_EQ(readBrun({{.name = "hz1", .x = "1", .y = "1", .name_ext = "H", .path = {"2", "2"}},
                        {.name = "rw1", .x = "3", .y = "3", .name_ext = "R"}}),
              0);
    // Only hz1 is a horizontal well with a path; rw1 comes directly after it and must show 0.
    EXPECT_EQ(WELL_GEOMETRY.records[0].path, 1);
    EXPECT_EQ(WELL_GEOMETRY.records[1].path, 0);
    EXPECT_FLOAT_EQ(WELL_GEOMETRY.records[1].x[1], -1e38f);
}

TEST_F(WellsTest, OlderTablesNameTheWellsInPname) {
    // The name field is called PNAME here instead of NAME_EXT and has to be read just the same.
    ASSERT_EQ(readBrun({{.name = "br2", .x = "20", .y = "21", .name_ext = "Old name"}}, "PNAME"), 0)
        << output();
    EXPECT_EQ(WELL_GEOMETRY.records[1].name, "Old name        ");
}

// The names and places may be left out: a table without a name field
// names its wells by their boundary names, without a word (a blank name in
// a table of names is warned about, 608); one without x and y gives them no
// place (a blank place would be 0, 0).
TEST_F(WellsTest, TableWithoutNamesOrPlacesTakesTheBoundaryNames) {
    // First a table with names but without X and Y: it gives br2 its name and no place.
    ASSERT_EQ(readBrun({{.name = "br2", .name_ext = "Second"}}, "NAME_EXT", false), 0) << output();
    EXPECT_EQ(WELL_GEOMETRY.records[1].name, "Second          ");
    // The second table is the reverse, with places but no name field, and is read on top of the
    // records of the first.
    ASSERT_EQ(readBrun({{.name = "br2", .x = "20", .y = "21"}, {.name = "br1", .is = "3", .jz = "3"}}, ""), 0)
        << output();
    EXPECT_EQ(output().find("608"), std::string::npos) << output();
    // (The name that a well has stays.)
    EXPECT_EQ(WELL_GEOMETRY.records[1].name, "Second          ");
    // The boundary row of br1 gives the cell 3, 3, which is part of its boundary name; the text is
    // then padded to 16 characters.
    EXPECT_EQ(WELL_GEOMETRY.records[0].name, "br1   3  3      ");
    EXPECT_FLOAT_EQ(WELL_GEOMETRY.records[1].x[0], 20.0f);
    // A blank name in a table of names is warned about.
    EXPECT_EQ(readBrun({{.name = "br2", .x = "20", .y = "21"}}), -1);
    EXPECT_NE(output().find("608"), std::string::npos) << output();
}

// A table without a name field names each well as the nodes table did:
// by the nodes table's name_ext where that table has x, y and name_ext,
// whether the well's head row gives a place or not; a well whose head row
// gives no name_ext by its boundary name.
TEST_F(WellsTest, WithoutANameFieldTheNodesTablesNameOrTheBoundaryName) {
    TearDown();
    InputFixture::SetUp();
    MODEL_SPOOL.dataFolder = (project_ / "data").string();
    MODEL_SPOOL.codeForm = 1;
    setGrid(10, 8, 2);
    // Three wells for three outcomes: bp1 has a place and a long name, bu1 a long name without a
    // place, and bn1 neither.
    ASSERT_EQ(readRast({{.name = "bp1", .is = "3", .jz = "3", .mg = "0", .art = "b", .steu = "q", .x = "350",
                         .y = "250", .name_ext = "Placed well"},
                        {.name = "bu1", .is = "5", .jz = "5", .mg = "0", .art = "b", .steu = "q",
                         .name_ext = "Unplaced well"},
                        {.name = "bn1", .is = "7", .jz = "7", .mg = "0", .art = "b", .steu = "q"}}),
              0)
        << output();
    // The rows have no name field, so the names checked below can come only from the nodes table
    // read before.
    ASSERT_EQ(readBrun({{.name = "bp1", .is = "3", .jz = "3"},
                        {.name = "bu1", .is = "5", .jz = "5"},
                        {.name = "bn1", .is = "7", .jz = "7"}},
                       ""),
              0)
        << output();
    ASSERT_EQ(WELL_GEOMETRY.records.size(), 3u);
    EXPECT_EQ(WELL_GEOMETRY.records[0].name, "Placed well     ");
    EXPECT_EQ(WELL_GEOMETRY.records[1].name, "Unplaced well   ");
    // With no name_ext to take, the name is built from the boundary name and its cell, 7 and 7.
    EXPECT_EQ(WELL_GEOMETRY.records[2].name, "bn1   7  7      ");
    EXPECT_EQ(output().find("608"), std::string::npos) << output();
}

TEST_F(WellsTest, TheLaterRowOfAWellStands) {
    // Two rows for the same well, and the status is still 0: a repeated well is not reported.
    ASSERT_EQ(readBrun({{.name = "br2", .x = "20", .y = "21", .name_ext = "First", .path = {"1", "1"}},
                        {.name = "br2", .x = "25", .y = "26", .name_ext = "Second"}}),
              0);
    EXPECT_FLOAT_EQ(WELL_GEOMETRY.records[1].x[0], 25.0f);
    EXPECT_EQ(WELL_GEOMETRY.records[1].name, "Second          ");
    // The path point 1, 1 of the first row is gone as well: the later row replaces the record as a
    // whole and is not merged into it.
    EXPECT_FLOAT_EQ(WELL_GEOMETRY.records[1].x[1], -1e38f);
}

TEST_F(WellsTest, Messages) {
    struct Case {
        const char* what;
        BrunRow row;
        bool partial;
        const char* text;  // "" no message
    };
    // A partial model silences the message about an unknown well, since the well may lie outside
    // it. The blank long name is reported all the same, even for a well that is not found.
    const Case cases[] = {
        {"unknown well", {.name = "zzz", .x = "1", .y = "1", .name_ext = "Z"}, false, "The well zzz"},
        {"well in another grid",
         {.name = "br2", .lupe = "1", .x = "1", .y = "1", .name_ext = "Z"},
         false,
         "The well br2 "},
        {"unknown well in a partial model", {.name = "zzz", .x = "1", .y = "1", .name_ext = "Z"}, true, ""},
        {"unknown well without its name in a partial model",
         {.name = "zzz", .x = "1", .y = "1"},
         true,
         "Field NAME_EXT     is empty"},
        {"well without its long name",
         {.name = "br2", .x = "1", .y = "1"},
         false,
         "Field NAME_EXT     is empty"},
        {"unknown magnifier code",
         {.name = "br2", .lupe = "?", .x = "1", .y = "1", .name_ext = "Z"},
         false,
         "Well or permanent boundary condition data are incorrect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase(c.partial);
        // Each case starts with an empty list, because names and places from an earlier table
        // would otherwise stay in the records.
        WELL_GEOMETRY = WellGeometryList{};
        expectWarning(readBrun({c.row}), c.text);
        MODEL_SECTION.subModel = false;
    }
}

TEST_F(WellsTest, AWellWithoutItsLongNameIsNamedByItsBoundaryName) {
    // The blank name gives the status -1, but the record is still filled, with the boundary name
    // in place of the long one.
    EXPECT_EQ(readBrun({{.name = "br1", .is = "3", .jz = "3", .x = "1", .y = "1"}}), -1);
    EXPECT_EQ(WELL_GEOMETRY.records[0].name, "br1   3  3      ");
}

// ---------------------------------------------------------------------------
// Infiltration links.

class InfiltrationTest : public WellsTest {
  protected:
    // A row needs 8 cells for the two wells, 3 for each component and 1 for the comment: 12 with
    // one component, 15 with two.
    int32_t readInfi(const std::vector<std::vector<std::string>>& rows, int32_t components = 1) {
        std::vector<dbtest::Field> fields = {{"VON", 'C', 12}, {"LUPEV", 'C', 2}, {"ISV", 'N', 4},
                                             {"JZV", 'N', 4},  {"NACH", 'C', 12}, {"LUPEN", 'C', 2},
                                             {"ISN", 'N', 4},  {"JZN", 'N', 4}};
        // Each component brings a percentage, a concentration and the power of ten for that
        // concentration, in fields numbered by the component.
        for (int c = 1; c <= components; ++c) {
            fields.push_back({"PROZENT" + std::to_string(c), 'N', 8, 2});
            fields.push_back({"MIG" + std::to_string(c) + "GR", 'N', 10, 4});
            fields.push_back({"MIG" + std::to_string(c) + "GRE", 'N', 4});
        }
        fields.push_back({"COM", 'C', 10});
        projecttest::writeTable(data("demoinfi.dbf"), fields, rows);
        int32_t slot = entry("#infilt", "demoinfi.dbf", false, 2);
        int32_t status = 0;
        READINFI(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot, status);
        return status;
    }
    // Row w of "geoinfi".
    static std::vector<float> link(int32_t w) {
        // The array is stored column by column, with nw rows. With 4 wells, row 2 is at the
        // indices 1, 5, 9 and so on, and the width is the size divided by nw.
        const std::vector<float> all = reals("geoinfi");
        const size_t nw = static_cast<size_t>(BOUNDARY_COUNTS.nw);
        std::vector<float> row;
        for (size_t c = 0; c < all.size() / nw; ++c) row.push_back(all[static_cast<size_t>(w - 1) + nw * c]);
        return row;
    }
};

TEST_F(InfiltrationTest, LinksFromWellToWell) {
    RUN.control.transport.nrho = 1;
    MODEL_TIME.densityUnit = 3;  // mg/l
    // The second row links two wells that lie in different grids, mg1 in the magnifier and hz1 in
    // the main grid.
    ASSERT_EQ(readInfi({{"br1", "", "3", "3", "br2", "", "0", "0", "25", "5", "-3", ""},
                        {"mg1", "1", "2", "2", "hz1", "", "", "", "100", "2", "", ""},
                        {"br1", "", "3", "3", "mg1", "1", "2", "2", "0", "1", "", "muster"}}),
              0)
        << output();
    // A link is kept in the row of the well it leads to, here br2, which is well 2.
    const std::vector<float> second = link(2);
    // Two well numbers, then two values for the single component.
    ASSERT_EQ(second.size(), 4u);
    // Well numbers are stored with 0.5 added: 1.5 is the well 1 the link comes from and 2.5 the
    // well 2 it leads to. Cutting off the fraction gives the number back.
    EXPECT_FLOAT_EQ(second[0], 1.5f);
    EXPECT_FLOAT_EQ(second[1], 2.5f);
    // Stored is the share that remains, 1 - 25 / 100.
    EXPECT_FLOAT_EQ(second[2], 0.75f);
    // The value 5 with the power -3 is 5e-3 mg/l, and the unit brings a further factor of 1e-3.
    EXPECT_FLOAT_EQ(second[3], 5e-6f);
    // From mg1 (4.5) to hz1 (3.5). At 100 percent nothing remains, hence 0, and 2 mg/l becomes
    // 0.002.
    EXPECT_EQ(link(3), (std::vector<float>{4.5f, 3.5f, 0.0f, 0.002f}));
    // The row leading to mg1 is marked muster, so well 4 has no link and its row stays at zero.
    EXPECT_EQ(link(4), (std::vector<float>{0.0f, 0.0f, 0.0f, 0.0f}));
}

TEST_F(InfiltrationTest, Messages) {
    RUN.control.transport.nrho = 1;
    struct Case {
        const char* what;
        std::vector<std::string> row;
        bool partial;
        const char* text;
        std::vector<float> second;  // row 2 of geoinfi afterwards
    };
    // What stays in row 2 depends on the case. A missing from-well is entered as well 0 (0.5) in a
    // full model, but in a partial model the row is dropped without a message. A percentage of 120
    // would leave -0.2 and is held at 0. A missing to-well is reported in a partial model too.
    const Case cases[] = {
        {"from-well not found",
         {"zzz", "", "", "", "br2", "", "", "", "10", "1", "", ""},
         false,
         "Global boundary condition data missing.",
         {0.5f, 2.5f, 0.9f, 1.0f}},
        {"from-well not found in a partial model",
         {"zzz", "", "", "", "br2", "", "", "", "10", "1", "", ""},
         true,
         "",
         {0, 0, 0, 0}},
        {"to-well not found",
         {"br2", "", "", "", "zzz", "", "", "", "10", "1", "", ""},
         true,
         "Global boundary condition data missing.",
         {0, 0, 0, 0}},
        {"percentage above 100",
         {"br1", "", "3", "3", "br2", "", "", "", "120", "1", "", ""},
         false,
         "Infiltration data are incorrect.",
         {1.5f, 2.5f, 0.0f, 1.0f}},
        {"unknown magnifier code",
         {"br1", "?", "3", "3", "br2", "", "", "", "10", "1", "", ""},
         false,
         "Line in relationship key curve is incorrect.",
         {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nextCase(c.partial);
        expectWarning(readInfi({c.row}), c.text);
        // Checked after the message, because a reported row may still have written its link.
        EXPECT_EQ(link(2), c.second);
        MODEL_SECTION.subModel = false;
    }
}

TEST_F(InfiltrationTest, SecondLinkToAWellReplacesTheFirst) {
    EXPECT_EQ(readInfi({{"br1", "", "3", "3", "br2", "", "", "", "10", "1", "", ""},
                        {"hz1", "", "", "", "br2", "", "", "", "20", "1", "", ""}}),
              -1);
    // Reported once for the pair of rows, not once for each row.
    EXPECT_EQ(occurrences("Infiltration data are incorrect."), 1u);
    // 3.5 is hz1, well 3: the later link stands.
    EXPECT_FLOAT_EQ(link(2)[0], 3.5f);
}

// Each component's percentage, concentration and power are its own fields:
// the second component's differ from the first's in every one, and the
// link's row holds each pair where its component has it.
TEST_F(InfiltrationTest, EachComponentTakesItsOwnFields) {
    RUN.control.transport.nrho = 2;
    MODEL_TIME.densityUnit = 3;  // mg/l: 1e-3 of the table's value
    // The second triple is 80, 4 and 2, that is 80 percent and 4e2 mg/l.
    ASSERT_EQ(readInfi({{"br1", "", "3", "3", "br2", "", "0", "0", "25", "5", "-3", "80", "4", "2", ""}}, 2),
              0)
        << output();
    const std::vector<float> second = link(2);
    // Two well numbers and two values for each of the two components; the pair of component c
    // starts at index 2c.
    ASSERT_EQ(second.size(), 6u);
    EXPECT_FLOAT_EQ(second[0], 1.5f);
    EXPECT_FLOAT_EQ(second[1], 2.5f);
    EXPECT_FLOAT_EQ(second[2], 0.75f);  // 1 - 25 / 100
    EXPECT_FLOAT_EQ(second[3], 5e-6f);  // 5e-3 mg/l
    EXPECT_FLOAT_EQ(second[4], 0.2f);   // 1 - 80 / 100
    EXPECT_FLOAT_EQ(second[5], 0.4f);   // 4e2 mg/l
}

TEST_F(InfiltrationTest, WithoutComponentsOnlyTheWells) {
    RUN.control.transport.nrho = 0;
    // With no components the row ends after the two wells and the comment.
    ASSERT_EQ(readInfi({{"br1", "", "3", "3", "br2", "", "", "", ""}}, 0), 0) << output();
    // The width shrinks to the two well numbers.
    EXPECT_EQ(link(2), (std::vector<float>{1.5f, 2.5f}));
}

// ---------------------------------------------------------------------------
// Well-optimisation targets.

class TargetsTest : public WellsTest {
  protected:
    void SetUp() override {
        WellsTest::SetUp();
        // The targets are looked up by long name in the well geometry, so that table has to be
        // read first. hz1 and mg1 get no row here and so no place.
        ASSERT_EQ(readBrun({{.name = "br1", .is = "3", .jz = "3", .x = "10", .y = "11", .name_ext = "First"},
                            {.name = "br2", .x = "20", .y = "21", .name_ext = "Second"}}),
                  0);
        console_.clear();
    }
    int32_t readOpti(const std::vector<std::vector<std::string>>& rows, bool observations = true) {
        projecttest::writeTable(
            data("demoopti.dbf"),
            {{"NAME_EXT", 'C', 16}, {"QBRUN", 'N', 12, 3}, {"QBRUMIN", 'N', 12, 3}, {"COM", 'C', 10}}, rows);
        int32_t status = 0;
        // Any observation wells left from before are released first, so that the flag alone
        // decides whether the reader finds some.
        MESSSTELLEN::DEALLOCMESSORT(status);
        if (observations) MESSSTELLEN::ALLOCMESSORT(1, status);
        int32_t slot = entry("#optimi", "demoopti.dbf", false, 3);
        READOPTI(MODEL_SPOOL.dataFolder, MODEL_SPOOL.sharedFolder, slot, status);
        return status;
    }
};

TEST_F(TargetsTest, TargetsOfNamedWells) {
    MODEL_TIME.flowUnit = 4;
    // The rows name the wells in an order different from their numbers, and First appears twice.
    ASSERT_EQ(readOpti({{"Second", "8640", "864", ""},
                        {"First", "-86400", "0", ""},
                        {"First", "1", "1", ""},
                        {"x", "1", "1", "Muster"}}),
              0)
        << output();
    // The template row is dropped, while the repeated First is kept: targets are not merged by
    // well.
    ASSERT_EQ(WELL_TARGETS.size(), 3u);
    // Targets keep the order of the table, so the first one is Second, well 2.
    EXPECT_EQ(WELL_TARGETS[0].well, 2);
    EXPECT_FLOAT_EQ(WELL_TARGETS[0].x, 20.0f);
    // 8640 per day is 0.1 per second, and the lower bound 864 is 0.01.
    EXPECT_FLOAT_EQ(WELL_TARGETS[0].qmax, 0.1f);
    EXPECT_FLOAT_EQ(WELL_TARGETS[0].qmin, 0.01f);
    EXPECT_EQ(WELL_TARGETS[1].well, 1);
    // The sign of the rate is kept: -86400 per day is -1 per second.
    EXPECT_FLOAT_EQ(WELL_TARGETS[1].qmax, -1.0f);
    EXPECT_EQ(WELL_TARGETS[2].name, "First           ");
}

TEST_F(TargetsTest, WellsNotFoundOrNotDefined) {
    // The horizontal well has a record but no coordinates.
    WELL_GEOMETRY.records[2].name = FIXEDTEXT::fit("Horizontal", 16);
    // Gives the record a valid well number and name, so that what is missing is only its place.
    WELL_GEOMETRY.records[2].well = 3;
    EXPECT_EQ(readOpti({{"Unknown", "1", "1", ""}, {"Horizontal", "1", "1", ""}}), -1);
    // The message prints the name at its full 16 characters, which is why the blanks stand before
    // "was".
    EXPECT_EQ(occurrences("Well Unknown         was not found."), 1u) << output();
    EXPECT_EQ(occurrences("Well Horizontal      was not found."), 1u);
    // Both rows are kept as targets despite the messages.
    ASSERT_EQ(WELL_TARGETS.size(), 2u);
    // A name that is not found gives well 0 and coordinates marked as not given.
    EXPECT_EQ(WELL_TARGETS[0].well, 0);
    EXPECT_FLOAT_EQ(WELL_TARGETS[0].x, -1e38f);
}

TEST_F(TargetsTest, AThousandTargetsAtMost) {
    // One row more than the list takes.
    std::vector<std::vector<std::string>> rows(1001, {"First", "1", "1", ""});
    // The surplus row has a different rate, so that it would show if it were written into the
    // list.
    rows[1000][1] = "2";
    EXPECT_EQ(readOpti(rows), -1);
    EXPECT_EQ(occurrences("The number of the records is too large."), 1u);
    // The first thousand targets are kept although the status is -1.
    ASSERT_EQ(WELL_TARGETS.size(), 1000u);
    // The first target still has the rate of its own row, not the 2 of the surplus row.
    EXPECT_FLOAT_EQ(WELL_TARGETS[0].qmax, 1.0f);
}

TEST_F(TargetsTest, WithoutWellsOrObservationWells) {
    // A target put in beforehand shows whether the reader touches the list when it stops early.
    WELL_TARGETS.push_back(WellTarget{});
    EXPECT_EQ(readOpti({{"First", "1", "1", ""}}, false), -1);
    // Runs of blanks and line breaks become one blank, so that the search does not depend on where
    // the console wraps the message.
    const std::string pest = std::regex_replace(output(), std::regex(R"(\s+)"), " ");
    EXPECT_NE(pest.find("#optimi finds no observation wells: #pest-d gives none. Its table: demopest.dbf"),
              std::string::npos)
        << output();
    // The target from before is still there: without observation wells the list is neither cleared
    // nor filled.
    EXPECT_EQ(WELL_TARGETS.size(), 1u);
    // Now the observation wells exist and the geometry is empty, so the other message must come.
    WELL_GEOMETRY = WellGeometryList{};
    EXPECT_EQ(readOpti({{"First", "1", "1", ""}}), -1);
    const std::string wells = std::regex_replace(output(), std::regex(R"(\s+)"), " ");
    EXPECT_NE(wells.find("#optimi finds no wells: #brunne gives none. Its table: demobrun.dbf"), std::string::npos)
        << output();
    // The placeholder for the project name must have been replaced in both messages, as in
    // demopest.dbf and demobrun.dbf.
    EXPECT_EQ(output().find("{proj}"), std::string::npos) << output();
}

}  // namespace
