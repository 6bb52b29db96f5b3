// The head-and-flow graph of a boundary condition, a filter well or a
// surface water.
#include <algorithm>
#include <bit>
#include <cmath>

#include "caterror.h"
#include "fixedtext.h"
#include "hydrograph_units.h"
#include "routine.h"
#include "timegraph.h"
#include "tlv_axis.h"
#include "tlv_screen.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

}  // namespace

std::vector<Curve> seriesRuns(const TimeAxis& axis, std::span<const float> times, std::span<const float> values,
                              int32_t n, double factor, bool steps, int32_t& status) {
    std::vector<Curve> runs;
    Curve run;
    auto close = [&] {
        if (run.x.size() >= 2) {
            runs.push_back(std::move(run));
            run = Curve{};
        }
        // A run of one point is carried on and joined to the next valid
        // point across the gap.
    };
    for (int32_t i = 0; i < n; ++i) {
        const float stored = values[static_cast<size_t>(i)];
        if (!(stored > -5.0e37f)) {
            close();
            continue;
        }
        const double x = axis.x(times[static_cast<size_t>(i)]), y = static_cast<double>(stored) * factor;
        const bool doubled = steps && !run.x.empty() && (std::bit_cast<uint32_t>(stored) & 1u) != 0;
        if (run.x.size() + (doubled ? 2 : 1) > static_cast<size_t>(kMostPoints)) {
            CatValues v;
            CATMESS("DEDADUR", 40, v, status);
            if (status == 0) status = 4;
            return {};
        }
        // A flagged flow holds over the interval that ends at its time.
        if (doubled) {
            run.x.push_back(run.x.back());
            run.y.push_back(y);
        }
        run.x.push_back(x);
        run.y.push_back(y);
    }
    if (run.x.size() >= 2) runs.push_back(std::move(run));
    return runs;
}

void GEOGRAFR(std::string_view name, std::span<const float> times, std::span<const float> heads,
              std::span<const float> flows, int32_t n, int32_t timeUnit, int32_t flowUnit, float headOffset,
              bool depth, int32_t& status) {
    n = std::min({n, static_cast<int32_t>(times.size()), static_cast<int32_t>(heads.size()),
                  static_cast<int32_t>(flows.size())});
    TimeGraph g("geografr", status);
    if (!g.ok()) return;
    if (!g.name(name, english() ? "Boundary condition " : "Randbedingung ", "gangline", 13)) return;
    auto none = [&] {
        TLV::DAFFIRM(english() ? "No values found" : "Keine Werte gefunden", 1);
    };
    if (n <= 0) return none();
    g.axis(times[0], times[static_cast<size_t>(n - 1)], timeUnit);
    // The heads drawn: a copy with the offset taken off and, on a depth
    // axis, missing depths as 0; the loaded series stays as it is.
    std::vector<float> drawn(heads.begin(), heads.begin() + n);
    float hMin = 1.0e38f, hMax = -1.0e38f;
    for (float& h : drawn) {
        if (h > -1.0e37f) {
            h -= headOffset;
            hMin = std::min(hMin, h);
            hMax = std::max(hMax, h);
        }
    }
    if (hMax > -5.0e37f && std::fabs(hMax - hMin) < 1.0f) {
        hMax += 0.5f;
        if (hMin >= 0.5f) hMin -= 0.5f;
    }
    const HYDROUNITS::Unit unit = HYDROUNITS::flow(flowUnit);
    float qMin = 1.0e38f, qMax = -1.0e38f;
    for (int32_t i = 0; i < n; ++i) {
        const float q = flows[static_cast<size_t>(i)];
        if (!(q > -5.0e37f)) continue;
        float scaled = static_cast<float>(q * unit.factor);
        if (std::fabs(scaled) < 1.0e-6f) scaled = 0.0f;
        qMin = std::min(qMin, scaled);
        qMax = std::max(qMax, scaled);
    }
    const bool headsThere = hMax > -5.0e37f, flowsThere = qMax > -5.0e37f;
    if (!headsThere && !flowsThere) return none();
    float lo1 = hMin, hi1 = hMax, lo2 = qMin, hi2 = qMax, step1 = 0.0f, step2 = 0.0f;
    if (headsThere && flowsThere) {
        TLV::GEOSCAD(hMin, hMax, qMin, qMax, lo1, hi1, lo2, hi2, step1, step2);
    } else if (headsThere) {
        TLV::GEOSCA(lo1, hi1, step1);
    } else {
        TLV::GEOSCA(lo2, hi2, step2);
    }
    if (depth) {
        bool replaced = false;
        for (float& h : drawn) {
            if (!(h > -5.0e37f)) {
                h = 0.0f;
                replaced = true;
            }
        }
        if (replaced && lo1 > 0.0f) lo1 = 0.0f;
    }
    const std::string headAxis = depth ? "Tiefe in m" : std::string("h in ") + (headOffset == 0.0f ? "m NHN" : "m HN ");
    const std::string flowAxis = "Q in " + std::string(unit.text);
    bool ok = true;
    if (headsThere && flowsThere) {
        ok = g.frames(headAxis, lo1, hi1, flowAxis, lo2, hi2);
    } else if (headsThere) {
        ok = g.frames(headAxis, lo1, hi1);
    } else {
        ok = g.frames(flowAxis, lo2, hi2);
    }
    if (!ok) return;
    if (headsThere) {
        const std::vector<Curve> runs = seriesRuns(g.axis(), times, drawn, n, 1.0, false, status);
        if (status != 0) return CATERR("geografr");
        if (!g.tag('y')) return;
        for (const Curve& c : runs)
            if (!g.curve(c.x, c.y, 4, 1)) return;
    }
    if (flowsThere) {
        const std::vector<Curve> runs = seriesRuns(g.axis(), times, flows, n, unit.factor, true, status);
        if (status != 0) return CATERR("geografr");
        if (!g.tag(headsThere ? 'z' : 'y')) return;
        for (const Curve& c : runs)
            if (!g.curve(c.x, c.y, 2, 2)) return;
    }
    g.show();
}

}  // namespace HYDROGRAPH
