// The table writer and its columns: header blocks of narrow columns (words
// wrapped and cut) and of wide ones, rows, the end of a table, comma-
// separated tables and the cells a table refuses.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/base/caterror.h"
#include "tests/support/console_capture.h"
#include "foundation/base/fixedtext.h"
#include "engine/memory/inputoutput.h"
#include "memory_test_support.h"
#include "foundation/base/subsystem.h"
#include "engine/memory/table.h"
#include "engine/memory/tableterm.h"
#include "tests/support/test_folder.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace TABLEMODULE;
using memtest::lines;
using memtest::message;
using INPUTOUTPUTMODULE::kCentre;
using INPUTOUTPUTMODULE::kLeft;
using INPUTOUTPUTMODULE::kRight;

// Unit number given to the tables; the capture in the fixture reads back what is written there.
constexpr int32_t kConsole = 6;

class TableTest : public ::testing::Test {
  protected:
    // Shared state, the error log among it, is cleared before and after each test, so neither
    // earlier nor later tests can affect one another through it.
    void SetUp() override { SUBSYSTEM::resetAll(); }
    void TearDown() override { SUBSYSTEM::resetAll(); }
    // A table with columns (header, width, alignment) written to the console.
    std::unique_ptr<TABLETYPE> make(const std::string& title, int32_t rows,
                                    const std::vector<std::tuple<std::string, int32_t, int32_t>>& columns,
                                    bool separators = true, char separator = ' ', bool transient = false,
                                    bool finish = true) {
        // The calls have to come in this order: create, define with the number of columns, then
        // describe that many columns. Cells are refused until the last column is known, so the
        // table returned here is ready for its first cell.
        std::unique_ptr<TABLETYPE> table;
        TABLE_CR(table, "TEST", title);
        TABLE_DF(*table, rows, static_cast<int32_t>(columns.size()), kConsole, transient, separators, separator,
                 finish);
        for (const auto& [header, width, alignment] : columns) INITIALIZE_COLUMN(*table, header, width, alignment);
        return table;
    }
    // Empties the capture, so a second call returns just what was written since the first.
    std::vector<std::string> written() { return lines(console.take()); }
    ConsoleCapture console;
};

// The blank in front is not counted in n, as in nlinewidth: a table of width 21 has lines of 22
// characters.
std::string dashes(size_t n) {
    return " " + std::string(n, '-');
}

// ---------------------------------------------------------------------------
// Columns

struct WrapCase {
    std::string header;
    int32_t width;
    // Expected lines without filler; the test pads them to the width before comparing.
    std::vector<std::string> lines;
};

TEST(TableColumn, BreaksTheHeaderIntoLinesOfTheWidth) {
    // Words are joined with blanks as long as they fit: the header of 15 characters stays whole at
    // 15 and breaks at 14. A word that is too long is cut to leave room for a period, so CHARACTER
    // becomes "CHARA." at 6. Quotes hold words together and are dropped, commas separate like
    // blanks, and a blank header has no lines.
    const std::vector<WrapCase> cases = {
        {"NUMBER OF ITEMS", 20, {"NUMBER OF ITEMS"}},
        {"NUMBER OF ITEMS", 10, {"NUMBER OF", "ITEMS"}},
        {"NUMBER OF ITEMS", 15, {"NUMBER OF ITEMS"}},
        {"NUMBER OF ITEMS", 14, {"NUMBER OF", "ITEMS"}},
        {"CHARACTER", 6, {"CHARA."}},
        {"A VERYLONGWORD B", 5, {"A", "VERY.", "B"}},
        {"'ONE TWO' THREE", 8, {"ONE TWO", "THREE"}},
        {"A,B,C", 3, {"A B", "C"}},
        {"", 10, {}},
        {"   ", 10, {}},
    };
    for (const auto& c : cases) {
        TABLETERMMODULE::TABLETERMTYPE column;
        TABLETERMMODULE::INITIALIZE(column, c.header, c.width, kRight);
        EXPECT_EQ(TABLETERMMODULE::GET_WIDTH(column), c.width);
        EXPECT_EQ(TABLETERMMODULE::GET_ALIGNMENT(column), kRight);
        // Ends the test on a wrong count, as the loop below asks for the expected number of lines.
        ASSERT_EQ(TABLETERMMODULE::GET_HEADER_LINES(column), static_cast<int32_t>(c.lines.size())) << c.header;
        const int32_t n = static_cast<int32_t>(c.lines.size());
        // Asked for as many lines as the header has, so no blank lines are put above the text.
        TABLETERMMODULE::SET_HEADER(column, n);
        for (int32_t k = 1; k <= n; ++k) {
            std::string text;
            TABLETERMMODULE::GET_HEADER(column, k, text);
            EXPECT_EQ(text, FIXEDTEXT::fit(c.lines[static_cast<size_t>(k - 1)], static_cast<size_t>(c.width)))
                << c.header << " line " << k;
        }
        // Clearing the column drops its header lines, so the count goes back to 0.
        TABLETERMMODULE::DA(column);
        EXPECT_EQ(TABLETERMMODULE::GET_HEADER_LINES(column), 0);
    }
}

