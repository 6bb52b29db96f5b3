// Shared model data: the records that the input phase fills and the build,
// run and output phases read. One process-wide instance of each; resetGeodata
// returns all of them to their start state.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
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
    // With one component, component 2 is carried as well when positive.
    int32_t secondComponent = 0;
    // No density is built from the component values (constant density).
    bool constantDensity = false;
    // The porosities of the parameter tables are kept as read ("parane",
    // "parans"); set from the restart switch of the parameter table.
    bool parameterCopy = false;
    // The parameter table carries recharge-function identifiers (field igwf).
    bool rechargeIdentifiers = false;
    float dispersivity = 10.0f;  // "#disper": default longitudinal dispersivity (m)
    // Accumulated averaging time of the mean heads; a restart sets it.
    float meanHeadWeight = 0.0f;
    // Identification parameters (above 0 when parameters are identified) and
    // the rows of the zone table "geozone".
    int32_t identificationParameters = 0;
    int32_t zoneRecords = 0;
    // The head-extreme period table ("#hextr") exists, and its rows.
    bool headExtremePeriods = false;
    int32_t headExtremeRows = 0;
};
extern BuildInputSettings BUILD_INPUT;

// Times of the run that the build reads: the time tolerance (two times
// closer than it are equal) and the start of the run in model time.
struct ModelTime {
    float tolerance = 864.0f;
    double startTime = 0.0;
};
extern ModelTime MODEL_TIME;
// Start-time offset of the run (seconds): added to the model time before
// the time rows of recharge tables are selected.
extern double TIME_ORIGIN;

// Time-dependent parameter records: one change of one cell at one time,
// twenty 4-byte words. Word 1 (REAL) is the time of the change, word 2 the
// packed cell index of the cell (the build replaces it by the number of the
// cell's finite volume), word 3 the row of the time list at which the change
// applies (set by the build; 0 when no row matches), words 4 to 20 the
// change (word 6 new bottom elevation, word 7 new thickness, word 15 new
// ground level, word 18 factor of the vertical contacts, word 20 a
// four-character label). REAL words are held bit for bit.
struct TimeParameterRecord {
    std::array<int32_t, 20> word{};
    // Word w (1-based) read and written as a real.
    float real(int32_t w) const {
        float value = 0.0f;
        std::memcpy(&value, &word[static_cast<size_t>(w - 1)], sizeof value);
        return value;
    }
    void setReal(int32_t w, float value) { std::memcpy(&word[static_cast<size_t>(w - 1)], &value, sizeof value); }
};
// The list exists when BUILD_INPUT.timeDependentParameters is set.
extern std::vector<TimeParameterRecord> TIME_PARAMETERS;

// Transport data that the element parameters read and fill: the highest
// isotherm number (0: no sorption isotherms), whether the isotherm entry of
// a transport run is switched on, the decay rates by class (the table exists
// when decayTable is set) and the decay class of every finite volume
// (created by the element parameters).
struct TransportData {
    int32_t highestIsotherm = 0;
    bool isothermDefinitions = false;
    bool decayTable = false;
    std::vector<float> decayRates;
    std::vector<int32_t> volumeDecayClasses;
};
extern TransportData TRANSPORT_DATA;

// Recharge functions by class (one record per recharge class): the depth
// points of the rate table, its time rows and per row one rate per depth
// point, and in the table layout without the fields "gwfn" and "gwff" one
// more rate per row, the rate above the first depth point.
struct T_GWFU {
    bool defined = false;
    int32_t points = 0;
    std::vector<float> depths;
    int32_t rows = 0;
    std::vector<float> times;
    std::vector<float> rates;  // points rates per row, row after row
    std::vector<float> above;  // one per row (layout without "gwfn" and "gwff")
};
struct RechargeFunctions {
    bool allocated = false;  // the records exist
    std::vector<T_GWFU> records;
    bool withoutFactorFields = false;  // the table had neither "gwfn" nor "gwff"
    bool climateRead = false;          // climate data were read
};
extern RechargeFunctions RECHARGE_FUNCTIONS;

// The identification's per-parameter list (one entry per identification
// parameter), created with the zone table.
extern std::vector<int32_t> IDENTIFICATION_LIST;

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

// Returns every shared model-data record to its start state (tests, and a
// run that starts anew).
void resetGeodata();
