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
#include <algorithm>
#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "engine/solver/crout.h"
#include "foundation/tables/editfields.h"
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
    double ss = 0.0;         // SS(p): summed squares of its sensitivity run
    float sensitivity = 0.0f;
    bool free = false;       // it can move towards a better objective
    bool chosen = false;     // taken into the iteration history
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

}  // namespace

void PIDGNW(bool userUnattended, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("pidgnw"); };
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    const int32_t np = c.np, ng = c.ng, nt = c.nt, B = np + 1;
    const bool heads = RUN.control.calculationKind == 2;
    const float epsg = RUN.control.epsg, epsp = RUN.control.epsp;
    const int32_t h = IDENTIFICATION.iterations;
    auto& run = IDENTIFICATION_RUN;

    const bool ok = inBlock("pidgnw", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto partners = bind.view<const int32_t>(ARR::pivkop);
        auto piddh = bind.view<const float>(ARR::piddh);
        auto steps = bind.view<const float>(ARR::piddf);
        if (!bind.ok()) return false;
        const size_t deviations = static_cast<size_t>(ng) * static_cast<size_t>(nt) * static_cast<size_t>(B);
        if (np < 1 || partners.size() < static_cast<size_t>(ng) || piddh.size() < deviations ||
            steps.size() < static_cast<size_t>(np) * static_cast<size_t>(np)) {
            PIDENTDATA::wrongShape(status);
            return false;
        }
        std::vector<float> fakto;
        if (!allocate(fakto, static_cast<size_t>(std::max<int64_t>(elementCount(ARR::geofakto), 1)), 0.0f,
                      "the zone factors", status))
            return false;
        MEMRDR(MEMNR(ARR::geofakto), fakto, status);
        if (status != 0) return false;
        if (fakto.size() < static_cast<size_t>(std::max(c.nz, 1)) * 27) {
            PIDENTDATA::wrongShape(status);
            return false;
        }
        // The normal matrix and the right-hand side from the work area.
        auto A = chunk<double>(int64_t{np} * np);
        auto x = chunk<double>(np);
        if (!PIDENTDATA::enoughSpace(status)) return false;

        // 1. The increments of the sensitivity runs.
        std::vector<Parameter> P(static_cast<size_t>(np));
        for (int32_t p = 1; p <= np; ++p) {
            Parameter& q = P[static_cast<size_t>(p - 1)];
            PIDENTDATA::kindAndZone(p, q.kind, q.zone);
            q.increment = steps[static_cast<size_t>(p - 1) * static_cast<size_t>(np) + static_cast<size_t>(p - 1)];
            if (static_cast<size_t>(p) <= ZONES.values.size()) ZONES.values[static_cast<size_t>(p - 1)] = q.increment;
        }
        auto d = [&](int32_t s, int32_t j, int32_t t) { return piddh[PIDENTDATA::deviationAt(c, j, t, s)]; };
        // Calls f(j, m, t) for every gradient pair and time at which run s
        // measured both points.
        auto forPairs = [&](int32_t s, auto f) {
            if (!heads) return;
            for (int32_t j = 1; j <= ng; ++j) {
                const int32_t m = partners[static_cast<size_t>(j - 1)];
                if (m < 1 || m > ng) continue;
                for (int32_t t = 1; t <= nt; ++t)
                    if (d(s, j, t) != 0.0f && d(s, m, t) != 0.0f) f(j, m, t);
            }
        };

        // 2. The summed squares of every run.
        auto summedSquares = [&](int32_t s) {
            double sum = 0.0;
            for (int32_t t = 1; t <= nt; ++t)
                for (int32_t j = 1; j <= ng; ++j) {
                    const float v = d(s, j, t);
                    if (v > kMissing) sum += static_cast<double>(v * v);
                }
            forPairs(s, [&](int32_t j, int32_t m, int32_t t) {
                const float e = d(s, j, t) - d(s, m, t);
                sum += static_cast<double>(e * e);
            });
            return sum;
        };
        const double ssB = summedSquares(B);
        for (int32_t p = 1; p <= np; ++p) P[static_cast<size_t>(p - 1)].ss = summedSquares(p);

        // 3. Does the objective still react? Every sensitivity run counts.
        const float sigma = static_cast<float>(std::sqrt(ssB / PIDENTDATA::divisorOf(run.measuredValues)));
        double reaction = 0.0;
        for (const Parameter& q : P) reaction = std::max(reaction, std::fabs(q.ss - ssB));
        const float deltaSS = static_cast<float>(reaction);
        const float threshold = epsg / 10.0f;
        if (deltaSS > threshold) {
            run.stop = 0;
        } else {
            CatValues v;
            v.r(deltaSS);
            CATMESS("PIDENT", PIDENTDATA::unitVariant(70, 71), v, status);
            if (status != 0) return false;
            run.stop = -1;
        }

        // 4. The normal equations, the upper triangle summed and mirrored.
        auto u = [&](int32_t p, int32_t j, int32_t t) {
            return (d(B, j, t) - d(p, j, t)) / P[static_cast<size_t>(p - 1)].increment;
        };
        auto pairU = [&](int32_t p, int32_t j, int32_t m, int32_t t) {
            const float eB = d(B, j, t) - d(B, m, t), eP = d(p, j, t) - d(p, m, t);
            return (eB - eP) / P[static_cast<size_t>(p - 1)].increment;
        };
        auto a = [&](int32_t p, int32_t q) -> double& {
            return A[static_cast<size_t>(q - 1) * static_cast<size_t>(np) + static_cast<size_t>(p - 1)];
        };
        for (int32_t p = 1; p <= np; ++p) {
            const bool made = P[static_cast<size_t>(p - 1)].increment != 0.0f;
            for (int32_t q = p; q <= np; ++q) {
                double sum = 0.0;
                if (!made) {
                    sum = p == q ? 1.0 : 0.0;
                } else if (P[static_cast<size_t>(q - 1)].increment != 0.0f) {
                    for (int32_t t = 1; t <= nt; ++t)
                        for (int32_t j = 1; j <= ng; ++j) sum += static_cast<double>(u(p, j, t) * u(q, j, t));
                    forPairs(p, [&](int32_t j, int32_t m, int32_t t) {
                        sum += static_cast<double>(pairU(p, j, m, t) * pairU(q, j, m, t));
                    });
                }
                a(p, q) = sum;
                a(q, p) = sum;
            }
            double rhs = 0.0;
            if (made) {
                for (int32_t t = 1; t <= nt; ++t)
                    for (int32_t j = 1; j <= ng; ++j) rhs += static_cast<double>(d(B, j, t) * u(p, j, t));
                forPairs(p, [&](int32_t j, int32_t m, int32_t t) {
                    const float eB = d(B, j, t) - d(B, m, t);
                    rhs += static_cast<double>(eB * pairU(p, j, m, t));
                });
            }
            x[static_cast<size_t>(p - 1)] = rhs;
        }

        // 5. Sensitivities and the parameters free to move: a parameter
        // without a right-hand side is fixed, and so is one that sits at the
        // bound towards which the summed squares fall.
        for (int32_t p = 1; p <= np; ++p) {
            Parameter& q = P[static_cast<size_t>(p - 1)];
            const double b = x[static_cast<size_t>(p - 1)];
            const float f = fakto[PIDENTDATA::factorAt(c.nz, q.zone, q.kind, 1)];
            const float lo = fakto[PIDENTDATA::factorAt(c.nz, q.zone, q.kind, 2)];
            const float hi = fakto[PIDENTDATA::factorAt(c.nz, q.zone, q.kind, 3)];
            if (b == 0.0 || ssB <= 0.0) {
                q.sensitivity = 0.0f;
                q.free = false;
                continue;
            }
            q.sensitivity = static_cast<float>(static_cast<double>(sigma) * b / ssB);
            const float g = static_cast<float>(-(q.ss - ssB) / q.increment);
            q.free = (g > 0.0f && hi > f) || (g <= 0.0f && f > lo);
        }
        int32_t imax = 0;
        float smax = 0.0f;
        for (int32_t p = 1; p <= np; ++p) {
            const Parameter& q = P[static_cast<size_t>(p - 1)];
            if (q.free && std::fabs(q.sensitivity) > smax) {
                smax = std::fabs(q.sensitivity);
                imax = p;
            }
        }

        // 6. The results listing of the iteration, with the user's
        // unattended mode.
        {
            std::vector<float> sensitivities(static_cast<size_t>(np));
            for (int32_t p = 1; p <= np; ++p)
                sensitivities[static_cast<size_t>(p - 1)] = P[static_cast<size_t>(p - 1)].sensitivity;
            RUN.unattended = userUnattended;
            PIDRESU(sensitivities, fakto, status);
            RUN.unattended = true;
            if (status != 0) return false;
        }

        // 7. - 8. No reaction, or nothing that could move.
        if (run.stop == -1) return true;
        if (imax == 0) {
            CATMESS("PIDENT", 80, CatValues{}, status);
            if (status != 0) return false;
            run.stop = -1;
            return true;
        }

        // 9. - 10. The history before the step; the parameters left out of
        // the Gauss-Newton system. The right-hand side of all of them is
        // kept for the predicted change.
        const std::vector<double> rhs(x.begin(), x.end());
        const float thr = 0.25f * smax;
        recordHistory(h, P, fakto, c.nz);
        for (int32_t p = 1; p <= np; ++p) {
            const Parameter& q = P[static_cast<size_t>(p - 1)];
            if (q.free && std::fabs(q.sensitivity) >= thr) continue;
            for (int32_t k = 1; k <= np; ++k) {
                a(p, k) = 0.0;
                a(k, p) = 0.0;
            }
            a(p, p) = 1.0;
            x[static_cast<size_t>(p - 1)] = 0.0;
        }

        // 11. The solution.
        CROUT(A, x, np, status);
        if (status != 0) return false;

        // 12. The limited step and the change it predicts.
        std::vector<std::string> entries;
        auto apply = [&]() {
            entries.clear();
            for (int32_t p = 1; p <= np; ++p) {
                double& step = x[static_cast<size_t>(p - 1)];
                if (step == 0.0) continue;
                const Parameter& q = P[static_cast<size_t>(p - 1)];
                float& factor = fakto[PIDENTDATA::factorAt(c.nz, q.zone, q.kind, 1)];
                const float lo = fakto[PIDENTDATA::factorAt(c.nz, q.zone, q.kind, 2)];
                const float hi = fakto[PIDENTDATA::factorAt(c.nz, q.zone, q.kind, 3)];
                const float f = factor;
                if (step > 0.0)
                    step = std::min(step, static_cast<double>(std::min(hi - f, 0.5f * f)));
                else
                    step = std::max(step, static_cast<double>(std::max(lo - f, -0.5f * f)));
                factor = static_cast<float>(static_cast<double>(f) + step);
                entries.push_back(PIDENTDATA::trimmedLabel(q.kind, q.zone) + EDIT::F(f, 10, 3) + " -->" +
                                  EDIT::F(factor, 10, 3));
            }
        };
        // The change of the summed squares that a step predicts: the first
        // order of the same linearisation that gives the Gauss-Newton step,
        // sum of -2 b(p) x(p) (the derivative of the summed squares by the
        // factor of p is -2 b(p)). The secants of the sensitivity runs,
        // (SS(p) - SS(B)) / incr(p), are no measure of it near the optimum:
        // within half an initial step of it their sign is that of the
        // curvature, and a step that lowers the summed squares would be
        // taken for one that raises them. The tests can switch to the
        // secants (IDENTIFICATION_RUN.secantPrediction) to show it on the
        // two-zone identification of tests/regression/identification_test.cpp.
        const bool secants = IDENTIFICATION_RUN.secantPrediction;
        auto predicted = [&]() {
            float change = 0.0f;
            for (int32_t p = 1; p <= np; ++p) {
                const Parameter& q = P[static_cast<size_t>(p - 1)];
                const double step = x[static_cast<size_t>(p - 1)];
                if (q.increment == 0.0f || step == 0.0) continue;
                change += secants ? static_cast<float>((q.ss - ssB) / q.increment) * static_cast<float>(step)
                                  : static_cast<float>(-2.0 * rhs[static_cast<size_t>(p - 1)] * step);
            }
            return change;
        };
        apply();
        const float change = predicted();
        if (change < 0.0f) {
            run.predictedChange = change;
            report(30, entries, status);
            if (status != 0) return false;
        } else {
            // 13. The gradient step: along the falling summed squares of the
            // sensitive parameters, of the length that minimises them along
            // that direction, at least 10 epsp.
            std::vector<double> g(static_cast<size_t>(np), 0.0);
            double norm = 0.0;
            for (int32_t p = 1; p <= np; ++p) {
                const Parameter& q = P[static_cast<size_t>(p - 1)];
                if (q.increment != 0.0f && std::fabs(q.sensitivity) > thr)
                    g[static_cast<size_t>(p - 1)] = -(q.ss - ssB) / q.increment;
                norm += g[static_cast<size_t>(p - 1)] * g[static_cast<size_t>(p - 1)];
            }
            norm = std::sqrt(norm);
            double K = 0.0, L = 0.0;
            for (int32_t p = 1; p <= np; ++p) {
                double& gp = g[static_cast<size_t>(p - 1)];
                gp = norm > 0.0 ? gp / norm : 0.0;
                if (P[static_cast<size_t>(p - 1)].increment == 0.0f || gp == 0.0) continue;
                for (int32_t t = 1; t <= nt; ++t)
                    for (int32_t j = 1; j <= ng; ++j) {
                        const double up = u(p, j, t);
                        K += gp * static_cast<double>(d(B, j, t)) * up;
                        L += (up * gp) * (up * gp);
                    }
                forPairs(p, [&](int32_t j, int32_t m, int32_t t) {
                    const double up = pairU(p, j, m, t);
                    K += gp * static_cast<double>(d(B, j, t) - d(B, m, t)) * up;
                    L += (up * gp) * (up * gp);
                });
            }
            const double alpha = std::max(static_cast<double>(10.0f * epsp), L > 0.0 ? K / L : 0.0);
            for (int32_t p = 1; p <= np; ++p) x[static_cast<size_t>(p - 1)] = alpha * g[static_cast<size_t>(p - 1)];
            run.predictedChange = predicted();
            MEMRDR(MEMNR(ARR::geofakto), fakto, status);
            if (status != 0) return false;
            apply();
            report(31, entries, status);
            if (status != 0) return false;
        }

        // 14. Every applied change within epsp ends the iteration.
        run.stop = std::all_of(x.begin(), x.end(), [&](double s) { return std::fabs(s) <= epsp; }) ? -1 : 0;
        if (run.stop == -1) {
            CatValues v;
            v.r(epsp);
            CATMESS("PIDENT", 50, v, status);
            if (status != 0) return false;
        }

        // 15. - 16. The new factors, the step and the history after it.
        MEMWTR(MEMNR(ARR::geofakto), fakto, status);
        if (status != 0) return false;
        int32_t rgn = MEMNR(ARR::pidrgn);
        if (rgn == 0) MEMDEF(ARR::pidrgn, MEMORYMOD::kDouble, 8, np, 0, 0, 0, rgn, status);
        if (status == 0) MEMWTD(rgn, std::span<const double>(x.data(), x.size()), status);
        if (status != 0) return false;
        recordHistory(h + 1, P, fakto, c.nz);
        return true;
    });
    if (!ok) {
        if (status == 0) status = 4;
        fail();
    }
}
