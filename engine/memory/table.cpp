// Table writer.
#include "table.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "inputoutput.h"
#include "foundation/base/utilit90.h"

namespace TABLEMODULE {
namespace {

// Builds a table cell by cell and writes each finished line to a file unit or the console.
// TABLE_CR, TABLE_DF and one INITIALIZE_COLUMN per column come first; the last column builds the
// header, and cells are refused until then. Every ADD function runs startCell, puts its value into
// dataline and ends in endCell, which writes the row once its last column is filled. The counters
// icount (column), irow (row) and ipos (position in the line) carry the state between calls. RESET
// returns them to the start so that the same columns can serve another table.
constexpr int32_t kConsoleUnit = 6;

// A line of the table: one blank, then the text.
void writeText(const TABLETYPE& table, std::string_view text) {
    std::string record = " ";
    record += text;
    writeRecord(table.iout, record);
}

void writeEmpty(const TABLETYPE& table) {
    writeRecord(table.iout, "");
}

// A line in the table's output form: fixed-width lines in exactly the line
// width, comma-separated lines without trailing blanks.
std::string lineForm(const TABLETYPE& table, const std::string& line) {
    // The fixed form pads or cuts to nlinewidth; writeText then puts one blank in front, so a
    // width of 32 gives records of 33 characters.
    if (table.writeCsv) return FIXEDTEXT::trimRight(line);
    return FIXEDTEXT::fit(line, static_cast<size_t>(std::max(table.nlinewidth, 0)));
}

std::string nameAndTitle(const TABLETYPE& table) {
    return std::string(FIXEDTEXT::trimmedBothView(table.name)) + " table (" +
           std::string(FIXEDTEXT::trimmedBothView(table.title)) + ")";
}

// Before a cell: the header when the table starts, the next column and the
// checks. False when the cell is refused.
bool startCell(TABLETYPE& table) {
    if (!table.headerBuilt) {
        // The count is raised for the test only, so that ADD_ERROR judges the column this cell
        // would take. In a table of 0 columns, column 1 is already too many and ADD_ERROR's own
        // message stands; otherwise the message about undefined columns is set.
        ++table.icount;
        const bool inside = ADD_ERROR(table);
        --table.icount;
        if (inside) {
            ERRORLOGMOD::setMessageText("Trying to add data to the " + nameAndTitle(table) +
                                        " before all of its columns are defined.");
        }
        return false;
    }
    // Both counters are 0 only before the first cell of a table, so the header goes out with the
    // first data and a table without cells prints nothing.
    if (table.icount == 0 && table.irow == 0) WRITE_HEADER(table);
    ++table.icount;
    if (!ADD_ERROR(table)) {
        // Takes the step back, so a refused cell does not shift the cells that follow.
        --table.icount;
        return false;
    }
    return true;
}

// After a cell: the row when it is complete, and the end of the table.
void endCell(TABLETYPE& table) {
    // WRITE_LINE has to come first: it sets icount to 0 and counts the row, and FINALIZE tests
    // both.
    if (table.icount == table.ntableterm) WRITE_LINE(table);
    if (table.allowFinalization) FINALIZE(table);
}

// Places a cell of the fixed-width form.
void placeCell(TABLETYPE& table, int32_t ncode, std::string_view text, int32_t n, double r) {
    // icount was already raised by startCell and counts from 1, hence the subtraction.
    const auto& column = table.tableterm[static_cast<size_t>(table.icount - 1)];
    const std::string separator(1, table.sep);
    std::optional<std::string_view> sep;
    // Separators stand between columns only, so the last cell gets none. This matches the width
    // computed in SET_HEADER.
    if (table.icount < table.ntableterm) sep = separator;
    INPUTOUTPUTMODULE::UWWORD(table.dataline, table.ipos, TABLETERMMODULE::GET_WIDTH(column), ncode, text, n, r,
                              std::nullopt, TABLETERMMODULE::GET_ALIGNMENT(column), sep);
}

// Appends a value of the comma-separated form.
void appendCsv(TABLETYPE& table, std::string_view value) {
    // The first cell replaces the whole line, including the blanks or the previous row left in it.
    // With cells 7 and 12 the line becomes "7" and then "7,12".
    if (table.icount == 1) {
        table.dataline = std::string(value);
    } else {
        table.dataline = FIXEDTEXT::trimRight(table.dataline) + "," + std::string(value);
    }
}

std::string shortestReal(double value) {
    char buffer[64];
    // Without a precision argument, to_chars gives the shortest text that reads back as the same
    // double, so 0.1 becomes "0.1". It writes no terminating zero, which is why the length comes
    // from result.ptr.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void writeRecord(int32_t iout, std::string_view text) {
    if (iout == kConsoleUnit) {
        CONSOLE::writeLine(text);
        return;
    }
    std::FILE* file = UNITS::handle(iout);
    if (file == nullptr) {
        ERRORLOGMOD::setMessageText("The table writer cannot write to unit " + std::to_string(iout) +
                                    ": no file is open on it.");
        return;
    }
    std::fwrite(text.data(), 1, text.size(), file);
    std::fputc('\n', file);
}

void TABLE_CR(std::unique_ptr<TABLETYPE>& table, std::string_view name, std::string_view title) {
    // A table already in the pointer is taken down before the new one is made, so the same pointer
    // can be used again.
    if (table) {
        TABLE_DA(*table);
        table.reset();
    }
    table = std::make_unique<TABLETYPE>();
    table->name = FIXEDTEXT::fit(name, kNameLength);
    table->title = FIXEDTEXT::fit(title, kTextLength);
}

// Sets the layout and clears all progress, including headerBuilt, so every column has to be
// defined again before data is accepted. A negative column count is taken as 0, and a comma as
// separator selects the comma-separated form.
void TABLE_DF(TABLETYPE& table, int32_t maxbound, int32_t ntableterm, int32_t iout, bool transient,
              bool lineseparator, char separator, bool finalize) {
    table.ntableterm = std::max(ntableterm, 0);
    table.tableterm.assign(static_cast<size_t>(table.ntableterm), TABLETERMMODULE::TABLETERMTYPE{});
    table.nmaxbound = maxbound;
    table.iout = iout;
    table.transient = transient;
    table.addLineSeparator = lineseparator;
    table.sep = separator;
    table.writeCsv = separator == ',';
    table.allowFinalization = finalize;
    table.firstLine = true;
    table.ientry = 0;
    table.icount = 0;
    table.ipos = 1;
    table.irow = 0;
    table.kstp = 0;
    table.kper = 0;
    table.headerBuilt = false;
    table.nheaderlines = 0;
    table.nlinewidth = 0;
    table.linesep.clear();
    table.dataline.clear();
    table.header.clear();
}

void TABLE_DA(TABLETYPE& table) {
    for (auto& column : table.tableterm) TABLETERMMODULE::DA(column);
    // Name and title are copied out because the assignment below overwrites the whole record; they
    // are the only fields that survive.
    const std::string name = table.name;
    const std::string title = table.title;
    table = TABLETYPE{};
    table.name = name;
    table.title = title;
}

void INITIALIZE_COLUMN(TABLETYPE& table, std::string_view text, int32_t width, int32_t alignment) {
    if (table.ientry >= table.ntableterm) {
        ERRORLOGMOD::setMessageText("Trying to define column " + std::to_string(table.ientry + 1) + " of the " +
                                    nameAndTitle(table) + " that only has " + std::to_string(table.ntableterm) +
                                    " columns.");
        return;
    }
    ++table.ientry;
    TABLETERMMODULE::INITIALIZE(table.tableterm[static_cast<size_t>(table.ientry - 1)], text, width, alignment);
    // The last definition builds the header and sets ientry back to 0. With 3 columns the third
    // call does this, and a fourth call would start again at column 1.
    if (table.ientry == table.ntableterm) {
        SET_HEADER(table);
        table.ientry = 0;
        table.icount = 0;
    }
}

void SET_HEADER(TABLETYPE& table) {
    int32_t width = 0;
    int32_t nlines = 0;
    for (const auto& column : table.tableterm) {
        width += std::max(TABLETERMMODULE::GET_WIDTH(column), 0);
        nlines = std::max(nlines, TABLETERMMODULE::GET_HEADER_LINES(column));
    }
    // One character for each separator between columns: widths 10, 12 and 8 add up to 30, and with
    // 2 separators the line is 32 wide.
    width += std::max(table.ntableterm - 1, 0);
    ALLOCATE_STRINGS(table, width, nlines);
    // Each column is told the largest number of header lines, so that columns with shorter
    // headings can also be asked for every line j below.
    for (auto& column : table.tableterm) TABLETERMMODULE::SET_HEADER(column, nlines);
    const std::string separator(1, table.sep);
    for (int32_t j = 1; j <= nlines; ++j) {
        // With line separators, element 0 of the header is the dashed line and heading line j sits
        // at index j; without them it sits at j - 1.
        std::string& line = table.header[static_cast<size_t>(table.addLineSeparator ? j : j - 1)];
        int32_t position = 1;
        for (int32_t i = 1; i <= table.ntableterm; ++i) {
            const auto& column = table.tableterm[static_cast<size_t>(i - 1)];
            std::string text;
            TABLETERMMODULE::GET_HEADER(column, j, text);
            if (table.writeCsv) {
                const std::string cell(FIXEDTEXT::trimmedBothView(text));
                line = i == 1 ? cell : FIXEDTEXT::trimRight(line) + "," + cell;
            } else {
                std::optional<std::string_view> sep;
                if (i < table.ntableterm) sep = separator;
                INPUTOUTPUTMODULE::UWWORD(line, position, TABLETERMMODULE::GET_WIDTH(column),
                                          INPUTOUTPUTMODULE::kTextUpper, text, 0, 0.0, std::nullopt,
                                          TABLETERMMODULE::GET_ALIGNMENT(column), sep);
            }
        }
    }
    table.headerBuilt = true;
}

void ALLOCATE_STRINGS(TABLETYPE& table, int32_t width, int32_t nlines) {
    const size_t wide = static_cast<size_t>(std::max(width, 0));
    // Two more lines hold the dashes above and below the headings: 2 heading lines make 4 header
    // lines, with text at indexes 1 and 2.
    table.nheaderlines = nlines + (table.addLineSeparator ? 2 : 0);
    table.nlinewidth = width;
    table.linesep = std::string(wide, '-');
    table.dataline = std::string(wide, ' ');
    table.header.assign(static_cast<size_t>(std::max(table.nheaderlines, 0)), std::string(wide, ' '));
    if (table.addLineSeparator) {
        table.header.front() = table.linesep;
        table.header.back() = table.linesep;
    }
}

void WRITE_HEADER(TABLETYPE& table) {
    // Title and header appear once per table. Only RESET or TABLE_DF makes them due again.
    if (table.firstLine) {
        std::string title = table.title;
        if (table.transient) {
            char numbers[64];
            std::snprintf(numbers, sizeof numbers, "   PERIOD %6d   STEP %8d", table.kper, table.kstp);
            // The step and period are joined to the trimmed title, so a transient table prints a
            // title line even when its own title is blank.
            title = std::string(FIXEDTEXT::trimmedBothView(table.title)) + numbers;
        }
        if (!FIXEDTEXT::isBlank(title)) {
            writeEmpty(table);
            writeText(table, FIXEDTEXT::trimmedBothView(title));
        }
        for (const auto& line : table.header) writeText(table, lineForm(table, line));
        table.firstLine = false;
    }
    table.icount = 0;
    table.irow = 0;
}

// Preparing icount and ipos for the next row is part of writing this one; without it the next cell
// would be placed after the last column.
void WRITE_LINE(TABLETYPE& table) {
    writeText(table, lineForm(table, table.dataline));
    table.icount = 0;
    table.ipos = 1;
    ++table.irow;
}

void FINALIZE(TABLETYPE& table) {
    // Only right after a row: a table of no rows is never finished by its
    // first cell.
    if (table.icount == 0 && table.irow == table.nmaxbound) FINALIZE_TABLE(table);
}

void FINALIZE_TABLE(TABLETYPE& table) {
    PRINT_SEPARATOR(table, 1);
    RESET(table);
}

void PRINT_SEPARATOR(TABLETYPE& table, int32_t iextralines) {
    // Without line separators the extra blank lines are left out as well. Otherwise iextralines
    // counts pairs: the value 1 from FINALIZE_TABLE gives two empty lines.
    if (!table.addLineSeparator) return;
    writeText(table, table.linesep);
    for (int32_t k = 0; k < iextralines; ++k) {
        writeEmpty(table);
        writeEmpty(table);
    }
}

bool ADD_ERROR(TABLETYPE& table) {
    // Expects icount to hold the column about to be filled, counted from 1, so a value equal to
    // ntableterm is still valid.
    if (table.icount <= table.ntableterm) return true;
    ERRORLOGMOD::setMessageText("Trying to add data to column " + std::to_string(table.icount) + " in the " +
                                std::string(FIXEDTEXT::trimmedBothView(table.name)) + " table (" +
                                std::string(FIXEDTEXT::trimmedBothView(table.title)) + ") that only has " +
                                std::to_string(table.ntableterm) + " columns.");
    return false;
}

// The columns, header texts and row limit stay, so the next cell starts a new table by printing
// the header again. Cells of an unfinished row are not written.
void RESET(TABLETYPE& table) {
    table.icount = 0;
    table.ipos = 1;
    table.irow = 0;
    table.firstLine = true;
}

// The reset makes this a call for between tables: used in the middle of one, it starts the table
// over.
void SET_MAXBOUND(TABLETYPE& table, int32_t maxbound) {
    table.nmaxbound = maxbound;
    RESET(table);
}

// The numbers are read when the header is written, so they must be set before the table's first
// cell. Tables that are not transient ignore the call.
void SET_KSTPKPER(TABLETYPE& table, int32_t kstp, int32_t kper) {
    if (!table.transient) return;
    table.kstp = kstp;
    table.kper = kper;
}

void SET_TITLE(TABLETYPE& table, std::string_view title) {
    table.title = FIXEDTEXT::fit(title, kTextLength);
}

void SET_IOUT(TABLETYPE& table, int32_t iout) {
    table.iout = iout;
}

void ADD_INTEGER(TABLETYPE& table, int32_t value) {
    if (!startCell(table)) return;
    if (table.writeCsv) {
        appendCsv(table, std::to_string(value));
    } else {
        placeCell(table, INPUTOUTPUTMODULE::kWriteInteger, {}, value, 0.0);
    }
    endCell(table);
}

void ADD_LONG_INTEGER(TABLETYPE& table, int64_t value) {
    if (!startCell(table)) return;
    // placeCell takes integers as int32_t, so a 64-bit value is turned into text first to keep all
    // its digits.
    const std::string text = std::to_string(value);
    if (table.writeCsv) {
        appendCsv(table, text);
    } else {
        placeCell(table, INPUTOUTPUTMODULE::kText, text, 0, 0.0);
    }
    endCell(table);
}

void ADD_REAL(TABLETYPE& table, double value) {
    if (!startCell(table)) return;
    if (table.writeCsv) {
        appendCsv(table, shortestReal(value));
    } else {
        placeCell(table, INPUTOUTPUTMODULE::kWriteReal, {}, 0, value);
    }
    endCell(table);
}

void ADD_STRING(TABLETYPE& table, std::string_view value) {
    if (!startCell(table)) return;
    if (table.writeCsv) {
        appendCsv(table, FIXEDTEXT::trimmedBothView(value));
    } else {
        placeCell(table, INPUTOUTPUTMODULE::kText, value, 0, 0.0);
    }
    endCell(table);
}

void LINE_TO_COLUMNS(TABLETYPE& table, std::string_view line) {
    // Makes the header come out even before the line is parsed. The first ADD_STRING calls
    // WRITE_HEADER again, but firstLine is false by then and nothing is printed twice.
    if (table.icount == 0 && table.irow == 0) WRITE_HEADER(table);
    std::string text = FIXEDTEXT::fit(line, kTextLength);
    int32_t nwords = 0;
    std::vector<std::string> words;
    INPUTOUTPUTMODULE::PARSELINE(text, nwords, words, kTextLength);
    // Exactly one row of cells is added whatever the line holds: with 4 columns, a line of 2 words
    // gives 2 blank cells, and a line of 6 words loses the last two.
    for (int32_t i = 0; i < table.ntableterm; ++i) {
        if (i < nwords) {
            ADD_STRING(table, words[static_cast<size_t>(i)]);
        } else {
            ADD_STRING(table, " ");
        }
    }
}

void PRINT_LIST_ENTRY(TABLETYPE& table, int32_t ival, std::string_view cval, double rval, std::string_view cval2) {
    ADD_INTEGER(table, ival);
    ADD_STRING(table, cval);
    ADD_REAL(table, rval);
    // With 3 columns ADD_REAL has already completed the row, and another cell would begin the next
    // one; cval2 is therefore used only when a fourth column exists.
    if (table.ntableterm > 3) ADD_STRING(table, cval2);
}

}  // namespace TABLEMODULE
