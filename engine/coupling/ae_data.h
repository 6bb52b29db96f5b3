// The data of the ArcEGMO coupling that the couplings keep for the run:
// ArcEGMO's copy of the exchange record, the exchange arrays that the
// coupling set-up creates (indexed by grid element k = 1 .. ngrid from 0),
// the state kept from one exchange to the next, the coupling polygon of the
// area test and the first-call switches. The engine's own exchange record
// is AE_RECORD (ae_record.h); the links of the river grid elements to the
// boundary conditions, which the flow rates read, are FLOW_STATE.
// arcegmoEntries, and those of the discharges handed to ArcEGMO are the
// exchange sums FLOW_STATE.riverExchange (flow_state.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/input/ae_record.h"

// ArcEGMO's grid elements: the rows of the processed coupling table whose
// grid type is not -1, numbered in table order. Grid types: 0 outside the
// ArcEGMO area or below the coupled layers, 1 area only, 2 and 5 river, 3
// water (4 and 6 further river kinds of ArcEGMO's own processing).
struct AeData {
    // ArcEGMO's copy of the exchange record, as last read from ae_tlv.con.
    AeRecord partner;

    // Soil values per coupled layer j = 1 .. nsch and grid element k: RW
    // value, field capacity and porosity (both in percent) and thickness,
    // at soilIndex(plane, j, k).
    std::vector<double> soil;
    std::vector<double> level;        // groundwater level per grid element (f01)
    std::vector<double> baseflow;     // base flow per river grid element (f02)
    std::vector<double> percolation;  // percolation per grid element of the step, mm (f05, summed)
    std::vector<double> interflow;    // interflow per river grid element (f06)
    std::vector<double> area;         // area per grid element, m2 (the weights of the means)
    std::vector<int32_t> baseVolume;   // first volume below the coupled layers per grid element, 0 none
    std::vector<int32_t> levelVolume;  // volume that holds the groundwater level per grid element
    std::vector<int32_t> recordNumbers;  // record of each grid element in the table (f11)
    // River grid elements (FGW id above 0), in grid element order: ArcEGMO's
    // grid id and the position k; the number of grid elements per distinct
    // FGW id, in order of first appearance.
    std::vector<int32_t> fgwGridId, fgwPosition, perFgwId;
    std::vector<int32_t> fgwIds;  // the distinct FGW ids, in order of first appearance
    // River inflows from ArcEGMO (kind 4, f07) and the two river elements
    // each feeds (0 = none).
    std::vector<double> riverInflow;
    std::vector<std::array<int32_t, 2>> riverInflowLinks;
    // Per distinct boundary inflow number: its cells and ArcEGMO's inflow
    // (f08); per boundary inflow cell (in grid element order): the position
    // of its number (1-based) and its boundary-condition number.
    std::vector<int32_t> cellsPerInflow;
    std::vector<double> boundaryInflow;
    std::vector<std::array<int32_t, 2>> inflowCells;

    // State kept between exchanges.
    bool firstExchange = true;  // cleared when the first exchange begins
    bool mismatch = false;      // the constants check found a "*"
    double sentDirect = 0.0;    // sum of the last f03 written
    double sentLakes = 0.0;     // sum of the last f04 written
    double sentLevel = 0.0;     // mean of the last f01 written
    double sentBaseflow = 0.0;  // the base flow of the last f02 written, as reported
    float waited = 0.0f;        // wall-clock seconds of the last hand-over and wait

    // First-call switches of the set-up and of the distribution of the
    // results, and the table written and completed with FGW ids in this run
    // (the set-up then lists the river sections in gewa.txt).
    bool setUpFirst = true;
    bool outputFirst = true;
    bool tableCompleted = false;

    size_t soilIndex(int32_t plane, int32_t j, int32_t k) const {
        return static_cast<size_t>(plane - 1) +
               4 * (static_cast<size_t>(j - 1) + static_cast<size_t>(AE_RECORD.nsch) * static_cast<size_t>(k - 1));
    }
};
extern AeData AE_DATA;

// The coupling polygon of the area test (arcegmo.bln of the folder "input"
// of the output folder), read at the first test of the run: its vertices
// shifted by (-xmin, -ymin) of its box, and the box in the file's
// coordinates.
struct AeArea {
    bool first = true;      // cleared before the file is read, so it is read once
    bool readable = false;  // the file was read
    std::vector<double> xs, ys;
    double xmin = 1e38, xmax = -1e38, ymin = 1e38, ymax = -1e38;
};
extern AeArea AE_AREA;

// Returns the records to their start state (registered with the subsystem
// registry).
void resetAeData();
