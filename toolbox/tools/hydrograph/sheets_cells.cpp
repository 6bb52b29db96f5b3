// The branch of the batch driver for the lists of partial densities at
// model cells (layout 3): the rows' series keys, group sheets of up to
// eight cells and the single sheets of the other rows, drawn by TLVGRAFN.
#include <algorithm>

#include "foundation/register/arrays.h"
#include "sheet_batch.h"
#include "tlvgraf.h"

namespace HYDROGRAPH::SHEETBATCH {

bool layoutThree(Batch& b, const SheetList& list, int32_t& status) {
    SheetState& st = sheets();
    SheetValues& v = st.values;
    v.ext = FIXEDTEXT::fit(b.ext, 4);
    const size_t n = static_cast<size_t>(b.n);
    NamedReals densities;
    if (!loadReals(ARR::geoeigt, densities, status)) return false;
    const auto copy = [&](int32_t series, float* into) {
        for (size_t t = 0; t < n; ++t) into[t] = densities.at(series, 1, static_cast<int32_t>(t) + 1);
    };
    const auto lower = [](std::string text, size_t count) {
        for (size_t c = 0; c < std::min(count, text.size()); ++c)
            if (text[c] >= 'A' && text[c] <= 'Z') text[c] = static_cast<char>(text[c] - 'A' + 'a');
        return text;
    };
    // The census: every row's key and sheet name.
    std::vector<CensusRow> entries;
    Groups groups;
    if (!rowCensus(list, std::string::npos, entries, groups, status)) return false;
    // The group sheets: every series whose name is the key (its first 12
    // characters) of a row of the group, up to eight.
    if (!forEachGroup(b, list, groups, true, status, [&](size_t g, const std::string& group) {
        int32_t k = 0;
        for (const CensusRow& e : entries) {
            if (e.group != group) continue;
            const std::string key = lower(FIXEDTEXT::fit(e.key.substr(0, 12), 16), 16);
            v.name = key;
            if (std::find(b.series.begin(), b.series.end(), key) == b.series.end()) seriesMissing(list, e.record);
            for (size_t m = 0; m < b.series.size() && k < 8; ++m) {
                if (b.series[m] != key) continue;
                ++k;
                copy(static_cast<int32_t>(m) + 1, b.matrix.data() + static_cast<size_t>(k - 1) * n);
                b.curveNames[static_cast<size_t>(k - 1)] = key;
            }
        }
        if (k == 0) return true;
        st.displayName = group;
        TLVGRAFN(st.displayName, b.curveNames, b.times, b.matrix, k, b.n, 6, b.densityUnit, b.written, status);
        if (status != 0) return false;
        b.after(groups.counts[g]);
        return true;
    }))
        return false;
    // The single-row sheets: the first series of the row's key.
    b.written = 0;
    for (const CensusRow& e : entries) {
        if (groups.kept(e.group)) continue;
        const std::string key = lower(e.key, 3);
        const auto at = std::find(b.series.begin(), b.series.end(), key);
        if (at == b.series.end()) {
            seriesMissing(list, e.record);
            continue;
        }
        bool usable = true;
        if (!rowValues(list, e.record, true, usable, status)) return false;
        if (!usable) continue;
        v.name = key;
        st.displayName = e.group.empty() ? key : e.group;
        // A cell's sheet without a name or title of its row is titled by
        // the cell in numbers, not by the letters of its key.
        if (e.group.empty() && FIXEDTEXT::isBlank(v.title)) v.title = FIXEDTEXT::fit(cellTitle(list, e.record), 64);
        copy(static_cast<int32_t>(at - b.series.begin()) + 1, b.flows.data());
        b.curveNames[0] = key;
        TLVGRAFN(st.displayName, b.curveNames, b.times, b.flows, 1, b.n, 6, b.densityUnit, b.written, status);
        if (status != 0) return false;
        b.after(1);
    }
    return true;
}

}  // namespace HYDROGRAPH::SHEETBATCH
