// The graph writers of observation wells with their measured readings:
// group flows (GEOGRAFG), well flows (GEOGRAFQ), heads with protection
// targets (GEOGRAFP) and partial densities of one component (GEOGRAFN).
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "hydrograph_graphics.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/model_time.h"
#include "foundation/base/routine.h"

namespace {

// Values at or below this limit count as missing. The fillers used here, -1.0e38, lie below it, so
// a test with > kMissing sorts them out without comparing floats for equality.
constexpr float kMissing = -5.0e37f;

enum class Variant { Groups, Flows, Heads, Densities };

// What one writer call draws.
struct Graph {
    Variant variant;
    const char* name;                      // the writer's name for the traceback
    std::string_view file;
    std::span<const WellCurve> curves;
    std::span<const int32_t> columns;      // groups: each curve's column of the group flow table
    std::span<const float> groupFlows;     // groups: G flows per output time
    int32_t G = 0;
    const WellSeries* series = nullptr;    // the wells' series (flows, heads or densities)
    int32_t component = 1;
    int32_t T = 0;
    double factor = 1.0;                   // unit factor of the values
    std::string yLine;
};

// The drawn value of curve j at output time t, and the second value that
// widens the range (a missing value when there is none).
float drawn(const Graph& g, size_t j, int32_t t) {
    // The index j counts from 0, while wells, columns and times count from 1.
    const WellCurve& c = g.curves[j];
    if (g.variant == Variant::Groups) {
        // A curve without a column gets 0, which the range check below rejects before the index is
        // used. With G = 4, column 2 at time 3 is element 1 + 4 * 2 = 9.
        const int32_t column = j < g.columns.size() ? g.columns[j] : 0;
        const size_t at = static_cast<size_t>(column - 1) + static_cast<size_t>(g.G) * static_cast<size_t>(t - 1);
        return column >= 1 && column <= g.G && at < g.groupFlows.size() ? g.groupFlows[at] : -1.0e38f;
    }
    if (c.well < 1 || c.well > g.series->wells) return -1.0e38f;
    return g.series->at(c.well, 1, g.component, t);
}

// Returns a pointer into the series instead of a value because draw corrects shifted heads in
// place through it. A null pointer means that there is no second value.
float* second(const Graph& g, size_t j, int32_t t) {
    const WellCurve& c = g.curves[j];
    if (g.series == nullptr || c.well < 1 || c.well > g.series->wells || g.series->values.empty()) return nullptr;
    return &g.series->at(c.well, 2, g.component, t);
}

// The attributes of curve j (0-based).
int32_t firstAttribute(const Graph& g, size_t j) {
    // The four group colours repeat after four curves, and secondAttribute changes from 1 to 2
    // there, so eight groups still differ in the pair. The eight well entries differ by
    // themselves, and their second attribute stays 1.
    static constexpr std::array<int32_t, 8> kGroups = {1, 2, 3, 4, 1, 2, 3, 4};
    static constexpr std::array<int32_t, 8> kWells = {1, 2, 6, 7, 4, 3, 8, 89};
    return g.variant == Variant::Groups ? kGroups[j % 8] : kWells[j % 8];
}
int32_t secondAttribute(const Graph& g, size_t j) {
    return g.variant == Variant::Groups ? (j % 8 < 4 ? 1 : 2) : 1;
}

// Whether a reading's flag keeps it in the measured line.
bool plain(const Graph& g, char flag) {
    // Flow readings may carry a '0' as well as a blank and still count as ordinary; for heads and
    // densities a blank alone does.
    if (g.variant == Variant::Groups || g.variant == Variant::Flows) return flag == ' ' || flag == '0';
    return flag == ' ';
}

// The readings of well k: times, values and flags; false after a failed
// read of the reading times or densities.
bool readings(const Graph& g, int32_t k, std::vector<float>& times, std::vector<float>& values, std::string& flags,
              int32_t& status) {
    // Clearing first matters because draw reuses the same vectors for each curve: an early return
    // must not leave the readings of the well before. Leaving with true and empty vectors means
    // that the well has none to draw.
    times.clear();
    values.clear();
    flags.clear();
    if (k < 1) return true;
    const bool flows = g.variant == Variant::Groups || g.variant == Variant::Flows;
    if (flows) {
        // Discharges are optional per well; without them the reading times are not even fetched.
        if (!MESSSTELLEN::PEGBEW.allocated || static_cast<size_t>(k) > MESSSTELLEN::PEGBEW.record.size()) return true;
        if (!MESSSTELLEN::PEGBEW.record[static_cast<size_t>(k - 1)].discharges) return true;
    }
    if (!MESSSTELLEN::MESSORT.allocated || static_cast<size_t>(k) > MESSSTELLEN::MESSORT.record.size()) return true;
    const MESSSTELLEN::T_MESSORT& place = MESSSTELLEN::MESSORT.record[static_cast<size_t>(k - 1)];
    const int32_t m = place.count;
    // The readings of a well lie one after another in the common arrays, from first to first +
    // count - 1: first = 11 and count = 4 gives 11 to 14.
    if (m < 1 || place.first < 1) return true;
    times.resize(static_cast<size_t>(m));
    MEMRR1(MEMORYMOD::required(ARR::geopst, status), times, place.first, place.first + m - 1, status);
    if (status != 0) return false;
    // Every reading starts as missing with a blank flag, so one that the record has no value for
    // is passed over later by draw.
    values.assign(static_cast<size_t>(m), -1.0e38f);
    flags.assign(static_cast<size_t>(m), ' ');
    if (g.variant == Variant::Densities) {
        // Densities come from the store, one column per component; heads and discharges come from
        // the well's record below.
        MEMRR2(MEMORYMOD::required(ARR::geogfw, status), values, place.first, place.first + m - 1, g.component,
               g.component, status);
        if (status != 0) return false;
    }
    if (MESSSTELLEN::PEGBEW.allocated && static_cast<size_t>(k) <= MESSSTELLEN::PEGBEW.record.size()) {
        const MESSSTELLEN::T_PEGBEW& r = MESSSTELLEN::PEGBEW.record[static_cast<size_t>(k - 1)];
        for (size_t i = 0; i < static_cast<size_t>(m); ++i) {
            if (flows) {
                if (r.discharges && i < r.discharges->size()) values[i] = (*r.discharges)[i];
                if (r.dischargeValuations && i < r.dischargeValuations->size()) flags[i] = (*r.dischargeValuations)[i];
            } else if (g.variant == Variant::Heads) {
                if (r.heads && i < r.heads->size()) values[i] = (*r.heads)[i];
                if (r.headValuations && i < r.headValuations->size()) flags[i] = (*r.headValuations)[i];
            } else if (r.componentValuations) {
                // The flags run over the readings first, then over the components: with m = 4,
                // reading i = 1 of component 3 is element 1 + 4 * 2 = 9.
                const size_t at = i + static_cast<size_t>(m) * static_cast<size_t>(g.component - 1);
                if (at < r.componentValuations->size()) flags[i] = (*r.componentValuations)[at];
            }
        }
    }
    return true;
}

// Works in two passes: the first finds the common value range of all curves, which fixes the axes,
// the second writes curve after curve with its legend entry and readings. The spans x and y are
// work space whose first T elements are overwritten.
void draw(const Graph& g, std::span<const float> outputTimes, std::span<double> x, std::span<double> y, bool& written,
          int32_t& status) {
    status = 0;
    written = false;
    // The shortest of the arrays limits the number of times, so that the loops below can index all
    // of them without further checks.
    const int32_t T = std::min({g.T, static_cast<int32_t>(outputTimes.size()), static_cast<int32_t>(x.size()),
                                static_cast<int32_t>(y.size())});
    if (T < 1 || g.curves.empty()) return;
    const bool heads = g.variant == Variant::Heads;
    // 2. The value range.
    float lo = 1.0e38f, hi = -1.0e38f;
    // Starting from lo = 1.0e38 and hi = -1.0e38, the first counted value sets both ends.
    auto count = [&](float v) {
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    };
    for (int32_t t = 1; t <= T; ++t)
        for (size_t j = 0; j < g.curves.size(); ++j) {
            float v = drawn(g, j, t);
            // A head of exactly 0 is treated as no value, here and again when the curve is drawn;
            // a flow or density of 0 is a real value.
            if (v > kMissing && !(heads && v == 0.0f)) {
                // Tiny group flows, such as 3.0e-7, count as 0 so that they do not open a range of
                // their own around zero.
                if (g.variant == Variant::Groups && std::fabs(v) < 1.0e-6f) v = 0.0f;
                count(v);
            }
            if (float* s = second(g, j, t)) {
                // A second head below -5000 carries a shift of -10000, which is taken off here:
                // -9950 becomes 50. The corrected value is written back into the series, so
                // whoever uses it afterwards sees 50.
                if (heads && *s < -5000.0f && *s > kMissing) *s += 10000.0f;
                if (*s > kMissing && !(heads && *s == 0.0f)) count(*s);
            }
        }
    // If nothing was counted, hi still has its start value; no graph is begun and written stays
    // false.
    if (hi <= kMissing) return;
    // 3. Scaled and widened.
    lo = static_cast<float>(lo * g.factor);
    // The range is scaled with the same factor as the curves and readings below, otherwise they
    // would not fit the axis.
    hi = static_cast<float>(hi * g.factor);
    if (heads) GRAPHFILES::roundHeads(lo, hi);
    float step = 0.0f;
    if (g.variant == Variant::Densities) {
        float step2 = 0.0f, lo2 = 0.0f, hi2 = 0.0f;
        // The range goes in as copies, because lo and hi are outputs of the same call. Densities
        // pass it for both axes that GEOSCAD scales and use the first result.
        const float a = lo, b = hi;
        GEOSCAD(a, b, a, b, lo, hi, lo2, hi2, step, step2);
    } else {
        GEOSCA(lo, hi, step);
    }
    // 4. and 5. Header lines, axis and range.
    const GRAPHFILES::TimeAxis axis = GRAPHFILES::timeAxis(outputTimes[0], outputTimes[static_cast<size_t>(T - 1)],
                                                           MODEL_TIME.timeUnit);
    const std::array<std::string, 2> lines = {axis.line, g.yLine};
    GRAPHFILES::headerLines(lines);
    GRAPHFILES::Writer w(g.file, g.name, status);
    // The frame has to be drawn before any curve; written turns true after it succeeded.
    if (!w.axis('y') || !w.rectangle(axis.x0, axis.x1, lo, hi)) return;
    written = true;
    // The legend inset.
    const bool densities = g.variant == Variant::Densities;
    // The inset d keeps the legend line off the left and right edge. It depends on the unit of the
    // x axis, which is much finer when the axis shows dates.
    const double d = densities ? 0.1 : (axis.dates ? 864.0 : 0.0), e = 0.1;
    const std::array<double, 2> lx = {axis.x0 + d, axis.x1 - d}, ly = {hi - e, hi - e};
    const std::span<double> xs = x.first(static_cast<size_t>(T)), ys = y.first(static_cast<size_t>(T));
    std::vector<char> valid(static_cast<size_t>(T));
    // The x values are the same for all curves and are worked out once; the y values are refilled
    // for each curve.
    for (int32_t t = 1; t <= T; ++t) xs[static_cast<size_t>(t - 1)] = axis.x(outputTimes[static_cast<size_t>(t - 1)]);
    std::vector<float> times, values;
    std::string flags;
    std::vector<double> mx, my;
    const std::string measured = FIXEDTEXT::fit(INSTALL.language == 1 ? "measured" : "gemessen", 72);
    for (size_t j = 0; j < g.curves.size(); ++j) {
        const int32_t a1 = firstAttribute(g, j), a2 = secondAttribute(g, j);
        // 1. The pieces of the curve.
        for (int32_t t = 1; t <= T; ++t) {
            const float v = drawn(g, j, t);
            // Marks the times that pieces may join. The y value of a missing time is stored too,
            // but its mark keeps it out, so the curve breaks there instead of running down to the
            // filler.
            valid[static_cast<size_t>(t - 1)] = v > kMissing && !(heads && v == 0.0f);
            ys[static_cast<size_t>(t - 1)] = v * g.factor;
        }
        if (!w.pieces(xs, ys, valid, 3, a1, a2)) return;
        // 2. Its legend entry.
        if (!w.axis('r') || !w.line(lx, ly, 3, a1, a2, FIXEDTEXT::fit(g.curves[j].name, 21)) || !w.axis('y')) return;
        // 3. The readings of its well.
        const int32_t k = g.curves[j].well;
        // In head graphs a well without readings can have a protection target in the value of its
        // record. Wells with at least one reading go on to the measured line instead.
        const bool target = heads && k >= 1 && MESSSTELLEN::MESSORT.allocated &&
                            static_cast<size_t>(k) <= MESSSTELLEN::MESSORT.record.size() &&
                            MESSSTELLEN::MESSORT.record[static_cast<size_t>(k - 1)].count < 1;
        if (target) {
            // 5. A protection target of a well without readings.
            const float p = MESSSTELLEN::MESSORT.record[static_cast<size_t>(k - 1)].value;
            if (p > kMissing) {
                // The target is level, so two points with the same height are enough; the second
                // call adds its label.
                const std::array<double, 2> py = {p, p};
                if (!w.line(lx, py, 3, a1, 2) || !w.line(lx, py, -1, a1, 1, "Schutzziel", 3)) return;
            }
            // Such a well has no readings to look for, so the rest of the loop is skipped.
            continue;
        }
        if (!readings(g, k, times, values, flags, status)) return (void)CATERR(g.name);
        // A flow graph with a single curve gives its readings an attribute of their own to set
        // them off; with several curves they take that of their curve, so that it stays clear
        // which belongs to which.
        const int32_t markAttribute =
            (g.variant == Variant::Groups || g.variant == Variant::Flows) && g.curves.size() == 1 ? 21 : a1;
        mx.clear();
        my.clear();
        for (size_t i = 0; i < values.size(); ++i) {
            // Missing readings are left out, and the line then joins the neighbours on both sides.
            if (values[i] <= kMissing) continue;
            const double px = axis.x(times[i]), py = values[i] * g.factor;
            const char flag = flags[i];
            // A flagged reading is drawn alone, with its flag as the mark, and does not enter the
            // measured line.
            if (!plain(g, flag)) {
                const std::array<double, 1> fx = {px}, fy = {py};
                if (!w.line(fx, fy, 1, markAttribute, 15, std::string(1, flag), 2)) return;
                // The exception is a density flagged '<': it shows its flag and stays in the line
                // as well.
                if (!(densities && flag == '<')) continue;
            }
            mx.push_back(px);
            my.push_back(py);
        }
        // If all readings were missing or flagged, there is neither a line nor a legend entry.
        if (mx.empty()) continue;
        // 4. The measured line, its marks and legend entry.
        if (!w.line(mx, my, 1, markAttribute, 2) || !w.line(mx, my, 1, markAttribute, 15, " ", 2)) return;
        // Head graphs draw one entry for the readings at most, with the last curve and the fixed
        // attribute 9, while the other graphs draw one for each curve that has readings.
        if (heads && j + 1 < g.curves.size()) continue;
        if (!w.axis('r') || !w.line(lx, ly, 1, heads ? 9 : markAttribute, 15, measured, 2) || !w.axis('y')) return;
    }
    w.close();
}

}  // namespace

