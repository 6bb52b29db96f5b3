/*
 * Gathers differences between two results and lays them out as a text table. Each add feeds up to
 * four running entries: the cell's layer and sum row in its grid, and the global layer and sum row
 * in the last block of table_. Means are not stored; lines divides the sums by the count when it
 * formats a row. write joins those lines and saves them in one go, so all cells must have been
 * added before it is called.
 */
#include "comparison.h"

#include <cerrno>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "foundation/base/filefailure.h"
#include "foundation/base/caterror.h"
#include "foundation/base/cellkey.h"
#include "foundation/base/numberfit.h"
#include "foundation/base/safefile.h"

namespace GRID {

namespace {

// column counts from 1. The line grows with blanks when the text reaches past its end; otherwise
// the text overwrites what stands there.
void place(std::string& line, size_t column, const std::string& text) {
    if (line.size() < column - 1 + text.size()) line.resize(column - 1 + text.size(), ' ');
    line.replace(column - 1, text.size(), text);
}

}  // namespace

// A real of the table in its ten columns, d.dddE+ee: a power of three
// digits with fewer digits of the mantissa, so that no column moves.
std::string scientific(double v) {
    // Ten stars stand in when no form fits, so the column keeps its width.
    const NUMBERFIT::Fitted f = NUMBERFIT::scientific(v, 10, 3);
    return f.written() ? f.text : std::string(10, '*');
}

std::string cellText(const ComparisonStatistics::Cell& c, int32_t layoutKind) {
    std::string t;
    if (layoutKind == 1) {
        // One character per grid: 10 is "a", 31 is "v", and numbers outside 0 to 31 show "*".
        const char code = c.grid >= 0 && c.grid <= 31 ? "0123456789abcdefghijklmnopqrstuv"[c.grid] : '*';
        t = std::string(" ") + code;
    } else {
        char grid[16];
        std::snprintf(grid, sizeof grid, "%2d", c.grid);
        t = grid;
    }
    // Column, row and layer as numbers, each after a blank, in 2, 2 and 1
    // places at least (the places of the table within 99 columns and rows
    // and 9 layers), wider ones whole: the letters of a key are no text for
    // people.
    char cell[64];
    // Grid 0, column 5, row 12, layer 3 gives " 0  5 12 3", ten characters in the numeric layout.
    std::snprintf(cell, sizeof cell, " %2d %2d %1d", c.column, c.row, c.layer);
    return t + cell;
}

ComparisonStatistics::ComparisonStatistics(std::vector<int32_t> layers, int32_t global)
    : layers_(std::move(layers)), global_(std::max(global, 0)) {
    // A negative count would turn into a huge size below, so it is taken as no layers.
    for (int32_t& l : layers_) l = std::max(l, 0);
    // Index 0 stays unused so that layers keep their numbers from 1. A grid of 3 layers gets 5
    // entries, with the sum at index 4.
    for (const int32_t l : layers_) table_.emplace_back(static_cast<size_t>(l) + 2);
    table_.emplace_back(static_cast<size_t>(global_) + 2);
}

void ComparisonStatistics::update(Entry& e, double d, double f, const Cell& c) {
    if (d < e.min) {
        e.min = d;
        e.minCell = c;
    }
    // Equal values are treated differently on purpose of the comparison used: the minimum keeps
    // the first cell that reached it, the maximum takes the latest.
    if (d >= e.max) {
        e.max = d;
        e.maxCell = c;
    }
    e.sum += d;
    e.sumF += f;
    ++e.count;
}

void ComparisonStatistics::add(int32_t g, int32_t k, int32_t K, double d, double f, const Cell& cell) {
    // A cell of an unknown grid is dropped entirely, from the overall figures too. An unknown
    // layer k or K only misses its layer row and still counts in the sums.
    if (g < 0 || g >= grids()) return;
    const int32_t lg = layers_[static_cast<size_t>(g)];
    auto& grid = table_[static_cast<size_t>(g)];
    auto& all = table_.back();
    if (k >= 1 && k <= lg) update(grid[static_cast<size_t>(k)], d, f, cell);
    update(grid[static_cast<size_t>(lg) + 1], d, f, cell);
    if (K >= 1 && K <= global_) update(all[static_cast<size_t>(K)], d, f, cell);
    update(all[static_cast<size_t>(global_) + 1], d, f, cell);
}

// The indexes are not checked: g must lie in 0 to grids(), r in 1 to the block's layer count plus
// 1.
const ComparisonStatistics::Entry& ComparisonStatistics::entry(int32_t g, int32_t r) const {
    return table_[static_cast<size_t>(g)][static_cast<size_t>(r)];
}

const ComparisonStatistics::Entry& ComparisonStatistics::overall() const {
    return table_.back()[static_cast<size_t>(global_) + 1];
}

std::vector<std::string> ComparisonStatistics::lines(std::string_view title, bool absolute, int32_t layoutKind) const {
    std::vector<std::string> out = {std::string(title), " ",
                                    std::string("Lupe MGWL  min(f-fc)      at       max(f-fc)      at       avg(f-fc)   ") +
                                        (absolute ? "avg(|f|)" : "avg(f)"),
                                    " "};
    // With a single grid the "all" block is left out.
    const int32_t blocks = grids() > 1 ? grids() + 1 : 1;
    for (int32_t g = 0; g < blocks; ++g) {
        const bool all = g == grids();
        const int32_t rows = all ? global_ : layers_[static_cast<size_t>(g)];
        for (int32_t r = 1; r <= rows + 1; ++r) {
            const Entry& e = table_[static_cast<size_t>(g)][static_cast<size_t>(r)];
            // Rows without cells are left out, which also keeps the divisions by count below from
            // dividing by zero.
            if (e.count == 0) continue;
            std::string line(80, ' ');
            char label[16];
            if (all) {
                std::snprintf(label, sizeof label, "all");
            } else if (layoutKind == 1) {
                std::snprintf(label, sizeof label, " %c ", g <= 31 ? "0123456789abcdefghijklmnopqrstuv"[g] : '*');
            } else {
                std::snprintf(label, sizeof label, "%2d ", g % 100);
            }
            // Each column at its place, or a blank after the last character
            // of the one before it where that is wider (a cell of 1,010
            // columns).
            size_t end = 0;
            auto put = [&](size_t column, const std::string& text) {
                const size_t first = std::min(text.find_first_not_of(' '), text.size());
                // Chosen so that the first visible character lands at end + 2, one blank after the
                // previous text. If a wide cell ends in column 34, "-2.500E+00" moves from 35 to
                // 36, while " 2.500E+00" stays at 35 because it brings its own blank.
                const size_t apart = end + 2 > first ? end + 2 - first : 1;
                const size_t at = end == 0 ? column : std::max(column, apart);
                place(line, at, text);
                const size_t last = text.find_last_not_of(' ');
                // Trailing blanks do not count as occupied, so a padded text does not push the
                // next column.
                if (last != std::string::npos) end = at + last;
            };
            put(1, label);
            char layer[16];
            if (r == rows + 1) {
                std::snprintf(layer, sizeof layer, "  sum");
            } else {
                std::snprintf(layer, sizeof layer, "%5d", r % 100000);
            }
            put(4, layer);
            put(11, scientific(e.min));
            put(23, cellText(e.minCell, layoutKind));
            put(35, scientific(e.max));
            put(47, cellText(e.maxCell, layoutKind));
            put(59, scientific(e.sum / static_cast<double>(e.count)));
            put(71, scientific(e.sumF / static_cast<double>(e.count)));
            out.push_back(line.size() > 80 ? line : line.substr(0, 80));
        }
        out.push_back(" ");
    }
    return out;
}

void ComparisonStatistics::write(const std::string& path, std::string_view title, bool absolute, int32_t layoutKind,
                                 int32_t& status) const {
    status = 0;
    std::string text;
    for (const std::string& l : lines(title, absolute, layoutKind)) text += l + "\n";
    if (!SAFEFILE::writeFile(path, text)) {
        // errno must be read directly after the failed write, before another call can change it.
        FILEFAILURE::show("TALVERON", 30, path, errno, status);
        CATERR("cmpwrite");
    }
}

}  // namespace GRID
