// What the parameter input tells the model build.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The parameter table that gave the cells of a grid: its file name, the
// columns, rows and layers of the grid, and whether every record held the
// cell of its place (the table listed by row, column and layer with the
// closing column and row), so that the record of a cell follows from its
// key (CELLPLACELINE, subinp_reader.h).
struct CellTable {
    std::string name;
    int32_t m = 0, n = 0, l = 0;
    bool inPlace = false;
};

// What the parameter input tells the model build (the transport counts are
// in the run settings, RUN.control.transport).
struct BuildInputSettings {
    // 1: the volume above has the next higher layer number; 2: the next
    // lower one (also a model of fewer than 2 layers).
    int32_t layerOrder = 1;
    bool timeDependentParameters = false;  // the list of time-dependent parameter sets exists
    // With one component, component 2 is carried as well when positive.
    int32_t secondComponent = 0;
    // No density is built from the component values (constant density).
    bool constantDensity = false;
    // The porosities of the parameter tables are kept as read ("parane",
    // "parans"); set from the restart switch of the parameter table.
    bool parameterCopy = false;
    // The parameter table carries recharge-function identifiers (field igwf).
    bool rechargeIdentifiers = false;
    // The global parameter table of the old parameter model offers the
    // change to the new one when the parameter tables are updated.
    bool offerNewModel = false;
    // Accumulated averaging time of the mean heads; a restart sets it.
    float meanHeadWeight = 0.0f;
    // The zone records of the model ("pivzone"), made by the build from the
    // rows of the zone table "geozone" whose cell is a finite volume.
    int32_t zoneRecords = 0;
    // The head-extreme period table ("#hextr") exists, and its rows.
    bool headExtremePeriods = false;
    int32_t headExtremeRows = 0;
    // The highest recharge-function number of the terrain table.
    int32_t highestRechargeFunction = 0;
    // The terrain table gave no recharge class because its rows were
    // refused (already warned about): its readers of the classes add nothing.
    bool terrainRefused = false;
    // The parameter table of each grid read (index 0 the global grid, k
    // magnifier k); a grid beyond the list or of an empty name had none.
    std::vector<CellTable> cellTables;
};
extern BuildInputSettings BUILD_INPUT;

// The number of recharge classes of the model: that of the recharge class
// table ("#gwfi") when it was read, else the highest class of the terrain
// table. The readers of the soil-water balance, the lysimeters and the
// recharge functions take their classes from it.
int32_t rechargeClassCount();

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetBuildInput();
