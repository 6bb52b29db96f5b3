// Flow velocities of the finite volumes at the end of an interval.
#include <algorithm>

#include "engine/modelbuild/divier_data.h"
#include "engine/input/migdata.h"
#include "engine/modelbuild/pavier_data.h"
#include "subrun_ranges.h"
#include "subrun_step.h"

namespace {

// The porosity that turns a flux into a pore velocity: the transport
// porosity with "#ntrans", else ne + ns.
float porosity(size_t i, std::span<const float> ne, std::span<const float> ns) {
    const auto& tp = PAVIERDATA.transportPorosity;
    if (MIGDATA::transportPorosity && i < tp.size()) return tp[i];
    return ne[i] + ns[i];
}

// kf / n, 0 where the porosity is none.
float conductivityPerPorosity(size_t i, std::span<const float> kf, std::span<const float> ne,
                              std::span<const float> ns) {
    const float n = porosity(i, ne, ns);
    return n > 0.0f ? kf[i] / n : 0.0f;
}

// The term u of the coupling of volumes i and j added to the sums v and
// counts c of both, the neighbour's first, each only where the volume is
// one of the range's own.
void addTerm(std::span<float> v, std::span<float> c, size_t i, size_t j, float u, bool ownI, bool ownJ) {
    if (ownJ) {
        v[j] += u;
        c[j] += 1.0f;
    }
    if (ownI) {
        v[i] += u;
        c[i] += 1.0f;
    }
}

}  // namespace

void SOVVXY(const VelocityArrays& arrays, int32_t& status) {
    const auto& [kf, kfed, ne, ns, head, z, thickness, fault, density, divindst, divindex, vx, vy, xCount, yCount,
                 floor, dryHeight] =
        arrays;
    status = 0;
    const size_t nv = vx.size();
    const bool darcy = RUN.control.darcy && !kfed.empty();
    const bool densities = RUN.control.transport.tracer != 1 && !density.empty();
    const auto& dx = DIVIERDATA.dxfv;
    const auto& dy = DIVIERDATA.dyfv;
    auto wet = [&, &head = head, &z = z](size_t v) { return static_cast<double>(z[v]) < head[v]; };
    auto restsDry = [&, &head = head, &z = z, &floor = floor, &dryHeight = dryHeight](size_t v, size_t other) {
        return v < floor.size() && z[v] == floor[v] && head[v] - z[v] <= dryHeight && head[other] < head[v];
    };
    // Counts beyond the volumes (a larger scratch array) are cleared too.
    for (std::span<float> c : {xCount, yCount}) std::fill(c.begin() + std::min(nv, c.size()), c.end(), 0.0f);

    // The couplings of one direction group of volume i: first list entry s,
    // count n, widths w, components v and counts c; only the volumes of
    // [low, high] (0-based) take their terms.
    auto group = [&, &density = density, &divindex = divindex, &fault = fault, &head = head, &kf = kf,
                  &kfed = kfed, &ne = ne, &ns = ns, &z = z, &thickness = thickness](size_t i, int32_t s, int32_t n, size_t C,
                                                            const std::vector<float>& w, std::span<float> v,
                                                            std::span<float> c, size_t low, size_t high) {
        const bool ownI = i >= low && i <= high;
        for (int32_t k = 0; k < n; ++k) {
            const int32_t neighbour = divindex[static_cast<size_t>(s + k - 1)];
            if (neighbour <= 0) continue;
            const size_t j = static_cast<size_t>(neighbour - 1);
            const bool ownJ = j >= low && j <= high;
            if (!ownI && !ownJ) continue;
            // No water passes into or out of a dry neighbour here: its head
            // is its bottom, no level of its water, and the difference to
            // it would be a flow the flow solution does not have.
            if (!wet(j)) continue;
            // Nor where the conductances pass nothing: from a volume that
            // rests dry on its floor, its water within the dry height, to
            // a lower neighbour.
            if (restsDry(i, j) || restsDry(j, i)) continue;
            const size_t coupling = C + static_cast<size_t>(k) - 1;
            float E = 0.0f;
            if (darcy) {
                E = coupling < kfed.size() ? kfed[coupling] : 0.0f;
            } else {
                // In double: the product of two kf/n of a tight aquifer
                // (1e-20 m/s over 0.47: 4.5e-40) lies below single
                // precision's smallest normal number, which the engine
                // flushes to zero, where their mean (2e-22) does not.
                const double a = conductivityPerPorosity(i, kf, ne, ns);
                const double b = conductivityPerPorosity(j, kf, ne, ns);
                const double wi = i < w.size() ? w[i] : 0.0f, wj = j < w.size() ? w[j] : 0.0f;
                const double d = wj * a + wi * b;
                E = d > 0.0 ? static_cast<float>(2.0 * a * b / d) : 0.0f;
            }
            const float L = E * (coupling < fault.size() ? fault[coupling] : 1.0f);
            float u = static_cast<float>((head[i] - head[j]) * L);
            if (densities && wet(j)) {
                const double ri = density[i], rj = density[j];
                const double Ti = i < thickness.size() ? thickness[i] : 0.0;
                const double Tj = j < thickness.size() ? thickness[j] : 0.0;
                const double drive = densityDrive(ri, rj, head[i] - z[i], Ti, head[j] - z[j], Tj);
                u = static_cast<float>(L * (ri + rj) * (head[i] - head[j] + drive) / 2000.0);
            }
            addTerm(v, c, i, j, u, ownI, ownJ);
        }
    };

    // Volumes first to last (1-based), C the first coupling of volume
    // first; the volumes of [low, high] take their sums and then their
    // means, which no other range touches.
    auto velocities = [&, &divindst = divindst, &vx = vx, &vy = vy, &xCount = xCount, &yCount = yCount](
                          int32_t first, int32_t last, size_t C, int32_t low, int32_t high) {
        const size_t lo = static_cast<size_t>(low - 1), hi = static_cast<size_t>(high - 1);
        for (size_t i = lo; i <= hi && i < nv; ++i) vx[i] = vy[i] = xCount[i] = yCount[i] = 0.0f;
        for (size_t i = static_cast<size_t>(first - 1); i < static_cast<size_t>(last) && i < nv; ++i) {
            const int32_t* rec = &divindst[i * 8];
            const int32_t s = rec[0], nx = rec[1], ny = rec[2], nz = rec[3];
            if (wet(i)) {
                group(i, s, nx, C, dx, vx, xCount, lo, hi);
                group(i, s + nx, ny, C + static_cast<size_t>(nx), dy, vy, yCount, lo, hi);
            }
            C += static_cast<size_t>(nx + ny + nz);
        }
        for (size_t i = lo; i <= hi && i < nv; ++i) {
            if (!wet(i)) {
                vx[i] = 0.0f;
                vy[i] = 0.0f;
                continue;
            }
            if (xCount[i] > 0.0f) vx[i] /= xCount[i];
            if (yCount[i] > 0.0f) vy[i] /= yCount[i];
        }
    };
    const auto entries = [](const int32_t* rec) { return static_cast<size_t>(rec[1] + rec[2] + rec[3]); };
    SUBRUNWORK::volumeRanges(divindst, divindex, static_cast<int32_t>(nv), 1, entries, velocities);
}

