// The element store of the area and line tools (Tlvtopar, Tlvtopal) and
// its writing into a parameter table.
//
// The store holds one record per element (i, j) of a grid of nx columns, at
// position (j - 1) nx + i: the colour of the area or line that covers the
// element (-1: none), its value and its text. The tool list lends it as one
// chunk of 40 bytes a record for 1,000,000 records.
//
// Writing: for a chosen range of model aquifers every row of an element of
// the grid gets its element's colour (colb), value (w, wexp) and text
// (asci); the rows of elements that nothing covers are blanked in w, wexp,
// cola, colb and asci. The rows of the closing column and row of grid
// nodes and of the aquifers outside the range keep every byte. The table
// is written through the update by cell key (PUPDAT, dbftopar.h): after any
// failure it stays as it was byte for byte. Before anything is written the
// store is checked: a covered element whose colour does not fit the two
// places of colb (above 99) refuses the table (TALVERON 230), never
// written as asterisks; a value without a number (5e37 or more in
// magnitude) stays blank in w and wexp and is counted in the closing
// message.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dbftopar.h"
#include "toolbox/tools/grid/griddesc.h"

namespace TLV {

struct ElementRecord {
    int32_t colour = -1;  // below 0: not covered
    float value = 0.0f;
    char text[32] = {};   // blank-padded
};
static_assert(sizeof(ElementRecord) == 40);

inline constexpr int32_t kElementStoreRecords = 1000000;
// The largest number of column or row lines the tools' grid arrays hold:
// those of the grid description.
inline constexpr int32_t kGridLines = GRID::kLines;

// The element store over the chunk the tool list lent (as many records as
// fit; at most kElementStoreRecords).
std::span<ElementRecord> elementStore(std::span<int64_t> chunk);
// Sets the text of a record from a text (cut or blank-padded to 32).
void setElementText(ElementRecord& record, std::string_view text);
// Clears the first nx * ny records: colour -1, value 0, text blank.
void clearElementStore(std::span<ElementRecord> store, int32_t nx, int32_t ny);
// Checks that a grid of nx by ny elements fits the store: TLVTOOLS 360 with
// the number of elements and the table's path when not (status 1, routine
// on the traceback).
bool storeHoldsGrid(std::span<const ElementRecord> store, int32_t nx, int32_t ny, const std::string& table,
                    std::string_view routine, int32_t& status);

// The remembered layer ranges of the area tool and of the line tool.
extern LayerRange PARUPDAT_LAYERS;
extern LayerRange PARUPDAL_LAYERS;

// Writes the store of the area tool (PARUPDAT, "parupdat" on the traceback)
// or of the line tool (PARUPDAL, "parupdal") into the table of nx by ny
// elements and nmg aquifers, for the aquifers the user chooses ("Select
// MGWL:", GETSELK2; no question for one aquifer, none either when the
// range chosen last served a table of as many aquifers and was one aquifer
// or all). Cancel: status 0, the table not opened. The closing message
// counts the rows written with colour, value and text. status positive
// after a failure: a table that cannot be read or written (its layer's
// message), a record that is not its key's (TLVTOOLS 170), colb narrower
// than two places or w narrower than seven (DBOPEN 10), a colour above 99
// (TALVERON 230).
void PARUPDAT(std::string_view table, std::span<const ElementRecord> store, int32_t nx, int32_t ny, int32_t nmg,
              int32_t& status);
void PARUPDAL(std::string_view table, std::span<const ElementRecord> store, int32_t nx, int32_t ny, int32_t nmg,
              int32_t& status);

// The texts of w (7 characters) and wexp (3) for a value: blank for no
// value (5e37 or more in magnitude); 0.1 to 999 fixed with three decimals
// and a blank wexp; otherwise one digit and four decimals in w and the
// signed two-digit exponent in wexp. The one formatter of the parameter
// tools' value fields.
void parameterValueTexts(float value, std::string& w, std::string& wexp);

}  // namespace TLV
