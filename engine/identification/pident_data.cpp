#include "pident_data.h"

#include <algorithm>
#include <cmath>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "engine/modelbuild/divier_data.h"
#include "foundation/base/fixedtext.h"
#include "foundation/store/memory.h"
#include "foundation/register/messstellen.h"
#include "foundation/register/messstellen_points.h"
#include "foundation/base/runsettings.h"
#include "foundation/base/subsystem.h"

IdentificationRun IDENTIFICATION_RUN;

void resetIdentificationRun() {
    IDENTIFICATION_RUN = IdentificationRun{};
}

VELDRA_SUBSYSTEM(identification_run, resetIdentificationRun)

namespace PIDENTDATA {

Counts counts() {
    Counts c;
    c.ng = std::max(MESSSTELLEN::nmess, 0);
    c.nt = std::max(MESSSTELLEN::flaggedTimes, 0);
    if (const int32_t index = MEMNR(ARR::contim); index != 0)
        c.nr = static_cast<int32_t>(MEMORYMOD::entry(index).elementCount());
    c.nz = ZONES.largest;
    c.np = ZONES.total;
    c.nc = std::max(RUN.control.transport.nrho, 0) + std::max(RUN.control.transport.nrhm, 0);
    c.nv = DIVIERDATA.nvol;
    c.n = ZONES.count;
    return c;
}

bool kindAndZone(int32_t p, int32_t& kind, int32_t& zone) {
    int32_t before = 0;
    for (int32_t k = 1; k <= kZoneKinds; ++k) {
        const int32_t n = ZONES.count[static_cast<size_t>(k - 1)];
        if (p > before && p <= before + n) {
            kind = k;
            zone = p - before;
            return true;
        }
        before += n;
    }
    kind = 0;
    zone = 0;
    return false;
}

int32_t parameterOf(int32_t kind, int32_t zone) {
    int32_t p = zone;
    for (int32_t k = 1; k < kind; ++k) p += ZONES.count[static_cast<size_t>(k - 1)];
    return p;
}

std::string label(int32_t kind, int32_t zone) {
    return std::string(kPrefix[static_cast<size_t>(kind - 1)]) + FIXEDTEXT::fit(ZONES.name(zone, kind), kZoneNameLength);
}

std::string trimmedLabel(int32_t kind, int32_t zone) {
    return FIXEDTEXT::fit(std::string(kPrefix[static_cast<size_t>(kind - 1)]) +
                              FIXEDTEXT::trimLeft(ZONES.name(zone, kind)),
                          12);
}

bool enoughSpace(int32_t& status) {
    return AREA::enoughSpace("PIDENT", 10, status);
}

float objectiveOf(double sum, int32_t n) {
    return static_cast<float>(std::sqrt(sum / divisorOf(n)));
}

float sumOfSquares(float objective, int32_t n) {
    return objective * objective * static_cast<float>(divisorOf(n));
}

void wrongShape(int32_t& status) {
    CATMESS("REFOPN", 20, CatValues{}, status);
    if (status == 0) status = 4;
}

bool unseenRun(const Counts& c, std::span<const float> piddh, int32_t r) {
    if (c.ng < 1 || c.nt < 1 || r < 1 || r > c.np) return false;
    if (piddh.size() < deviationAt(c, c.ng, c.nt, c.np + 1) + 1) return false;
    constexpr float kMissing = -5.0e37f;
    const double tolerance = std::max(static_cast<double>(RUN.control.epsm), 1e-12);
    for (int32_t t = 1; t <= c.nt; ++t)
        for (int32_t i = 1; i <= c.ng; ++i) {
            const float run = piddh[deviationAt(c, i, t, r)], base = piddh[deviationAt(c, i, t, c.np + 1)];
            if ((run > kMissing) != (base > kMissing)) return false;
            if (run > kMissing && std::fabs(static_cast<double>(run) - base) > tolerance) return false;
        }
    return true;
}

int32_t unitVariant(int32_t metres, int32_t other) {
    return RUN.control.calculationKind == 2 ? metres : other;
}

}  // namespace PIDENTDATA
