// Stability bound of the explicit update: the longest sub-step every
// selected volume allows from its water volume, retardation, flows,
// dispersivity and decay, never shorter than a floor tied to the flow step.
// A volume whose bound is very small is combined with a vertical neighbour
// of a larger bound, so that the pair is solved as one volume. The first
// call of the run also shows the grid Peclet number and lists the volumes
// bound below one day in a report file beside the protocol.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <span>
#include <string>

#include "foundation/base/numberfit.h"
#include "foundation/base/caterror.h"
#include "foundation/base/console.h"
#include "foundation/register/current_interval.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "engine/flow/subrun_flow.h"
#include "transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace TRANSPORT {

namespace {

// The most sub-steps an interval may take.
constexpr double kMostSubsteps = 1.0e7;

bool english() {
    return INSTALL.language == 1;
}

// The bound of volume i (0-based) and the values of its report row; no
// bound when it neither carries flow nor decays.
struct Bound {
    bool bounded = false;
    float dt = 0.0f;
    // The bound with the outflow counted once, which decides the joining
    // of volumes (the same as with upwind weights).
    float join = 0.0f;
    float stored = 0.0f;  // Vm Rmin
    float lambda = 0.0f;  // largest decay rate
};

Bound boundOf(const StabilityArrays& a, size_t i, size_t n, int32_t components, float fz) {
    Bound b;
    const double Vm = 0.5 * (std::fabs(a.sovvol[i]) + std::fabs(a.sovvol[n + i])) - a.travol[i];
    float Rmax = 0.0f, Rmin = 0.0f, lambda = 0.0f;
    for (int32_t k = 0; k < components; ++k) {
        const size_t at = static_cast<size_t>(k) * n + i;
        const float R = a.retardation[at];
        Rmax = k == 0 ? R : std::max(Rmax, R);
        Rmin = k == 0 ? R : std::min(Rmin, R);
        lambda = k == 0 ? a.rates[at] : std::max(lambda, a.rates[at]);
    }
    const float vm = static_cast<float>(Vm);
    const float alpha = a.pavldis[i];
    auto along = [&](float q, float width, float factor) {
        return width > 0.0f ? std::fabs(q) * (0.5f + factor * alpha / width) : 0.0f;
    };
    // The water that leaves the volume: its discharges, or the outflow
    // through its faces where that is more (water leaving on opposite
    // sides, whose mean discharges cancel).
    const float discharge = std::fabs(a.traqx[i]) + std::fabs(a.traqy[i]) + std::fabs(a.traqz[i]);
    const float out = i < a.outflow.size() ? a.outflow[i] : 0.0f;
    // The rate at which the volume's mass can leave it: decay, outflow and
    // dispersion. The dispersion of the faces themselves, transverse and
    // diffusive parts included, when the conductance is given; else the
    // longitudinal dispersion of the volume's own discharges (the outflow
    // beyond them with the dispersion of the smallest width). With the
    // gradient-ratio weights a face carries, beside the upstream volume's
    // concentration, a share of the downstream one's that can reach the
    // difference to the volume beyond the upstream one: the outflow counts
    // twice. (Counted once, a sub-step at the bound leaves the swing between
    // neighbours undamped where the weights fall back to upwind, and the
    // weights keep it: a strip held at 25 kg/m3 against the flow at cell
    // Peclet number 0.2 swung as 20.63, 16.57, 14.07, 11.03 from cell to
    // cell where 20.50, 16.80, 13.77, 11.29 are the steady solution, with
    // another phase when numbered the other way.)
    const float advective = std::max(discharge, out);
    float H = 0.0f;
    if (a.conductance.empty()) {
        H = 2.0f * (0.5f * vm * Rmax * lambda + along(a.traqx[i], a.widthX[i], 1.0f) +
                    along(a.traqy[i], a.widthY[i], 1.0f) + along(a.traqz[i], a.divdz[i], fz));
        const float narrowest = std::min({a.widthX[i], a.widthY[i], a.divdz[i]});
        if (out > discharge) H += 2.0f * along(out - discharge, narrowest, 1.0f);
    } else {
        H = vm * Rmax * lambda + advective + a.conductance[i];
    }
    b.stored = vm * Rmin;
    b.lambda = lambda;
    if (H > 1e-15f) {
        b.bounded = true;
        b.dt = vm * Rmin / H;
        if (a.conductance.empty()) b.dt *= TRANSPORT_STATE.dischargeBoundFactor;
        b.join = b.dt;
        if (a.gradientWeights && !a.conductance.empty()) b.dt = vm * Rmin / (H + advective);
    }
    return b;
}

// The report file: the protocol's path with its first ".mes" replaced by
// ".mig"; empty when the path has none.
std::string reportPath() {
    std::string path = ERRORLOGMOD::state().protocolPath;
    const size_t at = path.find(".mes");
    if (at == std::string::npos) return {};
    path.replace(at, 4, ".mig");
    return path;
}

std::string firstCharacters(const std::string& path, size_t count) {
    return path.size() <= count ? path : path.substr(0, count);
}

void writeFailed(const std::string& path, int32_t& status) {
    CatValues values;
    values.a(firstCharacters(path, 64), 64);
    CATMESS("TRANS", 90, values, status);
    if (status == 0) status = 4;
}

// The header of the report file: the bound that is used. With the faces'
// dispersive conductances, their sum over the faces of the volume in the
// denominator (and in the rows in place of the dispersivity); without them
// the longitudinal dispersion of the volume's own discharges. With the
// gradient-ratio weights the faces' bound counts the outflow twice.
bool writeHeader(std::FILE* f, bool faces, bool doubled) {
    const char* facesLines[] = {
        english() ? " The stability criteria" : " Das Stabilit\xE4tskriterium",
        "                              nw*R*dV",
        " dt < -------------------------------------------------------------",
        doubled ? "      2 (|qx| + |qy| + |qz|) + Sum(D*A/l) + lambda*nw*R*dv"
                : "      |qx| + |qy| + |qz| + Sum(D*A/l) + lambda*nw*R*dv",
        english() ? "      Sum(D*A/l): over the faces of the volume, D its dispersion and"
                  : "      Sum(D*A/l): \xFC" "ber die Fl\xE4" "chen des Volumens, D deren Dispersion und",
        english() ? "      diffusion coefficient, A its area, l the distance of the centres"
                  : "      Diffusion, A deren Fl\xE4" "che, l der Abstand der Mittelpunkte",
        " ",
        " ",
        english() ? " leeds to a time step < 1 d (86400 s) due to the following finite volumes:"
                  : " ergibt eine Zeitschrittweite < 1 d (86400 s) durch folgende finite Volumina:",
        " ",
        " Finit. Vol.    nw*R*dV   dx    dy    dz    |qx|     |qy|     |qz|       D*A/l  lambda    dt",
    };
    const char* dischargeLines[] = {
        english() ? " The stability criteria" : " Das Stabilit\xE4tskriterium",
        "                                 nw*R*dV",
        " dt < --------------------------------------------------------------------",
        "                                   | |qx|   |qy|   |qz| |",
        "      |qx| + |qy| + |qz| + 2*ldisp*| ---- + ---- + ---- | + lambda*nw*R*dv",
        "                                   |  dx     dy     dz  |",
        " ",
        " ",
        english() ? " leeds to a time step < 1 d (86400 s) due to the following finite volumes:"
                  : " ergibt eine Zeitschrittweite < 1 d (86400 s) durch folgende finite Volumina:",
        " ",
        " Finit. Vol.    nw*R*dV   dx    dy    dz    |qx|     |qy|     |qz|   dlong  lambda    dt",
    };
    for (const char* line : faces ? std::span<const char* const>(facesLines) : std::span<const char* const>(dischargeLines))
        if (std::fprintf(f, "%s\n", line) < 0) return false;
    return true;
}

// A number in the exponent form 0.ddE+ee of Fortran's E edit descriptor
// with one digit before the point (ES), right-aligned in width columns.
// (Every single fits the widths the listing gives it.)
std::string scientific(float value, int width, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%*.*E", width, decimals, static_cast<double>(value));
    return text;
}
// A value too wide for its field takes fewer decimals, and then is written
// whole: the line of the listing grows.
std::string fixed(float value, int width, int decimals) {
    return NUMBERFIT::listed(value, width, decimals);
}

}  // namespace

