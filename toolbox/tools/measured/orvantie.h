// Tool Orvantie: the measured-values tool. ORVANTIE lets the user choose a
// points table in the project's data folder (or takes the one it is
// given), and runs the tool on it until the user leaves: each run loads
// the table into the working data (MeasuredRun), reads the contours of
// earlier runs, and shows the main menu of the actions that fit the state
// of the table; the triangulation action triangulates the points
// (TRIANGEL, triangel.h), writes the triangle file and shows the
// triangles.
#pragma once

#include "foundation/dbase/tablelock.h"
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "toolbox/launcher/tlvdata.h"
#include "triangel.h"

namespace TLV {

// The working data of one run on a points table: the measured points in
// table order (record number, coordinates, value, name, colour, symbol,
// kind letter), the contour, perturbation and river lists (records of a
// signed count and point indices, ended by 0), the remaining pits and
// rivers the table names, the bounds and the flags the main menu depends
// on.
struct MeasuredRun {
    std::string dataSet;  // the table's name without folder and extension
    std::string path;     // the points table
    TABLELOCK::Stamp loaded;  // its file when its points were read
    int32_t capacity = 0;  // points the arrays hold: nrec + max(nrec / 10, 100000)
    int32_t np = 0;        // measured points
    std::vector<int32_t> record;
    std::vector<int32_t> number;  // the table's punkt of each point (0 without the field)
    std::vector<double> x, y;
    std::vector<float> value;  // above 5e37: no value
    std::vector<std::string> name;  // 16 characters
    std::vector<int8_t> colour, symbol;
    std::vector<char> kind;
    std::vector<int32_t> contour, perturbation, river;  // 100000 entries each
    std::vector<std::pair<std::string, float>> pits;   // name (8) and water level
    std::vector<std::string> rivers;                   // river file names (8)
    int32_t deleted = 0;  // deleted records
    float cut = 0.0f;     // the cut value of a first "fueber" record, 0 for none
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    float vmin = 1e38f, vmax = -1e38f;
    double windowX0 = 0.0, windowX1 = 0.0, windowY0 = 0.0, windowY1 = 0.0;
    bool outerPresent = false;      // the outer contour file existed at the start
    bool deletionPossible = false;  // the table has a del field
    bool markingPossible = false;   // the table has a rand field
    bool boundaryPositions = false; // the contour list came from rand positions or the boundary list
    bool boundaryListRead = false;  // ... from the boundary list beside the table
    bool hasPointNumbers = false;   // the table has a punkt field
    // The constraints from the standing waters and rivers: points added
    // with negative numbers, the points of the river list's open lines, its
    // records, and the position of the first pit contour in the contour
    // list (0 for none). resetWaters: the treatments of the standing waters
    // are asked anew (set for each table opened, cleared after the step).
    int32_t added = 0, riverPoints = 0, riverTables = 0, pitPosition = 0;
    bool resetWaters = true;
    // The triangulation of the run: three corners (point indices) and
    // three neighbours per triangle, the usable flags, the count.
    std::vector<int32_t> triangles, neighbours;
    std::vector<uint8_t> usable;
    int32_t triangleCount = 0;
    bool shifted = false;  // coinciding points were moved apart in this run
    // The topography layer of the editing maps was provided (copied or
    // chosen, or declined): its question is not asked again in this run.
    bool topographyDone = false;

