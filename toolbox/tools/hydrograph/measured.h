// The measured values of the observation wells beside their computed
// hydrographs: the project's gauge readings table ("<code>pebe.dbf") and
// gauge master table ("<code>pest.dbf") in its data folder (or in the
// "database" folder above the shared data folder), one index of the
// readings' rows for every graph, and the head graph of observation wells
// with their readings and, for one well, its filter range as a bar.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace HYDROGRAPH {

// One reading of a well as its row gives it: the time (model seconds on a
// calendar axis, else the number of the time field in the axis' unit), the
// head and the valuation mark. A head, time or date of 0 is a value; a
// blank or unreadable field is none.
struct GaugeReading {
    bool timed = false;  // false: a blank time (a reading without time)
    double time = 0.0;
    bool headed = false;
    double head = 0.0;
    char mark = ' ';
    bool flowed = false;  // a discharge, in the project's discharge unit
    double flow = 0.0;
    char flowMark = ' ';
    bool dense = false;  // the partial density of component 1, in the project's density unit
    double density = 0.0;
    // The measured values of the components 1 to 15 the table holds
    // ("mig<k>" times ten to the power of "mig<k>e", in the project's
    // density unit) and their marks ("bm<k>", first character).
    struct Component {
        bool present = false;
        double value = 0.0;
        char mark = ' ';
    };
    std::vector<Component> components;
};

// The project tables of the hydrograph tools read the same way: every
// record of the table in order, a template row (its comment beginning with
// "muster" in any case) left out; row answers false to stop. A field of
// the record text by name (blank when the table has none), a number of it
// (0 for a blank field, the asterisks of a field without a value or one
// that cannot be read: then also false), the name field ("name", else
// "name_ext").
// With templates, the template rows are walked too.
bool eachRecord(const std::string& table, const std::function<bool(const std::string& text)>& row,
                int32_t& status, bool templates = false);
std::string tableField(const std::string& text, std::string_view name);
bool tableNumber(const std::string& text, std::string_view name, double& value);
std::string_view nameField();
// A dBase date (yyyymmdd) as model time; false for a text that is none.
bool dbaseDate(std::string_view date, double& time);
// Whether a dBase date (yyyymmdd) is a day of the calendar (20200231 is
// none, nor is a text of other characters).
bool dateExists(std::string_view date);

// The index of a readings table: every row of a well, whatever the order
// of the table (a well in two blocks keeps both), names compared in full
// (trailing blanks aside). It is built at the first use and again when the
// table's modification time or size has changed, so that an edited table
// shows its new values in the next graph.
class ReadingsIndex {
  public:
    // The readings of the well in table order, empty when the table has
    // none: on a calendar axis the dates of the date field as model times,
    // else the numbers of the time field. A table that cannot be read:
    // its message, false and a positive status.
    // anyCase: the rows of every well whose name differs only in letter
    // case as well.
    bool readings(const std::string& table, std::string_view well, bool calendar, std::vector<GaugeReading>& out,
                  int32_t& status, bool anyCase = false);
    // The well names of the table (trailing blanks cut), sorted; the
    // table indexed when it was not or has changed.
    bool wells(const std::string& table, std::vector<std::string>& names, int32_t& status);
    // How often the table was indexed (tests).
    int32_t builds() const { return builds_; }
    void reset();

  private:
    bool current(const std::string& table, int32_t& status);
    bool build(const std::string& table, int32_t& status);
    struct Row {
        std::string date, time, head, flow;
        std::vector<std::string> components;  // value, exponent, mark of each component
        char mark = ' ', flowMark = ' ';
    };
    std::string table_;
    uintmax_t size_ = 0;
    int64_t modified_ = 0;
    bool built_ = false, warned_ = false;
    int32_t builds_ = 0;
    std::vector<std::string> names_;
    std::vector<std::vector<Row>> rows_;
};
ReadingsIndex& readingsIndex();

// The gauge tables of the project: the readings table and the master
// table beside it; empty when the project has no readings table (the
// master empty when there is none beside it).
struct GaugeTables {
    std::string readings, master;
};
bool gaugeTables(GaugeTables& tables, int32_t& status);

// The filter range of a well in the master table: false when the table has
// no such well or no filter field, or both edges are 0.
// anyCase: the well's name compared without regard to letter case.
bool filterRange(const std::string& master, std::string_view well, double& lower, double& upper, int32_t& status,
                 bool anyCase = false);

