// Conductances between finite volumes, the leakage through separating
// layers and the density-driven flows of the grid connections.
//
// A connection between two volumes carries the harmonic mean of their
// conductivities over the distance of their centres, times the mean
// saturated thickness and the face width (horizontal), or the series of the
// two half-thicknesses (vertical). A volume of no thickness or of no
// conductivity passes nothing: its connections are 0, never an infinite or
// undefined value.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <new>
#include <vector>

#include "foundation/register/arrays.h"
#include "engine/modelbuild/divier_data.h"
#include "flow_state.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/parallel.h"
#include "foundation/base/runsettings.h"
#include "subrun_flow.h"
#include "subrun_work.h"

using namespace SUBRUNWORK;

namespace {

constexpr double kNonDarcyScale = 1.2160246e-5;

// Half the saturated height a of a volume of thickness T, at most T / 2.
double halfSaturated(double a, double T) {
    if (a >= T) return T / 2.0;
    return a > 0.0 ? a / 2.0 : 0.0;
}

// The conductivity raised to the smallest; 0 when it is not positive (or
// not a number), so that such a volume passes nothing.
double raised(double k, double smallest) {
    return k > 0.0 ? std::max(k, smallest) : 0.0;
}

// The six neighbour lists of a volume (1-based volume).
struct Lists {
    int32_t start = 0;
    std::array<int32_t, 6> count{};
};
Lists lists(std::span<const int32_t> indst, int32_t v) {
    const int32_t* r = &indst[static_cast<size_t>(v - 1) * 8];
    return {r[0], {r[1], r[2], r[3], r[4], r[5], r[6]}};
}

// Where a part of the volumes stands: the entries e and connections k
// before its first volume, the density factor of its last connection of
// each kind (the state keeps that of the last connection), and whether a
// volume above one of its volumes lies above another volume too (its
// contact conductivity is then that of the last of them).
struct Part {
    int32_t first = 1, last = 0;
    size_t e = 0, k = 0;
    double horizontalFactor = 0.0, verticalFactor = 0.0;
    bool horizontal = false, vertical = false, sharedAbove = false;
};

// One pass of the conductance step over the volumes: its arrays and
// settings, and the values of a volume that every step reads.
struct ConductancePass {
    const ConductanceArrays& a;
    const ConductanceSettings& s;
    const bool nonDarcy = s.nonDarcy && !a.kfed.empty();
    const bool three = s.nsub == 3;
    const size_t faults = a.fault.size();

    double total(int32_t v) const {
        const size_t i = static_cast<size_t>(v - 1);
        if (!three) return a.thickness[i];
        return static_cast<double>(a.thickness[3 * i]) + a.thickness[3 * i + 1] + a.thickness[3 * i + 2];
    }
    double h(int32_t v) const { return a.head[static_cast<size_t>(v - 1)]; }
    double z(int32_t v) const { return static_cast<double>(a.bottom[static_cast<size_t>(v - 1)]); }
    double saturated(int32_t v) const {
        const double height = h(v) - z(v);
        return height < s.minimumSaturation ? 0.0 : height;
    }
    double density(int32_t i, int32_t j) const {
        if (a.rho.empty()) return 1.0;
        return (a.rho[static_cast<size_t>(i - 1)] + a.rho[static_cast<size_t>(j - 1)]) / 2000.0;
    }
    double faultFactor(size_t e) const { return e <= faults ? static_cast<double>(a.fault[e - 1]) : 1.0; }
    double K(int32_t v) const { return raised(a.kf[static_cast<size_t>(v - 1)], s.smallest); }

