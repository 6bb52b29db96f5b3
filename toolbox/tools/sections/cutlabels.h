// The label texts of the section's elements for the label kinds "asci" (5)
// and "lu,is,jz,mg:asci" (6), taken from the model's parameter tables (one
// for the main grid and one per magnifier), and "Datenbasis" (7), the
// element's own shown value. They end in the named array "casci" (one text
// per element, the label width long) and for kind 6 in "cpara" (the
// element's 81-character parameter line), which the drawing reads.
//
// Tables of magnifier m (0 the main grid) are sought in the data folder,
// then in the shared database folder, behind the first four characters of
// the project code (as they are), in this order:
//   code switch below 2: "par" + the magnifier's character of
//     "0123456789abcdefghijklmnopqrstuv", for m = 0 then "para.dbf", then
//     "pa" + m in two digits + ".dbf"
//   code switch 2: "para.dbf" (m = 0) or "para.d" + m in two digits, then
//     "pa" + m in two digits + ".dbf"
// The first that exists is read; with none, the last in the data folder
// (which gives blank texts).
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <tuple>
#include <vector>

namespace SECTIONS {

// The texts of one table by cell (column, row, layer): the 32-character
// cell text and the 81-character parameter line.
struct CellTexts {
    std::map<std::tuple<int32_t, int32_t, int32_t>, std::string> text, line;
};

// Reads the parameter table (full path) into texts for the cells within
// ncol x nrow x nlay and within the ranges of its last record (is - 1, jz -
// 1, mg). labelMode puts the cell key ("lupe" in 2, is in 3, jz in 3, mg in
// 2, then ":") in front of the first 21 characters of the "asci" text and
// fills the parameter line's fields. width returns the widest text (at
// least 32 once a record is stored). A missing table or one without an
// "asci" field gives no texts. A record whose m1, x, y, is, jz or mg cannot
// be read: TALVERON 20 with the table's name, status 1, "isordasc".
void ISORDASC(const std::string& table, std::string_view name1, std::string_view name2, int32_t ncol,
              int32_t nrow, int32_t nlay, int32_t& width, bool labelMode, CellTexts& texts, int32_t& status);

// The names the parameter table of magnifier m (0 the global grid) of the
// project's table prefix is looked for by, in the engine's order: in the
// one-character layout (codeSwitch below 2) the code's names
// (PARAFILE::oneCharacterNames: exampar1.dbf, hrspara1.dbf), in the old
// two-character one the prefix and "para.dbf" or "para.d" and the two
// digits, then in either the prefix, "pa" and the two digits.
std::vector<std::string> candidateTables(std::string_view prefix, int32_t magnifier, int32_t codeSwitch);

struct LabelInput {
    std::span<const float> elements;  // 12 per element
    std::span<const float> heads, density;
    bool densitySection = false;
    int32_t gridColumns = 0, gridRows = 0, gridLayers = 0;
    int32_t magnifiers = 0;
};

// Prepares "casci" (and "cpara") for label choice 5, 6 or 7; nothing for
// the other choices. Failures: "geocut" is added by the caller.
void sectionLabels(int32_t choice, const LabelInput& input, int32_t& status);

}  // namespace SECTIONS
