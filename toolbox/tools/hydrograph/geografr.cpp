// The head-and-flow graph of a boundary condition, a filter well or a
// surface water.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <filesystem>

#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "toolbox/base/tlv_files.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "foundation/formats/hydrograph_units.h"
#include "foundation/base/routine.h"
#include "timegraph.h"
#include "toolbox/util/tlv_axis.h"
#include "toolbox/base/tlv_screen.h"

namespace HYDROGRAPH {

namespace {

// Turns time series into graphs: one overload draws the heads and flows of one object together,
// the other draws partial densities, with a dialog for the species when there are several. Both
// clip the count to the shortest input, find the value range, scale the axis, open the frames and
// then draw. The curves come from seriesRuns, which cuts a series at missing values (at or below
// -5e37) and places its points on the time axis. That axis belongs to the TimeGraph, so it must be
// set before seriesRuns is called.
bool english() {
    return INSTALL.language == 1;
}

// The colour and line type of a partial-density curve by its position
// among the selected species (1 to 15).
constexpr std::array<int32_t, kMostSpecies> kDensityColours = {2, 4, 7, 8, 1, 6, 3, 5, 2, 4, 7, 8, 1, 6, 3};
// The colours repeat after eight positions, so the line type keeps the curves apart: positions 1
// and 9 both have colour 2, but position 9 is drawn with line type 2.
int32_t densityLineType(int32_t position) {
    return position <= 8 ? 1 : 2;
}

// k must be 1 to 15, as it indexes the digits directly: 1 gives rh1, 10 gives rha and 15 gives
// rhf.
std::string speciesKey(int32_t k) {
    return std::string("rh") + "123456789abcdef"[k - 1];
}

}  // namespace

// Whether the run is coupled with the geochemistry program: the file
// "input/<code>phre.dat" of the output folder (the first four characters
// of the project code in lower case) exists. The file is not opened.
bool coupledRun() {
    std::string folder;
    int32_t status = 0;
    if (!TLV::folderOf("geoout", folder, status)) return false;
    std::string code = FIXEDTEXT::lowerCopy(FIXEDTEXT::trimRight(INSTALL.projectCode));
    code = FIXEDTEXT::trimRight(code.substr(0, std::min<size_t>(4, code.size())));
    std::error_code e;
    return std::filesystem::exists(folder + "input" + INSTALL.pathSeparator + code + "phre.dat", e);
}

// Both callers clip n to the length of the spans first. The factor is applied after the gap and
// flag tests have read the stored number. The values 3, missing, 5, 6 give one run of three
// points, while 3, 4, missing, 5, 6 give two runs of two. A lone point left at the end is dropped.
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
        // Written as a negation so that a NaN also counts as missing.
        if (!(stored > -5.0e37f)) {
            close();
            continue;
        }
        const double x = axis.x(times[static_cast<size_t>(i)]), y = static_cast<double>(stored) * factor;
        // The lowest bit of the stored float is the flag, so a caller that wants steps has to pass
        // the values as loaded; scaling or shifting them first would change that bit. The first
        // point of a run has no predecessor and is not doubled.
        const bool doubled = steps && !run.x.empty() && (std::bit_cast<uint32_t>(stored) & 1u) != 0;
        // The limit holds for each run, and a doubled point needs room for two. On overflow the
        // status ends up non-zero even if the message call leaves it at 0, and no partial curves
        // are returned.
        if (run.x.size() + (doubled ? 2 : 1) > static_cast<size_t>(kMostPoints)) {
            CatValues v;
            CATMESS("DEDADUR", 40, v, status);
            if (status == 0) status = 4;
            return {};
        }
        // A flagged flow holds over the interval that ends at its time.
        if (doubled) {
            // With (0, 2) in the run and a flagged flow of 5 at x = 10, the run becomes (0, 2),
            // (0, 5), (10, 5): a vertical jump, then a level line.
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
        // Missing heads keep their stored marker, so seriesRuns still sees them as gaps.
        if (h > -1.0e37f) {
            h -= headOffset;
            hMin = std::min(hMin, h);
            hMax = std::max(hMax, h);
        }
    }
    // A nearly constant head would leave the axis almost no height, so a span under 1 is widened:
    // 12.0 to 12.2 becomes 11.5 to 12.7. A lower end below 0.5 stays, so the widening cannot take
    // it from above zero to below it.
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
        // Tiny flows count as zero for the axis range only; the curve is built from the stored
        // flows.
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
    // The zeros go in after the range is found, so they take no part in the scaling; the lower end
    // of the axis is pulled down to 0 only when a zero was really put in.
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
        // The heads may have been shifted by the offset, so their last bits say nothing about
        // steps and the flag is off. The flows below go in unchanged, with the unit factor handed
        // over separately.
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

void GEOGRAFR(std::string_view name, std::span<const float> times, std::span<const float> densities, int32_t n,
              int32_t timeUnit, int32_t nspec, int32_t nextra, int32_t densityUnit, int32_t& status) {
    status = 0;
    if (nspec < 1) return;
    if (nspec > kMostSpecies) {
        CatValues v;
        CATMESS("DEDADUR", 120, v.i(nspec), status);
        if (status == 0) status = 4;
        return CATERR("geografr");
    }
    // Each output time holds nspec densities followed by nextra other values. With nspec 3 and
    // nextra 2 the stride is 5, and species 2 at time index 4 is element 1 + 5 * 4 = 21.
    const size_t stride = static_cast<size_t>(std::max(1, nspec + std::max(0, nextra)));
    n = std::min({n, static_cast<int32_t>(times.size()), static_cast<int32_t>(densities.size() / stride)});
    const bool en = english();
    if (n <= 0) {
        TLV::DAFFIRM(en ? "No values found" : "Keine Werte gefunden", 1);
        return;
    }
    const HYDROUNITS::Unit unit = HYDROUNITS::density(densityUnit);
    const std::string unitText = FIXEDTEXT::trimRight(unit.text);
    auto value = [&](int32_t k, int32_t i) {
        return densities[static_cast<size_t>(k - 1) + stride * static_cast<size_t>(i)];
    };
    while (true) {
        // The species of this pass: the only one, or a range from the
        // dialog; the last one reads as pH in a run coupled with the
        // geochemistry program.
        int32_t from = 1, to = 1;
        const bool ph = nspec >= 2 && coupledRun();
        if (nspec >= 2) {
            std::vector<std::string> names;
            for (int32_t k = 1; k <= nspec; ++k)
                names.push_back(FIXEDTEXT::fit(ph && k == nspec ? std::string("pH") : speciesKey(k), 10));
            int32_t second = 0;
            from = TLV::GETSELK2(en ? "Select partial densities:" : "W\xE4hlen Sie die Partialdichten aus:",
                                 en ? "to" : "bis", names, nspec, names.front(), second);
            // A start below 1 ends the loop, and so does an end before the start; no second choice
            // means a single species.
            if (from < 1) return;
            to = second < 1 ? from : second;
            if (to < from) return;
        }
        auto isPh = [&](int32_t k) { return ph && k == nspec; };
        // pH is the negative decimal logarithm of the stored density, without the unit factor:
        // 1e-7 reads as 7. The callers pass only values above 1e-20, so the logarithm is defined.
        auto drawn = [&](int32_t k, float v) {
            return isPh(k) ? -std::log10(static_cast<double>(v)) : static_cast<double>(v) * unit.factor;
        };
        float lo = 1.0e37f, hi = -1.0e37f;
        for (int32_t k = from; k <= to; ++k)
            for (int32_t i = 0; i < n; ++i)
                if (value(k, i) > 1.0e-20f) {
                    const float d = static_cast<float>(drawn(k, value(k, i)));
                    lo = std::min(lo, d);
                    hi = std::max(hi, d);
                }
        float step = 0.0f;
        if (hi > -1.0e35f) TLV::GEOSCA(lo, hi, step);
        // Without a usable axis the dialog comes back for another choice; a single species has to
        // return, since the same data would lead here again.
        if (!(hi > -1.0e35f) || !(step > 0.0f)) {
            if (!(hi > -1.0e35f))
                TLV::DAFFIRM(en ? "The partial density is zero" : "Die Partialdichte ist Null", 1);
            if (nspec == 1) return;
            continue;
        }
        TimeGraph g("geografr", status);
        if (!g.ok()) return;
        // The labels are those of the entry's head-and-flow graph.
        if (!g.name(name, en ? "Boundary condition " : "Randbedingung ", "ganglinr", 13, 0, {true, "gangline", false}))
            return;
        g.axis(times[0], times[static_cast<size_t>(n - 1)], timeUnit);
        std::string yText;
        if (from == to && isPh(from)) {
            yText = en ? "pH-value" : "pH-Wert";
        } else if (from == to) {
            std::string legend, shortName, annotation;
            TLV::GEOTRANS(speciesKey(from), legend, shortName, annotation, status);
            if (status != 0) return CATERR("geografr");
            legend = FIXEDTEXT::trimRight(legend);
            yText = (legend.empty() ? std::string(" ") : legend) + " in " + unitText;
        } else {
            yText = std::string(en ? "Partial densities in " : "Partialdichten in ") + unitText;
        }
        if (!g.frames(yText, lo, hi)) return;
        if (!g.tag('y')) return;
        int32_t position = 0;
        for (int32_t k = from; k <= to; ++k) {
            // The colour follows the place in the selection, not the species number: picking
            // species 4 to 6 uses colours 2, 4 and 7.
            ++position;
            const int32_t colour = kDensityColours[static_cast<size_t>(position - 1)];
            const int32_t lineType = densityLineType(position);
            // The drawn values of the species: missing (at most 1e-20) ends
            // a run; a copy, the caller's table stays as it is.
            std::vector<float> shown(static_cast<size_t>(n));
            for (int32_t i = 0; i < n; ++i)
                shown[static_cast<size_t>(i)] =
                    value(k, i) > 1.0e-20f ? static_cast<float>(drawn(k, value(k, i))) : -1.0e38f;
            const std::vector<Curve> runs = seriesRuns(g.axis(), times, shown, n, 1.0, false, status);
            if (status != 0) return CATERR("geografr");
            for (const Curve& c : runs)
                if (!g.curve(c.x, c.y, colour, lineType)) return;
            // A single species is already named by the axis text, and a species with fewer than
            // two valid points has no curve to name.
            if (from == to || runs.empty()) continue;
            std::string legend, shortName, annotation;
            if (isPh(k)) {
                legend = "pH";
            } else {
                TLV::GEOTRANS(speciesKey(k), legend, shortName, annotation, status);
                if (status != 0) return CATERR("geografr");
            }
            // The legend line stays a hundredth of the axis width inside both ends: 0 to 2000
            // gives 20 to 1980. The tag then returns to y for the next species' curves.
            const double delta = (g.axis().x1 - g.axis().x0) / 100.0;
            const std::array<double, 2> lx = {g.axis().x0 + delta, g.axis().x1 - delta};
            const std::array<double, 2> ly = {static_cast<double>(hi) - 0.1, static_cast<double>(hi) - 0.1};
            if (!g.tag('r') || !g.element(lx, ly, 3, colour, lineType, 0, FIXEDTEXT::fit(legend, 24)) ||
                !g.tag('y'))
                return;
        }
        if (!g.show()) return;
        if (nspec == 1) return;
    }
}

}  // namespace HYDROGRAPH
