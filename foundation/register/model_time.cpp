#include "model_time.h"

#include <algorithm>
#include <cmath>

#include "foundation/base/subsystem.h"

double MODEL_REFERENCE_DATE = 0.0;
ModelTime MODEL_TIME;
double TIME_ORIGIN = 0.0;

double timeUnitFactor(int32_t unit) {
    switch (unit) {
        case 2:
            return 60.0;
        case 3:
            return 3600.0;
        case 4:
            return 86400.0;
        case 5:
            return 31557600.0;
        default:
            return 1.0;
    }
}

double meantTime(float t) {
    static constexpr double kQuanta[] = {86400.0, 3600.0, 60.0, 1.0, 1e-3};
    const double held = t;
    if (!std::isfinite(held)) return held;
    // Only a unit coarser than the spacing of single reals at t has at most
    // one multiple that single precision holds as t: a finer one would
    // pick one of several (2e10 s, held exactly, is no whole minute).
    const float magnitude = std::fabs(t);
    const double spacing = static_cast<double>(std::nextafter(magnitude, INFINITY)) - magnitude;
    for (const double q : kQuanta) {
        if (q <= spacing) break;
        const double meant = std::round(held / q) * q;
        if (static_cast<float>(meant) == t) return meant;
    }
    return held;
}

double seriesTolerance(float t) {
    const float magnitude = std::fabs(t);
    const double spacing = static_cast<double>(std::nextafter(magnitude, INFINITY)) - magnitude;
    return std::max(static_cast<double>(MODEL_TIME.tolerance), 2.0 * spacing);
}

double timeStepFactor(int32_t unit) {
    return unit == 6 ? 86400.0 : timeUnitFactor(unit);
}

std::string_view timeUnitText(int32_t unit) {
    static constexpr std::string_view kTexts[] = {" s  ", " m  ", " h  ", " d  ", " a  "};
    return unit >= 1 && unit <= 5 ? kTexts[unit - 1] : kTexts[0];
}

std::string_view flowUnitText(int32_t unit) {
    static constexpr std::string_view kTexts[] = {"m3/s", "m3/m", "m3/h", "m3/d", "m3/a"};
    return unit >= 1 && unit <= 5 ? kTexts[unit - 1] : kTexts[0];
}

void resetModelTime() {
    MODEL_REFERENCE_DATE = 0.0;
    MODEL_TIME = ModelTime{};
    TIME_ORIGIN = 0.0;
}

VELDRA_SUBSYSTEM(model_time, resetModelTime)
