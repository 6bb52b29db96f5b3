// The wells result shapefile of an output time: a point for every screen
// element of every well and one for the well itself.
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/flow/flow_state.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "outrmas.h"
#include "outrmas_writer.h"
#include "output_internal.h"
#include "engine/flow/river_discharges.h"
#include "engine/input/subinp_boundary.h"
#include "engine/input/well_geometry.h"

using namespace OUTRMASWORK;

namespace {

enum Column {
    kZeit, kXm, kYm, kName, kNameExt, kLupe, kIs, kJz, kMg, kHz, kKfk, kKek, kDr, kFl, kSohle, kH, kHb, kQ,
    kQRabe, kNb, kIdx, kCom
};

std::vector<Definition> wellDefinitions(const CELLKEY::KeyWidths& keys) {
    return {timeDefinition(),
            RESULTFIELDS::kCentreX,
            RESULTFIELDS::kCentreY,
            {"NAME", FTString, 3, 0},
            {"NAME_EXT", FTString, 16, 0},
            lupeDefinition(),
            RESULTFIELDS::column(keys),
            RESULTFIELDS::row(keys),
            RESULTFIELDS::layer(keys),
            {"HZ", FTString, 1, 0},
            {"KFK", FTDouble, 3, 1},
            {"KEK", FTInteger, 3, 0},
            {"D_R", FTDouble, 4, 2},
            {"FL", FTDouble, 7, 2},
            {"SOHLE", FTDouble, 7, 2},
            {"H", FTDouble, 7, 2},
            {"HB", FTDouble, 7, 2},
            {"Q", FTDouble, 10, 5},
            {"Q_RABE", FTDouble, 9, 3},
            {"NB", FTInteger, 2, 0},
            RESULTFIELDS::cellIndex(11, keys),
            {"COM", FTString, 15, 0}};
}


float at(std::span<const float> v, int64_t i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : -1.0e38f;
}
int32_t atInt(std::span<const int32_t> v, int64_t i) {
    return i >= 0 && static_cast<size_t>(i) < v.size() ? v[static_cast<size_t>(i)] : 0;
}

// A well's summary flow, and for a well given by its rate (kind 5) the rate
// asked of it: its own where the well's row gives one, else the series'.
void summaryRates(Columns& w, std::span<const int32_t> georbg, size_t record, std::span<const float> sovvr,
                  std::span<const float> sovvrm, int64_t node, double factor) {
    w.level(kQ, sovvr[static_cast<size_t>(node)] * factor);
    if (georbg[record] != 5) return;
    const float rate = georbg[record + 2] == 1 ? BOUNDARY::realWord(georbg[record + 5]) : at(sovvrm, node);
    if (rate > kNoValueLimit) w.level(kQRabe, rate * factor);
}

}  // namespace

