// Memory usage reports: the print option, the units, the summary, detail
// and totals tables as the registry writes them, and the clean-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/console_capture.h"
#include "foundation/base/fixedtext.h"
#include "memory_test_support.h"
#include "engine/memory/memorymanager.h"
#include "engine/memory/memorymanager_data.h"
#include "foundation/collections/modliste.h"

namespace {

using namespace MEMORYMANAGERMODULE;
using memtest::lines;

// Unit number passed to the report calls below; what they write to it is read back through the
// console capture.
constexpr int32_t kConsole = 6;

// The leading blank is not part of n: dashes(31) is 32 characters long, the same as a totals row,
// which has a blank, a cell of 15, a blank and another cell of 15.
std::string dashes(size_t n) {
    return " " + std::string(n, '-');
}

// A row of the totals table: the data type and the storage in its cell.
std::string totalsRow(const std::string& type, const std::string& cell) {
    // Both cells are brought to 15 characters, trailing blanks included, because the reports are
    // compared as exact text and a row keeps its filler blanks.
    return " " + FIXEDTEXT::fit(type, 15) + " " + FIXEDTEXT::fit(cell, 15);
}

// The totals table for the given unit and the five storage cells.
std::vector<std::string> totals(const std::string& unit, const std::vector<std::string>& cells) {
    // The cells are character, logical, integer, real and total, in that order, and must be five,
    // as they are indexed without a check. The result has 15 lines with the Total row at index 11;
    // tests below rely on both numbers.
    return {"",
            " MEMORY MANAGER TOTAL STORAGE BY DATA TYPE, IN " + unit,
            dashes(31),
            " " + std::string(15, ' ') + " " + "   ALLOCATED   ",
            " DATA TYPE      " + std::string(" ") + "    MEMORY     ",
            dashes(31),
            totalsRow("Character", cells[0]),
            totalsRow("Logical", cells[1]),
            totalsRow("Integer", cells[2]),
            totalsRow("Real", cells[3]),
            dashes(31),
            totalsRow("Total", cells[4]),
            dashes(31),
            "",
            ""};
}

// GoogleTest builds a new fixture for each test, so the capture starts afresh each time.
class Report : public memtest::MemoryTest {
  protected:
    // Taking the text also empties the capture, so two calls in a row each return the lines of
    // their own report and can be compared separately.
    std::vector<std::string> report() {
        MEM_WRITE_USAGE(kConsole);
        return lines(console.take());
    }
    // Sets the option and throws away the confirmation line, which would otherwise stand in front
    // of the next report. The error text is not checked here, so pass a keyword that is known to
    // be accepted.
    void option(const std::string& keyword) {
        std::string errmsg;
        MEM_SET_PRINT_OPTION(kConsole, keyword, errmsg);
        console.take();
    }
    ConsoleCapture console;
};

TEST_F(Report, ThePrintOptionIsSetByUpperCaseKeywords) {
    struct Case {
        std::string keyword;
        int32_t option;
        std::string line;
        std::string errmsg;
    };
    // The order matters: the refused keywords expect option 2 because the accepted "ALL   " before
    // them set it and a refusal must leave it alone. Trailing blanks are ignored and are cut from
    // the quoted keyword, while a leading blank or a lower-case letter makes the keyword unknown.
    const std::vector<Case> cases = {
        {"NONE", 0, "    LIMITED MEMORY INFORMATION WILL BE WRITTEN.", ""},
        {"SUMMARY", 1, "    A SUMMARY OF SIMULATION MEMORY INFORMATION WILL BE WRITTEN.", ""},
        {"ALL   ", 2, "    ALL SIMULATION MEMORY INFORMATION WILL BE WRITTEN.", ""},
        {"all", 2, "", "Unknown memory print option 'all'."},
        {"Summary  ", 2, "", "Unknown memory print option 'Summary'."},
        {" NONE", 2, "", "Unknown memory print option ' NONE'."},
        {"", 2, "", "Unknown memory print option ''."},
    };
    for (const auto& c : cases) {
        std::string errmsg;
        MEM_SET_PRINT_OPTION(kConsole, c.keyword, errmsg);
        EXPECT_EQ(registry().iprmem, c.option) << c.keyword;
        EXPECT_EQ(errmsg, c.errmsg) << c.keyword;
        const auto out = lines(console.take());
        // An empty line in the case stands for a refused keyword: the error goes to errmsg and the
        // unit gets nothing.
        if (c.line.empty()) {
            EXPECT_TRUE(out.empty()) << c.keyword;
        } else {
            EXPECT_EQ(out, std::vector<std::string>{c.line}) << c.keyword;
        }
    }
}

TEST_F(Report, UnitsStepByThousands) {
    struct Case {
        double bytes;
        std::string unit;
        double factor;
    };
    // Pairs on either side of each limit: 999 is still in bytes and 1000 is in kilobytes, and
    // likewise at 1e6 and 1e9. Gigabytes is the largest unit, so 5e12 stays there.
    const std::vector<Case> cases = {
        {0, "BYTES", 1.0},           {999, "BYTES", 1.0},           {1000, "KILOBYTES", 0.001},
        {999999, "KILOBYTES", 0.001}, {1e6, "MEGABYTES", 1e-6},     {999999999, "MEGABYTES", 1e-6},
        {1e9, "GIGABYTES", 1e-9},     {5e12, "GIGABYTES", 1e-9},
    };
    for (const auto& c : cases) {
        double factor = 0;
        std::string unit;
        MEM_UNITS(c.bytes, factor, unit);
        // The unit comes back padded to ten characters, so "BYTES" carries five trailing blanks.
        EXPECT_EQ(unit, FIXEDTEXT::fit(c.unit, 10)) << c.bytes;
        EXPECT_EQ(factor, c.factor) << c.bytes;
    }
}

TEST_F(Report, TheTotalsTableOfAnEmptyRegistryShowsZeroBytes) {
    // Amounts have eight digits after a place for the sign, which is why 0 appears as " 0.0000000"
    // and 52 as " 52.000000".
    const std::string zero = " 0.0000000";
    EXPECT_EQ(report(), totals("BYTES", {zero, zero, zero, zero, zero}));
}

TEST_F(Report, TheTotalsTableInKilobytes) {
    Str1dPtr rows;
    ALLOCATE_STR1D(rows, 15, 100, "NAMES", "MODEL");
    Ptr<double, 1> values;
    ALLOCATE_DBL1D(values, 1000, "VALUES", "MODEL/FLOW");
    // 1500 characters and 1000 doubles: 9500 bytes.
    EXPECT_EQ(storedBytes(), 9500.0);
    // One unit serves the whole table: 100 strings of 15 characters give 1500 bytes, shown as 1.5,
    // and 1000 doubles of 8 bytes give 8000, shown as 8.0. Types without storage still have their
    // row.
    EXPECT_EQ(report(), totals("KILOBYTES", {" 1.5000000", " 0.0000000", " 0.0000000", " 8.0000000", " 9.5000000"}));
    // 999 and 1000 bytes.
    clear();
    StrPtr s;
    ALLOCATE_STR(s, 999, "S", "P");
    EXPECT_EQ(report()[1], " MEMORY MANAGER TOTAL STORAGE BY DATA TYPE, IN BYTES");
    // The reference s is used again, but S stays registered under its own name, so T adds to it:
    // 999 + 1 = 1000 bytes, just enough to change the unit.
    ALLOCATE_STR(s, 1, "T", "P");
    const auto out = report();
    EXPECT_EQ(out[1], " MEMORY MANAGER TOTAL STORAGE BY DATA TYPE, IN KILOBYTES");
    EXPECT_EQ(out[11], totalsRow("Total", " 1.0000000"));
}

TEST_F(Report, TheSummaryAddsUpOwnedStoragePerComponent) {
    Ptr<int32_t, 1> ints;
    ALLOCATE_INT1D(ints, 10, "I", "A/X");
    Ptr<double, 1> dbls;
    ALLOCATE_DBL1D(dbls, 2, "D", "AB/Y");
    StrPtr text;
    ALLOCATE_STR(text, 5, "T", "A");
    // These 50 doubles would add 400 bytes to the reals of A if storage owned by the caller were
    // counted.
    auto mine = Ptr<double, 1>::make(50);
    CHECKIN_DBL1D(mine, "C", "A/Z", "MINE", "CALLER");  // not owned: not counted
    Ptr<float, 1> sgls;
    ALLOCATE_SGL1D(sgls, 3, "S", "AB/S");
    option("SUMMARY");
    const auto out = report();
    // A summary row is a component cell of 20 followed by five cells of 15, each after a blank: 20
    // + 5 * 16 = 100 characters behind the leading blank, the length of the dashed lines.
    const auto row = [](const std::string& component, const std::vector<std::string>& cells) {
        std::string line = " " + FIXEDTEXT::fit(component, 20);
        for (const auto& cell : cells) line += " " + FIXEDTEXT::fit(cell, 15);
        return line;
    };
    // Components are the first part of a path, so A/X and A both belong to A. Row A: 5 characters,
    // (10 integers + 3 singles) * 4 = 52, 2 doubles * 8 = 16, together 73. Row AB: 3 singles * 4 =
    // 12 and 16 for the doubles, together 28.
    const std::vector<std::string> summary = {
        "",
        " SUMMARY INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER, IN BYTES",
        dashes(100),
        // Headers centred in their columns (COMPONENT left in 20).
        " COMPONENT           " + std::string(" ") + "   CHARACTER   " + " " + "    LOGICAL    " + " " +
            "    INTEGER    " + " " + "     REAL      " + " " + "     TOTAL     ",
        dashes(100),
        // A is the beginning of AB: its row counts AB's entries as well. The
        // single values count as integers here (4 bytes each).
        row("A", {" 5.0000000", " 0.0000000", " 52.000000", " 16.000000", " 73.000000"}),
        row("AB", {" 0.0000000", " 0.0000000", " 12.000000", " 16.000000", " 28.000000"}),
        dashes(100),
        "",
        "",
    };
    // Stops the test on a short report, as the iterator arithmetic below would otherwise run past
    // the end of the lines.
    ASSERT_GE(out.size(), summary.size());
    // The summary rows cannot be added up to check the totals: 73 + 28 = 101 holds the 28 bytes of
    // AB twice, and singles are sized differently in the two tables, whose total is 85.
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + static_cast<long>(summary.size())), summary);
    // The totals count the single values among the reals (8 bytes each):
    // 5 characters, 10 integers, 5 reals.
    EXPECT_EQ(std::vector<std::string>(out.begin() + static_cast<long>(summary.size()), out.end()),
              totals("BYTES", {" 5.0000000", " 0.0000000", " 40.000000", " 40.000000", " 85.000000"}));
}