void dispersionConductance(std::span<const Logical> active, std::span<const int32_t> divindst,
                           std::span<const int32_t> divindex, std::span<const float> trahmz,
                           std::span<const float> tradis, std::span<const float> widthX, std::span<const float> widthY,
                           std::span<const float> divdz, std::span<const float> totalPorosity, float diffusion,
                           std::span<float> conductance) {
    const size_t n = active.size(), K = trahmz.size();
    std::fill(conductance.begin(), conductance.begin() + static_cast<std::ptrdiff_t>(n), 0.0f);
    for (int32_t i = 1; i <= static_cast<int32_t>(n); ++i) {
        const size_t ii = static_cast<size_t>(i - 1);
        if (active[ii] == 0) continue;
        forwardCouplings(divindst, divindex, i, [&](int32_t d, int32_t j, int32_t L) {
            const size_t jj = static_cast<size_t>(j - 1), l = static_cast<size_t>(L - 1);
            if (active[jj] == 0) return;
            float distance = 0.0f, area = 0.0f;
            if (d == 0) {
                distance = (widthX[ii] + widthX[jj]) / 2.0f;
                area = trahmz[l] * std::min(widthY[ii], widthY[jj]);
            } else if (d == 1) {
                distance = (widthY[ii] + widthY[jj]) / 2.0f;
                area = trahmz[l] * std::min(widthX[ii], widthX[jj]);
            } else {
                distance = (divdz[ii] + divdz[jj]) / 2.0f;
                area = std::min(widthX[ii] * widthY[ii], widthX[jj] * widthY[jj]);
            }
            if (!(distance > 0.0f) || !(area > 0.0f)) return;
            const float Dm = diffusion * (totalPorosity[ii] + totalPorosity[jj]) / 2.0f;
            float coefficient = 0.0f;
            for (int32_t c = 0; c < 3; ++c) {
                const float D = tradis[static_cast<size_t>(c) * K + l];
                coefficient += c == d ? std::max(D + Dm, 0.0f) : std::fabs(D);
            }
            const float g = coefficient * area / distance;
            conductance[ii] += g;
            conductance[jj] += g;
        });
    }
}

