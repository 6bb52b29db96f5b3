// The global balance of a steady iteration.
#include <algorithm>
#include <cmath>

#include "foundation/store/area.h"
#include "foundation/register/arrays.h"
#include "foundation/base/caterror.h"
#include "geoutil.h"
#include "foundation/store/memory.h"
#include "foundation/register/model_time.h"

// ===========================================================================
// Global balance of a steady iteration
// ===========================================================================

float STEADY_IMBALANCE = 0.0f;
float STEADY_TURNOVER = 0.0f;
float STEADY_INFLOW = 0.0f;
float STEADY_OUTFLOW = 0.0f;

void GEOBIL(float& error, int32_t& status, double storing, double swing) {
    status = 0;
    // With densities the flows of the volumes do not balance by themselves;
    // the steady iteration then ends at once.
    if (MEMNR(ARR::pavrho) != 0) {
        error = 0.0f;
        STEADY_IMBALANCE = 0.0f;
        STEADY_TURNOVER = 0.0f;
        STEADY_INFLOW = 0.0f;
        STEADY_OUTFLOW = 0.0f;
        return;
    }
    const int32_t sovq = MEMNR(ARR::sovq);
    int32_t nv = 0, d2 = 0, d3 = 0, d4 = 0, length = 0;
    if (sovq != 0) MEMDM(sovq, length, nv, d2, d3, d4);
    AREABOPN("geobil", status);
    if (status != 0) {
        CATERR("geobil");
        return;
    }
    auto done = [&](bool failed) {
        int32_t closeStatus = 0;
        AREABCLS("geobil", closeStatus);
        if (!failed && closeStatus != 0) status = closeStatus;
        if (status != 0) CATERR("geobil");
    };
    const int64_t address = IAREA((std::max(nv, 1) * 4 + 7) / 8);
    if (!AREA::enoughSpace("VELDRA", 15, status)) return done(true);
    auto flows = AREA::elementsAt<float>(address, static_cast<size_t>(nv));
    MEMRDR(sovq, flows, status);
    if (status != 0) return done(true);
    float in = 0.0f, out = 0.0f;
    for (float q : flows) {
        if (q >= 0.0f)
            in += q;
        else
            out += q;
    }
    // The cells that still store or release water are unsettled however
    // their changes cancel in the model's sum; what the model's water swings
    // by over the span, as cells fall dry and wet again, is no change.
    const float net = std::max(0.0f, std::fabs(in + out) - (std::isfinite(swing) ? static_cast<float>(swing) : 0.0f));
    const float imbalance = std::max(net, std::isfinite(storing) ? static_cast<float>(storing) : 0.0f);
    // The error is the imbalance's share of the model's own flows, however
    // small they are; a model without flows from outside has 200 % where
    // its cells still store or release water, else none.
    const float turnover = in - out;
    const float e = turnover > 0.0f ? imbalance * 200.0f / turnover : imbalance > 0.0f ? 200.0f : 0.0f;
    STEADY_IMBALANCE = imbalance;
    STEADY_TURNOVER = in - out;
    STEADY_INFLOW = in;
    STEADY_OUTFLOW = -out;
    const float factor = static_cast<float>(timeUnitFactor(MODEL_TIME.flowUnit));
    const std::string_view unit = flowUnitText(MODEL_TIME.flowUnit);
    CatValues v;
    v.r(e).r(in * factor).a(unit, 4).r((0.0f - out) * factor).a(unit, 4);
    CATMESS("VELDRA", 70, v, status);
    if (status != 0) return done(true);
    error = e;
    done(false);
}
