// The one table of the ranged keywords of the control data set.
#include "keyword_ranges.h"

#include <algorithm>
#include <cmath>

#include "field_ranges.h"
#include "foundation/base/fixedtext.h"
#include "foundation/register/model_spool.h"
#include "foundation/base/runsettings.h"
#include "foundation/register/model_time.h"
#include "subinp_handlers.h"

namespace HANDLERS {

ValueRange runTimeRange(int32_t unit) {
    // The time list keeps of two times within a millionth of their
    // magnitudes the first, and holds them in single precision: up to
    // 400,000 days from the origin two times a day apart stay two times of
    // the list; beyond about 470,000 days the end of a run of one day falls
    // onto its start and its outputs are lost. A run in years keeps its
    // years apart up to about 100,000 years.
    constexpr double kLatestDays = 4e5;
    const double latest = unit >= 1 && unit <= 4 ? kLatestDays * 86400.0 : FIELDRANGES::kLatestTime;
    const double factor = timeUnitFactor(unit);
    return {-latest / factor, latest / factor};
}

}  // namespace HANDLERS

namespace {

template <const ValueRange& R>
ValueRange fixed(const RangeContext&) {
    return R;
}

// The most solves of a sub-step: a sub-step takes two at least (a coarse
// and a fine pass), one solve converges in no model; no more than a run
// could ever wait for.
constexpr ValueRange kIterationRange{2.0, 1.0e6, true};
constexpr ValueRange kPercentRange{0.0, 100.0, true};
constexpr ValueRange kComponentRange{1.0, kMaxComponents, true};
constexpr ValueRange kParticleThousands{HANDLERS::kParticleThousandsRange.low,
                                        HANDLERS::kParticleThousandsRange.high, true};

ValueRange layers(const RangeContext& c) {
    return {1.0, static_cast<double>(c.layers), true};
}

// The start, end or restart of a run in its time unit.
ValueRange runTimes(const RangeContext& c) {
    return HANDLERS::runTimeRange(c.timeUnit);
}

// The steps of the path lines and of the transport, in the step unit.
ValueRange transportSteps(const RangeContext& c) {
    const double factor = timeStepFactor(c.timeUnit);
    return {HANDLERS::kTransportStepRange.low / factor, HANDLERS::kTransportStepRange.high / factor};
}

// The largest steps of the flow, in the step unit. Two times closer than the
// time tolerance are one time, so that a step takes at least twice the
// tolerance: the rows of the time list then lie far enough apart for every
// time given to match one row alone (0.02 days where the tolerance is 864
// s, 0.2 s in hours, 0.01 s in seconds and minutes). No step is longer than
// the latest time a run reaches.
ValueRange flowSteps(const RangeContext& c) {
    const double factor = timeStepFactor(c.timeUnit);
    return {2.0 * static_cast<double>(c.tolerance) / factor, FIELDRANGES::kLatestTime / factor};
}

// The shortest sub-step of the flow, s: twice the finest time tolerance (of
// seconds and minutes), below which no time unit tells two times apart.
constexpr double kShortestSubStep = 0.01;

// The largest sub-steps of the flow, in the step unit: they lie inside one
// step, whose own times tell them apart.
ValueRange flowSubSteps(const RangeContext& c) {
    const double factor = timeStepFactor(c.timeUnit);
    return {kShortestSubStep / factor, FIELDRANGES::kLatestTime / factor};
}

// The path-line step, as the transport sub-step (below a second the
// tracking would take years of steps); it bounds the flow steps of a run
// with path lines as well, and takes no less than they do.
ValueRange pathSteps(const RangeContext& c) {
    const ValueRange path = transportSteps(c), flow = flowSteps(c);
    return {std::max(path.low, flow.low), path.high};
}

// Decay constants, or their logarithms where the row's unit says "log".
ValueRange decay(const RangeContext& c) {
    return c.unit.find("log") != std::string::npos ? HANDLERS::kLogDecayRange : HANDLERS::kDecayRange;
}

using HANDLERS::kAnisotropyRange;
using HANDLERS::kConductivityLimitRange;
using HANDLERS::kDiffusionRange;
using HANDLERS::kDispersivityRange;
using HANDLERS::kLevelAccuracyRange;
using HANDLERS::kParticleMassRange;
using HANDLERS::kPositiveSettingRange;
using HANDLERS::kSmallestPorosityRange;

// keyword, field, unit, bounds, low open, high open, 0 taken, time-dependent, a date in calendar times
constexpr KeywordRange kRanges[] = {
    {"#beginn", "real", "time unit", runTimes, false, false, false, true, true},
    {"#ende", "real", "time unit", runTimes, false, false, false, true, true},
    {"#restar", "real", "time unit", runTimes, false, false, false, true, true},
    {"#dtmax", "real", "time unit", flowSteps, false, false, false, true},
    {"#dtimax", "real", "time unit", flowSubSteps, false, false, false, true},
    {"#dtpath", "real", "time unit", pathSteps, false, false, false, true},
    {"#dtimig", "integer", "time unit", transportSteps, false, false, true, true},
    {"#dtimig", "real", "time unit", transportSteps, false, false, true, true},
    {"#iterat", "integer", "", fixed<kIterationRange>},
    {"#dhmax", "real", "m", fixed<kPositiveSettingRange>},
    {"#dhopt", "real", "m", fixed<kPositiveSettingRange>},
    {"#epsg", "real", "", fixed<kPositiveSettingRange>},
    {"#epsm", "real", "m", fixed<kPositiveSettingRange>},
    {"#epsp", "real", "", fixed<kPositiveSettingRange>},
    {"#epsv", "real", "m", fixed<kLevelAccuracyRange>},
    {"#epsst", "real", "%", fixed<kPositiveSettingRange>},
    {"#anisot", "real", "", fixed<kAnisotropyRange>},
    {"#kfmax", "real", "m/s", fixed<kConductivityLimitRange>},
    {"#kfmin", "real", "m/s", fixed<kConductivityLimitRange>},
    {"#nemin", "real", "", fixed<kSmallestPorosityRange>},
    {"#rl_lan", "integer", "%", fixed<kPercentRange>},
    {"#migrat", "integer", "", fixed<kComponentRange>},
    {"#disper", "real", "m", fixed<kDispersivityRange>},
    {"#diffus", "real", "m2/s", fixed<kDiffusionRange>},
    {"#lambda", "real", "1/s", decay},
    {"#random", "integer", "thousands of particles", fixed<kParticleThousands>},
    {"#random", "real", "kg or mol", fixed<kParticleMassRange>},
    {"#arcegm", "integer", "", layers},
    // The arrays of the cells whose values have a range, given in the row or
    // in tables of boxes: the retardation factors, the longitudinal
    // dispersivities and the initial partial densities of the components
    // (in the unit of #rho-ma).
    {"#retard", "real", "", fixed<HANDLERS::kRetardationRange>},
    {"#ldisp", "real", "m", fixed<kDispersivityRange>},
    {"#rh1", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rh2", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rh3", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rh4", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rh5", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rh6", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rh7", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rh8", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rh9", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rha", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rhb", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rhc", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rhd", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rhe", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
    {"#rhf", "real", "unit of #rho-ma", fixed<kConcentrationRange>},
};

}  // namespace

std::span<const KeywordRange> keywordRanges() {
    return kRanges;
}

const KeywordRange* KEYWORDRANGE(std::string_view keyword, std::string_view field) {
    const std::string_view key = FIXEDTEXT::trimmedView(keyword);
    for (const KeywordRange& r : kRanges)
        if (r.keyword == key && r.field == field) return &r;
    return nullptr;
}

RangeContext runRangeContext(std::string_view rowUnit) {
    RangeContext c;
    c.timeUnit = MODEL_TIME.timeUnit;
    c.tolerance = MODEL_TIME.tolerance;
    c.unit = rowUnit;
    c.layers = MODEL_SPOOL.l;
    return c;
}

bool RANGEHOLDS(const KeywordRange& range, const RangeContext& context, double value) {
    if (!std::isfinite(value)) return false;
    if (range.zeroTaken && value == 0.0) return true;
    const ValueRange b = range.bounds(context);
    const bool aboveLow = range.lowOpen ? value > b.low : value >= b.low;
    const bool belowHigh = range.highOpen ? value < b.high : value <= b.high;
    return aboveLow && belowHigh;
}