void faceOutflow(std::span<const int32_t> divindst, std::span<const int32_t> divindex,
                 std::span<const float> sovrat, std::span<float> outflow) {
    const size_t n = outflow.size();
    std::fill(outflow.begin(), outflow.end(), 0.0f);
    for (int32_t i = 1; i <= static_cast<int32_t>(n); ++i) {
        forwardCouplings(divindst, divindex, i, [&](int32_t, int32_t j, int32_t L) {
            if (j < 1 || static_cast<size_t>(j) > n || L < 1 || static_cast<size_t>(L) > sovrat.size()) return;
            const float Q = sovrat[static_cast<size_t>(L - 1)];
            if (Q > 0.0f) outflow[static_cast<size_t>(i - 1)] += Q;
            else outflow[static_cast<size_t>(j - 1)] -= Q;
        });
    }
}

void stabilityBounds(const StabilityArrays& a, int32_t components, std::span<float> bounds) {
    const size_t n = a.active.size();
    const float fz = RUN.control.transport.verticalFactor;
    for (size_t i = 0; i < n; ++i) {
        const Bound b = boundOf(a, i, n, components, fz);
        bounds[i] = b.bounded ? b.dt : -1.0f;
        if (bounds.size() >= 2 * n) bounds[n + i] = b.bounded ? b.join : -1.0f;
    }
}

