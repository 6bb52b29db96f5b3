// The factors of a run listed before it is made, and the interpolation of a
// Gauss-Newton step that made the objective function worse.
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/identification_state.h"
#include "foundation/store/memory.h"
#include "pident.h"
#include "pident_data.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"
#include "engine/input/zones.h"

using namespace SUBBLDWORK;

namespace {

// Reads the whole zone factors; false after the store's message or REFOPN 20.
bool readFactors(std::vector<float>& fakto, const PIDENTDATA::Counts& c, int32_t& status) {
    if (!allocate(fakto, static_cast<size_t>(std::max<int64_t>(elementCount(ARR::geofakto), 1)), 0.0f,
                  "the zone factors", status))
        return false;
    MEMRDR(MEMNR(ARR::geofakto), fakto, status);
    if (status != 0) return false;
    if (fakto.size() < static_cast<size_t>(std::max(c.nz, 1)) * 27) {
        PIDENTDATA::wrongShape(status);
        return false;
    }
    return true;
}

// A listing line: cut or blank-padded to 72 characters.
std::string line72(std::string_view text) {
    return FIXEDTEXT::fit(text, 72);
}

}  // namespace

void PIDPFALL(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pidpfall"); };
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    std::vector<float> fakto;
    if (!readFactors(fakto, c, status)) return fail();
    CATMESS("PIDENT", 35, CatValues{}, status);
    if (status != 0) return fail();
    for (int32_t p = 1; p <= c.np; ++p) {
        int32_t k = 0, z = 0;
        PIDENTDATA::kindAndZone(p, k, z);
        const float factor = fakto[PIDENTDATA::factorAt(c.nz, z, k, 1)];
        const float increment =
            static_cast<size_t>(p) <= ZONES.values.size() ? ZONES.values[static_cast<size_t>(p - 1)] : 0.0f;
        std::string text = std::string(9, ' ') + FIXEDTEXT::fit(PIDENTDATA::label(k, z), 13) + EDIT::F(factor, 10, 5);
        if (increment > 0.0f) text += " +" + EDIT::F(increment, 8, 5);
        if (increment < 0.0f) text += " -" + EDIT::F(-increment, 8, 5);
        const std::string line = line72(text);
        CONSOLE::writeLine(FIXEDTEXT::trimRight(" " + line));
        CATLIN(line);
    }
}

void PIDINTER(int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pidinter"); };
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    const int32_t h = IDENTIFICATION.iterations;
    if (h < 1 || h >= kHistoryRecords) {
        PIDENTDATA::wrongShape(status);
        return fail();
    }
    std::vector<double> step(static_cast<size_t>(std::max(c.np, 1)), 0.0);
    const int32_t rgn = MEMNR(ARR::pidrgn);
    if (rgn != 0) MEMRDD(rgn, step, status);
    std::vector<float> fakto;
    if (status != 0 || !readFactors(fakto, c, status)) return fail();

    auto& history = IDENTIFICATION.history;
    const float before = history[static_cast<size_t>(h - 1)][0];
    const float after = history[static_cast<size_t>(h)][0];
    const float predicted = IDENTIFICATION_RUN.predictedChange;
    const float divisor = static_cast<float>(PIDENTDATA::divisorOf(IDENTIFICATION_RUN.measuredValues));
    CATMESS("PIDENT", 40, CatValues{}, status);
    if (status != 0) return fail();

    // The fraction by which the step is taken back: from the parabola
    // through the objective before the step, its slope as the step
    // predicted it, and the objective after it. The actual change of the
    // summed squares is (after^2 - before^2) times the divisor; when it
    // equals the predicted change the parabola is flat and half the step is
    // taken back.
    const float actual = (after * after - before * before) * divisor;
    float fraction = 1.0f + 0.25f * predicted / (actual - predicted);
    if (actual - predicted == 0.0f || !std::isfinite(fraction)) fraction = 0.5f;
    const double f = fraction;

    for (int32_t p = 1; p <= c.np; ++p) {
        const double s = step[static_cast<size_t>(p - 1)];
        if (s == 0.0) continue;
        int32_t k = 0, z = 0;
        PIDENTDATA::kindAndZone(p, k, z);
        float& factor = fakto[PIDENTDATA::factorAt(c.nz, z, k, 1)];
        const float old = factor;
        factor = static_cast<float>(static_cast<double>(old) - s * f);
        ERRORLOGMOD::OUTMESS(line72(std::string(10, ' ') + PIDENTDATA::label(k, z) + EDIT::F(old, 10, 3) + " --> " +
                                    EDIT::F(factor, 10, 3)));
        // The history of this iteration carries the shortened factor where
        // the iteration before lists the parameter.
        const std::string label = PIDENTDATA::trimmedLabel(k, z);
        for (size_t e = 0; e < 5; ++e) {
            const size_t at = 1 + 5 * e;
            std::array<int32_t, 3> words{};
            for (size_t w = 0; w < 3; ++w)
                words[w] = std::bit_cast<int32_t>(history[static_cast<size_t>(h - 1)][at + w]);
            std::string text;
            MOVITC(words, text, 12);
            if (text == label) history[static_cast<size_t>(h)][at + 3] = factor;
        }
    }
    MEMWTR(MEMNR(ARR::geofakto), fakto, status);
    if (status != 0) return fail();
}
