// The hydrograph graphics of a run: the boundary hydrograph text table
// "boundary.txt" at the last output time, and the graph files that the tool
// box's hydrograph viewers read (line graphics files of one time graph
// each) in the project's folders "gangline" and "ganglinb".
//
// They read the series that the hydrograph reader of the output loaded back
// from the save folder (GANGDATA::HRASAV, QRASAV, PEGSAV, PEQSAV, PEMSAV and
// the named arrays "geotg", "geoeigt", "geobir", "geobik"); a value of
// -5e37 or below in a series is no value. Every routine reports a failure by
// a positive status after its catalog message, with its lower-case name
// added to the traceback.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/formats/hydrograph_table.h"
#include "foundation/register/model_time.h"

// ===========================================================================
// The boundary hydrograph text table.

// Writes "boundary.txt" into the folder "gangline" of the project: for every
// series of the combined boundary list that an entry of the output mask
// "amaske" selects, one line per output time (name, time or date, head,
// discharge, and with transport the mass flux and concentration of every
// component, with the PHREEQC coupling the last one as pH), decimal commas.
// Nothing is written when no series matches.
void GEOASCIP(int32_t& status);
// The selection loop of GEOASCIP: every mask entry against every series
// name, GEOTABLR for each match. n: series, T: output times.
void GEOASCIUP(std::string_view file, std::span<const float> times, int32_t n, int32_t T, int32_t& status);
// The series of the combined boundary list as the hydrograph reader loaded
// them back: T output times, heads and flows of n series (series fastest),
// and with transport the concentrations (series x components x times, empty
// without components).
struct BoundarySeries {
    std::span<const float> times;
    std::span<const float> heads, flows;
    std::span<const float> concentrations;
    int32_t n = 0, T = 0, components = 0;
};
// The table writer: state 0 opens the table (beside its target) and writes
// the header line and the lines of the series j (1-based); state 1 writes
// the lines of series j; state 2 puts the table in place. shown: the
// 13-character display name. units: the run's time, flow and density units.
void GEOTABLR(std::string_view file, std::string_view shown, int32_t j, const BoundarySeries& series,
              const ModelTime& units, int32_t state, int32_t& status);
// POITOCOM, the decimal-comma conversion of a line, is that of the table
// rows of both programs (hydrograph_table.h).
// The folder of "boundary.txt": the project's folder "gangline" beside the
// graph files (GANGTURN::markerFolder), with a closing separator.
std::string boundaryTableFolder();
// Gives up a table that GEOTABLR left open (tests, and a run that ends).
void resetBoundaryTable();

// ===========================================================================
// Units, axes and the element shapes shared by the graph writers.

namespace GRAPHFILES {

// The 4-character text of time unit 1 to 5 ("s   ", "min ", "h   ", "d   ",
// "a   ") and its seconds per unit; the flow unit's 8-character text
// ("m{3}/s  " ...) and factor; the density unit's text and factor.
std::string timeText(int32_t unit);
double timeFactor(int32_t unit);
std::string flowText(int32_t unit);
double flowFactor(int32_t unit);
std::string densityText(int32_t unit);
double densityFactor(int32_t unit);

// The time axis of a graph: x = (model time - origin) / factor, limits x0
// and x1; on a date axis (time unit 6) the origin is 1 January 2000 and
// the limits are the first and last dates widened to calendar limits.
struct TimeAxis {
    bool dates = false;
    double origin = 0.0, factor = 1.0;
    double x0 = 0.0, x1 = 0.0;
    std::string line;  // the header line "*tdim: ..."
    double x(float time) const { return (static_cast<double>(time) - origin) / factor; }
};
TimeAxis timeAxis(float first, float last, int32_t timeUnit);

// A head range rounded to whole metres: the minimum cut toward zero, the
// maximum raised by 1.01 and cut toward zero, the maximum one above the
// minimum when both come out equal.
void roundHeads(float& lo, float& hi);

// Sets the pending header lines of the next element: each cut or blank-
// filled to 72 characters.
void headerLines(std::span<const std::string> lines);

// The element shapes; every one returns false (with the writer's name on the
// traceback) when the writer reports a positive status.
class Writer {
  public:
    // The file is written where the run's store keeps it until it goes in
    // place with the hydrographs it shows (RUNNINGSTORE::stagedPath);
    // messages name the file itself.
    Writer(std::string_view file, std::string_view name, int32_t& status);
    // An axis switch: ESC and "y", "z" or "r".
    bool axis(char which);
    // The range rectangle of a value axis.
    bool rectangle(double x0, double x1, double lo, double hi, std::string_view text = " ");
    // A line element (curve, legend entry, measured line) of the points.
    bool line(std::span<const double> x, std::span<const double> y, int32_t pen, int32_t a1, int32_t a2,
              std::string_view text = " ", int32_t kind = 0);
    // The closing call.
    bool close(std::string_view name = "");
    // The pieces of a series: runs of 2 or more valid points, each written
    // as a curve (a single point between gaps is not drawn).
    bool pieces(std::span<const double> x, std::span<const double> y, std::span<const char> valid, int32_t pen,
                int32_t a1, int32_t a2);