TEST(TableColumn, ShortHeadersEndOnTheLastLineOfATallerHeader) {
    TABLETERMMODULE::TABLETERMTYPE column;
    TABLETERMMODULE::INITIALIZE(column, "RATE", 6);
    EXPECT_EQ(TABLETERMMODULE::GET_ALIGNMENT(column), kCentre);  // the default
    // Stretches the one line to three by adding blank lines on top, so that headers of different
    // height stand directly on the line above the rows.
    TABLETERMMODULE::SET_HEADER(column, 3);
    EXPECT_EQ(TABLETERMMODULE::GET_HEADER_LINES(column), 3);
    std::string text;
    TABLETERMMODULE::GET_HEADER(column, 1, text);
    EXPECT_EQ(text, "      ");
    TABLETERMMODULE::GET_HEADER(column, 2, text);
    EXPECT_EQ(text, "      ");
    TABLETERMMODULE::GET_HEADER(column, 3, text);
    // The text is still left-adjusted although the column is centred; the alignment is applied
    // when the table writes the line.
    EXPECT_EQ(text, "RATE  ");

    TABLETERMMODULE::TABLETERMTYPE blank;
    TABLETERMMODULE::INITIALIZE(blank, " ", 4);
    TABLETERMMODULE::SET_HEADER(blank, 2);
    for (int32_t k : {1, 2, 0, 3}) {
        TABLETERMMODULE::GET_HEADER(blank, k, text);
        EXPECT_EQ(text, "    ") << k;
    }
}

// ---------------------------------------------------------------------------
// Fixed-width tables

TEST_F(TableTest, NarrowColumnsWrapTheirHeadersAndCutLongWords) {
    auto table = make("WELL TABLE", 2, {{"NAME", 8, kLeft}, {"PUMPING RATE", 6, kRight}, {"LAYER NUMBER", 5, kCentre}});
    // The widths plus one blank between neighbours: 8 + 1 + 6 + 1 + 5 = 21.
    EXPECT_EQ(table->nlinewidth, 21);
    // Two lines of header text and the dashed lines above and below them.
    EXPECT_EQ(table->nheaderlines, 4);
    EXPECT_TRUE(written().empty());  // nothing before the first cell
    // Cells have no address: each call fills the next column, and the third one completes the row
    // and moves on to the next.
    ADD_STRING(*table, "W1");
    ADD_INTEGER(*table, 300);
    ADD_INTEGER(*table, 2);
    ADD_STRING(*table, "well two");
    ADD_INTEGER(*table, -45);
    ADD_INTEGER(*table, 12);
    // PUMPING is cut to "PUMPI." and NUMBER to "NUMB.", while NAME sits on the lower line.
    // Centring 12 in 5 leaves three blanks, one in front and two behind.
    const std::vector<std::string> expected = {
        "",
        " WELL TABLE",
        dashes(21),
        "          PUMPI. LAYER",
        " NAME       RATE NUMB.",
        dashes(21),
        " W1          300   2  ",
        " well two    -45  12  ",
        dashes(21),
        "",
        "",
    };
    EXPECT_EQ(written(), expected);
}

