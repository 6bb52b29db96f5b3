// Helpers of the readers of per-cell tables: the grid readers (spacing,
// parameter tables, time-dependent parameters, initial state, index ranges,
// terrain) and the consolidation after the walk.
//
// Grids: grid 0 is the global grid (m x n x l of the model spool), grid k the
// own grid of magnifier k (nxlu x nylu x nzlu). A per-cell quantity of grid 0
// is the named array "geo" + suffix; that of magnifier k carries the
// magnifier's prefix ("lu" and the character of code 32 + k) in place of
// "geo" (gridArrayName). Cells are stored column fastest, then row, then
// layer; indices at the interfaces are 1-based.
//
// Values given as a mantissa and a power of ten are formed in single
// precision: the mantissa (a double of the table layer) converted to single
// precision times 10 raised to the power in single precision; a power of 0
// leaves the mantissa as it is (scaledSingle, which checks the product in
// double first). -1e38 marks a cell without a value; a value at
// or below -5e37 counts as missing. A value that leaves the single-precision
// range is never stored: the readers report it as the bad value of its row.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/register/magnifiers.h"
#include "foundation/dbase/fieldlist.h"

constexpr float kMissing = -1.0e38f;
constexpr float kMissingLimit = -5.0e37f;
inline bool isMissing(float value) {
    return value <= kMissingLimit;
}

// 10 to the power in single precision (exact up to 10^10).
float tenPower(int32_t exponent);
// mantissa x 10^exponent as the tables' values are formed, in single
// precision (the mantissa converted to single times the power in single);
// the power and the product are computed in double first, and the result is
// false, with nothing stored, when that product is no value a single holds
// (beyond 3.4e38, or not 0 and below the smallest normal single, which the
// engine would take as 0). Where the single steps pass through a value
// single precision cannot hold (10^-38 on the way to 5e-38), the double
// product is taken, rounded to single.
bool scaledSingle(double mantissa, int32_t exponent, float& value);
// The same with the decimal value mantissa x 10^exponent already formed
// (exact: decimalValue(mantissa, exponent)), for a reader that checks that
// value's range as well and so forms it once.
bool scaledSingle(double mantissa, int32_t exponent, double exact, float& value);
// The same with the power in single precision and the product in double,
// rounded to single (the per-cell value tables, the initial pressures).
bool scaledDouble(double mantissa, int32_t exponent, float& value);

// Four characters packed into one integer, the first in the highest byte;
// a shorter text is padded with blanks.
int32_t packed4(std::string_view text);
constexpr int32_t kFourBlanks = 0x20202020;

// The shape of a grid.
struct GridShape {
    int32_t m = 0, n = 0, l = 0;
    int64_t cells() const { return int64_t{m} * n * l; }
    bool contains(int32_t i, int32_t j, int32_t k) const {
        return i >= 1 && i <= m && j >= 1 && j <= n && k >= 1 && k <= l;
    }
    // 0-based storage position of the 1-based cell.
    size_t at(int32_t i, int32_t j, int32_t k) const {
        return static_cast<size_t>(i - 1) +
               static_cast<size_t>(m) * (static_cast<size_t>(j - 1) + static_cast<size_t>(n) * (k - 1));
    }
};
// The shape of grid k (0 global; an empty shape for a magnifier not in use).
GridShape gridShape(int32_t k);

// True when magnifier k is in use and its block, refined by its factors,
// lies inside the global grid, so that every one of its cells has a parent.
// The magnifier table has warned about any other magnifier.
bool magnifierInGrid(int32_t k);
// True when magnifier k is in use.
bool magnifierInUse(int32_t k);
// A row of a time-dependent table (parameters, terrain) on a global cell
// that a magnifier divides: the cell has no finite volume of its own, so
// that a change there would find no cell to act on. True after warning 5511
// for the current row, whose place line names the fields `is`, `jz`, `mg`
// and whose line after the text the magnifier's cells to give the row to.
bool parentOfMagnifier(int32_t is, int32_t jz, int32_t mg, int32_t& status);

