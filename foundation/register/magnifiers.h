// The magnifiers (local grid refinements) of the model and the names of their
// arrays.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Magnifiers (local grid refinements), filled by the magnifier table: the
// highest magnifier number met and one record per magnifier number 1 to 99.
constexpr int32_t kMagnifierRecords = 99;
// Words of the magnifier record block saved as the named array "geolup".
constexpr int32_t kMagnifierBlockWords = 3490;

struct MagnifierRecord {
    int32_t lucode = 0;                       // 0 while the magnifier is not defined
    int32_t iteil = 1, jteil = 1, kteil = 1;  // magnifier cells per main-grid cell
    int32_t i1 = 0, j1 = 0, k1 = 0;           // first main-grid column, row, layer
    int32_t i2 = 0, j2 = 0, k2 = 0;           // last main-grid column, row, layer
    int32_t nxlu = 0, nylu = 0, nzlu = 0;     // columns, rows, layers of the magnifier's own grid
    std::string luname;                       // name, 8 characters
};
struct MagnifierGeometry {
    int32_t count = 0;  // highest magnifier number defined (0 to 99)
    std::array<MagnifierRecord, kMagnifierRecords + 1> record{};  // index 0 unused
    // Further grid data of the input phase that the record block carries in
    // its words 1486 to 3488 (the first is used for the restart area size).
    std::array<int32_t, 2003> further{};
    // The file name of the magnifier table the input read (for the messages
    // about magnifiers; no part of the record block).
    std::string table;
};
extern MagnifierGeometry MAGNIFIERS;

// The lucode of magnifier k: "lu", the character of code 32 + k and a blank,
// packed into one integer (first character in the highest byte).
int32_t magnifierCode(int32_t k);
// The 3-character array prefix of magnifier k ("lu" and the character of
// code 32 + k); its arrays are named like the global ones with "geo" replaced
// by it.
std::string magnifierPrefix(int32_t k);
// The name of array name (a global "geo..." name) for grid k: the name itself
// for k = 0, else with its first three characters replaced by the magnifier's
// prefix.
std::string gridArrayName(std::string_view name, int32_t k);
// The magnifier record block (3490 words, word 0 first): the count, the
// names (two words each), codes, factors, blocks and sizes field by field
// over all 99 magnifiers, the further data and, in the last word, the
// magnifier-code form. The tool box reads the saved "geolup" by this layout.
std::array<int32_t, kMagnifierBlockWords> magnifierBlock();

// Returns the records of this header to their start state (registered with
// the subsystem registry).
void resetMagnifiers();
