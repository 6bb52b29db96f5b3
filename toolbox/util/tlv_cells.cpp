/*
 * Decodes and encodes packed cell keys and turns them into display names, delegating the bit work
 * to the engine's global routines of the same names. The wrappers pass on the layout that
 * TLVDATA.lupewidth selects at the time of the call, so a key must be unpacked under the setting
 * that packed it. The name functions unpack through cellOf, which also reports whether the
 * refinement number exists in the model.
 */
#include "tlv_cells.h"

#include <algorithm>
#include <bit>
#include <string>

#include "foundation/base/cellkey.h"
#include "foundation/base/fixedtext.h"
#include "foundation/utilities/geoutil.h"
#include "toolbox/base/tlv_settings.h"

namespace TLV {
namespace {

// The 32 characters match the 5-bit lupe of the narrow layout (0-31), so indexing with an unpacked
// lupe stays inside the string.
constexpr std::string_view kMagnifierCharacters = "0123456789abcdefghijklmnopqrstuv";
constexpr int32_t kTabStop = 8;

MagnifierMode layout() {
    return TLVDATA.lupewidth == 2 ? MagnifierMode::Wide : MagnifierMode::Narrow;
}

// The magnifier's number right-aligned in width columns; asterisks when it
// does not fit.
std::string number(int32_t value, size_t width) {
    const std::string digits = std::to_string(value);
    // With width 2, 5 gives " 5" and 100 gives "**", so the columns after the number keep their
    // places.
    if (digits.size() > width) return std::string(width, '*');
    return std::string(width - digits.size(), ' ') + digits;
}

// Unpacks the cell; false when its refinement number is above the model's.
bool cellOf(int32_t index, int32_t& lupe, int32_t& is, int32_t& jz, int32_t& mg) {
    INDEXPK(2, index, lupe, is, jz, mg);
    return lupe <= TLVDATA.magnifierCount;
}

}  // namespace

void INDEXPK(int32_t mode, int32_t& key, int32_t& lupe, int32_t& is, int32_t& jz, int32_t& mg) {
    ::INDEXPK(layout(), mode, key, lupe, is, jz, mg);
}

void INDEXPX(int32_t mode, int32_t& key, int32_t& lupe, int32_t& number, int32_t& part1, int32_t& part2) {
    ::INDEXPX(layout(), mode, key, lupe, number, part1, part2);
}

void noteDividedPart(float column2, float column3, std::vector<int32_t>& table, int32_t& largest, int32_t& parts) {
    // The reals carry integer bits, so they are reinterpreted; a numeric conversion would change
    // the key.
    int32_t position = std::bit_cast<int32_t>(column3), top = 0, entry = 0, first = 0, second = 0;
    INDEXPX(2, position, top, entry, first, second);
    if (entry >= 0) {
        // Entries may arrive in any order: entry 5 on an empty table makes six elements, with 0
        // marking those not yet noted.
        if (static_cast<size_t>(entry) >= table.size()) table.resize(static_cast<size_t>(entry) + 1, 0);
        table[static_cast<size_t>(entry)] = std::bit_cast<int32_t>(column2);
    }
    largest = std::max(largest, entry);
    parts = std::max({parts, first, second});
}

std::string GEOVFNAME(int32_t index) {
    int32_t lupe = 0, is = 0, jz = 0, mg = 0;
    const bool known = cellOf(index, lupe, is, jz, mg);
    std::string name;
    if (TLVDATA.lupewidth == 1) {
        name = std::string(1, known ? kMagnifierCharacters[static_cast<size_t>(lupe)] : 'x') +
               CELLKEY::cell(is, jz, mg) + " ";
        // The layer starts at index 7 here, after one magnifier character and two fields of three;
        // the two-digit magnifier below moves it to 8.
        if (name.compare(7, 2, " 0") == 0) name[8] = ' ';
    } else if (TLVDATA.lupewidth == 2) {
        name = (known ? number(lupe, 2) : " x") + CELLKEY::cell(is, jz, mg);
        if (name.compare(8, 2, " 0") == 0) name[9] = ' ';
    } else {
        name.assign(10, ' ');
    }
    return name;
}

std::string GEOFVNAME_C(int32_t index) {
    int32_t lupe = 0, is = 0, jz = 0, mg = 0;
    if (!cellOf(index, lupe, is, jz, mg)) return std::string(18, ' ');
    const std::string magnifier = TLVDATA.lupewidth == 2
                                      ? std::to_string(lupe)
                                      : std::string(1, kMagnifierCharacters[static_cast<size_t>(lupe)]);
    // The items one after the other; writing stops at the first that does
    // not fit whole.
    std::string name;
    for (const std::string& item : {std::string("LU "), magnifier, std::string(" IS "), std::to_string(is),
                                    std::string(" MG "), std::to_string(mg)}) {
        // Lupe 100, column 100 and layer 12 reach 17 characters after " MG "; the layer would make
        // 19, so the name ends there without it.
        if (name.size() + item.size() > 18) break;
        name += item;
    }
    return FIXEDTEXT::fit(name, 18);
}

int32_t GEOLUPE(std::string_view code) {
    const char first = code.size() > 0 ? code[0] : ' ';
    const char second = code.size() > 1 ? code[1] : ' ';
    if (TLVDATA.lupewidth != 2) {
        if (first == ' ' || first == '0') return 0;
        const size_t p = kMagnifierCharacters.find(first);
        return p == std::string_view::npos ? 0 : static_cast<int32_t>(p);
    }
    if (first == ' ' && (second == ' ' || second == '0')) return 0;
    // Positions in "0123456789" (1-based), 0 for a character that is no digit.
    auto position = [](char c) { return c >= '0' && c <= '9' ? c - '0' + 1 : 0; };
    const int32_t p1 = position(first);
    const int32_t p2 = position(second);
    // The 1-based positions shift the sum by 11: "12" gives 10 x 2 + 3 - 11 = 12, and " 7" gives 8
    // - 1 = 7.
    return first == ' ' ? p2 - 1 : 10 * p1 + p2 - 11;
}

void GEOLINE(std::string& line, std::string& out) {
    ::GEOLINE(line, out, kTabStop);
}

namespace GEOUTILS {

bool GEOEQUAL(std::string_view a, std::string_view b) {
    return ::GEOEQUAL(a, b, std::string_view::npos);
}

}  // namespace GEOUTILS
}  // namespace TLV
