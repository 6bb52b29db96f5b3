// The partial-density graphs of one observation well of a run of several
// components: the user picks a range of the well's series, each pass draws
// it with the well's measured values.
#include <algorithm>
#include <array>
#include <cmath>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/formats/hydrograph_units.h"
#include "measured.h"
#include "foundation/base/routine.h"
#include "timegraph.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/base/tlv_screen.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The series a well offers: 15 partial densities and 15 further
// components.
constexpr int32_t kMostSeries = 30;

std::string seriesKey(int32_t k, int32_t nrho) {
    const bool density = k <= nrho;
    const int32_t j = density ? k : k - nrho;
    return std::string(density ? "rh" : "rm") + "123456789abcdef"[std::clamp(j, 1, 15) - 1];
}

// The pen and line type of list position k (1 to 30).
constexpr std::array<int32_t, 7> kPens = {1, 2, 3, 4, 7, 8, 6};
constexpr std::array<int32_t, 5> kLineTypes = {1, 2, 3, 5, 4};
int32_t penOf(int32_t k) {
    return kPens[static_cast<size_t>((k - 1) % 7)];
}
int32_t lineTypeOf(int32_t k) {
    return kLineTypes[static_cast<size_t>(std::min((k - 1) / 7, 4))];
}

// The second set of a series as markers in its pen (two runs): every value
// above -5e37 and not 0, across gaps, a single one too; the pH entry as
// -log10, every other (the further components too) times the unit's
// factor. False after a failure (status set; DEDADUR 40 for more points
// than a curve holds).
bool secondMarkers(TimeGraph& g, const TimeAxis& axis, std::span<const float> times, std::span<const float> set,
                   bool ph, double factor, int32_t pen, int32_t& status) {
    Curve marks;
    for (size_t t = 0; t < set.size() && t < times.size(); ++t) {
        const float v = set[t];
        if (!(v > -5.0e37f) || v == 0.0f) continue;
        marks.x.push_back(axis.x(times[t]));
        marks.y.push_back(ph ? -std::log10(static_cast<double>(v)) : static_cast<double>(v) * factor);
    }
    if (marks.x.size() > static_cast<size_t>(kMostPoints)) {
        CatValues none;
        CATMESS("DEDADUR", 40, none, status);
        if (status == 0) status = 4;
        return false;
    }
    return marks.x.empty() || g.element(marks.x, marks.y, 1, pen, 25, 2, " ");
}

