// River discharges and the river table.
#include "output_rivers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "caterror.h"
#include "editfields.h"
#include "fixedtext.h"
#include "geodata.h"
#include "geoutil.h"
#include "memory.h"
#include "routine.h"
#include "stepresults.h"
#include "storage.h"
#include "utilit90.h"

namespace {

// zeroed and aboveLimit both compare strictly, so a flow exactly at this limit is kept by zeroed
// but not added by aboveLimit.
constexpr float kSmallDischarge = 1.15741e-9f;
// Marks a river without a defined discharge. Adding an ordinary flow to it in float leaves it far
// below the threshold in defined, so the mark survives sums.
constexpr float kMissing = -1.0e38f;
// The fixed labels are exactly 12 characters, trailing blank included, because slots are compared
// with them by plain string equality.
const std::string kFeedIn = "Einspeisung ";
const std::string kAbstraction = "Ausspeisung ";
const std::string kBlankLabel(12, ' ');

bool defined(float v) {
    // The threshold is half the marker, so no exact float comparison is needed. NaN also fails the
    // test and counts as undefined.
    return v > -5.0e37f;
}
// A flow below the small-discharge limit counts as 0.
float zeroed(float v) {
    return std::fabs(v) < kSmallDischarge ? 0.0f : v;
}
bool aboveLimit(float v) {
    return std::fabs(v) > kSmallDischarge;
}

// Four 12-character labels per section: the sources of what enters or
// leaves it, slot j of section k at 4 (k - 1) + j - 1.
using Labels = std::vector<std::string>;

// The counts and the section records of the passes.
struct Rivers {
    // B, W and G also give the order of names in "georbn": the B boundary conditions, then W
    // wells, then G waters. Water 3 with B = 100 and W = 20 is at position 123.
    int32_t B = 0, W = 0, G = 0, R = 0, S = 0;
    std::span<int32_t> schl;
    // First and last section of each river (1-based), in river order.
    std::vector<std::pair<int32_t, int32_t>> extent;