// The answer of one builder to the question whether measured values are
// shown ("Do you want to see measurements"), asked at most once per
// program run and kept by that builder alone: an answer given to one
// builder does not count for another. answer: the user said yes; shown:
// the measured values are drawn (the project's readings table found, or,
// for the builder of two runs that draws the run's own second values, the
// answer alone).
struct MeasuredAnswer {
    bool asked = false, answer = false, shown = false;
    GaugeTables tables;
};
// How a builder asks: WhenFound, only when the readings table is found
// (WhenFoundMarked with a question mark); First, before the table is
// looked for and also without one (the table looked for after yes);
// Alone, without any table (the run's second values are the measured
// ones).
enum class MeasuredQuestion { WhenFound, WhenFoundMarked, First, Alone };
MeasuredAnswer& measuredAnswer(std::string_view builder);
void resetMeasuredAnswers();
// Asks the builder's question when it was not asked in this program run;
// false (status set) when the gauge tables cannot be looked for.
bool askMeasured(std::string_view builder, MeasuredQuestion question, int32_t& status);
// The factor that takes a measured partial density of the project's
// density unit (the control table's, kg/m3 without one) to the density unit
// of unitFactor (per kg/m3).
bool measuredDensityFactor(double unitFactor, double& factor, int32_t& status);
// The factor that takes a measured flow of the project's discharge unit
// (the control table's, m3/s without one) to the flow unit of unitFactor
// (per m3/s).
bool measuredFlowFactor(double unitFactor, double& factor, int32_t& status);

// The measured values of a well in a time graph: a marked one as its mark
// (with lessOnLine a "<" on the line too), the others joined by a dashed
// line with markers, in the colour; drawnLine tells whether the line was
// drawn. False after a failure (status set; DEDADUR 40 for more points
// than a curve holds).
struct MeasuredPoint {
    double x = 0.0, y = 0.0;
    char mark = ' ';
};
class TimeGraph;
bool drawReadings(TimeGraph& g, std::span<const MeasuredPoint> points, int32_t colour, bool lessOnLine,
                  bool& drawnLine, int32_t& status);

// The partial-density graphs of one observation well of a run of nrho
// partial densities and nakt further components (nrho + nakt at most 30;
// more: DEDADUR 180 and no graph, status 0): densities and second hold
// (nrho + nakt) values per output time, series fastest (kg/m3 for the
// densities; a value at most 1e-37 is none); the second set only widens
// the range. A dialog asks a range of the well's series (rh1 ... rhf, then
// rm1 ... rmf; the last density "pH" in a run coupled with the geochemistry
// program, drawn as -log10); each pass draws the chosen ones in the density
// unit (the further components as stored), each in the pen and line type
// of its position, with the well's measured values of each chosen
// component when they are shown, until the dialog is cancelled, no density
// is chosen or all series were shown together. A blank density unit is
// asked for and handed back (cancelled: TALVERON 100). In the subfolder
// "ganglinr".
void GEOGRAFP(std::string_view well, std::span<const float> times, std::span<const float> densities,
              std::span<const float> second, int32_t nt, int32_t timeUnit, int32_t nrho, int32_t nakt,
              std::string& densityUnit, int32_t& status);

// The discharge graph of up to 8 observation wells of a run: as GEOGRAFM
// with the computed discharges (m3/s, nt x count) in the flow unit, and
// the readings' discharges (the project's discharge unit) and their marks;
// no filter bar.
// With a comparison run (the two-run menu) GEOGRAFM and GEOGRAFQ draw each
// well's series of that run too (INPGANGC, its own output times), dashed in
// the well's colour with a legend entry of the run's name, decoded as the
// current run's; a well that run lacks gets nothing of it.
struct ComparisonRun;
void GEOGRAFQ(std::span<const std::string> names, std::span<const float> times, std::span<const float> flows,
              std::span<const float> ranges, int32_t count, int32_t nt, int32_t timeUnit, int32_t flowUnit,
              int32_t& status, const ComparisonRun* other = nullptr);

// The partial-density graph of component 1 at up to 8 observation wells
// of a run of one partial density: values holds two columns of nt values
// per well (column 2u - 1 value 1, the computed density, column 2u value
// 2, the run's measured one; kg/m3, a value at or below -5e37 missing),
// drawn in the density unit of index 1 to 6 ("kg/m{3}", "g/l", "mg/l",
// "µg/l", "mmol/l", "mol/l"; factors 1, 1, 1000, 1e6, 1, 0.001). The
// builder's own question comes first, once per program run; after yes
// value 2 widens the range and the wells' readings of the project's
// table (mig1 times ten to the power of mig1e) are drawn as markers with
// a "measured" legend entry per well. The value axis names the component
// by the renaming table's "rh1"; the header texts and the title are those
// of its "header" and "title". In the subfolder "ganglinr" of the output
// folder, a stem of 12 characters.
void GEOGRAFN(std::span<const std::string> names, std::span<const float> times, std::span<const float> values,
              int32_t count, int32_t nt, int32_t timeUnit, int32_t densityUnit, int32_t& status);
