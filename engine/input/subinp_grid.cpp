// Helpers of the readers of per-cell tables (see subinp_grid.h).
#include "subinp_grid.h"

#include <algorithm>
#include <cmath>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "build_input.h"
#include "foundation/base/caterror.h"
#include "foundation/base/value_ranges.h"
#include "change_list.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "input_walk.h"
#include "foundation/register/magnifiers.h"
#include "foundation/store/memory.h"
#include "migdata.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/subdivided_cells.h"
#include "subinp.h"
#include "foundation/base/subsystem.h"
#include "foundation/base/utilit90.h"

// Shared helpers for readers of per-cell tables. They turn table fields into values, define and
// lock named grid arrays, keep the balance class and refinement lists, and hand global arrays down
// to the magnifier grids. PARAMETER_READERS carries the balance class count between calls, so a
// BalanceClasses object is loaded first, then classifies rows, then is saved. inheritParameters
// runs after the global arrays and BUILD_INPUT.layerOrder are settled: for each magnifier inside
// the grid it opens a work-area block, fills the magnifier's arrays from the parent cells,
// restacks the divided layers and closes the block, which ends the views.
ParameterReaderState PARAMETER_READERS;

void resetGridInput() {
    PARAMETER_READERS = ParameterReaderState{};
    // The list is never left without its element 0, which holds the number of keys; the keys
    // themselves start at element 1.
    SUBDIVIDED_CELLS.assign(1, 0);
    CHANGE_LIST = ChangeList{};
    BUILD_INPUT.layerOrder = 1;
    BUILD_INPUT.timeDependentParameters = false;
    BUILD_INPUT.parameterCopy = false;
    BUILD_INPUT.rechargeIdentifiers = false;
    BUILD_INPUT.highestRechargeFunction = 0;
}

// A negative power is the reciprocal of the positive one, so -3 gives 1 / 1000, with one division
// at the end. From 39 on the product overflows to infinity, and from -39 down the result is 0;
// neither is reported here, so scaled tests the power before relying on it. The cap of 64 just
// bounds the loop, since the result no longer changes by then.
float tenPower(int32_t exponent) {
    float p = 1.0f;
    for (int32_t e = std::min(std::abs(exponent), 64); e > 0; --e) p *= 10.0f;
    return exponent < 0 ? 1.0f / p : p;
}

namespace {

// mantissa x 10^exponent with the power in single precision and the
// product in single (or in double), after the check of the product in
// double, exact (see scaledSingle).
bool scaled(double mantissa, int32_t exponent, double exact, bool doubleProduct, float& value) {
    // The product in double decides whether a single holds it: 10^-38 is
    // no normal single, and the engine flushes such values to 0.
    if (!std::isfinite(exact) || !singleHolds(exact)) return false;
    // Without a power the mantissa is rounded to single once and no multiplication touches it.
    if (exponent == 0) {
        value = static_cast<float>(mantissa);
        return true;
    }
    const float power = tenPower(exponent);
    const float single = doubleProduct ? static_cast<float>(mantissa * static_cast<double>(power))
                                       : static_cast<float>(mantissa) * power;
    // The single-precision steps count when neither the power nor the product left the normal
    // range; a product of 0 is accepted only where the exact value is 0 too. For 0.001 x 10^40 the
    // power is infinite, so the value comes from the exact 1e37. A mantissa of 0 with exponent 50
    // gives 0 times infinity, which is no number, and likewise falls back to the exact product.
    const bool steps = std::isnormal(power) && (single == 0.0f ? exact == 0.0 : std::isnormal(single));
    value = steps ? single : static_cast<float>(exact);
    return true;
}

}  // namespace

bool scaledSingle(double mantissa, int32_t exponent, float& value) {
    return scaled(mantissa, exponent, decimalValue(mantissa, exponent), false, value);
}

bool scaledSingle(double mantissa, int32_t exponent, double exact, float& value) {
    return scaled(mantissa, exponent, exact, false, value);
}

bool scaledDouble(double mantissa, int32_t exponent, float& value) {
    return scaled(mantissa, exponent, decimalValue(mantissa, exponent), true, value);
}

