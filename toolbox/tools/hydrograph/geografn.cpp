// The partial-density graph of the observation wells of a run of one
// partial density: one curve of value 1 per well, the readings of the
// project's table (one run) or the run's own value 2 (two runs) as markers.
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "foundation/register/arrays.h"
#include "foundation/base/fixedtext.h"
#include "foundation/base/routine.h"
#include "measured.h"
#include "timegraph.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_hydrograph.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The density units of the graph and their factors on a value in kg/m3;
// the molar units show a thousandth for mol/l.
struct DensityUnit {
    const char* text;
    double factor;
};
constexpr std::array<DensityUnit, 6> kUnits = {
    {{"kg/m{3}", 1.0}, {"g/l", 1.0}, {"mg/l", 1000.0}, {"\xB5g/l", 1.0e6}, {"mmol/l", 1.0}, {"mol/l", 0.001}}};

// The pens of the wells; the eighth well takes the colour the other
// observation-well graphs give it.
constexpr std::array<int32_t, 8> kPens = {1, 2, 6, 7, 4, 3, 8, 89};

bool isValue(float v) {
    return v > -5.0e37f;
}

// GEOGRAFN (one run) and GECGRAFN (two runs).
void densityWells(bool two, std::span<const std::string> names, std::span<const float> times,
                  std::span<const float> values, int32_t count, int32_t nt, int32_t timeUnit, int32_t unitIndex,
                  int32_t& status) {
    status = 0;
    const bool en = english();
    const char* routine = two ? "gecgrafn" : "geografn";
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR(routine);
    };
    if (count > kMostCurves) {
        CatValues v;
        CATMESS("DEDADUR", 130, v.i(count), status);
        if (status == 0) status = 4;
        return fail();
    }
    const DensityUnit unit = kUnits[static_cast<size_t>(std::clamp(unitIndex, 1, 6) - 1)];
    const int32_t ng = std::min(count, static_cast<int32_t>(names.size()));
    nt = std::min(nt, static_cast<int32_t>(times.size()));
    if (ng >= 1) nt = std::min(nt, static_cast<int32_t>(values.size() / (2 * static_cast<size_t>(ng))));
    // Value s (1 or 2) of well u (0-based) at output time t (0-based).
    auto value = [&](int32_t u, int32_t s, int32_t t) {
        return values[(2 * static_cast<size_t>(u) + static_cast<size_t>(s - 1)) * static_cast<size_t>(nt) +
                      static_cast<size_t>(t)];
    };
    // The work-area block of the graph keeps the name of the builder of
    // one run.
    TimeGraph g("geografn", status);
    if (!g.ok()) return;
    // The header texts, the title and the graph file.
    std::string header1, header2, title, file, rh1, shortName, annotation;
    if (!headerTexts(24, header1, header2, status) || !titleEntry(title, status)) return fail();
    TLV::GEOTRANS("rh1", rh1, shortName, annotation, status);
    if (status != 0) return fail();
    const std::string substance = FIXEDTEXT::trimRight(rh1);
    std::string axisText = substance == "rh1" || substance.empty() ? std::string(unit.text)
                                                                  : substance + " in " + std::string(unit.text);
    axisText = FIXEDTEXT::trimRight(axisText.substr(0, std::min<size_t>(axisText.size(), 32 - 7)));
    const std::string object = ng >= 1 ? FIXEDTEXT::trimRight(names[0]) : std::string();
    if (!graphPath(ARR::geoout, "ganglinr", graphStem(ng >= 1 ? std::string_view(names[0]) : " ", 12), object, file,
                   status))
        return fail();
    if (!g.named(title, file)) return;
    // The builder's own question, once per program run, before the values
    // are looked at.
    if (!askMeasured(routine, two ? MeasuredQuestion::Alone : MeasuredQuestion::First, status)) return fail();
    const MeasuredAnswer& answer = measuredAnswer(routine);
    if (ng < 1 || nt < 1) return g.noValues();
    g.axis(exactTimeAxis(times[0], times[static_cast<size_t>(nt - 1)], timeUnit));
    const TimeAxis& axis = g.axis();
    // The value range: value 1 of every well, value 2 too after yes (two
    // runs: always).
    float lo = 1.0e38f, hi = -1.0e38f;
    for (int32_t u = 0; u < ng; ++u)
        for (int32_t t = 0; t < nt; ++t)
            for (const int32_t s : {1, 2}) {
                if (s == 2 && !two && !answer.answer) continue;
                const float v = value(u, s, t);
                if (!isValue(v)) continue;
                lo = std::min(lo, v);
                hi = std::max(hi, v);
            }
    if (!(hi > -5.0e37f)) return g.noValues();
    lo = static_cast<float>(lo * unit.factor);
    hi = static_cast<float>(hi * unit.factor);
    float l1 = lo, h1 = hi, l2 = lo, h2 = hi, s1 = 0.0f, s2 = 0.0f;
    TLV::GEOSCAD(lo, hi, lo, hi, l1, h1, l2, h2, s1, s2);
    if (!(h1 > l1)) {
        l1 -= 0.5f;
        h1 += 0.5f;
    }
    if (!g.frames(axisText, l1, h1)) return;
    const double x1 = axis.dates ? axis.x0 + 0.1 : axis.x(static_cast<float>(times[0] + 0.1));
    const double x2 = axis.dates ? axis.x1 - 0.1 : axis.x(static_cast<float>(times[static_cast<size_t>(nt - 1)] - 0.1));
    if (!g.headerBlock(header1, header2, x1, x2, axis.x0, l1, h1)) return;
    const std::string measured = FIXEDTEXT::fit(en ? "measured" : "gemessen", 24);
    auto legend = [&](int32_t pen, int32_t width, int32_t type, int32_t kind, const std::string& text) {
        const std::array<double, 2> x = {x1, x2}, y = {h1 - 0.1, h1 - 0.1};
        return g.tag('r') && g.element(x, y, width, pen, type, kind, text) && g.tag('y');
    };
    auto markers = [&](const Curve& c, int32_t pen) {
        if (c.x.size() > static_cast<size_t>(kMostPoints)) {
            CatValues none;
            CATMESS("DEDADUR", 40, none, status);
            if (status == 0) status = 4;
            fail();
            return false;
        }
        return g.element(c.x, c.y, 1, pen, 25, 2, " ");
    };
    for (int32_t u = 0; u < ng; ++u) {
        const int32_t pen = kPens[static_cast<size_t>(u)];
        // The curve of value 1, joined across a gap after a single point.
        std::vector<float> first(static_cast<size_t>(nt));
        for (int32_t t = 0; t < nt; ++t) first[static_cast<size_t>(t)] = value(u, 1, t);
        const std::vector<Curve> runs = seriesRuns(axis, times, first, nt, unit.factor, false, status);
        if (status != 0) return fail();
        for (const Curve& c : runs)
            if (!g.element(c.x, c.y, 3, pen, 1, 0, " ")) return;
        if (!legend(pen, 3, 1, 0, FIXEDTEXT::fit(names[static_cast<size_t>(u)], 16))) return;
        if (!two || !answer.shown) continue;
        // Two runs: value 2 where value 1 is not 0, as markers.
        Curve c;
        for (int32_t t = 0; t < nt; ++t) {
            const float v = value(u, 2, t);
            if (!isValue(v) || value(u, 1, t) == 0.0f) continue;
            c.x.push_back(axis.x(times[static_cast<size_t>(t)]));
            c.y.push_back(static_cast<double>(v) * unit.factor);
        }
        if (c.x.empty()) continue;
        if (!markers(c, pen) || !legend(pen, 1, 25, 2, measured)) return;
    }
    // One run: the readings of every well after all curves, a "measured"
    // entry for every well.
    if (!two && answer.shown) {
        double measuredFactor = 1.0;
        if (!measuredDensityFactor(unit.factor, measuredFactor, status)) return fail();
        for (int32_t u = 0; u < ng; ++u) {
            const int32_t pen = kPens[static_cast<size_t>(u)];
            std::vector<GaugeReading> readings;
            if (!readingsIndex().readings(answer.tables.readings, names[static_cast<size_t>(u)], axis.dates, readings,
                                          status))
                return fail();
            Curve c;
            for (const GaugeReading& r : readings) {
                if (!r.timed || !r.dense || r.density == 0.0) continue;
                c.x.push_back(axis.dates ? r.time - axis.origin : r.time);
                c.y.push_back(r.density * measuredFactor);
            }
            if (!c.x.empty() && !markers(c, pen)) return;
            if (!legend(pen, 1, 25, 2, measured)) return;
        }
    }
    g.show();
}

}  // namespace

void GEOGRAFN(std::span<const std::string> names, std::span<const float> times, std::span<const float> values,
              int32_t count, int32_t nt, int32_t timeUnit, int32_t densityUnit, int32_t& status) {
    densityWells(false, names, times, values, count, nt, timeUnit, densityUnit, status);
}

void GECGRAFN(std::span<const std::string> names, std::span<const float> times, std::span<const float> values,
              int32_t count, int32_t nt, int32_t timeUnit, int32_t densityUnit, int32_t& status) {
    densityWells(true, names, times, values, count, nt, timeUnit, densityUnit, status);
}

}  // namespace HYDROGRAPH
