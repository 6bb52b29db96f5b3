// The heads averaged per elementary area of ArcEGMO: the "#efl" list
// (ELEMENTARY_AREAS, elementary_areas.h) assigns model columns to the
// elementary areas; the engine samples the heads of each area after every
// sub-step and writes their means at the end of every output interval that
// ends on the first of a month to "efl_h.txt" in the folder "result" of the
// output folder:
//   first line  "time" and the element id of every list entry, in list
//               order, each in 8 characters;
//   data lines  the month of the interval's start as mm.yyyy (the year less
//               90), then the mean head of element 1, 2, ..., n in F8.2
//               ("********" when it does not fit, 0.00 without samples).
// The file is rewritten whole, under a temporary name, at every data line.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct EflHeads {
    // Element id per finite volume, 0 for none ("efl_nz").
    std::vector<int32_t> eflNz;
    // Per element id 1 .. n (at id - 1): mean head, samples, and whether the
    // element got its sample in the current call.
    struct Record {
        float mean = 0.0f;
        int32_t count = 0;
        bool done = false;
    };
    std::vector<Record> records;
    bool writeFirst = true;  // the file is started at the first write
    std::string path;        // efl_h.txt, once started
    std::string text;        // its lines so far
};
extern EflHeads EFL_HEADS;

// Assigns every finite volume to the elementary area of its column (the
// last matching list entry wins) from the packed cell keys divizu, and
// clears the means. status 0.
void CREATE_EFL_NZ(std::span<const int32_t> divizu, int32_t& status);
// One sample per elementary area: the head of the highest-numbered volume
// of the area that is thicker than 0.011 m and has a ground level (above
// -5e37). elevation is not used.
void CALC_H_DATA(std::span<const float> head, std::span<const float> ground, std::span<const float> elevation,
                 std::span<const float> thickness);
// Writes the means as the line of the month of t (model time, s) and starts
// new means. status positive after OUTPUT 30 with the path ("write_h_data"
// on the traceback); the means then stay.
void WRITE_H_DATA(float t, int32_t& status);

// The model build's step: CREATE_EFL_NZ and the first sample with the
// initial heads, the arrays bound from the work area.
void ELEMENTARYAREASBUILD(int32_t& status);

// Returns the record to its start state (registered with the subsystem
// registry).
void resetEflHeads();