int32_t packed4(std::string_view text) {
    uint32_t c[4] = {' ', ' ', ' ', ' '};
    // The cast through unsigned char keeps codes of 128 and more positive; a sign-extended
    // character would spill into the bytes of its neighbours.
    for (size_t k = 0; k < 4 && k < text.size(); ++k) c[k] = static_cast<unsigned char>(text[k]);
    return MOVCTI4(c[0], c[1], c[2], c[3]);
}

GridShape gridShape(int32_t k) {
    GridShape g;
    gridSize(k, g.m, g.n, g.l);
    return g;
}

// Records are numbered from 1, and the count is capped at kMagnifierRecords so that a larger count
// cannot index past the table. A lucode of 0 marks a record not in use.
bool magnifierInUse(int32_t k) {
    return k >= 1 && k <= std::min(MAGNIFIERS.count, kMagnifierRecords) &&
           MAGNIFIERS.record[static_cast<size_t>(k)].lucode != 0;
}

bool magnifierInGrid(int32_t k) {
    if (!magnifierInUse(k)) return false;
    const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
    const GridShape g = gridShape(0);
    // The factors are divisors below and in forEachParent, so a 0 has to be turned away before the
    // first division.
    if (r.iteil < 1 || r.jteil < 1 || r.kteil < 1 || r.nxlu < 1 || r.nylu < 1 || r.nzlu < 1) return false;
    if (r.i1 < 1 || r.j1 < 1 || r.k1 < 1) return false;
    // The parent of the last cell is found with the same division that forEachParent uses; parents
    // grow with the cell index, so checking the last one covers them all. With i1 = 3, nxlu = 6
    // and iteil = 2 the last parent is 3 + 5 / 2 = 5, so the global grid needs at least 5 columns.
    return r.i1 + (r.nxlu - 1) / r.iteil <= g.m && r.j1 + (r.nylu - 1) / r.jteil <= g.n &&
           r.k1 + (r.nzlu - 1) / r.kteil <= g.l;
}

bool parentOfMagnifier(int32_t is, int32_t jz, int32_t mg, int32_t& status) {
    // The search stops at the first magnifier whose block holds the cell; where blocks overlap,
    // the warning names the one with the lowest number.
    for (int32_t m = 1; m <= MAGNIFIERS.count; ++m) {
        const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(m)];
        if (r.lucode == 0 || is < r.i1 || is > r.i2 || jz < r.j1 || jz > r.j2 || mg < r.k1 || mg > r.k2)
            continue;
        // Gives the magnifier's own indices that cover one parent cell in one direction. With
        // first = 3 and parts = 2, parent 5 covers (5 - 3) * 2 + 1 = 5 up to 6; an undivided
        // direction gives the single index without a range.
        const auto span = [](int32_t cell, int32_t first, int32_t parts) {
            const int32_t from = (cell - first) * parts + 1;
            return parts > 1 ? allowedRange(from, from + parts - 1) : std::to_string(from);
        };
        const std::string cells = "lupe " + std::to_string(m) + ", is " + span(is, r.i1, r.iteil) + ", jz " +
                                  span(jz, r.j1, r.jteil) + ", mg " + span(mg, r.k1, r.kteil) +
                                  " (the magnifier's cells of this cell)";
        CatValues values;
        values.i(is).i(jz).i(mg).a(r.luname, 8).i(m);
        // The result is true whatever status the warning leaves, so a caller has to look at the
        // status as well.
        INPWAR(5511, values, "is, jz, mg", cells, status);
        return true;
    }
    return false;
}

namespace {

// With several planes the plane is the first and fastest dimension, so the values of one cell lie
// side by side: plane p (from 0) of cell c is element planes * c + p. inheritMagnifier relies on
// this when it copies the three planes of geobin.
void defineGridArray(std::string_view name, int32_t type, int32_t length, const GridShape& g, int32_t planes,
                     int32_t& status) {
    int32_t index = 0;
    if (planes > 1) {
        MEMDEF(name, type, length, planes, g.m, g.n, g.l, index, status);
    } else {
        MEMDEF(name, type, length, g.m, g.n, g.l, 0, index, status);
    }
}

}  // namespace

// An array that already exists in the same shape keeps its old values, so whoever fills the view
// must write every cell, zeros included.
std::span<float> gridReals(std::string_view name, const GridShape& g, int32_t planes, int32_t& status) {
    defineGridArray(name, MEMORYMOD::kReal, 4, g, planes, status);
    if (status > 0) return {};
    return MEMORYMOD::lockView<float>(name, status);
}

