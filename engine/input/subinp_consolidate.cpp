// After the last table: the geometry and conductivity of every grid in the
// one form that the build reads (bottom "z", thickness "m", conductivity
// "kf"), converted from the other forms that the index-range tables give
// (bottom "zu", top "zo", sub-layer thicknesses "m1" to "m3", conductivity
// "kf1"), and a warning for every array that the build needs and no table
// gave.
#include <algorithm>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/dbase/dbopen.h"
#include "foundation/register/magnifiers.h"
#include "foundation/register/model_spool.h"
#include "foundation/store/memory.h"
#include "subinp.h"
#include "subinp_grid.h"
#include "subinp_readers.h"

namespace {

// The grids in their order: the global grid, then every magnifier in use.
std::vector<int32_t> grids() {
    std::vector<int32_t> list = {0};
    for (int32_t k = 1; k <= std::min(MAGNIFIERS.count, kMagnifierRecords); ++k)
        if (magnifierInUse(k)) list.push_back(k);
    return list;
}

// Element count of an array (every dimension used at least once).
int64_t elementCount(int32_t index, int32_t d[4], int32_t& length, int32_t& status) {
    MEMDIM(index, length, d[0], d[1], d[2], d[3], status);
    int64_t count = std::max(d[0], 0);
    for (int32_t k = 1; k < 4; ++k)
        if (d[k] >= 1) count *= d[k];
    return count;
}

// Reads a whole real array into the start of a work buffer and returns that
// part. Reading no array (index 0), or one larger than the buffer, is the
// store's own error.
std::span<float> readInto(int32_t index, std::span<float> buffer, int32_t& status) {
    size_t count = buffer.size();
    if (index > 0) {
        int32_t length = 0;
        int32_t d[4] = {0, 0, 0, 0};
        count = static_cast<size_t>(elementCount(index, d, length, status));
        if (status > 0) return {};
    }
    const std::span<float> part = buffer.first(std::min(count, buffer.size()));
    MEMRDR(index, count > buffer.size() ? buffer : part, status);
    return status == 0 ? part : std::span<float>();
}

// Defines a real array with the element length and dimensions of the array
// of the index.
int32_t defineLike(std::string_view name, int32_t index, int32_t& status) {
    int32_t length = 0;
    int32_t d[4] = {0, 0, 0, 0};
    elementCount(index, d, length, status);
    int32_t target = 0;
    if (status == 0) MEMDEF(name, MEMORYMOD::kReal, length, d[0], d[1], d[2], d[3], target, status);
    return target;
}

// The keyword of the control data set that gives an array the build needs
// (the grid spacing; else the cells' values from the parameter tables).
std::string_view keywordOf(std::string_view name) {
    return name == ARR::geodx || name == ARR::geody ? "#dimens" : "#parame";
}

// Warning 1500 for an array that does not exist. Its place names the
// keyword that gives the array: with the row of the control data set that
// gives it (its table was refused before), or alone when the control data
// set has none; no record (the record read last belongs to another table).
void missing(std::string_view name, int32_t& status) {
    if (MEMNR(name) != 0) return;
    const std::string_view keyword = keywordOf(name);
    const int32_t entry = SPOOLENTRY(keyword);
    PLACEKEYWORD(keyword, entry == 0 ? 0 : SPOOL_TABLE[static_cast<size_t>(entry)].row);
    DBASE::CURRENT_RECORD.assign(DBASE::kMaxRecordLength, ' ');
    CatValues values;
    values.a(name, 8);
    INPWAR(1500, values, status);
}

void deleteArray(std::string_view name, int32_t& status) {
    MEMDEL(MEMNR(name), status);
}

}  // namespace

