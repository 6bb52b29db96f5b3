// The objective function of one run of the identification.
#include <cmath>

#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "foundation/store/memory.h"
#include "pident.h"
#include "pident_data.h"
#include "engine/modelbuild/subbld_work.h"

using namespace SUBBLDWORK;

void PIDGUETE(int32_t r, float& objective, int32_t& status) {
    status = 0;
    const PIDENTDATA::Counts c = PIDENTDATA::counts();
    inBlock("pidguete", status, [&]() {
        MEMORYMOD::Binding bind(status);
        auto partners = bind.view<const int32_t>(ARR::pivkop);
        auto piddh = bind.view<const float>(ARR::piddh);
        if (!bind.ok()) return false;
        const size_t size = static_cast<size_t>(c.ng) * static_cast<size_t>(c.nt) * static_cast<size_t>(c.np + 1);
        if (partners.size() < static_cast<size_t>(c.ng) || piddh.size() < size || r < 1 || r > c.np + 1) {
            PIDENTDATA::wrongShape(status);
            return false;
        }
        auto d = [&](int32_t j, int32_t t) { return piddh[PIDENTDATA::deviationAt(c, j, t, r)]; };
        // Every deviation that is not 0 is a measured value (a value that
        // is no number counts too); the squares are formed singly and
        // summed in double precision.
        int32_t n = 0;
        double sum = 0.0;
        for (int32_t t = 1; t <= c.nt; ++t)
            for (int32_t j = 1; j <= c.ng; ++j) {
                const float v = d(j, t);
                if (v != 0.0f) ++n;
                sum += static_cast<double>(v * v);
            }
        IDENTIFICATION_RUN.measuredValues = n;
        // The gradient pairs: the difference of the deviations of a point
        // and its partner where both were measured.
        if (RUN.control.calculationKind == 2) {
            for (int32_t j = 1; j <= c.ng; ++j) {
                const int32_t m = partners[static_cast<size_t>(j - 1)];
                if (m < 1 || m > c.ng) continue;
                for (int32_t t = 1; t <= c.nt; ++t) {
                    const float a = d(j, t), b = d(m, t);
                    if (a == 0.0f || b == 0.0f) continue;
                    const float e = a - b;
                    sum += static_cast<double>(e * e);
                }
            }
        }
        objective = PIDENTDATA::objectiveOf(sum, n);
        return true;
    });
    if (status != 0) CATERR("pidguete");
}
