// The label texts of the section from parameter tables written here byte
// by byte: the cells a table fills, the records it passes over, the cell
// key of the labelled kind, the parameter line's columns, the search for
// the tables of each grid, and the texts copied to the section's elements.
#include "toolbox/tools/sections/cutlabels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/dbase_fixture.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/dbase/dbopen.h"
#include "tests/support/progress_watch.h"
#include "tests/support/tool_project_fixture.h"
#include "toolbox/base/tlv_settings.h"

namespace {

namespace fs = std::filesystem;
using namespace SECTIONS;
using dbtest::Field;

const std::vector<Field> kFields = {{"x", 'N', 12, 3}, {"y", 'N', 12, 3}, {"lupe", 'C', 1},  {"is", 'N', 3},
                                    {"jz", 'N', 3},    {"mg", 'N', 2},    {"m1", 'N', 5, 1}, {"kf1", 'C', 3},
                                    {"asci", 'C', 20}, {"com", 'C', 10}};

void table(const fs::path& file, const std::vector<std::vector<std::string>>& rows,
           const std::vector<Field>& fields = kFields) {
    dbtest::Table t{fields, {}};
    for (const auto& r : rows) t.records.push_back(dbtest::record(fields, r));
    const auto bytes = dbtest::tableBytes(t);
    std::ofstream out(file, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class SectionTables : public ToolProjectFixture {
  protected:
    void SetUp() override {
        ToolProjectFixture::SetUp();
        openStore(16);
    }
    fs::path data() { return projectFolder("geodbs"); }
    // The texts of the n elements that the plain labels give them, 32
    // characters each.
    static std::string plainLabels(const LabelInput& in, int32_t n) {
        int32_t status = -1;
        sectionLabels(5, in, status);
        EXPECT_EQ(status, 0);
        const int32_t casci = MEMNR("casci");
        EXPECT_NE(casci, 0);
        std::string text(static_cast<size_t>(32 * n), ' ');
        if (casci == 0) return text;
        MEMRC1(casci, text, 1, n, status);
        EXPECT_EQ(status, 0);
        return text;
    }
};

TEST_F(SectionTables, TheCellsOfATableAndTheRecordsItPassesOver) {
    const fs::path file = data() / "projpa00.dbf";
    table(file, {{"0.25", "7.5", "", "1", "1", "1", "2.0", "k1", "Sand", ""},
                 {"10", "20", "", "2", "3", "2", "0.0", "k2", "Thin", ""},           // m1 0: passed over
                 {"10", "20", "", "3", "3", "2", "2.0", "k3", "Pattern", "muster"},  // a template
                 {"1234567.125", "20", "", "10", "5", "2", "1.0", "k4", "Clay", ""},
                 {"10", "20", "", "11", "6", "2", "1.0", "k5", "Last", ""}});  // is 11, jz 6: beyond
    CellTexts cells;
    int32_t width = -1, status = -1;
    ISORDASC(file.string(), "proj", "pa00.dbf", 20, 20, 5, width, false, cells, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(width, 32);
    EXPECT_EQ(cells.text.size(), 2u);
    EXPECT_EQ(cells.text.at({1, 1, 1}), FIXEDTEXT::fit("Sand", 32));
    EXPECT_EQ(cells.text.at({10, 5, 2}), FIXEDTEXT::fit("Clay", 32));
    // The coordinates of the line: 0.25 with its zero, seven integer digits
    // filling the column.
    EXPECT_EQ(cells.line.at({1, 1, 1}).substr(0, 22), "      0.250      7.500");
    EXPECT_EQ(cells.line.at({10, 5, 2}).substr(0, 11), "1234567.125");
    // The labelled kind: the cell key before the text.
    cells = CellTexts{};
    table(file, {{"1", "1", "", "5", "12", "3", "2.0", "k1", "Sand", ""},
                 {"1", "1", "", "6", "13", "3", "2.0", "k", "", ""}});
    ISORDASC(file.string(), "proj", "pa00.dbf", 20, 20, 5, width, true, cells, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(cells.text.at({5, 12, 3}), FIXEDTEXT::fit(" 0  5 12 3:Sand", 32));
    EXPECT_EQ(cells.line.at({5, 12, 3}).substr(22, 10), " 0  5 12 3");
    EXPECT_EQ(cells.line.at({5, 12, 3}).substr(43, 3), "k1 ");
    // A table without an "asci" field, or none at all: no texts.
    const std::vector<Field> plain = {{"x", 'N', 12, 3}, {"y", 'N', 12, 3}, {"is", 'N', 3},
                                      {"jz", 'N', 3},    {"mg", 'N', 2},    {"m1", 'N', 5, 1}};
    table(file, {{"1", "1", "2", "2", "1", "1.0"}}, plain);
    cells = CellTexts{};
    ISORDASC(file.string(), "proj", "pa00.dbf", 20, 20, 5, width, false, cells, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(cells.text.empty());
    ISORDASC((data() / "nothing.dbf").string(), "proj", "x", 20, 20, 5, width, false, cells, status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(cells.text.empty());
    // A record whose key cannot be read (the third of four) ends the
    // reading with a message; the reading's progress window, in sight when
    // the message came, is out of sight after it.
    table(file, {{"1", "1", "", "1", "1", "1", "1.0", "k", "Sand", ""},
                 {"1", "1", "", "2", "1", "1", "1.0", "k", "Sand", ""},
                 {"1", "1", "", "x", "2", "1", "1.0", "k", "Sand", ""},
                 {"1", "1", "", "3", "3", "2", "1.0", "k", "", ""}});
    MovingStopwatch stopwatch;
    ISORDASC(file.string(), "proj", "pa00.dbf", 20, 20, 5, width, false, cells, status);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(boxShown("Error: I/O-error during read:"));
    expectProgressGoneAfter(screen(), "I/O-error during read:");
}

// The labels are read from a table of their own: a table the module holds
// open meanwhile (another tool's) stays open and as it was, and the texts
// are those of the labels' table.
TEST_F(SectionTables, TheLabelsAreReadBesideATableHeldOpen) {
    const fs::path file = data() / "projpa00.dbf", held = data() / "held.dbf";
    table(file, {{"1", "1", "", "2", "3", "1", "2.0", "k1", "Gravel", ""},
                 {"1", "1", "", "4", "5", "2", "1.0", "k2", "Silt", ""}});
    const std::vector<Field> other = {{"asci", 'C', 4}, {"is", 'N', 6}, {"jz", 'N', 6}, {"mg", 'N', 6}};
    table(held, {{"held", "1", "1", "1"}}, other);
    int32_t status = -1;
    DBASE::DBOPEN(held.string(), status);
    ASSERT_EQ(status, 0);
    CellTexts cells;
    int32_t width = -1;
    ISORDASC(file.string(), "proj", "pa00.dbf", 20, 20, 5, width, false, cells, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(cells.text.size(), 1u);  // the last record gives the ranges: is and jz below 4 and 5
    EXPECT_EQ(cells.text.at({2, 3, 1}), FIXEDTEXT::fit("Gravel", 32));
    ASSERT_EQ(DBASE::TABLE.state, DBASE::kStateOpen);
    EXPECT_EQ(DBASE::DBFIELDL("asci"), 4);
    std::string text;
    DBASE::DBREAD(1, text, status);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(text.substr(0, 4), "held");
    DBASE::DBCLOS(status);
    EXPECT_EQ(status, 0);
}

TEST_F(SectionTables, TheTablesOfEachGridAreSoughtInOrderAndTheirTextsGoToTheElements) {
    // The engine's names, by the prefix of the project code: of four
    // letters (a code of eight gives its first four) "par" and the
    // one-character code, of fewer "para" kept whole; the two-character
    // names alike for every prefix.
    struct Case {
        const char* prefix;
        int32_t magnifier, codeSwitch;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"proj", 0, 1, {"projpar0.dbf", "projpara.dbf", "projpa00.dbf"}},
        {"proj", 10, 1, {"projpara.dbf", "projpa10.dbf"}},
        {"proj", 0, 2, {"projpara.dbf", "projpa00.dbf"}},
        {"proj", 3, 2, {"projpara.d03", "projpa03.dbf"}},
        {"abcd", 1, 1, {"abcdpar1.dbf", "abcdpa01.dbf"}},
        {"hrs", 0, 1, {"hrspara0.dbf", "hrspara.dbf", "hrspa00.dbf"}},
        {"hrs", 1, 1, {"hrspara1.dbf", "hrspa01.dbf"}},
        {"hrs", 10, 1, {"hrsparaa.dbf", "hrspa10.dbf"}},
        {"hrs", 3, 2, {"hrspara.d03", "hrspa03.dbf"}},
        {"m", 0, 1, {"mpara0.dbf", "mpara.dbf", "mpa00.dbf"}},
        {"m", 2, 1, {"mpara2.dbf", "mpa02.dbf"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(candidateTables(c.prefix, c.magnifier, c.codeSwitch), c.names)
            << c.prefix << " " << c.magnifier << " " << c.codeSwitch;
    // Only "pa00.dbf" behind the prefix of the project code: the main grid
    // is read from it; a divided cell's part gets no text.
    table(data() / "projpa00.dbf", {{"1", "1", "", "1", "1", "1", "2.0", "k1", "Sand", ""},
                                    {"1", "1", "", "2", "1", "1", "2.0", "k1", "Gravel", ""},
                                    {"1", "1", "", "3", "2", "2", "2.0", "k1", "", ""}});
    const std::vector<float> rows = {0,  1, 1, 1, 0, 0, 0, 0, 0, 5, 1e-4f, 0,  //
                                     0,  2, 1, 1, 0, 0, 0, 0, 0, 5, 1e-4f, 0,  //
                                     -1, 2, 1, 1, 0, 0, 0, 0, 0, 5, 1e-4f, 0};
    const std::vector<float> values(3, 1.0f);
    LabelInput in{rows, values, values, false, 2, 1, 1, 0};
    EXPECT_EQ(plainLabels(in, 3), FIXEDTEXT::fit("Sand", 32) + FIXEDTEXT::fit("Gravel", 32) + std::string(32, ' '));
    EXPECT_EQ(MEMNR("cpara"), 0);
    // The labelled kind keeps the parameter lines for the drawing.
    int32_t status = -1;
    sectionLabels(6, in, status);
    ASSERT_EQ(status, 0);
    EXPECT_NE(MEMNR("cpara"), 0);
}

// Projects of one, three and eight letters in the one-character layout:
// the main grid's texts come from the table the engine reads for the
// code, mpara0.dbf, hrspara.dbf (no hrspara0.dbf beside it) and
// abcdpar0.dbf; a table of the four-letter pattern beside it (hrspar0.dbf,
// which the engine never reads) gives none of its texts.
TEST_F(SectionTables, AShortProjectCodesTablesAreThoseTheEngineReads) {
    struct Case {
        const char* code;
        const char* table;
        const char* ignored;  // "": none
    };
    const Case cases[] = {
        {"m", "mpara0.dbf", "mpar0.dbf"},
        {"hrs", "hrspara.dbf", "hrspar0.dbf"},
        {"abcdefgh", "abcdpar0.dbf", ""},
    };
    const int32_t width = TLVDATA.lupewidth;
    TLVDATA.lupewidth = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        INSTALL.projectCode = c.code;
        // The last record, the node beyond the cells, gives the ranges.
        table(data() / c.table, {{"1", "1", "", "1", "1", "1", "2.0", "k1", "Sand", ""},
                                 {"1", "1", "", "2", "1", "1", "2.0", "k1", "Gravel", ""},
                                 {"1", "1", "", "3", "2", "1", "2.0", "k1", "", ""}});
        if (*c.ignored != 0)
            table(data() / c.ignored, {{"1", "1", "", "1", "1", "1", "2.0", "k1", "Wrong", ""},
                                       {"1", "1", "", "2", "1", "1", "2.0", "k1", "Wrong", ""},
                                       {"1", "1", "", "3", "2", "1", "2.0", "k1", "", ""}});
        const std::vector<float> rows = {0, 1, 1, 1, 0, 0, 0, 0, 0, 5, 1e-4f, 0,  //
                                         0, 2, 1, 1, 0, 0, 0, 0, 0, 5, 1e-4f, 0};
        const std::vector<float> values(2, 1.0f);
        LabelInput in{rows, values, values, false, 2, 1, 1, 0};
        EXPECT_EQ(plainLabels(in, 2), FIXEDTEXT::fit("Sand", 32) + FIXEDTEXT::fit("Gravel", 32));
        fs::remove(data() / c.table);
        if (*c.ignored != 0) fs::remove(data() / c.ignored);
    }
    TLVDATA.lupewidth = width;
    INSTALL.projectCode = "proj1";
}

}  // namespace