// The same graph of the current run for the menu of two runs: no table is
// read; after yes to the builder's own question every well's value 2 at
// the output times where value 1 is not 0 is drawn as markers with its
// "measured" legend entry (none for a well without such a value); value 2
// always widens the range.
void GECGRAFN(std::span<const std::string> names, std::span<const float> times, std::span<const float> values,
              int32_t count, int32_t nt, int32_t timeUnit, int32_t densityUnit, int32_t& status);

// GEOGRAFP for the menu of two runs: no question and no table; the second
// set of every drawn series (value 2, not 0) is drawn as markers in the
// series' pen, without a legend entry.
void GECGRAFP(std::string_view well, std::span<const float> times, std::span<const float> densities,
              std::span<const float> second, int32_t nt, int32_t timeUnit, int32_t nrho, int32_t nakt,
              std::string& densityUnit, int32_t& status);

// The head graph of up to 8 observation wells of a run: names (16
// characters), the run's output times, heads (nt x count, time fastest; a
// value above -5e37 present, one below -5000 standing for that value plus
// 10000, less the head offset), the wells' ranges of their second series
// (2 x count). With measured values shown, each well's readings are drawn
// over its curve in its colour (a marked reading as its mark) and, for one
// well, its filter range as a bar at the left margin; a well whose only
// readings have no time is a protection target: a line at its head across
// the graph, and count becomes 0. Drawn from copies; in the subfolder
// "gangline".
void GEOGRAFM(std::span<const std::string> names, std::span<const float> times, std::span<const float> heads,
              std::span<const float> ranges, int32_t& count, int32_t nt, int32_t timeUnit, float headOffset,
              int32_t& status, const ComparisonRun* other = nullptr);

// The gauges of the measured values alone, as the gauge selection keeps
// them: the wells of the master table in table order without templates,
// hidden dummies and protection targets, of the chosen aquifer units
// ("gwstock", its first four characters; "ohne" for none). The questions
// whether dummies are shown and whether the units are chosen are asked once
// per program run, the unit choice itself at every selection while units
// are chosen.
struct Gauge {
    std::string name;  // 16 characters
    std::string unit;  // 4 characters
    double aquiferLower = 0.0, aquiferUpper = 0.0, filterLower = 0.0, filterUpper = 0.0;
};
struct GaugeSelection {
    bool built = false;
    std::vector<Gauge> gauges;
    bool dummyAsked = false, showDummies = false, unitAsked = false, allUnits = false;
    // The kinds the readings table holds: heads ("h"), then the partial
    // densities 1 to 5 ("mig1" to "mig5"); a kind is held when a row that
    // is no template has a digit 1 to 9 in its field.
    std::array<bool, 6> held{};
};
GaugeSelection& gaugeSelection();

// The gauge selection: mode 1 all units (one unit or none, or the user
// takes all), 2 the units the user chose (the selection can be made again
// after the graphs), 3 no unit chosen (the gauges stay as they were).
// Without a master table the gauges are the wells of the readings table.
// Without a readings table: DEDADUR 50.
void PEGINP(int32_t& mode, int32_t& status);

// The measured values alone (Dedadur's first choice "Measured values"):
// the kind of series ("Select type of hydrographs": the heads, the partial
// densities 1 up to the highest the table holds, named by the renaming
// table's "rh1" ... "rh5"; Cancel: GEOISOL 140), then up to eight wells of
// the master table (the wells of the readings table without one) picked
// again and again, each well's values of the kind as its markers (heads
// with their marks, joined by a line; the value range a fiftieth of itself
// and the time range a day beyond the heads, so that the display, which
// draws a marker of one point only strictly inside the frame, draws every
// one), for one well its aquifer and filter ranges as bars, the renaming
// table's "header" texts above; the graph in
// "gangline" (heads) or "ganglinr" (densities, the stem with the number of
// the density unless density 1 is the only one) under the save folder.
// The wells are those of the last gauge selection (PEGINP, made here when
// none was made). densityUnit: the index 1 to 6 of the unit of the
// densities. Without a readings table: DEDADUR 50.
void PEGGANG(int32_t densityUnit, int32_t& status);

}  // namespace HYDROGRAPH
