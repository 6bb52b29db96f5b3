// The result tables of an output time: the time folder, the element result
// tables of the global grid and the magnifiers, and the boundary results.
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/register/boundary_counts.h"
#include "foundation/base/caterror.h"
#include "foundation/register/current_interval.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "engine/modelbuild/initial_output.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_spool.h"
#include "foundation/register/model_time.h"
#include "output.h"
#include "output_internal.h"
#include "output_savedrun.h"
#include "outrmas.h"
#include "foundation/base/routine.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/utilit90.h"

namespace {

using OUTPUTWORK::chunk;
using OUTPUTWORK::exists;

bool lookUp(ElementArrays& a, int32_t components, int32_t& status) {
    MEMORYMOD::Binding bind(status);
    a.divizu = bind.view<const int32_t>(ARR::divizu);
    a.divindst = bind.view<const int32_t>(ARR::divindst);
    a.divindex = bind.view<const int32_t>(ARR::divindex);
    a.geobln = bind.optional<const int32_t>(ARR::geobln);
    a.sovrat = bind.view<const float>(ARR::sovrat);
    a.pavsto = bind.view<const float>(ARR::pavsto);
    a.pavindst = bind.view<const int32_t>(ARR::pavindst);
    if (components >= 1) a.components = bind.view<const double>(exists(ARR::traeig) ? ARR::traeig : ARR::rwaeig);
    a.sovvx = bind.view<const float>(ARR::sovvx);
    a.sovvy = bind.view<const float>(ARR::sovvy);
    a.sovvz = bind.optional<const float>(ARR::sovvz);
    a.ne = bind.view<const float>(exists(ARR::sovne) ? ARR::sovne : ARR::pavne);
    a.pavns = bind.view<const float>(ARR::pavns);
    // The velocities are per volume like the parameters.
    return SUBBLDWORK::holdsVolumeCounts(bind, a.divindst) &&
           bind.eachHolds(DIVIERDATA.nvol, {ARR::sovvx, ARR::sovvy, ARR::sovvz, ARR::pavindst});
}

// The element result tables of every grid, in the block "outrdbf".
bool elementTables(const std::string& folder, int32_t result, double number, int32_t& status) {
    const std::string_view base = elementTableBase();
    const std::string prefix = OUTPUTWORK::projectPrefix();
    return OUTPUTWORK::inBlock("outrdbf", status, [&] {
        // Scratch sized for the largest grid.
        const int32_t lupes = SUBBLDWORK::magnifierCount();
        int32_t nc = MODEL_SPOOL.m, nr = MODEL_SPOOL.n, nl = MODEL_SPOOL.l;
        for (int32_t k = 1; k <= lupes; ++k) {
            const SUBBLDWORK::Magnifier g = SUBBLDWORK::magnifier(k);
            if (!g.coded) continue;
            nc = std::max(nc, g.ncol);
            nr = std::max(nr, g.nrow);
            nl = std::max(nl, g.nlay);
        }
        const int32_t n = std::clamp(RUN.control.transport.nrho, 0, kMaxComponents);
        const int64_t cells = int64_t{nc} * nr * nl;
        const int64_t N = std::max<int64_t>(SUBBLDWORK::elementCount(ARR::divizu), 0);
        ElementScratch s;
        s.dxGlobal = chunk<float>(MODEL_SPOOL.m);
        s.dyGlobal = chunk<float>(MODEL_SPOOL.n);
        s.x = chunk<double>(nc);
        s.y = chunk<double>(nr);
        for (std::span<float>* c : {&s.zb, &s.m1, &s.m2, &s.m3, &s.g, &s.h, &s.qgn, &s.qra, &s.qbr, &s.qwa, &s.qxm,
                                    &s.qxp, &s.qym, &s.qyp, &s.qzu, &s.qzo, &s.vx, &s.vy, &s.vz})
            *c = chunk<float>(cells);
        s.balance = chunk<int32_t>(3 * cells);
        s.spare = chunk<int32_t>(cells);
        s.components = chunk<float>(cells * n);
        s.volume = chunk<float>(N);
        ElementArrays a;
        if (!lookUp(a, n, status)) return false;
        if (!OUTPUTWORK::enoughSpace("OUTPUT", status)) return false;
        for (int32_t k = 0; k <= lupes; ++k) {
            int32_t kc = MODEL_SPOOL.m, kr = MODEL_SPOOL.n, kl = MODEL_SPOOL.l;
            if (k >= 1) {
                const SUBBLDWORK::Magnifier g = SUBBLDWORK::magnifier(k);
                if (!g.coded) continue;
                kc = g.ncol;
                kr = g.nrow;
                kl = g.nlay;
            }
            const std::string table =
                folder + INSTALL.pathSeparator + elementTableName(prefix, base, k);
            // Each grid's table in a block of its own, so that the arrays it
            // locks are released before the next grid's: a model of many
            // magnifiers would run out of locks.
            if (!OUTPUTWORK::inBlock("outrdbk", status, [&] {
                    OUTRDBF(s, a, table, k, kc, kr, kl, result, number, status);
                    return status == 0;
                }))
                return false;
        }
        return true;
    });
}

// The boundary results, each writer when the model has its objects.
bool boundaryResults(const std::string& folder, double number, int32_t& status) {
    const BoundaryCounts& b = BOUNDARY_COUNTS;
    const std::string table = folder + INSTALL.pathSeparator + OUTPUTWORK::projectPrefix() + "rand.dbf";
    if (b.nf > 0) OUTRMAS::OUTRFLU(number, table, status);
    if (status == 0 && b.nw > 0) OUTRMAS::OUTRBRU(number, table, status);
    if (status == 0 && b.nl > 0)
        OUTPUTWORK::inBlock("outrsee", status, [&] {
            OUTRMAS::OUTRSEE(number, table, status);
            return status == 0;
        });
    if (status == 0 && b.nl > 0)
        OUTPUTWORK::inBlock("outrgew", status, [&] {
            OUTRMAS::OUTRGEW(number, table, status);
            return status == 0;
        });
    if (status == 0)
        OUTPUTWORK::inBlock("outrdbf", status, [&] {
            OUTRMAS::OUTRRAND(number, table, status);
            return status == 0;
        });
    return status == 0;
}

}  // namespace

