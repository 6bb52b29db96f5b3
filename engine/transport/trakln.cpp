// Solution sub-step of one component: the explicit, mass-based update.
// Every active volume starts from the mass it holds (dissolved plus
// sorbed) after decay and the exchange with its stagnant store, receives
// its sources, sinks and boundary fluxes, exchanges advective and
// dispersive mass with its neighbours, and its new concentration is that
// mass divided by its retarded water volume at the end of the sub-step; a
// non-linear isotherm then splits the mass between water and solid again,
// and boundaries of prescribed or limited concentration are enforced last.
// Every mass that crosses the boundary of the transport section is booked
// into the balance accumulators.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "engine/input/migdata.h"
#include "foundation/base/runsettings.h"
#include "engine/flow/subrun_flow.h"
#include "transport_kernels.h"

namespace TRANSPORT {

namespace {

// Boundary kinds of a volume for the component.
enum : uint8_t { kNoBoundary = 0, kPrescribed = 1, kInflow = 2, kOutflow = 3 };

// The record of a volume without isotherm.
constexpr float kNoRecord[kIsothermWords] = {};

// The slope of the isotherm at the boundary concentration cb: the
// retardation that water of that concentration has in the volume.
float boundaryRetardation(std::span<const float, kIsothermWords> record, float cb, float n, float ns, bool wet) {
    const float K = record[kSorption], p = record[kExponent], b = record[kLangmuir];
    float slope = 0.0f;
    if (record[kKind] <= 1.0f) {
        const float d = b * cb + 1.0f;
        if (std::fabs(p - 1.0f) < 1e-5f) {
            slope = K / d;
        } else {
            const float c = p <= 1.0f ? std::max(cb, 1e-10f) : cb;
            slope = K * std::pow(c, p - 1.0f) / d;
        }
        if (!(d > 0.0f)) slope = 0.0f;
    } else {
        const float u = p * (cb - b);
        slope = K * p / (3.14159f * (1.0f + u * u));
    }
    float R = 1.0f;
    if (wet) {
        if (n > 0.0f) R = 1.0f + slope * (1.0f - n) / n;
    } else if (!MIGDATA::transportPorosity && ns > 0.0f) {
        R = 1.0f + slope * (1.0f - n) / ns;
    }
    return std::isfinite(R) && R > 0.0f ? R : 1.0f;
}

// The isotherm record of a volume among the records of the component
// (false when it has none).
bool isothermOf(const SolutionArrays& a, size_t i, std::span<const float, kIsothermWords>& record) {
    if (a.paviso.empty() || a.isotherms.empty()) return false;
    const int32_t r = a.paviso[i];
    if (r < 1 || static_cast<size_t>(r) * kIsothermWords > a.isotherms.size()) return false;
    record = a.isotherms.subspan(static_cast<size_t>(r - 1) * kIsothermWords).first<kIsothermWords>();
    return true;
}

// One solution sub-step of one component: its arrays, the sub-step and the
// balance it books into, and the steps over them.
struct ComponentStep {
    const SolutionArrays& a;
    const double ts, dt;
    const int32_t k;
    const bool linear;
    int32_t& status;
    const size_t n = a.active.size();
    const size_t K = a.sovrat.size();
    const size_t kk = static_cast<size_t>(k - 1);
    Accumulators& acc = TRANSPORT_STATE.balance;
    const double t0 = intervalStart(), t1 = intervalEnd();
    const double DT = t1 - t0;
    const double alpha0 = (ts - t0) / DT, alpha1 = (ts + dt - t0) / DT;
    const bool chemistry = RUN.control.transport.phreeqcTable && !a.summed.empty();
    std::span<const double> C = a.concentration;
    std::span<double> Cn = a.newConcentration, M = a.mass, v = a.retardedVolume;
    std::span<float> Rn = a.newRetardation;
    double lowNew = 1e38, highNew = 0.0, lowOld = 1e38, highOld = 0.0;

