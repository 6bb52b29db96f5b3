// The date printed on plots.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TLV {

// The plot date as ten characters dd.mm.yyyy (day and month with a leading
// zero). The screen always shows today's date; every other device the date
// of the run's plots (DRAW.plotDate), fixed to today's by the first request
// of the run unless GRADATSET fixed it before, so that all plot files of a
// run carry one date. status 0.
void GRADAT(std::string& text, int32_t& status);
// Today's date as dd.mm.yyyy.
std::string todayDate();
// Fixes the plot date to the text (cut or blank-padded to 10 characters)
// for the rest of the run; a blank text leaves it to the next request
// again. status 0.
void GRADATSET(std::string_view text, int32_t& status);

}  // namespace TLV
