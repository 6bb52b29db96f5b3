#include "recharge_input.h"

#include "subsystem.h"

RechargeFunctions RECHARGE_FUNCTIONS;
RechargeFactorSeries RECHARGE_FACTOR_SERIES;
RechargeTimeList RECHARGE_TIMES;

void resetRechargeInput() {
    RECHARGE_FUNCTIONS = RechargeFunctions{};
    RECHARGE_FACTOR_SERIES = RechargeFactorSeries{};
    RECHARGE_TIMES = RechargeTimeList{};
}

VELDRA_SUBSYSTEM(recharge_input, resetRechargeInput)