std::span<int32_t> gridIntegers(std::string_view name, const GridShape& g, int32_t planes, int32_t& status) {
    defineGridArray(name, MEMORYMOD::kInteger, 4, g, planes, status);
    if (status > 0) return {};
    return MEMORYMOD::lockView<int32_t>(name, status);
}

std::span<char> gridTexts(std::string_view name, int32_t width, const GridShape& g, int32_t& status) {
    defineGridArray(name, MEMORYMOD::kCharacter, width, g, 1, status);
    if (status > 0) return {};
    return lockedTexts(name, width, status);
}

std::span<float> lockedReals(std::string_view name, int32_t& status) {
    return MEMORYMOD::lockView<float>(name, status);
}

std::span<int32_t> lockedIntegers(std::string_view name, int32_t& status) {
    return MEMORYMOD::lockView<int32_t>(name, status);
}

// The view is a flat run of characters without terminators: the text of cell c starts at width *
// c.
std::span<char> lockedTexts(std::string_view name, int32_t width, int32_t& status) {
    const std::span<std::byte> bytes = MEMORYMOD::lockViewBytes(name, MEMORYMOD::kCharacter, width, status);
    return AREA::viewAs<char>(bytes);
}

void writeReals(std::string_view name, int32_t d1, int32_t d2, int32_t d3, std::span<const float> values,
                int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kReal, 4, d1, d2, d3, 0, index, status);
    // The index is meaningful only after a successful definition, so nothing is written with any
    // other status.
    if (status == 0) MEMWTR(index, values, status);
}

void writeIntegers(std::string_view name, int32_t d1, int32_t d2, int32_t d3, std::span<const int32_t> values,
                   int32_t& status) {
    int32_t index = 0;
    MEMDEF(name, MEMORYMOD::kInteger, 4, d1, d2, d3, 0, index, status);
    if (status == 0) MEMWTI(index, values, status);
}

namespace {

// Element count of an array of 4-byte elements, 0 when it is not one.
size_t wordCount(int32_t index, int32_t& status) {
    int32_t length = 0;
    int32_t d[4] = {0, 0, 0, 0};
    MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    if (status > 0 || length != 4) return 0;
    size_t count = static_cast<size_t>(std::max(d[0], 0));
    // Dimensions below 1 after the first stand for unused ones and count as 1, so 1000, 0, 0, 0
    // gives 1000 elements. A first dimension of 0 or less makes the whole count 0.
    for (int32_t k = 1; k < 4; ++k) {
        if (d[k] >= 1) count *= static_cast<size_t>(d[k]);
    }
    return count;
}

}  // namespace

// False has two meanings that the status tells apart: an array that does not exist leaves the
// status as it was and values untouched, while a failure sets the status and may leave values
// already cleared.
bool readReals(std::string_view name, std::vector<float>& values, int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index == 0) return false;
    values.assign(wordCount(index, status), 0.0f);
    if (status > 0) return false;
    MEMRDR(index, values, status);
    return status == 0;
}

bool readIntegers(std::string_view name, std::vector<int32_t>& values, int32_t& status) {
    const int32_t index = MEMNR(name);
    if (index == 0) return false;
    values.assign(wordCount(index, status), 0);
    if (status > 0) return false;
    MEMRDI(index, values, status);
    return status == 0;
}

// ---------------------------------------------------------------------------

void BalanceClasses::load(int32_t& status) {
    // 0 marks a free entry. It cannot clash with a name, because nameOf returns 0 just for fields
    // that get no class.
    names_.assign(1000, 0);
    numbers_.clear();
    const int32_t index = MEMNR("&bilnam");
    if (index != 0) {
        MEMRDI(index, names_, status);
        if (status > 0) return;
    }
    // The count lives outside the list and can stand at 1001 after a refused name, so it is held
    // to the 1000 entries before it serves as an index.
    const int32_t count = std::clamp(PARAMETER_READERS.balanceClasses, 0, 1000);
    // Running downward lets the lowest number win for a name that occurs twice: with the same name
    // in entries 2 and 7, the later assignment leaves it at 2.
    for (int32_t j = count; j >= 1; --j) numbers_[names_[static_cast<size_t>(j - 1)]] = j;
}