TEST_F(Report, ASummaryOfAnEmptyRegistryWritesOnlyTheTotals) {
    option("SUMMARY");
    const std::string zero = " 0.0000000";
    EXPECT_EQ(report(), totals("BYTES", {zero, zero, zero, zero, zero}));
    // With no component to list there is no summary table, and the registry holds no table object
    // after the report.
    EXPECT_EQ(registry().memtab, nullptr);
}

TEST_F(Report, TheDetailTableHasOneRowPerVariable) {
    Ptr<int32_t, 2> a;
    ALLOCATE_INT2D(a, 5, 3, "HEADS", "MODEL/FLOW");
    Str1dPtr names;
    ALLOCATE_STR1D(names, 20, 5, "NAMES", "MODEL");
    Ptr<int32_t, 2> b;
    ALLOCATE_INT2D(b, 1, 1, "ALIAS", "OTHER");
    // ALIAS is created with a single item and then uses the storage of HEADS, so its row must show
    // 15 items and name HEADS by path and name.
    REASSIGNPTR_INT2D(b, "ALIAS", "OTHER", "HEADS", "MODEL/FLOW");
    Ptr<double, 0> gone;
    ALLOCATE_DBL(gone, "GONE", "MODEL");
    // Releasing a variable gives back its storage but keeps its entry in the list, so GONE still
    // gets a row with its one item.
    DEALLOCATE_DBL(gone);
    option("ALL");
    const auto out = report();
    const auto row = [](const std::string& path, const std::string& name, const std::string& type, int items,
                        const std::string& associated) {
        // Right-adjusts the count in 20 places; an int never has more than 11 characters, so the
        // subtraction cannot go below zero.
        std::string count = std::to_string(items);
        count.insert(0, 20 - count.size(), ' ');
        return " " + FIXEDTEXT::fit(path, 33) + " " + FIXEDTEXT::fit(name, 16) + " " + FIXEDTEXT::fit(type, 16) +
               " " + count + " " + FIXEDTEXT::fit(associated, 50);
    };
    // Rows follow the order of registration. The columns add up to 33 + 16 + 16 + 20 + 50 and four
    // blanks between them, 139 in all. NAMES counts characters, 5 strings of 20 being 100 items.
    const std::vector<std::string> detail = {
        "",
        " DETAILED INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER",
        dashes(139),
        " " + FIXEDTEXT::fit("ORIGIN", 33) + " " + FIXEDTEXT::fit("VARIABLE NAME", 16) + " " +
            FIXEDTEXT::fit("DATA TYPE", 16) + " " + "     NUMBER OF ITEMS" + " " +
            FIXEDTEXT::fit("ASSOCIATED VARIABLE", 50),
        dashes(139),
        row("MODEL/FLOW", "HEADS", "INTEGER", 15, "--"),
        row("MODEL", "NAMES", "STRING LEN=20", 100, "--"),
        row("OTHER", "ALIAS", "INTEGER", 15, "MODEL/FLOW/HEADS"),
        row("MODEL", "GONE", "DOUBLE", 1, "--"),
        dashes(139),
        "",
        "",
    };
    ASSERT_GE(out.size(), detail.size());
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + static_cast<long>(detail.size())), detail);
    EXPECT_EQ(out.size(), detail.size() + 15);  // the totals table follows
}

