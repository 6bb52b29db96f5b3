// The date printed on plots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TLV {

// The date of the plot as ten characters dd.mm.yyyy (day and month with a
// leading zero): the date set by GRADATSET, else today's. status 0.
void GRADAT(std::string& text, int32_t& status);
// Keeps the text (cut or blank-padded to 10 characters) as the date of the
// plots that follow; a blank text returns to today's date. status 0.
void GRADATSET(std::string_view text, int32_t& status);

}  // namespace TLV
