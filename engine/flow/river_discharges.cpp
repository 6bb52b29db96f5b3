// River discharges after a flow step, section by section.
#include "river_discharges.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/group_river_links.h"
#include "foundation/store/memory.h"
#include "foundation/register/stepresults.h"
#include "engine/input/well_river_couplings.h"

namespace RIVERDISCHARGES {


// The rivers' extents from the section counts of their first sections; a
// count that leaves the sections ends the list.
void riverExtents(Rivers& rv) {
    int32_t f = 1;
    // The loop also ends once f passes S, so extent can hold fewer than R rivers. The later passes
    // therefore loop over extent and not up to R.
    for (int32_t r = 1; r <= rv.R && f <= rv.S; ++r) {
        // A count of 0 or less, or a record beyond schl (read as 0), becomes one section, so f
        // moves on in every turn.
        const int32_t n = std::max(rv.word(f, 3), 1);
        // With S = 10, f = 8 and n = 5 the end 12 is cut to 10; f then becomes 11 and the list
        // ends.
        const int32_t l = std::min(f + n - 1, rv.S);
        rv.extent.emplace_back(f, l);
        f = l + 1;
    }
}

// The name of boundary node (position in "georbn") i, 12 characters.
std::string nodeName(int32_t i, int32_t& status) {
    std::string name(12, ' ');
    MEMRC1(MEMORYMOD::required(ARR::georbn, status), name, i, i, status);
    return name;
}

// Puts a label into the first blank slot of section k, the last slot when
// none is blank.
void placeLabel(Labels& labels, int32_t k, const std::string& label, size_t slots) {
    const size_t first = slots * static_cast<size_t>(k - 1);
    // Starts on the last slot, so a full section loses its last label to the new one. With 4 slots
    // and k = 3 the search covers indices 8 to 11 and falls back to 11.
    size_t slot = first + slots - 1;
    for (size_t j = first; j < first + slots; ++j) {
        if (labels[j] == kBlankLabel) {
            slot = j;
            break;
        }
    }
    labels[slot] = FIXEDTEXT::fit(label, 12);
}

// Fills the buffers from the named arrays; false after a failed read.
bool fillBuffers(std::span<float> brvqflu, std::span<float> brvqfab, std::span<float> vr, std::span<float> hr,
                 std::span<int32_t> schl, std::span<float> h, const Rivers& rv, int32_t& status) {
    // An array whose count is 0 is not read at all. After the first failure the status checks skip
    // the remaining reads, so the caller gets the status of that failure.
    if (rv.R > 0) MEMRDR(MEMORYMOD::required(ARR::brvqflu, status), brvqflu, status);
    if (status == 0 && rv.S > 0) MEMRDR(MEMORYMOD::required(ARR::brvqfab, status), brvqfab, status);
    if (status == 0 && rv.B > 0) MEMRR1(MEMORYMOD::required(ARR::sovvr, status), vr, 1, rv.B, status);
    if (status == 0 && rv.B > 0) MEMRR1(MEMORYMOD::required(ARR::sovhr, status), hr, 1, rv.B, status);
    if (status == 0 && rv.S > 0) MEMRDI(MEMORYMOD::required(ARR::bgvschl, status), schl, status);
    if (status == 0) MEMRDR(MEMORYMOD::required(ARR::sovh, status), h, status);
    return status == 0;
}

// Passes 1 to 4. labels is null for the sums without labels.
bool discharges(const Rivers& rv, std::span<const float> brvqflu, std::span<const float> brvqfab,
                std::span<const float> qab, std::span<const float> vr, std::span<float> qf, std::span<float> qe,
                Labels* labels, int32_t& status, size_t slots) {
    const bool coupled = MEMNR(ARR::sovqabfl) != 0;
    auto at = [](int32_t k) { return static_cast<size_t>(k - 1); };
    // 1. Exchange of every section with the aquifer.
    for (int32_t k = 1; k <= rv.S; ++k) {
        const int32_t n = rv.node(k);
        // The sign turns here: a boundary flow of 0.002 enters the river's balance as -0.002. A
        // section without a valid boundary node exchanges nothing. qe leaves this exchange out and
        // counts only what enters from elsewhere.
        qf[at(k)] = zeroed(n > 0 ? -vr[at(n)] : 0.0f);
        qe[at(k)] = 0.0f;
    }
    // 2. Inflow at the head of each river and the overflows of the waters.
    const WatersStepState& ws = WATERS_STEP;
    for (size_t r = 0; r < rv.extent.size(); ++r) {
        const int32_t f = rv.extent[r].first;
        const float q = 2 * r + 1 < brvqflu.size() ? brvqflu[2 * r + 1] : kMissing;
        if (!defined(q)) {
            // The mark on the first section takes the whole river out of pass 4. Pass 3 skips only
            // this section, so the others keep their own unaccumulated flows.
            qf[at(f)] = kMissing;
            continue;
        }
        qe[at(f)] = zeroed(q);
        // Writes slot 1 directly, without a search, because this runs before any other label of
        // the section is placed.
        if (labels != nullptr && q > 0.0f) (*labels)[slots * at(f)] = kFeedIn;
        if (ws.overflowAllocated) {
            for (int32_t a = 1; a <= rv.G; ++a) {
                // The columns after the first G belong to the rivers in order: with G = 3 the
                // first river (r = 0) reads column 4.
                const double entry = ws.overflowAt(a, rv.G + static_cast<int32_t>(r) + 1, rv.G);
                // Written as a negation so that an entry that is no number is skipped too.
                if (!(entry > 0.0)) continue;
                qe[at(f)] = zeroed(static_cast<float>(static_cast<double>(qe[at(f)]) + entry));
                if (labels != nullptr) {
                    // Names are stored with the B conditions first, then W, then the G waters: B =
                    // 20, W = 5 and a = 2 give position 27.
                    const std::string name = nodeName(rv.B + rv.W + a, status);
                    if (status != 0) return false;
                    placeLabel(*labels, f, name, slots);
                }
            }
        }
        // Added once, after the loop over the waters, so that inflow and overflows join the
        // exchange of pass 1 together.
        qf[at(f)] += qe[at(f)];
    }
    // 3. Feed-ins, abstractions and coupled inflows at each section.
    for (int32_t k = 1; k <= rv.S; ++k) {
        if (!defined(qf[at(k)])) continue;
        qf[at(k)] = zeroed(qf[at(k)]);
        const float s = 2 * at(k) + 1 < brvqfab.size() ? brvqfab[2 * at(k) + 1] : 0.0f;
        if (aboveLimit(s)) {
            qe[at(k)] += s;
            qf[at(k)] += s;
        }
        if (labels != nullptr && s != 0.0f) {
            // The first blank slot, unless the head's feed-in comes first.
            size_t slot = 0;
            for (size_t j = slots * at(k); j < slots * at(k) + slots; ++j) {
                if ((*labels)[j] == kFeedIn) break;
                if ((*labels)[j] == kBlankLabel) {
                    slot = j + 1;
                    break;
                }
            }
            if (slot != 0) {
                std::string label = kAbstraction;
                if (s > 0.0f) {
                    label = kFeedIn;
                    const WellRiverCouplings& wells = WELL_RIVER_COUPLINGS;
                    const auto well = std::find(wells.element.begin(), wells.element.end(), k);
                    const auto group = std::find_if(GRUFLU.begin(), GRUFLU.end(),
                                                    [k](const GroupRiverLink& g) { return g.rbnr == k; });
                    // The name of a coupled well goes before that of a linked group; a feed-in
                    // with neither keeps the general label.
                    if (well != wells.element.end()) {
                        const size_t e = static_cast<size_t>(well - wells.element.begin());
                        if (e < wells.well.size()) label = nodeName(rv.B + wells.well[e], status);
                        if (status != 0) return false;
                    } else if (group != GRUFLU.end()) {
                        label = FIXEDTEXT::fit(group->grname, 12);
                    }
                }
                (*labels)[slot - 1] = label;
            }
        }
        if (coupled && at(k) < qab.size() && aboveLimit(qab[at(k)])) {
            qe[at(k)] += qab[at(k)];
            qf[at(k)] += qab[at(k)];
        }
    }
    // 4. Accumulation along each river, the last river first.
    for (size_t r = rv.extent.size(); r-- > 0;) {
        const auto [f, l] = rv.extent[r];
        if (!defined(qf[at(f)])) continue;
        // A running sum from the head: own flows of 0.5, 0.2 and -0.1 become 0.5, 0.7 and 0.6.
        for (int32_t k = f + 1; k <= l; ++k) qf[at(k)] = zeroed(qf[at(k - 1)] + qf[at(k)]);
        if (!ws.mouthAllocated || r >= ws.mouth.size()) continue;
        const int32_t m = ws.mouth[r];
        // A mouth outside 1 to S means that the river hands nothing on. The limit looks at the
        // magnitude, so a negative end discharge is passed on as well.
        if (m < 1 || m > rv.S || !aboveLimit(qf[at(l)])) continue;
        qe[at(m)] += qf[at(l)];
        qf[at(m)] += qf[at(l)];
        if (labels != nullptr) {
            // Sections are the first boundary conditions, so the section number l is itself the
            // position of the name.
            const std::string name = nodeName(l, status);
            if (status != 0) return false;
            placeLabel(*labels, m, name, slots);
        }
    }
    return true;
}

// The result only views schl, so the buffer must outlive it and may be filled afterwards. extent
// stays empty until riverExtents runs.
Rivers countsOf(std::span<int32_t> schl) {
    Rivers rv;
    const BoundaryCounts& c = BOUNDARY_COUNTS;
    rv.B = c.ns;
    rv.W = c.nw;
    rv.G = c.nl;
    rv.R = c.nf;
    rv.S = c.nfe;
    rv.schl = schl;
    return rv;
}

}  // namespace RIVERDISCHARGES

void OUTFLU_Q(std::span<float> brvqflu, std::span<float> brvqfab, std::span<const float> qab, std::span<float> vr,
              std::span<float> hr, std::span<int32_t> schl, std::span<float> h, std::span<float> qf,
              std::span<float> qe, int32_t& status) {
    status = 0;
    RIVERDISCHARGES::Rivers rv = RIVERDISCHARGES::countsOf(schl);
    // Must come before riverExtents, which reads the section counts from schl. On failure qf and
    // qe stay untouched.
    if (!RIVERDISCHARGES::fillBuffers(brvqflu, brvqfab, vr, hr, schl, h, rv, status)) return CATERR("outfluq");
    RIVERDISCHARGES::riverExtents(rv);
    if (!RIVERDISCHARGES::discharges(rv, brvqflu, brvqfab, qab, vr, qf, qe, nullptr, status)) CATERR("outfluq");
}

