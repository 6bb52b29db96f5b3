// The frame that every hydrograph builder of the tool box draws its time
// graph in: it opens the builder's work-area block, translates the object's
// name, names the graph file, reads the label lines, lays the time axis,
// writes the header lines, the invisible frames, the curves and their
// labels into the graphic block and hands the block to the time-graph
// display. The units and the time axis are those of the engine's graph
// files (hydrograph_units.h), so that a graph of the tool box and the
// engine's graph of the same object hold the same points.
//
// The builders draw from copies of the loaded series: nothing the frame or
// a builder does (the head offset, the cut of small flows) changes the
// series that the loader keeps.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace HYDROGRAPH {

// The time axis of a graph: x = (model time - origin) / factor between the
// rounded limits x0 and x1; a calendar axis (time unit 6 or more) counts
// seconds from 01.01.2000 between calendar limits.
struct TimeAxis {
    bool dates = false;
    double origin = 0.0, factor = 1.0;
    double x0 = 0.0, x1 = 0.0;
    std::string line;  // "*tdim: ..."
    double x(float time) const { return (static_cast<double>(time) - origin) / factor; }
};
TimeAxis timeAxis(float first, float last, int32_t timeUnit);
// The same, a calendar axis from the first to the last time themselves
// (not widened to calendar limits), as the observation-well, measured-value
// and result-table graphs lay it.
TimeAxis exactTimeAxis(float first, float last, int32_t timeUnit);

// The base name of a graph file from an object's name: cut to length and
// trailing blanks, every character that is not a letter, a digit, "-", "_"
// or "." (a blank, a separator, a wildcard) becomes "_"; an empty name
// becomes "_".
std::string graphBaseName(std::string_view name, size_t length);

// The stem of a graph file as the observation-well, measured-value and
// result-table builders form it: the first length characters of the name,
// trailing blanks cut, every character that is not a letter a-z or A-Z, a
// digit, "_" or "$" replaced by "_" (an empty name becomes "_").
std::string graphStem(std::string_view name, size_t length);

// The path of a graph file: the folder of the logical key ("geosav" or
// "geoout"), the subfolder, the stem (kept unique in the session for the
// object) and ".lin". False with the resolver's status.
bool graphPath(std::string_view key, std::string_view subfolder, const std::string& stem, std::string_view object,
               std::string& path, int32_t& status);

// The renaming table's entry "header" as two header texts of the width
// (blank when the table lacks the entry), and the title of the entry
// "title": its short name, legend and annotation side by side (blank
// without the entry).
bool headerTexts(size_t width, std::string& first, std::string& second, int32_t& status);
bool titleEntry(std::string& title, int32_t& status);

// The graph files named in this session: a base name that another object
// has taken already gets a counter ("name_2"), so that two objects never
// share one file; the same object keeps its name.
std::string uniqueBaseName(const std::string& base, std::string_view object);
void forgetGraphNames();

// The value range of a frame whose values round limits cannot show: a
// range without extent (a constant series: a volume that does not change,
// flows of 0) or of tiny values (none as large as the smallest round step,
// 0.00001, as flows of a tight aquifer) is widened around its values by a
// tenth of the largest of them (by 1 around 0), so that the curve lies
// inside the frame, apart from 0, and the limits a save proposes are a
// range. tinyValues: whether the values are tiny so.
bool tinyValues(double lo, double hi);
void rangeAroundValues(double& lo, double& hi);

// The most curves of one graph, the most species of one graph and the
// most points of one curve.
inline constexpr int32_t kMostCurves = 8;
inline constexpr int32_t kMostSpecies = 15;
inline constexpr int32_t kMostPoints = 32767;

// The graphic block the graphs are drawn in ("isoxgraf", "isoygraf"),
// made when the program has none yet: every tool that draws time graphs
// makes it before its first graph.
inline constexpr int32_t kGraphicBlockSlots = 1000000;
bool graphicBlock(int32_t& status);

// Where a graph looks its label lines up, as its builder does: under its
// own file, under the file of the same base name in another subfolder (the
// partial densities of a boundary condition take the labels of its
// head-and-flow graph), or not at all (the generic graph, the observation
// wells, the measured values, Vivedede's graphs: labels stay off, the title
// stays, and no label of an earlier graph shows). A lake's graph keeps its
// title with labels on.
struct GraphLabels {
    bool lookedUp = true;
    std::string_view subfolder;  // empty: the graph's own
    bool keepTitle = false;
};
inline constexpr GraphLabels kNoLabels{false, {}, false};

