#include "mean_head.h"

#include "subsystem.h"

MeanHeadWeight MEAN_HEAD;

void resetMeanHead() {
    MEAN_HEAD = MeanHeadWeight{};
}

VELDRA_SUBSYSTEM(mean_head, resetMeanHead)
