/*
 * Shows a table of numbers on the console one window at a time and moves the window as the user
 * answers. TPRINTF keeps the window (first and last column and row, and the layer) in local
 * variables, prints it with printPage, gets a move from DIPCON and applies it with pageOn or
 * pageBack before printing again. TPRIF80 and TPRIF132 print one window through the same
 * printPage, with the caller's bounds and a fixed layout. Columns, rows and layers are counted
 * from 1.
 */
#include "tlv_pager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_console.h"
#include "toolbox/base/tlv_settings.h"
#include "toolbox/base/tlv_text.h"
#include "foundation/base/utilit90.h"
#include "foundation/base/numberfit.h"

namespace TLV {
namespace {

constexpr int32_t kMovesEnd = 1000000;  // pages after which the display ends

// wide goes to printPage for the spacing, the two sizes to the moves of the window. TPRINTF takes
// one Layout at its start, so the page size stays the same during a display.
struct Layout {
    bool wide;
    int32_t pageColumns, pageRows;
};

Layout layout() {
    if (!INSTALL.largeScreen) return {false, 10, 20};
    return {true, 17, INSTALL.platformCode == 3 ? 40 : 35};
}

// An integer right-aligned in width columns; one too wide for them whole,
// after a blank (the line grows).
std::string integer(int32_t value, int32_t width) {
    // ENCODE gets w in place of width, which is still needed to tell whether the text outgrew its
    // field: 12345 in 4 columns has 5 characters and is returned as " 12345".
    int32_t w = width;
    const std::string text = encodedField(ENCODE(value, 1, w, 0), width);
    return static_cast<int32_t>(text.size()) > width ? " " + text : text;
}

// A table value in its field of 7 columns.
std::string valueField(float value, bool wide) {
    // A NaN fails this test and the two comparisons below, so it shows as "-u".
    if (std::abs(value) <= 1.0e34f) {
        int32_t width = 7;
        // Fewer decimals where 7 columns cannot hold one; a number too wide
        // even without them whole, after a blank (the line grows).
        const std::string text = encodedField(ENCODE(realWord(value), 3, width, 1), 7);
        return text.size() > 7 ? " " + text : text;
    }
    const char* mark = value > 1.7e38f ? "bl" : value > 0 ? "+u" : "-u";
    return FIXEDTEXT::fit(std::string(wide ? 4 : 3, ' ') + mark, 7);
}

// The header: corner label, column numbers (the first in 5 columns, the
// others in 7), corner label.
std::string header(int32_t firstColumn, int32_t lastColumn, bool wide) {
    // Label and first number end in column 10, while a row's number (4) and first value (7) end in
    // column 11: the column number stands over the decimal point of a value with one decimal.
    std::string line = wide ? " i/j " : " j/i ";
    for (int32_t i = firstColumn; i <= lastColumn; ++i) line += integer(i, i == firstColumn ? 5 : 7);
    line += wide ? "   i/j" : "  i/j";
    return line;
}

// The caller keeps the window within the table: a column beyond columns would show an entry of the
// next row.
void printPage(std::string_view title, std::span<const float> table, int32_t columns, int32_t rows,
               int32_t layers, int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
               int32_t layer, bool wide) {
    CLS();
    std::string heading = FIXEDTEXT::trimRight(title);
    if (layers >= 2) {
        heading += ", layer:";
        heading += integer(layer, 3);
    }
    CONSOLE::writeLine(heading);
    if (wide) CONSOLE::writeLine("");
    const std::string head = header(firstColumn, lastColumn, wide);
    CONSOLE::writeLine(head);
    if (wide) CONSOLE::writeLine("");
    // Downwards, so that j grows towards the top of the screen.
    for (int32_t j = lastRow; j >= firstRow; --j) {
        std::string line = integer(j, 4);
        for (int32_t i = firstColumn; i <= lastColumn; ++i) {
            // With 10 columns and 20 rows, layer 2, row 3, column 4 is at (1 * 20 + 2) * 10 + 3 =
            // 223. The cast makes the whole product 64 bits wide. A position outside the span
            // prints as 0.0.
            const int64_t at = (static_cast<int64_t>(layer - 1) * rows + (j - 1)) * columns + (i - 1);
            const float value =
                at >= 0 && at < static_cast<int64_t>(table.size()) ? table[static_cast<size_t>(at)] : 0.0f;
            line += valueField(value, wide);
        }
        // This blank matches the third blank before the header's right label, so both lines end in
        // the same column.
        if (wide) line += ' ';
        line += integer(j, 4);
        CONSOLE::writeLine(line);
    }
    if (wide) CONSOLE::writeLine("");
    CONSOLE::writeLine(head);
    CONSOLE::writeLine("");
}

// Moves the window first..last (at most size entries of 1..extent) on by a
// page, its end first, or back by a page, its start first.
void pageOn(int32_t& first, int32_t& last, int32_t extent, int32_t size) {
    // The end is cut to the extent first and the start follows from it, so the last page is a full
    // one that overlaps the page before: of 25 columns by 10, 1..10, 11..20, then 16..25. At the
    // end the window stays where it is.
    last = std::min(extent, last + size);
    first = std::max(1, last - size + 1);
}
void pageBack(int32_t& first, int32_t& last, int32_t extent, int32_t size) {
    // Back from 16..25 by 10 gives 6..15, then 1..10, where it stays.
    first = std::max(1, first - size);
    last = std::min(extent, first + size - 1);
}

// With from '1' a leading zero is refused, so layer 0 cannot be asked for.
bool isDigit(char c, char from) {
    return c >= from && c <= '9';
}

}  // namespace

void TPRIF80(std::string_view title, std::span<const float> table, int32_t columns, int32_t rows,
             int32_t layers, int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
             int32_t layer) {
    printPage(title, table, columns, rows, layers, firstColumn, lastColumn, firstRow, lastRow, layer, false);
}

void TPRIF132(std::string_view title, std::span<const float> table, int32_t columns, int32_t rows,
              int32_t layers, int32_t firstColumn, int32_t lastColumn, int32_t firstRow, int32_t lastRow,
              int32_t layer) {
    printPage(title, table, columns, rows, layers, firstColumn, lastColumn, firstRow, lastRow, layer, true);
}

void DIPCON(bool layers, int32_t& move) {
    const bool offerLayers = layers && TLVDATA.layerCount != 1;
    const std::string prompt = !offerLayers            ? "r, l, u, d, t, b: "
                               : INSTALL.language == 1 ? "r, l, u, d, t, b, layer: "
                                                       : "r, l, u, d, t, b, GWL: ";
    static constexpr std::string_view kMoves = "rludtb";
    while (true) {
        CONSOLE::write(prompt);
        std::string answer(12, ' ');
        INSKEY(answer);
        CONSOLE::writeLine("");  // the answer's line ends
        const std::string_view given = FIXEDTEXT::trimmedView(answer);
        if (given.empty()) {
            move = 0;
            return;
        }
        if (given.size() == 1 && kMoves.find(given[0]) != std::string_view::npos) {
            // The place in kMoves gives the code: 'r' at 0 becomes -1, 'd' at 3 becomes -4.
            move = -static_cast<int32_t>(kMoves.find(given[0])) - 1;
            return;
        }
        if (offerLayers && isDigit(answer[0], '1')) {
            // "12" gives 1, then 10 * 1 + 2 = 12. A number above the model's layer count falls
            // through and the prompt comes again.
            int32_t layer = answer[0] - '0';
            if (isDigit(answer[1], '0')) layer = 10 * layer + (answer[1] - '0');
            if (layer <= TLVDATA.layerCount) {
                move = layer;
                return;
            }
        }
        // Tested after the answer has been looked at, so a valid last answer still counts; without
        // the test the loop would prompt forever once the input is exhausted.
        if (CONSOLE::atEnd()) {
            move = 0;
            return;
        }
    }
}

void TPRINTF(std::string_view title, std::span<const float> table, int32_t columns, int32_t rows,
             int32_t layers) {
    const Layout page = layout();
    int32_t firstColumn = 1, lastColumn = std::min(columns, page.pageColumns);
    int32_t firstRow = 1, lastRow = std::min(rows, page.pageRows);
    int32_t layer = 1;
    // Ends the display even if the answers never do.
    for (int32_t shown = 0; shown < kMovesEnd; ++shown) {
        printPage(title, table, columns, rows, layers, firstColumn, lastColumn, firstRow, lastRow, layer,
                  page.wide);
        int32_t move = 0;
        DIPCON(layers != 1, move);
        switch (move) {
            case 0:
                CLS();
                return;
            case -1:
                pageOn(firstColumn, lastColumn, columns, page.pageColumns);
                break;
            case -2:
                pageBack(firstColumn, lastColumn, columns, page.pageColumns);
                break;
            case -3:
                pageOn(firstRow, lastRow, rows, page.pageRows);
                break;
            case -4:
                pageBack(firstRow, lastRow, rows, page.pageRows);
                break;
            default:
                // DIPCON checks the number against the model's layers, which may be more than this
                // table has: 5 for a table of 3 shows layer 3. The moves -5 and -6 change nothing,
                // so the same page is printed again.
                if (move > 0) layer = std::min(move, std::max(layers, 1));
                break;
        }
    }
    CLS();
}

}  // namespace TLV