int32_t BalanceClasses::nameOf(std::string_view field, bool& high) {
    char four[4] = {' ', ' ', ' ', ' '};
    high = false;
    for (size_t c = 0; c < 4 && c < field.size(); ++c) {
        four[c] = field[c];
        if (four[c] == '\0') {
            // A character of code 0 voids the whole field, so a high character seen before it must
            // not raise the warning either.
            high = false;
            return 0;
        }
        if (static_cast<unsigned char>(four[c]) >= 128) high = true;
    }
    if (four[0] == ' ' && four[1] == ' ' && four[2] == ' ' && four[3] == ' ') return 0;
    // The blank-padded copy is packed, so "AB" and "AB" followed by blanks give the same name, and
    // characters after the fourth play no part.
    return packed4(std::string_view(four, 4));
}

int32_t BalanceClasses::classify(std::string_view field, bool& mark, int32_t& status) {
    bool high = false;
    const int32_t name = nameOf(field, high);
    if (name == 0) return 0;
    // The warning comes before the lookup, so it is given for each row with such a name, known or
    // new. If it does not raise the status, the name is used like any other.
    if (high) {
        INPWAR(15, std::span<const int32_t>(), 0, status);
        if (status > 0) return 0;
    }
    if (const auto it = numbers_.find(name); it != numbers_.end()) return it->second;
    // A reference to the shared count, so a name added here is counted for later readers as well.
    // load must have run before, as it gives names_ its 1000 entries.
    int32_t& count = PARAMETER_READERS.balanceClasses;
    if (++count > 1000) {
        INPWAR(700, std::span<const int32_t>(), 0, status);
        if (status > 0) return 0;
        mark = true;
        // Numbering starts over here: the next new name after this one takes entry 2, and so on
        // through the list.
        count = 1;
    }
    int32_t& slot = names_[static_cast<size_t>(count - 1)];
    // After a wrap the entry still holds an older name, which must no longer lead to this number.
    // It is dropped from the map only if it points here, since a repeated name may be mapped to
    // another entry.
    if (const auto old = numbers_.find(slot); old != numbers_.end() && old->second == count)
        numbers_.erase(old);
    slot = name;
    numbers_.emplace(name, count);
    return count;
}

void BalanceClasses::save(int32_t& status) {
    // The whole list is written, free entries included. The count is not part of the array; it
    // stays in PARAMETER_READERS, where the next load finds it.
    writeIntegers("&bilnam", 1000, 0, 0, names_, status);
}

void addRefinedCell(int32_t key, bool& mark, int32_t& status) {
    constexpr int32_t kLimit = 100000;
    if (SUBDIVIDED_CELLS.empty()) SUBDIVIDED_CELLS.assign(1, 0);
    // The new count is stored back last, so a call that ends at the warning leaves the list and
    // its count unchanged. Keys are not compared, and a cell added twice takes two entries.
    int32_t count = SUBDIVIDED_CELLS[0] + 1;
    if (count > kLimit) {
        INPWAR(576, std::span<const int32_t>(), 0, status);
        if (status > 0) return;
        mark = true;
        // After the overflow the list counts from 1 again. Older keys stay in the vector behind
        // the new one, but the count no longer covers them, and later calls overwrite them.
        count = 1;
    }
    // One element more than the count is needed because element 0 holds the count itself.
    if (SUBDIVIDED_CELLS.size() <= static_cast<size_t>(count))
        SUBDIVIDED_CELLS.resize(static_cast<size_t>(count) + 1);
    SUBDIVIDED_CELLS[static_cast<size_t>(count)] = key;
    SUBDIVIDED_CELLS[0] = count;
}

