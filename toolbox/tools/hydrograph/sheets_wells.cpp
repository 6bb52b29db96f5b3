// The branches of the batch driver for the lists of observation wells:
// head sheets (layout 2) and partial-density sheets (layout 4). Rows of
// the same sheet name make a group sheet of up to eight wells, every other
// row a sheet of each well its name matches.
#include <algorithm>
#include <functional>

#include "foundation/register/arrays.h"
#include "foundation/store/memory.h"
#include "foundation/base/routine.h"
#include "sheet_batch.h"
#include "toolbox/base/tlv_screen.h"
#include "tlvgraf.h"

namespace HYDROGRAPH::SHEETBATCH {

// Draws head sheets and partial-density sheets for lists of observation wells through one common
// routine. layoutTwo and layoutFour each supply two callbacks: fill copies a well's values into a
// curve's place in b.matrix, and draw hands the filled curves to the builder. wellSheets decides
// which wells share a sheet and calls fill for curves 1 to k before draw(k). The register arrays
// are copied into a NamedReals first, whose lookup answers -1.0e38 for anything it does not hold.
bool loadReals(std::string_view array, NamedReals& out, int32_t& status) {
    out = NamedReals{};
    const int32_t index = MEMNR(array);
    // An array that is not in the register is no error. The result stays empty, and lookups in it
    // give -1.0e38.
    if (index == 0) return true;
    int32_t length = 0;
    MEMDIM(index, length, out.extent[0], out.extent[1], out.extent[2], out.extent[3], status);
    if (status != 0) return false;
    size_t size = 1;
    // Unused dimensions may arrive as 0; raised to 1 they leave the product, and so the buffer
    // size, intact.
    for (int32_t& e : out.extent) {
        e = std::max(e, 1);
        size *= static_cast<size_t>(e);
    }
    out.values.assign(size, -1.0e38f);
    MEMRDR(index, out.values, status);
    return status == 0;
}

// Indexes count from 1 and the first runs fastest. With extents 10, 2, 1, 50 the element (3, 2, 1,
// 4) lies at 2 + 1 * 10 + 0 * 20 + 3 * 20 = 72. An index outside its extent gives the no-value
// number instead of a read past the buffer.
float NamedReals::at(int32_t i, int32_t j, int32_t k, int32_t l) const {
    const std::array<int32_t, 4> at = {i, j, k, l};
    size_t offset = 0, stride = 1;
    for (size_t d = 0; d < 4; ++d) {
        if (at[d] < 1 || at[d] > extent[d] || values.empty()) return -1.0e38f;
        offset += static_cast<size_t>(at[d] - 1) * stride;
        stride *= static_cast<size_t>(extent[d]);
    }
    return values[offset];
}

namespace {

// The sheets of a list of observation wells. fill(k, well, row name) puts
// well (1-based) into curve k; draw(k) builds the sheet of k curves.
bool wellSheets(Batch& b, const SheetList& list, bool densities, const std::function<void(int32_t, int32_t, const std::string&)>& fill,
                const std::function<bool(int32_t)>& draw, int32_t& status) {
    SheetState& st = sheets();
    SheetValues& v = st.values;
    v.ext = FIXEDTEXT::fit(b.ext, 4);
    const std::vector<std::string>& wells = GNG.gngpnam;
    // The rows' names and sheet names, and the groups.
    struct Row {
        std::string name, group;
        size_t record = 0;
    };
    std::vector<Row> rows;
    Groups groups;
    for (const std::string& record : list.records) {
        const std::string group = rowGroup(list, record);
        // Template rows are kept here, so a row's index equals its record's index. The single-row
        // loop below relies on that when it uses r for both.
        rows.push_back({list.text(record, "name", 16), group, rows.size()});
        groups.count(group);
    }
    groups.keep();
    // The group sheets.
    if (!forEachGroup(b, list, groups, densities, status, [&](size_t g, const std::string& group) {
        st.displayName = group;
        int32_t k = 0;
        bool full = false;
        for (const Row& row : rows) {
            if (full) break;
            if (row.group != group) continue;
            // A template row is expected to match no well and is not reported.
            if (std::none_of(wells.begin(), wells.end(), [&](const std::string& w) { return sameWell(row.name, w); }) &&
                !templateRow(list, list.records[row.record]))
                seriesMissing(list, row.record);
            for (size_t i = 0; i < wells.size(); ++i) {
                if (!sameWell(row.name, wells[i])) continue;
                // One row can match several wells, so the limit of eight counts wells, not rows.
                // The flag ends the outer loop too, and tooMany is called once.
                if (k == 8) {
                    tooMany(group);
                    full = true;
                    break;
                }
                ++k;
                // In a group the curve carries the well's own name, since one row may stand for
                // several wells; a single sheet uses the row's name.
                fill(k, static_cast<int32_t>(i) + 1, FIXEDTEXT::fit(wells[i], 16));
            }
        }
        if (k == 0) return true;
        st.displayName = group;
        if (!draw(k)) return false;
        b.after(groups.counts[g]);
        return true;
    }))
        return false;
    // The single-row sheets.
    b.written = 0;
    for (size_t r = 0; r < rows.size(); ++r) {
        if (groups.kept(rows[r].group)) continue;
        if (std::none_of(wells.begin(), wells.end(), [&](const std::string& w) { return sameWell(rows[r].name, w); })) {
            if (!templateRow(list, list.records[r])) seriesMissing(list, r);
            continue;
        }
        for (size_t i = 0; i < wells.size(); ++i) {
            if (!sameWell(rows[r].name, wells[i])) continue;
            // The values anew for every sheet: the builder writes its axis
            // back.
            bool usable = true;
            if (!rowValues(list, r, densities, usable, status)) return false;
            // Whether the values are usable depends on the row alone, so its other wells need no
            // try.
            if (!usable) break;
            st.displayName = rows[r].group.empty() ? rows[r].name : rows[r].group;
            fill(1, static_cast<int32_t>(i) + 1, rows[r].name);
            if (!draw(1)) return false;
            b.after(1);
        }
    }
    return true;
}

}  // namespace

// The ranges vector is shared by the two callbacks: fill writes the limits of curve k and draw
// passes all of them on. Its 16 places are a low and a high value for each of the eight curves
// wellSheets allows.
bool layoutTwo(Batch& b, const SheetList& list, std::span<const float> headRanges, int32_t& status) {
    const size_t n = static_cast<size_t>(b.n);
    std::vector<float> ranges(16, 0.0f);
    const auto fill = [&](int32_t k, int32_t well, const std::string& name) {
        // The limits start inverted so that the first real value replaces both. The test against
        // -5.0e37 keeps missing values of -1.0e38 from becoming the low limit.
        float lo = 1.0e38f, hi = -1.0e38f;
        float* column = b.matrix.data() + static_cast<size_t>(k - 1) * n;
        for (size_t t = 0; t < n; ++t) {
            column[t] = seriesValue3(GNG.gngpeg, well, 1, static_cast<int32_t>(t) + 1);
            if (column[t] > -5.0e37f) {
                lo = std::min(lo, column[t]);
                hi = std::max(hi, column[t]);
            }
        }
        // The computed range of the well widened by its measured heads.
        const size_t w = static_cast<size_t>(well - 1);
        // headRanges holds a low and a high value per well, so well 3 has indexes 4 and 5. Wells
        // past its end keep the computed range. Computed 31.2 to 33.0 and measured 30.8 to 32.5
        // give 30.8 to 33.0.
        if (2 * w + 1 < headRanges.size()) {
            lo = std::min(lo, headRanges[2 * w]);
            hi = std::max(hi, headRanges[2 * w + 1]);
        }
        ranges[2 * static_cast<size_t>(k - 1)] = lo;
        ranges[2 * static_cast<size_t>(k - 1) + 1] = hi;
        b.curveNames[static_cast<size_t>(k - 1)] = name;
    };
    const auto draw = [&](int32_t k) {
        TLVGRAFP(sheets().displayName, b.curveNames, b.times, b.matrix, ranges, k, b.n, 6, b.offset, b.written, status);
        return status == 0;
    };
    return wellSheets(b, list, false, fill, draw, status);
}

// Like layoutTwo, but each curve takes two columns of the matrix, computed values and then
// measured ones. Without the register array both columns are filled with -1.0e38.
bool layoutFour(Batch& b, const SheetList& list, int32_t& status) {
    const size_t n = static_cast<size_t>(b.n);
    NamedReals pem;
    if (!loadReals(ARR::geopemt, pem, status)) return false;
    const auto fill = [&](int32_t k, int32_t well, const std::string& name) {
        // Curve 1 has columns 0 and 1, curve 8 columns 14 and 15. Both are written over all n
        // steps, so nothing of an earlier sheet remains.
        float* computed = b.matrix.data() + static_cast<size_t>(2 * k - 2) * n;
        float* measured = b.matrix.data() + static_cast<size_t>(2 * k - 1) * n;
        for (size_t t = 0; t < n; ++t) {
            computed[t] = pem.at(well, 1, 1, static_cast<int32_t>(t) + 1);
            measured[t] = pem.at(well, 2, 1, static_cast<int32_t>(t) + 1);
        }
        b.curveNames[static_cast<size_t>(k - 1)] = name;
    };
    const auto draw = [&](int32_t k) {
        TLVGRAFM(sheets().displayName, b.curveNames, b.times, b.matrix, k, b.n, 6, b.densityUnit, b.written, status);
        return status == 0;
    };
    return wellSheets(b, list, true, fill, draw, status);
}

}  // namespace HYDROGRAPH::SHEETBATCH
