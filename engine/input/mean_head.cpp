/*
 * Holds the shared mean-head weight; the registered reset makes it 1, unloaded.
 */
#include "mean_head.h"

#include "foundation/base/subsystem.h"

MeanHeadWeight MEAN_HEAD;

void resetMeanHead() {
    MEAN_HEAD = MeanHeadWeight{};
}

VELDRA_SUBSYSTEM(mean_head, resetMeanHead)
