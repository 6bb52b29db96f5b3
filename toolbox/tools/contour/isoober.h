// The surface-water list of a waters listing ("result/wa..." of the output
// folder): the entry numbers and one value per entry of its surface-water
// table (the value in columns 14 to 20) and of the table behind it (columns
// 30 to 37), the second table's entries behind the first's.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace GEOISOL {

// The listing's name: "wa" + label characters 3 to 8 + "." + the listing
// number ("01" when blank) for a label of the years 2000 to 2499 (its
// characters 3 and 4 "20" to "24"), else "wa19" + characters 3 to 6 + "." +
// characters 7 and 8.
std::string surfaceWaterListing(std::string_view label, std::string_view listing);

// numbers and values grow as the listing needs (no entry is overwritten);
// first and second: the data lines of the two tables (the first also when
// the listing has no second table). A missing listing: both 0, status 0.
// GEOISOL 20 when the listing cannot be asked for or read ("isoober").
void ISOOBER(std::string_view label, std::string_view listing, std::vector<int32_t>& numbers,
             std::vector<float>& values, int32_t& second, int32_t& first, int32_t& status);

}  // namespace GEOISOL