// GEOGRAFP (one run) and GECGRAFP (two runs: the second set as markers,
// no question and no readings).
void wellSeries(bool two, std::string_view well, std::span<const float> times, std::span<const float> densities,
                std::span<const float> second, int32_t nt, int32_t timeUnit, int32_t nrho, int32_t nakt,
                std::string& densityUnit, int32_t& status) {
    status = 0;
    const bool en = english();
    auto fail = [&] {
        if (status <= 0) status = 1;
        CATERR(two ? "gecgrafp" : "geografp");
    };
    nakt = std::max(nakt, 0);
    const int32_t m = nrho + nakt;
    if (m > kMostSeries) {
        // No graph of such a well; the menu goes on.
        CatValues v;
        int32_t shown = 0;
        CATMESS("DEDADUR", 180, v.i(m), shown);
        return;
    }
    if (nrho < 1) return;
    const size_t stride = static_cast<size_t>(m);
    nt = std::min({nt, static_cast<int32_t>(times.size()), static_cast<int32_t>(densities.size() / stride)});
    const bool withSecond = second.size() >= stride * static_cast<size_t>(std::max(nt, 0));
    // The density unit, asked when none was chosen.
    int32_t code = 1;
    if (FIXEDTEXT::isBlank(densityUnit)) {
        std::vector<std::string> units;
        for (int32_t c = 1; c <= 6; ++c)
            units.push_back(
                FIXEDTEXT::fit(c == 1 ? std::string("kg/m3") : std::string(HYDROUNITS::density(c).text), 10));
        const int32_t chosen = TLV::GETSELKT(en ? (two ? "Dimension partialdensity" : "Dimension partial density")
                                                : "Dimension Partialdichte",
                                             units, 6, FIXEDTEXT::fit("mg/l", 10));
        if (chosen < 0) {
            CatValues none;
            CATMESS("TALVERON", 100, none, status);
            if (status == 0) status = 4;
            return fail();
        }
        code = chosen == 0 ? 3 : chosen;
        densityUnit = FIXEDTEXT::fit(HYDROUNITS::density(code).text, 8);
    } else {
        code = densityCodeOf(densityUnit);
    }
    const HYDROUNITS::Unit unit = HYDROUNITS::density(code);
    const std::string unitText = FIXEDTEXT::fit(densityUnit, 8);
    // The measured values: the builder's own question once per program
    // run, the readings in the project's density unit; two runs: neither.
    if (!two && !askMeasured("geografp", MeasuredQuestion::WhenFound, status)) return fail();
    const MeasuredAnswer answer = two ? MeasuredAnswer{} : measuredAnswer("geografp");
    double measuredFactor = 1.0;
    if (answer.shown && !measuredDensityFactor(unit.factor, measuredFactor, status)) return fail();
    const std::string name = FIXEDTEXT::fit(well, 16), trimmed = FIXEDTEXT::trimRight(well);
    auto value = [&](std::span<const float> set, int32_t k, int32_t t) {
        return set[static_cast<size_t>(k - 1) + stride * static_cast<size_t>(t)];
    };
    while (true) {
        // The list of the well's series, the last density as pH in a run
        // coupled with the geochemistry program.
        const bool ph = coupledRun();
        std::vector<std::string> list;
        for (int32_t k = 1; k <= m; ++k)
            list.push_back(FIXEDTEXT::fit(ph && k == nrho ? std::string("pH") : seriesKey(k, nrho), 10));
        int32_t i2 = 0;
        const int32_t i1 = TLV::GETSELK2(
            (en ? (two ? "Select Partial densities for " : "Select partial densities for ")
                : "W\xE4hlen Sie die Partialdichten f\xFCr ") +
                trimmed +
                ":",
            en ? "to" : "bis", list, m, list.front(), i2);
        if (i1 < 0) return;
        if (i2 == 0) i2 = i1;
        if (i1 < 1 || i2 < i1 || i1 > nrho) return;
        i2 = std::min(i2, m);
        auto isPh = [&](int32_t k) { return ph && k == nrho; };
        auto drawn = [&](int32_t k, float v) {
            if (isPh(k)) return -std::log10(static_cast<double>(v));
            return k <= nrho ? static_cast<double>(v) * unit.factor : static_cast<double>(v);
        };
        // The value range over the chosen series (the second set widening
        // it) and their measured values.
        float lo = 1.0e37f, hi = -1.0e37f;
        auto widen = [&](double v) {
            lo = std::min(lo, static_cast<float>(v));
            hi = std::max(hi, static_cast<float>(v));
        };
        for (int32_t k = i1; k <= i2; ++k) {
            for (int32_t t = 0; t < nt; ++t) {
                if (value(densities, k, t) > 1.0e-20f) widen(drawn(k, value(densities, k, t)));
                if (withSecond && !isPh(k) && value(second, k, t) > 1.0e-20f)
                    widen(static_cast<double>(value(second, k, t)) * unit.factor);
            }
        }
        TimeGraph g("geografp", status);
        if (!g.ok()) return;
        if (!g.name(name, en ? "Gauge " : "Messstelle ", "ganglinr", 8, 0, kNoLabels)) return;
        if (nt < 1) return g.noValues();
        g.axis(times[0], times[static_cast<size_t>(nt - 1)], timeUnit);
        const TimeAxis& axis = g.axis();
        std::vector<GaugeReading> readings;
        if (answer.shown) {
            if (!readingsIndex().readings(answer.tables.readings, name, axis.dates, readings, status))
                return fail();
        }
        // A measured value of series k, in the unit of the computed one.
        auto measured = [&](const GaugeReading& r, int32_t k, double& v, char& mark) {
            if (!r.timed || k > static_cast<int32_t>(r.components.size())) return false;
            const GaugeReading::Component& c = r.components[static_cast<size_t>(k - 1)];
            if (!c.present) return false;
            v = isPh(k) || k > nrho ? c.value : c.value * measuredFactor;
            mark = c.mark;
            return true;
        };
        for (int32_t k = i1; k <= i2; ++k)
            for (const GaugeReading& r : readings) {
                double v = 0.0;
                char mark = ' ';
                if (measured(r, k, v, mark)) widen(v);
            }
        float step = 0.0f;
        if (hi > -1.0e35f) {
            TLV::GEOSCA(lo, hi, step);
        } else {
            TLV::DAFFIRM(en ? "The partial density is zero" : "Die Partialdichte ist Null", 1);
        }
        if (!(step > 0.0f)) continue;
        std::string yText;
        if (i2 == 1) {
            std::string legend, shortName, annotation;
            TLV::GEOTRANS(list.front(), legend, shortName, annotation, status);
            if (status != 0) return fail();
            legend = FIXEDTEXT::trimRight(legend);
            yText = (legend.empty() ? std::string(" ") : legend) + " in " + unitText;
        } else {
            yText = std::string(en ? "Partial density  in " : "Partialdichte  in ") + unitText;
        }
        if (!g.frames(yText, lo, hi) || !g.tag('y')) return;
        int32_t j = 0;
        for (int32_t k = i1; k <= i2; ++k) {
            ++j;
            std::vector<float> shown(static_cast<size_t>(nt));
            for (int32_t t = 0; t < nt; ++t) {
                const float v = value(densities, k, t);
                shown[static_cast<size_t>(t)] = v > 1.0e-37f ? static_cast<float>(drawn(k, v)) : -1.0e38f;
            }
            const std::vector<Curve> runs = seriesRuns(axis, times, shown, nt, 1.0, false, status);
            if (status != 0) return fail();
            for (const Curve& c : runs)
                if (!g.curve(c.x, c.y, penOf(k), lineTypeOf(k))) return;
            if (!runs.empty() && i2 > 1 && j <= kMostCurves) {
                std::string legend, shortName, annotation;
                TLV::GEOTRANS(FIXEDTEXT::fit(list[static_cast<size_t>(k - 1)], 6), legend, shortName,
                              annotation, status);
                if (status != 0) return fail();
                const double d = (axis.x1 - axis.x0) / 100.0;
                const std::array<double, 2> lx = {axis.x0 + d, axis.x1 - d};
                const std::array<double, 2> ly = {static_cast<double>(hi) - 0.1,
                                                  static_cast<double>(hi) - 0.1};
                if (!g.tag('r') ||
                    !g.element(lx, ly, 3, penOf(k), lineTypeOf(k), 0, FIXEDTEXT::fit(legend, 24)) ||
                    !g.tag('y'))
                    return;
            }
            if (two) {
                if (!withSecond) continue;
                std::vector<float> set(static_cast<size_t>(nt));
                for (int32_t t = 0; t < nt; ++t) set[static_cast<size_t>(t)] = value(second, k, t);
                if (!secondMarkers(g, axis, times, set, isPh(k), unit.factor, penOf(k), status)) {
                    if (g.ok()) fail();
                    return;
                }
                continue;
            }
            if (!answer.shown) continue;
            // The measured values: a marked one as its mark (off the line
            // but for "<"), the others joined and marked, in pen 1.
            std::vector<MeasuredPoint> points;
            for (const GaugeReading& r : readings) {
                double v = 0.0;
                char mark = ' ';
                if (!measured(r, k, v, mark)) continue;
                // A time field counts in the axis' unit.
                points.push_back({axis.dates ? r.time - axis.origin : r.time, v, mark});
            }
            bool drawnLine = false;
            if (!drawReadings(g, points, 1, true, drawnLine, status)) {
                // A failure of the block is on the traceback already.
                if (g.ok()) fail();
                return;
            }
        }
        if (!g.show()) return;
        if (i1 == 1 && i2 == m) return;
    }
}

}  // namespace

void GEOGRAFP(std::string_view well, std::span<const float> times, std::span<const float> densities,
              std::span<const float> second, int32_t nt, int32_t timeUnit, int32_t nrho, int32_t nakt,
              std::string& densityUnit, int32_t& status) {
    wellSeries(false, well, times, densities, second, nt, timeUnit, nrho, nakt, densityUnit, status);
}

void GECGRAFP(std::string_view well, std::span<const float> times, std::span<const float> densities,
              std::span<const float> second, int32_t nt, int32_t timeUnit, int32_t nrho, int32_t nakt,
              std::string& densityUnit, int32_t& status) {
    wellSeries(true, well, times, densities, second, nt, timeUnit, nrho, nakt, densityUnit, status);
}

}  // namespace HYDROGRAPH
