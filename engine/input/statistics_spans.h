// The statistics spans of "#tsta".
#pragma once

#include <string>
#include <vector>

// Statistics spans of "#tsta": a start of -1e38 marks a dropped span.
struct StatisticsSpan {
    float start = 0.0f;
    float end = 0.0f;
    std::string startText = std::string(10, ' ');  // the dates as written (calendar times only)
    std::string endText = std::string(10, ' ');
    bool done = false;  // set by the statistics output
};
struct StatisticsSpans {
    bool allocated = false;
    std::vector<StatisticsSpan> entries;
};
extern StatisticsSpans STATISTICS_SPANS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetStatisticsSpans();
