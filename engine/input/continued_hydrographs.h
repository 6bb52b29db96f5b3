// The hydrographs of the run that this run continues.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Hydrographs of the run that this run continues: the number of hydrograph
// times that the input phase read back from it into "geotg" (0 for a fresh
// run).
struct ContinuedHydrographs {
    int32_t count = 0;
    // The saved value of every boundary object at the saved times (object
    // fastest, objects values per time) and the saved time at which this run
    // continues (0 or below: none).
    int32_t objects = 0;
    std::vector<float> values;
    int32_t continuation = 0;
    // The saved value of object n at the continuation time; kNoValue when
    // there is none.
    float atContinuation(int32_t n) const {
        const size_t at = static_cast<size_t>(n - 1) + static_cast<size_t>(objects) * (continuation - 1);
        return continuation > 0 && n >= 1 && n <= objects && at < values.size() ? values[at] : -1e38f;
    }
};
extern ContinuedHydrographs CONTINUED_HYDROGRAPHS;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetContinuedHydrographs();
