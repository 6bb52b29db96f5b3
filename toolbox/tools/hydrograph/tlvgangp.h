// Tool Tlvgangp: hydrograph sheets written unattended from a sheet list.
//
// The sheet list is a dBase table chosen by the user; its rows name series
// of the loaded saved run (model cells, observation wells, waters) with the
// texts, time window, axis ranges and marker lines of their sheet. Rows of
// the same sheet name ("namegang") make one group sheet, every other row a
// sheet of its own. The columns decide the list's layout (1 to 5); each
// layout has its branch of the batch driver TLVGANUP. Every sheet is drawn
// into the graphic block and written by TLVATHEG as one file of the output
// type the user chose: a ".tlv" graphic, an HP-GL/2 or EPS page, an object
// file or a set of line graphics layers.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace HYDROGRAPH {

// The values of the sheet being built, filled by the driver from the list
// row and read (hmin .. dq written back) by the sheet builders.
struct SheetValues {
    std::string name = std::string(16, ' ');  // series key or name
    std::string ext = ".tlv";                 // output extension, 4 characters
    std::string header1 = std::string(32, ' '), header2 = std::string(32, ' ');
    std::string title = std::string(64, ' ');
    std::string datum = std::string(10, ' ');  // dd.mm.yyyy
    std::string tmin = std::string(10, ' '), tmax = std::string(10, ' ');
    std::array<std::string, 3> attr{std::string(32, ' '), std::string(32, ' '), std::string(32, ' ')};
    float mig1min = 0.0f, mig1max = 0.0f, dmig1 = 0.0f;
    std::array<std::string, 3> texo{std::string(32, ' '), std::string(32, ' '), std::string(32, ' ')};
    std::array<float, 3> wert{0.0f, 0.0f, 0.0f};
    std::array<std::string, 3> texu{std::string(32, ' '), std::string(32, ' '), std::string(32, ' ')};
    float hmin = 0.0f, hmax = 0.0f, dh = 0.0f;
    float qmin = 0.0f, qmax = 0.0f, dq = 0.0f;
};

// The state the driver shares with the builders for the program run: the
// sheet values, the depth flag (a series after the waters shown on a depth
// axis), the display choice of the measured values (1 results, 2
// measurements, 3 both; 0 or -1 after an unanswered question), the display
// name of the current sheet (the base of its file name) and the index-built
// flag of the measured values.
struct SheetState {
    SheetValues values;
    bool depth = false;
    int32_t choice = 1;
    std::string displayName;
    bool indexBuilt = false;
    // The drawing mode of the head sheets, settled at the first head sheet
    // of a batch (0: not yet).
    int32_t headMode = 0;
    // The drawing mode of the observation-well sheets (1 results, 2
    // measurements, 3 both; 0 or -1 nothing computed or measured), settled
    // at the first such sheet of a batch.
    int32_t wellMode = 0;
    bool wellModeSettled = false;
    // Whether the flow sheets show the readings' measured flows: settled
    // by the first flow sheet of a point with measured flows (0: not yet,
    // 1 shown, -1 not shown).
    int32_t flowReadings = 0;
    // The output of the last sheet was declined (an object file's question
    // cancelled): the sheet had its values and is no sheet without any.
    bool declined = false;
};
SheetState& sheets();

// The five output types of the tool and their extensions.
inline constexpr std::string_view kSheetExtensions = ".tlv.gl2.eps.lin.tlo";

// The list layout from the open table's columns: 1 ("lupe", no "dmig1"),
// 3 ("lupe" and "dmig1"), 5 ("name" exactly 3 wide), 4 ("dmig1"), else 2;
// nameWidth 12 for layouts 1 and 3, 16 otherwise.
int32_t sheetListLayout(int32_t& nameWidth);

// The folder the list dialog starts in: the project's folder (the
// catalogue's entry of the project) with its separator.
bool sheetListFolder(std::string& folder, int32_t& status);

// The tool. list: the sheet list (blank: chosen in the file dialog and
// written back); outputs: extensions of 4 characters to write one after
// the other without asking for the output type (empty: asked again and
// again). Status 0 after a normal end and after Cancel.
void TLVGANGP(std::string& list, int32_t& status, std::string_view outputs = {});

// The batch driver: every sheet of the list in one output type.
void TLVGANUP(int32_t flowUnit, int32_t n, float offset, int32_t densityUnit, const std::string& list,
              std::string_view ext, int32_t layout, int32_t nameWidth, int32_t& status);
// The sheets the last driver call wrote.
int32_t sheetsWritten();

// The measured-values choice: the readings table of the project is looked
// for; only when it exists the user is asked (choice 1 results, 2
// measurements, 3 both). With measurements, headrange (2 x count: smallest
// and largest measured head of every observation well of the run, preset
// to 1e38, -1e38) is filled from the table's heads (a head of 0 is a
// value).
void TLVGPEBE(int32_t count, std::span<float> headrange, int32_t& choice, int32_t& status);

// The series key of a layout-1 row (16 characters): the name's characters
// 1-3, the refinement character (code 32 + refinement), column (3), row
// (3), layer (2) as the cell keys write them (foundation/base/cellkey.h), a
// 0 left blank, then the name's characters 13-16. False when a number is
// the place of no cell (asterisks are written then).
bool seriesKey(std::string_view name, int32_t refinement, int32_t column, int32_t row, int32_t layer,
               std::string& key);
