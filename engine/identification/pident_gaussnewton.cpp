// One Gauss-Newton step of the identification.
//
// Notation: d_s(j, t) is the deviation of point j at observation time t in
// run s (B = NP + 1 the base run); for a gradient pair (j, m = pivkop(j))
// e_s = d_s(j, t) - d_s(m, t); u_p = (d_B - d_p) / incr(p) is minus the
// derivative of a deviation by the factor of parameter p, formed from the
// sensitivity run of p, whose factor was changed by incr(p). Single terms
// are formed in single precision and summed in double precision. With J the
// derivatives, A = J^T J and b = -J^T d_B; the solution of A x = b is the
// Gauss-Newton change of the factors.
//
// A run counts the readings at which its observation wells are wet. Where
// a sensitivity run counted other readings than the base run (a well that
// fell dry in one of them), its summed squares stand for other readings:
// a derivative is formed only at a reading that both runs counted (u_p is
// 0 elsewhere), the secant of its summed squares compares both runs on the
// readings they share, and the run is never taken for one that beat the
// base run.
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "engine/solver/crout.h"
#include "foundation/utilities/editfields.h"
#include "foundation/base/fixedtext.h"
#include "engine/input/identification_state.h"
#include "foundation/store/memory.h"
#include "pident.h"
#include "pident_data.h"
#include "foundation/base/runsettings.h"
#include "engine/modelbuild/subbld_work.h"
#include "foundation/base/utilit90.h"
#include "engine/input/zones.h"

using namespace SUBBLDWORK;

namespace {

constexpr float kMissing = -5.0e37f;

// What the step knows of each parameter.
struct Parameter {
    int32_t kind = 0, zone = 0;
    float increment = 0.0f;  // incr(p): the change of its sensitivity run, 0 when none was made
    double ss = 0.0;         // SS(p): summed squares of its sensitivity run, on the readings the base run counted too
    double ssBase = 0.0;     // SS(B) on the readings that its sensitivity run counted too
    int32_t shared = 0;      // the readings that both runs counted
    bool same = true;        // its sensitivity run counted the readings of the base run, no other
    float sensitivity = 0.0f;
    bool free = false;       // it can move towards a better objective
    bool chosen = false;     // taken into the iteration history
    // Its sensitivity run changed no deviation by more than the solver's
    // head tolerance: no reading sees it, and it keeps its factor.
    bool unseen = false;
};

// The iteration-history entries of record h: up to five free parameters
// by falling |sensitivity| (the lower number first on ties), each with its
// label, its factor in the factors given and its sensitivity.
void recordHistory(int32_t h, std::vector<Parameter>& parameters, std::span<const float> fakto, int32_t nz) {
    if (h < 0 || h >= kHistoryRecords) return;
    auto& record = IDENTIFICATION.history[static_cast<size_t>(h)];
    std::array<int32_t, 3> blank{};
    MOVCTI(std::string(12, ' '), blank, 12);
    for (size_t e = 0; e < 5; ++e) {
        for (size_t w = 0; w < 3; ++w) record[1 + 5 * e + w] = std::bit_cast<float>(blank[w]);
        record[4 + 5 * e] = 0.0f;
        record[5 + 5 * e] = 0.0f;
    }
    for (Parameter& p : parameters) p.chosen = false;
    size_t filled = 0;
    for (size_t pass = 0; pass < parameters.size(); ++pass) {
        Parameter* best = nullptr;
        for (Parameter& p : parameters)
            if (p.free && !p.chosen && (best == nullptr || std::fabs(p.sensitivity) > std::fabs(best->sensitivity)))
                best = &p;
        if (best == nullptr) continue;
        best->chosen = true;
        if (filled >= 5) continue;
        std::array<int32_t, 3> label{};
        MOVCTI(PIDENTDATA::trimmedLabel(best->kind, best->zone), label, 12);
        for (size_t w = 0; w < 3; ++w) record[1 + 5 * filled + w] = std::bit_cast<float>(label[w]);
        record[4 + 5 * filled] = fakto[PIDENTDATA::factorAt(nz, best->zone, best->kind, 1)];
        record[5 + 5 * filled] = best->sensitivity;
        ++filled;
    }
}

// The report of the applied step: the message, a blank line and one line
// per changed factor, on the console and in the protocol.
void report(int32_t number, const std::vector<std::string>& entries, int32_t& status) {
    CATMESS("PIDENT", number, CatValues{}, status);
    if (status != 0) return;
    const std::string blank(72, ' ');
    CONSOLE::writeLine(" ");
    CATLIN(blank);
    for (const std::string& entry : entries) {
        const std::string line = FIXEDTEXT::fit(std::string(10, ' ') + entry, 72);
        CONSOLE::writeLine(FIXEDTEXT::trimRight(" " + line));
        CATLIN(line);
    }
}

// What the steps of one Gauss-Newton step share: the counts, the
// deviations of every run, the factors, the normal equations (A x = b, x
// the step once solved) and what the step knows of each parameter.
struct GaussNewton {
    PIDENTDATA::Counts c;
    int32_t np = 0, ng = 0, nt = 0, B = 0;
    bool heads = false;
    float epsg = 0.0f, epsp = 0.0f;
    std::span<const int32_t> partners{};
    std::span<const float> piddh{};
    std::vector<float> fakto{};
    std::span<double> A{}, x{};
    std::vector<Parameter> P{};
    double ssB = 0.0;  // SS(B): summed squares of the base run
    int32_t counted = 0;  // N: the readings the base run counted
    float sigma = 0.0f;
    int32_t imax = 0;  // the free parameter of the largest |sensitivity| (0: none)
    float smax = 0.0f;
    float thr = 0.0f;  // the |sensitivity| below which a parameter stays out of the system
    std::vector<double> rhs{};  // b of every parameter, kept for the predicted change
    std::vector<std::string> entries{};  // the report's line per changed factor

