// The duplicate dialogue of points tables: the user decides group by group
// which of the points lying close together are marked deleted.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace TLV {

// The points of the table as the dialogue reads them, indexed by point
// number k - 1 (the k-th record that is not a pattern row).
// A symbol or colour the table leaves null (blank or starred): shown blank.
inline constexpr int32_t kBlankNumber = -2147483647;

struct DuplicatePoints {
    std::vector<int32_t> number;  // k; the table's punkt where it has one (for the write back)
    std::vector<double> x, y;
    std::vector<float> value;   // z * 10^zexp when zexp is not 0, else z
    std::vector<std::string> name;  // 16 characters
    std::vector<uint8_t> deleted;   // 0xFF marked deleted, 0 not
    std::vector<int32_t> symbol, colour;  // kBlankNumber where the field is null or missing
    std::vector<char> kind;
    std::vector<std::string> extra1, extra2;  // asci1, asci2: 16 characters (blank without the field)
    bool zexpUsed = false;  // some point has a zexp other than 0
    int32_t extra1Width = 0;  // the width asci1 is shown with: its field's, at most 16
    bool extras = false;      // the table has asci1 or asci2
    int32_t count = 0;        // points read
};

// One row of a group as the dialogue shows it: the row number (3), two
// blanks, "y" for a point marked deleted (the mark the table receives),
// the point number (7), x and y (12, 3 decimals), the value (10, 3
// decimals, more up to six significant digits as far as they fit, below
// 0.001 else its exponent form; with zexp in use 12 in general notation
// with 5 significant digits), two blanks, the name right in 16, a blank,
// symbol and colour (4 each, blank where the table leaves them null),
// two blanks, the kind letter, a blank and the extra texts (trailing
// blanks removed). A number too wide
// for its columns goes in with fewer decimals, then whole after a blank
// (the row grows); a value that is no number, or of 1e30 or more (no
// value), fills its columns with asterisks.
std::string duplicateRow(const DuplicatePoints& p, int32_t row, int32_t k);
// The header above the rows, in the language of the installation: each
// heading ends where its column ends in the rows of the same points.
std::string duplicateHeader(const DuplicatePoints& p);

// Reads the points table (fields: punkt 4 or 5 wide or absent, x, y, z 6
// or 7 wide, zexp absent or 3 wide beside a z 7 wide, pname or name at
// most 16, sym and col at most 2, del at most 1; asci1 and asci2 shown as
// extra texts), asks the search radius ("Double point distance", 0.1 to
// 1000, 0 or Cancel: nothing changes), and for every point with x > 0
// gathers the later points within the radius (strict in each axis,
// distance at most r; 20 at most, with a message box beyond) and shows
// each group of two or more in a modal dialog: a list of the rows, each
// selected while its point is marked deleted. Choosing a row (or typing
// its number in the field) toggles its mark; Enter (Next) goes on with the
// next group; 0 in the field, Stop, Escape or the close box end the
// search. When any mark was toggled, the marks are written into del (else
// art) in one pass through the table's safe replacement, each record
// checked against the point number it was read with, and only then is the
// table's saved triangulation <geoout>/result/<table>.tri deleted.
//
// n: the capacity in points. status 0 also when the user stops or
// cancels; 1 after a failure ("geodoubd"): the table that cannot be opened,
// read or written (the dBase layer's message), a field width out of the
// rules (ORVANTIE 40), more than n points (ORVANTIE 10 with 10), a record
// that cannot be decoded (a box "Error: " with its text, then ORVANTIE
// 20), a table changed since it was read (ORVANTIE 30 with its path, the
// table left as it was), a triangle file that cannot be deleted (ORVANTIE
// 30 with its path, the table written).
void GEODOUBD(std::string_view table, DuplicatePoints& points, int32_t n, int32_t& status);

}  // namespace TLV
