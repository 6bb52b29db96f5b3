// The statistics of the difference of two results cell by cell (minimum,
// maximum and mean of the difference, mean of the first result) per grid
// and layer, per grid, per global layer over all grids and overall, and
// the comparison table they are written to: the text file named after the
// first field with the extension ".cmp" in the folder result of geoout.
// The saved-result maps and the variant comparison write the same table.
//
// Table: a title line, a blank line, the column header, a blank line, then
// one block per grid (global grid, magnifiers, and "all" when there are
// magnifiers) of the rows of its layers with a count, its sum row, and a
// blank line. A row of 80 characters: grid label (1-3), layer or "  sum"
// (4-8), minimum (11-20), its cell (23-32), maximum (35-44), its cell
// (47-56), mean difference (59-68), mean of the first result (71-80);
// numbers as d.dddE+ee, cells as grid, column, row, layer (layout kind 1:
// blank and the grid's character).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace GRID {

class ComparisonStatistics {
  public:
    // layers[g]: the layer count of grid g (0 the global grid); global the
    // global layer count.
    ComparisonStatistics(std::vector<int32_t> layers, int32_t global);
    // One cell of grid g, its layer k and global layer K, with the
    // difference d and the first result's value f (its magnitude for the
    // flow kinds); key the cell (grid, column, row, layer).
    struct Cell {
        int32_t grid = 0, column = 0, row = 0, layer = 0;
    };
    void add(int32_t g, int32_t k, int32_t K, double d, double f, const Cell& cell);

    struct Entry {
        double min = 1.0e38, max = -1.0e38, sum = 0.0, sumF = 0.0;
        int64_t count = 0;
        Cell minCell, maxCell;
    };
    // Row r (1..layers, layers + 1 the sum) of grid g (grids() for "all").
    const Entry& entry(int32_t g, int32_t r) const;
    int32_t grids() const { return static_cast<int32_t>(layers_.size()); }
    const Entry& overall() const;

    // The table's lines (title given); absolute: the header's "avg(|f|)".
    std::vector<std::string> lines(std::string_view title, bool absolute, int32_t layoutKind) const;
    // Writes them complete beside the file and renames it into place;
    // TALVERON 30 with the path when it cannot.
    void write(const std::string& path, std::string_view title, bool absolute, int32_t layoutKind,
               int32_t& status) const;

  private:
    std::vector<int32_t> layers_;
    int32_t global_ = 0;
    std::vector<std::vector<Entry>> table_;  // [g][r], g = grids() the "all" block
    void update(Entry& e, double d, double f, const Cell& c);
};

// A number as d.dddE+ee right-aligned in 10 characters; a power of three
// digits with fewer digits of the mantissa in the same 10 ("-2.50E+200").
std::string scientific(double v);
// A cell as 10 characters in the layout kind's form, its column, row and
// layer as the cell keys write them (foundation/base/cellkey.h).
std::string cellText(const ComparisonStatistics::Cell& c, int32_t layoutKind);

}  // namespace GRID
