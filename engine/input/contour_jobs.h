// The contour jobs of "#imaske".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Contour jobs ("#imaske"): what is contoured at which output time. Entry i
// belongs to row i of the table; a job lives in the entry of its first row,
// and the entries of rows that were skipped or joined an earlier job keep
// the start values, whose switches (all 0) write nothing.
struct ContourJob {
    float time = 0.0f;                                         // output time, model seconds
    std::vector<int32_t> layers;                               // the layer of each row of the job
    std::vector<int32_t> themes;                               // the theme of each row, paired with layers
    std::string file = std::string(64, ' ');                   // output file name, lower case
    float xMin = 0.0f, xMax = 0.0f, yMin = 0.0f, yMax = 0.0f;  // window
    float lowest = 0.0f, highest = 0.0f, step = 0.0f;          // contour values
    int32_t grid = 0, line = 0, graphic = 0, shape = 0;        // files to write (> 0: on)
    int32_t caption = 0, result = 0;
};
struct ContourJobs {
    bool allocated = false;
    std::vector<ContourJob> entries;
};
extern ContourJobs IMASKE;

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetContourJobs();
