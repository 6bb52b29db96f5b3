// Table writer: a table of fixed-width columns, or of comma-separated
// values, written to an output unit one row at a time.
//
// The caller creates the table (TABLE_CR), defines it (TABLE_DF) and
// initialises every column (INITIALIZE_COLUMN; the header block is built
// after the last one), then adds cells (ADD_INTEGER, ADD_LONG_INTEGER,
// ADD_REAL, ADD_STRING, LINE_TO_COLUMNS, PRINT_LIST_ENTRY). The first cell
// writes the title and the header block, the last cell of a row writes the
// row, and with auto-finish the table closes itself after the announced
// number of rows (dashed line and two empty lines) and starts over.
//
// Every line goes to the output unit as one record: a blank, then the text
// (empty lines stay empty). Fixed-width lines are written in exactly the
// line width (the sum of the column widths plus one per gap); a
// comma-separated line is written without trailing blanks and is never cut.
// Unit 6 is the console; any other unit must be open (UNITS), else nothing
// is written and the shared message text says so.
//
// No operation stops the program or returns a status: a cell that does not
// belong to the table is refused and composed into the shared message text.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tableterm.h"

namespace TABLEMODULE {

inline constexpr size_t kNameLength = 16;
inline constexpr size_t kTextLength = 300;

struct TABLETYPE {
    std::string name = std::string(kNameLength, ' ');    // short name, used in messages
    std::string title = std::string(kTextLength, ' ');   // blank for none
    char sep = ' ';                                       // between columns
    bool writeCsv = false;                                // the separator is a comma
    bool firstLine = true;                                // header pending
    bool transient = false;                               // title carries period and step
    bool addLineSeparator = true;                         // dashed lines frame the header and close
    bool allowFinalization = true;                        // auto-finish after the last row
    int32_t iout = 0;                                     // output unit
    int32_t nmaxbound = 0;                                // rows after which the table finishes
    int32_t nheaderlines = 0;                             // lines of the header block
    int32_t nlinewidth = 0;                               // line width
    int32_t ntableterm = 0;                               // column count
    int32_t ientry = 0;                                   // columns initialised so far
    int32_t icount = 0;                                   // cells in the row being built
    int32_t ipos = 1;                                     // where the next cell goes
    int32_t irow = 0;                                     // rows written since the last reset
    int32_t kstp = 0;                                     // time step (transient tables)
    int32_t kper = 0;                                     // stress period (transient tables)
    bool headerBuilt = false;                             // every column is initialised
    std::vector<TABLETERMMODULE::TABLETERMTYPE> tableterm;  // the columns in order
    std::string linesep;                                  // line-width dashes
    std::string dataline;                                 // the row being built
    std::vector<std::string> header;                      // the header block
};

// Destroys the table the reference holds, if any, then creates a new one
// with the name (16 characters) and title (300 characters).
void TABLE_CR(std::unique_ptr<TABLETYPE>& table, std::string_view name, std::string_view title);
// Defines the table: maxbound rows, ntableterm columns, output unit iout.
// The comma-separated mode is on when the separator is a comma.
void TABLE_DF(TABLETYPE& table, int32_t maxbound, int32_t ntableterm, int32_t iout, bool transient = false,
              bool lineseparator = true, char separator = ' ', bool finalize = true);
// Releases every column and field.
void TABLE_DA(TABLETYPE& table);
// Initialises the next column; after the last one builds the header block.
// A column beyond the column count is refused.
void INITIALIZE_COLUMN(TABLETYPE& table, std::string_view text, int32_t width, int32_t alignment = 1);
// Adds one row from the words of the text; missing cells are blank, extra
// words ignored.
void LINE_TO_COLUMNS(TABLETYPE& table, std::string_view line);
// The dashed line with one extra break, then RESET.
void FINALIZE_TABLE(TABLETYPE& table);
// Sets the row count and resets.
void SET_MAXBOUND(TABLETYPE& table, int32_t maxbound);
// Time step and stress period of the title (transient tables only; others
// ignore them).
void SET_KSTPKPER(TABLETYPE& table, int32_t kstp, int32_t kper);
void SET_TITLE(TABLETYPE& table, std::string_view title);
void SET_IOUT(TABLETYPE& table, int32_t iout);
// Adds the integer, the text and the real, and with more than three columns
// the second text.
void PRINT_LIST_ENTRY(TABLETYPE& table, int32_t ival, std::string_view cval, double rval,
                      std::string_view cval2 = {});
// With line separators: the dashed line and two empty lines per break.
void PRINT_SEPARATOR(TABLETYPE& table, int32_t iextralines = 0);
// Creates the dashed line, the data line and the header lines.
void ALLOCATE_STRINGS(TABLETYPE& table, int32_t width, int32_t nlines);
// Builds the header block.
void SET_HEADER(TABLETYPE& table);
// Writes the title and the header block when pending.
void WRITE_HEADER(TABLETYPE& table);
// Writes the data line.
void WRITE_LINE(TABLETYPE& table);
// Finishes the table when the rows written reach the row count.
void FINALIZE(TABLETYPE& table);
// True when the current column exists; otherwise composes the message.
bool ADD_ERROR(TABLETYPE& table);
// Current column and rows written 0, header pending.
void RESET(TABLETYPE& table);
void ADD_INTEGER(TABLETYPE& table, int32_t value);
void ADD_LONG_INTEGER(TABLETYPE& table, int64_t value);
void ADD_REAL(TABLETYPE& table, double value);
void ADD_STRING(TABLETYPE& table, std::string_view value);

// Writes one record to the output unit (unit 6: the console).
void writeRecord(int32_t iout, std::string_view text);

}  // namespace TABLEMODULE
