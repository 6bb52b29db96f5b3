// The lakes result shapefile of an output time: per residual pit lake its
// level, volume, area, mean depth and water balance, with the lake's outline
// at its current level as a polygon with z.
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/input/climate_stations.h"
#include "foundation/base/console.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "engine/input/lakes.h"
#include "foundation/store/memory.h"
#include "output_hooks.h"
#include "output_internal.h"
#include "outrmas.h"
#include "outrmas_writer.h"
#include "foundation/base/routine.h"
#include "foundation/register/stepresults.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_flow.h"
#include "foundation/base/utilit90.h"

using namespace OUTRMASWORK;

namespace {

enum Column : size_t { kZeit, kName, kVolumen, kFlaeche, kTiefe, kH, kQ, kObzufluss, kNiederschlag, kEvap };

// The fields: the fixed ones, IKLIM with climate stations, HZ, QZUGWL,
// QABGWL, then m pairs of the lakes' exchanges with the other lakes and the
// rivers (#gewaes), each the flow into the lake and the partner's name.
std::vector<Definition> lakeDefinitions(bool climate, int32_t m) {
    std::vector<Definition> d = {timeDefinition(),
                                 {"NAME", FTString, 3, 0},
                                 {"VOLUMEN", FTDouble, 15, 3},
                                 {"FLAECHE", FTDouble, 12, 2},
                                 {"TIEFE", FTDouble, 7, 2},
                                 {"H", FTDouble, 7, 2},
                                 {"Q", FTDouble, 11, 6},
                                 {"OBZUFLUSS", FTDouble, 11, 6},
                                 // "NIEDERSCHLA" keeps the ten characters of a field name.
                                 {"NIEDERSCHL", FTDouble, 11, 6},
                                 {"EVAP", FTDouble, 11, 6}};
    if (climate) d.push_back({"IKLIM", FTInteger, 5, 0});
    d.push_back({"HZ", FTString, 1, 0});
    d.push_back({"QZUGWL", FTDouble, 11, 6});
    d.push_back({"QABGWL", FTDouble, 11, 6});
    for (int32_t i = 1; i <= m; ++i) {
        // One digit: from the tenth pair on the digit is a star.
        const std::string name = "QUE" + std::string(1, i <= 9 ? static_cast<char>('0' + i) : '*');
        d.push_back({name, FTDouble, 11, 6});
        d.push_back({name + "_NAME", FTString, 10, 0});
    }
    return d;
}

// The largest number of exchanges of one lake with the other lakes and
// the rivers.
int32_t exchangePairs(int32_t nl, int32_t nf) {
    const WatersStepState& w = WATERS_STEP;
    int32_t m = 0;
    for (int32_t a = 1; a <= nl; ++a) {
        int32_t count = 0;
        for (int32_t b = 1; b <= nl + nf; ++b) count += w.overflowAt(a, b, nl) != 0.0 ? 1 : 0;
        m = std::max(m, count);
    }
    return m;
}

void noOutline(std::string_view name) {
    const std::string line = std::string(INSTALL.language == 1 ? "No contour line possible for"
                                                               : "Kontur konnte nicht erstellt werden fuer") +
                             " " + FIXEDTEXT::trimRight(name);
    CONSOLE::writeFree(line);
    CATLIN(line);
}

}  // namespace

