// The construction every hydrograph sheet builder shares: the scratch
// block and the graphic block, the sheet file's name, the time window on
// the calendar axis, the comment lines, the axis frames written twice (the
// first copy gives the graphic its title and ranges, the second is the
// head of its line file), tags and elements, curves cut into segments, the
// marker lines and the hand-over to the sheet output.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "tlvgangp.h"

namespace HYDROGRAPH {

// The points a curve segment holds; a longer run of valid values is
// written as several segments, each beginning at the last point of the
// one before.
inline constexpr int32_t kSheetPoints = 32768;

// One value axis of a sheet: its tag ('y' or 'z'), limits and step.
struct SheetAxis {
    char tag = 'y';
    float lo = 0.0f, hi = 0.0f, step = 0.0f;
};

// An axis of zero span (or reversed limits) becomes the span 1 around its
// value, so that nothing divides by its width.
void openAxis(float& lo, float& hi);

// The whole-metre limits of a head range less the offset (truncated toward
// zero, the lower one of heads below 0 down to the metre below them; the
// upper one from max - offset + 1.01), the upper one above the lower.
void headLimits(float lo, float hi, float offset, float& low, float& high);

// The colours of the curves 1 to 8 of a sheet.
inline constexpr int32_t kSheetColours[8] = {1, 2, 6, 7, 3, 4, 8, 89};

// One rule for the names of list rows, curves and readings: equal without
// regard to letter case, in full (trailing blanks aside).
bool sameWell(std::string_view a, std::string_view b);

// A measured value of a sheet at x: a marked one is drawn alone as its
// mark, the others joined by a line (lineStyle) with markers (pointStyle).
struct SheetReading {
    double x = 0.0, y = 0.0;
    char mark = ' ';
};
class SheetGraphic;
// The measured values of a curve in its colour, followed by their legend
// (pen legendPen, kind 2) when any unmarked value was drawn; more values
// than a curve holds are drawn in pieces that meet at their ends.
bool sheetReadings(SheetGraphic& g, std::span<const SheetReading> points, int32_t colour, int32_t lineStyle,
                   int32_t pointStyle, int32_t legendPen, std::string_view legend, double hi);

// The counts of a sheet's curves within what its arrays hold: ncurves at
// most 8, the names and half the ranges (SIZE_MAX for a sheet without
// ranges); n at most the times and the values (per columns a curve).
void curveCounts(size_t names, size_t ranges, size_t times, size_t values, size_t per, int32_t& ncurves, int32_t& n);

// The start of a sheet of curves: the display name made a file name, the
// sheet file (its ".lin" name for the comment line) in the subfolder of
// the save folder (handed back in folder), and the title: the sheet
// values' own, else the prefix of the language and the display name.
// False after a failure (status set, routine on the traceback).
bool sheetStart(SheetGraphic& g, std::string& displayName, std::string_view subfolder,
                std::string_view english, std::string_view german, std::string_view routine, std::string& folder,
                std::string& title, int32_t& status);
// The start of an observation well's sheet: sheetStart in "gangline" with
// the well's title prefix, then the readings tables. False after a
// failure (status set, routine on the traceback).
struct GaugeTables;
bool wellSheetStart(SheetGraphic& g, std::string& displayName, std::string_view routine, std::string& folder,
                    std::string& title, GaugeTables& tables, int32_t& status);
// The value axis of a sheet of one axis from the range lo .. hi of its
// values, widened by the marker lines: given limits of 0 and 0 become the
// range and GEOSCA chooses limits and step, given limits without a step
// get one. False when nothing is left to draw (no value, no axis).
bool sheetAxis(const SheetValues& v, float lo, float hi, float& low, float& high, float& step);
// The limits and step of a value axis from the range lo .. hi: given
// limits of 0 and 0 become the range and GEOSCA chooses limits and step,
// given limits without a step get one. False when no axis is left.
bool scaledAxis(float lo, float hi, float& low, float& high, float& step);

// The filter range of the well in the master table as a bar at the left
// margin (tag "l"), its edges limited to lo .. hi, followed by a tag "y";
// nothing without a master table, the well or a lower edge. The routine
// goes on the traceback of a failure.
bool filterBar(SheetGraphic& g, const std::string& master, std::string_view well, float lo, float hi,
               std::string_view routine, int32_t& status);

// The axes of a sheet of heads or levels (whole-metre limits hlo, hhi of
// the heads less the datum offset, as they are drawn; hhi -5e37 or less
// for none) and flows (fmin, fmax in the flow unit; fmax -5e37 or less for
// none), from the sheet values' limits or, when all four are 0, from the
// data: mode 1 heads only (qmax becomes -1e38), 2 flows only (hmax -1e38),
// 3 both.
int32_t sheetAxes(SheetValues& v, float hlo, float hhi, float fmin, float fmax);
// The value axes of a sheet of that mode: heads (or flows in mode 2) on
// the first, flows on the second in mode 3.
std::vector<SheetAxis> modeAxes(const SheetValues& v, int32_t mode);
// The base of a head-and-flow sheet's file name: the display name, else
// the series' name (as the name form shows it), blanks and other
// characters outside letters, digits, "_" and "$" as "_".
std::string sheetFileBase(const SheetState& st);

// Characters of a display name outside letters, digits, "_" and "$" (up to
// its last non-blank one) become "_".
void sheetBaseName(std::string& name);

class SheetGraphic {
  public:
    // The capacity and arrays of the graphic block, the scratch block.
    // routine: the builder's traceback name.
    SheetGraphic(std::string_view scratch, std::string_view routine, int32_t& status);
    ~SheetGraphic();
    SheetGraphic(const SheetGraphic&) = delete;
    SheetGraphic& operator=(const SheetGraphic&) = delete;
    bool ok() const { return ok_; }