// Calls f(cell, parent) for every cell of magnifier k, column fastest: cell
// is the 0-based position in the magnifier's grid, parent that of its parent
// cell (i1 + (i - 1) div iteil, j1 + (j - 1) div jteil, k1 + (k - 1) div
// kteil) in the global grid. The magnifier must be in the grid.
template <class F>
void forEachParent(int32_t k, F f) {
    const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
    const GridShape global = gridShape(0);
    size_t cell = 0;
    for (int32_t z = 1; z <= r.nzlu; ++z) {
        const int32_t pk = r.k1 + (z - 1) / r.kteil;
        for (int32_t y = 1; y <= r.nylu; ++y) {
            const int32_t pj = r.j1 + (y - 1) / r.jteil;
            const size_t row = global.at(r.i1, pj, pk);
            for (int32_t x = 1; x <= r.nxlu; ++x) f(cell++, row + static_cast<size_t>((x - 1) / r.iteil));
        }
    }
}
// A global array's values on magnifier k's grid, each cell its parent's.
template <class T>
void inheritValues(int32_t k, std::span<const T> global, std::span<T> out) {
    forEachParent(k, [&](size_t cell, size_t parent) { out[cell] = global[parent]; });
}
// A source of the parent cells (the recharge) on magnifier k's grid: where
// the magnifier divides the layers, the highest sub-layer of each parent
// layer takes the parent's value and the sub-layers below it none, so
// that the parent's water enters once.
void inheritSource(int32_t k, std::span<const float> global, std::span<float> out);

// Named arrays of a grid, defined (an existing one of the same name and shape
// is taken as it is, one of another shape replaced) with planes x m x n x l
// elements (planes 1 gives m x n x l), and locked in the innermost open
// work-area block: the view is valid until that block closes. Text arrays
// hold `width` characters per cell.
std::span<float> gridReals(std::string_view name, const GridShape& g, int32_t planes, int32_t& status);
std::span<int32_t> gridIntegers(std::string_view name, const GridShape& g, int32_t planes, int32_t& status);
std::span<char> gridTexts(std::string_view name, int32_t width, const GridShape& g, int32_t& status);
// Views of an existing array of that element type (empty with a positive
// status when it does not exist or holds other elements).
std::span<float> lockedReals(std::string_view name, int32_t& status);
std::span<int32_t> lockedIntegers(std::string_view name, int32_t& status);
std::span<char> lockedTexts(std::string_view name, int32_t width, int32_t& status);

// Defines a real or integer array of the dimensions and writes the values
// into it whole.
void writeReals(std::string_view name, int32_t d1, int32_t d2, int32_t d3, std::span<const float> values,
                int32_t& status);
void writeIntegers(std::string_view name, int32_t d1, int32_t d2, int32_t d3, std::span<const int32_t> values,
                   int32_t& status);
// Reads an existing real or integer array whole into values (resized to it);
// false without a message when the array does not exist.
bool readReals(std::string_view name, std::vector<float>& values, int32_t& status);
bool readIntegers(std::string_view name, std::vector<int32_t>& values, int32_t& status);

// The balance class list "&bilnam" (1000 packed names, one list for every
// grid) and its count, which the parameter tables extend.
class BalanceClasses {
  public:
    // Loads "&bilnam" when it exists, else an empty list; the count is that
    // of the input walk.
    void load(int32_t& status);
    // The class number of a balance class field (its first 4 characters): 0
    // for four blanks or a character of code 0, else the number of the name,
    // appended when new. A character code of 128 or more gives warning 15; a
    // 1001st name warning 700, the mark, and takes entry 1.
    int32_t classify(std::string_view field, bool& mark, int32_t& status);
    // The packed name of a balance class field as classify takes it: 0 for
    // a field of class 0; high tells of a character code of 128 or more.
    static int32_t nameOf(std::string_view field, bool& high);
    // The number of a packed name in the list, -1 when it has none.
    int32_t number(int32_t name) const {
        const auto it = numbers_.find(name);
        return it == numbers_.end() ? -1 : it->second;
    }
    // Writes the list into "&bilnam" and keeps the count for the walk.
    void save(int32_t& status);

