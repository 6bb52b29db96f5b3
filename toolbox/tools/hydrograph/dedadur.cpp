// Tool 1, Dedadur, and the hydrograph menu of a saved run.
#include "dedadur.h"
#include "duriruzu.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "toolbox/launcher/dialog.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/formats/gangline_layout.h"
#include "toolbox/graphics/graprim.h"
#include "hydrograph_data.h"
#include "inpgang.h"
#include "measured.h"
#include "foundation/store/memory.h"
#include "toolbox/launcher/pickers.h"
#include "foundation/base/routine.h"
#include "series_kinds.h"
#include "foundation/base/subsystem.h"
#include "timegraph.h"
#include "tlvgangp.h"
#include "tlvgprep.h"
#include "vivedede.h"
#include "toolbox/base/tlv_files.h"
#include "foundation/base/utilit90.h"
#include "toolbox/util/tlv_hydrograph.h"
#include "toolbox/base/tlv_screen.h"
#include "toolbox/launcher/tlvdata.h"

namespace HYDROGRAPH {

namespace {

bool english() {
    return INSTALL.language == 1;
}

// The balance areas of the run as the menus name them: the 4 characters of
// each "geobln" word (its name as the engine packed it) and 12 blanks,
// "over_all" for the last entry, the whole model; then the balance
// classes by their 12-character keys in "geoblkn". areas: the entries of
// "geobln" + 1; classes: the second extent of "geoblkn".
bool balanceNames(int32_t& areas, int32_t& classes, std::vector<std::string>& names, int32_t& status) {
    std::vector<std::string> keys;
    if (!TLV::balanceAreaNames(names, status) || !TLV::balanceClassNames(keys, status)) return false;
    for (std::string& n : names) n = FIXEDTEXT::fit(n, 16);
    areas = static_cast<int32_t>(names.size()) + 1;
    names.push_back(FIXEDTEXT::fit("over_all", 16));
    for (const std::string& k : keys) names.push_back(FIXEDTEXT::fit(k, 16));
    classes = static_cast<int32_t>(keys.size());
    return true;
}

// The balance graphs of a range of balance areas and classes (DIGAUS over
// the areas, "over all" and the classes), until the user leaves the
// range: an area's volume and flows from "sovbil" when the work area holds
// it, else from the saved run's "geobir"; a class's flows from "geobik".
bool balanceGraphs(int32_t timeUnit, int32_t flowUnit, int32_t n, std::string& densityUnit, const ComparisonRun* other,
                   int32_t& status) {
    const int32_t C = GNG.ganghead[GANGLINE::kComponents];
    int32_t areas = 1, classes = 0;
    std::vector<std::string> names;
    if (!balanceNames(areas, classes, names, status)) return false;
    std::vector<float> times(static_cast<size_t>(std::max(n, 0)), 0.0f);
    if (const int32_t tg = MEMNR(ARR::geotg); tg != 0 && n > 0) {
        MEMRDR(tg, times, status);
        if (status != 0) return false;
    }
    while (true) {
        int32_t first = 1, last = areas + classes, picked = 0;
        TLV::DIGAUS(4, first, last, picked);
        if (picked != 0 || first < 1) return true;
        if (last < first) continue;
        for (int32_t i = first; i <= std::min(last, areas + classes); ++i) {
            const std::string& name = names[static_cast<size_t>(i - 1)];
            if (i <= areas) {
                // A work area without either array has no balance to show:
                // the store's message of the missing array.
                const int32_t source =
                    MEMNR(ARR::sovbil) != 0 ? MEMNR(ARR::sovbil) : MEMORYMOD::required(ARR::geobir, status);
                if (status != 0) return false;
                std::vector<double> volumes(static_cast<size_t>(std::max(n, 0))), flows(static_cast<size_t>(5) * volumes.size());
                if (n > 0) {
                    MEMRD3(source, volumes, 1, 1, i, i, 1, n, status);
                    if (status == 0) MEMRD3(source, flows, 2, 6, i, i, 1, n, status);
                    if (status != 0) return false;
                }
                GEOGRAFB(name, times, volumes, flows, n, timeUnit, flowUnit, status, other);
            } else {
                const int32_t c = i - areas;
                const int32_t source = MEMORYMOD::required(ARR::geobik, status);
                if (status != 0) return false;
                const size_t stride = static_cast<size_t>(std::max(C, 0)) + 1;
                std::vector<double> values(stride * static_cast<size_t>(std::max(n, 0)));
                if (n > 0) MEMRD3(source, values, 1, static_cast<int32_t>(stride), c, c, 1, n, status);
                if (status != 0) return false;
                GEOGRAFK(name, times, values, n, timeUnit, flowUnit, C, densityUnit, status);
            }
            if (status != 0) return false;
        }
    }
}

// What the menu knows of the loaded run for one call: its output times,
// the counts of its kinds (by a scan of the names) and the word of the
// header the kinds' ranges follow from.
struct Run {
    int32_t timeUnit = 0, flowUnit = 0, n = 0, nspec = 0, nextra = 0;
    int32_t nBC = 0, nFW = 0, nSW = 0, lakes = 0, nOther = 0;
    std::vector<float> times;
    // The comparison run of the two-run menu (none in the menu of a saved
    // run): the graphs that can show it take it.
    const ComparisonRun* other = nullptr;
    // The comparison run for the series of an object kind (1 boundary
    // conditions, 2 filter wells, 3 surface waters, 7 rivers, 8 groups).
    std::optional<ComparisonRun> otherOf(int32_t objectKind) const {
        if (other == nullptr) return std::nullopt;
        ComparisonRun c = *other;
        c.objectKind = objectKind;
        return c;
    }
};

// The series of one kind, first to last (1-based positions in "georbn").
struct Range {
    int32_t first = 0, last = 0, number = 0;  // number: the kind for DIGAUS
    std::string title;
    bool waters = false;
};

// A column of the loaded (series, time) table for the series i.
std::vector<float> column(const Series<float>& table, int32_t i, int32_t n) {
    std::vector<float> c(static_cast<size_t>(n), -1.0e38f);
    if (!table.allocated || i < 1 || i > table.extent[0]) return c;
    for (int32_t t = 1; t <= std::min(n, std::max(table.extent[1], 1)); ++t) c[static_cast<size_t>(t - 1)] = table.at(i, t);
    return c;
}

// The display name of series i (13 characters).
bool displayName(int32_t i, std::string& shown, int32_t& status) {
    std::string name(12, ' ');
    MEMRC1(MEMNR(ARR::georbn), name, i, i, status);
    if (status != 0) return false;
    shown = FIXEDTEXT::fit(TLV::GEORBNAME(name, GNG.ganghead[GANGLINE::kNameFormat]), 13);
    return true;
}

// The generic graph of the chosen columns.
bool generic(const Run& run, const std::vector<std::string>& names, const std::vector<std::vector<float>>& columns,
             int32_t kind, int32_t objectKind, const std::vector<int32_t>& chosen, int32_t& status) {
    std::vector<float> table;
    for (const auto& c : columns) table.insert(table.end(), c.begin(), c.end());
    std::optional<ComparisonRun> other = run.otherOf(objectKind);
    // The comparison run looks the series up by their display names.
    for (size_t u = 0; other && u < chosen.size(); ++u) {
        std::string shown;
        if (!displayName(chosen[u], shown, status)) return false;
        other->keys.push_back(shown);
    }
    GANGLIN(names, run.times, table, run.n, static_cast<int32_t>(columns.size()), kind, run.timeUnit,
            GNG.units.hnoffset, status, 1, other ? &*other : nullptr);
    return status == 0;
}

// A choice of at most eight series of the range with DIGAUSG: false
// (status 0) when the user leaves it, false with status after a failure of
// the dialog, which the menu takes as leaving it too.
bool chooseSeries(const Range& r, std::vector<int32_t>& chosen, std::vector<std::string>& names, int32_t& status) {
    std::vector<int32_t> positions(kMostCurves, 0);
    std::vector<std::string> picked(kMostCurves, std::string(16, ' '));
    int32_t count = 0;
    TLV::DIGAUSG(r.title, r.first, r.last, positions, picked, count, status);
    chosen.clear();
    names.clear();
    if (status != 0 || count < 1) return false;
    for (int32_t l = 0; l < std::min(count, kMostCurves); ++l) {
        if (positions[static_cast<size_t>(l)] < r.first || positions[static_cast<size_t>(l)] > r.last) continue;
        chosen.push_back(positions[static_cast<size_t>(l)]);
        names.push_back(FIXEDTEXT::fit(picked[static_cast<size_t>(l)], 16));
    }
    return !chosen.empty();
}

// The density table of series i: components 1 to ncomp at every output
// time, component fastest, from "geoeigt" (series, component, time);
// components beyond those the array holds stay missing, nothing outside
// the array is read.
bool densityTable(const Run& run, int32_t i, int32_t ncomp, std::vector<float>& out, int32_t& status) {
    ncomp = std::max(ncomp, 1);
    out.assign(static_cast<size_t>(ncomp) * static_cast<size_t>(std::max(run.n, 0)), -1.0e38f);
    const int32_t index = MEMNR(ARR::geoeigt);
    if (index == 0) return true;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return false;
    if (i < 1 || i > d1 || d2 < 1) return true;
    std::vector<float> all(static_cast<size_t>(d1) * static_cast<size_t>(d2) * static_cast<size_t>(std::max(d3, 1)));
    MEMRDR(index, all, status);
    if (status != 0) return false;
    for (int32_t t = 1; t <= std::min(run.n, std::max(d3, 1)); ++t)
        for (int32_t c = 1; c <= std::min(ncomp, d2); ++c)
            out[static_cast<size_t>(c - 1) + static_cast<size_t>(ncomp) * static_cast<size_t>(t - 1)] =
                all[static_cast<size_t>(i - 1) +
                    static_cast<size_t>(d1) * (static_cast<size_t>(c - 1) + static_cast<size_t>(d2) * static_cast<size_t>(t - 1))];
    return true;
}

// The single-entry kinds: boundary conditions, filter wells, surface
// waters. False after a failure of a builder (status set).
bool singleEntries(const Run& run, const Range& r, int32_t& status) {
    const bool en = english();
    // Two runs: heads, flows and partial densities only.
    std::vector<std::string> outputs = {en ? "Piecometric head" : "Spiegelh\xF6he", en ? "Volume flow" : "Volumenstrom"};
    if (run.other == nullptr) outputs.push_back(en ? "h and Q" : "h und Q");
    if (run.nspec + run.nextra >= 1)
        outputs.push_back(en ? (run.other != nullptr && r.waters ? "Partialdensity" : "Partial density") : "Partialdichte");
    for (auto& o : outputs) o = FIXEDTEXT::fit(o, 20);
    int32_t output = TLV::GETSELKT(en ? "Output" : "Ausgabe", outputs, static_cast<int32_t>(outputs.size()),
                                   outputs.front());
    if (output < 1) return true;
    if (run.other != nullptr && output == 3) output = 4;
    const int32_t depthFrom = run.nBC + run.nFW + run.lakes;
    std::vector<int32_t> chosen;
    std::vector<std::string> names;
    if (output == 1 || output == 2) {
        while (true) {
            int32_t picked = 0;
            if (!chooseSeries(r, chosen, names, picked)) return true;
            std::vector<std::vector<float>> columns;
            bool depth = false;
            for (const int32_t i : chosen) {
                columns.push_back(column(output == 1 ? GNG.gnghra : GNG.gngqra, i, run.n));
                depth = depth || (r.waters && i > depthFrom);
            }
            if (output == 1) depthAxis() = depth;
            const bool drawn = generic(run, names, columns, output == 1 ? 0 : run.flowUnit, r.number, chosen, status);
            depthAxis() = false;
            if (!drawn) return false;
        }
    }
    if (output == 3) {
        while (true) {
            int32_t first = r.first, last = r.last, picked = 0;
            TLV::DIGAUS(r.number, first, last, picked);
            if (picked != 0 || first < 1) return true;
            if (last < first) continue;
            for (int32_t i = first; i <= last; ++i) {
                std::string shown;
                if (!displayName(i, shown, status)) return false;
                GEOGRAFR(shown, run.times, column(GNG.gnghra, i, run.n), column(GNG.gngqra, i, run.n), run.n,
                         run.timeUnit, run.flowUnit, GNG.units.hnoffset, r.waters && i > depthFrom, status);
                if (status != 0) return false;
            }
        }
    }
    // The partial densities: with one component the chosen series in one
    // graph; with more, one graph per chosen series, in which the species
    // builder asks the components to draw. A run of further values alone
    // (no component) draws each chosen series' head-and-flow graph.
    while (true) {
        int32_t picked = 0;
        if (!chooseSeries(r, chosen, names, picked)) return true;
        if (run.nspec < 1) {
            for (const int32_t i : chosen) {
                std::string shown;
                if (!displayName(i, shown, status)) return false;
                GEOGRAFR(shown, run.times, column(GNG.gnghra, i, run.n), column(GNG.gngqra, i, run.n), run.n,
                         run.timeUnit, run.flowUnit, GNG.units.hnoffset, false, status);
                if (status != 0) return false;
            }
            continue;
        }
        if (run.nspec != 1) {
            for (const int32_t i : chosen) {
                std::vector<float> table;
                if (!densityTable(run, i, run.nspec + run.nextra, table, status)) return false;
                std::string shown;
                if (!displayName(i, shown, status)) return false;
                GEOGRAFR(shown, run.times, table, run.n, run.timeUnit, run.nspec, run.nextra,
                         std::clamp(GNG.units.rhounit, 1, 6), status);
                if (status != 0) return false;
            }
            continue;
        }
        std::vector<std::vector<float>> columns;
        for (const int32_t i : chosen) {
            columns.emplace_back();
            if (!densityTable(run, i, 1, columns.back(), status)) return false;
        }
        if (!generic(run, names, columns, 6 + std::clamp(GNG.units.rhounit, 1, 6), r.number, chosen, status))
            return false;
    }
}

// Rivers (the river flow table) and boundary/well groups ("geoqgr"): the
// chosen ones in one graph of their flows, drawn without steps.
bool riverOrGroupFlows(const Run& run, bool rivers, int32_t& status) {
    const GANGLINE::Header& h = GNG.ganghead;
    const bool en = english();
    const int32_t last = rivers ? h[GANGLINE::kRiverNodes] : h[GANGLINE::kGroups];
    const std::string title = rivers ? (en ? "Rivers" : "Flie\xDFgew\xE4sser") : (en ? "Boundary/well groups" : "RB/Brunnengruppen");
    std::vector<float> groups;
    if (!rivers) {
        const int32_t index = MEMNR(ARR::geoqgr);
        if (index == 0) {
            TLV::DAFFIRM(en ? "No values found" : "Keine Werte vorhanden", 1);
            return true;
        }
        groups.resize(static_cast<size_t>(last) * static_cast<size_t>(run.n));
        MEMRDR(index, groups, status);
        if (status != 0) return false;
    }
    while (true) {
        std::vector<int32_t> positions(kMostCurves, 0);
        std::vector<std::string> picked(kMostCurves, std::string(16, ' '));
        int32_t count = 0, failed = 0;
        if (rivers) {
            TLV::DIGAUSG(title, 1, last, positions, picked, count, failed);
        } else {
            TLV::DIGAUSR(title, 1, last, positions, picked, count, failed);
        }
        if (failed != 0 || count < 1) return true;
        std::vector<std::string> names;
        std::vector<float> table;
        for (int32_t l = 0; l < std::min(count, kMostCurves); ++l) {
            const int32_t k = positions[static_cast<size_t>(l)];
            if (k < 1 || k > last) continue;
            names.push_back(FIXEDTEXT::fit(picked[static_cast<size_t>(l)], 16));
            for (int32_t t = 1; t <= run.n; ++t) {
                float v = -1.0e38f;
                if (rivers) {
                    if (GNG.gngqfl.allocated && k <= GNG.gngqfl.extent[0] && t <= std::max(GNG.gngqfl.extent[1], 1)) {
                        // No river curve is drawn as steps.
                        GEOWFLAG(GNG.gngqfl.at(k, t), false, v);
                    }
                } else {
                    // A group's flow is the plain sum of its members' flows:
                    // its lowest bit is no step flag.
                    GEOWFLAG(groups[static_cast<size_t>(k - 1) + static_cast<size_t>(last) * static_cast<size_t>(t - 1)],
                             false, v);
                }
                table.push_back(v);
            }
        }
        if (names.empty()) continue;
        std::optional<ComparisonRun> other = run.otherOf(rivers ? 7 : 8);
        // A river by the display name of its series, a group by its name.
        for (int32_t l = 0; other && l < std::min(count, kMostCurves); ++l) {
            const int32_t k = positions[static_cast<size_t>(l)];
            if (k < 1 || k > last) continue;
            std::string key = FIXEDTEXT::fit(picked[static_cast<size_t>(l)], 16);
            if (rivers && !displayName(k, key, status)) return false;
            other->keys.push_back(key);
        }
        GANGLIN(names, run.times, table, run.n, static_cast<int32_t>(names.size()), run.flowUnit, run.timeUnit,
                GNG.units.hnoffset, status, 1, other ? &*other : nullptr);
        if (status != 0) return false;
    }
}

// The partial densities of the observation wells, "geopemt" (well, value 1
// or 2, component, time), read whole; a value beyond the array is missing.
struct WellDensities {
    std::vector<float> values;
    int32_t wells = 0, sets = 0, components = 0, times = 0;
    float at(int32_t w, int32_t s, int32_t c, int32_t t) const {
        if (w < 1 || w > wells || s < 1 || s > sets || c < 1 || c > components || t < 1 || t > times) return -1.0e38f;
        return values[static_cast<size_t>(w - 1) +
                      static_cast<size_t>(wells) *
                          (static_cast<size_t>(s - 1) +
                           static_cast<size_t>(sets) * (static_cast<size_t>(c - 1) +
                                                        static_cast<size_t>(components) * static_cast<size_t>(t - 1)))];
    }
};
bool wellDensities(WellDensities& d, int32_t& status) {
    d = WellDensities{};
    const int32_t index = MEMNR(ARR::geopemt);
    if (index == 0) return true;
    int32_t length = 0;
    MEMDIM(index, length, d.wells, d.sets, d.components, d.times, status);
    if (status != 0) return false;
    d.sets = std::max(d.sets, 1);
    d.components = std::max(d.components, 1);
    d.times = std::max(d.times, 1);
    d.values.resize(static_cast<size_t>(d.wells) * static_cast<size_t>(d.sets) * static_cast<size_t>(d.components) *
                    static_cast<size_t>(d.times));
    MEMRDR(index, d.values, status);
    return status == 0;
}

// The outputs of the observation wells, as the two menus offer them.
enum class WellOutput { Heads, Flows, Densities };

// The observation wells of the run with measured values: the output (heads,
// discharges, partial densities) offered as the menu of one run or of two
// runs counts it, then the wells picked again and again. One run: heads
// always, discharges when a well has one, densities with components;
// the picks of at most 8 (discharges 4) wells go to GEOGRAFM, GEOGRAFQ,
// GEOGRAFN (value 1 and value 2 of every well) or, per well, GEOGRAFP.
// Two runs: heads only where a well has a head, picks of at most 4 wells
// (8 for several components) to GECGRAFM, GECGRAFQ, GECGRAFN, GECGRAFP.
bool measuredGraphs(const Run& run, std::string& densityUnit, int32_t& status) {
    const GANGLINE::Header& h = GNG.ganghead;
    const int32_t M = h[GANGLINE::kWells];
    const bool en = english(), two = run.other != nullptr;
    if (!GNG.gngpeg.allocated || M < 1) {
        TLV::DAFFIRM(en ? "No values found" : "Keine Werte vorhanden", 1);
        return true;
    }
    // The pickers' list of the wells, rebuilt for this choice.
    auto& names = TLV::HYDRONAMES;
    names.wells.clear();
    for (int32_t w = 1; w <= M; ++w) {
        TLV::ObservationWell well;
        well.name = FIXEDTEXT::fit(static_cast<size_t>(w) <= GNG.gngpnam.size() ? GNG.gngpnam[static_cast<size_t>(w - 1)] : "", 16);
        if (GNG.gngpegmm.allocated) well.smallestPeg = GNG.gngpegmm.at(1, w);
        if (GNG.gngpeqmm.allocated) well.smallestPeq = GNG.gngpeqmm.at(1, w);
        names.wells.push_back(well);
    }
    // A well with a value: the lower end of its range below 5e37 in
    // magnitude.
    auto anyWell = [&](const Series<float>& ranges) {
        if (!ranges.allocated) return false;
        for (int32_t w = 1; w <= M && w <= ranges.extent[1]; ++w)
            if (std::fabs(ranges.at(1, w)) < 5.0e37f) return true;
        return false;
    };
    WellDensities pem;
    if (!wellDensities(pem, status)) return false;
    const int32_t ndens = run.nspec + run.nextra;
    std::vector<std::string> outputs;
    std::vector<WellOutput> kinds;
    auto offer = [&](bool offered, const char* english, const char* german, WellOutput kind) {
        if (!offered) return;
        outputs.push_back(FIXEDTEXT::fit(en ? english : german, 20));
        kinds.push_back(kind);
    };
    offer(!two || anyWell(GNG.gngpegmm), "Piezometric head", "Spiegelh\xF6he", WellOutput::Heads);
    offer(anyWell(GNG.gngpeqmm), two ? "Volume stream" : "Volume flux", "Volumenstrom", WellOutput::Flows);
    offer(ndens != 0, two ? "Partialdensity" : "Partial density", "Partialdichte", WellOutput::Densities);
    if (outputs.empty()) return true;
    while (true) {
        // One output alone is taken without the choice.
        const int32_t output = outputs.size() == 1 ? 1
                                                   : TLV::GETSELKT(en ? "Output" : "Ausgabe", outputs,
                                                                   static_cast<int32_t>(outputs.size()), outputs.front());
        if (output < 1 || output > static_cast<int32_t>(outputs.size())) return true;
        const WellOutput kind = kinds[static_cast<size_t>(output - 1)];
        if (kind == WellOutput::Densities && run.nspec < 1) {
            if (outputs.size() == 1) return true;
            continue;
        }
        const bool flows = kind == WellOutput::Flows, density = kind == WellOutput::Densities;
        const bool several = density && run.nspec >= 2;
        const Series<float>& series = flows ? GNG.gngpeq : GNG.gngpeg;
        const Series<float>& extremes = flows ? GNG.gngpeqmm : GNG.gngpegmm;
        // Each path lists the wells anew.
        names.sharedCount = 0;
        names.lastBuiltP = names.lastBuiltQ = 0;
        auto seriesAt = [&](const Series<float>& table, int32_t w, int32_t s, int32_t t) {
            return table.allocated && t <= table.extent[2] ? table.at(w, s, t) : -1.0e38f;
        };
        bool again = true;  // the output choice again (false: the kinds)
        while (true) {
            std::vector<int32_t> positions(kMostCurves, 0);
            int32_t count = two ? (several ? 8 : 4) : (flows ? 4 : 8), picked = 0;
            if (flows) {
                TLV::DIGAUSQ(1, M, positions, count, picked);
            } else {
                TLV::DIGAUSP(1, M, positions, count, picked);
            }
            if (picked != 0 || count == 0) {
                again = false;
                break;
            }
            if (count < 0) continue;
            std::vector<int32_t> wells;
            for (int32_t l = 0; l < std::min(count, kMostCurves); ++l) {
                const int32_t w = positions[static_cast<size_t>(l)];
                if (w >= 1 && w <= M) wells.push_back(w);
            }
            if (wells.empty()) continue;
            if (several) {
                // One graph per well, in which the user picks its series.
                for (const int32_t w : wells) {
                    std::vector<float> first, second;
                    for (int32_t t = 1; t <= run.n; ++t)
                        for (int32_t c = 1; c <= ndens; ++c) {
                            first.push_back(pem.at(w, 1, c, t));
                            second.push_back(pem.at(w, 2, c, t));
                        }
                    const std::string& name = names.wells[static_cast<size_t>(w - 1)].name;
                    if (two) {
                        GECGRAFP(name, run.times, first, second, run.n, run.timeUnit, run.nspec, run.nextra,
                                 densityUnit, status);
                    } else {
                        GEOGRAFP(name, run.times, first, second, run.n, run.timeUnit, run.nspec, run.nextra,
                                 densityUnit, status);
                    }
                    if (status != 0) return false;
                }
                // Two runs: after the graphs of a pick the output choice.
                if (two) break;
                continue;
            }
            std::vector<std::string> chosen;
            std::vector<float> values, ranges;
            for (const int32_t w : wells) {
                chosen.push_back(names.wells[static_cast<size_t>(w - 1)].name);
                if (density) {
                    // Value 1 and value 2 of every well, side by side.
                    for (const int32_t s : {1, 2})
                        for (int32_t t = 1; t <= run.n; ++t) values.push_back(pem.at(w, s, 1, t));
                    continue;
                }
                for (int32_t t = 1; t <= run.n; ++t) values.push_back(seriesAt(series, w, 1, t));
                ranges.push_back(extremes.allocated ? extremes.at(1, w) : 1.0e38f);
                ranges.push_back(extremes.allocated ? extremes.at(2, w) : -1.0e38f);
            }
            int32_t shown = static_cast<int32_t>(chosen.size());
            if (density) {
                if (two) {
                    GECGRAFN(chosen, run.times, values, shown, run.n, run.timeUnit, GNG.units.rhounit, status);
                } else {
                    GEOGRAFN(chosen, run.times, values, shown, run.n, run.timeUnit, GNG.units.rhounit, status);
                }
            } else if (flows) {
                GEOGRAFQ(chosen, run.times, values, ranges, shown, run.n, run.timeUnit, run.flowUnit, status, run.other);
            } else {
                GEOGRAFM(chosen, run.times, values, ranges, shown, run.n, run.timeUnit, GNG.units.hnoffset, status,
                         run.other);
            }
            if (status != 0) return false;
            // A protection target: back to the output choice.
            if (shown == 0) break;
        }
        if (!again) return true;
    }
}

// The lakes first to last of a range: their development graphs, heads and
// flows (GEOLIMBO) or flows only (GEOLIMBQ), from copies of the lake
// table's slices.
bool lakeGraphs(const Run& run, bool heads, int32_t npair, int32_t& status) {
    const GANGLINE::Header& h = GNG.ganghead;
    const Series<double>& lake = GNG.gnglake;
    const int32_t values = h[GANGLINE::kGroupVariant], rows = lake.extent[0], L = h[GANGLINE::kWaters];
    const int32_t skip = values == 7 ? 1 : 0, kept = std::min(values - skip, 6);
    const int32_t exchange = L + run.nOther + 2 * npair;
    if (!lake.allocated || values < 5 || values > 7 || rows < values + exchange || lake.extent[1] < L) {
        TLV::DAFFIRM(english() ? "No values found" : "Keine Werte vorhanden", 1);
        return true;
    }
    const int32_t base = run.nBC + run.nFW;
    while (true) {
        int32_t first = base + 1, last = base + L, picked = 0;
        TLV::DIGAUS(3, first, last, picked);
        if (picked != 0 || first < 1) return true;
        if (last < first) continue;
        for (int32_t i = std::max(first, base + 1); i <= std::min(last, base + L); ++i) {
            std::string name(12, ' ');
            MEMRC1(MEMNR(ARR::georbn), name, i, i, status);
            if (status != 0) return false;
            const int32_t k = i - base;
            std::vector<double> own, partners;
            const int32_t nt = std::min(run.n, std::max(lake.extent[2], 1));
            for (int32_t t = 1; t <= nt; ++t) {
                for (int32_t r = 1; r <= kept; ++r) own.push_back(lake.at(r + skip, k, t));
                for (int32_t r = 1; r <= exchange; ++r) partners.push_back(lake.at(values + r, k, t));
            }
            const LakeRun lr{L, run.nOther, npair, nt, base, run.timeUnit, run.flowUnit, kept};
            if (heads) {
                GEOLIMBO(FIXEDTEXT::fit(name, 16), run.times, own, partners, lr, GNG.units.hnoffset, status);
            } else {
                GEOLIMBQ(FIXEDTEXT::fit(name, 16), run.times, own, partners, lr, status);
            }
            if (status != 0) return false;
        }
    }
}

}  // namespace

DedadurUnits& dedadurUnits() {
    static DedadurUnits units;
    return units;
}

int32_t densityIndexOf(std::string_view text) {
    const std::string t = FIXEDTEXT::trimRight(text);
    for (int32_t code = 1; code <= 6; ++code)
        if (t == densityUnitText(code) || (code == 1 && t == "kg/m{3}")) return code;
    return 0;
}

namespace {

// The hydrograph menu of the current run, of two runs with the comparison
// run.
void hydrographMenu(int32_t timeUnit, int32_t flowUnit, int32_t n, int32_t nspec, int32_t nextra, int32_t npair,
                    std::string_view densityUnit, const ComparisonRun* other, int32_t& status) {
    status = 0;
    std::string density(densityUnit);
    GANGLINE::Header& h = GNG.ganghead;
    const char* routine = other != nullptr ? "tlcgshup" : "tlvgshup";
    auto fail = [&] {
        depthAxis() = false;
        CATERR(routine);
    };
    depthAxis() = false;
    // The label and legend lines of an earlier graph.
    for (const std::string_view name : {ARR::isolab, ARR::isoleg}) {
        if (const int32_t index = MEMNR(name); index != 0) {
            MEMDEL(index, status);
            if (status != 0) return fail();
        }
    }
    Run run;
    run.other = other;
    run.timeUnit = timeUnit;
    run.flowUnit = flowUnit;
    run.n = std::max(n, 0);
    run.nspec = nspec;
    run.nextra = nextra;
    run.times.assign(static_cast<size_t>(run.n), 0.0f);
    if (const int32_t tg = MEMNR(ARR::geotg); tg != 0 && run.n > 0) {
        MEMRDR(tg, run.times, status);
        if (status != 0) return fail();
    }
    run.nOther = h[GANGLINE::kSeries] - h[GANGLINE::kNodesAndWells] - h[GANGLINE::kWaters];
    // The kinds by a scan of the names.
    SeriesKinds counted;
    if (!countSeriesKinds(h[GANGLINE::kNodesAndWells], counted, status)) return fail();
    run.nBC = counted.nBC;
    run.nFW = counted.nFW;
    run.nSW = counted.nSW;
    if (h[GANGLINE::kWaters] < 1) h[GANGLINE::kWaters] = run.nSW;
    run.lakes = h[GANGLINE::kWaters];
    const bool en = english();
    // The kinds the run holds, in the menu's order.
    enum Kind { kBoundary = 1, kFilterWells, kWaters, kBalances, kLakeHeads, kLakeFlows, kRivers, kGroups, kMeasured };
    const bool lakes = GNG.gnglake.allocated && !GNG.gnglake.values.empty();
    struct Item {
        Kind kind;
        bool offered;
        const char* english;
        const char* german;
    };
    const std::vector<Item> table = {
        {kBoundary, run.nBC >= 1, "Boundary conditions", "Randbedingungen"},
        {kFilterWells, run.nFW >= 1, "Filter wells", "Filterbrunnen"},
        {kGroups, h[GANGLINE::kGroups] >= 1, "Boundary/well groups", "RB/Brunnengruppen"},
        {kWaters, run.nSW >= 1, "Surface waters", "Gew\xE4sser"},
        {kRivers, h[GANGLINE::kRiverNodes] >= 1, "Rivers", "Flie\xDFgew\xE4sser"},
        {kBalances, true, "Balances", "Bilanzen"},
        {kLakeHeads, lakes, "Limnology (h and Q)", "Limnologie (h und Q)"},
        {kLakeFlows, lakes && other == nullptr, "Limnology (Q only)", "Limnologie (nur Q)"},
        {kMeasured, h[GANGLINE::kWells] >= 1, "Measured values", "Messwerte"},
    };
    std::vector<std::string> items;
    std::vector<Kind> kinds;
    for (const Item& item : table) {
        if (!item.offered) continue;
        items.push_back(FIXEDTEXT::fit(en ? item.english : item.german, 20));
        kinds.push_back(item.kind);
    }
    while (true) {
        const int32_t chosen = TLV::GETSELKT(en ? "Output" : "Ausgabe", items, static_cast<int32_t>(items.size()),
                                             items.front());
        if (chosen < 1 || chosen > static_cast<int32_t>(kinds.size())) {
            status = 0;
            return;
        }
        bool done = true;
        switch (kinds[static_cast<size_t>(chosen - 1)]) {
            case kBoundary:
                done = singleEntries(run, {1, run.nBC, 1, en ? "Boundary conditions" : "Randbedingungen", false},
                                     status);
                break;
            case kFilterWells:
                done = singleEntries(run, {run.nBC + 1, run.nBC + run.nFW, 2, en ? "Filter wells" : "Filterbrunnen", false},
                                     status);
                break;
            case kWaters:
                done = singleEntries(run, {run.nBC + run.nFW + 1, run.nBC + run.nFW + run.nSW, 3,
                                           en ? "Surface waters" : "Gew\xE4sser", true},
                                     status);
                break;
            case kBalances:
                done = balanceGraphs(timeUnit, flowUnit, run.n, density, other, status);
                break;
            case kLakeHeads:
            case kLakeFlows:
                done = lakeGraphs(run, kinds[static_cast<size_t>(chosen - 1)] == kLakeHeads, npair, status);
                break;
            case kRivers:
            case kGroups:
                done = riverOrGroupFlows(run, kinds[static_cast<size_t>(chosen - 1)] == kRivers, status);
                break;
            case kMeasured:
                done = measuredGraphs(run, density, status);
                break;
        }
        if (!done) return fail();
    }
}

}  // namespace

void TLVGSHUP(int32_t timeUnit, int32_t flowUnit, int32_t n, int32_t nspec, int32_t nextra, int32_t npair,
              std::string_view densityUnit, int32_t& status) {
    hydrographMenu(timeUnit, flowUnit, n, nspec, nextra, npair, densityUnit, nullptr, status);
}

void TLCGSHUP(std::string_view comparisonPath, std::string_view comparisonName, int32_t timeUnit, int32_t flowUnit,
              int32_t n, int32_t nspec, int32_t nextra, int32_t npair, std::string_view densityUnit,
              int32_t& status) {
    ComparisonRun other;
    other.path = FIXEDTEXT::trimRight(comparisonPath);
    other.name = FIXEDTEXT::trimRight(comparisonName);
    hydrographMenu(timeUnit, flowUnit, n, nspec, nextra, npair, densityUnit, &other, status);
}

namespace {

// The unit of the partial densities of the measured values alone, asked
// once per program run when the readings table holds densities and no
// unit was chosen (by this question or by a saved run's load); Cancel:
// TALVERON 100.
bool densityUnitOfReadings(int32_t& status) {
    DedadurUnits& units = dedadurUnits();
    const auto& held = gaugeSelection().held;
    const bool densities = std::any_of(held.begin() + 1, held.end(), [](bool h) { return h; });
    if (!densities) return true;
    if (FIXEDTEXT::isBlank(units.densityText)) {
        std::vector<std::string> list;
        for (int32_t c = 1; c <= 6; ++c)
            list.push_back(FIXEDTEXT::fit(c == 1 ? std::string_view("kg/m3") : densityUnitText(c), 10));
        const int32_t chosen = TLV::GETSELKT(english() ? "Unit partial density" : "Dimension Partialdichte", list, 6,
                                             list[2]);
        if (chosen < 0) {
            CatValues none;
            CATMESS("TALVERON", 100, none, status);
            if (status == 0) status = 4;
            return false;
        }
        units.densityIndex = std::clamp(chosen, 1, 6);
        units.densityText = FIXEDTEXT::fit(units.densityIndex == 1 ? std::string("kg/m{3}")
                                                                    : std::string(densityUnitText(units.densityIndex)),
                                           10);
    }
    // A unit the saved run's load set is taken by its text.
    if (units.densityIndex < 1) units.densityIndex = densityIndexOf(units.densityText);
    if (units.densityIndex < 1) units.densityIndex = 3;
    return true;
}

}  // namespace

void DEDADUR(int32_t& status) {
    status = 0;
    auto fail = [&] { CATERR("dedadur"); };
    TLV::GRWSTATUS(13);
    GaugeTables tables;
    if (!gaugeTables(tables, status)) return fail();
    if (!tables.readings.empty()) {
        const std::vector<std::string> choice = {english() ? "Measured values" : "Messwerte",
                                                 english() ? "Results" : "Ergebnisse"};
        // Measured values only when chosen: "Results", no match and Cancel
        // all lead to the hydrographs of the saved run.
        const int32_t from = TLV::GETSELKT(english() ? "Hydrographs from" : "Ganglinien von", choice, 2, choice[1]);
        if (from == 1) {
            if (!graphicBlock(status)) return fail();
            // The gauge selection and its graphs; with units chosen the
            // selection comes again after the graphs, until none is chosen.
            while (true) {
                int32_t mode = 0;
                PEGINP(mode, status);
                if (status != 0) return fail();
                if (!densityUnitOfReadings(status)) return fail();
                if (mode > 2) return;
                PEGGANG(dedadurUnits().densityIndex, status);
                if (status != 0) return fail();
                if (mode == 1) return;
            }
        }
    }
    std::string path;
    if (!savedRunHeader(path, status)) return fail();
    INPGANG(path, false, false, status);
    if (status != 0) return fail();
    if (!GNG.loaded) return;
    loadedRunMenu("", "", status);
    if (status != 0) return fail();
}

void loadedRunMenu(std::string_view comparisonPath, std::string_view comparisonName, int32_t& status) {
    status = 0;
    const bool comparison = !comparisonPath.empty();
    const char* block = comparison ? "tlcgshup" : "tlvgshup";
    if (!graphicBlock(status)) return;
    AREABOPN(block, status);
    if (status != 0) return;
    GANGLINE::Header& h = GNG.ganghead;
    const int32_t tg = MEMNR(ARR::geotg);
    if (tg != 0) {
        int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        MEMDIM(tg, length, d1, d2, d3, d4, status);
        if (status != 0) return;
        h[GANGLINE::kTimesWritten] = d1;
    }
    // The unit the loader asked for, and its index for the measured values.
    DedadurUnits& units = dedadurUnits();
    units.densityText = FIXEDTEXT::fit(densityUnitText(GNG.units.rhounit), 10);
    units.densityIndex = densityIndexOf(units.densityText);
    if (comparison)
        TLCGSHUP(comparisonPath, comparisonName, h[GANGLINE::kTimeUnit], h[GANGLINE::kFlowUnit],
                 h[GANGLINE::kTimesWritten], h[GANGLINE::kComponents], h[GANGLINE::kExtraValues],
                 h[GANGLINE::kBalanceGroups], units.densityText, status);
    else
        TLVGSHUP(h[GANGLINE::kTimeUnit], h[GANGLINE::kFlowUnit], h[GANGLINE::kTimesWritten], h[GANGLINE::kComponents],
                 h[GANGLINE::kExtraValues], h[GANGLINE::kBalanceGroups], units.densityText, status);
    if (status != 0) return;
    AREABCLS(block, status);
}

void install() {
    TLV::registerTool("Dedadur", [](const TLV::ToolArguments&, int32_t& status) { DEDADUR(status); });
    TLV::registerTool("Tlvgprep", [](const TLV::ToolArguments& a, int32_t& status) { TLVGPREP(a.file, status); });
    TLV::registerTool("Vivedede", [](const TLV::ToolArguments& a, int32_t& status) { VIVEDEDE(a.file, status); });
    installTables();
    installSheets();
}

}  // namespace HYDROGRAPH

VELDRA_SUBSYSTEM(toolbox_dedadur_units, [] { HYDROGRAPH::dedadurUnits() = HYDROGRAPH::DedadurUnits{}; })