    // The sheet file: the folder (of a logical name, looked up by the
    // builder), the subfolder ("gangline") and the base name with the
    // output extension; the subfolder is made when the sheet is written.
    bool fileIn(std::string folder, std::string_view subfolder, std::string_view base, std::string_view ext);
    const std::string& file() const { return file_; }

    // The time window from the series (tmin blank) or tmin and tmax,
    // widened to round limits: dates in a run of calendar times, numbers
    // of the run's time unit (tmin and tmax in that unit) otherwise; x of
    // a time (seconds of the run) is (time - tref) / factor.
    void window(std::span<const float> times, int32_t n, std::string_view tmin, std::string_view tmax);
    double x(float time) const { return (static_cast<double>(time) - tref_) / factor_; }
    double at(double time) const { return (time - tref_) / factor_; }
    double t1() const { return t1_; }
    double t2() const { return t2_; }
    // A length of the time axis given in seconds, in the axis's measure.
    double span(double seconds) const { return seconds / factor_; }
    // The "*tdim: " line of the time axis: dates from 01.01.2000, or the
    // run's time unit.
    const std::string& tdim() const { return tdim_; }

    // The comment lines and the frames of the axes, twice.
    bool head(const std::vector<std::string>& lines, const std::vector<SheetAxis>& axes);
    // The first copy only: the comment lines ahead of the frames.
    bool frames(const std::vector<std::string>& lines, const std::vector<SheetAxis>& axes);

    bool tag(char letter);
    bool element(int32_t pen, float value, int32_t colour, int32_t style, int32_t kind, std::string_view text,
                 std::span<const double> x, std::span<const double> y);

    // A curve of the valid points: a gap ends a segment of 2 points or
    // more, a single point is carried over the gap; segments longer than
    // the point buffer are split.
    class Curve {
      public:
        Curve(SheetGraphic& g, int32_t pen, int32_t colour, int32_t style) : g_(g), pen_(pen), colour_(colour), style_(style) {}
        bool add(double x, double y);
        bool gap();
        bool finish() { return gap(); }
        int32_t segments() const { return segments_; }
        size_t points() const { return x_.size(); }

      private:
        SheetGraphic& g_;
        int32_t pen_, colour_, style_;
        std::vector<double> x_, y_;
        int32_t segments_ = 0;
    };

    // The marker lines of the sheet values, r above and below.
    bool markers(const SheetValues& v, double r);

    // The "*file: " line of the sheet file (only its name after the last
    // separator when the path is longer than 64 characters).
    std::string fileLine() const;
    // The head of a sheet of one value axis: the four comment lines ahead
    // of a tag "y" and the frame carrying the axis step (stepText), then
    // the first three lines ahead of a second tag "y" and a frame without
    // text.
    bool oneAxisHead(const std::vector<std::string>& lines, const SheetAxis& axis, bool stepText);
    // The header texts of the sheet values: an anchor at lo + 0.1, a tag
    // "t", the texts along hi - 0.1, a tag "y"; nothing when both are blank.
    bool headerTexts(const SheetValues& v, double lo, double hi);
    // The legend of a curve on the top line (hi - 0.1) between its tags
    // "r" and "y".
    bool legend(int32_t pen, int32_t colour, int32_t style, int32_t kind, std::string_view text, double hi);
    // A computed curve: the values above -5e37 of column (n values; a
    // value of 0 is one) times factor at their times, segments of pen 3 in
    // the colour; then its legend.
    bool computedCurve(std::span<const float> times, std::span<const float> column, double factor, int32_t colour,
                       std::string_view name, double hi);

    // The output: used length, sheet switches (two axes or one), TLVATHEG, the
    // scratch block closed.
    bool output(bool twoAxes, std::string_view ext, int32_t& written);
    // Nothing to draw: the scratch block closed, status 0.
    bool close();

  private:
    bool fail();
    std::string scratch_, routine_;
    int32_t& status_;
    bool ok_ = false, open_ = false;
    std::span<double> xs_, ys_;
    int32_t capacity_ = 0, position_ = 0;
    std::string file_;
    double tref_ = 0.0, t1_ = 0.0, t2_ = 0.0, factor_ = 1.0;
    std::string tdim_ = "*tdim: k 01.01.2000";
};

}  // namespace HYDROGRAPH