namespace OUTRMAS {

void OUTRBRU(double time, std::string_view table, int32_t& status) {
    status = 0;
    const BoundaryCounts& b = BOUNDARY_COUNTS;
    const std::string trimmed = FIXEDTEXT::trimRight(table);
    const std::string stem = (trimmed.size() > 8 ? trimmed.substr(0, trimmed.size() - 8) : std::string()) + "rbru";
    const int32_t nb = b.ns, nw = b.nw;
    const double factor = flowFactor();
    const bool records = WELL_GEOMETRY.allocated;
    auto geometry = [&](int32_t j) -> const WellGeometry* {
        return records && static_cast<size_t>(j - 1) < WELL_GEOMETRY.records.size()
                   ? &WELL_GEOMETRY.records[static_cast<size_t>(j - 1)]
                   : nullptr;
    };

    OUTPUTWORK::inBlock("outrbru", status, [&] {
        MEMORYMOD::Binding bind(status);
        const auto bgvnrb = bind.view<const int32_t>(ARR::bgvnrb);
        const auto bgvinl = bind.view<const int32_t>(ARR::bgvinl);
        const auto divizu = bind.view<const int32_t>(ARR::divizu);
        const auto sovhr = bind.view<const float>(ARR::sovhr);
        const auto sovvr = bind.view<const float>(ARR::sovvr);
        const auto sovvrl = bind.view<const float>(ARR::sovvrl);
        const auto sovh = bind.view<const float>(ARR::sovh);
        const auto bgvbrz = bind.optional<const int32_t>(ARR::bgvbrz);
        const auto georbg = bind.view<const int32_t>(ARR::georbg);
        const auto bgvbfl = bind.view<const float>(ARR::bgvbfl);
        const auto bgvkfb = bind.view<const float>(ARR::bgvkfb);
        const auto bgvbrb = bind.view<const float>(ARR::bgvbrb);
        const auto bgvefuo = bind.view<const float>(ARR::bgvefuo);
        const auto sovvrm = bind.optional<const float>(ARR::sovvrm);
        const auto bgvbso = bind.optional<const float>(ARR::bgvbso);
        const auto brvlrg = bind.optional<const float>(ARR::brvlrg);
        const int32_t words = BOUNDARY::recordWords();
        if (!bind.holds(ARR::bgvnrb, bgvnrb, nw) || !bind.holds(ARR::sovhr, sovhr, nb + nw) ||
            !bind.holds(ARR::sovvr, sovvr, nb + nw) ||
            !bind.holds(ARR::georbg, georbg, static_cast<int64_t>(words) * (nb + nw)))
            return false;
        int64_t ne = 0;
        for (int32_t j = 1; j <= nw; ++j) ne += std::max(bgvnrb[static_cast<size_t>(j - 1)], 0);
        if (!bind.holds(ARR::bgvinl, bgvinl, ne) || !bind.holds(ARR::sovvrl, sovvrl, ne) ||
            !bind.holds(ARR::bgvkfb, bgvkfb, ne) || !bind.holds(ARR::bgvbrb, bgvbrb, ne) ||
            !bind.holds(ARR::bgvbfl, bgvbfl, ne) || !bind.holds(ARR::bgvefuo, bgvefuo, 2 * ne))
            return false;
        // The operating count of each well in the current row of the time
        // list (the last column for the final row).
        const int32_t brzRows = bgvbrz.empty() || nw < 1 ? 0 : static_cast<int32_t>(bgvbrz.size() / static_cast<size_t>(nw));
        const int32_t brzColumn = std::min(CURRENT_INTERVAL.row, brzRows);

        // The names of the wells.
        std::vector<std::string> names(static_cast<size_t>(nw));
        for (int32_t j = 1; j <= nw; ++j) {
            names[static_cast<size_t>(j - 1)] = RIVERDISCHARGES::nodeName(nb + j, status);
            if (status != 0) return false;
        }

        ResultFile file(stem + ".dbf", stem, SHPT_POINT);
        const CELLKEY::KeyWidths keys = RESULTFIELDS::modelKeyWidths();
        const std::vector<Definition> definitions = wellDefinitions(keys);
        if (!file.create(definitions, ne + nw, stem + ".shp", status)) return false;
        Columns& w = file.columns();

        int32_t r = 0;
        int64_t k = 0;  // element index, 0-based
        for (int32_t j = 1; j <= nw; ++j) {
            const std::string& name = names[static_cast<size_t>(j - 1)];
            const size_t record = static_cast<size_t>(words) * static_cast<size_t>(nb + j - 1);
            const int32_t kind = georbg[record];
            // A horizontal well's elements lie each in its own cell along
            // the path, with a length and a bottom of its own.
            const bool horizontal = georbg[record + 1] == 3;
            const float hb = sovhr[static_cast<size_t>(nb + j - 1)];
            // A well switched off in the step (dry, or not pumping) has no
            // level; it takes no water.
            const std::vector<int32_t>& states = FLOW_STATE.nodeStates;
            const bool off = static_cast<size_t>(j - 1) < states.size() && states[static_cast<size_t>(j - 1)] == 1;
            const bool computed = hb > kNoValueLimit && !off;
            const WellGeometry* g = geometry(j);
            const std::string nameExt = g != nullptr ? FIXEDTEXT::fit(g->name, 16) : std::string(16, ' ');
            const int32_t count = std::max(bgvnrb[static_cast<size_t>(j - 1)], 0);
            const int32_t brz = brzColumn >= 1 ? atInt(bgvbrz, static_cast<int64_t>(brzColumn - 1) * nw + j - 1) : 0;
            const int64_t first = k;
            // Position and cell of the well's last element (none without
            // elements: the summary record then has no cell columns).
            double x = 0.0, y = 0.0;
            bool placed = false;
            // A horizontal well's pump end: its first element's cell centre.
            double pumpX = 0.0, pumpY = 0.0;
            std::optional<Cell> last;
            auto common = [&](double px, double py) {
                w.whole(kZeit, time);
                w.real(kXm, px);
                w.real(kYm, py);
                w.text(kName, name.substr(0, 3));
                w.text(kNameExt, nameExt);
                if (kind == 5) w.text(kHz, "q");
                if (kind == 6) w.text(kHz, "h");
                if (brzColumn >= 1) w.integer(kNb, brz);
            };
            for (int32_t e = 0; e < count; ++e, ++k) {
                const int32_t v = bgvinl[static_cast<size_t>(k)];
                const Cell c = volumeCell(divizu, v);
                const size_t vi = static_cast<size_t>(std::max(v - 1, 0));
                const double cx = vi < DIVIERDATA.xfv.size() ? DIVIERDATA.xfv[vi] : 0.0;
                const double cy = vi < DIVIERDATA.yfv.size() ? DIVIERDATA.yfv[vi] : 0.0;
                x = cx;
                y = cy;
                if (g != nullptr && !horizontal) {
                    if (g->x[0] >= -1.0e37f) x = g->x[0];
                    if (g->y[0] >= -1.0e37f) y = g->y[0];
                }
                if (e == 0) {
                    pumpX = cx;
                    pumpY = cy;
                }
                placed = true;
                last = c;
                file.row(r++);
                common(x, y);
                writeLupe(w, kLupe, c.magnifier);
                w.integer(kIs, c.column);
                w.integer(kJz, c.row);
                w.integer(kMg, c.layer);
                w.scientific(kKfk, bgvkfb[static_cast<size_t>(k)]);
                w.real(kDr, bgvbrb[static_cast<size_t>(k)]);
                if (horizontal) {
                    w.real(kFl, bgvbfl[static_cast<size_t>(k)]);
                    const float bottom = at(bgvbso, k);
                    if (bottom > kNoValueLimit && bottom < 1.0e37f) w.real(kSohle, bottom);
                } else {
                    const float lower = bgvefuo[2 * static_cast<size_t>(k)],
                                upper = bgvefuo[2 * static_cast<size_t>(k) + 1];
                    w.real(kFl, static_cast<double>(upper) - lower);
                    w.real(kSohle, lower);
                }
                const float h = at(sovh, v - 1);
                if (h > kNoValueLimit) w.level(kH, h);
                // A horizontal well's element stands at its own pipe level:
                // the level in the pipe at which it took its flow through
                // its conductance, the well's level and the pipe's rise
                // above it.
                const float conductance = at(brvlrg, k);
                const bool ownLevel = horizontal && conductance > 0.0f && h > kNoValueLimit;
                if (computed)
                    w.level(kHb, ownLevel ? static_cast<double>(h) + sovvrl[static_cast<size_t>(k)] / conductance : hb);
                if (computed || off) w.level(kQ, sovvrl[static_cast<size_t>(k)] * factor);
                w.real(kIdx, cellIndex(c, keys));
                file.append();
                file.point(x, y);
            }
            // The well's summary record: a vertical well's at its cell with
            // its screen, a horizontal one's at its head, of no cell (the
            // wells table's head, else its pipe's pump end, not its last
            // element).
            if (horizontal && placed) {
                x = pumpX;
                y = pumpY;
            }
            if ((!placed || horizontal) && g != nullptr && g->x[0] >= -1.0e37f && g->y[0] >= -1.0e37f) {
                x = g->x[0];
                y = g->y[0];
                placed = true;
            }
            file.row(r++);
            w.whole(kZeit, time);
            if (placed) {
                w.real(kXm, x);
                w.real(kYm, y);
            }
            w.text(kName, name.substr(0, 3));
            w.text(kNameExt, nameExt);
            if (last && !horizontal) {
                writeLupe(w, kLupe, last->magnifier);
                w.integer(kIs, last->column);
                w.integer(kJz, last->row);
            }
            if (kind == 5) w.text(kHz, "q");
            if (kind == 6) w.text(kHz, "h");
            if (count >= 1 && !horizontal) {
                const float fl = bgvbfl[static_cast<size_t>(first)];
                if (std::fabs(fl) < 1.0e37f) w.real(kFl, fl);
            }
            // The well's bottom: the higher of its head row's and its lowest
            // screen's; none leaves the column empty.
            const float bottom = BOUNDARY::realWord(georbg[record + 11]);
            if (!horizontal && bottom > kNoValueLimit && bottom < 1.0e37f) w.real(kSohle, bottom);
            if (computed) w.level(kHb, hb);
            if (computed || off) summaryRates(w, georbg, record, sovvr, sovvrm, nb + j - 1, factor);
            if (brzColumn >= 1) w.integer(kNb, brz);
            file.append();
            if (placed) {
                file.point(x, y);
            } else {
                file.nullShape();
            }
        }
        file.finish(stem + ".shp", status);
        return status == 0;
    });
    if (status != 0) CATERR("outrbru");
}

}  // namespace OUTRMAS