    bool missingValues() const;
};

// Loads the points table run.path (run.dataSet names the tool's files)
// into run, capacity points at most: pattern rows ("muster" in com) are
// skipped, a first record "fueber" at (0, 0) gives the cut value, deleted
// records ("d" kind or a deletion mark) are counted and written as the
// point layer "well_delete" ("mess_delete" in German) of <geotmp>/<data
// set>.ped, a record at (0, 0)
// with a value names a remaining pit (its table in <geoout>/database),
// without one a river (its .dbg file there); the rand positions become the
// outer contour when no outer contour file exists, and the bounds and the
// drawing window are computed. Failures (ORVANTIE, status 1,
// "orvantiu"): 20 for a record that cannot be read or a value beyond
// 1.01e38, 40 for field widths out of the rules, 55 for a point number used
// twice, 60 beyond the capacity, 65 for a point after a pit or river, 70
// for a boundary position given twice, 80 for one that names no point.
void loadMeasuredPoints(MeasuredRun& run, int32_t& status);

// The state of the triangulation the menu offers actions for: 7 none, 17
// a triangle file or a triangulation in the run, 18 as 17 with the
// project's remaining-pit text file.
int32_t triangulationState(const MeasuredRun& run, std::string_view projectCode, int32_t& status);

// The project's parameter tables where the engine finds them, in the data
// folder (geodbs) or the shared database folder (file names): of the three
// naming families ({p}para.dbf,
// {p}para.d01 ...; {p}pa00.dbf, {p}pa01.dbf ...; {p}par0.dbf ...
// {p}parv.dbf) the one with most members, the second before the first and
// the first before the third on ties, at most 100.
std::vector<std::string> parameterTableNames(std::string_view projectCode);

// The graphic block arrays of the tool box's entry (isoxgraf, isoygraf),
// defined with 1 000 000 slots when the tool runs without it; false with
// the work area's status when they cannot be had.
bool graphicBlock(std::span<double>& bx, std::span<double>& by, int32_t& size, int32_t& status);

// What the main menu depends on.
struct MenuState {
    bool deletion = false, marking = false;
    int32_t triangulation = 7;
    bool missingValues = false;
    int32_t parameterTables = 0;
    bool outerPresent = false;
    std::string prefix;  // the project code (its first four letters name the tables)
};
struct MenuItem {
    int32_t code = 0;
    std::string text;  // 40 characters
};
// The actions of the main menu in their order, each with its action code
// 1..23, in the language of the installation. The coupling of a remaining
// pit (23) needs the outer contour that was present at the start of the
// run, in both languages.
std::vector<MenuItem> mainMenu(const MenuState& state);

// The saved triangulation for an action that needs one (code 9 and up):
// nothing when the run has triangles; else <geoout>/result/<data set>.tri
// when it exists, in either form (a header of the count alone, or of the
// count, the points, the two standing-water counts and the river tables,
// which must equal the run's: otherwise the user is asked to triangulate
// anew, code becoming 8, or the run ends with message 120). The corners
// become point indices; a triangle whose corner names no point is dropped
// and code becomes 8 (a new triangulation is required). Then the triangles
// that the flow markers (names beginning with ">") forbid are removed and
// the usable flags set. ORVANTIE 20 for a damaged file; status 1
// ("orvantiu").
void loadTriangulation(MeasuredRun& run, int32_t& code, int32_t& status);

// The graphic block arrays of the tool box's entry (isoxgraf, isoygraf),
// defined with 1 000 000 slots when the tool runs without them. False with
// the work area's status.
bool graphicBlock(std::span<double>& bx, std::span<double>& by, int32_t& size, int32_t& status);

// The triangulation's call on the run's working data: the points, the
// contour, perturbation and river lists, and the run's triangle lists,
// sized anew for the 3 x capacity triangles; the graphic block and label
// arrays are the caller's.
TriangulationCall triangulationCall(MeasuredRun& run);

// The constraints of the standing waters and rivers of the loaded table:
// the standing-water step (ISOHREB: treatments, shore lines, the pit-contour
// file <geoout>/isoline/<data set>.res written anew; a shore line rebuilt
// for another level deletes the table's triangle file), then the river and
// water tables (ISOGEWRD) into the points and the river list. status 1
// after a message ("orvantiu").
void standingWatersAndRivers(MeasuredRun& run, int32_t& status);

// One run of the driver on the table: loading, the boundary list beside
// the table (its path with "con", else "01", in place of the last three
// characters: record numbers of the outer contour, read with LF or CR LF
// line ends, when there is no outer contour file, no rand position and the
// table has point numbers; it becomes the outer contour file), the
// standing waters and rivers, the contours of earlier runs with the pit
// contours, the menu loop. Returns with leave set when the user left the menu
// (else the run is to be repeated: a restart after a new outer contour),
// with duplicates set after "Check duplicates".
struct RunRequest {
    bool leave = false, duplicates = false;
};
void ORVANTIU(MeasuredRun& run, const ToolArguments& arguments, RunRequest& request, int32_t& status);

// The tool: the table (blank: the user chooses one in the data folder
// among its ".d*" files, the tables ".dbf" and ".dat";
// again after each, until Cancel), the runs of the driver. status 0 after
// a normal end, 1 after a message ("orvantie").
void ORVANTIE(const ToolArguments& arguments, int32_t& status);

}  // namespace TLV
