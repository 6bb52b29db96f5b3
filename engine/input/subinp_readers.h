// The table readers that the keywords of the control data set call.
//
// Every reader takes the data folder, the shared database folder, the index
// of its spool entry and the status (the common four arguments), the status
// last, with its further arguments before the status. It follows the common
// reader pattern of subinp_reader.h and returns status 0 after a clean read,
// -1 after warnings or rejected rows, and above 0 after a failure that it
// has shown, with its own lower-case name in the traceback.
//
// Scratch areas are taken by the keyword handler from the work area (a
// block named after the reader, see OPENREADERBLOCK) and handed over as
// spans.
//
// Readers that are not built yet are defined in subinp_pending.cpp: they
// report the keyword with INPUT 3030 and return -1, so the walk goes on and
// the input phase ends with INPUT 45. A reader is built by moving its
// definition out of that file into the file of its topic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

using Folder = std::string_view;

// Masks and balances.
void READAMAS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READGMAS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READIMAS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READMMAS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READPMAS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READRMAS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READSMAS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READTSTATS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READBILA(Folder data, Folder shared, int32_t& entry, std::span<int32_t> classes, int32_t& status);

// Value, date and point lists: count is the capacity on entry and the
// number of values read on return.
void READREAF(Folder data, Folder shared, int32_t& entry, float factor, std::span<float> values,
              int32_t& count, int32_t& status);
void READDATM(Folder data, Folder shared, int32_t& entry, std::span<float> values, int32_t& count,
              int32_t& status);
// Where each value of the list that READREAF or READDATM read last came
// from: the table, the record and the field (none for a value given in its
// row), for a message about a value of the list.
struct ListPlace {
    std::string table;
    int32_t record = 0;
    std::string field;
};
const std::vector<ListPlace>& LISTPLACES();
void READXYZ(Folder data, Folder shared, int32_t& entry, std::span<float> points, int32_t capacity,
             int32_t width, int32_t& status);

// Grid, parameters, initial state and terrain.
// The cell parameter table of grid `magnifier` (0 the global grid) of m x n x
// l cells: the standard table, or the extended table of a pa00 model.
// recharge tells whether a row gave recharge.
void READPARA(Folder data, Folder shared, int32_t& entry, int32_t magnifier, int32_t m, int32_t n, int32_t l,
              bool& recharge, int32_t& status);
void READPARN(Folder data, Folder shared, int32_t& entry, int32_t magnifier, int32_t m, int32_t n, int32_t l,
              bool& recharge, int32_t& status);
