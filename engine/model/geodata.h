// Shared model data: the records that the input phase fills and the build,
// run and output phases read. One process-wide instance of each; resetGeodata
// returns all of them to their start state.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

// Absolute time of the model's start in seconds (whole days from 1900, so
// that 1 January 1900 is 86400 s); set by the input driver. Model time is the
// absolute time minus this date.
extern double MODEL_REFERENCE_DATE;

// Magnifier geometry of the model, filled by the magnifier input: the highest
// magnifier number N and one record per magnifier number 1 to 99.
struct MagnifierRecord {
    int32_t lucode = 0;                       // 0 while the magnifier is not defined
    int32_t iteil = 1, jteil = 1, kteil = 1;  // magnifier cells per main-grid cell
    int32_t i1 = 0, j1 = 0, k1 = 0;           // first main-grid column, row, layer
};
struct MagnifierGeometry {
    int32_t count = 0;
    std::array<MagnifierRecord, 100> record{};  // index 0 unused
};
extern MagnifierGeometry MAGNIFIERS;

// Model section of a sub-model run: the block of main-grid columns i1..i2,
// rows j1..j2 and layers k1..k2 that the input keeps.
struct ModelSection {
    bool subModel = false;  // false: no section restricts the input
    int32_t i1 = 1, i2 = 1, j1 = 1, j2 = 1, k1 = 1, k2 = 1;
};
extern ModelSection MODEL_SECTION;

// Subdivided-cell table: element 0 holds the number of subdivided grid
// cells, elements 1 to that number their packed cell indices.
extern std::vector<int32_t> SUBDIVIDED_CELLS;

// Node counts of the boundary-condition input: the first A + B nodes of the
// equation system are boundary nodes; node n of them is named by element
// n + C of the boundary names "georbn".
struct BoundaryNodeCounts {
    int32_t a = 0, b = 0, c = 0;
};
extern BoundaryNodeCounts BOUNDARY_NODES;

// The output interval that the current flow step belongs to: start t1 and
// end t2 in model time (s; a steady run has t2 = t1 + 86400) and its row of
// the output-time list, set by the time loop before each flow step.
struct OutputInterval {
    float t1 = 0.0f;
    float t2 = 86400.0f;
    int32_t row = 1;
};
extern OutputInterval CURRENT_INTERVAL;

// Returns every shared model-data record to its start state (tests, and a
// run that starts anew).
void resetGeodata();