    Parameter& at(int32_t p) { return P[static_cast<size_t>(p - 1)]; }
    const Parameter& at(int32_t p) const { return P[static_cast<size_t>(p - 1)]; }
    float d(int32_t s, int32_t j, int32_t t) const { return piddh[PIDENTDATA::deviationAt(c, j, t, s)]; }
    // Both runs counted the reading of point j at time t.
    bool both(int32_t s, int32_t other, int32_t j, int32_t t) const {
        return d(s, j, t) != 0.0f && d(other, j, t) != 0.0f;
    }
    // Calls f(j, m, t) for every gradient pair and time at which run s and
    // the base run measured both points.
    template <class F>
    void forPairs(int32_t s, F f) const {
        if (!heads) return;
        for (int32_t j = 1; j <= ng; ++j) {
            const int32_t m = partners[static_cast<size_t>(j - 1)];
            if (m < 1 || m > ng) continue;
            for (int32_t t = 1; t <= nt; ++t)
                if (both(s, B, j, t) && both(s, B, m, t)) f(j, m, t);
        }
    }
    // The sensitivity of a deviation to parameter p, on the readings that
    // both runs counted; 0 for a parameter no reading sees, whose changes
    // are the iterations' noise.
    float u(int32_t p, int32_t j, int32_t t) const {
        return !at(p).unseen && both(p, B, j, t) ? (d(B, j, t) - d(p, j, t)) / at(p).increment : 0.0f;
    }
    float pairU(int32_t p, int32_t j, int32_t m, int32_t t) const {
        if (at(p).unseen || !both(p, B, j, t) || !both(p, B, m, t)) return 0.0f;
        const float eB = d(B, j, t) - d(B, m, t), eP = d(p, j, t) - d(p, m, t);
        return (eB - eP) / at(p).increment;
    }
    double& a(int32_t p, int32_t q) {
        return A[static_cast<size_t>(q - 1) * static_cast<size_t>(np) + static_cast<size_t>(p - 1)];
    }
    float& factor(const Parameter& q, int32_t which) {
        return fakto[PIDENTDATA::factorAt(c.nz, q.zone, q.kind, which)];
    }
};

// 1. The increments of the sensitivity runs.
void takeIncrements(GaussNewton& g, std::span<const float> steps) {
    g.P.assign(static_cast<size_t>(g.np), Parameter{});
    for (int32_t p = 1; p <= g.np; ++p) {
        Parameter& q = g.at(p);
        PIDENTDATA::kindAndZone(p, q.kind, q.zone);
        q.increment = steps[static_cast<size_t>(p - 1) * static_cast<size_t>(g.np) + static_cast<size_t>(p - 1)];
        if (static_cast<size_t>(p) <= ZONES.values.size()) ZONES.values[static_cast<size_t>(p - 1)] = q.increment;
        q.unseen = q.increment != 0.0f && PIDENTDATA::unseenRun(g.c, g.piddh, p);
    }
}

// 2. The summed squares of run s on the readings that run `other` counted
// too (the base run's own: other = s), and the count of those readings.
double summedSquares(const GaussNewton& g, int32_t s, int32_t other, int32_t& shared) {
    double sum = 0.0;
    shared = 0;
    for (int32_t t = 1; t <= g.nt; ++t)
        for (int32_t j = 1; j <= g.ng; ++j) {
            const float v = g.d(s, j, t);
            if (!g.both(s, other, j, t)) continue;
            ++shared;
            if (v > kMissing) sum += static_cast<double>(v * v);
        }
    if (!g.heads) return sum;
    for (int32_t j = 1; j <= g.ng; ++j) {
        const int32_t m = g.partners[static_cast<size_t>(j - 1)];
        if (m < 1 || m > g.ng) continue;
        for (int32_t t = 1; t <= g.nt; ++t)
            if (g.both(s, other, j, t) && g.both(s, other, m, t)) {
                const float e = g.d(s, j, t) - g.d(s, m, t);
                sum += static_cast<double>(e * e);
            }
    }
    return sum;
}

// The summed squares of every sensitivity run and of the base run on the
// readings each shares with it, and whether it counted the base run's
// readings and no other.
void compareRuns(GaussNewton& g) {
    g.ssB = summedSquares(g, g.B, g.B, g.counted);
    for (int32_t p = 1; p <= g.np; ++p) {
        Parameter& q = g.at(p);
        int32_t own = 0;
        q.ss = summedSquares(g, p, g.B, q.shared);
        q.ssBase = summedSquares(g, g.B, p, q.shared);
        summedSquares(g, p, p, own);
        q.same = q.shared == g.counted && own == g.counted;
    }
}

// 3. Does the objective still react? Every sensitivity run counts but one
// that no reading sees. The reaction is the change of the objective
// function itself (m for heads, as epsg and the message give it), not of
// the summed squares: these are
// the square of the objective times N - 1, and a fit of a few readings
// near its optimum (an objective of 0.02 m, summed squares of 1e-3 m2)
// was stopped as if nothing reacted while a sensitivity run had just
// lowered the objective to a third. And a sensitivity run that found a
// lower objective than the base run's says that the base run's factors
// are no optimum, however small the change: the step goes on from them.
bool checkReaction(GaussNewton& g, int32_t& status) {
    auto& run = IDENTIFICATION_RUN;
    // The base run's count, not that of the last run made (a sensitivity
    // run, which may have counted fewer).
    const double divisor = PIDENTDATA::divisorOf(g.counted);
    g.sigma = static_cast<float>(std::sqrt(g.ssB / divisor));
    double reaction = 0.0;
    bool lower = false;
    for (const Parameter& q : g.P) {
        if (q.increment == 0.0f || q.unseen) continue;
        const double shared = PIDENTDATA::divisorOf(q.shared);
        reaction = std::max(reaction, std::fabs(std::sqrt(q.ss / shared) - std::sqrt(q.ssBase / shared)));
        lower = lower || (q.same && q.ss < g.ssB);
    }
    const float change = static_cast<float>(reaction);
    const float threshold = g.epsg / 10.0f;
    if (change > threshold || lower) {
        run.stop = 0;
    } else {
        CatValues v;
        v.r(change);
        CATMESS("PIDENT", PIDENTDATA::unitVariant(70, 71), v, status);
        if (status != 0) return false;
        run.stop = -1;
    }
    return true;
}

// 4. The normal equations, the upper triangle summed and mirrored.
void normalEquations(GaussNewton& g) {
    const int32_t np = g.np, ng = g.ng, nt = g.nt, B = g.B;
    for (int32_t p = 1; p <= np; ++p) {
        const bool made = g.at(p).increment != 0.0f;
        for (int32_t q = p; q <= np; ++q) {
            double sum = 0.0;
            if (!made) {
                sum = p == q ? 1.0 : 0.0;
            } else if (g.at(q).increment != 0.0f) {
                for (int32_t t = 1; t <= nt; ++t)
                    for (int32_t j = 1; j <= ng; ++j) sum += static_cast<double>(g.u(p, j, t) * g.u(q, j, t));
                g.forPairs(p, [&](int32_t j, int32_t m, int32_t t) {
                    sum += static_cast<double>(g.pairU(p, j, m, t) * g.pairU(q, j, m, t));
                });
            }
            g.a(p, q) = sum;
            g.a(q, p) = sum;
        }
        double rhs = 0.0;
        if (made) {
            for (int32_t t = 1; t <= nt; ++t)
                for (int32_t j = 1; j <= ng; ++j) rhs += static_cast<double>(g.d(B, j, t) * g.u(p, j, t));
            g.forPairs(p, [&](int32_t j, int32_t m, int32_t t) {
                const float eB = g.d(B, j, t) - g.d(B, m, t);
                rhs += static_cast<double>(eB * g.pairU(p, j, m, t));
            });
        }
        g.x[static_cast<size_t>(p - 1)] = rhs;
    }
}

// 5. Sensitivities and the parameters free to move: a parameter without a
// right-hand side is fixed, and so is one that sits at the bound towards
// which the summed squares fall.
void freeParameters(GaussNewton& g) {
    std::vector<int8_t>& inward = IDENTIFICATION_RUN.freeOnBound;
    inward.assign(static_cast<size_t>(std::max(g.np, 0)), 0);
    for (int32_t p = 1; p <= g.np; ++p) {
        Parameter& q = g.at(p);
        const double b = g.x[static_cast<size_t>(p - 1)];
        const float f = g.factor(q, 1), lo = g.factor(q, 2), hi = g.factor(q, 3);
        if (b == 0.0 || g.ssB <= 0.0) {
            q.sensitivity = 0.0f;
            q.free = false;
            continue;
        }
        q.sensitivity = static_cast<float>(static_cast<double>(g.sigma) * b / g.ssB);
        const float slope = static_cast<float>(-(q.ss - q.ssBase) / q.increment);
        q.free = (slope > 0.0f && hi > f) || (slope <= 0.0f && f > lo);
        inward[static_cast<size_t>(p - 1)] = q.free && (f <= lo || f >= hi) ? 1 : 0;
    }
    g.imax = 0;
    g.smax = 0.0f;
    for (int32_t p = 1; p <= g.np; ++p) {
        const Parameter& q = g.at(p);
        if (q.free && std::fabs(q.sensitivity) > g.smax) {
            g.smax = std::fabs(q.sensitivity);
            g.imax = p;
        }
    }
}

// 6. The results listing of the iteration, with the user's unattended
// mode.
bool listResults(GaussNewton& g, bool userUnattended, int32_t& status) {
    std::vector<float> sensitivities(static_cast<size_t>(g.np));
    for (int32_t p = 1; p <= g.np; ++p) sensitivities[static_cast<size_t>(p - 1)] = g.at(p).sensitivity;
    RUN.unattended = userUnattended;
    PIDRESU(sensitivities, g.fakto, status);
    RUN.unattended = true;
    return status == 0;
}

// 9. - 10. The history before the step; the parameters left out of the
// Gauss-Newton system: those that cannot move (no right-hand side, or on
// the bound towards which the summed squares fall). A free parameter of
// small sensitivity stays in: left out, the step of the others is formed
// as if it kept its factor, and what they do in its place (a zone of a
// high factor, which the heads barely see, held while the others make up
// for it) ends the fit far from the optimum. The tests can leave out the
// parameters below a quarter of the largest sensitivity as well
// (IDENTIFICATION_RUN.leaveOutWeak) to show it. The right-hand side of
// all of them is kept for the predicted change.
void leaveOutInsensitive(GaussNewton& g, int32_t h) {
    g.rhs.assign(g.x.begin(), g.x.end());
    g.thr = 0.25f * g.smax;
    recordHistory(h, g.P, g.fakto, g.c.nz);
    const bool weak = IDENTIFICATION_RUN.leaveOutWeak;
    for (int32_t p = 1; p <= g.np; ++p) {
        const Parameter& q = g.at(p);
        if (q.free && (!weak || std::fabs(q.sensitivity) >= g.thr)) continue;
        for (int32_t k = 1; k <= g.np; ++k) {
            g.a(p, k) = 0.0;
            g.a(k, p) = 0.0;
        }
        g.a(p, p) = 1.0;
        g.x[static_cast<size_t>(p - 1)] = 0.0;
    }
}

// 11. The solution of the normal equations. A factor on its bound whose
// solved change points outward across it cannot take that change: it is
// held on the bound for this step (its row and column left out) and the
// system solved again for the others, so that they take the changes that
// are best with it held, as often as another such factor turns up. (Cut
// to 0 while the others kept the changes solved for its move, the step
// went nowhere near what the linearisation promised, and a fit started
// with one factor on its bound stopped at once, "changes at most epsp".)
bool solveOffTheBounds(GaussNewton& g, int32_t& status) {
    const std::vector<double> a(g.A.begin(), g.A.end()), b(g.x.begin(), g.x.end());
    std::vector<bool> held(static_cast<size_t>(g.np), false);
    for (int32_t round = 0; round <= g.np; ++round) {
        std::copy(a.begin(), a.end(), g.A.begin());
        std::copy(b.begin(), b.end(), g.x.begin());
        for (int32_t p = 1; p <= g.np; ++p) {
            if (!held[static_cast<size_t>(p - 1)]) continue;
            for (int32_t k = 1; k <= g.np; ++k) {
                g.a(p, k) = 0.0;
                g.a(k, p) = 0.0;
            }
            g.a(p, p) = 1.0;
            g.x[static_cast<size_t>(p - 1)] = 0.0;
        }
        CROUT(g.A, g.x, g.np, status);
        if (status != 0) return false;
        bool again = false;
        for (int32_t p = 1; p <= g.np; ++p) {
            const double step = g.x[static_cast<size_t>(p - 1)];
            const Parameter& q = g.at(p);
            const float f = g.factor(q, 1), lo = g.factor(q, 2), hi = g.factor(q, 3);
            if ((step > 0.0 && f >= hi) || (step < 0.0 && f <= lo)) {
                held[static_cast<size_t>(p - 1)] = true;
                again = true;
            }
        }
        if (!again) return true;
    }
    return true;
}

// 12. The step, limited to the bounds and to half of each factor, applied
// to the factors. The step keeps its direction: where the change of a
// factor goes past its limit, the changes of all factors are shortened in
// proportion, so that this one ends on its limit. Each change cut to its
// own limit alone (as a step that limited every factor by itself did)
// turns the step away from the Gauss-Newton direction: a zone started far
// from its factor (10 for 0.5) moves by half its factor while the others
// take their whole changes, which that move cannot justify, and the
// summed squares rise, or the step is taken for one that raises them. A
// factor on its bound whose change points outward is held there (its
// change 0), and the others keep their direction among themselves.
void applyStep(GaussNewton& g) {
    g.entries.clear();
    auto limitOf = [&](int32_t p, double step) {
        const Parameter& q = g.at(p);
        const float f = g.factor(q, 1), lo = g.factor(q, 2), hi = g.factor(q, 3);
        return step > 0.0 ? static_cast<double>(std::min(hi - f, 0.5f * f))
                          : static_cast<double>(std::max(lo - f, -0.5f * f));
    };
    double shorten = 1.0;
    for (int32_t p = 1; p <= g.np; ++p) {
        const double step = g.x[static_cast<size_t>(p - 1)];
        if (step == 0.0) continue;
        const double limit = limitOf(p, step);
        if (limit != 0.0 && std::fabs(step) > std::fabs(limit)) shorten = std::min(shorten, limit / step);
    }
    for (int32_t p = 1; p <= g.np; ++p) {
        double& step = g.x[static_cast<size_t>(p - 1)];
        if (step == 0.0) continue;
        const Parameter& q = g.at(p);
        float& factor = g.factor(q, 1);
        const float f = factor;
        const double limit = limitOf(p, step);
        step *= shorten;
        step = step > 0.0 ? std::min(step, limit) : std::max(step, limit);
        factor = static_cast<float>(static_cast<double>(f) + step);
        g.entries.push_back(PIDENTDATA::trimmedLabel(q.kind, q.zone) + EDIT::F(f, 10, 3) + " -->" +
                            EDIT::F(factor, 10, 3));
    }
}

// The change of the summed squares that a step predicts: the first order
// of the same linearisation that gives the Gauss-Newton step, sum of
// -2 b(p) x(p) (the derivative of the summed squares by the factor of p is
// -2 b(p)). The secants of the sensitivity runs, (SS(p) - SS(B)) / incr(p),
// are no measure of it near the optimum: within half an initial step of it
// their sign is that of the curvature, and a step that lowers the summed
// squares would be taken for one that raises them. The tests can switch to
// the secants (IDENTIFICATION_RUN.secantPrediction) to show it on the
// two-zone identification of tests/regression/identification_test.cpp.
float predictedChange(const GaussNewton& g) {
    const bool secants = IDENTIFICATION_RUN.secantPrediction;
    float change = 0.0f;
    for (int32_t p = 1; p <= g.np; ++p) {
        const Parameter& q = g.at(p);
        const double step = g.x[static_cast<size_t>(p - 1)];
        if (q.increment == 0.0f || step == 0.0) continue;
        change += secants ? static_cast<float>((q.ss - q.ssBase) / q.increment) * static_cast<float>(step)
                          : static_cast<float>(-2.0 * g.rhs[static_cast<size_t>(p - 1)] * step);
    }
    return change;
}

// 13. The gradient step: along the falling summed squares of the sensitive
// parameters, of the length that minimises them along that direction, at
// least 10 epsp. It replaces the Gauss-Newton step in x.
void gradientStep(GaussNewton& g) {
    const int32_t np = g.np, ng = g.ng, nt = g.nt, B = g.B;
    std::vector<double> dir(static_cast<size_t>(np), 0.0);
    double norm = 0.0;
    for (int32_t p = 1; p <= np; ++p) {
        const Parameter& q = g.at(p);
        if (q.increment != 0.0f && std::fabs(q.sensitivity) > g.thr)
            dir[static_cast<size_t>(p - 1)] = -(q.ss - q.ssBase) / q.increment;
        norm += dir[static_cast<size_t>(p - 1)] * dir[static_cast<size_t>(p - 1)];
    }
    norm = std::sqrt(norm);
    double K = 0.0, L = 0.0;
    for (int32_t p = 1; p <= np; ++p) {
        double& gp = dir[static_cast<size_t>(p - 1)];
        gp = norm > 0.0 ? gp / norm : 0.0;
        if (g.at(p).increment == 0.0f || gp == 0.0) continue;
        for (int32_t t = 1; t <= nt; ++t)
            for (int32_t j = 1; j <= ng; ++j) {
                const double up = g.u(p, j, t);
                K += gp * static_cast<double>(g.d(B, j, t)) * up;
                L += (up * gp) * (up * gp);
            }
        g.forPairs(p, [&](int32_t j, int32_t m, int32_t t) {
            const double up = g.pairU(p, j, m, t);
            K += gp * static_cast<double>(g.d(B, j, t) - g.d(B, m, t)) * up;
            L += (up * gp) * (up * gp);
        });
    }
    const double alpha = std::max(static_cast<double>(10.0f * g.epsp), L > 0.0 ? K / L : 0.0);
    for (int32_t p = 1; p <= np; ++p) g.x[static_cast<size_t>(p - 1)] = alpha * dir[static_cast<size_t>(p - 1)];
}

// 12. - 13. The limited Gauss-Newton step when it predicts a fall of the
// summed squares, else the gradient step from the factors as they were.
bool takeStep(GaussNewton& g, int32_t& status) {
    auto& run = IDENTIFICATION_RUN;
    applyStep(g);
    const float change = predictedChange(g);
    if (change < 0.0f) {
        run.predictedChange = change;
        report(30, g.entries, status);
        return status == 0;
    }
    gradientStep(g);
    run.predictedChange = predictedChange(g);
    MEMRDR(MEMNR(ARR::geofakto), g.fakto, status);
    if (status != 0) return false;
    applyStep(g);
    report(31, g.entries, status);
    return status == 0;
}

// 14. - 16. Every applied change within epsp ends the iteration, unless a
// sensitivity run of the iteration that counted the base run's readings
// found a lower objective than the base run: then the base run's factors are no optimum, however short the step
// from them (a fit started 8 % below its factor, whose step to it was
// shorter than epsp, stopped at its start), and the step is taken and the
// iteration goes on. The new factors, the step and the history after it.
bool finishStep(GaussNewton& g, int32_t h, int32_t& status) {
    auto& run = IDENTIFICATION_RUN;
    const bool shortStep = std::all_of(g.x.begin(), g.x.end(), [&](double s) { return std::fabs(s) <= g.epsp; });
    const bool beaten = std::any_of(g.P.begin(), g.P.end(), [&](const Parameter& q) {
        return q.increment != 0.0f && !q.unseen && q.same && q.ss < g.ssB;
    });
    run.stop = shortStep && !beaten ? -1 : 0;
    if (run.stop == -1) {
        CatValues v;
        v.r(g.epsp);
        CATMESS("PIDENT", 50, v, status);
        if (status != 0) return false;
    }
    MEMWTR(MEMNR(ARR::geofakto), g.fakto, status);
    if (status != 0) return false;
    int32_t rgn = MEMNR(ARR::pidrgn);
    if (rgn == 0) MEMDEF(ARR::pidrgn, MEMORYMOD::kDouble, 8, g.np, 0, 0, 0, rgn, status);
    if (status == 0) MEMWTD(rgn, std::span<const double>(g.x.data(), g.x.size()), status);
    if (status != 0) return false;
    recordHistory(h + 1, g.P, g.fakto, g.c.nz);
    return true;
}

// The step's arrays: the gradient partners, the deviations, the sensitivity
// increments and the zone factors, and the normal equations from the work
// area.
bool takeArrays(GaussNewton& g, MEMORYMOD::Binding& bind, std::span<const float>& steps, int32_t& status) {
    g.partners = bind.view<const int32_t>(ARR::pivkop);
    g.piddh = bind.view<const float>(ARR::piddh);
    steps = bind.view<const float>(ARR::piddf);
    if (!bind.ok()) return false;
    const size_t deviations = static_cast<size_t>(g.ng) * static_cast<size_t>(g.nt) * static_cast<size_t>(g.B);
    if (g.np < 1 || g.partners.size() < static_cast<size_t>(g.ng) || g.piddh.size() < deviations ||
        steps.size() < static_cast<size_t>(g.np) * static_cast<size_t>(g.np)) {
        PIDENTDATA::wrongShape(status);
        return false;
    }
    if (!allocate(g.fakto, static_cast<size_t>(std::max<int64_t>(elementCount(ARR::geofakto), 1)), 0.0f,
                  "the zone factors", status))
        return false;
    MEMRDR(MEMNR(ARR::geofakto), g.fakto, status);
    if (status != 0) return false;
    if (g.fakto.size() < static_cast<size_t>(std::max(g.c.nz, 1)) * 27) {
        PIDENTDATA::wrongShape(status);
        return false;
    }
    g.A = chunk<double>(int64_t{g.np} * g.np);
    g.x = chunk<double>(g.np);
    return PIDENTDATA::enoughSpace(status);
}

}  // namespace

