// The parameters of the model element under the mouse pointer, as the
// screen window's information line shows them on a map of cells: the
// element's magnifier, column, row and layer, its bottom, its thickness
// (m1 + m2 + m3), its conductivity (kf1 and ke1 as written), its gwl code
// when the table has one, and the volume flows of the saved run that the
// map tool loaded (qg " N:", qr " R:", qf " B:", qw " G:"), each times the
// map's flow unit factor and shown when above 1e-4 in size.
//
// The element's record comes from the project's parameter table of its
// magnifier (parafile.h for the names and the record order), looked for in
// the data folder and then in the shared one, by the map's magnifier code
// width: width 1 par0.dbf (else para.dbf) and par<code>.dbf; otherwise
// para.dbf and para.d<nn>, and, for a project of the pa naming, pa<nn>.dbf.
#pragma once

#include <cstdint>
#include <string>

namespace PARAMETERS {

// What the map tool leaves for the element line, and the table held open
// between calls (after a failure; -1 none).
struct ElementDisplay {
    int32_t codeWidth = 0;     // the magnifier code width of the map drawn
    float flowFactor = 60.0f;  // the map's flow unit (m3/s times it); m3/min
    int32_t openMagnifier = -1;
    int32_t columns = 0, layers = 0;  // is and mg of the open table's last record
    bool gwl = false;                 // the open table has a gwl field
    std::string table;                // the open table's path
};
ElementDisplay& elementDisplay();
void resetElementDisplay();

// The element line of the packed cell key into text (its length kept,
// what does not fit cut off); index the element's position in the flow
// arrays (0 or less: no flows). Key 0 closes a table left open. A key of
// layer 0, or no table: a blank text, status 0. An unreadable number or a
// failed inquiry: TALVERON 20 with the table; a record that is not the
// key's: TLVTOOLS 170 (sorted); "isoparrd" on the traceback.
void ISOPARRD(int32_t key, int32_t index, std::string& text, int32_t& status);

// The parameter table of a magnifier by the code width, looked for in the
// data folder and then in the shared one: width 1 par0.dbf (else para.dbf)
// and par<code>.dbf; otherwise para.dbf or para.d<nn>, else pa<nn>.dbf.
// table blank when none exists; false after a failed inquiry (TALVERON 20).
bool findParameterTable(int32_t magnifier, int32_t codeWidth, std::string& table, int32_t& status);

}  // namespace PARAMETERS
