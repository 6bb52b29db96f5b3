// The hand-over after the sub-steps of an interval. TRAPOS gives the rest
// of the engine the new concentrations: the single-precision copies
// "trarh1" ... that the saved run writes, the densities "trarho" and
// "trarho8" (1000 plus the summed concentrations, plus the difference of a
// density field of the input from the density of the initial
// concentrations) that the next flow step uses, the concentration of the
// water that outflowing boundary conditions and extracting wells take from
// the aquifer (the hydrograph files show
// what really leaves the model), the marks of the transport boundary
// entries, the exchange of water and solute of every surface water
// ("tramares") and, at the end of the run, the solute inflow into the
// residual pit lakes ("result/zustrom.res").
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "engine/modelbuild/edge_cells.h"
#include "foundation/base/numberfit.h"
#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "engine/flow/flow_state.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"
#include "engine/output/output_internal.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/safefile.h"
#include "engine/modelbuild/subbld_work.h"
#include "engine/flow/subrun_flow.h"
#include "transport_kernels.h"
#include "foundation/base/utilit90.h"

namespace TRANSPORT {

namespace {

constexpr float kSmallFlow = 1.0e-10f;

// The path of a file in the folder "result" of the output folder.
bool resultPath(std::string_view file, std::string& path, int32_t& status) {
    std::string folder;
    int32_t sp = 0, blk = 0;
    FILENAME("geoout", folder, sp, blk, status);
    if (status != 0) return false;
    folder = FIXEDTEXT::trimRight(folder);
    const char separator = INSTALL.pathSeparator;
    if (folder.empty() || folder.back() != separator) folder += separator;
    path = folder + "result" + separator + std::string(file);
    return true;
}

}  // namespace

void boundaryConcentrations(const BoundaryHandOver& h, std::span<const double> traeig, size_t n, int32_t C,
                            std::span<const MigrationRecord> records, double intervalLength) {
    const size_t B = static_cast<size_t>(std::max(h.nB, 0));
    const size_t cc = static_cast<size_t>(C);
    // Boundary conditions: tiny flows are none; a condition that takes
    // water out of the aquifer (or none) carries its volume's water.
    for (size_t j = 0; j < B && j < h.sovvr.size(); ++j)
        if (std::fabs(h.sovvr[j]) < kSmallFlow) h.sovvr[j] = 0.0f;
    const size_t rows = static_cast<size_t>(std::max(h.ravRows, 0));
    for (size_t j = 0; j < B && j < h.sovhr.size() && j < h.sovvr.size() && j < h.ravinr.size() && j < rows; ++j) {
        if (h.sovhr[j] == 0.0f || h.sovvr[j] > 0.0f) continue;
        // Of a row given by a divided edge cell, the mean over its
        // sub-cells along the edge by their shares of its flow.
        for (size_t k = 0; k < cc && k * rows + j < h.raveig.size(); ++k) {
            double c = 0.0;
            bool inside = false;
            EDGE_CELLS.spread(j, h.ravinr[j], [&](int32_t v, double share) {
                if (v < 1 || static_cast<size_t>(v) > n) return;
                c += share * traeig[k * n + static_cast<size_t>(v - 1)];
                inside = true;
            });
            if (inside) h.raveig[k * rows + j] = static_cast<float>(c);
        }
    }
    // Transport boundary entries: the series shows the entry's
    // concentrations, and a tiny flow of the sign of its mass flow marks it
    // as active for the hydrograph series.
    for (const MigrationRecord& r : records) {
        const int32_t s = r.condition;
        if (s == 0) continue;
        const size_t ss = static_cast<size_t>(std::abs(s) - 1);
        if (ss >= h.sovvr.size()) continue;
        h.sovvr[ss] = 0.0f;
        for (size_t k = 0; k < cc && k < static_cast<size_t>(kMigrationComponents); ++k) {
            const double c = r.concentration[k];
            if (c > 0.0) {
                const double m = r.second[k];
                const double q = r.value != 0.0 ? 1.0e-20 * m / c : 1.0e-20 * m / (intervalLength * c);
                h.sovvr[ss] = static_cast<float>(q);
            }
            if (ss < rows && k * rows + ss < h.raveig.size()) h.raveig[k * rows + ss] = c > 0.0 ? static_cast<float>(c) : 0.0f;
        }
    }
}

void wellConcentrations(const BoundaryHandOver& h, std::span<const double> traeig, size_t n, int32_t C) {
    const size_t B = static_cast<size_t>(std::max(h.nB, 0));
    const size_t rows = static_cast<size_t>(std::max(h.brvRows, 0));
    size_t element = 0;
    for (int32_t j = 1; j <= h.nW && static_cast<size_t>(j) <= h.bgvnrb.size(); ++j) {
        const int32_t count = std::max(h.bgvnrb[static_cast<size_t>(j - 1)], 0);
        const size_t first = element;
        element += static_cast<size_t>(count);
        const size_t series = B + static_cast<size_t>(j - 1);
        if (series >= h.sovhr.size() || series >= h.sovvr.size()) continue;
        if (h.sovhr[series] == 0.0f || !(h.sovvr[series] < 0.0f)) continue;
        for (size_t k = 0; k < static_cast<size_t>(C); ++k) {
            double water = 0.0, mass = 0.0;
            for (size_t e = first; e < element && e < h.bgvinl.size() && e < h.sovvrl.size(); ++e) {
                const float q = h.sovvrl[e];
                const int32_t v = h.bgvinl[e];
                if (!(q < 0.0f) || v < 1 || static_cast<size_t>(v) > n) continue;
                water -= q;
                mass -= static_cast<double>(q) * traeig[k * n + static_cast<size_t>(v - 1)];
            }
            const size_t at = k * rows + static_cast<size_t>(j - 1);
            if (static_cast<size_t>(j - 1) < rows && at < h.brveig.size())
                h.brveig[at] = water > 0.0 ? static_cast<float>(mass / water) : 0.0f;
        }
    }
}

void waterExchange(const BoundaryHandOver& h, std::span<const double> traeig, size_t n, int32_t C, int32_t T,
                   int32_t g, std::span<float> tramares) {
    const size_t B = static_cast<size_t>(std::max(h.nB, 0));
    const size_t W = static_cast<size_t>(std::max(h.nW, 0));
    const size_t L = static_cast<size_t>(std::max(h.nL, 0));
    const size_t rows = static_cast<size_t>(std::max(h.brvRows, 0));
    const size_t cc = static_cast<size_t>(C);
    auto at = [&](size_t v, size_t z, size_t k, int32_t t) {
        return v + 4 * (z + L * (k + cc * static_cast<size_t>(t - 1)));
    };
    if (g < 1 || g >= T || tramares.size() < 4 * L * cc * static_cast<size_t>(T)) return;
    // The elements of the waters follow those of the wells.
    size_t element = 0;
    for (size_t j = 0; j < W && j < h.bgvnrb.size(); ++j) element += static_cast<size_t>(std::max(h.bgvnrb[j], 0));
    for (size_t z = 0; z < L && W + z < h.bgvnrb.size(); ++z) {
        const size_t first = element;
        element += static_cast<size_t>(std::max(h.bgvnrb[W + z], 0));
        const size_t series = B + W + z;
        const bool working = series < h.sovhr.size() && series < h.sovvr.size() &&
                             (h.sovhr[series] != 0.0f || h.sovvr[series] != 0.0f);
        for (size_t k = 0; k < cc; ++k) {
            std::array<double, 4> v{};
            if (working) {
                const size_t given = k * rows + W + z;
                const double inflowing = W + z < rows && given < h.brveig.size() ? h.brveig[given] : 0.0;
                for (size_t e = first; e < element && e < h.bgvinl.size() && e < h.sovvrl.size(); ++e) {
                    const double q = h.sovvrl[e];
                    const int32_t vol = h.bgvinl[e];
                    if (q < 0.0) {
                        const double c = vol >= 1 && static_cast<size_t>(vol) <= n
                                             ? traeig[k * n + static_cast<size_t>(vol - 1)]
                                             : 0.0;
                        v[0] -= q;
                        v[1] -= q * c;
                    } else if (q > 0.0) {
                        v[2] += q;
                        v[3] += q * inflowing;
                    }
                }
                bool rowEmpty = true;
                for (size_t x = 0; x < 4; ++x) rowEmpty = rowEmpty && tramares[at(x, z, k, g)] == 0.0f;
                if (rowEmpty)
                    for (size_t x = 0; x < 4; ++x) tramares[at(x, z, k, g)] = static_cast<float>(v[x]);
            }
            for (size_t x = 0; x < 4; ++x) tramares[at(x, z, k, g + 1)] = static_cast<float>(v[x]);
        }
    }
}

void writePitLakeInflow(std::span<const float> tramares, std::span<const float> contim, int32_t L, int32_t C,
                        int32_t T, std::span<const std::string> names, int32_t& status) {
    status = 0;
    const size_t LL = static_cast<size_t>(std::max(L, 0)), cc = static_cast<size_t>(std::max(C, 0));
    auto value = [&](size_t v, size_t z, size_t k, int32_t t) {
        return tramares[v + 4 * (z + LL * (k + cc * static_cast<size_t>(t - 1)))];
    };
    if (tramares.size() < 4 * LL * cc * static_cast<size_t>(std::max(T, 0)) || contim.size() < static_cast<size_t>(T))
        return;
    std::string path;
    // Written beside the table of an earlier run and put in its place when
    // complete.
    // As the other tables of the run's end it does not wait for the disk.
    SAFEFILE::Unsynced unsynced;
    SAFEFILE::Replacement out;
    std::FILE* file = nullptr;
    bool ok = true;
    auto put = [&](const std::string& line) {
        ok = ok && std::fprintf(file, "%s\n", FIXEDTEXT::trimRight(line).c_str()) >= 0;
    };
    const int32_t timeUnit = MODEL_TIME.timeUnit;
    const int32_t flowUnit = std::clamp(MODEL_TIME.flowUnit, 1, 4);
    static constexpr const char* kRateUnits[] = {"kg/s  ", "kg/min", "kg/h  ", "kg/d  "};
    static constexpr double kRateSeconds[] = {1.0, 60.0, 3600.0, 86400.0};
    for (size_t z = 0; z < LL; ++z) {
        bool listed = false;
        for (size_t k = 0; k < cc && !listed; ++k)
            for (int32_t t = 2; t <= T && !listed; ++t) listed = value(0, z, k, t) != 0.0f;
        if (!listed) continue;
        if (file == nullptr) {
            if (!resultPath("zustrom.res", path, status)) return;
            if (!SAFEFILE::begin(path, false, out)) {
                OUTPUTWORK::pathMessage("OUTPUT", 30, path, status);
                if (status == 0) status = 4;
                return;
            }
            file = UNITS::handle(out.unit);
        }
        const std::string name = z < names.size() ? FIXEDTEXT::fit(names[z], 3) : std::string(3, ' ');
        put("Restloch " + name);
        put(std::string(timeUnit <= 5 ? "    Zeit    Massenzustrom in " : "   Datum    Massenzustrom in ") +
            kRateUnits[flowUnit - 1]);
        for (int32_t t = 1; t <= T; ++t) {
            std::string line;
            float time = contim[static_cast<size_t>(t - 1)];
            if (timeUnit <= 5) {
                // A time too wide for its ten places takes fewer decimals,
                // and then is written whole: the line grows.
                line = NUMBERFIT::listed(time / timeUnitFactor(timeUnit), 10, 1);
            } else {
                std::string date(10, ' ');
                GEODAT(date, time, 2);
                line = FIXEDTEXT::fit(date, 10);
            }
            line += "  ";
            for (size_t k = 0; k < cc; ++k) {
                std::string v = exponentText(value(1, z, k, t == 1 ? 2 : t) * kRateSeconds[flowUnit - 1], 12, 5);
                // One component: its value with a decimal comma (where the
                // time grew, the value moved along with it).
                if (cc == 1 && v.size() >= 3 && v[2] == '.') v[2] = ',';
                line += v;
            }
            put(line);
        }
    }
    if (file == nullptr) return;
    if (!ok) SAFEFILE::discard(out);
    if (!ok || !SAFEFILE::commit(out)) {
        OUTPUTWORK::pathMessage("OUTPUT", 30, path, status);
        if (status == 0) status = 4;
        return;
    }
    OUTPUTWORK::pathMessage("OUTPUT", 50, path, status);
}

void TRAPOS(int32_t& status) {
    status = 0;
    const int32_t C = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
    const int32_t g = CURRENT_INTERVAL.row;
    const int32_t T = static_cast<int32_t>(SUBBLDWORK::elementCount(ARR::contim));
    AREABOPN("trapos", status);
    if (status != 0) return CATERR("trapos");
    const FlowCounts counts = flowCounts(status);
    MEMORYMOD::Binding bind(status);
    auto traeig = bind.view<const double>(ARR::traeig);
    const size_t n = static_cast<size_t>(bind.extents(ARR::traeig)[0]);
    bind.holds(ARR::traeig, traeig, static_cast<int64_t>(n) * C);
    auto rho = bind.optional<float>(ARR::trarho);
    auto rho8 = bind.optional<double>(ARR::trarho8);
    // A density field of the input keeps its difference from that of the
    // initial concentrations.
    auto given = bind.optional<const float>(ARR::pavdrho);
    // 1. The component copies and the densities.
    for (int32_t k = 1; k <= C && bind.ok(); ++k) {
        const std::string name = ARR::componentName(ARR::FAMILY::trarh, k);
        auto copy = bind.view<float>(name);
        if (!bind.ok()) break;
        const double* c = traeig.data() + static_cast<size_t>(k - 1) * n;
        for (size_t i = 0; i < n && i < copy.size(); ++i) copy[i] = static_cast<float>(c[i]);
    }
    if (bind.ok() && (!rho.empty() || !rho8.empty())) {
        for (size_t i = 0; i < n; ++i) {
            double sum = 0.0;
            for (size_t k = 0; k < static_cast<size_t>(C); ++k) sum += traeig[k * n + i];
            const double density = 1000.0 + sum + (i < given.size() ? given[i] : 0.0);
            if (i < rho.size()) rho[i] = static_cast<float>(density);
            if (i < rho8.size()) rho8[i] = density;
        }
    }
    // 2. - 6. The boundary series.
    const int32_t series = counts.nB + counts.nW + counts.nL;
    if (bind.ok() && series > 0) {
        BoundaryHandOver h;
        h.nB = counts.nB;
        h.nW = counts.nW;
        h.nL = counts.nL;
        h.sovhr = bind.optional<const float>(ARR::sovhr);
        h.sovvr = bind.optional<float>(ARR::sovvr);
        h.ravinr = bind.optional<const int32_t>(ARR::ravinr);
        h.raveig = bind.optional<float>(ARR::raveig);
        h.bgvnrb = bind.optional<const int32_t>(ARR::bgvnrb);
        h.bgvinl = bind.optional<const int32_t>(ARR::bgvinl);
        h.sovvrl = bind.optional<const float>(ARR::sovvrl);
        h.brveig = bind.optional<float>(ARR::brveig);
        if (!h.raveig.empty()) h.ravRows = bind.extents(ARR::raveig)[0];
        if (!h.brveig.empty()) h.brvRows = bind.extents(ARR::brveig)[0];
        if (bind.ok()) {
            boundaryConcentrations(h, traeig, n, C, WATERS_STATE.migration, intervalEnd() - intervalStart());
            if (counts.nW >= 1) wellConcentrations(h, traeig, n, C);
        }
        if (bind.ok() && counts.nL >= 1 && T >= 2) {
            if (!MEMORYMOD::Binding::present(ARR::tramares)) {
                int32_t index = 0;
                MEMDEF(ARR::tramares, MEMORYMOD::kReal, 4, 4, counts.nL, C, T, index, status);
            }
            auto tramares = bind.view<float>(ARR::tramares);
            if (bind.ok()) waterExchange(h, traeig, n, C, T, g, tramares);
            // 7. The inflow into the pit lakes at the end of the run.
            if (bind.ok() && g == T - 1) {
                auto contim = bind.view<const float>(ARR::contim);
                std::vector<std::string> names(static_cast<size_t>(counts.nL), std::string(12, ' '));
                const int32_t georbn = MEMNR(ARR::georbn);
                for (int32_t z = 1; z <= counts.nL && georbn != 0 && status == 0; ++z) {
                    const int32_t e = counts.nB + counts.nW + z;
                    MEMRC1(georbn, names[static_cast<size_t>(z - 1)], e, e, status);
                }
                if (bind.ok()) writePitLakeInflow(tramares, contim, counts.nL, C, T, names, status);
            }
        }
    }
    int32_t closeStatus = 0;
    AREABCLS("trapos", closeStatus);
    if (status == 0) status = closeStatus;
    if (status != 0) CATERR("trapos");
}

}  // namespace TRANSPORT