  private:
    std::vector<int32_t> names_;
    std::unordered_map<int32_t, int32_t> numbers_;
};

// Appends the packed key of a cell marked for automatic refinement to the
// cell refinement list; a 100001st key gives warning 576, the mark, and
// takes entry 1.
void addRefinedCell(int32_t key, bool& mark, int32_t& status);

// The layer order of the bottoms and thicknesses of grid g: 2 when the global
// grid has fewer than two layers or no column with two layers of thickness
// other than 0; else, comparing the bottoms of those layers in every column,
// 1 when they rise at least as often as they fall, else 2.
int32_t layerOrder(const GridShape& g, std::span<const float> z, std::span<const float> m);

// The magnifier number that the magnifier code of a request slot gives
// (GEOLUPRD: 0 for the global grid); false for a text that is no code.
bool rowMagnifier(int32_t slot, int32_t& k);
// The fields of a row's box, the index ranges i1, i2, j1, j2, k1, k2 (each
// upper bound optional), as a table's list holds them.
inline constexpr std::array<TABLEFIELDS::Field, 6> kBoxFields{{{"i1", TABLEFIELDS::kInteger, true},
                                                               {"i2", TABLEFIELDS::kInteger, false},
                                                               {"j1", TABLEFIELDS::kInteger, true},
                                                               {"j2", TABLEFIELDS::kInteger, false},
                                                               {"k1", TABLEFIELDS::kInteger, true},
                                                               {"k2", TABLEFIELDS::kInteger, false}}};
// The request slots of a box's fields in a table's list, in that order.
using BoxSlots = std::array<int32_t, 6>;
template <size_t N>
consteval BoxSlots boxSlots(const TABLEFIELDS::List<N>& list) {
    BoxSlots slots{};
    for (size_t s = 0; s < slots.size(); ++s) slots[s] = list.slot(kBoxFields[s].name);
    return slots;
}
// The box of a row: the index ranges i1, i2, j1, j2, k1, k2 of the request
// slots given, an upper bound of 0 taken as its lower bound; true when the
// box lies in the grid, each first index at most its last.
bool rowBox(const GridShape& g, const BoxSlots& slots, std::array<int32_t, 6>& box);

// Row time of the time-dependent tables in seconds from the reference date:
// the date of the request slot under the calendar time unit (a blank date
// -1e38), else the time field times the factor of the model time unit.
// emptyMissing: an empty time field counts as missing (-1e38) too.
float rowTime(int32_t slot, bool emptyMissing);

// The per-magnifier arrays that the global parameter tables give every
// magnifier in use from its parent cells, and the rule of each.
enum class Inherit {
    Plain,        // the parent value
    Thickness,    // split into kteil sub-layers in tenths
    ZeroIfSplit,  // the parent value when kteil = 1, else 0
    Source,       // the parent value in the highest sub-layer (inheritSource)
    Transport,    // the parent value when transport porosities are read, else 0
};
struct InheritedArray {
    const char* name;  // global name
    Inherit rule;
};
// Gives every magnifier in use the arrays of the list that exist globally,
// re-derives the bottoms of its sub-layers when kteil >= 2, then the integer
// arrays (geobin with its 3 planes) and the comments. Failures add the
// reader's name.
void inheritParameters(std::span<const InheritedArray> reals, std::span<const char* const> integers,
                       std::string_view routine, int32_t& status);

// Returns the state that the grid readers keep between calls and the shared
// grid input that they maintain (refinement list, layer order, change list,
// switches of the parameter and terrain tables) to their start: at the start
// of the input phase, and in tests.
void resetGridInput();
// Reader state kept between calls, by reader.
struct ParameterReaderState {
    int32_t balanceClasses = 0;                      // names in "&bilnam"
    bool m2 = false, m3 = false;                     // sub-layer flags of the global parameter tables
    std::array<float, 3> previousFactors{};          // direction factors of the last parz row
    std::string indexKeyword = std::string(8, ' ');  // the index-range keyword handled last
    int32_t tablesInParts = 0;                       // reads of parameter tables whose records went in parts
};
extern ParameterReaderState PARAMETER_READERS;
