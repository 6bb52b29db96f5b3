// The datum transformation tool Tlktrans: line graphics files and CSV point
// lists from one of the Gauss-Krueger zones 3, 4, 5 (Bessel) to one of the
// UTM zones 32, 33 (GRS80) or back, through geographic coordinates and the
// NTv2 grid shift of the installation's database/beta2007.gsb (kootrans.h).
// The input is never changed; the output is named after it with the
// target's suffix ("_utm33", "_gk4", ...).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace GIS {

// The twelve entries of the transformation list (13 characters each,
// "GK3 to UTM32" ... "UTM33 to GK5") and the suffix of a choice (1 to 12;
// empty for any other).
std::span<const std::string> transformationEntries();
std::string_view transformationSuffix(int32_t choice);

// One point of a choice: northing y and easting x of the source zone (the
// zone prefix included) to those of the target zone. A choice outside 1 to
// 12 leaves the point as it is. A point outside every grid of the datum
// shift is projected without the shift and counted in outside.
struct DatumTransform {
    int32_t choice = 0;
    int64_t outside = 0;
    void operator()(double& x, double& y);
};
// TLVTOOLS 350 (a warning: status stays 0) when points lay outside the grid.
void reportOutside(int64_t outside);

// The output proposals: a CSV list's name without its folder up to its
// last dot, a graphic's up to its first dot; a name without a dot whole.
std::string csvProposal(std::string_view file);
std::string graphicProposal(std::string_view file);

// Writes the graphic of the graphic block xs, ys (capacity slots) as the
// line graphics file set of name with every point transformed by choice
// (TLV::LINWRITETR); x, y: one element's points (maxPoints). name returns
// the name of the last file formed. Status 0, or positive with "linwrite"
// on the traceback.
void LINWRTKT(std::string& name, std::span<double> x, std::span<double> y, int32_t maxPoints, std::span<double> xs,
              std::span<double> ys, int32_t capacity, int32_t choice, int32_t& status);

// Transforms the CSV list input into output: per line an easting, a
// northing and an optional third value, separated by blanks, tabs or
// semicolons, with a decimal point or comma (commas separate the values of
// a line that has no other separator and decimal points); empty lines are
// passed over, lines without two numbers (a header) too, and their count
// is said (TLVTOOLS 370). Output lines F13.4, F13.4 and,
// with a third value, F9.3. An output that names the input is refused
// (TLVTOOLS 330); a failed read or write shows TLVTOOLS 20 or 30 and
// nothing is reported as saved. Status 0, or positive with "csvwrtkt" on
// the traceback.
void CSVWRTKT(std::string_view input, std::string_view output, int32_t choice, int32_t& status);

// The tool: file blank (the user chooses) or the first file to convert; it
// returns the file chosen last. x, y: the tool list's scratch arrays.
// Status 0 also after a cancelled dialog; positive after a message
// ("tlktrans" on the traceback).
void TLKTRANS(std::string& file, std::span<double> x, std::span<double> y, int32_t& status);

}  // namespace GIS
