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
    int32_t i2 = 0, j2 = 0, k2 = 0;           // last main-grid column, row, layer
    int32_t nxlu = 0, nylu = 0, nzlu = 0;     // magnifier grid: columns, rows, layers
};
struct MagnifierGeometry {
    int32_t count = 0;
    std::array<MagnifierRecord, 100> record{};  // index 0 unused
};
extern MagnifierGeometry MAGNIFIERS;

// Model spool: the size of the global grid, set by the model spool at the
// start of the input phase.
struct ModelSpool {
    int32_t m = 0, n = 0, l = 0;  // columns, rows and layers of the global grid
    double x0 = 0.0, y0 = 0.0;    // model origin (outer edges of column 1 and row 1)
};
extern ModelSpool MODEL_SPOOL;

// What the transport and parameter input tell the model build.
struct BuildInputSettings {
    int32_t components = 0;  // transported components nrho ("#migrat"); 0 without transport
    bool elementaryAreas = false;  // the ArcEGMO elementary-area assignment ("#efl") was read
    // 1: the volume above has the next higher layer number; 2: the next
    // lower one (also a model of fewer than 2 layers).
    int32_t layerOrder = 1;
    bool timeDependentParameters = false;  // the list of time-dependent parameter sets exists
};
extern BuildInputSettings BUILD_INPUT;

// Boundary counts of the boundary nodes reader: single conditions ns, wells
// nw, surface waters nl and river reaches nf (the four blocks of "georbn").
struct BoundaryCounts {
    int32_t ns = 0, nw = 0, nl = 0, nf = 0;
};
extern BoundaryCounts BOUNDARY_COUNTS;

// Set while the initial state is written at the end of the build phase; the
// run phase clears it.
extern bool INITIAL_OUTPUT;

// Model section of a sub-model run: the block of main-grid columns i1..i2,
// rows j1..j2 and layers k1..k2 that the input keeps.
struct ModelSection {
    bool subModel = false;  // false: no section restricts the input
    int32_t i1 = 1, i2 = 1, j1 = 1, j2 = 1, k1 = 1, k2 = 1;
};
extern ModelSection MODEL_SECTION;

// Subdivided-cell table: element 0 holds the number of subdivided grid
// cells (at most 100000), elements 1 to that number their packed cell
// indices. Each such cell is split in plan into R x R sub-volumes.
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