TEST_F(Report, UniqueOriginsAppendToTheList) {
    Ptr<int32_t, 0> v;
    // One reference is enough for the four variables, since the registry keeps them apart by name
    // and path. Their components are B, A, B and C, in this order.
    ALLOCATE_INT(v, "V", "B/ONE");
    ALLOCATE_INT(v, "V", "A/ONE");
    ALLOCATE_INT(v, "W", "B/TWO");
    ALLOCATE_INT(v, "V", "C");
    TYPEDLISTMODULE::LIST_CHAR list(16);
    // A is in the list beforehand, so the A found in the registry must not be added again; B
    // follows once, for two variables, and then C.
    TYPEDLISTMODULE::APPEND_CHAR(list, "A");
    MEM_UNIQUE_ORIGINS(list);
    ASSERT_EQ(TYPEDLISTMODULE::LENGTH_CHAR(list), 3);
    EXPECT_EQ(FIXEDTEXT::trimRight(TYPEDLISTMODULE::ITEM_CHAR(list, 1)), "A");
    EXPECT_EQ(FIXEDTEXT::trimRight(TYPEDLISTMODULE::ITEM_CHAR(list, 2)), "B");
    EXPECT_EQ(FIXEDTEXT::trimRight(TYPEDLISTMODULE::ITEM_CHAR(list, 3)), "C");
}