void PIDGNW(bool userUnattended, int32_t& status) {
    status = 0;
    GaussNewton g;
    g.c = PIDENTDATA::counts();
    g.np = g.c.np, g.ng = g.c.ng, g.nt = g.c.nt, g.B = g.np + 1;
    g.heads = RUN.control.calculationKind == 2;
    g.epsg = RUN.control.epsg, g.epsp = RUN.control.epsp;
    const int32_t h = IDENTIFICATION.iterations;
    auto& run = IDENTIFICATION_RUN;

    const bool ok = inBlock("pidgnw", status, [&]() {
        MEMORYMOD::Binding bind(status);
        std::span<const float> steps;
        if (!takeArrays(g, bind, steps, status)) return false;
        takeIncrements(g, steps);
        compareRuns(g);
        if (!checkReaction(g, status)) return false;
        normalEquations(g);
        freeParameters(g);
        if (!listResults(g, userUnattended, status)) return false;
        // 7. - 8. No reaction, or nothing that could move.
        if (run.stop == -1) return true;
        if (g.imax == 0) {
            CATMESS("PIDENT", 80, CatValues{}, status);
            if (status != 0) return false;
            run.stop = -1;
            return true;
        }
        leaveOutInsensitive(g, h);
        // 11. The solution.
        if (!solveOffTheBounds(g, status)) return false;
        return takeStep(g, status) && finishStep(g, h, status);
    });
    if (!ok) {
        if (status == 0) status = 4;
        CATERR("pidgnw");
    }
}