void INPCON(std::span<float> a, std::span<float> b, std::span<float> c, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("inpcon"); };
    const std::vector<int32_t> list = grids();
    const auto name = [](const char* global, int32_t k) { return gridArrayName(global, k); };

    // 1. The bottom given as "zu".
    for (int32_t k : list) {
        const int32_t zu = MEMNR(name(ARR::geozu, k));
        if (zu == 0) continue;
        const int32_t z = defineLike(name(ARR::geoz, k), zu, status);
        if (status == 0) MEMCOP(zu, z, status);
        if (status == 0) deleteArray(name(ARR::geozu, k), status);
        if (status > 0) return fail();
    }
    // 2. The thickness from the top "zo" and the bottom.
    for (int32_t k : list) {
        const int32_t zo = MEMNR(name(ARR::geozo, k));
        if (zo == 0) continue;
        const std::span<float> top = readInto(zo, a, status);
        if (status > 0) return fail();
        int32_t d[4] = {0, 0, 0, 0};
        int32_t length = 0;
        elementCount(zo, d, length, status);
        deleteArray(name(ARR::geozo, k), status);
        if (status > 0) return fail();
        missing(name(ARR::geoz, k), status);
        if (status > 0) return fail();
        const std::span<float> bottom = readInto(MEMNR(name(ARR::geoz, k)), b, status);
        if (status > 0) return fail();
        for (size_t cell = 0; cell < top.size(); ++cell) {
            const bool both = cell < bottom.size() && !isMissing(top[cell]) && !isMissing(bottom[cell]);
            top[cell] = both ? top[cell] - bottom[cell] : 0.0f;
        }
        int32_t m = 0;
        MEMDEF(name(ARR::geom, k), MEMORYMOD::kReal, 4, d[0], d[1], d[2], d[3], m, status);
        if (status == 0) MEMWTR(m, top, status);
        if (status > 0) return fail();
    }
    // 3. The thickness as the sum of the sub-layers, negative ones as 0.
    for (int32_t k : list) {
        const int32_t m1 = MEMNR(name(ARR::geom1, k));
        if (m1 == 0) continue;
        int32_t d[4] = {0, 0, 0, 0};
        int32_t length = 0;
        elementCount(m1, d, length, status);
        const std::span<float> sum = readInto(m1, a, status);
        if (status == 0) deleteArray(name(ARR::geom1, k), status);
        if (status > 0) return fail();
        for (float& v : sum) v = std::max(v, 0.0f);
        for (const auto& [part, buffer] : {std::pair{ARR::geom2, b}, std::pair{ARR::geom3, c}}) {
            const int32_t index = MEMNR(name(part, k));
            if (index == 0) continue;
            const std::span<float> values = readInto(index, buffer, status);
            if (status > 0) return fail();
            for (size_t cell = 0; cell < sum.size() && cell < values.size(); ++cell)
                sum[cell] += std::max(values[cell], 0.0f);
        }
        int32_t m = 0;
        MEMDEF(name(ARR::geom, k), MEMORYMOD::kReal, 4, d[0], d[1], d[2], d[3], m, status);
        if (status == 0) MEMWTR(m, sum, status);
        if (status > 0) return fail();
    }
    // 4. The conductivity of the first sub-layer.
    for (int32_t k : list) {
        const int32_t kf1 = MEMNR(name(ARR::geokf1, k));
        if (kf1 == 0) continue;
        const int32_t kf = defineLike(name(ARR::geokf, k), kf1, status);
        if (status == 0) MEMCOP(kf1, kf, status);
        if (status == 0) deleteArray(name(ARR::geokf1, k), status);
        if (status > 0) return fail();
    }

    // 5. The widths that #dx and #dy give for every cell (their rows and
    // tables give a value to each cell): a column takes the width of its
    // cell in the first row and layer, a row the height of its cell in the
    // first column and layer.
    const int32_t columns = MODEL_SPOOL.m, rows = MODEL_SPOOL.n;
    for (const auto& [array, count, stride] :
         {std::tuple{ARR::geodx, columns, 1}, std::tuple{ARR::geody, rows, columns}}) {
        const int32_t index = MEMNR(array);
        if (index == 0 || count < 1) continue;
        int32_t d[4] = {0, 0, 0, 0};
        int32_t length = 0;
        if (elementCount(index, d, length, status) <= count || status > 0) {
            if (status > 0) return fail();
            continue;
        }
        const std::span<float> values = readInto(index, a, status);
        if (status > 0) return fail();
        std::vector<float> widths(static_cast<size_t>(count), 0.0f);
        for (size_t w = 0; w < widths.size() && w * static_cast<size_t>(stride) < values.size(); ++w)
            widths[w] = values[w * static_cast<size_t>(stride)];
        deleteArray(array, status);
        int32_t defined = 0;
        if (status == 0) MEMDEF(array, MEMORYMOD::kReal, 4, count, 0, 0, 0, defined, status);
        if (status == 0) MEMWTR(defined, widths, status);
        if (status > 0) return fail();
    }

    // The arrays that the build needs.
    missing(ARR::geodx, status);
    if (status == 0) missing(ARR::geody, status);
    for (const char* array : {ARR::geoz, ARR::geom, ARR::geokf})
        for (int32_t k : list)
            if (status == 0) missing(name(array, k), status);
    for (int32_t k : list) {
        if (status == 0 && MEMNR(name(ARR::geop, k)) == 0) missing(name(ARR::geoh, k), status);
    }
    if (status > 0) return fail();
}
