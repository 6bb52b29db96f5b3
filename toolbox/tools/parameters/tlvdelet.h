// Tool Tlvdelet: every point of a measured-points table marked in the first
// character of its field art by where it lies with respect to the areas of
// a line graphics file: "n" inside an area, "r" on its contour, "a"
// outside every area. A point takes its letter from the first area (in
// file order) that holds it, the contour tested before the inside. Points
// already marked deleted ("d", "i") keep their letter and are not tested.
// Only the first character of art changes; the table is rewritten through
// the safe update of the dBase layer (whole, or left as it was).
//
// The areas: tlvdelet.bln beside the table when it exists, else the file
// the user chooses in the project's folder ("bln", "bls", "drw", "edt",
// "*"); it is read whole before the table is touched.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace TLV {

// The driver (table blank: the file selector in the project's folder
// database). status 0 after the run or a cancel, positive after a failure
// ("tlvdelet"): a table that cannot be read, one without the field art
// (TLVTOOLS 100), a record that cannot be decoded (ORVANTIE 20), a graphic
// that does not exist or cannot be read.
void TLVDELET(std::string& table, std::span<double> x, std::span<double> y, int32_t& status);
// The marking of the table (TLVDELTU, "tlvdeltu").
void TLVDELTU(const std::string& table, std::span<double> x, std::span<double> y, int32_t& status);

}  // namespace TLV