    int32_t word(int32_t k, int32_t w) const {
        // Each section has 11 consecutive words, and k and w are both 1-based: word 3 of section 2
        // is at index 11 + 2 = 13. Reads past the end give 0, which the callers take as "none".
        const size_t at = 11 * static_cast<size_t>(k - 1) + static_cast<size_t>(w - 1);
        return at < schl.size() ? schl[at] : 0;
    }
    // Boundary node of section k, 0 when it is none of the B conditions.
    int32_t node(int32_t k) const {
        const int32_t n = word(k, 2);
        return n >= 1 && n <= B ? n : 0;
    }
};

// The rivers' extents from the section counts of their first sections; a
// count that leaves the sections ends the list.
void riverExtents(Rivers& rv) {
    int32_t f = 1;
    for (int32_t r = 1; r <= rv.R && f <= rv.S; ++r) {
        // A count of 0 or less still takes one section, so the loop always advances. With S = 5
        // and counts 3 and 4 the extents are (1,3) and (4,5), the second cut at S. The list can
        // therefore be shorter than R.
        const int32_t n = std::max(rv.word(f, 3), 1);
        const int32_t l = std::min(f + n - 1, rv.S);
        rv.extent.emplace_back(f, l);
        f = l + 1;
    }
}

// The name of boundary node (position in "georbn") i, 12 characters.
std::string nodeName(int32_t i, int32_t& status) {
    std::string name(12, ' ');
    MEMRC1(MEMNR("georbn"), name, i, i, status);
    return name;
}

// Puts a label into the first blank slot of section k, slot 4 when none is
// blank.
void placeLabel(Labels& labels, int32_t k, const std::string& label) {
    const size_t first = 4 * static_cast<size_t>(k - 1);
    // With all four slots taken, a further source replaces the fourth label. Only the text is
    // lost; the flows are summed separately.
    size_t slot = first + 3;
    for (size_t j = first; j < first + 4; ++j) {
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
    // Each read is skipped when its count is 0, and the first failure blocks the later ones so
    // that its status reaches the caller. The callers set status to 0 beforehand.
    if (rv.R > 0) MEMRDR(MEMNR("brvqflu"), brvqflu, status);
    if (status == 0 && rv.S > 0) MEMRDR(MEMNR("brvqfab"), brvqfab, status);
    if (status == 0 && rv.B > 0) MEMRR1(MEMNR("sovvr"), vr, 1, rv.B, status);
    if (status == 0 && rv.B > 0) MEMRR1(MEMNR("sovhr"), hr, 1, rv.B, status);
    if (status == 0 && rv.S > 0) MEMRDI(MEMNR("bgvschl"), schl, status);
    if (status == 0) MEMRDR(MEMNR("sovh"), h, status);
    return status == 0;
}

// Passes 1 to 4. labels is null for the sums without labels.
bool discharges(const Rivers& rv, std::span<const float> brvqflu, std::span<const float> brvqfab,
                std::span<const float> qab, std::span<const float> vr, std::span<float> qf, std::span<float> qe,
                Labels* labels, int32_t& status) {
    const bool coupled = MEMNR("sovqabfl") != 0;
    auto at = [](int32_t k) { return static_cast<size_t>(k - 1); };
    // 1. Exchange of every section with the aquifer.
    for (int32_t k = 1; k <= rv.S; ++k) {
        const int32_t n = rv.node(k);
        // The sign is turned so that a positive qf is a gain of the section: vr = -0.2 gives qf =
        // 0.2. Until pass 4, qf holds only the section's own contribution, not the discharge
        // passing through it.
        qf[at(k)] = zeroed(n > 0 ? -vr[at(n)] : 0.0f);
        qe[at(k)] = 0.0f;
    }
    // 2. Inflow at the head of each river and the overflows of the waters.
    const WatersStepState& ws = WATERS_STEP;
    for (size_t r = 0; r < rv.extent.size(); ++r) {
        const int32_t f = rv.extent[r].first;
        // The values come in pairs and the second is used: river index 0 reads element 1, index 1
        // reads element 3. A river beyond the buffer is treated as undefined.
        const float q = 2 * r + 1 < brvqflu.size() ? brvqflu[2 * r + 1] : kMissing;
        if (!defined(q)) {
            // Marking the first section is enough to drop the whole river: pass 4 and the table
            // test only that section.
            qf[at(f)] = kMissing;
            continue;
        }
        qe[at(f)] = zeroed(q);
        // The labels are still blank here, so the feed-in always takes slot 1 of the head section.
        // Pass 3 relies on finding it there.
        if (labels != nullptr && q > 0.0f) (*labels)[4 * at(f)] = kFeedIn;
        if (ws.overflowAllocated) {
            for (int32_t a = 1; a <= rv.G; ++a) {
                // In the second index the rivers follow the G waters: with G = 3 the first river
                // is 4.
                const double entry = ws.overflowAt(a, rv.G + static_cast<int32_t>(r) + 1, rv.G);
                // Written as a negation so that NaN is skipped along with zero and negative
                // entries.
                if (!(entry > 0.0)) continue;
                qe[at(f)] = zeroed(static_cast<float>(static_cast<double>(qe[at(f)]) + entry));
                if (labels != nullptr) {
                    const std::string name = nodeName(rv.B + rv.W + a, status);
                    if (status != 0) return false;
                    placeLabel(*labels, f, name);
                }
            }
        }
        // qf already holds the aquifer exchange from pass 1, so the head inflow is added and must
        // not replace it.
        qf[at(f)] += qe[at(f)];
    }
    // 3. Feed-ins, abstractions and coupled inflows at each section.
    for (int32_t k = 1; k <= rv.S; ++k) {
        if (!defined(qf[at(k)])) continue;
        // Pass 2 may have added two flows that nearly cancel, so the sum is checked against the
        // limit again.
        qf[at(k)] = zeroed(qf[at(k)]);
        const float s = 2 * at(k) + 1 < brvqfab.size() ? brvqfab[2 * at(k) + 1] : 0.0f;
        if (aboveLimit(s)) {
            qe[at(k)] += s;
            qf[at(k)] += s;
        }
        if (labels != nullptr && s != 0.0f) {
            // The first blank slot, unless the head's feed-in comes first.
            size_t slot = 0;
            for (size_t j = 4 * at(k); j < 4 * at(k) + 4; ++j) {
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
                    // A positive feed-in is named after its origin where one is known: the coupled
                    // well first, then the linked group, otherwise the general feed-in text. The
                    // well list holds section numbers in element and, at the same index, the well
                    // numbers in well.
                    const auto well = std::find(wells.element.begin(), wells.element.end(), k);
                    const auto group = std::find_if(GRUFLU.begin(), GRUFLU.end(),
                                                    [k](const GroupRiverLink& g) { return g.rbnr == k; });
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
        // The coupled inflow is added to both sums but gets no label. qab may be shorter than the
        // number of sections.
        if (coupled && at(k) < qab.size() && aboveLimit(qab[at(k)])) {
            qe[at(k)] += qab[at(k)];
            qf[at(k)] += qab[at(k)];
        }
    }
    // 4. Accumulation along each river, the last river first.
    for (size_t r = rv.extent.size(); r-- > 0;) {
        const auto [f, l] = rv.extent[r];
        if (!defined(qf[at(f)])) continue;
        // Running sum from the head downwards: contributions 0.5, 0.2 and -0.1 become discharges
        // 0.5, 0.7 and 0.6.
        for (int32_t k = f + 1; k <= l; ++k) qf[at(k)] = zeroed(qf[at(k - 1)] + qf[at(k)]);
        if (!ws.mouthAllocated || r >= ws.mouth.size()) continue;
        const int32_t m = ws.mouth[r];
        // Only a mouth in a river section passes flow on. Zero means no mouth, and negative values
        // name a water, which the table shows but which receives nothing here.
        if (m < 1 || m > rv.S || !aboveLimit(qf[at(l)])) continue;
        // The tributary's discharge also counts as external inflow, so the table lists it at
        // section m together with its name.
        qe[at(m)] += qf[at(l)];
        qf[at(m)] += qf[at(l)];
        if (labels != nullptr) {
            const std::string name = nodeName(l, status);
            if (status != 0) return false;
            placeLabel(*labels, m, name);
        }
    }
    return true;
}

// Only the view of schl is stored, and its contents are not read yet. riverExtents must therefore
// run after fillBuffers.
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

// The failed write of a line: OUTPUT 30 with the first 64 characters of the
// file name.
void writeFailed(std::string_view file, int32_t& status) {
    CatValues v;
    v.a(FIXEDTEXT::trimRight(file), 64);
    CATMESS("OUTPUT", 30, v, status);
}

}  // namespace

FlowUnit listingFlowUnit() {
    // The clamp keeps the substring offset valid. Each unit takes four characters: u = 3 starts at
    // 8 and gives "m3/h".
    const int32_t u = std::clamp(MODEL_TIME.flowUnit, 1, 5);
    return {std::string("m3/sm3/mm3/hm3/dm3/a").substr(4 * static_cast<size_t>(u - 1), 4), timeUnitFactor(u)};
}

float outputModelTime() {
    // Initial output belongs to the start of the current interval, any other output to its end.
    return INITIAL_OUTPUT ? CURRENT_INTERVAL.t1 : CURRENT_INTERVAL.t2;
}

// Computes qf and qe without the table. The caller owns all buffers; qf and qe need one element
// per section.
void OUTFLU_Q(std::span<float> brvqflu, std::span<float> brvqfab, std::span<const float> qab, std::span<float> vr,
              std::span<float> hr, std::span<int32_t> schl, std::span<float> h, std::span<float> qf,
              std::span<float> qe, int32_t& status) {
    status = 0;
    Rivers rv = countsOf(schl);
    if (!fillBuffers(brvqflu, brvqfab, vr, hr, schl, h, rv, status)) return CATERR("outfluq");
    riverExtents(rv);
    // Without labels no names are read, and name reads are the only way discharges can fail.
    if (!discharges(rv, brvqflu, brvqfab, qab, vr, qf, qe, nullptr, status)) CATERR("outfluq");
}

// Does the same sums as OUTFLU_Q, but collects source labels and writes the table. It also raises
// the levels in the caller's hr to the backwater levels.
void OUTFLU(std::span<float> brvqflu, std::span<float> brvqfab, std::span<const float> qab, std::span<float> vr,
            std::span<float> hr, std::span<int32_t> schl, std::span<float> h, std::span<float> qf,
            std::span<float> qe, int32_t unit, std::string_view file, int32_t& status) {
    status = 0;
    Rivers rv = countsOf(schl);
    Labels labels;
    if (!storageGranted("outflu", status, [&] { labels.assign(4 * static_cast<size_t>(rv.S), kBlankLabel); })) return;
    if (!fillBuffers(brvqflu, brvqfab, vr, hr, schl, h, rv, status)) return CATERR("outflu");
    riverExtents(rv);
    if (!discharges(rv, brvqflu, brvqfab, qab, vr, qf, qe, &labels, status)) return CATERR("outflu");

    const FlowUnit flow = listingFlowUnit();
    const double factor = flow.factor;
    const std::string& unitName = flow.name;
    const int32_t mode = MODEL_SPOOL.codeForm;
    std::FILE* out = UNITS::handle(unit);
    // Writes one line; after a failure the message decides whether the
    // table goes on.
    bool stop = false;
    // A missing file handle is handled like a failed write. Only a positive status after the
    // message ends the table; otherwise the next lines are still tried.
    auto line = [&](const std::string& text) {
        if (out != nullptr && std::fputs(text.c_str(), out) >= 0 && std::fputc('\n', out) != EOF) return;
        writeFailed(file, status);
        stop = status > 0;
    };
    auto display = [&](int32_t i) {
        std::string name = nodeName(i, status);
        return GEORBNAME(name, mode);
    };
    auto at = [](int32_t k) { return static_cast<size_t>(k - 1); };

    line(" ");
    if (!stop) {
        line(INSTALL.language == 1
                 ? "Number    Name      h in m  hb in m  qb in " + unitName + "  depth  qr in " + unitName
                 : "Nummer    Name      h in m  hr in m  qr in " + unitName + "  Tiefe  qf in " + unitName);
    }
    const int32_t sovstau = MEMNR("sovstau");
    for (size_t r = 0; r < rv.extent.size() && !stop; ++r) {
        const auto [f, l] = rv.extent[r];
        if (!defined(qf[at(f)])) continue;
        line(" ");
        if (stop) break;
        // Backwater: every section at least at the backwater level of its
        // river and at the level of every section below it.
        std::array<float, 1> stau{};
        MEMRR1(sovstau, stau, static_cast<int32_t>(r) + 1, static_cast<int32_t>(r) + 1, status);
        if (status != 0) return CATERR("outflu");
        float x = stau[0];
        // Runs upstream from the last section with a running maximum. With a backwater level of
        // 10.0 and levels 12.0, 9.5, 11.0 from head to mouth, the result is 12.0, 11.0, 11.0.
        // Sections without a boundary node are passed over.
        for (int32_t k = l; k >= f; --k) {
            const int32_t n = rv.node(k);
            if (n == 0) continue;
            x = std::max(x, hr[at(n)]);
            hr[at(n)] = x;
        }
        for (int32_t k = f; k <= l && !stop; ++k) {
            const int32_t n = rv.node(k);
            const std::string name = display(n > 0 ? n : k);
            std::string mouth;
            const WatersStepState& ws = WATERS_STEP;
            // Only the last section of a river shows where it flows. A negative mouth -3 stands
            // for water 3, hence the subtraction of m in the name position.
            if (k == l && ws.mouthAllocated && r < ws.mouth.size()) {
                const int32_t m = ws.mouth[r];
                if (m >= 1) mouth = display(m);
                if (m < 0) mouth = display(rv.B + rv.W - m);
            }
            if (status != 0) return CATERR("outflu");
            const int32_t volume = rv.word(k, 11);
            // Word 11 is a 1-based index into h. Without a valid index, or with a head of huge
            // magnitude, 0 is printed.
            float head = volume >= 1 && static_cast<size_t>(volume) <= h.size() ? h[at(volume)] : 0.0f;
            if (std::fabs(head) > 1.0e35f) head = 0.0f;
            const float level = n > 0 ? hr[at(n)] : 0.0f;
            const float exchange = n > 0 ? zeroed(vr[at(n)]) : 0.0f;
            // The integer record carries this level as the bit pattern of a float, so the bits are
            // reinterpreted; a numeric conversion would give a wrong level.
            const float bed = std::bit_cast<float>(rv.word(k, 10));
            const std::string text = FIXEDTEXT::trimRight(
                EDIT::I(k, 5) + " " + name + EDIT::F(head, 8, 2) + EDIT::F(level, 9, 2) +
                EDIT::E(factor * exchange, 13, 5) + EDIT::F(level - bed, 6, 2) +
                EDIT::E(factor * zeroed(qf[at(k)]), 13, 5));
            const float q = zeroed(qe[at(k)]);
            // The labels of the section in slot order, each further one after
            // a blank.
            std::string sources;
            for (size_t j = 4 * at(k); j < 4 * at(k) + 4; ++j) {
                std::string label = labels[j];
                if (label == kBlankLabel) continue;
                // The two fixed texts are printed as they are; only names from "georbn" or a group
                // go through GEORBNAME.
                if (label != kFeedIn && label != kAbstraction) label = GEORBNAME(label, mode);
                sources = FIXEDTEXT::isBlank(sources) ? label : FIXEDTEXT::trimRight(sources) + " " + label;
            }
            sources = FIXEDTEXT::trimRight(FIXEDTEXT::fit(sources, 64));
            std::string inflow = EDIT::E(factor * q, 13, 5);
            if (!sources.empty()) inflow += " " + sources;
            if (mouth.empty()) {
                // Inflow and sources appear only for a nonzero q. At a mouth the arrow takes the
                // end of the line, so the inflow moves to a second line, indented by the length of
                // the first.
                line(q == 0.0f ? text : text + inflow);
            } else {
                line(text + " -> " + FIXEDTEXT::fit(mouth, 13));
                if (q != 0.0f && !stop) line(std::string(text.size(), ' ') + " qu=" + inflow);
            }
        }
    }
    if (stop) return CATERR("outflu");
    // Clears what a tolerated write failure may have left, so the caller sees success once the
    // table has run through.
    status = 0;
}
