// Pieces shared by the readers of boundary conditions, waters and wells:
// the 12-character boundary names that the tables spell, the lookup of a name
// in "georbn", the boundary records of "georbg", the boundary table with its
// extension, the units, and the named arrays of collected values.
//
// Boundary names. A boundary is named by the first three characters of the
// table's name field (the stem), the code character of its magnifier (code
// 32 + magnifier number, a blank for the global grid) and, for a boundary in
// one cell, the cell: column and row right-aligned in three characters,
// layer in two, as the one routine of the cell keys writes them
// (foundation/base/cellkey.h: column 1000 as "A00", layer 100 as "A0", so
// that every cell the engine takes has a name of its own). Head rows
// (wells, waters, river reaches without a cell) are named by the stem
// alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/dictionary/hash_table_instruction.h"
#include "subinp_reader.h"

namespace BOUNDARY {

// Width of a boundary name.
constexpr size_t kNameLength = 12;

// The code character of magnifier k in a boundary name: the character of
// code 32 + k, a blank for the global grid.
inline char codeOf(int32_t k) {
    return static_cast<char>(32 + k);
}
// The first three characters of a name field, blank-padded.
std::string stem(std::string_view name);
// Stem, code and the cell (3, 3 and 2 places): the name of a boundary in
// one cell.
std::string cellName(std::string_view stem, char code, int32_t is, int32_t jz, int32_t mg);
// Stem, code, column and row (3 places each) and two blanks: a well head
// with a cell.
std::string wellName(std::string_view stem, char code, int32_t is, int32_t jz);
// Stem and code, then, when withCell is set, the cell (3, 3 and 2 places)
// with each part that is zero left blank; without a cell the rest is blank.
std::string partName(std::string_view stem, char code, int32_t is, int32_t jz, int32_t mg, bool withCell);
// The stem alone, blank-padded to 12 characters.
std::string headName(std::string_view stem);

// The elements of a character named array of one dimension (each of the
// array's element length), empty when there is no such array.
std::vector<std::string> namedTexts(std::string_view name, int32_t& status);

// The names of "georbn" with a lookup by name. Positions are boundary
// numbers (1-based); where a name occurs twice the first position counts.
class NameIndex {
  public:
    // Reads "georbn" (no names when it does not exist); status above 0 when
    // the array cannot be read.
    void load(int32_t& status);
    // Uses names already at hand.
    void assign(std::vector<std::string> names);
    int32_t size() const { return static_cast<int32_t>(names_.size()); }
    // Name of boundary j (1-based).
    const std::string& name(int32_t j) const { return names_[static_cast<size_t>(j - 1)]; }
    // The first position of the name among first to last, 0 when none.
    int32_t find(std::string_view name, int32_t first, int32_t last) const;
    int32_t find(std::string_view name) const { return find(name, 1, size()); }
    // The first position among first to last whose name begins with the
    // given characters, 0 when none.
    int32_t findPrefix(std::string_view prefix, int32_t first, int32_t last) const;

  private:
    std::vector<std::string> names_;
    HASH_TABLE_INSTRUCTION::HASH_TABLE hash_;
};

// Words of a boundary record (a column of "georbg"): 14 and one per
// transported component, at least one.
int32_t recordWords();
// Reads or writes column j of "georbg" (index georbg) whole.
void readRecord(int32_t georbg, int32_t j, std::vector<int32_t>& record, int32_t& status);
void writeRecord(int32_t georbg, int32_t j, const std::vector<int32_t>& record, int32_t& status);
// A real held bit for bit in a record word, and back.
inline float realWord(int32_t word) {
    float value = 0.0f;
    std::memcpy(&value, &word, sizeof value);
    return value;
}
inline int32_t wordOf(float value) {
    int32_t word = 0;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

// Seconds of the model's rate unit (m3/s 1, m3/min 60, m3/h 3600, m3/d
// 86400).
double rateFactor();
// Factor of the model's concentration unit (kg/m3, g/l, mmol/l, mol/l 1,
// mg/l 0.001, micrograms per litre 1e-6; none 0).
double concentrationFactor();
// A model time from a time field: the value times the seconds of the time
// unit, or for calendar time the date text (dd.mm.yyyy) converted, an empty
// date giving 0.
float modelTime(double value, std::string_view date);
// Whether a date text (dd.mm.yyyy) is a date that exists; false for a blank
// text.
bool validDate(std::string_view date);
// value * 10^exponent, the power taken when the exponent is not 0.
double scaled(double value, int32_t exponent);

// The boundary table of a "#rast-d" entry read row by row: the table and,
// for a table of the data folder whose name holds "rast.dbf", the extension
// table beside it with "rexp.dbf" in its place when it exists. The rows of
// both count on in one progress line. row is called for every row that is
// used and for every row that the dBase layer rejected (kind Rejected);
// template rows are passed over. A failure adds routine to the traceback.
void READBOUNDARYROWS(std::string_view routine, int32_t entry, std::span<const FieldRequest> fields,
                      const std::function<void(RowKind kind, int32_t& status)>& row, int32_t& status);
// Whether the boundary table has the fields, asked while it is open.
bool boundaryTableHas(std::string_view field);

// Defines the real named array of one dimension with the values (deletes
// an existing one when there are none). Readers that collect values of
// unknown count keep them in memory and define their arrays once, at the
// exact size.
void defineReals(std::string_view name, std::span<const float> values, int32_t& status);
// The same for an integer array (code words: kinds, control codes).
void defineIntegers(std::string_view name, std::span<const int32_t> values, int32_t& status);

}  // namespace BOUNDARY
