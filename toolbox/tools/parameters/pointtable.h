// What the tools that write measured-points tables share: the number
// forms of their fields, the width of coordinate fields that fits the
// coordinates written, and a new table written one record behind.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/tables/dbopen.h"

namespace TLV {

// v right-aligned in width characters with the decimals (fixed point),
// width asterisks when it does not fit.
std::string fixedField(double v, int32_t width, int32_t decimals);
// The width of a fixed-point field with the decimals that holds every value
// from low to high: at least width, wider when a value needs it, so that a
// coordinate of eight digits before the point is never written as
// asterisks.
int32_t fittingWidth(double low, double high, int32_t width, int32_t decimals);
// The exponent form of a value field: v in scientific form with one digit
// before the point and three after, right-aligned in 11 characters; z its
// first 7 characters (the mantissa), zexp the decimal exponent as a signed
// integer right-aligned in 3 characters (1.23456e4 gives "  1.235" and
// " +4", 5e-12 "  5.000" and "-12").
void exponentFields(double v, std::string& z, std::string& zexp);

// A new table created from its image (tableImage) and written one record
// behind: the first record is held, each further one hands the held one to
// the table layer (first, then next), and finish() hands over the last in
// the last-record mode, a single record in the single-record mode; a table
// without records is the image itself. The file is complete only after
// finish(); before, it does not replace a table of its name.
class HeldRecords {
  public:
    // False after the table layer's message.
    bool open(std::span<const unsigned char> image, const std::string& path, int32_t& status);
    bool add(const std::string& text, int32_t& status);
    bool finish(int32_t& status);
    // Gives the table up (the old one of its name stays).
    void abandon();
    int32_t written() const { return count_; }

  private:
    std::vector<unsigned char> image_;
    std::string path_, held_;
    int32_t count_ = 0;
    bool open_ = false;
};

// A real array of an array file, read whole and given back to the store:
// its element type, its four extents and its values widened to double; for
// a single-precision array also the four bytes of each value as an integer
// (an array that carries integers in some of its reals). False after the
// store's message, and after TLVTOOLS 20 with the path for an array of
// another type; the array is deleted from the work area either way.
struct SavedArray {
    int32_t type = 0;
    std::array<int32_t, 4> extents{};
    std::vector<double> values;
    std::vector<int32_t> words;
};
bool readSavedArray(const std::string& path, SavedArray& array, int32_t& status);

}  // namespace TLV
