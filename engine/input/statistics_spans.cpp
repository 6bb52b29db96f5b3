/*
 * Holds the statistics spans; the registered reset drops entries and allocated mark together.
 */
#include "statistics_spans.h"

#include "foundation/base/subsystem.h"

StatisticsSpans STATISTICS_SPANS;

void resetStatisticsSpans() {
    STATISTICS_SPANS = StatisticsSpans{};
}

VELDRA_SUBSYSTEM(statistics_spans, resetStatisticsSpans)
