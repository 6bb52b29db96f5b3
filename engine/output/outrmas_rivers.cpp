// The rivers result shapefile of an output time: a record and the outline
// of its finite volume for every element of every river that takes part,
// with the river's discharge there and what enters it.
#include <shapefil.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/input/boundary_coordinates.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/model_spool.h"
#include "foundation/store/memory.h"
#include "outrmas.h"
#include "outrmas_writer.h"
#include "output_internal.h"
#include "engine/flow/river_discharges.h"
#include "foundation/register/stepresults.h"
#include "foundation/base/subsystem.h"

using namespace OUTRMASWORK;
using namespace RIVERDISCHARGES;

namespace OUTRMAS {

// Works out the discharge along the rivers again and writes each element as a table row with a
// matching polygon. OUTRFLU binds and checks its arrays, runs the discharge passes on working
// copies, and from their result learns which rivers take part, how many rows there are and how
// many pairs of inflow columns are needed; the file can be created only after that. It then walks
// each river from its first element to its last, using the names, cells and coordinates of the
// nodes. RIVER_LISTS keeps the discharges and inflows, before the unit factor, after the call has
// ended; it is emptied at the start of each call.
RiverLists RIVER_LISTS;

void resetRiverLists() {
    RIVER_LISTS = RiverLists{};
}

}  // namespace OUTRMAS

// Registers the reset with the subsystem, since RIVER_LISTS is state that outlives a call of
// OUTRFLU.
VELDRA_SUBSYSTEM(river_result_lists, OUTRMAS::resetRiverLists)

namespace {

// The labels of a river element: what enters it.
constexpr size_t kSlots = 6;

// Positions in the list built by riverDefinitions. kPairs = 17 is both the number of fixed fields
// and the index of Q1; everything after it depends on m and is computed in OUTRFLU.
enum Column {
    kZeit, kXm, kYm, kName, kNameExt, kLupe, kIs, kJz, kMg, kFgwid, kLtwt, kLtwte, kH, kHr, kQr, kTiefe, kQf,
    kPairs
};

std::vector<Definition> riverDefinitions(size_t m, const CELLKEY::KeyWidths& keys) {
    std::vector<Definition> d = {timeDefinition(),         RESULTFIELDS::kCentreX,    RESULTFIELDS::kCentreY,
                                 {"NAME", FTString, 3, 0},  {"NAME_EXT", FTString, 16, 0}, lupeDefinition(),
                                 RESULTFIELDS::column(keys), RESULTFIELDS::row(keys),  RESULTFIELDS::layer(keys),
                                 {"FGWID", FTInteger, 3, 0}, {"LTWT", FTDouble, 3, 1}, {"LTWTE", FTInteger, 3, 0},
                                 {"H", FTDouble, 7, 2},     {"HR", FTDouble, 7, 2},    {"QR", FTDouble, 12, 5},
                                 {"TIEFE", FTDouble, 7, 2}, {"QF", FTDouble, 12, 5}};
    // Each pair takes two fields, a flow and a name. With m = 2 they fill 17 to 20, the cell index
    // follows at 21 and COM at 22, matching kIdx and kCom.
    for (size_t n = 1; n <= m; ++n) {
        d.push_back({"Q" + std::to_string(n), FTDouble, 12, 5});
        d.push_back({"Q" + std::to_string(n) + "_NAME", FTString, 18, 0});
    }
    d.push_back(RESULTFIELDS::cellIndex(11, keys));
    d.push_back({"COM", FTString, 15, 0});
    return d;
}

}  // namespace