    double startVolume(size_t i) const {
        const double vo = std::fabs(a.sovvol[i]), vn = std::fabs(a.sovvol[n + i]);
        return vo + (vn - vo) * alpha0;
    }
    double endVolume(size_t i) const {
        const double vo = std::fabs(a.sovvol[i]), vn = std::fabs(a.sovvol[n + i]);
        return vo + (vn - vo) * alpha1;
    }
    // 0-based volume of a record that acts on this component, n when none.
    size_t recordVolume(const MigrationRecord& r) const {
        if (r.condition == 0 || r.volume < 1 || static_cast<size_t>(r.volume) > n) return n;
        const size_t i = static_cast<size_t>(r.volume - 1);
        return a.active[i] != 0 && r.concentration[kk] >= 0.0 ? i : n;
    }
    // The kinds are 0 but at the volumes of the records, which are cleared
    // again on every way out.
    void clearKinds() const {
        for (const MigrationRecord& r : a.records)
            if (r.volume >= 1 && static_cast<size_t>(r.volume) <= n) a.kinds[static_cast<size_t>(r.volume - 1)] = 0;
    }
    // The part of its mass that first-order decay of the rate lambda takes
    // over the sub-step: 1 - exp(-lambda dt), exact however long the
    // sub-step (lambda dt alone took twice the mass over a sub-step of a
    // half-life, and all of it over one of 1 / lambda).
    double decayedFraction(double lambda) const { return std::clamp(-std::expm1(-lambda * dt), 0.0, 1.0); }
    // The part of the retarded mass R c of active volume i that decays over
    // the sub-step. Where the second rate of its pair is set the sorbed
    // solute decays with the dissolved, d(R c)/dt = -lambda R c; where it is
    // 0 only the dissolved solute decays while the sorbed stays in
    // equilibrium with it, d(R c)/dt = -lambda c, so that the retarded mass
    // falls at lambda / R (the part lambda dt / R of a short sub-step).
    double retardedDecayedFraction(size_t i) const {
        const double lambda = a.ratePairs[2 * i], second = a.ratePairs[2 * i + 1];
        const double R = a.retardation[i];
        return decayedFraction(second != 0.0 || !(R > 0.0) ? lambda : lambda / R);
    }
    // The mass that decays in active volume i over the sub-step.
    double decayedMass(size_t i) const {
        if (a.ratePairs[2 * i] == 0.0) return 0.0;
        return static_cast<double>(a.retardation[i]) * retardedDecayedFraction(i) * C[i] * startVolume(i);
    }

