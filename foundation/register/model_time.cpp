#include "model_time.h"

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