float shortestBound(const StabilityArrays& a, int32_t components) {
    const size_t n = a.active.size();
    const float fz = RUN.control.transport.verticalFactor;
    float shortest = std::numeric_limits<float>::max();
    for (size_t i = 0; i < n; ++i) {
        if (a.active[i] == 0 || i >= a.selected.size() || a.selected[i] == 0) continue;
        const Bound b = boundOf(a, i, n, components, fz);
        if (b.bounded && b.dt > 0.0f) shortest = std::min(shortest, b.dt);
    }
    return shortest;
}

void TRADTC(const StabilityArrays& a, int32_t components, std::span<int32_t> combination, float& dt,
            int32_t& combined, int32_t& status) {
    status = 0;
    auto fail = [&]() { CATERR("tradtc"); };
    State& state = TRANSPORT_STATE;
    const size_t n = a.active.size();
    const double t0 = intervalStart(), t1 = intervalEnd();
    const float fz = RUN.control.transport.verticalFactor;
    // 1. The floor and the combination threshold.
    const float floor = static_cast<float>(std::min((t1 - t0) / 100.0, 720.0));
    const float threshold = 12.0f * floor;

    if (state.stabilityFirstCall) {
        // 2. The grid Peclet number.
        float Pe = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            const float alpha = a.pavldis[i];
            if (a.active[i] == 0 || !(alpha > 0.0f)) continue;
            Pe = std::max({Pe, a.widthX[i] / alpha, a.widthY[i] / alpha, a.divdz[i] / alpha});
        }
        CATMESS("TRANS", 50, CatValues().r(Pe), status);
        if (status != 0) return fail();
        CONSOLE::writeLine("");
        // 4. The report of the volumes bound below one day.
        std::string path;
        // Written beside the report of an earlier run and put in its place
        // when complete.
        // A report beside the protocol: it does not wait for the disk.
        SAFEFILE::Unsynced unsynced;
        SAFEFILE::Replacement report;
        std::FILE* file = nullptr;
        bool skip = false;
        for (size_t i = 0; i < n && !skip; ++i) {
            if (a.active[i] == 0) continue;
            const Bound b = boundOf(a, i, n, components, fz);
            if (!b.bounded || !(b.dt < 86400.0f)) continue;
            if (file == nullptr) {
                path = reportPath();
                if (path.empty()) {
                    skip = true;
                    continue;
                }
                file = SAFEFILE::begin(path, false, report) ? UNITS::handle(report.unit) : nullptr;
                if (file == nullptr || !writeHeader(file, !a.conductance.empty(), a.gradientWeights)) {
                    SAFEFILE::discard(report);
                    writeFailed(path, status);
                    return fail();
                }
            }
            std::array<int32_t, 3> packed{};
            GEONAM(static_cast<int32_t>(i + 1), packed, status);
            if (status != 0) {
                SAFEFILE::discard(report);
                return fail();
            }
            std::string name(12, ' ');
            MOVITC(packed, name, 12);
            const float rate = b.lambda;
            // The dispersion term of the bound used: the faces' conductance
            // (m3/s), or the longitudinal dispersivity (m).
            const std::string dispersion = a.conductance.empty() ? fixed(a.pavldis[i], 6, 2)
                                                                 : " " + scientific(a.conductance[i], 9, 2);
            const std::string row = " " + name + scientific(b.stored, 10, 2) + fixed(a.widthX[i], 6, 0) +
                                    fixed(a.widthY[i], 6, 0) + fixed(a.divdz[i], 6, 1) +
                                    scientific(std::fabs(a.traqx[i]), 9, 2) + scientific(std::fabs(a.traqy[i]), 9, 2) +
                                    scientific(std::fabs(a.traqz[i]), 9, 2) + dispersion + scientific(rate, 9, 2) +
                                    fixed(b.dt, 7, 0);
            if (std::fprintf(file, "%s\n", row.c_str()) < 0) {
                SAFEFILE::discard(report);
                writeFailed(path, status);
                return fail();
            }
        }
        if (file != nullptr) {
            if (!SAFEFILE::commit(report)) {
                writeFailed(path, status);
                return fail();
            }
            CatValues values;
            values.a(firstCharacters(path, 64), 64);
            CATMESS("TRANS", 75, values, status);
            if (status != 0) return fail();
            CONSOLE::writeLine("");
        }
    }

    // 5. Combination and sub-step.
    if (!a.listClear) {
        for (size_t i = 0; i < n; ++i) {
            combination[2 * i] = static_cast<int32_t>(i + 1);
            combination[2 * i + 1] = 0;
        }
    }
    // The volumes of transport boundary records are never combined.
    auto boundaryVolume = [&](size_t i) {
        for (const MigrationRecord& r : a.records)
            if (r.volume == static_cast<int32_t>(i + 1)) return true;
        return false;
    };
    // The bound of a volume: as the interval fixed it, or formed anew.
    auto boundAt = [&](size_t i) {
        if (a.bounds.empty()) return boundOf(a, i, n, components, fz);
        Bound b;
        b.bounded = a.bounds[i] >= 0.0f;
        b.dt = a.bounds[i];
        b.join = a.bounds.size() >= 2 * n ? a.bounds[n + i] : b.dt;
        return b;
    };
    float Dmin = static_cast<float>(t1 - t0);
    size_t tightest = n;  // the volume of the shortest bound
    combined = 0;
    for (size_t i = 0; i < n; ++i) {
        if (a.selected[i] == 0) continue;
        const Bound b = boundAt(i);
        if (!b.bounded) continue;
        float bound = b.dt;
        if (b.join < threshold && combination[2 * i + 1] == 0 && !boundaryVolume(i)) {
            // A partner takes i when it lies in vertical contact, is free and
            // has a larger bound. A neighbour without bound of its own (no
            // flow, no decay) is no partner.
            auto tryPartner = [&](int32_t list) {
                const int32_t* rec = a.divindst.data() + 8 * i;
                if (rec[1 + list] <= 0) return false;
                int32_t position = rec[0];
                for (int32_t d = 0; d < list; ++d) position += rec[1 + d];
                const int32_t f = a.divindex[static_cast<size_t>(position - 1)];
                if (f <= 0 || static_cast<size_t>(f) > n) return false;
                const size_t ff = static_cast<size_t>(f - 1);
                const bool touching = list == 5 ? a.divz[i] - 0.1f < a.divz[ff] + a.divdz[ff]
                                                : a.divdz[i] + a.divz[i] > a.divz[ff] - 0.1f;
                if (!touching || combination[2 * ff] == 0 || combination[2 * ff + 1] != 0) return false;
                const Bound other = boundAt(ff);
                if (!other.bounded || !(other.join > b.join) || boundaryVolume(ff)) return false;
                combination[2 * i] = 0;
                combination[2 * ff + 1] = static_cast<int32_t>(i + 1);
                bound = other.dt;
                ++combined;
                return true;
            };
            if (!tryPartner(5)) tryPartner(2);
        }
        if (bound < Dmin) {
            Dmin = bound;
            tightest = i;
        }
    }
    // 6. The combined volumes are counted as they are combined.
    // 7. A bound below the floor is kept: the sub-steps stay within the
    // stability of every volume however short they must be (raised to the
    // floor, they let a volume take more than it holds and gain mass
    // without end). An interval that would take more than kMostSubsteps of
    // them ends the transport with TRANS 22, naming the volume and the
    // sub-step it needs.
    if (Dmin < floor && tightest < n && t1 - t0 > kMostSubsteps * static_cast<double>(Dmin)) {
        CatValues values;
        volumePlace(values, static_cast<int32_t>(tightest + 1)).r(Dmin).r(static_cast<float>(t1 - t0));
        CATMESS("TRANS", 22, values, status);
        if (status == 0) status = 4;
        return fail();
    }
    dt = Dmin;
    // 8.
    state.stabilityFirstCall = false;
}

}  // namespace TRANSPORT