TEST_F(TableTest, WideColumnsKeepTheirHeadersOnOneLine) {
    auto table = make(" ", 2, {{"NUMBER OF ITEMS", 20, kRight}, {"description of the item", 40, kLeft}});
    EXPECT_EQ(table->nlinewidth, 61);
    // The quotes keep the comma and the blanks inside one cell; without them the line would break
    // into more words than there are columns.
    LINE_TO_COLUMNS(*table, "12 'first item, with a comma'");
    LINE_TO_COLUMNS(*table, "7");
    // Right-adjusted in 20: 18 blanks and "12". In the second row the line has one word, so the
    // second cell is filled with 40 blanks.
    const std::string first = std::string(18, ' ') + "12 " + FIXEDTEXT::fit("first item, with a comma", 40);
    const std::string second = std::string(19, ' ') + "7 " + std::string(40, ' ');
    const std::vector<std::string> expected = {
        // A blank title writes neither the empty line nor a title line.
        dashes(61),
        "      NUMBER OF ITEMS " + FIXEDTEXT::fit("DESCRIPTION OF THE ITEM", 40),
        dashes(61),
        " " + first,
        " " + second,
        dashes(61),
        "",
        "",
    };
    EXPECT_EQ(written(), expected);
}

TEST_F(TableTest, OneColumnHasTheLineWidthOfItsWidth) {
    auto table = make("ONE", 1, {{"X", 10, kRight}});
    // A single column has no neighbour and so no blank to add, which leaves its own width of 10.
    EXPECT_EQ(table->nlinewidth, 10);
    ADD_REAL(*table, 2.0);
    // Three significant digits in a width of 10, right-adjusted.
    EXPECT_EQ(written(), (std::vector<std::string>{"", " ONE", dashes(10), "          X", dashes(10),
                                                   "       2.00", dashes(10), "", ""}));
}

TEST_F(TableTest, WithoutLineSeparatorsTheHeaderHasItsOwnLinesOnly) {
    auto table = make("PLAIN", 1, {{"A B", 1, kLeft}, {"C", 3, kRight}}, false);
    // The header "A B" needs two lines at width 1; without separators nothing is added to them.
    EXPECT_EQ(table->nheaderlines, 2);
    ADD_STRING(*table, "x");
    ADD_INTEGER(*table, 5);
    // The separators switch also governs the end of the table: after the last row there are
    // neither dashes nor empty lines.
    EXPECT_EQ(written(), (std::vector<std::string>{"", " PLAIN", " A    ", " B   C", " x   5"}));
    // Even a direct request for separators writes nothing while they are switched off.
    PRINT_SEPARATOR(*table, 2);
    EXPECT_TRUE(written().empty());
}

TEST_F(TableTest, TransientTitlesCarryPeriodAndStep) {
    auto table = make("  HEADS  ", 1, {{"H", 4, kRight}}, true, ' ', true);
    // The step comes first and the period second, whereas the title prints the period first: 5 is
    // the step and 2 the period. The title is also trimmed at both ends.
    SET_KSTPKPER(*table, 5, 2);
    ADD_INTEGER(*table, 1);
    const auto out = written();
    ASSERT_GE(out.size(), 2u);
    EXPECT_EQ(out[1], " HEADS   PERIOD      2   STEP        5");

    // A table that is not transient keeps its title as it is.
    auto plain = make("HEADS", 1, {{"H", 4, kRight}});
    SET_KSTPKPER(*plain, 5, 2);
    ADD_INTEGER(*plain, 1);
    EXPECT_EQ(written()[1], " HEADS");
}

TEST_F(TableTest, AfterTheLastRowTheTableClosesAndStartsOver) {
    auto table = make("T", 2, {{"N", 3, kRight}});
    // The table is declared with two rows. The second closes it, and the third starts it again
    // with title and header.
    for (int32_t v : {1, 2, 3}) ADD_INTEGER(*table, v);
    const std::vector<std::string> expected = {
        "", " T", dashes(3), "   N", dashes(3), "   1", "   2", dashes(3), "", "",
        "", " T", dashes(3), "   N", dashes(3), "   3",
    };
    EXPECT_EQ(written(), expected);
    // Rows are counted from the restart, so the value 3 is row 1 and not row 3.
    EXPECT_EQ(table->irow, 1);
    // A new row count resets the table: the next cell writes the header again.
    SET_MAXBOUND(*table, 1);
    SET_TITLE(*table, "U");
    ADD_INTEGER(*table, 4);
    EXPECT_EQ(written(), (std::vector<std::string>{"", " U", dashes(3), "   N", dashes(3), "   4", dashes(3), "", ""}));
}

