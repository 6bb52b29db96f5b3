// The show-and-ask wrappers through which the tools show the graphic they
// composed in the graphic block and save it as plot files: ISOPSHOW
// rebuilds the block from the graphic's layer files first, ISOPSHOW_CONT
// shows the block as the caller built it, ISOGSHOW shows a time graph with
// label block arrays of its own. After the display the graphic is saved
// through the save-as routines (isoother.h); a map for which something was
// saved is offered once more.
//
// Plot file name "dummy": show only, save nothing, ask nothing. Blank: the
// graphic's name with its last four characters (the extension) replaced by
// ".plt". A name shorter than four characters has no extension to replace:
// ".plt" is appended to it; a blank source name saves nothing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace DISPLAY {

void ISOPSHOW(std::string_view graphic, std::string_view plotFile, std::span<double> labelX,
              std::span<double> labelY, int32_t labelCapacity, bool& topography, bool withLabels, int32_t& status);
void ISOPSHOW_CONT(std::string_view graphic, std::string_view plotFile, std::span<double> labelX,
                   std::span<double> labelY, int32_t labelCapacity, bool withLabels, int32_t& status);
void ISOGSHOW(std::string_view graphic, int32_t& status);

// The plot file proposal and the base name (32 characters) from the plot
// file name, or from the graphic name when that is blank; false when both
// are blank.
bool plotFileName(std::string_view graphic, std::string_view plotFile, std::string& file, std::string& base);

// The label block arrays of ISOGSHOW (reals each).
inline constexpr int32_t kTimeGraphLabelWords = 500000;

// The graphic block of the work area (isoxgraf and isoygraf) and its slot
// count; false with the work area's status when it is not defined.
bool graphicBlock(std::span<double>& xs, std::span<double>& ys, int32_t& size, int32_t& status);

}  // namespace DISPLAY
