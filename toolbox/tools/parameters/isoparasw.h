// Editing the display values of a parameter table at the mouse point: in a
// parameter map (ISOASDBF, every selected layer of the picked column of
// cells) and in the cross-section parameter view (ISOASCDBF, the one
// element), the user gives a cell a fill colour (colb), a label colour
// (cola), a value (w and wexp) and a label text (asci) in the value dialog
// (GETASCI); the cell is redrawn at once and listed among the edited cells.
//
// Model input is never written record by record while the user edits:
// ISOPARASW checks each picked record against its cell key (the record of
// (is, jz, mg) must carry that key, or the edit is refused with TLVTOOLS
// 170 and nothing is kept) and collects the edit, per table (an edit of
// another magnifier's table keeps the edits of the tables before); when
// the editing ends (the value dialog cancelled, the map or the section
// left) the collected edits of every table are written in one pass per
// table through the update by cell key (PUPDAT, dbftopar.h), which writes a
// work copy of each, and the copies replace the tables as one set
// (SAFEFILE::FileSet): a failure leaves every table as it was, and a
// program ended while they go in place leaves the tables of before or all
// the edited ones. The end of the editing shows each table's path and
// "... saved" ("... gespeichert").
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace PARAMETERS {

// One edited cell as the map and section drawers show it again.
struct EditedCell {
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;  // the cell's rectangle
    float value = -1.0e38f;
    int32_t colb = 0, cola = 0;
    int32_t sectionElement = 0;
    std::string text;  // 32 characters
};
inline constexpr size_t kEditedCells = 5000;

// One collected edit: the record's cell key and the new texts of w, wexp,
// colb, cola and asci.
struct CollectedEdit {
    int32_t is = 0, jz = 0, mg = 0;
    std::vector<std::string> values;
};

// A table of the editing: its magnifier, path, columns I and layers L of
// its last record, and the edits collected for it.
struct EditedTable {
    int32_t magnifier = -1;
    std::string table;
    int32_t columns = 0, layerCount = 0;
    std::vector<CollectedEdit> edits;
};

// The editing state: the edited cells (at most 5000), the layers edits
// apply to (per magnifier 0..99 and layer 1..99; the parameter map tool and
// the section view set them), the table being edited: its magnifier (-1
// none), path, columns I and layers L of its last record and the edits
// collected for it, and the tables edited before it in the same editing,
// whose edits wait to be written with its own.
struct ParameterEditing {
    std::vector<EditedCell> cells;
    std::array<std::array<bool, 100>, 100> layers{};
    int32_t magnifier = -1;
    std::string table;
    int32_t columns = 0, layerCount = 0;
    std::vector<CollectedEdit> edits;
    std::vector<EditedTable> waiting;
    std::string refused;  // the table last found without display fields
};
ParameterEditing& parameterEditing();
void resetParameterEditing();

// The fields an edit writes, in the order of CollectedEdit::values.
inline constexpr std::array<const char*, 5> kEditFields = {"w", "wexp", "colb", "cola", "asci"};

// The texts of w (7 characters) and wexp (3) for a value: -1e38 blank;
// 0.1 to 999 fixed with three decimals in w; otherwise one digit, four
// decimals and a signed two-digit exponent (w from the 12-character text's
// positions 2-8 and wexp 10-12, for a negative value the 11-character
// text's 1-7 and 9-11). false when the value does not fit.
bool valueTexts(float value, std::string& w, std::string& wexp);

// magnifier >= 0: the edit of record (is, jz, mg) of the magnifier's table
// (looked for by the code width of the map, isoparrd.h; none: nothing,
// status 0) is checked and collected; an edit of another magnifier keeps
// the edits of the table before waiting; a table without any of the
// display fields gets a note (once) and no edit. magnifier < 0: the
// collected edits of every table are written as one set, each path and
// "... saved" shown and the edited cells emptied (nothing when no table is
// being edited). Messages: TALVERON 20
// (the table or its last record cannot be read), TALVERON 30 (a value that
// does not fit its field), TLVTOOLS 170 (the record is not its key's); the
// write's own; "isoparas" on the traceback.
void ISOPARASW(int32_t magnifier, int32_t is, int32_t jz, int32_t mg, int32_t cola, int32_t colb, float value,
               std::string_view text, int32_t& status);
// The value dialog, then the edit of every selected layer of the column of
// cells (x1..x2, y1..y2 its rectangle) and its redraw. Cancel ends the
// editing (ISOPARASW -1). "isoasdbf" on the traceback.
void ISOASDBF(int32_t magnifier, int32_t is, int32_t jz, double x1, double x2, double y1, double y2,
              int32_t& status);
// The same for the one element mg of the section view (number its section
// element; one list entry per element).
void ISOASCDBF(int32_t magnifier, int32_t is, int32_t jz, int32_t mg, int32_t number, double x1, double x2,
               double y1, double y2, int32_t& status);

// Draws the edited cells of the map again over the screen map, as the
// edit drew them, whenever the map is redrawn (zoomed, moved, fitted).
void drawEditedCells();

// The screen window's edit at the mouse point of a parameter map: the
// cell's rectangle is the one the read-out found under the pointer.
void editParameterAtMouse(int32_t magnifier, int32_t column, int32_t row, int32_t& status);

}  // namespace PARAMETERS
