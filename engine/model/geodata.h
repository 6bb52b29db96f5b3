// Shared model data: the records that the input phase fills and the build,
// run and output phases read. One process-wide instance of each; resetGeodata
// returns all of them to their start state.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "hash_table_instruction.h"
#include "runsettings.h"

// Absolute time of the model's start in seconds (whole days from 1900, so
// that 1 January 1900 is 86400 s); set by the input driver. Model time is the
// absolute time minus this date. It is the start date of the time settings:
// "#beginn" in calendar time sets it, and a calendar restart moves it to the
// restart date.
extern double MODEL_REFERENCE_DATE;

// ---------------------------------------------------------------------------
// Model spool: where the model's tables lie and the size of its global grid,
// set by the model spool at the start of the input phase and read by every
// input reader.
struct ModelSpool {
    std::string dataFolder;       // value of "geodbs", no trailing separator
    std::string sharedFolder;     // shared database folder ("path(...)" item), else the data folder
    bool sharedGiven = false;     // the file-name table named a shared database folder
    std::string modelName;        // the project's model name, lower case, trimmed (at most 8)
    std::string tablePrefix;      // its first four characters: the prefix of every table name
    int32_t m = 0, n = 0, l = 0;  // columns, rows and layers of the global grid
    double x0 = 0.0, y0 = 0.0;    // model origin
    bool pa00 = false;            // the global parameter table is a pa00 table
    // Magnifier-code form of the tables: 0 undecided, 1 one character ("1"
    // to "9", "a" to "v"), 2 numbers up to 99. The numeric form also sets
    // RUN.magnifierMode to Wide (runsettings.h), which the key routines read.
    int32_t codeForm = 0;
    // The boundary result tables start with the output date (DATUM) and
    // carry only as many concentration fields as the components need.
    bool datedTables = false;
    bool dimensionTable = false;  // m, n, l came from the dimension table
    bool originTable = false;     // x0, y0 came from the origin table
};
extern ModelSpool MODEL_SPOOL;

// ---------------------------------------------------------------------------
// Magnifiers (local grid refinements), filled by the magnifier table: the
// highest magnifier number met and one record per magnifier number 1 to 99.
constexpr int32_t kMagnifierRecords = 99;
// Words of the magnifier record block saved as the named array "geolup".
constexpr int32_t kMagnifierBlockWords = 3490;

struct MagnifierRecord {
    int32_t lucode = 0;                       // 0 while the magnifier is not defined
    int32_t iteil = 1, jteil = 1, kteil = 1;  // magnifier cells per main-grid cell
    int32_t i1 = 0, j1 = 0, k1 = 0;           // first main-grid column, row, layer
    int32_t i2 = 0, j2 = 0, k2 = 0;           // last main-grid column, row, layer
    int32_t nxlu = 0, nylu = 0, nzlu = 0;     // columns, rows, layers of the magnifier's own grid
    std::string luname;                       // name, 8 characters
};
struct MagnifierGeometry {
    int32_t count = 0;  // highest magnifier number defined (0 to 99)
    std::array<MagnifierRecord, kMagnifierRecords + 1> record{};  // index 0 unused
    // Further grid data of the input phase that the record block carries in
    // its words 1486 to 3488 (the first is used for the restart area size).
    std::array<int32_t, 2003> further{};
};
extern MagnifierGeometry MAGNIFIERS;

// The lucode of magnifier k: "lu", the character of code 32 + k and a blank,
// packed into one integer (first character in the highest byte).
int32_t magnifierCode(int32_t k);
// The 3-character array prefix of magnifier k ("lu" and the character of
// code 32 + k); its arrays are named like the global ones with "geo" replaced
// by it.
std::string magnifierPrefix(int32_t k);
// The name of array name (a global "geo..." name) for grid k: the name itself
// for k = 0, else with its first three characters replaced by the magnifier's
// prefix.
std::string gridArrayName(std::string_view name, int32_t k);
// The magnifier record block (3490 words, word 0 first): the count, the
// names (two words each), codes, factors, blocks and sizes field by field
// over all 99 magnifiers, the further data and, in the last word, the
// magnifier-code form. The tool box reads the saved "geolup" by this layout.
std::array<int32_t, kMagnifierBlockWords> magnifierBlock();