namespace OUTRMAS {

void OUTRFLU(double time, std::string_view table, int32_t& status) {
    status = 0;
    const BoundaryCounts& b = BOUNDARY_COUNTS;
    const std::string trimmed = FIXEDTEXT::trimRight(table);
    const std::string stem = (trimmed.size() > 8 ? trimmed.substr(0, trimmed.size() - 8) : std::string()) + "rflu";
    const double factor = flowFactor();
    // Emptied before anything can fail, so that a failed call does not leave the lists of an
    // earlier output time behind.
    RIVER_LISTS = RiverLists{};

    const bool ok = OUTPUTWORK::inBlock("outrflu", status, [&] {
        MEMORYMOD::Binding bind(status);
        const auto schlView = bind.view<const int32_t>(ARR::bgvschl);
        const auto brvqfluView = bind.view<const float>(ARR::brvqflu);
        const auto brvqfabView = bind.view<const float>(ARR::brvqfab);
        const auto sovvrView = bind.view<const float>(ARR::sovvr);
        const auto sovhrView = bind.view<const float>(ARR::sovhr);
        // This array may be absent without failing the call, so it has no length check below and
        // goes to discharges as it is.
        const auto qab = bind.optional<const float>(ARR::sovqabfl);
        const auto sovh = bind.view<const float>(ARR::sovh);
        const auto sovlr = bind.view<const float>(ARR::sovlr);
        const auto divz = bind.view<const float>(ARR::divz);
        const auto sovstau = bind.view<const float>(ARR::sovstau);
        // The element table has 11 words per element; word 10 and word 11 are read further down.
        if (!bind.holds(ARR::bgvschl, schlView, 11 * static_cast<int64_t>(b.nfe)) ||
            !bind.holds(ARR::brvqflu, brvqfluView, 2 * static_cast<int64_t>(b.nf)) ||
            !bind.holds(ARR::brvqfab, brvqfabView, 2 * static_cast<int64_t>(b.nfe)) ||
            !bind.holds(ARR::sovvr, sovvrView, b.ns) || !bind.holds(ARR::sovhr, sovhrView, b.ns) ||
            !bind.holds(ARR::sovlr, sovlr, b.ns) || !bind.holds(ARR::sovstau, sovstau, b.nf))
            return false;
        // Working copies: the discharge passes read them, the levels are
        // raised to the backwater levels.
        std::vector<int32_t> schl(schlView.begin(), schlView.end());
        std::vector<float> vr(sovvrView.begin(), sovvrView.begin() + b.ns);
        std::vector<float> hr(sovhrView.begin(), sovhrView.begin() + b.ns);
        Rivers rv = countsOf(schl);
        riverExtents(rv);
        const size_t S = static_cast<size_t>(std::max(rv.S, 0));
        std::vector<float> qf(S, 0.0f), qe(S, 0.0f);
        // Six label slots per element, all blank at first. Element k owns the slots from kSlots *
        // (k - 1) on, and the same kSlots is passed to discharges so that both sides use one
        // stride.
        Labels labels(kSlots * S, kBlankLabel);
        if (!discharges(rv, brvqfluView, brvqfabView, qab, vr, qf, qe, &labels, status, kSlots)) return false;
        RIVER_LISTS.discharge.assign(qf.begin(), qf.end());
        RIVER_LISTS.inflow.assign(qe.begin(), qe.end());
        // Element and node numbers are 1-based, so callers must rule out node 0 before using this.
        auto at = [](int32_t k) { return static_cast<size_t>(k - 1); };

        // M: the most labels of an element.
        size_t m = 0;
        // The table gets as many pairs as the busiest element needs. Used slots are counted
        // singly, without assuming that they lie next to each other.
        for (size_t k = 0; k < S; ++k) {
            size_t n = 0;
            for (size_t j = 0; j < kSlots; ++j)
                if (labels[kSlots * k + j] != kBlankLabel) ++n;
            m = std::max(m, n);
        }
        // The elements written: those of the rivers that take part.
        int64_t records = 0;
        // The discharge at a river's first element decides for the whole river. The writing loop
        // applies the same test, so the count and the rows agree; elements 4 to 9 add 6 records.
        for (const auto& [f, l] : rv.extent)
            if (defined(qf[at(f)])) records += l - f + 1;

        // May set status through the capture, so each use is followed by a check of it.
        auto display = [&](int32_t i) { return displayName(nodeName(i, status)); };
        ResultFile file(stem + ".dbf", stem, SHPT_POLYGONZ);
        const CELLKEY::KeyWidths keys = RESULTFIELDS::modelKeyWidths();
        const std::vector<Definition> definitions = riverDefinitions(m, keys);
        if (!file.create(definitions, records, stem + ".shp", status)) return false;
        Columns& w = file.columns();
        const size_t kIdx = kPairs + 2 * m, kCom = kIdx + 1;
        const bool positions = BOUNDARY_COORDINATES.allocated;
        int32_t r = 0;
        for (size_t ri = 0; ri < rv.extent.size(); ++ri) {
            const auto [f, l] = rv.extent[ri];
            if (!defined(qf[at(f)])) continue;
            // The water level of every element at least the river's
            // backwater level.
            for (int32_t k = f; k <= l; ++k) {
                const int32_t n = rv.node(k);
                // An element with node 0 has no entry in hr and is skipped; its level is written
                // as 0 below.
                if (n > 0) hr[at(n)] = std::max(hr[at(n)], sovstau[ri]);
            }
            // What receives the river's end discharge.
            std::string receiving;
            const WatersStepState& ws = WATERS_STEP;
            // A mouth code of 1 or more is the number of a boundary condition, a negative one
            // means a surface water, and 0 leaves the name empty. Waters follow the conditions and
            // wells, so with ns = 10, nw = 3 and v = -2 the name of node 15 is taken.
            if (ws.mouthAllocated && ri < ws.mouth.size()) {
                const int32_t v = ws.mouth[ri];
                if (v >= 1) receiving = display(v);
                if (v < 0) receiving = display(b.ns + b.nw - v);  // surface water -v
                if (status != 0) return false;
            }
            for (int32_t k = f; k <= l; ++k) {
                const int32_t n = rv.node(k);
                // An element without a node is named by its own number k instead.
                const std::string name = display(n > 0 ? n : k);
                if (status != 0) return false;
                const int32_t v = rv.word(k, 11);
                const size_t vi = static_cast<size_t>(std::max(v - 1, 0));
                // The volume's centre is kept apart from x and y, because the polygon is drawn
                // around it even when the boundary table gives the element another position.
                const double cx = vi < DIVIERDATA.xfv.size() ? DIVIERDATA.xfv[vi] : 0.0;
                const double cy = vi < DIVIERDATA.yfv.size() ? DIVIERDATA.yfv[vi] : 0.0;
                double x = cx, y = cy;
                std::string nameExt;
                // The river elements are the first boundary conditions: a
                // boundary table with coordinates gives their positions.
                if (positions && n >= 1 && static_cast<size_t>(n - 1) < BOUNDARY_COORDINATES.records.size()) {
                    const BoundaryCoordinate& bc = BOUNDARY_COORDINATES.records[static_cast<size_t>(n - 1)];
                    // Each axis is replaced on its own, so a record with just one coordinate given
                    // keeps the centre for the other. Values at or below the limit count as not
                    // given.
                    if (bc.x > -5.0e37f) x = bc.x;
                    if (bc.y > -5.0e37f) y = bc.y;
                    nameExt = bc.name;
                }
                file.row(r++);
                w.whole(kZeit, time);
                w.real(kXm, x);
                w.real(kYm, y);
                w.text(kName, name.substr(0, 3));
                if (!nameExt.empty()) w.text(kNameExt, FIXEDTEXT::fit(nameExt, 16));
                // If the name holds no cell, the cell columns and the cell index stay unset, but
                // the record is still written.
                const std::optional<Cell> c = nameCell(name);
                if (c) {
                    if (MODEL_SPOOL.pa00) {
                        w.integer(kLupe, c->magnifier);
                    } else if (name[3] != ' ') {
                        w.text(kLupe, name.substr(3, 1));
                    }
                    w.integer(kIs, c->column);
                    w.integer(kJz, c->row);
                    w.integer(kMg, c->layer);
                }
                // The position along the river, starting at 1 for its first element.
                w.integer(kFgwid, k - f + 1);
                // The conductance of the exchange, as the cell table's
                // conductivity: two digits d.d and the power of ten.
                w.scientific(kLtwt, n > 0 ? sovlr[at(n)] : 0.0);
                float head = vi < sovh.size() ? sovh[vi] : 0.0f;
                // A magnitude this large marks a volume without a head, and H then becomes 0.
                if (std::fabs(head) > 1.0e35f) head = 0.0f;
                w.real(kH, head);
                const float level = n > 0 ? hr[at(n)] : 0.0f;
                w.real(kHr, level);
                w.level(kQr, zeroed(n > 0 ? vr[at(n)] : 0.0f) * factor);
                // Word 10 holds the bits of a float inside an integer array, so it must be
                // reinterpreted and not converted. A level of 52.5 over a stored 50.0 gives a
                // TIEFE of 2.5.
                w.real(kTiefe, static_cast<double>(level) - std::bit_cast<float>(rv.word(k, 10)));
                w.level(kQf, static_cast<float>(zeroed(qf[at(k)]) * factor));
                if (c) w.real(kIdx, cellIndex(*c, keys));
                // What enters the element, or where the river ends.
                const float q = zeroed(qe[at(k)]);
                // Just the last element of a river has an ending, and only if something receives
                // its discharge; this switches the loop below from tributaries to the receiver.
                const std::string ending = k == l ? receiving : std::string();
                size_t pair = 0;
                // Blank slots are passed over while pair counts the filled ones, so the pairs
                // stand without gaps from Q1 on. An element with no inflow writes none.
                for (size_t j = kSlots * at(k); j < kSlots * at(k) + kSlots && (q != 0.0f) && pair < m; ++j) {
                    const std::string& slot = labels[j];
                    if (slot == kBlankLabel) continue;
                    std::string shown = slot == kFeedIn || slot == kAbstraction ? slot : displayName(slot);
                    double flow = q * factor;
                    if (ending.empty()) {
                        // A tributary gives its own end discharge.
                        for (size_t t = ri + 1; t < rv.extent.size(); ++t) {
                            const auto [tf, tl] = rv.extent[t];
                            if (!defined(qf[at(tf)])) continue;
                            const int32_t tn = rv.node(tl);
                            if (FIXEDTEXT::fit(nodeName(tn > 0 ? tn : tl, status), 12) == slot) {
                                flow = qf[at(tl)] * factor;
                                break;
                            }
                        }
                        // nodeName may have failed inside the search, so status is tested once the
                        // loop has ended.
                        if (status != 0) return false;
                    } else {
                        // At the end of a river the flow stays the inflow of this last element,
                        // and the suffix sets the label apart from those of other elements.
                        shown = FIXEDTEXT::trimRight(shown) + " (qu)";
                    }
                    w.level(kPairs + 2 * pair, flow);
                    w.text(kPairs + 2 * pair + 1, FIXEDTEXT::trimRight(shown));
                    ++pair;
                }
                if (!ending.empty()) w.text(kCom, FIXEDTEXT::trimRight(("-> " + FIXEDTEXT::trimRight(ending)).substr(0, 15)));
                file.append();
                // The outline of the element's finite volume at its bottom.
                const double hx = 0.5 * (vi < DIVIERDATA.dxfv.size() ? DIVIERDATA.dxfv[vi] : 0.0f);
                const double hy = 0.5 * (vi < DIVIERDATA.dyfv.size() ? DIVIERDATA.dyfv[vi] : 0.0f);
                file.polygon({cx - hx, cx - hx, cx + hx, cx + hx, cx - hx}, {cy - hy, cy + hy, cy + hy, cy - hy, cy - hy},
                             vi < divz.size() ? divz[vi] : 0.0f);
            }
        }
        file.finish(stem + ".shp", status);
        return status == 0;
    });
    // A failure that left status at 0, such as a false return from the block, is turned into 4 so
    // that it still reaches the caller.
    if (!ok && status == 0) status = 4;
    if (status != 0) CATERR("outrflu");
}

}  // namespace OUTRMAS
