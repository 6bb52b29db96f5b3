// The surface-waters result table of an output time: the flow through every
// coupling between waters, and from every coupled well into its river
// element, in force during the output interval.
#include <shapefil.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/register/no_value.h"
#include "outrmas.h"
#include "outrmas_writer.h"
#include "output_internal.h"
#include "engine/flow/river_discharges.h"
#include "foundation/register/stepresults.h"
#include "engine/input/waters_list.h"
#include "engine/input/well_geometry.h"
#include "engine/input/well_river_couplings.h"

using namespace OUTRMASWORK;

namespace {

// The values index the list that watersDefinitions returns, and every write goes by them. The two
// must keep the same order: a column added to only one would send later values into the wrong
// fields.
enum Column { kZeit, kVon, kNach, kLupe, kIs, kJz, kMg, kXmvon, kYmvon, kXmnach, kYmnach, kHueber, kQ, kIdx, kCom };

std::vector<Definition> watersDefinitions(const CELLKEY::KeyWidths& keys) {
    return {timeDefinition(),          {"VON", FTString, 3, 0},     {"NACH", FTString, 3, 0},
            lupeDefinition(),          RESULTFIELDS::column(keys),  RESULTFIELDS::row(keys),
            RESULTFIELDS::layer(keys), {"XMVON", FTDouble, 11, 3},  {"YMVON", FTDouble, 11, 3},
            {"XMNACH", FTDouble, 11, 3}, {"YMNACH", FTDouble, 11, 3}, {"HUEBER", FTDouble, 7, 2},
            {"Q", FTDouble, 13, 6},    RESULTFIELDS::cellIndex(11, keys), {"COM", FTString, 20, 0}};
}

// A coupling valid from start to end is in force during the interval t1 to
// t2 when it starts no later than t1 and ends no earlier than t2.
bool inForce(float start, float end) {
    // For an interval from 10 to 20, a coupling from 0 to 20 counts, while one from 0 to 15 does
    // not, as it covers only part of the interval.
    return start <= CURRENT_INTERVAL.t1 && end >= CURRENT_INTERVAL.t2;
}

// A coordinate still at -1.0e38 is unknown. The writing loop tests each against -1.0e37 and leaves
// its column empty.
struct Place {
    double x = -1.0e38, y = -1.0e38;
};

}  // namespace