// ---------------------------------------------------------------------------
// What the parameter input tells the model build (the transport counts are
// in the run settings, RUN.control.transport).
struct BuildInputSettings {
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
    // The global parameter table of the old parameter model offers the
    // change to the new one when the parameter tables are updated.
    bool offerNewModel = false;
    // Accumulated averaging time of the mean heads; a restart sets it.
    float meanHeadWeight = 0.0f;
    // Identification parameters (above 0 when parameters are identified) and
    // the rows of the zone table "geozone".
    int32_t identificationParameters = 0;
    int32_t zoneRecords = 0;
    // The head-extreme period table ("#hextr") exists, and its rows.
    bool headExtremePeriods = false;
    int32_t headExtremeRows = 0;
    // The highest recharge-function number of the terrain table.
    int32_t highestRechargeFunction = 0;
};
extern BuildInputSettings BUILD_INPUT;

// The head-extreme periods of "#hextr" (BUILD_INPUT.headExtremePeriods tells
// that the table exists): per period its start and end (model seconds) and
// per residual pit lake the lowest and highest level with the time of each,
// given start values by the reader and kept by the flow steps.
struct LakeLevelExtremes {
    std::string name = "   ";  // 3 characters
    float lowest = 1e38f, highest = -1e38f;
    float timeHighest = 0.0f, timeLowest = 0.0f;
};
struct HeadExtremePeriod {
    float start = 0.0f, end = 0.0f;
    std::vector<LakeLevelExtremes> lakes;
};
extern std::vector<HeadExtremePeriod> HEAD_EXTREME_PERIODS;

// ---------------------------------------------------------------------------
// Change list: the parameter changes of the time-dependent parameter table
// and the terrain changes of the time-dependent terrain table, one 80-byte
// record each, in table order (parameter records first). The build replaces
// the key (word 1) by the number of the cell's finite volume and sets word 2
// to the row of the time list at which the record applies (0 when no row
// matches); the parameter steps of the run apply it there.
struct ChangeRecord {
    float time = 0.0f;       // 0: seconds from the reference date
    int32_t key = 0;         // 1: packed cell index (INDEXPK); the finite volume after the build
    int32_t outputTime = 0;  // 2: output time of the record, set by the build
    int32_t isoth = 0;       // 3: second isotherm class
    int32_t isot = 0;        // 4: isotherm class
    float zu = 0.0f;         // 5: bottom elevation
    float thickness = 0.0f;  // 6
    float kf = 0.0f;         // 7: conductivity (-1 in a terrain record)
    float pe = 0.0f;         // 8: effective porosity
    float ps = 0.0f;         // 9: storage porosity
    float p0 = 0.0f;         // 10: specific storage
    float gwn = 0.0f;        // 11: recharge, or the recharge-function number
    float h = 0.0f;          // 12: head
    float mig = 0.0f;        // 13: partial density of the first component
    float gel = 0.0f;        // 14: terrain height
    float stx = 0.0f;        // 15, 16, 17: direction factors x, y, z
    float sty = 0.0f;
    float stz = 0.0f;
    float leak = 0.0f;         // 18: leakage
    int32_t gwl = 0x20202020;  // 19: aquifer code, 4 characters packed
};
static_assert(sizeof(ChangeRecord) == 80);
constexpr int32_t kChangeWords = 20;
// The list; allocated once the first table that has changes made it.
struct ChangeList {
    bool allocated = false;
    std::vector<ChangeRecord> records;
};
extern ChangeList CHANGE_LIST;

