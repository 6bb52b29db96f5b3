// The head sheet of up to eight curves: computed heads, measured heads
// (from the curve matrix or the project's readings table), marker lines
// and, for one curve, the filter range of the observation well.
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "measured.h"
#include "foundation/base/routine.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_axis.h"
#include "tlvgraf.h"

namespace HYDROGRAPH {

namespace {

constexpr std::array<int32_t, 8> kCurveColours = {1, 2, 6, 7, 3, 4, 8, 89};

}  // namespace

void TLVGRAFG(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<float> matrix, int32_t ncurves, int32_t n, int32_t timeUnit, float offset, int32_t& written,
              int32_t& status) {
    (void)timeUnit;  // always the calendar axis from 01.01.2000
    status = 0;
    SheetState& st = sheets();
    SheetValues& v = st.values;
    const bool english = INSTALL.language == 1;
    curveCounts(names.size(), SIZE_MAX, times.size(), matrix.size(), 2, ncurves, n);
    const auto at = [&](int32_t t, int32_t column) -> float& {
        return matrix[static_cast<size_t>(column - 1) * static_cast<size_t>(n) + static_cast<size_t>(t)];
    };
    // The graphic block and the scratch block.
    SheetGraphic g("tlvgrafg", "tlvgrafg", status);
    if (!g.ok()) return;
    // The display name as a file name, the sheet file and the title; the
    // readings table and the drawing mode, once per batch.
    std::string save, title;
    GaugeTables tables;
    if (!wellSheetStart(g, displayName, "tlvgrafg", save, title, tables, status)) return;
    const bool table = !tables.readings.empty();
    if (st.headMode == 0) {
        bool measured = false;
        for (int32_t k = 1; k <= ncurves && !measured; ++k)
            for (int32_t t = 0; t < n && !measured; ++t) measured = at(t, 2 * k) > -5.0e37f;
        st.headMode = measured ? st.choice : 1;
        // An unanswered question draws no curve at all (0 and -1 are kept
        // apart from "not settled" by the sign of the stored mode).
        if (st.headMode == 0) st.headMode = -2;
    }
    const int32_t mode = st.headMode;
    const bool computed = mode == 1 || mode == 3, measuredShown = mode == 2 || mode == 3;
    // The time window.
    g.window(times, n, v.tmin, v.tmax);
    // The offset and the value range (a head of 0, at sea level, is a head).
    float lo = 1.0e38f, hi = -1.0e38f;
    for (int32_t k = 1; k <= 2 * ncurves; ++k)
        for (int32_t t = 0; t < n; ++t) {
            float& value = at(t, k);
            if (value > -5000.0f) {
                value -= offset;
                lo = std::min(lo, value);
                hi = std::max(hi, value);
            }
        }
    for (size_t m = 0; m < 3; ++m) {
        if (v.wert[m] != 0.0f) {
            lo = std::min(lo, v.wert[m]);
            hi = std::max(hi, v.wert[m]);
        }
        if (!FIXEDTEXT::isBlank(v.texu[m]) && lo == v.wert[m]) lo -= 0.5f;
        if (!FIXEDTEXT::isBlank(v.texo[m]) && hi == v.wert[m]) hi += 0.5f;
    }
    // Whole metres of the reduced heads: the offset is already taken off
    // above, so the axis is not moved by it a second and third time (which
    // put the curves of any offset but 0 outside the frame).
    if (lo < 5.0e37f) headLimits(lo, hi, 0.0f, lo, hi);
    // No value at all: no sheet.
    if (hi < -5.0e37f) {
        g.close();
        return;
    }
    // The value axis.
    if (!scaledAxis(lo, hi, v.hmin, v.hmax, v.dh)) {
        g.close();
        return;
    }
    openAxis(v.hmin, v.hmax);
    // The comment lines.
    const std::string file = FIXEDTEXT::trimRight(g.file());
    const size_t cut = file.find_last_of(INSTALL.pathSeparator);
    const std::vector<std::string> lines = {
        "*file: " + (file.size() > 64 && cut != std::string::npos ? file.substr(cut + 1) : file),
        "*title: " + FIXEDTEXT::trimRight(title), g.tdim(),
        std::string("*ydim: h in ") + (offset == 0.0f ? "m NHN" : "m HN ")};
    // Frames twice, then the header texts.
    const std::vector<SheetAxis> axes = {{'y', v.hmin, v.hmax, v.dh}};
    if (!g.frames(lines, axes)) return;
    if (!g.frames({lines[0], lines[1], lines[2]}, {})) return;
    if (!g.tag('y')) return;
    {
        const std::array<double, 5> x = {g.t1(), g.t2(), g.t2(), g.t1(), g.t1()};
        const std::array<double, 5> y = {v.hmin, v.hmin, v.hmax, v.hmax, v.hmin};
        if (!g.element(1, -1.0e38f, 0, 0, 0, " ", x, y)) return;
    }
    const std::array<double, 2> topX = {g.t1() + g.span(864.0), g.t2() - g.span(864.0)};
    const std::array<double, 2> topY = {v.hmax - 0.1, v.hmax - 0.1};
    if (!FIXEDTEXT::isBlank(v.header1) || !FIXEDTEXT::isBlank(v.header2)) {
        const std::array<double, 1> ax = {g.t1() + g.span(864.0)}, ay = {v.hmin + 0.1};
        if (!g.element(1, -1.0e38f, 0, 0, 0, " ", ax, ay) || !g.tag('t')) return;
        for (const std::string* h : {&v.header1, &v.header2})
            if (!FIXEDTEXT::isBlank(*h) && !g.element(1, -1.0e38f, 1, 1, 3, FIXEDTEXT::trimRight(*h), topX, topY))
                return;
        if (!g.tag('y')) return;
    }
    // The curves.
    const double r = (static_cast<double>(v.hmax) - v.hmin) / 100.0;
    for (int32_t k = 1; k <= ncurves; ++k) {
        const int32_t c = kCurveColours[static_cast<size_t>(k - 1)];
        const std::string curveName = FIXEDTEXT::fit(names[static_cast<size_t>(k - 1)], 16);
        if (computed) {
            SheetGraphic::Curve curve(g, 3, c, 1);
            for (int32_t t = 0; t < n; ++t) {
                const float value = at(t, 2 * k - 1);
                const bool ok = value > -5.0e37f ? curve.add(g.x(times[static_cast<size_t>(t)]), value) : curve.gap();
                if (!ok) return;
            }
            if (!curve.finish()) return;
            if (!g.tag('r') || !g.element(3, -1.0e38f, c, 1, 0, FIXEDTEXT::trimRight(curveName), topX, topY) ||
                !g.tag('y'))
                return;
        }
        if (measuredShown && !table) {
            std::vector<double> px, py;
            for (int32_t t = 0; t < n; ++t)
                if (at(t, 2 * k) > -5.0e37f && at(t, 2 * k - 1) > -5.0e37f) {
                    px.push_back(g.x(times[static_cast<size_t>(t)]));
                    py.push_back(at(t, 2 * k));
                }
            if (!px.empty() && px.size() < static_cast<size_t>(n)) {
                if (px.size() > static_cast<size_t>(kSheetPoints)) {
                    px.resize(static_cast<size_t>(kSheetPoints));
                    py.resize(static_cast<size_t>(kSheetPoints));
                }
                if (!g.element(1, -1.0e38f, c, 15, 2, " ", px, py) || !g.tag('r') ||
                    !g.element(1, -1.0e38f, c, 15, 2, english ? "measured" : "gemessen", topX, topY) || !g.tag('y'))
                    return;
            }
        }
        if (!g.markers(v, r)) return;
        if (measuredShown && table) {
            // The readings of the well by the table's field names; a head
            // of 0 is a reading, a blank head none.
            std::vector<GaugeReading> readings;
            if (!readingsIndex().readings(tables.readings, FIXEDTEXT::trimRight(curveName), true, readings, status))
                return (void)CATERR("tlvgrafg");
            std::vector<double> px, py;
            for (const GaugeReading& reading : readings) {
                if (!reading.timed || !reading.headed) continue;
                const double x = g.at(reading.time);
                const std::array<double, 1> mx = {x}, my = {reading.head};
                if (reading.mark != ' ') {
                    if (!g.element(1, -1.0e38f, c, 15, 2, std::string(1, reading.mark), mx, my)) return;
                    continue;
                }
                px.push_back(x);
                py.push_back(reading.head);
            }
            if (!px.empty()) {
                // A well of more readings than a curve holds is drawn in
                // pieces that meet at their ends.
                for (size_t from = 0; from < px.size(); from += static_cast<size_t>(kSheetPoints - 1)) {
                    const size_t count = std::min(px.size() - from, static_cast<size_t>(kSheetPoints));
                    const std::span<const double> sx(px.data() + from, count), sy(py.data() + from, count);
                    if (!g.element(1, -1.0e38f, c, 2, 0, " ", sx, sy) || !g.element(1, -1.0e38f, c, 15, 2, " ", sx, sy))
                        return;
                    if (from + count >= px.size()) break;
                }
                if (!g.tag('r') ||
                    !g.element(3, -1.0e38f, c, 15, 2, FIXEDTEXT::fit(english ? "measured" : "gemessen", 32), topX,
                               topY) ||
                    !g.tag('y'))
                    return;
            }
            if (ncurves == 1 && !filterBar(g, tables.master, curveName, v.hmin, v.hmax, "tlvgrafg", status)) return;
        }
    }
    // The output.
    // The output name carries the chosen extension.
    if (!g.fileIn(save, "gangline", displayName, v.ext)) return;
    g.output(false, v.ext, written);
}

}  // namespace HYDROGRAPH