    // The volumes of a neighbour list lie one above another (a magnifier
    // that divides the layers beside a cell that it does not divide): a
    // list of more than one volume whose bottoms differ.
    bool stacked(int32_t v, int32_t list) const {
        const Lists l = lists(a.indst, v);
        const int32_t count = l.count[static_cast<size_t>(list)];
        if (count < 2) return false;
        int32_t p = l.start;
        for (int32_t q = 0; q < list; ++q) p += l.count[static_cast<size_t>(q)];
        double first = 0.0;
        bool seen = false;
        for (int32_t q = 0; q < count; ++q) {
            const int32_t M = a.index[static_cast<size_t>(p + q - 1)];
            if (M <= 0) continue;
            if (seen && z(M) != first) return true;
            first = z(M);
            seen = true;
        }
        return false;
    }
    void effectiveConductivity() const;
    void horizontalPart(Part& part) const;
    double contactConductance(int32_t i, int32_t L, bool gap) const;
    void verticalPart(Part& part, const int32_t* owner) const;
    void countParts(std::vector<Part>& parts, std::vector<int32_t>& owner) const;
};

// 1. Effective conductivity of the saturated part of three sub-layers.
void ConductancePass::effectiveConductivity() const {
    const auto& [head, conductance, bottom, thickness, floor, kf, kfs, kfv, leak, fault, kfd, kfed, ne, ns,
                 indst, index, rho] = a;
    std::fill(kfd.begin(), kfd.begin() + s.volumes, 0.0f);
    for (int32_t v = 1; v <= s.volumes; ++v) {
        const size_t i = static_cast<size_t>(v - 1);
        const double b = h(v) - z(v);
        const double t1 = thickness[3 * i], t2 = thickness[3 * i + 1], t3 = thickness[3 * i + 2];
        const double k1 = kfs[3 * i], k2 = kfs[3 * i + 1], k3 = kfs[3 * i + 2];
        const double wet = std::min(b, t1 + t2 + t3);
        if (b <= 0.0 || !(wet > 0.0)) {
            kf[i] = static_cast<float>(k1);
            continue;
        }
        const double b1 = std::min(b, t1);
        const double b2 = std::max(0.0, std::min(b - t1, t2));
        const double b3 = std::max(0.0, std::min(b - t1 - t2, t3));
        kf[i] = static_cast<float>((k1 * b1 + k2 * b2 + k3 * b3) / wet);
    }
}

// 3. Horizontal connections; the forward entries and connections of the
// volumes above are only counted here.
void ConductancePass::horizontalPart(Part& part) const {
    const auto& [head, conductance, bottom, thickness, floor, kf, kfs, kfv, leak, fault, kfd, kfed, ne, ns,
                 indst, index, rho] = a;
    const double w = s.minimumSaturation;
    size_t e = part.e, k = part.k;
    for (int32_t i = part.first; i <= part.last; ++i) {
        const Lists l = lists(indst, i);
        const double Ti = total(i), ai = saturated(i), hi = h(i), Ki = K(i);
        const size_t iv = static_cast<size_t>(i - 1);
        int32_t p = l.start;
        for (int32_t list = 0; list < 2; ++list) {
            const bool xDirection = list == 0;
            for (int32_t q = 0; q < l.count[static_cast<size_t>(list)]; ++q, ++p) {
                ++e;
                const int32_t M = index[static_cast<size_t>(p - 1)];
                if (M <= 0) continue;
                ++k;
                const size_t mv = static_cast<size_t>(M - 1);
                const double TM = total(M), aM = saturated(M), hM = h(M), KM = K(M);
                double S = halfSaturated(ai, Ti) + halfSaturated(aM, TM);
                // A cell beside the sub-layers of a magnifier that divides
                // the layers shares with each only the part of its face
                // that the other's thickness holds: the mean of the height
                // that each one's water covers of the other's thickness, as
                // the mean of the saturated heights between any two cells
                // (the common height where both are saturated to the same
                // level or full; a dry one, of no saturated height,
                // receives over half of the part of its thickness that the
                // other's water reaches).
                if (stacked(i, list) || stacked(M, list + 3)) {
                    auto covered = [](double zWet, double wet, double zOther, double other) {
                        return std::max(0.0, std::min(zWet + wet, zOther + other) - std::max(zWet, zOther));
                    };
                    const double wi = ai > 0.0 ? std::min(ai, Ti) : 0.0, wM = aM > 0.0 ? std::min(aM, TM) : 0.0;
                    S = 0.5 * (covered(z(i), wi, z(M), TM) + covered(z(M), wM, z(i), Ti));
                }
                const bool iDry = bottom[iv] == floor[iv] && ai <= w && hM < hi;
                const bool mDry = bottom[mv] == floor[mv] && aM <= w && hi < hM;
                if (iDry || mDry) {
                    S = 0.0;
                    if (s.restedDry != nullptr)
                        std::atomic_ref<uint8_t>(s.restedDry[iDry ? iv : mv]).store(1, std::memory_order_relaxed);
                }
                const double di = xDirection ? s.dx[iv] : s.dy[iv], dM = xDirection ? s.dx[mv] : s.dy[mv];
                const double W = xDirection ? std::min(s.dy[iv], s.dy[mv]) : std::min(s.dx[iv], s.dx[mv]);
                const double denominator = Ki * dM + KM * di;
                double G = Ki > 0.0 && KM > 0.0 && denominator > 0.0 ? 2.0 * Ki * KM / denominator : 0.0;
                const double u = density(i, M);
                part.horizontalFactor = u;
                part.horizontal = true;
                if (nonDarcy) {
                    const double nei = ne[iv], neM = ne[mv];
                    const double pi = nei + ns[iv] > 0.0 ? Ki / (nei + ns[iv]) : 0.0;
                    const double pM = neM + ns[mv] > 0.0 ? KM / (neM + ns[mv]) : 0.0;
                    const double sd = pi * dM + pM * di;
                    const double Gs = sd > 0.0 ? 2.0 * pi * pM / sd : 0.0;
                    const double P = (di * nei + dM * neM) / (di + dM);
                    const double F =
                        P > 0.0 ? 1.0 + 0.3 * std::fabs(hi - hM) * G * std::sqrt(G / kNonDarcyScale) / (P * P)
                                : 1.0;
                    G /= F;
                    kfed[e - 1] = static_cast<float>(Gs / F);
                }
                conductance[s.firstGridConnection + k - 1] = faultFactor(e) * S * u * W * G;
            }
        }
        for (int32_t q = 0; q < l.count[2]; ++q, ++p) {
            ++e;
            if (index[static_cast<size_t>(p - 1)] > 0) ++k;
        }
    }
}

// The vertical conductance per area between volume i and volume L above
// it, before the non-Darcy and fault factors: the contact conductivity of
// the two (or of their touching sub-layers), or the vertical conductivity
// of i, through a separating layer (gap) where one leaks.
double ConductancePass::contactConductance(int32_t i, int32_t L, bool gap) const {
    const auto& [head, conductance, bottom, thickness, floor, kf, kfs, kfv, leak, fault, kfd, kfed, ne, ns,
                 indst, index, rho] = a;
    const size_t iv = static_cast<size_t>(i - 1), lv = static_cast<size_t>(L - 1);
    const double Ti = total(i), zi = z(i), hi = h(i), zL = z(L), hL = h(L);
    double N1 = 0.0;
    if (!(Ti > 0.0)) return N1;
    if (s.contact) {
        // The two half-thicknesses in series between the centres, each over
        // its own conductivity (with sub-layers, that of the sub-layer at
        // the contact): per unit area 1 / (T_i / (2 K_i) + T_L / (2 K_L)).
        const double TL = total(L);
        if (!gap && !three) {
            const double Ki = K(i), KL = K(L);
            if (Ki > 0.0 && KL > 0.0) N1 = 2.0 * Ki * KL / (Ti * KL + TL * Ki);
        } else if (!gap) {
            const size_t ia = 3 * iv, ib = 3 * lv;
            const double P = raised(thickness[ia + 2] > 0.0f   ? kfs[ia + 2]
                                    : thickness[ia + 1] > 0.0f ? kfs[ia + 1]
                                                               : kfs[ia],
                                    s.smallest);
            const double Q = raised(thickness[ib] > 0.0f       ? kfs[ib]
                                    : thickness[ib + 1] > 0.0f ? kfs[ib + 1]
                                                               : kfs[ib + 2],
                                    s.smallest);
            if (P > 0.0 && Q > 0.0) N1 = 2.0 * P * Q / (Ti * Q + TL * P);
        }
    } else {
        const double P = raised(kfv[iv], s.smallest);
        if (!gap) {
            N1 = P / Ti;
        } else if (!leak.empty() && leak[lv] > 0.0f && std::max(hi, hL) > zL + 0.1 && P > 0.0) {
            const double lambda = std::max<double>(leak[lv], s.smallest);
            N1 = lambda * P / (Ti * lambda + (zL - zi - Ti) * P);
            if (hi < zL) N1 = N1 * (hL - zL) / (hL - hi);
        }
    }
    return N1;
}

// 4. Vertical connections to the volumes above. owner, when given, holds
// for every volume above a volume of the part one of the volumes below it
// (any): a volume above that names one of another part lies above volumes
// of two parts.
void ConductancePass::verticalPart(Part& part, const int32_t* owner) const {
    const auto& [head, conductance, bottom, thickness, floor, kf, kfs, kfv, leak, fault, kfd, kfed, ne, ns,
                 indst, index, rho] = a;
    size_t e = part.e, k = part.k;
    for (int32_t i = part.first; i <= part.last; ++i) {
        const Lists l = lists(indst, i);
        int32_t p = l.start;
        for (int32_t q = 0; q < l.count[0] + l.count[1]; ++q, ++p) {
            ++e;
            if (index[static_cast<size_t>(p - 1)] > 0) ++k;
        }
        const size_t iv = static_cast<size_t>(i - 1);
        const double Ti = total(i), zi = z(i), hi = h(i);
        for (int32_t q = 0; q < l.count[2]; ++q, ++p) {
            ++e;
            const int32_t L = index[static_cast<size_t>(p - 1)];
            if (L <= 0) continue;
            ++k;
            const size_t lv = static_cast<size_t>(L - 1);
            if (owner != nullptr && (owner[lv] < part.first || owner[lv] > part.last)) part.sharedAbove = true;
            const double zL = z(L), hL = h(L), TL = total(L);
            const bool gap = zi + Ti <= zL - 0.01;
            double N1 = contactConductance(i, L, gap);
            if (nonDarcy) {
                const double Pm = (Ti * ne[iv] + TL * ne[lv]) / (Ti + TL);
                if (Pm > 0.0)
                    N1 = N1 / (1.0 + 0.3 * std::fabs(hi - hL) * N1 * std::sqrt(N1 / kNonDarcyScale) / (Pm * Pm));
                kfed[e - 1] = static_cast<float>(N1);
            }
            const double N2 = N1 * faultFactor(e);
            // The contact's conductivity, N over the distance it spans:
            // between the centres of touching volumes (T_i + T_L) / 2, a
            // mean of the two volumes' conductivities that lies between
            // them; else the lower volume's thickness.
            const double kv = N2 * (s.contact && !gap ? 0.5 * (Ti + TL) : Ti);
            kfd[lv] = static_cast<float>(kv);
            if (kv > 0.0 && !belowConductivity(kv, s.smallest)) {
                const double u = density(i, L);
                part.verticalFactor = u;
                part.vertical = true;
                const double Ai = static_cast<double>(s.dx[iv]) * s.dy[iv];
                const double AL = static_cast<double>(s.dx[lv]) * s.dy[lv];
                conductance[s.firstGridConnection + k - 1] = std::min(Ai, AL) * N2 * u;
            } else {
                conductance[s.firstGridConnection + k - 1] = 0.0;
                floor[lv] = bottom[lv];
            }
        }
    }
}

// 2. The entries and connections of each part, its volumes above marked
// with one of theirs below; then each part's start.
void ConductancePass::countParts(std::vector<Part>& parts, std::vector<int32_t>& owner) const {
    std::vector<std::pair<size_t, size_t>> counted(parts.size());
    PARALLEL::forParts(parts.size(), static_cast<int32_t>(parts.size()), [&](int32_t t, size_t, size_t) {
        Part& part = parts[static_cast<size_t>(t)];
        size_t e = 0, k = 0;
        for (int32_t i = part.first; i <= part.last; ++i) {
            const Lists l = lists(a.indst, i);
            int32_t p = l.start;
            for (int32_t q = 0; q < l.count[0] + l.count[1] + l.count[2]; ++q, ++p) {
                ++e;
                const int32_t M = a.index[static_cast<size_t>(p - 1)];
                if (M <= 0) continue;
                ++k;
                if (q >= l.count[0] + l.count[1])
                    std::atomic_ref<int32_t>(owner[static_cast<size_t>(M - 1)]).store(i, std::memory_order_relaxed);
            }
        }
        counted[static_cast<size_t>(t)] = {e, k};
    });
    for (size_t t = 1; t < parts.size(); ++t) {
        parts[t].e = parts[t - 1].e + counted[t - 1].first;
        parts[t].k = parts[t - 1].k + counted[t - 1].second;
    }
}

// The volumes in parts of consecutive volumes, side by side on the cores of
// the process: every value of a connection is its own, so the parts give
// the same values as one pass. Each part's entries and connections are
// counted first (and the volumes above its volumes marked with one of
// theirs below), so that it starts its numbering where the parts before it
// end. One part where the volumes are few or the memory for more is not
// there.
std::vector<Part> volumeParts(int32_t N, std::vector<int32_t>& owner) {
    std::vector<Part> parts(1);
    const int32_t shares = PARALLEL::partsFor(static_cast<size_t>(std::max(N, 0)), kVolumesPerPart);
    if (shares > 1) {
        try {
            owner.resize(static_cast<size_t>(N));
            parts.resize(static_cast<size_t>(shares));
        } catch (const std::bad_alloc&) {
            owner.clear();
            parts.resize(1);
        }
    }
    const int32_t count = static_cast<int32_t>(parts.size());
    for (size_t t = 0; t < parts.size(); ++t) {
        const int32_t at = static_cast<int32_t>(t);
        parts[t].first = static_cast<int32_t>(PARALLEL::partBegin(static_cast<size_t>(N), count, at)) + 1;
        parts[t].last = static_cast<int32_t>(PARALLEL::partBegin(static_cast<size_t>(N), count, at + 1));
    }
    return parts;
}

}  // namespace