void GEOGRAFG(std::string_view file, std::span<const WellCurve> groups, std::span<const int32_t> columns,
              std::span<const float> times, const GroupFlows& groupFlows, const WellSeries& flows, int32_t T,
              std::span<double> x, std::span<double> y, bool& written, int32_t& status) {
    const int32_t unit = MODEL_TIME.flowUnit;
    // The curves are cut to eight, as many as the attribute tables tell apart. The drawn values
    // come from the group flow table; the wells' flows are passed along for the second values,
    // which widen the range.
    Graph g{Variant::Groups, "geografg", file, groups.first(std::min<size_t>(groups.size(), 8)), columns,
            groupFlows.values, groupFlows.groups, &flows, 1, T, GRAPHFILES::flowFactor(unit),
            "*ydim: Q in " + GRAPHFILES::flowText(unit)};
    draw(g, times, x, y, written, status);
}

void GEOGRAFQ(std::string_view file, std::span<const WellCurve> wells, std::span<const float> times,
              const WellSeries& flows, int32_t T, std::span<double> x, std::span<double> y, bool& written,
              int32_t& status) {
    const int32_t unit = MODEL_TIME.flowUnit;
    // Columns, group flows and G stay empty, since the values of a well graph are read from the
    // series by well number.
    Graph g{Variant::Flows, "geografq", file, wells.first(std::min<size_t>(wells.size(), 8)), {}, {}, 0, &flows, 1, T,
            GRAPHFILES::flowFactor(unit), "*ydim: Q in " + GRAPHFILES::flowText(unit)};
    draw(g, times, x, y, written, status);
}

