// The head-extreme periods of "#hextr".
#pragma once

#include <string>
#include <vector>

// The head-extreme periods of "#hextr" (BUILD_INPUT.headExtremePeriods tells
// that the table exists): per period its start and end (model seconds) and
// per residual pit lake the lowest and highest level with the time of each,
// given start values by the reader and kept by the flow steps.
struct LakeLevelExtremes {
    std::string name = "   ";  // 3 characters
    float lowest = 1e38f, highest = -1e38f;
    float timeHighest = 0.0f, timeLowest = 0.0f;
};
struct HeadExtremePeriod {
    float start = 0.0f, end = 0.0f;
    std::vector<LakeLevelExtremes> lakes;
    // The texts of start and end that name the period's result files
    // (yyyymmdd, or whole seconds); empty: formed from the times.
    std::string startLabel, endLabel;
};
extern std::vector<HeadExtremePeriod> HEAD_EXTREME_PERIODS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetHeadExtremePeriods();
