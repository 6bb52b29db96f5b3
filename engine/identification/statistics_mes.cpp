// The summary of an evaluated span on the console and in the protocol.
#include <algorithm>

#include "foundation/register/arrays.h"
#include "engine/flow/bruopt.h"
#include "foundation/base/caterror.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/dictionary/hash_table_instruction.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen_points.h"
#include "obscompare.h"
#include "foundation/base/routine.h"
#include "statistics.h"

namespace STATISTICS {

namespace {

// Language 1 selects the English texts; every other value gives the German ones.
bool english() {
    return INSTALL.language == 1;
}

void out(std::string_view line) {
    ERRORLOGMOD::OUTMESS(line.empty() ? " " : line);
}

}  // namespace

// Returns false only when a read or a message has failed; status is then nonzero and CATERR has
// been called with routine, as the comma expression runs that call before it yields false. Having
// nothing to check counts as success: no pivkop array, no wells, or no entry equal to -1.
bool protectionTargets(int32_t n, const char* routine, int32_t& status) {
    const int32_t NG = MESSSTELLEN::PEGSTAMM.allocated ? static_cast<int32_t>(MESSSTELLEN::PEGSTAMM.record.size()) : 0;
    const int32_t index = MEMNR(ARR::pivkop);
    if (index == 0 || NG < 1) return true;
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(index, length, d1, d2, d3, d4, status);
    if (status != 0) return CATERR(routine), false;
    // Register and array both bound the loop. With 12 wells and d1 = 10, wells 11 and 12 are left
    // out, so that neither kop nor the well records are read past their end.
    const int32_t count = std::min(NG, d1);
    if (count < 1) return true;
    std::vector<int32_t> kop(static_cast<size_t>(count));
    MEMRI1(index, kop, 1, count, status);
    if (status != 0) return CATERR(routine), false;
    if (std::none_of(kop.begin(), kop.end(), [](int32_t e) { return e == -1; })) return true;

    std::vector<float>& violations = WELL_OPTIMISATION.violations;
    std::fill(violations.begin(), violations.end(), 0.0f);
    int32_t k = 0, j = 0;
    double sumG = 0.0, sumD = 0.0;
    bool told = false;
    for (int32_t w = 1; w <= count; ++w) {
        // k counts the marked wells and is no well number: if only wells 2 and 5 hold -1, they get
        // k = 1 and k = 2 and so slots 0 and 1 of violations. It rises before the limit is tested,
        // so a well within the limit still keeps its slot, at 0.
        if (kop[static_cast<size_t>(w - 1)] != -1) continue;
        ++k;
        float g = 0.0f;
        // g becomes the largest excess of the first head series over the second from index 2 to n,
        // and stays 0 if there is none. A value at or below -1e35 stands for a missing head and
        // must not enter the difference, where it would swamp the maximum.
        for (int32_t i = 2; i <= n; ++i) {
            const float a = OBSCOMPARE::headValue(w, 1, i), b = OBSCOMPARE::headValue(w, 2, i);
            if (a > -1e35f && b > -1e35f) g = std::max(g, a - b);
        }
        if (!(g > 0.05f)) continue;
        // The heading waits for the first well above 0.05, so nothing is printed when no marked
        // well exceeds it.
        if (!told) {
            told = true;
            CATMESS("TALVERON", 120, CatValues{}, status);
            if (status != 0) return CATERR(routine), false;
        }
        const float a = OBSCOMPARE::headValue(w, 1, n);
        float D = a > -1e35f ? a - OBSCOMPARE::headValue(w, 2, n) : 0.0f;
        // An excess at n of up to 0.05 becomes exactly 0, which the test D != 0.0f below relies
        // on. Such a well was over the limit earlier and is listed with g alone.
        if (D <= 0.05f) D = 0.0f;
        const std::string& name = MESSSTELLEN::PEGSTAMM.record[static_cast<size_t>(w - 1)].name;
        if (D != 0.0f) {
            out(std::string(14, ' ') + FIXEDTEXT::fit(name, 16) + EDIT::F(g, 7, 2) + EDIT::F(D, 7, 2));
            ++j;
            sumG += g;
            sumD += D;
        } else {
            out(std::string(14, ' ') + FIXEDTEXT::fit(name, 16) + EDIT::F(g, 7, 2));
        }
        // The vector grows only when a slot is needed, and the gaps are filled with 0: if it is
        // empty and the third marked well is the first over the limit, it gets three slots, the
        // first two at 0.
        if (violations.size() < static_cast<size_t>(k)) violations.resize(static_cast<size_t>(k), 0.0f);
        violations[static_cast<size_t>(k - 1)] = D;
    }
    // The means cover only the wells still over the limit at n. Wells with g / D of 0.30 / 0.10
    // and 0.50 / 0.20 give j = 2 and the means 0.40 and 0.15; a third with D = 0 changes neither.
    if (j > 0) {
        out(std::string(8, ' ') + EDIT::I(j, 5) + " Verletzungen    " + EDIT::F(sumG / j, 7, 2) +
            EDIT::F(sumD / j, 7, 2));
        out(" ");
    }
    return true;
}

void ERROR_MES(std::array<float, 2> /*period*/, int32_t n, std::string_view /*fromKey*/, std::string_view /*toKey*/,
               std::string_view fromDate, std::string_view toDate, bool whole, int32_t& status) {
    // Only protectionTargets can set status after this, and it runs for the whole span alone; its
    // failure ends the summary before any statistics are printed.
    status = 0;
    State& s = STATE;
    const bool en = english();
    // 1. Protection targets.
    if (whole && !protectionTargets(n, "error_mes", status)) return;
    // 2.
    out(" ");
    // 3. Heads per layer, in total and per group.
    if (s.allocated && !s.layers.empty()) {
        const std::string from(FIXEDTEXT::trimmedBothView(fromDate)), to(FIXEDTEXT::trimmedBothView(toDate));
        if (whole)
            out(en ? "Overall statistics" : "Statistiken fuer den Gesamtzeitraum");
        else
            out(en ? "Statistics from " + from + " to " + to : "Statistiken vom " + from + " bis " + to);
        out(" ");
        out(en ? "Information: mgwl           number              RMSE"
               : "Information: MGWL           Anzahl              RMSE");
        out(en ? "                   o. wells  measurements       in m"
               : "                      Pegel   Messwerte         in m");
        // The layers that hold wells with pairs, as the listing has them.
        for (int32_t v = 0; v <= s.nl; ++v) {
            const Record& r = s.layer(v);
            if (r.wells < 1) continue;
            out(EDIT::I(v, 15) + EDIT::I(r.wells, 11) + EDIT::I(r.pairs, 11) + EDIT::F(r.rmse, 16, 3));
        }
        // The total has the slot behind the layers and the groups follow it: with nl = 4 the
        // layers use 0 to 4, the total 5 and group 1 slot 6.
        const Record& all = s.layer(s.nl + 1);
        out(std::string(6, ' ') + (en ? "all MGWL " : "alle MGWL") + EDIT::I(all.wells, 11) + EDIT::I(all.pairs, 11) +
            EDIT::F(all.rmse, 16, 3));
        out(" ");
        if (s.ngr > 0) {
            out(en ? "Information: group              number           RMSE"
                   : "Information: Gruppe          Anzahl              RMSE");
            out(en ? "                         o. wells  measurements  in m"
                   : "                          Pegel   Messwerte      in m");
            // The smaller count keeps g within both the group table and ngr. A group beyond the
            // stored names still gets its row, with an empty name.
            const int32_t groups = std::min(HASH_TABLE_INSTRUCTION::DIM_HASH(MESSSTELLEN::GROUPS.table), s.ngr);
            for (int32_t g = 1; g <= groups; ++g) {
                const Record& r = s.layer(s.nl + 1 + g);
                const std::string name = g <= static_cast<int32_t>(MESSSTELLEN::GROUPS.names.size())
                                             ? MESSSTELLEN::GROUPS.names[static_cast<size_t>(g - 1)]
                                             : std::string();
                out(std::string(12, ' ') + FIXEDTEXT::fit(name, 8) + EDIT::I(r.wells, 10) + EDIT::I(r.pairs, 10) +
                    EDIT::F(r.rmse, 14, 3));
            }
            out(" ");
        }
    }
    // 4. Discharges.
    if (s.dischargeTotal.wells >= 1) {
        const std::string unit(OBSCOMPARE::kFlowUnit6[static_cast<size_t>(OBSCOMPARE::flowUnit() - 1)]);
        out(en ? "Information:     number              RMSE" : "Information:     Anzahl              RMSE");
        out(en ? "        o. wells  measurements       in" + unit : "            Pegel    Messwerte       in " + unit);
        const Record& r = s.dischargeTotal;
        out(EDIT::I(r.wells, 16) + EDIT::I(r.pairs, 11) + EDIT::F(r.rmse, 16, 3));
    }
}

}  // namespace STATISTICS