// The graphic block of a builder: its capacity (the slots of "isoxgraf"),
// the builder's work-area block opened (open then set) and the block's
// arrays. False with the status set; the caller puts itself on the
// traceback and closes the work-area block when open.
bool openBuilderBlock(std::string_view block, int32_t& capacity, std::span<double>& xs, std::span<double>& ys,
                      bool& open, int32_t& status);

class TimeGraph {
  public:
    // Steps 1 to 3: the block's capacity, the builder's work-area block
    // (routine: the builder's name in lower case), the block's arrays. A
    // failure leaves ok() false with the status set and the routine on the
    // traceback.
    TimeGraph(std::string_view routine, int32_t& status);
    // Closes the work-area block when the builder did not end normally.
    ~TimeGraph();
    TimeGraph(const TimeGraph&) = delete;
    TimeGraph& operator=(const TimeGraph&) = delete;
    bool ok() const { return ok_; }

    // A text before the base name of the graph file (the two graphs of a
    // balance of two runs, "v" and "q"), set before name().
    void prefix(std::string text) { prefix_ = std::move(text); }
    // The logical folder the graph file lies under ("geoout" unless set
    // before name(): the generic graph's "geosav").
    void folderKey(std::string key) { key_ = std::move(key); }
    // Steps 4 to 7: the legend, short name and annotation of the name; the
    // title by the balance rule with the word ("Balance " / "Bilanz ");
    // the graph file in the subfolder of the output folder with a base name
    // of baseLength characters; the label lines. The display kind of a time
    // graph is set first, so that the label lookup finds the time graphs'
    // label file.
    // The base name is taken from the first nameLength characters and kept
    // to baseLength (both the same but for the balance classes).
    // The label lines are looked up as labels says.
    bool name(std::string_view name, std::string_view word, std::string_view subfolder, size_t nameLength,
              size_t baseLength = 0, const GraphLabels& labels = GraphLabels{});
    // The title and the graph file as the builder made them, labels off
    // (no label of an earlier graph shows).
    bool named(std::string_view title, std::string_view file);
    // With an empty word a name that the renaming table lacks gives a blank
    // title.
    // The title and the graph file, as name() made them.
    const std::string& title() const { return title_; }
    const std::string& file() const { return file_; }
    const std::string& legend() const { return legend_; }
    bool labelsOn() const { return labels_; }

    // Step 8.
    void axis(float first, float last, int32_t timeUnit) { axis_ = timeAxis(first, last, timeUnit); }
    void axis(const TimeAxis& a) { axis_ = a; }
    const TimeAxis& axis() const { return axis_; }

    // "No values found" in a message box; the graph is not drawn.
    void noValues();
    // Steps 11 and 12: the header lines with the axis texts ("V in ..."
    // after "*ydim: " and "*zdim: "; the second empty for one axis) and
    // the frames of the axes with their value limits.
    bool frames(std::string_view yText, double yLow, double yHigh, std::string_view zText = "", double zLow = 0.0,
                double zHigh = 0.0);
    // An axis tag ('y' or 'z').
    bool tag(char axis);
    // A curve of the points (at least 2, at most kMostPoints; fewer than 2:
    // nothing) with its colour and line type.
    bool curve(std::span<const double> x, std::span<const double> y, int32_t colour, int32_t lineType);
    // Any element of the block: its points, line width, colour, line type,
    // kind, text and value (none unless given).
    bool element(std::span<const double> x, std::span<const double> y, int32_t width, int32_t colour,
                 int32_t lineType, int32_t kind, std::string_view text, float value = -1.0e38f);
    // A legend entry in the "r" layer (a short line sample of the curve's
    // colour and line type at the height y, with the
    // text from x1 to x2), the layer of the axis tag following it.
    bool legendEntry(double x1, double x2, double y, int32_t colour, int32_t lineType, std::string_view text, char axis = 'y');
    // The label of a curve at its point k (1-based), when labels are off.
    bool label(std::span<const double> x, std::span<const double> y, int32_t k, int32_t colour,
               std::string_view text);
    // The header texts (renaming table's "header") above the frame: with
    // the first, an anchor point at (anchorX, low) before it; each in the
    // "t" layer from x1 to x2 at high - 0.01, the "y" layer after them.
    bool headerBlock(const std::string& first, const std::string& second, double x1, double x2, double anchorX,
                     double low, double high);
    // Steps 14 and 15: the display of the block and the end.
    bool show();

  private:
    bool fail();
    std::string routine_;
    int32_t& status_;
    bool ok_ = false, open_ = false, labels_ = false;
    std::span<double> xs_, ys_;
    int32_t capacity_ = 0, position_ = 0;
    std::string legend_, short_, annotation_, title_, file_, prefix_, key_;  // key_ empty: the output folder
    TimeAxis axis_;
};

