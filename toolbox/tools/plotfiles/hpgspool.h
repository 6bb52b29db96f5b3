// The tool Hpgspool: joins HP-GL/2 plot files onto one sheet.
//
// A list file (extension inf) names the plot files, one per line (its first
// word, relative to the list's folder; at most 50 lines). The first file is
// copied without its marker lines "MG(;)"; at its second marker the drawing
// part of every further file (what lies between its two markers) is
// inserted. The result is written beside the list with the extension gls,
// complete before it replaces an older one; when the first file does not
// have exactly two markers nothing is written, an error box "Marker MG(;)
// not found" names the first file and the tool ends with a positive
// status.
#pragma once

#include <cstdint>
#include <string_view>

namespace PLOTFILES {

// file: the list file; blank lets the user choose one; a name that does
// not end in "inf" does nothing. status 0 after success or Cancel, positive
// after a failure it has reported ("hpgspool" on the traceback).
void HPGSPOOL(std::string_view file, int32_t& status);
void HPGJOIN(std::string_view list, int32_t& status);

}  // namespace PLOTFILES
