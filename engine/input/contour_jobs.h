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

// The time label of a map at model time t (s): in the time units 1 to 5
// the whole number of units (truncated), in calendar time yyyymmdd.
std::string contourTimeLabel(float t);
// The name of the map a job writes at model time t, without folder and
// extension: the job's file name, or for a job without one "h", the time
// label and "_m" and its first layer or "_i" and its first theme (two
// digits: "h20200701_m01"), at most 32 characters.
std::string contourMapName(const ContourJob& job, float t);

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetContourJobs();