int32_t layerOrder(const GridShape& g, std::span<const float> z, std::span<const float> m) {
    // The test is on the global grid and not on g, so a magnifier that divides a single global
    // layer still gets 2.
    if (MODEL_SPOOL.l < 2) return 2;
    int64_t rises = 0;
    int64_t falls = 0;
    int64_t pairs = 0;
    for (int32_t j = 1; j <= g.n; ++j) {
        for (int32_t i = 1; i <= g.m; ++i) {
            bool seen = false;
            float below = 0.0f;
            for (int32_t k = 1; k <= g.l; ++k) {
                const size_t c = g.at(i, j, k);
                // Layers without thickness are passed over and the comparison spans them: bottoms
                // 10 and 20 with an empty layer between count as one rise.
                if (m[c] == 0.0f) continue;
                if (seen) {
                    ++pairs;
                    if (below < z[c]) ++rises;
                    if (below > z[c]) ++falls;
                }
                below = z[c];
                seen = true;
            }
        }
    }
    // A grid none of whose columns holds two layers shows no order: it is
    // numbered as a grid of one layer, so that a magnifier dividing its one
    // layer numbers its sub-layers from the top as there.
    if (pairs == 0) return 2;
    // A tie goes to 1, including the case where all compared bottoms are equal and neither a rise
    // nor a fall was counted.
    return rises >= falls ? 1 : 2;
}

bool rowMagnifier(int32_t slot, int32_t& k) {
    char code = ' ';
    int32_t bad = 0;
    GEOLUPRD(DBASE::REQUEST[static_cast<size_t>(slot)].textValue, k, code, bad);
    return bad == 0;
}

bool rowBox(const GridShape& g, const BoxSlots& slots, std::array<int32_t, 6>& box) {
    // The box is filled before any check, so it holds the row's values even when the result is
    // false.
    for (size_t s = 0; s < box.size(); ++s) box[s] = DBASE::REQUEST[static_cast<size_t>(slots[s])].intValue;
    // An upper bound left at 0 narrows the range to one index: 4 and 0 become 4 and 4. If the
    // lower bound is 0 as well, both stay 0 and the check below turns the box away.
    for (size_t s = 1; s < 6; s += 2)
        if (box[s] == 0) box[s] = box[s - 1];
    const int32_t size[3] = {g.m, g.n, g.l};
    for (size_t d = 0; d < 3; ++d) {
        if (box[2 * d] < 1 || box[2 * d] > box[2 * d + 1] || box[2 * d + 1] > size[d]) return false;
    }
    return true;
}

float rowTime(int32_t slot, bool emptyMissing) {
    const DBASE::Request& r = DBASE::REQUEST[static_cast<size_t>(slot)];
    if (MODEL_TIME.timeUnit == 6) {
        // Under the calendar unit a blank date is missing whatever emptyMissing says; that switch
        // matters for the numeric time field alone.
        if (r.missing || FIXEDTEXT::isBlank(r.textValue)) return kMissing;
        std::string date = FIXEDTEXT::fit(r.textValue, 10);
        float time = 0.0f;
        GEODAT(date, time, 1);
        return time;
    }
    if (emptyMissing && r.missing) return kMissing;
    // Time and factor are each rounded to single before they are multiplied, so the result can
    // differ in its last digits from a product formed in double.
    return static_cast<float>(r.realValue) * static_cast<float>(timeUnitFactor(MODEL_TIME.timeUnit));
}

// ---------------------------------------------------------------------------