namespace OUTRMAS {

void OUTRSEE(double time, std::string_view table, int32_t& status) {
    status = 0;
    const BoundaryCounts& b = BOUNDARY_COUNTS;
    const int32_t nb = b.ns, nw = b.nw, nl = b.nl, nf = b.nf;
    if (nl < 1) return;
    const std::string trimmed = FIXEDTEXT::trimRight(table);
    const std::string prefix = trimmed.size() > 8 ? trimmed.substr(0, trimmed.size() - 8) : std::string();
    auto fail = [&] {
        if (status == 0) status = 4;
        CATERR("outrsee");
    };
    // The climate mode of the lakes (the evaporation series were read, so
    // the lakes take precipitation and evaporation from their stations):
    // IKLIM when a lake names a station above 1, and the inflow and the
    // precipitation of the lake's climate terms.
    int32_t stations = 0;
    for (const LakeRecord& lake : LAKES) stations = std::max(stations, lake.climateStation);
    const bool climateSwitch = EVAPORATION_SERIES.read;
    const bool climate = stations > 1 && climateSwitch;
    const int32_t m = exchangePairs(nl, nf);
    const std::vector<Definition> d = lakeDefinitions(climate, m);
    const size_t kHz = climate ? 11 : 10, kIklim = 10, kQue = kHz + 3;
    const double factor = flowFactor();

    // The arrays of the boundary entries.
    MEMORYMOD::Binding bind(status);
    const auto sovhr = bind.view<const float>(ARR::sovhr);
    const auto sovvr = bind.view<const float>(ARR::sovvr);
    const int32_t names = MEMORYMOD::required(ARR::georbn, status);
    const int32_t georbg = MEMORYMOD::required(ARR::georbg, status);
    if (status != 0 || !bind.holds(ARR::sovhr, sovhr, nb + nw + nl) || !bind.holds(ARR::sovvr, sovvr, nb + nw + nl))
        return fail();

    // The 14 words of a boundary record that the lakes take.
    const int32_t recordWords = std::clamp(SUBBLDWORK::dimension(ARR::georbg, 1), 1, 14);

    ResultFile file(prefix + "rsee.dbf", prefix + "rsee", SHPT_POLYGONZ);
    if (!file.create(d, nl, prefix + "rsee.shp", status)) return CATERR("outrsee");
    Columns& w = file.columns();
    const std::string progress = INSTALL.language == 1 ? "Processing pit lakes" : "Restlochbearbeitung ";
    GEOWORK(progress, 0.0f);
    std::vector<int32_t> record;
    for (int32_t k = 1; k <= nl; ++k) {
        GEOWORK(progress, 0.1f + 100.0f * static_cast<float>(k) / static_cast<float>(nl));
        const int32_t n = nb + nw + k;
        std::string name(12, ' ');
        MEMRC1(names, name, n, n, status);
        record.assign(static_cast<size_t>(recordWords), 0);
        MEMRI2(georbg, record, 1, recordWords, n, n, status);
        if (status != 0) return fail();
        name = name.substr(0, 3);
        const float h = sovhr[static_cast<size_t>(n - 1)];
        const float q = sovvr[static_cast<size_t>(n - 1)];
        file.row(k - 1);
        w.whole(kZeit, time);
        w.text(kName, name);
        // A lake without a level of its own (its entry of the flow step's
        // well and waters state list is 1 or less): time and name only.
        const std::vector<int32_t>& states = FLOW_STATE.nodeStates;
        const size_t position = static_cast<size_t>(nw + k);
        if (position > states.size() || states[position - 1] <= 1) {
            file.append();
            file.nullShape();
            continue;
        }
        // Its flows: the means since the table was written last, so that
        // its volume changed by them since (a lake whose relation cannot be
        // evaluated keeps its balance fields blank; the relation's message
        // said why).
        LakeFlows f;
        const bool flows = lakeTableFlows(k, f, status);
        if (status != 0) return fail();
        double area = 0.0, volume = 0.0;
        float inflow = 0.0f, evaporation = 0.0f, low = 0.0f, high = 0.0f;
        int32_t code = 0, lakeStatus = 0;
        SOVRES(k, h, area, volume, inflow, evaporation, low, high, code, lakeStatus);
        if (lakeStatus == 0) {
            const std::vector<float>& depths = WATERS_STATE.relation.meanDepth;
            w.real(kVolumen, volume);
            w.real(kFlaeche, area);
            w.real(kTiefe, static_cast<size_t>(k) <= depths.size() ? depths[static_cast<size_t>(k - 1)] : 0.0);
        }
        if (lakeStatus == 0 && flows) {
            // The surface inflow: from the lake's catchment, and what the
            // other lakes and the rivers gave it (its exchanges, each also
            // in a pair of its own below).
            double links = 0.0;
            for (double e : f.exchange) links -= e;
            w.level(kObzufluss, (f.inflow + links) * factor);
            w.level(kNiederschlag, f.rain * factor);
            w.level(kEvap, -(f.evaporation * factor));
        }
        w.real(kH, h);
        w.level(kQ, (flows ? f.q : q) * factor);
        if (climate) {
            const size_t lake = static_cast<size_t>(k - 1);
            w.integer(kIklim, lake < LAKES.size() ? LAKES[lake].climateStation : 0);
        }
        w.text(kHz, !record.empty() && record[0] == 5 ? "q" : "h");
        // The exchange with the aquifer, summed over the balance groups.
        w.level(kHz + 1, (flows ? f.fromAquifer : 0.0) * factor);
        w.level(kHz + 2, (flows ? f.toAquifer : 0.0) * factor);
        // The exchanges: the flow into the lake from each partner and the
        // partner's name, in the order of the partners (lakes, then rivers).
        size_t pair = 0;
        for (int32_t b = 1; flows && b <= nl + nf && static_cast<int32_t>(pair) < m; ++b) {
            const double q = f.exchange[static_cast<size_t>(b - 1)];
            if (q == 0.0) continue;
            std::string partner(12, ' ');
            MEMRC1(names, partner, nb + nw + b, nb + nw + b, status);
            if (status != 0) return fail();
            w.level(kQue + 2 * pair, -q * factor);
            w.text(kQue + 2 * pair + 1, FIXEDTEXT::trimRight(partner.substr(0, 3)));
            ++pair;
        }
        file.append();

        // The outline at the lake's level.
        LakeOutline outline;
        if (OUTPUT_SERVICES.lakeOutline != nullptr) {
            OUTPUT_SERVICES.lakeOutline(name, h, outline, status);
            if (status != 0) return fail();
        }
        if (outline.tooManyParts) {
            showLine(std::string(INSTALL.language == 1 ? "More than 1000 parts for" : "Es gibt mehr als 1000 Parts fuer") +
                     " " + FIXEDTEXT::trimRight(name));
        }
        if (!outline.found || outline.starts.empty()) {
            noOutline(name);
            file.nullShape();
            continue;
        }
        const std::vector<double> z(outline.x.size(), h);
        file.rings(outline.starts, outline.x, outline.y, z);
    }
    file.finish(prefix + "rsee.shp", status);
    if (status != 0) return fail();
    // The next table's flows are the means of the steps after this one.
    lakeTableWritten();
}

}  // namespace OUTRMAS