// The balance graph of one balance area (the volume on the first axis, the
// five flow terms on the second): name as the menu builds it ("over_all"
// for the whole model), the output times, the volumes (m3) and the flows
// (5 x n, m3/s, term fastest). The recharge's step flag (bit 0 of its
// stored single-precision value) draws a step.
// With a comparison run (the two-run menu), two graphs: the volume graph
// ("v" before the base name) and the flow graph ("q"), each with the
// current run's curves solid and the same balance of the comparison run
// (INPGANGC, its own output times) dashed, every legend entry twice (the
// balance or term, the comparison run's name); a comparison run without the
// balance adds its legend entries only.
struct ComparisonRun;
void GEOGRAFB(std::string_view name, std::span<const float> times, std::span<const double> volumes,
              std::span<const double> flows, int32_t n, int32_t timeUnit, int32_t flowUnit, int32_t& status,
              const ComparisonRun* other = nullptr);

// The points of the balance graph's curves, as GEOGRAFB draws them: the
// volume curve (|V| / 1e6) and flow term j (1 to 5, scaled by the flow
// factor, magnitudes below 1e-9 as 0, the recharge's steps); empty when the
// curve is not drawn.
struct Curve {
    std::vector<double> x, y;
};
Curve volumeCurve(const TimeAxis& axis, std::span<const float> times, std::span<const double> volumes, int32_t n);
Curve flowCurve(const TimeAxis& axis, std::span<const float> times, std::span<const double> flows, int32_t n,
                int32_t term, double factor, int32_t& status);

// The runs of a series over the output times: a value above -5e37 adds the
// point (x, value x factor), a missing value ends a run of two or more
// points (a run of one point is joined to the next valid point); with
// steps, a value whose bit 0 is set (not the first of a run) holds over the
// interval that ends at its time. A run beyond kMostPoints: DEDADUR 40.
std::vector<Curve> seriesRuns(const TimeAxis& axis, std::span<const float> times, std::span<const float> values,
                              int32_t n, double factor, bool steps, int32_t& status);

// The head-and-flow graph of one boundary condition, filter well or
// surface water (its display name): the heads less the head offset on the
// first axis (depths on a depth axis, missing ones as 0), the flows (m3/s,
// their step flags) on the second, in the subfolder "gangline". The series
// are drawn from copies.
void GEOGRAFR(std::string_view name, std::span<const float> times, std::span<const float> heads,
              std::span<const float> flows, int32_t n, int32_t timeUnit, int32_t flowUnit, float headOffset,
              bool depth, int32_t& status);

// The partial-density graph of the same entry: densities holds
// (nspec + nextra) values per output time, component fastest (the entry's
// block of "geoeigt"); the species 1 to nspec are drawn, the further values
// only widen the stride. With one species its graph is drawn once; with
// more, the species dialog asks a range ("from" to "to") and each pass draws
// it, until the dialog is cancelled. Values at most 1e-20 are gaps; a value
// is drawn times the factor of the density unit code (1 to 6), the last
// species of a run coupled with the geochemistry program (the output
// folder's "input/<code>phre.dat" exists) as pH, -log10(value). The graph
// lies in the subfolder "ganglinr". More than 15 species: DEDADUR 120.
void GEOGRAFR(std::string_view name, std::span<const float> times, std::span<const float> densities, int32_t n,
              int32_t timeUnit, int32_t nspec, int32_t nextra, int32_t densityUnit, int32_t& status);

// Whether the run is coupled with the geochemistry program: the file
// "input/<code>phre.dat" of the output folder (the first four characters of
// the project code in lower case) exists; its last species is then pH.
bool coupledRun();

// The shared flag of a head graph whose series are depths below the
// surface (the heads of rivers' elements): its value axis reads "Tiefe in
// m". The menu sets it for the one graph that needs it.
bool& depthAxis();

// The value kinds of the generic graph: 0 heads, 1 to 6 volume flows in
// the flow unit of that code, 7 to 12 partial densities in the density
// unit of code kind - 6.
// The unit text and factor of a value kind (heads: "m NHN", or "m HN"
// with a head offset, factor 1).
struct ValueUnit {
    std::string text;
    double factor = 1.0;
};
ValueUnit valueUnit(int32_t kind, float headOffset);

