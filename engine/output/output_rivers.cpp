// The river table of the waters listings.
#include "output_rivers.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "engine/modelbuild/initial_output.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "engine/flow/river_discharges.h"
#include "output_internal.h"
#include "foundation/base/routine.h"
#include "foundation/register/stepresults.h"
#include "foundation/base/storage.h"
#include "foundation/base/utilit90.h"

namespace {

using namespace RIVERDISCHARGES;


}  // namespace

// The unit names stand in one string, four characters each, so unit 3 takes the four from offset
// 8, "m3/h". Clamping to 1 to 5 keeps the offset inside the string and gives name and factor the
// same unit.
FlowUnit listingFlowUnit() {
    const int32_t u = std::clamp(MODEL_TIME.flowUnit, 1, 5);
    return {std::string("m3/sm3/mm3/hm3/dm3/a").substr(4 * static_cast<size_t>(u - 1), 4), timeUnitFactor(u)};
}

float outputModelTime() {
    return INITIAL_OUTPUT ? CURRENT_INTERVAL.t1 : CURRENT_INTERVAL.t2;
}

// Works in two phases: the buffers, river extents and discharges are computed first, with four
// label slots per section, then the table is written river by river. Sections, nodes and volumes
// count from 1, the spans from 0, hence the conversion by at. A failure leaves through CATERR with
// status set.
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
    // A missing handle has set no errno, so EBADF stands in for it. Only a positive status after
    // the message sets stop, which the loops test before writing on.
    auto line = [&](const std::string& text) {
        if (out != nullptr && std::fputs(text.c_str(), out) >= 0 && std::fputc('\n', out) != EOF) return;
        OUTPUTWORK::writeFailure(file, out == nullptr ? EBADF : errno, status);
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
    const int32_t sovstau = MEMNR(ARR::sovstau);
    for (size_t r = 0; r < rv.extent.size() && !stop; ++r) {
        const auto [f, l] = rv.extent[r];
        // An undefined discharge at a river's first section leaves out the whole river, its blank
        // line included.
        if (!defined(qf[at(f)])) continue;
        line(" ");
        if (stop) break;
        // Backwater: every section at least at the backwater level of its
        // river and at the level of every section below it.
        std::array<float, 1> stau{};
        MEMRR1(sovstau, stau, static_cast<int32_t>(r) + 1, static_cast<int32_t>(r) + 1, status);
        if (status != 0) return CATERR("outflu");
        float x = stau[0];
        // Runs from the last section up to the first, carrying the highest level so far: backwater
        // 10.0 and levels 12.1, 11.4, 11.8, 9.5 become 12.1, 11.8, 11.8, 10.0. A section without a
        // node is skipped but passes the level on.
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
            // Only the last section can name a mouth. A positive entry is a node number itself; a
            // negative one counts on from B + W, so -3 with B + W = 100 gives node 103; 0 names
            // none.
            if (k == l && ws.mouthAllocated && r < ws.mouth.size()) {
                const int32_t m = ws.mouth[r];
                if (m >= 1) mouth = display(m);
                if (m < 0) mouth = display(rv.B + rv.W - m);
            }
            if (status != 0) return CATERR("outflu");
            const int32_t volume = rv.word(k, 11);
            // A volume number outside the heads, or a head beyond 1.0e35 in size, prints as 0.00.
            float head = volume >= 1 && static_cast<size_t>(volume) <= h.size() ? h[at(volume)] : 0.0f;
            if (std::fabs(head) > 1.0e35f) head = 0.0f;
            const float level = n > 0 ? hr[at(n)] : 0.0f;
            const float exchange = n > 0 ? zeroed(vr[at(n)]) : 0.0f;
            // The integer word holds the bits of a float; converting its value instead would give
            // a meaningless bed level.
            const float bed = std::bit_cast<float>(rv.word(k, 10));
            // The unit factor applies to the flows only; levels and depth stay in m.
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
                // The feed-in and abstraction labels are printed as they are; other labels are
                // names and take the listing's name form.
                if (label != kFeedIn && label != kAbstraction) label = GEORBNAME(label, mode);
                sources = FIXEDTEXT::isBlank(sources) ? label : FIXEDTEXT::trimRight(sources) + " " + label;
            }
            sources = FIXEDTEXT::trimRight(FIXEDTEXT::fit(sources, 64));
            std::string inflow = EDIT::E(factor * q, 13, 5);
            if (!sources.empty()) inflow += " " + sources;
            // The mouth takes the place of the inflow on the line, so a non-zero inflow then moves
            // to a line of its own, indented by the length of the text. With zero inflow the
            // sources are not printed either.
            if (mouth.empty()) {
                line(q == 0.0f ? text : text + inflow);
            } else {
                line(text + " -> " + FIXEDTEXT::fit(mouth, 13));
                if (q != 0.0f && !stop) line(std::string(text.size(), ' ') + " qu=" + inflow);
            }
        }
    }
    if (stop) return CATERR("outflu");
    // Clears what a write failure that did not stop the table may have left.
    status = 0;
}