double currentOutputTime() {
    return INITIAL_OUTPUT ? CURRENT_INTERVAL.t1 : CURRENT_INTERVAL.t2;
}

void outputTimeLabel(double t, std::string& label, double& number) {
    if (MODEL_TIME.timeUnit >= 6) {
        std::string date(10, ' ');
        double time = t + 0.5;
        GEODATD(date, time, 2);
        label = date.substr(6, 4) + date.substr(3, 2) + date.substr(0, 2);
        REPLCHAR(' ', '0', label);
        number = static_cast<double>(std::strtol(label.c_str(), nullptr, 10));
    } else {
        number = unitTimeNumber(t, MODEL_TIME.timeUnit);
        label = unitTimeLabel(t, MODEL_TIME.timeUnit);
    }
    // Blank-padded to 10 characters; a longer label stays whole.
    if (label.size() < 10) label.resize(10, ' ');
}

std::string timeFolderName(std::string_view label) {
    return timeFileName("db", label);
}

std::string timeFileName(std::string_view prefix, std::string_view label) {
    // In time units the whole label: a name of the time itself, as long as
    // it is (db31536000).
    if (MODEL_TIME.timeUnit < 6) return std::string(prefix) + FIXEDTEXT::trimRight(label);
    const std::string padded = FIXEDTEXT::fit(label, 10);
    std::string name = std::string(prefix) + FIXEDTEXT::trimRight(padded.substr(0, 6));
    const std::string more = padded.substr(6, 2);
    if (more != "  ") name += "." + FIXEDTEXT::trimRight(more);
    return name;
}

void OUTDBR(int32_t result, int32_t rand, int32_t& status) {
    status = 0;
    auto fail = [&] {
        // A result that could not be written leaves no file of the earlier
        // run in the output time's folder beside this run's.
        OUTPUTWORK::clearEarlierResults();
        CATERR("outdbr");
    };
    // 1. Label, folders.
    const double t = currentOutputTime();
    std::string label;
    double number = 0.0;
    outputTimeLabel(t, label, number);
    std::string resultFolder;
    if (!OUTPUTWORK::resultFolder(resultFolder, status)) return fail();
    const std::string folder = resultFolder + INSTALL.pathSeparator + timeFolderName(label);
    ::mkdir(resultFolder.c_str(), 0777);
    ::mkdir(folder.c_str(), 0777);
    OUTPUTWORK::beginResultFolder(folder);

    // 2. Element tables, 3. boundary results.
    if (result >= 1 && !elementTables(folder, result, number, status)) return fail();
    if (rand >= 1 && BOUNDARY_COUNTS.sum() >= 1 && !boundaryResults(folder, number, status)) return fail();
}