// The generic graph of up to kMostCurves series of one run (the graph of
// every hydrograph menu): names[0] names the graph (title, file), names[u]
// labels curve u; values holds count columns of n values (leading
// dimension n), a value above -5e37 present. Heads are drawn less the
// head offset from a copy (the caller's series stay as they are); flows
// with the step flag hold over the interval that ends at their time. The
// graph goes to the subfolder "gangline" (heads and flows) or "ganglinr"
// (partial densities) of the output folder. No value at all (or a flow in
// m3/a or l/s or a density that is 0 throughout): "No values found" and
// nothing shown, status 0. More than kMostCurves curves: DEDADUR 130.
// A density graph names its component (1 to 15) by the renaming table's
// key "rh1" ... "rhf" on its value axis.
// With a comparison run, every curve is drawn beside the same object's
// series of that run (INPGANGC, the object kind 1 boundary conditions, 2
// filter wells, 3 surface waters, 7 rivers, 8 groups), dashed (width 3,
// line type 2) at its own output times, each with a legend entry of the
// run's name; both runs' curves break where a value is missing (a 0 is a
// value), both runs' flows hold their steps, heads of both lose the head
// offset, and the value range covers both (the time range the current
// run's). The current run's curves take the pens 1 to 8, line type 1.
struct ComparisonRun {
    std::string path;     // any file of its hydrograph family (its gangline.inf)
    std::string name;     // the legend text of its curves
    int32_t objectKind = 1;
    // The objects' names as the comparison input looks them up, by curve
    // (series in the display form of the run's header word 15); the
    // curve's name where none is given.
    std::vector<std::string> keys;
};
void GANGLIN(std::span<const std::string> names, std::span<const float> times, std::span<const float> values,
             int32_t n, int32_t count, int32_t kind, int32_t timeUnit, float headOffset, int32_t& status,
             int32_t component = 1, const ComparisonRun* other = nullptr);
// The generic graph of two runs: GANGLIN with the comparison run.
void GANGLINC(std::span<const std::string> names, std::span<const float> times, std::span<const float> values,
              int32_t n, int32_t count, int32_t kind, int32_t timeUnit, float headOffset, const ComparisonRun& other,
              int32_t& status);

// The points of curve column u (0-based) as GANGLIN draws them: x on the
// axis, y the value (less the head offset for heads) times the kind's
// factor, a flagged flow's step inserted.
Curve genericCurve(const TimeAxis& axis, std::span<const float> times, std::span<const float> column, int32_t n,
                   int32_t kind, float headOffset, int32_t& status);

// The development graph of one lake: its water level (less the head
// offset; GEOLIMBO only) on the first axis, its own flow terms, its
// exchange with every partner that carries a flow, and the summed inflow
// and outflow of its balance classes on the second (GEOLIMBQ: the flows
// alone), in the subfolder "ganglinb"; then the graphs of the lake's
// balance classes that the user picks, until the user picks none.
// own: `values` values per output time (the record without the area:
// volume, level, surface inflow, then Zehrung or precipitation and
// evaporation, inflow last); exchange: lakes + others + 2 pairs values per
// output time (the flows with the lakes, with the further partners, then
// inflow and outflow of each class). Drawn from copies.
struct LakeRun {
    int32_t lakes = 0, others = 0, pairs = 0, n = 0;
    int32_t nameOffset = 0;  // the position in "georbn" before the first lake
    int32_t timeUnit = 4, flowUnit = 1;
    int32_t values = 5;  // values per lake record taken (5 or 6)
};
void GEOLIMBO(std::string_view name, std::span<const float> times, std::span<const double> own,
              std::span<const double> exchange, const LakeRun& run, float headOffset, int32_t& status);
void GEOLIMBQ(std::string_view name, std::span<const float> times, std::span<const double> own,
              std::span<const double> exchange, const LakeRun& run, int32_t& status);

// The mass-flow graph of one balance class (its name from "geoblkn"): the
// volume flow (m3/s) on the first axis and the mass flows of the nspec
// species (at most 15) on the second, per output time (nspec + 1 values,
// the volume flow first), in the subfolder "ganglinb". A blank density unit
// is asked for once and handed back. Drawn from a copy.
void GEOGRAFK(std::string_view name, std::span<const float> times, std::span<const double> values, int32_t n,
              int32_t timeUnit, int32_t flowUnit, int32_t nspec, std::string& densityUnit, int32_t& status);
// The mass-flow unit (8 characters): "kg/" or, for the molar density codes,
// "mol/" and the time unit of the flow unit (per second for l/s).
std::string massFlowUnit(int32_t densityCode, int32_t flowUnit);
// The density code of a unit text (1 for a text that is no unit).
int32_t densityCodeOf(std::string_view unit);

}  // namespace HYDROGRAPH
