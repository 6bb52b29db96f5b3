// The branch of the batch driver for the lists of waters (layout 5): group
// sheets of the summed flows or the heads of the series after the boundary
// series, and a sheet of every other row that names a water, with the
// water's level and exchange flows from the run's balance record of the
// waters.
#include <algorithm>
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/console.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/base/routine.h"
#include "sheet_batch.h"
#include "toolbox/base/tlv_screen.h"
#include "tlvgraf.h"

namespace HYDROGRAPH::SHEETBATCH {

namespace {

// Turns a list of waters into sheets in three passes over the same rows. The first pass collects
// names and record indexes and counts the sheet names. The second draws a sheet for a kept group,
// either its summed flows or up to eight head curves. The third draws one for a remaining row that
// names a water. The sheet name is put into the shared SheetState before each builder call, and
// the curves go through the buffers of Batch. A failed call ends the work with false, while a row
// that matches no series is only reported.
std::string lowerName(std::string text, size_t count) {
    for (size_t c = 0; c < std::min(count, text.size()); ++c)
        if (text[c] >= 'A' && text[c] <= 'Z') text[c] = static_cast<char>(text[c] - 'A' + 'a');
    return text;
}

}  // namespace

bool layoutFive(Batch& b, const SheetList& list, int32_t& status) {
    SheetState& st = sheets();
    SheetValues& v = st.values;
    v.ext = FIXEDTEXT::fit(b.ext, 4);
    const bool english = INSTALL.language == 1;
    const GANGLINE::Header& h = GNG.ganghead;
    const int32_t s = static_cast<int32_t>(b.series.size());
    // The series stand in a fixed order: bc boundary series, then w waters, then the others.
    // Clamping keeps the loops below inside b.series whatever the header says: with 10 series and
    // header counts of 7 and 5, bc is 7 and w becomes 3.
    const int32_t bc = std::clamp(h[GANGLINE::kNodesAndWells], 0, s);
    const int32_t w = std::clamp(h[GANGLINE::kWaters], 0, s - bc);
    const size_t n = static_cast<size_t>(b.n);
    // The names of the series after the boundary series.
    std::vector<std::string> flowNames;
    for (int32_t j = bc + 1; j <= s; ++j) flowNames.push_back(b.series[static_cast<size_t>(j - 1)].substr(0, 12));
    // Pass 1: the rows' names and sheet names.
    struct Row {
        // Template rows are left out of rows, so a row's place here can differ from its place in
        // the list. This index keeps the latter for seriesMissing and rowValues.
        size_t record;
        std::string name, group;
    };
    std::vector<Row> rows;
    Groups groups;
    for (size_t r = 0; r < list.records.size(); ++r) {
        if (templateRow(list, list.records[r])) continue;
        const std::string group = rowGroup(list, list.records[r]);
        rows.push_back({r, lowerName(list.text(list.records[r], "name", 16), 16), group});
        groups.count(group);
    }
    groups.keep();
    // Pass 2: a sum sheet of the group's flows, or a heads sheet.
    if (!forEachGroup(b, list, groups, false, status, [&](size_t g, const std::string& group) {
        st.displayName = group;
        // A head range without a flow range asks for heads outright. Otherwise the flows are
        // summed first and their total decides.
        bool headsSheet = v.hmax > v.hmin && v.qmin == v.qmax;
        if (!headsSheet) {
            std::fill(b.sums.begin(), b.sums.end(), 0.0f);
            double total = 0.0;
            StepSum steps;
            steps.reset(b.sums.size());
            for (const Row& row : rows) {
                if (row.group != group) continue;
                v.name = row.name;
                int32_t found = 0;
                // There is no break, so the last series of that name counts. The number runs from
                // 1 over all series, the boundary series included.
                for (int32_t j = bc + 1; j <= s; ++j)
                    if (b.series[static_cast<size_t>(j - 1)] == row.name) found = j;
                if (found == 0) continue;
                for (size_t t = 0; t < n; ++t) {
                    const float q = seriesValue(GNG.gngqra, found, static_cast<int32_t>(t) + 1);
                    // The -1.0e38 that marks a missing value must stay out of the sum, which it
                    // would swamp.
                    if (std::fabs(q) < 1.0e10f) {
                        b.sums[t] += q;
                        steps.add(t, q);
                        total += q;
                    }
                }
            }
            steps.apply(b.sums);
            // The total stays 0 when no row matched a series or every flow was 0; the group then
            // goes on to the heads sheet.
            headsSheet = total == 0.0;
        }
        if (!headsSheet) {
            std::fill(b.heads.begin(), b.heads.end(), -1.0e38f);
            v.hmin = v.hmax = 0.0f;
            TLVGRAFR(b.times, b.heads, b.sums, b.n, b.flowUnit, b.offset, b.written, status);
            if (status != 0) return false;
            b.after(groups.counts[g]);
            return true;
        }
        int32_t k = 0;
        bool full = false;
        for (const Row& row : rows) {
            if (full) break;
            if (row.group != group) continue;
            v.name = row.name;
            if (std::find(b.series.begin() + bc, b.series.end(), row.name) == b.series.end())
                seriesMissing(list, row.record);
            for (int32_t j = bc + 1; j <= s; ++j) {
                if (b.series[static_cast<size_t>(j - 1)] != row.name) continue;
                // The ninth match stops the group. The flag carries the stop to the outer loop, so
                // tooMany is called once and not again for later rows.
                if (k == 8) {
                    tooMany(group);
                    full = true;
                    break;
                }
                ++k;
                // Each curve takes two columns of n values: curve 3 has columns 4 and 5, counted
                // from 0. Heads go into the first, and the second is marked as having no values.
                for (size_t t = 0; t < n; ++t) {
                    b.matrix[static_cast<size_t>(2 * k - 2) * n + t] = seriesValue(GNG.gnghra, j, static_cast<int32_t>(t) + 1);
                    b.matrix[static_cast<size_t>(2 * k - 1) * n + t] = -1.0e38f;
                }
                b.curveNames[static_cast<size_t>(k - 1)] = row.name;
            }
        }
        if (k == 0) return true;
        TLVGRAFG(st.displayName, b.curveNames, b.times, b.matrix, k, b.n, 6, b.offset, b.written, status);
        if (status != 0) return false;
        b.after(groups.counts[g]);
        return true;
    }))
        return false;
    // Pass 3: the sheet of every other row that names a water, from the
    // balance record of the waters (its version 5, 6 or 7 leading values,
    // the level the second or, for 7, the third, then the exchange values).
    const Series<double>& lake = GNG.gnglake;
    const int32_t version = h[GANGLINE::kGroupVariant];
    // Any other version gives 0 here and so turns record off. The rows after the leading values
    // must cover the s - bc series, and the rest is counted in pairs: 16 rows, version 6 and 4
    // series give 10 exchange rows and (10 - 4) / 2 = 3 pairs.
    const int32_t leading = version >= 5 && version <= 7 ? version : 0;
    const int32_t exchangeRows = lake.allocated ? lake.extent[0] - leading : 0;
    const int32_t pairs = std::max(0, (exchangeRows - (s - bc)) / 2);
    const bool record = leading > 0 && lake.allocated && exchangeRows >= s - bc && lake.extent[1] >= w;
    std::vector<double> levels(n, -1.0e38);
    // The row count is negative when the record has fewer rows than leading values; without the
    // max it would turn into a huge size.
    std::vector<double> exchange(static_cast<size_t>(std::max(exchangeRows, 0)) * n, -1.0e38);
    b.written = 0;
    for (const Row& row : rows) {
        bool usable = true;
        if (!rowValues(list, row.record, false, usable, status)) return false;
        if (!usable) continue;
        // Only the first three characters are lowered here, unlike in pass 1, and the comparison
        // with the series names below is exact.
        v.name = FIXEDTEXT::fit(lowerName(list.text(list.records[row.record], "name", 16), 3), 16);
        st.displayName = row.group;
        // Tested before a blank sheet name is replaced, so that only the row's own sheet name can
        // place it in a group.
        if (groups.kept(st.displayName)) continue;
        if (FIXEDTEXT::isBlank(st.displayName)) st.displayName = v.name;
        int32_t water = 0;
        // Only the waters are searched, and the first match ends the loop. The result is counted
        // within the waters, as the record's second index needs it: bc = 5 and a match at j = 7
        // give water 2.
        for (int32_t j = bc + 1; j <= bc + w && water == 0; ++j)
            if (b.series[static_cast<size_t>(j - 1)] == v.name) water = j - bc;
        if (water == 0) {
            seriesMissing(list, row.record);
            continue;
        }
        if (!record) {
            // A run without the balance record of its waters: nothing to
            // draw from.
            CONSOLE::writeLine(" " + FIXEDTEXT::trimRight(st.displayName) +
                               (english ? ": no balance record of the waters, no sheet"
                                        : ": keine Bilanz der Gew\xE4sser, kein Blatt"));
            b.progress += 1;
            continue;
        }
        // The record may hold fewer output times than the run: with 10 steps and 8 stored, steps 9
        // and 10 keep the -1.0e38 of the fills below.
        const int32_t nt = std::min(b.n, std::max(lake.extent[2], 1));
        std::fill(levels.begin(), levels.end(), -1.0e38);
        std::fill(exchange.begin(), exchange.end(), -1.0e38);
        for (int32_t t = 1; t <= nt; ++t) {
            levels[static_cast<size_t>(t - 1)] = lake.at(version == 7 ? 3 : 2, water, t);
            // The values of one step lie together: with 10 exchange rows, e = 3 at t = 2 goes to
            // index 12.
            for (int32_t e = 1; e <= exchangeRows; ++e)
                exchange[static_cast<size_t>(e - 1) + static_cast<size_t>(exchangeRows) * static_cast<size_t>(t - 1)] =
                    lake.at(leading + e, water, t);
        }
        TLVGRAFL(b.times, levels, exchange, flowNames, w, s - bc - w, pairs, b.n, b.flowUnit, b.offset, b.written,
                 status);
        if (status != 0) return false;
        b.after(1);
    }
    return true;
}

}  // namespace HYDROGRAPH::SHEETBATCH
