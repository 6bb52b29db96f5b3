/*
 * Holds the shared head-extreme periods; clearing them drops their lake levels too.
 */
#include "head_extreme_periods.h"

#include "foundation/base/subsystem.h"

std::vector<HeadExtremePeriod> HEAD_EXTREME_PERIODS;

void resetHeadExtremePeriods() {
    HEAD_EXTREME_PERIODS.clear();
}

VELDRA_SUBSYSTEM(head_extreme_periods, resetHeadExtremePeriods)