ConductanceSettings conductanceSettings(int32_t nsub) {
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    return {.nsub = nsub,
            .volumes = c.ngrid,
            .firstGridConnection = static_cast<size_t>(c.mW + c.mL),
            .dx = DIVIERDATA.dxfv,
            .dy = DIVIERDATA.dyfv,
            .minimumSaturation = (MODEL_SPOOL.m == 1 || MODEL_SPOOL.n == 1) ? 0.001 : 0.01,
            .contact = RUN.control.advanc,
            .nonDarcy = RUN.control.darcy,
            .smallest = RUN.control.smallestConductivity(),
            .restedDry = FLOW_STATE.restedDry.size() == static_cast<size_t>(c.ngrid) ? FLOW_STATE.restedDry.data()
                                                                                   : nullptr};
}

void SOVCRB(const ConductanceArrays& a, const ConductanceSettings& s, ConductanceResults& r, int32_t& status) {
    status = 0;
    r = {};
    const ConductancePass pass{.a = a, .s = s};
    const int32_t N = s.volumes;
    if (pass.three) pass.effectiveConductivity();

    // A volume above two volumes (a finer grid below a coarser one) takes
    // the contact conductivity of the last of them: when they lie in
    // different parts, the vertical pass is made anew in order.
    std::vector<int32_t> owner;
    std::vector<Part> parts = volumeParts(N, owner);
    const int32_t count = static_cast<int32_t>(parts.size());
    auto eachPart = [&](auto&& body) {
        if (count == 1) return body(parts[0]);
        PARALLEL::forParts(parts.size(), count, [&](int32_t t, size_t, size_t) { body(parts[static_cast<size_t>(t)]); });
    };
    if (count > 1) pass.countParts(parts, owner);
    eachPart([&](Part& part) { pass.horizontalPart(part); });
    eachPart([&](Part& part) { pass.verticalPart(part, count > 1 ? owner.data() : nullptr); });
    if (std::any_of(parts.begin(), parts.end(), [](const Part& part) { return part.sharedAbove; })) {
        Part all;
        all.last = N;
        pass.verticalPart(all, nullptr);
        for (Part& part : parts) part.vertical = false;
        parts.back().vertical = all.vertical;
        parts.back().verticalFactor = all.verticalFactor;
    }
    // The density factor of the last connection of the pass.
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        if (part->vertical) {
            r.densityFactor = part->verticalFactor;
            return;
        }
    for (auto part = parts.rbegin(); part != parts.rend(); ++part)
        if (part->horizontal) {
            r.densityFactor = part->horizontalFactor;
            return;
        }
}

