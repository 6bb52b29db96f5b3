// The flow sheet of up to eight observation points: their computed flows
// and the readings' measured flows, both in the flow unit of the sheet,
// and the marker lines.
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/hydrograph_units.h"
#include "measured.h"
#include "foundation/base/routine.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/base/tlv_files.h"
#include "tlvgraf.h"

namespace HYDROGRAPH {

void TLVGRAFQ(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<const float> flows, std::span<const float> ranges, int32_t ncurves, int32_t n,
              int32_t timeUnit, int32_t flowUnit, int32_t& written, int32_t& status) {
    (void)timeUnit;  // the calendar axis
    status = 0;
    SheetState& st = sheets();
    SheetValues& v = st.values;
    const bool english = INSTALL.language == 1;
    curveCounts(names.size(), ranges.size(), times.size(), flows.size(), 1, ncurves, n);
    const auto column = [&](int32_t k) {
        return flows.subspan(static_cast<size_t>(k - 1) * static_cast<size_t>(n), static_cast<size_t>(n));
    };
    const HYDROUNITS::Unit unit = HYDROUNITS::flow(std::clamp(flowUnit, 1, 6));
    SheetGraphic g("tlvgrafq", "tlvgrafq", status);
    if (!g.ok()) return;
    // The readings table: its measured flows are shown with both results
    // and measurements, settled by the first sheet of a point that has any.
    std::string save, title;
    GaugeTables tables;
    if (!wellSheetStart(g, displayName, "tlvgrafq", save, title, tables, status)) return;
    bool anyMeasured = false;
    for (int32_t k = 1; k <= ncurves; ++k) anyMeasured = anyMeasured || ranges[2 * static_cast<size_t>(k - 1)] < 5.0e37f;
    if (st.flowReadings == 0 && !tables.readings.empty() && anyMeasured) st.flowReadings = st.choice == 3 ? 1 : -1;
    const bool measured = st.flowReadings == 1 && !tables.readings.empty();
    double measuredFactor = 1.0;
    if (measured && !measuredFlowFactor(unit.factor, measuredFactor, status)) return (void)CATERR("tlvgrafq");
    g.window(times, n, v.tmin, v.tmax);
    // The value range in the flow unit: the measured ranges and the flows,
    // then the marker lines.
    float lo = 1.0e38f, hi = -1.0e38f;
    const auto shown = [&](float q) { return static_cast<float>(q * unit.factor); };
    for (int32_t k = 1; k <= ncurves; ++k) {
        const float rlo = ranges[2 * static_cast<size_t>(k - 1)], rhi = ranges[2 * static_cast<size_t>(k - 1) + 1];
        if (rlo < 5.0e37f) lo = std::min(lo, shown(rlo));
        if (rhi > -5.0e37f) hi = std::max(hi, shown(rhi));
        for (const float q : column(k))
            if (q > -5.0e37f) {  // a flow of 0 is a flow
                lo = std::min(lo, shown(q));
                hi = std::max(hi, shown(q));
            }
    }
    if (!sheetAxis(v, lo, hi, v.qmin, v.qmax, v.dq)) {
        g.close();
        return;
    }
    const std::vector<std::string> lines = {g.fileLine(), "*title: " + FIXEDTEXT::trimRight(title), g.tdim(),
                                            "*ydim: q in " + FIXEDTEXT::trimRight(unit.text)};
    if (!g.oneAxisHead(lines, {'y', v.qmin, v.qmax, v.dq}, true)) return;
    if (!g.headerTexts(v, v.qmin, v.qmax)) return;
    const double r = (static_cast<double>(v.qmax) - v.qmin) / 100.0;
    for (int32_t k = 1; k <= ncurves; ++k) {
        const int32_t c = kSheetColours[k - 1];
        const std::string name = FIXEDTEXT::fit(names[static_cast<size_t>(k - 1)], 16);
        if (!g.computedCurve(times.first(static_cast<size_t>(n)), column(k), unit.factor, c, name, v.qmax)) return;
        if (!g.markers(v, r)) return;
        if (!measured) continue;
        std::vector<GaugeReading> rows;
        if (!readingsIndex().readings(tables.readings, FIXEDTEXT::trimRight(name), true, rows, status, true))
            return (void)CATERR("tlvgrafq");
        std::vector<SheetReading> points;
        for (const GaugeReading& reading : rows)
            if (reading.timed && reading.flowed)
                points.push_back({g.at(reading.time), measuredFactor * reading.flow, reading.flowMark});
        if (!sheetReadings(g, points, c, 2, 15, 3, english ? "measured" : "gemessen", v.qmax)) return;
    }
    if (!g.fileIn(save, "gangline", displayName, v.ext)) return;
    g.output(false, v.ext, written);
}

}  // namespace HYDROGRAPH