namespace OUTRMAS {

// Gathers the rows of the waters' couplings, then those of the wells, and only then makes the
// table, because create needs the number of records beforehand. A failure while gathering
// therefore leaves no table begun.
void OUTRGEW(double time, std::string_view table, int32_t& status) {
    status = 0;
    const BoundaryCounts& b = BOUNDARY_COUNTS;
    const int32_t nb = b.ns, nw = b.nw, nl = b.nl;
    const std::string trimmed = FIXEDTEXT::trimRight(table);
    // The last eight characters of the trimmed table name give way to the new ending: a name of 20
    // characters keeps its first 12, and one of eight or fewer leaves just rgew.dbf.
    const std::string path =
        (trimmed.size() > 8 ? trimmed.substr(0, trimmed.size() - 8) : std::string()) + "rgew.dbf";
    const double factor = flowFactor();

    const bool ok = OUTPUTWORK::inBlock("outrgew", status, [&] {
        MEMORYMOD::Binding bind(status);
        const auto schl = bind.viewIf<const int32_t>(b.nf >= 1, ARR::bgvschl);
        // The flows of the wells: only the couplings of wells read them.
        const auto sovvr = bind.viewIf<const float>(nw >= 1, ARR::sovvr);
        const auto bgvinl = bind.viewIf<const int32_t>(nw >= 1, ARR::bgvinl);
        const auto bgvnrb = bind.viewIf<const int32_t>(nw >= 1, ARR::bgvnrb);
        // These lengths cover the later reads of bgvnrb and sovvr, which test no bounds of their
        // own. bgvinl is not among them, so its one read below checks its index.
        if (!bind.holds(ARR::bgvschl, schl, 11 * static_cast<int64_t>(b.nfe)) ||
            !bind.holds(ARR::sovvr, sovvr, nw >= 1 ? nb + nw : 0) || !bind.holds(ARR::bgvnrb, bgvnrb, nw))
            return false;
        // The rivers' first and last elements.
        std::vector<int32_t> schlCopy(schl.begin(), schl.end());
        RIVERDISCHARGES::Rivers rv = RIVERDISCHARGES::countsOf(schlCopy);
        RIVERDISCHARGES::riverExtents(rv);
        const std::vector<float>& discharge = RIVER_LISTS.discharge;
        const std::vector<float>& inflow = RIVER_LISTS.inflow;
        // Takes a 1-based number; one outside the list gives a flow of 0, so the coupling still
        // gets its record.
        auto listAt = [](const std::vector<float>& list, int32_t k) {
            return k >= 1 && static_cast<size_t>(k) <= list.size() ? static_cast<double>(list[static_cast<size_t>(k - 1)]) : 0.0;
        };
        // Volume numbers start at 1. For v = 0 the index wraps round, but the test of v comes
        // first and the place stays unknown.
        auto centre = [&](int32_t v) {
            Place p;
            const size_t i = static_cast<size_t>(v - 1);
            if (v >= 1 && i < DIVIERDATA.xfv.size() && i < DIVIERDATA.yfv.size()) {
                p.x = DIVIERDATA.xfv[i];
                p.y = DIVIERDATA.yfv[i];
            }
            return p;
        };
        // The finite volume of river element e.
        auto elementVolume = [&](int32_t e) { return rv.word(e, 11); };
        // A failed name lookup shows only in status, so both passes test it once the names of a
        // row are formed.
        auto display = [&](int32_t i) { return displayName(RIVERDISCHARGES::nodeName(i, status)); };

        // The records of both passes, gathered before the table is made.
        struct Row {
            std::string von, nach;
            std::optional<Cell> cell;
            Place from, to;
            double level = 1.0e38, q = 0.0;
            bool comment = false;
            std::string text;
        };
        std::vector<Row> rows;
        for (const WatersRecord& c : WATERS) {
            if (!inForce(c.start, c.end)) continue;
            Row row;
            // Waters up to nl are nodes of their own after the nb + nw others; higher numbers are
            // rivers. With nl = 3, water 5 is the river at index 1 of the extents.
            const int32_t s = c.water, t = c.node;
            // Source.
            int32_t riverLast = 0;
            if (s > nl) {
                const size_t ri = static_cast<size_t>(s - nl - 1);
                if (ri >= rv.extent.size()) continue;
                // Water leaves a river at its last element, and enters a river named as target at
                // its first.
                riverLast = rv.extent[ri].second;
                row.von = display(riverLast);
                row.from = centre(elementVolume(riverLast));
            } else {
                row.von = display(nb + nw + s);
            }
            // Target and flow.
            const int32_t j = t - (nb + nw);
            // A node no higher than nb + nw is taken as a river element itself, with its own entry
            // in the inflow list. With nb = 40 and nw = 5, node 12 gives j = -33.
            if (j < 1) {
                row.nach = display(t);
                row.to = centre(elementVolume(t));
                row.cell = nameCell(row.nach);
                row.q = listAt(inflow, t);
            } else if (j > nl) {
                const size_t ri = static_cast<size_t>(j - nl - 1);
                if (ri >= rv.extent.size()) continue;
                const int32_t f = rv.extent[ri].first;
                row.nach = display(f);
                row.to = centre(elementVolume(f));
                row.cell = nameCell(row.nach);
                row.q = WATERS_STEP.overflowAt(s, j, nl);
            } else {
                row.nach = display(nb + nw + j);
                // riverLast is still 0 when the source is no river; the flow is then the overflow
                // between the two waters. The target has no cell here, so its cell and coordinate
                // columns stay empty.
                row.q = riverLast >= 1 ? listAt(discharge, riverLast) : WATERS_STEP.overflowAt(s, j, nl);
            }
            if (status != 0) return false;
            // So large a number stands for no flow computed, and the coupling gets no record.
            if (std::fabs(row.q) > 1.0e30) continue;
            row.level = c.level;
            row.comment = true;
            row.text = c.comment;
            rows.push_back(row);
        }
        const WellRiverCouplings& wr = WELL_RIVER_COUPLINGS;
        for (size_t i = 0; i < wr.element.size() && i < wr.well.size(); ++i) {
            const int32_t e = wr.element[i], well = wr.well[i];
            if (e < 0 || well < 1 || well > nw) continue;
            const float start = i < wr.start.size() ? wr.start[i] : 0.0f, end = i < wr.end.size() ? wr.end[i] : 0.0f;
            // A start and end both 0, also when the lists are too short to hold them, mean no time
            // limit.
            if (!(start == 0.0f && end == 0.0f) && !inForce(start, end)) continue;
            Row row;
            row.nach = display(e);
            row.to = centre(elementVolume(e));
            row.cell = nameCell(row.nach);
            row.von = display(nb + well);
            if (status != 0) return false;
            int64_t first = 0;
            // The elements of all wells lie one after another in bgvinl. With counts 3, 2 and 4,
            // the third well begins at index 5.
            for (int32_t k = 1; k < well; ++k) first += std::max(bgvnrb[static_cast<size_t>(k - 1)], 0);
            const int32_t v = static_cast<size_t>(first) < bgvinl.size() ? bgvinl[static_cast<size_t>(first)] : 0;
            row.from = centre(v);
            if (WELL_GEOMETRY.allocated && static_cast<size_t>(well - 1) < WELL_GEOMETRY.records.size()) {
                const WellGeometry& g = WELL_GEOMETRY.records[static_cast<size_t>(well - 1)];
                // Each coordinate of the well's own record replaces the element's centre
                // separately, and only where it is given.
                if (g.x[0] >= -1.0e37f) row.from.x = g.x[0];
                if (g.y[0] >= -1.0e37f) row.from.y = g.y[0];
            }
            row.q = sovvr[static_cast<size_t>(nb + well - 1)];
            rows.push_back(row);
        }

        // Without a stem and with the null shape type only the dbf is made.
        ResultFile file(path, std::string(), SHPT_NULL);
        const CELLKEY::KeyWidths keys = RESULTFIELDS::modelKeyWidths();
        const std::vector<Definition> definitions = watersDefinitions(keys);
        if (!file.create(definitions, static_cast<int64_t>(rows.size()), path, status)) return false;
        Columns& w = file.columns();
        int32_t r = 0;
        for (const Row& row : rows) {
            file.row(r++);
            w.whole(kZeit, time);
            // The display name has 13 characters and the column three; a text that does not fit
            // would be refused and keep the whole table out.
            w.text(kVon, row.von.substr(0, 3));
            w.text(kNach, row.nach.substr(0, 3));
            if (row.cell) {
                writeLupe(w, kLupe, row.cell->magnifier);
                w.integer(kIs, row.cell->column);
                w.integer(kJz, row.cell->row);
                w.integer(kMg, row.cell->layer);
            }
            if (row.from.x > -1.0e37) w.real(kXmvon, row.from.x);
            if (row.from.y > -1.0e37) w.real(kYmvon, row.from.y);
            if (row.to.x > -1.0e37) w.real(kXmnach, row.to.x);
            if (row.to.y > -1.0e37) w.real(kYmnach, row.to.y);
            // Rows of wells carry neither level nor comment, so both columns stay empty for them.
            if (row.comment && std::fabs(row.level) < 1.0e37) w.real(kHueber, row.level);
            w.level(kQ, row.q * factor);
            if (row.cell) w.real(kIdx, cellIndex(*row.cell, keys));
            if (row.comment) w.text(kCom, FIXEDTEXT::fit(row.text, 20));
            file.append();
        }
        file.finish(path, status);
        return status == 0;
    });
    // A failure that set no status, such as an array too short, is reported as 4.
    if (!ok && status == 0) status = 4;
    if (status != 0) CATERR("outrgew");
}

}  // namespace OUTRMAS