  private:
    bool write(int32_t np, int32_t pen, float value, int32_t a1, int32_t a2, int32_t kind, std::string_view text,
               std::span<const double> x, std::span<const double> y);
    std::string target_;  // the file
    std::string file_;    // where it is written
    int stageError_ = 0;  // why no staging folder could be made, 0 when it could
    std::string name_;
    int32_t& status_;
};

}  // namespace GRAPHFILES

// ===========================================================================
// The balance graph writers.

// The water balance of one balance area: volumes (m3) and five flows per
// time (5 x n, m3/s: across the limits, recharge, boundary conditions,
// wells, waters; magnitudes below 1e-9 set to 0 in place).
void GEOGRAFB(std::string_view file, std::string_view name, std::span<const float> times,
              std::span<const double> volumes, std::span<double> flows, int32_t n, int32_t timeUnit, int32_t flowUnit,
              std::span<double> x, std::span<double> y, bool& written, int32_t& status);
// The transport balance of one area: per time the volume flow and the mass
// flows of c components ((c + 1) x n; mass flows below 1e-9 set to 0), in
// the time, flow and density units of units.
void GEOGRAFK(std::string_view file, std::string_view name, std::span<const float> times, std::span<double> values,
              int32_t n, const ModelTime& units, int32_t c, std::span<double> x, std::span<double> y, bool& written,
              int32_t& status);

// ===========================================================================
// Hydrograph graph files of the boundary graph mask.

// Writes the graph files of the graph mask "#gmaske" for the current output
// time into the folder "gangline" (text form at the last output step,
// binary otherwise).
void DEDADURP(int32_t& status);
// The mask walk of DEDADURP: groups the entries into graphs.
void GEOGANUP(std::string_view folder, std::span<const float> times, int32_t n, int32_t T, std::span<double> x,
              std::span<double> y, int32_t& status);
// One graph file of up to 8 series (1-based series numbers in curves) of
// the boundary series: kind 0 heads, 1 flows, 2 both; depth: a head graph of
// river elements. x, y: scratch of at least T values each. written becomes
// true when a file was written.
void GEOGRAFR(std::string_view file, std::span<const int32_t> curves, const BoundarySeries& series, int32_t kind,
              bool depth, std::span<double> x, std::span<double> y, bool& written, int32_t& status);

// ===========================================================================
// Observation-well, group and balance graphs of the measuring-point mask.

// Writes the graph files of the measuring-point mask "#mmaske" for the
// current output time: observation wells and groups into "gangline",
// balances into "ganglinb".
void GEOMESSP(int32_t& status);
// The mask walk of GEOMESSP.
void GEOMESUP(std::string_view folder, std::span<const float> times, int32_t T, int32_t G, int32_t K,
              int32_t& status);

// The observation-well series as the writers read them: (well, value,
// time) with value 1 computed and 2 measured, or (well, value, component,
// time) for the partial densities.
struct WellSeries {
    std::span<float> values;
    int32_t wells = 0, components = 1;
    float& at(int32_t w, int32_t v, int32_t c, int32_t t) const {
        return values[static_cast<size_t>(((static_cast<int64_t>(t) - 1) * components + (c - 1)) * 2 * wells +
                                          (v - 1) * static_cast<int64_t>(wells) + (w - 1))];
    }
};

// A curve of an observation-well writer: its well (1-based, 0 none) and its
// 21-character name.
struct WellCurve {
    int32_t well = 0;
    std::string name;
};

// The group flow table: groups flows per output time.
struct GroupFlows {
    std::span<const float> values;
    int32_t groups = 0;
};

// Flows of up to 8 groups (columns of the group flow table) with the
// measured flows of each group's well, in the run's flow unit.
void GEOGRAFG(std::string_view file, std::span<const WellCurve> groups, std::span<const int32_t> columns,
              std::span<const float> times, const GroupFlows& groupFlows, const WellSeries& flows, int32_t T,
              std::span<double> x, std::span<double> y, bool& written, int32_t& status);
// Flows of up to 8 observation wells with their measured flows.
void GEOGRAFQ(std::string_view file, std::span<const WellCurve> wells, std::span<const float> times,
              const WellSeries& flows, int32_t T, std::span<double> x, std::span<double> y, bool& written,
              int32_t& status);
// Heads of up to 8 observation wells with measured heads and protection
// targets.
void GEOGRAFP(std::string_view file, std::span<const WellCurve> wells, std::span<const float> times,
              const WellSeries& heads, int32_t T, std::span<double> x, std::span<double> y, bool& written,
              int32_t& status);
// Partial densities of component c at up to 8 observation wells.
void GEOGRAFN(std::string_view file, std::span<const WellCurve> wells, std::span<const float> times,
              const WellSeries& densities, int32_t T, int32_t c, std::span<double> x, std::span<double> y,
              bool& written, int32_t& status);

// The outline of the pit lake named at the level, for the lakes result
// shapefile: the rings of its outline file "<name>.blh" in the folder
// "isoline" of the output folder when that file belongs to a level within
// 0.1 m of it (else found stays false, and the file stays).
struct LakeOutline;
void LAKEOUTLINE(std::string_view name, float level, LakeOutline& outline, int32_t& status);

// Fills the output's hooks of the hydrograph graphics.
void installHydrographGraphics();
