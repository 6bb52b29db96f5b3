// The boundary-condition result table of an output time: a record for every
// boundary condition, for every element of every well and surface water,
// and a summary record for every well and surface water.
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/boundary_coordinates.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "outrmas.h"
#include "outrmas_writer.h"
#include "output_internal.h"
#include "engine/flow/river_discharges.h"
#include "foundation/base/runsettings.h"
#include "engine/input/subinp_boundary.h"
#include "engine/input/water_couplings.h"
#include "engine/input/well_geometry.h"

using namespace OUTRMASWORK;

namespace {

enum Column { kZeit, kXm, kYm, kName, kLupe, kIs, kJz, kMg, kArt, kBilg, kHr, kQr, kH, kRh };

// The letters of the boundary kinds 0 to 13.
constexpr std::string_view kKindLetters = "p123tqhmofvguq";

std::vector<Definition> randDefinitions(int32_t nc) {
    std::vector<Definition> d = {timeDefinition(),       {"XM", FTDouble, 11, 3},  {"YM", FTDouble, 11, 3},
                                 {"NAME", FTString, 3, 0}, lupeDefinition(),       {"IS", FTInteger, 3, 0},
                                 {"JZ", FTInteger, 3, 0}, {"MG", FTInteger, 2, 0}, {"ART", FTString, 1, 0},
                                 {"BILG", FTString, 8, 0}, {"HR", FTDouble, 8, 3}, {"QR", FTDouble, 12, 6},
                                 {"H", FTDouble, 8, 3}};
    for (int32_t i = 1; i <= nc; ++i) d.push_back({"RH" + std::to_string(i), FTDouble, 14, 8});
    d.push_back({"COM", FTString, 20, 0});
    return d;
}

}  // namespace