void SOVVZ(std::span<const float> sovrat, std::span<const float> ns, std::span<const float> ne,
           std::span<const float> area, std::span<const int32_t> divindst, std::span<const int32_t> divindex,
           std::span<float> vz, std::span<float> count, int32_t& status) {
    status = 0;
    const size_t nv = vz.size();
    std::fill(count.begin() + std::min(nv, count.size()), count.end(), 0.0f);
    // Volumes first to last (1-based); the volumes of [low, high] take
    // their sums and then their means.
    auto velocities = [&](int32_t first, int32_t last, size_t, int32_t low, int32_t high) {
        const size_t lo = static_cast<size_t>(low - 1), hi = static_cast<size_t>(high - 1);
        for (size_t i = lo; i <= hi && i < nv; ++i) vz[i] = count[i] = 0.0f;
        for (size_t i = static_cast<size_t>(first - 1); i < static_cast<size_t>(last) && i < nv; ++i) {
            const int32_t* rec = &divindst[i * 8];
            const int32_t s = rec[0], nx = rec[1], ny = rec[2], nz = rec[3];
            const bool ownI = i >= lo && i <= hi;
            // The flows of a volume are numbered from its first coupling
            // over the entries that have a neighbour, x and y before z.
            int32_t q = rec[7];
            for (int32_t k = 0; k < nx + ny; ++k)
                if (divindex[static_cast<size_t>(s + k - 1)] > 0) ++q;
            for (int32_t k = 0; k < nz; ++k) {
                const int32_t neighbour = divindex[static_cast<size_t>(s + nx + ny + k - 1)];
                if (neighbour <= 0) continue;
                const size_t j = static_cast<size_t>(neighbour - 1);
                const bool ownJ = j >= lo && j <= hi;
                if (ownI || ownJ) {
                    const float a = std::min(area[i], area[j]);
                    const float flow =
                        static_cast<size_t>(q - 1) < sovrat.size() ? sovrat[static_cast<size_t>(q - 1)] : 0.0f;
                    const float u = a > 0.0f ? flow / a : 0.0f;
                    addTerm(vz, count, i, j, u, ownI, ownJ);
                }
                ++q;
            }
        }
        for (size_t i = lo; i <= hi && i < nv; ++i) {
            if (count[i] <= 0.0f) continue;
            const float n = porosity(i, ne, ns);
            vz[i] = n > 0.0f ? vz[i] / (count[i] * n) : 0.0f;
        }
    };
    SUBRUNWORK::volumeRanges(divindst, divindex, static_cast<int32_t>(nv), 0, [](const int32_t*) { return size_t{0}; },
                             velocities);
}