TEST_F(Report, AfterCleanUpTheTotalsStillShowTheEarlierCounts) {
    Ptr<int32_t, 1> a;
    ALLOCATE_INT1D(a, 100, "A", "P");
    MEM_DA();
    EXPECT_EQ(MEMORYLISTMODULE::COUNT(registry().memorylist), 0);
    const std::string zero = " 0.0000000";
    // The totals come from running counts and not from the list, which is empty by now: 100
    // integers of 4 bytes still give 400.
    EXPECT_EQ(report(), totals("BYTES", {zero, zero, " 400.00000", zero, " 400.00000"}));
}

TEST_F(Report, TheSummaryLineAndTableCanBeUsedOnTheirOwn) {
    // The calls depend on this order: the table has to exist before a line can go into it, and the
    // clean-up drops it. With one row declared, the single line also closes the table.
    MEM_SUMMARY_TABLE(kConsole, 1, "MEGABYTES ");
    MEM_SUMMARY_LINE("COMP", 1, 2, 3, 4, 10);
    MEM_CLEANUP_TABLE();
    const auto out = lines(console.take());
    // An empty line, title, dashes, header, dashes, the row at index 5, dashes and two empty lines
    // make nine.
    ASSERT_EQ(out.size(), 9u);
    EXPECT_EQ(out[1], " SUMMARY INFORMATION ON VARIABLES STORED IN THE MEMORY MANAGER, IN MEGABYTES");
    std::string expected = " " + FIXEDTEXT::fit("COMP", 20);
    for (const char* cell : {" 1.0000000", " 2.0000000", " 3.0000000", " 4.0000000", " 10.000000"}) {
        expected += " " + FIXEDTEXT::fit(cell, 15);
    }
    EXPECT_EQ(out[5], expected);
    // Without a report table a summary line has nowhere to go.
    MEM_SUMMARY_LINE("COMP", 1, 2, 3, 4, 10);
    EXPECT_TRUE(console.take().empty());
    // Even with no rows declared the table object exists until the clean-up, which must leave a
    // null pointer behind.
    MEM_DETAILED_TABLE(kConsole, 0);
    EXPECT_NE(registry().memtab, nullptr);
    MEM_CLEANUP_TABLE();
    EXPECT_EQ(registry().memtab, nullptr);
}

}  // namespace