void runConductances(int32_t& status) {
    status = 0;
    inBlock("sovcrb", status, [&]() {
        const bool three = exists(ARR::divdzm);
        MEMORYMOD::Binding bind(status);
        auto head = bind.view<const double>(ARR::solh);
        auto conductance = bind.view<double>(ARR::solad);
        auto bottom = bind.view<const float>(ARR::divz);
        auto thickness = bind.view<const float>(three ? ARR::divdzm : ARR::divdz);
        auto floor = bind.view<float>(ARR::divzmn);
        auto kf = bind.view<float>(three ? ARR::sovkf : ARR::pavkf);
        auto kfs = three ? bind.view<const float>(ARR::pavkfs) : std::span<const float>{};
        auto kfv = bind.view<const float>(three ? ARR::pavkfv : ARR::pavkf);
        auto leak = bind.optional<const float>(ARR::pavleak);
        auto fault = bind.view<const float>(ARR::pavsto);
        auto kfd = bind.view<float>(ARR::sovkfd);
        auto kfed = RUN.control.darcy ? bind.view<float>(ARR::sovkfed) : std::span<float>{};
        auto ne = bind.view<const float>(porosityArray());
        auto ns = RUN.control.darcy ? bind.view<const float>(ARR::pavns) : std::span<const float>{};
        auto indst = bind.view<const int32_t>(ARR::divindst);
        auto index = bind.view<const int32_t>(ARR::divindex);
        auto rho = bind.optional<const double>(ARR::trarho8);
        if (!holdsFlowCounts(bind, indst)) return false;
        const ConductanceSettings settings = conductanceSettings(three ? 3 : 1);
        FLOW_STATE.minimumSaturation = settings.minimumSaturation;
        ConductanceResults results;
        SOVCRB({.head = head,
                .conductance = conductance,
                .bottom = bottom,
                .thickness = thickness,
                .floor = floor,
                .kf = kf,
                .kfs = kfs,
                .kfv = kfv,
                .leak = leak,
                .fault = fault,
                .kfd = kfd,
                .kfed = kfed,
                .ne = ne,
                .ns = ns,
                .indst = indst,
                .index = index,
                .rho = rho},
               settings, results, status);
        if (results.densityFactor) FLOW_STATE.densityFactor = *results.densityFactor;
        return status == 0;
    });
}