// Boundary counts of the boundary nodes reader: single conditions ns, wells
// nw, surface waters nl and river reaches nf (the four blocks of "georbn"),
// and the further counts of the boundary readers. The input phase clears
// them before its walk.
struct BoundaryCounts {
    int32_t ns = 0, nw = 0, nl = 0, nf = 0;
    int32_t nfe = 0;             // river elements: "f" rows with a cell (the first nfe names of "georbn")
    int32_t nce = 0;             // coupling elements of the waters: distinct cells of "s" rows
    int32_t nh = 0;              // rows of horizontal wells, heads and elements
    int32_t maxbc = 0;           // most boundary conditions in one cell of any grid
    int32_t nk = 0;              // well-river couplings of the waters table
    int32_t balanceClasses = 0;  // balance classes of the coupling elements ("geobilgn")
    int32_t sum() const { return ns + nw + nl + nf; }
};
extern BoundaryCounts BOUNDARY_COUNTS;

// Set while the initial state is written at the end of the build phase; the
// run phase clears it.
extern bool INITIAL_OUTPUT;

// ---------------------------------------------------------------------------
// Model section of a sub-model run: the block of main-grid columns i1..i2,
// rows j1..j2 and layers k1..k2 that the input keeps, and its extent in
// world coordinates.
struct ModelSection {
    bool subModel = false;  // false: no section restricts the input
    int32_t i1 = 1, i2 = 1, j1 = 1, j2 = 1, k1 = 1, k2 = 1;
    double xLow = 0.0, xHigh = 0.0, yLow = 0.0, yHigh = 0.0;  // extent after "#teilmo"
};
extern ModelSection MODEL_SECTION;

// ---------------------------------------------------------------------------
// Times and units of the control data set. All times in seconds; calendar
// times count from the start date (MODEL_REFERENCE_DATE). The input phase
// gives every value its default after the model spool and changes them by
// the keywords of the control data set.
struct ModelTime {
    // Time unit: 1 seconds, 2 minutes, 3 hours, 4 days, 5 years of 365.25
    // days, 6 calendar dates.
    int32_t timeUnit = 1;
    float tolerance = 864.0f;        // time tolerance
    double startTime = 0.0;          // "#beginn", "#restar"
    float startTimeCopy = 0.0f;      // always equal to the start time
    double runLength = 0.0;          // "#ende", "#restar"
    double endDate = 0.0;            // "#ende" in calendar time
    double stopTime = 1e38;          // "#tstopp"
    float dtMax = 2678400.0f;        // largest time step
    float dtInitialMax = 432000.0f;  // largest initial time step
    float dtTransportMax = 2678400.0f;
    float dtPath = 2678400.0f;       // path-line time step
    int32_t hydrographExport = 0;    // "#gangli": 1 "s_all", 2 "save"
    int32_t hydrographInterval = 0;  // "#gangli": 1 day ... 6 year
    int32_t periodState = 0;         // 2 after "#period"
    std::vector<float> periods;      // the period list
    int32_t flowUnit = 1;            // 1 m3/s, 2 m3/min, 3 m3/h, 4 m3/d
    int32_t densityUnit = 1;         // 1 kg/m3, 2 g/l, 3 mg/l, 4 µg/l, 5 mmol/l, 6 mol/l
    double restartTime = 0.0;        // "#restar": seconds, or the restart date in calendar time
};
extern ModelTime MODEL_TIME;
// The time origin: 0 at program start; set by "#beginn", reduced by a
// restart and reset while an end date is in force. Not part of the defaults.
extern double TIME_ORIGIN;


