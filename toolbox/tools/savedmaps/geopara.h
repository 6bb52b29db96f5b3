// The parameter maps (Geopara): the model's input parameter tables as cell
// maps. The services the map's parts share with the cross-section view and
// the mining-progress tool: the shading of a grid's cells by colour class
// and the test whether a later magnifier shows a point for all the shown
// layers of a grid. (The tables are opened through TLV::DBOPENP,
// tlv_dbase.h.)
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/graphics/grastate.h"

#include "geosav.h"
#include "geosav_rules.h"

namespace SAVEDMAPS {

// The colour classes of one grid (0 the global grid, m magnifier m): one
// signed byte per cell and layer position, dimensions first x second x
// layers, the first index running fastest; 0 leaves a cell unshaded.
struct CellClasses {
    std::span<const int8_t> classes;
    int32_t grid = 0;
    int32_t first = 0, second = 0, layers = 0;
};

// The tag of a shaded cell (12 characters): "<", the grid (layout kind 1 or
// less: a blank and its code character 0-9, a-v; else two digits), the
// column (3), row (3) and layer position (2) as the cell keys write them
// (foundation/base/cellkey.h), ">".
std::string cellTag(int32_t layoutKind, int32_t grid, int32_t column, int32_t row, int32_t layer);

// Shades every cell of the grid that lies wholly inside the window, for
// each shown layer position whose class is not 0: a closed rectangle of
// kind 1, width code -40 for class 5 and -20 otherwise, the class as its
// colour and its cell tag as text; columns outermost, layers innermost.
// Nothing for a grid without a shown layer or a magnifier without a code.
// A full block: its status, "geopgsha" on the traceback.
void GEOPGSHA(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position,
              const CellClasses& cells, const LayerFlags& flags, double xmin, double xmax, double ymin, double ymax,
              int32_t& status);

// Whether the point (x, y) of grid g lies inside a magnifier numbered above
// g (edges included) whose shown layers reach, in model layers, from the
// lowest to the highest shown layer of g (a grid without a shown layer: any
// magnifier with one).
bool GEOPOTHR(int32_t g, double x, double y, const LayerFlags& flags);

// The map cell table of a parameter map: the global grid's cells and then
// those of every magnifier with a shown layer, each cell whose centre lies
// strictly inside the window and is not covered by a later magnifier
// (GEOPOTHR): its rectangle and the packed index of (grid, column, row,
// layer 0), row 0.
std::vector<TLV::VolumeRectangle> GEOPZUOR(double xmin, double xmax, double ymin, double ymax,
                                           const LayerFlags& flags);

// The grid of a parameter map: the inner lines of the global grid (its
// outer lines are not drawn) and of every magnifier with a shown layer
// (layer "grid" / "gitter"), the magnifiers' outlines in their colours
// (layer "local grid refinement" / "lupe"), the column and row numbers
// along the edges of each grid's visible part (layer "index"; none where a
// later magnifier shows the same layers, none across a grid of a single
// column or row), and the map cell table (GEOPZUOR); cells its count of
// the cells of the table. A full block: its status, "geopgit".
void GEOPGIT(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, double xmin,
             double xmax, double ymin, double ymax, const LayerFlags& flags, int32_t& cells, int32_t& status);

// How a grid drawing differs from the parameter map's: the plan of the
// mining progress draws the global grid's outer lines too (width 4, colour
// 1, with the magnifiers' outlines) and names their layer "locale grid
// refinement" in English.
struct GridStyle {
    bool globalOutline = false;
    const char* outlineLayer = "local grid refinement";  // English; German "lupe"
};
void GEOPGIT(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position, double xmin,
             double xmax, double ymin, double ymax, const LayerFlags& flags, const GridStyle& style, int32_t& cells,
             int32_t& status);

// The boundary nodes a parameter map marks: the project's boundary table
// (the prefix and "rast.dbf", in the data folder, else in the shared one,
// through TLV::DBOPENP), the kinds the user chooses ("Boundary condition
// output of", 16 kinds and "All boundary conditions"), and for each node of
// a chosen kind with a column above 0 a row of the array ascirand: the cell
// key text (magnifier code, column and row in 3, layer in 2) and the label
// (short name and kind letter; a pit lake with a water level "-", with
// labelMode 24 also its balance class). A choice of kinds also asks the
// marking colour (Cancel: 0). count the rows; no table: 0, status 0. An
// unreadable number: TALVERON 20; "ascrdr" on the traceback.
void ASCRDR(std::string_view prefix, int32_t& count, int32_t labelMode, int32_t& colour, int32_t& status);

// The value labels of one grid of a parameter map: its label array (the
// grid family asci: asci0, or asci and the magnifier's code), the label
// colours when colourSwitch is set (one signed byte per cell and layer
// position, first x second x layers; else colour 1), the label length (0:
// no labels).
struct GridLabels {
    int32_t grid = 0;
    int32_t first = 0, second = 0, layers = 0;
    bool colourSwitch = false;
    std::span<const int8_t> colours;
    int32_t labelLength = 0;
};
// Writes the labels of every cell wholly inside the window for each shown
// layer position, stacked from the cell's top (the k-th shown layer at k /
// (shown + 1) of the cell's height below its top; a blank label keeps its
// place): up to 30 characters in double quotes, longer ones as their first
// 32. A magnifier's labels go into a layer of their own ("asci_" and its
// code) where GEOVERTL asks for it, followed by the common layer "asci".
// A failed read or a full block: its status, "geopasci".
void GEOPASCI(std::span<double> xs, std::span<double> ys, int32_t capacity, int32_t& position,
              const GridLabels& grid, const LayerFlags& flags, double xmin, double xmax, double ymin, double ymax,
              int32_t& status);

// Tool Geopara: per pass the layers chosen ("Select MGWL", "all" or
// single layers; for a magnifier that refines a chosen layer its
// positions), the table of every grid read (ASCRDA), and one map of the
// cell shading (extent colours "background", boundary marks "bcground";
// the layer file asciplan.bls), the topography (asciplan.top), the labels
// (asciplan.lin) and the grid lines (asciplan.bln), in the folder "input"
// of geoout; shown in the display loop, where Control + left click edits
// a cell's values (isoparasw.h), which are written when the display ends.
// The run ends when the layer choice is cancelled, after a window command
// without a save, or after the one map of a single-layer model. Every
// work array goes with the run, whatever way it ends. status 0 (also
// after a cancel), positive after a failure ("geopara" on the traceback).
void GEOPARA(int32_t& status);
// The path of a layer file of the parameter maps and its comment line
// ("*file: " and the path, or the bare name for an output folder of more
// than 45 characters).
std::string asciplanPath(std::string_view output, std::string_view file);
std::string asciplanComment(std::string_view output, std::string_view file);

// The parameter-table reader of the parameter maps and of the section view
// of 2D tables: the label menu (27 entries, the widths kept for the
// program run and changed by the width questions) and, for one run of a
// tool from its global-grid call on, the entries chosen in their order,
// the extent colour, the rows of ascirand and of the project ASCII table
// (prefix and "asci.dbf" beside the grid's table) and its text width.
inline constexpr int32_t kLabelEntries = 27;
struct LabelMenu {
    std::array<int32_t, kLabelEntries> widths{2, 6, 5, 5, 5, 5, 5, 5, 5, 4, 6, 4, 4, 4,
                                              2, 0, 0, 12, 32, 4, 4, 2, 6, 0, 24, 32, 32};
    float lastWidth = 0.0f;  // the answer last given to a width question
    std::vector<int32_t> choice;
    bool empty = false;  // nothing chosen (OK without an entry): no table is read
    int32_t extentColour = 0;
    int32_t boundaryCount = 0;
    int32_t asciRows = 0, asciWidth = 14;
    std::string asciTableName, asciTablePath;
    // Entry k (1..27) as the menu shows it, 20 characters.
    std::string entry(int32_t k) const;
    bool chosen(int32_t k) const;
};
LabelMenu& labelMenu();
void resetLabelMenu();

// The cell key text of a parameter record (12 characters): the magnifier
// code (code width 1: the lupe field's first character, a blank or no
// field "0"; else its first two, blanks or no field " 0"), column and row
// in 3 and the layer in 2 characters, a number too wide for them whole.
std::string recordKey(int32_t layoutKind, std::string_view lupe, bool hasLupe, int32_t column, int32_t row,
                      int32_t layer);

// The per-cell fields of one grid of a cross-section model (the section
// view of 2D tables): extents columns x rows x layers, the column running
// fastest, then the row, then the layer; numbers 0 and texts blank until a
// record with m1 > 0 fills them. The texts are 4 characters (bil1..bil3,
// gwl) and 32 (asci, com).
struct SectionCells {
    int32_t columns = 0, rows = 0, layers = 0;
    bool allocated = false;
    std::vector<float> zu, m1, kf, gwr;
    std::vector<int16_t> colb, cola, isot, isoth;
    std::vector<std::string> bil1, bil2, bil3, gwl, asci, com;
    void allocate(int32_t c, int32_t r, int32_t l);
    void release() { *this = SectionCells{}; }
    size_t at(int32_t i, int32_t j, int32_t k) const {
        return static_cast<size_t>(i - 1) + static_cast<size_t>(j - 1) * static_cast<size_t>(columns) +
               static_cast<size_t>(k - 1) * static_cast<size_t>(columns) * static_cast<size_t>(rows);
    }
};

// What ASCRDA reads for one grid: the grid (0 global, else the magnifier),
// the two candidate paths of its table (DBOPENP), the table prefix, its
// columns, rows and layers, the layer flags, the work arrays of the
// background and label colours (columns x rows x layers) and of the marks
// (columns x rows x (layers + 1)), one byte each, and the map window.
struct TableReading {
    int32_t grid = 0;
    std::string path, second;
    std::string prefix;
    int32_t columns = 0, rows = 0, layers = 0;
    const LayerFlags* flags = nullptr;
    std::span<int8_t> background, foreground, marks;
    double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
    // The section view of 2D tables: its cells are filled too, and the
    // running lowest bottom and highest top (zu + m1) of the cells read
    // follow; its menu is the section's ("Output of" over 19 entries).
    SectionCells* section = nullptr;
    float* lowest = nullptr;
    float* highest = nullptr;
};
// The labels and colours of one grid. The global grid's call (made first)
// asks what the cells show (GETSELGA "Output of" over the label menu,
// widths adding up to at most 32 characters with a blank between parts,
// else "Please choose only 32 characters" and the menu again; the width
// questions of "asci" and of the project ASCII table, the balance-class
// question of "Boundary conditions", the extent colour), reads the
// boundary labels (ASCRDR) and the project ASCII table (ASCRDI); the
// magnifiers' calls reuse that choice. For every record of a cell whose
// centre lies strictly inside the window, of a shown layer and not covered
// by a later magnifier (GEOPOTHR), its label of at most 32 characters goes
// into the grid's asci array, the colours chosen into its cola and colb
// arrays, the boundary cells' marking colour into colm. labelLength the
// longest label; labelMode 24 or 9 (balance classes or not); the marking
// colour chosen (in: the global call's, for the magnifiers). Nothing chosen
// (OK on an empty list): nothing read, no array touched. A record whose
// is, jz, mg, m1, m2, m3 or kop does not read: TALVERON 20 with the table.
// "ascrda" on the traceback.
// The part of a label that a field's text takes in its places: its last
// places; a number that reaches further left written anew into them by
// the rule of a field that cannot grow ("-1200.25" in 6: " -1200"), and
// one that no such places hold whole ("101" of a layer in 2).
std::string labelPart(const std::string& text, size_t places);
void ASCRDA(const TableReading& in, int32_t& labelLength, int32_t& labelMode, int32_t& markingColour,
            int32_t& status);
// The project ASCII table into asciread: per record its key (13 characters,
// code width 1, a blank code read as "0"; else 14, two blanks " 0") and the
// text after it over the width of its asci field, cut to 32; rows its
// records, width the longest text (at least 14). "ascrdi" on the traceback.
void ASCRDI(std::string_view path, int32_t& rows, int32_t& width, int32_t& status);

// The columns, rows and layers of grid g (0 the global one) and the name
// and the two candidate paths of its table: the global table's own path,
// a magnifier's name (the prefix and "par" and its code character; "pa"
// and its two-character code for the pa00 family; "para.d" and the code
// otherwise) in the data folder and in the shared one. false for a grid
// without a table.
struct GridTable {
    int32_t columns = 0, rows = 0, layers = 0;
    std::string name, first, second, code;
};
bool gridTable(int32_t g, const std::string& data, const std::string& shared, const std::string& prefix,
               const std::string& global, GridTable& t);

// What the tools on a project's parameter tables (Geopara, Geopara_xs)
// start from: the graphic block, the table prefix, the data folder and
// the shared one (the data folder when blank), the output folder, and the
// global table's path after the grid description is read (GEOPLUP). The
// screen window's "Tool... " reads "Open... ". false with the status of
// the step that failed.
struct ParameterToolStart {
    std::span<double> xs, ys;
    int32_t capacity = 0;
    std::string prefix, data, shared, output, global;
};
bool startParameterTool(ParameterToolStart& start, int32_t& status);
// The plan extent of the parameter tables (GEOPMAX); false when its
// limits dialog was cancelled (status 0) or after a message (status
// positive).
bool parameterExtent(double& xmin, double& xmax, double& ymin, double& ymax, int32_t& status);

// The reading of grid g's table t (TableReading) with its work arrays,
// the tool's prefix, layer flags and window.
struct GridReading {
    GridReading() = default;
    GridReading(const GridReading&) = delete;  // in points into the arrays
    GridReading& operator=(const GridReading&) = delete;
    std::vector<int8_t> background, foreground, marks;
    TableReading in;
};
void gridReading(int32_t g, const GridTable& t, const std::string& prefix, const LayerFlags& flags, double xmin,
                 double xmax, double ymin, double ymax, GridReading& reading);

}  // namespace SAVEDMAPS
