// Horizontal wells in the flow equations: the level and discharge of every
// HDD well made to agree with the current heads (SOVDRV).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "flow_state.h"
#include "engine/modelbuild/horibrun.h"
#include "foundation/store/memory.h"
#include "engine/input/subinp_boundary.h"
#include "subrun_flow.h"
#include "subrun_work.h"

namespace {

// State of well w in the well and waters state list (1, switched off, when
// the list has no entry for it).
int32_t& controlCode(int32_t w) {
    static int32_t none = 1;
    std::vector<int32_t>& states = FLOW_STATE.nodeStates;
    if (w < 1 || static_cast<size_t>(w) > states.size()) {
        none = 1;
        return none;
    }
    return states[static_cast<size_t>(w - 1)];
}

// The last plain step of each held pipe element's level (0 after a step
// that was carried further).
std::vector<double>& heldPipeSteps() {
    static std::vector<double> steps;
    return steps;
}

// The levels of a pipe held at its pump level X (a level given, or a level
// limit the well is held at) follow the heads of each solve, and the heads the levels, each solve closing a like share of the
// gap (some 80 % stays where the pipe's losses are large): after two plain
// steps of one direction an element's level is carried on by the sum of
// the steps to come, d / (1 - d / p) of the step d after the step p (their
// share at most 0.9), never beyond its cell's head nor below the pump
// level, and its flow and the well's with it.
void carryHeldPipe(const HORIBRUNNEN::WellPipe& pipe, std::span<const double> before, std::span<double> steps,
                   double X, double& Y) {
    const auto& [n, f, r, l, c, h, z, k, y, w, e, s, exact] = pipe;
    double total = 0.0;
    for (size_t i = 0; i < static_cast<size_t>(n); ++i) {
        const double head = h[static_cast<size_t>(f[i] - 1)];
        const double d = exact[i] - before[i], p = steps[i];
        if (p != 0.0 && d * p > 0.0 && std::fabs(d) < std::fabs(p) && exact[i] < head) {
            const double share = std::min(std::fabs(d) / std::fabs(p), 0.9);
            const double level = std::clamp(before[i] + d / (1.0 - share), std::max<double>(X, z[i]), head);
            exact[i] = level;
            y[i] = static_cast<float>(level - z[i]);
            w[i] = static_cast<float>(level);
            e[i] = static_cast<float>(c[i] * (level - head));
            steps[i] = 0.0;
        } else {
            steps[i] = d;
        }
        total += c[i] * (exact[i] - head);
    }
    Y = total;
}

}  // namespace

std::vector<double>& horizontalWellBaseLevels() {
    static std::vector<double> levels;
    return levels;
}

std::vector<double>& horizontalWellPipeLevels() {
    static std::vector<double> levels;
    return levels;
}

double& heldPipeLevelMove() {
    static double move = 0.0;
    return move;
}

double horizontalWellPipeLevel(size_t kk, float elevation, float depth) {
    const std::vector<double>& levels = horizontalWellPipeLevels();
    if (kk < levels.size() && static_cast<float>(levels[kk] - elevation) == depth) return levels[kk];
    return static_cast<double>(elevation) + depth;
}

