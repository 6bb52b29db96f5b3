// The partial-density sheets of the first component: at model cells of a
// layout-3 list and at observation wells of a layout-4 list, with the
// wells' measured densities, in the density unit of the unit table.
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
#include "toolbox/util/tlv_hydrograph.h"
#include "tlvgraf.h"

namespace HYDROGRAPH {

namespace {

// wells: the sheet of observation wells (two columns a curve, the
// measured values beside the computed ones), else of model cells.
void densitySheet(bool wells, std::string& displayName, std::span<const std::string> names,
                  std::span<const float> times, std::span<float> matrix, int32_t ncurves, int32_t n,
                  int32_t densityUnit, int32_t& written, int32_t& status) {
    // The wells flag sets the columns per curve, the routine name for errors and the default
    // titles. The densities are converted inside the caller's matrix, so a second call on the same
    // matrix would convert them twice.
    status = 0;
    const std::string routine = wells ? "tlvgrafm" : "tlvgrafn";
    SheetState& st = sheets();
    SheetValues& v = st.values;
    const bool english = INSTALL.language == 1;
    const size_t per = wells ? 2 : 1;
    // SIZE_MAX stands where the head and flow sheets pass the size of their ranges array, which a
    // density sheet does not have. column() below checks no bounds and relies on ncurves and n as
    // they are after this call.
    curveCounts(names.size(), SIZE_MAX, times.size(), matrix.size(), per, ncurves, n);
    // c counts from 1. On a wells sheet, well k has its computed values in column 2k - 1 and its
    // measured ones in column 2k: with n = 100, the columns of well 3 start at 400 and 500.
    const auto column = [&](size_t c) {
        return matrix.subspan((c - 1) * static_cast<size_t>(n), static_cast<size_t>(n));
    };
    SheetGraphic g(routine, routine, status);
    if (!g.ok()) return;
    std::string save, title;
    if (!sheetStart(g, displayName, "ganglinr", wells ? "Observation well " : "Boundary condition ",
                    wells ? "Messstelle " : "Randbedingung ", routine, save, title, status))
        return;
    // The unit and the axis text of the legend table.
    const HYDROUNITS::Unit unit = HYDROUNITS::density(std::clamp(densityUnit, 1, 6));
    const std::string unitText = FIXEDTEXT::trimRight(unit.text);
    std::string legendText, shortName, annotation;
    TLV::GEOTRANS("rh1", legendText, shortName, annotation, status);
    if (status != 0) return (void)CATERR("ganglin");
    legendText = FIXEDTEXT::trimRight(legendText);
    // A legend text that is blank or just the key rh1 counts as none, and the built-in wording in
    // the installation's language takes its place. The line is cut to 72 characters.
    const std::string ydim =
        FIXEDTEXT::trimRight(FIXEDTEXT::fit(legendText == "rh1" || legendText.empty()
                                                ? (english ? "*ydim: Partial density in " : "*ydim: Partialdichte in ") + unitText
                                                : "*ydim: " + legendText + " in " + unitText,
                                            72));
    // The densities in the unit, in place (a density of 0 is one), and
    // their range with the marker lines.
    float lo = 1.0e38f, hi = -1.0e38f;
    // Both columns of a well are converted, so the measured series also ends up in the sheet's
    // unit and widens the axis range. The test on the absolute value leaves missing markers of
    // either sign as they are.
    for (size_t c = 1; c <= per * static_cast<size_t>(ncurves); ++c)
        for (float& value : column(c))
            if (std::fabs(value) < 5.0e37f) {
                value = static_cast<float>(unit.factor * value);
                lo = std::min(lo, value);
                hi = std::max(hi, value);
            }
    // The axis limits end up in v.mig1min and v.mig1max, which the frame, the header texts and the
    // curves read below. On false the graphic is closed and nothing is output.
    if (!sheetAxis(v, lo, hi, v.mig1min, v.mig1max, v.dmig1)) {
        g.close();
        return;
    }
    // The measured values: with both shown, from the readings table, or
    // without one the measured series of the hydrograph files.
    GaugeTables tables;
    // Stays 1.0 unless the readings table is used: the measured series in matrix were converted
    // above, while the table's readings still need a factor of their own.
    double measuredFactor = 1.0;
    const bool wanted = wells && st.choice == 3;
    if (wanted) {
        if (!gaugeTables(tables, status)) return (void)CATERR(routine);
        if (!tables.readings.empty() && !measuredDensityFactor(unit.factor, measuredFactor, status))
            return (void)CATERR(routine);
    }
    g.window(times, n, v.tmin, v.tmax);
    const std::vector<std::string> lines = {g.fileLine(), "*title: " + FIXEDTEXT::trimRight(title), g.tdim(),
                                            ydim};
    if (!g.oneAxisHead(lines, {'y', v.mig1min, v.mig1max, v.dmig1}, wells)) return;
    if (!g.headerTexts(v, v.mig1min, v.mig1max)) return;
    const double r = (static_cast<double>(v.mig1max) - v.mig1min) / 100.0;
    const std::string measuredText = english ? "measured" : "gemessen";
    for (int32_t k = 1; k <= ncurves; ++k) {
        const int32_t c = kSheetColours[k - 1];
        const std::string name = FIXEDTEXT::fit(names[static_cast<size_t>(k - 1)], 16);
        const std::span<float> computed = column(per * static_cast<size_t>(k - 1) + 1);
        // The values are in the sheet's unit by now, hence the factor 1.0.
        if (!g.computedCurve(times.first(static_cast<size_t>(n)), computed, 1.0, c, name, v.mig1max)) return;
        if (wanted && tables.readings.empty()) {
            // A measured value counts only at a time for which the computed one is present too.
            const std::span<float> measured = column(2 * static_cast<size_t>(k));
            std::vector<SheetReading> points;
            for (int32_t t = 0; t < n; ++t)
                if (measured[static_cast<size_t>(t)] > -5.0e37f && computed[static_cast<size_t>(t)] > -5.0e37f)
                    points.push_back({g.x(times[static_cast<size_t>(t)]), measured[static_cast<size_t>(t)], ' '});
            if (points.size() < static_cast<size_t>(n) &&
                !sheetReadings(g, points, c, 0, 15, 1, measuredText, v.mig1max))
                return;
        }
        if (!g.markers(v, r)) return;
        if (wanted && !tables.readings.empty()) {
            // The lookup uses the name as cut to 16 characters and trimmed. A reading without a
            // time or without a density is dropped below.
            std::vector<GaugeReading> rows;
            if (!readingsIndex().readings(tables.readings, FIXEDTEXT::trimRight(name), true, rows, status, true))
                return (void)CATERR(routine);
            // A point carries the mark of the reading's first component, or a blank when the
            // reading lists none; testing for that first keeps components[0] valid.
            std::vector<SheetReading> points;
            for (const GaugeReading& reading : rows)
                if (reading.timed && reading.dense)
                    points.push_back({g.at(reading.time), measuredFactor * reading.density,
                                      reading.components.empty() ? ' ' : reading.components[0].mark});
            if (!sheetReadings(g, points, c, 0, 25, 3, measuredText, v.mig1max)) return;
        }
    }
    if (!g.fileIn(save, "ganglinr", displayName, v.ext)) return;
    g.output(false, v.ext, written);
}

}  // namespace

// densities holds one column of n values per curve and comes back converted to the density unit.
void TLVGRAFN(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<float> densities, int32_t ncurves, int32_t n, int32_t timeUnit, int32_t densityUnit,
              int32_t& written, int32_t& status) {
    (void)timeUnit;  // always the calendar axis
    densitySheet(false, displayName, names, times, densities, ncurves, n, densityUnit, written, status);
}

// matrix holds two columns per well, computed then measured, and both come back converted to the
// density unit.
void TLVGRAFM(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<float> matrix, int32_t ncurves, int32_t n, int32_t timeUnit, int32_t densityUnit,
              int32_t& written, int32_t& status) {
    (void)timeUnit;  // always the calendar axis
    densitySheet(true, displayName, names, times, matrix, ncurves, n, densityUnit, written, status);
}

}  // namespace HYDROGRAPH