TEST_F(TableTest, WithoutAutoFinishTheCallerClosesTheTable) {
    // The last argument switches off the automatic end, so the second row is written although one
    // was declared, and the table stays open.
    auto table = make("T", 1, {{"N", 3, kRight}}, true, ' ', false, false);
    ADD_INTEGER(*table, 1);
    ADD_INTEGER(*table, 2);
    EXPECT_EQ(written(), (std::vector<std::string>{"", " T", dashes(3), "   N", dashes(3), "   1", "   2"}));
    FINALIZE_TABLE(*table);
    EXPECT_EQ(written(), (std::vector<std::string>{dashes(3), "", ""}));
    // Closing the table puts it back to its start, where the next cell would write the header
    // again.
    EXPECT_TRUE(table->firstLine);
}

TEST_F(TableTest, ListEntriesAndLongIntegers) {
    auto table = make("", 2, {{"NO", 4, kRight}, {"NAME", 6, kLeft}, {"VALUE", 15, kLeft}, {"NOTE", 5, kLeft}});
    // Fills one row of number, name, value and note. The value is text of its own format: 1e10
    // gives " 1.00000000E+10", which takes up the 15 places exactly.
    PRINT_LIST_ENTRY(*table, 3, "abc", -2.5, "ok");
    PRINT_LIST_ENTRY(*table, 4, "def", 1e10, "");
    const auto out = written();
    // With a blank title the output starts at the dashes: three header lines, two rows, dashes and
    // two empty lines. The rows are therefore at 3 and 4.
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[3], "    3 abc    -2.5000000      ok   ");
    EXPECT_EQ(out[4], "    4 def     1.00000000E+10      ");

    auto three = make("", 1, {{"NO", 4, kRight}, {"NAME", 6, kLeft}, {"VALUE", 15, kLeft}});
    // The table has no fourth column, so the note is left out; written as a cell it would begin a
    // new row.
    PRINT_LIST_ENTRY(*three, 1, "x", 0.5, "ignored");
    EXPECT_EQ(written()[3], "    1 x       0.50000000    ");

    auto longs = make("", 1, {{"BIG", 12, kRight}});
    // The value is beyond the range of a 32-bit integer, whose largest value is 2147483647, and
    // would not pass through ADD_INTEGER unchanged.
    ADD_LONG_INTEGER(*longs, 9876543210LL);
    EXPECT_EQ(written()[3], "   9876543210");
}

TEST_F(TableTest, LineToColumnsFillsMissingCellsWithBlanksAndIgnoresExtraWords) {
    auto table = make("", 2, {{"A", 3, kLeft}, {"B", 3, kLeft}, {"C", 3, kLeft}});
    LINE_TO_COLUMNS(*table, "x");
    // The words s and t are dropped and do not spill into the next row, so each line fills exactly
    // one row.
    LINE_TO_COLUMNS(*table, "p q r s t");
    const auto out = written();
    EXPECT_EQ(out[3], " x          ");
    EXPECT_EQ(out[4], " p   q   r  ");
}

// ---------------------------------------------------------------------------
// Comma-separated tables

TEST_F(TableTest, CommaSeparatedTablesHaveNoFillerBlanksAndAreNotCut) {
    auto table = make("FLOWS", 2, {{"NAME", 8, kLeft}, {"RATE", 10, kRight}, {"LAYER NUMBER", 5, kCentre}}, true, ',');
    // The comma as separator is what selects this form; no other setting is needed.
    EXPECT_TRUE(table->writeCsv);
    // Blanks around a cell are removed and those inside it stay, so the cell reads "W 1".
    ADD_STRING(*table, " W 1 ");
    ADD_REAL(*table, 1.5e-7);
    ADD_INTEGER(*table, 3);
    // Longer than its width of 8 but written whole: in this form the widths limit the header
    // words, not the cells. Numbers likewise keep their digits and are not rounded to the column.
    ADD_STRING(*table, "a name longer than its column");
    ADD_REAL(*table, 0.1234567890123);
    ADD_LONG_INTEGER(*table, -12345678901LL);
    // The dashes still follow the column widths, 8 + 10 + 5 and two separators, which is 25.
    // Columns with a shorter header leave an empty cell on the upper line, hence the two commas
    // before LAYER.
    const std::vector<std::string> expected = {
        "",
        " FLOWS",
        dashes(25),
        " ,,LAYER",
        " NAME,RATE,NUMB.",
        dashes(25),
        " W 1,1.5e-07,3",
        " a name longer than its column,0.1234567890123,-12345678901",
        dashes(25),
        "",
        "",
    };
    EXPECT_EQ(written(), expected);
}