void SOVDRV(const HorizontalWellArrays& arrays, int32_t& status) {
    const auto& [segments, total, volumes, radii, lengths, conductances, slopes, h, elevations, depths,
                 levels, exchanges] = arrays;
    status = 0;
    auto fail = [&]() { CATERR("sovdrv"); };
    const int32_t W = static_cast<int32_t>(segments.size());
    const int32_t nbn = BOUNDARY_COUNTS.ns;
    if (W < 1) return;
    const int32_t georbg = MEMORYMOD::required(ARR::georbg, status);
    if (georbg == 0) return fail();
    int32_t length = 0, d1 = 0, d2 = 0, d3 = 0, d4 = 0;
    MEMDIM(georbg, length, d1, d2, d3, d4, status);
    if (status != 0) return fail();
    const int32_t words = std::min(d1, 15);
    std::vector<int32_t> records(static_cast<size_t>(words) * W);
    MEMRI2(georbg, records, 1, words, nbn + 1, nbn + W, status);
    if (status != 0) return fail();
    auto word = [&](int32_t w, int32_t k) {
        return k <= words ? records[static_cast<size_t>(w - 1) * words + static_cast<size_t>(k - 1)] : 0;
    };
    bool any = false;
    for (int32_t w = 1; w <= W; ++w) any = any || word(w, 2) > 2;
    if (!any) return;

    // Segments beyond the shortest of the per-segment arrays are left alone.
    const size_t n = std::min({static_cast<size_t>(std::max(total, 0)), volumes.size(), radii.size(),
                               lengths.size(), conductances.size(), slopes.size(), elevations.size(),
                               depths.size(), levels.size(), exchanges.size()});
    std::fill(depths.begin(), depths.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    std::vector<double>& exact = horizontalWellPipeLevels();
    const std::vector<double> before = exact;
    heldPipeLevelMove() = 0.0;
    exact.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) exact[i] = elevations[i];
    const int32_t sovhrm = MEMORYMOD::required(ARR::sovhrm, status), sovvrm = MEMORYMOD::required(ARR::sovvrm, status),
                  solx = MEMORYMOD::required(ARR::solx, status), sovhr1 = MEMNR(ARR::sovhr1);
    if (status > 0) return fail();
    size_t first = 0;
    for (int32_t w = 1; w <= W; ++w) {
        const size_t count = static_cast<size_t>(std::max(segments[static_cast<size_t>(w - 1)], 0));
        const size_t start = first;
        first += count;
        int32_t& code = controlCode(w);
        if (word(w, 2) <= 2 || code == 1 || start + count > n || count == 0) continue;
        auto part = [&](auto span) { return span.subspan(start, count); };
        std::array<float, 1> value{};
        MEMRR1(sovhrm, value, nbn + w, nbn + w, status);
        // The level this step made, in double, while "sovhrm" still holds
        // it as written: rounded to single precision a level near 120 m
        // moves by 7.6e-6 m, and the pipe's elements with it.
        double X = value[0];
        const std::vector<double>& made = horizontalWellBaseLevels();
        if (static_cast<size_t>(w) <= made.size() && static_cast<float>(made[static_cast<size_t>(w - 1)]) == value[0])
            X = made[static_cast<size_t>(w - 1)];
        if (status == 0) MEMRR1(sovvrm, value, nbn + w, nbn + w, status);
        if (status != 0) return fail();
        double Y = value[0];
        // A well held at a level limit (its lowest, or its highest) marches
        // its pipe from the level it is held at, the one the equations give
        // its cells: "sovhrm" still holds the level of its rate's search.
        if (code == 6 && sovhr1 != 0) {
            std::array<float, 1> held{};
            MEMRR1(sovhr1, held, w, w, status);
            if (status != 0) return fail();
            if (SUBRUNWORK::given(held[0])) X = held[0];
        }
        if (X == 0.0 && Y == 0.0) Y = -1e38;
        const float k = BOUNDARY::realWord(word(w, 13));
        if (X > -5e37 && Y > -5e37) {
            const HORIBRUNNEN::WellPipe pipe{static_cast<int32_t>(count),
                                             part(volumes),
                                             part(radii),
                                             part(lengths),
                                             part(conductances),
                                             h,
                                             part(elevations),
                                             k,
                                             part(depths),
                                             part(levels),
                                             part(exchanges),
                                             part(slopes),
                                             std::span<double>(exact).subspan(start, count)};
            if (code == 2 || code == 6) {
                // Held at its level, given or a limit: the pipe's levels
                // for the heads of this solve, and how far they moved since
                // the last, which asks for another solve while they move.
                HORIBRUNNEN::SOVHBR(pipe, X, Y);
                std::vector<double>& steps = heldPipeSteps();
                if (steps.size() != n) steps.assign(n, 0.0);
                if (before.size() == n) {
                    for (size_t e = start; e < start + count; ++e)
                        heldPipeLevelMove() = std::max(heldPipeLevelMove(), std::fabs(exact[e] - before[e]));
                    carryHeldPipe(pipe, std::span<const double>(before).subspan(start, count),
                                  std::span<double>(steps).subspan(start, count), X, Y);
                } else {
                    std::fill_n(steps.begin() + static_cast<std::ptrdiff_t>(start), count, 0.0);
                }
            } else if (code == 3 || code == 4 || code == 5 || code == 7) {
                const double lower = BOUNDARY::realWord(word(w, 7)), upper = BOUNDARY::realWord(word(w, 8));
                double target = std::min(upper, std::max(lower, Y));
                HORIBRUNNEN::SOVHBV(pipe, X, target, BOUNDARY::realWord(word(w, 12)), status);
                if (status != 0) {
                    std::string name(12, ' ');
                    int32_t nameStatus = 0;
                    MEMRC1(MEMORYMOD::required(ARR::georbn, nameStatus), name, nbn + w, nbn + w, nameStatus);
                    CATLIN("HDD-Brunnen: " + name + " ");
                    return fail();
                }
                Y = target;
                if (Y < lower - 1e-6 || Y > upper + 1e-6) code = 1;
            }
        }
        value[0] = static_cast<float>(X);
        MEMWR1(sovhrm, value, nbn + w, nbn + w, status);
        value[0] = static_cast<float>(Y);
        if (status == 0) MEMWR1(sovvrm, value, nbn + w, nbn + w, status);
        std::vector<double>& base = horizontalWellBaseLevels();
        if (base.size() < static_cast<size_t>(w)) base.resize(static_cast<size_t>(w), 0.0);
        base[static_cast<size_t>(w - 1)] = X;
        const std::array<double, 1> unknown{X};
        if (status == 0) MEMWD1(solx, unknown, w, w, status);
        if (status != 0) return fail();
    }
    if (n == 0) return;
    int32_t sovdrv = MEMNR(ARR::sovdrv);
    if (sovdrv == 0) {
        MEMDEF(ARR::sovdrv, MEMORYMOD::kReal, 4, static_cast<int32_t>(n), 0, 0, 0, sovdrv, status);
        if (status != 0) return fail();
    }
    MEMWR1(sovdrv, std::span<const float>(depths.first(n)), 1, static_cast<int32_t>(n), status);
    if (status != 0) return fail();
}