void SOVTKL(std::span<const float> leak, std::span<const int32_t> indst, std::span<const int32_t> index,
            std::span<const double> head, std::span<const float> bottom, std::span<const float> thickness,
            std::span<const float> area, std::span<const float> ne, std::span<float> flow, double dt,
            int32_t& status) {
    status = 0;
    const int32_t N = static_cast<int32_t>(std::min(leak.size(), indst.size() / 8));
    for (int32_t i = 1; i <= N; ++i) {
        const size_t iv = static_cast<size_t>(i - 1);
        const double lambda = leak[iv];
        if (!(lambda > 0.0)) continue;
        const Lists l = lists(indst, i);
        const int32_t first = l.start + l.count[0] + l.count[1] + l.count[2] + l.count[3] + l.count[4];
        for (int32_t p = first; p < first + l.count[5]; ++p) {
            const int32_t k = index[static_cast<size_t>(p - 1)];
            if (k <= 0) continue;
            const size_t kv = static_cast<size_t>(k - 1);
            const double Hi = head[iv], Hk = head[kv], zi = bottom[iv], zk = bottom[kv];
            const double topK = zk + thickness[kv];
            const double D = zi - topK;
            if (!(D > 0.0)) continue;  // no separating layer between them
            const double Ai = area[iv];
            double q = 0.0;
            if (Hi > zi + 0.1) {
                q = Ai * lambda * (Hi - (Hk > topK ? Hk : topK)) / D;
            } else if (Hk > zi) {
                q = Ai * lambda * (zi - Hk) / D;
            }
            if (q > 0.0) {
                const double wet = std::max(0.0, std::min<double>(Hi - zi, thickness[iv]));
                q = std::min(q, 0.5 * ne[iv] * Ai * wet / dt);
            } else if (q < 0.0) {
                const double wet = std::max(0.0, std::min<double>(Hk - zk, thickness[kv]));
                q = std::max(q, -0.5 * ne[kv] * area[kv] * wet / dt);
            }
            flow[kv] = static_cast<float>(flow[kv] + q);
            flow[iv] = static_cast<float>(flow[iv] - q);
        }
    }
}

