// Tool Dbftopar: values of chosen fields of any dBase table whose records
// carry a cell key (lupe, is, jz, mg) into the same-named fields of the
// project's parameter tables, for a chosen range of model layers.
//
// The key of a source record: lupe (1 wide: a blank and its character, a
// blank read as "0"; 2 wide: its two characters) and is, jz, mg as
// numbers. Key fields wider than their place in the key (lupe 2, is 3, jz
// 3, mg 2) are refused (TLVTOOLS 320) rather than cut. A record whose
// magnifier code is not the table's, or whose layer is outside the chosen
// range, is passed over; one outside the table's grid is passed over and
// counted in the report. Each table is updated through the safe
// replacement: after a failure it stays as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolbox/tools/measured/measured_services.h"

namespace TLV {

// The layers chosen last, kept for the whole run: the number of layers of
// the table they were chosen for and the range.
struct LayerRange {
    int32_t layers = 0, first = 0, last = 0;
};

// The driver: the source table (blank: the user chooses a .dbf in the
// project's folder database), its fields (GETSELDB, "Field selection"),
// the parameter tables (GETSELDB, "Select from available files"), then
// PUPDAT for each. status 0 after the run or a cancelled choice; 1 after a
// failure ("dbftopar"), also of PUPDAT.
void DBFTOPAR(std::string_view file, int32_t& status);
// Updates one parameter table of ni1 + 1 columns and nl layers with the
// chosen fields of the source for the layers chosen (GETSELK2 "Select MGWL
// <name>", unless the range chosen last covers one or all layers of a
// table of as many layers). The report: "<name>: <count> values have been
// updated". status 1 after a failure ("pupdat"): a key that cannot be read
// (TLVTOOLS 20), a table not in the required order (TLVTOOLS 170), a table
// that cannot be read or written.
void PUPDAT(std::string_view source, std::string_view table, int32_t ni1, int32_t nj1, int32_t nl,
            std::string_view name, std::string_view code, std::span<const std::string> fields, int32_t count,
            int32_t& status);
// The update of a parameter table by cell key, which every writer of
// parameter values goes through: the records of columns x layers per row
// are addressed by number (mg + ((jz - 1) columns + is - 1) layers, or the
// record the update names, where its caller read the table), each
// one checked to carry its cell key before it is read for the change and
// written back; next hands out one update after the other (false at the
// end, or with a positive status after its own message). Values go into
// the named fields, blank-padded or cut to their widths; a field the table
// lacks is passed over. The whole table is written once, through a work
// copy renamed over it at the end: after any failure (a record that is not
// its key's, TLVTOOLS 170; a read or write that fails) the table stays as
// it was byte for byte and no work copy is left. updated counts the field
// values whose text changed (or that were kept to widen their field), the
// records whose bytes changed and, of those, the ones of each class their
// update gave (CellUpdate::classes); a record that stays
// byte for byte as it was is not written back, and where no record changed
// the table is not replaced at all (it is not among the files written). A
// field whose bit is set in kept (bit k for field k) keeps its text in that
// record. "pupdat" on the traceback.
// (CellUpdate: measured_services.h, where the measured-values tool
// reaches this routine.)
void PUPDAT(std::string_view table, int32_t columns, int32_t layers, std::span<const std::string> fields,
            const std::function<bool(CellUpdate&, int32_t&)>& next, CellUpdateCounts& updated, int32_t& status);
// Asks for a layer range of nl layers in the two-name list with the title
// unless the remembered range serves (one layer or all of as many layers);
// false after Cancel.
bool chooseLayers(int32_t nl, std::string_view title, LayerRange& remembered, int32_t& first, int32_t& last);

extern LayerRange DBFTOPAR_LAYERS;

}  // namespace TLV