    void kinds();
    double stagnantExchange(size_t i, double R, double kept);
    void startMass();
    bool boundaryFluxes();
    void advection();
    double crossTerm(size_t l, size_t ii, size_t jj) const;
    void dispersion();
    void settle(size_t i);
    bool newConcentration(size_t i, int32_t& failedVolume);
    void prescribed(size_t i, std::span<const float, kIsothermWords> record, bool isotherm, bool wet,
                    double volumeEnd);
    void limited(size_t i, uint8_t kind);
};

// 1. - 2. Boundary kinds.
void ComponentStep::kinds() {
    for (const MigrationRecord& r : a.records) {
        const size_t i = recordVolume(r);
        if (i == n) continue;
        a.kinds[i] = r.value == 0.0 ? kPrescribed : (r.value > 0.0 ? kInflow : kOutflow);
    }
}

// The mass that the stagnant store of volume i gives (or takes, negative)
// over the sub-step, kept the fraction of its mass that does not decay: a
// falling table leaves ns x the fall of the volume's water in the drained
// part, a rising one takes it up again.
double ComponentStep::stagnantExchange(size_t i, double R, double kept) {
    double m = 0.0;
    double& h = a.sovvols[i];
    double& Cs = a.stagnant[i];
    const double dh = a.sovvols[n + i];
    if (i < a.filledPorosity.size()) {
        // With the transport porosity nt the volume's water moves by nt x
        // the change of its saturated height, while the flow fills or
        // drains ne x it: the difference is the volume's own water, at its
        // concentration (decayed as the volume's where it rises), so that a
        // uniform concentration stays uniform whichever of the two is the
        // larger.
        const double share = (static_cast<double>(a.totalPorosity[i]) - a.filledPorosity[i]) * a.widthX[i] *
                             a.widthY[i];
        const double d = dh * dt / DT;
        m = share * R * C[i] * d * (d > 0.0 ? kept : 1.0);
        acc.stagnant[kk] -= m;
        return m;
    }
    const double area = static_cast<double>(a.stagnantPorosity[i]) * a.widthX[i] * a.widthY[i];
    if (dh > 0.0) {
        // Rising water takes up what the drained part held back.
        const double d = dh * dt / DT;
        Cs *= kept;
        if (h > d) {
            h -= d;
            m = area * R * Cs * d;
        } else {
            // Above what the drained part held back (as above the water
            // table of the run's start) the storage porosity's water that
            // the table fills is the volume's own, at its concentration: the
            // flow fills ne x the rise, the volume's water grows by ns x it
            // besides.
            m = area * R * (Cs * h + kept * C[i] * (d - h));
            h = 0.0;
            Cs = 0.0;
        }
    } else if (dh < 0.0) {
        // Falling water leaves part of its mass in the drained part.
        const double d = -dh * dt / DT;
        m = -area * R * C[i] * d;
        Cs = (kept * Cs * h + C[i] * d) / (h + d);
        h += d;
    } else {
        Cs *= kept;
    }
    acc.stagnant[kk] -= m;
    return m;
}

// 5. - 6. The retarded water volume at the end of the sub-step, and the
// start mass: the stagnant store, decay, sources and sinks.
void ComponentStep::startMass() {
    for (size_t i = 0; i < n; ++i) {
        if (!linear) Rn[i] = a.retardation[i];
        if (a.active[i] == 0) {
            v[i] = 0.0;
            continue;
        }
        const double R = a.retardation[i];
        v[i] = R * endVolume(i);
        const double lambda = a.ratePairs[2 * i];
        // Decay over the sub-step removes the part retardedDecayedFraction
        // of the retarded mass, of the stagnant store's as of the water's.
        const double kept = lambda != 0.0 ? 1.0 - retardedDecayedFraction(i) : 1.0;
        double m = 0.0;
        if (a.store && (a.sovvols[n + i] != 0.0 || lambda != 0.0)) m = stagnantExchange(i, R, kept);
        // The decayed mass is booked with the new concentration (step 10).
        const double stored = C[i] * startVolume(i);
        M[i] = m + R * stored - decayedMass(i);
        const double q = a.inflow[i], u = a.outflow[i];
        if (q > 0.0 || u != 0.0) {
            const double e = dt * (q + C[i] * u);
            M[i] += e;
            (u < 0.0 ? acc.sinks : acc.sources)[kk] += e;
        }
    }
}

// 7. Boundary fluxes; false (after message TRANS 65) where an outflow would
// take more than the volume holds.
bool ComponentStep::boundaryFluxes() {
    for (MigrationRecord& r : a.records) {
        const size_t i = recordVolume(r);
        if (i == n) continue;
        const double conc = r.concentration[kk];
        if (a.kinds[i] == kInflow) {
            if (r.upperFlow == 0.0 || C[i] <= 1.05 * r.upperFlow) {
                const double e = r.value * dt * conc;
                M[i] += e;
                acc.sources[kk] += e;
                r.second[kk] += e / DT;
            }
        } else if (a.kinds[i] == kOutflow && C[i] > 0.95 * r.lowerFlow) {
            const double e = r.value * dt * conc;
            if (M[i] + e < 0.0) {
                CatValues values;
                volumePlace(values.a(boundaryName(r.condition), 16), static_cast<int32_t>(i + 1));
                CATMESS("TRANS", 65, values, status);
                if (status == 0) status = 4;
                return false;
            }
            M[i] += e;
            acc.sinks[kk] += e;
            r.second[kk] += e / DT;
        }
    }
    return true;
}

// 8. Advection. The fluxes use the start concentrations only. A volume
// gives what its couplings carry out of it where its mass, with all it
// receives in the sub-step, covers it; where it does not, its transfers out
// are dropped, the last first, until it does, and the volumes they fed are
// checked again, so that no mass is left negative whatever the order of the
// couplings. (Taken one by one in that order, a transfer was checked
// against the mass its volume held at that moment: against the flow of the
// numbering a volume gave before it had received, so that a strip flushed
// with clean water against the numbering kept up to 1.2e-3 kg/m3 of its 25 kg/m3
// next to a held volume after eight renewals of its water, where along the
// numbering, and by hand, it holds none.) A volume whose transfers exceed
// its mass by no more than the rounding of the flow and the sub-step gives
// the mass it holds: a sub-step as long as its stability bound carries its
// whole water out of it, and where nothing comes in (clean water upstream,
// a held volume) the transfer of its whole mass exceeded it in the last
// digits (the cell beyond a volume held at 25 kg/m3 held 3.6 kg/m3 when
// such a transfer was dropped).
void ComponentStep::advection() {
    constexpr double kRounding = 1e-5;
    const CouplingTable& table = *a.couplings;
    const bool upwind = table.chain.beyond.empty();
    const double* c = C.data();
    std::vector<double> F(K, 0.0), out(n, 0.0);
    for (size_t l = 0; l < K; ++l) {
        const size_t ii = static_cast<size_t>(table.owner[l] - 1), jj = static_cast<size_t>(table.neighbour[l] - 1);
        const float Q = a.sovrat[l];
        if (Q == 0.0f) continue;  // no flow, nothing carried
        const bool own = a.active[ii] != 0, other = a.active[jj] != 0;
        if (own && other) {
            const double w = upwind ? (Q >= 0.0f ? 1.0 : 0.0) : chainWeight(table.chain, l, Q, c, ii, jj);
            F[l] = Q * dt * (w * c[ii] + (1.0 - w) * c[jj]);
            M[ii] -= F[l];
            M[jj] += F[l];
            out[F[l] > 0.0 ? ii : jj] += std::fabs(F[l]);
        } else if (own && Q > 0.0f) {
            // Out of the section: the volume's water takes its mass along.
            const double e = dt * c[ii] * Q;
            M[ii] -= e;
            acc.leaving[kk] += e;
        } else if (!own && other && Q < 0.0f) {
            // The same for water that leaves the section through a coupling
            // owned by a volume outside it.
            const double e = -dt * c[jj] * Q;
            M[jj] -= e;
            acc.leaving[kk] += e;
        }
    }
    for (bool dropped = true; dropped;) {
        dropped = false;
        for (size_t l = K; l-- > 0;) {
            if (F[l] == 0.0) continue;
            const size_t ii = static_cast<size_t>(table.owner[l] - 1), jj = static_cast<size_t>(table.neighbour[l] - 1);
            const size_t giver = F[l] > 0.0 ? ii : jj;
            if (M[giver] >= 0.0) continue;
            const double sign = F[l] > 0.0 ? 1.0 : -1.0, whole = std::fabs(F[l]);
            // Short by no more than the rounding: the volume gives what it holds.
            const bool rounding = -M[giver] <= kRounding * out[giver] && -M[giver] < whole;
            const double back = rounding ? -M[giver] : whole;
            M[ii] += sign * back;
            M[jj] -= sign * back;
            F[l] = rounding ? F[l] - sign * back : 0.0;
            if (rounding) M[giver] = 0.0;
            dropped = true;
        }
    }
}

// The cross terms of the dispersion over coupling l from the gradients of
// the face values of C.
double ComponentStep::crossTerm(size_t l, size_t ii, size_t jj) const {
    const CouplingTable& table = *a.couplings;
    const std::span<const double> f = a.faces;
    auto gradient = [&](size_t i, int32_t d) -> double {
        const double w = d == 0 ? a.widthX[i] : (d == 1 ? a.widthY[i] : a.divdz[i]);
        return w > 0.0 ? (f[6 * i + static_cast<size_t>(d)] - f[6 * i + 3 + static_cast<size_t>(d)]) / w : 0.0;
    };
    const int32_t d = table.direction[l];
    const int32_t c1 = d == 0 ? 1 : 0, c2 = d == 2 ? 1 : 2;
    const double Dd1 = a.tradis[static_cast<size_t>(c1) * K + l], Dd2 = a.tradis[static_cast<size_t>(c2) * K + l];
    if (Dd1 == 0.0 && Dd2 == 0.0) return 0.0;
    double area = 0.0;
    if (d == 0) {
        area = static_cast<double>(a.trahmz[l]) * std::min(a.widthY[ii], a.widthY[jj]);
    } else if (d == 1) {
        area = static_cast<double>(a.trahmz[l]) * std::min(a.widthX[ii], a.widthX[jj]);
    } else {
        area = std::min(static_cast<double>(a.widthX[ii]) * a.widthY[ii], static_cast<double>(a.widthX[jj]) * a.widthY[jj]);
    }
    return -0.5 * area * (Dd1 * (gradient(ii, c1) + gradient(jj, c1)) + Dd2 * (gradient(ii, c2) + gradient(jj, c2)));
}

// 9. Dispersion and diffusion: the conductance of the coupling table for
// the difference along the coupling, and the cross terms from the gradients
// of the face values of C. With the geochemistry coupling the summed
// concentration drives it, and each component moves in its share.
void ComponentStep::dispersion() {
    const CouplingTable& table = *a.couplings;
    const double* c = C.data();
    const double D = a.diffusion;
    const double* X = chemistry ? a.summed.data() : c;
    for (size_t l = 0; l < K; ++l) {
        // The table holds no conductance where a volume is inactive (or a
        // vertical coupling lacks contact with the geochemistry coupling).
        const double g = D != 0.0 ? table.dispersion[l] + D * table.diffusion[l] : table.dispersion[l];
        if (g == 0.0 && !a.crossTerms) continue;
        const size_t ii = static_cast<size_t>(table.owner[l] - 1), jj = static_cast<size_t>(table.neighbour[l] - 1);
        double cross = 0.0;
        if (a.crossTerms) {
            if (a.active[ii] == 0 || a.active[jj] == 0) continue;
            if (chemistry && table.direction[l] == 2 && !(a.trahmz[l] > 0.0f)) continue;
            cross = crossTerm(l, ii, jj);
        }
        if (g == 0.0 && cross == 0.0) continue;
        double F = dt * (cross - g * (X[jj] - X[ii]));
        if (chemistry) {
            const double h = F > 0.0 ? X[ii] : X[jj];
            F = h > 0.0 ? F * (F > 0.0 ? c[ii] : c[jj]) / h : 0.0;
        }
        if (F > 0.0 ? F < M[ii] : M[jj] > -F) {
            M[ii] -= F;
            M[jj] += F;
        }
    }
}

// A concentration below 1e-30 becomes 0; the mass that lifting a negative
// one adds is booked as a correction. The extremes of the active volumes.
void ComponentStep::settle(size_t i) {
    if (Cn[i] < 1e-30) {
        if (Cn[i] < 0.0 && a.active[i] != 0 && v[i] > 0.0) acc.sources[kk] -= Cn[i] * v[i];
        Cn[i] = 0.0;
    }
    if (a.active[i] == 0) return;
    lowNew = std::min(lowNew, Cn[i]);
    highNew = std::max(highNew, Cn[i]);
    lowOld = std::min(lowOld, C[i]);
    highOld = std::max(highOld, C[i]);
}

// A boundary of prescribed concentration at volume i.
void ComponentStep::prescribed(size_t i, std::span<const float, kIsothermWords> record, bool isotherm, bool wet,
                               double volumeEnd) {
    for (MigrationRecord& r : a.records) {
        if (recordVolume(r) != i) continue;
        const float cb = static_cast<float>(r.concentration[kk]);
        const float Rb = linear || !isotherm
                             ? a.retardation[i]
                             : boundaryRetardation(record, cb, a.totalPorosity[i], a.stagnantPorosity[i], wet);
        const int32_t sub = r.lowerFlow != 0.0 ? 3 : (r.upperFlow != 0.0 ? 2 : 1);
        // The retardation of the volume now (R' is kept only for non-linear
        // isotherms).
        const double Ri = linear ? a.retardation[i] : Rn[i];
        const double e = (static_cast<double>(Rb) * cb - Ri * Cn[i]) * volumeEnd;
        if (sub == 1 || (sub == 2 && e > 0.0) || (sub == 3 && e < 0.0)) {
            Cn[i] = cb;
            Rn[i] = Rb;
            // A record of water rate 0 holds the mass itself; the boundary
            // mass flows divide by the flow step.
            r.second[kk] += e;
            (e > 0.0 ? acc.sources : acc.sinks)[kk] += e;
        }
    }
}

// An inflow or outflow of limited concentration at volume i.
void ComponentStep::limited(size_t i, uint8_t kind) {
    for (MigrationRecord& r : a.records) {
        if (recordVolume(r) != i) continue;
        double limit = 0.0;
        if (kind == kInflow && r.upperFlow > 0.0 && Cn[i] > 1.00001 * r.upperFlow) {
            limit = r.upperFlow;
        } else if (kind == kOutflow && Cn[i] < 0.99999 * r.lowerFlow) {
            limit = r.lowerFlow;
        } else {
            continue;
        }
        const double e = (limit - Cn[i]) * v[i];
        Cn[i] = limit;
        acc.sources[kk] += e;
        r.second[kk] += e / DT;
    }
}

// 10. The new concentration of volume i (and of the volume combined into
// it), the phase split and the boundaries of prescribed or limited
// concentration; false when the sorption equilibrium did not converge
// (failedVolume is then the volume).
bool ComponentStep::newConcentration(size_t i, int32_t& failedVolume) {
    const int32_t self = a.combined ? a.combination[2 * i] : static_cast<int32_t>(i + 1);
    const int32_t partner = a.combined ? a.combination[2 * i + 1] : 0;
    // The volume combined into this one, n for none.
    const size_t p = partner > 0 && static_cast<size_t>(partner) <= n ? static_cast<size_t>(partner - 1) : n;
    if (a.active[i] == 0 || !(v[i] > 0.0)) {
        Cn[i] = C[i];
        settle(i);
        if (p < n) {
            Cn[p] = C[p];
            settle(p);
        }
        return true;
    }
    if (self == 0) return true;  // combined into its partner, which sets it
    double volumeEnd = endVolume(i);
    // Decay counts only where the volume takes its new concentration: one
    // that falls dry keeps its mass undecayed.
    acc.decay[kk] += decayedMass(i);
    if (p < n && v[p] > 0.0) {
        Cn[i] = Cn[p] = (M[i] + M[p]) / (v[i] + v[p]);
        volumeEnd += endVolume(p);
        acc.decay[kk] += decayedMass(p);
    } else {
        Cn[i] = M[i] / v[i];
        if (p < n) Cn[p] = C[p];
    }
    const uint8_t kind = a.kinds[i];
    // The split between water and solid of a non-linear isotherm.
    std::span<const float, kIsothermWords> record(kNoRecord, kIsothermWords);
    const bool isotherm = (!linear || kind == kPrescribed) && isothermOf(a, i, record);
    const bool wet = a.solh.empty() || a.solh[i] > a.divz[i];
    if (!linear && C[i] >= 1e-15 && isotherm) {
        const float nd = wet ? a.totalPorosity[i] : a.stagnantPorosity[i];
        const double T = a.retardation[i] * Cn[i];
        const Sorption s = record[kKind] <= 1.0f ? TRAZERO(a.totalPorosity[i], nd, record[kSorption], record[kExponent],
                                                           record[kLangmuir], T, Cn[i])
                                                 : TRAZERA(a.totalPorosity[i], nd, record[kSorption], record[kExponent],
                                                           record[kLangmuir], T, Cn[i]);
        if (!s.converged) {
            failedVolume = static_cast<int32_t>(i + 1);
            return false;
        }
        Cn[i] = s.x;
        if (p < n) Cn[p] = s.x;
        Rn[i] = s.retardation;
    }
    if (kind == kPrescribed) {
        prescribed(i, record, isotherm, wet, volumeEnd);
    } else if (kind == kInflow || kind == kOutflow) {
        limited(i, kind);
    }
    settle(i);
    if (p < n) settle(p);
    return true;
}

}  // namespace

void TRAKLN(const SolutionArrays& a, double ts, double dt, int32_t k, bool linear, double& couplingTotal,
            int32_t& failedVolume, int32_t& status) {
    status = 0;
    failedVolume = 0;
    ComponentStep step{.a = a, .ts = ts, .dt = dt, .k = k, .linear = linear, .status = status};
    auto fail = [&]() {
        step.clearKinds();
        CATERR("trakln");
    };
    if (k == 1) couplingTotal = 0.0;
    step.kinds();
    // 3. Face values: only the cross terms of the dispersion read them. The
    // weights of step 4 are formed where the advection needs them, from the
    // coupling table (the same weights as TRAUPKAN and TRAFLKAN give).
    if (a.crossTerms) {
        TRAZEKAN(a.active, a.divindst, a.divindex, a.divz, a.widthX, a.widthY, a.divdz, a.concentration, a.faces,
                 status);
        if (status != 0) return fail();
    }
    step.startMass();
    if (!step.boundaryFluxes()) return fail();
    step.advection();
    step.dispersion();
    for (size_t i = 0; i < step.n; ++i)
        if (!step.newConcentration(i, failedVolume)) return step.clearKinds();
    if (a.extremes != nullptr) {
        a.extremes[0] = step.lowNew;
        a.extremes[1] = step.highNew;
        a.extremes[2] = step.lowOld;
        a.extremes[3] = step.highOld;
    }
    step.clearKinds();
}

}  // namespace TRANSPORT