namespace {

// The thinnest cell that takes part in the flow, m.
constexpr float kThinnestCell = 0.011f;

// Splits the parent thickness v among the kteil sub-layers of its group:
// every sub-layer takes its share v / kteil, the last of the group the rest
// of v, so that the group's thicknesses add up to the parent's.
float subLayerThickness(float v, int32_t kteil, int32_t layer) {
    const float share = v / static_cast<float>(kteil);
    // layer counts from 1 within the magnifier, so with kteil = 3 the layers 3, 6, 9 close their
    // groups. Taking the rest there puts the rounding error of the division into that one layer.
    if (layer % kteil == 0) return v - share * static_cast<float>(kteil - 1);
    return share;
}

// A sub-layer that the division makes thinner than a cell takes part in
// the flow with, of a parent that is not that thin itself (which its table
// notes).
bool thinSubLayer(float parent, float sub) {
    // A parent of 0.03 m split in three gives about 0.01 m and is noted; a parent of 0.01 m is
    // below the limit already and is not.
    return !(parent < kThinnestCell) && sub > 0.0f && sub < kThinnestCell;
}

// INPUT 913: the magnifier divides its parent layer into sub-layers of
// which those thinner than 0.011 m take no part in the flow, as any such
// cell; the run goes on.
void noteThinSubLayers(const MagnifierRecord& r, int32_t layer, float parent, float sub, int32_t& status) {
    CatValues v;
    v.a(r.luname, 8).i(layer).r(parent).i(r.kteil).r(sub);
    CATMESS("INPUT", 913, v, status);
}

// The bottoms of the sub-layers of each parent layer: the lowest keeps its
// parent's bottom, each one above it lies on top of the one below.
void restackBottoms(const MagnifierRecord& r, std::span<float> z, std::span<const float> m) {
    const GridShape g{r.nxlu, r.nylu, r.nzlu};
    const bool upward = BUILD_INPUT.layerOrder == 1;
    for (int32_t first = 1; first <= r.nzlu; first += r.kteil) {
        // The last group is cut at nzlu when the factor does not divide it evenly: 5 layers with
        // kteil = 2 form the groups 1-2, 3-4 and 5.
        const int32_t last = std::min(first + r.kteil - 1, r.nzlu);
        for (int32_t y = 1; y <= r.nylu; ++y) {
            for (int32_t x = 1; x <= r.nxlu; ++x) {
                // Each bottom is built from the one just computed below it, so the loop has to
                // start next to the lowest sub-layer. A parent with bottom 100 and thickness 6
                // split in three gives 100, 102, 104 where layers count upward, and 104, 102, 100
                // where they count downward.
                if (upward) {
                    for (int32_t k = first + 1; k <= last; ++k) {
                        const size_t below = g.at(x, y, k - 1);
                        z[g.at(x, y, k)] = z[below] + m[below];
                    }
                } else {
                    for (int32_t k = last - 1; k >= first; --k) {
                        const size_t below = g.at(x, y, k + 1);
                        z[g.at(x, y, k)] = z[below] + m[below];
                    }
                }
            }
        }
    }
}

// Expects an open work-area block and a magnifier that passed magnifierInGrid. It returns at the
// first positive status, leaving the arrays after that point undone; the caller closes the block
// in either case.
void inheritMagnifier(int32_t k, std::span<const InheritedArray> reals, std::span<const char* const> integers,
                      int32_t& status) {
    const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
    const GridShape g = gridShape(k);
    const size_t layerCells = static_cast<size_t>(r.nxlu) * static_cast<size_t>(r.nylu);
    // Views of the magnifier's own bottoms and thicknesses, remembered as the loop passes them and
    // left empty if the list or the global grid lacks them.
    std::span<float> z;
    std::span<float> m;
    for (const InheritedArray& a : reals) {
        if (MEMNR(a.name) == 0) continue;
        const std::span<const float> global = lockedReals(a.name, status);
        if (status > 0) return;
        const std::string name = gridArrayName(a.name, k);
        const std::span<float> out = gridReals(name, g, 1, status);
        if (status > 0) return;
        switch (a.rule) {
            case Inherit::Plain:
                inheritValues(k, global, out);
                break;
            case Inherit::Thickness:
                if (r.kteil == 1) {
                    inheritValues(k, global, out);
                } else {
                    // Cells are visited layer by layer, so all cells of one parent layer come in a
                    // row, and remembering the last noted layer is enough to give one message per
                    // parent layer.
                    int32_t noted = 0;  // the last parent layer noted
                    forEachParent(k, [&](size_t cell, size_t parent) {
                        const int32_t layer = static_cast<int32_t>(cell / layerCells) + 1;
                        out[cell] = subLayerThickness(global[parent], r.kteil, layer);
                        // The same division as in forEachParent: with k1 = 4 and kteil = 2,
                        // magnifier layer 3 belongs to parent layer 4 + 2 / 2 = 5.
                        const int32_t parentLayer = r.k1 + (layer - 1) / r.kteil;
                        // Other arrays may be split by this rule too, but the thickness limit
                        // applies to geom alone. The status test stops further messages once one
                        // has failed, as the loop over the cells cannot be left early.
                        if (status == 0 && std::string_view(a.name) == ARR::geom && parentLayer != noted &&
                            thinSubLayer(global[parent], out[cell])) {
                            noted = parentLayer;
                            noteThinSubLayers(r, parentLayer, global[parent], out[cell], status);
                        }
                    });
                    if (status > 0) return;
                }
                break;
            case Inherit::ZeroIfSplit:
                if (r.kteil == 1) {
                    inheritValues(k, global, out);
                } else {
                    std::fill(out.begin(), out.end(), 0.0f);
                }
                break;
            case Inherit::Source:
                inheritSource(k, global, out);
                break;
            case Inherit::Transport:
                if (MIGDATA::transportPorosity) {
                    inheritValues(k, global, out);
                } else {
                    // The array is still defined and zeroed, because a newly defined or reused one
                    // must not keep whatever it held.
                    std::fill(out.begin(), out.end(), 0.0f);
                }
                break;
        }
        if (std::string_view(a.name) == ARR::geoz) z = out;
        if (std::string_view(a.name) == ARR::geom) m = out;
    }
    // This waits until the loop is over because the list may name bottoms and thicknesses in
    // either order, and the stacking needs the split thicknesses.
    if (r.kteil >= 2 && !z.empty() && !m.empty()) restackBottoms(r, z, m);
    for (const char* name : integers) {
        if (MEMNR(name) == 0) continue;
        const std::span<const int32_t> global = lockedIntegers(name, status);
        if (status > 0) return;
        const bool planes = std::string_view(name) == ARR::geobin;
        const std::span<int32_t> out = gridIntegers(gridArrayName(name, k), g, planes ? 3 : 1, status);
        if (status > 0) return;
        if (planes) {
            forEachParent(k, [&](size_t cell, size_t parent) {
                // Cell 5 fills elements 15 to 17 from the three elements of its parent.
                for (size_t p = 0; p < 3; ++p) out[3 * cell + p] = global[3 * parent + p];
            });
        } else {
            inheritValues(k, global, out);
        }
    }
    // The comments belong to no list: they are inherited on each call in which the global array
    // exists.
    if (MEMNR(ARR::geocomf) != 0) {
        constexpr size_t kWidth = 20;
        const std::span<const char> global = lockedTexts(ARR::geocomf, kWidth, status);
        if (status > 0) return;
        const std::span<char> out = gridTexts(gridArrayName(ARR::geocomf, k), kWidth, g, status);
        if (status > 0) return;
        forEachParent(k, [&](size_t cell, size_t parent) {
            std::copy_n(global.begin() + static_cast<std::ptrdiff_t>(kWidth * parent), kWidth,
                        out.begin() + static_cast<std::ptrdiff_t>(kWidth * cell));
        });
    }
}

}  // namespace