void GEOGRAFP(std::string_view file, std::span<const WellCurve> wells, std::span<const float> times,
              const WellSeries& heads, int32_t T, std::span<double> x, std::span<double> y, bool& written,
              int32_t& status) {
    // Heads are drawn as stored, in m NHN, so their factor is 1 and no model unit is asked for.
    Graph g{Variant::Heads, "geografp", file, wells.first(std::min<size_t>(wells.size(), 8)), {}, {}, 0, &heads, 1, T,
            1.0, "*ydim: h in m NHN"};
    draw(g, times, x, y, written, status);
}

void GEOGRAFN(std::string_view file, std::span<const WellCurve> wells, std::span<const float> times,
              const WellSeries& densities, int32_t T, int32_t c, std::span<double> x, std::span<double> y,
              bool& written, int32_t& status) {
    const int32_t unit = MODEL_TIME.densityUnit;
    // The component is held within what the series has: with 3 components, 5 becomes 3 and 0
    // becomes 1. The inner max keeps the upper limit at 1 or more, because std::clamp needs limits
    // in order.
    Graph g{Variant::Densities, "geografn", file, wells.first(std::min<size_t>(wells.size(), 8)), {}, {}, 0,
            &densities, std::clamp(c, 1, std::max(densities.components, 1)), T, GRAPHFILES::densityFactor(unit),
            "*ydim: rho in " + GRAPHFILES::densityText(unit)};
    draw(g, times, x, y, written, status);
}
