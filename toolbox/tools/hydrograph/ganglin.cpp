// The generic graph of several series of one run: heads, volume flows or
// partial densities of the objects a hydrograph menu picked, one curve and
// one legend entry per object.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/gangline_layout.h"
#include "foundation/formats/hydrograph_units.h"
#include "inpgang.h"
#include "foundation/base/routine.h"
#include "foundation/base/subsystem.h"
#include "timegraph.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_hydrograph.h"

namespace HYDROGRAPH {

namespace {

// Pens and line types of the curves; a curve beyond the table would take
// them again from the start, but a graph holds at most kMostCurves.
constexpr std::array<int32_t, kMostCurves> kPens = {1, 2, 6, 7, 1, 2, 6, 7};
constexpr std::array<int32_t, kMostCurves> kLineTypes = {1, 1, 1, 1, 2, 2, 2, 2};

bool flowKind(int32_t kind) {
    return kind >= 1 && kind <= 6;
}

// A hundredth of a day: the header texts and legend samples stand this far
// inside the first and the last output time.
constexpr double kInset = 864.0;

}  // namespace

bool& depthAxis() {
    static bool depth = false;
    return depth;
}

ValueUnit valueUnit(int32_t kind, float headOffset) {
    if (kind <= 0) return {headOffset == 0.0f ? "m NHN" : "m HN", 1.0};
    if (kind <= 6) {
        const HYDROUNITS::Unit u = HYDROUNITS::flow(kind);
        return {std::string(u.text), u.factor};
    }
    const HYDROUNITS::Unit u = HYDROUNITS::density(std::min(kind - 6, 6));
    return {std::string(u.text), u.factor};
}

Curve genericCurve(const TimeAxis& axis, std::span<const float> times, std::span<const float> column, int32_t n,
                   int32_t kind, float headOffset, int32_t& status) {
    Curve c;
    const double factor = valueUnit(kind, headOffset).factor;
    for (int32_t j = 0; j < n; ++j) {
        const float stored = column[static_cast<size_t>(j)];
        if (!(stored > -5.0e37f)) continue;
        const double v = kind <= 0 ? static_cast<double>(stored - headOffset) : static_cast<double>(stored);
        const bool step = flowKind(kind) && !c.x.empty() && (std::bit_cast<uint32_t>(stored) & 1u) != 0;
        if (c.x.size() + (step ? 2 : 1) > static_cast<size_t>(kMostPoints)) {
            CatValues none;
            CATMESS("DEDADUR", 40, none, status);
            if (status == 0) status = 4;
            return {};
        }
        // A flagged flow held over the interval that ends at its time: the
        // previous time with the new value first.
        if (step) {
            c.x.push_back(c.x.back());
            c.y.push_back(v * factor);
        }
        c.x.push_back(axis.x(times[static_cast<size_t>(j)]));
        c.y.push_back(v * factor);
    }
    return c;
}

namespace {

// The comparison run's series of the object of a curve for the value kind
// (heads, flows, the first component's densities); false after a failure
// of the comparison input (status set), empty when the run lacks it.
bool comparisonSeries(const ComparisonRun& other, std::string_view name, int32_t kind, std::vector<float>& times,
                      std::vector<float>& values, int32_t& status) {
    times.clear();
    values.clear();
    ComparisonSeries& c = comparison();
    c.component = kind >= 7 ? 1 : 0;
    INPGANGC(other.path, other.objectKind, name, status);
    if (status != 0) return false;
    if (c.found == 0) return true;
    times = c.time;
    values = kind <= 0 ? c.val1 : kind <= 6 ? c.val2 : c.val3;
    values.resize(times.size(), GANGLINE::noValue());
    return true;
}

// The runs of a curve over its output times, broken where a value is
// missing (a 0 is a value), with the flows' steps: the curve of one run in
// a graph of two.
std::vector<Curve> brokenCurves(const TimeAxis& axis, std::span<const float> times, std::span<const float> column,
                                int32_t n, int32_t kind, float headOffset, int32_t& status) {
    std::vector<Curve> runs;
    int32_t start = 0;
    while (start < n) {
        while (start < n && !(column[static_cast<size_t>(start)] > -5.0e37f)) ++start;
        int32_t end = start;
        while (end < n && column[static_cast<size_t>(end)] > -5.0e37f) ++end;
        if (end - start >= 2) {
            runs.push_back(genericCurve(axis, times.subspan(static_cast<size_t>(start)),
                                        column.subspan(static_cast<size_t>(start)), end - start, kind, headOffset,
                                        status));
            if (status != 0) return {};
        }
        start = end;
    }
    return runs;
}

}  // namespace

void GANGLINC(std::span<const std::string> names, std::span<const float> times, std::span<const float> values,
              int32_t n, int32_t count, int32_t kind, int32_t timeUnit, float headOffset, const ComparisonRun& other,
              int32_t& status) {
    GANGLIN(names, times, values, n, count, kind, timeUnit, headOffset, status, 1, &other);
}

void GANGLIN(std::span<const std::string> names, std::span<const float> times, std::span<const float> values,
             int32_t n, int32_t count, int32_t kind, int32_t timeUnit, float headOffset, int32_t& status,
             int32_t component, const ComparisonRun* other) {
    status = 0;
    const char* routine = other != nullptr ? "ganglinc" : "ganglin";
    if (count > kMostCurves) {
        CatValues v;
        CATMESS("DEDADUR", 130, v.i(count), status);
        if (status == 0) status = 4;
        return CATERR(routine);
    }
    count = std::min(count, static_cast<int32_t>(names.size()));
    n = std::min(n, static_cast<int32_t>(times.size()));
    if (count >= 1 && n >= 1) n = std::min(n, static_cast<int32_t>(values.size() / static_cast<size_t>(count)));
    TimeGraph g(routine, status);
    if (!g.ok()) return;
    if (count < 1 || n < 1) return g.noValues();
    const std::string first = FIXEDTEXT::fit(names[0], 16);
    g.folderKey(std::string(ARR::geosav));
    if (!g.name(first, "", kind <= 6 ? "gangline" : "ganglinr", 16, 0, kNoLabels)) return;
    // The time range: first and last output time, on a calendar axis the
    // earliest and latest valid one.
    float t0 = times[0], t1 = times[static_cast<size_t>(n - 1)];
    if (timeUnit >= 6) {
        t0 = 1.0e38f;
        t1 = -1.0e38f;
        for (int32_t j = 0; j < n; ++j) {
            const float t = times[static_cast<size_t>(j)];
            if (!(t > -5.0e37f)) continue;
            t0 = std::min(t0, t);
            t1 = std::max(t1, t);
        }
        if (!(t1 > -5.0e37f)) return g.noValues();
    }
    g.axis(t0, t1, timeUnit);
    // The value range over the present values, heads less the offset.
    const ValueUnit unit = valueUnit(kind, headOffset);
    double vMin = 1.0e38, vMax = -1.0e38;
    for (int32_t u = 0; u < count; ++u) {
        for (int32_t j = 0; j < n; ++j) {
            const float v = values[static_cast<size_t>(u) * static_cast<size_t>(n) + static_cast<size_t>(j)];
            if (!(v > -1.0e35f)) continue;
            const double w = (kind <= 0 ? static_cast<double>(v - headOffset) : static_cast<double>(v)) * unit.factor;
            vMin = std::min(vMin, w);
            vMax = std::max(vMax, w);
        }
    }
    // The comparison run's series of every curve widen the range.
    std::vector<std::vector<float>> otherTimes(static_cast<size_t>(count)), otherValues(static_cast<size_t>(count));
    if (other != nullptr) {
        for (int32_t u = 0; u < count; ++u) {
            auto& t2 = otherTimes[static_cast<size_t>(u)];
            auto& v2 = otherValues[static_cast<size_t>(u)];
            const std::string& key = static_cast<size_t>(u) < other->keys.size() ? other->keys[static_cast<size_t>(u)]
                                                                                 : names[static_cast<size_t>(u)];
            if (!comparisonSeries(*other, key, kind, t2, v2, status)) return CATERR(routine);
            for (const float v : v2) {
                if (!(v > -1.0e35f)) continue;
                const double w = (kind <= 0 ? static_cast<double>(v - headOffset) : static_cast<double>(v)) * unit.factor;
                vMin = std::min(vMin, w);
                vMax = std::max(vMax, w);
            }
        }
    }
    if (vMax < -5.0e37 || ((other != nullptr ? kind >= 7 : kind >= 5) && vMax == 0.0)) return g.noValues();
    // The value axis's text, in the 32 characters of its header line.
    std::string axisText;
    if (kind <= 0) {
        axisText = depthAxis() ? "Tiefe in m" : "h in " + unit.text;
    } else if (kind <= 6) {
        axisText = "Q in " + unit.text;
    } else {
        std::string legend, shortName, annotation;
        const std::string key = "rh" + std::string(1, "123456789abcdef"[std::clamp(component, 1, 15) - 1]);
        TLV::GEOTRANS(key, legend, shortName, annotation, status);
        if (status != 0) return CATERR(routine);
        const std::string substance = FIXEDTEXT::trimRight(legend);
        axisText = substance == key || substance.empty() ? unit.text : substance + " in " + unit.text;
    }
    axisText = FIXEDTEXT::trimRight(axisText.substr(0, std::min<size_t>(axisText.size(), 32 - 7)));
    // The frame: the value range widened to round limits, as the engine's
    // graphs lay it, so that a curve at the range's end (a constant series
    // above all) lies inside the limits a save confirms.
    float lo = static_cast<float>(vMin), hi = static_cast<float>(vMax), step = 0.0f;
    TLV::GEOSCA(lo, hi, step);
    if (!(hi > lo)) {
        const float d = hi != 0.0f ? std::fabs(hi) * 0.1f : 1.0f;
        lo -= d;
        hi += d;
    }
    if (!g.frames(axisText, lo, hi)) return;
    // The header texts of the renaming table's entry "header".
    std::string header1, shortName, header2;
    TLV::GEOTRANS("header", header1, shortName, header2, status);
    if (status != 0) return CATERR(routine);
    if (FIXEDTEXT::trimRight(header1) == "header") header1.clear();
    const TimeAxis& axis = g.axis();
    const double x1 = axis.dates ? axis.x0 + kInset : axis.x(static_cast<float>(static_cast<double>(t0) + kInset));
    const double x2 = axis.dates ? axis.x1 - kInset : axis.x(static_cast<float>(static_cast<double>(t1) - kInset));
    const std::array<double, 2> xs = {x1, x2};
    bool texts = false;
    if (!FIXEDTEXT::isBlank(header1)) {
        const std::array<double, 1> ax = {axis.x0}, ay = {vMin};
        const std::array<double, 2> ys = {vMax - 0.01, vMax - 0.01};
        if (!g.element(ax, ay, 1, 0, 0, 0, " ") || !g.tag('t') ||
            !g.element(xs, ys, 1, 1, 1, 3, FIXEDTEXT::fit(header1, 32)))
            return;
        texts = true;
    }
    if (!FIXEDTEXT::isBlank(header2)) {
        const std::array<double, 2> ys = {vMax - 0.01, vMax - 0.01};
        if (!g.tag('t') || !g.element(xs, ys, 1, 1, 1, 3, FIXEDTEXT::fit(header2, 32))) return;
        texts = true;
    }
    if (texts && !g.tag('y')) return;
    // One curve and one legend entry per series.
    for (int32_t u = 0; u < count; ++u) {
        const std::span<const float> column =
            values.subspan(static_cast<size_t>(u) * static_cast<size_t>(n), static_cast<size_t>(n));
        const std::string& full = names[static_cast<size_t>(u)];
        if (other == nullptr) {
            const Curve c = genericCurve(axis, times, column, n, kind, headOffset, status);
            if (status != 0) return CATERR(routine);
            if (c.x.size() < 2) continue;
            const size_t k = static_cast<size_t>(u) % kPens.size();
            if (!g.curve(c.x, c.y, kPens[k], kLineTypes[k])) return;
            const std::string name = FIXEDTEXT::trimRight(full.substr(0, std::min<size_t>(13, full.size())));
            if (!g.legendEntry(x1, x2, vMax - 0.1, kPens[k], kLineTypes[k], name)) return;
            continue;
        }
        // Two runs: the current run solid in pen u, the comparison run
        // dashed in the same pen, both broken at missing values.
        const int32_t pen = u % kMostCurves + 1;
        const std::vector<Curve> runs = brokenCurves(axis, times, column, n, kind, headOffset, status);
        if (status != 0) return CATERR(routine);
        for (const Curve& c : runs)
            if (!g.element(c.x, c.y, 1, pen, 1, 0, " ")) return;
        if (!runs.empty() && !g.legendEntry(x1, x2, vMax - 0.1, pen, 1, FIXEDTEXT::trimRight(full))) return;
        const auto& t2 = otherTimes[static_cast<size_t>(u)];
        const auto& v2 = otherValues[static_cast<size_t>(u)];
        if (t2.empty()) continue;
        const std::vector<Curve> dashed =
            brokenCurves(axis, t2, v2, static_cast<int32_t>(t2.size()), kind, headOffset, status);
        if (status != 0) return CATERR(routine);
        for (const Curve& c : dashed)
            if (!g.element(c.x, c.y, 3, pen, 2, 0, " ")) return;
        if (!g.legendEntry(x1, x2, vMax - 0.1, pen, 2, FIXEDTEXT::trimRight(other->name))) return;
    }
    g.show();
}

}  // namespace HYDROGRAPH

VELDRA_SUBSYSTEM(toolbox_hydrograph_depth_axis, [] { HYDROGRAPH::depthAxis() = false; })