namespace {

// The pressure head at the centre of the saturated part of a volume whose
// water stands a above its bottom in a thickness T: a - T / 2 where it is
// full, a / 2 where its water table lies in it.
double centrePressureHead(double a, double T) {
    return a - (T > 0.0 && T < a ? T : a) / 2.0;
}

}  // namespace

// Darcy's law between the centres of two volumes, each head that of its own
// water (p = rho g (h - z) at the centre z): C ((pi - pj) / (rho g) + zi - zj)
// with the mean density rho of the two is C (hi - hj) plus C times this
// drive, (ri - rj) (psi + psj) / (ri + rj) with psi, psj the pressure heads
// at the centres. Water at rest in layers of density is so at rest between
// any two volumes, whatever their thicknesses and elevations.
double densityDrive(double ri, double rj, double ai, double Ti, double aj, double Tj) {
    return (ri - rj) * (centrePressureHead(ai, Ti) + centrePressureHead(aj, Tj)) / (ri + rj);
}

void SOVRHO(std::span<const int32_t> connections, std::span<const double> conductance,
            std::span<const float> density, std::span<const double> density8, std::span<const double> head,
            std::span<const float> bottom, std::span<const float> thickness, std::span<float> flow,
            int32_t& status) {
    status = 0;
    int32_t countStatus = 0;
    const FlowCounts c = flowCounts(countStatus);
    std::fill(flow.begin(), flow.end(), 0.0f);
    const int32_t d = c.offset();
    for (int32_t k = c.mW + c.mL + 1; k <= c.m; ++k) {
        const size_t kk = static_cast<size_t>(k - 1);
        const double C = conductance[kk];
        if (!(C > 0.0)) continue;
        const size_t i = static_cast<size_t>(connections[2 * kk] - d - 1);
        const size_t j = static_cast<size_t>(connections[2 * kk + 1] - d - 1);
        const double ai = head[i] - bottom[i], aj = head[j] - bottom[j];
        if (!(ai > 0.0 && aj > 0.0)) continue;
        const double ri = density8.empty() ? density[i] : density8[i];
        const double rj = density8.empty() ? density[j] : density8[j];
        if (std::fabs(ri - rj) > 0.001)
            flow[kk] = static_cast<float>(C * densityDrive(ri, rj, ai, thickness[i], aj, thickness[j]));
    }
}

void runDensityFlows(int32_t& status) {
    status = 0;
    int32_t countStatus = 0;
    if (!exists(ARR::sovrho) || flowCounts(countStatus).m < 1) return;
    inBlock("sovrho", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto solind = bind.view<const int32_t>(ARR::solind);
        auto solad = bind.view<const double>(ARR::solad);
        auto rho8 = bind.optional<const double>(ARR::trarho8);
        auto rho = rho8.empty() ? bind.view<const float>(ARR::pavrho) : std::span<const float>{};
        auto head = bind.view<const double>(ARR::solh);
        auto bottom = bind.view<const float>(ARR::divz);
        auto thickness = bind.view<const float>(ARR::divdz);
        auto flow = bind.view<float>(ARR::sovrho);
        if (!holdsFlowCounts(bind)) return false;
        SOVRHO(solind, solad, rho, rho8, head, bottom, thickness, flow, status);
        return true;
    });
}