// The time-dependent parameter table (standard, and that of a pa00 model).
void READPARZ(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READPAZN(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READDXDY(std::string_view path, bool shared, int32_t& status);
void READAUSS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READINDF(Folder data, Folder shared, int32_t& entry, float defaultValue, int32_t& status);
// The porosity merges of one grid: array name, its size, two work arrays.
void READINDNE(std::string_view name, int32_t nx, int32_t ny, int32_t nz, std::span<float> a,
               std::span<float> b, int32_t& status);
void READINDNS(std::string_view name, int32_t nx, int32_t ny, int32_t nz, std::span<float> a,
               std::span<float> b, int32_t& status);
void READINDS0(std::string_view name, int32_t nx, int32_t ny, int32_t nz, std::span<float> a,
               std::span<float> b, int32_t& status);
void READANFA(Folder data, Folder shared, int32_t& entry, int32_t cells, int32_t& nextMagnifier, int32_t& row,
              int32_t& status);
void READANFL(Folder data, Folder shared, int32_t& entry, int32_t magnifier, int32_t nx, int32_t ny,
              int32_t nz, int32_t& nextMagnifier, int32_t& row, int32_t& status);
void READSTO(Folder data, Folder shared, int32_t& entry, std::span<float> buffer, int32_t& status);
// The terrain table: SELKTTERR chooses the static reader READTER or the
// time-dependent one READTERZ by the table's time field.
void SELKTTERR(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READTER(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READTERZ(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READZONE(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READIDF(Folder data, Folder shared, int32_t& entry, int32_t kind, int32_t& status);

// Boundary conditions, waters and wells. READRAN and READRAS read the
// boundary table of "#rast-d" one after the other (KEYWORDRASTD): READRAN
// with the work buffers of its counts and name lists (capacity names of 12
// characters each), READRAS with the name buffer and the five filter element
// tables of 1000 slots per well.
struct BoundaryReadBuffers {
    std::span<int32_t> cellCounts;
    std::span<float> thickness;
    int32_t ncellmax = 0;
    std::span<char> wellNames, waterNames, reachNames, inflows;
    std::span<uint8_t> magnifierMap, found;
    std::span<char> couplingNames;
    int32_t capacity = 0;
};
void READRAN(Folder data, Folder shared, int32_t& entry, const BoundaryReadBuffers& buffers, int32_t& status);
void READRAS(Folder data, Folder shared, int32_t& entry, std::span<char> names, std::span<float> t1,
             std::span<float> t2, std::span<float> t3, std::span<float> t4, std::span<int32_t> t5, int32_t& status);
// The hydrograph of a boundary from an earlier saved run: the times,
// control codes (5 a rate, 6 a head) and values of the series named name
// for a boundary of kind code kind; count is the number of rows, 0 when the
// saved run has no such series.
void GNGIMPO(std::string_view name, int32_t kind, std::vector<float>& times, std::vector<int32_t>& codes,
             std::vector<float>& values, int32_t& count, int32_t& status);
// Forgets what the import learnt of the other run and the answer to its
// question (a new run; tests).
void resetHydrographImport();
void READRAB(Folder data, Folder shared, int32_t& entry, std::span<std::byte> names, int32_t& status);
// After the walk, when the control data set read a boundary table without
// its values ("#rast-d" without "#rabe-d"): INPUT 3103 with the count of
// boundaries that expect values and the first of them.
void BOUNDARYVALUESMISSING(int32_t& status);
void READGEWA(Folder data, Folder shared, int32_t& entry, std::span<int32_t> area, int32_t& status);
void READBRUN(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READGRUP(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READGRUF(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READINFI(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READOPTI(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READREST(Folder data, Folder shared, int32_t& entry, int32_t& status);
// After the tables: every water without a level-area relation of #restlo.
// One held at its level throughout (kind 6 in every row, no limit of its
// flow, in no row of the waters table) takes none of an area and gets a
// relation of area 0 at every level; any other (its level moves with its
// volume) is refused with INPUT 3481, which names it and the table of
// #restlo its rows belong in. Status -1 after a refusal.
void WATERSWITHOUTRELATION(int32_t& status);
void READKEYC(Folder data, Folder shared, int32_t& entry, std::span<std::byte> flows, int32_t& status);

// Transport tables. READMIGR sets the component and mineral-phase counts;
// READDISP returns the longitudinal dispersivity and the two factors of the
// last usable row in values (3 elements; unchanged without one); READISOT
// and READMONO fill the isotherm records "geoisoth" and the class count;
// READLAMBC fills the decay table of MIGDATA (migdata.h).
void READMIGR(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READDISP(Folder data, Folder shared, int32_t& entry, std::span<float> values, int32_t& status);
void READISOT(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READMONO(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READLAMBC(Folder data, Folder shared, int32_t& entry, int32_t& status);

// Observation wells and readings.
void READMESS(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READMESB(Folder data, Folder shared, int32_t& entry, bool pestMode, int32_t& status);
void READGRAD(Folder data, Folder shared, int32_t& entry, int32_t& status);

// Recharge and climate.
void READEFL(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READEVAW(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READGWF(Folder data, Folder shared, int32_t& entry, std::span<std::byte> a1, std::span<std::byte> a2,
             std::span<std::byte> a3, int32_t& status);
void READGWFE(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READGWFK(Folder data, Folder shared, int32_t& entry, int32_t& count, int32_t& status);
void READGWFI(Folder data, Folder shared, int32_t& entry, std::span<std::byte> a1, std::span<std::byte> a2,
              int32_t count, int32_t& status);
void READGWFU(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READGWFZ(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READKLIM(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READLYSI(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READTEXTR(Folder data, Folder shared, int32_t& entry, int32_t& status);
void READVERM(Folder data, Folder shared, int32_t& entry, int32_t& status);
// The climatic water balance (precipitation minus evapotranspiration of the
// climate time grid's station, m/s) of every time row of the recharge
// functions, weighted over the row's interval; for functions of numbered
// columns also their rate above the first depth. READKLIM runs it after
// recharge functions were read, READGWFU after climate data.
void RECHARGECLIMATEBALANCE();

// The handler of "#parame": the cell parameter tables of the global grid and
// of each magnifier in a block "readpara", or the time-dependent table; after
// the last table of a grid in a run of entries the balance class list
// becomes "geobln".
void KEYWORDPARAME(int32_t& status);
// "#rast-d": READRAN in the block "readran" with its buffers sized from the
// grid and the magnifiers in use, then, when it returned 0, READRAS in the
// block "readras".
void KEYWORDRASTD(int32_t& status);
// The steps after the walk that belong to other topics: the transport
// preparation (the copy of the PHREEQC table, the tracer decision and the
// dispersivity message), the isotherm scan of a transport run, the grid
// consistency check, and the fresh start or the restart load.
void TRANSPORTAFTERWALK(int32_t& status);
void ISOTHERMSCAN(int32_t& status);
// The geometry and conductivity arrays of every grid in their one form, and
// a warning for each array that the build needs and no table gave; three
// work buffers of the largest grid's cell count.
void INPCON(std::span<float> a, std::span<float> b, std::span<float> c, int32_t& status);
void RESTARTORFRESHSTART(int32_t& status);
