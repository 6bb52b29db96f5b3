// Tool Geopara_xs: the parameter tables of a two-dimensional cross-section
// model (one row of cells; columns along the section, layers stacked, each
// cell with its own bottom zu and thickness m1) as a view of cells: one
// rectangle per cell between its column boundaries and from zu to zu + m1,
// filled in its colour class, the cell outlines on a layer of their own,
// shown with a vertical exaggeration. While the view is shown the mouse
// names the cell under the cursor, Shift + left click chooses the field
// that labels the cells, Ctrl + left click edits the cell's display values
// (isoparasw.h), and the save-as writes the cells as a polygon shapefile
// with their parameters ("Extended").
//
// The tool's data lives from its start to its end: the parameter store
// (one record of per-cell fields per grid, 0 the main grid), the section
// grid (one element per cell with m1 > 0, grid by grid, layer by layer,
// row by row, column by column) and the colour class table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/tools/savedmaps/geopara.h"

namespace MODGEOPARAC {

// One cell of the section grid.
struct GridElement {
    double x1 = 0.0, x2 = 0.0;  // column boundaries along the section
    double y1 = 0.0, y2 = 0.0;  // zu and zu + m1 (not exaggerated)
    int32_t key = 0;            // packed grid, column, row 1, layer
    int32_t colour = 0;         // colour class 0..91
    std::string label = std::string(32, ' ');
};

// The cell found last under the mouse (element number from 1, 0 none) and
// its box; the cell editor reads it.
struct PickedCell {
    int32_t element = 0;
    double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
};

struct ToolData {
    std::vector<SAVEDMAPS::SectionCells> paraxs;  // 0..N
    std::vector<GridElement> gridxs;
    bool gridAllocated = false;
    std::array<std::array<int32_t, 2>, 101> colxs{};  // colour, fill pattern per class
    PickedCell picked;
    bool viewShown = false;     // the section view flag
    float exaggeration = 1.0f;  // of the view shown
};
ToolData& toolData();
void reset();

// The whole tool: status 0 after a run and after the refusal of a model of
// more than one row ("Error: The parameter file must describe a 2D cross
// section model!"); positive after a failure ("geoparac" on the traceback).
void GEOPARAC(int32_t& status);

// Builds the section grid and the colour class table from the parameter
// store with the main grid's column boundaries (hundredths of the map
// unit) and the magnifiers' own equal columns; cells with m1 > 0 only, and
// colb outside 1..91 set to 0 in the store.
void GEOPGITC(const SAVEDMAPS::LayerFlags& flags, int32_t& status);

// The search of the element under (x, y), left and lower edges inclusive,
// right and upper ones exclusive; index 0 when none (the picked cell then
// stays as it was).
void GRIDXSSEARCH(double x, double y, int32_t& index);
// The text of the cell under (x, y): "Element: ", the cell name, a blank
// and its label, cut to length; blank without a hit (key and the picked
// cell unchanged).
void GRIDXSASS(double x, double y, std::string& text, int32_t& key, int32_t length = 64);

// The fourteen label fields in the order of the field choice.
inline constexpr int32_t kLabelFields = 14;
extern const std::array<const char*, kLabelFields> kFieldNames;
// The label of a cell for field number field (1..14): the field's word and
// its value in the field's form, cut and padded to 32 characters.
std::string cellLabel(const SAVEDMAPS::SectionCells& cells, size_t at, int32_t field);
// Rewrites every element's label for field number field; outside 1..14
// nothing changes.
void UPDATEGRIDXSASCI(int32_t field, int32_t& status);
// The field choice dialog (114): title, prompt, the preset field name; field
// the position of the chosen name (0 none), status 0 after OK, -1 after
// Cancel or when the dialog cannot be opened.
void GETSYMFIELD(std::string_view title, std::string_view prompt, std::string_view preset, int32_t& field,
                 int32_t& status);
// Shift + left click: the field choice, then the relabelling (status 0 OK,
// -1 Cancel).
void SETASCIFIELD(int32_t& status);
// The colour-symbology field choice (no command offers it): the field
// choice with the preset "colb", the relabelling, and the first three
// lines of the symbology file (the project code, the field and ".sym" in
// the folder "input" of geoout) when it exists.
void SETSYMBOLCOLOR(int32_t& status);

// The section grid as a polygon shapefile (type 15) with its 19 fields,
// record k the cell of shape k. Every write is checked: a failure shows
// its message, the partial files are removed and the status is positive
// ("writepara" on the traceback).
void WRITESHPFILE(std::string_view file, int32_t& status);

// Fills the screen window's hooks of the view and registers the tool.
void install();

}  // namespace MODGEOPARAC