// Transport data that the element parameters read and fill: the highest
// isotherm number (the isotherm readers set it to the number of isotherm
// classes; the element parameters to the highest number in the cells, and
// to 0 when the isotherm entry of the control data set is switched off: 0
// means no sorption isotherms) and the decay class of every finite volume
// for the decay table of "#lamc" (MIGDATA::lambdac; created by the element
// parameters).
struct TransportData {
    int32_t highestIsotherm = 0;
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

// Factor series of the recharge: model times (s) and the factors that hold
// from each time on; scales positive recharge rates. Filled by the recharge
// factor table; empty while none is given (the periodic factors of
// "#period" in MODEL_TIME then take its place).
struct RechargeFactorSeries {
    std::vector<float> times;
    std::vector<float> factors;
};
extern RechargeFactorSeries RECHARGE_FACTOR_SERIES;

// The identification's per-parameter list (one entry per identification
// parameter), created with the zone table.
extern std::vector<int32_t> IDENTIFICATION_LIST;

// Recharge time list ("#gwfzei"): mode 0 none, 1 a list of up to 5000 times
// (model seconds; those at or before the start are the start), 2 one row per
// year, count of them.
struct RechargeTimeList {
    int32_t mode = 0;
    int32_t count = 0;
    std::vector<float> times;  // mode 1: the count times
};
extern RechargeTimeList RECHARGE_TIMES;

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

// Seconds per time unit 1 to 5 (1 for any other unit).
double timeUnitFactor(int32_t unit);
// Seconds per step unit: 60, 3600, 86400, 31557600 for units 2 to 5, a day
// for calendar time, 1 for seconds.
double timeStepFactor(int32_t unit);
// The 4-character name of flow unit 1 to 5 ("m3/s", "m3/m", "m3/h", "m3/d",
// "m3/a"; "m3/s" for any other); flows in m3/s are shown multiplied by
// timeUnitFactor of the same unit.
std::string_view flowUnitText(int32_t unit);

// ---------------------------------------------------------------------------
// Grid copies of the output: the dimensions of the global grid and the cell
// boundaries in whole centimetres (x: m + 1 entries from x0, y: n + 1 from
// y0; each step is 100 times the width truncated to whole metres). Built
// after the input walk for the contour-line and shapefile output.
struct GridOutline {
    int32_t m = 0, n = 0, l = 0;
    std::vector<int64_t> xCentimetres;
    std::vector<int64_t> yCentimetres;
};
extern GridOutline GRID_OUTLINE;

// ---------------------------------------------------------------------------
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

// ---------------------------------------------------------------------------
// Projection of the result shapefiles: the EPSG numbers of the projection
// table (entries 1 to 6) and the entry chosen, 0 while none is (then no
// projection file is written). "#epsgis" chooses it.
constexpr std::array<std::string_view, 6> kProjectionEpsg = {"3396", "3397",  "3398",
                                                             "3399", "25832", "25833"};
extern int32_t PROJECTION_CODE;

// ---------------------------------------------------------------------------
// Boundary conditions, waters and wells: the shared records of the boundary
// readers (the named arrays "georbn", "georbg", "geoflu", "georst", ... hold
// the rest). Boundary number j is the position of a name in "georbn"; well w
// is boundary ns + w, water l boundary ns + nw + l. Reals that are not given
// hold kNoValue (below kNoValueLimit).
constexpr float kNoValue = -1e38f;
constexpr float kNoValueLimit = -5e37f;

// Contacts of the waters with the cells they are coupled to, one entry per
// coupling element (nce entries): made empty by the boundary nodes reader,
// filled by the master data reader.
struct WaterCouplingList {
    bool allocated = false;
    int32_t count = 0;             // entries filled
    std::vector<int32_t> code;     // water number * 1000 + balance class number
    std::vector<int32_t> cell;     // packed cell index
    std::vector<float> kf;         // conductivity of the bed
    std::vector<float> thickness;  // thickness of the bed (not below 0)
    std::vector<float> length;     // contact length, 0 for a vertical contact
    std::vector<float> area;       // area or length of the bed (not below 0)
    // Bed elevation; for a cell with a horizontal and a vertical contact the
    // bit pattern of two 16-bit integers: the elevations of the horizontal
    // (low half) and of the vertical contact (high half) in tenths of a metre.
    std::vector<float> bed;
    std::vector<float> conductance;  // conductance of the second contact of a cell, else 0
};
extern WaterCouplingList WATER_COUPLINGS;

// Coordinates and long names of the single conditions and wells (ns + nw
// records), kept when the boundary table has the fields x, y and name_ext.
struct BoundaryCoordinate {
    float x = kNoValue, y = kNoValue;
    std::string name = std::string(16, ' ');
};
struct BoundaryCoordinateList {
    bool allocated = false;
    std::vector<BoundaryCoordinate> records;  // record j - 1 for boundary j
};
extern BoundaryCoordinateList BOUNDARY_COORDINATES;

// Well geometry: head point and up to ten path points of every well (nw
// records, record w - 1 for well w).
constexpr int32_t kWellPoints = 11;
struct WellGeometry {
    std::array<float, kWellPoints> x{}, y{};  // head, then path points 1 to 10; kNoValue when not given
    int32_t well = 0;                         // the well number w; 0 while the record is free
    int32_t path = 0;  // 1: horizontal well running through every point given; 0: the head alone
    std::string name = std::string(16, ' ');  // name_ext
    WellGeometry() {
        x.fill(kNoValue);
        y.fill(kNoValue);
    }
};
struct WellGeometryList {
    bool allocated = false;
    std::vector<WellGeometry> records;
};
extern WellGeometryList WELL_GEOMETRY;
// Allocates the well geometry list with nw free records unless it is
// allocated already.
void allocateWellGeometry(int32_t wells);

// Time function of the factor of each well (nw tables): up to 50 points of
// time (model seconds) and factor, interpolated linearly by the flow step.
constexpr int32_t kWellFactorPoints = 50;
struct WellFactorTable {
    std::array<float, kWellFactorPoints> time{}, factor{};
};
extern std::vector<WellFactorTable> WELL_FACTORS;
// Inflow window of the river reaches: the first and last time of the inflow
// series of a reach (the run's start and end for a constant inflow).
struct RiverInflowWindow {
    float t1 = 0.0f, t2 = 0.0f;
};
extern RiverInflowWindow RIVER_INFLOW_WINDOW;

// Waters list: one record per accepted row of the waters table; the rows
// that lead from a water into a river reach come last.
struct WatersRecord {
    int32_t water = 0;          // head number of the water (1 to nl) or reach (nl + 1 to nl + nf)
    int32_t node = 0;           // boundary number of the node it leads to
    double discharge = 0;       // discharge limit, m3/s
    double level = kNoValue;    // hueber
    double outflow = kNoValue;  // hauslauf
    double inflow = kNoValue;   // heinlauf
    double factor = 0;
    float start = 0.0f, end = 0.0f;  // model seconds
    std::string comment = std::string(20, ' ');
};
extern std::vector<WatersRecord> WATERS;

// Couplings of wells with river elements (nk entries).
struct WellRiverCouplings {
    std::vector<int32_t> well;     // well number 1 to nw
    std::vector<int32_t> element;  // river element number 1 to nfe
    std::vector<float> start, end;
};
extern WellRiverCouplings WELL_RIVER_COUPLINGS;

// Group-to-river links: the discharge of a group goes into a river element
// while the middle of a step lies between tbeg and tend (always when both
// are 0).
struct GroupRiverLink {
    std::string grname = std::string(8, ' ');
    int32_t grnr = 0;  // position in "geogroun"
    std::string rbname = std::string(12, ' ');
    int32_t rbnr = 0;  // position of the river element in "georbn"
    float tbeg = 0.0f, tend = 0.0f;
};
extern std::vector<GroupRiverLink> GRUFLU;

// Lake records: the values of each standing water (nl records, record
// l - 1 for water l) that hold for the whole lake.
struct LakeRecord {
    float fixedArea = 0.0f;
    float fixedLoss = 0.0f;  // loss rate of the global row
    bool noLoss = false;     // the global row gives no loss rate
    float runoff = 0.0f;     // runoff fraction
    int32_t climateStation = 0;
    float lowestLevel = 0.0f;        // level of the first point of the relation
    std::vector<float> evaporation;  // evaporation factor of each relation point
};
extern std::vector<LakeRecord> LAKES;

// The stations of the climate series and of the evaporation series as the
// lakes see them: whether the table was read at all, and per station number
// (1-based, element 0 for station 1) whether it holds data; as the run
// control sees them: the row times of each station that has them (model
// seconds, element 0 for station 1); as the waters build sees them: the daily
// values of each row, row after row, columns of them per row (one for a
// climate station, several for an evaporation series).
struct StationSeries {
    bool read = false;
    std::vector<uint8_t> hasData;
    std::vector<std::vector<float>> times;
    std::vector<std::vector<float>> values;
    std::vector<int32_t> columns;
    bool holds(int32_t station) const {
        return station >= 1 && static_cast<size_t>(station) <= hasData.size() &&
               hasData[static_cast<size_t>(station - 1)] != 0;
    }
};
extern StationSeries CLIMATE_STATIONS;
extern StationSeries EVAPORATION_SERIES;

// Targets of the well-rate optimisation (at most 1000).
constexpr int32_t kWellTargets = 1000;
struct WellTarget {
    int32_t well = 0;  // well number; 0 when no well has the name
    std::string name = std::string(16, ' ');
    float x = kNoValue, y = kNoValue;
    float qmax = 0.0f, qmin = 0.0f;  // m3/s
};
extern std::vector<WellTarget> WELL_TARGETS;

// Observation wells. The well records themselves are the module MESSSTELLEN
// (messstellen.h), which the tool box shares; resetGeodata resets it too.
// The wells whose internal name is "schutzziel" are protection targets as
// well: each with its external name (16 characters), place, and the number
// of wells stored before it. Well optimisation reads them.
constexpr int32_t kProtectionTargetLimit = 10000;
struct ProtectionTarget {
    std::string name = std::string(16, ' ');
    float x = 0.0f;
    float y = 0.0f;
    int32_t wellsBefore = 0;
};
extern std::vector<ProtectionTarget> PROTECTION_TARGETS;
// The ignored observation wells (internal name "dummy"): external name (16
// characters) to running number 1, 2, ... Made by the well reader when it
// finds any; the readings reader and the observation graph mask look names
// up in it, and the readings reader destroys it.
extern HASH_TABLE_INSTRUCTION::HASH_TABLE DUMMY_WELLS;

// ---------------------------------------------------------------------------
// Graph masks. Each holds one entry per row of its table that was taken
// (template rows and rows with a warning leave none), in row order;
// allocated tells whether a table was read. The output driver releases the
// boundary graph mask and the observation graph mask at the end of a run.

// Boundary graph mask ("#gmaske"): which boundary conditions get a graph.
struct BoundaryGraphEntry {
    // Boundary key (three name characters, the magnifier code character, the
    // column, row and layer in 3, 3 and 2 columns), or the three name
    // characters and nine blanks for every condition of that name; a
    // blank row or layer field stands for no such condition.
    std::string key = std::string(12, ' ');
    std::string file = std::string(16, ' ');  // graph file name ("/" and "\" as "_"); blank: from the key
    int32_t kind = 0;  // 0 heads, 1 flows (one graph per file name), 2 the one condition
};
struct BoundaryGraphMask {
    bool allocated = false;
    std::vector<BoundaryGraphEntry> entries;
};
extern BoundaryGraphMask GMASKE;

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

// Observation graph mask ("#mmaske"): the graphs of observation wells,
// groups and balances.
struct ObservationGraphEntry {
    std::string name = std::string(16, ' ');   // well (external name), group or balance
    std::string file = std::string(100, ' ');  // graph file name ("/" and "\" as "_")
    int32_t kind = 0;                          // 0 observation well, 1 group, 2 balance
    int32_t hq = 0;
    int32_t mgout = 0;                                 // observation wells only, 0 otherwise
    std::array<int32_t, kMaxComponents> components{};  // one setting per transported component
};
struct ObservationGraphMask {
    bool allocated = false;
    std::vector<ObservationGraphEntry> entries;
};
extern ObservationGraphMask MMASKE;

// ---------------------------------------------------------------------------
// Zones and identification factors. The zone table ("#zone") groups cells
// into zones of nine kinds (1 kf, 2 leakage, 3 recharge, 4 porosity, 5
// storage, 6 boundary conditions of the second or third kind, 7
// dispersivity, 8 retardation, 9 boundary nodes) and names each zone; the
// named array "geofakto" (largest zone count x 9 x 3: factor, lower and
// upper bound per zone and kind) holds their factors, which the
// identification factor tables ("#kf-ide" ...), the identification, the
// PEST value files and the sensitivity files change.
constexpr int32_t kZoneKinds = 9;
constexpr int32_t kZoneNameLimit = 1000;  // distinct names of one kind
constexpr int32_t kZoneNameLength = 9;    // a zone name: the first 9 characters of its field
constexpr int32_t kZoneEntryWords = 15;   // words of a zone entry of "geozone"

struct ZoneTable {
    bool read = false;                        // the zone table was read: the zone-name table exists
    std::array<int32_t, kZoneKinds> count{};  // distinct names per kind (index kind - 1)
    int32_t largest = 0;                      // the largest of the counts
    int32_t total = 0;                        // the sum of the counts
    int32_t entries = 0;                      // zone entries (rows) of "geozone"
    // Zone-name table: names[kind - 1][zone - 1], 9 characters each, in the
    // order in which the zones were numbered.
    std::array<std::vector<std::string>, kZoneKinds> names;
    // Zone value list: total + 1 values, set by the identification.
    std::vector<float> values;

