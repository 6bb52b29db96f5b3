// The head sheet of the observation wells of a layout-2 list: computed
// heads, the wells' readings from the project's readings table, marker
// lines and, for one well, its filter range as a bar.
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "measured.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/base/tlv_files.h"
#include "tlvgraf.h"

namespace HYDROGRAPH {

void TLVGRAFP(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<float> values, std::span<const float> ranges, int32_t ncurves, int32_t n, int32_t timeUnit,
              float offset, int32_t& written, int32_t& status) {
    (void)timeUnit;  // the layout-2 branch always passes the calendar axis
    status = 0;
    SheetState& st = sheets();
    SheetValues& v = st.values;
    const bool english = INSTALL.language == 1;
    curveCounts(names.size(), ranges.size(), times.size(), values.size(), 1, ncurves, n);
    const auto column = [&](int32_t k) {
        return values.subspan(static_cast<size_t>(k - 1) * static_cast<size_t>(n), static_cast<size_t>(n));
    };
    SheetGraphic g("tlvgrafp", "tlvgrafp", status);
    if (!g.ok()) return;
    // The readings table, and the drawing mode once per batch: the display
    // choice when the project has readings and the first sheet's wells a
    // value, else results only.
    std::string save, title;
    GaugeTables tables;
    if (!wellSheetStart(g, displayName, "tlvgrafp", save, title, tables, status)) return;
    if (!st.wellModeSettled) {
        bool valued = false;
        for (int32_t k = 1; k <= ncurves; ++k)
            valued = valued || ranges[2 * static_cast<size_t>(k - 1)] < 5.0e37f;
        // An unanswered question shows the results alone, so that a sheet
        // never loses its computed curves.
        st.wellMode = !tables.readings.empty() && valued && st.choice >= 1 ? st.choice : 1;
        st.wellModeSettled = true;
    }
    const int32_t mode = st.wellMode;
    const bool computed = mode == 1 || mode == 3, measured = (mode == 2 || mode == 3) && !tables.readings.empty();
    g.window(times, n, v.tmin, v.tmax);
    // The datum offset and the value range: the curves' ranges, then the
    // heads themselves, then the marker lines.
    float lo = 1.0e38f, hi = -1.0e38f;
    for (int32_t k = 1; k <= ncurves; ++k) {
        const float rlo = ranges[2 * static_cast<size_t>(k - 1)], rhi = ranges[2 * static_cast<size_t>(k - 1) + 1];
        if (rlo < 5.0e37f) lo = std::min(lo, rlo - offset);
        if (rhi > -5.0e37f) hi = std::max(hi, rhi - offset);
    }
    for (int32_t k = 1; k <= ncurves; ++k)
        for (float& value : column(k))
            if (value > -5000.0f) {  // a head of 0 is a head
                value -= offset;
                lo = std::min(lo, value);
                hi = std::max(hi, value);
            }
    for (size_t m = 0; m < 3; ++m) {
        if (v.wert[m] == 0.0f) continue;
        lo = std::min(lo, v.wert[m]);
        hi = std::max(hi, v.wert[m]);
        if (!FIXEDTEXT::isBlank(v.texu[m]) && lo == v.wert[m]) lo -= 0.5f;
        if (!FIXEDTEXT::isBlank(v.texo[m]) && hi == v.wert[m]) hi += 0.5f;
    }
    // Whole metres of the reduced heads: the offset is taken off once, as
    // from the curves (twice more put the curves of any offset but 0
    // outside the frame).
    if (lo < 5.0e37f) headLimits(lo, hi, 0.0f, lo, hi);
    if (!(hi > -5.0e37f)) {
        g.close();
        return;
    }
    const bool automatic = v.hmin == 0.0f && v.hmax == 0.0f;
    if (!scaledAxis(lo, hi, v.hmin, v.hmax, v.dh)) {
        g.close();
        return;
    }
    // The readings of every well, by the table's field names; a head of
    // 0 is a reading, a blank or unreadable head none. An automatic axis
    // takes them in, so that the frame holds every reading.
    std::vector<std::vector<SheetReading>> readings(static_cast<size_t>(ncurves));
    if (measured) {
        for (int32_t k = 1; k <= ncurves; ++k) {
            std::vector<GaugeReading> rows;
            if (!readingsIndex().readings(tables.readings, FIXEDTEXT::trimRight(names[static_cast<size_t>(k - 1)]),
                                          true, rows, status, true))
                return (void)CATERR("tlvgrafp");
            for (const GaugeReading& r : rows) {
                if (!r.timed || !r.headed) continue;
                readings[static_cast<size_t>(k - 1)].push_back({g.at(r.time), r.head, r.mark});
                if (automatic) {
                    v.hmin = std::min(v.hmin, static_cast<float>(r.head));
                    v.hmax = std::max(v.hmax, static_cast<float>(r.head));
                }
            }
        }
    }
    openAxis(v.hmin, v.hmax);
    const std::vector<std::string> lines = {
        g.fileLine(), "*title: " + FIXEDTEXT::trimRight(title), g.tdim(),
        std::string("*ydim: h in ") + (offset == 0.0f ? "m NHN" : "m HN ")};
    if (!g.oneAxisHead(lines, {'y', v.hmin, v.hmax, v.dh}, true)) return;
    if (!g.headerTexts(v, v.hmin, v.hmax)) return;
    const double r = (static_cast<double>(v.hmax) - v.hmin) / 100.0;
    for (int32_t k = 1; k <= ncurves; ++k) {
        const int32_t c = kSheetColours[k - 1];
        const std::string name = FIXEDTEXT::fit(names[static_cast<size_t>(k - 1)], 16);
        if (computed && !g.computedCurve(times.first(static_cast<size_t>(n)), column(k), 1.0, c, name, v.hmax)) return;
        if (!g.markers(v, r)) return;
        if (!measured) continue;
        const std::string legend = mode == 2 ? name : std::string(english ? "measured" : "gemessen");
        if (!sheetReadings(g, readings[static_cast<size_t>(k - 1)], c, 2, 15, 3, legend, v.hmax)) return;
        if (ncurves == 1 && !filterBar(g, tables.master, name, v.hmin, v.hmax, "tlvgrafp", status)) return;
    }
    if (!g.fileIn(save, "gangline", displayName, v.ext)) return;
    g.output(false, v.ext, written);
}

}  // namespace HYDROGRAPH