namespace OUTRMAS {

void OUTRRAND(int32_t time, std::string_view table, int32_t& status) {
    status = 0;
    const BoundaryCounts& b = BOUNDARY_COUNTS;
    const int32_t nb = b.ns, nw = b.nw, nwat = b.nl, nriv = b.nf;
    const int32_t nc = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const std::string trimmed = FIXEDTEXT::trimRight(table);
    const std::string stem = (trimmed.size() > 8 ? trimmed.substr(0, trimmed.size() - 8) : std::string()) + "rand";
    const std::string path = stem + ".dbf";
    const double factor = flowFactor();
    const double density = OUTPUTWORK::concentrationFactor(MODEL_TIME.densityUnit);
    const bool phreeqc = RUN.control.transport.phreeqc || RUN.control.transport.phreeqcTable;
    const bool section = MODEL_SPOOL.m > 1 && MODEL_SPOOL.n == 1 && MODEL_SPOOL.l > 1;
    // A partial density of component i as written.
    auto converted = [&](int32_t i, double v) {
        if (i == nc && phreeqc) return v > 0.0 ? static_cast<double>(static_cast<float>(std::pow(10.0, -v))) : 1.0e-7;
        return v * density;
    };

    const bool ok = OUTPUTWORK::inBlock("outrrand", status, [&] {
        MEMORYMOD::Binding bind(status);
        const auto divizu = bind.view<const int32_t>(ARR::divizu);
        const auto sovhr = bind.view<const float>(ARR::sovhr);
        const auto sovvr = bind.view<const float>(ARR::sovvr);
        const auto ravinr = bind.viewIf<const int32_t>(nb >= 1, ARR::ravinr);
        const auto sovh = bind.view<const float>(ARR::sovh);
        const auto raveig = bind.viewIf<const float>(nc >= 1 && nb >= 1, ARR::raveig);
        const bool structures = nw + nwat >= 1;
        const auto bgvinl = bind.viewIf<const int32_t>(structures, ARR::bgvinl);
        const auto bgvnrb = bind.viewIf<const int32_t>(structures, ARR::bgvnrb);
        const auto sovvrl = bind.viewIf<const float>(structures, ARR::sovvrl);
        const bool transport = structures && nc >= 1;
        const bool traeigThere = MEMORYMOD::Binding::present(ARR::traeig);
        const auto traeig = bind.viewIf<const double>(transport, traeigThere ? ARR::traeig : ARR::rwaeig);
        const auto brveig = bind.viewIf<const float>(transport, ARR::brveig);
        const bool dzm = section && MEMORYMOD::Binding::present(ARR::divdzm);
        const auto thickness = bind.viewIf<const float>(section, dzm ? ARR::divdzm : ARR::divdz);
        const auto divz = bind.viewIf<const float>(section, ARR::divz);
        const auto georbg = bind.view<const int32_t>(ARR::georbg);
        const int32_t words = BOUNDARY::recordWords();
        const int32_t nAll = nb + nw + nwat + nriv;
        if (!bind.holds(ARR::sovhr, sovhr, nAll) || !bind.holds(ARR::sovvr, sovvr, nAll) ||
            !bind.holds(ARR::ravinr, ravinr, nb) || !bind.holds(ARR::bgvnrb, bgvnrb, structures ? nw + nwat : 0) ||
            !bind.holds(ARR::georbg, georbg, static_cast<int64_t>(words) * nb))
            return false;
        const size_t nn = nb >= 1 && nc >= 1 ? raveig.size() / static_cast<size_t>(nc) : 0;
        const size_t nvol = divizu.size();
        const size_t nbr = transport ? brveig.size() / static_cast<size_t>(nc) : 0;
        int64_t ne = 0, elements = 0;
        for (int32_t q = 1; q <= nw + nwat; ++q) {
            const int64_t n = std::max(bgvnrb[static_cast<size_t>(q - 1)], 0);
            if (q <= nw) ne += n;
            elements += n;
        }
        if (!bind.holds(ARR::bgvinl, bgvinl, elements) || !bind.holds(ARR::sovvrl, sovvrl, elements)) return false;
        if (!bind.holds(ARR::raveig, raveig, nc >= 1 ? static_cast<int64_t>(nb) * nc : 0) ||
            !bind.holdsIfBound(ARR::traeig, traeig, static_cast<int64_t>(nvol) * nc) ||
            !bind.holdsIfBound(ARR::brveig, brveig, static_cast<int64_t>(nw + nwat) * nc))
            return false;

        // The names of the boundary conditions, wells and waters, and the
        // balance-group names of the water elements.
        std::vector<std::string> names(static_cast<size_t>(nb + nw + nwat));
        for (int32_t p = 1; p <= nb + nw + nwat; ++p) {
            names[static_cast<size_t>(p - 1)] = displayName(RIVERDISCHARGES::nodeName(p, status));
            if (status != 0) return false;
        }
        std::vector<std::string> groups;
        if (nwat >= 1 && MEMORYMOD::Binding::present(ARR::geobilgn)) {
            const int32_t geobilgn = MEMORYMOD::required(ARR::geobilgn, status);
            int32_t e1 = 0, e2 = 0, e3 = 0, e4 = 0, length = 0;
            MEMDIM(geobilgn, length, e1, e2, e3, e4, status);
            for (int32_t g = 1; g <= e1 && status == 0; ++g) {
                std::string name(8, ' ');
                MEMRC1(geobilgn, name, g, g, status);
                groups.push_back(FIXEDTEXT::fit(name, 8));
            }
            if (status != 0) return false;
        }

        ResultFile file(path, std::string(), SHPT_NULL);
        const std::vector<Definition> definitions = randDefinitions(nc);
        if (!file.create(definitions, nb + elements + nw + nwat, path, status)) return false;
        Columns& w = file.columns();
        auto centre = [&](int32_t v, bool xAxis) {
            const size_t i = static_cast<size_t>(std::max(v - 1, 0));
            const std::vector<double>& c = xAxis ? DIVIERDATA.xfv : DIVIERDATA.yfv;
            return i < c.size() ? c[i] : 0.0;
        };
        auto cellColumns = [&](const Cell& c, const std::string& display) {
            if (MODEL_SPOOL.pa00) {
                w.integer(kLupe, c.magnifier);
            } else if (display.size() >= 4 && display[3] != ' ') {
                w.text(kLupe, display.substr(3, 1));
            }
            w.integer(kIs, c.column);
            w.integer(kJz, c.row);
            w.integer(kMg, c.layer);
        };
        int32_t r = 0;
        // Boundary conditions.
        for (int32_t p = 1; p <= nb; ++p) {
            const int32_t v = ravinr[static_cast<size_t>(p - 1)];
            const Cell c = volumeCell(divizu, v);
            double x = 0.0, y = 0.0;
            if (BOUNDARY_COORDINATES.allocated && static_cast<size_t>(p - 1) < BOUNDARY_COORDINATES.records.size()) {
                const BoundaryCoordinate& bc = BOUNDARY_COORDINATES.records[static_cast<size_t>(p - 1)];
                x = bc.x < kNoValueLimit ? 0.0 : bc.x;
                y = bc.y < kNoValueLimit ? 0.0 : bc.y;
            }
            const size_t vi = static_cast<size_t>(std::max(v - 1, 0));
            if (x == 0.0) x = centre(v, true);
            if (y == 0.0) {
                y = section && vi < divz.size() && vi < thickness.size()
                        ? static_cast<double>(divz[vi]) + 0.5 * thickness[dzm ? 3 * vi : vi]
                        : centre(v, false);
            }
            const std::string& display = names[static_cast<size_t>(p - 1)];
            file.row(r++);
            w.integer(kZeit, time);
            w.real(kXm, x);
            w.real(kYm, y);
            w.text(kName, display.substr(0, 3));
            cellColumns(c, display);
            const int32_t kind = georbg[static_cast<size_t>(words) * static_cast<size_t>(p - 1)];
            if (kind >= 0 && kind < static_cast<int32_t>(kKindLetters.size()))
                w.text(kArt, kKindLetters.substr(static_cast<size_t>(kind), 1));
            const float hr = sovhr[static_cast<size_t>(p - 1)];
            if (hr > kNoValueLimit) {
                w.real(kHr, hr);
                w.real(kQr, sovvr[static_cast<size_t>(p - 1)] * factor);
                if (vi < sovh.size() && sovh[vi] > kNoValueLimit) w.real(kH, sovh[vi]);
                for (int32_t i = 1; i <= nc; ++i)
                    w.real(kRh + static_cast<size_t>(i - 1),
                           converted(i, raveig[static_cast<size_t>(p - 1) + nn * static_cast<size_t>(i - 1)]));
            }
            file.append();
        }
        // Wells and surface waters: their elements, then their summary.
        int64_t e = 0;  // element index, 0-based
        for (int32_t q = 1; q <= nw + nwat; ++q) {
            const bool well = q <= nw;
            const std::string& display = names[static_cast<size_t>(nb + q - 1)];
            std::string letter = "s";
            if (well) {
                const std::string stored = FIXEDTEXT::fit(RIVERDISCHARGES::nodeName(nb + q, status), 12);
                if (status != 0) return false;
                const std::string digits = stored.substr(4, 3);
                letter = digits == "   " || digits == "  0" ? "h" : "b";
            }
            const WellGeometry* g = well && WELL_GEOMETRY.allocated &&
                                            static_cast<size_t>(q - 1) < WELL_GEOMETRY.records.size()
                                        ? &WELL_GEOMETRY.records[static_cast<size_t>(q - 1)]
                                        : nullptr;
            const float hr = sovhr[static_cast<size_t>(nb + q - 1)];
            const int32_t count = std::max(bgvnrb[static_cast<size_t>(q - 1)], 0);
            int32_t lastVolume = 0;
            for (int32_t n = 0; n < count; ++n, ++e) {
                const int32_t v = bgvinl[static_cast<size_t>(e)];
                lastVolume = v;
                const Cell c = volumeCell(divizu, v);
                double x = 0.0, y = 0.0;
                if (g != nullptr) {
                    x = g->x[0] < kNoValueLimit ? 0.0 : g->x[0];
                    y = g->y[0] < kNoValueLimit ? 0.0 : g->y[0];
                }
                if (x == 0.0) x = centre(v, true);
                if (y == 0.0) y = centre(v, false);
                file.row(r++);
                w.integer(kZeit, time);
                w.real(kXm, x);
                w.real(kYm, y);
                w.text(kName, display.substr(0, 3));
                cellColumns(c, display);
                w.text(kArt, letter);
                if (e >= ne) {
                    const size_t entry = static_cast<size_t>(e - ne);
                    std::string group(8, ' ');
                    if (entry < WATER_COUPLINGS.code.size()) {
                        const int32_t gi = WATER_COUPLINGS.code[entry] % 1000;
                        if (gi >= 1 && static_cast<size_t>(gi) <= groups.size()) group = groups[static_cast<size_t>(gi - 1)];
                    }
                    w.text(kBilg, group);
                }
                if (hr > kNoValueLimit) {
                    const float flow = sovvrl[static_cast<size_t>(e)];
                    w.real(kHr, hr);
                    w.real(kQr, flow * factor);
                    const size_t vi = static_cast<size_t>(std::max(v - 1, 0));
                    if (vi < sovh.size() && sovh[vi] > kNoValueLimit) w.real(kH, sovh[vi]);
                    for (int32_t i = 1; i <= nc; ++i) {
                        const double value =
                            flow >= 0.0f
                                ? static_cast<double>(brveig[static_cast<size_t>(q - 1) + nbr * static_cast<size_t>(i - 1)])
                                : static_cast<double>(static_cast<float>(traeig[vi + nvol * static_cast<size_t>(i - 1)]));
                        w.real(kRh + static_cast<size_t>(i - 1), converted(i, value));
                    }
                }
                file.append();
            }
            // The summary record.
            file.row(r++);
            w.integer(kZeit, time);
            if (well && g != nullptr) {
                double x = g->x[0], y = g->y[0];
                if (x < kNoValueLimit || x == 0.0) x = centre(lastVolume, true);
                if (y < kNoValueLimit || y == 0.0) y = centre(lastVolume, false);
                if (lastVolume >= 1 || (g->x[0] > kNoValueLimit && g->y[0] > kNoValueLimit)) {
                    w.real(kXm, x);
                    w.real(kYm, y);
                }
            }
            w.text(kName, display.substr(0, 3));
            // The cell read back from the display name; the columns stay
            // empty for a name that holds no cell.
            if (const std::optional<Cell> c = nameCell(display)) cellColumns(*c, display);
            w.text(kArt, letter);
            if (hr > kNoValueLimit) {
                w.real(kHr, hr);
                w.real(kQr, sovvr[static_cast<size_t>(nb + q - 1)] * factor);
            }
            for (int32_t i = 1; i <= nc; ++i)
                w.real(kRh + static_cast<size_t>(i - 1),
                       converted(i, brveig[static_cast<size_t>(q - 1) + nbr * static_cast<size_t>(i - 1)]));
            file.append();
        }
        file.finish(path, status);
        return status == 0;
    });
    if (!ok && status == 0) status = 4;
    if (status != 0) CATERR("outrrand");
}

}  // namespace OUTRMAS