void inheritSource(int32_t k, std::span<const float> global, std::span<float> out) {
    const MagnifierRecord& r = MAGNIFIERS.record[static_cast<size_t>(k)];
    const size_t layerCells = static_cast<size_t>(r.nxlu) * static_cast<size_t>(r.nylu);
    const int32_t kteil = std::max(r.kteil, 1);
    // The highest of a group of sub-layers: its last where the layers are
    // counted upward, else its first.
    const int32_t highest = BUILD_INPUT.layerOrder == 1 ? kteil - 1 : 0;
    forEachParent(k, [&](size_t cell, size_t parent) {
        const int32_t z = layerCells == 0 ? 0 : static_cast<int32_t>(cell / layerCells);
        // Layers count from 0 here. With kteil = 3 the value goes to layers 2, 5, 8 where layers
        // count upward, and to 0, 3, 6 where they count downward; the others are set to 0
        // explicitly.
        out[cell] = z % kteil == highest ? global[parent] : 0.0f;
    });
}

void inheritParameters(std::span<const InheritedArray> reals, std::span<const char* const> integers,
                       std::string_view routine, int32_t& status) {
    for (int32_t k = 1; k <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++k) {
        // A magnifier that reaches outside the global grid has to be skipped, since forEachParent
        // would form parent positions beyond the global arrays.
        if (!magnifierInGrid(k)) continue;
        // Each magnifier in a block of its own, whose close releases the
        // locks of its views.
        AREABOPN(routine, status);
        // A block that failed to open is not closed; the loop ends before reaching the close.
        if (status > 0) break;
        inheritMagnifier(k, reals, integers, status);
        // The close gets a status of its own, so the block is closed even after a failure and the
        // first failure is the one kept.
        int32_t closeStatus = 0;
        AREABCLS(routine, closeStatus);
        if (status == 0) status = closeStatus;
        if (status > 0) break;
    }
    // All ways out of the loop meet here, so the routine's name is added once per failure.
    if (status > 0) CATERR(routine);
}

VELDRA_SUBSYSTEM(grid_input, resetGridInput)