// ---------------------------------------------------------------------------
// Refused cells and output units

TEST_F(TableTest, CellsBeyondTheColumnsOrBeforeThemAreRefused) {
    std::unique_ptr<TABLETYPE> table;
    TABLE_CR(table, "  EMPTY ", " no columns ");
    // Declared without columns, so both a cell and a column definition are refused. The messages
    // trim the name and title of the table.
    TABLE_DF(*table, 1, 0, kConsole);
    ADD_INTEGER(*table, 5);
    EXPECT_EQ(message(), "Trying to add data to column 1 in the EMPTY table (no columns) that only has 0 columns.");
    EXPECT_TRUE(written().empty());
    INITIALIZE_COLUMN(*table, "X", 3);
    EXPECT_EQ(message(), "Trying to define column 1 of the EMPTY table (no columns) that only has 0 columns.");

    ERRORLOGMOD::reset();
    TABLE_CR(table, "HALF", "T");
    // Two columns are declared and one is described at first, so the cell that follows arrives too
    // early.
    TABLE_DF(*table, 1, 2, kConsole);
    INITIALIZE_COLUMN(*table, "A", 3);
    ADD_INTEGER(*table, 5);
    EXPECT_EQ(message(), "Trying to add data to the HALF table (T) before all of its columns are defined.");
    EXPECT_TRUE(written().empty());
    INITIALIZE_COLUMN(*table, "B", 3);
    // The cell refused above was not kept: the row starts with this 5 and ends with the 6, which
    // would otherwise have come one place too late.
    ADD_INTEGER(*table, 5);
    ADD_INTEGER(*table, 6);
    // Columns are centred unless told otherwise.
    EXPECT_EQ(written(), (std::vector<std::string>{"", " T", dashes(7), "  A   B ", dashes(7), "  5   6 ",
                                                   dashes(7), "", ""}));
}

TEST_F(TableTest, WritesToAnOpenUnitAndRefusesAUnitThatIsNot) {
    TestFolder folder("table");
    const int32_t unit = LUNTMP();
    ASSERT_TRUE(UNITS::open(unit, folder.file("t.txt"), "w"));
    std::unique_ptr<TABLETYPE> table;
    TABLE_CR(table, "FILE", "ON A FILE");
    TABLE_DF(*table, 1, 1, unit);
    INITIALIZE_COLUMN(*table, "V", 4, kRight);
    ADD_INTEGER(*table, 9);
    // The file is closed before it is read, so that buffered output has reached it.
    ASSERT_TRUE(UNITS::close(unit));
    std::ifstream in(folder.file("t.txt"));
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "\n ON A FILE\n ----\n    V\n ----\n    9\n ----\n\n\n");

    // The table keeps just the number of the unit and looks at its state when it writes. Setting a
    // closed unit therefore goes through, and the cell after it brings the message.
    SET_IOUT(*table, unit);  // closed now
    ADD_INTEGER(*table, 1);
    EXPECT_EQ(message(), "The table writer cannot write to unit " + std::to_string(unit) + ": no file is open on it.");
}

TEST_F(TableTest, CreatingAgainReplacesTheTable) {
    auto table = make("FIRST", 3, {{"A", 3, kLeft}});
    ADD_STRING(*table, "a");
    // The first table still has two of its three rows open. Creating a new one in the same pointer
    // discards it together with its columns, and the new table has none until it is defined.
    TABLE_CR(table, "SECOND", "SECOND TABLE");
    EXPECT_EQ(FIXEDTEXT::trimRight(table->name), "SECOND");
    EXPECT_EQ(table->ntableterm, 0);
    TABLE_DA(*table);
    EXPECT_TRUE(table->tableterm.empty());
}

}  // namespace