// The refinement of a one-character "lupe" field: blank 0, the position in
// "0123456789abcdefghijklmnopqrstuv" (case-sensitive), -1 for others.
int32_t refinementOf(char c);

// The attributes of a marker line read from its attribute text: pen,
// value, colour, style, kind and the rest of the text as its label.
struct MarkerAttributes {
    int32_t pen = 0;
    float value = 0.0f;
    int32_t colour = 0, style = 0, kind = 0;
    std::string label = " ";
};
MarkerAttributes markerAttributes(std::string_view text);

// The head-and-flow sheet: heads (metres, less the offset) on the first
// value axis, flows (m3/s, shown in the flow unit 1 to 6) on the second,
// a flow with its step flag drawn as a step; either may be absent. With the depth flag the missing values become 0 in
// the caller's arrays. No value at all: no sheet, status 0.
void TLVGRAFR(std::span<const float> times, std::span<float> heads, std::span<float> flows, int32_t n,
              int32_t flowUnit, float offset, int32_t& written, int32_t& status);

// The step flags of a sum of flows (bit 0: the flow holds over the
// interval that ends at its time): the sum of an output time is a step
// when every member with a flow at that time is one.
struct StepSum {
    std::vector<uint8_t> all, any;
    void reset(size_t n);
    void add(size_t t, float q);
    void apply(std::span<float> sums) const;
};

// The head sheet of up to 8 curves: matrix holds 2 ncurves columns of n
// values (column 2k-1 computed heads, 2k measured heads of curve k), the
// computed values less the offset in place. displayName: its characters
// outside letters, digits, "_" and "$" become "_".
void TLVGRAFG(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<float> matrix, int32_t ncurves, int32_t n, int32_t timeUnit, float offset, int32_t& written,
              int32_t& status);

// The sheet of up to 8 observation wells of a layout-2 list: values holds
// ncurves columns of n computed heads (less the offset in place), ranges
// the smallest and largest value of each curve (computed and measured,
// 1e38 and -1e38 for none). With measured values shown the wells'
// readings are drawn from the project's readings table (a head of 0 is a
// value) and a sheet of one well gets its filter range as a bar. In the
// subfolder "gangline" of the save folder.
void TLVGRAFP(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<float> values, std::span<const float> ranges, int32_t ncurves, int32_t n, int32_t timeUnit,
              float offset, int32_t& written, int32_t& status);

// The partial-density sheet of up to 8 model cells (layout 3): densities
// holds ncurves columns of n values in kg/m3, turned in place into the
// density unit of code 1 to 6 (a density of 0 is one). In the subfolder
// "ganglinr" of the save folder.
void TLVGRAFN(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<float> densities, int32_t ncurves, int32_t n, int32_t timeUnit, int32_t densityUnit,
              int32_t& written, int32_t& status);

// The partial-density sheet of up to 8 observation wells (layout 4): matrix
// holds 2 ncurves columns of n values in kg/m3 (column 2k-1 computed, 2k
// the measured values of the hydrograph files), turned in place into the
// density unit. With both shown, the readings' densities of the project's
// readings table (without one, the measured column) are drawn in the same
// unit.
void TLVGRAFM(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<float> matrix, int32_t ncurves, int32_t n, int32_t timeUnit, int32_t densityUnit,
              int32_t& written, int32_t& status);

// The water-level and flow sheet of a water (layout 5): the levels (n
// values, metres, less the offset when shown), the exchange table
// (nw + nr + 2 np rows of n flows in m3/s, rows 1 .. nw + nr drawn when
// they hold a value other than 0) with the names of those rows.
void TLVGRAFL(std::span<const float> times, std::span<double> levels, std::span<double> exchange,
              std::span<const std::string> flowNames, int32_t nw, int32_t nr, int32_t np, int32_t n, int32_t flowUnit,
              float offset, int32_t& written, int32_t& status);

// The flow sheet of up to 8 observation points: flows holds ncurves
// columns of n computed flows (m3/s), shown in the flow unit of code 1 to
// 6; ranges the smallest and largest measured flow of each curve (a
// smallest of 5e37 or more: none). With both shown, the points' measured
// flows of the readings table are drawn in the same unit.
void TLVGRAFQ(std::string& displayName, std::span<const std::string> names, std::span<const float> times,
              std::span<const float> flows, std::span<const float> ranges, int32_t ncurves, int32_t n,
              int32_t timeUnit, int32_t flowUnit, int32_t& written, int32_t& status);

// The output of the finished sheet in the graphic block under name (its
// extension replaced by ext for ".eps"): written -1 when a file was put in
// place; an object file whose question was cancelled is written nowhere
// and marks the sheet's output declined (sheets().declined).
void TLVATHEG(std::string& name, std::string_view ext, int32_t& written, int32_t& status);

// The page of an HP-GL/2 or EPS sheet: A4 landscape on a printer, the
// plot window 45000 x 30000 on 263 x 200 mm with a margin of 15 mm (both
// axis labels) or 22.5 mm, the scale number in whole thousands times 1.05,
// the letter height 1.75 mm (HP-GL/2) or 2 mm in plot units.
struct SheetPage {
    bool landscape = true;
    int32_t scale = 0;
    float letterHeight = 0.0f;
};
SheetPage sheetPage(bool bothLabels, bool hpgl);

// Registers Tlvgangp with the tool list.
void installSheets();

}  // namespace HYDROGRAPH