    // Name of zone z of kind k (both 1-based); blank beyond the kind's count.
    std::string name(int32_t zone, int32_t kind) const;
};
extern ZoneTable ZONES;

// What the parameter identification keeps between runs: the kinds whose
// identification factor table was read, and the iteration history (26 reals
// per iteration, records 0 to 250) with the number of iterations done.
constexpr int32_t kHistoryWords = 26;
constexpr int32_t kHistoryRecords = 251;
struct IdentificationState {
    std::array<bool, kZoneKinds> factorTable{};  // index kind - 1
    std::array<std::array<float, kHistoryWords>, kHistoryRecords> history{};
    int32_t iterations = 0;
};
extern IdentificationState IDENTIFICATION;

// ---------------------------------------------------------------------------
// Output masks and statistics spans. Times are model seconds in single
// precision. A list holds one entry per row of its table that was used
// (template rows and rows the table layer rejected leave none), in row
// order; allocated tells whether a table with records was read.
struct ResultMaskEntry {
    float time = 0.0f;
    int32_t outputTime = -1;  // 1-based output time bound to the entry, set by the run-control build
    int32_t result = 0;       // result selector
    int32_t rand = 0;         // boundary-result selector
    bool lakecon = false;
    std::string para = std::string(100, ' ');
    bool kfw = false;
};
struct SaveMaskEntry {
    float time = 0.0f;
    int32_t qs = 0, qg = 0, qr = 0, qf = 0, qw = 0;  // 1 when the table's value is not 0
};
struct ResultMask {
    bool allocated = false;
    std::vector<ResultMaskEntry> entries;
};
struct SaveMask {
    bool allocated = false;
    std::vector<SaveMaskEntry> entries;
};
// "#pmaske" and "#rmaske" both fill the result mask; "#smaske" the save mask.
extern ResultMask RESULT_MASK;
extern SaveMask SAVE_MASK;

// Statistics spans of "#tsta": a start of -1e38 marks a dropped span.
struct StatisticsSpan {
    float start = 0.0f;
    float end = 0.0f;
    std::string startText = std::string(10, ' ');  // the dates as written (calendar times only)
    std::string endText = std::string(10, ' ');
    bool done = false;  // set by the statistics output
};
struct StatisticsSpans {
    bool allocated = false;
    std::vector<StatisticsSpan> entries;
};
extern StatisticsSpans STATISTICS_SPANS;

// Weight of the running mean of the heads: loaded from the saved run at a
// restart; the model build takes 1 when none was loaded.
struct MeanHeadWeight {
    bool loaded = false;
    float weight = 1.0f;
};
extern MeanHeadWeight MEAN_HEAD;

// ---------------------------------------------------------------------------
// What the result output reads of the run beside the records above.
struct OutputRunState {
    // Hydrograph times passed; the run-control build sets it to 1 and the
    // output driver raises it at every hydrograph time.
    int32_t hydrographCounter = 1;
    bool saveAll = false;  // every output time is saved
    // Root mean square of the last import-flow difference table (m3/s) and
    // its largest value over the run.
    double importRms = 0.0;
    double importRmsMax = 0.0;
};
extern OutputRunState OUTPUT_RUN;

// Returns every shared model-data record to its start state (tests, and a
// run that starts anew).
void resetGeodata();
