// The value dialogs of single tools: the dimensions of a new aquifer
// (templates 133 German, 233 English), the ASCII output of parameter maps
// (template 132) and a filter of table values (template 131).
//
// Unreadable or out-of-range entries are never reported by a message: the
// dialog is shown again with the value reset (aquifer: 0 for extents and
// counts, 1 for thickness and initial head; ASCII output: the previous
// value; filter: the text cleared).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "toolbox/platform/plt_dialog.h"

namespace OPTDLG {

struct AquiferDimensions {
    double xmin = 0.0, xmax = 0.0;
    int32_t columns = 0;
    double ymin = 0.0, ymax = 0.0;
    int32_t rows = 0;
    int32_t aquifers = 0;
    float thickness = 1.0f;
    float initialHead = 1.0f;
    int32_t layout = 2;  // 1: 31 magnifiers (older layout), 2: 99 magnifiers
};

// The aquifer's extent and discretisation: spacing or count per direction
// (a spacing above 0 gives the count, 1 to 999, and is made exact; else
// the count gives the spacing), 1 to 99 model aquifers, thickness and
// initial head (the English template has no fields for them: they stay
// 1). Every call starts from the starting values; a first entry always
// shows the dialog once more with the derived values, a second OK without
// edits closes it. Any other end sets columns, rows and aquifers to 0; a
// dialog that cannot be created returns the starting values.
void GETABMAQ(AquiferDimensions& dimensions);
// The two magnifier boxes as one two-way choice.
void GETABMB(PLATFORM::Dialog& dialog, int32_t control);
void GETABMB2(PLATFORM::Dialog& dialog, int32_t control);

// The ASCII output choice of the parameter maps (OPTMEM: colours A and B,
// 0 none or 1 to 9, value W, -1e38 for none, and a text of 32
// characters), kept for the run. Status 0 OK, -1 Cancel or no dialog (the
// choice unchanged). A W that is no number keeps the previous W and shows
// the dialog again; a blank W field means no value.
void GETASCI(int32_t& status);
void GETASCIB(PLATFORM::Dialog& dialog, int32_t control);

// A filter of two conditions joined by "and" or "or" on one field, with a
// replacement and a search text. kind "n" numbers, "d" dates dd.mm.yyyy,
// anything else plain text. Operators: ">=", "<=", "> ", "< ", "= ", "# "
// (not equal). Texts are cut or blank-padded to the caller's lengths. A
// value that does not read for the kind is cleared, a value without an
// operator gets ">=", a second value without a first is cleared; each
// shows the dialog again. Status 0 OK, -1 Cancel or no dialog.
struct Filter {
    std::string op1 = "  ", value1, op2 = "  ", value2;
    bool andFlag = true;
    std::string replacement, search;
};
void GETFILTR(std::string_view field, std::string_view kind, Filter& filter, int32_t& status);
void GETFILTB(PLATFORM::Dialog& dialog, int32_t control);

void registerToolValueTemplates();

}  // namespace OPTDLG
