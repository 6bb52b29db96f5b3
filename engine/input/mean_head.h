// The weight of the running mean of the heads.
#pragma once

// Weight of the running mean of the heads: loaded from the saved run at a
// restart; the model build takes 1 when none was loaded.
struct MeanHeadWeight {
    bool loaded = false;
    float weight = 1.0f;
};
extern MeanHeadWeight MEAN_HEAD;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetMeanHead();
