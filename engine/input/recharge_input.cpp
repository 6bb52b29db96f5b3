#include "recharge_input.h"

#include <cstdio>

#include "foundation/base/caterror.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "foundation/register/model_time.h"
#include "foundation/base/subsystem.h"

RechargeFunctions RECHARGE_FUNCTIONS;
RechargeFactorSeries RECHARGE_FACTOR_SERIES;
RechargeTimeList RECHARGE_TIMES;

void resetRechargeInput() {
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    RECHARGE_FACTOR_SERIES = RechargeFactorSeries{};
    RECHARGE_TIMES = RechargeTimeList{};
}

VELDRA_SUBSYSTEM(recharge_input, resetRechargeInput)

std::string rechargeTimeText(double time) {
    if (MODEL_TIME.timeUnit == 6) {
        std::string date(10, ' ');
        GEODATD(date, time, 2);
        return date;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%10.6g", time / timeUnitFactor(MODEL_TIME.timeUnit));
    return FIXEDTEXT::fit(text, 10);
}

bool rechargeTimesOutOfOrder(int32_t number, std::span<const double> times) {
    for (size_t i = 1; i < times.size(); ++i) {
        if (times[i] > times[i - 1]) continue;
        char label[24];
        std::snprintf(label, sizeof label, "%10d", number);
        int32_t shown = 0;
        CATMESS("INPUT", 651, CatValues().a(label, 16).a(rechargeTimeText(times[i]), 10), shown);
        return true;
    }
    return false;
}
