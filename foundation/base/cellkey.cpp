// The places of a cell in a key (cellkey.h).
#include "cellkey.h"

#include <algorithm>
#include <cstdint>

#include "geoutil_text.h"

namespace CELLKEY {

namespace {

// The largest letter form at 18 places, 35 * 10^17 plus its digits, still fits an int64_t; with 19
// places it would overflow.
constexpr int kMostPlaces = 18;

int64_t powerOfTen(int n) {
    int64_t p = 1;
    for (int k = 0; k < n; ++k) p *= 10;
    return p;
}

}  // namespace

// Right-aligns the value. One digit too many turns the leading two digits into a letter, A for 10
// to Z for 35: in 3 places 1234 has unit 100 and lead 12, giving "C34", and 3599 gives "Z99". From
// 3600 on, and for a negative number that does not fit, the places are filled with stars.
std::string field(int64_t value, int width, bool blankZero) {
    width = std::clamp(width, 1, kMostPlaces);
    const size_t places = static_cast<size_t>(width);
    if (value == 0 && blankZero) return std::string(places, ' ');
    const std::string digits = std::to_string(value);
    if (digits.size() <= places) return std::string(places - digits.size(), ' ') + digits;
    // One digit more than the places: the leading two digits as a letter.
    const int64_t unit = powerOfTen(width - 1);
    const int64_t lead = value > 0 ? value / unit : 0;
    if (lead < 10 || lead > 35) return std::string(places, '*');
    // With one place the letter is the whole field; the remainder 0 must not add a digit.
    const std::string rest = width > 1 ? std::to_string(value % unit) : std::string();
    return static_cast<char>('A' + (lead - 10)) + std::string(places - 1 - rest.size(), '0') + rest;
}

// Does nothing when the places would run past the end of the text.
void put(std::string& text, size_t pos, int64_t value, int width, bool blankZero) {
    if (width < 1 || pos + static_cast<size_t>(width) > text.size()) return;
    text.replace(pos, static_cast<size_t>(width), field(value, width, blankZero));
}

// 7 in 3 places gives "007". A negative number keeps its blanks, since zeros would land before the
// minus sign; letter forms and stars have no leading blank to replace.
std::string zeroFilled(int64_t value, int width) {
    std::string places = field(value, width);
    if (value >= 0)
        for (char& c : places) {
            if (c != ' ') break;
            c = '0';
        }
    return places;
}

std::string cell(int64_t column, int64_t row, int64_t layer, bool blankZero) {
    return field(column, kColumnPlaces, blankZero) + field(row, kRowPlaces, blankZero) +
           field(layer, kLayerPlaces, blankZero);
}

// Reverses field: "C34" gives 12 * 100 + 34 = 1234. Blank places read as 0 and succeed, so a zero
// blanked by blankZero comes back as 0; stars are not a letter form and go to readIntegerField.
bool read(std::string_view places, int32_t& value) {
    value = 0;
    const size_t first = places.find_first_not_of(' ');
    if (first == std::string_view::npos) return true;
    const char lead = places[first];
    if (lead < 'A' || lead > 'Z') return readIntegerField(places, value);
    // The letter form fills its places: the letter first, then digits.
    if (first != 0 || places.size() > kMostPlaces) return false;
    int64_t rest = 0;
    for (const char c : places.substr(1)) {
        if (c < '0' || c > '9') return false;
        rest = 10 * rest + (c - '0');
    }
    const int64_t v = (10 + (lead - 'A')) * powerOfTen(static_cast<int>(places.size()) - 1) + rest;
    // Checked in 64 bits before narrowing: "Z00000000" is 3,500,000,000, beyond an int32_t.
    if (v > INT32_MAX) return false;
    value = static_cast<int32_t>(v);
    return true;
}

bool readCell(std::string_view places, int32_t& column, int32_t& row, int32_t& layer) {
    column = row = layer = 0;
    if (places.size() < static_cast<size_t>(kColumnPlaces + kRowPlaces + kLayerPlaces)) return false;
    // Read into locals first, so a failure in any part leaves all three results at 0 rather than
    // half filled.
    int32_t c = 0, r = 0, l = 0;
    if (!read(places.substr(0, kColumnPlaces), c) || !read(places.substr(kColumnPlaces, kRowPlaces), r) ||
        !read(places.substr(kColumnPlaces + kRowPlaces, kLayerPlaces), l))
        return false;
    column = c, row = r, layer = l;
    return true;
}

// Widens a part beyond its standard places when its largest number has more digits, so no letter
// form is needed; a negative count is taken as 0.
KeyWidths keyWidths(int64_t columns, int64_t rows, int64_t layers) {
    const auto places = [](int64_t largest, int standard) {
        return std::max(standard, static_cast<int>(std::to_string(std::max<int64_t>(largest, 0)).size()));
    };
    return {places(columns, kColumnPlaces), places(rows, kRowPlaces), places(layers, kLayerPlaces)};
}

// Sets the numbers side by side as decimal digits: with widths 3, 3 and 2, magnifier 1, column 7,
// row 12, layer 4 give 100701204. Indexes are distinct while each non-negative number fits its
// width and the total stays below 2^53, where a double is still exact.
double cellIndex(const KeyWidths& w, int64_t magnifier, int64_t column, int64_t row, int64_t layer) {
    const double r = static_cast<double>(powerOfTen(w.layer));
    const double c = r * static_cast<double>(powerOfTen(w.row));
    const double m = c * static_cast<double>(powerOfTen(w.column));
    return m * static_cast<double>(magnifier) + c * static_cast<double>(column) + r * static_cast<double>(row) +
           static_cast<double>(layer);
}

}  // namespace CELLKEY
